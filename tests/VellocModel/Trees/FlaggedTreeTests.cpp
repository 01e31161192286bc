// The Flagged content tree: what it shows for the fixture under each filter,
// a container's flag bringing its actions, and the exact level changes the
// observer hears when actions are flagged and unflagged (and undone). The
// Flagged tab's sidebar: the tags of the flagged actions, and the exact level
// changes for flagging, tagging, untagging, completing and a tag put on hold.
// The top level follows the flagged live fetch: the same rows and reports
// whichever of the tree and the store's fetch hears a change first, and an
// edit costs the fetch's evaluations of what it touched, not of every action.
// Kept up change by change, the tree equals a freshly built one after every edit.
#include "TreesTestSupport.h"
#include "../StoreTestSupport.h"

#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"

#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"

#include <gtest/gtest.h>

using namespace treetest;

namespace {

struct Flagged : Database {
    AllExpanded expanded;
    Recorder recorder;
    VLMFlaggedItemsContentTreeController tree{&context, nullptr, nullptr};
    platform::ObservationToken e = tree.setExpansionState(&expanded);
    platform::ObservationToken o = tree.setChildNodesObserver(&recorder);
};

TEST(FlaggedTree, ShowsTheFlaggedRemainingActionsInOutlineOrder)
{
    struct Case {
        QString filter, search, expected;
    };
    const Case cases[] = {
        // The inbox first, then the library; a project's root action never is a row.
        {VLMActionFilterRemaining, {}, rows({"Idea", "Build", "Groceries"})},
        {VLMActionFilterAll, {}, rows({"Idea", "Build", "Groceries"})},
        // Build waits behind Draft in the sequential Launch.
        {VLMActionFilterAvailable, {}, rows({"Idea", "Groceries"})},
        {VLMActionFilterAll, QStringLiteral("gro"), rows({"Groceries"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.filter + QLatin1Char('/') + c.search).toStdString());
        Flagged t;
        t.tree.setActionFilter(c.filter);
        t.tree.setSearchString(c.search);
        EXPECT_EQ(render(t.tree), c.expected);
    }
}

TEST(FlaggedTree, AContainersFlagBringsItsRemainingActions)
{
    Flagged t;
    // A flagged group is the top of its chain, its actions below it.
    t.step([&] { t.ship->setFlagged(true); });
    EXPECT_EQ(render(t.tree), rows({"Idea", "Ship", "  Build", "  Announce", "    Email", "    Post", "Groceries"}));
    // A flagged project gives each of its remaining actions (not the completed or dropped ones).
    t.step([&] { t.home->task()->setFlagged(true); });
    EXPECT_EQ(render(t.tree), rows({"Idea", "Ship", "  Build", "  Announce", "    Email", "    Post", "Paint", "Taxes",
                                    "Groceries", "Call plumber"}));
}

TEST(FlaggedTree, FlaggingAndUnflaggingReportExactlyTheRowsThatEnterAndLeave)
{
    Flagged t;
    render(t.tree);
    t.recorder.take();

    // Flagging a group makes it the top of the chain in its flagged action's place, and back.
    t.step([&] { t.ship->setFlagged(true); });
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("(root): -[Build@1] +[Ship@1]")});
    t.step([&] { t.ship->setFlagged(false); });
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("(root): -[Ship@1] +[Build@1]")});

    t.step([&] { t.taxes->setFlagged(true); });
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("(root): +[Taxes@2]")});
    t.step([&] { t.build->setFlagged(false); });
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("(root): -[Build@1]")});
    // A rename of a flagged action moves no row.
    t.step([&] { t.taxes->setName(QStringLiteral("Tax return")); });
    EXPECT_EQ(t.recorder.take(), QStringList());
    // Completing a flagged action takes it out of the remaining list.
    t.step([&] { t.groceries->complete(); });
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("(root): -[Groceries@2]")});
    EXPECT_EQ(render(t.tree), rows({"Idea", "Tax return"}));

    // The tree's own toggle: one undo step, heard before it returns.
    ASSERT_TRUE(t.tree.toggleFlagState({t.idea}));
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("(root): -[Idea@0]")});
    t.undo.undo();
    t.settle();
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("(root): +[Idea@0]")});
    EXPECT_EQ(render(t.tree), rows({"Idea", "Tax return"}));
}

// The fetching database in a store, whose caches hold the shared fetches.
struct StoreDatabase {
    storetest::Package package;
    platform::UndoManager undo;
    std::unique_ptr<VLMXMLDataStore> store = package.create();
    VLMEditingContext* context = store->editingContext();
    fetchtest::Objects o;

    StoreDatabase()
    {
        undo.setGroupsByEvent(false);
        store->setUndoManager(&undo);
        step([&] { o = fetchtest::buildDatabase(*context, package.clock.now); });
        undo.removeAllActions();
    }
    template <typename F>
    void step(F&& edit)
    {
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
        context->processPendingChanges();
    }
    VLMDataStoreCaches* caches() { return VLMDataStoreCaches::forDataStore(store.get()); }
};

TEST(FlaggedTree, ReportsEachEditTheSameWhetherTheTreeOrTheSharedFetchHearsItFirst)
{
    struct Case {
        const char* what;
        std::function<void(StoreDatabase&)> edit;
        QStringList reports;
        QString rows;
    };
    const Case cases[] = {
        // Ship enters the fetch while Build stays in it: one change of the top level.
        {"a group above a flagged row flagged", [](StoreDatabase& d) { d.o.ship->setFlagged(true); },
         {QStringLiteral("(root): -[Build@1] +[Ship@1]")},
         rows({"Idea", "Ship", "  Build", "  Announce", "    Email", "    Post", "Groceries"})},
        {"one unflagged, another flagged", [](StoreDatabase& d) { d.o.build->setFlagged(false); d.o.taxes->setFlagged(true); },
         {QStringLiteral("(root): -[Build@1] +[Taxes@1]")}, rows({"Idea", "Taxes", "Groceries"})},
        // Two levels in one change: the top level, then Build's, in one report.
        {"a new action below a flagged row and another row flagged",
         [](StoreDatabase& d) {
             VLMTask::createActionInParent(d.o.build, d.context)->setName(QStringLiteral("Test"));
             d.o.taxes->setFlagged(true);
         },
         {QStringLiteral("(root): +[Taxes@2]"), QStringLiteral("Build: +[Test@0]")},
         rows({"Idea", "Build", "  Test", "Taxes", "Groceries"})},
        // The order of the top level follows ranks and containers.
        {"a flagged row moved to the end of another project",
         [](StoreDatabase& d) {
             d.o.build->setParent(d.o.home->task());
             d.o.build->setRank(1 << 30);
         },
         {QStringLiteral("(root): ~1")}, rows({"Idea", "Groceries", "Build"})},
        {"a flagged action completed and one deleted",
         [](StoreDatabase& d) {
             d.o.groceries->complete();
             d.context->deleteObject(d.o.idea);
         },
         {QStringLiteral("(root): -[Idea@0, Groceries@2]")}, rows({"Build"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<bool, std::pair<QStringList, QString>> heard;
        for (bool fetchFirst : {true, false}) {
            SCOPED_TRACE(fetchFirst ? "the fetch made before the tree" : "the fetch made by the tree");
            StoreDatabase d;
            // Made first, the fetch hears the context before the tree does; made by the tree, after it.
            VLMLiveFetch* shared = fetchFirst ? d.caches()->flaggedActionsFetch() : nullptr;
            AllExpanded expanded;
            Recorder recorder;
            VLMFlaggedItemsContentTreeController tree(d.context, d.store.get(), nullptr);
            auto e = tree.setExpansionState(&expanded);
            auto o = tree.setChildNodesObserver(&recorder);
            EXPECT_EQ(tree.topLevelFetch(), d.caches()->flaggedActionsFetch());
            if (shared)
                EXPECT_EQ(tree.topLevelFetch(), shared);
            render(tree);
            recorder.take();
            d.step([&] { c.edit(d); });
            heard[fetchFirst] = {recorder.take(), render(tree)};
            EXPECT_EQ(heard[fetchFirst].first, c.reports);
            EXPECT_EQ(heard[fetchFirst].second, c.rows);
            // What the tree kept up is what a new one shows.
            VLMFlaggedItemsContentTreeController fresh(d.context, d.store.get(), nullptr);
            EXPECT_EQ(render(fresh), c.rows);
            // Undo heard the same way.
            d.undo.undo();
            d.context->processPendingChanges();
            recorder.take();
            EXPECT_EQ(render(tree), rows({"Idea", "Build", "Groceries"}));
        }
        EXPECT_EQ(heard[true], heard[false]);
    }
}

TEST(FlaggedTree, KeepsFollowingTheDatabaseOnAFetchOfItsOwnWhenTheStoreCloses)
{
    StoreDatabase d;
    Recorder recorder;
    VLMFlaggedItemsContentTreeController tree(d.context, d.store.get(), nullptr);
    auto o = tree.setChildNodesObserver(&recorder);
    EXPECT_EQ(render(tree), rows({"Idea", "Build", "Groceries"}));
    // The caches, and the shared fetch with them, go.
    d.store->postWillCloseNotification();
    EXPECT_EQ(d.context->extension(VLMDataStoreCachesExtensionKey), nullptr);
    ASSERT_NE(tree.topLevelFetch(), nullptr);
    EXPECT_FALSE(tree.topLevelFetch()->isInvalidated());
    EXPECT_EQ(recorder.take(), QStringList());
    d.step([&] { d.o.build->setFlagged(false); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("(root): -[Build@1]")});
    EXPECT_EQ(render(tree), rows({"Idea", "Groceries"}));
}

TEST(FlaggedTree, AnEditEvaluatesTheFlaggedPredicateForWhatItTouchesNotForEveryAction)
{
    Database d;
    std::vector<VLMTask*> flagged;
    d.step([&] {
        VLMProjectInfo* big = d.project(QStringLiteral("Big"));
        for (int i = 0; i < 4000; ++i) {
            VLMTask* t = d.action(QStringLiteral("Action %1").arg(i), big->task());
            if (i % 2 == 0) {
                t->setFlagged(true);
                flagged.push_back(t);
            }
        }
    });
    AllExpanded expanded;
    Recorder recorder;
    VLMFlaggedItemsContentTreeController tree(&d.context, nullptr, nullptr);
    auto e = tree.setExpansionState(&expanded);
    auto o = tree.setChildNodesObserver(&recorder);
    ASSERT_EQ(tree.rootNode()->childNodes().size(), 2000u + 3u); // with the fixture's Idea, Build, Groceries
    const VLMLiveFetch* fetch = tree.topLevelFetch();
    const quint64 built = fetch->evaluationCount();

    // A rename: the predicate reads no name, so nothing is evaluated again, and no row moves.
    VLMTask* middle = flagged[1000];
    d.step([&] { middle->setName(QStringLiteral("Renamed")); });
    EXPECT_EQ(fetch->evaluationCount(), built);
    EXPECT_EQ(recorder.take(), QStringList());

    // Unflagging evaluates the action (and what its flag reaches), and takes exactly its row.
    const qsizetype index = tree.nodeForObject(middle)->indexInParent();
    d.step([&] { middle->setFlagged(false); });
    EXPECT_LE(fetch->evaluationCount() - built, 2u);
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("(root): -[Renamed@%1]").arg(index)});
    EXPECT_EQ(tree.rootNode()->childNodes().size(), 2000u + 2u);
}

// ---- the Flagged tab ----

struct FlaggedTab : Database {
    Recorder recorder;
    AllExpanded expanded;
    VLMFlaggedItemsTabTreeController tab{&context, nullptr, nullptr};
    platform::ObservationToken e = tab.setExpansionState(&expanded);
    platform::ObservationToken o = tab.setChildNodesObserver(&recorder);
};

// The top level's order against a plain sort of its rows by rank path, in a
// library whose folders, projects, groups and actions share containers
// (several flagged actions below one unflagged group, one project and one
// folder) and whose ranks tie, are missing or run backwards; and again after
// one more action is flagged into it.
TEST(FlaggedTree, OrdersRowsWhoseRanksTieOrAreMissingAsARankPathSortDoes)
{
    struct Case {
        const char* what;
        std::function<void(VLMNamedObject*, int)> rank; // the object, its index in the order made
    };
    const Case cases[] = {
        {"distinct ranks", [](VLMNamedObject* o, int i) { o->setRank(i * 10); }},
        {"every rank the same", [](VLMNamedObject* o, int) { o->setRank(7); }},
        {"no rank at all", [](VLMNamedObject* o, int) { o->setStoredValue(VLMNamedObject::RankIndex, QVariant()); }},
        {"ranks backwards", [](VLMNamedObject* o, int i) { o->setRank(-i); }},
        {"ties in pairs, some missing", [](VLMNamedObject* o, int i) {
             if (i % 3 == 0)
                 o->setStoredValue(VLMNamedObject::RankIndex, QVariant());
             else
                 o->setRank(i / 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modeltest::Fixture f;
        std::vector<VLMNamedObject*> made;
        std::vector<VLMTask*> toFlag;
        auto keep = [&](auto* o) {
            made.push_back(o);
            return o;
        };
        VLMFolder* outer = keep(f.folder(QStringLiteral("Outer")));
        VLMFolder* inner = keep(f.folder(QStringLiteral("Inner"), outer));
        VLMFolder* beside = keep(f.folder(QStringLiteral("Beside")));
        for (VLMFolder* folder : {outer, inner, beside, static_cast<VLMFolder*>(nullptr)}) {
            for (int p = 0; p < 2; ++p) {
                VLMProjectInfo* project = f.project(QStringLiteral("Project %1").arg(p), folder);
                keep(project->task());
                VLMTask* group = keep(f.action(QStringLiteral("Group"), project->task()));
                for (int a = 0; a < 3; ++a) {
                    toFlag.push_back(keep(f.action(QStringLiteral("In group %1").arg(a), group)));
                    toFlag.push_back(keep(f.action(QStringLiteral("Beside group %1").arg(a), project->task())));
                }
                // A flagged group's actions are rows below it, never at the top.
                VLMTask* flaggedGroup = keep(f.action(QStringLiteral("Flagged group"), project->task()));
                toFlag.push_back(flaggedGroup);
                toFlag.push_back(keep(f.action(QStringLiteral("Below flagged group"), flaggedGroup)));
            }
        }
        VLMTask* trip = keep(f.inbox(QStringLiteral("Trip")));
        for (int a = 0; a < 3; ++a) {
            toFlag.push_back(keep(f.inbox(QStringLiteral("Inbox %1").arg(a))));
            toFlag.push_back(keep(f.action(QStringLiteral("Trip step %1").arg(a), trip)));
        }
        VLMTask* later = toFlag.back();
        toFlag.pop_back();
        for (int i = 0; i < int(made.size()); ++i)
            c.rank(made[size_t(i)], i);
        for (VLMTask* task : toFlag)
            task->setFlagged(true);
        f.settle();

        VLMFlaggedItemsContentTreeController tree{&f.context, nullptr, nullptr};
        auto topLevel = [&] {
            std::vector<TDOObject*> top;
            for (BKTreeNode* node : tree.rootNode()->childNodes())
                top.push_back(VLMTreeController::modelObjectOfNode(node));
            return top;
        };
        auto expected = [&] {
            std::vector<TDOObject*> tops;
            for (TDOObject* object : tree.topLevelFetch()->objects())
                if (!tree.topLevelFetch()->containsObject(static_cast<VLMTask*>(object)->parent()))
                    tops.push_back(object);
            return VLMSortedByRankPath(tops, VLMRankPathSortingContainersFirst);
        };
        const std::vector<TDOObject*> built = topLevel();
        EXPECT_EQ(built.size(), size_t(4 * 2 * 7 + 5));
        EXPECT_EQ(built, expected());

        f.step([&] { later->setFlagged(true); });
        EXPECT_EQ(topLevel(), expected());
        EXPECT_EQ(topLevel().size(), built.size() + 1);
    }
}

TEST(FlaggedTabTree, ShowsTheTagsOfTheFlaggedRemainingActions)
{
    struct Case {
        const char* what;
        std::function<void(FlaggedTab&)> edit;
        QString expected;
    };
    const Case cases[] = {
        // Build and Idea carry no tag, Groceries Errands; Phone holds no flagged action.
        {"the fixture", [](FlaggedTab&) {}, rows({"(No Tags)", "Errands"})},
        // A flagged action below shows the tags above it.
        {"a child tag's flagged action", [](FlaggedTab& t) { t.draft->setFlagged(true); },
         rows({"(No Tags)", "Errands", "  Phone"})},
        // A flagged project flags its remaining actions: Call plumber brings Waiting, on hold or not.
        {"a flagged project", [](FlaggedTab& t) { t.home->task()->setFlagged(true); },
         rows({"(No Tags)", "Errands", "Waiting"})},
        // Without untagged flagged actions the no-tags row goes.
        {"only tagged ones", [](FlaggedTab& t) { t.build->setFlagged(false); t.idea->complete(); },
         rows({"Errands"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlaggedTab t;
        t.step([&] { c.edit(t); });
        EXPECT_EQ(render(t.tab), c.expected);
    }
    FlaggedTab t;
    EXPECT_EQ(t.tab.flaggedActionCountForTag(t.errands), 1);
    EXPECT_EQ(t.tab.flaggedActionCountForTag(nullptr), 2);
    EXPECT_TRUE(t.tab.orderedSmartGroupIdentifiers().isEmpty());
}

TEST(FlaggedTabTree, ReportsExactlyTheRowsThatComeAndGo)
{
    FlaggedTab t;
    render(t.tab);
    t.recorder.take();

    // Flagging an action of Phone brings Phone under Errands; unflagging Groceries keeps Errands for it.
    t.step([&] { t.draft->setFlagged(true); });
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("Errands: +[Phone@0]")});
    t.step([&] { t.groceries->setFlagged(false); });
    EXPECT_EQ(t.recorder.take(), QStringList());
    // Untagging the last one takes Errands with Phone.
    t.step([&] { t.draft->removeTags({t.phone}); });
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("(root): -[Errands@1]")});
    // Tagging a flagged action brings its tag; the untagged ones keep their row.
    t.step([&] { t.idea->addTags({t.waiting}); });
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("(root): +[Waiting@1]")});
    // A tag put on hold keeps its remaining flagged actions: the tab offers no filter.
    t.step([&] { t.errands->setStatus(VLMStatusInactive); t.waiting->setStatus(VLMStatusInactive); });
    EXPECT_EQ(t.recorder.take(), QStringList());
    // Completing the last untagged ones (Build, Draft; Idea is tagged now) takes the no-tags row.
    t.step([&] { t.build->complete(); t.draft->complete(); });
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("(root): -[(No Tags)@0]")});
    EXPECT_EQ(render(t.tab), rows({"Waiting"}));

    // Undo brings each level back as it was.
    t.undo.undo();
    t.settle();
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("(root): +[(No Tags)@0]")});
    t.undo.undo();
    t.settle();
    t.undo.undo();
    t.settle();
    t.undo.undo();
    t.settle();
    EXPECT_EQ(render(t.tab), rows({"(No Tags)", "Errands", "  Phone"}));
    t.undo.redo();
    t.settle();
    EXPECT_EQ(render(t.tab), rows({"(No Tags)"}));
}

} // namespace

// The top level is kept up from the members that come and go and the actions
// that change, never arranged whole for one of them: after every edit the
// tree is, row for row, the one a fresh tree builds, its top level is in
// VLMSortedByRankPath's order, and the reports applied to the old rows give
// the new ones. Under the outline's order and sorted by due date (rows move).
TEST(FlaggedTree, AfterEachEditItEqualsAFreshTreeAndItsReportsLeadThere)
{
    struct Step {
        const char* what;
        std::function<void(Database&)> edit;
    };
    const Step steps[] = {
        {"flag an action", [](Database& d) { d.step([&] { d.taxes->setFlagged(true); }); }},
        {"flag the group above a flagged action", [](Database& d) { d.step([&] { d.ship->setFlagged(true); }); }},
        {"unflag the action below it", [](Database& d) { d.step([&] { d.build->setFlagged(false); }); }},
        {"a new action below the flagged group", [](Database& d) { d.step([&] { d.action(QStringLiteral("Test"), d.ship); }); }},
        {"tag a flagged action", [](Database& d) { d.step([&] { d.taxes->addTags({d.errands}); }); }},
        {"untag one", [](Database& d) { d.step([&] { d.groceries->removeTags({d.errands}); }); }},
        {"a due date", [](Database& d) { d.step([&] { d.groceries->setDateDue(d.clock.now.addDays(-1)); }); }},
        {"complete a flagged action", [](Database& d) { d.step([&] { d.idea->complete(); }); }},
        {"move a flagged action to another project", [](Database& d) { d.step([&] { d.taxes->setParent(d.launch->task()); }); }},
        {"flag a project and unflag the group in one step",
         [](Database& d) { d.step([&] { d.home->task()->setFlagged(true); d.ship->setFlagged(false); }); }},
        {"delete a flagged action", [](Database& d) { d.step([&] { d.context.deleteObject(d.groceries); }); }},
        {"undo", [](Database& d) { d.undo.undo(); d.settle(); }},
        {"undo", [](Database& d) { d.undo.undo(); d.settle(); }},
        {"undo", [](Database& d) { d.undo.undo(); d.settle(); }},
        {"redo", [](Database& d) { d.undo.redo(); d.settle(); }},
        {"redo", [](Database& d) { d.undo.redo(); d.settle(); }},
        {"unflag the project", [](Database& d) { d.step([&] { d.home->task()->setFlagged(false); }); }},
    };
    for (const QString sort : {VLMSortIdentifierManual, QStringLiteral("dueDate")}) {
        for (const QString& filter : {VLMActionFilterRemaining, VLMActionFilterAll}) {
            SCOPED_TRACE((sort + QLatin1Char('/') + filter).toStdString());
            Database d;
            const auto make = [&](VLMFlaggedItemsContentTreeController& tree) {
                tree.setActionFilter(filter);
                for (const VLMSortingOption* option : tree.availableSortDescriptions())
                    if (option->identifier() == sort)
                        tree.setSelectedSortDescription(option);
            };
            VLMFlaggedItemsContentTreeController tree{&d.context, nullptr, nullptr};
            make(tree);
            ReportReplay replay;
            auto token = tree.setChildNodesObserver(&replay);
            for (const Step& step : steps) {
                SCOPED_TRACE(step.what);
                rowObjects(tree);
                replay.takeCopy(tree);
                step.edit(d);
                replay.expectCopiesMatch();
                VLMFlaggedItemsContentTreeController fresh{&d.context, nullptr, nullptr};
                make(fresh);
                EXPECT_EQ(rowObjects(tree), rowObjects(fresh)) << qPrintable(render(tree) + QStringLiteral("\n--\n") + render(fresh));
                if (sort == VLMSortIdentifierManual) {
                    std::vector<TDOObject*> top;
                    for (BKTreeNode* node : tree.rootNode()->childNodes())
                        top.push_back(VLMTreeController::modelObjectOfNode(node));
                    EXPECT_EQ(top, VLMSortedByRankPath(top, VLMRankPathSortingContainersFirst));
                }
            }
            EXPECT_GE(replay.applied, 10);
        }
    }
}
