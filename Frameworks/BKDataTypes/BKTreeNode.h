#pragma once
// One row of an outline's tree: a node made by a BKTreeController for an
// object it represents (a model object, a group object the controller put
// between a parent and its children, or a leaf object added at the end of a
// node's children), with its parent and its arranged children.
//
// Contract:
// - Children are made on first ask (childNodes, countOfChildNodes,
//   childNodeAtIndex, hasChildren): a collapsed subtree nobody looked at has no
//   nodes. Loading is silent; only later changes are reported to the
//   controller's child-nodes observer. The walks (apply, applyPostOrder) and
//   the navigation by visibility see the nodes that exist, never making any
//   but those an expanded row shows; prepareToUseNodesUnderNode makes a whole
//   subtree exist first.
// - The tree holds its nodes by shared_ptr (enable_shared_from_this): a raw
//   pointer is good while the node is in the tree; whoever must keep a node
//   across changes keeps shared_from_this() (or a weak_ptr). A node that leaves
//   the tree is detached: no parent, no controller, no children, inTree()
//   false; it keeps its represented object pointer but never touches it again.
// - A parent holds a given object at most once among its children; an object
//   may have nodes under several parents.
// - Key-value observable for "childNodes" (changed in the steps the observer
//   hears, one bracket per update), "representedObject" and
//   "transitivelyRepresentedObject" (fixed for the node's life).
// - Main thread only.

#include "Platform/KeyValueObserving.h"

#include <QString>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

class BKTreeController;

inline const QString BKTreeNodeChildNodesKey = QStringLiteral("childNodes");
inline const QString BKTreeNodeRepresentedObjectKey = QStringLiteral("representedObject");
inline const QString BKTreeNodeTransitivelyRepresentedObjectKey = QStringLiteral("transitivelyRepresentedObject");

enum class BKTreeNodeKind {
    Root,  // the tree's top, for the controller's content; never a row
    Model, // a model object's row
    Group, // a group object the controller put between a parent and its children
    Leaf,  // an object added at the end of a node's children; has no children
};

enum class BKTreeNodeApplyResult { Continue, SkipDescendants, Stop };

// Final: whether an object is a node is then a comparison of types, not a
// search of the object's class hierarchy (asked of every row's object).
class BKTreeNode final : public platform::KeyValueObservable, public std::enable_shared_from_this<BKTreeNode> {
public:
    ~BKTreeNode() override;

    // ---- place in the tree ----
    BKTreeController* controller() const { return controller_; }
    BKTreeNode* parentNode() const { return parent_; }
    BKTreeNode* rootNode() const;
    bool isRootNode() const { return kind_ == BKTreeNodeKind::Root; }
    bool inTree() const { return inTree_; }
    // Index among the parent's children; -1 outside the tree.
    qsizetype indexInParent() const
    {
        if (parent_ && index_ >= parent_->staleChildIndexesFrom_ && indexStamp_ != parent_->childIndexGeneration_)
            parent_->renumberStaleChildren();
        return index_;
    }
    // Edges from the root: the root 0, top-level rows 1.
    int depth() const { return depth_; }
    // Indentation level of the row: top-level rows 0 (the root -1).
    int level() const { return depth_ - 1; }
    // Strictly below `node`.
    bool isDescendantOfNode(const BKTreeNode* node) const;

    // ---- children (made on first ask) ----
    const std::vector<BKTreeNode*>& childNodes();
    qsizetype countOfChildNodes() { return qsizetype(childNodes().size()); }
    BKTreeNode* childNodeAtIndex(qsizetype index);
    bool hasChildren() { return !childNodes().empty(); }
    bool childNodesAreLoaded() const { return loaded_; }
    // Starts reading what asking whether the node can expand reads of it
    // (kind, tag, place in the tree, children, model object): an outline
    // loading a level asks it of every child in turn, and reads started
    // together overlap. Never faults, never loads.
    void prefetchExpansionFields() const
    {
        __builtin_prefetch(&transitiveObject_); // with kind_ and objectTag_
        __builtin_prefetch(&inTree_);           // with loaded_
        __builtin_prefetch(&children_);
    }
    // The children as they would be without the filter, in the sort order: the
    // shown child nodes and, for the children the filter drops, nodes made for
    // this answer. Those are outside the tree (inTree() false, no lookup finds
    // them) and are dropped when the node is next arranged. A node that groups
    // its children lists its groups first, then the dropped children.
    std::vector<BKTreeNode*> childNodesIncludingHidden();

    // ---- rows as the outline shows them (the controller's expansion state) ----
    // The last row inside this node's subtree that is shown: this node when it
    // is collapsed or has no children.
    BKTreeNode* lastRevealedDescendant();
    BKTreeNode* nextVisibleNode();
    BKTreeNode* previousVisibleNode();
    // The next (previous) shown row whose object the controller lets be selected.
    BKTreeNode* nextSelectableNode();
    BKTreeNode* previousSelectableNode();

    // ---- walks over the nodes that exist ----
    // Depth first, this node first, children in order. The function may skip
    // a node's descendants or stop the walk; answers false when it stopped.
    // The function must not change the tree.
    bool apply(const std::function<BKTreeNodeApplyResult(BKTreeNode*)>& function);
    // Children before their parent, this node last.
    void applyPostOrder(const std::function<void(BKTreeNode*)>& function);

    // ---- order ----
    // Shallower nodes first; at the same depth, tree order (for siblings, their
    // index). Negative, zero (the same node) or positive.
    int compareByDepthAndIndexAmongSiblings(const BKTreeNode* other) const;
    // Tree order (pre-order): an ancestor before its descendants.
    static bool precedesInTreeOrder(const BKTreeNode* a, const BKTreeNode* b);
    // The nodes that are not inside another of the given nodes, in the order given.
    static std::vector<BKTreeNode*> topNodesForNodes(const std::vector<BKTreeNode*>& nodes);

    // ---- content ----
    BKTreeNodeKind kind() const { return kind_; }
    bool isGroupNode() const { return kind_ == BKTreeNodeKind::Group; }
    // The object the node was made for.
    platform::KeyValueObservable* directlyRepresentedObject() const { return object_; }
    platform::KeyValueObservable* representedObject() const { return object_; }
    // Through represented objects that are themselves nodes (a tree made over
    // another tree's nodes) to the first that is not.
    platform::KeyValueObservable* transitivelyRepresentedObject() const
    {
        return transitiveObjectKnown_ ? transitiveObject_ : findTransitivelyRepresentedObject();
    }
    // The model object of the row: the transitively represented object, none
    // for the root and for group nodes.
    platform::KeyValueObservable* modelObject() const;
    // What the controller noted of the node's model object as the node
    // joined the tree (BKTreeController::tagForNodeJoiningTree; its meaning
    // is the controller's): 0 for a node made outside the tree, and until then.
    quint8 objectTag() const { return objectTag_; }

    // The node under this one (through its children, entering group nodes that
    // are not named in the path) whose represented objects from here down are
    // `path`; made on the way when needed. None when a step is not a child.
    BKTreeNode* nodeRepresentingObjectPath(const std::vector<platform::KeyValueObservable*>& path);

    // ---- transient children ----
    // Keeps a child object shown that this node's filter would drop (a row the
    // person just changed, or just made, stays until the transient children
    // are removed). Arranges the node when that shows it.
    void addTransientChildObject(platform::KeyValueObservable* object);
    bool isTransientChildObject(platform::KeyValueObservable* object) const { return transient_.contains(object); }
    // Forgets the transient child objects and the added leaf objects of this
    // node and every node under it, and arranges the nodes that had any.
    void recursivelyRemoveTransientlyAddedChildObjects();

    // ---- the nodes of the drag in progress (process-wide) ----
    // The outline a drag starts from sets them; an outline of any window may
    // read them while the drag lasts. Held weakly: draggingNodes answers only
    // those still in their tree, in the order set, so a node that left
    // meanwhile (its object deleted, the content changed) is never handed out.
    static void setDraggingNodes(const std::vector<BKTreeNode*>& nodes);
    static std::vector<BKTreeNode*> draggingNodes();

    QVariant valueForKey(const QString& key) const override;

private:
    friend class BKTreeController;
    // Only the controller makes nodes (explicit: no one else can write `{}` for it).
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    BKTreeNode(ConstructionKey, BKTreeController* controller, BKTreeNode* parent, platform::KeyValueObservable* object,
               BKTreeNodeKind kind);

private:
    void reindexChildren() { reindexChildrenFrom(0); }
    // The children before `first` keep their indexes.
    void reindexChildrenFrom(qsizetype first);
    // The children from `first` on may have moved: their indexes are renumbered
    // when one of them is next asked (a change to one row of a long level
    // touches no other row). A child given its index after this call keeps it.
    void markChildIndexesStaleFrom(qsizetype first);
    void setIndexAfterStaleMark(BKTreeNode* child, qsizetype index) const
    {
        child->index_ = index;
        child->indexStamp_ = childIndexGeneration_;
    }
    void renumberStaleChildren() const;
    platform::KeyValueObservable* findTransitivelyRepresentedObject() const;

    BKTreeController* controller_;
    BKTreeNode* parent_;
    platform::KeyValueObservable* object_;
    // What object_ stands for through nodes of other trees, found on the
    // first question (object_ may still be under construction when the node
    // is made) and kept: object_ never changes, and the question is asked
    // for every row, often.
    mutable platform::KeyValueObservable* transitiveObject_ = nullptr;
    mutable bool transitiveObjectKnown_ = false;
    BKTreeNodeKind kind_;
    quint8 objectTag_ = 0;
    int depth_;
    // Good below the parent's staleChildIndexesFrom_, or when set since its
    // last mark (indexStamp_ is then its childIndexGeneration_): a change at
    // an index moves no child before it, and no child from it on to before it.
    mutable qsizetype index_ = -1;
    quint64 indexStamp_ = 0;
    // As a parent: where its children's indexes may be stale, and the mark's count.
    mutable qsizetype staleChildIndexesFrom_ = std::numeric_limits<qsizetype>::max();
    quint64 childIndexGeneration_ = 0;
    bool inTree_ = false;
    bool loaded_ = false;
    bool canHaveChildren_ = true; // as last asked, to see it change
    std::shared_ptr<BKTreeNode> self_; // the tree's hold on the node while it is in the tree
    BKTreeNode* nextOfObject_ = nullptr; // the next node of the same represented object
    std::vector<BKTreeNode*> children_;
    // The represented objects of children_, in order (so arranging a level by
    // a few of its children reads no other child node).
    std::vector<platform::KeyValueObservable*> childObjects_;
    std::vector<platform::KeyValueObservable*> groupMembers_; // a group node's children, as its parent grouped them
    std::unordered_set<platform::KeyValueObservable*> transient_;
    std::vector<platform::KeyValueObservable*> leafObjects_;
    std::vector<std::shared_ptr<BKTreeNode>> hiddenChildren_;
    platform::ObservationToken childrenBinding_;
};
