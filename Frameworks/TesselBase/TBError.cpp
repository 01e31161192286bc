/*
 * Builds errors whose user info carries a description, reason or path. Wrapping puts the caller's
 * existing error beneath the new one, so repeated wrapping forms a chain.
 */
#include "TesselBase/TBError.h"

#include <cstring>

bool TBErrorWithInfo(platform::Error* outError, const QString& domain, int code, const QString& description,
                     const QString& failureReason, const QVariantMap& userInfo)
{
    if (!outError)
        return false;
    // The explicit texts go in after this copy and replace entries under the same keys, while
    // empty texts leave them alone.
    QVariantMap info = userInfo;
    if (!description.isEmpty())
        info.insert(platform::LocalizedDescriptionKey, description);
    if (!failureReason.isEmpty())
        info.insert(platform::LocalizedFailureReasonErrorKey, failureReason);
    platform::Error error(domain, code, info);
    if (!outError->isNull())
        error = error.withUnderlyingError(*outError);
    *outError = error;
    return false;
}

platform::Error TBErrorWithErrno(int errnoValue, const char* function, const QString& path)
{
    QVariantMap info;
    // The system text comes in the locale's encoding. With a function name of "open" it reads like
    // "open: No such file or directory".
    QString description = QString::fromLocal8Bit(std::strerror(errnoValue));
    if (function && *function)
        description = QString::fromUtf8(function) + QStringLiteral(": ") + description;
    info.insert(platform::LocalizedDescriptionKey, description);
    if (!path.isEmpty())
        info.insert(platform::FilePathErrorKey, path);
    return platform::Error(platform::POSIXErrorDomain, errnoValue, info);
}

bool TBErrorWithErrno(platform::Error* outError, int errnoValue, const char* function, const QString& path)
{
    return platform::setError(outError, TBErrorWithErrno(errnoValue, function, path));
}
