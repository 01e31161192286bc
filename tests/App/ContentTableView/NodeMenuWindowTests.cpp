// The node menu in a database window: the items that go to the window
// (Focus, Show in Tags, Open in New Window) act on it, and the sidebar's
// action gear shows the same menu for the sidebar's rows.

#include "../AppTestSupport.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/ContentTableView/PlatformTreeControllerMenus.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/MainMenu.h"
#include "PlatformUI/TestSupport.h"
#include "TesselAppKit/TAMainMenu.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "App/SidebarViewController.h"
#include "BKDataTypes/BKTreeNode.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "Platform/UndoManager.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include <QPointer>

namespace apptest {
namespace {

// Runs the node menu inside a document window over a database file, from the centre outline, the
// sidebar and the main menu. SetUp writes a folder Work with the project Launch and its action
// Draft through a store of its own, closes that store and then opens the file as a document
// showing the Projects perspective. Tests call contextMenuFor to select a row by name and build
// its menu, then choose to trigger an item of that same menu, and read the effect from the window,
// the model or the document's undo manager. Turns of the run loop between the steps let selections
// and commands take effect.
class NodeMenuWindow : public AppFixture {
protected:
    // A fatal assertion here keeps the test body from running, while TearDown still runs, so
    // TearDown has to cope with members that are still null.
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(SeedDatabase::createDefaultDatabase());
        {
            // The store lives in this inner block so that it is saved, closed and destroyed before
            // the document opens the same file.
            VLMXMLDataStore store;
            ASSERT_TRUE(store.attachToExistingFileAtAbsoluteURL(defaultPath(), false, nullptr, nullptr));
            VLMEditingContext* context = store.editingContext();
            auto* folder = static_cast<VLMFolder*>(context->insertNewObjectForEntityForName(VLMFolderEntityName));
            folder->setName(QStringLiteral("Work"));
            // With no parent given, the rank places the folder after the last top-level one.
            folder->setRank(context->rankAfterLastChild(nullptr, VLMFolderEntityName));
            VLMProjectInfo* launch = VLMProjectInfo::addProjectAtEndOfFolder(folder, context);
            launch->task()->setName(QStringLiteral("Launch"));
            VLMTask::createActionInParent(launch->task(), context)->setName(QStringLiteral("Draft"));
            context->processPendingChanges();
            ASSERT_TRUE(store.saveTransaction(nullptr));
            store.documentClosed();
        }
        document = open(defaultPath());
        ASSERT_TRUE(document);
        // Controllers are made only if opening made none. An extra window would upset the tests,
        // which take the first controller as theirs and later expect exactly two.
        if (document->documentWindowControllers().isEmpty())
            document->makeWindowControllers();
        // value(0) gives null for an empty list, which the assertion then reports; indexing would
        // be out of range.
        window = document->documentWindowControllers().value(0);
        ASSERT_TRUE(window);
        window->setDatabase(document->editingContext(), document->dataStore());
        window->showWindow(nullptr);
        // Tests depend on this perspective: it lists Launch and Draft as rows, and it is why Show
        // in Projects is missing from the menu.
        ASSERT_TRUE(window->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierProjects, false));
        platform::RunLoop::runFor(0);
        content = window->centerOutlineViewController();
        ASSERT_TRUE(content);
    }
    // The menu goes before the window it belongs to. The main menu is reset because the
    // application object is shared, and a menu installed by one test would otherwise still be
    // there in the next.
    void TearDown() override
    {
        delete menu.data();
        platform::Application::shared()->setMainMenu(nullptr);
        AppFixture::TearDown();
    }
    // Searches the visible nodes and returns the first match, or null, so a row that is filtered
    // out counts as missing. Launch's row in the centre outline yields the project's task, which
    // is why callers cast the result to VLMTask.
    TDOObject* named(const QString& name) const
    {
        for (BKTreeNode* node : content->treeController()->visibleNodes())
            if (TDOObject* object = VLMTreeController::modelObjectOfNode(node))
                if (object->valueForKey(QStringLiteral("name")).toString() == name)
                    return object;
        return nullptr;
    }
    // Selects the named row and builds the menu for it. The previous menu is deleted first, so a
    // pointer returned by an earlier call must not be used after the next one.
    platform::Menu* contextMenuFor(const QString& name)
    {
        delete menu.data();
        TDOObject* object = named(name);
        // Google Test's fatal assertions return void and cannot be used in a function with a
        // result, hence the non-fatal check.
        EXPECT_TRUE(object) << name.toStdString();
        content->treeController()->selectAndRevealItems({object});
        // The selection is made in the tree; this turn lets it reach the outline, whose row
        // indexes are read next.
        platform::RunLoop::runFor(0);
        menu = qobject_cast<platform::Menu*>(
            content->outlineViewMenuForRows(content->outlineView(), content->outlineView()->selectedRowIndexes()));
        if (menu)
            menu->update();
        return menu.data();
    }
    // Leaves out hidden items and separators, so the result is what a person could pick.
    static QStringList titles(platform::Menu* menu)
    {
        QStringList list;
        for (platform::MenuItem* item : menu->items())
            if (!item->isHidden() && !item->isSeparator())
                list << item->title();
        return list;
    }
    // Acts on the menu that contextMenuFor made last. The item must be enabled, since a disabled
    // one would ignore the trigger and the failure would show up later, far from its cause. A
    // failed assertion leaves this helper, not the calling test.
    void choose(const QString& title)
    {
        platform::MenuItem* item = menu ? menu->itemWithTitle(title) : nullptr;
        ASSERT_TRUE(item) << title.toStdString();
        ASSERT_TRUE(item->isEnabled()) << title.toStdString();
        item->trigger();
        platform::RunLoop::runFor(0);
    }

    Document* document = nullptr;
    DocumentWindowController* window = nullptr;
    VLIOutlineViewController* content = nullptr;
    // Guarded because the outline may delete the menu first; the pointer then turns null and
    // deleting it again is harmless.
    QPointer<platform::Menu> menu;
};

// The three commands run in this order because Show in Tags moves the window off the Projects
// perspective, where contextMenuFor finds Draft.
TEST_F(NodeMenuWindow, FocusShowInTagsAndOpenInNewWindowActOnTheWindow)
{
    platform::Menu* draftMenu = contextMenuFor(QStringLiteral("Draft"));
    ASSERT_TRUE(draftMenu);
    const QStringList items = titles(draftMenu);
    // The Projects perspective already shows the project.
    EXPECT_FALSE(items.contains(QStringLiteral("Show in Projects")));
    EXPECT_TRUE(items.contains(QStringLiteral("Show in Tags")));
    EXPECT_FALSE(items.contains(QStringLiteral("Open in New Tab")));

    auto* launch = static_cast<VLMTask*>(named(QStringLiteral("Launch")));
    ASSERT_TRUE(launch && launch->projectInfo());
    choose(QStringLiteral("Focus"));
    // Focus on an action focuses the project that contains it: Draft was chosen, and Launch's
    // project information is the focused object.
    EXPECT_EQ(window->focusedObjects(), (std::vector<TDOObject*>{launch->projectInfo()}));
    // The focus is cleared so that the later check for an empty focus can tell that Open in New
    // Window focused the new window and not this one.
    window->clearFocus();
    platform::RunLoop::runFor(0);

    contextMenuFor(QStringLiteral("Draft"));
    choose(QStringLiteral("Open in New Window"));
    // One window from SetUp plus the opened one makes two, and the new controller comes second in
    // the list.
    ASSERT_EQ(document->documentWindowControllers().size(), 2);
    DocumentWindowController* opened = document->documentWindowControllers().value(1);
    EXPECT_EQ(opened->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
    EXPECT_EQ(opened->focusedObjects(), (std::vector<TDOObject*>{launch->projectInfo()}));
    EXPECT_TRUE(window->focusedObjects().empty());

    contextMenuFor(QStringLiteral("Draft"));
    choose(QStringLiteral("Show in Tags"));
    EXPECT_EQ(window->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);
}

// Complete and Drop need the window to be key and its outline focused, because the commands travel
// up the key window's chain. The undo between the halves brings Draft's row back for the second
// menu.
TEST_F(NodeMenuWindow, CompleteAndDropResolveTheSelectedActionAsOneUndoStepEach)
{
    auto* draft = static_cast<VLMTask*>(named(QStringLiteral("Draft")));
    ASSERT_TRUE(draft);
    platform::UndoManager* undo = document->undoManager();
    ASSERT_TRUE(undo);
    // The window's commands go up the chain of the key window, as a click on its outline makes it.
    platform::test::makeKey(window->window());
    content->outlineView()->setFocus(Qt::MouseFocusReason);
    platform::RunLoop::runFor(0);
    contextMenuFor(QStringLiteral("Draft"));
    choose(QStringLiteral("Complete"));
    // The edit is still pending in the editing context; processing it completes the change before
    // the model and the undo manager are examined.
    document->editingContext()->processPendingChanges();
    EXPECT_TRUE(draft->isCompleted());
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    document->editingContext()->processPendingChanges();
    EXPECT_FALSE(draft->isCompleted());

    contextMenuFor(QStringLiteral("Draft"));
    choose(QStringLiteral("Drop"));
    document->editingContext()->processPendingChanges();
    EXPECT_TRUE(draft->isDropped());
    // Dropping is not deleting: the object fetched at the start is still read, while its row has
    // left the outline.
    EXPECT_FALSE(named(QStringLiteral("Draft"))) << "the remaining actions no longer show it";
    undo->undo();
    document->editingContext()->processPendingChanges();
    EXPECT_FALSE(draft->isDropped());
}

// The sidebar builds its menu from its own outline's selection, so the row is selected there and
// not in the centre outline.
TEST_F(NodeMenuWindow, SidebarActionGearShowsTheNodeMenuOfItsRows)
{
    SidebarViewController* sidebar = window->sidebarViewController();
    ASSERT_TRUE(sidebar);
    VLIOutlineViewController* outline = window->sidebarActiveTabOutlineViewController();
    ASSERT_TRUE(outline && outline->treeController());
    auto* launch = static_cast<VLMTask*>(named(QStringLiteral("Launch")));
    ASSERT_TRUE(launch && launch->projectInfo());
    // The sidebar's project rows stand for the projects' information.
    outline->treeController()->selectAndRevealItems({launch->projectInfo()});
    platform::RunLoop::runFor(0);
    // The gear button must be enabled by the selection before its menu means anything.
    ASSERT_TRUE(sidebar->actionGearButtonEnabled());
    platform::Menu* gear = sidebar->menuForActionGearButton();
    ASSERT_TRUE(gear);
    gear->update();
    const QStringList items = titles(gear);
    // Checks for presence and not for the full list, so further items or another order do not fail
    // this test.
    for (const char* title : {"Cut", "Copy", "Copy as Link", "Paste", "Status", "Organize", "Focus", "Delete"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(title))) << title << " in " << items.join(QLatin1Char('|')).toStdString();
}

// With unlike kinds selected, an item that one of them cannot take disappears, as Status does for
// the folder. Items that suit the pair stay, and Organize offers projects and folders but no
// actions.
TEST_F(NodeMenuWindow, AProjectAndAFolderInTheSidebarGetNeitherStatusNorActionItems)
{
    SidebarViewController* sidebar = window->sidebarViewController();
    VLIOutlineViewController* outline = window->sidebarActiveTabOutlineViewController();
    ASSERT_TRUE(sidebar && outline && outline->treeController());
    auto* launch = static_cast<VLMTask*>(named(QStringLiteral("Launch")));
    ASSERT_TRUE(launch && launch->projectInfo() && launch->projectInfo()->folder());
    outline->treeController()->selectAndRevealItems({launch->projectInfo(), launch->projectInfo()->folder()});
    platform::RunLoop::runFor(0);
    // If only one of the two rows had been selected, the menu would be that of a single kind and
    // the checks below would prove nothing.
    ASSERT_EQ(outline->treeController()->selectedNodes().size(), 2);
    platform::Menu* gear = sidebar->menuForActionGearButton();
    ASSERT_TRUE(gear);
    gear->update();
    const QStringList items = titles(gear);
    for (const char* absent : {"Status", "Flag", "Show in Tags", "Attach File…", "Complete", "Drop"})
        EXPECT_FALSE(items.contains(QString::fromUtf8(absent))) << absent << " in " << items.join(QLatin1Char('|')).toStdString();
    for (const char* present : {"Duplicate", "Type", "Organize", "Mark Reviewed", "Focus", "Open in New Window"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(present))) << present << " in " << items.join(QLatin1Char('|')).toStdString();
    platform::MenuItem* organize = gear->itemWithTitle(QStringLiteral("Organize"));
    ASSERT_TRUE(organize && organize->submenu());
    // A submenu is updated separately before its titles are read; updating the gear menu is not
    // relied on for that.
    organize->submenu()->update();
    const QStringList organizeItems = titles(organize->submenu());
    EXPECT_TRUE(organizeItems.contains(QStringLiteral("Add Project")));
    EXPECT_TRUE(organizeItems.contains(QStringLiteral("Add Folder")));
    EXPECT_FALSE(organizeItems.contains(QStringLiteral("Add Action")));
}

// The main menu is one for the application, so its Status submenu has to take its marks and its
// target from the window in front.
TEST_F(NodeMenuWindow, MainMenuStatusSubmenuFollowsTheFrontWindowsSelection)
{
    platform::Menu* mainMenu = velloc::installMainMenu();
    // The installed menu acts on the key window, so this window is made key before the submenu is
    // opened.
    ASSERT_TRUE(platform::test::makeKey(window->window()));
    platform::Menu* status = nullptr;
    // The Edit menu is found by its identifier and the Status item inside it by title. If either
    // is missing, status stays null and the assertion below stops the test.
    for (platform::MenuItem* top : mainMenu->items())
        if (top->identifier() == TAEditMenuIdentifier && top->submenu())
            if (platform::MenuItem* item = top->submenu()->itemWithTitle(QStringLiteral("Status")))
                status = item->submenu();
    ASSERT_TRUE(status);

    auto* launch = static_cast<VLMTask*>(named(QStringLiteral("Launch")));
    ASSERT_TRUE(launch && launch->projectInfo());
    content->treeController()->selectAndRevealItems({launch});
    platform::RunLoop::runFor(0);
    const QList<platform::test::MenuItemState> states = platform::test::openMenu(status);
    QStringList seen;
    for (const platform::test::MenuItemState& state : states) {
        seen << state.title;
        EXPECT_TRUE(state.enabled) << state.title.toStdString();
        // Launch is active and is the sole selection, so Active is On and the other statuses are
        // Off; Mixed cannot occur with one object.
        EXPECT_EQ(state.state, state.title == QLatin1String("Active") ? platform::ControlState::On : platform::ControlState::Off)
            << state.title.toStdString();
    }
    // Comparing the whole list checks the order and also catches an empty menu, for which the loop
    // above would have passed.
    EXPECT_EQ(seen, (QStringList{"Active", "On Hold", "Completed", "Dropped"}));

    platform::MenuItem* onHold = status->itemWithTitle(QStringLiteral("On Hold"));
    ASSERT_TRUE(onHold);
    onHold->trigger();
    platform::RunLoop::runFor(0);
    EXPECT_EQ(launch->projectInfo()->status(), VLMStatusInactive);
    ASSERT_TRUE(document->undoManager()->canUndo());
    document->undoManager()->undo();
    platform::RunLoop::runFor(0);
    EXPECT_EQ(launch->projectInfo()->status(), VLMStatusActive);

    // A database made now has the capability for it: a plain action takes a
    // status too, and Dropped is among its statuses.
    auto* draft = static_cast<VLMTask*>(named(QStringLiteral("Draft")));
    ASSERT_TRUE(draft);
    content->treeController()->selectAndRevealItems({draft});
    platform::RunLoop::runFor(0);
    QStringList offered;
    // Opened again because the selection has changed from the project to the plain action, and the
    // same submenu must now describe Draft.
    for (const platform::test::MenuItemState& state : platform::test::openMenu(status)) {
        offered << state.title;
        EXPECT_TRUE(state.enabled) << state.title.toStdString();
    }
    EXPECT_TRUE(offered.contains(QStringLiteral("Dropped"))) << offered.join(u',').toStdString();
}

} // namespace
} // namespace apptest
