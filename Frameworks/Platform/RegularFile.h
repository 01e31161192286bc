#pragma once
// Reads a file that may have come from elsewhere (a copied or synced folder, a
// damaged settings file): only a regular file is read, a symbolic link in its
// last component is never followed, and a file larger than the caller's limit
// is refused before it is read. A FIFO, device or socket never blocks the
// reader: it is refused without being opened for reading.

#include "Platform/Error.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace platform {

class RegularFile {
public:
    enum class Failure {
        None,
        Missing,        // nothing at the path
        NotRegular,     // a link, directory, FIFO, device or socket
        TooLarge,       // larger than the limit
        Unreadable,     // permissions, I/O errors
    };

    // Reads the whole of `path` into `out`. On failure fills `outError`
    // (CocoaErrorDomain: FileReadNoSuchFileError for a missing file,
    // FileReadCorruptFileError for a file that is not regular or too large,
    // FileReadUnknownError otherwise; the path under FilePathErrorKey and the
    // POSIX error underneath where there is one) and `outFailure`. A file of
    // `PartedReadMinimum` bytes or more is read in parts on up to `threads`
    // threads at once (the caller's among them), into a buffer of huge pages
    // where the system gives them.
    static bool read(const QString& path, qint64 limit, QByteArray* out, Error* outError = nullptr,
                     Failure* outFailure = nullptr, std::size_t threads = 1);
    static constexpr qint64 PartedReadMinimum = qint64(16) << 20;

    // What is at `path` without following a final symbolic link.
    static Failure check(const QString& path);
};

} // namespace platform
