/*
 * Drives a delay that stands between a boolean source and its sinks, using real run loop timers.
 * The table test sends a list of signals to the source and after each one compares the delay's
 * state, its timer, its value and everything pushed so far. The separate tests cover the length of
 * the wait, the destruction of a delay whose timer is running, and the description text. Waits end
 * as soon as their condition holds and fail after a common timeout.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanDelay.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "Platform/RunLoop.h"
#include "ReactiveTestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace velloc {
namespace {

using State = ReactiveBooleanDelayState;
// 30 ms keeps the table quick; the timeout is a hundred times as long, so a slow machine does not
// fail a wait.
constexpr double shortDelay = 0.03;
constexpr int timeoutMs = 3000;

// Set and Clear are sent to the source, while TimerFires sends nothing: the test waits until the
// delay's own timer has stopped.
enum class Signal { Set, Clear, TimerFires };

struct Step {
    Signal signal;
    State state;         // after the step
    bool timerRunning;   // after the step
    // The list is cumulative: a step that pushes nothing repeats the list before it, as the
    // repeated Set after {true} does.
    std::vector<bool> pushes; // all pushes so far
};

struct TransitionCase {
    const char* name;
    bool initial;
    bool setImmediately;
    bool clearImmediately;
    std::vector<Step> steps;
};

const TransitionCase transitionCases[] = {
    {"set after the delay", false, false, false,
     {{Signal::Set, State::WaitingToSet, true, {}}, {Signal::TimerFires, State::Set, false, {true}}}},
    {"set at once", false, true, false, {{Signal::Set, State::Set, false, {true}}}},
    {"clear during the wait to set cancels it", false, false, false,
     {{Signal::Set, State::WaitingToSet, true, {}}, {Signal::Clear, State::Cleared, false, {}}}},
    {"clear after the delay", true, false, false,
     {{Signal::Clear, State::WaitingToClear, true, {}}, {Signal::TimerFires, State::Cleared, false, {false}}}},
    {"set during the wait to clear cancels it", true, false, false,
     {{Signal::Clear, State::WaitingToClear, true, {}}, {Signal::Set, State::Set, false, {}}}},
    {"repeated signals keep the state", false, false, false,
     {{Signal::Clear, State::Cleared, false, {}},
      {Signal::Set, State::WaitingToSet, true, {}},
      {Signal::Set, State::WaitingToSet, true, {}},
      {Signal::TimerFires, State::Set, false, {true}},
      {Signal::Set, State::Set, false, {true}}}},
    {"pointer over a row: appears late, vanishes at once", false, false, true,
     {{Signal::Set, State::WaitingToSet, true, {}},
      {Signal::Clear, State::Cleared, false, {}},
      {Signal::Set, State::WaitingToSet, true, {}},
      {Signal::TimerFires, State::Set, false, {true}},
      {Signal::Clear, State::Cleared, false, {true, false}}}},
};

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// case.
void PrintTo(const TransitionCase& testCase, std::ostream* out) { *out << testCase.name; }

class ReactiveBooleanDelayTransitions : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(ReactiveBooleanDelayTransitions, FollowTheFourStates)
{
    const TransitionCase& testCase = GetParam();
    auto source = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isMouseOverRow"));
    // The value is set before the delay is built, so the delay starts settled in Set or Cleared,
    // and the sink added later records only what the steps cause.
    source->setValue(testCase.initial);
    ReactiveBooleanDelay delay(source);
    delay.setDelayDuration(shortDelay);
    delay.setShouldSetImmediately(testCase.setImmediately);
    delay.setShouldClearImmediately(testCase.clearImmediately);
    EXPECT_EQ(delay.state(), testCase.initial ? State::Set : State::Cleared);
    BooleanRecorder sink;
    delay.addBooleanValueSink(&sink);

    for (std::size_t i = 0; i < testCase.steps.size(); ++i) {
        const Step& step = testCase.steps[i];
        SCOPED_TRACE(i);
        switch (step.signal) {
        case Signal::Set:
            source->set();
            break;
        case Signal::Clear:
            source->clear();
            break;
        case Signal::TimerFires:
            ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !delay.isTimerRunning(); }, timeoutMs));
            break;
        }
        EXPECT_EQ(delay.state(), step.state);
        EXPECT_EQ(delay.isTimerRunning(), step.timerRunning);
        EXPECT_EQ(sink.pushes, step.pushes);
        // The value lags behind the source while the timer runs: still false in WaitingToSet,
        // still true in WaitingToClear.
        EXPECT_EQ(delay.value(), step.state == State::Set || step.state == State::WaitingToClear);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ReactiveBooleanDelayTransitions, ::testing::ValuesIn(transitionCases), [](const auto& info) {
    std::string name;
    // Test names may hold only letters, digits and underscores, so "set at once" becomes
    // "set_at_once". The cast matters because isalnum() is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(ReactiveBooleanDelay, ASetBecomesVisibleOnlyAfterTheDuration)
{
    auto source = std::make_shared<ReactiveBooleanVariable>();
    ReactiveBooleanDelay delay(source);
    EXPECT_DOUBLE_EQ(delay.delayDuration(), 0.15);
    delay.setDelayDuration(0.05);
    BooleanRecorder sink;
    delay.addBooleanValueSink(&sink);

    QElapsedTimer clock;
    clock.start();
    source->set();
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !sink.pushes.empty(); }, timeoutMs));
    // The 5 ms below the set duration allow for a timer that fires slightly early and for the
    // rounding to whole milliseconds.
    EXPECT_GE(clock.elapsed(), 45);
    EXPECT_EQ(sink.pushes, std::vector<bool>{true});
}

TEST(ReactiveBooleanDelay, ADestroyedDelayIsNeverCalledByItsTimer)
{
    auto source = std::make_shared<ReactiveBooleanVariable>();
    auto doomed = std::make_unique<ReactiveBooleanDelay>(source);
    doomed->setDelayDuration(shortDelay);
    // The witness waits equally long but starts second; once its value is true, the time of the
    // destroyed delay's timer has passed as well.
    ReactiveBooleanDelay witness(source);
    witness.setDelayDuration(shortDelay);
    source->set(); // starts both timers, the doomed one first
    ASSERT_TRUE(doomed->isTimerRunning());
    doomed.reset();
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return witness.value(); }, timeoutMs));
    // Only the witness is left; the destroyed delay no longer counts as a sink.
    EXPECT_EQ(source->liveSinkCount(), 1u);
}

TEST(ReactiveBooleanDelay, Description)
{
    auto source = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isMouseOverRow"));
    ReactiveBooleanDelay delay(source);
    // NO is the source's present value, and the default of 0.15 s is printed with six decimals.
    EXPECT_EQ(delay.description(), QStringLiteral("[isMouseOverRow(NO) delayed 0.150000s]"));
}

} // namespace
} // namespace velloc
