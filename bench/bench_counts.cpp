// The database's counts (VLMDatabaseCounts) at 1k, 10k and 100k actions:
// making them (the one pass over the actions they pay on first use), reading
// one (database-wide, a project's, a tag's), and one edit (a completion and
// its undoing in turn; a move to another project) with the counts kept up
// against the same edit without them, so the difference is what keeping every
// count costs. For comparison, what counting the available actions and the
// remaining ones of a project costs without them: a scan of every action.
// The databases have the shape of the other model benchmarks
// (BenchDatabaseShape.h, with one inbox item per 100 actions), in memory.
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMDatabaseCounts.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/TesselDataObjects/TDOFetchRequest.h"

#include "BenchDatabaseShape.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <memory>

namespace {

BenchMemoryDatabase& database(int actions) { return benchMemoryDatabase(actions, /*notes*/ false, /*inboxItems*/ true); }

VLMProjectInfo* projectOfMiddle(BenchMemoryDatabase& d) { return d.middle->containingProjectInfo(); }

void BuildCounts(benchmark::State& state)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    int available = 0;
    for (auto _ : state) {
        auto counts = std::make_unique<VLMDatabaseCounts>(d.context.get());
        available = counts->availableActionCount();
        state.PauseTiming();
        counts.reset();
        state.ResumeTiming();
    }
    state.counters["available"] = available;
}

// What a window pays today for one count: every action read.
void CountAvailableByScan(benchmark::State& state)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    const TDOPredicatePtr available = TDOAndPredicateFromPredicates(
        {effectiveAvailableTaskFilterPredicate(), TDOKeyPathIsNilPredicate(VLMTaskProjectInfo)});
    size_t n = 0;
    for (auto _ : state)
        n = d.context->executeFetchRequest({VLMTaskEntityName, available, {}, QStringLiteral("bench")}).size();
    state.counters["available"] = double(n);
}

void CountProjectRemainingByScan(benchmark::State& state)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    const TDOPredicatePtr remaining = TDOAndPredicateFromPredicates(
        {effectiveRemainingTaskFilterPredicate(), TDOKeyPathIsNilPredicate(VLMTaskProjectInfo),
         VLMPerspectiveTaskInProjectsPredicate({projectOfMiddle(d)->persistentIdentifier()}, d.context.get())});
    size_t n = 0;
    for (auto _ : state)
        n = d.context->executeFetchRequest({VLMTaskEntityName, remaining, {}, QStringLiteral("bench")}).size();
    state.counters["remaining"] = double(n);
}

template <typename Read>
void measureRead(benchmark::State& state, Read read)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    VLMDatabaseCounts counts(d.context.get());
    int value = 0;
    for (auto _ : state) {
        value = read(counts, d);
        benchmark::DoNotOptimize(value);
    }
    state.counters["value"] = value;
}

void ReadDatabaseCount(benchmark::State& state)
{
    measureRead(state, [](const VLMDatabaseCounts& c, BenchMemoryDatabase&) { return c.availableActionCount(); });
}

void ReadProjectCount(benchmark::State& state)
{
    const VLMProjectInfo* project = projectOfMiddle(database(int(state.range(0))));
    measureRead(state, [project](const VLMDatabaseCounts& c, BenchMemoryDatabase&) { return c.remainingActionCountInProject(project); });
}

void ReadTagCount(benchmark::State& state)
{
    const VLMContext* tag = database(int(state.range(0))).middle->orderedTags().front(); // a tag of n/50 actions
    measureRead(state, [tag](const VLMDatabaseCounts&, BenchMemoryDatabase&) { return VLMDatabaseCounts::availableActionCountOfTag(tag); });
}

// range(1): 1 with the counts kept up, 0 without (the edit and its derived
// values alone). With them, "counts_us" is the time the counts took in each
// edit's notification, timed by observers registered just before and just
// after them (the centre calls observers in the order they came).
template <typename Edit>
void measureEdit(benchmark::State& state, Edit edit)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    auto& center = platform::NotificationCenter::defaultCenter();
    const void* sender = static_cast<TDOEditingContext*>(d.context.get());
    QElapsedTimer timer;
    qint64 countsNs = 0;
    std::unique_ptr<VLMDatabaseCounts> counts;
    platform::ObservationToken before, after;
    if (state.range(1)) {
        before = center.addObserver(TDOEditingContextObjectsDidChangeNotification, sender, [&](const platform::Notification&) { timer.start(); });
        counts = std::make_unique<VLMDatabaseCounts>(d.context.get());
        after = center.addObserver(TDOEditingContextObjectsDidChangeNotification, sender,
                                   [&](const platform::Notification&) { countsNs += timer.nsecsElapsed(); });
    }
    int n = 0;
    for (auto _ : state) {
        edit(d, ++n);
        d.context->processPendingChanges();
    }
    if (counts) {
        state.counters["counts_us"] = double(countsNs) / 1000.0 / double(n);
        state.counters["remaining"] = counts->remainingActionCount();
    }
}

// Completing and reopening in turn, so every iteration changes the counts.
void CompleteOneAction(benchmark::State& state)
{
    measureEdit(state, [](BenchMemoryDatabase& d, int n) {
        if (n % 2)
            d.middle->complete();
        else
            d.middle->setDateCompleted(QDateTime());
    });
}

// Back and forth between its project and the next one: two projects' counts change.
void MoveOneActionToAnotherProject(benchmark::State& state)
{
    static std::map<int, std::pair<VLMTask*, VLMTask*>> projects;
    BenchMemoryDatabase& d = database(int(state.range(0)));
    auto& pair = projects[int(state.range(0))];
    if (!pair.first) {
        pair.first = d.middle->containingProject();
        // The project after the middle action's (projects of 20 actions, numbered in order).
        VLMTask* other = nullptr;
        for (TDOObject* o : d.context->registeredObjects(VLMProjectInfoEntityName)) {
            VLMTask* root = static_cast<VLMProjectInfo*>(o)->task();
            if (root != pair.first && root->name() == QStringLiteral("Project %1").arg(int(state.range(0)) / 40 + 1)) {
                other = root;
                break;
            }
        }
        pair.second = other ? other : pair.first;
    }
    measureEdit(state, [pair](BenchMemoryDatabase& d, int n) {
        d.middle->moveToContainer(n % 2 ? pair.second : pair.first, VLMTaskEntityName);
    });
}

} // namespace

BENCHMARK(BuildCounts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CountAvailableByScan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CountProjectRemainingByScan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ReadDatabaseCount)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kNanosecond);
BENCHMARK(ReadProjectCount)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kNanosecond);
BENCHMARK(ReadTagCount)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kNanosecond);
BENCHMARK(CompleteOneAction)
    ->Args({1000, 0})->Args({1000, 1})->Args({10000, 0})->Args({10000, 1})->Args({100000, 0})->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(MoveOneActionToAnotherProject)
    ->Args({1000, 0})->Args({1000, 1})->Args({10000, 0})->Args({10000, 1})->Args({100000, 0})->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond)->Iterations(400);
