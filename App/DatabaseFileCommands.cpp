/*
 * Writes an anonymized copy of a database and shows databases in the file manager. runAnonymizer
 * only opens a save sheet and returns; the sheet's callback then calls writeAnonymizedCopy and
 * either reveals the result or presents the error. The copy is built in a staging folder and
 * renamed into place as the last step that can fail, so the order of steps there is what protects
 * existing data. Each failure is wrapped in one application error, with the underlying cause
 * attached where there is one.
 */
#include "App/DatabaseFileCommands.h"

#include "App/Tr.h"
#include "Platform/Error.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/SavePanel.h"
#include "PlatformUI/Workspace.h"
#include "VellocModel/Attachments/VLMAnonymizer.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velloc {

namespace {

platform::Error anonymizeError(const QString& reason, const QString& path)
{
    QVariantMap info;
    info.insert(platform::LocalizedDescriptionKey, Tr::tr("The anonymized copy of the database could not be written."));
    info.insert(platform::LocalizedFailureReasonErrorKey, reason);
    if (!path.isEmpty())
        info.insert(platform::FilePathErrorKey, path);
    return platform::Error(platform::VellocErrorDomain, DatabaseAnonymizeFailedError, info);
}

// Keeps the numeric code beside the system's text for it, so a caller can still tell the causes
// apart.
platform::Error posixError(int code, const QString& path)
{
    QVariantMap info;
    info.insert(platform::LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(code)));
    info.insert(platform::FilePathErrorKey, path);
    return platform::Error(platform::POSIXErrorDomain, code, info);
}

// Compares text only, so both paths must already be absolute with links resolved. The added slash
// stops siblings from matching: "/d/a.vldb2" is not inside "/d/a.vldb", but "/d/a.vldb/x" is.
bool isSameOrInside(const QString& path, const QString& folder)
{
    const QString a = QDir::cleanPath(path);
    const QString b = QDir::cleanPath(folder);
    return a == b || a.startsWith(b + QLatin1Char('/'));
}

// The path with its folder's links resolved (the file itself may not exist yet).
QString resolvedPath(const QString& path)
{
    const QFileInfo info(path);
    // If the folder does not exist, the plain absolute path is returned, and creating the staging
    // folder there fails later with a proper error. A link in the last component is deliberately
    // left unresolved, so the rename acts on the link and not on its target.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

// Flushes the folder's entries so that the rename can survive a crash. It is best effort: by then
// the copy is in place, and a failure here is not reported.
void syncDirectory(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The alert's informative text: the reason, then what lies beneath it.
QString informativeTextForError(const platform::Error& error)
{
    QString text = error.localizedFailureReason();
    if (const std::optional<platform::Error> underlying = error.underlyingError())
        text += QStringLiteral("\n\n") + underlying->localizedDescription() + underlying->localizedFailureReason();
    return text;
}

void presentAnonymizeError(QWidget* window, const platform::Error& error)
{
    // The sheet outlives this function, so the alert is released from its own callback, and with
    // deleteLater because it is still in use at that moment.
    platform::Alert* alert = platform::Alert::alertWithError(error);
    alert->setInformativeText(informativeTextForError(error));
    alert->beginSheetModalForWindow(window, [alert](int) { alert->deleteLater(); });
}

} // namespace

bool writeAnonymizedCopy(const QString& sourcePath, const QString& destinationPath, platform::Error* outError)
{
    const QString source = QFileInfo(sourcePath).canonicalFilePath();
    // The two paths are then compared in both directions. A destination that contains the source
    // is refused as well: swapping that folder out would move the database into staging, where it
    // would be deleted.
    const QString destination = resolvedPath(destinationPath);
    if (source.isEmpty())
        return platform::setError(outError, anonymizeError(Tr::tr("The database could not be found."), sourcePath));
    // Writing over the database (or into it) would lose the very data the copy is made from.
    if (isSameOrInside(destination, source) || isSameOrInside(source, destination))
        return platform::setError(outError, anonymizeError(Tr::tr("Choose a place outside the database itself."), destinationPath));

    const QString folder = QFileInfo(destination).absolutePath();
    // The destructor removes this folder on every return: a partial copy after a failure, or the
    // replaced contents after a swap.
    QTemporaryDir staging(folder + QStringLiteral("/.velloc-anonymized-XXXXXX"));
    if (!staging.isValid())
        return platform::setError(outError, anonymizeError(Tr::tr("The folder “%1” cannot be written to.").arg(folder), folder));
    const QString staged = staging.path() + QLatin1Char('/') + QFileInfo(destination).fileName();

    platform::Error error;
    if (!VLMAnonymizer(source, staged).anonymize(&error))
        return platform::setError(outError, anonymizeError(Tr::tr("The database could not be copied."), destinationPath).withUnderlyingError(error));

    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(destination);
    // A new place takes the copy only if it is still free; a taken one has its
    // contents swapped with the copy in one step, the old contents then lying
    // in the staging folder, which goes with them.
    const bool exists = QFileInfo::exists(destination) || QFileInfo(destination).isSymLink();
    // If the place changes after the check, the call fails instead of overwriting: EEXIST when
    // something has appeared, ENOENT when it has gone.
    const unsigned flags = exists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags) != 0) {
        // Saved at once, because building the error below makes calls that can change errno.
        const int code = errno;
        return platform::setError(outError, anonymizeError(Tr::tr("The copy could not be moved into place."), destinationPath)
                                                .withUnderlyingError(posixError(code, destination)));
    }
    syncDirectory(folder);
    return true;
}

void runAnonymizer(QWidget* window, const QUrl& databaseURL)
{
    if (!databaseURL.isLocalFile())
        return;
    auto* panel = new platform::SavePanel;
    panel->setMessage(Tr::tr("Choose a location to save the anonymized database."));
    panel->setNameFilters({Tr::tr("Velloc databases (*.vldb)")});
    panel->setRequiredExtension(QStringLiteral(".vldb"));
    panel->setNameFieldStringValue(Tr::tr("Anonymized %1").arg(QFileInfo(databaseURL.toLocalFile()).fileName()));
    panel->setDirectoryURL(QUrl::fromLocalFile(QDir::homePath()));
    // The window may be destroyed while the sheet is open; the pointer is then null instead of
    // dangling.
    QPointer<QWidget> sheetWindow(window);
    panel->beginSheetModalForWindow(window, [panel, sheetWindow, databaseURL](const QUrl& chosen) {
        panel->deleteLater();
        // An empty URL is not a local file, so it ends here without an alert.
        if (!chosen.isLocalFile())
            return;
        platform::Error error;
        // Runs to completion inside the callback, so the interface waits until the copy is done.
        if (!writeAnonymizedCopy(databaseURL.toLocalFile(), chosen.toLocalFile(), &error)) {
            presentAnonymizeError(sheetWindow, error);
            return;
        }
        platform::Workspace::activateFileViewerSelectingURLs({chosen});
    });
}

bool showDatabaseInFileManager(const QUrl& databaseURL)
{
    if (!databaseURL.isLocalFile())
        return false;
    return platform::Workspace::activateFileViewerSelectingURLs({databaseURL});
}

} // namespace velloc
