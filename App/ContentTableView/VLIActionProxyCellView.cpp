/*
 * Lays out and refreshes one task row: status circle, title, a line of metadata items and an
 * inline note. Setting a node binds reactive booleans to its task; later changes mark the
 * contents, height or note for refresh, and updateCellContents rebuilds circle, title and metadata
 * from the task. The height methods and resizeEvent share constants, so a change in one must be
 * matched in the other. A timer and a clock notification bring the row back when a deferral may
 * have ended. Prototype cells only measure: they follow no values and start no timer. Focus leaves
 * the note before its view is removed.
 */
#include "App/ContentTableView/VLIActionProxyCellView.h"

#include "App/ContentTableView/ReactiveValues/ReactiveObjectValue.h"
#include "App/ContentTableView/ReactiveValues/VLIConditionalDisplayStyle.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/ContentTableView/VLIRowCellAssistants.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Window.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/Objects/VLMReferenceDate.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QApplication>
#include <QResizeEvent>
#include <QShowEvent>
#include <cmath>
#include <algorithm>

namespace velloc {

namespace {

// The first three add up to the title's left edge: 2 + 18 + 4 = 24. The note's text inset adds
// NoteTextAlignment to that, giving 28, the same sum titleInsetForCellWidth returns.
constexpr int CircleLeft = 2;
constexpr int CircleSide = 18;
constexpr int CircleToTitle = 4;
constexpr int NoteTextAlignment = 4;
constexpr int ItemSpacing = 6;
constexpr int MetadataBottom = 3;
// The longest wait before the defer date is looked at again (clock changes
// the application is not told of are caught up with then).
constexpr qint64 LongestDeferWait = 3600 * 1000; // ms

bool isEmpty(const QVariant& value)
{
    return isReactiveEmptyValue(value);
}

// The context's derived values are brought up to date at most once per
// display pass while an undo group is open (an edit in progress changes
// effective dates), never from painting.
void updateSummariesForOpenGroup(VLMTask* task, platform::UndoManager* undo)
{
    // One flag for all rows: the first row updated in a pass pays for the summaries and the others
    // find it set.
    static bool updatedThisPass = false;
    if (!task || !undo || undo->groupingLevel() < 1 || updatedThisPass)
        return;
    auto* context = dynamic_cast<VLMEditingContext*>(task->editingContext());
    if (!context)
        return;
    // Set before the call, so a row update triggered from inside updateSummaries returns at the
    // check above instead of starting a second run.
    updatedThisPass = true;
    context->updateSummaries();
    // Cleared on the next turn of the run loop, not on return; otherwise each further row of the
    // same pass would update the summaries again.
    platform::RunLoop::performOnNextTurn([] { updatedThisPass = false; });
}

// Every metadata item's keys (the set is fixed: worked out once).
const QSet<QString>& metadataKeyPaths()
{
    static const QSet<QString> keys = VLIMetadataItemsLayoutManager::actionObserverKeyPaths();
    return keys;
}

} // namespace

// A note view that goes while it has the focus hands it to the outline first,
// so the window's responder chain does not lose its place.
static void handFocusFromNoteToOutline(VLIActionProxyCellView* cell)
{
    // Looks in two places: Qt's focus widget first, then the window's own first responder. Does
    // nothing when neither is inside the note host, so callers can run it without checking where
    // the focus is.
    QWidget* host = cell->noteHostView();
    if (!host)
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && host->isAncestorOf(focus)) {
        cell->inlineNoteMakeOutlineFirstResponder();
        return;
    }
    // The window's own first responder (kept without the keyboard focus too).
    platform::Window* window = platform::Window::windowForWidget(cell);
    auto* responder = window ? dynamic_cast<QWidget*>(window->firstResponder()) : nullptr;
    if (responder && host->isAncestorOf(responder))
        if (VLIOutlineView* outline = cell->enclosingOutlineView())
            window->makeFirstResponder(static_cast<QWidget*>(outline));
}

// noteHost_ is created in the initializer list because the note built in the body takes it as its
// host. The observers start with no object; setNode gives them one through bindObservers.
VLIActionProxyCellView::VLIActionProxyCellView(QWidget* parent)
    : VLIContentTableCellView(parent)
    , status_(new VLIStatusCircleButton(this))
    , metadataLine_(new QWidget(this))
    , noteHost_(new QWidget(this))
    , note_(nullptr)
{
    noteHost_->setObjectName(QStringLiteral("NoteHost"));
    noteHost_->setGeometry(0, 0, 0, 0);
    deferTimer_.setSingleShot(true);
    connect(&deferTimer_, &QTimer::timeout, this, [this] { setNeedsUpdateCellContents(true); });
    note_ = new VLIInlineNote(this, noteHost_);
    status_->setObjectName(QStringLiteral("statusCircle"));
    metadataLine_->setObjectName(QStringLiteral("metadataLine"));
    auto observer = [](const QString& key, ReactiveBooleanValuedObserver::Expression expression) {
        return std::make_shared<ReactiveBooleanValuedObserver>(nullptr, key, std::move(expression));
    };
    auto isTrue = [](const QVariant& value) { return !isEmpty(value) && value.toBool(); };
    auto isPresent = [](const QVariant& value) { return !isEmpty(value); };
    repeats_ = observer(VLMTaskRepeats, isTrue);
    // The two flag observers read the same key with different tests: a value of 1 makes both true,
    // any other non-zero value makes only isEffectivelyFlagged_ true, and zero or an empty value
    // makes both false.
    isLocallyFlagged_ = observer(VLMTaskFlaggedEffectiveBooleanState,
                                 [](const QVariant& value) { return !isEmpty(value) && value.toLongLong() == 1; });
    isEffectivelyFlagged_ = observer(VLMTaskFlaggedEffectiveBooleanState,
                                     [](const QVariant& value) { return !isEmpty(value) && value.toLongLong() != 0; });
    hasNote_ = observer(VLMNamedObjectNoteExists, isTrue);
    hasAttachmentsInNote_ = observer(VLMTaskHasNonGenmojiAttachment, isTrue);
    isEffectivelyCompleted_ = observer(VLMTaskEffectiveDateCompleted, isPresent);
    isEffectivelyDropped_ = observer(VLMActiveObjectEffectiveDateHidden, isPresent);
    // A plain variable, not an observer of a key: its value depends on the clock as well as the
    // task, so reevaluateFutureDeferDate sets it.
    hasFutureEffectiveDeferDate_ = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("hasFutureEffectiveDeferDate"));
    isDueSoon_ = observer(VLMTaskDueSoon, isTrue);
    isOverdue_ = observer(VLMTaskOverdue, isTrue);
    isNoteExpanded_ = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isNoteExpanded"));
    // A moved now (a fixed date, a clock change) may end or start a deferral.
    referenceDateObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        VLMReferenceDateDidChangeNotification, VLMReferenceDate::sharedReferenceDate(),
        [this](const platform::Notification&) {
            // A cell without a node has nothing to show, so a clock change does not wake it.
            if (node())
                setNeedsUpdateCellContents(true);
        });
}

// The note is deleted by hand here. Left to the base destructors, it could go only after this
// class's own members were gone, while it still calls its host. Focus moves out first, while the
// note's widgets exist to be compared with the focus widget.
VLIActionProxyCellView::~VLIActionProxyCellView()
{
    deferTimer_.stop();
    // The note asks its host on the way out; the host is still whole here.
    handFocusFromNoteToOutline(this);
    delete note_;
    note_ = nullptr;
}

// Null for a deleted object as well as for one that gives no task, so callers need just one check
// before they read the task.
VLMTask* VLIActionProxyCellView::representedTask() const
{
    return representsDeletedObject() ? nullptr : taskForRepresentedObject(representedObject());
}

bool VLIActionProxyCellView::isRepresentedObjectLegal(platform::KeyValueObservable* object) const
{
    return !object || dynamic_cast<VLMObject*>(object);
}

// Keys added here also have to pass the filter in representedObjectChangedValueForKeyPath, or
// their changes are observed without refreshing the row's contents.
QSet<QString> VLIActionProxyCellView::representedObjectKeyPathsObserved() const
{
    QSet<QString> keys = VLIContentTableCellView::representedObjectKeyPathsObserved();
    keys.unite(VLIActionTableCellViewAssistant::representedObjectKeyPathsObserved());
    keys.unite(metadataKeyPaths());
    keys.insert(VLMTaskBlocked);
    return keys;
}

// The base class takes the node first, because representedTask() below reads the represented
// object through it. A null node outside reuse binds the observers to no task, whereas going to
// the pool leaves their values as they were.
void VLIActionProxyCellView::setNode(BKTreeNode* node)
{
    VLIContentTableCellView::setNode(node);
    // A cell going to the reuse pool only stops observing: the booleans keep
    // what its widgets show, and the next object pushes only what differs.
    if (!node && isUnbindingForReuse())
        unbindObserversKeepingValues();
    else
        bindObservers(representedTask());
    if (!note_)
        return;
    note_->setNode(isPrototypic() ? nullptr : node);
    // A row made for a node whose note is open shows it once in a window.
    if (auto* controller = dynamic_cast<VLIOutlineViewController*>(delegate()); controller && node && !isPrototypic()) {
        const bool expanded = controller->isNodeNoteExpanded(node) || controller->isNodeNoteAutoExpanded(node);
        note_->setInitialNoteExpansionState(expanded);
        // A cell already on screen gets no show event for its new node, so the note is told to
        // prepare itself at once.
        if (expanded && isVisible())
            note_->cellWillDraw();
    }
}

void VLIActionProxyCellView::bindObservers(VLMTask* task)
{
    updateValueObserversWithModelObject(task);
    reevaluateFutureDeferDate();
}

// The timer is stopped too, so a pooled cell is not woken for the deferral of the row it used to
// show.
void VLIActionProxyCellView::unbindObserversKeepingValues()
{
    deferTimer_.stop();
    valueObservers_.unbindKeepingValues();
}

// Lists just the booleans computed from a key of the task. hasFutureEffectiveDeferDate_ and
// isNoteExpanded_ are set directly, so binding an object must not touch them.
std::vector<std::shared_ptr<ReactiveBooleanValuedObserver>> VLIActionProxyCellView::booleanValueObservers() const
{
    return {repeats_, isLocallyFlagged_, isEffectivelyFlagged_, hasNote_, hasAttachmentsInNote_,
            isEffectivelyCompleted_, isEffectivelyDropped_, isDueSoon_, isOverdue_};
}

void VLIActionProxyCellView::updateValueObserversWithModelObject(VLMTask* task)
{
    // A prototype reads its row's values for the moment it measures and follows nothing.
    // The row class's observers are made with the cell: listed once, not per bind.
    if (boundValueObservers_.empty())
        boundValueObservers_ = booleanValueObservers();
    valueObservers_.setObject(boundValueObservers_, task, !isPrototypic());
}

// Sets the deferral boolean and arms the timer for the next look. A start equal to now no longer
// counts as future. A start 5 seconds ahead waits 5,010 ms; one 3 hours ahead waits the capped
// 3,600,000 ms, after which the content update comes back here and arms the timer again. The cap
// also keeps the wait within the int the timer takes.
void VLIActionProxyCellView::reevaluateFutureDeferDate()
{
    deferTimer_.stop();
    VLMTask* task = representedTask();
    const QDateTime start = task ? task->effectiveDateToStart() : QDateTime();
    // The database's now (its clock is the application's reference date).
    const QDateTime now = task && task->editingContext() ? task->editingContext()->now()
                                                         : VLMReferenceDate::sharedReferenceDate()->date();
    const bool future = start.isValid() && start > now;
    hasFutureEffectiveDeferDate_->setValue(future);
    // A prototype measures its row now; nothing of it is looked at later.
    if (!future || isPrototypic())
        return;
    // Just after the boundary, so the date has passed when the row looks again.
    const qint64 wait = std::min(LongestDeferWait, now.msecsTo(start) + 10);
    deferTimer_.start(int(wait));
}

// Two independent steps: a changed note text refreshes the note and asks for a new height, then a
// key shown by the circle, title or metadata marks the contents. While setNode is sending its
// initial notifications, no height is requested here, as nothing has changed in the row itself.
void VLIActionProxyCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    VLIContentTableCellView::representedObjectChangedValueForKeyPath(keyPath);
    // A note changed elsewhere (an attachment dropped, undo, another window)
    // shows in the open note view; the cell's own save needs no refresh.
    if (keyPath == VLMNamedObjectNoteXMLElement && !(note_ && note_->isSaving())) {
        if (!isSendingRepresentedObjectChangeNotificationsForSetNode() && delegate() && window()) {
            platform::UndoManager* undo = undoManager();
            // The second argument is false while an undo or redo is running and true for other
            // changes, including when there is no undo manager.
            delegate()->cellViewWantsHeightRefresh(this, !(undo && (undo->isUndoing() || undo->isRedoing())));
        }
        setNeedsUpdateNote(true);
    }
    if (!VLIActionTableCellViewAssistant::representedObjectKeyPathsObserved().contains(keyPath)
        && !metadataKeyPaths().contains(keyPath) && keyPath != VLMTaskBlocked)
        return;
    // Any metadata key counts as reshaping, since a value that appears or goes can add or remove
    // the whole metadata line. VLMTaskBlocked passes the filter above but asks for a new height
    // only if one of these two tests names it.
    const bool reshapes = VLIActionTableCellViewAssistant::keyPathInvalidatesHeight(keyPath)
                          || metadataKeyPaths().contains(keyPath);
    setNeedsUpdateCellContentsInvalidatingHeight(true, reshapes && !isSendingRepresentedObjectChangeNotificationsForSetNode());
}

// The order matters: summaries are brought up to date before effective dates are read, and the
// deferral is worked out again before the title colour uses it. Without a task the circle is still
// updated and the metadata line emptied, but the title's strikethrough and colour are left alone.
void VLIActionProxyCellView::updateCellContents()
{
    VLMTask* task = representedTask();
    updateSummariesForOpenGroup(task, undoManager());
    VLIContentTableCellView::updateCellContents();
    if (task)
        updateContents_.runConfiguration(this);
    reevaluateFutureDeferDate();
    VLIActionTableCellViewAssistant::updateStatusCircle(status_, task, node(), titleField());
    if (!task) {
        updateMetadataLine(nullptr);
        return;
    }
    titleField()->setTextStrikethrough(VLIActionTableCellViewAssistant::titleIsStruckThrough(task));
    // Deferred into the future: the title shows it is not available yet.
    QColor color = palette().color(QPalette::Text);
    if (hasFutureEffectiveDeferDate_->value() || task->isDropped())
        color.setAlphaF(0.5);
    titleField()->setTextColor(color);
    updateMetadataLine(task);
}

// Gives the items in the layout manager's order, which updateMetadataLine and layoutMetadataLine
// keep. Items without text are dropped, so an empty result means the row has no metadata line and
// heightOfMetadataForObject gives it no height.
std::vector<std::pair<OutlineMetadataItem, QString>> VLIActionProxyCellView::metadataTextsForTask(const VLMTask* task) const
{
    std::vector<std::pair<OutlineMetadataItem, QString>> texts;
    if (!layoutManager_ || !task || task->hasBeenDeletedOrInvalidated())
        return texts;
    for (const auto& itemText : layoutManager_->fluidItemTextsForTask(task, false)) {
        // The flag, the note and the tags have controls of their own (later rows).
        if (itemText.item == OutlineMetadataItem::Flagged || itemText.item == OutlineMetadataItem::Note
            || itemText.item == OutlineMetadataItem::Tags || itemText.text.isEmpty())
            continue;
        texts.emplace_back(itemText.item, itemText.text);
    }
    return texts;
}

// Fields are made on first need and kept per item for later tasks. All are hidden first, so an
// item the previous task had and this one lacks does not stay on the line.
void VLIActionProxyCellView::updateMetadataLine(const VLMTask* task)
{
    const auto texts = usesSimpleMetadataLine_ ? metadataTextsForTask(task)
                                               : std::vector<std::pair<OutlineMetadataItem, QString>>();
    shownItems_.clear();
    for (const auto& entry : texts)
        shownItems_.push_back(entry.first);
    for (auto& [item, field] : items_) {
        if (field)
            field->setVisible(false);
    }
    for (const auto& [item, text] : texts) {
        QPointer<VLIMetadataItemIconTextField>& field = items_[item];
        // The entry is a QPointer: it is null for a new item and also after its field was
        // destroyed, and the field is made in both cases. If none can be made, the item stays in
        // shownItems_ and the layout skips it.
        if (!field) {
            field = VLIMetadataItemIconTextField::make(item, metadataLine_);
            if (!field)
                continue;
            field->setConditionalDisplayStyle(VLIConditionalDisplayStyleVisible, false);
            field->valueField()->setFocusPolicy(Qt::NoFocus);
        }
        field->valueField()->setStringValue(text);
        field->setVisible(true);
    }
    // resizeEvent reads this hidden state to decide whether to reserve room for the line, so it
    // has to follow the texts even when no field fits.
    metadataLine_->setVisible(!texts.empty());
    layoutMetadataLine(metadataLine_->geometry());
}

std::vector<VLIMetadataItemIconTextField*> VLIActionProxyCellView::visibleMetadataItems() const
{
    std::vector<std::pair<int, VLIMetadataItemIconTextField*>> shown;
    for (const auto& [item, field] : items_) {
        // isHidden() tells whether the field itself was hidden; isVisible() would also be false
        // for each field whenever the cell or its window is not shown.
        if (field && !field->isHidden())
            shown.emplace_back(field->x(), field.data());
    }
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<VLIMetadataItemIconTextField*> result;
    for (const auto& entry : shown)
        result.push_back(entry.second);
    return result;
}

VLIMetadataItemIconTextField* VLIActionProxyCellView::metadataItem(OutlineMetadataItem item) const
{
    const auto it = items_.find(item);
    return it == items_.end() ? nullptr : it->second.data();
}

// Measured once from a sample due-date field and then reused, so measuring a row and laying it out
// work with the same height. 16 stands in when no sample can be made.
double VLIActionProxyCellView::metadataLineHeight()
{
    static const double height = [] {
        std::unique_ptr<VLIMetadataItemIconTextField> sample(VLIMetadataItemIconTextField::make(OutlineMetadataItem::Due));
        return sample ? double(sample->sizeHint().height()) : 16.0;
    }();
    return height;
}

// The bottom gap is counted only when there is a line: with a line height of 16 the result is 19,
// without texts it is 0. resizeEvent takes off the same two amounts.
double VLIActionProxyCellView::heightOfMetadataForObject(platform::KeyValueObservable* object, const VLIOutlineLayoutContext&)
{
    if (isDeletedOrInvalidatedObject(object) || !usesSimpleMetadataLine_)
        return 0;
    return metadataTextsForTask(taskForRepresentedObject(object)).empty() ? 0 : metadataLineHeight() + MetadataBottom;
}

double VLIActionProxyCellView::titleInsetForCellWidth(double, double) const
{
    return CircleLeft + CircleSide + CircleToTitle + 4;
}

QSize VLIActionProxyCellView::sizeHint() const
{
    const QSize title = VLIContentTableCellView::sizeHint();
    return {title.width() + CircleLeft + CircleSide + CircleToTitle, std::max(title.height(), CircleSide + 4)};
}

// In a cell 300 by 60 with a title line of 20, a metadata line of 16 and no group spacing, the
// title gets 60 - 16 - 3 = 41 in height and 276 in width from x 24. The metadata line sits at 26,
// 41 and is 270 wide. The circle is centred on the first title line, at y 1, so it stays there
// when the title wraps.
void VLIActionProxyCellView::resizeEvent(QResizeEvent* event)
{
    VLIContentTableCellView::resizeEvent(event);
    const int titleLineHeight = VLIContentTableCellView::sizeHint().height();
    const int titleX = CircleLeft + CircleSide + CircleToTitle;
    // The title takes what the metadata line leaves it, at least one line.
    const bool hasLine = !metadataLine_->isHidden();
    const int lineHeight = hasLine ? int(metadataLineHeight()) : 0;
    const int titleHeight = std::max(titleLineHeight, height() - lineHeight - (hasLine ? MetadataBottom : 0)
                                                          - int(std::lround(groupSpacingBelowContent())));
    status_->setGeometry(CircleLeft, (titleLineHeight - CircleSide) / 2, CircleSide, CircleSide);
    layoutTitle(QRect(titleX, 0, width() - titleX, titleHeight));
    metadataLine_->setGeometry(titleX + 2, titleHeight, std::max(0, width() - titleX - 6), lineHeight);
    layoutMetadataLine(metadataLine_->geometry());
}

// ---- the inline note ----

QWidget* VLIActionProxyCellView::noteTextView() const { return note_ ? note_->noteTextView() : nullptr; }

// Before a note view exists the fixed list answers, so a drop can be judged without opening the
// note.
QStringList VLIActionProxyCellView::readablePasteboardTypesForNoteTextView() const
{
    if (VLINoteStyledTextView* view = note_ ? note_->noteTextView() : nullptr)
        return view->readablePasteboardTypes();
    return {QStringLiteral("text/plain"), QStringLiteral("text/html"), QStringLiteral("text/uri-list")};
}

void VLIActionProxyCellView::updateNote()
{
    VLIContentTableCellView::updateNote();
    if (note_)
        note_->updateNote();
}

void VLIActionProxyCellView::noteSelectionStatusChangedForRow(int row, bool multiSelection)
{
    VLIContentTableCellView::noteSelectionStatusChangedForRow(row, multiSelection);
    if (note_)
        note_->updateSelectability();
}

void VLIActionProxyCellView::viewWillDraw()
{
    VLIContentTableCellView::viewWillDraw();
    if (note_ && !isPrototypic())
        note_->cellWillDraw();
}

void VLIActionProxyCellView::showEvent(QShowEvent* event)
{
    VLIContentTableCellView::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // The row did not move then, so its note is left as it is.
    if (note_ && !isPrototypic() && !event->spontaneous())
        note_->cellDidMoveToWindow(true);
}

void VLIActionProxyCellView::hideEvent(QHideEvent* event)
{
    VLIContentTableCellView::hideEvent(event);
    // A row scrolled away or reused keeps no note view; a hidden window keeps its rows.
    if (note_ && !isPrototypic() && !event->spontaneous() && window() && window()->isVisible()) {
        // Has to come before the note is told it left the window: once its view is gone, the focus
        // can no longer be found inside the host.
        handFocusFromNoteToOutline(this);
        note_->cellDidMoveToWindow(false);
    }
}

double VLIActionProxyCellView::verticalSpaceAboveNote() const
{
    const VLILayoutConstraintConstants* c = VLILayoutConstraintConstants::constantsForContentBaseFont();
    if (!c)
        return 2;
    return isProjectRow() ? c->verticalSpaceBetweenMetadataRowAndNoteViewForFluidProjectCells()
                          : c->verticalSpaceBetweenMetadataRowAndNoteViewForFluidActionCells();
}

// The note's text starts where the title's does (both views inset their text alike).
double VLIActionProxyCellView::noteLeadingInset() const { return CircleLeft + CircleSide + CircleToTitle + NoteTextAlignment; }

// Cells narrower than the two insets give 0, not a negative width that would reach the note's
// layout.
double VLIActionProxyCellView::inlineNoteWidthForCellWidth(double cellWidth) const
{
    return std::max(0.0, cellWidth - noteLeadingInset() - noteTrailingInset());
}

// Returns the cell's own style object, rewritten on each call, so the pointer lasts no longer than
// the cell. A QFont set in pixels reports no point size; its pixels are converted at 96 per inch,
// so 16 pixels become 12 points.
const VLMNoteStyle* VLIActionProxyCellView::inlineNoteStyle() const
{
    VLIFontRegistry* registry = VLIFontRegistry::sharedFontRegistry();
    if (!registry)
        return nullptr;
    const QFont& font = registry->noteBodyFont();
    noteStyle_.fontFamily = font.family();
    if (font.pointSizeF() > 0)
        noteStyle_.fontSize = font.pointSizeF();
    else if (font.pixelSize() > 0)
        noteStyle_.fontSize = font.pixelSize() * 72.0 / 96.0;
    return &noteStyle_;
}

void VLIActionProxyCellView::inlineNoteViewDidChange()
{
    if (isPrototypic())
        return;
    // Re-lay the row out at its size; the controller re-measures it.
    QResizeEvent resize(size(), size());
    // Called directly because Qt sends no resize event when the size stays the same, yet the
    // children need placing again.
    resizeEvent(&resize);
    updateGeometry();
}

void VLIActionProxyCellView::inlineNoteExpansionDidChange(bool expanded)
{
    if (noteButton_)
        noteButton_->setAccessibleDescription(expanded ? Tr::tr("Shown") : Tr::tr("Hidden"));
}

void VLIActionProxyCellView::inlineNoteWantsHeightRefresh()
{
    // The note's own size first, so the row's layout meets it.
    QResizeEvent resize(size(), size());
    resizeEvent(&resize);
    VLIInlineNoteHost::inlineNoteWantsHeightRefresh();
}


// A note of 30.2 with a gap of 2 above it gives 31 + 2 = 33. A note with no height gets no gap
// either, which matches layoutNoteHost.
double VLIActionProxyCellView::heightOfNoteForObject(platform::KeyValueObservable* object, const VLIOutlineLayoutContext& context)
{
    if (!note_ || isDeletedOrInvalidatedObject(object))
        return 0;
    const double note = VLIInlineNote::heightForNoteInCell(this, note_, nullptr, object, context);
    return note > 0 ? std::ceil(note) + verticalSpaceAboveNote() : 0;
}

// Places the note host below `top` and returns where it ends. With top 40, a gap of 2 and content
// 30.2 high, the host starts at 42, is 31 high and 73 is returned. Without a note view or content
// the host is hidden and `top` comes back unchanged, so no gap is left.
int VLIActionProxyCellView::layoutNoteHost(int top)
{
    const double contentHeight = note_ ? note_->heightOfContent() : 0;
    if (!note_ || !note_->noteTextView() || contentHeight <= 0) {
        noteHost_->setGeometry(int(noteLeadingInset()), top, 0, 0);
        noteHost_->hide();
        return top;
    }
    const int y = top + int(std::lround(verticalSpaceAboveNote()));
    const int x = int(noteLeadingInset());
    const int w = int(inlineNoteWidthForCellWidth(width()));
    const int h = int(std::ceil(contentHeight));
    noteHost_->setGeometry(x, y, w, h);
    noteHost_->show();
    noteHost_->raise();
    return y + h;
}

void VLIActionProxyCellView::layoutMetadataLine(const QRect& area)
{
    // One line, in the layout manager's order; what does not fit is left out.
    int x = 0;
    for (OutlineMetadataItem item : shownItems_) {
        VLIMetadataItemIconTextField* field = metadataItem(item);
        if (!field)
            continue;
        const int width = field->sizeHint().width();
        // The first field is shown even when it is too wide, cut to the area's width, so a narrow
        // row still shows something.
        const bool fits = x + width <= area.width() || x == 0;
        field->setVisible(fits);
        if (fits)
            field->setGeometry(x, 0, std::min(width, area.width()), area.height());
        // Advances past a field that was left out as well, so no shorter one after it slips into
        // its place. In an area 200 wide, widths 90, 80 and 20 start at 0, 96 and 182: the third
        // would end at 202 and is hidden, and x is then beyond the area for the rest.
        x += width + ItemSpacing;
    }
}

void VLIActionProxyCellView::prepareForReuse()
{
    // Done before the base class and the note reset themselves, while the cell can still find its
    // outline and the focused view is still in place.
    handFocusFromNoteToOutline(this);
    VLIContentTableCellView::prepareForReuse();
    if (note_)
        note_->prepareForReuse();
    // With the list empty, a resize of the pooled cell does not show or move the old row's fields.
    shownItems_.clear();
    deferTimer_.stop();
}

// The note view goes before the observers lose their task, and the base class comes last, because
// the focus handover needs the cell's link to its outline.
void VLIActionProxyCellView::invalidate()
{
    deferTimer_.stop();
    handFocusFromNoteToOutline(this);
    if (note_)
        note_->removeNoteView(true);
    bindObservers(nullptr);
    VLIContentTableCellView::invalidate();
}


} // namespace velloc
