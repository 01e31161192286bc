// The application object's error presentation and lock alert, the answers
// the product UI framework gets about the database, and the composition root
// that makes the application's parts.

#include "AppTestSupport.h"

#include "App/Application.h"
#include "App/CompositionRoot.h"
#include "MessageCapture.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"
#include "VellocModel/Store/VLMLockFile.h"
#include "VellocUI/VLUIDatabaseManager.h"

#include <QDir>
#include <QLabel>

using namespace apptest;
using platform::Error;

namespace {

// A default-constructed Error is the nil error. The completion must run although no alert appears,
// since a caller may go on with its work from there.
TEST(ApplicationObject, ANilErrorBeepsAndLogsAndShowsNothing)
{
    platform::test::AlertResponder alerts;
    velloc::test::MessageCapture log;
    // The count belongs to the shared application object and may hold beeps from earlier tests, so
    // the difference is checked: a count of 3 here must be 4 afterwards.
    const int beeps = platform::Application::shared()->beepCount();
    bool completed = false;
    Application::presentError(Error(), nullptr, [&](bool) { completed = true; });
    EXPECT_EQ(platform::Application::shared()->beepCount(), beeps + 1);
    EXPECT_TRUE(log.contains(QStringLiteral("called with a nil error")));
    EXPECT_EQ(alerts.count(), 0);
    EXPECT_TRUE(completed);
}

TEST(ApplicationObject, PresentedErrorsAreLoggedFirstExceptCancellations)
{
    platform::test::AlertResponder alerts;
    velloc::test::MessageCapture log;
    Application::presentError(Error::make(platform::VellocErrorDomain, 2142, QStringLiteral("Cannot open file.")), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("Presenting application modal error for window")));
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot open file.")));
    EXPECT_EQ(alerts.count(), 1);
    // Emptying the log makes the next log check cover the cancellation alone. The alert count is
    // not reset, so there 1 still stands for the first error and a second alert would make it 2.
    log.messages.clear();
    Application::presentError(Error::userCancelled(), nullptr);
    EXPECT_TRUE(log.messages.isEmpty());
    EXPECT_EQ(alerts.count(), 1) << "a cancellation shows nothing";
}

TEST(ApplicationObject, InTheLockAlertReturnPicksNothingAndEscapeIsCancel)
{
    platform::test::AlertResponder alerts;
    QStringList keys;
    // Runs while the alert is up, before the responder answers it, and collects the key
    // equivalents in button order for the comparison below.
    alerts.beforeAnswer([&](platform::Alert& alert) {
        for (platform::AlertButton* b : alert.buttons())
            keys << b->keyEquivalent();
    });
    alerts.answerWithButtonTitled(QStringLiteral("Open Anyway"));
    // Starts at a value no button index has, so a recovery that never ran cannot pass for the
    // first choice.
    int chosen = -1;
    // The order of the titles gives the index handed to the recovery block: "Open Anyway" is 0 and
    // "Cancel" is 1. Answering with "Open Anyway" therefore sets chosen to 0, the block returns
    // true, and the handler is expected to answer true as well.
    const Error locked = Error::make(QStringLiteral("org.velloc.foundation.ErrorDomain"), 35, QStringLiteral("The database is locked."),
                                     Application::localizedCannotCreateLockErrorReason())
                             .withRecovery({QStringLiteral("Open Anyway"), QStringLiteral("Cancel")}, [&](const Error&, int index) {
                                 chosen = index;
                                 return index == 0;
                             });
    EXPECT_TRUE(Application::handleLockUnavailableError(locked));
    EXPECT_EQ(chosen, 0);
    // The first button has no key equivalent, so Return cannot open a locked database by accident;
    // character 27 is Escape, on the Cancel button.
    EXPECT_EQ(keys, (QStringList{QString(), QString(QChar(27))}));
    EXPECT_EQ(Application::localizedCannotCreateLockErrorReason(), QStringLiteral("Another application had the Velloc document locked."));
}

TEST(ApplicationObject, TheLastScriptLogTextIsKept)
{
    Application::handleLogEvent(QStringLiteral("first"));
    Application::handleLogEvent(QStringLiteral("second"));
    // A later event replaces the text before it: after "first" and "second" the answer is
    // "second", not the two joined.
    EXPECT_EQ(Application::copyAndClearMostRecentLog(), QStringLiteral("second"));
}

using LockAlertAtStartUp = IsolatedTest;

// The lock alert belongs to the application: its controller installs it when
// it starts and removes it at its end, unless another took its place meanwhile.
TEST_F(LockAlertAtStartUp, TheControllerInstallsTheLockAlertForItsLifetime)
{
    // Serves by its address alone, to be told apart from the application's handler. It is declared
    // outside the inner blocks because the lock file code is given a plain pointer to it, which
    // must stay valid until the earlier handler is put back.
    struct OtherHandler final : VLMLockUnavailableHandler {
        bool handleLockUnavailableError(const Error&) override { return false; }
    } other;
    // The default handler is state of the whole process, so it is saved here and restored at the
    // end for the tests that run after this one.
    VLMLockUnavailableHandler* const before = VLMLockFile::defaultLockUnavailableHandler();
    VLMLockFile::setDefaultLockUnavailableHandler(nullptr);
    {
        DocumentController documents;
        EXPECT_EQ(VLMLockFile::defaultLockUnavailableHandler(), nullptr) << "the document controller installs nothing";
        {
            Controller controller;
            EXPECT_EQ(VLMLockFile::defaultLockUnavailableHandler(), Document::lockUnavailableAlertHandler());
        }
        EXPECT_EQ(VLMLockFile::defaultLockUnavailableHandler(), nullptr);
        {
            VLMLockFile::setDefaultLockUnavailableHandler(&other);
            Controller controller; // start-up installs the application's alert whatever was there
            EXPECT_EQ(VLMLockFile::defaultLockUnavailableHandler(), Document::lockUnavailableAlertHandler());
            // Replaces the handler while the controller is alive, so that its destructor meets a
            // handler it did not install.
            VLMLockFile::setDefaultLockUnavailableHandler(&other);
        }
        EXPECT_EQ(VLMLockFile::defaultLockUnavailableHandler(), &other) << "a handler set later is left in place";
    }
    VLMLockFile::setDefaultLockUnavailableHandler(before);
}

TEST_F(LockAlertAtStartUp, ALockHeldElsewhereGivesTheApplicationsReasonForIt)
{
    const QString package = QDir::homePath() + QStringLiteral("/Locked.vldb");
    ASSERT_TRUE(QDir().mkpath(package));
    // Stays in scope to the end of the test, so both later attempts, with and without the
    // application's handler, meet a lock that is already taken.
    auto held = VLMLockFile::lock(package, nullptr);
    ASSERT_TRUE(held);
    VLMLockUnavailableHandler* const before = VLMLockFile::defaultLockUnavailableHandler();
    Error withoutApplication;
    // The ASSERT checks come before this line: a failing one returns from the test at once and
    // would skip the restoring at the end.
    VLMLockFile::setDefaultLockUnavailableHandler(nullptr);
    EXPECT_FALSE(VLMLockFile::lock(package, &withoutApplication));
    EXPECT_TRUE(withoutApplication.localizedFailureReason().isEmpty());
    {
        DocumentController documents;
        Controller controller;
        Error error;
        EXPECT_FALSE(VLMLockFile::lock(package, &error));
        EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorLockUnavailable));
        EXPECT_EQ(error.localizedFailureReason(), Application::localizedCannotCreateLockErrorReason());
    }
    VLMLockFile::setDefaultLockUnavailableHandler(before);
}

using DatabaseManagerAnswers = AppFixture;

TEST_F(DatabaseManagerAnswers, TheStoreIsAnsweredOnlyWhileTheDefaultDatabaseIsOpenAndConnected)
{
    Controller controller; // installs the answers
    EXPECT_EQ(VLUIDatabaseManager::primaryDataStore(), nullptr);
    EXPECT_FALSE(VLUIDatabaseManager::attemptMainThreadDatabaseAccess());
    makeDatabase(defaultPath());
    Document* document = Controller::showDefaultDocumentRebuildingCache(false);
    // An ASSERT failing inside makeDatabase leaves that function but not the test, so this check
    // is what stops the test before a null document is used.
    ASSERT_TRUE(document);
    EXPECT_EQ(VLUIDatabaseManager::primaryDataStore(), document->dataStore());
    EXPECT_TRUE(VLUIDatabaseManager::attemptMainThreadDatabaseAccess());

    QWidget* content = document->documentWindowControllers().first()->window()->contentView();
    EXPECT_EQ(VLUIDatabaseManager::stateProviderForContext(content), document->documentWindowControllers().first());
    // A label without a parent lies in no document window, so no state provider can be found from
    // it.
    QLabel elsewhere;
    EXPECT_EQ(VLUIDatabaseManager::stateProviderForContext(&elsewhere), nullptr);

    bool ran = false;
    VLUIDatabaseManager::withMainThreadDatabaseAccessAvailablePerformOperation([&] { ran = true; });
    // Checked straight after the call, so with the database open the operation must have run
    // before the call returns.
    EXPECT_TRUE(ran);

    document->close();
    EXPECT_EQ(VLUIDatabaseManager::primaryDataStore(), nullptr);
    EXPECT_FALSE(VLUIDatabaseManager::attemptMainThreadDatabaseAccess());
}

using CompositionRootParts = IsolatedTest;

// Built on IsolatedTest and not AppFixture, because the root makes its own document controller and
// the fixture would already have made a shared one.
TEST_F(CompositionRootParts, TheRootsPartsAreTheSharedOnesAndTheDelegateFollowsTheDefaultDocument)
{
    {
        CompositionRoot parts;
        EXPECT_EQ(DocumentController::sharedDocumentController(), &parts.documents());
        EXPECT_EQ(Controller::sharedIfExists(), &parts.controller());
        EXPECT_EQ(UserNotificationCenterCoordinator::sharedCoordinator(), &parts.notifications());
        EXPECT_EQ(WidgetCenterConfigurationsCoordinator::sharedCoordinator(), &parts.widgets());
        EXPECT_EQ(PerspectiveController::sharedPerspectiveController(), &parts.perspectives());
        EXPECT_TRUE(platform::Application::shared()->mainMenu()) << "the main menu is installed";

        // Launching reaches the coordinators the root handed the delegate.
        parts.controller().applicationWillFinishLaunching({platform::ApplicationWillFinishLaunchingNotification, platform::Application::shared(), {}});
        EXPECT_TRUE(parts.notifications().hasLaunched());

        // The default document announces itself; the delegate and the perspectives follow it.
        makeDatabase(defaultPath());
        Document* document = Controller::showDefaultDocumentRebuildingCache(false);
        ASSERT_TRUE(document);
        EXPECT_EQ(parts.perspectives().dataStore(), document->dataStore());
        // The observable controller may learn of the document later than the perspectives do, so
        // the event loop is run until it has; after the close both must be empty at once.
        ASSERT_TRUE(platform::test::runUntil([&] { return ObservableController::shared()->defaultDocumentIfOpen() == document; }));
        document->close();
        EXPECT_EQ(ObservableController::shared()->defaultDocumentIfOpen(), nullptr);
        EXPECT_EQ(parts.perspectives().dataStore(), nullptr);
        // The shared application outlives the root, so the menu is taken out of it before the
        // root's parts are destroyed.
        platform::Application::shared()->setMainMenu(nullptr);
    }
    // The root has ended with the block above, and the shared accessors must not go on answering
    // its destroyed parts.
    EXPECT_EQ(Controller::sharedIfExists(), nullptr);
    EXPECT_EQ(DocumentController::sharedDocumentController(), nullptr);
}

} // namespace
