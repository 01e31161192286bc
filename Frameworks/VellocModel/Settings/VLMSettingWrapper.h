#pragma once
// The database's own settings (synced with the database, unlike user
// preferences): each is a Setting object whose identifier is the setting's
// name. Reading a setting that was never set gives its default.

#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"

#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class VLMEditingContext;
class VLMSetting;

// Setting names.
inline const QString VLMSettingFeatureTipsEnabled = QStringLiteral("FeatureTipsEnabled");
inline const QString VLMMacGlobalLayoutSettings = QStringLiteral("GlobalLayoutSettings");
inline const QString VLMMacInspectorConfigurationState = QStringLiteral("InspectorConfigurationState");
inline const QString VLMCustomPerspectiveOrderSettingName = QStringLiteral("CustomPerspectiveOrder");
// The single-actions project the inbox clean-up moves tagged items without a
// project into (its persistent identifier).
inline const QString VLMSettingDefaultSingletonProject = QStringLiteral("DefaultSingletonProject");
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
inline const QString VLMSettingGlobalMetadataItemState = QStringLiteral("GlobalMetadataItemState");
inline const QString VLMSettingQuickEntryMetadataItemState = QStringLiteral("QuickEntryMetadataItemState");
inline const QString VLMSettingPasteKind = QStringLiteral("PasteKind");
// The persistent identifier of the forecast tag (VLMEditingContext::blessedTag).
inline const QString VLMSettingBlessedTag = QStringLiteral("BlessedTag");

// Observable properties of the wrapper besides the setting names themselves.
inline const QString VLMSettingWrapperPasteKindKey = QStringLiteral("pasteKind");
inline const QString VLMSettingWrapperFeatureTipsEnabledKey = QStringLiteral("featureTipsEnabled");
inline const QString VLMSettingWrapperForecastHidesSummaryDotsKey = QStringLiteral("forecastHidesSummaryDots");
inline const QString VLMSettingWrapperGlobalMetadataItemStateKey = QStringLiteral("globalMetadataItemState");
inline const QString VLMSettingWrapperQuickEntryMetadataItemStateKey = QStringLiteral("quickEntryMetadataItemState");

// The choices offered for "due soon": how far ahead an action counts as due
// soon (VLMSettingDueSoonInterval, seconds) and whether that is counted in
// whole days from the start of today (VLMSettingDueSoonGranularity 1) or from now (0).
struct VLMDueSoonChoice {
    QString name;
    qint64 interval = 0;
    int granularity = 1;
};
const std::vector<VLMDueSoonChoice>& VLMDueSoonChoices();
// The index in VLMDueSoonChoices() of an (interval, granularity) pair; failing
// that, of the interval with the other granularity; else -1.
int VLMDueSoonChoiceIndex(qint64 interval, int granularity);
// VLMSettingDueSoonInterval and VLMSettingDueSoonGranularity are in VLMKeys.h.

// The handle addObserverForSettingNamed answers: the handler is called until
// invalidate() or until the handle goes. Safe to keep after the wrapper is gone.
class VLMSettingObservation {
public:
    VLMSettingObservation() = default;
    explicit VLMSettingObservation(platform::ObservationToken token) : token_(std::move(token)) {}
    VLMSettingObservation(VLMSettingObservation&&) noexcept = default;
    VLMSettingObservation& operator=(VLMSettingObservation&&) noexcept = default;
    void invalidate() { token_.reset(); }
    bool isValid() const { return token_.isActive(); }

private:
    platform::ObservationToken token_;
};

// Observable: the keys are the setting names (and the properties above); a
// change of a setting, by any path (an edit, undo, a removal), is announced
// with will/did around it.
class VLMSettingWrapper : public platform::KeyValueObservable {
public:
    explicit VLMSettingWrapper(VLMEditingContext* context);
    ~VLMSettingWrapper() override;
    static VLMSettingWrapper* settingWrapperForEditingContext(VLMEditingContext* context);

    QStringList allSettingKeys() const; // every known setting, in a fixed order
    bool isSettingKey(const QString& key) const;

    // Setting names answer the setting's value; the property keys their property.
    QVariant valueForKey(const QString& key) const override;
    QVariant objectForKey(const QString& key) const; // the stored value, else the default
    qint64 integerForKey(const QString& key) const { return objectForKey(key).toLongLong(); }
    bool boolForKey(const QString& key) const { return objectForKey(key).toBool(); }
    QVariant defaultObjectForKey(const QString& key) const;
    bool hasNonDefaultObjectForKey(const QString& key) const;
    // Whether the database holds a value of its own for the setting (even one
    // equal to the default); without one, the default is read.
    bool hasPersistentObjectForKey(const QString& key) const;

    // An invalid value, or one equal to the default, removes the stored value
    // (the setting reads its default again). Undoable like any change.
    void setObjectForKey(const QVariant& value, const QString& key);
    void setValueForKey(const QVariant& value, const QString& key) { setObjectForKey(value, key); }
    void removeObjectForKey(const QString& key) { setObjectForKey(QVariant(), key); }
    // Stores the value even when it equals the default, so the database keeps it
    // whatever the default becomes (an invalid value removes it).
    void setPersistentObjectForKey(const QVariant& value, const QString& key);

    // Times of day (the default due time...), stored as a date on 1 January
    // 2001, UTC, of which only the hour, minute and second count. A setting
    // that holds no date reads its default.
    QTime timeComponentsForSetting(const QString& key) const;
    void setTimeComponentsForSetting(const QTime& time, const QString& key);

    // Called with the new value whenever the setting's value changes.
    [[nodiscard]] VLMSettingObservation addObserverForSettingNamed(const QString& key,
                                                                   std::function<void(const QVariant&)> changeHandler);

    // ---- typed properties (each observable under its key above) ----
    qint64 pasteKind() const { return integerForKey(VLMSettingPasteKind); }
    void setPasteKind(qint64 kind) { setObjectForKey(kind, VLMSettingPasteKind); }
    void resetPasteKind() { removeObjectForKey(VLMSettingPasteKind); } // back to 0
    bool featureTipsEnabled() const { return boolForKey(VLMSettingFeatureTipsEnabled); }
    void setFeatureTipsEnabled(bool on) { setObjectForKey(on, VLMSettingFeatureTipsEnabled); }
    bool forecastHidesSummaryDots() const { return boolForKey(VLMSettingForecastHidesSummaryDots); }
    void setForecastHidesSummaryDots(bool on) { setObjectForKey(on, VLMSettingForecastHidesSummaryDots); }
    // Property lists of the row layout; none until set.
    QVariant globalMetadataItemState() const { return objectForKey(VLMSettingGlobalMetadataItemState); }
    void setGlobalMetadataItemState(const QVariant& state) { setObjectForKey(state, VLMSettingGlobalMetadataItemState); }
    QVariant quickEntryMetadataItemState() const { return objectForKey(VLMSettingQuickEntryMetadataItemState); }
    void setQuickEntryMetadataItemState(const QVariant& state) { setObjectForKey(state, VLMSettingQuickEntryMetadataItemState); }
    // Invalid when unset or not a date.
    QDateTime remoteNotificationGroupIDLastRegenerationDate() const
    {
        return objectForKey(VLMSettingRemoteNotificationGroupIDLastRegenerationDate).toDateTime();
    }

    // From the editing context: a setting object is about to change / changed.
    void settingWillChange(const QString& key);
    void settingDidChange(const QString& key);

    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;

private:
    struct Observers;
    VLMSetting* settingObject(const QString& key) const;
    void store(const QVariant& value, const QString& key);
    VLMEditingContext* context_;
    std::shared_ptr<Observers> observers_;
};
