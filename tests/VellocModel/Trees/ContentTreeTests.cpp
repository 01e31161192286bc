// The content trees: what each action filter and search shows, the exact
// level changes the observer hears for model changes (insert, move, delete,
// completion, time passing, a tag put on hold), the editing operations with
// undo and redo, sticky editing, and the sidebar association. The Inbox's top
// level follows the inbox live fetch: the same rows and reports whichever of
// the tree and the store's fetch hears a change first.
#include "TreesTestSupport.h"
#include "../StoreTestSupport.h"

#include "BKDataTypes/BKErrors.h"
#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <gtest/gtest.h>

using namespace treetest;

namespace {

// One pair of trees over a fresh fetching database, with every row expanded so that render() shows
// nested actions too. The recorder listens to the projects tree alone, so inbox changes are
// checked through their rows. Members are destroyed in reverse order: the observation tokens go
// first, then the controllers, and only then the expansion state and the recorder they were given
// pointers to. Keep that order when adding members.
struct Trees : Database {
    AllExpanded expanded;
    Recorder recorder;
    VLMProjectsContentTreeController projects{&context, nullptr, nullptr};
    VLMInboxContentTreeController inbox{&context, nullptr, nullptr};
    platform::ObservationToken e1 = projects.setExpansionState(&expanded);
    platform::ObservationToken e2 = inbox.setExpansionState(&expanded);
    platform::ObservationToken observer = projects.setChildNodesObserver(&recorder);

    BKTreeNode* node(BKTreeController& tree, VLMTask* task) { return tree.nodeForObject(task, BKTreeNodeLookupLoadingPath); }
    // Takes back the last undo group, then settles, so that the tree has caught up with the model
    // before the caller renders it or reads a report.
    void undoAndSettle()
    {
        undo.undo();
        settle();
    }
    void redoAndSettle()
    {
        undo.redo();
        settle();
    }
};

// The projects tree keeps a row for each source project even when none of its actions match, so
// the search "post" still lists Home and "hotel" leaves both projects bare. The inbox has no such
// fixed rows: with no match for "post" it renders as an empty string, and "hotel" keeps Plan trip
// only because it holds Book hotel.
TEST(ContentTrees, ShowWhatEachActionFilterAndSearchLetThrough)
{
    struct Case {
        QString filter, search;
        QString projects, inbox;
    };
    const Case cases[] = {
        {VLMActionFilterAll, {},
         rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post", "Home",
               "  Paint", "  Taxes", "  Groceries", "  Old chore", "  Abandoned", "  Call plumber"}),
         rows({"Buy milk", "Idea", "Plan trip", "  Book hotel"})},
        {VLMActionFilterRemaining, {},
         rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post", "Home",
               "  Paint", "  Taxes", "  Groceries", "  Call plumber"}),
         rows({"Buy milk", "Idea", "Plan trip", "  Book hotel"})},
        {VLMActionFilterAvailable, {}, rows({"Launch", "  Draft", "Home", "  Taxes", "  Groceries"}),
         rows({"Buy milk", "Idea", "Plan trip", "  Book hotel"})},
        // A parallel project's next action is its first available one.
        {VLMActionFilterNext, {}, rows({"Launch", "  Draft", "Home", "  Taxes"}),
         rows({"Buy milk", "Idea", "Plan trip", "  Book hotel"})},
        // A group stays to hold a matching action.
        {VLMActionFilterAll, QStringLiteral("post"), rows({"Launch", "  Ship", "    Announce", "      Post", "Home"}),
         QString()},
        {VLMActionFilterAll, QStringLiteral("hotel"), rows({"Launch", "Home"}), rows({"Plan trip", "  Book hotel"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.filter + QLatin1Char('/') + c.search).toStdString());
        Trees t;
        t.projects.setSourceObjects({t.launch, t.home});
        // The casts give both pointers one type, which the braced list needs for its element type
        // to be deduced.
        for (VLMContentTreeController* tree : {static_cast<VLMContentTreeController*>(&t.projects),
                                              static_cast<VLMContentTreeController*>(&t.inbox)}) {
            tree->setActionFilter(c.filter);
            tree->setSearchString(c.search);
        }
        EXPECT_EQ(render(t.projects), c.projects);
        EXPECT_EQ(render(t.inbox), c.inbox);
    }
}

// Neither Work nor the nested Inner gets a row; their projects are listed flat, the folder's own
// (Launch, Someday) before the deeper one. Someday and Deep keep their rows although nothing under
// them is available.
TEST(ContentTrees, AFolderSourceShowsItsProjectsAtAnyDepth)
{
    Trees t;
    VLMProjectInfo* deep = nullptr;
    // The sources may mix folders and projects, and a project may be given by its root task, as
    // Deep is below.
    t.step([&] { deep = t.project(QStringLiteral("Deep"), t.folder(QStringLiteral("Inner"), t.work)); });
    t.projects.setActionFilter(VLMActionFilterAvailable);
    t.projects.setSourceObjects({t.work, deep->task()}); // Deep once, where the folder has it
    EXPECT_EQ(render(t.projects), rows({"Launch", "  Draft", "Someday", "Deep"}));
}

// Each report names a level, then the rows that left it with their old indexes and the rows that
// came with their new ones. The steps build on one another in a single tree, so an index depends
// on what the earlier steps left there, and reordering them changes the expected numbers.
TEST(ContentTrees, ModelChangesReachOnlyTheLevelsTheyTouch)
{
    Trees t;
    t.projects.setSourceObjects({t.launch, t.home});
    t.projects.setActionFilter(VLMActionFilterAvailable);
    // Loads the levels before the changes start. The recorder is not emptied afterwards, so the
    // first check also shows that setting up and first loading the tree report nothing.
    render(t.projects);

    // A completion under "available": the next action of the sequential project takes its place.
    t.step([&] { t.draft->complete(); });
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("Launch: -[Draft@0] +[Review@0]")});

    // The defer date passing.
    t.clock.now = t.clock.now.addDays(4);
    // Moving the test clock changes no object, so the context has to be told before anything is
    // evaluated again. Paint, deferred until now, comes in at index 0, ahead of Taxes and
    // Groceries.
    t.context.noteTimeChanged();
    t.settle();
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("Home: +[Paint@0]")});

    // A tag put on hold takes its actions out.
    t.step([&] { t.errands->setStatus(VLMStatusInactive); });
    // Groceries leaves from index 2, not 1, because Paint has joined the level in the step before:
    // Paint 0, Taxes 1, Groceries 2.
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("Home: -[Groceries@2]")});

    // A rename changes no level; an insert, a move to another project and a delete do.
    t.projects.setActionFilter(VLMActionFilterAll);
    // Drops the reports caused by changing the filter, so that the empty list expected after the
    // rename speaks for the rename alone.
    t.recorder.take();
    t.step([&] { t.taxes->setName(QStringLiteral("Tax return")); });
    EXPECT_EQ(t.recorder.take(), QStringList());
    VLMTask* fence = nullptr;
    t.step([&] { fence = t.action(QStringLiteral("Fence"), t.home->task()); });
    // Under "all", Home already holds six rows, Paint to Call plumber at 0 to 5, so the new action
    // is appended at 6.
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("Home: +[Fence@6]")});
    t.step([&] { fence->setParent(t.launch->task()); });
    // A move between projects is heard as an insertion in one level and a removal in the other,
    // not as one report. Launch has Draft, Review and Ship at its top level, hence index 3. The
    // lists are compared in order, so the order of the two reports is fixed as well.
    EXPECT_EQ(t.recorder.take(), (QStringList{QStringLiteral("Launch: +[Fence@3]"), QStringLiteral("Home: -[Fence@6]")}));
    t.step([&] { t.context.deleteObject(fence); });
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("Launch: -[Fence@3]")});
}

// The rows of both projects under "all". The edit tests start from them, expect them back after an
// undo, and expect them untouched after a refused move.
const QString kLaunchAndHome = rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email",
                                    "      Post", "Home", "  Paint", "  Taxes", "  Groceries", "  Old chore", "  Abandoned",
                                    "  Call plumber"});

// Each case runs on its own tree: check the starting rows, perform the edit, then compare the rows
// after the edit, after one undo and after one redo. A case that fails to perform ends the whole
// test, as the rows that follow would mean nothing.
TEST(ContentTrees, EditsGoThroughTheModelAsOneUndoStepEach)
{
    struct Case {
        const char* name;
        BKTreeEdit edit;
        // Returns whether the edit succeeded. The operations that return the new object, group and
        // add, are turned into a bool by comparing with null.
        std::function<bool(Trees&, platform::Error*)> perform;
        QString after;
    };
    // Nodes belong to one tree, so they are looked up when the case runs, in that case's own tree,
    // and never stored in the table.
    auto nodes = [](Trees& t, std::initializer_list<VLMTask*> tasks) {
        std::vector<BKTreeNode*> out;
        for (VLMTask* task : tasks)
            out.push_back(t.node(t.projects, task));
        return out;
    };
    // Indenting puts Review under the row before it, Draft. Outdenting puts Build directly after
    // its former group Ship, which keeps Announce. A new group takes the place of the first
    // grouped row and has no name yet, so it renders as indentation alone, as does an added
    // action.
    const Case cases[] = {
        {"indent", BKTreeEdit::Indent, [&](Trees& t, platform::Error* e) { return t.projects.indentNodes(nodes(t, {t.review}), nullptr, e); },
         rows({"Launch", "  Draft", "    Review", "  Ship", "    Build", "    Announce", "      Email", "      Post", "Home", "  Paint",
               "  Taxes", "  Groceries", "  Old chore", "  Abandoned", "  Call plumber"})},
        {"outdent", BKTreeEdit::Outdent, [&](Trees& t, platform::Error* e) { return t.projects.outdentNodes(nodes(t, {t.build}), nullptr, e); },
         rows({"Launch", "  Draft", "  Review", "  Ship", "    Announce", "      Email", "      Post", "  Build", "Home", "  Paint",
               "  Taxes", "  Groceries", "  Old chore", "  Abandoned", "  Call plumber"})},
        {"move to another project", BKTreeEdit::Move,
         [&](Trees& t, platform::Error* e) {
             // Index 1 in Launch is the gap between Draft and Review. Both tasks go there and keep
             // their order, so Taxes lands at 1 and Groceries at 2.
             return t.projects.moveNodes(nodes(t, {t.taxes, t.groceries}),
                                         BKTreeNodeInsertionLocationMakeAtIndex(t.node(t.projects, t.launch->task()), 1), e);
         },
         rows({"Launch", "  Draft", "  Taxes", "  Groceries", "  Review", "  Ship", "    Build", "    Announce", "      Email",
               "      Post", "Home", "  Paint", "  Old chore", "  Abandoned", "  Call plumber"})},
        {"group", BKTreeEdit::Group,
         [&](Trees& t, platform::Error* e) { return t.projects.groupNodes(nodes(t, {t.paint, t.taxes}), {}, nullptr, e) != nullptr; },
         rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post", "Home", "  ",
               "    Paint", "    Taxes", "  Groceries", "  Old chore", "  Abandoned", "  Call plumber"})},
        {"delete", BKTreeEdit::DeleteForward,
         [&](Trees& t, platform::Error* e) {
             // Deletion works on the tree's selection instead of a list of nodes, so the selection
             // has to be set first. Ship takes its whole contents with it: Build, Announce, Email
             // and Post.
             t.projects.setSelectedNodes(nodes(t, {t.ship}));
             return t.projects.deleteSelectedNodesForward(true, e);
         },
         rows({"Launch", "  Draft", "  Review", "Home", "  Paint", "  Taxes", "  Groceries", "  Old chore", "  Abandoned",
               "  Call plumber"})},
        {"add", BKTreeEdit::AddItem,
         [&](Trees& t, platform::Error* e) {
             return t.projects.addItemAtLocation(BKTreeNodeInsertionLocationMakeAtIndex(t.node(t.projects, t.home->task()), 1),
                                                 nullptr, e) != nullptr;
         },
         rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post", "Home", "  Paint",
               "  ", "  Taxes", "  Groceries", "  Old chore", "  Abandoned", "  Call plumber"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trees t;
        t.projects.setActionFilter(VLMActionFilterAll);
        t.projects.setSourceObjects({t.launch, t.home});
        ASSERT_EQ(render(t.projects), kLaunchAndHome);
        platform::Error error;
        ASSERT_TRUE(c.perform(t, &error)) << error.localizedDescription().toStdString();
        // The tree heard the edit before it returned, in one step with a name.
        EXPECT_EQ(render(t.projects), c.after);
        EXPECT_EQ(t.undo.undoActionName().isEmpty(), false);
        // One undo has to restore everything the edit did. If the move of Taxes and Groceries were
        // registered as two steps, only one of them would be back in Home here.
        t.undoAndSettle();
        EXPECT_EQ(render(t.projects), kLaunchAndHome);
        t.redoAndSettle();
        EXPECT_EQ(render(t.projects), c.after);
    }
}

TEST(ContentTrees, CanPerformEditFollowsTheTreeAndTheModel)
{
    Trees t;
    t.projects.setActionFilter(VLMActionFilterAll);
    t.projects.setSourceObjects({t.launch, t.home});
    render(t.projects);
    // Asks about a single row at a time, without changing anything.
    auto can = [&](BKTreeEdit edit, VLMTask* task) { return t.projects.canPerformEdit(edit, {t.node(t.projects, task)}, nullptr); };
    EXPECT_TRUE(can(BKTreeEdit::Indent, t.review));
    EXPECT_FALSE(can(BKTreeEdit::Indent, t.draft));        // nothing before it
    EXPECT_TRUE(can(BKTreeEdit::Outdent, t.build));
    EXPECT_FALSE(can(BKTreeEdit::Outdent, t.draft));       // a project's action stays in a project
    EXPECT_FALSE(can(BKTreeEdit::DeleteForward, t.launch->task())); // projects go from the sidebar
    // Launch stands before Home, so this refusal is not for want of a preceding row: Home is a
    // project, and a project is not indented into another.
    EXPECT_FALSE(can(BKTreeEdit::Indent, t.home->task()));
    EXPECT_TRUE(can(BKTreeEdit::Group, t.paint));

    // The refusal of a move into one's own contents, with nothing changed.
    platform::Error error;
    // Announce lies inside Ship, so the move would make Ship its own descendant. The call has to
    // return false, fill in the error and leave the rows as they were.
    EXPECT_FALSE(t.projects.moveNodes({t.node(t.projects, t.ship)},
                                      BKTreeNodeInsertionLocationMakeAtIndex(t.node(t.projects, t.announce), 0), &error));
    EXPECT_EQ(error.code(), BKErrorMoveIntoOwnDescendant);
    EXPECT_EQ(render(t.projects), kLaunchAndHome);
}

TEST(ContentTrees, InboxEditsAndToggles)
{
    Trees t;
    t.inbox.setActionFilter(VLMActionFilterRemaining);
    render(t.inbox);
    platform::Error error;
    // Indent Idea under Buy milk, then add an item at the top of the inbox.
    ASSERT_TRUE(t.inbox.indentNodes({t.node(t.inbox, t.idea)}, nullptr, &error));
    EXPECT_EQ(render(t.inbox), rows({"Buy milk", "  Idea", "Plan trip", "  Book hotel"}));
    // The call returns a more general type. The cast gives null both when nothing was added and
    // when the object is not a task, so the assertion below covers both. Adding directly under the
    // root node is what makes the new task an inbox item.
    auto* added = dynamic_cast<VLMTask*>(t.inbox.addItemAtLocation(BKTreeNodeInsertionLocationMakeAtIndex(t.inbox.rootNode(), 0), nullptr, &error));
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->isInInbox());
    EXPECT_EQ(render(t.inbox), rows({"", "Buy milk", "  Idea", "Plan trip", "  Book hotel"}));
    // Two undos, one for the added item and one for the indent, since each edit is a step of its
    // own.
    t.undoAndSettle();
    t.undoAndSettle();
    EXPECT_EQ(render(t.inbox), rows({"Buy milk", "Idea", "Plan trip", "  Book hotel"}));

    // Completion toggles: done leaves the remaining filter, undone comes back.
    ASSERT_TRUE(t.inbox.toggleCompletionState({t.milk, t.idea}));
    EXPECT_EQ(render(t.inbox), rows({"Plan trip", "  Book hotel"}));
    EXPECT_EQ(t.undo.undoActionName(), QStringLiteral("Complete"));
    // The toggles take tasks, not nodes, so they still work on Buy milk and Idea after the filter
    // has removed their rows.
    ASSERT_TRUE(t.inbox.toggleCompletionState({t.milk, t.idea}));
    EXPECT_EQ(render(t.inbox), rows({"Buy milk", "Idea", "Plan trip", "  Book hotel"}));
    // Flag toggles: any unflagged flags all; all flagged unflags all.
    ASSERT_TRUE(t.inbox.toggleFlagState({t.milk, t.idea}));
    EXPECT_TRUE(t.milk->isFlagged() && t.idea->isFlagged());
    ASSERT_TRUE(t.inbox.toggleFlagState({t.milk, t.idea}));
    EXPECT_FALSE(t.milk->isFlagged() || t.idea->isFlagged());
    // Takes back the last toggle, which unflagged both tasks, so both are flagged again after a
    // single undo.
    t.undoAndSettle();
    EXPECT_TRUE(t.milk->isFlagged() && t.idea->isFlagged());
}

TEST(ContentTrees, ARowBeingEditedStaysUntilEditingEnds)
{
    Trees t;
    t.projects.setSourceObjects({t.home});
    t.projects.setActionFilter(VLMActionFilterAvailable);
    EXPECT_EQ(render(t.projects), rows({"Home", "  Taxes", "  Groceries"}));
    // While a task is marked as being edited, its row stays even if it no longer passes the
    // filter. Completing Taxes would otherwise remove it at once under "available".
    t.projects.objectDidBeginEditing(t.taxes);
    t.step([&] { t.taxes->complete(); });
    EXPECT_EQ(render(t.projects), rows({"Home", "  Taxes", "  Groceries"}));
    // Emptied here so that the removal checked next can only come from the end of editing, which
    // reports it without a further model change.
    t.recorder.take();
    t.projects.objectDidEndEditing(t.taxes);
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("Home: -[Taxes@0]")});
    EXPECT_EQ(render(t.projects), rows({"Home", "  Groceries"}));
}

TEST(ContentTrees, TheSidebarSelectionDecidesWhatTheProjectsContentShows)
{
    Trees t;
    t.projects.setActionFilter(VLMActionFilterAvailable);
    VLMProjectsTabTreeController sidebar(&t.context, nullptr, nullptr);
    // Loads the sidebar's rows, because the lookups below use nodeForObject without asking it to
    // load the path.
    render(sidebar);
    // The association lives only as long as the returned pointer, so it has to be kept. It is
    // declared after the sidebar and therefore goes before it.
    auto association = t.projects.makeContentAssociationWithSidebarTreeController(&sidebar);
    // Nothing chosen: every project, in the sidebar's order.
    EXPECT_TRUE(t.projects.showsAllProjects());
    EXPECT_EQ(render(t.projects), rows({"Launch", "  Draft", "Home", "  Taxes", "  Groceries"}));

    sidebar.setSelectedNodes(std::vector<BKTreeNode*>{sidebar.nodeForObject(t.home)});
    EXPECT_EQ(render(t.projects), rows({"Home", "  Taxes", "  Groceries"}));
    sidebar.setSelectedNodes(std::vector<BKTreeNode*>{sidebar.nodeForObject(t.work)});
    // Choosing the folder Work brings in Someday, which is not listed when nothing is chosen.
    EXPECT_EQ(render(t.projects), rows({"Launch", "  Draft", "Someday"}));

    // Disabled, the content keeps what it shows; enabled, it takes the selection over.
    association->disable();
    sidebar.setSelectedNodes(std::vector<BKTreeNode*>{sidebar.nodeForObject(t.home)});
    EXPECT_EQ(render(t.projects), rows({"Launch", "  Draft", "Someday"}));
    association->enable();
    EXPECT_EQ(render(t.projects), rows({"Home", "  Taxes", "  Groceries"}));
    // Choosing nothing again shows every project, also one that comes later.
    sidebar.setSelectedNodes(std::vector<BKTreeNode*>{});
    EXPECT_EQ(render(t.projects), rows({"Launch", "  Draft", "Home", "  Taxes", "  Groceries"}));
    // Made after the selection was cleared, with no parent folder, so it comes last. Its
    // appearance shows that an empty selection is not turned into a fixed list of the projects
    // that existed at the time.
    VLMProjectInfo* garden = VLMProjectInfo::addProjectAtEndOfFolder(nullptr, &t.context);
    garden->task()->setName(QStringLiteral("Garden"));
    VLMTask::createActionInParent(garden->task(), &t.context)->setName(QStringLiteral("Dig"));
    t.context.processPendingChanges();
    EXPECT_EQ(render(t.projects), rows({"Launch", "  Draft", "Home", "  Taxes", "  Groceries", "Garden", "  Dig"}));
    // Narrows the content to Home before the association ends. Clearing the selection afterwards
    // would show every project if the content still followed the sidebar, so the unchanged rows
    // prove that it does not.
    sidebar.setSelectedNodes(std::vector<BKTreeNode*>{sidebar.nodeForObject(t.home)});

    association->invalidate();
    EXPECT_FALSE(association->isValid());
    sidebar.setSelectedNodes(std::vector<BKTreeNode*>{});
    EXPECT_EQ(render(t.projects), rows({"Home", "  Taxes", "  Groceries"}));
}

// The fetching database in a store, whose caches hold the shared inbox fetch.
struct StoreDatabase {
    storetest::Package package;
    platform::UndoManager undo;
    std::unique_ptr<VLMXMLDataStore> store = package.create();
    VLMEditingContext* context = store->editingContext();
    fetchtest::Objects o;

    StoreDatabase()
    {
        // Groups are opened and closed by step() instead of by the event loop, so each step is
        // exactly one undo.
        undo.setGroupsByEvent(false);
        store->setUndoManager(&undo);
        step([&] { o = fetchtest::buildDatabase(*context, package.clock.now); });
        // Forgets the building of the database, so that an undo in a test can reach only the edit
        // under test.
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
};

// Every case runs twice, on separate databases, with the shared fetch made before the tree and
// then by the tree. Each run is checked against the table, then the edit is undone and the context
// reset.
TEST(ContentTrees, TheInboxReportsEachEditTheSameWhetherItOrTheSharedFetchHearsItFirst)
{
    auto newItem = [](StoreDatabase& d, const char* name) {
        VLMTask::createInboxInEditingContext(d.context, true)->setName(QString::fromUtf8(name));
    };
    struct Case {
        const char* what;
        std::function<void(StoreDatabase&)> edit;
        QStringList reports;
        QString rows;
    };
    const Case cases[] = {
        {"a new inbox item", [&](StoreDatabase& d) { newItem(d, "New"); }, {QStringLiteral("(root): +[New@2]")},
         rows({"Buy milk", "Idea", "New"})},
        // The fetch's members do not change (Idea stays in the inbox below Buy milk), yet two levels do.
        {"an item into another and a new one",
         [&](StoreDatabase& d) {
             // Once Idea has left the top level only Buy milk remains at 0, so New arrives at 1,
             // where the first case has it at 2.
             d.o.idea->setParent(d.o.milk);
             newItem(d, "New");
         },
         {QStringLiteral("(root): -[Idea@1] +[New@1]"), QStringLiteral("Buy milk: +[Idea@0]")},
         rows({"Buy milk", "  Idea", "New"})},
        {"an item filed into a project", [](StoreDatabase& d) {
             // Both changes fall in one step, so a single removal is reported. The project is not
             // part of this tree, so nothing is heard of Idea's arrival there.
             d.o.idea->setInInbox(false);
             d.o.idea->setParent(d.o.home->task());
         },
         {QStringLiteral("(root): -[Idea@1]")}, rows({"Buy milk"})},
        {"an item deleted", [](StoreDatabase& d) { d.context->deleteObject(d.o.milk); },
         {QStringLiteral("(root): -[Buy milk@0]")}, rows({"Idea"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<bool, std::pair<QStringList, QString>> heard;
        for (bool fetchFirst : {true, false}) {
            SCOPED_TRACE(fetchFirst ? "the fetch made before the tree" : "the fetch made by the tree");
            StoreDatabase d;
            VLMDataStoreCaches* caches = VLMDataStoreCaches::forDataStore(d.store.get());
            // Made first, the fetch hears the context before the tree does; made by the tree, after it.
            if (fetchFirst)
                caches->inboxTasksFetch();
            AllExpanded expanded;
            Recorder recorder;
            VLMInboxContentTreeController tree(d.context, d.store.get(), nullptr);
            auto e = tree.setExpansionState(&expanded);
            auto o = tree.setChildNodesObserver(&recorder);
            // In either order the tree has to use the store's one shared fetch, not one of its
            // own; otherwise the two runs would not differ in who hears first.
            EXPECT_EQ(tree.topLevelFetch(), caches->inboxTasksFetch());
            EXPECT_EQ(render(tree), rows({"Buy milk", "Idea"}));
            recorder.take();
            d.step([&] { c.edit(d); });
            // A braced list is evaluated from left to right, so the reports are taken before
            // rendering can add to them.
            heard[fetchFirst] = {recorder.take(), render(tree)};
            EXPECT_EQ(heard[fetchFirst].first, c.reports);
            EXPECT_EQ(heard[fetchFirst].second, c.rows);
            d.undo.undo();
            d.context->processPendingChanges();
            // The reports of the undo are dropped, and the rows are checked instead. Every case is
            // then back at Buy milk and Idea, which is why the reset below has the same report for
            // all of them.
            recorder.take();
            EXPECT_EQ(render(tree), rows({"Buy milk", "Idea"}));
            // A reset takes the rows out while their objects are still valid (the
            // recorder names them), and leaves the empty context's none.
            d.context->reset();
            EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("(root): -[Buy milk@0, Idea@1]")});
            EXPECT_EQ(render(tree), QString());
        }
        // Compares the two runs directly, so a failure here points to a dependence on the order of
        // hearing, apart from whether either run matches the table.
        EXPECT_EQ(heard[true], heard[false]);
    }
}

} // namespace
