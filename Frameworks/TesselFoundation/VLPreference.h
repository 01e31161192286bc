#pragma once
// Preference objects: one per user-defaults key, found by key, with typed
// values that fall back to the registered default when the stored value is
// missing or of the wrong type, and observers that hear every change of the
// value, whoever made it (this process or another writing the file).
//
// Each source file registers the defaults of the keys it owns at load:
//   TB_LOAD_ACTION(SidebarPreferences) { VLPreference::registerDefaults({{"EnableSidebarCounters", true}}); }

#include "Platform/ObservationToken.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class VLPreferenceWrapper;

// Names of an enumeration preference's values. The value is stored by name,
// so that a stored setting survives a renumbering.
struct VLPreferenceEnumeration {
    struct Entry {
        int value = 0;
        QString name;
        QString displayName;
    };
    int defaultValue = 0;
    QList<Entry> entries;

    const Entry* entryForValue(int value) const;
    const Entry* entryForName(const QString& name) const;
};

class VLPreference {
public:
    using Observer = std::function<void(VLPreference* preference)>;

    // The preference of `key` in the shared preference wrapper; the same object every time.
    static VLPreference* preferenceForKey(const QString& key);
    // As above, registering `defaultValue` when the key has no registered default yet.
    static VLPreference* preferenceForKey(const QString& key, const QVariant& defaultValue);
    // An enumeration preference; its default is the table's default value.
    static VLPreference* preferenceForKey(const QString& key, const VLPreferenceEnumeration& enumeration);
    static void registerDefaults(const QVariantMap& defaults);

    ~VLPreference();
    VLPreference(const VLPreference&) = delete;
    VLPreference& operator=(const VLPreference&) = delete;

    const QString& key() const { return key_; }
    VLPreferenceWrapper& wrapper() const { return *wrapper_; }

    QVariant objectValue() const;
    QVariant defaultObjectValue() const;
    bool boolValue() const;
    qint64 integerValue() const;
    double doubleValue() const;
    float floatValue() const { return float(doubleValue()); }
    QString stringValue() const;
    QByteArray dataValue() const;
    QVariantList arrayValue() const;
    QVariantMap dictionaryValue() const;
    // The value of an enumeration preference; the table's default when the
    // stored name or number is not in the table.
    int enumeratedValue() const;
    const VLPreferenceEnumeration* enumeration() const { return enumeration_.get(); }

    // An invalid value restores the default. Returns false when the value
    // cannot be stored in the user defaults.
    bool setObjectValue(const QVariant& value);
    void setBoolValue(bool value) { setObjectValue(value); }
    void setIntegerValue(qint64 value) { setObjectValue(value); }
    void setDoubleValue(double value) { setObjectValue(value); }
    void setFloatValue(float value) { setObjectValue(double(value)); }
    void setStringValue(const QString& value) { setObjectValue(value); }
    void setDataValue(const QByteArray& value) { setObjectValue(value); }
    void setArrayValue(const QVariantList& value) { setObjectValue(value); }
    void setDictionaryValue(const QVariantMap& value) { setObjectValue(value); }
    // Stores the value's name; a value not in the table is refused.
    bool setEnumeratedValue(int value);

    bool hasPersistentValue() const;
    bool isRegistered() const;
    void restoreDefaultValue();

    // Observers are called after the value changed, on the GUI thread.
    [[nodiscard]] static platform::ObservationToken addObserverForPreference(VLPreference* preference, Observer block);
    // The observer lives until `observer` is destroyed or removeObserver() is called.
    static void addObserver(QObject* observer, Observer callback, VLPreference* preference);
    static void removeObserver(QObject* observer, VLPreference* preference);

private:
    friend class VLPreferenceWrapper;
    VLPreference(VLPreferenceWrapper* wrapper, const QString& key);
    void valueDidChange();
    void ensureWatching();

    struct ObserverEntry;
    VLPreferenceWrapper* wrapper_;
    QString key_;
    std::unique_ptr<VLPreferenceEnumeration> enumeration_;
    std::vector<std::shared_ptr<ObserverEntry>> observers_;
    platform::ObservationToken defaultsToken_;
};
