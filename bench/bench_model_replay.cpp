// Opening a database without its cache (the first open after an import or a
// sync, a damaged cache, a new cache layout): every transaction file read,
// parsed and replayed, the derived values computed. The shape of
// bench_model_store at 10k and 100k actions, and at 100k with 405-character
// notes and three tags per action; a package the clean-up has compacted into
// one transaction file (the shape most long-used databases have); and the
// memory such an open takes at its peak and once settled, beyond the text of
// names and notes, per action.
//
// The generated databases are kept between runs when VELLOC_BENCH_REPLAY_DIR
// names a directory, so a profiler sees the open alone:
//   VELLOC_BENCH_REPLAY_DIR=/tmp/replay-db perf record -g bench_model_replay --benchmark_filter=OpenWithoutCache/100000
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchDatabaseShape.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <tuple>

// The bytes the allocator hands out: counting, liveBytes, peakBytes.
#include "BenchCountingAllocator.h"

namespace {

struct Generated {
    QString path;
    qint64 textBytes = 0; // names and notes as held in memory (UTF-16)
};

qint64 textBytesOf(VLMEditingContext* c)
{
    qint64 bytes = 0;
    for (TDOObject* o : c->registeredObjects(VLMTaskEntityName)) {
        auto* t = static_cast<VLMTask*>(o);
        if (!t->projectInfo() || t->parent())
            bytes += (t->name().size() + t->note().size()) * 2;
    }
    return bytes;
}

// A package of `actions` actions (long notes and three tags each when asked)
// without a cache, made once per process (or found where
// VELLOC_BENCH_REPLAY_DIR says). Compacted, it is cleaned up as the user's
// command does: one transaction file, written as the application writes it
// (uncompressed).
Generated generate(int actions, bool longNotes, bool compacted = false)
{
    static std::map<std::tuple<int, bool, bool>, Generated> made;
    if (auto it = made.find({actions, longNotes, compacted}); it != made.end())
        return it->second;
    ensureBenchApplication();
    static QTemporaryDir temporary;
    const QString dir = qEnvironmentVariableIsEmpty("VELLOC_BENCH_REPLAY_DIR") ? temporary.path()
                                                                               : qEnvironmentVariable("VELLOC_BENCH_REPLAY_DIR");
    QDir().mkpath(dir);
    Generated g;
    g.path = dir + (compacted ? QStringLiteral("/compacted") : QString())
           + (longNotes ? QStringLiteral("/long%1.vldb") : QStringLiteral("/db%1.vldb")).arg(actions);
    QDir().mkpath(QFileInfo(g.path).absolutePath());
    if (QFileInfo::exists(g.path)) {
        QFile::remove(benchCachePath(g.path));
        VLMXMLDataStore store;
        store.setReadOnly(true);
        VLMDataStoreAttachStatus status;
        if (store.attachToExistingFileAtAbsoluteURL(g.path, true, &status, nullptr)) {
            g.textBytes = textBytesOf(store.editingContext());
            made[{actions, longNotes, compacted}] = g;
            return g;
        }
        QDir(g.path).removeRecursively();
    }
    BenchDatabaseShape shape;
    shape.notes = true;
    if (longNotes) {
        shape.noteLength = 405;
        shape.tagsPerAction = 3;
    }
    g.textBytes = writeBenchPackage(g.path, actions, shape);
    if (compacted) {
        VLMXMLDataStore store;
        VLMDataStoreAttachStatus status;
        if (!store.attachToExistingFileAtAbsoluteURL(g.path, true, &status, nullptr)
            || !store.performCleanupWithOptions(VLMDataStoreCleanupUserRequested))
            qFatal("the package could not be compacted");
    }
    QFile::remove(benchCachePath(g.path));
    made[{actions, longNotes, compacted}] = g;
    return g;
}

// Read-only, so no cache is written and every iteration replays again.
std::unique_ptr<VLMXMLDataStore> openWithoutCache(const Generated& g, benchmark::State& state)
{
    auto store = std::make_unique<VLMXMLDataStore>();
    store->setReadOnly(true);
    VLMDataStoreAttachStatus status;
    if (!store->attachToExistingFileAtAbsoluteURL(g.path, true, &status, nullptr)
        || status != VLMDataStoreAttachStatus::RebuiltFromTransactions)
        state.SkipWithError("open failed");
    return store;
}

// range(0): actions; range(1): 1 for long notes and three tags per action.
void OpenWithoutCache(benchmark::State& state)
{
    const Generated g = generate(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        auto store = openWithoutCache(g, state);
        // Closing is not part of opening.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

// range(0): actions, in one transaction file.
void OpenWithoutCacheCompacted(benchmark::State& state)
{
    const Generated g = generate(int(state.range(0)), false, true);
    for (auto _ : state) {
        auto store = openWithoutCache(g, state);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

qint64 residentKB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::string(field).size()));
    return 0;
}

// The heap at its highest while opening, and once the open is done, beyond
// the text (both over what was allocated before); and the resident set's peak.
void MemoryWhileOpeningWithoutCache(benchmark::State& state)
{
    const int actions = int(state.range(0));
    const Generated g = generate(actions, false);
    double peak = 0, settled = 0, rss = 0;
    for (auto _ : state) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // the resident peak starts again from now
        const qint64 rssBefore = residentKB("VmRSS:");
        liveBytes = 0;
        peakBytes = 0;
        counting = true;
        auto store = openWithoutCache(g, state);
        counting = false;
        peak = (double(peakBytes) - double(g.textBytes)) / actions;
        settled = (double(liveBytes) - double(g.textBytes)) / actions;
        rss = (double(residentKB("VmHWM:") - rssBefore) * 1024 - double(g.textBytes)) / actions;
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["peak_bytes_per_action_beyond_text"] = peak;
    state.counters["settled_bytes_per_action_beyond_text"] = settled;
    state.counters["peak_resident_bytes_per_action_beyond_text"] = rss;
}

} // namespace

BENCHMARK(OpenWithoutCache)->Args({10000, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenWithoutCacheCompacted)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MemoryWhileOpeningWithoutCache)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
