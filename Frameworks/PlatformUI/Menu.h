#pragma once
// Menus and menu items over QMenu / QAction. Items carry the action name they
// send up the responder chain, an optional explicit target, a tag, a
// represented object, a key equivalent with its modifier mask, an on/off/mixed
// state and a hidden flag. A menu validates its items through the chain just
// before it opens; the main menu also validates the item whose key equivalent
// is pressed.
//
// Key equivalents are matched by us, not by Qt's shortcut map, so that a
// disabled or unanswered action never fires and validation runs first. The
// key equivalent is shown in the item's text after a tab. An item may have a
// mnemonic, the underlined letter that Alt (on the menu bar) or the letter
// alone (in an open menu) chooses, as desktop menus have.

#include "PlatformUI/Event.h"
#include "PlatformUI/Responder.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QVariant>

namespace platform {

class Menu;

class MenuItem : public QAction, public UserInterfaceItem {
    Q_OBJECT
public:
    explicit MenuItem(const QString& title = {}, const QString& action = {}, const QString& keyEquivalent = {},
                      QObject* parent = nullptr);
    ~MenuItem() override;
    static MenuItem* separatorItem();

    // The title as a person reads it: never with mnemonic marks, and an "&"
    // in it is shown as one.
    QString title() const { return title_; }
    // A new title keeps the mnemonic: on the same letter where it still
    // stands there, else on the first place the letter appears (none while
    // it does not), so that "&Undo" validated to "Undo Typing" keeps its U.
    void setTitle(const QString& title);
    // A title marking its mnemonic as desktop menus do: "&File", "Select &All";
    // "&&" is an ampersand. Without a mark the item has no mnemonic.
    void setTitleWithMnemonic(const QString& markedTitle);
    // The mnemonic's letter (null when none).
    QChar mnemonic() const { return mnemonic_; }

    QString action() const override { return action_; }
    void setAction(const QString& action) { action_ = action; }
    // An explicit target; none sends the action up the responder chain.
    Responder* target() const { return Responder::isAlive(target_) ? target_ : nullptr; }
    void setTarget(Responder* target) { target_ = target; }

    int tag() const override { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    QVariant representedObject() const { return representedObject_; }
    void setRepresentedObject(const QVariant& object) { representedObject_ = object; }
    QString identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }

    // "n" is Command-n; "N" Command-Shift-n. The mask defaults to Command.
    QString keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(const QString& keyEquivalent);
    unsigned keyEquivalentModifierMask() const { return keyEquivalentModifierMask_; }
    void setKeyEquivalentModifierMask(unsigned mask);
    bool matchesKeyEquivalent(const Event& event) const;

    ControlState state() const { return state_; }
    void setState(ControlState state);

    bool isHidden() const { return !isVisible(); }
    void setHidden(bool hidden) { setVisible(!hidden); }
    bool isSeparatorItem() const { return isSeparator(); }

    Menu* submenu() const { return submenu_; }
    // The item owns its submenu.
    void setSubmenu(Menu* submenu);
    bool hasSubmenu() const { return submenu_ != nullptr; }
    // The menu holding this item, if any.
    Menu* parentMenu() const;

private:
    void updateText();
    void send();

    QString title_;
    QChar mnemonic_;
    int mnemonicIndex_ = -1; // where in title_ the mnemonic is shown; -1: nowhere
    QString action_;
    Responder* target_ = nullptr;
    int tag_ = 0;
    QVariant representedObject_;
    QString identifier_;
    QString keyEquivalent_;
    unsigned keyEquivalentModifierMask_ = CommandKeyMask;
    ControlState state_ = ControlState::Off;
    QPointer<Menu> submenu_;
};

class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    virtual void menuNeedsUpdate(Menu*) {}
    virtual void menuWillOpen(Menu*) {}
    virtual void menuDidClose(Menu*) {}
};

class Menu : public QMenu {
    Q_OBJECT
public:
    explicit Menu(const QString& title = {}, QWidget* parent = nullptr);
    ~Menu() override;

    QList<MenuItem*> items() const;
    int numberOfItems() const { return int(items().size()); }
    MenuItem* itemAtIndex(int index) const;
    int indexOfItem(const MenuItem* item) const;
    int indexOfItemWithAction(const QString& action) const;
    int indexOfItemWithTag(int tag) const;
    MenuItem* itemWithTag(int tag) const;
    MenuItem* itemWithTitle(const QString& title) const;
    MenuItem* itemWithAction(const QString& action) const; // this menu only
    // Searches submenus too.
    MenuItem* findItemWithAction(const QString& action) const;

    // The menu takes the item (moving it out of any menu that holds it).
    MenuItem* addItem(MenuItem* item);
    MenuItem* addItem(const QString& title, const QString& action = {}, const QString& keyEquivalent = {});
    // Does nothing for a null item.
    void addItemAllowingNil(MenuItem* item);
    MenuItem* insertItem(MenuItem* item, int index);
    // Adds a separator unless the menu is empty or already ends with one.
    void addSeparatorIfNeeded();
    // Removes and destroys the item.
    void removeItem(MenuItem* item);
    void removeItemAtIndex(int index);
    void removeAllItems();
    // Removes (and destroys) every item that validation left disabled.
    void removeDisabledItems();

    MenuDelegate* delegate() const { return delegate_; }
    void setDelegate(MenuDelegate* delegate) { delegate_ = delegate; }
    bool autoenablesItems() const { return autoenablesItems_; }
    void setAutoenablesItems(bool autoenables) { autoenablesItems_ = autoenables; }

    // Validates every item through the chain (when autoenabling), then hides
    // separators that would lead, trail or double.
    void update();
    // The key equivalent's item, validated; sends its action when enabled.
    bool performKeyEquivalent(const Event& event);

    // Contextual menus: validated, then shown at a point of a view (with
    // `item` under the pointer when given).
    void popUpMenuPositioningItem(MenuItem* item, const QPoint& location, QWidget* view);
    static void popUpContextMenu(Menu* menu, const Event& event, QWidget* view);

    Menu* supermenu() const;

signals:
    void itemsChanged();

protected:
    void actionEvent(QActionEvent* event) override;

private:
    void willShow();
    void tidySeparators();

    friend class MenuItem;
    MenuDelegate* delegate_ = nullptr;
    bool autoenablesItems_ = true;
    QPointer<MenuItem> superitem_;
};

} // namespace platform
