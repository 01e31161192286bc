/*
 * Implements a main window with a responder chain, queued sheets, tabs and a frame that can be
 * saved as text. Tabs are separate Window objects that share one WindowTabGroup; selecting one
 * shows it in place of the other. performClose() lets the delegate decide, and close() then
 * settles sheets and tabs before the Qt close. Menu actions arrive by name through handlers
 * registered at construction. Activation, moves and resizes are reported first as notifications
 * and then to the delegate, while Application keeps the windows and their order.
 */
#include "PlatformUI/Window.h"

#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/OutlineView.h"
#include "PlatformUI/TextEditingResponder.h"
#include "PlatformUI/Toolbar.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/UITr.h"
#include "PlatformUI/WindowController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QVBoxLayout>

namespace platform {

// Member windows share the group through tabGroup_, so it lives until the last of them lets go.
// Its entries are QPointers that turn null when a window is destroyed, so readers go through
// live(), whose indices can differ from those of windows while null entries remain.
class WindowTabGroup {
public:
    QList<QPointer<Window>> windows;
    QPointer<Window> selected;

    QList<Window*> live() const
    {
        QList<Window*> result;
        for (const QPointer<Window>& w : windows)
            if (w)
                result.append(w);
        return result;
    }
    void updateBars()
    {
        for (Window* w : live())
            w->updateTabBar();
    }
};

namespace {

int nextWindowNumber = 0;
UserTabbingPreference tabbingPreference = UserTabbingPreference::Manual;

std::function<void(Window*)>& invalidationHandler()
{
    static std::function<void(Window*)> handler;
    return handler;
}

void post(const QString& name, Window* window)
{
    NotificationCenter::defaultCenter().postNotification(name, window);
}

} // namespace

Window::Window(QWidget* parent) : QMainWindow(parent), windowNumber_(++nextWindowNumber)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    chrome_ = new QWidget(this);
    chromeLayout_ = new QVBoxLayout(chrome_);
    chromeLayout_->setContentsMargins(0, 0, 0, 0);
    chromeLayout_->setSpacing(0);
    tabBar_ = new QTabBar(chrome_);
    tabBar_->setDocumentMode(true);
    tabBar_->setExpanding(true);
    tabBar_->setVisible(false);
    chromeLayout_->addWidget(tabBar_);
    contentView_ = new QWidget(chrome_);
    chromeLayout_->addWidget(contentView_, 1);
    setCentralWidget(chrome_);
    // updateTabBar() fills the bar in the order of tabbedWindows(), so a tab's index is also its
    // index in that list. A click beside the tabs reports -1, which the range check drops.
    connect(tabBar_, &QTabBar::tabBarClicked, this, [this](int index) {
        const QList<Window*> tabs = tabbedWindows();
        if (index >= 0 && index < tabs.size())
            selectTab(tabs.at(index));
    });
    connect(this, &QWidget::windowTitleChanged, this, [this] {
        if (tabGroup_)
            tabGroup_->updateBars();
    });
    addStandardActions();
    // Remembers the last focused widget that is not a menu bar, so that firstResponderWidget() can
    // still name it after the menu bar has taken the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this && !qobject_cast<QMenuBar*>(now))
            focusBeforeMenuBar_ = now;
    });
    Application::shared()->windowCreated(this);
    connect(Application::shared(), &Application::mainMenuChanged, this, &Window::installMenuBar);
    installMenuBar();
}

Window::~Window()
{
    if (tabGroup_) {
        tabGroup_->windows.removeAll(QPointer<Window>(this));
        tabGroup_->windows.removeAll(QPointer<Window>());
        tabGroup_->updateBars();
    }
    // Sheets still waiting are cancelled; their owners get the abort code.
    const QList<SheetEntry> pending = std::exchange(sheets_, {});
    for (const SheetEntry& entry : pending)
        if (entry.completion)
            entry.completion(ModalResponseAbort);
    if (auto* app = Application::sharedIfExists())
        app->windowDestroyed(this);
}

QList<Window*> Window::allWindows() { return Application::shared()->windows(); }

Window* Window::windowForWidget(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    QWidget* top = widget->window();
    auto* window = qobject_cast<Window*>(top);
    if (!window)
        return nullptr;
    return Application::shared()->windows().contains(window) ? window : nullptr;
}

void Window::setContentView(QWidget* view)
{
    if (view == contentView_)
        return;
    QWidget* old = contentView_;
    // A null view becomes an empty widget, which keeps the slot below the tab bar filled.
    // replaceWidget() hands back the old view's layout item, which the caller has to delete, and
    // setParent() hides a widget, hence the show(). The previous content view is destroyed, so
    // callers must not keep using it.
    contentView_ = view ? view : new QWidget;
    contentView_->setParent(chrome_);
    delete chromeLayout_->replaceWidget(old, contentView_);
    contentView_->show();
    delete old;
}

QRect Window::frame() const { return geometry(); }

void Window::setFrame(const QRect& frame, bool display)
{
    setGeometry(frame);
    if (display && isVisible())
        update();
}

QString Window::stringWithSavedFrame() const
{
    // A maximised or full-screen window saves its normal geometry, the one it returns to. A window
    // at (10, 20) of 800 by 600 gives {{10, 20}, {800, 600}}.
    const QRect f = isMaximized() || isFullScreen() ? normalGeometry() : frame();
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
}

bool Window::setFrameFromString(const QString& text)
{
    const QRect f = frameFromSavedFrameString(text);
    if (f.width() <= 0 || f.height() <= 0)
        return false;
    setFrame(f, false);
    return true;
}

QRect Window::frameFromSavedFrameString(const QString& text)
{
    // Only the numbers count, not the braces or commas: {{10, 20}, {800.5, 600}} gives 10, 20, 800
    // and 600, since int() drops the fraction. Any count other than four gives an empty rectangle,
    // which setFrameFromString() rejects.
    static const QRegularExpression number(QStringLiteral("-?\\d+(?:\\.\\d+)?"));
    QList<double> values;
    for (auto it = number.globalMatch(text); it.hasNext();)
        values.append(it.next().captured().toDouble());
    if (values.size() != 4)
        return {};
    return QRect(int(values[0]), int(values[1]), int(values[2]), int(values[3]));
}

void Window::center()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    QRect r = geometry();
    r.moveCenter(s->availableGeometry().center());
    setGeometry(r);
}

unsigned Window::styleMask() const { return isFullScreen() ? FullScreenWindowMask : 0u; }

void Window::toggleFullScreen(QObject*)
{
    // Only the delegate's "will" calls are made here; the "did" calls come from changeEvent() once
    // the state has changed. Clearing wasFullScreen_ before showFullScreen() makes sure that
    // changeEvent() sees a difference.
    if (isFullScreen()) {
        if (delegate_)
            delegate_->windowWillExitFullScreen(this);
        showNormal();
    } else {
        if (delegate_)
            delegate_->windowWillEnterFullScreen(this);
        wasFullScreen_ = false;
        showFullScreen();
    }
}

void Window::makeKeyAndOrderFront(QObject*)
{
    // Only a window that is not yet visible looks for a tab group. If it joins one,
    // addTabbedWindow() has already selected it, so the next check fails and it is shown as usual.
    // When another tab is selected, selectTab() hides that one, so the two are not on screen
    // together.
    if (!isVisible())
        joinTabGroupIfWanted();
    if (tabGroup_ && tabGroup_->selected && tabGroup_->selected != this && tabGroup_->live().contains(this)) {
        selectTab(this);
        return;
    }
    show();
    raise();
    activateWindow();
    Application::shared()->windowOrderedFront(this);
}

void Window::orderFront(QObject*)
{
    show();
    raise();
    Application::shared()->windowOrderedFront(this);
}

void Window::orderOut(QObject*) { hide(); }

void Window::orderWindow(WindowOrderingMode mode, Window* relativeTo)
{
    if (mode == WindowOrderingMode::Out) {
        hide();
        return;
    }
    if (mode == WindowOrderingMode::Above || !relativeTo) {
        orderFront();
        return;
    }
    // Showing a hidden window runs showEvent(), which reports it as frontmost, so zOrder_ is
    // corrected afterwards. The window is removed before the lookup to keep the index valid:
    // placing C below A in [A, B, C] first gives [A, B], then [A, C, B]. If relativeTo is not
    // listed, the window goes to the end.
    show();
    stackUnder(relativeTo);
    Application* app = Application::shared();
    app->zOrder_.removeAll(QPointer<Window>(this));
    const int at = int(app->zOrder_.indexOf(QPointer<Window>(relativeTo)));
    app->zOrder_.insert(at < 0 ? app->zOrder_.size() : at + 1, QPointer<Window>(this));
}

void Window::makeKeyWindow()
{
    if (canBecomeKeyWindow())
        activateWindow();
}

bool Window::isKeyWindow() const { return isVisible() && QApplication::activeWindow() == this; }

bool Window::isMainWindow() const { return Application::shared()->mainWindow() == this; }

void Window::performClose(QObject*)
{
    if (closeAsked_ || closing_)
        return;
    if (!delegate_) {
        close();
        return;
    }
    // The delegate may answer at once or later, and until it does closeAsked_ makes further
    // requests do nothing, so it has to call back for a refusal too. The QPointer covers a window
    // destroyed before the answer comes.
    closeAsked_ = true;
    QPointer<Window> self(this);
    delegate_->windowShouldClose(this, [self](bool shouldClose) {
        if (!self)
            return;
        self->closeAsked_ = false;
        if (shouldClose)
            self->close();
    });
}

void Window::close()
{
    if (closing_)
        return;
    // closing_ blocks a second entry from the notification or delegate calls below, and tells
    // closeEvent() to accept the event that QMainWindow::close() sends.
    closing_ = true;
    post(WindowWillCloseNotification, this);
    if (delegate_)
        delegate_->windowWillClose(this);
    QPointer<Window> self(this);
    // Sheets go with their window.
    const QList<SheetEntry> pending = std::exchange(sheets_, {});
    // The list was emptied first, so a completion that calls endSheet() finds no entry and none
    // runs twice.
    for (const SheetEntry& entry : pending) {
        disconnect(entry.finished);
        if (entry.sheet)
            entry.sheet->hide();
        if (entry.completion)
            entry.completion(ModalResponseAbort);
    }
    // A completion may have destroyed the window, and members are used from here on.
    if (!self)
        return;
    if (tabGroup_) {
        const QList<Window*> tabs = tabGroup_->live();
        // The index is taken before the removal, so the following tab takes over, or the new last
        // one if none follows. With [A, B, C], closing B leaves [A, C] and index 1 gives C;
        // closing C gives min(2, 1) and so B. The successor is shown at this window's geometry
        // before this one closes.
        const int index = int(tabs.indexOf(this));
        tabGroup_->windows.removeAll(QPointer<Window>(this));
        if (tabGroup_->selected == this) {
            const QList<Window*> rest = tabGroup_->live();
            tabGroup_->selected = nullptr;
            if (!rest.isEmpty()) {
                Window* next = rest.at(std::min(index, int(rest.size()) - 1));
                next->setGeometry(geometry());
                tabGroup_->selected = next;
                next->show();
                next->raise();
                next->activateWindow();
            }
        }
        tabGroup_->updateBars();
        tabGroup_.reset();
        updateTabBar();
    }
    QMainWindow::close();
    // The object can outlive its close, and clearing the flag lets a window that is shown again be
    // closed again.
    if (self)
        self->closing_ = false;
}

Responder* Window::firstResponder() const
{
    const QList<Responder*> chain = responderChain();
    return chain.isEmpty() ? nullptr : chain.first();
}

bool Window::makeFirstResponder(Responder* responder)
{
    if (!responder) {
        explicitFirstResponder_ = nullptr;
        if (QWidget* f = focusWidget())
            f->clearFocus();
        return true;
    }
    // A responder attached to a widget becomes first by giving that widget the focus. One without
    // a widget cannot hold the focus, so it is stored and heads responderChain(). The pointer does
    // not clear itself, so its readers check it with Responder::isAlive().
    if (QWidget* w = responder->attachedWidget()) {
        explicitFirstResponder_ = nullptr;
        return makeFirstResponder(w);
    }
    explicitFirstResponder_ = responder;
    return true;
}

bool Window::makeFirstResponder(QWidget* widget)
{
    explicitFirstResponder_ = nullptr;
    if (!widget) {
        if (QWidget* f = focusWidget())
            f->clearFocus();
        return true;
    }
    if (widget->window() != this)
        return false;
    if (widget->focusPolicy() == Qt::NoFocus && widget != this) {
        // A container takes the focus for its first focusable child.
        QWidget* proxy = widget->focusProxy();
        // A focus proxy is preferred; otherwise the first focusable descendant is taken.
        // isVisibleTo() asks whether the child would show if the window did, so this also works
        // before the window is on screen.
        if (!proxy)
            for (QWidget* child : widget->findChildren<QWidget*>())
                if (child->focusPolicy() != Qt::NoFocus && child->isVisibleTo(this)) {
                    proxy = child;
                    break;
                }
        if (!proxy)
            return false;
        widget = proxy;
    }
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

QWidget* Window::firstResponderWidget() const
{
    QWidget* focus = focusWidget();
    // Using the menu bar can move the focus to it. The widget that was focused before is then
    // returned, provided it is still visible in this window, so menu actions keep reaching it.
    if (qobject_cast<QMenuBar*>(focus) && focusBeforeMenuBar_ && focusBeforeMenuBar_->window() == this
        && focusBeforeMenuBar_->isVisible())
        return focusBeforeMenuBar_;
    return focus;
}

namespace {

// The row of an outline that holds the widget, if it lies in one.
QWidget* outlineRowHolding(QWidget* widget)
{
    // A row is a direct child of the outline's viewport, and the viewport is a child of the
    // outline. From a button inside a row, the climb passes the button and stops at the row; a
    // widget outside any outline ends at null.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        auto* outline = parent ? qobject_cast<OutlineView*>(parent->parentWidget()) : nullptr;
        if (outline && parent == outline->viewport())
            return w;
    }
    return nullptr;
}

} // namespace

bool Window::focusNextPrevChild(bool next)
{
    QWidget* start = focusWidget();
    if (!start)
        return QMainWindow::focusNextPrevChild(next);
    QWidget* startRow = outlineRowHolding(start);
    QWidget* w = start;
    // Qt's own walk, with the rows' controls left out unless the walk starts in their row.
    for (int steps = 0; steps < 100000; ++steps) {
        // The focus chain is a ring, so coming back to start means that no candidate was found.
        // The step limit ends the walk even if start is never met again. In both cases Qt's own
        // search decides.
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            break;
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(this) || w->focusProxy()
            || w->window() != this)
            continue;
        // From a field in one row, Tab can reach another control of that row but passes over the
        // controls of the next.
        if (QWidget* row = outlineRowHolding(w); row && row != startRow)
            continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QMainWindow::focusNextPrevChild(next);
}

QWidget* Window::firstResponderWidgetOf(const QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    if (auto* platformWindow = qobject_cast<Window*>(window))
        return platformWindow->firstResponderWidget();
    return window ? window->focusWidget() : nullptr;
}

bool Window::isOrContainsFirstResponder(const QWidget* widget) const
{
    if (!widget)
        return false;
    const QWidget* focus = firstResponderWidget();
    if (!focus && explicitFirstResponder_ && Responder::isAlive(explicitFirstResponder_))
        focus = explicitFirstResponder_->attachedWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

QList<Responder*> Window::responderChain() const
{
    QList<Responder*> chain;
    QSet<const Responder*> seen;
    // Follows nextResponder() and stops at the first responder already in the chain, since its
    // successors were added along with it. This also ends cycles and keeps each responder in one
    // place, the earliest.
    auto add = [&](Responder* r) {
        for (; r && !seen.contains(r); r = r->nextResponder()) {
            seen.insert(r);
            chain.append(r);
        }
    };
    if (explicitFirstResponder_ && Responder::isAlive(explicitFirstResponder_))
        add(explicitFirstResponder_);
    QWidget* focus = firstResponderWidget();
    // The text editing responder is a fallback for a focused widget with no responder of its own,
    // and it comes before the responders of the parent widgets.
    if (focus && Responder::respondersAttachedToWidget(focus).isEmpty())
        if (Responder* text = TextEditingResponder::forWidget(focus))
            add(text);
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        for (Responder* r : Responder::respondersAttachedToWidget(w))
            add(r);
        if (w == this)
            break;
    }
    // Added even when nothing has the focus, so the chain is never empty. The window controller,
    // its document and a delegate that is also a Responder follow, so nearer objects come before
    // the document.
    add(const_cast<Window*>(this));
    if (windowController_) {
        add(windowController_);
        if (Document* document = windowController_->document())
            add(document);
    }
    if (auto* delegateResponder = dynamic_cast<Responder*>(delegate_))
        add(delegateResponder);
    return chain;
}

bool Window::performKeyEquivalent(const Event& event)
{
    for (Responder* r : responderChain()) {
        // The window's own implementation is this method, so asking it would recurse without end.
        // Stopping here also leaves out responders placed after the window, such as its controller
        // and document.
        if (r == this)
            break;
        if (r->performKeyEquivalent(event))
            return true;
    }
    return false;
}

void Window::beginSheet(QWidget* sheet, std::function<void(int)> completion)
{
    if (!sheet)
        return;
    // A sheet already in the queue is not added again, and the new completion is dropped without a
    // call. A sheet that joins others waits until presentNextSheet() reaches it.
    for (const SheetEntry& entry : sheets_)
        if (entry.sheet == sheet)
            return;
    sheets_.append({sheet, std::move(completion), {}});
    if (sheets_.size() == 1)
        presentNextSheet();
}

void Window::presentNextSheet()
{
    // An entry whose widget was deleted can no longer be shown, so its owner gets the abort code
    // and the next entry is tried.
    while (!sheets_.isEmpty() && !sheets_.first().sheet) {
        SheetEntry gone = sheets_.takeFirst();
        if (gone.completion)
            gone.completion(ModalResponseAbort);
    }
    if (sheets_.isEmpty())
        return;
    QWidget* sheet = sheets_.first().sheet;
    if (sheet->parentWidget() != this)
        sheet->setParent(this, Qt::Sheet | Qt::Dialog);
    sheet->setWindowModality(Qt::WindowModal);
    // A dialog ends its sheet through finished(), so accept() gives ModalResponseOK and reject()
    // gives ModalResponseCancel. For other widgets nothing is connected here, and endSheet() has
    // to be called.
    if (auto* dialog = qobject_cast<QDialog*>(sheet)) {
        QPointer<QWidget> guarded(sheet);
        sheets_.first().finished = connect(dialog, &QDialog::finished, this, [this, guarded](int result) {
            if (guarded && attachedSheet() == guarded)
                endSheet(guarded, result == QDialog::Accepted ? ModalResponseOK : ModalResponseCancel);
        });
    }
    post(WindowWillBeginSheetNotification, this);
    sheet->adjustSize();
    QRect r = sheet->frameGeometry();
    // Centred across the window and level with its top. For a window at x 100 that is 800 wide,
    // QRect puts the centre at 499, so a sheet 400 wide starts at 299.
    r.moveTopLeft(QPoint(geometry().center().x() - r.width() / 2, geometry().top()));
    sheet->move(r.topLeft());
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
}

void Window::endSheet(QWidget* sheet, int returnCode)
{
    int index = -1;
    for (int i = 0; i < sheets_.size(); ++i)
        if (sheets_.at(i).sheet == sheet) {
            index = i;
            break;
        }
    if (index < 0)
        return;
    // The entry leaves the queue before its completion runs, so a repeated endSheet() for the same
    // sheet does nothing. Index 0 is the sheet on screen; one that still waits is completed
    // without a hide or a notification.
    SheetEntry entry = sheets_.takeAt(index);
    disconnect(entry.finished);
    if (index == 0) {
        sheet->hide();
        post(WindowDidEndSheetNotification, this);
    }
    QPointer<Window> self(this);
    if (entry.completion)
        entry.completion(returnCode);
    if (self && index == 0)
        presentNextSheet();
}

QWidget* Window::attachedSheet() const
{
    for (const SheetEntry& entry : sheets_)
        if (entry.sheet)
            return entry.sheet;
    return nullptr;
}

Window* Window::sheetParent() const { return parentWidget() ? windowForWidget(parentWidget()) : nullptr; }

void Window::invalidateRestorableState()
{
    // One handler serves all windows; while it is empty, the call does nothing.
    if (invalidationHandler())
        invalidationHandler()(this);
}

void Window::setRestorableStateInvalidationHandler(std::function<void(Window*)> handler)
{
    invalidationHandler() = std::move(handler);
}

UserTabbingPreference Window::userTabbingPreference() { return tabbingPreference; }
void Window::setUserTabbingPreference(UserTabbingPreference preference) { tabbingPreference = preference; }

void Window::addTabbedWindow(Window* window, WindowOrderingMode ordered)
{
    if (!window || window == this)
        return;
    if (window->tabGroup_) {
        if (window->tabGroup_ == tabGroup_)
            return;
        window->tabGroup_->windows.removeAll(QPointer<Window>(window));
        window->tabGroup_->updateBars();
    }
    if (!tabGroup_) {
        tabGroup_ = std::make_shared<WindowTabGroup>();
        tabGroup_->windows.append(this);
        tabGroup_->selected = isVisible() ? this : nullptr;
    }
    const QList<Window*> tabs = tabGroup_->live();
    int at = int(tabs.indexOf(this));
    // Below inserts the tab before this one, other modes after it: in [A, B], adding C to A gives
    // [C, A, B] or [A, C, B].
    at = ordered == WindowOrderingMode::Below ? at : at + 1;
    tabGroup_->windows.insert(std::clamp(at, 0, int(tabGroup_->windows.size())), QPointer<Window>(window));
    window->tabGroup_ = tabGroup_;
    if (!tabGroup_->selected)
        tabGroup_->selected = this;
    window->setGeometry(tabGroup_->selected->geometry());
    selectTab(window);
}

QList<Window*> Window::tabbedWindows() const
{
    // A window without a group counts as its own single tab, so callers can use the list without
    // checking for a group.
    if (!tabGroup_)
        return {const_cast<Window*>(this)};
    return tabGroup_->live();
}

Window* Window::selectedTabWindow() const
{
    if (!tabGroup_)
        return const_cast<Window*>(this);
    return tabGroup_->selected ? tabGroup_->selected.data() : const_cast<Window*>(this);
}

void Window::selectTab(Window* window)
{
    if (!window || !tabbedWindows().contains(window))
        return;
    Window* old = selectedTabWindow();
    if (tabGroup_)
        tabGroup_->selected = window;
    // The new tab takes the geometry only of a visible window. It is shown before the old one is
    // hidden, so there is no moment with neither on screen.
    if (old != window && old && old->isVisible())
        window->setGeometry(old->geometry());
    window->switchingTabs_ = true;
    window->show();
    window->raise();
    window->activateWindow();
    window->switchingTabs_ = false;
    Application::shared()->windowOrderedFront(window);
    if (old && old != window) {
        old->switchingTabs_ = true;
        old->hide();
        old->switchingTabs_ = false;
    }
    if (tabGroup_)
        tabGroup_->updateBars();
}

void Window::moveTabToNewWindow(QObject*)
{
    if (!tabGroup_ || tabGroup_->live().size() < 2)
        return;
    const QRect frame = geometry();
    removeFromTabGroup();
    setGeometry(frame.translated(24, 24));
    makeKeyAndOrderFront();
}

void Window::removeFromTabGroup()
{
    if (!tabGroup_)
        return;
    // tabGroup_ is cleared first so that the final updateTabBar() treats this window as alone,
    // while the local pointer keeps the group alive until the other bars are updated. The
    // successor is picked by index, as in close().
    auto group = std::exchange(tabGroup_, nullptr);
    const int index = int(group->live().indexOf(this));
    group->windows.removeAll(QPointer<Window>(this));
    if (group->selected == this) {
        const QList<Window*> rest = group->live();
        group->selected = nullptr;
        if (!rest.isEmpty()) {
            Window* next = rest.at(std::clamp(index, 0, int(rest.size()) - 1));
            group->selected = next;
            next->setGeometry(geometry());
            next->show();
        }
    }
    group->updateBars();
    updateTabBar();
}

bool Window::isTabBarVisible() const { return tabBar_->isVisible(); }

void Window::toggleTabBar(QObject*)
{
    tabBarForced_ = !tabBarForced_;
    for (Window* w : tabbedWindows()) {
        w->tabBarForced_ = tabBarForced_;
        w->updateTabBar();
    }
}

void Window::updateTabBar()
{
    const QList<Window*> tabs = tabbedWindows();
    // The bar is reused: surplus tabs go from the end, then the texts are rewritten in order, so a
    // bar of three for two windows loses its last tab and relabels the rest. Signals stay blocked
    // because these changes are not the user's choices. Each window has its own bar, with its own
    // tab current.
    const QSignalBlocker blocker(tabBar_);
    while (tabBar_->count() > tabs.size())
        tabBar_->removeTab(tabBar_->count() - 1);
    for (int i = 0; i < tabs.size(); ++i) {
        if (i < tabBar_->count())
            tabBar_->setTabText(i, tabs.at(i)->windowTitle());
        else
            tabBar_->addTab(tabs.at(i)->windowTitle());
    }
    tabBar_->setCurrentIndex(int(tabs.indexOf(this)));
    // With two or more tabs the bar shows in any case; tabBarForced_ matters only for a lone
    // window.
    tabBar_->setVisible(tabs.size() > 1 || tabBarForced_);
}

void Window::joinTabGroupIfWanted()
{
    if (tabGroup_ || tabbingIdentifier_.isEmpty())
        return;
    WindowTabbingMode mode = tabbingMode_;
    Application* app = Application::shared();
    // Only Automatic consults the user's preference, and each case turns it into Preferred or
    // Disallowed; a mode set on the window itself wins. InFullScreen goes by the frontmost window,
    // since this one is not on screen yet.
    if (mode == WindowTabbingMode::Automatic) {
        switch (tabbingPreference) {
        case UserTabbingPreference::Always:
            mode = WindowTabbingMode::Preferred;
            break;
        case UserTabbingPreference::InFullScreen: {
            const QList<Window*> front = app->orderedWindows();
            mode = !front.isEmpty() && front.first()->isFullScreen() ? WindowTabbingMode::Preferred
                                                                     : WindowTabbingMode::Disallowed;
            break;
        }
        case UserTabbingPreference::Manual:
            mode = WindowTabbingMode::Disallowed;
            break;
        }
    }
    if (mode != WindowTabbingMode::Preferred)
        return;
    for (Window* other : app->orderedWindows())
        if (other != this && other->tabbingIdentifier_ == tabbingIdentifier_) {
            // The match may belong to a group, so the new window goes after that group's last tab.
            Window* host = other->selectedTabWindow();
            const QList<Window*> tabs = host->tabbedWindows();
            tabs.last()->addTabbedWindow(this, WindowOrderingMode::Above);
            return;
        }
}

void Window::setShowsMainMenu(bool shows)
{
    showsMainMenu_ = shows;
    installMenuBar();
}

void Window::installMenuBar()
{
    Menu* mainMenu = Application::shared()->mainMenu();
    if (!showsMainMenu_ || !mainMenu) {
        if (menuWidget())
            setMenuWidget(nullptr);
        return;
    }
    // A new bar is built at construction, when the main menu changes and from setShowsMainMenu().
    // setMenuBar() takes ownership of it and schedules the previous bar for deletion.
    auto* bar = new QMenuBar(this);
    // The bar shows the main menu's items; they stay the main menu's.
    for (MenuItem* item : mainMenu->items())
        bar->addAction(item);
    setMenuBar(bar);
}

void Window::addStandardActions()
{
    addActionHandler(QStringLiteral("performClose:"), [this](QObject* sender) { performClose(sender); });
    addActionHandler(QStringLiteral("performMiniaturize:"), [this](QObject*) { showMinimized(); });
    addActionHandler(QStringLiteral("toggleFullScreen:"), [this](QObject* sender) { toggleFullScreen(sender); });
    addActionHandler(QStringLiteral("toggleToolbarShown:"), [this](QObject*) {
        if (toolbar_)
            toolbar_->setShown(!toolbar_->isShown());
    });
    addActionHandler(QStringLiteral("toggleTabBar:"), [this](QObject* sender) { toggleTabBar(sender); });
    addActionHandler(QStringLiteral("selectNextTab:"), [this](QObject*) {
        const QList<Window*> tabs = tabbedWindows();
        if (tabs.size() > 1)
            selectTab(tabs.at((tabs.indexOf(selectedTabWindow()) + 1) % tabs.size()));
    });
    addActionHandler(QStringLiteral("selectPreviousTab:"), [this](QObject*) {
        // Adding the size before the remainder keeps the index from going negative: from index 0
        // of three tabs, (0 + 3 - 1) % 3 gives 2, the last one.
        const QList<Window*> tabs = tabbedWindows();
        if (tabs.size() > 1)
            selectTab(tabs.at((tabs.indexOf(selectedTabWindow()) + tabs.size() - 1) % tabs.size()));
    });
    addActionHandler(QStringLiteral("moveTabToNewWindow:"), [this](QObject* sender) { moveTabToNewWindow(sender); });
    addActionHandler(QStringLiteral("mergeAllWindows:"), [this](QObject*) {
        // Both loops run over copies, so moving windows between groups does not disturb them. The
        // contains() check skips a window that already came over as a tab of another, and an empty
        // tabbing identifier matches nothing. Each added tab becomes the selected one, hence the
        // final selectTab(this).
        for (Window* other : Application::shared()->orderedWindows())
            if (other != this && !tabbedWindows().contains(other) && other->tabbingIdentifier() == tabbingIdentifier()
                && !tabbingIdentifier().isEmpty())
                for (Window* tab : other->tabbedWindows())
                    tabbedWindows().last()->addTabbedWindow(tab, WindowOrderingMode::Above);
        selectTab(this);
    });
    addActionHandler(QStringLiteral("undo:"), [this](QObject*) {
        if (UndoManager* um = undoManager(); um && um->canUndo())
            um->undo();
    });
    addActionHandler(QStringLiteral("redo:"), [this](QObject*) {
        if (UndoManager* um = undoManager(); um && um->canRedo())
            um->redo();
    });
}

bool Window::validateMenuItem(MenuItem* item)
{
    // The result says whether the item is enabled, and the title is set on the way, so the text
    // follows the current state at each validation. The names must match those in
    // addStandardActions(); other actions go to Responder.
    const QString action = item->action();
    if (action == QLatin1String("undo:") || action == QLatin1String("redo:")) {
        UndoManager* um = undoManager();
        const bool undo = action == QLatin1String("undo:");
        item->setTitle(um ? (undo ? um->undoMenuItemTitle() : um->redoMenuItemTitle())
                          : (undo ? UITr::tr("Undo") : UITr::tr("Redo")));
        return um && (undo ? um->canUndo() : um->canRedo());
    }
    if (action == QLatin1String("toggleToolbarShown:")) {
        item->setTitle(toolbar_ && toolbar_->isShown() ? UITr::tr("Hide Toolbar") : UITr::tr("Show Toolbar"));
        return toolbar_ != nullptr;
    }
    if (action == QLatin1String("toggleTabBar:")) {
        item->setTitle(isTabBarVisible() ? UITr::tr("Hide Tab Bar") : UITr::tr("Show Tab Bar"));
        return true;
    }
    if (action == QLatin1String("toggleFullScreen:")) {
        item->setTitle(isFullScreen() ? UITr::tr("Exit Full Screen") : UITr::tr("Enter Full Screen"));
        return true;
    }
    if (action == QLatin1String("selectNextTab:") || action == QLatin1String("selectPreviousTab:")
        || action == QLatin1String("moveTabToNewWindow:"))
        return tabbedWindows().size() > 1;
    return Responder::validateMenuItem(item);
}

void Window::setToolbar(Toolbar* toolbar)
{
    // Setting the same toolbar again must do nothing, or it would be scheduled for deletion and
    // then installed. deleteLater() lets a call that came from one of the old toolbar's items
    // return before the toolbar is destroyed.
    if (toolbar_ == toolbar)
        return;
    if (toolbar_) {
        removeToolBar(toolbar_);
        toolbar_->deleteLater();
    }
    toolbar_ = toolbar;
    if (toolbar) {
        addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->setNeedsValidation();
    }
}

UndoManager* Window::undoManager() const { return delegate_ ? delegate_->windowWillReturnUndoManager(const_cast<Window*>(this)) : nullptr; }

void Window::performDisplayIfNeededBlocks() { RunLoop::performDisplayIfNeededBlocks(); }

bool Window::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        // wasKey_ lets only real changes through, so the reports of gaining and losing key status
        // alternate. Application is told first, before observers and the delegate run.
        if (!wasKey_) {
            wasKey_ = true;
            Application::shared()->windowActivated(this);
            post(WindowDidBecomeKeyNotification, this);
            if (delegate_)
                delegate_->windowDidBecomeKey(this);
        }
        break;
    case QEvent::WindowDeactivate:
        if (wasKey_) {
            wasKey_ = false;
            post(WindowDidResignKeyNotification, this);
            if (delegate_)
                delegate_->windowDidResignKey(this);
        }
        break;
    default:
        break;
    }
    return QMainWindow::event(e);
}

void Window::closeEvent(QCloseEvent* e)
{
    // The event arrives while close() is at work, after the delegate has been told, so it is
    // accepted without asking again.
    if (closing_) {
        e->accept();
        return;
    }
    // The title bar's button (and QWidget::close) ask first, as performClose does.
    e->ignore();
    performClose();
}

void Window::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    post(WindowDidResizeNotification, this);
    if (delegate_)
        delegate_->windowDidResize(this);
}

void Window::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    post(WindowDidMoveNotification, this);
    if (delegate_)
        delegate_->windowDidMove(this);
}

void Window::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange)
        return;
    // Minimising and maximising send the same event type, so the state is compared with the last
    // known one: going from normal to maximised finds false on both sides and stops. Full-screen
    // changes made by the window system are reported too, not just those from toggleFullScreen().
    const bool full = isFullScreen();
    if (full == wasFullScreen_)
        return;
    wasFullScreen_ = full;
    if (!delegate_)
        return;
    if (full)
        delegate_->windowDidEnterFullScreen(this);
    else
        delegate_->windowDidExitFullScreen(this);
}

void Window::hideEvent(QHideEvent* e)
{
    QMainWindow::hideEvent(e);
    // Spontaneous events come from the window system, for instance when the window is minimised;
    // only a hide made by the program is passed on.
    if (!e->spontaneous())
        Application::shared()->windowHidden(this);
}

void Window::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!e->spontaneous())
        Application::shared()->windowOrderedFront(this);
}

void withTabbingMode(Window* window, WindowTabbingMode mode, const std::function<void()>& block)
{
    if (!window) {
        block();
        return;
    }
    const WindowTabbingMode old = window->tabbingMode();
    window->setTabbingMode(mode);
    // The mode takes effect in joinTabGroupIfWanted(), which runs if the block shows the window
    // through makeKeyAndOrderFront(). The block may also destroy the window, so the old mode is
    // put back only if it still exists.
    QPointer<Window> guarded(window);
    block();
    if (guarded)
        guarded->setTabbingMode(old);
}

} // namespace platform
