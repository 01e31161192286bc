/*
 * Keeps a tree of nodes over model objects, loading a level when it is first needed and reporting
 * later changes of it to one child-nodes observer. Change notes mark nodes in dirty_;
 * processChanges then arranges the marked levels, parents first, and applyChildrenChange carries
 * out the difference as removals, moves and insertions. nodesByObject_ leads from an object to its
 * nodes and is kept in step by attach and detachSubtree. Nodes that leave the tree wait in
 * departed_, so plain pointers to them stay valid until the pass ends. The hooks at the end supply
 * children, filter, order and edits.
 */
#include "BKDataTypes/BKTreeController.h"

#include "BKDataTypes/BKChildNodesDiff.h"
#include "BKDataTypes/BKErrors.h"
#include "BKDataTypes/BKTreeControllerChildNodesObserver.h"

#include <QDebug>
#include <algorithm>
#include <iterator>
#include <utility>

using platform::KeyValueChangeKind;
using platform::KeyValueObservable;

// Shared with the tokens that setChildNodesObserver and setExpansionState hand out: they hold it
// weakly, so a token that outlives the controller finds nothing to clear. Neither pointer is
// owned.
struct BKTreeController::Registrations {
    BKTreeControllerChildNodesObserver* observer = nullptr;
    BKTreeNodeExpansionState* expansion = nullptr;
};

namespace {
// The members of each group object, as arranging a node grouped its children.
using GroupMembers = std::unordered_map<KeyValueObservable*, std::vector<KeyValueObservable*>>;

// Keeps the first occurrence of each object in its place and drops null: {a, null, b, a} becomes
// {a, b}.
std::vector<KeyValueObservable*> withoutDuplicates(const std::vector<KeyValueObservable*>& objects)
{
    std::unordered_set<KeyValueObservable*> seen;
    seen.reserve(objects.size());
    std::vector<KeyValueObservable*> out;
    out.reserve(objects.size());
    for (KeyValueObservable* object : objects)
        if (object && seen.insert(object).second)
            out.push_back(object);
    return out;
}
} // namespace

// The root has to be owned by root_ before attach, which calls shared_from_this on it. Its
// children are not read here: a virtual call made during construction would reach this class's
// default hooks, not the subclass's.
BKTreeController::BKTreeController(KeyValueObservable* content)
    : content_(content), registrations_(std::make_shared<Registrations>())
{
    root_ = makeNode(nullptr, content_, BKTreeNodeKind::Root);
    attach(root_.get());
}

BKTreeController::~BKTreeController()
{
    // Emptied directly, without a change notice, because nobody should look at the selection while
    // the tree is taken down.
    selection_.clear();
    processing_ = true; // no pass may start while the nodes go
    // Nodes may be held by others, a BKSelection for one, and live on. Detaching resets their
    // controller pointer and their bindings, whose callbacks capture this controller.
    if (root_)
        detachSubtree(root_.get());
    departed_.clear();
}

// ---- nodes ----

std::shared_ptr<BKTreeNode> BKTreeController::makeNode(BKTreeNode* parent, KeyValueObservable* object, BKTreeNodeKind kind)
{
    return std::make_shared<BKTreeNode>(BKTreeNode::ConstructionKey(), this, parent, object, kind);
}

// Makes a node part of the tree. Child lists hold plain pointers, so the node owns itself through
// self_ while it is in the tree; detachSubtree ends that. Nodes of the same object form a chain
// with the newest at its head: if A joins and then B, the chain reads B, A, which says nothing
// about tree order. The root is left out of the map, so callers looking for the content object
// must compare with content_ themselves.
void BKTreeController::attach(BKTreeNode* node)
{
    node->inTree_ = true;
    node->controller_ = this;
    node->self_ = node->shared_from_this();
    node->objectTag_ = tagForNodeJoiningTree(node);
    if (node->kind_ != BKTreeNodeKind::Root && node->object_) {
        BKTreeNode*& first = nodesByObject_[node->object_];
        node->nextOfObject_ = first;
        first = node;
    }
}

// A snapshot of the object's chain, newest node first; callers that need tree order sort it. An
// unknown object gives an empty list.
std::vector<BKTreeNode*> BKTreeController::existingNodesOf(KeyValueObservable* object) const
{
    std::vector<BKTreeNode*> nodes;
    for (BKTreeNode* node = nodesByObject_.value(object); node; node = node->nextOfObject_)
        nodes.push_back(node);
    return nodes;
}

// Takes a node and its loaded descendants out of the tree and out of every set that refers to
// them. The parent's child list is not touched: the caller must have replaced it, as
// applyChildrenChange does before calling this.
void BKTreeController::detachSubtree(BKTreeNode* top)
{
    std::vector<BKTreeNode*> subtree{top};
    // The list grows while it is walked, level by level, so it is read by index; an iterator would
    // not survive the insertions.
    for (size_t i = 0; i < subtree.size(); ++i)
        subtree.insert(subtree.end(), subtree[i]->children_.begin(), subtree[i]->children_.end());
    for (BKTreeNode* node : subtree) {
        node->childrenBinding_.reset();
        node->inTree_ = false;
        node->controller_ = nullptr;
        node->index_ = -1;
        node->loaded_ = false;
        // Hidden children are not in the tree, yet someone may still hold one; it must not keep a
        // pointer to a parent that goes.
        for (const auto& hidden : node->hiddenChildren_)
            hidden->parent_ = nullptr;
        node->hiddenChildren_.clear();
        dirty_.erase(node);
        changedChildren_.erase(node);
        replaced_.erase(node);
        selection_.remove(node); // already announced by whoever removed it
        if (node->kind_ != BKTreeNodeKind::Root && node->object_) {
            auto found = nodesByObject_.find(node->object_);
            if (found != nodesByObject_.end()) {
                // Walking the address of the link rather than the node lets the same assignment
                // remove the head, stored in the map, or a later member of the chain.
                BKTreeNode** link = &found.value();
                while (*link && *link != node)
                    link = &(*link)->nextOfObject_;
                if (*link)
                    *link = node->nextOfObject_;
                // An empty chain must not stay as an entry: nodesForObject takes the presence of
                // the key to mean that the object has a node.
                if (!found.value())
                    nodesByObject_.erase(found);
            }
            node->nextOfObject_ = nullptr;
        }
        // Moved, not dropped: the loop below, the removal reports and the pass under way still use
        // plain pointers to this node. departed_ is emptied once they are done.
        if (node->self_)
            departed_.push_back(std::move(node->self_));
    }
    // The links are cut in a second pass, when each node of the subtree has been unregistered and
    // has its owner in departed_.
    for (BKTreeNode* node : subtree) {
        node->children_.clear();
        node->childObjects_.clear();
        node->parent_ = nullptr;
    }
}

void BKTreeController::detachEverything()
{
    if (root_)
        detachSubtree(root_.get());
}

// Members of a group are ordinary model rows. Elsewhere an object is a group row exactly when the
// grouping of this level lists it as a group object. Leaf rows are told apart by position before
// this is asked.
BKTreeNodeKind BKTreeController::childKind(BKTreeNode* parent, KeyValueObservable* object, const GroupMembers& groups) const
{
    if (parent->kind_ == BKTreeNodeKind::Group)
        return BKTreeNodeKind::Model;
    return groups.contains(object) ? BKTreeNodeKind::Group : BKTreeNodeKind::Model;
}

// The model's children in display order: repeats and nulls go first, then the filter, then the
// sort. A transient object or one being edited passes the filter unasked, so its row does not
// vanish while the person types. With filter false nothing is left out, which
// childNodesIncludingHidden uses to find what the filter dropped.
std::vector<KeyValueObservable*> BKTreeController::shownModelChildren(BKTreeNode* node, bool filter)
{
    std::vector<KeyValueObservable*> model = modelChildrenOfNode(node);
    // A model rarely lists a child twice: check cheaply, and drop repeats only then.
    std::vector<KeyValueObservable*> sorted = model;
    // Sorting brings equal pointers together and puts a null at the front, so one look at
    // neighbours and one at the front decide whether the slower pass is needed.
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end() || (!sorted.empty() && !sorted.front()))
        model = withoutDuplicates(model);
    std::vector<KeyValueObservable*> shown;
    shown.reserve(model.size());
    for (KeyValueObservable* object : model) {
        if (!filter || node->transient_.contains(object) || editingObjects_.contains(object)
            || shouldShowChildObject(object, node))
            shown.push_back(object);
    }
    // Stable, so objects that compare equal keep the model's order. updateChangedChildren has to
    // reproduce that tie-break through modelChildPrecedes.
    if (sortsChildrenOfNode(node))
        std::stable_sort(shown.begin(), shown.end(), [&](KeyValueObservable* a, KeyValueObservable* b) {
            return childObjectLessThan(a, b, node);
        });
    return shown;
}

// Lists the objects a node's children should represent, without touching nodes. Objects from
// leafStart on are leaf rows: two model children and one leaf object give three objects and a
// leafStart of 2. groups receives the members of each group object, from which callers tell group
// rows from model rows and fill them.
std::vector<KeyValueObservable*> BKTreeController::arrangedChildObjects(BKTreeNode* node, GroupMembers& groups,
                                                                        qsizetype& leafStart)
{
    std::vector<KeyValueObservable*> result;
    switch (node->kind_) {
    case BKTreeNodeKind::Leaf:
        leafStart = 0;
        return result;
    case BKTreeNodeKind::Group:
        result = node->groupMembers_;
        break;
    case BKTreeNodeKind::Root:
    case BKTreeNodeKind::Model:
        // A node that cannot have children still goes on to its leaf objects below.
        if (!node->canHaveChildren_)
            break;
        if (groupsChildrenOfNode(node)) {
            std::vector<KeyValueObservable*> shown = shownModelChildren(node, true);
            for (BKTreeChildGroup& group : groupChildObjects(node, shown)) {
                // Groups are keyed by their object, and a child list holds an object once, so a
                // null or repeated group object is skipped.
                if (!group.groupObject || groups.contains(group.groupObject))
                    continue;
                groups.emplace(group.groupObject, withoutDuplicates(group.members));
                result.push_back(group.groupObject);
            }
        } else {
            result = shownModelChildren(node, true);
        }
        break;
    }
    leafStart = qsizetype(result.size());
    if (!node->leafObjects_.empty()) {
        // A leaf object that is already among the children gets no second row.
        std::unordered_set<KeyValueObservable*> present(result.begin(), result.end());
        for (KeyValueObservable* leaf : node->leafObjects_)
            if (present.insert(leaf).second)
                result.push_back(leaf);
    }
    return result;
}

// Builds the nodes of one level the first time it is needed. It sends no report to the observer,
// since showing a level is not a change of it. Nodes below are made but their own levels stay
// unloaded.
void BKTreeController::loadChildren(BKTreeNode* node)
{
    if (node->loaded_ || !node->inTree_)
        return;
    // Set before any hook runs, so a hook that leads back here for the same node returns at once
    // instead of loading the level twice.
    node->loaded_ = true;
    if (node->kind_ == BKTreeNodeKind::Root || node->kind_ == BKTreeNodeKind::Model) {
        node->canHaveChildren_ = canNodeHaveChildren(node);
        // Observing starts before the children are read, so a change between the two is noted
        // rather than missed. A group has no binding: its members come from its parent's grouping.
        node->childrenBinding_ = newChildrenBindingForNode(node, BKTreeNodeChildNodesKey);
    } else {
        node->canHaveChildren_ = node->kind_ == BKTreeNodeKind::Group;
    }
    GroupMembers groups;
    qsizetype leafStart = 0;
    const std::vector<KeyValueObservable*> objects = arrangedChildObjects(node, groups, leafStart);
    node->children_.reserve(objects.size());
    // Grown only: a reserve at the map's size may rehash all of it (shrinking
    // to fit), and a new row's empty level is loaded at every insertion.
    if (const qsizetype wanted = nodesByObject_.size() + qsizetype(objects.size()); wanted > nodesByObject_.capacity())
        nodesByObject_.reserve(wanted);
    for (qsizetype i = 0; i < qsizetype(objects.size()); ++i) {
        KeyValueObservable* object = objects[i];
        const BKTreeNodeKind kind = i >= leafStart ? BKTreeNodeKind::Leaf : childKind(node, object, groups);
        auto child = makeNode(node, object, kind);
        if (kind == BKTreeNodeKind::Group)
            child->groupMembers_ = std::move(groups[object]);
        attach(child.get());
        node->children_.push_back(child.get());
    }
    // Kept parallel to children_, entry for entry; updateChangedChildren searches these objects
    // without reading the nodes.
    node->childObjects_ = objects;
    node->reindexChildren();
}

// Gives the shown children together with those the filter dropped. With a and c shown, b dropped
// and a leaf row x, a sorted level gives a, b, c, x. Nodes for dropped objects are outside the
// tree: they have no controller, are not in nodesByObject_ and are owned by hiddenChildren_, which
// the next arrangement of this level clears.
std::vector<BKTreeNode*> BKTreeController::childNodesIncludingHidden(BKTreeNode* node)
{
    node->childNodes();
    if ((node->kind_ != BKTreeNodeKind::Root && node->kind_ != BKTreeNodeKind::Model) || !node->canHaveChildren_)
        return node->children_;
    const std::vector<KeyValueObservable*> all = shownModelChildren(node, false);
    const bool grouped = groupsChildrenOfNode(node);
    std::unordered_set<KeyValueObservable*> shown;
    // A member of a group counts as shown although its row lies one level further down, so it does
    // not get a hidden node as well.
    for (BKTreeNode* child : node->children_) {
        if (child->kind_ == BKTreeNodeKind::Group)
            shown.insert(child->groupMembers_.begin(), child->groupMembers_.end());
        else if (child->kind_ == BKTreeNodeKind::Model)
            shown.insert(child->object_);
    }
    // Nodes made by an earlier call are reused by object, so a caller that asks again gets the
    // same pointers as long as the level was not arranged in between.
    std::unordered_map<KeyValueObservable*, std::shared_ptr<BKTreeNode>> previous;
    for (auto& hidden : node->hiddenChildren_)
        previous.emplace(hidden->object_, std::move(hidden));
    std::vector<std::shared_ptr<BKTreeNode>> hidden;
    // A grouping node lists its groups (and leaves) first; otherwise the
    // shown and dropped children interleave in the sort order, leaves last.
    std::vector<BKTreeNode*> result;
    std::vector<BKTreeNode*> leaves;
    if (grouped)
        result = node->children_;
    else
        std::copy_if(node->children_.begin(), node->children_.end(), std::back_inserter(leaves),
                     [](const BKTreeNode* child) { return child->kind_ == BKTreeNodeKind::Leaf; });
    for (KeyValueObservable* object : all) {
        if (shown.contains(object)) {
            if (!grouped)
                result.push_back(childNodeForObject(node, object, false));
            continue;
        }
        auto reused = previous.find(object);
        std::shared_ptr<BKTreeNode> made = reused != previous.end()
            ? std::move(reused->second)
            : std::make_shared<BKTreeNode>(BKTreeNode::ConstructionKey(), nullptr, node, object, BKTreeNodeKind::Model);
        result.push_back(made.get());
        hidden.push_back(std::move(made));
    }
    // Entries reused above were moved from and are null. The rest represent objects that are shown
    // again or gone, and lose their parent before their last reference here ends.
    for (auto& [object, dropped] : previous)
        if (dropped)
            dropped->parent_ = nullptr;
    result.insert(result.end(), leaves.begin(), leaves.end());
    // childNodeForObject may have found no node for a shown object, which leaves a null in the
    // list.
    std::erase(result, nullptr);
    node->hiddenChildren_ = std::move(hidden);
    return result;
}

// Finds the node of an object below a parent, looking through groups: first a direct child, then a
// member of one of the parent's groups, and with load set also members of groups not loaded yet.
// It walks the nodes of the object rather than the children, so the length of the level hardly
// matters.
BKTreeNode* BKTreeController::childNodeForObject(BKTreeNode* parent, KeyValueObservable* object, bool load)
{
    if (!parent || !parent->inTree_ || parent->controller_ != this)
        return nullptr;
    if (load)
        parent->childNodes();
    BKTreeNode* first = nodesByObject_.value(object);
    for (BKTreeNode* node = first; node; node = node->nextOfObject_)
        if (node->parent_ == parent)
            return node;
    for (BKTreeNode* node = first; node; node = node->nextOfObject_)
        if (node->parent_ && node->parent_->kind_ == BKTreeNodeKind::Group && node->parent_->parent_ == parent)
            return node;
    if (load) {
        for (BKTreeNode* group : parent->children_) {
            if (group->kind_ == BKTreeNodeKind::Group && !group->loaded_
                && std::find(group->groupMembers_.begin(), group->groupMembers_.end(), object) != group->groupMembers_.end()) {
                // Loading the group creates the member's node. The second search runs without
                // load, so it cannot come back here.
                group->childNodes();
                return childNodeForObject(parent, object, false);
            }
        }
    }
    return nullptr;
}

// ---- arranging and the report ----

BKTreeNode* BKTreeController::existingChildOf(BKTreeNode* node, KeyValueObservable* object) const
{
    // Through the tree's map of objects, never by searching the node's list.
    for (BKTreeNode* n = nodesByObject_.value(object); n; n = n->nextOfObject_)
        if (n->parent_ == node)
            return n;
    return nullptr;
}

// Arranges a whole loaded level afresh. A child node is kept when its object and its kind are both
// unchanged; an object that turns from a model row into a group gets a new node, and the old one
// is removed. A level that is not loaded needs nothing, as loadChildren will read the current
// model.
void BKTreeController::updateChildren(BKTreeNode* node, std::vector<BKTreeNode*>& changedGroups)
{
    if (!node->inTree_ || !node->loaded_)
        return;
    for (const auto& hidden : node->hiddenChildren_)
        hidden->parent_ = nullptr;
    node->hiddenChildren_.clear();

    GroupMembers groups;
    qsizetype leafStart = 0;
    std::vector<KeyValueObservable*> objects = arrangedChildObjects(node, groups, leafStart);

    std::vector<BKTreeNode*> newNodes;
    newNodes.reserve(objects.size());
    std::vector<std::shared_ptr<BKTreeNode>> made;
    for (qsizetype i = 0; i < qsizetype(objects.size()); ++i) {
        KeyValueObservable* object = objects[i];
        const BKTreeNodeKind kind = i >= leafStart ? BKTreeNodeKind::Leaf : childKind(node, object, groups);
        BKTreeNode* child = existingChildOf(node, object);
        if (child && child->kind_ == kind) {
            newNodes.push_back(child);
            if (kind == BKTreeNodeKind::Group) {
                std::vector<KeyValueObservable*>& members = groups[object];
                // A group's new members are stored here, but its own level is left to the caller:
                // processChanges queues the groups collected in changedGroups one depth further
                // down. A group not loaded yet will read the stored members when it is.
                if (child->groupMembers_ != members) {
                    child->groupMembers_ = std::move(members);
                    if (child->loaded_)
                        changedGroups.push_back(child);
                }
            }
            continue;
        }
        auto fresh = makeNode(node, object, kind);
        if (kind == BKTreeNodeKind::Group)
            fresh->groupMembers_ = std::move(groups[object]);
        newNodes.push_back(fresh.get());
        // made is the owner of the new nodes until attach gives them their self reference. If the
        // change is broken off before its insertion step, they go with it.
        made.push_back(std::move(fresh));
    }

    // The kept children still have their old indexes; the new ones are not in the tree yet.
    const BKChildNodesDiff diff = BKChildNodesDiff::between(node->children_, newNodes, [node](const BKTreeNode* child) {
        return child->inTree_ && child->parent_ == node ? child->indexInParent() : qsizetype(-1);
    });
    // An empty difference means the same nodes in the same order, so the stored objects are right
    // as well and nobody is told.
    if (!diff.isEmpty())
        applyChildrenChange(node, std::move(objects), std::move(newNodes), made, std::move(diff));
}

// Arranges just the children that were reported changed, without reading the whole model level.
// False means that the level is unsuited and the caller must run updateChildren; nothing shown has
// been altered by then. True means done, also when there was nothing to do. The result relies on
// the subclass: isModelChildOfNode and modelChildPrecedes have to agree with the list
// modelChildrenOfNode gives, and children that changed without being reported keep their places.
bool BKTreeController::updateChangedChildren(BKTreeNode* node, const std::vector<KeyValueObservable*>& changedObjects)
{
    if (!node->inTree_ || !node->loaded_)
        return true;
    if ((node->kind_ != BKTreeNodeKind::Root && node->kind_ != BKTreeNodeKind::Model) || !node->canHaveChildren_
        || groupsChildrenOfNode(node) || !arrangesChangedChildrenOnly(node))
        return false;
    const std::vector<KeyValueObservable*> changed = withoutDuplicates(changedObjects);
    for (KeyValueObservable* object : changed)
        if (std::find(node->leafObjects_.begin(), node->leafObjects_.end(), object) != node->leafObjects_.end())
            return false; // a placeholder row of the same object: the whole level decides
    for (const auto& hidden : node->hiddenChildren_)
        hidden->parent_ = nullptr;
    node->hiddenChildren_.clear();

    // What each changed child was (its node here) and is (shown or not).
    std::vector<qsizetype> leaving; // indexes among the children
    std::vector<KeyValueObservable*> arriving;
    // Each changed object is first treated as taken out if it has a row and as put in if it should
    // have one. One in both lists is a row that stays, perhaps elsewhere; one in a single list was
    // removed or added.
    for (KeyValueObservable* object : changed) {
        BKTreeNode* existing = existingChildOf(node, object);
        if (existing && existing->kind_ != BKTreeNodeKind::Model)
            return false;
        if (existing)
            leaving.push_back(existing->indexInParent());
        if (isModelChildOfNode(object, node)
            && (node->transient_.contains(object) || editingObjects_.contains(object) || shouldShowChildObject(object, node)))
            arriving.push_back(object);
    }
    if (leaving.empty() && arriving.empty())
        return true;
    std::sort(leaving.begin(), leaving.end());

    const bool sorted = sortsChildrenOfNode(node);
    // The display order as a strict comparison: the sort order where there is one, then the
    // model's order for ties. That matches the stable sort in shownModelChildren.
    const auto before = [&](KeyValueObservable* a, KeyValueObservable* b) {
        if (sorted) {
            if (childObjectLessThan(a, b, node))
                return true;
            if (childObjectLessThan(b, a, node))
                return false;
        }
        return modelChildPrecedes(a, b, node);
    };
    std::sort(arriving.begin(), arriving.end(), before);

    // The other children stay as they are and in their order (the staying
    // ones: the old list less the leaving indexes). Each arriving one goes
    // where the order puts it among them, before the leaf rows, found by
    // binary search over the old list read through the gaps: nothing is
    // copied and no other child node is read until the change is known.
    const std::vector<BKTreeNode*>& old = node->children_;
    const std::vector<KeyValueObservable*>& oldObjects = node->childObjects_;
    // Staying slot s is old index s + (the leaving indexes k with leaving[k] - k <= s).
    std::vector<qsizetype> gapStarts(leaving.size());
    for (size_t k = 0; k < leaving.size(); ++k)
        gapStarts[k] = leaving[k] - qsizetype(k);
    const auto oldIndexOfSlot = [&](qsizetype slot) {
        return slot + qsizetype(std::upper_bound(gapStarts.begin(), gapStarts.end(), slot) - gapStarts.begin());
    };
    qsizetype modelEnd = qsizetype(old.size()); // the leaf rows are last, and none leaves here
    while (modelEnd > 0 && old[size_t(modelEnd - 1)]->kind_ == BKTreeNodeKind::Leaf)
        --modelEnd;
    // From here on modelEnd counts slots, not old indexes: the number of staying model children,
    // and so the last slot where an arrival may go.
    modelEnd -= qsizetype(leaving.size());

    struct Arrival {
        KeyValueObservable* object;
        BKTreeNode* existing; // a kept changed child, else none (a new row)
        qsizetype slot;       // among the staying children
    };
    std::vector<Arrival> arrivals;
    arrivals.reserve(arriving.size());
    std::unordered_set<BKTreeNode*> kept; // changed children that are still shown
    // Whether each kept child comes back between the same staying neighbours
    // and in its old order among the other kept ones: then none of them moved.
    bool keptInPlace = true;
    qsizetype lastKeptIndex = -1;
    qsizetype from = 0;
    qsizetype newCount = 0;
    for (KeyValueObservable* object : arriving) {
        // arriving is sorted, so the search for one object can start at the slot found for the
        // previous one. Several objects may get the same slot; they are then placed there in their
        // sorted order.
        qsizetype low = from, high = modelEnd; // the first slot not before `object`
        while (low < high) {
            const qsizetype mid = low + (high - low) / 2;
            if (before(oldObjects[size_t(oldIndexOfSlot(mid))], object))
                low = mid + 1;
            else
                high = mid;
        }
        from = low;
        BKTreeNode* child = existingChildOf(node, object);
        if (child) {
            kept.insert(child);
            // Its slot among the staying children before: its index less the leaving ones before it.
            const qsizetype index = child->indexInParent();
            // With 1 and 4 leaving, the child at index 4 has one leaving index before it and thus
            // had slot 3. If the search gives slot 3 again, it lies between the same staying
            // neighbours as before.
            const qsizetype oldSlot = index - qsizetype(std::lower_bound(leaving.begin(), leaving.end(), index) - leaving.begin());
            if (oldSlot != low || index < lastKeptIndex)
                keptInPlace = false;
            lastKeptIndex = index;
        } else {
            ++newCount;
        }
        arrivals.push_back({object, child, low});
    }
    if (keptInPlace && newCount == 0 && kept.size() == leaving.size())
        return true; // every changed child stays where it was

    // The new list: the staying children in runs between the gaps, with the arriving ones at their slots.
    std::vector<BKTreeNode*> newNodes;
    std::vector<KeyValueObservable*> objects;
    const size_t newSize = old.size() - leaving.size() + arrivals.size();
    newNodes.reserve(newSize);
    objects.reserve(newSize);
    size_t gap = 0;
    qsizetype oldAt = 0;
    // Appends the staying children from where the last call stopped up to an old index, whole runs
    // at a time. With 1 and 4 leaving, a call up to 5 copies index 0, skips 1, copies 2 and 3 and
    // skips 4. Nodes and objects are appended together so that the two lists stay parallel.
    const auto appendStayingUpTo = [&](qsizetype oldEnd) {
        while (oldAt < oldEnd) {
            while (gap < leaving.size() && leaving[gap] < oldAt)
                ++gap;
            if (gap < leaving.size() && leaving[gap] == oldAt) {
                ++oldAt;
                continue;
            }
            const qsizetype runEnd = gap < leaving.size() ? std::min(oldEnd, leaving[gap]) : oldEnd;
            newNodes.insert(newNodes.end(), old.begin() + oldAt, old.begin() + runEnd);
            objects.insert(objects.end(), oldObjects.begin() + oldAt, oldObjects.begin() + runEnd);
            oldAt = runEnd;
        }
    };
    std::vector<std::shared_ptr<BKTreeNode>> made;
    std::vector<qsizetype> insertedIndexes;
    std::vector<BKTreeNode*> insertedNodes;
    for (const Arrival& arrival : arrivals) {
        appendStayingUpTo(oldIndexOfSlot(arrival.slot)); // up to the staying child at the slot
        BKTreeNode* child = arrival.existing;
        if (!child) {
            auto fresh = makeNode(node, arrival.object, BKTreeNodeKind::Model);
            child = fresh.get();
            made.push_back(std::move(fresh));
            // The index is taken before the node is appended, so it is the node's place in the new
            // list, and the indexes come out ascending.
            insertedIndexes.push_back(qsizetype(newNodes.size()));
            insertedNodes.push_back(child);
        }
        newNodes.push_back(child);
        objects.push_back(arrival.object);
    }
    appendStayingUpTo(qsizetype(old.size()));

    BKChildNodesDiff diff;
    if (!keptInPlace) {
        // A kept row that changed moved: the whole diff finds the fewest moves.
        diff = BKChildNodesDiff::between(old, newNodes, [node](const BKTreeNode* child) {
            return child->inTree_ && child->parent_ == node ? child->indexInParent() : qsizetype(-1);
        });
    } else {
        // Only rows that went and rows that came: the others, and the kept
        // changed ones, keep their order. The kept list is needed apart only
        // when rows came too (else it is the new list; no move reads it).
        for (qsizetype index : leaving)
            if (!kept.contains(old[size_t(index)])) {
                diff.removedIndexes.push_back(index);
                diff.removedNodes.push_back(old[size_t(index)]);
            }
        diff.insertedIndexes = std::move(insertedIndexes);
        diff.insertedNodes = std::move(insertedNodes);
        if (!diff.removedIndexes.empty() && !diff.insertedIndexes.empty()) {
            diff.originalOrder.reserve(old.size() - diff.removedIndexes.size());
            qsizetype runStart = 0;
            for (qsizetype index : diff.removedIndexes) {
                diff.originalOrder.insert(diff.originalOrder.end(), old.begin() + runStart, old.begin() + index);
                runStart = index + 1;
            }
            diff.originalOrder.insert(diff.originalOrder.end(), old.begin() + runStart, old.end());
        }
    }
    if (diff.isEmpty())
        return true;
    applyChildrenChange(node, std::move(objects), std::move(newNodes), made, std::move(diff));
    return true;
}

// Carries out a difference step by step: removals, moves, insertions, with a report before and
// after each step that has something to do. Observers run foreign code that may take this very
// node out of the tree, so inTree_ is checked again after a report. The observer is also fetched
// anew for each report, since its token may have been released meanwhile.
void BKTreeController::applyChildrenChange(BKTreeNode* node, std::vector<KeyValueObservable*> objects,
                                           std::vector<BKTreeNode*> newNodes,
                                           std::vector<std::shared_ptr<BKTreeNode>>& made, BKChildNodesDiff diff)
{
    // Held through the observer calls below, any of which may lead to the node being detached.
    const std::shared_ptr<BKTreeNode> keep = node->shared_from_this();
    // The old list is the node's own until its first step; then it is taken
    // from the node (not copied) and handed to the observer to the end.
    std::vector<BKTreeNode*> old;
    bool oldTaken = false;
    const auto setChildren = [&](std::vector<BKTreeNode*>&& list) {
        if (oldTaken) {
            node->children_ = std::move(list);
        } else {
            old = std::exchange(node->children_, std::move(list));
            oldTaken = true;
        }
    };
    auto observer = [this] { return registrations_->observer; };

    if (auto* o = observer())
        o->treeControllerWillSetModelChildren(this, node, objects, node->children_);
    if (!node->inTree_)
        return;
    node->willChangeValueForKey(BKTreeNodeChildNodesKey);
    // Closes the bracket also when an observer took the node out of the tree.
    const auto finish = [&] { node->didChangeValueForKey(BKTreeNodeChildNodesKey); };

    // After the removals the list is the kept nodes in their old order: the
    // new list itself when nothing moves and nothing comes.
    const bool removalsGiveNewList = diff.moves.empty() && diff.insertedNodes.empty();
    if (!diff.removedNodes.empty()) {
        if (auto* o = observer())
            o->treeControllerChildNodesOfNodeWillRemoveChildNodes(this, node, diff.removedNodes);
        if (!node->inTree_)
            return finish();
        // Runs while the removed nodes still have their parent links, which it climbs to find
        // selected descendants. The selection change is announced here; detachSubtree later
        // removes entries silently.
        removeFromSelection(diff.removedNodes);
        if (auto* o = observer())
            o->treeControllerChildNodesOfNode(this, node, KeyValueChangeKind::Removal, diff.removedIndexes, true);
        if (!node->inTree_)
            return finish();
        if (removalsGiveNewList)
            setChildren(std::vector<BKTreeNode*>(newNodes));
        else if (diff.moves.empty())
            setChildren(std::move(diff.originalOrder)); // no move hands it to the observer
        else
            setChildren(std::vector<BKTreeNode*>(diff.originalOrder));
        // Children before the first removed index keep valid indexes, so only those from there on
        // are marked: removing 5 out of a thousand leaves 0 to 4 as they are.
        node->markChildIndexesStaleFrom(diff.removedIndexes.front());
        // Done after the child list was replaced and before the second report, so the observer
        // finds the removed nodes already outside the tree.
        for (BKTreeNode* removed : diff.removedNodes)
            detachSubtree(removed);
        if (auto* o = observer())
            o->treeControllerChildNodesOfNode(this, node, KeyValueChangeKind::Removal, diff.removedIndexes, false);
        if (!node->inTree_)
            return finish();
    }
    if (!diff.moves.empty()) {
        if (auto* o = observer())
            o->treeControllerNodeWillReorderChildNodes(this, node);
        if (!node->inTree_)
            return finish();
        setChildren(std::vector<BKTreeNode*>(diff.updatedOrder));
        node->reindexChildren();
        if (auto* o = observer())
            o->treeControllerNodeDidReorderChildNodes(this, node, diff.originalOrder, diff.updatedOrder, diff.moves);
        if (!node->inTree_)
            return finish();
    }
    if (!diff.insertedNodes.empty()) {
        if (auto* o = observer())
            o->treeControllerChildNodesOfNode(this, node, KeyValueChangeKind::Insertion, diff.insertedIndexes, true);
        if (!node->inTree_)
            return finish();
        setChildren(std::vector<BKTreeNode*>(newNodes));
        // The new nodes join the tree between the two insertion reports: they have no place in
        // nodesByObject_ before the first one and are complete by the second.
        for (auto& child : made)
            attach(child.get());
        node->markChildIndexesStaleFrom(diff.insertedIndexes.front());
        // The places of the inserted nodes are known from the difference, so they are stored
        // directly.
        for (size_t i = 0; i < diff.insertedNodes.size(); ++i)
            node->setIndexAfterStaleMark(diff.insertedNodes[i], diff.insertedIndexes[i]);
        if (auto* o = observer())
            o->treeControllerChildNodesOfNode(this, node, KeyValueChangeKind::Insertion, diff.insertedIndexes, false);
        if (!node->inTree_)
            return finish();
    }
    // Stored after the last step, so during the reports above the node's objects do not yet match
    // its children. If the node was detached on the way, detachSubtree has cleared both lists.
    node->childObjects_ = std::move(objects);
    finish();
    // Comes after the key-value bracket is closed. old may name removed nodes; departed_ keeps
    // them alive for this call.
    if (auto* o = observer())
        o->treeControllerDidSetModelChildren(this, node, node->childObjects_, newNodes, old);
}

// Asks for the whole level to be arranged. A group passes the request to its parent, whose
// grouping decides the members. Dropping the list of changed children is what marks the level as
// whole; markChildChanged depends on that.
void BKTreeController::markNodeDirty(BKTreeNode* node)
{
    if (!node || !node->inTree_ || node->controller_ != this)
        return;
    if (node->kind_ == BKTreeNodeKind::Group) // its children are its parent's grouping
        node = node->parent_;
    if (node && node->loaded_) {
        dirty_.insert(node);
        changedChildren_.erase(node);
    }
}

// Notes one changed child. A node in dirty_ with an entry in changedChildren_ needs just those
// children looked at; one in dirty_ without an entry needs its whole level. Noting a and then b
// gives the entry {a, b}; after markNodeDirty the entry is gone, and a later c adds nothing.
void BKTreeController::markChildChanged(BKTreeNode* node, KeyValueObservable* child)
{
    if (!node || !node->inTree_ || node->controller_ != this)
        return;
    if (node->kind_ == BKTreeNodeKind::Group || !child)
        return markNodeDirty(node);
    if (!node->loaded_)
        return;
    if (dirty_.insert(node).second)
        changedChildren_[node].push_back(child);
    else if (auto found = changedChildren_.find(node); found != changedChildren_.end())
        found->second.push_back(child);
    // else the whole level is arranged already
}

void BKTreeController::noteChildrenOfNodeChanged(BKTreeNode* node)
{
    markNodeDirty(node);
    processChangesUnlessQueuing();
}

// Inside a startQueuingChanges bracket the marks simply stay until the last flush.
void BKTreeController::processChangesUnlessQueuing()
{
    if (queuingDepth_ == 0)
        processChanges();
}

// Runs until nothing is marked any more. Observers and hooks may note further changes during the
// pass; those calls return at the guard and are taken up by the next turn of the outer loop.
void BKTreeController::processChanges()
{
    if (processing_)
        return; // the pass under way takes up what was noted meanwhile
    processing_ = true;
    while (!dirty_.empty() || !replaced_.empty()) {
        // Parents before their children; siblings in tree order.
        std::map<int, std::vector<BKTreeNode*>> byDepth;
        for (BKTreeNode* node : dirty_)
            byDepth[node->depth_].push_back(node);
        dirty_.clear();
        // The pass works on copies of the marks, so notes made from now on gather in fresh
        // containers and are not mixed with those being handled.
        std::unordered_map<BKTreeNode*, std::vector<KeyValueObservable*>> partial = std::exchange(changedChildren_, {});
        std::unordered_set<BKTreeNode*> done;
        // The map is ordered by depth and its first entry is taken each time, so a parent is
        // arranged before its children. A child removed by that is then skipped instead of being
        // reported on.
        while (!byDepth.empty()) {
            std::vector<BKTreeNode*> level = std::move(byDepth.begin()->second);
            byDepth.erase(byDepth.begin());
            std::sort(level.begin(), level.end(), &BKTreeNode::precedesInTreeOrder);
            for (BKTreeNode* node : level) {
                // The pointer may belong to a node detached earlier in this pass; departed_ keeps
                // it readable. done keeps a node from being arranged twice in one turn, for
                // instance a group reported by its parent.
                if (!node->inTree_ || !done.insert(node).second)
                    continue;
                std::vector<BKTreeNode*> changedGroups;
                const auto changed = partial.find(node);
                if (changed == partial.end() || !updateChangedChildren(node, changed->second))
                    updateChildren(node, changedGroups);
                // A changed group lies deeper than the node just handled, so the outer loop still
                // reaches it.
                for (BKTreeNode* group : changedGroups)
                    byDepth[group->depth_].push_back(group);
            }
        }
        // Replacement reports carry row indexes, which hold only when no level is waiting to be
        // arranged. replaced_ keeps its nodes for a later turn.
        if (!dirty_.empty())
            continue;
        // Rows whose ability to have children changed, per parent.
        std::map<BKTreeNode*, std::vector<qsizetype>> reloads;
        for (BKTreeNode* node : replaced_)
            if (node->inTree_ && node->parent_)
                reloads[node->parent_].push_back(node->indexInParent());
        replaced_.clear();
        std::vector<std::pair<std::shared_ptr<BKTreeNode>, std::vector<qsizetype>>> ordered;
        for (auto& [parent, indexes] : reloads) {
            std::sort(indexes.begin(), indexes.end());
            // Owned while the reports go out, because an observer may detach one of the later
            // parents.
            ordered.emplace_back(parent->shared_from_this(), std::move(indexes));
        }
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
            return BKTreeNode::precedesInTreeOrder(a.first.get(), b.first.get());
        });
        for (const auto& [parent, indexes] : ordered) {
            // Two reports per parent, before and after. The rows and nodes stay the same; the
            // observer is told to read them again. A parent that left the tree after the first
            // gets no second one.
            for (bool prior : {true, false}) {
                if (!parent->inTree_)
                    break;
                if (auto* o = registrations_->observer)
                    o->treeControllerChildNodesOfNode(this, parent.get(), KeyValueChangeKind::Replacement, indexes, prior);
            }
        }
    }
    processing_ = false;
    // Must be last: until here the lists of the pass and the reports used plain pointers to nodes
    // that may have left the tree.
    departed_.clear();
}

// Marks all loaded levels for a full arrangement, for use when a filter or an order changed.
// Levels that are not loaded are skipped with all that is below them. Groups are passed over
// because their parent supplies their members, but the walk goes on into their rows.
void BKTreeController::arrangeTree()
{
    root_->apply([this](BKTreeNode* node) {
        if (!node->loaded_)
            return BKTreeNodeApplyResult::SkipDescendants;
        if (node->kind_ != BKTreeNodeKind::Group) {
            dirty_.insert(node);
            changedChildren_.erase(node);
        }
        return BKTreeNodeApplyResult::Continue;
    });
    processChangesUnlessQueuing();
}

// Brackets nest: after two starts the first flush just lowers the depth, and the second runs the
// pass. Each start therefore needs its own flush, or marks pile up unprocessed.
void BKTreeController::startQueuingChanges()
{
    ++queuingDepth_;
}

void BKTreeController::flushQueuedChanges()
{
    // An unmatched flush leaves the depth at zero; going below would make
    // processChangesUnlessQueuing hold back every later change.
    if (queuingDepth_ == 0) {
        qWarning("BKTreeController: flushQueuedChanges without startQueuingChanges ignored");
        return;
    }
    if (--queuingDepth_ == 0)
        processChanges();
}

void BKTreeController::noteChildrenOfObjectChanged(KeyValueObservable* object)
{
    noteChildrenOfObjectsChanged({object});
}

void BKTreeController::noteChildrenOfObjectsChanged(const std::vector<KeyValueObservable*>& objects)
{
    for (KeyValueObservable* object : objects) {
        // The root is not in nodesByObject_, so the content object is looked for separately. It is
        // still looked up below, as it may also appear as an ordinary row.
        if (object == content_)
            markNodeDirty(root_.get());
        for (BKTreeNode* node : existingNodesOf(object))
            markNodeDirty(node);
    }
    // One pass after all objects are marked, so a level touched by several of them is arranged
    // once.
    processChangesUnlessQueuing();
}

// Names the children concerned, so that a level whose arrangesChangedChildrenOnly agrees can skip
// the rest. An empty list marks nothing; to have the whole level arranged, use the form without a
// list.
void BKTreeController::noteChildrenOfObjectChanged(KeyValueObservable* object,
                                                   const std::vector<KeyValueObservable*>& changedChildren)
{
    if (changedChildren.empty())
        return;
    const auto mark = [&](BKTreeNode* node) {
        for (KeyValueObservable* child : changedChildren)
            markChildChanged(node, child);
    };
    if (object == content_)
        mark(root_.get());
    for (BKTreeNode* node : existingNodesOf(object))
        mark(node);
    processChangesUnlessQueuing();
}

// For objects whose own values changed: their rows may have to appear, vanish or move in the
// levels above, and their ability to have children may have changed.
void BKTreeController::noteObjectsChanged(const std::vector<KeyValueObservable*>& objects)
{
    for (KeyValueObservable* object : objects) {
        for (BKTreeNode* node : existingNodesOf(object)) {
            // updateChangedChildren handles model rows alone, so a change to a leaf row asks for
            // the whole level of its parent.
            if (node->kind_ == BKTreeNodeKind::Leaf)
                markNodeDirty(node->parent_);
            else
                markChildChanged(node->parent_, object);
            if (node->loaded_ && node->kind_ == BKTreeNodeKind::Model) {
                const bool can = canNodeHaveChildren(node);
                // The flag is updated at once so that the coming arrangement uses it. replaced_
                // makes the row itself be reported too, for its parent's list does not change when
                // a row gains or loses this ability.
                if (can != node->canHaveChildren_) {
                    node->canHaveChildren_ = can;
                    markNodeDirty(node);
                    replaced_.insert(node);
                }
            }
        }
        // Reaches levels where the object has no row yet, because it is new or was filtered out.
        // Where it has one, it is noted twice, which updateChangedChildren evens out by dropping
        // duplicates.
        for (KeyValueObservable* parent : parentObjectsOfObject(object)) {
            if (parent == content_)
                markChildChanged(root_.get(), object);
            for (BKTreeNode* node : existingNodesOf(parent))
                markChildChanged(node, object);
        }
    }
    processChangesUnlessQueuing();
}

// Replaces the whole tree under a change of the root key; the child-nodes observer gets no removal
// reports for the old rows. The selection is emptied first and with a notice, while its nodes are
// still in the tree.
void BKTreeController::setContent(KeyValueObservable* content)
{
    if (content == content_)
        return;
    willChangeValueForKey(BKTreeControllerRootNodeKey);
    if (!selection_.isEmpty())
        replaceSelection({}, KeyValueChangeKind::Removal);
    detachEverything();
    content_ = content;
    root_ = makeNode(nullptr, content_, BKTreeNodeKind::Root);
    attach(root_.get());
    didChangeValueForKey(BKTreeControllerRootNodeKey);
    // When an observer calls this during a pass, the pass still holds pointers to the old nodes,
    // and processChanges empties departed_ at its end.
    if (!processing_)
        departed_.clear();
}

// Adds a row after the model's children that does not depend on them. The object stays in
// leafObjects_, so later arrangements place it last again. A repeated object and a leaf row as the
// parent are ignored; a level not loaded yet picks the object up when it loads.
void BKTreeController::addLeafObjectAtEndOfChildrenOfNode(KeyValueObservable* object, BKTreeNode* node)
{
    if (!object || !node || !node->inTree_ || node->controller_ != this || node->kind_ == BKTreeNodeKind::Leaf)
        return;
    if (std::find(node->leafObjects_.begin(), node->leafObjects_.end(), object) != node->leafObjects_.end())
        return;
    node->leafObjects_.push_back(object);
    if (node->loaded_)
        noteChildrenOfNodeChanged(node);
}

// ---- observer and expansion ----

platform::ObservationToken BKTreeController::setChildNodesObserver(BKTreeControllerChildNodesObserver* observer)
{
    // A new observer simply takes the place of the previous one.
    registrations_->observer = observer;
    std::weak_ptr<Registrations> weak = registrations_;
    // Clears the slot only if it still holds this observer: when A was replaced by B, the end of
    // A's token leaves B registered.
    return platform::ObservationToken([weak, observer] {
        if (auto registrations = weak.lock(); registrations && registrations->observer == observer)
            registrations->observer = nullptr;
    });
}

BKTreeControllerChildNodesObserver* BKTreeController::childNodesObserver() const
{
    return registrations_->observer;
}

// Works as setChildNodesObserver does: one state at a time, and the token clears nothing but its
// own registration.
platform::ObservationToken BKTreeController::setExpansionState(BKTreeNodeExpansionState* state)
{
    registrations_->expansion = state;
    std::weak_ptr<Registrations> weak = registrations_;
    return platform::ObservationToken([weak, state] {
        if (auto registrations = weak.lock(); registrations && registrations->expansion == state)
            registrations->expansion = nullptr;
    });
}

BKTreeNodeExpansionState* BKTreeController::expansionState() const
{
    return registrations_->expansion;
}

bool BKTreeController::canNodeHaveExpansion(BKTreeNode* node, BKTreeNodeExpansion expansion)
{
    if (!node || !node->inTree_)
        return false;
    if (expansion == BKTreeNodeExpansion::Note)
        return hasNote(node);
    if (node->kind_ == BKTreeNodeKind::Leaf)
        return false;
    // Asked before hasChildren, so a model row that cannot have children is answered without
    // looking at its level.
    if (node->kind_ == BKTreeNodeKind::Model && !canNodeHaveChildren(node))
        return false;
    return node->hasChildren();
}

// The root counts as open without being asked about. With no expansion state registered, all other
// nodes count as closed.
bool BKTreeController::isNodeExpanded(const BKTreeNode* node) const
{
    if (!node)
        return false;
    if (node->isRootNode())
        return true;
    BKTreeNodeExpansionState* state = expansionState();
    return state && state->isNodeExpanded(node);
}

// Opens the ancestors of a node, not the node itself. They are collected upwards but opened from
// the top, so for root, A, B, node it opens A and then B. A child of the root has no ancestors to
// open and gives true.
bool BKTreeController::revealNode(BKTreeNode* node)
{
    if (!node || !node->inTree_ || node->controller_ != this)
        return false;
    std::vector<BKTreeNode*> ancestors;
    for (BKTreeNode* up = node->parent_; up && !up->isRootNode(); up = up->parent_)
        ancestors.push_back(up);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (isNodeExpanded(*it))
            continue;
        BKTreeNodeExpansionState* state = expansionState();
        if (!state)
            return false;
        state->setNodeExpanded(*it, true);
    }
    // Checked again at the end, because the expansion state may refuse to open a node, or opening
    // one may have changed the tree.
    return std::all_of(ancestors.begin(), ancestors.end(), [this](BKTreeNode* up) { return up->inTree_ && isNodeExpanded(up); });
}

// Lists the rows an outline would show, in order and without the root: A open with child a1, then
// B, gives A, a1, B. An explicit stack holds each open node with the index of its next child, so
// depth does not use up the call stack.
std::vector<BKTreeNode*> BKTreeController::visibleNodes()
{
    std::vector<BKTreeNode*> visible;
    std::vector<std::pair<BKTreeNode*, size_t>> stack{{root_.get(), 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const auto& children = node->childNodes();
        if (next >= children.size()) {
            stack.pop_back();
            continue;
        }
        // The index is advanced before emplace_back, which may move the stack's storage and leave
        // node and next dangling.
        BKTreeNode* child = children[next++];
        visible.push_back(child);
        if (isNodeExpanded(child) && child->hasChildren())
            stack.emplace_back(child, 0);
    }
    return visible;
}

// Loads all levels under a node whatever their expansion. Without includeNode the node's own level
// is not loaded, so the walk covers the children it already has.
void BKTreeController::prepareToUseNodesUnderNode(BKTreeNode* node, bool includeNode)
{
    if (!node || !node->inTree_ || node->controller_ != this)
        return;
    if (includeNode)
        node->childNodes();
    // Pushed in reverse so that the first child is taken from the stack first.
    std::vector<BKTreeNode*> stack(node->children_.rbegin(), node->children_.rend());
    while (!stack.empty()) {
        BKTreeNode* current = stack.back();
        stack.pop_back();
        // A model that contains an object within itself must not make this endless.
        bool cycle = false;
        // A node whose object already appears among its ancestors is not opened further: in X, Y,
        // X the second X stops the walk.
        for (BKTreeNode* up = current->parent_; up && !cycle; up = up->parent_)
            cycle = up->object_ && up->object_ == current->object_;
        if (cycle)
            continue;
        const auto& children = current->childNodes();
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

// ---- lookup ----

std::vector<BKTreeNode*> BKTreeController::nodesForObject(KeyValueObservable* object, unsigned options)
{
    if (!object)
        return {};
    // The path is worked out only when the object has no node at all; one existing node is enough
    // to skip it. The returned node is not used: following the path loads the levels, which enters
    // the object in nodesByObject_ for the lookup below.
    if ((options & BKTreeNodeLookupLoadingPath) && !nodesByObject_.contains(object)) {
        const std::vector<KeyValueObservable*> path = representedObjectPathForObject(object);
        if (!path.empty())
            root_->nodeRepresentingObjectPath(path);
    }
    std::vector<BKTreeNode*> nodes = existingNodesOf(object);
    std::sort(nodes.begin(), nodes.end(), &BKTreeNode::precedesInTreeOrder);
    return nodes;
}

// If the object has several rows, the topmost one in tree order is taken.
BKTreeNode* BKTreeController::nodeForObject(KeyValueObservable* object, unsigned options)
{
    const std::vector<BKTreeNode*> nodes = nodesForObject(object, options);
    return nodes.empty() ? nullptr : nodes.front();
}

// Finds nodes that exist already and loads nothing. Repeated objects are dropped first, since each
// would otherwise add its nodes again.
std::vector<BKTreeNode*> BKTreeController::nodesForObjects(const std::vector<KeyValueObservable*>& objects)
{
    std::vector<BKTreeNode*> nodes;
    for (KeyValueObservable* object : withoutDuplicates(objects)) {
        const std::vector<BKTreeNode*> ofObject = existingNodesOf(object);
        nodes.insert(nodes.end(), ofObject.begin(), ofObject.end());
    }
    std::sort(nodes.begin(), nodes.end(), &BKTreeNode::precedesInTreeOrder);
    return nodes;
}

// May load the parent's level and its groups. Objects without a row there are left out, so the
// result can be shorter than the input, and it is in tree order, not in the order of the objects.
std::vector<BKTreeNode*> BKTreeController::childNodesForObjects(const std::vector<KeyValueObservable*>& objects,
                                                                BKTreeNode* parentNode)
{
    std::vector<BKTreeNode*> nodes;
    for (KeyValueObservable* object : withoutDuplicates(objects))
        if (BKTreeNode* node = childNodeForObject(parentNode, object, true))
            nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end(), &BKTreeNode::precedesInTreeOrder);
    return nodes;
}

// Gives the objects from below the root down to this one, or an empty path when the way up is not
// known. An existing node answers directly, with group objects in the path. Otherwise the climb
// follows the first parent of each object until it meets the content or an object with a node. For
// c in b in a, where a has a node under the root, upward is {c, b} and the result {a, b, c}.
std::vector<KeyValueObservable*> BKTreeController::representedObjectPathForObject(KeyValueObservable* object)
{
    if (!object)
        return {};
    auto pathOfNode = [](const BKTreeNode* node) {
        std::vector<KeyValueObservable*> path;
        for (; node && !node->isRootNode(); node = node->parent_)
            path.push_back(node->object_);
        std::reverse(path.begin(), path.end());
        return path;
    };
    if (BKTreeNode* node = nodeForObject(object))
        return pathOfNode(node);
    std::vector<KeyValueObservable*> upward{object};
    std::unordered_set<KeyValueObservable*> seen{object};
    for (KeyValueObservable* current = object;;) {
        const std::vector<KeyValueObservable*> parents = parentObjectsOfObject(current);
        if (parents.empty())
            return {};
        KeyValueObservable* parent = parents.front();
        if (parent == content_)
            break;
        // An object met a second time means the model contains itself; without this the climb
        // would not end.
        if (!parent || !seen.insert(parent).second)
            return {};
        if (BKTreeNode* node = nodeForObject(parent)) {
            std::vector<KeyValueObservable*> path = pathOfNode(node);
            path.insert(path.end(), upward.rbegin(), upward.rend());
            return path;
        }
        upward.push_back(parent);
        current = parent;
    }
    return std::vector<KeyValueObservable*>(upward.rbegin(), upward.rend());
}

// ---- selection ----

void BKTreeController::replaceSelection(QSet<BKTreeNode*> nodes, KeyValueChangeKind kind)
{
    // Setting an equal selection sends no notice.
    if (nodes == selection_)
        return;
    // The value changes between the two notices, and callers pass the kind: Setting for a new
    // selection, Removal when rows went.
    willChange(kind, BKTreeControllerSelectedNodesBinding);
    selection_ = std::move(nodes);
    didChange(kind, BKTreeControllerSelectedNodesBinding);
}

// Drops nulls, the root, nodes of another controller and nodes that have left the tree, so the
// selection holds rows of this tree alone. If nothing is left, the selection becomes empty.
void BKTreeController::setSelectedNodes(const QSet<BKTreeNode*>& nodes)
{
    QSet<BKTreeNode*> inTree;
    inTree.reserve(nodes.size());
    for (BKTreeNode* node : nodes)
        if (node && node->inTree_ && node->controller_ == this && !node->isRootNode())
            inTree.insert(node);
    replaceSelection(std::move(inTree), KeyValueChangeKind::Setting);
}

void BKTreeController::setSelectedNodes(const std::vector<BKTreeNode*>& nodes)
{
    setSelectedNodes(QSet<BKTreeNode*>(nodes.begin(), nodes.end()));
}

// A selected node goes when it or one of its ancestors is leaving. This climbs parent links, so it
// has to run before the nodes are detached.
void BKTreeController::removeFromSelection(const std::vector<BKTreeNode*>& leaving)
{
    if (selection_.isEmpty())
        return;
    const std::unordered_set<const BKTreeNode*> gone(leaving.begin(), leaving.end());
    QSet<BKTreeNode*> remaining;
    for (BKTreeNode* node : std::as_const(selection_)) {
        bool inside = false;
        for (const BKTreeNode* up = node; up && !inside; up = up->parent_)
            inside = gone.contains(up);
        if (!inside)
            remaining.insert(node);
    }
    if (remaining.size() != selection_.size())
        replaceSelection(std::move(remaining), KeyValueChangeKind::Removal);
}

BKTreeNode* BKTreeController::firstSelectedNode() const
{
    if (selection_.isEmpty())
        return nullptr;
    // The set has no order of its own, so tree order is compared here; a single scan does without
    // sorting the whole selection.
    return *std::min_element(selection_.begin(), selection_.end(), &BKTreeNode::precedesInTreeOrder);
}

BKTreeNode* BKTreeController::lastSelectedNode() const
{
    if (selection_.isEmpty())
        return nullptr;
    return *std::max_element(selection_.begin(), selection_.end(), &BKTreeNode::precedesInTreeOrder);
}

std::vector<BKTreeNode*> BKTreeController::sortedSelectedNodes() const
{
    std::vector<BKTreeNode*> nodes(selection_.begin(), selection_.end());
    std::sort(nodes.begin(), nodes.end(), &BKTreeNode::precedesInTreeOrder);
    return nodes;
}

// An object selected in two rows is listed once, at the place of its first row.
std::vector<KeyValueObservable*> BKTreeController::selectedObjects() const
{
    std::vector<KeyValueObservable*> objects;
    for (BKTreeNode* node : sortedSelectedNodes())
        objects.push_back(node->object_);
    return withoutDuplicates(objects);
}

QVariant BKTreeController::valueForKey(const QString& key) const
{
    if (key == BKTreeControllerRootNodeKey)
        return platform::keyValueObjectVariant(root_.get());
    if (key == BKTreeControllerSelectedNodesBinding) {
        // Listed in tree order, because the set's own order is arbitrary and would make equal
        // selections look different.
        QVariantList list;
        for (BKTreeNode* node : sortedSelectedNodes())
            list.append(platform::keyValueObjectVariant(node));
        return list;
    }
    return KeyValueObservable::valueForKey(key);
}

// ---- what the editor tells and asks ----

void BKTreeController::objectDidBeginEditing(KeyValueObservable* object)
{
    if (object)
        editingObjects_.insert(object);
}

// While an object is edited its row passes the filter whatever its values. Noting it as changed
// now lets the filter and the order apply. Ending an edit that was not begun does nothing.
void BKTreeController::objectDidEndEditing(KeyValueObservable* object)
{
    if (editingObjects_.erase(object))
        noteObjectsChanged({object});
}

bool BKTreeController::treeEditorAllowsSelectionForRepresentedObject(BKTreeEditor*, KeyValueObservable*) const
{
    return true;
}

bool BKTreeController::treeEditorShouldShowDisclosureIndicatorForObject(BKTreeEditor*, KeyValueObservable*) const
{
    return true;
}

bool BKTreeController::treeEditorDoCommandBySelector(BKTreeEditor*, const QString&, const platform::Event*)
{
    return false;
}

// ---- the subclass's hooks: defaults ----

QString BKTreeController::childrenKeyPathForNode(const BKTreeNode*) const
{
    return {};
}

// Reads the children through the key path. An empty path or a node without an object means no
// children, and list values that are not objects are left out.
std::vector<KeyValueObservable*> BKTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    const QString keyPath = childrenKeyPathForNode(node);
    if (keyPath.isEmpty() || !node->representedObject())
        return {};
    const QVariantList list = node->representedObject()->valueForKeyPath(keyPath).toList();
    std::vector<KeyValueObservable*> children;
    children.reserve(list.size());
    for (const QVariant& value : list)
        if (KeyValueObservable* child = platform::keyValueObjectFromVariant(value))
            children.push_back(child);
    return children;
}

platform::ObservationToken BKTreeController::newChildrenBindingForNode(BKTreeNode* node, const QString&)
{
    const QString keyPath = childrenKeyPathForNode(node);
    KeyValueObservable* object = node->representedObject();
    // Without a key path there is nothing to observe, so a subclass that supplies children by
    // other means has to note their changes itself.
    if (keyPath.isEmpty() || !object)
        return {};
    // The callback must not keep the node alive, and it may arrive after the node left this tree,
    // hence the weak pointer and the two checks. Capturing the controller itself relies on
    // detachSubtree, which resets the binding when the node goes.
    std::weak_ptr<BKTreeNode> weak = node->shared_from_this();
    return object->addObserver(keyPath, 0, [this, weak](const platform::KeyValueChange&) {
        if (auto bound = weak.lock(); bound && bound->inTree_ && bound->controller_ == this)
            noteChildrenOfNodeChanged(bound.get());
    });
}

quint8 BKTreeController::tagForNodeJoiningTree(const BKTreeNode*) const
{
    return 0;
}

bool BKTreeController::canNodeHaveChildren(const BKTreeNode*) const
{
    return true;
}

bool BKTreeController::shouldShowChildObject(KeyValueObservable*, const BKTreeNode*) const
{
    return true;
}

bool BKTreeController::sortsChildrenOfNode(const BKTreeNode*) const
{
    return false;
}

// All objects are equal by default, so a subclass that turns sorting on without this keeps the
// model's order.
bool BKTreeController::childObjectLessThan(KeyValueObservable*, KeyValueObservable*, const BKTreeNode*) const
{
    return false;
}

bool BKTreeController::groupsChildrenOfNode(const BKTreeNode*) const
{
    return false;
}

std::vector<BKTreeChildGroup> BKTreeController::groupChildObjects(const BKTreeNode*,
                                                                  const std::vector<KeyValueObservable*>&) const
{
    return {};
}

// With no parents known, noteObjectsChanged reaches only levels where the object already has a
// row, and representedObjectPathForObject finds a path only for objects that have a node.
std::vector<KeyValueObservable*> BKTreeController::parentObjectsOfObject(KeyValueObservable*) const
{
    return {};
}

bool BKTreeController::hasNote(const BKTreeNode*) const
{
    return false;
}

// By default updateChangedChildren declines and whole levels are arranged. A subclass that answers
// true must also supply isModelChildOfNode and modelChildPrecedes: with their defaults, changed
// rows would be taken for removed ones.
bool BKTreeController::arrangesChangedChildrenOnly(const BKTreeNode*) const
{
    return false;
}

bool BKTreeController::isModelChildOfNode(KeyValueObservable*, const BKTreeNode*) const
{
    return false;
}

bool BKTreeController::modelChildPrecedes(KeyValueObservable*, KeyValueObservable*, const BKTreeNode*) const
{
    return false;
}

bool BKTreeController::supportsEdit(BKTreeEdit) const
{
    return false;
}

// The root, group rows and leaf rows have no model object of this level to edit, so they are
// refused, as are null and nodes outside the tree.
bool BKTreeController::canEditNode(const BKTreeNode* node, BKTreeEdit) const
{
    return node && node->inTree_ && node->kind_ == BKTreeNodeKind::Model;
}

void BKTreeController::willPerformEdit(BKTreeEdit)
{
}

void BKTreeController::didPerformEdit(BKTreeEdit, bool)
{
}

// The editing operations refuse by default: they fill in BKErrorEditNotSupported and return null
// or false, leaving the model as it is. A subclass overrides those it supports and answers for
// them in supportsEdit, which is false for every edit here.
KeyValueObservable* BKTreeController::insertNewObjectAtLocation(const BKTreeNodeInsertionLocation&, BKTreeEditor*,
                                                                platform::Error* outError)
{
    BKSetError(outError, BKErrorEditNotSupported);
    return nullptr;
}

KeyValueObservable* BKTreeController::insertNewGroupObjectAtLocation(const BKTreeNodeInsertionLocation&,
                                                                     platform::Error* outError)
{
    BKSetError(outError, BKErrorEditNotSupported);
    return nullptr;
}

KeyValueObservable* BKTreeController::groupNodesInNewObjectAtLocation(const std::vector<BKTreeNode*>&,
                                                                      const BKTreeNodeInsertionLocation&,
                                                                      platform::Error* outError)
{
    BKSetError(outError, BKErrorEditNotSupported);
    return nullptr;
}

bool BKTreeController::moveNodesToLocation(const std::vector<BKTreeNode*>&, const BKTreeNodeInsertionLocation&,
                                           platform::Error* outError)
{
    return BKSetError(outError, BKErrorEditNotSupported);
}

bool BKTreeController::deleteNodes(const std::vector<BKTreeNode*>&, platform::Error* outError)
{
    return BKSetError(outError, BKErrorEditNotSupported);
}
