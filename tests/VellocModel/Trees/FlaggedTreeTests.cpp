// The Flagged content tree: what it shows for the fixture under each filter,
// a container's flag bringing its actions, and the exact level changes the
// observer hears when actions are flagged and unflagged (and undone). The
// Flagged tab's sidebar: the tags of the flagged actions, and the exact level
// changes for flagging, tagging, untagging, completing and a tag put on hold.
#include "TreesTestSupport.h"

#include "VellocModel/Objects/VLMContext.h"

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

// ---- the Flagged tab ----

struct FlaggedTab : Database {
    Recorder recorder;
    AllExpanded expanded;
    VLMFlaggedItemsTabTreeController tab{&context, nullptr, nullptr};
    platform::ObservationToken e = tab.setExpansionState(&expanded);
    platform::ObservationToken o = tab.setChildNodesObserver(&recorder);
};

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
