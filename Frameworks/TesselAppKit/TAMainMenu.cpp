#include "TesselAppKit/TAMainMenu.h"

#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"

using platform::MenuItemDescription;

namespace {

MenuItemDescription named(MenuItemDescription menu, const QString& identifier)
{
    menu.identifier = identifier;
    return menu;
}

} // namespace

QList<MenuItemDescription> TAStandardMainMenuDescription(const QString& applicationName)
{
    using D = MenuItemDescription;
    const unsigned cmd = platform::CommandKeyMask;
    const unsigned cmdShift = platform::CommandKeyMask | platform::ShiftKeyMask;
    const unsigned cmdCtrl = platform::CommandKeyMask | platform::ControlKeyMask;
    return {
        named(D::menu(applicationName, {
                  D::item(QStringLiteral("Quit %1").arg(applicationName), QStringLiteral("terminate:"), QStringLiteral("q")),
              }), QStringLiteral("app")),
        named(D::menu(QStringLiteral("File"), {
                  D::item(QStringLiteral("Close"), QStringLiteral("performClose:"), QStringLiteral("w")),
              }), QStringLiteral("file")),
        named(D::menu(QStringLiteral("Edit"), {
                  D::item(QStringLiteral("Undo"), QStringLiteral("undo:"), QStringLiteral("z")),
                  D::item(QStringLiteral("Redo"), QStringLiteral("redo:"), QStringLiteral("z"), cmdShift),
                  D::separatorItem(),
                  D::item(QStringLiteral("Cut"), QStringLiteral("cut:"), QStringLiteral("x")),
                  D::item(QStringLiteral("Copy"), QStringLiteral("copy:"), QStringLiteral("c")),
                  D::item(QStringLiteral("Paste"), QStringLiteral("paste:"), QStringLiteral("v")),
                  D::item(QStringLiteral("Delete"), QStringLiteral("delete:")),
                  D::item(QStringLiteral("Select All"), QStringLiteral("selectAll:"), QStringLiteral("a")),
              }), QStringLiteral("edit")),
        named(D::menu(QStringLiteral("View"), {
                  D::item(QStringLiteral("Show Toolbar"), QStringLiteral("toggleToolbarShown:"), QStringLiteral("t"), cmd | platform::AlternateKeyMask),
                  D::separatorItem(),
                  D::item(QStringLiteral("Enter Full Screen"), QStringLiteral("toggleFullScreen:"), QStringLiteral("f"), cmdCtrl),
              }), QStringLiteral("view")),
        named(D::menu(QStringLiteral("Window"), {
                  D::item(QStringLiteral("Minimize"), QStringLiteral("performMiniaturize:"), QStringLiteral("m")),
                  D::separatorItem(),
                  D::item(QStringLiteral("Show Previous Tab"), QStringLiteral("selectPreviousTab:"), QStringLiteral("{")),
                  D::item(QStringLiteral("Show Next Tab"), QStringLiteral("selectNextTab:"), QStringLiteral("}")),
                  D::item(QStringLiteral("Move Tab to New Window"), QStringLiteral("moveTabToNewWindow:")),
                  D::item(QStringLiteral("Merge All Windows"), QStringLiteral("mergeAllWindows:")),
                  D::item(QStringLiteral("Show Tab Bar"), QStringLiteral("toggleTabBar:")),
              }), QStringLiteral("window")),
        named(D::menu(QStringLiteral("Help"), {}), QStringLiteral("help")),
    };
}

bool TAInsertIntoMenuDescription(QList<MenuItemDescription>& menus, const QString& menuIdentifier, int index,
                                 const QList<MenuItemDescription>& items)
{
    for (MenuItemDescription& menu : menus) {
        if (menu.identifier != menuIdentifier)
            continue;
        if (index < 0 || index > menu.submenu.size())
            index = int(menu.submenu.size());
        for (int i = 0; i < items.size(); ++i)
            menu.submenu.insert(index + i, items.at(i));
        return true;
    }
    return false;
}

platform::Menu* TAInstallMainMenu(const QList<MenuItemDescription>& menus)
{
    platform::Menu* menu = platform::buildMenu(QString(), menus);
    platform::Application::shared()->setMainMenu(menu);
    return menu;
}
