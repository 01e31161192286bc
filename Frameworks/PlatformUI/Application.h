#pragma once
// The process's application object over QApplication: the delegate and its
// launch, reopen and terminate calls, the ordered window list with the key and
// main windows, action dispatch and validation through the responder chain,
// key equivalents of the main menu, modal runs, error presentation, the badge
// label, the current event, and what happens when the last window goes away.

#include "Platform/Error.h"
#include "Platform/NotificationCenter.h"
#include "PlatformUI/Event.h"
#include "PlatformUI/Responder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

class Menu;
class MenuItem;
class ToolbarItem;
class Window;

// Notification names (posted on the default centre with the application as object).
inline const QString ApplicationWillFinishLaunchingNotification = QStringLiteral("NSApplicationWillFinishLaunchingNotification");
inline const QString ApplicationDidFinishLaunchingNotification = QStringLiteral("NSApplicationDidFinishLaunchingNotification");
inline const QString ApplicationDidFinishRestoringWindowsNotification = QStringLiteral("NSApplicationDidFinishRestoringWindowsNotification");
inline const QString ApplicationWillTerminateNotification = QStringLiteral("NSApplicationWillTerminateNotification");
inline const QString ApplicationDidBecomeActiveNotification = QStringLiteral("NSApplicationDidBecomeActiveNotification");
inline const QString ApplicationDidResignActiveNotification = QStringLiteral("NSApplicationDidResignActiveNotification");

// Modal response codes.
enum ModalResponse : int {
    ModalResponseCancel = 0,
    ModalResponseOK = 1,
    ModalResponseStop = -1000,
    ModalResponseAbort = -1001,
    ModalResponseContinue = -1002,
};

enum class TerminateReply { Cancel = 0, Now = 1, Later = 2 };

class Application;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching(const Notification&) {}
    virtual void applicationDidFinishLaunching(const Notification&) {}
    // The platform's reopen request (the launcher was used again).
    virtual bool applicationShouldHandleReopen(Application*, bool /*hasVisibleWindows*/) { return true; }
    // Asked at launch when no window was restored.
    virtual bool applicationShouldOpenUntitledFile(Application*) { return true; }
    // nullopt: not handled here; the document controller opens an untitled document.
    virtual std::optional<bool> applicationOpenUntitledFile(Application*) { return std::nullopt; }
    // Files and URLs handed to the application; false leaves them to the document controller.
    virtual bool applicationOpenURLs(Application*, const QList<QUrl>&) { return false; }
    virtual TerminateReply applicationShouldTerminate(Application*) { return TerminateReply::Now; }
    // Asked inside run() when nothing of the application is left on screen
    // once the event loop has settled after a window went away (closed, or
    // put away as a closed window can be). True quits through terminate(),
    // the whole quit sequence included; by default the application stays.
    virtual bool applicationShouldTerminateAfterLastWindowClosed(Application*) { return false; }
    virtual void applicationWillTerminate(const Notification&) {}
    virtual Error applicationWillPresentError(Application*, const Error& error) { return error; }
    virtual Menu* applicationDockMenu(Application*) { return nullptr; }
    // The delegate's place in the responder chain, if it answers actions.
    virtual Responder* delegateResponder() { return dynamic_cast<Responder*>(this); }
};

struct ModalSession;

class Application : public QObject, public Responder {
    Q_OBJECT
public:
    // The one application object; made on first use over the QApplication.
    static Application* shared();
    static Application* sharedIfExists();
    ~Application() override;

    ApplicationDelegate* delegate() const { return delegate_; }
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }

    // Launch: will finish, did finish, then window restoration (next turn),
    // then did finish restoring windows and, with no window, an untitled file.
    void finishLaunching(const QVariantMap& launchUserInfo = {});
    bool isRunning() const { return running_; }
    bool hasFinishedRestoringWindows() const { return restoredWindows_; }
    // Restoration: the block restores windows and calls its argument when done.
    using WindowRestorer = std::function<void(std::function<void()> done)>;
    void setWindowRestorer(WindowRestorer restorer) { windowRestorer_ = std::move(restorer); }
    // finishLaunching() and the event loop. Only inside it does the last window
    // going away end the application (as the delegate answers), as Qt's own
    // rule acts only inside exec(); Qt's rule itself is off, since it would
    // leave the event loop without the quit sequence.
    int run();
    bool isInRunLoop() const { return inRunLoop_; }

    // The platform's reopen request (another launch of the application).
    void reopen();
    void openUntitledFile();
    // Files and URLs handed to the application (by a later launch, say): the
    // delegate's, else the document controller opens and shows each.
    void openURLs(const QList<QUrl>& urls);

    // Termination. Later holds it until replyToApplicationShouldTerminate().
    void terminate(QObject* sender = nullptr);
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    bool isTerminationPending() const { return terminationPending_; }
    bool isTerminating() const { return terminating_; }
    // How the process ends once termination is decided; the default leaves the
    // event loop with `exitCode`. Tests replace it; replacing it also forgets an
    // earlier termination, so one process can quit more than once.
    using TerminateHandler = std::function<void(int exitCode)>;
    void setTerminateHandler(TerminateHandler handler)
    {
        terminateHandler_ = std::move(handler);
        terminating_ = terminationPending_ = false;
    }
    // Runs just before the will-terminate notification (window state is saved there).
    void addWillTerminateHook(std::function<void()> hook) { willTerminateHooks_.push_back(std::move(hook)); }

    // Windows, front to back: the visible ones by default.
    QList<Window*> orderedWindows(bool includeHidden = false) const;
    QList<Window*> windows() const; // every live Window, in creation order
    Window* keyWindow() const;
    Window* mainWindow() const;
    bool isActive() const;
    Window* modalWindowOwner() const;

    // Actions.
    Responder* targetForAction(const QString& action, Responder* to = nullptr, QObject* from = nullptr) const;
    bool sendAction(const QString& action, Responder* to, QObject* from);
    // The chain nil-targeted actions walk: key window, main window, the
    // application, its delegate, the document controller.
    QList<Responder*> actionChain() const;
    // `first` (in order, each responder once), then the application, its
    // delegate and the document controller: the chain of an action that
    // starts somewhere other than the key window (a view's own window).
    QList<Responder*> actionChainStartingWith(const QList<Responder*>& first) const;
    // Validates an item against its target and sets its enabled state.
    bool updateMenuItem(MenuItem* item);
    bool updateToolbarItem(ToolbarItem* item);
    bool validateItem(UserInterfaceItem* item, Responder* explicitTarget = nullptr);

    // The main menu, shown as the menu bar of every window that wants one.
    Menu* mainMenu() const;
    void setMainMenu(Menu* menu); // takes ownership
    // Key equivalents of the key window, then of the main menu.
    bool performKeyEquivalent(const Event& event);

    // The event being handled (or the last one).
    Event currentEvent() const { return currentEvent_; }
    void setCurrentEvent(const Event& event) { currentEvent_ = event; }
    static void beep();
    int beepCount() const { return beepCount_; } // for tests

    // Modal runs (application-modal); codes as ModalResponse or the caller's.
    int runModalForWindow(QWidget* window);
    void stopModal() { stopModalWithCode(ModalResponseStop); }
    void stopModalWithCode(int code);
    void abortModal() { stopModalWithCode(ModalResponseAbort); }
    ModalSession* beginModalSessionForWindow(QWidget* window);
    int runModalSession(ModalSession* session);
    void endModalSession(ModalSession* session);
    QWidget* modalWindow() const;

    // Errors: the delegate may replace the error; a cancelled error shows nothing.
    // Returns whether recovery succeeded.
    bool presentError(const Error& error);
    void presentError(const Error& error, QWidget* window, std::function<void(bool didRecover)> completion);
    // Shows an error (alert, recovery options) with no delegate step.
    static bool presentErrorDirectly(const Error& error);
    static void presentErrorDirectly(const Error& error, QWidget* window, std::function<void(bool)> completion);

    // The launcher badge (desktop launcher-entry API where there is one).
    QString badgeLabel() const { return badgeLabel_; }
    void setBadgeLabel(const QString& label);
    // The desktop file the launcher knows the application by.
    static QString desktopEntryName();

    // The Services provider (kept; no system menu uses it on this desktop).
    QObject* servicesProvider() const { return servicesProvider_; }
    void setServicesProvider(QObject* provider) { servicesProvider_ = provider; }

    QString responderName() const override { return QStringLiteral("Application"); }

signals:
    void mainMenuChanged();

private:
    friend class Window;
    Application();
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool isSameDelivery(const QEvent* event, QWidget* receiver);
    void windowCreated(Window* window);
    void windowDestroyed(Window* window);
    void windowActivated(Window* window);
    void windowOrderedFront(Window* window);
    void windowHidden(Window* window);
    void finishTermination();
    void didFinishRestoringWindows();
    // The last-window rule: a top-level window went away; asked again once the
    // event loop has settled.
    void windowWentAway();
    void terminateIfLastWindowClosed();
    bool hasWindowOnScreen() const;
    // A quit called off inside run() never leaves the application without a window.
    void reopenIfNothingOnScreen();
    QList<Responder*> chainForWindow(Window* window) const;

    ApplicationDelegate* delegate_ = nullptr;
    bool running_ = false;
    bool inRunLoop_ = false;
    bool restoredWindows_ = false;
    bool terminationPending_ = false;
    bool terminating_ = false;
    TerminateHandler terminateHandler_;
    std::vector<std::function<void()>> willTerminateHooks_;
    WindowRestorer windowRestorer_;
    QList<Window*> windows_;
    QList<QPointer<Window>> zOrder_; // front first
    QPointer<Window> mainWindow_;
    std::unique_ptr<Menu> mainMenu_;
    Event currentEvent_;
    const QEvent* lastEvent_ = nullptr;
    QPointer<QWidget> lastReceiver_;
    int beepCount_ = 0;
    QList<ModalSession*> modalSessions_;
    QString badgeLabel_;
    QPointer<QObject> servicesProvider_;
};

} // namespace platform
