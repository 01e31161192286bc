// The application controller's quit sequence: status observers first, and an
// observer that postpones holds the quit until it continues or cancels.

#include "TesselAppKit/TAController.h"

#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Drives an application controller through install, launch and quit, and reads what happened from
// one shared string log. The observer double notes each quit request and can postpone or cancel
// from inside it, and the controller double notes its own hooks. The terminate handler appends
// "exit" to the same log, so the order of entries is the order of the quit. Tests that compare the
// whole log clear it before terminating, because install and launch may already have written to
// it.
class Observer : public VLControllerStatusObserver {
public:
    Observer(QString name, QStringList* log) : name_(std::move(name)), log_(log) {}
    void controllerRequestsTerminate(TAController* controller) override
    {
        // Logged before either flag acts, so the request shows up even when this observer then
        // cancels the quit.
        log_->append(name_ + QStringLiteral(" requested"));
        if (postpones)
            controller->postponeTermination(this);
        if (cancels)
            controller->cancelTermination();
    }
    bool postpones = false;
    bool cancels = false;

private:
    QString name_;
    QStringList* log_;
};

class Controller : public TAController {
public:
    explicit Controller(QStringList* log) : log_(log) {}
    void didInitialize() override { log_->append("didInitialize"); }
    void applicationWillTerminate(const Notification& n) override
    {
        // The base class does its own work first; "willTerminate" therefore marks the point after
        // that work and before the handler's "exit".
        TAController::applicationWillTerminate(n);
        log_->append("willTerminate");
    }

private:
    QStringList* log_;
};

class TAControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = std::make_unique<Controller>(&log);
        // Install must come before the launch notification: it brings the controller to
        // Initialized, and launching then brings it to Running.
        controller->install();
        Application::shared()->setTerminateHandler([this](int) { log.append("exit"); });
        controller->applicationDidFinishLaunching({});
    }
    void TearDown() override
    {
        // The handler captures this fixture, while the application object is shared between tests.
        // Clearing it keeps a later quit from writing to a destroyed log.
        Application::shared()->setTerminateHandler({});
        controller.reset();
    }
    // Declared before the controller, which holds a pointer to it, so the log is destroyed after
    // the controller.
    QStringList log;
    std::unique_ptr<Controller> controller;
};

TEST_F(TAControllerTest, StatusesAdvanceAndBlocksWaitForTheirStatus)
{
    QStringList order;
    Controller fresh(&log);
    fresh.performBlockWhenStatus([&] { order.append("initialized"); }, VLControllerStatus::Initialized);
    fresh.performBlockWhenStatus([&] { order.append("running"); }, VLControllerStatus::Running);
    EXPECT_TRUE(order.isEmpty());
    fresh.install();
    EXPECT_EQ(order, QStringList{"initialized"});
    fresh.applicationDidFinishLaunching({});
    EXPECT_EQ(order, (QStringList{"initialized", "running"}));
    // The status is already Running, past Initialized, so the block runs inside this call instead
    // of waiting.
    fresh.performBlockWhenStatus([&] { order.append("now"); }, VLControllerStatus::Initialized);
    EXPECT_EQ(order.last(), "now");
    EXPECT_TRUE(log.contains("didInitialize"));
    EXPECT_EQ(TAController::sharedController(), &fresh);
    // Installing fresh made it the shared controller, and it is a local that dies with this test,
    // so the fixture's controller has to take over again first.
    controller->install(); // the fixture's controller again
}

TEST_F(TAControllerTest, ObserversAreAskedAndAQuitWithoutPostponementEnds)
{
    Observer a("a", &log), b("b", &log);
    controller->addStatusObserver(&a);
    controller->addStatusObserver(&b);
    log.clear();
    Application::shared()->terminate();
    EXPECT_EQ(log, (QStringList{"a requested", "b requested", "willTerminate", "exit"}));
    EXPECT_EQ(controller->status(), VLControllerStatus::Terminating);
}

TEST_F(TAControllerTest, PostponedQuitContinuesWhenTheObserverContinues)
{
    Observer syncing("sync", &log);
    syncing.postpones = true;
    controller->addStatusObserver(&syncing);
    log.clear();
    Application::shared()->terminate();
    EXPECT_EQ(log, QStringList{"sync requested"});
    EXPECT_EQ(controller->status(), VLControllerStatus::PostponingTerminate);
    // Statuses are ordered: a postponed quit compares as at least RequestedTerminate, so one
    // comparison covers both stages.
    EXPECT_GE(controller->status(), VLControllerStatus::RequestedTerminate);
    EXPECT_TRUE(Application::shared()->isTerminationPending());

    // The sync ends on a later turn and lets the quit go on.
    RunLoop::performOnNextTurn([&] { controller->continuePostponedTermination(&syncing); });
    ASSERT_TRUE(test::runUntil([&] { return log.contains("exit"); }));
    // "sync requested" appears once: continuing resumes the held quit without asking the observer
    // again.
    EXPECT_EQ(log, (QStringList{"sync requested", "willTerminate", "exit"}));
}

TEST_F(TAControllerTest, PostponedQuitCancelledKeepsRunning)
{
    Observer syncing("sync", &log);
    syncing.postpones = true;
    controller->addStatusObserver(&syncing);
    Application::shared()->terminate();
    ASSERT_EQ(controller->status(), VLControllerStatus::PostponingTerminate);
    controller->cancelTermination();
    EXPECT_EQ(controller->status(), VLControllerStatus::Running);
    EXPECT_FALSE(Application::shared()->isTerminationPending());
    EXPECT_FALSE(log.contains("exit"));

    // A later continue of the cancelled quit does nothing; the next quit asks again.
    controller->continuePostponedTermination(&syncing);
    EXPECT_FALSE(log.contains("exit"));
    // The observer is still registered after the cancel. With the flag off it is asked again but
    // no longer holds the quit, which then completes within terminate().
    syncing.postpones = false;
    log.clear();
    Application::shared()->terminate();
    EXPECT_EQ(log, (QStringList{"sync requested", "willTerminate", "exit"}));
}

TEST_F(TAControllerTest, CancelWhileAskingStopsTheQuitAtOnce)
{
    Observer quitDialog("dialog", &log), later("later", &log);
    quitDialog.cancels = true;
    controller->addStatusObserver(&quitDialog);
    controller->addStatusObserver(&later);
    log.clear();
    Application::shared()->terminate();
    // The first observer cancels while being asked, so the second, registered after it, never gets
    // its request.
    EXPECT_EQ(log, QStringList{"dialog requested"});
    EXPECT_EQ(controller->status(), VLControllerStatus::Running);
}

TEST_F(TAControllerTest, PostponementMadeBeforeTheQuitHoldsItAndAGoneObserverReleasesIt)
{
    {
        Observer sync("sync", &log);
        controller->addStatusObserver(&sync);
        // The postpones flag stays false, so the hold comes from this call alone; the observer is
        // still asked when the quit arrives.
        controller->postponeTermination(&sync); // a sync started earlier
        log.clear();
        Application::shared()->terminate();
        EXPECT_EQ(log, QStringList{"sync requested"});
        EXPECT_TRUE(controller->isPostponingTermination());
    } // the sync's observer goes away: its postponement ends with it
    // No event loop runs between the closing brace and this check, so destroying the observer
    // finishes the quit synchronously.
    EXPECT_EQ(log, (QStringList{"sync requested", "willTerminate", "exit"}));
}

} // namespace
