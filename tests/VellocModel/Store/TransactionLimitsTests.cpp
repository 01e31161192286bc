// What one transaction may hold: values up to the limits read back exactly,
// anything beyond is refused with an error naming the file and what was too
// large, and hostile files (compression bombs, floods of markup, deep nesting)
// are refused before they cost the memory they ask for.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace storetest;

namespace {

// Small limits, so a case at the edge costs little.
VLMTransactionLimits smallLimits()
{
    VLMTransactionLimits limits;
    // The tests below quote these numbers in the messages they expect: 1000 as “more than 1,000”,
    // 1 << 20 (1,048,576 bytes) as “the 1 MB”, 5000 as “more than 5,000” and 8 as “more than 8
    // levels”. Changing one here means changing those texts and the case built around it.
    limits.maximumValueLength = 1000;
    limits.maximumSize = 1 << 20;
    limits.maximumMarkupCount = 5000;
    limits.maximumPropertyListDepth = 8;
    return limits;
}

// Builds a transaction that inserts one object with a single value. The object is named “o1”,
// which expected messages quote and the identifier test searches for as id="o1" in the encoded
// XML. No parents are set, so this is for decoding by itself rather than for a store's history.
VLMTransaction transactionWith(const QString& entity, const QString& key, const QVariant& value)
{
    VLMTransaction t;
    t.identifier = QStringLiteral("Tlimits0001");
    t.date = modeltest::at("2026-06-15T12:00:00.000");
    t.client = QStringLiteral("test");
    t.operations.push_back({VLMTransactionOperation::Kind::Insert, entity, QStringLiteral("o1"), {{key, value}}});
    return t;
}

// Wraps the number 1 in `depth` lists: depth 1 gives [1], depth 3 gives [[[1]]]. With the
// outermost list at level 0 the number sits `depth` levels below it, so nestedList(8) just fits a
// maximum depth of 8 and nestedList(9) does not.
QVariant nestedList(int depth)
{
    QVariant v = QVariantList{1};
    for (int i = 1; i < depth; ++i)
        v = QVariantList{v};
    return v;
}

// A gzip stream of `prefix`, `count` copies of `chunk` and `suffix`, made
// without deflating every copy: after a full flush deflate starts afresh, so
// each copy compresses to the same bytes. The trailer gives `claimedSize`
// (the real size when negative).
QByteArray gzipRepeating(const QByteArray& prefix, const QByteArray& chunk, qint64 count, const QByteArray& suffix,
                         qint64 claimedSize = -1)
{
    z_stream zs{};
    // Negative window bits ask for raw deflate data without a zlib header or checksum, because the
    // gzip header and trailer are added by hand below.
    EXPECT_EQ(deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    auto deflatePart = [&](const QByteArray& in, int flush) {
        // A single deflate call has to take the whole part and finish the flush, since nothing
        // loops to fetch leftover output. deflateBound covers the compressed data, and the extra
        // 64 bytes leave room for the flush marker.
        QByteArray out(qsizetype(deflateBound(&zs, uLong(in.size())) + 64), Qt::Uninitialized);
        // zlib declares next_in without const by default, though deflate does not write through
        // it.
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        zs.avail_in = uInt(in.size());
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(out.size());
        EXPECT_NE(deflate(&zs, flush), Z_STREAM_ERROR);
        EXPECT_EQ(zs.avail_in, 0u);
        out.resize(out.size() - qsizetype(zs.avail_out));
        return out;
    };
    // The length is given because the header contains zero bytes; measured as a C string it would
    // end after three.
    QByteArray gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    gz += deflatePart(prefix, Z_FULL_FLUSH);
    // Both calls follow a full flush, so they start on a byte boundary with an empty history and
    // should give equal bytes. The check below confirms it, as the copies appended in the loop
    // rest on it. `count` must be at least 1: the first copy is appended regardless, while the
    // checksum and size would leave it out for 0.
    const QByteArray first = deflatePart(chunk, Z_FULL_FLUSH);
    const QByteArray again = deflatePart(chunk, Z_FULL_FLUSH);
    EXPECT_EQ(first, again);
    gz += first;
    for (qint64 i = 1; i < count; ++i)
        gz += again;
    // The deflater has seen just two chunks, however many were appended. That does not matter to
    // the suffix: after the full flush it holds no references to earlier data, so it inflates
    // correctly behind any number of copies. Z_FINISH marks its last block as the end of the
    // stream.
    gz += deflatePart(suffix, Z_FINISH);
    deflateEnd(&zs);
    auto crcOf = [](const QByteArray& b) { return crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())); };
    uLong crc = crcOf(prefix);
    const uLong chunkCrc = crcOf(chunk);
    // crc32_combine derives the checksum of two joined pieces from their separate checksums and
    // the length of the second. One step per copy therefore replaces hashing the whole inflated
    // content, which reaches 600 MB in one case. The order must match the stream: prefix, copies,
    // suffix.
    for (qint64 i = 0; i < count; ++i)
        crc = crc32_combine(crc, chunkCrc, z_off_t(chunk.size()));
    crc = crc32_combine(crc, crcOf(suffix), z_off_t(suffix.size()));
    const qint64 size = claimedSize >= 0 ? claimedSize : prefix.size() + chunk.size() * count + suffix.size();
    // A gzip stream ends with its checksum and then its inflated size, each as four bytes with the
    // lowest first. A claimed size of 1000 (0x3E8) becomes E8 03 00 00. Sizes of 4 GB and more
    // keep just their low 32 bits.
    for (quint32 v : {quint32(crc), quint32(size)})
        for (int i = 0; i < 4; ++i)
            gz += char((v >> (8 * i)) & 0xff);
    return gz;
}

// The XML of a transaction holding one value, cut where the value's text goes.
std::pair<QByteArray, QByteArray> aroundValue(const QString& entity = VLMTaskEntityName, const QString& key = VLMNamedObjectName)
{
    // The marker is encoded as an ordinary value and then cut out, so prefix + text + suffix is a
    // complete document again. Text put between the halves is not escaped, which lets callers
    // insert markup, comments or CDATA that the encoder would have escaped.
    const QByteArray xml = VLMTransactionCoding::encode(transactionWith(entity, key, QStringLiteral("@@@")), false);
    const qsizetype at = xml.indexOf("@@@");
    return {xml.left(at), xml.mid(at + 3)};
}

std::string describe(const platform::Error& e) { return e.debugDescription().toStdString(); }

} // namespace

TEST(TransactionLimits, ValuesUpToTheLimitReadBackAndLongerOnesAreRefused)
{
    const VLMTransactionLimits limits = smallLimits();
    const qsizetype n = limits.maximumValueLength;
    const QString settings = VLMPerspectiveSettings;
    struct Case {
        const char* name;
        QString entity, key;
        std::function<QVariant(qsizetype)> make; // a value of that length
    };
    // The cases cover the different ways a value is written to XML. Every `make(k)` must yield a
    // value whose measured part is exactly k characters or bytes long; the base64 case therefore
    // takes k - 1 letters plus the carriage return.
    const std::vector<Case> cases{
        {"plain string", VLMTaskEntityName, VLMNamedObjectName, [](qsizetype k) { return QString(k, QLatin1Char('a')); }},
        // Three bytes of UTF-8 a character: the limit counts characters, not bytes.
        {"string beyond Latin", VLMTaskEntityName, VLMNamedObjectName, [](qsizetype k) { return QString(k, QChar(0x4E2D)); }},
        // A carriage return makes it base64 of UTF-16.
        {"base64 string", VLMTaskEntityName, VLMNamedObjectNote,
         [](qsizetype k) { return QString(k - 1, QLatin1Char('b')) + QLatin1Char('\r'); }},
        {"property-list string", VLMPerspectiveEntityName, settings,
         [](qsizetype k) { return QVariantMap{{QStringLiteral("k"), QString(k, QLatin1Char('c'))}}; }},
        {"property-list key", VLMPerspectiveEntityName, settings,
         [](qsizetype k) { return QVariantMap{{QString(k, QLatin1Char('k')), 1}}; }},
        {"property-list data", VLMPerspectiveEntityName, settings,
         [](qsizetype k) { return QVariantList{QByteArray(k, '\x07')}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With n = 1000, a value of 1,000 has to survive the round trip unchanged and one of 1,001
        // has to be refused, so an error of one in either direction shows up.
        const QVariant atLimit = c.make(n);
        VLMTransaction read;
        platform::Error error;
        ASSERT_TRUE(VLMTransactionCoding::decode(VLMTransactionCoding::encode(transactionWith(c.entity, c.key, atLimit), false),
                                                 QStringLiteral("/p/at.vltx"), &read, &error, limits))
            << describe(error);
        // This stops the test before the indexing below if the operation is missing.
        ASSERT_EQ(read.operations.size(), 1u);
        EXPECT_EQ(read.operations[0].values.at(0).second, atLimit);
        // What an edit may store is exactly what reads back.
        EXPECT_TRUE(VLMTransactionCoding::valueFitsLimits(atLimit, limits));
        EXPECT_FALSE(VLMTransactionCoding::valueFitsLimits(c.make(n + 1), limits));

        // encode is given no limits and writes the oversized value, so the refusal has to come
        // from decode. It must read the same whether the bytes arrive plain or compressed.
        for (bool compressed : {false, true}) {
            platform::Error refused;
            EXPECT_FALSE(VLMTransactionCoding::decode(VLMTransactionCoding::encode(transactionWith(c.entity, c.key, c.make(n + 1)), compressed),
                                                      QStringLiteral("/p/over.vltx"), &read, &refused, limits));
            EXPECT_EQ(refused.domain(), VLMErrorDomain);
            EXPECT_EQ(refused.code(), VLMErrorCorruptTransaction);
            EXPECT_EQ(refused.userInfoValue(VLMErrorFilePathKey).toString(), QStringLiteral("/p/over.vltx"));
            const QString text = refused.localizedDescription();
            EXPECT_TRUE(text.contains(QStringLiteral("/p/over.vltx"))) << text.toStdString();
            // What was too large, and where.
            EXPECT_TRUE(text.contains(QStringLiteral("“%1” of %2 “o1”").arg(c.key, c.entity))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("more than 1,000"))) << text.toStdString();
        }
    }
}

TEST(TransactionLimits, AStoreReadsANameAtTheLimitAndRefusesALongerOneNamingTheFile)
{
    // The store is opened with the default limits, so this case runs at full size: 33,554,432
    // characters, the number the expected message quotes below.
    const qsizetype limit = VLMTransactionLimits{}.maximumValueLength;
    Package pkg;
    QString transactionPath;
    {
        auto store = pkg.create();
        store->deleteCacheOnClose(); // 64 MB each time: the test is about the transaction
        VLMTask* t = VLMTask::createInboxInEditingContext(store->editingContext(), true);
        t->setName(QString(limit, QLatin1Char('n')));
        ASSERT_TRUE(store->saveTransaction(nullptr));
        // The path is worked out while the store is still open, because the identifier that
        // selects the file comes from it.
        transactionPath = VLMPackage::transactionsDirectory(pkg.path) + QLatin1Char('/')
                        + transactionFiles(pkg.path).filter(store->lastTransactionIdentifier()).value(0);
    }
    {
        platform::Error error;
        auto reopened = pkg.openReadOnly(false, &error);
        ASSERT_TRUE(reopened) << describe(error);
        const auto tasks = reopened->editingContext()->registeredObjects(VLMTaskEntityName);
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(static_cast<VLMTask*>(tasks.front())->name(), QString(limit, QLatin1Char('n')));
    }
    // The same file with one character more (written by hand: nothing here depends on what a save accepts).
    QByteArray bytes;
    ASSERT_TRUE(VLMPackage::readFile(transactionPath, qint64(1) << 30, &bytes, nullptr));
    // A lone “n” also occurs in the markup, so a run of 64 is searched for to land inside the
    // name. One more “n” anywhere in that run makes the name limit + 1 characters long without
    // touching the rest of the document.
    const qsizetype at = bytes.indexOf(QByteArray(64, 'n'));
    ASSERT_GE(at, 0);
    bytes.insert(at, 'n');
    QFile file(transactionPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    // Closing flushes buffered data to disk, so the open below sees the whole longer file.
    file.close();
    {
        platform::Error error;
        EXPECT_EQ(pkg.open(false, &error), nullptr);
        EXPECT_EQ(error.domain(), VLMErrorDomain);
        EXPECT_EQ(error.code(), VLMErrorCorruptTransaction);
        EXPECT_EQ(error.userInfoValue(VLMErrorFilePathKey).toString(), transactionPath);
        EXPECT_TRUE(error.localizedDescription().contains(transactionPath)) << describe(error);
        EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("“name” of Task"))) << describe(error);
        EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("33,554,432 characters"))) << describe(error);
    }
}

TEST(TransactionLimits, OversizedTransactionsAreRefusedBeforeTheyAreParsed)
{
    VLMTransactionLimits limits = smallLimits(); // 1 MB of XML, 5,000 '<' and '='
    // The value limit goes back to its large default. With 1,000 characters the values of about a
    // megabyte used here would be refused for their length, and the size limit would not be what
    // is tested.
    limits.maximumValueLength = VLMTransactionLimits{}.maximumValueLength;
    const auto [prefix, suffix] = aroundValue();
    QByteArray attributes = prefix + "x" + suffix;
    // Each added attribute contributes one “=”, so 5,000 of them plus the document's own markup
    // pass the limit. Repeating an attribute name is also malformed XML, so getting the markup
    // message shows that the count comes before the parser's verdict.
    attributes.replace("<transaction ", "<transaction " + QByteArray("b=\"\" ").repeated(5000));
    const QByteArray kilobyte(1024, 'x');
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* mentions; // nullptr: read
    };
    // The number of one-byte characters that brings prefix, value and suffix to exactly 1,048,576
    // bytes; one more makes the document a byte too large.
    const qint64 room = limits.maximumSize - prefix.size() - suffix.size();
    // The two hand-made streams share a broken body and differ in the size their trailers claim.
    // One says 0x00100001, a single byte over the limit, and is refused for its size; the other
    // says 0x00100000, exactly the limit, so reading goes on and meets the damage. The markup case
    // fills up to 5,000 with “=” in the text, which counts although it belongs to no attribute.
    const std::vector<Case> cases{
        {"XML exactly at the limit", prefix + QByteArray(room, 'x') + suffix, nullptr},
        {"XML a byte over", prefix + QByteArray(room + 1, 'x') + suffix, "larger than the 1 MB a transaction may hold"},
        {"compressed, at the limit", VLMTransactionCoding::gzip(prefix + QByteArray(room, 'x') + suffix), nullptr},
        // Its trailer gives the size: refused before anything is inflated.
        {"compressed bomb", gzipRepeating(prefix, kilobyte, 64 * 1024, suffix), "inflates to more than the 1 MB"},
        // Nothing is inflated: its damaged body would be found at the first byte.
        {"compressed, claiming too much", QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xff\xff\xff\xff", 14)
                                              + QByteArray("\x00\x00\x00\x00\x01\x00\x10\x00", 8),
         "inflates to more than the 1 MB"},
        {"compressed, damaged", QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xff\xff\xff\xff", 14)
                                    + QByteArray("\x00\x00\x00\x00\x00\x00\x10\x00", 8),
         "damaged or truncated"},
        // The trailer lies: inflating stops at the limit. Had it gone on to the end of the
        // 64 MB, the size check there would have found the stream damaged instead.
        {"compressed bomb with a false size", gzipRepeating(prefix, kilobyte, 64 * 1024, suffix, 1000), "inflates to more than the 1 MB"},
        {"markup at the limit", prefix + QByteArray(5000 - prefix.count('<') - prefix.count('=') - suffix.count('<') - suffix.count('='), '=') + suffix, nullptr},
        {"a flood of elements", prefix + QByteArray("<a/>").repeated(5000) + suffix, "more than 5,000"},
        {"a flood of attributes", attributes, "more than 5,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLMTransaction read;
        platform::Error error;
        // Plain and compressed cases are passed under the same .gz name, so decode has to tell
        // them apart by their content.
        const bool ok = VLMTransactionCoding::decode(c.bytes, QStringLiteral("/p/t.vltx.gz"), &read, &error, limits);
        // A case without an expected message has to read successfully, and the checks below would
        // have no text to compare.
        if (!c.mentions) {
            EXPECT_TRUE(ok) << describe(error);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.domain(), VLMErrorDomain);
        EXPECT_EQ(error.code(), VLMErrorCorruptTransaction);
        EXPECT_EQ(error.userInfoValue(VLMErrorFilePathKey).toString(), QStringLiteral("/p/t.vltx.gz"));
        EXPECT_TRUE(error.localizedDescription().contains(QLatin1String(c.mentions))) << describe(error);
    }
}

TEST(TransactionLimits, PropertyListsNestedToTheLimitReadBackAndDeeperOnesAreRefused)
{
    const VLMTransactionLimits limits = smallLimits(); // nothing more than eight levels below the outermost list
    // At depth 8 the number lies eight levels below the outermost list and passes; at depth 9 it
    // lies nine below and is refused. valueFitsLimits must draw the line at the same place as
    // decode, otherwise an edit could be stored that cannot be read back.
    for (int depth : {8, 9}) {
        const QVariant value = nestedList(depth);
        VLMTransaction read;
        platform::Error error;
        const bool ok = VLMTransactionCoding::decode(
            VLMTransactionCoding::encode(transactionWith(VLMPerspectiveEntityName, VLMPerspectiveSettings, value), false),
            QStringLiteral("/p/deep.vltx"), &read, &error, limits);
        EXPECT_EQ(VLMTransactionCoding::valueFitsLimits(value, limits), depth == 8);
        if (depth == 8) {
            ASSERT_TRUE(ok) << describe(error);
            EXPECT_EQ(read.operations.at(0).values.at(0).second, value);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error.code(), VLMErrorCorruptTransaction);
            EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("nested more than 8 levels"))) << describe(error);
        }
    }
    // The default depth.
    const QVariant deepest = nestedList(VLMTransactionLimits{}.maximumPropertyListDepth);
    // decode is called without limits here, so its defaults apply, and the error pointer may be
    // null.
    VLMTransaction read;
    ASSERT_TRUE(VLMTransactionCoding::decode(
        VLMTransactionCoding::encode(transactionWith(VLMPerspectiveEntityName, VLMPerspectiveSettings, deepest), false),
        QStringLiteral("/p/deep.vltx"), &read, nullptr));
    EXPECT_EQ(read.operations.at(0).values.at(0).second, deepest);
}

TEST(TransactionLimits, TextValuesHoldOnlyText)
{
    // Pieces our writer never makes would otherwise be dropped without a word.
    const auto [prefix, suffix] = aroundValue();
    // Three ways for a value to be more than a single piece of text: a comment between two texts,
    // a child element, and a CDATA section followed by text.
    for (const char* inside : {"first<!-- a comment -->second", "text<b>bold</b>", "<![CDATA[a]]>b"}) {
        SCOPED_TRACE(inside);
        platform::Error error;
        VLMTransaction read;
        EXPECT_FALSE(VLMTransactionCoding::decode(prefix + inside + suffix, QStringLiteral("/p/t.vltx"), &read, &error));
        EXPECT_EQ(error.code(), VLMErrorCorruptTransaction);
        EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("“name” of Task “o1” holds more than text"))) << describe(error);
    }
    VLMTransaction read;
    // A CDATA section that makes up the whole value is accepted, and the “<” inside it is a plain
    // character rather than markup.
    ASSERT_TRUE(VLMTransactionCoding::decode(prefix + "<![CDATA[a<b]]>" + suffix, QStringLiteral("/p/t.vltx"), &read, nullptr));
    EXPECT_EQ(read.operations.at(0).values.at(0).second, QStringLiteral("a<b"));
}

// Identifiers are written back into attributes by a compaction: one that would
// not read back the same is refused, whichever attribute holds it.
TEST(TransactionLimits, IdentifiersHoldOnlyWhatAnAttributeCarries)
{
    const auto [prefix, suffix] = aroundValue();
    const QByteArray xml = prefix + "x" + suffix;
    // Tab and newline written as character references reach the reader as themselves, but written
    // back raw into an attribute they would be read as spaces. Character 1 is not allowed in XML
    // 1.0 even as a reference.
    for (const char* bad : {"o&#9;1", "o&#10;1", "o&#1;1"}) {
        SCOPED_TRACE(bad);
        QByteArray damaged = xml;
        damaged.replace("id=\"o1\"", QByteArray("id=\"") + bad + "\"");
        // If the encoder wrote the identifier in another form, nothing would be replaced and the
        // loop would be testing an intact document.
        ASSERT_NE(damaged, xml);
        platform::Error error;
        VLMTransaction read;
        EXPECT_FALSE(VLMTransactionCoding::decode(damaged, QStringLiteral("/p/t.vltx"), &read, &error));
        EXPECT_EQ(error.code(), VLMErrorCorruptTransaction) << describe(error);
    }
    // Characters outside ASCII are fine, including one that takes a surrogate pair in UTF-16.
    for (const QString& id : {QStringLiteral("o1"), QStringLiteral("caf\u00e9"), QString::fromUtf16(u"\U0001F600")})
        EXPECT_TRUE(VLMTransactionCoding::isCarriedIdentifier(id)) << id.toStdString();
    // Refused are the empty identifier, a tab, a high surrogate without its partner, a low
    // surrogate with none before it, a code point XML does not allow, and 1,025 characters, one
    // more than the maximum of 1,024.
    for (const QString& id : {QString(), QStringLiteral("a\tb"), QString(QChar(0xD800)), QString(QChar(0xDC00)) + QLatin1Char('x'),
                              QString(QChar(0xFFFE)), QString(1025, QLatin1Char('i'))})
        EXPECT_FALSE(VLMTransactionCoding::isCarriedIdentifier(id)) << id.toStdString();
}

TEST(TransactionLimits, AStoreRefusesHostileFilesWithTheirNames)
{
    struct Case {
        const char* name;
        std::function<QByteArray(const VLMTransaction&)> bytes; // from a transaction naming the tail as parent
        const char* mentions;
    };
    const std::vector<Case> cases{
        // 600 MB of XML in 600 KB: refused from its trailer, nothing inflated.
        {"compressed bomb",
         [](const VLMTransaction& t) {
             // The document is cut at the marker here instead of with aroundValue, because it has
             // to carry this transaction's own identifier and parents.
             const QByteArray xml = VLMTransactionCoding::encode(t, false);
             const qsizetype at = xml.indexOf("@@@");
             return gzipRepeating(xml.left(at), QByteArray(1 << 20, 'a'), 600, xml.mid(at + 3));
         },
         "inflates to more than the 512 MB a transaction may hold"},
        // 70 MB of elements in a small file: a parsed tree of over a gigabyte.
        {"a flood of elements",
         [](const VLMTransaction& t) {
             const QByteArray xml = VLMTransactionCoding::encode(t, false);
             const qsizetype at = xml.indexOf("@@@");
             // 4,096 elements times 4,352 copies give 17,825,792 “<”, above the 16,777,216
             // allowed. At four bytes each that is about 71 million bytes, well below the 512 MB
             // size limit, so the markup count is what refuses it.
             return gzipRepeating(xml.left(at), QByteArray("<a/>").repeated(4096), 17 * 256, xml.mid(at + 3));
         },
         "more than 16,777,216"},
        {"property list nested too deeply",
         [](VLMTransaction t) {
             // The transaction is taken by value so that this operation can be added to a copy.
             // The nesting is 66 against a default maximum of 64.
             t.operations.push_back({VLMTransactionOperation::Kind::Insert, VLMPerspectiveEntityName, QStringLiteral("p1"),
                                     {{VLMPerspectiveSettings, nestedList(VLMTransactionLimits{}.maximumPropertyListDepth + 2)}}});
             return VLMTransactionCoding::encode(t, false);
         },
         "nested more than 64 levels"},
        {"identifier too long",
         [](VLMTransaction t) {
             t.operations.push_back({VLMTransactionOperation::Kind::Insert, VLMTaskEntityName, QString(1025, QLatin1Char('i')), {}});
             return VLMTransactionCoding::encode(t, false);
         },
         "identifier or name of more than 1,024 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Package pkg;
        VLMTransaction t;
        {
            auto store = pkg.create();
            t.identifier = VLXMLCreateID();
            // Naming the current tail as parent joins the file to the package's history as its
            // next transaction. The store closes at the end of this block, before the file is put
            // in place.
            t.parents = store->tailTransactionIdentifiers();
            t.date = pkg.clock.now.addSecs(60);
            t.client = QStringLiteral("elsewhere");
            t.operations.push_back({VLMTransactionOperation::Kind::Insert, VLMTaskEntityName, QStringLiteral("t1"),
                                    {{VLMNamedObjectName, QStringLiteral("@@@")}}});
        }
        const QByteArray bytes = c.bytes(t);
        // The file name depends on whether the content is compressed, so it is derived from the
        // finished bytes.
        const QString name = VLMPackage::transactionFileName(t.identifier, t.date, VLMTransactionCoding::isGzip(bytes));
        ASSERT_TRUE(VLMPackage::writeFileAtomically(VLMPackage::transactionsDirectory(pkg.path), name, bytes, nullptr));
        const QString path = VLMPackage::transactionsDirectory(pkg.path) + QLatin1Char('/') + name;
        // Taken after the bad file is in place, so the comparison at the end covers just the
        // failed open: a refusal must leave the package as it found it.
        const QByteArray before = packageFingerprint(pkg.path);
        platform::Error error;
        EXPECT_EQ(pkg.open(true, &error), nullptr);
        EXPECT_EQ(error.domain(), VLMErrorDomain);
        EXPECT_EQ(error.code(), VLMErrorCorruptTransaction);
        EXPECT_EQ(error.userInfoValue(VLMErrorFilePathKey).toString(), path);
        EXPECT_TRUE(error.localizedDescription().contains(path)) << describe(error);
        EXPECT_TRUE(error.localizedDescription().contains(QLatin1String(c.mentions))) << describe(error);
        EXPECT_EQ(packageFingerprint(pkg.path), before);
    }
}

TEST(TransactionLimits, EditsBeyondTheLimitsAreRefusedSoTheDatabaseOpensAgain)
{
    // The default limits, which the store's own edits are held to as well.
    const VLMTransactionLimits limits;
    Package pkg;
    {
        auto store = pkg.create();
        VLMEditingContext* c = store->editingContext();
        VLMTask* t = VLMTask::createInboxInEditingContext(c, true);
        t->setName(QStringLiteral("kept"));
        // A refused edit returns false and is not stored. The same key accepts a fitting value
        // straight afterwards, and the save below succeeds because the oversized one never reaches
        // it.
        EXPECT_FALSE(t->setValueForKey(QString(limits.maximumValueLength + 1, QLatin1Char('x')), VLMNamedObjectNote));
        EXPECT_TRUE(t->setValueForKey(QStringLiteral("a note"), VLMNamedObjectNote));
        TDOObject* p = c->insertNewObjectForEntityForName(VLMPerspectiveEntityName);
        // Property lists are held to their depth in the same way: 66 levels are refused, 64 are
        // stored and must come back equal after reopening.
        EXPECT_FALSE(p->setValueForKey(nestedList(limits.maximumPropertyListDepth + 2), VLMPerspectiveSettings));
        EXPECT_TRUE(p->setValueForKey(nestedList(limits.maximumPropertyListDepth), VLMPerspectiveSettings));
        ASSERT_TRUE(store->saveTransaction(nullptr));
    }
    platform::Error error;
    auto reopened = pkg.openReadOnly(false, &error);
    ASSERT_TRUE(reopened) << describe(error);
    const auto tasks = reopened->editingContext()->registeredObjects(VLMTaskEntityName);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(static_cast<VLMTask*>(tasks.front())->note(), QStringLiteral("a note"));
    const auto perspectives = reopened->editingContext()->registeredObjects(VLMPerspectiveEntityName);
    ASSERT_EQ(perspectives.size(), 1u);
    EXPECT_EQ(perspectives.front()->valueForKey(VLMPerspectiveSettings), nestedList(limits.maximumPropertyListDepth));
}

TEST(TransactionLimits, ALongFolderNameIsHeldOnceHoweverManyObjectsAreBelowIt)
{
    // Each hierarchical name below a folder begins with the folder's name; kept
    // as text each would copy it, in memory and in the cache.
    const QString longName(1 << 20, QLatin1Char('f'));
    Package pkg;
    {
        auto store = pkg.create();
        VLMEditingContext* c = store->editingContext();
        auto* folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
        folder->setName(longName);
        // The tree has 81 objects: the long-named folder, 40 folders in it and one project in each
        // of those.
        for (int i = 0; i < 40; ++i) {
            auto* sub = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
            sub->setName(QStringLiteral("sub %1").arg(i));
            sub->setParent(folder);
            VLMProjectInfo::addProjectAtEndOfFolder(sub, c)->task()->setName(QStringLiteral("project %1").arg(i));
        }
        ASSERT_TRUE(store->saveTransaction(nullptr));
    }
    // The names must come out the same with the cache off and on.
    for (bool cache : {false, true}) {
        platform::Error error;
        auto reopened = pkg.open(cache, &error);
        ASSERT_TRUE(reopened) << describe(error);
        for (TDOObject* o : reopened->editingContext()->registeredObjects(VLMProjectInfoEntityName)) {
            auto* p = static_cast<VLMProjectInfo*>(o);
            // A full name joins the names from the outermost folder down with “ : ”, for example
            // the long name, then “sub 3”, then “project 3”.
            EXPECT_EQ(p->task()->hierarchicalName(), longName + QStringLiteral(" : ") + p->folder()->name() + QStringLiteral(" : ")
                                                         + p->task()->name());
        }
        reopened->documentClosed();
        // The name once (as UTF-16), not once for each of the 81 objects that carry it.
        EXPECT_LT(QFileInfo(VLMPackage::cacheDirectory(pkg.path) + QStringLiteral("/snapshot.vlcache")).size(), 3 * 2 * longName.size());
    }
}
