/*
 * Keeps settings in two in-memory maps, persistent values in front of registered defaults, and
 * mirrors the persistent one to a property list on disk. A setter updates the map under the mutex,
 * marks the key pending and queues one write on the event loop; observers are told after the mutex
 * is released. Before writing, the file is compared with the bytes last seen, and another
 * process's changes are merged in key by key. File watcher signals lead to the same merge through
 * a queued reload. Queued work holds only weak pointers to the shared state, so it does nothing
 * once that state is gone.
 */
#include "Platform/UserDefaults.h"

#include "Platform/AtomicFile.h"
#include "Platform/PropertyList.h"
#include "Platform/RegularFile.h"
#include "Platform/Tr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcUserDefaults, "velloc.userdefaults")

namespace platform {

namespace {

// Held by shared pointer, so a notification round that copied the list can still read `removed`
// after the entry has left it.
struct ObserverEntry {
    quint64 id = 0;
    QString key;
    UserDefaults::Observer callback;
    bool removed = false;
};

} // namespace

struct UserDefaults::Impl : std::enable_shared_from_this<UserDefaults::Impl> {
    QString path;
    // Guards the maps, the pending keys and the observer list. Observers are called after it is
    // released, so a callback may read or change settings.
    mutable std::recursive_mutex mutex;
    QVariantMap registered;
    QVariantMap persistent;
    QSet<QString> pendingKeys; // changed here since the last write
    bool writeScheduled = false;
    bool reloadScheduled = false;
    // Set when a damaged file could not be moved aside: writing would destroy it.
    bool writesDisabled = false;
    // Compared byte for byte with the file to tell this object's own write from someone else's.
    QByteArray lastFileContents;
    // The common ancestor of the merge in reloadLocked(): a key that differs from it in the file
    // was changed by another process.
    QVariantMap fileDomain; // what the file held when last read or written here
    std::vector<std::shared_ptr<ObserverEntry>> observers;
    quint64 nextObserverId = 1;
    // Queued writes, reloads and notifications run on this object's thread. It is null while the
    // constructor loads the file and again after destruction.
    QObject* context = nullptr;
    QFileSystemWatcher* watcher = nullptr;

    // `convert` returns an optional, and an empty result moves on to the next source. With "abc"
    // stored and 5 registered, an integer lookup fails on "abc" and returns 5; with nothing
    // registered it returns 0.
    template <typename T, typename Convert>
    T typedValue(const QString& key, Convert convert) const
    {
        std::lock_guard lock(mutex);
        if (auto it = persistent.constFind(key); it != persistent.constEnd())
            if (auto value = convert(*it))
                return *value;
        if (auto it = registered.constFind(key); it != registered.constEnd())
            if (auto value = convert(*it))
                return *value;
        return T();
    }

    QVariant effectiveValue(const QString& key) const
    {
        // Takes no lock itself: callers hold the mutex. A key found in neither map gives an
        // invalid QVariant.
        auto it = persistent.constFind(key);
        return it != persistent.constEnd() ? *it : registered.value(key);
    }

    // ---- the file ----

    enum class ReadResult { Missing, Read, Damaged };

    // Only a regular file of at most MaximumFileSize bytes is read: a FIFO, a
    // device, a link or a huge file is damaged without being read (or waited on).
    ReadResult readFile(QVariantMap* out, QByteArray* contents, QString* reason) const
    {
        // `out` is assigned only for Read and `reason` only for Damaged, so the result must be
        // looked at before either is used.
        Error error;
        RegularFile::Failure failure = RegularFile::Failure::None;
        if (!RegularFile::read(path, MaximumFileSize, contents, &error, &failure)) {
            if (failure == RegularFile::Failure::Missing)
                return ReadResult::Missing;
            *reason = error.localizedFailureReason();
            return ReadResult::Damaged;
        }
        auto map = domainFromData(*contents, &error);
        if (!map) {
            *reason = error.localizedFailureReason();
            return ReadResult::Damaged;
        }
        *out = std::move(*map);
        return ReadResult::Read;
    }

    // A damaged file is kept for the user under a dated name; the defaults apply.
    void moveDamagedFileAside(const QString& reason)
    {
        Error error;
        if (const auto aside = PropertyList::moveFileAside(path, &error)) {
            qCWarning(lcUserDefaults).noquote() << "The settings file" << path << "could not be read (" + reason + ");"
                                                << "it was moved to" << *aside << "and the defaults apply.";
            // A later attempt that does manage the move allows saving again.
            writesDisabled = false;
        } else {
            qCWarning(lcUserDefaults).noquote() << "The settings file" << path << "could not be read (" + reason + ")"
                                                << "nor moved aside (" + error.localizedFailureReason() + ");"
                                                << "settings will not be saved this session.";
            writesDisabled = true;
        }
        // From here on the path counts as holding nothing, so finding no file there is not
        // mistaken for a deletion by another process.
        lastFileContents.clear();
        fileDomain.clear();
    }

    bool fileChangedOnDisk() const
    {
        QByteArray contents;
        RegularFile::Failure failure = RegularFile::Failure::None;
        if (RegularFile::read(path, MaximumFileSize, &contents, nullptr, &failure))
            return contents != lastFileContents;
        switch (failure) {
        case RegularFile::Failure::Missing:
            // A file that never existed is no change; one that was read or written here and is now
            // gone is.
            return !lastFileContents.isEmpty();
        case RegularFile::Failure::NotRegular:
        case RegularFile::Failure::TooLarge:
            return true; // read again, found damaged and moved aside
        // Other read failures are not taken for a change, so writeLocked() goes on without a
        // reload.
        default:
            return false;
        }
    }

    void loadInitial()
    {
        // Runs in the constructor before there is a context or an observer, so it neither locks
        // nor notifies.
        QVariantMap map;
        QByteArray contents;
        QString reason;
        switch (readFile(&map, &contents, &reason)) {
        case ReadResult::Missing:
            break;
        case ReadResult::Read:
            // Copied before the move on the next line, which empties `map`. Both maps must start
            // equal, as nothing is pending yet.
            persistent = map;
            fileDomain = std::move(map);
            lastFileContents = contents;
            break;
        case ReadResult::Damaged:
            moveDamagedFileAside(reason);
            break;
        }
    }

    bool writeNow(Error* outError)
    {
        // Collects the keys that a merge changed during the write and announces them once
        // writeLocked() has released the mutex, even when the write itself failed.
        QStringList changed;
        const bool written = writeLocked(outError, &changed);
        for (const QString& key : std::as_const(changed))
            notify(key);
        return written;
    }

    bool writeLocked(Error* outError, QStringList* changed)
    {
        std::lock_guard lock(mutex);
        // Cleared before anything can fail, so that the next change can queue another write.
        writeScheduled = false;
        if (pendingKeys.isEmpty())
            return true;
        // Take in another process's write first, so that it is not overwritten.
        if (fileChangedOnDisk())
            reloadLocked(changed);
        // The merge drops a pending key when the file's own change to it wins, which may leave
        // nothing to write.
        if (pendingKeys.isEmpty())
            return true;
        // Tested after the reload, because the reload may have just moved a damaged file aside, or
        // failed to.
        if (writesDisabled)
            return setError(outError, Error::make(CocoaErrorDomain, FileWriteUnknownError,
                                                  Tr::tr("Settings can’t be saved because the settings file is damaged."))
                                          .withUserInfoValue(FilePathErrorKey, path));
        Error error;
        // The whole persistent map is written, not just the pending keys; this is why foreign
        // changes had to be merged first.
        auto data = PropertyList::write(persistent, PropertyListFormat::XML, &error);
        if (data && data->size() > MaximumFileSize) {
            // The next launch would refuse the file as damaged.
            error = Error::make(CocoaErrorDomain, FileWriteUnknownError,
                                Tr::tr("Settings can’t be saved because they would take more than %1 bytes.").arg(MaximumFileSize))
                        .withUserInfoValue(FilePathErrorKey, path);
            data.reset();
        }
        if (data) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (AtomicFile::write(path, *data, &error)) {
                // Pending keys and both snapshots change only after a successful write. After a
                // failure the keys stay pending and the snapshots still describe the old file.
                pendingKeys.clear();
                lastFileContents = *data;
                fileDomain = persistent;
                // QFileSystemWatcher drops a path whose file is removed or renamed, so the path
                // may need adding again after a write.
                watchFile();
                return true;
            }
        }
        qCWarning(lcUserDefaults).noquote() << "Could not save settings to" << path << ":" << error.debugDescription();
        return setError(outError, error);
    }

    void scheduleWrite()
    {
        // Called with the mutex held. Ten changes in one turn of the event loop queue one write,
        // since the flag stays set until writeLocked() runs.
        if (writeScheduled || !context)
            return;
        writeScheduled = true;
        std::weak_ptr<Impl> weak = shared_from_this();
        QMetaObject::invokeMethod(context, [weak] {
            if (auto self = weak.lock())
                self->writeNow(nullptr);
        }, Qt::QueuedConnection);
    }

    void watchFile()
    {
        // Can be called at any time: it adds the path only when the file exists and is not yet
        // watched.
        if (watcher && QFileInfo::exists(path) && !watcher->files().contains(path))
            watcher->addPath(path);
    }

    void scheduleReload()
    {
        // One write can raise both the file and the directory signal; the flag folds them into a
        // single reload.
        if (reloadScheduled)
            return;
        reloadScheduled = true;
        std::weak_ptr<Impl> weak = shared_from_this();
        QMetaObject::invokeMethod(context, [weak] {
            if (auto self = weak.lock())
                self->reload();
        }, Qt::QueuedConnection);
    }

    // Takes in what another process wrote: a three-way merge against what the
    // file held before. Keys it changed take its value (its write is the later
    // one); keys changed only here keep the local value and stay pending.
    // Called with the mutex held; fills `changed` with keys whose value changed.
    void reloadLocked(QStringList* changed)
    {
        // Watch before reading, so that a write landing after the read still raises a signal.
        watchFile();
        QVariantMap theirs;
        QByteArray contents;
        QString reason;
        switch (readFile(&theirs, &contents, &reason)) {
        case ReadResult::Missing:
            // No file now and none known before means no change. Otherwise `theirs` stays empty,
            // and the merge treats the keys the file used to hold as removed by the other process.
            if (lastFileContents.isEmpty() && fileDomain.isEmpty())
                return;
            break;
        case ReadResult::Read:
            // This object's own write also wakes the watcher; identical bytes end the reload here.
            if (contents == lastFileContents)
                return;
            break;
        case ReadResult::Damaged:
            // Keep the values in memory and put them back on disk.
            moveDamagedFileAside(reason);
            // The file that held these values is no longer usable, so each key has to count as
            // unsaved again.
            for (auto it = persistent.constBegin(); it != persistent.constEnd(); ++it)
                pendingKeys.insert(it.key());
            if (!pendingKeys.isEmpty())
                scheduleWrite();
            return;
        }
        // The merge covers the keys of all three maps, so that a key missing from one of them is
        // seen as added or removed.
        QSet<QString> keys(theirs.keyBegin(), theirs.keyEnd());
        for (auto it = fileDomain.keyBegin(); it != fileDomain.keyEnd(); ++it)
            keys.insert(*it);
        for (auto it = persistent.keyBegin(); it != persistent.keyEnd(); ++it)
            keys.insert(*it);
        QVariantMap merged;
        for (const QString& key : std::as_const(keys)) {
            // Presence is compared as well as value. If the file held 3 and now holds 5 while 7 is
            // pending here, the result is 5 and the key is no longer pending. If the file still
            // holds 3, the 7 stays and remains pending.
            const bool theyChanged = theirs.contains(key) != fileDomain.contains(key) || theirs.value(key) != fileDomain.value(key);
            if (theyChanged || !pendingKeys.contains(key)) {
                pendingKeys.remove(key);
                if (theirs.contains(key))
                    merged.insert(key, theirs.value(key));
            } else if (persistent.contains(key)) {
                // A key removed here and untouched in the file does not get this far: it stays out
                // of the merge but remains pending, so the next write drops it from the file.
                merged.insert(key, persistent.value(key));
            }
        }
        const QVariantMap old = persistent;
        persistent = std::move(merged);
        fileDomain = std::move(theirs);
        lastFileContents = contents;
        // The write at process exit passes null, as nobody is told of changes then.
        if (!changed)
            return;
        for (const QString& key : std::as_const(keys)) {
            // Effective values are compared, not stored ones: if the file gains a 1 for a key
            // whose registered default is 1, nothing is announced.
            const QVariant before = old.contains(key) ? old.value(key) : registered.value(key);
            if (before != effectiveValue(key))
                *changed << key;
        }
    }

    void reload()
    {
        QStringList changed;
        {
            std::lock_guard lock(mutex);
            // Cleared before the file is read, so a signal arriving from now on queues a fresh
            // reload instead of being lost.
            reloadScheduled = false;
            reloadLocked(&changed);
        }
        // The keys come out of a QSet in no fixed order; sorting makes the order of announcements
        // repeatable.
        changed.sort();
        for (const QString& key : std::as_const(changed))
            notify(key);
    }

    // ---- observers ----

    void notify(const QString& key)
    {
        // A change made on another thread is announced later on the context's thread. Without a
        // context the observers run on the calling thread.
        if (context && QThread::currentThread() != context->thread()) {
            std::weak_ptr<Impl> weak = shared_from_this();
            QMetaObject::invokeMethod(context, [weak, key] {
                if (auto self = weak.lock())
                    self->notify(key);
            }, Qt::QueuedConnection);
            return;
        }
        // A copy of the matching entries lets callbacks add or remove observers during the round.
        // Those added meanwhile are first called for the next change.
        std::vector<std::shared_ptr<ObserverEntry>> targets;
        {
            std::lock_guard lock(mutex);
            for (const auto& o : observers)
                if (!o->removed && (o->key.isEmpty() || o->key == key))
                    targets.push_back(o);
        }
        for (const auto& o : targets) {
            // An observer removed by an earlier one in this round is not called.
            if (o->removed)
                continue;
            // The local copy keeps the callable alive while it runs: an observer that removes
            // itself has its entry's callback cleared by removeObserver().
            auto callback = o->callback;
            callback(key);
        }
    }

    void removeObserver(quint64 id)
    {
        // The entry is marked before it is erased, because a round in progress may still hold it.
        // Clearing the callback also releases what it captured.
        std::lock_guard lock(mutex);
        for (auto it = observers.begin(); it != observers.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->removed = true;
                (*it)->callback = nullptr;
                observers.erase(it);
                return;
            }
        }
    }
};

UserDefaults::UserDefaults(const QString& filePath) : impl_(std::make_shared<Impl>())
{
    // Made absolute once, so a later change of working directory cannot redirect the file.
    impl_->path = QFileInfo(filePath).absoluteFilePath();
    impl_->loadInitial();

    // Has no parent, which moveToThread() below requires; the destructor deletes it.
    impl_->context = new QObject;
    // The watcher can only watch a directory that exists.
    QDir().mkpath(QFileInfo(impl_->path).absolutePath());
    impl_->watcher = new QFileSystemWatcher(impl_->context);
    // The directory is watched as well as the file, so that a file created later, or one put in
    // place of the old, is noticed.
    impl_->watcher->addPath(QFileInfo(impl_->path).absolutePath());
    impl_->watchFile();
    std::weak_ptr<Impl> weak = impl_;
    auto changed = [weak](const QString&) {
        if (auto self = weak.lock())
            self->scheduleReload();
    };
    QObject::connect(impl_->watcher, &QFileSystemWatcher::fileChanged, impl_->context, changed);
    QObject::connect(impl_->watcher, &QFileSystemWatcher::directoryChanged, impl_->context, changed);
    if (auto* app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, impl_->context, [weak] {
            if (auto self = weak.lock())
                self->writeNow(nullptr);
        });
        // The watcher is a child of the context and moves along with it. When defaults are created
        // on a worker thread, their writes and notifications thus still run on the application's
        // thread.
        if (impl_->context->thread() != app->thread())
            impl_->context->moveToThread(app->thread());
    }
}

UserDefaults::~UserDefaults()
{
    // Written while the context and observers still exist, so changes merged in by this last write
    // can still be announced.
    impl_->writeNow(nullptr);
    {
        std::lock_guard lock(impl_->mutex);
        // A round in progress may hold these entries; marking them stops it from calling any
        // further ones.
        for (auto& o : impl_->observers) {
            o->removed = true;
            o->callback = nullptr;
        }
        impl_->observers.clear();
    }
    // Deletes the watcher too, as its child, and with the context go the connections and queued
    // calls addressed to it.
    delete impl_->context;
    impl_->context = nullptr;
    impl_->watcher = nullptr;
}

UserDefaults& UserDefaults::standardUserDefaults()
{
    // Lives for the whole process; pending changes are written at quit or exit.
    static UserDefaults* standard = [] {
        // Never deleted, so the destructor does not run for it. The exit handler therefore writes,
        // calling writeLocked() directly because writeNow() would notify.
        auto* defaults = new UserDefaults(standardFilePath());
        // At exit nobody is told of changes any more: observers may already be gone.
        std::atexit([] { standardUserDefaults().impl_->writeLocked(nullptr, nullptr); });
        return defaults;
    }();
    return *standard;
}

QString UserDefaults::standardFilePath()
{
    // A relative value is ignored like an unset one: with "conf" the file is still looked for
    // under ~/.config.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Velloc/UserDefaults.plist");
}

QString UserDefaults::filePath() const { return impl_->path; }

std::optional<QVariantMap> UserDefaults::domainFromData(const QByteArray& data, Error* outError)
{
    // Checked before parsing, so an oversized input costs no parse. Exactly 16777216 bytes is
    // still accepted.
    if (data.size() > MaximumFileSize) {
        setError(outError, Error(CocoaErrorDomain, PropertyListReadCorruptError,
                                 {{LocalizedDescriptionKey, Tr::tr("The data couldn’t be read because it is too large.")},
                                  {LocalizedFailureReasonErrorKey, Tr::tr("The settings are too large.")}}));
        return std::nullopt;
    }
    return PropertyList::readDictionary(data, nullptr, outError);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    QStringList changed;
    {
        std::lock_guard lock(impl_->mutex);
        // A default that a property list cannot hold is logged and skipped; the others are still
        // registered.
        for (auto it = defaults.begin(); it != defaults.end(); ++it) {
            Error error;
            auto value = PropertyList::normalized(it.value(), &error);
            if (!value) {
                qCWarning(lcUserDefaults).noquote() << "Ignoring the default for" << it.key() << ":" << error.localizedFailureReason();
                continue;
            }
            const QVariant before = impl_->effectiveValue(it.key());
            impl_->registered.insert(it.key(), *value);
            // A persistent value hides the default, so registering a new one behind it changes
            // nothing an observer could see.
            if (!impl_->persistent.contains(it.key()) && before != *value)
                changed << it.key();
        }
    }
    for (const QString& key : std::as_const(changed))
        impl_->notify(key);
}

QVariantMap UserDefaults::registeredDefaults() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->registered;
}

bool UserDefaults::isRegistered(const QString& key) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->registered.contains(key);
}

QVariant UserDefaults::registeredValueForKey(const QString& key) const
{
    std::lock_guard lock(impl_->mutex);
    // Ignores persistent values; a key that is not registered gives an invalid QVariant.
    return impl_->registered.value(key);
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->effectiveValue(key);
}

bool UserDefaults::hasPersistentValue(const QString& key) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->persistent.contains(key);
}

QVariantMap UserDefaults::persistentDomain() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->persistent;
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(impl_->mutex);
    QVariantMap all = impl_->registered;
    // Inserted second, so persistent values replace the defaults of the same key.
    all.insert(impl_->persistent);
    return all;
}

namespace {

// Compares type ids because QVariant::value() would convert: a string asked for as a byte array
// would otherwise be accepted.
template <typename T>
std::optional<T> exactly(const QVariant& value, int type)
{
    if (value.metaType().id() == type)
        return value.value<T>();
    return std::nullopt;
}

} // namespace

std::optional<bool> boolFromPropertyListValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString: {
        // Trimmed and lowercased, so " Yes " is true. Numeric text counts by value: "2" is true,
        // "0.0" is false, and "maybe" gives nullopt.
        const QString s = value.toString().trimmed().toLower();
        if (s == QLatin1String("yes") || s == QLatin1String("true") || s == QLatin1String("y") || s == QLatin1String("t"))
            return true;
        if (s == QLatin1String("no") || s == QLatin1String("false") || s == QLatin1String("n") || s == QLatin1String("f"))
            return false;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d))
            return d != 0.0;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint64> integerFromPropertyListValue(const QVariant& value)
{
    auto fromDouble = [](double d) -> std::optional<qint64> {
        // Only doubles that fit: converting others is undefined behaviour.
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
            return std::nullopt;
        // Rounds toward zero: 2.9 gives 2 and -2.9 gives -2.
        return qint64(std::trunc(d));
    };
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::Double:
        return fromDouble(value.toDouble());
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        bool ok = false;
        // Tried before the double, which cannot hold every integer above 2^53: "9007199254740993"
        // would come back ending in 992.
        const qint64 i = s.toLongLong(&ok);
        if (ok)
            return i;
        // Reached for text such as "2.9", which gives 2, and "1e3", which gives 1000.
        const double d = s.toDouble(&ok);
        return ok ? fromDouble(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> doubleFromPropertyListValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool UserDefaults::boolForKey(const QString& key) const { return impl_->typedValue<bool>(key, boolFromPropertyListValue); }
qint64 UserDefaults::integerForKey(const QString& key) const { return impl_->typedValue<qint64>(key, integerFromPropertyListValue); }
double UserDefaults::doubleForKey(const QString& key) const { return impl_->typedValue<double>(key, doubleFromPropertyListValue); }

QString UserDefaults::stringForKey(const QString& key) const
{
    return impl_->typedValue<QString>(key, [](const QVariant& v) -> std::optional<QString> {
        // A stored 42 reads as "42". Booleans, data, arrays and dictionaries are not turned into
        // text and fall back to the registered default.
        switch (v.metaType().id()) {
        case QMetaType::QString:
            return v.toString();
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double:
            return v.toString();
        default:
            return std::nullopt;
        }
    });
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    return impl_->typedValue<QByteArray>(key, [](const QVariant& v) { return exactly<QByteArray>(v, QMetaType::QByteArray); });
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    return impl_->typedValue<QVariantList>(key, [](const QVariant& v) { return exactly<QVariantList>(v, QMetaType::QVariantList); });
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    return impl_->typedValue<QVariantMap>(key, [](const QVariant& v) { return exactly<QVariantMap>(v, QMetaType::QVariantMap); });
}

bool UserDefaults::setObjectForKey(const QVariant& value, const QString& key)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return true;
    }
    Error error;
    // The normalized form is what gets compared and stored, and it is made before the mutex is
    // taken.
    auto plain = PropertyList::normalized(value, &error);
    if (!plain) {
        qCWarning(lcUserDefaults).noquote() << "Refusing to store" << key << ":" << error.localizedFailureReason();
        return false;
    }
    bool changed = false;
    {
        std::lock_guard lock(impl_->mutex);
        const QVariant before = impl_->effectiveValue(key);
        auto it = impl_->persistent.find(key);
        // The type is compared too, because QVariant holds 1 and 1.0 to be equal. Setting 1.0 over
        // an integer 1 is therefore still stored and written.
        if (it != impl_->persistent.end() && *it == *plain && it->metaType() == plain->metaType())
            return true;
        impl_->persistent.insert(key, *plain);
        impl_->pendingKeys.insert(key);
        impl_->scheduleWrite();
        // Storing a value equal to the registered default makes it persistent but announces
        // nothing, as lookups return the same as before.
        changed = before != *plain;
    }
    if (changed)
        impl_->notify(key);
    return true;
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    bool changed = false;
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->persistent.find(key);
        // With no persistent value there is nothing to write or announce.
        if (it == impl_->persistent.end())
            return;
        // Copied before the erase invalidates the iterator.
        const QVariant before = *it;
        impl_->persistent.erase(it);
        impl_->pendingKeys.insert(key);
        impl_->scheduleWrite();
        // Lookups now give the registered default, so removing a value equal to it goes
        // unannounced.
        changed = before != impl_->registered.value(key);
    }
    if (changed)
        impl_->notify(key);
}

bool UserDefaults::synchronize(Error* outError)
{
    // Writes on the calling thread. A write already queued still arrives later, finds no pending
    // keys and returns.
    return impl_->writeNow(outError);
}

ObservationToken UserDefaults::addObserver(const QString& key, Observer observer)
{
    auto entry = std::make_shared<ObserverEntry>();
    entry->key = key;
    entry->callback = std::move(observer);
    {
        std::lock_guard lock(impl_->mutex);
        // Ids are handed out under the mutex and never reused, so a token cannot remove another
        // observer's entry, as a position in the list could.
        entry->id = impl_->nextObserverId++;
        impl_->observers.push_back(entry);
    }
    // The token does not keep the defaults alive, and may outlive them: its removal then does
    // nothing.
    std::weak_ptr<Impl> weak = impl_;
    const quint64 id = entry->id;
    return ObservationToken([weak, id] {
        if (auto impl = weak.lock())
            impl->removeObserver(id);
    });
}

void UserDefaults::reloadFromDisk()
{
    impl_->reload();
}

} // namespace platform
