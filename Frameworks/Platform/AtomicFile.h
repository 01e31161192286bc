#pragma once
// Replaces a file's contents all at once: the data goes to a temporary file in
// the same directory, is flushed to disk, and is renamed over the target, so a
// reader (or a crash) sees either the old contents or the new, never a mix.

#include "Platform/Error.h"

#include <QByteArray>
#include <QString>

namespace platform {

class AtomicFile {
public:
    // Writes `data` to `path`. On failure the old file, if any, is left as it
    // was and no temporary file remains. A new file gets mode 0600 (user
    // settings are private); an existing file keeps its mode.
    static bool write(const QString& path, const QByteArray& data, Error* outError = nullptr);
};

} // namespace platform
