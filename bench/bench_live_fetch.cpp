// Live fetches at 1k and 100k actions: building the flagged (from the
// context's flagged actions) and inbox fetches, and what one edit (a rename,
// a completion) costs with the standing fetches observed, against the same
// edit without them. The databases have the shape
// of bench_model_store's (folders of 1,000 actions, projects of 20, every
// other one sequential, groups of five, 50 tags, due and defer dates, flags),
// plus one inbox item per 100 actions; they are built in memory (no store:
// the fetches never read the package), without notes (no fetch here reads them).
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFlaggedActions.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QCoreApplication>

#include "BenchDatabaseShape.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

BenchMemoryDatabase& database(int actions) { return benchMemoryDatabase(actions, /*notes*/ false, /*inboxItems*/ true); }

// Made from the context's flagged actions, which stand once the first
// flagged fetch made them (bench_model_trees' MakeFlaggedActions measures that).
void BuildFlaggedFetch(benchmark::State& state)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    VLMFlaggedActions::forEditingContext(d.context.get());
    qsizetype count = 0;
    for (auto _ : state) {
        auto fetch = VLMMakeFlaggedActionsLiveFetch(d.context.get());
        count = fetch->count();
        state.PauseTiming();
        fetch.reset();
        state.ResumeTiming();
    }
    state.counters["actions_found"] = double(count);
}

void BuildInboxFetch(benchmark::State& state)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    qsizetype count = 0;
    for (auto _ : state) {
        auto fetch = VLMMakeInboxTasksLiveFetch(d.context.get());
        count = fetch->count();
        state.PauseTiming();
        fetch.reset();
        state.ResumeTiming();
    }
    state.counters["actions_found"] = double(count);
}

// The standing fetches a window keeps, each observed as a tree controller would.
struct Watched {
    std::vector<std::unique_ptr<VLMLiveFetch>> fetches;
    std::vector<platform::ObservationToken> tokens;
    size_t changes = 0;

    explicit Watched(VLMEditingContext* c)
    {
        fetches.push_back(VLMMakeFlaggedActionsLiveFetch(c));
        fetches.push_back(VLMMakeInboxTasksLiveFetch(c));
        fetches.push_back(VLMMakeUntaggedTasksLiveFetch(c));
        fetches.push_back(std::make_unique<VLMLiveFetch>(c, VLMTaskEntityName, effectiveAvailableTaskFilterPredicate()));
        fetches.push_back(std::make_unique<VLMLiveFetch>(c, VLMTaskEntityName, effectiveNextTaskFilterPredicate()));
        for (auto& f : fetches)
            tokens.push_back(f->addObserver(VLMLiveFetchObjectsKey, platform::KeyValueObservingOptionNew,
                                            [this](const platform::KeyValueChange& change) { changes += size_t(change.changedObjects.size()); }));
    }
    quint64 evaluations() const
    {
        quint64 n = 0;
        for (const auto& f : fetches)
            n += f->evaluationCount();
        return n;
    }
};

// range(1): 1 with the fetches, 0 without (the edit and its derived values alone).
template <typename Edit>
void measureEdit(benchmark::State& state, Edit edit)
{
    BenchMemoryDatabase& d = database(int(state.range(0)));
    std::unique_ptr<Watched> watched = state.range(1) ? std::make_unique<Watched>(d.context.get()) : nullptr;
    const quint64 before = watched ? watched->evaluations() : 0;
    int n = 0;
    for (auto _ : state) {
        edit(d.middle, ++n);
        d.context->processPendingChanges();
    }
    if (watched) {
        state.counters["evaluations_per_edit"] = double(watched->evaluations() - before) / double(n);
        state.counters["objects_announced_per_edit"] = double(watched->changes) / double(n);
    }
}

void RenameOneAction(benchmark::State& state)
{
    measureEdit(state, [](VLMTask* t, int n) { t->setName(QStringLiteral("Renamed %1").arg(n)); });
}

// Completing and reopening in turn, so every iteration changes availability.
void CompleteOneAction(benchmark::State& state)
{
    measureEdit(state, [](VLMTask* t, int n) {
        if (n % 2)
            t->complete();
        else
            t->setDateCompleted(QDateTime());
    });
}

} // namespace

BENCHMARK(BuildFlaggedFetch)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BuildInboxFetch)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RenameOneAction)->Args({1000, 0})->Args({1000, 1})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(CompleteOneAction)->Args({1000, 0})->Args({1000, 1})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond)->Iterations(200);
