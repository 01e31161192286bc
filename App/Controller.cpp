/*
 * Runs the application's life around one default database: launch, reopening, files handed over,
 * quitting, and the handover of synced changes. Launch work waits for window restoration or a
 * fallback timer, then shows the database or the welcome window. The roads to the default database
 * meet in showDefaultDocumentRebuildingCache, which opens it through defaultDocument and decides
 * whether a failure deserves an alert. File-level variables hold the opening guard and the times
 * of recent failures, so they are shared by the whole process and unlocked.
 */
#include "App/Controller.h"

#include "App/Application.h"
#include "App/DefaultDatabase.h"
#include "App/Document.h"
#include "App/DocumentController.h"
#include "App/DocumentWindowController.h"
#include "App/FirstRunController.h"
#include "App/QuiescenceSensor.h"
#include "App/Tr.h"
#include "App/VLUIDatabaseManagerPlatformAPI.h"
#include "App/Sync/QuitDuringSync.h"
#include "App/Sync/SyncManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PropertyList.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Window.h"
#include "TesselBase/TBAssertions.h"
#include "TesselBase/TBLogger.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Store/VLMLockFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace velloc {

using platform::Error;

Q_LOGGING_CATEGORY(lcController, "velloc.controller")

namespace {

// Points to the controller constructed last; its destructor resets it only if it still points
// there.
Controller* theController = nullptr;
double postLaunchFallbackDelay = 2.0;

// ---- opening the default database ----
bool openingInProgress = false;
// Far enough in the past that the first “how long ago” test cannot take it for a recent failure,
// even with a replacement clock that starts at 0.
double lastLockFailureTime = -1e9;
Error lastPresentedError;
double lastPresentationTime = -1e9;
std::function<double()> clock_;

// Seconds, used only for differences between two readings. setClock swaps the source, and an empty
// function brings back the system time.
double now()
{
    if (clock_)
        return clock_();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The lock error of the foundation library (another process holds the database).
bool hasLockError(const Error& error, Error* found = nullptr)
{
    // Walks from the error down its chain of underlying errors, since the lock failure may be
    // wrapped by others. The matching link is copied out because the caller needs that link's own
    // user info, not the outer error's.
    for (std::optional<Error> e = error; e && !e->isNull(); e = e->underlyingError())
        if (e->is(VLMFoundationErrorDomain, VLMFoundationLockUnavailableError)) {
            if (found)
                *found = *e;
            return true;
        }
    return false;
}

Error cancelled() { return Error::userCancelled(); }

// showDefaultDocumentRebuildingCache raises no alert for this code, so a missing database is
// reported to the caller without disturbing the user.
Error noSuchFile(const QString& path)
{
    return Error(platform::CocoaErrorDomain, platform::FileNoSuchFileError,
                 {{platform::LocalizedDescriptionKey, Tr::tr("The database “%1” does not exist.").arg(QFileInfo(path).fileName())},
                  {platform::FilePathErrorKey, path}});
}

} // namespace

// ---- ObservableController ----

ObservableController* ObservableController::shared()
{
    static ObservableController* controller = new ObservableController;
    return controller;
}

Document* ObservableController::defaultDocumentIfOpen() const { return qobject_cast<Document*>(document_.data()); }

void ObservableController::setDefaultDocumentIfOpen(Document* document)
{
    // Setting the same document again emits nothing, so listeners hear only of real changes.
    if (document_.data() == document)
        return;
    document_ = document;
    emit defaultDocumentIfOpenChanged();
}

// ---- life ----

Controller::Controller(ControllerCollaborators collaborators)
    : collaborators_(collaborators)
{
    theController = this;
    addStatusObserver(this);
    installDatabaseManagerPlatformAPI();
    // Opening a database whose lock could be taken over asks the user.
    VLMLockFile::setDefaultLockUnavailableHandler(Document::lockUnavailableAlertHandler());
    // The default document announces itself; the controller follows it.
    auto& center = platform::NotificationCenter::defaultCenter();
    // The callbacks capture a bare this, so their tokens are kept in a member to tie the
    // observations to the controller. Opening is handled a turn later, closing at once.
    defaultDocumentObservations_.push_back(center.addObserver(DefaultDocumentOpeningNotification, nullptr, [this](const platform::Notification& n) {
        if (auto* document = static_cast<Document*>(n.object))
            didOpenDefaultDocument(document);
    }));
    defaultDocumentObservations_.push_back(center.addObserver(DefaultDocumentClosingNotification, nullptr, [this](const platform::Notification& n) {
        if (auto* document = static_cast<Document*>(n.object))
            willCloseDefaultDocument(document);
    }));
    defaultDocumentObservations_.push_back(center.addObserver(FirstRunSetupDidCompleteNotification, nullptr, [](const platform::Notification&) {
        openDefaultDocumentAsIfLaunchingResetWindowPosition(true);
    }));
}

Controller::~Controller()
{
    // Withdrawn only if it is still the handler installed by the constructor; one set by other
    // code in the meantime stays.
    if (VLMLockFile::defaultLockUnavailableHandler() == Document::lockUnavailableAlertHandler())
        VLMLockFile::setDefaultLockUnavailableHandler(nullptr);
    removeStatusObserver(this);
    if (theController == this)
        theController = nullptr;
}

Controller* Controller::sharedIfExists() { return theController; }

void Controller::setPostLaunchFallbackDelay(double seconds) { postLaunchFallbackDelay = seconds; }

void Controller::didInitialize() { TUIController::didInitialize(); }

void Controller::applicationWillFinishLaunching(const platform::Notification& notification)
{
    TUIController::applicationWillFinishLaunching(notification);
    SyncManager::initializeSharedFileManagerDelegate();
    collaborators_.notifications->applicationWillFinishLaunching();
    collaborators_.widgets->applicationWillFinishLaunching();
    // Registered before launching finishes, so that a restoration ending early is not missed. The
    // flag it sets then keeps applicationDidFinishLaunching from starting the fallback timer.
    restoringWindowsObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationDidFinishRestoringWindowsNotification, nullptr,
        [this](const platform::Notification&) { applicationDidFinishRestoringWindows(); });
}

void Controller::applicationDidFinishLaunching(const platform::Notification& notification)
{
    TUIController::applicationDidFinishLaunching(notification);
    if (!hasReceivedApplicationDidFinishRestoringWindows_) {
        // Restoration may never announce its end: go on without it.
        QPointer<Controller> self(this);
        // The flag is tested again when the delay, 2 seconds by default, is over, because
        // restoration may have ended meanwhile and done the work. The QPointer covers a controller
        // destroyed during the wait.
        postLaunchFallback_ = platform::RunLoop::performAfterDelay(postLaunchFallbackDelay, [self] {
            if (self && !self->hasReceivedApplicationDidFinishRestoringWindows_)
                self->performDidFinishLaunchingOperations();
        }, this);
    }
}

void Controller::applicationDidFinishRestoringWindows()
{
    // Set before anything else, so a fallback still waiting finds it and does nothing.
    hasReceivedApplicationDidFinishRestoringWindows_ = true;
    if (Document* document = defaultDocumentIfOpen()) {
        auto* app = platform::Application::shared();
        const QList<DocumentWindowController*> controllers = document->documentWindowControllers();
        // Brings a window forward only when Velloc is active and has no main window, so a restored
        // main window keeps its place and an inactive application is left alone.
        if (app->isActive() && !app->mainWindow() && !controllers.isEmpty())
            controllers.last()->showWindow(this);
    }
    performDidFinishLaunchingOperations();
}

// The order matters: the default path is cleared before the existence check, and the database is
// shown before the launch sync and the window's offers, both of which need it open.
void Controller::performDidFinishLaunchingOperations()
{
    startValidationWasInitiated_ = true;
    // A plain file where the database belongs would leave the welcome window
    // unable to make one; it goes aside first.
    Error cleared;
    if (!DefaultDatabase::clearPlainFileFromDefaultPath(&cleared))
        platform::Application::shared()->presentError(cleared);
    if (defaultDocumentExists()) {
        showDefaultDocumentRebuildingCache(false);
    } else {
        clearStateForRemovedDefaultDocument();
        if (FirstRunController::shouldShowFirstRun())
            FirstRunController::showFirstRunWindow();
    }
    // Asked afresh, because showing the database may have failed and the welcome window road
    // leaves none open. Without a document there is nothing to sync.
    if (Document* document = defaultDocumentIfOpen()) {
        SyncManager* manager = document->syncManager();
        // Launch sync needs the preference, a manager and no sync already running. Unlike the sync
        // before quitting, a failure to start is shown to the user.
        if (VLPreference::preferenceForKey(SyncAutomaticallyOnLaunchPreferenceKey)->boolValue() && manager && !manager->isSyncingNow()) {
            Error error;
            if (!manager->syncNowWithType(SyncManager::SyncTypeStandard, SyncManager::SyncTriggerLaunch, &error))
                platform::Application::shared()->presentError(error);
        }
    }
    // The window's own once-per-launch offers wait until the windows are back.
    if (DocumentWindowController* front = DocumentWindowController::frontWindowControllerForDefaultDocument())
        front->performPostOpenActions();
    platform::Application::shared()->setServicesProvider(this);
}

void Controller::clearStateForRemovedDefaultDocument()
{
    collaborators_.notifications->willPerformFirstRunForMissingDefaultDocument();
    collaborators_.widgets->willPerformFirstRunForMissingDefaultDocument();
}

// False means the request has been dealt with or is to be ignored; true lets the usual reopening
// go on, which ends in applicationOpenUntitledFile.
bool Controller::applicationShouldHandleReopen(platform::Application* application, bool hasVisibleWindows)
{
    if (!hasVisibleWindows && application->mainWindow()) {
        TB_NOTREACHED("reopen without visible windows while there is a main window");
        return false;
    }
    // While a temporary sync manager exists, a reopen request is dropped, so it opens neither the
    // database nor the welcome window.
    if (SyncManager::temporarySyncManager())
        return false;
    // Velloc launched again with nothing on screen: the untitled-file road
    // brings the default database's window back; while there is no database
    // yet, the welcome window comes instead and nothing is left to open.
    if (!hasVisibleWindows && FirstRunController::shouldShowFirstRun()) {
        FirstRunController::showFirstRunWindow();
        return false;
    }
    return true;
}

// Files handed over by a later launch (or named on this one's command line):
// the default database goes the road that opens it once and marks it the
// default; any other database opens in its own window.
bool Controller::applicationOpenURLs(platform::Application* application, const QList<QUrl>& urls)
{
    // Each address is handled on its own: a failure is presented from its completion and does not
    // stop the rest. The answer is true whatever the outcome.
    for (const QUrl& url : urls) {
        if (DefaultDatabase::isDefaultDocumentURL(url)) {
            showDefaultDocumentRebuildingCache(false);
            continue;
        }
        platform::DocumentController::shared().openDocumentWithContentsOfURL(url, true, [application](platform::Document*, bool, const Error& error) {
            if (error)
                application->presentError(error);
        });
    }
    return true;
}

// The last window closed: Velloc quits, as applications on the Linux desktop
// do, and the quit sequence saves, cleans up and unlocks the database (staying
// without a window would hold its lock with nothing on screen to come back
// to). Whatever is to keep Velloc running without a window (the Quick Entry
// hot key, notifications still to deliver) answers no here once it exists;
// so does a default database being replaced, which comes back with its window.
bool Controller::applicationShouldTerminateAfterLastWindowClosed(platform::Application*)
{
    return !SyncManager::isReplacingLocalDatabaseWithRemoteDatabase();
}

std::optional<bool> Controller::applicationOpenUntitledFile(platform::Application*)
{
    // The returned document is not looked at, since the method has already decided whether to
    // present an error; the request counts as handled even if nothing opened.
    showDefaultDocumentRebuildingCache(false);
    return true;
}

// ---- quit ----

void Controller::controllerRequestsTerminate(TAController*)
{
    // Edits are ended first, then open undo groups are closed, and only then is unsaved work
    // checked and a sync considered. In another order the last edit could miss the check or the
    // sync.
    if (auto* documents = platform::DocumentController::sharedIfExists())
        for (platform::Document* d : documents->documents())
            if (auto* document = qobject_cast<Document*>(d))
                document->endEditingInAllWindowControllersExcept(nullptr);
    collaborators_.perspectives->commitEditing();
    // Closing the open groups saves the last edit.
    platform::UndoManager::endAnyOpenUndoGroups();
    if (!confirmQuitWithUnsavedChanges()) {
        cancelTermination();
        return;
    }
    // During first-run setup the quit goes on without a sync or an integration.
    if (FirstRunController::isPerformingFirstRunSetup())
        return;
    Document* document = defaultDocumentIfOpen();
    if (!document)
        return;
    // A sync before quitting starts only if the preference is on, none is running and there are
    // edits to send. With nothing unsynced the network is left alone.
    SyncManager* manager = document->syncManager();
    // A sync forced by a change of the sync set-up comes with encrypted sync addresses.
    if (VLPreference::preferenceForKey(SyncAutomaticallyOnQuitPreferenceKey)->boolValue() && manager && !manager->isSyncingNow()
        && manager->hasUnsyncedEdit())
        // A failed sync does not hold the quit back.
        manager->syncNowWithType(SyncManager::SyncTypeBeforeQuit, SyncManager::SyncTriggerQuit, nullptr);
    // Asked again after the step above, so this catches both a sync just started and one that was
    // already running. With no sync to wait for, changes held back for a quiet moment are
    // integrated now, as quitting leaves no later one.
    if (manager && manager->isSyncingNow())
        QuitDuringSync::runModalWithSyncManager(manager);
    else
        performDelayedIntegrationImmediatelyIfNecessaryForDocument(document);
}

// Returns true when quitting may go on: no document controller, nothing unsaved after another
// attempt, or the user's consent.
bool Controller::confirmQuitWithUnsavedChanges()
{
    auto* documents = platform::DocumentController::sharedIfExists();
    if (!documents)
        return true;
    QStringList unsaved;
    for (platform::Document* d : documents->documents())
        if (auto* document = qobject_cast<Document*>(d)) {
            // A save that failed earlier is tried once more first.
            document->saveTransactionIfNeeded();
            if (document->isDocumentEdited())
                unsaved.append(document->displayName());
        }
    if (unsaved.isEmpty())
        return true;
    // Only the first document is named: with “A” and “B” unsaved the alert mentions “A”. Keeping
    // Velloc open is the first button, and any answer other than the second counts as that.
    platform::Alert alert;
    alert.setMessageText(Tr::tr("Your latest changes to “%1” could not be saved.").arg(unsaved.first()));
    alert.setInformativeText(Tr::tr("If you quit now, the changes made since the last successful save will be lost."));
    alert.addButtonWithTitle(Tr::tr("Don’t Quit"));
    alert.addButtonWithTitle(Tr::tr("Quit Anyway"));
    return alert.runModal() == platform::AlertSecondButtonReturn;
}

void Controller::applicationWillTerminate(const platform::Notification& notification)
{
    auto* app = platform::Application::shared();
    QList<platform::Window*> windows = app->orderedWindows();
    // Goes through the ordered windows from the end and hides those whose delegate is a document
    // window controller; other windows are left as they are. This comes before the base class does
    // its own work for termination.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (auto* window = *it; window && dynamic_cast<DocumentWindowController*>(window->delegate()))
            window->orderOut();
    TUIController::applicationWillTerminate(notification);
}

Error Controller::applicationWillPresentError(platform::Application*, const Error& error)
{
    // An error presented by the logging road itself is not logged a second time.
    if (!Application::isPresentingLoggedError())
        Application::logPresentedError(error, nullptr);
    static const QStringList domains{platform::VellocErrorDomain, QStringLiteral("VLMErrorDomain"), QStringLiteral("SyncLedgerErrorDomain")};
    // Copies the failure reason into the recovery suggestion, but only for the listed domains and
    // only if the error has no suggestion, options or recovery attempter of its own. An error with
    // the reason “Disk full” and nothing else gets “Disk full” as its suggestion; one that already
    // has a suggestion passes through unchanged.
    if (domains.contains(error.domain()) && !error.localizedFailureReason().isEmpty()
        && error.userInfoValue(platform::LocalizedRecoverySuggestionErrorKey).toString().isEmpty()
        && error.localizedRecoveryOptions().isEmpty() && !error.recoveryAttempter())
        return error.withUserInfoValue(platform::LocalizedRecoverySuggestionErrorKey, error.localizedFailureReason());
    return error;
}

// ---- the default database ----

QString Controller::applicationSupportFolder()
{
    // A problem with the folder is presented once per process, although the method may be called
    // often. The path is returned in either case.
    static bool presented = false;
    Error error;
    const QString path = DefaultDatabase::applicationSupportFolder(&error);
    if (!error.isNull() && !presented) {
        presented = true;
        platform::Application::shared()->presentError(error);
    }
    return path;
}

QUrl Controller::defaultDocumentURL(Error*) { return DefaultDatabase::defaultDocumentURL(); }

bool Controller::defaultDocumentExists(Error* outError) { return DefaultDatabase::defaultDocumentExists(outError); }

QUrl Controller::previousVersionDefaultDocumentURL(Error*) { return DefaultDatabase::previousVersionDefaultDocumentURL(); }

bool Controller::previousVersionDefaultDocumentExists(Error*) { return DefaultDatabase::previousVersionDefaultDocumentExists(); }

Document* Controller::defaultDocumentIfOpen() { return Document::defaultDocumentIfOpen(); }

Document* Controller::defaultDocument(Error* outError)
{
    // While the local database is being replaced nothing may open it. The cancelled error keeps
    // showDefaultDocumentRebuildingCache from raising an alert.
    if (SyncManager::isReplacingLocalDatabaseWithRemoteDatabase()) {
        platform::setError(outError, cancelled());
        return nullptr;
    }
    const QUrl url = defaultDocumentURL();
    DocumentController* documents = DocumentController::sharedDocumentController();
    // Opening can lead back here, for example through a notification or an alert's event loop.
    // Such an inner call gets the cancelled error rather than starting a second opening of the
    // same database.
    if (!openingInProgress && !(documents && documents->isOpeningDocumentAtURL(url))) {
        if (Document* open = defaultDocumentIfOpen())
            return open;
        openingInProgress = true;
        Document* document = nullptr;
        // The flag has to be reset on a throw too; left set, it would make every later call end as
        // cancelled.
        try {
            document = nonreentrantDefaultDocument(outError);
        } catch (...) {
            openingInProgress = false;
            throw;
        }
        openingInProgress = false;
        return document;
    }
    platform::setError(outError, cancelled());
    return nullptr;
}

// Meant to be called only from defaultDocument, which has checked for an open default document and
// holds the re-entry flag. It opens an existing database but does not create a missing one.
Document* Controller::nonreentrantDefaultDocument(Error* outError)
{
    const QUrl url = defaultDocumentURL();
    const QString path = url.toLocalFile();
    platform::DocumentController& documents = platform::DocumentController::shared();
    if (auto* open = qobject_cast<Document*>(documents.documentForURL(url))) {
        TB_NOTREACHED("the default database is open but not marked as the default document");
        return open;
    }
    // Called for its effect, not its result: a problem with the folder is presented here, before
    // the database is looked for.
    applicationSupportFolder();
    const QFileInfo info(path);
    // The database is a directory, so a plain file at this path does not count as one.
    if (info.isDir()) {
        Document* opened = nullptr;
        Error error;
        // The completion writes to local variables by reference and they are read right after the
        // call, so it has to run before the call returns.
        documents.openDocumentWithContentsOfURL(url, false, [&](platform::Document* d, bool, const Error& e) {
            opened = qobject_cast<Document*>(d);
            error = e;
        });
        if (!opened)
            return platform::setError(outError, error), nullptr;
        // Marked only after a successful opening, so a failed attempt leaves no default document
        // behind.
        opened->setDefaultDocument(true);
        return opened;
    }
    // exists() follows symbolic links and is false for a broken one, so isSymLink() is needed to
    // catch that case. Once the path is cleared, the code goes on to report the database as
    // missing.
    if (info.exists() || info.isSymLink()) {
        TB_NOTREACHED(QStringLiteral("a plain file stands where the database should be: %1").arg(path));
        if (!DefaultDatabase::clearPlainFileFromDefaultPath(outError))
            return nullptr;
    }
    // While setup is still making the database its absence is expected, so the call counts as
    // cancelled rather than as a missing file.
    if (FirstRunController::isPerformingFirstRunSetup())
        return platform::setError(outError, cancelled()), nullptr;
    return platform::setError(outError, noSuchFile(path)), nullptr;
}

void Controller::setClock(std::function<double()> clock) { clock_ = std::move(clock); }

namespace {
// The windows of the default database as saveAndCloseDefaultDocumentIfOpen
// last closed it; never cleared.
std::optional<LaunchState>& savedLaunchState()
{
    static std::optional<LaunchState> state;
    return state;
}
} // namespace

// Puts back the saved windows and the failure history; the clock and the re-entry flag are left as
// they are.
void Controller::resetOpeningStateForTesting()
{
    savedLaunchState().reset();
    lastLockFailureTime = -1e9;
    lastPresentedError = {};
    lastPresentationTime = -1e9;
}

Document* Controller::showDefaultDocumentRebuildingCache(bool rebuildCache, bool resetWindowPosition)
{
    // Drops repeats right after a lock failure: after one at 10.0 seconds, a call at 10.1 returns
    // null at once, and one at 10.5 tries again.
    if (now() - lastLockFailureTime <= 0.2)
        return nullptr;
    Error error;
    Document* document = nullptr;
    if (rebuildCache) {
        // The count must be taken back on each way out, including a throw; otherwise caches would
        // stay suppressed for later openings.
        Document::incrementCacheSuppressionCount();
        try {
            document = defaultDocument(&error);
        } catch (...) {
            Document::decrementCacheSuppressionCount();
            throw;
        }
        Document::decrementCacheSuppressionCount();
    } else {
        document = defaultDocument(&error);
    }
    if (document) {
        QList<DocumentWindowController*> controllers = document->orderedWindowControllersOfClass<DocumentWindowController>();
        DocumentWindowController* controller = controllers.isEmpty() ? nullptr : controllers.first();
        // A window that has been on screen keeps its position: it is only shown again if hidden,
        // even when a position reset was asked for.
        if (controller && controller->hasShownWindow()) {
            if (!controller->window()->isVisible())
                controller->showWindow(nullptr);
            return document;
        }
        // Only a document without any window controller gets its old windows back, and not when a
        // position reset is asked for. If restoring yields no window, the code below makes a new
        // one.
        if (!controller && !resetWindowPosition && savedLaunchState()) {
            // Closed only to be opened again: the windows come back as they were.
            document->restoreLaunchState(*savedLaunchState());
            if (!document->documentWindowControllers().isEmpty())
                return document;
        }
        if (!controller) {
            controller = new DocumentWindowController;
            document->addWindowController(controller);
        }
        // A window that was never on screen is placed first.
        platform::Window* window = controller->window();
        if (resetWindowPosition) {
            window->center();
        } else {
            // An empty or unusable saved position shows up as a frame without width or height, and
            // the window is centred instead.
            const QRect frame = platform::Window::frameFromSavedFrameString(VLPreference::preferenceForKey(LastWindowPositionPreferenceKey)->stringValue());
            if (frame.width() > 0 && frame.height() > 0)
                window->setFrame(frame, false);
            else
                window->center();
        }
        controller->showWindow(nullptr);
        return document;
    }
    Error lockError;
    const bool isLock = hasLockError(error, &lockError);
    // No alert for a lock error that carries the handler key, for the same domain and code within
    // 3 seconds of the last alert, or for a deferred, missing or cancelled opening. The caller
    // sees only the null result.
    bool present = true;
    if (isLock && lockError.userInfo().contains(VLLockLockUnavailableHandlerKey))
        present = false;
    else if (!lastPresentedError.isNull() && lastPresentedError.domain() == error.domain() && lastPresentedError.code() == error.code()
             && now() - lastPresentationTime < 3.0)
        present = false;
    else if (error.hasUnderlyingErrorDomain(platform::VellocErrorDomain, DocumentErrorDeferredOpening)
             || error.hasUnderlyingErrorDomain(platform::CocoaErrorDomain, platform::FileNoSuchFileError) || error.isUserCancelled())
        present = false;
    if (present) {
        lastPresentedError = error;
        platform::Application::shared()->presentError(error);
        // Read after presentError returns, so time spent inside that call does not use up the 3
        // seconds during which a repeat is kept quiet.
        lastPresentationTime = now();
    }
    // Noted even if no alert was raised, and after any alert, so that requests arriving just
    // behind it fall within the 0.2 seconds tested at the top.
    if (isLock)
        lastLockFailureTime = now();
    return nullptr;
}

void Controller::openDefaultDocumentAsIfLaunching() { showDefaultDocumentRebuildingCache(false, false); }

void Controller::openDefaultDocumentAsIfLaunchingResetWindowPosition(bool)
{
    // A new window is centred whatever the caller asked.
    showDefaultDocumentRebuildingCache(false, true);
}

// With no default document open this counts as success. Editing is finished before the save, so
// that the last typed text is included.
bool Controller::saveAndCloseDefaultDocumentIfOpen(Error* outError)
{
    Document* document = defaultDocumentIfOpen();
    if (!document)
        return true;
    document->finishEditingInPreparationForClosing();
    if (document->isDocumentEdited())
        document->saveTransactionIfNeeded();
    // Kept for every later showing of the database without windows.
    savedLaunchState() = document->launchState();
    document->close();
    // A document still listed after close() did not really close, which is reported as cancelled.
    if (platform::DocumentController::shared().documents().contains(document))
        return platform::setError(outError, cancelled());
    return true;
}

void Controller::openDocumentFromPath(const QString& path, std::function<void(Document*, const Error&)> completionHandler)
{
    // An empty path means the default database. A relative one is made absolute against the
    // current directory, so that an open document can be found by its URL.
    const QUrl url = path.isEmpty() ? defaultDocumentURL() : QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    platform::DocumentController& documents = platform::DocumentController::shared();
    // For a document already open the handler runs before this method returns, so callers must not
    // count on it coming later. It may also be empty.
    if (auto* open = qobject_cast<Document*>(documents.documentForURL(url))) {
        if (completionHandler)
            completionHandler(open, {});
        return;
    }
    documents.openDocumentWithContentsOfURL(url, false, [completionHandler](platform::Document* d, bool, const Error& e) {
        // A document of another class arrives as null here, so handlers should test the pointer as
        // well as the error.
        if (completionHandler)
            completionHandler(qobject_cast<Document*>(d), e);
    });
}

void Controller::didOpenDefaultDocument(Document* document)
{
    QPointer<Document> guarded(document);
    QPointer<Controller> self(this);
    // The announcement comes while the document is still opening, so it is published a turn later.
    // By then the controller or document may be gone, or the document closed, and publishing it
    // would leave observers with a dead default.
    platform::RunLoop::performOnNextTurn([self, guarded] {
        if (self && guarded && !guarded->isClosed())
            self->handleDefaultDocumentOpenWithDocument(guarded);
    }, this);
}

void Controller::handleDefaultDocumentOpenWithDocument(Document* document)
{
    ObservableController::shared()->setDefaultDocumentIfOpen(document);
}

void Controller::willCloseDefaultDocument(Document* document)
{
    // Done at once, so observers let go before the document closes. The comparison keeps the
    // closing of one document from clearing another that has been published since.
    if (ObservableController::shared()->defaultDocumentIfOpen() == document)
        ObservableController::shared()->setDefaultDocumentIfOpen(nullptr);
}

// ---- integration of synced changes ----

bool Controller::canIntegrateChangesToDocument(Document* document)
{
    platform::UndoManager* undo = document->undoManager();
    // Both conditions must hold: no undo group is open, or there is no undo manager, and the
    // document's sensor reports quiet.
    return (!undo || undo->groupingLevel() < 1) && document->quiescenceSensor()->quiescent();
}

void Controller::scheduleForDocument(Document* document, std::function<void()> integrationAvailableHandler)
{
    platform::UndoManager* undo = document->undoManager();
    // At grouping level 0 the handler waits for the next quiet moment; at level 2 it waits until
    // both groups have closed. It is moved into one of the two, so it is scheduled only once.
    if (!undo || undo->groupingLevel() < 1)
        document->quiescenceSensor()->scheduleQuiescenceCallback(std::move(integrationAvailableHandler));
    else
        // Synced changes never land inside the user's action: wait for its outermost group.
        document->performWhenUndoGroupCloses(std::move(integrationAvailableHandler), UndoGroupClose::Outermost);
}

void Controller::performDelayedIntegrationImmediatelyIfNecessaryForDocument(Document* document)
{
    // Skips the waiting arranged by scheduleForDocument; the quit sequence uses it when no sync is
    // running. A document without a sync manager has nothing to integrate.
    if (SyncManager* manager = document->syncManager())
        manager->performDelayedIntegrationImmediatelyIfNecessary();
}

} // namespace velloc
