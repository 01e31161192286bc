#pragma once
// A dictionary written as an XML property list, atomically: the file is
// replaced as a whole or not at all.

#include "Platform/Error.h"

#include <QUrl>
#include <QVariantMap>

namespace velloc {

// False with the serialiser's error (a value no property list can hold) or the
// write's; the file already there then stays as it was.
bool writePropertyListAtomicallyToURL(const QVariantMap& dictionary, const QUrl& fileURL, platform::Error* outError = nullptr);

} // namespace velloc
