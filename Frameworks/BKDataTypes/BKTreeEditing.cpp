// The tree controller's editing operations: each works out from the tree what
// is to change, asks the subclass to make that change in the model (its hooks,
// bracketed as one edit), and, once the tree has heard the result through the
// usual entry points, selects and reveals the rows it placed.

#include "BKDataTypes/BKTreeController.h"

#include "BKDataTypes/BKActionValidator.h"
#include "BKDataTypes/BKErrors.h"
#include "BKDataTypes/BKPasteboard.h"
#include "BKDataTypes/BKTreeControllerEditorInsertionLocations.h"
#include "BKDataTypes/BKTreeEditor.h"

#include <algorithm>
#include <unordered_set>

using platform::KeyValueObservable;

// Where an edit put objects: under which parent node the tree should find them.
struct BKTreeController::Placement {
    // Held weakly because the edit may take the parent out of the tree; selectPlacements then
    // looks the objects up without it.
    std::weak_ptr<BKTreeNode> parent;
    std::vector<KeyValueObservable*> objects;
};

namespace {
// One object per node, in the nodes' order. The move operations take this list before the edit
// starts, because the objects outlast a rearrangement that may replace their nodes.
std::vector<KeyValueObservable*> objectsOfNodes(const std::vector<BKTreeNode*>& nodes)
{
    std::vector<KeyValueObservable*> objects;
    objects.reserve(nodes.size());
    for (BKTreeNode* node : nodes)
        objects.push_back(node->representedObject());
    return objects;
}

// Null gives an empty weak pointer, whose lock() is null, so selectPlacements needs no special
// case for it. A node that is not null must already be owned by a shared_ptr.
std::weak_ptr<BKTreeNode> weakNode(BKTreeNode* node)
{
    return node ? std::weak_ptr<BKTreeNode>(node->shared_from_this()) : std::weak_ptr<BKTreeNode>();
}
} // namespace

// Brackets body as one edit: the hooks run around it, and the change queue stays open while it
// works, so an edit of several steps reaches the children observer as one change per node. The
// callers look up the rows they placed only after this returns, when the flush has arranged the
// tree.
template <typename Body>
bool BKTreeController::performEdit(BKTreeEdit edit, Body&& body)
{
    willPerformEdit(edit);
    startQueuingChanges();
    const bool succeeded = body();
    // The hook hears the result while changes are still queued, so it runs before the tree shows
    // them. A body that returned false goes the same way: the queue has to be flushed whatever the
    // outcome.
    didPerformEdit(edit, succeeded);
    flushQueuedChanges();
    return succeeded;
}

// Gets the editor to hand over its pending text before the structure changes. No editor counts as
// committed; an editor that refuses makes the operation end as cancelled by the user, before
// performEdit has been entered.
bool BKTreeController::commitEditing(BKTreeEditor* editor, platform::Error* outError)
{
    if (editor && !editor->commitEditing())
        return platform::setError(outError, platform::Error::userCancelled());
    return true;
}

// Reduces a list from a caller to the nodes an edit has to act on: nulls, the root, nodes that
// left the tree and nodes of other controllers are dropped, and a node below another listed one
// goes along with it. With A, its child B and a separate row C given, the result is A and C.
std::vector<BKTreeNode*> BKTreeController::topNodesInTreeOrder(const std::vector<BKTreeNode*>& nodes) const
{
    std::vector<BKTreeNode*> inTree;
    for (BKTreeNode* node : nodes)
        if (node && node->inTree() && node->controller() == this && !node->isRootNode())
            inTree.push_back(node);
    // Tree order matters to the callers: siblingRuns compares each node only with the one before
    // it, and deletion takes the front and back as the first and last rows.
    std::sort(inTree.begin(), inTree.end(), &BKTreeNode::precedesInTreeOrder);
    return BKTreeNode::topNodesForNodes(inTree);
}

// Splits nodes into groups of adjacent siblings, which move as one block. Children 1, 2 and 4 of
// one parent give the runs {1, 2} and {4}. The input has to be in tree order; no run is ever
// empty, so callers use front() and back() without a check.
std::vector<std::vector<BKTreeNode*>> BKTreeController::siblingRuns(const std::vector<BKTreeNode*>& topNodes)
{
    std::vector<std::vector<BKTreeNode*>> runs;
    for (BKTreeNode* node : topNodes) {
        // A run ends where the parent changes or an index is missing. The empty test comes first
        // because back() on an empty vector is undefined.
        if (runs.empty() || runs.back().back()->parentNode() != node->parentNode()
            || runs.back().back()->indexInParent() + 1 != node->indexInParent())
            runs.emplace_back();
        runs.back().push_back(node);
    }
    return runs;
}

// Pushes an index past moving nodes that stand at it, so the place is marked by a row that stays,
// or by the end of the list. With children a b c d and b, c moving, index 1 becomes 3, in front of
// d. The index still counts the moving rows, as the list has not changed yet.
BKTreeNodeInsertionLocation BKTreeController::locationSkippingNodes(const BKTreeNodeInsertionLocation& location,
                                                                    const std::vector<BKTreeNode*>& moving)
{
    BKTreeNode* parent = location.parentNode();
    if (!parent)
        return location;
    qsizetype index = BKTreeNodeInsertionLocationGetChildIndex(location);
    const std::unordered_set<const BKTreeNode*> skipped(moving.begin(), moving.end());
    const auto& children = parent->childNodes();
    while (index < qsizetype(children.size()) && skipped.contains(children[index]))
        ++index;
    return BKTreeNodeInsertionLocationMakeAtIndex(parent, index);
}

// Tells whether the tree's structure allows a new child at the location. The root and group nodes
// take children, a leaf does not, and a model node is asked through canNodeHaveChildren. Validity
// is tested first, because the parent is used without a null check after it.
bool BKTreeController::canInsertAtLocation(const BKTreeNodeInsertionLocation& location)
{
    if (!BKTreeNodeInsertionLocationCurrentlyValid(location))
        return false;
    BKTreeNode* parent = location.parentNode();
    if (parent->controller() != this)
        return false;
    switch (parent->kind()) {
    case BKTreeNodeKind::Leaf: return false;
    case BKTreeNodeKind::Model: return canNodeHaveChildren(parent);
    case BKTreeNodeKind::Root:
    case BKTreeNodeKind::Group: return true;
    }
    return false;
}

// Records an object just placed in its parent's transient_ set and marks the parent dirty. Called
// inside the edit's body, so both happen before the queue is flushed. A null object, from a hook
// that failed, is ignored, which lets callers pass the hook's result on unchecked.
void BKTreeController::keepShownWhileEditing(const BKTreeNodeInsertionLocation& location, KeyValueObservable* object)
{
    BKTreeNode* parent = location.parentNode();
    // For a place inside a group node the set of the node above it is used.
    if (parent && parent->isGroupNode())
        parent = parent->parentNode();
    if (!parent || !object)
        return;
    parent->transient_.insert(object);
    markNodeDirty(parent);
}

// Finds the rows of the placed objects again and selects and reveals them. It works from objects,
// not nodes, and must run after performEdit has flushed the changes.
void BKTreeController::selectPlacements(const std::vector<Placement>& placements)
{
    std::vector<BKTreeNode*> nodes;
    for (const Placement& placement : placements) {
        auto parent = placement.parent.lock();
        // One object can have several rows in the tree. Searching under the recorded parent finds
        // the row this edit placed; only when that parent is gone is any row of the object
        // accepted, and objects without a row are passed over.
        if (parent && parent->inTree()) {
            const std::vector<BKTreeNode*> found = childNodesForObjects(placement.objects, parent.get());
            nodes.insert(nodes.end(), found.begin(), found.end());
        } else {
            for (KeyValueObservable* object : placement.objects)
                if (BKTreeNode* node = nodeForObject(object))
                    nodes.push_back(node);
        }
    }
    // The whole selection is set before the first row is revealed, and it replaces the old one
    // even when no row was found.
    setSelectedNodes(nodes);
    for (BKTreeNode* node : nodes)
        revealNode(node);
}

// ---- tests ----

bool BKTreeController::canPerformEdit(BKTreeEdit edit, const std::vector<BKTreeNode*>& sortedNodes, BKTreeEditor* editor)
{
    // The answer is built in three stages: does the subclass support the edit at all, does the
    // tree's structure allow it for these nodes, and does the editor object. The operations ask
    // the first question on their own beforehand, only to report a different error.
    if (!supportsEdit(edit))
        return false;
    const std::vector<BKTreeNode*> top = topNodesInTreeOrder(sortedNodes);
    // The empty test is needed because all_of is true for an empty range: without it, deleting or
    // moving nothing would count as allowed.
    const auto allEditable = [&] {
        return !top.empty() && std::all_of(top.begin(), top.end(), [&](BKTreeNode* node) { return canEditNode(node, edit); });
    };
    bool allowed = false;
    switch (edit) {
    case BKTreeEdit::AddItem:
    case BKTreeEdit::AddItemAbove:
    case BKTreeEdit::AddItemAndIndent:
    case BKTreeEdit::AddItemAndOutdent:
    case BKTreeEdit::AddEmptyGroup:
        // Adding changes none of the selected nodes, so they need not be editable; only the place
        // counts, and it gets the full list, not the topmost nodes.
        allowed = canInsertAtLocation(insertionLocationForEdit(edit, sortedNodes, editor));
        break;
    case BKTreeEdit::Group:
    case BKTreeEdit::DeleteForward:
    case BKTreeEdit::DeleteBackward:
    case BKTreeEdit::Move:
        allowed = allEditable();
        break;
    case BKTreeEdit::Paste:
        allowed = true; // where it goes and what it brings are the paste's own questions
        break;
    case BKTreeEdit::Ungroup:
        // Each node needs children to release. One whose children the controller groups is
        // refused; ungroupNodes moves only direct children of the Model kind.
        allowed = allEditable() && std::all_of(top.begin(), top.end(), [&](BKTreeNode* node) {
            return node->hasChildren() && !groupsChildrenOfNode(node);
        });
        break;
    case BKTreeEdit::Indent:
        allowed = allEditable();
        // Each run goes into the sibling just before it, so a run that starts at index 0 refuses
        // the whole edit. A run takes in all adjacent selected siblings, so that previous sibling
        // is never itself about to move.
        for (const auto& run : siblingRuns(top)) {
            const qsizetype first = run.front()->indexInParent();
            BKTreeNode* previous = first > 0 ? run.front()->parentNode()->childNodeAtIndex(first - 1) : nullptr;
            allowed = allowed && previous && previous->kind() == BKTreeNodeKind::Model && canNodeHaveChildren(previous);
        }
        break;
    case BKTreeEdit::Outdent:
    case BKTreeEdit::ReorganizeLeft:
        // Only a row below a model node has a level to move out to; rows directly under the root
        // or a group node are refused. parentNode() is not null here, since the root was filtered
        // out of top.
        allowed = allEditable() && std::all_of(top.begin(), top.end(), [](BKTreeNode* node) {
            return node->parentNode()->kind() == BKTreeNodeKind::Model;
        });
        break;
    case BKTreeEdit::ReorganizeUp:
    case BKTreeEdit::ReorganizeDown:
        allowed = allEditable();
        for (const auto& run : siblingRuns(top)) {
            BKTreeNode* parent = run.front()->parentNode();
            // For a run at the very start or end this asks for index -1 or for the child count,
            // and relies on childNodeAtIndex to answer null there, which refuses the edit.
            BKTreeNode* sibling = edit == BKTreeEdit::ReorganizeUp
                ? parent->childNodeAtIndex(run.front()->indexInParent() - 1)
                : parent->childNodeAtIndex(run.back()->indexInParent() + 1);
            allowed = allowed && sibling && sibling->kind() == BKTreeNodeKind::Model;
        }
        break;
    }
    if (!allowed)
        return false;
    // The editor is asked last and can only forbid. The validator interface is optional: the cast
    // gives null for an editor without it, and also when there is no editor.
    if (auto* validator = dynamic_cast<BKActionValidator*>(editor))
        return validator->actionValidatorValidateActionForNodes(this, edit, sortedNodes);
    return true;
}

bool BKTreeController::canUngroup()
{
    // No editor is passed, so no action validator has a say in this answer.
    return canPerformEdit(BKTreeEdit::Ungroup, sortedSelectedNodes(), nullptr);
}

bool BKTreeController::canDeleteSelectedNodes()
{
    // Answers for the forward direction; deleteSelectedNodesForward checks the direction it is
    // given by itself.
    return canPerformEdit(BKTreeEdit::DeleteForward, sortedSelectedNodes(), nullptr);
}

// Picks the place for a new row in two stages, the editor's wish first and the selection second.
// The result is not checked against what the parent accepts; callers pass it through
// canInsertAtLocation. None means that the edit places no new row or that there is nothing to
// place it by.
BKTreeNodeInsertionLocation BKTreeController::insertionLocationForEdit(BKTreeEdit edit,
                                                                       const std::vector<BKTreeNode*>& sortedNodes,
                                                                       BKTreeEditor* editor)
{
    switch (edit) {
    case BKTreeEdit::AddItem:
    case BKTreeEdit::AddItemAbove:
    case BKTreeEdit::AddItemAndIndent:
    case BKTreeEdit::AddItemAndOutdent:
    case BKTreeEdit::AddEmptyGroup:
    case BKTreeEdit::Group:
        break;
    default:
        return {};
    }
    if (auto* locations = dynamic_cast<BKTreeControllerEditorInsertionLocations*>(editor)) {
        const BKTreeNodeInsertionLocation location = locations->editorCurrentNodeInsertionLocationForSelector(edit);
        if (!BKTreeNodeInsertionLocationIsNone(location))
            return location;
    }
    std::vector<BKTreeNode*> nodes;
    // Nodes below other selected nodes stay in the list, unlike in topNodesInTreeOrder. With A and
    // its child B selected, the last node is B, so a new row goes by B and not by A.
    for (BKTreeNode* node : sortedNodes)
        if (node && node->inTree() && node->controller() == this && !node->isRootNode())
            nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end(), &BKTreeNode::precedesInTreeOrder);
    BKTreeNode* first = nodes.empty() ? nullptr : nodes.front();
    BKTreeNode* last = nodes.empty() ? nullptr : nodes.back();
    BKTreeNode* root = rootNode();
    switch (edit) {
    case BKTreeEdit::AddItem:
    case BKTreeEdit::AddEmptyGroup:
        if (!last)
            return BKTreeNodeInsertionLocationMakeAtIndex(root, root->countOfChildNodes());
        // Below an open row with children, the next line on screen is its first child. Index 0
        // inside it therefore puts the new row directly under the selected one, while "after the
        // node" would put it beneath all the children.
        if (isNodeExpanded(last) && last->hasChildren())
            return BKTreeNodeInsertionLocationMakeAtIndex(last, 0);
        return BKTreeNodeInsertionLocationAfterNode(last);
    case BKTreeEdit::AddItemAbove:
        return first ? BKTreeNodeInsertionLocationOfNode(first) : BKTreeNodeInsertionLocationMakeAtIndex(root, 0);
    case BKTreeEdit::AddItemAndIndent:
        // Without a selection there is no row to put the new one into, so this gives none where
        // AddItem falls back to the end of the root's children.
        return last ? BKTreeNodeInsertionLocationMakeAtIndex(last, last->countOfChildNodes()) : BKTreeNodeInsertionLocation();
    case BKTreeEdit::AddItemAndOutdent:
        if (!last)
            return BKTreeNodeInsertionLocationMakeAtIndex(root, root->countOfChildNodes());
        // A top row has no further level to move out to, so the new row goes right after it.
        // Otherwise it goes after the parent: with B selected inside A, the new row follows A.
        return last->parentNode()->isRootNode() ? BKTreeNodeInsertionLocationAfterNode(last)
                                                : BKTreeNodeInsertionLocationAfterNode(last->parentNode());
    case BKTreeEdit::Group:
        // The group takes the place of the first of its nodes; groupNodes later moves the index
        // past the nodes that leave.
        return first ? BKTreeNodeInsertionLocationOfNode(first) : BKTreeNodeInsertionLocation();
    default:
        return {};
    }
}

// ---- operations ----

// The place an added row goes: the given location, else the one the edit
// answers for the selection; as parent and index, checked.
std::optional<BKTreeNodeInsertionLocation> BKTreeController::insertionTargetForAdding(BKTreeEdit edit, const BKTreeNodeInsertionLocation& location,
                                                                                     BKTreeEditor* editor, platform::Error* outError)
{
    // Each failure has its own error: the edit is not supported, the place is missing or stale, or
    // the parent does not take the row. Callers need only return when they get nullopt.
    if (!supportsEdit(edit)) {
        BKSetError(outError, BKErrorEditNotSupported);
        return std::nullopt;
    }
    const BKTreeNodeInsertionLocation asked = BKTreeNodeInsertionLocationIsNone(location)
        ? insertionLocationForEdit(edit, sortedSelectedNodes(), editor)
        : location;
    // Also catches the case where neither the caller nor the selection gave a place. It has to
    // come before the parent and index are read.
    if (!BKTreeNodeInsertionLocationCurrentlyValid(asked)) {
        BKSetError(outError, BKErrorInvalidInsertionLocation);
        return std::nullopt;
    }
    // A location on a row, without an index of its own, becomes a definite index here, so the
    // insertion hooks get a parent and a position.
    const BKTreeNodeInsertionLocation target
        = BKTreeNodeInsertionLocationMakeAtIndex(asked.parentNode(), BKTreeNodeInsertionLocationGetChildIndex(asked));
    if (!canInsertAtLocation(target)) {
        BKSetError(outError, BKErrorCannotPerformEdit);
        return std::nullopt;
    }
    return target;
}

KeyValueObservable* BKTreeController::addItemAtLocation(const BKTreeNodeInsertionLocation& location, BKTreeEditor* editor,
                                                        platform::Error* outError)
{
    const std::optional<BKTreeNodeInsertionLocation> resolved = insertionTargetForAdding(BKTreeEdit::AddItem, location, editor, outError);
    if (!resolved)
        return nullptr;
    const BKTreeNodeInsertionLocation target = *resolved;
    // The place is resolved first, so a request that cannot succeed fails before the editor is
    // asked to end its editing.
    if (!commitEditing(editor, outError))
        return nullptr;
    KeyValueObservable* made = nullptr;
    // performEdit returns only success, so the new object comes out through the captured variable.
    // Null from the hook is the failure, and the hook has filled in outError.
    performEdit(BKTreeEdit::AddItem, [&] {
        made = insertNewObjectAtLocation(target, editor, outError);
        keepShownWhileEditing(target, made);
        return made != nullptr;
    });
    if (!made)
        return nullptr;
    selectPlacements({{weakNode(target.parentNode()), {made}}});
    // Editing starts only when an editor was given and the new object got a row that could be
    // selected.
    if (BKTreeNode* node = firstSelectedNode(); editor && node)
        editor->beginEditingNode(node);
    return made;
}

// Takes the same path as addItemAtLocation but without an editor: there is no text to commit
// first, the selection alone decides a missing place, and the new group is selected without being
// opened for editing.
KeyValueObservable* BKTreeController::addGroupObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                               platform::Error* outError)
{
    const std::optional<BKTreeNodeInsertionLocation> resolved = insertionTargetForAdding(BKTreeEdit::AddEmptyGroup, location, nullptr, outError);
    if (!resolved)
        return nullptr;
    const BKTreeNodeInsertionLocation target = *resolved;
    KeyValueObservable* made = nullptr;
    performEdit(BKTreeEdit::AddEmptyGroup, [&] {
        made = insertNewGroupObjectAtLocation(target, outError);
        keepShownWhileEditing(target, made);
        return made != nullptr;
    });
    if (made)
        selectPlacements({{weakNode(target.parentNode()), {made}}});
    return made;
}

// Carries out the indent, outdent and reorganize commands. It first turns each run of siblings
// into a step with a destination, all read from the tree before the edit, and then makes the steps
// in one edit. Working the places out beforehand keeps a later step's indexes from depending on an
// earlier step.
bool BKTreeController::moveRuns(BKTreeEdit edit, const std::vector<BKTreeNode*>& nodes, BKTreeEditor* editor,
                                platform::Error* outError)
{
    if (!supportsEdit(edit))
        return BKSetError(outError, BKErrorEditNotSupported);
    if (!canPerformEdit(edit, nodes, editor))
        return BKSetError(outError, BKErrorCannotPerformEdit);
    // Committing can change the model, so the runs and their indexes are read after it.
    if (!commitEditing(editor, outError))
        return false;
    const std::vector<BKTreeNode*> top = topNodesInTreeOrder(nodes);
    struct Step {
        std::vector<BKTreeNode*> nodes;
        BKTreeNodeInsertionLocation location;
    };
    std::vector<Step> steps;
    std::vector<Placement> placements;
    for (const auto& run : siblingRuns(top)) {
        BKTreeNode* parent = run.front()->parentNode();
        BKTreeNodeInsertionLocation location;
        BKTreeNode* newParent = parent;
        switch (edit) {
        case BKTreeEdit::Indent: {
            BKTreeNode* previous = parent->childNodeAtIndex(run.front()->indexInParent() - 1);
            // The run is appended to its previous sibling's children. With rows 1 and 2 selected,
            // both go into row 0, behind the children it already has.
            location = BKTreeNodeInsertionLocationMakeAtIndex(previous, previous->countOfChildNodes());
            newParent = previous;
            break;
        }
        case BKTreeEdit::Outdent:
        case BKTreeEdit::ReorganizeLeft:
            location = BKTreeNodeInsertionLocationAfterNode(parent);
            newParent = parent->parentNode();
            break;
        case BKTreeEdit::ReorganizeUp:
            location = BKTreeNodeInsertionLocationMakeAtIndex(parent, run.front()->indexInParent() - 1);
            break;
        case BKTreeEdit::ReorganizeDown:
            // The index counts the list with the run still in it. In a b c d e with b and c
            // selected, the run ends at index 2, so the place is 4, after d, and the result is a d
            // b c e. Index 3 would leave the run where it is.
            location = BKTreeNodeInsertionLocationMakeAtIndex(parent, run.back()->indexInParent() + 2);
            break;
        default:
            return BKSetError(outError, BKErrorCannotPerformEdit);
        }
        // All moving nodes are skipped, not just this run's. In a b c d with a and c moving down,
        // the place for a is index 2, where c stands; as c leaves too, it becomes 3, in front of
        // d, and the result is b a d c.
        steps.push_back({run, locationSkippingNodes(location, top)});
        // The new parent is recorded along with the objects, so the rows are found again at their
        // destination.
        placements.push_back({weakNode(newParent), objectsOfNodes(run)});
    }
    // The first step that fails ends the edit, and didPerformEdit hears of the failure. The
    // selection is then left as it is.
    const bool moved = performEdit(edit, [&] {
        for (const Step& step : steps)
            if (!moveNodesToLocation(step.nodes, step.location, outError))
                return false;
        return true;
    });
    if (moved)
        selectPlacements(placements);
    return moved;
}

bool BKTreeController::indentNodes(const std::vector<BKTreeNode*>& nodes, BKTreeEditor* editor, platform::Error* outError)
{
    return moveRuns(BKTreeEdit::Indent, nodes, editor, outError);
}

bool BKTreeController::outdentNodes(const std::vector<BKTreeNode*>& nodes, BKTreeEditor* editor, platform::Error* outError)
{
    return moveRuns(BKTreeEdit::Outdent, nodes, editor, outError);
}

// Makes the same steps as outdentNodes but under its own edit value, so supportsEdit, canEditNode
// and an action validator can treat the two commands differently.
bool BKTreeController::reorganizeLeft(const std::vector<BKTreeNode*>& nodes, BKTreeEditor* editor, platform::Error* outError)
{
    return moveRuns(BKTreeEdit::ReorganizeLeft, nodes, editor, outError);
}

bool BKTreeController::reorganizeUp(const std::vector<BKTreeNode*>& nodes, BKTreeEditor* editor, platform::Error* outError)
{
    return moveRuns(BKTreeEdit::ReorganizeUp, nodes, editor, outError);
}

bool BKTreeController::reorganizeDown(const std::vector<BKTreeNode*>& nodes, BKTreeEditor* editor, platform::Error* outError)
{
    return moveRuns(BKTreeEdit::ReorganizeDown, nodes, editor, outError);
}

// Lets the subclass make a group object and move the nodes into it through one hook, then selects
// and opens the group. All checks come before the editor is asked to commit, so a refused request
// does not end its editing.
KeyValueObservable* BKTreeController::groupNodes(const std::vector<BKTreeNode*>& nodes,
                                                 const BKTreeNodeInsertionLocation& location, BKTreeEditor* editor,
                                                 platform::Error* outError)
{
    if (!supportsEdit(BKTreeEdit::Group)) {
        BKSetError(outError, BKErrorEditNotSupported);
        return nullptr;
    }
    if (!canPerformEdit(BKTreeEdit::Group, nodes, editor)) {
        BKSetError(outError, BKErrorCannotPerformEdit);
        return nullptr;
    }
    const std::vector<BKTreeNode*> top = topNodesInTreeOrder(nodes);
    BKTreeNodeInsertionLocation target = BKTreeNodeInsertionLocationIsNone(location)
        ? insertionLocationForEdit(BKTreeEdit::Group, top, editor)
        : location;
    if (!BKTreeNodeInsertionLocationCurrentlyValid(target)) {
        BKSetError(outError, BKErrorInvalidInsertionLocation);
        return nullptr;
    }
    BKTreeNode* parent = target.parentNode();
    // A caller's location may lie inside one of the nodes to be grouped. The group would then have
    // to contain its own parent, so both the node itself and everything below it are refused.
    for (BKTreeNode* node : top) {
        if (parent == node || parent->isDescendantOfNode(node)) {
            BKSetError(outError, BKErrorMoveIntoOwnDescendant);
            return nullptr;
        }
    }
    if (!canInsertAtLocation(target)) {
        BKSetError(outError, BKErrorCannotPerformEdit);
        return nullptr;
    }
    if (!commitEditing(editor, outError))
        return nullptr;
    // In a b c d with b and c grouped at b's place, index 1 becomes 3, in front of d. Once b and c
    // are inside the group, it stands between a and d.
    target = locationSkippingNodes(target, top);
    // Taken before the edit, while the parent node is sure to exist.
    const std::weak_ptr<BKTreeNode> placedUnder = weakNode(parent);
    KeyValueObservable* group = nullptr;
    performEdit(BKTreeEdit::Group, [&] {
        group = groupNodesInNewObjectAtLocation(top, target, outError);
        keepShownWhileEditing(target, group);
        return group != nullptr;
    });
    if (!group)
        return nullptr;
    selectPlacements({{placedUnder, {group}}});
    BKTreeNode* groupNode = firstSelectedNode();
    // The group may have got no row, and the first selected node could then be another one, so its
    // object is compared before it is expanded. Opening the group keeps the grouped rows in view.
    // A tree without an expansion state skips this.
    if (BKTreeNodeExpansionState* state = expansionState(); state && groupNode && groupNode->representedObject() == group)
        state->setNodeExpanded(groupNode, true);
    return group;
}

// Ungroups in two moves per group: its children go to the group's own place, then the group is
// deleted. Only the topmost of the given nodes are taken, so a group selected inside another
// selected group stays whole.
bool BKTreeController::ungroupNodes(const std::vector<BKTreeNode*>& nodes, platform::Error* outError)
{
    if (!supportsEdit(BKTreeEdit::Ungroup))
        return BKSetError(outError, BKErrorEditNotSupported);
    if (!canPerformEdit(BKTreeEdit::Ungroup, nodes, nullptr))
        return BKSetError(outError, BKErrorCannotPerformEdit);
    struct Step {
        BKTreeNode* group;
        std::vector<BKTreeNode*> children; // hidden ones too: deleting the group must not take them along
        BKTreeNodeInsertionLocation location;
    };
    std::vector<Step> steps;
    std::vector<Placement> placements;
    for (BKTreeNode* group : topNodesInTreeOrder(nodes)) {
        std::vector<BKTreeNode*> children = group->childNodesIncludingHidden();
        // Only children of the Model kind are moved; group nodes and leaves are left out.
        std::erase_if(children, [](BKTreeNode* child) { return child->kind() != BKTreeNodeKind::Model; });
        // The children go in front of the group, which then disappears. In a G b with x and y
        // inside G, the list becomes a x y G b and then a x y b.
        steps.push_back({group, children, BKTreeNodeInsertionLocationOfNode(group)});
        placements.push_back({weakNode(group->parentNode()), objectsOfNodes(children)});
    }
    const bool ungrouped = performEdit(BKTreeEdit::Ungroup, [&] {
        for (const Step& step : steps) {
            // The move has to come first: deleting the group earlier would take its children with
            // it. A group with nothing to move is simply deleted.
            if (!step.children.empty() && !moveNodesToLocation(step.children, step.location, outError))
                return false;
            if (!deleteNodes({step.group}, outError))
                return false;
        }
        return true;
    });
    if (ungrouped)
        selectPlacements(placements);
    return ungrouped;
}

// Both directions delete the same nodes; forward only decides which row is selected afterwards.
// That row is chosen before the edit, while the deleted rows still have neighbours.
bool BKTreeController::deleteSelectedNodesForward(bool forward, platform::Error* outError)
{
    const BKTreeEdit edit = forward ? BKTreeEdit::DeleteForward : BKTreeEdit::DeleteBackward;
    if (!supportsEdit(edit))
        return BKSetError(outError, BKErrorEditNotSupported);
    const std::vector<BKTreeNode*> sorted = sortedSelectedNodes();
    if (!canPerformEdit(edit, sorted, nullptr))
        return BKSetError(outError, BKErrorCannotPerformEdit);
    const std::vector<BKTreeNode*> top = topNodesInTreeOrder(sorted);
    const std::unordered_set<const BKTreeNode*> going(top.begin(), top.end());
    // A row qualifies if neither it nor a node above it is being deleted and the subclass allows
    // its object to be selected. The walk starts at the row itself, so a deleted node is ruled out
    // too.
    const auto usable = [&](BKTreeNode* node) {
        for (const BKTreeNode* up = node; up; up = up->parentNode())
            if (going.contains(up))
                return false;
        return treeEditorAllowsSelectionForRepresentedObject(nullptr, node->representedObject());
    };
    const auto after = [&] {
        // The rows shown below the last deleted node go with it, so the search starts after the
        // last of them.
        BKTreeNode* node = top.back()->lastRevealedDescendant()->nextVisibleNode();
        while (node && !usable(node))
            node = node->nextVisibleNode();
        return node;
    };
    const auto before = [&] {
        BKTreeNode* node = top.front()->previousVisibleNode();
        while (node && !usable(node))
            node = node->previousVisibleNode();
        return node;
    };
    BKTreeNode* neighbour = forward ? after() : before();
    // With nothing usable on the preferred side the other side is tried: deleting the last row
    // forward selects the row before it.
    if (!neighbour)
        neighbour = forward ? before() : after();
    // The shared pointer keeps the neighbour's node alive through the edit. Its object is kept as
    // well, because the rearrangement may put a new node in the old one's place.
    const std::shared_ptr<BKTreeNode> kept = neighbour ? neighbour->shared_from_this() : nullptr;
    KeyValueObservable* neighbourObject = neighbour ? neighbour->representedObject() : nullptr;

    if (!performEdit(edit, [&] { return deleteNodes(top, outError); }))
        return false;
    // The same node is preferred; failing that, a row of the same object; failing that, the
    // selection is cleared so that it names no deleted row.
    if (kept && kept->inTree())
        setSelectedNodes(std::vector<BKTreeNode*>{kept.get()});
    else if (BKTreeNode* node = neighbourObject ? nodeForObject(neighbourObject) : nullptr)
        setSelectedNodes(std::vector<BKTreeNode*>{node});
    else
        setSelectedNodes(QSet<BKTreeNode*>());
    return true;
}

// Moves rows to a given place in one edit, including rows of another tree if the subclass accepts
// that tree. Given nodes that are out of their tree, or belong to a tree not accepted, are left
// out; the move fails for them only when no others remain.
bool BKTreeController::moveNodes(const std::vector<BKTreeNode*>& nodes, const BKTreeNodeInsertionLocation& location,
                                 platform::Error* outError)
{
    if (!supportsEdit(BKTreeEdit::Move))
        return BKSetError(outError, BKErrorEditNotSupported);
    // Nodes of another tree (a drop from another outline) come after this
    // tree's own, each tree's in its order.
    std::vector<BKTreeNode*> foreign;
    for (BKTreeNode* node : nodes)
        if (node && node->inTree() && !node->isRootNode() && node->controller() != this
            && canMoveNodesFromTree(node->controller()))
            foreign.push_back(node);
    std::stable_sort(foreign.begin(), foreign.end(), [](BKTreeNode* a, BKTreeNode* b) {
        return a->controller() == b->controller() && BKTreeNode::precedesInTreeOrder(a, b);
    });
    foreign = BKTreeNode::topNodesForNodes(foreign);
    const std::vector<BKTreeNode*> own = topNodesInTreeOrder(nodes);
    std::vector<BKTreeNode*> top = own;
    top.insert(top.end(), foreign.begin(), foreign.end());
    if (top.empty())
        return BKSetError(outError, BKErrorCannotPerformEdit);
    if (!BKTreeNodeInsertionLocationCurrentlyValid(location))
        return BKSetError(outError, BKErrorInvalidInsertionLocation);
    BKTreeNode* parent = location.parentNode();
    // Walks from the destination up to the root, looking for a moving node. This tree's nodes are
    // compared directly. A node of another tree can never be met here, so its object is compared
    // with those of the model nodes on the way instead.
    for (const BKTreeNode* up = parent; up && !up->isRootNode(); up = up->parentNode())
        for (BKTreeNode* node : top)
            if (up == node
                || (node->controller() != this && up->kind() == BKTreeNodeKind::Model && node->kind() == BKTreeNodeKind::Model
                    && up->transitivelyRepresentedObject() == node->transitivelyRepresentedObject()))
                return BKSetError(outError, BKErrorMoveIntoOwnDescendant);
    // Skip this tree's rows of the moving objects too (a foreign node's object may have a row here).
    std::vector<BKTreeNode*> skipped = own;
    for (BKTreeNode* node : foreign)
        for (BKTreeNode* here : nodesForObject(node->representedObject()))
            skipped.push_back(here);
    const BKTreeNodeInsertionLocation target = locationSkippingNodes(location, skipped);
    // canPerformEdit drops nodes of other controllers, so those are tested here one by one.
    const bool foreignEditable = std::all_of(foreign.begin(), foreign.end(), [&](BKTreeNode* node) {
        return canEditNode(node, BKTreeEdit::Move);
    });
    // A row that cannot have children may still take a drop made on it, if the subclass says so.
    // The original location is asked, because the target is already a position among the children.
    const bool takes = canInsertAtLocation(target)
        || (BKTreeNodeInsertionLocationIsOnParent(location) && parent->kind() == BKTreeNodeKind::Model && acceptsDropOnRow(parent));
    // The empty test lets a move made up only of another tree's rows through, as canPerformEdit
    // refuses an empty list.
    if ((!own.empty() && !canPerformEdit(BKTreeEdit::Move, own, nullptr)) || !foreignEditable || !takes)
        return BKSetError(outError, BKErrorCannotPerformEdit);
    // Taken before the edit: the nodes that moved are gone after it.
    const std::vector<Placement> placements{{weakNode(parent), objectsOfNodes(top)}};
    // All nodes go to the hook in a single call, so they arrive as one block, this tree's rows
    // first.
    const bool moved = performEdit(BKTreeEdit::Move, [&] { return moveNodesToLocation(top, target, outError); });
    if (moved)
        selectPlacements(placements);
    return moved;
}

// ---- pasteboard and drops ----

QStringList BKTreeController::acceptedPasteboardTypes() const
{
    // With no accepted types, pasting finds nothing it can use; a subclass that takes pastes has
    // to name its types here.
    return {};
}

QStringList BKTreeController::writablePasteboardTypes() const
{
    return {};
}

QStringList BKTreeController::writablePasteboardTypesForNodes(const std::vector<BKTreeNode*>& nodes) const
{
    // A type is offered only if every node can be written as it. An empty list returns early,
    // since all_of would otherwise offer every type for no rows at all.
    QStringList types;
    if (nodes.empty())
        return types;
    for (const QString& type : writablePasteboardTypes())
        if (std::all_of(nodes.begin(), nodes.end(), [&](BKTreeNode* node) { return canCopyNodeToPasteboard(node, type); }))
            types.append(type);
    return types;
}

bool BKTreeController::canCopyNodeToPasteboard(const BKTreeNode* node, const QString& type) const
{
    return node && node->inTree() && node->controller() == this && node->kind() == BKTreeNodeKind::Model
        && writablePasteboardTypes().contains(type);
}

std::optional<platform::PasteboardItem> BKTreeController::pasteboardItemForNode(BKTreeNode*, const std::vector<BKTreeNode*>&,
                                                                                bool, const QStringList&,
                                                                                platform::Error* outError)
{
    // The base class writes nothing and reports that; a subclass that names writable types has to
    // override this as well.
    BKSetPasteboardError(outError, BKErrorCannotWriteToPasteboard);
    return std::nullopt;
}

std::optional<std::vector<KeyValueObservable*>> BKTreeController::insertObjectsFromPasteboardAtLocation(
    const BKPasteboard&, const QString&, const BKDraggingInfo*, const BKTreeNodeInsertionLocation&, bool,
    platform::Error* outError)
{
    // The arguments go unused because the base class cannot make objects from data. A subclass
    // that accepts types returns the objects it made, in an optional that is empty on failure.
    BKSetError(outError, BKErrorEditNotSupported);
    return std::nullopt;
}

// Applies the placement rule of AddItem, but to the nodes given and without asking an editor. None
// covers each reason why a paste has no place: the edit is not supported, the pasteboard has no
// accepted type, or the parent does not take rows.
BKTreeNodeInsertionLocation BKTreeController::insertionLocationForPaste(const BKPasteboard& pasteboard,
                                                                        const std::vector<BKTreeNode*>& selectedNodes)
{
    if (!supportsEdit(BKTreeEdit::Paste) || pasteboard.availableTypeFromArray(acceptedPasteboardTypes()).isEmpty())
        return {};
    std::vector<BKTreeNode*> nodes;
    for (BKTreeNode* node : selectedNodes)
        if (node && node->inTree() && node->controller() == this && !node->isRootNode())
            nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end(), &BKTreeNode::precedesInTreeOrder);
    BKTreeNodeInsertionLocation location;
    if (nodes.empty())
        location = BKTreeNodeInsertionLocationMakeAtIndex(rootNode(), rootNode()->countOfChildNodes());
    else if (BKTreeNode* last = nodes.back(); isNodeExpanded(last) && last->hasChildren())
        location = BKTreeNodeInsertionLocationMakeAtIndex(last, 0);
    else
        location = BKTreeNodeInsertionLocationAfterNode(last);
    return canInsertAtLocation(location) ? location : BKTreeNodeInsertionLocation();
}

// Has the subclass make objects from the pasteboard at the location, then selects them. The caller
// gets either at least one object or nullopt, never an empty list.
std::optional<std::vector<KeyValueObservable*>> BKTreeController::pasteFromPasteboard(
    const BKPasteboard& pasteboard, const BKDraggingInfo* info, const BKTreeNodeInsertionLocation& location,
    bool discardStyles, platform::Error* outError)
{
    if (!supportsEdit(BKTreeEdit::Paste)) {
        BKSetError(outError, BKErrorEditNotSupported);
        return std::nullopt;
    }
    const QString type = pasteboard.availableTypeFromArray(acceptedPasteboardTypes());
    if (type.isEmpty()) {
        BKSetPasteboardError(outError, BKErrorNothingToPaste);
        return std::nullopt;
    }
    if (!BKTreeNodeInsertionLocationCurrentlyValid(location)) {
        BKSetError(outError, BKErrorInvalidInsertionLocation);
        return std::nullopt;
    }
    BKTreeNode* parent = location.parentNode();
    // A drop on a row appends to its children.
    const BKTreeNodeInsertionLocation target
        = BKTreeNodeInsertionLocationMakeAtIndex(parent, BKTreeNodeInsertionLocationGetChildIndex(location));
    // The original location is tested rather than the target: only it still tells that the drop
    // was made on a row, which a subclass may accept even where the row cannot have children.
    if (!canTakeRowsAtLocation(location)) {
        BKSetError(outError, BKErrorCannotPerformEdit);
        return std::nullopt;
    }
    std::optional<std::vector<KeyValueObservable*>> made;
    // A local error shows whether the hook gave a reason, even when the caller passed no outError.
    platform::Error error;
    performEdit(BKTreeEdit::Paste, [&] {
        made = insertObjectsFromPasteboardAtLocation(pasteboard, type, info, target, discardStyles, &error);
        // An empty result counts as a failure. Resetting it makes the body return false, so
        // didPerformEdit and the caller hear the same outcome.
        if (made && made->empty()) {
            made.reset();
            if (error.isNull())
                BKSetPasteboardError(&error, BKErrorNothingToPaste);
        }
        if (made)
            for (KeyValueObservable* object : *made)
                keepShownWhileEditing(target, object);
        return made.has_value();
    });
    if (!made) {
        // A hook that failed without saying why still fails with a reason.
        if (error.isNull())
            BKSetPasteboardError(&error, BKErrorPasteboardDataUnreadable);
        platform::setError(outError, error);
        return std::nullopt;
    }
    selectPlacements({{weakNode(parent), *made}});
    return made;
}

// Puts the pasteboard's contents in place of the selected rows, or pastes them like a normal paste
// when nothing is selected. Both ways ask the hook to discard styles.
bool BKTreeController::replaceSelectedItemsFromPasteboard(const BKPasteboard& pasteboard, platform::Error* outError)
{
    const std::vector<BKTreeNode*> top = topNodesInTreeOrder(sortedSelectedNodes());
    if (top.empty()) {
        const BKTreeNodeInsertionLocation location = insertionLocationForPaste(pasteboard, {});
        if (BKTreeNodeInsertionLocationIsNone(location)) {
            // A place of none has several causes, so the pasteboard is asked again to tell
            // "nothing to paste" from "cannot paste here".
            if (pasteboard.availableTypeFromArray(acceptedPasteboardTypes()).isEmpty())
                return BKSetPasteboardError(outError, BKErrorNothingToPaste);
            return BKSetError(outError, BKErrorCannotPerformEdit);
        }
        return pasteFromPasteboard(pasteboard, nullptr, location, true, outError).has_value();
    }
    // A replacement is a paste and a deletion in one, so both must be supported, and further down
    // the selected rows must be deletable.
    if (!supportsEdit(BKTreeEdit::Paste) || !supportsEdit(BKTreeEdit::DeleteForward))
        return BKSetError(outError, BKErrorEditNotSupported);
    const QString type = pasteboard.availableTypeFromArray(acceptedPasteboardTypes());
    if (type.isEmpty())
        return BKSetPasteboardError(outError, BKErrorNothingToPaste);
    if (!canPerformEdit(BKTreeEdit::DeleteForward, top, nullptr))
        return BKSetError(outError, BKErrorCannotPerformEdit);
    BKTreeNode* parent = top.front()->parentNode();
    // The new rows take the first selected row's place. In a b c d with b and c selected, index 1
    // becomes 3, in front of d; after the deletion they follow a.
    const BKTreeNodeInsertionLocation target = locationSkippingNodes(BKTreeNodeInsertionLocationOfNode(top.front()), top);
    if (!canInsertAtLocation(target))
        return BKSetError(outError, BKErrorCannotPerformEdit);
    std::optional<std::vector<KeyValueObservable*>> made;
    platform::Error error;
    const bool replaced = performEdit(BKTreeEdit::Paste, [&] {
        // Inserting comes before deleting, so a pasteboard that gives nothing leaves the selected
        // rows in place. Both happen within one Paste edit, and the hooks hear of no separate
        // deletion.
        made = insertObjectsFromPasteboardAtLocation(pasteboard, type, nullptr, target, true, &error);
        if (!made || made->empty()) {
            if (error.isNull())
                BKSetPasteboardError(&error, BKErrorNothingToPaste);
            return false;
        }
        return deleteNodes(top, &error);
    });
    if (!replaced) {
        platform::setError(outError, error);
        return false;
    }
    selectPlacements({{weakNode(parent), *made}});
    return true;
}

// Accepts a proposed drop place unchanged or answers none; it never moves the place elsewhere.
BKTreeNodeInsertionLocation BKTreeController::insertionLocationForProposedLocation(
    const BKTreeNodeInsertionLocation& location, const std::vector<BKTreeNode*>& draggingNodes, const BKDraggingInfo*)
{
    if (!BKTreeNodeInsertionLocationCurrentlyValid(location))
        return {};
    BKTreeNode* parent = location.parentNode();
    if (parent->controller() != this)
        return {};
    // A drop of something other than rows onto a row may still be taken by
    // the row itself (an attachment for its note): only rows need a parent
    // that can have children.
    const bool onRowWithoutNodes = draggingNodes.empty() && BKTreeNodeInsertionLocationIsOnParent(location)
        && parent->kind() == BKTreeNodeKind::Model;
    if (!onRowWithoutNodes && !canTakeRowsAtLocation(location))
        return {};
    // Refuses a drop into a dragged row or anything below it. Comparing objects as well as nodes
    // also catches a dragged row from another tree, or a second row of the same object, whose node
    // differs from the one on the way up.
    for (const BKTreeNode* up = parent; up && !up->isRootNode(); up = up->parentNode()) {
        for (const BKTreeNode* dragged : draggingNodes) {
            if (!dragged)
                continue;
            if (up == dragged)
                return {};
            if (up->kind() == BKTreeNodeKind::Model && dragged->kind() == BKTreeNodeKind::Model
                && up->transitivelyRepresentedObject() == dragged->transitivelyRepresentedObject())
                return {};
        }
    }
    return location;
}

// Collects the operations a drop at the place could perform, as a bit mask. Moving and copying are
// judged separately, so a drag of this tree's own rows can offer both.
unsigned BKTreeController::dragOperationForLocation(const BKTreeNodeInsertionLocation& location,
                                                    const std::vector<BKTreeNode*>& draggingNodes,
                                                    const BKDraggingInfo* info)
{
    const BKTreeNodeInsertionLocation proposed = insertionLocationForProposedLocation(location, draggingNodes, info);
    if (BKTreeNodeInsertionLocationIsNone(proposed))
        return BKDragOperationNone;
    // The proposal may have let through a drop without rows on a row that takes none. For such a
    // place this gives no operation.
    if (!canTakeRowsAtLocation(proposed))
        return BKDragOperationNone;
    unsigned operations = BKDragOperationNone;
    // One node of another tree, or one that has left its tree, is enough to rule out moving here.
    // The empty test keeps a drag without rows from passing all_of.
    const bool ownNodes = !draggingNodes.empty() && std::all_of(draggingNodes.begin(), draggingNodes.end(), [&](BKTreeNode* node) {
        return node && node->inTree() && node->controller() == this;
    });
    if (ownNodes && supportsEdit(BKTreeEdit::Move) && canPerformEdit(BKTreeEdit::Move, draggingNodes, nullptr))
        operations |= BKDragOperationGeneric | BKDragOperationMove;
    const BKPasteboard* pasteboard = info ? info->draggingPasteboard() : nullptr;
    if (pasteboard && supportsEdit(BKTreeEdit::Paste) && !pasteboard->availableTypeFromArray(acceptedPasteboardTypes()).isEmpty())
        operations |= BKDragOperationCopy;
    // What the drag's source does not permit is masked out, so the result can be none even at an
    // acceptable place. Without drag info there is no mask, and no pasteboard to copy from either.
    if (info)
        operations &= info->draggingSourceOperationMask();
    return operations;
}

bool BKTreeController::canMoveNodesFromTree(const BKTreeController*) const
{
    // By default rows of other trees are not taken, so moveNodes leaves them out.
    return false;
}

bool BKTreeController::acceptsDropOnRow(const BKTreeNode*) const
{
    return false;
}

// Wider than canInsertAtLocation: a place also counts when the drop is made on a model row that
// accepts it through acceptsDropOnRow. Pasting and the drag checks ask this one, while adding and
// grouping ask the narrower test.
bool BKTreeController::canTakeRowsAtLocation(const BKTreeNodeInsertionLocation& location)
{
    if (!BKTreeNodeInsertionLocationCurrentlyValid(location))
        return false;
    BKTreeNode* parent = location.parentNode();
    if (parent->controller() != this)
        return false;
    // The location is turned into a parent and index first, so a drop on a row is judged as an
    // insertion among its children.
    if (canInsertAtLocation(BKTreeNodeInsertionLocationMakeAtIndex(parent, BKTreeNodeInsertionLocationGetChildIndex(location))))
        return true;
    return BKTreeNodeInsertionLocationIsOnParent(location) && parent->kind() == BKTreeNodeKind::Model && acceptsDropOnRow(parent);
}
