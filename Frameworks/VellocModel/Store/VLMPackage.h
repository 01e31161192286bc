#pragma once
// The database package on disk: a directory of transaction files with a small
// marker, attachments and an optional cache. Every write is atomic (temporary
// file, fsync, rename, fsync of the directory), so a crash leaves either the
// old file set or the new one.

#include "Platform/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <vector>

class VLMPackage {
public:
    static QString transactionsDirectory(const QString& package);
    static QString attachmentsDirectory(const QString& package);
    static QString capabilitiesDirectory(const QString& package);
    static QString cacheDirectory(const QString& package);
    static QString markerPath(const QString& package);

    // The package exists, is a directory we can read, and is a database.
    static bool checkPackage(const QString& package, platform::Error* outError);
    // Makes a new, empty package (the directory must not exist yet).
    static bool createPackage(const QString& package, platform::Error* outError);

    struct TransactionFile {
        QString fileName;
        QString identifier;
    };
    // Transaction files by name; temporary files left by a crash are skipped.
    static bool listTransactionFiles(const QString& package, std::vector<TransactionFile>* out, platform::Error* outError);
    static QString transactionFileName(const QString& identifier, const QDateTime& date, bool compressed);
    // Removes temporary files a crashed save left behind.
    static void removeStaleTemporaryFiles(const QString& directory);

    // A large file is read in parts on up to `threads` threads (platform::RegularFile).
    static bool readFile(const QString& path, qint64 limit, QByteArray* out, platform::Error* outError,
                         std::size_t threads = 1);
    // Writes `data` as `directory/fileName` (mode 0644) through platform::AtomicFile,
    // the temporary file named with `temporaryPrefix`. Errors are VLMErrorWriteFailed
    // naming the file and the step that failed.
    static bool writeFileAtomically(const QString& directory, const QString& fileName, const QByteArray& data,
                                    platform::Error* outError);
    static bool removeFile(const QString& path, platform::Error* outError);
    static bool ensureDirectory(const QString& path, platform::Error* outError);
    static bool syncDirectory(const QString& path);

    static inline const QString temporaryPrefix = QStringLiteral(".tmp-");

    // Called after each step that changes the package on disk (a temporary
    // file written, flushed, renamed into place, a directory flushed, a file
    // removed), with the step's name and the file's path. The crash tests kill
    // a process at each of these points; nothing else sets it.
    using StepObserver = void (*)(const char* step, const QString& path);
    static void setStepObserver(StepObserver observer);
};
