#pragma once
// The main menu's Status submenu (Edit ▸ Status): the status items for the
// front database window's selection, rebuilt each time the submenu opens,
// sent to a responder the menu owns.

#include "PlatformUI/MenuDescription.h"

#include <QList>
#include <QString>

namespace platform {
class Menu;
} // namespace platform

namespace velloc {

class DocumentWindowController;

namespace TaskContextMenu {

// The object id of the main menu's Status submenu.
inline const QString StatusMenuIdentifier = QStringLiteral("StatusMenu");

// Empties the menu and fills it with the status items for the selection of
// the front database window's active tree (four disabled items without one).
void updateStatusMenu(platform::Menu* menu);
// The main menu's Status submenu: its description (with a separator before
// it; the main menu adds it to Edit), and, once the main menu is built,
// hooking it up so that updateStatusMenu rebuilds it each time it opens.
// Returns the submenu; none when the main menu has no Status submenu.
QList<platform::MenuItemDescription> statusMenuItemDescriptions();
platform::Menu* installStatusMenu(platform::Menu* mainMenu);
// The same for an explicit window controller (tests and callers that know it).
void updateStatusMenuForWindowController(platform::Menu* menu, DocumentWindowController* windowController);

} // namespace TaskContextMenu

} // namespace velloc
