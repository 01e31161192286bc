/*
 * Extends the platform's outline view with cached cell views, disclosure buttons for rows that
 * cannot expand, delegate-driven indentation, overlays, and its own keyboard and mouse rules. Row
 * views pass through didAddRowView and didRemoveRowView; the latter files the cell in a cache that
 * makeViewWithIdentifier draws on later. Indentation is computed from parent to child and cached
 * per node, so a reload has to clear it before the platform lays out rows. Keys are translated
 * into action names that the controller validates and performs. Clicks on text fields in rows are
 * caught by an application-wide event filter and replayed on the viewport, so that selection and
 * dragging come before editing.
 */
#include "App/ContentTableView/VLIOutlineView.h"

#include "App/ContentTableView/TableCellView.h"
#include "App/ContentTableView/VLIOutlineViewDisclosureButton.h"
#include "App/ContentTableView/VLITableRowView.h"
#include "App/Theme/VLIAppearance.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Event.h"
#include "PlatformUI/Menu.h"
#include "TesselBase/TBAssertions.h"
#include "TesselBase/TBConfigurationValue.h"
#include "TesselBase/TBLoadAction.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTextEdit>
#include <QLoggingCategory>
#include <QScrollBar>
#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcVLIOutlineView, "velloc.VLIOutlineView")
}

namespace velloc {

// The value is built at the first call and shared by all outlines; a level of 1 or more turns on
// the VLI_VIEW_LOG lines.
TBConfigurationValue& VLIDataDebug()
{
    static TBConfigurationValue value("VLIDataDebug", 0, 0, 10);
    return value;
}

TBConfigurationValue& VLIRowCacheDebug()
{
    static TBConfigurationValue value("VLIRowCacheDebug", 0, 0, 10);
    return value;
}

// Calls both accessors so that their static values are constructed when the load action runs, not
// at the first log line.
TB_LOAD_ACTION(OutlineViewDebugLevels)
{
    VLIDataDebug();
    VLIRowCacheDebug();
}

namespace {

// Views for the first two identifiers are looked up in their nib under the third one (see
// instantiateNewCellViewWithIdentifier).
const QString InboxMarkerIdentifier = QStringLiteral("VLMInboxMarker");
const QString ForecastDayNodeIdentifier = QStringLiteral("VLMForecastDayNode");
const QString CollationMarkerIdentifier = QStringLiteral("VLMCollationMarker");

QString addressOf(const void* pointer)
{
    return QStringLiteral("0x%1").arg(quintptr(pointer), 0, 16);
}

QString describeView(const QWidget* view)
{
    if (!view)
        return QStringLiteral("(null)");
    return QStringLiteral("<%1:%2 %3>")
        .arg(QString::fromLatin1(view->metaObject()->className()), addressOf(view), VLIViewIdentifier(view));
}

// Must treat the same classes as VLIViewIdentifier, which reads the identifier back: if the two
// differed, a view would be cached under another key than the one it was made for. Other widgets
// carry the identifier as their object name.
void setViewIdentifier(QWidget* view, const QString& identifier)
{
    if (auto* cell = qobject_cast<platform::TableCellView*>(view))
        cell->setIdentifier(identifier);
    else if (auto* row = qobject_cast<platform::TableRowView*>(view))
        row->setIdentifier(identifier);
    else if (auto* button = qobject_cast<VLIOutlineViewDisclosureButton*>(view))
        button->setIdentifier(identifier);
    else
        view->setObjectName(identifier);
}

} // namespace

// A child of the root is already at the top level and has nowhere further out to go, so the parent
// must exist and must not be the root. Null is not outdentable.
bool VLIIsNodeOutdentable(const BKTreeNode* node)
{
    return node && node->parentNode() && !node->parentNode()->isRootNode();
}

// Gives the key the reuse cache files a view under. Null gives an empty string, which
// storeViewInReuseCache refuses.
QString VLIViewIdentifier(const QWidget* view)
{
    if (!view)
        return {};
    if (auto* cell = qobject_cast<const platform::TableCellView*>(view))
        return cell->identifier();
    if (auto* row = qobject_cast<const platform::TableRowView*>(view))
        return row->identifier();
    if (auto* button = qobject_cast<const VLIOutlineViewDisclosureButton*>(view))
        return button->identifier();
    return view->objectName();
}

// ---- overlays ----

VLIOutlineOverlayView::VLIOutlineOverlayView(VLIOutlineView& outlineView)
    : QWidget(outlineView.viewport()), outlineView_(&outlineView)
{
    // Clicks pass through to the rows beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a system background the rows beneath show through wherever the overlay paints
    // nothing.
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(outlineView.viewport()->rect());
}

// ---- the outline ----

VLIOutlineView::VLIOutlineView(QWidget* parent) : platform::OutlineView(parent)
{
    // Single letters are commands here (see commandForKeyEvent), so selecting rows by typing has
    // to stay off; the override below ignores its argument for the same reason.
    platform::OutlineView::setAllowsTypeSelect(false);
    // The drop indicator overlay shows drops; the platform draws nothing of its own.
    setDraggingDestinationFeedbackStyle(DraggingDestinationFeedbackStyle::None);
    addActionHandler(QStringLiteral("centerSelectionInVisibleArea:"),
                     [this](QObject* sender) { centerSelectionInVisibleArea(sender); });
    addActionHandler(QStringLiteral("duplicate:"), [this](QObject* sender) { duplicate(sender); });
    // Clicks on the fields of rows are looked at before the fields get them
    // (see handleCellMouseEvent).
    qApp->installEventFilter(this);
}

VLIOutlineView::~VLIOutlineView()
{
    // Free cached views may also sit in the platform's queue, which frees its
    // own: these go later, and not at all if it freed them first.
    for (auto& list : reuseCache_) {
        for (const QPointer<QWidget>& view : std::as_const(list)) {
            // A view that has a parent is left to it, since a QWidget deletes its children.
            if (view && !view->parentWidget())
                view->deleteLater();
        }
    }
}

double VLIOutlineView::defaultRowHeight() const
{
    TB_SUBCLASS_MUST_IMPLEMENT();
}

double VLIOutlineView::dropGutterHeight() const
{
    TB_SUBCLASS_MUST_IMPLEMENT();
}

QString VLIOutlineView::debugLine(const QString& tag, const QString& message) const
{
    return QStringLiteral("OUTLINE %1 %2/%3: %4").arg(tag, addressOf(this), addressOf(dataSource()), message);
}

// The message is built inside the test, so its string work costs nothing while the level is 0. It
// must therefore have no side effects the code relies on. The do-while form makes the macro one
// statement, usable in an unbraced if.
#define VLI_ROW_CACHE_LOG(message)                                                           \
    do {                                                                                     \
        if (VLIRowCacheDebug().integerValue() >= 1)                                          \
            qCInfo(lcVLIOutlineView).noquote() << debugLine(QStringLiteral("ROW CACHE"), (message)); \
    } while (0)

#define VLI_VIEW_LOG(message)                                                           \
    do {                                                                                \
        if (VLIDataDebug().integerValue() >= 1)                                         \
            qCInfo(lcVLIOutlineView).noquote() << debugLine(QStringLiteral("VIEW"), (message)); \
    } while (0)

// The operations the delegate answers are read once, here; a delegate whose answers change has to
// be set again. A delegate that is not a VLIOutlineViewDelegate leaves the cast null and the
// operations at 0, while the platform still uses it. The size operation is added for every
// VLIOutlineViewDelegate, because frameOfOutlineCellAtRow calls it without asking.
void VLIOutlineView::setDelegate(platform::OutlineViewDelegate* delegate)
{
    platform::OutlineView::setDelegate(delegate);
    outlineDelegate_ = dynamic_cast<VLIOutlineViewDelegate*>(delegate);
    delegateOperations_ = 0;
    if (outlineDelegate_)
        delegateOperations_ =
            outlineDelegate_->outlineViewDelegateOperations() | VLIOutlineViewDelegateSizeForOutlineCell;
}

void VLIOutlineView::setAllowsTypeSelect(bool)
{
    platform::OutlineView::setAllowsTypeSelect(false);
}

// ---- views ----

void VLIOutlineView::registerNib(const VLIOutlineViewNib& nib, const QString& identifier)
{
    VLI_ROW_CACHE_LOG(QStringLiteral("Registering nib %1 for identifier %2")
                          .arg(nib ? QStringLiteral("(nib)") : QStringLiteral("(null)"), identifier));
    // An empty nib removes the registration, so a later request for the identifier no longer finds
    // one.
    if (nib)
        nibs_.insert(identifier, nib);
    else
        nibs_.remove(identifier);
}

// Looks for a view from cheapest to dearest: the platform's queue, then this outline's cache, then
// a new one from a registered class or nib. Disclosure buttons take a separate path and skip this
// cache.
QWidget* VLIOutlineView::makeViewWithIdentifier(const QString& identifier, QObject* owner)
{
    VLI_ROW_CACHE_LOG(QStringLiteral("Asked for view with identifier %1").arg(identifier));
    if (identifier == platform::OutlineViewDisclosureButtonKey) {
        QWidget* inherited = platform::OutlineView::makeViewWithIdentifier(identifier, owner);
        // A button that already has our class, such as one replaced earlier, goes back unchanged;
        // wrapping it again would nest one more button at each reuse.
        if (inherited && !qobject_cast<VLIOutlineViewDisclosureButton*>(inherited)) {
            auto* replacement = new VLIOutlineViewDisclosureButton;
            replacement->setIdentifier(identifier);
            // The outline's wiring stays on its button, which the replacement keeps.
            if (auto* button = qobject_cast<QAbstractButton*>(inherited))
                connect(replacement, &QAbstractButton::clicked, button, &QAbstractButton::click);
            // The platform's button lives on as a hidden child: a click on the replacement is
            // passed to its click(), and it is deleted together with the replacement.
            inherited->hide();
            inherited->setParent(replacement);
            VLI_ROW_CACHE_LOG(
                QStringLiteral("  ... made view by replacing button, giving %1").arg(describeView(replacement)));
            return replacement;
        }
        return inherited;
    }
    if (QWidget* queued = platform::OutlineView::makeViewWithIdentifier(identifier, owner)) {
        VLI_ROW_CACHE_LOG(
            QStringLiteral("  ... made view by getting one from NSOutlineView's cache %1").arg(describeView(queued)));
        return queued;
    }
    if (QWidget* cached = takeViewFromReuseCache(identifier)) {
        VLI_ROW_CACHE_LOG(QStringLiteral("  ... made view by getting one from our cache %1").arg(describeView(cached)));
        return cached;
    }
    return instantiateNewCellViewWithIdentifier(identifier, owner);
}

// Hands out the view stored last. Each view looked at leaves the list, also one that is still in
// use; such a view can come back through storeViewInReuseCache when its row is removed.
QWidget* VLIOutlineView::takeViewFromReuseCache(const QString& identifier)
{
    VLI_ROW_CACHE_LOG(QStringLiteral("Looking for cached view for identifier %1").arg(identifier));
    auto found = reuseCache_.find(identifier);
    if (found == reuseCache_.end() || found->isEmpty()) {
        VLI_ROW_CACHE_LOG(QStringLiteral("  ... cache is empty"));
        return nullptr;
    }
    QList<QPointer<QWidget>>& list = *found;
    while (!list.isEmpty()) {
        QPointer<QWidget> view = list.takeLast();
        // The QPointer is null when the view was deleted elsewhere while it sat in the list.
        if (!view)
            continue;
        VLI_ROW_CACHE_LOG(QStringLiteral("  ... looking at %1").arg(describeView(view)));
        if (platform::OutlineView::isViewFreeForReuse(view)) {
            VLI_ROW_CACHE_LOG(QStringLiteral("  ... not in use -- using it"));
            return view;
        }
        VLI_ROW_CACHE_LOG(QStringLiteral("  ... is in use"));
    }
    return nullptr;
}

// A registered class comes before a nib. If its factory returns null, that is the answer and no
// nib is tried.
QWidget* VLIOutlineView::instantiateNewCellViewWithIdentifier(const QString& identifier, QObject* owner)
{
    if (const auto viewClass = identifierToViewClass_.constFind(identifier);
        viewClass != identifierToViewClass_.constEnd() && *viewClass) {
        QWidget* view = (*viewClass)();
        if (view) {
            // The new view needs its identifier now, as storing it for reuse later depends on it.
            setViewIdentifier(view, identifier);
            VLI_ROW_CACHE_LOG(QStringLiteral("made view by instantiating registered class %1")
                                  .arg(QString::fromLatin1(view->metaObject()->className())));
        }
        return view;
    }
    if (const auto nib = nibs_.constFind(identifier); nib != nibs_.constEnd()) {
        QList<QWidget*> topLevelViews;
        if (!(*nib)(owner, &topLevelViews)) {
            // A nib that fails may still have made some views; nobody else would take them, so
            // they are deleted.
            qDeleteAll(topLevelViews);
            TB_NOTREACHED(QStringLiteral("the nib for identifier %1 could not be instantiated").arg(identifier));
            return nullptr;
        }
        // Marker rows share one cell with collation markers.
        const QString searched = identifier == InboxMarkerIdentifier || identifier == ForecastDayNodeIdentifier
                                     ? CollationMarkerIdentifier
                                     : identifier;
        QWidget* found = nullptr;
        // The first match wins. It keeps the identifier it has in the nib, so a view made for
        // VLMInboxMarker is later cached under VLMCollationMarker.
        for (QWidget* view : std::as_const(topLevelViews)) {
            if (!found && view && VLIViewIdentifier(view) == searched)
                found = view;
        }
        for (QWidget* view : std::as_const(topLevelViews)) {
            // Top-level views that were not chosen are deleted here, except those with a parent,
            // which belong to that parent.
            if (view != found && view && !view->parentWidget())
                delete view;
        }
        if (found)
            VLI_ROW_CACHE_LOG(QStringLiteral("made view by loading from nib %1").arg(describeView(found)));
        return found;
    }
    TB_NOTREACHED(QStringLiteral("no view class or nib for identifier %1").arg(identifier));
    return nullptr;
}

QAbstractButton* VLIOutlineView::makeDisclosureButton()
{
    return new VLIOutlineViewDisclosureButton;
}

// value() gives an empty list for an unknown identifier and adds no entry to the cache. Views
// freed meanwhile are left out.
QList<QWidget*> VLIOutlineView::cachedViewsForIdentifier(const QString& identifier) const
{
    QList<QWidget*> views;
    for (const QPointer<QWidget>& view : reuseCache_.value(identifier)) {
        if (view)
            views.append(view);
    }
    return views;
}

// Returns true only when the view was added. On false the view is not deleted, so it stays with
// whoever holds it.
bool VLIOutlineView::storeViewInReuseCache(QWidget* view)
{
    const QString identifier = VLIViewIdentifier(view);
    if (!view || identifier.isEmpty()) {
        TB_NOTREACHED(QStringLiteral("a cell view without identifier cannot be reused"));
        return false;
    }
    VLI_ROW_CACHE_LOG(QStringLiteral("Storing view %1 with identifier %2").arg(describeView(view), identifier));
    QList<QPointer<QWidget>>& list = reuseCache_[identifier];
    // A view listed twice could be handed to two rows, so a second store of the same view is
    // refused.
    for (const QPointer<QWidget>& cached : std::as_const(list)) {
        if (cached == view) {
            VLI_ROW_CACHE_LOG(QStringLiteral("  ... already in cache"));
            return false;
        }
    }
    // A full list is first purged of entries that serve nobody: views already deleted and views in
    // use. If all entries are free views, none is evicted and the new view is turned away. With
    // one in-use entry in a full list, that entry goes and the new view takes its place.
    if (list.size() >= ReuseCacheLimit) {
        int removed = 0;
        // Running from the end means a removal does not shift the entries still to be checked.
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            QWidget* cached = list.at(i);
            if (!cached) { // freed elsewhere: nothing to keep
                list.removeAt(i);
                ++removed;
            } else if (!platform::OutlineView::isViewFreeForReuse(cached)) {
                VLI_ROW_CACHE_LOG(
                    QStringLiteral("  ... removing in-use view from too full cache: %1").arg(describeView(cached)));
                list.removeAt(i);
                ++removed;
            }
        }
        if (removed == 0) {
            VLI_ROW_CACHE_LOG(QStringLiteral("  ... cache too full, not adding"));
            return false;
        }
    }
    list.append(view);
    return true;
}

// The row is checked here only when no view may be made; otherwise it goes to the platform as it
// is. A cell of another class gives null, so callers must test the result even for a valid row.
TableCellView* VLIOutlineView::tableCellViewAtRow(int row, bool makeIfNecessary) const
{
    if (!makeIfNecessary && (row < 0 || row >= numberOfRows()))
        return nullptr;
    return qobject_cast<TableCellView*>(const_cast<VLIOutlineView*>(this)->viewAtRow(row, makeIfNecessary));
}

VLITableRowView* VLIOutlineView::tableRowViewAtRow(int row, bool makeIfNecessary) const
{
    if (!makeIfNecessary && (numberOfRows() == 0 || row < 0 || row >= numberOfRows()))
        return nullptr;
    return qobject_cast<VLITableRowView*>(const_cast<VLIOutlineView*>(this)->rowViewAtRow(row, makeIfNecessary));
}

// An item without a row, for instance under a collapsed parent, gives null even when
// makeIfNecessary is set.
TableCellView* VLIOutlineView::cellViewForItem(BKTreeNode* item, bool makeIfNecessary) const
{
    const int row = rowForItem(itemForNode(item));
    if (row < 0)
        return nullptr;
    return tableCellViewAtRow(row, makeIfNecessary);
}

QWidget* VLIOutlineView::noteTextViewForItem(BKTreeNode* item) const
{
    // No cell is made for this question: an item whose row has no cell at the moment has no note
    // view either.
    TableCellView* cell = cellViewForItem(item, false);
    return cell ? cell->noteTextView() : nullptr;
}

QStringList VLIOutlineView::readablePasteboardTypesForNoteTextViewOfItem(BKTreeNode* item) const
{
    TableCellView* cell = cellViewForItem(item, false);
    return cell && cell->noteTextView() ? cell->readablePasteboardTypesForNoteTextView() : QStringList();
}

bool VLIOutlineView::acceptsDroppedFilesOnItem(const BKTreeNode*) const
{
    // The answer here is no for any item, and attachDroppedFilesToItem below matches it by
    // reporting that nothing was attached.
    return false;
}

bool VLIOutlineView::attachDroppedFilesToItem(BKTreeNode*, const QStringList&, platform::Error*)
{
    return false;
}

// ---- rows added and removed ----

void VLIOutlineView::didAddRowView(platform::TableRowView* rowView, int row)
{
    VLI_ROW_CACHE_LOG(QStringLiteral("added %1 %2").arg(rowView->identifier(), addressOf(rowView)));
    // The platform goes first, so that its own disclosure button, if it adds one, is seen by the
    // test below and no second one is added.
    platform::OutlineView::didAddRowView(rowView, row);
    auto* tableRowView = qobject_cast<VLITableRowView*>(rowView);
    if (!tableRowView)
        return;
    if (wantsFakeDisclosureButtons() && !isExpandable(itemAtRow(row)) && !tableRowView->outlineDisclosureButton())
        addFakeDisclosureButton(tableRowView);
    // Covers both kinds of button, the platform's and the fake one just added; each needs its
    // image and its frame for this row.
    if (tableRowView->outlineDisclosureButton()) {
        updateDisclosureImageForRowView(tableRowView, row);
        placeDisclosureButton(tableRowView, row);
    }
    // A widget that is newly made a child lies above its older siblings, so the overlays are
    // raised again or the new row would cover them.
    for (VLIOutlineOverlayView* overlay : std::as_const(overlayViews_))
        overlay->raise();
}

void VLIOutlineView::didRemoveRowView(platform::TableRowView* rowView, int row)
{
    VLI_ROW_CACHE_LOG(QStringLiteral("removed %1 %2").arg(rowView->identifier(), addressOf(rowView)));
    platform::OutlineView::didRemoveRowView(rowView, row);
    auto* tableRowView = qobject_cast<VLITableRowView*>(rowView);
    if (!tableRowView)
        return;
    // The cell goes into the reuse cache under its identifier. One without an identifier could not
    // be found again and is reported instead.
    if (QWidget* cell = rowView->cellView()) {
        if (VLIViewIdentifier(cell).isEmpty())
            TB_NOTREACHED(QStringLiteral("a removed row's cell view has no identifier"));
        else
            storeViewInReuseCache(cell);
    }
    removeFakeDisclosureButton(tableRowView);
}

// ---- fake disclosure buttons ----

VLIOutlineViewDisclosureButton* VLIOutlineView::fakeDisclosureButtonForRowView(const VLITableRowView* rowView)
{
    return rowView ? rowView->fakeDisclosureButton() : nullptr;
}

void VLIOutlineView::addFakeDisclosureButton(VLITableRowView* rowView)
{
    auto* button = qobject_cast<VLIOutlineViewDisclosureButton*>(
        makeViewWithIdentifier(platform::OutlineViewDisclosureButtonKey, this));
    if (!button)
        return;
    // Changing the parent hides a widget in Qt, hence the show() below. The forced hiding is
    // lifted first because the button may be a reused one that was hidden for an earlier item.
    button->setParent(rowView);
    button->setForceHidden(false);
    button->show();
    rowView->setFakeDisclosureButton(button);
}

void VLIOutlineView::removeFakeDisclosureButton(VLITableRowView* rowView)
{
    if (!wantsFakeDisclosureButtons())
        return;
    // Goes on only if the row's current button is the fake one, so the platform's own button is
    // not deleted by mistake.
    VLIOutlineViewDisclosureButton* button = fakeDisclosureButtonForRowView(rowView);
    if (!button || button != rowView->outlineDisclosureButton())
        return;
    // The row forgets the button before it goes. deleteLater leaves the deletion to the event
    // loop, so a handler of this button that is still running can finish.
    rowView->setFakeDisclosureButton(nullptr);
    button->hide();
    button->setParent(nullptr);
    button->deleteLater();
}

void VLIOutlineView::placeDisclosureButton(VLITableRowView* rowView, int row)
{
    if (VLIOutlineViewDisclosureButton* button = rowView->outlineDisclosureButton())
        button->setGeometry(frameOfOutlineCellAtRow(row));
}

// ---- indentation and frames ----

double VLIOutlineView::indentationForRow(int row) const
{
    if (row < 0)
        return 0;
    return indentationForItem(nodeForItem(itemAtRow(row)));
}

// The first source that applies decides: metrics built on title offsets, then the delegate's own
// number, then the level. In the last case 16 points per level and level 1 give floor(16 * 2) =
// 32.
double VLIOutlineView::indentationForItem(BKTreeNode* item, BKTreeNode* hintParent) const
{
    if (delegateAnswers(VLIOutlineViewDelegateTitleOffsetForItem))
        return indentationMetricsForItem(item, hintParent).indent();
    if (delegateAnswers(VLIOutlineViewDelegateIndentationForItem))
        return outlineDelegate_->outlineViewIndentationForItem(const_cast<VLIOutlineView*>(this), item);
    return std::floor(indentationPerLevel() * (levelForItem(itemForNode(item)) + 1));
}

// Places an item relative to its parent's title, working up the ancestors by recursion until one
// has no parent. Each ancestor's result is cached on the way, so siblings asked later need one
// step.
VLIOutlineViewIndentationMetrics VLIOutlineView::indentationMetricsForItem(
    BKTreeNode* item, BKTreeNode* hintParent) const
{
    if (item) {
        // The cache is keyed by node, and a cached answer is returned whatever hintParent says. It
        // must be cleared whenever parents or offsets change, as reloadData and reloadItem do.
        const auto cached = indentationCache_.constFind(item);
        if (cached != indentationCache_.constEnd())
            return *cached;
    }
    auto* self = const_cast<VLIOutlineView*>(this);
    const double titleOffset = outlineDelegate_ ? outlineDelegate_->outlineViewTitleOffsetForItem(self, item) : 0;
    // The hint takes precedence over the outline's own parent, which lets a caller ask how the
    // item would be indented under another one.
    BKTreeNode* parent = hintParent ? hintParent : nodeForItem(parentForItem(itemForNode(item)));
    double indent;
    if (!parent) {
        indent = VLIAppearance::appearance()->ContentLeftEdgePadding();
    } else {
        const double spacing = controller_ ? controller_->contentLeftIndentSpacing() : 0;
        // The title offset is taken off again, so that titles line up whatever stands before them.
        // With a parent title indent of 40, a spacing of 12 and an offset of 20, the indent is 32,
        // and 32 + 20 is 12 past the parent's title.
        indent = indentationMetricsForItem(parent).titleIndent() + spacing - titleOffset;
    }
    const VLIOutlineViewIndentationMetrics metrics(indent, titleOffset);
    if (item)
        indentationCache_.insert(item, metrics);
    return metrics;
}

// Without a delegate of our kind the drop line starts at the left edge.
double VLIOutlineView::dropIndicatorIndentationForItem(BKTreeNode* item, BKTreeNode* parent)
{
    return outlineDelegate_ ? outlineDelegate_->outlineViewDropIndicatorIndentationForItem(this, item, parent) : 0;
}

QRect VLIOutlineView::frameOfOutlineCellAtRow(int row) const
{
    if (row < 0)
        return {};
    auto* self = const_cast<VLIOutlineView*>(this);
    platform::OutlineItem item = itemAtRow(row);
    // A delegate that refuses the button yields an empty rectangle, and neither the size nor the
    // final frame is asked.
    if (delegateAnswers(VLIOutlineViewDelegateShouldShowOutlineCell) &&
        !outlineDelegate_->outlineViewShouldShowOutlineCellForItem(self, item))
        return {};
    QRect frame;
    if (delegateAnswers(VLIOutlineViewDelegateTitleOffsetForItem) ||
        delegateAnswers(VLIOutlineViewDelegateIndentationForItem)) {
        const QSize size = outlineDelegate_->outlineViewSizeForOutlineCellAtRow(self, row);
        // The button ends 8 points left of the cell and is centred in the row's height. An
        // indentation of 60 and a button of 16 by 16 in a row 44 high give x = 60 - 16 - 8 = 36
        // and y = 22 - 8 = 14.
        const double x = indentationForRow(row) - size.width() - 8.0;
        const double y = std::floor(rectOfRow(row).height() * 0.5 - size.height() * 0.5);
        frame = QRect(int(std::floor(x)), int(y), size.width(), size.height());
    } else {
        frame = platform::OutlineView::frameOfOutlineCellAtRow(row);
    }
    // The delegate sees the computed or inherited frame last and may replace it.
    if (delegateAnswers(VLIOutlineViewDelegateFrameOfOutlineCell))
        frame = outlineDelegate_->outlineViewFrameOfOutlineCellAtRow(self, row, frame);
    return frame;
}

QRect VLIOutlineView::frameOfCellAtRow(int row) const
{
    // The vertical place and the height come from the platform; the horizontal extent is the whole
    // viewport, from which cellFrameInRow takes the indentation.
    const QRect inherited = platform::OutlineView::frameOfCellAtRow(row);
    return cellFrameInRow(row, QRect(0, inherited.y(), viewport()->width(), inherited.height()));
}

int VLIOutlineView::widthOfCellAtRow(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return 0;
    // Only x and width matter here; the height is the row's own, not asked.
    return cellFrameInRow(row, QRect(0, 0, viewport()->width(), 1)).width();
}

// Without a delegate that decides the indentation the row's frame is returned unchanged.
QRect VLIOutlineView::cellFrameInRow(int row, const QRect& rowFrame) const
{
    if (delegateAnswers(VLIOutlineViewDelegateTitleOffsetForItem) ||
        delegateAnswers(VLIOutlineViewDelegateIndentationForItem)) {
        QRect frame = rowFrame;
        if (delegateAnswers(VLIOutlineViewDelegateFrameOfCell))
            frame = outlineDelegate_->outlineViewFrameOfCellAtRow(const_cast<VLIOutlineView*>(this), row, frame);
        // The left edge moves in and the width shrinks by the same amount, so the right edge stays
        // put. A frame 500 wide with an indentation of 60.4 starts at 60 and is 440 wide; an
        // indentation larger than the frame gives a width of 0, not a negative one.
        const int indent = int(std::lround(indentationForRow(row)));
        frame.translate(indent, 0);
        frame.setWidth(std::max(0, frame.width() - indent));
        return frame;
    }
    return rowFrame;
}

// ---- disclosure images ----

bool VLIOutlineView::representsDeletedObject(BKTreeNode* node) const
{
    // Null counts as not deleted, so callers that need a node test for null separately.
    if (!node)
        return false;
    return TableCellView::isDeletedOrInvalidatedObject(node->transitivelyRepresentedObject());
}

// Sets the images, the enabled state and the visibility of a row's button from its item. Pass -1
// as the row to have it looked up from the row view; a view that is in no row is left alone.
void VLIOutlineView::updateDisclosureImageForRowView(VLITableRowView* rowView, int row)
{
    if (!rowView)
        return;
    VLIOutlineViewDisclosureButton* button = rowView->outlineDisclosureButton();
    if (!button)
        return;
    button->setShowsStateByAlpha(true);
    if (row == -1)
        row = rowForView(rowView);
    if (row == -1)
        return;
    BKTreeNode* node = nodeForItem(itemAtRow(row));
    // For a deleted object the button keeps the images it has, and the object is not asked for new
    // ones.
    if (!node || representsDeletedObject(node))
        return;
    if (wantsFakeDisclosureButtons() && controller_ && !controller_->outlineViewIsItemExpandable(this, node)) {
        // A row that cannot expand shows the same image in both states, and its button is disabled
        // because there is nothing to toggle.
        const QImage image = rowView->disclosureImageForModelObject(node->transitivelyRepresentedObject(), 0, false);
        button->setCollapsedImage(image);
        button->setExpandedImage(image);
        button->setEnabled(false);
        button->update();
        return;
    }
    // Without a controller every item is taken to be collapsible.
    const bool collapsible = controller_ ? controller_->canNodeHaveExpansion(node, false) : true;
    button->setCollapsedImage(rowView->disclosureImageForModelObject(node->modelObject(), 0, collapsible));
    button->setExpandedImage(rowView->disclosureImageForModelObject(node->modelObject(), 1, collapsible));
    button->setForceHidden(!collapsible);
    if (collapsible) {
        // A button held hidden for an earlier item shows again where the outline shows one.
        const bool shown = button == VLIOutlineView::fakeDisclosureButtonForRowView(rowView)
                           || (isExpandable(node)
                               && (!delegate() || delegate()->outlineViewShouldShowOutlineCellForItem(this, node)));
        button->setVisible(shown);
    }
    button->update();
}

// Brings a row's button in line after its item may have changed between expandable and not. Items
// without a row or without an existing row view need nothing.
void VLIOutlineView::rebuildInvalidatedRowForItem(BKTreeNode* item)
{
    if (!item || representsDeletedObject(item))
        return;
    const int row = rowForItem(itemForNode(item));
    if (row < 0)
        return;
    VLITableRowView* rowView = tableRowViewAtRow(row, false);
    if (!rowView)
        return;
    // The fake button goes first, so what outlineDisclosureButton returns next is no longer the
    // one being deleted. If the item still cannot expand, a new fake button is added below.
    removeFakeDisclosureButton(rowView);
    VLIOutlineViewDisclosureButton* button = rowView->outlineDisclosureButton();
    if (wantsFakeDisclosureButtons() && controller_ && !controller_->outlineViewIsItemExpandable(this, item)) {
        // The outline's own button stays its; it is only kept out of sight.
        if (button)
            button->setForceHidden(true);
        addFakeDisclosureButton(rowView);
        updateDisclosureImageForRowView(rowView, row);
        placeDisclosureButton(rowView, row);
    } else if (button) {
        updateDisclosureImageForRowView(rowView, row);
    }
}

// ---- reloads ----

void VLIOutlineView::reloadData()
{
    if (TBConfigurationValue* expansionDebug
        = TBConfigurationValue::configurationValueNamed(QStringLiteral("VLIExpansionDebug"));
        expansionDebug && expansionDebug->integerValue() >= 1)
        qCInfo(lcVLIOutlineView).noquote() << QStringLiteral("EXPANSION %1: reload data").arg(addressOf(this));
    // The controller is told before and after, and the two calls enclose the whole reload,
    // including the clearing of the indentation.
    if (controller_)
        controller_->outlineViewWillReloadData(this);
    // Cleared before the platform reloads, because frames asked for during the reload would
    // otherwise use indents from the old tree.
    resetIndentationCache();
    platform::OutlineView::reloadData();
    if (controller_)
        controller_->outlineViewDidReloadData(this);
}

void VLIOutlineView::reloadItem(platform::OutlineItem item, bool reloadChildren)
{
    VLI_VIEW_LOG(QStringLiteral("Reloading item %1 %2 children")
                     .arg(addressOf(item), reloadChildren ? QStringLiteral("with") : QStringLiteral("without")));
    // The whole cache goes, not just this item's entry: the indents of its descendants were
    // computed from it.
    resetIndentationCache();
    platform::OutlineView::reloadItem(item, reloadChildren);
    BKTreeNode* node = nodeForItem(item);
    if (!node)
        return;
    // An item whose cell does not exist yet needs no marking. An existing one is told to refresh
    // both its contents and its note.
    if (TableCellView* cell = cellViewForItem(node, false)) {
        cell->setNeedsUpdateCellContents(true);
        cell->setNeedsUpdateNote(true);
    }
    // The row is looked up after the reload, which may have moved it.
    const int row = rowForItem(item);
    if (row >= 0) {
        if (VLITableRowView* rowView = tableRowViewAtRow(row, false))
            updateDisclosureImageForRowView(rowView, row);
    }
}

// ---- overlays ----

const QList<VLIOutlineOverlayView*>& VLIOutlineView::overlayViews()
{
    // The overlays are made once, at the first call. The flag is set before the loop, so a call
    // that comes in while an overlay is being made or shown returns the list so far and does not
    // start a second set.
    if (!overlaysMade_) {
        overlaysMade_ = true;
        const std::vector<VLIOutlineOverlayViewClass> classes = overlayViewClasses();
        overlayViews_.reserve(qsizetype(classes.size()));
        for (const VLIOutlineOverlayViewClass& overlayClass : classes) {
            if (!overlayClass.make)
                continue;
            VLIOutlineOverlayView* overlay = overlayClass.make(*this);
            if (!overlay)
                continue;
            overlay->setParent(viewport());
            overlay->setGeometry(viewport()->rect());
            // Each overlay is raised above the ones before it, so the order of the classes is the
            // stacking order from bottom to top.
            overlay->raise();
            overlay->show();
            overlayViews_.append(overlay);
        }
    }
    return overlayViews_;
}

void VLIOutlineView::layoutOverlayViews()
{
    // Raising in list order keeps the overlays' order among themselves while lifting them all
    // above the rows.
    for (VLIOutlineOverlayView* overlay : std::as_const(overlayViews_)) {
        overlay->setGeometry(viewport()->rect());
        overlay->raise();
    }
}

void VLIOutlineView::showEvent(QShowEvent* event)
{
    platform::OutlineView::showEvent(event);
    // Makes the overlays at the first show; from then on this call merely returns the list, and
    // the layout below fits them to the viewport.
    overlayViews();
    layoutOverlayViews();
}

void VLIOutlineView::resizeEvent(QResizeEvent* event)
{
    platform::OutlineView::resizeEvent(event);
    layoutOverlayViews();
}

void VLIOutlineView::focusInEvent(QFocusEvent* event)
{
    platform::OutlineView::focusInEvent(event);
    if (delegateAnswers(VLIOutlineViewDelegateDidBecomeFirstResponder))
        outlineDelegate_->outlineViewDidBecomeFirstResponder(this, true);
}

bool VLIOutlineView::event(QEvent* event)
{
    // Qt moves the keyboard on Tab before the key reaches keyPressEvent; the
    // outline's Tab edits the selected row when it can (and moves on when not).
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab with Shift, Control or Alt is not looked at here and goes on to the platform.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            bool swallowed = false;
            const QString selector = commandForKeyEvent(*key, &swallowed);
            // An empty selector means the selected row cannot be edited; the event then falls
            // through and Tab moves the focus as usual. Returning true after a command keeps the
            // focus from moving as well.
            if (!selector.isEmpty()) {
                key->accept();
                performKeyCommand(selector, *key);
                return true;
            }
        }
    }
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        QWidget* now = window();
        // A show without a change of window is not reported. The window is remembered before the
        // signal goes out, so a nested event for the same window does not report it twice.
        if (now != lastWindow_.data()) {
            lastWindow_ = now;
            emit willMoveToWindow(now);
            if (delegateAnswers(VLIOutlineViewDelegateWillMoveToWindow))
                outlineDelegate_->outlineViewWillMoveToWindow(this, now);
        }
    }
    return platform::OutlineView::event(event);
}

// ---- selection ----

int VLIOutlineView::lastSelectedRowIndex() const
{
    const platform::IndexSet rows = selectedRowIndexes();
    // The set is ordered, so its last element is the lowest row on screen, not the one selected
    // most recently: rows 2, 5 and 9 give 9. An empty selection gives -1.
    return rows.empty() ? -1 : *rows.rbegin();
}

TableCellView* VLIOutlineView::lastSelectedCell() const
{
    const int row = lastSelectedRowIndex();
    // The cell is made if the row has none yet, for example because it is scrolled out of sight.
    return row < 0 ? nullptr : tableCellViewAtRow(row, true);
}

void VLIOutlineView::scrollSelectedRowsToVisible()
{
    const int row = lastSelectedRowIndex();
    if (row >= 0)
        scrollRowToVisible(row);
}

void VLIOutlineView::centerSelectionInVisibleArea(QObject*)
{
    const int row = lastSelectedRowIndex();
    if (row >= 0)
        scrollRowToVisible(row);
}

// The search starts with the item itself, so an item that satisfies the predicate is its own
// answer. It climbs by the outline's parents and gives null when none matches or the item is null.
BKTreeNode* VLIOutlineView::ancestorItemForItem(
    BKTreeNode* item, const std::function<bool(BKTreeNode*)>& predicate) const
{
    for (BKTreeNode* node = item; node; node = nodeForItem(parentForItem(itemForNode(node)))) {
        if (predicate(node))
            return node;
    }
    return nullptr;
}

// ---- commands ----

bool VLIOutlineView::isEditingInRow() const
{
    QWidget* focus = QApplication::focusWidget();
    // Any focused widget inside the outline counts as editing; the outline and its viewport do
    // not, as they hold the focus when rows are merely selected.
    return focus && focus != this && focus != viewport() && isAncestorOf(focus);
}

bool VLIOutlineView::validateUserInterfaceItem(platform::UserInterfaceItem* item)
{
    const QString action = item->action();
    if (action == QLatin1String("copy:") || action == QLatin1String("cut:") || action == QLatin1String("duplicate:"))
        return controller_ && controller_->validateAction(action);
    // Paste passes the whole menu item to the controller, where the actions above need just the
    // action's name.
    if (action == QLatin1String("paste:"))
        return controller_ && controller_->validateMenuItemForOutlineView(item);
    if (action == QLatin1String("selectAll:") || action == QLatin1String("deselectAll:")) {
        // While a field in a row has the focus, these must not change the selection of rows.
        if (isEditingInRow())
            return false;
        return platform::OutlineView::validateUserInterfaceItem(item);
    }
    if (action == QLatin1String("centerSelectionInVisibleArea:"))
        return lastSelectedRowIndex() >= 0;
    return platform::OutlineView::validateUserInterfaceItem(item);
}

void VLIOutlineView::duplicate(QObject* sender)
{
    if (!controller_)
        return;
    if (isEditingInRow()) {
        // The edit ends first; the duplicate then sees the committed value.
        controller_->commitEditing();
        // The sender may be gone by the next turn; the guarded pointer then passes null to the
        // controller instead of a dangling address.
        QPointer<QObject> guardedSender = sender;
        platform::RunLoop::performOnNextTurn(
            [this, guardedSender] {
                // The controller is tested again because it may have been removed since the call
                // was queued.
                if (controller_)
                    controller_->outlineViewDuplicate(this, guardedSender.data());
            },
            this);
        return;
    }
    controller_->outlineViewDuplicate(this, sender);
}

// ---- keyboard ----

bool VLIOutlineView::allowsBareDeleteKey()
{
    // The preference object is looked up once, but its value is read at each call, so a change
    // takes effect with the next key. The default is false.
    static VLPreference* preference = VLPreference::preferenceForKey(QStringLiteral("VLIOutlineAllowsBareDeleteKey"), false);
    return preference->boolValue();
}

namespace {

bool escapeTogglesEditing()
{
    static VLPreference* preference = VLPreference::preferenceForKey(QStringLiteral("BKShouldToggleEditingWithEscapeKey"), true);
    return preference->boolValue();
}

// Shift is left out on purpose of the test: it tells upper-case from lower-case letters, which
// stand for different commands.
constexpr unsigned CommandModifiers = platform::ControlKeyMask | platform::AlternateKeyMask | platform::CommandKeyMask;

} // namespace

// There are three outcomes: a selector to perform; an empty string with swallowed set, where the
// key is used up without effect; and an empty string without it, where the platform handles the
// key.
QString VLIOutlineView::commandForKeyEvent(const QKeyEvent& event, bool* swallowed) const
{
    *swallowed = false;
    const platform::Event e = platform::Event::fromQKeyEvent(event, window());
    const unsigned flags = e.modifierFlags();
    const bool option = flags & platform::AlternateKeyMask;
    const bool command = flags & platform::CommandKeyMask;
    const auto swallow = [swallowed] {
        *swallowed = true;
        return QString();
    };
    switch (event.key()) {
    case Qt::Key_Left: return option ? QStringLiteral("collapseSelectionCompletely:") : QStringLiteral("collapseSelection:");
    case Qt::Key_Right: return option ? QStringLiteral("expandSelectionCompletely:") : QStringLiteral("expandSelection:");
    // A bare Delete does nothing unless the preference allows it, but it is still swallowed so
    // that the platform does not act on it.
    case Qt::Key_Delete: return allowsBareDeleteKey() || command ? QStringLiteral("deleteForward:") : swallow();
    case Qt::Key_Backspace: return allowsBareDeleteKey() || command ? QStringLiteral("deleteBackward:") : swallow();
    case Qt::Key_Enter: return QStringLiteral("pressedNumpadEnterKey:");
    case Qt::Key_Tab:
        // The controller is asked first, so that Tab can move the focus when there is nothing to
        // edit.
        if (!(flags & platform::ShiftKeyMask) && controller_ && controller_->validateAction(QStringLiteral("edit:")))
            return QStringLiteral("edit:");
        return {};
    case Qt::Key_Return: return command ? QStringLiteral("pressedNumpadEnterKey:") : QStringLiteral("insertNewline:");
    case Qt::Key_Escape: return escapeTogglesEditing() ? QStringLiteral("toggleEditing:") : QString();
    case Qt::Key_Space: {
        // The window's own focus widget is asked. If a field or button inside a row has it, Space
        // belongs to that widget and is not a command.
        const QWidget* focus = window() ? window()->focusWidget() : nullptr;
        if (focus != this && focus != viewport())
            return {};
        return option ? QStringLiteral("toggleDropped:") : QStringLiteral("toggleCompleted:");
    }
    default: break;
    }
    const QString characters = e.charactersIgnoringModifiers();
    // Digits, punctuation and keys that give no character or several go to the platform.
    if (characters.size() != 1 || !characters.at(0).isLetter())
        return {};
    const QChar c = characters.at(0);
    if (c == QLatin1Char('E') || c == QLatin1Char('e'))
        return QStringLiteral("edit:");
    // The case matters: d toggles the due field, D the defer field.
    static const QHash<QChar, QString> letters{
        {QLatin1Char('D'), QStringLiteral("toggleDeferFieldEditing:")},
        {QLatin1Char('G'), QStringLiteral("group:")},
        {QLatin1Char('N'), QStringLiteral("toggleNotificationsFieldEditing:")},
        {QLatin1Char('P'), QStringLiteral("togglePlannedFieldEditing:")},
        {QLatin1Char('T'), QStringLiteral("toggleTimeEstimateFieldEditing:")},
        {QLatin1Char('U'), QStringLiteral("ungroup:")},
        {QLatin1Char('c'), QStringLiteral("toggleCompletionFieldEditing:")},
        {QLatin1Char('d'), QStringLiteral("toggleDueFieldEditing:")},
        {QLatin1Char('f'), QStringLiteral("toggleFlagState:")},
        {QLatin1Char('n'), QStringLiteral("toggleNoteFieldEditing:")},
        {QLatin1Char('p'), QStringLiteral("toggleProjectFieldEditing:")},
        {QLatin1Char('r'), QStringLiteral("toggleRepeatFieldEditing:")},
        {QLatin1Char('t'), QStringLiteral("toggleTagsFieldEditing:")},
    };
    const auto found = letters.constFind(c);
    if (found == letters.constEnd())
        return {};
    // With Control, Option or Command a listed letter is used up without a command. So d alone
    // toggles the due field, while Command and d that reach this point do nothing.
    return (flags & CommandModifiers) ? swallow() : *found;
}

void VLIOutlineView::performKeyCommand(const QString& selector, const QKeyEvent& event)
{
    // A command the controller refuses ends in a beep; the key counts as handled all the same,
    // since both callers accept the event beforehand.
    if (!controller_ || !controller_->validateAction(selector)) {
        platform::Application::beep();
        return;
    }
    // The controller takes actions through its responder side, if it has one; otherwise the
    // command is dropped without a sound.
    auto* responder = dynamic_cast<platform::Responder*>(controller_);
    if (!responder)
        return;
    // The command reads the key (the Return key's modifiers) as the current event.
    platform::Application* application = platform::Application::shared();
    const platform::Event previous = application->currentEvent();
    application->setCurrentEvent(platform::Event::fromQKeyEvent(event, window()));
    // The command may delete this outline. The previous event is put back only if the outline is
    // still there afterwards.
    QPointer<VLIOutlineView> alive(this);
    responder->performAction(selector, this);
    if (alive)
        application->setCurrentEvent(previous);
}

void VLIOutlineView::keyPressEvent(QKeyEvent* event)
{
    bool swallowed = false;
    const QString selector = commandForKeyEvent(*event, &swallowed);
    // Only a key that is neither a command nor swallowed reaches the platform. A swallowed one is
    // accepted below and has no further effect.
    if (selector.isEmpty() && !swallowed) {
        platform::OutlineView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!selector.isEmpty())
        performKeyCommand(selector, *event);
}

// ---- mouse ----

namespace {

// A field a click may edit in place: an editable line or text edit.
bool isEditableField(const QWidget* widget)
{
    // A disabled or read-only field is not editable, so a click on it selects the row but starts
    // no edit.
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->isEnabled() && !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return text->isEnabled() && !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return plain->isEnabled() && !plain->isReadOnly();
    return false;
}

// The text widget a click lands in (a text edit's viewport stands for it).
QWidget* fieldForTarget(QWidget* target)
{
    // Climbs from the widget hit to the nearest text widget and stops at the cell, so a text
    // widget outside the row is not taken for its field.
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
            return w;
        if (qobject_cast<platform::TableCellView*>(w))
            break;
    }
    return nullptr;
}

} // namespace

void VLIOutlineView::mousePressEvent(QMouseEvent* event)
{
    // The selection is compared before and after the platform handles the press, as
    // mouseDoubleClickEvent needs to know whether this press changed it.
    const platform::IndexSet before = selectedRowIndexes();
    if (event->button() == Qt::LeftButton) {
        mouseIsDown_ = true;
        // Each left press starts without a drag; the release in handleCellMouseEvent starts no
        // edit if the flag was set in between.
        dragRanDuringPress_ = false;
    }
    platform::OutlineView::mousePressEvent(event);
    lastPressChangedSelection_ = selectedRowIndexes() != before;
    lastPressTimestamp_ = qint64(event->timestamp());
}

void VLIOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseIsDown_ = false;
    platform::OutlineView::mouseReleaseEvent(event);
}

void VLIOutlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click whose first click selected another row edits nothing.
    const qint64 interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // If a press at 1000 ms selected a new row and the interval is 400 ms, a double click stamped
    // 1250 is dropped. A negative timestamp means that no press has been recorded yet.
    if (lastPressChangedSelection_ && lastPressTimestamp_ >= 0
        && qint64(event->timestamp()) - lastPressTimestamp_ <= interval) {
        event->accept();
        return;
    }
    platform::OutlineView::mouseDoubleClickEvent(event);
}

void VLIOutlineView::forwardMouseEventToViewport(QWidget* target, QMouseEvent* event)
{
    const QPointF local = target->mapTo(viewport(), event->position());
    // A new event is needed because the position must be in viewport coordinates; the global
    // position, buttons and modifiers are carried over.
    QMouseEvent forwarded(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers(), event->pointingDevice());
    // The original time is kept, as mousePressEvent records it and the double-click test compares
    // against it.
    forwarded.setTimestamp(event->timestamp());
    // This event passes the application's filter too, but eventFilter lets it through because its
    // target is the viewport itself.
    QCoreApplication::sendEvent(viewport(), &forwarded);
}

// Decides about a click on a text field in a row; true means the field must not get the event. A
// press goes to the viewport first, so it can select or drag, and an edit starts at the release at
// the earliest.
bool VLIOutlineView::handleCellMouseEvent(QWidget* target, QMouseEvent* event)
{
    QWidget* field = fieldForTarget(target);
    if (!field || event->button() != Qt::LeftButton)
        return false;
    // Only a controller that edits rows in place decides about their fields;
    // elsewhere a field takes its own clicks.
    auto* responder = dynamic_cast<platform::Responder*>(controller_);
    if (!responder || !responder->respondsToAction(QStringLiteral("_editClickedView:")))
        return false;
    // Clicks inside the field being edited stay there.
    if (QWidget* focus = QApplication::focusWidget(); focus && (focus == field || field->isAncestorOf(focus)))
        return false;
    const QPoint point = target->mapTo(viewport(), event->position().toPoint());
    // rowAtPoint counts from the top of the content, so the scroll offset is added: a click 30
    // below the viewport's top with 200 scrolled away is looked up at 230.
    const int row = rowAtPoint(point + QPoint(0, visibleRect().top()));
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const bool command = platform::modifierFlagsFromQt(event->modifiers())
                             & (platform::CommandKeyMask | platform::ShiftKeyMask);
        const bool selected = row >= 0 && isRowSelected(row);
        // Noted before the press is forwarded, since forwarding may change the selection; the
        // release compares against it.
        rowsSelectedAtMouseDown_ = selectedRowIndexes();
        // An edit is possible only on a row that was selected before this press and without
        // Command or Shift, which change the selection instead.
        viewToStartEditingOnMouseUp_ = selected && !command && isEditableField(field) ? field : nullptr;
        // From here until the release, eventFilter sends the pointer's moves to the viewport as
        // well.
        forwardingPressToViewport_ = true;
        forwardMouseEventToViewport(target, event);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        forwardingPressToViewport_ = false;
        forwardMouseEventToViewport(target, event);
        // The pending field is copied and cleared after forwarding, so it does not survive into
        // the next click. The guarded pointer turns null if the forwarded release deleted the
        // field.
        QPointer<QWidget> view = viewToStartEditingOnMouseUp_;
        viewToStartEditingOnMouseUp_ = nullptr;
        // A press that dragged its rows away edits nothing.
        if (dragRanDuringPress_)
            view = nullptr;
        // The button must come up over the same field and the selection must be what it was at the
        // press; otherwise the click was not meant for the text.
        if (view && view == field && field->rect().contains(target->mapTo(field, event->position().toPoint()))
            && selectedRowIndexes() == rowsSelectedAtMouseDown_) {
            // Point and click count are stored before the action runs, so that they are available
            // while it does. The point is in viewport coordinates.
            mouseEditPoint_ = point;
            mouseEditClickCount_ = 1;
            responder->performAction(QStringLiteral("_editClickedView:"), view);
        }
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // The second click cancels an edit still waiting for a release and leaves the double click
        // to the viewport.
        viewToStartEditingOnMouseUp_ = nullptr;
        forwardMouseEventToViewport(target, event);
        return true;
    default: return false;
    }
}

// Installed on the whole application, so it sees the events of all its widgets. Each branch
// therefore checks that the widget lies inside this viewport; the viewport itself is excluded, or
// forwarded events would be caught again.
bool VLIOutlineView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)
        && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        if (target != viewport() && viewport()->isAncestorOf(target)
            && handleCellMouseEvent(target, static_cast<QMouseEvent*>(event)))
            return true;
    }
    // A right click on a row's field that is not being edited (its title, a
    // note shown) asks for the row's menu, as anywhere else on the row; the
    // field being edited keeps its text menu.
    if (type == QEvent::ContextMenu && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        if (target != viewport() && viewport()->isAncestorOf(target)) {
            QWidget* field = fieldForTarget(target);
            QWidget* focus = QApplication::focusWidget();
            const bool editing = field && focus && (focus == field || field->isAncestorOf(focus));
            if (field && !editing) {
                auto* menuEvent = static_cast<QContextMenuEvent*>(event);
                const QPoint point = target->mapTo(viewport(), menuEvent->pos());
                const int row = rowAtPoint(point + QPoint(0, visibleRect().top()));
                // The menu is built from the selected rows, so an unselected row under the pointer
                // is selected first. A row that is already part of a selection leaves it intact,
                // and the menu covers all of it.
                if (row >= 0 && !isRowSelected(row))
                    selectRowIndexes({row}, false);
                QContextMenuEvent forwarded(menuEvent->reason(), point, menuEvent->globalPos(), menuEvent->modifiers());
                // The handler is called directly with the point in viewport coordinates, and the
                // field does not see the original event.
                contextMenuEvent(&forwarded);
                return true;
            }
        }
    }
    // The moves of a press the outline took from a field are the outline's
    // too: they may start a drag of the row.
    if (type == QEvent::MouseMove && forwardingPressToViewport_ && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        auto* move = static_cast<QMouseEvent*>(event);
        // A move without the left button means the release went elsewhere. Forwarding ends here,
        // so later moves reach the fields again.
        if (!(move->buttons() & Qt::LeftButton)) {
            forwardingPressToViewport_ = false;
        } else if (target != viewport() && viewport()->isAncestorOf(target)) {
            forwardMouseEventToViewport(target, move);
            return true;
        }
    }
    return platform::OutlineView::eventFilter(watched, event);
}

void VLIOutlineView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted before anything else, so the request does not travel on to a parent when there is
    // no selection, delegate or menu.
    event->accept();
    const platform::IndexSet rows = selectedRowIndexes();
    if (rows.empty() || !outlineDelegate_)
        return;
    QMenu* menu = outlineDelegate_->outlineViewMenuForRows(this, rows);
    if (!menu)
        return;
    trackingContextualMenu_ = true;
    QPointer<VLIOutlineView> alive(this);
    // exec returns when the menu closes and runs an event loop until then, so the flag above is
    // true for as long as the menu is open.
    menu->exec(event->globalPos());
    // Cleared one turn after the menu closes: the command it sent may still ask.
    platform::RunLoop::performOnNextTurn(
        [alive] {
            if (alive)
                alive->trackingContextualMenu_ = false;
        },
        this);
}

void VLIOutlineView::logRowItems() const
{
    qCInfo(lcVLIOutlineView).noquote()
        << QStringLiteral("OUTLINE VIEW %1/%2").arg(addressOf(this), addressOf(dataSource()));
    for (int row = 0; row < numberOfRows(); ++row) {
        // Negative levels are raised to 0, since the level sets the number of leading spaces:
        // level 3 gives 6.
        const int level = std::max(0, levelForRow(row));
        QString description = QStringLiteral("(null)");
        if (BKTreeNode* node = nodeForItem(itemAtRow(row))) {
            // A row whose model object is a TDOObject prints its short description, another node
            // prints its address, and a row without a node stays at (null).
            if (auto* persistent = dynamic_cast<const TDOObject*>(node->modelObject()))
                description = persistent->shortDescription();
            else
                description = addressOf(node);
        }
        qCInfo(lcVLIOutlineView).noquote()
            << QStringLiteral("%1 %2").arg(QString(level * 2, QLatin1Char(' ')), description);
    }
}

} // namespace velloc
