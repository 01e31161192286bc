#pragma once
// What a tree controller tells the one object that follows its nodes'
// children (the outline controller, which builds its batch updates from it).
// Registered with BKTreeController::setChildNodesObserver; every method has
// an empty default.
//
// The contract. When the arranged children of a node that exists and whose
// children were loaded go from the list `old` to the list `new` (a model
// change, a filter, sort or grouping change, or a flush of queued changes),
// and the lists differ, the observer hears, synchronously and in this order:
//
//   treeControllerWillSetModelChildren(node, newObjects, existing = old)
//   — removals, when some nodes of `old` are not in `new`:
//     treeControllerChildNodesOfNodeWillRemoveChildNodes(node, removed)
//         (the nodes are still children; the selection drops them and the
//          nodes below them right after this call)
//     treeControllerChildNodesOfNode(node, Removal, oldIndexes, prior = true)
//     treeControllerChildNodesOfNode(node, Removal, oldIndexes, prior = false)
//   — moves, when the kept nodes change order:
//     treeControllerNodeWillReorderChildNodes(node)
//     treeControllerNodeDidReorderChildNodes(node, originalOrder, updatedOrder, moves)
//   — insertions, when some nodes of `new` were not in `old`:
//     treeControllerChildNodesOfNode(node, Insertion, newIndexes, prior = true)
//     treeControllerChildNodesOfNode(node, Insertion, newIndexes, prior = false)
//   treeControllerDidSetModelChildren(node, newObjects, updated = new, previous = old)
//
// Indexes are ascending. The removal indexes are those of the removed nodes in
// `old`; the insertion indexes those of the new nodes in `new`. The moves work
// on the kept nodes as the removals left them (originalOrder): each, in turn,
// takes the node at fromIndex out and puts it back at toIndex (counted after
// taking it out); the last gives updatedOrder. So removing at the removal
// indexes from the highest down, then applying the moves in order, then
// inserting new[i] at each insertion index i from the lowest up turns a copy
// of `old` into exactly `new` (BKChildNodesDiff describes the computation; it
// removes, moves and inserts no node that need not be).
//
// Between the calls, node->childNodes() is the list as the calls so far have
// left it: at a prior call the list before the step, after it the list after.
// Removed nodes have left the tree (inTree() false) by the Removal call with
// prior = false, and stay alive until the controller's report ends; keep
// shared_from_this() to keep one longer. A node whose children change in the
// same pass as its parent's is reported after its parent; nothing is reported
// for the insides of a removed node, nor for nodes whose children were never
// loaded (whoever asks for them gets the current ones).
//
// A node's ability to have children can change without any child changing
// (an empty container that no longer takes children): its parent then hears
// treeControllerChildNodesOfNode(parent, Replacement, [its index], prior),
// with prior = true then false, after the pass that arranged the tree.
//
// While the controller queues changes (startQueuingChanges) nothing is
// reported; the outermost flushQueuedChanges reports every node's change once,
// from the list before the queue to the list after it, before it returns.
//
// The observer may read the tree and make nodes exist from inside any call;
// changes it makes to the model are arranged after the current pass's reports.

#include "BKDataTypes/BKChildNodesDiff.h"

#include "Platform/KeyValueObserving.h"

#include <vector>

class BKTreeController;
class BKTreeNode;

class BKTreeControllerChildNodesObserver {
public:
    virtual ~BKTreeControllerChildNodesObserver() = default;

    virtual void treeControllerWillSetModelChildren(BKTreeController* controller, BKTreeNode* node,
                                                    const std::vector<platform::KeyValueObservable*>& modelChildren,
                                                    const std::vector<BKTreeNode*>& existingChildNodes)
    {
        (void)controller, (void)node, (void)modelChildren, (void)existingChildNodes;
    }
    virtual void treeControllerChildNodesOfNodeWillRemoveChildNodes(BKTreeController* controller, BKTreeNode* node,
                                                                    const std::vector<BKTreeNode*>& removedChildNodes)
    {
        (void)controller, (void)node, (void)removedChildNodes;
    }
    // change: Removal, Insertion or Replacement (see above).
    virtual void treeControllerChildNodesOfNode(BKTreeController* controller, BKTreeNode* node,
                                                platform::KeyValueChangeKind change,
                                                const std::vector<qsizetype>& indexes, bool prior)
    {
        (void)controller, (void)node, (void)change, (void)indexes, (void)prior;
    }
    virtual void treeControllerNodeWillReorderChildNodes(BKTreeController* controller, BKTreeNode* node)
    {
        (void)controller, (void)node;
    }
    virtual void treeControllerNodeDidReorderChildNodes(BKTreeController* controller, BKTreeNode* node,
                                                        const std::vector<BKTreeNode*>& originalOrder,
                                                        const std::vector<BKTreeNode*>& updatedOrder,
                                                        const std::vector<BKChildNodeMove>& moves)
    {
        (void)controller, (void)node, (void)originalOrder, (void)updatedOrder, (void)moves;
    }
    virtual void treeControllerDidSetModelChildren(BKTreeController* controller, BKTreeNode* node,
                                                   const std::vector<platform::KeyValueObservable*>& modelChildren,
                                                   const std::vector<BKTreeNode*>& updatedChildNodes,
                                                   const std::vector<BKTreeNode*>& previousChildNodes)
    {
        (void)controller, (void)node, (void)modelChildren, (void)updatedChildNodes, (void)previousChildNodes;
    }
};
