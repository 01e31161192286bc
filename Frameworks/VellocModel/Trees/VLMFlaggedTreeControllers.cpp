#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"

VLMFlaggedItemsContentTreeController::VLMFlaggedItemsContentTreeController(VLMEditingContext* editingContext,
                                                                           VLMXMLDataStore* localDataStore,
                                                                           BKTreeOwner* treeOwner,
                                                                           const VLMTreeSettings* settings)
    : VLMContentTreeController(editingContext, localDataStore, treeOwner, settings),
      flagged_(VLMTaskFlaggedRemainingActionPredicate())
{
}

bool VLMFlaggedItemsContentTreeController::isFlagged(const VLMTask* task) const
{
    return task && !task->hasBeenDeletedOrInvalidated() && flagged_->evaluateWithObject(task);
}

bool VLMFlaggedItemsContentTreeController::isTopOfFlaggedChain(const VLMTask* task) const
{
    return isFlagged(task) && !isFlagged(task->parent());
}

std::vector<platform::KeyValueObservable*> VLMFlaggedItemsContentTreeController::modelChildrenOfNode(
    const BKTreeNode* node) const
{
    std::vector<platform::KeyValueObservable*> out;
    if (node->isRootNode()) {
        // The predicate is read here rather than a live fetch's members: both
        // follow the same notification, and the tree must not depend on
        // which of them hears it first.
        std::vector<VLMTask*> top;
        for (TDOObject* object : editingContext()->registeredObjects(VLMTaskEntityName))
            if (auto* task = static_cast<VLMTask*>(object); isTopOfFlaggedChain(task))
                top.push_back(task);
        for (VLMTask* task : VLMSortedByRankPath(top, VLMRankPathSortingContainersFirst))
            out.push_back(task);
    } else if (auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(node))) {
        for (VLMTask* child : task->children())
            out.push_back(child);
    }
    return out;
}

std::vector<platform::KeyValueObservable*> VLMFlaggedItemsContentTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    auto* task = dynamic_cast<VLMTask*>(object);
    if (!task || task->hasBeenDeletedOrInvalidated())
        return {};
    if (isTopOfFlaggedChain(task))
        return {nullptr};
    // Below a flagged row (a completed child too, shown under the "all"
    // filter); an action in no flagged chain has no place here.
    if (isFlagged(task->parent()))
        return {task->parent()};
    return {};
}
