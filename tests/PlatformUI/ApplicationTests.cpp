// The application object: launch order, termination with a delegate that
// answers later, error presentation with recovery, windows front to back, and
// the last window going away inside the application's run.

#include "Printers.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"

#include <QDialog>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Logs each callback under a short name, so that a case can compare the whole order of calls with
// one list. The public fields below the log choose what the delegate answers, and a case sets them
// before it triggers the callback.
class RecordingDelegate : public ApplicationDelegate {
public:
    void applicationWillFinishLaunching(const Notification&) override { log.append("willFinishLaunching"); }
    void applicationDidFinishLaunching(const Notification&) override { log.append("didFinishLaunching"); }
    std::optional<bool> applicationOpenUntitledFile(Application*) override
    {
        log.append("openUntitledFile");
        return true;
    }
    bool applicationShouldHandleReopen(Application*, bool hasVisibleWindows) override
    {
        log.append(hasVisibleWindows ? "reopen(visible)" : "reopen(none)");
        return true;
    }
    TerminateReply applicationShouldTerminate(Application*) override
    {
        log.append("shouldTerminate");
        return reply;
    }
    void applicationWillTerminate(const Notification&) override { log.append("willTerminate"); }
    bool applicationShouldTerminateAfterLastWindowClosed(Application*) override
    {
        log.append("lastWindowClosed?");
        return quitAfterLastWindow;
    }
    Error applicationWillPresentError(Application*, const Error& error) override
    {
        log.append("willPresentError");
        // Keeps the domain and code but passes on neither the suggestion nor the recovery options,
        // so a rewritten error can no longer be recovered from.
        return rewrite ? Error::make(error.domain(), error.code(), QStringLiteral("Rewritten")) : error;
    }
    QStringList log;
    // The defaults let a quit go through: asked after the last window, the delegate says yes, and
    // then lets termination proceed at once. Cases that need a refusal change them.
    TerminateReply reply = TerminateReply::Now;
    bool rewrite = false;
    bool quitAfterLastWindow = true;
};

// Connects a fresh recording delegate to the shared application object. That object outlives each
// case, so whatever a case installs in it has to be taken out again.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = Application::shared();
        app->setDelegate(&delegate);
        // The handler logs the exit code where the process would otherwise end, so a completed
        // termination shows up as "exit 0" and the tests carry on.
        app->setTerminateHandler([this](int code) {
            delegate.log.append(QStringLiteral("exit %1").arg(code));
        });
    }
    void TearDown() override
    {
        // The delegate is a member of this fixture and the handler captures the fixture, so both
        // must be removed before it is destroyed, or the application would keep pointers to a dead
        // object.
        app->setDelegate(nullptr);
        app->setTerminateHandler({});
    }
    Application* app = nullptr;
    RecordingDelegate delegate;
};

TEST_F(ApplicationTest, LaunchRunsInThePlatformsOrder)
{
    ObservationToken restored = NotificationCenter::defaultCenter().addObserver(
        ApplicationDidFinishRestoringWindowsNotification, nullptr, [&](const Notification&) { delegate.log.append("didFinishRestoringWindows"); });
    bool restorerRan = false;
    // The restorer reports through done() when it has finished. Here it does so at once, which
    // puts "restoring" directly before the notification in the log.
    app->setWindowRestorer([&](std::function<void()> done) {
        restorerRan = true;
        delegate.log.append("restoring");
        done();
    });
    // Restoring is not part of this call: only the two launch callbacks have run when it returns,
    // and the rest needs the event loop.
    app->finishLaunching();
    EXPECT_EQ(delegate.log, (QStringList{"willFinishLaunching", "didFinishLaunching"}));
    ASSERT_TRUE(test::runUntil([&] { return app->hasFinishedRestoringWindows(); }));
    EXPECT_TRUE(restorerRan);
    // With no window restored, an untitled file is asked for.
    EXPECT_EQ(delegate.log, (QStringList{"willFinishLaunching", "didFinishLaunching", "restoring",
                                         "didFinishRestoringWindows", "openUntitledFile"}));

    delegate.log.clear();
    // No window is visible, so the delegate hears "none"; it answers true, and an untitled file is
    // asked for within the same call.
    app->reopen();
    EXPECT_EQ(delegate.log, (QStringList{"reopen(none)", "openUntitledFile"}));
    // The restorer captures a local variable by reference and must not stay in the shared
    // application after this case.
    app->setWindowRestorer({});
}

TEST_F(ApplicationTest, TerminationLaterWaitsForTheReply)
{
    delegate.reply = TerminateReply::Later;
    app->terminate();
    EXPECT_TRUE(app->isTerminationPending());
    app->terminate(); // a second request while one is pending changes nothing
    EXPECT_EQ(delegate.log, QStringList{"shouldTerminate"});

    // A refusal clears the pending state, which is why the terminate() below puts the question to
    // the delegate afresh.
    app->replyToApplicationShouldTerminate(false);
    EXPECT_FALSE(app->isTerminationPending());
    EXPECT_FALSE(app->isTerminating());

    delegate.log.clear();
    app->terminate();
    // The approval finishes the job inside this call: "willTerminate" and "exit 0" are logged
    // without a turn of the event loop.
    app->replyToApplicationShouldTerminate(true);
    EXPECT_EQ(delegate.log, (QStringList{"shouldTerminate", "willTerminate", "exit 0"}));
}

TEST_F(ApplicationTest, TerminationCancelledByTheDelegateDoesNotEnd)
{
    delegate.reply = TerminateReply::Cancel;
    app->terminate();
    // The question is the last entry: neither "willTerminate" nor an exit follows a cancelled
    // request.
    EXPECT_EQ(delegate.log, QStringList{"shouldTerminate"});
    EXPECT_FALSE(app->isTerminating());
}

TEST_F(ApplicationTest, PresentedErrorsGoThroughTheDelegateAndRecover)
{
    test::AlertResponder responder;
    responder.answerWithButtonTitled(QStringLiteral("Retry"));
    int recoveredWith = -1;
    const Error error = Error::make(VellocErrorDomain, 7, QStringLiteral("Could not save"), QStringLiteral("The disk is full."))
                            .withRecovery({QStringLiteral("OK"), QStringLiteral("Retry")}, [&](const Error&, int option) {
                                recoveredWith = option;
                                return option == 1;
                            });
    // "Retry" is the second option, so the recovery handler receives index 1, returns true, and
    // presentError passes that on.
    EXPECT_TRUE(app->presentError(error));
    EXPECT_EQ(recoveredWith, 1);
    ASSERT_EQ(responder.count(), 1);
    EXPECT_EQ(responder.presented().at(0).messageText, "Could not save");
    EXPECT_EQ(responder.presented().at(0).informativeText, "The disk is full.");

    // The delegate may replace the error; a cancelled error shows nothing.
    delegate.rewrite = true;
    // The result is false because the rewritten error has no recovery, although its alert was
    // shown.
    EXPECT_FALSE(app->presentError(Error::make(VellocErrorDomain, 8, QStringLiteral("Original"))));
    EXPECT_EQ(responder.presented().last().messageText, "Rewritten");
    // Taken after the rewritten alert, so the two calls below must add nothing: neither the
    // cancelled error nor the empty one may present an alert.
    const int shown = responder.count();
    EXPECT_FALSE(app->presentError(Error::userCancelled()));
    EXPECT_FALSE(app->presentError(Error()));
    EXPECT_EQ(responder.count(), shown);

    // The sheet form completes later, with the recovery's answer.
    Window window;
    window.show();
    // Two flags, because a completion that reports false must be told apart from one that has not
    // run.
    bool done = false, recovered = false;
    // With rewriting still on, the error would lose its recovery options and there would be no
    // "Retry" to press.
    delegate.rewrite = false;
    responder.answerWithButtonTitled(QStringLiteral("Retry"));
    app->presentError(error, &window, [&](bool r) {
        done = true;
        recovered = r;
    });
    ASSERT_TRUE(test::runUntil([&] { return done; }));
    EXPECT_TRUE(recovered);
}

TEST(ApplicationWindowsTest, KeyMainAndFrontToBackOrder)
{
    Application* app = Application::shared();
    // Allocated on the heap because the first window is deleted in the middle of the case, to see
    // it leave the application's list.
    auto* first = new Window;
    auto* second = new Window;
    first->setTitle("first");
    second->setTitle("second");
    ASSERT_TRUE(test::makeKey(first));
    ASSERT_TRUE(test::makeKey(second));
    EXPECT_EQ(app->keyWindow(), second);
    EXPECT_EQ(app->mainWindow(), second);
    EXPECT_TRUE(second->isMainWindow());
    // Looks at the front two entries only, so further windows behind them do not matter.
    EXPECT_EQ(app->orderedWindows().mid(0, 2), (QList<Window*>{second, first}));

    ASSERT_TRUE(test::makeKey(first));
    EXPECT_EQ(app->orderedWindows().mid(0, 2), (QList<Window*>{first, second}));
    EXPECT_EQ(app->mainWindow(), first);

    first->orderOut();
    EXPECT_FALSE(app->orderedWindows().contains(first));
    // Ordered out is not gone: the plain list leaves the window out, while passing true includes
    // it until it is deleted.
    EXPECT_TRUE(app->orderedWindows(true).contains(first));
    EXPECT_EQ(app->mainWindow(), second); // the next window in front takes over
    delete first;
    EXPECT_FALSE(app->windows().contains(first));
    delete second;
}

TEST(ApplicationModalTest, ModalRunsEndWithTheCodeTheyAreStoppedWith)
{
    Application* app = Application::shared();
    Window owner;
    owner.show();
    Window panel;

    // A session run turn by turn answers "continue" until stopped.
    ModalSession* session = app->beginModalSessionForWindow(&panel);
    // Beginning the session already makes the panel the modal window, before any turn has been
    // run.
    EXPECT_EQ(app->modalWindow(), &panel);
    EXPECT_EQ(panel.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(app->runModalSession(session), ModalResponseContinue);
    // Stopping only sets the code that the next turn returns. The panel stays modal until
    // endModalSession, which restores its modality.
    app->stopModalWithCode(9881);
    EXPECT_EQ(app->runModalSession(session), 9881);
    app->endModalSession(session);
    EXPECT_EQ(app->modalWindow(), nullptr);
    EXPECT_EQ(panel.windowModality(), Qt::NonModal);

    // A modal run returns when something stops it from inside the run.
    RunLoop::performAfterDelay(0.02, [app] { app->stopModalWithCode(9880); });
    // Blocks in its own loop, so the stop had to be scheduled beforehand, 0.02 seconds ahead.
    EXPECT_EQ(app->runModalForWindow(&panel), 9880);
    RunLoop::performAfterDelay(0.02, [app] { app->abortModal(); });
    EXPECT_EQ(app->runModalForWindow(&panel), ModalResponseAbort);
}

TEST(ApplicationBadgeTest, BadgeLabelIsKept)
{
    Application::shared()->setBadgeLabel(QStringLiteral("3"));
    EXPECT_EQ(Application::shared()->badgeLabel(), "3");
    // The label lives in the shared application, so clearing it also keeps "3" from leaking into
    // later cases.
    Application::shared()->setBadgeLabel(QString());
    EXPECT_TRUE(Application::shared()->badgeLabel().isEmpty());
}

// ---- the last window ----

// The rule acts inside run() only: each case runs the application's event loop
// from a step until the application terminates (the handler leaves the loop)
// or the loop has settled for a while without it.
class LastWindowTest : public ApplicationTest {
protected:
    void SetUp() override
    {
        // Comes first because it sets the application pointer and the delegate used below.
        ApplicationTest::SetUp();
        // The application is shared by all cases in the process, so it is launched only if it is
        // not running yet.
        if (!app->isRunning())
            app->finishLaunching();
        // Restoring can end in a request for an untitled file, which would otherwise land in the
        // middle of a case's log.
        ASSERT_TRUE(test::runUntil([&] { return app->hasFinishedRestoringWindows(); }));
        // Nothing an earlier case of this process left on screen takes part.
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->hide();
        test::runEventLoop();
        // Last, after the loop has run, so that callbacks caused by hiding the old windows are
        // wiped from the log.
        resetTermination();
    }
    void resetTermination()
    {
        // Replaces the base fixture's handler, which only logs. This one also leaves the event
        // loop with 0, the value runFrom reads as "terminated".
        app->setTerminateHandler([this](int code) {
            delegate.log.append(QStringLiteral("exit %1").arg(code));
            QCoreApplication::exit(0);
        });
        delegate.log.clear();
    }
    // Whether the application terminated.
    bool runFrom(std::function<void()> step, int settleMs = 250)
    {
        // Queued rather than called, so that the step happens inside run(), where the rule
        // applies.
        RunLoop::performOnNextTurn(std::move(step));
        // The fallback for a step that does not terminate: it leaves the loop with 1. The default
        // of 250 milliseconds becomes 0.25 seconds.
        DelayedPerform settled = RunLoop::performAfterDelay(settleMs / 1000.0, [] { QCoreApplication::exit(1); });
        const int code = app->run();
        // After an early exit the timer is still pending and would end the next run with 1 if it
        // were left alone.
        settled.cancel();
        EXPECT_FALSE(app->isInRunLoop());
        return code == 0;
    }
};

TEST_F(LastWindowTest, TheLastWindowGoingAwayQuitsThroughTerminateWhenTheDelegateSaysSo)
{
    const QStringList quitSequence{"lastWindowClosed?", "shouldTerminate", "willTerminate", "exit 0"};
    struct Case {
        const char* what;
        bool delegateQuits;
        std::function<void(Window& last, Window& other)> step;
        bool terminates;
        QStringList log;
    };
    // An empty log is stricter than a refused quit: the delegate must not even be asked. Only the
    // row where it keeps the application expects the question without a termination.
    const QList<Case> cases{
        {"closed as a person closes it", true, [](Window& last, Window&) { last.performClose(); }, true, quitSequence},
        {"put away instead of closed", true, [](Window& last, Window&) { last.orderOut(); }, true, quitSequence},
        {"closed, and the delegate keeps the application", false, [](Window& last, Window&) { last.performClose(); }, false,
         {"lastWindowClosed?"}},
        {"closed while another window stays", true,
         [](Window& last, Window& other) {
             other.show();
             last.performClose();
         },
         false, {}},
        {"closed and another shown in the same turn, as a reopen does", true,
         [](Window& last, Window& other) {
             // The reverse order of the row above leaves a moment with no window at all. Its empty
             // log shows that the question is not asked straight from close().
             last.close();
             other.show();
         },
         false, {}},
        {"closed while another window is minimized", true,
         [](Window& last, Window& other) {
             // A minimized window still counts as one that stays, so closing the other does not
             // raise the question.
             other.showMinimized();
             last.performClose();
         },
         false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetTermination();
        delegate.quitAfterLastWindow = c.delegateQuits;
        // Fresh windows for each row, destroyed at its end, so no row inherits a window from the
        // one before. The second stays hidden unless the step shows it.
        Window last;
        Window other;
        last.show();
        ASSERT_TRUE(test::runUntil([&] { return last.isVisible(); }));
        // Cleared once more, so that nothing logged while the window was being shown counts as
        // part of the step.
        delegate.log.clear();
        EXPECT_EQ(runFrom([&] { c.step(last, other); }), c.terminates);
        EXPECT_EQ(delegate.log, c.log);
    }
}

TEST_F(LastWindowTest, OutsideTheRunClosingTheLastWindowAsksNothing)
{
    Window last;
    last.show();
    ASSERT_TRUE(test::runUntil([&] { return last.isVisible(); }));
    last.performClose();
    // Turns the event loop without going through the application's run(), so a delayed question
    // would have time to appear if the rule applied here too.
    test::runEventLoop(50);
    EXPECT_EQ(delegate.log, QStringList{});
    EXPECT_FALSE(app->isTerminating());
}

TEST_F(LastWindowTest, AModalPanelStillOnScreenHoldsTheQuestionUntilItGoes)
{
    Window last;
    last.show();
    ASSERT_TRUE(test::runUntil([&] { return last.isVisible(); }));
    // An alert's kind of window, not one of ours.
    QDialog panel;
    EXPECT_TRUE(runFrom([&] {
        last.performClose();
        // The panel stays up for a while after the last window went; the
        // question waits for it, and comes once it is gone.
        RunLoop::performAfterDelay(0.05, [&] {
            // Marks the moment the panel is released; the expected log has it ahead of
            // "lastWindowClosed?", which proves that the question waited.
            delegate.log.append("panel done");
            app->stopModal();
        });
        // Runs a nested loop inside the step and returns only after stopModal, about 0.05 seconds
        // later. The last window is closed during that whole time.
        app->runModalForWindow(&panel);
        // Ending the modal run and leaving the screen are separate steps here; the question is due
        // once the panel is hidden too.
        panel.hide();
    }, 1000));
    EXPECT_EQ(delegate.log, (QStringList{"panel done", "lastWindowClosed?", "shouldTerminate", "willTerminate", "exit 0"}));
}

TEST_F(LastWindowTest, AQuitCalledOffBringsTheApplicationBackRatherThanLeaveItWithoutAWindow)
{
    Window last;
    last.show();
    ASSERT_TRUE(test::runUntil([&] { return last.isVisible(); }));
    for (TerminateReply refusal : {TerminateReply::Cancel, TerminateReply::Later}) {
        SCOPED_TRACE(int(refusal));
        resetTermination();
        // Both refusals must end alike. Cancel is final at once, while Later stays pending until
        // the reply scheduled below turns it down after 0.03 seconds, well within the 0.25 seconds
        // that runFrom waits.
        delegate.reply = refusal;
        if (refusal == TerminateReply::Later)
            // The delegate answers later, and calls the quit off.
            RunLoop::performAfterDelay(0.03, [&] { app->replyToApplicationShouldTerminate(false); });
        EXPECT_FALSE(runFrom([&] { last.performClose(); }));
        // Once the quit is refused, the application reopens itself. No window is visible, so the
        // delegate sees "none", and its yes leads to an untitled file.
        EXPECT_EQ(delegate.log, (QStringList{"lastWindowClosed?", "shouldTerminate", "reopen(none)", "openUntitledFile"}));
        EXPECT_FALSE(app->isTerminating());
        EXPECT_FALSE(app->isTerminationPending());
        // Closing did not destroy the window, so it is shown again to be the last one in the next
        // round.
        last.show();
    }
}

} // namespace
