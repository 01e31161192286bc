#pragma once
// The user defaults that decide which notifications the model lists, and the
// keys the application's notification code shares with it.
//
// A deferential preference defers to a superseding one (a master switch):
// while the superseding preference is off its value is nothing; otherwise it
// is the preference's own value. Automatic alarms have one switch per kind
// under the master switch "NotificationsEnabled":
//   deferred            "NotificationsAutomaticDeferred"           (default off)
//   planned             "NotificationsAutomaticPlanned"            (default on)
//   latest time to start "NotificationsAutomaticLatestTimeToStart" (default off)
//   due                 "NotificationsAutomaticDue"                (default on)
// An action can override its kind's switch for itself (its alarm policy keys).

#include "VellocModel/Notifications/VLMNotifiable.h"

#include <QVariant>

class VLPreference;
class VLMTask;

inline const QString TriggeredLocationNotificationsEnabledPreferenceKey =
    QStringLiteral("TriggeredLocationNotificationsEnabled");
// Whether alarms the person set are shown while the application is in front.
inline const QString DateTimeAlarmsEnabledKey = QStringLiteral("DateTimeAlarmsEnabled");
// The key of a delivered notification's object in its user info.
inline const QString LocalNotificationKeyNotificationObjectPrimaryKey = QStringLiteral("primaryKey");
inline const QString VLMNotificationsEnabledPreferenceKey = QStringLiteral("NotificationsEnabled");

class DeferentialPreference {
public:
    virtual ~DeferentialPreference() = default;
    virtual VLPreference* preference() const = 0;
    // None: nothing supersedes it.
    virtual VLPreference* supersedingPreference() const = 0;
    // Nothing while the superseding preference is off, else the preference's value.
    QVariant deferentialPreferenceValue() const;
};

class AutomaticAlarmPreference : public DeferentialPreference {
public:
    // The cases, in the order of the automatic notification types.
    enum Case : int { Deferred = 0, Planned = 1, LatestTimeToStart = 2, Due = 3 };
    static constexpr int CaseCount = 4;

    explicit AutomaticAlarmPreference(Case c) : case_(c) {}
    // The case of an automatic notification type (none for the others).
    static std::optional<AutomaticAlarmPreference> forNotificationType(NotificationType type);

    Case value() const { return case_; }
    NotificationType notificationType() const { return NotificationType(int(case_)); }
    QString key() const;
    VLPreference* preference() const override;
    VLPreference* supersedingPreference() const override; // "NotificationsEnabled"
    // The switch as a flag (nothing counts as off).
    bool isEnabled() const { return deferentialPreferenceValue().toBool(); }

private:
    Case case_;
};

// An action's own choice for one automatic kind, stored in its alarm policy
// key (VLMTaskDeferDateAlarmPolicy and the others): unset follows the kind's
// preference, "on" notifies whatever the kind's switch says, "off" never. A
// stored text this version does not know counts as unset. The master switch
// wins over both.
enum class VLMTaskAlarmPolicy { Default, On, Off };
inline const QString VLMTaskAlarmPolicyOnValue = QStringLiteral("on");
inline const QString VLMTaskAlarmPolicyOffValue = QStringLiteral("off");

VLMTaskAlarmPolicy VLMTaskGetAlarmPolicy(const VLMTask* task, AutomaticAlarmPreference::Case kind);
void VLMTaskSetAlarmPolicy(VLMTask* task, AutomaticAlarmPreference::Case kind, VLMTaskAlarmPolicy policy);
// Whether the action wants the kind's notification at all (policy, switch, master switch).
bool VLMTaskWantsAutomaticAlarm(const VLMTask* task, AutomaticAlarmPreference::Case kind);
