// The database window's controller tried as a person uses the window: it
// opens on a seeded database with its panes, switches perspectives from the
// perspective bar, the View menu and its keys (each switch a navigation
// step), focuses on projects and folders (the title and the tab trees
// follow), and comes back as it was left, through the platform's window
// restoration and through the default database's saved state, ignoring each
// bad field of a saved state on its own.

#include "AppTestSupport.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/ContentTableView/VLIOutlineViewControllerPlainProjects.h"
#include "App/DocumentSplitViewController.h"
#include "App/DocumentWindowNavigationHistory.h"
#include "App/PerspectiveBarViewController.h"
#include "PlatformUI/Popover.h"
#include "App/DocumentWindow.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/RestorationCoder.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"
#include "TesselAppKit/TAMainMenu.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocModel/Trees/VLMStateRestoringObject.h"
#include "VellocUI/PerspectiveNavbarView.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>

namespace apptest {
namespace {

using platform::test::findState;
using platform::test::openMenu;

// Shared ground for the tests below: SetUp leaves a seeded default database open in document_, its
// first window shown in controller_, and a main menu with the perspective items in mainMenu_. The
// helpers find seeded objects and menu items by name or identifier and return null when nothing
// matches, so a caller has to check before dereferencing. Much of the window's work is finished on
// a later turn of the run loop, which is why tests call runFor(0) or runUntil between an action
// and the check of its result. The saved window state lives in a preference outside the document,
// so it is cleared on both sides of each test.
class DocumentWindowControllerTest : public AppFixture {
protected:
    // A failed ASSERT here returns at once and googletest then skips the test body, so tests may
    // use document_ and controller_ without checking them. TearDown still runs in that case.
    void SetUp() override
    {
        AppFixture::SetUp();
        // This has to come before the window is created: a window of the default database opens
        // from this preference, and a leftover value would replace the Inbox that several tests
        // expect at the start.
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->setObjectValue(QVariant());
        // The database is seeded before it is opened further down. Tests look up the folder Work
        // and the projects Launch and Miscellaneous in it by name.
        ASSERT_TRUE(seedDefaultDatabaseWithLaunchProject({QStringLiteral("Draft")}));
        QList<platform::MenuItemDescription> menus = TAStandardMainMenuDescription(QStringLiteral("Velloc"));
        // The perspective items are merged into the description before the menu is installed, so
        // the installed menu already holds them when viewMenu() and perspectiveItem() search it.
        TAAddToMenuDescription(menus, TAViewMenuIdentifier, DocumentWindowController::perspectiveMenuItemDescriptions());
        mainMenu_ = TAInstallMainMenu(menus);

        document_ = open(defaultPath());
        ASSERT_TRUE(document_);
        controller_ = openWindow();
        ASSERT_TRUE(controller_);
    }
    void TearDown() override
    {
        platform::Application::shared()->setMainMenu(nullptr);
        // Tests here switch perspectives and change the focus, which writes this preference;
        // clearing it keeps one test's window state out of the next.
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->setObjectValue(QVariant());
        AppFixture::TearDown();
    }

    // The document's first window, or a new one, shown and key.
    DocumentWindowController* openWindow(bool newWindow = false)
    {
        // QList::value(0) gives a null pointer for an empty list, so a document without windows
        // falls through to the creation below. Passing true skips the lookup and so forces a
        // second window even when one exists.
        DocumentWindowController* controller = newWindow ? nullptr : document_->documentWindowControllers().value(0);
        if (!controller) {
            controller = new DocumentWindowController;
            document_->addWindowController(controller);
        }
        controller->showWindow(nullptr);
        // EXPECT rather than ASSERT, because ASSERT macros need a function returning void. A
        // window that cannot become key is reported as a failure, yet the controller is still
        // returned.
        EXPECT_TRUE(platform::test::makeKey(controller->window()));
        platform::RunLoop::performDisplayIfNeededBlocks();
        return controller;
    }

    // Searches the objects registered in the document's editing context and returns the first
    // match. The cast comes first in the condition, so an object of another class is skipped
    // before name() is called on it.
    VLMFolder* folderNamed(const QString& name) const
    {
        for (TDOObject* object : document_->editingContext()->registeredObjects(VLMFolderEntityName))
            if (auto* folder = dynamic_cast<VLMFolder*>(object); folder && folder->name() == name)
                return folder;
        return nullptr;
    }
    // Works like folderNamed, except that the name compared belongs to the project's task, reached
    // through task(), and not to the project info object itself.
    VLMProjectInfo* projectNamed(const QString& name) const
    {
        for (TDOObject* object : document_->editingContext()->registeredObjects(VLMProjectInfoEntityName))
            if (auto* project = dynamic_cast<VLMProjectInfo*>(object); project && project->task()->name() == name)
                return project;
        return nullptr;
    }

    // True when the center content belongs to Projects and its outline is really on screen. With
    // no content the outline stays null and the first test fails, so content->identifier() is not
    // reached through a null pointer.
    static bool showsProjectsOutline(DocumentWindowController* controller)
    {
        ContentViewController* content = controller->centerContentViewController();
        VLIOutlineView* outline = content ? content->outlineView() : nullptr;
        return outline && outline->isVisible() && content->identifier() == VLMSidebarTabIdentifierProjects;
    }

    // Finds the menu by its displayed title, while SetUp adds to it by identifier; a change of the
    // title "View" would make this return null.
    platform::Menu* viewMenu() const
    {
        for (platform::MenuItem* item : mainMenu_->items())
            if (item->hasSubmenu() && item->title() == QStringLiteral("View"))
                return item->submenu();
        return nullptr;
    }
    // The perspective items share one action and differ in their represented object, so both are
    // compared. A missing View menu is treated as an empty list and gives null.
    platform::MenuItem* perspectiveItem(const QString& identifier) const
    {
        platform::Menu* menu = viewMenu();
        for (platform::MenuItem* item : menu ? menu->items() : QList<platform::MenuItem*>())
            if (item->action() == DocumentWindowController::showPerspectiveAction() && item->representedObject() == identifier)
                return item;
        return nullptr;
    }

    // Set in SetUp and not deleted by this class. A test that closes controller_ should go on with
    // another controller, as the window restoration test does with reopened.
    platform::Menu* mainMenu_ = nullptr;
    Document* document_ = nullptr;
    DocumentWindowController* controller_ = nullptr;
};

TEST_F(DocumentWindowControllerTest, OpensOnTheDatabaseWithItsPanesShowingTheInbox)
{
    // qobject_cast gives null for any other class, so this checks the window's type as well as its
    // presence.
    EXPECT_TRUE(qobject_cast<DocumentWindow*>(controller_->window()));
    EXPECT_EQ(controller_->documentType(), DocumentWindowDocumentType::Default);
    DocumentSplitViewController* split = controller_->splitViewController();
    ASSERT_TRUE(split);
    EXPECT_FALSE(split->isPerspectiveBarCollapsed());
    EXPECT_TRUE(split->isInspectorCollapsed());
    ASSERT_TRUE(split->perspectiveBarViewController());
    // A window without a saved state starts on the first perspective, the Inbox.
    EXPECT_EQ(split->perspectiveBarViewController()->activePerspectiveIdentifier(), VLMSidebarTabIdentifierInbox);
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierInbox);
    ContentViewController* content = controller_->centerContentViewController();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->identifier(), VLMSidebarTabIdentifierInbox);
    EXPECT_TRUE(content->outlineView() && content->outlineView()->isVisible());
    // Checks that the content view is really placed inside the split view's wrapper, not merely
    // known to the controller.
    EXPECT_TRUE(split->contentWrapperViewController()->contentView()->isAncestorOf(controller_->centerContentView()));
    // The Inbox has nothing in the sidebar: the sidebar gives way to the content.
    EXPECT_TRUE(split->isSidebarCollapsed());
    // The default database's title is the perspective's.
    EXPECT_EQ(controller_->window()->title(), QStringLiteral("Inbox"));
    EXPECT_EQ(DocumentWindowController::frontWindowController(), controller_);
    EXPECT_EQ(DocumentWindowController::frontWindowControllerForDefaultDocument(), controller_);
    // Comparing the whole list also proves that opening the document left no second window behind.
    EXPECT_EQ(DocumentWindowController::openWindowControllers(), QList<DocumentWindowController*>{controller_});
}

TEST_F(DocumentWindowControllerTest, AnotherDatabasesWindowNamesTheDatabaseBeforeThePerspective)
{
    const QString path = scratch() + QStringLiteral("/Other.vldb");
    makeDatabase(path);
    Document* other = open(path);
    ASSERT_TRUE(other);
    // Covers both cases, a document that already has its window controller and one that does not,
    // without creating a second one. An extra window would break the count of two at the end.
    if (other->documentWindowControllers().isEmpty())
        other->makeWindowControllers();
    DocumentWindowController* controller = other->documentWindowControllers().value(0);
    ASSERT_TRUE(controller);
    controller->showWindow(nullptr);
    EXPECT_EQ(controller->documentType(), DocumentWindowDocumentType::Foreign);
    // The prefix is the file name without its extension: Other.vldb gives "Other", followed by the
    // perspective.
    EXPECT_EQ(controller->window()->title(), QStringLiteral("Other: Inbox"));
    // The default database's window stays the default database's front window.
    EXPECT_EQ(DocumentWindowController::frontWindowControllerForDefaultDocument(), controller_);
    EXPECT_EQ(DocumentWindowController::openWindowControllers().size(), 2);
}

TEST_F(DocumentWindowControllerTest, ThePerspectiveBarTheMenuAndItsKeysSwitchTheContentAndEachSwitchIsANavigationStep)
{
    // The history may not be there as soon as the window is shown, so the loop runs until it is.
    // The count taken next is a baseline, which keeps the later checks independent of how many
    // steps opening the window recorded.
    ASSERT_TRUE(platform::test::runUntil([&] { return controller_->navigationHistory() != nullptr; }));
    const size_t steps = controller_->navigationHistory()->nodes().size();

    // A click on the bar's Projects button switches on the next turn: the
    // Projects sidebar and its content show.
    PerspectiveNavbarView* navbar = controller_->splitViewController()->perspectiveBarViewController()->navbarView();
    ASSERT_TRUE(navbar);
    PerspectiveNavbarButton* projectsButton = navbar->buttonForIdentifier(VLMSidebarTabIdentifierProjects);
    ASSERT_TRUE(projectsButton);
    QTest::mouseClick(projectsButton, Qt::LeftButton);
    ASSERT_TRUE(platform::test::runUntil([&] { return controller_->activePerspectiveIdentifier() == VLMSidebarTabIdentifierProjects; }));
    EXPECT_TRUE(showsProjectsOutline(controller_));
    EXPECT_FALSE(controller_->splitViewController()->isSidebarCollapsed());
    ASSERT_TRUE(controller_->sidebarActiveTabOutlineViewController());
    // The title follows the switch on a later turn; the perspective itself is already in place
    // here.
    platform::RunLoop::runFor(0);
    EXPECT_EQ(controller_->window()->title(), QStringLiteral("Projects"));

    // The View menu shows the perspective checked, and choosing Tags switches.
    const auto states = openMenu(viewMenu());
    ASSERT_TRUE(findState(states, DocumentWindowController::showPerspectiveAction()));
    // Counting is needed because the title check in the loop applies just to items that are on: a
    // menu with nothing checked would pass it. A count of exactly 1 rules out both none and
    // several.
    int checked = 0;
    for (const auto& state : states)
        if (state.action == DocumentWindowController::showPerspectiveAction()) {
            EXPECT_TRUE(state.enabled) << state.title.toStdString();
            checked += state.state == platform::ControlState::On;
            if (state.state == platform::ControlState::On)
                EXPECT_EQ(state.title, QStringLiteral("Projects"));
        }
    EXPECT_EQ(checked, 1);
    platform::MenuItem* tags = perspectiveItem(VLMSidebarTabIdentifierTags);
    ASSERT_TRUE(tags);
    // Choosing the menu item switches before trigger() returns, so the result is read at once,
    // unlike after the click on the bar.
    tags->trigger();
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);
    EXPECT_EQ(controller_->splitViewController()->perspectiveBarViewController()->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);
    ASSERT_TRUE(controller_->centerContentViewController());
    EXPECT_EQ(controller_->centerContentViewController()->identifier(), VLMSidebarTabIdentifierTags);

    // Its key (Ctrl+2) brings the Projects outline back.
    platform::MenuItem* projects = perspectiveItem(VLMSidebarTabIdentifierProjects);
    ASSERT_TRUE(projects);
    // The key and its modifiers are read from the menu item, so this checks that the item's own
    // shortcut works and stays valid if the shortcut is changed.
    platform::test::pressKey(projects->keyEquivalent(), projects->keyEquivalentModifierMask());
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
    EXPECT_TRUE(showsProjectsOutline(controller_));

    // Three switches, three steps; the same perspective again adds none; Back retraces.
    EXPECT_EQ(controller_->navigationHistory()->nodes().size(), steps + 3);
    // The return value tells whether the perspective is showing, not whether anything changed: it
    // is true here although the window is already on Projects.
    EXPECT_TRUE(controller_->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierProjects));
    EXPECT_EQ(controller_->navigationHistory()->nodes().size(), steps + 3);
    // The last steps are Projects, Tags, Projects, so one step back lands on Tags.
    controller_->goBack();
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);
    // A perspective the window cannot show changes nothing.
    EXPECT_FALSE(controller_->switchToPerspectiveWithIdentifier(QStringLiteral("NoSuchPerspective")));
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);
}

TEST_F(DocumentWindowControllerTest, FocusNamesItselfInTheTitleAndReachesTheTabTrees)
{
    VLMFolder* work = folderNamed(QStringLiteral("Work"));
    VLMProjectInfo* launch = projectNamed(QStringLiteral("Launch"));
    VLMProjectInfo* misc = projectNamed(QStringLiteral("Miscellaneous"));
    ASSERT_TRUE(work && launch && misc);
    // A tab tree of the window, bound to the window's focus.
    VLMProjectsTabTreeController tree(document_->editingContext(), document_->dataStore(), controller_);
    EXPECT_TRUE(tree.focusedObjects().empty());

    // The project inside the focused folder is not named on its own.
    controller_->focusOnProjectsAndFolders({launch, work});
    EXPECT_EQ(controller_->focusedObjects(), std::vector<TDOObject*>{work});
    EXPECT_EQ(tree.focusedObjects(), std::vector<TDOObject*>{work});
    // The focused objects are up to date right after the call, in the controller and in the tree,
    // but the title needs a turn of the loop.
    platform::RunLoop::runFor(0);
    EXPECT_EQ(controller_->window()->title(), QStringLiteral("Inbox (Focus: Work)"));

    // A rename reaches the title.
    work->setName(QStringLiteral("Office"));
    // The rename is first processed by the editing context and then shown on the next turn, so
    // both calls come before the title is read.
    document_->editingContext()->processPendingChanges();
    platform::RunLoop::runFor(0);
    EXPECT_EQ(controller_->window()->title(), QStringLiteral("Inbox (Focus: Office)"));

    // A new focus replaces the old one instead of adding to it: the folder is gone from the tree's
    // list.
    controller_->focusOnProjectsAndFolders({misc});
    EXPECT_EQ(tree.focusedObjects(), std::vector<TDOObject*>{misc});

    controller_->clearFocus();
    EXPECT_FALSE(controller_->hasFocus());
    EXPECT_TRUE(tree.focusedObjects().empty());
    platform::RunLoop::runFor(0);
    EXPECT_EQ(controller_->window()->title(), QStringLiteral("Inbox"));
}

TEST_F(DocumentWindowControllerTest, TheWindowComesBackAsItWasLeftThroughWindowRestoration)
{
    VLMFolder* work = folderNamed(QStringLiteral("Work"));
    ASSERT_TRUE(work);
    // Each change moves the window away from the state it opens in, so that a restored value can
    // be told from a default one: a focus where there was none, the inspector shown, and Tags in
    // place of the Inbox.
    controller_->focusOnProjectsAndFolders({work});
    // The sidebar is already out of sight for the Inbox, but hiding it explicitly matters for what
    // follows: Tags would otherwise show it, and the saved width below would not be 0.
    controller_->splitViewController()->hideSidebarAnimated(false);
    controller_->splitViewController()->showInspectorAnimated(false);
    ASSERT_TRUE(controller_->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierTags));
    platform::RestorationCoder coder;
    controller_->encodeRestorableState(coder);
    // What window restoration writes is a property list of plain values.
    const QVariantMap saved = coder.decode(DocumentWindowControllerRestorableViewStateKey).toMap();
    // Focused objects are saved by persistent identifier, which lets another window find them
    // again; a pointer would not be a plain value.
    EXPECT_EQ(saved.value(DocumentWindowRestorableStateFocusedObjectsKey).toStringList(), QStringList{work->persistentIdentifier()});
    EXPECT_EQ(saved.value(VLMPerspectiveViewStateSidebarStateKey).toMap().value(DocumentWindowRestorableStateActiveTabKey), VLMSidebarTabIdentifierTags);
    // A hidden sidebar is stored as width 0, with no separate flag. Restoring a width of 0
    // therefore collapses it.
    EXPECT_EQ(saved.value(DocumentWindowRestorableStateSidebarWidthKey).toDouble(), 0.0);
    EXPECT_EQ(saved.value(DocumentWindowRestorableStateInspectorVisibleKey), true);
    // The frame is a list of four numbers. The bad-field test below feeds a string in its place
    // and expects the frame to stay put.
    EXPECT_EQ(saved.value(DocumentWindowRestorableStateFrameKey).toList().size(), 4);

    // The window closes; a new one of the document, put back as a fresh one, takes the saved state.
    controller_->close();
    platform::RunLoop::runFor(0);
    DocumentWindowController* reopened = openWindow(true);
    // A new window of the default database opens from the last saved state, which may already
    // match what is expected below. Moving it first to Projects, with no focus and the sidebar
    // shown, makes sure the later checks can pass only through the coder's state.
    reopened->restoreState(QVariantMap{{VLMPerspectiveViewStateSidebarStateKey,
                                        QVariantMap{{DocumentWindowRestorableStateActiveTabKey, VLMSidebarTabIdentifierProjects}}}});
    ASSERT_EQ(reopened->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
    ASSERT_FALSE(reopened->hasFocus());
    ASSERT_FALSE(reopened->splitViewController()->isSidebarCollapsed());
    // The second coder is built from the first one's values, so the state has to survive as plain
    // data and cannot lean on anything else the first coder holds.
    reopened->restoreState(platform::RestorationCoder(coder.values()));
    EXPECT_EQ(reopened->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);
    EXPECT_EQ(reopened->focusedObjects(), std::vector<TDOObject*>{work});
    EXPECT_TRUE(reopened->splitViewController()->isSidebarCollapsed());
    EXPECT_FALSE(reopened->splitViewController()->isInspectorCollapsed());
    platform::RunLoop::runFor(0);
    EXPECT_EQ(reopened->window()->title(), QStringLiteral("Tags (Focus: Work)"));
}

TEST_F(DocumentWindowControllerTest, ANewWindowOfTheDefaultDatabaseOpensFromTheLastSavedState)
{
    VLMFolder* work = folderNamed(QStringLiteral("Work"));
    ASSERT_TRUE(work);
    controller_->focusOnProjectsAndFolders({work});
    ASSERT_TRUE(controller_->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierFlaggedItems));
    // Changes are written once, on the next turn.
    platform::RunLoop::runFor(0);
    const QVariantMap stored = VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->dictionaryValue();
    EXPECT_EQ(stored.value(VLMPerspectiveViewStateSidebarStateKey).toMap().value(DocumentWindowRestorableStateActiveTabKey),
              VLMSidebarTabIdentifierFlaggedItems);
    // Kept for the size comparison below. The position is left out of that comparison, so a second
    // window may be placed elsewhere.
    const QRect frame = controller_->window()->frame();

    DocumentWindowController* second = openWindow(true);
    EXPECT_EQ(second->activePerspectiveIdentifier(), VLMSidebarTabIdentifierFlaggedItems);
    EXPECT_EQ(second->focusedObjects(), std::vector<TDOObject*>{work});
    EXPECT_EQ(second->window()->frame().size(), frame.size());

    // Another database's window neither reads nor writes it.
    const QString path = scratch() + QStringLiteral("/Other.vldb");
    makeDatabase(path);
    Document* other = open(path);
    ASSERT_TRUE(other);
    if (other->documentWindowControllers().isEmpty())
        other->makeWindowControllers();
    DocumentWindowController* foreign = other->documentWindowControllers().value(0);
    foreign->showWindow(nullptr);
    // The preference holds the flagged perspective at this point, so the Inbox shows that the
    // foreign window did not read it.
    EXPECT_EQ(foreign->activePerspectiveIdentifier(), VLMSidebarTabIdentifierInbox);
    foreign->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierReview);
    // Writing is put off to the next turn, so this turn is what gives the check its force: without
    // it, an unchanged preference would prove nothing about the foreign window.
    platform::RunLoop::runFor(0);
    EXPECT_EQ(VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)
                  ->dictionaryValue()
                  .value(VLMPerspectiveViewStateSidebarStateKey)
                  .toMap()
                  .value(DocumentWindowRestorableStateActiveTabKey),
              VLMSidebarTabIdentifierFlaggedItems);
}

TEST_F(DocumentWindowControllerTest, EachBadFieldOfASavedStateIsIgnoredOnItsOwn)
{
    VLMFolder* work = folderNamed(QStringLiteral("Work"));
    ASSERT_TRUE(work);
    // The valid sidebar state names Tags while each round starts on Projects. The perspective
    // afterwards thus tells whether the field was taken (Tags) or ignored (Projects).
    const QVariantMap goodSidebar{{DocumentWindowRestorableStateActiveTabKey, VLMSidebarTabIdentifierTags}};
    const QVariantList goodFocus{work->persistentIdentifier()};
    // One saved state with at least one bad field, and what the window should show after restoring
    // it over the starting state set in the loop.
    struct Case {
        const char* name;
        QVariantMap state;
        QString perspective; // expected afterwards
        bool focused;
        bool sidebarCollapsed;
    };
    // Each entry pairs bad fields with good ones or with the defaults. In "sidebar state not a
    // map" the perspective stays Projects, yet the width of 0 beside it is still obeyed and the
    // sidebar collapses. In "width not a number" the text "wide" leaves the sidebar shown, while
    // Tags and the focus on Work are both taken.
    const Case cases[] = {
        {"unknown perspective", {{VLMPerspectiveViewStateSidebarStateKey, QVariantMap{{DocumentWindowRestorableStateActiveTabKey, QStringLiteral("Gone")}}},
                                 {DocumentWindowRestorableStateFocusedObjectsKey, goodFocus}},
         VLMSidebarTabIdentifierProjects, true, false},
        {"perspective not a string", {{VLMPerspectiveViewStateSidebarStateKey, QVariantMap{{DocumentWindowRestorableStateActiveTabKey, 7}}},
                                      {DocumentWindowRestorableStateFocusedObjectsKey, goodFocus}},
         VLMSidebarTabIdentifierProjects, true, false},
        {"sidebar state not a map", {{VLMPerspectiveViewStateSidebarStateKey, QStringLiteral("Tags")},
                                     {DocumentWindowRestorableStateSidebarWidthKey, 0}},
         VLMSidebarTabIdentifierProjects, false, true},
        {"focus not a list", {{VLMPerspectiveViewStateSidebarStateKey, goodSidebar}, {DocumentWindowRestorableStateFocusedObjectsKey, 42}},
         VLMSidebarTabIdentifierTags, false, false},
        {"focus of unknown objects", {{VLMPerspectiveViewStateSidebarStateKey, goodSidebar},
                                      {DocumentWindowRestorableStateFocusedObjectsKey, QVariantList{QStringLiteral("nobody")}}},
         VLMSidebarTabIdentifierTags, false, false},
        {"width not a number", {{VLMPerspectiveViewStateSidebarStateKey, goodSidebar},
                                {DocumentWindowRestorableStateSidebarWidthKey, QStringLiteral("wide")},
                                {DocumentWindowRestorableStateFocusedObjectsKey, goodFocus}},
         VLMSidebarTabIdentifierTags, true, false},
        {"frame and content states malformed", {{VLMPerspectiveViewStateSidebarStateKey, goodSidebar},
                                                {DocumentWindowRestorableStateFrameKey, QStringLiteral("{{0, 0}, {1, 1}}")},
                                                {VLMPerspectiveViewStateContentStateKey, QVariantList{1, 2}},
                                                {DocumentWindowRestorableStateInspectorVisibleKey, QStringLiteral("yes")}},
         VLMSidebarTabIdentifierTags, false, false},
    };
    for (const Case& c : cases) {
        // Adds the case's name to failures reported in this round, since the checks are the same
        // lines for each case.
        SCOPED_TRACE(c.name);
        // A fresh window each time: the perspective, no focus, the sidebar shown.
        controller_->restoreState(QVariantMap{{VLMPerspectiveViewStateSidebarStateKey,
                                               QVariantMap{{DocumentWindowRestorableStateActiveTabKey, VLMSidebarTabIdentifierProjects}}}});
        ASSERT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
        ASSERT_FALSE(controller_->hasFocus());
        ASSERT_FALSE(controller_->splitViewController()->isSidebarCollapsed());
        // Taken after the reset and just before the bad state. No case carries a valid frame, so
        // the frame must come out exactly equal.
        const QRect frame = controller_->window()->frame();
        controller_->restoreState(c.state);
        EXPECT_EQ(controller_->activePerspectiveIdentifier(), c.perspective);
        EXPECT_EQ(controller_->hasFocus(), c.focused);
        EXPECT_EQ(controller_->splitViewController()->isSidebarCollapsed(), c.sidebarCollapsed);
        // The inspector stays closed even for the text "yes": a string is not accepted as a truth
        // value.
        EXPECT_TRUE(controller_->splitViewController()->isInspectorCollapsed());
        EXPECT_EQ(controller_->window()->frame(), frame);
        // What is kept and written again is the valid part only.
        const QVariantMap rebuilt = controller_->restorableState();
        // The state written back has a map here even when the case supplied a list, so bad data is
        // not passed on to the next save.
        EXPECT_EQ(rebuilt.value(VLMPerspectiveViewStateContentStateKey).typeId(), QMetaType::QVariantMap);
        EXPECT_EQ(rebuilt.value(VLMPerspectiveViewStateSidebarStateKey).toMap().value(DocumentWindowRestorableStateActiveTabKey),
                  c.perspective);
    }
    // A coder whose state is not a dictionary restores nothing and leaves the window as it is.
    ASSERT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);
    controller_->restoreState(platform::RestorationCoder({{DocumentWindowControllerRestorableViewStateKey, QStringLiteral("garbage")}}));
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);
}

TEST_F(DocumentWindowControllerTest, ContentStatesOfPerspectivesThatNoLongerExistAreDropped)
{
    // The list of paths is empty but the map holding it is not, so a kept state can be told from a
    // dropped one by isEmpty().
    const QVariantMap content{{VLMPerspectiveStateSelectedPathsKey, QVariantList()}};
    controller_->setContentStateForIdentifier(content, QStringLiteral("aCustomPerspectiveGone"));
    controller_->setContentStateForIdentifier(content, VLMSidebarTabIdentifierTags);
    // Setting a state does not check the identifier; the unknown one is held until the clean-up
    // below removes it and leaves the one for Tags alone.
    EXPECT_EQ(controller_->contentStateForTabIdentifier(QStringLiteral("aCustomPerspectiveGone")), content);
    controller_->cleanUpInactivePerspectivePersistedStateOverrides();
    EXPECT_TRUE(controller_->contentStateForTabIdentifier(QStringLiteral("aCustomPerspectiveGone")).isEmpty());
    EXPECT_EQ(controller_->contentStateForTabIdentifier(VLMSidebarTabIdentifierTags), content);
    // A saved state naming one loses it too.
    controller_->restoreState(QVariantMap{{VLMPerspectiveViewStateContentStateKey, QVariantMap{{QStringLiteral("Gone"), content}}}});
    EXPECT_FALSE(controller_->restorableState().value(VLMPerspectiveViewStateContentStateKey).toMap().contains(QStringLiteral("Gone")));
}

TEST_F(DocumentWindowControllerTest, TheArchiveIsOfferedAfterSixtyDaysWithMoreThanAThousandCompletedActions)
{
    VLPreference* last = VLPreference::preferenceForKey(LastArchiveRequestTimeIntervalPreferenceKey);
    // The current time is passed in and fixed, so the result does not depend on the day the test
    // runs.
    const QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    struct Case {
        QVariant stored;
        qint64 completed;
        bool offered;
    };
    const qint64 day = 24 * 3600;
    // The count must exceed 1000, so 1001 qualifies and 1000 does not; 61 and 59 days sit on
    // either side of the sixty-day limit. The number form counts seconds from the start of 2001 in
    // UTC, and here means ten days ago. Read as seconds from 1970, it would fall in May 1995 and
    // the offer would wrongly look due.
    const Case cases[] = {
        {QVariant(), 1001, true},                                              // never offered
        {QVariant(), 1000, false},                                             // too few
        {now.addSecs(-61 * day).toString(Qt::ISODateWithMs), 1001, true},       // stored as a date
        {now.addSecs(-59 * day).toString(Qt::ISODateWithMs), 5000, false},      // offered lately
        {double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(now) - 10 * day), 5000, false}, // the older number form
        {QStringLiteral("not a date"), 1001, true},                            // unreadable: never
    };
    for (const Case& c : cases) {
        last->setObjectValue(c.stored);
        EXPECT_EQ(DocumentWindowController::shouldOfferArchive(now, c.completed), c.offered) << c.stored.toString().toStdString();
    }
    // Written as an ISO 8601 date that reads back to the millisecond.
    const QDateTime offered = now.addMSecs(123);
    DocumentWindowController::setLastArchiveRequestDate(offered);
    EXPECT_EQ(last->objectValue().typeId(), QMetaType::QString);
    EXPECT_EQ(DocumentWindowController::lastArchiveRequestDate(), offered);
    // SetUp and TearDown of this class clear the window state preference, not this one, so the
    // test puts it back itself.
    last->setObjectValue(QVariant());
}

TEST_F(DocumentWindowControllerTest, ThePageLayoutIsKeptAsPlainValuesAndABadOneIsNotUsed)
{
    VLPreference* stored = VLPreference::preferenceForKey(DefaultPrintInfoPreferenceKey);
    // The values are chosen to show mistakes: size and orientation differ from the defaults
    // checked below, and four different margins reveal swapped sides.
    const QPageLayout layout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 20, 30, 40), QPageLayout::Point);
    DocumentWindowController::setPrintInfo(layout);
    EXPECT_EQ(stored->objectValue().typeId(), QMetaType::QVariantMap);
    const QPageLayout back = DocumentWindowController::printInfo();
    EXPECT_EQ(back.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(back.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(back.margins(QPageLayout::Point), QMarginsF(10, 20, 30, 40));
    // The two maps hold a valid page size of A5, and it must not come through: a layout with one
    // bad part is refused as a whole, unlike a window's saved state, where the good fields are
    // kept. In the last map portrait equals the default, so the page size check is the one that
    // proves the refusal.
    for (const QVariant& bad : {QVariant(QStringLiteral("archive")),
                                QVariant(QVariantMap{{QStringLiteral("pageSize"), QStringLiteral("A5")},
                                                     {QStringLiteral("orientation"), QStringLiteral("sideways")},
                                                     {QStringLiteral("margins"), QVariantList{1, 2, 3, 4}}}),
                                QVariant(QVariantMap{{QStringLiteral("pageSize"), QStringLiteral("A5")},
                                                     {QStringLiteral("orientation"), QStringLiteral("portrait")},
                                                     {QStringLiteral("margins"), QVariantList{1, 2, 3}}})}) {
        stored->setObjectValue(bad);
        EXPECT_EQ(DocumentWindowController::printInfo().orientation(), QPageLayout::Portrait);
        EXPECT_NE(DocumentWindowController::printInfo().pageSize().id(), QPageSize::A5);
    }
    stored->setObjectValue(QVariant());
}

TEST_F(DocumentWindowControllerTest, TheOpenSequenceOffersTheArchiveOnceWhenDue)
{
    VLPreference* last = VLPreference::preferenceForKey(LastArchiveRequestTimeIntervalPreferenceKey);
    last->setObjectValue(QVariant());
    int offers = 0;
    // Takes the place of the archive sheet and counts how often it is asked for. It captures the
    // local offers by reference, so it has to be removed before the test returns, as is done at
    // the end.
    DocumentWindowController::setArchiveSheetRunner([&](DocumentWindowController* controller) {
        EXPECT_EQ(controller, controller_);
        ++offers;
    });
    // 1001 completed actions, saved (the count reads the saved transactions).
    VLMTask* misc = projectNamed(QStringLiteral("Miscellaneous"))->task();
    // One more than the limit of 1000, the smallest number that makes the archive due when nothing
    // has been offered before.
    for (int i = 0; i < 1001; ++i)
        VLMTask::createActionInParent(misc, document_->editingContext())->setDateCompleted(QDateTime::currentDateTimeUtc());
    document_->editingContext()->processPendingChanges();
    ASSERT_TRUE(document_->dataStore()->saveTransaction(nullptr));

    controller_->performPostOpenActions();
    EXPECT_EQ(offers, 1);
    ASSERT_TRUE(DocumentWindowController::lastArchiveRequestDate());
    // The open sequence uses the real clock, so the recorded time is compared with a tolerance of
    // five seconds instead of exactly.
    EXPECT_LE(DocumentWindowController::lastArchiveRequestDate()->secsTo(QDateTime::currentDateTimeUtc()), 5);
    // Offered lately: not again.
    controller_->performPostOpenActions();
    EXPECT_EQ(offers, 1);
    DocumentWindowController::setArchiveSheetRunner({});
    last->setObjectValue(QVariant());
}

} // namespace
} // namespace apptest
