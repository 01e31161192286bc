/*
 * Binds a table cell to a tree node's model object and keeps its title and reactive state flags in
 * step with it. A change of an observed key path marks the cell for a contents update, reaches the
 * delegate, or both. Marks from many cells gather in process-wide sets that one scheduled pass
 * empties before display, and painting does what is still due. setNode() moves the binding; on the
 * way to reuse it runs silently, so the old text stays until the next object is filled in. Fields
 * and formatters are found through a one-to-one mapping between object keys and widgets.
 */
#include "App/ContentTableView/TableCellView.h"

#include "App/ContentTableView/VLIOutlineViewDisclosureButton.h"
#include "App/ContentTableView/VLITableRowView.h"
#include "App/Theme/VLIAppearance.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/KeyValueObserving.h"
#include "Platform/RunLoop.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Window.h"
#include "TesselAppKit/TAColor.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"
#include "VellocUI/VLUIColor.h"

#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSet>
#include <typeindex>

namespace {
Q_LOGGING_CATEGORY(lcTableCellView, "velloc.TableCellView")
}

namespace velloc {

// ---- the key-to-field mapping ----

void VLIKeyFieldBijection::set(const QString& key, QWidget* field)
{
    // Both sides are unlinked first, which keeps the mapping one-to-one. With "title" on field A,
    // setting "title" to B drops A, and setting "note" to B then drops "title". An empty key or a
    // null field therefore only unlinks the other side.
    removeKey(key);
    removeField(field);
    if (key.isEmpty() || !field)
        return;
    order_.emplace_back(key, field);
    keysByField_.insert(field, key);
}

void VLIKeyFieldBijection::removeKey(const QString& key)
{
    for (auto it = order_.begin(); it != order_.end(); ++it) {
        if (it->first == key) {
            keysByField_.remove(it->second.data());
            order_.erase(it);
            return;
        }
    }
}

void VLIKeyFieldBijection::removeField(const QWidget* field)
{
    const auto found = keysByField_.constFind(field);
    if (found == keysByField_.constEnd())
        return;
    // Copied, because the erase below destroys the string the iterator refers to, and the key is
    // still needed to find the entry in order_.
    const QString key = *found;
    keysByField_.erase(found);
    for (auto it = order_.begin(); it != order_.end(); ++it) {
        if (it->first == key) {
            order_.erase(it);
            return;
        }
    }
}

QWidget* VLIKeyFieldBijection::fieldForKey(const QString& key) const
{
    for (const auto& [k, field] : order_) {
        if (k == key)
            return field;
    }
    return nullptr;
}

QList<QWidget*> VLIKeyFieldBijection::allFields() const
{
    QList<QWidget*> fields;
    for (const auto& entry : order_) {
        // set() stores no null field, so an empty entry is one whose widget has gone since; it is
        // skipped here.
        if (entry.second)
            fields.append(entry.second);
    }
    return fields;
}

// ---- the coalesced passes (process-wide, GUI thread) ----

struct TableCellViewUpdates {
    // The pending sets hold raw pointers, so a cell has to leave both before it is destroyed; the
    // destructor sees to that.
    static QSet<TableCellView*>& pendingContents()
    {
        static QSet<TableCellView*> set;
        return set;
    }
    static QSet<TableCellView*>& pendingNotes()
    {
        static QSet<TableCellView*> set;
        return set;
    }
    static bool& contentsScheduled()
    {
        static bool scheduled = false;
        return scheduled;
    }
    static bool& notesScheduled()
    {
        static bool scheduled = false;
        return scheduled;
    }

    static void setNeedsUpdateCellContents(TableCellView* cell, bool needs)
    {
        if (needs)
            pendingContents().insert(cell);
        else
            pendingContents().remove(cell);
        // The first marked cell schedules the pass, and the flag keeps later ones from scheduling
        // another. Unmarking the last cell does not cancel the block: it runs, finds the set empty
        // and resets the flag.
        if (!pendingContents().isEmpty() && !contentsScheduled()) {
            contentsScheduled() = true;
            platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([] { performUpdateCellContents(); });
        }
    }

    static void setNeedsUpdateNote(TableCellView* cell, bool needs)
    {
        if (needs)
            pendingNotes().insert(cell);
        else
            pendingNotes().remove(cell);
        if (!pendingNotes().isEmpty() && !notesScheduled()) {
            notesScheduled() = true;
            platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([] { performUpdateNotes(); });
        }
    }

    // Cells may go away while a pass runs (a refresh that removes rows).
    static QList<QPointer<TableCellView>> take(QSet<TableCellView*>& set)
    {
        // The marks are moved out before any cell is updated. A cell marked during the pass then
        // goes into the emptied set, where the caller's loop finds it on its next round, instead
        // of changing a set that is being walked.
        QList<QPointer<TableCellView>> taken;
        taken.reserve(set.size());
        for (TableCellView* cell : std::as_const(set))
            taken.append(cell);
        set.clear();
        return taken;
    }

    static void performUpdateCellContents()
    {
        while (!pendingContents().isEmpty()) {
            for (const QPointer<TableCellView>& cell : take(pendingContents())) {
                if (!cell)
                    continue;
                platform::KeyValueObservable* object = cell->representedObject();
                if (!object || TableCellView::isDeletedOrInvalidatedObject(object))
                    continue; // keeps its mark; it updates when it draws
                // The cell's own flag is still on here, so a cell that marks itself while it
                // updates is not queued again, and the clear that follows ends that request too.
                // Without this such a cell would keep the outer loop running.
                cell->updateCellContents();
                if (cell)
                    cell->setNeedsUpdateCellContents(false);
            }
        }
        // Reset only once the set is empty, so marks made during the pass join the running loop
        // and schedule no second block.
        contentsScheduled() = false;
    }

    static void performUpdateNotes()
    {
        while (!pendingNotes().isEmpty()) {
            for (const QPointer<TableCellView>& cell : take(pendingNotes())) {
                if (!cell)
                    continue;
                // The test answers false for null, so a cell without an object gets its
                // updateNote() here, whereas the contents pass skips it.
                if (TableCellView::isDeletedOrInvalidatedObject(cell->representedObject()))
                    continue;
                cell->updateNote();
                if (cell)
                    cell->setNeedsUpdateNote(false);
            }
        }
        notesScheduled() = false;
    }

    static const QStringList& observedKeyPaths(const TableCellView* cell)
    {
        // Cached by the dynamic class of the cell: the first cell of a class answers for all later
        // ones. The two key path methods must therefore depend on the class alone and not on the
        // state of one cell. A call from this class's constructor would look up the base class,
        // since typeid does not see the derived type yet.
        static QHash<std::type_index, QStringList> byClass;
        const std::type_index type(typeid(*cell));
        auto found = byClass.constFind(type);
        if (found == byClass.constEnd()) {
            QSet<QString> paths = cell->representedObjectKeyPathsObserved();
            // A path that invalidates the row is observed even if the class does not list it among
            // its observed paths as well.
            paths.unite(cell->representedObjectOutlineRowInvalidatingKeyPaths());
            QStringList list(paths.begin(), paths.end());
            list.sort(); // a stable order from run to run
            found = byClass.insert(type, list);
        }
        return *found;
    }

    static const QSet<QString>& rowInvalidatingKeyPaths(const TableCellView* cell)
    {
        static QHash<std::type_index, QSet<QString>> byClass;
        const std::type_index type(typeid(*cell));
        auto found = byClass.constFind(type);
        if (found == byClass.constEnd())
            found = byClass.insert(type, cell->representedObjectOutlineRowInvalidatingKeyPaths());
        return *found;
    }
};

// ---- the cell ----

TableCellView::TableCellView(QWidget* parent)
    : platform::TableCellView(parent),
      isMouseOverRow_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isMouseOverRow"))),
      isRowSelected_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isRowSelected"))),
      isRowSinglySelected_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isRowSinglySelected"))),
      isRowEditing_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isRowEditing"))),
      isWindowKey_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isWindowKey"))),
      isInitialUpdateCellContentsComplete_(
          std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isInitialUpdateCellContentsComplete"))),
      hasDarkBackground_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("hasDarkBackground"))),
      delayedIsMouseOverRow_(std::make_shared<ReactiveBooleanDelay>(isMouseOverRow_))
{
    delayedIsMouseOverRow_->setShouldClearImmediately(true);
    delayedIsMouseOverRow_->setDelayDuration(
        VLIAppearance::appearance()->VLIContentConditionalAccessoryViewAnimationDelay());
    VLIThemedAppearance::addThemedAppearanceClient(this);
}

TableCellView::~TableCellView()
{
    // The sets are shared by all cells and outlive this one, so the pointer is taken out of them
    // here. A pass that has already taken the cell holds a QPointer, which turns null by itself.
    TableCellViewUpdates::pendingContents().remove(this);
    TableCellViewUpdates::pendingNotes().remove(this);
    VLIThemedAppearance::removeThemedAppearanceClient(this);
    if (node_ || nodeRaw_) {
        ignoreCellUpdatesDuringSetNode_ = true;
        // The observation ends before node_ is released, because node_ may hold the last reference
        // to the node whose object is being observed.
        classObservation_ = {};
        node_.reset();
        nodeRaw_ = nullptr;
    }
}

platform::KeyValueObservable* TableCellView::representedObject() const
{
    return nodeRaw_ ? nodeRaw_->modelObject() : nullptr;
}

bool TableCellView::isDeletedOrInvalidatedObject(const platform::KeyValueObservable* object)
{
    // Null and objects of other classes fail the cast and count as not deleted, so callers that
    // need an object test for null themselves.
    const auto* persistent = dynamic_cast<const TDOObject*>(object);
    return persistent && persistent->hasBeenDeletedOrInvalidated();
}

bool TableCellView::representsDeletedObject() const
{
    return isDeletedOrInvalidatedObject(representedObject());
}

// The row of the cell's node in the outline it is in, -1 for none.
static int rowOfNode(const TableCellView* cell, BKTreeNode* node)
{
    VLIOutlineViewHost* host = cell->enclosingOutlineHost();
    return host && node ? host->platformOutlineView()->rowForItem(node) : -1;
}

bool TableCellView::isExpanded() const
{
    VLIOutlineViewHost* host = enclosingOutlineHost();
    return host && nodeRaw_ && host->platformOutlineView()->isItemExpanded(nodeRaw_);
}

int TableCellView::numberOfChildren() const
{
    if (!nodeRaw_ || !nodeRaw_->inTree())
        return 0;
    return int(nodeRaw_->countOfChildNodes());
}

void TableCellView::setObjectValue(platform::OutlineItem item)
{
    // This only warns; the new value is still set. Going through null in between, as reset() does,
    // avoids the warning.
    if (item && objectValue() && item != objectValue())
        qCWarning(lcTableCellView) << "Got a new object value without the previous one first having been cleared!.";
    platform::TableCellView::setObjectValue(item);
}

void TableCellView::setNode(BKTreeNode* node)
{
    if (node == nodeRaw_)
        return;
    // Noted only on the step from no node to a node. The next viewWillDraw() sees the flag, pushes
    // the reactive values once and clears it.
    if (!nodeRaw_ && node)
        needsReactiveUpdateAfterSetNode_ = true;
    sendingChangesForSetNode_ = true;
    // Lowers the flag on every way out of the method, an exception included.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{sendingChangesForSetNode_};

    // Done while nodeRaw_ still names the old node, so whatever reacts to the changes reported on
    // the way out still finds the old object through representedObject().
    if (platform::KeyValueObservable* old = representedObject())
        stopObservingRepresentedObject(old);
    // The edits' start values and unsaved marks belong to the node shown.
    clearAllPreviouslyCachedObjectValues();
    unsavedKeys_.clear();
    // The tree holds its nodes by shared_ptr; keep this one while it is shown.
    node_ = node ? node->weak_from_this().lock() : nullptr;
    // Kept apart from node_, which stays empty for a node that no shared_ptr owns. The rest of the
    // class tests this pointer to see whether the cell is bound.
    nodeRaw_ = node;
    if (platform::KeyValueObservable* object = representedObject()) {
        startObservingRepresentedObject(object);
    } else {
        setNeedsUpdateCellContents(false);
        setNeedsUpdateNote(false);
        // Bound to nothing (a row whose object was deleted), not on the way
        // to the reuse pool: nothing of an earlier row shows.
        if (!ignoreCellUpdatesDuringSetNode_)
            isInitialUpdateCellContentsComplete_->clear();
    }
}

const QStringList& TableCellView::observedKeyPaths() const
{
    return TableCellViewUpdates::observedKeyPaths(this);
}

const QSet<QString>& TableCellView::rowInvalidatingKeyPaths() const
{
    return TableCellViewUpdates::rowInvalidatingKeyPaths(this);
}

void TableCellView::startObservingRepresentedObject(platform::KeyValueObservable* object)
{
    const QStringList& keyPaths = observedKeyPaths();
    // Another object may differ in any observed key, so each path is reported as changed once.
    // That is how the delegate hears of row-invalidating keys when the cell merely switches
    // objects.
    if (!ignoreCellUpdatesDuringSetNode_)
        for (const QString& keyPath : keyPaths)
            representedObjectChangedValueForKeyPath(keyPath);
    // One observation of every key the class follows, made once and moved to
    // each object the cell shows (a prototype holds a row only while it
    // measures it: nothing changes meanwhile).
    if (!prototypic_ && !keyPaths.isEmpty()) {
        // The callback is handed an index into the path list, so the list is captured by value and
        // must be the same one, in the same order, that the observation was made with.
        if (!classObservation_.isValid())
            classObservation_ = platform::KeyValueObservation(keyPaths, 0, [this, keyPaths](qsizetype path, const platform::KeyValueChange&) {
                // Changes that a deleted object still sends are dropped, so none of them marks the
                // cell or reaches the delegate.
                if (representsDeletedObject())
                    return;
                representedObjectChangedValueForKeyPath(keyPaths[path]);
            });
        classObservation_.setObject(object);
    } else {
        classObservation_.setObject(nullptr);
    }
    // During a silent rebinding these calls clear the marks instead of setting them, which also
    // takes the cell out of the pending sets.
    setNeedsUpdateCellContents(!ignoreCellUpdatesDuringSetNode_);
    setNeedsUpdateNote(!ignoreCellUpdatesDuringSetNode_);
    configureFormatters();
}

void TableCellView::stopObservingRepresentedObject(platform::KeyValueObservable* object)
{
    if (!object)
        return;
    // The paths are reported for the object that leaves too, before the observation lets go of it,
    // so the delegate gets one round of notices for the old object and one for the new.
    if (!ignoreCellUpdatesDuringSetNode_) {
        for (const QString& keyPath : observedKeyPaths())
            representedObjectChangedValueForKeyPath(keyPath);
        classObservation_.setObject(nullptr);
        return;
    }
    // On the way to the reuse pool: silent at once, and the records stay
    // on the object for the next object the cell shows to take over.
    classObservation_.suspend();
}

void TableCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    // The two tests are independent. If the title shows "name" and the row follows "dueDate", a
    // change of "name" marks the contents and one of "dueDate" goes to the delegate; a key that is
    // in both does both.
    if (titleTextField_ && keyPath == mapping_.keyForField(titleTextField_))
        setNeedsUpdateCellContents(true);
    if (rowInvalidatingKeyPaths().contains(keyPath) && delegate_)
        delegate_->outlineRowInvalidatingPropertiesChangedInCellView(this);
}

// ---- field formatters ----

void TableCellView::registerFormatter(std::shared_ptr<VLIFieldFormatter> formatter, const QWidget* field)
{
    // Formatters are stored under the object key and not under the widget, so registration has to
    // come after configureDetailFieldKeys() has filled the mapping.
    const QString key = representedObjectKeyForDetailTextField(field);
    if (key.isEmpty())
        return; // a field must be in the mapping first
    // The hash is made at the first registration; until then lookups stop at the null pointer.
    if (!fieldFormatters_)
        fieldFormatters_ = std::make_unique<QHash<QString, std::shared_ptr<VLIFieldFormatter>>>();
    if (formatter)
        fieldFormatters_->insert(key, std::move(formatter));
    else
        fieldFormatters_->remove(key);
}

void TableCellView::unregisterFormatterForField(const QWidget* field)
{
    if (fieldFormatters_)
        fieldFormatters_->remove(representedObjectKeyForDetailTextField(field));
}

std::shared_ptr<VLIFieldFormatter> TableCellView::formatterForField(const QWidget* field) const
{
    if (!fieldFormatters_)
        return nullptr;
    // A key without an entry yields a null pointer, which callers take as "no formatter".
    return fieldFormatters_->value(representedObjectKeyForDetailTextField(field));
}

QString TableCellView::descriptionOfValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Objects are recognised before the string conversion is tried, so they get their own
    // description. Among other values, 42 gives "42", an object at address 255 that is no
    // TDOObject gives "0xff", and a value with no string form gives its type name.
    if (platform::KeyValueObservable* object = platform::keyValueObjectFromVariant(value)) {
        if (auto* persistent = dynamic_cast<const TDOObject*>(object))
            return persistent->shortDescription();
        return QStringLiteral("0x%1").arg(quintptr(object), 0, 16);
    }
    if (value.canConvert<QString>())
        return value.toString();
    return QString::fromLatin1(value.typeName());
}

QString TableCellView::displayStringForObject(const QVariant& value, const QWidget* field) const
{
    if (const auto formatter = formatterForField(field))
        return formatter->stringForObjectValue(value);
    return descriptionOfValue(value);
}

QString TableCellView::editingStringForObject(const QVariant& value, const QWidget* field) const
{
    if (const auto formatter = formatterForField(field))
        return formatter->editingStringForObjectValue(value);
    // Without a formatter the text offered for editing is the same as the one displayed.
    return displayStringForObject(value, field);
}

bool TableCellView::validateStringInField(const QString& string, const QWidget* field) const
{
    if (const auto formatter = formatterForField(field)) {
        QVariant ignored;
        // The parsed value is thrown away; only the formatter's yes or no counts. A field without
        // a formatter accepts any string.
        return formatter->getObjectValue(&ignored, string, nullptr);
    }
    return true;
}

bool TableCellView::getObjectValueFromString(QVariant* outValue, const QString& string, const QWidget* field) const
{
    if (const auto formatter = formatterForField(field)) {
        QVariant value;
        const bool parsed = formatter->getObjectValue(&value, string, nullptr);
        // Written even if parsing failed, so the caller has to look at the returned bool before
        // using the value.
        if (outValue)
            *outValue = value;
        return parsed;
    }
    if (outValue)
        *outValue = QString(string);
    return true;
}

// ---- coalesced updates ----

platform::UndoManager* TableCellView::undoManager() const
{
    platform::Window* window = platform::Window::windowForWidget(this);
    // A cell outside a window has no undo manager, and setNeedsUpdateCellContents() then treats it
    // as not undoing.
    return window ? window->undoManager() : nullptr;
}

void TableCellView::setNeedsUpdateCellContents(bool needs, unsigned reason)
{
    const bool was = needsUpdateCellContents_;
    if (needs) {
        platform::UndoManager* undo = undoManager();
        const unsigned undoing = undo && undo->isUndoingOrRedoing() ? 1u : 0u;
        needsUpdateCellContents_ = true;
        // Reasons add up until the mark is cleared, and bit 0 means an undo or redo was running. A
        // first mark with reason 2 stores 2; a second one during an undo makes it 3. The mask
        // keeps the low eight bits, so 0x102 is stored as 2.
        needsUpdateCellContentsReason_ = (needsUpdateCellContentsReason_ | undoing | reason) & 0xffu;
    } else {
        needsUpdateCellContents_ = false;
        needsUpdateCellContentsReason_ = 0;
    }
    // Only a change of the flag touches the pending set, so marking a marked cell again adds its
    // reason and nothing else.
    if (was != needsUpdateCellContents_)
        TableCellViewUpdates::setNeedsUpdateCellContents(this, needsUpdateCellContents_);
}

void TableCellView::setNeedsUpdateCellContentsInvalidatingHeight(bool needs, bool invalidateHeight)
{
    setNeedsUpdateCellContents(needs);
    if (!invalidateHeight)
        return;
    // A cell without a node, or outside an outline, gives -1 and asks for no new height.
    if (const int row = rowOfNode(this, nodeRaw_); row >= 0)
        invalidateHeightForRow(row);
}

void TableCellView::setNeedsUpdateNote(bool needs)
{
    if (needs == needsUpdateNote_)
        return;
    needsUpdateNote_ = needs;
    TableCellViewUpdates::setNeedsUpdateNote(this, needs);
}

bool TableCellView::isContentsUpdateScheduledForTableCellView(const TableCellView* cell)
{
    // The set holds non-const pointers, so the const is cast away for the lookup; the cell is not
    // changed.
    return TableCellViewUpdates::pendingContents().contains(const_cast<TableCellView*>(cell));
}

bool TableCellView::isNoteUpdateScheduledForTableCellView(const TableCellView* cell)
{
    return TableCellViewUpdates::pendingNotes().contains(const_cast<TableCellView*>(cell));
}

void TableCellView::performPendingUpdates()
{
    // Runs both passes at once, contents before notes. A block scheduled earlier is not withdrawn:
    // it runs at its time and handles whatever was marked in between, if anything.
    TableCellViewUpdates::performUpdateCellContents();
    TableCellViewUpdates::performUpdateNotes();
}

void TableCellView::invalidateHeightForRow(int row)
{
    VLIOutlineViewHost* host = enclosingOutlineHost();
    if (!host || !host->controller())
        return;
    // A title that can fold changes the cell's own size hint, so the layout is told before the
    // outline is asked for the row's new height.
    if (canFoldTitle())
        updateGeometry();
    host->controller()->invalidateHeightForRow(row);
}

void TableCellView::updateCellContents()
{
    platform::KeyValueObservable* object = representedObject();
    if (!isDeletedOrInvalidatedObject(object)) {
        // An unmapped title has an empty key and is left as it is. A null object also gets this
        // far, because the deletion test answers false for null, and is caught by the next
        // condition.
        const QString key = titleTextField_ ? mapping_.keyForField(titleTextField_) : QString();
        // A field being edited keeps what the person typed.
        if (object && !key.isEmpty() && shouldUpdateContentsOfDetailTextField(titleTextField_)) {
            const QString title = displayStringForObject(object->valueForKeyPath(key), titleTextField_);
            if (auto* field = qobject_cast<VLITextField*>(titleTextField_.data()))
                field->setStringValue(title);
            else
                titleTextField_->setText(title);
            if (VLITableRowView* rowView = enclosingTableRowView()) {
                // Set only when it changes: each setting sends an accessibility event.
                if (VLIOutlineViewDisclosureButton* button = rowView->outlineDisclosureButton();
                    button && button->accessibleName() != title)
                    button->setAccessibleName(title);
            }
        }
    }
    // Set even when no title was written, for instance for a deleted object: it says that an
    // update has run, not that there was something to show.
    isInitialUpdateCellContentsComplete_->set();
    update();
}

void TableCellView::updateNote()
{
    setNeedsUpdateNote(false);
}

void TableCellView::viewWillDraw()
{
    // Catches cells the scheduled pass did not reach, such as one marked after it ran or one it
    // passed over because its object was deleted.
    if (needsUpdateCellContents_) {
        updateCellContents();
        // updateCellContents() ends with update(), which asks for another paint. Clearing the mark
        // makes that paint skip the fill; otherwise each paint would call for the next.
        setNeedsUpdateCellContents(false);
    }
    if (needsUpdateNote_) {
        updateNote();
        setNeedsUpdateNote(false);
    }
    // Comes after both updates, so the reactive values are pushed when the contents are already
    // filled in.
    if (needsReactiveUpdateAfterSetNode_) {
        pushReactiveUpdatesNow();
        needsReactiveUpdateAfterSetNode_ = false;
    }
}

void TableCellView::paintEvent(QPaintEvent* event)
{
    // Runs before the base class paints, so the frame shows the values filled in here.
    viewWillDraw();
    platform::TableCellView::paintEvent(event);
}

void TableCellView::expansionChanged()
{
    // What the row shows may follow its expansion (a count of hidden
    // children): refresh it, never drop a refresh still due.
    setNeedsUpdateCellContents(true);
    if (const int row = rowOfNode(this, nodeRaw_); row >= 0)
        invalidateHeightForRow(row);
}

void TableCellView::setTitleTextField(QLineEdit* field)
{
    titleTextField_ = field;
    if (auto* text = qobject_cast<VLITextField*>(field)) {
        text->setIsTitleTextField(true);
        // A delegate assigned earlier is kept; the cell steps in only where there is none.
        if (!text->delegate())
            text->setDelegate(this);
    }
}

void TableCellView::configureDetailFieldKeys()
{
    // The base class maps no field, and calling this again drops whatever was mapped.
    mapping_ = VLIKeyFieldBijection();
}

// ---- lifecycle ----

void TableCellView::performOneTimeSetupForDisplayInOutlineView(platform::OutlineView* outlineView)
{
    if (QLineEdit* title = titleTextField_) {
        title->setFrame(false);
        QPalette palette = title->palette();
        const QColor color = VLUIColor::titleTextPlatformColor();
        if (color.isValid())
            palette.setColor(QPalette::Text, color);
        title->setPalette(palette);
        if (auto* field = qobject_cast<VLITextField*>(title))
            field->setPlaceholder(Tr::tr("untitled"));
        else
            title->setPlaceholderText(Tr::tr("untitled"));
    }
    // Has to precede the loop, which hands the cell as delegate to the fields found in the
    // mapping.
    configureDetailFieldKeys();
    for (QWidget* detail : mapping_.allFields()) {
        if (auto* field = qobject_cast<VLITextField*>(detail); field && !field->delegate())
            field->setDelegate(this);
    }
    configureConditionalDisplaySources();
    configureConditionalDisplayConditions();
    QWidget* window = outlineView ? outlineView->window() : nullptr;
    // Only the starting value; changeEvent() follows later activation changes.
    isWindowKey_->setValue(window && window->isActiveWindow());
    hasBeenConfigured_ = true;
}

void TableCellView::reset()
{
    // On its way to the reuse pool the cell keeps its filled look: the next
    // object is filled before the row next paints, and items hidden here
    // would only be shown again, a round of conditional display per row.
    resettingForReuse_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{resettingForReuse_};
    // Shares the path for deleted objects, but with resettingForReuse_ on, which leaves
    // isInitialUpdateCellContentsComplete_ as it was.
    representedObjectWillBeDeleted();
    setObjectValue(nullptr);
    delegate_ = nullptr;
}

void TableCellView::unbindNodeKeepingValues()
{
    // With this flag on, setNode() reports no key as changed and suspends the observation instead
    // of detaching it, so the texts in the fields stay.
    ignoreCellUpdatesDuringSetNode_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{ignoreCellUpdatesDuringSetNode_};
    setNode(nullptr);
}

void TableCellView::representedObjectWillBeDeleted()
{
    unbindNodeKeepingValues();
    isMouseOverRow_->clear();
    isRowEditing_->clear();
    if (!resettingForReuse_)
        isInitialUpdateCellContentsComplete_->clear();
    // Needed although setNode() clears the marks as well: it returns at once if the cell has no
    // node, and a mark set on such a cell would remain.
    setNeedsUpdateCellContents(false);
    setNeedsUpdateNote(false);
}

void TableCellView::prepareForReuse()
{
    // A cell that left its row through cellDidLeaveRow() is already unbound, so the reset is not
    // repeated.
    if (objectValue() || nodeRaw_)
        reset();
    platform::TableCellView::prepareForReuse();
    // The row flags are cleared here whether or not a reset ran, since reset() leaves the two
    // selection flags alone and the next row must not start with them.
    isMouseOverRow_->clear();
    isRowSelected_->clear();
    isRowSinglySelected_->clear();
    isRowEditing_->clear();
    setNeedsUpdateCellContents(false);
    setNeedsUpdateNote(false);
    updateForThemedAppearance(VLIThemedAppearance::appearance());
}

void TableCellView::cellDidLeaveRow()
{
    // Nothing of the row's object stays bound while the cell waits for reuse.
    reset();
    setNeedsUpdateCellContents(false);
    setNeedsUpdateNote(false);
}

void TableCellView::rowSelectionDidChange()
{
    // Also when the selection changes inside a batch update, when the
    // controller's own notices read the row views before they are updated.
    platform::TableRowView* rowView = enclosingRowView();
    platform::OutlineView* outline = rowView ? rowView->outlineView() : nullptr;
    // Without a row view or outline this reports row -1 and no multiple selection.
    noteSelectionStatusChangedForRow(outline ? outline->rowForView(rowView) : -1,
                                     outline && outline->numberOfSelectedRows() > 1);
}

void TableCellView::changeEvent(QEvent* event)
{
    platform::TableCellView::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        isWindowKey_->setValue(window() && window()->isActiveWindow());
}

// ---- row state ----

VLIOutlineView* TableCellView::enclosingOutlineView() const
{
    VLIOutlineViewHost* host = enclosingOutlineHost();
    return host ? host->hostOutlineView() : nullptr;
}

VLITableRowView* TableCellView::enclosingTableRowView() const
{
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* row = qobject_cast<VLITableRowView*>(widget))
            return row;
    }
    return nullptr;
}

void TableCellView::noteSelectionStatusChangedForRow(int, bool multiSelection)
{
    updateSelectionStatusForMultiSelection(multiSelection);
}

void TableCellView::updateSelectionStatusForMultiSelection(bool multiSelection)
{
    VLITableRowView* rowView = enclosingTableRowView();
    // In a selection of three rows a selected cell gets isRowSelected_ true and
    // isRowSinglySelected_ false; alone it gets both true. Outside a row view both are false.
    const bool selected = rowView && rowView->isSelected();
    isRowSelected_->setValue(selected);
    isRowSinglySelected_->setValue(selected && !multiSelection);
}

void TableCellView::setWillBeginEditing(bool will)
{
    willBeginEditing_ = will;
    if (VLITableRowView* rowView = enclosingTableRowView())
        rowView->tableCellViewDidUpdateEditingStatus();
}

bool TableCellView::isEditingInCell() const
{
    // An edit counts from its announcement, before the focus has moved into the cell. Nothing here
    // lowers willBeginEditing_ when the focus arrives, so the caller has to pass false to
    // setWillBeginEditing() itself.
    return willBeginEditing_ || isRowEditing_->value();
}

void TableCellView::updateEditingStatus()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == window())
        isRowEditing_->setValue(focus != this && isAncestorOf(focus));
    else
        isRowEditing_->clear();
    if (VLITableRowView* rowView = enclosingTableRowView())
        rowView->tableCellViewDidUpdateEditingStatus();
}

void TableCellView::rowViewAddedToOutlineView()
{
    // An expanded row that gets its row view needs the refresh and new height that
    // expansionChanged() asks for; a collapsed one is left alone.
    if (isExpanded())
        expansionChanged();
}

void TableCellView::mouseTrackerDidEnter()
{
    isMouseOverRow_->set();
}

void TableCellView::mouseTrackerDidExit()
{
    isMouseOverRow_->clear();
}

double TableCellView::heightOfCellInOutlineView(platform::OutlineView* outlineView, platform::KeyValueObservable*,
                                                const VLIOutlineLayoutContext&)
{
    VLIOutlineViewHost* host = VLIOutlineViewHost::hostForOutlineView(outlineView);
    // The base height ignores the object and the layout context, and is 0 for an outline without a
    // host.
    return host ? host->defaultRowHeight() : 0;
}

// ---- theme ----

void TableCellView::themedAppearanceDidChange(VLIThemedAppearance* appearance)
{
    updateForThemedAppearance(appearance);
}

void TableCellView::updateForThemedAppearance(VLIThemedAppearance*)
{
    if (QLineEdit* title = titleTextField_) {
        const QColor color = VLUIColor::titleTextPlatformColor();
        // Every reuse passes here: a title that already has the colour set
        // is left alone (setting a palette costs a resolve and an event).
        auto hasColor = [&color](const QPalette& palette) {
            // All three groups are compared because setColor() without a group, as used below,
            // writes all three; one that differs or was never set explicitly means the palette has
            // to be set.
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                if (!palette.isBrushSet(group, QPalette::Text) || palette.color(group, QPalette::Text) != color)
                    return false;
            return true;
        };
        if (auto* field = qobject_cast<VLITextField*>(title); field && color.isValid()) {
            // Through the field's own colour, applied before the next
            // display: the fill that follows a reuse sets the row's colour
            // again, and only the last one costs a palette.
            field->setTextColor(color);
        } else if (color.isValid() && !hasColor(title->palette())) {
            QPalette palette = title->palette();
            palette.setColor(QPalette::Text, color);
            title->setPalette(palette);
        }
    }
    update();
    // Worked out from the cell's own window colour, so it is refreshed even for a cell without a
    // title field.
    hasDarkBackground_->setValue(TAColorIsDark(palette().color(QPalette::Window)));
}

QString TableCellView::debugDescription() const
{
    platform::KeyValueObservable* object = representedObject();
    // Stays "(null)" for an object that is no TDOObject, so the address printed before it tells
    // that case from an unbound cell, which shows 0x0.
    QString key = QStringLiteral("(null)");
    if (auto* persistent = dynamic_cast<const TDOObject*>(object))
        key = persistent->persistentIdentifier();
    return QStringLiteral("<%1:0x%2 represents:0x%3 (%4)>")
        .arg(QString::fromLatin1(metaObject()->className()), QString::number(quintptr(this), 16),
             QString::number(quintptr(object), 16), key);
}


} // namespace velloc
