// The items document: writing it, and reading it as outside input (see the header and DESIGN.md).
#include "VellocModel/Pasteboard/VLMPasteboardItems.h"
#include "VellocModel/Pasteboard/VLMPasteboardItemsPrivate.h"

#include "VellocModel/TesselDataObjects/TDOEntity.h"
#include "TesselFoundation/VLXMLDate.h"
#include "VellocModel/VLMTr.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

using namespace vlm_pasteboard;

// Turns a VLMPastedItems value into an XML document and reads such a document back. Encoding walks
// the value recursively with free functions that share one stream writer. Decoding first checks
// the size, then hands the bytes to a Reader that goes forward once through the XML. Its methods
// recurse as the elements nest, and share the stream position, the running totals and the first
// problem found. Each reading method starts on an element's start tag and, on success, leaves the
// stream on its end tag, which the callers' loops depend on.
const QString Namespace = QStringLiteral("urn:velloc:pasteboard:1");
// The reader refuses a document whose version is higher than this and accepts 1 up to it. Raising
// the number therefore makes programs built with the lower one refuse the new documents.
constexpr int FormatVersion = 1;

// ---- writing ----

// XML text cannot hold most control characters, lone surrogates or
// U+FFFE/U+FFFF, and readers turn carriage returns into line feeds; such
// strings go as base64 of their UTF-16, as in transactions.
bool needsEncoding(const QString& s)
{
    // Walks UTF-16 units rather than code points, because an unpaired surrogate is just what has
    // to be found. An empty string needs no encoding.
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        // Tab and line feed survive in XML text and pass. Carriage return (0xD) falls under the
        // refused control characters.
        if ((c < 0x20 && c != 0x9 && c != 0xA) || c == 0xFFFE || c == 0xFFFF)
            return true;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(s.at(i + 1).unicode()))
                return true;
            // Steps over the low half of a valid pair, so the branch below meets only low
            // surrogates that have no high one before them. The units D83D DE00 pass as one
            // character, while D83D alone or DE00 alone forces encoding.
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return true;
        }
    }
    return false;
}

// The element's text; `s` must be safe to carry or the element is marked as encoded.
void writeText(QXmlStreamWriter& w, const QString& s)
{
    // The attribute has to be written before any text, since the stream writer closes the start
    // tag at the first character. A lone carriage return is the bytes 0D 00 on a little-endian
    // machine and goes out as "DQA=". The bytes are in the machine's own order, and readText()
    // takes them back the same way.
    if (needsEncoding(s)) {
        w.writeAttribute(QStringLiteral("encoding"), QStringLiteral("utf16-base64"));
        const QByteArray raw(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        w.writeCharacters(QString::fromLatin1(raw.toBase64()));
    } else {
        w.writeCharacters(s);
    }
}

// Writes the values in list order, each with its type spelled out, so that readValue() can rebuild
// the QVariant without guessing from the text. A type name added here needs its counterpart there,
// or the document is refused on reading.
void writeValues(QXmlStreamWriter& w, const VLMPastedValues& values)
{
    for (const auto& [key, value] : values) {
        w.writeStartElement(QStringLiteral("value"));
        w.writeAttribute(QStringLiteral("key"), key);
        switch (value.metaType().id()) {
        case QMetaType::Bool:
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("bool"));
            w.writeCharacters(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        // Both integer widths share one type name. An int comes back from reading as a qint64.
        case QMetaType::Int:
        case QMetaType::LongLong:
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("int"));
            w.writeCharacters(QString::number(value.toLongLong()));
            break;
        case QMetaType::Double:
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("real"));
            // Seventeen significant digits are enough for any finite double to come back bit for
            // bit. 0.1 is written as 0.10000000000000001. QString::number ignores the user's
            // locale, so the decimal separator is a point everywhere.
            w.writeCharacters(QString::number(value.toDouble(), 'g', 17));
            break;
        case QMetaType::QDateTime:
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("date"));
            w.writeCharacters(VLXMLDateString(value.toDateTime()));
            break;
        // Whatever is not one of the types above goes out as its string form, and reads back as a
        // string.
        default: {
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("string"));
            writeText(w, value.toString());
            break;
        }
        }
        w.writeEndElement();
    }
}

// These names are part of the format. kindForElement() is the inverse and must change together
// with this switch.
QString elementName(VLMPastedItemKind kind)
{
    switch (kind) {
    case VLMPastedItemKind::Action: return QStringLiteral("action");
    case VLMPastedItemKind::Project: return QStringLiteral("project");
    case VLMPastedItemKind::Folder: return QStringLiteral("folder");
    case VLMPastedItemKind::Tag: return QStringLiteral("tag");
    }
    return {};
}

// Writes one item and, by recursion, everything below it. Attributes come first because the stream
// writer accepts them only right after the start tag. The order of the child elements is free for
// the reader, but the order within tags, alarms, attachments and children is kept, as the reader
// appends each in turn.
void writeItem(QXmlStreamWriter& w, const VLMPastedItem& item)
{
    w.writeStartElement(elementName(item.kind));
    if (!item.identifier.isEmpty())
        w.writeAttribute(QStringLiteral("id"), item.identifier);
    writeValues(w, item.values);
    // A project gets this element even when it has no project values; the reader takes an empty
    // one as an empty list.
    if (item.kind == VLMPastedItemKind::Project) {
        w.writeStartElement(QStringLiteral("info"));
        writeValues(w, item.projectValues);
        w.writeEndElement();
    }
    // The number is a position in the list of tag references that encode() writes at the start, so
    // that list must not be reordered or filtered on the way out.
    for (int tag : item.tags) {
        w.writeEmptyElement(QStringLiteral("tag-link"));
        w.writeAttribute(QStringLiteral("ref"), QString::number(tag));
    }
    for (const VLMPastedValues& alarm : item.alarms) {
        w.writeStartElement(QStringLiteral("alarm"));
        writeValues(w, alarm);
        w.writeEndElement();
    }
    for (const VLMPastedAttachment& attachment : item.attachments) {
        w.writeStartElement(QStringLiteral("attachment"));
        if (!attachment.identifier.isEmpty())
            w.writeAttribute(QStringLiteral("id"), attachment.identifier);
        writeValues(w, attachment.values);
        // Tests whether there are bytes at all, not whether there are any to count. An empty file
        // writes an empty element and comes back as present but empty, while left-out bytes write
        // no element and come back as none.
        if (attachment.data)
            w.writeTextElement(QStringLiteral("data"), QString::fromLatin1(attachment.data->toBase64()));
        w.writeEndElement();
    }
    for (const VLMPastedItem& child : item.children)
        writeItem(w, child);
    w.writeEndElement();
}

// ---- reading ----

class Reader {
public:
    Reader(const QByteArray& data, const VLMPasteboardLimits& limits) : xml_(data), limits_(limits) {}

    // On failure the partly filled value is dropped and the caller gets the first recorded
    // problem. A Reader serves one document, because the stream and the totals are not reset.
    std::optional<VLMPastedItems> read(platform::Error* outError)
    {
        VLMPastedItems items;
        if (!readDocument(items)) {
            platform::setError(outError, refusedDataError(problem_));
            return std::nullopt;
        }
        return items;
    }

private:
    // Keeps the first reason, which is the most specific one, and ignores later ones. It answers
    // false so that callers can return its result directly.
    bool fail(const QString& why)
    {
        if (problem_.isEmpty())
            problem_ = why;
        return false;
    }

    bool xmlFailed()
    {
        return fail(VLMTr::tr("The data is not well-formed XML (line %1): %2")
                        .arg(xml_.lineNumber())
                        .arg(xml_.errorString()));
    }

    // The next element start or end, refusing what our documents never hold.
    bool next()
    {
        // Whitespace between elements, comments and the XML declaration are skipped, so an
        // indented document reads like a compact one. Text inside a value never comes through
        // here, as readElementText() consumes it.
        for (;;) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                // Checking the namespace at this one place lets the callers compare plain local
                // names.
                if (xml_.namespaceUri() != Namespace)
                    return fail(VLMTr::tr("The data holds an element “%1” of another vocabulary.").arg(xml_.name().toString()));
                return true;
            // Callers tell start from end with isStartElement() or isEndElement(). Inside an open
            // element the document cannot end normally: a cut-off document arrives as Invalid
            // instead.
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
                return true;
            case QXmlStreamReader::DTD:
                return fail(VLMTr::tr("The data declares a document type, which pasted data never does."));
            case QXmlStreamReader::EntityReference:
                return fail(VLMTr::tr("The data refers to an entity, which pasted data never does."));
            case QXmlStreamReader::ProcessingInstruction:
                return fail(VLMTr::tr("The data holds a processing instruction, which pasted data never does."));
            case QXmlStreamReader::Characters:
                if (!xml_.isWhitespace())
                    return fail(VLMTr::tr("The data holds text outside of any value (line %1).").arg(xml_.lineNumber()));
                break;
            case QXmlStreamReader::Invalid:
                return xmlFailed();
            default: // the XML declaration, comments
                break;
            }
        }
    }

    // Checks the root element and version before reading any content, then collects tag references
    // and items in whatever order they come. References are checked last for that reason.
    bool readDocument(VLMPastedItems& items)
    {
        if (!next())
            return false;
        if (!xml_.isStartElement() || xml_.name() != QLatin1String("items"))
            return fail(VLMTr::tr("The data is not a list of copied items."));
        const QXmlStreamAttributes attributes = xml_.attributes();
        bool ok = false;
        // A missing or non-numeric version leaves ok false and is refused, as is 0 or less. With a
        // FormatVersion of 1, a document saying 2 gets the message about a newer version.
        const int version = attributes.value(QLatin1String("version")).toInt(&ok);
        if (!ok || version < 1)
            return fail(VLMTr::tr("The copied items do not say which version of the format they are in."));
        if (version > FormatVersion)
            return fail(VLMTr::tr("The copied items were written by a newer version of Velloc."));
        items.databaseIdentifier = attributes.value(QLatin1String("database")).toString();
        if (items.databaseIdentifier.size() > 1024)
            return fail(VLMTr::tr("The copied items name their database with an identifier that is too long."));

        for (;;) {
            if (!next())
                return false;
            if (xml_.isEndElement())
                break;
            // A reference's position among these elements is the index that items use for it, so
            // each one has to be appended in document order.
            if (xml_.name() == QLatin1String("tag-reference")) {
                if (qint64(items.tags.size()) >= limits_.maximumTagReferences)
                    return fail(VLMTr::tr("The copied items refer to too many tags."));
                VLMPastedTagReference reference;
                if (!readTagReference(reference))
                    return false;
                items.tags.push_back(std::move(reference));
                continue;
            }
            // Depth 0 is the top level. Any of the four kinds may stand here, side by side;
            // canContain() applies only to items inside items.
            VLMPastedItem item;
            if (!readItem(item, 0))
                return false;
            items.items.push_back(std::move(item));
        }
        // Nothing may follow the document element.
        while (!xml_.atEnd()) {
            // Reads the raw tokens instead of calling next(), which would accept a further
            // element. Whitespace and comments after the end are still allowed.
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (token == QXmlStreamReader::Invalid)
                return xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError || xmlFailed();
            if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::DTD
                || token == QXmlStreamReader::ProcessingInstruction
                || (token == QXmlStreamReader::Characters && !xml_.isWhitespace()))
                return fail(VLMTr::tr("The data goes on after the copied items."));
        }
        // A tag reference may come after the item that uses it, so the upper bound of the indexes
        // is known only now.
        for (const VLMPastedItem& item : items.items)
            if (!checkReferences(item, items))
                return false;
        return true;
    }

    // Collects the names from the top-level tag downwards, in element order. The identifier may be
    // missing and is then empty, but at least one name element is required. With the default limit
    // of 64, the 65th name is refused.
    bool readTagReference(VLMPastedTagReference& reference)
    {
        reference.identifier = xml_.attributes().value(QLatin1String("id")).toString();
        if (reference.identifier.size() > 1024)
            return fail(VLMTr::tr("A tag of the copied items has an identifier that is too long."));
        for (;;) {
            if (!next())
                return false;
            if (xml_.isEndElement())
                break;
            if (xml_.name() != QLatin1String("name"))
                return fail(VLMTr::tr("A tag of the copied items holds an element “%1” that does not belong there.")
                                .arg(xml_.name().toString()));
            if (reference.namePath.size() >= limits_.maximumDepth)
                return fail(VLMTr::tr("A tag of the copied items is nested too deeply."));
            QString name;
            if (!readText(&name))
                return false;
            reference.namePath << name;
        }
        if (reference.namePath.isEmpty())
            return fail(VLMTr::tr("A tag of the copied items has no name."));
        return true;
    }

    // The text of the current element, which may hold nothing else
    // (base64 of UTF-16 when the element says so).
    bool readText(QString* out)
    {
        // The attribute has to be read before the text, because reading the text moves the stream
        // to the end tag, where the start tag's attributes are gone.
        const bool base64 = xml_.attributes().value(QLatin1String("encoding")) == QLatin1String("utf16-base64");
        *out = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError())
            return xmlFailed();
        if (base64) {
            // The strict option matters: by default, Qt's decoder skips characters that are not
            // base64 and would yield altered text. A character outside Latin-1 becomes "?", which
            // is refused too.
            const auto decoded = QByteArray::fromBase64Encoding(out->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            // A UTF-16 unit takes two bytes, so an odd count means a damaged text. Dividing by two
            // below gives the number of units.
            if (!decoded || decoded.decoded.size() % 2 != 0)
                return fail(VLMTr::tr("A text of the copied items cannot be read."));
            *out = QString(reinterpret_cast<const QChar*>(decoded.decoded.constData()), decoded.decoded.size() / 2);
        }
        // Measured after decoding, so the limit applies to the real string. Base64 of UTF-16 takes
        // about 2.7 characters for each unit, and an encoded string within the limit must not fail
        // for that.
        if (out->size() > limits_.maximumValueLength)
            return fail(VLMTr::tr("A value of the copied items is too long."));
        return true;
    }

    // Reads one value in three steps: the text, its conversion by the type the document declares,
    // then checkValue() against the entity. It is appended only when all three succeed.
    bool readValue(const TDOEntity* entity, VLMPastedValues& values)
    {
        // Key and type are copied out before readText() moves the stream on.
        const QXmlStreamAttributes attributes = xml_.attributes();
        const QString key = attributes.value(QLatin1String("key")).toString();
        const QString type = attributes.value(QLatin1String("type")).toString();
        QString text;
        if (!readText(&text))
            return false;
        // The values are a plain list, not a map, so a repeated key would otherwise be kept twice.
        for (const auto& [existing, value] : values)
            if (existing == key)
                return fail(VLMTr::tr("The copied items give the value “%1” twice.").arg(key));

        QVariant value;
        bool ok = true;
        if (type == QLatin1String("string")) {
            value = text;
        } else if (type == QLatin1String("bool")) {
            // The match is exact: "1", "True" or a word with spaces around it is refused, whereas
            // numbers and dates are trimmed first.
            ok = text == QLatin1String("true") || text == QLatin1String("false");
            value = text == QLatin1String("true");
        } else if (type == QLatin1String("int")) {
            // An empty text or a number beyond 64 bits clears ok, so 9223372036854775808 is
            // refused rather than wrapped.
            value = QVariant::fromValue<qint64>(text.trimmed().toLongLong(&ok));
        } else if (type == QLatin1String("real")) {
            const double d = text.trimmed().toDouble(&ok);
            ok = ok && std::isfinite(d);
            value = d;
        } else if (type == QLatin1String("date")) {
            const std::optional<QDateTime> date = VLXMLDateFromString(text.trimmed());
            ok = date.has_value();
            if (ok)
                value = *date;
        } else {
            return fail(VLMTr::tr("The value “%1” of the copied items has a type Velloc does not know.").arg(key));
        }
        if (!ok)
            return fail(VLMTr::tr("The value “%1” of the copied items cannot be read.").arg(key));
        QString why;
        // The document chose the type up to here; this holds the result against what the entity
        // allows for the key.
        if (!checkValue(entity, key, value, limits_, &why))
            return fail(why);
        values.emplace_back(key, std::move(value));
        return true;
    }

    // Reads the elements of a values block (<info>, <alarm>) up to its end.
    bool readValuesBlock(const TDOEntity* entity, VLMPastedValues& values)
    {
        // Starts on the block's start tag. Each readValue() ends on its own value's end tag, so
        // the next end tag seen here is the block's. A block without values is accepted.
        for (;;) {
            if (!next())
                return false;
            if (xml_.isEndElement())
                return true;
            if (xml_.name() != QLatin1String("value"))
                return fail(VLMTr::tr("The copied items hold an element “%1” where only values belong.").arg(xml_.name().toString()));
            if (!readValue(entity, values))
                return false;
        }
    }

    bool readAttachment(VLMPastedAttachment& attachment)
    {
        attachment.identifier = xml_.attributes().value(QLatin1String("id")).toString();
        if (attachment.identifier.size() > 1024)
            return fail(VLMTr::tr("An attachment of the copied items has an identifier that is too long."));
        for (;;) {
            if (!next())
                return false;
            if (xml_.isEndElement())
                break;
            if (xml_.name() == QLatin1String("value")) {
                if (!readValue(attachmentEntity(), attachment.values))
                    return false;
            } else if (xml_.name() == QLatin1String("data") && !attachment.data) {
                // Not read with readText(), whose limit on a single value is far smaller than what
                // attachments may hold by default. A second data element fails the condition above
                // and ends in the refusal below.
                const QString text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (xml_.hasError())
                    return xmlFailed();
                const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded)
                    return fail(VLMTr::tr("The file of an attachment of the copied items cannot be read."));
                // The total runs over the whole document, not one attachment. With the default
                // limit of 16 MiB, files of 10 and 7 MiB are refused at the second.
                attachmentBytes_ += decoded.decoded.size();
                if (attachmentBytes_ > limits_.maximumAttachmentBytes)
                    return fail(VLMTr::tr("The attachments of the copied items are too large."));
                attachment.data = decoded.decoded;
            } else {
                return fail(VLMTr::tr("An attachment of the copied items holds an element “%1” that does not belong there.")
                                .arg(xml_.name().toString()));
            }
        }
        // Checked after the end tag because the name may come anywhere among the elements. This
        // asks only that the key is there.
        bool named = false;
        for (const auto& [key, value] : attachment.values)
            named = named || key == QLatin1String("name");
        if (!named)
            return fail(VLMTr::tr("An attachment of the copied items has no name."));
        return true;
    }

    // Also serves as the test for whether an element is an item at all: readItem() treats a name
    // without a kind as something else.
    static std::optional<VLMPastedItemKind> kindForElement(QStringView name)
    {
        if (name == QLatin1String("action"))
            return VLMPastedItemKind::Action;
        if (name == QLatin1String("project"))
            return VLMPastedItemKind::Project;
        if (name == QLatin1String("folder"))
            return VLMPastedItemKind::Folder;
        if (name == QLatin1String("tag"))
            return VLMPastedItemKind::Tag;
        return std::nullopt;
    }

    // Which items may stand inside which: actions in actions and projects,
    // folders and projects in folders, tags in tags.
    static bool canContain(VLMPastedItemKind parent, VLMPastedItemKind child)
    {
        switch (parent) {
        case VLMPastedItemKind::Action:
        case VLMPastedItemKind::Project: return child == VLMPastedItemKind::Action;
        case VLMPastedItemKind::Folder: return child == VLMPastedItemKind::Folder || child == VLMPastedItemKind::Project;
        case VLMPastedItemKind::Tag: return child == VLMPastedItemKind::Tag;
        }
        return false;
    }

    // Reads an item from its start tag to its end tag, recursing into its children. Elements may
    // come in any order, and one that does not fit the item's kind falls through the conditions to
    // the final refusal.
    bool readItem(VLMPastedItem& item, int depth)
    {
        const std::optional<VLMPastedItemKind> kind = kindForElement(xml_.name());
        if (!kind)
            return fail(VLMTr::tr("The copied items hold an element “%1” that Velloc does not know.").arg(xml_.name().toString()));
        // Also bounds the recursion, and so the stack used here and in checkReferences(). With the
        // default of 64, an item at depth 64 is read and one at depth 65 is refused.
        if (depth > limits_.maximumDepth)
            return fail(VLMTr::tr("The copied items are nested too deeply."));
        // Counts over the whole document and before the item's content is read, so an excess item
        // costs no further work.
        if (++itemCount_ > limits_.maximumItemCount)
            return fail(VLMTr::tr("There are too many copied items."));
        item.kind = *kind;
        item.identifier = xml_.attributes().value(QLatin1String("id")).toString();
        if (item.identifier.size() > 1024)
            return fail(VLMTr::tr("An item of the copied items has an identifier that is too long."));
        const TDOEntity* entity = entityForKind(item.kind);
        const bool isTask = item.kind == VLMPastedItemKind::Action || item.kind == VLMPastedItemKind::Project;
        bool hasInfo = false;
        for (;;) {
            if (!next())
                return false;
            if (xml_.isEndElement())
                break;
            // This view points into the reader's own data and is valid only until the stream
            // moves. No branch may use it after reading on.
            const QStringView name = xml_.name();
            if (name == QLatin1String("value")) {
                if (!readValue(entity, item.values))
                    return false;
            } else if (name == QLatin1String("info") && item.kind == VLMPastedItemKind::Project && !hasInfo) {
                // A second info element, or one in another kind of item, fails this condition and
                // is refused at the end of the chain.
                hasInfo = true;
                if (!readValuesBlock(projectInfoEntity(), item.projectValues))
                    return false;
            } else if (name == QLatin1String("tag-link") && isTask) {
                bool ok = false;
                // Only the lower bound can be tested here; checkReferences() tests the upper one
                // when all tag references are known.
                const int ref = xml_.attributes().value(QLatin1String("ref")).toInt(&ok);
                if (!ok || ref < 0)
                    return fail(VLMTr::tr("An item of the copied items refers to a tag that is not listed."));
                if (qint64(item.tags.size()) >= limits_.maximumTagReferences)
                    return fail(VLMTr::tr("An item of the copied items has too many tags."));
                item.tags.push_back(ref);
                // Moves to this element's own end tag. Without it, the next end tag seen by the
                // loop would be the link's, and the item would be taken as finished too early.
                xml_.skipCurrentElement();
                if (xml_.hasError())
                    return xmlFailed();
            } else if (name == QLatin1String("alarm") && isTask) {
                if (qint64(item.alarms.size()) >= limits_.maximumAlarmsPerItem)
                    return fail(VLMTr::tr("An item of the copied items has too many alarms."));
                VLMPastedValues alarm;
                if (!readValuesBlock(alarmEntity(), alarm))
                    return false;
                item.alarms.push_back(std::move(alarm));
            } else if (name == QLatin1String("attachment")) {
                if (qint64(item.attachments.size()) >= limits_.maximumAttachmentsPerItem)
                    return fail(VLMTr::tr("An item of the copied items has too many attachments."));
                VLMPastedAttachment attachment;
                if (!readAttachment(attachment))
                    return false;
                item.attachments.push_back(std::move(attachment));
            } else if (const std::optional<VLMPastedItemKind> childKind = kindForElement(name)) {
                // Checked before recursing, while the stream still stands on the child's start
                // tag, so the line number in the message points at the child.
                if (!canContain(item.kind, *childKind))
                    return fail(VLMTr::tr("The copied items put an item inside one that cannot hold it (line %1).")
                                    .arg(xml_.lineNumber()));
                VLMPastedItem child;
                if (!readItem(child, depth + 1))
                    return false;
                item.children.push_back(std::move(child));
            } else {
                return fail(VLMTr::tr("An item of the copied items holds an element “%1” that does not belong there.")
                                .arg(name.toString()));
            }
        }
        // Waits for the end tag because values may follow children, and the item is complete only
        // now.
        QString why;
        if (!checkItemValues(item, &why))
            return fail(why);
        return true;
    }

    // Goes through the item and all its descendants. Indexes start at 0, so with two references
    // listed, 0 and 1 pass and 2 is refused.
    bool checkReferences(const VLMPastedItem& item, const VLMPastedItems& items)
    {
        for (int tag : item.tags)
            if (tag >= int(items.tags.size()))
                return fail(VLMTr::tr("An item of the copied items refers to a tag that is not listed."));
        for (const VLMPastedItem& child : item.children)
            if (!checkReferences(child, items))
                return false;
        return true;
    }

    QXmlStreamReader xml_;
    // A copy, so the reader does not depend on how long the caller's limits live.
    VLMPasteboardLimits limits_;
    QString problem_;
    qint64 itemCount_ = 0;
    qint64 attachmentBytes_ = 0;
};

} // namespace

// Writes the tag references before the items. The format does not need that order, but the
// position of each reference does matter, as the items' links are numbers into the list.
QByteArray VLMPasteboardItems::encode(const VLMPastedItems& items)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(false);
    w.writeStartDocument();
    // Declared before the root element is opened, so the declaration lands on it. Elements written
    // later by plain name inherit this namespace, which next() demands of each element it reads.
    w.writeDefaultNamespace(Namespace);
    w.writeStartElement(Namespace, QStringLiteral("items"));
    w.writeAttribute(QStringLiteral("version"), QString::number(FormatVersion));
    if (!items.databaseIdentifier.isEmpty())
        w.writeAttribute(QStringLiteral("database"), items.databaseIdentifier);
    for (const VLMPastedTagReference& tag : items.tags) {
        w.writeStartElement(QStringLiteral("tag-reference"));
        if (!tag.identifier.isEmpty())
            w.writeAttribute(QStringLiteral("id"), tag.identifier);
        for (const QString& name : tag.namePath) {
            w.writeStartElement(QStringLiteral("name"));
            writeText(w, name);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    for (const VLMPastedItem& item : items.items)
        writeItem(w, item);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

std::optional<VLMPastedItems> VLMPasteboardItems::decode(const QByteArray& data, platform::Error* outError,
                                                         const VLMPasteboardLimits& limits)
{
    // Compared before the parser sees a byte. A document of exactly the maximum size, by default
    // 67,108,864 bytes, is still read.
    if (data.size() > limits.maximumSize) {
        platform::setError(outError, refusedDataError(VLMTr::tr("The copied items are too large to paste.")));
        return std::nullopt;
    }
    // Data of nothing but whitespace gets this plain message instead of an XML parser's error.
    if (data.trimmed().isEmpty()) {
        platform::setError(outError, refusedDataError(VLMTr::tr("The data is empty.")));
        return std::nullopt;
    }
    return Reader(data, limits).read(outError);
}
