#include "App/DatabaseErrors.h"

#include "App/DefaultDatabase.h"
#include "App/Sync/SyncManager.h"
#include "App/Tr.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/DocumentController.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Store/VLMLockFile.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>

namespace velloc {

using platform::Error;

Q_LOGGING_CATEGORY(lcDatabaseErrors, "velloc.document")

namespace {

// The failure last shown for each database, by its resolved path.
QHash<QString, Error>& shownOpeningErrors()
{
    static QHash<QString, Error> errors;
    return errors;
}

QString openingErrorKey(const QUrl& url)
{
    const QString path = url.toLocalFile();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// The options of the capability error, in the order the alert shows them.
enum CapabilityOption : int {
    CapabilityOptionDismiss = 0, // "Turn Off Sync" for the sync database, else "OK"
    CapabilityOptionContactSupport = 1,
    CapabilityOptionCheckForUpdates = 2,
};

} // namespace

std::optional<Error> DatabaseErrors::withRecoveryOptions(platform::Document& document, const Error& error)
{
    if (error.domain() == VLMErrorDomain
        && (error.code() == VLMErrorRevertChange || error.code() == VLMErrorRevertChangeAlternate || error.code() == VLMErrorReloadDocument)) {
        const QString option = error.code() == VLMErrorReloadDocument ? Tr::tr("Reload Document") : Tr::tr("Revert This Change");
        QPointer<platform::Document> self(&document);
        return error.withRecovery({option, Tr::tr("Cancel")}, [self](const Error&, int index) {
            if (index != 0 || !self)
                return false;
            const QUrl url = self->fileURL();
            self->updateChangeCount(platform::DocumentChangeType::Cleared);
            self->close();
            bool reopened = false;
            platform::DocumentController::shared().openDocumentWithContentsOfURL(url, true, [&](platform::Document* d, bool, const Error& e) {
                reopened = d != nullptr;
                if (!d)
                    platform::Application::shared()->presentError(e);
            });
            return reopened;
        });
    }
    if (error.domain() == platform::CocoaErrorDomain && error.code() >= platform::ValidationErrorMinimum
        && error.code() <= platform::ValidationErrorMaximum) {
        const QVariantList detailed = error.userInfoValue(QStringLiteral("TDODetailedErrors")).toList();
        if (!detailed.isEmpty()) {
            QString text = Tr::tr("%1 validation errors have occurred").arg(detailed.size());
            const int listed = detailed.size() >= 4 ? 3 : int(detailed.size());
            text += detailed.size() >= 4 ? Tr::tr(".\nThe first three are:\n") : QStringLiteral(":\n");
            for (int i = 0; i < listed; ++i)
                text += detailed.at(i).value<Error>().localizedDescription() + QLatin1Char('\n');
            return error.withUserInfoValue(platform::LocalizedDescriptionKey, text);
        }
    }
    return std::nullopt;
}

Error DatabaseErrors::errorForFailedOpen(const QUrl& url, const Error& error)
{
    // A lock the user was asked about and declined is not shown again.
    for (std::optional<Error> e = error; e && !e->isNull(); e = e->underlyingError())
        if (e->is(VLMFoundationErrorDomain, VLMFoundationLockUnavailableError) && e->userInfo().contains(VLLockLockUnavailableHandlerKey))
            return Error::userCancelled().withUnderlyingError(error);
    const QString key = openingErrorKey(url);
    if (error.hasUnderlyingErrorDomain(SyncLedgerErrorDomain, SyncLedgerMissingCapabilitiesError))
        return unrecognizedCapabilityErrorForDefaultDocument(DefaultDatabase::isDefaultDocumentURL(url), error, {}, {});
    const auto shown = shownOpeningErrors().constFind(key);
    if (shown != shownOpeningErrors().constEnd() && shown->domain() == error.domain() && shown->code() == error.code())
        return Error::userCancelled().withUnderlyingError(error);
    Error outgoing = error;
    if (DefaultDatabase::isDefaultDocumentURL(url) && error.hasUnderlyingErrorDomain(VLMErrorDomain, VLMErrorCorruptTransaction)) {
        // The damaged package is left as it is; only a replacement from the server repairs it.
        Error replaceError;
        promptToReplaceCorruptDefaultDocument(&replaceError);
        outgoing = replaceError.isNull() ? Error::userCancelled() : replaceError;
    }
    if (outgoing.isUserCancelled() || outgoing.hasUnderlyingErrorDomain(platform::VellocErrorDomain, DocumentErrorDeferredOpening))
        return outgoing;
    shownOpeningErrors().insert(key, error);
    return outgoing;
}

void DatabaseErrors::forgetShownOpeningError(const QUrl& url) { shownOpeningErrors().remove(openingErrorKey(url)); }
bool DatabaseErrors::hasShownOpeningError(const QUrl& url) { return shownOpeningErrors().contains(openingErrorKey(url)); }

bool DatabaseErrors::promptToReplaceCorruptDefaultDocument(Error* outError)
{
    if (SyncManager::syncURI().isEmpty())
        return platform::setError(outError, Error(platform::VellocErrorDomain, DocumentErrorSyncNotConfigured,
                                                  {{platform::LocalizedDescriptionKey, Tr::tr("Sync not configured.")},
                                                   {platform::LocalizedFailureReasonErrorKey,
                                                    Tr::tr("Unable to replace this computer's database without a server database to download.")}}));
    platform::Alert alert;
    alert.setMessageText(Tr::tr("Replace local database?"));
    alert.setInformativeText(QStringLiteral("Velloc detected a corrupt file in the database on your computer. You can redownload your sync "
                                            "database to try to correct this. Replace local database and try again?"));
    alert.addButtonWithTitle(Tr::tr("Sync and Replace Database"));
    alert.addButtonWithTitle(Tr::tr("Cancel"));
    if (alert.runModal() != platform::AlertFirstButtonReturn)
        return platform::setError(outError, Error::userCancelled());
    // Replacing from the server comes with sync.
    return platform::setError(outError, Error::userCancelled());
}

namespace {
DatabaseErrors::CapabilityRecoveryHandler& capabilityRecoveryHandler()
{
    static DatabaseErrors::CapabilityRecoveryHandler handler;
    return handler;
}
const QString IsSyncDatabaseKey = QStringLiteral("databaseMissingCapabilitiesIsSyncDatabase");
const QString AppStorePathKey = QStringLiteral("databaseMissingCapabilitiesAppStorePath");
const QString RequiredVersionKey = QStringLiteral("SyncLedgerCapabilityErrorRequiredVersion");
const QString AppStoreURLPathKey = QStringLiteral("SyncLedgerCapabilityErrorAppStoreURLPath");
} // namespace

QSet<QString> DatabaseErrors::knownCapabilityNames()
{
    return {XMLCapabilityActiveObjectHiddenDates, XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate, XMLCapabilityExternalAttachments};
}

void DatabaseErrors::setCapabilityRecoveryHandler(CapabilityRecoveryHandler handler) { capabilityRecoveryHandler() = std::move(handler); }

Error DatabaseErrors::unrecognizedCapabilityErrorForDefaultDocument(bool isDefaultDocument, const Error& underlying,
                                                                    const QString& minimumVersion, const QString& newVersionPath)
{
    const bool isSync = isDefaultDocument && SyncManager::isSyncConfigured();
    const QString title = isSync ? Tr::tr("Cannot Read Sync Database") : Tr::tr("Cannot Read Database");
    QString version = minimumVersion;
    if (version.isEmpty())
        version = underlying.userInfoValue(RequiredVersionKey).toString();
    QString suggestion;
    if (!version.isEmpty())
        suggestion = (isSync ? Tr::tr("The database you are attempting to sync with requires %1 or newer.")
                             : Tr::tr("The database you are attempting to open requires %1 or newer."))
                         .arg(version);
    else
        suggestion = isSync ? Tr::tr("Upgrade this copy of Velloc to the latest version to continue syncing.")
                            : Tr::tr("Upgrade this copy of Velloc to the latest version to open this file.");
    QVariantMap info{{platform::LocalizedDescriptionKey, title},
                     {platform::LocalizedRecoverySuggestionErrorKey, suggestion},
                     {IsSyncDatabaseKey, isSync}};
    QString path = newVersionPath;
    if (path.isEmpty())
        path = underlying.userInfoValue(AppStoreURLPathKey).toString();
    if (!path.isEmpty())
        info.insert(AppStorePathKey, path);
    const QStringList options{isSync ? Tr::tr("Turn Off Sync") : Tr::tr("OK"), Tr::tr("Contact Support"),
                              Tr::tr("Check for Updates")};
    return Error(SyncLedgerErrorDomain, SyncLedgerMissingCapabilitiesError, info)
        .withUnderlyingError(underlying)
        .withRecovery(options, &DatabaseErrors::attemptRecoveryFromCapabilityError);
}

bool DatabaseErrors::attemptRecoveryFromCapabilityError(const Error& error, int optionIndex)
{
    switch (optionIndex) {
    case CapabilityOptionDismiss:
        // Turning sync off comes with sync; for a local database "OK" only closes the alert.
        return true;
    case CapabilityOptionContactSupport:
    case CapabilityOptionCheckForUpdates: {
        const QString body = error.localizedDescription() + QLatin1Char('\n') + error.localizedRecoverySuggestion();
        if (capabilityRecoveryHandler())
            capabilityRecoveryHandler()(optionIndex, body);
        else
            qCInfo(lcDatabaseErrors, "%s is not available in this version", optionIndex == CapabilityOptionContactSupport ? "Contact Support" : "Check for Updates");
        return true;
    }
    default:
        return false;
    }
}

} // namespace velloc
