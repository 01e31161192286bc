#include "Platform/PropertyList.h"

#include "Platform/AtomicFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Deep enough for any real document; shallow enough that the recursive walks
// here and in libplist stay far from the end of the stack.
constexpr int MaximumDepth = 256;
// libplist takes 32-bit lengths.
constexpr qsizetype MaximumInputSize = std::numeric_limits<qint32>::max();

const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

struct PlistDeleter {
    void operator()(plist_t p) const
    {
        if (p)
            plist_free(p);
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

Error corruptError(const QString& reason)
{
    return Error(CocoaErrorDomain, PropertyListReadCorruptError,
                 {{LocalizedDescriptionKey, QStringLiteral("The data couldn’t be read because it isn’t in the correct format.")},
                  {LocalizedFailureReasonErrorKey, reason}});
}

Error invalidValueError(const QString& reason)
{
    return Error(CocoaErrorDomain, PropertyListWriteInvalidError,
                 {{LocalizedDescriptionKey, QStringLiteral("The data couldn’t be written because it isn’t in the correct format.")},
                  {LocalizedFailureReasonErrorKey, reason}});
}

// ---- reading ---------------------------------------------------------------

std::optional<QVariant> fromNode(plist_t node, int depth, Error* outError)
{
    if (depth > MaximumDepth) {
        setError(outError, corruptError(QStringLiteral("The property list is nested too deeply.")));
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        // libplist keeps every integer as 64 bits; negative ones arrive in two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return QVariant(text ? QString::fromUtf8(text, static_cast<qsizetype>(std::strlen(text))) : QString());
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QVariant(bytes ? QByteArray(bytes, static_cast<qsizetype>(length)) : QByteArray());
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return QVariant(referenceDate().addMSecs(qint64(sec) * 1000 + usec / 1000));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(static_cast<qsizetype>(count));
        for (uint32_t i = 0; i < count; ++i) {
            plist_t item = plist_array_get_item(node, i);
            auto value = item ? fromNode(item, depth + 1, outError) : std::nullopt;
            if (!value) {
                if (!item)
                    setError(outError, corruptError(QStringLiteral("An array has a missing element.")));
                return std::nullopt;
            }
            list.append(std::move(*value));
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return QVariant(map);
        std::optional<QVariant> result;
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            if (!key || !item) {
                std::free(key);
                result = QVariant(map);
                break;
            }
            const QString name = QString::fromUtf8(key);
            std::free(key);
            auto value = fromNode(item, depth + 1, outError);
            if (!value)
                break;
            map.insert(name, std::move(*value));
        }
        std::free(iter);
        return result;
    }
    case PLIST_UID:
        setError(outError, corruptError(QStringLiteral("The property list holds an archived object reference.")));
        return std::nullopt;
    default:
        setError(outError, corruptError(QStringLiteral("The property list holds a value of unknown type.")));
        return std::nullopt;
    }
}

// ---- writing ---------------------------------------------------------------

std::optional<QVariant> normalize(const QVariant& value, int depth, Error* outError)
{
    if (depth > MaximumDepth) {
        setError(outError, invalidValueError(QStringLiteral("The value is nested too deeply.")));
        return std::nullopt;
    }
    auto checkString = [&](const QString& s) {
        if (s.contains(QChar(0))) {
            setError(outError, invalidValueError(QStringLiteral("A string holds a NUL character.")));
            return false;
        }
        return true;
    };
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::Long: case QMetaType::LongLong:
        return QVariant(value.toLongLong());
    case QMetaType::UInt: case QMetaType::UShort: case QMetaType::UChar: case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
            setError(outError, invalidValueError(QStringLiteral("The integer %1 is too large.").arg(u)));
            return std::nullopt;
        }
        return QVariant(qint64(u));
    }
    case QMetaType::Double: case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QString: {
        const QString s = value.toString();
        if (!checkString(s))
            return std::nullopt;
        return QVariant(s);
    }
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid()) {
            setError(outError, invalidValueError(QStringLiteral("A date is not valid.")));
            return std::nullopt;
        }
        // libplist encodes dates as 32-bit seconds from 2001-01-01.
        const qint64 ms = referenceDate().msecsTo(date);
        const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        if (sec < std::numeric_limits<qint32>::min() || sec > std::numeric_limits<qint32>::max()) {
            setError(outError, invalidValueError(QStringLiteral("The date %1 is out of the range a property list can hold.")
                                                     .arg(date.toString(Qt::ISODate))));
            return std::nullopt;
        }
        return QVariant(date.toUTC());
    }
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : value.toStringList()) {
            if (!checkString(s))
                return std::nullopt;
            list.append(s);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        const QVariantList source = value.toList();
        list.reserve(source.size());
        for (const QVariant& item : source) {
            auto n = normalize(item, depth + 1, outError);
            if (!n)
                return std::nullopt;
            list.append(std::move(*n));
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap: case QMetaType::QVariantHash: {
        QVariantMap map;
        auto add = [&](const QString& key, const QVariant& item) {
            if (!checkString(key))
                return false;
            auto n = normalize(item, depth + 1, outError);
            if (!n)
                return false;
            map.insert(key, std::move(*n));
            return true;
        };
        if (value.metaType().id() == QMetaType::QVariantMap) {
            const QVariantMap source = value.toMap();
            for (auto it = source.begin(); it != source.end(); ++it)
                if (!add(it.key(), it.value()))
                    return std::nullopt;
        } else {
            const QVariantHash source = value.toHash();
            for (auto it = source.begin(); it != source.end(); ++it)
                if (!add(it.key(), it.value()))
                    return std::nullopt;
        }
        return QVariant(map);
    }
    default:
        setError(outError, invalidValueError(value.isValid()
                                                 ? QStringLiteral("A value of type %1 can’t be stored in a property list.")
                                                       .arg(QString::fromLatin1(value.metaType().name()))
                                                 : QStringLiteral("An empty value can’t be stored in a property list.")));
        return std::nullopt;
    }
}

// `value` is normalized.
plist_t toNode(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::LongLong:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = referenceDate().msecsTo(value.toDateTime());
        qint64 sec = ms / 1000;
        qint64 rest = ms % 1000;
        if (rest < 0) {
            sec -= 1;
            rest += 1000;
        }
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(rest * 1000));
    }
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : value.toList())
            plist_array_append_item(array, toNode(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), toNode(it.value()));
        return dict;
    }
    default:
        Q_UNREACHABLE();
        return nullptr;
    }
}

// libplist parses and frees nested containers recursively, so a crafted file
// nested deeply enough overflows the stack. The nesting is measured first,
// without recursion, and such input is refused before libplist sees it.

// XML: counts open <array>/<dict> elements, skipping comments and CDATA.
bool xmlNestingWithinLimit(const QByteArray& data)
{
    const char* p = data.constData();
    const char* end = p + data.size();
    int depth = 0;
    auto startsWith = [&](const char* at, const char* text) {
        const size_t n = std::strlen(text);
        return size_t(end - at) >= n && std::memcmp(at, text, n) == 0;
    };
    auto skipPast = [&](const char* at, const char* text) -> const char* {
        const size_t n = std::strlen(text);
        for (; size_t(end - at) >= n; ++at)
            if (std::memcmp(at, text, n) == 0)
                return at + n;
        return end;
    };
    while (p < end) {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (startsWith(p, "<!--")) {
            p = skipPast(p + 4, "-->");
        } else if (startsWith(p, "<![CDATA[")) {
            p = skipPast(p + 9, "]]>");
        } else if (startsWith(p, "</array") || startsWith(p, "</dict")) {
            depth = qMax(0, depth - 1);
            p += 2;
        } else if (startsWith(p, "<array") || startsWith(p, "<dict")) {
            const char* close = p + 1;
            while (close < end && *close != '>')
                ++close;
            if (close == end || close[-1] != '/') {
                if (++depth > MaximumDepth)
                    return false;
            }
            p = close;
        } else {
            ++p;
        }
    }
    return true;
}

// Binary: walks the object table from the trailer. Anything that does not add
// up (offsets or references out of range, cycles) is left for libplist to
// refuse; only excessive depth is decided here.
bool binaryNestingWithinLimit(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const quint64 size = quint64(data.size());
    if (size < 8 + 32)
        return true;
    auto readBE = [&](quint64 at, unsigned width, quint64* out) {
        if (width == 0 || width > 8 || at > size || size - at < width)
            return false;
        quint64 v = 0;
        for (unsigned i = 0; i < width; ++i)
            v = (v << 8) | bytes[at + i];
        *out = v;
        return true;
    };
    const quint64 trailer = size - 32;
    const unsigned offsetSize = bytes[trailer + 6];
    const unsigned refSize = bytes[trailer + 7];
    quint64 objectCount = 0, top = 0, tableOffset = 0;
    if (!readBE(trailer + 8, 8, &objectCount) || !readBE(trailer + 16, 8, &top) || !readBE(trailer + 24, 8, &tableOffset))
        return true;
    if (offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8 || objectCount == 0 || top >= objectCount
        || tableOffset > trailer || objectCount > (trailer - tableOffset) / offsetSize)
        return true;

    // Children of a container object: the reference list's position and length.
    auto children = [&](quint64 object, quint64* refsAt, quint64* count) {
        quint64 offset = 0;
        if (!readBE(tableOffset + object * offsetSize, offsetSize, &offset) || offset >= tableOffset)
            return false;
        const unsigned char marker = bytes[offset];
        const unsigned type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return false;
        quint64 n = marker & 0x0F;
        quint64 at = offset + 1;
        if (n == 0x0F) {
            if (at >= size || (bytes[at] >> 4) != 0x1)
                return false;
            const unsigned width = 1u << (bytes[at] & 0x0F);
            if (!readBE(at + 1, width, &n))
                return false;
            at += 1 + width;
        }
        if (type == 0xD) {
            at += n * refSize; // keys are strings: only the values can nest
            if (n > size)
                return false;
        }
        if (n > size || at > size || (size - at) / refSize < n)
            return false;
        *refsAt = at;
        *count = n;
        return true;
    };

    // Longest chain of containers, by an explicit post-order walk.
    std::vector<int> height(size_t(objectCount), -1); // -1 unvisited, -2 on the current path
    struct Frame { quint64 object; quint64 refsAt; quint64 count; quint64 next; int best; };
    std::vector<Frame> stack;
    auto push = [&](quint64 object) {
        Frame f {object, 0, 0, 0, 0};
        if (!children(object, &f.refsAt, &f.count)) {
            height[size_t(object)] = 0;
            return;
        }
        height[size_t(object)] = -2;
        stack.push_back(f);
    };
    push(top);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.count) {
            quint64 child = 0;
            readBE(f.refsAt + f.next * refSize, refSize, &child);
            ++f.next;
            if (child >= objectCount)
                continue;
            const int h = height[size_t(child)];
            if (h == -2)
                return true; // a cycle: libplist refuses it
            if (h == -1) {
                if (stack.size() > size_t(MaximumDepth))
                    return false;
                push(child);
                continue;
            }
            f.best = qMax(f.best, h + 1);
        } else {
            const int h = f.best;
            height[size_t(f.object)] = h;
            stack.pop_back();
            if (h > MaximumDepth)
                return false;
            if (!stack.empty())
                stack.back().best = qMax(stack.back().best, h + 1);
        }
    }
    return true;
}

bool looksLikeBinary(const QByteArray& data)
{
    return data.startsWith("bplist00");
}

} // namespace

std::optional<QVariant> PropertyList::read(const QByteArray& data, PropertyListFormat* outFormat, Error* outError)
{
    if (data.isEmpty()) {
        setError(outError, corruptError(QStringLiteral("The data is empty.")));
        return std::nullopt;
    }
    if (data.size() > MaximumInputSize) {
        setError(outError, corruptError(QStringLiteral("The data is too large.")));
        return std::nullopt;
    }
    const bool binary = looksLikeBinary(data);
    if (!(binary ? binaryNestingWithinLimit(data) : xmlNestingWithinLimit(data))) {
        setError(outError, corruptError(QStringLiteral("The property list is nested too deeply.")));
        return std::nullopt;
    }
    plist_t raw = nullptr;
    if (binary)
        plist_from_bin(data.constData(), static_cast<uint32_t>(data.size()), &raw);
    else
        plist_from_xml(data.constData(), static_cast<uint32_t>(data.size()), &raw);
    PlistPtr root(raw);
    if (!root) {
        setError(outError, corruptError(binary ? QStringLiteral("The binary property list is damaged.")
                                               : QStringLiteral("The data is not a property list.")));
        return std::nullopt;
    }
    auto value = fromNode(root.get(), 0, outError);
    if (value && outFormat)
        *outFormat = binary ? PropertyListFormat::Binary : PropertyListFormat::XML;
    return value;
}

std::optional<QVariantMap> PropertyList::readDictionary(const QByteArray& data, PropertyListFormat* outFormat, Error* outError)
{
    auto value = read(data, outFormat, outError);
    if (!value)
        return std::nullopt;
    if (value->metaType().id() != QMetaType::QVariantMap) {
        setError(outError, corruptError(QStringLiteral("The property list is not a dictionary.")));
        return std::nullopt;
    }
    return value->toMap();
}

std::optional<QVariant> PropertyList::normalized(const QVariant& value, Error* outError)
{
    return normalize(value, 0, outError);
}

std::optional<QByteArray> PropertyList::write(const QVariant& value, PropertyListFormat format, Error* outError)
{
    auto plain = normalize(value, 0, outError);
    if (!plain)
        return std::nullopt;
    PlistPtr root(toNode(*plain));
    char* bytes = nullptr;
    uint32_t length = 0;
    QByteArray result;
    if (format == PropertyListFormat::Binary) {
        plist_to_bin(root.get(), &bytes, &length);
        if (bytes)
            result = QByteArray(bytes, static_cast<qsizetype>(length));
        plist_to_bin_free(bytes);
    } else {
        plist_to_xml(root.get(), &bytes, &length);
        if (bytes)
            result = QByteArray(bytes, static_cast<qsizetype>(length));
        plist_to_xml_free(bytes);
    }
    if (result.isEmpty()) {
        setError(outError, invalidValueError(QStringLiteral("The property list could not be encoded.")));
        return std::nullopt;
    }
    return result;
}

std::optional<QVariant> PropertyList::readFile(const QString& path, PropertyListFormat* outFormat, Error* outError)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const bool missing = !file.exists();
        setError(outError, Error::make(CocoaErrorDomain, missing ? FileReadNoSuchFileError : FileReadUnknownError,
                                       QStringLiteral("The file “%1” couldn’t be opened.").arg(QFileInfo(path).fileName()))
                               .withUserInfoValue(FilePathErrorKey, path)
                               .withUserInfoValue(LocalizedFailureReasonErrorKey, file.errorString()));
        return std::nullopt;
    }
    Error error;
    auto value = read(file.readAll(), outFormat, &error);
    if (!value)
        setError(outError, error.withUserInfoValue(FilePathErrorKey, path));
    return value;
}

bool PropertyList::writeFile(const QString& path, const QVariant& value, PropertyListFormat format, Error* outError)
{
    auto data = write(value, format, outError);
    return data && AtomicFile::write(path, *data, outError);
}

} // namespace platform
