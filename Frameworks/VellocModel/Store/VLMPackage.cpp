/*
 * Lays out, checks, creates and changes the directory that holds a database, through static
 * functions that keep nothing about a package between calls. createPackage makes the folder and
 * marker that checkPackage later demands, and transactionFileName builds the names that
 * listTransactionFiles parses and sorts. readFile and writeFileAtomically wrap the platform's file
 * code and turn its failures into VLMErrorDomain errors carrying the path. Writes, directory
 * flushes and removeFile report their steps to one process-wide observer. No lock is taken here,
 * so code that writes or cleans up must already be the package's one writer.
 */
#include "VellocModel/Store/VLMPackage.h"

#include "Platform/AtomicFile.h"
#include "Platform/RegularFile.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString markerName = QStringLiteral("VellocDatabase");
// checkPackage compares only the text up to and including the space, so a marker with another
// number after it is accepted too.
const QByteArray markerContents = QByteArrayLiteral("velloc-database 1\n");

// A posixError of 0 means that no system call failed: the error then has no underlying error, as
// for a package that turns out to be a plain file.
platform::Error fileError(int code, const QString& description, const QString& path, int posixError = 0)
{
    QVariantMap info{{platform::LocalizedDescriptionKey, description}, {VLMErrorFilePathKey, path}};
    platform::Error e(VLMErrorDomain, code, info);
    if (posixError)
        e = e.withUnderlyingError(platform::Error::make(platform::POSIXErrorDomain, posixError,
                                                        QString::fromLocal8Bit(std::strerror(posixError))));
    return e;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Words for the message of a failed save. Create does not get here, because writeFileAtomically
// words that case without a step.
QString failedStepName(platform::AtomicFile::Step step)
{
    switch (step) {
    case platform::AtomicFile::Step::Write: return QStringLiteral("writing");
    case platform::AtomicFile::Step::Flush: return QStringLiteral("flushing");
    case platform::AtomicFile::Step::Close: return QStringLiteral("closing");
    default: return QStringLiteral("renaming");
    }
}

// Null means nobody listens. The pointer is atomic because a save on one thread may read it while
// another sets it.
std::atomic<VLMPackage::StepObserver> stepObserver{nullptr};
void step(const char* name, const QString& path)
{
    if (VLMPackage::StepObserver observer = stepObserver.load(std::memory_order_relaxed))
        observer(name, path);
}
} // namespace

void VLMPackage::setStepObserver(StepObserver observer) { stepObserver.store(observer); }

QString VLMPackage::transactionsDirectory(const QString& p) { return p + QStringLiteral("/transactions"); }
QString VLMPackage::attachmentsDirectory(const QString& p) { return p + QStringLiteral("/attachments"); }
QString VLMPackage::capabilitiesDirectory(const QString& p) { return p + QStringLiteral("/capabilities"); }
QString VLMPackage::cacheDirectory(const QString& p) { return p + QStringLiteral("/cache"); }
QString VLMPackage::markerPath(const QString& p) { return p + QLatin1Char('/') + markerName; }

bool VLMPackage::checkPackage(const QString& package, platform::Error* outError)
{
    struct stat st{};
    // stat follows links, so the package path itself may be a link to a directory; the
    // transactions folder inside it may not.
    if (::stat(native(package).constData(), &st) != 0) {
        // errno is copied at once, because building the message makes further calls that may
        // overwrite it.
        const int err = errno;
        return platform::setError(outError, fileError(err == ENOENT ? VLMErrorNotAPackage : VLMErrorUnreadable,
                                                      VLMTr::tr("The database “%1” cannot be opened: %2.")
                                                          .arg(package, QString::fromLocal8Bit(std::strerror(err))),
                                                      package, err));
    }
    if (!S_ISDIR(st.st_mode))
        return platform::setError(outError, fileError(VLMErrorNotAPackage,
                                                      VLMTr::tr("“%1” is a file, not a Velloc database.").arg(package), package));
    // Opened only to prove that the directory can be listed: stat succeeds on a folder without
    // read permission, opendir does not.
    DIR* dir = ::opendir(native(package).constData());
    if (!dir) {
        const int err = errno;
        return platform::setError(outError, fileError(VLMErrorUnreadable,
                                                      VLMTr::tr("The database “%1” cannot be read: %2.")
                                                          .arg(package, QString::fromLocal8Bit(std::strerror(err))),
                                                      package, err));
    }
    ::closedir(dir);
    QByteArray marker;
    platform::Error markerError;
    // A marker that is missing, unreadable, longer than 4096 bytes or wrongly begun gives the same
    // answer, not a database; the cause in markerError is not passed on.
    if (!readFile(markerPath(package), 4096, &marker, &markerError) || !marker.startsWith("velloc-database ")) {
        return platform::setError(outError, fileError(VLMErrorNotAPackage,
                                                      VLMTr::tr("“%1” is not a Velloc database.").arg(package), package));
    }
    struct stat ts{};
    const QString tdir = transactionsDirectory(package);
    // lstat: a link would lead out of the package.
    if (::lstat(native(tdir).constData(), &ts) != 0 || !S_ISDIR(ts.st_mode))
        return platform::setError(outError, fileError(VLMErrorNotAPackage,
                                                      VLMTr::tr("The database “%1” has no transactions folder “%2”.").arg(package, tdir), tdir));
    return true;
}

bool VLMPackage::createPackage(const QString& package, platform::Error* outError)
{
    // mkdir is also the test that the path is free: it fails with EEXIST when anything is there,
    // so an existing package is never written into.
    if (::mkdir(native(package).constData(), 0755) != 0) {
        const int err = errno;
        return platform::setError(outError, fileError(err == EEXIST ? VLMErrorWriteFailed : VLMErrorWriteFailed,
                                                      VLMTr::tr("The database “%1” cannot be created: %2.")
                                                          .arg(package, QString::fromLocal8Bit(std::strerror(err))),
                                                      package, err));
    }
    if (!ensureDirectory(transactionsDirectory(package), outError))
        return false;
    // The marker comes last. A crash before this point leaves a directory that checkPackage
    // refuses, not one that passes as a database while lacking its transactions folder.
    if (!writeFileAtomically(package, markerName, markerContents, outError))
        return false;
    // Flushes the parent folder, which holds the entry of the new package itself; the calls above
    // flush only the package directory.
    syncDirectory(QFileInfo(package).absolutePath());
    return true;
}

// The date is 17 digits of fixed width in UTC, so comparing names as text compares times. For
// example 5 March 2024, 14:07:09.042 UTC with the identifier "abc", not compressed, gives
// "20240305140709042=abc.vltx".
QString VLMPackage::transactionFileName(const QString& identifier, const QDateTime& date, bool compressed)
{
    // The date first, so a listing sorts in writing order; the identifier is unique.
    return date.toUTC().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QLatin1Char('=') + identifier
        + (compressed ? QStringLiteral(".vltx.gz") : QStringLiteral(".vltx"));
}

bool VLMPackage::listTransactionFiles(const QString& package, std::vector<TransactionFile>* out, platform::Error* outError)
{
    const QString tdir = transactionsDirectory(package);
    DIR* dir = ::opendir(native(tdir).constData());
    if (!dir) {
        const int err = errno;
        return platform::setError(outError, fileError(VLMErrorUnreadable,
                                                      VLMTr::tr("The transactions of “%1” cannot be read: %2.")
                                                          .arg(package, QString::fromLocal8Bit(std::strerror(err))),
                                                      tdir, err));
    }
    // Must accept what transactionFileName produces: 17 digits, "=", the identifier (the one
    // captured), and either ending. An identifier longer than 64 characters, or with a character
    // outside this set, would make its file unlistable.
    static const QRegularExpression pattern(QStringLiteral("^\\d{17}=([A-Za-z0-9_-]{1,64})\\.vltx(\\.gz)?$"));
    std::vector<TransactionFile> files;
    while (dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(QLatin1Char('.')))
            continue; // ".", "..", and temporary files of saves that never finished
        const QRegularExpressionMatch m = pattern.match(name);
        // One foreign name fails the whole listing instead of being skipped, so a damaged package
        // is not opened with part of its history. `*out` is left as it was.
        if (!m.hasMatch()) {
            ::closedir(dir);
            return platform::setError(outError, fileError(VLMErrorCorruptTransaction,
                                                          VLMTr::tr("The database “%1” holds a file that is not a transaction: “%2”.")
                                                              .arg(package, tdir + QLatin1Char('/') + name),
                                                          tdir + QLatin1Char('/') + name));
        }
        files.push_back({name, m.captured(1)});
    }
    ::closedir(dir);
    // readdir promises no order. Names with the same millisecond fall back to the order of their
    // identifiers, so the result is the same on each run.
    std::sort(files.begin(), files.end(), [](const TransactionFile& a, const TransactionFile& b) { return a.fileName < b.fileName; });
    *out = std::move(files);
    return true;
}

// Goes by the prefix alone and cannot tell a crashed save from one in progress. Call it only when
// nobody else can be writing to this directory, or that save loses its file before the rename. A
// directory that cannot be opened is ignored.
void VLMPackage::removeStaleTemporaryFiles(const QString& directory)
{
    DIR* dir = ::opendir(native(directory).constData());
    if (!dir)
        return;
    // Names are collected first and unlinked after closedir, since POSIX does not say what readdir
    // returns for entries removed during the walk.
    std::vector<QByteArray> stale;
    while (dirent* entry = ::readdir(dir))
        if (QFile::decodeName(entry->d_name).startsWith(temporaryPrefix))
            stale.push_back(native(directory) + '/' + entry->d_name);
    ::closedir(dir);
    for (const QByteArray& path : stale)
        ::unlink(path.constData());
}

bool VLMPackage::readFile(const QString& path, qint64 limit, QByteArray* out, platform::Error* outError,
                          std::size_t threads)
{
    // Only regular files inside the package are read: a package may come from
    // elsewhere, and a FIFO or a link to a device must not block or flood us.
    platform::Error underlying;
    platform::RegularFile::Failure failure = platform::RegularFile::Failure::None;
    if (platform::RegularFile::read(path, limit, out, &underlying, &failure, threads))
        return true;
    QString description;
    int code = VLMErrorUnreadable;
    // What the file is decides the code: a wrong kind or size means damaged contents
    // (VLMErrorCorruptTransaction), while other failures, such as missing permission, stay
    // VLMErrorUnreadable and quote the underlying reason.
    switch (failure) {
    case platform::RegularFile::Failure::NotRegular:
        code = VLMErrorCorruptTransaction;
        description = VLMTr::tr("The database is damaged: “%1” is not a regular file.").arg(path);
        break;
    case platform::RegularFile::Failure::TooLarge:
        code = VLMErrorCorruptTransaction;
        description = VLMTr::tr("“%1” is too large to be a database file.").arg(path);
        break;
    default:
        description = VLMTr::tr("“%1” cannot be read: %2.")
                          .arg(path, underlying.userInfo().value(platform::LocalizedFailureReasonErrorKey).toString());
        break;
    }
    QVariantMap info{{platform::LocalizedDescriptionKey, description}, {VLMErrorFilePathKey, path}};
    return platform::setError(outError, platform::Error(VLMErrorDomain, code, info).withUnderlyingError(underlying));
}

bool VLMPackage::syncDirectory(const QString& path)
{
    const bool ok = platform::AtomicFile::syncDirectory(path);
    // Reported only after success, so the observer never hears of a flush that did not happen.
    if (ok)
        step("sync directory", path);
    return ok;
}

bool VLMPackage::writeFileAtomically(const QString& directory, const QString& fileName, const QByteArray& data,
                                     platform::Error* outError)
{
    using Step = platform::AtomicFile::Step;
    const QString finalPath = directory + QLatin1Char('/') + fileName;
    platform::AtomicFile::Options options;
    options.mode = 0644;
    options.temporaryPrefix = temporaryPrefix; // what removeStaleTemporaryFiles looks for
    // Without an observer no callback is installed. With one, step() loads the pointer again, so
    // clearing it in the middle of a save is harmless.
    if (stepObserver.load(std::memory_order_relaxed))
        options.observer = [](Step taken, const QString& path) {
            switch (taken) {
            case Step::Write: step("write", path); break;
            case Step::Flush: step("flush", path); break;
            case Step::Rename: step("rename", path); break;
            case Step::SyncDirectory: step("sync directory", path); break;
            case Step::Create:
            case Step::Close: break;
            }
        };
    platform::Error error;
    Step failed = Step::Create;
    if (platform::AtomicFile::write(finalPath, data, options, &error, &failed))
        return true;
    // The message needs an errno value; EIO stands in when the platform error has no underlying
    // one.
    const int err = error.underlyingError() ? int(error.underlyingError()->code()) : EIO;
    const QString reason = QString::fromLocal8Bit(std::strerror(err));
    // A failure to create the temporary file gives just the reason. A later one names its step
    // too: a full disk during the flush reads "(flushing: No space left on device)".
    const QString description =
        failed == Step::Create
            ? VLMTr::tr("“%1” could not be saved: %2. Nothing was changed.").arg(finalPath, reason)
            : VLMTr::tr("“%1” could not be saved (%2: %3). Nothing was changed.").arg(finalPath, failedStepName(failed), reason);
    return platform::setError(outError, fileError(VLMErrorWriteFailed, description, finalPath, err));
}

// A file that is already gone counts as success, so a cleanup that was interrupted can be
// repeated. The directory is not flushed here: a caller that needs the removal to survive a crash
// calls syncDirectory afterwards.
bool VLMPackage::removeFile(const QString& path, platform::Error* outError)
{
    const int removed = ::unlink(native(path).constData());
    if (removed == 0)
        step("remove", path);
    // errno is still that of unlink, because step() above runs only when the removal succeeded.
    if (removed != 0 && errno != ENOENT) {
        const int err = errno;
        return platform::setError(outError, fileError(VLMErrorWriteFailed,
                                                      VLMTr::tr("“%1” could not be removed: %2.")
                                                          .arg(path, QString::fromLocal8Bit(std::strerror(err))),
                                                      path, err));
    }
    return true;
}

// Makes one level only, so the parent must exist. Trying mkdir first, instead of looking and then
// creating, leaves no gap in which another process could make the folder and cause a false
// failure.
bool VLMPackage::ensureDirectory(const QString& path, platform::Error* outError)
{
    if (::mkdir(native(path).constData(), 0755) == 0) {
        syncDirectory(QFileInfo(path).absolutePath());
        return true;
    }
    // Saved before lstat, which may overwrite errno. If a plain file or a link has the name, the
    // message therefore still gives mkdir's reason, that the file exists.
    const int err = errno;
    struct stat st{};
    // A link in place of one of the package's folders would make us write outside it.
    if (err == EEXIST && ::lstat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    return platform::setError(outError, fileError(VLMErrorWriteFailed,
                                                  VLMTr::tr("The folder “%1” could not be made: %2.")
                                                      .arg(path, QString::fromLocal8Bit(std::strerror(err))),
                                                  path, err));
}
