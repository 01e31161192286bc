/*
 * Finds the resource directory and builds the default database from the seed package in it.
 * createDefaultDatabase saves an empty document at its final place first, and only then imports
 * the seed and saves again. Failures up to that first save go to the caller through outError; a
 * failed import is logged and the result stays true. The document serves only this job and is
 * closed before the function returns, once it has been saved or its save has failed.
 */
#include "App/SeedDatabase.h"

#include "App/DefaultDatabase.h"
#include "App/Document.h"
#include "App/Tr.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/DocumentController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace velloc {

using platform::Error;

Q_LOGGING_CATEGORY(lcSeedDatabase, "velloc.controller")

namespace {
// Shared by the whole process; empty means that no override is set.
QString resourceDirectoryOverride;
} // namespace

void SeedDatabase::setResourceDirectory(const QString& directory) { resourceDirectoryOverride = directory; }

QString SeedDatabase::resourceDirectory()
{
    if (!resourceDirectoryOverride.isEmpty())
        return resourceDirectoryOverride;
    const QString appDir = QCoreApplication::applicationDirPath();
    // The first directory that exists wins. The fallback after the loop is returned unchecked, so
    // defaultDataPath tests for the seed itself.
    for (const QString& candidate : {appDir + QStringLiteral("/../share/velloc"), appDir + QStringLiteral("/Resources")})
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
#ifdef VELLOC_BUILD_RESOURCES_DIR
    return QStringLiteral(VELLOC_BUILD_RESOURCES_DIR);
#else
    return appDir + QStringLiteral("/Resources");
#endif
}

QString SeedDatabase::defaultDataPath()
{
    const QString path = resourceDirectory() + QStringLiteral("/Default.") + VLMDocumentType;
    // The seed is a package, that is a directory, so a plain file of that name counts as missing.
    return QFileInfo(path).isDir() ? path : QString();
}

bool SeedDatabase::createDefaultDatabase(Error* outError)
{
    const QUrl url = DefaultDatabase::defaultDocumentURL();
    const QString path = url.toLocalFile();
    // exists() follows links and is false for a link whose target is gone, so the link is tested
    // separately to keep its path from being written to.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return platform::setError(outError, Error(platform::CocoaErrorDomain, platform::FileWriteFileExistsError,
                                                  {{platform::LocalizedDescriptionKey, Tr::tr("A database already exists at “%1”.").arg(path)},
                                                   {platform::FilePathErrorKey, path}}));
    Error folderError;
    // Called for the error alone; the destination path is already known.
    DefaultDatabase::applicationSupportFolder(&folderError);
    if (!folderError.isNull())
        return platform::setError(outError, folderError);
    platform::DocumentController& documents = platform::DocumentController::shared();
    std::unique_ptr<platform::Document> made(documents.makeUntitledDocumentOfType(VLMDocumentType, outError));
    // Two failures meet here: with no document at all, outError stays as the maker left it, while
    // a document of another class gets an error made on the spot.
    auto* document = qobject_cast<Document*>(made.get());
    if (!document)
        return made ? platform::setError(outError, Error::make(platform::CocoaErrorDomain, platform::FileWriteUnknownError,
                                                               Tr::tr("The database could not be made.")))
                    : false;
    Error saveError;
    if (!document->saveToURL(url, VLMDocumentType, platform::SaveOperation::Save, &saveError)) {
        document->close();
        return platform::setError(outError, saveError);
    }
    const QString seed = defaultDataPath();
    if (!seed.isEmpty()) {
        Error importError;
        if (document->importContentsOfURL(QUrl::fromLocalFile(seed), &importError)) {
            // One transaction, and not something the user can undo.
            platform::UndoManager::endAnyOpenUndoGroups();
            document->saveTransactionIfNeeded();
            // The actions are removed after the save, so those registered up to then are gone
            // before the document closes.
            if (platform::UndoManager* undo = document->undoManager())
                undo->removeAllActions();
        } else {
            // The new database is still valid, only empty.
            qCWarning(lcSeedDatabase).noquote() << "Problem importing default data:" << importError.debugDescription();
        }
    } else {
        qCWarning(lcSeedDatabase).noquote() << "Problem importing default data: the seed database is missing from" << resourceDirectory();
    }
    document->close();
    return true;
}

} // namespace velloc
