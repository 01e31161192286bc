// Alarms: the action an alarm belongs to, when it fires, and what it says.
#include "VellocModel/Objects/VLMAlarm.h"

#include "TesselFoundation/VLPreference.h"
#include "TesselFoundation/VLRelativeDateFormatter.h"
#include "TesselFoundation/VLTimeSpanFormatter.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/TesselDataObjects/TDOEditingContext.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>
#include <cmath>

namespace {

// Creates alarms for actions, works out when they fire and puts them into words. An alarm stores
// its kind with a date or an offset; the moment it fires is computed on each request, so a
// relative alarm follows its action's dates. baseFireDate() picks that moment, with a snooze ahead
// of the kind, and nextFireDate() moves a past one forward by the repeat interval. Intervals and
// offsets are in seconds, while date arithmetic is done in milliseconds.
constexpr double minimumSnoozeInterval = 60;
constexpr double maximumSnoozeInterval = 7 * 24 * 3600;

bool isRelativeKind(const QString& kind)
{
    return kind == VLMAlarmKindDueRelative || kind == VLMAlarmKindDeferRelative || kind == VLMAlarmKindPlannedRelative;
}

// The insert functions need the action's editing context to create the alarm in, so an action
// without one is refused, as is a deleted one.
bool canHoldAlarm(const VLMTask* task)
{
    return task && task->editingContext() && !task->hasBeenDeletedOrInvalidated();
}

// Callers must have passed canHoldAlarm() first, since the task and its context are used
// unchecked. Only kind and task are set; the date or offset is the caller's part.
VLMAlarm* insertAlarm(VLMTask* task, const QString& kind)
{
    auto* alarm = static_cast<VLMAlarm*>(task->editingContext()->insertNewObjectForEntityForName(VLMAlarmEntityName));
    if (!alarm)
        return nullptr;
    alarm->setStoredValue(VLMAlarm::KindIndex, kind);
    alarm->setStoredValue(VLMAlarm::TaskIndex, TDOObject::referenceVariant(task));
    return alarm;
}

QString spanText(double seconds)
{
    VLTimeSpanFormatter formatter;
    formatter.setUsesVerboseFormat(true);
    // The sign is dropped because the words "before" and "after" around the span carry it.
    return formatter.stringForTimeSpan(std::fabs(seconds));
}

} // namespace

VLMTask* VLMAlarm::task() const { return static_cast<VLMTask*>(referenceValue(TaskIndex)); }

bool VLMAlarm::isKnownKind() const
{
    const QString k = kind();
    return k == VLMAlarmKindAbsolute || isRelativeKind(k);
}

VLMAlarm* VLMAlarm::insertAbsoluteAlarmForTask(VLMTask* task, const QDateTime& date)
{
    if (!canHoldAlarm(task) || !date.isValid())
        return nullptr;
    VLMAlarm* alarm = insertAlarm(task, VLMAlarmKindAbsolute);
    if (alarm)
        alarm->setStoredValue(FireDateIndex, date);
    return alarm;
}

VLMAlarm* VLMAlarm::insertRelativeAlarmForTask(VLMTask* task, const QString& kind, double offset)
{
    // An infinite or NaN offset must not be stored, as baseFireDate() later rounds it to whole
    // milliseconds.
    if (!canHoldAlarm(task) || !isRelativeKind(kind) || !std::isfinite(offset))
        return nullptr;
    VLMAlarm* alarm = insertAlarm(task, kind);
    if (alarm && offset != 0)
        alarm->setStoredValue(FireOffsetIndex, offset);
    return alarm;
}

double VLMAlarm::snoozeInterval()
{
    const double seconds = VLPreference::preferenceForKey(VLMAlarmSnoozeIntervalPreferenceKey, VLMAlarmDefaultSnoozeInterval)
                               ->doubleValue();
    // Tested before the clamp because NaN compares false with both limits and would pass through
    // it. A finite 10 becomes 60, and anything above a week becomes 604800.
    if (!std::isfinite(seconds))
        return VLMAlarmDefaultSnoozeInterval;
    return std::clamp(seconds, minimumSnoozeInterval, maximumSnoozeInterval);
}

VLMAlarm* VLMAlarm::initSnoozedAlarmForTask(VLMTask* task)
{
    if (!canHoldAlarm(task))
        return nullptr;
    const QDateTime until = task->editingContext()->now().addMSecs(qint64(snoozeInterval() * 1000));
    VLMAlarm* alarm = nullptr;
    // An alarm already snoozed is used again, so snoozing twice moves the one alarm instead of
    // adding a second.
    for (VLMAlarm* a : task->alarms()) {
        if (a->isSnoozed()) {
            alarm = a;
            break;
        }
    }
    if (!alarm)
        alarm = insertAlarm(task, VLMAlarmKindAbsolute);
    if (!alarm)
        return nullptr;
    alarm->setStoredValue(FireDateIndex, until);
    alarm->setStoredValue(SnoozeDateIndex, until);
    return alarm;
}

QDateTime VLMAlarm::baseFireDate() const
{
    // The snooze date replaces the kind's own date, including for relative alarms.
    if (isSnoozed())
        return snoozeDate();
    const QString k = kind();
    if (k == VLMAlarmKindAbsolute)
        return fireDate();
    const VLMTask* t = task();
    // An alarm of unknown kind, or a relative one without an action, has no date and so never
    // fires.
    if (!t || !isRelativeKind(k))
        return {};
    // The last branch can stand for planned without a test because isRelativeKind() has let only
    // three kinds through.
    const QDateTime anchor = k == VLMAlarmKindDueRelative     ? t->effectiveDateDue()
                             : k == VLMAlarmKindDeferRelative ? t->effectiveDateToStart()
                                                              : t->effectiveDatePlanned();
    if (!anchor.isValid())
        return {};
    // A negative offset lies before the anchor: due at 17:00 with -900 gives 16:45.
    return anchor.addMSecs(qint64(std::llround(fireOffset() * 1000)));
}

QDateTime VLMAlarm::nextFireDate(const QDateTime& now) const
{
    const QDateTime base = baseFireDate();
    if (!base.isValid())
        return {};
    // A date equal to now still counts as to come.
    if (base >= now)
        return base;
    // A snoozed alarm fires once, so its repeat is ignored. The test below is written as a
    // negation so that NaN fails it too, and it keeps the step at 60000 or more, which rules out a
    // division by zero.
    const double interval = isSnoozed() ? 0 : repeatInterval();
    // Repeating more often than once a minute would only flood the person.
    if (!(interval >= 60) || !std::isfinite(interval))
        return {};
    const qint64 step = qint64(interval * 1000);
    const qint64 behind = base.msecsTo(now);
    // Rounds up to whole steps. With a base of 09:00, an hourly repeat and now at 10:30, behind is
    // 5400000 and step 3600000, giving 2 steps and 11:00. At exactly 10:00 it gives 1 step, so the
    // result is now itself.
    const qint64 steps = (behind + step - 1) / step;
    return base.addMSecs(steps * step);
}

QString VLMAlarm::summaryText() const
{
    if (isSnoozed())
        return VLMTr::tr("Snoozed until %1").arg(VLRelativeDateFormatter::humanReadableDateAndTimeString(snoozeDate()));
    const QString k = kind();
    if (k == VLMAlarmKindAbsolute)
        return fireDate().isValid() ? VLRelativeDateFormatter::humanReadableDateAndTimeString(fireDate()) : QString();
    const double offset = fireOffset();
    // Offsets of less than half a minute either way use the "When" wording: -29 reads "When due",
    // while -30 takes the "before" form.
    const bool at = std::fabs(offset) < 30; // shown to the minute
    const bool before = offset < 0;
    if (k == VLMAlarmKindDueRelative) {
        if (at)
            return VLMTr::tr("When due");
        return before ? VLMTr::tr("%1 before due").arg(spanText(offset)) : VLMTr::tr("%1 after due").arg(spanText(offset));
    }
    if (k == VLMAlarmKindDeferRelative) {
        if (at)
            return VLMTr::tr("When available");
        return before ? VLMTr::tr("%1 before available").arg(spanText(offset))
                      : VLMTr::tr("%1 after available").arg(spanText(offset));
    }
    if (k == VLMAlarmKindPlannedRelative) {
        if (at)
            return VLMTr::tr("When planned");
        return before ? VLMTr::tr("%1 before planned").arg(spanText(offset))
                      : VLMTr::tr("%1 after planned").arg(spanText(offset));
    }
    // Unknown kinds still get a text, although baseFireDate() gives them no date.
    return VLMTr::tr("Unknown notification");
}

QString VLMTask::alarmsSummaryText() const
{
    const std::vector<VLMAlarm*> list = alarms();
    if (list.empty())
        return {};
    const QString first = list.front()->summaryText();
    if (list.size() == 1)
        return first;
    // Three alarms give the first one's text followed by "and 2 more". The first is whichever
    // alarms() lists first, not necessarily the next to fire.
    return VLMTr::tr("%1 and %n more", nullptr, int(list.size() - 1)).arg(first);
}
