// The standard main menu on every window's menu bar, driven by its keys.

#include "TesselAppKit/TAMainMenu.h"

#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"

#include <QLineEdit>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(TAMainMenuTest, EveryWindowShowsTheMenuAndItsKeysWork)
{
    QList<MenuItemDescription> menus = TAStandardMainMenuDescription(QStringLiteral("Velloc"));
    ASSERT_TRUE(TAInsertIntoMenuDescription(menus, QStringLiteral("file"), 0,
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
    ASSERT_TRUE(window.menuBar());
    QStringList titles;
    for (QAction* a : window.menuBar()->actions())
        titles.append(static_cast<MenuItem*>(a)->title());
    EXPECT_EQ(titles, (QStringList{"Velloc", "File", "Edit", "View", "Window", "Help"}));
    EXPECT_EQ(panel.menuWidget(), nullptr);

    Menu* file = mainMenu->itemAtIndex(1)->submenu();
    EXPECT_EQ(file->itemAtIndex(0)->action(), "openInNewWindow:");
    // Nobody answers New Window here: disabled. Close is the window's.
    QList<test::MenuItemState> states = test::openMenu(file);
    EXPECT_FALSE(test::findState(states, "openInNewWindow:")->enabled);
    EXPECT_TRUE(test::findState(states, "performClose:")->enabled);

    // Quit by its key equivalent ends the application.
    int exits = 0;
    Application::shared()->setTerminateHandler([&](int) { ++exits; });
    field->setFocus();
    test::pressKey("q", CommandKeyMask, field);
    EXPECT_EQ(exits, 1);
    Application::shared()->setTerminateHandler({});

    // Close by its key equivalent closes the key window.
    test::pressKey("w", CommandKeyMask, field);
    EXPECT_FALSE(window.isVisible());
    Application::shared()->setMainMenu(nullptr);
    EXPECT_EQ(window.menuWidget(), nullptr);
}

} // namespace
