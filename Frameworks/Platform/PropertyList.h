#pragma once
// Property lists (XML and binary) to and from QVariant.
//
// Types: dictionary ⇄ QVariantMap, array ⇄ QVariantList, string ⇄ QString,
// boolean ⇄ bool, integer ⇄ qint64, real ⇄ double, date ⇄ QDateTime (UTC),
// data ⇄ QByteArray. On write, int/uint/quint64 (up to the qint64 range),
// float, QStringList and QVariantHash are accepted as well.

#include "Platform/Error.h"

#include <QByteArray>
#include <QVariant>
#include <optional>

namespace platform {

enum class PropertyListFormat { XML, Binary };

class PropertyList {
public:
    // Reads either format (found from the data itself); `outFormat` says which.
    // Malformed data gives CocoaErrorDomain PropertyListReadCorruptError, and
    // so does anything read() could not give back exactly as the data holds it
    // (checked before libplist sees the data): an integer beyond 64 bits, a
    // date beyond libplist's 32-bit seconds, a string with a NUL character or
    // invalid text, a key without a value, damaged base64, shared objects that
    // would expand beyond memory, nesting deeper than 256 levels.
    static std::optional<QVariant> read(const QByteArray& data, PropertyListFormat* outFormat = nullptr,
                                        Error* outError = nullptr);
    // As read(), and the root must be a dictionary.
    static std::optional<QVariantMap> readDictionary(const QByteArray& data, PropertyListFormat* outFormat = nullptr,
                                                     Error* outError = nullptr);

    // Fails with CocoaErrorDomain PropertyListWriteInvalidError when the value
    // holds anything a property list cannot (an invalid QVariant, a pointer, a
    // string with a NUL character, a date libplist cannot encode …).
    static std::optional<QByteArray> write(const QVariant& value, PropertyListFormat format, Error* outError = nullptr);

    // The value in the form read() gives back (qint64 integers, QVariantList
    // arrays, UTC dates), or nullopt when it cannot be held in a property list.
    static std::optional<QVariant> normalized(const QVariant& value, Error* outError = nullptr);
    static bool isPropertyListValue(const QVariant& value) { return normalized(value).has_value(); }

    // Settings and saved state are far smaller; a file beyond this is damaged.
    static constexpr qint64 DefaultFileSizeLimit = 16 * 1024 * 1024;

    // File helpers. Reading goes through RegularFile (a regular file only, no
    // final symbolic link, never blocking, at most `sizeLimit` bytes: its
    // errors, then read()'s with the path under FilePathErrorKey); writing
    // goes through AtomicFile.
    static std::optional<QVariant> readFile(const QString& path, PropertyListFormat* outFormat = nullptr,
                                            Error* outError = nullptr, qint64 sizeLimit = DefaultFileSizeLimit);
    static bool writeFile(const QString& path, const QVariant& value, PropertyListFormat format,
                          Error* outError = nullptr);

    // Keeps a file that could not be read for the user: renames it, whatever
    // it is (a file, a FIFO, a link), to "<path>.corrupt-<yyyyMMdd-HHmmss>"
    // (then "-2", "-3" …), never over an existing name and never deleting it.
    // Returns the new path.
    static std::optional<QString> moveFileAside(const QString& path, Error* outError = nullptr);
};

// The code the platform uses for values a property list cannot hold.
inline constexpr int PropertyListWriteInvalidError = 3852;

} // namespace platform
