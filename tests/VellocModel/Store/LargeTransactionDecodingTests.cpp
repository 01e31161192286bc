// A transaction file as large as a compaction is decoded in pieces on several
// threads: it must read exactly as the whole file does, and report every fault
// the whole file's decode reports, the same one first.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <map>

namespace {

// Sized so that every large file here passes `piecewiseSize` (16,777,216 bytes), which takes at
// least 420 bytes per operation. `operationText` gives 483 to 491, or about 19.6 million bytes in
// all. Shorten its text or lower this count and the size assertions fail.
constexpr int largeCount = 40000;
// What a file must exceed to be decoded in pieces (16 MB); each large file here does.
constexpr qsizetype piecewiseSize = qsizetype(16) << 20;

// The root element is left open, so whatever is appended must end with `</transaction>`. `version`
// is spliced in unescaped, to let a case ask for a format version other than "1".
QByteArray header(const char* version = "1")
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<transaction xmlns=\"urn:velloc:database:1\" version=\"")
         + version + QByteArrayLiteral("\" id=\"Tlarge00001\" date=\"2026-06-15T12:00:00.000Z\" client=\"test\"><parent id=\"Tparent0001\"/>");
}

// The number goes into both the id and the name; all other text is the same in every operation.
// That lets a small and a large file end in the same bytes.
QByteArray operationText(int i)
{
    return QByteArrayLiteral("<insert entity=\"Task\" id=\"t") + QByteArray::number(i)
         + QByteArrayLiteral("\"><value key=\"name\" type=\"string\">Action ") + QByteArray::number(i)
         + QByteArrayLiteral(" with a name long enough to fill the file as real ones do, and then some more words</value>"
                             "<value key=\"flagged\" type=\"bool\">true</value>"
                             "<value key=\"note\" type=\"string\">What to bring, whom to call, the number of the form and why "
                             "it matters; what to bring, whom to call, the number of the form and why it matters, and "
                             "where the papers are kept, and who has the key to the cupboard they are kept in.</value></insert>");
}

struct Built {
    QByteArray bytes;
    // In file order, which is the order of the keys in `damage`, so `at[k]` belongs to the k-th
    // damaged operation. It is empty when nothing is damaged.
    std::vector<qsizetype> at; // where each damaged operation starts
};

// `count` operations, those at the keys of `damage` replaced by its text.
Built build(int count, const std::map<int, QByteArray>& damage, const char* version = "1")
{
    Built b;
    b.bytes = header(version);
    b.bytes.reserve(qsizetype(count) * 400 + 200);
    for (int i = 0; i < count; ++i) {
        // A key outside 0 to `count` - 1 is never reached: its damage is dropped without a word
        // and gets no entry in `at`.
        auto it = damage.find(i);
        if (it != damage.end())
            b.at.push_back(b.bytes.size());
        b.bytes += it != damage.end() ? it->second : operationText(i);
    }
    // Fifteen bytes with the newline. The truncation test cuts exactly that many to remove the end
    // tag and nothing else.
    b.bytes += QByteArrayLiteral("</transaction>\n");
    return b;
}

struct Decoded {
    bool ok = false;
    VLMTransaction t;
    platform::Error error;
};

Decoded decode(const QByteArray& bytes)
{
    Decoded d;
    // The file name is the same for every decode, so messages from a small and a large file can be
    // compared as whole strings even where they quote it.
    d.ok = VLMTransactionCoding::decode(bytes, QStringLiteral("t.vltx"), &d.t, &d.error);
    return d;
}

// The position is read out of the message text, so it depends on the wording "at byte N". The
// result is -1 when the message has no such part, and callers use that to tell errors with a
// position from those without.
qint64 errorByte(const platform::Error& e)
{
    const auto m = QRegularExpression(QStringLiteral("at byte (\\d+)")).match(e.localizedDescription());
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

void expectSameTransaction(const VLMTransaction& a, const VLMTransaction& b)
{
    EXPECT_EQ(a.identifier, b.identifier);
    EXPECT_EQ(a.parents, b.parents);
    EXPECT_EQ(a.compacts, b.compacts);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.client, b.client);
    // Fatal, because the loop below indexes `b` by the size of `a`. An ASSERT leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(a.operations.size(), b.operations.size());
    for (size_t i = 0; i < a.operations.size(); ++i) {
        const VLMTransactionOperation& x = a.operations[i];
        const VLMTransactionOperation& y = b.operations[i];
        const bool same = x.kind == y.kind && x.entityName == y.entityName && x.identifier == y.identifier && x.values == y.values;
        // Stops at the first operation that differs; a shift by one operation would otherwise
        // print tens of thousands of failures.
        ASSERT_TRUE(same) << "operation " << i << " (" << qPrintable(x.identifier) << " / " << qPrintable(y.identifier) << ")";
    }
}

} // namespace

TEST(LargeTransactionDecoding, ReadsBackWhatWasWrittenInEitherForm)
{
    VLMTransaction t;
    t.identifier = QStringLiteral("Tlarge00001");
    t.date = modeltest::at("2026-06-15T12:00:00.000");
    t.client = QStringLiteral("test");
    t.compacts = QStringList{QStringLiteral("Told0000001"), QStringLiteral("Told0000002")};
    // 72 characters four times over, 288 for each insert. This text supplies most of the size the
    // plain form must reach.
    const QString note = QStringLiteral("What to bring, whom to call, the number of the form and why it matters. ").repeated(4);
    using Kind = VLMTransactionOperation::Kind;
    for (int i = 0; i < largeCount; ++i) {
        // Operation 1234 gets parent t246, and t0 names itself. That does not matter here, as the
        // transaction is only encoded and decoded, never replayed. The carriage return in every
        // 97th name must be written specially, since an XML parser turns a bare one into a line
        // feed.
        const QString id = QStringLiteral("t%1").arg(i);
        // Strings XML cannot carry, references, dates, property lists, and the odd update and delete.
        t.operations.push_back({Kind::Insert, QStringLiteral("Task"), id,
                                {{QStringLiteral("name"), i % 97 == 0 ? QStringLiteral("tab\tcr\r%1").arg(i) : QStringLiteral("Action %1").arg(i)},
                                 {QStringLiteral("note"), note},
                                 {QStringLiteral("parent"), QVariant::fromValue(VLMTransactionReference{QStringLiteral("Task"), QStringLiteral("t%1").arg(i / 5)})},
                                 {QStringLiteral("dateDue"), modeltest::at("2026-06-15T12:00:00.000").addSecs(i)},
                                 {QStringLiteral("rank"), QVariant::fromValue(qint64(i) * 100)},
                                 {QStringLiteral("dateCompleted"), QVariant()}}});
        // True for 500, 1500 and so on up to 39500: forty times, which adds 80 operations to the
        // 40,000 inserts and puts other kinds of element between them.
        if (i % 1000 == 500) {
            t.operations.push_back({Kind::Update, QStringLiteral("Setting"), QStringLiteral("s%1").arg(i),
                                    {{QStringLiteral("valueData"), QVariantMap{{QStringLiteral("k"), QVariantList{1, QStringLiteral("v")}}}}}});
            t.operations.push_back({Kind::Delete, QStringLiteral("Task"), QStringLiteral("gone%1").arg(i), {}});
        }
    }
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        const QByteArray bytes = VLMTransactionCoding::encode(t, compressed);
        // Only the plain form is measured. For the compressed one this compares 0 with -1 and
        // passes, because repetitive text may shrink far below the limit.
        ASSERT_GT(compressed ? 0 : bytes.size(), compressed ? -1 : piecewiseSize);
        Decoded d = decode(bytes);
        ASSERT_TRUE(d.ok) << qPrintable(d.error.localizedDescription());
        expectSameTransaction(d.t, t);
    }
}

TEST(LargeTransactionDecoding, MarkupThatLooksLikeAnOperationReadsAsInTheWholeFile)
{
    // Every operation holds what a cut between operations looks for, in
    // character data and in a comment; now and then a processing instruction.
    const QByteArray inside = QByteArrayLiteral("x</insert><insert entity=\"Task\" id=\"bogus\">y");
    QByteArray bytes = header();
    for (int i = 0; i < largeCount; ++i) {
        bytes += QByteArrayLiteral("<insert entity=\"Task\" id=\"t") + QByteArray::number(i)
               + QByteArrayLiteral("\"><value key=\"name\" type=\"string\"><![CDATA[") + inside
               + QByteArrayLiteral("]]></value><!-- <insert entity=\"Task\" id=\"c\"> --><value key=\"note\" type=\"string\">")
               + QByteArray(300, 'n') + QByteArrayLiteral("</value></insert>");
        // Eight instructions, after operations 2500, 7500 and so on to 37500. They stand between
        // operations, where a piece may begin or end.
        if (i % 5000 == 2500)
            bytes += QByteArrayLiteral("<?velloc note?>");
    }
    bytes += QByteArrayLiteral("</transaction>");
    ASSERT_GT(bytes.size(), piecewiseSize);
    Decoded d = decode(bytes);
    ASSERT_TRUE(d.ok) << qPrintable(d.error.localizedDescription());
    // A cut made at the lookalike text would split a value or yield an extra "bogus" operation, so
    // the count is checked before operations are picked by index.
    ASSERT_EQ(d.t.operations.size(), size_t(largeCount));
    EXPECT_EQ(d.t.parents, QStringList{QStringLiteral("Tparent0001")});
    for (int i : {0, 1, largeCount / 2, largeCount - 1}) {
        const VLMTransactionOperation& op = d.t.operations[size_t(i)];
        EXPECT_EQ(op.identifier, QStringLiteral("t%1").arg(i));
        // Just name and note: the comment between them, with its own `<insert`, must leave no
        // trace.
        ASSERT_EQ(op.values.size(), 2u);
        EXPECT_EQ(op.values[0].second.toString(), QString::fromUtf8(inside));
    }
}

TEST(LargeTransactionDecoding, FaultsAreReportedAsTheWholeFileReportsThem)
{
    // The whole file's decode reports a parse error before any other, and
    // otherwise the first fault in the file; a parse error names its byte.
    const QByteArray badBoolean = QByteArrayLiteral("<insert entity=\"Task\" id=\"tb\"><value key=\"flagged\" type=\"bool\">maybe</value></insert>");
    const QByteArray unknownType = QByteArrayLiteral("<insert entity=\"Task\" id=\"tu\"><value key=\"name\" type=\"strange\">x</value></insert>");
    const QByteArray unknownElement = QByteArrayLiteral("<frobnicate entity=\"Task\" id=\"tf\"/>");
    // Well-formed XML, so the fault is in where the element stands and not in the parsing. The
    // same holds for the unknown element and the stray text.
    const QByteArray nested = QByteArrayLiteral("<insert entity=\"Task\" id=\"tn\"><insert entity=\"Task\" id=\"tm\"/></insert>");
    const QByteArray strayText = QByteArrayLiteral("stray<delete entity=\"Task\" id=\"ts\"/>");
    const QByteArray mismatched = QByteArrayLiteral("<insert entity=\"Task\" id=\"tx\"><value key=\"name\" type=\"string\">a</valu></insert>");
    // Nothing is wrong inside the operation itself. The parser notices the missing `</insert>`
    // only on reaching `</transaction>`, hence `foundAtEnd` in its case.
    const QByteArray unclosed = QByteArrayLiteral("<insert entity=\"Task\" id=\"ty\"><value key=\"name\" type=\"string\">a</value>");
    // The value of `entity` runs on to the quote before tq, so the attribute reads `Task id=` and
    // the bare `tq` after it breaks the syntax.
    const QByteArray openQuote = QByteArrayLiteral("<insert entity=\"Task id=\"tq\"></insert>");
    const QByteArray documentType = QByteArrayLiteral("<!DOCTYPE t [<!ENTITY a \"aaaaaaaa\">]>");
    struct Case {
        const char* name;
        std::vector<QByteArray> damage; // in order, spread over the file
        const char* version = "1";
        bool parseError = false; // where the parse error is: the damage at `parseAt`
        // An index into both `damage` and `Built::at`. With a bad boolean first and a mismatched
        // tag second it is 1: the parse error must win although it comes later in the file.
        size_t parseAt = 0;
        bool foundAtEnd = false; // found at the root's end tag instead
    };
    const std::vector<Case> cases = {
        {"a malformed boolean", {badBoolean}},
        {"a value of an unknown type", {unknownType}},
        {"an unknown element", {unknownElement}},
        {"an operation inside another", {nested}},
        {"text between operations", {strayText}},
        {"the first of two faults", {unknownType, badBoolean}},
        {"a document type declared far into the file", {documentType}},
        {"a document type after another fault", {badBoolean, documentType}},
        {"an end tag that does not match", {mismatched}, "1", true, 0},
        {"an element never closed", {unclosed}, "1", true, 0, true},
        {"an attribute never closed", {openQuote}, "1", true, 0},
        {"a parse error after another fault", {badBoolean, mismatched}, "1", true, 1},
        {"a format version not read", {}, "2"},
        {"a format version not read, and a parse error", {mismatched}, "2", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same faults in a small file (decoded whole) and late in a large one.
        std::map<int, QByteArray> small, large;
        for (size_t k = 0; k < c.damage.size(); ++k) {
            small[int(k) + 1] = c.damage[k];
            // The first fault goes to operation 20000 and the second to 30000. A third would get
            // key 40000, past the end of the file, so a case can hold two at most.
            large[largeCount / 2 + int(k) * (largeCount / 4)] = c.damage[k];
        }
        // Two operations more than there are faults, which leaves an intact one at each end: two
        // faults make four operations, with 1 and 2 damaged.
        const Built s = build(int(c.damage.size()) + 2, small, c.version);
        const Built l = build(largeCount, large, c.version);
        ASSERT_GT(l.bytes.size(), piecewiseSize);
        const Decoded whole = decode(s.bytes);
        const Decoded pieces = decode(l.bytes);
        ASSERT_FALSE(whole.ok);
        ASSERT_FALSE(pieces.ok);
        EXPECT_EQ(pieces.error.code(), whole.error.code());
        EXPECT_EQ(pieces.error.domain(), whole.error.domain());
        // Without a position the messages must match word for word. They can, because the damaged
        // text and its ids are the same in both files.
        if (!c.parseError) {
            EXPECT_EQ(pieces.error.localizedDescription(), whole.error.localizedDescription());
            continue;
        }
        // The same place in the damaged operation, counted from the start of the file.
        ASSERT_GE(errorByte(whole.error), 0) << qPrintable(whole.error.localizedDescription());
        if (c.foundAtEnd) {
            // The end tag lies equally far from the end of both files, but not from the damaged
            // operation, since a different number of operations comes between.
            EXPECT_EQ(l.bytes.size() - errorByte(pieces.error), s.bytes.size() - errorByte(whole.error));
            continue;
        }
        // Taking off the start of the damaged operation leaves the offset within it, equal in both
        // files. A position counted from the start of a piece would fail here.
        EXPECT_EQ(errorByte(pieces.error) - l.at[c.parseAt], errorByte(whole.error) - s.at[c.parseAt])
            << qPrintable(pieces.error.localizedDescription());
    }
}

TEST(LargeTransactionDecoding, ATruncatedOrTrailedFileReadsAsWhole)
{
    // Beyond the last operation's number both files end in the same 400 and more bytes. The
    // changes below that count 15, 200 or 300 bytes back from the end therefore hit the same text
    // in each.
    const Built s = build(3, {});
    const Built l = build(largeCount, {});
    ASSERT_GT(l.bytes.size(), piecewiseSize);
    // Shows that the untouched file decodes, so any failure below comes from the change alone.
    ASSERT_TRUE(decode(l.bytes).ok);
    struct Case {
        const char* name;
        // Returns a changed copy; `s` and `l` serve all cases and must stay as built.
        std::function<QByteArray(const QByteArray&)> change;
    };
    const std::vector<Case> cases = {
        {"cut in the middle of an operation", [](const QByteArray& b) { return b.first(b.size() - 200); }},
        {"cut before the root's end tag", [](const QByteArray& b) { return b.first(b.size() - 15); }},
        {"an element after the root", [](const QByteArray& b) { return b + "<transaction/>"; }},
        {"a zero byte late in the file", [](const QByteArray& b) { QByteArray c = b; c[c.size() - 300] = '\0'; return c; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded whole = decode(c.change(s.bytes));
        const Decoded pieces = decode(c.change(l.bytes));
        // The table does not say which changes are accepted. The small file's result decides, and
        // the large one has to agree with it.
        ASSERT_EQ(pieces.ok, whole.ok);
        if (whole.ok) {
            EXPECT_EQ(pieces.t.operations.size(), size_t(largeCount));
            continue;
        }
        EXPECT_EQ(pieces.error.code(), whole.error.code());
        // Counted from the end, where both were changed alike.
        if (errorByte(whole.error) >= 0)
            EXPECT_EQ(l.bytes.size() - errorByte(pieces.error), s.bytes.size() - errorByte(whole.error))
                << qPrintable(pieces.error.localizedDescription()) << " / " << qPrintable(whole.error.localizedDescription());
        else
            EXPECT_EQ(pieces.error.localizedDescription(), whole.error.localizedDescription());
    }
}
