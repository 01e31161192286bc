/*
 * Builds insertion locations and answers questions about them, such as which child index new rows
 * would get and whether the place still exists. The constructor turns a node pointer into a weak
 * reference, and the questions go through parentNode(), so a destroyed parent reads as none. Child
 * counts are asked of the parent at the moment of the question, so the answers can change as the
 * tree does.
 */
#include "BKDataTypes/BKTreeNodeInsertionLocation.h"

#include "BKDataTypes/BKTreeNode.h"

BKTreeNodeInsertionLocation::BKTreeNodeInsertionLocation(BKTreeNode* parent, qsizetype childIndex)
    : childIndex_(parent ? childIndex : OnParentIndex)
{
    // shared_from_this() needs a node that a shared_ptr already holds, so a location can't be made
    // from within a node's constructor.
    if (parent)
        parent_ = parent->shared_from_this();
}

bool BKTreeNodeInsertionLocation::operator==(const BKTreeNodeInsertionLocation& other) const
{
    // A location whose parent is gone keeps its index: one made at index 3 then differs from
    // BKTreeNodeInsertionLocationNone, though BKTreeNodeInsertionLocationIsNone answers true for
    // it.
    return parentNode() == other.parentNode() && childIndex_ == other.childIndex_;
}

bool BKTreeNodeInsertionLocationIsNone(const BKTreeNodeInsertionLocation& location)
{
    return location.parentNode() == nullptr;
}

BKTreeNodeInsertionLocation BKTreeNodeInsertionLocationMakeAtIndex(BKTreeNode* parent, qsizetype childIndex)
{
    // Clamping keeps -1 from being taken for OnParentIndex, which would turn an insertion before
    // the first child into a drop on the parent.
    return BKTreeNodeInsertionLocation(parent, childIndex < 0 ? 0 : childIndex);
}

BKTreeNodeInsertionLocation BKTreeNodeInsertionLocationMakeOnParent(BKTreeNode* parent)
{
    return BKTreeNodeInsertionLocation(parent, BKTreeNodeInsertionLocation::OnParentIndex);
}

bool BKTreeNodeInsertionLocationIsOnParent(const BKTreeNodeInsertionLocation& location)
{
    return !BKTreeNodeInsertionLocationIsNone(location)
        && location.childIndex() == BKTreeNodeInsertionLocation::OnParentIndex;
}

BKTreeNodeInsertionLocation BKTreeNodeInsertionLocationOfNode(BKTreeNode* node)
{
    if (!node || !node->parentNode())
        return {};
    return BKTreeNodeInsertionLocationMakeAtIndex(node->parentNode(), node->indexInParent());
}

BKTreeNodeInsertionLocation BKTreeNodeInsertionLocationAfterNode(BKTreeNode* node)
{
    if (!node || !node->parentNode())
        return {};
    // For the last of three children this gives 2 + 1 = 3, the child count, so the location
    // appends.
    return BKTreeNodeInsertionLocationMakeAtIndex(node->parentNode(), node->indexInParent() + 1);
}

qsizetype BKTreeNodeInsertionLocationGetChildIndex(const BKTreeNodeInsertionLocation& location)
{
    BKTreeNode* parent = location.parentNode();
    if (!parent)
        return -1;
    if (location.childIndex() == BKTreeNodeInsertionLocation::OnParentIndex)
        return parent->countOfChildNodes();
    return location.childIndex();
}

bool BKTreeNodeInsertionLocationIsAppended(const BKTreeNodeInsertionLocation& location)
{
    BKTreeNode* parent = location.parentNode();
    return parent && BKTreeNodeInsertionLocationGetChildIndex(location) == parent->countOfChildNodes();
}

bool BKTreeNodeInsertionLocationCurrentlyValid(const BKTreeNodeInsertionLocation& location)
{
    BKTreeNode* parent = location.parentNode();
    // A detached node can outlive its place in the tree while someone holds a shared_ptr to it, so
    // a living parent alone doesn't prove the location valid.
    if (!parent || !parent->inTree())
        return false;
    const qsizetype index = BKTreeNodeInsertionLocationGetChildIndex(location);
    return index >= 0 && index <= parent->countOfChildNodes();
}
