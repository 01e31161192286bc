#pragma once
// An alarm of an action, set by the person: when it fires and what it says
// about itself. Delivering it belongs to the notification code (the model's
// Notifications/ lists what should be notified; the application delivers).
//
// Kinds (the stored "kind"):
//   "absolute"          fires at fireDate
//   "due-relative"      fires fireOffset seconds after the action's effective
//   "defer-relative"    due, defer or planned date (a negative offset: before
//   "planned-relative"  it); no date, no firing
// A positive repeatInterval (seconds) fires again that long after each firing
// until the action is no longer remaining. snoozeDate is set on the alarm that
// snoozing makes (initSnoozedAlarmForTask): it fires then. An alarm of a kind
// this version does not know is kept as it is and never fires.

#include "VellocModel/Objects/VLMObject.h"

#include <optional>

class VLMTask;

inline const QString VLMAlarmKindAbsolute = QStringLiteral("absolute");
inline const QString VLMAlarmKindDueRelative = QStringLiteral("due-relative");
inline const QString VLMAlarmKindDeferRelative = QStringLiteral("defer-relative");
inline const QString VLMAlarmKindPlannedRelative = QStringLiteral("planned-relative");

// How long a snooze lasts, in seconds (a user default; clamped to a minute … a week).
inline const QString VLMAlarmSnoozeIntervalPreferenceKey = QStringLiteral("NotificationSnoozeInterval");
inline constexpr double VLMAlarmDefaultSnoozeInterval = 15 * 60;

class VLMAlarm : public VLMObject {
public:
    enum : int { TaskIndex = 2, KindIndex, FireDateIndex, FireOffsetIndex, RepeatIntervalIndex, SnoozeDateIndex,
                 AttributeCount };
    explicit VLMAlarm(const TDOEntity* entity) : VLMObject(entity) {}

    // A new absolute alarm for the action at `date`, in the action's editing
    // context (one change the caller's undo group takes); none for an action
    // that is deleted or outside a context, or an invalid date.
    static VLMAlarm* insertAbsoluteAlarmForTask(VLMTask* task, const QDateTime& date);
    // A new alarm `offset` seconds from the action's due, defer or planned date
    // (kind one of the three relative kinds).
    static VLMAlarm* insertRelativeAlarmForTask(VLMTask* task, const QString& kind, double offset);
    // The action's snoozed alarm, firing a snooze interval after the context's
    // now. An action keeps one snoozed alarm: snoozing again moves it instead
    // of adding another, so snoozes never pile up on an action.
    static VLMAlarm* initSnoozedAlarmForTask(VLMTask* task);
    static double snoozeInterval();

    VLMTask* task() const;
    QString kind() const { return stringValue(KindIndex); }
    QDateTime fireDate() const { return dateValue(FireDateIndex); }
    double fireOffset() const { return storedValue(FireOffsetIndex).toDouble(); }
    double repeatInterval() const { return storedValue(RepeatIntervalIndex).toDouble(); }
    QDateTime snoozeDate() const { return dateValue(SnoozeDateIndex); }
    bool isSnoozed() const { return snoozeDate().isValid(); }
    bool isKnownKind() const;
    void setRepeatInterval(double seconds) { setStoredValue(RepeatIntervalIndex, seconds > 0 ? QVariant(seconds) : QVariant()); }

    // The date the alarm is set for, before any repetition: the fire date, or
    // the action's effective date plus the offset; invalid when there is none.
    QDateTime baseFireDate() const;
    // The first firing at or after `now` (repetitions counted from the base
    // date); invalid when it has fired for good or has no date.
    QDateTime nextFireDate(const QDateTime& now) const;

    // What the alarm is set for, in words: "Jun 16, 2026 at 4:00 PM", "When due",
    // "1 hour before due", "Snoozed until 4:15 PM".
    QString summaryText() const;
};
