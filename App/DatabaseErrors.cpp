/*
 * Turns raw database errors into the ones the user sees, and carries out what the user picks in
 * their alerts. A failed open goes through errorForFailedOpen, which passes it on, swaps it for a
 * better explained error, or reduces it to a cancellation. That decision depends on a process-wide
 * table of failures by database path, so a deliberate retry must call forgetShownOpeningError
 * first or a repeated failure stays silent. Capability errors are rebuilt with the version or
 * feature names found along their chain, and carry a handler that later reads those values back to
 * write the support mail.
 */
#include "App/DatabaseErrors.h"

#include "App/ApplicationIdentity.h"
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

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

namespace velloc {

using platform::Error;

Q_LOGGING_CATEGORY(lcDatabaseErrors, "velloc.document")

namespace {

// The failure last shown for each database, by its resolved path.
QHash<QString, Error>& shownOpeningErrors()
{
    // Created on first use and kept until the process ends, so nothing is remembered across
    // launches. There is no lock around it, so callers must stay on one thread.
    static QHash<QString, Error> errors;
    return errors;
}

QString openingErrorKey(const QUrl& url)
{
    // Resolving links makes two spellings of one database share an entry. canonicalFilePath() is
    // empty for a path that does not exist, and the cleaned path then serves as the key, so a
    // missing file can be recorded too.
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
    // Both revert codes get the same treatment as a reload; only the title of the first button
    // differs.
    if (error.domain() == VLMErrorDomain
        && (error.code() == VLMErrorRevertChange || error.code() == VLMErrorRevertChangeAlternate || error.code() == VLMErrorReloadDocument)) {
        const QString option = error.code() == VLMErrorReloadDocument ? Tr::tr("Reload Document") : Tr::tr("Revert This Change");
        // The handler may run long after this call, when the document could already be gone. A
        // guarded pointer becomes null in that case, where a plain reference would dangle.
        QPointer<platform::Document> self(&document);
        return error.withRecovery({option, Tr::tr("Cancel")}, [self](const Error&, int index) {
            // Index 0 is the reload or revert button and 1 is Cancel. Cancelling, or a document
            // that no longer exists, reports no recovery and changes nothing.
            if (index != 0 || !self)
                return false;
            // The URL is copied out before close(), since the document may not outlive it.
            // Clearing the change count also has to come before closing: the unsaved changes are
            // what is being given up here.
            const QUrl url = self->fileURL();
            self->updateChangeCount(platform::DocumentChangeType::Cleared);
            self->close();
            // The callback writes to this local by reference and the value is returned right after
            // the open call, so the callback has to run before that call returns. A failed reopen
            // presents its own error.
            bool reopened = false;
            platform::DocumentController::shared().openDocumentWithContentsOfURL(url, true, [&](platform::Document* d, bool, const Error& e) {
                reopened = d != nullptr;
                if (!d)
                    platform::Application::shared()->presentError(e);
            });
            return reopened;
        });
    }
    // Both ends of the validation range count. A validation error without a list of detailed
    // errors falls through and is reported as needing nothing added.
    if (error.domain() == platform::CocoaErrorDomain && error.code() >= platform::ValidationErrorMinimum
        && error.code() <= platform::ValidationErrorMaximum) {
        const QVariantList detailed = error.userInfoValue(QStringLiteral("TDODetailedErrors")).toList();
        if (!detailed.isEmpty()) {
            QString text = Tr::tr("%1 validation errors have occurred").arg(detailed.size());
            // Up to three failures are listed in full; from four on only the first three are. Two
            // failures give "2 validation errors have occurred:" and two lines, while five give
            // the count 5, "The first three are:" and three lines.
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
    // Computed once, so that the lookup and the later insert use the same entry even if the file
    // system changes in between, for example while an alert is open.
    const QString key = openingErrorKey(url);
    // This comes before the check for repeats and leaves no record, so a missing capability is
    // explained at each failed open, not just the first.
    if (error.hasUnderlyingErrorDomain(SyncLedgerErrorDomain, SyncLedgerMissingCapabilitiesError))
        return unrecognizedCapabilityErrorForDefaultDocument(DefaultDatabase::isDefaultDocumentURL(url), error, {}, {});
    // Only domain and code are compared, so the same failure with different details still counts
    // as a repeat. One failure is kept per database: the sequence A, B, A is reported three times,
    // whereas A, A is reported once. The original error stays beneath the cancellation for callers
    // that need the cause.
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
    // Cancelled and deferred opens are not recorded, so the next attempt is not mistaken for a
    // repeat.
    if (outgoing.isUserCancelled() || outgoing.hasUnderlyingErrorDomain(platform::VellocErrorDomain, DocumentErrorDeferredOpening))
        return outgoing;
    // The incoming error is stored, not the outgoing one, because the next call compares what
    // comes in. With a corrupt default database and no sync, the user is told that sync is not
    // configured, but the corruption error is recorded; the same corruption next time then matches
    // and becomes a cancellation.
    shownOpeningErrors().insert(key, error);
    return outgoing;
}

void DatabaseErrors::forgetShownOpeningError(const QUrl& url) { shownOpeningErrors().remove(openingErrorKey(url)); }
bool DatabaseErrors::hasShownOpeningError(const QUrl& url) { return shownOpeningErrors().contains(openingErrorKey(url)); }

bool DatabaseErrors::promptToReplaceCorruptDefaultDocument(Error* outError)
{
    // Checked before any alert appears, so the user is not offered a download that has no server
    // to come from.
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
const QString IsSyncDatabaseKey = QStringLiteral("databaseMissingCapabilitiesIsSyncDatabase");
const QString AppStorePathKey = QStringLiteral("databaseMissingCapabilitiesAppStorePath");
const QString AppStoreURLPathKey = QStringLiteral("SyncLedgerCapabilityErrorAppStoreURLPath");

// The first value under `key` along the error and those beneath it.
QVariant valueAlongChain(const Error& error, const QString& key)
{
    // The outermost value wins, and a layer with an invalid or null value is passed over. This
    // lets an error rebuilt here override what lies beneath it.
    for (std::optional<Error> e = error; e && !e->isNull(); e = e->underlyingError())
        if (const QVariant value = e->userInfoValue(key); value.isValid() && !value.isNull())
            return value;
    return {};
}

QStringList unrecognizedCapabilities(const Error& error)
{
    // A missing value gives an empty list. Sorting makes the wording independent of the order in
    // which the names were stored: "b", "", "a", "b" becomes "a", "b".
    QStringList names = valueAlongChain(error, CapabilityErrorUnrecognizedCapabilitiesKey).toStringList();
    names.removeAll(QString());
    names.sort();
    names.removeDuplicates();
    return names;
}

// The desktop opens links; "appstream:" ones only where a software centre
// takes them, so the project page stands in for it elsewhere.
void checkForUpdates()
{
    if (QDesktopServices::openUrl(QUrl(QStringLiteral("appstream:") + ApplicationId)))
        return;
    qCInfo(lcDatabaseErrors, "no software centre takes appstream: links; opening the project page");
    if (!QDesktopServices::openUrl(QUrl(ProjectPageURL)))
        qCWarning(lcDatabaseErrors, "could not open %s", qPrintable(ProjectPageURL));
}

// A mail to support about the capability error: what the alert said, this
// version and what the database needs. Line breaks as mail wants them (CR LF).
QUrl supportMail(const Error& error)
{
    const QString newline = QStringLiteral("\r\n");
    // The empty string becomes a blank line between the alert's text and the version details once
    // the lines are joined.
    QStringList body{error.localizedDescription(), error.localizedRecoverySuggestion(), QString(),
                     Tr::tr("Velloc version: %1").arg(QCoreApplication::applicationVersion())};
    if (const QString version = valueAlongChain(error, CapabilityErrorRequiredVersionKey).toString(); !version.isEmpty())
        body.append(Tr::tr("Required version: %1").arg(version));
    if (const QStringList names = unrecognizedCapabilities(error); !names.isEmpty())
        body.append(Tr::tr("Missing features: %1").arg(names.join(QStringLiteral(", "))));
    const QString subject = Tr::tr("Velloc cannot read a database of a newer version");
    // Every character but the unreserved ones is encoded: "&", "=", "+" and
    // "#" in the texts stay text.
    const auto encoded = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(SupportMailAddress);
    // The query is already encoded, and strict parsing takes it as it stands. A text "a&b"
    // followed by a line break arrives as "a%26b%0D%0A", so it cannot start a new mail field.
    url.setQuery(QStringLiteral("subject=") + encoded(subject) + QStringLiteral("&body=") + encoded(body.join(newline)),
                 QUrl::StrictMode);
    return url;
}

} // namespace

QSet<QString> DatabaseErrors::knownCapabilityNames() { return VLMKnownCapabilityNames(); }

Error DatabaseErrors::unrecognizedCapabilityErrorForDefaultDocument(bool isDefaultDocument, const Error& underlying,
                                                                    const QString& minimumVersion, const QString& newVersionPath)
{
    // Both conditions are needed: the default database without sync, or another file while sync is
    // on, gets the wording for a local database.
    const bool isSync = isDefaultDocument && SyncManager::isSyncConfigured();
    const QString title = isSync ? Tr::tr("Cannot Read Sync Database") : Tr::tr("Cannot Read Database");
    // The explanation uses the most precise fact there is: the caller's version, then a version
    // found along the chain, then the feature names, and finally a general request to upgrade.
    QString version = minimumVersion;
    if (version.isEmpty())
        version = valueAlongChain(underlying, CapabilityErrorRequiredVersionKey).toString();
    const QStringList capabilities = unrecognizedCapabilities(underlying);
    QString suggestion;
    if (!version.isEmpty()) {
        suggestion = (isSync ? Tr::tr("The database you are attempting to sync with requires %1 or newer.")
                             : Tr::tr("The database you are attempting to open requires %1 or newer."))
                         .arg(version);
    } else if (!capabilities.isEmpty()) {
        // No one says which version has these; their names at least tell support and the person what is missing.
        QStringList quoted;
        for (const QString& name : capabilities)
            quoted.append(Tr::tr("“%1”", "a feature's name in a list").arg(name));
        // The list follows the user's locale; in English, two names read “A” and “B”.
        const QString list = QLocale().createSeparatedList(quoted);
        suggestion = (isSync ? Tr::tr("The database you are attempting to sync with uses features this version of Velloc does not have: %1. "
                                      "Upgrade this copy of Velloc to the latest version to continue syncing.")
                             : Tr::tr("The database you are attempting to open uses features this version of Velloc does not have: %1. "
                                      "Upgrade this copy of Velloc to the latest version to open this file."))
                         .arg(list);
    } else {
        suggestion = isSync ? Tr::tr("Upgrade this copy of Velloc to the latest version to continue syncing.")
                            : Tr::tr("Upgrade this copy of Velloc to the latest version to open this file.");
    }
    QVariantMap info{{platform::LocalizedDescriptionKey, title},
                     {platform::LocalizedRecoverySuggestionErrorKey, suggestion},
                     {IsSyncDatabaseKey, isSync}};
    // Stored only when known, so a reader of the error can take a missing key to mean unknown.
    // Finding the values on the outermost error also spares supportMail a walk down the chain.
    if (!version.isEmpty())
        info.insert(CapabilityErrorRequiredVersionKey, version);
    if (!capabilities.isEmpty())
        info.insert(CapabilityErrorUnrecognizedCapabilitiesKey, capabilities);
    QString path = newVersionPath;
    if (path.isEmpty())
        path = underlying.userInfoValue(AppStoreURLPathKey).toString();
    if (!path.isEmpty())
        info.insert(AppStorePathKey, path);
    // The positions must match CapabilityOption, since the handler receives just an index.
    // Reordering one without the other would run the wrong action.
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
        // A failure to open the mail only leaves the address in the log; the option still counts
        // as handled.
        if (!QDesktopServices::openUrl(supportMail(error)))
            qCWarning(lcDatabaseErrors, "no mail client takes mailto: links; support is %s", qPrintable(SupportMailAddress));
        return true;
    case CapabilityOptionCheckForUpdates:
        checkForUpdates();
        return true;
    // An index outside the three options, negative ones included, reports no recovery.
    default:
        return false;
    }
}

} // namespace velloc
