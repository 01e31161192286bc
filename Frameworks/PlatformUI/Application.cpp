/*
 * Runs one application object on top of Qt's: it wraps the event loop in launch and quit
 * sequences, decides whether losing the last window ends the program, tracks window order and the
 * main window, routes actions along a responder chain and stacks modal sessions. Launching goes
 * through finishLaunching() to a later turn that restores windows, and the last-window rule stays
 * off until didFinishRestoringWindows() has run. Quitting goes through terminate(), which asks the
 * delegate and then finishes, stops, or waits for replyToApplicationShouldTerminate(). The event
 * filter on qApp feeds this state: it records the current event, offers key equivalents to the key
 * window and main menu, and reports top-level windows that hide.
 */
#include "PlatformUI/Application.h"

#include "Platform/RunLoop.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/DisplayHook.h"
#include "PlatformUI/DocumentController.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Toolbar.h"
#include "PlatformUI/Window.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QSet>

Q_LOGGING_CATEGORY(lcApplication, "velloc.platform.application")

namespace platform {

// One entry of the modal stack, owned by the code that began it until endModalSession() deletes
// it. An empty stopCode means the session goes on, so 0 is a usable result. The loop is set only
// while runModalForWindow() blocks; a session polled through runModalSession() has none.
struct ModalSession {
    QPointer<QWidget> window;
    std::optional<int> stopCode;
    QEventLoop* loop = nullptr;
    Qt::WindowModality previousModality = Qt::NonModal;
};

namespace {

Application* sharedApplication = nullptr;

// The destructor cancels the queued check under this same key, so both places must use it.
const QString lastWindowCheckKey = QStringLiteral("terminateIfLastWindowClosed");

// Shift is not in the mask, so a shifted letter still counts as typing, while F5 qualifies with no
// modifier at all.
bool isKeyEquivalentCandidate(const QKeyEvent* key)
{
    // A key with Command, Control or Option, or a function key, may be an
    // equivalent; plain typing (Return, Escape, Delete too) goes straight to
    // the focused widget.
    const unsigned flags = modifierFlagsFromQt(key->modifiers());
    if (flags & (CommandKeyMask | ControlKeyMask | AlternateKeyMask))
        return true;
    const int k = key->key();
    return k >= Qt::Key_F1 && k <= Qt::Key_F35;
}

} // namespace

// Made on first use with the Qt application as its parent, so a QApplication must exist before the
// first call. The assertion checks this in debug builds only.
Application* Application::shared()
{
    if (!sharedApplication) {
        Q_ASSERT_X(qobject_cast<QApplication*>(QCoreApplication::instance()), "Application::shared",
                   "needs a QApplication");
        sharedApplication = new Application;
    }
    return sharedApplication;
}

// Never creates the object, so it may return null before the first shared() and after destruction.
Application* Application::sharedIfExists() { return sharedApplication; }

Application::Application() : QObject(QCoreApplication::instance())
{
    // Qt would leave the event loop when its last window closes, skipping the
    // quit sequence (the delegate's questions, saving, will-terminate): the
    // last-window rule here ends the application through terminate() instead.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // A filter on the application object sees events before their receivers do, which lets
    // eventFilter() take a key equivalent ahead of the focused widget.
    qApp->installEventFilter(this);
    // The application is itself part of each action chain, so a "terminate:" action that nothing
    // earlier handles ends up in terminate().
    addActionHandler(QStringLiteral("terminate:"), [this](QObject* sender) { terminate(sender); });
    // Every state other than active, such as hidden or suspended, is announced as resigning.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        NotificationCenter::defaultCenter().postNotification(
            state == Qt::ApplicationActive ? ApplicationDidBecomeActiveNotification : ApplicationDidResignActiveNotification, this);
    });
}

Application::~Application()
{
    // The queued check captures this object and must not run once it is gone.
    RunLoop::cancelQueued(this, lastWindowCheckKey);
    if (sharedApplication == this)
        sharedApplication = nullptr;
    // Windows outlive nothing of ours; the menu goes first so bars drop its items.
    mainMenu_.reset();
}

void Application::finishLaunching(const QVariantMap& launchUserInfo)
{
    // run() calls this too, so a caller that has already finished launching does not get the
    // sequence twice.
    if (running_)
        return;
    const Notification will{ApplicationWillFinishLaunchingNotification, this, launchUserInfo};
    if (delegate_)
        delegate_->applicationWillFinishLaunching(will);
    NotificationCenter::defaultCenter().postNotification(will);
    installDisplayHook();
    // Set before the did-finish step, so a handler there that calls finishLaunching() again
    // returns at once.
    running_ = true;
    const Notification did{ApplicationDidFinishLaunchingNotification, this, launchUserInfo};
    if (delegate_)
        delegate_->applicationDidFinishLaunching(did);
    NotificationCenter::defaultCenter().postNotification(did);
    QPointer<Application> self(this);
    // Restoring waits a turn, so the did-finish handlers have returned and windows they opened
    // count when deciding about an untitled file. The restorer gets a completion it may call
    // later, hence the second check that the application still exists.
    RunLoop::performOnNextTurn([self] {
        if (!self)
            return;
        if (self->windowRestorer_)
            self->windowRestorer_([self] {
                if (self)
                    self->didFinishRestoringWindows();
            });
        else
            self->didFinishRestoringWindows();
    }, this);
}

void Application::didFinishRestoringWindows()
{
    // The restorer's completion may arrive more than once; only the first call counts.
    if (restoredWindows_)
        return;
    // This also switches on the last-window rule, which would otherwise be able to quit during
    // launch before any window has come back.
    restoredWindows_ = true;
    NotificationCenter::defaultCenter().postNotification(ApplicationDidFinishRestoringWindowsNotification, this);
    if (orderedWindows().isEmpty() && (!delegate_ || delegate_->applicationShouldOpenUntitledFile(this)))
        openUntitledFile();
}

int Application::run()
{
    finishLaunching();
    // True only while the event loop runs. Windows that go away before or after it neither queue a
    // last-window check nor cause a reopen.
    inRunLoop_ = true;
    const int code = QApplication::exec();
    inRunLoop_ = false;
    return code;
}

// ---- the last window ----
//
// The rule looks at what is on screen once the event loop has settled, not at
// who closed what: a window that goes away and comes back within the same turn
// (a database closed and opened again to rebuild it, the welcome window giving
// way to the new database's) never ends the application, however it was
// closed, and a window put away instead of closed (the default database's)
// counts as gone. An alert or panel on screen is a window too: nothing is
// decided while one is up, and its going away asks again.

void Application::windowWentAway()
{
    // Reached from a hidden top-level window and from windowDestroyed(). Nothing about the window
    // is passed on, because the queued call looks at the screen afresh.
    if (inRunLoop_)
        RunLoop::queueOnce(this, lastWindowCheckKey, [this] { terminateIfLastWindowClosed(); });
}

bool Application::hasWindowOnScreen() const
{
    // Goes through Qt's own top-level widgets and not windows_, so alerts and other dialogs count
    // too.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        // Menus, tooltips and splash screens do not keep the application open; the continue in
        // these cases moves on to the next widget.
        switch (widget->windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            continue;
        default:
            // Windows, dialogs, panels; a minimized window is still there.
            return true;
        }
    }
    return false;
}

void Application::terminateIfLastWindowClosed()
{
    // A quit already under way or waiting for its reply must not put the question to the delegate
    // again.
    if (!inRunLoop_ || !restoredWindows_ || terminating_ || terminationPending_)
        return;
    // The delegate is asked only when nothing is on screen, and without a delegate the application
    // stays open.
    if (hasWindowOnScreen() || !delegate_ || !delegate_->applicationShouldTerminateAfterLastWindowClosed(this))
        return;
    qCInfo(lcApplication, "The last window went away: quitting");
    terminate(this);
}

// Covers a quit that is refused after its windows have already closed: without it the application
// would go on running with nothing on screen.
void Application::reopenIfNothingOnScreen()
{
    if (inRunLoop_ && !terminating_ && !terminationPending_ && !hasWindowOnScreen())
        reopen();
}

void Application::reopen()
{
    const bool hasVisible = !orderedWindows().isEmpty();
    // A delegate that answers false suppresses the default untitled file.
    if (delegate_ && !delegate_->applicationShouldHandleReopen(this, hasVisible))
        return;
    if (!hasVisible)
        openUntitledFile();
}

void Application::openUntitledFile()
{
    // The test is whether the optional holds a value, not which one: an answer of true or false
    // ends here, and only an empty one goes on to the document controller.
    if (delegate_)
        if (std::optional<bool> handled = delegate_->applicationOpenUntitledFile(this))
            return;
    // With no default document type there is nothing to create, and this is not reported as an
    // error.
    if (DocumentController::shared().defaultType().isEmpty())
        return;
    Error error;
    if (!DocumentController::shared().openUntitledDocumentAndDisplay(true, &error))
        presentError(error);
}

void Application::openURLs(const QList<QUrl>& urls)
{
    // A delegate that returns true takes the whole list. Otherwise each URL opens by itself, and a
    // failure is presented without stopping the others.
    if (delegate_ && delegate_->applicationOpenURLs(this, urls))
        return;
    for (const QUrl& url : urls)
        DocumentController::shared().openDocumentWithContentsOfURL(url, true, [this](Document*, bool, const Error& error) {
            if (error)
                presentError(error);
        });
}

void Application::terminate(QObject*)
{
    // Only one quit runs at a time, so a second request while the delegate's reply is pending is
    // dropped.
    if (terminationPending_ || terminating_)
        return;
    // Without a delegate nobody can object, and the quit goes ahead.
    const TerminateReply reply = delegate_ ? delegate_->applicationShouldTerminate(this) : TerminateReply::Now;
    switch (reply) {
    case TerminateReply::Cancel:
        reopenIfNothingOnScreen();
        return;
    case TerminateReply::Later:
        terminationPending_ = true;
        return;
    case TerminateReply::Now:
        finishTermination();
        return;
    }
}

void Application::replyToApplicationShouldTerminate(bool shouldTerminate)
{
    // A reply counts only while one is awaited, so a second reply does nothing.
    if (!terminationPending_)
        return;
    // Cleared before the branch because reopenIfNothingOnScreen() does nothing while a termination
    // is pending.
    terminationPending_ = false;
    if (shouldTerminate)
        finishTermination();
    else
        reopenIfNothingOnScreen();
}

// Runs the hooks first, then the delegate, then the notification, and leaves the event loop last
// so that all of them work in a live application.
void Application::finishTermination()
{
    // Set first, so windows closed by the hooks or the delegate do not set off the last-window
    // rule, and a nested terminate() returns.
    terminating_ = true;
    for (const auto& hook : willTerminateHooks_)
        hook();
    const Notification will{ApplicationWillTerminateNotification, this, {}};
    if (delegate_)
        delegate_->applicationWillTerminate(will);
    NotificationCenter::defaultCenter().postNotification(will);
    // An installed handler replaces the exit; it receives the exit code 0.
    if (terminateHandler_) {
        terminateHandler_(0);
        return;
    }
    // This only asks the event loop to end; run() then continues after exec() and returns the
    // code.
    QCoreApplication::exit(0);
}

QList<Window*> Application::windows() const { return windows_; }

// Lists windows front to back, followed by those never brought to the front, in creation order.
// With windows A, B, C created and C, A in the z-order, all visible, the result is C, A, B.
QList<Window*> Application::orderedWindows(bool includeHidden) const
{
    QList<Window*> result;
    for (const QPointer<Window>& w : zOrder_)
        if (w && (includeHidden || w->isVisible()))
            result.append(w);
    for (Window* w : windows_)
        if (!result.contains(w) && (includeHidden || w->isVisible()))
            result.append(w);
    return result;
}

// Null when the active window is a plain Qt dialog, a case actionChain() handles separately.
Window* Application::keyWindow() const
{
    auto* active = qobject_cast<Window*>(QApplication::activeWindow());
    return active && windows_.contains(active) ? active : nullptr;
}

Window* Application::mainWindow() const
{
    // A main window that is not visible is not reported, even while it is still recorded.
    if (mainWindow_ && mainWindow_->isVisible())
        return mainWindow_;
    return nullptr;
}

bool Application::isActive() const { return QGuiApplication::applicationState() == Qt::ApplicationActive || QApplication::activeWindow(); }

Window* Application::modalWindowOwner() const { return qobject_cast<Window*>(modalWindow()); }

void Application::windowCreated(Window* window) { windows_.append(window); }

void Application::windowDestroyed(Window* window)
{
    windows_.removeAll(window);
    zOrder_.removeAll(QPointer<Window>(window));
    // A QPointer becomes null when its window is destroyed, so emptied entries are swept out as
    // well.
    zOrder_.removeAll(QPointer<Window>());
    windowWentAway();
}

void Application::windowOrderedFront(Window* window)
{
    // Removing before prepending keeps each window in the order once.
    zOrder_.removeAll(QPointer<Window>(window));
    zOrder_.removeAll(QPointer<Window>());
    zOrder_.prepend(window);
}

void Application::windowActivated(Window* window)
{
    windowOrderedFront(window);
    // A window that cannot be main still moves to the front, but the main window stays as it was.
    if (!window->canBecomeMainWindow() || mainWindow_ == window)
        return;
    QPointer<Window> old = mainWindow_;
    // Changed before either notification, so an observer of the resignation that asks for the main
    // window no longer gets the old one.
    mainWindow_ = window;
    if (old) {
        NotificationCenter::defaultCenter().postNotification(WindowDidResignMainNotification, old.data());
        if (old->delegate())
            old->delegate()->windowDidResignMain(old);
    }
    NotificationCenter::defaultCenter().postNotification(WindowDidBecomeMainNotification, window);
    if (window->delegate())
        window->delegate()->windowDidBecomeMain(window);
}

void Application::windowHidden(Window* window)
{
    if (mainWindow_ != window)
        return;
    // Cleared before the notification, so observers see no main window until a successor is chosen
    // below.
    mainWindow_ = nullptr;
    NotificationCenter::defaultCenter().postNotification(WindowDidResignMainNotification, window);
    if (window->delegate())
        window->delegate()->windowDidResignMain(window);
    // The next window in front that can be main takes over.
    for (Window* w : orderedWindows())
        if (w != window && w->canBecomeMainWindow()) {
            mainWindow_ = w;
            NotificationCenter::defaultCenter().postNotification(WindowDidBecomeMainNotification, w);
            if (w->delegate())
                w->delegate()->windowDidBecomeMain(w);
            break;
        }
}

QList<Responder*> Application::chainForWindow(Window* window) const { return window ? window->responderChain() : QList<Responder*>(); }

// Builds the search order for untargeted actions: the key window's responders, then the main
// window's if it is a different one, then the application-wide responders.
QList<Responder*> Application::actionChain() const
{
    Window* key = keyWindow();
    // A sheet or panel that is not one of ours leaves the chain to its owner.
    if (!key)
        if (QWidget* active = QApplication::activeWindow())
            key = Window::windowForWidget(active->parentWidget());
    QList<Responder*> windows = chainForWindow(key);
    if (Window* main = mainWindow(); main && main != key)
        windows += chainForWindow(main);
    return actionChainStartingWith(windows);
}

// Keeps the first place of each responder and drops repeats, so A, B, A becomes A, B, followed by
// the application, the delegate's responder and the document controller.
QList<Responder*> Application::actionChainStartingWith(const QList<Responder*>& first) const
{
    QList<Responder*> chain;
    QSet<Responder*> seen;
    auto append = [&](Responder* r) {
        if (r && !seen.contains(r)) {
            seen.insert(r);
            chain.append(r);
        }
    };
    for (Responder* r : first)
        append(r);
    // The chain holds non-const pointers because an action may change its target; building the
    // chain changes nothing.
    append(const_cast<Application*>(this));
    if (delegate_)
        append(delegate_->delegateResponder());
    // Uses the existing controller only, so looking up an action does not create one.
    append(DocumentController::sharedIfExists());
    return chain;
}

Responder* Application::targetForAction(const QString& action, Responder* to, QObject* from) const
{
    if (action.isEmpty())
        return nullptr;
    // An explicit target is final: if it is gone or does not respond, the result is null and the
    // chain is not searched.
    if (to)
        return Responder::isAlive(to) && to->respondsToAction(action) ? to : nullptr;
    return targetInChain(actionChain(), action, from);
}

bool Application::sendAction(const QString& action, Responder* to, QObject* from)
{
    Responder* target = targetForAction(action, to, from);
    if (!target)
        return false;
    return target->performAction(action, from);
}

bool Application::validateItem(UserInterfaceItem* item, Responder* explicitTarget)
{
    if (!item)
        return false;
    QObject* sender = dynamic_cast<QObject*>(item);
    // The same lookup as in sendAction(), so an item is enabled according to the target that would
    // receive its action.
    Responder* target = targetForAction(item->action(), explicitTarget, sender);
    if (!target)
        return false;
    // Menu and toolbar items have validation methods of their own; any other item falls through to
    // the general one.
    if (auto* menuItem = dynamic_cast<MenuItem*>(item))
        return target->validateMenuItem(menuItem);
    if (auto* toolbarItem = dynamic_cast<ToolbarItem*>(item))
        return target->validateToolbarItem(toolbarItem);
    return target->validateUserInterfaceItem(item);
}

bool Application::updateMenuItem(MenuItem* item)
{
    const bool enabled = validateItem(item, item->target());
    item->setEnabled(enabled);
    return enabled;
}

bool Application::updateToolbarItem(ToolbarItem* item)
{
    const bool enabled = validateItem(item, item->target());
    item->setEnabled(enabled);
    return enabled;
}

Menu* Application::mainMenu() const { return mainMenu_.get(); }

void Application::setMainMenu(Menu* menu)
{
    // Needed for ownership as well as speed: with the same menu, the old and the new pointer would
    // both own it.
    if (menu == mainMenu_.get())
        return;
    // The old menu lives until mainMenuChanged has been emitted, so listeners can let go of its
    // items while these still exist.
    std::unique_ptr<Menu> old = std::move(mainMenu_);
    mainMenu_.reset(menu);
    if (menu)
        connect(menu, &Menu::itemsChanged, this, &Application::mainMenuChanged);
    emit mainMenuChanged();
    old.reset();
}

// The key window comes before the main menu. A true result makes eventFilter() swallow the key
// press.
bool Application::performKeyEquivalent(const Event& event)
{
    Window* key = keyWindow();
    if (key && key->performKeyEquivalent(event))
        return true;
    return mainMenu_ && mainMenu_->performKeyEquivalent(event);
}

void Application::beep()
{
    Application* app = shared();
    ++app->beepCount_;
    QApplication::beep();
}

int Application::runModalForWindow(QWidget* window)
{
    ModalSession* session = beginModalSessionForWindow(window);
    QEventLoop loop;
    session->loop = &loop;
    // Quitting a QEventLoop before exec() has no effect, so a session that already has a code must
    // not enter the loop.
    if (!session->stopCode)
        loop.exec();
    // A loop that ended without a stop code counts as aborted.
    const int code = session->stopCode.value_or(ModalResponseAbort);
    session->loop = nullptr;
    endModalSession(session);
    return code;
}

void Application::stopModalWithCode(int code)
{
    if (modalSessions_.isEmpty())
        return;
    // Only the innermost session stops; the ones below it go on. A polled session has no loop to
    // quit and reports the code on its next runModalSession().
    ModalSession* session = modalSessions_.last();
    session->stopCode = code;
    if (session->loop)
        session->loop->quit();
}

ModalSession* Application::beginModalSessionForWindow(QWidget* window)
{
    auto* session = new ModalSession;
    session->window = window;
    if (window) {
        session->previousModality = window->windowModality();
        // Qt applies a change of modality only when a window is shown, so a visible one is hidden
        // first.
        const bool wasVisible = window->isVisible();
        if (wasVisible)
            window->hide();
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        window->raise();
        window->activateWindow();
    }
    modalSessions_.append(session);
    return session;
}

// Meant to be called repeatedly: each call handles events for up to about 10 ms and returns
// ModalResponseContinue until a stop code is set. The caller must still end the session.
int Application::runModalSession(ModalSession* session)
{
    if (!session)
        return ModalResponseAbort;
    if (!session->stopCode)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return session->stopCode.value_or(ModalResponseContinue);
}

void Application::endModalSession(ModalSession* session)
{
    if (!session)
        return;
    // Removes the session wherever it is in the stack; the one then on top supplies modalWindow().
    modalSessions_.removeAll(session);
    if (session->window) {
        // Modality again needs a hide and show, but a window already hidden stays hidden. The
        // brief hide may queue a last-window check, which finds the window back on screen.
        const bool wasVisible = session->window->isVisible();
        if (wasVisible)
            session->window->hide();
        session->window->setWindowModality(session->previousModality);
        if (wasVisible)
            session->window->show();
    }
    delete session;
}

QWidget* Application::modalWindow() const { return modalSessions_.isEmpty() ? nullptr : modalSessions_.last()->window.data(); }

bool Application::presentError(const Error& error)
{
    if (error.isNull() || error.isUserCancelled())
        return false;
    // The delegate may replace the error, even with an empty one, which is why
    // presentErrorDirectly() tests it again.
    const Error shown = delegate_ ? delegate_->applicationWillPresentError(this, error) : error;
    return presentErrorDirectly(shown);
}

void Application::presentError(const Error& error, QWidget* window, std::function<void(bool)> completion)
{
    if (error.isNull() || error.isUserCancelled()) {
        // Nothing is shown, but the completion still runs, so a caller waiting for it can go on.
        if (completion)
            completion(false);
        return;
    }
    const Error shown = delegate_ ? delegate_->applicationWillPresentError(this, error) : error;
    presentErrorDirectly(shown, window, std::move(completion));
}

bool Application::presentErrorDirectly(const Error& error)
{
    if (error.isNull() || error.isUserCancelled())
        return false;
    std::unique_ptr<Alert> alert(Alert::alertWithError(error));
    const int response = alert->runModal();
    const RecoveryAttempter attempter = error.recoveryAttempter();
    // Without recovery options the alert has only its "OK" button, so there is no choice to hand
    // to the attempter.
    if (!attempter || error.localizedRecoveryOptions().isEmpty())
        return false;
    // Responses count from 1000 and options from 0: the second button gives 1001, which becomes
    // option 1.
    return attempter(error, response - AlertFirstButtonReturn);
}

void Application::presentErrorDirectly(const Error& error, QWidget* window, std::function<void(bool)> completion)
{
    if (error.isNull() || error.isUserCancelled()) {
        if (completion)
            completion(false);
        return;
    }
    Alert* alert = Alert::alertWithError(error);
    // The sheet outlasts this call, so the callback holds its own copies of the error and the
    // completion.
    alert->beginSheetModalForWindow(window, [alert, error, completion](int response) {
        // Deleted later rather than at once, because the alert may still be running the code that
        // called back.
        alert->deleteLater();
        bool recovered = false;
        const RecoveryAttempter attempter = error.recoveryAttempter();
        if (attempter && !error.localizedRecoveryOptions().isEmpty())
            recovered = attempter(error, response - AlertFirstButtonReturn);
        if (completion)
            completion(recovered);
    });
}

QString Application::desktopEntryName()
{
    const QString name = QGuiApplication::desktopFileName();
    // Falls back to the application name in lower case, so "Notes" gives "notes".
    return name.isEmpty() ? QCoreApplication::applicationName().toLower() : name;
}

void Application::setBadgeLabel(const QString& label)
{
    if (label == badgeLabel_)
        return;
    badgeLabel_ = label;
    // The launcher-entry API shows counts only: a numeric label is shown as
    // one, anything else hides the badge.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bool numeric = false;
    // "5" sends count 5 and shows it. "New" does not parse, giving count 0 and a hidden badge, and
    // "0" is hidden too.
    const qint64 count = label.toLongLong(&numeric);
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/velloc/LauncherEntry"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    QVariantMap properties{{QStringLiteral("count"), count}, {QStringLiteral("count-visible"), numeric && count != 0}};
    signal << QStringLiteral("application://%1.desktop").arg(desktopEntryName()) << properties;
    bus.send(signal);
}

bool Application::isSameDelivery(const QEvent* event, QWidget* receiver)
{
    // An event that no widget accepts travels up the parents, and this filter
    // sees it at each step; only the first step counts. (A later event may
    // reuse the address, but then it starts at a widget that is no ancestor.)
    // The same widget twice is two key presses at one address, not one travelling.
    const bool same = event == lastEvent_ && lastReceiver_ && receiver != lastReceiver_ && receiver->isAncestorOf(lastReceiver_);
    // Recorded at every step, so each parent is compared with the widget just before it. For a key
    // press in a field inside a window, the field gives false and the window, seeing the same
    // event, gives true.
    lastEvent_ = event;
    lastReceiver_ = receiver;
    return same;
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    // Two switches, because key and mouse releases need both the toolbar validation here and the
    // event recording below.
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
        // After every user event the toolbars validate again (coalesced).
        Toolbar::setAllToolbarsNeedValidation();
        break;
    case QEvent::Hide:
        // Any top-level window: an alert dismissed may be the last thing on screen.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
            windowWentAway();
        break;
    default:
        break;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Qt also delivers input to objects that are not widgets, such as the native window; these
        // are ignored here.
        if (!widget || isSameDelivery(event, widget))
            break;
        // Recorded for every key, including plain typing that is never tried as an equivalent.
        currentEvent_ = Event::fromQKeyEvent(*key, widget->window());
        if (event->type() != QEvent::KeyPress || !isKeyEquivalentCandidate(key))
            break;
        // Only windows of ours take the main menu's key equivalents; dialogs
        // (alerts, sheets) handle their own keys.
        if (!Window::windowForWidget(widget) || QApplication::activeModalWidget())
            break;
        // Returning true ends delivery, so the focused widget does not also receive the key.
        if (performKeyEquivalent(currentEvent_))
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            if (!isSameDelivery(event, widget)) {
                currentEvent_ = Event::fromQMouseEvent(*static_cast<QMouseEvent*>(event), widget->window());
            }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
