/*
 * Turns a date key into the name of its default-time setting, then into a time, and sets up the
 * relative date formatter that does the conversions. Both lookups accept unknown keys and fall
 * back to midnight. The constructor only passes on its settings, so the formatter holds the
 * locale, clock and default time.
 */
#include "VellocModel/Fetching/VLMDateFormatter.h"

#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

QString VLMDefaultTimeSettingForDateKey(const QString& key)
{
    if (key == VLMTaskDateDue || key == VLMTaskEffectiveDateDue)
        return VLMSettingTaskDefaultDueTime;
    if (key == VLMTaskDateToStart || key == VLMTaskEffectiveDateToStart)
        return VLMSettingTaskDefaultStartTime;
    if (key == VLMTaskDatePlanned || key == VLMTaskEffectiveDatePlanned)
        return VLMSettingTaskDefaultPlannedTime;
    return {};
}

QTime VLMDefaultTimeForDateKey(const QString& key, const VLMSettingWrapper* settings)
{
    const QString setting = VLMDefaultTimeSettingForDateKey(key);
    // The empty name returned for other keys ends here, so settings may be null.
    if (setting.isEmpty() || !settings)
        return QTime(0, 0);
    const QTime time = settings->timeComponentsForSetting(setting);
    return time.isValid() ? time : QTime(0, 0);
}

VLMDateFormatter::VLMDateFormatter(const VLMDateFormatterConfiguration& configuration, const QTime& defaultTime,
                                   std::function<QDateTime()> clock, const QLocale& locale)
    : configuration_(configuration)
{
    formatter_.setLocale(locale);
    formatter_.setClock(std::move(clock));
    // A default-constructed QTime is invalid, so it becomes 00:00 here.
    formatter_.setDefaultTime(defaultTime.isValid() ? defaultTime : QTime(0, 0));
    formatter_.setUsesRelativeDayNames(configuration.usesRelativeDayNames);
    formatter_.setOmitsCurrentYear(configuration.usesCurrentDateAsReferenceDate);
}
