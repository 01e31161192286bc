// The sidebar's Projects and Tags trees: what each filter shows, and the
// exact level changes the observer hears when projects and tags change; the
// tab base they share: smart groups, the perspective's settings, the
// window's focus, the owner's answers; the Tags tab's counters, untagged
// fetch and the actions dropped on its rows.
#include "TabTreesTestSupport.h"

#include "Platform/RunLoop.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMCustomPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMLivePerspectiveFetch.h"
#include "BKDataTypes/BKErrors.h"
#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <gtest/gtest.h>

using namespace tabtest;

namespace {

// Pairs a sidebar filter with the whole tree expected under it. Rows are written top to bottom,
// two spaces of indent to a level, so "  Launch" after "Work" is a child of Work.
struct FilterCase {
    QString filter;
    QString expected;
};

TEST(ProjectsTabTree, ShowsFoldersAndProjectsByFilterInOutlineOrder)
{
    // The cases widen step by step: Someday is not active but still remaining, so it joins in the
    // second; Finished and Old with its Archive appear only when all are asked for. The inbox row
    // is there under each filter.
    const FilterCase cases[] = {
        {VLMProjectsSidebarFilterActive, rows({"(Inbox)", "Work", "  Launch", "Home"})},
        {VLMProjectsSidebarFilterRemaining, rows({"(Inbox)", "Work", "  Launch", "  Someday", "Home"})},
        {VLMProjectsSidebarFilterAll,
         rows({"(Inbox)", "Work", "  Launch", "  Someday", "Home", "Finished", "Old", "  Archive"})},
    };
    // One database serves the whole test because nothing here edits it; each case still gets its
    // own tree, so no rows or filter carry over from the case before.
    Database db;
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        VLMProjectsTabTreeController tree(&db.context, nullptr, nullptr);
        tree.setSidebarFilter(c.filter);
        EXPECT_EQ(render(tree), c.expected);
    }
    // No filter is set this time, so this also fixes the starting one: the rows are those of the
    // active case, less the inbox row.
    VLMProjectsTabTreeController tree(&db.context, nullptr, nullptr);
    tree.setShowsInboxMarker(false);
    EXPECT_EQ(render(tree), rows({"Work", "  Launch", "Home"}));
}

TEST(ProjectsTabTree, ReportsOnlyTheLevelsAProjectChangeTouches)
{
    // A recorded change reads "level: -[name@index] +[name@index]", with "(root)" for the top
    // level. Taking the record also empties it, so each check sees only what happened since the
    // last one.
    Database db;
    VLMProjectsTabTreeController tree(&db.context, nullptr, nullptr);
    Recorder recorder;
    auto token = tree.setChildNodesObserver(&recorder);
    // Reading the rows first gives the tree levels that later edits can be compared with. The
    // empty record after the next step shows that this first reading is not reported as a change
    // either.
    render(tree);

    // An action's edit arranges no sidebar level.
    db.step([&] { db.review->setName(QStringLiteral("Review again")); db.draft->complete(); });
    EXPECT_EQ(recorder.take(), QStringList());

    // On hold leaves the active filter; moving Home into Work is one removal and one insertion.
    db.step([&] { db.launch->setStatus(VLMStatusInactive); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("Work: -[Launch@0]")});
    // Inside the lambda a failed ASSERT_TRUE leaves only the lambda, not the test, so the checks
    // after it would still run.
    db.step([&] { ASSERT_TRUE(VLMFolderInsertInChildSectionsAtIndex(&db.context, db.work, db.home, 0)); });
    // Home's removal index counts the old root level with its inbox row: (Inbox) 0, Work 1, Home
    // 2. It arrives at 0 in Work, where Launch no longer has a row although it is still in the
    // folder.
    EXPECT_EQ(recorder.take(), (QStringList{QStringLiteral("(root): -[Home@2]"), QStringLiteral("Work: +[Home@0]")}));
    EXPECT_EQ(render(tree), rows({"(Inbox)", "Work", "  Home"}));

    // One undo for each of the last two steps, newest first: the move, then Launch's status. The
    // earlier edit of the two actions stays done, which is harmless to the rows compared below.
    db.undo.undo();
    db.settle();
    db.undo.undo();
    db.settle();
    // Drops what the two undos reported; only the resulting rows matter here.
    recorder.take();
    EXPECT_EQ(render(tree), rows({"(Inbox)", "Work", "  Launch", "Home"}));
}

TEST(TagsTabTree, ShowsTheTagHierarchyBySidebarFilter)
{
    // Waiting is the tag on hold, so it shows alone under that filter and joins the others under
    // all. Active and available give the same rows with this data; a later test separates them by
    // completing an action. A filter the tree does not know shows every tag.
    const FilterCase cases[] = {
        {VLMPerspectiveActiveTagsSidebarFilter, rows({"(No Tags)", "Errands", "  Phone"})},
        {VLMPerspectiveOnHoldTagsSidebarFilter, rows({"(No Tags)", "Waiting"})},
        {VLMPerspectiveAvailableTagsSidebarFilter, rows({"(No Tags)", "Errands", "  Phone"})},
        {VLMPerspectiveAllTagsSidebarFilter, rows({"(No Tags)", "Errands", "  Phone", "Waiting"})},
        {QStringLiteral("no-such-filter"), rows({"(No Tags)", "Errands", "  Phone", "Waiting"})},
    };
    Database db;
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        VLMTagsTabTreeController tree(&db.context, nullptr, nullptr);
        tree.setSidebarFilter(c.filter);
        EXPECT_EQ(render(tree), c.expected);
    }
}

TEST(TagsTabTree, ATagPutOnHoldLeavesTheActiveTreeWithItsChildren)
{
    Database db;
    VLMTagsTabTreeController tree(&db.context, nullptr, nullptr);
    Recorder recorder;
    auto token = tree.setChildNodesObserver(&recorder);
    render(tree);

    // Only Errands changes status, yet Phone goes too, because its row hangs below the one
    // removed. The record holds a single entry for the root, with nothing for the level
    // underneath; the index is 1 because the no-tags row is 0.
    db.step([&] { db.errands->setStatus(VLMStatusInactive); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("(root): -[Errands@1]")});
    EXPECT_EQ(render(tree), rows({"(No Tags)"}));

    db.undo.undo();
    db.settle();
    // The undo puts Errands back at the index it left, and Phone returns below it without an entry
    // of its own.
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("(root): +[Errands@1]")});
    EXPECT_EQ(render(tree), rows({"(No Tags)", "Errands", "  Phone"}));

    // Available: a tag whose only action is completed goes.
    tree.setSidebarFilter(VLMPerspectiveAvailableTagsSidebarFilter);
    // Changing the filter may report changes of its own; they are dropped so the next check sees
    // only the completion.
    recorder.take();
    db.step([&] { db.draft->complete(); });
    // The entry names the level that lost the row, so Phone's removal is reported under Errands,
    // which itself stays.
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("Errands: -[Phone@0]")});
}

// ---- smart groups ----

TEST(TabTreeSmartGroups, EachSmartGroupSetsItsFilterAndIsTheSelectedOne)
{
    // The identifier does double duty: it selects the group, and it is also the value the sidebar
    // filter must hold afterwards.
    struct Case {
        QString identifier, name, expected;
    };
    const Case projects[] = {
        {VLMProjectsSidebarFilterActive, QStringLiteral("Active Projects"), rows({"(Inbox)", "Work", "  Launch", "Home"})},
        {VLMProjectsSidebarFilterRemaining, QStringLiteral("Remaining Projects"),
         rows({"(Inbox)", "Work", "  Launch", "  Someday", "Home"})},
        {VLMProjectsSidebarFilterAll, QStringLiteral("All Projects"),
         rows({"(Inbox)", "Work", "  Launch", "  Someday", "Home", "Finished", "Old", "  Archive"})},
    };
    const Case tags[] = {
        {VLMPerspectiveActiveTagsSidebarFilter, QStringLiteral("Active Tags"), rows({"(No Tags)", "Errands", "  Phone"})},
        {VLMPerspectiveAvailableTagsSidebarFilter, QStringLiteral("Available Tags"), rows({"(No Tags)", "Errands", "  Phone"})},
        {VLMPerspectiveAllTagsSidebarFilter, QStringLiteral("All Tags"), rows({"(No Tags)", "Errands", "  Phone", "Waiting"})},
    };
    Database db;
    VLMProjectsTabTreeController projectsTab(&db.context, nullptr, nullptr);
    VLMTagsTabTreeController tagsTab(&db.context, nullptr, nullptr);
    // Literal strings fix both the spelling and the order of the identifiers, which selecting by
    // constant further down would not show.
    EXPECT_EQ(projectsTab.orderedSmartGroupIdentifiers(),
              (QStringList{"active-projects", "remaining-projects", "all-projects"}));
    EXPECT_EQ(tagsTab.orderedSmartGroupIdentifiers(), (QStringList{"active-contexts", "available-contexts", "all-contexts"}));

    // Runs one selection on either kind of tab through their shared base. A failed ASSERT inside
    // leaves only this call, so the remaining groups are still tried.
    auto check = [](VLMTabTreeController& tab, const Case& c) {
        SCOPED_TRACE(c.identifier.toStdString());
        // The binding is heard with its new value, the group's identifier read through it.
        QStringList heard;
        // The observer writes to the list by reference, so the list is declared before the token
        // and is destroyed after it.
        auto token = tab.addObserver(VLMTabTreeControllerSelectedSmartGroupBinding + QStringLiteral(".identifier"),
                                     platform::KeyValueObservingOptionNew,
                                     [&](const platform::KeyValueChange& change) { heard << change.newValue.toString(); });
        ASSERT_TRUE(tab.selectSmartGroupWithIdentifier(c.identifier));
        EXPECT_EQ(tab.sidebarFilter(), c.identifier);
        ASSERT_NE(tab.selectedSmartGroup(), nullptr);
        // Compared as pointers: the selected group must be the very object the lookup returns, not
        // an equal one made anew.
        EXPECT_EQ(tab.selectedSmartGroup(), tab.smartGroupWithIdentifier(c.identifier));
        EXPECT_EQ(tab.selectedSmartGroup()->name(), c.name);
        EXPECT_EQ(tab.valueForKeyPath(VLMTabTreeControllerSelectedSmartGroupBinding + QStringLiteral(".name")).toString(), c.name);
        EXPECT_EQ(render(tab), c.expected);
        // Selecting it again changes nothing and says nothing.
        ASSERT_TRUE(tab.selectSmartGroupWithIdentifier(c.identifier));
        // Counts the reports of both selections together. None at all is accepted too, so the
        // check also fits a group that was already selected; a report that does come must carry
        // the new identifier.
        EXPECT_LE(heard.size(), 1);
        if (!heard.isEmpty()) {
            EXPECT_EQ(heard.front(), c.identifier);
        }
    };
    // From the widest back down, so every selection is a change but the first.
    for (const Case& c : {projects[2], projects[0], projects[1]})
        check(projectsTab, c);
    // Ends on the active group, and the refused selection below relies on that: the filter must
    // still be the active one afterwards.
    for (const Case& c : {tags[2], tags[1], tags[0]})
        check(tagsTab, c);

    // Another tab's group, or none at all, is refused and changes nothing.
    EXPECT_FALSE(tagsTab.selectSmartGroupWithIdentifier(VLMProjectsSidebarFilterAll));
    EXPECT_FALSE(projectsTab.selectSmartGroupWithIdentifier(QStringLiteral("no-such-group")));
    EXPECT_EQ(tagsTab.sidebarFilter(), VLMPerspectiveActiveTagsSidebarFilter);
    EXPECT_EQ(projectsTab.smartGroupWithIdentifier(VLMPerspectiveActiveTagsSidebarFilter), nullptr);
    // A filter that is no group leaves none selected.
    tagsTab.setSidebarFilter(VLMPerspectiveOnHoldTagsSidebarFilter);
    EXPECT_EQ(tagsTab.selectedSmartGroup(), nullptr);
    // With no group selected the binding reads as an invalid QVariant. The rows do not depend on a
    // group and still follow the filter.
    EXPECT_FALSE(tagsTab.valueForKey(VLMTabTreeControllerSelectedSmartGroupBinding).isValid());
    EXPECT_EQ(render(tagsTab), rows({"(No Tags)", "Waiting"}));
}

TEST(TabTreeSmartGroups, TheWindowsActiveProjectsGroupIsSharedAndHoldsWhatTheFilterShows)
{
    Database db;
    // The caller owns the group through the unique_ptr, while the owner below keeps a plain
    // pointer to it. It is declared before the owner and the tab so that it outlives both.
    std::unique_ptr<VLMSmartGroup> group = VLMMakeActiveProjectsAndFoldersSmartGroup(&db.context);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->identifier(), VLMProjectsSidebarFilterActive);
    EXPECT_EQ(group->valueForKey(VLMSmartGroupIdentifierKey).toString(), VLMProjectsSidebarFilterActive);
    // The group holds folders as well as projects, nested ones included, but no inbox row.
    EXPECT_EQ(orderedNames(group->objects()), (QStringList{"Work", "Launch", "Home"}));
    EXPECT_TRUE(group->containsObject(db.launch->task())); // a project by either object
    EXPECT_FALSE(group->containsObject(db.someday));
    EXPECT_FALSE(group->containsObject(db.draft));
    // The cast picks the overload that takes a data store; a null one yields no group.
    EXPECT_EQ(VLMMakeActiveProjectsAndFoldersSmartGroup(static_cast<VLMXMLDataStore*>(nullptr)), nullptr);

    Owner owner;
    owner.activeGroup = group.get();
    VLMProjectsTabTreeController tab(&db.context, nullptr, &owner);
    // The tab takes over the owner's group instead of making its own for that identifier, so both
    // the selection and the lookup give the same pointer.
    EXPECT_EQ(tab.selectedSmartGroup(), group.get());
    EXPECT_EQ(tab.smartGroupWithIdentifier(VLMProjectsSidebarFilterActive), group.get());
    // The tab's other groups are its own.
    VLMSmartGroup* all = tab.smartGroupWithIdentifier(VLMProjectsSidebarFilterAll);
    ASSERT_NE(all, nullptr);
    // The seven are Work, Launch, Someday, Home, Finished, Old and Archive: the rows of the all
    // filter without the inbox one.
    EXPECT_EQ(all->objects().size(), 7u);
    // On hold is a filter for the rows but not a smart group, so none is made for it, and its name
    // falls back to the identifier itself.
    EXPECT_EQ(VLMSmartGroup::makeSmartGroupWithIdentifier(QStringLiteral("on-hold-contexts"), &db.context), nullptr);
    EXPECT_EQ(VLMSmartGroup::nameForIdentifier(QStringLiteral("on-hold-contexts")), QStringLiteral("on-hold-contexts"));
}

// ---- the perspective and the owner ----

TEST(TabTreeBase, TakesWhatThePerspectiveSaysUnlessTheTreeSettingsSayOtherwise)
{
    Database db;
    // Works on a copy of the built-in defaults. Their filter is remaining while a tab without
    // settings starts on active, so the first check below can pass only if the perspective was
    // read.
    auto projects = std::make_shared<VLMBuiltinPerspectiveSettings>(
        *VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(VLMSidebarTabIdentifierProjects));
    VLMProjectsTabTreeController projectsTab(&db.context, nullptr, nullptr, nullptr, projects);
    EXPECT_EQ(projectsTab.sidebarFilter(), VLMProjectsSidebarFilterRemaining);
    EXPECT_TRUE(projectsTab.showsInboxMarker());
    EXPECT_FALSE(projectsTab.isCustomPerspective());
    EXPECT_EQ(projectsTab.perspectiveSettings(), projects);

    // Both values contradict the perspective, which says remaining and shows the inbox row, so the
    // rows show that the tree settings win.
    Settings settings;
    settings.values = {{VLMTreeSettingSidebarFilterKey, VLMProjectsSidebarFilterAll}, {VLMTreeSettingShowsInboxMarkerKey, false}};
    VLMProjectsTabTreeController overridden(&db.context, nullptr, nullptr, &settings, projects);
    EXPECT_EQ(overridden.sidebarFilter(), VLMProjectsSidebarFilterAll);
    EXPECT_EQ(render(overridden), rows({"Work", "  Launch", "  Someday", "Home", "Finished", "Old", "  Archive"}));

    auto custom = std::make_shared<VLMCustomPerspectiveSettings>(
        QStringLiteral("custom1"), QVariantMap{{VLMPerspectiveSidebarFilterKey, VLMPerspectiveAllTagsSidebarFilter},
                                               {VLMPerspectiveModeKey, VLMPerspectiveModeActions}});
    VLMTagsTabTreeController customTab(&db.context, nullptr, nullptr, nullptr, custom);
    EXPECT_TRUE(customTab.isCustomPerspective());
    EXPECT_EQ(customTab.sidebarFilter(), VLMPerspectiveAllTagsSidebarFilter);

    // The live fetch is the sidebar tab's, kept and announced; the storage the application's.
    QStringList heard;
    // With options 0 no prior notice is asked for, so a change is heard once, as "did". The fetch
    // is set twice below and heard once: setting the same pointer again is no change.
    auto token = customTab.addObserver(VLMTabTreeControllerLivePerspectiveFetchKey, 0,
                                       [&](const platform::KeyValueChange& c) { heard << (c.isPrior ? "prior" : "did"); });
    VLMLivePerspectiveFetch fetch(nullptr);
    customTab.setLivePerspectiveFetch(&fetch);
    customTab.setLivePerspectiveFetch(&fetch);
    EXPECT_EQ(customTab.livePerspectiveFetch(), &fetch);
    // Key-value reading hands objects out wrapped in a QVariant, so the expected pointer is
    // wrapped the same way before comparing.
    EXPECT_EQ(customTab.valueForKey(VLMTabTreeControllerLivePerspectiveFetchKey), platform::keyValueObjectVariant(&fetch));
    EXPECT_EQ(heard, QStringList{"did"});
    customTab.prepareContentViewControllerStorage(std::make_shared<QString>(QStringLiteral("controller")));
    // The storage is read back with std::any_cast, which needs exactly the type that was put in,
    // here std::shared_ptr<QString>; any other type would throw std::bad_any_cast.
    EXPECT_EQ(*std::any_cast<std::shared_ptr<QString>>(customTab.contentViewControllerStorage()), QStringLiteral("controller"));
}

TEST(TabTreeBase, AnsweredByTheOwnerOrByTheDefaults)
{
    Database db;
    VLMTagsTabTreeController alone(&db.context, nullptr, nullptr);
    EXPECT_EQ(alone.dataStore(), nullptr);
    EXPECT_EQ(alone.contentTreeController(), nullptr);
    EXPECT_TRUE(alone.focusedObjects().empty());
    // Without an owner to wrap the selection change, the tree runs the block itself, before the
    // call returns.
    bool ran = false;
    alone.performSelectedNodesDidChange([&] { ran = true; });
    EXPECT_TRUE(ran);
    // Before the next display, and not at all once the tree is gone.
    int displayed = 0;
    alone.performBeforeAnyDisplay([&] { ++displayed; });
    {
        // This tree dies with its block still waiting. After the display the count must be 1; had
        // the block outlived its tree, it would be 11.
        VLMTagsTabTreeController gone(&db.context, nullptr, nullptr);
        gone.performBeforeAnyDisplay([&] { displayed += 10; });
    }
    EXPECT_EQ(displayed, 0);
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(displayed, 1);

    Owner owner;
    VLMInboxContentTreeController content(&db.context, nullptr, nullptr);
    owner.content = &content;
    VLMTagsTabTreeController owned(&db.context, nullptr, &owner);
    EXPECT_EQ(owned.contentTreeController(), &content);
    owned.performSelectedNodesDidChange([] {});
    // With an owner, the same call goes through it, and it is the owner's record that is checked
    // here.
    EXPECT_EQ(owner.calls, QStringList{"selectedNodesDidChange"});
    EXPECT_TRUE(owned.rebuildTree());
    // The owner can veto a rebuild; the return value tells the caller whether it took place.
    owner.skipRebuilding = true;
    EXPECT_FALSE(owned.rebuildTree());
}

// ---- focus ----

TEST(ProjectsTabTree, FollowsTheWindowsFocus)
{
    Database db;
    Window window;
    Owner owner;
    owner.window = &window;
    // Set before the tab exists, so the tab has to read the focus as it is built. Launch is given
    // as a project and Home by its task; either form will do.
    window.focusOn({db.launch, db.home->task()});
    VLMProjectsTabTreeController tab(&db.context, nullptr, &owner);
    Recorder recorder;
    auto token = tab.setChildNodesObserver(&recorder);
    AllExpanded expanded;
    auto e = tab.setExpansionState(&expanded);

    // Only what lies inside the focus: no inbox, the focused ones at the top.
    EXPECT_EQ(orderedNames(tab.focusedObjects()), (QStringList{"Launch", "Home"}));
    EXPECT_EQ(render(tab), rows({"Launch", "Home"}));

    // A folder focused shows what it holds; a focused project on hold shows whatever the filter.
    window.focusOn({db.work});
    // One rebuild gives one entry for the level: removals carry their old indexes, insertions
    // their new ones. Launch leaves the root although it is still visible, now as a child of Work.
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("(root): -[Launch@0, Home@1] +[Work@0]")});
    EXPECT_EQ(render(tab), rows({"Work", "  Launch"}));
    window.focusOn({db.someday});
    EXPECT_EQ(render(tab), rows({"Someday"}));
    // One call for each focus change since the tab was made; the first focus came before it and is
    // not counted.
    EXPECT_EQ(owner.calls, (QStringList{"withoutAnimation", "withoutAnimation"}));

    // While the window closes the tree is left as it is.
    recorder.take();
    // The focus itself is up to date at once and reads as empty; only the rows lag behind, still
    // showing Someday.
    owner.skipRebuilding = true;
    window.focusOn({});
    EXPECT_EQ(recorder.take(), QStringList());
    EXPECT_TRUE(tab.focusedObjects().empty());
    owner.skipRebuilding = false;
    ASSERT_TRUE(tab.rebuildTree());
    // The late rebuild compares with the rows left standing, so the whole difference arrives in
    // one entry: Someday out, the three unfocused top rows in.
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("(root): -[Someday@0] +[(Inbox)@0, Work@1, Home@2]")});
    EXPECT_EQ(render(tab), rows({"(Inbox)", "Work", "  Launch", "Home"}));
}

// ---- the Tags tab's own answers ----

struct CounterUpdates : VLMTagsTabTreeCounterUpdating {
    // Counts calls, so that several requests merged into one update can be told from several
    // updates.
    int updates = 0;
    void tagsTabTreeControllerUpdateAllCounters(VLMTagsTabTreeController*) override { ++updates; }
};

TEST(TagsTabTree, AsksForOneCounterUpdateBeforeTheNextDisplayWhenCountsMayHaveChanged)
{
    Database db;
    Owner owner;
    CounterUpdates counters;
    VLMTagsTabTreeController tab(&db.context, nullptr, &owner);
    // Both trees share the owner and the counter, so the single update expected below is the total
    // for the two.
    VLMFlaggedItemsTabTreeController flagged(&db.context, nullptr, &owner);
    tab.setCounterUpdating(&counters);
    flagged.setCounterUpdating(&counters);
    render(tab);
    render(flagged);
    // Runs anything the first reading left waiting for a display. The count must still be 0 after
    // it, as the check following the two edits shows.
    platform::RunLoop::performDisplayIfNeededBlocks();

    // A tag's counts and the untagged actions' counts, twice before one display: one update.
    db.step([&] { db.draft->setDateDue(db.clock.now.addDays(1)); });
    db.step([&] { db.review->setDateDue(db.clock.now.addDays(-1)); });
    // The edits only put in a request; no counter is updated until the display.
    EXPECT_EQ(counters.updates, 0);
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(counters.updates, 1);

    // An action's edit that no count reads asks for nothing.
    db.step([&] { db.paint->setName(QStringLiteral("Paint the fence")); });
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(counters.updates, 1);

    // Counters turned off in the window: nothing is updated.
    owner.updateCounters = false;
    db.step([&] { db.errands->setStatus(VLMStatusInactive); });
    platform::RunLoop::performDisplayIfNeededBlocks();
    // The total stays at 1 with the counter object still attached: the owner's answer alone holds
    // the update back.
    EXPECT_EQ(counters.updates, 1);
}

TEST(TagsTabTree, TheUntaggedFetchIsNamedByTheOwnerAndTheFilterMarksTheContentsPredicates)
{
    Database db;
    Owner owner;
    VLMTagsTabTreeController tab(&db.context, nullptr, &owner);
    VLMLiveFetch* fetch = tab.untaggedTasksFetch();
    ASSERT_NE(fetch, nullptr);
    // Asking again returns the same fetch, and the owner's single recorded call shows it was
    // configured only the first time.
    EXPECT_EQ(tab.untaggedTasksFetch(), fetch);
    EXPECT_EQ(owner.calls, QStringList{"configureUntagged"});
    EXPECT_EQ(fetch->localizedName(), QStringLiteral("Without Tags"));
    EXPECT_EQ(fetch->persistentIdentifier(), VLMLiveFetchIdentifierUntaggedTasks);
    EXPECT_TRUE(fetch->containsObject(db.review));
    EXPECT_FALSE(fetch->containsObject(db.groceries));
    // Without an owner to rename it, the fetch keeps its default name.
    VLMTagsTabTreeController alone(&db.context, nullptr, nullptr);
    EXPECT_EQ(alone.untaggedTasksFetch()->localizedName(), QStringLiteral("No Tags"));

    EXPECT_FALSE(tab.needsTaskPredicatesUpdated());
    ASSERT_TRUE(tab.selectSmartGroupWithIdentifier(VLMPerspectiveAvailableTagsSidebarFilter));
    // Choosing another group raises the flag, and it stays up until it is cleared explicitly, as
    // the next line does.
    EXPECT_TRUE(tab.needsTaskPredicatesUpdated());
    tab.setNeedsTaskPredicatesUpdated(false);
    EXPECT_FALSE(tab.needsTaskPredicatesUpdated());

    VLMProjectsTabTreeController projects(&db.context, nullptr, &owner);
    VLMLiveFetch* inbox = projects.inboxTasksFetch();
    EXPECT_EQ(inbox->localizedName(), QStringLiteral("My Inbox"));
    // The names are sorted before comparing, so the order in which the fetch holds its objects
    // does not matter.
    EXPECT_EQ(fetchtest::sortedNames(inbox->objects()), (QStringList{"Book hotel", "Buy milk", "Idea", "Plan trip"}));
}

TEST(TagsTabTree, ActionsDroppedOnARowTakeItsTagInOneUndoStep)
{
    // The task and the row are functions because each case builds its own database later, and no
    // object exists yet when the table is written. The row's type is the common base that lets a
    // tag and the no-tags marker share one field.
    struct Case {
        const char* what;
        bool removeOthers;
        std::function<VLMTask*(Database&)> task;
        std::function<platform::KeyValueObservable*(Database&)> row;
        QStringList tagsAfter;
    };
    // Groceries and milk both hold Errands beforehand. Dropping on Phone keeps it, so a child tag
    // does not replace its parent. On the no-tags row all tags go even though the owner did not
    // ask for the others to be removed.
    const Case cases[] = {
        {"a copy keeps the other tags", false, [](Database& d) { return d.groceries; },
         [](Database& d) { return d.waiting; }, {"Errands", "Waiting"}},
        {"a move keeps only the new one", true, [](Database& d) { return d.groceries; },
         [](Database& d) { return d.waiting; }, {"Waiting"}},
        {"onto a child tag", false, [](Database& d) { return d.milk; }, [](Database& d) { return d.phone; },
         {"Errands", "Phone"}},
        {"onto the no-tags row every tag goes", false, [](Database& d) { return d.milk; },
         [](Database& d) { return VLMNoTagsMarker::noTagsMarkerForEditingContext(&d.context); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Database db;
        Owner owner;
        // The owner, not the caller of the move, decides whether the other tags go.
        owner.removeOtherTags = c.removeOthers;
        Settings settings;
        // Waiting is on hold and has no row under the active filter a tab starts with, so all tags
        // are shown.
        settings.values = {{VLMTreeSettingSidebarFilterKey, VLMPerspectiveAllTagsSidebarFilter}};
        VLMTagsTabTreeController tab(&db.context, nullptr, &owner, &settings);
        VLMTask* task = c.task(db);
        const QStringList before = tagNames(task);
        // Nothing has been rendered yet, so the lookup must load the levels on the way, such as
        // Errands before Phone.
        BKTreeNode* row = tab.nodeForObject(c.row(db), BKTreeNodeLookupLoadingPath);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(tab.moveTasksToNode({task}, row));
        EXPECT_EQ(tagNames(task), c.tagsAfter);
        EXPECT_EQ(db.undo.undoActionName(), QStringLiteral("Change Tags"));
        // A single undo must restore the tags exactly, also in the move case, where one tag was
        // added and another removed.
        db.undo.undo();
        db.settle();
        EXPECT_EQ(tagNames(task), before);
    }
    // A new database with no edits, so the last check means something: neither refused drop, the
    // one without a row or the one without tasks, may leave an undo step.
    Database db;
    VLMTagsTabTreeController tab(&db.context, nullptr, nullptr);
    platform::Error error;
    EXPECT_FALSE(tab.moveTasksToNode({db.review}, nullptr, &error));
    EXPECT_EQ(error.domain(), BKErrorDomain);
    EXPECT_FALSE(tab.moveTasksToNode({}, tab.nodeForObject(db.errands, BKTreeNodeLookupLoadingPath)));
    EXPECT_FALSE(db.undo.canUndo());
}

} // namespace
