/*
 * Saves a file by writing a temporary neighbour, flushing it and renaming it over the target, then
 * flushing the directory. Each step up to the rename that fails goes through one cleanup path,
 * which removes the temporary file and reports the step and its errno; the target's name is
 * untouched until the rename. The observer hears of a step only after it has succeeded.
 */
#include "Platform/AtomicFile.h"

#include "Platform/Tr.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

Error writeError(const QString& path, int err, const char* operation)
{
    // Denied access, a forbidden operation and a read-only file system count as permission errors;
    // all else, a full disk (ENOSPC) included, is reported as unknown. The exact errno survives in
    // the underlying POSIX error.
    const int code = (err == EACCES || err == EPERM || err == EROFS) ? FileWriteNoPermissionError : FileWriteUnknownError;
    const Error posix = Error::make(POSIXErrorDomain, err,
                                    QStringLiteral("%1: %2").arg(QString::fromLatin1(operation), QString::fromLocal8Bit(std::strerror(err))));
    return Error::make(CocoaErrorDomain, code,
                       Tr::tr("The file “%1” couldn’t be saved.").arg(QFileInfo(path).fileName()))
        .withUserInfoValue(FilePathErrorKey, path)
        .withUnderlyingError(posix);
}

// Opens a new file named `prefix` and a random suffix with `mode` (less the
// umask, unlike mkstemp's fixed 0600); its name goes to `outPath`.
int createUniqueFile(const QByteArray& prefix, unsigned mode, QByteArray* outPath)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = prefix;
        // The size less one leaves out the string's closing NUL, and bounded() excludes its upper
        // limit, so the index runs from 0 to 61 over the 62 characters.
        for (int i = 0; i < 12; ++i)
            candidate += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        // O_EXCL makes the open fail when the name is taken, so a file left by another writer is
        // never opened or overwritten.
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
        if (fd >= 0) {
            *outPath = candidate;
            return fd;
        }
        // Only a name collision is worth another try with a new suffix; a missing directory or
        // denied access would fail the same way each time.
        if (errno != EEXIST)
            return -1;
    }
    return -1; // errno is EEXIST
}

// Moves `from` to `to` unless something is at `to` already; returns 0 or the errno.
int renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS mean that the flag or the call isn't supported, so the hard link below
    // gets its turn. Other errors, EEXIST among them, are the real answer.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // File systems without the flag: a hard link is just as exclusive.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

bool AtomicFile::write(const QString& path, const QByteArray& data, Error* outError)
{
    return write(path, data, Options(), outError);
}

bool AtomicFile::write(const QString& path, const QByteArray& data, const Options& options, Error* outError,
                       Step* outFailedStep)
{
    const QFileInfo info(path);
    const QString directory = info.absolutePath();
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QString prefix = options.temporaryPrefix.isEmpty() ? QStringLiteral(".") + info.fileName() + QStringLiteral(".tmp-")
                                                             : options.temporaryPrefix;
    auto report = [&](Step step, const QString& where) {
        if (options.observer)
            options.observer(step, where);
    };

    QByteArray temp;
    // The temporary file sits in the target's own directory because rename() can't move a file
    // across file systems.
    int fd = createUniqueFile(QFile::encodeName(directory + QLatin1Char('/') + prefix), options.mode, &temp);
    // Closes and removes the temporary file, keeping the errno of the failure.
    auto fail = [&](Step step, int err, const char* operation) {
        // The fd is -1 when the open failed or the file is already closed, and temp is empty when
        // nothing was created, so this works after a failure at any step. The errno arrives by
        // value, before close and unlink can change it.
        if (fd >= 0)
            ::close(fd);
        if (!temp.isEmpty())
            ::unlink(temp.constData());
        if (outFailedStep)
            *outFailedStep = step;
        return setError(outError, writeError(path, err, operation));
    };
    if (fd < 0)
        return fail(Step::Create, errno, "open");
    const QString tempPath = QFile::decodeName(temp);

    struct stat existing {};
    // The rename puts a new inode in place of the old one, so the old permissions have to be
    // copied over first. Unlike the mode given to open, fchmod ignores the umask: a target with
    // 0664 stays 0664 even under umask 022. With no regular file there, options.mode stands.
    if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        if (::fchmod(fd, existing.st_mode & 07777) != 0)
            return fail(Step::Create, errno, "fchmod");
    }
    report(Step::Create, tempPath);

    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // A write may take only part of the data: of 10000 bytes it might accept 4096, and the
        // next round then starts at p + 4096 with 5904 left. Empty data skips the loop, which
        // leaves an empty file and reports no Write step.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so it is reported as a full disk instead of looping
        // forever.
        if (n <= 0)
            return fail(Step::Write, n < 0 ? errno : ENOSPC, "write");
        p += n;
        left -= n;
        report(Step::Write, tempPath);
    }
    // The data has to reach the disk before the rename does; otherwise a crash could leave the
    // target's name on a file with missing contents.
    if (::fsync(fd) != 0)
        return fail(Step::Flush, errno, "fsync");
    report(Step::Flush, tempPath);
    const int closed = ::close(fd);
    // Cleared before the result is checked, so that the cleanup can't close the same number twice;
    // by then it might belong to a file another thread has opened.
    fd = -1;
    if (closed != 0)
        return fail(Step::Close, errno, "close");
    report(Step::Close, tempPath);

    if (options.replaceExisting) {
        if (::rename(temp.constData(), target.constData()) != 0)
            return fail(Step::Rename, errno, "rename");
    } else if (const int err = renameWithoutReplacing(temp, target)) {
        return fail(Step::Rename, err, "rename");
    }
    report(Step::Rename, info.absoluteFilePath());
    // The rename is only durable once the directory entry is on disk too.
    if (syncDirectory(directory))
        report(Step::SyncDirectory, directory);
    // The result is true even if the directory flush failed, as the new contents are already under
    // the target's name; the observer just hears no SyncDirectory step.
    return true;
}

bool AtomicFile::syncDirectory(const QString& path)
{
    // O_DIRECTORY makes the open fail for a path that isn't a directory. Read access is enough,
    // since fsync needs only a descriptor.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace platform
