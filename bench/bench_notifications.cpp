// Posting cost with many observers of other names: the common case for model
// notifications that few observers care about.
#include "Platform/NotificationCenter.h"

#include <benchmark/benchmark.h>
#include <vector>

static void PostWithUnrelatedObservers(benchmark::State& state)
{
    platform::NotificationCenter center;
    std::vector<platform::ObservationToken> tokens;
    for (int i = 0; i < state.range(0); ++i)
        tokens.push_back(center.addObserver(QStringLiteral("Other%1").arg(i), nullptr, [](const platform::Notification&) {}));
    const QString name = QStringLiteral("Posted");
    for (auto _ : state)
        center.postNotification(name);
}
BENCHMARK(PostWithUnrelatedObservers)->Arg(10)->Arg(1000);
