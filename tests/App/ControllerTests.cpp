// The application delegate driving the real application object: the launch
// order, the moment the default database or the welcome window appears, the
// quit sequence, and opening the default database exactly once.

#include "AppTestSupport.h"

#include "App/Application.h"
#include "App/DocumentWindowController.h"
#include "App/FirstRunController.h"
#include "MessageCapture.h"
#include "App/Intents/WidgetCenterConfigurationsCoordinator.h"
#include "App/Notifications/UserNotificationCenterCoordinator.h"
#include "App/Perspectives/PerspectiveController.h"
#include "App/Sync/QuitDuringSync.h"
#include "App/Sync/SyncManager.h"
#include "Platform/NotificationCenter.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocUI/WelcomeView.h"

#include <QFile>
#include <QPushButton>
#include <QScreen>

using namespace apptest;
using platform::Error;

namespace {

// The ASSERT returns only from this helper, so a test carries on after a failed write. WriteOnly
// truncates a file that is already there, but it does not make missing folders, which is why
// callers run mkpath on the parent first.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

// An unreadable or missing file yields the text "(unreadable)" instead of failing here, so a
// comparison in the caller fails with a telling value and is not confused with an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Makes new databases' documents that tell, as they close, whether anything
// could still be undone in them (the seed must not be).
class SeedWatchingDocuments : public DocumentController {
public:
    class WatchedDocument : public Document {
    public:
        // The document keeps a bare pointer to its maker and writes through it while closing, so
        // the controller has to outlive each document it makes.
        explicit WatchedDocument(SeedWatchingDocuments* owner) : owner_(owner) {}
        void close() override
        {
            // A document without an editing context leaves the recorded values alone. Among those
            // that have one, the last to close wins.
            if (editingContext()) {
                // Both values are read before Document::close() runs, while the context and the
                // undo manager can still be asked. A document with no undo manager counts as
                // having nothing to undo.
                owner_->canUndoAtClose = undoManager() && undoManager()->canUndo();
                owner_->tagsAtClose = int(editingContext()->registeredObjects(VLMContextEntityName).size());
            }
            Document::close();
        }

    private:
        SeedWatchingDocuments* owner_;
    };
    // Overrides the factory for untitled documents, so code that makes a new database through this
    // controller gets a watched one without knowing it.
    platform::Document* makeUntitledDocumentOfType(const QString& type, Error*) override
    {
        auto* made = new WatchedDocument(this);
        made->setFileType(type);
        return made;
    }
    // Stays empty until a watched document with a context closes. A test comparing it with false
    // therefore also fails when no such close took place.
    std::optional<bool> canUndoAtClose;
    int tagsAtClose = 0;
};

// Points at the running fixture's journal_ from SetUp to TearDown and is null otherwise; note()
// drops entries while it is null. The recorders below share it, so the order of calls across
// different objects can be read from one list.
QStringList* journal = nullptr;
void note(const QString& what)
{
    if (journal)
        journal->append(what);
}

struct RecordingNotifications : UserNotificationCenterCoordinator {
    void applicationWillFinishLaunching() override { note(QStringLiteral("notifications: will finish launching")); }
    void willPerformFirstRunForMissingDefaultDocument() override { note(QStringLiteral("notifications: first run")); }
};
struct RecordingWidgets : WidgetCenterConfigurationsCoordinator {
    void applicationWillFinishLaunching() override { note(QStringLiteral("widgets: will finish launching")); }
    void willPerformFirstRunForMissingDefaultDocument() override { note(QStringLiteral("widgets: first run")); }
};
// Answers true, meaning editing ended well, so the quit sequence goes on to its next step after
// the note.
struct RecordingPerspectives : PerspectiveController {
    bool commitEditing() override
    {
        note(QStringLiteral("perspectives: commit editing"));
        return true;
    }
};
// Stands in for the real sync. A test sets the two flags to choose what the application is told,
// and the overrides note what it then asks for.
struct RecordingSync : SyncManager {
    bool syncing = false;
    bool unsynced = false;
    bool isSyncingNow() const override { return syncing; }
    bool hasUnsyncedEdit() const override { return unsynced; }
    bool syncNowWithType(SyncType type, SyncTrigger trigger, Error* outError) override
    {
        note(QStringLiteral("sync: %1 trigger %2").arg(type).arg(trigger));
        return platform::setError(outError, Error::make(platform::VellocErrorDomain, 1, QStringLiteral("offline")));
    }
    void performDelayedIntegrationImmediatelyIfNecessary() override { note(QStringLiteral("sync: delayed integration")); }
};

// Runs a real Controller against recording collaborators. Tests prepare the disk and the
// preferences first, then call launch() or startLaunching(), then look at the journal, the alerts
// and the windows.
class Launching : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The journal and the recorders have to be in place before the controller is installed and
        // launched, or the first calls would reach other objects or be dropped.
        journal = &journal_;
        UserNotificationCenterCoordinator::setSharedCoordinator(&notifications_);
        WidgetCenterConfigurationsCoordinator::setSharedCoordinator(&widgets_);
        PerspectiveController::setSharedPerspectiveController(&perspectives_);
        // Kept short so that the case in which restoration never ends reaches its fallback
        // quickly; the fade is set to zero for the same reason, so no test waits for an animation.
        Controller::setPostLaunchFallbackDelay(0.05);
        FirstRunController::setFadeDuration(0);
        // The opening state belongs to the class and not to an instance, so it would otherwise
        // carry over from an earlier case in the same process.
        Controller::resetOpeningStateForTesting();
        controller_ = std::make_unique<Controller>();
        controller_->install();
        // A quit that is allowed to finish only sets terminated_, which lets a test look at the
        // state afterwards.
        app()->setTerminateHandler([this](int) { terminated_ = true; });
    }
    void TearDown() override
    {
        // A test may end with the welcome window still open. It is closed first, while the
        // controller and the recorders it may call on still exist.
        if (FirstRunController* first = FirstRunController::sharedFirstRunController())
            first->close();
        AppFixture::TearDown();
        // The factory made by installSync() holds a bare pointer to an object of this test, so it
        // must not be left for the next one.
        SyncManager::setFactory({});
        for (const QString& key : {SyncAutomaticallyOnLaunchPreferenceKey, SyncAutomaticallyOnQuitPreferenceKey})
            VLPreference::preferenceForKey(key)->restoreDefaultValue();
        controller_.reset();
        // The shared pointers refer to members of this fixture and have to be cleared before those
        // members are destroyed. The journal goes last, so that calls made during the teardown
        // above still have somewhere to write.
        UserNotificationCenterCoordinator::setSharedCoordinator(nullptr);
        WidgetCenterConfigurationsCoordinator::setSharedCoordinator(nullptr);
        PerspectiveController::setSharedPerspectiveController(nullptr);
        journal = nullptr;
    }
    platform::Application* app() { return platform::Application::shared(); }
    // The application launches once per process; when the suite runs in one
    // process, later cases go through the same delegate calls by hand.
    void startLaunching(bool restoreWindows)
    {
        if (!app()->isRunning()) {
            // Without restoration the restorer only stores the completion callback and does not
            // call it. As far as the application can tell, restoring goes on until the test calls
            // finishRestoring_.
            if (!restoreWindows)
                app()->setWindowRestorer([this](std::function<void()> done) { finishRestoring_ = std::move(done); });
            app()->finishLaunching();
            return;
        }
        // Repeats by hand what finishLaunching() would trigger: the "will" call, then the "did"
        // call, then the end of restoration as a notification.
        const platform::Notification will{platform::ApplicationWillFinishLaunchingNotification, app(), {}};
        controller_->applicationWillFinishLaunching(will);
        const platform::Notification did{platform::ApplicationDidFinishLaunchingNotification, app(), {}};
        controller_->applicationDidFinishLaunching(did);
        auto post = [] {
            platform::NotificationCenter::defaultCenter().postNotification(platform::ApplicationDidFinishRestoringWindowsNotification,
                                                                           platform::Application::shared());
        };
        // Posted on a later turn of the run loop, so the end of restoration arrives after both
        // delegate calls have returned. In the other case the same callback is kept for the test
        // to fire.
        if (restoreWindows)
            platform::RunLoop::performOnNextTurn(post);
        else
            finishRestoring_ = post;
    }
    // Returns once the post-launch work has begun, plus a short run of the event loop for what
    // that work has queued. Windows may still be on their way, so tests wait for visibility
    // themselves.
    void launch()
    {
        startLaunching(true);
        ASSERT_TRUE(platform::test::runUntil([&] { return controller_->startValidationWasInitiated(); }));
        platform::test::runEventLoop(10);
    }
    std::function<void()> finishRestoring_;
    // Call this before the database opens. The document takes ownership through the unique_ptr
    // while the returned pointer only observes. The factory hands out this one object, so it
    // serves a single document per test.
    RecordingSync* installSync()
    {
        auto* made = new RecordingSync;
        SyncManager::setFactory([made](Document*) { return std::unique_ptr<SyncManager>(made); });
        return made;
    }
    // Null while no default database is open or it has no window, which makes this fit for
    // polling. It asks for the document only if open, so polling never opens one itself. "Front"
    // here means the first controller in the list.
    platform::Window* frontDocumentWindow()
    {
        Document* document = Controller::defaultDocumentIfOpen();
        if (!document || document->documentWindowControllers().isEmpty())
            return nullptr;
        return document->documentWindowControllers().first()->window();
    }

    QStringList journal_;
    RecordingNotifications notifications_;
    RecordingWidgets widgets_;
    RecordingPerspectives perspectives_;
    std::unique_ptr<Controller> controller_;
    bool terminated_ = false;
};

TEST_F(Launching, OnAFreshMachineTheWelcomeWindowShowsAndCreatingADatabaseOpensIt)
{
    // The old controller is destroyed before its successor is built. Assigning alone would
    // construct the new one while the old one still existed.
    documents_.reset();
    documents_ = std::make_unique<SeedWatchingDocuments>();
    auto* seedWatch = static_cast<SeedWatchingDocuments*>(documents_.get());
    launch();
    // Comparing the whole list checks the order as well: both coordinators hear of the launch
    // before either hears of the first run, and nothing else is noted.
    EXPECT_EQ(journal_, (QStringList{QStringLiteral("notifications: will finish launching"), QStringLiteral("widgets: will finish launching"),
                                     QStringLiteral("notifications: first run"), QStringLiteral("widgets: first run")}));
    FirstRunController* first = FirstRunController::sharedFirstRunController();
    ASSERT_TRUE(first);
    ASSERT_TRUE(platform::test::runUntil([&] { return first->window()->isVisible(); }));
    EXPECT_FALSE(first->window()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(first->window()->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(first->window()->size(), QSize(800, 600));
    // The two questions differ. Set-up is under way because the window is up, and for that same
    // reason the window need not be shown any more.
    EXPECT_TRUE(FirstRunController::isPerformingFirstRunSetup());
    EXPECT_FALSE(FirstRunController::shouldShowFirstRun());
    EXPECT_TRUE(documents_->documents().isEmpty());
    WelcomeView* view = first->welcomeView();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->importPreviousVersionButton()->isVisible()) << "no previous version here";
    EXPECT_FALSE(view->syncSetupButton()->isEnabled());

    // It cannot be closed half done (the title bar's close asks, and is refused).
    first->window()->performClose();
    platform::test::runEventLoop(10);
    EXPECT_TRUE(first->window()->isVisible());

    // Showing it again only brings it forward.
    FirstRunController::showFirstRunWindow();
    EXPECT_EQ(FirstRunController::sharedFirstRunController(), first);

    view->createDatabaseButton()->click();
    ASSERT_TRUE(platform::test::runUntil([&] { return frontDocumentWindow() && frontDocumentWindow()->isVisible(); }));
    // By the time the database's window is visible, the set-up flag is cleared and the welcome
    // controller is gone, so nothing may rely on either after that.
    EXPECT_FALSE(FirstRunController::isPerformingFirstRunSetup());
    EXPECT_FALSE(FirstRunController::sharedFirstRunController());
    platform::Window* window = frontDocumentWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Inbox")) << "the default database's window is titled with its perspective";
    QScreen* screen = window->screen();
    ASSERT_TRUE(screen);
    // The allowance is the sum of both offsets: 3 across and 1 down passes, 3 across and 2 down
    // does not.
    EXPECT_LE((window->frameGeometry().center() - screen->availableGeometry().center()).manhattanLength(), 4) << "a new window is centred";

    // Seeded, as one transaction that cannot be undone: the document the seed
    // was imported into had nothing left to undo when it closed.
    Document* document = Controller::defaultDocumentIfOpen();
    // One transaction makes the empty database and one holds the whole seed, hence two. Without a
    // seed the count is one, as the test that creates a database without resources shows.
    EXPECT_EQ(transactionFileCount(defaultPath()), 2);
    EXPECT_EQ(seedWatch->tagsAtClose, 5);
    EXPECT_EQ(seedWatch->canUndoAtClose, std::optional<bool>(false));
    EXPECT_FALSE(document->undoManager()->canUndo());
    QStringList tags;
    // The names are collected and sorted before comparing, so the test does not depend on the
    // order in which the context returns its objects.
    for (TDOObject* tag : document->editingContext()->registeredObjects(VLMContextEntityName))
        tags << tag->valueForKey(VLMNamedObjectName).toString();
    tags.sort();
    EXPECT_EQ(tags, (QStringList{QStringLiteral("Calls"), QStringLiteral("Errands"), QStringLiteral("Home"),
                                 QStringLiteral("Office"), QStringLiteral("Waiting")}));
}

TEST_F(Launching, WithADatabaseItOpensDirectlyAndSyncOnLaunchIsAsked)
{
    // The database exists before launch, so neither the welcome window nor the first-run calls may
    // appear.
    makeDatabase(defaultPath());
    installSync();
    VLPreference::preferenceForKey(SyncAutomaticallyOnLaunchPreferenceKey)->setBoolValue(true);
    platform::test::AlertResponder alerts;
    launch();
    EXPECT_FALSE(FirstRunController::sharedFirstRunController());
    ASSERT_TRUE(frontDocumentWindow());
    EXPECT_TRUE(platform::test::runUntil([&] { return frontDocumentWindow()->isVisible(); }));
    EXPECT_EQ(journal_.filter(QStringLiteral("first run")), QStringList{});
    // The numbers are the type and trigger as RecordingSync prints them, so renumbering either
    // enumeration changes this text.
    EXPECT_TRUE(journal_.contains(QStringLiteral("sync: 0 trigger 15")));
    EXPECT_EQ(alerts.count(), 1) << "a failed sync on launch is presented";
    EXPECT_EQ(ObservableController::shared()->defaultDocumentIfOpen(), Controller::defaultDocumentIfOpen());
}

// A plain file where the database belongs: it was a dead end (the welcome
// window's Create failed on every launch). Every road moves it aside and says where.
TEST_F(Launching, APlainFileAtTheDatabasePathIsMovedAsideAtLaunchAndTheWelcomeWindowCanCreate)
{
    QDir().mkpath(QFileInfo(defaultPath()).absolutePath());
    writeFile(defaultPath(), "an old database format");
    // Occupies the first name the move would choose, which forces the next one. The old file must
    // therefore land at ".old-format 2" and this one must keep its bytes.
    writeFile(defaultPath() + QStringLiteral(".old-format"), "moved aside by an earlier launch");
    Error error;
    // Both calls only report the plain file; neither moves it. The bytes checked after launch show
    // that they left it as it was.
    EXPECT_FALSE(Controller::defaultDocumentExists(&error));
    EXPECT_TRUE(error.is(platform::CocoaErrorDomain, 259));
    EXPECT_FALSE(SeedDatabase::createDefaultDatabase(&error));
    EXPECT_TRUE(error.is(platform::CocoaErrorDomain, 516)) << "making the database never overwrites";

    platform::test::AlertResponder alerts;
    launch();
    const QString movedTo = defaultPath() + QStringLiteral(".old-format 2");
    EXPECT_EQ(readFile(movedTo), QByteArray("an old database format"));
    EXPECT_EQ(readFile(defaultPath() + QStringLiteral(".old-format")), QByteArray("moved aside by an earlier launch"));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.presented().first().messageText, QStringLiteral("“Velloc.vldb” was not a Velloc database, so it was moved aside."));
    EXPECT_TRUE(alerts.presented().first().informativeText.contains(QStringLiteral("“Velloc.vldb.old-format 2”")));
    EXPECT_TRUE(alerts.presented().first().informativeText.contains(QFileInfo(defaultPath()).absolutePath()));

    FirstRunController* first = FirstRunController::sharedFirstRunController();
    ASSERT_TRUE(first);
    first->welcomeView()->createDatabaseButton()->click();
    ASSERT_TRUE(platform::test::runUntil([&] { return frontDocumentWindow() && frontDocumentWindow()->isVisible(); }));
    EXPECT_TRUE(QFileInfo(defaultPath()).isDir());
    // Still the one alert from launch: creating the database afterwards met no obstacle and had
    // nothing to tell.
    EXPECT_EQ(alerts.count(), 1);
}

// Covers the two other moments at which a plain file can be met: on Create in the welcome window,
// and on opening after a database had already been in use.
TEST_F(Launching, APlainFileMetWhenCreatingOrOpeningIsMovedAsideAndTold)
{
    platform::test::AlertResponder alerts;
    launch();
    FirstRunController* first = FirstRunController::sharedFirstRunController();
    ASSERT_TRUE(first);
    // It turns up while the welcome window is open: Create still works.
    QDir().mkpath(QFileInfo(defaultPath()).absolutePath());
    // Written only after launch, so the move made during launch cannot have dealt with it and
    // Create has to do so itself.
    writeFile(defaultPath(), "put there after launch");
    first->welcomeView()->createDatabaseButton()->click();
    ASSERT_TRUE(platform::test::runUntil([&] { return frontDocumentWindow() && frontDocumentWindow()->isVisible(); }));
    EXPECT_EQ(readFile(defaultPath() + QStringLiteral(".old-format")), QByteArray("put there after launch"));
    // Polled because the alert need not have come by the time the window is visible.
    EXPECT_TRUE(platform::test::runUntil([&] { return alerts.count() == 1; }));

    // Opening meets one: it goes aside, the person is told, and the opening
    // fails quietly as for a missing database.
    ASSERT_TRUE(Controller::saveAndCloseDefaultDocumentIfOpen());
    // The package is a folder and has to go entirely before a plain file can take its path. The
    // first ".old-format" from above is still there, so this file is given the name ending in 2.
    ASSERT_TRUE(QDir(defaultPath()).removeRecursively());
    writeFile(defaultPath(), "another one");
    EXPECT_FALSE(Controller::showDefaultDocumentRebuildingCache(false));
    EXPECT_EQ(readFile(defaultPath() + QStringLiteral(".old-format 2")), QByteArray("another one"));
    EXPECT_FALSE(QFileInfo::exists(defaultPath()));
    ASSERT_TRUE(platform::test::runUntil([&] { return alerts.count() == 2; }));
    // Gives a surplus alert the chance to appear before the exact count is checked; the wait above
    // would already be content on reaching two.
    platform::test::runEventLoop(10);
    ASSERT_EQ(alerts.count(), 2) << "told where it went, and nothing else";
    EXPECT_TRUE(alerts.presented().last().informativeText.contains(QStringLiteral("“Velloc.vldb.old-format 2”")));
}

TEST_F(Launching, WhenRestorationNeverEndsThePostLaunchWorkRunsFromTheFallbackAndAgainLater)
{
    makeDatabase(defaultPath());
    // Restoration is left hanging, so only the fallback timer can start the post-launch work.
    startLaunching(false);
    EXPECT_FALSE(controller_->startValidationWasInitiated());
    ASSERT_TRUE(platform::test::runUntil([&] { return controller_->startValidationWasInitiated(); }, 2000));
    ASSERT_TRUE(frontDocumentWindow());
    ASSERT_TRUE(finishRestoring_);
    // Restoration ends late, after the fallback has already done the work. The same work is asked
    // for a second time and has to find the open document and its window instead of adding others.
    finishRestoring_();
    platform::test::runEventLoop(10);
    EXPECT_EQ(Controller::defaultDocumentIfOpen()->documentWindowControllers().size(), 1) << "showing it again adds no window";
    EXPECT_EQ(documents_->documents().size(), 1);
}

// Asks for the default database again from inside its own opening, which stands for several
// callers at once without needing threads.
TEST_F(Launching, OpeningTheDefaultDatabaseFromSeveralCallersAtOnceOpensItOnce)
{
    makeDatabase(defaultPath());
    int nested = 0;
    Error nestedError;
    bool sawOpeningThroughLink = false;
    const QString link = scratch() + QStringLiteral("/another-path.vldb");
    // A second path to the same package on disk, used to check that the test for "being opened"
    // compares what a path leads to and not its spelling.
    ASSERT_TRUE(QFile::link(defaultPath(), link));
    // Called while the document is being opened, the only time at which the question can be
    // answered with yes. The same question after opening is expected to give no.
    documents_->setOpeningObserver([&](const QUrl&) {
        sawOpeningThroughLink = documents_->isOpeningDocumentAtURL(QUrl::fromLocalFile(link));
    });
    auto token = platform::NotificationCenter::defaultCenter().addObserver(DefaultDocumentOpeningNotification, nullptr,
                                                                          [&](const platform::Notification&) {
                                                                              // Counting shows that the notification came once.
                                                                              // Had the nested request begun an opening of its
                                                                              // own, this observer would have been entered again.
                                                                              ++nested;
                                                                              // The inner request gets no document and a
                                                                              // cancellation error. Since cancellations are not
                                                                              // presented, such a caller gives up quietly while
                                                                              // the outer opening goes on.
                                                                              EXPECT_FALSE(Controller::defaultDocument(&nestedError));
                                                                          });
    Document* document = Controller::defaultDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(nestedError.is(platform::CocoaErrorDomain, platform::UserCancelledError));
    EXPECT_TRUE(sawOpeningThroughLink) << "another path to the same package counts as being opened";
    EXPECT_FALSE(documents_->isOpeningDocumentAtURL(QUrl::fromLocalFile(link)));
    EXPECT_EQ(documents_->documents().size(), 1);
    EXPECT_EQ(Controller::defaultDocument(), document);

    // The document is already open here, and it is still refused while the local database is being
    // replaced. The flag is shared by the whole process, so it is put back before the test ends.
    SyncManager::setIsReplacingLocalDatabaseWithRemoteDatabase(true);
    Error replacing;
    EXPECT_FALSE(Controller::defaultDocument(&replacing));
    EXPECT_TRUE(replacing.isUserCancelled());
    SyncManager::setIsReplacingLocalDatabaseWithRemoteDatabase(false);
}

TEST_F(Launching, CreatingTheDatabaseNeverOverwritesAndWorksWithoutTheSeed)
{
    const QString empty = scratch() + QStringLiteral("/no-resources");
    QDir().mkpath(empty);
    // Points at a folder with nothing in it, so no seed can be found and creation has to manage
    // with the empty database alone.
    SeedDatabase::setResourceDirectory(empty);
    Error error;
    ASSERT_TRUE(SeedDatabase::createDefaultDatabase(&error)) << error.debugDescription().toStdString();
    EXPECT_EQ(transactionFileCount(defaultPath()), 1) << "a valid, empty database";
    EXPECT_FALSE(SeedDatabase::createDefaultDatabase(&error));
    EXPECT_TRUE(error.is(platform::CocoaErrorDomain, 516));
    // The refused second attempt added no transaction to the database that was there.
    EXPECT_EQ(transactionFileCount(defaultPath()), 1);
    EXPECT_TRUE(documents_->documents().isEmpty()) << "the document that made it is closed";
    // The resource folder is a setting of the class and would otherwise leave later tests without
    // a seed.
    SeedDatabase::setResourceDirectory({});
}

TEST_F(Launching, ThePreviousVersionsDatabaseCanBeCopiedInsteadAndOpens)
{
    const QString previous = DefaultDatabase::previousVersionDefaultDocumentURLForBundleIdentifier(
                                 DefaultDatabase::previousVersionBundleIdentifiers().first())
                                 .toLocalFile();
    makeDatabase(previous);
    {
        // Writes a recognisable inbox item into the older database. It is saved and the store
        // closed before launch, so the copy is made from a finished package on disk.
        VLMXMLDataStore store;
        ASSERT_TRUE(store.attachToExistingFileAtAbsoluteURL(previous, false, nullptr, nullptr));
        VLMTask::createInboxInEditingContext(store.editingContext(), true)->setName(QStringLiteral("From version 3"));
        ASSERT_TRUE(store.saveTransaction(nullptr));
        store.documentClosed();
    }
    launch();
    FirstRunController* first = FirstRunController::sharedFirstRunController();
    ASSERT_TRUE(first);
    // isVisibleTo() asks whether the button would show if the view did, so the answer does not
    // depend on the welcome window being on screen yet.
    ASSERT_TRUE(first->welcomeView()->importPreviousVersionButton()->isVisibleTo(first->welcomeView()));
    first->welcomeView()->importPreviousVersionButton()->click();
    ASSERT_TRUE(platform::test::runUntil([&] { return frontDocumentWindow() && frontDocumentWindow()->isVisible(); }));
    EXPECT_EQ(inboxNamesOnDisk(defaultPath()), QStringList{QStringLiteral("From version 3")});
    EXPECT_EQ(inboxNamesOnDisk(previous), QStringList{QStringLiteral("From version 3")}) << "the original stays as it was";
}

// Drives the set-up in separate steps, creating and then completing, instead of through the button
// that does both.
TEST_F(Launching, TheCompletionHandlerRunsAfterTheDatabaseHasOpened)
{
    launch();
    FirstRunController* first = FirstRunController::sharedFirstRunController();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->importTutorialItemsDuringCompletionPhase()) << "reads yes until the set-up pages say otherwise";
    first->setImportTutorialItemsDuringCompletionPhase(false);
    Error error;
    ASSERT_TRUE(first->createEmptyDatabase(&error)) << error.debugDescription().toStdString();
    EXPECT_TRUE(first->didCreateEmptyDatabase());
    // Creating the database does not end the set-up. The flag is cleared by completing it, and the
    // handler below finds it cleared already.
    EXPECT_TRUE(FirstRunController::isPerformingFirstRunSetup()) << "until the set-up completes";
    bool handled = false;
    // The lambda writes to a local of this test, so the test has to wait for it to run and must
    // not return earlier.
    first->completeFirstRunSetupWithCompletionHandler([&] {
        handled = true;
        EXPECT_TRUE(Controller::defaultDocumentIfOpen());
        EXPECT_FALSE(FirstRunController::isPerformingFirstRunSetup());
    });
    ASSERT_TRUE(platform::test::runUntil([&] { return handled; }));
    EXPECT_FALSE(FirstRunController::sharedFirstRunController());
}

TEST_F(Launching, AFailedSetUpKeepsTheWelcomeWindowAndSaysWhy)
{
    launch();
    FirstRunController* first = FirstRunController::sharedFirstRunController();
    ASSERT_TRUE(first);
    // A folder appeared at the database's place meanwhile (another copy making
    // one, say): it is neither overwritten nor moved.
    QDir().mkpath(defaultPath());
    // A file inside the folder acts as a witness: if the folder were replaced, emptied or moved,
    // the check at the end could not read these bytes.
    writeFile(defaultPath() + QStringLiteral("/someone-else"), "someone else's file");
    platform::test::AlertResponder alerts;
    first->welcomeView()->createDatabaseButton()->click();
    platform::test::runEventLoop(20);
    // The same controller is still in place with its window visible, so the person can try again.
    // The reason appears both as an alert and as status text in the window.
    EXPECT_EQ(FirstRunController::sharedFirstRunController(), first);
    EXPECT_TRUE(first->window()->isVisible());
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_FALSE(first->welcomeView()->statusText().isEmpty());
    QFile f(defaultPath() + QStringLiteral("/someone-else"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("someone else's file"));
}

TEST_F(Launching, ADatabaseFromANewerVersionIsExplainedOnceWithinThreeSecondsAndLeftAsItIs)
{
    makeDatabase(defaultPath());
    // The file's name without its extension is the feature that the alert quotes, so "time_travel"
    // appears again in the expected text.
    const QString capability = VLMPackage::capabilitiesDirectory(defaultPath()) + QStringLiteral("/time_travel.capability");
    QDir().mkpath(QFileInfo(capability).absolutePath());
    {
        // The inner scope closes the file, and so writes its contents out, before the database is
        // opened.
        QFile f(capability);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n");
    }
    // The clock is driven by hand. The lambda reads this local by reference, so advancing "now"
    // advances the application's time.
    double now = 1000.0;
    Controller::setClock([&] { return now; });
    platform::test::AlertResponder alerts;
    EXPECT_FALSE(Controller::showDefaultDocumentRebuildingCache(false));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.presented().first().messageText, QStringLiteral("Cannot Read Database"));
    EXPECT_EQ(alerts.presented().first().informativeText,
              QStringLiteral("The database you are attempting to open uses features this version of Velloc does not have: “time_travel”. "
                             "Upgrade this copy of Velloc to the latest version to open this file."));
    EXPECT_EQ(alerts.presented().first().buttonTitles,
              (QStringList{QStringLiteral("OK"), QStringLiteral("Contact Support"), QStringLiteral("Check for Updates")}));

    // Time goes from 1000.0 to 1002.9, still within three seconds of the alert, so the failure is
    // returned but not shown.
    now += 2.9;
    EXPECT_FALSE(Controller::showDefaultDocumentRebuildingCache(false));
    EXPECT_EQ(alerts.count(), 1) << "the same failure within three seconds is not shown again";
    // Now 3.0 seconds after the alert that was shown, but only 0.1 after the attempt that was held
    // back. The second alert shows that a held-back attempt does not start the three seconds anew.
    now += 0.1;
    EXPECT_FALSE(Controller::showDefaultDocumentRebuildingCache(false));
    EXPECT_EQ(alerts.count(), 2);
    EXPECT_TRUE(QFileInfo::exists(capability));
    EXPECT_EQ(transactionFileCount(defaultPath()), 1);
    EXPECT_TRUE(documents_->documents().isEmpty());
    // The installed clock refers to a local variable and has to be removed before that variable
    // goes out of scope.
    Controller::setClock({});
}

TEST_F(Launching, ADamagedDefaultDatabaseIsExplainedOnceAndNeverTouched)
{
    makeDatabase(defaultPath());
    const QString transactions = VLMPackage::transactionsDirectory(defaultPath());
    // Damages the first transaction file listed, replacing its contents with text that is not
    // well-formed XML. The path is kept so the same file can be compared at the end.
    const QString victim = transactions + QLatin1Char('/') + QDir(transactions).entryList(QDir::Files).first();
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<broken");
    }
    // With the cache gone, opening has to go back to the transaction files, where the damage is.
    QDir(VLMPackage::cacheDirectory(defaultPath())).removeRecursively();
    platform::test::AlertResponder alerts;
    launch();
    ASSERT_EQ(alerts.count(), 1);
    // The text speaks of sync because the way out of a damaged database is to replace it from the
    // server, and none is set up in this test.
    EXPECT_EQ(alerts.presented().first().messageText, QStringLiteral("Sync not configured."));
    EXPECT_EQ(alerts.presented().first().informativeText,
              QStringLiteral("Unable to replace this computer's database without a server database to download."));
    EXPECT_FALSE(FirstRunController::sharedFirstRunController()) << "a damaged database is not a missing one";
    // Asking again shows nothing new; the file is exactly as it was.
    EXPECT_FALSE(Controller::showDefaultDocumentRebuildingCache(false));
    EXPECT_EQ(alerts.count(), 1);
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<broken"));
}

TEST_F(Launching, RebuildingTheDatabaseAsksThenReopensItWithItsContents)
{
    makeDatabase(defaultPath());
    launch();
    Document* document = Controller::defaultDocumentIfOpen();
    ASSERT_TRUE(document);
    document->undoManager()->beginUndoGrouping();
    // The item exists only through this edit. Finding its name in the reopened document shows that
    // the rebuild kept what the person had added.
    addInboxAction(document, QStringLiteral("Survives the rebuild"));
    document->undoManager()->endUndoGrouping();

    ASSERT_TRUE(platform::test::runUntil([&] { return frontDocumentWindow() && frontDocumentWindow()->isVisible(); }));
    const QRect frame(140, 120, 900, 640);
    // A frame chosen by the test, so finding it again on the new window cannot be mistaken for a
    // default placement.
    frontDocumentWindow()->setFrame(frame);

    platform::test::AlertResponder alerts;
    alerts.answerWithButtonTitled(QStringLiteral("Cancel"));
    document->rebuildAndReopen(nullptr);
    EXPECT_EQ(Controller::defaultDocumentIfOpen(), document) << "cancel changes nothing";

    // Asked for the way a person asks: the command goes up the responder chain
    // from the database's window.
    alerts.answerWithButtonTitled(QStringLiteral("Rebuild"));
    // A QPointer turns null when the document is deleted. Comparing addresses would not do, since
    // a new document could be given the old one's address.
    QPointer<Document> old(document);
    ASSERT_TRUE(platform::test::makeKey(frontDocumentWindow()));
    platform::test::sendAction(QStringLiteral("rebuildAndReopen:"));
    ASSERT_EQ(alerts.count(), 2);
    EXPECT_EQ(alerts.presented().last().buttonTitles, (QStringList{QStringLiteral("Rebuild"), QStringLiteral("Cancel")}));
    // The old document has to be gone before the default one is fetched, or the lookup might still
    // return the one being replaced. From here on the "document" pointer is no longer valid.
    ASSERT_TRUE(platform::test::runUntil([&] { return old.isNull(); }));
    Document* reopened = Controller::defaultDocumentIfOpen();
    ASSERT_TRUE(reopened);
    QStringList names;
    for (VLMTask* task : reopened->editingContext()->inboxTasks())
        names << task->name();
    EXPECT_EQ(names, QStringList{QStringLiteral("Survives the rebuild")});
    EXPECT_EQ(documents_->documents().size(), 1);
    // Its window comes back where it was.
    ASSERT_TRUE(platform::test::runUntil([&] { return frontDocumentWindow() && frontDocumentWindow()->isVisible(); }));
    EXPECT_EQ(reopened->documentWindowControllers().size(), 1);
    EXPECT_EQ(frontDocumentWindow()->frame(), frame);
}

TEST_F(Launching, ClosingAndShowingTheDatabaseAgainBringsBackItsWindowsAsTheyWere)
{
    makeDatabase(defaultPath());
    launch();
    Document* document = Controller::defaultDocumentIfOpen();
    ASSERT_TRUE(document);
    ASSERT_TRUE(platform::test::runUntil([&] { return frontDocumentWindow() && frontDocumentWindow()->isVisible(); }));
    frontDocumentWindow()->setFrame(QRect(100, 100, 800, 600));
    // A second window with a frame of its own, so that restoring one window twice, or only the
    // first, would be noticed.
    auto* second = new DocumentWindowController;
    document->addWindowController(second);
    second->window()->setFrame(QRect(300, 200, 700, 500));
    second->showWindow(nullptr);
    ASSERT_TRUE(platform::test::runUntil([&] { return second->window()->isVisible(); }));

    // Closing is the step that has to remember the windows. The pointers to the document and its
    // controllers are not used after it.
    ASSERT_TRUE(Controller::saveAndCloseDefaultDocumentIfOpen());
    EXPECT_FALSE(Controller::defaultDocumentIfOpen());
    Controller::openDefaultDocumentAsIfLaunching();
    Document* reopened = Controller::defaultDocumentIfOpen();
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->documentWindowControllers().size(), 2);
    QList<QRect> frames;
    for (DocumentWindowController* controller : reopened->documentWindowControllers()) {
        EXPECT_TRUE(platform::test::runUntil([&] { return controller->window()->isVisible(); }));
        frames << controller->window()->frame();
    }
    // Sorted by left edge, 100 before 300, because the order of the restored controllers is not
    // what is being checked.
    std::sort(frames.begin(), frames.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    EXPECT_EQ(frames, (QList<QRect>{QRect(100, 100, 800, 600), QRect(300, 200, 700, 500)}));

    // Asked to reset the window position, one new window instead.
    ASSERT_TRUE(Controller::saveAndCloseDefaultDocumentIfOpen());
    // Two windows were open at the last close. With the reset, the remembered set is ignored and a
    // single window appears.
    Controller::openDefaultDocumentAsIfLaunchingResetWindowPosition(true);
    ASSERT_TRUE(Controller::defaultDocumentIfOpen());
    EXPECT_EQ(Controller::defaultDocumentIfOpen()->documentWindowControllers().size(), 1);
}

// ---- quitting ----

struct QuitCase {
    const char* name;
    bool syncOnQuit;
    bool unsyncedEdit;
    bool alreadySyncing;
    // The sync entries expected in the journal right after terminate() returns, without the
    // leading "commit editing" line, which is the same for each case.
    QStringList expectedSyncSteps;
};

// GoogleTest finds this by argument lookup and prints the case's name in messages; without it the
// parameter would be shown as raw bytes.
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class Quitting : public Launching, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(Quitting, EndsEditingSavesTheLastEditThenSyncsOrIntegrates)
{
    const QuitCase& c = GetParam();
    makeDatabase(defaultPath());
    RecordingSync* sync = installSync();
    sync->unsynced = c.unsyncedEdit;
    sync->syncing = c.alreadySyncing;
    VLPreference::preferenceForKey(SyncAutomaticallyOnQuitPreferenceKey)->setBoolValue(c.syncOnQuit);
    // A short interval, so a quit that waits for a running sync notices its end soon after the
    // flag changes.
    QuitDuringSync::setPollInterval(10);
    launch();
    Document* document = Controller::defaultDocumentIfOpen();
    ASSERT_TRUE(document);
    // Taken after launch, so the later difference of one counts only the edit saved by quitting.
    const int before = transactionFileCount(defaultPath());

    // The last edit is still in its open group when the user quits.
    document->undoManager()->beginUndoGrouping();
    addInboxAction(document, QStringLiteral("Last edit"));
    // Drops what launching noted, so that entry 0 is the first thing the quit does.
    journal_.clear();
    platform::test::AlertResponder alerts;
    app()->terminate();
    EXPECT_EQ(alerts.count(), 0) << "a failed sync on quit is not shown";
    EXPECT_EQ(transactionFileCount(defaultPath()), before + 1) << "ending open groups saves the last edit";
    // value(0) gives an empty string for an empty journal, so a quit that noted nothing fails this
    // check instead of stopping the program.
    EXPECT_EQ(journal_.value(0), QStringLiteral("perspectives: commit editing"));
    EXPECT_EQ(journal_.mid(1), c.expectedSyncSteps);
    // While a sync runs, the quit is put off with nothing noted yet. Clearing the flag lets the
    // polling see the end of the sync; only then does the delayed integration run and the quit
    // finish.
    if (c.alreadySyncing) {
        EXPECT_FALSE(terminated_) << "the quit waits for the sync";
        sync->syncing = false;
        ASSERT_TRUE(platform::test::runUntil([&] { return terminated_; }));
        EXPECT_EQ(journal_.last(), QStringLiteral("sync: delayed integration"));
    } else {
        EXPECT_TRUE(terminated_);
    }
}

// A sync is started only when the preference is on and there is an unsynced edit: the first row
// lacks the preference, the third the edit, and both go straight to integration. The last row
// expects no steps because its list is compared while the sync is still running. The names become
// test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Quitting,
    ::testing::Values(
        QuitCase{"NoSyncOnQuitIntegratesAtOnce", false, true, false, {QStringLiteral("sync: delayed integration")}},
        QuitCase{"SyncOnQuitWithAnUnsyncedEdit", true, true, false, {QStringLiteral("sync: 4 trigger 8"), QStringLiteral("sync: delayed integration")}},
        QuitCase{"SyncOnQuitWithNothingToSync", true, false, false, {QStringLiteral("sync: delayed integration")}},
        QuitCase{"ARunningSyncHoldsTheQuitBack", false, false, true, {}}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

TEST_F(Launching, QuittingDuringTheFirstRunSavesButNeitherSyncsNorWaits)
{
    launch();
    ASSERT_TRUE(FirstRunController::isPerformingFirstRunSetup());
    // After this, the single entry expected below shows that editing was ended and that neither a
    // sync nor the delayed integration was asked for.
    journal_.clear();
    app()->terminate();
    EXPECT_TRUE(terminated_);
    EXPECT_EQ(journal_, QStringList{QStringLiteral("perspectives: commit editing")});
}

TEST_F(Launching, QuittingWithChangesAFailedSaveLeftAsksBeforeDiscardingThem)
{
    makeDatabase(defaultPath());
    launch();
    Document* document = Controller::defaultDocumentIfOpen();
    ASSERT_TRUE(document);
    platform::test::AlertResponder alerts;
    const QString transactions = VLMPackage::transactionsDirectory(defaultPath());
    // Makes saving fail without depending on permissions: the transactions folder is moved aside
    // and a plain file takes its name, so no transaction can be written inside it.
    ASSERT_TRUE(QDir().rename(transactions, transactions + QStringLiteral("-aside")));
    // The temporary QFile creates the empty file and closes it again at the end of this statement.
    ASSERT_TRUE(QFile(transactions).open(QIODevice::WriteOnly));
    document->undoManager()->beginUndoGrouping();
    addInboxAction(document, QStringLiteral("Precious"));
    document->undoManager()->endUndoGrouping();
    // Ending the undo group tried to save at once, so the failure is known before anyone quits.
    ASSERT_TRUE(document->hasFailedSave());

    // The title has to match the button's exactly, including the curly apostrophe.
    alerts.answerWithButtonTitled(QStringLiteral("Don’t Quit"));
    app()->terminate();
    EXPECT_FALSE(terminated_);
    EXPECT_TRUE(document->isDocumentEdited());
    // At least two, because the failed save was reported before the quit asked its question. The
    // question itself is the last one.
    ASSERT_GE(alerts.count(), 2);
    EXPECT_EQ(alerts.presented().last().buttonTitles, (QStringList{QStringLiteral("Don’t Quit"), QStringLiteral("Quit Anyway")}));

    // The folder is back: quitting now saves and asks nothing.
    QFile::remove(transactions);
    ASSERT_TRUE(QDir().rename(transactions + QStringLiteral("-aside"), transactions));
    // Later alerts are counted from here, so the check below holds however many the failure
    // produced.
    const int asked = alerts.count();
    app()->setTerminateHandler([this](int) { terminated_ = true; });
    app()->terminate();
    EXPECT_TRUE(terminated_);
    EXPECT_EQ(alerts.count(), asked);
    EXPECT_EQ(inboxNamesOnDisk(defaultPath()), QStringList{QStringLiteral("Precious")});
}

// ---- errors the application presents ----

using ControllerErrors = IsolatedTest;

TEST_F(ControllerErrors, ApplicationErrorsWithOnlyAReasonShowItAsTheSuggestion)
{
    // The controller is not installed; its method is called directly, because only the error it
    // hands back matters here.
    Controller controller;
    const Error reasonOnly(platform::VellocErrorDomain, 2142,
                           {{platform::LocalizedDescriptionKey, QStringLiteral("Cannot open file.")},
                            {platform::LocalizedFailureReasonErrorKey, QStringLiteral("Unknown file type \"x\".")}});
    // The reason is copied into the empty suggestion, which is the smaller text an alert displays.
    EXPECT_EQ(controller.applicationWillPresentError(nullptr, reasonOnly).localizedRecoverySuggestion(),
              QStringLiteral("Unknown file type \"x\"."));
    // A suggestion that is already present wins and the reason does not replace it.
    const Error withSuggestion = reasonOnly.withUserInfoValue(platform::LocalizedRecoverySuggestionErrorKey, QStringLiteral("Try again."));
    EXPECT_EQ(controller.applicationWillPresentError(nullptr, withSuggestion).localizedRecoverySuggestion(), QStringLiteral("Try again."));
    // Errors from other domains pass through as they are: this one has a reason and no suggestion,
    // and the suggestion stays empty.
    const Error otherDomain(platform::CocoaErrorDomain, 4, {{platform::LocalizedFailureReasonErrorKey, QStringLiteral("Gone.")}});
    EXPECT_TRUE(controller.applicationWillPresentError(nullptr, otherDomain).localizedRecoverySuggestion().isEmpty());
}

TEST_F(Launching, EveryPresentedErrorIsLoggedOnceWhicheverWayItIsPresented)
{
    platform::test::AlertResponder alerts;
    velloc::test::MessageCapture log;
    // Counts the messages that contain the text anywhere, whereas shown() below needs the alert's
    // title to match in full.
    auto logged = [&](const QString& text) { return log.messages.filter(text).size(); };
    auto shown = [&](const QString& text) {
        int n = 0;
        for (const auto& p : alerts.presented())
            n += p.messageText == text;
        return n;
    };
    const QString straight = QStringLiteral("Straight to the platform.");
    const QString through = QStringLiteral("Through the application.");
    // Two roads to the same alert. The first reaches the log by way of the application's delegate.
    // The second is logged by Application::presentError itself and passes the delegate too, which
    // must not log it again.
    platform::Application::shared()->presentError(Error::make(platform::VellocErrorDomain, 2142, straight));
    Application::presentError(Error::make(platform::VellocErrorDomain, 2142, through), nullptr);
    platform::Application::shared()->presentError(Error::userCancelled());
    platform::test::runEventLoop(10);
    EXPECT_EQ(shown(straight), 1);
    EXPECT_EQ(shown(through), 1);
    EXPECT_EQ(logged(straight), 1);
    EXPECT_EQ(logged(through), 1) << "logged by the application, not again by its delegate";
    // The logged form of an error carries its code between integer tags, so the search looks for
    // the cancellation's code written that way and expects none.
    EXPECT_EQ(logged(QStringLiteral("<integer>%1</integer>").arg(platform::UserCancelledError)), 0) << "a cancellation is not logged";
}

} // namespace
