#include "TesselAppKit/TAMainMenu.h"

#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/UITr.h"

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
                  D::item(platform::UITr::tr("Quit %1").arg(applicationName), QStringLiteral("terminate:"), QStringLiteral("q")),
              }), QStringLiteral("app")),
        named(D::menu(platform::UITr::tr("File"), {
                  D::item(platform::UITr::tr("Close"), QStringLiteral("performClose:"), QStringLiteral("w")),
              }), QStringLiteral("file")),
        named(D::menu(platform::UITr::tr("Edit"), {
                  D::item(platform::UITr::tr("Undo"), QStringLiteral("undo:"), QStringLiteral("z")),
                  D::item(platform::UITr::tr("Redo"), QStringLiteral("redo:"), QStringLiteral("z"), cmdShift),
                  D::separatorItem(),
                  D::item(platform::UITr::tr("Cut"), QStringLiteral("cut:"), QStringLiteral("x")),
                  D::item(platform::UITr::tr("Copy"), QStringLiteral("copy:"), QStringLiteral("c")),
                  D::item(platform::UITr::tr("Paste"), QStringLiteral("paste:"), QStringLiteral("v")),
                  D::item(platform::UITr::tr("Delete"), QStringLiteral("delete:")),
                  D::item(platform::UITr::tr("Select All"), QStringLiteral("selectAll:"), QStringLiteral("a")),
              }), QStringLiteral("edit")),
        named(D::menu(platform::UITr::tr("View"), {
                  D::item(platform::UITr::tr("Show Toolbar"), QStringLiteral("toggleToolbarShown:"), QStringLiteral("t"), cmd | platform::AlternateKeyMask),
                  D::separatorItem(),
                  D::item(platform::UITr::tr("Enter Full Screen"), QStringLiteral("toggleFullScreen:"), QStringLiteral("f"), cmdCtrl),
              }), QStringLiteral("view")),
        named(D::menu(platform::UITr::tr("Window"), {
                  D::item(platform::UITr::tr("Minimize"), QStringLiteral("performMiniaturize:"), QStringLiteral("m")),
                  D::separatorItem(),
                  D::item(platform::UITr::tr("Show Previous Tab"), QStringLiteral("selectPreviousTab:"), QStringLiteral("{")),
                  D::item(platform::UITr::tr("Show Next Tab"), QStringLiteral("selectNextTab:"), QStringLiteral("}")),
                  D::item(platform::UITr::tr("Move Tab to New Window"), QStringLiteral("moveTabToNewWindow:")),
                  D::item(platform::UITr::tr("Merge All Windows"), QStringLiteral("mergeAllWindows:")),
                  D::item(platform::UITr::tr("Show Tab Bar"), QStringLiteral("toggleTabBar:")),
              }), QStringLiteral("window")),
        named(D::menu(platform::UITr::tr("Help"), {}), QStringLiteral("help")),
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
