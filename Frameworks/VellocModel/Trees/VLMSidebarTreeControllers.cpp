#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/RowSupport/VLMMarkers.h"

#include <unordered_set>

namespace {

QString settingString(const VLMTreeSettings* settings, const QString& key, const QString& fallback)
{
    const QVariant value = settings ? settings->treeSettingForKey(key) : QVariant();
    return value.isValid() ? value.toString() : fallback;
}

bool settingBool(const VLMTreeSettings* settings, const QString& key, bool fallback)
{
    const QVariant value = settings ? settings->treeSettingForKey(key) : QVariant();
    return value.isValid() ? value.toBool() : fallback;
}

template <typename T>
void appendAll(std::vector<platform::KeyValueObservable*>& out, const std::vector<T*>& objects)
{
    out.insert(out.end(), objects.begin(), objects.end());
}

} // namespace

// ---- Projects tab ----

VLMProjectsTabTreeController::VLMProjectsTabTreeController(VLMEditingContext* editingContext,
                                                           VLMXMLDataStore* localDataStore, BKTreeOwner* treeOwner,
                                                           const VLMTreeSettings* settings)
    : VLMTreeController(editingContext, localDataStore, treeOwner, settings)
    , filter_(settingString(settings, VLMTreeSettingSidebarFilterKey, VLMProjectsSidebarFilterActive))
    , showsInbox_(settingBool(settings, VLMTreeSettingShowsInboxMarkerKey, true))
{
}

void VLMProjectsTabTreeController::setSidebarFilter(const QString& filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    arrangeTree();
}

void VLMProjectsTabTreeController::setShowsInboxMarker(bool shows)
{
    if (shows == showsInbox_)
        return;
    showsInbox_ = shows;
    noteChildrenOfObjectChanged(content());
}

std::vector<platform::KeyValueObservable*> VLMProjectsTabTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    std::vector<platform::KeyValueObservable*> children;
    VLMFolder* folder = nullptr;
    if (node->isRootNode()) {
        if (showsInbox_)
            children.push_back(VLMInboxMarker::inboxMarkerForEditingContext(editingContext()));
    } else {
        folder = dynamic_cast<VLMFolder*>(modelObjectOfNode(node));
        if (!folder)
            return children;
    }
    appendAll(children, VLMFolderChildSections(editingContext(), folder));
    return children;
}

bool VLMProjectsTabTreeController::canNodeHaveChildren(const BKTreeNode* node) const
{
    return node->isRootNode() || dynamic_cast<VLMFolder*>(modelObjectOfNode(node));
}

bool VLMProjectsTabTreeController::shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode*) const
{
    if (filter_ != VLMProjectsSidebarFilterActive && filter_ != VLMProjectsSidebarFilterRemaining)
        return true;
    if (auto* folder = dynamic_cast<VLMFolder*>(child))
        return folder->isEffectiveActive();
    if (auto* project = dynamic_cast<VLMProjectInfo*>(child)) {
        const QString status = project->effectiveStatus();
        return status == VLMStatusActive || (filter_ == VLMProjectsSidebarFilterRemaining && status == VLMStatusInactive);
    }
    return true; // the inbox marker
}

std::vector<platform::KeyValueObservable*> VLMProjectsTabTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    auto* tdo = dynamic_cast<TDOObject*>(object);
    if (!tdo || tdo->hasBeenDeletedOrInvalidated())
        return {};
    if (auto* folder = dynamic_cast<VLMFolder*>(tdo))
        return {folder->parent()};
    if (auto* project = dynamic_cast<VLMProjectInfo*>(tdo))
        return {project->folder()};
    return {};
}

void VLMProjectsTabTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                    const std::vector<TDOObject*>& updated,
                                                    const std::vector<TDOObject*>& deleted)
{
    // Folders and projects only; a project's place and name are its root action's.
    std::vector<platform::KeyValueObservable*> objects;
    std::unordered_set<platform::KeyValueObservable*> seen;
    for (const auto* list : {&inserted, &updated, &deleted}) {
        for (TDOObject* object : *list) {
            platform::KeyValueObservable* shown = nullptr;
            if (auto* task = dynamic_cast<VLMTask*>(object))
                shown = task->projectInfo();
            else if (dynamic_cast<VLMFolder*>(object) || dynamic_cast<VLMProjectInfo*>(object))
                shown = object;
            if (shown && seen.insert(shown).second)
                objects.push_back(shown);
        }
    }
    if (!objects.empty())
        noteObjectsChanged(objects);
}

bool VLMProjectsTabTreeController::supportsEdit(BKTreeEdit) const
{
    return false;
}

// ---- Tags tab ----

VLMTagsTabTreeController::VLMTagsTabTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                                   BKTreeOwner* treeOwner, const VLMTreeSettings* settings)
    : VLMTreeController(editingContext, localDataStore, treeOwner, settings)
    , filter_(settingString(settings, VLMTreeSettingSidebarFilterKey, VLMPerspectiveActiveTagsSidebarFilter))
    , predicate_(tagFilterPredicateForTagModeSidebarFilter(filter_))
{
}

void VLMTagsTabTreeController::setSidebarFilter(const QString& filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    predicate_ = tagFilterPredicateForTagModeSidebarFilter(filter);
    arrangeTree();
}

void VLMTagsTabTreeController::setShowsNoTagsMarker(bool shows)
{
    if (shows == showsNoTags_)
        return;
    showsNoTags_ = shows;
    noteChildrenOfObjectChanged(content());
}

std::vector<platform::KeyValueObservable*> VLMTagsTabTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    std::vector<platform::KeyValueObservable*> children;
    if (node->isRootNode()) {
        if (showsNoTags_)
            children.push_back(VLMNoTagsMarker::noTagsMarkerForEditingContext(editingContext()));
        appendAll(children, editingContext()->topLevelTags());
    } else if (auto* tag = dynamic_cast<VLMContext*>(modelObjectOfNode(node))) {
        appendAll(children, tag->childTags());
    }
    return children;
}

bool VLMTagsTabTreeController::canNodeHaveChildren(const BKTreeNode* node) const
{
    return node->isRootNode() || dynamic_cast<VLMContext*>(modelObjectOfNode(node));
}

bool VLMTagsTabTreeController::shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode*) const
{
    if (auto* tag = dynamic_cast<VLMContext*>(child))
        return !predicate_ || predicate_->evaluateWithObject(tag);
    return true; // the no-tags marker
}

std::vector<platform::KeyValueObservable*> VLMTagsTabTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    auto* tag = dynamic_cast<VLMContext*>(object);
    if (!tag || tag->hasBeenDeletedOrInvalidated())
        return {};
    return {tag->parent()};
}

void VLMTagsTabTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                const std::vector<TDOObject*>& updated,
                                                const std::vector<TDOObject*>& deleted)
{
    std::vector<platform::KeyValueObservable*> objects;
    for (const auto* list : {&inserted, &updated, &deleted})
        for (TDOObject* object : *list)
            if (dynamic_cast<VLMContext*>(object))
                objects.push_back(object);
    if (!objects.empty())
        noteObjectsChanged(objects);
}

bool VLMTagsTabTreeController::supportsEdit(BKTreeEdit) const
{
    return false;
}
