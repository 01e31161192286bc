// The main menu on a database window: Edit ▸ Undo follows the document's undo
// manager, and choosing it undoes the last edit and saves that.

#include "AppTestSupport.h"

#include "App/MainMenu.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"

#include <QMenuBar>

using namespace apptest;
using namespace platform;

namespace {

class MainMenuOnDatabaseWindow : public AppFixture {
protected:
    void TearDown() override
    {
        platform::Application::shared()->setMainMenu(nullptr);
        AppFixture::TearDown();
    }
};

Menu* submenuTitled(Menu* menu, const QString& title)
{
    for (MenuItem* item : menu->items())
        if (item->title() == title)
            return item->submenu();
    return nullptr;
}

TEST_F(MainMenuOnDatabaseWindow, UndoIsValidatedByTheDocumentAndUndoesTheSavedEdit)
{
    const QString path = scratch() + QStringLiteral("/Menu.vldb");
    makeDatabase(path);
    Menu* mainMenu = velloc::installMainMenu();
    velloc::Document* document = open(path);
    ASSERT_TRUE(document);
    document->makeWindowControllers();
    document->showWindows();
    ASSERT_FALSE(document->windowControllers().isEmpty());
    Window* window = document->windowControllers().first()->window();
    ASSERT_TRUE(platform::test::makeKey(window));

    QStringList titles;
    for (QAction* a : window->menuBar()->actions())
        titles.append(static_cast<MenuItem*>(a)->title());
    EXPECT_EQ(titles, (QStringList{"Velloc", "File", "Edit", "View", "Window", "Help"}));

    Menu* edit = submenuTitled(mainMenu, QStringLiteral("Edit"));
    ASSERT_TRUE(edit);
    EXPECT_FALSE(platform::test::findState(platform::test::openMenu(edit), "undo:")->enabled);

    const int before = transactionFileCount(path);
    UndoManager* undo = document->undoManager();
    undo->beginUndoGrouping();
    addInboxAction(document, QStringLiteral("Call the plumber"));
    undo->setActionName(QStringLiteral("New Action"));
    undo->endUndoGrouping();
    EXPECT_EQ(transactionFileCount(path), before + 1);

    const QList<platform::test::MenuItemState> states = platform::test::openMenu(edit);
    ASSERT_TRUE(platform::test::findState(states, "undo:"));
    EXPECT_TRUE(platform::test::findState(states, "undo:")->enabled);
    EXPECT_EQ(platform::test::findState(states, "undo:")->title, QStringLiteral("Undo New Action"));

    ASSERT_TRUE(platform::test::sendAction(QStringLiteral("undo:")));
    EXPECT_TRUE(document->editingContext()->inboxTasks().empty());
    EXPECT_EQ(transactionFileCount(path), before + 2);
    EXPECT_TRUE(inboxNamesOnDisk(path).isEmpty());
}

} // namespace
