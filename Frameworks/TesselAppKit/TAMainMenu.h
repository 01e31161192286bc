#pragma once
// The main menu: the menus every window's menu bar shows, laid out as Linux
// desktop applications lay theirs out. There is no application menu: File
// ends with Close and Quit, Edit with Preferences…, Help with About; then
// View, Window and, once something is formatted, Format. Menu and item titles
// carry mnemonics (&File, Select &All).
//
// Commands are often spoken of by the menu other desktops put them in (the
// application menu above all). TAMenuPlacementForItem is the one table that
// says where each lands on our bar; TAAddToMenuDescription adds commands
// through it, so that what later work adds is where a Linux user looks.

#include "PlatformUI/MenuDescription.h"

// The menus of our bar, in the order the bar shows them.
inline const QString TAFileMenuIdentifier = QStringLiteral("file");
inline const QString TAEditMenuIdentifier = QStringLiteral("edit");
inline const QString TAViewMenuIdentifier = QStringLiteral("view");
inline const QString TAFormatMenuIdentifier = QStringLiteral("format");
inline const QString TAWindowMenuIdentifier = QStringLiteral("window");
inline const QString TAHelpMenuIdentifier = QStringLiteral("help");
// The application menu of other desktops: where commands may come from,
// never a menu of ours.
inline const QString TAApplicationMenuIdentifier = QStringLiteral("app");

// Where a command lands on our menu bar.
struct TAMenuPlacement {
    // The menu it lands in; empty when the Linux desktop has no place for it.
    QString menuIdentifier;
    // 0: with the menu's other commands. Otherwise one of the commands that
    // close the menu, in this order after all others, each after a separator
    // (File: Close 1, Quit 2; Edit: Preferences 1; Help: About 1).
    int closingRank = 0;

    bool isDropped() const { return menuIdentifier.isEmpty(); }
    bool operator==(const TAMenuPlacement&) const = default;
};

// Where `item`, which other desktops put in `fromMenu`, lands on ours. The
// item is named by its action (a submenu without one by its identifier, e.g.
// "services"). Commands the table does not name stay in their menu (the
// application menu's go to File); a Format menu is made when needed.
TAMenuPlacement TAMenuPlacementForItem(const QString& fromMenu, const platform::MenuItemDescription& item);

// The standard menus: File (Close, Quit), Edit (Undo, Redo, Cut, Copy, Paste,
// Delete, Select All, Preferences…), View (toolbar, full screen), Window
// (minimise, tab commands), Help (About `applicationName`). Menus are found
// by the identifiers above.
QList<platform::MenuItemDescription> TAStandardMainMenuDescription(const QString& applicationName);

// Adds `items`, which other desktops put in `fromMenu`, where
// TAMenuPlacementForItem puts them, keeping their order. A separator goes
// with the item after it (and not before a closing or dropped one). Returns
// false when an item's menu is none of ours.
bool TAAddToMenuDescription(QList<platform::MenuItemDescription>& menus, const QString& fromMenu,
                            const QList<platform::MenuItemDescription>& items);

// Inserts `items` into our menu with `menuIdentifier`, at `index`; out of
// range, before the menu's closing commands. The application menu's items go
// through TAAddToMenuDescription instead (the index is not used). Returns
// false when there is no such menu.
bool TAInsertIntoMenuDescription(QList<platform::MenuItemDescription>& menus, const QString& menuIdentifier, int index,
                                 const QList<platform::MenuItemDescription>& items);

// Builds the description and makes it the application's main menu; every
// window's menu bar shows it from then on.
platform::Menu* TAInstallMainMenu(const QList<platform::MenuItemDescription>& menus);
