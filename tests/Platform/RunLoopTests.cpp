/*
 * Exercises the queues behind RunLoop: next-turn blocks, delayed performs, coalesced requests,
 * before-display blocks and idle blocks. The tests queue lambdas that append labels to a local
 * list, turn the loop with runUntil, runFor or processEvents, then compare the list, so both order
 * and absence are checked. RunLoop is called through static functions, and the lambdas hold
 * references to test locals. A test therefore has to drain or cancel what it queued before it
 * returns, or a later turn would write to a dead stack frame.
 */
#include "Platform/RunLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QObject>
#include "MessageCapture.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace platform;
using velloc::test::MessageCapture;


TEST(RunLoop, NextTurnRunsLaterAndIsDroppedWithItsContext)
{
    QStringList ran;
    auto context = std::make_unique<QObject>();
    RunLoop::performOnNextTurn([&] { ran << QStringLiteral("free"); });
    RunLoop::performOnNextTurn([&] { ran << QStringLiteral("alive"); }, context.get());
    auto doomed = std::make_unique<QObject>();
    RunLoop::performOnNextTurn([&] { ran << QStringLiteral("dead"); }, doomed.get());
    // The context has to die before the loop turns. Destroyed any later, its block would already
    // have run and the drop would go untested.
    doomed.reset();
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs before the loop turns";

    ASSERT_TRUE(RunLoop::runUntil([&] { return ran.size() == 2; }, 1000));
    // The wait ends as soon as two labels are in. These extra 5 ms give a wrongly kept "dead"
    // block the chance to show before the exact comparison.
    RunLoop::runFor(5);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("free"), QStringLiteral("alive")}));
}

TEST(RunLoop, DelayedPerformFiresAfterItsDelayUnlessCancelled)
{
    QStringList ran;
    QElapsedTimer clock;
    clock.start();
    qint64 firedAfter = -1;
    // The delay is in seconds while runUntil and runFor count milliseconds: 0.03 here is 30 ms,
    // which the check on firedAfter allows to come up to 5 ms early.
    DelayedPerform fires = RunLoop::performAfterDelay(0.03, [&] { ran << QStringLiteral("fires"); firedAfter = clock.elapsed(); });
    DelayedPerform cancelled = RunLoop::performAfterDelay(0.01, [&] { ran << QStringLiteral("cancelled"); });
    // A zero delay still waits for the loop: the list is expected to be empty until runUntil turns
    // it.
    DelayedPerform nextTurn = RunLoop::performAfterDelay(0, [&] { ran << QStringLiteral("next turn"); });
    auto context = std::make_unique<QObject>();
    DelayedPerform orphaned = RunLoop::performAfterDelay(0.01, [&] { ran << QStringLiteral("orphaned"); }, context.get());

    EXPECT_TRUE(fires.isPending());
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isPending());
    context.reset();
    EXPECT_FALSE(orphaned.isPending()) << "its context is gone";
    EXPECT_TRUE(ran.isEmpty());

    // Waiting for "fires" is enough to prove the other two never run: they were due at 10 ms, well
    // before its 30 ms.
    ASSERT_TRUE(RunLoop::runUntil([&] { return ran.contains(QStringLiteral("fires")); }, 2000));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("next turn"), QStringLiteral("fires")}));
    EXPECT_GE(firedAfter, 25);
    EXPECT_FALSE(fires.isPending());
    fires.cancel(); // cancelling a perform that ran is harmless
    // A default-constructed handle refers to no perform, and cancelling it must do nothing.
    DelayedPerform{}.cancel();
}

TEST(RunLoop, ACancelledDelayedPerformLetsGoOfItsTimerAtOnce)
{
    // Outside any event (no event loop runs here), a timer left to
    // deleteLater() would stay; a cancel must not wait for a loop.
    QObject owner;
    // Ten seconds is far longer than the test runs, so the timer can disappear only through
    // cancel(). It is found as a child of the context object, which is how the test counts it.
    DelayedPerform perform = RunLoop::performAfterDelay(10, [] {}, &owner);
    ASSERT_EQ(owner.findChildren<QTimer*>().size(), 1);
    perform.cancel();
    EXPECT_TRUE(owner.findChildren<QTimer*>().isEmpty());
    perform.cancel();

    // A block that cancels its own perform while it runs is harmless.
    bool ran = false;
    // Declared before it is assigned so that the block can capture it by reference and reach its
    // own handle when it runs.
    DelayedPerform self;
    self = RunLoop::performAfterDelay(0, [&] { self.cancel(); ran = true; }, &owner);
    ASSERT_TRUE(RunLoop::runUntil([&] { return ran; }, 2000));
    EXPECT_FALSE(self.isPending());
    // The timer may still exist while its own block is on the stack, so here its removal is
    // awaited instead of being expected at once as above.
    ASSERT_TRUE(RunLoop::runUntil([&] { return owner.findChildren<QTimer*>().isEmpty(); }, 2000));
}

TEST(RunLoop, QueueOnceCoalescesPerTargetAndKeyUntilItRuns)
{
    QStringList ran;
    // Only the addresses matter: they serve as two distinct targets, and the values are never
    // read.
    int a = 0, b = 0;
    RunLoop::queueOnce(&a, QStringLiteral("reload"), [&] { ran << QStringLiteral("a reload 1"); });
    RunLoop::queueOnce(&a, QStringLiteral("reload"), [&] { ran << QStringLiteral("a reload 2"); });
    RunLoop::queueOnce(&a, QStringLiteral("layout"), [&] { ran << QStringLiteral("a layout"); });
    RunLoop::queueOnce(&b, QStringLiteral("reload"), [&] { ran << QStringLiteral("b reload"); });
    RunLoop::queueOnce(&b, QStringLiteral("cancelled"), [&] { ran << QStringLiteral("b cancelled"); });
    RunLoop::cancelQueued(&b, QStringLiteral("cancelled"));

    // With >= a surplus block does not stall the wait; it fails in the list comparison below,
    // which names it. The first request for a pair wins, so "a reload 2" is discarded.
    ASSERT_TRUE(RunLoop::runUntil([&] { return ran.size() >= 3; }, 1000));
    RunLoop::runFor(5);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a reload 1"), QStringLiteral("a layout"), QStringLiteral("b reload")}));

    // Once it has run, the same pair queues again; a cancel followed by a new
    // request runs the new block exactly once.
    ran.clear();
    RunLoop::queueOnce(&a, QStringLiteral("reload"), [&] { ran << QStringLiteral("again"); });
    RunLoop::cancelQueued(&a, QStringLiteral("reload"));
    // The cancel must free the pair as well as drop the block. If the old entry still counted as
    // queued, this request would be merged into it and lost.
    RunLoop::queueOnce(&a, QStringLiteral("reload"), [&] { ran << QStringLiteral("after cancel"); });
    ASSERT_TRUE(RunLoop::runUntil([&] { return !ran.isEmpty(); }, 1000));
    RunLoop::runFor(5);
    EXPECT_EQ(ran, QStringList{QStringLiteral("after cancel")});
}

TEST(RunLoop, BeforeDisplayBlocksRunOnceInOrderWithoutAnyWindow)
{
    QStringList ran;
    RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] { ran << QStringLiteral("1"); });
    RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] {
        ran << QStringLiteral("2");
        // Queued during the flush: runs in the same flush, after what was queued before.
        RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] {
            ran << QStringLiteral("2b");
            RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] { ran << QStringLiteral("2c"); });
        });
    });
    RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] { ran << QStringLiteral("3"); });
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(RunLoop::hasPendingDisplayBlocks());

    // No window ever paints here: the next turn of the loop runs them.
    QCoreApplication::processEvents();
    // Blocks queued during the flush go to the back: 1, 2 and 3 were waiting first, 2 then adds
    // 2b, and 2b adds 2c.
    EXPECT_EQ(ran, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("2b"), QStringLiteral("2c")}));
    EXPECT_FALSE(RunLoop::hasPendingDisplayBlocks());
    RunLoop::runFor(5);
    EXPECT_EQ(ran.size(), 5) << "each block runs once";
}

TEST(RunLoop, ForcedFlushRunsNowAndNestedFlushKeepsTheOrder)
{
    QStringList ran;
    RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] {
        ran << QStringLiteral("1");
        EXPECT_TRUE(RunLoop::isPerformingDisplayBlocks());
        // A block that needs the rest done before it goes on (layout before measuring).
        RunLoop::performDisplayIfNeededBlocks();
        ran << QStringLiteral("1 after nested flush");
    });
    RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] { ran << QStringLiteral("2"); });
    RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] { ran << QStringLiteral("3"); });

    RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("1 after nested flush")}));
    EXPECT_FALSE(RunLoop::isPerformingDisplayBlocks());
    RunLoop::runFor(5); // the fallback finds nothing left to run
    EXPECT_EQ(ran.size(), 4);
}

TEST(RunLoop, ThrowingOrSelfRequeueingBlocksDoNotWedgeTheQueue)
{
    MessageCapture capture;
    QStringList ran;
    RunLoop::beforeAnyDisplayIfNeededPerformBlock([] { throw std::runtime_error("broken block"); });
    RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] { ran << QStringLiteral("after throw"); });
    // The exception has to be caught inside the flush and reported as a message. If it escaped,
    // the test would end here and the block behind it would not run.
    RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(ran, QStringList{QStringLiteral("after throw")});
    EXPECT_TRUE(capture.messages.join('\n').contains(QStringLiteral("broken block")));

    // A block that keeps queueing itself: the flush stops after a bounded number
    // of rounds and the rest waits for the next turn instead of hanging.
    int runs = 0;
    // The lambda refers to the variable that holds it, so that variable must outlive every queued
    // copy. The last wait, for run 250, ensures this: there ++runs < 250 is false and nothing more
    // is queued.
    std::function<void()> again = [&] {
        if (++runs < 250)
            RunLoop::beforeAnyDisplayIfNeededPerformBlock(again);
    };
    RunLoop::beforeAnyDisplayIfNeededPerformBlock(again);
    RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] { ran << QStringLiteral("queued beside it"); });
    RunLoop::performDisplayIfNeededBlocks();
    EXPECT_GT(runs, 1);
    // The flush must give up somewhere between 2 and 249 runs. A round limit of 250 or more would
    // let the chain finish inside one flush, and the pending check below would fail.
    EXPECT_LT(runs, 250);
    EXPECT_TRUE(ran.contains(QStringLiteral("queued beside it")));
    EXPECT_TRUE(RunLoop::hasPendingDisplayBlocks());
    EXPECT_TRUE(capture.messages.join('\n').contains(QStringLiteral("rounds")));

    ASSERT_TRUE(RunLoop::runUntil([&] { return runs == 250; }, 2000));
    EXPECT_FALSE(RunLoop::hasPendingDisplayBlocks());
}

TEST(RunLoop, RunUntilReportsWhetherTheConditionHeld)
{
    bool flag = false;
    // The returned handle is discarded and the block is still expected to run: letting go of a
    // handle does not cancel its perform.
    RunLoop::performAfterDelay(0.01, [&] { flag = true; });
    EXPECT_TRUE(RunLoop::runUntil([&] { return flag; }, 2000));

    QElapsedTimer clock;
    clock.start();
    // A condition that never holds makes runUntil use its whole timeout and return false. The
    // bounds below check that it neither gives up early nor hangs.
    EXPECT_FALSE(RunLoop::runUntil([] { return false; }, 30));
    EXPECT_GE(clock.elapsed(), 25);
    EXPECT_LT(clock.elapsed(), 1000);

    clock.restart();
    RunLoop::runFor(20);
    EXPECT_GE(clock.elapsed(), 15);
}

TEST(RunLoop, IdleBlocksWaitBehindPostedWorkAndAComingFrame)
{
    QStringList ran;
    RunLoop::performWhenIdle([&] { ran << QStringLiteral("idle"); });
    auto doomed = std::make_unique<QObject>();
    RunLoop::performWhenIdle([&] { ran << QStringLiteral("dropped"); }, doomed.get());
    doomed.reset();
    // Posted after it, the next turn's work still goes first.
    RunLoop::performOnNextTurn([&] { ran << QStringLiteral("next turn"); });
    ASSERT_TRUE(RunLoop::runUntil([&] { return ran.contains(QStringLiteral("idle")); }, 1000));
    RunLoop::runFor(5);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("next turn"), QStringLiteral("idle")}));

    // A frame's blocks, queued while the idle block waits, run before it.
    ran.clear();
    RunLoop::performWhenIdle([&] { ran << QStringLiteral("idle"); });
    RunLoop::performOnNextTurn([&] {
        RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] { ran << QStringLiteral("before display"); });
    });
    // The idle label is the last one expected, so once it is in, the order can be compared without
    // a further wait.
    ASSERT_TRUE(RunLoop::runUntil([&] { return ran.contains(QStringLiteral("idle")); }, 1000));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("before display"), QStringLiteral("idle")}));
}

TEST(RunLoop, IdleBlocksAfterInputWaitForTheTurnAfterItsFrame)
{
    QStringList ran;
    RunLoop::noteInputEvent();
    RunLoop::performWhenIdle([&] { ran << QStringLiteral("idle"); });
    // processEvents returns without waiting for new events, so the five turns pass quickly. They
    // have to finish within InputFrameWaitMs, after which the idle block is released even without
    // a frame.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty()) << "no frame has answered the input yet";

    // A second key before the frame: the frame of the latest input counts.
    RunLoop::noteFramePainted();
    // No turn of the loop comes between the painted frame and this input, so the idle block has no
    // chance to slip through and is held back again.
    RunLoop::noteInputEvent();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty()) << "the second key's frame has not painted";

    RunLoop::noteFramePainted();
    RunLoop::performOnNextTurn([&] { ran << QStringLiteral("rest of the frame's turn"); });
    // Exactly one turn: the posted work runs in it, while the idle block must wait for a later one
    // even though the frame has painted.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList{QStringLiteral("rest of the frame's turn")});
    ASSERT_TRUE(RunLoop::runUntil([&] { return ran.contains(QStringLiteral("idle")); }, 1000));

    // Input that paints nothing holds the blocks back only for a short while.
    ran.clear();
    QElapsedTimer clock;
    clock.start();
    qint64 ranAfter = -1;
    RunLoop::noteInputEvent();
    RunLoop::performWhenIdle([&] { ran << QStringLiteral("idle"); ranAfter = clock.elapsed(); });
    ASSERT_TRUE(RunLoop::runUntil([&] { return !ran.isEmpty(); }, 2000));
    // The clock starts before the input is noted, so the measured time covers the whole hold; the
    // 5 ms allow for timer rounding. The 2000 ms limit above must stay larger than
    // InputFrameWaitMs.
    EXPECT_GE(ranAfter, RunLoop::InputFrameWaitMs - 5);
}
