/*
 * Keeps a tree of model rows in step with an editing context and carries out edits of those rows
 * on the model. Change notifications are boiled down to a list of objects to look at again, while
 * a reset arranges the whole tree. Edits run the other way: rows are resolved to tasks, a location
 * to a container and an index among its shown children, and the tasks are moved there. Edits and
 * commands are bracketed by beginModelChange and endModelChange, which must stay paired so that
 * each is one undo step. Resolving rows relies on the object tag given to a node when it joins the
 * tree.
 */
#include "VellocModel/Trees/VLMTreeController.h"

#include "BKDataTypes/BKErrors.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/OutlineOrder/VLMContainerDescription.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/VLMTr.h"

#include <typeinfo>
#include <unordered_set>

namespace {

std::vector<TDOObject*> toVector(const TDOObjectSet& set)
{
    return std::vector<TDOObject*>(set.begin(), set.end());
}

// The nearest row above a group node (or the node itself).
const BKTreeNode* modelParentNode(const BKTreeNode* node)
{
    // Group rows can be nested, so this climbs until a row that is no group is found; null comes
    // back when there is none.
    while (node && node->isGroupNode())
        node = node->parentNode();
    return node;
}

bool refuse(platform::Error* outError)
{
    // Callers return this result as their own failure, or drop it with a comma and return null.
    return platform::setError(outError,
                              platform::Error::make(VLMErrorDomain, VLMErrorRefusedInsertion,
                                                    VLMTr::tr("The actions cannot be put there.")));
}

} // namespace

VLMTreeController::VLMTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                     BKTreeOwner* treeOwner, const VLMTreeSettings* settings)
    : context_(editingContext), store_(localDataStore), settings_(settings)
{
    setTreeOwner(treeOwner);
    auto& center = platform::NotificationCenter::defaultCenter();
    // The sender is passed as a plain address. The cast fixes which base class that address
    // belongs to, since a derived pointer turned into void* directly may differ from it.
    const void* sender = static_cast<TDOEditingContext*>(context_);
    // Both callbacks capture this controller, so they must not run after it is gone; their tokens
    // are kept in members for that reason.
    changes_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, sender,
                                  [this](const platform::Notification& n) {
                                      objectsDidChange(toVector(TDOObjectSetFromUserInfo(n.userInfo, TDOInsertedObjectsKey)),
                                                       toVector(TDOObjectSetFromUserInfo(n.userInfo, TDOUpdatedObjectsKey)),
                                                       toVector(TDOObjectSetFromUserInfo(n.userInfo, TDODeletedObjectsKey)));
                                  });
    // After a reset every object is new: arranging every level drops the old ones.
    reset_ = center.addObserver(TDOEditingContextDidResetNotification, sender,
                                [this](const platform::Notification&) { arrangeTree(); });
}

VLMTreeController::~VLMTreeController() = default;

void VLMTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                                         const std::vector<TDOObject*>& deleted)
{
    std::vector<platform::KeyValueObservable*> objects;
    objects.reserve(inserted.size() + updated.size() + deleted.size());
    std::unordered_set<platform::KeyValueObservable*> seen;
    // Keeps the first mention of each object and skips null, such as a link end that is no longer
    // there.
    auto add = [&](TDOObject* object) {
        if (object && seen.insert(object).second)
            objects.push_back(object);
    };
    for (const auto* list : {&inserted, &updated, &deleted}) {
        for (TDOObject* object : *list) {
            // Folders and tags decide whether their rows expand by default.
            if (isFolder(object) || isContext(object))
                ++defaultsGeneration_;
            // A tag link stands for what it links: the action's tags and the tag's actions changed.
            if (auto* link = dynamic_cast<VLMTaskToTag*>(object)) {
                // The link itself is not passed on, as it has no row. With a new link between T
                // and G and T also among the updated objects, the list is T, G: the second T is
                // dropped.
                add(link->task());
                add(link->tag());
            } else {
                add(object);
            }
        }
    }
    if (!objects.empty())
        noteObjectsChanged(objects);
}

TDOObject* VLMTreeController::modelObjectOfNode(const BKTreeNode* node)
{
    if (!node)
        return nullptr;
    // A tag is a VLMTreeController's only (the base controller notes none).
    switch (node->objectTag()) {
    // Not tagged yet, so the type has to be checked. The default case below skips the check and is
    // right only while tagForNodeJoiningTree gives those tags to nothing but TDOObject rows.
    case UnknownObjectTag: return dynamic_cast<TDOObject*>(node->modelObject());
    case NoModelObjectTag: return nullptr;
    default: return static_cast<TDOObject*>(node->modelObject());
    }
}

bool VLMTreeController::canNodeHaveExpansion(BKTreeNode* node, BKTreeNodeExpansion expansion)
{
    const bool can = BKTreeController::canNodeHaveExpansion(node, expansion);
    // This needs the tags of model rows to be numbered above NoModelObjectTag, and
    // UnknownObjectTag not to be; the unchecked cast depends on it. The base controller is asked
    // first, so nothing is fetched for rows that cannot have children.
    if (can && expansion == BKTreeNodeExpansion::Children && node->objectTag() > NoModelObjectTag)
        static_cast<const TDOObject*>(node->modelObject())->prefetchLiveness();
    return can;
}

quint8 VLMTreeController::tagForNodeJoiningTree(const BKTreeNode* node) const
{
    // Root and group nodes count as having no model object whatever they carry, so
    // modelObjectOfNode returns null for them once they are tagged.
    if (node->kind() == BKTreeNodeKind::Root || node->kind() == BKTreeNodeKind::Group)
        return NoModelObjectTag;
    platform::KeyValueObservable* object = node->modelObject();
    // typeid on a dereferenced null pointer throws, so null has to be ruled out before the next
    // test.
    if (!object)
        return NoModelObjectTag;
    // Most rows are actions: their exact type answers without a cast.
    if (typeid(*object) == typeid(VLMTask))
        return OtherModelObjectTag;
    // Objects of a class derived from VLMTask miss the exact test above and are sorted out here,
    // ending with the same tag.
    auto* model = dynamic_cast<TDOObject*>(object);
    if (!model)
        return NoModelObjectTag;
    if (isFolder(model))
        return FolderObjectTag;
    if (isContext(model))
        return ContextObjectTag;
    return OtherModelObjectTag;
}

platform::ObservationToken VLMTreeController::newChildrenBindingForNode(BKTreeNode*, const QString&)
{
    // Children are announced by the objects-did-change notification.
    return {};
}

std::vector<platform::KeyValueObservable*> VLMTreeController::parentObjectsOfObject(platform::KeyValueObservable* object) const
{
    auto* task = dynamic_cast<VLMTask*>(object);
    // An empty list means no parent is known for the object. That differs from the list returned
    // below for a top action, which has one entry, and that entry is null.
    if (!task || task->hasBeenDeletedOrInvalidated())
        return {};
    return {task->parent()}; // none: the root
}

std::optional<VLMTreeController::Container> VLMTreeController::containerForNode(const BKTreeNode* node) const
{
    // Only task rows are containers here; for other rows placeTasks and newTaskAtLocation report
    // that the edit is not supported. Both also accept a container whose task is null and take it
    // as the top level.
    if (auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(node)))
        return Container{task};
    return std::nullopt;
}

// ---- editing ----

bool VLMTreeController::supportsEdit(BKTreeEdit) const
{
    return true;
}

bool VLMTreeController::canEditNode(const BKTreeNode* node, BKTreeEdit edit) const
{
    (void)edit;
    auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(node));
    // Checked again at the time of asking, because a row can still stand for a task that has just
    // been deleted.
    return task && node->kind() == BKTreeNodeKind::Model && !task->hasBeenDeletedOrInvalidated();
}

QString VLMTreeController::actionNameForEdit(BKTreeEdit edit)
{
    switch (edit) {
    case BKTreeEdit::AddItem:
    case BKTreeEdit::AddItemAbove:
    case BKTreeEdit::AddItemAndIndent:
    case BKTreeEdit::AddItemAndOutdent: return VLMTr::tr("New Action");
    case BKTreeEdit::AddEmptyGroup: return VLMTr::tr("New Action Group");
    case BKTreeEdit::Group: return VLMTr::tr("Group");
    case BKTreeEdit::Ungroup: return VLMTr::tr("Ungroup");
    case BKTreeEdit::Indent: return VLMTr::tr("Indent");
    case BKTreeEdit::Outdent:
    case BKTreeEdit::ReorganizeLeft: return VLMTr::tr("Outdent");
    case BKTreeEdit::ReorganizeUp: return VLMTr::tr("Move Up");
    case BKTreeEdit::ReorganizeDown: return VLMTr::tr("Move Down");
    case BKTreeEdit::DeleteForward:
    case BKTreeEdit::DeleteBackward: return VLMTr::tr("Delete");
    case BKTreeEdit::Move: return VLMTr::tr("Move");
    case BKTreeEdit::Paste: return VLMTr::tr("Paste");
    }
    return {};
}

void VLMTreeController::beginModelChange()
{
    if (platform::UndoManager* undo = context_->undoManager())
        undo->beginUndoGrouping();
}

void VLMTreeController::endModelChange(const QString& actionName)
{
    platform::UndoManager* undo = context_->undoManager();
    // An empty name, as actionNameForEdit gives for an edit it does not list, leaves the undo
    // manager's current name alone.
    if (undo && !actionName.isEmpty())
        undo->setActionName(actionName);
    // The tree hears the edit now, not on the next turn.
    context_->processPendingChanges();
    // Closed only after the pending changes are processed, so whatever that registers for undo
    // falls into the same step.
    if (undo)
        undo->endUndoGrouping();
}

void VLMTreeController::willPerformEdit(BKTreeEdit)
{
    beginModelChange();
}

void VLMTreeController::didPerformEdit(BKTreeEdit edit, bool)
{
    // The flag is ignored: the group opened by willPerformEdit has to be closed however the edit
    // went.
    endModelChange(actionNameForEdit(edit));
}

bool VLMTreeController::placeTasks(const std::vector<VLMTask*>& tasks, const BKTreeNodeInsertionLocation& location,
                                   platform::Error* outError)
{
    BKTreeNode* parent = location.parentNode();
    // The location may name a group row. The rows around the index are then the group's, while the
    // tasks go into the nearest model row above it.
    const BKTreeNode* modelParent = modelParentNode(parent);
    if (!parent || !modelParent)
        return BKSetError(outError, BKErrorInvalidInsertionLocation);
    const std::optional<Container> container = containerForNode(modelParent);
    if (!container)
        return BKSetError(outError, BKErrorEditNotSupported);

    // The shown children of the model parent, as objects, so that hidden ones keep their neighbours.
    std::vector<TDOObject*> visible;
    for (BKTreeNode* child : parent->childNodes())
        if (auto* object = modelObjectOfNode(child))
            visible.push_back(object);
    // Stays at the end for a drop on the parent itself, which names no place between the children.
    size_t toIndex = visible.size();
    if (location.childIndex() != BKTreeNodeInsertionLocation::OnParentIndex) {
        // Count the rows before the index that are model objects (markers are not children).
        size_t index = 0;
        const auto& children = parent->childNodes();
        // With the rows marker, A, B and child index 2, the marker is passed over and A is
        // counted, so the index becomes 1, just before B. An index beyond the last row stops at
        // the row count and means the end.
        for (qsizetype i = 0; i < location.childIndex() && i < qsizetype(children.size()); ++i)
            if (modelObjectOfNode(children[size_t(i)]))
                ++index;
        toIndex = index;
    }
    std::vector<TDOObject*> all;
    // The full list includes children that are not shown. A null task stands for the top level,
    // whose actions have no parent to ask and are looked up sorted by rank.
    if (container->task) {
        for (VLMTask* child : container->task->children())
            all.push_back(child);
    } else {
        all = VLMAllChildrenForContainerDescriptionSortedByRank(
            context_, VLMContainerDescription::containerDescriptionWithContainer(nullptr, VLMTaskEntityName));
    }
    std::vector<TDOObject*> objects(tasks.begin(), tasks.end());
    if (!TDOObject::moveObjects(objects, toIndex, container->task, VLMTaskEntityName, visible, all, VLMNamedObjectRank))
        return refuse(outError);
    return true;
}

VLMTask* VLMTreeController::newTaskAtLocation(const BKTreeNodeInsertionLocation& location, platform::Error* outError)
{
    const BKTreeNode* modelParent = modelParentNode(location.parentNode());
    if (!modelParent)
        return BKSetError(outError, BKErrorInvalidInsertionLocation), nullptr;
    // Settled before anything is created, so a location that takes no actions is turned down
    // without touching the model.
    const std::optional<Container> container = containerForNode(modelParent);
    if (!container)
        return BKSetError(outError, BKErrorEditNotSupported), nullptr;
    // The new action starts out in the container, or in the inbox when there is none, and gets its
    // place among the shown rows only in the next step.
    VLMTask* task = container->task ? VLMTask::createActionInParent(container->task, context_)
                                    : VLMTask::createInboxInEditingContext(context_, true);
    if (!task)
        return refuse(outError), nullptr;
    // When placing fails the new action is deleted again, so that none is left at a spot nobody
    // chose.
    if (!placeTasks({task}, location, outError)) {
        context_->deleteObject(task);
        return nullptr;
    }
    return task;
}

platform::KeyValueObservable* VLMTreeController::insertNewObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                                           BKTreeEditor*, platform::Error* outError)
{
    return newTaskAtLocation(location, outError);
}

platform::KeyValueObservable* VLMTreeController::insertNewGroupObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                                                platform::Error* outError)
{
    // An action group is an action that will get children.
    return newTaskAtLocation(location, outError);
}

platform::KeyValueObservable* VLMTreeController::groupNodesInNewObjectAtLocation(const std::vector<BKTreeNode*>& nodes,
                                                                                 const BKTreeNodeInsertionLocation& location,
                                                                                 platform::Error* outError)
{
    // Project roots are dropped and the rest is still grouped, unlike a move, which turns down the
    // whole set. Checking for an empty list first avoids making a group with nothing to put in it.
    const std::vector<VLMTask*> tasks = tasksForNodesFilteringProjectTasks(nodes);
    if (tasks.empty())
        return BKSetError(outError, BKErrorCannotPerformEdit), nullptr;
    VLMTask* group = newTaskAtLocation(location, outError);
    if (!group)
        return nullptr;
    std::vector<TDOObject*> objects(tasks.begin(), tasks.end());
    // The group was made a moment ago and has no children, so the index is 0 and both lists of
    // siblings are empty.
    if (!TDOObject::moveObjects(objects, 0, group, VLMTaskEntityName, {}, {}, VLMNamedObjectRank))
        return refuse(outError), nullptr;
    return group;
}

bool VLMTreeController::moveNodesToLocation(const std::vector<BKTreeNode*>& nodes,
                                            const BKTreeNodeInsertionLocation& location, platform::Error* outError)
{
    // A drag whose source allows no move (a copy only) never moves the rows.
    if (const unsigned mask = draggingSourceOperationMaskForCurrentMove();
        mask != 0 && !(mask & (BKDragOperationMove | BKDragOperationGeneric)))
        return BKSetError(outError, BKErrorCannotPerformEdit);
    const std::vector<VLMTask*> tasks = tasksForNodesFilteringProjectTasks(nodes);
    // All or nothing: three rows of which one is a project give two tasks, and 2 differs from 3,
    // so nothing moves. Two rows of the same action are refused likewise, because tasksForNodes
    // lists it once.
    if (tasks.empty() || tasks.size() != nodes.size())
        return BKSetError(outError, BKErrorCannotPerformEdit);
    return placeTasks(tasks, location, outError);
}

bool VLMTreeController::deleteNodes(const std::vector<BKTreeNode*>& nodes, platform::Error* outError)
{
    std::vector<TDOObject*> objects;
    // Works on any model row, not just actions. Rows without an object and those already deleted
    // are passed over, and it is an error only when nothing is left.
    for (BKTreeNode* node : nodes)
        if (TDOObject* object = modelObjectOfNode(node); object && !object->hasBeenDeletedOrInvalidated())
            objects.push_back(object);
    if (objects.empty())
        return BKSetError(outError, BKErrorCannotPerformEdit);
    return context_->deleteObjects(objects, outError);
}

// ---- commands ----

bool VLMTreeController::toggleFlagState(const std::vector<VLMTask*>& actions)
{
    if (actions.empty())
        return false;
    // One unflagged action is enough to flag them all; only when all are flagged does the command
    // clear them. A mixed selection therefore becomes uniform on the first use and is cleared on
    // the second.
    const bool flag = std::any_of(actions.begin(), actions.end(), [](VLMTask* t) { return !t->isFlagged(); });
    beginModelChange();
    for (VLMTask* task : actions)
        task->setFlagged(flag);
    endModelChange(flag ? VLMTr::tr("Flag") : VLMTr::tr("Unflag"));
    return true;
}

bool VLMTreeController::toggleCompletionState(const std::vector<VLMTask*>& actions)
{
    if (actions.empty())
        return false;
    const bool complete = std::any_of(actions.begin(), actions.end(), [](VLMTask* t) { return !t->isCompleted(); });
    beginModelChange();
    for (VLMTask* task : actions) {
        // Actions already completed are skipped, so they keep the completion date they have.
        if (complete && !task->isCompleted())
            task->complete();
        else if (!complete)
            task->setDateCompleted(QDateTime());
    }
    endModelChange(complete ? VLMTr::tr("Complete") : VLMTr::tr("Mark Incomplete"));
    return true;
}

std::vector<VLMTask*> VLMTreeController::tasksForNodes(const std::vector<BKTreeNode*>& nodes)
{
    std::vector<VLMTask*> tasks;
    std::unordered_set<VLMTask*> seen;
    for (BKTreeNode* node : nodes) {
        TDOObject* object = modelObjectOfNode(node);
        VLMTask* task = dynamic_cast<VLMTask*>(object);
        // A project row stands for its root action. If the selection also holds that action's own
        // row, the set keeps it from being listed twice; the order is that of the first mention.
        if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
            task = project->task();
        if (task && seen.insert(task).second)
            tasks.push_back(task);
    }
    return tasks;
}

std::vector<VLMTask*> VLMTreeController::tasksForNodesFilteringProjectTasks(const std::vector<BKTreeNode*>& nodes)
{
    std::vector<VLMTask*> tasks = tasksForNodes(nodes);
    // Filtered after the rows are resolved, so a project is left out whether its row carries the
    // project info or the root action.
    std::erase_if(tasks, [](VLMTask* t) { return t->isProjectRoot(); });
    return tasks;
}

std::vector<VLMProjectInfo*> VLMTreeController::projectsForNodes(const std::vector<BKTreeNode*>& nodes)
{
    std::vector<VLMProjectInfo*> projects;
    std::unordered_set<VLMProjectInfo*> seen;
    for (BKTreeNode* node : nodes) {
        TDOObject* object = modelObjectOfNode(node);
        VLMProjectInfo* project = dynamic_cast<VLMProjectInfo*>(object);
        // Gives a project only for its root action; an ordinary action has no info of its own and
        // is skipped, even when it lies inside a project.
        if (auto* task = dynamic_cast<VLMTask*>(object))
            project = task->projectInfo();
        if (project && seen.insert(project).second)
            projects.push_back(project);
    }
    return projects;
}

std::vector<BKTreeNode*> VLMTreeController::selectAndRevealItems(const std::vector<platform::KeyValueObservable*>& objects)
{
    std::vector<BKTreeNode*> nodes;
    // The lookup may load the levels above an object to reach its row. Objects without a row are
    // left out, so the result can be shorter than the input and does not match it by index.
    for (platform::KeyValueObservable* object : objects)
        if (BKTreeNode* node = nodeForObject(object, BKTreeNodeLookupLoadingPath))
            nodes.push_back(node);
    // The selection is replaced once with all rows found, and only then is each one revealed.
    setSelectedNodes(nodes);
    for (BKTreeNode* node : nodes)
        revealNode(node);
    return nodes;
}
