// The content outline's cells, layout manager, layout changes, row heights,
// separators, last-row flags, the no-content view and selection preservation.

#include "App/ContentControllers/VLIContentOutlineViewController.h"

#include "App/ContentTableView/ReactiveValues/ReactiveObjectCoalescer.h"
#include "App/ContentTableView/ActionProxyColumnarTableCellView.h"
#include "App/ContentTableView/ActionProxyFluidTableCellView.h"
#include "App/ContentTableView/VLIActionProxyCellView.h"
#include "App/ContentTableView/VLIMetadataFluidLayoutView.h"
#include "App/ContentTableView/VLIContentOutlineView.h"
#include "App/ContentTableView/VLIContentTableRowView.h"
#include "App/ContentTableView/VLIHeaderTableCellViews.h"
#include "App/Document.h"
#include "App/DocumentWindowController.h"
#include "App/Tabs/SidebarTabViewController.h"
#include "App/Theme/VLIAppearance.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "PlatformUI/Window.h"
#include "PlatformUI/WindowController.h"
#include "TesselBase/TBAssertions.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"
#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Forecast/VLMForecastDayNode.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/Trees/VLMCollation.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"
#include "VellocModel/Trees/VLMTabTreeController.h"

#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>
#include <cmath>

namespace velloc {

namespace {

// Room for the disclosure button in front of every cell.
constexpr int DisclosureSpace = 24;

// Calls back on every resize of the watched widget.
class ResizeWatcher : public QObject {
public:
    // The watcher belongs to the given parent and is deleted with it, and Qt then drops it from
    // the watched widget's filters. The callback must stay valid for as long as the parent lives.
    ResizeWatcher(QObject* parent, std::function<void()> callback)
        : QObject(parent), callback_(std::move(callback)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends the resize event after the widget has its new geometry, so a callback that
        // reads the widget's width gets the new one, although a filter runs before the widget's
        // own handler. The event is passed on, not consumed, so the widget still lays itself out.
        if (event->type() == QEvent::Resize)
            callback_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> callback_;
};

// A null object gives false, because each cast of null is null. Context and folder objects are not
// markers; separatorTypeForRow tests for them separately.
bool isMarker(const platform::KeyValueObservable* object)
{
    return dynamic_cast<const VLMCollationMarker*>(object) || dynamic_cast<const VLMInboxMarker*>(object)
        || dynamic_cast<const VLMNoTagsMarker*>(object);
}

// The model object wins over the represented object when a node has both. The result is null for a
// null node and for a node with neither, so callers must be ready for null.
platform::KeyValueObservable* objectOfNode(BKTreeNode* node)
{
    if (!node)
        return nullptr;
    platform::KeyValueObservable* object = node->modelObject();
    return object ? object : node->representedObject();
}


double contentEdgePadding()
{
    // Read from the appearance on first use and then kept for the rest of the process, so adding
    // row views does not look it up each time.
    static const double padding = VLIAppearance::appearance()->ContentEdgePadding();
    return padding;
}

// Tells "not set" apart from "set to false", so a caller can go on to a more general key. A stored
// 2 gives true through the number cases, the text " Yes " gives true after trimming and lowering,
// and the text "2" or "maybe" gives no value, just as a missing key does.
std::optional<bool> booleanDefault(const QString& key)
{
    const QVariant value = platform::UserDefaults::standardUserDefaults().objectForKey(key);
    if (!value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toBool();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("yes") || text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("no") || text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// ---- making ----

QStringList VLIContentOutlineViewController::cellIdentifiers()
{
    // These must stay in step with the identifiers given classes in registerCellClasses. Only
    // tasks and projects have a second, suffixed identifier for the columnar layout; the other
    // kinds use one cell for both layouts, which is also what
    // cellIdentifiersToSuffixInColumnarLayout says.
    const QString columnar = VLIOutlineViewControllerColumnarCellIdentifierSuffix;
    return {QStringLiteral("VLMTask"),          QStringLiteral("VLMTask") + columnar,
            QStringLiteral("VLMProjectInfo"),   QStringLiteral("VLMProjectInfo") + columnar,
            QStringLiteral("VLMContext"),       QStringLiteral("VLMCollationMarker"),
            QStringLiteral("VLMFolder"),        QStringLiteral("VLMForecastDayNode"),
            QStringLiteral("VLMForecastDaySectionNode"), QStringLiteral("VLMInboxMarker"),
            QStringLiteral("VLMNoTagsMarker")};
}

QString VLIContentOutlineViewController::ContentMapper::cellIdentifierForRepresentedObject(platform::KeyValueObservable* object)
{
    // The outer mapper is asked first and its answer stands. Only when it has none, or there is no
    // outer mapper, is a task that stands for a project mapped to the project cell. An empty
    // result means that neither knew the object.
    QString identifier = outer ? outer->cellIdentifierForRepresentedObject(object) : QString();
    if (identifier.isEmpty() && isProjectInfoTask(dynamic_cast<TDOObject*>(object)))
        identifier = QStringLiteral("VLMProjectInfo");
    return identifier;
}

VLIContentOutlineViewController::VLIContentOutlineViewController()
{
    setSupportsDynamicType(true);
    VLIOutlineViewController::setCellIdentifierMapper(&contentMapper_);
    // Both folding preferences are watched whichever layout is showing, because the layout can
    // change during the controller's life. Folding a title can change the height of its row, so a
    // change of either one has the heights measured again.
    for (bool columns : {true, false}) {
        preferenceObservations_.push_back(VLPreference::addObserverForPreference(
            titleTextFoldingPreferenceForColumns(columns), [this](VLPreference*) { invalidateRowHeights(); }));
    }
    observeLayoutChanges();
}

VLIContentOutlineViewController::~VLIContentOutlineViewController()
{
    // Within a destructor this runs this class's own version, and does nothing if the owner has
    // already invalidated the controller. The alive flag is cleared afterwards, so that blocks
    // still queued on the run loop, which hold it weakly, return without touching the controller.
    invalidate();
    *alive_ = false;
}

void VLIContentOutlineViewController::invalidate()
{
    // May be called more than once: by the owner and again from the destructor. Only the first
    // call does the work.
    if (invalidated_)
        return;
    // Set before any teardown, because updateNoContentView, dropLayoutManager,
    // invalidateRowHeights and the resize handlers test it. Anything the steps below set off then
    // finds the controller closed and builds nothing new.
    invalidated_ = true;
    // The maker block goes before the view it made, so that no later update can put up another
    // one.
    addNoContentView_ = {};
    removeNoContentView();
    layoutObservations_.clear();
    completionFilterObservation_.reset();
    preferenceObservations_.clear();
    for (const QMetaObject::Connection& connection : frameConnections_)
        QObject::disconnect(connection);
    frameConnections_.clear();
    fieldToggleRetry_.cancel();
    ++findGeneration_; // a find still waiting ends without a match
    // The rows outlive this controller in their outline: they let go of its manager.
    if (VLIOutlineView* outline = outlineView()) {
        outline->enumerateAvailableRowViews([](platform::TableRowView* rowView, int) {
            if (auto* cell = qobject_cast<VLIActionProxyCellView*>(rowView->cellView()))
                cell->setMetadataItemsLayoutManager(nullptr);
        });
    }
    // The cells used for measuring are not among the outline's row views, so they have to let go
    // of the manager in a pass of their own.
    for (TableCellView* prototype : prototypeLayoutCells())
        if (auto* cell = qobject_cast<VLIActionProxyCellView*>(prototype))
            cell->setMetadataItemsLayoutManager(nullptr);
    if (layoutManager_)
        layoutManager_->invalidate();
    VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(this);
    VLIOutlineViewController::invalidate();
    // Freed only after the rows and prototypes have dropped their pointers and the base class has
    // shut down. Freeing it earlier would leave cells pointing at a manager that is gone.
    layoutManager_.reset();
    VLIContentTableCellView::dropCachesForDelegate(this);
}

void VLIContentOutlineViewController::registerCellClasses(VLIOutlineView* outline)
{
    // Starts from the classes the outline already has and adds to them. Entries under the same
    // identifiers are replaced, others are kept, and a row view class that is already registered
    // is respected further down.
    QHash<QString, VLIOutlineViewViewClass> classes = outline->identifierToViewClass();
    // The cells read the layout manager through this controller, which
    // rebuilds it after every layout change.
    auto* self = this;
    const auto withManager = [self](VLIActionProxyCellView* cell) {
        cell->setMetadataItemsLayoutManager(self->hasBeenInvalidated() ? nullptr : self->metadataItemsLayoutManager());
        return cell;
    };
    const QString columnar = VLIOutlineViewControllerColumnarCellIdentifierSuffix;
    classes.insert(QStringLiteral("VLMTask"), [withManager] { return withManager(new ActionFluidTableCellView); });
    classes.insert(QStringLiteral("VLMProjectInfo"), [withManager] { return withManager(new ProjectFluidTableCellView); });
    classes.insert(QStringLiteral("VLMTask") + columnar, [withManager] { return withManager(new ActionColumnarTableCellView); });
    classes.insert(QStringLiteral("VLMProjectInfo") + columnar,
                   [withManager] { return withManager(new ProjectColumnarTableCellView); });
    classes.insert(QStringLiteral("VLMContext"), [] { return new VLITagTableCellView; });
    classes.insert(QStringLiteral("VLMNoTagsMarker"), [] { return new VLITagTableCellView; });
    classes.insert(QStringLiteral("VLMFolder"), [] { return new VLIFolderTableCellView; });
    for (const char* marker : {"VLMCollationMarker", "VLMForecastDayNode", "VLMForecastDaySectionNode", "VLMInboxMarker"})
        classes.insert(QLatin1String(marker), [] { return new VLIMarkerTableCellView; });
    if (!classes.contains(platform::TableViewRowViewKey))
        classes.insert(platform::TableViewRowViewKey, [] { return new VLIContentTableRowView; });
    outline->setIdentifierToViewClass(classes);
}

VLIOutlineView* VLIContentOutlineViewController::makeOutlineView(QWidget* parent)
{
    // The widget belongs to its Qt parent, not to this controller. It is returned already
    // attached, with its cell classes registered by setOutlineView, so the caller need not attach
    // it again.
    auto* outline = new VLIContentOutlineView(parent);
    outline->setObjectName(QStringLiteral("ContentOutline"));
    setOutlineView(outline);
    return outline;
}

void VLIContentOutlineViewController::setOutlineView(VLIOutlineView* outline)
{
    // Setting the same outline again must do nothing, since going on would register the classes
    // and install a resize watcher a second time. After invalidation no outline is accepted, not
    // even null.
    if (outline == outlineView() || invalidated_)
        return;
    for (const QMetaObject::Connection& connection : frameConnections_)
        QObject::disconnect(connection);
    frameConnections_.clear();
    // Zero means that no heights have been measured for this outline yet, so its first resize
    // counts whatever the width is.
    widthAtLastHeightInvalidation_ = 0;
    // Done while the old outline is still the current one, because the removal notification
    // carries that outline's window.
    removeNoContentView();
    // The classes go in before the base class takes the outline, so that any cell asked for while
    // attaching can already be made.
    if (outline)
        registerCellClasses(outline);
    VLIOutlineViewController::setOutlineView(outline);
    if (!outline)
        return;
    updateContentInsets();
    observeOutlineFrame();
    updateNoContentView();
    // A manager that exists here was built before this outline arrived, so it is replaced and the
    // cells refreshed without a reload. When there is none, nothing needs refreshing: the first
    // reader builds one.
    if (layoutManager_) {
        setNeedsUpdateForLayoutChange(false);
        updateForLayoutChangeIfNeeded();
    }
}

void VLIContentOutlineViewController::setTreeController(VLMTreeController* tree)
{
    if (invalidated_)
        return;
    // The observation is on the old tree, so it ends before the base class switches to the new
    // one.
    completionFilterObservation_.reset();
    VLIOutlineViewController::setTreeController(tree);
    // The manager depends on the tree's editing context, project hierarchy and data store, so one
    // built for the previous tree cannot be kept. This must follow the base call, because dropping
    // may build the replacement at once from the current tree.
    dropLayoutManager();
    if (!isForQuickEntry())
        observeCompletionFilter();
    updateContentInsets();
    updateNoContentView();
}

void VLIContentOutlineViewController::setPerspectiveSettings(std::shared_ptr<const VLMPerspectiveSettingsProtocol> settings)
{
    // These settings are the last resort in perspectiveSettings and take effect only when neither
    // the sidebar's tree nor the parent's perspective supplies any. The manager is dropped in
    // either case and rebuilt from whatever that lookup gives.
    settings_ = std::move(settings);
    dropLayoutManager();
}

void VLIContentOutlineViewController::setIsResigningCurrentContentViewController(bool resigning)
{
    VLIOutlineViewController::setIsResigningCurrentContentViewController(resigning);
    // Resigning takes the no-content view down at once. Clearing the flag does not bring it back
    // by itself; that waits for the next update, such as a reload or a new tree.
    if (resigning)
        updateNoContentView();
}

void VLIContentOutlineViewController::updateContentInsets()
{
    if (isForQuickEntry() || !outlineView())
        return;
    // Only the content pane's own outline takes margins around its rows.
    if (auto* outline = dynamic_cast<VLIContentOutlineView*>(outlineView()))
        outline->setContentInsets(VLIAppearance::appearance()->ContentOutlineContentInsets());
}

// ---- what the sidebar gives ----

VLMTabTreeController* VLIContentOutlineViewController::tabTreeController() const
{
    SidebarTabViewController* sidebar = parent_ ? parent_->sidebarViewController() : nullptr;
    return sidebar ? sidebar->treeController() : nullptr;
}

std::shared_ptr<const VLMPerspectiveSettingsProtocol> VLIContentOutlineViewController::perspectiveSettings() const
{
    // The sidebar's tree comes first, then the parent's perspective, then the settings stored on
    // this controller. The result can still be null, and metadataItemsLayoutManager has a separate
    // path for that.
    if (VLMTabTreeController* tabTree = tabTreeController(); tabTree && tabTree->perspectiveSettings())
        return tabTree->perspectiveSettings();
    if (VLMPerspectiveProtocol* perspective = parent_ ? parent_->perspective() : nullptr)
        if (auto settings = perspective->perspectiveSettings())
            return settings;
    return settings_;
}

const VLMTreeSettings* VLIContentOutlineViewController::associatedPerspectiveSettings() const
{
    return dynamic_cast<const VLMTreeSettings*>(perspectiveSettings().get());
}

bool VLIContentOutlineViewController::isForCustomPerspective() const
{
    // When there is a tab tree its answer is final, even if it is false. The settings are
    // consulted only without one, and missing settings count as not custom.
    if (VLMTabTreeController* tabTree = tabTreeController())
        return tabTree->isCustomPerspective();
    const auto settings = perspectiveSettings();
    return settings && settings->isCustom();
}

VLIOutlineViewController* VLIContentOutlineViewController::masterOutlineViewController() const
{
    SidebarTabViewController* sidebar = parent_ ? parent_->sidebarViewController() : nullptr;
    // A sidebar without content counts as no master, so callers get null both when the sidebar is
    // missing and when it has nothing to show.
    if (!sidebar || !sidebar->hasSidebarContent())
        return nullptr;
    return sidebar->baseOutlineViewController();
}

// ---- the layout manager ----

VLIMetadataItemsLayoutManager* VLIContentOutlineViewController::metadataItemsLayoutManager()
{
    // Built on first use and kept until dropLayoutManager or invalidate releases it. Do not hold
    // the returned pointer across a layout change, because the manager behind it is replaced then.
    if (layoutManager_)
        return layoutManager_.get();
    VLMTreeController* tree = treeController();
    const auto settings = perspectiveSettings();
    if (!settings) {
        Document* document = Document::defaultDocumentIfOpen();
        // Without settings the manager needs only an editing context. The default document's is
        // preferred; if no document or store is open, the tree's own is used, which is null when
        // there is no tree.
        VLMEditingContext* context = document && document->dataStore() ? document->dataStore()->editingContext() : nullptr;
        if (!context) {
            TB_NOTREACHED(QStringLiteral("A content outline without perspective settings or a default database"));
            context = tree ? tree->editingContext() : nullptr;
        }
        layoutManager_ = std::make_unique<VLIMetadataItemsLayoutManager>(context);
        return layoutManager_.get();
    }
    auto* contentTree = dynamic_cast<VLMContentTreeController*>(tree);
    const bool projectHierarchy = contentTree && contentTree->showsProjectHierarchy();
    std::weak_ptr<bool> alive = alive_;
    auto windowGetter = [this, alive]() -> QWidget* {
        // The manager can outlive this controller, since dropLayoutManager keeps the old one until
        // the next turn, so the window is looked up on each call behind the alive flag. It gives
        // null once the controller is gone or has no outline.
        if (alive.expired() || !*alive.lock() || !outlineView())
            return nullptr;
        return outlineView()->window();
    };
    Document* document = Document::defaultDocumentIfOpen();
    // True only when the tree reads from the same store as the default open document. A tree over
    // another store, or no open document, gives false.
    const bool relaysTip = document && tree && document->dataStore() == tree->localDataStore();
    layoutManager_ = VLIMetadataItemsLayoutManager::forPerspective(*settings, projectHierarchy,
                                                                   tree ? tree->editingContext() : nullptr,
                                                                   windowGetter, relaysTip);
    return layoutManager_.get();
}

void VLIContentOutlineViewController::dropLayoutManager()
{
    if (!layoutManager_)
        return;
    // Kept alive for this turn, past anything still reading it.
    std::shared_ptr<VLIMetadataItemsLayoutManager> old(layoutManager_.release());
    platform::RunLoop::performOnNextTurn([old] {});
    if (invalidated_ || !outlineView())
        return;
    // The rows and the height prototypes read the one built for now (built
    // only when some row reads one). Without a tree the rows are leaving:
    // they let go of the old one, and none is built for them.
    VLIMetadataItemsLayoutManager* current = treeController() ? metadataItemsLayoutManager() : nullptr;
    outlineView()->enumerateAvailableRowViews([current](platform::TableRowView* rowView, int) {
        if (auto* cell = qobject_cast<VLIActionProxyCellView*>(rowView->cellView()))
            cell->setMetadataItemsLayoutManager(current);
    });
    for (TableCellView* prototype : prototypeLayoutCells())
        if (auto* cell = qobject_cast<VLIActionProxyCellView*>(prototype))
            cell->setMetadataItemsLayoutManager(current);
}

platform::TableCellView* VLIContentOutlineViewController::outlineViewViewForItem(platform::OutlineView* view,
                                                                                platform::OutlineItem item)
{
    platform::TableCellView* cell = VLIOutlineViewController::outlineViewViewForItem(view, item);
    // A cell from the reuse queue may have been made for an older manager.
    if (auto* proxy = qobject_cast<VLIActionProxyCellView*>(cell); proxy && !invalidated_)
        proxy->setMetadataItemsLayoutManager(metadataItemsLayoutManager());
    return cell;
}

bool VLIContentOutlineViewController::shouldUseColumnarLayout() const
{
    // Asking for the manager would build one, which must not happen after invalidation.
    // Invalidated controllers therefore report the fluid layout.
    if (hasBeenInvalidated())
        return false;
    // The const is cast away because the getter may have to build the manager first. What the
    // caller can observe does not change.
    return const_cast<VLIContentOutlineViewController*>(this)->metadataItemsLayoutManager()->usesColumnarLayout();
}

bool VLIContentOutlineViewController::supportsVariableHeightMetadataInRows() { return !shouldUseColumnarLayout(); }

bool VLIContentOutlineViewController::supportsAutoExpandingNotesInRows()
{
    return metadataItemsLayoutManager()->hasAutoExpandingNotes();
}

std::optional<int> VLIContentOutlineViewController::tagLimitForCellView(TableCellView*)
{
    return metadataItemsLayoutManager()->tagLimit();
}

bool VLIContentOutlineViewController::shouldShowFullProjectPathForCellView(TableCellView*)
{
    return metadataItemsLayoutManager()->shouldShowFullProjectPath();
}

VLPreference* VLIContentOutlineViewController::titleTextFoldingPreferenceForColumns(bool columns)
{
    static VLPreference* forColumns = VLPreference::preferenceForKey(VLITitleTextFoldingForColumnsKey, false);
    static VLPreference* forFluid = VLPreference::preferenceForKey(VLITitleTextFoldingForFluidKey, false);
    return columns ? forColumns : forFluid;
}

// Each layout has its own folding preference, so switching between columnar and fluid can turn
// folding on or off without either preference changing.
bool VLIContentOutlineViewController::shouldFoldText()
{
    return titleTextFoldingPreferenceForColumns(shouldUseColumnarLayout())->boolValue();
}

QStringList VLIContentOutlineViewController::currentObserverPathsForTableViewCell(TableCellView* cell)
{
    // Projects and actions show different metadata, so each kind asks the manager for its own set.
    // The paths come out of a hash set, so their order means nothing and must not be relied on. A
    // cell of another kind gets an empty list.
    QSet<QString> paths;
    if (auto* proxy = qobject_cast<VLIActionProxyCellView*>(cell))
        paths = proxy->isProjectRow() ? metadataItemsLayoutManager()->projectRequiredObserverKeyPaths()
                                      : metadataItemsLayoutManager()->actionRequiredObserverKeyPaths();
    else
        TB_NOTREACHED(QStringLiteral("Observer key paths asked for by a cell that is not an action or project row"));
    return QStringList(paths.begin(), paths.end());
}

bool VLIContentOutlineViewController::highlightUsingTextSizeForCellView(TableCellView*, int columnIndex)
{
    // Both have to agree: the parent must allow highlighting by text size, and the manager must
    // allow it for this column. Without a parent it is off.
    if (!parent_ || !parent_->dateFieldsHighlightUsingTextSize())
        return false;
    return metadataItemsLayoutManager()->highlightUsingTextSizeAtIndex(columnIndex);
}

QSet<QString> VLIContentOutlineViewController::cellIdentifiersToSuffixInColumnarLayout() const
{
    // Built once, by the first controller that asks, and shared by all later ones, so nothing that
    // differs between controllers may go into it. The base version is called by its qualified
    // name, which avoids calling back into this override.
    static const QSet<QString> identifiers = [this] {
        QSet<QString> set = VLIOutlineViewController::cellIdentifiersToSuffixInColumnarLayout();
        set << QStringLiteral("VLMTask") << QStringLiteral("VLMProjectInfo");
        return set;
    }();
    return identifiers;
}

QSet<QString> VLIContentOutlineViewController::keysAffectingRowHeight() const
{
    static const QSet<QString> keys = [this] {
        QSet<QString> set = VLIOutlineViewController::keysAffectingRowHeight();
        // A row's name and note text decide how tall it is, so changes to these two keys join the
        // ones the base class already reacts to.
        set << VLMNamedObjectName << VLMNamedObjectNoteXMLData;
        return set;
    }();
    return keys;
}

bool VLIContentOutlineViewController::cellViewShouldDisplayChildCounts(TableCellView*)
{
    return !dynamic_cast<VLMFlaggedItemsContentTreeController*>(treeController());
}

bool VLIContentOutlineViewController::cellViewCancelOperationShouldSaveEdits(TableCellView*)
{
    return outliningShouldToggleEditingWithEscapeKey();
}

// ---- layout context, separators ----

VLIOutlineLayoutContext VLIContentOutlineViewController::layoutContextForCell(TableCellView* cell, BKTreeNode* item)
{
    VLIOutlineLayoutContext context = VLIOutlineViewController::layoutContextForCell(cell, item);
    // Folding is off unless it is earned below: the row must be in the outline, unselected, in a
    // layout whose preference folds titles, and its cell must support it. A selected row therefore
    // shows its title unfolded.
    context.foldTitle = false;
    if (context.row >= 0 && item) {
        const QSet<BKTreeNode*> selected = boundSelectedNodes();
        if (selected.contains(item)) {
            context.isRowSelected = true;
            // Single selection is told apart because a note expands by itself only when its row is
            // the one row selected. With three rows selected, each is marked selected and none
            // singly selected.
            context.isRowSinglySelected = selected.size() == 1;
        } else {
            context.foldTitle = shouldFoldText() && cell && cell->canFoldTitle();
        }
    }
    // An indentation below 1 counts as no indentation, which keeps a value of 0 from turning into
    // a negative offset once the base indent is taken off.
    context.relativeIndent = context.indentation >= 1.0 ? context.indentation - BaseIndent : 0;
    if (item && canNodeNoteExpandAndCollapse(item)) {
        context.isNoteAutoExpanded = context.isRowSinglySelected && supportsAutoExpandingNotesInRows()
            && isNodeNoteAutoExpanded(item);
        context.isNoteExpanded = isNodeNoteExpanded(item);
    }
    context.needsGroupBottomSpacing = needsGroupBottomSpacingForNode(item);
    return context;
}

// Picks the line drawn for a row from its object's kind and its place among its siblings. Rows
// that open a group get a border, a group's first child mostly gets none because its parent sits
// right above, and ordinary rows get a hairline. A row out of range, or one without an object,
// also gets a hairline, so callers may pass -1.
ContentRowSeparatorType VLIContentOutlineViewController::separatorTypeForRow(int row) const
{
    VLIOutlineView* outline = outlineView();
    BKTreeNode* node = outline && row >= 0 && row < outline->numberOfRows() ? VLIOutlineView::nodeForItem(outline->itemAtRow(row))
                                                                            : nullptr;
    platform::KeyValueObservable* object = objectOfNode(node);
    if (!object)
        return ContentRowSeparatorType::Hairline;
    BKTreeNode* parent = node->parentNode();
    const bool isFirstChild = parent && node->indexInParent() == 0;
    // Null for children of the root, so a project that comes first at the top level is not taken
    // to sit under a folder or marker.
    platform::KeyValueObservable* parentObject = parent && !parent->isRootNode() ? objectOfNode(parent) : nullptr;
    if (dynamic_cast<VLMForecastDayNode*>(object))
        return isFirstChild ? ContentRowSeparatorType::None : ContentRowSeparatorType::GroupBorder;
    if (dynamic_cast<VLMForecastDaySectionNode*>(object))
        return ContentRowSeparatorType::Hairline;
    const bool project = isProject(dynamic_cast<TDOObject*>(object));
    const bool isGroupKind = dynamic_cast<VLMContext*>(object) || dynamic_cast<VLMFolder*>(object) || isMarker(object);
    if (isFirstChild) {
        // A first project keeps a hairline under a folder or a marker. Under any other parent,
        // such as a tag or the root, it has no line.
        if (project)
            return parentObject && (dynamic_cast<VLMFolder*>(parentObject) || isMarker(parentObject))
                ? ContentRowSeparatorType::Hairline
                : ContentRowSeparatorType::None;
        if (isGroupKind)
            return ContentRowSeparatorType::None;
        // A task that is the first child normally has a hairline, setting it off from its group's
        // row. In row 0 there is nothing above it, so the line is left out.
        return row == 0 && dynamic_cast<VLMTask*>(object) ? ContentRowSeparatorType::None : ContentRowSeparatorType::Hairline;
    }
    // Later projects open a new group. For example, the second project in a folder gets
    // GroupBorder, or CollatedGroupBorder when the content tree's collator has a key path that is
    // not empty.
    if (project) {
        auto* contentTree = dynamic_cast<VLMContentTreeController*>(treeController());
        const bool collated = contentTree && contentTree->collator() && !contentTree->collator()->collationKeyPath().isEmpty();
        return collated ? ContentRowSeparatorType::CollatedGroupBorder : ContentRowSeparatorType::GroupBorder;
    }
    if (isGroupKind)
        return ContentRowSeparatorType::GroupBorder;
    return ContentRowSeparatorType::Hairline;
}

bool VLIContentOutlineViewController::needsGroupBottomSpacingForNode(BKTreeNode* node) const
{
    VLIOutlineView* outline = outlineView();
    if (!node || !outline || !node->inTree())
        return false;
    // Spacing goes below the last visible row of a group. With a task at depth 3 followed by a
    // second, uncollated project at depth 2, the depth falls and the project has a GroupBorder, so
    // the task gets spacing. If another task at depth 3 follows, the depth does not fall and there
    // is none. The last row of the outline has no next node and gets none either.
    BKTreeNode* next = node->nextVisibleNode();
    if (!next || next->depth() >= node->depth())
        return false;
    const ContentRowSeparatorType type = separatorTypeForRow(outline->rowForItem(next));
    return type == ContentRowSeparatorType::GroupBorder || type == ContentRowSeparatorType::CollatedGroupBorder;
}

void VLIContentOutlineViewController::updateSeparatorOfRowView(platform::TableRowView* rowView, int row)
{
    auto* contentRow = qobject_cast<VLIContentTableRowView*>(rowView);
    if (!contentRow || row < 0)
        return;
    // Both values depend on neighbouring rows as well as on this one, so inserting or removing a
    // row can change them elsewhere. That is why didPerformCoalescedRowUpdate runs this over all
    // available row views, not just the new ones.
    contentRow->setSeparatorType(unsigned(separatorTypeForRow(row)));
    BKTreeNode* node = VLIOutlineView::nodeForItem(outlineView()->itemAtRow(row));
    contentRow->setNeedsGroupBottomSpacing(needsGroupBottomSpacingForNode(node));
}

platform::TableRowView* VLIContentOutlineViewController::outlineViewRowViewForItem(platform::OutlineView* view,
                                                                                  platform::OutlineItem item)
{
    platform::TableRowView* rowView = VLIOutlineViewController::outlineViewRowViewForItem(view, item);
    if (outlineView() && view == outlineView())
        updateSeparatorOfRowView(rowView, outlineView()->rowForItem(VLIOutlineView::nodeForItem(item)));
    return rowView;
}

void VLIContentOutlineViewController::outlineViewDidAddRowView(platform::OutlineView* view, platform::TableRowView* rowView,
                                                               int row)
{
    VLIOutlineViewController::outlineViewDidAddRowView(view, rowView, row);
    if (view != outlineView())
        return;
    auto* cell = qobject_cast<TableCellView*>(rowView->cellView());
    // A row that scrolls into view already selected has seen no selection change, so its cell is
    // told here. The second argument says whether other rows are selected too.
    if (cell && row >= 0 && outlineView()->isRowSelected(row))
        cell->noteSelectionStatusChangedForRow(row, boundSelectedNodes().size() > 1);
    // Row views come and go while scrolling, so the note's expanded state is worked out again for
    // the node each time its row is added.
    if (auto* proxy = qobject_cast<VLIActionProxyCellView*>(cell); proxy && proxy->node())
        setNodeNoteExpanded(proxy->node(), shouldExpandNodeNoteForNode(proxy->node()), false);
    if (auto* contentRow = qobject_cast<VLIContentTableRowView*>(rowView)) {
        // The separator starts where the cell starts, past the indentation and the disclosure
        // space, and stops short of the right edge by the content padding. The frame depends on
        // the row, so the insets are set on each add.
        const QRect frame = outlineView()->frameOfCellAtRow(row);
        contentRow->setSeparatorInsets(TAEdgeInsets{0, double(frame.x()), 0, contentEdgePadding()});
    }
    updateNoContentView();
    scheduleRowViewsLastFlagUpdate();
}

void VLIContentOutlineViewController::outlineViewDidRemoveRowView(platform::OutlineView* view,
                                                                  platform::TableRowView* rowView, int row)
{
    VLIOutlineViewController::outlineViewDidRemoveRowView(view, rowView, row);
    if (view != outlineView())
        return;
    updateNoContentView();
    scheduleRowViewsLastFlagUpdate();
}

void VLIContentOutlineViewController::scheduleRowViewsLastFlagUpdate()
{
    // Many rows can be added or removed in one pass, and the flag folds them into a single update
    // before the next display. No block is queued while a batch is running.
    if (updateRowViewsLastFlagScheduled_ || effectivePerformingBatchUpdates())
        return;
    updateRowViewsLastFlagScheduled_ = true;
    std::weak_ptr<bool> alive = alive_;
    platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([this, alive] {
        if (alive.expired() || !*alive.lock())
            return;
        // If a batch is running by the time the block fires, the flag stays set and
        // didPerformBatchUpdates finishes the job. If the update has already been made, the flag
        // is clear and nothing happens.
        if (updateRowViewsLastFlagScheduled_ && !effectivePerformingBatchUpdates())
            updateRowViewsLastFlagIfNeeded();
    });
}

void VLIContentOutlineViewController::updateRowViewsLastFlagIfNeeded()
{
    if (!updateRowViewsLastFlagScheduled_)
        return;
    updateRowViewsLastFlagScheduled_ = false;
    VLIOutlineView* outline = outlineView();
    if (!outline)
        return;
    // With 5 rows the last index is 4, so row 4 gets the flag and the other available rows have it
    // cleared. Clearing matters because the row that used to be last may still be on screen.
    const int last = outline->numberOfRows() - 1;
    outline->enumerateAvailableRowViews([last](platform::TableRowView* rowView, int row) {
        if (auto* vliRow = qobject_cast<VLITableRowView*>(rowView))
            vliRow->setLastRowView(row == last);
    });
}

void VLIContentOutlineViewController::didPerformBatchUpdates()
{
    VLIOutlineViewController::didPerformBatchUpdates();
    updateRowViewsLastFlagIfNeeded();
}

void VLIContentOutlineViewController::didPerformCoalescedRowUpdate()
{
    VLIOutlineViewController::didPerformCoalescedRowUpdate();
    if (!outlineView())
        return;
    outlineView()->enumerateAvailableRowViews(
        [this](platform::TableRowView* rowView, int row) { updateSeparatorOfRowView(rowView, row); });
}

// ---- outline geometry ----

unsigned VLIContentOutlineViewController::outlineViewDelegateOperations() const
{
    return VLIOutlineViewController::outlineViewDelegateOperations() | VLIOutlineViewDelegateTitleOffsetForItem
        | VLIOutlineViewDelegateFrameOfCell | VLIOutlineViewDelegateFrameOfOutlineCell;
}

double VLIContentOutlineViewController::outlineViewTitleOffsetForItem(VLIOutlineView*, BKTreeNode* item)
{
    // Only tasks and projects have a status circle in front of the title, so only they move the
    // title, by the circle's height plus 2. Other rows start their title at 0.
    if (dynamic_cast<VLMTask*>(objectOfNode(item)) || dynamic_cast<VLMProjectInfo*>(objectOfNode(item)))
        return VLILayoutConstraintConstants::layoutConstraintsForPreferredContentBaseFontSize()->statusCircleHeight() + 2.0;
    return 0;
}

QSize VLIContentOutlineViewController::outlineViewSizeForOutlineCellAtRow(VLIOutlineView*, int)
{
    return VLIAppearance::appearance()->VLIContentDisclosureButtonSize().toSize();
}

QRect VLIContentOutlineViewController::outlineViewFrameOfCellAtRow(VLIOutlineView*, int, const QRect& defaultFrame)
{
    // The disclosure button sits in front of the cell.
    return defaultFrame.adjusted(DisclosureSpace, 0, 0, 0);
}

QRect VLIContentOutlineViewController::outlineViewFrameOfOutlineCellAtRow(VLIOutlineView* outline, int row,
                                                                          const QRect& defaultFrame)
{
    // An empty default frame means that there is no button to place, so it is returned unchanged.
    if (row < 0 || defaultFrame.isEmpty())
        return defaultFrame;
    QRect frame = defaultFrame;
    // Centres the button in the 24 units that outlineViewFrameOfCellAtRow keeps free in front of
    // the cell. With an indentation of 48 and a button 16 wide, the left edge is 48 + (24 - 16) /
    // 2 = 52.
    frame.moveLeft(int(outline->indentationForRow(row)) + (DisclosureSpace - frame.width()) / 2);
    BKTreeNode* node = VLIOutlineView::nodeForItem(outline->itemAtRow(row));
    TableCellView* prototype = node ? prototypeLayoutCellForItem(node) : nullptr;
    // Lines up the button's middle with the middle of the title instead of the row, since a row
    // with notes or metadata is taller than its title. With the title at y 6 and 20 high and a
    // button 16 high, the top is 6 + 10 - 8 = 8 below the top of the row. Without a title field
    // the default height position is kept.
    if (QLineEdit* title = prototype ? prototype->titleTextField() : nullptr) {
        const QRect rowRect = outline->rectOfRow(row);
        const double y = std::floor(title->geometry().y() + title->geometry().height() * 0.5 - defaultFrame.height() * 0.5);
        frame.moveTop(rowRect.top() + int(y));
    }
    return frame;
}

double VLIContentOutlineViewController::outlineViewDropIndicatorIndentationForItem(VLIOutlineView* outline, BKTreeNode* item,
                                                                                BKTreeNode* parent)
{
    // Drops below a real parent follow that parent's indentation. At the top level, or without a
    // tree, a fixed spacing from the appearance is used.
    if (parent && treeController() && parent != treeController()->rootNode())
        return outline->indentationForItem(item, parent);
    return VLIAppearance::appearance()->VLIContentTopLevelDragLeftIndentSpacing();
}

double VLIContentOutlineViewController::leftEdgePaddingForOutlineView(VLIOutlineView*)
{
    VLIAppearance* appearance = VLIAppearance::appearance();
    if (isForQuickEntry())
        return appearance->QuickEntryLeftEdgePadding();
    const auto settings = perspectiveSettings();
    // The inbox has a padding of its own only in the columnar layout. In the fluid layout it falls
    // through to the common content padding. Quick entry has been dealt with before this, without
    // needing any settings.
    if (settings && settings->identifier() == VLMSidebarTabIdentifierInbox && shouldUseColumnarLayout())
        return appearance->InboxColumnarContentLeftEdgePadding();
    return appearance->ContentLeftEdgePadding();
}

// ---- row heights ----

void VLIContentOutlineViewController::observeOutlineFrame()
{
    VLIOutlineView* outline = outlineView();
    if (!outline)
        return;
    // The viewport is watched rather than the outline, because the viewport's width is what the
    // rows are laid out in. The watcher is owned by the lifetime object and is also deleted when
    // the outline is destroyed, whichever comes first.
    auto* watcher = new ResizeWatcher(lifetime(), [this] { outlineFrameChanged(); });
    outline->viewport()->installEventFilter(watcher);
    frameConnections_.push_back(QObject::connect(outline, &QObject::destroyed, watcher, &QObject::deleteLater));
}

void VLIContentOutlineViewController::outlineFrameChanged()
{
    VLIOutlineView* outline = outlineView();
    if (!outline || invalidated_)
        return;
    const double width = outline->viewport()->width();
    // Compares with the width of the last height pass, not of the last event, so small steps add
    // up. After a pass at 600, a width of 601 is ignored and 602 starts a new pass. Changes of
    // height alone never get further than this.
    if (widthAtLastHeightInvalidation_ != 0 && std::abs(width - widthAtLastHeightInvalidation_) <= 1.0)
        return;
    if (!effectivePerformingBatchUpdates() && !isReloadingData() && !isUpdateRowsScheduled()) {
        invalidateRowHeights();
        return;
    }
    // Inside a batch (a switch of perspective installs the pane, then the
    // sidebar takes its width) the rows cannot be marked all at once; marking
    // them one by one would ask every row its kind of cell, at each width it
    // passes through. Once, at the width it settles on, before the next paint.
    if (rowHeightsInvalidationScheduled_)
        return;
    rowHeightsInvalidationScheduled_ = true;
    std::weak_ptr<bool> alive = alive_;
    platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([this, alive] {
        if (alive.expired() || !*alive.lock())
            return;
        // Cleared before the early returns below, or a block that found no outline would keep
        // later resizes from being scheduled.
        rowHeightsInvalidationScheduled_ = false;
        VLIOutlineView* shown = outlineView();
        if (!shown || invalidated_)
            return;
        const double settledWidth = shown->viewport()->width();
        // Tested again because the width may have come back, or another pass may have run in the
        // meantime. If the last pass was at 800 and the pane went to 650 and back to 800, there is
        // nothing to do.
        if (widthAtLastHeightInvalidation_ == 0 || std::abs(settledWidth - widthAtLastHeightInvalidation_) > 1.0)
            invalidateRowHeights();
    });
}

void VLIContentOutlineViewController::invalidateRowHeights()
{
    VLIOutlineView* outline = outlineView();
    if (!outline || invalidated_)
        return;
    // Recorded before any early return below, so that even an outline whose rows all have fixed
    // heights counts as handled at this width.
    widthAtLastHeightInvalidation_ = outline->viewport()->width();
    // Settled means that no batch, reload or scheduled row update is under way. Only then may
    // heights be marked in bulk; otherwise the rows go one at a time through
    // invalidateHeightForRow at the end.
    const bool settled = !effectivePerformingBatchUpdates() && !isReloadingData() && !isUpdateRowsScheduled();
    // Whether a row's height follows the width is its cell class's answer.
    // When some kind of cell the outline makes follows it (the fluid
    // layout), every row is measured again as it is reached: asking each row
    // its kind would cost more than measuring again the few that need not be
    // (group headers).
    if (settled) {
        bool someKindVaries = false;
        for (auto it = outline->identifierToViewClass().cbegin(); !someKindVaries && it != outline->identifierToViewClass().cend(); ++it) {
            TableCellView* prototype = prototypeLayoutCellWithIdentifier(it.key());
            someKindVaries = prototype && prototype->heightCanVaryWithWidth();
        }
        if (someKindVaries) {
            ReactiveObjectCoalescer::performCoalescedReactions();
            outline->noteHeightOfAllRowsNeedMeasuring();
            return;
        }
    }
    // The prototype is asked once for each cell identifier and the answer reused. An outline with
    // 500 rows of two kinds asks two prototypes. A kind without a prototype counts as having a
    // fixed height.
    QHash<QString, bool> varies;
    std::vector<int> rows;
    for (int row = 0; row < outline->numberOfRows(); ++row) {
        BKTreeNode* node = VLIOutlineView::nodeForItem(outline->itemAtRow(row));
        if (!node)
            continue;
        const QString identifier = cellIdentifierForItem(node);
        auto it = varies.find(identifier);
        if (it == varies.end()) {
            TableCellView* prototype = prototypeLayoutCellForItem(node);
            it = varies.insert(identifier, prototype && prototype->heightCanVaryWithWidth());
        }
        if (*it)
            rows.push_back(row);
    }
    if (rows.empty())
        return;
    // Pending reactions are carried out before the rows are marked, so that heights are not taken
    // from cell contents about to change.
    ReactiveObjectCoalescer::performCoalescedReactions();
    // Settled rows are measured again as they come into view (those above
    // it first), not all at once: a resize of a long outline stays quick.
    if (settled) {
        outline->noteHeightOfRowsNeedMeasuring(rows);
        return;
    }
    for (int row : rows)
        invalidateHeightForRow(row);
}

// ---- layout changes ----

void VLIContentOutlineViewController::observeLayoutChanges()
{
    // Guards against registering twice, which would make each notification act twice. The
    // observations last until invalidate clears them.
    if (!layoutObservations_.empty())
        return;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    layoutObservations_.push_back(center.addObserver(VLIOutlineViewControllerColumnWidthsWillChangeNotification, nullptr,
                                                     [this](const platform::Notification&) { dropLayoutManager(); }));
    layoutObservations_.push_back(center.addObserver(VLIOutlineViewControllerColumnWidthsDidChangeNotification, nullptr,
                                                     [this](const platform::Notification&) {
                                                         // Column widths mean nothing to the fluid layout, so
                                                         // only a columnar outline with a tree reloads. The
                                                         // check reads the manager, building one if the
                                                         // earlier notification left none.
                                                         if (!treeController() || !shouldUseColumnarLayout())
                                                             return;
                                                         setNeedsUpdateForLayoutChange(true);
                                                         updateForLayoutChangeIfNeeded();
                                                     }));
    layoutObservations_.push_back(center.addObserver(VLILayoutModeDidChangeNotification, nullptr,
                                                     [this](const platform::Notification&) {
                                                         // A change of mode needs a full reload, because
                                                         // tasks and projects use different cell identifiers
                                                         // in the two layouts and the existing cells are of
                                                         // the wrong class.
                                                         setNeedsUpdateForLayoutChange(true);
                                                         updateForLayoutChangeIfNeeded();
                                                         refreshAutoExpandedNote();
                                                     }));
    layoutObservations_.push_back(center.addObserver(VLILayoutDidChangeNotification, nullptr,
                                                     [this](const platform::Notification&) {
                                                         // Here the cell classes stay as they are, so the
                                                         // rows are refreshed in place and measured again,
                                                         // which is cheaper than a reload.
                                                         setNeedsUpdateForLayoutChange(false);
                                                         updateForLayoutChangeIfNeeded();
                                                         refreshAutoExpandedNote();
                                                     }));
}

void VLIContentOutlineViewController::setNeedsUpdateForLayoutChange(bool reload)
{
    needsUpdateForLayoutChange_ = true;
    // A request for a reload sticks. If a change that needs a reload is followed by one that does
    // not, the next update still reloads.
    if (reload)
        needsReloadOnUpdateForLayoutChange_ = true;
}

void VLIContentOutlineViewController::scheduleReloadForLayoutChange()
{
    setNeedsUpdateForLayoutChange(true);
    updateForLayoutChangeIfNeeded();
}

void VLIContentOutlineViewController::updateForLayoutChangeIfNeeded()
{
    if (!needsUpdateForLayoutChange_ || invalidated_)
        return;
    // Both flags are taken before the notification goes out, so an observer that calls back in
    // finds nothing pending and cannot start the same update again.
    needsUpdateForLayoutChange_ = false;
    const bool reload = std::exchange(needsReloadOnUpdateForLayoutChange_, false);
    // Sent while the old prototypes and manager are still in place, so observers can still read
    // the layout that is about to go.
    platform::NotificationCenter::defaultCenter().postNotification(VLIOutlineViewControllerLayoutWillChangeNotification, this);
    dropPrototypeLayoutCells();
    dropLayoutManager();
    VLIOutlineView* outline = outlineView();
    // An outline outside a window has no rows worth refreshing now. Its prototypes and manager
    // have been dropped by this point, so later reads use the new layout.
    if (!outline || !outline->window())
        return;
    if (reload) {
        scheduleReloadRestoringExpansionState(false);
    } else {
        // Keeping the cells in place means that each must be told to redraw from the new manager.
        // Heights follow, since other metadata can make rows taller or shorter.
        outline->enumerateAvailableRowViews([](platform::TableRowView* rowView, int) {
            if (auto* cell = qobject_cast<TableCellView*>(rowView->cellView()))
                cell->setNeedsUpdateCellContents(true);
        });
        invalidateRowHeights();
    }
    // The layout is part of the window's view state, so the document window is told about it.
    // Windows with another kind of controller are passed over.
    if (platform::Window* window = platform::Window::windowForWidget(outline))
        if (auto* controller = dynamic_cast<DocumentWindowController*>(window->windowController()))
            controller->viewStateDidChange();
}

void VLIContentOutlineViewController::prepareDefaultState()
{
    VLIOutlineViewController::prepareDefaultState();
    dropLayoutManager();
}

void VLIContentOutlineViewController::restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason)
{
    VLIOutlineViewController::restoreWindowState(state, reason);
    // Carries out a layout change that restoring has left marked. When none is marked this returns
    // at once.
    updateForLayoutChangeIfNeeded();
}

void VLIContentOutlineViewController::outlineViewDidReloadData(VLIOutlineView* outline)
{
    // A reload counts as a height pass at the current width, so a resize event that follows at the
    // same width does not measure the rows again.
    if (outline)
        widthAtLastHeightInvalidation_ = outline->viewport()->width();
    VLIOutlineViewController::outlineViewDidReloadData(outline);
    updateNoContentView();
}

// ---- the completion filter ----

QString VLIContentOutlineViewController::completionFilterIdentifier() const
{
    auto* contentTree = dynamic_cast<VLMContentTreeController*>(treeController());
    const VLMTreeDescription* filter = contentTree ? contentTree->selectedActionCompletionFilterDescription() : nullptr;
    return filter ? filter->identifier() : QString();
}

void VLIContentOutlineViewController::observeCompletionFilter()
{
    VLMTreeController* tree = treeController();
    if (!tree)
        return;
    // Assigning the new observation replaces an earlier one, so one tree is watched at a time. The
    // callback only redraws cells; which rows exist is not decided here.
    completionFilterObservation_ = tree->addObserver(VLMContentTreeControllerSelectedActionCompletionFilterDescriptionBinding,
                                                     0, [this](const platform::KeyValueChange&) { completionFilterChanged(); });
}

void VLIContentOutlineViewController::completionFilterChanged()
{
    VLIOutlineView* outline = outlineView();
    if (!outline)
        return;
    // The rows show completed and dropped items as the new filter says.
    outline->enumerateAvailableRowViews([](platform::TableRowView* rowView, int) {
        if (auto* cell = qobject_cast<VLIContentTableCellView*>(rowView->cellView()))
            cell->setNeedsUpdateCellContents(true);
    });
}

// ---- the no-content view ----

void VLIContentOutlineViewController::setAddNoContentView(AddNoContentView block)
{
    // The view on show came from the previous block, so it goes first. Otherwise
    // updateNoContentView would find a view present and never call the new block. A null block
    // leaves the outline without such a view.
    removeNoContentView();
    addNoContentView_ = std::move(block);
    updateNoContentView();
}

void VLIContentOutlineViewController::reloadNoContentViewIfNecessary()
{
    // Rebuilds only a view that is showing, for when its contents have gone stale. When none is up
    // there is nothing to rebuild.
    if (!noContentView_)
        return;
    removeNoContentView();
    updateNoContentView();
}

void VLIContentOutlineViewController::removeNoContentView()
{
    if (!noContentView_)
        return;
    // The member is cleared before anything else happens, so code run by hiding or by the
    // notification sees no view and cannot remove it twice. Deletion waits for the event loop,
    // because this can be reached from the view's own handlers.
    QPointer<QWidget> view = std::exchange(noContentView_, nullptr);
    QWidget* window = outlineView() ? outlineView()->window() : nullptr;
    view->hide();
    view->deleteLater();
    platform::NotificationCenter::defaultCenter().postNotification(VLIContentOutlineViewDidRemoveNoContentMessageNotification,
                                                                   window);
}

void VLIContentOutlineViewController::updateNoContentView()
{
    VLIOutlineView* outline = outlineView();
    VLMTreeController* tree = treeController();
    BKTreeNode* root = tree ? tree->rootNode() : nullptr;
    // Empty means a tree whose root has no children. A missing tree or root is not empty, so no
    // message appears before there is something to judge. A pane that is resigning shows none
    // either.
    const bool empty = !invalidated_ && outline && root && !isResigningCurrentContentViewController()
        && root->childNodes().empty();
    if (!empty) {
        removeNoContentView();
        return;
    }
    // A view already up is kept as it is, since this runs for every row added or removed. If the
    // block returns null, nothing is stored and the next update asks it again.
    if (noContentView_ || !addNoContentView_)
        return;
    QWidget* view = addNoContentView_(this, outline);
    if (!view)
        return;
    // Over the outline's rows, covering them, following the outline's size.
    if (view->parentWidget() != outline->viewport())
        view->setParent(outline->viewport());
    view->setGeometry(outline->viewport()->rect());
    // The watcher is a child of the view, so it goes when the view is deleted. The guarded pointer
    // covers the time in between, when the view may already be partly destroyed.
    auto* watcher = new ResizeWatcher(view, [outline, target = QPointer<QWidget>(view)] {
        if (target)
            target->setGeometry(outline->viewport()->rect());
    });
    outline->viewport()->installEventFilter(watcher);
    view->show();
    view->raise();
    noContentView_ = view;
    platform::NotificationCenter::defaultCenter().postNotification(VLIContentOutlineViewDidShowNoContentMessageNotification,
                                                                   outline->window());
}

// ---- selection preservation ----

bool VLIContentOutlineViewController::preservesVisibleSelectionAcrossUpdates() const
{
    // Quick entry leaves the choice to the base class and ignores the keys below.
    if (isForQuickEntry())
        return VLIOutlineViewController::preservesVisibleSelectionAcrossUpdates();
    const QString base = ContentOutlinePreservesVisibleSelectionKey;
    QStringList keys;
    // Keys are listed from the most specific to the most general: perspective name, identifier,
    // then collation and sorting, which are added only for custom perspectives. Their order here
    // decides which one wins.
    if (VLMPerspectiveProtocol* perspective = parent_ ? parent_->perspective() : nullptr)
        keys << base + QStringLiteral(":") + perspective->name();
    const auto settings = perspectiveSettings();
    if (settings) {
        keys << base + QStringLiteral(":ByID:") + settings->identifier();
        if (settings->isCustom()) {
            keys << base + QStringLiteral(":CollatedBy:") + settings->collationIdentifier();
            keys << base + QStringLiteral(":SortedBy:") + settings->sortIdentifier();
        }
    }
    // The first key with a readable value decides, even if that value is false. With the ByID key
    // set to false and the plain key to true, the result is false. A key holding text that cannot
    // be read as a boolean is passed over like an unset one, and when none answers the result is
    // false.
    for (const QString& key : keys)
        if (const std::optional<bool> value = booleanDefault(key))
            return *value;
    return booleanDefault(base).value_or(false);
}

} // namespace velloc
