// The sidebar row cells' own rules: the counter width covers every digit
// 0 to 9, the accessibility label joins its parts with single separators,
// counters hide at 0 and with the preference off, a status image takes the
// counters' place, and the title's colour and strike-through by status.

#include "App/Tabs/SidebarTableCellView.h"

#include "../../VellocModel/Trees/TreesTestSupport.h"
#include "App/Tabs/SidebarOutlineView.h"
#include "App/Theme/VLIFontRegistry.h"
#include "Platform/RunLoop.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocUI/VLUIColor.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velloc::test {
namespace {

// widestDigitWidth takes the measuring step as a callback, so the rounding and the choice of the
// widest digit are tested with made-up widths before a real font comes in.
TEST(SidebarCellRules, CounterWidthIsTheWidestOfEveryDigit)
{
    struct Case {
        const char* name;
        QString widest;
        // The width that the callback answers for the widest digit; the expected result is this
        // value rounded up to a whole pixel.
        double width;
        int expected;
    };
    // Every other digit measures 6.
    const std::vector<Case> cases = {
        {"nine widest", QStringLiteral("9"), 9.0, 9},
        {"zero widest", QStringLiteral("0"), 7.0, 7},
        {"eight widest", QStringLiteral("8"), 8.0, 8},
        {"fractions round up", QStringLiteral("4"), 7.2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList measured;
        // The callback records what it is asked to measure and widens one digit. In the last case
        // "4" measures 7.2 and the other nine 6.0, so the maximum 7.2 must become 8; cutting it to
        // 7 would leave the digit too little room.
        const int width = SidebarTableCellView::widestDigitWidth([&](const QString& text) {
            measured << text;
            return text == c.widest ? c.width : 6.0;
        });
        EXPECT_EQ(width, c.expected);
        // The count alone does not say which digits were measured. The cases with "0" and "9"
        // widest cover the ends of the range: a loop from 1 to 9 would answer 6 instead of 7 for
        // "zero widest".
        EXPECT_EQ(measured.size(), 10) << "the digits 0 to 9";
    }
    // In a real font no digit's counter is wider than the reserved width.
    const QFont& font = VLIFontRegistry::sharedFontRegistry()->sidebarBadgeCountFont();
    // The reserved width and the field below must use the same font, or the comparison means
    // nothing.
    const int reserved = SidebarTableCellView::digitWidthForFont(font);
    VLITextField field;
    field.setDisplayFont(font);
    // A frame would add its own margin to the size hint, so the field is measured without one.
    field.setFrame(false);
    for (int digit = 0; digit <= 9; ++digit) {
        // QLocale() is the application's default locale, so the text is the digit as that locale
        // writes it, which need not be the ASCII character.
        field.setText(QLocale().toString(digit));
        // Greater or equal, not equal: narrower digits leave some of the reserved width unused.
        EXPECT_GE(reserved, field.sizeHint().width()) << digit;
    }
}

TEST(SidebarCellRules, AccessibilityLabelJoinsTrimmedParts)
{
    struct Case {
        const char* name;
        QStringList parts;
        // QString compares a null and an empty string as equal, so the cases that expect QString()
        // accept either one.
        QString expected;
    };
    // A part is trimmed before it is judged empty, so "  " counts as no part. The title goes into
    // the label only when at least one part is left: "dropped" gives "Garden, dropped", while two
    // blank parts give an empty label, not "Garden".
    const std::vector<Case> cases = {
        {"no parts: no label of its own", {}, QString()},
        {"only empty parts", {QString(), QStringLiteral("  ")}, QString()},
        {"parts that start with a space", {QStringLiteral(" needs review"), QStringLiteral(" 3 actions due soon")},
         QStringLiteral("Garden, needs review, 3 actions due soon")},
        {"plain parts", {QStringLiteral("dropped")}, QStringLiteral("Garden, dropped")},
        {"empty parts are skipped", {QStringLiteral("inactive"), QString(), QStringLiteral("1 action overdue")},
         QStringLiteral("Garden, inactive, 1 action overdue")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString label = SidebarTableCellView::accessibilityLabelForParts(QStringLiteral("Garden"), c.parts);
        EXPECT_EQ(label, c.expected);
        // Joining " needs review" untrimmed with ", " would give "Garden,  needs review"; this
        // check names that mistake directly.
        EXPECT_FALSE(label.contains(QStringLiteral("  "))) << "no double space";
    }
}

// Cells in a real sidebar outline over the model tests' database (Projects tab tree).
class SidebarCellTest : public ::testing::Test, public treetest::Database {
protected:
    void SetUp() override
    {
        // An invalid QVariant is written here and again in TearDown, so that a value set by one
        // test, such as false in the counters test, does not carry over to the next.
        VLPreference::preferenceForKey(SidebarCountersPreferenceKey)->setObjectValue(QVariant());
        window_ = std::make_unique<QWidget>();
        window_->resize(320, 600);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        tree_ = std::make_unique<VLMProjectsTabTreeController>(&context, nullptr, nullptr);
        // The tests ask for rows of on hold, completed and dropped items too, so the tree must not
        // be limited to active ones.
        tree_->setSidebarFilter(VLMProjectsSidebarFilterAll);
        controller_ = std::make_unique<VLISidebarOutlineViewController>();
        // Adding the view to the layout makes the window its Qt parent, so the window must outlive
        // the controller that works with the view.
        layout->addWidget(controller_->makeOutlineView());
        // The outline controller gets a plain pointer and the fixture keeps ownership, so tree_
        // must stay alive as long as controller_ uses it.
        controller_->setTreeController(tree_.get());
        window_->show();
        display();
    }
    // Takes the objects down from user to used: the controller first, then the tree it points to,
    // then the window that holds the view. The run loop gets its turn last, when none of the three
    // exist any more.
    void TearDown() override
    {
        controller_.reset();
        tree_.reset();
        window_.reset();
        VLPreference::preferenceForKey(SidebarCountersPreferenceKey)->setObjectValue(QVariant());
        platform::RunLoop::runFor(0);
    }
    // Does at once what a test would otherwise wait for. The display blocks run first, so cell
    // updates they ask for are still handled by the second call.
    void display()
    {
        platform::RunLoop::performDisplayIfNeededBlocks();
        TableCellView::performPendingUpdates();
    }
    // Finds the row cell for a model object, or null when the tree has no node for it or the cell
    // is of another type; callers must check. As a side effect the object's ancestors stay
    // expanded, though the object's own row is not expanded here.
    SidebarTableCellView* cellFor(TDOObject* object)
    {
        BKTreeNode* node = tree_->nodeForObject(object, BKTreeNodeLookupLoadingPath);
        if (!node)
            return nullptr;
        // Walks from the nearest parent outwards and stops before the root node, which is not
        // expanded as a row. The display that follows lets the outline catch up before it is asked
        // for the cell.
        for (BKTreeNode* parent = node->parentNode(); parent && !parent->isRootNode(); parent = parent->parentNode())
            controller_->outlineView()->expandItem(VLIOutlineView::itemForNode(parent));
        display();
        return qobject_cast<SidebarTableCellView*>(controller_->outlineView()->cellViewForItem(node, true));
    }

    // Members are destroyed in reverse order of declaration, which matches the order in TearDown:
    // controller, tree, window. Keep it that way when adding members.
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<VLMProjectsTabTreeController> tree_;
    std::unique_ptr<VLISidebarOutlineViewController> controller_;
};

TEST_F(SidebarCellTest, CountersHideAtZeroAndWithThePreferenceOff)
{
    SidebarTableCellView* cell = cellFor(launch);
    ASSERT_TRUE(cell);
    // Both counts are set by hand, so the title width taken below is a baseline that does not
    // depend on what is due in the database.
    cell->updateNumberOfOverdueTasks(0);
    cell->updateNumberOfDueSoonTasks(0);
    EXPECT_FALSE(cell->isOverdueCounterShown());
    EXPECT_FALSE(cell->overdueCountTextField()->isVisibleTo(cell));
    const int titleWidthWithoutCounters = cell->titleField()->width();

    cell->updateNumberOfOverdueTasks(12);
    EXPECT_TRUE(cell->isOverdueCounterShown());
    EXPECT_TRUE(cell->overdueCountTextField()->isVisibleTo(cell));
    EXPECT_EQ(cell->overdueCountTextField()->text(), QStringLiteral("12"));
    EXPECT_LT(cell->titleField()->width(), titleWidthWithoutCounters) << "the counter takes room from the title";
    EXPECT_GE(cell->overdueCountTextField()->width(), cell->overdueCountTextField()->sizeHint().width()) << "no clipping";
    // QRect::right() is the last column inside the field. In a cell 300 wide it may be 292 at
    // most, which leaves columns 293 to 299, at least 7 pixels, free at the right edge.
    EXPECT_LE(cell->overdueCountTextField()->geometry().right(), cell->width() - 8);
    // The number on its badge: the overdue colour fills the field around the text.
    const QImage badge = cell->overdueCountTextField()->grab().toImage();
    const QColor overdue = cell->overdueCountTextField()->highlightColor();
    ASSERT_TRUE(overdue.isValid());
    // Samples the middle column one pixel in from the top and bottom edges, away from the digits.
    // name() gives "#rrggbb", so alpha is not compared.
    EXPECT_EQ(badge.pixelColor(badge.width() / 2, 1).name(), overdue.name()) << "above the number";
    EXPECT_EQ(badge.pixelColor(badge.width() / 2, badge.height() - 2).name(), overdue.name()) << "below the number";

    // The counts are sent again after the preference is written, since the check covers updates
    // made while it is off. Both are above 0, so the preference is what hides them.
    VLPreference::preferenceForKey(SidebarCountersPreferenceKey)->setBoolValue(false);
    cell->updateNumberOfOverdueTasks(12);
    cell->updateNumberOfDueSoonTasks(3);
    EXPECT_FALSE(cell->isOverdueCounterShown());
    EXPECT_FALSE(cell->isDueSoonCounterShown());
    // Hidden counters must give their room back: the title returns to exactly the baseline width.
    EXPECT_EQ(cell->titleField()->width(), titleWidthWithoutCounters);
}

TEST_F(SidebarCellTest, StatusShowsInTheCountersPlaceAndStylesTheTitle)
{
    struct Case {
        const char* name;
        TDOObject* object;
        bool statusImage;
        // The spoken status, expected both as the item status and at the end of the accessibility
        // label; empty for an active item.
        QString word;
        bool inactive;
    };
    const std::vector<Case> cases = {
        {"active project", launch, false, QString(), false},
        {"on hold project", someday, true, QStringLiteral("inactive"), true},
        {"completed project", finished, true, QStringLiteral("completed"), true},
        {"dropped folder", old, true, QStringLiteral("dropped"), true},
    };
    const QColor plain = VLUIColor::titleTextPlatformColor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidebarTableCellView* cell = cellFor(c.object);
        ASSERT_TRUE(cell);
        EXPECT_EQ(!cell->statusImage().isNull(), c.statusImage);
        EXPECT_EQ(cell->statusImageView()->isVisibleTo(cell), c.statusImage);
        EXPECT_EQ(cell->accessibilityItemStatus(), c.word);
        if (c.statusImage) {
            // With a count above 0 and the counters preference reset by SetUp, the status image is
            // the one reason left for the counter to stay hidden.
            cell->updateNumberOfOverdueTasks(2);
            EXPECT_FALSE(cell->isOverdueCounterShown()) << "the status image takes the counters' place";
            EXPECT_FALSE(cell->overdueCountTextField()->isVisibleTo(cell));
            EXPECT_TRUE(cell->accessibilityLabel().endsWith(c.word));
        } else {
            // A count above 0 could add a part to the label, so both are cleared before the label
            // is expected to be empty.
            cell->updateNumberOfOverdueTasks(0);
            cell->updateNumberOfDueSoonTasks(0);
            EXPECT_TRUE(cell->accessibilityLabel().isEmpty()) << "nothing to add to the title";
        }
        EXPECT_EQ(cell->titleStyleForRepresentedObject().inactive, c.inactive);
        // The colour is compared for active rows alone; for the others the test checks the
        // inactive flag and leaves the colour open.
        if (!c.inactive)
            EXPECT_EQ(cell->titleStyleForRepresentedObject().color, plain);
    }
    // Completed: struck through only with the preference on.
    SidebarTableCellView* cell = cellFor(finished);
    ASSERT_TRUE(cell);
    VLPreference* strike = VLPreference::preferenceForKey(SidebarStrikeResolvedItemsPreferenceKey);
    // The style is asked for again after each write with no display in between, so it has to read
    // the preference at the time of the call.
    strike->setBoolValue(true);
    EXPECT_TRUE(cell->titleStyleForRepresentedObject().strikethrough);
    strike->setBoolValue(false);
    EXPECT_FALSE(cell->titleStyleForRepresentedObject().strikethrough);
    // The fixture resets the counters preference but not this one, so the test has to do it.
    strike->setObjectValue(QVariant());
}

TEST_F(SidebarCellTest, AnExpandedFolderShowsNoCounters)
{
    // One day before the fixture's own clock, so the task is overdue whatever the real date is.
    // settle() comes before the cell is fetched.
    draft->setDateDue(clock.now.addDays(-1));
    settle();
    SidebarTableCellView* cell = cellFor(work);
    ASSERT_TRUE(cell);
    // Starts from a known state, since Work may already be expanded. The same cell pointer is used
    // through all the changes, each followed by display() so that the counter is current when
    // read.
    controller_->outlineView()->collapseItem(VLIOutlineView::itemForNode(cell->node()));
    display();
    ASSERT_FALSE(cell->isExpanded());
    const bool shownCollapsed = cell->isOverdueCounterShown();
    controller_->outlineView()->expandItem(VLIOutlineView::itemForNode(cell->node()));
    display();
    EXPECT_FALSE(cell->isOverdueCounterShown());
    controller_->outlineView()->collapseItem(VLIOutlineView::itemForNode(cell->node()));
    display();
    // On its own this comparison would also pass if the counter never showed; the next check rules
    // that out.
    EXPECT_EQ(cell->isOverdueCounterShown(), shownCollapsed);
    EXPECT_TRUE(shownCollapsed) << "Draft is overdue below Work";
}

} // namespace
} // namespace velloc::test
