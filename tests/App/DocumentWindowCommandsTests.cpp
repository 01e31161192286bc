// The database window's commands tried as a person uses them, with the main
// menu the application installs: the File menu's New commands and their keys
// add an action, a project or a folder where the selection says and start
// editing its title (one undo step each); the View menu's Focus item is
// titled after the selection and focuses or unfocuses; Skip touches only
// repeating actions; the pane items move the keyboard. Each item's validation
// (enabled, title, hidden) follows the perspective and the selection.

#include "AppTestSupport.h"

#include "App/ContentControllers/VLIContentOutlineViewController.h"
#include "App/ContentTableView/TagView.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "App/ContentTableView/VLIOutlineViewControllerPlainProjects.h"
#include "App/DatabaseFileCommands.h"
#include "App/DocumentSplitViewController.h"
#include "App/Extensions/VLISearchField.h"
#include "App/MainMenu.h"
#include "App/Tabs/SidebarOutlineView.h"
#include "App/Theme/VLIToolbarImages.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/SavePanel.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Toolbar.h"
#include "PlatformUI/Window.h"
#include "PlatformUI/Workspace.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

namespace apptest {
namespace {

using platform::test::findState;
using platform::test::openMenu;

class DocumentWindowCommandsTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->setObjectValue(QVariant());
        // Top level: the seed's Miscellaneous, then the folder "Work"
        // holding the project "Launch" with its action "Draft". Skipping
        // drops one occurrence: a database that records drop dates.
        ASSERT_TRUE(seedDefaultDatabaseWithLaunchProject({QStringLiteral("Draft")}, [](VLMXMLDataStore& store) {
            return store.enableCapabilitiesNamed({XMLCapabilityActiveObjectHiddenDates}, nullptr);
        }));
        mainMenu_ = velloc::installMainMenu();
        document_ = open(defaultPath());
        ASSERT_TRUE(document_);
        controller_ = new DocumentWindowController;
        document_->addWindowController(controller_);
        controller_->showWindow(nullptr);
        ASSERT_TRUE(platform::test::makeKey(controller_->window()));
        platform::RunLoop::performDisplayIfNeededBlocks();
        ASSERT_TRUE(controller_->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierProjects, false));
        platform::RunLoop::performDisplayIfNeededBlocks();
        outline_ = controller_->centerOutlineViewController();
        ASSERT_TRUE(outline_);
    }
    void TearDown() override
    {
        platform::Application::shared()->setMainMenu(nullptr);
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->setObjectValue(QVariant());
        AppFixture::TearDown();
    }

    VLMEditingContext* context() const { return document_->editingContext(); }
    template <class T>
    T* named(const QString& entity, const QString& name) const
    {
        for (TDOObject* object : context()->registeredObjects(entity)) {
            auto* typed = dynamic_cast<T*>(object);
            if (!typed || object->hasBeenDeletedOrInvalidated())
                continue;
            if constexpr (std::is_same_v<T, VLMProjectInfo>) {
                if (typed->task()->name() == name)
                    return typed;
            } else if (typed->name() == name) {
                return typed;
            }
        }
        return nullptr;
    }
    VLMProjectInfo* project(const QString& name) const { return named<VLMProjectInfo>(VLMProjectInfoEntityName, name); }
    VLMFolder* folder(const QString& name) const { return named<VLMFolder>(VLMFolderEntityName, name); }
    VLMTask* action(const QString& name) const { return named<VLMTask>(VLMTaskEntityName, name); }

    void select(const std::vector<platform::KeyValueObservable*>& objects)
    {
        outline_->selectObjects(objects);
        platform::RunLoop::performDisplayIfNeededBlocks();
    }
    // Ends the title edit wherever it is (content or sidebar).
    void commitEditing()
    {
        outline_->commitEditing();
        if (VLIOutlineViewController* sidebar = controller_->sidebarActiveTabOutlineViewController())
            sidebar->commitEditing();
    }
    // Chooses rows in the active tab's sidebar (its projects and folders, or tags).
    void selectInSidebar(const std::vector<platform::KeyValueObservable*>& objects)
    {
        VLIOutlineViewController* sidebar = controller_->sidebarActiveTabOutlineViewController();
        ASSERT_TRUE(sidebar);
        platform::RunLoop::performDisplayIfNeededBlocks();
        sidebar->selectObjects(objects);
        platform::RunLoop::performDisplayIfNeededBlocks();
    }

    platform::Menu* menuTitled(const QString& title) const
    {
        for (platform::MenuItem* item : mainMenu_->items())
            if (item->hasSubmenu() && item->title() == title)
                return item->submenu();
        return nullptr;
    }
    platform::MenuItem* itemFor(const QString& menu, const QString& action, int tag = 0) const
    {
        platform::Menu* submenu = menuTitled(menu);
        for (platform::MenuItem* item : submenu ? submenu->items() : QList<platform::MenuItem*>())
            if (item->action() == action && item->tag() == tag)
                return item;
        return nullptr;
    }
    // Opens the menu (which validates it) and chooses the item; false when it is disabled.
    bool choose(const QString& menu, const QString& action, int tag = 0)
    {
        menuStates(menu);
        platform::MenuItem* item = itemFor(menu, action, tag);
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        return true;
    }
    // The menu's items as validated when it opens.
    QList<platform::test::MenuItemState> menuStates(const QString& menu) { return openMenu(menuTitled(menu)); }

    // The model object of the row whose title is being edited (after the next display).
    TDOObject* editedObject()
    {
        platform::RunLoop::performDisplayIfNeededBlocks();
        platform::RunLoop::runFor(0);
        BKTreeNode* node = outline_->editingNode();
        // New projects, folders and tags are named in the sidebar.
        if (!node)
            if (VLIOutlineViewController* sidebar = controller_->sidebarActiveTabOutlineViewController())
                node = sidebar->editingNode();
        return node ? VLMTreeController::modelObjectOfNode(node) : nullptr;
    }

    // Whether a menu item sending the action would be enabled now.
    static bool validates(const QString& action)
    {
        platform::MenuItem item(QString(), action);
        return platform::Application::shared()->validateItem(&item);
    }

    static std::vector<QString> names(const std::vector<VLMTask*>& tasks)
    {
        std::vector<QString> result;
        for (VLMTask* task : tasks)
            result.push_back(task->name());
        return result;
    }

    platform::Menu* mainMenu_ = nullptr;
    Document* document_ = nullptr;
    DocumentWindowController* controller_ = nullptr;
    VLIOutlineViewController* outline_ = nullptr;
};

TEST_F(DocumentWindowCommandsTest, NewActionGoesWhereTheSelectionSaysStartsEditingAndUndoes)
{
    VLMProjectInfo* launch = project(QStringLiteral("Launch"));
    VLMProjectInfo* misc = project(QStringLiteral("Miscellaneous"));
    ASSERT_TRUE(launch && misc);

    // Nothing selected: Ctrl+N appends to the last, deepest project (Launch, inside Work).
    select({});
    platform::MenuItem* newAction = itemFor(QStringLiteral("File"), QStringLiteral("addTask:"));
    ASSERT_TRUE(newAction);
    EXPECT_EQ(newAction->title(), QStringLiteral("New Action"));
    platform::test::pressKey(newAction->keyEquivalent(), newAction->keyEquivalentModifierMask());
    std::vector<VLMTask*> children = launch->task()->children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children.front()->name(), QStringLiteral("Draft"));
    EXPECT_EQ(editedObject(), children.back());

    // Undo takes the new action away again.
    outline_->commitEditing();
    ASSERT_TRUE(document_->undoManager()->canUndo());
    document_->undoManager()->undo();
    context()->processPendingChanges();
    EXPECT_EQ(names(launch->task()->children()), std::vector<QString>{QStringLiteral("Draft")});

    // One project row selected: the menu item appends to that project.
    const size_t miscBefore = misc->task()->children().size();
    select({misc->task()});
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("addTask:")));
    ASSERT_EQ(misc->task()->children().size(), miscBefore + 1);
    EXPECT_EQ(editedObject(), misc->task()->children().back());
    outline_->commitEditing();

    // An action selected: the outline's own placement, right after it.
    VLMTask* draft = action(QStringLiteral("Draft"));
    ASSERT_TRUE(draft);
    select({draft});
    ASSERT_TRUE(platform::test::sendAction(QStringLiteral("addTask:")));
    children = launch->task()->children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children.front(), draft);
    EXPECT_EQ(editedObject(), children.back());
}

TEST_F(DocumentWindowCommandsTest, NewProjectGoesNextToTheSelectionWithItsTypeAndUndoes)
{
    VLMProjectInfo* launch = project(QStringLiteral("Launch"));
    VLMFolder* work = folder(QStringLiteral("Work"));
    ASSERT_TRUE(launch && work);

    // Launch chosen in the sidebar: Ctrl+Shift+N puts the new project right after it, in Work.
    selectInSidebar({launch});
    platform::MenuItem* newProject = itemFor(QStringLiteral("File"), QStringLiteral("addProject:"));
    ASSERT_TRUE(newProject);
    platform::test::pressKey(newProject->keyEquivalent(), newProject->keyEquivalentModifierMask());
    std::vector<VLMProjectInfo*> inWork = work->childProjects();
    ASSERT_EQ(inWork.size(), 2u);
    EXPECT_EQ(inWork.front(), launch);
    VLMProjectInfo* added = inWork.back();
    EXPECT_EQ(added->projectType(), VLMProjectTypeParallel); // the model's default stays
    TDOObject* edited = editedObject();
    EXPECT_TRUE(edited == added->task() || edited == added);
    commitEditing();

    // The typed commands set the type, each right after the selected project.
    struct Case {
        const char* action;
        int type;
    };
    for (const Case& c : {Case{"addSequentialProject:", VLMProjectTypeSequential},
                          Case{"addSingleActionProject:", VLMProjectTypeSingleActions},
                          Case{"addParallelProject:", VLMProjectTypeParallel}}) {
        SCOPED_TRACE(c.action);
        selectInSidebar({launch});
        const size_t before = work->childProjects().size();
        ASSERT_TRUE(choose(QStringLiteral("File"), QString::fromLatin1(c.action)));
        inWork = work->childProjects();
        ASSERT_EQ(inWork.size(), before + 1);
        EXPECT_EQ(inWork.at(0), launch);
        EXPECT_EQ(inWork.at(1)->projectType(), c.type);
        edited = editedObject();
        EXPECT_TRUE(edited == inWork.at(1)->task() || edited == inWork.at(1));
        commitEditing();
    }

    // Undo removes the last project added.
    VLMProjectInfo* last = work->childProjects().at(1);
    document_->undoManager()->undo();
    context()->processPendingChanges();
    EXPECT_EQ(work->childProjects().size(), 4u);
    EXPECT_TRUE(last->hasBeenDeletedOrInvalidated() || std::find(work->childProjects().begin(), work->childProjects().end(), last) == work->childProjects().end());

    // The top-level Miscellaneous chosen: the new project goes
    // right after that project, at the top level, before the folder.
    VLMProjectInfo* misc = project(QStringLiteral("Miscellaneous"));
    ASSERT_TRUE(misc);
    selectInSidebar({misc});
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("addProject:")));
    std::vector<VLMProjectInfo*> top = context()->topLevelProjects();
    const auto miscAt = std::find(top.begin(), top.end(), misc);
    ASSERT_NE(miscAt, top.end());
    ASSERT_NE(miscAt + 1, top.end());
    VLMProjectInfo* afterMisc = *(miscAt + 1);
    EXPECT_LT(afterMisc->integerValueForSortKey(VLMNamedObjectRank), work->rank());
    edited = editedObject();
    EXPECT_TRUE(edited == afterMisc->task() || edited == afterMisc);
    commitEditing();

    // The folder chosen: a new project goes in at its end; a new folder goes right after it.
    selectInSidebar({work});
    const size_t inWorkBefore = work->childProjects().size();
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("addProject:")));
    ASSERT_EQ(work->childProjects().size(), inWorkBefore + 1);
    commitEditing();
    selectInSidebar({work});
    const size_t folders = context()->topLevelFolders().size();
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("addFolder:")));
    ASSERT_EQ(context()->topLevelFolders().size(), folders + 1);
    auto* newFolder = dynamic_cast<VLMFolder*>(editedObject());
    ASSERT_TRUE(newFolder);
    EXPECT_EQ(newFolder->parent(), nullptr);
    EXPECT_GT(newFolder->rank(), work->rank());
    commitEditing();
    document_->undoManager()->undo();
    context()->processPendingChanges();
    EXPECT_EQ(context()->topLevelFolders().size(), folders);
}

TEST_F(DocumentWindowCommandsTest, TheNewCommandsAndPanesAreEnabledWhereTheyCanAct)
{
    struct Expect {
        const char* action;
        int tag;
        bool inProjects;
        bool inInbox;
    };
    // Projects and folders go into the Projects sidebar, tags into the Tags
    // sidebar; the Inbox has no sidebar to show.
    const Expect table[] = {
        {"addTask:", 0, true, true},
        {"addProject:", 0, true, false},      {"addSequentialProject:", 0, true, false},
        {"addFolder:", 0, true, false},       {"addTag:", 0, false, false},
        {"changeViewPane:", 1, true, false},  {"changeViewPane:", 2, true, true},
        {"changeViewPane:", 3, true, true},
    };
    auto check = [&](bool projects) {
        // Opening the menus validates their items.
        menuStates(QStringLiteral("File"));
        menuStates(QStringLiteral("View"));
        for (const Expect& e : table) {
            SCOPED_TRACE(std::string(e.action) + " " + std::to_string(e.tag) + (projects ? " Projects" : " Inbox"));
            platform::MenuItem* item = itemFor(QStringLiteral("File"), QString::fromLatin1(e.action), e.tag);
            if (!item)
                item = itemFor(QStringLiteral("View"), QString::fromLatin1(e.action), e.tag);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->isEnabled(), projects ? e.inProjects : e.inInbox);
        }
    };
    check(true);
    ASSERT_TRUE(controller_->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierInbox));
    check(false);
    // A refused command beeps and adds nothing.
    const int beeps = platform::Application::shared()->beepCount();
    const size_t projects = context()->topLevelProjects().size();
    ASSERT_TRUE(platform::test::sendAction(QStringLiteral("addProject:")));
    EXPECT_EQ(platform::Application::shared()->beepCount(), beeps + 1);
    EXPECT_EQ(context()->topLevelProjects().size(), projects);
}

TEST_F(DocumentWindowCommandsTest, FocusIsTitledAfterTheSelectionAndTogglesFromTheMenuAndItsKey)
{
    VLMProjectInfo* launch = project(QStringLiteral("Launch"));
    VLMProjectInfo* misc = project(QStringLiteral("Miscellaneous"));
    VLMTask* draft = action(QStringLiteral("Draft"));
    ASSERT_TRUE(launch && misc && draft);
    auto focusState = [&] {
        const auto states = menuStates(QStringLiteral("View"));
        const platform::test::MenuItemState* state = findState(states, QStringLiteral("toggleFocusState:"));
        return state ? *state : platform::test::MenuItemState{};
    };

    select({});
    EXPECT_EQ(focusState().title, QStringLiteral("Focus on Selected Projects"));
    EXPECT_FALSE(focusState().enabled);

    // An action counts as its project.
    select({misc->task(), draft});
    EXPECT_EQ(focusState().title, QStringLiteral("Focus on “Miscellaneous”, “Launch”"));
    EXPECT_TRUE(focusState().enabled);

    ASSERT_TRUE(choose(QStringLiteral("View"), QStringLiteral("toggleFocusState:")));
    platform::MenuItem* focus = itemFor(QStringLiteral("View"), QStringLiteral("toggleFocusState:"));
    ASSERT_TRUE(focus);
    EXPECT_EQ(controller_->focusedObjects().size(), 2u);
    EXPECT_EQ(focusState().title, QStringLiteral("Unfocus"));
    EXPECT_TRUE(focusState().enabled);

    // Its key unfocuses again.
    platform::test::pressKey(focus->keyEquivalent(), focus->keyEquivalentModifierMask());
    EXPECT_FALSE(controller_->hasFocus());
}

TEST_F(DocumentWindowCommandsTest, OrganizeIndentsAndMovesTheRowsOfTheOutlineTheFocusIsIn)
{
    VLMTask* draft = action(QStringLiteral("Draft"));
    VLMTask* review = VLMTask::createActionInParent(draft->parent(), context());
    review->setName(QStringLiteral("Review"));
    context()->processPendingChanges();
    platform::UndoManager* undo = document_->undoManager();
    platform::UndoManager::endAnyOpenUndoGroups();
    undo->removeAllActions();
    platform::RunLoop::performDisplayIfNeededBlocks();
    select({review});
    outline_->outlineView()->setFocus(Qt::OtherFocusReason);

    // The Organize menu stands after Edit, its keys Alt+Shift and the arrows.
    QStringList bar;
    for (platform::MenuItem* item : mainMenu_->items())
        bar << item->title();
    EXPECT_EQ(bar.indexOf(QStringLiteral("Organize")), bar.indexOf(QStringLiteral("Edit")) + 1) << bar.join(QLatin1Char(' ')).toStdString();
    platform::MenuItem* indent = itemFor(QStringLiteral("Organize"), QStringLiteral("indent:"));
    ASSERT_TRUE(indent);
    EXPECT_EQ(indent->keyEquivalent(), QString(QChar(platform::RightArrowFunctionKey)));
    EXPECT_EQ(indent->keyEquivalentModifierMask(), unsigned(platform::AlternateKeyMask | platform::ShiftKeyMask));

    ASSERT_TRUE(choose(QStringLiteral("Organize"), QStringLiteral("indent:")));
    context()->processPendingChanges();
    EXPECT_EQ(review->parent(), draft);
    EXPECT_FALSE(validates(QStringLiteral("indent:"))) << "nothing above it to go into";
    undo->undo();
    context()->processPendingChanges();
    EXPECT_EQ(review->parent(), draft->parent());

    // With the typing in the search field, the window passes the command to
    // the content outline.
    select({review});
    QWidget* search = controller_->toolbarSearchField();
    ASSERT_TRUE(search);
    search->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(controller_->activeOutlineViewController(), outline_);
    ASSERT_TRUE(choose(QStringLiteral("Organize"), QStringLiteral("indent:")));
    context()->processPendingChanges();
    EXPECT_EQ(review->parent(), draft);
    ASSERT_TRUE(choose(QStringLiteral("Organize"), QStringLiteral("outdent:")));
    context()->processPendingChanges();
    EXPECT_EQ(review->parent(), draft->parent());

    // With the focus in the sidebar, its outline is the one the window acts on.
    VLIOutlineViewController* sidebar = controller_->sidebarActiveTabOutlineViewController();
    ASSERT_TRUE(sidebar);
    sidebar->outlineView()->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(controller_->activeOutlineViewController(), sidebar);
}

TEST_F(DocumentWindowCommandsTest, ATagChipsShowInTagsOpensTagsWithTheTagChosen)
{
    VLMTask* draft = action(QStringLiteral("Draft"));
    auto* errands = static_cast<VLMContext*>(context()->insertNewObjectForEntityForName(VLMContextEntityName));
    errands->setName(QStringLiteral("Errands"));
    errands->setRank(context()->rankAfterLastChild(nullptr, VLMContextEntityName));
    draft->addTags({errands});
    context()->processPendingChanges();
    platform::RunLoop::performDisplayIfNeededBlocks();
    platform::RunLoop::runFor(0);

    velloc::TagView* chip = nullptr;
    for (velloc::TagView* view : controller_->window()->findChildren<velloc::TagView*>())
        if (view->isVisible() && view->tagValue() && view->tagValue()->modelObject == errands)
            chip = view;
    ASSERT_TRUE(chip) << "the row shows the tag's chip";
    std::unique_ptr<QMenu> menu(chip->makeMenu());
    ASSERT_TRUE(menu);
    platform::MenuItem* show = nullptr;
    for (QAction* action : menu->actions())
        if (auto* item = qobject_cast<platform::MenuItem*>(action); item && item->title() == QStringLiteral("Show “Errands” in Tags"))
            show = item;
    ASSERT_TRUE(show);
    show->trigger();
    platform::RunLoop::performDisplayIfNeededBlocks();

    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);
    VLIOutlineViewController* sidebar = controller_->sidebarActiveTabOutlineViewController();
    ASSERT_TRUE(sidebar && sidebar->treeController());
    const std::vector<platform::KeyValueObservable*> chosen = sidebar->treeController()->selectedObjects();
    EXPECT_EQ(chosen, std::vector<platform::KeyValueObservable*>{errands});
    // Back returns to Projects.
    EXPECT_TRUE(validates(QStringLiteral("goBack:")));
}

TEST_F(DocumentWindowCommandsTest, NoTwoMenuItemsShareAKey)
{
    QHash<QString, QString> owners;
    std::function<void(platform::Menu*)> visit = [&](platform::Menu* menu) {
        for (platform::MenuItem* item : menu->items()) {
            if (item->hasSubmenu()) {
                visit(item->submenu());
                continue;
            }
            if (item->keyEquivalent().isEmpty())
                continue;
            const QString key = item->keyEquivalent() + QLatin1Char('/') + QString::number(item->keyEquivalentModifierMask());
            EXPECT_FALSE(owners.contains(key)) << item->action().toStdString() << " and " << owners.value(key).toStdString();
            owners.insert(key, item->action());
        }
    };
    visit(mainMenu_);
    EXPECT_TRUE(owners.contains(QStringLiteral("n/") + QString::number(platform::CommandKeyMask)));
}

TEST(DocumentWindowFocusTitle, LongNamesAreCutOrCountedAsTheirLengthsDemand)
{
    const QString forty = QString(40, QLatin1Char('a'));
    const QString thirty = QString(30, QLatin1Char('b'));
    const QString cut = QString(25, QLatin1Char('a')) + QStringLiteral("…");
    struct Case {
        QStringList names;
        QString title;
    };
    const Case cases[] = {
        {{}, QStringLiteral("Focus on Selected Projects")},
        {{QStringLiteral("Home")}, QStringLiteral("Focus on “Home”")},
        // Repeats stay (two actions of one project).
        {{QStringLiteral("Home"), QStringLiteral("Home")}, QStringLiteral("Focus on “Home”, “Home”")},
        // 80 characters in all: both cut to 25 and "…".
        {{forty, forty}, QStringLiteral("Focus on “%1”, “%1”").arg(cut)},
        // Names of 30 characters are never cut, even past 79 in all.
        {{thirty, thirty + thirty}, QStringLiteral("Focus on “%1”, “%2…”").arg(thirty, QString(25, QLatin1Char('b')))},
        {{thirty, thirty, thirty}, QStringLiteral("Focus on 3 Projects and Folders")},
        {{forty, forty, forty}, QStringLiteral("Focus on 3 Projects and Folders")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(DocumentWindowController::focusMenuTitleForTargetNames(c.names), c.title);
    }
    // 79 characters in all keep every name whole.
    EXPECT_EQ(DocumentWindowController::focusMenuTitleForTargetNames({forty, QString(39, QLatin1Char('c'))}),
              QStringLiteral("Focus on “%1”, “%2”").arg(forty, QString(39, QLatin1Char('c'))));
}

TEST_F(DocumentWindowCommandsTest, TheFocusAndFlagToolbarItemsFollowTheSelectionAndAct)
{
    platform::Toolbar* toolbar = controller_->toolbar();
    ASSERT_TRUE(toolbar);
    platform::ToolbarItem* focus = toolbar->itemWithIdentifier(QStringLiteral("ToggleFocusState"));
    platform::ToolbarItem* flag = toolbar->itemWithIdentifier(QStringLiteral("FlagTasks"));
    ASSERT_TRUE(focus && flag);
    VLMTask* draft = action(QStringLiteral("Draft"));
    VLMProjectInfo* launch = project(QStringLiteral("Launch"));
    ASSERT_TRUE(draft && launch);

    // Nothing selected: both off, Flag with the plain flag.
    select({});
    toolbar->validateVisibleItems();
    EXPECT_FALSE(focus->isEnabled());
    EXPECT_EQ(focus->label(), QStringLiteral("Focus"));
    EXPECT_EQ(focus->toolTip(), QStringLiteral("Hide all but the selected projects"));
    EXPECT_FALSE(flag->isEnabled());
    EXPECT_EQ(flag->label(), QStringLiteral("Flag"));

    // An action selected: Flag flags it (one undo step) and turns into Unflag.
    select({draft});
    toolbar->validateVisibleItems();
    ASSERT_TRUE(flag->isEnabled());
    flag->trigger();
    EXPECT_TRUE(draft->isFlagged());
    toolbar->validateVisibleItems();
    EXPECT_EQ(flag->label(), QStringLiteral("Unflag"));
    EXPECT_EQ(flag->image().pixmap(16).toImage(), VLISlashedFlagToolbarImage().pixmap(16).toImage());
    // Edit ▸ Clear Flag says the same and unflags.
    const auto edit = menuStates(QStringLiteral("Edit"));
    const platform::test::MenuItemState* flagItem = findState(edit, QStringLiteral("flagTasks:"));
    ASSERT_TRUE(flagItem);
    EXPECT_EQ(flagItem->title, QStringLiteral("Clear Flag"));
    ASSERT_TRUE(choose(QStringLiteral("Edit"), QStringLiteral("flagTasks:")));
    EXPECT_FALSE(draft->isFlagged());
    // Undo brings the flag back.
    document_->undoManager()->undo();
    context()->processPendingChanges();
    EXPECT_TRUE(draft->isFlagged());
    draft->setFlagged(false);
    context()->processPendingChanges();

    // Focus focuses on the action's project; then it reads Unfocus and shows all again.
    ASSERT_TRUE(focus->isEnabled());
    focus->trigger();
    EXPECT_EQ(controller_->focusedObjects(), std::vector<TDOObject*>{launch});
    toolbar->validateVisibleItems();
    EXPECT_EQ(focus->label(), QStringLiteral("Unfocus"));
    EXPECT_EQ(focus->toolTip(), QStringLiteral("Stop focusing on projects"));
    EXPECT_TRUE(focus->isEnabled());
    focus->trigger();
    EXPECT_FALSE(controller_->hasFocus());
}

TEST_F(DocumentWindowCommandsTest, TheForecastTagItemNamesWhatItDoesAndTogglesTheTagInOneStep)
{
    VLMTask* draft = action(QStringLiteral("Draft"));
    ASSERT_TRUE(draft);
    select({draft});
    // No Forecast tag in the database: nothing to apply.
    const platform::test::MenuItemState* item = nullptr;
    auto edit = menuStates(QStringLiteral("Edit"));
    item = findState(edit, QStringLiteral("toggleForecastTagOnTasks:"));
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->enabled);

    auto* today = static_cast<VLMContext*>(context()->insertNewObjectForEntityForName(VLMContextEntityName));
    today->setName(QStringLiteral("Today"));
    context()->setBlessedTag(today);
    context()->processPendingChanges();
    document_->undoManager()->removeAllActions();

    edit = menuStates(QStringLiteral("Edit"));
    item = findState(edit, QStringLiteral("toggleForecastTagOnTasks:"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->enabled);
    EXPECT_EQ(item->title, QStringLiteral("Apply Forecast Tag"));
    ASSERT_TRUE(choose(QStringLiteral("Edit"), QStringLiteral("toggleForecastTagOnTasks:")));
    platform::RunLoop::runFor(0); // the turn's undo group closes
    EXPECT_TRUE(draft->tags().contains(today));
    EXPECT_EQ(document_->undoManager()->undoActionName(), QStringLiteral("Apply Forecast Tag"));

    edit = menuStates(QStringLiteral("Edit"));
    item = findState(edit, QStringLiteral("toggleForecastTagOnTasks:"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, QStringLiteral("Remove Forecast Tag"));
    ASSERT_TRUE(choose(QStringLiteral("Edit"), QStringLiteral("toggleForecastTagOnTasks:")));
    platform::RunLoop::runFor(0);
    EXPECT_FALSE(draft->tags().contains(today));

    // Both steps undo, one at a time.
    document_->undoManager()->undo();
    context()->processPendingChanges();
    EXPECT_TRUE(draft->tags().contains(today));
    document_->undoManager()->undo();
    context()->processPendingChanges();
    EXPECT_FALSE(draft->tags().contains(today));
}

TEST_F(DocumentWindowCommandsTest, TheTitleItemsSetWrappingForTheLayoutShownAndShowWhichHolds)
{
    VLPreference* fluid = VLPreference::preferenceForKey(VLITitleTextFoldingForFluidKey, false);
    VLPreference* columns = VLPreference::preferenceForKey(VLITitleTextFoldingForColumnsKey, false);
    fluid->setBoolValue(false);
    columns->setBoolValue(false);
    auto states = [&] {
        const auto view = menuStates(QStringLiteral("View"));
        const platform::test::MenuItemState* on = findState(view, QStringLiteral("enableTitleFolding:"));
        const platform::test::MenuItemState* off = findState(view, QStringLiteral("disableTitleFolding:"));
        EXPECT_TRUE(on && off && on->enabled && off->enabled);
        return std::pair{on ? on->state : platform::ControlState::Mixed, off ? off->state : platform::ControlState::Mixed};
    };
    EXPECT_EQ(states(), std::pair(platform::ControlState::Off, platform::ControlState::On));

    // The window shows fluid rows: Wrap sets the fluid rows' preference alone.
    ASSERT_TRUE(choose(QStringLiteral("View"), QStringLiteral("enableTitleFolding:")));
    EXPECT_TRUE(fluid->boolValue());
    EXPECT_FALSE(columns->boolValue());
    EXPECT_EQ(states(), std::pair(platform::ControlState::On, platform::ControlState::Off));

    ASSERT_TRUE(choose(QStringLiteral("View"), QStringLiteral("disableTitleFolding:")));
    EXPECT_FALSE(fluid->boolValue());
    EXPECT_EQ(states(), std::pair(platform::ControlState::Off, platform::ControlState::On));
    fluid->setObjectValue(QVariant());
    columns->setObjectValue(QVariant());
}

TEST_F(DocumentWindowCommandsTest, SkipMovesOnlyTheSelectedRepeatingActions)
{
    VLMTask* draft = action(QStringLiteral("Draft"));
    VLMProjectInfo* launch = project(QStringLiteral("Launch"));
    ASSERT_TRUE(draft && launch);
    VLMTask* review = VLMTask::createActionInParent(launch->task(), context());
    review->setName(QStringLiteral("Review"));
    review->setDateDue(QDateTime::currentDateTime().addDays(1));
    ASSERT_TRUE(review->setRepetitionRuleString(QStringLiteral("FREQ=DAILY")));
    context()->processPendingChanges();
    platform::RunLoop::performDisplayIfNeededBlocks();

    // Only a plain action selected: Skip is disabled.
    select({draft});
    EXPECT_FALSE(validates(QStringLiteral("skipRepeatingItems:")));

    // A mixed selection: the repeating action moves on, the plain one and the project stay.
    select({draft, review, launch->task()});
    EXPECT_TRUE(validates(QStringLiteral("skipRepeatingItems:")));
    const int beeps = platform::Application::shared()->beepCount();
    ASSERT_TRUE(choose(QStringLiteral("Edit"), QStringLiteral("skipRepeatingItems:")));
    EXPECT_EQ(platform::Application::shared()->beepCount(), beeps);
    EXPECT_FALSE(draft->isDropped());
    EXPECT_FALSE(launch->task()->isDropped());
    EXPECT_FALSE(review->isDropped()); // it moved on to its next occurrence
    int droppedCopies = 0;
    for (VLMTask* child : launch->task()->children())
        droppedCopies += child->name() == QStringLiteral("Review") && child->isDropped();
    EXPECT_EQ(droppedCopies, 1);
}

TEST_F(DocumentWindowCommandsTest, MarkReviewedWritesOneDateToEverySelectedProjectAndUndoes)
{
    VLMProjectInfo* launch = project(QStringLiteral("Launch"));
    VLMProjectInfo* misc = project(QStringLiteral("Miscellaneous"));
    VLMTask* draft = action(QStringLiteral("Draft"));
    ASSERT_TRUE(launch && misc && draft);
    const QDateTime launchBefore = launch->lastReviewDate();
    const QDateTime miscBefore = misc->lastReviewDate();

    // An action alone names no project to review.
    select({draft});
    menuStates(QStringLiteral("Edit"));
    platform::MenuItem* item = itemFor(QStringLiteral("Edit"), QStringLiteral("markProjectsReviewed:"));
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isEnabled());

    select({launch->task(), draft, misc->task()});
    ASSERT_TRUE(choose(QStringLiteral("Edit"), QStringLiteral("markProjectsReviewed:")));
    ASSERT_TRUE(launch->lastReviewDate().isValid());
    EXPECT_EQ(launch->lastReviewDate(), misc->lastReviewDate());
    EXPECT_NE(launch->lastReviewDate(), launchBefore);

    document_->undoManager()->undo();
    context()->processPendingChanges();
    EXPECT_EQ(launch->lastReviewDate(), launchBefore);
    EXPECT_EQ(misc->lastReviewDate(), miscBefore);
}

TEST_F(DocumentWindowCommandsTest, ThePaneItemsMoveTheKeyboardAndShowTheSidebar)
{
    // Ctrl+Alt+2: the content outline takes the keyboard.
    platform::MenuItem* outlinePane = itemFor(QStringLiteral("View"), QStringLiteral("changeViewPane:"), 2);
    ASSERT_TRUE(outlinePane);
    controller_->window()->setFocus();
    platform::test::pressKey(outlinePane->keyEquivalent(), outlinePane->keyEquivalentModifierMask());
    EXPECT_TRUE(platform::test::runUntil([&] { return outline_->outlineView()->hasFocus(); }));

    // Ctrl+Alt+1 shows a hidden sidebar.
    DocumentSplitViewController* split = controller_->splitViewController();
    split->hideSidebarAnimated(false);
    ASSERT_TRUE(split->isSidebarCollapsed());
    platform::MenuItem* sidebarPane = itemFor(QStringLiteral("View"), QStringLiteral("changeViewPane:"), 1);
    ASSERT_TRUE(sidebarPane);
    platform::test::pressKey(sidebarPane->keyEquivalent(), sidebarPane->keyEquivalentModifierMask());
    EXPECT_TRUE(platform::test::runUntil([&] { return !split->isSidebarCollapsed(); }));
}

// Tab from a sidebar with nothing selected to edit goes to the content
// outline, past the toolbar and the rows' own buttons; Back-Tab comes back.
// On a selected row an outline's Tab edits it instead.
TEST_F(DocumentWindowCommandsTest, TabGoesFromTheSidebarToTheContentAndBackTabBack)
{
    platform::test::runEventLoop(); // the panes' order is set once both are in the window
    QWidget* content = outline_->outlineView();
    auto* sidebar = controller_->window()->findChild<VLISidebarOutlineView*>();
    ASSERT_TRUE(sidebar && sidebar->isVisible() && content->isVisible());
    const auto focusName = [] {
        QWidget* focus = QApplication::focusWidget();
        return std::string(focus ? focus->metaObject()->className() : "nothing");
    };
    sidebar->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(platform::test::runUntil([&] { return sidebar->hasFocus(); }));
    ASSERT_TRUE(sidebar->selectedRowIndexes().empty());
    QTest::keyClick(sidebar, Qt::Key_Tab);
    EXPECT_TRUE(content->hasFocus()) << focusName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(sidebar->hasFocus()) << focusName();

    // On a selected row, the outline's Tab edits its title, as its keys say.
    VLMTask* draft = action(QStringLiteral("Draft"));
    ASSERT_TRUE(draft);
    select({draft});
    content->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(platform::test::runUntil([&] { return content->hasFocus(); }));
    QTest::keyClick(content, Qt::Key_Tab);
    auto* title = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(title) << focusName();
    EXPECT_EQ(title->text(), draft->name());
    EXPECT_TRUE(content->isAncestorOf(title));
}

// ---- the database as a file ----

// What a folder holds besides the listed names (staging left behind).
QStringList leftovers(const QString& folder, const QStringList& expected)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : expected)
        names.removeAll(name);
    return names;
}

// Every file's bytes under a folder, joined (to look for a name in a package).
QByteArray allBytes(const QString& folder)
{
    QByteArray bytes;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

TEST_F(DocumentWindowCommandsTest, AnonymizedCopyIsSwappedIntoPlaceOnlyWhenComplete)
{
    const QString folder = scratch() + QStringLiteral("/copies");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString source = defaultPath();

    // A new place gets the copy, without the owner's text, and nothing else is left.
    const QString fresh = folder + QStringLiteral("/fresh.vldb");
    platform::Error error;
    ASSERT_TRUE(velloc::writeAnonymizedCopy(source, fresh, &error)) << error.debugDescription().toStdString();
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_FALSE(allBytes(fresh).contains("Launch"));
    EXPECT_TRUE(allBytes(source).contains("Launch")); // the database itself is only read
    EXPECT_EQ(leftovers(folder, {QStringLiteral("fresh.vldb")}), QStringList());

    // A taken place is replaced whole: the old contents go, the copy stands there.
    const QString taken = folder + QStringLiteral("/taken.vldb");
    ASSERT_TRUE(QDir().mkpath(taken));
    {
        QFile marker(taken + QStringLiteral("/old-contents"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(velloc::writeAnonymizedCopy(source, taken, &error)) << error.debugDescription().toStdString();
    EXPECT_FALSE(QFileInfo::exists(taken + QStringLiteral("/old-contents")));
    EXPECT_FALSE(allBytes(taken).isEmpty());
    EXPECT_EQ(leftovers(folder, {QStringLiteral("fresh.vldb"), QStringLiteral("taken.vldb")}), QStringList());

    // Failures leave what stood there as it was, and no staging behind.
    struct Case {
        const char* what;
        QString source;
        QString destination;
    };
    const QString keep = folder + QStringLiteral("/keep.vldb");
    ASSERT_TRUE(QDir().mkpath(keep));
    {
        QFile marker(keep + QStringLiteral("/mine"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    const std::vector<Case> failures = {
        {"the database itself", source, source},
        {"inside the database", source, source + QStringLiteral("/inner.vldb")},
        {"a database that is not there", folder + QStringLiteral("/missing.vldb"), keep},
        {"a folder that is not there", source, folder + QStringLiteral("/no/such/place.vldb")},
    };
    for (const Case& c : failures) {
        platform::Error failure;
        EXPECT_FALSE(velloc::writeAnonymizedCopy(c.source, c.destination, &failure)) << c.what;
        EXPECT_EQ(failure.code(), velloc::DatabaseAnonymizeFailedError) << c.what;
        EXPECT_FALSE(failure.localizedFailureReason().isEmpty()) << c.what;
        EXPECT_TRUE(QFileInfo::exists(keep + QStringLiteral("/mine"))) << c.what;
    }
    EXPECT_TRUE(allBytes(source).contains("Launch"));
    EXPECT_EQ(leftovers(folder, {QStringLiteral("fresh.vldb"), QStringLiteral("taken.vldb"), QStringLiteral("keep.vldb")}),
              QStringList());
}

TEST_F(DocumentWindowCommandsTest, FileMenuShowsTheDatabaseAndHelpSavesAnAnonymizedCopy)
{
    std::vector<std::pair<platform::Workspace::Request, QList<QUrl>>> requests;
    platform::Workspace::setHandler([&](platform::Workspace::Request request, const QList<QUrl>& urls) {
        requests.emplace_back(request, urls);
        return true;
    });
    std::vector<QString> asked;
    QUrl answer;
    platform::SavePanel::setPresenter([&](platform::SavePanel& panel, std::function<void(const QUrl&)> respond) {
        asked.push_back(panel.message());
        respond(answer);
    });
    std::vector<QString> alerts;
    platform::Alert::setPresenter([&](platform::Alert& alert, std::function<void(int)> respond) {
        alerts.push_back(alert.messageText() + QStringLiteral(" | ") + alert.informativeText());
        respond(platform::AlertFirstButtonReturn);
    });

    // File ▸ Show in File Manager selects the package in the file manager.
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("showInFinder:")));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, platform::Workspace::Request::Reveal);
    EXPECT_EQ(requests[0].second, QList<QUrl>{document_->fileURL()});

    // Cancelling the panel writes nothing.
    ASSERT_TRUE(choose(QStringLiteral("Help"), QStringLiteral("runAnonymizer:")));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QStringLiteral("Choose a location to save the anonymized database."));
    EXPECT_EQ(requests.size(), 1u);

    // A chosen place gets the copy, which is then shown.
    answer = QUrl::fromLocalFile(scratch() + QStringLiteral("/For Support.vldb"));
    ASSERT_TRUE(choose(QStringLiteral("Help"), QStringLiteral("runAnonymizer:")));
    EXPECT_TRUE(QFileInfo(answer.toLocalFile()).isDir());
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].second, QList<QUrl>{answer});
    EXPECT_TRUE(alerts.empty());

    // A place inside the database is refused, and the person told why.
    answer = QUrl::fromLocalFile(defaultPath() + QStringLiteral("/inside.vldb"));
    ASSERT_TRUE(choose(QStringLiteral("Help"), QStringLiteral("runAnonymizer:")));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("outside the database"))) << alerts[0].toStdString();
    EXPECT_EQ(requests.size(), 2u);

    platform::Workspace::setHandler({});
    platform::SavePanel::setPresenter({});
    platform::Alert::setPresenter({});
}

} // namespace
} // namespace apptest
