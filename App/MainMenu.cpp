#include "MainMenu.h"

#include "App/ContentTableView/StatusMainMenu.h"
#include "App/DocumentSplitViewController.h"
#include "App/DocumentWindowController.h"
#include "App/DocumentWindowNavigationHistory.h"
#include "App/Tr.h"
#include "TesselAppKit/TAMainMenu.h"

namespace velloc {

platform::Menu* installMainMenu()
{
    // The application's name is not translated.
    QList<platform::MenuItemDescription> menus = TAStandardMainMenuDescription(QStringLiteral("Velloc"));
    // The database's own upkeep, in File before Close (validated by the
    // document, so it is off without a database window).
    TAAddToMenuDescription(menus, TAFileMenuIdentifier,
                           {platform::MenuItemDescription::item(Tr::tr("Show in File &Manager"), QStringLiteral("showInFinder:")).withMnemonic(),
                            platform::MenuItemDescription::item(Tr::tr("&Rebuild Database…"), QStringLiteral("rebuildAndReopen:")).withMnemonic()});
    // A developer's command: a copy without the owner's text, to look at a
    // database that misbehaves.
    TAAddToMenuDescription(menus, TAHelpMenuIdentifier,
                           {platform::MenuItemDescription::separatorItem(),
                            platform::MenuItemDescription::item(Tr::tr("Save Anonymized Copy of Database…"), QStringLiteral("runAnonymizer:"))});
    // The adding commands open File; flagging, skipping and reviewing the
    // selection go to Edit; the window's view commands fill View: the
    // perspectives (Ctrl+1…), the panes, Focus and the pane to type in, then
    // Back and Forward.
    TAInsertIntoMenuDescription(menus, TAFileMenuIdentifier, 0, DocumentWindowController::addingMenuItemDescriptions());
    TAAddToMenuDescription(menus, TAEditMenuIdentifier, DocumentWindowController::editCommandMenuItemDescriptions());
    TAAddToMenuDescription(menus, TAEditMenuIdentifier, TaskContextMenu::statusMenuItemDescriptions());
    QList<platform::MenuItemDescription> view = DocumentWindowController::perspectiveMenuItemDescriptions();
    view.append(platform::MenuItemDescription::separatorItem());
    view.append(DocumentSplitViewController::paneMenuItemDescriptions());
    view.append(DocumentWindowController::viewCommandMenuItemDescriptions());
    TAAddToMenuDescription(menus, TAViewMenuIdentifier, view);
    addNavigationMenuItems(menus);
    // Organize, after Edit: what rearranges the outline's rows.
    platform::MenuItemDescription organize
        = platform::MenuItemDescription::menu(Tr::tr("&Organize"), DocumentWindowController::organizeMenuItemDescriptions())
              .withMnemonic();
    organize.identifier = OrganizeMenuIdentifier;
    qsizetype at = menus.size();
    for (qsizetype i = 0; i < menus.size(); ++i)
        if (menus.at(i).identifier == TAEditMenuIdentifier)
            at = i + 1;
    menus.insert(at, organize);
    platform::Menu* mainMenu = TAInstallMainMenu(menus);
    // The selection's status (in Edit), rebuilt each time it opens.
    TaskContextMenu::installStatusMenu(mainMenu);
    return mainMenu;
}

} // namespace velloc
