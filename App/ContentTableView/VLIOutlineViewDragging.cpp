// VLIOutlineView as a drag source of tree nodes and a drag destination that
// draws its own drop indicator (see "dragging" in VLIOutlineView.h).

#include "App/ContentTableView/VLIDraggingSource.h"
#include "App/ContentTableView/VLIOutlineDropIndicatorView.h"
#include "App/ContentTableView/VLIOutlineView.h"

#include "BKDataTypes/BKTreeController.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/NotificationCenter.h"

#include <QVariant>

namespace velloc {

// Turns the outline's drop proposal into a place in the tree. An item with -1 means on that item,
// an item with 2 means at index 2 among its children, and no item with 2 means at index 2 under
// the root.
BKTreeNodeInsertionLocation BKTreeNodeInsertionLocationFromOutlineViewItem(platform::OutlineItem item, int childIndex,
                                                                          BKTreeNode* rootNode)
{
    // Tested before the root stands in for a missing item; otherwise this case would become a drop
    // on the root.
    if (!item && childIndex == -1)
        return BKTreeNodeInsertionLocationNone;
    BKTreeNode* parent = item ? VLIOutlineView::nodeForItem(item) : rootNode;
    if (!parent)
        return BKTreeNodeInsertionLocationNone;
    if (childIndex == -1)
        return BKTreeNodeInsertionLocationMakeOnParent(parent);
    return BKTreeNodeInsertionLocationMakeAtIndex(parent, childIndex);
}

// Gives nullptr for a null source or one of an unrelated class, so callers must test the result.
VLIDraggingSource* VLIDraggingSource::fromObject(QObject* source) { return dynamic_cast<VLIDraggingSource*>(source); }

namespace {

// Nodes that were destroyed or left the tree since the drag began are skipped, so the result can
// be shorter than what was held. The returned pointers own nothing; use them at once rather than
// keep them.
std::vector<BKTreeNode*> liveNodes(const std::vector<std::weak_ptr<BKTreeNode>>& held)
{
    std::vector<BKTreeNode*> nodes;
    nodes.reserve(held.size());
    for (const std::weak_ptr<BKTreeNode>& weak : held)
        if (std::shared_ptr<BKTreeNode> node = weak.lock(); node && node->inTree())
            nodes.push_back(node.get());
    return nodes;
}

std::vector<std::weak_ptr<BKTreeNode>> holdWeakly(const std::vector<BKTreeNode*>& nodes)
{
    std::vector<std::weak_ptr<BKTreeNode>> held;
    held.reserve(nodes.size());
    // The nodes must not be null; draggingSessionWillBegin filters its list before calling this.
    for (BKTreeNode* node : nodes)
        held.push_back(node->weak_from_this());
    return held;
}

} // namespace

std::vector<BKTreeNode*> VLIOutlineView::draggingNodes() const { return liveNodes(draggingNodes_); }

std::vector<BKTreeNode*> VLIOutlineView::topDraggingNodes() const { return liveNodes(topDraggingNodes_); }

std::vector<VLIOutlineOverlayViewClass> VLIOutlineView::overlayViewClasses() const
{
    return {{typeid(VLIOutlineDropIndicatorView),
             [](VLIOutlineView& outline) -> VLIOutlineOverlayView* { return new VLIOutlineDropIndicatorView(outline); }}};
}

VLIOutlineDropIndicatorView* VLIOutlineView::dropIndicatorView() { return overlayViewOfClass<VLIOutlineDropIndicatorView>(); }

bool VLIOutlineView::beginDraggingSession(const platform::IndexSet& rows, const QPoint& viewportPoint)
{
    // A drag that starts during a press: that press ends in neither an edit
    // nor a change of focus.
    if (mouseIsDown_) {
        // Both flags are set before the base class starts the session. The end of the session
        // clears only the first; the second stays set beyond it.
        dragStartedInMouseDown_ = true;
        dragRanDuringPress_ = true;
    }
    return platform::OutlineView::beginDraggingSession(rows, viewportPoint);
}

void VLIOutlineView::draggingSessionWillBegin(const QPoint& screenPoint)
{
    platform::OutlineView::draggingSessionWillBegin(screenPoint);
    const QPoint point = viewport()->mapFromGlobal(screenPoint);
    // Only the height matters, so x is 0. Adding the top of the visible rectangle accounts for
    // scrolling.
    dragStartRowIndex_ = rowAtPoint(QPoint(0, point.y() + visibleRect().top()));
    platform::IndexSet rows;
    // With rows 2 and 3 selected, a drag from row 3 takes both, while one from row 5 takes row 5
    // alone. When no row is hit, the set stays empty and so do the node lists.
    if (dragStartRowIndex_ >= 0)
        rows = isRowSelected(dragStartRowIndex_) ? selectedRowIndexes() : platform::IndexSet{dragStartRowIndex_};
    std::vector<BKTreeNode*> nodes;
    for (int row : rows)
        if (BKTreeNode* node = nodeForItem(itemAtRow(row)))
            nodes.push_back(node);
    // This list belongs to the node class, not to one outline; setDropItem reads it back. The
    // members below hold the same drag weakly for this outline.
    BKTreeNode::setDraggingNodes(nodes);
    draggingNodes_ = holdWeakly(nodes);
    topDraggingNodes_ = holdWeakly(BKTreeNode::topNodesForNodes(nodes));
}

void VLIOutlineView::draggingSessionEnded(const QPoint&, unsigned)
{
    BKTreeNode::setDraggingNodes({});
    draggingNodes_.clear();
    topDraggingNodes_.clear();
    dragStartRowIndex_ = -1;
    dragStartedInMouseDown_ = false;
}

void VLIOutlineView::draggingEntered(platform::DraggingInfo* info)
{
    platform::OutlineView::draggingEntered(info);
    // The pointers travel as void*, so a receiver must cast back to exactly
    // platform::DraggingInfo* and VLIOutlineView*.
    platform::NotificationCenter::defaultCenter().postNotification(
        VLIOutlineViewDragDidBeginNotification, this,
        {{VLIOutlineViewDraggingInfoKey, QVariant::fromValue(static_cast<void*>(info))},
         {VLIOutlineViewOutlineViewKey, QVariant::fromValue(static_cast<void*>(this))}});
}

void VLIOutlineView::draggingExited(platform::DraggingInfo* info)
{
    platform::OutlineView::draggingExited(info);
    if (VLIOutlineDropIndicatorView* indicator = dropIndicatorView())
        indicator->clear();
}

void VLIOutlineView::setDropItem(platform::OutlineItem item, int childIndex)
{
    platform::OutlineView::setDropItem(item, childIndex);
    VLIOutlineDropIndicatorView* indicator = dropIndicatorView();
    if (!indicator)
        return;
    BKTreeController* tree = controller_ ? controller_->treeController() : nullptr;
    BKTreeNode* root = tree ? tree->rootNode() : nullptr;
    const BKTreeNodeInsertionLocation location = BKTreeNodeInsertionLocationFromOutlineViewItem(item, childIndex, root);
    // Also reached when there is no controller or tree and no item is given, since the root is
    // then null. Clearing removes the mark of the previous proposal.
    if (BKTreeNodeInsertionLocationIsNone(location)) {
        indicator->clear();
        return;
    }
    BKTreeNode* dropNode = item ? nodeForItem(item) : root;
    // True only while nodes are being dragged and the target is not one of them. With A and B
    // dragged, a drop at C gives true and one at A gives false; an empty list gives false.
    const std::vector<BKTreeNode*> dragged = BKTreeNode::draggingNodes();
    const bool childIndicator =
        !dragged.empty() && std::find(dragged.begin(), dragged.end(), dropNode) == dragged.end();
    indicator->setDropItem(dropNode, childIndex, childIndicator);
}

} // namespace velloc
