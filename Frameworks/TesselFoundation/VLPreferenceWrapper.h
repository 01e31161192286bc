#pragma once
// A set of preference objects over one user-defaults store. The shared
// wrapper is over the standard user defaults; tests and companion stores make
// their own.

#include "Platform/Error.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace platform {
class UserDefaults;
}
class VLPreference;
struct VLPreferenceEnumeration;

class VLPreferenceWrapper {
public:
    explicit VLPreferenceWrapper(platform::UserDefaults& defaults);
    ~VLPreferenceWrapper(); // its preference objects go with it
    VLPreferenceWrapper(const VLPreferenceWrapper&) = delete;
    VLPreferenceWrapper& operator=(const VLPreferenceWrapper&) = delete;

    static VLPreferenceWrapper& sharedPreferenceWrapper();

    platform::UserDefaults& userDefaults() const { return defaults_; }

    VLPreference* preferenceForKey(const QString& key);
    VLPreference* preferenceForKey(const QString& key, const QVariant& defaultValue);
    VLPreference* preferenceForKey(const QString& key, const VLPreferenceEnumeration& enumeration);
    void registerDefaults(const QVariantMap& defaults);

    // Raw access to the store, for values that are not preferences of their own.
    QVariant objectForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    bool setObjectForKey(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);
    bool synchronize(platform::Error* outError = nullptr);

private:
    platform::UserDefaults& defaults_;
    QHash<QString, VLPreference*> preferences_;
};
