// The tab-switching timer over a fake window and a clock the test sets: it
// cycles through the six built-in perspectives, one per turn of the event
// loop, logs each new best cycle, stops after 21 cycles in a row without a
// new best (or when its window goes away) and then logs "done".

#include "App/TimeTabSwitching.h"

#include "MessageCapture.h"
#include "Platform/RunLoop.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using velloc::TimeTabSwitching;

// Each cycle takes the next of `durations` seconds (the last one repeats).
struct ScriptedClock {
    std::vector<double> durations;
    double now = 1000;
    int cycles = 0;
    bool started = false;

    double read()
    {
        // The first reading is the start; every later one ends a cycle.
        if (!started) {
            started = true;
            return now;
        }
        now += durations.at(std::min(size_t(cycles), durations.size() - 1));
        ++cycles;
        return now;
    }
};

int countContaining(const QStringList& messages, const QString& text)
{
    int n = 0;
    for (const QString& m : messages)
        n += m.contains(text) ? 1 : 0;
    return n;
}

TEST(TimeTabSwitching, CyclesThroughTheSixPerspectivesUntilTheBestStopsImproving)
{
    velloc::test::MessageCapture log(QtInfoMsg);
    QObject window;
    QStringList shown;
    ScriptedClock clock;
    // Cycles 1–3 improve, cycle 4 does not, cycle 5 improves once more, then nothing does.
    clock.durations = {0.5, 0.4, 0.3, 0.35, 0.2, 0.25};
    std::weak_ptr<TimeTabSwitching> weak;
    {
        auto timer = TimeTabSwitching::make(&window, [&](const QString& identifier) { shown << identifier; },
                                            [&] { return clock.read(); });
        weak = timer;
        timer->start();
        // The first perspective shows at once, the rest one turn at a time.
        EXPECT_EQ(shown, QStringList{"Inbox"});
    }
    ASSERT_FALSE(weak.expired()) << "the queued steps keep the timing alive";
    EXPECT_EQ(weak.lock()->bestDuration(), std::numeric_limits<double>::max());

    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return weak.expired(); }, 5000));
    EXPECT_EQ(shown.mid(0, 7), (QStringList{"Inbox", "Projects", "Tags", "Forecast", "Flagged", "Review", "Inbox"}));
    // Five cycles up to the last best, then 21 without a new one.
    EXPECT_EQ(clock.cycles, 5 + 21);
    EXPECT_EQ(shown.size(), (5 + 21) * 6);

    QStringList bests;
    for (const QString& m : log.messages)
        if (m.startsWith(QStringLiteral("New best of ")))
            bests << m;
    EXPECT_EQ(bests, (QStringList{"New best of 0.500000 seconds", "New best of 0.400000 seconds",
                                  "New best of 0.300000 seconds", "New best of 0.200000 seconds"}));
    EXPECT_EQ(countContaining(log.messages, QStringLiteral("done")), 1);
    EXPECT_TRUE(log.messages.last() == QStringLiteral("done"));
}

TEST(TimeTabSwitching, StopsWhenItsWindowGoesAway)
{
    velloc::test::MessageCapture log(QtInfoMsg);
    auto window = std::make_unique<QObject>();
    int switches = 0;
    std::weak_ptr<TimeTabSwitching> weak;
    {
        auto timer = TimeTabSwitching::make(window.get(), [&](const QString&) {
            // Mid-cycle the window closes.
            if (++switches == 3)
                window.reset();
        });
        weak = timer;
        timer->start();
    }
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return weak.expired(); }, 2000));
    EXPECT_EQ(switches, 3);
    EXPECT_EQ(countContaining(log.messages, QStringLiteral("New best")), 0);
    EXPECT_EQ(countContaining(log.messages, QStringLiteral("done")), 1);
}

} // namespace
