/*
 * Keeps a database's settings as objects in an editing context and lays them over a fixed table of
 * defaults. A read looks the object up by its key and falls back to the table when there is no
 * valid stored value or its kind does not match the default's. A write creates, updates or deletes
 * that object but does not call the observers directly. Observers run from settingDidChange, which
 * reads the value back through objectForKey, so they see the same checks and defaults as other
 * readers.
 */
#include "VellocModel/VLMSettingWrapper.h"

#include "VellocModel/VLMEditingContext.h"
#include "VellocModel/VLMKeys.h"
#include "VellocModel/VLMSetting.h"

namespace {
// Kinds of value a setting may hold; numbers of any width are one kind.
int kindOf(const QVariant& v)
{
    // An int 1 and a double 1.0 both come out as Double and so match each other. Bool is not
    // folded in: a number stored for a true/false setting is of another kind.
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Double:
        return QMetaType::Double;
    default:
        return v.metaType().id();
    }
}

const QList<std::pair<QString, QVariant>>& defaults()
{
    // The order here is the order allSettingKeys returns. An invalid QVariant marks a known
    // setting without a default, for which objectForKey has no kind to compare with.
    static const QList<std::pair<QString, QVariant>> table = {
        {VLMSettingDueSoonInterval, QVariant::fromValue<qint64>(2 * 86400)},
        {VLMSettingDueSoonGranularity, QVariant::fromValue<qint64>(1)},
        {VLMSettingFeatureTipsEnabled, true},
        {VLMMacGlobalLayoutSettings, QVariant()},
        {VLMMacInspectorConfigurationState, QVariant()},
        {VLMCustomPerspectiveOrderSettingName, QVariant()},
        {VLMSettingTaskDefaultDueTime, QVariant()},
        {VLMSettingTaskDefaultPlannedTime, QVariant()},
        {VLMSettingTaskDefaultStartTime, QVariant()},
        {VLMSettingTaskDefaultScheduledNotificationTime, QVariant()},
        {VLMSettingProjectInfoReviewRepetitionString, QStringLiteral("@1w")},
        {VLMSettingTaskDefaultSequential, false},
        {VLMSettingRequiredRelationshipToProcessInboxItem, QVariant::fromValue<qint64>(0)},
        {VLMSettingAutomaticallyHideCompletedItems, true},
        {VLMSettingTagModeShowsParents, false},
        {VLMSettingForecastIncludesOnHoldProjects, false},
        {VLMSettingForecastAddToSetTheDateField, VLMTaskDateDue},
        {VLMSettingForecastStatusBadgeCountsOnlyDueItems, false},
        {VLMSettingForecastHidesSummaryDots, false},
        {VLMSettingRemoteNotificationsDisabled, false},
        {VLMSettingRemoteNotificationGroupID, QVariant()},
        {VLMSettingRemoteNotificationGroupIDLastRegenerationDate, QVariant()},
    };
    return table;
}
} // namespace

VLMSettingWrapper::VLMSettingWrapper(VLMEditingContext* context) : context_(context) {}

VLMSettingWrapper* VLMSettingWrapper::settingWrapperForEditingContext(VLMEditingContext* context)
{
    return context ? context->settingWrapper() : nullptr;
}

QStringList VLMSettingWrapper::allSettingKeys() const
{
    QStringList keys;
    for (const auto& [key, value] : defaults())
        keys.append(key);
    return keys;
}

bool VLMSettingWrapper::isSettingKey(const QString& key) const
{
    // Asks for the key, not for a valid default: defaultObjectForKey answers an invalid value both
    // for an unknown key and for a known one without a default.
    for (const auto& d : defaults())
        if (d.first == key)
            return true;
    return false;
}

VLMSetting* VLMSettingWrapper::settingObject(const QString& key) const
{
    // The cast relies on objects of this entity being created as VLMSetting.
    return static_cast<VLMSetting*>(context_->objectWithPersistentIdentifier(VLMSettingEntityName, key));
}

QVariant VLMSettingWrapper::defaultObjectForKey(const QString& key) const
{
    for (const auto& d : defaults())
        if (d.first == key)
            return d.second;
    return {};
}

bool VLMSettingWrapper::hasNonDefaultObjectForKey(const QString& key) const
{
    VLMSetting* s = settingObject(key);
    // A setting that explicitly stores its default value counts as default here, although its
    // object exists.
    return s && s->value().isValid() && s->value() != defaultObjectForKey(key);
}

QVariant VLMSettingWrapper::objectForKey(const QString& key) const
{
    if (VLMSetting* s = settingObject(key); s && s->value().isValid()) {
        const QVariant v = s->value();
        // A stored value of the wrong kind (from another client) reads as the default.
        const QVariant def = defaultObjectForKey(key);
        // With the default of 172800 seconds for the due-soon interval, a stored string "3600"
        // reads as 172800, while a stored int 3600 is returned as it is.
        if (def.isValid() && kindOf(def) != kindOf(v))
            return def;
        // This setting has no default, so the kind check above lets everything through; its date
        // type has to be tested by name.
        if (key == VLMSettingRemoteNotificationGroupIDLastRegenerationDate && v.metaType() != QMetaType::fromType<QDateTime>())
            return {};
        return v;
    }
    return defaultObjectForKey(key);
}

void VLMSettingWrapper::setObjectForKey(const QVariant& value, const QString& key)
{
    VLMSetting* s = settingObject(key);
    // Handled before the insertion below, so that removing a setting that was never set does not
    // create an object first.
    if (!value.isValid()) {
        if (s)
            context_->deleteObject(s);
        return;
    }
    if (!s)
        s = static_cast<VLMSetting*>(context_->insertNewObjectForEntityForName(VLMSettingEntityName, key));
    if (s)
        s->setValue(value);
}

platform::ObservationToken VLMSettingWrapper::addObserverForSettingNamed(const QString& key,
                                                                         std::function<void(const QVariant&)> changeHandler)
{
    // Functions cannot be compared, so the number tells apart several observers of one key. The
    // token's callback uses this wrapper, which must therefore still exist when the callback runs.
    const quint64 id = ++nextObserver_;
    observers_.emplace(key, std::make_pair(id, std::move(changeHandler)));
    return platform::ObservationToken([this, key, id] {
        auto range = observers_.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.first == id) {
                // Erasing invalidates the iterator, so the loop has to end here; the id is unique
                // anyway.
                observers_.erase(it);
                return;
            }
    });
}

void VLMSettingWrapper::settingDidChange(const QString& key)
{
    auto range = observers_.equal_range(key);
    // The handlers are copied first because one of them may add or drop an observer, which would
    // disturb a loop running over the map itself.
    std::vector<std::function<void(const QVariant&)>> handlers;
    for (auto it = range.first; it != range.second; ++it)
        handlers.push_back(it->second.second);
    // Read once, so that the handlers of one round get the same value. After a setting's object is
    // gone this is the default.
    const QVariant value = objectForKey(key);
    for (auto& h : handlers)
        h(value);
}
