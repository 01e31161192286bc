// A database window tried as a person uses it: perspectives switched from the
// keyboard, Back and Forward from the View menu and their keys, an action
// deleted in the Projects outline and the deletion undone and redone.
// Navigation and undo share one snapshot of the window's view state; going
// back and forth never registers an undo action, and undo brings the window
// back to the perspective and selection the edit was made in.

#include "AppTestSupport.h"
#include "TesselFoundation/VLPreference.h"

#include "App/ContentTableView/VLIOutlineViewControllerPlainProjects.h"
#include "App/DocumentWindowNavigationHistory.h"
#include "BKDataTypes/BKTreeNode.h"
#include "MessageCapture.h"
#include "Platform/UserDefaults.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"
#include "TesselAppKit/TAMainMenu.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"

#include <QTest>

namespace apptest {
namespace {

using platform::test::findState;
using platform::test::openMenu;

// Drives a real document window with keys, mouse clicks and menu actions, then checks which
// perspective and selection it ends on. The fixture seeds a database, installs a menu bar, opens
// the document on Projects, makes its window key and waits for the history, so a test starts from
// a settled window with its rows expanded. Tests reach the window through controller_, edits
// through the document's undo manager, and the Back and Forward items through mainMenu_. The
// outline is looked up again on each use, because a perspective switch may change which one is in
// the center.
class DocumentWindowNavigation : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(seedDefaultDatabaseWithLaunchProject({QStringLiteral("Draft"), QStringLiteral("Ship")}));
        // The menu bar a database window has: the standard menus, the perspectives and Back/Forward.
        QList<platform::MenuItemDescription> menus = TAStandardMainMenuDescription(QStringLiteral("Velloc"));
        // The perspective and navigation items go into the description list first, since
        // TAInstallMainMenu below builds the menu from the list as it stands at that call.
        TAAddToMenuDescription(menus, TAViewMenuIdentifier, DocumentWindowController::perspectiveMenuItemDescriptions());
        velloc::addNavigationMenuItems(menus);
        mainMenu_ = TAInstallMainMenu(menus);

        // The window opens on Projects, as it was left.
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)
            ->setObjectValue(QVariantMap{{VLMPerspectiveViewStateSidebarStateKey,
                                          QVariantMap{{DocumentWindowRestorableStateActiveTabKey, VLMSidebarTabIdentifierProjects}}}});
        // The preference above has to be stored before the document opens, because the window
        // takes its first tab from it. The check at the end of SetUp that Projects is active rests
        // on this order.
        document_ = open(defaultPath());
        ASSERT_TRUE(document_);
        // Window controllers are made only if opening left none, so the tests don't end up with a
        // second window. On an empty list value(0) gives null, which the assertion below catches.
        if (document_->documentWindowControllers().isEmpty())
            document_->makeWindowControllers();
        controller_ = document_->documentWindowControllers().value(0);
        ASSERT_TRUE(controller_);
        document_->showWindows();
        // The tests press keys and send actions without naming a window, so this one has to be key
        // to receive them.
        ASSERT_TRUE(platform::test::makeKey(controller_->window()));
        // The history starts one turn after the window, with its first state.
        ASSERT_TRUE(platform::test::runUntil([&] { return controller_->navigationHistory() != nullptr; }));
        ASSERT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
        // Draft and Ship are children of Launch, and rowNamed() finds only rows the outline
        // currently has, so the projects must be open before a test clicks an action.
        expandAll();
    }
    void TearDown() override
    {
        // The menu bar and the preference are reached through shared objects that outlast the
        // fixture. Both are cleared here, before the base class tears down, so that a later test
        // doesn't start with this one's menu or opening tab.
        platform::Application::shared()->setMainMenu(nullptr);
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->setObjectValue(QVariant());
        AppFixture::TearDown();
    }

    VLIOutlineView* outline() const
    {
        // Null when the center has no outline controller; the helpers below test for that before
        // they use the view.
        VLIOutlineViewController* controller = controller_->centerOutlineViewController();
        return controller ? controller->outlineView() : nullptr;
    }
    void expandAll()
    {
        // Pending display work runs first so the rows exist. The loop reads numberOfRows() again
        // on each pass and so also visits rows it has just revealed: with Miscellaneous and a
        // collapsed Launch the count is 2, opening row 1 makes it 4, and rows 2 and 3 are then
        // visited too.
        platform::RunLoop::performDisplayIfNeededBlocks();
        if (VLIOutlineView* view = outline())
            for (int row = 0; row < view->numberOfRows(); ++row)
                view->expandItem(view->itemAtRow(row));
        platform::RunLoop::performDisplayIfNeededBlocks();
    }
    static QString nameOf(const VLIOutlineView* view, int row)
    {
        // The name is read by key, so this works for any class of model object. A row without a
        // node or an object gives an empty string.
        const BKTreeNode* node = VLIOutlineView::nodeForItem(view->itemAtRow(row));
        auto* object = node ? node->modelObject() : nullptr;
        return object ? object->valueForKey(QStringLiteral("name")).toString() : QString();
    }
    int rowNamed(const QString& name) const
    {
        // Gives the first row with that name, or -1 when there is no outline or no such row. The
        // deletion test uses -1 as its sign that the action is gone.
        VLIOutlineView* view = outline();
        for (int row = 0; view && row < view->numberOfRows(); ++row)
            if (nameOf(view, row) == name)
                return row;
        return -1;
    }
    QStringList selectedNames() const
    {
        // The list is empty both when nothing is selected and when there is no outline, so an
        // empty result means something only once the perspective is known.
        QStringList names;
        if (VLIOutlineView* view = outline())
            for (int row : view->selectedRowIndexes())
                names << nameOf(view, row);
        return names;
    }
    // A click on the row's title, as a person selects.
    void clickRow(const QString& name)
    {
        VLIOutlineView* view = outline();
        // A failed assertion leaves this helper only; the calling test carries on.
        ASSERT_TRUE(view);
        const int row = rowNamed(name);
        ASSERT_GE(row, 0) << name.toStdString();
        const QRect rect = view->rectOfRow(row);
        // rectOfRow() counts from the top of the whole content while the click is relative to the
        // viewport, so the scrolled distance is taken off: a row centered at 250 in an outline
        // scrolled by 200 is clicked at 50.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 60, rect.center().y() - view->visibleRect().top()));
        platform::RunLoop::performDisplayIfNeededBlocks();
    }
    // Ctrl with the perspective's number, from the View menu's perspective items.
    void pressPerspectiveKey(const QString& identifier)
    {
        // The key comes from the same descriptions the menu was built from, so a changed shortcut
        // needs no change here. The failure below is reached only if no item carries the
        // identifier.
        for (const platform::MenuItemDescription& item : DocumentWindowController::perspectiveMenuItemDescriptions())
            if (item.representedObject == identifier) {
                platform::test::pressKey(item.keyEquivalent, item.modifiers);
                platform::RunLoop::performDisplayIfNeededBlocks();
                return;
            }
        FAIL() << "no key for " << identifier.toStdString();
    }
    // Neither Back nor Forward runs the display blocks afterwards, unlike pressPerspectiveKey(),
    // so the checks that follow see the window as pressKey() leaves it.
    void pressBack() { platform::test::pressKey(QStringLiteral("["), platform::CommandKeyMask); }
    void pressForward() { platform::test::pressKey(QStringLiteral("]"), platform::CommandKeyMask); }
    platform::Menu* viewMenu() const
    {
        for (platform::MenuItem* item : mainMenu_->items())
            if (item->hasSubmenu() && item->title() == QStringLiteral("View"))
                return item->submenu();
        return nullptr;
    }
    // Back's and Forward's items as the View menu shows them.
    std::pair<platform::test::MenuItemState, platform::test::MenuItemState> backAndForwardItems()
    {
        platform::Menu* menu = viewMenu();
        if (!menu) {
            // ADD_FAILURE is used because the fatal assertions of GoogleTest can't be used in a
            // function that returns a value.
            ADD_FAILURE() << "no View menu";
            return {};
        }
        // The states describe the menu at this opening only. A test has to call again after each
        // move, or it would compare enabled flags from before it.
        const auto states = openMenu(menu);
        const auto* back = findState(states, QStringLiteral("goBack:"));
        const auto* forward = findState(states, QStringLiteral("goForward:"));
        if (!back || !forward) {
            ADD_FAILURE() << "no Back or Forward item";
            return {};
        }
        return {*back, *forward};
    }

    platform::Menu* mainMenu_ = nullptr;
    Document* document_ = nullptr;
    DocumentWindowController* controller_ = nullptr;
};

TEST_F(DocumentWindowNavigation, BackAndForwardRetraceThePerspectivesAndTheirSelection)
{
    auto [back, forward] = backAndForwardItems();
    EXPECT_EQ(back.title, "Back");
    EXPECT_EQ(forward.title, "Forward");
    EXPECT_EQ(back.keyEquivalent, "[");
    EXPECT_EQ(forward.keyEquivalent, "]");
    EXPECT_FALSE(back.enabled) << "a new window has nowhere to go back to";
    EXPECT_FALSE(forward.enabled);

    clickRow(QStringLiteral("Launch"));
    ASSERT_EQ(selectedNames(), QStringList{"Launch"});
    // After this switch and the next the history holds four steps: Projects with nothing selected,
    // Projects with Launch, Tags and Forecast. The selection is a step of its own, so going back
    // passes through Projects twice.
    pressPerspectiveKey(VLMSidebarTabIdentifierTags);
    ASSERT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);
    pressPerspectiveKey(VLMSidebarTabIdentifierForecast);
    ASSERT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierForecast);
    // The Projects outline as it was left, then Tags, then Forecast.
    EXPECT_EQ(controller_->navigationHistory()->nodes().size(), 4u);
    std::tie(back, forward) = backAndForwardItems();
    EXPECT_TRUE(back.enabled);
    EXPECT_FALSE(forward.enabled);

    pressBack();
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);
    std::tie(back, forward) = backAndForwardItems();
    EXPECT_TRUE(back.enabled);
    EXPECT_TRUE(forward.enabled);

    pressBack();
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
    EXPECT_EQ(selectedNames(), QStringList{"Launch"}) << "the selection the perspective was left with";

    // Back once more: the window as it first was, with nothing selected.
    platform::test::sendAction(QStringLiteral("goBack:"));
    // The perspective is checked along with the selection because both of the oldest steps are in
    // Projects; only the empty selection tells them apart.
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
    EXPECT_TRUE(selectedNames().isEmpty());
    std::tie(back, forward) = backAndForwardItems();
    EXPECT_FALSE(back.enabled);
    EXPECT_TRUE(forward.enabled);

    pressForward();
    EXPECT_EQ(selectedNames(), QStringList{"Launch"});
    // Three moves lead from the first state to the newest: Launch selected, then Tags, then
    // Forecast.
    pressForward();
    pressForward();
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierForecast);
    std::tie(back, forward) = backAndForwardItems();
    EXPECT_FALSE(forward.enabled);

    // Back, then a new perspective: the way forward is gone.
    pressBack();
    pressPerspectiveKey(VLMSidebarTabIdentifierFlaggedItems);
    EXPECT_FALSE(controller_->navigationHistory()->canGoForward());
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierFlaggedItems);
}

TEST_F(DocumentWindowNavigation, GoingBackAndForthRegistersNoUndoAction)
{
    // An edit undone leaves a redo step, which any new undo registration would drop.
    platform::UndoManager* undo = document_->undoManager();
    clickRow(QStringLiteral("Draft"));
    // The explicit group makes the edit one closed step, which the undo() below takes back whole.
    undo->beginUndoGrouping();
    addInboxAction(document_, QStringLiteral("Call the bank"));
    undo->endUndoGrouping();
    undo->undo();
    ASSERT_EQ(undo->redoCount(), 1);
    // Counted after the undo, so a step added by the moves below would show as a higher undo count
    // as well as a lost redo step.
    const int undoSteps = undo->undoCount();

    pressPerspectiveKey(VLMSidebarTabIdentifierTags);
    pressBack();
    pressForward();
    pressBack();
    ASSERT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
    ASSERT_EQ(selectedNames(), QStringList{"Draft"});
    platform::RunLoop::runFor(0); // the end of the turn closes any automatic undo group
    EXPECT_EQ(undo->undoCount(), undoSteps);
    EXPECT_EQ(undo->redoCount(), 1);
    EXPECT_TRUE(undo->canRedo());
    // The restoring state must not outlast the moves.
    EXPECT_FALSE(controller_->isRestoringState());
}

TEST_F(DocumentWindowNavigation, UndoAndRedoBringBackThePerspectiveAndSelectionOfTheEdit)
{
    platform::UndoManager* undo = document_->undoManager();
    clickRow(QStringLiteral("Draft"));
    ASSERT_EQ(selectedNames(), QStringList{"Draft"});
    const int stepsBefore = undo->undoCount();
    ASSERT_TRUE(platform::test::sendAction(QStringLiteral("delete:")));
    // The test opens no group around the delete, so a turn has to end to let an automatic group
    // close before the steps are counted.
    platform::RunLoop::runFor(0);
    platform::RunLoop::performDisplayIfNeededBlocks();
    ASSERT_EQ(rowNamed(QStringLiteral("Draft")), -1);
    EXPECT_EQ(undo->undoCount(), stepsBefore + 1) << "the snapshots go with the edit's own step";

    // The person moves on: another row, another perspective.
    clickRow(QStringLiteral("Miscellaneous"));
    pressPerspectiveKey(VLMSidebarTabIdentifierTags);
    ASSERT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierTags);
    // Taken after the switch to Tags, so that the comparison below covers only what the undo adds.
    const size_t historySteps = controller_->navigationHistory()->nodes().size();

    platform::test::pressKey(QStringLiteral("z"), platform::CommandKeyMask);
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(controller_->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
    ASSERT_GE(rowNamed(QStringLiteral("Draft")), 0) << "the deletion is undone";
    EXPECT_EQ(selectedNames(), QStringList{"Draft"}) << "the deleted action is selected again";
    EXPECT_EQ(controller_->navigationHistory()->nodes().size(), historySteps) << "undo is not a navigation";

    platform::test::sendAction(QStringLiteral("redo:"));
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(rowNamed(QStringLiteral("Draft")), -1);

    // An edit that keeps its row: redo comes back to the row as the edit left it.
    clickRow(QStringLiteral("Ship"));
    VLMTask* ship = dynamic_cast<VLMTask*>(
        VLIOutlineView::nodeForItem(outline()->itemAtRow(rowNamed(QStringLiteral("Ship"))))->modelObject());
    ASSERT_TRUE(ship);
    // The rename keeps the object but changes its row's title, so the same selected task reads
    // "Ship" after the undo and "Ship it" after the redo.
    undo->beginUndoGrouping();
    ship->setName(QStringLiteral("Ship it"));
    undo->endUndoGrouping();
    platform::RunLoop::performDisplayIfNeededBlocks();
    clickRow(QStringLiteral("Launch"));
    platform::test::sendAction(QStringLiteral("undo:"));
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(selectedNames(), QStringList{"Ship"});
    // Moving the selection away first makes the check after the redo mean something: the row can
    // be selected again only by the restoration.
    clickRow(QStringLiteral("Miscellaneous"));
    platform::test::sendAction(QStringLiteral("redo:"));
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(selectedNames(), QStringList{"Ship it"});
}

TEST_F(DocumentWindowNavigation, SnapshotsAreTakenAtTheOutermostGroupAndLoggedByTheDebugLevel)
{
    platform::UndoManager* undo = document_->undoManager();
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    const QString key = QStringLiteral("UndoStateRestorationDebug");
    struct Case {
        int level;
        int recordings; // per edit: the outermost group's opening and closing
        int restorings;
        int groupEvents;
    };
    int n = 0;
    // Level 0 logs nothing and level 1 the recordings and restorings. Level 2 adds the group
    // messages: two nested groups, each opening and closing once, make 4, while the recordings
    // stay at 2 because only the outermost group takes them.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 2, 2, 0}, Case{2, 2, 2, 4}}) {
        SCOPED_TRACE(c.level);
        defaults.setIntegerForKey(c.level, key);
        // A new capture for each pass, made after the level is set, starts the counts at zero.
        velloc::test::MessageCapture log(QtInfoMsg);
        // An edit inside a nested group.
        undo->beginUndoGrouping();
        undo->beginUndoGrouping();
        addInboxAction(document_, QStringLiteral("Nested %1").arg(++n));
        undo->endUndoGrouping();
        undo->endUndoGrouping();
        // Reads the messages afresh at each call, so a count taken after the undo still includes
        // those of the edit.
        auto count = [&](const QString& text) {
            int found = 0;
            for (const QString& m : log.messages)
                found += m.startsWith(text) ? 1 : 0;
            return found;
        };
        EXPECT_EQ(count(QStringLiteral("UNDO STATE: Recording state")), c.recordings);
        EXPECT_EQ(count(QStringLiteral("UNDO STATE: Did open undo group")) + count(QStringLiteral("UNDO STATE: Will close undo group")),
                  c.groupEvents);
        undo->undo();
        // Undo restores twice, and each restoring records the state it leaves for redo.
        EXPECT_EQ(count(QStringLiteral("UNDO STATE: Restoring state")), c.restorings);
        // The count is cumulative: at level 1, two recordings from the edit and two from the undo
        // make 4.
        EXPECT_EQ(count(QStringLiteral("UNDO STATE: Recording state")), c.recordings * 2);
    }
    // The defaults are shared, so the key is removed to keep the last level from reaching other
    // tests.
    defaults.removeObjectForKey(key);
}

} // namespace
} // namespace apptest
