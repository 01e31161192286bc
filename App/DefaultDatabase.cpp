/*
 * Works out where the default database lives, checks what stands at that path, picks among
 * databases that earlier versions left, and moves a plain file out of the way. Locations are
 * rebuilt from the environment and the home directory at each call; what is remembered is the
 * single attempt to create the support folder, kept in two file-level variables. Clearing the
 * default path chains the pieces: locate, move aside, then tell the person on a later turn of the
 * run loop. Errors travel through the outError parameters.
 */
#include "App/DefaultDatabase.h"

#include "App/ErrorCodes.h"
#include "App/Tr.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Window.h"
#include "TesselBase/TBAssertions.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace velloc {

Q_LOGGING_CATEGORY(lcDefaultDatabase, "velloc.document")

namespace {
// Resolves links as far as the file system allows, so that two spellings of one place compare
// equal. With /data a link to /mnt/d and no database there yet, /data/Velloc.vldb comes out as
// /mnt/d/Velloc.vldb. Only the immediate parent is tried: when that is missing too, the absolute
// path is merely cleaned.
QString resolvedStandardPath(const QString& path)
{
    const QFileInfo info(path);
    // Qt returns an empty canonical path for anything that does not exist, a dangling link
    // included.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Not there (yet): resolve what exists of it, so links in the parents still count.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((parent.isEmpty() ? info.absolutePath() : parent) + QLatin1Char('/') + info.fileName());
}
} // namespace

using platform::Error;

namespace {
// Memory of the one attempt per process. A null supportFolderError means that the attempt
// succeeded or has not been made.
bool supportFolderSeen = false;
Error supportFolderError;

// Works on the text alone: "." and ".." and doubled slashes are folded but links stay, so the path
// need not exist.
QString cleanPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }
} // namespace

// Read afresh on each call. XDG_DATA_HOME=/srv/x/../d gives /srv/d, while a relative value such as
// "data" gives ~/.local/share.
QString DefaultDatabase::dataHome()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // Relative values are to be ignored.
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    return cleanPath(home);
}

// Attempts the creation once, then answers from the stored result. The stored error is handed out
// only while the folder is still missing, so a folder made by other means since then ends the
// complaint.
QString DefaultDatabase::applicationSupportFolder(Error* outError)
{
    const QString path = dataHome() + QStringLiteral("/Velloc");
    if (!supportFolderSeen) {
        // Set before the attempt, so that a failure is remembered and not retried by each caller.
        supportFolderSeen = true;
        supportFolderError = {};
        const QFileInfo info(path);
        if (!info.isDir()) {
            // mkpath() reports only a bool. Without clearing errno first, a value left by some
            // earlier call could be blamed for this failure; when none is set, EACCES stands in.
            errno = 0;
            if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
                const int err = errno ? errno : EACCES;
                const Error underlying(platform::POSIXErrorDomain, err,
                                       {{platform::LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(err))},
                                        {platform::FilePathErrorKey, path}});
                supportFolderError = Error(platform::VellocErrorDomain, DocumentErrorSupportFolderUnavailable,
                                           {{platform::LocalizedDescriptionKey, Tr::tr("Unable to create application support directory.")},
                                            {platform::LocalizedFailureReasonErrorKey, Tr::tr("Failed to create \"%1\"").arg(path)},
                                            {platform::FilePathErrorKey, path}})
                                         .withUnderlyingError(underlying);
            }
        }
    }
    // A folder that could not be made stays an error for every caller, not
    // only the first.
    if (!supportFolderError.isNull() && !QFileInfo(path).isDir())
        platform::setError(outError, supportFolderError);
    return path;
}

QString DefaultDatabase::defaultDocumentFileName() { return QStringLiteral("Velloc.vldb"); }

// Builds the path from dataHome() and not from applicationSupportFolder(), so asking for the URL
// never creates a folder.
QUrl DefaultDatabase::defaultDocumentURL()
{
    return QUrl::fromLocalFile(dataHome() + QStringLiteral("/Velloc/") + defaultDocumentFileName());
}

bool DefaultDatabase::defaultDocumentExists(Error* outError)
{
    const QString path = defaultDocumentURL().toLocalFile();
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one. The second test sends such a link on
    // to the "not a database" error, because something does occupy the path.
    if (!info.exists() && !info.isSymLink())
        return platform::setError(outError, Error(platform::CocoaErrorDomain, platform::FileNoSuchFileError,
                                                  {{platform::LocalizedDescriptionKey, Tr::tr("The database “%1” does not exist.").arg(info.fileName())},
                                                   {platform::FilePathErrorKey, path}}));
    if (!info.isDir())
        return platform::setError(outError, Error(platform::CocoaErrorDomain, platform::FileReadCorruptFileError,
                                                  {{platform::LocalizedDescriptionKey, Tr::tr("“%1” is not a Velloc database.").arg(info.fileName())},
                                                   {platform::FilePathErrorKey, path}}));
    return true;
}

QStringList DefaultDatabase::previousVersionBundleIdentifiers()
{
    const QString prefix = platform::ReverseDomainPrefix;
    return {prefix + QStringLiteral(".Velloc3"), prefix + QStringLiteral(".Velloc3.MacAppStore"),
            prefix + QStringLiteral(".Velloc3.enterprise"), prefix + QStringLiteral(".Velloc2"),
            prefix + QStringLiteral(".Velloc2.MacAppStore")};
}

QUrl DefaultDatabase::previousVersionDefaultDocumentURLForBundleIdentifier(const QString& identifier)
{
    return QUrl::fromLocalFile(cleanPath(QDir::homePath() + QStringLiteral("/.var/app/") + identifier
                                         + QStringLiteral("/data/Velloc/") + defaultDocumentFileName()));
}

QUrl DefaultDatabase::previousVersionDefaultDocumentURL()
{
    QUrl best;
    QDateTime bestDate;
    for (const QString& identifier : previousVersionBundleIdentifiers()) {
        const QUrl url = previousVersionDefaultDocumentURLForBundleIdentifier(identifier);
        const QFileInfo info(url.toLocalFile());
        if (!info.isDir())
            continue;
        const QDateTime modified = info.lastModified();
        // Without a valid date a candidate cannot be ranked, so it is passed over even if it is
        // the only one.
        if (!modified.isValid())
            continue;
        // bestDate is still invalid at the first hit, hence the isEmpty() test. With candidates
        // dated 10:00, 12:00 and 12:00 the second one wins, since an equal date is not greater.
        if (best.isEmpty() || modified > bestDate) {
            best = url;
            bestDate = modified;
        }
    }
    return best;
}

bool DefaultDatabase::moveAsideOldFormatFile(const QString& path, QString* movedTo, Error* outError)
{
    const QString base = path + QStringLiteral(".old-format");
    QString target = base;
    // A dangling link counts as taken as well. With "x.old-format" and "x.old-format 2" both
    // present, n reaches 3 and "x.old-format 3" is used.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
        // Bounds the search: " 10000" is the last suffix tried before giving up.
        if (n > 10000)
            return platform::setError(outError, Error::make(platform::CocoaErrorDomain, platform::FileWriteFileExistsError,
                                                            Tr::tr("No free name was found to move “%1” aside.").arg(path)));
        target = base + QStringLiteral(" %1").arg(n);
    }
    // rename() never replaces here: the target was checked free and rename of
    // QFile refuses an existing target.
    QFile file(path);
    if (!file.rename(target))
        return platform::setError(outError, Error(platform::CocoaErrorDomain, platform::FileWriteUnknownError,
                                                  {{platform::LocalizedDescriptionKey, Tr::tr("“%1” could not be moved aside.").arg(QFileInfo(path).fileName())},
                                                   {platform::LocalizedFailureReasonErrorKey, file.errorString()},
                                                   {platform::FilePathErrorKey, path}}));
    // Written only after the move succeeded; callers that do not care may pass null.
    if (movedTo)
        *movedTo = target;
    return true;
}

bool DefaultDatabase::clearPlainFileFromDefaultPath(Error* outError)
{
    const QString path = defaultDocumentURL().toLocalFile();
    const QFileInfo info(path);
    // A directory is left for the opening code to judge, and an empty path needs no work. A
    // dangling link is neither, so it is moved aside like a file.
    if (info.isDir() || (!info.exists() && !info.isSymLink()))
        return true;
    QString movedTo;
    if (!moveAsideOldFormatFile(path, &movedTo, outError))
        return false;
    qCWarning(lcDefaultDatabase).noquote() << "Moved" << path << "aside to" << movedTo;
    // Allocated on the heap because the sheet runs after this function has returned; the sheet's
    // completion deletes it.
    auto* alert = new platform::Alert;
    alert->setAlertStyle(platform::AlertStyle::Informational);
    alert->setMessageText(Tr::tr("“%1” was not a Velloc database, so it was moved aside.").arg(info.fileName()));
    // info was made before the move, but its name and folder come from the path text, so they
    // still describe the old place.
    alert->setInformativeText(Tr::tr("It is now “%1” in %2, unchanged. A new database can be made in its place.")
                                  .arg(QFileInfo(movedTo).fileName(), QDir::toNativeSeparators(info.absolutePath())));
    alert->addButtonWithTitle(Tr::tr("OK"));
    // On the next turn, as a sheet on whatever window the road put up (the
    // welcome window at launch), so that it is not hidden behind it.
    platform::RunLoop::performOnNextTurn([alert] {
        // Stays null when no window is visible; otherwise it is the first visible one in the
        // application's window order.
        platform::Window* front = nullptr;
        for (platform::Window* window : platform::Application::shared()->orderedWindows())
            if (window->isVisible()) {
                front = window;
                break;
            }
        alert->beginSheetModalForWindow(front, [alert](int) { alert->deleteLater(); });
    });
    return true;
}

// After this the next applicationSupportFolder() call tries to create the folder again.
void DefaultDatabase::resetForTesting()
{
    supportFolderSeen = false;
    supportFolderError = {};
}

bool DefaultDatabase::isDefaultDocumentURL(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QUrl defaultURL = defaultDocumentURL();
    if (defaultURL.isEmpty()) {
        qCWarning(lcDefaultDatabase).noquote() << "Unable to determine location of default document; still it isn't this URL!" << url.toString();
        return false;
    }
    // Both sides get the same resolution, so the comparison holds through a linked data home and
    // before the database has been created.
    return resolvedStandardPath(url.toLocalFile()) == resolvedStandardPath(defaultURL.toLocalFile());
}

} // namespace velloc
