#include "Platform/RegularFile.h"

#include "Platform/Tr.h"
#include "Platform/WorkerThreads.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {
QString posixText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool fail(Error* outError, RegularFile::Failure* outFailure, RegularFile::Failure failure, const QString& path,
          const QString& reason, int posixError = 0)
{
    if (outFailure)
        *outFailure = failure;
    int code = FileReadUnknownError;
    if (failure == RegularFile::Failure::Missing)
        code = FileReadNoSuchFileError;
    else if (failure == RegularFile::Failure::NotRegular || failure == RegularFile::Failure::TooLarge)
        code = FileReadCorruptFileError;
    Error e = Error::make(CocoaErrorDomain, code,
                          Tr::tr("The file “%1” couldn’t be read: %2.").arg(QFileInfo(path).fileName(), reason))
                  .withUserInfoValue(FilePathErrorKey, path)
                  .withUserInfoValue(LocalizedFailureReasonErrorKey, reason);
    if (posixError)
        e = e.withUnderlyingError(Error::make(POSIXErrorDomain, posixError, posixText(posixError)));
    return setError(outError, e);
}

RegularFile::Failure failureForMode(mode_t mode)
{
    return S_ISREG(mode) ? RegularFile::Failure::None : RegularFile::Failure::NotRegular;
}
} // namespace

RegularFile::Failure RegularFile::check(const QString& path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Failure::Missing : Failure::Unreadable;
    return failureForMode(st.st_mode);
}

bool RegularFile::read(const QString& path, qint64 limit, QByteArray* out, Error* outError, Failure* outFailure,
                       std::size_t threads)
{
    if (outFailure)
        *outFailure = Failure::None;
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    // O_NOFOLLOW: a link (to /dev/urandom, or out of a package) is refused.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return fail(outError, outFailure, Failure::Missing, path, posixText(err), err);
        if (err == ELOOP)
            return fail(outError, outFailure, Failure::NotRegular, path, Tr::tr("it is a symbolic link"));
        if (err == ENXIO) // a FIFO without a writer, or a socket
            return fail(outError, outFailure, Failure::NotRegular, path, Tr::tr("it is not a regular file"));
        return fail(outError, outFailure, Failure::Unreadable, path, posixText(err), err);
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(outError, outFailure, Failure::Unreadable, path, posixText(err), err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(outError, outFailure, Failure::NotRegular, path, Tr::tr("it is not a regular file"));
    }
    if (qint64(st.st_size) > limit) {
        ::close(fd);
        return fail(outError, outFailure, Failure::TooLarge, path, Tr::tr("it is too large (%1 bytes)").arg(qint64(st.st_size)));
    }
    // A regular file never blocks; reads go back to blocking so EAGAIN cannot occur.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QByteArray data;
    // Read straight into a buffer of the file's size (plus one, to notice growth).
    data.resize(qsizetype(std::min<qint64>(qint64(st.st_size) + 1, limit + 1)));
    qsizetype used = 0;
    const qint64 size = qint64(st.st_size);
    if (threads > 1 && size >= PartedReadMinimum) {
        // The first touch of the buffer was most of the time a read took
        // (one fault per 4 KB page, parts or not): huge pages make it a tenth.
        {
            const quintptr page = quintptr(2) << 20;
            const quintptr from = (quintptr(data.data()) + page - 1) & ~(page - 1);
            const quintptr to = (quintptr(data.data()) + quintptr(data.size())) & ~(page - 1);
            if (to > from)
                ::madvise(reinterpret_cast<void*>(from), size_t(to - from), MADV_HUGEPAGE);
        }
        // Parts of at least 8 MB, each read where it goes with pread; the file's
        // offset stays at 0 meanwhile.
        const std::size_t parts = workerThreadCount(threads, std::size_t(size >> 23));
        std::vector<int> errors(parts, 0);
        std::vector<char> whole(parts, 0);
        runOnWorkerThreads(parts, [&](std::size_t k) {
            qint64 at = size * qint64(k) / qint64(parts);
            const qint64 end = size * qint64(k + 1) / qint64(parts);
            while (at < end) {
                const ssize_t n = ::pread(fd, data.data() + at, size_t(end - at), off_t(at));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    errors[k] = errno;
                    return;
                }
                if (n == 0)
                    return; // it shrank
                at += n;
            }
            whole[k] = 1;
        });
        for (int err : errors)
            if (err) {
                ::close(fd);
                return fail(outError, outFailure, Failure::Unreadable, path, posixText(err), err);
            }
        // Whole, the rest is read as below (to notice growth); a file that shrank
        // meanwhile is read again from its start, as any other.
        if (std::find(whole.begin(), whole.end(), 0) == whole.end() && ::lseek(fd, off_t(size), SEEK_SET) == off_t(size))
            used = qsizetype(size);
    }
    for (;;) {
        if (used == data.size()) {
            if (used > limit)
                break;
            data.resize(qsizetype(std::min<qint64>(std::max<qint64>(qint64(data.size()) * 2, 4096), limit + 1)));
        }
        const ssize_t n = ::read(fd, data.data() + used, size_t(data.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return fail(outError, outFailure, Failure::Unreadable, path, posixText(err), err);
        }
        if (n == 0)
            break;
        used += n;
    }
    ::close(fd);
    if (used > limit) // it grew while we read it
        return fail(outError, outFailure, Failure::TooLarge, path, Tr::tr("it is too large"));
    data.truncate(used);
    *out = std::move(data);
    return true;
}

} // namespace platform
