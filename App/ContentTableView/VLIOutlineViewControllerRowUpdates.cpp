// Row updates, reloads and batch updates of the outline view controller: the
// tree's change reports become one row update before the next display (a
// snapshot of the rows at the first change, diffed parent by parent when the
// update runs), or a reload when the snapshot no longer fits; batch updates
// end in at most one reload; row heights are noted before the next display.

#include "App/ContentTableView/ReactiveValues/ReactiveObjectCoalescer.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/ContentTableView/VLIOutlineViewRowDataSnapshot.h"
#include "App/ContentTableView/VLIRowAnimationOperation.h"
#include "App/ContentTableView/VLITableRowView.h"
#include "BKDataTypes/BKTreeNode.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <limits>
#include <set>
#include <tuple>

namespace velloc {

using platform::IndexSet;
using platform::OutlineItem;

namespace {

// One instance serves all controllers of the process. windowsWithoutAnimation counts open brackets
// per window, and an entry is erased when its count reaches zero, so the presence of a key alone
// means that animation is off. The window pointers serve as keys and are not dereferenced.
struct ProcessWideState {
    int batchCount = 0;
    bool performingWithoutAnimation = false;
    QHash<const QWidget*, int> windowsWithoutAnimation;
};

ProcessWideState& processState()
{
    static ProcessWideState state;
    return state;
}

// Runs on every way out of a scope (exceptions included).
template <class Function>
struct ScopeExit {
    // The function must not throw: a destructor is noexcept by default, so an exception leaving it
    // would end the program. When several guards share a scope, the one declared last runs first.
    Function function;
    ~ScopeExit() { function(); }
};
template <class Function>
ScopeExit(Function) -> ScopeExit<Function>;

// Nesting counts are full-width: a bracket may nest as deep as a caller
// likes. An overflow, or a close without an open, is a programming error,
// reported and refused (the count is left as it is).
void enterNesting(int& count, const char* what)
{
    if (count == std::numeric_limits<int>::max()) {
        TB_NOTREACHED(QStringLiteral("%1 nested too deeply").arg(QString::fromLatin1(what)));
        return;
    }
    ++count;
}

void leaveNesting(int& count, const char* what)
{
    if (count <= 0) {
        TB_NOTREACHED(QStringLiteral("%1 ended more often than it began").arg(QString::fromLatin1(what)));
        return;
    }
    --count;
}

// The identity by which the row diff matches old and new children: two different nodes that
// represent the same object count as the same row. The item must not be null, as its node is
// dereferenced.
const void* modelObjectOfItem(OutlineItem item)
{
    return VLIOutlineView::nodeForItem(item)->transitivelyRepresentedObject();
}

} // namespace

// ---- batch updates and animation ----

void VLIOutlineViewController::performBatchUpdatesForAllControllers(const std::function<void()>& block)
{
    int& count = processState().batchCount;
    enterNesting(count, "A class-level batch update");
    {
        // The inner scope lowers the count before the test below, since batchFinishStep does
        // nothing while a batch is open. Only the outermost call finishes: two nested calls go 1,
        // 2, 1, 0, and the controllers are visited at 0. If the block throws, the count still
        // drops but the finish is skipped.
        ScopeExit leave{[&count] { leaveNesting(count, "A class-level batch update"); }};
        if (block)
            block();
    }
    if (count == 0)
        finishBatchesOfLiveControllers();
}

void VLIOutlineViewController::finishBatchesOfLiveControllers()
{
    for (VLIOutlineViewController* controller : liveControllers())
        if (!controller->hasBeenInvalidated())
            controller->batchFinishStep();
}

void VLIOutlineViewController::performBatchUpdates(const std::function<void()>& block)
{
    enterNesting(performingBatchUpdateCount_, "A batch update");
    {
        ScopeExit leave{[this] { leaveNesting(performingBatchUpdateCount_, "A batch update"); }};
        if (block)
            block();
    }
    // Called at every nesting level; batchFinishStep itself checks whether a batch of either kind
    // is still open. A controller's batch inside a class-level one therefore leaves the reload to
    // the class-level end.
    batchFinishStep();
}

bool VLIOutlineViewController::effectivePerformingBatchUpdates() const
{
    return processState().batchCount > 0 || performingBatchUpdateCount_ != 0;
}

void VLIOutlineViewController::batchFinishStep()
{
    if (effectivePerformingBatchUpdates())
        return;
    // Without a root node the flag stays set, and the reload waits for a later finish that has
    // one.
    if (rootNode() && flags_.needsReloadAfterBatchUpdate) {
        flags_.needsReloadAfterBatchUpdate = false;
        flags_.restoreExpansionStateOnNextReload = true;
        flags_.restoreScrollOffsetStateOnNextReload = true;
        // The collected heights are row numbers from before the reload and could name other rows
        // after it.
        cancelScheduledUpdateRowHeights();
        // Declared ahead of the reload so that it runs last, after the cancel below, and also when
        // the reload throws.
        ScopeExit after{[this] { didPerformBatchUpdates(); }};
        reloadData();
        cancelScheduledReload();
    }
    // Outside the condition, because a batch that changed no children may still have postponed row
    // heights.
    applyPostponedHeightInvalidations();
}

void VLIOutlineViewController::performWithoutAnimation(const std::function<void()>& block)
{
    const bool saved = flags_.animationAllowed;
    flags_.animationAllowed = false;
    ScopeExit restore{[this, saved] {
        // The pending row update runs while animation is still off. Were the flag restored first,
        // the update would run before the next display with animation. Inside a batch
        // updateRowsIfNeeded does nothing, and the rows stay pending.
        updateRowsIfNeeded();
        flags_.animationAllowed = saved;
    }};
    if (block)
        block();
}

void VLIOutlineViewController::performWithoutAnimationForAllControllers(const std::function<void()>& block)
{
    const bool saved = processState().performingWithoutAnimation;
    processState().performingWithoutAnimation = true;
    ScopeExit restore{[saved] {
        // The flush comes before the restore for the same reason as in performWithoutAnimation,
        // here for the rows of each live controller. The saved value lets an inner call leave the
        // flag on for the outer one.
        updateRowsOfLiveControllers();
        processState().performingWithoutAnimation = saved;
    }};
    if (block)
        block();
}

void VLIOutlineViewController::windowPerformWithoutAnimation(const QWidget* window, const std::function<void()>& block)
{
    ++processState().windowsWithoutAnimation[window];
    ScopeExit restore{[window] {
        updateRowsOfLiveControllers();
        auto& windows = processState().windowsWithoutAnimation;
        // The window is looked up again because the block may have changed the hash, which can
        // make an earlier iterator or reference invalid. Two nested brackets count 1, 2, 1, 0, and
        // the entry goes at 0.
        if (auto found = windows.find(window); found != windows.end() && --found.value() <= 0)
            windows.erase(found);
    }};
    if (block)
        block();
}

void VLIOutlineViewController::updateRowsOfLiveControllers()
{
    for (VLIOutlineViewController* controller : liveControllers())
        if (!controller->hasBeenInvalidated())
            controller->updateRowsIfNeeded();
}

// Each switch can forbid animation on its own: the controller's, the process's, the window's and
// the outline's. Without an outline only the first two are asked.
bool VLIOutlineViewController::effectiveAnimationAllowed() const
{
    if (!flags_.animationAllowed || processState().performingWithoutAnimation)
        return false;
    if (outlineView_) {
        if (processState().windowsWithoutAnimation.contains(outlineView_->window()))
            return false;
        // The outline's own switch is this platform's "animation context duration".
        if (!outlineView_->animationsEnabled())
            return false;
    }
    return true;
}

platform::TableViewAnimation VLIOutlineViewController::allowedAnimationOptionsForProposedOptions(
    platform::TableViewAnimation proposed) const
{
    return effectiveAnimationAllowed() ? proposed : platform::TableViewAnimation::None;
}

// ---- reloads ----

void VLIOutlineViewController::reloadData()
{
    // The old value is put back rather than false, so a reload within a reload does not end the
    // outer one's state early. The postponed heights come after the inner scope, because
    // applyPostponedHeightInvalidations returns at once while isReloading is set.
    const bool saved = std::exchange(flags_.isReloading, true);
    {
        ScopeExit restore{[this, saved] { flags_.isReloading = saved; }};
        performReloadData();
    }
    applyPostponedHeightInvalidations();
}

void VLIOutlineViewController::performReloadData()
{
    noteExpansionStateChanged();
    if (!outlineView_)
        return;
    // Both flags are copied before the outline reloads, since outlineViewDidReloadData clears them
    // through cancelScheduledReload. The selection snapshot, too, has to be taken while the old
    // rows are still there.
    const bool restoreExpansion = flags_.restoreExpansionStateOnNextReload;
    const bool restoreScrollOffset = flags_.restoreScrollOffsetStateOnNextReload;
    takeVisibleSelectionSnapshotIfNeeded();
    // The reload and the rows its restored expansion opens are one batch:
    // the outline lays out and measures once, the rows it ends with, instead
    // of first making views for and measuring its collapsed top level.
    if (restoreExpansion)
        outlineView_->beginUpdates();
    outlineView_->reloadData();
    if (restoreExpansion) {
        flags_.restoreExpansionStateOnNextReload = false;
        flags_.restoreScrollOffsetStateOnNextReload = false;
        if (BKTreeNode* root = rootNode())
            restoreExpansionStateForChildrenOfNode(root);
        outlineView_->endUpdates();
    }
    // The scroll offset waits until endUpdates has laid out the reopened rows; applied earlier, it
    // would meet an outline that is still collapsed and shorter.
    if (restoreScrollOffset)
        internalRestoreScrollOffsetFromState(scrollOffsetState_);
    syncSelectedTreeNodesToOutlineViewSelectedRowsWithOptions(SyncSelectionPrune);
    scrollPreviouslyVisibleSelectedObjectsToVisible();
    VLIOutlineViewController* master = masterOutlineViewController();
    // While this controller or its master is restoring state, the selection passes through interim
    // values, and these are not announced.
    if (!isRestoringState() && !(master && master->isRestoringState()))
        updateSelectionStateAndNotify(true);
}

void VLIOutlineViewController::scheduleReloadRestoringExpansionState(bool restoreExpansionState)
{
    // Only the first request takes the selection snapshot and queues a block. Later ones can add
    // the wish to restore the expansion but do not take it back: a request with true followed by
    // one with false still restores.
    if (!flags_.reloadScheduled) {
        takeVisibleSelectionSnapshotIfNeeded();
        flags_.reloadScheduled = true;
        // Before the next paint, at the latest on the next turn: no frame
        // shows rows the tree no longer has.
        QPointer<QObject> alive = lifetime();
        platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([this, alive] {
            if (alive)
                reloadDataIfNeeded();
        });
        // The reload replaces all rows, so a pending row update has nothing left to do. Its queued
        // block still runs, finds updateRowsScheduled cleared and returns.
        cancelScheduledUpdateRows();
    }
    if (restoreExpansionState)
        flags_.restoreExpansionStateOnNextReload = true;
}

void VLIOutlineViewController::cancelScheduledReload()
{
    // The queued block is not withdrawn; clearing the flag is what turns it into a no-op in
    // reloadDataIfNeeded.
    flags_.reloadScheduled = false;
    flags_.restoreExpansionStateOnNextReload = false;
    flags_.restoreScrollOffsetStateOnNextReload = false;
}

void VLIOutlineViewController::reloadDataIfNeeded()
{
    // A pending row update counts as well: a caller who needs current rows now gets them by a full
    // reload, after which outlineViewDidReloadData cancels that update.
    if (!flags_.updateRowsScheduled && !flags_.reloadScheduled)
        return;
    takeVisibleSelectionSnapshotIfNeeded();
    reloadData();
}

void VLIOutlineViewController::outlineViewDidReloadData(VLIOutlineView* outlineView)
{
    if (outlineView != outlineView_)
        return;
    // Whoever started the reload, work planned against the old rows is void now: the snapshot, the
    // named parents and the row numbers of the invalidated heights.
    cancelScheduledReload();
    cancelScheduledUpdateRows();
    cancelScheduledUpdateRowHeights();
    // The rows show the tree as it is now.
    releaseRowItems();
    // In a reload of the controller's own, performReloadData may still need the saved offset to
    // restore it, so it is recorded only for reloads started elsewhere.
    if (!flags_.isReloading)
        updateScrollOffsetStateAndNotify(true);
    selectClonedModelObjectsAfterDidReloadData();
}

// ---- coalesced row updates ----

bool VLIOutlineViewController::validateRowData(platform::Error*)
{
    return true;
}

bool VLIOutlineViewController::snapshotRowData(platform::Error* outError)
{
    // The first snapshot is the picture from before the changes. Taking another over it would lose
    // the changes made since from the diff, so a second one is refused as an error.
    if (rowDataSnapshot_)
        return platform::setError(outError, platform::Error(platform::POSIXErrorDomain, 22));
    if (!validateRowData(outError))
        return false;
    rowDataSnapshot_ = VLIOutlineViewRowDataSnapshot::snapshotForOutlineView(outlineView_, outError);
    return rowDataSnapshot_ != nullptr;
}

// True means that no further action is needed: an update is pending, or the request can be
// ignored. False means that no update could be set up, and the caller has to schedule a reload
// instead.
bool VLIOutlineViewController::scheduleUpdateRows()
{
    if (flags_.appIsTerminating || flags_.isSchedulingUpdateRows)
        return true;
    if (flags_.updateRowsScheduled) {
        if (!rowUpdateCoversEveryParent_) {
            // An update of named parents becomes one of every parent. While
            // the rows are as they were at the first report, they are the
            // snapshot that report would have taken; otherwise there is none
            // and the update reloads.
            rowUpdateCoversEveryParent_ = true;
            rowUpdateParents_.clear();
            if (outlineView_ && outlineView_->rowsGeneration() == rowUpdateRowsGeneration_)
                rowDataSnapshot_ = VLIOutlineViewRowDataSnapshot::snapshotForOutlineView(outlineView_, nullptr);
        }
        return true;
    }
    // Set while the rows are validated and recorded, so a change reported from within those steps
    // does not start a second scheduling.
    flags_.isSchedulingUpdateRows = true;
    ScopeExit done{[this] { flags_.isSchedulingUpdateRows = false; }};
    platform::Error error;
    if (!validateRowData(&error)) {
        qWarning().noquote() << QStringLiteral("Couldn't schedule update rows; outline row data is inconsistent: %1")
                                    .arg(error.debugDescription());
        return false;
    }
    if (!snapshotRowData(&error)) {
        qWarning().noquote() << QStringLiteral("Couldn't schedule update rows; unable to snapshot current row data: %1")
                                    .arg(error.debugDescription());
        return false;
    }
    rowUpdateCoversEveryParent_ = true;
    rowUpdateParents_.clear();
    flags_.updateRowsScheduled = true;
    takeVisibleSelectionSnapshotIfNeeded();
    QPointer<QObject> alive = lifetime();
    platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([this, alive] {
        if (alive)
            updateRowsIfNeeded();
    });
    return true;
}

bool VLIOutlineViewController::scheduleUpdateRowsForParent(BKTreeNode* parent)
{
    if (flags_.appIsTerminating || flags_.isSchedulingUpdateRows)
        return true;
    // A null item stands for the top level, be the parent null or the root node.
    OutlineItem item = !parent || parent->isRootNode() ? nullptr : VLIOutlineView::itemForNode(parent);
    if (flags_.updateRowsScheduled) {
        // An update that covers every parent needs no names. Otherwise the set merges repeats:
        // three changes under one project leave one entry and one queued block.
        if (!rowUpdateCoversEveryParent_)
            rowUpdateParents_.insert(item);
        return true;
    }
    if (!outlineView_)
        return scheduleUpdateRows();
    flags_.isSchedulingUpdateRows = true;
    ScopeExit done{[this] { flags_.isSchedulingUpdateRows = false; }};
    platform::Error error;
    if (!validateRowData(&error)) {
        qWarning().noquote() << QStringLiteral("Couldn't schedule update rows; outline row data is inconsistent: %1")
                                    .arg(error.debugDescription());
        return false;
    }
    // No snapshot of every row: the outline keeps the previous children of
    // the parents named until the update tells it, which its rows
    // generation vouches for.
    rowUpdateCoversEveryParent_ = false;
    rowUpdateParents_.clear();
    rowUpdateParents_.insert(item); // nullptr: the top level
    // Stands in for a snapshot: if the outline's generation differs when the update runs, its rows
    // are no longer those seen here, and performUpdateRows reloads instead.
    rowUpdateRowsGeneration_ = outlineView_->rowsGeneration();
    flags_.updateRowsScheduled = true;
    takeVisibleSelectionSnapshotIfNeeded();
    QPointer<QObject> alive = lifetime();
    platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([this, alive] {
        if (alive)
            updateRowsIfNeeded();
    });
    return true;
}

void VLIOutlineViewController::cancelScheduledUpdateRows()
{
    flags_.updateRowsScheduled = false;
    rowDataSnapshot_.reset();
    nodesWithModifiedHasChildrenProperty_.clear();
    rowUpdateParents_.clear();
    rowUpdateCoversEveryParent_ = true;
}

void VLIOutlineViewController::updateRowsIfNeeded()
{
    // Inside a batch the flag is left set, so the update stays pending instead of being lost.
    if (!flags_.updateRowsScheduled || flags_.appIsTerminating || effectivePerformingBatchUpdates())
        return;
    performUpdateRows();
}

void VLIOutlineViewController::performUpdateRows()
{
    takeVisibleSelectionSnapshotIfNeeded();
    // All pending state moves into locals and is reset before any work starts, so a change
    // reported while this update runs can schedule a new one. The explicit clear() calls are
    // needed because a moved-from container is valid but its content is unspecified.
    std::unique_ptr<VLIOutlineViewRowDataSnapshot> snapshot = std::move(rowDataSnapshot_);
    const std::unordered_set<OutlineItem> reloadingItems = std::move(nodesWithModifiedHasChildrenProperty_);
    nodesWithModifiedHasChildrenProperty_.clear();
    const bool everyParent = rowUpdateCoversEveryParent_;
    std::unordered_set<OutlineItem> namedParents = std::move(rowUpdateParents_);
    rowUpdateParents_.clear();
    rowUpdateCoversEveryParent_ = true;
    flags_.updateRowsScheduled = false;

    platform::Error error;
    // Both tests ask whether the outline still has the rows of the first report, one through the
    // snapshot, the other through the generation number. A diff against any other rows would
    // produce operations with wrong indexes.
    const bool rowsAsSeen = everyParent ? VLIOutlineViewRowDataSnapshot::isValidSnapshot(snapshot.get(), outlineView_, nullptr)
                                        : outlineView_ && outlineView_->rowsGeneration() == rowUpdateRowsGeneration_;
    if (!outlineView_ || !rowsAsSeen || !validateRowData(&error)) {
        reloadData();
        return;
    }

    // One diff per parent that had rows, the top level first, then breadth
    // first through the snapshot; the subtrees of removed rows are left out.
    const VLIOutlineViewAnimationOptions options = VLIOutlineViewAnimationOperation::animationOptionsForOutlineViewController(*this);
    std::unique_ptr<VLIOutlineViewAnimationOperationContext> context =
        VLIOutlineViewAnimationOperationContext::contextWithOutlineView(outlineView_);
    VLIOutlineViewAnimationOperation::OperationList operations;
    const std::vector<OutlineItem> none;
    // Kept outside the lambda because `previous` points into it; each call overwrites it with the
    // children of the next parent.
    std::vector<OutlineItem> previousInOutline;
    auto diff = [&](OutlineItem previousParent) {
        const std::vector<OutlineItem>* previous = nullptr;
        if (everyParent) {
            previous = snapshot->visibleChildItemsForItem(previousParent);
        } else {
            previousInOutline = outlineView_->visibleChildItemsOfItem(previousParent);
            previous = &previousInOutline;
        }
        // The context knows which node took the place of an old one only after the diff of the
        // level above. Parents must therefore be diffed before their children. For a parent that
        // is no longer in the tree, `current` stays empty.
        OutlineItem currentParent = previousParent ? context->currentItemForPreviousItem(previousParent) : nullptr;
        BKTreeNode* parentNode = nodeForItem(currentParent);
        std::vector<OutlineItem> current;
        if (parentNode && parentNode->inTree()) {
            const std::vector<BKTreeNode*>& children = parentNode->childNodes();
            current.assign(children.begin(), children.end());
        }
        auto parentOperations = VLIOutlineViewAnimationOperation::animationOperationsForParentItem(
            currentParent, previous ? *previous : none, current, modelObjectOfItem, reloadingItems, options, *context);
        for (auto& operation : parentOperations)
            operations.push_back(std::move(operation));
    };
    if (everyParent) {
        diff(nullptr);
        snapshot->enumerateRowDataBreadthFirst([&](const VLIOutlineViewSnapshotRowRecord& record, bool&) {
            OutlineItem item = record.item();
            if (context->animationOperationWillRemoveItem(item))
                return;
            // A row that showed no children has no previous children to diff;
            // its children are the outline's business once it expands.
            if (!record.isExpanded() && !outlineView_->isItemExpanded(item))
                return;
            diff(item);
        });
    } else {
        // The same walk over the parents that can differ: those the tree
        // named, those of rows whose disclosure changes, and rows replaced
        // by a new node of the same object (their previous children are
        // diffed with the new node's), by depth and then by row. The others
        // have the children they had: their diffs would be empty.
        bool topLevel = namedParents.count(nullptr) > 0;
        // A row whose disclosure changes is reloaded by the diff of its parent, so its parent is
        // what has to be visited. No parent in the outline means the top level.
        for (OutlineItem item : reloadingItems)
            topLevel = topLevel || !outlineView_->parentForItem(item);
        if (topLevel)
            diff(nullptr);
        // Sorted by level, then row, with duplicates merged: (1, 4), (0, 3) and (1, 1) are visited
        // as (0, 3), (1, 1), (1, 4). Nothing has been applied to the outline yet, so levels and
        // rows are those from before the update throughout the walk.
        std::set<std::tuple<int, int, OutlineItem>> pending;
        auto add = [&](OutlineItem item) {
            if (!item)
                return;
            const int row = outlineView_->rowForItem(item);
            if (row >= 0)
                pending.emplace(outlineView_->levelForItem(item), row, item);
        };
        for (OutlineItem item : namedParents)
            add(item);
        for (OutlineItem item : reloadingItems)
            add(outlineView_->parentForItem(item));
        // Remembers how far the growing list of operations has been searched, so each operation is
        // examined once over all calls of addReplacedRows.
        size_t scanned = 0;
        auto addReplacedRows = [&] {
            for (; scanned < operations.size(); ++scanned) {
                if (operations[scanned]->kind() != VLIOutlineViewAnimationOperation::Kind::Reload)
                    continue;
                auto* reload = static_cast<const VLIOutlineViewReloadAnimationOperation*>(operations[scanned].get());
                if (reload->previousItem() != reload->currentItem())
                    add(reload->previousItem());
            }
        };
        // The top-level diff may already have replaced rows, and these have to be in the set
        // before the loop starts.
        addReplacedRows();
        while (!pending.empty()) {
            // The item is copied and its entry erased before the diff, since addReplacedRows may
            // insert into the set. A row replaced by that diff lies one level deeper and so sorts
            // behind the rows still waiting on this level.
            OutlineItem item = std::get<2>(*pending.begin());
            pending.erase(pending.begin());
            if (context->animationOperationWillRemoveItem(item) || !outlineView_->isItemExpanded(item))
                continue;
            diff(item);
            addReplacedRows();
        }
    }

    ReactiveObjectCoalescer::performCoalescedReactions();

    const bool animationsWereEnabled = outlineView_->animationsEnabled();
    if (!effectiveAnimationAllowed())
        outlineView_->setAnimationsEnabled(false);
    {
        flags_.isUpdatingRows = true;
        // Running the operations may destroy the outline; the guarded pointer then turns null, and
        // the cleanup leaves the view alone. With the view alive, endUpdates has to come before
        // the animation switch is put back, so that the whole update runs under the setting chosen
        // for it.
        QPointer<VLIOutlineView> view = outlineView_;
        ScopeExit done{[this, view, animationsWereEnabled] {
            nodeBeingExpandedForAnimatedInsertion_ = nullptr;
            if (view) {
                view->endUpdates();
                view->setAnimationsEnabled(animationsWereEnabled);
            }
            flags_.isUpdatingRows = false;
        }};
        outlineView_->beginUpdates();
        for (const auto& operation : operations)
            operation->runOperationInOutlineView(outlineView_);
        // The rows that came in take their expansion; expanding one inserts
        // its children as rows of the same update.
        std::vector<BKTreeNode*> arrived;
        // A second pass, after all operations have run. Insert indexes are looked up among the
        // parent's present children, and the bounds check skips an index the tree no longer has.
        // Reloaded rows are included because they may stand for a new node or have just gained
        // children.
        for (const auto& operation : operations) {
            if (operation->kind() == VLIOutlineViewAnimationOperation::Kind::Insert) {
                auto* insert = static_cast<const VLIOutlineViewInsertAnimationOperation*>(operation.get());
                BKTreeNode* parent = nodeForItem(insert->parentItem());
                if (!parent || !parent->inTree())
                    continue;
                for (int index : insert->itemIndexes())
                    if (index < parent->countOfChildNodes())
                        arrived.push_back(parent->childNodeAtIndex(index));
            } else if (operation->kind() == VLIOutlineViewAnimationOperation::Kind::Reload) {
                auto* reload = static_cast<const VLIOutlineViewReloadAnimationOperation*>(operation.get());
                arrived.push_back(VLIOutlineView::nodeForItem(reload->currentItem()));
            }
        }
        if (BKTreeNode* root = rootNode()) {
            nodeBeingExpandedForAnimatedInsertion_ = root;
            restoreExpansionStateOfNodes(arrived);
        }
    }
    // Rows that gained or lost their children get their disclosure button
    // as the batch's layout left them.
    if (outlineView_)
        for (OutlineItem item : reloadingItems)
            if (BKTreeNode* node = VLIOutlineView::nodeForItem(item); node->inTree())
                outlineView_->rebuildInvalidatedRowForItem(node);
    // Only now can removed nodes go: until the update ended, the outline and the operations could
    // still refer to them by plain pointer.
    releaseRowItems();
    didPerformCoalescedRowUpdate();
    // Pruning follows the row changes so that the selection is matched against the final rows, and
    // only the pruned selection is announced.
    syncSelectedTreeNodesToOutlineViewSelectedRowsWithOptions(SyncSelectionPrune);
    updateSelectionStateAndNotify(true);
    scrollPreviouslyVisibleSelectedObjectsToVisible();
    applyPostponedHeightInvalidations();
}

void VLIOutlineViewController::didPerformCoalescedRowUpdate()
{
    updateScrollOffsetStateAndNotify(true);
    clonedModelObjectsToSelectOnAppearance_.clear();
}

// ---- what the tree reports ----

void VLIOutlineViewController::updateForChildrenChange(const char* operation)
{
    updateForChildrenChangeOfParent(nullptr, operation);
}

// `parent` none: any parent may have changed.
void VLIOutlineViewController::updateForChildrenChangeOfParent(BKTreeNode* parent, const char* operation)
{
    noteExpansionStateChanged();
    if (flags_.appIsTerminating)
        return;
    if (effectivePerformingBatchUpdates()) {
        // The rows stay as they are until the batch's reload.
        if (expansionDebugging())
            expansionLog(QStringLiteral("Setting _flags.needsReloadAfterBatchUpdate in %1").arg(QString::fromLatin1(operation)));
        flags_.needsReloadAfterBatchUpdate = true;
        return;
    }
    if (flags_.isReloading)
        return;
    // A null parent asks for an update of every parent, whereas the root node is a named parent
    // and covers just the top level. With a reload already scheduled, the call below merely adds
    // the wish to restore the expansion.
    if (!flags_.reloadScheduled && (parent ? scheduleUpdateRowsForParent(parent) : scheduleUpdateRows()))
        return;
    scheduleReloadRestoringExpansionState(true);
}

void VLIOutlineViewController::treeControllerChildNodesOfNodeWillRemoveChildNodes(BKTreeController*, BKTreeNode*,
                                                                                  const std::vector<BKTreeNode*>& removed)
{
    // The outline may show them (and rows below them) until it is brought
    // up to date; the tree lets go of them when its report ends.
    for (BKTreeNode* node : removed)
        node->apply([this](BKTreeNode* below) {
            // The whole subtree is held, not just the removed node, because its descendants may
            // have rows too. releaseRowItems lets go of them after the row update or the reload.
            rowItemsKeptAlive_.push_back(below->shared_from_this());
            return BKTreeNodeApplyResult::Continue;
        });
}

void VLIOutlineViewController::treeControllerWillSetModelChildren(BKTreeController*, BKTreeNode* node,
                                                                  const std::vector<platform::KeyValueObservable*>&,
                                                                  const std::vector<BKTreeNode*>&)
{
    // Reported before the children are replaced, so the snapshot or generation recorded here
    // belongs to the old rows. The later report from treeControllerDidSetModelChildren joins the
    // same pending update.
    updateForChildrenChangeOfParent(node, "treeControllerWillSetModelChildren");
}

void VLIOutlineViewController::treeControllerChildNodesOfNode(BKTreeController*, BKTreeNode* node, platform::KeyValueChangeKind,
                                                              const std::vector<qsizetype>&, bool)
{
    updateForChildrenChangeOfParent(node, "treeControllerChildNodesOfNode");
}

void VLIOutlineViewController::treeControllerNodeDidReorderChildNodes(BKTreeController*, BKTreeNode* node,
                                                                      const std::vector<BKTreeNode*>&,
                                                                      const std::vector<BKTreeNode*>&,
                                                                      const std::vector<BKChildNodeMove>&)
{
    updateForChildrenChangeOfParent(node, "treeControllerNodeDidReorderChildNodes");
}

void VLIOutlineViewController::treeControllerDidSetModelChildren(BKTreeController*, BKTreeNode* node,
                                                                 const std::vector<platform::KeyValueObservable*>&,
                                                                 const std::vector<BKTreeNode*>&,
                                                                 const std::vector<BKTreeNode*>&)
{
    updateForChildrenChangeOfParent(node, "treeControllerDidSetModelChildren");
}

void VLIOutlineViewController::noteObject(TDOObject* object, const QString& key, const QVariant& fromValue,
                                          const QVariant& toValue)
{
    if (!treeController_ || !rootNode() || flags_.appIsTerminating)
        return;
    const bool childrenCount = key == VLMTreeObjectChildrenCount;
    const bool affectsHeight = !childrenCount && keysAffectingRowHeight().contains(key);
    if (!childrenCount && !affectsHeight)
        return;
    for (BKTreeNode* node : treeController_->nodesForObject(object)) {
        if (childrenCount) {
            // Only a step between none and some changes the disclosure button: 0 to 3 or 2 to 0
            // counts, 2 to 5 does not. The update is asked for the parent, since the row is one of
            // the parent's children, and the node is then marked for a reload within it.
            if ((fromValue.toLongLong() == 0) != (toValue.toLongLong() == 0) && !flags_.isRestoringExpansionState) {
                if (scheduleUpdateRowsForParent(node->parentNode()))
                    nodesWithModifiedHasChildrenProperty_.insert(VLIOutlineView::itemForNode(node));
                else
                    scheduleReloadRestoringExpansionState(true);
            }
            continue;
        }
        if (!outlineView_)
            return;
        const int row = node->isRootNode() ? -1 : outlineView_->rowForItem(node);
        // A row with a view refreshes itself (its cell watches its object).
        if (row < 0 || outlineView_->rowViewAtRow(row, false))
            continue;
        // Invalid and null values both count as missing, so going from one to the other does not
        // remeasure the row.
        const bool fromMissing = !fromValue.isValid() || fromValue.isNull();
        const bool toMissing = !toValue.isValid() || toValue.isNull();
        if ((fromMissing && toMissing) || fromValue == toValue)
            continue;
        // A closed note takes no part in the row's height, so its text can change without a new
        // measurement.
        if (key == VLMNamedObjectNote && !isNodeNoteExpanded(node))
            continue;
        ReactiveObjectCoalescer::performCoalescedReactions();
        noteHeightOfRowsNow({row});
    }
}

void VLIOutlineViewController::processDeletedObjects(const QSet<TDOObject*>& objects)
{
    if (objects.isEmpty() || !outlineView_)
        return;
    auto isDeleted = [&](TableCellView* cell) {
        auto* object = cell ? dynamic_cast<TDOObject*>(cell->representedObject()) : nullptr;
        return object && objects.contains(object);
    };
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != outlineView_ && outlineView_->isAncestorOf(focus)) {
        // Climbs from the focused widget to the nearest cell and stops there. If that cell shows a
        // deleted object, its editing is discarded before the loop below tells cells to let go of
        // their objects.
        for (QWidget* up = focus; up && up != outlineView_; up = up->parentWidget()) {
            if (auto* cell = qobject_cast<TableCellView*>(up)) {
                if (isDeleted(cell))
                    discardEditing();
                break;
            }
        }
    }
    outlineView_->enumerateAvailableRowViews([&](platform::TableRowView* rowView, int) {
        auto* cell = qobject_cast<TableCellView*>(rowView->cellView());
        if (!isDeleted(cell))
            return;
        // The snapshot is installed while the cell still has its object; after the next call the
        // cell could no longer draw it.
        if (auto* row = qobject_cast<VLITableRowView*>(rowView))
            row->installSnapshotView();
        cell->representedObjectWillBeDeleted();
    });
}

// ---- row heights ----

void VLIOutlineViewController::invalidateHeightForRow(int row)
{
    if (row < 0)
        return;
    // The row moves or is made again while a batch, a reload or a row update
    // is pending: its node waits, and its height is noted once that is over.
    if (effectivePerformingBatchUpdates() || flags_.isReloading || flags_.updateRowsScheduled) {
        postponeHeightOfRow(row);
        return;
    }
    invalidatedHeightRows_.insert(row);
    scheduleUpdateRowHeights();
}

// Row numbers shift while changes are pending, so the row is remembered by its node. The weak
// pointer does not keep a removed node alive, and the set beside the list only filters out
// repeats; the two are cleared together.
void VLIOutlineViewController::postponeHeightOfRow(int row)
{
    OutlineItem item = outlineView_ ? outlineView_->itemAtRow(row) : nullptr;
    if (!item)
        return;
    BKTreeNode* node = VLIOutlineView::nodeForItem(item);
    if (!node->inTree() || heightNodesPostponedSet_.contains(node))
        return;
    heightNodesPostponedSet_.insert(node);
    heightNodesPostponed_.push_back(node->weak_from_this());
}

void VLIOutlineViewController::applyPostponedHeightInvalidations()
{
    if (heightNodesPostponed_.empty() || !outlineView_)
        return;
    if (effectivePerformingBatchUpdates() || flags_.isReloading || flags_.updateRowsScheduled)
        return;
    // The list is emptied before any height is noted, so a row postponed again during that work
    // starts a new list. Nodes that have died, left the tree or have no row are passed over.
    const std::vector<std::weak_ptr<BKTreeNode>> nodes = std::move(heightNodesPostponed_);
    heightNodesPostponed_.clear();
    heightNodesPostponedSet_.clear();
    for (const std::weak_ptr<BKTreeNode>& weak : nodes) {
        std::shared_ptr<BKTreeNode> node = weak.lock();
        if (!node || !node->inTree())
            continue;
        if (int row = outlineView_->rowForItem(node.get()); row >= 0)
            invalidatedHeightRows_.insert(row);
    }
    if (invalidatedHeightRows_.empty())
        return;
    // Nothing is queued here: the flag is set because updateRowHeightsIfNeeded returns without it,
    // and the call follows at once.
    flags_.updateRowHeightsScheduled = true;
    updateRowHeightsIfNeeded();
}

void VLIOutlineViewController::scheduleUpdateRowHeights()
{
    if (flags_.updateRowHeightsScheduled)
        return;
    flags_.updateRowHeightsScheduled = true;
    QPointer<QObject> alive = lifetime();
    platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([this, alive] {
        if (alive)
            updateRowHeightsIfNeeded();
    });
}

void VLIOutlineViewController::cancelScheduledUpdateRowHeights()
{
    flags_.updateRowHeightsScheduled = false;
    // The rows are dropped along with the flag; a caller that still needs them has to copy or
    // postpone them first, as updateRowHeightsIfNeeded does.
    invalidatedHeightRows_.clear();
}

void VLIOutlineViewController::updateRowHeightsIfNeeded()
{
    if (!flags_.updateRowHeightsScheduled)
        return;
    if (flags_.appIsTerminating) {
        cancelScheduledUpdateRowHeights();
        return;
    }
    if (flags_.updateRowsScheduled || effectivePerformingBatchUpdates() || flags_.isReloading || !outlineView_) {
        // Kept for when the rows are settled, not dropped: a value-only
        // change (a growing note) would otherwise keep its old height.
        for (int row : invalidatedHeightRows_)
            postponeHeightOfRow(row);
        cancelScheduledUpdateRowHeights();
        return;
    }
    IndexSet rows;
    const int count = outlineView_->numberOfRows();
    for (int row : invalidatedHeightRows_) {
        // The break relies on ascending order: with 10 rows, 2, 9 and 12 leave 2 and 9.
        if (row >= count)
            break;
        rows.insert(row);
    }
    // Cleared before the heights are noted, so a row invalidated during the measuring is scheduled
    // afresh instead of being wiped out here.
    cancelScheduledUpdateRowHeights();
    noteHeightOfRowsNow(rows);
}

void VLIOutlineViewController::noteHeightOfRowsNow(const IndexSet& rows)
{
    if (rows.empty() || !outlineView_)
        return;
    outlineView_->beginUpdates();
    outlineView_->noteHeightOfRowsWithIndexesChanged(rows);
    outlineView_->endUpdates();
}

void VLIOutlineViewController::cellViewWantsHeightRefresh(TableCellView* cell, bool animated)
{
    // Requests from a cell that is not inside this controller's outline, or has no node, are
    // ignored, as there is no row to measure for them.
    if (!cell || !outlineView_ || cell->enclosingOutlineView() != outlineView_ || !cell->node())
        return;
    const int row = outlineView_->rowForItem(cell->node());
    if (row < 0)
        return;
    if (animated && effectiveAnimationAllowed() && !effectivePerformingBatchUpdates() && !flags_.isReloading) {
        // An animated change takes effect now instead of before the next display. Heights already
        // waiting go first, in an update of their own.
        updateRowHeightsIfNeeded();
        noteHeightOfRowsNow({row});
        return;
    }
    invalidateHeightForRow(row);
}

void VLIOutlineViewController::outlineRowInvalidatingPropertiesChangedInCellView(TableCellView* cell)
{
    if (cell && outlineView_ && cell->enclosingOutlineView() == outlineView_ && cell->node())
        outlineView_->rebuildInvalidatedRowForItem(cell->node());
}

} // namespace velloc
