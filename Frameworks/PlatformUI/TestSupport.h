#pragma once
// Helpers for tests of code built on this layer (header-only: only test
// programs, which link Qt Test, include it). Everything drives the real
// widgets under the offscreen platform: run the event loop, bring a window
// forward, send an action through the chain, press a key equivalent, open a
// menu and read its items, answer alerts.

#include "Platform/RunLoop.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Window.h"

#include <QApplication>
#include <QTest>
#include <functional>

namespace platform::test {

inline bool runUntil(const std::function<bool()>& condition, int timeoutMs = 2000)
{
    return RunLoop::runUntil(condition, timeoutMs);
}
inline void runEventLoop(int ms = 0)
{
    if (ms <= 0)
        QCoreApplication::processEvents();
    else
        RunLoop::runFor(ms);
}

// Shows the window in front and waits until it is the key window.
inline bool makeKey(Window* window, int timeoutMs = 2000)
{
    window->makeKeyAndOrderFront();
    window->activateWindow();
    return runUntil([window] { return window->isKeyWindow(); }, timeoutMs);
}

// A nil-targeted action, as a menu item without a target sends it.
inline bool sendAction(const QString& action, QObject* sender = nullptr)
{
    return Application::shared()->sendAction(action, nullptr, sender);
}

// Presses a key with modifiers (EventModifierFlags) on the focused widget of
// the key window (or on `target`), through Qt's event delivery.
inline void pressKey(const QString& character, unsigned modifierFlags, QWidget* target = nullptr)
{
    QWidget* receiver = target;
    if (!receiver)
        receiver = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!receiver || character.isEmpty())
        return;
    const QChar c = character.at(0);
    int key = qtKeyForCharacter(c);
    Qt::KeyboardModifiers modifiers = qtModifiersFromFlags(modifierFlags);
    if (c.isLetter() && c.isUpper())
        modifiers |= Qt::ShiftModifier;
    QString text = (c.isPrint() && !(modifierFlags & (CommandKeyMask | ControlKeyMask))) ? QString(c) : QString();
    QTest::keyClick(receiver, Qt::Key(key), modifiers);
    Q_UNUSED(text);
}

struct MenuItemState {
    QString title;
    QString action;
    bool enabled = false;
    bool hidden = false;
    bool separator = false;
    ControlState state = ControlState::Off;
    QString keyEquivalent;
    unsigned modifiers = 0;
    bool hasSubmenu = false;
};

inline QList<MenuItemState> itemStates(const Menu* menu)
{
    QList<MenuItemState> states;
    for (MenuItem* item : menu->items())
        states.append({item->title(), item->action(), item->isEnabled(), item->isHidden(), item->isSeparator(),
                       item->state(), item->keyEquivalent(), item->keyEquivalentModifierMask(), item->hasSubmenu()});
    return states;
}

// Opens the menu as a person would (it validates just before it shows), reads
// its items and closes it again.
inline QList<MenuItemState> openMenu(Menu* menu)
{
    QWidget* anchor = QApplication::activeWindow();
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(10, 10)) : QPoint(10, 10);
    menu->popup(at);
    runUntil([menu] { return menu->isVisible(); }, 1000);
    QList<MenuItemState> states = itemStates(menu);
    menu->hide();
    runUntil([menu] { return !menu->isVisible(); }, 1000);
    return states;
}

inline const MenuItemState* findState(const QList<MenuItemState>& states, const QString& action)
{
    for (const MenuItemState& s : states)
        if (s.action == action)
            return &s;
    return nullptr;
}

// Answers every alert presented while it lives. Each presented alert is
// recorded; the answer is the response of the button chosen by `choose`
// (default: the first button).
class AlertResponder {
public:
    struct Presented {
        QString messageText;
        QString informativeText;
        QStringList buttonTitles;
        bool showsSuppressionButton = false;
    };

    AlertResponder()
    {
        Alert::setPresenter([this](Alert& alert, std::function<void(int)> respond) {
            Presented p{alert.messageText(), alert.informativeText(), {}, alert.showsSuppressionButton()};
            for (AlertButton* b : alert.buttons())
                p.buttonTitles.append(b->title());
            presented_.append(p);
            if (beforeAnswer_)
                beforeAnswer_(alert);
            respond(choose_ ? choose_(alert) : AlertFirstButtonReturn);
        });
    }
    ~AlertResponder() { Alert::setPresenter({}); }
    AlertResponder(const AlertResponder&) = delete;
    AlertResponder& operator=(const AlertResponder&) = delete;

    void answerWith(int response) { choose_ = [response](Alert&) { return response; }; }
    void answerWithButtonTitled(const QString& title)
    {
        choose_ = [title](Alert& alert) {
            const QList<AlertButton*> buttons = alert.buttons();
            for (int i = 0; i < buttons.size(); ++i)
                if (buttons.at(i)->title() == title)
                    return AlertFirstButtonReturn + i;
            return AlertFirstButtonReturn;
        };
    }
    void answer(std::function<int(Alert&)> choose) { choose_ = std::move(choose); }
    // Runs on the alert before it is answered (to tick its suppression box, say).
    void beforeAnswer(std::function<void(Alert&)> hook) { beforeAnswer_ = std::move(hook); }

    const QList<Presented>& presented() const { return presented_; }
    int count() const { return int(presented_.size()); }

private:
    std::function<int(Alert&)> choose_;
    std::function<void(Alert&)> beforeAnswer_;
    QList<Presented> presented_;
};

} // namespace platform::test
