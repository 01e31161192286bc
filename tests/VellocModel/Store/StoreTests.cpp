// The transaction store: round trips, one file per save, cache, cleanup, copies,
// and every kind of bad input.
#include "StoreTestSupport.h"

#include "MessageCapture.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMDerivedKeys.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace modeltest;
using namespace storetest;

namespace {

// Every entity, and every attribute set to something other than its default,
// including strings XML cannot carry as plain text.
void fillEverything(VLMEditingContext* c, const QDateTime& now)
{
    // Each piece upsets a different step of writing and reading. An XML parser turns \r\n into \n,
    // U+0001 is not a character XML 1.0 allows, the emoji is a surrogate pair in UTF-16, and the
    // lone 0xD800 has no UTF-8 form at all. The outer spaces show whether white space is trimmed.
    const QString awkward = QStringLiteral("  tab\there\r\nCR\u0001ctl \U0001F600 <&> \"q\" ") + QChar(0xD800) + QStringLiteral("end");
    for (const auto& entity : c->model()->entities()) {
        TDOObject* o = c->insertNewObjectForEntityForName(entity->name());
        for (const TDOAttribute& a : entity->attributes()) {
            QVariant v;
            switch (a.type) {
            // The attachment name and data identifier get plain file names because an open refuses
            // values that lead out of the package, as the bad-input cases below check. Other
            // strings end in the attribute's own name, so two attributes swapped on the way would
            // show up as a difference.
            case TDOAttributeType::String: v = a.name == VLMStatusKey ? VLMStatusInactive
                                             : a.name == VLMAttachmentName ? QStringLiteral("Report (v2).pdf")
                                             : a.name == VLMAttachmentDataIdentifier ? QStringLiteral("data-1")
                                             : awkward + a.name; break;
            case TDOAttributeType::Boolean: v = true; break;
            // 1234567890123 does not fit 32 bits, so a value narrowed to int anywhere on the way
            // would come back changed. The attribute called "type" gets the small number 2
            // instead.
            case TDOAttributeType::Integer: v = QVariant::fromValue<qint64>(a.name == QStringLiteral("type") ? 2 : 1234567890123LL); break;
            // Doubles near 0.1 lie about 1.4e-17 apart, so index 1 already gives the next double
            // after 0.1. Such a value reads back equal only if it is written with enough digits,
            // up to 17 significant ones.
            case TDOAttributeType::Double: v = 0.1 + 1e-17 * a.index; break;
            // The dates differ from one attribute to the next and carry milliseconds: index 3
            // gives 3 * 1001 + 7 = 3010 ms after now. Times cut to whole seconds would not compare
            // equal.
            case TDOAttributeType::Date: v = now.addMSecs(a.index * 1001 + 7); break;
            case TDOAttributeType::PropertyList:
                // Mixes integer, double, boolean, a string with a control character, a date inside
                // a nested map and raw bytes, so the type of each element has to survive as well
                // as its value. The byte array is given its length, 3, because its first byte is
                // zero and would otherwise end it.
                v = QVariantMap{{QStringLiteral("list"), QVariantList{1, 2.5, true, QStringLiteral("x\u0002y")}},
                                {QStringLiteral("nested"), QVariantMap{{QStringLiteral("date"), now}}},
                                {QStringLiteral("bytes"), QByteArray("\0\1\2", 3)}};
                break;
            case TDOAttributeType::Reference: break; // set below
            }
            // Reference attributes leave v invalid and are passed over here; they need target
            // objects, which exist only once the loop over the entities is done.
            if (v.isValid()) {
                // A value the object refuses would leave the default in place and make the round
                // trip prove less than it seems to, so each refusal is reported with its entity
                // and attribute.
                EXPECT_TRUE(o->setValueForKey(v, a.name)) << entity->name().toStdString() << "." << a.name.toStdString();
            }
        }
    }
    // References: a small consistent graph.
    auto* task = static_cast<VLMTask*>(c->registeredObjects(VLMTaskEntityName).front());
    // The graph built from here: child lies below task, the project info points at task and
    // folder, the link joins child and tag, and the alarm and the attachment both belong to child.
    // Each reference set here thus leads to an object written by the same save, as an open refuses
    // references to unknown objects.
    VLMTask* child = VLMTask::createActionInParent(task, c);
    child->setName(QStringLiteral("child"));
    auto* info = static_cast<VLMProjectInfo*>(c->registeredObjects(VLMProjectInfoEntityName).front());
    info->setStoredValue(VLMProjectInfo::TaskIndex, TDOObject::referenceVariant(task));
    auto* folder = static_cast<VLMFolder*>(c->registeredObjects(VLMFolderEntityName).front());
    info->setFolder(folder);
    auto* tag = static_cast<VLMContext*>(c->registeredObjects(VLMContextEntityName).front());
    auto* link = static_cast<VLMTaskToTag*>(c->registeredObjects(VLMTaskToTagEntityName).front());
    link->setStoredValue(VLMTaskToTag::TaskIndex, TDOObject::referenceVariant(child));
    link->setStoredValue(VLMTaskToTag::TagIndex, TDOObject::referenceVariant(tag));
    c->registeredObjects(VLMAlarmEntityName).front()->setValueForKey(TDOObject::referenceVariant(child), VLMAlarmTask);
    c->registeredObjects(VLMAttachmentEntityName).front()->setValueForKey(TDOObject::referenceVariant(child), VLMAttachmentOwner);
}

TEST(Store, EveryAttributeRoundTrips)
{
    // Both file forms have to give the same contents. Each pass starts with a new package, so a
    // plain and a compressed transaction of this data never meet in one folder.
    for (bool compressed : {false, true}) {
        Package pkg;
        QVariantMap saved;
        {
            // The inner scope ends this store before the package is opened again. The contents are
            // taken after the save but before the store goes, and serve as the reference for both
            // opens below.
            auto store = pkg.create();
            store->setCompressesTransactions(compressed);
            fillEverything(store->editingContext(), pkg.clock.now);
            platform::Error error;
            ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
            saved = databaseContents(store->editingContext());
        }
        // The first pass replays the transactions, the second must start from the cache. This test
        // never calls documentClosed itself, yet the status expected in the second pass means a
        // usable cache is there by then.
        for (bool cache : {false, true}) {
            VLMDataStoreAttachStatus status;
            platform::Error error;
            auto reopened = pkg.open(cache, &error, &status);
            ASSERT_TRUE(reopened) << error.debugDescription().toStdString();
            EXPECT_EQ(databaseContents(reopened->editingContext()), saved) << "compressed " << compressed << " cache " << cache;
            EXPECT_EQ(status, cache ? VLMDataStoreAttachStatus::OpenedFromCache : VLMDataStoreAttachStatus::RebuiltFromTransactions);
        }
    }
}

// Identifiers of every width UTF-8 gives, and escaped ones, read back exactly
// for inserts (which keep theirs together), updates and deletes alike; each
// stays its own string when another one changes.
TEST(Store, TransactionIdentifiersReadBackExactly)
{
    // One byte per character in UTF-8 for the plain one, then two, three and four; then characters
    // XML has to escape; then the longest identifier the limits allow. The "z" comes after that
    // longest one to show that the string following it is still read from the right place.
    const QStringList identifiers{QStringLiteral("plain-ID_09"), QStringLiteral("caf\u00e9"), QStringLiteral("\u6771\u4eac\u30bf\u30b9\u30af"),
                                  QString::fromUcs4(U"\U0001F4C5 dated"), QStringLiteral("a&b<c>\"d'"),
                                  QString(int(VLMTransactionLimits{}.maximumIdentifierLength), QLatin1Char('x')), QStringLiteral("z")};
    VLMTransaction t;
    t.identifier = QStringLiteral("t1");
    t.client = QStringLiteral("client");
    t.date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    using Kind = VLMTransactionOperation::Kind;
    // Gives 4 * 7 = 28 operations: inserts at 0 to 6, updates at 7 to 13, inserts again at 14 to
    // 20 and deletes at 21 to 27. Going back to inserts after updates checks that the shared
    // storage picks up again correctly. The same identifiers recur in each run, which decoding
    // accepts.
    for (const Kind kind : {Kind::Insert, Kind::Update, Kind::Insert, Kind::Delete})
        for (const QString& id : identifiers) {
            VLMTransactionOperation op;
            op.kind = kind;
            op.entityName = VLMTaskEntityName;
            op.identifier = id;
            // A delete carries only the entity and the identifier, so its values stay empty and
            // must come back empty.
            if (kind != Kind::Delete)
                op.values.emplace_back(VLMNamedObjectName, QVariant(id + QStringLiteral(" named")));
            t.operations.push_back(op);
        }
    for (const bool compressed : {false, true}) {
        VLMTransaction read;
        platform::Error error;
        ASSERT_TRUE(VLMTransactionCoding::decode(VLMTransactionCoding::encode(t, compressed), QStringLiteral("t1"), &read, &error))
            << error.debugDescription().toStdString();
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(read.operations.size(), t.operations.size());
        for (size_t i = 0; i < t.operations.size(); ++i) {
            EXPECT_EQ(read.operations[i].kind, t.operations[i].kind);
            EXPECT_EQ(read.operations[i].identifier, t.operations[i].identifier) << i;
            EXPECT_EQ(read.operations[i].values, t.operations[i].values) << i;
        }
        // The first insert's identifier has neighbours in the same storage. An append that grew it
        // in place would run over the next string, so the second identifier is checked, and so is
        // the one at 2 * 7 = 14, the first of the second run of inserts.
        read.operations[0].identifier.append(QLatin1Char('!'));
        EXPECT_EQ(read.operations[0].identifier, identifiers[0] + QLatin1Char('!'));
        EXPECT_EQ(read.operations[1].identifier, identifiers[1]);
        EXPECT_EQ(read.operations[2 * identifiers.size()].identifier, identifiers[0]);
    }
}

// Inserted objects' strings share a block sized from their UTF-8: every kind
// of text reads back exactly, whether it fits there or not (text written
// base64, damaged UTF-8), and an edit of one leaves the others as they were.
TEST(Store, InsertedStringsReadBackExactlyAndApart)
{
    // Nine texts, among them a null string, which equals an empty one under QString's comparison,
    // markup that is already escaped once, a control character, and a note long enough to dwarf
    // the others. A short "z" follows the long one, so a wrong length there would spoil it.
    const QStringList texts{QStringLiteral("Call Anna"), QString(), QStringLiteral("caf\u00e9 cr\u00e8me"),
                            QStringLiteral("\u6771\u4eac\u30bf\u30b9\u30af"), QString::fromUcs4(U"\U0001F4C5 dated \U0001F600"),
                            QStringLiteral("a&b<c>\"d' &amp;"), QStringLiteral("line\r\nbreak\u0001"),
                            QStringLiteral("A note of a few lines.\nWhat to bring.").repeated(40), QStringLiteral("z")};
    VLMTransaction t;
    t.identifier = QStringLiteral("t1");
    t.client = QStringLiteral("client");
    t.date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    using Kind = VLMTransactionOperation::Kind;
    // Gives 27 operations: inserts at 0 to 8, updates at 9 to 17, inserts at 18 to 26. The indexes
    // used further down rely on this order.
    for (const Kind kind : {Kind::Insert, Kind::Update, Kind::Insert})
        for (int i = 0; i < int(texts.size()); ++i) {
            VLMTransactionOperation op;
            op.kind = kind;
            op.entityName = VLMTaskEntityName;
            op.identifier = QStringLiteral("id%1").arg(t.operations.size());
            op.values.emplace_back(VLMNamedObjectName, QVariant(texts[i]));
            // The note is the next text in the list, wrapping at the end: i = 2 has name texts[2]
            // and note texts[3], i = 8 has note texts[0]. So each text is read once in the first
            // place and once in the second within every run.
            op.values.emplace_back(VLMNamedObjectNote, QVariant(texts[(i + 1) % texts.size()]));
            t.operations.push_back(op);
        }
    for (const bool compressed : {false, true}) {
        VLMTransaction read;
        platform::Error error;
        ASSERT_TRUE(VLMTransactionCoding::decode(VLMTransactionCoding::encode(t, compressed), QStringLiteral("t1"), &read, &error))
            << error.debugDescription().toStdString();
        ASSERT_EQ(read.operations.size(), t.operations.size());
        for (size_t i = 0; i < t.operations.size(); ++i)
            EXPECT_EQ(read.operations[i].values, t.operations[i].values) << i;
        // An insert's identifier and strings lie one after another; an update's stand alone.
        auto follows = [](const QString& a, const QString& b) { return b.constData() == a.constData() + a.size() + 1; };
        // Positions 2 and 3 are in the first run of inserts; 2 * 9 + 4 = 22 is i = 4 of the
        // second. Their names and notes cover accented, Japanese, emoji and escaped text. The + 1
        // in follows steps over the null that ends each string.
        for (const size_t at : {size_t(2), size_t(3), size_t(2 * texts.size() + 4)}) {
            const VLMTransactionOperation& op = read.operations[at];
            // These copies share their characters with the decoded values, as QString copies do
            // until one is changed, and constData does not detach. The addresses compared are
            // therefore those of the strings the decoder made.
            const QString name = op.values[0].second.toString(), note = op.values[1].second.toString();
            EXPECT_TRUE(follows(op.identifier, name) && follows(name, note)) << at;
        }
        // Index 9 + 2 = 11 is the update with the same texts as the insert at 2, so the only
        // difference between the two is the kind of operation.
        const VLMTransactionOperation& update = read.operations[texts.size() + 2];
        EXPECT_FALSE(follows(update.identifier, update.values[0].second.toString()));
        // The variant is cleared after the copy so that first is the one remaining holder of the
        // characters. With a second holder, append would detach to new memory and could not touch
        // the neighbours whatever the storage looked like.
        QString first = read.operations[0].values[0].second.toString();
        read.operations[0].values[0].second = QVariant();
        first.append(QStringLiteral("!!!"));
        EXPECT_EQ(first, texts[0] + QStringLiteral("!!!"));
        // What could be overwritten by the longer string is the insert's own note and then the
        // strings of the next insert; both are compared with what was encoded.
        EXPECT_EQ(read.operations[0].values[1].second.toString(), texts[1]);
        EXPECT_EQ(read.operations[1].values[0].second.toString(), texts[1]);
    }
    // Bytes that are not UTF-8 read as QString reads them (replacement
    // characters, more of them than the bytes' count of characters), and the
    // strings after them are intact.
    const QByteArray damaged = QByteArrayLiteral("\x80\x80\xbf\xc3(\xf0\x9f\x92");
    // The XML is put together by hand because a QString converted to UTF-8 never holds such bytes:
    // three continuation bytes with no lead, a two-byte lead followed by "(", and a four-byte
    // sequence cut off by the closing tag. Damage inside a value must not swallow that tag or
    // shift what comes after it.
    const QByteArray xml = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<transaction xmlns=\"")
                         + VLMTransactionNamespace.toUtf8()
                         + QByteArrayLiteral("\" version=\"1\" id=\"t2\" date=\"2026-12-21T14:01:12.007Z\" client=\"c\">"
                                             "<insert entity=\"Task\" id=\"a\"><value key=\"name\" type=\"string\">")
                         + damaged
                         + QByteArrayLiteral("</value><value key=\"note\" type=\"string\">after</value></insert>"
                                             "<insert entity=\"Task\" id=\"b\"><value key=\"name\" type=\"string\">next \xc3\xa9</value></insert>"
                                             "</transaction>\n");
    VLMTransaction read;
    platform::Error error;
    ASSERT_TRUE(VLMTransactionCoding::decode(xml, QStringLiteral("t2"), &read, &error)) << error.debugDescription().toStdString();
    ASSERT_EQ(read.operations.size(), 2u);
    ASSERT_EQ(read.operations[0].values.size(), 2u);
    // The expected text is whatever QString::fromUtf8 makes of the same bytes, so the test asks
    // for agreement with Qt and does not fix the number of replacement characters.
    EXPECT_EQ(read.operations[0].values[0].second.toString(), QString::fromUtf8(damaged));
    EXPECT_EQ(read.operations[0].values[1].second.toString(), QStringLiteral("after"));
    EXPECT_EQ(read.operations[1].identifier, QStringLiteral("b"));
    EXPECT_EQ(read.operations[1].values[0].second.toString(), QStringLiteral("next \u00e9"));
}

TEST(Store, EachSaveWritesOneTransactionOfJustTheChanges)
{
    Package pkg;
    auto store = pkg.create();
    VLMEditingContext* c = store->editingContext();
    const QString root = store->rootTransactionIdentifier();
    // A new database already holds one transaction, its root. The counts further down include it.
    ASSERT_EQ(transactionFiles(pkg.path).size(), 1);

    ASSERT_TRUE(store->saveTransaction(nullptr)); // nothing pending: nothing written
    EXPECT_EQ(transactionFiles(pkg.path).size(), 1);

    VLMTask* a = VLMTask::createInboxInEditingContext(c, true);
    a->setName("a");
    // A long note makes it plain whether a later save of another attribute drags it along; the
    // second transaction must hold the flag but not this text.
    a->setNote(QString(300, QLatin1Char('n')));
    ASSERT_TRUE(store->saveTransaction(nullptr));
    EXPECT_FALSE(c->hasChanges());
    const QString first = store->lastTransactionIdentifier();

    // File names begin with the transaction's time. Moving the clock makes the second save sort
    // after the first, so files.last() below is the one wanted.
    pkg.clock.now = pkg.clock.now.addSecs(1);
    a->setFlagged(true);
    ASSERT_TRUE(store->saveTransaction(nullptr));
    const QStringList files = transactionFiles(pkg.path);
    // The root, the insert and the flag change.
    ASSERT_EQ(files.size(), 3);

    QByteArray data;
    ASSERT_TRUE(VLMPackage::readFile(VLMPackage::transactionsDirectory(pkg.path) + QLatin1Char('/') + files.last(), 1 << 20, &data, nullptr));
    VLMTransaction t;
    ASSERT_TRUE(VLMTransactionCoding::decode(data, files.last(), &t, nullptr));
    // The saves form a chain: the parent of the second is the first, not the root.
    EXPECT_EQ(t.parents, QStringList{first});
    EXPECT_EQ(t.client, store->clientIdentifier());
    ASSERT_EQ(t.operations.size(), 1u);
    EXPECT_EQ(t.operations[0].kind, VLMTransactionOperation::Kind::Update);
    QStringList keys;
    for (const auto& [k, v] : t.operations[0].values)
        keys << k;
    // The order of the values in the file is of no interest, so the keys are sorted before they
    // are compared. The modification date is there although the test set only the flag: changing a
    // task updates it, and it is saved with the change.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{VLMDatedObjectDateModified, VLMTaskFlagged})); // not the note
    EXPECT_EQ(store->rootTransactionIdentifier(), root);

    c->deleteObject(a);
    ASSERT_TRUE(store->saveTransaction(nullptr));
    // A read-only open works beside the writing store, which still has the package open. It is
    // made without the cache, so it shows what the files alone say.
    auto reopened = pkg.openReadOnly(false);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->editingContext()->taskWithPrimaryKey(a->persistentIdentifier()), nullptr);
    EXPECT_EQ(reopened->rootTransactionIdentifier(), root);
    // One tail means the history did not branch: each save took the one before it as its parent.
    EXPECT_EQ(reopened->tailTransactionIdentifiers(), QStringList{store->lastTransactionIdentifier()});
}

TEST(Store, ASaveAfterThePackageWentAwaySaysItMustBeOpenedAgainAndKeepsTheChanges)
{
    Package pkg;
    auto store = pkg.create();
    VLMEditingContext* c = store->editingContext();
    VLMTask* a = VLMTask::createInboxInEditingContext(c, true);
    a->setName("kept");
    // Another program moves the database away while it is open.
    const QString elsewhere = pkg.dir.path() + QStringLiteral("/Moved.vldb");
    // The whole package directory goes, while the store keeps the path it was opened with.
    ASSERT_TRUE(QDir().rename(pkg.path, elsewhere));

    platform::Error error;
    EXPECT_FALSE(store->saveTransaction(&error));
    // The error has two levels: the outer one says that the write failed, the one beneath tells
    // the caller that trying again is not enough and the store has to be opened again. Code that
    // handles this case can look for the inner one.
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorWriteFailed));
    EXPECT_TRUE(error.hasUnderlyingErrorDomain(TDOErrorDomain, TDOErrorStoreNeedsReopening));
    EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("The database “Velloc.vldb” was moved or removed while it was open."));
    EXPECT_TRUE(c->hasChanges()) << "the changes wait for a save that can succeed";
    EXPECT_FALSE(QFileInfo::exists(pkg.path)) << "nothing is made in its place";


    // Once it is back, the same changes save.
    ASSERT_TRUE(QDir().rename(elsewhere, pkg.path));
    // The same store object saves here, without having been opened again. The failed attempt must
    // therefore have left both its pending changes and its idea of the last transaction as they
    // were.
    EXPECT_TRUE(store->saveTransaction(nullptr));
    EXPECT_FALSE(c->hasChanges());
}

TEST(Store, UndoneAndRedoneEditsSaveLikeAnyOther)
{
    Package pkg;
    platform::UndoManager undo; // outlives the store that registers with it
    auto store = pkg.create();
    // With grouping by event switched off, the groups opened and closed by hand are what one undo
    // takes back. The new project and its name then go and return together.
    undo.setGroupsByEvent(false);
    store->setUndoManager(&undo);
    VLMEditingContext* c = store->editingContext();
    undo.beginUndoGrouping();
    VLMProjectInfo* p = VLMProjectInfo::addProjectAtEndOfFolder(nullptr, c);
    p->task()->setName("P");
    undo.endUndoGrouping();
    ASSERT_TRUE(store->saveTransaction(nullptr));
    undo.undo(); // the project goes
    ASSERT_TRUE(store->saveTransaction(nullptr));
    // Read by a second store from the files, so it shows that the undo was saved as deletes and
    // not merely applied in memory.
    EXPECT_EQ(pkg.openReadOnly(false)->editingContext()->registeredObjectCount(VLMProjectInfoEntityName), 0u);
    undo.redo(); // and comes back, written anew
    ASSERT_TRUE(store->saveTransaction(nullptr));
    auto reopened = pkg.openReadOnly(false);
    // Comparing the whole contents also catches an object or value that the redo restored in
    // memory but did not mark as changed, since such a value would be absent from the files.
    EXPECT_EQ(databaseContents(reopened->editingContext()), databaseContents(c));
    EXPECT_EQ(reopened->editingContext()->projectWithPrimaryKey(p->persistentIdentifier())->task()->name(), QStringLiteral("P"));
}

TEST(Store, AnUndoneAndRedoneTagSavesBack)
{
    Package pkg;
    platform::UndoManager undo;
    auto store = pkg.create();
    undo.setGroupsByEvent(false);
    store->setUndoManager(&undo);
    VLMEditingContext* c = store->editingContext();
    undo.beginUndoGrouping();
    VLMTask* a = VLMTask::createInboxInEditingContext(c, true);
    a->setName("Call the bank");
    auto* garden = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
    garden->setName("Garden");
    undo.endUndoGrouping();
    // Saved before the second group is opened. The single undo below then takes back just the
    // tagging and leaves the task and the tag themselves alone.
    ASSERT_TRUE(store->saveTransaction(nullptr));
    undo.beginUndoGrouping();
    a->addTags({garden});
    undo.endUndoGrouping();
    ASSERT_TRUE(store->saveTransaction(nullptr));
    undo.undo();
    ASSERT_TRUE(store->saveTransaction(nullptr));
    EXPECT_TRUE(a->orderedTags().empty());
    undo.redo();
    ASSERT_TRUE(store->saveTransaction(nullptr));
    // ASSERT guards the comparison that follows: with the tag not restored in memory, two equal
    // databases would prove nothing about the redo.
    ASSERT_EQ(a->orderedTags().size(), 1u);
    auto reopened = pkg.openReadOnly(false);
    EXPECT_EQ(databaseContents(reopened->editingContext()), databaseContents(c));
}

TEST(Store, CacheIsUsedWhenCurrentAndRebuiltOtherwise)
{
    Package pkg;
    {
        auto store = pkg.create();
        VLMTask::createInboxInEditingContext(store->editingContext(), true)->setName("one");
        ASSERT_TRUE(store->saveTransaction(nullptr));
        store->documentClosed(); // writes the cache
    }
    {
        // A later transaction than the cache: the cache is used and the rest replayed.
        auto store = pkg.open(true);
        VLMTask::createInboxInEditingContext(store->editingContext(), true)->setName("two");
        ASSERT_TRUE(store->saveTransaction(nullptr));
    }
    VLMDataStoreAttachStatus status;
    auto cached = pkg.open(true, nullptr, &status);
    ASSERT_TRUE(cached);
    EXPECT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
    // Opened without the cache, this store replays every transaction, and its contents are the
    // measure for the cached one. It stays open to serve again after the cache has been damaged.
    auto cold = pkg.openReadOnly(false);
    EXPECT_EQ(databaseContents(cached->editingContext()), databaseContents(cold->editingContext()));
    EXPECT_EQ(cold->editingContext()->inboxTasks().size(), 2u);

    // A damaged cache is rebuilt, never an error.
    QFile cache(VLMPackage::cacheDirectory(pkg.path) + QStringLiteral("/snapshot.vlcache"));
    // Truncating first leaves just the garbage in the file, with no part of the old snapshot
    // behind it.
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cache.write("garbage");
    cache.close();
    cached.reset(); // its lock: the next writable open rewrites the cache
    auto rebuilt = pkg.open(true, nullptr, &status);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(status, VLMDataStoreAttachStatus::RebuiltFromTransactions);
    EXPECT_EQ(databaseContents(rebuilt->editingContext()), databaseContents(cold->editingContext()));
}

// The log of a rebuild tells a package that never had a cache from one whose
// cache could not be used.
TEST(Store, TheRebuildLogSaysWhetherThereWasACache)
{
    struct Case {
        const char* what;
        bool damagedCache;
        const char* logged;
        const char* notLogged;
    };
    // Each case also names the message that must not appear, so a log that always wrote both, or
    // always the same one, would fail one of the two.
    const Case cases[] = {
        {"first open of a new package", false, "no cache yet", "cache not usable"},
        {"a cache that cannot be read", true, "cache not usable", "no cache yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Package pkg;
        {
            auto store = pkg.create();
            VLMTask::createInboxInEditingContext(store->editingContext(), true)->setName("one");
            ASSERT_TRUE(store->saveTransaction(nullptr));
            store->documentClosed(); // writes the cache
        }
        const QString cachePath = VLMPackage::cacheDirectory(pkg.path) + QStringLiteral("/snapshot.vlcache");
        if (!c.damagedCache)
            QFile::remove(cachePath); // as a package written elsewhere arrives: transactions only
        // Checks the setup in both directions: the close did write a cache at this path, and in
        // the other case the removal worked. Without it a changed file name would make both cases
        // look like a package without a cache.
        ASSERT_EQ(QFile::exists(cachePath), c.damagedCache);
        if (c.damagedCache) {
            // The QFile is local to this block, so its destructor closes it and the bytes are on
            // disk before the package is opened.
            QFile cache(cachePath);
            ASSERT_TRUE(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
            cache.write("garbage");
        }
        // Created only now, so messages from building the package are not part of what is
        // searched.
        velloc::test::MessageCapture log(QtInfoMsg);
        VLMDataStoreAttachStatus status;
        auto store = pkg.open(true, nullptr, &status);
        ASSERT_TRUE(store);
        EXPECT_EQ(status, VLMDataStoreAttachStatus::RebuiltFromTransactions);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(log.contains(QString::fromUtf8(c.notLogged)));
    }
}


// The cache keeps the derived values: opened from it, a database answers what
// a rebuild computes, also after time has passed (defer dates reached, due
// soon turning overdue), with the clock set back, and with later transactions.
TEST(Store, DerivedValuesFromTheCacheEqualARebuild)
{
    Package pkg;
    // All dates below are set relative to this moment, and the cases move the clock relative to it
    // as well.
    const QDateTime t0 = pkg.clock.now;
    {
        auto store = pkg.create();
        VLMEditingContext* c = store->editingContext();
        auto* folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
        folder->setName("Work");
        auto* dropped = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
        dropped->setName("Old");
        // Hidden since the day before, so the folder is already dropped when the values are first
        // computed, and the project added to it later sits inside a dropped folder.
        dropped->setDateHidden(t0.addDays(-1));
        auto* hold = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
        hold->setName("Waiting");
        hold->setStatus(VLMStatusInactive);
        auto* tag = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
        tag->setName("Calls");
        VLMProjectInfo* seq = VLMProjectInfo::addProjectAtEndOfFolder(folder, c);
        seq->task()->setName("Sequential");
        seq->setProjectType(VLMProjectTypeSequential);
        VLMTask* deferred = VLMTask::createActionInParent(seq->task(), c);
        // Two hours after t0. The case at 3 hours is past this date, the one at once is not.
        deferred->setDateToStart(t0.addSecs(2 * 3600));
        deferred->addTags({tag});
        VLMTask* later = VLMTask::createActionInParent(seq->task(), c);
        // Three days after t0. The case at 4 days makes it overdue; at 3 hours it still lies
        // ahead.
        later->setDateDue(t0.addDays(3));
        later->addTags({tag});
        VLMProjectInfo* par = VLMProjectInfo::addProjectAtEndOfFolder(folder, c);
        par->task()->setName("Parallel");
        VLMTask* group = VLMTask::createActionInParent(par->task(), c);
        group->setFlagged(true);
        // The group is due in 30 hours and its first action in 5, so parent and child have
        // different dates to combine. Both lie ahead at 3 hours and are past at 4 days.
        group->setDateDue(t0.addSecs(30 * 3600));
        VLMTask::createActionInParent(group, c)->setDateDue(t0.addSecs(5 * 3600));
        // This action carries the inactive tag. The end of the test sets that tag active, which
        // must then reach the values derived for this action.
        VLMTask::createActionInParent(group, c)->addTags({hold});
        VLMTask::createActionInParent(par->task(), c)->complete();
        VLMProjectInfo* gone = VLMProjectInfo::addProjectAtEndOfFolder(dropped, c);
        VLMTask::createActionInParent(gone->task(), c)->setDateDue(t0.addSecs(3600));
        // Overdue from the start, by exactly the day the last case sets the clock back.
        VLMTask::createInboxInEditingContext(c, true)->setDateDue(t0.addDays(-1));
        ASSERT_TRUE(store->saveTransaction(nullptr));
        store->documentClosed(); // writes the cache
    }
    struct Case {
        const char* name;
        qint64 seconds; // from the time the cache was written
    };
    // Cases at 0, 10800, 345600 and -86400 seconds. The clock is set from t0 each time, not from
    // the previous case, so the cases do not add up.
    for (const Case& k : {Case{"at once", 0}, Case{"defer date reached", 3 * 3600}, Case{"due soon now overdue", 4 * 86400},
                          Case{"clock set back", -86400}}) {
        pkg.clock.now = t0.addSecs(k.seconds);
        VLMDataStoreAttachStatus status;
        auto cached = pkg.open(true, nullptr, &status);
        ASSERT_TRUE(cached);
        EXPECT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache) << k.name;
        auto cold = pkg.openReadOnly(false);
        ASSERT_TRUE(cold);
        // Both stores are opened under the same clock setting, so a difference can only come from
        // how the values were obtained: kept in the cache and brought up to date, or computed from
        // nothing.
        EXPECT_EQ(allDerivedValues(cached->editingContext()), allDerivedValues(cold->editingContext())) << k.name;
        EXPECT_EQ(cached->editingContext()->nextTimeBoundary(), cold->editingContext()->nextTimeBoundary()) << k.name;
        // Nothing to recompute at once: the values came from the cache; with the
        // clock set back they are all computed.
        const size_t recomputed = cached->editingContext()->lastRecomputedTaskCount();
        // Three expectations: no task at once, every task with the clock set back, and at least
        // one where time has moved on. For the last kind the number is left open, since it depends
        // on how far a date's effect spreads among the tasks.
        if (k.seconds == 0)
            EXPECT_EQ(recomputed, 0u);
        else if (k.seconds < 0)
            EXPECT_EQ(recomputed, cached->editingContext()->registeredObjectCount(VLMTaskEntityName));
        else
            EXPECT_GT(recomputed, 0u) << k.name;
    }
    // A later transaction than the cache: its change reaches the derived values.
    pkg.clock.now = t0;
    {
        // Only the stored status of the tags is changed and saved here. The opens below must work
        // out the effect on the tagged tasks, and the cached and the cold result have to agree on
        // it.
        auto store = pkg.open(true);
        VLMEditingContext* c = store->editingContext();
        for (TDOObject* o : c->registeredObjects(VLMContextEntityName))
            static_cast<VLMContext*>(o)->setStatus(VLMStatusActive);
        ASSERT_TRUE(store->saveTransaction(nullptr));
    }
    auto cached = pkg.open(true);
    auto cold = pkg.openReadOnly(false);
    ASSERT_TRUE(cached && cold);
    EXPECT_EQ(allDerivedValues(cached->editingContext()), allDerivedValues(cold->editingContext()));
}

TEST(Store, ACurrentCacheDoesNotHideADamagedTransaction)
{
    Package pkg;
    {
        auto store = pkg.create();
        VLMTask::createInboxInEditingContext(store->editingContext(), true)->setName("one");
        ASSERT_TRUE(store->saveTransaction(nullptr));
        store->documentClosed(); // the cache now covers every transaction
    }
    // The clock is not moved in this test, so the root and the save have the same time and the
    // identifier settles which name is last. Either serves, because the cache covers both.
    const QString file = VLMPackage::transactionsDirectory(pkg.path) + QLatin1Char('/') + transactionFiles(pkg.path).last();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Half a file is still there under its proper name, so looking only at which files exist would
    // not notice the damage.
    ASSERT_TRUE(f.resize(f.size() / 2));
    f.close();
    platform::Error error;
    EXPECT_EQ(pkg.open(true, &error), nullptr);
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorCorruptTransaction)) << error.debugDescription().toStdString();
    EXPECT_TRUE(error.localizedDescription().contains(file));
}

// Records what the store tells its delegate.
struct RecordingDelegate : VLMDataStoreDelegate {
    // Calls in the order they came, as short words; the tests compare the whole list, so an extra,
    // absent or misplaced call fails.
    QStringList heard;
    // Whether the store still had unsaved changes at the moment it announced a cleanup. Stays
    // false if no cleanup is announced.
    bool pendingWhenWarned = false;
    void dataStoreDidConnect(VLMXMLDataStore*) override { heard << "connect"; }
    void dataStoreWillPerformCleanup(VLMXMLDataStore* store) override
    {
        heard << "willCleanup";
        // Has to be asked inside the callback: once the cleanup has gone on, the changes are saved
        // and the answer would be no.
        pendingWhenWarned = store->editingContext()->hasChanges();
    }
    void dataStoreDidPerformCleanup(VLMXMLDataStore*) override { heard << "didCleanup"; }
    void dataStoreStartingLongOperation(VLMXMLDataStore*, const QString& name, bool) override { heard << "start " + name; }
    void dataStoreFinishedLongOperation(VLMXMLDataStore*) override { heard << "finish"; }
};

TEST(Store, TellsItsDelegateOfCleanupsAndLongOperations)
{
    Package pkg;
    {
        auto store = pkg.create();
        // Together with the root this makes four transactions, few enough for an automatic cleanup
        // to leave them alone.
        for (int i = 0; i < 3; ++i) {
            VLMTask::createInboxInEditingContext(store->editingContext(), true)->setName(QString::number(i));
            ASSERT_TRUE(store->saveTransaction(nullptr));
        }
        store->documentClosed();
    }
    struct Case {
        const char* name;
        bool usingCache;
        unsigned cleanup; // 0 = none
        QStringList expected;
    };
    // The cases share one package and run in this order. The user's cleanup comes last because it
    // leaves a single transaction, after which the earlier cases would no longer start from what
    // they describe. For a rebuild the long operation ends before the store says that it is
    // connected.
    const Case cases[] = {
        {"open from the cache", true, 0, {"connect"}},
        {"rebuild", false, 0, {"start Rebuilding the database from its transactions", "finish", "connect"}},
        {"automatic cleanup of a few transactions", true, VLMDataStoreCleanupAutomatic, {"connect"}},
        {"the user's cleanup", true, VLMDataStoreCleanupUserRequested,
         {"connect", "willCleanup", "start Compacting the database", "finish", "didCleanup"}},
    };
    for (const Case& k : cases) {
        // Declared before the store, so it is destroyed after it and is there for any call the
        // store makes until its end.
        RecordingDelegate delegate;
        // Made directly rather than through the package helper, because the delegate has to be in
        // place before the attach, whose calls are part of what is expected.
        VLMXMLDataStore store(&delegate);
        store.setClock(pkg.clock.function());
        VLMDataStoreAttachStatus status;
        ASSERT_TRUE(store.attachToExistingFileAtAbsoluteURL(pkg.path, k.usingCache, &status, nullptr)) << k.name;
        if (k.cleanup) {
            // Gives the cleanup something unsaved, which is what pendingWhenWarned looks for.
            VLMTask::createInboxInEditingContext(store.editingContext(), true)->setName("pending");
            ASSERT_TRUE(store.performCleanupWithOptions(k.cleanup, nullptr)) << k.name;
        }
        EXPECT_EQ(delegate.heard, k.expected) << k.name;
        if (k.cleanup == VLMDataStoreCleanupUserRequested) {
            EXPECT_TRUE(delegate.pendingWhenWarned) << "told before the pending changes are saved";
            EXPECT_EQ(transactionFiles(pkg.path).size(), 1);
        }
    }
}

TEST(Store, CleanupCompactsIntoOneTransactionEvenIfInterrupted)
{
    Package pkg;
    QVariantMap contents;
    {
        auto store = pkg.create();
        VLMEditingContext* c = store->editingContext();
        for (int i = 0; i < 5; ++i) {
            VLMTask::createInboxInEditingContext(c, true)->setName(QString::number(i));
            ASSERT_TRUE(store->saveTransaction(nullptr));
        }
        contents = databaseContents(c);
        ASSERT_TRUE(store->performCleanupWithOptions(VLMDataStoreCleanupAutomatic)); // too few to bother
        // The root and five saves, all still there after the automatic cleanup.
        EXPECT_EQ(transactionFiles(pkg.path).size(), 6);
    }
    // A cleanup that crashed before removing the old files: they are superseded.
    const QStringList before = transactionFiles(pkg.path);
    const QString tdir = VLMPackage::transactionsDirectory(pkg.path);
    QTemporaryDir keep;
    // The old files are put aside before the real cleanup and brought back after it. That produces
    // the state on disk of a cleanup that had written its new transaction but not yet removed the
    // ones it replaces.
    for (const QString& f : before)
        QFile::copy(tdir + QLatin1Char('/') + f, keep.path() + QLatin1Char('/') + f);
    {
        auto store = pkg.open(false);
        ASSERT_TRUE(store->performCleanupWithOptions(VLMDataStoreCleanupUserRequested));
        EXPECT_EQ(transactionFiles(pkg.path).size(), 1);
        // Saved on top of the compacted transaction, so the reopened store must also follow the
        // history onwards from it and not from the old tail.
        VLMTask::createInboxInEditingContext(store->editingContext(), true)->setName("after");
        ASSERT_TRUE(store->saveTransaction(nullptr));
        contents = databaseContents(store->editingContext());
    }
    for (const QString& f : before)
        QFile::copy(keep.path() + QLatin1Char('/') + f, tdir + QLatin1Char('/') + f);
    platform::Error error;
    // The folder now holds the six old files, the compacted one and the save after it. Replaying
    // the old ones as well would insert the same objects twice or leave a second tail; equal
    // contents show that they are passed over.
    auto reopened = pkg.open(false, &error);
    ASSERT_TRUE(reopened) << error.debugDescription().toStdString();
    EXPECT_EQ(databaseContents(reopened->editingContext()), contents);
}

TEST(Store, WholeCopiesOpenEqualAndTheStoreMovesToThem)
{
    Package pkg;
    auto store = pkg.create();
    VLMEditingContext* c = store->editingContext();
    VLMProjectInfo::addProjectAtEndOfFolder(nullptr, c)->task()->setName("P");
    ASSERT_TRUE(store->saveTransaction(nullptr));
    // Left unsaved on purpose: the copy is expected to equal the context in memory, pending
    // changes included, and not just what the original's files hold.
    VLMTask::createInboxInEditingContext(c, true)->setName("unsaved");
    const auto dataId = store->storeAttachmentData(QByteArray("PDF bytes"), nullptr);
    ASSERT_TRUE(dataId);
    ASSERT_TRUE(store->enableCapabilitiesNamed({XMLCapabilityActiveObjectHiddenDates}, nullptr));

    const QString copy = pkg.dir.path() + QStringLiteral("/Copy.vldb");
    platform::Error error;
    ASSERT_TRUE(store->writeEntireContentsToNewWrapperAtAbsoluteURL(copy, VLMBackupDocumentType, false, pkg.path, &error))
        << error.debugDescription().toStdString();
    // A separate store with no delegate, attached without the cache, so everything it knows comes
    // from the files of the copy. Attachment data and capabilities are checked apart from the
    // objects, since databaseContents is given only the editing context.
    VLMXMLDataStore copied;
    VLMDataStoreAttachStatus status;
    ASSERT_TRUE(copied.attachToExistingFileAtAbsoluteURL(copy, false, &status, &error)) << error.debugDescription().toStdString();
    EXPECT_EQ(databaseContents(copied.editingContext()), databaseContents(c));
    EXPECT_EQ(copied.attachmentData(*dataId, nullptr), QByteArray("PDF bytes"));
    EXPECT_TRUE(copied.hasCapabilityNamed(XMLCapabilityActiveObjectHiddenDates));
    copied.documentClosed(); // the store below moves into the copy and takes its lock

    // Writing over an existing copy replaces it whole.
    ASSERT_TRUE(store->writeEntireContentsToNewWrapperAtAbsoluteURL(copy, VLMDocumentType, false, pkg.path, &error));
    ASSERT_TRUE(store->finishedWritingNewDocumentToURL(copy, &error)) << error.debugDescription().toStdString();
    // The pending task was written with the copy, so once the store has moved there nothing is
    // left to save.
    EXPECT_FALSE(c->hasChanges());
    VLMTask::createInboxInEditingContext(c, true)->setName("in the copy");
    ASSERT_TRUE(store->saveTransaction(&error));
    // The whole contents as one transaction, and the save just made.
    EXPECT_EQ(transactionFiles(copy).size(), 2);
    // The original never received the task "unsaved", which went into the copy alone, nor the
    // later one. That it can be opened for writing here also shows that the store no longer holds
    // it.
    EXPECT_EQ(pkg.open(false)->editingContext()->inboxTasks().size(), 0u); // the original is untouched
}

TEST(Store, AttachmentsAndCapabilitiesStayInsideThePackage)
{
    Package pkg;
    auto store = pkg.create();
    // A path upwards, the parent directory itself, a name with a separator, and an empty name.
    // Each must be refused for its form, before the question whether such an attachment exists.
    for (const char* bad : {"../VellocDatabase", "..", "a/b", ""}) {
        platform::Error error;
        EXPECT_FALSE(store->attachmentData(QString::fromUtf8(bad), &error)) << bad;
        EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorUnsafeFileName)) << bad;
    }
    EXPECT_FALSE(store->enableCapabilitiesNamed({QStringLiteral("../../evil")}, nullptr));
    EXPECT_TRUE(store->enableCapabilitiesNamed({XMLCapabilityExternalAttachments}, nullptr));
    // A second store reads the capability from the package, so it was written at once and not just
    // remembered; no transaction is saved in between.
    EXPECT_TRUE(pkg.openReadOnly()->hasCapabilityNamed(XMLCapabilityExternalAttachments));
}

// ---- bad input ----

QString lastFile(const QString& package)
{
    // Returns the newest transaction when the saves were made at different clock times. The
    // package needs at least one transaction, since last() may not be called on an empty list.
    return VLMPackage::transactionsDirectory(package) + QLatin1Char('/') + transactionFiles(package).last();
}

// Returns void because the ASSERT macros of Google Test can only be used in such a function. A
// failed ASSERT leaves this helper, not the test that called it. What the file held before is
// dropped.
void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, without a failure of its own.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds a hand-made transaction after the current tail.
void addTransaction(Package& pkg, std::vector<VLMTransactionOperation> ops, QStringList parents = {})
{
    // Opened to learn the tail. The new file is then written straight into the folder, not through
    // this store, so contents that the store's own objects would not produce can be put there.
    auto store = pkg.open(false);
    ASSERT_TRUE(store);
    VLMTransaction t;
    t.identifier = VLXMLCreateID();
    // An empty list stands for the current tail, the usual case: the new transaction continues the
    // history, and the open fails over its operations, not over its place in it.
    t.parents = parents.isEmpty() ? store->tailTransactionIdentifiers() : parents;
    // An hour after the package's clock, so its name sorts behind the saves already there.
    t.date = pkg.clock.now.addSecs(3600);
    t.client = QStringLiteral("test");
    t.operations = std::move(ops);
    // The name is made from the same identifier and date as the contents. They have to agree,
    // because a mismatch is an error by itself and would hide the one a case is about.
    ASSERT_TRUE(VLMPackage::writeFileAtomically(VLMPackage::transactionsDirectory(pkg.path),
                                                VLMPackage::transactionFileName(t.identifier, t.date, false),
                                                VLMTransactionCoding::encode(t, false), nullptr));
}

VLMTransactionOperation op(VLMTransactionOperation::Kind kind, const QString& entity, const QString& id,
                           std::vector<std::pair<QString, QVariant>> values = {})
{
    return {kind, entity, id, std::move(values)};
}

// One way to spoil a healthy package and the error that the open must then give.
struct BadInput {
    const char* name;
    // Compared with the error's code; the domain must be VLMErrorDomain in every case.
    int code;
    bool namesAFile; // the description names the transaction file at fault
    // Runs after the store that built the package is gone, and may replace, remove or add anything
    // below the package's path.
    std::function<void(Package&)> damage;
};

// Google Test finds this by its name and uses it to show a failing parameter; otherwise it would
// print the bytes of the structure.
void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

class StoreBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(StoreBadInput, FailsWithAClearErrorAndLeavesThePackageAsItWas)
{
    Package pkg;
    {
        auto store = pkg.create();
        VLMTask* t = VLMTask::createInboxInEditingContext(store->editingContext(), true);
        t->setName("keep me");
        pkg.clock.now = pkg.clock.now.addSecs(1); // file names sort root, first save, second save
        ASSERT_TRUE(store->saveTransaction(nullptr));
        pkg.clock.now = pkg.clock.now.addSecs(1);
        // The last file is thereby an update with a boolean value. Several cases depend on that,
        // as they replace "<update" or type="bool" in its text; a replace that finds nothing would
        // leave the package healthy and the test would fail.
        t->setFlagged(true);
        ASSERT_TRUE(store->saveTransaction(nullptr));
    }
    GetParam().damage(pkg);
    // Taken after the damage, so equality further down means that the failed open neither
    // repaired, removed nor added anything.
    const QByteArray before = packageFingerprint(pkg.path);
    platform::Error error;
    EXPECT_EQ(pkg.open(false, &error), nullptr);
    EXPECT_EQ(error.domain(), VLMErrorDomain);
    EXPECT_EQ(error.code(), GetParam().code) << error.debugDescription().toStdString();
    // The path is given both as a value that code can use and inside the text shown to the user,
    // and the two must match.
    const QString file = error.userInfoValue(VLMErrorFilePathKey).toString();
    EXPECT_FALSE(file.isEmpty());
    EXPECT_TRUE(error.localizedDescription().contains(file)) << error.localizedDescription().toStdString();
    if (GetParam().namesAFile) {
        EXPECT_TRUE(file.contains(QStringLiteral("/transactions/"))) << file.toStdString();
    }
    EXPECT_EQ(packageFingerprint(pkg.path), before);
    // Repeated with the cache allowed: being able to start from a snapshot must not turn a damaged
    // package into one that opens.
    EXPECT_EQ(pkg.open(true, &error), nullptr); // the cache does not hide it either
}

const BadInput badInputs[] = {
    {"TruncatedTransaction", VLMErrorCorruptTransaction, true,
     [](Package& p) { const QByteArray d = readBytes(lastFile(p.path)); writeBytes(lastFile(p.path), d.left(d.size() / 2)); }},
    {"TruncatedCompressedTransaction", VLMErrorCorruptTransaction, true,
     [](Package& p) {
         // A gzip file ends in 8 bytes of checksum and length. Cutting 9 removes these and the
         // last byte of the compressed data too, so the stream itself is incomplete.
         const QByteArray gz = VLMTransactionCoding::gzip(readBytes(lastFile(p.path)));
         const QString name = lastFile(p.path);
         // The plain file goes first, or the same transaction would lie in the folder in both
         // forms.
         QFile::remove(name);
         writeBytes(name + QStringLiteral(".gz"), gz.left(gz.size() - 9));
     }},
    // The gzip trailer's CRC-32 no longer matches the bytes it inflates to.
    {"CompressedTransactionWithAWrongChecksum", VLMErrorCorruptTransaction, true,
     [](Package& p) {
         QByteArray gz = VLMTransactionCoding::gzip(readBytes(lastFile(p.path)));
         // The checksum is the first four of the last 8 bytes, so size - 8 is its first byte. XOR
         // with a value other than zero changes it whatever it was, while the compressed data and
         // the length stay right.
         gz[gz.size() - 8] = char(gz[gz.size() - 8] ^ 0x5a);
         const QString name = lastFile(p.path);
         QFile::remove(name);
         writeBytes(name + QStringLiteral(".gz"), gz);
     }},
    {"MalformedAttribute", VLMErrorCorruptTransaction, true,
     [](Package& p) { QByteArray d = readBytes(lastFile(p.path)); d.replace("type=\"bool\"", "type=bool"); writeBytes(lastFile(p.path), d); }},
    {"GarbageTransaction", VLMErrorCorruptTransaction, true,
     [](Package& p) { writeBytes(lastFile(p.path), QByteArray("\x00\x01garbage\xff", 11)); }},
    {"ForeignXml", VLMErrorCorruptTransaction, true,
     [](Package& p) { writeBytes(lastFile(p.path), "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>"); }},
    {"EntityDeclarations", VLMErrorCorruptTransaction, true,
     [](Package& p) {
         // The second entity is made of the first four times over, 4 * 8 = 32 characters. Neither
         // is used in the document, so the declaration by itself has to be refused, before
         // anything could be expanded.
         QByteArray d = readBytes(lastFile(p.path));
         d.replace("<transaction", "<!DOCTYPE t [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><transaction");
         writeBytes(lastFile(p.path), d);
     }},
    {"UnknownElement", VLMErrorUnknownElement, true,
     [](Package& p) { QByteArray d = readBytes(lastFile(p.path)); d.replace("<update", "<frobnicate/><update"); writeBytes(lastFile(p.path), d); }},
    {"NewerFormat", VLMErrorUnknownElement, true,
     [](Package& p) { QByteArray d = readBytes(lastFile(p.path)); d.replace("version=\"1\"", "version=\"2\""); writeBytes(lastFile(p.path), d); }},
    {"UnknownValueType", VLMErrorUnknownElement, true,
     [](Package& p) { QByteArray d = readBytes(lastFile(p.path)); d.replace("type=\"bool\"", "type=\"quaternion\""); writeBytes(lastFile(p.path), d); }},
    {"IdentifierDiffersFromFileName", VLMErrorCorruptTransaction, true,
     [](Package& p) {
         QByteArray d = readBytes(lastFile(p.path));
         const QString file = transactionFiles(p.path).last();
         // File names have the form time=identifier.extension: the part after "=" and up to the
         // first "." is the identifier. From 20990101000000000=Xfifo000000.vltx this takes
         // Xfifo000000.
         const QString id = file.section(QLatin1Char('='), 1).section(QLatin1Char('.'), 0, 0);
         d.replace(" id=\"" + id.toUtf8() + "\"", " id=\"Xother00000\"");
         writeBytes(lastFile(p.path), d);
     }},
    {"MissingParent", VLMErrorMissingParent, true,
     [](Package& p) { QFile::remove(VLMPackage::transactionsDirectory(p.path) + QLatin1Char('/') + transactionFiles(p.path)[1]); }},
    {"MissingRoot", VLMErrorMissingParent, true,
     [](Package& p) { QFile::remove(VLMPackage::transactionsDirectory(p.path) + QLatin1Char('/') + transactionFiles(p.path)[0]); }},
    {"TransactionOfAnotherDatabase", VLMErrorCorruptTransaction, true,
     [](Package& p) {
         // A second new database has a root of its own. Copying that file gives this package two
         // roots, each well formed, so only the history as a whole shows that they do not belong
         // together.
         Package other;
         other.create();
         const QString root = transactionFiles(other.path).first();
         QFile::copy(VLMPackage::transactionsDirectory(other.path) + QLatin1Char('/') + root,
                     VLMPackage::transactionsDirectory(p.path) + QLatin1Char('/') + root);
     }},
    {"StrayFile", VLMErrorCorruptTransaction, true,
     [](Package& p) { writeBytes(VLMPackage::transactionsDirectory(p.path) + QStringLiteral("/notes.txt"), "hello"); }},
    {"UnknownAttribute", VLMErrorUnknownElement, true,
     [](Package& p) {
         // The identifier is copied out before the temporary store ends with this statement;
         // addTransaction then opens the package for itself.
         const QString id = p.open(false)->editingContext()->inboxTasks().front()->persistentIdentifier();
         addTransaction(p, {op(VLMTransactionOperation::Kind::Update, VLMTaskEntityName, id, {{QStringLiteral("colour"), QStringLiteral("red")}})});
     }},
    {"WrongValueType", VLMErrorCorruptTransaction, true,
     [](Package& p) {
         const QString id = p.open(false)->editingContext()->inboxTasks().front()->persistentIdentifier();
         // The key is known and takes a date, but the value is a string, so the type has to be
         // checked against the attribute and not just against the list of known types.
         addTransaction(p, {op(VLMTransactionOperation::Kind::Update, VLMTaskEntityName, id, {{VLMTaskDateDue, QStringLiteral("tomorrow")}})});
     }},
    {"UpdateOfUnknownObject", VLMErrorInconsistentTransaction, true,
     [](Package& p) { addTransaction(p, {op(VLMTransactionOperation::Kind::Update, VLMTaskEntityName, QStringLiteral("nobody00000"), {{VLMTaskFlagged, true}})}); }},
    {"ReferenceToUnknownObject", VLMErrorInconsistentTransaction, true,
     [](Package& p) {
         // The parent named here is neither in the database nor inserted by this transaction.
         addTransaction(p, {op(VLMTransactionOperation::Kind::Insert, VLMTaskEntityName, QStringLiteral("orphan00000"),
                               {{VLMTreeObjectParent, QVariant::fromValue(VLMTransactionReference{VLMTaskEntityName, QStringLiteral("nobody00000")})}})});
     }},
    {"UnknownEntity", VLMErrorUnknownElement, true,
     [](Package& p) { addTransaction(p, {op(VLMTransactionOperation::Kind::Insert, QStringLiteral("Spaceship"), QStringLiteral("ship0000000"))}); }},
    {"AttachmentNameLeavingThePackage", VLMErrorCorruptTransaction, true,
     [](Package& p) {
         addTransaction(p, {op(VLMTransactionOperation::Kind::Insert, VLMAttachmentEntityName, QStringLiteral("att00000000"),
                               {{VLMAttachmentName, QStringLiteral("../../.bashrc")}})});
     }},
    {"AttachmentDataIdentifierLeavingThePackage", VLMErrorCorruptTransaction, true,
     [](Package& p) {
         addTransaction(p, {op(VLMTransactionOperation::Kind::Insert, VLMAttachmentEntityName, QStringLiteral("att00000000"),
                               {{VLMAttachmentDataIdentifier, QStringLiteral("../VellocDatabase")}})});
     }},
    {"ParentCycle", VLMErrorCorruptTransaction, true,
     [](Package& p) {
         // Each task names the other as its parent, and the first does so before the second is
         // inserted. The expected error is a corrupt transaction, not an unknown object: both
         // references find their targets, and it is the loop they form that is refused.
         addTransaction(p, {op(VLMTransactionOperation::Kind::Insert, VLMTaskEntityName, QStringLiteral("aaaaaaaaaaa"),
                               {{VLMTreeObjectParent, QVariant::fromValue(VLMTransactionReference{VLMTaskEntityName, QStringLiteral("bbbbbbbbbbb")})}}),
                            op(VLMTransactionOperation::Kind::Insert, VLMTaskEntityName, QStringLiteral("bbbbbbbbbbb"),
                               {{VLMTreeObjectParent, QVariant::fromValue(VLMTransactionReference{VLMTaskEntityName, QStringLiteral("aaaaaaaaaaa")})}})});
     }},
    {"PackageIsAPlainFile", VLMErrorNotAPackage, false,
     [](Package& p) { QDir(p.path).removeRecursively(); writeBytes(p.path, "just a file"); }},
    {"PackageIsMissing", VLMErrorNotAPackage, false, [](Package& p) { QDir(p.path).removeRecursively(); }},
    {"DirectoryIsNotADatabase", VLMErrorNotAPackage, false, [](Package& p) { QFile::remove(VLMPackage::markerPath(p.path)); }},
    {"TransactionsFolderIsAFile", VLMErrorNotAPackage, false,
     [](Package& p) {
         QDir(VLMPackage::transactionsDirectory(p.path)).removeRecursively();
         writeBytes(VLMPackage::transactionsDirectory(p.path), "x");
     }},
};

// The names become part of the test names, where Google Test allows only letters, digits and
// underscores and wants no duplicates. That is why they are written without spaces.
INSTANTIATE_TEST_SUITE_P(Model, StoreBadInput, ::testing::ValuesIn(badInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// A package may come from elsewhere: special files and links in it never block
// an open, are never followed out of the package, and are never read whole.
TEST(Store, SpecialFilesInAPackageAreRefusedWithoutBlocking)
{
    struct Case {
        const char* name;
        int code;                  // of the open (0: opens, rebuilding what it needed)
        std::function<void(Package&, const QString& outside)> damage;
    };
    // Opening a FIFO for reading normally waits until somebody opens it for writing. Nobody does
    // here, so code that opened it as a plain file would hang.
    auto fifo = [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0) << path.toStdString(); };
    auto link = [](const QString& target, const QString& path) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0) << path.toStdString();
    };
    // The name has the proper form and a date that sorts last, so the entry is taken for a
    // transaction and is not turned away for its name, as a stray file would be.
    const QString tname = QStringLiteral("/20990101000000000=Xfifo000000.vltx");
    // The device cases point at files that never end, so reading them whole would not finish. In
    // the cases linked out of the package the target is the real, undamaged data, which shows that
    // being a link is reason enough to refuse it.
    const Case cases[] = {
        {"FifoNamedLikeATransaction", VLMErrorCorruptTransaction,
         [&](Package& p, const QString&) { fifo(VLMPackage::transactionsDirectory(p.path) + tname); }},
        {"FifoInPlaceOfTheMarker", VLMErrorNotAPackage,
         [&](Package& p, const QString&) { QFile::remove(VLMPackage::markerPath(p.path)); fifo(VLMPackage::markerPath(p.path)); }},
        {"FifoInPlaceOfTheCache", 0,
         [&](Package& p, const QString&) {
             // The cache can be made again from the transactions, so this is the one case that
             // must open, with the task in place.
             const QString cache = VLMPackage::cacheDirectory(p.path) + QStringLiteral("/snapshot.vlcache");
             QFile::remove(cache);
             fifo(cache);
         }},
        {"TransactionLinkedToADevice", VLMErrorCorruptTransaction,
         [&](Package& p, const QString&) { link(QStringLiteral("/dev/urandom"), VLMPackage::transactionsDirectory(p.path) + tname); }},
        {"TransactionLinkedOutOfThePackage", VLMErrorCorruptTransaction,
         [&](Package& p, const QString& outside) {
             const QString last = lastFile(p.path);
             ASSERT_TRUE(QFile::rename(last, outside + QStringLiteral("/moved.vltx")));
             link(outside + QStringLiteral("/moved.vltx"), last);
         }},
        {"MarkerLinkedToADevice", VLMErrorNotAPackage,
         [&](Package& p, const QString&) { QFile::remove(VLMPackage::markerPath(p.path)); link(QStringLiteral("/dev/zero"), VLMPackage::markerPath(p.path)); }},
        {"TransactionsFolderLinkedOutOfThePackage", VLMErrorNotAPackage,
         [&](Package& p, const QString& outside) {
             ASSERT_TRUE(QDir().rename(VLMPackage::transactionsDirectory(p.path), outside + QStringLiteral("/transactions")));
             link(outside + QStringLiteral("/transactions"), VLMPackage::transactionsDirectory(p.path));
         }},
        {"HugeSparseTransaction", VLMErrorCorruptTransaction,
         [&](Package& p, const QString&) {
             QFile f(VLMPackage::transactionsDirectory(p.path) + tname);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // 5 GiB. The cast matters, since 5 shifted by 30 does not fit a 32-bit int. The size
             // has to be looked at before the contents are read.
             ASSERT_TRUE(f.resize(qint64(5) << 30)); // sparse: takes no room, would take seconds to read
         }},
    };
    for (const Case& c : cases) {
        // Each case runs in four ways, read-only or writable and with or without the cache. The
        // package is built anew every time because the damage is permanent.
        for (bool readOnly : {false, true}) {
            for (bool usingCache : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (readOnly ? " read-only" : " writable") + (usingCache ? " with the cache" : ""));
                QTemporaryDir outside;
                Package pkg;
                {
                    auto store = pkg.create();
                    VLMTask::createInboxInEditingContext(store->editingContext(), true)->setName("keep me");
                    ASSERT_TRUE(store->saveTransaction(nullptr));
                    // Writes the cache, so that the passes using it have a snapshot to start from
                    // and the damage is met on that path too.
                    store->documentClosed();
                }
                c.damage(pkg, outside.path());
                platform::Error error;
                auto store = readOnly ? pkg.openReadOnly(usingCache, &error) : pkg.open(usingCache, &error);
                if (c.code == 0) {
                    ASSERT_TRUE(store) << error.debugDescription().toStdString();
                    ASSERT_EQ(store->editingContext()->inboxTasks().size(), 1u);
                    // The checks below are for opens that must fail.
                    continue;
                }
                EXPECT_FALSE(store);
                EXPECT_EQ(error.domain(), VLMErrorDomain);
                EXPECT_EQ(error.code(), c.code) << error.debugDescription().toStdString();
                EXPECT_FALSE(error.userInfoValue(VLMErrorFilePathKey).toString().isEmpty());
            }
        }
    }
}

TEST(Store, AmongManyTransactionsTheFirstDamagedOneIsNamed)
{
    Package pkg;
    {
        auto store = pkg.create();
        // 24 saves and the root make 25 files. The clock moves a second each time, so the order of
        // the names is the order of the saves.
        for (int i = 0; i < 24; ++i) {
            pkg.clock.now = pkg.clock.now.addSecs(1);
            VLMTask::createInboxInEditingContext(store->editingContext(), true)->setName(QString::number(i));
            ASSERT_TRUE(store->saveTransaction(nullptr));
        }
    }
    ASSERT_TRUE(pkg.open(false)); // read on several threads
    const QStringList files = transactionFiles(pkg.path);
    const QString tdir = VLMPackage::transactionsDirectory(pkg.path) + QLatin1Char('/');
    // The later file is damaged as well, and in a different way. With several threads either could
    // be found first, but the error must name the earlier one, index 7, so that the report does
    // not change from run to run.
    writeBytes(tdir + files[19], "<transaction");
    writeBytes(tdir + files[7], "not xml");
    platform::Error error;
    EXPECT_EQ(pkg.open(false, &error), nullptr);
    EXPECT_EQ(error.userInfoValue(VLMErrorFilePathKey).toString(), tdir + files[7]);
}

TEST(Store, UnreadableDirectoryIsReported)
{
    // Root may list a directory whatever its mode is, so the open would succeed there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    Package pkg;
    pkg.create();
    // Only the transactions folder is closed off; the marker can still be read. The package is
    // thus recognised as a database, and the failure is about access and not about its kind.
    ASSERT_EQ(::chmod(QFile::encodeName(VLMPackage::transactionsDirectory(pkg.path)).constData(), 0), 0);
    platform::Error error;
    // EXPECT rather than ASSERT here and below: the test must go on to the last line, which gives
    // the folder its permissions back so that it can be listed and removed.
    EXPECT_EQ(pkg.open(false, &error), nullptr);
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorUnreadable)) << error.debugDescription().toStdString();
    ::chmod(QFile::encodeName(VLMPackage::transactionsDirectory(pkg.path)).constData(), 0755);
}

TEST(Store, FullDiskLeavesThePackageAndThePendingChanges)
{
    Package pkg;
    auto store = pkg.create();
    VLMTask* t = VLMTask::createInboxInEditingContext(store->editingContext(), true);
    t->setName("big");
    // 256 KB of text is four times the limit set below. This counts on the transaction being
    // written uncompressed, since a run of a single letter would shrink to far less than 64 KB.
    t->setNote(QString(256 * 1024, QLatin1Char('x')));
    const QStringList before = transactionFiles(pkg.path);

    // Writes beyond 64 KB fail with EFBIG, as a full disk would fail them.
    struct rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error, which is
    // what the store has to deal with.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, so an ordinary user can raise the soft
    // limit again afterwards.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    platform::Error error;
    // The result is kept and checked later. The limit holds for every file the process writes, so
    // it is lifted and the signal handler restored before any expectation reports something or
    // leaves the test.
    const bool saved = store->saveTransaction(&error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorWriteFailed)) << error.debugDescription().toStdString();
    EXPECT_TRUE(error.localizedDescription().contains(VLMPackage::transactionsDirectory(pkg.path)));
    EXPECT_EQ(transactionFiles(pkg.path), before); // no new file, no temporary left
    EXPECT_TRUE(store->editingContext()->hasChanges());

    // The same store saves the same changes once there is room, with nothing set again in between.
    ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
    auto reopened = pkg.openReadOnly(false);
    ASSERT_EQ(reopened->editingContext()->inboxTasks().size(), 1u);
    EXPECT_EQ(reopened->editingContext()->inboxTasks().front()->note().size(), 256 * 1024);
}

} // namespace
