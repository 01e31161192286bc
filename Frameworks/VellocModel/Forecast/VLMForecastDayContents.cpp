/*
 * Answers what a forecast section holds and what a day's badge shows by filtering the day index at
 * the time of the call; no result is kept between calls. A dated section becomes a date kind plus
 * the node's day range, which tasksInSection walks in the index, while the tagged section walks
 * the tag tree instead. Both paths pass through isInScope, which applies the focus and the on-hold
 * setting, and sorting comes last, ending with the custom order. The counts run over the same
 * sections without sorting, so they rest on the same filter as the rows.
 */
#include "VellocModel/Forecast/VLMForecastDayContents.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Forecast/VLMForecastCustomOrder.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The task's own date, not its effective one. For a task the index has placed under this kind the
// two are equal, so sorting by it matches the day the task is on.
QDateTime ownDate(const VLMTask* task, VLMForecastDayIndex::DateKind kind)
{
    switch (kind) {
    case VLMForecastDayIndex::Due: return task->dateDue();
    case VLMForecastDayIndex::Planned: return task->datePlanned();
    case VLMForecastDayIndex::Defer: return task->dateToStart();
    }
    return {};
}

// Walks depth first: a tag's own tasks, then its child tags. `seen` spans the whole walk, so a
// task carrying both a tag and one of its child tags is collected once, where it is first met.
void collectTaggedTasks(const VLMContext* tag, std::vector<VLMTask*>& out, std::unordered_set<const VLMTask*>& seen,
                        std::unordered_set<const VLMContext*>& visited)
{
    // The insert marks the tag as visited, which ends the walk if the tags ever form a loop. A
    // deleted tag also cuts off everything below it.
    if (!tag || tag->hasBeenDeletedOrInvalidated() || !visited.insert(tag).second)
        return;
    for (VLMTask* task : tag->orderedTasks())
        if (task && !task->hasBeenDeletedOrInvalidated() && seen.insert(task).second)
            out.push_back(task);
    for (const VLMContext* child : tag->childTags())
        collectTaggedTasks(child, out, seen, visited);
}

} // namespace

VLMForecastDayContents::VLMForecastDayContents(VLMEditingContext* editingContext)
    : context_(editingContext), index_(VLMForecastDayIndex::forEditingContext(editingContext))
{
}

// Reduces each object to the project or folder it stands for, so a project passed both as its root
// task and as its project info makes one entry. Objects that stand for neither, deleted ones and
// repeats are dropped; the rest keep their order.
void VLMForecastDayContents::setFocusedObjects(const std::vector<TDOObject*>& projectsAndFolders)
{
    std::vector<TDOObject*> focused;
    QStringList identifiers;
    for (TDOObject* object : projectsAndFolders) {
        TDOObject* section = nullptr;
        if (auto* task = dynamic_cast<VLMTask*>(object))
            section = task->projectInfo();
        else if (dynamic_cast<VLMProjectInfo*>(object) || dynamic_cast<VLMFolder*>(object))
            section = object;
        if (!section || section->hasBeenDeletedOrInvalidated()
            || std::find(focused.begin(), focused.end(), section) != focused.end())
            continue;
        focused.push_back(section);
        identifiers << section->persistentIdentifier();
    }
    // A null predicate means no focus, so it has to go with an empty list. If everything passed in
    // was dropped above, the scope is therefore the whole database, not nothing.
    focused_ = std::move(focused);
    focusPredicate_ = focused_.empty() ? nullptr : VLMPerspectiveTaskInProjectsPredicate(identifiers, context_);
}

// Without a context or its settings, on-hold projects count as included.
bool VLMForecastDayContents::includesOnHoldProjects() const
{
    const VLMSettingWrapper* settings = context_ ? context_->settingWrapper() : nullptr;
    return !settings || settings->boolForKey(VLMSettingForecastIncludesOnHoldProjects);
}

// Takes the on-hold setting as an argument so that a loop over many tasks reads it once. A task
// without a containing project cannot be left out for being on hold.
bool VLMForecastDayContents::isInScope(const VLMTask* task, bool includesOnHold) const
{
    if (!task || task->hasBeenDeletedOrInvalidated())
        return false;
    if (focusPredicate_ && !focusPredicate_->evaluateWithObject(task))
        return false;
    if (!includesOnHold) {
        const VLMProjectInfo* project = task->containingProjectInfo();
        if (project && project->effectiveStatus() == VLMStatusInactive)
            return false;
    }
    return true;
}

// Past due and due share one date kind; what separates them is the day range of the node they
// belong to. For the calendar and tagged kinds this answers false and leaves `kind` unset, so
// callers must test the result first.
bool VLMForecastDayContents::dateKindOfSection(const QString& sectionKind, VLMForecastDayIndex::DateKind& kind)
{
    if (sectionKind == VLMForecastDaySectionKindPastDue || sectionKind == VLMForecastDaySectionKindDue)
        kind = VLMForecastDayIndex::Due;
    else if (sectionKind == VLMForecastDaySectionKindPlanned)
        kind = VLMForecastDayIndex::Planned;
    else if (sectionKind == VLMForecastDaySectionKindDeferred)
        kind = VLMForecastDayIndex::Defer;
    else
        return false;
    return true;
}

std::vector<VLMTask*> VLMForecastDayContents::tasksInSection(const VLMForecastDaySectionNode& section,
                                                             bool remainingOnly, bool sorted) const
{
    const VLMForecastDayNode* node = section.parentDayNode();
    if (!node || !index_)
        return {};
    // Handled before the date kinds because dateKindOfSection refuses it. taggedTasks answers in
    // outline order whatever `sorted` says; the flag only decides whether the custom order is
    // applied on top.
    if (section.kind() == VLMForecastDaySectionKindTagged) {
        if (!showsForecastTag_)
            return {};
        std::vector<VLMTask*> tasks = taggedTasks(node->today(), remainingOnly);
        if (sorted)
            applyCustomOrder(section, tasks);
        return tasks;
    }
    VLMForecastDayIndex::DateKind kind;
    if (!dateKindOfSection(section.kind(), kind))
        return {};
    std::vector<VLMTask*> tasks;
    const bool includesOnHold = includesOnHoldProjects();
    // A task has at most one day per kind in the index, so no task is pushed twice even over an
    // unbounded range. Within a day the set has no defined order, hence the sorting below.
    index_->forEachDay(kind, node->firstDay(), node->lastDay(), [&](const QDate&, const QSet<VLMTask*>& onDay) {
        for (VLMTask* task : onDay)
            if ((!remainingOnly || task->isRemaining()) && isInScope(task, includesOnHold))
                tasks.push_back(task);
    });
    if (!sorted)
        return tasks;
    // The outline sort must come first: the stable sort by date then leaves tasks with equal times
    // in outline order. With A at 9:00, B at 9:00 and C at 8:00 in the outline order A, B, C, the
    // result is C, A, B.
    tasks = VLMSortedByRankPath(tasks, VLMRankPathSortingContainersFirst);
    std::stable_sort(tasks.begin(), tasks.end(),
                     [kind](const VLMTask* a, const VLMTask* b) { return ownDate(a, kind) < ownDate(b, kind); });
    // Has to run last, since rows the stored order does not name keep the order they arrive in.
    applyCustomOrder(section, tasks);
    return tasks;
}

bool VLMForecastDayContents::keepsCustomOrder(const VLMForecastDaySectionNode& section)
{
    const VLMForecastDayNode* node = section.parentDayNode();
    if (!node || section.kind() == VLMForecastDaySectionKindCalendar)
        return false;
    const VLMForecastDayNodeKind kind = node->kind();
    return kind == VLMForecastDayNodeKindToday || kind == VLMForecastDayNodeKindCurrentWeek
        || kind == VLMForecastDayNodeKindComingWeeks;
}

void VLMForecastDayContents::applyCustomOrder(const VLMForecastDaySectionNode& section, std::vector<VLMTask*>& tasks) const
{
    // This check also covers a section without a day node, so the node can be dereferenced below.
    // The kinds it lets through are single days, which is why firstDay alone identifies the stored
    // order.
    if (keepsCustomOrder(section))
        VLMForecastCustomOrder::applyOrder(
            VLMForecastCustomOrder::orderForSection(context_, section.parentDayNode()->firstDay(), section.kind()), tasks);
}

// Climbs from each of the task's tags to the root, so a task tagged with a descendant of the
// forecast tag counts too. It is the upward counterpart of collectTaggedTasks, for one task. The
// task must not be null.
bool VLMForecastDayContents::isTagged(const VLMTask* task) const
{
    const VLMContext* blessed = context_ ? context_->blessedTag() : nullptr;
    if (!blessed)
        return false;
    for (const VLMContext* tag : task->orderedTags())
        for (const VLMContext* t = tag; t; t = t->parent())
            if (t == blessed)
                return true;
    return false;
}

std::vector<VLMTask*> VLMForecastDayContents::taggedTasks(const QDate& today, bool remainingOnly) const
{
    const VLMContext* blessed = context_ ? context_->blessedTag() : nullptr;
    if (!blessed)
        return {};
    std::vector<VLMTask*> candidates;
    std::unordered_set<const VLMTask*> seen;
    std::unordered_set<const VLMContext*> visited;
    collectTaggedTasks(blessed, candidates, seen, visited);
    std::vector<VLMTask*> tasks;
    const bool includesOnHold = includesOnHoldProjects();
    for (VLMTask* task : candidates) {
        if ((remainingOnly && !task->isRemaining()) || !isInScope(task, includesOnHold))
            continue;
        // Already on today by one of its dates: it is listed there.
        bool onToday = false;
        // Stops at the first date kind that matches. A tagged action due tomorrow stays in and so
        // appears on both days, while one deferred until today is dropped. A date overridden by an
        // ancestor gives an invalid day, which does not match.
        for (int k = 0; k < VLMForecastDayIndex::DateKindCount && !onToday; ++k)
            onToday = VLMForecastDayIndex::placementDay(task, VLMForecastDayIndex::DateKind(k)) == today;
        if (!onToday)
            tasks.push_back(task);
    }
    // The candidates came in tag order, so they are put into outline order here.
    return VLMSortedByRankPath(tasks, VLMRankPathSortingContainersFirst);
}

// Keeps length and order: row i stands for tasks[i].
std::vector<TDOObject*> VLMForecastDayContents::rowObjects(const std::vector<VLMTask*>& tasks)
{
    std::vector<TDOObject*> rows;
    rows.reserve(tasks.size());
    for (VLMTask* task : tasks) {
        if (VLMProjectInfo* project = task->projectInfo())
            rows.push_back(project);
        else
            rows.push_back(task);
    }
    return rows;
}

VLMForecastDayCounts VLMForecastDayContents::counts(const VLMForecastDayNode& node, int eventCount) const
{
    VLMForecastDayCounts counts;
    // A set, because one task can be in several sections of the day. A task both due and planned
    // adds one to the badge; totalDueCount is raised only by the due sections.
    std::unordered_set<const VLMTask*> items;
    for (const auto& section : node.sections()) {
        const bool due = section->kind() == VLMForecastDaySectionKindDue || section->kind() == VLMForecastDaySectionKindPastDue;
        for (const VLMTask* task : tasksInSection(*section, true, false)) {
            items.insert(task);
            if (!due)
                continue;
            ++counts.totalDueCount;
            // An overdue task is not counted as due soon as well, so the two counts do not
            // overlap.
            if (task->isOverdue())
                ++counts.overdueCount;
            else if (task->isDueSoon())
                ++counts.dueSoonCount;
        }
    }
    const VLMSettingWrapper* settings = context_ ? context_->settingWrapper() : nullptr;
    const bool onlyDue = settings && settings->boolForKey(VLMSettingForecastStatusBadgeCountsOnlyDueItems);
    counts.badgeCount = onlyDue ? unsigned(counts.totalDueCount) : unsigned(items.size());
    // The kind follows the due counts even when the number includes other items: five planned
    // tasks and one overdue one give a badge of 6 of the overdue kind.
    if (counts.badgeCount == 0)
        counts.badgeKind = VLMForecastBadgeKindNone;
    else if (counts.overdueCount > 0)
        counts.badgeKind = VLMForecastBadgeKindOverdue;
    else if (counts.dueSoonCount > 0)
        counts.badgeKind = VLMForecastBadgeKindDueSoon;
    else
        counts.badgeKind = VLMForecastBadgeKindPlain;
    // A day with only calendar events has content but a badge count of 0.
    counts.hasContent = !items.empty() || eventCount > 0;
    return counts;
}

// Looks at dates and tags only; focus, on-hold state and completion are not checked here. `add`
// skips invalid days and repeats, so an action due and planned on the same day yields that day
// once.
std::vector<QDate> VLMForecastDayContents::daysShowingObject(const TDOObject* object, const QDate& today) const
{
    const VLMTask* task = dynamic_cast<const VLMTask*>(object);
    if (const auto* project = dynamic_cast<const VLMProjectInfo*>(object))
        task = project->task();
    if (!task || task->hasBeenDeletedOrInvalidated())
        return {};
    std::vector<QDate> days;
    auto add = [&](const QDate& day) {
        if (day.isValid() && std::find(days.begin(), days.end(), day) == days.end())
            days.push_back(day);
    };
    for (int k = 0; k < VLMForecastDayIndex::DateKindCount; ++k)
        add(VLMForecastDayIndex::placementDay(task, VLMForecastDayIndex::DateKind(k)));
    // Used only when no date of its own places the task. An action whose sole date is its
    // project's due date gets the project's due day; an effective defer date is not considered.
    if (days.empty()) {
        // Shown under the container whose date it takes.
        for (const QDateTime& date : {task->effectiveDateDue(), task->effectiveDatePlanned()})
            if (date.isValid())
                add(date.toLocalTime().date());
    }
    if (showsForecastTag_ && isTagged(task))
        add(today);
    return days;
}
