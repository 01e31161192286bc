#include "VellocModel/Fetching/VLMInboxCleanup.h"

#include "Platform/UndoManager.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>
#include <vector>

// The inbox items that have what the database's clean-up asks for leave the
// inbox: one given a project goes on in it (at its end, where the assignment
// put it); one with only a tag goes into the database's single-actions
// project. One undo step when anything moved.
int VLMCleanUpInbox(VLMXMLDataStore* store)
{
    VLMDataStoreCaches* caches = store ? VLMDataStoreCaches::forDataStore(store) : nullptr;
    if (!caches || store->isReadOnly() || caches->requiredRelationshipToProcessInboxItem() == VLMInboxCleanupNever)
        return 0;
    VLMEditingContext* context = store->editingContext();
    std::vector<VLMTask*> leaving;
    for (TDOObject* object : caches->inboxTasksFetch()->objects()) {
        auto* task = dynamic_cast<VLMTask*>(object);
        // Only the inbox's top items: their children go with them.
        if (task && task->isInInbox() && caches->inboxItemHasRequiredRelationships(task))
            leaving.push_back(task);
    }
    if (leaving.empty())
        return 0;
    std::sort(leaving.begin(), leaving.end(), [](VLMTask* a, VLMTask* b) { return a->rank() < b->rank(); });
    platform::UndoManager* undo = context->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    int moved = 0;
    for (VLMTask* task : leaving) {
        if (!task->assignedProjectTask()) {
            VLMProjectInfo* singletons = caches->defaultSingletonProjectCreateIfMissing(true, nullptr);
            if (!singletons || !task->setAssignedProjectTask(singletons->task()))
                continue; // stays in the inbox, where nothing is lost
        }
        task->setInInbox(false);
        ++moved;
    }
    if (undo) {
        undo->setActionName(VLMTr::tr("Clean Up"));
        undo->endUndoGrouping();
    }
    context->processPendingChanges();
    return moved;
}

