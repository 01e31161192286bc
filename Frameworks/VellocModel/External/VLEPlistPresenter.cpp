// The shared property-list file: locked read-modify-write, atomic writes,
// damaged files moved aside, and a watch for other processes' writes.
#include "VellocModel/External/VLEPlistPresenter.h"

#include "Platform/AtomicFile.h"
#include "Platform/PropertyList.h"
#include "Platform/RegularFile.h"
#include "Platform/RunLoop.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps a list of dictionaries in one file that several processes read and change. Reading,
// editing and removing each take an flock on a neighbouring lock file first, and an edit reads,
// changes and replaces the file within that one hold. What was last read or written stays in
// memory as the presenter's entries. A folder watch tells the observers that something may have
// changed, without reading the file itself. The folder override and the list of living presenters
// are shared by the process, so that moving or making the folder can renew the watches.
QString& containerOverride()
{
    static QString path;
    return path;
}

std::vector<VLEPlistPresenter*>& allPresenters()
{
    static std::vector<VLEPlistPresenter*> list;
    return list;
}

const QString versionKey = QStringLiteral("version");
const QString entriesKey = QStringLiteral("entries");
constexpr qint64 fileVersion = 1;
// How long a lock held by another process is waited for (its holders only
// read or write a small file).
constexpr int lockAttempts = 300;
// 300 tries 10 ms apart make about 3 seconds, during which the calling thread sleeps.
constexpr int lockRetryMilliseconds = 10;

platform::Error makeError(int code, const QString& description, const QString& reason, const QString& path)
{
    QVariantMap info{{platform::LocalizedDescriptionKey, description}, {VLMErrorFilePathKey, path}};
    if (!reason.isEmpty())
        info.insert(platform::LocalizedFailureReasonErrorKey, reason);
    return platform::Error(VLMErrorDomain, code, info);
}

// An exclusive flock on "<path>.lock", held for the object's life.
class SharedLock {
public:
    // A separate file is locked because the data file is replaced by renaming: a lock on that one
    // would stay with the old file while another process locked the new one. Failure is not
    // thrown, so isLocked() must be asked before the data file is touched.
    explicit SharedLock(const QString& lockPath)
    {
        const QByteArray native = QFile::encodeName(lockPath);
        // O_CLOEXEC keeps a program started from here from inheriting the descriptor, and with it
        // the lock; O_NOFOLLOW refuses a symbolic link in the lock file's place.
        fd_ = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0)
            return;
        for (int i = 0; i < lockAttempts; ++i) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                locked_ = true;
                return;
            }
            // Only a lock held elsewhere or an interrupted call is worth another try; other errors
            // end the wait at once.
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
            QThread::msleep(lockRetryMilliseconds);
        }
    }
    ~SharedLock()
    {
        // The lock file itself stays on disk: were it deleted, a waiting process could lock the
        // old file while a newcomer locked a fresh one.
        if (fd_ >= 0)
            ::close(fd_); // closing lets go of the lock
    }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;
    bool isLocked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

} // namespace

struct VLEPlistPresenter::Impl {
    QFileSystemWatcher watcher;
    std::vector<std::shared_ptr<std::function<void()>>> observers;
};

QString VLEPlistPresenter::containerDirectory()
{
    if (!containerOverride().isEmpty())
        return containerOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Velloc/Shared");
}

// Moves the watches only; the entries in memory stay as they are until the next refresh or edit.
// An empty path brings back the default folder.
void VLEPlistPresenter::setContainerDirectory(const QString& path)
{
    containerOverride() = path;
    for (VLEPlistPresenter* presenter : allPresenters())
        presenter->watch();
}

bool VLEPlistPresenter::ensureContainerExists(platform::Error* outError)
{
    const QString dir = containerDirectory();
    if (!QDir().mkpath(dir)) {
        return platform::setError(outError, makeError(VLEErrorSharedFileUnavailable,
                                                      VLMTr::tr("The folder shared with other Velloc programs cannot be made."),
                                                      QString(), dir));
    }
    // Only this person's programs read and write it.
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    // A presenter made before the folder existed has no watch yet; this gives it one.
    for (VLEPlistPresenter* presenter : allPresenters())
        presenter->watch();
    return true;
}

std::vector<VLEPlistPresenter*> VLEPlistPresenter::presenters() { return allPresenters(); }

VLEPlistPresenter::VLEPlistPresenter(QString fileName) : fileName_(std::move(fileName)), impl_(std::make_unique<Impl>())
{
    allPresenters().push_back(this);
    QObject::connect(&impl_->watcher, &QFileSystemWatcher::directoryChanged, [this] {
        // One notice per turn, however many entries a writer's rename touched.
        platform::RunLoop::queueOnce(this, QStringLiteral("VLEPlistPresenterChanged"), [this] {
            // Walks a copy, so that an observer may add or remove observers while the loop runs;
            // the copied pointers also keep each function alive during its call.
            for (const auto& observer : std::vector(impl_->observers))
                (*observer)();
        });
    });
    watch();
}

VLEPlistPresenter::~VLEPlistPresenter()
{
    // The queued call uses this object, so it is withdrawn under the same name it was queued with.
    platform::RunLoop::cancelQueued(this, QStringLiteral("VLEPlistPresenterChanged"));
    auto& list = allPresenters();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

QString VLEPlistPresenter::path() const { return containerDirectory() + QLatin1Char('/') + fileName_; }

void VLEPlistPresenter::watch()
{
    // The directory, not the file: a writer replaces the file by renaming over it.
    const QStringList watched = impl_->watcher.directories();
    const QString dir = containerDirectory();
    if (watched == QStringList{dir})
        return;
    if (!watched.isEmpty())
        impl_->watcher.removePaths(watched);
    // Without the folder nothing is watched until ensureContainerExists() or
    // setContainerDirectory() calls this again.
    if (QFileInfo(dir).isDir())
        impl_->watcher.addPath(dir);
}

platform::ObservationToken VLEPlistPresenter::addObserver(std::function<void()> observer)
{
    auto entry = std::make_shared<std::function<void()>>(std::move(observer));
    impl_->observers.push_back(entry);
    // Holds the presenter by plain pointer, so the token has to go before the presenter does.
    return platform::ObservationToken([this, weak = std::weak_ptr(entry)] {
        auto& list = impl_->observers;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const auto& e) { return weak.expired() || e == weak.lock(); }),
                   list.end());
    });
}

// The caller must hold the SharedLock. The list is handed out only when all checks pass. A damaged
// file makes this call fail, but once moved aside it counts as missing, so the next call succeeds
// with an empty list.
bool VLEPlistPresenter::readLocked(QVariantList* out, platform::Error* outError)
{
    out->clear();
    const QString file = path();
    QByteArray data;
    platform::Error readError;
    platform::RegularFile::Failure failure = platform::RegularFile::Failure::None;
    if (!platform::RegularFile::read(file, maximumFileSize, &data, &readError, &failure)) {
        if (failure == platform::RegularFile::Failure::Missing)
            return true;
        // Left in place: its content could not be judged, so it is not treated as damaged.
        if (failure == platform::RegularFile::Failure::Unreadable)
            return platform::setError(outError, readError);
    }
    QString reason;
    if (failure == platform::RegularFile::Failure::None) {
        platform::Error parseError;
        const std::optional<QVariantMap> root = platform::PropertyList::readDictionary(data, nullptr, &parseError);
        if (!root) {
            reason = VLMTr::tr("It is not a property list.");
        } else if (root->value(versionKey).typeId() != QMetaType::LongLong
                   || root->value(versionKey).toLongLong() != fileVersion) {
            reason = VLMTr::tr("It is of a version this Velloc does not know.");
        } else if (root->value(entriesKey).typeId() != QMetaType::QVariantList) {
            reason = VLMTr::tr("It holds no list of entries.");
        } else {
            const QVariantList entries = root->value(entriesKey).toList();
            // One entry that is no dictionary condemns the whole file, while a dictionary with
            // wrong fields passes here and is left for the reader of the entries to judge.
            if (entries.size() > maximumEntries)
                reason = VLMTr::tr("It holds more entries than Velloc reads.");
            else if (!std::all_of(entries.begin(), entries.end(),
                                  [](const QVariant& v) { return v.typeId() == QMetaType::QVariantMap; }))
                reason = VLMTr::tr("One of its entries is not a dictionary.");
            else
                *out = entries;
        }
    } else {
        reason = failure == platform::RegularFile::Failure::TooLarge ? VLMTr::tr("It is larger than Velloc reads.")
                                                                     : VLMTr::tr("It is not a regular file.");
    }
    if (reason.isEmpty())
        return true;
    const std::optional<QString> aside = platform::PropertyList::moveFileAside(file);
    const QString description = aside ? VLMTr::tr("The file “%1” shared with other Velloc programs is damaged. It was "
                                                  "kept as “%2”.")
                                            .arg(file, *aside)
                                      : VLMTr::tr("The file “%1” shared with other Velloc programs is damaged.").arg(file);
    return platform::setError(outError, makeError(VLEErrorSharedFileDamaged, description, reason, file));
}

namespace {

bool sharedFileInUse(const QString& file, platform::Error* outError)
{
    return platform::setError(outError, makeError(VLEErrorSharedFileUnavailable,
                                                  VLMTr::tr("The file shared with other Velloc programs is in use."),
                                                  QString(), file));
}

bool sharedFileFull(const QString& file, platform::Error* outError)
{
    return platform::setError(outError, makeError(VLEErrorSharedFileFull,
                                                  VLMTr::tr("Too many changes are waiting for Velloc to apply them."),
                                                  VLMTr::tr("Open Velloc so that it applies them, then try again."), file));
}

} // namespace

void VLEPlistPresenter::setEntries(QVariantList entries)
{
    if (entries == entries_)
        return;
    entries_ = std::move(entries);
}

bool VLEPlistPresenter::refreshPlistWithNotification(platform::Error* outError)
{
    // Without the folder the lock file could not be opened either, and an absent list would be
    // reported as in use.
    if (!QFileInfo(containerDirectory()).isDir()) {
        setEntries({});
        return true;
    }
    SharedLock lock(path() + QStringLiteral(".lock"));
    if (!lock.isLocked())
        return sharedFileInUse(path(), outError);
    QVariantList entries;
    if (!readLocked(&entries, outError))
        return false;
    const bool changed = entries != entries_;
    setEntries(std::move(entries));
    if (changed)
        for (const auto& observer : std::vector(impl_->observers))
            (*observer)();
    return true;
}

// The edit works on a copy while the lock is held, so it must not refresh or modify the same file:
// a second flock from this process would wait for the first and give up. If it answers false,
// nothing is written. Observers are not called from here; the folder watch tells them, as it does
// for another process's write.
bool VLEPlistPresenter::modify(const Edit& edit, platform::Error* outError)
{
    if (!ensureContainerExists(outError))
        return false;
    SharedLock lock(path() + QStringLiteral(".lock"));
    if (!lock.isLocked())
        return sharedFileInUse(path(), outError);
    QVariantList entries;
    if (!readLocked(&entries, outError))
        return false;
    QVariantList edited = entries;
    if (!edit(edited, outError))
        return false;
    // readLocked() takes a longer list for damage and moves the file aside, so such a list is
    // refused before it is written; the size test below has the same reason.
    if (edited.size() > maximumEntries)
        return sharedFileFull(path(), outError);
    // An edit that changes nothing writes nothing, so emptying a missing file does not create one.
    if (edited != entries) {
        const std::optional<QByteArray> data = platform::PropertyList::write(
            QVariantMap{{versionKey, fileVersion}, {entriesKey, edited}}, platform::PropertyListFormat::XML, outError);
        if (!data)
            return false;
        if (data->size() > maximumFileSize)
            return sharedFileFull(path(), outError);
        if (!platform::AtomicFile::write(path(), *data, outError))
            return false;
    }
    // Comes after the write, so the entries in memory never show an edit that the file did not
    // take.
    setEntries(std::move(edited));
    return true;
}

bool VLEPlistPresenter::removePlist(platform::Error* outError)
{
    if (!QFileInfo(containerDirectory()).isDir()) {
        setEntries({});
        return true;
    }
    SharedLock lock(path() + QStringLiteral(".lock"));
    if (!lock.isLocked())
        return sharedFileInUse(path(), outError);
    // A file already gone counts as removed. The lock keeps the removal from falling between
    // another process's read and write, which would bring the old entries back.
    if (::unlink(QFile::encodeName(path()).constData()) != 0 && errno != ENOENT)
        return platform::setError(outError, makeError(VLEErrorSharedFileUnavailable,
                                                      VLMTr::tr("The file shared with other Velloc programs cannot be removed."),
                                                      QString::fromLocal8Bit(strerror(errno)), path()));
    setEntries({});
    return true;
}
