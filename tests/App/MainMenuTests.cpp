// The main menu on a database window: the Linux menu bar (no application
// menu; Quit closes File, Preferences Edit, About Help), Edit ▸ Undo follows
// the document's undo manager, and choosing it undoes the last edit and saves
// that; Quit chosen from File ends the application.

#include "AppTestSupport.h"

#include "App/MainMenu.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"

#include <QMenuBar>
#include <QTest>

using namespace apptest;
using namespace platform;

namespace {

// Puts a database document behind the main menu, so that items are answered by the document of the
// key window. The menu is shared by the application, so TearDown takes it away before the rest of
// the fixture goes.
class MainMenuOnDatabaseWindow : public AppFixture {
protected:
    void TearDown() override
    {
        platform::Application::shared()->setMainMenu(nullptr);
        AppFixture::TearDown();
    }
    // A new database in a window of its own, made key.
    Window* showDatabaseWindow(const QString& name)
    {
        // The name has to differ from other databases in the same scratch folder. The result is
        // null if the database does not open, gets no window controller or its window cannot be
        // made key, so callers check it before going on.
        const QString path = scratch() + QLatin1Char('/') + name;
        makeDatabase(path);
        document_ = open(path);
        if (!document_)
            return nullptr;
        document_->makeWindowControllers();
        document_->showWindows();
        if (document_->windowControllers().isEmpty())
            return nullptr;
        Window* window = document_->windowControllers().first()->window();
        return platform::test::makeKey(window) ? window : nullptr;
    }
    velloc::Document* document_ = nullptr;
};

// Gives the first item with exactly this title, and null if none has it.
Menu* submenuTitled(Menu* menu, const QString& title)
{
    for (MenuItem* item : menu->items())
        if (item->title() == title)
            return item->submenu();
    return nullptr;
}

// Follows one edit through the menu: Undo is disabled, the edit is saved, Undo is enabled under
// the action's name, and choosing it saves again.
TEST_F(MainMenuOnDatabaseWindow, UndoIsValidatedByTheDocumentAndUndoesTheSavedEdit)
{
    Menu* mainMenu = velloc::installMainMenu();
    Window* window = showDatabaseWindow(QStringLiteral("Menu.vldb"));
    ASSERT_TRUE(window);
    velloc::Document* document = document_;
    const QString path = document->fileURL().toLocalFile();

    QStringList titles;
    // The cast relies on the bar holding only MenuItem objects, which are QActions.
    for (QAction* a : window->menuBar()->actions())
        titles.append(static_cast<MenuItem*>(a)->title());
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "Organize", "View", "Window", "Help"}));
    const struct {
        const char* menu;
        const char* lastTitle;
        const char* lastAction;
    } closing[] = {{"File", "Quit", "terminate:"}, {"Edit", "Preferences…", "showPreferencesPanel:"}, {"Help", "About Velloc", "showAboutPanel:"}};
    // A menu with a single item makes the index of the item before it -1; the check for a
    // separator is then left out because no item is found there.
    for (const auto& c : closing) {
        Menu* menu = submenuTitled(mainMenu, QString::fromUtf8(c.menu));
        ASSERT_TRUE(menu) << c.menu;
        MenuItem* last = menu->itemAtIndex(menu->numberOfItems() - 1);
        EXPECT_EQ(last->title(), QString::fromUtf8(c.lastTitle)) << c.menu;
        EXPECT_EQ(last->action(), QString::fromLatin1(c.lastAction)) << c.menu;
        // Set apart from the menu's other items, if it has any.
        if (MenuItem* before = menu->itemAtIndex(menu->numberOfItems() - 2))
            EXPECT_TRUE(before->isSeparator()) << c.menu;
    }

    Menu* edit = submenuTitled(mainMenu, QStringLiteral("Edit"));
    ASSERT_TRUE(edit);
    EXPECT_FALSE(platform::test::findState(platform::test::openMenu(edit), "undo:")->enabled);

    // Taken as a starting point, since a new database may already have transaction files. The edit
    // has to add one, and the undo another.
    const int before = transactionFileCount(path);
    UndoManager* undo = document->undoManager();
    undo->beginUndoGrouping();
    addInboxAction(document, QStringLiteral("Call the plumber"));
    // Set while the group is open so that it names this group; the menu later joins it to its own
    // word as Undo New Action.
    undo->setActionName(QStringLiteral("New Action"));
    undo->endUndoGrouping();
    EXPECT_EQ(transactionFileCount(path), before + 1);

    const QList<platform::test::MenuItemState> states = platform::test::openMenu(edit);
    ASSERT_TRUE(platform::test::findState(states, "undo:"));
    EXPECT_TRUE(platform::test::findState(states, "undo:")->enabled);
    EXPECT_EQ(platform::test::findState(states, "undo:")->title, QStringLiteral("Undo New Action"));

    ASSERT_TRUE(platform::test::sendAction(QStringLiteral("undo:")));
    EXPECT_TRUE(document->editingContext()->inboxTasks().empty());
    // Undo does not remove the file that the edit wrote. It saves the reversal as a transaction of
    // its own, so the count goes up to two more than before while the inbox on disk is empty.
    EXPECT_EQ(transactionFileCount(path), before + 2);
    EXPECT_TRUE(inboxNamesOnDisk(path).isEmpty());
}

TEST_F(MainMenuOnDatabaseWindow, QuitChosenFromFileEndsTheApplication)
{
    Menu* mainMenu = velloc::installMainMenu();
    Window* window = showDatabaseWindow(QStringLiteral("Quit.vldb"));
    ASSERT_TRUE(window);
    int exits = 0;
    // Replaces the end of the process with a count, so that the test can go on after Quit.
    Application::shared()->setTerminateHandler([&](int) { ++exits; });

    Menu* file = submenuTitled(mainMenu, QStringLiteral("File"));
    ASSERT_TRUE(file);
    const QList<platform::test::MenuItemState> states = platform::test::openMenu(file);
    ASSERT_TRUE(platform::test::findState(states, "terminate:"));
    EXPECT_TRUE(platform::test::findState(states, "terminate:")->enabled);

    // File on the window's bar, then Quit.
    QMenuBar* bar = window->menuBar();
    // Uses real clicks at the places where the items are drawn, so the path from the window's bar
    // to the menu is tested and not just the action.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    // The menu has to be open before its Quit item can be clicked.
    ASSERT_TRUE(platform::test::runUntil([&] { return file->isVisible(); }, 1000));
    MenuItem* quit = file->itemWithAction(QStringLiteral("terminate:"));
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(quit).center());
    EXPECT_TRUE(platform::test::runUntil([&] { return exits == 1; }, 1000));

    // The handler refers to the local exits, so it must not stay installed once that variable is
    // gone.
    Application::shared()->setTerminateHandler({});
}

// The same item is looked at twice, without and with a database window, to show that the window's
// document is what enables it.
TEST_F(MainMenuOnDatabaseWindow, FileRebuildDatabaseAsksTheDatabaseWindowsDocument)
{
    Menu* mainMenu = velloc::installMainMenu();
    Menu* file = submenuTitled(mainMenu, QStringLiteral("File"));
    ASSERT_TRUE(file);
    // Without a database window nobody answers it.
    EXPECT_FALSE(platform::test::findState(platform::test::openMenu(file), "rebuildAndReopen:")->enabled);

    ASSERT_TRUE(showDatabaseWindow(QStringLiteral("Rebuild.vldb")));
    const QList<platform::test::MenuItemState> states = platform::test::openMenu(file);
    const auto* rebuild = platform::test::findState(states, "rebuildAndReopen:");
    ASSERT_TRUE(rebuild);
    EXPECT_EQ(rebuild->title, QStringLiteral("Rebuild Database…"));
    EXPECT_TRUE(rebuild->enabled);
    // It stands before Close and Quit.
    QStringList actions;
    for (const auto& state : states)
        actions << state.action;
    // The rebuild item is known to be in the list. If Close were missing its index would be -1,
    // and the comparison would fail instead of passing by chance.
    EXPECT_LT(actions.indexOf(QStringLiteral("rebuildAndReopen:")), actions.indexOf(QStringLiteral("performClose:")));

    platform::test::AlertResponder alerts;
    // Cancel ends the request at the alert, so the database stays as it is and only the question
    // is tested. The answer has to be ready before the item is triggered.
    alerts.answerWithButtonTitled(QStringLiteral("Cancel"));
    file->itemWithAction(QStringLiteral("rebuildAndReopen:"))->trigger();
    ASSERT_TRUE(platform::test::runUntil([&] { return alerts.count() == 1; }));
    EXPECT_EQ(alerts.presented().first().buttonTitles, (QStringList{QStringLiteral("Rebuild"), QStringLiteral("Cancel")}));
}

} // namespace
