/*
 * Drives object sources through coalescers and checks what reaches the recording sinks, and when.
 * A change to a source queues its coalescer in a queue shared by all coalescers. A flush then
 * compares the current value with the last one pushed and forwards it if they differ. The tests
 * trigger that flush in three ways: directly, through a display pass, or by running the event
 * loop. Since the queue outlives a single test, the fixture empties it before and after each one.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectCoalescer.h"
#include "App/ContentTableView/ReactiveValues/ReactivePatternMatch.h"
#include "Platform/RunLoop.h"
#include "ReactiveTestSupport.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace velloc {
namespace {

// An object source set directly by the test; pushes every change, even a change back.
class SettableSource : public ReactiveObjectSourceImplementation {
public:
    QVariant value() override { return value_; }
    // The value is stored before it is pushed, so a sink that calls value() during the push
    // already sees the new one. There is no equality check, which leaves dropping repeated values
    // to the coalescer under test.
    void change(const QVariant& value)
    {
        value_ = value;
        pushNewValue(value);
    }
    QString description() override { return QStringLiteral("settable"); }

private:
    QVariant value_;
};

struct ReactiveObjectCoalescing : ::testing::Test {
    // Starts from an empty queue, because several tests compare queuedCoalescerCount() with exact
    // numbers.
    void SetUp() override { ReactiveObjectCoalescer::performCoalescedReactions(); }
    void TearDown() override { ReactiveObjectCoalescer::performCoalescedReactions(); }

    std::shared_ptr<SettableSource> source = std::make_shared<SettableSource>();
    ObjectRecorder sink;
    // Serves purely as a unique address by which pushes are recognised. Its value is not read.
    const char context = 0;

    // The recorder is registered by plain address, so tests with a local recorder declare it
    // before the coalescer and it is destroyed after it.
    std::shared_ptr<ReactiveObjectCoalescer> coalesce(const std::shared_ptr<SettableSource>& input, ObjectRecorder& recorder)
    {
        auto coalescer = ReactiveObjectCoalescer::coalescerForObjectValueSource(input);
        coalescer->addObjectValueSink(&recorder, &context);
        return coalescer;
    }
};

// What counts is the difference between the last pushed value and the value at the flush, not the
// number of changes in between.
TEST_F(ReactiveObjectCoalescing, ChangesBeforeADisplayPassReachTheSinkOnceWithTheLastValue)
{
    struct Case {
        const char* what;
        QVariant initial;
        std::vector<QVariant> changes;
        std::vector<QVariant> expected;
    };
    // Starting from 0, the changes 1, 2, 4 give a single push of 4, while 4 followed by 0 gives
    // none. Equality is by value, so 0.0 matches an unsigned 0, and nil matches the null marker.
    const Case cases[] = {
        {"three changes", QVariant(0u), {QVariant(1u), QVariant(2u), QVariant(4u)}, {QVariant(4u)}},
        {"change and change back", QVariant(0u), {QVariant(4u), QVariant(0u)}, {}},
        {"back to an equal number of another type", QVariant(0u), {QVariant(4u), QVariant(0.0)}, {}},
        {"nil, a value and nil again", QVariant(), {QVariant(4u), QVariant()}, {}},
        {"nil to the null marker", QVariant(), {reactiveNullMarker()}, {}},
        {"to nil", QVariant(4u), {QVariant()}, {QVariant()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto input = std::make_shared<SettableSource>();
        // Set before the coalescer exists, so that this value becomes its baseline and is not
        // itself pushed.
        input->change(c.initial);
        ObjectRecorder recorder;
        auto coalescer = coalesce(input, recorder);
        for (const QVariant& value : c.changes)
            input->change(value);
        EXPECT_TRUE(recorder.pushes.empty()); // nothing before the display pass
        platform::RunLoop::performDisplayIfNeededBlocks();
        EXPECT_EQ(recorder.values(), c.expected);
        for (const auto& push : recorder.pushes) {
            // The sink must see the coalescer as the sender, not the input behind it, together
            // with the context it registered with.
            EXPECT_EQ(push.source, coalescer.get());
            EXPECT_EQ(push.context, &context);
        }
    }
}

TEST_F(ReactiveObjectCoalescing, TheFlushRunsOnTheEventLoopWhenNothingPaints)
{
    auto coalescer = coalesce(source, sink);
    source->change(QVariant(2u));
    // No display pass is requested here, so the queued change has to schedule its own flush on the
    // event loop.
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return !sink.pushes.empty(); }, 2000));
    EXPECT_EQ(sink.values(), std::vector<QVariant>{QVariant(2u)});
    EXPECT_EQ(ReactiveObjectCoalescer::queuedCoalescerCount(), 0u);
}

// Queueing is once per coalescer, not per change, so the queue cannot grow with the rate of
// changes.
TEST_F(ReactiveObjectCoalescing, AChatteringSourceIsQueuedOnce)
{
    auto coalescer = coalesce(source, sink);
    for (uint i = 1; i <= 500; ++i)
        source->change(QVariant(i));
    EXPECT_EQ(ReactiveObjectCoalescer::queuedCoalescerCount(), 1u);
    ReactiveObjectCoalescer::performCoalescedReactions();
    EXPECT_EQ(sink.values(), std::vector<QVariant>{QVariant(500u)});
}

TEST_F(ReactiveObjectCoalescing, ReactionsQueuedDuringAFlushArePushedBeforeItReturns)
{
    auto second = std::make_shared<SettableSource>();
    ObjectRecorder secondSink;
    auto firstCoalescer = coalesce(source, sink);
    auto secondCoalescer = coalesce(second, secondSink);
    // Runs inside the flush, while the first coalescer is pushing, and queues the second one. The
    // flush must go on until the queue is empty: 3 arrives at the first sink and 30 at the second
    // within one call.
    sink.reaction = [&](const QVariant& value) { second->change(QVariant(value.toUInt() * 10)); };

    source->change(QVariant(3u));
    ReactiveObjectCoalescer::performCoalescedReactions();
    EXPECT_EQ(sink.values(), std::vector<QVariant>{QVariant(3u)});
    EXPECT_EQ(secondSink.values(), std::vector<QVariant>{QVariant(30u)});
    EXPECT_EQ(ReactiveObjectCoalescer::queuedCoalescerCount(), 0u);
}

TEST_F(ReactiveObjectCoalescing, ASinkThatThrowsLeavesTheOthersOfItsFlushReachable)
{
    auto second = std::make_shared<SettableSource>();
    auto third = std::make_shared<SettableSource>();
    ObjectRecorder secondSink, thirdSink;
    auto firstCoalescer = coalesce(source, sink);
    auto secondCoalescer = coalesce(second, secondSink);
    auto thirdCoalescer = coalesce(third, thirdSink);
    bool fail = true;
    sink.reaction = [&](const QVariant&) {
        // std::exchange returns the old flag and clears it, so the first push throws and later
        // ones go through.
        if (std::exchange(fail, false))
            throw std::runtime_error("sink failed");
    };

    // The order of these changes matters: the failing sink's coalescer is queued first, so the
    // throw comes while the other two are still waiting.
    source->change(QVariant(1u));
    second->change(QVariant(2u));
    third->change(QVariant(3u));
    EXPECT_THROW(ReactiveObjectCoalescer::performCoalescedReactions(), std::runtime_error);
    // The two not reached are still due, and pushed by the next flush.
    EXPECT_EQ(ReactiveObjectCoalescer::queuedCoalescerCount(), 2u);
    ReactiveObjectCoalescer::performCoalescedReactions();
    EXPECT_EQ(secondSink.values(), std::vector<QVariant>{QVariant(2u)});
    EXPECT_EQ(thirdSink.values(), std::vector<QVariant>{QVariant(3u)});

    // Every one of them queues again on its next change.
    source->change(QVariant(10u));
    second->change(QVariant(20u));
    third->change(QVariant(30u));
    EXPECT_EQ(ReactiveObjectCoalescer::queuedCoalescerCount(), 3u);
    // The third coalescer was queued last, so once its second push has arrived the other two have
    // had theirs. Getting here through the event loop also shows that the earlier exception did
    // not block the scheduling of later flushes.
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return thirdSink.pushes.size() == 2; }, 2000));
    // The value 1 was recorded although its reaction threw, and it appears once: the failed push
    // counts as delivered and is not repeated by the next flush.
    EXPECT_EQ(sink.values(), (std::vector<QVariant>{QVariant(1u), QVariant(10u)}));
    EXPECT_EQ(secondSink.values(), (std::vector<QVariant>{QVariant(2u), QVariant(20u)}));
}

TEST_F(ReactiveObjectCoalescing, PushChangesNowPushesAtOnceAndTheFlushThenFindsNothing)
{
    auto coalescer = coalesce(source, sink);
    source->change(QVariant(1u));
    coalescer->pushChangesNow();
    EXPECT_EQ(sink.values(), std::vector<QVariant>{QVariant(1u)});
    // The value already pushed is now the baseline, so neither this call nor the flush after it
    // finds a difference.
    coalescer->pushChangesNow();
    ReactiveObjectCoalescer::performCoalescedReactions();
    EXPECT_EQ(sink.pushes.size(), 1u);
}

TEST_F(ReactiveObjectCoalescing, ACoalescerReleasedBeforeTheFlushPushesNothing)
{
    auto coalescer = coalesce(source, sink);
    std::weak_ptr<ReactiveObjectCoalescer> weak = coalescer;
    source->change(QVariant(1u));
    coalescer.reset();
    // The coalescer goes away with a change still pending, which shows that the queue does not
    // keep it alive. The flush must cope with an entry whose coalescer is gone.
    EXPECT_TRUE(weak.expired());
    ReactiveObjectCoalescer::performCoalescedReactions();
    EXPECT_TRUE(sink.pushes.empty());
}

TEST_F(ReactiveObjectCoalescing, PushesWithAnotherContextAreIgnored)
{
    auto coalescer = coalesce(source, sink);
    auto stranger = std::make_shared<SettableSource>();
    // Registers the coalescer as a sink under the test's context instead of the one it uses for
    // its own source, so the push must not queue it.
    stranger->addObjectValueSink(coalescer.get(), &context);
    stranger->change(QVariant(1u));
    EXPECT_EQ(ReactiveObjectCoalescer::queuedCoalescerCount(), 0u);
}

TEST_F(ReactiveObjectCoalescing, DisplayStylesOfARowReachTheViewOncePerPass)
{
    auto isRowSelected = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isRowSelected"));
    auto isMouseOverRow = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isMouseOverRow"));
    auto pattern = ReactivePatternMatch::patternForEnvironment(
        {{QStringLiteral("isRowSelected"), isRowSelected}, {QStringLiteral("isMouseOverRow"), isMouseOverRow}});
    // The narrower condition has to come first, because the first true case wins and
    // "isRowSelected" alone would otherwise hide it.
    pattern->addPattern(QStringLiteral("isRowSelected && isMouseOverRow"), QVariant(2u));
    pattern->addPattern(QStringLiteral("isRowSelected"), QVariant(1u));
    pattern->setDefaultResult(QVariant(0u));
    auto coalescer = ReactiveObjectCoalescer::coalescerForObjectValueSource(pattern);
    coalescer->addObjectValueSink(&sink, &context);

    // The result goes 1, 2, 1, 2 here, and the pass delivers just the final 2. In the second group
    // it goes 1, 0, 1, and the pass delivers 1.
    isRowSelected->set();
    isMouseOverRow->set();
    isMouseOverRow->clear();
    isMouseOverRow->set();
    platform::RunLoop::performDisplayIfNeededBlocks();
    isMouseOverRow->clear();
    isRowSelected->clear();
    isRowSelected->set();
    platform::RunLoop::performDisplayIfNeededBlocks();

    EXPECT_EQ(sink.values(), (std::vector<QVariant>{QVariant(2u), QVariant(1u)}));
}

TEST_F(ReactiveObjectCoalescing, Description)
{
    // Changing the source before the coalescer is made gives lastPushedValue 1. The later change
    // to 2 is not flushed, so the two values in the text differ.
    source->change(QVariant(1u));
    auto coalescer = coalesce(source, sink);
    source->change(QVariant(2u));
    EXPECT_EQ(coalescer->description(), QStringLiteral("<ReactiveObjectCoalescer: %1>: currentValue = 2, lastPushedValue = 1")
                                            .arg(reactiveAddressString(coalescer.get())));
}

} // namespace
} // namespace velloc
