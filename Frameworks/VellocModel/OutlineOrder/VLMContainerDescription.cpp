// Container descriptions and their children.
#include "VellocModel/OutlineOrder/VLMContainerDescription.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

namespace {
// Turns a container and an entity name into the list of children they stand for. The lookup first
// rejects a container that is deleted or belongs to another editing context, then replaces project
// information by its root action, and last picks the branch that fits the container's kind. Lists
// come from the context for top-level items and from the container or the folder functions
// otherwise, keep their order, and lose deleted objects on the way out.
template <typename T>
std::vector<TDOObject*> asObjects(const std::vector<T*>& list)
{
    std::vector<TDOObject*> out;
    out.reserve(list.size());
    for (T* o : list)
        if (!o->hasBeenDeletedOrInvalidated())
            out.push_back(o);
    return out;
}
} // namespace

// The entity has to be tested as well, because a null container also stands for the top of the
// library or the top-level tags.
bool VLMContainerDescription::isInbox() const
{
    return !container_ && entityName_ == VLMTaskEntityName;
}

std::vector<TDOObject*> VLMAllChildrenForContainerDescriptionSortedByRank(const VLMEditingContext* context,
                                                                        const VLMContainerDescription& description)
{
    TDOObject* container = description.container();
    const QString& entity = description.entityName();
    if (!context || (container && (container->hasBeenDeletedOrInvalidated() || container->editingContext() != context)))
        return {};
    // Child actions hang on the root action, so the swap has to come before the isTask test below;
    // other entities keep the project information and end with an empty list.
    if (container && container->entityName() == VLMProjectInfoEntityName && entity == VLMTaskEntityName)
        container = static_cast<VLMProjectInfo*>(container)->task();
    if (!container) {
        if (entity == VLMTaskEntityName)
            return asObjects(context->inboxTasks());
        if (entity == VLMContextEntityName)
            return asObjects(context->topLevelTags());
    }
    // A null container that gets here asks for folders, projects or an unsupported entity; it
    // stays null through the cast, and the folder functions take that as the top level.
    if (!container || isFolder(container)) {
        auto* folder = static_cast<VLMFolder*>(container);
        if (entity == VLMFolderEntityName)
            return asObjects(VLMFolderChildFolders(context, folder));
        if (entity == VLMProjectInfoEntityName)
            return asObjects(VLMFolderChildProjects(context, folder));
        return {};
    }
    if (isTask(container) && entity == VLMTaskEntityName)
        return asObjects(static_cast<VLMTask*>(container)->children());
    if (isContext(container)) {
        if (entity == VLMContextEntityName)
            return asObjects(static_cast<VLMContext*>(container)->childTags());
        if (entity == VLMTaskEntityName)
            return asObjects(static_cast<VLMContext*>(container)->orderedTasks());
    }
    return {};
}

std::vector<TDOObject*> VLMAllChildrenForContainerDescriptionSortedByRank(const VLMXMLDataStore* store,
                                                                        const VLMContainerDescription& description)
{
    // A null store becomes a null context, which gives an empty list.
    return VLMAllChildrenForContainerDescriptionSortedByRank(store ? store->editingContext() : nullptr, description);
}
