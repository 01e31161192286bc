#include "App/ContentTableView/StatusMainMenu.h"

#include "App/ContentTableView/PlatformTreeControllerMenus.h"
#include "App/ContentTableView/TaskContextMenu.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/DocumentWindowController.h"
#include "App/Tr.h"
#include "PlatformUI/Menu.h"

namespace velloc {

namespace TaskContextMenu {

void updateStatusMenuForWindowController(platform::Menu* menu, DocumentWindowController* windowController)
{
    if (!menu)
        return;
    VLIOutlineViewController* outline = windowController ? windowController->activeOutlineViewController() : nullptr;
    const StatusMenuSelection selection = statusMenuSelectionForTree(outline ? outline->treeController() : nullptr);
    TDOObject* sample = selection.sample;
    menu->removeAllItems();
    menu->setAutoenablesItems(true);
    // The items go to a responder the menu owns, which applies them to the
    // tree's selection (none: no target, and the disabled items stay so).
    // The one of the previous opening goes with it.
    for (PlatformTreeControllerMenuTarget* old :
         menu->findChildren<PlatformTreeControllerMenuTarget*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    platform::Responder* target =
        sample ? new PlatformTreeControllerMenuTarget(nodeMenuContextForOutlineViewController(outline), menu) : nullptr;
    addStatusMenu(sample, menu, selection.usedStatuses, target);
}

void updateStatusMenu(platform::Menu* menu)
{
    updateStatusMenuForWindowController(menu, DocumentWindowController::frontWindowController());
}

namespace {
// Rebuilds the main menu's Status submenu just before it opens.
class StatusMenuDelegate : public platform::MenuDelegate {
public:
    void menuNeedsUpdate(platform::Menu* menu) override { updateStatusMenu(menu); }
};
} // namespace

QList<platform::MenuItemDescription> statusMenuItemDescriptions()
{
    platform::MenuItemDescription status = platform::MenuItemDescription::menu(Tr::tr("Status"), {});
    status.identifier = StatusMenuIdentifier;
    return {platform::MenuItemDescription::separatorItem(), status};
}

namespace {
platform::MenuItem* findItemWithIdentifier(platform::Menu* menu, const QString& identifier)
{
    if (!menu)
        return nullptr;
    for (platform::MenuItem* item : menu->items()) {
        if (item->identifier() == identifier)
            return item;
        if (platform::MenuItem* found = findItemWithIdentifier(item->submenu(), identifier))
            return found;
    }
    return nullptr;
}
} // namespace

platform::Menu* installStatusMenu(platform::Menu* mainMenu)
{
    static StatusMenuDelegate delegate;
    platform::MenuItem* item = findItemWithIdentifier(mainMenu, StatusMenuIdentifier);
    if (!item)
        return nullptr;
    if (!item->submenu())
        item->setSubmenu(new platform::Menu(item->title()));
    platform::Menu* submenu = item->submenu();
    submenu->setDelegate(&delegate);
    // Filled when it opens; until then the four items, disabled.
    updateStatusMenuForWindowController(submenu, nullptr);
    return submenu;
}

} // namespace TaskContextMenu

} // namespace velloc
