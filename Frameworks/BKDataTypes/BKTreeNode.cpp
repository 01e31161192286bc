/*
 * Walks, orders and queries the nodes of a tree through parent and child pointers, turning to the
 * controller for loading children, expansion state, selection rules and change processing.
 * childNodes() may load children through the controller, while the whole-subtree walks and
 * valueForKey() read children_ as it stands. Sibling positions are cached in index_ and renumbered
 * late, so a change to children_ has to be followed by marking or reindexing before positions are
 * read. The nodes of a drag are held apart from any tree, in one list shared by the whole process.
 */
#include "BKDataTypes/BKTreeNode.h"

#include "BKDataTypes/BKTreeController.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>
#include <utility>

using platform::KeyValueObservable;

// Depth comes from the parent: 0 without one, otherwise the parent's plus 1. The new node is not
// entered in the parent's children_ here.
BKTreeNode::BKTreeNode(ConstructionKey, BKTreeController* controller, BKTreeNode* parent, KeyValueObservable* object,
                       BKTreeNodeKind kind)
    : controller_(controller), parent_(parent), object_(object), kind_(kind), depth_(parent ? parent->depth_ + 1 : 0)
{
}

KeyValueObservable* BKTreeNode::findTransitivelyRepresentedObject() const
{
    // The exact typeid test follows plain BKTreeNode objects but not classes derived from it. The
    // limit of 64 steps ends the loop even if nodes represent each other in a circle.
    KeyValueObservable* object = object_;
    // A tree over another tree's nodes represents what those nodes represent.
    for (int guard = 0; guard < 64 && object && typeid(*object) == typeid(BKTreeNode); ++guard)
        object = static_cast<BKTreeNode*>(object)->object_;
    transitiveObject_ = object;
    // Kept apart from the pointer so that a null result also counts as known.
    transitiveObjectKnown_ = true;
    return object;
}

BKTreeNode::~BKTreeNode() = default;

BKTreeNode* BKTreeNode::rootNode() const
{
    const BKTreeNode* node = this;
    while (node->parent_)
        node = node->parent_;
    // A detached subtree ends at a topmost node that is not a root, which gives null.
    return node->isRootNode() ? const_cast<BKTreeNode*>(node) : nullptr;
}

// Strict: a node is not its own descendant, and null gives false.
bool BKTreeNode::isDescendantOfNode(const BKTreeNode* node) const
{
    if (!node)
        return false;
    for (const BKTreeNode* up = parent_; up; up = up->parent_)
        if (up == node)
            return true;
    return false;
}

const std::vector<BKTreeNode*>& BKTreeNode::childNodes()
{
    // A node outside the tree is not loaded and returns whatever it still holds. The result refers
    // to the live vector, so changing the children invalidates iteration over it.
    if (!loaded_ && inTree_ && controller_)
        controller_->loadChildren(this);
    return children_;
}

BKTreeNode* BKTreeNode::childNodeAtIndex(qsizetype index)
{
    const auto& children = childNodes();
    return index >= 0 && index < qsizetype(children.size()) ? children[index] : nullptr;
}

std::vector<BKTreeNode*> BKTreeNode::childNodesIncludingHidden()
{
    if (!inTree_ || !controller_)
        return children_;
    return controller_->childNodesIncludingHidden(this);
}

void BKTreeNode::reindexChildrenFrom(qsizetype first)
{
    // Starts at the lower of first and the stale mark. With first 5 and a mark of 2 it renumbers
    // from 2; starting at 5 would leave 2 to 4 wrong once the mark is cleared below.
    for (qsizetype i = std::max<qsizetype>(std::min(first, staleChildIndexesFrom_), 0); i < qsizetype(children_.size()); ++i)
        children_[i]->index_ = i;
    staleChildIndexesFrom_ = std::numeric_limits<qsizetype>::max();
}

void BKTreeNode::markChildIndexesStaleFrom(qsizetype first)
{
    // The lowest mark wins: marking 7 and then 3 leaves 3. The generation rises even when the mark
    // stays put.
    staleChildIndexesFrom_ = std::min(staleChildIndexesFrom_, std::max<qsizetype>(first, 0));
    ++childIndexGeneration_;
}

void BKTreeNode::renumberStaleChildren() const
{
    // With nothing stale the mark is the largest qsizetype, so the loop does not run.
    for (qsizetype i = staleChildIndexesFrom_; i < qsizetype(children_.size()); ++i)
        children_[i]->index_ = i;
    staleChildIndexesFrom_ = std::numeric_limits<qsizetype>::max();
}

BKTreeNode* BKTreeNode::lastRevealedDescendant()
{
    BKTreeNode* node = this;
    // hasChildren() has to hold before back(), which is undefined on an empty vector. A collapsed
    // node is its own result.
    while (node->inTree_ && node->controller_ && node->controller_->isNodeExpanded(node) && node->hasChildren())
        node = node->children_.back();
    return node;
}

BKTreeNode* BKTreeNode::nextVisibleNode()
{
    if (!inTree_ || !controller_)
        return nullptr;
    if (controller_->isNodeExpanded(this) && hasChildren())
        return children_.front();
    // Climbs until some ancestor, or the node itself, has a later sibling. From the last child of
    // the first of two top rows, this reaches the second top row.
    for (const BKTreeNode* node = this; node->parent_; node = node->parent_) {
        const auto& siblings = node->parent_->children_;
        if (node->indexInParent() + 1 < qsizetype(siblings.size()))
            return siblings[node->indexInParent() + 1];
    }
    return nullptr;
}

BKTreeNode* BKTreeNode::previousVisibleNode()
{
    if (!inTree_ || !parent_)
        return nullptr;
    // The row just above is the deepest last row shown under the previous sibling, not necessarily
    // that sibling.
    if (const qsizetype index = indexInParent(); index > 0)
        return parent_->children_[index - 1]->lastRevealedDescendant();
    return parent_->isRootNode() ? nullptr : parent_;
}

BKTreeNode* BKTreeNode::nextSelectableNode()
{
    BKTreeNode* node = nextVisibleNode();
    // controller_ needs no test here, since nextVisibleNode() gives null without one.
    while (node && !controller_->treeEditorAllowsSelectionForRepresentedObject(nullptr, node->representedObject()))
        node = node->nextVisibleNode();
    return node;
}

BKTreeNode* BKTreeNode::previousSelectableNode()
{
    BKTreeNode* node = previousVisibleNode();
    while (node && !controller_->treeEditorAllowsSelectionForRepresentedObject(nullptr, node->representedObject()))
        node = node->previousVisibleNode();
    return node;
}

// Visits parents before children and returns false if the function stopped the walk. A result
// other than Stop or Continue skips that node's children but goes on with the rest.
bool BKTreeNode::apply(const std::function<BKTreeNodeApplyResult(BKTreeNode*)>& function)
{
    std::vector<BKTreeNode*> stack{this};
    while (!stack.empty()) {
        BKTreeNode* node = stack.back();
        stack.pop_back();
        const BKTreeNodeApplyResult result = function(node);
        if (result == BKTreeNodeApplyResult::Stop)
            return false;
        // Pushed in reverse so that the first child is popped first. Children are read after the
        // call, so the function may change those of its own node, but nodes already on the stack
        // must stay alive.
        if (result == BKTreeNodeApplyResult::Continue)
            stack.insert(stack.end(), node->children_.rbegin(), node->children_.rend());
    }
    return true;
}

void BKTreeNode::applyPostOrder(const std::function<void(BKTreeNode*)>& function)
{
    std::vector<std::pair<BKTreeNode*, size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next < node->children_.size()) {
            // The child is taken and next advanced before the push, because emplace_back can
            // reallocate the stack and leave both references dangling.
            BKTreeNode* child = node->children_[next++];
            stack.emplace_back(child, 0);
        } else {
            // Copied out because pop_back ends the life of the pair that node refers to. The
            // function must not alter an ancestor's children_, or the saved position there would
            // skip or repeat a child.
            BKTreeNode* done = node;
            stack.pop_back();
            function(done);
        }
    }
}

bool BKTreeNode::precedesInTreeOrder(const BKTreeNode* a, const BKTreeNode* b)
{
    if (a == b || !a || !b)
        return false;
    const BKTreeNode* x = a;
    const BKTreeNode* y = b;
    // Lifts the deeper node to the other's depth. With a at depth 3 and b at depth 1, x climbs two
    // steps; if it lands on b, the ancestor comes first.
    while (x->depth_ > y->depth_ && x->parent_)
        x = x->parent_;
    if (x == y)
        return false; // b is an ancestor of a
    while (y->depth_ > x->depth_ && y->parent_)
        y = y->parent_;
    if (x == y)
        return true; // a is an ancestor of b
    while (x->parent_ != y->parent_ && x->parent_ && y->parent_) {
        x = x->parent_;
        y = y->parent_;
    }
    if (x->parent_ != y->parent_)
        return std::less<const BKTreeNode*>()(x, y); // not of one tree: any fixed order
    return x->indexInParent() < y->indexInParent();
}

int BKTreeNode::compareByDepthAndIndexAmongSiblings(const BKTreeNode* other) const
{
    if (this == other)
        return 0;
    // Depth decides first, so a node at depth 1 sorts before any at depth 2, wherever they stand
    // in the tree.
    if (depth_ != other->depth_)
        return depth_ < other->depth_ ? -1 : 1;
    return precedesInTreeOrder(this, other) ? -1 : 1;
}

// Keeps the given order and drops nulls, repeats and nodes with an ancestor in the list. For A, a
// child of A, B and A again, the result is A, B.
std::vector<BKTreeNode*> BKTreeNode::topNodesForNodes(const std::vector<BKTreeNode*>& nodes)
{
    const std::unordered_set<const BKTreeNode*> given(nodes.begin(), nodes.end());
    std::unordered_set<const BKTreeNode*> kept;
    std::vector<BKTreeNode*> top;
    for (BKTreeNode* node : nodes) {
        if (!node || kept.contains(node))
            continue;
        bool inside = false;
        for (const BKTreeNode* up = node->parent_; up && !inside; up = up->parent_)
            inside = given.contains(up);
        if (!inside) {
            kept.insert(node);
            top.push_back(node);
        }
    }
    return top;
}

KeyValueObservable* BKTreeNode::modelObject() const
{
    if (kind_ == BKTreeNodeKind::Root || kind_ == BKTreeNodeKind::Group)
        return nullptr;
    return transitivelyRepresentedObject();
}

BKTreeNode* BKTreeNode::nodeRepresentingObjectPath(const std::vector<KeyValueObservable*>& path)
{
    // The path starts below this node, so an empty path returns the node itself.
    BKTreeNode* node = this;
    for (KeyValueObservable* object : path) {
        if (!node->inTree_ || !node->controller_)
            return nullptr;
        node = node->controller_->childNodeForObject(node, object, true);
        if (!node)
            return nullptr;
    }
    return node;
}

void BKTreeNode::addTransientChildObject(KeyValueObservable* object)
{
    // An object already added is ignored. The controller is told only if the children are loaded
    // and none of them stands for the object yet.
    if (!object || !transient_.insert(object).second)
        return;
    if (loaded_ && inTree_ && controller_ && !controller_->childNodeForObject(this, object, false))
        controller_->noteChildrenOfNodeChanged(this);
}

void BKTreeNode::recursivelyRemoveTransientlyAddedChildObjects()
{
    if (!inTree_ || !controller_)
        return;
    BKTreeController* controller = controller_;
    std::vector<BKTreeNode*> changed;
    apply([&](BKTreeNode* node) {
        if (!node->transient_.empty() || !node->leafObjects_.empty()) {
            node->transient_.clear();
            node->leafObjects_.clear();
            changed.push_back(node);
        }
        return BKTreeNodeApplyResult::Continue;
    });
    // Nodes are collected first and marked after the walk, so the controller is not called while
    // apply() holds pointers on its stack.
    for (BKTreeNode* node : changed)
        controller->markNodeDirty(node);
    controller->processChangesUnlessQueuing();
}

QVariant BKTreeNode::valueForKey(const QString& key) const
{
    if (key == BKTreeNodeChildNodesKey) {
        QVariantList list;
        list.reserve(qsizetype(children_.size()));
        for (BKTreeNode* child : children_)
            list.append(platform::keyValueObjectVariant(child));
        return list;
    }
    if (key == BKTreeNodeRepresentedObjectKey)
        return platform::keyValueObjectVariant(object_);
    if (key == BKTreeNodeTransitivelyRepresentedObjectKey)
        return platform::keyValueObjectVariant(transitivelyRepresentedObject());
    return KeyValueObservable::valueForKey(key);
}

// ---- the drag in progress ----

namespace {
// Weak: a node that leaves its tree during the drag must not be kept alive by
// it, nor handed out after it left.
std::vector<std::weak_ptr<BKTreeNode>>& draggingNodeList()
{
    static std::vector<std::weak_ptr<BKTreeNode>> nodes;
    return nodes;
}
} // namespace

void BKTreeNode::setDraggingNodes(const std::vector<BKTreeNode*>& nodes)
{
    // Replaces the whole list, so an empty vector ends the drag's hold. shared_from_this()
    // requires nodes owned by a shared_ptr.
    std::vector<std::weak_ptr<BKTreeNode>> held;
    held.reserve(nodes.size());
    for (BKTreeNode* node : nodes)
        if (node && node->inTree())
            held.push_back(node->shared_from_this());
    draggingNodeList() = std::move(held);
}

std::vector<BKTreeNode*> BKTreeNode::draggingNodes()
{
    // May be shorter than the list that was set. The pointers returned do not keep their nodes
    // alive.
    std::vector<BKTreeNode*> nodes;
    for (const std::weak_ptr<BKTreeNode>& weak : draggingNodeList())
        if (const std::shared_ptr<BKTreeNode> node = weak.lock(); node && node->inTree())
            nodes.push_back(node.get());
    return nodes;
}
