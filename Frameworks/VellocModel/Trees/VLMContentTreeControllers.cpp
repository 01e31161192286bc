#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <unordered_set>

namespace {

TDOPredicatePtr predicateForActionFilter(const QString& filter)
{
    if (filter == VLMActionFilterNext)
        return effectiveNextTaskFilterPredicate();
    if (filter == VLMActionFilterAvailable)
        return effectiveAvailableTaskFilterPredicate();
    if (filter == VLMActionFilterRemaining || filter == QLatin1String("remaining"))
        return effectiveRemainingTaskFilterPredicate();
    return nullptr;
}

// The top of an inbox item's chain: in the inbox itself, under no inbox item.
bool isTopOfInbox(const VLMTask* task)
{
    if (!task->isInInbox() || task->isProjectRoot() || task->hasBeenDeletedOrInvalidated())
        return false;
    const VLMTask* parent = task->parent();
    return !parent || !(parent->isInInbox() || parent->isEffectiveInInbox());
}

void appendProjectsOfFolder(const VLMEditingContext* context, VLMFolder* folder,
                            std::vector<platform::KeyValueObservable*>& out, std::unordered_set<VLMTask*>& seen)
{
    for (TDOObject* section : VLMFolderChildSections(context, folder)) {
        if (auto* project = dynamic_cast<VLMProjectInfo*>(section)) {
            if (VLMTask* task = project->task(); task && seen.insert(task).second)
                out.push_back(task);
        } else if (auto* child = dynamic_cast<VLMFolder*>(section)) {
            appendProjectsOfFolder(context, child, out, seen);
        }
    }
}

} // namespace

// ---- the content base ----

VLMContentTreeController::VLMContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                                   BKTreeOwner* treeOwner, const VLMTreeSettings* settings)
    : VLMTreeController(editingContext, localDataStore, treeOwner, settings)
{
    const QVariant filter = settings ? settings->treeSettingForKey(VLMTreeSettingActionFilterKey) : QVariant();
    filter_ = filter.isValid() ? filter.toString() : VLMActionFilterRemaining;
    filterPredicate_ = predicateForActionFilter(filter_);
}

void VLMContentTreeController::setActionFilter(const QString& filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    filterPredicate_ = predicateForActionFilter(filter);
    arrangeTree();
}

void VLMContentTreeController::setSearchString(const QString& searchString)
{
    if (searchString == search_)
        return;
    search_ = searchString;
    searchPredicate_ = VLMSearchTermsFromString(searchString).isEmpty()
                           ? nullptr
                           : VLMSearchPredicate(searchString, VLMSearchOptionNone);
    arrangeTree();
}

bool VLMContentTreeController::taskMatches(const VLMTask* task) const
{
    return (!filterPredicate_ || filterPredicate_->evaluateWithObject(task))
        && (!searchPredicate_ || searchPredicate_->evaluateWithObject(task));
}

bool VLMContentTreeController::taskIsShown(const VLMTask* task) const
{
    if (taskMatches(task))
        return true;
    for (VLMTask* child : task->children())
        if (!child->isInInbox() && taskIsShown(child))
            return true;
    return false;
}

bool VLMContentTreeController::shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode*) const
{
    if (auto* task = dynamic_cast<VLMTask*>(child))
        return taskIsShown(task);
    return true;
}

void VLMContentTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                const std::vector<TDOObject*>& updated,
                                                const std::vector<TDOObject*>& deleted)
{
    // Whether a group is shown follows from the actions below it: a change
    // to an action is a change to each of its containers' rows.
    std::vector<platform::KeyValueObservable*> objects;
    std::unordered_set<platform::KeyValueObservable*> seen;
    auto add = [&](TDOObject* object) {
        if (!object || !seen.insert(object).second)
            return;
        objects.push_back(object);
        if (auto* task = dynamic_cast<VLMTask*>(object); task && !task->hasBeenDeletedOrInvalidated())
            for (VLMTask* up = task->parent(); up && seen.insert(up).second; up = up->parent())
                objects.push_back(up);
    };
    for (const auto* list : {&inserted, &updated, &deleted}) {
        for (TDOObject* object : *list) {
            if (auto* link = dynamic_cast<VLMTaskToTag*>(object))
                add(link->task());
            else if (dynamic_cast<VLMTask*>(object))
                add(object);
        }
    }
    if (!objects.empty())
        noteObjectsChanged(objects);
}

// ---- Inbox ----

std::vector<platform::KeyValueObservable*> VLMInboxContentTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    std::vector<platform::KeyValueObservable*> out;
    if (node->isRootNode()) {
        std::vector<VLMTask*> top;
        for (TDOObject* object : editingContext()->registeredObjects(VLMTaskEntityName))
            if (auto* task = static_cast<VLMTask*>(object); isTopOfInbox(task))
                top.push_back(task);
        VLMSortByRank(top);
        out.assign(top.begin(), top.end());
    } else if (auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(node))) {
        for (VLMTask* child : task->children())
            out.push_back(child);
    }
    return out;
}

std::vector<platform::KeyValueObservable*> VLMInboxContentTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    auto* task = dynamic_cast<VLMTask*>(object);
    if (!task || task->hasBeenDeletedOrInvalidated())
        return {};
    if (isTopOfInbox(task))
        return {nullptr};
    // Not the root for a top-level action outside the inbox (a project's):
    // arranging the root reads every action.
    if (!task->parent())
        return {};
    return {task->parent()};
}

std::optional<VLMTreeController::Container> VLMInboxContentTreeController::containerForNode(const BKTreeNode* node) const
{
    if (node->isRootNode())
        return Container{nullptr};
    return VLMContentTreeController::containerForNode(node);
}

// ---- Projects ----

VLMProjectsContentTreeController::~VLMProjectsContentTreeController() = default;

void VLMProjectsContentTreeController::setSourceObjects(const std::vector<TDOObject*>& sources)
{
    std::vector<TDOObject*> kept;
    for (TDOObject* source : sources) {
        if (auto* task = dynamic_cast<VLMTask*>(source); task && task->projectInfo())
            kept.push_back(task->projectInfo());
        else if (dynamic_cast<VLMProjectInfo*>(source) || dynamic_cast<VLMFolder*>(source))
            kept.push_back(source);
    }
    if (kept == sources_)
        return;
    sources_ = std::move(kept);
    noteChildrenOfObjectChanged(content());
}

std::vector<platform::KeyValueObservable*> VLMProjectsContentTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    std::vector<platform::KeyValueObservable*> out;
    if (node->isRootNode()) {
        std::unordered_set<VLMTask*> seen;
        for (TDOObject* source : sources_) {
            if (source->hasBeenDeletedOrInvalidated())
                continue;
            if (auto* project = dynamic_cast<VLMProjectInfo*>(source)) {
                if (VLMTask* task = project->task(); task && seen.insert(task).second)
                    out.push_back(task);
            } else if (auto* folder = dynamic_cast<VLMFolder*>(source)) {
                appendProjectsOfFolder(editingContext(), folder, out, seen);
            }
        }
    } else if (auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(node))) {
        for (VLMTask* child : task->children())
            out.push_back(child);
    }
    return out;
}

bool VLMProjectsContentTreeController::shouldShowChildObject(platform::KeyValueObservable* child,
                                                             const BKTreeNode* parent) const
{
    auto* task = dynamic_cast<VLMTask*>(child);
    if (!task)
        return true;
    if (task->isProjectRoot())
        return true; // a chosen project is shown, whatever its actions
    if (task->isInInbox())
        return false; // assigned but not yet filed: the inbox's
    return VLMContentTreeController::shouldShowChildObject(child, parent);
}

std::vector<platform::KeyValueObservable*> VLMProjectsContentTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    auto* tdo = dynamic_cast<TDOObject*>(object);
    if (!tdo || tdo->hasBeenDeletedOrInvalidated())
        return {};
    // A project or folder changing may change which projects the sources hold.
    if (dynamic_cast<VLMFolder*>(tdo) || dynamic_cast<VLMProjectInfo*>(tdo))
        return {nullptr};
    if (auto* task = dynamic_cast<VLMTask*>(tdo))
        return {task->isProjectRoot() ? nullptr : task->parent()};
    return {};
}

std::optional<VLMTreeController::Container> VLMProjectsContentTreeController::containerForNode(const BKTreeNode* node) const
{
    if (node->isRootNode())
        return std::nullopt; // actions belong to a project
    return VLMContentTreeController::containerForNode(node);
}

bool VLMProjectsContentTreeController::canEditNode(const BKTreeNode* node, BKTreeEdit edit) const
{
    if (!VLMContentTreeController::canEditNode(node, edit))
        return false;
    // A project's row holds its actions; it is moved and deleted in the sidebar.
    auto* task = static_cast<VLMTask*>(modelObjectOfNode(node));
    switch (edit) {
    case BKTreeEdit::AddItem:
    case BKTreeEdit::AddItemAndIndent:
    case BKTreeEdit::AddEmptyGroup: return true;
    case BKTreeEdit::Outdent:
    case BKTreeEdit::ReorganizeLeft:
        // Out of a project's row would leave the action without a project.
        return !task->isProjectRoot() && node->parentNode() && !node->parentNode()->isRootNode()
            && !static_cast<VLMTask*>(modelObjectOfNode(node->parentNode()))->isProjectRoot();
    default: return !task->isProjectRoot();
    }
}

void VLMProjectsContentTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                        const std::vector<TDOObject*>& updated,
                                                        const std::vector<TDOObject*>& deleted)
{
    VLMContentTreeController::objectsDidChange(inserted, updated, deleted);
    std::vector<platform::KeyValueObservable*> containers;
    for (const auto* list : {&inserted, &updated, &deleted})
        for (TDOObject* object : *list)
            if (dynamic_cast<VLMFolder*>(object) || dynamic_cast<VLMProjectInfo*>(object))
                containers.push_back(object);
    if (!containers.empty())
        noteObjectsChanged(containers);
}

std::unique_ptr<VLMContentTreeAssociation> VLMProjectsContentTreeController::makeContentAssociationWithSidebarTreeController(
    VLMProjectsTabTreeController* sidebar)
{
    auto association = std::make_unique<VLMContentTreeAssociation>(sidebar, this);
    association->enable();
    return association;
}

// ---- association ----

VLMContentTreeAssociation::VLMContentTreeAssociation(VLMProjectsTabTreeController* sidebar,
                                                     VLMProjectsContentTreeController* content)
    : sidebar_(sidebar), content_(content)
{
}

VLMContentTreeAssociation::~VLMContentTreeAssociation() = default;

void VLMContentTreeAssociation::enable()
{
    if (enabled_ || !sidebar_)
        return;
    enabled_ = true;
    selection_ = sidebar_->addObserver(BKTreeControllerSelectedNodesBinding, 0,
                                       [this](const platform::KeyValueChange& change) {
                                           if (!change.isPrior)
                                               apply();
                                       });
    apply();
}

void VLMContentTreeAssociation::disable()
{
    enabled_ = false;
    selection_ = {};
}

void VLMContentTreeAssociation::invalidate()
{
    disable();
    sidebar_ = nullptr;
    content_ = nullptr;
}

void VLMContentTreeAssociation::apply()
{
    std::vector<TDOObject*> sources;
    for (BKTreeNode* node : sidebar_->sortedSelectedNodes())
        if (TDOObject* object = VLMTreeController::modelObjectOfNode(node))
            sources.push_back(object);
    content_->setSourceObjects(sources);
}
