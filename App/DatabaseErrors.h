#pragma once
// How the application explains what went wrong with a database, and what it
// offers to do about it: failed opens (a failure already shown for a database
// is not shown twice), a damaged default database (only the sync server's
// copy can replace it), databases written by a newer version (their features
// are named and the way to a newer version is offered), and the recovery
// options of the model's revert and validation errors.

#include "App/ErrorCodes.h"
#include "Platform/Error.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

namespace platform {
class Document;
}

namespace velloc {

class DatabaseErrors {
public:
    // The error `document` is about to present, with the options that can
    // repair it (reload or revert, a readable list of validation failures);
    // none when the error needs nothing added.
    static std::optional<platform::Error> withRecoveryOptions(platform::Document& document, const platform::Error& error);

    // A failed open of `url` with `error`: what the caller gets. Returns the
    // error to report; a repeat of the failure last shown for the URL becomes
    // a cancellation (shown once, not twice).
    static platform::Error errorForFailedOpen(const QUrl& url, const platform::Error& error);
    // The record of shown failures for a URL is cleared when it opens or
    // when the user explicitly asks to open it again.
    static void forgetShownOpeningError(const QUrl& url);
    static bool hasShownOpeningError(const QUrl& url);

    // The default database has a damaged transaction: it can only be replaced
    // by the sync server's copy. Without sync this fails with DocumentErrorSyncNotConfigured.
    static bool promptToReplaceCorruptDefaultDocument(platform::Error* outError);

    // A database that needs features this version does not know (written by
    // a newer version): the error names the version it needs (`minimumVersion`,
    // else the underlying error's CapabilityErrorRequiredVersionKey) or, when
    // no one knows it, the features it lacks (the underlying error's
    // CapabilityErrorUnrecognizedCapabilitiesKey), and offers what can be
    // done: "OK" (or "Turn Off Sync"), "Contact Support", "Check for Updates".
    // It carries the version and the features under the same keys.
    static QSet<QString> knownCapabilityNames();
    static platform::Error unrecognizedCapabilityErrorForDefaultDocument(bool isDefaultDocument, const platform::Error& underlying,
                                                                         const QString& minimumVersion, const QString& newVersionPath);
    // "Check for Updates" opens the desktop's software centre on us
    // (appstream:<ApplicationId>), or the project page where no software
    // centre takes such links; "Contact Support" writes a mail to support
    // with the application's version, what the database needs and the
    // alert's text. Both go through QDesktopServices::openUrl.
    static bool attemptRecoveryFromCapabilityError(const platform::Error& error, int optionIndex);
};

} // namespace velloc
