// The cache lives on disk, so anything may be in it: a crafted snapshot with
// a valid checksum must be refused (and the database rebuilt from its
// transactions) whenever a length, count, date, kind or reference in it is out
// of range, never read, allocate or compute beyond its bytes; so must one
// damaged, cut short, foreign or of an earlier layout, and damage in any of
// the segments a large cache is cut into. And a covered transaction damaged
// in a way its size and modification time do not show is still reported while
// the cache is current.
#include "StoreTestSupport.h"
#include "TestEnvironment.h"

#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Store/VLMSnapshotCache.h"
#include "VellocModel/TesselDataObjects/TDOFetchRequest.h"
#include "VellocModel/VLMErrors.h"

#include <QtEndian>

#include <algorithm>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/types.h>
#include <fcntl.h>

using namespace storetest;

namespace {

QString cachePath(const Package& pkg) { return VLMPackage::cacheDirectory(pkg.path) + QStringLiteral("/snapshot.vlcache"); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every checksum made to fit the bytes again, as an attacker would.
void resum(QByteArray* bytes)
{
    ASSERT_TRUE(VLMResealSnapshot(bytes));
}

void putU32(QByteArray* b, qsizetype at, quint32 v) { qToLittleEndian(v, b->data() + at); }
void putI64(QByteArray* b, qsizetype at, qint64 v) { qToLittleEndian(v, b->data() + at); }

// Where things are in a snapshot, found by walking it as the decoder does:
// the preamble, then in the header the covered transactions, the schema, the
// table of objects and the segment table; each object's values in the
// segments (by the model's attribute types) and the derived values after them.
struct Layout {
    static constexpr qsizetype preamble = 48;
    static constexpr qsizetype headerLengthAt = 16, headerHashAt = 24, summariesLengthAt = 32, summariesHashAt = 40;
    qsizetype headerLength = 0;
    qsizetype coveredCount = 0;
    std::vector<qsizetype> parentCounts; // per covered transaction
    std::vector<qsizetype> firstParent;  // its first parent's string, or -1
    qsizetype firstAttributeType = 0;
    qsizetype objectCount = 0;
    std::vector<qsizetype> entityBytes;
    std::vector<QString> identifiers;
    std::vector<const TDOEntity*> entities;
    qsizetype segmentCount = 0;
    std::vector<qsizetype> segmentEntries; // each segment's count of objects, then its length, its text's code units and hash
    qsizetype values0 = 0;                 // the first segment's first byte
    std::map<std::pair<QString, int>, qsizetype> values; // (identifier, attribute) → offset of the value
    std::map<std::pair<QString, int>, qsizetype> folds;  // a name's or note's folded kind byte
    qsizetype summaries = 0;

    explicit Layout(const QByteArray& b, const TDOModel* model)
    {
        headerLength = qsizetype(qFromLittleEndian<qint64>(b.constData() + headerLengthAt));
        qsizetype p = preamble;
        auto u32 = [&] { const quint32 v = qFromLittleEndian<quint32>(b.constData() + p); p += 4; return v; };
        auto str = [&] { const quint32 n = u32(); const QString s(reinterpret_cast<const QChar*>(b.constData() + p), n); p += 2 * n; return s; };
        coveredCount = p;
        for (quint32 i = 0, n = u32(); i < n; ++i) {
            str();
            str();
            p += 16; // size, checksum
            parentCounts.push_back(p);
            const quint32 parents = u32();
            firstParent.push_back(parents ? p : -1);
            for (quint32 k = 0; k < parents; ++k)
                str();
        }
        for (quint32 e = 0, n = u32(); e < n; ++e) {
            str();
            for (quint32 a = 0, m = u32(); a < m; ++a) {
                str();
                if (!firstAttributeType)
                    firstAttributeType = p;
                ++p;
            }
        }
        objectCount = p;
        const quint32 count = u32();
        for (quint32 i = 0; i < count; ++i) {
            entityBytes.push_back(p);
            entities.push_back(model->entities()[size_t(quint8(b[p++]))].get());
            identifiers.push_back(str());
        }
        segmentCount = p;
        for (quint32 i = 0, n = u32(); i < n; ++i) {
            segmentEntries.push_back(p);
            p += 28;
        }
        EXPECT_EQ(p, preamble + headerLength) << "the header ends with the segment table";
        values0 = p;
        // A text: its length, the top bit set for one byte a character (Latin-1), else UTF-16.
        auto text = [&] {
            const quint32 word = qFromLittleEndian<quint32>(b.constData() + p);
            p += 4 + ((word & 0x80000000u) ? qsizetype(word & 0x7FFFFFFFu) : 2 * qsizetype(word));
        };
        for (quint32 i = 0; i < count; ++i) {
            const quint8 n = quint8(b[p++]);
            const QString& entity = entities[i]->name();
            const bool named = entity == VLMTaskEntityName || entity == VLMFolderEntityName || entity == VLMContextEntityName;
            for (quint8 k = 0; k < n; ++k) {
                const int index = quint8(b[p++]);
                values[{identifiers[i], index}] = p;
                switch (entities[i]->attribute(index).type) {
                case TDOAttributeType::String:
                    text();
                    if (named && (index == VLMNamedObject::NameIndex || index == VLMNamedObject::NoteIndex)) {
                        folds[{identifiers[i], index}] = p;
                        if (quint8(b[p++]) == 2) // the folded text follows
                            text();
                    }
                    break;
                case TDOAttributeType::PropertyList: p += 4 + qsizetype(qFromLittleEndian<quint32>(b.constData() + p)); break;
                case TDOAttributeType::Boolean: p += 1; break;
                case TDOAttributeType::Reference: p += 4; break;
                default: p += 8; break;
                }
            }
        }
        summaries = p;
        EXPECT_EQ(b.size() - summaries, qFromLittleEndian<qint64>(b.constData() + summariesLengthAt))
            << "the derived values follow the segments and end the file";
    }
    qsizetype value(const QString& id, int index) const
    {
        auto it = values.find({id, index});
        EXPECT_NE(it, values.end()) << id.toStdString() << " has no value " << index;
        return it == values.end() ? 0 : it->second;
    }
    qsizetype fold(const QString& id, int index) const
    {
        auto it = folds.find({id, index});
        EXPECT_NE(it, folds.end()) << id.toStdString() << " has no folded text " << index;
        return it == folds.end() ? 0 : it->second;
    }
    quint32 ordinal(const QString& id) const { return quint32(std::find(identifiers.begin(), identifiers.end(), id) - identifiers.begin()); }
};

// The first offset of the eight bytes of `ms` at or after `from`.
qsizetype findTime(const QByteArray& b, qint64 ms, qsizetype from)
{
    char pattern[8];
    qToLittleEndian(ms, pattern);
    return b.indexOf(QByteArray(pattern, 8), from);
}

// The objects the cases change, by identifier (they outlive the store that made them).
struct Objects {
    QString milk, folder, link, setting, attachment;
    QDateTime due;
};

// Two transactions: a project with a dated, flagged, tagged action in a
// folder, a setting holding a property list and an attachment; then an edit.
Objects build(VLMEditingContext* c, const QDateTime& now, VLMXMLDataStore* store)
{
    auto* folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
    folder->setName(QStringLiteral("Café Home")); // its folded text differs from it
    VLMTask* project = VLMProjectInfo::addProjectAtEndOfFolder(folder, c)->task();
    project->setName("Errands");
    VLMTask* milk = VLMTask::createActionInParent(project, c);
    milk->setName("Buy milk");
    const QDateTime due = now.addDays(3).addMSecs(123);
    milk->setDateDue(due);
    milk->setFlagged(true);
    auto* tag = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
    tag->setName("Calls");
    milk->addTags({tag});
    TDOObject* link = c->registeredObjects(VLMTaskToTagEntityName).front();
    auto* setting = static_cast<VLMSetting*>(c->insertNewObjectForEntityForName(VLMSettingEntityName, QStringLiteral("Crafted")));
    setting->setValue(QVariantMap{{QStringLiteral("unique-key"), QVariantList{1, QStringLiteral("two"), 3.5}}});
    TDOObject* attachment = c->insertNewObjectForEntityForName(VLMAttachmentEntityName);
    EXPECT_TRUE(attachment->setValueForKey(QStringLiteral("report.pdf"), VLMAttachmentName));
    EXPECT_TRUE(attachment->setValueForKey(TDOObject::referenceVariant(milk), VLMAttachmentOwner));
    c->processPendingChanges();
    EXPECT_TRUE(store->saveTransaction(nullptr));
    project->setNote("second save");
    c->processPendingChanges();
    EXPECT_TRUE(store->saveTransaction(nullptr));
    return Objects{milk->persistentIdentifier(), folder->persistentIdentifier(), link->persistentIdentifier(),
                   setting->persistentIdentifier(), attachment->persistentIdentifier(), due};
}

} // namespace

// Every crafted snapshot below has its checksum recomputed. Each is refused by
// the decoder itself (the entry point a fuzzer drives), and opening rebuilds
// from the transactions: exactly their content and derived values, and a
// fresh cache that the next open uses.
TEST(SnapshotCacheDamage, CraftedSnapshotsAreRefusedAndRebuilt)
{
    Package pkg;
    Objects o;
    QByteArray pristine;
    std::unique_ptr<Layout> layout;
    {
        auto store = pkg.create();
        o = build(store->editingContext(), pkg.clock.now, store.get());
        ASSERT_TRUE(store->writeCache(nullptr));
        pristine = readAll(cachePath(pkg));
        layout = std::make_unique<Layout>(pristine, store->editingContext()->model());
        // The walk found what the cases below change: the action's name where
        // its value is, and its due date again among the derived values.
        const qsizetype name = layout->value(o.milk, VLMTask::NameIndex);
        ASSERT_EQ(qFromLittleEndian<quint32>(pristine.constData() + name), 0x80000000u | 8u); // Latin-1, 8 characters
        ASSERT_EQ(QString::fromLatin1(pristine.constData() + name + 4, 8), QStringLiteral("Buy milk"));
        ASSERT_EQ(quint8(pristine[layout->fold(o.milk, VLMTask::NameIndex)]), 0u) << "ASCII: folded by lower-casing";
        const qsizetype folded = layout->fold(o.folder, VLMFolder::NameIndex);
        ASSERT_EQ(quint8(pristine[folded]), 2u) << "its own folded text follows";
        ASSERT_EQ(QString::fromLatin1(pristine.constData() + folded + 5, 9), QStringLiteral("cafe home"));
        ASSERT_GT(findTime(pristine, o.due.toMSecsSinceEpoch(), layout->summaries), 0);
        ASSERT_NE(std::count_if(layout->firstParent.begin(), layout->firstParent.end(), [](qsizetype p) { return p >= 0; }), 0);

        struct Case {
            const char* what;
            std::function<void(QByteArray*)> craft;
        };
        const Layout& L = *layout;
        const qint64 year10000 = QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        const Case cases[] = {
            {"covered transactions: a count far beyond the bytes", [&](QByteArray* b) { putU32(b, L.coveredCount, 0xFFFFFFFFu); }},
            {"a transaction's parents: a count far beyond the bytes",
             [&](QByteArray* b) { putU32(b, L.parentCounts[0], 0x40000000u); }},
            {"a parent that is not covered", [&](QByteArray* b) {
                 const qsizetype at = *std::find_if(L.firstParent.begin(), L.firstParent.end(), [](qsizetype p) { return p >= 0; });
                 (*b)[at + 4] = char((*b)[at + 4] ^ 0x01); // one letter of its identifier
             }},
            {"an attribute type the model does not have", [&](QByteArray* b) { (*b)[L.firstAttributeType] = char(0x2A); }},
            {"objects: a count far beyond the bytes", [&](QByteArray* b) { putU32(b, L.objectCount, 0xFFFFFFF0u); }},
            {"segments: a count far beyond the bytes", [&](QByteArray* b) { putU32(b, L.segmentCount, 0xFFFFFFF0u); }},
            {"a segment holding one object more than there are", [&](QByteArray* b) {
                 putU32(b, L.segmentEntries[0], qFromLittleEndian<quint32>(b->constData() + L.segmentEntries[0]) + 1);
             }},
            {"a segment without objects", [&](QByteArray* b) { putU32(b, L.segmentEntries[0], 0); }},
            {"a segment a byte longer than the values", [&](QByteArray* b) {
                 putI64(b, L.segmentEntries[0] + 4, qFromLittleEndian<qint64>(b->constData() + L.segmentEntries[0] + 4) + 1);
             }},
            {"a segment claiming a negative length", [&](QByteArray* b) { putI64(b, L.segmentEntries[0] + 4, -1); }},
            // Its strings' text goes into one block of the size it claims: exactly what they take.
            {"a segment's text claimed a code unit short", [&](QByteArray* b) {
                 putI64(b, L.segmentEntries[0] + 12, qFromLittleEndian<qint64>(b->constData() + L.segmentEntries[0] + 12) - 1);
             }},
            {"a segment's text claimed a code unit long", [&](QByteArray* b) {
                 putI64(b, L.segmentEntries[0] + 12, qFromLittleEndian<qint64>(b->constData() + L.segmentEntries[0] + 12) + 1);
             }},
            {"a segment's text claimed larger than its bytes", [&](QByteArray* b) {
                 putI64(b, L.segmentEntries[0] + 12, qFromLittleEndian<qint64>(b->constData() + L.segmentEntries[0] + 4) + 1);
             }},
            {"a segment's text claimed negative", [&](QByteArray* b) { putI64(b, L.segmentEntries[0] + 12, -2); }},
            {"the derived values claimed a byte shorter", [&](QByteArray* b) {
                 putI64(b, Layout::summariesLengthAt, qFromLittleEndian<qint64>(b->constData() + Layout::summariesLengthAt) - 1);
             }},
            {"an entity byte beyond the model", [&](QByteArray* b) { (*b)[L.entityBytes[3]] = char(0xEE); }},
            {"a string longer than the snapshot",
             [&](QByteArray* b) { putU32(b, L.value(o.milk, VLMTask::NameIndex), 0x7FFFFFFFu); }},
            {"a Latin-1 string longer than the snapshot",
             [&](QByteArray* b) { putU32(b, L.value(o.milk, VLMTask::NameIndex), 0xFFFFFFFFu); }},
            {"a name's folded text longer than the snapshot",
             [&](QByteArray* b) { putU32(b, L.fold(o.folder, VLMFolder::NameIndex) + 1, 0x80000000u | 0x7FFFFFF0u); }},
            {"a folded kind that does not exist", [&](QByteArray* b) { (*b)[L.fold(o.milk, VLMTask::NameIndex)] = char(3); }},
            {"a name said to be ASCII that is not", [&](QByteArray* b) {
                 (*b)[L.value(o.milk, VLMTask::NameIndex) + 4] = char(0xC9); // “Éuy milk”: lower-casing would not fold it
             }},
            {"a property list longer than the snapshot",
             [&](QByteArray* b) { putU32(b, L.value(o.setting, VLMSetting::ValueIndex), 0xFFFFFFF0u); }},
            {"a dictionary claiming 2^31 entries",
             [&](QByteArray* b) { putU32(b, L.value(o.setting, VLMSetting::ValueIndex) + 5, 0x80000000u); }},
            {"an array claiming more elements than there are bytes", [&](QByteArray* b) {
                 // After the dictionary's tag, count and key ("unique-key"), the array's tag and count.
                 const qsizetype array = L.value(o.setting, VLMSetting::ValueIndex) + 4 + 1 + 4 + 4 + 2 * 10;
                 ASSERT_EQ(quint8((*b)[array]), 2u);
                 putU32(b, array + 1, 0x7FFFFFFFu);
             }},
            {"a property-list kind that does not exist",
             [&](QByteArray* b) { (*b)[L.value(o.setting, VLMSetting::ValueIndex) + 4] = char(0x63); }},
            {"a property list that ends before its bytes do", [&](QByteArray* b) {
                 // The dictionary's one entry read as none: the array after it is left over.
                 putU32(b, L.value(o.setting, VLMSetting::ValueIndex) + 5, 0);
             }},
            {"a boolean that is neither", [&](QByteArray* b) { (*b)[L.value(o.milk, VLMTask::FlaggedIndex)] = char(2); }},
            {"a stored date in the year 10000",
             [&](QByteArray* b) { putI64(b, L.value(o.milk, VLMTask::DateDueIndex), year10000); }},
            {"a stored date at the end of time",
             [&](QByteArray* b) { putI64(b, L.value(o.milk, VLMTask::DateDueIndex), std::numeric_limits<qint64>::max()); }},
            {"a derived date at the end of time", [&](QByteArray* b) {
                 const qsizetype at = findTime(*b, o.due.toMSecsSinceEpoch(), L.summaries);
                 ASSERT_GT(at, 0);
                 putI64(b, at, std::numeric_limits<qint64>::max() - 1);
             }},
            {"an attribute index beyond the entity", [&](QByteArray* b) { (*b)[L.value(o.milk, VLMTask::NameIndex) - 1] = char(200); }},
            {"attribute indexes out of order", [&](QByteArray* b) { (*b)[L.value(o.milk, VLMTask::DateDueIndex) - 1] = char(0); }},
            {"a reference to an object that does not exist",
             [&](QByteArray* b) { putU32(b, L.value(o.link, VLMTaskToTag::TaskIndex), quint32(L.identifiers.size() + 3)); }},
            {"a reference to an object of the wrong entity",
             [&](QByteArray* b) { putU32(b, L.value(o.milk, VLMTask::ParentIndex), L.ordinal(o.folder)); }},
            {"a reference making an action its own ancestor",
             [&](QByteArray* b) { putU32(b, L.value(o.milk, VLMTask::ParentIndex), L.ordinal(o.milk)); }},
            // Identifiers are written into XML attributes by the next compaction.
            {"an object identifier holding U+0000",
             [&](QByteArray* b) { qToLittleEndian<quint16>(0, b->data() + L.entityBytes[3] + 5); }},
            {"an object identifier holding a tab",
             [&](QByteArray* b) { qToLittleEndian<quint16>(9, b->data() + L.entityBytes[3] + 5); }},
            {"an object identifier holding a lone surrogate",
             [&](QByteArray* b) { qToLittleEndian<quint16>(0xDD34, b->data() + L.entityBytes[3] + 5); }},
            {"an attachment name that leaves its folder", [&](QByteArray* b) {
                 const qsizetype at = L.value(o.attachment, VLMAttachment::NameIndex) + 4; // Latin-1
                 for (int k = 0; k < 3; ++k)
                     (*b)[at + k] = "../"[k];
             }},
        };

        // The control: recomputing the checksum alone changes nothing.
        QByteArray same = pristine;
        resum(&same);
        ASSERT_EQ(same, pristine);
        store.reset();

        const QVariantMap contents = databaseContents(pkg.openReadOnly(false)->editingContext());
        const QVariantMap derived = allDerivedValues(pkg.openReadOnly(false)->editingContext());
        {
            // And the snapshot as written opens from the cache: what refuses the
            // crafted ones below is what each changes.
            writeAll(cachePath(pkg), same);
            VLMDataStoreAttachStatus status;
            auto opened = pkg.open(true, nullptr, &status);
            ASSERT_TRUE(opened);
            ASSERT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
            ASSERT_EQ(databaseContents(opened->editingContext()), contents);
        }
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            QByteArray crafted = pristine;
            k.craft(&crafted);
            ASSERT_NE(crafted, pristine);
            resum(&crafted);
            {
                VLMEditingContext context;
                context.beginLoading();
                EXPECT_FALSE(VLMDecodeSnapshot(crafted, &context));
            }
            writeAll(cachePath(pkg), crafted);
            VLMDataStoreAttachStatus status;
            auto opened = pkg.open(true, nullptr, &status);
            ASSERT_TRUE(opened);
            EXPECT_EQ(status, VLMDataStoreAttachStatus::RebuiltFromTransactions);
            EXPECT_EQ(databaseContents(opened->editingContext()), contents);
            EXPECT_EQ(allDerivedValues(opened->editingContext()), derived);
            opened.reset();
            // The rebuild wrote a sound cache again.
            auto again = pkg.open(true, nullptr, &status);
            ASSERT_TRUE(again);
            EXPECT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
            EXPECT_EQ(databaseContents(again->editingContext()), contents);
        }
    }
}

// Property lists of every kind come back from the cache as a rebuild reads
// them from the transaction (a hash as a dictionary, a string list as an
// array, integers as 64 bits), nested as deep as a transaction may nest them.
TEST(SnapshotCacheDamage, PropertyListsFromTheCacheEqualThoseOfARebuild)
{
    Package pkg;
    QVariant deep = QStringLiteral("bottom");
    for (int i = 0; i < 63; ++i)
        deep = QVariantList{deep};
    const QVariantMap value{
        {QStringLiteral("hash"), QVariantHash{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("\u0001\uFFFF")}}},
        {QStringLiteral("strings"), QStringList{QStringLiteral("x"), QString()}},
        {QStringLiteral("numbers"), QVariantList{int(-7), uint(7), qint64(1) << 60, 2.5f, -0.0, true, false}},
        {QStringLiteral("date"), pkg.clock.now.addMSecs(1)},
        {QStringLiteral("data"), QByteArray("\0\xff", 2)},
        {QStringLiteral("deep"), deep},
        {QStringLiteral("empty"), QVariantMap()},
    };
    {
        auto store = pkg.create();
        auto* s = static_cast<VLMSetting*>(store->editingContext()->insertNewObjectForEntityForName(VLMSettingEntityName, "Mixed"));
        s->setValue(value);
        ASSERT_TRUE(store->saveTransaction(nullptr));
        store->documentClosed();
    }
    VLMDataStoreAttachStatus status;
    auto cached = pkg.open(true, nullptr, &status);
    ASSERT_TRUE(cached);
    EXPECT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
    auto cold = pkg.openReadOnly(false);
    ASSERT_TRUE(cold);
    const QVariant fromCache = cached->editingContext()->objectWithPersistentIdentifier(VLMSettingEntityName, "Mixed")->storedValue(VLMSetting::ValueIndex);
    const QVariant rebuilt = cold->editingContext()->objectWithPersistentIdentifier(VLMSettingEntityName, "Mixed")->storedValue(VLMSetting::ValueIndex);
    EXPECT_EQ(fromCache, rebuilt);
    EXPECT_EQ(fromCache.toMap().value("hash").metaType(), QMetaType::fromType<QVariantMap>());
    EXPECT_EQ(fromCache.toMap().value("strings").metaType(), QMetaType::fromType<QVariantList>());
    EXPECT_EQ(fromCache.toMap().value("numbers").toList().at(1).metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(databaseContents(cached->editingContext()), databaseContents(cold->editingContext()));
}

// A covered transaction whose bytes changed while its size and modification
// time did not: the open notices it although the cache is current, and fails
// with the error a rebuild gives, or rebuilds when the file still reads. A file
// that only was touched keeps the cache; one that became a FIFO never blocks.
TEST(SnapshotCacheDamage, ACoveredTransactionChangedInPlaceIsNoticed)
{
    enum class Expect { Error, RebuiltWithTheChange, Cached };
    struct Case {
        const char* what;
        bool compressed;
        std::function<void(const QString& file)> damage;
        Expect expect;
        bool keepsSignature;
    };
    auto patch = [](const QString& file, const std::function<void(QByteArray*)>& change) {
        QByteArray bytes = readAll(file);
        change(&bytes);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)); // in place: no truncation, no new inode
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    const Case cases[] = {
        {"a flipped byte in a compressed file", true,
         [&](const QString& file) { patch(file, [](QByteArray* b) { (*b)[b->size() / 2] = char((*b)[b->size() / 2] ^ 0x10); }); },
         Expect::Error, true},
        {"a broken tag in the XML", false,
         [&](const QString& file) { patch(file, [](QByteArray* b) { (*b)[b->indexOf("<update")] = '('; }); }, Expect::Error, true},
        {"a changed letter that still reads", false,
         [&](const QString& file) { patch(file, [](QByteArray* b) { (*b)[b->indexOf("second save")] = 'S'; }); },
         Expect::RebuiltWithTheChange, true},
        {"only the modification time changed", false,
         [](const QString& file) {
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 5}};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
         },
         Expect::Cached, false},
        {"the file became a FIFO", false,
         [](const QString& file) {
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
         },
         Expect::Error, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Package pkg;
        {
            auto store = pkg.create();
            store->setCompressesTransactions(k.compressed);
            VLMTask* t = VLMTask::createInboxInEditingContext(store->editingContext(), true);
            t->setName("one");
            pkg.clock.now = pkg.clock.now.addSecs(1); // file names sort by date: the last is the second save
            ASSERT_TRUE(store->saveTransaction(nullptr));
            pkg.clock.now = pkg.clock.now.addSecs(1);
            t->setNote("second save");
            ASSERT_TRUE(store->saveTransaction(nullptr));
            store->documentClosed(); // the cache now covers every transaction
        }
        {
            VLMDataStoreAttachStatus status;
            ASSERT_TRUE(pkg.open(true, nullptr, &status));
            ASSERT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
        }
        const QString file = VLMPackage::transactionsDirectory(pkg.path) + QLatin1Char('/') + transactionFiles(pkg.path).last();
        struct stat before{}, after{};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
        k.damage(file);
        if (k.keepsSignature) {
            // Put the modification time back to the nanosecond: size and time tell nothing.
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
            ASSERT_EQ(after.st_size, before.st_size);
            ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        }
        platform::Error error;
        VLMDataStoreAttachStatus status;
        auto store = pkg.open(true, &error, &status);
        switch (k.expect) {
        case Expect::Error: {
            EXPECT_EQ(store, nullptr);
            EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorCorruptTransaction)) << error.debugDescription().toStdString();
            EXPECT_TRUE(error.localizedDescription().contains(file)) << error.localizedDescription().toStdString();
            // The same error as a rebuild from the transactions alone.
            platform::Error rebuildError;
            EXPECT_EQ(pkg.open(false, &rebuildError), nullptr);
            EXPECT_EQ(rebuildError.localizedDescription(), error.localizedDescription());
            break;
        }
        case Expect::RebuiltWithTheChange: {
            ASSERT_TRUE(store) << error.debugDescription().toStdString();
            EXPECT_EQ(status, VLMDataStoreAttachStatus::RebuiltFromTransactions);
            auto* t = static_cast<VLMTask*>(store->editingContext()->registeredObjects(VLMTaskEntityName).front());
            EXPECT_EQ(t->note(), QStringLiteral("Second save"));
            store.reset();
            auto cold = pkg.openReadOnly(false);
            auto cached = pkg.open(true, nullptr, &status);
            ASSERT_TRUE(cold && cached);
            EXPECT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
            EXPECT_EQ(databaseContents(cached->editingContext()), databaseContents(cold->editingContext()));
            break;
        }
        case Expect::Cached:
            ASSERT_TRUE(store) << error.debugDescription().toStdString();
            EXPECT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
            break;
        }
    }
}

// Damage as a disk, a copy or another program leaves it, checksums and all
// untouched: a flipped byte in each part, the file cut short at several
// points, another version, a wrong checksum, a file that is not a cache.
// Each is refused by the decoder and by the open, which rebuilds exactly the
// database from its transactions and writes a cache the next open takes.
TEST(SnapshotCacheDamage, DamagedTruncatedAndForeignCachesAreRebuilt)
{
    Package pkg;
    QByteArray pristine;
    std::unique_ptr<Layout> layout;
    {
        auto store = pkg.create();
        build(store->editingContext(), pkg.clock.now, store.get());
        ASSERT_TRUE(store->writeCache(nullptr));
        pristine = readAll(cachePath(pkg));
        layout = std::make_unique<Layout>(pristine, store->editingContext()->model());
    }
    const Layout& L = *layout;
    const QVariantMap contents = databaseContents(pkg.openReadOnly(false)->editingContext());
    const QVariantMap derived = allDerivedValues(pkg.openReadOnly(false)->editingContext());
    auto flip = [](qsizetype at) { return [at](QByteArray* b) { (*b)[at] = char((*b)[at] ^ 0x04); }; };
    auto cut = [](qsizetype size) { return [size](QByteArray* b) { b->truncate(size); }; };
    struct Case {
        const char* what;
        std::function<void(QByteArray*)> damage;
    };
    const qsizetype middleOfValues = (L.values0 + L.summaries) / 2;
    const Case cases[] = {
        {"a flipped byte in the magic", flip(3)},
        {"the previous version", [](QByteArray* b) { putU32(b, 8, 6); }},
        {"a version from the future", [](QByteArray* b) { putU32(b, 8, 8); }},
        {"a flipped byte in the preamble's zero word", flip(13)},
        {"a flipped byte in the header's length", flip(Layout::headerLengthAt)},
        {"a flipped byte in the header's checksum", flip(Layout::headerHashAt + 7)},
        {"a flipped byte in the derived values' checksum", flip(Layout::summariesHashAt)},
        {"a flipped byte in the covered transactions", flip(L.coveredCount + 6)},
        {"a flipped byte in the schema", flip(L.firstAttributeType - 1)},
        {"a flipped byte in the table of objects", flip(L.entityBytes[1] + 6)},
        {"a flipped byte in the segment table", flip(L.segmentEntries[0] + 12)},
        {"a flipped byte in the values", flip(middleOfValues)},
        {"a flipped byte in the last value", flip(L.summaries - 1)},
        {"a flipped byte in the derived values", flip((L.summaries + pristine.size()) / 2)},
        {"a flipped byte at the very end", flip(pristine.size() - 1)},
        {"a byte more at the end", [](QByteArray* b) { b->append('\0'); }},
        {"empty", cut(0)},
        {"cut within the preamble", cut(20)},
        {"cut after the preamble", cut(Layout::preamble)},
        {"cut within the header", cut(Layout::preamble + L.headerLength / 2)},
        {"cut after the header", cut(L.values0)},
        {"cut within the values", cut(middleOfValues)},
        {"cut before the derived values", cut(L.summaries)},
        {"cut a byte short", cut(pristine.size() - 1)},
        {"a foreign file", [](QByteArray* b) { *b = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'x'); }},
        {"zeros of the cache's size", [](QByteArray* b) { b->fill('\0'); }},
        {"the magic alone", [](QByteArray* b) { b->truncate(8); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QByteArray damaged = pristine;
        k.damage(&damaged);
        ASSERT_NE(damaged, pristine);
        {
            VLMEditingContext context;
            context.beginLoading();
            EXPECT_FALSE(VLMDecodeSnapshot(damaged, &context));
        }
        writeAll(cachePath(pkg), damaged);
        VLMDataStoreAttachStatus status;
        auto opened = pkg.open(true, nullptr, &status);
        ASSERT_TRUE(opened);
        EXPECT_EQ(status, VLMDataStoreAttachStatus::RebuiltFromTransactions);
        EXPECT_EQ(databaseContents(opened->editingContext()), contents);
        EXPECT_EQ(allDerivedValues(opened->editingContext()), derived);
        opened.reset();
        auto again = pkg.open(true, nullptr, &status);
        ASSERT_TRUE(again);
        EXPECT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
        EXPECT_EQ(databaseContents(again->editingContext()), contents);
        EXPECT_EQ(readAll(cachePath(pkg)).left(12), pristine.left(12)) << "the rewritten cache is of this layout";
    }
}

// A database with more values than one segment holds: its cache is cut into
// segments, decoded on several threads, and opens as a rebuild does; damage
// in a later segment (a flipped byte, or a crafted value with its checksum
// made to fit) refuses the whole cache.
TEST(SnapshotCacheDamage, ACacheInSeveralSegmentsOpensAndRefusesDamageInAnyOfThem)
{
    Package pkg;
    QStringList ids;
    {
        auto store = pkg.create();
        VLMEditingContext* c = store->editingContext();
        auto* tag = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
        tag->setName("Long reads");
        VLMTask* project = VLMProjectInfo::addProjectAtEndOfFolder(nullptr, c)->task();
        project->setName("Notes");
        for (int i = 0; i < 48; ++i) {
            VLMTask* t = VLMTask::createActionInParent(project, c);
            t->setName(QStringLiteral("Action %1").arg(i));
            // About 80 KB of UTF-16 each: several segments of values in all.
            t->setNote(QStringLiteral("%1 ").arg(i).repeated(10000));
            t->setDateDue(pkg.clock.now.addDays(i - 10));
            t->setFlagged(i % 3 == 0);
            if (i % 2)
                t->addTags({tag});
            ids << t->persistentIdentifier();
        }
        c->processPendingChanges();
        ASSERT_TRUE(store->saveTransaction(nullptr));
        store->documentClosed();
    }
    const QByteArray pristine = readAll(cachePath(pkg));
    auto cold = pkg.openReadOnly(false);
    const Layout layout(pristine, cold->editingContext()->model());
    ASSERT_GE(layout.segmentEntries.size(), 3u);
    const QVariantMap contents = databaseContents(cold->editingContext());
    const QVariantMap derived = allDerivedValues(cold->editingContext());
    {
        VLMDataStoreAttachStatus status;
        auto cached = pkg.open(true, nullptr, &status);
        ASSERT_TRUE(cached);
        EXPECT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
        EXPECT_EQ(databaseContents(cached->editingContext()), contents);
        EXPECT_EQ(allDerivedValues(cached->editingContext()), derived);
    }
    // The due date written last lies in a later segment than the first.
    qsizetype lastDue = 0;
    for (const QString& id : ids)
        lastDue = std::max(lastDue, layout.value(id, VLMTask::DateDueIndex));
    const qsizetype firstSegmentEnd = layout.values0 + qFromLittleEndian<qint64>(pristine.constData() + layout.segmentEntries[0] + 4);
    ASSERT_GE(lastDue, firstSegmentEnd);
    const qint64 year10000 = QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    struct Case {
        const char* what;
        std::function<void(QByteArray*)> damage;
    };
    const Case cases[] = {
        {"a flipped byte in a later segment", [&](QByteArray* b) { (*b)[lastDue + 3] = char((*b)[lastDue + 3] ^ 0x20); }},
        {"a flipped byte in the second segment", [&](QByteArray* b) {
             const qsizetype at = layout.values0 + qFromLittleEndian<qint64>(b->constData() + layout.segmentEntries[0] + 4) + 100;
             (*b)[at] = char((*b)[at] ^ 0x01);
         }},
        {"a date in the year 10000 in a later segment, resealed", [&](QByteArray* b) {
             putI64(b, lastDue, year10000);
             resum(b);
         }},
        {"the first segment claiming the second's first object, resealed", [&](QByteArray* b) {
             // The same bytes cut differently: the first segment's objects run past its end.
             const qsizetype first = layout.segmentEntries[0], second = layout.segmentEntries[1];
             putU32(b, first, qFromLittleEndian<quint32>(b->constData() + first) + 1);
             putU32(b, second, qFromLittleEndian<quint32>(b->constData() + second) - 1);
             resum(b);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QByteArray damaged = pristine;
        k.damage(&damaged);
        ASSERT_NE(damaged, pristine);
        {
            VLMEditingContext context;
            context.beginLoading();
            EXPECT_FALSE(VLMDecodeSnapshot(damaged, &context));
        }
        writeAll(cachePath(pkg), damaged);
        VLMDataStoreAttachStatus status;
        auto opened = pkg.open(true, nullptr, &status);
        ASSERT_TRUE(opened);
        EXPECT_EQ(status, VLMDataStoreAttachStatus::RebuiltFromTransactions);
        EXPECT_EQ(databaseContents(opened->editingContext()), contents);
        EXPECT_EQ(allDerivedValues(opened->editingContext()), derived);
    }
}

// Packages whose cache was written in an earlier layout, each by the release
// that wrote it into its fixture (the same two transactions): version 4
// (CRC-32 checksums, the file read whole), version 5 (UTF-16 strings, no
// folded text for search) and version 6 (no count of the strings' text per
// segment). Each opens by rebuilding from its transactions,
// and the cache is written again in the current layout, which the next open
// takes, with the same contents and the same search results.
TEST(SnapshotCacheDamage, CachesOfEarlierLayoutsAreIgnoredAndRewritten)
{
    const struct {
        const char* fixture;
        quint32 version;
    } layouts[] = {{"previous-cache-layout.vldb", 4}, {"cache-layout-5.vldb", 5}, {"cache-layout-6.vldb", 6}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.fixture);
        QTemporaryDir dir;
        const QString fixture = velloc::test::sourceDir() + QStringLiteral("/tests/VellocModel/Store/fixtures/") + QLatin1String(layout.fixture);
        const QString path = dir.path() + QStringLiteral("/Velloc.vldb");
        for (const QString& sub : {QString(), QStringLiteral("/transactions"), QStringLiteral("/cache")}) {
            ASSERT_TRUE(QDir().mkpath(path + sub));
            for (const QString& name : QDir(fixture + sub).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(fixture + sub + QLatin1Char('/') + name, path + sub + QLatin1Char('/') + name));
        }
        const QByteArray previous = readAll(path + QStringLiteral("/cache/snapshot.vlcache"));
        ASSERT_EQ(previous.left(8), QByteArray("VLMCACHE"));
        ASSERT_EQ(qFromLittleEndian<quint32>(previous.constData() + 8), layout.version);
        {
            VLMEditingContext context;
            context.beginLoading();
            EXPECT_FALSE(VLMDecodeSnapshot(previous, &context));
        }
        auto open = [&](VLMDataStoreAttachStatus* status) {
            auto store = std::make_unique<VLMXMLDataStore>();
            platform::Error error;
            EXPECT_TRUE(store->attachToExistingFileAtAbsoluteURL(path, true, status, &error)) << error.debugDescription().toStdString();
            return store;
        };
        auto search = [](VLMEditingContext* c, const QString& query) {
            TDOFetchRequest request;
            request.entityName = VLMTaskEntityName;
            request.predicate = VLMSearchPredicate(query, VLMSearchOptionIncludeNotes);
            QStringList names;
            for (TDOObject* o : c->executeFetchRequest(request))
                names << static_cast<VLMTask*>(o)->name();
            names.sort();
            return names;
        };
        QVariantMap contents;
        {
            VLMDataStoreAttachStatus status;
            auto store = open(&status);
            EXPECT_EQ(status, VLMDataStoreAttachStatus::RebuiltFromTransactions);
            VLMEditingContext* c = store->editingContext();
            contents = databaseContents(c);
            QStringList names;
            for (TDOObject* o : c->registeredObjects(VLMTaskEntityName))
                names << static_cast<VLMTask*>(o)->name();
            names.sort();
            EXPECT_EQ(names, QStringList({"Buy milk", "Call the plumber", "Errands"}));
            EXPECT_EQ(c->registeredObjectCount(VLMTaskToTagEntityName), 1u);
            EXPECT_EQ(search(c, QStringLiteral("MILK")), QStringList{"Buy milk"});
        }
        const QByteArray rewritten = readAll(path + QStringLiteral("/cache/snapshot.vlcache"));
        EXPECT_EQ(qFromLittleEndian<quint32>(rewritten.constData() + 8), 7u);
        VLMDataStoreAttachStatus status;
        auto again = open(&status);
        EXPECT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
        EXPECT_EQ(databaseContents(again->editingContext()), contents);
        EXPECT_EQ(search(again->editingContext(), QStringLiteral("MILK")), QStringList{"Buy milk"});
        EXPECT_EQ(search(again->editingContext(), QStringLiteral("plumber call")), QStringList{"Call the plumber"});
    }
}
