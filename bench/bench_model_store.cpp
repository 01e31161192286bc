// The model store at 1k, 10k, 100k and 500k actions: opening without and with
// the cache (also with a later transaction behind it), one edit saved as a
// transaction (also one that changes what its tags count), its undo, and
// memory per action (everything a loaded database allocates, less the text of
// names and notes, over the number of actions).
// Also opening, without and with the cache, a database whose every action has
// a 405-character note and three tags.
// Databases are generated once per size and kind in a temporary directory.
#include "Platform/UndoManager.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchDatabaseShape.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <map>
#include <memory>

namespace {

QTemporaryDir& workDirectory()
{
    static QTemporaryDir dir;
    return dir;
}

struct Generated {
    QString path;
    qint64 textBytes = 0; // names and notes as held in memory (UTF-16)
};

enum class Kind {
    Standard,  // a note of 390 characters and one tag on every action
    LongNotes, // a note of 405 characters and three tags on every action
};

// Folders of projects with nested action groups, tags, dates and notes.
Generated generate(int actions, Kind kind = Kind::Standard)
{
    static std::map<std::pair<int, Kind>, Generated> made;
    if (auto it = made.find({actions, kind}); it != made.end())
        return it->second;
    ensureBenchApplication();
    Generated g;
    g.path = workDirectory().path()
        + (kind == Kind::LongNotes ? QStringLiteral("/long%1.vldb") : QStringLiteral("/db%1.vldb")).arg(actions);
    BenchDatabaseShape shape;
    shape.notes = true;
    if (kind == Kind::LongNotes) {
        shape.noteLength = 405;
        shape.tagsPerAction = 3;
    }
    g.textBytes = writeBenchPackage(g.path, actions, shape);
    made[{actions, kind}] = g;
    return g;
}

// Bytes the allocator has handed out and not had back (heap and mapped blocks).
double allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// The same action at every size: one in the middle of the database.
VLMTask* middleAction(VLMEditingContext* c, int actions)
{
    const QString name = QStringLiteral("Action number %1").arg(actions / 2 + 1);
    for (TDOObject* o : c->registeredObjects(VLMTaskEntityName))
        if (static_cast<VLMTask*>(o)->name() == name)
            return static_cast<VLMTask*>(o);
    return nullptr;
}

void OpenCold(benchmark::State& state)
{
    const Generated g = generate(int(state.range(0)));
    QFile::rename(benchCachePath(g.path), benchCachePath(g.path) + QStringLiteral(".aside"));
    for (auto _ : state) {
        auto store = std::make_unique<VLMXMLDataStore>();
        store->setReadOnly(true); // measures the replay alone: no cache is written
        VLMDataStoreAttachStatus status;
        if (!store->attachToExistingFileAtAbsoluteURL(g.path, true, &status, nullptr))
            state.SkipWithError("open failed");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    QFile::rename(benchCachePath(g.path) + QStringLiteral(".aside"), benchCachePath(g.path));
}

void OpenWithCache(benchmark::State& state)
{
    const Generated g = generate(int(state.range(0)));
    for (auto _ : state) {
        auto store = std::make_unique<VLMXMLDataStore>();
        store->setReadOnly(true);
        VLMDataStoreAttachStatus status;
        if (!store->attachToExistingFileAtAbsoluteURL(g.path, true, &status, nullptr)
            || status != VLMDataStoreAttachStatus::OpenedFromCache)
            state.SkipWithError("cache not used");
        // Closing is not part of opening.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

// A copy of the generated database whose cache is followed by one later
// transaction of a few edits (as after a session that did not close cleanly).
QString withLaterTransaction(int actions)
{
    static std::map<int, QString> made;
    if (auto it = made.find(actions); it != made.end())
        return it->second;
    const Generated g = generate(actions);
    const QString path = workDirectory().path() + QStringLiteral("/later%1.vldb").arg(actions);
    QDirIterator files(g.path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = path + from.mid(g.path.size());
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to); // copies keep their cache: it checks the covered files' checksums
    }
    {
        VLMXMLDataStore store;
        VLMDataStoreAttachStatus status;
        store.attachToExistingFileAtAbsoluteURL(path, true, &status, nullptr);
        VLMEditingContext* c = store.editingContext();
        c->setAutomaticallyProcessesPendingChanges(false);
        std::vector<TDOObject*> tasks = c->registeredObjects(VLMTaskEntityName);
        std::sort(tasks.begin(), tasks.end(), [](const TDOObject* a, const TDOObject* b) {
            return a->persistentIdentifier() < b->persistentIdentifier();
        });
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (size_t i = 0; i < 20 && i * 97 < tasks.size(); ++i) {
            auto* t = static_cast<VLMTask*>(tasks[i * 97]);
            if (i % 3 == 0)
                t->complete();
            else if (i % 3 == 1)
                t->setDateToStart(now.addDays(1));
            else
                t->setDateDue(now.addSecs(3600));
        }
        c->processPendingChanges();
        store.saveTransaction(nullptr); // closed without documentClosed: the cache stays behind
    }
    made[actions] = path;
    return path;
}

void OpenWithCacheAndLaterTransaction(benchmark::State& state)
{
    const QString path = withLaterTransaction(int(state.range(0)));
    size_t recomputed = 0;
    for (auto _ : state) {
        auto store = std::make_unique<VLMXMLDataStore>();
        store->setReadOnly(true);
        VLMDataStoreAttachStatus status;
        if (!store->attachToExistingFileAtAbsoluteURL(path, true, &status, nullptr)
            || status != VLMDataStoreAttachStatus::OpenedFromCache)
            state.SkipWithError("cache not used");
        recomputed = store->editingContext()->lastRecomputedTaskCount();
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["recomputed_actions"] = double(recomputed);
}

// range(1): 0 from the transactions alone, 1 with the cache.
void OpenLongNotes(benchmark::State& state)
{
    const Generated g = generate(int(state.range(0)), Kind::LongNotes);
    const bool withCache = state.range(1) != 0;
    if (!withCache)
        QFile::rename(benchCachePath(g.path), benchCachePath(g.path) + QStringLiteral(".aside"));
    for (auto _ : state) {
        auto store = std::make_unique<VLMXMLDataStore>();
        store->setReadOnly(true);
        VLMDataStoreAttachStatus status;
        if (!store->attachToExistingFileAtAbsoluteURL(g.path, true, &status, nullptr)
            || (status == VLMDataStoreAttachStatus::OpenedFromCache) != withCache)
            state.SkipWithError(withCache ? "cache not used" : "open failed");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    if (!withCache)
        QFile::rename(benchCachePath(g.path) + QStringLiteral(".aside"), benchCachePath(g.path));
}

void SaveOneEdit(benchmark::State& state)
{
    const Generated g = generate(int(state.range(0)));
    VLMXMLDataStore store;
    VLMDataStoreAttachStatus status;
    store.attachToExistingFileAtAbsoluteURL(g.path, true, &status, nullptr);
    VLMEditingContext* c = store.editingContext();
    c->setAutomaticallyProcessesPendingChanges(false);
    VLMTask* task = middleAction(c, int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        task->setDateDue(QDateTime::currentDateTimeUtc().addSecs(++n));
        c->processPendingChanges();
        if (!store.saveTransaction(nullptr))
            state.SkipWithError("save failed");
    }
    store.performCleanupWithOptions(VLMDataStoreCleanupUserRequested);
}

// An edit that changes what the action's tags count: completing it and
// taking the completion back, each saved.
void SaveOneCompletion(benchmark::State& state)
{
    const Generated g = generate(int(state.range(0)));
    VLMXMLDataStore store;
    VLMDataStoreAttachStatus status;
    store.attachToExistingFileAtAbsoluteURL(g.path, true, &status, nullptr);
    VLMEditingContext* c = store.editingContext();
    c->setAutomaticallyProcessesPendingChanges(false);
    VLMTask* task = middleAction(c, int(state.range(0)));
    for (auto _ : state) {
        task->setDateCompleted(task->isCompleted() ? QDateTime() : QDateTime::currentDateTimeUtc());
        c->processPendingChanges();
        if (!store.saveTransaction(nullptr))
            state.SkipWithError("save failed");
    }
    store.performCleanupWithOptions(VLMDataStoreCleanupUserRequested);
}

void UndoOneEdit(benchmark::State& state)
{
    const Generated g = generate(int(state.range(0)));
    platform::UndoManager undo;
    undo.setGroupsByEvent(false);
    VLMXMLDataStore store;
    store.setUndoManager(&undo);
    VLMDataStoreAttachStatus status;
    store.attachToExistingFileAtAbsoluteURL(g.path, true, &status, nullptr);
    VLMEditingContext* c = store.editingContext();
    c->setAutomaticallyProcessesPendingChanges(false);
    VLMTask* task = middleAction(c, int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        undo.beginUndoGrouping();
        task->setFlagged(!task->isFlagged());
        undo.endUndoGrouping();
        c->processPendingChanges();
        store.saveTransaction(nullptr);
        state.ResumeTiming();
        undo.undo();
        c->processPendingChanges();
        if (!store.saveTransaction(nullptr))
            state.SkipWithError("save failed");
    }
    store.performCleanupWithOptions(VLMDataStoreCleanupUserRequested);
}

void MemoryPerAction(benchmark::State& state)
{
    const int actions = int(state.range(0));
    const Generated g = generate(actions);
    double perAction = 0;
    for (auto _ : state) {
        const double before = allocatedBytes();
        auto store = std::make_unique<VLMXMLDataStore>();
        store->setReadOnly(true);
        VLMDataStoreAttachStatus status;
        store->attachToExistingFileAtAbsoluteURL(g.path, true, &status, nullptr);
        const double after = allocatedBytes();
        perAction = (after - before - double(g.textBytes)) / actions;
        benchmark::DoNotOptimize(store.get());
    }
    state.counters["bytes_per_action_beyond_text"] = perAction;
}

} // namespace

// Every size is generated once per run; 500k takes about a minute.
#define VLM_BENCH_SIZES Arg(1000)->Arg(10000)->Arg(100000)->Arg(500000)
BENCHMARK(OpenCold)->VLM_BENCH_SIZES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenWithCache)->VLM_BENCH_SIZES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenWithCacheAndLaterTransaction)->VLM_BENCH_SIZES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenLongNotes)->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SaveOneEdit)->VLM_BENCH_SIZES->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(SaveOneCompletion)->VLM_BENCH_SIZES->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(UndoOneEdit)->VLM_BENCH_SIZES->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(MemoryPerAction)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
