/*
 * Exercises PropertyList in both directions: values are written as XML or binary and read back,
 * and hand-built bytes are fed to the reader to fix what it accepts, what it refuses and which
 * error it reports. The helpers build the inputs: a sample document covering the value types,
 * binary files assembled byte by byte, and XML bodies wrapped in a plist element. The
 * parameterised cases run once per format, while the others target one format or the file
 * functions. Refusals are expected as an empty result plus an error in CocoaErrorDomain, and
 * accepted values are compared by type as well as by value.
 */
#include "Platform/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Holds only the types the reader gives back, such as qint64 rather than int and QVariantList
// rather than QStringList, so a round trip can be compared with it directly. Keep it so when
// adding entries; types that get converted belong in the test for convenient Qt types.
QVariantMap sampleDocument()
{
    QVariantMap inner;
    inner.insert(QStringLiteral("flag"), false);
    inner.insert(QStringLiteral("empty"), QVariantMap());
    inner.insert(QStringLiteral("list"), QVariantList{qint64(1), QStringLiteral("two"), QVariantList{3.5, QVariantList()}});

    QVariantMap doc;
    doc.insert(QStringLiteral("title"), QStringLiteral("Grüße — 日本語 🎉 <&> \"quoted\""));
    doc.insert(QStringLiteral("ключ"), QStringLiteral("unicode key"));
    doc.insert(QStringLiteral("enabled"), true);
    doc.insert(QStringLiteral("zero"), qint64(0));
    doc.insert(QStringLiteral("negative"), qint64(-42));
    // The two ends of the signed 64-bit range would lose digits if a number passed through a
    // double on its way, since a double holds only 53 significant bits.
    doc.insert(QStringLiteral("max"), std::numeric_limits<qint64>::max());
    doc.insert(QStringLiteral("min"), std::numeric_limits<qint64>::min());
    doc.insert(QStringLiteral("big"), qint64(1) << 40);
    doc.insert(QStringLiteral("pi"), 3.141592653589793);
    doc.insert(QStringLiteral("tiny"), 1e-300);
    doc.insert(QStringLiteral("huge"), -1.5e300);
    doc.insert(QStringLiteral("tenth"), 0.1);
    doc.insert(QStringLiteral("date"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 125), Qt::UTC));
    doc.insert(QStringLiteral("oldDate"), QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40), Qt::UTC));
    // The explicit length of 11 is needed because the data starts with a zero byte, at which a
    // length taken from the C string would stop at 0.
    doc.insert(QStringLiteral("data"), QByteArray("\x00\x01\xff binary\n", 11));
    doc.insert(QStringLiteral("emptyData"), QByteArray());
    doc.insert(QStringLiteral("emptyString"), QString());
    // Text that XML would alter if it were written raw: leading and trailing blanks, a carriage
    // return, the CDATA end mark, and a literal "&amp;" that must come back as five characters and
    // not as "&".
    doc.insert(QStringLiteral("controls"), QStringLiteral("  tab\there\r\nline \x01 ]]> &amp;  "));
    doc.insert(QStringLiteral("nested"), inner);
    return doc;
}

// A binary property list of `depth` arrays, each holding the next, built by
// hand: libplist's own writer cannot produce one this deep.
QByteArray deeplyNestedBinary(quint32 depth)
{
    // Binary property lists store references, offsets and trailer numbers with the most
    // significant byte first, whatever the byte order of the machine.
    auto be32 = [](QByteArray& out, quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xff));
    };
    QByteArray out("bplist00");
    QList<quint32> offsets;
    // Each array but the last takes 5 bytes, a marker and a 4-byte reference to the next, and the
    // last is a single byte for an empty array. For depth 3 the objects start at 8, 13 and 18, and
    // the offset table at 19.
    for (quint32 i = 0; i < depth; ++i) {
        offsets.append(quint32(out.size()));
        if (i + 1 < depth) {
            out.append(char(0xA1));
            be32(out, i + 1);
        } else {
            out.append(char(0xA0));
        }
    }
    const quint32 table = quint32(out.size());
    for (quint32 o : offsets)
        be32(out, o);
    // The trailer is 32 bytes: 6 unused, the two sizes, then object count, index of the top object
    // and table offset at 8 bytes each. The sizes of 4 must match the be32 calls above, or the
    // reader would split references and offsets wrongly.
    out.append(QByteArray(6, '\0'));
    out.append(char(4)); // offset size
    out.append(char(4)); // reference size
    auto be64 = [&](quint64 v) { be32(out, quint32(v >> 32)); be32(out, quint32(v)); };
    be64(depth);
    be64(0);
    be64(table);
    return out;
}

// A binary property list of hand-written objects (hex, one byte per offset
// and reference), as another writer or a damaged file may hold them.
QByteArray binaryPlist(const QList<QByteArray>& hexObjects, quint8 top = 0)
{
    // Objects are numbered by their position in the list, and that number is what the hex refers
    // to. The first starts at offset 8, right after the magic. Offsets are stored in one byte, so
    // every object has to start at 255 or lower.
    QByteArray out("bplist00");
    QByteArray table;
    for (const QByteArray& hex : hexObjects) {
        table.append(char(out.size()));
        out.append(QByteArray::fromHex(hex));
    }
    const quint64 tableOffset = quint64(out.size());
    out.append(table);
    out.append(QByteArray(6, '\0'));
    out.append(char(1)); // offset size
    out.append(char(1)); // reference size
    // Count, top object and table offset close the file as 8-byte big-endian numbers. The tests
    // that damage the trailer count back from the end of the file, so they depend on this exact
    // layout.
    for (quint64 v : {quint64(hexObjects.size()), quint64(top), tableOffset})
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xff));
    return out;
}

// Takes a QByteArray rather than a C string, so a body built with an explicit length can carry a
// zero byte into the document.
QByteArray xmlPlist(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// Carries the format as its parameter; each TEST_P below reads it through GetParam().
class PropertyListFormats : public ::testing::TestWithParam<PropertyListFormat> {};

} // namespace

TEST_P(PropertyListFormats, RoundTripKeepsEveryTypeAndValue)
{
    QVariantMap doc = sampleDocument();
    Error error;
    const auto bytes = PropertyList::write(doc, GetParam(), &error);
    ASSERT_TRUE(bytes) << error.debugDescription().toStdString();

    // The reader is not told the format. It has to recognise it from the bytes and report it here,
    // which the comparison with GetParam() checks.
    PropertyListFormat format {};
    auto back = PropertyList::readDictionary(*bytes, &format, &error);
    ASSERT_TRUE(back) << error.debugDescription().toStdString();
    EXPECT_EQ(format, GetParam());
    if (GetParam() == PropertyListFormat::XML) {
        // XML dates carry whole seconds only.
        EXPECT_EQ(back->value(QStringLiteral("date")).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC));
        // The date was just checked without its 125 milliseconds, so it is taken out of both maps;
        // left in, the exact comparison below would fail for XML.
        doc.remove(QStringLiteral("date"));
        back->remove(QStringLiteral("date"));
    }
    // Comparing the keys first catches entries that were added or dropped. The loop walks only the
    // original document and would not notice an extra key in the result. A QVariantMap keeps its
    // keys sorted, so the order of insertion does not matter.
    ASSERT_EQ(back->keys(), doc.keys());
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const QVariant got = back->value(it.key());
        EXPECT_EQ(got, it.value()) << it.key().toStdString() << ": " << got.toString().toStdString();
    }
    // Types come back in their canonical form, not merely equal by conversion.
    EXPECT_EQ(back->value(QStringLiteral("max")).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(back->value(QStringLiteral("tenth")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(back->value(QStringLiteral("enabled")).metaType().id(), QMetaType::Bool);
    EXPECT_EQ(back->value(QStringLiteral("data")).metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(back->value(QStringLiteral("oldDate")).toDateTime().timeSpec(), Qt::UTC);
}

TEST_P(PropertyListFormats, NonDictionaryRootsRoundTrip)
{
    // The last root contains a dictionary but is itself a list, so readDictionary must refuse it
    // like the other three: the type of the root alone decides.
    const QList<QVariant> roots = {QVariant(QStringLiteral("just a string")), QVariant(qint64(-7)), QVariant(true),
                                   QVariant(QVariantList{QStringLiteral("a"), QVariantMap{{QStringLiteral("k"), 1.25}}})};
    for (const QVariant& root : roots) {
        const auto bytes = PropertyList::write(root, GetParam());
        ASSERT_TRUE(bytes);
        // An empty optional is never equal to a value, so a failed read fails this comparison too.
        EXPECT_EQ(PropertyList::read(*bytes), root);

        Error error;
        if (root.metaType().id() != QMetaType::QVariantMap) {
            EXPECT_FALSE(PropertyList::readDictionary(*bytes, nullptr, &error));
            EXPECT_TRUE(error.is(CocoaErrorDomain, PropertyListReadCorruptError));
        }
    }
}

TEST_P(PropertyListFormats, WriterAcceptsConvenientQtTypesAndReadsBackCanonicalOnes)
{
    // A hash instead of a map, holding types the reader does not give back. The writer has to
    // convert each one: int and uint become qint64, float becomes double, and a QStringList
    // becomes a QVariantList.
    QVariantHash hash;
    hash.insert(QStringLiteral("count"), 5);                        // int
    hash.insert(QStringLiteral("unsigned"), 7u);                    // uint
    hash.insert(QStringLiteral("float"), 0.5f);                     // float
    hash.insert(QStringLiteral("names"), QStringList{QStringLiteral("x"), QStringLiteral("y")});
    hash.insert(QStringLiteral("local"), QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, 3600));

    const auto bytes = PropertyList::write(hash, GetParam());
    ASSERT_TRUE(bytes);
    const auto back = PropertyList::readDictionary(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value(QStringLiteral("count")).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(back->value(QStringLiteral("count")).toLongLong(), 5);
    EXPECT_EQ(back->value(QStringLiteral("unsigned")).toLongLong(), 7);
    EXPECT_EQ(back->value(QStringLiteral("float")).toDouble(), 0.5);
    EXPECT_EQ(back->value(QStringLiteral("names")), QVariant(QVariantList{QStringLiteral("x"), QStringLiteral("y")}));
    // 03:04:05 at an offset of 3600 seconds east is 02:04:05 in UTC. The instant is kept, while
    // the original offset is not.
    EXPECT_EQ(back->value(QStringLiteral("local")).toDateTime(), QDateTime(QDate(2030, 1, 2), QTime(2, 4, 5), Qt::UTC));
}

TEST_P(PropertyListFormats, ValuesAPropertyListCannotHoldAreRefused)
{
    // Two of these are refused for their range. The largest quint64 is about twice the largest
    // qint64, and the year 2200 lies 199 years after 2001, while signed 32-bit seconds reach only
    // about 68 years to either side. The nested entries show that a single bad element makes the
    // whole value unwritable.
    const QList<std::pair<const char*, QVariant>> cases = {
        {"invalid variant", QVariant()},
        {"url", QVariant(QUrl(QStringLiteral("https://example.com")))},
        {"pointer", QVariant::fromValue(static_cast<void*>(nullptr))},
        {"invalid inside a list", QVariant(QVariantList{qint64(1), QVariant()})},
        {"url inside a dictionary", QVariant(QVariantMap{{QStringLiteral("u"), QUrl(QStringLiteral("file:///x"))}})},
        {"unsigned beyond qint64", QVariant(std::numeric_limits<quint64>::max())},
        {"NUL in a string", QVariant(QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")))},
        {"NUL in a key", QVariant(QVariantMap{{QString(QChar(0)), 1}})},
        {"invalid date", QVariant(QDateTime())},
        {"date beyond the encodable range", QVariant(QDateTime(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC))},
    };
    for (const auto& [name, value] : cases) {
        Error error;
        EXPECT_FALSE(PropertyList::write(value, GetParam(), &error)) << name;
        EXPECT_TRUE(error.is(CocoaErrorDomain, PropertyListWriteInvalidError)) << name;
        EXPECT_FALSE(error.localizedFailureReason().isEmpty()) << name;
        // isPropertyListValue has to agree with write, so that a caller asking beforehand gets the
        // same answer for these values.
        EXPECT_FALSE(PropertyList::isPropertyListValue(value)) << name;
    }
}

// The generator turns each format into the suffix of the test's name, so a failure shows which
// format it came from.
INSTANTIATE_TEST_SUITE_P(Formats, PropertyListFormats, ::testing::Values(PropertyListFormat::XML, PropertyListFormat::Binary),
                         [](const auto& info) { return info.param == PropertyListFormat::XML ? "XML" : "Binary"; });

// The accepted depth reaches at least 200; the malformed-input test uses 300000 for the side that
// must be refused.
TEST(PropertyList, NestingUpToTheLimitIsRead)
{
    for (quint32 depth : {1u, 50u, 200u}) {
        const auto value = PropertyList::read(deeplyNestedBinary(depth));
        ASSERT_TRUE(value) << depth;
        quint32 seen = 0;
        // Counts lists from the outside in. The innermost list is empty, so value(0) gives an
        // invalid QVariant, whose type ends the loop. For depth 1 that happens after one step,
        // with `seen` at 1.
        for (QVariant v = *value; v.metaType().id() == QMetaType::QVariantList; v = v.toList().value(0))
            ++seen;
        EXPECT_EQ(seen, depth);
    }
}

TEST(PropertyList, ReadsHandWrittenXml)
{
    // Written by hand so that reading is checked independently of what the writer happens to
    // produce: a DOCTYPE, indentation between elements, a numeric character reference and base64
    // data.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>Name</key><string>Caf&#233; &amp; more</string>
    <key>Count</key><integer>-12</integer>
    <key>Ratio</key><real>2.5</real>
    <key>On</key><true/>
    <key>When</key><date>2001-01-01T00:01:00Z</date>
    <key>Blob</key><data>AAEC</data>
    <key>Items</key><array><string>a</string><integer>1</integer></array>
</dict>
</plist>
)";
    const auto dict = PropertyList::readDictionary(xml);
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->value(QStringLiteral("Name")).toString(), QStringLiteral("Café & more"));
    EXPECT_EQ(dict->value(QStringLiteral("Count")).toLongLong(), -12);
    EXPECT_EQ(dict->value(QStringLiteral("Ratio")).toDouble(), 2.5);
    EXPECT_EQ(dict->value(QStringLiteral("On")), QVariant(true));
    EXPECT_EQ(dict->value(QStringLiteral("When")).toDateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC));
    // "AAEC" stands for the 24 bits of 00 01 02. The length is given because the first byte is
    // zero.
    EXPECT_EQ(dict->value(QStringLiteral("Blob")).toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(dict->value(QStringLiteral("Items")).toList().size(), 2);
}

TEST(PropertyList, MalformedInputGivesCorruptErrorNotACrash)
{
    const QByteArray validXml = *PropertyList::write(sampleDocument(), PropertyListFormat::XML);
    const QByteArray validBinary = *PropertyList::write(sampleDocument(), PropertyListFormat::Binary);

    // At this depth a parser that recursed once per level would be likely to run out of stack, so
    // the limit has to apply before such a descent.
    QByteArray deepXml = "<plist version=\"1.0\">";
    for (int i = 0; i < 300000; ++i)
        deepXml += "<array>";
    for (int i = 0; i < 300000; ++i)
        deepXml += "</array>";
    deepXml += "</plist>";

    QByteArray flippedBinary = validBinary;
    // Starts at byte 8 to leave the "bplist00" magic intact, so the data is still taken for a
    // binary list. Every seventh byte then changes for certain, since XOR with a nonzero value
    // never gives the same byte back.
    for (qsizetype i = 8; i < flippedBinary.size(); i += 7)
        flippedBinary[i] = char(flippedBinary[i] ^ 0x5a);

    const QList<std::pair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("this is not a property list at all")},
        {"random bytes", QByteArray("\x13\x37\xde\xad\xbe\xef\x00\x00\x01", 9)},
        {"binary magic only", QByteArray("bplist00")},
        {"truncated binary", validBinary.left(validBinary.size() / 2)},
        {"binary without trailer", validBinary.left(validBinary.size() - 10)},
        {"corrupted binary", flippedBinary},
        {"truncated xml", validXml.left(validXml.size() / 2)},
        {"unclosed dict", QByteArray("<plist version=\"1.0\"><dict><key>a</key><string>b</string></plist>")},
        {"bad nesting", QByteArray("<plist version=\"1.0\"><dict><array></dict></array></plist>")},
        {"key without value", QByteArray("<plist version=\"1.0\"><dict><key>a</key></dict></plist>")},
        {"value without key", QByteArray("<plist version=\"1.0\"><dict><string>a</string></dict></plist>")},
        {"unknown element", QByteArray("<plist version=\"1.0\"><banana/></plist>")},
        {"not a plist document", QByteArray("<html><body>hello</body></html>")},
        {"bad integer", QByteArray("<plist version=\"1.0\"><integer>twelve</integer></plist>")},
        {"too deep", deepXml},
        {"too deep binary", deeplyNestedBinary(300000)},
    };
    // The first pass demands only a clean outcome, either a valid value or the corrupt-input
    // error. The second pass below is stricter and names the cases for which a value is not
    // acceptable.
    for (const auto& [name, bytes] : cases) {
        Error error;
        const auto value = PropertyList::read(bytes, nullptr, &error);
        if (value) {
            // libplist is lenient with a few of these; whatever it accepts must at least be a usable value.
            EXPECT_TRUE(value->isValid()) << name;
            continue;
        }
        EXPECT_TRUE(error.is(CocoaErrorDomain, PropertyListReadCorruptError)) << name;
    }
    // These must be refused outright.
    for (const char* name : {"empty", "garbage", "binary magic only", "truncated binary", "truncated xml", "too deep",
                             "too deep binary", "not a plist document", "random bytes", "binary without trailer",
                             "corrupted binary", "unclosed dict", "bad nesting", "key without value", "value without key",
                             "unknown element", "bad integer"}) {
        // The names are compared with strcmp because == on two char pointers would compare
        // addresses. Each name in the list above must match an entry of `cases` exactly, since the
        // iterator is dereferenced on the next line.
        const auto it = std::find_if(cases.begin(), cases.end(), [&](const auto& c) { return std::strcmp(c.first, name) == 0; });
        EXPECT_FALSE(PropertyList::read(it->second)) << name;
    }
}

TEST(PropertyList, FilesAreWrittenAtomicallyAndErrorsNameThePath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.plist"));
    ASSERT_TRUE(PropertyList::writeFile(path, sampleDocument(), PropertyListFormat::Binary));
    PropertyListFormat format {};
    // The format is again found from the contents, because the ".plist" name says nothing about
    // it.
    const auto back = PropertyList::readFile(path, &format);
    ASSERT_TRUE(back);
    EXPECT_EQ(format, PropertyListFormat::Binary);
    EXPECT_EQ(back->toMap().value(QStringLiteral("title")), sampleDocument().value(QStringLiteral("title")));

    Error error;
    EXPECT_FALSE(PropertyList::readFile(dir.filePath(QStringLiteral("missing.plist")), nullptr, &error));
    EXPECT_TRUE(error.is(CocoaErrorDomain, FileReadNoSuchFileError));

    QFile garbage(dir.filePath(QStringLiteral("garbage.plist")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("garbage");
    // Closing flushes the buffered bytes to disk, so that readFile sees "garbage" and not an empty
    // file.
    garbage.close();
    EXPECT_FALSE(PropertyList::readFile(garbage.fileName(), nullptr, &error));
    EXPECT_TRUE(error.is(CocoaErrorDomain, PropertyListReadCorruptError));
    // The error from parsing must name the file as well, although the parser itself works on bytes
    // alone. The same Error object held the previous failure, so this also shows that it gets
    // overwritten.
    EXPECT_EQ(error.userInfoValue(FilePathErrorKey).toString(), garbage.fileName());
}

// libplist 2.2 stops the process, reads different values than the file holds,
// or runs out of memory on these; each must be refused as malformed instead.
TEST(PropertyList, BinaryInputLibplistCannotHoldIsRefused)
{
    QList<QByteArray> laughs; // 40 arrays, each holding the next twice: 2^40 nodes once copied
    // Array i refers twice to object i + 1, so the first is "a20101" and the last refers to object
    // 40, the "08" added after the loop. The file stays under 200 bytes, and its 121 bytes of
    // objects still fit one-byte offsets.
    for (int i = 0; i < 40; ++i)
        laughs.append("a2" + QByteArray::number(i + 1, 16).rightJustified(2, '0').repeated(2));
    laughs.append("08");
    QByteArray badOffsetSize = binaryPlist({"08"});
    // The trailer is the last 32 bytes, and the offset size is its seventh byte, which is 26 from
    // the end.
    badOffsetSize[badOffsetSize.size() - 26] = 0;
    QByteArray topBeyondCount = binaryPlist({"08"});
    // The lowest byte of the top object's index is 9 from the end, just before the 8-byte table
    // offset. The file holds one object, so 5 refers to nothing.
    topBeyondCount[topBeyondCount.size() - 9] = 5;
    QByteArray offsetIntoTrailer = binaryPlist({"08"});
    // With a single one-byte object at 8, the offset table is the one byte at 9. The file is 42
    // bytes long, so the new offset is 38, inside the trailer that begins at 10.
    offsetIntoTrailer[9] = char(offsetIntoTrailer.size() - 4);

    const QList<std::pair<const char*, QByteArray>> cases = {
        {"UTF-16 key holding U+0000", binaryPlist({"d10102", "610000", "08"})}, // aborted the process
        {"UTF-16 string holding U+0000", binaryPlist({"6200410000"})},
        {"ASCII string holding NUL", binaryPlist({"526100"})},
        {"ASCII string holding a byte above 0x7F", binaryPlist({"51ff"})},
        {"unpaired high surrogate", binaryPlist({"d10102", "61d800", "08"})},
        {"unpaired low surrogate", binaryPlist({"61dc00"})},
        {"empty UTF-16 string", binaryPlist({"60"})},
        {"integer beyond 64 bits", binaryPlist({"14" "0000000000000001" "0000000000000000"})},
        {"integer beyond 63 bits", binaryPlist({"14" "0000000000000000" "8000000000000000"})},
        {"date that is not a number", binaryPlist({"33" "7ff8000000000000"})},
        {"date beyond 32-bit seconds", binaryPlist({"33" "41e0000000000000"})},
        {"archived object reference", binaryPlist({"8001"})},
        {"set", binaryPlist({"c101", "08"})},
        {"null", binaryPlist({"00"})},
        {"key that is not a string", binaryPlist({"d10102", "1005", "08"})},
        {"dictionary holding itself", binaryPlist({"d10100", "516b"})},
        {"reference to no object", binaryPlist({"a105"})},
        {"string running into the offset table", binaryPlist({"5f100561"})},
        {"damaged length", binaryPlist({"5f200161"})},
        {"shared arrays expanding to 2^40 nodes", binaryPlist(laughs)},
        {"offset size 0", badOffsetSize},
        {"top object beyond the count", topBeyondCount},
        {"object inside the trailer", offsetIntoTrailer},
    };
    // Beyond the error code, each refusal must give a reason in words, so that a damaged file can
    // be told from another one in a message.
    for (const auto& [name, bytes] : cases) {
        Error error;
        EXPECT_FALSE(PropertyList::read(bytes, nullptr, &error)) << name;
        EXPECT_TRUE(error.is(CocoaErrorDomain, PropertyListReadCorruptError)) << name;
        EXPECT_FALSE(error.localizedFailureReason().isEmpty()) << name;
    }
}

// What other writers produce (shared objects, 16-byte and 4-byte numbers,
// UTF-16 text) passes the checks and reads exactly.
TEST(PropertyList, BinaryFromOtherWritersIsReadExactly)
{
    // Binary dates count seconds from this instant, so the expected dates are written as offsets
    // from it.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // The byte-order mark is expected to stay in the text as a character. With the surrogate pair
    // for the emoji, the string has three UTF-16 units.
    const QString smile = QString(QChar(0xFEFF)) + QString::fromUtf8("😀");
    // In the first case the array refers to objects 1 and 2; object 1 is the string "k", and
    // object 2 is a dictionary using object 1 as both key and value. The result is therefore "k"
    // followed by a dictionary mapping "k" to "k". Sharing alone is no reason for refusal; only
    // references that form a cycle or expand without bound are.
    const QList<std::tuple<const char*, QByteArray, QVariant>> cases = {
        {"one string as key and value", binaryPlist({"a20102", "516b", "d10101"}),
         QVariantList{QStringLiteral("k"), QVariantMap{{QStringLiteral("k"), QStringLiteral("k")}}}},
        {"one dictionary twice", binaryPlist({"a20101", "d10203", "516b", "09"}),
         QVariantList{QVariantMap{{QStringLiteral("k"), true}}, QVariantMap{{QStringLiteral("k"), true}}}},
        {"16-byte -1", binaryPlist({"14" "ffffffffffffffff" "ffffffffffffffff"}), QVariant(qint64(-1))},
        {"16-byte 5", binaryPlist({"14" "0000000000000000" "0000000000000005"}), QVariant(qint64(5))},
        {"8-byte minimum", binaryPlist({"13" "8000000000000000"}), QVariant(std::numeric_limits<qint64>::min())},
        {"4-byte real", binaryPlist({"2240200000"}), QVariant(2.5)},
        {"UTF-16 with a byte-order mark and a surrogate pair", binaryPlist({"63feffd83dde00"}), QVariant(smile)},
        {"date a quarter second before the reference", binaryPlist({"33" "bfd0000000000000"}), QVariant(reference.addMSecs(-250))},
        {"date one and a half seconds before", binaryPlist({"33" "bff8000000000000"}), QVariant(reference.addMSecs(-1500))},
    };
    for (const auto& [name, bytes, expected] : cases) {
        Error error;
        const auto value = PropertyList::read(bytes, nullptr, &error);
        ASSERT_TRUE(value) << name << ": " << error.localizedFailureReason().toStdString();
        EXPECT_EQ(*value, expected) << name;
        // QVariant's == converts between numeric types, so a qint64 5 would equal a double 5.0.
        // Comparing the types as well rules that out.
        EXPECT_EQ(value->metaType(), expected.metaType()) << name;
    }
}

TEST(PropertyList, XmlInputLibplistWouldMisreadIsRefused)
{
    QByteArray hiddenDepth = "<plist version=\"<!--\">"; // a naive scan skips to the "-->" at the end
    for (int i = 0; i < 300000; ++i)
        hiddenDepth += "<array>";
    for (int i = 0; i < 300000; ++i)
        hiddenDepth += "</array>";
    hiddenDepth += "</plist>-->";

    // The integers one beyond each end are 2^63 and -2^63 - 1, the nearest values that must be
    // refused. "010" is refused because it can be read as ten or, in octal, as eight. The key with
    // a zero byte gives its length of 34, without which the body would end at that byte.
    const QList<std::pair<const char*, QByteArray>> cases = {
        {"key without a value", xmlPlist("<dict><key>a</key></dict>")},
        {"two keys in a row", xmlPlist("<dict><key>a</key><key>b</key><string>x</string></dict>")},
        {"empty key element", xmlPlist("<dict><key/><string>x</string></dict>")},
        {"key outside a dictionary", xmlPlist("<array><key>a</key></array>")},
        {"integer beyond 64 bits", xmlPlist("<integer>99999999999999999999</integer>")},
        {"negative integer beyond 64 bits", xmlPlist("<integer>-99999999999999999999</integer>")},
        {"integer one beyond the largest", xmlPlist("<integer>9223372036854775808</integer>")},
        {"integer one below the smallest", xmlPlist("<integer>-9223372036854775809</integer>")},
        {"integer with a leading zero", xmlPlist("<integer>010</integer>")},
        {"integer with text after it", xmlPlist("<integer>12abc</integer>")},
        {"empty integer", xmlPlist("<integer></integer>")},
        {"integer split by a comment", xmlPlist("<integer>1<!-- x -->2</integer>")},
        {"real that is not a number", xmlPlist("<real>2,5</real>")},
        {"date beyond 32-bit seconds", xmlPlist("<date>9999-01-01T00:00:00Z</date>")},
        {"date libplist cannot parse", xmlPlist("<date>yesterday at noon</date>")},
        {"date with a fraction", xmlPlist("<date>2001-01-01T00:00:00.5Z</date>")},
        {"base64 without its padding", xmlPlist("<data>AAE</data>")},
        {"text that is not base64", xmlPlist("<data>!!!!</data>")},
        {"NUL byte in a key", xmlPlist(QByteArray("<dict><key>a\0b</key><true/></dict>", 34))},
        {"character reference to NUL", xmlPlist("<dict><key>&#0;</key><true/></dict>")},
        {"character reference to a surrogate", xmlPlist("<string>&#xD800;</string>")},
        {"invalid UTF-8 in a string", xmlPlist("<string>\xff\xfe</string>")},
        {"invalid UTF-8 in a key", xmlPlist("<dict><key>\xc0\x80</key><true/></dict>")},
        {"unknown entity", xmlPlist("<string>&nbsp;</string>")},
        {"text in a boolean", xmlPlist("<true>yes</true>")},
        {"document type declaring entities", "<!DOCTYPE plist [<!ENTITY a \"b\">]><plist><string>&a;</string></plist>"},
        {"nesting hidden in a quoted attribute", hiddenDepth},
        {"text after the property list", xmlPlist("<string>a</string>") + "trailing"},
        {"second value", xmlPlist("<string>a</string><string>b</string>")},
        {"unclosed plist element", "<plist version=\"1.0\"><string>a</string>"},
    };
    for (const auto& [name, bytes] : cases) {
        Error error;
        EXPECT_FALSE(PropertyList::read(bytes, nullptr, &error)) << name;
        EXPECT_TRUE(error.is(CocoaErrorDomain, PropertyListReadCorruptError)) << name;
        EXPECT_FALSE(error.localizedFailureReason().isEmpty()) << name;
    }
}

TEST(PropertyList, XmlThatIsWellFormedButUnusualReadsExactly)
{
    // The text in parts must come back joined: "a", then "<b>" taken literally from the CDATA
    // section, the emoji from its reference and "<" from its entity, with the comment dropped. The
    // earliest date is exactly 2^31 seconds before 2001, the lowest a signed 32-bit count can
    // hold.
    const QList<std::tuple<const char*, QByteArray, QVariant>> cases = {
        {"hexadecimal integer", xmlPlist("<integer>0x1F</integer>"), QVariant(qint64(31))},
        {"smallest integer", xmlPlist("<integer>-9223372036854775808</integer>"), QVariant(std::numeric_limits<qint64>::min())},
        {"signed and spaced integer", xmlPlist("<integer>\n +7 \n</integer>"), QVariant(qint64(7))},
        {"negative infinity", xmlPlist("<real>-infinity</real>"), QVariant(-std::numeric_limits<double>::infinity())},
        {"exponent", xmlPlist("<real>-1.5e+300</real>"), QVariant(-1.5e300)},
        {"text in parts", xmlPlist("<string>a<!-- note --><![CDATA[<b>]]>&#x1F600;&lt;</string>"),
         QVariant(QString::fromUtf8("a<b>😀<"))},
        {"leading byte-order mark kept", xmlPlist("<dict><key>&#xFEFF;k</key><string>&#xFEFF;</string></dict>"),
         QVariant(QVariantMap{{QString(QChar(0xFEFF)) + QStringLiteral("k"), QString(QChar(0xFEFF))}})},
        {"wrapped base64", xmlPlist("<data>\n\tAA\n\tEC\n</data>"), QVariant(QByteArray("\x00\x01\x02", 3))},
        {"empty data", xmlPlist("<data/>"), QVariant(QByteArray())},
        {"earliest date", xmlPlist("<date>1932-12-13T20:45:52Z</date>"),
         QVariant(QDateTime(QDate(1932, 12, 13), QTime(20, 45, 52), Qt::UTC))},
        {"no plist element", "<dict><key>a</key><false/></dict>", QVariant(QVariantMap{{QStringLiteral("a"), false}})},
        {"quoted '>' in declarations", "<?xml version=\"1.0\" x=\"?>\"?><!DOCTYPE plist \"a>b\"><plist a=\">\"><true/></plist>",
         QVariant(true)},
    };
    for (const auto& [name, bytes, expected] : cases) {
        Error error;
        const auto value = PropertyList::read(bytes, nullptr, &error);
        ASSERT_TRUE(value) << name << ": " << error.localizedFailureReason().toStdString();
        EXPECT_EQ(*value, expected) << name;
        EXPECT_EQ(value->metaType(), expected.metaType()) << name;
    }
    // Checked apart from the table because NaN is not equal to itself, so comparing it with an
    // expected value would always fail.
    const auto nan = PropertyList::read(xmlPlist("<real>nan</real>"));
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(nan->toDouble()));
}

// libplist gives dates as seconds truncated toward zero with an unsigned
// fraction; every date keeps its milliseconds, before the reference date too.
TEST(PropertyList, BinaryDatesKeepTheirMillisecondsOnBothSidesOfTheReferenceDate)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // At -1500 ms the parts are -1 second and a fraction of 0.5; simply adding them gives -0.5
    // instead of -1.5. At -250 ms the whole seconds are 0 and carry no sign at all. The last two
    // values are the ends of the signed 32-bit range, and 100 ms has no exact binary fraction, so
    // it needs rounding.
    for (qint64 ms : {qint64(-1), qint64(-250), qint64(-999), qint64(-1000), qint64(-1500), qint64(-100750), qint64(1),
                      qint64(100), qint64(756000000100), qint64(-31536000123), qint64(2147483647000), qint64(-2147483648000)}) {
        const QDateTime date = reference.addMSecs(ms);
        const auto bytes = PropertyList::write(QVariantList{date}, PropertyListFormat::Binary);
        ASSERT_TRUE(bytes) << ms;
        const auto back = PropertyList::read(*bytes);
        ASSERT_TRUE(back) << ms;
        EXPECT_EQ(back->toList().value(0).toDateTime(), date) << ms;
    }
}

// libplist reads numbers with the C library, which follows the locale Qt sets
// from the environment; where the decimal separator is a comma "2.5" read as 2.
TEST(PropertyList, RealsReadTheSameWhateverTheLocale)
{
    // A null argument only queries the current setting. The result is copied because later
    // setlocale calls may overwrite the string it points to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    // The first call that succeeds has already switched the locale, so the loop stops there.
    // Failed calls leave the setting as it was, which is why the skip below has nothing to
    // restore.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const auto read = PropertyList::read(xmlPlist("<real>2.5</real>"));
    const auto written = PropertyList::write(QVariantList{0.1, -1.5e300}, PropertyListFormat::XML);
    const auto back = written ? PropertyList::read(*written) : std::nullopt;
    // Restored before the first assertion: a failing ASSERT returns from the function and would
    // leave the comma locale in force for the tests that follow in this process.
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toDouble(), 2.5) << comma;
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, QVariant(QVariantList{0.1, -1.5e300})) << comma;
}

TEST(PropertyList, ReadFileReadsOnlyRegularFilesWithinTheLimit)
{
    QTemporaryDir dir;
    const QString plist = dir.filePath(QStringLiteral("real.plist"));
    ASSERT_TRUE(PropertyList::writeFile(plist, sampleDocument(), PropertyListFormat::XML));
    const QString fifo = dir.filePath(QStringLiteral("fifo.plist"));
    // Nothing ever opens this FIFO for writing, so an ordinary blocking open for reading would
    // hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.plist"));
    // The link leads to a file that reads well, so a refusal can come only from its being a link.
    ASSERT_TRUE(QFile::link(plist, link));
    const QString directory = dir.filePath(QStringLiteral("directory.plist"));
    ASSERT_TRUE(QDir().mkdir(directory));

    const QList<std::tuple<const char*, QString, qint64>> cases = {
        {"FIFO (never waited on)", fifo, PropertyList::DefaultFileSizeLimit},
        {"symbolic link", link, PropertyList::DefaultFileSizeLimit},
        {"directory", directory, PropertyList::DefaultFileSizeLimit},
        {"larger than the limit", plist, 64},
    };
    for (const auto& [name, path, limit] : cases) {
        Error error;
        EXPECT_FALSE(PropertyList::readFile(path, nullptr, &error, limit)) << name;
        EXPECT_TRUE(error.is(CocoaErrorDomain, FileReadCorruptFileError)) << name << " " << error.debugDescription().toStdString();
        // The path must be the one passed in, not the target the link resolves to.
        EXPECT_EQ(error.userInfoValue(FilePathErrorKey).toString(), path) << name;
    }
    // The same file that was refused under a limit of 64 bytes is read under the default one, so
    // that refusal came from its size and not from its contents.
    EXPECT_TRUE(PropertyList::readFile(plist));
}

TEST(PropertyList, MoveFileAsideKeepsEveryDamagedFileUnderItsOwnName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("State.plist"));
    // ASSERT_TRUE returns from the enclosing function, so the lambda must return void, and a
    // failure leaves only the lambda. The QFile closes at its end, so the bytes are on disk before
    // the next move.
    auto put = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Gives a distinct text when the file cannot be opened, so that case is not confused with an
    // empty file.
    auto contents = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };
    put("first");
    const auto first = PropertyList::moveFileAside(path);
    ASSERT_TRUE(first);
    put("second"); // within the same second: a new name, the first kept
    const auto second = PropertyList::moveFileAside(path);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(first->startsWith(path + QStringLiteral(".corrupt-")));
    EXPECT_EQ(contents(*first), "first");
    EXPECT_EQ(contents(*second), "second");
    // Each successful move leaves the original path free. The steps below depend on it, because
    // mkfifo and link both fail where something already stands.
    EXPECT_FALSE(QFileInfo::exists(path));

    // Whatever stands there moves as it is: a FIFO stays a FIFO, a dangling link a link.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const auto fifo = PropertyList::moveFileAside(path);
    ASSERT_TRUE(fifo);
    struct stat st {};
    // lstat looks at the entry itself without following links or opening it, so the FIFO is
    // examined without waiting for a writer.
    ASSERT_EQ(::lstat(QFile::encodeName(*fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The target does not exist, so a move that first checked for the file by following the link
    // would find nothing to move.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), path));
    const auto link = PropertyList::moveFileAside(path);
    ASSERT_TRUE(link);
    EXPECT_TRUE(QFileInfo(*link).isSymLink());

    Error error;
    // The link was moved away just before, so nothing stands at the path now, and the call must
    // report an error rather than count as done.
    EXPECT_FALSE(PropertyList::moveFileAside(path, &error));
    EXPECT_FALSE(error.isNull());
}
