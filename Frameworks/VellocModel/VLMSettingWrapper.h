#pragma once
// The database's own settings (synced with the database, unlike user
// preferences): each is a Setting object whose identifier is the setting's
// name. Reading a setting that was never set gives its default.

#include "Platform/ObservationToken.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>

class VLMEditingContext;
class VLMSetting;

// Setting names.
inline const QString VLMSettingFeatureTipsEnabled = QStringLiteral("FeatureTipsEnabled");
inline const QString VLMMacGlobalLayoutSettings = QStringLiteral("GlobalLayoutSettings");
inline const QString VLMMacInspectorConfigurationState = QStringLiteral("InspectorConfigurationState");
inline const QString VLMCustomPerspectiveOrderSettingName = QStringLiteral("CustomPerspectiveOrder");
inline const QString VLMSettingTaskDefaultDueTime = QStringLiteral("DefaultDueTime");
inline const QString VLMSettingTaskDefaultPlannedTime = QStringLiteral("DefaultPlannedTime");
inline const QString VLMSettingTaskDefaultStartTime = QStringLiteral("DefaultStartTime");
inline const QString VLMSettingTaskDefaultScheduledNotificationTime = QStringLiteral("DefaultScheduledNotificationTime");
inline const QString VLMSettingProjectInfoReviewRepetitionString = QStringLiteral("ReviewRepetitionString");
inline const QString VLMSettingTaskDefaultSequential = QStringLiteral("TaskDefaultSequential");
inline const QString VLMSettingRequiredRelationshipToProcessInboxItem = QStringLiteral("RequiredRelationshipToProcessInboxItem");
inline const QString VLMSettingAutomaticallyHideCompletedItems = QStringLiteral("AutomaticallyHideCompletedItems");
inline const QString VLMSettingTagModeShowsParents = QStringLiteral("TagModeShowsParents");
inline const QString VLMSettingForecastIncludesOnHoldProjects = QStringLiteral("ForecastIncludesOnHoldProjects");
inline const QString VLMSettingForecastAddToSetTheDateField = QStringLiteral("ForecastAddToSetTheDateField");
inline const QString VLMSettingForecastStatusBadgeCountsOnlyDueItems = QStringLiteral("ForecastStatusBadgeCountsOnlyDueItems");
inline const QString VLMSettingForecastHidesSummaryDots = QStringLiteral("ForecastHidesSummaryDots");
inline const QString VLMSettingRemoteNotificationsDisabled = QStringLiteral("RemoteNotificationsDisabled");
inline const QString VLMSettingRemoteNotificationGroupID = QStringLiteral("RemoteNotificationGroupID");
inline const QString VLMSettingRemoteNotificationGroupIDLastRegenerationDate = QStringLiteral("RemoteNotificationGroupIDLastRegenerationDate");
// VLMSettingDueSoonInterval and VLMSettingDueSoonGranularity are in VLMKeys.h.

class VLMSettingWrapper {
public:
    explicit VLMSettingWrapper(VLMEditingContext* context);
    static VLMSettingWrapper* settingWrapperForEditingContext(VLMEditingContext* context);

    QStringList allSettingKeys() const; // every known setting, in a fixed order
    bool isSettingKey(const QString& key) const;

    QVariant valueForKey(const QString& key) const { return objectForKey(key); }
    QVariant objectForKey(const QString& key) const; // the stored value, else the default
    qint64 integerForKey(const QString& key) const { return objectForKey(key).toLongLong(); }
    bool boolForKey(const QString& key) const { return objectForKey(key).toBool(); }
    QVariant defaultObjectForKey(const QString& key) const;
    bool hasNonDefaultObjectForKey(const QString& key) const;

    // An invalid value removes the setting (back to its default). Undoable like any change.
    void setObjectForKey(const QVariant& value, const QString& key);
    void setValueForKey(const QVariant& value, const QString& key) { setObjectForKey(value, key); }
    void removeObjectForKey(const QString& key) { setObjectForKey(QVariant(), key); }

    // Called with the new value whenever the setting's value changes.
    [[nodiscard]] platform::ObservationToken addObserverForSettingNamed(const QString& key,
                                                                        std::function<void(const QVariant&)> changeHandler);

    // From the editing context: a setting object changed.
    void settingDidChange(const QString& key);

private:
    VLMSetting* settingObject(const QString& key) const;
    VLMEditingContext* context_;
    std::multimap<QString, std::pair<quint64, std::function<void(const QVariant&)>>> observers_;
    quint64 nextObserver_ = 0;
};
