// Live fetches at 1k and 100k actions: building the flagged and inbox fetches,
// and what one edit (a rename, a completion) costs with the standing fetches
// observed, against the same edit without them. The databases have the shape
// of bench_model_store's (folders of 1,000 actions, projects of 20, every
// other one sequential, groups of five, 50 tags, due and defer dates, flags),
// plus one inbox item per 100 actions; they are built in memory (no store:
// the fetches never read the package), without notes (no fetch here reads them).
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

void application()
{
    static int argc = 1;
    static char name[] = "bench_live_fetch";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

struct Database {
    std::unique_ptr<VLMEditingContext> context;
    VLMTask* middle = nullptr; // an action in the middle, the same at every size
};

Database& database(int actions)
{
    static std::map<int, Database> made;
    if (auto it = made.find(actions); it != made.end())
        return it->second;
    application();
    Database& d = made[actions];
    d.context = std::make_unique<VLMEditingContext>();
    VLMEditingContext* c = d.context.get();
    c->setAutomaticallyProcessesPendingChanges(false);
    c->setSchedulesTimeBoundaries(false);
    std::vector<VLMContext*> tags;
    for (int i = 0; i < 50; ++i) {
        auto* t = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
        t->setName(QStringLiteral("Tag %1").arg(i));
        t->setRank(i * 100);
        tags.push_back(t);
    }
    const QDateTime base = QDateTime::currentDateTimeUtc();
    VLMFolder* folder = nullptr;
    VLMProjectInfo* project = nullptr;
    VLMTask* group = nullptr;
    for (int i = 0; i < actions; ++i) {
        if (i % 1000 == 0) {
            folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
            folder->setName(QStringLiteral("Folder %1").arg(i / 1000));
            folder->setRank(i);
        }
        if (i % 20 == 0) {
            project = VLMProjectInfo::addProjectAtEndOfFolder(folder, c);
            project->task()->setName(QStringLiteral("Project %1").arg(i / 20));
            project->setProjectType(i % 40 == 0 ? VLMProjectTypeSequential : VLMProjectTypeParallel);
            group = nullptr;
        }
        if (i % 5 == 0)
            group = VLMTask::createActionInParent(project->task(), c);
        VLMTask* t = i % 100 == 99 ? VLMTask::createInboxInEditingContext(c, true)
                                   : VLMTask::createActionInParent(i % 5 == 0 ? project->task() : group, c);
        t->setName(QStringLiteral("Action number %1").arg(i));
        if (i % 3 == 0)
            t->setDateDue(base.addSecs(3600 * (i % 200 - 50)));
        if (i % 7 == 0)
            t->setDateToStart(base.addSecs(3600 * (i % 100)));
        if (i % 11 == 0)
            t->setFlagged(true);
        t->addTags({tags[size_t(i % 50)]});
        if (i == actions / 2 + 1)
            d.middle = t;
    }
    c->processPendingChanges();
    return d;
}

void BuildFlaggedFetch(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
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
    Database& d = database(int(state.range(0)));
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
    Database& d = database(int(state.range(0)));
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
