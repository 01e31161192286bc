// Selection of the outline view controller: the tree controller's selected
// nodes and the outline's selected rows kept in step both ways without
// feedback, the selection kept in view across updates, selection-change
// brackets, the scroll position, and the restorable window state.

#include "App/ContentTableView/VLIOutlineViewController.h"

#include "BKDataTypes/BKTreeNode.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Trees/VLMPersistentIdentifierPaths.h"

#include <QPointer>
#include <limits>

namespace velloc {

using platform::IndexSet;
using platform::OutlineItem;

namespace {

// Calls the function from the destructor, so it also runs on an early return or an exception.
// Brace initialisation builds it in place, so no copy exists that could run the function twice.
template <class Function>
struct ScopeExit {
    Function function;
    ~ScopeExit() { function(); }
};
// Aggregates get no implicit deduction from braces before C++20, so this guide lets a lambda be
// passed without naming its type.
template <class Function>
ScopeExit(Function) -> ScopeExit<Function>;

// A flag set for the length of a scope and put back after it.
struct FlagScope {
    // Keeps the previous value instead of assuming false, so an inner scope on the same flag ends
    // without clearing the outer one. The flag must be a real bool, as a reference cannot bind to
    // a bit-field.
    FlagScope(bool& flag, bool value) : flag_(flag), saved_(std::exchange(flag, value)) {}
    ~FlagScope() { flag_ = saved_; }
    bool& flag_;
    bool saved_;
};

} // namespace

// ---- the binding of the tree's selection ----

void VLIOutlineViewController::setBoundSelectedNodes(const QSet<BKTreeNode*>& nodes)
{
    // An unchanged set ends here without a notification, which stops the echo when the outline and
    // the tree report the same selection to each other.
    if (nodes == boundSelectedNodes_)
        return;
    const QSet<BKTreeNode*> old = boundSelectedNodes_;
    // With one node on either side, both rows change (the single selection
    // moved); otherwise only the nodes that came or went.
    QSet<BKTreeNode*> changed;
    // Going from {A,B,C} to {B,C,D} leaves {A,D}. Going from {A} to {A,B} takes the other branch
    // and keeps both, because A turns from a single selection into part of a multiple one and its
    // cell must hear of it.
    if (old.size() != 1 && nodes.size() != 1) {
        changed = old;
        changed.unite(nodes);
        QSet<BKTreeNode*> kept = old;
        kept.intersect(nodes);
        changed.subtract(kept);
    } else {
        changed = old;
        changed.unite(nodes);
    }
    willChangeValueForKey(VLIOutlineViewControllerSelectedNodesBinding);
    boundSelectedNodes_ = nodes;
    didChangeValueForKey(VLIOutlineViewControllerSelectedNodesBinding);

    // Rows are left alone when the change came from the outline itself, and while a row update,
    // batch or reload is pending. Options of 0 mean that nodes without a row stay selected in the
    // tree.
    if (!flags_.selectionChangingDueToBoundSelectedNodes && !flags_.updateRowsScheduled && !effectivePerformingBatchUpdates()
        && !flags_.reloadScheduled)
        syncSelectedTreeNodesToOutlineViewSelectedRowsWithOptions(0);

    if (!outlineView_)
        return;
    // Counts the whole new selection, including nodes that have no row at present.
    const bool multiSelection = nodes.size() >= 2;
    for (BKTreeNode* node : std::as_const(changed)) {
        // Nodes from the old selection may have left the tree since, so this is checked before the
        // outline is asked for their row.
        if (!node->inTree())
            continue;
        const int row = outlineView_->rowForItem(node);
        if (row < 0)
            continue;
        if (TableCellView* cell = outlineView_->tableCellViewAtRow(row, false))
            cell->noteSelectionStatusChangedForRow(row, multiSelection);
    }

    // Past this point the work is about row heights, which follow the selection only when text
    // folds, metadata varies in height or notes expand by themselves.
    const bool autoExpandsNotes = supportsAutoExpandingNotesInRows();
    if (!shouldFoldText() && !supportsVariableHeightMetadataInRows() && !autoExpandsNotes)
        return;
    QSet<BKTreeNode*> needingHeights = changed;
    if (autoExpandsNotes) {
        autoExpandNotesForSelectionChange(changed, nodes);
        // Nodes that stayed selected are not in the changed set, yet the call above may have
        // altered their notes too, so they are measured again.
        needingHeights.unite(nodes);
    }
    for (BKTreeNode* node : std::as_const(needingHeights)) {
        if (!node->inTree())
            continue;
        if (const int row = outlineView_->rowForItem(node); row >= 0)
            invalidateHeightForRow(row);
    }
}

// Keeps a note open just for a node that is the sole selection. With none or several selected, the
// changed and the selected nodes are all collapsed: going from {A} to {A,B} closes the note of A.
void VLIOutlineViewController::autoExpandNotesForSelectionChange(const QSet<BKTreeNode*>& changed,
                                                                 const QSet<BKTreeNode*>& selected)
{
    // Restoring a window state sets the notes without animation.
    const bool animated = flags_.animationAllowed && !flags_.isRestoringState;
    BKTreeNode* expanding = selected.size() == 1 ? *selected.begin() : nullptr;
    QSet<BKTreeNode*> collapsing = changed;
    if (!expanding)
        collapsing.unite(selected);
    collapsing.remove(expanding);
    for (BKTreeNode* node : std::as_const(collapsing))
        if (node->inTree())
            setNodeNoteAutoExpanded(node, false, animated);
    if (expanding && expanding->inTree())
        setNodeNoteAutoExpanded(expanding, true, animated);
}

void VLIOutlineViewController::selectObjects(const std::vector<platform::KeyValueObservable*>& objects)
{
    if (treeController_)
        treeController_->setSelectedNodes(treeController_->nodesForObjects(objects));
}

// Pushes the bound nodes to the outline's rows. With SyncSelectionPrune, nodes that have no row
// are also dropped from the tree controller's selection.
void VLIOutlineViewController::syncSelectedTreeNodesToOutlineViewSelectedRowsWithOptions(unsigned options)
{
    if (!outlineView_)
        return;
    // While this is set, outlineViewSelectionDidChange does not write the rows back to the tree.
    // Otherwise a node without a row would be lost from the selection even when pruning was not
    // asked for.
    FlagScope changing(flags_.selectionChangingDueToBoundSelectedNodes, true);
    IndexSet rows;
    QSet<BKTreeNode*> shown;
    for (BKTreeNode* node : std::as_const(boundSelectedNodes_)) {
        if (!node->inTree())
            continue;
        if (const int row = outlineView_->rowForItem(node); row >= 0) {
            rows.insert(row);
            shown.insert(node);
        }
    }
    // Comparing first avoids a needless selection change in the outline.
    if (rows != outlineView_->selectedRowIndexes())
        outlineView_->selectRowIndexes(rows, false);
    // With A and B bound but only A having a row, the tree controller is given {A}. The flag is
    // still set here, so a resulting setBoundSelectedNodes does not start another sync.
    if ((options & SyncSelectionPrune) && shown != boundSelectedNodes_ && treeController_)
        treeController_->setSelectedNodes(shown);
}

// ---- the outline's selection ----

bool VLIOutlineViewController::outlineViewSelectionShouldChange(platform::OutlineView*)
{
    // While an edit is scheduled the selection is held as it is, so the edit does not find another
    // row selected.
    return !flags_.editNodeScheduled;
}

IndexSet VLIOutlineViewController::outlineViewSelectionIndexesForProposedSelection(platform::OutlineView*,
                                                                                   const IndexSet& proposed)
{
    if (flags_.editNodeScheduled)
        return {};
    // A proposal to select nothing during editing is replaced by the edited node's row, so the
    // node being edited stays selected. If it has no row, the empty proposal passes.
    if (editingNode_ && proposed.empty() && outlineView_) {
        if (const int row = outlineView_->rowForItem(editingNode_.get()); row >= 0)
            return {row};
    }
    return proposed;
}

void VLIOutlineViewController::outlineViewSelectionDidChange(platform::OutlineView* view)
{
    if (view != outlineView_)
        return;
    // Three cases must not write to the tree: the change came from the tree, a bracket is open and
    // will write once when it closes, or rows are being updated and their indexes are in flux.
    if (!flags_.selectionChangingDueToBoundSelectedNodes && coalescingSelectedRowsCount_ == 0 && !flags_.isUpdatingRows) {
        QSet<BKTreeNode*> nodes;
        for (int row : outlineView_->selectedRowIndexes())
            if (OutlineItem item = outlineView_->itemAtRow(row))
                nodes.insert(VLIOutlineView::nodeForItem(item));
        setSelectedNodesThroughBinding(nodes);
    }
    // This part runs even when the tree was not written. During a restore, here or in the master,
    // it is skipped, since recording the live selection would overwrite the restored paths,
    // including those whose nodes were not found.
    VLIOutlineViewController* master = masterOutlineViewController();
    if (!isRestoringState() && !(master && master->isRestoringState()))
        updateSelectionStateAndNotify(true);
}

// ---- selection state ----

void VLIOutlineViewController::setSelectionState(const QVariantMap& state, bool notify)
{
    // The separate flag tells a state never set from an empty one, so the first call is recorded
    // even if the map is empty.
    if (hasSelectionState_ && state == selectionState_)
        return;
    if (notify)
        willChangeValueForKey(VLIOutlineViewControllerSelectionStateKey);
    selectionState_ = state;
    hasSelectionState_ = true;
    if (notify)
        didChangeValueForKey(VLIOutlineViewControllerSelectionStateKey);
}

void VLIOutlineViewController::updateSelectionStateAndNotify(bool notify)
{
    QVariantMap state;
    // The sorted list gives the paths a steady order, which a QSet would not, so setSelectionState
    // can recognise an unchanged selection. Without a tree controller an empty list is stored.
    state.insert(VLMPerspectiveStateSelectedPathsKey,
                 treeController_ ? VLMPersistentIdentifierPathsForNodes(treeController_->sortedSelectedNodes()) : QVariantList());
    setSelectionState(state, notify);
}

// ---- keeping the selection in view across updates ----

void VLIOutlineViewController::takeVisibleSelectionSnapshotIfNeeded()
{
    if (!preservesVisibleSelectionAcrossUpdates()) {
        selectedObjectsInVisibleRowsSnapshot_.reset();
        return;
    }
    // An existing snapshot is kept, so with several updates in a row the first one decides what
    // was visible, until the scroll method below consumes it.
    if (selectedObjectsInVisibleRowsSnapshot_ || !outlineView_)
        return;
    // Represented objects are stored instead of rows or nodes, because an update can renumber rows
    // and replace nodes.
    QSet<platform::KeyValueObservable*> objects;
    const auto [first, count] = outlineView_->rowsInRect(outlineView_->visibleRect());
    for (int row : outlineView_->selectedRowIndexes()) {
        // The range is half open: with first 10 and count 5, rows 10 to 14 qualify.
        if (row < first || row >= first + count)
            continue;
        OutlineItem item = outlineView_->itemAtRow(row);
        if (platform::KeyValueObservable* object = item ? VLIOutlineView::nodeForItem(item)->transitivelyRepresentedObject() : nullptr)
            objects.insert(object);
    }
    selectedObjectsInVisibleRowsSnapshot_ = objects;
}

void VLIOutlineViewController::scrollPreviouslyVisibleSelectedObjectsToVisible()
{
    // The member is emptied before any early return, so the next update can take a fresh snapshot.
    std::optional<QSet<platform::KeyValueObservable*>> snapshot = std::exchange(selectedObjectsInVisibleRowsSnapshot_, std::nullopt);
    if (!snapshot || snapshot->isEmpty() || !outlineView_)
        return;
    // A null QRect united with another gives that other rectangle, so the first matching row needs
    // no special case.
    QRect united;
    for (int row : outlineView_->selectedRowIndexes()) {
        OutlineItem item = outlineView_->itemAtRow(row);
        if (item && snapshot->contains(VLIOutlineView::nodeForItem(item)->transitivelyRepresentedObject()))
            united = united.united(outlineView_->rectOfRow(row));
    }
    if (united.isEmpty())
        return;
    // Only what left the view moves back: the top of the union first.
    const QRect visible = outlineView_->visibleRect();
    if (!visible.contains(united)) {
        // A union that is too tall, or starts above the view, is aligned at its top; otherwise its
        // bottom is aligned. QRect::bottom() is top + height - 1, hence the + 1: with the view at
        // 100 to 299 and the union at 280 to 339, top becomes 339 + 1 - 200 = 140.
        const int top = united.height() > visible.height() || united.top() < visible.top() ? united.top()
                                                                                            : united.bottom() + 1 - visible.height();
        outlineView_->scrollToPoint(QPoint(visible.left(), std::max(0, top)));
    }
}

// ---- cloned repeating actions ----

void VLIOutlineViewController::selectClonedModelObjectsAfterDidReloadData()
{
    if (clonedModelObjectsToSelectOnAppearance_.isEmpty() || !treeController_) {
        clonedModelObjectsToSelectOnAppearance_.clear();
        return;
    }
    // The clones are added to the current selection instead of replacing it; objects that have no
    // node are passed over.
    QSet<BKTreeNode*> selected = treeController_->selectedNodes();
    for (platform::KeyValueObservable* object : std::as_const(clonedModelObjectsToSelectOnAppearance_))
        if (BKTreeNode* node = treeController_->nodeForObject(object))
            selected.insert(node);
    // Emptied before the selection is set, so a reload set off by that change finds nothing left
    // to select.
    clonedModelObjectsToSelectOnAppearance_.clear();
    treeController_->setSelectedNodes(selected);
}

// When the next occurrence was the selected row, moves the selection to the completed copy. The
// copy is queued here and selected by selectClonedModelObjectsAfterDidReloadData once its node can
// be found.
void VLIOutlineViewController::didCloneTaskForRepetition(const QVariantMap& userInfo)
{
    if (!treeController_ || !outlineView_ || !userInfo.value(VLMTaskClonedForRepetitionIsUsingStableRepeatsKey).toBool())
        return;
    auto* completed = dynamic_cast<VLMTask*>(platform::keyValueObjectFromVariant(userInfo.value(VLMTaskClonedForRepetitionCompletedTaskKey)));
    auto* next = dynamic_cast<VLMTask*>(platform::keyValueObjectFromVariant(userInfo.value(VLMTaskClonedForRepetitionNextOccurrenceTaskKey)));
    if (!completed || !next)
        return;
    VLMProjectInfo* nextProject = next->projectInfo();
    // An outline may show the next occurrence as a task or through its project info, so both are
    // tried.
    BKTreeNode* node = treeController_->nodeForObject(next);
    if (!node && nextProject)
        node = treeController_->nodeForObject(nextProject);
    // The completed project info is chosen only if both occurrences have one and a node was found;
    // otherwise the completed task is selected.
    platform::KeyValueObservable* toSelect = nextProject && node && completed->projectInfo()
                                                 ? static_cast<platform::KeyValueObservable*>(completed->projectInfo())
                                                 : static_cast<platform::KeyValueObservable*>(completed);
    if (!node)
        return;
    platform::KeyValueObservable* shown = node->transitivelyRepresentedObject();
    if (shown != next && shown != nextProject)
        return;
    // If the user had something else selected, that selection is left alone.
    const int row = outlineView_->rowForItem(node);
    if (row < 0 || !outlineView_->isRowSelected(row))
        return;
    clonedModelObjectsToSelectOnAppearance_.insert(toSelect);
    // The sidebar's own rules come with the sidebar; every other outline
    // keeps the next occurrence shown beside the completed copy.
    outlineView_->deselectRow(row);
    if (BKTreeNode* parent = node->parentNode())
        parent->addTransientChildObject(next);
}

// ---- scroll offset ----

QString VLIOutlineViewController::persistentIdentifierForNode(const BKTreeNode* node)
{
    return VLMPersistentIdentifierForNode(node);
}

void VLIOutlineViewController::setScrollOffsetState(const QVariantMap& state, bool notify)
{
    if (state == scrollOffsetState_)
        return;
    if (notify)
        willChangeValueForKey(VLIOutlineViewControllerScrollOffsetStateKey);
    scrollOffsetState_ = state;
    if (notify)
        didChangeValueForKey(VLIOutlineViewControllerScrollOffsetStateKey);
}

void VLIOutlineViewController::updateScrollOffsetStateAndNotify(bool notify)
{
    // With nothing to measure the stored state stays as it was, but the pending mark is still
    // cleared.
    if (!rootNode() || !outlineView_) {
        flags_.updateScrollOffsetStatePending = false;
        return;
    }
    QVariantMap state;
    const QRect visible = outlineView_->visibleRect();
    const auto [first, count] = outlineView_->rowsInRect(visible);
    // The position is kept as the first visible row's identifier plus the distance scrolled into
    // it, so it survives changes in the rows above. With the view's top at 130 and the row's top
    // at 120 the offset is 10. If no row can be identified, the state is empty.
    if (count > 0) {
        OutlineItem item = outlineView_->itemAtRow(first);
        const QString identifier = item ? persistentIdentifierForNode(VLIOutlineView::nodeForItem(item)) : QString();
        if (!identifier.isEmpty()) {
            state.insert(DocumentWindowControllerRestorableStateFirstVisibleItemKey, identifier);
            state.insert(DocumentWindowControllerRestorableStateFirstVisibleItemOffsetKey,
                         double(visible.top() - outlineView_->rectOfRow(first).top()));
        }
    }
    setScrollOffsetState(state, notify);
    flags_.updateScrollOffsetStatePending = false;
}

QVariantMap VLIOutlineViewController::restorableScrollOffsetState()
{
    // The stored state is used unless it is empty or a scroll has happened since it was recorded.
    // The refresh below is silent, as the caller gets the result directly.
    if (!scrollOffsetState_.isEmpty() && !flags_.updateScrollOffsetStatePending)
        return scrollOffsetState_;
    updateScrollOffsetStateAndNotify(false);
    return scrollOffsetState_;
}

void VLIOutlineViewController::restoreScrollOffsetFromState(const QVariantMap& state)
{
    QVariantMap offset;
    // Only the two scroll keys are taken from the larger window state, so later comparisons in
    // setScrollOffsetState are not upset by unrelated entries.
    for (const QString& key : {DocumentWindowControllerRestorableStateFirstVisibleItemKey,
                               DocumentWindowControllerRestorableStateFirstVisibleItemOffsetKey})
        if (state.contains(key))
            offset.insert(key, state.value(key));
    setScrollOffsetState(offset, false);
    // During a batch update the offset is recorded but the outline is not scrolled here.
    if (!effectivePerformingBatchUpdates())
        internalRestoreScrollOffsetFromState(offset);
}

void VLIOutlineViewController::internalRestoreScrollOffsetFromState(const QVariantMap& state)
{
    if (!outlineView_)
        return;
    const QVariant first = state.value(DocumentWindowControllerRestorableStateFirstVisibleItemKey);
    // No saved identifier means the top of the outline. An identifier that matches no row is
    // treated differently: the loop ends and the scroll position stays.
    if (first.typeId() != QMetaType::QString) {
        outlineView_->scrollToPoint(QPoint(0, 0));
        return;
    }
    const QString identifier = first.toString();
    for (int row = 0, rows = outlineView_->numberOfRows(); row < rows; ++row) {
        OutlineItem item = outlineView_->itemAtRow(row);
        if (item && persistentIdentifierForNode(VLIOutlineView::nodeForItem(item)) == identifier) {
            const float offset = state.value(DocumentWindowControllerRestorableStateFirstVisibleItemOffsetKey).toFloat();
            const QRect rect = outlineView_->rectOfRow(row);
            outlineView_->scrollToPoint(QPoint(rect.left(), rect.top() + int(offset)));
            return;
        }
    }
}

void VLIOutlineViewController::outlineViewWillStartLiveScroll()
{
    // Bounds changes are ignored until the live scroll ends. The pending mark makes a state
    // request in the middle of it measure the position afresh.
    flags_.outlineViewIsLiveScrolling = true;
    flags_.updateScrollOffsetStatePending = true;
}

void VLIOutlineViewController::outlineViewDidEndLiveScroll()
{
    flags_.outlineViewIsLiveScrolling = false;
    updateScrollOffsetStateAndNotify(true);
}

void VLIOutlineViewController::outlineViewBoundsChanged()
{
    if (flags_.outlineViewIsLiveScrolling)
        return;
    flags_.updateScrollOffsetStatePending = true;
    // Each bounds change cancels the earlier update, so a run of them leads to one update after
    // the last.
    scheduledScrollOffsetUpdate_.cancel();
    scheduledScrollOffsetUpdate_ = platform::RunLoop::performAfterDelay(0.2, [this] { coalescedUpdateScrollOffsetState(); }, lifetime());
}

void VLIOutlineViewController::coalescedUpdateScrollOffsetState()
{
    // The mark may have been cleared since scheduling, by a state request or the end of a live
    // scroll; the position is then already recorded.
    if (flags_.updateScrollOffsetStatePending)
        updateScrollOffsetStateAndNotify(true);
}

// ---- restorable window state ----

bool VLIOutlineViewController::shouldSaveScrollOffsetForRequestReason(VLMRestorableStateRequestReason reason) const
{
    // A search perspective keeps scroll and expansion only for undo, redo and search requests;
    // others keep them for every reason.
    return !isForSearchPerspective() || reason == VLMRestorableStateRequestReasonUndoRedo
           || reason == VLMRestorableStateRequestReasonSearch;
}

bool VLIOutlineViewController::shouldSaveExpansionStateForRequestReason(VLMRestorableStateRequestReason reason) const
{
    return shouldSaveScrollOffsetForRequestReason(reason);
}

QVariantMap VLIOutlineViewController::restorableWindowState(VLMRestorableStateRequestReason reason)
{
    QVariantMap state;
    if (shouldSaveExpansionStateForRequestReason(reason))
        state.insert(restorableExpansionState());
    if (shouldSaveScrollOffsetForRequestReason(reason))
        state.insert(restorableScrollOffsetState());
    // Fills in a selection state that was never recorded, without notifying, since this is a read.
    if (!hasSelectionState_)
        updateSelectionStateAndNotify(false);
    state.insert(selectionState_);
    return state;
}

void VLIOutlineViewController::restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason)
{
    // Holds back note animation and the selection-state updates that the outline would otherwise
    // trigger during the steps below.
    FlagScope restoring(flags_.isRestoringState, true);
    // Expansion comes first because it decides which rows exist; the scroll offset is then looked
    // up among those rows.
    restoreExpansionState(state);
    restoreScrollOffsetFromState(state);
    const QVariantList paths = VLMRestorableStateListOfStringLists(state, VLMPerspectiveStateSelectedPathsKey).value_or(QVariantList());
    QVariantMap selection;
    selection.insert(VLMPerspectiveStateSelectedPathsKey, paths);
    // Stored before the return below, so the saved paths are kept even when there is no tree to
    // select in yet. Missing or unreadable paths count as an empty selection.
    setSelectionState(selection, false);
    if (!treeController_ || !rootNode())
        return;
    treeController_->setSelectedNodes(VLMNodesRepresentingPersistentIdentifierPaths(rootNode(), paths));
}

QStringList VLIOutlineViewController::keyPathsAffectingRestorableWindowState() const
{
    QStringList keys = keyPathsAffectingRestorableExpansionState();
    keys << VLIOutlineViewControllerSelectionStateKey << VLIOutlineViewControllerScrollOffsetStateKey;
    return keys;
}

// ---- selection access and brackets ----

QSet<BKTreeNode*> VLIOutlineViewController::selectedNodes() const
{
    // While a reload or row update is outstanding the rows may not match the tree, so the tree
    // controller answers instead.
    if (flags_.needsReloadAfterBatchUpdate || flags_.updateRowsScheduled || flags_.reloadScheduled || !outlineView_)
        return treeController_ ? treeController_->selectedNodes() : QSet<BKTreeNode*>();
    QSet<BKTreeNode*> nodes;
    for (int row : outlineView_->selectedRowIndexes())
        if (OutlineItem item = outlineView_->itemAtRow(row))
            nodes.insert(VLIOutlineView::nodeForItem(item));
    return nodes;
}

std::vector<BKTreeNode*> VLIOutlineViewController::sortedSelectedNodes() const
{
    std::vector<BKTreeNode*> nodes;
    if (!outlineView_)
        return nodes;
    for (int row : outlineView_->selectedRowIndexes())
        if (OutlineItem item = outlineView_->itemAtRow(row))
            nodes.push_back(VLIOutlineView::nodeForItem(item));
    return nodes;
}

// Null clears the selection, while a node without a row leaves it unchanged.
void VLIOutlineViewController::selectNode(BKTreeNode* node)
{
    if (!outlineView_)
        return;
    if (!node) {
        outlineView_->deselectAll();
        return;
    }
    if (const int row = outlineView_->rowForItem(node); row >= 0)
        outlineView_->selectRowIndexes({row}, false);
}

BKTreeNode* VLIOutlineViewController::findNodeForRepresentedObject(platform::KeyValueObservable* object) const
{
    if (!object || !treeController_ || !rootNode())
        return nullptr;
    const std::vector<platform::KeyValueObservable*> path = treeController_->representedObjectPathForObject(object);
    if (path.empty())
        return nullptr;
    // Searches by the path of represented objects from the root, so it finds the node now standing
    // for the object even if an earlier one was replaced.
    return rootNode()->nodeRepresentingObjectPath(path);
}

BKTreeNode* VLIOutlineViewController::findExistingNodeForPossiblyMovedNode(BKTreeNode* node) const
{
    if (!node)
        return nullptr;
    // The node itself is good enough only if it is in this controller's tree and has a row;
    // otherwise the search goes by its represented object.
    if (node->inTree() && node->controller() == treeController_ && outlineView_ && outlineView_->rowForItem(node) >= 0)
        return node;
    platform::KeyValueObservable* object = node->transitivelyRepresentedObject();
    if (BKTreeNode* found = findNodeForRepresentedObject(object))
        return found;
    // A project info that is not found may still be shown through its task.
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        return findNodeForRepresentedObject(project->task());
    return nullptr;
}

void VLIOutlineViewController::scrollSelectedNodesToVisible()
{
    if (!treeController_ || !outlineView_)
        return;
    QRect united;
    for (BKTreeNode* node : treeController_->selectedNodes())
        if (const int row = outlineView_->rowForItem(node); row >= 0)
            united = united.united(outlineView_->rectOfRow(row));
    if (united.isEmpty())
        return;
    const QRect visible = outlineView_->visibleRect();
    if (visible.contains(united))
        return;
    const int top = united.height() > visible.height() || united.top() < visible.top() ? united.top()
                                                                                        : united.bottom() + 1 - visible.height();
    outlineView_->scrollToPoint(QPoint(visible.left(), std::max(0, top)));
}

void VLIOutlineViewController::startQueuingNotifications()
{
    if (!treeController_)
        return;
    treeController_->startQueuingChanges();
    // Counts the queues opened here, so that flushQueuedNotifications does not close one opened by
    // someone else.
    ++queuingNotificationsCount_;
}

void VLIOutlineViewController::flushQueuedNotifications()
{
    if (coalescingSelectedRowsCount_ == std::numeric_limits<int>::max()) {
        TB_NOTREACHED(QStringLiteral("Selection-change brackets nested too deeply"));
        return;
    }
    // The raised count keeps outlineViewSelectionDidChange from writing to the tree for every
    // intermediate selection while rows are rebuilt.
    ++coalescingSelectedRowsCount_;
    {
        // On leaving the scope the count is lowered and the final selection is written to the tree
        // once.
        ScopeExit close{[this] {
            --coalescingSelectedRowsCount_;
            processSelectionChangesUpdatingBinding(true);
        }};
        // Only the queue this controller opened is closed here.
        if (treeController_ && queuingNotificationsCount_ > 0) {
            // Lowered before the flush, so a nested call made from it does not close the same
            // queue again.
            --queuingNotificationsCount_;
            treeController_->flushQueuedChanges();
        }
        if (effectivePerformingBatchUpdates() || flags_.reloadScheduled)
            reloadDataIfNeeded();
        else
            updateRowsIfNeeded();
    }
}

void VLIOutlineViewController::beginSelectionChanging()
{
    if (coalescingSelectedRowsCount_ == std::numeric_limits<int>::max()) {
        TB_NOTREACHED(QStringLiteral("Selection-change brackets nested too deeply"));
        return;
    }
    // Only the outermost bracket records the starting rows; a nested one must not replace them.
    if (coalescingSelectedRowsCount_ == 0)
        indexesSelectedBeforeAccumulationChange_ = outlineView_ ? outlineView_->selectedRowIndexes() : IndexSet();
    ++coalescingSelectedRowsCount_;
}

void VLIOutlineViewController::doneSelectionChanging()
{
    if (coalescingSelectedRowsCount_ <= 0) {
        TB_NOTREACHED(QStringLiteral("doneSelectionChanging without beginSelectionChanging"));
        return;
    }
    // After two begins, the first done lowers the count to 1 and stops here; the second reaches 0
    // and does the work.
    if (--coalescingSelectedRowsCount_ > 0)
        return;
    flushQueuedNotifications();
    processSelectionChangesUpdatingBinding(true);
    const IndexSet before = indexesSelectedBeforeAccumulationChange_.value_or(IndexSet());
    indexesSelectedBeforeAccumulationChange_.reset();
    if (!outlineView_)
        return;
    const IndexSet selected = outlineView_->selectedRowIndexes();
    QSet<OutlineItem> items;
    for (int row : selected)
        items.insert(outlineView_->itemAtRow(row));
    const bool multiSelection = items.size() >= 2;
    // Only rows that were not selected at the start are told: with {2,3} before and {3,4} now, the
    // cell of row 4 is notified.
    for (int row : selected) {
        if (before.contains(row))
            continue;
        if (TableCellView* cell = outlineView_->tableCellViewAtRow(row, false))
            cell->noteSelectionStatusChangedForRow(row, multiSelection);
    }
}

void VLIOutlineViewController::processSelectionChangesUpdatingBinding(bool updateBinding)
{
    if (!updateBinding || flags_.selectionChangingDueToBoundSelectedNodes || !outlineView_)
        return;
    QSet<BKTreeNode*> nodes;
    for (int row : outlineView_->selectedRowIndexes())
        if (OutlineItem item = outlineView_->itemAtRow(row))
            nodes.insert(VLIOutlineView::nodeForItem(item));
    // The tree is written first because updateSelectionStateAndNotify reads the selection from the
    // tree controller.
    setSelectedNodesThroughBinding(nodes);
    updateSelectionStateAndNotify(true);
}

void VLIOutlineViewController::setSelectedNodesThroughBinding(const QSet<BKTreeNode*>& nodes)
{
    // Marks the change as coming from the outline, so setBoundSelectedNodes does not push it back
    // to the rows. Without a tree controller the bound set is changed directly.
    FlagScope changing(flags_.selectionChangingDueToBoundSelectedNodes, true);
    if (treeController_)
        treeController_->setSelectedNodes(nodes);
    else
        setBoundSelectedNodes(nodes);
}

} // namespace velloc
