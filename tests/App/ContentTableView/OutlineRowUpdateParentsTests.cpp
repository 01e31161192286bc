// A row update the tree's reports scheduled diffs only the parents they
// named, reading their previous children from the outline. It must end in
// the rows a reload would show, for parents at several depths in one update,
// and reload instead when the outline's rows changed before it ran.

#include "OutlineControllerTestSupport.h"

namespace velloc::test {
namespace {

TEST_F(OutlineControllerTest, AnUpdateOfParentsAtSeveralDepthsEndsInTheTreesRows)
{
    display();
    // Children changed at three levels before one display: in Home (rows of
    // level 1), in Ship (level 2) and in Announce (level 3), and a rename.
    step([&] {
        action(QStringLiteral("Fence"), home->task());
        action(QStringLiteral("Test"), ship);
        action(QStringLiteral("Newsletter"), announce);
        context.deleteObject(build);
        groceries->setName(QStringLiteral("Market"));
    });
    ASSERT_TRUE(controller_->isUpdateRowsScheduled());
    display();
    EXPECT_EQ(rows(), treeRows());
    EXPECT_EQ(cellTitles(), rowNames());
    EXPECT_EQ(controller_->reloads, 0);
    EXPECT_EQ(controller_->rowUpdates, 1);
    const QString shown = QString::fromStdString(rows());
    for (const char* name : {"  Fence", "    Test", "      Newsletter", "  Market"})
        EXPECT_TRUE(shown.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(shown.contains(QStringLiteral("Build")));

    // Undone, the same way back.
    undo.undo();
    settle();
    display();
    EXPECT_EQ(rows(), treeRows());
    EXPECT_EQ(cellTitles(), rowNames());
}

TEST_F(OutlineControllerTest, RowsChangedBeforeTheUpdateMakeItAReload)
{
    display();
    step([&] { action(QStringLiteral("Fence"), home->task()); });
    ASSERT_TRUE(controller_->isUpdateRowsScheduled());
    // Before the display, the outline's own rows change (a collapse from
    // outside the controller): what it shows is no longer what the report
    // saw, so the update reloads.
    outline_->collapseItem(node(ship));
    display();
    EXPECT_EQ(controller_->reloads, 1);
    EXPECT_EQ(rows(), treeRows());
    EXPECT_TRUE(QString::fromStdString(rows()).contains(QStringLiteral("  Fence")));
    EXPECT_EQ(cellTitles(), rowNames());
}

} // namespace
} // namespace velloc::test
