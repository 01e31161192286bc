#pragma once
// Error wrapping: making an error that says what failed at this level, with
// the error the lower level reported (whatever *outError holds) underneath.
//
//   if (!store.save(outError))
//       return TBErrorWithInfo(outError, VellocErrorDomain, 2143, tr("Cannot save file."), reason);

#include "Platform/Error.h"

#include <QString>
#include <QVariantMap>

// Replaces *outError with the new error, whose underlying error is the old
// *outError when there was one. Does nothing when outError is null. Returns
// false, so `return TBErrorWithInfo(...)` reads as a failure.
bool TBErrorWithInfo(platform::Error* outError, const QString& domain, int code, const QString& description,
                     const QString& failureReason = {}, const QVariantMap& userInfo = {});

// A POSIX error from errno, in the form the platform layer reports: the
// function that failed and the path concerned, if any.
platform::Error TBErrorWithErrno(int errnoValue, const char* function, const QString& path = {});
bool TBErrorWithErrno(platform::Error* outError, int errnoValue, const char* function, const QString& path = {});
