// The sidebar view controller on a real window of the default database: the
// tab set from the favourites (and its rebuild), the temporary tab, the
// switching sequence in order, the clean-up once per turn, choosing the tab
// that reveals objects, the restorable state ("activeTab", "tabs", the
// Search rules), the status bar's buttons, and the tab view's hand-over of
// removed tabs.

#include "Platform/UndoManager.h"
#include "Tabs/SidebarTestSupport.h"

#include "App/DocumentSplitViewController.h"
#include "App/PerspectiveBarViewController.h"
#include "App/Tabs/SidebarChrome.h"
#include "App/Tabs/SidebarOutlineView.h"
#include "App/Tabs/Tree/ProjectsTreeSidebarTabViewController.h"
#include "App/Tabs/Tree/TabTreeControllerExtensions.h"
#include "PlatformUI/Window.h"
#include "BKDataTypes/BKTreeNode.h"
#include "PlatformUI/Menu.h"
#include "VellocModel/Trees/VLMTabTreeController.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"

#include <QToolButton>

namespace apptest {
namespace {

using SidebarViewControllerTest = SidebarFixture;

// Builds a sidebar on the fixture's window, switches its tabs, and checks both the resulting state
// and the order of events. The events come from sidebarLog(), a shared list whose entries name the
// tab or the delegate concerned; tests clear it just before the step they check. Changing the
// favourites rebuilds the tabs straight away, whereas clean-ups are only scheduled and need the
// run loop to turn before the fixture's counter moves. A test that makes more than one sidebar
// invalidates the earlier one first. This helper flattens a list into the text shown when a check
// fails.
std::string join(const QStringList& list) { return list.join(QStringLiteral(", ")).toStdString(); }

TEST_F(SidebarViewControllerTest, TabsComeFromTheFavouritesAndNoneIsActiveUntilAsked)
{
    SidebarViewController* sidebar = makeSidebar();
    EXPECT_EQ(sidebar->tabIdentifiers(), (QStringList{VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects,
                                                      VLMSidebarTabIdentifierTags}));
    // Having tabs does not activate one: nothing is prepared or restored until a switch is asked
    // for, and the empty log confirms it.
    EXPECT_FALSE(sidebar->activeTab());
    EXPECT_TRUE(sidebarLog().isEmpty()) << join(sidebarLog());
    ASSERT_TRUE(sidebar->isViewLoaded());
    EXPECT_TRUE(sidebar->tabView()->isAncestorOf(sidebar->statusBar()));
    EXPECT_EQ(sidebar->tabView()->orderedTabs().size(), 3u);
    // The answer for a document that is not the default one: the full built-in list, whatever the
    // favourites are.
    EXPECT_EQ(SidebarViewController::sidebarTabIdentifiersForDocument(false),
              PerspectiveController::builtInPerspectiveIdentifiers());
}

TEST_F(SidebarViewControllerTest, AnotherDatabaseOffersTheBuiltInPerspectivesAndIgnoresTheList)
{
    const QString path = scratch() + QStringLiteral("/Other.vldb");
    makeDatabase(path);
    Document* other = open(path);
    ASSERT_TRUE(other);
    auto* otherWindow = new DocumentWindowController;
    other->addWindowController(otherWindow);
    otherWindow->showWindow(nullptr);
    platform::RunLoop::performDisplayIfNeededBlocks();
    // The rest of the test only means something for a window of another database, so it stops here
    // if this one counts as the default.
    ASSERT_FALSE(otherWindow->isDefaultDocumentWindow());

    SidebarViewController sidebar;
    // Set before the sidebar gets its window, so it is in place when tabs are made. It is cleared
    // at the end because it points to a local object.
    TestTabViewController::sidebarUnderTest = &sidebar;
    sidebar.setWindowController(otherWindow);
    QStringList builtins;
    // The expected list is filtered by what the other database really offers, so the check does
    // not depend on each built-in perspective being present there.
    for (const QString& identifier : PerspectiveController::builtInPerspectiveIdentifiers())
        if (VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(other->editingContext())->perspectiveForKey(identifier))
            builtins.append(identifier);
    EXPECT_EQ(sidebar.tabIdentifiers(), builtins);
    EXPECT_TRUE(sidebar.tabIdentifiers().contains(VLMSidebarTabIdentifierForecast)) << "not only the favourites";

    // Favourites and the perspective list are the default database's.
    setFavourites({VLMSidebarTabIdentifierInbox});
    // The favourites were just cut down to Inbox. A sidebar that followed them would now have a
    // single tab.
    EXPECT_EQ(sidebar.tabIdentifiers(), builtins);
    sidebar.switchToTabWithIdentifier(VLMSidebarTabIdentifierReview);
    EXPECT_EQ(sidebar.activeTabIdentifier(), VLMSidebarTabIdentifierReview);
    // The sidebar lives on the stack, so it is shut down explicitly before it goes out of scope.
    sidebar.invalidate();
    TestTabViewController::sidebarUnderTest = nullptr;
}

TEST_F(SidebarViewControllerTest, SwitchingRunsTheSequenceInOrder)
{
    SidebarViewController* sidebar = makeSidebar();
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierInbox);
    // The first showing of a tab: its controller prepares a default state and then restores the
    // saved one, in that order, so that saved values win. The delegate hears "none" before this
    // work and the new tab after it.
    EXPECT_EQ(sidebarLog(), (QStringList{QStringLiteral("delegate:none"), QStringLiteral("Inbox:prepareDefaultState"),
                                         QStringLiteral("Inbox:restorePersistentState"), QStringLiteral("delegate:Inbox"),
                                         QStringLiteral("delegate:didChange")}))
        << join(sidebarLog());
    EXPECT_EQ(sidebar->activeTabIdentifier(), VLMSidebarTabIdentifierInbox);
    EXPECT_EQ(window_->splitViewController()->perspectiveBarViewController()->activePerspectiveIdentifier(),
              VLMSidebarTabIdentifierInbox);
    // The wrapper must hold the view of the active tab's own controller, so the state and what is
    // on screen agree.
    EXPECT_EQ(sidebar->tabView()->contentWrapperView()->contentView(), sidebar->activeTab()->viewController()->view());

    // Visits both tabs once, so the switch checked next involves no first-time preparation and
    // logs only the resign and become steps.
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierProjects);
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierInbox);
    sidebarLog().clear();
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierProjects);
    // The old tab resigns before the new one becomes active, and both happen while the delegate
    // has been told that there is no active tab.
    EXPECT_EQ(sidebarLog(), (QStringList{QStringLiteral("delegate:none"), QStringLiteral("Inbox:resign"),
                                         QStringLiteral("Projects:become"), QStringLiteral("delegate:Projects"),
                                         QStringLiteral("delegate:didChange")}))
        << join(sidebarLog());
    EXPECT_EQ(sidebar->previousActiveTabIdentifier(), VLMSidebarTabIdentifierInbox);
    EXPECT_EQ(window_->splitViewController()->perspectiveBarViewController()->activePerspectiveIdentifier(),
              VLMSidebarTabIdentifierProjects);

    // The active tab again: nothing; a reload: the whole sequence for it.
    sidebarLog().clear();
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierProjects);
    EXPECT_TRUE(sidebarLog().isEmpty()) << join(sidebarLog());
    // Unlike a switch to the same tab, a reload makes the tab resign and become active again, with
    // the delegate told as for any other change.
    sidebar->reloadViewsForActiveTab();
    EXPECT_EQ(sidebarLog(), (QStringList{QStringLiteral("delegate:none"), QStringLiteral("Projects:resign"),
                                         QStringLiteral("Projects:become"), QStringLiteral("delegate:Projects"),
                                         QStringLiteral("delegate:didChange")}))
        << join(sidebarLog());

    // An identifier without a tab and with a fallback ends on the fallback.
    sidebar->switchToTabWithIdentifier(QStringLiteral("nothing"), VLMSidebarTabIdentifierTags);
    EXPECT_EQ(sidebar->activeTabIdentifier(), VLMSidebarTabIdentifierTags);
}

TEST_F(SidebarViewControllerTest, TemporaryTabFollowsAutoClose)
{
    // Both settings run through the same steps; only the last part of the loop may differ between
    // them.
    for (const bool autoClose : {true, false}) {
        SCOPED_TRACE(autoClose ? "AutoCloseTemporaryPerspectives YES" : "AutoCloseTemporaryPerspectives NO");
        VLPreference::preferenceForKey(AutoCloseTemporaryPerspectivesPreferenceKey)->setBoolValue(autoClose);
        SidebarViewController* sidebar = makeSidebar();
        sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierInbox);

        // A perspective that is not a favourite becomes the last tab.
        sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierForecast);
        // Forecast is not among the favourites, so it is appended after them and recorded as the
        // temporary tab.
        EXPECT_EQ(sidebar->tabIdentifiers().last(), VLMSidebarTabIdentifierForecast);
        EXPECT_EQ(sidebar->activeTabIdentifier(), VLMSidebarTabIdentifierForecast);
        EXPECT_EQ(sidebar->temporaryTabIdentifier(), VLMSidebarTabIdentifierForecast);
        // Kept so that the replaced tab can still be asked whether it was invalidated. This relies
        // on the object outliving its removal from the tab list.
        SidebarTab* forecast = sidebar->activeTab();

        // A second one replaces it (invalidated, after it was deactivated).
        sidebarLog().clear();
        sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierFlaggedItems);
        // There is room for one temporary tab only: Flagged takes the last place and Forecast is
        // gone, with the favourites unchanged.
        EXPECT_EQ(sidebar->tabIdentifiers(), (QStringList{VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects,
                                                          VLMSidebarTabIdentifierTags, VLMSidebarTabIdentifierFlaggedItems}));
        EXPECT_TRUE(forecast->isInvalidated());
        EXPECT_LT(sidebarLog().indexOf(QStringLiteral("Forecast:resign")), sidebarLog().indexOf(QStringLiteral("Forecast:invalidate")))
            << join(sidebarLog());

        // Showing a favourite closes it only with auto-close on.
        sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierProjects);
        EXPECT_EQ(sidebar->activeTabIdentifier(), VLMSidebarTabIdentifierProjects);
        // Both checks are written against the setting. With auto-close on, the Flagged tab is gone
        // and the temporary identifier is empty; with it off, both remain after the switch to
        // Projects.
        EXPECT_EQ(sidebar->tabForIdentifier(VLMSidebarTabIdentifierFlaggedItems) != nullptr, !autoClose);
        EXPECT_EQ(sidebar->temporaryTabIdentifier().isEmpty(), autoClose);
        // The sidebar is shut down and the run loop turned once before the next pass builds
        // another on the same window.
        sidebar->invalidate();
        platform::RunLoop::runFor(0);
    }
}

TEST_F(SidebarViewControllerTest, RemovingFavouritesRebuildsTheTabsAndFallsBack)
{
    setFavourites({VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags});
    SidebarViewController* sidebar = makeSidebar();
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierProjects);
    // The switch above has scheduled a clean-up of its own. It is waited for and the counter
    // reset, so that what is counted later comes from the rebuild alone.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return cleanups_ == 1; }, 2000));
    cleanups_ = 0;
    // Both pointers are taken before the rebuild: one to see that a removed tab is invalidated,
    // the other to see that a kept tab is not made anew and so does not lose its state.
    SidebarTab* projects = sidebar->activeTab();
    SidebarTab* tags = sidebar->tabForIdentifier(VLMSidebarTabIdentifierTags);

    sidebarLog().clear();
    setFavourites({VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierTags});
    EXPECT_EQ(sidebar->tabIdentifiers(), (QStringList{VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierTags}));
    EXPECT_TRUE(projects->isInvalidated());
    // The active tab has just been removed, so another has to take over. Inbox is preferred when
    // it is among the tabs.
    EXPECT_EQ(sidebar->activeTabIdentifier(), VLMSidebarTabIdentifierInbox);
    EXPECT_EQ(sidebar->tabForIdentifier(VLMSidebarTabIdentifierTags), tags) << "kept tabs are the same objects";
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return cleanups_ > 0; }, 2000));
    // Waiting for the first clean-up is not enough to show that there is just one; the extra time
    // gives a second the chance to appear.
    platform::RunLoop::runFor(10);
    EXPECT_EQ(cleanups_, 1) << "the rebuild changed the perspective: one clean-up";

    // Without Inbox among them, the first tab.
    setFavourites({VLMSidebarTabIdentifierTags, VLMSidebarTabIdentifierFlaggedItems});
    // Inbox was active and is no longer among the tabs. The choice falls on Tags because it is
    // first in the new list.
    EXPECT_EQ(sidebar->activeTabIdentifier(), VLMSidebarTabIdentifierTags);

    // No favourites at all: the single tab Inbox.
    setFavourites({});
    // An empty list of favourites must not leave the sidebar without tabs.
    EXPECT_EQ(sidebar->tabIdentifiers(), QStringList{VLMSidebarTabIdentifierInbox});
    EXPECT_EQ(sidebar->activeTabIdentifier(), VLMSidebarTabIdentifierInbox);
}

TEST_F(SidebarViewControllerTest, CleanUpRunsOncePerTurnAndInactiveTabsCleanUpLater)
{
    SidebarViewController* sidebar = makeSidebar();
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierInbox);
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierProjects);
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierTags);
    EXPECT_TRUE(sidebar->isCleanUpScheduled());
    // Three switches have been made by now. If each ran its own clean-up at once, the counter
    // would already have moved.
    EXPECT_EQ(cleanups_, 0) << "the switches' own layout pass does not run it";
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return cleanups_ > 0; }, 2000));
    platform::RunLoop::runFor(10);
    EXPECT_EQ(cleanups_, 1);
    EXPECT_FALSE(sidebar->isCleanUpScheduled());

    // Nor does a switch an undo or redo makes to show where its change was:
    // a clean-up then would be a new change, throwing away what is left to redo.
    platform::UndoManager* undo = window_->document() ? window_->document()->undoManager() : nullptr;
    ASSERT_TRUE(undo);
    undo->beginUndoGrouping();
    // The switch is made by the undo action itself, so the sidebar changes tabs while the manager
    // is undoing. That is the situation in which no clean-up may be scheduled.
    undo->registerUndo(this, [&] { sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierProjects); });
    undo->endUndoGrouping();
    undo->undo();
    EXPECT_EQ(sidebar->activeTabIdentifier(), VLMSidebarTabIdentifierProjects);
    EXPECT_FALSE(sidebar->isCleanUpScheduled());
    // The registered action captures a local variable by reference and uses this test as its
    // target, so whatever the manager still holds for it is removed.
    undo->removeAllActionsWithTarget(this);

    // Restoring state schedules none.
    sidebar->restoreWindowState({{QStringLiteral("activeTab"), VLMSidebarTabIdentifierInbox}},
                                VLMRestorableStateRequestReasonWindowState);
    EXPECT_EQ(sidebar->activeTabIdentifier(), VLMSidebarTabIdentifierInbox);
    // Restoring makes a real tab change, from Projects to Inbox, so the missing clean-up is due to
    // the restoring and not to a lack of change.
    EXPECT_FALSE(sidebar->isCleanUpScheduled());

    // The database's clean-up: the active tab now, the others when they next become active.
    sidebarLog().clear();
    sidebar->performCleanup();
    // Only the active tab cleans up now. The other tabs must remember that they owe one.
    EXPECT_EQ(sidebarLog(), QStringList{QStringLiteral("Inbox:cleanup")});
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierTags);
    // Tags pays its debt on becoming active. The count looks at that one entry because the switch
    // logs others around it.
    EXPECT_EQ(sidebarLog().count(QStringLiteral("Tags:cleanup")), 1) << join(sidebarLog());
    // Leaves Tags and comes back with no database clean-up in between, so a second entry would
    // mean that the debt was not cleared.
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierInbox);
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierTags);
    EXPECT_EQ(sidebarLog().count(QStringLiteral("Tags:cleanup")), 1) << "only once";
}

TEST_F(SidebarViewControllerTest, RevealingChoosesTheTab)
{
    VLMEditingContext* context = document_->editingContext();
    VLMTask* inboxAction = addInboxAction(document_, QStringLiteral("Call back"));
    VLMProjectInfo* launch = nullptr;
    // The registered objects come as base pointers, so each is cast before its project's name is
    // read. The test relies on the fixture's database having a project called "Launch" with at
    // least one child.
    for (TDOObject* object : context->registeredObjects(VLMProjectInfoEntityName))
        if (auto* project = dynamic_cast<VLMProjectInfo*>(object); project && project->task()->name() == QStringLiteral("Launch"))
            launch = project;
    ASSERT_TRUE(launch);
    // The empty check comes first because taking the front of an empty list is undefined. A child
    // that is not a task also ends as null and is caught below.
    VLMTask* draft = launch->task()->children().empty() ? nullptr : dynamic_cast<VLMTask*>(launch->task()->children().front());
    ASSERT_TRUE(draft);
    context->processPendingChanges();

    SidebarViewController* sidebar = makeSidebar();
    // One question to the sidebar and the answer expected. An empty expected identifier stands for
    // no answer at all, and the last number is how many of the objects the chosen tab can reveal.
    struct Case {
        const char* what;
        QStringList favourites;
        QString active;
        std::vector<TDOObject*> objects;
        QString preferred;
        QString expected;
        size_t effective;
    };
    const QStringList inboxProjectsTags{VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags};
    const QStringList tagsNotProjects{VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierTags};
    // An active tab that can reveal the object is kept, as with the inbox action in Tags. A larger
    // count wins over that: Projects reveals both the project and its action, so it beats the
    // active Inbox with 2. A preferred tab is taken only if it can reveal something, so preferring
    // Forecast for an inbox action ends in Inbox. On equal counts, the order of the tabs in the
    // sidebar decides.
    const std::vector<Case> cases{
        {"inbox action, Inbox active", inboxProjectsTags, VLMSidebarTabIdentifierInbox, {inboxAction}, {}, VLMSidebarTabIdentifierInbox, 1},
        {"inbox action, Tags active", inboxProjectsTags, VLMSidebarTabIdentifierTags, {inboxAction}, {}, VLMSidebarTabIdentifierTags, 1},
        {"project from Tags", inboxProjectsTags, VLMSidebarTabIdentifierTags, {launch}, {}, VLMSidebarTabIdentifierProjects, 1},
        {"project and action: more in Projects", inboxProjectsTags, VLMSidebarTabIdentifierInbox, {launch, draft}, {},
         VLMSidebarTabIdentifierProjects, 2},
        {"preferred tab that can", inboxProjectsTags, VLMSidebarTabIdentifierInbox, {draft}, VLMSidebarTabIdentifierTags,
         VLMSidebarTabIdentifierTags, 1},
        {"inbox action, Projects (with the inbox) active", inboxProjectsTags, VLMSidebarTabIdentifierProjects,
         {inboxAction}, {}, VLMSidebarTabIdentifierProjects, 1},
        {"preferred tab that cannot", inboxProjectsTags, VLMSidebarTabIdentifierForecast, {inboxAction},
         VLMSidebarTabIdentifierForecast, VLMSidebarTabIdentifierInbox, 1},
        {"equal counts, sidebar order Projects first", inboxProjectsTags, VLMSidebarTabIdentifierForecast, {draft}, {},
         VLMSidebarTabIdentifierProjects, 1},
        {"equal counts, Tags in the sidebar and Projects not", tagsNotProjects, VLMSidebarTabIdentifierForecast, {draft},
         {}, VLMSidebarTabIdentifierTags, 1},
        {"nothing revealable", inboxProjectsTags, VLMSidebarTabIdentifierInbox, {}, {}, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFavourites(c.favourites);
        // Forecast is not a favourite in these cases, so it becomes active as the temporary tab.
        // The assertion makes sure that each case starts from the tab it names.
        sidebar->switchToTabWithIdentifier(c.active);
        ASSERT_EQ(sidebar->activeTabIdentifier(), c.active);
        // Filled with three entries beforehand, a number no case expects back. An untouched list
        // can then be told from one that was emptied or set to 1 or 2 objects.
        std::vector<TDOObject*> effective{inboxAction, inboxAction, inboxAction};
        std::optional<QString> answer = sidebar->tabIdentifierForRevealingObjects(c.objects, c.preferred, &effective);
        // No answer must leave the caller's list alone, so callers may only read it when the
        // optional has a value.
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(answer.has_value());
            EXPECT_EQ(effective.size(), 3u) << "left untouched";
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.expected);
        EXPECT_EQ(effective.size(), c.effective);
    }

    // A perspective among the objects is revealed by showing it.
    VLMPerspective* custom =
        VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(context)->makeCustomPerspective(QStringLiteral("Mine"));
    context->processPendingChanges();
    std::vector<TDOObject*> effective{draft};
    // The perspective decides even though the action beside it could be revealed in a tab. The
    // list was given one entry so that its emptying is visible: nothing remains to be selected.
    std::optional<QString> answer = sidebar->tabIdentifierForRevealingObjects({draft, custom}, {}, &effective);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, custom->persistentIdentifier());
    EXPECT_TRUE(effective.empty());
}

TEST_F(SidebarViewControllerTest, RestorableStateRoundTripAndSearch)
{
    // Search is made a favourite so that it is an ordinary tab here and does not disappear as a
    // temporary one would.
    setFavourites({VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierSearch});
    SidebarViewController* sidebar = makeSidebar();
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierSearch);
    // The state is placed straight into the test controller, which hands it over when asked. The
    // query is what window state must leave out and undo state must keep.
    testController(sidebar->activeTab())->state_ = {{QStringLiteral("query"), QStringLiteral("milk")}};
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierProjects);
    testController(sidebar->activeTab())->state_ = {{QStringLiteral("ExpandedNodes"), QStringList{QStringLiteral("w")}}};
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierSearch);

    // Window state leaves Search out (and the active Search becomes the
    // perspective before the search: none here); undo keeps it.
    const QVariantMap windowState = sidebar->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    // The key has to be missing, not present with an empty value.
    EXPECT_FALSE(windowState.contains(QStringLiteral("activeTab")));
    const QVariantMap windowTabs = windowState.value(QStringLiteral("tabs")).toMap();
    // Inbox has no state of its own here and Search is excluded, so Projects is the only key left.
    EXPECT_EQ(windowTabs.keys(), QStringList{VLMSidebarTabIdentifierProjects}) << "empty states and Search are left out";
    // The same sidebar asked for another reason, with no change in between, so the difference
    // comes from the reason alone.
    const QVariantMap undoState = sidebar->restorableWindowState(VLMRestorableStateRequestReasonUndoRedo);
    EXPECT_EQ(undoState.value(QStringLiteral("activeTab")).toString(), VLMSidebarTabIdentifierSearch);
    // The map returns its keys sorted, so this order is alphabetical and says nothing about the
    // order of the tabs.
    EXPECT_EQ(undoState.value(QStringLiteral("tabs")).toMap().keys(),
              (QStringList{VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierSearch}));
    EXPECT_EQ(sidebar->keyPathsAffectingRestorableWindowState().last(), QStringLiteral("activeTab"));

    // With an ordinary tab active, the window state does name it. This is the state used for the
    // round trip.
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierProjects);
    const QVariantMap saved = sidebar->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    EXPECT_EQ(saved.value(QStringLiteral("activeTab")).toString(), VLMSidebarTabIdentifierProjects);
    // The old sidebar is shut down and the run loop turned before another is made, so the new one
    // can only get its tabs' state from the saved map.
    sidebar->invalidate();
    platform::RunLoop::runFor(0);

    // A new sidebar takes it back: the tab's controller gets its state.
    SidebarViewController* restored = makeSidebar();
    restored->restoreWindowState(saved, VLMRestorableStateRequestReasonWindowState);
    EXPECT_EQ(restored->activeTabIdentifier(), VLMSidebarTabIdentifierProjects);
    // The controller belongs to the new sidebar, so the state can only have come through the
    // restore.
    EXPECT_EQ(testController(restored->activeTab())->state_,
              (QVariantMap{{QStringLiteral("ExpandedNodes"), QStringList{QStringLiteral("w")}}}));
    // Asking the restored sidebar for its state must give back the same map; otherwise each save
    // and restore would alter it a little.
    EXPECT_EQ(restored->restorableWindowState(VLMRestorableStateRequestReasonWindowState), saved);

    // A state naming a perspective the sidebar lacks makes it the temporary tab, with its state.
    const QVariantMap flaggedState{{QStringLiteral("SelectedPaths"), QVariantList{QStringList{QStringLiteral("f")}}}};
    restored->restoreWindowState({{QStringLiteral("activeTab"), VLMSidebarTabIdentifierFlaggedItems},
                                  {QStringLiteral("tabs"), QVariantMap{{VLMSidebarTabIdentifierFlaggedItems, flaggedState}}}},
                                 VLMRestorableStateRequestReasonWindowState);
    EXPECT_EQ(restored->activeTabIdentifier(), VLMSidebarTabIdentifierFlaggedItems);
    EXPECT_EQ(restored->temporaryTabIdentifier(), VLMSidebarTabIdentifierFlaggedItems);
    // The tab did not exist when the restore began, so its state has to be applied after it is
    // made.
    EXPECT_EQ(testController(restored->activeTab())->state_, flaggedState);

    // No active tab named: Inbox.
    restored->restoreWindowState({}, VLMRestorableStateRequestReasonWindowState);
    EXPECT_EQ(restored->activeTabIdentifier(), VLMSidebarTabIdentifierInbox);
}

TEST_F(SidebarViewControllerTest, StatusBarButtonsFollowTheActiveTab)
{
    setFavourites({VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags,
                   VLMSidebarTabIdentifierForecast});
    SidebarViewController* sidebar = makeSidebar();
    // The buttons are fetched once and checked after each switch, so it is the same two widgets
    // that must change.
    QToolButton* add = sidebar->statusBar()->addItemButton();
    QToolButton* gear = sidebar->statusBar()->actionGearButton();
    struct Case {
        QString tab;
        bool addEnabled;
        bool showsMenu;
        QString action;
        QString tooltip;
    };
    // Whether the button is enabled and whether it shows a menu are independent: Inbox and
    // Forecast are disabled but still count as menu tabs. Only Tags has a direct action,
    // "addTag:", and hence no menu.
    const std::vector<Case> cases{
        {VLMSidebarTabIdentifierInbox, false, true, QString(), QStringLiteral("Add an item")},
        {VLMSidebarTabIdentifierProjects, true, true, QString(), QStringLiteral("Add a project or folder")},
        {VLMSidebarTabIdentifierTags, true, false, QStringLiteral("addTag:"), QStringLiteral("Add a tag")},
        {VLMSidebarTabIdentifierForecast, false, true, QString(), QStringLiteral("Add an item")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab.toStdString());
        sidebar->switchToTabWithIdentifier(c.tab);
        EXPECT_EQ(add->isEnabled(), c.addEnabled);
        EXPECT_EQ(sidebar->addItemButtonEnabled(), c.addEnabled);
        EXPECT_EQ(sidebar->addItemButtonShowsMenu(), c.showsMenu);
        EXPECT_EQ(sidebar->addItemButtonAction(), c.action);
        EXPECT_EQ(add->toolTip(), c.tooltip);
        // The tooltip is read by key as well as from the button, so observers of the key and the
        // widget must agree.
        EXPECT_EQ(sidebar->valueForKey(QStringLiteral("addItemButtonTooltip")).toString(), c.tooltip);
        // No tab here has an outline tree: the gear is off everywhere.
        EXPECT_FALSE(gear->isEnabled());
        EXPECT_EQ(gear->toolTip(), QStringLiteral("Shortcuts for common commands"));
    }

    // Observers of the button's action hear a switch.
    int heard = 0;
    // The token has to be kept for the observing to last. Notices sent before a change are
    // skipped, so only completed changes are counted.
    platform::ObservationToken token = sidebar->addObserver(QStringLiteral("addItemButtonAction"), platform::KeyValueObservingOptionNew,
                                                            [&](const platform::KeyValueChange& change) {
                                                                if (!change.isPrior)
                                                                    ++heard;
                                                            });
    // The loop ended on Forecast, whose action is empty, so moving to Tags is a real change to
    // "addTag:".
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierTags);
    EXPECT_GT(heard, 0);
}

TEST_F(SidebarViewControllerTest, ProjectsTreeTabDrivesTheGearAndTheAddItemMenu)
{
    // Replaces the sidebar factory for Projects with the tree controller, while the content side
    // stays a test one. It has to come before the sidebar is made, so that the Projects tab is
    // built from it.
    registerBuiltinPerspectiveClasses(
        VLMSidebarTabIdentifierProjects,
        [](SidebarTab* owner, VLMXMLDataStore* store) { return std::make_unique<ProjectsTreeSidebarTabViewController>(owner, store); },
        [](const QString& id, DocumentWindowController* window, SidebarTabViewController* sidebar,
           VLMPerspectiveProtocol* perspective) -> std::unique_ptr<ContentViewController> {
            return std::make_unique<TestContentViewController>(id, window, sidebar, perspective);
        });
    // The builder the application registers with the tree tabs.
    SidebarViewController::setSidebarMenuBuilder(
        [](SidebarTabViewController* controller, platform::Window* window, DocumentWindowController* target,
           bool addItem) -> std::unique_ptr<platform::Menu> {
            auto* outlineTab = dynamic_cast<OutlineTreeSidebarTabViewController*>(controller);
            QWidget* outline = outlineTab ? static_cast<QWidget*>(outlineTab->outlineView()) : nullptr;
            // The null outline is tested first, as the focus request needs a widget. No menu is
            // made for a tab without an outline, for a request other than adding an item, or when
            // the outline cannot take the focus.
            if (!outline || !addItem || !window->makeFirstResponder(outline))
                return nullptr;
            return addItemMenuForNodes(controller->treeController(), controller->treeController()->selectedNodes(), target);
        });
    SidebarViewController* sidebar = makeSidebar();
    // The sidebar in the window, so its outline can take the focus.
    QWidget* central = window_->window()->centralWidget();
    sidebar->view()->setParent(central);
    sidebar->view()->resize(300, 400);
    sidebar->view()->show();
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierProjects);
    // Lets the pending layout and display work finish before the controller and its outline are
    // examined.
    platform::RunLoop::performDisplayIfNeededBlocks();

    SidebarTabViewController* projects = sidebar->activeTab()->viewController();
    // Everything after this depends on both the tree and its outline, which the test controllers
    // of the other tabs do not provide.
    ASSERT_TRUE(projects && projects->treeController() && projects->outlineViewController());
    QToolButton* gear = sidebar->statusBar()->actionGearButton();
    EXPECT_TRUE(sidebar->addItemButtonShowsMenu());
    EXPECT_FALSE(sidebar->actionGearButtonEnabled()) << "nothing selected";
    EXPECT_FALSE(gear->isEnabled());

    VLMTabTreeController* tree = projects->treeController();
    const std::vector<BKTreeNode*>& rows = tree->rootNode()->childNodes();
    // A row is needed to select, and taking the last of an empty list would be undefined.
    ASSERT_FALSE(rows.empty());
    tree->setSelectedNodes(std::vector<BKTreeNode*>{rows.back()});
    // The sidebar's property and the real button are checked separately: the first could be right
    // while the widget had not been told.
    EXPECT_TRUE(sidebar->actionGearButtonEnabled());
    EXPECT_TRUE(gear->isEnabled()) << "the button follows the selection";
    // Clearing the selection has to disable the gear again, without any switch of tabs.
    tree->setSelectedNodes(std::vector<BKTreeNode*>{});
    EXPECT_FALSE(gear->isEnabled());

    // Projects offers its menu of new projects and folders.
    platform::Menu* menu = sidebar->menuForAddItemButton();
    // A menu here also shows that the outline could take the focus, because the builder returns
    // none otherwise.
    ASSERT_TRUE(menu);
    QStringList titles;
    for (platform::MenuItem* item : menu->items())
        titles.append(item->title());
    EXPECT_TRUE(titles.contains(QStringLiteral("Add Folder"))) << join(titles);

    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierInbox);
    // The builder is still installed, so the missing menu comes from the tab and not from a lack
    // of something to build it.
    EXPECT_FALSE(sidebar->menuForAddItemButton()) << "disabled in Inbox";
    EXPECT_FALSE(gear->isEnabled());
}

TEST_F(SidebarViewControllerTest, TabViewHandsOverRemovedTabs)
{
    SidebarViewController* sidebar = makeSidebar();
    sidebar->switchToTabWithIdentifier(VLMSidebarTabIdentifierProjects);
    SidebarTabView* tabView = sidebar->tabView();
    // A copy, not a reference, so the tabs can still be reached by index after the view's own list
    // has changed.
    const std::vector<SidebarTab*> all = tabView->orderedTabs();

    // The same list twice invalidates nothing.
    sidebarLog().clear();
    // Tabs found in both the old and the new list must be kept as they are; treating the old list
    // as removed would invalidate tabs still in use.
    tabView->setOrderedTabs(all);
    EXPECT_TRUE(sidebarLog().isEmpty()) << join(sidebarLog());
    for (SidebarTab* tab : all)
        EXPECT_FALSE(tab->isInvalidated());

    // Showing the tab whose view is already shown changes nothing.
    const int changes = tabView->contentWrapperView()->contentViewChangeCount();
    tabView->displayTab(sidebar->activeTab());
    EXPECT_EQ(tabView->contentWrapperView()->contentViewChangeCount(), changes);

    // A list without the active tab deactivates it before invalidating it.
    SidebarTab* projects = sidebar->activeTab();
    // Leaves out index 1, the active Projects tab. The list is given directly to the tab view, not
    // through the favourites, so no fallback tab is chosen.
    tabView->setOrderedTabs({all[0], all[2]});
    EXPECT_FALSE(sidebar->activeTab());
    EXPECT_TRUE(projects->isInvalidated());
    // The tab resigns while it is still usable and is invalidated last, after the delegate has
    // heard of the change. No entry names a new tab, because none takes its place.
    EXPECT_EQ(sidebarLog(), (QStringList{QStringLiteral("delegate:none"), QStringLiteral("Projects:resign"),
                                         QStringLiteral("delegate:didChange"), QStringLiteral("Projects:invalidate")}))
        << join(sidebarLog());
}

} // namespace
} // namespace apptest
