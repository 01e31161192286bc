#pragma once
// Menus built from a description: titles, action names, key equivalents with
// modifier masks, tags, represented objects, identifiers and submenus. The
// main menu of the application is one such description, given in code or as
// JSON:
//
//   [{"title": "File", "submenu": [
//       {"title": "New Window", "action": "openInNewWindow:", "key": "n"},
//       {"separator": true},
//       {"title": "Close", "action": "performClose:", "key": "w"}]}]
//
// "modifiers" lists any of "command", "shift", "option", "control" (default
// ["command"] when there is a key); "tag", "representedObject", "identifier"
// and "hidden" are optional. With "mnemonic": true the title marks its
// mnemonic with "&" ("&File"; "&&" is an ampersand); otherwise an "&" in a
// title is only an ampersand.

#include "Platform/Error.h"
#include "PlatformUI/Event.h"

#include <QList>
#include <QVariant>
#include <optional>

namespace platform {

class Menu;

struct MenuItemDescription {
    QString title;
    QString action;
    QString keyEquivalent;
    unsigned modifiers = CommandKeyMask;
    int tag = 0;
    QVariant representedObject;
    QString identifier;
    bool separator = false;
    bool hidden = false;
    // The title marks the item's mnemonic (MenuItem::setTitleWithMnemonic).
    bool titleMarksMnemonic = false;
    bool hasSubmenu = false;
    QList<MenuItemDescription> submenu;

    static MenuItemDescription item(const QString& title, const QString& action, const QString& key = {},
                                    unsigned modifiers = CommandKeyMask);
    static MenuItemDescription separatorItem();
    static MenuItemDescription menu(const QString& title, const QList<MenuItemDescription>& items);
    // The same description, its title read as marking the mnemonic.
    MenuItemDescription withMnemonic() const;
};

// A new menu (the caller owns it).
Menu* buildMenu(const QString& title, const QList<MenuItemDescription>& items);
// The JSON form above; malformed text or entries give nullopt and an error.
std::optional<QList<MenuItemDescription>> menuDescriptionFromJson(const QByteArray& json, Error* outError = nullptr);

} // namespace platform
