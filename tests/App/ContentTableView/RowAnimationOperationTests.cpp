// The per-parent difference of a row update: which removals, insertions and
// reloads turn a parent's previous rows into its current children, and that
// running them on an outline ends in the rows a reload shows.

#include "App/ContentTableView/VLIRowAnimationOperation.h"
#include "OutlineTestItems.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

namespace velloc {
namespace {

using platform::OutlineItem;
using test::OutlineTestItems;
using Operation = VLIOutlineViewAnimationOperation;

// Writes a set as text such as [0, 2]; an empty set becomes [].
QString indexes(const platform::IndexSet& set)
{
    QStringList parts;
    for (int index : set)
        parts << QString::number(index);
    return QStringLiteral("[%1]").arg(parts.join(QStringLiteral(", ")));
}

// Flattens a list of operations into one string in list order, so that a single comparison covers
// the kinds, their order and their indexes. No operations give an empty string, which is what the
// unchanged case expects.
QString describe(const Operation::OperationList& operations)
{
    QStringList parts;
    for (const auto& operation : operations) {
        // The casts below are static and unchecked, so each one depends on kind() naming the real
        // class of the operation.
        switch (operation->kind()) {
        case Operation::Kind::Remove:
            parts << QStringLiteral("REMOVE ") + indexes(static_cast<const VLIOutlineViewRemoveAnimationOperation&>(*operation).itemIndexes());
            break;
        case Operation::Kind::Insert:
            parts << QStringLiteral("INSERT ") + indexes(static_cast<const VLIOutlineViewInsertAnimationOperation&>(*operation).itemIndexes());
            break;
        case Operation::Kind::Reload: {
            const auto& reload = static_cast<const VLIOutlineViewReloadAnimationOperation&>(*operation);
            // The numbers are the row's index in the previous list and in the current one. The
            // last word tells two reasons for a reload apart: "same" when the item object stays
            // and was asked to reload, "new" when another item object has taken its place.
            parts << QStringLiteral("RELOAD %1 %2->%3 %4")
                         .arg(OutlineTestItems::nameOf(reload.currentItem()))
                         .arg(reload.previousItemIndex())
                         .arg(reload.currentItemIndex())
                         .arg(reload.previousItem() == reload.currentItem() ? QStringLiteral("same") : QStringLiteral("new"));
            break;
        }
        }
    }
    return parts.join(QStringLiteral("; "));
}

// Holds an outline with a context for tests that need to look at the context afterwards. The
// table, random and run tests make a context for each pass instead, because a context gathers
// removed items and replacements.
class RowAnimationOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        outline_.setDataSource(&items_);
        context_ = VLIOutlineViewAnimationOperationContext::contextWithOutlineView(&outline_);
    }

    // Runs the difference for the top level, which a null parent stands for, and leaves its
    // findings in context_ for the test to query.
    Operation::OperationList diff(const std::vector<OutlineItem>& previous, const std::vector<OutlineItem>& current,
                                  const std::unordered_set<OutlineItem>& reloading = {},
                                  VLIOutlineViewAnimationOptions options = Operation::standardAnimationOptions())
    {
        return Operation::animationOperationsForParentItem(nullptr, previous, current, &OutlineTestItems::modelOf, reloading,
                                                           options, *context_);
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // context goes before the outline it was made for, and the outline before the items it uses as
    // its data source.
    OutlineTestItems items_;
    platform::OutlineView outline_;
    std::unique_ptr<VLIOutlineViewAnimationOperationContext> context_;
};

// One row of the table. Lists are names separated by spaces, and an empty string is an empty list.
struct DiffCase {
    const char* previous;
    const char* current;
    const char* reloading; // names (of the previous items) to reload
    // The text describe() gives, empty when nothing has to be done.
    const char* expected;
};

// Removal indexes count in the previous list and insertion indexes in the current one. For "A B C"
// to "A C B", removing 1 leaves A C and inserting at 2 puts B at the end. For "A B C" to "C' A B",
// removing 0 and 1 leaves C, inserting at 1 and 2 gives C A B, and the reload then swaps C for C'
// at 0. An item without a model object has nothing to be matched by, so it goes out and back in at
// the same index.
TEST_F(RowAnimationOperationTest, DiffsPreviousIntoCurrentChildren)
{
    // "X'" is a new item object for X's model object; "_" an item without one.
    const DiffCase cases[] = {
        {"A B C", "A C B", "", "REMOVE [1]; INSERT [2]"},
        {"A B", "A B'", "", "RELOAD B 1->1 new"},
        {"A B", "A B", "B", "RELOAD B 1->1 same"},
        {"", "A B", "", "INSERT [0, 1]"},
        {"A B", "", "", "REMOVE [0, 1]"},
        {"A _", "A _", "", "REMOVE [1]; INSERT [1]"},
        {"A B C", "A B C", "", ""},
        {"A B C", "A C", "", "REMOVE [1]"},
        {"A B C", "A X B C", "", "INSERT [1]"},
        // The last row moved to the top: the run before it goes out and back.
        {"A B C D", "D A B C", "", "REMOVE [0, 1, 2]; INSERT [1, 2, 3]"},
        // The first row moved to the end: only it goes out and back.
        {"A B C D", "B C D A", "", "REMOVE [0]; INSERT [3]"},
        // A new item object at a new place: the survivor is reloaded where it now stands.
        {"A B C", "C' A B", "", "REMOVE [0, 1]; INSERT [1, 2]; RELOAD C 2->0 new"},
        {"A B C", "X B Y", "B", "REMOVE [0, 2]; INSERT [0, 2]; RELOAD B 1->1 same"},
    };
    for (const DiffCase& c : cases) {
        OutlineTestItems items;
        // Both lists come from the same factory, so a plain name found in both stands for one item
        // object, and such a row needs no operation unless a reload is asked for.
        const std::vector<OutlineItem> previous = items.list(QString::fromLatin1(c.previous));
        const std::vector<OutlineItem> current = items.list(QString::fromLatin1(c.current));
        std::unordered_set<OutlineItem> reloading;
        // The set is filled from the previous items by whole name, so asking for "B" does not pick
        // out an item named "B'".
        for (OutlineItem item : previous)
            if (QString::fromLatin1(c.reloading).split(QLatin1Char(' ')).contains(OutlineTestItems::nameOf(item)))
                reloading.insert(item);
        // A new context for each case keeps the removed items and replacements of one case out of
        // the next.
        auto context = VLIOutlineViewAnimationOperationContext::contextWithOutlineView(&outline_);
        const auto operations = Operation::animationOperationsForParentItem(nullptr, previous, current, &OutlineTestItems::modelOf,
                                                                            reloading, Operation::standardAnimationOptions(), *context);
        EXPECT_EQ(describe(operations), QString::fromLatin1(c.expected)) << c.previous << " -> " << c.current;
    }
}

TEST_F(RowAnimationOperationTest, RemovedRowsAreKnownToTheContextAndReplacementsAreRecorded)
{
    const std::vector<OutlineItem> previous = items_.list(QStringLiteral("A B C"));
    const std::vector<OutlineItem> current = items_.list(QStringLiteral("A' C"));
    // B is gone, which gives the removal at 1. A and A' share a model object, so A survives as a
    // reload at 0 rather than as a removal with an insertion.
    const auto operations = diff(previous, current);
    EXPECT_EQ(describe(operations), QStringLiteral("REMOVE [1]; RELOAD A 0->0 new"));
    // Recorded while the operations were being worked out: nothing has run on the outline at this
    // point.
    EXPECT_EQ(context_->currentItemForPreviousItem(previous[0]), current[0]);
    EXPECT_EQ(context_->currentItemForPreviousItem(previous[2]), previous[2]) << "an item that stays stands for itself";
}

TEST_F(RowAnimationOperationTest, AnimationOptionsFollowWhetherAnimationIsAllowed)
{
    const auto previous = items_.list(QStringLiteral("A B C"));
    // Chosen so that one difference holds all three kinds: B is removed at 1, X is inserted at 2
    // and A is reloaded as A'.
    const auto current = items_.list(QStringLiteral("A' C X"));
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated);
        // Empty braces set each field to zero, which stands for no animation here.
        const VLIOutlineViewAnimationOptions options = animated ? Operation::standardAnimationOptions() : VLIOutlineViewAnimationOptions{};
        const auto operations = diff(previous, current, {}, options);
        // The lines below index the list and cast by position, so they need the count, and the
        // order of removal, insertion, reload, to hold first.
        ASSERT_EQ(operations.size(), 3u) << describe(operations).toStdString();
        EXPECT_EQ(static_cast<const VLIOutlineViewRemoveAnimationOperation&>(*operations[0]).animationOptions(), animated ? 1u : 0u);
        EXPECT_EQ(static_cast<const VLIOutlineViewInsertAnimationOperation&>(*operations[1]).animationOptions(), animated ? 1u : 0u);
    }
    EXPECT_EQ(Operation::standardAnimationOptions(), (VLIOutlineViewAnimationOptions{1, 1, 0}));
}

TEST_F(RowAnimationOperationTest, RandomEditsAreUndoneByTheOperationsExactly)
{
    // Apply each answer the way the outline does (removals at the previous
    // indexes, insertions at the current ones, reloads in place): the result
    // is the current list, with at most one removal and one insertion.
    QRandomGenerator random(20260615);
    // The generator starts from a fixed seed, so a failing round comes up again with the same
    // edits on the next run.
    for (int round = 0; round < 300; ++round) {
        OutlineTestItems items;
        // The upper bound is exclusive: a list has 0 to 39 rows, so the empty list takes part too.
        const int width = int(random.bounded(0, 40));
        std::vector<OutlineItem> previous;
        for (int i = 0; i < width; ++i)
            previous.push_back(items.list(QStringLiteral("m%1").arg(i)).front());
        std::vector<OutlineItem> current = previous;
        for (int edit = int(random.bounded(0, 6)); edit > 0; --edit) {
            // Picks one of four edits: 0 removes, 1 inserts, 2 moves and 3 replaces. A choice that
            // does not fit falls through: a move in a list of one becomes a replacement, and in an
            // empty list everything but an insertion does nothing.
            const int what = int(random.bounded(0, 4));
            if (what == 0 && !current.empty()) {
                current.erase(current.begin() + random.bounded(qsizetype(current.size())));
            } else if (what == 1) {
                // The bound is the size plus one, so the new row may also land behind the last
                // one. Its name is made of the round and the edit, so it cannot repeat within a
                // round.
                current.insert(current.begin() + random.bounded(qsizetype(current.size() + 1)),
                               items.list(QStringLiteral("n%1_%2").arg(round).arg(edit)).front());
            } else if (what == 2 && current.size() > 1) {
                OutlineItem moved = current[random.bounded(qsizetype(current.size()))];
                // Taken out before the new place is drawn, so that place is counted in the
                // shortened list and can be any slot up to its end.
                current.erase(std::find(current.begin(), current.end(), moved));
                current.insert(current.begin() + random.bounded(qsizetype(current.size() + 1)), moved);
            } else if (!current.empty()) {
                const qsizetype at = random.bounded(qsizetype(current.size()));
                // The added apostrophe asks for a new item object in the same place, the edit that
                // calls for a reload.
                current[at] = items.list(OutlineTestItems::nameOf(current[at]) + QLatin1Char('\'')).front();
            }
        }
        auto context = VLIOutlineViewAnimationOperationContext::contextWithOutlineView(&outline_);
        const auto operations = Operation::animationOperationsForParentItem(nullptr, previous, current, &OutlineTestItems::modelOf, {},
                                                                            Operation::standardAnimationOptions(), *context);
        // Replays the operations on a plain vector, with no outline involved, so a failure here
        // points at the difference itself.
        std::vector<OutlineItem> result = previous;
        int removals = 0, insertions = 0;
        bool reloadsStarted = false;
        for (const auto& operation : operations) {
            if (operation->kind() == Operation::Kind::Remove) {
                // Reloads have to come last, because their index is a place in the final list and
                // would be off while rows are still being removed or inserted.
                ASSERT_FALSE(reloadsStarted);
                ++removals;
                const auto& set = static_cast<const VLIOutlineViewRemoveAnimationOperation&>(*operation).itemIndexes();
                // Goes from the highest index down, because erasing shifts whatever lies behind.
                // With [0, 1], erasing 0 first would leave the second row at 0 and make index 1
                // hit the third.
                for (auto it = set.rbegin(); it != set.rend(); ++it)
                    result.erase(result.begin() + *it);
            } else if (operation->kind() == Operation::Kind::Insert) {
                ASSERT_FALSE(reloadsStarted);
                ++insertions;
                // Goes upwards, because each index is a place in the finished list and is right
                // only once the rows before it are there. With [1, 2] and one row left, 1 is
                // filled first and makes room for 2.
                for (int index : static_cast<const VLIOutlineViewInsertAnimationOperation&>(*operation).itemIndexes())
                    result.insert(result.begin() + index, current[size_t(index)]);
            } else {
                reloadsStarted = true;
                const auto& reload = static_cast<const VLIOutlineViewReloadAnimationOperation&>(*operation);
                // By now the surviving row has reached its current index but still holds the
                // previous item object, which the next line replaces.
                ASSERT_EQ(result[size_t(reload.currentItemIndex())], reload.previousItem());
                result[size_t(reload.currentItemIndex())] = reload.currentItem();
            }
        }
        // Compares item objects, not names or models, so a row whose new item object was never
        // brought in by a reload fails here.
        ASSERT_EQ(result, current) << "round " << round;
        EXPECT_LE(removals, 1);
        EXPECT_LE(insertions, 1);
    }
}

TEST_F(RowAnimationOperationTest, ContextKnowsTheSubtreesOfRemovedRows)
{
    test::OutlineTestItem* a = items_.make(QStringLiteral("A"));
    test::OutlineTestItem* a1 = items_.make(QStringLiteral("A1"), a);
    test::OutlineTestItem* a11 = items_.make(QStringLiteral("A11"), a1);
    test::OutlineTestItem* b = items_.make(QStringLiteral("B"));
    // The items were added after the data source was set, so the outline is reloaded before the
    // whole tree is opened from the root.
    outline_.reloadData();
    outline_.expandItem(nullptr, true);
    ASSERT_EQ(OutlineTestItems::rows(outline_), QStringLiteral("A\n  A1\n    A11\nB"));

    EXPECT_FALSE(context_->animationOperationWillRemoveItem(a11)) << "nothing removed yet";
    // Names A alone. The answer for A11 below then has to come from its ancestors, two levels up
    // through A1.
    context_->addRemovedItems({a});
    EXPECT_TRUE(context_->animationOperationWillRemoveItem(a));
    EXPECT_TRUE(context_->animationOperationWillRemoveItem(a11)) << "a grandchild of a removed row";
    EXPECT_FALSE(context_->animationOperationWillRemoveItem(b));
    // Null stands for the root, which does not count as removed even when a top-level row is.
    EXPECT_FALSE(context_->animationOperationWillRemoveItem(nullptr));
    // Without an outline there is no context, so a caller has to check the result before using it.
    EXPECT_EQ(VLIOutlineViewAnimationOperationContext::contextWithOutlineView(nullptr), nullptr);
}

// Takes the operations through a real outline, with and without animation, and expects the rows to
// match the data source without any reload.
TEST_F(RowAnimationOperationTest, OperationsRunOnTheOutlineEndInTheRowsOfAReload)
{
    struct RunCase {
        const char* previous;
        const char* current;
    };
    const RunCase cases[] = {
        {"A B C", "A C B"}, {"A B", "A B'"}, {"A B C D", "D A B C"}, {"A B C", "C' X A"}, {"A B", ""}, {"", "A"},
    };
    for (const bool animated : {false, true}) {
        for (const RunCase& c : cases) {
            SCOPED_TRACE(std::string(c.previous) + " -> " + c.current + (animated ? " animated" : ""));
            // Declared before the outline that uses it as its data source, so it is destroyed
            // after it.
            OutlineTestItems items;
            platform::OutlineView outline;
            outline.resize(300, 400);
            outline.setAnimationsEnabled(animated);
            for (OutlineItem item : items.list(QString::fromLatin1(c.previous)))
                items.root().children.push_back(static_cast<test::OutlineTestItem*>(item));
            // Set once the previous children are in place, so the outline takes them as its rows.
            // No reload follows.
            outline.setDataSource(&items);
            const std::vector<OutlineItem> previous(items.root().children.begin(), items.root().children.end());
            // The data source moves on to the current children while the outline still shows the
            // previous ones. The operations then have to close that gap, which is why both lists
            // are copied out as item objects.
            items.root().children.clear();
            for (OutlineItem item : items.list(QString::fromLatin1(c.current)))
                items.root().children.push_back(static_cast<test::OutlineTestItem*>(item));
            const std::vector<OutlineItem> current(items.root().children.begin(), items.root().children.end());

            auto context = VLIOutlineViewAnimationOperationContext::contextWithOutlineView(&outline);
            const auto operations = Operation::animationOperationsForParentItem(nullptr, previous, current, &OutlineTestItems::modelOf, {},
                                                                                Operation::standardAnimationOptions(), *context);
            // The operations run as one batch and in list order, since removals count in the rows
            // from before the batch and insertions in the rows after it.
            outline.beginUpdates();
            for (const auto& operation : operations)
                operation->runOperationInOutlineView(&outline);
            outline.endUpdates();
            // Brings running animations to their end before the rows are read, so both passes can
            // be held to the same result.
            outline.finishAnimations();
            // Stops here on a wrong count, as the loop below uses the row number as an index into
            // the current list.
            ASSERT_EQ(outline.numberOfRows(), int(current.size()));
            for (int row = 0; row < outline.numberOfRows(); ++row)
                EXPECT_EQ(outline.itemAtRow(row), current[size_t(row)]) << "row " << row;
        }
    }
}

TEST_F(RowAnimationOperationTest, DescriptionsNameTheParentAndIndexes)
{
    // The null parent is printed as the root node. The last argument, the animation options, does
    // not show up in the text.
    const VLIOutlineViewInsertAnimationOperation insert({0, 2}, nullptr, 1);
    EXPECT_EQ(insert.description(), QStringLiteral("INSERT operation: parent = <ROOT_NODE>, childIndexes = [0, 2]"));
    const VLIOutlineViewRemoveAnimationOperation remove({1}, nullptr, 0);
    EXPECT_EQ(remove.description(), QStringLiteral("REMOVE operation: parent = <ROOT_NODE>, childIndexes = [1]"));
}

} // namespace
} // namespace velloc
