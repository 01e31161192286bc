// The status items: which statuses a sample allows, their check marks, the
// main menu's Status submenu without a window, and setting a status on a
// mixed selection (projects take it; plain actions only where the database
// has the capability).

#include "NodeMenuTestSupport.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"

namespace velloc::test {
namespace {

struct StatusItem {
    QString title;
    bool enabled;
    platform::ControlState state;
    bool operator==(const StatusItem&) const = default;
};

std::vector<StatusItem> statusItems(TDOObject* sample, const QSet<QString>& used)
{
    platform::Menu menu;
    TaskContextMenu::addStatusMenu(sample, &menu, used, nullptr);
    std::vector<StatusItem> items;
    for (platform::MenuItem* item : menu.items()) {
        EXPECT_EQ(item->action(), QStringLiteral("setStatusFromMenu:"));
        items.push_back({item->title(), item->isEnabled(), item->state()});
    }
    return items;
}

using Status = NodeMenuTest;
using S = platform::ControlState;

TEST_F(Status, ItemsFollowTheSampleAndTheStatusesInUse)
{
    const std::vector<StatusItem> projects = statusItems(launch, {VLMStatusActive, VLMStatusInactive});
    EXPECT_EQ(projects, (std::vector<StatusItem>{{"Active", true, S::Mixed},
                                                 {"On Hold", true, S::Mixed},
                                                 {"Completed", true, S::Off},
                                                 {"Dropped", true, S::Off}}));
    // A dropped tag: Dropped on, the others off; a tag is never "completed".
    undo.beginUndoGrouping();
    errands->setStatus(VLMStatusDropped);
    undo.endUndoGrouping();
    settle();
    EXPECT_EQ(statusItems(errands, {TaskContextMenu::statusOfObject(errands)}),
              (std::vector<StatusItem>{{"Active", true, S::Off}, {"On Hold", true, S::Off}, {"Dropped", true, S::On}}));
    // A folder is active or dropped.
    EXPECT_EQ(statusItems(work, {TaskContextMenu::statusOfObject(work)}),
              (std::vector<StatusItem>{{"Active", true, S::On}, {"Dropped", true, S::Off}}));
    // A plain action in a database without the capability cannot be dropped from here,
    // and cannot be on hold at all.
    EXPECT_EQ(statusItems(draft, {VLMStatusActive}),
              (std::vector<StatusItem>{{"Active", true, S::On}, {"Completed", true, S::Off}}));
    // No sample: the four items, disabled.
    EXPECT_EQ(statusItems(nullptr, {}), (std::vector<StatusItem>{{"Active", false, S::Off},
                                                                 {"On Hold", false, S::Off},
                                                                 {"Completed", false, S::Off},
                                                                 {"Dropped", false, S::Off}}));
}

TEST_F(Status, MainMenuSubmenuWithoutADatabaseWindowIsFourDisabledItems)
{
    platform::Menu menu;
    menu.addItem(QStringLiteral("Left over"), QStringLiteral("delete:"));
    TaskContextMenu::updateStatusMenuForWindowController(&menu, nullptr);
    menu.update();
    QStringList titles;
    for (platform::MenuItem* item : menu.items()) {
        titles << item->title();
        EXPECT_FALSE(item->isEnabled()) << item->title().toStdString();
    }
    EXPECT_EQ(titles, (QStringList{"Active", "On Hold", "Completed", "Dropped"}));
}

TEST_F(Status, OnHoldGoesToTheProjectsOfAMixedSelectionNotToPlainActions)
{
    ASSERT_FALSE(TaskContextMenu::treeHasActionStatusCapability(tree_.get()));
    undo.beginUndoGrouping();
    abandoned->drop();
    undo.endUndoGrouping();
    settle();
    undo.removeAllActions();
    const std::vector<BKTreeNode*> nodes{node(launch), node(draft)};
    ASSERT_TRUE(setStatusFromMenu(tree_.get(), nodes, VLMStatusInactive, nullptr));
    settle();
    EXPECT_EQ(launch->status(), VLMStatusInactive);
    EXPECT_FALSE(draft->isDropped());
    EXPECT_FALSE(draft->isCompleted());
    undo.undo();
    settle();
    EXPECT_EQ(launch->status(), VLMStatusActive);
    EXPECT_FALSE(undo.canUndo());

    // Nothing in the selection takes the status: nothing changes, no undo step.
    EXPECT_FALSE(setStatusFromMenu(tree_.get(), {node(draft)}, VLMStatusInactive, nullptr));
    EXPECT_FALSE(setStatusFromMenu(tree_.get(), {node(launch)}, VLMStatusActive, nullptr));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(Status, CompletedFromTheMenuCompletesTheSelectedProject)
{
    platform::test::AlertResponder answers;
    ASSERT_TRUE(setStatusFromMenu(tree_.get(), {node(home)}, VLMStatusDone, nullptr));
    platform::test::runUntil([&] { return home->task()->isCompleted(); });
    settle();
    EXPECT_TRUE(home->task()->isCompleted());
    EXPECT_EQ(home->status(), VLMStatusDone);
}

} // namespace
} // namespace velloc::test
