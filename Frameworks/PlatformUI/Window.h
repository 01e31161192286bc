#pragma once
// Windows over QMainWindow: frame, title, ordering, key and main state, the
// window delegate's calls, the first responder and the window's responder
// chain, key equivalents, sheets (window-modal, queued, with completion),
// restorable state, tab groups (a window holds other windows as tabs) and the
// main menu as its menu bar.

#include "PlatformUI/Event.h"
#include "PlatformUI/Responder.h"
#include "PlatformUI/Toolbar.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QTabBar;
class QVBoxLayout;

namespace platform {

class MenuItem;
class Toolbar;
class UndoManager;
class Window;
class WindowController;

inline const QString WindowWillCloseNotification = QStringLiteral("NSWindowWillCloseNotification");
inline const QString WindowDidBecomeKeyNotification = QStringLiteral("NSWindowDidBecomeKeyNotification");
inline const QString WindowDidResignKeyNotification = QStringLiteral("NSWindowDidResignKeyNotification");
inline const QString WindowDidBecomeMainNotification = QStringLiteral("NSWindowDidBecomeMainNotification");
inline const QString WindowDidResignMainNotification = QStringLiteral("NSWindowDidResignMainNotification");
inline const QString WindowDidResizeNotification = QStringLiteral("NSWindowDidResizeNotification");
inline const QString WindowDidMoveNotification = QStringLiteral("NSWindowDidMoveNotification");
inline const QString WindowWillBeginSheetNotification = QStringLiteral("NSWindowWillBeginSheetNotification");
inline const QString WindowDidEndSheetNotification = QStringLiteral("NSWindowDidEndSheetNotification");

// The full-screen bit of a window's style mask.
inline constexpr unsigned FullScreenWindowMask = 1u << 14;

class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    // Asked only when the user (or performClose) closes the window.
    virtual void windowShouldClose(Window*, std::function<void(bool)> reply) { reply(true); }
    virtual void windowWillClose(Window*) {}
    virtual void windowDidBecomeKey(Window*) {}
    virtual void windowDidResignKey(Window*) {}
    virtual void windowDidBecomeMain(Window*) {}
    virtual void windowDidResignMain(Window*) {}
    virtual void windowDidResize(Window*) {}
    virtual void windowDidMove(Window*) {}
    virtual void windowWillEnterFullScreen(Window*) {}
    virtual void windowDidEnterFullScreen(Window*) {}
    virtual void windowWillExitFullScreen(Window*) {}
    virtual void windowDidExitFullScreen(Window*) {}
    virtual UndoManager* windowWillReturnUndoManager(Window*) { return nullptr; }
};

enum class WindowTabbingMode { Automatic = 0, Preferred = 1, Disallowed = 2 };
enum class UserTabbingPreference { Manual = 0, Always = 1, InFullScreen = 2 };
enum class WindowOrderingMode { Below = -1, Out = 0, Above = 1 };

class WindowTabGroup;

class Window : public QMainWindow, public Responder {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // Every live Window.
    static QList<Window*> allWindows();
    // The Window a widget is in (the widget's top-level), if it is one.
    static Window* windowForWidget(const QWidget* widget);

    WindowController* windowController() const { return windowController_; }
    WindowDelegate* delegate() const { return delegate_; }
    void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

    int windowNumber() const { return windowNumber_; }
    QString title() const { return windowTitle(); }
    void setTitle(const QString& title) { setWindowTitle(title); }

    // The window's content: the widget below the menu bar and tab bar.
    QWidget* contentView() const { return contentView_; }
    void setContentView(QWidget* view); // takes ownership; the old one is deleted

    // The frame is the window's geometry on the screen (top-left origin).
    QRect frame() const;
    void setFrame(const QRect& frame, bool display = true);
    // The frame as saved text, "{{x, y}, {w, h}}": the ordinary frame of a
    // window that is maximised or full screen.
    QString stringWithSavedFrame() const;
    // Sets the frame (without display) from saved text; false, leaving the
    // window where it is, when the text holds no frame of positive size.
    bool setFrameFromString(const QString& text);
    // The frame saved text holds (four numbers, braces optional); an empty
    // rect when it holds none.
    static QRect frameFromSavedFrameString(const QString& text);
    void center();
    unsigned styleMask() const;
    bool isFullScreen() const { return QMainWindow::isFullScreen(); }
    void toggleFullScreen(QObject* sender = nullptr);

    // Ordering.
    void makeKeyAndOrderFront(QObject* sender = nullptr);
    void orderFront(QObject* sender = nullptr);
    void orderOut(QObject* sender = nullptr);
    void orderWindow(WindowOrderingMode mode, Window* relativeTo = nullptr);
    void makeKeyWindow();
    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow() const { return true; }
    virtual bool canBecomeMainWindow() const { return true; }

    // Closing: performClose asks the delegate (and the document), as the title
    // bar's close button does; close does not ask.
    void performClose(QObject* sender = nullptr);
    void close();
    bool isClosing() const { return closing_; }

    // First responder and chain.
    Responder* firstResponder() const;
    // The widget (or responder) becomes first responder; false when it refuses.
    bool makeFirstResponder(Responder* responder);
    bool makeFirstResponder(QWidget* widget);
    QWidget* initialFirstResponder() const { return initialFirstResponder_; }
    void setInitialFirstResponder(QWidget* widget) { initialFirstResponder_ = widget; }
    // The focus the chain starts at. While the menu bar holds the keyboard
    // (after Escape closed a menu opened from it, or a tap of Alt) it is the
    // widget the bar gives the keyboard back to, so commands still go there.
    QWidget* firstResponderWidget() const;
    // The same for any widget's window, a plain window's focus for others.
    static QWidget* firstResponderWidgetOf(const QWidget* widget);
    // Whether the focus is `widget` or inside it.
    bool isOrContainsFirstResponder(const QWidget* widget) const;
    // First responder up to the window, its controller and the document.
    QList<Responder*> responderChain() const;
    // Offered before the main menu. The default offers the key equivalent to the
    // responders of the chain below the window.
    virtual bool performKeyEquivalent(const Event& event) override;

    // Sheets: one attached at a time; later ones wait their turn.
    // `completion` gets the return code passed to endSheet (a QDialog sheet
    // that finishes on its own gives ModalResponseOK or ModalResponseCancel).
    void beginSheet(QWidget* sheet, std::function<void(int returnCode)> completion = {});
    void endSheet(QWidget* sheet, int returnCode = 0);
    QWidget* attachedSheet() const;
    bool hasAttachedSheet() const { return attachedSheet() != nullptr; }
    Window* sheetParent() const;

    // Restorable state.
    bool isRestorable() const { return restorable_; }
    void setRestorable(bool restorable) { restorable_ = restorable; }
    QString restorationIdentifier() const { return restorationIdentifier_; }
    void setRestorationIdentifier(const QString& identifier) { restorationIdentifier_ = identifier; }
    // Marks the saved state stale; it is written again soon.
    void invalidateRestorableState();
    static void setRestorableStateInvalidationHandler(std::function<void(Window*)> handler);

    // Tabs.
    QString tabbingIdentifier() const { return tabbingIdentifier_; }
    void setTabbingIdentifier(const QString& identifier) { tabbingIdentifier_ = identifier; }
    WindowTabbingMode tabbingMode() const { return tabbingMode_; }
    void setTabbingMode(WindowTabbingMode mode) { tabbingMode_ = mode; }
    static UserTabbingPreference userTabbingPreference();
    static void setUserTabbingPreference(UserTabbingPreference preference);
    static bool hasTabbedWindowSupport() { return true; }
    // Adds `window` as a tab of this window's group, after (Above) or before this tab.
    void addTabbedWindow(Window* window, WindowOrderingMode ordered = WindowOrderingMode::Above);
    // Windows of this window's tab group, in tab order (just this one when alone).
    QList<Window*> tabbedWindows() const;
    Window* selectedTabWindow() const;
    void selectTab(Window* window);
    void moveTabToNewWindow(QObject* sender = nullptr);
    // Takes this window out of its tab group without moving or showing it;
    // when it was the shown tab, the next tab takes its place.
    void removeFromTabGroup();
    // The group this window is a tab of (the same object for all its tabs);
    // none for a window that was never tabbed.
    const WindowTabGroup* tabGroup() const { return tabGroup_.get(); }
    bool isTabBarVisible() const;
    void toggleTabBar(QObject* sender = nullptr);

    // The main menu as this window's menu bar (panels turn it off).
    bool showsMainMenu() const { return showsMainMenu_; }
    void setShowsMainMenu(bool shows);

    UndoManager* undoManager() const;

    // The toolbar (the window takes it); none by default.
    Toolbar* toolbar() const { return toolbar_; }
    void setToolbar(Toolbar* toolbar);

    bool validateMenuItem(MenuItem* item) override;

    // Runs the queued before-display blocks now.
    void performDisplayIfNeededBlocks();

    QString responderName() const override { return QStringLiteral("Window"); }

protected:
    bool event(QEvent* event) override;
    // Tab and Back-Tab: an outline is one stop; the controls inside its rows
    // are reached from within their row (a row being edited), never on the
    // way from the sidebar to the content.
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class WindowController;
    friend class Application;
    friend class WindowTabGroup;
    void setWindowController(WindowController* controller) { windowController_ = controller; }
    void installMenuBar();
    void presentNextSheet();
    void updateTabBar();
    void joinTabGroupIfWanted();
    void addStandardActions();

    struct SheetEntry {
        QPointer<QWidget> sheet;
        std::function<void(int)> completion;
        QMetaObject::Connection finished;
    };

    WindowController* windowController_ = nullptr; // cleared by the controller as it goes
    QPointer<Toolbar> toolbar_;
    WindowDelegate* delegate_ = nullptr;
    int windowNumber_ = 0;
    QWidget* chrome_ = nullptr;
    QVBoxLayout* chromeLayout_ = nullptr;
    QTabBar* tabBar_ = nullptr;
    QWidget* contentView_ = nullptr;
    QPointer<QWidget> initialFirstResponder_;
    Responder* explicitFirstResponder_ = nullptr;
    QPointer<QWidget> focusBeforeMenuBar_;
    QList<SheetEntry> sheets_;
    bool restorable_ = true;
    QString restorationIdentifier_;
    QString tabbingIdentifier_;
    WindowTabbingMode tabbingMode_ = WindowTabbingMode::Automatic;
    std::shared_ptr<WindowTabGroup> tabGroup_;
    bool tabBarForced_ = false;
    bool showsMainMenu_ = true;
    bool closing_ = false;
    bool closeAsked_ = false;
    bool wasKey_ = false;
    bool wasFullScreen_ = false;
    bool switchingTabs_ = false;
};

// Runs `block` with the window's tabbing mode set to `mode`, then restores it.
void withTabbingMode(Window* window, WindowTabbingMode mode, const std::function<void()>& block);

} // namespace platform
