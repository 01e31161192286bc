/*
 * Hands out one preference object per key over a single user-defaults store, creating it on first
 * request and owning it until the wrapper is destroyed. The overloads that carry a default
 * register it only when the store has none for that key. Raw reads and writes go straight to the
 * store.
 */
#include "TesselFoundation/VLPreferenceWrapper.h"

#include "Platform/UserDefaults.h"
#include "TesselFoundation/VLPreference.h"

VLPreferenceWrapper::VLPreferenceWrapper(platform::UserDefaults& defaults) : defaults_(defaults) {}

VLPreferenceWrapper::~VLPreferenceWrapper()
{
    qDeleteAll(preferences_);
}

VLPreferenceWrapper& VLPreferenceWrapper::sharedPreferenceWrapper()
{
    // Lives for the process, like the standard defaults it wraps.
    static auto* shared = new VLPreferenceWrapper(platform::UserDefaults::standardUserDefaults());
    return *shared;
}

VLPreference* VLPreferenceWrapper::preferenceForKey(const QString& key)
{
    // Indexing a new key inserts a null entry, which is filled just below; the reference holds
    // only while nothing else is inserted into the hash.
    VLPreference*& preference = preferences_[key];
    if (!preference)
        preference = new VLPreference(this, key);
    return preference;
}

VLPreference* VLPreferenceWrapper::preferenceForKey(const QString& key, const QVariant& defaultValue)
{
    if (!defaults_.isRegistered(key))
        defaults_.registerDefaults({{key, defaultValue}});
    return preferenceForKey(key);
}

VLPreference* VLPreferenceWrapper::preferenceForKey(const QString& key, const VLPreferenceEnumeration& enumeration)
{
    VLPreference* preference = preferenceForKey(key);
    // The first table given for a key is copied and kept; a later one does not replace it.
    if (!preference->enumeration_)
        preference->enumeration_ = std::make_unique<VLPreferenceEnumeration>(enumeration);
    if (!defaults_.isRegistered(key)) {
        // The default is registered by name, as values are stored, or as a number when the table
        // has no entry for it.
        const auto* entry = enumeration.entryForValue(enumeration.defaultValue);
        defaults_.registerDefaults({{key, entry ? QVariant(entry->name) : QVariant(qint64(enumeration.defaultValue))}});
    }
    return preference;
}

void VLPreferenceWrapper::registerDefaults(const QVariantMap& defaults)
{
    defaults_.registerDefaults(defaults);
}

QVariant VLPreferenceWrapper::objectForKey(const QString& key) const { return defaults_.objectForKey(key); }
QVariantMap VLPreferenceWrapper::dictionaryForKey(const QString& key) const { return defaults_.dictionaryForKey(key); }
bool VLPreferenceWrapper::setObjectForKey(const QVariant& value, const QString& key) { return defaults_.setObjectForKey(value, key); }
void VLPreferenceWrapper::removeObjectForKey(const QString& key) { defaults_.removeObjectForKey(key); }
bool VLPreferenceWrapper::synchronize(platform::Error* outError) { return defaults_.synchronize(outError); }
