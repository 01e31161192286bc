// The Flagged content tree: what it shows for the fixture under each filter,
// a container's flag bringing its actions, and the exact level changes the
// observer hears when actions are flagged and unflagged (and undone).
#include "TreesTestSupport.h"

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

} // namespace
