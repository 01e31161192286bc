// The outline controller keeps the rows of a real outline in step with its
// tree: model edits become one row update before the next display that ends
// in the rows a reload would show; batch updates end in one reload; row
// heights invalidated while rows are pending are noted once they settle.

#include "OutlineControllerTestSupport.h"
#include "MessageCapture.h"

#include "VellocModel/Objects/VLMKeys.h"

#include <QTest>

namespace velloc::test {
namespace {

// Written out by hand, not read from the tree, so a mistake that the outline and the tree share
// would still show. Two spaces stand for one level.
const std::string kInitialRows = treetest::rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email",
                                             "      Post", "Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"})
                                     .toStdString();

TEST_F(OutlineControllerTest, ShowsTheTreeExpandedWithViewsForTheRowsInViewOnly)
{
    EXPECT_EQ(rows(), kInitialRows);
    EXPECT_EQ(rows(), treeRows());
    display();
    EXPECT_EQ(cellTitles(), rowNames()) << "every cell in view shows its row's object";

    // A long project: far more rows than fit; only those in view (and a
    // small margin) get row views.
    step([&] {
        // All 300 are added in one step, so they reach the outline together.
        for (int i = 0; i < 300; ++i)
            action(QStringLiteral("Step %1").arg(i), home->task());
    });
    display();
    ASSERT_EQ(rows(), treeRows());
    // 13 rows at the start and 300 new ones make 313; without this check the limits on the view
    // count below could hold for a short list too.
    ASSERT_GT(outline_->numberOfRows(), 300);
    int views = 0;
    outline_->enumerateAvailableRowViews([&](platform::TableRowView*, int) { ++views; });
    const int inView = outline_->rowsInRect(outline_->visibleRect()).second;
    // Rows are 20 high, so a viewport 600 high must show at least 30 of them.
    EXPECT_GE(inView, outline_->viewport()->height() / 20);
    // Two limits: fewer views than rows in view would leave gaps, and 20 or more beyond them would
    // mean that views are made for rows out of sight.
    EXPECT_GE(views, inView);
    EXPECT_LT(views, inView + 20);
}

// The outline takes each level and each row's expandability from the
// controller a list at a time: what it ends with must be what the tree
// answers row by row, for parents shown, parents collapsed and leaves.
TEST_F(OutlineControllerTest, AReloadShowsEachLevelAndEachRowsExpandabilityAsTheTreeHasThem)
{
    // Errands gets a child and so becomes a parent inside Home; Fence stays a leaf beside it.
    step([&] {
        VLMTask* errands = action(QStringLiteral("Errands"), home->task());
        action(QStringLiteral("Bank"), errands);
        action(QStringLiteral("Fence"), home->task());
    });
    display();
    // Collapsing Ship hides the four rows under it, which gives the reload a parent whose children
    // must not come back.
    controller_->collapseItemsAtIndexes({row(ship)}, false);
    controller_->scheduleReloadRestoringExpansionState(true);
    // Runs the scheduled reload at once instead of waiting for a display.
    controller_->reloadData();
    ASSERT_EQ(rows(), treeRows());
    ASSERT_FALSE(outline_->isItemExpanded(node(ship))) << "the collapsed row stays collapsed";

    // Both sides are compared as names and not as pointers, so a failure prints readable rows.
    auto names = [](const std::vector<BKTreeNode*>& nodes) {
        std::vector<std::string> list;
        for (BKTreeNode* child : nodes)
            list.push_back(treetest::rowName(child).toStdString());
        return list;
    };
    auto shownNames = [&](platform::OutlineItem item) {
        std::vector<BKTreeNode*> nodes;
        for (platform::OutlineItem child : outline_->visibleChildItemsOfItem(item))
            nodes.push_back(VLIOutlineView::nodeForItem(child));
        return names(nodes);
    };
    EXPECT_EQ(shownNames(nullptr), names(tree_->rootNode()->childNodes()));
    int expandable = 0, leaves = 0;
    for (int r = 0; r < outline_->numberOfRows(); ++r) {
        BKTreeNode* shown = VLIOutlineView::nodeForItem(outline_->itemAtRow(r));
        SCOPED_TRACE(treetest::rowName(shown).toStdString());
        // The tree is asked about this row alone, as a check on the answer the outline got from a
        // list.
        const bool can = tree_->canNodeHaveExpansion(shown, BKTreeNodeExpansion::Children);
        EXPECT_EQ(outline_->isExpandable(shown), can);
        ++(can ? expandable : leaves);
        // Ship is expandable but collapsed, so it is counted above while its children are not
        // compared.
        if (outline_->isItemExpanded(shown))
            EXPECT_EQ(shownNames(shown), names(shown->childNodes()));
    }
    // Launch, Ship (collapsed), Home, Errands; the rest are leaves.
    EXPECT_EQ(expandable, 4);
    // Draft, Review, Paint, Taxes, Groceries, Call plumber and Fence already make seven. The two
    // counts keep the loop from passing when every row gets the same answer.
    EXPECT_GT(leaves, 5);
}

// One edit and the rows it must leave. The fixture is passed twice, once as the test and once as
// its database, because it is both.
struct EditCase {
    const char* name;
    std::function<void(OutlineControllerTest&, treetest::Database&)> edit;
    const char* expected; // the rows after it
};

// The parameter turns the outline's animations on or off; the rows at the end must be the same
// either way.
class OutlineRowUpdates : public OutlineControllerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OutlineRowUpdates, ModelEditsEndInTheRowsOfTheTreeAsOneRowUpdate)
{
    const bool animated = GetParam();
    outline_->setAnimationsEnabled(animated);
    // The cases run in order on one model, and each expected text includes the edits before it:
    // Fence, added by the second case, stays in all the later ones, and Email, completed in the
    // fifth, is missing when Ship moves in the sixth. A case put in between changes every text
    // after it.
    const EditCase cases[] = {
        {"rename", [](auto&, auto& d) { d.taxes->setName(QStringLiteral("Tax return")); },
         "Launch\n  Draft\n  Review\n  Ship\n    Build\n    Announce\n      Email\n      Post\nHome\n  Paint\n  Tax return\n  Groceries\n  Call plumber"},
        {"add", [](auto&, auto& d) { d.action(QStringLiteral("Fence"), d.home->task()); },
         "Launch\n  Draft\n  Review\n  Ship\n    Build\n    Announce\n      Email\n      Post\nHome\n  Paint\n  Tax return\n  Groceries\n  Call plumber\n  Fence"},
        // Moved to the end of its new siblings (a rank past theirs).
        {"move between projects", [](auto&, auto& d) {
             d.groceries->setParent(d.launch->task());
             d.groceries->setRank(1000000);
         },
         "Launch\n  Draft\n  Review\n  Ship\n    Build\n    Announce\n      Email\n      Post\n  Groceries\nHome\n  Paint\n  Tax return\n  Call plumber\n  Fence"},
        {"delete", [](auto&, auto& d) { d.context.deleteObject(d.review); },
         "Launch\n  Draft\n  Ship\n    Build\n    Announce\n      Email\n      Post\n  Groceries\nHome\n  Paint\n  Tax return\n  Call plumber\n  Fence"},
        {"complete under the remaining filter", [](auto&, auto& d) { d.email->complete(); },
         "Launch\n  Draft\n  Ship\n    Build\n    Announce\n      Post\n  Groceries\nHome\n  Paint\n  Tax return\n  Call plumber\n  Fence"},
        {"move a group with its actions", [](auto&, auto& d) {
             d.ship->setParent(d.home->task());
             d.ship->setRank(2000000);
         },
         "Launch\n  Draft\n  Groceries\nHome\n  Paint\n  Tax return\n  Call plumber\n  Fence\n  Ship\n    Build\n    Announce\n      Post"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters run on through all the cases, so each case is measured from where the last
        // one ended.
        const int reloads = controller_->reloads;
        const int updates = controller_->rowUpdates;
        step([&] { c.edit(*this, *this); });
        display();
        // The fixed text comes first: the comparison with the tree alone would pass if the tree
        // itself were wrong.
        EXPECT_EQ(rows(), std::string(c.expected));
        EXPECT_EQ(rows(), treeRows());
        EXPECT_EQ(cellTitles(), rowNames());
        EXPECT_EQ(controller_->reloads, reloads) << "no reload";
        // None is accepted as well, since a rename moves no row.
        EXPECT_LE(controller_->rowUpdates, updates + 1) << "at most one row update";
        // An update left waiting would run in the next case and be counted there.
        EXPECT_FALSE(controller_->isUpdateRowsScheduled());
    }
}

// Each value gets a fixture of its own, so both runs start from the initial rows.
INSTANTIATE_TEST_SUITE_P(Animation, OutlineRowUpdates, ::testing::Values(false, true));

TEST_F(OutlineControllerTest, ManyChangesBeforeADisplayAreOneRowUpdate)
{
    step([&] { action(QStringLiteral("One"), home->task()); });
    // The first edit schedules the update; the two steps after it, in another project and of
    // another kind, must join it and not add their own.
    ASSERT_TRUE(controller_->isUpdateRowsScheduled());
    step([&] { action(QStringLiteral("Two"), launch->task()); });
    step([&] { context.deleteObject(paint); });
    EXPECT_EQ(controller_->rowUpdates, 0) << "nothing before the display";
    display();
    EXPECT_EQ(controller_->rowUpdates, 1);
    EXPECT_EQ(controller_->reloads, 0);
    EXPECT_EQ(rows(), treeRows());
    EXPECT_TRUE(QString::fromStdString(rows()).contains(QStringLiteral("  One")) && QString::fromStdString(rows()).contains(QStringLiteral("  Two")));
}

TEST_F(OutlineControllerTest, UndoOfAnEditBringsTheRowsBack)
{
    display();
    // Forgets what setting up the database recorded, so the single undo below takes back the
    // deletion and nothing else.
    undo.removeAllActions();
    // Through the tree's own edit: delete the selected rows.
    tree_->setSelectedNodes(std::vector<BKTreeNode*>{node(review), node(taxes)});
    platform::Error error;
    ASSERT_TRUE(tree_->deleteSelectedNodesForward(true, &error)) << error.debugDescription().toStdString();
    display();
    EXPECT_EQ(rows(), treeRows());
    EXPECT_FALSE(QString::fromStdString(rows()).contains(QStringLiteral("Review")));
    // Two rows were selected and both are gone; the selection must move on to one remaining row
    // and not become empty.
    EXPECT_TRUE(controller_->selectedNodes().size() == 1) << "the row after the deleted ones is selected";

    undo.undo();
    // Undo and redo change the model outside step(), so the changes are settled here before the
    // display.
    settle();
    display();
    // Compared with the fixed text, which shows that both rows are back in their old places and
    // not merely somewhere in the list.
    EXPECT_EQ(rows(), kInitialRows);
    EXPECT_EQ(cellTitles(), rowNames());
    undo.redo();
    settle();
    display();
    EXPECT_EQ(rows(), treeRows());
    EXPECT_FALSE(QString::fromStdString(rows()).contains(QStringLiteral("Taxes")));
}

TEST_F(OutlineControllerTest, RowsWaitDuringBatchUpdatesAndReloadOnceAtTheOutermostEnd)
{
    // Deeper than the 3-bit counts of old could count: the eighth level
    // used to end the batch early.
    std::function<void(int)> nest = [&](int depth) {
        // Opens twelve batches inside one another and makes one edit at the fifth. The checks
        // after the nested call run on the way out: at depth 4 the batch that held the edit has
        // already ended, and still nothing may reload until the first level ends.
        controller_->performBatchUpdates([&] {
            if (depth == 5)
                step([&] { action(QStringLiteral("Inside"), home->task()); });
            if (depth < 12)
                nest(depth + 1);
            EXPECT_EQ(controller_->reloads, 0) << "still in the batch at depth " << depth;
            // An edit inside a batch is left to the reload at its end, so no row update may be
            // waiting beside it.
            EXPECT_FALSE(controller_->isUpdateRowsScheduled());
        });
    };
    nest(1);
    EXPECT_EQ(controller_->performingBatchUpdateCount(), 0);
    EXPECT_EQ(controller_->reloads, 1);
    EXPECT_EQ(controller_->batchReloads, 1);
    EXPECT_EQ(rows(), treeRows());
    // A new action goes to the end of Home, the last project, and so is the last row.
    EXPECT_TRUE(QString::fromStdString(rows()).endsWith(QStringLiteral("  Inside")));

    // Process-wide and per controller, either inside the other: still one reload.
    VLIOutlineViewController::performBatchUpdatesForAllControllers([&] {
        controller_->performBatchUpdates([&] { step([&] { action(QStringLiteral("Again"), home->task()); }); });
        // The controller's own batch has ended by now, but the process-wide one around it still
        // holds the reload back.
        EXPECT_EQ(controller_->reloads, 1);
    });
    EXPECT_EQ(controller_->reloads, 2);
    // A batch with no change reloads nothing.
    controller_->performBatchUpdates([] {});
    EXPECT_EQ(controller_->reloads, 2);
    EXPECT_EQ(rows(), treeRows());
}

TEST_F(OutlineControllerTest, AReplacedTreeDuringABatchReloadsWhenTheBatchEnds)
{
    VLMProjectsContentTreeController other(&context, nullptr, nullptr);
    other.setSourceObjects({home});
    controller_->performBatchUpdates([&] {
        // The new tree has other rows, so the controller must remember that a reload is due
        // although no model edit was reported.
        controller_->setTreeController(&other);
        EXPECT_EQ(controller_->reloads, 0);
        EXPECT_TRUE(controller_->needsReloadAfterBatchUpdate());
    });
    EXPECT_EQ(controller_->reloads, 1);
    EXPECT_TRUE(QString::fromStdString(rows()).startsWith(QStringLiteral("Home\n  Paint")));
    EXPECT_FALSE(QString::fromStdString(rows()).contains(QStringLiteral("Launch")));
    // The other tree is a local of this test, so the controller gets its first tree back before
    // that one is destroyed.
    controller_->setTreeController(tree_.get());
}

TEST_F(OutlineControllerTest, AChangeWhileAReloadIsScheduledGoesToTheReload)
{
    controller_->scheduleReloadRestoringExpansionState(false);
    // The reload will show this edit anyway; a row update as well would do the same work twice.
    step([&] { action(QStringLiteral("Late"), home->task()); });
    EXPECT_FALSE(controller_->isUpdateRowsScheduled());
    EXPECT_TRUE(controller_->isReloadScheduled());
    display();
    EXPECT_FALSE(controller_->isReloadScheduled()) << "the reload runs before the next display";
    EXPECT_EQ(controller_->reloads, 1);
    EXPECT_EQ(controller_->rowUpdates, 0);
    EXPECT_EQ(rows(), treeRows());
}

// Here a row is 20 high with no note or a note of one line, 40 with two lines and 60 with three,
// so each height below tells which note was measured.
TEST_F(OutlineControllerTest, AHeightInvalidatedWhileRowsArePendingIsNotedOnceTheySettle)
{
    display();
    step([&] { groceries->setNote(QStringLiteral("milk")); });
    display();
    ASSERT_EQ(outline_->rectOfRow(row(groceries)).height(), 20);

    // During a batch: a value-only change (the note grows a line) whose
    // cell asks for a new height.
    controller_->performBatchUpdates([&] {
        step([&] { groceries->setNote(QStringLiteral("milk\nbread")); });
        controller_->invalidateHeightForRow(row(groceries));
    });
    EXPECT_EQ(controller_->reloads, 0) << "a note changes no level";
    display();
    EXPECT_EQ(outline_->rectOfRow(row(groceries)).height(), 40);

    // While a row update is pending (a row above comes in the same turn).
    step([&] {
        // The new row goes in above Groceries, which moves from row 11 to row 12 once the update
        // runs.
        action(QStringLiteral("First"), launch->task());
        groceries->setNote(QStringLiteral("milk\nbread\neggs"));
    });
    // The outline still has its old rows here, so the number given is the old one. The height has
    // to follow the node through the update; kept as a number, it would land on the row above.
    controller_->invalidateHeightForRow(row(groceries));
    ASSERT_TRUE(controller_->isUpdateRowsScheduled());
    display();
    EXPECT_EQ(rows(), treeRows());
    EXPECT_EQ(outline_->rectOfRow(row(groceries)).height(), 60);
    // A row that nobody invalidated keeps its height.
    EXPECT_EQ(outline_->rectOfRow(row(paint)).height(), 20);

    // And in the plain case, before the next display.
    step([&] { groceries->setNote(QString()); });
    controller_->invalidateHeightForRow(row(groceries));
    // With no batch and no update pending, the row is noted at once and measured at the display.
    EXPECT_FALSE(controller_->indexesForRowsWithInvalidatedHeights().empty());
    display();
    EXPECT_EQ(outline_->rectOfRow(row(groceries)).height(), 20);
}

TEST_F(OutlineControllerTest, PerformingWithoutAnimationUpdatesAtOnceWithoutAnimation)
{
    EXPECT_TRUE(controller_->effectiveAnimationAllowed());
    // The edit is made inside the block with no display after it, so the one update counted below
    // can only come from the block's end.
    controller_->performWithoutAnimation([&] {
        EXPECT_FALSE(controller_->effectiveAnimationAllowed());
        EXPECT_EQ(controller_->allowedAnimationOptionsForProposedOptions(platform::TableViewAnimation::Fade),
                  platform::TableViewAnimation::None);
        step([&] { action(QStringLiteral("Quiet"), home->task()); });
    });
    EXPECT_EQ(controller_->rowUpdates, 1) << "the update ran at the end of the block";
    EXPECT_FALSE(outline_->isAnimating());
    EXPECT_TRUE(controller_->effectiveAnimationAllowed());
    // The same effect reached through the window instead of the controller; it too must end with
    // its block.
    VLIOutlineViewController::windowPerformWithoutAnimation(window_.get(), [&] {
        EXPECT_FALSE(controller_->effectiveAnimationAllowed());
    });
    EXPECT_TRUE(controller_->effectiveAnimationAllowed());
}

TEST_F(OutlineControllerTest, InvalidatingTwiceIsHarmlessAndLeavesTheLiveControllers)
{
    // Looks the controller up by its address in the list as it stands at each call.
    auto live = [&] {
        const auto all = VLIOutlineViewController::liveControllers();
        return std::find(all.begin(), all.end(), controller_.get()) != all.end();
    };
    EXPECT_TRUE(live());
    controller_->invalidate();
    // The second call finds the outline already let go and must change nothing more.
    controller_->invalidate();
    EXPECT_FALSE(live());
    EXPECT_EQ(outline_->dataSource(), nullptr);
    EXPECT_EQ(outline_->numberOfRows(), 0);
    // An edit after the end must not bring rows back through a report still on its way.
    step([&] { action(QStringLiteral("Unseen"), home->task()); });
    display();
    EXPECT_EQ(outline_->numberOfRows(), 0);
}

TEST_F(OutlineControllerTest, CellIdentifiersComeFromTheMapperOrTheObjectsClass)
{
    struct Mapper : VLITreeControllerOutlineViewControllerItemMapper {
        QString cellIdentifierForRepresentedObject(platform::KeyValueObservable* object) override
        {
            // An empty string means no answer. Only tasks with project info get "Project"; the
            // cast that may fail is tested first, so the second cast is made on tasks alone.
            return dynamic_cast<VLMTask*>(object) && static_cast<VLMTask*>(object)->projectInfo() ? QStringLiteral("Project") : QString();
        }
    } mapper;
    // Asked before a mapper is set, so this is the plain class name.
    EXPECT_EQ(controller_->cellIdentifierFor(node(draft)), QStringLiteral("VLMTask"));
    controller_->setCellIdentifierMapper(&mapper);
    EXPECT_EQ(controller_->cellIdentifierFor(node(launch->task())), QStringLiteral("Project"));
    EXPECT_EQ(controller_->cellIdentifierFor(node(draft)), QStringLiteral("VLMTask")) << "no answer: the class name";
    // The mapper chooses cells only; the row view's identifier stays the same with one set.
    EXPECT_EQ(controller_->rowIdentifierForItem(node(draft)), platform::TableViewRowViewKey);
    // The mapper is a local and the controller outlives it, so it is taken out before the test
    // returns.
    controller_->setCellIdentifierMapper(nullptr);
}

} // namespace
} // namespace velloc::test
