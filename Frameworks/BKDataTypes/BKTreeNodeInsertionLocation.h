#pragma once
// Where rows go: a parent node and a child index among its children (the new
// rows come before the child now at that index; an index equal to the child
// count appends), a drop on the parent itself, or none.
//
// A location is a value that refers to its parent weakly: once the parent
// leaves the tree the location is no longer currently valid, and reading it is
// always safe. Indexes count the parent's arranged (shown) children as they
// are when the location is made.

#include <QtGlobal>
#include <memory>

class BKTreeNode;

class BKTreeNodeInsertionLocation {
public:
    // The index of a location on the parent itself.
    static constexpr qsizetype OnParentIndex = -1;

    BKTreeNodeInsertionLocation() = default; // none
    BKTreeNodeInsertionLocation(BKTreeNode* parent, qsizetype childIndex);

    BKTreeNode* parentNode() const { return parent_.lock().get(); }
    // The index as made: OnParentIndex for a location on the parent.
    qsizetype childIndex() const { return childIndex_; }

    bool operator==(const BKTreeNodeInsertionLocation& other) const;

private:
    std::weak_ptr<BKTreeNode> parent_;
    qsizetype childIndex_ = OnParentIndex;
};

inline const BKTreeNodeInsertionLocation BKTreeNodeInsertionLocationNone{};

// No parent (or a parent that no longer exists).
bool BKTreeNodeInsertionLocationIsNone(const BKTreeNodeInsertionLocation& location);
BKTreeNodeInsertionLocation BKTreeNodeInsertionLocationMakeAtIndex(BKTreeNode* parent, qsizetype childIndex);
// A drop on the row itself: the new rows become its children, appended.
BKTreeNodeInsertionLocation BKTreeNodeInsertionLocationMakeOnParent(BKTreeNode* parent);
bool BKTreeNodeInsertionLocationIsOnParent(const BKTreeNodeInsertionLocation& location);
// The node's own place: rows inserted there come just before it.
BKTreeNodeInsertionLocation BKTreeNodeInsertionLocationOfNode(BKTreeNode* node);
// Just after the node, among its siblings.
BKTreeNodeInsertionLocation BKTreeNodeInsertionLocationAfterNode(BKTreeNode* node);
// The child index the rows will have: the index, or for a location on the
// parent its current child count. -1 for none.
qsizetype BKTreeNodeInsertionLocationGetChildIndex(const BKTreeNodeInsertionLocation& location);
// Appended: the child index equals the parent's current child count (a
// location on the parent appends too).
bool BKTreeNodeInsertionLocationIsAppended(const BKTreeNodeInsertionLocation& location);
// The parent is in its tree and the index is between 0 and its child count.
bool BKTreeNodeInsertionLocationCurrentlyValid(const BKTreeNodeInsertionLocation& location);
