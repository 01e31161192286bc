// Opening a database with its cache at 100k actions (the shape of
// bench_model_store): the open itself, reading the cache file alone (what the
// open cannot go below), and the memory the open takes at its peak and once
// settled, beyond the text of names and notes, per action.
//
// The generated database is kept between runs when VELLOC_BENCH_OPEN_DIR names
// a directory (its cache is rewritten when the open no longer takes it), so a
// profiler sees the open alone:
//   VELLOC_BENCH_OPEN_DIR=/tmp/open-db perf record -g bench_model_open --benchmark_filter=OpenWithCache
#include "Platform/RegularFile.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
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

// The bytes the allocator hands out: counting, liveBytes, peakBytes.
#include "BenchCountingAllocator.h"

namespace {

constexpr int actions = 100000;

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

// The database of bench_model_store at 100k actions, made once (or found
// where VELLOC_BENCH_OPEN_DIR says), with a cache the open takes.
Generated generate()
{
    static std::unique_ptr<Generated> made;
    if (made)
        return *made;
    ensureBenchApplication();
    static QTemporaryDir temporary;
    const QString dir = qEnvironmentVariableIsEmpty("VELLOC_BENCH_OPEN_DIR") ? temporary.path()
                                                                             : qEnvironmentVariable("VELLOC_BENCH_OPEN_DIR");
    QDir().mkpath(dir);
    Generated g;
    g.path = dir + QStringLiteral("/db%1.vldb").arg(actions);
    if (QFileInfo::exists(g.path)) {
        VLMXMLDataStore store;
        VLMDataStoreAttachStatus status;
        if (store.attachToExistingFileAtAbsoluteURL(g.path, true, &status, nullptr)) {
            g.textBytes = textBytesOf(store.editingContext());
            // A cache of an older layout is rebuilt by the open; written again here.
            if (status != VLMDataStoreAttachStatus::OpenedFromCache)
                store.writeCache(nullptr);
            made = std::make_unique<Generated>(g);
            return g;
        }
        QDir(g.path).removeRecursively();
    }
    BenchDatabaseShape shape;
    shape.notes = true;
    g.textBytes = writeBenchPackage(g.path, actions, shape);
    made = std::make_unique<Generated>(g);
    return g;
}

std::unique_ptr<VLMXMLDataStore> openWithCache(const Generated& g, benchmark::State& state)
{
    auto store = std::make_unique<VLMXMLDataStore>();
    store->setReadOnly(true);
    VLMDataStoreAttachStatus status;
    if (!store->attachToExistingFileAtAbsoluteURL(g.path, true, &status, nullptr)
        || status != VLMDataStoreAttachStatus::OpenedFromCache)
        state.SkipWithError("cache not used");
    return store;
}

void OpenWithCache(benchmark::State& state)
{
    const Generated g = generate();
    for (auto _ : state) {
        auto store = openWithCache(g, state);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["cache_bytes"] = double(QFileInfo(benchCachePath(g.path)).size());
}

// What the open cannot go below: the cache file read as the store reads it.
void ReadCacheFile(benchmark::State& state)
{
    const Generated g = generate();
    for (auto _ : state) {
        QByteArray bytes;
        if (!platform::RegularFile::read(benchCachePath(g.path), qint64(2) << 30, &bytes))
            state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(bytes.constData());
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
// the text (both over what was allocated before); and the resident set's peak
// (the file's pages and freed memory the allocator kept count there too).
void MemoryWhileOpening(benchmark::State& state)
{
    const Generated g = generate();
    double peak = 0, settled = 0, rss = 0;
    for (auto _ : state) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // the resident peak starts again from now
        const qint64 rssBefore = residentKB("VmRSS:");
        liveBytes = 0;
        peakBytes = 0;
        counting = true;
        auto store = openWithCache(g, state);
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

BENCHMARK(ReadCacheFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OpenWithCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MemoryWhileOpening)->Unit(benchmark::kMillisecond)->Iterations(1);
