// The quiet sensor and the gate that holds synced changes back while the user
// is in the middle of something.

#include "AppTestSupport.h"

#include "App/QuiescenceSensor.h"
#include "TesselFoundation/VLPreference.h"

#include <QElapsedTimer>

using namespace apptest;

namespace {

// Exercises a sensor that goes active on the run-loop turn after a report and quiet again once a
// period set by a preference has passed. The tests therefore alternate between reporting and
// turning the run loop, and check the state both before and after the turn. The later fixture
// opens a database document and checks that integrating changes needs both a quiet sensor and no
// open undo group. Scheduled work runs at once, when the outermost group closes, or when quiet
// returns, depending on what held it back.
class Quiescence : public ::testing::Test {
protected:
    // A period of 50 ms keeps the tests short and leaves a wide margin below the two seconds they
    // wait for quiet.
    void SetUp() override { setDuration(0.05); }
    void setDuration(double seconds)
    {
        VLPreference::preferenceForKey(QuiescenceTimerDurationPreferenceKey)->setDoubleValue(seconds);
    }
    bool becomesQuiet(int timeoutMs = 2000)
    {
        return platform::RunLoop::runUntil([&] { return sensor.quiescent(); }, timeoutMs);
    }
    // Reports through the posted notification, not by calling the sensor, so the route from
    // notification to sensor is covered too. The result of the wait is not returned, so callers
    // check the state themselves.
    void reportActivityAndLetItRegister()
    {
        QuiescenceSensor::postQuiesenceBreakingEventDidOccurNotificationFromObject(this);
        platform::RunLoop::runUntil([&] { return !sensor.quiescent(); }, 1000);
    }
    QuiescenceSensor sensor;
};

TEST_F(Quiescence, ACallbackScheduledWhileQuietRunsAtOnce)
{
    int runs = 0;
    // No run-loop turn follows, so the callback must run inside this call.
    sensor.scheduleQuiescenceCallback([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST_F(Quiescence, ActivityCoalescesToOneReactionAndOnlyTheLatestCallbackRunsOnceQuiet)
{
    std::vector<QString> seen;
    auto token = sensor.addObserver(QStringLiteral("quiescent"), 0, [&](const platform::KeyValueChange&) {
        seen.push_back(sensor.quiescent() ? QStringLiteral("quiet") : QStringLiteral("active"));
    });
    for (int i = 0; i < 5; ++i)
        sensor.quiescenceBreakingEventDidOccur();
    // Five reports have been made and nothing has changed yet; they are handled together on the
    // next turn.
    EXPECT_TRUE(sensor.quiescent()) << "the reaction waits for the next turn";
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !sensor.quiescent(); }, 1000));

    int first = 0, second = 0;
    sensor.scheduleQuiescenceCallback([&] { ++first; });
    sensor.scheduleQuiescenceCallback([&] { ++second; });
    EXPECT_TRUE(sensor.hasPendingCallback());
    ASSERT_TRUE(becomesQuiet());
    // Longer than the 50 ms period, so a replaced callback or a second change of state would have
    // had time to appear.
    platform::RunLoop::runFor(80);
    EXPECT_EQ(first, 0) << "a replaced callback is dropped";
    EXPECT_EQ(second, 1);
    // One change each way for five reports, which is the evidence that they were merged.
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("active"), QStringLiteral("quiet")}));
}

TEST_F(Quiescence, ContinuedActivityPushesTheEndOfTheActivePeriod)
{
    // With 400 ms per period and reports about every 30 ms for 700 ms, a period measured from the
    // first report would end inside the loop and fail its assertion.
    setDuration(0.4);
    reportActivityAndLetItRegister();
    ASSERT_FALSE(sensor.quiescent());
    QElapsedTimer clock;
    clock.start();
    // Keep reporting for a while longer than one period.
    while (clock.elapsed() < 700) {
        sensor.quiescenceBreakingEventDidOccur();
        platform::RunLoop::runFor(30);
        ASSERT_FALSE(sensor.quiescent()) << "after " << clock.elapsed() << " ms";
    }
    EXPECT_TRUE(becomesQuiet());
}

TEST_F(Quiescence, ReportsWhileIgnoringDoNotCountButOnesBeforeDo)
{
    // Before the ignoring starts, in the same turn: counts.
    sensor.quiescenceBreakingEventDidOccur();
    // The order matters: a report already waiting when the ignoring starts still has to be
    // honoured.
    sensor.setTemporarilyIgnoreQuiescenceBreaks();
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !sensor.quiescent(); }, 1000));
    ASSERT_TRUE(becomesQuiet());

    sensor.setTemporarilyIgnoreQuiescenceBreaks();
    EXPECT_TRUE(sensor.isIgnoringQuiescenceBreakingEvents());
    QuiescenceSensor::postQuiesenceBreakingEventDidOccurNotificationFromObject(nullptr);
    platform::RunLoop::runFor(30);
    EXPECT_TRUE(sensor.quiescent()) << "restoration's selection changes are not the user's";
    EXPECT_FALSE(sensor.isIgnoringQuiescenceBreakingEvents()) << "ignoring lasts one turn";
}

TEST_F(Quiescence, ANewDurationTakesEffectAtTheNextReaction)
{
    // Long enough that quiet within the one-second wait at the end can only come from the new
    // duration. The second report is needed because the preference takes effect at a reaction, not
    // when it is set.
    setDuration(5.0);
    reportActivityAndLetItRegister();
    platform::RunLoop::runFor(100);
    EXPECT_FALSE(sensor.quiescent());
    setDuration(0.02);
    sensor.quiescenceBreakingEventDidOccur();
    EXPECT_TRUE(becomesQuiet(1000));
}

TEST_F(Quiescence, ADestroyedSensorIgnoresItsQueuedReaction)
{
    auto doomed = std::make_unique<QuiescenceSensor>();
    QuiescenceSensor::postQuiesenceBreakingEventDidOccurNotificationFromObject(nullptr);
    // Destroyed before the run loop turns, while its reaction to the notification is still queued.
    doomed.reset();
    // The survivor reacts; the freed one's queued reaction must touch nothing.
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return !sensor.quiescent(); }, 1000));
}

// ---- the integration gate ----

class IntegrationGate : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        VLPreference::preferenceForKey(QuiescenceTimerDurationPreferenceKey)->setDoubleValue(0.05);
        path_ = scratch() + QStringLiteral("/Work.vldb");
        makeDatabase(path_);
        document_ = open(path_);
        ASSERT_TRUE(document_);
    }
    QString path_;
    Document* document_ = nullptr;
};

TEST_F(IntegrationGate, OpensOnlyWithNoUndoGroupOpenAndTheUserQuiet)
{
    platform::UndoManager* undo = document_->undoManager();
    EXPECT_TRUE(Controller::canIntegrateChangesToDocument(document_));
    // The sensor is quiet at this point, so the open group alone must close the gate.
    undo->beginUndoGrouping();
    EXPECT_FALSE(Controller::canIntegrateChangesToDocument(document_));
    undo->endUndoGrouping();
    document_->quiescenceSensor()->quiescenceBreakingEventDidOccur();
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !document_->quiescenceSensor()->quiescent(); }, 1000));
    EXPECT_FALSE(Controller::canIntegrateChangesToDocument(document_));
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return Controller::canIntegrateChangesToDocument(document_); }, 2000));
}

TEST_F(IntegrationGate, WithAGroupOpenIntegrationWaitsForTheOutermostGroupEvenWhenTheUserIsActive)
{
    platform::UndoManager* undo = document_->undoManager();
    document_->quiescenceSensor()->setTemporarilyIgnoreQuiescenceBreaks(); // nothing else may change quiet here
    int integrated = 0;
    // A value that no file count can have, so the final check also shows that the callback ran.
    int savedBefore = -1;
    undo->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Typing"));
    undo->beginUndoGrouping();
    // Scheduled two groups deep. Closing the inner one must not release it, because the outer one
    // still holds the user's edit.
    Controller::scheduleForDocument(document_, [&] {
        ++integrated;
        savedBefore = transactionFileCount(path_);
    });
    undo->endUndoGrouping();
    EXPECT_EQ(integrated, 0) << "a sync never lands in the middle of the user's edit";
    document_->quiescenceSensor()->quiescenceBreakingEventDidOccur();
    undo->endUndoGrouping();
    // No run-loop turn lies between closing the group and this check, so the integration must run
    // as the outermost group ends.
    EXPECT_EQ(integrated, 1);
    // The files were counted inside the callback, so the edit had been saved by then and not
    // merely by the end of the test.
    EXPECT_EQ(savedBefore, 2) << "the user's edit is saved before the synced changes come in";
}

TEST_F(IntegrationGate, WithoutAGroupIntegrationWaitsForQuiet)
{
    int integrated = 0;
    document_->quiescenceSensor()->quiescenceBreakingEventDidOccur();
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !document_->quiescenceSensor()->quiescent(); }, 1000));
    // With no undo group open, the active sensor is the only thing holding this back.
    Controller::scheduleForDocument(document_, [&] { ++integrated; });
    EXPECT_EQ(integrated, 0);
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return integrated == 1; }, 2000));
}

} // namespace
