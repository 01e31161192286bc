#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/VLMTr.h"

#include "Platform/NotificationCenter.h"

#include <unordered_set>

VLMFlaggedItemsContentTreeController::VLMFlaggedItemsContentTreeController(VLMEditingContext* editingContext,
                                                                           VLMXMLDataStore* localDataStore,
                                                                           BKTreeOwner* treeOwner,
                                                                           const VLMTreeSettings* settings)
    : VLMContentTreeController(editingContext, localDataStore, treeOwner, settings,
                               VLMContentTreeOffer::forBuiltinPerspective(VLMSidebarTabIdentifierFlaggedItems))
{
    top_ = std::make_unique<VLMContentTreeTopLevelFetch>(
        editingContext, localDataStore,
        VLMContentTreeTopLevelFetch::Hooks{
            [](VLMDataStoreCaches* caches) { return caches->flaggedActionsFetch(); },
            [](VLMEditingContext* context) { return VLMMakeFlaggedActionsLiveFetch(context); },
            [this](const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                   const std::vector<TDOObject*>& deleted, bool membersChanged) {
                forgetOrderIfPlacesChanged(inserted, updated, deleted);
                startQueuingChanges();
                VLMContentTreeController::objectsDidChange(
                    inserted, VLMContentTreeTopLevelFetch::updatesThatMayArrange(*this, updated), deleted);
                if (membersChanged)
                    noteChildrenOfObjectChanged(content());
                flushQueuedChanges();
            },
            [this] {
                orderKnown_ = false;
                noteChildrenOfObjectChanged(content());
            },
            [this](platform::KeyValueChangeKind kind, const std::vector<TDOObject*>& objects) {
                membersChangedBy(kind, objects);
            }});
}

bool VLMFlaggedItemsContentTreeController::placedBefore(const Placed& a, const Placed& b)
{
    const int c = VLMCompareRankPaths(a.path, b.path, VLMRankPathSortingContainersFirst);
    return c != 0 ? c < 0 : a.task->persistentIdentifier() < b.task->persistentIdentifier();
}

const std::vector<VLMFlaggedItemsContentTreeController::Placed>& VLMFlaggedItemsContentTreeController::orderedMembers() const
{
    if (!orderKnown_) {
        ordered_.clear();
        ordered_.reserve(size_t(top_->members().size()));
        for (TDOObject* object : top_->members())
            if (!object->hasBeenDeletedOrInvalidated())
                ordered_.push_back({VLMRankPathOfObject(object), static_cast<VLMTask*>(object)});
        std::sort(ordered_.begin(), ordered_.end(), placedBefore);
        orderKnown_ = true;
    }
    return ordered_;
}

void VLMFlaggedItemsContentTreeController::membersChangedBy(platform::KeyValueChangeKind kind,
                                                            const std::vector<TDOObject*>& objects)
{
    if (!orderKnown_)
        return; // worked out when next asked for
    if (kind == platform::KeyValueChangeKind::Removal) {
        const std::unordered_set<const TDOObject*> leaving(objects.begin(), objects.end());
        std::erase_if(ordered_, [&](const Placed& p) { return leaving.count(p.task) > 0; });
    } else if (kind == platform::KeyValueChangeKind::Insertion) {
        const auto middle = ordered_.size();
        for (TDOObject* object : objects)
            if (!object->hasBeenDeletedOrInvalidated())
                ordered_.push_back({VLMRankPathOfObject(object), static_cast<VLMTask*>(object)});
        std::sort(ordered_.begin() + qsizetype(middle), ordered_.end(), placedBefore);
        std::inplace_merge(ordered_.begin(), ordered_.begin() + qsizetype(middle), ordered_.end(), placedBefore);
    } else {
        orderKnown_ = false;
    }
}

void VLMFlaggedItemsContentTreeController::forgetOrderIfPlacesChanged(const std::vector<TDOObject*>& inserted,
                                                                     const std::vector<TDOObject*>& updated,
                                                                     const std::vector<TDOObject*>& deleted)
{
    // A rank path reads the ranks and containers of the action, the actions
    // above it, its project's folder and the folders above that.
    if (!orderKnown_)
        return;
    auto movesPlaces = [](const TDOObject* object) {
        return dynamic_cast<const VLMFolder*>(object) || dynamic_cast<const VLMProjectInfo*>(object);
    };
    for (const auto* list : {&inserted, &deleted}) {
        for (TDOObject* object : *list) {
            if (movesPlaces(object)) {
                orderKnown_ = false;
                return;
            }
        }
    }
    for (TDOObject* object : updated) {
        if (!movesPlaces(object) && !dynamic_cast<const VLMTask*>(object))
            continue;
        const QSet<QString>& keys = object->changedKeys();
        if (keys.contains(VLMNamedObjectRank) || keys.contains(VLMTreeObjectParent) || keys.contains(VLMTaskProjectInfo)
            || keys.contains(VLMProjectInfoFolder) || keys.contains(VLMProjectInfoTask)) {
            orderKnown_ = false;
            return;
        }
    }
}

VLMFlaggedItemsContentTreeController::~VLMFlaggedItemsContentTreeController() = default;

void VLMFlaggedItemsContentTreeController::objectsDidChange(const std::vector<TDOObject*>&,
                                                            const std::vector<TDOObject*>&,
                                                            const std::vector<TDOObject*>&)
{
}

QString VLMFlaggedItemsContentTreeController::exportTitle() const
{
    return VLMTr::tr("Flagged");
}

bool VLMFlaggedItemsContentTreeController::isFlagged(const VLMTask* task) const
{
    return task && !task->hasBeenDeletedOrInvalidated() && top_->contains(task);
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
        // Each member is checked again: an arrangement before the fetch heard
        // a change shows what it showed, and the fetch's change follows.
        // Each is a member: the top of a chain when its parent is not one.
        for (const Placed& placed : orderedMembers())
            if (!placed.task->hasBeenDeletedOrInvalidated() && !isFlagged(placed.task->parent()))
                out.push_back(placed.task);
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

// ---- the Flagged tab ----

VLMFlaggedItemsTabTreeController::VLMFlaggedItemsTabTreeController(
    VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore, BKTreeOwner* treeOwner,
    const VLMTreeSettings* settings, std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings)
    : VLMTagsTabTreeController(editingContext, localDataStore, treeOwner, settings, std::move(perspectiveSettings)),
      flagged_(VLMTaskFlaggedRemainingActionPredicate())
{
    // The counts name objects a reset invalidates; they are made again when next asked for.
    willReset_ = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextWillResetNotification, static_cast<TDOEditingContext*>(editingContext),
        [this](const platform::Notification&) {
            counted_ = false;
            countByTag_.clear();
            countedTags_.clear();
            untagged_ = 0;
        });
}

VLMFlaggedItemsTabTreeController::~VLMFlaggedItemsTabTreeController() = default;

bool VLMFlaggedItemsTabTreeController::isFlagged(const VLMTask* task) const
{
    return task && !task->hasBeenDeletedOrInvalidated() && flagged_->evaluateWithObject(task);
}

void VLMFlaggedItemsTabTreeController::countIfNeeded() const
{
    if (counted_)
        return;
    counted_ = true;
    for (TDOObject* object : editingContext()->registeredObjects(VLMTaskEntityName)) {
        auto* task = static_cast<VLMTask*>(object);
        if (!isFlagged(task))
            continue;
        std::vector<VLMContext*> tags = task->orderedTags();
        for (VLMContext* tag : tags)
            ++countByTag_[tag];
        if (tags.empty())
            ++untagged_;
        countedTags_.insert(task, std::move(tags));
    }
}

int VLMFlaggedItemsTabTreeController::flaggedActionCountForTag(const VLMContext* tag) const
{
    countIfNeeded();
    return tag ? countByTag_.value(tag) : untagged_;
}

bool VLMFlaggedItemsTabTreeController::subtreeHasFlaggedActions(const VLMContext* tag) const
{
    if (countByTag_.value(tag) > 0)
        return true;
    for (VLMContext* child : tag->childTags())
        if (subtreeHasFlaggedActions(child))
            return true;
    return false;
}

bool VLMFlaggedItemsTabTreeController::shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode*) const
{
    // The tab offers no sidebar filter: what it shows is where flagged actions are.
    countIfNeeded();
    if (auto* tag = dynamic_cast<VLMContext*>(child))
        return !tag->hasBeenDeletedOrInvalidated() && subtreeHasFlaggedActions(tag);
    return untagged_ > 0; // the no-tags marker
}

void VLMFlaggedItemsTabTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                        const std::vector<TDOObject*>& updated,
                                                        const std::vector<TDOObject*>& deleted)
{
    // One report per level for the whole change.
    startQueuingChanges();
    VLMTagsTabTreeController::objectsDidChange(inserted, updated, deleted);
    if (counted_) {
        std::vector<VLMTask*> tasks;
        std::unordered_set<VLMTask*> seen;
        auto addTask = [&](VLMTask* task) {
            if (task && seen.insert(task).second)
                tasks.push_back(task);
        };
        for (const auto* list : {&inserted, &updated, &deleted}) {
            for (TDOObject* object : *list) {
                if (auto* link = dynamic_cast<VLMTaskToTag*>(object))
                    addTask(link->task());
                else if (auto* task = dynamic_cast<VLMTask*>(object))
                    addTask(task);
            }
        }
        // The tags whose count came to or left zero, and whether the untagged count did.
        std::vector<VLMContext*> crossed;
        bool untaggedCrossed = false;
        for (VLMTask* task : tasks) {
            const auto found = countedTags_.constFind(task);
            const bool was = found != countedTags_.constEnd();
            const bool is = isFlagged(task);
            if (!was && !is)
                continue;
            std::vector<VLMContext*> now = is ? task->orderedTags() : std::vector<VLMContext*>();
            if (was && is && found.value() == now)
                continue;
            if (was) {
                for (VLMContext* tag : found.value())
                    if (--countByTag_[tag] == 0)
                        crossed.push_back(tag);
                if (found.value().empty() && --untagged_ == 0)
                    untaggedCrossed = true;
                countedTags_.erase(found);
            }
            if (is) {
                for (VLMContext* tag : now)
                    if (countByTag_[tag]++ == 0)
                        crossed.push_back(tag);
                if (now.empty() && untagged_++ == 0)
                    untaggedCrossed = true;
                countedTags_.insert(task, std::move(now));
            }
        }
        // A tag shows while a tag below it has flagged actions: its ancestors' rows may change too.
        std::vector<platform::KeyValueObservable*> tags;
        std::unordered_set<const VLMContext*> noted;
        for (VLMContext* tag : crossed)
            for (VLMContext* up = tag; up && noted.insert(up).second; up = up->hasBeenDeletedOrInvalidated() ? nullptr : up->parent())
                tags.push_back(up);
        if (!tags.empty())
            noteObjectsChanged(tags);
        if (untaggedCrossed)
            noteChildrenOfObjectChanged(content());
    }
    flushQueuedChanges();
}
