#include "TesselAppKit/TAMainMenu.h"

#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/UITr.h"

#include <QHash>
#include <utility>

using platform::MenuItemDescription;

namespace {

struct BarMenu {
    QString identifier;
    const char* title;
};

// Our menus in the order of the bar. Format stands after View, where the
// office applications of the Linux desktop have it.
const QList<BarMenu>& barMenus()
{
    static const QList<BarMenu> menus{
        {TAFileMenuIdentifier, QT_TRANSLATE_NOOP("PlatformUI", "&File")},
        {TAEditMenuIdentifier, QT_TRANSLATE_NOOP("PlatformUI", "&Edit")},
        {TAViewMenuIdentifier, QT_TRANSLATE_NOOP("PlatformUI", "&View")},
        {TAFormatMenuIdentifier, QT_TRANSLATE_NOOP("PlatformUI", "F&ormat")},
        {TAWindowMenuIdentifier, QT_TRANSLATE_NOOP("PlatformUI", "&Window")},
        {TAHelpMenuIdentifier, QT_TRANSLATE_NOOP("PlatformUI", "&Help")},
    };
    return menus;
}

int barOrder(const QString& identifier)
{
    const QList<BarMenu>& menus = barMenus();
    for (int i = 0; i < menus.size(); ++i)
        if (menus.at(i).identifier == identifier)
            return i;
    return -1;
}

// The commands that do not stay in the menu other desktops give them, by
// action (a submenu by its identifier).
const QHash<QString, TAMenuPlacement>& landings()
{
    static const QHash<QString, TAMenuPlacement> table{
        // The application menu. Linux applications have none; its commands
        // go where GNOME and KDE applications have them.
        // About: the last item of Help.
        {QStringLiteral("showAboutPanel:"), {TAHelpMenuIdentifier, 1}},
        // Preferences…: the last item of Edit, the convention for an
        // application without a Settings menu.
        {QStringLiteral("showPreferencesPanel:"), {TAEditMenuIdentifier, 1}},
        // Quit: the last item of File, after Close.
        {QStringLiteral("terminate:"), {TAFileMenuIdentifier, 2}},
        // Updates come from the desktop's software centre; Help shows the way.
        {QStringLiteral("checkForNewVersion:"), {TAHelpMenuIdentifier, 0}},
        // Hiding is the window manager's business here: it hides windows, not
        // applications, and Window ▸ Minimize asks it to. No menu has these.
        {QStringLiteral("hide:"), {}},
        {QStringLiteral("hideOtherApplications:"), {}},
        {QStringLiteral("unhideAllApplications:"), {}},
        // No Linux desktop has a Services menu: what we offer other
        // applications reaches us through the desktop, not through a menu.
        {QStringLiteral("services"), {}},

        // File closes with Close, then Quit.
        {QStringLiteral("performClose:"), {TAFileMenuIdentifier, 1}},
    };
    return table;
}

MenuItemDescription* findMenu(QList<MenuItemDescription>& menus, const QString& identifier, bool makeMissing)
{
    for (MenuItemDescription& menu : menus)
        if (menu.identifier == identifier)
            return &menu;
    const int order = barOrder(identifier);
    if (!makeMissing || order < 0)
        return nullptr;
    // At its place on the bar: after the last of ours that stands before it.
    int at = 0;
    for (int i = 0; i < menus.size(); ++i)
        if (const int other = barOrder(menus.at(i).identifier); other >= 0 && other < order)
            at = i + 1;
    MenuItemDescription menu = MenuItemDescription::menu(platform::UITr::tr(barMenus().at(order).title), {}).withMnemonic();
    menu.identifier = identifier;
    menus.insert(at, menu);
    return &menus[at];
}

int closingRank(const MenuItemDescription& menu, const MenuItemDescription& item)
{
    if (item.separator)
        return 0;
    const TAMenuPlacement placement = TAMenuPlacementForItem(menu.identifier, item);
    return placement.menuIdentifier == menu.identifier ? placement.closingRank : 0;
}

// Where the menu's closing commands start (with the separator before them).
int closingStart(const MenuItemDescription& menu)
{
    const QList<MenuItemDescription>& items = menu.submenu;
    for (int i = 0; i < items.size(); ++i)
        if (closingRank(menu, items.at(i)) > 0)
            return i > 0 && items.at(i - 1).separator ? i - 1 : i;
    return int(items.size());
}

// Inserts `run` at `index`; a closing command right after it is kept apart by a separator.
void insertRun(MenuItemDescription& menu, int index, const QList<MenuItemDescription>& run)
{
    if (run.isEmpty())
        return;
    for (int i = 0; i < run.size(); ++i)
        menu.submenu.insert(index + i, run.at(i));
    const int next = index + int(run.size());
    if (next < menu.submenu.size() && !run.last().separator && closingRank(menu, menu.submenu.at(next)) > 0)
        menu.submenu.insert(next, MenuItemDescription::separatorItem());
}

void insertClosing(MenuItemDescription& menu, const MenuItemDescription& item, int rank)
{
    QList<MenuItemDescription>& items = menu.submenu;
    int at = int(items.size());
    for (int i = 0; i < items.size(); ++i)
        if (closingRank(menu, items.at(i)) > rank) {
            at = i > 0 && items.at(i - 1).separator ? i - 1 : i;
            break;
        }
    QList<MenuItemDescription> run;
    if (at > 0 && !items.at(at - 1).separator)
        run.append(MenuItemDescription::separatorItem());
    run.append(item);
    for (int i = 0; i < run.size(); ++i)
        items.insert(at + i, run.at(i));
    const int next = at + int(run.size());
    if (next < items.size() && !items.at(next).separator)
        items.insert(next, MenuItemDescription::separatorItem());
}

} // namespace

TAMenuPlacement TAMenuPlacementForItem(const QString& fromMenu, const MenuItemDescription& item)
{
    const QString command = item.action.isEmpty() ? item.identifier : item.action;
    if (!command.isEmpty())
        if (const auto landing = landings().constFind(command); landing != landings().constEnd())
            return *landing;
    // File holds the application-wide commands on Linux (Quit among them).
    if (fromMenu == TAApplicationMenuIdentifier)
        return {TAFileMenuIdentifier, 0};
    return {fromMenu, 0};
}

QList<MenuItemDescription> TAStandardMainMenuDescription(const QString& applicationName)
{
    using platform::UITr;
    const unsigned cmd = platform::CommandKeyMask;
    const unsigned cmdShift = platform::CommandKeyMask | platform::ShiftKeyMask;
    const auto item = [](const QString& title, const char* action, const QString& key = {}, unsigned modifiers = platform::CommandKeyMask) {
        return MenuItemDescription::item(title, QString::fromLatin1(action), key, modifiers).withMnemonic();
    };
    const MenuItemDescription separator = MenuItemDescription::separatorItem();
    // The name is no mnemonic mark.
    const QString name = QString(applicationName).replace(QLatin1Char('&'), QStringLiteral("&&"));

    QList<MenuItemDescription> menus;
    for (const QString& identifier : {TAFileMenuIdentifier, TAEditMenuIdentifier, TAViewMenuIdentifier, TAWindowMenuIdentifier,
                                      TAHelpMenuIdentifier})
        findMenu(menus, identifier, true);
    TAAddToMenuDescription(menus, TAApplicationMenuIdentifier, {
        item(UITr::tr("&About %1").arg(name), "showAboutPanel:"),
        item(UITr::tr("Pr&eferences…"), "showPreferencesPanel:", QStringLiteral(",")),
        item(UITr::tr("&Quit"), "terminate:", QStringLiteral("q")),
    });
    TAAddToMenuDescription(menus, TAFileMenuIdentifier, {
        item(UITr::tr("&Close"), "performClose:", QStringLiteral("w")),
    });
    TAAddToMenuDescription(menus, TAEditMenuIdentifier, {
        item(UITr::tr("&Undo"), "undo:", QStringLiteral("z")),
        item(UITr::tr("&Redo"), "redo:", QStringLiteral("z"), cmdShift),
        separator,
        item(UITr::tr("Cu&t"), "cut:", QStringLiteral("x")),
        item(UITr::tr("&Copy"), "copy:", QStringLiteral("c")),
        item(UITr::tr("&Paste"), "paste:", QStringLiteral("v")),
        item(UITr::tr("&Delete"), "delete:"),
        item(UITr::tr("Select &All"), "selectAll:", QStringLiteral("a")),
    });
    TAAddToMenuDescription(menus, TAViewMenuIdentifier, {
        item(UITr::tr("Show &Toolbar"), "toggleToolbarShown:", QStringLiteral("t"), cmd | platform::AlternateKeyMask),
        separator,
        // F11, as every Linux desktop and browser has it (Super combinations belong to the desktop).
        item(UITr::tr("Enter &Full Screen"), "toggleFullScreen:", QString(QChar(char16_t(platform::F1FunctionKey + 10))), 0),
    });
    TAAddToMenuDescription(menus, TAWindowMenuIdentifier, {
        item(UITr::tr("&Minimize"), "performMiniaturize:", QStringLiteral("m")),
        separator,
        item(UITr::tr("Show &Previous Tab"), "selectPreviousTab:", QStringLiteral("{")),
        item(UITr::tr("Show &Next Tab"), "selectNextTab:", QStringLiteral("}")),
        item(UITr::tr("Mo&ve Tab to New Window"), "moveTabToNewWindow:"),
        item(UITr::tr("Mer&ge All Windows"), "mergeAllWindows:"),
        item(UITr::tr("Show Tab &Bar"), "toggleTabBar:"),
    });
    return menus;
}

bool TAAddToMenuDescription(QList<MenuItemDescription>& menus, const QString& fromMenu, const QList<MenuItemDescription>& items)
{
    bool placedAll = true;
    bool separatorPending = false;
    for (const MenuItemDescription& item : items) {
        if (item.separator) {
            separatorPending = true;
            continue;
        }
        const bool separatorBefore = std::exchange(separatorPending, false);
        const TAMenuPlacement placement = TAMenuPlacementForItem(fromMenu, item);
        if (placement.isDropped())
            continue;
        MenuItemDescription* menu = findMenu(menus, placement.menuIdentifier, true);
        if (!menu) {
            placedAll = false;
            continue;
        }
        if (placement.closingRank > 0) {
            insertClosing(*menu, item, placement.closingRank);
            continue;
        }
        const int at = closingStart(*menu);
        QList<MenuItemDescription> run;
        if (separatorBefore && at > 0 && !menu->submenu.at(at - 1).separator)
            run.append(MenuItemDescription::separatorItem());
        run.append(item);
        insertRun(*menu, at, run);
    }
    return placedAll;
}

bool TAInsertIntoMenuDescription(QList<MenuItemDescription>& menus, const QString& menuIdentifier, int index,
                                 const QList<MenuItemDescription>& items)
{
    if (menuIdentifier == TAApplicationMenuIdentifier)
        return TAAddToMenuDescription(menus, menuIdentifier, items);
    MenuItemDescription* menu = findMenu(menus, menuIdentifier, true);
    if (!menu)
        return false;
    if (index < 0 || index > menu->submenu.size())
        index = closingStart(*menu);
    insertRun(*menu, index, items);
    return true;
}

platform::Menu* TAInstallMainMenu(const QList<MenuItemDescription>& menus)
{
    platform::Menu* menu = platform::buildMenu(QString(), menus);
    platform::Application::shared()->setMainMenu(menu);
    return menu;
}
