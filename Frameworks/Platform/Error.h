#pragma once
// Error values: a domain, a code and a user-info dictionary, the way every
// fallible operation in Velloc reports failure (return false / nullptr and fill
// an optional `Error* outError`).

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The reverse-domain prefix of every identifier we form (error domains,
// pasteboard and file types, queue names).
inline const QString ReverseDomainPrefix = QStringLiteral("org.velloc");
// The application's own error domain.
inline const QString VellocErrorDomain = ReverseDomainPrefix + QStringLiteral(".Velloc.ErrorDomain");

// Domains the program relies on.
inline const QString CocoaErrorDomain = QStringLiteral("NSCocoaErrorDomain");
inline const QString POSIXErrorDomain = QStringLiteral("NSPOSIXErrorDomain");
inline const QString OSStatusErrorDomain = QStringLiteral("NSOSStatusErrorDomain");

// Codes of CocoaErrorDomain the program relies on.
enum CocoaErrorCode : int {
    FileNoSuchFileError = 4,
    FileReadUnknownError = 256,
    FileReadCorruptFileError = 259,
    FileReadNoSuchFileError = 260,
    FileWriteUnknownError = 512,
    FileWriteFileExistsError = 516,
    FileWriteNoPermissionError = 513,
    ValidationErrorMinimum = 1024,
    ValidationErrorMaximum = 2047,
    UserCancelledError = 3072,
    PropertyListReadCorruptError = 3840,
    CoderReadCorruptError = 4864,
};

// User-info keys.
inline const QString LocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
inline const QString LocalizedFailureReasonErrorKey = QStringLiteral("NSLocalizedFailureReason");
inline const QString LocalizedRecoverySuggestionErrorKey = QStringLiteral("NSLocalizedRecoverySuggestion");
inline const QString LocalizedRecoveryOptionsErrorKey = QStringLiteral("NSLocalizedRecoveryOptions");
inline const QString FilePathErrorKey = QStringLiteral("NSFilePath");
inline const QString URLErrorKey = QStringLiteral("NSURL");
inline const QString UnderlyingErrorKey = QStringLiteral("NSUnderlyingError");
inline const QString HelpAnchorErrorKey = QStringLiteral("NSHelpAnchor");

class Error;

// What an error's recovery options call when the user picks one. Returns true
// when recovery succeeded (the failed operation may be retried).
using RecoveryAttempter = std::function<bool(const Error& error, int optionIndex)>;

class Error {
public:
    Error() = default; // the empty error: isNull()
    Error(QString domain, int code, QVariantMap userInfo = {});

    static Error make(const QString& domain, int code, const QString& description,
                      const QString& recoverySuggestion = {});
    // The error the platform reports when the user cancels (CocoaErrorDomain, 3072).
    // Callers show nothing for it.
    static Error userCancelled();

    bool isNull() const { return !d_; }
    explicit operator bool() const { return !isNull(); }

    QString domain() const;
    int code() const;
    QVariantMap userInfo() const;
    QVariant userInfoValue(const QString& key) const;

    QString localizedDescription() const;        // falls back to a generic text naming domain and code
    QString localizedFailureReason() const;
    QString localizedRecoverySuggestion() const;
    QStringList localizedRecoveryOptions() const;
    RecoveryAttempter recoveryAttempter() const;
    std::optional<Error> underlyingError() const;

    bool is(const QString& domain, int code) const;
    // True when this error, or any error below it, has this domain and code.
    bool hasUnderlyingErrorDomain(const QString& domain, int code) const;
    bool isUserCancelled() const { return hasUnderlyingErrorDomain(CocoaErrorDomain, UserCancelledError); }

    // Copies with one thing changed; the receiver is left alone.
    Error withUserInfoValue(const QString& key, const QVariant& value) const;
    Error withUnderlyingError(const Error& underlying) const;
    Error withRecovery(const QStringList& options, RecoveryAttempter attempter) const;

    // Property-list form (a dictionary of plain values) for logs and user defaults.
    // Only plain values survive: the recovery attempter does not.
    QVariantMap toPropertyList() const;
    // Rebuilds an error from its property-list form; a dictionary that is not one gives nullopt.
    static std::optional<Error> fromPropertyList(const QVariant& plist);

    QString debugDescription() const;

private:
    struct Data;
    std::shared_ptr<const Data> d_;
};

// Fills *outError when the caller asked for it. Always returns false, so that
// `return setError(outError, ...);` reads as a failure.
bool setError(Error* outError, const Error& error);

} // namespace platform

Q_DECLARE_METATYPE(platform::Error)
