/*
 * Fills the Flagged perspective's two trees: the content tree of flagged actions and the tab's
 * tree of tags that lead to them. The content tree hears changes through the hooks it gives to
 * top_: membersChangedBy records which members came or went and patches ordered_, then the change
 * hook decides how much of the top level to arrange. ordered_ is a cache that orderedMembers fills
 * on demand and forgetOrder drops. The tab tree counts on first use in countIfNeeded, and
 * objectsDidChange then corrects the counts from the tags recorded for each action, until a
 * context reset clears them.
 */
#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMFlaggedActions.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/VLMTr.h"

#include "Platform/NotificationCenter.h"

#include <algorithm>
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
                // A moved folder changes no membership, yet it shifts the rows of the actions
                // below it, so places are tested whatever membersChanged says. This comes before
                // any arranging, which reads orderedMembers.
                const bool placesChanged = forgetOrderIfPlacesChanged(inserted, updated, deleted);
                // std::exchange empties both records as it reads them, so the next change starts
                // from nothing even when these go unused.
                const std::vector<platform::KeyValueObservable*> changedMembers = std::exchange(changedMembers_, {});
                // Moved places, a wholesale mark or a membership change with no names arrange the
                // whole level; a membership change with names arranges just those. Unflagging one
                // action with two children names three objects.
                const bool wholesale = std::exchange(membersChangedWholesale_, false);
                startQueuingChanges();
                // Called by its qualified name because the override in this class is empty: a
                // plain call would do nothing.
                VLMContentTreeController::objectsDidChange(
                    inserted, VLMContentTreeTopLevelFetch::updatesThatMayArrange(*this, updated), deleted);
                // Rows that moved in the outline may each take another place: the level is arranged whole.
                if (placesChanged || (membersChanged && (wholesale || changedMembers.empty())))
                    noteChildrenOfObjectChanged(content());
                else if (membersChanged)
                    noteChildrenOfObjectChanged(content(), changedMembers);
                flushQueuedChanges();
            },
            [this] {
                // ordered_ and changedMembers_ hold raw pointers taken from the earlier members,
                // so both are emptied before the level is asked for again.
                forgetOrder();
                changedMembers_.clear();
                membersChangedWholesale_ = false;
                noteChildrenOfObjectChanged(content());
            },
            [this](platform::KeyValueChangeKind kind, const std::vector<TDOObject*>& objects) {
                membersChangedBy(kind, objects);
            }});
}

// Returns a reference to the cache itself, so a caller must not keep it across a change:
// forgetOrder and membersChangedBy edit the same vector.
const std::vector<VLMTask*>& VLMFlaggedItemsContentTreeController::orderedMembers() const
{
    if (!orderKnown_) {
        ordered_.clear();
        // The context's flagged actions in outline order, when they stand for
        // the context as it is: the members among them, unless a member is
        // missing there (the fetch and the set hear a change one after the
        // other), when the members are ordered here.
        const TDOObjectSet& members = top_->members();
        VLMFlaggedActions* flagged = VLMFlaggedActions::forEditingContext(editingContext());
        if (const std::vector<VLMTask*>* shared = flagged ? flagged->orderedActions() : nullptr) {
            ordered_.reserve(size_t(members.size()));
            for (VLMTask* task : *shared)
                if (members.contains(task))
                    ordered_.push_back(task);
            // The count tests completeness. With five members and four of them found in the shared
            // order, the partial list is dropped and the block below orders all five.
            if (ordered_.size() != size_t(members.size()))
                ordered_.clear();
        }
        // Empty with members present means the shared order was absent or incomplete; empty with
        // no members is already the answer.
        if (ordered_.empty() && !members.isEmpty()) {
            std::vector<const VLMTask*> tasks;
            tasks.reserve(size_t(members.size()));
            for (TDOObject* object : members)
                tasks.push_back(static_cast<const VLMTask*>(object));
            ordered_ = VLMActionsInOutlineOrder(tasks);
        }
        // Set for an empty result too, so an empty level is not worked out again at the next
        // arrangement.
        orderKnown_ = true;
    }
    return ordered_;
}

void VLMFlaggedItemsContentTreeController::forgetOrder() const
{
    // The flag and the list go together: membersChangedBy patches ordered_ only while the flag is
    // set, so clearing it keeps entries from being added to a list that is no longer whole.
    orderKnown_ = false;
    ordered_.clear();
}

void VLMFlaggedItemsContentTreeController::membersChangedBy(platform::KeyValueChangeKind kind,
                                                            const std::vector<TDOObject*>& objects)
{
    const bool entered = kind == platform::KeyValueChangeKind::Insertion;
    // Only insertions and removals can be patched in object by object. For another kind of change
    // the order is dropped and the change hook is told to arrange the whole level.
    if (!entered && kind != platform::KeyValueChangeKind::Removal) {
        membersChangedWholesale_ = true;
        forgetOrder();
        return;
    }
    // A member's children are the top of their chains while it is not one.
    for (TDOObject* object : objects) {
        // Names are recorded before the early return below, since the tree needs them even when no
        // order is kept. If P leaves while its child C stays a member, C becomes a top row, so
        // both P and C must be placed again.
        changedMembers_.push_back(object);
        if (auto* task = dynamic_cast<VLMTask*>(object); task && !task->hasBeenDeletedOrInvalidated())
            for (VLMTask* child : task->children())
                changedMembers_.push_back(child);
    }
    if (!orderKnown_)
        return; // worked out when next asked for
    for (TDOObject* object : objects) {
        auto* task = static_cast<VLMTask*>(object);
        // The binary search needs ordered_ sorted by the same comparison. That holds because
        // forgetOrderIfPlacesChanged drops the list once ranks or containers change. With A and C
        // listed, an entering B stops at C and goes in before it.
        if (entered) {
            if (!task->hasBeenDeletedOrInvalidated())
                ordered_.insert(std::lower_bound(ordered_.begin(), ordered_.end(), task, VLMActionPrecedesInOutline), task);
        } else if (const auto found = std::find(ordered_.begin(), ordered_.end(), task); found != ordered_.end()) {
            // Found by pointer rather than by place, so no rank is read from an action that may
            // already be deleted.
            ordered_.erase(found);
        }
    }
}

// An inserted or deleted action does not count here, because it reaches the order through
// membersChangedBy. Inserted or deleted folders and projects do count, since the paths of other
// actions run through them.
bool VLMFlaggedItemsContentTreeController::forgetOrderIfPlacesChanged(const std::vector<TDOObject*>& inserted,
                                                                     const std::vector<TDOObject*>& updated,
                                                                     const std::vector<TDOObject*>& deleted)
{
    // A rank path reads the ranks and containers of the action, the actions
    // above it, its project's folder and the folders above that.
    auto movesPlaces = [](const TDOObject* object) {
        return dynamic_cast<const VLMFolder*>(object) || dynamic_cast<const VLMProjectInfo*>(object);
    };
    auto changed = [&] {
        for (const auto* list : {&inserted, &deleted})
            for (TDOObject* object : *list)
                if (movesPlaces(object))
                    return true;
        for (TDOObject* object : updated) {
            if (!movesPlaces(object) && !dynamic_cast<const VLMTask*>(object))
                continue;
            // For an updated object the changed keys decide: a new name or note leaves the order
            // standing, while a new rank, parent, project or folder drops it.
            const QSet<QString>& keys = object->changedKeys();
            if (keys.contains(VLMNamedObjectRank) || keys.contains(VLMTreeObjectParent) || keys.contains(VLMTaskProjectInfo)
                || keys.contains(VLMProjectInfoFolder) || keys.contains(VLMProjectInfoTask))
                return true;
        }
        return false;
    };
    if (!changed())
        return false;
    forgetOrder();
    return true;
}

VLMFlaggedItemsContentTreeController::~VLMFlaggedItemsContentTreeController() = default;

// Empty because the change hook given to top_ calls the base version once the fetch has heard the
// change. Forwarding from here as well would report the change twice.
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
    // The null test lets callers pass task->parent() without a check: an action with no parent
    // reads as having an unflagged one.
    return task && !task->hasBeenDeletedOrInvalidated() && top_->contains(task);
}

// With A above B above C and all three members, only A is a top. If A leaves and B stays, B takes
// its place and C remains below it.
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
        for (VLMTask* task : orderedMembers())
            if (!task->hasBeenDeletedOrInvalidated() && !isFlagged(task->parent()))
                out.push_back(task);
    } else if (auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(node))) {
        // Below the top level children are handed over unfiltered, flagged or not; only the root
        // level asks about membership.
        for (VLMTask* child : task->children())
            out.push_back(child);
    }
    return out;
}

// Being true for the root means single objects are placed through isModelChildOfNode and
// modelChildPrecedes. Those two must agree with modelChildrenOfNode and the order of ordered_, or
// placing one row would differ from arranging the whole level.
bool VLMFlaggedItemsContentTreeController::arrangesChangedChildrenOnly(const BKTreeNode* node) const
{
    return node->isRootNode();
}

bool VLMFlaggedItemsContentTreeController::isModelChildOfNode(platform::KeyValueObservable* object,
                                                              const BKTreeNode* node) const
{
    auto* task = dynamic_cast<VLMTask*>(object);
    return node->isRootNode() && task && isTopOfFlaggedChain(task);
}

bool VLMFlaggedItemsContentTreeController::modelChildPrecedes(platform::KeyValueObservable* a,
                                                              platform::KeyValueObservable* b, const BKTreeNode*) const
{
    return VLMActionPrecedesInOutline(static_cast<VLMTask*>(a), static_cast<VLMTask*>(b));
}

std::vector<platform::KeyValueObservable*> VLMFlaggedItemsContentTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    auto* task = dynamic_cast<VLMTask*>(object);
    if (!task || task->hasBeenDeletedOrInvalidated())
        return {};
    // A list holding one null names the top level, while an empty list means the object has no
    // place in this tree.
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
            // The four fields are cleared together. With counted_ alone cleared, countIfNeeded
            // would add its new counts on top of the old ones.
            counted_ = false;
            countByTag_.clear();
            countedTags_.clear();
            untagged_ = 0;
        });
}

VLMFlaggedItemsTabTreeController::~VLMFlaggedItemsTabTreeController() = default;

// Evaluates the predicate on the action as it is now, rather than asking a fetch. A deleted action
// reads as unflagged, which is how objectsDidChange takes it out of the counts.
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
        // An action with two tags adds one to both, so the counts may sum to more than the number
        // of actions.
        for (VLMContext* tag : tags)
            ++countByTag_[tag];
        if (tags.empty())
            ++untagged_;
        // Moved last, once tags has been read. An untagged action gets an entry too: being present
        // says it was counted, and its empty list says it was counted in untagged_.
        countedTags_.insert(task, std::move(tags));
    }
}

int VLMFlaggedItemsTabTreeController::flaggedActionCountForTag(const VLMContext* tag) const
{
    countIfNeeded();
    // value() gives 0 for a tag that has no entry and adds none.
    return tag ? countByTag_.value(tag) : untagged_;
}

// Reads the counts without making them, so countIfNeeded must have run before. A tag with no
// flagged action of its own passes as soon as one is found at some depth below it.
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
    // With no counts made yet there is nothing to correct; the next question counts from the state
    // of that moment.
    if (counted_) {
        std::vector<VLMTask*> tasks;
        std::unordered_set<VLMTask*> seen;
        auto addTask = [&](VLMTask* task) {
            if (task && seen.insert(task).second)
                tasks.push_back(task);
        };
        for (const auto* list : {&inserted, &updated, &deleted}) {
            for (TDOObject* object : *list) {
                // A changed tag may arrive as a change of the link object alone, so the action is
                // reached through the link too. An action named both ways is visited once.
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
            // The object already has its new values, so what it was counted under comes from
            // countedTags_, the one record of it.
            const auto found = countedTags_.constFind(task);
            const bool was = found != countedTags_.constEnd();
            const bool is = isFlagged(task);
            if (!was && !is)
                continue;
            std::vector<VLMContext*> now = is ? task->orderedTags() : std::vector<VLMContext*>();
            if (was && is && found.value() == now)
                continue;
            // The old tags are taken out before the new ones go in. Retagging from {A} to {A, B},
            // with A at 1 and B at 0, moves A from 1 to 0 and back to 1 and B from 0 to 1, so
            // crossed holds A twice and B once. A tag that ends where it began is merely noted
            // without need.
            if (was) {
                for (VLMContext* tag : found.value())
                    if (--countByTag_[tag] == 0)
                        crossed.push_back(tag);
                if (found.value().empty() && --untagged_ == 0)
                    untaggedCrossed = true;
                // Erasing ends the use of found, so its tags are read before this.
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
        // A climb stops at a tag already noted, since the tags above it were added then. If C and
        // D under B under A both crossed, the list is C, B, A, D. A deleted tag is noted but its
        // parent is not asked for.
        for (VLMContext* tag : crossed)
            for (VLMContext* up = tag; up && noted.insert(up).second; up = up->hasBeenDeletedOrInvalidated() ? nullptr : up->parent())
                tags.push_back(up);
        if (!tags.empty())
            noteObjectsChanged(tags);
        if (untaggedCrossed)
            noteChildrenOfObjectChanged(content());
    }
    // Flushed after the counts are corrected, so that shouldShowChildObject judges the queued rows
    // by the new ones.
    flushQueuedChanges();
}
