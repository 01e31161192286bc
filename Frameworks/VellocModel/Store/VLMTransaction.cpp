#include "VellocModel/Store/VLMTransaction.h"
#include "Platform/WorkerThreads.h"

#include "TesselFoundation/VLXMLDate.h"
#include "VellocModel/Store/VLMTextBlock.h"
#include "VellocModel/Store/VLMTransactionReplay.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <QLocale>

#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace {

// ---- strings that XML cannot carry as text ----

// XML 1.0 text cannot hold most control characters, lone surrogates, U+FFFE/U+FFFF;
// carriage returns would be normalised away by readers. Such strings are written
// as base64 of their UTF-16 code units, so every string reads back exactly.
bool needsEncoding(const QString& s)
{
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < 0x20 && c != 0x9 && c != 0xA)
            return true;
        if (c == 0xFFFE || c == 0xFFFF)
            return true;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(s.at(i + 1).unicode()))
                return true;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return true;
        }
    }
    return false;
}

void setText(pugi::xml_node node, const QString& s)
{
    if (needsEncoding(s)) {
        node.append_attribute("encoding") = "utf16-base64";
        QByteArray raw(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        node.text().set(raw.toBase64().constData());
    } else {
        node.text().set(s.toUtf8().constData());
    }
}

// ---- property-list values inside a value element ----

void writePlist(pugi::xml_node parent, const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QVariantMap: {
        pugi::xml_node dict = parent.append_child("dict");
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it) {
            setText(dict.append_child("key"), it.key());
            writePlist(dict, *it);
        }
        break;
    }
    case QMetaType::QVariantHash: {
        QVariantMap m;
        const QVariantHash h = v.toHash();
        for (auto it = h.begin(); it != h.end(); ++it)
            m.insert(it.key(), *it);
        writePlist(parent, m);
        break;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        pugi::xml_node array = parent.append_child("array");
        for (const QVariant& e : v.toList())
            writePlist(array, e);
        break;
    }
    case QMetaType::Bool:
        parent.append_child(v.toBool() ? "true" : "false");
        break;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long:
        parent.append_child("integer").text().set(static_cast<long long>(v.toLongLong()));
        break;
    case QMetaType::ULongLong: case QMetaType::ULong:
        parent.append_child("integer").text().set(static_cast<unsigned long long>(v.toULongLong()));
        break;
    case QMetaType::Double: case QMetaType::Float: {
        // Round-trip precision.
        parent.append_child("real").text().set(QByteArray::number(v.toDouble(), 'g', 17).constData());
        break;
    }
    case QMetaType::QDateTime:
        parent.append_child("date").text().set(VLXMLDateString(v.toDateTime()).toUtf8().constData());
        break;
    case QMetaType::QByteArray:
        parent.append_child("data").text().set(v.toByteArray().toBase64().constData());
        break;
    default:
        setText(parent.append_child("string"), v.toString());
        break;
    }
}

QString count(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

QString sizeText(qint64 bytes)
{
    return bytes % (1 << 20) == 0 ? VLMTr::tr("%1 MB").arg(bytes >> 20) : VLMTr::tr("%1 bytes").arg(count(bytes));
}

// Outside text quoted in an error message: the start of it.
QString excerpt(const char* text)
{
    constexpr size_t shown = 64;
    const size_t n = strnlen(text, shown + 1);
    const QString s = QString::fromUtf8(text, qsizetype(std::min(n, shown)));
    return n > shown ? s + QChar(0x2026) : s;
}

// The text of an element that holds nothing else: a second piece of text (one
// split by a comment) or an element inside would otherwise be dropped unseen.
bool textOf(pugi::xml_node node, const char** out)
{
    const pugi::xml_node child = node.first_child();
    if (child && (child.next_sibling() || (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata)))
        return false;
    *out = child ? child.value() : "";
    return true;
}

// A date as our writer writes it ("2026-12-21T14:01:12.007Z"), read without
// the general reader's regular expression: a large transaction holds hundreds
// of thousands. Anything else (another form, a day the month does not have)
// answers nullopt and is left to VLXMLDateFromString, which decides.
std::optional<QDateTime> canonicalUTCDate(const char* text)
{
    auto digits = [&](int at, int n) {
        int v = 0;
        for (int i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    // Each check stops at the first byte that differs, so nothing past the text's end is read.
    static constexpr char shape[] = "0000-00-00T00:00:00.000Z";
    for (int i = 0; i < 24; ++i)
        if (shape[i] == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i])
            return std::nullopt;
    if (text[24] != '\0')
        return std::nullopt;
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2), msec = digits(20, 3);
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > monthDays[month - 1] + (month == 2 && leap))
        return std::nullopt;
    // Days since 1970-01-01 in the proleptic Gregorian calendar (as QDate counts).
    const int y = year - (month <= 2);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const qint64 days = qint64(era) * 146097 + dayOfEra - 719468;
    const qint64 ms = ((days * 24 + hour) * 60 + minute) * 60000 + second * 1000 + msec;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// The UTF-16 code units of UTF-8 text: exact when it is valid (damaged text
// may take more, and then finds no room where this was the room made).
qint64 utf16Units(const char* text)
{
    qint64 units = 0;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        units += ((c & 0xC0) != 0x80) + (c >= 0xF0);
    }
    return units;
}

// A value element holding a string as plain UTF-8 text: its text, else none.
const char* plainStringText(pugi::xml_node value)
{
    if (std::strcmp(value.attribute("type").value(), "string") != 0 || !value.attribute("encoding").empty())
        return nullptr;
    const char* text = nullptr;
    return textOf(value, &text) ? text : nullptr;
}

std::optional<QDateTime> readDate(const char* text)
{
    if (auto d = canonicalUTCDate(text))
        return d;
    auto d = VLXMLDateFromString(QString::fromUtf8(text));
    if (d)
        return d->toUTC();
    return std::nullopt;
}

struct Reader {
    QString fileName;
    VLMTransactionLimits limits;
    platform::Error error;
    // The value being read, named in errors (only then: formatting it for every value would cost more than reading it).
    const QString* valueKey = nullptr;
    const VLMTransactionOperation* valueOperation = nullptr;

    QString where() const
    {
        return valueKey && valueOperation
                 ? VLMTr::tr("“%1” of %2 “%3”").arg(*valueKey, valueOperation->entityName, valueOperation->identifier)
                 : QStringLiteral("a value");
    }

    bool fail(int code, const QString& detail)
    {
        error = platform::Error(VLMErrorDomain, code,
                                {{platform::LocalizedDescriptionKey,
                                  VLMTr::tr("The transaction “%1” cannot be read: %2").arg(fileName, detail)},
                                 {VLMErrorFilePathKey, fileName}});
        return false;
    }

    bool tooLong(const char* what, const char* unit)
    {
        return fail(VLMErrorCorruptTransaction, VLMTr::tr("%1 holds %2 of more than %3 %4, the most a value may hold.")
                                                    .arg(where(), QLatin1String(what), count(limits.maximumValueLength),
                                                         QLatin1String(unit)));
    }

    // Entity and attribute names come back thousands of times in a file: each
    // is read once and then shared (text of the parsed document, valid while it is).
    std::unordered_map<std::string_view, QString> names;
    bool readName(const char* text, QString* out)
    {
        const std::string_view view(text);
        if (auto it = names.find(view); it != names.end()) {
            *out = it->second;
            return true;
        }
        if (!readIdentifier(text, out))
            return false;
        if (names.size() < 256)
            names.emplace(view, *out);
        return true;
    }

    // An identifier or a name (entity, attribute), from an attribute's text.
    bool readIdentifier(const char* text, QString* out)
    {
        // UTF-8 takes at most three bytes per UTF-16 code unit: a longer text is too long unconverted.
        const qint64 limit = limits.maximumIdentifierLength;
        const size_t n = strnlen(text, size_t(3 * limit + 1));
        if (qint64(n) <= 3 * limit)
            *out = QString::fromUtf8(text, qsizetype(n));
        if (qint64(n) > 3 * limit || out->size() > limit)
            return fail(VLMErrorCorruptTransaction,
                        VLMTr::tr("it holds an identifier or name of more than %1 characters (“%2”).").arg(count(limit), excerpt(text)));
        // Character references can put a control character into an attribute;
        // written back it would be normalised, and the object's name would change.
        if (!out->isEmpty() && !VLMTransactionCoding::isCarriedIdentifier(*out, limits))
            return fail(VLMErrorCorruptTransaction, VLMTr::tr("it holds an identifier or name with a control character (“%1”).")
                                                        .arg(excerpt(text)));
        return true;
    }

    // A string value, a property-list string or key: UTF-8 text, or base64 of
    // UTF-16 for what XML cannot carry.
    bool readString(pugi::xml_node node, QString* out)
    {
        const char* text = nullptr;
        if (!textOf(node, &text))
            return fail(VLMErrorCorruptTransaction, VLMTr::tr("%1 holds more than text.").arg(where()));
        const char* encoding = node.attribute("encoding").value();
        const qint64 limit = limits.maximumValueLength;
        const size_t n = std::strlen(text);
        if (!*encoding) {
            if (qint64(n) > 3 * limit)
                return tooLong("a string", "characters");
            *out = QString::fromUtf8(text, qsizetype(n));
            if (out->size() > limit) {
                *out = QString();
                return tooLong("a string", "characters");
            }
            return true;
        }
        if (std::strcmp(encoding, "utf16-base64") != 0)
            return fail(VLMErrorCorruptTransaction, VLMTr::tr("a string is malformed."));
        // Four characters make three bytes (less up to two of padding), two bytes a code unit.
        if (qint64(n / 4) * 3 - 2 > 2 * limit)
            return tooLong("a string", "characters");
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text, qsizetype(n)),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() % 2 != 0)
            return fail(VLMErrorCorruptTransaction, VLMTr::tr("a string is malformed."));
        if (decoded.decoded.size() / 2 > limit)
            return tooLong("a string", "characters");
        *out = QString(reinterpret_cast<const QChar*>(decoded.decoded.constData()), decoded.decoded.size() / 2);
        return true;
    }

    // The text of a value that is not a string (a number, a date, a boolean, an identifier).
    bool readScalar(pugi::xml_node node, const char** out)
    {
        if (!textOf(node, out))
            return fail(VLMErrorCorruptTransaction, VLMTr::tr("%1 holds more than text.").arg(where()));
        return true;
    }

    bool readPlist(pugi::xml_node node, QVariant* out, int depth = 0)
    {
        if (depth > limits.maximumPropertyListDepth)
            return fail(VLMErrorCorruptTransaction, VLMTr::tr("%1 holds a property list nested more than %2 levels deep.")
                                                        .arg(where(), count(limits.maximumPropertyListDepth)));
        const char* name = node.name();
        const char* text = nullptr;
        if (!std::strcmp(name, "dict")) {
            QVariantMap m;
            for (pugi::xml_node k = node.first_child(); k; k = k.next_sibling()) {
                QString key;
                pugi::xml_node value = k.next_sibling();
                if (std::strcmp(k.name(), "key") != 0 || !value)
                    return fail(VLMErrorCorruptTransaction, VLMTr::tr("a dictionary is malformed."));
                if (!readString(k, &key))
                    return false;
                QVariant v;
                if (!readPlist(value, &v, depth + 1))
                    return false;
                m.insert(key, v);
                k = value;
            }
            *out = m;
            return true;
        }
        if (!std::strcmp(name, "array")) {
            QVariantList l;
            for (pugi::xml_node e = node.first_child(); e; e = e.next_sibling()) {
                QVariant v;
                if (!readPlist(e, &v, depth + 1))
                    return false;
                l.append(v);
            }
            *out = l;
            return true;
        }
        if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
            *out = !std::strcmp(name, "true");
            return true;
        }
        const bool scalar = !std::strcmp(name, "integer") || !std::strcmp(name, "real") || !std::strcmp(name, "date")
                         || !std::strcmp(name, "data");
        if (scalar && !readScalar(node, &text))
            return false;
        if (!std::strcmp(name, "integer")) {
            bool ok = false;
            const qint64 v = QByteArray(text).trimmed().toLongLong(&ok);
            if (!ok)
                return fail(VLMErrorCorruptTransaction, VLMTr::tr("an integer is malformed."));
            *out = QVariant::fromValue(v);
            return true;
        }
        if (!std::strcmp(name, "real")) {
            bool ok = false;
            const double v = QByteArray(text).trimmed().toDouble(&ok);
            if (!ok)
                return fail(VLMErrorCorruptTransaction, VLMTr::tr("a number is malformed."));
            *out = v;
            return true;
        }
        if (!std::strcmp(name, "date")) {
            auto d = readDate(text);
            if (!d)
                return fail(VLMErrorCorruptTransaction, VLMTr::tr("a date is malformed."));
            *out = *d;
            return true;
        }
        if (!std::strcmp(name, "data")) {
            const size_t n = std::strlen(text);
            if (qint64(n / 4) * 3 - 2 > limits.maximumValueLength)
                return tooLong("data", "bytes");
            auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text, qsizetype(n)),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(VLMErrorCorruptTransaction, VLMTr::tr("data is malformed."));
            if (decoded.decoded.size() > limits.maximumValueLength)
                return tooLong("data", "bytes");
            *out = decoded.decoded;
            return true;
        }
        if (!std::strcmp(name, "string")) {
            QString s;
            if (!readString(node, &s))
                return false;
            *out = s;
            return true;
        }
        return fail(VLMErrorUnknownElement, VLMTr::tr("it holds an unknown property-list element “%1”.").arg(excerpt(name)));
    }

    bool readValue(pugi::xml_node node, QVariant* out)
    {
        const char* type = node.attribute("type").value();
        enum { Null, String, Bool, Int, Real, Date, Ref, Plist, Unknown } kind = Unknown;
        for (const auto& [name, k] : {std::pair{"string", String}, {"date", Date}, {"ref", Ref}, {"bool", Bool}, {"int", Int},
                                      {"real", Real}, {"null", Null}, {"plist", Plist}})
            if (!std::strcmp(type, name)) {
                kind = k;
                break;
            }
        const char* t = nullptr;
        switch (kind) {
        case Unknown:
            return fail(VLMErrorUnknownElement, VLMTr::tr("it holds a value of unknown type “%1”.").arg(excerpt(type)));
        case Null:
            *out = QVariant();
            return true;
        case String: {
            QString text;
            if (!readString(node, &text))
                return false;
            *out = std::move(text);
            return true;
        }
        case Plist: {
            pugi::xml_node child = node.first_child();
            if (!child || child.next_sibling() || child.type() != pugi::node_element)
                return fail(VLMErrorCorruptTransaction, VLMTr::tr("a property list is malformed."));
            return readPlist(child, out);
        }
        default:
            if (!readScalar(node, &t))
                return false;
            break;
        }
        switch (kind) {
        case Bool:
            if (!std::strcmp(t, "true"))
                *out = true;
            else if (!std::strcmp(t, "false"))
                *out = false;
            else
                return fail(VLMErrorCorruptTransaction, VLMTr::tr("a boolean is malformed."));
            return true;
        case Int: {
            bool ok = false;
            const qint64 v = QByteArray(t).toLongLong(&ok);
            if (!ok)
                return fail(VLMErrorCorruptTransaction, VLMTr::tr("an integer is malformed."));
            *out = QVariant::fromValue(v);
            return true;
        }
        case Real: {
            bool ok = false;
            const double v = QByteArray(t).toDouble(&ok);
            if (!ok)
                return fail(VLMErrorCorruptTransaction, VLMTr::tr("a number is malformed."));
            *out = v;
            return true;
        }
        case Date: {
            auto d = readDate(t);
            if (!d)
                return fail(VLMErrorCorruptTransaction, VLMTr::tr("a date is malformed."));
            *out = *d;
            return true;
        }
        default: {
            VLMTransactionReference r;
            if (!readName(node.attribute("entity").value(), &r.entityName) || !readIdentifier(t, &r.identifier))
                return false;
            if (r.entityName.isEmpty() || r.identifier.isEmpty())
                return fail(VLMErrorCorruptTransaction, VLMTr::tr("a reference is malformed."));
            *out = QVariant::fromValue(r);
            return true;
        }
        }
    }

    // Before anything is parsed, in one pass: no document type (it could
    // declare entities; ours never have one), and no more markup than a
    // transaction may hold. Blocks of a fixed size become vector code (ten
    // times faster than a plain loop, and than searching for "<!"); a file
    // of 16 MB or more (a compaction) is scanned in parts on a few threads.
    bool scan(QByteArrayView data)
    {
        const char* const begin = data.data();
        const char* const end = begin + data.size();
        auto declaresType = [&](const char* block, const char* blockEnd) {
            for (const char* p = block; p < blockEnd; ++p)
                if (*p == '<' && (QByteArrayView(p, end - p).startsWith("<!DOCTYPE") || QByteArrayView(p, end - p).startsWith("<!ENTITY")))
                    return true;
            return false;
        };
        // The blocks followed by at least one byte (a block looks at the byte after it).
        const qsizetype blocks = data.size() > 64 ? (data.size() - 1) / 64 : 0;
        struct Part {
            qint64 markup = 0;
            bool declaresType = false;
        };
        const size_t threads = data.size() >= (qsizetype(16) << 20) ? platform::workerThreadCount(6, size_t(blocks >> 16) + 1) : 1;
        std::vector<Part> parts(threads);
        platform::runOnWorkerThreads(threads, [&](size_t k) {
            Part& part = parts[k];
            const char* const partEnd = begin + 64 * (blocks * qsizetype(k + 1) / qsizetype(threads));
            for (const char* p = begin + 64 * (blocks * qsizetype(k) / qsizetype(threads)); p < partEnd; p += 64) {
                unsigned char inBlock = 0, bang = 0;
                for (int i = 0; i < 64; ++i) {
                    inBlock += (p[i] == '<') | (p[i] == '=');
                    bang |= (p[i] == '<') & (p[i + 1] == '!');
                }
                part.markup += inBlock;
                if (bang && declaresType(p, p + 64)) {
                    part.declaresType = true;
                    return;
                }
            }
        });
        qint64 markup = 0;
        bool declared = false;
        for (const Part& part : parts) {
            markup += part.markup;
            declared = declared || part.declaresType;
        }
        const char* const tail = begin + 64 * blocks;
        for (const char* q = tail; q < end; ++q)
            markup += (*q == '<') | (*q == '=');
        // A document type anywhere is reported before the markup is counted.
        if (declared || declaresType(tail, end))
            return fail(VLMErrorCorruptTransaction, VLMTr::tr("it is not a Velloc transaction (it declares a document type)."));
        if (markup > limits.maximumMarkupCount)
            return fail(VLMErrorCorruptTransaction,
                        VLMTr::tr("it holds more elements and attributes than a transaction may (more than %1 ‘<’ and ‘=’).")
                            .arg(count(limits.maximumMarkupCount)));
        return true;
    }
};

// The children of `parent` (the root element, or a piece of its children)
// read into `t`: parents and compacted transactions appended, operations
// added. False with `r.error` set at the first fault, in document order.
bool readBody(Reader& r, pugi::xml_node parent, VLMTransaction* t)
{
    auto elementsIn = [](pugi::xml_node node) {
        size_t n = 0;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            n += c.type() == pugi::node_element;
        return n;
    };
    // Sized as the file says: parsed transactions wait in memory for their
    // replay, and grown by doubling they would hold up to twice their values.
    t->operations.reserve(t->operations.size() + elementsIn(parent));
    // The identifiers of the objects inserted and their strings (names,
    // notes) live as long as the objects: they share one block (sized for
    // identifiers from their UTF-8, which takes at least one byte per UTF-16
    // code unit, for strings exactly). Those of other changes are let go after
    // the replay, so they stay out of it.
    qint64 insertedUnits = 0;
    for (pugi::xml_node node = parent.child("insert"); node; node = node.next_sibling("insert")) {
        insertedUnits += qint64(std::strlen(node.attribute("id").value())) + 1;
        for (pugi::xml_node v = node.child("value"); v; v = v.next_sibling("value"))
            if (const char* text = plainStringText(v); text && *text)
                insertedUnits += utf16Units(text) + 1;
    }
    VLMTextBlock insertedText;
    const bool haveBlock = insertedText.open(insertedUnits);
    auto intoBlock = [&](QString* s) {
        if (char16_t* at = insertedText.place(s->size())) {
            std::memcpy(at, s->utf16(), size_t(s->size()) * sizeof(char16_t));
            *s = insertedText.string(at, s->size());
        }
    };
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_pcdata && QByteArrayView(node.value()).trimmed().isEmpty())
            continue;
        if (node.type() == pugi::node_comment)
            continue;
        if (node.type() != pugi::node_element)
            return r.fail(VLMErrorCorruptTransaction, VLMTr::tr("it holds unexpected text."));
        const char* name = node.name();
        if (!std::strcmp(name, "parent") || !std::strcmp(name, "compacts")) {
            QString id;
            if (!r.readIdentifier(node.attribute("id").value(), &id))
                return false;
            if (id.isEmpty())
                return r.fail(VLMErrorCorruptTransaction, VLMTr::tr("a parent has no identifier."));
            (!std::strcmp(name, "parent") ? t->parents : t->compacts).append(id);
            continue;
        }
        VLMTransactionOperation op;
        if (!std::strcmp(name, "insert"))
            op.kind = VLMTransactionOperation::Kind::Insert;
        else if (!std::strcmp(name, "update"))
            op.kind = VLMTransactionOperation::Kind::Update;
        else if (!std::strcmp(name, "delete"))
            op.kind = VLMTransactionOperation::Kind::Delete;
        else
            return r.fail(VLMErrorUnknownElement, VLMTr::tr("it holds an unknown element “%1”.").arg(excerpt(name)));
        if (!r.readName(node.attribute("entity").value(), &op.entityName)
            || !r.readIdentifier(node.attribute("id").value(), &op.identifier))
            return false;
        if (op.entityName.isEmpty() || op.identifier.isEmpty())
            return r.fail(VLMErrorCorruptTransaction, VLMTr::tr("a change names no object."));
        op.values.reserve(elementsIn(node));
        const bool inBlock = op.kind == VLMTransactionOperation::Kind::Insert && haveBlock;
        if (inBlock)
            intoBlock(&op.identifier);
        for (pugi::xml_node v = node.first_child(); v; v = v.next_sibling()) {
            if (v.type() == pugi::node_pcdata && QByteArrayView(v.value()).trimmed().isEmpty())
                continue;
            if (v.type() != pugi::node_element || std::strcmp(v.name(), "value") != 0)
                return r.fail(VLMErrorUnknownElement, VLMTr::tr("it holds an unknown element “%1”.").arg(excerpt(v.name())));
            QString key;
            if (!r.readName(v.attribute("key").value(), &key))
                return false;
            if (key.isEmpty())
                return r.fail(VLMErrorCorruptTransaction, VLMTr::tr("a value has no key."));
            r.valueKey = &key;
            r.valueOperation = &op;
            QVariant value;
            if (!r.readValue(v, &value))
                return false;
            r.valueKey = nullptr;
            if (inBlock && value.metaType().id() == QMetaType::QString && plainStringText(v)) {
                QString text = std::move(*static_cast<QString*>(value.data()));
                intoBlock(&text);
                value = std::move(text);
            }
            op.values.emplace_back(std::move(key), std::move(value));
        }
        t->operations.push_back(std::move(op));
    }
    return true;
}

// The root element's own: what it is, its identifier, client and date.
bool readHeader(Reader& r, pugi::xml_node root, VLMTransaction* t)
{
    if (std::strcmp(root.name(), "transaction") != 0 || VLMTransactionNamespace != QString::fromUtf8(root.attribute("xmlns").value()))
        return r.fail(VLMErrorCorruptTransaction, VLMTr::tr("it is not a Velloc transaction."));
    if (root.attribute("version").as_int(0) != VLMTransactionFormatVersion)
        return r.fail(VLMErrorUnknownElement, VLMTr::tr("it was written in format version %1, which this version of Velloc does not read.")
                                                  .arg(excerpt(root.attribute("version").value())));
    if (!r.readIdentifier(root.attribute("id").value(), &t->identifier) || !r.readIdentifier(root.attribute("client").value(), &t->client))
        return false;
    auto date = readDate(root.attribute("date").value());
    if (t->identifier.isEmpty() || !date)
        return r.fail(VLMErrorCorruptTransaction, VLMTr::tr("its identifier or date is missing."));
    t->date = *date;
    return true;
}

// No entity expansion beyond the predefined ones, no DOCTYPE processing.
constexpr unsigned parseFlags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata;

// A file this large (a compaction) is parsed and read in pieces of about
// `pieceSize` on several threads: whole, one thread would take seconds.
constexpr qsizetype piecewiseMinimumSize = qsizetype(16) << 20;
constexpr qsizetype pieceSize = qsizetype(4) << 20;

// Where the first operation element at or after `from` and before `end` starts.
qsizetype nextOperationStart(const char* bytes, qsizetype from, qsizetype end)
{
    while (from < end) {
        const void* found = std::memchr(bytes + from, '<', size_t(end - from));
        if (!found)
            return -1;
        const qsizetype at = static_cast<const char*>(found) - bytes;
        const std::string_view tag(bytes + at, size_t(std::min<qsizetype>(end - at, 8)));
        if (tag == "<insert " || tag == "<update " || tag == "<delete ")
            return at;
        from = at + 1;
    }
    return -1;
}

// The file read as pieces between operation elements, each parsed on its own
// (copied: the bytes stay as they are) and read on one of a few threads, then
// joined in order. Each piece's tree lives only while it is read, so this
// holds less than the whole tree would. The answer is the whole-file decode's:
// wherever the pieces could differ from it (a piece that does not parse, a
// cut that may not fall between operations) there is none, and the file is
// decoded whole, which then gives the error. Otherwise the first fault in
// document order is the one reported, as reading the whole tree would.
std::optional<bool> decodeInPieces(const QByteArray& data, Reader& r, VLMTransaction* out, platform::Error* outError,
                                   const TDOModel* model)
{
    const char* const bytes = data.constData();
    const qsizetype size = data.size();
    // The root's end tag ends the file, with white space only after it.
    static constexpr std::string_view rootEnd = "</transaction";
    const qsizetype close = QByteArrayView(data).lastIndexOf(QByteArrayView(rootEnd.data(), qsizetype(rootEnd.size())));
    if (close < 0)
        return std::nullopt;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    qsizetype p = close + qsizetype(rootEnd.size());
    while (p < size && isSpace(bytes[p]))
        ++p;
    if (p >= size || bytes[p] != '>')
        return std::nullopt;
    while (++p < size)
        if (!isSpace(bytes[p]))
            return std::nullopt;
    std::vector<qsizetype> starts;
    for (qsizetype at = nextOperationStart(bytes, 0, close); at >= 0; at = nextOperationStart(bytes, at + pieceSize, close))
        starts.push_back(at);
    if (starts.size() < 2)
        return std::nullopt;
    starts.push_back(close);

    // The head (declaration, root start tag, parents) with the root closed.
    QByteArray head(bytes, starts.front());
    head += "</transaction>";
    pugi::xml_document headDoc;
    if (head.contains('\0') || !headDoc.load_buffer_inplace(head.data(), size_t(head.size()), parseFlags, pugi::encoding_utf8))
        return std::nullopt;

    struct Piece {
        VLMTransaction t; // parents, compacted transactions and operations only
        platform::Error error;
        bool ok = false;
    };
    const size_t n = starts.size() - 1;
    std::vector<Piece> pieces(n);
    std::atomic<size_t> next{0};
    std::atomic<bool> unparsed{false};
    auto work = [&](size_t) {
        for (size_t i = next++; i < n && !unparsed; i = next++) {
            const std::string_view text(bytes + starts[i], size_t(starts[i + 1] - starts[i]));
            // A zero byte ends pugixml's reading early, and a declaration or
            // processing instruction reads differently at the top of a piece
            // than inside the root.
            pugi::xml_document doc;
            if (text.find('\0') != std::string_view::npos || text.find("<?") != std::string_view::npos
                || !doc.load_buffer(text.data(), text.size(), parseFlags | pugi::parse_fragment, pugi::encoding_utf8)) {
                unparsed = true;
                return;
            }
            Reader pieceReader{r.fileName, r.limits, {}, nullptr, nullptr, {}};
            pieces[i].ok = readBody(pieceReader, doc, &pieces[i].t);
            if (!pieces[i].ok)
                pieces[i].error = std::move(pieceReader.error);
            else if (model)
                VLMTransactionReplayer::prepare(&pieces[i].t, model); // while its operations are at hand
        }
    };
    platform::runOnWorkerThreads(platform::workerThreadCount(6, n), work);
    if (unparsed)
        return std::nullopt;
    VLMTransaction t;
    pugi::xml_node root = headDoc.document_element();
    if (!readHeader(r, root, &t) || !readBody(r, root, &t))
        return platform::setError(outError, r.error);
    size_t operations = t.operations.size();
    for (const Piece& piece : pieces) {
        if (!piece.ok)
            return platform::setError(outError, piece.error);
        operations += piece.t.operations.size();
    }
    t.operations.reserve(operations);
    // Prepared as a whole when every piece was (the head holds no operation).
    t.prepared = model && t.operations.empty();
    t.onlyOrderedInserts = t.prepared;
    for (Piece& piece : pieces) {
        t.prepared = t.prepared && piece.t.prepared;
        t.onlyOrderedInserts = t.onlyOrderedInserts && piece.t.onlyOrderedInserts;
        t.parents += piece.t.parents;
        t.compacts += piece.t.compacts;
        std::move(piece.t.operations.begin(), piece.t.operations.end(), std::back_inserter(t.operations));
        piece.t.operations = {};
    }
    *out = std::move(t);
    return true;
}

const char* kindName(VLMTransactionOperation::Kind kind)
{
    switch (kind) {
    case VLMTransactionOperation::Kind::Insert: return "insert";
    case VLMTransactionOperation::Kind::Update: return "update";
    case VLMTransactionOperation::Kind::Delete: return "delete";
    }
    return "";
}

struct ByteWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), qsizetype(size)); }
};

} // namespace

QByteArray VLMTransactionCoding::encode(const VLMTransaction& t, bool compressed)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("transaction");
    root.append_attribute("xmlns") = VLMTransactionNamespace.toUtf8().constData();
    root.append_attribute("version") = VLMTransactionFormatVersion;
    root.append_attribute("id") = t.identifier.toUtf8().constData();
    root.append_attribute("date") = VLXMLDateString(t.date).toUtf8().constData();
    root.append_attribute("client") = t.client.toUtf8().constData();
    for (const QString& p : t.parents)
        root.append_child("parent").append_attribute("id") = p.toUtf8().constData();
    for (const QString& c : t.compacts)
        root.append_child("compacts").append_attribute("id") = c.toUtf8().constData();
    for (const VLMTransactionOperation& op : t.operations) {
        pugi::xml_node node = root.append_child(kindName(op.kind));
        node.append_attribute("entity") = op.entityName.toUtf8().constData();
        node.append_attribute("id") = op.identifier.toUtf8().constData();
        for (const auto& [key, value] : op.values) {
            pugi::xml_node v = node.append_child("value");
            v.append_attribute("key") = key.toUtf8().constData();
            if (!value.isValid()) {
                v.append_attribute("type") = "null";
                continue;
            }
            switch (value.metaType().id()) {
            case QMetaType::QString:
                v.append_attribute("type") = "string";
                setText(v, value.toString());
                break;
            case QMetaType::Bool:
                v.append_attribute("type") = "bool";
                v.text().set(value.toBool() ? "true" : "false");
                break;
            case QMetaType::Int: case QMetaType::LongLong:
                v.append_attribute("type") = "int";
                v.text().set(static_cast<long long>(value.toLongLong()));
                break;
            case QMetaType::Double:
                v.append_attribute("type") = "real";
                v.text().set(QByteArray::number(value.toDouble(), 'g', 17).constData());
                break;
            case QMetaType::QDateTime:
                v.append_attribute("type") = "date";
                v.text().set(VLXMLDateString(value.toDateTime()).toUtf8().constData());
                break;
            default:
                if (value.metaType() == QMetaType::fromType<VLMTransactionReference>()) {
                    const auto r = value.value<VLMTransactionReference>();
                    v.append_attribute("type") = "ref";
                    v.append_attribute("entity") = r.entityName.toUtf8().constData();
                    v.text().set(r.identifier.toUtf8().constData());
                } else {
                    v.append_attribute("type") = "plist";
                    writePlist(v, value);
                }
                break;
            }
        }
    }
    ByteWriter writer;
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    QByteArray xml = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + writer.bytes + '\n';
    return compressed ? gzip(xml) : xml;
}

bool VLMTransactionCoding::decode(const QByteArray& data, const QString& fileName, VLMTransaction* out,
                                  platform::Error* outError, const VLMTransactionLimits& limits)
{
    // Shared with the caller, so parsed from a copy.
    return decode(QByteArray(data), fileName, out, outError, limits);
}

bool VLMTransactionCoding::decode(QByteArray&& input, const QString& fileName, VLMTransaction* out,
                                  platform::Error* outError, const VLMTransactionLimits& limits)
{
    return decode(std::move(input), fileName, out, outError, limits, nullptr);
}

bool VLMTransactionCoding::decode(QByteArray&& input, const QString& fileName, VLMTransaction* out,
                                  platform::Error* outError, const TDOModel* model)
{
    return decode(std::move(input), fileName, out, outError, {}, model);
}

bool VLMTransactionCoding::decode(QByteArray&& input, const QString& fileName, VLMTransaction* out,
                                  platform::Error* outError, const VLMTransactionLimits& limits, const TDOModel* model)
{
    Reader r{fileName, limits, {}, nullptr, nullptr, {}};
    auto failure = [&](int code, const QString& detail) {
        r.fail(code, detail);
        return platform::setError(outError, r.error);
    };
    QByteArray data = std::move(input);
    if (isGzip(data)) {
        bool tooLarge = false;
        QByteArray inflated;
        if (!gunzip(data, limits.maximumSize, &inflated, &tooLarge))
            return failure(VLMErrorCorruptTransaction,
                           tooLarge ? VLMTr::tr("it inflates to more than the %1 a transaction may hold.").arg(sizeText(limits.maximumSize))
                                    : VLMTr::tr("its compressed data is damaged or truncated."));
        data = std::move(inflated);
    } else if (data.size() > limits.maximumSize) {
        return failure(VLMErrorCorruptTransaction,
                       VLMTr::tr("it is larger than the %1 a transaction may hold.").arg(sizeText(limits.maximumSize)));
    }
    if (!r.scan(data))
        return platform::setError(outError, r.error);
    if (data.size() >= piecewiseMinimumSize)
        if (const std::optional<bool> decoded = decodeInPieces(data, r, out, outError, model))
            return *decoded;
    pugi::xml_document doc;
    const unsigned flags = parseFlags;
    // Bytes nobody else holds are parsed where they are (a copy less of the whole file).
    const pugi::xml_parse_result parsed = data.isDetached()
        ? doc.load_buffer_inplace(data.data(), size_t(data.size()), flags, pugi::encoding_utf8)
        : doc.load_buffer(data.constData(), size_t(data.size()), flags, pugi::encoding_utf8);
    if (!parsed)
        return failure(VLMErrorCorruptTransaction, VLMTr::tr("it is not well-formed XML (%1 at byte %2).")
                                                       .arg(QString::fromUtf8(parsed.description())).arg(parsed.offset));
    pugi::xml_node root = doc.document_element();
    VLMTransaction t;
    if (!readHeader(r, root, &t))
        return platform::setError(outError, r.error);
    if (!readBody(r, root, &t))
        return platform::setError(outError, r.error);
    *out = std::move(t);
    return true;
}

namespace {
// As the reader counts: the outermost element at depth 0, strings and keys by UTF-16 code units.
bool fits(const QVariant& v, const VLMTransactionLimits& limits, int depth)
{
    if (depth > limits.maximumPropertyListDepth)
        return false;
    switch (v.metaType().id()) {
    case QMetaType::QVariantMap: {
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            if (it.key().size() > limits.maximumValueLength || !fits(*it, limits, depth + 1))
                return false;
        return true;
    }
    case QMetaType::QVariantHash: {
        const QVariantHash h = v.toHash();
        for (auto it = h.begin(); it != h.end(); ++it)
            if (it.key().size() > limits.maximumValueLength || !fits(*it, limits, depth + 1))
                return false;
        return true;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        for (const QVariant& e : v.toList())
            if (!fits(e, limits, depth + 1))
                return false;
        return true;
    }
    case QMetaType::QString:
        return v.toString().size() <= limits.maximumValueLength;
    case QMetaType::QByteArray:
        return v.toByteArray().size() <= limits.maximumValueLength;
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULongLong: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::QDateTime:
        return true;
    default:
        // References; anything else is written as its text.
        return !v.isValid() || v.metaType() == QMetaType::fromType<VLMTransactionReference>()
            || v.toString().size() <= limits.maximumValueLength;
    }
}
} // namespace

bool VLMTransactionCoding::isCarriedIdentifier(QStringView id, const VLMTransactionLimits& limits)
{
    if (id.isEmpty() || id.size() > limits.maximumIdentifierLength)
        return false;
    const qsizetype n = id.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = id[i].unicode();
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(id[i + 1].unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(u)) {
            return false;
        }
    }
    return true;
}

bool VLMTransactionCoding::valueFitsLimits(const QVariant& value, const VLMTransactionLimits& limits)
{
    return fits(value, limits, 0);
}

bool VLMTransactionCoding::isGzip(const QByteArray& data)
{
    return data.size() >= 2 && uchar(data[0]) == 0x1f && uchar(data[1]) == 0x8b;
}

QByteArray VLMTransactionCoding::gzip(const QByteArray& data)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out;
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

bool VLMTransactionCoding::gunzip(const QByteArray& data, qint64 limit, QByteArray* out, bool* outTooLarge)
{
    if (outTooLarge)
        *outTooLarge = false;
    auto tooLarge = [&] {
        if (outTooLarge)
            *outTooLarge = true;
        return false;
    };
    if (!isGzip(data) || data.size() > qsizetype(UINT_MAX))
        return false;
    // The trailer ends with the size of the data (modulo 4 GB): one claiming more
    // than the limit is too large, or damaged. One claiming less may still lie,
    // so inflating stops at the limit all the same.
    qint64 claimed = -1;
    if (data.size() >= 18) {
        const auto* end = reinterpret_cast<const uchar*>(data.constData()) + data.size();
        claimed = qint64(end[-4]) | qint64(end[-3]) << 8 | qint64(end[-2]) << 16 | qint64(end[-1]) << 24;
        if (claimed > limit)
            return tooLarge();
    }
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    // Inflated straight into the result, sized as claimed where that is
    // believable (deflate makes at most about 1,032 bytes of one).
    QByteArray result;
    result.resize(qsizetype(std::clamp<qint64>(claimed, 0, std::min<qint64>(qint64(data.size()) * 1032, limit)) + 1));
    qsizetype used = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (used == result.size()) {
            if (used > limit)
                break;
            result.resize(qsizetype(std::min<qint64>(std::max<qint64>(qint64(used) * 2, 65536), limit + 1)));
        }
        const qsizetype room = std::min<qsizetype>(result.size() - used, qsizetype(UINT_MAX));
        zs.next_out = reinterpret_cast<Bytef*>(result.data() + used);
        zs.avail_out = uInt(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        used += room - qsizetype(zs.avail_out);
        if (used > limit)
            break;
        // Z_BUF_ERROR: no progress; with input left that means no room, which the loop makes.
        if (rc == Z_BUF_ERROR && zs.avail_in != 0 && zs.avail_out == 0)
            continue;
        if (rc != Z_OK && rc != Z_STREAM_END)
            break; // damaged, or the input ended before the stream did (truncated)
    }
    // Anything after the stream is not ours.
    const bool complete = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    if (used > limit)
        return tooLarge();
    if (!complete)
        return false;
    result.resize(used);
    *out = std::move(result);
    return true;
}
