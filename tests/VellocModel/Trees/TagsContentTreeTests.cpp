// The Tags content tree: what the selected tags (and the no-tags row) show
// under each filter and search, the exact level changes for tagging,
// untagging and a tag put on hold, the edits (a retag by move, a reorder in
// a tag, into the no-tags row, a new action in a tag) with undo and redo,
// what cannot be done in a tag row, the association with the Tags tab, and,
// kept up change by change, a tree equal to a freshly built one after every edit.
#include "TabTreesTestSupport.h"

#include "BKDataTypes/BKErrors.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>

using namespace tabtest;

namespace {

struct Tags : Database {
    AllExpanded expanded;
    Recorder recorder;
    Owner owner;
    VLMTagsContentTreeController tree{&context, nullptr, &owner};
    platform::ObservationToken e = tree.setExpansionState(&expanded);
    platform::ObservationToken o = tree.setChildNodesObserver(&recorder);

    VLMNoTagsMarker* noTags() { return VLMNoTagsMarker::noTagsMarkerForEditingContext(&context); }
    BKTreeNode* row(platform::KeyValueObservable* object) { return tree.nodeForObject(object, BKTreeNodeLookupLoadingPath); }
    // The action's row inside the given row.
    BKTreeNode* rowIn(platform::KeyValueObservable* parent, VLMTask* task)
    {
        BKTreeNode* parentRow = row(parent);
        std::vector<BKTreeNode*> found = parentRow ? tree.childNodesForObjects({task}, parentRow) : std::vector<BKTreeNode*>();
        return found.empty() ? nullptr : found.front();
    }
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

TEST(TagsContentTree, ShowsTheSelectedTagsWithTheirActionsUnderTheFilterAndSearch)
{
    struct Case {
        const char* what;
        std::function<std::vector<platform::KeyValueObservable*>(Tags&)> sources;
        QString filter, search, expected;
    };
    const auto errands = [](Tags& t) { return std::vector<platform::KeyValueObservable*>{t.errands}; };
    const auto errandsRows = rows({"Errands", "  Groceries", "  Buy milk", "  Phone", "    Draft"});
    const Case cases[] = {
        // The tag's own actions in its order, then its child tags' rows.
        {"a tag", errands, VLMActionFilterRemaining, {}, errandsRows},
        {"a tag, available", errands, VLMActionFilterAvailable, {}, errandsRows},
        {"a search", errands, VLMActionFilterAll, QStringLiteral("milk"), rows({"Errands", "  Buy milk"})},
        // A chosen tag stays when nothing in it shows; a tag on hold has no available action.
        {"on hold, available", [](Tags& t) { return std::vector<platform::KeyValueObservable*>{t.waiting}; },
         VLMActionFilterAvailable, {}, rows({"Waiting"})},
        {"on hold, remaining", [](Tags& t) { return std::vector<platform::KeyValueObservable*>{t.waiting}; },
         VLMActionFilterRemaining, {}, rows({"Waiting", "  Call plumber"})},
        // A tag below another chosen one shows inside it, once; the order is the selection's.
        {"a child tag too", [](Tags& t) { return std::vector<platform::KeyValueObservable*>{t.waiting, t.phone, t.errands}; },
         VLMActionFilterRemaining, {}, rows({"Waiting", "  Call plumber", "Errands", "  Groceries", "  Buy milk", "  Phone", "    Draft"})},
        // The untagged actions: the top of each chain in outline order, inbox first, groups with their actions.
        {"no tags", [](Tags& t) { return std::vector<platform::KeyValueObservable*>{t.noTags()}; }, VLMActionFilterRemaining, {},
         rows({"(No Tags)", "  Idea", "  Plan trip", "    Book hotel", "  Review", "  Ship", "    Build", "    Announce",
               "      Email", "      Post", "  Dream", "  Paint", "  Taxes"})},
        {"no tags, searched", [](Tags& t) { return std::vector<platform::KeyValueObservable*>{t.noTags()}; },
         VLMActionFilterAll, QStringLiteral("post"), rows({"(No Tags)", "  Ship", "    Announce", "      Post"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tags t;
        t.tree.setActionFilter(c.filter);
        t.tree.setSearchString(c.search);
        t.tree.setSourceObjects(c.sources(t));
        EXPECT_EQ(render(t.tree), c.expected);
    }
    // Anything but tags and the no-tags row is left out of the sources.
    Tags t;
    t.tree.setSourceObjects({t.draft, t.home, t.errands, t.errands});
    EXPECT_EQ(t.tree.sourceObjects(), std::vector<platform::KeyValueObservable*>{t.errands});
}

TEST(TagsContentTree, ATaggedProjectIsARowOfItsOwn)
{
    Tags t;
    t.step([&] { t.home->task()->addTags({t.waiting}); });
    t.tree.setSourceObjects({t.waiting});
    EXPECT_EQ(render(t.tree), rows({"Waiting", "  Call plumber", "  Home"}));
    // Its row moves among the tag's actions but is neither deleted nor indented there.
    BKTreeNode* home = t.rowIn(t.waiting, t.home->task());
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->hasChildren());
    EXPECT_TRUE(t.tree.canPerformEdit(BKTreeEdit::ReorganizeUp, {home}, nullptr));
    EXPECT_FALSE(t.tree.canPerformEdit(BKTreeEdit::DeleteForward, {home}, nullptr));
}

TEST(TagsContentTree, TaggingUntaggingAndAHoldReportExactlyTheRowsThatChange)
{
    Tags t;
    t.tree.setSourceObjects({t.errands, t.noTags()});
    render(t.tree);
    t.recorder.take();

    t.step([&] { t.taxes->addTags({t.errands}); });
    EXPECT_EQ(t.recorder.take(),
              (QStringList{QStringLiteral("Errands: +[Taxes@2]"), QStringLiteral("(No Tags): -[Taxes@6]")}));
    t.step([&] { t.groceries->removeTags({t.errands}); });
    EXPECT_EQ(t.recorder.take(),
              (QStringList{QStringLiteral("Errands: -[Groceries@0]"), QStringLiteral("(No Tags): +[Groceries@6]")}));
    // A rename moves nothing.
    t.step([&] { t.taxes->setName(QStringLiteral("Tax return")); });
    EXPECT_EQ(t.recorder.take(), QStringList());

    // Errands on hold: its actions and its child tag's are no longer available.
    t.tree.setActionFilter(VLMActionFilterAvailable);
    t.recorder.take();
    t.step([&] { t.errands->setStatus(VLMStatusInactive); });
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("Errands: -[Buy milk@0, Tax return@1, Phone@2]")});
    t.undoAndSettle();
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("Errands: +[Buy milk@0, Tax return@1, Phone@2]")});
    // A deleted tag's row goes, and its actions are untagged.
    t.step([&] { t.context.deleteObject(t.phone); });
    EXPECT_EQ(t.recorder.take(), (QStringList{QStringLiteral("Errands: -[Phone@2]"), QStringLiteral("(No Tags): +[Draft@2]")}));
}

TEST(TagsContentTree, MovingARowToAnotherTagRetagsItInOneUndoStep)
{
    struct Case {
        const char* what;
        bool removeOthers;
        QStringList tagsAfter, report;
        QString rowsAfter;
    };
    const Case cases[] = {
        {"a copy keeps the tag it came from", false, {"Errands", "Waiting"}, {"Waiting: +[Groceries@0]"},
         rows({"Errands", "  Groceries", "  Buy milk", "  Phone", "    Draft", "Waiting", "  Groceries", "  Call plumber"})},
        {"a move takes the other tags off", true, {"Waiting"}, {"Errands: -[Groceries@0]", "Waiting: +[Groceries@0]"},
         rows({"Errands", "  Buy milk", "  Phone", "    Draft", "Waiting", "  Groceries", "  Call plumber"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tags t;
        t.owner.removeOtherTags = c.removeOthers;
        t.tree.setSourceObjects({t.errands, t.waiting});
        const QString before = render(t.tree);
        t.recorder.take();

        platform::Error error;
        ASSERT_TRUE(t.tree.moveNodes({t.rowIn(t.errands, t.groceries)},
                                     BKTreeNodeInsertionLocationMakeAtIndex(t.row(t.waiting), 0), &error))
            << error.debugDescription().toStdString();
        EXPECT_EQ(t.recorder.take(), c.report);
        EXPECT_EQ(tagNames(t.groceries), c.tagsAfter);
        EXPECT_EQ(render(t.tree), c.rowsAfter);
        // The moved row is selected where it went.
        ASSERT_EQ(t.tree.selectedNodeCount(), 1);
        EXPECT_EQ(t.tree.firstSelectedNode()->parentNode()->representedObject(), t.waiting);
        EXPECT_EQ(t.undo.undoActionName(), QStringLiteral("Move"));

        t.undoAndSettle();
        EXPECT_EQ(tagNames(t.groceries), QStringList{"Errands"});
        EXPECT_EQ(render(t.tree), before);
        t.redoAndSettle();
        EXPECT_EQ(tagNames(t.groceries), c.tagsAfter);
        EXPECT_EQ(render(t.tree), c.rowsAfter);
    }
}

TEST(TagsContentTree, WithinATagARowIsReorderedAndIntoTheNoTagsRowItLosesItsTags)
{
    Tags t;
    t.owner.removeOtherTags = true; // a plain move: still no tag goes when the row stays in its tag
    t.step([&] { t.milk->addTags({t.waiting}); });
    t.tree.setSourceObjects({t.errands, t.noTags()});
    render(t.tree);
    t.recorder.take();

    ASSERT_TRUE(t.tree.reorganizeUp({t.rowIn(t.errands, t.milk)}, nullptr, nullptr));
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("Errands: ~1")});
    EXPECT_EQ(orderedNames(t.errands->orderedTasks()), (QStringList{"Buy milk", "Groceries"}));
    EXPECT_EQ(tagNames(t.milk), (QStringList{"Errands", "Waiting"}));

    ASSERT_TRUE(t.tree.moveNodes({t.rowIn(t.errands, t.milk)}, BKTreeNodeInsertionLocationMakeOnParent(t.row(t.noTags())),
                                 nullptr));
    EXPECT_TRUE(tagNames(t.milk).isEmpty());
    EXPECT_EQ(t.recorder.take(), (QStringList{QStringLiteral("Errands: -[Buy milk@0]"), QStringLiteral("(No Tags): +[Buy milk@0]")}));
    t.undoAndSettle();
    EXPECT_EQ(tagNames(t.milk), (QStringList{"Errands", "Waiting"}));
    EXPECT_EQ(t.recorder.take(), (QStringList{QStringLiteral("Errands: +[Buy milk@0]"), QStringLiteral("(No Tags): -[Buy milk@0]")}));
}

TEST(TagsContentTree, ANewActionInATagRowIsAnInboxItemWithTheTag)
{
    Tags t;
    t.tree.setSourceObjects({t.errands});
    render(t.tree);
    t.recorder.take();
    platform::Error error;
    auto* added = dynamic_cast<VLMTask*>(
        t.tree.addItemAtLocation(BKTreeNodeInsertionLocationMakeAtIndex(t.row(t.errands), 1), nullptr, &error));
    ASSERT_NE(added, nullptr) << error.debugDescription().toStdString();
    EXPECT_TRUE(added->isInInbox());
    EXPECT_EQ(tagNames(added), QStringList{"Errands"});
    EXPECT_EQ(t.errands->orderedTasks(), (std::vector<VLMTask*>{t.groceries, added, t.milk}));
    EXPECT_EQ(t.recorder.take(), QStringList{QStringLiteral("Errands: +[@1]")});
    t.undoAndSettle();
    EXPECT_EQ(render(t.tree), rows({"Errands", "  Groceries", "  Buy milk", "  Phone", "    Draft"}));
}

TEST(TagsContentTree, RowsInATagBelongToManyContainers)
{
    Tags t;
    t.tree.setSourceObjects({t.errands});
    BKTreeNode* milk = t.rowIn(t.errands, t.milk);
    ASSERT_NE(milk, nullptr);
    for (BKTreeEdit edit : {BKTreeEdit::Indent, BKTreeEdit::Outdent, BKTreeEdit::Group})
        EXPECT_FALSE(t.tree.canPerformEdit(edit, {milk}, nullptr)) << int(edit);
    for (BKTreeEdit edit : {BKTreeEdit::ReorganizeUp, BKTreeEdit::Move, BKTreeEdit::DeleteForward})
        EXPECT_TRUE(t.tree.canPerformEdit(edit, {milk}, nullptr)) << int(edit);
    // The top level is the sidebar's choice.
    platform::Error error;
    EXPECT_FALSE(t.tree.moveNodes({milk}, BKTreeNodeInsertionLocationMakeAtIndex(t.tree.rootNode(), 0), &error));
    EXPECT_EQ(error.domain(), BKErrorDomain);
    EXPECT_EQ(tagNames(t.milk), QStringList{"Errands"});
    EXPECT_FALSE(t.undo.canUndo());
}

TEST(TagsContentTree, FollowsTheTagsTabThroughItsAssociation)
{
    Tags t;
    Owner sidebarOwner;
    Settings settings;
    settings.values = {{VLMTreeSettingSidebarFilterKey, VLMPerspectiveAllTagsSidebarFilter}};
    VLMTagsTabTreeController tab(&t.context, nullptr, &sidebarOwner, &settings);
    render(tab);
    auto select = [&](std::initializer_list<platform::KeyValueObservable*> objects) {
        std::vector<BKTreeNode*> nodes;
        for (platform::KeyValueObservable* object : objects)
            nodes.push_back(tab.nodeForObject(object, BKTreeNodeLookupLoadingPath));
        tab.setSelectedNodes(nodes);
    };
    select({t.waiting});
    std::unique_ptr<VLMContentTreeAssociation> association = t.tree.makeContentAssociationWithSidebarTreeController(&tab);
    ASSERT_NE(association, nullptr);
    EXPECT_EQ(association->sidebarTreeController(), &tab);
    EXPECT_EQ(render(t.tree), rows({"Waiting", "  Call plumber"}));

    // The content follows inside the owner's batch; sources come in the sidebar's order.
    sidebarOwner.calls.clear();
    select({t.phone, t.waiting});
    EXPECT_EQ(render(t.tree), rows({"Phone", "  Draft", "Waiting", "  Call plumber"}));
    EXPECT_EQ(sidebarOwner.calls, QStringList{"selectedNodesDidChange"});

    // Disabled, the content keeps what it shows; enabled, it takes the selection over.
    association->disable();
    select({t.errands});
    EXPECT_EQ(render(t.tree), rows({"Phone", "  Draft", "Waiting", "  Call plumber"}));
    association->enable();
    EXPECT_EQ(render(t.tree), rows({"Errands", "  Groceries", "  Buy milk", "  Phone", "    Draft"}));
    association->invalidate();
    EXPECT_FALSE(association->isValid());
    select({t.waiting});
    EXPECT_EQ(render(t.tree), rows({"Errands", "  Groceries", "  Buy milk", "  Phone", "    Draft"}));

    // Without a sidebar given, the owner's Tags tab; without one either, none.
    EXPECT_EQ(t.tree.makeContentAssociationWithSidebarTreeController(nullptr), nullptr);
    t.owner.tagsTab = &tab;
    EXPECT_EQ(t.tree.tagsTabTreeController(), &tab);
    association = t.tree.makeContentAssociationWithSidebarTreeController(nullptr);
    ASSERT_NE(association, nullptr);
    EXPECT_EQ(render(t.tree), rows({"Waiting", "  Call plumber"}));
}

} // namespace

// A tag row is kept up from the actions a change names, never arranged whole
// for one of them: after every edit the tree is, row for row, the one a fresh
// tree builds, and the reports applied to the old rows give the new ones.
// Under the tag's order and sorted by due date (rows move).
TEST(TagsContentTree, AfterEachEditItEqualsAFreshTreeAndItsReportsLeadThere)
{
    struct Step {
        const char* what;
        std::function<void(Database&)> edit;
    };
    const Step steps[] = {
        {"tag an action", [](Database& d) { d.step([&] { d.taxes->addTags({d.errands}); }); }},
        {"tag one with the child tag", [](Database& d) { d.step([&] { d.paint->addTags({d.phone}); }); }},
        {"untag one", [](Database& d) { d.step([&] { d.groceries->removeTags({d.errands}); }); }},
        {"reorder the tag's actions",
         [](Database& d) { d.step([&] { VLMTaskToTag::moveTasksInTag({d.taxes}, d.errands, nullptr); }); }},
        {"a due date", [](Database& d) { d.step([&] { d.milk->setDateDue(d.clock.now.addDays(-2)); }); }},
        {"complete a tagged action", [](Database& d) { d.step([&] { d.milk->complete(); }); }},
        {"flag one", [](Database& d) { d.step([&] { d.taxes->setFlagged(true); }); }},
        {"move a tagged action to another project", [](Database& d) { d.step([&] { d.taxes->setParent(d.launch->task()); }); }},
        {"a new child tag with an action",
         [](Database& d) { d.step([&] { d.action(QStringLiteral("Test"), d.ship)->addTags({d.tag(QStringLiteral("Store"), d.errands)}); }); }},
        {"the tag on hold", [](Database& d) { d.step([&] { d.errands->setStatus(VLMStatusInactive); }); }},
        {"delete a tagged action", [](Database& d) { d.step([&] { d.context.deleteObject(d.draft); }); }},
        {"undo", [](Database& d) { d.undo.undo(); d.settle(); }},
        {"undo", [](Database& d) { d.undo.undo(); d.settle(); }},
        {"undo", [](Database& d) { d.undo.undo(); d.settle(); }},
        {"redo", [](Database& d) { d.undo.redo(); d.settle(); }},
        {"untag every action of the child tag", [](Database& d) { d.step([&] { d.draft->removeTags({d.phone}); d.paint->removeTags({d.phone}); }); }},
    };
    for (const QString sort : {VLMSortIdentifierManual, QStringLiteral("dueDate")}) {
        for (const QString& filter : {VLMActionFilterRemaining, VLMActionFilterAll}) {
            SCOPED_TRACE((sort + QLatin1Char('/') + filter).toStdString());
            Database d;
            const auto make = [&](VLMTagsContentTreeController& tree) {
                tree.setActionFilter(filter);
                for (const VLMSortingOption* option : tree.availableSortDescriptions())
                    if (option->identifier() == sort)
                        tree.setSelectedSortDescription(option);
                tree.setSourceObjects({d.errands, d.waiting, VLMNoTagsMarker::noTagsMarkerForEditingContext(&d.context)});
            };
            VLMTagsContentTreeController tree{&d.context, nullptr, nullptr};
            make(tree);
            ReportReplay replay;
            auto token = tree.setChildNodesObserver(&replay);
            for (const Step& step : steps) {
                SCOPED_TRACE(step.what);
                rowObjects(tree);
                replay.takeCopy(tree);
                step.edit(d);
                replay.expectCopiesMatch();
                VLMTagsContentTreeController fresh{&d.context, nullptr, nullptr};
                make(fresh);
                EXPECT_EQ(rowObjects(tree), rowObjects(fresh)) << qPrintable(render(tree) + QStringLiteral("\n--\n") + render(fresh));
            }
            EXPECT_GE(replay.applied, 10);
        }
    }
}
