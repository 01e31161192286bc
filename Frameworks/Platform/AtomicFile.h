#pragma once
// Replaces a file's contents all at once: the data goes to a temporary file in
// the same directory, is flushed to disk, and is renamed over the target, so a
// reader (or a crash) sees either the old contents or the new, never a mix.
// The rename is made durable by flushing the directory too.

#include "Platform/Error.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

class AtomicFile {
public:
    // The steps of a write, in order.
    enum class Step {
        Create,        // the temporary file made
        Write,         // a block of the data written to it (once per block)
        Flush,         // its data on disk
        Close,         // it closed
        Rename,        // renamed to the target
        SyncDirectory, // the directory's entries on disk
    };

    struct Options {
        // Permissions of a new file (less the umask); an existing file keeps its own.
        unsigned mode = 0600;
        // How the temporary file's name starts; empty: ".<file name>.tmp-".
        QString temporaryPrefix;
        // False: the file never replaces one already at the path (the write
        // fails at Step::Rename with the POSIX error EEXIST underneath).
        bool replaceExisting = true;
        // Called after each step that succeeded, with the path it was taken on
        // (the temporary file's, the target's for Rename, the directory's for
        // SyncDirectory). For tests that stop a process at each step.
        std::function<void(Step step, const QString& path)> observer;
    };

    // Writes `data` to `path` (user settings: mode 0600). On failure the old
    // file, if any, is left as it was and no temporary file remains; `outError`
    // is in CocoaErrorDomain (FileWriteNoPermissionError or
    // FileWriteUnknownError, the path under FilePathErrorKey, the POSIX error
    // underneath) and `outFailedStep` says which step failed.
    static bool write(const QString& path, const QByteArray& data, Error* outError = nullptr);
    static bool write(const QString& path, const QByteArray& data, const Options& options, Error* outError = nullptr,
                      Step* outFailedStep = nullptr);

    // Flushes a directory's entries (a file created, renamed or removed in it) to disk.
    static bool syncDirectory(const QString& path);
};

} // namespace platform
