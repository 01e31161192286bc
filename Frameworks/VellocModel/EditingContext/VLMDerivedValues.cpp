#include "VellocModel/EditingContext/VLMDerivedValues.h"
#include "Platform/WorkerThreads.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMDerivedKeys.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {
constexpr qint64 dayMs = 86400LL * 1000;

VLMTime startOfLocalDay(VLMTime t)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(t).toLocalTime();
    return local.date().startOfDay().toMSecsSinceEpoch();
}

bool isSequentialContainer(const VLMTask* task)
{
    if (VLMProjectInfo* info = task->projectInfo())
        return info->isSequential();
    return task->isSequential();
}

int depthOf(const VLMFolder* f)
{
    int d = 0;
    for (VLMFolder* p = f->parent(); p; p = p->parent())
        ++d;
    return d;
}

int depthOf(const VLMContext* c)
{
    int d = 0;
    for (VLMContext* p = c->parent(); p; p = p->parent())
        ++d;
    return d;
}

const TDOEntity* linkEntity()
{
    static const TDOEntity* const entity = VLMModel().entityNamed(VLMTaskToTagEntityName);
    return entity;
}

// The values of an action a tag counts, as bits.
enum : uint8_t { CountedAvailable = 1, CountedRemaining = 2, CountedDueSoon = 4, CountedOverdue = 8 };
} // namespace

// Everything a task's computation needs to know about the time.
struct VLMDerivedValues::Thresholds {
    VLMTime now = 0;
    VLMTime dueSoonBefore = 0; // due before this (and not overdue) = due soon
    qint64 intervalMs = 0;
    bool wholeDays = true;

    // The local days looked up so far (start, end), in order: due dates
    // cluster on a few days, and a local-time conversion costs a time-zone
    // look-up each (one update sees one time zone).
    mutable std::vector<std::pair<VLMTime, VLMTime>> days;
    VLMTime startOfNextLocalDayOf(VLMTime time) const
    {
        auto after = std::upper_bound(days.begin(), days.end(), time,
                                      [](VLMTime t, const std::pair<VLMTime, VLMTime>& day) { return t < day.first; });
        if (after != days.begin() && time < std::prev(after)->second)
            return std::prev(after)->second;
        VLMTime dayStart = 0, dayEnd = 0;
        {
            // The threads of a load's first computation look days up too: one
            // at a time, so the C library's time-zone state is set once.
            static std::mutex zone;
            std::lock_guard lock(zone);
            const QDate day = QDateTime::fromMSecsSinceEpoch(time).toLocalTime().date();
            dayStart = day.startOfDay().toMSecsSinceEpoch();
            dayEnd = day.addDays(1).startOfDay().toMSecsSinceEpoch();
        }
        // A day whose start cannot be told (no local midnight) is not kept.
        if (time >= dayStart && time < dayEnd)
            days.insert(after, {dayStart, dayEnd});
        return dayEnd;
    }
};

// What one thread of recomputeTaskTreesConcurrently collects for the shared state.
struct VLMDerivedValues::TreePass {
    std::vector<std::pair<VLMTime, VLMTask*>> boundaries;
    std::vector<VLMProjectInfo*> projects; // recomputed
    size_t tasks = 0;
};

VLMDerivedValues::VLMDerivedValues(VLMEditingContext& context) : context_(context) {}

VLMDerivedValues::~VLMDerivedValues()
{
    boundaryTimer_.cancel();
}

// ---- what a change marks ----

void VLMDerivedValues::markTree(VLMFolder* folder)
{
    dirtyFolderTrees_.insert(folder);
    dirtyFolders_.insert(folder);
}

void VLMDerivedValues::markTree(VLMContext* tag)
{
    dirtyTagTrees_.insert(tag);
    dirtyTags_.insert(tag);
}

void VLMDerivedValues::forget(VLMTask* task)
{
    dirtyTaskRoots_.remove(task);
    dirtyTaskAggregates_.remove(task);
    // The tags give up what they counted of it at the next update: its links
    // as they stand now (unless one changed earlier), with its values.
    noteLinksCounted(task, nullptr, nullptr);
}

void VLMDerivedValues::forgetNextTask(VLMTask* task)
{
    // The project's next action may be this one.
    if (VLMProjectInfo* info = task->containingProjectInfo(); info && info->summary_.nextTask == task)
        info->summary_.nextTask = nullptr;
}

void VLMDerivedValues::forget(VLMFolder* folder)
{
    dirtyFolderTrees_.remove(folder);
    dirtyFolders_.remove(folder);
}

void VLMDerivedValues::forget(VLMContext* tag)
{
    dirtyTagTrees_.remove(tag);
    dirtyTags_.remove(tag);
}

uint8_t VLMDerivedValues::tagCountedValues(const VLMTask* task)
{
    return uint8_t((task->isAvailable() ? CountedAvailable : 0) | (task->isRemaining() ? CountedRemaining : 0)
                   | (task->isDueSoon() ? CountedDueSoon : 0) | (task->isOverdue() ? CountedOverdue : 0));
}

std::vector<VLMContext*> VLMDerivedValues::linkedTags(const VLMTask* task)
{
    std::vector<VLMContext*> tags;
    for (TDOObject* o : task->objectsReferencing(linkEntity(), VLMTaskToTag::TaskIndex))
        if (VLMContext* tag = static_cast<VLMTaskToTag*>(o)->tag())
            tags.push_back(tag);
    return tags;
}

VLMDerivedValues::TagCounted& VLMDerivedValues::noteTagCountedValues(VLMTask* task, uint8_t counted)
{
    // The first values since the tags last counted are the ones they hold.
    auto it = countedByTags_.find(task);
    if (it == countedByTags_.end())
        it = countedByTags_.insert(task, TagCounted{counted, false, {}});
    return *it;
}

void VLMDerivedValues::noteLinksCounted(VLMTask* task, VLMContext* removed, VLMContext* added)
{
    TagCounted& counted = noteTagCountedValues(task, tagCountedValues(task));
    if (counted.linksChanged)
        return; // the first change since the tags counted knows what they counted
    counted.linksChanged = true;
    // An action already gone counts in no tag, even with a link back before it
    // (an undo brings back a link deleted after its action first).
    if (task->hasBeenDeletedOrInvalidated())
        return;
    // The links now, with the change that brought us here undone.
    counted.tags = linkedTags(task);
    if (added)
        if (auto at = std::find(counted.tags.begin(), counted.tags.end(), added); at != counted.tags.end())
            counted.tags.erase(at);
    if (removed)
        counted.tags.push_back(removed);
}

void VLMDerivedValues::markTagsOfTask(VLMTask* task)
{
    // Marked before the change: the values now are the ones the tags counted.
    if (!task->hasBeenDeletedOrInvalidated())
        noteTagCountedValues(task, tagCountedValues(task));
}

void VLMDerivedValues::markLinkChanged(VLMTask* task, VLMContext* removed, VLMContext* added)
{
    if (!task || (!removed && !added))
        return;
    noteLinksCounted(task, removed, added);
    if (!task->hasBeenDeletedOrInvalidated())
        markTask(task, false);
}

void VLMDerivedValues::markProjectOf(VLMTask* task)
{
    if (VLMProjectInfo* info = task->containingProjectInfo())
        dirtyProjects_.insert(info);
}

void VLMDerivedValues::markTask(VLMTask* task, bool siblingsToo)
{
    VLMTask* parent = task->parent();
    // In a sequential group a change of one action can block or free the later ones.
    if (siblingsToo && parent && isSequentialContainer(parent))
        dirtyTaskRoots_.insert(parent);
    else
        dirtyTaskRoots_.insert(task);
    if (parent)
        dirtyTaskAggregates_.insert(parent);
    dirtyTaskAggregates_.insert(task);
    markProjectOf(task);
    markTagsOfTask(task);
}

void VLMDerivedValues::markTaskMembership(VLMTask* parent)
{
    if (!parent)
        return;
    dirtyTaskAggregates_.insert(parent);
    if (isSequentialContainer(parent))
        dirtyTaskRoots_.insert(parent);
    if (VLMProjectInfo* info = parent->containingProjectInfo())
        dirtyProjects_.insert(info);
}


// ---- recomputing ----

// ---- derived values ----

template <typename T, typename S>
void VLMDerivedValues::applySummary(T* object, S& current, const S& next)
{
    if (current == next)
        return;
    if (context_.isLoading()) {
        current = next;
        return;
    }
    const auto& table = [] {
        if constexpr (std::is_same_v<T, VLMTask>) return &VLMTaskDerivedKeys();
        else if constexpr (std::is_same_v<T, VLMProjectInfo>) return &VLMProjectInfoDerivedKeys();
        else if constexpr (std::is_same_v<T, VLMFolder>) return &VLMFolderDerivedKeys();
        else return &VLMContextDerivedKeys();
    }()->keys();
    // Read every derived key before and after, so each change is announced with
    // its old and new value (and observers hear "will change" while the old holds).
    std::vector<QVariant> before;
    before.reserve(table.size());
    for (const auto& k : table)
        before.push_back(k.read(object));
    const S saved = current;
    current = next;
    std::vector<int> changed;
    std::vector<QVariant> after;
    for (size_t i = 0; i < table.size(); ++i) {
        QVariant v = table[i].read(object);
        if (!(v.isValid() == before[i].isValid() && (!v.isValid() || v == before[i]))) {
            changed.push_back(static_cast<int>(i));
            after.push_back(std::move(v));
        }
    }
    current = saved;
    for (int i : changed)
        object->willChangeValueForKey(table[static_cast<size_t>(i)].key);
    current = next;
    for (size_t j = 0; j < changed.size(); ++j) {
        const auto& k = table[static_cast<size_t>(changed[j])];
        object->didChangeValueForKey(k.key);
        context_.noteDerivedValueChange(object, k.key, before[static_cast<size_t>(changed[j])], after[j]);
    }
}

void VLMDerivedValues::recomputeFolderTree(VLMFolder* folder)
{
    VLMFolder::Summary next = folder->summary_;
    VLMFolder* parent = folder->parent();
    next.hierarchicalName = parent ? parent->summary_.hierarchicalName.appending(folder->name()) : VLMHierarchicalName{{folder->name()}};
    const VLMTime own = folder->timeValue(VLMFolder::DateHiddenIndex);
    next.effectiveDateHidden = own != VLMNoTime ? own : (parent ? parent->summary_.effectiveDateHidden : VLMNoTime);
    const bool changed = !(next == folder->summary_);
    applySummary(folder, folder->summary_, next);
    if (changed) {
        // Projects in the folder inherit its dropped state and carry its path in their names.
        for (VLMProjectInfo* p : folder->childProjects()) {
            if (p->task())
                dirtyTaskRoots_.insert(p->task());
            dirtyProjects_.insert(p);
        }
    }
    for (VLMFolder* child : folder->childFolders())
        recomputeFolderTree(child);
}

void VLMDerivedValues::recomputeTagTree(VLMContext* tag)
{
    VLMContext::Summary next = tag->summary_;
    VLMContext* parent = tag->parent();
    next.hierarchicalName = parent ? parent->summary_.hierarchicalName.appending(tag->name()) : VLMHierarchicalName{{tag->name()}};
    uint8_t own = VLMTask::StatusActive;
    if (tag->status() == VLMStatusDropped)
        own = VLMTask::StatusDropped;
    else if (tag->status() == VLMStatusInactive)
        own = VLMTask::StatusOnHold;
    const uint8_t inherited = parent ? parent->summary_.effectiveStatus : uint8_t(VLMTask::StatusActive);
    next.effectiveStatus = std::max(own, inherited); // dropped > on hold > active
    const bool statusChanged = next.effectiveStatus != tag->summary_.effectiveStatus;
    applySummary(tag, tag->summary_, next);
    if (statusChanged)
        for (VLMTaskToTag* link : tag->taskLinks())
            if (VLMTask* t = link->task())
                dirtyTaskRoots_.insert(t);
    for (VLMContext* child : tag->childTags())
        recomputeTagTree(child);
}

void VLMDerivedValues::computeTask(VLMTask* task, const Thresholds& t, bool containerSequential, bool earlierSiblingRemaining,
                                   TreePass* pass)
{
    if (pass)
        ++pass->tasks;
    else
        ++lastRecomputedTaskCount_;
    VLMTask::Summary next = task->summary_;
    VLMTask* parent = task->parent();
    VLMProjectInfo* info = task->projectInfo();
    const VLMTask::Hot& own = task->hot_;
    const VLMTime ownStart = own.dateToStart;
    const VLMTime ownDue = own.dateDue;
    const VLMTime ownPlanned = own.datePlanned;
    const VLMTime ownCompleted = own.dateCompleted;
    const VLMTime ownHidden = own.dateHidden;
    bool onHold = false;
    bool parentBlocked = false;
    if (parent) {
        const VLMTask::Summary& ps = parent->summary_;
        next.effectiveDateToStart = std::max(ownStart, ps.effectiveDateToStart); // VLMNoTime is the smallest
        next.effectiveDateDue = ownDue == VLMNoTime ? ps.effectiveDateDue
                              : ps.effectiveDateDue == VLMNoTime ? ownDue : std::min(ownDue, ps.effectiveDateDue);
        next.effectiveDatePlanned = ownPlanned != VLMNoTime ? ownPlanned : ps.effectiveDatePlanned;
        next.effectiveDateCompleted = ownCompleted != VLMNoTime ? ownCompleted : ps.effectiveDateCompleted;
        next.effectiveDateHidden = ownHidden != VLMNoTime ? ownHidden : ps.effectiveDateHidden;
        next.flaggedState = own.flagged ? 1 : (ps.flaggedState ? 2 : 0);
        next.effectiveInInbox = own.inInbox || ps.effectiveInInbox;
        onHold = ps.effectiveStatus == VLMTask::StatusOnHold;
        parentBlocked = ps.blocked;
        next.hierarchicalName = {};
    } else {
        next.effectiveDateToStart = ownStart;
        next.effectiveDateDue = ownDue;
        next.effectiveDatePlanned = ownPlanned;
        next.effectiveDateCompleted = ownCompleted;
        next.effectiveDateHidden = ownHidden;
        next.flaggedState = own.flagged ? 1 : 0;
        next.effectiveInInbox = own.inInbox && !info;
        next.hierarchicalName = {};
        if (info) {
            VLMFolder* folder = info->folder();
            // The status and the root action's dates are kept in step; a status
            // without its date (from another client) still counts.
            const VLMTime fallback = task->timeValue(VLMObject::DateModifiedIndex) != VLMNoTime
                                   ? task->timeValue(VLMObject::DateModifiedIndex) : 0;
            if (next.effectiveDateHidden == VLMNoTime && info->status() == VLMStatusDropped)
                next.effectiveDateHidden = fallback;
            if (next.effectiveDateCompleted == VLMNoTime && info->status() == VLMStatusDone)
                next.effectiveDateCompleted = fallback;
            if (next.effectiveDateHidden == VLMNoTime && folder)
                next.effectiveDateHidden = folder->summary_.effectiveDateHidden;
            onHold = info->status() == VLMStatusInactive;
            next.hierarchicalName = folder ? folder->summary_.hierarchicalName.appending(task->name()) : VLMHierarchicalName{{task->name()}};
        }
    }
    bool tagOnHold = false;
    for (TDOObject* o : task->objectsReferencing(linkEntity(), VLMTaskToTag::TaskIndex))
        if (VLMContext* tag = static_cast<VLMTaskToTag*>(o)->tag(); tag && tag->summary_.effectiveStatus == VLMTask::StatusOnHold)
            tagOnHold = true;
    onHold = onHold || tagOnHold;

    if (next.effectiveDateHidden != VLMNoTime)
        next.effectiveStatus = VLMTask::StatusDropped;
    else if (next.effectiveDateCompleted != VLMNoTime)
        next.effectiveStatus = VLMTask::StatusDone;
    else if (onHold)
        next.effectiveStatus = VLMTask::StatusOnHold;
    else
        next.effectiveStatus = VLMTask::StatusActive;

    const bool remaining = next.effectiveDateCompleted == VLMNoTime && next.effectiveDateHidden == VLMNoTime;
    next.blockedByFutureStartDate = next.effectiveDateToStart != VLMNoTime && next.effectiveDateToStart > t.now;
    next.blocked = parentBlocked || onHold || next.blockedByFutureStartDate || (containerSequential && earlierSiblingRemaining);
    const VLMTime due = next.effectiveDateDue;
    next.overdue = remaining && due != VLMNoTime && due < t.now;
    next.dueSoon = remaining && due != VLMNoTime && due >= t.now && due < t.dueSoonBefore;

    // The next moment one of these values changes by itself.
    VLMTime boundary = VLMNoTime;
    auto consider = [&](VLMTime b) {
        if (b != VLMNoTime && b > t.now && (boundary == VLMNoTime || b < boundary))
            boundary = b;
    };
    consider(next.effectiveDateToStart);
    // An overdue action stays overdue: nothing about its due date lies ahead
    // (and the local day of a past date costs a time-zone look-up).
    if (remaining && due != VLMNoTime && due >= t.now) {
        consider(due);
        if (!t.wholeDays) {
            consider(due - t.intervalMs);
        } else if (due - t.intervalMs - 2 * dayMs > t.now) {
            // Far off: a day early is close enough (the action is looked at again
            // then), and spares a local-time conversion per action.
            consider(due - t.intervalMs - 2 * dayMs);
        } else {
            consider(t.startOfNextLocalDayOf(due - t.intervalMs));
        }
    }
    if (!pass) {
        setTimeBoundary(task, boundary);
    } else if (boundary != VLMNoTime) {
        // The pass runs only while no action has a boundary yet.
        task->timeBoundary_ = boundary;
        pass->boundaries.emplace_back(boundary, task);
    }

    if (!(next == task->summary_)) {
        const uint8_t counted = tagCountedValues(task);
        applySummary(task, task->summary_, next);
        // A full recompute visits every aggregate anyway.
        if (!fullRecompute_) {
            if (parent)
                dirtyTaskAggregates_.insert(parent);
            markProjectOf(task);
            if (counted != tagCountedValues(task))
                noteTagCountedValues(task, counted);
        }
    }
}

void VLMDerivedValues::recomputeTaskTree(VLMTask* task, const Thresholds& t, bool containerSequential, bool earlierSiblingRemaining,
                                         TreePass* pass)
{
    computeTask(task, t, containerSequential, earlierSiblingRemaining, pass);
    const std::vector<TDOObject*>& unordered = task->objectsReferencing(task->entity(), VLMTask::ParentIndex);
    const bool counts = !unordered.empty() || task->summary_.childrenCount != 0;
    if (counts && !pass)
        dirtyTaskAggregates_.insert(task);
    if (!unordered.empty()) {
        // Only a sequential group needs its children in order.
        if (isSequentialContainer(task)) {
            bool seenRemaining = false;
            for (VLMTask* child : task->children()) {
                recomputeTaskTree(child, t, true, seenRemaining, pass);
                seenRemaining = seenRemaining || child->isRemaining();
            }
        } else {
            const std::vector<TDOObject*> kids = unordered; // the tree may not change underneath, but be safe
            for (TDOObject* child : kids)
                recomputeTaskTree(static_cast<VLMTask*>(child), t, false, false, pass);
        }
    }
    // Counts read only the children's own values, which are computed by now.
    if (counts && pass)
        recomputeTaskAggregate(task);
}

bool VLMDerivedValues::recomputeTaskTreesConcurrently(const QSet<VLMTask*>& roots, const Thresholds& t)
{
    // Only a load's full computation: nothing announced, no boundary to move,
    // every tree computed from scratch (so no tree reads another's values).
    if (!fullRecompute_ || !context_.isLoading() || !timeBoundaries_.empty())
        return false;
    std::vector<VLMTask*> tops;
    tops.reserve(size_t(roots.size()));
    for (VLMTask* task : roots)
        if (!task->hasBeenDeletedOrInvalidated() && !task->parent())
            tops.push_back(task); // every other root is inside one of these
    const size_t threads = platform::workerThreadCount(6, tops.size() / 256 + 1);
    if (threads < 2)
        return false;
    // Whole trees in small batches, taken as the threads come free: trees differ in size.
    constexpr size_t batch = 16;
    std::atomic<size_t> next{0};
    std::vector<TreePass> passes(threads);
    auto work = [&](TreePass* pass) {
        Thresholds own = t; // its own cache of local days
        for (size_t at = next.fetch_add(batch); at < tops.size(); at = next.fetch_add(batch)) {
            for (size_t i = at; i < std::min(at + batch, tops.size()); ++i) {
                VLMTask* task = tops[i];
                recomputeTaskTree(task, own, false, false, pass);
                // A project is its root action's tree; one with a next action
                // to let go of may touch another tree and is left for later.
                if (VLMProjectInfo* info = task->projectInfo(); info && info->task() == task && !info->summary_.nextTask) {
                    recomputeProject(info, pass);
                    pass->projects.push_back(info);
                }
            }
        }
    };
    platform::runOnWorkerThreads(threads, [&](size_t k) { work(&passes[k]); });
    std::vector<std::pair<VLMTime, VLMTask*>> boundaries;
    for (TreePass& pass : passes) {
        lastRecomputedTaskCount_ += pass.tasks;
        boundaries.insert(boundaries.end(), pass.boundaries.begin(), pass.boundaries.end());
        for (VLMProjectInfo* info : pass.projects)
            dirtyProjects_.remove(info);
    }
    // In order, each after the last: no search of the map.
    std::sort(boundaries.begin(), boundaries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& b : boundaries)
        timeBoundaries_.emplace_hint(timeBoundaries_.end(), b.first, b.second);
    return true;
}

void VLMDerivedValues::recomputeTaskAggregate(VLMTask* task)
{
    VLMTask::Summary next = task->summary_;
    next.childrenCount = 0;
    next.childrenCountAvailable = 0;
    next.childrenCountCompleted = 0;
    for (TDOObject* o : task->objectsReferencing(task->entity(), VLMTask::ParentIndex)) {
        auto* c = static_cast<VLMTask*>(o);
        ++next.childrenCount;
        if (c->isAvailable())
            ++next.childrenCountAvailable;
        if (c->isCompleted())
            ++next.childrenCountCompleted;
    }
    applySummary(task, task->summary_, next);
}

void VLMDerivedValues::setNextTaskFlag(VLMTask* task, bool on)
{
    if (!task || task->hasBeenDeletedOrInvalidated())
        return;
    VLMTask::Summary next = task->summary_;
    next.nextTaskOfProjectInfo = on;
    applySummary(task, task->summary_, next);
}

namespace {
bool hasRemainingChild(const VLMTask* t)
{
    for (TDOObject* o : t->objectsReferencing(t->entity(), VLMTask::ParentIndex))
        if (static_cast<VLMTask*>(o)->isRemaining())
            return true;
    return false;
}

// The first available action (not a group with remaining children) in outline order.
VLMTask* firstAvailableAction(const VLMTask* container)
{
    for (VLMTask* child : container->children()) {
        if (!child->isRemaining())
            continue;
        if (hasRemainingChild(child)) {
            if (VLMTask* found = firstAvailableAction(child))
                return found;
        } else if (child->isAvailable()) {
            return child;
        }
    }
    return nullptr;
}
} // namespace

void VLMDerivedValues::recomputeProject(VLMProjectInfo* project, TreePass* pass)
{
    VLMProjectInfo::Summary next;
    VLMTask* root = project->task();
    if (root && !root->hasBeenDeletedOrInvalidated()) {
        next.effectiveStatus = root->summary_.effectiveStatus;
        // Counts are of actions: groups with remaining children are not counted themselves.
        std::vector<TDOObject*> stack(root->objectsReferencing(root->entity(), VLMTask::ParentIndex));
        while (!stack.empty()) {
            auto* t = static_cast<VLMTask*>(stack.back());
            stack.pop_back();
            const auto& kids = t->objectsReferencing(t->entity(), VLMTask::ParentIndex);
            if (!hasRemainingChild(t)) {
                next.numberOfAvailableTasks += t->isAvailable();
                next.numberOfDueSoonTasks += t->isDueSoon();
                next.numberOfOverdueTasks += t->isOverdue();
            }
            stack.insert(stack.end(), kids.begin(), kids.end());
        }
        if (next.numberOfAvailableTasks > 0)
            next.nextTask = firstAvailableAction(root);
    }
    if (VLMFolder* folder = project->folder())
        next.folderEffectiveDateHidden = folder->summary_.effectiveDateHidden;
    VLMTask* oldNext = project->summary_.nextTask;
    applySummary(project, project->summary_, next);
    if (oldNext != next.nextTask) {
        // The old next action may have moved into another project that has
        // already made it its next one: projects are recomputed in no order.
        if (oldNext && !oldNext->hasBeenDeletedOrInvalidated()) {
            VLMProjectInfo* owner = oldNext->containingProjectInfo();
            setNextTaskFlag(oldNext, owner && owner != project && owner->summary_.nextTask == oldNext);
        }
        setNextTaskFlag(next.nextTask, true);
    }
    // A pass runs in a full computation, which has every folder marked already.
    if (VLMFolder* folder = project->folder(); folder && !pass)
        dirtyFolders_.insert(folder);
}

void VLMDerivedValues::recomputeFolderAggregate(VLMFolder* folder)
{
    VLMFolder::Summary next = folder->summary_;
    next.childrenCount = 0;
    next.numberOfDueSoonTasks = 0;
    next.numberOfOverdueTasks = 0;
    for (VLMFolder* f : folder->childFolders()) {
        ++next.childrenCount;
        next.numberOfDueSoonTasks += f->summary_.numberOfDueSoonTasks;
        next.numberOfOverdueTasks += f->summary_.numberOfOverdueTasks;
    }
    static const TDOEntity* const pe = VLMModel().entityNamed(VLMProjectInfoEntityName);
    for (TDOObject* o : folder->objectsReferencing(pe, VLMProjectInfo::FolderIndex)) {
        auto* p = static_cast<VLMProjectInfo*>(o);
        ++next.childrenCount;
        next.numberOfDueSoonTasks += p->summary_.numberOfDueSoonTasks;
        next.numberOfOverdueTasks += p->summary_.numberOfOverdueTasks;
    }
    applySummary(folder, folder->summary_, next);
}

void VLMDerivedValues::recomputeTagAggregate(VLMContext* tag)
{
    VLMContext::Summary next = tag->summary_;
    next.childrenCount = static_cast<int>(tag->objectsReferencing(tag->entity(), VLMContext::ParentIndex).size());
    next.availableTaskCount = next.remainingTaskCount = 0;
    next.localNumberOfDueSoonTasks = next.localNumberOfOverdueTasks = 0;
    static const TDOEntity* const le = VLMModel().entityNamed(VLMTaskToTagEntityName);
    QSet<VLMTask*> dueSoon, overdue;
    std::vector<VLMContext*> stack{tag};
    while (!stack.empty()) {
        VLMContext* c = stack.back();
        stack.pop_back();
        for (TDOObject* o : c->objectsReferencing(le, VLMTaskToTag::TagIndex)) {
            VLMTask* t = static_cast<VLMTaskToTag*>(o)->task();
            if (!t)
                continue;
            if (c == tag) {
                next.availableTaskCount += t->isAvailable();
                next.remainingTaskCount += t->isRemaining();
                next.localNumberOfDueSoonTasks += t->isDueSoon();
                next.localNumberOfOverdueTasks += t->isOverdue();
            }
            // An action with a tag and its child tag counts once in the total.
            if (t->isDueSoon())
                dueSoon.insert(t);
            if (t->isOverdue())
                overdue.insert(t);
        }
        for (TDOObject* child : c->objectsReferencing(c->entity(), VLMContext::ParentIndex))
            stack.push_back(static_cast<VLMContext*>(child));
    }
    next.totalNumberOfDueSoonTasks = static_cast<int>(dueSoon.size());
    next.totalNumberOfOverdueTasks = static_cast<int>(overdue.size());
    applySummary(tag, tag->summary_, next);
}

// The counts of the tags not counted again, moved by what changed in their
// actions: each link counts in its own tag, each action once in the totals of
// every tag above one of its tags. An action whose links changed leaves the
// tags it had with the values they counted and joins the ones it has now
// with its values now (a going action joins none).
void VLMDerivedValues::applyTagCountChanges(const QHash<VLMTask*, TagCounted>& counted, const QSet<VLMContext*>& recounted)
{
    std::vector<std::pair<VLMContext*, VLMContext::Summary>> next;
    QHash<VLMContext*, size_t> nextIndex;
    auto summaryOf = [&](VLMContext* tag) -> VLMContext::Summary& {
        auto at = nextIndex.find(tag);
        if (at == nextIndex.end()) {
            at = nextIndex.insert(tag, next.size());
            next.emplace_back(tag, tag->summary_);
        }
        return next[*at].second;
    };
    auto bit = [](uint8_t values, uint8_t b) { return int((values & b) != 0); };
    // Adds (sign 1) or takes out (sign -1) an action's part in the counts of `tags`.
    std::vector<VLMContext*> above;
    auto count = [&](const std::vector<VLMContext*>& tags, uint8_t values, int sign) {
        above.clear();
        for (VLMContext* tag : tags) {
            // A deleted tag's parent is counted again, and with it every tag above.
            if (tag->hasBeenDeletedOrInvalidated())
                continue;
            if (!recounted.contains(tag)) {
                VLMContext::Summary& s = summaryOf(tag);
                s.availableTaskCount += sign * bit(values, CountedAvailable);
                s.remainingTaskCount += sign * bit(values, CountedRemaining);
                s.localNumberOfDueSoonTasks += sign * bit(values, CountedDueSoon);
                s.localNumberOfOverdueTasks += sign * bit(values, CountedOverdue);
            }
            for (VLMContext* a = tag; a; a = a->parent())
                if (std::find(above.begin(), above.end(), a) == above.end())
                    above.push_back(a);
        }
        if (!(values & (CountedDueSoon | CountedOverdue)))
            return;
        for (VLMContext* a : above) {
            if (recounted.contains(a))
                continue;
            VLMContext::Summary& s = summaryOf(a);
            s.totalNumberOfDueSoonTasks += sign * bit(values, CountedDueSoon);
            s.totalNumberOfOverdueTasks += sign * bit(values, CountedOverdue);
        }
    };
    std::vector<VLMContext*> now;
    for (auto it = counted.constBegin(); it != counted.constEnd(); ++it) {
        VLMTask* task = it.key();
        const TagCounted& before = it.value();
        const bool gone = task->hasBeenDeletedOrInvalidated();
        if (!before.linksChanged && gone)
            continue;
        const uint8_t after = gone ? 0 : tagCountedValues(task);
        if (!before.linksChanged) {
            if (before.values == after)
                continue;
            now = linkedTags(task);
            count(now, before.values, -1);
            count(now, after, 1);
            continue;
        }
        now = gone ? std::vector<VLMContext*>{} : linkedTags(task);
        count(before.tags, before.values, -1);
        count(now, after, 1);
    }
    for (auto& [tag, s] : next)
        applySummary(tag, tag->summary_, s);
}

void VLMDerivedValues::setTimeBoundary(VLMTask* task, VLMTime boundary)
{
    if (task->timeBoundary_ == boundary)
        return;
    if (task->timeBoundary_ != VLMNoTime) {
        auto range = timeBoundaries_.equal_range(task->timeBoundary_);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == task) {
                timeBoundaries_.erase(it);
                break;
            }
    }
    task->timeBoundary_ = boundary;
    if (boundary != VLMNoTime)
        timeBoundaries_.emplace(boundary, task);
}

QDateTime VLMDerivedValues::nextTimeBoundary() const
{
    return timeBoundaries_.empty() ? QDateTime() : VLMDateFromTime(timeBoundaries_.begin()->first);
}

void VLMDerivedValues::scheduleTimeBoundary()
{
    if (!schedulesTimeBoundaries_)
        return;
    const VLMTime next = timeBoundaries_.empty() ? VLMNoTime : timeBoundaries_.begin()->first;
    if (next == scheduledBoundary_ && boundaryTimer_.isPending())
        return;
    boundaryTimer_.cancel();
    scheduledBoundary_ = next;
    if (next == VLMNoTime)
        return;
    const double seconds = std::max<double>(0.0, double(next - context_.now().toMSecsSinceEpoch()) / 1000.0);
    // Long waits are re-armed in steps so a changed clock (sleep, time zone) is noticed.
    boundaryTimer_ = platform::RunLoop::performAfterDelay(std::min(seconds, 3600.0) + 0.001, [this] {
        scheduledBoundary_ = VLMNoTime;
        noteTimeChanged();
    });
}

void VLMDerivedValues::markPassedTimeBoundaries()
{
    const VLMTime nowMs = context_.now().toMSecsSinceEpoch();
    // Boundaries only lie ahead: when "now" moves back (the clock was set
    // back, a fixed reference date moved), values computed for the later
    // moment no longer hold and nothing is scheduled to undo them.
    if (lastUpdateNow_ != VLMNoTime && nowMs < lastUpdateNow_)
        allDirty_ = true;
    while (!timeBoundaries_.empty() && timeBoundaries_.begin()->first <= nowMs) {
        VLMTask* task = timeBoundaries_.begin()->second;
        timeBoundaries_.erase(timeBoundaries_.begin());
        task->timeBoundary_ = VLMNoTime;
        dirtyTaskRoots_.insert(task);
    }
}

void VLMDerivedValues::noteTimeChanged()
{
    markPassedTimeBoundaries();
    context_.processPendingChanges();
    scheduleTimeBoundary();
}

void VLMDerivedValues::update()
{
    lastRecomputedTaskCount_ = 0;
    Thresholds t;
    t.now = context_.now().toMSecsSinceEpoch();
    lastUpdateNow_ = t.now;
    t.intervalMs = context_.dueSoonInterval() * 1000;
    t.wholeDays = context_.dueSoonGranularity() == 1;
    if (t.wholeDays && !(t.now >= today_.first && t.now < today_.second)) {
        // The local day of now, kept while now stays in it: a local-time
        // conversion costs a time-zone look-up, and most updates fall on the
        // day of the last one.
        const QDate day = QDateTime::fromMSecsSinceEpoch(t.now).toLocalTime().date();
        today_ = {day.startOfDay().toMSecsSinceEpoch(), day.addDays(1).startOfDay().toMSecsSinceEpoch()};
        if (!(t.now >= today_.first && t.now < today_.second)) {
            const VLMTime start = startOfLocalDay(t.now); // a day whose bounds cannot be told: not kept
            today_ = {start, start};
        }
    }
    t.dueSoonBefore = (t.wholeDays ? today_.first : t.now) + t.intervalMs;

    fullRecompute_ = allDirty_;
    if (allDirty_) {
        allDirty_ = false;
        for (TDOObject* o : context_.registeredObjects(VLMFolderEntityName)) {
            auto* f = static_cast<VLMFolder*>(o);
            dirtyFolders_.insert(f);
            if (!f->parent())
                dirtyFolderTrees_.insert(f);
        }
        for (TDOObject* o : context_.registeredObjects(VLMContextEntityName)) {
            auto* c = static_cast<VLMContext*>(o);
            dirtyTags_.insert(c);
            if (!c->parent())
                dirtyTagTrees_.insert(c);
        }
        for (TDOObject* o : context_.registeredObjects(VLMTaskEntityName))
            if (!static_cast<VLMTask*>(o)->parent())
                dirtyTaskRoots_.insert(static_cast<VLMTask*>(o));
        for (TDOObject* o : context_.registeredObjects(VLMProjectInfoEntityName))
            dirtyProjects_.insert(static_cast<VLMProjectInfo*>(o));
    }
    if (dirtyFolderTrees_.isEmpty() && dirtyTagTrees_.isEmpty() && dirtyTaskRoots_.isEmpty()
        && dirtyTaskAggregates_.isEmpty() && dirtyProjects_.isEmpty() && dirtyFolders_.isEmpty() && dirtyTags_.isEmpty()
        && countedByTags_.isEmpty()) {
        fullRecompute_ = false;
        return;
    }

    // Folders, then tags, top-down: actions read both. A dirty tree inside
    // another dirty tree is recomputed with it.
    auto eachTopmost = [](auto& dirty, auto recompute) {
        const auto roots = std::exchange(dirty, {});
        for (auto* object : roots) {
            if (object->hasBeenDeletedOrInvalidated())
                continue;
            bool covered = false;
            for (auto* p = object->parent(); p && !covered; p = p->parent())
                covered = roots.contains(p);
            if (!covered)
                recompute(object);
        }
    };
    eachTopmost(dirtyFolderTrees_, [this](VLMFolder* f) { recomputeFolderTree(f); });
    eachTopmost(dirtyTagTrees_, [this](VLMContext* c) { recomputeTagTree(c); });
    // Actions: each dirty subtree once, from its topmost dirty action down.
    if (const QSet<VLMTask*> roots = std::exchange(dirtyTaskRoots_, {}); !recomputeTaskTreesConcurrently(roots, t)) {
        for (VLMTask* task : roots) {
            if (task->hasBeenDeletedOrInvalidated())
                continue;
            bool covered = false;
            for (VLMTask* p = task->parent(); p && !covered; p = p->parent())
                covered = roots.contains(p);
            if (covered)
                continue;
            bool sequential = false;
            bool earlierRemaining = false;
            if (VLMTask* parent = task->parent()) {
                sequential = isSequentialContainer(parent);
                if (sequential) {
                    for (VLMTask* sibling : parent->children()) {
                        if (sibling == task)
                            break;
                        earlierRemaining = earlierRemaining || sibling->isRemaining();
                    }
                }
            }
            recomputeTaskTree(task, t, sequential, earlierRemaining);
        }
    }
    for (VLMTask* task : std::exchange(dirtyTaskAggregates_, {}))
        if (!task->hasBeenDeletedOrInvalidated())
            recomputeTaskAggregate(task);
    for (VLMProjectInfo* p : std::exchange(dirtyProjects_, {}))
        if (!p->hasBeenDeletedOrInvalidated())
            recomputeProject(p);
    // Folders and tags sum their children: deepest first, each ancestor after its children.
    {
        QSet<VLMFolder*> all;
        for (VLMFolder* f : std::exchange(dirtyFolders_, {}))
            for (VLMFolder* a = f->hasBeenDeletedOrInvalidated() ? nullptr : f; a && !all.contains(a); a = a->parent())
                all.insert(a);
        std::vector<std::pair<int, VLMFolder*>> ordered;
        for (VLMFolder* f : all)
            ordered.emplace_back(depthOf(f), f);
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [depth, f] : ordered)
            recomputeFolderAggregate(f);
    }
    {
        // Tags whose place, status or child tags changed (and every link
        // while loading) are counted again; the others take their actions'
        // changes, of values and of links.
        QSet<VLMContext*> all;
        for (VLMContext* c : std::exchange(dirtyTags_, {}))
            for (VLMContext* a = c->hasBeenDeletedOrInvalidated() ? nullptr : c; a && !all.contains(a); a = a->parent())
                all.insert(a);
        const QHash<VLMTask*, TagCounted> counted = std::exchange(countedByTags_, {});
        std::vector<std::pair<int, VLMContext*>> ordered;
        for (VLMContext* c : all)
            ordered.emplace_back(depthOf(c), c);
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [depth, c] : ordered)
            recomputeTagAggregate(c);
        if (!fullRecompute_)
            applyTagCountChanges(counted, all);
    }
    fullRecompute_ = false;
    if (!context_.isLoading())
        scheduleTimeBoundary();
}

