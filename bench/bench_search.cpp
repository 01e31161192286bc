// Search and completion at 1k, 10k and 100k actions of bench_model_store's
// shape with a note of a few hundred characters on every action, built in
// memory:
// - a two-word search of names and notes ("form 4711": the first word is in
//   every note, the second in a few names, so every name and note is read),
//   as a fetch of every action: the first search of a database (nothing
//   folded yet) and a search after one edit (the edited note folded again);
// - the first search of a database opened with its cache (a package of the
//   same shape written once), whose folded text came with the cache;
// - the Search tab's tree (remaining scope) for that search: opened, the
//   search changed while it is open, and one rename with it open (the
//   renamed action starting or stopping to match), every row loaded;
// - what an edit costs once the folded text is kept;
// - completion of a 3-letter filter over 2,000 tags and projects: matching
//   from scratch (the candidates folded and split each time), and a
//   completion field's next keystroke (candidates already prepared).
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMCompletionMatching.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMFoldedText.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/TesselDataObjects/TDOFetchRequest.h"
#include "VellocModel/Trees/VLMSearchContentTreeController.h"

#include "BenchDatabaseShape.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {

const QString twoWords = QStringLiteral("form 4711");

BenchMemoryDatabase& database(int actions) { return benchMemoryDatabase(actions, /*notes*/ true, /*inboxItems*/ false); }

size_t search(VLMEditingContext* c, const TDOPredicatePtr& predicate)
{
    TDOFetchRequest request;
    request.entityName = VLMTaskEntityName;
    request.predicate = predicate;
    return c->executeFetchRequest(request).size();
}

void FirstSearch(benchmark::State& state)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    VLMFoldedTextCache* cache = VLMFoldedTextCache::forEditingContext(d.context.get());
    size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cache->clear();
        state.ResumeTiming();
        found = search(d.context.get(), VLMSearchPredicate(twoWords, VLMSearchOptionIncludeNotes));
    }
    state.counters["found"] = double(found);
    // What the kept text costs: the folded bytes, the records and what finds them.
    state.counters["kept_bytes_per_action"] = double(cache->heldBytes() + cache->recordBytes()) / double(state.range(0));
}

// The first search after opening with the cache: nothing is folded, the
// folded text (ASCII here: no bytes of its own) came with the cache.
void FirstSearchAfterOpeningWithCache(benchmark::State& state)
{
    ensureBenchApplication();
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/db%1.vldb").arg(state.range(0));
    static QSet<QString> written;
    if (!written.contains(path)) {
        BenchDatabaseShape shape;
        shape.notes = true;
        writeBenchPackage(path, int(state.range(0)), shape);
        written.insert(path);
    }
    size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<VLMXMLDataStore>();
        store->setReadOnly(true);
        VLMDataStoreAttachStatus status;
        if (!store->attachToExistingFileAtAbsoluteURL(path, true, &status, nullptr) || status != VLMDataStoreAttachStatus::OpenedFromCache)
            state.SkipWithError("cache not used");
        state.ResumeTiming();
        found = search(store->editingContext(), VLMSearchPredicate(twoWords, VLMSearchOptionIncludeNotes));
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["found"] = double(found);
}

void SearchAfterOneEdit(benchmark::State& state)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    search(d.context.get(), VLMSearchPredicate(twoWords, VLMSearchOptionIncludeNotes));
    size_t found = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.middle->setNote(QStringLiteral("The form, edited %1 times, and the number.").arg(++n));
        d.context->processPendingChanges();
        state.ResumeTiming();
        found = search(d.context.get(), VLMSearchPredicate(twoWords, VLMSearchOptionIncludeNotes));
    }
    state.counters["found"] = double(found);
}

void loadAll(BKTreeNode* node)
{
    for (BKTreeNode* child : node->childNodes())
        loadAll(child);
}

// The Search tab opened on a search (its remaining scope), every row loaded.
void SearchTabTree(benchmark::State& state)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    search(d.context.get(), VLMSearchPredicate(twoWords, VLMSearchOptionIncludeNotes));
    for (auto _ : state) {
        VLMSearchContentTreeController tree(d.context.get(), nullptr, nullptr);
        tree.setSearchString(twoWords);
        loadAll(tree.rootNode());
        benchmark::DoNotOptimize(tree.rootNode()->childNodes().size());
    }
}

// Typing in the search field of an open Search tab: the search changes.
void SearchTabTreeNewSearch(benchmark::State& state)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    VLMSearchContentTreeController tree(d.context.get(), nullptr, nullptr);
    tree.setSearchString(twoWords);
    loadAll(tree.rootNode());
    const QString searches[] = {QStringLiteral("form 4712"), twoWords};
    int n = 0;
    for (auto _ : state) {
        tree.setSearchString(searches[n++ % 2]);
        loadAll(tree.rootNode());
    }
}

// One rename with the Search tab open (the renamed action starts or stops
// matching); the tree hears it through the context.
void SearchTabTreeEdit(benchmark::State& state)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    VLMSearchContentTreeController tree(d.context.get(), nullptr, nullptr);
    tree.setSearchString(twoWords);
    loadAll(tree.rootNode());
    int n = 0;
    for (auto _ : state) {
        d.middle->setName(++n % 2 ? QStringLiteral("Action 4711 renamed") : QStringLiteral("Action renamed"));
        d.context->processPendingChanges();
        loadAll(tree.rootNode());
    }
}

// What keeping the folded text costs an edit: a rename and a note edit
// processed, in a database never searched (range(1) 0) and in one searched
// (1: the cache follows every change).
void EditCost(benchmark::State& state)
{
    ensureBenchApplication();
    VLMEditingContext c;
    c.setAutomaticallyProcessesPendingChanges(false);
    c.setSchedulesTimeBoundaries(false);
    BenchDatabaseShape shape;
    shape.notes = true;
    VLMTask* middle = nullptr;
    const int actions = int(state.range(0));
    shape.made = [&](int i, VLMTask* t, VLMProjectInfo*) {
        if (t && i == actions / 2 + 1)
            middle = t;
    };
    populateBenchDatabase(&c, actions, shape);
    c.processPendingChanges();
    if (state.range(1))
        search(&c, VLMSearchPredicate(twoWords, VLMSearchOptionIncludeNotes));
    int n = 0;
    for (auto _ : state) {
        middle->setName(QStringLiteral("Renamed %1").arg(++n));
        middle->setNote(QStringLiteral("Note %1").arg(n));
        c.processPendingChanges();
    }
}

// 1,000 tags (ten groups of 100) and 1,000 projects (ten folders of 100).
std::vector<VLMCompletionCandidate>& completionCandidates()
{
    static std::unique_ptr<VLMEditingContext> context;
    static std::vector<VLMCompletionCandidate> candidates;
    if (context)
        return candidates;
    ensureBenchApplication();
    context = std::make_unique<VLMEditingContext>();
    VLMEditingContext* c = context.get();
    c->setAutomaticallyProcessesPendingChanges(false);
    const QStringList words{QStringLiteral("Garden"), QStringLiteral("Errands"), QStringLiteral("Office"),
                            QStringLiteral("Phone"), QStringLiteral("Travel"), QStringLiteral("Reading"),
                            QStringLiteral("Kitchen"), QStringLiteral("Finance"), QStringLiteral("Health"),
                            QStringLiteral("Music")};
    for (int g = 0; g < 10; ++g) {
        auto* group = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
        group->setName(words[g]);
        group->setRank(g * 100);
        auto* folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
        folder->setName(words[g] + QStringLiteral(" Projects"));
        folder->setRank(g * 100);
        for (int i = 0; i < 100; ++i) {
            auto* tag = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
            tag->setName(QStringLiteral("%1 %2").arg(words[(g + i) % 10]).arg(i));
            tag->setRank(i * 100);
            tag->setParent(i ? group : nullptr);
            VLMProjectInfo* project = VLMProjectInfo::addProjectAtEndOfFolder(folder, c);
            project->task()->setName(QStringLiteral("Plan the %1 for week %2").arg(words[(g + 3 * i) % 10].toLower()).arg(i));
        }
    }
    c->processPendingChanges();
    for (TDOObject* o : c->registeredObjects(VLMContextEntityName))
        candidates.push_back({o, static_cast<VLMContext*>(o)->hierarchicalName()});
    for (TDOObject* o : c->registeredObjects(VLMProjectInfoEntityName))
        candidates.push_back({o, static_cast<VLMProjectInfo*>(o)->task()->hierarchicalName()});
    return candidates;
}

void CompletionFromScratch(benchmark::State& state)
{
    const std::vector<VLMCompletionCandidate>& candidates = completionCandidates();
    size_t found = 0;
    for (auto _ : state)
        found = VLMCompletionMatching::matchesFromCandidates(candidates, QStringLiteral("gar")).size();
    state.counters["candidates"] = double(candidates.size());
    state.counters["found"] = double(found);
}

void CompletionNextKeystroke(benchmark::State& state)
{
    const VLMCompletionMatcher matcher(completionCandidates());
    const QString filters[] = {QStringLiteral("gar"), QStringLiteral("pho"), QStringLiteral("kit")};
    size_t found = 0;
    int n = 0;
    for (auto _ : state)
        found = matcher.matches(filters[n++ % 3]).size();
    state.counters["found"] = double(found);
}

} // namespace

BENCHMARK(FirstSearch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstSearchAfterOpeningWithCache)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SearchAfterOneEdit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchTabTree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchTabTreeNewSearch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchTabTreeEdit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditCost)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(CompletionFromScratch)->Unit(benchmark::kMillisecond);
BENCHMARK(CompletionNextKeystroke)->Unit(benchmark::kMillisecond);
