/*
 * Draws a row's title in an outline cell and works out how tall the row must be for it. The cell
 * binds an object through its node, copies name and font into one text field, and asks its
 * delegate for a new height when the name, the typed text or the editing state changes. Heights
 * start from a base kept per cell class and grow by what a wrapped title needs beyond one line, as
 * found by measurers shared across cells. A second shared table maps an object to the field
 * editing it, so any cell measuring that object uses the typed text. Cells therefore register on
 * focus and unregister before they edit, show or become something else.
 */
#include "App/ContentTableView/VLIContentTableCellView.h"

#include "App/ContentTableView/VLIContentTableRowView.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "TesselBase/TBAssertions.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QResizeEvent>
#include <QWindow>
#include <cmath>

namespace velloc {

namespace {

// Stands in for a cell width that is zero or negative, and is the width at which line height and
// insets are probed.
constexpr double FallbackWidth = 640;
// Left and right margins add up to 6, so a cell 300 wide gives its title 294.
// titleInsetForCellWidth must agree with layoutTitle on this, or titles are measured at a width
// they don't get.
constexpr int TitleLeft = 2;
constexpr int TitleRight = 4;
constexpr int TitleVerticalPadding = 5;

// Everything that can change a measured height is part of the key, so a new line limit or screen
// scale leads to a fresh measurer instead of stale heights. The delegate is used as an address and
// is not dereferenced through the key.
struct MeasurerKey {
    const QMetaObject* cls;
    QString font;
    const void* delegate;
    double scale;
    unsigned lines;
    bool operator==(const MeasurerKey&) const = default;
};

// Has to cover the same fields as operator==. A field added to the key belongs in both.
size_t qHash(const MeasurerKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.cls, key.font, key.delegate, key.scale, key.lines);
}

// One set for the whole process, shared by all cells and used without a lock, so every access must
// stay on one thread.
struct Caches {
    // Keyed by the concrete class, so each subclass gets its own base height from its own
    // sizeHint.
    QHash<const QMetaObject*, double> baseHeights;
    QHash<MeasurerKey, std::shared_ptr<VLITitleTextFieldMeasurer>> measurers;
    // Object identifier to the title field editing it, held weakly.
    QHash<QString, QPointer<VLITextField>> editors;
};

Caches& caches()
{
    static Caches c;
    return c;
}

} // namespace

// ---- the measurer ----

VLITitleTextFieldMeasurer::VLITitleTextFieldMeasurer(const QFont& font, unsigned maximumNumberOfLines,
                                                     InsetCalculator insetCalculator)
    : font_(font)
    , insetCalculator_(std::move(insetCalculator))
{
    // The line height is the difference between two lines and one, which counts the spacing
    // between lines. If one line measures 17 and two measure 34, a limit of 3 caps titles at 51. A
    // limit of 1 or above 999 sets no cap here.
    if (maximumNumberOfLines >= 2 && maximumNumberOfLines <= 999) {
        const double line = measure(QStringLiteral("Ay\nAy"), FallbackWidth) - measure(QStringLiteral("Ay"), FallbackWidth);
        maximumTitleHeight_ = line * maximumNumberOfLines;
    }
}

// Returns the uncapped, uncached height, rounded up to a whole number. The bounds are tall enough
// that wrapping is limited by width alone, and an empty title is measured as a space so that it
// still has the height of a line.
double VLITitleTextFieldMeasurer::measure(const QString& title, double availableWidth) const
{
    ++measures_;
    const QRectF bounds(0, 0, std::max(1.0, availableWidth), 1e7);
    return std::ceil(QFontMetricsF(font_).boundingRect(bounds, Qt::TextWordWrap, title.isEmpty() ? QStringLiteral(" ") : title).height());
}

double VLITitleTextFieldMeasurer::heightForEmptyTitle()
{
    // Measured on first use; a value below 0.1 means it has not been measured yet.
    if (heightForEmptyTitle_ < 0.1)
        heightForEmptyTitle_ = measure(QString(), 500);
    return heightForEmptyTitle_;
}

double VLITitleTextFieldMeasurer::heightForTitle(const QString& title, double cellWidth, double relativeIndent)
{
    if (cellWidth <= 0) {
        TB_NOTREACHED(QStringLiteral("Measuring a title at width %1").arg(cellWidth));
        cellWidth = FallbackWidth;
    }
    if (title.isEmpty())
        return heightForEmptyTitle();
    // The caches work on the width left after the inset, so cells of different width but equal
    // room for text share results.
    const double available = std::max(0.0, cellWidth - (insetCalculator_ ? insetCalculator_(cellWidth, relativeIndent) : 0));
    // Known to fit on one line at a narrower (or this) available width.
    const auto single = singleLineWidthCache_.constFind(title);
    // A title found to fit one line at 200 also fits at 250, so it is answered here without
    // measuring. At 180 it has to be measured again.
    if (single != singleLineWidthCache_.constEnd() && available >= *single)
        return heightForEmptyTitle();
    const QPair<QString, double> key(title, available);
    if (const auto cached = heightCache_.constFind(key); cached != heightCache_.constEnd())
        return *cached;
    double height = measure(title, available);
    if (maximumTitleHeight_ > 0)
        height = std::min(height, maximumTitleHeight_);
    // The exact comparison works because both values come from measure, which rounds up. One-line
    // results are kept once per title, at the narrowest width known to suffice; taller results are
    // kept per title and width below.
    if (height == heightForEmptyTitle()) {
        // Available widths on both sides: what fits at A fits at anything wider.
        if (single == singleLineWidthCache_.constEnd() || available < *single) {
            singleLineWidthCache_.insert(title, available);
            return height;
        }
    }
    heightCache_.insert(key, height);
    return height;
}

// ---- the cell ----

VLIContentTableCellView::VLIContentTableCellView(QWidget* parent)
    : TableCellView(parent)
    , title_(new VLITextField(this))
{
    title_->setObjectName(QStringLiteral("title"));
    title_->setFrame(false);
    title_->setAutoFillBackground(false);
    QPalette palette = title_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    title_->setPalette(palette);
    // Neither a click nor Tab focuses a row's title by itself: the outline's
    // commands and its clicks on a selected row's title start the edits.
    title_->setFocusPolicy(Qt::NoFocus);
    // The cell places its title itself (layoutTitle) and measures rows with
    // the title measurers: a title's new size asks nothing of it, and the
    // layout request a field on its own would post to the cell, which no
    // one reads, costs a scan of the posted events at every row bound.
    static VLITextFieldLayoutDelegate placedByTheCell;
    title_->setLayoutDelegate(&placedByTheCell);
    title_->setDisplayFont(VLIFontRegistry::sharedFontRegistry()->actionTitleFont());
    setTitleTextField(title_);
    // Other fonts: every height measured so far is wrong (kept for the
    // process; the centre is made first, so it outlives the registration).
    static const bool observingFonts = [] {
        // The static initialiser runs once, with the first cell made, so one registration serves
        // all cells.
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        static platform::ObservationToken token = center.addObserver(
            VLIFontRegistryConfigurationWillChangeNotification, nullptr, [](const platform::Notification&) { dropAllCaches(); });
        return true;
    }();
    Q_UNUSED(observingFonts);
}

VLIContentTableCellView::~VLIContentTableCellView()
{
    // The title field is a child widget and still exists at this point, so the entry can be
    // recognised as this cell's own.
    clearCachedTitleFieldEditor();
}

QString VLIContentTableCellView::title() const
{
    return title_->text();
}

unsigned VLIContentTableCellView::maximumNumberOfTitleLines()
{
    static VLPreference* preference = VLPreference::preferenceForKey(VLIMaximumNumberOfTitleLinesKey, 1);
    // The preference object is looked up once but its value is read on every call, so a change
    // takes effect at the next measurement. Zero or less means no limit, returned as the largest
    // unsigned value, which is above the range the measurer caps.
    const qint64 lines = preference->integerValue();
    return lines < 1 ? std::numeric_limits<unsigned>::max() : unsigned(lines);
}

QString VLIContentTableCellView::titleForObject(platform::KeyValueObservable* object) const
{
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        return project->displayName();
    // A null object gives an empty title, which updateCellContents relies on for deleted objects.
    return object ? object->valueForKey(VLMNamedObjectName).toString() : QString();
}

QFont VLIContentTableCellView::titleFontForObject(platform::KeyValueObservable* object) const
{
    VLIFontRegistry* fonts = VLIFontRegistry::sharedFontRegistry();
    if (dynamic_cast<VLMProjectInfo*>(object))
        return fonts->projectTitleFont();
    // A task that carries project info gets the project font, the same as the project info object
    // itself. Null falls through to the action font.
    if (auto* task = dynamic_cast<VLMTask*>(object); task && task->projectInfo())
        return fonts->projectTitleFont();
    if (dynamic_cast<VLMFolder*>(object))
        return fonts->folderTitleFont();
    return fonts->actionTitleFont();
}

double VLIContentTableCellView::titleInsetForCellWidth(double, double) const
{
    // Before the first layout the field is still at x 0, so the margins are used: 2 + 4 = 6. Once
    // placed at x 2 the result is again 6, and a subclass that moves the title further right gets
    // a larger inset.
    return title_->x() > 0 ? title_->x() + TitleRight : TitleLeft + TitleRight;
}

void VLIContentTableCellView::configureDetailFieldKeys()
{
    TableCellView::configureDetailFieldKeys();
    representedObjectKeyDetailFieldMapping().set(titleKey(), title_);
}

QSet<QString> VLIContentTableCellView::representedObjectKeyPathsObserved() const
{
    return {VLMNamedObjectName, titleKey()};
}

void VLIContentTableCellView::setNode(BKTreeNode* node)
{
    // A node of an object the class does not show is not bound.
    if (node && !isRepresentedObjectLegal(node->modelObject()))
        return;
    // Done before the base class rebinds, because the stored key belongs to the object of the old
    // node. Setting the same node again keeps a running edit registered.
    if (node != this->node())
        clearCachedTitleFieldEditor();
    TableCellView::setNode(node);
}

void VLIContentTableCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    TableCellView::representedObjectChangedValueForKeyPath(keyPath);
    if (keyPath == VLMNamedObjectName || keyPath == titleKey()) {
        setNeedsUpdateCellContents(true);
        platform::UndoManager* undo = undoManager();
        // The height change is animated except while an undo or redo is running.
        invalidateRowHeightForTitleChange(!(undo && (undo->isUndoing() || undo->isRedoing())));
    }
}

void VLIContentTableCellView::expansionChanged()
{
    setNeedsUpdateCellContents(true);
}

void VLIContentTableCellView::updateCellContents()
{
    TableCellView::updateCellContents();
    // A deleted object is treated as null from here on, so none of its values are read.
    platform::KeyValueObservable* object = representsDeletedObject() ? nullptr : representedObject();
    title_->setPlaceholder(titlePlaceholderForObject(object));
    // The field that edits keeps what the person typed, and its editing font.
    if (!shouldUpdateContentsOfDetailTextField(title_))
        return;
    const QString name = titleForObject(object);
    title_->setDisplayFont(titleFontForObject(object));
    title_->setStringValue(name);
    // Each setting sends an accessibility event: only a changed name is set.
    if (accessibleName() != name)
        setAccessibleName(name);
}

QSize VLIContentTableCellView::sizeHint() const
{
    // Also the source of the base row height: a field 17 high gives 17 + 2 * 5 = 27.
    return {title_->sizeHint().width() + TitleLeft + TitleRight, title_->sizeHint().height() + 2 * TitleVerticalPadding};
}

void VLIContentTableCellView::resizeEvent(QResizeEvent* event)
{
    TableCellView::resizeEvent(event);
    layoutTitle(rect());
}

void VLIContentTableCellView::layoutTitle(const QRect& area)
{
    // Unchanged, the frame is not set again (that would mark the row's opaque areas for recounting).
    if (const QRect frame = area.adjusted(TitleLeft, 0, -TitleRight, 0); title_->geometry() != frame || !title_->testAttribute(Qt::WA_Resized))
        title_->setGeometry(frame);
}

double VLIContentTableCellView::extraPaddingBelowGroup() const
{
    // Without layout constants the padding is 6.
    const VLILayoutConstraintConstants* c = VLILayoutConstraintConstants::layoutConstraintsForPreferredContentBaseFontSize();
    return c ? c->extraPaddingBelowGroup() : 6;
}

double VLIContentTableCellView::groupSpacingBelowContent() const
{
    // The spacing applies when the direct parent is a content row view that asks for it; under any
    // other parent it is 0.
    const auto* row = qobject_cast<const VLIContentTableRowView*>(parentWidget());
    return row && row->needsGroupBottomSpacing() ? extraPaddingBelowGroup() : 0;
}

// ---- height ----

double VLIContentTableCellView::heightOfCellInOutlineView(platform::OutlineView* outlineView,
                                                          platform::KeyValueObservable* object,
                                                          const VLIOutlineLayoutContext& context)
{
    Caches& c = caches();
    // The first cell of a class to be measured sets the base for all cells of that class until
    // dropAllCaches runs.
    double base = c.baseHeights.value(metaObject(), -1);
    if (base < 0) {
        base = sizeHint().height();
        c.baseHeights.insert(metaObject(), base);
    }
    double height = base;
    if (base > 0 && !context.foldTitle && context.availableWidth > 0 && wrapsTitleText()) {
        VLITitleTextFieldMeasurer* measurer = titleTextFieldMeasurerWithFont(titleFontForObject(object));
        // The base already holds one line, so just the excess is added. With a base of 27, a line
        // of 17 and a title of 51, the row becomes 27 + 34 = 61. Folded titles, and rows with no
        // available width, keep the base.
        height += std::max(0.0, heightForTitle(object, context) - measurer->heightForEmptyTitle());
    }
    if (base <= 0 || height == 0) {
        TB_NOTREACHED(QStringLiteral("No height for a row of %1").arg(QString::fromLatin1(metaObject()->className())));
        height = TableCellView::heightOfCellInOutlineView(outlineView, object, context);
    }
    // Metadata, group spacing and bottom padding are added after the fallback above, so they apply
    // to either result.
    height += heightOfMetadataForObject(object, context);
    if (context.needsGroupBottomSpacing)
        height += extraPaddingBelowGroup();
    return height + bottomPadding();
}

double VLIContentTableCellView::heightForTitle(platform::KeyValueObservable* object, const VLIOutlineLayoutContext& context)
{
    if (!wrapsTitleText())
        return 0;
    // Checked before the title is read from the object; the field's present height is the answer
    // instead.
    if (isDeletedOrInvalidatedObject(object)) {
        TB_NOTREACHED(QStringLiteral("Measuring the title of a deleted object"));
        return title_->height();
    }
    VLITitleTextFieldMeasurer* measurer = titleTextFieldMeasurerWithFont(titleFontForObject(object));
    // The editing field may belong to another cell showing the same object.
    if (VLITextField* editor = cachedFieldEditorForObject(object)) {
        // The text being typed, at the width the row gives it.
        const double width = std::max(1.0, context.availableWidth - titleInsetForCellWidth(context.availableWidth, context.relativeIndent));
        // Calls measure directly, so text that changes with each keystroke doesn't fill the
        // measurer's caches. The cap that heightForTitle would apply is therefore repeated on the
        // next line.
        const double height = measurer->measure(editor->text(), width);
        return measurer->maximumTitleHeight() > 0 ? std::min(height, measurer->maximumTitleHeight()) : height;
    }
    if (context.foldTitle)
        return measurer->heightForFoldedTitle();
    return measurer->heightForTitle(titleForObject(object), context.availableWidth, context.relativeIndent);
}

VLITitleTextFieldMeasurer* VLIContentTableCellView::titleTextFieldMeasurerWithFont(const QFont& font)
{
    QWidget* window = this->window();
    // A cell that is its own window, or whose window has no native handle yet, counts as scale 1.
    const double scale = window && window != this && window->windowHandle() ? window->devicePixelRatioF() : 1.0;
    const MeasurerKey key{metaObject(), font.key(), delegate(), scale, maximumNumberOfTitleLines()};
    Caches& c = caches();
    // This refers to a slot inside the hash, so nothing may insert into or erase from measurers
    // until the function returns.
    std::shared_ptr<VLITitleTextFieldMeasurer>& measurer = c.measurers[key];
    if (!measurer) {
        // The inset of this class's cells (the measurer lives past this cell).
        const double inset = titleInsetForCellWidth(FallbackWidth, 0);
        measurer = std::make_shared<VLITitleTextFieldMeasurer>(font, key.lines, [inset](double, double) { return inset; });
    }
    // The cache owns the measurer. The pointer lasts until dropCachesForDelegate or dropAllCaches
    // removes it, so callers fetch it again for each measurement instead of keeping it.
    return measurer.get();
}

// Entries hold the delegate's bare address, so without this a later delegate at the same address
// would pick up the old one's measurers.
void VLIContentTableCellView::dropCachesForDelegate(const TableCellViewDelegate* delegate)
{
    Caches& c = caches();
    for (auto it = c.measurers.begin(); it != c.measurers.end();) {
        if (it.key().delegate == delegate)
            it = c.measurers.erase(it);
        else
            ++it;
    }
}

void VLIContentTableCellView::dropAllCaches()
{
    Caches& c = caches();
    c.baseHeights.clear();
    c.measurers.clear();
    // Cells may still hold a key for an entry removed here; clearCachedTitleFieldEditor copes with
    // a missing entry.
    c.editors.clear();
}

int VLIContentTableCellView::titleMeasurerCount()
{
    return int(caches().measurers.size());
}

// ---- the edited-title cache ----

QString VLIContentTableCellView::cacheKeyForObject(const platform::KeyValueObservable* object)
{
    // An object that is not a TDOObject, or null, has an empty key, which the callers read as "not
    // cached". Entity E with primary key 7 gives "E:7", so equal primary keys in different
    // entities stay apart.
    const auto* model = dynamic_cast<const TDOObject*>(object);
    if (!model)
        return {};
    const TDOObjectID id = model->objectID();
    return id.entityName + QLatin1Char(':') + id.primaryKey;
}

VLITextField* VLIContentTableCellView::cachedFieldEditorForObject(const platform::KeyValueObservable* object)
{
    const QString key = cacheKeyForObject(object);
    // The weak pointer turns null when the field is destroyed, so a leftover entry reads as no
    // editor.
    return key.isEmpty() ? nullptr : caches().editors.value(key).data();
}

int VLIContentTableCellView::cachedFieldEditorCount()
{
    Caches& c = caches();
    // Entries whose field is gone are removed first, so the count covers living fields.
    for (auto it = c.editors.begin(); it != c.editors.end();)
        it = it.value() ? std::next(it) : c.editors.erase(it);
    return int(c.editors.size());
}

void VLIContentTableCellView::clearCachedTitleFieldEditor()
{
    // An empty key means this cell has registered nothing, which makes repeated calls harmless.
    if (cachedEditorKey_.isEmpty())
        return;
    Caches& c = caches();
    // Only this cell's own entry: another cell may edit the object now.
    if (const auto it = c.editors.find(cachedEditorKey_); it != c.editors.end() && (!it.value() || it.value() == title_))
        c.editors.erase(it);
    cachedEditorKey_.clear();
}

void VLIContentTableCellView::invalidateRowHeightForTitleChange(bool animated)
{
    // While setNode is sending its change notifications no height is requested, so binding a row
    // does not set off a refresh for it.
    if (!wrapsTitleText() || isSendingRepresentedObjectChangeNotificationsForSetNode() || !delegate())
        return;
    delegate()->cellViewWantsHeightRefresh(this, animated);
}

void VLIContentTableCellView::textFieldDidBecomeFirstResponder(VLITextField* field, bool became)
{
    TableCellView::textFieldDidBecomeFirstResponder(field, became);
    if (field != title_ || !became || representsDeletedObject())
        return;
    // Any earlier registration goes first, since overwriting the key would leave its entry with no
    // cell to remove it.
    clearCachedTitleFieldEditor();
    cachedEditorKey_ = cacheKeyForObject(representedObject());
    if (!cachedEditorKey_.isEmpty())
        caches().editors.insert(cachedEditorKey_, title_);
    // Comes after the insert, so that a measurement made in response already finds the field and
    // uses its text.
    invalidateRowHeightForTitleChange(true);
}

void VLIContentTableCellView::textFieldDidChangeText(VLITextField* field)
{
    TableCellView::textFieldDidChangeText(field);
    // Not animated, as this runs for each change of the text while typing.
    if (field == title_)
        invalidateRowHeightForTitleChange(false);
}

void VLIContentTableCellView::textFieldDidEndEditing(VLITextField* field, VLITextMovement movement)
{
    TableCellView::textFieldDidEndEditing(field, movement);
    if (field != title_)
        return;
    // Must precede the height request, so that the row is measured from the object's own title
    // again and not from the field.
    clearCachedTitleFieldEditor();
    invalidateRowHeightForTitleChange(true);
}

void VLIContentTableCellView::representedObjectWillBeDeleted()
{
    // Works from the stored key and does not need the object. Afterwards no measurement finds this
    // field under the deleted object.
    clearCachedTitleFieldEditor();
    TableCellView::representedObjectWillBeDeleted();
}

void VLIContentTableCellView::prepareForReuse()
{
    // A reused cell will show another object, and its field must not go on supplying the text for
    // the old one.
    clearCachedTitleFieldEditor();
    TableCellView::prepareForReuse();
}

void VLIContentTableCellView::invalidate()
{
    clearCachedTitleFieldEditor();
    TableCellView::invalidate();
}

} // namespace velloc
