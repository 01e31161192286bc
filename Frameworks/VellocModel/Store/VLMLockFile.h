#pragma once
// The lock of a database package: one writer at a time. The lock is a file
// beside the package ("Velloc.vldb-lock" for "Velloc.vldb"), so it is never
// part of the database, its copies or what sync exchanges. It names its holder
// (host, process id, since when) and the holder keeps an exclusive flock(2) on
// it while the package is open, so a holder that is gone (crash, kill) leaves a
// lock the next opener on the same host takes over at once.

#include "Platform/Error.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

// The foundation library's lock error, which the application recognises
// anywhere in an error's chain.
inline const QString VLMFoundationErrorDomain = QStringLiteral("org.velloc.foundation.ErrorDomain");
constexpr int VLMFoundationLockUnavailableError = 35;
// The name the application's error filters use for that domain.
inline const QString VLErrorDomain = VLMFoundationErrorDomain;

// User-info keys of a lock error: the lock file and, when known, its holder.
inline const QString VLMLockFileLockPathKey = QStringLiteral("VLMLockFileLockPath");
inline const QString VLMLockHolderHostKey = QStringLiteral("VLMLockHolderHost");
inline const QString VLMLockHolderProcessIdentifierKey = QStringLiteral("VLMLockHolderProcessIdentifier");
inline const QString VLMLockHolderDateKey = QStringLiteral("VLMLockHolderDate");
// On a lock error the default handler was shown (with its recovery options)
// and declined: the error is not to be presented again. Its value is non-zero.
inline const QString VLLockLockUnavailableHandlerKey = QStringLiteral("VLLockLockUnavailableHandler");

// What the application offers the user when a lock cannot be taken but could
// be recovered (a holder that is gone, another computer): it shows the error's
// recovery options and runs the error's recovery attempter with the choice.
// True when that recovered; the lock is then tried once more.
class VLMLockUnavailableHandler {
public:
    virtual ~VLMLockUnavailableHandler() = default;
    virtual bool handleLockUnavailableError(const platform::Error& error) = 0;
    // The failure reason a lock held by someone else reports, in the
    // application's words (empty: none).
    virtual QString localizedCannotCreateLockErrorReason() const { return {}; }
};

class VLMLockFile {
public:
    struct Holder {
        QString host;
        qint64 processIdentifier = 0;
        QDateTime date; // when it took the lock (UTC)
    };

    // The lock file of the package at `packagePath`.
    static QString lockPathForPackage(const QString& packagePath);

    // Takes the lock of the package, or fails with VLMErrorDomain
    // VLMErrorLockUnavailable (the foundation lock error under it) naming the
    // holder. A lock left by a process that is gone is taken over. A lock
    // written on another host cannot be checked from here: it is refused,
    // with a recovery option to take it over once the user knows that host no
    // longer uses the database.
    // A lock error that carries recovery options goes to the default handler
    // first (when one is set).
    static std::unique_ptr<VLMLockFile> lock(const QString& packagePath, platform::Error* outError);

    // Not owned; none (the default) fails at once with the recoverable error.
    static void setDefaultLockUnavailableHandler(VLMLockUnavailableHandler* handler);
    static VLMLockUnavailableHandler* defaultLockUnavailableHandler();

    // The holder written in the package's lock file, if there is one.
    static std::optional<Holder> readHolder(const QString& packagePath);

    ~VLMLockFile(); // releases: removes the file, then drops the flock
    VLMLockFile(const VLMLockFile&) = delete;
    VLMLockFile& operator=(const VLMLockFile&) = delete;

    const QString& packagePath() const { return packagePath_; }
    const QString& lockPath() const { return lockPath_; }

private:
    VLMLockFile(QString packagePath, QString lockPath, int fd);
    static std::unique_ptr<VLMLockFile> lock(const QString& packagePath, bool takeOverForeignHost, platform::Error* outError);
    QString packagePath_;
    QString lockPath_;
    int fd_ = -1;
};
