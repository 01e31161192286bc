#include "VellocModel/Store/VLMLockFile.h"

#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A lock file is a few short lines; anything longer is not ours.
constexpr qint64 maximumLockFileSize = 4096;

QString thisHost()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

QByteArray encodeHolder(const VLMLockFile::Holder& holder)
{
    return QStringLiteral("host=%1\npid=%2\ndate=%3\n")
        .arg(holder.host)
        .arg(holder.processIdentifier)
        .arg(holder.date.toUTC().toString(Qt::ISODateWithMs))
        .toUtf8();
}

std::optional<VLMLockFile::Holder> decodeHolder(const QByteArray& data)
{
    VLMLockFile::Holder holder;
    bool any = false;
    for (const QByteArray& line : data.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        if (key == "host") {
            holder.host = value;
            any = true;
        } else if (key == "pid") {
            holder.processIdentifier = value.toLongLong();
        } else if (key == "date") {
            holder.date = QDateTime::fromString(value, Qt::ISODateWithMs);
        }
    }
    if (!any)
        return std::nullopt;
    return holder;
}

std::optional<VLMLockFile::Holder> readHolderFromDescriptor(int fd)
{
    QByteArray data(maximumLockFileSize, '\0');
    const ssize_t n = ::pread(fd, data.data(), size_t(data.size()), 0);
    if (n <= 0)
        return std::nullopt;
    data.truncate(int(n));
    return decodeHolder(data);
}

bool sameFile(int fd, const QString& path)
{
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

QString describeHolder(const std::optional<VLMLockFile::Holder>& holder)
{
    if (!holder)
        return VLMTr::tr("another process");
    QString text = VLMTr::tr("process %1 on “%2”").arg(holder->processIdentifier).arg(holder->host);
    if (holder->date.isValid())
        text += VLMTr::tr(" since %1").arg(QLocale().toString(holder->date.toLocalTime(), QLocale::ShortFormat));
    return text;
}

platform::Error lockError(const QString& packagePath, const QString& lockPath, const QString& description,
                          const QString& suggestion, const std::optional<VLMLockFile::Holder>& holder)
{
    QVariantMap info{{platform::LocalizedDescriptionKey, description},
                     {platform::LocalizedRecoverySuggestionErrorKey, suggestion},
                     {VLMErrorFilePathKey, packagePath},
                     {VLMLockFileLockPathKey, lockPath}};
    if (holder) {
        // Held by someone else: the application says why in its own words.
        if (VLMLockUnavailableHandler* handler = VLMLockFile::defaultLockUnavailableHandler()) {
            const QString reason = handler->localizedCannotCreateLockErrorReason();
            if (!reason.isEmpty())
                info.insert(platform::LocalizedFailureReasonErrorKey, reason);
        }
        info.insert(VLMLockHolderHostKey, holder->host);
        info.insert(VLMLockHolderProcessIdentifierKey, holder->processIdentifier);
        info.insert(VLMLockHolderDateKey, holder->date);
    }
    const platform::Error foundation(VLMFoundationErrorDomain, VLMFoundationLockUnavailableError, info);
    return platform::Error(VLMErrorDomain, VLMErrorLockUnavailable, info).withUnderlyingError(foundation);
}

platform::Error posixLockError(const QString& packagePath, const QString& lockPath, int error)
{
    return lockError(packagePath, lockPath,
                     VLMTr::tr("The lock of the database “%1” cannot be made at “%2”: %3.")
                         .arg(QFileInfo(packagePath).fileName(), lockPath, QString::fromLocal8Bit(std::strerror(error))),
                     VLMTr::tr("Check that the folder holding the database can be written to."), std::nullopt)
        .withUnderlyingError(platform::Error(platform::POSIXErrorDomain, error));
}

bool writeHolder(int fd)
{
    const QByteArray content = encodeHolder({thisHost(), qint64(::getpid()), QDateTime::currentDateTimeUtc()});
    errno = 0;
    return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, content.constData(), size_t(content.size()), 0) == content.size()
        && ::fsync(fd) == 0;
}

// Without flock: whether the named holder is a live process of this host
// (another host's cannot be told, so it counts as running).
bool holderIsRunningHere(const std::optional<VLMLockFile::Holder>& holder)
{
    if (!holder)
        return false;
    if (holder->host != thisHost())
        return true;
    if (holder->processIdentifier <= 0 || holder->processIdentifier == qint64(::getpid()))
        return holder->processIdentifier == qint64(::getpid());
    return ::kill(pid_t(holder->processIdentifier), 0) == 0 || errno == EPERM;
}

// Removes a lock written on another host once the user has said that host is
// done with the database; only if the file still names that holder and
// nobody here holds it.
bool breakForeignLock(const QString& lockPath, const VLMLockFile::Holder& expected)
{
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, lockPath)) {
        const auto holder = readHolderFromDescriptor(fd);
        if (holder && holder->host == expected.host && holder->processIdentifier == expected.processIdentifier)
            removed = ::unlink(QFile::encodeName(lockPath).constData()) == 0;
    }
    ::close(fd);
    return removed;
}

// Removes a lock whose flock is still held although the process it names is
// gone from this host (a descendant or a stuck mount kept the descriptor);
// only if the file still names that holder.
bool breakAbandonedLock(const QString& lockPath, const VLMLockFile::Holder& expected)
{
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT;
    const auto holder = readHolderFromDescriptor(fd);
    const bool same = sameFile(fd, lockPath) && holder && holder->host == expected.host
                   && holder->processIdentifier == expected.processIdentifier && !holderIsRunningHere(holder);
    ::close(fd);
    return same && ::unlink(QFile::encodeName(lockPath).constData()) == 0;
}

VLMLockUnavailableHandler* defaultHandler = nullptr;

// The error as the handler saw it: marked so that it is not shown twice.
platform::Error markedAsHandled(const platform::Error& error, VLMLockUnavailableHandler* handler)
{
    const QVariant mark = QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(handler)));
    platform::Error marked = error.withUserInfoValue(VLLockLockUnavailableHandlerKey, mark);
    if (const auto underlying = error.underlyingError())
        marked = marked.withUnderlyingError(underlying->withUserInfoValue(VLLockLockUnavailableHandlerKey, mark));
    return marked;
}
} // namespace

void VLMLockFile::setDefaultLockUnavailableHandler(VLMLockUnavailableHandler* handler) { defaultHandler = handler; }
VLMLockUnavailableHandler* VLMLockFile::defaultLockUnavailableHandler() { return defaultHandler; }

QString VLMLockFile::lockPathForPackage(const QString& packagePath)
{
    QString path = QFileInfo(packagePath).absoluteFilePath();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path + QStringLiteral("-lock");
}

std::optional<VLMLockFile::Holder> VLMLockFile::readHolder(const QString& packagePath)
{
    const int fd = ::open(QFile::encodeName(lockPathForPackage(packagePath)).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    auto holder = readHolderFromDescriptor(fd);
    ::close(fd);
    return holder;
}

std::unique_ptr<VLMLockFile> VLMLockFile::lock(const QString& packagePath, platform::Error* outError)
{
    platform::Error error;
    if (auto taken = lock(packagePath, false, &error))
        return taken;
    VLMLockUnavailableHandler* handler = defaultHandler;
    if (handler && error.is(VLMErrorDomain, VLMErrorLockUnavailable) && error.recoveryAttempter()
        && !error.localizedRecoveryOptions().isEmpty()) {
        const platform::Error shown = markedAsHandled(error, handler);
        if (handler->handleLockUnavailableError(shown)) {
            platform::Error again;
            if (auto taken = lock(packagePath, false, &again))
                return taken;
            error = again; // someone else took it meanwhile: an error not yet shown
        } else {
            error = shown;
        }
    }
    platform::setError(outError, error);
    return nullptr;
}

std::unique_ptr<VLMLockFile> VLMLockFile::lock(const QString& packagePath, bool takeOverForeignHost, platform::Error* outError)
{
    const QString absolute = QFileInfo(packagePath).absoluteFilePath();
    const QString lockPath = lockPathForPackage(absolute);
    const QByteArray encodedPath = QFile::encodeName(lockPath);
    const QString name = QFileInfo(absolute).fileName();
    // A holder releasing between our open and flock removes the file we
    // opened: then start again on the new one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(encodedPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            platform::setError(outError, posixLockError(absolute, lockPath, errno));
            return nullptr;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const auto holder = readHolderFromDescriptor(fd);
            if ((error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS) && !holderIsRunningHere(holder)) {
                // A file system without flock must not keep the database
                // closed: the holder's process id is then all there is.
                if (writeHolder(fd))
                    return std::unique_ptr<VLMLockFile>(new VLMLockFile(absolute, lockPath, fd));
                const int writeError = errno ? errno : EIO;
                ::close(fd);
                platform::setError(outError, posixLockError(absolute, lockPath, writeError));
                return nullptr;
            }
            ::close(fd);
            if (error != EWOULDBLOCK && error != ENOLCK && error != EOPNOTSUPP && error != ENOSYS) {
                platform::setError(outError, posixLockError(absolute, lockPath, error));
                return nullptr;
            }
            if (holder && holder->host == thisHost() && !holderIsRunningHere(holder)) {
                // The lock is held, but not by the process it names, which is
                // gone: most likely a left-over of an earlier run.
                const Holder gone = *holder;
                platform::Error stale = lockError(
                    absolute, lockPath,
                    VLMTr::tr("The database “%1” is locked by %2, which is no longer running.").arg(name, describeHolder(holder)),
                    VLMTr::tr("If Velloc is not open elsewhere, you can take over the lock."), holder);
                platform::setError(outError, stale.withRecovery({VLMTr::tr("Cancel"), VLMTr::tr("Take Over the Lock")},
                                                                [lockPath, gone](const platform::Error&, int option) {
                                                                    return option == 1 && breakAbandonedLock(lockPath, gone);
                                                                }));
                return nullptr;
            }
            platform::setError(outError,
                               lockError(absolute, lockPath,
                                         VLMTr::tr("The database “%1” is in use by %2.").arg(name, describeHolder(holder)),
                                         VLMTr::tr("Close the database there, then try again."), holder));
            return nullptr;
        }
        if (!sameFile(fd, lockPath)) {
            ::close(fd);
            continue;
        }
        const auto holder = readHolderFromDescriptor(fd);
        if (holder && holder->host != thisHost() && !takeOverForeignHost) {
            ::close(fd);
            // Whether a process on another host is still running cannot be
            // told from here; the user can, and may take the lock over.
            const Holder foreign = *holder;
            platform::Error error = lockError(
                absolute, lockPath,
                VLMTr::tr("The database “%1” is in use by %2.").arg(name, describeHolder(holder)),
                VLMTr::tr("If that computer no longer has the database open, you can take over its lock."), holder);
            error = error.withRecovery({VLMTr::tr("Cancel"), VLMTr::tr("Take Over the Lock")},
                                       [lockPath, foreign](const platform::Error&, int option) {
                                           return option == 1 && breakForeignLock(lockPath, foreign);
                                       });
            platform::setError(outError, error);
            return nullptr;
        }
        // Ours: a fresh file, one a process of this host left behind (its
        // flock went with it), or a foreign one the caller took over.
        if (!writeHolder(fd)) {
            const int error = errno;
            ::close(fd);
            platform::setError(outError, posixLockError(absolute, lockPath, error ? error : EIO));
            return nullptr;
        }
        return std::unique_ptr<VLMLockFile>(new VLMLockFile(absolute, lockPath, fd));
    }
    platform::setError(outError, lockError(absolute, lockPath,
                                           VLMTr::tr("The lock of the database “%1” kept changing while it was being taken.").arg(name),
                                           VLMTr::tr("Try again."), std::nullopt));
    return nullptr;
}

VLMLockFile::VLMLockFile(QString packagePath, QString lockPath, int fd)
    : packagePath_(std::move(packagePath)), lockPath_(std::move(lockPath)), fd_(fd)
{
}

VLMLockFile::~VLMLockFile()
{
    if (fd_ < 0)
        return;
    // Removed while still held, so nobody takes a file that is going away
    // for good (a waiting opener sees it is gone and starts again).
    if (sameFile(fd_, lockPath_))
        ::unlink(QFile::encodeName(lockPath_).constData());
    ::close(fd_);
}
