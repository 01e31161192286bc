#pragma once
// User defaults: the application's persistent settings, a dictionary of
// property-list values kept in an XML property list under
// $XDG_CONFIG_HOME/Velloc/, in front of the registered defaults.
//
// Only a regular file is read (never a FIFO, a device or a final symbolic
// link) of at most MaximumFileSize bytes. Anything else at the path, and a
// file that is not a whole, well-formed property list dictionary, is damaged:
// it is renamed aside ("UserDefaults.plist.corrupt-<date>"), never deleted or
// overwritten, and the defaults apply.
//
// Lookups see the persistent value of a key, else its registered default.
// Changes are written atomically on the next turn of the event loop (several
// changes make one write), at once by synchronize(), and at application quit.
// The file is watched: a write by another process is read back and its
// changed keys are announced like local changes.

#include "Platform/Error.h"
#include "Platform/ObservationToken.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class UserDefaults {
public:
    // Called with the key whose value (persistent or registered) changed.
    using Observer = std::function<void(const QString& key)>;

    // Over the file at `filePath` (created with its directory when first written).
    explicit UserDefaults(const QString& filePath);
    ~UserDefaults(); // writes pending changes
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The application's defaults, at standardFilePath().
    static UserDefaults& standardUserDefaults();
    // $XDG_CONFIG_HOME/Velloc/UserDefaults.plist (~/.config when unset).
    static QString standardFilePath();

    QString filePath() const;

    // The file is refused as damaged beyond this (and a write that would pass
    // it fails): settings take kilobytes, so 16 MiB is far beyond any real use
    // and still quick to read.
    static constexpr qint64 MaximumFileSize = 16 * 1024 * 1024;
    // The persistent values `data` (the file's whole contents) holds, by the
    // rules the file is read with; nullopt and a PropertyListReadCorruptError
    // when the file would be moved aside as damaged. Touches no file.
    static std::optional<QVariantMap> domainFromData(const QByteArray& data, Error* outError = nullptr);

    // Registered defaults are never written; later registrations of a key replace earlier ones.
    void registerDefaults(const QVariantMap& defaults);
    QVariantMap registeredDefaults() const;
    bool isRegistered(const QString& key) const;
    QVariant registeredValueForKey(const QString& key) const;

    QVariant objectForKey(const QString& key) const;
    bool hasPersistentValue(const QString& key) const;
    QVariantMap persistentDomain() const;
    // Registered defaults overlaid with persistent values.
    QVariantMap dictionaryRepresentation() const;

    // Typed lookups. A value of the wrong type falls back to the registered
    // default, and then to the type's empty value. Numbers and the strings
    // "YES"/"NO"/"true"/"false"/digits are accepted where they make sense.
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;

    // Stores a persistent value; an invalid QVariant removes it. A value a
    // property list cannot hold is refused (logged, false returned).
    bool setObjectForKey(const QVariant& value, const QString& key);
    void setBoolForKey(bool value, const QString& key) { setObjectForKey(value, key); }
    void setIntegerForKey(qint64 value, const QString& key) { setObjectForKey(value, key); }
    void setDoubleForKey(double value, const QString& key) { setObjectForKey(value, key); }
    void removeObjectForKey(const QString& key);

    // Writes pending changes now. False when the file could not be written
    // (the changes stay pending and are tried again on the next change).
    bool synchronize(Error* outError = nullptr);

    // Observers of one key, or of every key when `key` is empty; called on the
    // thread that owns these defaults (the GUI thread) after the change.
    [[nodiscard]] ObservationToken addObserver(const QString& key, Observer observer);

    // Reads the file again now instead of waiting for the file watcher.
    void reloadFromDisk();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// Helpers shared with other typed settings: tolerant conversions of a stored
// value, nullopt when the value is not of a usable type.
std::optional<bool> boolFromPropertyListValue(const QVariant& value);
std::optional<qint64> integerFromPropertyListValue(const QVariant& value);
std::optional<double> doubleFromPropertyListValue(const QVariant& value);

} // namespace platform
