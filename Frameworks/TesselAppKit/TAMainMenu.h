#pragma once
// The main menu: the standard menus every window's menu bar shows (application,
// File, Edit, View, Window, Help) with the platform's actions, to which the
// application adds its own commands before installing the menu.

#include "PlatformUI/MenuDescription.h"

// The standard menus: application (Quit), File (New Window, Close), Edit (Undo,
// Redo, Cut, Copy, Paste, Delete, Select All), View (toolbar, tab bar, full
// screen), Window (minimise, tab commands), Help. Menus are found by their
// identifier ("app", "file", "edit", "view", "window", "help").
QList<platform::MenuItemDescription> TAStandardMainMenuDescription(const QString& applicationName);

// Inserts `items` into the standard menu with `menuIdentifier`, at `index`
// (appended when out of range). Returns false when there is no such menu.
bool TAInsertIntoMenuDescription(QList<platform::MenuItemDescription>& menus, const QString& menuIdentifier, int index,
                                 const QList<platform::MenuItemDescription>& items);

// Builds the description and makes it the application's main menu; every
// window's menu bar shows it from then on.
platform::Menu* TAInstallMainMenu(const QList<platform::MenuItemDescription>& menus);
