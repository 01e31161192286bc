#pragma once
// The change from one list of a parent's child nodes to another, in the steps
// an outline applies one after the other (the tree controller reports exactly
// these to its child-nodes observer):
//
//   1. removals: the nodes at `removedIndexes` of the old list go (remove them
//      from the highest index down, or as a set);
//   2. moves: on the list that is left (the kept nodes, in `originalOrder`),
//      each move in turn takes the node at `fromIndex` out and puts it back so
//      that it is at `toIndex` (counted after taking it out); after the last
//      move the list is `updatedOrder`;
//   3. insertions: the new nodes go in at `insertedIndexes` of the new list,
//      lowest index first.
//
// Applied in that order to a copy of the old list they give exactly the new
// list. Every step is minimal: a node is removed only when it is not in the new
// list, inserted only when it was not in the old one, and the moves are as few
// as can be (the kept nodes outside a longest run already in order move, once
// each). Computing it costs O(n log n) in the length of the lists: nodes are
// found through a map from node to index, never by searching a list.
//
// A list holds a node at most once.

#include <QtGlobal>
#include <functional>
#include <vector>

class BKTreeNode;

struct BKChildNodeMove {
    qsizetype fromIndex = 0;
    qsizetype toIndex = 0;
    bool operator==(const BKChildNodeMove&) const = default;
};

struct BKChildNodesDiff {
    std::vector<qsizetype> removedIndexes; // in the old list, ascending
    std::vector<BKTreeNode*> removedNodes; // the nodes at removedIndexes
    std::vector<BKTreeNode*> originalOrder; // the kept nodes in their old order
    std::vector<BKTreeNode*> updatedOrder;  // the kept nodes in their new order
    std::vector<BKChildNodeMove> moves;     // turn originalOrder into updatedOrder
    std::vector<qsizetype> insertedIndexes; // in the new list, ascending
    std::vector<BKTreeNode*> insertedNodes; // the nodes at insertedIndexes

    bool isEmpty() const { return removedIndexes.empty() && moves.empty() && insertedIndexes.empty(); }

    static BKChildNodesDiff between(const std::vector<BKTreeNode*>& oldNodes, const std::vector<BKTreeNode*>& newNodes);
    // The same, for a caller that knows each node's index in the old list
    // (-1 for a node not in it) without a map: the tree's nodes know theirs.
    static BKChildNodesDiff between(const std::vector<BKTreeNode*>& oldNodes, const std::vector<BKTreeNode*>& newNodes,
                                    const std::function<qsizetype(const BKTreeNode*)>& oldIndexOf);
};
