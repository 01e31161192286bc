#include "Platform/AtomicFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

Error writeError(const QString& path, int err, const char* operation)
{
    const int code = (err == EACCES || err == EPERM || err == EROFS) ? FileWriteNoPermissionError : FileWriteUnknownError;
    const Error posix = Error::make(POSIXErrorDomain, err,
                                    QStringLiteral("%1: %2").arg(QString::fromLatin1(operation), QString::fromLocal8Bit(std::strerror(err))));
    return Error::make(CocoaErrorDomain, code,
                       QStringLiteral("The file “%1” couldn’t be saved.").arg(QFileInfo(path).fileName()))
        .withUserInfoValue(FilePathErrorKey, path)
        .withUnderlyingError(posix);
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool AtomicFile::write(const QString& path, const QByteArray& data, Error* outError)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray dir = QFile::encodeName(info.absolutePath());
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".tmp-XXXXXX";

    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return setError(outError, writeError(path, errno, "mkstemp"));

    auto fail = [&](const char* operation) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.constData());
        return setError(outError, writeError(path, err, operation));
    };

    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        if (::fchmod(fd, existing.st_mode & 07777) != 0)
            return fail("fchmod");
    }
    if (!writeAll(fd, data))
        return fail("write");
    if (::fsync(fd) != 0)
        return fail("fsync");
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return setError(outError, writeError(path, err, "close"));
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return setError(outError, writeError(path, err, "rename"));
    }
    // The rename is only durable once the directory entry is on disk too.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace platform
