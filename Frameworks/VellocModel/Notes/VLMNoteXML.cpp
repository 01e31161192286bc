// Writing and reading the XML of styled notes.
#include "VellocModel/Notes/VLMNoteXML.h"

#include "VellocModel/VLMTr.h"

#include <QLocale>
#include <QXmlStreamReader>

namespace {

// These three names are used for both writing and reading, so changing one makes notes already
// stored under the old name unreadable.
const QString RootElement = QStringLiteral("vnote");
const QString SpanElement = QStringLiteral("s");
const QString AttachmentElement = QStringLiteral("a");

// Works on whole code points, so callers join surrogate pairs first; a half passed on its own lies
// between 0xD7FF and 0xE000 and is refused. U+FFFC, the character that stands for an attachment,
// is within the accepted range.
bool isXMLCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Shared by element text and attribute values. It escapes markup but does not look for characters
// XML cannot carry; that is left to VLMNoteXMLCanCarryText. For example, a<b becomes a&lt;b in
// either place, while a double quote is replaced only in an attribute, where it would end the
// value.
void appendEscaped(QString& out, const QString& text, bool inAttribute)
{
    out.reserve(out.size() + text.size());
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        // Escaped everywhere because XML forbids a literal ]]> in element text.
        case '>': out += QLatin1String("&gt;"); break;
        case '\r': out += QLatin1String("&#13;"); break; // a parser would turn a literal one into a line feed
        case '"':
            if (inAttribute) {
                out += QLatin1String("&quot;");
                break;
            }
            out += ch;
            break;
        case '\t':
        case '\n':
            // Attribute values have their white space normalised by parsers.
            if (inAttribute) {
                out += QStringLiteral("&#%1;").arg(ch.unicode());
                break;
            }
            out += ch;
            break;
        default: out += ch;
        }
    }
}

// The counterpart of alignmentFromCode: a code added to one must be added to the other, or reading
// fails on what was written. Natural shares the final return with values outside the enumeration.
QChar alignmentCode(VLMNoteTextAlignment a)
{
    switch (a) {
    case VLMNoteTextAlignment::Left: return QLatin1Char('l');
    case VLMNoteTextAlignment::Center: return QLatin1Char('c');
    case VLMNoteTextAlignment::Right: return QLatin1Char('r');
    case VLMNoteTextAlignment::Justified: return QLatin1Char('j');
    case VLMNoteTextAlignment::Natural: break;
    }
    return QLatin1Char('n');
}

// Case-sensitive. An unknown code gives nullopt, which readAttributes turns into a failed read
// rather than a default alignment.
std::optional<VLMNoteTextAlignment> alignmentFromCode(QStringView code)
{
    if (code == u"n") return VLMNoteTextAlignment::Natural;
    if (code == u"l") return VLMNoteTextAlignment::Left;
    if (code == u"c") return VLMNoteTextAlignment::Center;
    if (code == u"r") return VLMNoteTextAlignment::Right;
    if (code == u"j") return VLMNoteTextAlignment::Justified;
    return std::nullopt;
}

// The name goes out as it is and must already be a valid XML name; the value is escaped for use
// between double quotes.
void appendAttribute(QString& out, const char* name, const QString& value)
{
    out += QLatin1Char(' ');
    out += QLatin1String(name);
    out += QLatin1String("=\"");
    appendEscaped(out, value, true);
    out += QLatin1Char('"');
}

// Writes just the fields that are set, so a missing attribute reads back as "follow the base
// style". Bold and italic have three states: unset writes nothing, true writes 1, and false writes
// 0, which keeps text non-bold over a bold base style. An explicit Natural alignment is likewise
// written as n and stays distinct from no alignment.
void appendAttributes(QString& out, const VLMNoteTextAttributes& a)
{
    const QString one = QStringLiteral("1"), zero = QStringLiteral("0");
    // Tests whether the optional holds a value, not whether that value is true.
    if (a.bold)
        appendAttribute(out, "b", *a.bold ? one : zero);
    if (a.italic)
        appendAttribute(out, "i", *a.italic ? one : zero);
    if (a.underline)
        appendAttribute(out, "u", one);
    if (a.strikethrough)
        appendAttribute(out, "x", one);
    if (!a.fontFamily.isEmpty())
        appendAttribute(out, "f", a.fontFamily);
    if (a.fontSize > 0)
        appendAttribute(out, "z", QString::number(a.fontSize, 'g', QLocale::FloatingPointShortest));
    if (!a.foregroundColor.isEmpty())
        appendAttribute(out, "c", a.foregroundColor);
    if (!a.backgroundColor.isEmpty())
        appendAttribute(out, "g", a.backgroundColor);
    if (!a.linkURL.isEmpty())
        appendAttribute(out, "l", a.linkURL);
    if (a.alignment)
        appendAttribute(out, "a", QString(alignmentCode(*a.alignment)));
}

// Accepts true and false as well as the 1 and 0 that the writer produces. On any other value it
// returns false and leaves *out alone.
bool readFlag(QStringView value, bool* out)
{
    if (value == u"1" || value == u"true") {
        *out = true;
        return true;
    }
    if (value == u"0" || value == u"false") {
        *out = false;
        return true;
    }
    return false;
}

// Reads the run attributes of an element; unknown attribute names are left
// alone (a later version of this version's format may add some).
bool readAttributes(const QXmlStreamAttributes& attributes, VLMNoteTextAttributes* out, QString* problem)
{
    // For an attachment element this loop also meets id and url. They match no branch and are
    // skipped here, because VLMNoteXMLRead takes them from the element itself.
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QStringView name = attribute.name();
        const QStringView value = attribute.value();
        bool flag = false;
        if (name == u"b" || name == u"i") {
            if (!readFlag(value, &flag)) {
                *problem = VLMTr::tr("bad value for “%1”").arg(name);
                return false;
            }
            (name == u"b" ? out->bold : out->italic) = flag;
        } else if (name == u"u" || name == u"x") {
            if (!readFlag(value, &flag)) {
                *problem = VLMTr::tr("bad value for “%1”").arg(name);
                return false;
            }
            (name == u"u" ? out->underline : out->strikethrough) = flag;
        } else if (name == u"f") {
            out->fontFamily = value.toString();
        } else if (name == u"z") {
            bool ok = false;
            const double size = value.toDouble(&ok);
            if (!ok || !(size > 0) || size > 10000) {
                *problem = VLMTr::tr("bad font size “%1”").arg(value);
                return false;
            }
            out->fontSize = size;
        } else if (name == u"c") {
            out->foregroundColor = value.toString();
        } else if (name == u"g") {
            out->backgroundColor = value.toString();
        } else if (name == u"l") {
            out->linkURL = value.toString();
        } else if (name == u"a") {
            out->alignment = alignmentFromCode(value);
            if (!out->alignment) {
                *problem = VLMTr::tr("bad alignment “%1”").arg(value);
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool VLMNoteXMLCanCarryText(const QString& text, qsizetype* badIndex)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        char32_t c = ch.unicode();
        // A valid pair is judged as one code point and its second half is skipped: D83D DE00
        // becomes 0x1F600, which is accepted. Judged separately, both halves would be refused.
        if (ch.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(ch, text.at(i + 1));
            ++i;
        } else if (ch.isSurrogate()) {
            // 0xFFFF is itself outside the accepted ranges, so the check below fails at the
            // position of the lone half.
            c = 0xFFFF; // a lone half
        }
        if (!isXMLCharacter(c)) {
            if (badIndex)
                *badIndex = i;
            return false;
        }
    }
    return true;
}

// Builds the XML in a local string and hands it over at the end. *outXML is therefore empty after
// a failure as well as for empty text, and the return value tells the two apart. Text is written
// run by run, so the output is complete because runs() covers the whole text in order.
bool VLMNoteXMLFromTextStorage(const VLMNamedObjectNoteTextStorage& storage, QString* outXML, qsizetype* badIndex)
{
    outXML->clear();
    const QString& text = storage.string();
    if (text.isEmpty())
        return true;
    if (!VLMNoteXMLCanCarryText(text, badIndex))
        return false;
    QString xml;
    xml.reserve(text.size() + 32 + qsizetype(storage.runs().size()) * 16);
    xml += QStringLiteral("<%1 v=\"%2\">").arg(RootElement).arg(VLMNoteXMLVersion);
    for (const auto& run : storage.runs()) {
        const VLMNoteTextAttributes& attributes = run.attributes;
        for (const QString* value : {&attributes.fontFamily, &attributes.foregroundColor, &attributes.backgroundColor,
                                     &attributes.linkURL, &run.attachment.archiveIdentifier,
                                     &run.attachment.externalURL}) {
            // An attribute has no position in the text, so a bad one is reported at the start of
            // its run.
            if (!VLMNoteXMLCanCarryText(*value)) {
                if (badIndex)
                    *badIndex = run.location;
                return false;
            }
        }
        // The placeholder character in the text is not written. The element stands for it, and the
        // reader restores the run through appendAttachment.
        if (!run.attachment.isNull()) {
            xml += QLatin1Char('<') + AttachmentElement;
            if (!run.attachment.archiveIdentifier.isEmpty())
                appendAttribute(xml, "id", run.attachment.archiveIdentifier);
            if (!run.attachment.externalURL.isEmpty())
                appendAttribute(xml, "url", run.attachment.externalURL);
            appendAttributes(xml, attributes);
            xml += QLatin1String("/>");
            continue;
        }
        const QString piece = text.mid(run.location, run.length);
        // Unstyled text goes directly under the root, where the reader gives it empty attributes
        // again.
        if (attributes.isEmpty()) {
            appendEscaped(xml, piece, false);
        } else {
            xml += QLatin1Char('<') + SpanElement;
            appendAttributes(xml, attributes);
            xml += QLatin1Char('>');
            appendEscaped(xml, piece, false);
            xml += QLatin1String("</") + SpanElement + QLatin1Char('>');
        }
    }
    xml += QLatin1String("</") + RootElement + QLatin1Char('>');
    *outXML = std::move(xml);
    return true;
}

// Gives the same form that VLMNoteXMLFromTextStorage gives a single run without attributes. For
// example, "a & b" becomes <vnote v="1">a &amp; b</vnote>, and empty text gives an empty string
// rather than an empty root element.
QString VLMNoteXMLFromPlainText(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString xml = QStringLiteral("<%1 v=\"%2\">").arg(RootElement).arg(VLMNoteXMLVersion);
    appendEscaped(xml, text, false);
    xml += QLatin1String("</") + RootElement + QLatin1Char('>');
    return xml;
}

// Pulls tokens from the parser and tracks how many elements are open: 0 outside the note, 1
// directly inside the root, 2 inside a span or attachment. In <vnote v="1">a<s
// b="1">b</s></vnote>, "a" arrives at depth 1 and is plain; "b" arrives at depth 2 with inSpan set
// and is bold. The result is collected separately and moved into *out after the last check, so a
// failed read leaves *out as it was.
bool VLMNoteXMLRead(const QString& xml, VLMNamedObjectNoteTextStorage* out, QString* outProblem)
{
    QString problem;
    auto fail = [&](const QString& why) {
        if (outProblem)
            *outProblem = why;
        return false;
    };
    VLMNamedObjectNoteTextStorage result(out->baseStyle(), out->owner());
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool sawRoot = false;
    VLMNoteTextAttributes spanAttributes;
    bool inSpan = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Refusing the declaration means a note cannot define entities of its own; the
            // predefined ones, such as &amp;, need none.
            return fail(VLMTr::tr("a document type declaration"));
        case QXmlStreamReader::EntityReference:
            return fail(VLMTr::tr("an unknown entity"));
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.name();
            if (depth == 0) {
                if (sawRoot || name != RootElement)
                    return fail(VLMTr::tr("not a note (root element “%1”)").arg(name));
                sawRoot = true;
                bool ok = false;
                const int version = reader.attributes().value(QLatin1String("v")).toInt(&ok);
                // A missing v converts to no number and is refused like v="0". With the current
                // version 1, v="2" fails the next check.
                if (!ok || version < 1)
                    return fail(VLMTr::tr("a note without a version"));
                if (version > VLMNoteXMLVersion)
                    return fail(VLMTr::tr("a note of a newer version (%1)").arg(version));
            } else if (depth == 1 && name == SpanElement) {
                // readAttributes sets just the fields it finds, so without this reset a span would
                // inherit attributes from the one before it.
                spanAttributes = {};
                if (!readAttributes(reader.attributes(), &spanAttributes, &problem))
                    return fail(problem);
                inSpan = true;
            } else if (depth == 1 && name == AttachmentElement) {
                VLMNoteAttachment attachment;
                attachment.archiveIdentifier = reader.attributes().value(QLatin1String("id")).toString();
                attachment.externalURL = reader.attributes().value(QLatin1String("url")).toString();
                // Either reference is enough, and an element carrying both keeps both.
                if (attachment.isNull())
                    return fail(VLMTr::tr("an attachment without identifier or URL"));
                VLMNoteTextAttributes attributes;
                if (!readAttributes(reader.attributes(), &attributes, &problem))
                    return fail(problem);
                result.appendAttachment(attachment, attributes);
            } else {
                // Reached for unknown names under the root and for any element inside a span or
                // attachment, so spans cannot be nested.
                return fail(VLMTr::tr("an unknown element “%1”").arg(name));
            }
            // An element written as <a/> still reports a start and an end, so the count stays
            // balanced.
            ++depth;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (depth == 1)
                inSpan = false;
            break;
        case QXmlStreamReader::Characters:
            // White space around the root element is allowed and dropped. Inside the root it
            // belongs to the note, so indenting the XML would change the text.
            if (depth == 0) {
                if (!reader.isWhitespace())
                    return fail(VLMTr::tr("text outside the note"));
                break;
            }
            // One stretch of text may arrive in several pieces; each is appended with the same
            // attributes. At depth 2 without inSpan the open element is an attachment, which must
            // be empty.
            if (depth == 1 || inSpan)
                result.appendText(reader.text().toString(), inSpan ? spanAttributes : VLMNoteTextAttributes());
            else
                return fail(VLMTr::tr("text inside an attachment"));
            break;
        // Comments and processing instructions are skipped. A parse error also lands here and ends
        // the loop through atEnd().
        default:
            break;
        }
    }
    // A truncated or malformed note leaves the loop in the same way as a complete one, so this
    // check is what keeps partly collected text from being returned.
    if (reader.hasError())
        return fail(reader.errorString());
    if (!sawRoot)
        return fail(VLMTr::tr("no note element"));
    *out = std::move(result);
    return true;
}
