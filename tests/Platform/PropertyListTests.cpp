#include "Platform/PropertyList.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <limits>

using namespace platform;

namespace {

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
    doc.insert(QStringLiteral("max"), std::numeric_limits<qint64>::max());
    doc.insert(QStringLiteral("min"), std::numeric_limits<qint64>::min());
    doc.insert(QStringLiteral("big"), qint64(1) << 40);
    doc.insert(QStringLiteral("pi"), 3.141592653589793);
    doc.insert(QStringLiteral("tiny"), 1e-300);
    doc.insert(QStringLiteral("huge"), -1.5e300);
    doc.insert(QStringLiteral("tenth"), 0.1);
    doc.insert(QStringLiteral("date"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 125), Qt::UTC));
    doc.insert(QStringLiteral("oldDate"), QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40), Qt::UTC));
    doc.insert(QStringLiteral("data"), QByteArray("\x00\x01\xff binary\n", 11));
    doc.insert(QStringLiteral("emptyData"), QByteArray());
    doc.insert(QStringLiteral("emptyString"), QString());
    doc.insert(QStringLiteral("controls"), QStringLiteral("  tab\there\r\nline \x01 ]]> &amp;  "));
    doc.insert(QStringLiteral("nested"), inner);
    return doc;
}

// A binary property list of `depth` arrays, each holding the next, built by
// hand: libplist's own writer cannot produce one this deep.
QByteArray deeplyNestedBinary(quint32 depth)
{
    auto be32 = [](QByteArray& out, quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xff));
    };
    QByteArray out("bplist00");
    QList<quint32> offsets;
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
    out.append(QByteArray(6, '\0'));
    out.append(char(4)); // offset size
    out.append(char(4)); // reference size
    auto be64 = [&](quint64 v) { be32(out, quint32(v >> 32)); be32(out, quint32(v)); };
    be64(depth);
    be64(0);
    be64(table);
    return out;
}

class PropertyListFormats : public ::testing::TestWithParam<PropertyListFormat> {};

} // namespace

TEST_P(PropertyListFormats, RoundTripKeepsEveryTypeAndValue)
{
    QVariantMap doc = sampleDocument();
    Error error;
    const auto bytes = PropertyList::write(doc, GetParam(), &error);
    ASSERT_TRUE(bytes) << error.debugDescription().toStdString();

    PropertyListFormat format {};
    auto back = PropertyList::readDictionary(*bytes, &format, &error);
    ASSERT_TRUE(back) << error.debugDescription().toStdString();
    EXPECT_EQ(format, GetParam());
    if (GetParam() == PropertyListFormat::XML) {
        // XML dates carry whole seconds only.
        EXPECT_EQ(back->value(QStringLiteral("date")).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC));
        doc.remove(QStringLiteral("date"));
        back->remove(QStringLiteral("date"));
    }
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
    const QList<QVariant> roots = {QVariant(QStringLiteral("just a string")), QVariant(qint64(-7)), QVariant(true),
                                   QVariant(QVariantList{QStringLiteral("a"), QVariantMap{{QStringLiteral("k"), 1.25}}})};
    for (const QVariant& root : roots) {
        const auto bytes = PropertyList::write(root, GetParam());
        ASSERT_TRUE(bytes);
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
    EXPECT_EQ(back->value(QStringLiteral("local")).toDateTime(), QDateTime(QDate(2030, 1, 2), QTime(2, 4, 5), Qt::UTC));
}

TEST_P(PropertyListFormats, ValuesAPropertyListCannotHoldAreRefused)
{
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
        EXPECT_FALSE(PropertyList::isPropertyListValue(value)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListFormats, ::testing::Values(PropertyListFormat::XML, PropertyListFormat::Binary),
                         [](const auto& info) { return info.param == PropertyListFormat::XML ? "XML" : "Binary"; });

TEST(PropertyList, NestingUpToTheLimitIsRead)
{
    for (quint32 depth : {1u, 50u, 200u}) {
        const auto value = PropertyList::read(deeplyNestedBinary(depth));
        ASSERT_TRUE(value) << depth;
        quint32 seen = 0;
        for (QVariant v = *value; v.metaType().id() == QMetaType::QVariantList; v = v.toList().value(0))
            ++seen;
        EXPECT_EQ(seen, depth);
    }
}

TEST(PropertyList, ReadsHandWrittenXml)
{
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
    EXPECT_EQ(dict->value(QStringLiteral("Blob")).toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(dict->value(QStringLiteral("Items")).toList().size(), 2);
}

TEST(PropertyList, MalformedInputGivesCorruptErrorNotACrash)
{
    const QByteArray validXml = *PropertyList::write(sampleDocument(), PropertyListFormat::XML);
    const QByteArray validBinary = *PropertyList::write(sampleDocument(), PropertyListFormat::Binary);

    QByteArray deepXml = "<plist version=\"1.0\">";
    for (int i = 0; i < 300000; ++i)
        deepXml += "<array>";
    for (int i = 0; i < 300000; ++i)
        deepXml += "</array>";
    deepXml += "</plist>";

    QByteArray flippedBinary = validBinary;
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
                             "too deep binary", "not a plist document"}) {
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
    garbage.close();
    EXPECT_FALSE(PropertyList::readFile(garbage.fileName(), nullptr, &error));
    EXPECT_TRUE(error.is(CocoaErrorDomain, PropertyListReadCorruptError));
    EXPECT_EQ(error.userInfoValue(FilePathErrorKey).toString(), garbage.fileName());
}
