// The notification switches and the actions' own alarm policies.
#include "VellocModel/Notifications/VLMNotificationPreferences.h"

#include "TesselBase/TBLoadAction.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMTask.h"

namespace {

// Decides whether an action wants an automatic notification, from the master switch, the action's
// own policy and the switch of the kind. One table ties each kind to its preference key, its
// default and the index where an action stores its policy; registering defaults, reading switches
// and reading or writing policies all go through it. The master switch is asked first, then the
// policy, and the kind's switch only when the policy leaves the choice open.
struct CaseInfo {
    const char* key;
    bool enabledByDefault;
    int policyIndex;
};

const CaseInfo& info(AutomaticAlarmPreference::Case c)
{
    // Indexed by the case number, so the rows must stay in the order of the enum. A new case needs
    // its row here and a higher CaseCount together; a row left out would be zero-filled and have a
    // null key.
    static const CaseInfo table[AutomaticAlarmPreference::CaseCount] = {
        {"NotificationsAutomaticDeferred", false, VLMTask::DeferDateAlarmPolicyIndex},
        {"NotificationsAutomaticPlanned", true, VLMTask::PlannedDateAlarmPolicyIndex},
        {"NotificationsAutomaticLatestTimeToStart", false, VLMTask::LatestTimeToStartAlarmPolicyIndex},
        {"NotificationsAutomaticDue", true, VLMTask::DueDateAlarmPolicyIndex},
    };
    return table[int(c)];
}

QVariantMap notificationDefaults()
{
    QVariantMap defaults{
        {VLMNotificationsEnabledPreferenceKey, true},
        {DateTimeAlarmsEnabledKey, true},
        {TriggeredLocationNotificationsEnabledPreferenceKey, true},
    };
    for (int c = 0; c < AutomaticAlarmPreference::CaseCount; ++c) {
        const CaseInfo& i = info(AutomaticAlarmPreference::Case(c));
        defaults.insert(QString::fromLatin1(i.key), i.enabledByDefault);
    }
    return defaults;
}

} // namespace

TB_LOAD_ACTION(VLMNotificationPreferences)
{
    VLPreference::registerDefaults(notificationDefaults());
}

QVariant DeferentialPreference::deferentialPreferenceValue() const
{
    // A null superseding preference means nothing stands above this one. When the switch is off
    // the result is an invalid QVariant, which differs from a stored false, though toBool() gives
    // false for both.
    if (VLPreference* superseding = supersedingPreference(); superseding && !superseding->boolValue())
        return {};
    VLPreference* own = preference();
    return own ? own->objectValue() : QVariant();
}

std::optional<AutomaticAlarmPreference> AutomaticAlarmPreference::forNotificationType(NotificationType type)
{
    if (!NotificationTypeIsAutomatic(type))
        return std::nullopt;
    // The cast works because the cases carry the same numbers as the automatic types, 0 to 3.
    return AutomaticAlarmPreference(Case(int(type)));
}

QString AutomaticAlarmPreference::key() const { return QString::fromLatin1(info(case_).key); }

VLPreference* AutomaticAlarmPreference::preference() const
{
    // Registered here too, so the defaults hold in a program that runs no load actions.
    return VLPreference::preferenceForKey(key(), info(case_).enabledByDefault);
}

VLPreference* AutomaticAlarmPreference::supersedingPreference() const
{
    return VLPreference::preferenceForKey(VLMNotificationsEnabledPreferenceKey, true);
}

VLMTaskAlarmPolicy VLMTaskGetAlarmPolicy(const VLMTask* task, AutomaticAlarmPreference::Case kind)
{
    if (!task)
        return VLMTaskAlarmPolicy::Default;
    // The comparison is exact, so "On" with a capital falls through to Default just as an unset
    // value does.
    const QString value = task->storedValue(info(kind).policyIndex).toString();
    if (value == VLMTaskAlarmPolicyOnValue)
        return VLMTaskAlarmPolicy::On;
    if (value == VLMTaskAlarmPolicyOffValue)
        return VLMTaskAlarmPolicy::Off;
    return VLMTaskAlarmPolicy::Default;
}

void VLMTaskSetAlarmPolicy(VLMTask* task, AutomaticAlarmPreference::Case kind, VLMTaskAlarmPolicy policy)
{
    if (!task)
        return;
    // Default is written as an invalid QVariant rather than as a text, so the action follows the
    // kind's switch again.
    const QVariant value = policy == VLMTaskAlarmPolicy::On    ? QVariant(VLMTaskAlarmPolicyOnValue)
                           : policy == VLMTaskAlarmPolicy::Off ? QVariant(VLMTaskAlarmPolicyOffValue)
                                                               : QVariant();
    task->setStoredValue(info(kind).policyIndex, value);
}

bool VLMTaskWantsAutomaticAlarm(const VLMTask* task, AutomaticAlarmPreference::Case kind)
{
    const AutomaticAlarmPreference preference(kind);
    // Must come before the policy, or an action set to On would notify with the master switch off.
    // With the master on and the due switch off, On still gives true.
    if (!preference.supersedingPreference()->boolValue())
        return false;
    switch (VLMTaskGetAlarmPolicy(task, kind)) {
    case VLMTaskAlarmPolicy::On:
        return true;
    case VLMTaskAlarmPolicy::Off:
        return false;
    case VLMTaskAlarmPolicy::Default:
        break;
    }
    // Reached for an unset policy and also for a null task, whose policy reads as Default.
    return preference.isEnabled();
}
