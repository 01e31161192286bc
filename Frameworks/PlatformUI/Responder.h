#pragma once
// The responder chain: objects that answer named actions ("addTask:",
// "indent:") and validate the items that send them.
//
// A window's chain runs from its first responder (the focused widget, or an
// explicit one) up through the responders attached to the widgets that contain
// it (views, then their view controllers), the window, its window controller,
// the document, the application, the application's delegate and the document
// controller. Any responder may insert others after itself with
// setNextResponder(). A nil-targeted action goes to the first responder in the
// chain that answers it; validation asks that same responder.

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace platform {

class Event;
class MenuItem;
class ToolbarItem;

enum class ControlState { Off = 0, On = 1, Mixed = -1 };

// Anything validated against the chain: menu items, toolbar items, buttons.
class UserInterfaceItem {
public:
    virtual ~UserInterfaceItem() = default;
    virtual QString action() const = 0;
    virtual int tag() const = 0;
};

class Responder {
public:
    using ActionHandler = std::function<void(QObject* sender)>;

    Responder();
    virtual ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // The responder inserted after this one, if any (it must outlive its use;
    // a destroyed one drops out of every chain).
    Responder* nextResponder() const;
    void setNextResponder(Responder* next);

    // Whether this responder implements `action`. The default answers the
    // handlers registered with addAction().
    virtual bool respondsToAction(const QString& action) const;
    // Performs `action` when this responder implements it; false otherwise.
    virtual bool performAction(const QString& action, QObject* sender);
    // This responder or, failing it, the next ones in its inserted chain.
    bool tryToPerform(const QString& action, QObject* sender);
    // An object that answers `action` on behalf of this responder (asked when
    // this responder does not answer it itself).
    virtual Responder* supplementalTargetForAction(const QString& action, QObject* sender);

    // Validation. The menu and toolbar forms default to the general one, which
    // defaults to enabled.
    virtual bool validateMenuItem(MenuItem* item);
    virtual bool validateToolbarItem(ToolbarItem* item);
    virtual bool validateUserInterfaceItem(UserInterfaceItem* item);

    // A command of the text system or of a key binding ("insertNewline:",
    // "toggleEditing:"): performed here or by the first responder of the chain
    // that answers it; nobody answering beeps.
    virtual void doCommandBySelector(const QString& action);

    virtual bool acceptsFirstResponder() const { return false; }
    // A key equivalent offered to the views of the key window before the main
    // menu; true when handled.
    virtual bool performKeyEquivalent(const Event& event);

    // For diagnostics and tests.
    virtual QString responderName() const;

    // Binds this responder to a widget, so that a focused widget inside it puts
    // it in the chain. A widget may carry several (a view, then its controller).
    void attachToWidget(QWidget* widget);
    QWidget* attachedWidget() const { return attachedWidget_; }
    static QList<Responder*> respondersAttachedToWidget(const QWidget* widget);

    static bool isAlive(const Responder* responder);

protected:
    void addActionHandler(const QString& action, ActionHandler handler);
    void removeActionHandler(const QString& action);

private:
    Responder* next_ = nullptr;
    QHash<QString, ActionHandler> actions_;
    QWidget* attachedWidget_ = nullptr;
};

// Walks `chain` for the target of `action`: the first responder that answers
// it, or the supplemental target one of them names.
Responder* targetInChain(const QList<Responder*>& chain, const QString& action, QObject* sender);

} // namespace platform
