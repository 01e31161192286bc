#pragma once
// What a forecast day holds, read from the day index: the actions and
// projects of each of its sections, and its counts. The sidebar's day nodes,
// the forecast content and the forecast coordinator all read through one of
// these, so a day's badge and the rows below it never disagree.
//
// Sections (by the day node's kind, see VLMForecastDayNode.h):
//   past     Past Due (due before today), Planned (planned before today)
//   today    Calendar, Due, Planned, Deferred Until, and the forecast tag's
//            items (actions tagged with it or a tag below it that are not
//            already on today by a date)
//   a day    Calendar, Due, Planned, Deferred Until
//   future   Due, Planned, Deferred Until (any day after the grid)
// An action is in scope when it lies within the window's focus (the focused
// projects and folders; none: everything, the inbox included) and is not on
// hold through its project, unless the database setting
// ForecastIncludesOnHoldProjects includes those.

#include <QDate>
#include <QString>
#include <vector>

#include "VellocModel/Forecast/VLMForecastDayIndex.h"
#include "VellocModel/Forecast/VLMForecastDayNode.h"
#include "VellocModel/TesselDataObjects/TDOPredicate.h"

class TDOObject;
class VLMEditingContext;
class VLMTask;

class VLMForecastDayContents {
public:
    explicit VLMForecastDayContents(VLMEditingContext* editingContext);

    VLMEditingContext* editingContext() const { return context_; }
    VLMForecastDayIndex* index() const { return index_; }

    // Projects (either object) and folders; anything else is left out.
    void setFocusedObjects(const std::vector<TDOObject*>& projectsAndFolders);
    const std::vector<TDOObject*>& focusedObjects() const { return focused_; }
    // Whether today lists the forecast tag's items (the window's choice; on by default).
    void setShowsForecastTag(bool shows) { showsForecastTag_ = shows; }
    bool showsForecastTag() const { return showsForecastTag_; }

    // Within the focus and not left out for being on hold.
    bool isInScope(const VLMTask* task) const { return isInScope(task, includesOnHoldProjects()); }

    // The section's actions (projects by their root actions), in scope, in
    // the section's order: the day's custom order of the section
    // (VLMForecastCustomOrder.h) first, the rest by the section's date and
    // time, then in outline order (the forecast tag's: outline order). With
    // remainingOnly, completed and dropped ones are left out.
    // The calendar section holds no actions.
    // `sorted` false leaves them in no particular order (what counting needs).
    std::vector<VLMTask*> tasksInSection(const VLMForecastDaySectionNode& section, bool remainingOnly,
                                         bool sorted = true) const;
    // Whether the section keeps a custom order: those of a single day (not
    // the past or the future), but not the calendar's.
    static bool keepsCustomOrder(const VLMForecastDaySectionNode& section);
    // The forecast tag's actions on `today`, in outline order.
    std::vector<VLMTask*> taggedTasks(const QDate& today, bool remainingOnly) const;
    // The rows for actions: a project's root action stands for its project.
    static std::vector<TDOObject*> rowObjects(const std::vector<VLMTask*>& tasks);

    // The day's counts (remaining items in scope); `eventCount` is how many
    // calendar events the day shows (they count for hasContent only).
    VLMForecastDayCounts counts(const VLMForecastDayNode& node, int eventCount) const;

    // The local days on which the forecast shows the object (an action, or a
    // project by either object): its due, planned and defer days, or, for an
    // action placed by none of them, the days of its effective due and planned
    // dates; `today` when it carries the forecast tag. Empty for other objects.
    std::vector<QDate> daysShowingObject(const TDOObject* object, const QDate& today) const;

private:
    bool includesOnHoldProjects() const;
    bool isInScope(const VLMTask* task, bool includesOnHold) const;
    static bool dateKindOfSection(const QString& sectionKind, VLMForecastDayIndex::DateKind& kind);
    bool isTagged(const VLMTask* task) const;
    void applyCustomOrder(const VLMForecastDaySectionNode& section, std::vector<VLMTask*>& tasks) const;

    VLMEditingContext* context_;
    VLMForecastDayIndex* index_;
    std::vector<TDOObject*> focused_;
    TDOPredicatePtr focusPredicate_;
    bool showsForecastTag_ = true;
};
