// Closing the database's last window quits Velloc through the quit sequence;
// the database being closed and opened again by the application itself
// (rebuilding it, saving and closing it to open it afresh) never does. Each
// case runs the application's own event loop, where the rule acts.

#include "AppTestSupport.h"

#include "App/FirstRunController.h"
#include "App/Intents/WidgetCenterConfigurationsCoordinator.h"
#include "App/Notifications/UserNotificationCenterCoordinator.h"
#include "App/Perspectives/PerspectiveController.h"
#include "Platform/NotificationCenter.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"

using namespace apptest;

namespace {

// Sets up a controller whose shared helpers are members of the fixture, so that each case starts
// from a fresh launch state. terminated_ is the one record of a quit: the terminate handler sets
// it, and runFrom returns it after the event loop ends.
class LastWindowClosing : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        UserNotificationCenterCoordinator::setSharedCoordinator(&notifications_);
        WidgetCenterConfigurationsCoordinator::setSharedCoordinator(&widgets_);
        PerspectiveController::setSharedPerspectiveController(&perspectives_);
        Controller::setPostLaunchFallbackDelay(0.05);
        FirstRunController::setFadeDuration(0);
        Controller::resetOpeningStateForTesting();
        controller_ = std::make_unique<Controller>();
        controller_->install();
        // Quitting must not end the test process, so the handler only leaves the event loop, which
        // lets app()->run() in runFrom return. The settling timer leaves the same loop with
        // exit(1); terminated_ is what tells the two apart.
        app()->setTerminateHandler([this](int) {
            terminated_ = true;
            QCoreApplication::exit(0);
        });
        // Nothing an earlier case of this process left on screen takes part.
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->hide();
    }
    // The handler captures this and the shared coordinators are members, so both must be withdrawn
    // before the fixture is destroyed. The controller goes first, while the shared pointers still
    // lead to live objects.
    void TearDown() override
    {
        if (FirstRunController* first = FirstRunController::sharedFirstRunController())
            first->close();
        AppFixture::TearDown();
        app()->setTerminateHandler({});
        controller_.reset();
        UserNotificationCenterCoordinator::setSharedCoordinator(nullptr);
        WidgetCenterConfigurationsCoordinator::setSharedCoordinator(nullptr);
        PerspectiveController::setSharedPerspectiveController(nullptr);
    }
    platform::Application* app() { return platform::Application::shared(); }

    // Launches (once per process; later cases go through the delegate's calls
    // by hand) and waits for the default database's window.
    void launchWithTheDefaultDatabase()
    {
        makeDatabase(defaultPath());
        if (!app()->isRunning()) {
            app()->finishLaunching();
        } else {
            controller_->applicationWillFinishLaunching({platform::ApplicationWillFinishLaunchingNotification, app(), {}});
            controller_->applicationDidFinishLaunching({platform::ApplicationDidFinishLaunchingNotification, app(), {}});
            // Posted on the next turn, so it arrives after both delegate calls have returned and
            // while the waits below are turning the run loop.
            platform::RunLoop::performOnNextTurn([] {
                platform::NotificationCenter::defaultCenter().postNotification(platform::ApplicationDidFinishRestoringWindowsNotification,
                                                                               platform::Application::shared());
            });
        }
        ASSERT_TRUE(platform::test::runUntil([&] { return controller_->startValidationWasInitiated(); }));
        ASSERT_TRUE(platform::test::runUntil([&] { return defaultWindow() && defaultWindow()->isVisible(); }));
    }
    // Looks the document up afresh on each call, so it can be polled while the database is opening
    // and gives the new window after a reopening. Null means that no default document is open or
    // that it has no window controller yet.
    platform::Window* defaultWindow()
    {
        Document* document = Controller::defaultDocumentIfOpen();
        if (!document || document->documentWindowControllers().isEmpty())
            return nullptr;
        return document->documentWindowControllers().first()->window();
    }
    // Runs the application's event loop from `step` until it quits, or for
    // `settleMs` when it does not; whether it quit.
    bool runFrom(std::function<void()> step, int settleMs = 300)
    {
        // Queued and not called directly, so that the step runs inside app()->run().
        platform::RunLoop::performOnNextTurn(std::move(step));
        platform::DelayedPerform settled = platform::RunLoop::performAfterDelay(settleMs / 1000.0, [] { QCoreApplication::exit(1); });
        app()->run();
        // If the quit came first the timer is still pending; left alone, its exit(1) could end a
        // later run of the loop early.
        settled.cancel();
        return terminated_;
    }

    UserNotificationCenterCoordinator notifications_;
    WidgetCenterConfigurationsCoordinator widgets_;
    PerspectiveController perspectives_;
    std::unique_ptr<Controller> controller_;
    bool terminated_ = false;
};

// The undo group opened here is never ended by the test, so the action is still an unfinished edit
// when the window closes. Finding its name on disk afterwards shows that the quit ended and saved
// it.
TEST_F(LastWindowClosing, ClosingTheDatabasesLastWindowQuitsThroughTheQuitSequenceWithTheLastEditSaved)
{
    launchWithTheDefaultDatabase();
    Document* document = Controller::defaultDocumentIfOpen();
    platform::Window* window = defaultWindow();
    ASSERT_TRUE(platform::test::makeKey(window));
    // An edit still open when the person closes the window.
    document->undoManager()->beginUndoGrouping();
    addInboxAction(document, QStringLiteral("Typed just before closing"));

    // A count and not a flag, so that a quit sequence announced twice would fail too.
    int willTerminate = 0;
    platform::ObservationToken quitting = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationWillTerminateNotification, nullptr, [&](const platform::Notification&) { ++willTerminate; });

    // File ▸ Close, as the menu item sends it.
    EXPECT_TRUE(runFrom([] { platform::test::sendAction(QStringLiteral("performClose:")); }, 2000));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(controller_->status(), VLControllerStatus::Terminating) << "the delegate was asked and agreed";
    EXPECT_EQ(willTerminate, 1);
    EXPECT_EQ(inboxNamesOnDisk(defaultPath()), QStringList{QStringLiteral("Typed just before closing")});
    EXPECT_FALSE(document->isDocumentEdited());
}

// Each step closes the only database window for a moment and then brings one back. runFrom has to
// come back false, which means that the loop ran its full 300 ms without the terminate handler
// being called.
TEST_F(LastWindowClosing, TheApplicationClosingAndReopeningTheDatabaseDoesNotQuit)
{
    launchWithTheDefaultDatabase();
    platform::test::AlertResponder alerts;
    struct Case {
        const char* what;
        std::function<void()> step;
    };
    const QList<Case> cases{
        {"rebuilding it",
         [&] {
             // The answer is set before the rebuild is asked for, because the rebuild puts up an
             // alert that needs it.
             alerts.answerWithButtonTitled(QStringLiteral("Rebuild"));
             Controller::defaultDocumentIfOpen()->rebuildAndReopen(nullptr);
         }},
        {"saving and closing it, then showing it again",
         [] {
             ASSERT_TRUE(Controller::saveAndCloseDefaultDocumentIfOpen());
             ASSERT_TRUE(Controller::showDefaultDocumentRebuildingCache(false));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A QPointer turns null when its document is destroyed, which proves that the old one went
        // away. Comparing plain addresses would not, as a new document may be given the address of
        // the old one.
        QPointer<Document> before(Controller::defaultDocumentIfOpen());
        ASSERT_TRUE(before);
        EXPECT_FALSE(runFrom(c.step));
        EXPECT_FALSE(controller_->isTerminating());
        EXPECT_TRUE(before.isNull()) << "the database was closed and opened again";
        ASSERT_TRUE(defaultWindow());
        EXPECT_TRUE(defaultWindow()->isVisible());
    }
}

} // namespace
