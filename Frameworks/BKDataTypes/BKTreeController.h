#pragma once
// The generic tree behind every outline: it makes BKTreeNodes for the objects
// of a model, arranges each level (filter, sort, optional grouping), tells its
// child-nodes observer exactly how each level changed, answers lookups,
// expansion and visible-row questions, holds the selection, and performs the
// outline's structural edits.
//
// The model is the subclass's: it answers the protected hooks (the children
// of an object, whether a child is shown, the order, the groups, whether a
// node can have children) and makes the model changes the edits ask for. The
// controller never owns a represented object. Whenever the model changes the
// subclass tells the controller through the note… entry points (or, for
// children read by key path, through the children binding, which observes the
// key), and the tree arranges the affected levels: at once, or at the
// outermost flushQueuedChanges while changes are queued. The editing
// operations hear their own results the same way; there is no other road.
//
// Observable (platform::KeyValueObservable, with prior notifications):
// "rootNode" (BKTreeControllerRootNodeKey, changes with the content) and
// "selectedNodes" (BKTreeControllerSelectedNodesBinding, a set of nodes: its
// value is a QVariantList of node objects); "rootNode.childNodes" follows the
// top level.
//
// Main thread only. See DESIGN.md for the model of nodes and the report.

#include "BKDataTypes/BKPasteboard.h"
#include "BKDataTypes/BKTreeEdit.h"
#include "BKDataTypes/BKTreeNode.h"
#include "BKDataTypes/BKTreeNodeExpansionState.h"
#include "BKDataTypes/BKTreeNodeInsertionLocation.h"

#include "Platform/Error.h"
#include "Platform/KeyValueObserving.h"
#include "Platform/PasteboardItem.h"

#include <QHash>
#include <QSet>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {
class Event; // PlatformUI's; the trees only pass it on
}

struct BKChildNodesDiff;
class BKTreeControllerChildNodesObserver;
class BKTreeEditor;
class BKTreeOwner;

inline const QString BKTreeControllerRootNodeKey = QStringLiteral("rootNode");
inline const QString BKTreeControllerSelectedNodesBinding = QStringLiteral("selectedNodes");

enum BKTreeNodeLookupOptions : unsigned {
    BKTreeNodeLookupExistingNodes = 0, // only the nodes that exist now
    // Also makes the nodes along the object's represented-object path
    // (representedObjectPathForObject) when it has none yet.
    BKTreeNodeLookupLoadingPath = 1,
};

// A group object the subclass puts between a parent and some of its children.
struct BKTreeChildGroup {
    platform::KeyValueObservable* groupObject = nullptr;
    std::vector<platform::KeyValueObservable*> members; // in the order the group shows them
};

class BKTreeController : public platform::KeyValueObservable {
public:
    explicit BKTreeController(platform::KeyValueObservable* content = nullptr);
    ~BKTreeController() override;

    // ---- structure ----
    // The object whose children are the top-level rows (may be none: the
    // subclass then answers the root's children itself).
    platform::KeyValueObservable* content() const { return content_; }
    // A new content gives a new root node (announced as "rootNode"); the old
    // nodes leave the tree and the selection empties.
    void setContent(platform::KeyValueObservable* content);
    BKTreeNode* rootNode() const { return root_.get(); }
    BKTreeOwner* treeOwner() const { return treeOwner_; }
    void setTreeOwner(BKTreeOwner* owner) { treeOwner_ = owner; }

    // Arranges every level whose children exist again (filter, sort, groups).
    void arrangeTree();
    // Queues the model changes noted from now on; they are arranged and
    // reported once, at the matching outermost flushQueuedChanges, which
    // reports them before it returns. Nests.
    void startQueuingChanges();
    void flushQueuedChanges();
    bool isQueuingChanges() const { return queuingDepth_ > 0; }

    // ---- the model changed (the subclass calls these) ----
    // The children of the object changed (added, removed, reordered).
    void noteChildrenOfObjectChanged(platform::KeyValueObservable* object);
    void noteChildrenOfObjectsChanged(const std::vector<platform::KeyValueObservable*>& objects);
    // The children of the object changed in these children only: each may
    // have come, gone or moved, and every other child stays where it is,
    // shown as it was. A level that arrangesChangedChildrenOnly places just
    // these, at a cost that follows the change rather than the width of the
    // level; any other level is arranged whole.
    void noteChildrenOfObjectChanged(platform::KeyValueObservable* object,
                                     const std::vector<platform::KeyValueObservable*>& changedChildren);
    // Values of the objects changed that may change whether they are shown,
    // where they sort, which group they are in, or whether they can have
    // children. Their parents are arranged again: the parents of their nodes,
    // and the nodes of the objects parentObjectsOfObject names (so an object
    // that had no node, being filtered out, can appear). Each object is a
    // changed child of those levels (see the partial form above).
    void noteObjectsChanged(const std::vector<platform::KeyValueObservable*>& objects);

    // ---- observer and expansion ----
    // The one child-nodes observer (see its header for the report); a later
    // call replaces it. The registration lasts as long as the token.
    [[nodiscard]] platform::ObservationToken setChildNodesObserver(BKTreeControllerChildNodesObserver* observer);
    BKTreeControllerChildNodesObserver* childNodesObserver() const;
    // The outline's expansion state; without one every row is collapsed.
    [[nodiscard]] platform::ObservationToken setExpansionState(BKTreeNodeExpansionState* state);
    BKTreeNodeExpansionState* expansionState() const;
    // The model's answer: children when the node can have children and has
    // some; a note when hasNote says so.
    virtual bool canNodeHaveExpansion(BKTreeNode* node, BKTreeNodeExpansion expansion);
    // The root always is; other nodes as the expansion state says.
    bool isNodeExpanded(const BKTreeNode* node) const;
    // Expands the node's ancestors, top down, so that it is shown. True when
    // it is shown afterwards.
    bool revealNode(BKTreeNode* node);
    // The shown rows, in order: the top level, and the children of every
    // expanded shown row (made when needed).
    std::vector<BKTreeNode*> visibleNodes();
    // Makes every node under `node` exist, down to the leaves, so that walks
    // see the whole subtree. With includeNode the node's own children are
    // made too; without, only the subtrees of the children it already has.
    void prepareToUseNodesUnderNode(BKTreeNode* node, bool includeNode);

    // ---- lookup ----
    // How many objects have nodes in the tree (the nodes that exist, but for
    // the few objects shown under several parents).
    qsizetype countOfObjectsWithNodes() const { return nodesByObject_.size(); }
    BKTreeNode* nodeForObject(platform::KeyValueObservable* object, unsigned options = BKTreeNodeLookupExistingNodes);
    // Every node of the object, in tree order (an object under several
    // parents has several); the first is the one to measure a row with.
    std::vector<BKTreeNode*> nodesForObject(platform::KeyValueObservable* object,
                                            unsigned options = BKTreeNodeLookupExistingNodes);
    // The existing nodes of all the objects, in tree order, each once.
    std::vector<BKTreeNode*> nodesForObjects(const std::vector<platform::KeyValueObservable*>& objects);
    // The parent's children for these objects (looking into its group
    // children too), in child order.
    std::vector<BKTreeNode*> childNodesForObjects(const std::vector<platform::KeyValueObservable*>& objects,
                                                  BKTreeNode* parentNode);
    // The represented objects from the top level down to the object: those of
    // its first node's ancestors (groups included) when it has one, else by
    // the model's parents (parentObjectsOfObject, the first each time) up to
    // the content. Empty when the object cannot be placed.
    std::vector<platform::KeyValueObservable*> representedObjectPathForObject(platform::KeyValueObservable* object);

    // A leaf row at the end of the node's children for an object that is not
    // one of its model children (a placeholder row); it stays until the
    // node's transient children are removed.
    void addLeafObjectAtEndOfChildrenOfNode(platform::KeyValueObservable* object, BKTreeNode* node);

    // ---- selection ----
    const QSet<BKTreeNode*>& selectedNodes() const { return selection_; }
    // Nodes not in this tree are left out.
    void setSelectedNodes(const QSet<BKTreeNode*>& nodes);
    void setSelectedNodes(const std::vector<BKTreeNode*>& nodes);
    qsizetype selectedNodeCount() const { return selection_.size(); }
    BKTreeNode* firstSelectedNode() const;
    BKTreeNode* lastSelectedNode() const;
    // In tree order.
    std::vector<BKTreeNode*> sortedSelectedNodes() const;
    // The represented objects of the sorted selection, each once.
    std::vector<platform::KeyValueObservable*> selectedObjects() const;

    // ---- editing (the editor is the outline controller; may be null) ----
    // Each operation checks canPerformEdit, asks the editor to commit its text
    // edit, brackets the model change between willPerformEdit and
    // didPerformEdit with the tree's changes queued (so the observer hears one
    // report when it ends), then selects and reveals the rows it placed.
    // Failures fill outError (BKErrorDomain, or the subclass's error).

    // A new item at the location (none: where the editor or the selection
    // puts AddItem); answers it. The editor is asked to begin editing it.
    platform::KeyValueObservable* addItemAtLocation(const BKTreeNodeInsertionLocation& location, BKTreeEditor* editor,
                                                    platform::Error* outError);
    // A new, empty group at the location (none: where AddEmptyGroup goes).
    platform::KeyValueObservable* addGroupObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                           platform::Error* outError = nullptr);
    // Each run of adjacent sibling nodes moves to the end of the children of
    // the sibling before it, which is expanded.
    bool indentNodes(const std::vector<BKTreeNode*>& nodes, BKTreeEditor* editor, platform::Error* outError);
    // Each run moves out of its parent to just after it.
    bool outdentNodes(const std::vector<BKTreeNode*>& nodes, BKTreeEditor* editor, platform::Error* outError);
    bool reorganizeLeft(const std::vector<BKTreeNode*>& nodes, BKTreeEditor* editor, platform::Error* outError);
    // Each run moves before the sibling before it (after the one after it).
    bool reorganizeUp(const std::vector<BKTreeNode*>& nodes, BKTreeEditor* editor, platform::Error* outError);
    bool reorganizeDown(const std::vector<BKTreeNode*>& nodes, BKTreeEditor* editor, platform::Error* outError);
    // The nodes move into a new group made at the location (none: the place
    // of the first of them); answers the group, which is expanded.
    platform::KeyValueObservable* groupNodes(const std::vector<BKTreeNode*>& nodes,
                                             const BKTreeNodeInsertionLocation& location, BKTreeEditor* editor,
                                             platform::Error* outError);
    // Each node's children, hidden ones included, take its place; then it is
    // deleted. Refused for a node that groups its children.
    bool ungroupNodes(const std::vector<BKTreeNode*>& nodes, platform::Error* outError);
    // Deletes the selected nodes (the top ones) and selects the row after
    // them (forward) or before them, else the other one.
    bool deleteSelectedNodesForward(bool forward, platform::Error* outError);
    // Refused into one of the nodes or below one. Nodes of another tree are
    // taken when canMoveNodesFromTree says so (a drop from another outline).
    bool moveNodes(const std::vector<BKTreeNode*>& nodes, const BKTreeNodeInsertionLocation& location,
                   platform::Error* outError);

    // Whether the edit can be made on these nodes (in tree order; the
    // selection, usually): the tree's rules (indent needs a sibling before,
    // outdent a parent that is a row, …), the subclass's (supportsEdit,
    // canEditNode) and the editor's, when it is a BKActionValidator.
    bool canPerformEdit(BKTreeEdit edit, const std::vector<BKTreeNode*>& sortedNodes, BKTreeEditor* editor);
    bool canUngroup();
    bool canDeleteSelectedNodes();
    // Where an add command (or Group) puts its rows: the editor's location
    // when it gives one (BKTreeControllerEditorInsertionLocations), else from
    // the nodes: AddItem and AddEmptyGroup below the last (as its first child
    // when it is expanded), AddItemAbove at the first, AddItemAndIndent at the
    // end of the last's children, AddItemAndOutdent after the last's parent,
    // Group at the first; without nodes at the end (AddItemAbove: the start)
    // of the top level. None for other edits.
    BKTreeNodeInsertionLocation insertionLocationForEdit(BKTreeEdit edit, const std::vector<BKTreeNode*>& sortedNodes,
                                                         BKTreeEditor* editor);

    // ---- pasteboard and drops (BKTreeEditing.cpp) ----
    // The types this tree reads when pasting or taking a drop, most
    // preferred first; none by default (nothing can be pasted).
    virtual QStringList acceptedPasteboardTypes() const;
    // The types this tree can write for its rows; none by default.
    virtual QStringList writablePasteboardTypes() const;
    // The writable types that every one of the nodes can be written as
    // (canCopyNodeToPasteboard), in writablePasteboardTypes' order.
    virtual QStringList writablePasteboardTypesForNodes(const std::vector<BKTreeNode*>& nodes) const;
    // A model row of this tree, for a writable type.
    virtual bool canCopyNodeToPasteboard(const BKTreeNode* node, const QString& type) const;
    // The item for one row, holding only `types` (those of them the node can
    // be written as). allSelectedNodes are every node being written (for the
    // types that write them all at once, in the first item:
    // isFirstPasteboardItem). None, with the error, when it cannot be
    // written; by default nothing can.
    virtual std::optional<platform::PasteboardItem> pasteboardItemForNode(BKTreeNode* node,
                                                                          const std::vector<BKTreeNode*>& allSelectedNodes,
                                                                          bool isFirstPasteboardItem,
                                                                          const QStringList& types,
                                                                          platform::Error* outError);
    // Where a paste goes: none when the pasteboard holds no accepted type or
    // the tree cannot take it there; else below the last of the nodes (as
    // the first child of an expanded row with children), or at the end of
    // the top level without nodes.
    virtual BKTreeNodeInsertionLocation insertionLocationForPaste(const BKPasteboard& pasteboard,
                                                                  const std::vector<BKTreeNode*>& selectedNodes);
    // Inserts what the pasteboard holds (its most preferred accepted type) at
    // the location, as one edit (BKTreeEdit::Paste, one undo step), selects
    // the new rows and answers the new top objects. `info` is the drag when
    // this is a drop (none for a paste). With discardStyles, styled text
    // (notes) comes in plain. None, with the error, when nothing could be
    // inserted: then nothing was.
    virtual std::optional<std::vector<platform::KeyValueObservable*>> pasteFromPasteboard(
        const BKPasteboard& pasteboard, const BKDraggingInfo* info, const BKTreeNodeInsertionLocation& location,
        bool discardStyles, platform::Error* outError);
    // What the pasteboard holds takes the place of the selected rows (the
    // top ones): inserted where the first was, then they are deleted; one
    // edit. Without a selection it pastes as insertionLocationForPaste says.
    virtual bool replaceSelectedItemsFromPasteboard(const BKPasteboard& pasteboard, platform::Error* outError);
    // Where a drop proposed at the location would go: the location, another
    // one the tree prefers, or none when nothing can be dropped there (not in
    // the tree, a parent that cannot have children, in one of the dragged
    // nodes or below one: compared by the objects they show, so that a drag
    // from another outline over the same objects is refused the same way).
    virtual BKTreeNodeInsertionLocation insertionLocationForProposedLocation(
        const BKTreeNodeInsertionLocation& location, const std::vector<BKTreeNode*>& draggingNodes,
        const BKDraggingInfo* info);
    // The operations a drop at the location allows (BKDragOperation bits,
    // within the source's mask when there is an info). Nodes of this tree:
    // Generic | Move when the tree moves them, Copy too when it can paste
    // what the drag carries; a drag of anything else: Copy when the tree can
    // paste it. None where insertionLocationForProposedLocation says none.
    virtual unsigned dragOperationForLocation(const BKTreeNodeInsertionLocation& location,
                                              const std::vector<BKTreeNode*>& draggingNodes,
                                              const BKDraggingInfo* info);
    // The drag's source mask while a drop moves nodes (moveNodes then
    // moveNodesToLocation); 0 otherwise. The outline sets it around the move
    // and sets it back to 0 after.
    void setDraggingSourceOperationMaskForCurrentMove(unsigned mask) { currentMoveSourceMask_ = mask; }
    unsigned draggingSourceOperationMaskForCurrentMove() const { return currentMoveSourceMask_; }

    // ---- what the editor tells and asks ----
    // While an object's text is edited its rows stay shown whatever the
    // filter; when editing ends it is arranged again.
    virtual void objectDidBeginEditing(platform::KeyValueObservable* object);
    virtual void objectDidEndEditing(platform::KeyValueObservable* object);
    virtual bool treeEditorAllowsSelectionForRepresentedObject(BKTreeEditor* editor,
                                                               platform::KeyValueObservable* object) const;
    virtual bool treeEditorShouldShowDisclosureIndicatorForObject(BKTreeEditor* editor,
                                                                  platform::KeyValueObservable* object) const;
    // First refusal of every key command the outline gets ("insertNewline:"):
    // true when the tree handled it. By default it handles none.
    virtual bool treeEditorDoCommandBySelector(BKTreeEditor* editor, const QString& selector,
                                               const platform::Event* event);

    QVariant valueForKey(const QString& key) const override;

protected:
    // ---- the model, as the subclass supplies it ----
    // The key path, on a node's represented object, of its model children (a
    // list of objects); empty when the children are not read by key.
    virtual QString childrenKeyPathForNode(const BKTreeNode* node) const;
    // The node's model children, unarranged. By default the objects at
    // childrenKeyPathForNode.
    virtual std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const;
    // Keeps the node's children equal to their source collection: a one-way
    // binding made when the node's children are first made, ended when the
    // node leaves the tree. By default it observes childrenKeyPathForNode on
    // the represented object and arranges the node when it changes; a
    // subclass whose model announces children otherwise answers an empty
    // token and calls noteChildrenOfObjectChanged. `destinationKey` is the
    // node's key it keeps (BKTreeNodeChildNodesKey).
    virtual platform::ObservationToken newChildrenBindingForNode(BKTreeNode* node, const QString& destinationKey);
    // By default every root and model node can.
    virtual bool canNodeHaveChildren(const BKTreeNode* node) const;
    // Asked once of each node as it joins the tree (its object complete and,
    // having just been arranged, at hand); the answer is the node's
    // objectTag(). A subclass that asks of many rows what kind of object they
    // show answers it here once. None (0) by default.
    virtual quint8 tagForNodeJoiningTree(const BKTreeNode* node) const;
    // The filter; by default every child is shown.
    virtual bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const;
    // The sort: when sortsChildrenOfNode, the shown children are stably sorted
    // by childObjectLessThan (a strict weak order); else they keep the
    // model's order.
    virtual bool sortsChildrenOfNode(const BKTreeNode* node) const;
    virtual bool childObjectLessThan(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                                     const BKTreeNode* parent) const;
    // Grouping: when groupsChildrenOfNode, the node's children are the group
    // objects groupChildObjects answers for its shown, sorted children, and
    // each group node's children are its members. Answer the same group
    // object each time for the same group, so its row stays.
    virtual bool groupsChildrenOfNode(const BKTreeNode* node) const;
    virtual std::vector<BKTreeChildGroup> groupChildObjects(const BKTreeNode* node,
                                                            const std::vector<platform::KeyValueObservable*>& children) const;
    // The model's parents of an object (several when it appears in several
    // places); none by default.
    virtual std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const;
    // Whether the node has a note that can be expanded; none by default.
    virtual bool hasNote(const BKTreeNode* node) const;

    // Arranging a level by its changed children alone (the partial
    // noteChildrenOfObjectChanged, noteObjectsChanged). A subclass answering
    // yes for a node answers the two questions below as modelChildrenOfNode
    // would, and names every child of the level whose membership, filter
    // result or place changes (or notes the level's children as a whole);
    // the shown children must stay in the level's order (the sort, then the
    // model's order) without the named ones. No by default; a level that
    // groups its children is always arranged whole.
    virtual bool arrangesChangedChildrenOnly(const BKTreeNode* node) const;
    // Whether the object is among the node's model children now.
    virtual bool isModelChildOfNode(platform::KeyValueObservable* object, const BKTreeNode* node) const;
    // Whether `a` comes before `b` among the node's model children (a strict
    // total order of the objects isModelChildOfNode accepts).
    virtual bool modelChildPrecedes(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                                    const BKTreeNode* node) const;

    // ---- the model edits (the subclass performs them) ----
    // Which edits this tree makes at all; none by default.
    virtual bool supportsEdit(BKTreeEdit edit) const;
    // Whether the node may be changed by the edit; by default model rows only.
    virtual bool canEditNode(const BKTreeNode* node, BKTreeEdit edit) const;
    // Brackets every edit's model changes (one undo step). didPerformEdit
    // must leave the model's changes told to the tree (process the editing
    // context's pending changes there); the tree then reports them.
    virtual void willPerformEdit(BKTreeEdit edit);
    virtual void didPerformEdit(BKTreeEdit edit, bool succeeded);
    // Locations given to the hooks are in the tree as it was when the edit
    // began (changes are queued meanwhile) and never at or among the moved
    // nodes: the new objects go just before the represented object of the
    // child now at the index, in that child's model parent, or at the end of
    // the parent's model children when the location is appended. The parent
    // may be a group node: the model parent is then its nearest model
    // ancestor, and the group says what the objects are to match.
    virtual platform::KeyValueObservable* insertNewObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                                    BKTreeEditor* editor, platform::Error* outError);
    virtual platform::KeyValueObservable* insertNewGroupObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                                         platform::Error* outError);
    // Makes a new group at the location and moves the nodes' objects into it, in order.
    virtual platform::KeyValueObservable* groupNodesInNewObjectAtLocation(const std::vector<BKTreeNode*>& nodes,
                                                                          const BKTreeNodeInsertionLocation& location,
                                                                          platform::Error* outError);
    // Moves the nodes' objects (in order) to the location. The nodes are top
    // nodes; some may be outside the tree (hidden children, for ungroup).
    virtual bool moveNodesToLocation(const std::vector<BKTreeNode*>& nodes, const BKTreeNodeInsertionLocation& location,
                                     platform::Error* outError);
    // Deletes the nodes' objects with what they contain. Ungroup calls it for
    // groups whose every child it has just moved out, in the same edit.
    virtual bool deleteNodes(const std::vector<BKTreeNode*>& nodes, platform::Error* outError);

    // The paste itself (inside the Paste edit's bracket, changes queued):
    // reads the pasteboard's `type` (one of acceptedPasteboardTypes, the
    // most preferred it holds) and inserts the objects at the location (in
    // the tree as it was when the edit began, like the other hooks). Answers
    // the new top objects, in order; none, with the error, when nothing was
    // inserted. None by default (BKErrorEditNotSupported).
    virtual std::optional<std::vector<platform::KeyValueObservable*>> insertObjectsFromPasteboardAtLocation(
        const BKPasteboard& pasteboard, const QString& type, const BKDraggingInfo* info,
        const BKTreeNodeInsertionLocation& location, bool discardStyles, platform::Error* outError);
    // Whether moveNodes takes nodes of another tree (a drag from another
    // outline over the same model): the subclass then moves their objects in
    // moveNodesToLocation like its own. No by default.
    virtual bool canMoveNodesFromTree(const BKTreeController* other) const;

    // Whether rows dropped (moved or pasted) onto this row are taken though
    // it cannot have children of its own here (a sidebar row standing for a
    // project or a tag: what is dropped goes into what it stands for). No by
    // default.
    virtual bool acceptsDropOnRow(const BKTreeNode* node) const;
    // Where a drop or paste can put rows: canInsertAtLocation at the index,
    // or a location on a row that acceptsDropOnRow.
    bool canTakeRowsAtLocation(const BKTreeNodeInsertionLocation& location);

    // Whether the location can take new rows: in this tree, the index within
    // the parent's children, a parent that can have children.
    bool canInsertAtLocation(const BKTreeNodeInsertionLocation& location);

    // The node of the object among the node's children (or its group
    // children's children); made when `load`.
    BKTreeNode* childNodeForObject(BKTreeNode* parent, platform::KeyValueObservable* object, bool load);

private:
    friend class BKTreeNode;
    struct Registrations;

    std::shared_ptr<BKTreeNode> makeNode(BKTreeNode* parent, platform::KeyValueObservable* object, BKTreeNodeKind kind);
    void attach(BKTreeNode* node);
    std::vector<BKTreeNode*> existingNodesOf(platform::KeyValueObservable* object) const;
    void detachSubtree(BKTreeNode* node);
    void detachEverything();
    void loadChildren(BKTreeNode* node);
    std::vector<BKTreeNode*> childNodesIncludingHidden(BKTreeNode* node);
    // The node's children as objects, arranged; the members of each group in
    // `groups`; the leaf objects from `leafStart` on.
    std::vector<platform::KeyValueObservable*> arrangedChildObjects(
        BKTreeNode* node, std::unordered_map<platform::KeyValueObservable*, std::vector<platform::KeyValueObservable*>>& groups,
        qsizetype& leafStart);
    std::vector<platform::KeyValueObservable*> shownModelChildren(BKTreeNode* node, bool filter);
    BKTreeNodeKind childKind(BKTreeNode* parent, platform::KeyValueObservable* object,
                             const std::unordered_map<platform::KeyValueObservable*, std::vector<platform::KeyValueObservable*>>& groups) const;
    // Brings the node's children in line with the model and reports the change.
    void updateChildren(BKTreeNode* node, std::vector<BKTreeNode*>& changedGroups);
    // The same from the changed children alone; false when the level must be arranged whole.
    bool updateChangedChildren(BKTreeNode* node, const std::vector<platform::KeyValueObservable*>& changed);
    // Applies the change from the node's children to newNodes (`made`: the
    // new ones, not yet in the tree), telling the observer each step. The
    // lists are taken, not copied; the diff's kept orders are read only for
    // the steps that need them (with no moves, originalOrder only when rows
    // both go and come: else the list after the removals is newNodes).
    void applyChildrenChange(BKTreeNode* node, std::vector<platform::KeyValueObservable*> objects,
                             std::vector<BKTreeNode*> newNodes, std::vector<std::shared_ptr<BKTreeNode>>& made,
                             BKChildNodesDiff diff);
    BKTreeNode* existingChildOf(BKTreeNode* node, platform::KeyValueObservable* object) const;
    void markNodeDirty(BKTreeNode* node);
    // The child changed among the node's children (the whole level when it is already dirty as a whole).
    void markChildChanged(BKTreeNode* node, platform::KeyValueObservable* child);
    void noteChildrenOfNodeChanged(BKTreeNode* node);
    void processChangesUnlessQueuing();
    void processChanges();
    void removeFromSelection(const std::vector<BKTreeNode*>& leaving);
    void replaceSelection(QSet<BKTreeNode*> nodes, platform::KeyValueChangeKind kind);

    // Editing (BKTreeEditing.cpp).
    template <typename Body>
    bool performEdit(BKTreeEdit edit, Body&& body);
    struct Placement;
    bool commitEditing(BKTreeEditor* editor, platform::Error* outError);
    std::vector<BKTreeNode*> topNodesInTreeOrder(const std::vector<BKTreeNode*>& nodes) const;
    static std::vector<std::vector<BKTreeNode*>> siblingRuns(const std::vector<BKTreeNode*>& topNodes);
    BKTreeNodeInsertionLocation locationSkippingNodes(const BKTreeNodeInsertionLocation& location,
                                                      const std::vector<BKTreeNode*>& moving);
    bool moveRuns(BKTreeEdit edit, const std::vector<BKTreeNode*>& nodes, BKTreeEditor* editor, platform::Error* outError);
    void selectPlacements(const std::vector<Placement>& placements);
    std::optional<BKTreeNodeInsertionLocation> insertionTargetForAdding(BKTreeEdit edit, const BKTreeNodeInsertionLocation& location,
                                                                        BKTreeEditor* editor, platform::Error* outError);
    void keepShownWhileEditing(const BKTreeNodeInsertionLocation& location, platform::KeyValueObservable* object);

    platform::KeyValueObservable* content_ = nullptr;
    std::shared_ptr<BKTreeNode> root_;
    BKTreeOwner* treeOwner_ = nullptr;
    std::shared_ptr<Registrations> registrations_;
    // The first node of each represented object; the others follow it
    // (nextOfObject_). Open addressing: a row costs the map no allocation.
    QHash<platform::KeyValueObservable*, BKTreeNode*> nodesByObject_;
    QSet<BKTreeNode*> selection_;
    std::unordered_set<platform::KeyValueObservable*> editingObjects_;
    // Nodes whose children are to be arranged again (the queue, while queuing).
    std::unordered_set<BKTreeNode*> dirty_;
    // Of those, the ones noted only through some of their children, with those children.
    std::unordered_map<BKTreeNode*, std::vector<platform::KeyValueObservable*>> changedChildren_;
    // Nodes whose ability to have children changed (reported as a replacement).
    std::unordered_set<BKTreeNode*> replaced_;
    // Nodes that left the tree during the current pass, kept alive until it ends.
    std::vector<std::shared_ptr<BKTreeNode>> departed_;
    unsigned currentMoveSourceMask_ = 0;
    int queuingDepth_ = 0;
    bool processing_ = false;
};
