/*
 * Reads and writes settings kept as VLMSetting objects in an editing context, with the setting key
 * as persistent identifier. Reads meet in objectForKey, which falls back to a table of defaults
 * when nothing usable is stored. Writes meet in store, where an invalid value means deleting the
 * object. Observers sit in a separately shared block, and settingDidChange hands them the value as
 * objectForKey reads it.
 */
#include "VellocModel/Settings/VLMSettingWrapper.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMSetting.h"

#include <QTimeZone>

#include <cmath>

namespace {
// Kinds of value a setting may hold; numbers of any width are one kind.
int kindOf(const QVariant& v)
{
    // Booleans are not folded into the numeric kind, so a stored integer 1 does not pass for a
    // setting whose default is true or false.
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Double:
        return QMetaType::Double;
    default:
        return v.metaType().id();
    }
}

// A time of day as stored: that time on 1 January 2001, UTC.
QDateTime timeSettingDate(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2001, 1, 1), QTime(hour, minute, second), QTimeZone::utc());
}

// An invalid default marks a known setting that has no default; objectForKey then skips its
// general kind check. The order here is also the order allSettingKeys returns.
const QList<std::pair<QString, QVariant>>& defaults()
{
    static const QList<std::pair<QString, QVariant>> table = {
        {VLMSettingDueSoonInterval, QVariant::fromValue<qint64>(2 * 86400)},
        {VLMSettingDueSoonGranularity, QVariant::fromValue<qint64>(1)},
        {VLMSettingFeatureTipsEnabled, true},
        {VLMMacGlobalLayoutSettings, QVariant()},
        {VLMMacInspectorConfigurationState, QVariant()},
        {VLMCustomPerspectiveOrderSettingName, QVariant()},
        {VLMSettingDefaultSingletonProject, QVariant()},
        {VLMSettingTaskDefaultDueTime, timeSettingDate(17, 0)},
        {VLMSettingTaskDefaultPlannedTime, timeSettingDate(9, 0)},
        {VLMSettingTaskDefaultStartTime, timeSettingDate(0, 0)},
        {VLMSettingTaskDefaultScheduledNotificationTime, timeSettingDate(9, 0)},
        {VLMSettingProjectInfoReviewRepetitionString, QStringLiteral("@1w")},
        {VLMSettingTaskDefaultSequential, false},
        // An inbox item given a project leaves the inbox at the next clean-up.
        {VLMSettingRequiredRelationshipToProcessInboxItem, QVariant::fromValue<qint64>(1)},
        {VLMSettingAutomaticallyHideCompletedItems, true},
        {VLMSettingTagModeShowsParents, false},
        {VLMSettingForecastIncludesOnHoldProjects, false},
        {VLMSettingForecastAddToSetTheDateField, VLMTaskDateDue},
        {VLMSettingForecastStatusBadgeCountsOnlyDueItems, false},
        {VLMSettingForecastHidesSummaryDots, false},
        {VLMSettingRemoteNotificationsDisabled, false},
        {VLMSettingRemoteNotificationGroupID, QVariant()},
        {VLMSettingRemoteNotificationGroupIDLastRegenerationDate, QVariant()},
        {VLMSettingGlobalMetadataItemState, QVariant()},
        {VLMSettingQuickEntryMetadataItemState, QVariant()},
        {VLMSettingPasteKind, QVariant::fromValue<qint64>(0)},
        {VLMSettingBlessedTag, QVariant()},
    };
    return table;
}

// Numeric settings come from transaction files, which are outside input: a
// value outside what the program can use reads as the default (and never
// reaches arithmetic that would overflow).
struct IntegerRange {
    qint64 minimum;
    qint64 maximum;
};
// Both bounds are inclusive: the interval may run from 1 to 31,622,400. Keys not listed here get
// no range check.
const QHash<QString, IntegerRange>& integerRanges()
{
    static const QHash<QString, IntegerRange> table = {
        {VLMSettingDueSoonInterval, {1, 366 * qint64(86400)}},
        {VLMSettingDueSoonGranularity, {0, 1}},
    };
    return table;
}

// Two invalid values count as equal, while an invalid and a valid one differ. A setting without a
// default therefore differs from whatever valid value is given for it.
bool sameSettingValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    // Numbers of any width are one kind (a stored 0 equals a default 0).
    if (kindOf(a) == QMetaType::Double && kindOf(b) == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    return a == b;
}

// The wrapper's own properties and the setting each one reads.
const QList<std::pair<QString, QString>>& propertySettings()
{
    static const QList<std::pair<QString, QString>> table = {
        {VLMSettingWrapperPasteKindKey, VLMSettingPasteKind},
        {VLMSettingWrapperFeatureTipsEnabledKey, VLMSettingFeatureTipsEnabled},
        {VLMSettingWrapperForecastHidesSummaryDotsKey, VLMSettingForecastHidesSummaryDots},
        {VLMSettingWrapperGlobalMetadataItemStateKey, VLMSettingGlobalMetadataItemState},
        {VLMSettingWrapperQuickEntryMetadataItemStateKey, VLMSettingQuickEntryMetadataItemState},
    };
    return table;
}

// An empty result means the key is not one of the wrapper's properties; callers then treat it as a
// setting key or as having no dependency.
QString settingForProperty(const QString& key)
{
    for (const auto& [property, setting] : propertySettings())
        if (property == key)
            return setting;
    return {};
}
} // namespace

const std::vector<VLMDueSoonChoice>& VLMDueSoonChoices()
{
    // The first two choices share the interval 86400 and differ in granularity alone, so an
    // interval by itself does not identify a choice.
    static const std::vector<VLMDueSoonChoice> choices = {
        {QStringLiteral("Today"), 86400, 1},
        {QStringLiteral("24 hours"), 86400, 0},
        {QStringLiteral("2 days"), 2 * 86400, 1},
        {QStringLiteral("3 days"), 3 * 86400, 1},
        {QStringLiteral("4 days"), 4 * 86400, 1},
        {QStringLiteral("5 days"), 5 * 86400, 1},
        {QStringLiteral("1 week"), 7 * 86400, 1},
    };
    return choices;
}

// Tries the given granularity first, then the other one. For 172800 with granularity 0 the first
// pass finds nothing and the second finds index 2, "2 days"; 86400 with 0 matches index 1 at once.
// An interval not in the list gives -1.
int VLMDueSoonChoiceIndex(qint64 interval, int granularity)
{
    const auto& choices = VLMDueSoonChoices();
    for (int g : {granularity, granularity == 0 ? 1 : 0})
        for (size_t i = 0; i < choices.size(); ++i)
            if (choices[i].interval == interval && choices[i].granularity == g)
                return int(i);
    return -1;
}

// Held through a shared pointer so that removal handles can refer to it weakly and a running
// notification can keep it alive. Several handlers may share a key; the number beside each handler
// tells them apart.
struct VLMSettingWrapper::Observers {
    std::multimap<QString, std::pair<quint64, std::function<void(const QVariant&)>>> handlers;
    quint64 next = 0;
};

VLMSettingWrapper::VLMSettingWrapper(VLMEditingContext* context)
    : context_(context), observers_(std::make_shared<Observers>())
{
}

VLMSettingWrapper::~VLMSettingWrapper() = default;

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
    for (const auto& d : defaults())
        if (d.first == key)
            return true;
    return false;
}

// Null when nothing is stored under the key, which callers must check. The context is used without
// a check, so it has to be there for as long as settings are read or written.
VLMSetting* VLMSettingWrapper::settingObject(const QString& key) const
{
    return static_cast<VLMSetting*>(context_->objectWithPersistentIdentifier(VLMSettingEntityName, key));
}

QVariant VLMSettingWrapper::defaultObjectForKey(const QString& key) const
{
    for (const auto& d : defaults())
        if (d.first == key)
            return d.second;
    return {};
}

// Compares the value as stored, without the kind and range checks of objectForKey.
bool VLMSettingWrapper::hasNonDefaultObjectForKey(const QString& key) const
{
    VLMSetting* s = settingObject(key);
    return s && s->value().isValid() && !sameSettingValue(s->value(), defaultObjectForKey(key));
}

// Can be true while hasNonDefaultObjectForKey is false, since setPersistentObjectForKey also
// stores a value equal to the default.
bool VLMSettingWrapper::hasPersistentObjectForKey(const QString& key) const
{
    VLMSetting* s = settingObject(key);
    return s && s->value().isValid();
}

QVariant VLMSettingWrapper::objectForKey(const QString& key) const
{
    if (VLMSetting* s = settingObject(key); s && s->value().isValid()) {
        const QVariant v = s->value();
        // A stored value of the wrong kind (from another client) reads as the default.
        const QVariant def = defaultObjectForKey(key);
        // Without a valid default there is no kind to compare with, so such values pass on to the
        // checks below.
        if (def.isValid() && kindOf(def) != kindOf(v))
            return def;
        // This setting has no default, so the kind check above lets anything through; a value that
        // is not a date reads as absent here.
        if (key == VLMSettingRemoteNotificationGroupIDLastRegenerationDate && v.metaType() != QMetaType::fromType<QDateTime>())
            return {};
        if (const auto range = integerRanges().constFind(key); range != integerRanges().constEnd()) {
            // Compared as a double first: converting a huge double to an integer is undefined.
            const double d = v.toDouble();
            // The finite test is needed for NaN, which would slip past both comparisons because
            // each is false for it.
            if (!std::isfinite(d) || d < double(range->minimum) || d > double(range->maximum))
                return def;
            bool ok = false;
            // The integer serves the check alone. What is returned is the stored variant, so its
            // numeric type and any fraction reach the caller unchanged.
            const qint64 n = v.toLongLong(&ok);
            if (!ok || n < range->minimum || n > range->maximum)
                return def;
        }
        return v;
    }
    return defaultObjectForKey(key);
}

QVariant VLMSettingWrapper::valueForKey(const QString& key) const
{
    if (const QString setting = settingForProperty(key); !setting.isEmpty())
        return objectForKey(setting);
    return objectForKey(key);
}

// Uses the same lookup as valueForKey, so a property added to the table is both read from its
// setting and reported as depending on it.
QStringList VLMSettingWrapper::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    if (const QString setting = settingForProperty(key); !setting.isEmpty())
        return {setting};
    return {};
}

// Removing a setting that is not stored does nothing. An existing object is reused, so repeated
// writes to a key change one object instead of inserting more.
void VLMSettingWrapper::store(const QVariant& value, const QString& key)
{
    VLMSetting* s = settingObject(key);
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

// Writing 172800 to the due-soon interval, in whatever integer width, deletes the stored object,
// while 86400 is stored. With no default, any valid value is stored.
void VLMSettingWrapper::setObjectForKey(const QVariant& value, const QString& key)
{
    // The default is what an absent setting reads: storing it would only pin it.
    store(value.isValid() && sameSettingValue(value, defaultObjectForKey(key)) ? QVariant() : value, key);
}

// Keeps a value even when it equals the default, unlike setObjectForKey. An invalid value still
// deletes the object.
void VLMSettingWrapper::setPersistentObjectForKey(const QVariant& value, const QString& key)
{
    store(value, key);
}

QTime VLMSettingWrapper::timeComponentsForSetting(const QString& key) const
{
    QVariant v = objectForKey(key);
    // Matters for settings whose default is not a date. If the default cannot be turned into a
    // date either, the result is an invalid time.
    if (v.metaType() != QMetaType::fromType<QDateTime>())
        v = defaultObjectForKey(key);
    const QDateTime date = v.toDateTime();
    if (!date.isValid())
        return {};
    // Converted to UTC first because the time is stored in UTC: a value of 18:00 at an offset of
    // +01:00 reads as 17:00. Rebuilding the time drops milliseconds.
    const QTime t = date.toUTC().time();
    return QTime(t.hour(), t.minute(), t.second());
}

void VLMSettingWrapper::setTimeComponentsForSetting(const QTime& time, const QString& key)
{
    if (!time.isValid()) {
        removeObjectForKey(key);
        return;
    }
    // The day and zone must match those of timeSettingDate. That way 17:00 for the default due
    // time compares equal to its default and is not stored.
    setObjectForKey(QDateTime(QDate(2001, 1, 1), QTime(time.hour(), time.minute(), time.second()), QTimeZone::utc()), key);
}

VLMSettingObservation VLMSettingWrapper::addObserverForSettingNamed(const QString& key,
                                                                    std::function<void(const QVariant&)> changeHandler)
{
    // Numbers start at 1 and are not reused, so registering the same handler twice gives two
    // entries that are removed separately.
    const quint64 id = ++observers_->next;
    observers_->handlers.emplace(key, std::make_pair(id, std::move(changeHandler)));
    // The wrapper (and its context) may go first: the handle then removes nothing.
    return VLMSettingObservation(platform::ObservationToken([weak = std::weak_ptr<Observers>(observers_), key, id] {
        const std::shared_ptr<Observers> observers = weak.lock();
        if (!observers)
            return;
        auto range = observers->handlers.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.first == id) {
                // Erasing invalidates the iterator, so the search has to stop here.
                observers->handlers.erase(it);
                return;
            }
    }));
}

void VLMSettingWrapper::settingWillChange(const QString& key)
{
    willChangeValueForKey(key);
}

// Handlers run in the order they were registered, after the property change has been announced.
// One added by a handler during the run is not in the copy and waits for the next change.
void VLMSettingWrapper::settingDidChange(const QString& key)
{
    didChangeValueForKey(key);
    // Handlers may remove themselves or others while they run: call a copy,
    // each only while it is still registered.
    std::vector<std::pair<quint64, std::function<void(const QVariant&)>>> handlers;
    auto range = observers_->handlers.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        handlers.push_back(it->second);
    if (handlers.empty())
        return;
    // Read once, so all handlers in this run get the same value even if one of them changes the
    // setting. After a deletion this is the default.
    const QVariant value = objectForKey(key);
    // A handler may destroy the wrapper; this reference keeps the list alive for the remaining
    // lookups.
    const std::shared_ptr<Observers> keep = observers_;
    for (auto& [id, handler] : handlers) {
        // Looked up again before every call: if the first handler removes the second, the second's
        // number is gone and it is skipped.
        bool registered = false;
        auto now = keep->handlers.equal_range(key);
        for (auto it = now.first; it != now.second && !registered; ++it)
            registered = it->second.first == id;
        if (registered)
            handler(value);
    }
}
