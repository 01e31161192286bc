// The record of an outline's rows between two row updates: what it keeps of
// each row, when it still describes the outline, and the previous children
// it hands the diff.

#include "App/ContentTableView/VLIOutlineViewRowDataSnapshot.h"
#include "OutlineTestItems.h"

#include <gtest/gtest.h>

namespace velloc {
namespace {

using platform::OutlineItem;
using test::OutlineTestItem;
using test::OutlineTestItems;

// Gives each test the same small outline: five visible rows on three levels, with one collapsed
// parent whose child has no row.
class RowDataSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Work
        //   Launch
        //     Draft
        //   Later (collapsed, one child)
        // Home
        work_ = items_.make(QStringLiteral("Work"));
        launch_ = items_.make(QStringLiteral("Launch"), work_);
        draft_ = items_.make(QStringLiteral("Draft"), launch_);
        later_ = items_.make(QStringLiteral("Later"), work_);
        items_.make(QStringLiteral("Someday"), later_);
        home_ = items_.make(QStringLiteral("Home"));
        outline_.setDataSource(&items_);
        // A parent is expanded before its child, so that Launch already has a row when its own
        // turn comes. Later is left closed.
        outline_.expandItem(work_);
        outline_.expandItem(launch_);
        ASSERT_EQ(OutlineTestItems::rows(outline_), QStringLiteral("Work\n  Launch\n    Draft\n  Later\nHome"));
    }

    // Lists the names of the items. A null pointer gives an empty list just as an empty vector
    // does, so a test that cares about null has to check the pointer itself.
    static QStringList names(const std::vector<OutlineItem>* items)
    {
        QStringList out;
        if (items)
            for (OutlineItem item : *items)
                out << OutlineTestItems::nameOf(item);
        return out;
    }

    // Declared before the outline, which keeps using it as a data source, and so destroyed after
    // it. The item pointers below are plain references into it.
    OutlineTestItems items_;
    platform::OutlineView outline_;
    OutlineTestItem *work_ = nullptr, *launch_ = nullptr, *draft_ = nullptr, *later_ = nullptr, *home_ = nullptr;
};

TEST_F(RowDataSnapshotTest, RecordsEveryRowWithItsDepthAndExpansion)
{
    platform::Error error;
    auto snapshot = VLIOutlineViewRowDataSnapshot::snapshotForOutlineView(&outline_, &error);
    ASSERT_TRUE(snapshot) << error.debugDescription().toStdString();
    // The count must be right before the loop below indexes the records.
    ASSERT_EQ(snapshot->numberOfRows(), 5);
    const auto& rows = snapshot->rowData();
    // Item, depth and expansion in row order. Depth starts at 1 for the top level, so Draft under
    // Launch under Work is 3. Later has a child but is closed, so it is recorded as not expanded,
    // just like the childless Draft and Home.
    const std::vector<std::tuple<OutlineItem, quint64, bool>> expected{
        {work_, 1, true}, {launch_, 2, true}, {draft_, 3, false}, {later_, 2, false}, {home_, 1, false}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rows[i].rowIndex(), qint64(i));
        EXPECT_EQ(rows[i].item(), std::get<0>(expected[i]));
        EXPECT_EQ(rows[i].depth(), std::get<1>(expected[i])) << i;
        EXPECT_EQ(rows[i].isExpanded(), std::get<2>(expected[i])) << i;
    }
    EXPECT_EQ(snapshot->itemForRow(4), home_);
    // An index past either end gives null instead of failing: with five rows, 4 is the last valid
    // one.
    EXPECT_EQ(snapshot->itemForRow(5), nullptr);
    EXPECT_EQ(snapshot->itemForRow(-1), nullptr);
}

TEST_F(RowDataSnapshotTest, FilesTheChildrenThatHadRowsUnderTheirParents)
{
    auto snapshot = VLIOutlineViewRowDataSnapshot::snapshotForOutlineView(&outline_, nullptr);
    ASSERT_TRUE(snapshot);
    // Null asks for the top level. The lists hold direct children only, in row order, so Draft is
    // found under Launch and not under Work.
    EXPECT_EQ(names(snapshot->visibleChildItemsForItem(nullptr)), QStringList({"Work", "Home"}));
    EXPECT_EQ(names(snapshot->visibleChildItemsForItem(work_)), QStringList({"Launch", "Later"}));
    EXPECT_EQ(names(snapshot->visibleChildItemsForItem(launch_)), QStringList({"Draft"}));
    EXPECT_EQ(snapshot->visibleChildItemsForItem(later_), nullptr) << "a collapsed row had no children in view";
}

TEST_F(RowDataSnapshotTest, WalksBreadthFirstAndStopsWhenAsked)
{
    auto snapshot = VLIOutlineViewRowDataSnapshot::snapshotForOutlineView(&outline_, nullptr);
    ASSERT_TRUE(snapshot);
    QStringList order;
    snapshot->enumerateRowDataBreadthFirst([&](const VLIOutlineViewSnapshotRowRecord& record, bool&) {
        order << OutlineTestItems::nameOf(record.item());
    });
    // Level by level: Work and Home, then Launch and Later, then Draft. In row order Home would
    // come last.
    EXPECT_EQ(order, QStringList({"Work", "Home", "Launch", "Later", "Draft"}));
    order.clear();
    snapshot->enumerateRowDataBreadthFirst([&](const VLIOutlineViewSnapshotRowRecord& record, bool& stop) {
        order << OutlineTestItems::nameOf(record.item());
        // The record that sets the flag is still visited, and the walk ends after it. The flag
        // becomes true at the second name, so two names are left in the list.
        stop = order.size() == 2;
    });
    EXPECT_EQ(order, QStringList({"Work", "Home"}));
    snapshot->enumerateRowDataBreadthFirst({}); // nothing to call: nothing happens
}

TEST_F(RowDataSnapshotTest, StaysValidOnlyWhileEveryRowShowsTheSameItem)
{
    auto snapshot = VLIOutlineViewRowDataSnapshot::snapshotForOutlineView(&outline_, nullptr);
    ASSERT_TRUE(snapshot);
    platform::Error error;
    EXPECT_TRUE(VLIOutlineViewRowDataSnapshot::isValidSnapshot(snapshot.get(), &outline_, &error));

    // Collapsing and expanding a row with no rows of its own changes no row.
    outline_.expandItem(later_);
    // What counts is where the outline ends up. Opening Later adds a sixth row and closing Launch
    // hides Draft, but by the end both are undone and the same five items stand in the same rows.
    outline_.collapseItem(launch_);
    outline_.expandItem(launch_);
    outline_.collapseItem(later_);
    EXPECT_TRUE(VLIOutlineViewRowDataSnapshot::isValidSnapshot(snapshot.get(), &outline_, nullptr));

    // The same number of rows, another item object at row 4.
    items_.root().children.back() = static_cast<OutlineTestItem*>(items_.list(QStringLiteral("Home'")).front());
    outline_.reloadData();
    // With the count unchanged at five, the check gets past the number of rows and has to find the
    // other item object at row 4.
    ASSERT_EQ(outline_.numberOfRows(), 5);
    EXPECT_FALSE(VLIOutlineViewRowDataSnapshot::isValidSnapshot(snapshot.get(), &outline_, &error));
    EXPECT_EQ(error.domain(), VLIOutlineViewRowDataSnapshotErrorDomain);
    EXPECT_EQ(error.code(), VLIOutlineViewRowDataSnapshotErrorMismatch);
    EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("Snapshot is invalid because the there is an unexpected item at row 4."));

    // Leaves two rows against the five recorded. The count is what gets reported, although row 1
    // now shows a different item as well.
    outline_.collapseItem(work_);
    EXPECT_FALSE(VLIOutlineViewRowDataSnapshot::isValidSnapshot(snapshot.get(), &outline_, &error));
    EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("Snapshot is invalid because the number of rows no longer match."));

    // A null snapshot has an error code of its own, so a caller can tell having no record from
    // having an outdated one.
    EXPECT_FALSE(VLIOutlineViewRowDataSnapshot::isValidSnapshot(nullptr, &outline_, &error));
    EXPECT_EQ(error.code(), VLIOutlineViewRowDataSnapshotErrorNoSnapshot);
    // A null outline also counts as invalid, and the error argument may be null when the reason is
    // not wanted.
    EXPECT_FALSE(VLIOutlineViewRowDataSnapshot::isValidSnapshot(snapshot.get(), nullptr, nullptr));
}

TEST(RowDataSnapshot, AnEmptyOutlineGivesAnEmptySnapshotValidForAnyEmptyOutline)
{
    OutlineTestItems items;
    platform::OutlineView first, second;
    first.setDataSource(&items);
    second.setDataSource(&items);
    auto snapshot = VLIOutlineViewRowDataSnapshot::snapshotForOutlineView(&first, nullptr);
    // An outline without rows still gives a snapshot object; a null result is kept for failure.
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->numberOfRows(), 0);
    // With no rows there is no entry even for the top level, so the answer is null rather than an
    // empty list, and callers have to allow for that.
    EXPECT_EQ(snapshot->visibleChildItemsForItem(nullptr), nullptr);
    // Both counts are 0 and there is no item to compare, so a snapshot of one empty outline also
    // fits another.
    EXPECT_TRUE(VLIOutlineViewRowDataSnapshot::isValidSnapshot(snapshot.get(), &second, nullptr));
}

TEST(RowDataSnapshot, ErrorsCarryTheirReasonAndThePerRowErrors)
{
    const platform::Error row3 = VLIOutlineViewRowDataSnapshot::snapshotErrorWithCode(
        VLIOutlineViewRowDataSnapshotErrorInvalidRow, QStringLiteral("The outline view reported a nil item at row 3."));
    const platform::Error row5 = VLIOutlineViewRowDataSnapshot::snapshotErrorWithCode(
        VLIOutlineViewRowDataSnapshotErrorInvalidRow, QStringLiteral("The outline view reported a nil item at row 5."));
    // The per-row errors go in as a list and come back under the detailed errors key, beside the
    // summary reason.
    const platform::Error several = VLIOutlineViewRowDataSnapshot::snapshotErrorWithCode(
        VLIOutlineViewRowDataSnapshotErrorInvalidRow, QStringLiteral("The outline view had multiple invalid rows."), {row3, row5});
    EXPECT_EQ(several.userInfoValue(VLIOutlineViewRowDataDetailedErrorsKey).toList().size(), 2);
    // An empty reason is replaced by a fixed text, so the error has something to show.
    EXPECT_EQ(VLIOutlineViewRowDataSnapshot::snapshotErrorWithCode(1, {}).localizedFailureReason(), QStringLiteral("Unknown failure reason."));
    // No outline gives no snapshot, and passing null for the error is accepted here too.
    EXPECT_EQ(VLIOutlineViewRowDataSnapshot::snapshotForOutlineView(nullptr, nullptr), nullptr);
}

TEST(RowDataSnapshot, RecordsAreEqualByTheirFourFields)
{
    // Two locals serve merely as two distinct addresses to use as items; their equal contents show
    // that items are compared by address.
    int a = 0, b = 0;
    const VLIOutlineViewSnapshotRowRecord record(2, &a, true, 1);
    EXPECT_EQ(record, VLIOutlineViewSnapshotRowRecord(2, &a, true, 1));
    EXPECT_FALSE(record == VLIOutlineViewSnapshotRowRecord(2, &b, true, 1));
    EXPECT_FALSE(record == VLIOutlineViewSnapshotRowRecord(2, &a, false, 1));
    EXPECT_FALSE(record == VLIOutlineViewSnapshotRowRecord(3, &a, true, 1));
    // Equal records must have equal hashes, or a hashed container could fail to find a record that
    // it holds.
    EXPECT_EQ(record.hash(), VLIOutlineViewSnapshotRowRecord(2, &a, true, 1).hash());
    EXPECT_TRUE(record.description().contains(QStringLiteral("isExpanded = YES")));
    EXPECT_TRUE(VLIOutlineViewSnapshotRowRecord(2, &a, false, 1).description().contains(QStringLiteral("isExpanded = NO ,")));
}

} // namespace
} // namespace velloc
