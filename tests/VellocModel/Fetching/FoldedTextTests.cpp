// Folded text for search: the kept form answers exactly what folding every
// text afresh answers (names in many scripts, random ASCII and Latin-1 text
// for the fast paths); the context's cache folds each text once and stays
// right across renames, note edits, undo, redo, deletion and reset, also for
// a live fetch that hears a change before the cache's own observer does.
#include "../StoreTestSupport.h"

#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMFoldedText.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Notes/VLMNoteText.h"
#include "VellocModel/Store/VLMSnapshotCache.h"
#include "VellocModel/TesselDataObjects/TDOFetchRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace modeltest;

namespace {

const char* const scriptSamples[] = {
    "Crème Brûlée à la carte",
    "ÆSIR Œuvre Ångström",
    "Straße STRASSE straße",
    "İstanbul ıslak DİYARBAKIR",
    "ΟΔΥΣΣΕΥΣ Ὀδυσσεύς ἀθῆναι",
    "Ёлка и йогурт, Щука",
    "東京タワー ｶﾀｶﾅ ひらがな",
    "한국어 텍스트",
    "Party 🎉 time 👩‍👩‍👧 family",
    "ﬁnance ﬀ ①② Ａｂｃ",
    "مُحَمَّد",
    "שָׁלוֹם",
    "Tiếng Việt có dấu",
    "e\u0301clair",
    "plain ascii Text 123",
    "",
};

const char* const termSamples[] = {
    "creme", "BRULEE", "æsir", "oeuvre", "angstrom", "ss", "strasse", "ß", "istanbul", "ıslak", "diyarbakir",
    "οδυσσευς", "ὀδυσσεύς", "αθηναι", "елка", "ёлка", "йогурт", "иогурт", "щука", "東京", "カタカナ", "ひら",
    "한국", "🎉", "👧", "finance", "ff", "12", "abc", "محمد", "שלום", "tieng viet", "eclair", "ascii text", "",
};

QString u(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(FoldedText, AnswersWhatFoldingAfreshAnswersInEveryScript)
{
    for (const char* sample : scriptSamples) {
        const QString text = u(sample);
        const QString reference = VLMFoldedForSearch(text);
        const VLMFoldedText folded(text);
        EXPECT_EQ(folded.toString(), reference) << sample;
        for (const char* termText : termSamples) {
            const VLMFoldedSearchTerm term(u(termText));
            EXPECT_EQ(folded.contains(term), reference.contains(VLMFoldedForSearch(u(termText))))
                << "“" << termText << "” in “" << sample << "”";
        }
    }
}

TEST(FoldedText, FastPathsAgreeWithTheFullFoldingOnRandomText)
{
    // ASCII (lower-casing), Latin-1 (byte-wise search at every offset and
    // length around the 16-byte steps) and a few wider characters.
    std::mt19937 random(20260615);
    const QString alphabet = u("abcAXYZ -:_09éÉßÿ\u0100ǅ");
    for (int round = 0; round < 3000; ++round) {
        const bool asciiOnly = round % 2 == 0;
        auto pick = [&](int length) {
            QString s;
            for (int i = 0; i < length; ++i)
                s += alphabet[int(random() % (asciiOnly ? 12 : alphabet.size()))];
            return s;
        };
        const QString text = pick(int(random() % 70));
        const QString reference = VLMFoldedForSearch(text);
        const VLMFoldedText folded(text);
        ASSERT_EQ(folded.toString(), reference) << text.toStdString();
        for (int t = 0; t < 4; ++t) {
            // Often a piece of the text itself, so that matches are common.
            QString termText = pick(int(random() % 6));
            if (t % 2 && !text.isEmpty()) {
                const int from = int(random() % text.size());
                termText = text.mid(from, int(random() % 20));
            }
            ASSERT_EQ(folded.contains(VLMFoldedSearchTerm(termText)), reference.contains(VLMFoldedForSearch(termText)))
                << "“" << termText.toStdString() << "” in “" << text.toStdString() << "”";
        }
    }
}

namespace {

struct SearchDatabase : Fixture {
    VLMProjectInfo* trip = nullptr;
    VLMTask *tickets = nullptr, *hotel = nullptr, *cafe = nullptr, *milk = nullptr;
    VLMContext* errands = nullptr;

    SearchDatabase()
    {
        step([&] {
            trip = project(QStringLiteral("Trip to Zürich"));
            tickets = action(QStringLiteral("Buy train tickets"), trip->task());
            hotel = action(QStringLiteral("Book the hotel"), trip->task());
            cafe = action(QStringLiteral("Café with Anna"), trip->task());
            milk = inbox(QStringLiteral("Buy oat milk"));
            errands = tag(QStringLiteral("Errands"));
            hotel->setNote(QStringLiteral("Near the station; ask for a quiet room."));
            milk->setNote(QStringLiteral("Oat, not soy. Two cartons."));
        });
        undo.removeAllActions();
    }
    QStringList found(const QString& query, unsigned options = VLMSearchOptionIncludeNotes,
                      const QString& entity = VLMTaskEntityName)
    {
        TDOFetchRequest request;
        request.entityName = entity;
        request.predicate = VLMSearchPredicate(query, options);
        return sortedNames(context.executeFetchRequest(request));
    }
    VLMFoldedTextCache* cache() { return VLMFoldedTextCache::forEditingContext(&context); }
};

} // namespace

TEST(FoldedTextCache, SearchResultsForATableOfQueries)
{
    SearchDatabase d;
    struct Case {
        const char* query;
        unsigned options;
        QStringList names;
    };
    const QString all = u("*");
    const Case cases[] = {
        {"buy", VLMSearchOptionNone, {u("Buy oat milk"), u("Buy train tickets")}},
        {"BUY TRAIN", VLMSearchOptionNone, {u("Buy train tickets")}},             // every word, any case
        {"train buy", VLMSearchOptionNone, {u("Buy train tickets")}},             // in any order
        {"\"train buy\"", VLMSearchOptionNone, {}},                               // a phrase keeps its order
        {"“buy train”", VLMSearchOptionNone, {u("Buy train tickets")}},
        {"zurich", VLMSearchOptionNone, {u("Trip to Zürich")}},                   // accents fold away
        {"ZÜRICH trip", VLMSearchOptionNone, {u("Trip to Zürich")}},
        {"cafe anna", VLMSearchOptionNone, {u("Café with Anna")}},
        {"quiet", VLMSearchOptionNone, {}},                                       // notes only when asked
        {"quiet", VLMSearchOptionIncludeNotes, {u("Book the hotel")}},
        {"hotel station", VLMSearchOptionIncludeNotes, {u("Book the hotel")}},    // one word in the name, one in the note
        {"oat cartons", VLMSearchOptionIncludeNotes, {u("Buy oat milk")}},
        {"soy milk", VLMSearchOptionIncludeNotes, {u("Buy oat milk")}},
        {"soy train", VLMSearchOptionIncludeNotes, {}},                           // both words must be found
        {"  ", VLMSearchOptionIncludeNotes,
         {u("Book the hotel"), u("Buy oat milk"), u("Buy train tickets"), u("Café with Anna"), u("Trip to Zürich")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.found(u(c.query), c.options), c.names) << c.query;
    EXPECT_EQ(d.found(u("ERR"), VLMSearchOptionNone, VLMContextEntityName), QStringList{u("Errands")});
}

TEST(FoldedTextCache, FoldsEachTextOnceAndAgainOnlyWhatChanged)
{
    SearchDatabase d;
    EXPECT_EQ(d.found(u("room")), QStringList{u("Book the hotel")});
    VLMFoldedTextCache* cache = d.cache();
    const quint64 first = cache->foldCount();
    EXPECT_GT(first, 0u);
    EXPECT_EQ(d.found(u("station")), QStringList{u("Book the hotel")});
    EXPECT_EQ(cache->foldCount(), first); // searching again folds nothing

    d.step([&] { d.hotel->setNote(QStringLiteral("Near the lake.")); });
    EXPECT_EQ(d.found(u("station")), QStringList());
    EXPECT_EQ(d.found(u("lake")), QStringList{u("Book the hotel")});
    EXPECT_EQ(cache->foldCount(), first + 1); // the one note, once
}

TEST(FoldedTextCache, StaysRightThroughRenamesNoteEditsUndoAndRedo)
{
    SearchDatabase d;
    EXPECT_EQ(d.found(u("tickets")), QStringList{u("Buy train tickets")});

    // Searched before the change is announced: the new name already.
    d.undo.beginUndoGrouping();
    d.tickets->setName(QStringLiteral("Buy bus passes"));
    d.undo.endUndoGrouping();
    EXPECT_EQ(d.found(u("tickets")), QStringList());
    EXPECT_EQ(d.found(u("passes")), QStringList{u("Buy bus passes")});
    d.settle();
    EXPECT_EQ(d.found(u("passes")), QStringList{u("Buy bus passes")});

    // A styled note writes the plain text too.
    VLMNamedObjectNoteTextStorage storage = d.cafe->noteTextStorageForBaseStyle(nullptr);
    VLMNoteTextAttributes bold;
    bold.bold = true;
    storage.appendText(QStringLiteral("Bring the "));
    storage.appendText(QStringLiteral("Kuchen"), bold);
    storage.appendText(QStringLiteral(" recipe"));
    platform::Error error;
    d.undo.beginUndoGrouping();
    ASSERT_TRUE(d.cafe->setNoteTextStorage(storage, &error)) << error.debugDescription().toStdString();
    d.undo.endUndoGrouping();
    d.settle();
    EXPECT_EQ(d.found(u("kuchen")), QStringList{u("Café with Anna")});

    d.undo.undo(); // the note
    d.settle();
    EXPECT_EQ(d.found(u("kuchen")), QStringList());
    d.undo.undo(); // the rename, not yet announced when searched
    EXPECT_EQ(d.found(u("tickets")), QStringList{u("Buy train tickets")});
    EXPECT_EQ(d.found(u("passes")), QStringList());
    d.settle();
    d.undo.redo();
    d.settle();
    EXPECT_EQ(d.found(u("passes")), QStringList{u("Buy bus passes")});
}

TEST(FoldedTextCache, ALiveFetchHearingTheChangeFirstReadsTheNewText)
{
    SearchDatabase d;
    // The fetch is made (and observes the context) before the cache exists:
    // its first evaluation makes the cache, whose own observer comes later.
    VLMLiveFetch fetch(&d.context, VLMTaskEntityName, VLMSearchPredicate(u("hotel"), VLMSearchOptionIncludeNotes));
    EXPECT_EQ(sortedNames(fetch.objects()), QStringList{u("Book the hotel")});
    d.step([&] { d.milk->setNote(QStringLiteral("From the shop by the hotel")); });
    EXPECT_EQ(sortedNames(fetch.objects()), (QStringList{u("Book the hotel"), u("Buy oat milk")}));
    d.step([&] { d.hotel->setName(QStringLiteral("Book the inn")); d.hotel->setNote(QString()); });
    EXPECT_EQ(sortedNames(fetch.objects()), QStringList{u("Buy oat milk")});
    d.undo.undo();
    d.settle();
    EXPECT_EQ(sortedNames(fetch.objects()), (QStringList{u("Book the hotel"), u("Buy oat milk")}));
}

TEST(FoldedTextCache, DeletedObjectsComeBackWithUndoAndAResetStartsAfresh)
{
    SearchDatabase d;
    EXPECT_EQ(d.found(u("buy")), (QStringList{u("Buy oat milk"), u("Buy train tickets")}));
    d.step([&] { d.context.deleteObject(d.milk); });
    EXPECT_EQ(d.found(u("buy")), QStringList{u("Buy train tickets")});
    d.undo.undo();
    d.settle();
    EXPECT_EQ(d.found(u("oat")), QStringList{u("Buy oat milk")});

    VLMFoldedTextCache* cache = d.cache();
    EXPECT_GT(cache->recordCount(), 0);
    d.context.reset();
    EXPECT_EQ(cache->recordCount(), 0);
    EXPECT_EQ(d.found(u("buy")), QStringList());
}

TEST(FoldedTextCache, EachContextHasItsOwnAndForgetsItWhenItGoes)
{
    auto a = std::make_unique<SearchDatabase>();
    SearchDatabase b;
    b.step([&] { b.tickets->setName(QStringLiteral("Buy plane tickets")); });
    // The same search over two databases, one after the other and back.
    EXPECT_EQ(a->found(u("train")), QStringList{u("Buy train tickets")});
    EXPECT_EQ(b.found(u("train")), QStringList());
    EXPECT_EQ(b.found(u("plane")), QStringList{u("Buy plane tickets")});
    EXPECT_EQ(a->found(u("plane")), QStringList());
    EXPECT_NE(a->cache(), b.cache());
    a.reset();
    // A context made after another went (perhaps at its address) gets a cache of its own.
    SearchDatabase c;
    c.step([&] { c.tickets->setName(QStringLiteral("Buy ferry tickets")); });
    EXPECT_EQ(c.found(u("ferry")), QStringList{u("Buy ferry tickets")});
    EXPECT_EQ(c.found(u("train")), QStringList());
    EXPECT_EQ(b.found(u("plane")), QStringList{u("Buy plane tickets")});
}

namespace {

// The names of the objects of `entity` that every term of `query` is part
// of, in the name or the note, each folded afresh: what a search must find.
QStringList foundByFoldingAfresh(VLMEditingContext* c, const QString& query, const QString& entity)
{
    QStringList names;
    for (TDOObject* o : c->registeredObjects(entity)) {
        auto* named = static_cast<VLMNamedObject*>(o);
        const QString name = VLMFoldedForSearch(named->name()), note = VLMFoldedForSearch(named->note());
        bool all = true;
        for (const QString& term : VLMSearchTermsFromString(query))
            all = all && (name.contains(VLMFoldedForSearch(term)) || note.contains(VLMFoldedForSearch(term)));
        if (all)
            names << named->name();
    }
    names.sort();
    return names;
}

QStringList searched(VLMEditingContext* c, const QString& query, const QString& entity)
{
    TDOFetchRequest request;
    request.entityName = entity;
    request.predicate = VLMSearchPredicate(query, VLMSearchOptionIncludeNotes);
    QStringList names;
    for (TDOObject* o : c->executeFetchRequest(request))
        names << static_cast<VLMNamedObject*>(o)->name();
    names.sort();
    return names;
}

// Every term of the table over actions, folders and tags: the search finds
// what folding every text afresh finds, and each object's kept folded text
// is the fresh folding.
void expectSearchesAgreeWithFoldingAfresh(VLMEditingContext* c)
{
    for (const QString& entity : {VLMTaskEntityName, VLMFolderEntityName, VLMContextEntityName}) {
        for (TDOObject* o : c->registeredObjects(entity)) {
            auto* named = static_cast<VLMNamedObject*>(o);
            for (int index : {int(VLMNamedObject::NameIndex), int(VLMNamedObject::NoteIndex)}) {
                const QString text = named->storedValue(index).toString();
                const VLMNamedObject::FoldedSearchText kept = named->foldedSearchText(index);
                EXPECT_EQ(kept.ascii ? kept.text.toLower() : kept.text, VLMFoldedForSearch(text)) << text.toStdString();
                // ASCII text is read as it is, lower-cased as it is compared.
                EXPECT_EQ(kept.ascii, std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; }))
                    << text.toStdString();
            }
        }
        for (const char* termText : termSamples) {
            const QString term = u(termText);
            EXPECT_EQ(searched(c, term, entity), foundByFoldingAfresh(c, term, entity)) << "“" << termText << "” in " << entity.toStdString();
        }
    }
}

} // namespace

// The snapshot cache keeps the folded text of every name and note: a
// database whose names and notes are in every script of the table searches
// alike opened from its transactions and from its cache, and again after a
// name and a note are edited (and after the cache is written again); the
// folded text a cache holds is taken as it is, not folded again.
namespace {

// Actions, folders and tags named and noted in every script of the table, saved, with the cache written.
void writeScriptsPackage(storetest::Package& pkg)
{
    const int samples = int(std::size(scriptSamples));
    auto store = pkg.create();
    VLMEditingContext* c = store->editingContext();
    for (int i = 0; i < samples; ++i) {
        VLMTask* t = VLMTask::createInboxInEditingContext(c, true);
        t->setName(u(scriptSamples[i]));
        t->setNote(u(scriptSamples[(i + 5) % samples]));
        auto* folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
        folder->setName(u(scriptSamples[(i + 1) % samples]));
        folder->setNote(u(scriptSamples[(i + 9) % samples]));
        auto* tag = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
        tag->setName(u(scriptSamples[(i + 2) % samples]));
    }
    c->processPendingChanges();
    ASSERT_TRUE(store->saveTransaction(nullptr));
    store->documentClosed(); // writes the cache
}

template <typename T>
T* firstOf(VLMEditingContext* c, const QString& entity)
{
    return static_cast<T*>(c->registeredObjects(entity).front());
}

} // namespace

TEST(FoldedTextCache, TheSnapshotCarriesTheFoldedTextOfEveryScript)
{
    storetest::Package pkg;
    writeScriptsPackage(pkg);
    {
        SCOPED_TRACE("from the transactions");
        auto cold = pkg.openReadOnly(false);
        ASSERT_TRUE(cold);
        expectSearchesAgreeWithFoldingAfresh(cold->editingContext());
    }
    {
        SCOPED_TRACE("from the cache, then edited");
        VLMDataStoreAttachStatus status;
        auto store = pkg.open(true, nullptr, &status);
        ASSERT_TRUE(store);
        ASSERT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
        VLMEditingContext* c = store->editingContext();
        expectSearchesAgreeWithFoldingAfresh(c);
        // The search read the records the decoder laid out.
        EXPECT_EQ(VLMFoldedTextCache::forEditingContext(c)->loadedRecordCount(),
                  qsizetype(3 * std::size(scriptSamples)));
        auto* first = static_cast<VLMTask*>(c->registeredObjects(VLMTaskEntityName).front());
        first->setName(u("Ὀδυσσεύς STRASSE"));
        first->setNote(u("İstanbul ÆSIR e\u0301clair"));
        auto* folder = static_cast<VLMFolder*>(c->registeredObjects(VLMFolderEntityName).front());
        folder->setNote(u("plain CAFE"));
        c->processPendingChanges();
        expectSearchesAgreeWithFoldingAfresh(c);
        ASSERT_TRUE(store->saveTransaction(nullptr));
        store->documentClosed();
    }
    {
        SCOPED_TRACE("from the cache written after the edits");
        VLMDataStoreAttachStatus status;
        auto store = pkg.open(true, nullptr, &status);
        ASSERT_TRUE(store);
        ASSERT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
        expectSearchesAgreeWithFoldingAfresh(store->editingContext());
    }
    // A folded text changed in the cache (checksums made to fit) is what the
    // search reads: the open took it as written, without folding again.
    const QString cachePath = VLMPackage::cacheDirectory(pkg.path) + QStringLiteral("/snapshot.vlcache");
    QFile file(cachePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const QByteArray folded = VLMFoldedForSearch(u("Crème Brûlée à la carte")).toLatin1();
    ASSERT_EQ(folded, QByteArray("creme brulee a la carte"));
    const qsizetype at = bytes.indexOf(folded);
    ASSERT_GT(at, 0);
    bytes.replace(at, 5, "tarte");
    ASSERT_TRUE(VLMResealSnapshot(&bytes));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    VLMDataStoreAttachStatus status;
    auto crafted = pkg.open(true, nullptr, &status);
    ASSERT_TRUE(crafted);
    ASSERT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
    EXPECT_FALSE(searched(crafted->editingContext(), u("tarte brulee"), VLMTaskEntityName).isEmpty());
    EXPECT_TRUE(searched(crafted->editingContext(), u("creme brulee"), VLMTaskEntityName).isEmpty());
}

// The records the snapshot laid out are right whatever happens before the
// first search and after it: names and notes edited in every script (before
// any search, and again after one), undone and redone, an action added and
// one deleted; and on an open whose later transactions rename, re-note,
// delete and add objects the cache covered. Each time, every search of the
// table over actions, folders and tags finds what folding afresh finds.
TEST(FoldedTextCache, TheTextTheSnapshotLaidOutStaysRightThroughEditsUndoRedoAndLaterTransactions)
{
    storetest::Package pkg;
    writeScriptsPackage(pkg);
    auto edits = [](VLMEditingContext* c, const char* name, const char* note) {
        VLMTask* first = firstOf<VLMTask>(c, VLMTaskEntityName);
        first->setName(u(name));
        first->setNote(u(note));
        firstOf<VLMFolder>(c, VLMFolderEntityName)->setNote(u("plain CAFE ascii"));
        firstOf<VLMContext>(c, VLMContextEntityName)->setName(u("Ωmega Tag"));
        VLMTask* added = VLMTask::createInboxInEditingContext(c, true);
        added->setName(u("Ὀδυσσεύς added"));
        added->setNote(u("Straße istanbul"));
        c->deleteObject(c->registeredObjects(VLMTaskEntityName)[3]);
        c->processPendingChanges();
    };
    {
        SCOPED_TRACE("edited before the first search, undone, redone");
        VLMDataStoreAttachStatus status;
        auto store = pkg.open(true, nullptr, &status);
        ASSERT_TRUE(store);
        ASSERT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
        platform::UndoManager undo;
        undo.setGroupsByEvent(false);
        store->setUndoManager(&undo);
        VLMEditingContext* c = store->editingContext();
        undo.beginUndoGrouping();
        edits(c, "ÆSIR renamed first", "e\u0301clair and ﬁnance");
        undo.endUndoGrouping();
        expectSearchesAgreeWithFoldingAfresh(c);
        VLMFoldedTextCache* cache = VLMFoldedTextCache::forEditingContext(c);
        EXPECT_EQ(cache->loadedRecordCount(), qsizetype(3 * std::size(scriptSamples)));
        undo.undo();
        c->processPendingChanges();
        expectSearchesAgreeWithFoldingAfresh(c);
        undo.redo();
        c->processPendingChanges();
        expectSearchesAgreeWithFoldingAfresh(c);
        // After the first search, the same again.
        undo.beginUndoGrouping();
        edits(c, "CRÈME second", "plain ascii Note again");
        undo.endUndoGrouping();
        expectSearchesAgreeWithFoldingAfresh(c);
        undo.undo();
        c->processPendingChanges();
        expectSearchesAgreeWithFoldingAfresh(c);
        undo.redo();
        c->processPendingChanges();
        expectSearchesAgreeWithFoldingAfresh(c);
        store->setUndoManager(nullptr);
    }
    {
        // Saved after the cache was written: closing without documentClosed keeps the old cache.
        auto store = pkg.open(true);
        ASSERT_TRUE(store);
        edits(store->editingContext(), "Tiếng Việt later", "ΟΔΥΣΣΕΥΣ later note");
        ASSERT_TRUE(store->saveTransaction(nullptr));
    }
    {
        SCOPED_TRACE("later transactions replayed over the cache");
        VLMDataStoreAttachStatus status;
        auto store = pkg.open(true, nullptr, &status);
        ASSERT_TRUE(store);
        ASSERT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
        expectSearchesAgreeWithFoldingAfresh(store->editingContext());
        EXPECT_GT(VLMFoldedTextCache::forEditingContext(store->editingContext())->loadedRecordCount(), 0);
    }
}
