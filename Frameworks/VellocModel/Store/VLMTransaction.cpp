#include "VellocModel/Store/VLMTransaction.h"

#include "TesselFoundation/VLXMLDate.h"
#include "VellocModel/VLMErrors.h"

#include <pugixml.hpp>
#include <zlib.h>

#include <cstring>
#include <sstream>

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

bool readText(pugi::xml_node node, QString* out)
{
    const char* text = node.text().get();
    const char* encoding = node.attribute("encoding").value();
    if (!*encoding) {
        *out = QString::fromUtf8(text);
        return true;
    }
    if (std::strcmp(encoding, "utf16-base64") != 0)
        return false;
    auto decoded = QByteArray::fromBase64Encoding(QByteArray(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() % 2 != 0)
        return false;
    *out = QString(reinterpret_cast<const QChar*>(decoded.decoded.constData()), decoded.decoded.size() / 2);
    return true;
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

struct Reader {
    QString fileName;
    platform::Error error;

    bool fail(int code, const QString& detail)
    {
        error = platform::Error(VLMErrorDomain, code,
                                {{platform::LocalizedDescriptionKey,
                                  QStringLiteral("The transaction “%1” cannot be read: %2").arg(fileName, detail)},
                                 {VLMErrorFilePathKey, fileName}});
        return false;
    }

    bool readPlist(pugi::xml_node node, QVariant* out, int depth = 0)
    {
        if (depth > 64)
            return fail(VLMErrorCorruptTransaction, QStringLiteral("a property list is nested too deeply."));
        const char* name = node.name();
        if (!std::strcmp(name, "dict")) {
            QVariantMap m;
            for (pugi::xml_node k = node.first_child(); k; k = k.next_sibling()) {
                QString key;
                pugi::xml_node value = k.next_sibling();
                if (std::strcmp(k.name(), "key") != 0 || !value || !readText(k, &key))
                    return fail(VLMErrorCorruptTransaction, QStringLiteral("a dictionary is malformed."));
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
        if (!std::strcmp(name, "integer")) {
            bool ok = false;
            const qint64 v = QByteArray(node.text().get()).trimmed().toLongLong(&ok);
            if (!ok)
                return fail(VLMErrorCorruptTransaction, QStringLiteral("an integer is malformed."));
            *out = QVariant::fromValue(v);
            return true;
        }
        if (!std::strcmp(name, "real")) {
            bool ok = false;
            const double v = QByteArray(node.text().get()).trimmed().toDouble(&ok);
            if (!ok)
                return fail(VLMErrorCorruptTransaction, QStringLiteral("a number is malformed."));
            *out = v;
            return true;
        }
        if (!std::strcmp(name, "date")) {
            auto d = VLXMLDateFromString(QString::fromUtf8(node.text().get()));
            if (!d)
                return fail(VLMErrorCorruptTransaction, QStringLiteral("a date is malformed."));
            *out = d->toUTC();
            return true;
        }
        if (!std::strcmp(name, "data")) {
            auto decoded = QByteArray::fromBase64Encoding(QByteArray(node.text().get()), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(VLMErrorCorruptTransaction, QStringLiteral("data is malformed."));
            *out = decoded.decoded;
            return true;
        }
        if (!std::strcmp(name, "string")) {
            QString s;
            if (!readText(node, &s))
                return fail(VLMErrorCorruptTransaction, QStringLiteral("a string is malformed."));
            *out = s;
            return true;
        }
        return fail(VLMErrorUnknownElement, QStringLiteral("it holds an unknown property-list element “%1”.").arg(QString::fromUtf8(name)));
    }

    bool readValue(pugi::xml_node node, QVariant* out)
    {
        const char* type = node.attribute("type").value();
        QString text;
        if (!std::strcmp(type, "null")) {
            *out = QVariant();
            return true;
        }
        if (!std::strcmp(type, "string")) {
            if (!readText(node, &text))
                return fail(VLMErrorCorruptTransaction, QStringLiteral("a string is malformed."));
            *out = text;
            return true;
        }
        if (!std::strcmp(type, "bool")) {
            const char* t = node.text().get();
            if (!std::strcmp(t, "true"))
                *out = true;
            else if (!std::strcmp(t, "false"))
                *out = false;
            else
                return fail(VLMErrorCorruptTransaction, QStringLiteral("a boolean is malformed."));
            return true;
        }
        if (!std::strcmp(type, "int")) {
            bool ok = false;
            const qint64 v = QByteArray(node.text().get()).toLongLong(&ok);
            if (!ok)
                return fail(VLMErrorCorruptTransaction, QStringLiteral("an integer is malformed."));
            *out = QVariant::fromValue(v);
            return true;
        }
        if (!std::strcmp(type, "real")) {
            bool ok = false;
            const double v = QByteArray(node.text().get()).toDouble(&ok);
            if (!ok)
                return fail(VLMErrorCorruptTransaction, QStringLiteral("a number is malformed."));
            *out = v;
            return true;
        }
        if (!std::strcmp(type, "date")) {
            auto d = VLXMLDateFromString(QString::fromUtf8(node.text().get()));
            if (!d)
                return fail(VLMErrorCorruptTransaction, QStringLiteral("a date is malformed."));
            *out = d->toUTC();
            return true;
        }
        if (!std::strcmp(type, "ref")) {
            VLMTransactionReference r{QString::fromUtf8(node.attribute("entity").value()), QString::fromUtf8(node.text().get())};
            if (r.entityName.isEmpty() || r.identifier.isEmpty())
                return fail(VLMErrorCorruptTransaction, QStringLiteral("a reference is malformed."));
            *out = QVariant::fromValue(r);
            return true;
        }
        if (!std::strcmp(type, "plist")) {
            pugi::xml_node child = node.first_child();
            if (!child || child.next_sibling() || child.type() != pugi::node_element)
                return fail(VLMErrorCorruptTransaction, QStringLiteral("a property list is malformed."));
            return readPlist(child, out);
        }
        return fail(VLMErrorUnknownElement, QStringLiteral("it holds a value of unknown type “%1”.").arg(QString::fromUtf8(type)));
    }
};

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

bool VLMTransactionCoding::decode(const QByteArray& input, const QString& fileName, VLMTransaction* out,
                                  platform::Error* outError)
{
    Reader r{fileName, {}};
    QByteArray data = input;
    if (isGzip(input)) {
        if (!gunzip(input, qint64(1) << 30, &data)) {
            r.fail(VLMErrorCorruptTransaction, QStringLiteral("its compressed data is damaged or truncated."));
            return platform::setError(outError, r.error);
        }
    }
    // A document type declaration could declare entities; ours never have one.
    if (data.contains("<!DOCTYPE") || data.contains("<!ENTITY")) {
        r.fail(VLMErrorCorruptTransaction, QStringLiteral("it is not a Velloc transaction (it declares a document type)."));
        return platform::setError(outError, r.error);
    }
    pugi::xml_document doc;
    // No entity expansion beyond the predefined ones, no DOCTYPE processing.
    const unsigned flags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result parsed = doc.load_buffer(data.constData(), size_t(data.size()), flags, pugi::encoding_utf8);
    if (!parsed) {
        r.fail(VLMErrorCorruptTransaction, QStringLiteral("it is not well-formed XML (%1 at byte %2).")
                                               .arg(QString::fromUtf8(parsed.description())).arg(parsed.offset));
        return platform::setError(outError, r.error);
    }
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "transaction") != 0 || VLMTransactionNamespace != QString::fromUtf8(root.attribute("xmlns").value())) {
        r.fail(VLMErrorCorruptTransaction, QStringLiteral("it is not a Velloc transaction."));
        return platform::setError(outError, r.error);
    }
    if (root.attribute("version").as_int(0) != VLMTransactionFormatVersion) {
        r.fail(VLMErrorUnknownElement, QStringLiteral("it was written in format version %1, which this version of Velloc does not read.")
                                           .arg(QString::fromUtf8(root.attribute("version").value())));
        return platform::setError(outError, r.error);
    }
    VLMTransaction t;
    t.identifier = QString::fromUtf8(root.attribute("id").value());
    t.client = QString::fromUtf8(root.attribute("client").value());
    auto date = VLXMLDateFromString(QString::fromUtf8(root.attribute("date").value()));
    if (t.identifier.isEmpty() || !date) {
        r.fail(VLMErrorCorruptTransaction, QStringLiteral("its identifier or date is missing."));
        return platform::setError(outError, r.error);
    }
    t.date = date->toUTC();
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_pcdata && QByteArray(node.value()).trimmed().isEmpty())
            continue;
        if (node.type() == pugi::node_comment)
            continue;
        if (node.type() != pugi::node_element) {
            r.fail(VLMErrorCorruptTransaction, QStringLiteral("it holds unexpected text."));
            return platform::setError(outError, r.error);
        }
        const char* name = node.name();
        if (!std::strcmp(name, "parent") || !std::strcmp(name, "compacts")) {
            const QString id = QString::fromUtf8(node.attribute("id").value());
            if (id.isEmpty()) {
                r.fail(VLMErrorCorruptTransaction, QStringLiteral("a parent has no identifier."));
                return platform::setError(outError, r.error);
            }
            (!std::strcmp(name, "parent") ? t.parents : t.compacts).append(id);
            continue;
        }
        VLMTransactionOperation op;
        if (!std::strcmp(name, "insert"))
            op.kind = VLMTransactionOperation::Kind::Insert;
        else if (!std::strcmp(name, "update"))
            op.kind = VLMTransactionOperation::Kind::Update;
        else if (!std::strcmp(name, "delete"))
            op.kind = VLMTransactionOperation::Kind::Delete;
        else {
            r.fail(VLMErrorUnknownElement, QStringLiteral("it holds an unknown element “%1”.").arg(QString::fromUtf8(name)));
            return platform::setError(outError, r.error);
        }
        op.entityName = QString::fromUtf8(node.attribute("entity").value());
        op.identifier = QString::fromUtf8(node.attribute("id").value());
        if (op.entityName.isEmpty() || op.identifier.isEmpty()) {
            r.fail(VLMErrorCorruptTransaction, QStringLiteral("a change names no object."));
            return platform::setError(outError, r.error);
        }
        for (pugi::xml_node v = node.first_child(); v; v = v.next_sibling()) {
            if (v.type() == pugi::node_pcdata && QByteArray(v.value()).trimmed().isEmpty())
                continue;
            if (v.type() != pugi::node_element || std::strcmp(v.name(), "value") != 0) {
                r.fail(VLMErrorUnknownElement, QStringLiteral("it holds an unknown element “%1”.").arg(QString::fromUtf8(v.name())));
                return platform::setError(outError, r.error);
            }
            const QString key = QString::fromUtf8(v.attribute("key").value());
            if (key.isEmpty()) {
                r.fail(VLMErrorCorruptTransaction, QStringLiteral("a value has no key."));
                return platform::setError(outError, r.error);
            }
            QVariant value;
            if (!r.readValue(v, &value))
                return platform::setError(outError, r.error);
            op.values.emplace_back(key, value);
        }
        t.operations.push_back(std::move(op));
    }
    *out = std::move(t);
    return true;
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

bool VLMTransactionCoding::gunzip(const QByteArray& data, qint64 limit, QByteArray* out)
{
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    QByteArray result;
    char buffer[65536];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            return false;
        }
        result.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        if (result.size() > limit || (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)) {
            // Over the limit, or the input ended before the stream did (truncated).
            inflateEnd(&zs);
            return false;
        }
    }
    // Anything after the stream is not ours.
    const bool trailing = zs.avail_in != 0;
    inflateEnd(&zs);
    if (trailing)
        return false;
    *out = std::move(result);
    return true;
}
