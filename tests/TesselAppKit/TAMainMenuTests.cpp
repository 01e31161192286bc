// The standard main menu on every window's menu bar, laid out as Linux
// applications lay theirs out, driven through the bar a person sees: its
// menus, their items, mnemonics and keys. And the one table that puts the
// commands other desktops keep in their application menu where they belong.

#include "TesselAppKit/TAMainMenu.h"

#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// One item as the bar shows it: the text with its mnemonic mark, the action
// and the shortcut shown after it; "-" is a separator.
struct Row {
    QString text;
    QString action;
    QString shortcut;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << '{' << row.text.toStdString() << ", " << row.action.toStdString() << ", " << row.shortcut.toStdString() << '}';
}

const Row separator{QStringLiteral("-"), {}, {}};

QList<Row> rowsOf(Menu* menu)
{
    QList<Row> rows;
    for (MenuItem* item : menu->items()) {
        if (item->isSeparator()) {
            rows.append(separator);
            continue;
        }
        rows.append({item->text().section(QLatin1Char('\t'), 0, 0), item->action(), item->text().section(QLatin1Char('\t'), 1)});
        // What the person reads and what code asks for are the same words.
        EXPECT_EQ(item->title(), QString(rows.last().text).remove(QLatin1Char('&')));
    }
    return rows;
}

MenuItem* barItem(Window& window, const QString& title)
{
    for (QAction* action : window.menuBar()->actions())
        if (auto* item = static_cast<MenuItem*>(action); item->title() == title)
            return item;
    return nullptr;
}

class TAMainMenuTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Application::shared()->setTerminateHandler({});
        Application::shared()->setMainMenu(nullptr);
    }
};

TEST_F(TAMainMenuTest, TheBarHasNoApplicationMenuAndEachCommandStandsWhereLinuxPutsIt)
{
    TAInstallMainMenu(TAStandardMainMenuDescription(QStringLiteral("Velloc")));
    Window window;
    auto* field = new QLineEdit;
    window.setContentView(field);
    ASSERT_TRUE(test::makeKey(&window));
    ASSERT_TRUE(window.menuBar());

    QStringList bar;
    for (QAction* a : window.menuBar()->actions())
        bar.append(a->text());
    EXPECT_EQ(bar, (QStringList{"&File", "&Edit", "&View", "&Window", "&Help"}));

    const struct {
        QString menu;
        QList<Row> rows;
    } expected[] = {
        {"File", {{"&Close", "performClose:", "Ctrl+W"}, separator, {"&Quit", "terminate:", "Ctrl+Q"}}},
        {"Edit", {{"&Undo", "undo:", "Ctrl+Z"}, {"&Redo", "redo:", "Ctrl+Shift+Z"}, separator,
                  {"Cu&t", "cut:", "Ctrl+X"}, {"&Copy", "copy:", "Ctrl+C"}, {"&Paste", "paste:", "Ctrl+V"},
                  {"&Delete", "delete:", ""}, {"Select &All", "selectAll:", "Ctrl+A"}, separator,
                  {"Pr&eferences…", "showPreferencesPanel:", "Ctrl+,"}}},
        {"View", {{"Show &Toolbar", "toggleToolbarShown:", "Ctrl+Alt+T"}, separator,
                  {"Enter &Full Screen", "toggleFullScreen:", "F11"}}},
        {"Window", {{"&Minimize", "performMiniaturize:", "Ctrl+M"}, separator,
                    {"Show &Previous Tab", "selectPreviousTab:", "Ctrl+Shift+["},
                    {"Show &Next Tab", "selectNextTab:", "Ctrl+Shift+]"},
                    {"Mo&ve Tab to New Window", "moveTabToNewWindow:", ""}, {"Mer&ge All Windows", "mergeAllWindows:", ""},
                    {"Show Tab &Bar", "toggleTabBar:", ""}}},
        {"Help", {{"&About Velloc", "showAboutPanel:", ""}}},
    };
    for (const auto& menu : expected) {
        MenuItem* item = barItem(window, menu.menu);
        ASSERT_TRUE(item && item->submenu()) << qPrintable(menu.menu);
        EXPECT_EQ(rowsOf(item->submenu()), menu.rows) << qPrintable(menu.menu);
    }

    // Opened, each menu asks the chain: a text field with typed, selected
    // text answers the Edit menu, the window its own commands, the
    // application Quit; About and Preferences wait for whoever shows them.
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Buy milk"));
    field->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("bread"));
    const QHash<QString, bool> enabled{
        {"performClose:", true}, {"terminate:", true},
        {"undo:", true}, {"redo:", false}, {"cut:", true}, {"copy:", true}, {"paste:", true}, {"delete:", true},
        {"selectAll:", true}, {"showPreferencesPanel:", false},
        {"toggleToolbarShown:", false}, {"toggleFullScreen:", true},
        {"performMiniaturize:", true}, {"selectPreviousTab:", false}, {"selectNextTab:", false},
        {"moveTabToNewWindow:", false}, {"mergeAllWindows:", true}, {"toggleTabBar:", true},
        {"showAboutPanel:", false},
    };
    int validated = 0;
    for (const auto& menu : expected)
        for (const test::MenuItemState& state : test::openMenu(barItem(window, menu.menu)->submenu())) {
            if (state.separator)
                continue;
            ASSERT_TRUE(enabled.contains(state.action)) << qPrintable(state.action);
            EXPECT_EQ(state.enabled, enabled.value(state.action)) << qPrintable(state.action);
            ++validated;
        }
    EXPECT_EQ(validated, enabled.size());
}

TEST_F(TAMainMenuTest, QuitFromFileByMouseOrCtrlQEndsTheApplicationAndAltOpensMenus)
{
    QList<MenuItemDescription> menus = TAStandardMainMenuDescription(QStringLiteral("Velloc"));
    ASSERT_TRUE(TAInsertIntoMenuDescription(menus, TAFileMenuIdentifier, 0,
                                            {MenuItemDescription::item(QStringLiteral("New Window"), QStringLiteral("openInNewWindow:"), QStringLiteral("n")),
                                             MenuItemDescription::separatorItem()}));
    EXPECT_FALSE(TAInsertIntoMenuDescription(menus, QStringLiteral("nonexistent"), 0, {}));
    Menu* mainMenu = TAInstallMainMenu(menus);
    EXPECT_EQ(Application::shared()->mainMenu(), mainMenu);

    Window window;
    auto* field = new QLineEdit;
    window.setContentView(field);
    Window panel;
    panel.setShowsMainMenu(false);
    ASSERT_TRUE(test::makeKey(&window));
    EXPECT_EQ(panel.menuWidget(), nullptr);
    int exits = 0;
    Application::shared()->setTerminateHandler([&](int) { ++exits; });

    MenuItem* fileItem = barItem(window, QStringLiteral("File"));
    ASSERT_TRUE(fileItem);
    Menu* file = fileItem->submenu();
    EXPECT_EQ(rowsOf(file), (QList<Row>{{"New Window", "openInNewWindow:", "Ctrl+N"}, separator, {"&Close", "performClose:", "Ctrl+W"},
                                         separator, {"&Quit", "terminate:", "Ctrl+Q"}}));
    // Nobody answers New Window here: disabled. Close is the window's.
    QList<test::MenuItemState> states = test::openMenu(file);
    EXPECT_FALSE(test::findState(states, "openInNewWindow:")->enabled);
    EXPECT_TRUE(test::findState(states, "performClose:")->enabled);

    // Alt and the mnemonic open File from the bar; Escape closes it again.
    field->setFocus();
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(test::runUntil([&] { return file->isVisible(); }, 1000));
    file->hide();
    ASSERT_TRUE(test::runUntil([&] { return !file->isVisible(); }, 1000));

    // The person clicks File on the bar, then Quit, its last item.
    QMenuBar* bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileItem).center());
    ASSERT_TRUE(test::runUntil([&] { return file->isVisible(); }, 1000));
    MenuItem* quit = file->itemAtIndex(file->numberOfItems() - 1);
    ASSERT_EQ(quit->action(), "terminate:");
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(quit).center());
    EXPECT_TRUE(test::runUntil([&] { return exits == 1; }, 1000));
    EXPECT_FALSE(file->isVisible());

    // Ctrl+Q, pressed in the field, reaches the same item (a new handler
    // lets the process quit once more).
    int keyExits = 0;
    Application::shared()->setTerminateHandler([&](int) { ++keyExits; });
    test::pressKey("q", CommandKeyMask, field);
    EXPECT_EQ(keyExits, 1);
    EXPECT_EQ(exits, 1);

    // Close by its key equivalent closes the key window.
    test::pressKey("w", CommandKeyMask, field);
    EXPECT_FALSE(window.isVisible());
    Application::shared()->setMainMenu(nullptr);
    EXPECT_EQ(window.menuWidget(), nullptr);
}

// The description's menus and their actions, "-" for a separator.
QStringList layoutOf(const QList<MenuItemDescription>& menus)
{
    QStringList layout;
    for (const MenuItemDescription& menu : menus) {
        QStringList actions;
        for (const MenuItemDescription& item : menu.submenu)
            actions.append(item.separator ? QStringLiteral("-") : item.action.isEmpty() ? item.identifier : item.action);
        layout.append(menu.identifier + QStringLiteral(": ") + actions.join(QLatin1Char(' ')));
    }
    return layout;
}

MenuItemDescription command(const char* action)
{
    return MenuItemDescription::item(QString::fromLatin1(action), QString::fromLatin1(action));
}

TEST(TAMenuPlacementTest, CommandsOfOtherDesktopsMenusLandWhereALinuxUserLooks)
{
    using D = MenuItemDescription;
    D services = D::menu(QStringLiteral("Services"), {});
    services.identifier = QStringLiteral("services");

    // An application menu as other desktops have it: About, Preferences and
    // Quit close Help, Edit and File; Services and the hiding commands have
    // no place here.
    QList<D> menus;
    EXPECT_TRUE(TAAddToMenuDescription(menus, TAApplicationMenuIdentifier,
                                       {command("showAboutPanel:"), D::separatorItem(), command("showPreferencesPanel:"), D::separatorItem(),
                                        services, D::separatorItem(), command("hide:"), command("hideOtherApplications:"),
                                        command("unhideAllApplications:"), D::separatorItem(), command("terminate:")}));
    EXPECT_EQ(layoutOf(menus), (QStringList{"file: terminate:", "edit: showPreferencesPanel:", "help: showAboutPanel:"}));

    // What later work adds goes before those closing commands: another
    // application-wide command into File, Close between it and Quit.
    EXPECT_TRUE(TAAddToMenuDescription(menus, TAApplicationMenuIdentifier, {command("resetDatabase:")}));
    EXPECT_TRUE(TAAddToMenuDescription(menus, TAFileMenuIdentifier, {command("performClose:")}));
    EXPECT_TRUE(TAAddToMenuDescription(menus, TAEditMenuIdentifier, {D::separatorItem(), command("find:")}));
    EXPECT_TRUE(TAAddToMenuDescription(menus, TAHelpMenuIdentifier, {command("openProductPageInBrowser:")}));
    EXPECT_TRUE(TAAddToMenuDescription(menus, TAApplicationMenuIdentifier, {command("checkForNewVersion:")}));
    EXPECT_TRUE(TAInsertIntoMenuDescription(menus, TAEditMenuIdentifier, 99, {D::separatorItem(), command("findNext:")}));
    // The application menu is no menu of ours; its items still find their place.
    EXPECT_TRUE(TAInsertIntoMenuDescription(menus, TAApplicationMenuIdentifier, 0, {command("importDocument:")}));
    EXPECT_EQ(layoutOf(menus), (QStringList{
                                   "file: resetDatabase: importDocument: - performClose: - terminate:",
                                   "edit: find: - findNext: - showPreferencesPanel:",
                                   "help: openProductPageInBrowser: checkForNewVersion: - showAboutPanel:",
                               }));

    // Menus come when their first command does, each at its place on the bar;
    // Format stands after View, as in the office applications.
    EXPECT_TRUE(TAAddToMenuDescription(menus, TAFormatMenuIdentifier, {command("toggleBold:")}));
    EXPECT_TRUE(TAAddToMenuDescription(menus, TAWindowMenuIdentifier, {command("openMainWindow:")}));
    EXPECT_TRUE(TAAddToMenuDescription(menus, TAViewMenuIdentifier, {command("toggleSidebar:")}));
    QStringList identifiers;
    for (const D& menu : menus)
        identifiers.append(menu.identifier);
    EXPECT_EQ(identifiers, (QStringList{"file", "edit", "view", "format", "window", "help"}));
    EXPECT_EQ(menus.at(3).title, QStringLiteral("F&ormat"));
    EXPECT_TRUE(menus.at(3).titleMarksMnemonic);

    // Quit closes File from whichever menu it comes; unknown menus take nothing.
    EXPECT_EQ(TAMenuPlacementForItem(TAWindowMenuIdentifier, command("terminate:")), (TAMenuPlacement{TAFileMenuIdentifier, 2}));
    EXPECT_TRUE(TAMenuPlacementForItem(TAApplicationMenuIdentifier, services).isDropped());
    EXPECT_FALSE(TAAddToMenuDescription(menus, QStringLiteral("nonexistent"), {command("x:")}));
}

} // namespace
