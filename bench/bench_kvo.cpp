// Key-value observation costs: model objects number in the hundreds of
// thousands and nearly all of them are unobserved, so a change bracket on an
// unobserved object must cost next to nothing, and so must creating one.
#include "Platform/KeyValueObserving.h"

#include <QElapsedTimer>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

class Model : public platform::KeyValueObservable {
public:
    QVariant valueForKey(const QString& key) const override
    {
        return key == u"count" ? QVariant(count) : QVariant();
    }
    void setCount(int value)
    {
        willChangeValueForKey(countKey());
        count = value;
        didChangeValueForKey(countKey());
    }
    static const QString& countKey()
    {
        static const QString key = QStringLiteral("count");
        return key;
    }
    int count = 0;
};

} // namespace

static void ChangeUnobserved(benchmark::State& state)
{
    Model model;
    int i = 0;
    for (auto _ : state)
        model.setCount(++i);
    benchmark::DoNotOptimize(model.count);
}
BENCHMARK(ChangeUnobserved);

// Observed, but for another key: the bracket looks through the entries and calls nobody.
static void ChangeObservedForAnotherKey(benchmark::State& state)
{
    Model model;
    auto token = model.addObserver(QStringLiteral("other"), platform::KeyValueObservingOptionNew,
                                   [](const platform::KeyValueChange&) {});
    int i = 0;
    for (auto _ : state)
        model.setCount(++i);
}
BENCHMARK(ChangeObservedForAnotherKey);

static void ChangeObserved(benchmark::State& state)
{
    Model model;
    const unsigned options = unsigned(state.range(0));
    int calls = 0;
    auto token = model.addObserver(QStringLiteral("count"), options, [&](const platform::KeyValueChange&) { ++calls; });
    int i = 0;
    for (auto _ : state)
        model.setCount(++i);
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(ChangeObserved)
    ->Arg(0)
    ->Arg(platform::KeyValueObservingOptionNew | platform::KeyValueObservingOptionOld)
    ->Arg(platform::KeyValueObservingOptionNew | platform::KeyValueObservingOptionOld
          | platform::KeyValueObservingOptionPrior);

static void Create100kObservables(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<Model>> models;
        models.reserve(100000);
        for (int i = 0; i < 100000; ++i)
            models.push_back(std::make_unique<Model>());
        benchmark::DoNotOptimize(models.data());
    }
}
BENCHMARK(Create100kObservables)->Unit(benchmark::kMillisecond);

// The same allocation pattern without the observable base: what the base itself costs.
static void Create100kPlainObjects(benchmark::State& state)
{
    struct Plain {
        virtual ~Plain() = default;
        int count = 0;
    };
    for (auto _ : state) {
        std::vector<std::unique_ptr<Plain>> objects;
        objects.reserve(100000);
        for (int i = 0; i < 100000; ++i)
            objects.push_back(std::make_unique<Plain>());
        benchmark::DoNotOptimize(objects.data());
    }
}
BENCHMARK(Create100kPlainObjects)->Unit(benchmark::kMillisecond);

namespace {

// A row's object: plain keys, two keys derived from others and one derived
// from its parent's (as an action's project comes from its parent's).
class Item : public platform::KeyValueObservable {
public:
    QVariant valueForKey(const QString& key) const override
    {
        if (key == u"parent")
            return platform::keyValueObjectVariant(parent);
        return QVariant(int(key.size()));
    }
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override
    {
        static const QStringList tagged{QStringLiteral("orderedTags")};
        static const QStringList estimate{QStringLiteral("estimatedMinutes")};
        static const QStringList project{QStringLiteral("parent"), QStringLiteral("parent.assignedProject")};
        if (key == u"tagged")
            return tagged;
        if (key == u"estimate")
            return estimate;
        if (key == u"assignedProject")
            return project;
        return {};
    }
    Item* parent = nullptr;
    char payload[200] = {}; // about the size of a model object, so a large set spreads over memory
};

} // namespace

// A page of rows scrolled into view: each of a page's cells moves its two
// observations (30 one-key paths, and 10 paths of which three follow
// dependent keys, one up the parent chain) from the object it showed to the
// next one, as a cell leaving for the reuse pool and bound again does. The
// objects are spread over 100,000 and a page is far from the one before;
// between pages the caches are filled with other data (untimed), as painting
// a page does, so the observations' memory is cold.
static void RetargetPageOfCells(benchmark::State& state)
{
    constexpr int ObjectCount = 100000, ChildrenPerParent = 8, Cells = 64;
    std::vector<std::unique_ptr<Item>> parents(ObjectCount / ChildrenPerParent);
    for (auto& parent : parents)
        parent = std::make_unique<Item>();
    std::vector<std::unique_ptr<Item>> items(ObjectCount);
    for (auto& item : items)
        item = std::make_unique<Item>();
    // Made in one order, shown in another: neighbours on screen are not
    // neighbours in memory (but share their parent, as siblings do).
    std::mt19937 random(7);
    std::shuffle(items.begin(), items.end(), random);
    for (int i = 0; i < ObjectCount; ++i)
        items[size_t(i)]->parent = parents[size_t(i / ChildrenPerParent)].get();

    QStringList cellPaths;
    for (int i = 0; i < 30; ++i)
        cellPaths.append(QStringLiteral("key%1").arg(i));
    QStringList flagPaths{QStringLiteral("assignedProject"), QStringLiteral("tagged"), QStringLiteral("estimate")};
    for (int i = 0; i < 7; ++i)
        flagPaths.append(QStringLiteral("flag%1").arg(i));
    struct Cell {
        platform::KeyValueObservation keys;
        platform::KeyValueObservation flags;
    };
    int calls = 0;
    std::vector<Cell> cells(Cells);
    for (Cell& cell : cells) {
        cell.keys = platform::KeyValueObservation(cellPaths, 0, [&](qsizetype, const platform::KeyValueChange&) { ++calls; });
        cell.flags = platform::KeyValueObservation(flagPaths, platform::KeyValueObservingOptionNew,
                                                   [&](qsizetype, const platform::KeyValueChange&) { ++calls; });
    }
    std::vector<char> other(16 << 20);
    std::uniform_int_distribution<int> page(0, ObjectCount - Cells);
    for (auto _ : state) {
        for (std::size_t i = 0; i < other.size(); i += 64)
            other[i] = char(other[i] + 1);
        const int first = page(random);
        QElapsedTimer clock;
        clock.start();
        for (int c = 0; c < Cells; ++c) {
            Cell& cell = cells[size_t(c)];
            cell.keys.suspend();
            cell.flags.suspend();
            Item* next = items[size_t(first + c)].get();
            cell.keys.setObject(next);
            cell.flags.setObject(next);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    benchmark::DoNotOptimize(other.data());
    benchmark::DoNotOptimize(calls);
    state.counters["cells"] = Cells;
}
BENCHMARK(RetargetPageOfCells)->UseManualTime()->Unit(benchmark::kMicrosecond);
