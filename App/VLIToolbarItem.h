#pragma once
// The document window's toolbar item. A button item (one the toolbar shows as
// a button, or whose view is a button) is validated through the same
// responder chain and validation calls the menus use, starting at the first
// responder of the button's own window, so a window in the background
// validates against its own panes rather than the key window's. Its menu form
// (what the overflow menu shows) performs the item's action.
//
// Validation of a button item:
//  - without an action, the item and its button are disabled;
//  - with an explicit target, that target alone decides (the chain is not
//    searched);
//  - otherwise the first responder of the button's window's chain that
//    implements the action decides (then the application, its delegate and
//    the document controller);
//  - an action nobody implements disables the item, as it does a menu item:
//    a button that would do nothing is never offered.

#include "PlatformUI/Toolbar.h"

#include <functional>

class QAbstractButton;

namespace platform {
class Menu;
class Responder;
}

namespace velloc {

class VLIToolbarItem : public platform::ToolbarItem {
    Q_OBJECT
public:
    explicit VLIToolbarItem(const QString& itemIdentifier, QObject* parent = nullptr);

    // Takes over a configured item's texts, image, action, target and tag.
    void takeAttributesFromItem(const platform::ToolbarItem* item);

    // A button item: no view of its own (the toolbar shows it as a button) or
    // a button as its view.
    bool isButtonItem() const;
    // The button showing the item in its toolbar (the view, or the toolbar's
    // own button for the item); none while it is in no toolbar.
    QAbstractButton* button() const;
    // The toolbar the item is in (for a group's subitem, the group's).
    platform::Toolbar* owningToolbar() const;

    void validate() override;
    // The button validation; sets and answers the enabled state.
    bool validateButton();

    // The platform's menu form, completed when the item can act (it is in a
    // toolbar that is in a window): the item's action and target, enabled.
    // An item with a submenu factory offers that menu instead.
    platform::MenuItem* menuFormRepresentation() const override;
    using SubmenuFactory = std::function<platform::Menu*()>;
    void setMenuFormSubmenuFactory(SubmenuFactory factory) { submenuFactory_ = std::move(factory); }

private:
    platform::Responder* validatorForAction(const QString& action) const;
    void setItemAndButtonEnabled(bool enabled);

    SubmenuFactory submenuFactory_;
};

} // namespace velloc
