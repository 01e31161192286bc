// Key-value observation costs: model objects number in the hundreds of
// thousands and nearly all of them are unobserved, so a change bracket on an
// unobserved object must cost next to nothing, and so must creating one.
#include "Platform/KeyValueObserving.h"

#include <benchmark/benchmark.h>
#include <memory>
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
