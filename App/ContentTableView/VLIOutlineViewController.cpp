// The outline view controller's core: making and attaching it, nodes as
// rows, cells and row views, and what a subclass supplies. Row updates,
// selection, expansion and heights are in the VLIOutlineViewController*.cpp
// files beside this one.

#include "App/ContentTableView/VLIOutlineViewController.h"

#include "App/ContentTableView/VLIOutlineDropIndicatorView.h"

#include "App/ContentTableView/VLIOutlineViewRowDataSnapshot.h"
#include "App/ContentTableView/VLITableRowView.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/NotificationCenter.h"
#include "PlatformUI/Application.h"
#include "TesselBase/TBAssertions.h"
#include "TesselBase/TBConfigurationValue.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QApplication>
#include <QScrollBar>
#include <algorithm>

namespace velloc {

using platform::OutlineItem;
using platform::OutlineView;

// A function-local static is built on the first call, so code running during static initialisation
// elsewhere can already ask for it. expansionDebugging() treats a value of 1 or more as on.
TBConfigurationValue& VLIExpansionDebug()
{
    static TBConfigurationValue value("VLIExpansionDebug", 0, 0, 10);
    return value;
}

namespace {

// Plain pointers that own nothing. The constructor appends and invalidate() removes, so a
// controller that has been invalidated but not yet destroyed is no longer listed.
std::vector<VLIOutlineViewController*>& liveControllerList()
{
    static std::vector<VLIOutlineViewController*> controllers;
    return controllers;
}

} // namespace

// Hands out a copy, so a caller can loop over it while controllers are made or invalidated. The
// copy does not keep its controllers alive: a pointer in it dangles once that controller is
// destroyed.
std::vector<VLIOutlineViewController*> VLIOutlineViewController::liveControllers()
{
    return liveControllerList();
}

// lifetime_ is the context object for this controller's signal connections and next-turn blocks,
// which vanish when it is destroyed. invalidate() swaps in a fresh QObject instead of leaving
// null, so code that later passes lifetime() still has a context. What is registered here globally
// must be undone in invalidate(), since the callbacks capture this.
VLIOutlineViewController::VLIOutlineViewController()
    : lifetime_(std::make_unique<QObject>())
{
    liveControllerList().push_back(this);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Once the flag is set, rootNodeWillChange() and rootNodeDidChange() return at once, so a tree
    // taken down during quit causes no row work.
    terminationObservation_ = center.addObserver(platform::ApplicationWillTerminateNotification, nullptr,
                                                 [this](const platform::Notification&) { flags_.appIsTerminating = true; });
    clonedTaskObservation_ = center.addObserver(VLMTaskClonedForRepetitionNotification, nullptr,
                                                [this](const platform::Notification& notification) {
                                                    didCloneTaskForRepetition(notification.userInfo);
                                                });
    VLIFontRegistry::addFontRegistryClient(this);
    VLIThemedAppearance::addThemedAppearanceClient(this);
    // Pasteboard commands (VLIOutlineViewControllerPasteboard.cpp).
    addActionHandler(QStringLiteral("copy:"), [this](QObject* sender) { copy(sender); });
    addActionHandler(QStringLiteral("cut:"), [this](QObject* sender) { cut(sender); });
    addActionHandler(QStringLiteral("paste:"), [this](QObject* sender) { paste(sender); });
}

VLIOutlineViewController::~VLIOutlineViewController()
{
    // Does nothing if the owner has already invalidated the controller. By now the subclass part
    // is destroyed, so a virtual call made from here reaches this class's version and not a
    // subclass's.
    invalidate();
}

// One-way teardown, callable more than once. The flag is set before anything else, so a nested
// call returns immediately, and from then on setOutlineView() and setTreeController() refuse to
// attach anything.
void VLIOutlineViewController::invalidate()
{
    if (hasBeenInvalidated_)
        return;
    hasBeenInvalidated_ = true;
    selectedNodesObservation_.reset();
    auto& live = liveControllerList();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (editingContext_)
        editingContext_->removeObjectValueChangeHandler(this);
    deletedObjectsObservation_.reset();
    terminationObservation_.reset();
    clonedTaskObservation_.reset();
    VLIFontRegistry::removeFontRegistryClient(this);
    VLIThemedAppearance::removeThemedAppearanceClient(this);
    // Pending work is cancelled before the state it would read is cleared. A reload left scheduled
    // would run with empty expansion sets and no tree.
    cancelScheduledReload();
    cancelScheduledUpdateRows();
    cancelScheduledUpdateRowHeights();
    scheduledScrollOffsetUpdate_.cancel();
    boundSelectedNodes_.clear();
    expandedNodeIdentifiers_.clear();
    collapsedNodeIdentifiers_.clear();
    expandedNoteNodeIdentifiers_.clear();
    identifierSetsValid_ = false;
    noteExpansionStateChanged();
    if (VLIOutlineView* view = outlineView_) {
        // The cells are reset while the outline still has its rows. The detach below takes away
        // the data source and the delegate, and after it outlineView_ is null, so the rows could
        // no longer be reached from here.
        view->enumerateAvailableRowViews([](platform::TableRowView* rowView, int) {
            if (auto* cell = qobject_cast<TableCellView*>(rowView->cellView()))
                cell->reset();
        });
        detachFromOutlineView();
    }
    // detachFromOutlineView() leaves this pointer as it is, because setOutlineView() uses it too
    // and stores the new view itself. Here it has to be cleared by hand.
    outlineView_ = nullptr;
    editingNode_.reset();
    detachFromTreeController();
    mapper_ = nullptr;
    dropPrototypeLayoutCells();
    // Comes after the outline has been detached: rows hold bare node pointers, and the references
    // released here may be the last ones keeping those nodes alive.
    releaseRowItems();
    // Queued blocks and connections that hold this controller go with it.
    lifetime_.reset(new QObject);
}

// ---- attaching ----

void VLIOutlineViewController::detachFromOutlineView()
{
    // The connections have lifetime_ as their context, and that outlives a change of outline.
    // Without an explicit disconnect, moving to a second outline would leave the old scroller's
    // signals arriving here and would make focusChanged() run twice for each focus change.
    for (const QMetaObject::Connection& connection : outlineConnections_)
        QObject::disconnect(connection);
    outlineConnections_.clear();
    outlineObservations_.clear();
    if (VLIOutlineView* view = outlineView_) {
        // Each link is cleared only if it still points here. If another controller has already
        // taken the view over, its links stay untouched.
        if (view->controller() == this)
            view->setController(nullptr);
        // The rows go first, while the delegate can still let go of their cells.
        if (view->dataSource() == static_cast<platform::OutlineViewDataSource*>(this))
            view->setDataSource(nullptr);
        if (view->delegate() == static_cast<platform::OutlineViewDelegate*>(this))
            view->setDelegate(nullptr);
        if (view->nextResponder() == this)
            view->setNextResponder(nullptr);
    }
}

// Passing null just detaches. Passing the current outline, or calling after invalidate(), changes
// no attachment, though noteExpansionStateChanged() has run by then. The old view is detached and
// its pending updates cancelled before outlineView_ changes, since those steps work on the view
// that outlineView_ names.
void VLIOutlineViewController::setOutlineView(VLIOutlineView* outlineView)
{
    noteExpansionStateChanged();
    if (outlineView == outlineView_ || hasBeenInvalidated_)
        return;
    detachFromOutlineView();
    // The rows of the old view are no longer this controller's concern.
    cancelScheduledUpdateRows();
    cancelScheduledUpdateRowHeights();
    releaseRowItems();
    outlineView_ = outlineView;
    if (!outlineView)
        return;
    outlineView->setController(this);
    // The delegate goes in before the data source, because setting the data source may load rows
    // at once and rows ask the delegate for their cells and row views.
    outlineView->setDelegate(this);
    // With a tree and no batch open the rows come from the reload below,
    // which opens them as the record says.
    const bool reloadsBelow = treeController_ && !effectivePerformingBatchUpdates();
    // Three cases. With a tree and no open batch this passes false and the reload at the end fills
    // the rows. With a tree inside a batch it passes true and a reload is flagged for the batch's
    // end. With no tree it passes true and the row count is answered with 0.
    outlineView->setDataSource(this, !reloadsBelow);
    outlineView->setNextResponder(this);

    // Editing status of the cells follows the keyboard focus.
    outlineConnections_.push_back(QObject::connect(qApp, &QApplication::focusChanged, lifetime(),
                                                   [this](QWidget* old, QWidget* now) { focusChanged(old, now); }));
    // The scroll offset follows the visible area; a drag of the scroller is
    // one change, recorded when it ends.
    QScrollBar* scroller = outlineView->verticalScrollBar();
    outlineConnections_.push_back(QObject::connect(scroller, &QScrollBar::valueChanged, lifetime(),
                                                   [this] { outlineViewBoundsChanged(); }));
    outlineConnections_.push_back(QObject::connect(scroller, &QScrollBar::sliderPressed, lifetime(),
                                                   [this] { outlineViewWillStartLiveScroll(); }));
    outlineConnections_.push_back(QObject::connect(scroller, &QScrollBar::sliderReleased, lifetime(),
                                                   [this] { outlineViewDidEndLiveScroll(); }));
    updateScrollerAppearance();
    // The variant may have been set before there was an outline, when setAppearanceVariant() could
    // do no more than store it.
    if (VLIOutlineDropIndicatorView* indicator = outlineView->dropIndicatorView())
        indicator->setAppearanceVariant(appearanceVariant_);
    // The first rows show expanded as the tree and the record say.
    if (reloadsBelow) {
        flags_.restoreExpansionStateOnNextReload = true;
        reloadData();
    } else if (treeController_) {
        // A reload cannot run in the middle of a batch, so it is left to the batch's end.
        flags_.needsReloadAfterBatchUpdate = true;
    }
}

// Walks up from the widget losing focus and from the one gaining it to the nearest enclosing cell,
// and updates that cell if it belongs to this outline. Either pointer may be null, for example
// when focus leaves the application; the inner loop then does not run. The walk ends at the first
// cell found, even one of another outline.
void VLIOutlineViewController::focusChanged(QWidget* old, QWidget* now)
{
    for (QWidget* widget : {old, now}) {
        for (QWidget* up = widget; up; up = up->parentWidget()) {
            if (auto* cell = qobject_cast<TableCellView*>(up)) {
                if (cell->enclosingOutlineView() == outlineView_)
                    cell->updateEditingStatus();
                break;
            }
        }
    }
}

void VLIOutlineViewController::detachFromTreeController()
{
    // The observer token goes before the queue is flushed, so the changes released by the flush
    // are not delivered to a controller that is letting go of this tree.
    childNodesObserverToken_.reset();
    // A queue this controller opened on the old tree is closed (its report goes to nobody).
    for (; queuingNotificationsCount_ > 0 && treeController_; --queuingNotificationsCount_)
        treeController_->flushQueuedChanges();
    // The loop stops early if there is no tree, so the count is zeroed here as well. A leftover
    // count would make a later detach flush the next tree more often than this controller had
    // opened its queue. With a tree and a count of 2, flushQueuedChanges() runs twice and the
    // count is already 0.
    queuingNotificationsCount_ = 0;
    expansionStateToken_.reset();
    rootNodeObservation_.reset();
    selectedNodesObservation_.reset();
    deletedObjectsObservation_.reset();
    if (editingContext_)
        editingContext_->removeObjectValueChangeHandler(this);
    // Cleared last, because the flush above needs the tree and the handler removal needs the
    // context.
    treeController_ = nullptr;
    editingContext_ = nullptr;
}

// Swaps the tree in a fixed order: hold the nodes on show, detach, drop pending work and
// references, attach, then reload or flag a reload. Null is allowed and leaves the outline with no
// rows after the reload. Setting the current tree again, or any tree after invalidate(), does not
// touch the attachment.
void VLIOutlineViewController::setTreeController(VLMTreeController* treeController)
{
    noteExpansionStateChanged();
    if (treeController == treeController_ || hasBeenInvalidated_)
        return;
    // The outline shows the old tree's nodes until it reloads.
    keepRowItemsAlive();
    detachFromTreeController();
    // Nothing of the old tree may be touched again: its snapshot and its nodes go.
    cancelScheduledUpdateRows();
    cancelScheduledReload();
    boundSelectedNodes_.clear();
    editingNode_.reset();
    if (treeController) {
        treeController_ = treeController;
        expansionStateToken_ = treeController->setExpansionState(this);
        // The prior option makes the callback run twice for a change. The first call comes while
        // the old root is still in place, so rootNodeWillChange() can hold its nodes; the second
        // leads to the row update or reload.
        rootNodeObservation_ = treeController->addObserver(
            BKTreeControllerRootNodeKey, platform::KeyValueObservingOptionPrior,
            [this](const platform::KeyValueChange& change) {
                if (change.isPrior)
                    rootNodeWillChange();
                else
                    rootNodeDidChange();
            });
        childNodesObserverToken_ = treeController->setChildNodesObserver(this);
        selectedNodesObservation_ = treeController->addObserver(
            BKTreeControllerSelectedNodesBinding, 0, [this](const platform::KeyValueChange& change) {
                // The tree is asked for its current selection instead of trusting the change
                // record. The null check covers a notification that arrives while the tree is
                // being detached.
                if (!change.isPrior && treeController_)
                    setBoundSelectedNodes(treeController_->selectedNodes());
            });
        // The observer just added reports later changes, so the selection the tree already has is
        // taken over by hand.
        setBoundSelectedNodes(treeController->selectedNodes());
        editingContext_ = treeController->editingContext();
        if (editingContext_) {
            editingContext_->addObjectValueChangeHandler(this);
            // Observes deletions for this context rather than for any sender. The cast gives the
            // pointer the base type under which the context is named as the sender.
            deletedObjectsObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
                TDOEditingContextObjectsPreparingToBeDeletedNotification, static_cast<TDOEditingContext*>(editingContext_),
                [this](const platform::Notification& notification) {
                    processDeletedObjects(TDOObjectSetFromUserInfo(notification.userInfo, TDODeletedObjectsKey));
                });
        }
    }
    if (effectivePerformingBatchUpdates()) {
        if (expansionDebugging())
            expansionLog(QStringLiteral("Setting reload flag during batch updates and tree controller change"));
        // Inside a batch the rows must stay as they are until it ends, so the new tree shows up
        // with the reload made then.
        flags_.needsReloadAfterBatchUpdate = true;
    } else {
        if (expansionDebugging())
            expansionLog(QStringLiteral("Reloading due to tree controller change"));
        flags_.restoreExpansionStateOnNextReload = true;
        reloadData();
    }
}

// Stores the variant even without an outline; setOutlineView() and the row view methods apply it
// later. With an outline, the row views that exist now are updated here, and those made afterwards
// pick up the stored value.
void VLIOutlineViewController::setAppearanceVariant(const QString& variant)
{
    appearanceVariant_ = variant;
    if (!outlineView_)
        return;
    // The drop indicator draws in the rows' variant.
    if (VLIOutlineDropIndicatorView* indicator = outlineView_->dropIndicatorView())
        indicator->setAppearanceVariant(variant);
    outlineView_->enumerateAvailableRowViews([&](platform::TableRowView* rowView, int) {
        if (auto* row = qobject_cast<VLITableRowView*>(rowView))
            row->setAppearanceVariant(variant);
    });
}

void VLIOutlineViewController::setEditingNode(BKTreeNode* node)
{
    if (node == editingNode_.get())
        return;
    // Leaving a node keeps wasEditingNode_ true for the rest of this event loop turn, so code
    // running later in the turn can tell that an edit has just ended or moved. Going from node A
    // to node B sets it; going from none to A does not. The block is tied to lifetime() and so
    // cannot run on a destroyed controller.
    if (editingNode_) {
        wasEditingNode_ = true;
        platform::RunLoop::performOnNextTurn([this] { wasEditingNode_ = false; }, lifetime());
    }
    // Holds a strong reference, so the node survives being removed from the tree during the edit.
    // shared_from_this() requires the node to be owned by a shared_ptr already, and throws if it
    // is not.
    editingNode_ = node ? node->shared_from_this() : nullptr;
}

QSet<BKTreeNode*> VLIOutlineViewController::currentNodes() const
{
    QSet<BKTreeNode*> nodes;
    if (!outlineView_)
        return nodes;
    // Rows are probed from 0 until one has no item, so the set covers what the outline lists now.
    // Nodes inside a collapsed parent have no row and are left out.
    for (int row = 0;; ++row) {
        OutlineItem item = outlineView_->itemAtRow(row);
        if (!item)
            break;
        nodes.insert(nodeForItem(item));
    }
    return nodes;
}

double VLIOutlineViewController::contentLeftIndentSpacing() const
{
    return VLILayoutConstraintConstants::layoutConstraintsForPreferredContentBaseFontSize()->outlineIndentSpacing();
}

BKTreeNode* VLIOutlineViewController::rootNode() const
{
    return treeController_ ? treeController_->rootNode() : nullptr;
}

// The outline uses a null item for the invisible root, so null maps to the tree's root node here,
// and the result is null without a tree. The delegate methods call VLIOutlineView::nodeForItem()
// directly, where a null item is not turned into the root.
BKTreeNode* VLIOutlineViewController::nodeForItem(OutlineItem item) const
{
    return item ? VLIOutlineView::nodeForItem(item) : rootNode();
}

// Row items are bare pointers to nodes, and the outline goes on using them until it reloads.
// Taking strong references before a tree or root change keeps the old nodes valid meanwhile.
// Repeated calls append, so a node may be held several times; releaseRowItems() drops them
// together.
void VLIOutlineViewController::keepRowItemsAlive()
{
    if (!outlineView_)
        return;
    const int rows = outlineView_->numberOfRows();
    rowItemsKeptAlive_.reserve(size_t(rows) + 1);
    // weak_from_this().lock() gives null, where shared_from_this() would throw, for a node that no
    // shared_ptr owns. Such a node is skipped.
    for (int row = 0; row < rows; ++row)
        if (OutlineItem item = outlineView_->itemAtRow(row))
            if (std::shared_ptr<BKTreeNode> node = VLIOutlineView::nodeForItem(item)->weak_from_this().lock())
                rowItemsKeptAlive_.push_back(std::move(node));
}

void VLIOutlineViewController::releaseRowItems()
{
    // Call this once the outline no longer refers to the old rows, since it may destroy their
    // nodes.
    rowItemsKeptAlive_.clear();
}

QString VLIOutlineViewController::shortDescription() const
{
    // typeid(*this) names the most derived class, so a subclass shows up under its own name in
    // logs. The address is in hexadecimal without padding: an object at 4096 ends in ":0x1000>".
    return QStringLiteral("<%1:0x%2>").arg(TBDemangledTypeName(typeid(*this))).arg(quintptr(this), 0, 16);
}

bool VLIOutlineViewController::expansionDebugging()
{
    return VLIExpansionDebug().integerValue() >= 1;
}

void VLIOutlineViewController::expansionLog(const QString& message) const
{
    // Checks the setting itself, so a call is harmless when logging is off. Callers in this file
    // test expansionDebugging() first as well, which spares building the message.
    if (expansionDebugging())
        qInfo().noquote() << QStringLiteral("EXPANSION %1: %2").arg(shortDescription(), message);
}

// ---- the root node ----

void VLIOutlineViewController::rootNodeWillChange()
{
    if (flags_.appIsTerminating)
        return;
    // Has to happen before the root changes, while the rows' nodes still exist. Outside a batch an
    // update is then scheduled; inside one, rootNodeDidChange() flags a reload instead.
    keepRowItemsAlive();
    if (!effectivePerformingBatchUpdates())
        scheduleUpdateRows();
}

void VLIOutlineViewController::rootNodeDidChange()
{
    if (flags_.appIsTerminating)
        return;
    if (effectivePerformingBatchUpdates()) {
        if (expansionDebugging())
            expansionLog(QStringLiteral("Setting _flags.needsReloadAfterBatchUpdate in %1").arg(QStringLiteral("rootNodeDidChange")));
        flags_.needsReloadAfterBatchUpdate = true;
        return;
    }
    // With an update already scheduled, normally by rootNodeWillChange(), that update brings the
    // rows in line with the new root. A full reload here would do the work twice and discard the
    // rows it is meant to update.
    if (!flags_.updateRowsScheduled)
        reloadData();
}

// ---- data source ----

int VLIOutlineViewController::outlineViewNumberOfChildrenOfItem(OutlineView*, OutlineItem item)
{
    if (!treeController_)
        return 0;
    BKTreeNode* node = nodeForItem(item);
    // A node that has left the tree can still have a row until the next update; it is shown as
    // having no children.
    if (!node || !node->inTree())
        return 0;
    // While a node opens with animation, its descendants report no children, so the rows below
    // them do not come in along with the animated ones.
    if (nodeBeingExpandedForAnimatedInsertion_ && node->isDescendantOfNode(nodeBeingExpandedForAnimatedInsertion_))
        return 0;
    return int(node->countOfChildNodes());
}

OutlineItem VLIOutlineViewController::outlineViewChildOfItem(OutlineView*, int index, OutlineItem item)
{
    // An index outside the node's children gives null instead of reading past the end, which
    // matters when the tree has changed since the outline asked for the count.
    BKTreeNode* node = treeController_ ? nodeForItem(item) : nullptr;
    if (!node || index < 0 || index >= node->countOfChildNodes())
        return nullptr;
    return VLIOutlineView::itemForNode(node->childNodeAtIndex(index));
}

bool VLIOutlineViewController::outlineViewIsItemExpandable(OutlineView*, OutlineItem item)
{
    BKTreeNode* node = nodeForItem(item);
    return node && canNodeHaveExpansion(node, true);
}

void VLIOutlineViewController::outlineViewChildrenOfItem(OutlineView* view, OutlineItem item,
                                                         std::vector<platform::OutlineChildItem>& children)
{
    // Goes through the counting method so that its conditions (a tree, a node in it, no animated
    // opening above it) hold here too. A positive count also guarantees that nodeForItem() below
    // is not null.
    if (outlineViewNumberOfChildrenOfItem(view, item) <= 0)
        return;
    const std::vector<BKTreeNode*>& nodes = nodeForItem(item)->childNodes();
    children.reserve(nodes.size());
    for (BKTreeNode* child : nodes) {
        // The false is a placeholder; the second loop overwrites it. That loop runs over this list
        // and not over the node's own child vector.
        children.push_back({VLIOutlineView::itemForNode(child), false});
        child->prefetchExpansionFields();
    }
    // Asked once every child is listed (and read ahead), as the outline
    // would ask one by one: an answer may load the child's own children.
    for (platform::OutlineChildItem& child : children)
        child.expandable = canNodeHaveExpansion(VLIOutlineView::nodeForItem(child.item), true);
}

size_t VLIOutlineViewController::outlineViewNumberOfItemsHint(OutlineView*)
{
    // The rows a reload can reach are nodes that exist (a collapsed row's
    // children are made only as it opens, and then the map grows).
    return treeController_ ? size_t(treeController_->countOfObjectsWithNodes()) : 0;
}

// ---- cells and row views ----

QString VLIOutlineViewController::cellIdentifierForItem(BKTreeNode* item) const
{
    // The model object takes precedence and the represented object is the fallback. With neither,
    // the identifier is empty, which makeCellViewForItem() reports as a failure.
    platform::KeyValueObservable* object = item ? item->modelObject() : nullptr;
    if (!object && item)
        object = item->representedObject();
    if (!object)
        return {};
    QString identifier = mapper_ ? mapper_->cellIdentifierForRepresentedObject(object) : QString();
    if (identifier.isEmpty()) {
        // The class name: "VLMTask", "VLMProjectInfo", … (the mappers use the same names).
        identifier = TBDemangledTypeName(typeid(*object));
        // Strips the namespace: in "velloc::VLMTask" the last colon is at index 7, so the text
        // from 8 on, "VLMTask", remains. Without a colon, lastIndexOf() gives -1 and the whole
        // name from 0 is kept.
        identifier = identifier.mid(identifier.lastIndexOf(QLatin1Char(':')) + 1);
    }
    // The suffix is added last, so it applies to the mapper's identifier and to the class name
    // alike. The set is checked against the name without the suffix.
    if (shouldUseColumnarLayout() && cellIdentifiersToSuffixInColumnarLayout().contains(identifier))
        identifier += VLIOutlineViewControllerColumnarCellIdentifierSuffix;
    return identifier;
}

QString VLIOutlineViewController::rowIdentifierForItem(BKTreeNode* item) const
{
    platform::KeyValueObservable* object = item ? item->modelObject() : nullptr;
    if (!object && item)
        object = item->representedObject();
    QString identifier = mapper_ && object ? mapper_->rowIdentifierForRepresentedObject(object) : QString();
    // Unlike the cell identifier this is not left empty for a missing object or mapper: the
    // platform's standard row view key stands in.
    return identifier.isEmpty() ? platform::TableViewRowViewKey : identifier;
}

TableCellView* VLIOutlineViewController::makeCellViewForItem(BKTreeNode* item)
{
    const QString identifier = cellIdentifierForItem(item);
    TableCellView* cell = nullptr;
    // The cast gives null both when no view is registered for the identifier and when the view is
    // of another class, so one check below handles either case.
    if (!identifier.isEmpty() && outlineView_)
        cell = qobject_cast<TableCellView*>(outlineView_->makeViewWithIdentifier(identifier, lifetime()));
    if (!cell) {
        TB_NOTREACHED(QStringLiteral("No cell view for identifier \"%1\"").arg(identifier));
        return nullptr;
    }
    cell->prepareForReuse();
    return cell;
}

void VLIOutlineViewController::configureTableCellView(TableCellView* cell, BKTreeNode* item)
{
    // A cell must not read from a deleted object, so the cell is given no node and shows no
    // content from it. The backtrace records how the row came to ask.
    if (TableCellView::isDeletedOrInvalidatedObject(item->transitivelyRepresentedObject())) {
        TB_RECORD_BACKTRACE("Node with deleted object", shortDescription());
        cell->setNode(nullptr);
        return;
    }
    cell->setNode(item);
}

platform::TableCellView* VLIOutlineViewController::outlineViewViewForItem(OutlineView* view, OutlineItem item)
{
    BKTreeNode* node = VLIOutlineView::nodeForItem(item);
    if (!node || view != outlineView_)
        return nullptr;
    TableCellView* cell = makeCellViewForItem(node);
    if (!cell)
        return nullptr;
    cell->setDelegate(this);
    // Views are recycled by identifier, so a cell can come through here many times. The one-time
    // setup must not be repeated on it, while the delegate, text size and node are set on each
    // pass.
    if (!cell->hasBeenConfigured()) {
        cell->setDraggingDestinationDelegate(outlineView_);
        cell->performOneTimeSetupForDisplayInOutlineView(outlineView_);
    }
    cell->updateDisplayForCurrentContentSizeCategory();
    // The node is given last, when the cell is fully set up. If it has left the tree, the cell is
    // still returned, without being configured for it.
    if (node->inTree())
        configureTableCellView(cell, node);
    return cell;
}

platform::TableRowView* VLIOutlineViewController::makeFallbackRowView()
{
    auto* rowView = new platform::TableRowView;
    rowView->setIdentifier(platform::TableViewRowViewKey);
    return rowView;
}

QString VLIOutlineViewController::outlineViewCellIdentifierForItem(OutlineView* view, OutlineItem item)
{
    BKTreeNode* node = VLIOutlineView::nodeForItem(item);
    return view == outlineView_ && node ? cellIdentifierForItem(node) : QString();
}

platform::TableRowView* VLIOutlineViewController::outlineViewRowViewForItem(OutlineView* view, OutlineItem item)
{
    BKTreeNode* node = VLIOutlineView::nodeForItem(item);
    platform::TableRowView* rowView = nullptr;
    if (view == outlineView_ && node)
        rowView = qobject_cast<platform::TableRowView*>(outlineView_->makeViewWithIdentifier(rowIdentifierForItem(node), lifetime()));
    // The outline gets a row view even when none could be made: a failed lookup is reported and a
    // plain one returned, so the result is not null.
    if (!rowView) {
        TB_NOTREACHED(QStringLiteral("No row view for identifier \"%1\"").arg(node ? rowIdentifierForItem(node) : QString()));
        return makeFallbackRowView();
    }
    if (auto* row = qobject_cast<VLITableRowView*>(rowView)) {
        row->prepareForReuse();
        row->setAppearanceVariant(appearanceVariant_);
    }
    return rowView;
}

void VLIOutlineViewController::outlineViewDidAddRowView(OutlineView* view, platform::TableRowView* rowView, int row)
{
    if (view != outlineView_)
        return;
    if (auto* vliRow = qobject_cast<VLITableRowView*>(rowView))
        vliRow->setAppearanceVariant(appearanceVariant_);
    auto* cell = qobject_cast<TableCellView*>(rowView->cellView());
    BKTreeNode* node = cell ? cell->node() : nullptr;
    // While a row update or a reload is pending, the row's selection is left alone, since row
    // numbers may still shift.
    if (node && row >= 0 && !outlineView_->isRowSelected(row) && boundSelectedNodes_.contains(node)
        && !flags_.updateRowsScheduled && !flags_.needsReloadAfterBatchUpdate) {
        // A row made for a node the tree has selected (inserted, scrolled
        // into view after a reload) joins the rows' selection.
        const bool saved = std::exchange(flags_.selectionChangingDueToBoundSelectedNodes, true);
        // Passing true adds the row to the selection instead of replacing it. The flag marks the
        // change as coming from the tree, so it need not be written back there. Its earlier value
        // is restored afterwards, not plain false, so an enclosing selection change keeps its
        // mark.
        outlineView_->selectRowIndexes({row}, true);
        flags_.selectionChangingDueToBoundSelectedNodes = saved;
    }
    if (node && treeController_) {
        // remove() returns true if the object was waiting in the set and takes it out, so a cloned
        // object is selected the first time its row appears and not on later scrolling. The
        // selection is extended: with A selected and B the clone, the tree ends up with both.
        if (platform::KeyValueObservable* object = cell->representedObject(); object && clonedModelObjectsToSelectOnAppearance_.remove(object)) {
            QSet<BKTreeNode*> selected = treeController_->selectedNodes();
            selected.insert(node);
            treeController_->setSelectedNodes(selected);
        }
    }
    if (cell)
        cell->rowViewAddedToOutlineView();
}

void VLIOutlineViewController::outlineViewDidRemoveRowView(OutlineView* view, platform::TableRowView* rowView, int)
{
    if (view != outlineView_)
        return;
    // Undoes the configuration done when the cell was made, so a cell without a row does not hold
    // on to its node.
    if (auto* cell = qobject_cast<TableCellView*>(rowView->cellView()))
        cell->reset();
}

bool VLIOutlineViewController::outlineViewShouldShowOutlineCellForItem(OutlineView*, OutlineItem item)
{
    BKTreeNode* node = VLIOutlineView::nodeForItem(item);
    if (!treeController_ || !node)
        return true;
    // The tree decides whether the disclosure indicator shows. Without a tree or a node the answer
    // above is true, so the indicator stays visible.
    return treeController_->treeEditorShouldShowDisclosureIndicatorForObject(this, node->transitivelyRepresentedObject());
}

void VLIOutlineViewController::outlineViewDoubleClickedRow(OutlineView* view, int row)
{
    if (view != outlineView_ || row < 0 || !treeController_)
        return;
    // Double-clicking a row begins editing only where the tree also allows the object to be
    // selected.
    BKTreeNode* node = nodeForItem(outlineView_->itemAtRow(row));
    if (node && treeController_->treeEditorAllowsSelectionForRepresentedObject(this, node->representedObject()))
        editNode(node);
}

QString VLIOutlineViewController::outlineViewAccessibleTextForItem(OutlineView*, OutlineItem item)
{
    BKTreeNode* node = VLIOutlineView::nodeForItem(item);
    auto* named = node ? dynamic_cast<VLMNamedObject*>(VLMTreeController::modelObjectOfNode(node)) : nullptr;
    // The project test comes first, so a project is read out by its display name even if it also
    // counts as a named object. Objects that are neither give an empty string.
    if (auto* project = node ? dynamic_cast<VLMProjectInfo*>(VLMTreeController::modelObjectOfNode(node)) : nullptr)
        return project->displayName();
    return named ? named->name() : QString();
}

unsigned VLIOutlineViewController::outlineViewDelegateOperations() const
{
    // Tells the outline which of its optional delegate methods this class answers. The bits must
    // match the methods implemented below and above.
    return VLIOutlineViewDelegateSizeForOutlineCell | VLIOutlineViewDelegateShouldShowOutlineCell;
}

QSize VLIOutlineViewController::outlineViewSizeForOutlineCellAtRow(VLIOutlineView*, int)
{
    // Measured once from a temporary button and reused for all rows, so the outline can ask for
    // each row without creating a widget.
    static const QSize size = platform::OutlineDisclosureButton().sizeHint();
    return size;
}

void VLIOutlineViewController::outlineViewDidBecomeFirstResponder(VLIOutlineView*, bool became)
{
    if (!became || !editingNode_)
        return;
    // The tree is told before the editing node is cleared, because the represented object is read
    // from that node.
    if (treeController_)
        treeController_->objectDidEndEditing(editingNode_->representedObject());
    setEditingNode(nullptr);
}

void VLIOutlineViewController::outlineViewWillReloadData(VLIOutlineView* outlineView)
{
    // A field of a row that is about to go gives the focus back to the outline.
    QWidget* focus = QApplication::focusWidget();
    // Done while the field still exists. If its row were deleted with the focus inside, Qt would
    // choose where focus goes and keyboard commands might no longer reach the outline.
    if (focus && focus != outlineView && outlineView->isAncestorOf(focus))
        outlineView->setFocus();
}

// validateAction and validateMenuItemForOutlineView: VLIOutlineViewControllerCommands.cpp.

platform::Responder* VLIOutlineViewController::supplementalTargetForAction(const QString& action, QObject* sender)
{
    return Responder::supplementalTargetForAction(action, sender);
}

QVariant VLIOutlineViewController::valueForKey(const QString& key) const
{
    // A QSet has no fixed order, so the identifiers are sorted: a set holding "b" and "a" gives
    // the list "a", "b". Equal sets therefore give equal values when saved or compared.
    auto strings = [](const QSet<QString>& set) {
        QStringList list(set.begin(), set.end());
        list.sort();
        return QVariant(list);
    };
    if (key == VLIOutlineViewControllerSelectionStateKey)
        return selectionState_;
    if (key == VLIOutlineViewControllerScrollOffsetStateKey)
        return scrollOffsetState_;
    if (key == VLIOutlineViewControllerExpandedNodeIdentifiersBinding)
        return strings(expandedNodeIdentifiers_);
    if (key == VLIOutlineViewControllerCollapsedNodeIdentifiersBinding)
        return strings(collapsedNodeIdentifiers_);
    if (key == VLIOutlineViewControllerExpandedNoteNodeIdentifiersBinding)
        return strings(expandedNoteNodeIdentifiers_);
    return KeyValueObservable::valueForKey(key);
}

// ---- fonts and theme ----

void VLIOutlineViewController::fontRegistryWillChange(VLIFontRegistry*)
{
    // Prototype cells are laid out with the old fonts, so heights measured with them would be
    // wrong after the change.
    dropPrototypeLayoutCells();
}

void VLIOutlineViewController::fontRegistryDidChange(VLIFontRegistry*)
{
    if (!supportsDynamicType_)
        return;
    // The edit is committed before the reload, which may replace the cell being typed in. Passing
    // false asks for a reload that does not restore the recorded expansion.
    commitEditing();
    scheduleReloadRestoringExpansionState(false);
}

void VLIOutlineViewController::themedAppearanceDidChange(VLIThemedAppearance*)
{
    updateScrollerAppearance();
}

// ---- answers to cells that subclasses give ----

bool VLIOutlineViewController::highlightUsingTextSizeForCellView(TableCellView*, int)
{
    // This and the four methods that follow are placeholders: they report an assertion and return
    // a neutral value. A subclass whose cells ask these questions has to override them.
    TB_NOTREACHED(QStringLiteral("highlightUsingTextSizeForCellView is the content outline's"));
    return false;
}

QStringList VLIOutlineViewController::currentObserverPathsForTableViewCell(TableCellView*)
{
    TB_NOTREACHED(QStringLiteral("currentObserverPathsForTableViewCell is the content outline's"));
    return {};
}

std::optional<int> VLIOutlineViewController::tagLimitForCellView(TableCellView*)
{
    TB_NOTREACHED(QStringLiteral("tagLimitForCellView is the content outline's"));
    return std::nullopt;
}

bool VLIOutlineViewController::shouldShowFullProjectPathForCellView(TableCellView*)
{
    TB_NOTREACHED(QStringLiteral("shouldShowFullProjectPathForCellView is the content outline's"));
    return false;
}

double VLIOutlineViewController::baseIndentForCellView(TableCellView*)
{
    TB_NOTREACHED(QStringLiteral("baseIndentForCellView is the content outline's"));
    return 0;
}

bool VLIOutlineViewController::cellViewCancelOperationShouldSaveEdits(TableCellView*)
{
    // Escape toggles editing and keeps the edit unless the preference says otherwise.
    return outliningShouldToggleEditingWithEscapeKey();
}

} // namespace velloc
