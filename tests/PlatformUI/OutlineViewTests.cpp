// The view-based outline: rows for the items in view only, heights,
// batches of inserts/removals/moves (with and without animation), expansion,
// selection by mouse and keyboard, reuse of views, accessibility.

#include "OutlineTestTree.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/DisplayHook.h"
#include "PlatformUI/OutlineView.h"
#include "PlatformUI/OutlineViewAccessibility.h"
#include "PlatformUI/ScrollView.h"
#include "PlatformUI/TestSupport.h"

#include <QAccessible>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <random>
#include <gtest/gtest.h>

using namespace platform;
using namespace outlinetest;

namespace {

// An outline over a tree, shown in a window 20 rows of 24 pixels high.
struct Fixture {
    explicit Fixture(const QString& text, bool expandAll = true) : tree(text)
    {
        outline.setAnimationsEnabled(false);
        outline.resize(300, 480);
        outline.setDelegate(&tree);
        outline.setDataSource(&tree);
        if (expandAll)
            outline.expandItem(nullptr, true);
        outline.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&outline));
    }
    Item* item(const char* name) { return tree.find(QString::fromLatin1(name)); }
    int row(const char* name) { return outline.rowForItem(item(name)); }

    Tree tree;
    OutlineView outline;
};

QString flatNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("n%1").arg(i);
    return names.join(QLatin1Char(' '));
}

} // namespace

// -- rows in view ---------------------------------------------------------------

TEST(OutlineViewTest, OnlyTheRowsInViewHaveWidgetsAndScrollingReusesThem)
{
    // 100 parents of 100 children: 10,100 rows once expanded.
    QStringList parents;
    for (int p = 0; p < 100; ++p) {
        QStringList children;
        for (int c = 0; c < 100; ++c)
            children << QStringLiteral("c%1_%2").arg(p).arg(c);
        parents << QStringLiteral("p%1(%2)").arg(p).arg(children.join(QLatin1Char(' ')));
    }
    Fixture f(parents.join(QLatin1Char(' ')));
    ASSERT_EQ(f.outline.numberOfRows(), 10100);
    ASSERT_EQ(f.outline.viewport()->height(), 480);

    // 20 rows in view plus the margin on each side.
    EXPECT_LE(countRowViews(f.outline), 24);
    EXPECT_GE(countRowViews(f.outline), 20);
    expectViewsMatchRows(f.outline);
    const int cellsAtStart = f.tree.cellsMade;
    EXPECT_LE(cellsAtStart, 24);

    // Page by page down to the end: the views leaving the top come back at the bottom.
    QScrollBar* bar = f.outline.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 10100 * 24 - 480);
    for (int page = 0; page < 60; ++page)
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->setValue(bar->maximum());
    expectViewsMatchRows(f.outline);
    EXPECT_EQ(static_cast<Item*>(f.outline.itemAtRow(10099))->name, QStringLiteral("c99_99"));
    EXPECT_NE(f.outline.rowViewAtRow(10099, false), nullptr);
    EXPECT_EQ(f.outline.rowViewAtRow(0, false), nullptr);
    EXPECT_LE(countRowViews(f.outline), 24);
    // Only views that were queued: no new cells beyond a page's margin.
    EXPECT_LE(f.tree.cellsMade, cellsAtStart + 4);
    EXPECT_EQ(f.tree.rowViewsAdded - f.tree.rowViewsRemoved, countRowViews(f.outline));

    // Jumping into the middle also reuses.
    f.outline.scrollRowToVisible(5000);
    expectViewsMatchRows(f.outline);
    EXPECT_NE(f.outline.rowViewAtRow(5000, false), nullptr);
    EXPECT_LE(f.tree.cellsMade, cellsAtStart + 4);
}

TEST(OutlineViewTest, RowsBeyondTheViewGetViewsOnceTheFirstFrameIsPainted)
{
    // 24-pixel rows in 480: rows 0-19 in view. Before any frame only they
    // have views; the painted frame brings the margin below when idle.
    Tree tree(flatNames(100));
    OutlineView outline;
    outline.setAnimationsEnabled(false);
    outline.resize(300, 480 + 2 * outline.frameWidth());
    outline.setDelegate(&tree);
    outline.setDataSource(&tree);
    ASSERT_EQ(outline.rowsInRect(outline.visibleRect()), std::make_pair(0, 20));
    EXPECT_EQ(countRowViews(outline), 20);
    EXPECT_EQ(tree.cellsMade, 20);
    EXPECT_EQ(int(tree.heightRequests.size()), 100) << "a hundred rows are few: all measured";
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
    outline.repaint();
    ASSERT_TRUE(RunLoop::runUntil([&] { return countRowViews(outline) == 22; }, 2000)) << countRowViews(outline);
    EXPECT_EQ(outline.rowForView(outline.rowViewAtRow(21, false)), 21);
    expectViewsMatchRows(outline);
    // From then on every layout keeps the margin: a scroll to the middle
    // has two rows beyond each edge.
    outline.scrollToPoint(QPoint(0, 40 * 24));
    EXPECT_EQ(countRowViews(outline), 24);
    EXPECT_NE(outline.rowViewAtRow(38, false), nullptr);
    EXPECT_NE(outline.rowViewAtRow(61, false), nullptr);
    expectViewsMatchRows(outline);
}

TEST(OutlineViewTest, ReusedViewsComeBackByIdentifierFreeOfAnyRow)
{
    Fixture f(flatNames(100));
    // Once painted, the rows beyond the view have their views too.
    f.outline.repaint();
    ASSERT_TRUE(RunLoop::runUntil([&] { return countRowViews(f.outline) == 22; }, 2000));
    const int shownBefore = countRowViews(f.outline);
    // A smaller window needs fewer rows: the views it lets go wait for reuse.
    f.outline.resize(300, 120);
    ASSERT_LT(countRowViews(f.outline), shownBefore);
    EXPECT_EQ(f.outline.makeViewWithIdentifier(QStringLiteral("Unknown"), nullptr), nullptr);
    QWidget* reused = f.outline.makeViewWithIdentifier(QStringLiteral("Name"), nullptr);
    ASSERT_NE(reused, nullptr);
    // It waits in the outline's window (see isViewFreeForReuse), in no row.
    EXPECT_TRUE(OutlineView::isViewFreeForReuse(reused));
    EXPECT_EQ(f.outline.rowForView(reused), -1);
    EXPECT_EQ(reused->window(), f.outline.window());
    EXPECT_FALSE(reused->isVisible());
    EXPECT_NE(dynamic_cast<NameCell*>(reused), nullptr);
    delete reused; // handed out: it is the caller's now
    // Row views by their identifier too (they stay in the viewport, hidden).
    QWidget* rowView = f.outline.makeViewWithIdentifier(TableViewRowViewKey, nullptr);
    ASSERT_NE(qobject_cast<TableRowView*>(rowView), nullptr);
    EXPECT_FALSE(rowView->isVisible());
    EXPECT_EQ(f.outline.rowForView(rowView), -1);
    // Scrolling brings queued cells back instead of making new ones.
    const int made = f.tree.cellsMade;
    f.outline.resize(300, 480);
    f.outline.scrollRowToVisible(99);
    EXPECT_EQ(f.tree.cellsMade, made + 1); // only the one handed out above is missing
    EXPECT_EQ(f.outline.rowForView(f.outline.viewAtRow(99, false)), 99);
    expectViewsMatchRows(f.outline);
}

TEST(OutlineViewTest, APageScrollHandsLeavingViewsToIncomingRowsWithoutHidingThem)
{
    Fixture f(flatNames(200));
    QScrollBar* bar = f.outline.verticalScrollBar();
    // Counts the hide and show events of every row view and cell made so far.
    struct Counter : QObject {
        int hides = 0;
        int shows = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            hides += event->type() == QEvent::Hide;
            shows += event->type() == QEvent::Show;
            return false;
        }
    } counter;
    auto watched = [&] {
        QList<QWidget*> views;
        for (QWidget* view : f.outline.viewport()->findChildren<QWidget*>())
            if (qobject_cast<TableRowView*>(view) || qobject_cast<TableCellView*>(view))
                views << view;
        return views;
    };
    for (QWidget* view : watched())
        view->installEventFilter(&counter);
    bar->setValue(bar->pageStep() * 3);
    // A whole page went out and another came in: the same views show it,
    // never hidden or shown on the way.
    expectViewsMatchRows(f.outline);
    EXPECT_EQ(f.outline.rowViewAtRow(0, false), nullptr);
    EXPECT_NE(f.outline.rowViewAtRow(60, false), nullptr);
    EXPECT_EQ(counter.hides, 0);
    EXPECT_EQ(counter.shows, 0);
    EXPECT_EQ(f.tree.rowViewsAdded - f.tree.rowViewsRemoved, countRowViews(f.outline));
    for (QWidget* view : watched()) {
        const bool inRow = f.outline.rowForView(view) >= 0;
        EXPECT_EQ(view->isVisible(), inRow) << "only views in a row are shown";
    }

    // Fewer rows than views: those left in the queues end the pass hidden.
    f.outline.resize(300, 120);
    int hidden = 0;
    for (QWidget* view : watched()) {
        const bool inRow = f.outline.rowForView(view) >= 0;
        EXPECT_EQ(view->isVisible(), inRow) << "only views in a row are shown";
        hidden += !inRow;
    }
    EXPECT_GT(hidden, 0);
    EXPECT_GT(counter.hides, 0);
    // And they come back shown.
    f.outline.resize(300, 480);
    bar->setValue(0);
    expectViewsMatchRows(f.outline);
    for (QWidget* view : watched())
        if (f.outline.rowForView(view) >= 0)
            EXPECT_TRUE(view->isVisible());
}

// Two kinds of cell: items named "p…" show a "Project" cell, the others a
// "Name" cell; the delegate says which before the row view is chosen, or not.
struct TwoCellTree : Tree {
    using Tree::Tree;
    bool tellsCellIdentifier = true;
    static QString identifierFor(OutlineItem item)
    {
        return static_cast<Item*>(item)->name.startsWith(u'p') ? QStringLiteral("Project") : QStringLiteral("Name");
    }
    TableCellView* outlineViewViewForItem(OutlineView* view, OutlineItem item) override
    {
        const QString identifier = identifierFor(item);
        auto* cell = static_cast<NameCell*>(view->makeViewWithIdentifier(identifier, nullptr));
        if (cell) {
            cell->prepareForReuse();
        } else {
            cell = new NameCell;
            cell->setIdentifier(identifier);
            ++cellsMade;
        }
        return cell;
    }
    QString outlineViewCellIdentifierForItem(OutlineView*, OutlineItem item) override
    {
        return tellsCellIdentifier ? identifierFor(item) : QString();
    }
};

TEST(OutlineViewTest, ARowViewComesBackWithTheCellItHeldWhenTheDelegateNamesIt)
{
    // Every fifth row a project (with a collapsed child, so it has a
    // disclosure button): a page of 20 rows lets go of as many project cells
    // as the page coming in needs.
    QStringList names;
    for (int i = 0; i < 400; ++i)
        names << (i % 5 == 0 ? QStringLiteral("p%1(c%1)") : QStringLiteral("a%1")).arg(i);
    for (const bool tells : {true, false}) {
        SCOPED_TRACE(tells ? "the delegate names the cell" : "the delegate does not name the cell");
        TwoCellTree tree(names.join(u' '));
        tree.tellsCellIdentifier = tells;
        OutlineView outline;
        outline.setAnimationsEnabled(false);
        outline.resize(300, 480 + 2 * outline.frameWidth());
        outline.setDelegate(&tree);
        outline.setDataSource(&tree);
        outline.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
        QScrollBar* bar = outline.verticalScrollBar();
        ASSERT_EQ(bar->pageStep(), 480);
        // Counts the cells moved from one parent to another.
        struct Counter : QObject {
            int reparented = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                reparented += event->type() == QEvent::ParentChange;
                return false;
            }
        } counter;
        int pages = 0;
        auto pageDown = [&] {
            bar->setValue(bar->value() + bar->pageStep());
            ++pages;
            expectViewsMatchRows(outline);
            outline.enumerateAvailableRowViews([&](TableRowView* rowView, int row) {
                auto* cell = rowView->cellView();
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->identifier(), TwoCellTree::identifierFor(outline.itemAtRow(row))) << "row " << row;
                EXPECT_EQ(cell->accessibleName(), static_cast<Item*>(outline.itemAtRow(row))->name);
                EXPECT_EQ(cell->parentWidget(), rowView);
                // A cell that moved in from another row does not cover the button.
                if (QAbstractButton* button = rowView->disclosureButton(); button && button->isVisible())
                    EXPECT_GT(rowView->children().indexOf(button), rowView->children().indexOf(cell)) << "row " << row;
            });
        };
        // The first pages make the views a page needs (the margins too).
        pageDown();
        pageDown();
        for (QWidget* cell : outline.viewport()->findChildren<TableCellView*>())
            cell->installEventFilter(&counter);
        const int made = tree.cellsMade;
        while (pages < 12)
            pageDown();
        EXPECT_EQ(tree.cellsMade, made);
        // Without the cell's name a row view takes whichever cell comes, and
        // still shows its own row's.
        if (tells)
            EXPECT_EQ(counter.reparented, 0) << "each row view got back the cell it held";
    }
}

// -- heights ----------------------------------------------------------------------

TEST(OutlineViewTest, HeightsComeFromTheDelegateAndOnlyNotedRowsAreAskedAgain)
{
    Fixture f(QStringLiteral("a b c d e f"));
    f.item("b")->height = 40;
    f.item("d")->height = 10;
    f.outline.reloadData();
    // Offsets: a 0-24, b 24-64, c 64-88, d 88-98, e 98-122, f 122-146.
    struct Probe {
        int y;
        int row;
    };
    for (const Probe& p : {Probe{0, 0}, {23, 0}, {24, 1}, {63, 1}, {64, 2}, {88, 3}, {97, 3}, {98, 4}, {145, 5},
                           {146, -1}, {-1, -1}})
        EXPECT_EQ(f.outline.rowAtPoint(QPoint(5, p.y)), p.row) << "y " << p.y;
    EXPECT_EQ(f.outline.rectOfRow(3), QRect(0, 88, f.outline.viewport()->width(), 10));
    EXPECT_EQ(f.outline.rowsInRect(QRect(0, 30, 10, 60)), std::make_pair(1, 3));

    // The model's height of c grows: nothing moves until it is noted, and
    // then only c is asked again, before the next paint.
    f.tree.heightRequests.clear();
    f.item("c")->height = 50;
    EXPECT_EQ(f.outline.rectOfRow(4).top(), 98);
    f.outline.noteHeightOfRowsWithIndexesChanged({2});
    EXPECT_TRUE(RunLoop::hasPendingDisplayBlocks());
    installDisplayHook();
    f.outline.viewport()->repaint();
    EXPECT_EQ(f.tree.heightRequests, (std::map<QString, int>{{QStringLiteral("c"), 1}}));
    EXPECT_EQ(f.outline.rectOfRow(2), QRect(0, 64, f.outline.viewport()->width(), 50));
    EXPECT_EQ(f.outline.rectOfRow(4).top(), 124);
    EXPECT_EQ(f.outline.rowAtPoint(QPoint(5, 120)), 3);
    EXPECT_EQ(f.outline.verticalScrollBar()->maximum(), 0); // 172 of 480 pixels: no scrolling
    expectViewsMatchRows(f.outline);
}

TEST(OutlineViewTest, RowsAboveTheViewChangingHeightLeaveTheRowsInViewWhereTheyAre)
{
    Fixture f(flatNames(60));
    installDisplayHook();
    f.outline.verticalScrollBar()->setValue(10 * 24 + 5); // n10 at the top, 5 pixels of it hidden
    f.outline.viewport()->repaint();
    const int firstInView = f.outline.rowAtPoint(QPoint(5, f.outline.visibleRect().top()));
    ASSERT_EQ(firstInView, 10);
    const int topInView = f.outline.rectOfRow(firstInView).top() - f.outline.visibleRect().top();
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> heights;
        int scrollMoves; // by how much the document under the view moved
    };
    const Case cases[] = {
        {"a row above grows", {{"n2", 64}}, 40},
        {"and shrinks back, with another above growing a little", {{"n2", 24}, {"n5", 30}}, -34},
        {"a row in view grows: nothing above moved", {{"n12", 50}}, 0},
        {"a row below the view", {{"n50", 70}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = f.outline.verticalScrollBar()->value();
        IndexSet rows;
        for (const auto& [name, height] : c.heights) {
            f.item(name)->height = height;
            rows.insert(f.row(name));
        }
        f.outline.noteHeightOfRowsWithIndexesChanged(rows);
        f.outline.viewport()->repaint();
        EXPECT_EQ(f.outline.verticalScrollBar()->value() - before, c.scrollMoves);
        EXPECT_EQ(f.outline.rowAtPoint(QPoint(5, f.outline.visibleRect().top())), firstInView);
        EXPECT_EQ(f.outline.rectOfRow(firstInView).top() - f.outline.visibleRect().top(), topInView);
    }
    expectViewsMatchRows(f.outline);
}

TEST(OutlineViewTest, ASelectedRowInFullViewThatGrowsStaysInFullView)
{
    Fixture f(flatNames(60));
    installDisplayHook();
    f.outline.setFocus();
    QTest::keyClick(&f.outline, Qt::Key_End);
    f.outline.viewport()->repaint();
    const int last = f.row("n59");
    ASSERT_EQ(f.outline.selectedRow(), last);
    ASSERT_LE(f.outline.rectOfRow(last).bottom(), f.outline.visibleRect().bottom());

    // The row the key went to grows as it shows more of itself when selected.
    f.item("n59")->height = 60;
    f.outline.noteHeightOfRowsWithIndexesChanged(IndexSet{last});
    f.outline.viewport()->repaint();
    EXPECT_EQ(f.outline.rectOfRow(last).height(), 60);
    EXPECT_LE(f.outline.rectOfRow(last).bottom(), f.outline.visibleRect().bottom()) << "all of it in view";

    // A row that is not selected may grow past the edge: the view stays put.
    QTest::keyClick(&f.outline, Qt::Key_Up);
    f.outline.viewport()->repaint();
    const int before = f.outline.verticalScrollBar()->value();
    f.item("n59")->height = 90;
    f.outline.noteHeightOfRowsWithIndexesChanged(IndexSet{last});
    f.outline.viewport()->repaint();
    EXPECT_EQ(f.outline.verticalScrollBar()->value(), before);
    expectViewsMatchRows(f.outline);
}

TEST(OutlineViewTest, HeightsNotedDuringABatchApplyWhenItEnds)
{
    Fixture f(QStringLiteral("a b c"));
    f.outline.beginUpdates();
    f.item("a")->height = 60;
    f.outline.noteHeightOfRowsWithIndexesChanged({0});
    RunLoop::performDisplayIfNeededBlocks(); // a display inside the batch leaves it to the end
    EXPECT_EQ(f.outline.rectOfRow(1).top(), 24);
    f.outline.endUpdates();
    EXPECT_EQ(f.outline.rectOfRow(0).height(), 60);
    EXPECT_EQ(f.outline.rectOfRow(1).top(), 60);
    expectViewsMatchRows(f.outline);
}

// -- batches ---------------------------------------------------------------------

namespace {

struct BatchCase {
    const char* name;
    const char* before;
    // Items to collapse again after everything was expanded.
    std::vector<const char*> collapsed;
    // Changes the model and tells the outline, as a controller does.
    std::function<void(Fixture&)> edit;
    const char* after;
    // Whether the rows are still sliding when the edit returns (a change the
    // program makes afterwards, such as expanding, ends the animation).
    bool stillAnimating = true;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

std::vector<BatchCase> batchCases()
{
    return {
        {"insert at the top", "A B", {},
         [](Fixture& f) {
             f.tree.add(f.tree.root.get(), 0, QStringLiteral("X"));
             f.outline.insertItems({0}, nullptr, TableViewAnimation::Fade);
         },
         "X A B"},
        {"insert several apart", "A B", {},
         [](Fixture& f) {
             Item* root = f.tree.root.get();
             f.tree.add(root, 0, QStringLiteral("X"));
             f.tree.add(root, 2, QStringLiteral("Y"));
             f.tree.add(root, 4, QStringLiteral("Z"));
             f.outline.insertItems({0, 2, 4}, nullptr, TableViewAnimation::Fade);
         },
         "X A Y B Z"},
        {"insert into an expanded child after an expanded sibling", "A(a1(x) a2) B", {},
         [](Fixture& f) {
             f.tree.add(f.item("A"), 1, QStringLiteral("new(n1)"));
             f.outline.insertItems({1}, f.item("A"), TableViewAnimation::Fade);
         },
         "A .a1 ..x .new .a2 B"},
        {"remove a row with expanded children", "A(a1(x) a2) B", {},
         [](Fixture& f) {
             auto gone = f.tree.take(f.tree.root.get(), 0);
             f.outline.removeItems({0}, nullptr, TableViewAnimation::Fade);
         },
         "B"},
        {"remove several apart", "A B C D E", {},
         [](Fixture& f) {
             Item* root = f.tree.root.get();
             auto e = f.tree.take(root, 4);
             auto c = f.tree.take(root, 2);
             auto a = f.tree.take(root, 0);
             f.outline.removeItems({0, 2, 4}, nullptr, TableViewAnimation::Fade);
         },
         "B D"},
        {"diff: removals by old indexes, then inserts by new ones", "A B C D", {},
         [](Fixture& f) {
             // A B C D becomes A C D B E: B leaves and comes back at 3, E is new.
             Item* root = f.tree.root.get();
             auto b = f.tree.take(root, 1);
             root->children.insert(root->children.begin() + 3, std::move(b));
             f.tree.add(root, 4, QStringLiteral("E"));
             f.outline.beginUpdates();
             f.outline.removeItems({1}, nullptr, TableViewAnimation::Fade);
             f.outline.insertItems({3, 4}, nullptr, TableViewAnimation::Fade);
             f.outline.endUpdates();
         },
         "A C D B E"},
        {"move within a parent keeps the subtree", "A(a1) B C", {},
         [](Fixture& f) {
             Item* root = f.tree.root.get();
             auto a = f.tree.take(root, 0);
             root->children.insert(root->children.begin() + 2, std::move(a));
             f.outline.moveItem(0, nullptr, 2, nullptr);
         },
         "B C A .a1"},
        {"move to another expanded parent", "A(a1 a2) B(b1)", {},
         [](Fixture& f) {
             auto a2 = f.tree.take(f.item("A"), 1);
             a2->parent = f.item("B");
             f.item("B")->children.insert(f.item("B")->children.begin(), std::move(a2));
             f.outline.moveItem(1, f.item("A"), 0, f.item("B"));
         },
         "A .a1 B .a2 .b1"},
        {"move into a collapsed parent, then expand it", "A(a1) B(b1)", {"B"},
         [](Fixture& f) {
             auto a1 = f.tree.take(f.item("A"), 0);
             a1->parent = f.item("B");
             f.item("B")->children.push_back(std::move(a1));
             f.outline.moveItem(0, f.item("A"), 1, f.item("B"));
             f.outline.expandItem(f.item("B"));
         },
         "A B .b1 .a1", false},
        {"insert under a collapsed parent shows on expanding", "A(a1) B", {"A"},
         [](Fixture& f) {
             f.tree.add(f.item("A"), 0, QStringLiteral("a0"));
             f.outline.insertItems({0}, f.item("A"), TableViewAnimation::Fade);
             f.outline.expandItem(f.item("A"));
         },
         "A .a0 .a1 B", false},
        {"nested batches with all three", "A(a1 a2) B(b1) C", {},
         [](Fixture& f) {
             f.outline.beginUpdates();
             auto c = f.tree.take(f.tree.root.get(), 2);
             f.outline.removeItems({2}, nullptr, TableViewAnimation::Fade);
             f.outline.beginUpdates();
             auto a1 = f.tree.take(f.item("A"), 0);
             a1->parent = f.item("B");
             f.item("B")->children.push_back(std::move(a1));
             f.outline.moveItem(0, f.item("A"), 1, f.item("B"));
             f.outline.endUpdates();
             f.tree.add(f.tree.root.get(), 0, QStringLiteral("Z(z1)"));
             f.outline.insertItems({0}, nullptr, TableViewAnimation::Fade);
             f.outline.endUpdates();
         },
         "Z A .a2 B .b1 .a1"},
    };
}

} // namespace

class OutlineViewBatchTest : public ::testing::TestWithParam<std::tuple<BatchCase, bool>> {};

TEST_P(OutlineViewBatchTest, EndsInTheRowsAReloadGives)
{
    const auto& [batch, animated] = GetParam();
    // Enough rows below the edit that the rows in view must move.
    Fixture f(QString::fromLatin1(batch.before) + QLatin1Char(' ') + flatNames(30));
    for (const char* name : batch.collapsed)
        f.outline.collapseItem(f.item(name));
    f.outline.setAnimationsEnabled(animated);
    const int removedBefore = f.tree.rowViewsRemoved;

    batch.edit(f);
    QString expected = QString::fromLatin1(batch.after) + QLatin1Char(' ') + flatNames(30);
    EXPECT_EQ(rowsText(f.outline), expected);
    if (animated && batch.stillAnimating) {
        EXPECT_TRUE(f.outline.isAnimating());
        EXPECT_TRUE(test::runUntil([&] { return !f.outline.isAnimating(); }, 2000));
    } else {
        EXPECT_FALSE(f.outline.isAnimating());
    }
    expectViewsMatchRows(f.outline);
    EXPECT_EQ(f.tree.rowViewsAdded - f.tree.rowViewsRemoved, countRowViews(f.outline));
    EXPECT_GE(f.tree.rowViewsRemoved, removedBefore);

    // A reload over the same tree gives the same rows in the same places.
    std::vector<std::pair<QRect, OutlineItem>> placed;
    f.outline.enumerateAvailableRowViews(
        [&](TableRowView* view, int) { placed.emplace_back(view->geometry(), view->cellView()->objectValue()); });
    f.outline.reloadData();
    EXPECT_EQ(rowsText(f.outline), expected);
    std::vector<std::pair<QRect, OutlineItem>> reloaded;
    f.outline.enumerateAvailableRowViews(
        [&](TableRowView* view, int) { reloaded.emplace_back(view->geometry(), view->cellView()->objectValue()); });
    EXPECT_EQ(placed, reloaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutlineViewBatchTest,
                         ::testing::Combine(::testing::ValuesIn(batchCases()), ::testing::Bool()),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + (std::get<1>(info.param) ? "_animated" : "_instant");
                         });

TEST(OutlineViewTest, RowsOpenedInABatchAreThoseAPlainWalkShows)
{
    // A few opened in a batch go in at once, a walk opening many is made at
    // its end; either way the rows are the tree's, with inserts between.
    QStringList projects;
    for (int p = 0; p < 14; ++p)
        projects << QStringLiteral("P%1(a%1(x%1) b%1)").arg(p);
    for (const int opened : {1, 3, 14}) {
        SCOPED_TRACE(opened);
        Fixture f(projects.join(QLatin1Char(' ')), false);
        QStringList expected;
        f.outline.beginUpdates();
        for (int p = 0; p < 14; ++p) {
            const QString name = QStringLiteral("P%1").arg(p);
            expected << name;
            if (p >= opened)
                continue;
            f.outline.expandItem(f.item(qPrintable(name)), false);
            expected << QStringLiteral(".a%1").arg(p) << QStringLiteral(".b%1").arg(p);
            if (p % 2 == 0) {
                // A new last child, told inside the same batch.
                Item* project = f.item(qPrintable(name));
                f.tree.add(project, int(project->children.size()), QStringLiteral("c%1").arg(p));
                f.outline.insertItems({int(project->children.size()) - 1}, project);
                expected << QStringLiteral(".c%1").arg(p);
            }
        }
        f.outline.endUpdates();
        EXPECT_EQ(rowsText(f.outline), expected.join(QLatin1Char(' ')));
        f.outline.viewport()->repaint();
        expectViewsMatchRows(f.outline);
    }
}

TEST(OutlineViewTest, ARestoredExpansionIsOneWalkOverTheRowsItOpens)
{
    using Restored = OutlineView::RestoredExpansion;
    // Opened, closed and left as they are by name; the rest as expandItem
    // and collapseItem would leave them. Many parents, so that the rows are
    // made again once rather than spliced in.
    QStringList text{QStringLiteral("A(a1(x) a2(y)) B(b1(z)) C(c1(w)) D")};
    for (int p = 0; p < 12; ++p)
        text << QStringLiteral("P%1(q%1(r%1))").arg(p);
    const std::set<QString> open{QStringLiteral("A"), QStringLiteral("a2"), QStringLiteral("B")};
    const std::set<QString> left{QStringLiteral("C")};
    for (const bool insideBatch : {false, true}) {
        SCOPED_TRACE(insideBatch);
        Fixture f(text.join(QLatin1Char(' ')), false);
        f.outline.expandItem(f.item("B"));
        f.outline.expandItem(f.item("b1"));
        f.outline.expandItem(f.item("C"));
        f.outline.expandItem(f.item("c1"));
        f.outline.selectRowIndexes({f.row("z")}, false);
        f.tree.expansionLog.clear();
        QStringList asked;
        const auto answer = [&](OutlineItem parent, std::span<const OutlineChildItem> children, std::span<Restored> answers) {
            QStringList level;
            for (size_t i = 0; i < children.size(); ++i) {
                const QString name = f.tree.node(children[i].item)->name;
                level << name + (children[i].expandable ? QStringLiteral("+") : QString());
                EXPECT_EQ(answers[i], Restored::Unchanged);
                if (left.contains(name))
                    continue;
                answers[i] = open.contains(name) || name.startsWith(QLatin1Char('P')) ? Restored::Expanded : Restored::Collapsed;
            }
            asked << (parent ? f.tree.node(parent)->name : QStringLiteral("root")) + QStringLiteral(":") + level.join(QLatin1Char(','));
        };
        if (insideBatch)
            f.outline.beginUpdates();
        f.outline.restoreExpansionBelowItem(nullptr, answer);
        if (insideBatch)
            f.outline.endUpdates();
        // Each shown level once, parents first; nothing below a row that stays collapsed or is left.
        ASSERT_GE(asked.size(), 4);
        EXPECT_EQ(asked.mid(0, 4).join(QLatin1Char(' ')),
                  QStringLiteral("root:A+,B+,C+,D,P0+,P1+,P2+,P3+,P4+,P5+,P6+,P7+,P8+,P9+,P10+,P11+ A:a1+,a2+ a2:y B:b1+"));
        EXPECT_EQ(asked.size(), 4 + 12 * 1);
        EXPECT_EQ(f.tree.expansionLog.mid(0, 6).join(QLatin1Char(';')),
                  QStringLiteral("will expand A;did expand A;will expand a2;did expand a2;will collapse b1;did collapse b1"));
        QString expected = QStringLiteral("A .a1 .a2 ..y B .b1 C .c1 ..w D");
        for (int p = 0; p < 12; ++p)
            expected += QStringLiteral(" P%1 .q%1").arg(p);
        EXPECT_EQ(rowsText(f.outline), expected);
        // The selection hidden by the collapse went, as collapseItem takes it.
        EXPECT_TRUE(f.outline.selectedRowIndexes().empty());
        f.outline.viewport()->repaint();
        expectViewsMatchRows(f.outline);
        // Below one item: its own children only.
        asked.clear();
        f.outline.restoreExpansionBelowItem(f.item("A"), answer);
        EXPECT_EQ(asked.join(QLatin1Char(' ')), QStringLiteral("A:a1+,a2+ a2:y"));
        EXPECT_FALSE(f.outline.isItemExpanded(f.item("a1")));
    }
}

TEST(OutlineViewTest, NestedBatchesLayOutOnceAtTheOutermostEnd)
{
    Fixture f(QStringLiteral("A B"));
    const int requestsBefore = f.tree.viewRequests;
    // Deeper than any small counter: ten levels.
    for (int level = 0; level < 10; ++level)
        f.outline.beginUpdates();
    for (int i = 0; i < 5; ++i) {
        f.tree.add(f.tree.root.get(), 0, QStringLiteral("X%1").arg(i));
        f.outline.insertItems({0}, nullptr, TableViewAnimation::Fade);
        f.outline.endUpdates();
    }
    // Rows answer at once; no view is made before the outermost end.
    EXPECT_EQ(rowsText(f.outline), QStringLiteral("X4 X3 X2 X1 X0 A B"));
    EXPECT_EQ(f.outline.rowForItem(f.item("B")), 6);
    EXPECT_TRUE(f.outline.isInBatchUpdate());
    EXPECT_EQ(f.tree.viewRequests, requestsBefore);
    for (int level = 5; level < 10; ++level)
        f.outline.endUpdates();
    EXPECT_FALSE(f.outline.isInBatchUpdate());
    EXPECT_EQ(f.tree.viewRequests, requestsBefore + 5); // one cell per new row, made once
    expectViewsMatchRows(f.outline);
    // An unbalanced end is a programming error; in release builds it changes nothing.
    EXPECT_DEBUG_DEATH(f.outline.endUpdates(), "endUpdates");
    EXPECT_FALSE(f.outline.isInBatchUpdate());
    f.outline.beginUpdates();
    EXPECT_TRUE(f.outline.isInBatchUpdate());
    f.outline.endUpdates();
}

TEST(OutlineViewTest, SelectionFollowsItsItemsThroughChanges)
{
    Fixture f(QStringLiteral("A B C D"));
    f.outline.selectRowIndexes({1, 3}, false); // B, D
    const int changes = f.tree.selectionDidChange;
    f.tree.add(f.tree.root.get(), 0, QStringLiteral("X"));
    f.outline.insertItems({0}, nullptr);
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("B D"));
    EXPECT_EQ(f.outline.selectedRowIndexes(), (IndexSet{2, 4}));
    EXPECT_EQ(f.tree.selectionDidChange, changes); // the same items: no change
    auto d = f.tree.take(f.tree.root.get(), 4);
    f.outline.removeItems({4}, nullptr);
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("B"));
    EXPECT_EQ(f.tree.selectionDidChange, changes + 1);
    expectViewsMatchRows(f.outline);
}

// -- expansion -------------------------------------------------------------------

TEST(OutlineViewTest, DisclosureButtonsExpandAndCollapseAndAltClickDoesAllChildren)
{
    Fixture f(QStringLiteral("A(a1(x1 x2) a2(y1)) B"), false);
    EXPECT_EQ(rowsText(f.outline), QStringLiteral("A B"));
    QAbstractButton* button = f.outline.rowViewAtRow(0, false)->disclosureButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(f.outline.rowViewAtRow(1, false)->disclosureButton(), nullptr); // B cannot expand

    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(rowsText(f.outline), QStringLiteral("A .a1 .a2 B"));
    EXPECT_EQ(f.tree.expansionLog, (QStringList{"will expand A", "did expand A"}));
    EXPECT_TRUE(f.outline.selectedRowIndexes().empty()); // the triangle does not select
    expectViewsMatchRows(f.outline);

    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(rowsText(f.outline), QStringLiteral("A B"));

    // Alt-click: the item and all its descendants.
    f.tree.expansionLog.clear();
    QTest::mouseClick(button, Qt::LeftButton, Qt::AltModifier, button->rect().center());
    EXPECT_EQ(rowsText(f.outline), QStringLiteral("A .a1 ..x1 ..x2 .a2 ..y1 B"));
    EXPECT_EQ(f.tree.expansionLog, (QStringList{"will expand A", "will expand a1", "will expand a2", "did expand A",
                                                "did expand a1", "did expand a2"}));
    expectViewsMatchRows(f.outline);
    QTest::mouseClick(button, Qt::LeftButton, Qt::AltModifier, button->rect().center());
    EXPECT_EQ(rowsText(f.outline), QStringLiteral("A B"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(rowsText(f.outline), QStringLiteral("A .a1 .a2 B")); // children came back collapsed

    // The delegate may refuse a person's expansion.
    f.tree.shouldExpand = [](Item* item) { return item->name != QLatin1String("a2"); };
    QAbstractButton* a2 = f.outline.rowViewAtRow(2, false)->disclosureButton();
    QTest::mouseClick(a2, Qt::LeftButton, {}, a2->rect().center());
    EXPECT_EQ(rowsText(f.outline), QStringLiteral("A .a1 .a2 B"));
    EXPECT_FALSE(a2->isChecked());
}

TEST(OutlineViewTest, CollapsingTheParentOfASelectedRowSelectsTheParent)
{
    Fixture f(QStringLiteral("A(a1 a2) B"));
    f.outline.selectRowIndexes({2}, false); // a2
    const int changes = f.tree.selectionDidChange;
    QAbstractButton* button = f.outline.rowViewAtRow(0, false)->disclosureButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(rowsText(f.outline), QStringLiteral("A B"));
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("A"));
    EXPECT_EQ(f.tree.selectionDidChange, changes + 1);
    // Done by the program, the hidden row just leaves the selection.
    f.outline.expandItem(f.item("A"));
    f.outline.selectRowIndexes({1}, false);
    f.outline.collapseItem(f.item("A"));
    EXPECT_TRUE(f.outline.selectedRowIndexes().empty());
}

TEST(OutlineViewTest, ReloadKeepsTheExpansionOfTheSameItemsAndAsksForNewChildren)
{
    Fixture f(QStringLiteral("A(a1(x) a2) B(b1)"));
    f.outline.collapseItem(f.item("B"));
    f.tree.add(f.item("a1"), 1, QStringLiteral("y"));
    f.tree.add(f.tree.root.get(), 2, QStringLiteral("C(c1)"));
    f.outline.reloadData();
    EXPECT_EQ(rowsText(f.outline), QStringLiteral("A .a1 ..x ..y .a2 B C"));
    // reloadItem with children asks for one subtree again.
    f.tree.add(f.item("A"), 0, QStringLiteral("a0"));
    f.outline.reloadItem(f.item("A"), true);
    EXPECT_EQ(rowsText(f.outline), QStringLiteral("A .a0 .a1 ..x ..y .a2 B C"));
    // Without children it refreshes the row itself: its height and its cell.
    f.item("a0")->height = 30;
    f.outline.reloadItem(f.item("a0"));
    EXPECT_EQ(f.outline.rectOfRow(1).height(), 30);
    expectViewsMatchRows(f.outline);
}

TEST(OutlineViewTest, LeftAndRightKeysExpandCollapseAndWalkTheTree)
{
    Fixture f(QStringLiteral("A(a1(x) a2) B"), false);
    f.outline.setFocus();
    f.outline.selectRowIndexes({0}, false);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* rows;
        const char* selected;
    };
    const Step steps[] = {
        {Qt::Key_Right, {}, "A .a1 .a2 B", "A"},             // expands
        {Qt::Key_Right, {}, "A .a1 .a2 B", "a1"},            // to the first child
        {Qt::Key_Right, {}, "A .a1 ..x .a2 B", "a1"},        // expands a1
        {Qt::Key_Left, {}, "A .a1 .a2 B", "a1"},             // collapses a1
        {Qt::Key_Left, {}, "A .a1 .a2 B", "A"},              // to the parent
        {Qt::Key_Left, {}, "A B", "A"},                      // collapses A
        {Qt::Key_Right, Qt::AltModifier, "A .a1 ..x .a2 B", "A"}, // Alt: everything below
        {Qt::Key_Left, Qt::AltModifier, "A B", "A"},
        {Qt::Key_Right, {}, "A .a1 .a2 B", "A"},             // a1 came back collapsed
    };
    for (const Step& step : steps) {
        QTest::keyClick(&f.outline, step.key, step.modifiers);
        EXPECT_EQ(rowsText(f.outline), QString::fromLatin1(step.rows)) << QTest::toString(step.key);
        EXPECT_EQ(selectedNames(f.outline), QString::fromLatin1(step.selected)) << QTest::toString(step.key);
    }
    expectViewsMatchRows(f.outline);
}

TEST(OutlineViewTest, UserExpansionAnimatesAndEndsWhereItBelongs)
{
    Fixture f(QStringLiteral("A(a1 a2 a3) ") + flatNames(30), false);
    f.outline.setAnimationsEnabled(true);
    QAbstractButton* button = f.outline.rowViewAtRow(0, false)->disclosureButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(f.outline.isAnimating());
    // Halfway, the rows below A are on their way down, the new ones fading in.
    TableRowView* n0 = f.outline.rowViewAtRow(4, false);
    ASSERT_NE(n0, nullptr);
    EXPECT_LT(n0->y(), f.outline.rectOfRow(4).top());
    EXPECT_NE(f.outline.rowViewAtRow(1, false)->graphicsEffect(), nullptr);
    // A scroll ends the animation at once with every row in its place.
    f.outline.verticalScrollBar()->setValue(10);
    EXPECT_FALSE(f.outline.isAnimating());
    expectViewsMatchRows(f.outline);
    // Collapsing again runs to its end by itself.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(test::runUntil([&] { return !f.outline.isAnimating(); }, 2000));
    EXPECT_EQ(rowsText(f.outline).left(4), QStringLiteral("A n0"));
    expectViewsMatchRows(f.outline);
}

// -- selection ---------------------------------------------------------------------

namespace {

struct SelectionStep {
    const char* what;
    std::function<void(Fixture&)> act;
    const char* selected;
    int shownRow; // a row that must be in view afterwards, or -1
};

} // namespace

TEST(OutlineViewTest, MouseAndKeyboardSelectAsOnTheDesktop)
{
    Fixture f(flatNames(100));
    f.outline.setFocus();
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        return [k, m](Fixture& fx) { QTest::keyClick(&fx.outline, k, m); };
    };
    auto click = [](int row, Qt::KeyboardModifiers m = {}) {
        return [row, m](Fixture& fx) { clickRow(fx.outline, row, m); };
    };
    const SelectionStep steps[] = {
        {"click", click(2), "n2", 2},
        {"ctrl-click adds", click(4, ctrl), "n2 n4", 4},
        {"ctrl-click again removes", click(2, ctrl), "n4", -1},
        {"shift-click extends from the anchor", click(7, shift), "n2 n3 n4 n5 n6 n7", -1},
        {"shift-click the other way", click(1, shift), "n1 n2", -1},
        {"ctrl-shift-click adds a range", click(9, ctrl | shift), "n1 n2 n3 n4 n5 n6 n7 n8 n9", -1},
        {"down from the lead", key(Qt::Key_Down), "n10", 10},
        {"shift-down extends", key(Qt::Key_Down, shift), "n10 n11", 11},
        {"shift-down again", key(Qt::Key_Down, shift), "n10 n11 n12", 12},
        {"shift-up shrinks", key(Qt::Key_Up, shift), "n10 n11", 11},
        {"up", key(Qt::Key_Up), "n10", 10},
        {"home", key(Qt::Key_Home), "n0", 0},
        {"up at the top stays", key(Qt::Key_Up), "n0", 0},
        {"page down: one page further", key(Qt::Key_PageDown), "n20", 20},
        {"shift-page up extends back", key(Qt::Key_PageUp, shift),
         "n0 n1 n2 n3 n4 n5 n6 n7 n8 n9 n10 n11 n12 n13 n14 n15 n16 n17 n18 n19 n20", 0},
        {"end", key(Qt::Key_End), "n99", 99},
        {"page up from the end", key(Qt::Key_PageUp), "n79", 79},
        {"shift-home takes everything up to the top", key(Qt::Key_Home, shift), nullptr, 0},
    };
    for (const SelectionStep& step : steps) {
        step.act(f);
        if (step.selected) {
            EXPECT_EQ(selectedNames(f.outline), QString::fromLatin1(step.selected)) << step.what;
        }
        if (step.shownRow >= 0) {
            EXPECT_TRUE(f.outline.visibleRect().contains(f.outline.rectOfRow(step.shownRow))) << step.what;
        }
    }
    EXPECT_EQ(f.outline.numberOfSelectedRows(), 80);
    expectViewsMatchRows(f.outline);
}

TEST(OutlineViewTest, ClicksOnEmptySpaceAndTheDelegatesSelectionHooks)
{
    Fixture f(QStringLiteral("a b locked c d"));
    f.outline.setFocus();
    f.tree.shouldSelect = [](Item* item) { return item->name != QLatin1String("locked"); };
    clickRow(f.outline, 1);
    EXPECT_EQ(f.tree.selectionDidChange, 1);
    EXPECT_EQ(f.tree.selectionIsChanging, 1); // the press, before the release ends it
    // A row the delegate will not select stays out, by click and by arrow key.
    clickRow(f.outline, 2);
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("b"));
    QTest::keyClick(&f.outline, Qt::Key_Down);
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("c"));
    EXPECT_EQ(f.tree.selectionDidChange, 2);
    // The proposed selection may be rewritten.
    f.tree.proposed = [](const IndexSet& p) {
        IndexSet limited;
        for (int r : p)
            if (limited.size() < 2)
                limited.insert(r);
        return limited;
    };
    clickRow(f.outline, 0, Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("a b"));
    // Clicking below the last row deselects, unless an empty selection is not allowed.
    f.tree.proposed = nullptr;
    auto [viewport, pos] = std::make_pair(f.outline.viewport(), QPoint(50, 400));
    f.outline.setAllowsEmptySelection(false);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pos);
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("a b"));
    f.outline.setAllowsEmptySelection(true);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pos);
    EXPECT_EQ(selectedNames(f.outline), QString());
    // A delegate that says the selection may not change holds it still.
    f.tree.selectionShouldChange = false;
    clickRow(f.outline, 3);
    QTest::keyClick(&f.outline, Qt::Key_End);
    EXPECT_EQ(selectedNames(f.outline), QString());
    // Programmatic selection does not ask, but tells.
    const int changes = f.tree.selectionDidChange;
    f.outline.selectRowIndexes({2}, false);
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("locked"));
    EXPECT_EQ(f.tree.selectionDidChange, changes + 1);
}

TEST(OutlineViewTest, DragSelectsARangeAndTellsThatTheSelectionIsChanging)
{
    Fixture f(flatNames(10));
    auto [target, pos] = targetForRow(f.outline, 1);
    QTest::mousePress(target, Qt::LeftButton, {}, pos);
    QWidget* viewport = f.outline.viewport();
    const QPoint start = target->mapTo(viewport, pos);
    for (int row : {2, 3, 4})
        QTest::mouseMove(viewport, QPoint(start.x(), f.outline.rectOfRow(row).center().y()));
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("n1 n2 n3 n4"));
    EXPECT_EQ(f.tree.selectionIsChanging, 4);
    EXPECT_EQ(f.tree.selectionDidChange, 0);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(start.x(), f.outline.rectOfRow(4).center().y()));
    EXPECT_EQ(f.tree.selectionDidChange, 1);
    // A press on a row of a multiple selection keeps it until the release.
    auto [t2, p2] = targetForRow(f.outline, 2);
    QTest::mousePress(t2, Qt::LeftButton, {}, p2);
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("n1 n2 n3 n4"));
    QTest::mouseRelease(t2, Qt::LeftButton, {}, p2);
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("n2"));
}

TEST(OutlineViewTest, DoubleClickTellsTheDelegateWithTheClickedRow)
{
    Fixture f(flatNames(5));
    auto [target, pos] = targetForRow(f.outline, 3);
    // As the window system sends it: a click, then the second press as a double click and its release.
    QTest::mouseClick(target, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(target, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(target, Qt::LeftButton, {}, pos);
    EXPECT_EQ(f.tree.doubleClicks, std::vector<int>{3});
    EXPECT_EQ(f.tree.clickedRowAtDoubleClick, 3);
    EXPECT_EQ(f.outline.clickedRow(), -1);
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("n3"));
}

TEST(OutlineViewTest, TypeSelectIsOffUntilAllowed)
{
    Fixture f(QStringLiteral("apple banana blueberry cherry"));
    f.outline.setFocus();
    QTest::keyClicks(&f.outline, QStringLiteral("bl"));
    EXPECT_TRUE(f.outline.selectedRowIndexes().empty());
    f.outline.setAllowsTypeSelect(true);
    QTest::keyClicks(&f.outline, QStringLiteral("bl"));
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("blueberry"));
}

TEST(OutlineViewTest, SelectAllIsAnActionOfTheResponderChain)
{
    Fixture f(QStringLiteral("a b c"));
    struct Item : UserInterfaceItem {
        QString name;
        QString action() const override { return name; }
        int tag() const override { return 0; }
    };
    Item selectAll;
    selectAll.name = QStringLiteral("selectAll:");
    Item deselectAll;
    deselectAll.name = QStringLiteral("deselectAll:");
    EXPECT_TRUE(f.outline.validateUserInterfaceItem(&selectAll));
    EXPECT_TRUE(f.outline.validateUserInterfaceItem(&deselectAll));
    EXPECT_TRUE(f.outline.tryToPerform(QStringLiteral("selectAll:"), nullptr));
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("a b c"));
    // The actions are a person's: the delegate's hooks have their say.
    f.tree.selectionShouldChange = false;
    EXPECT_TRUE(f.outline.tryToPerform(QStringLiteral("deselectAll:"), nullptr));
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("a b c"));
    f.tree.selectionShouldChange = true;
    f.outline.setAllowsEmptySelection(false);
    EXPECT_FALSE(f.outline.validateUserInterfaceItem(&deselectAll));
    f.outline.setAllowsEmptySelection(true);
    EXPECT_TRUE(f.outline.tryToPerform(QStringLiteral("deselectAll:"), nullptr));
    EXPECT_EQ(selectedNames(f.outline), QString());
    f.outline.selectAll();
    f.outline.setAllowsMultipleSelection(false);
    EXPECT_FALSE(f.outline.validateUserInterfaceItem(&selectAll));
    f.outline.setFocus();
    QTest::keyClick(&f.outline, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("a b c")); // nothing more to do for one row at a time
}

TEST(OutlineViewTest, SelectedRowsAreEmphasisedWhileTheOutlineHasTheFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    Tree tree(QStringLiteral("a b c"));
    auto* outline = new OutlineView;
    outline->setDelegate(&tree);
    outline->setDataSource(&tree);
    auto* field = new QLineEdit;
    layout->addWidget(outline);
    layout->addWidget(field);
    window.resize(300, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    outline->selectRowIndexes({1}, false);
    outline->setFocus();
    ASSERT_TRUE(test::runUntil([&] { return outline->hasFocus(); }));
    TableRowView* row = outline->rowViewAtRow(1, false);
    EXPECT_TRUE(row->isEmphasized());
    EXPECT_TRUE(row->cellView()->isBackgroundEmphasized());
    EXPECT_FALSE(outline->rowViewAtRow(0, false)->cellView()->isBackgroundEmphasized());
    const QColor focused = row->selectionColor();
    EXPECT_EQ(focused, row->palette().color(QPalette::Active, QPalette::Highlight));
    field->setFocus();
    ASSERT_TRUE(test::runUntil([&] { return field->hasFocus(); }));
    EXPECT_FALSE(row->isEmphasized());
    EXPECT_FALSE(row->cellView()->isBackgroundEmphasized());
    EXPECT_NE(row->selectionColor(), focused);
    // What is painted follows: the selected row's middle shows the colour.
    const QImage image = row->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() / 2).rgb(), row->selectionColor().rgb());
}

// -- scrolling ----------------------------------------------------------------------

TEST(OutlineViewTest, ScrollingPostsLiveScrollAndBoundsNotifications)
{
    Fixture f(flatNames(200));
    QStringList posted;
    std::vector<ObservationToken> tokens;
    for (const QString& name : {ScrollViewWillStartLiveScrollNotification, ScrollViewDidEndLiveScrollNotification,
                                ViewBoundsDidChangeNotification})
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(
            name, &f.outline, [&posted, name](const Notification&) { posted << name; }));
    QScrollBar* bar = f.outline.verticalScrollBar();
    bar->setSliderDown(true);
    EXPECT_TRUE(f.outline.isLiveScrolling());
    bar->setValue(240);
    bar->setSliderDown(false);
    EXPECT_FALSE(f.outline.isLiveScrolling());
    EXPECT_EQ(posted, (QStringList{ScrollViewWillStartLiveScrollNotification, ViewBoundsDidChangeNotification,
                                   ScrollViewDidEndLiveScrollNotification}));
    EXPECT_EQ(f.outline.visibleRect().top(), 240);
    EXPECT_EQ(f.outline.rowsInRect(f.outline.visibleRect()), std::make_pair(10, 20));
    f.outline.scrollToPoint(QPoint(0, 24 * 50 + 5));
    EXPECT_EQ(f.outline.rowAtPoint(f.outline.visibleRect().topLeft()), 50);
    f.outline.scrollRowToVisible(3);
    EXPECT_EQ(f.outline.visibleRect().top(), 72);
    f.outline.scrollRowToVisible(199);
    EXPECT_EQ(f.outline.visibleRect().bottom(), 200 * 24 - 1);
    expectViewsMatchRows(f.outline);
}

// -- subclasses ----------------------------------------------------------------------

namespace {

class OwnButton : public QAbstractButton {
public:
    void paintEvent(QPaintEvent*) override {}
};

class IndentedOutline : public OutlineView {
public:
    QAbstractButton* makeDisclosureButton() override
    {
        ++buttonsMade;
        return new OwnButton;
    }
    QRect frameOfCellAtRow(int row) const override
    {
        const QRect frame = OutlineView::frameOfCellAtRow(row);
        return frame.adjusted(10, 2, 0, -2);
    }
    void didAddRowView(TableRowView* rowView, int row) override
    {
        added << row;
        OutlineView::didAddRowView(rowView, row);
    }
    int buttonsMade = 0;
    QList<int> added;
};

} // namespace

TEST(OutlineViewTest, SubclassesMakeTheirOwnButtonsAndFrames)
{
    Tree tree(QStringLiteral("A(a1) B"));
    IndentedOutline outline;
    outline.setAnimationsEnabled(false);
    outline.resize(300, 200);
    outline.setDelegate(&tree);
    outline.setDataSource(&tree);
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
    EXPECT_EQ(outline.added, (QList<int>{0, 1}));
    EXPECT_EQ(outline.buttonsMade, 1);
    QAbstractButton* button = outline.rowViewAtRow(0, false)->disclosureButton();
    ASSERT_NE(dynamic_cast<OwnButton*>(button), nullptr);
    EXPECT_EQ(outline.rowViewAtRow(0, false)->cellView()->geometry(), QRect(26, 2, outline.viewport()->width() - 26, 20));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(rowsText(outline), QStringLiteral("A .a1 B"));
    EXPECT_EQ(tree.rowViewsAdded, 3);
    expectViewsMatchRows(outline);
}

// -- accessibility ---------------------------------------------------------------------

TEST(OutlineViewTest, AccessibilityShowsRowsWithNamesLevelsAndStates)
{
    Fixture f(QStringLiteral("Inbox Projects(Home(Paint) Work) Tags"), false);
    f.outline.expandItem(f.item("Projects"));
    f.outline.selectRowIndexes({1}, false);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&f.outline);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Tree);
    ASSERT_EQ(iface->childCount(), 5);
    struct Expected {
        const char* name;
        int level;
        bool expandable;
        bool expanded;
        bool selected;
    };
    const Expected expected[] = {{"Inbox", 0, false, false, false},
                                 {"Projects", 0, true, true, true},
                                 {"Home", 1, true, false, false},
                                 {"Work", 1, false, false, false},
                                 {"Tags", 0, false, false, false}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].name);
        QAccessibleInterface* row = iface->child(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::TreeItem);
        EXPECT_EQ(row->text(QAccessible::Name), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(static_cast<OutlineRowAccessible*>(row)->level(), expected[i].level);
        EXPECT_EQ(bool(row->state().expandable), expected[i].expandable);
        EXPECT_EQ(bool(row->state().expanded), expected[i].expanded);
        EXPECT_EQ(bool(row->state().collapsed), expected[i].expandable && !expected[i].expanded);
        EXPECT_EQ(bool(row->state().selected), expected[i].selected);
        EXPECT_EQ(row->parent(), iface);
        EXPECT_EQ(iface->indexOfChild(row), i);
    }
    // The toggle action expands like the triangle; the rows follow.
    QAccessibleInterface* home = iface->child(2);
    ASSERT_NE(home->actionInterface(), nullptr);
    EXPECT_TRUE(home->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    home->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(iface->childCount(), 6);
    EXPECT_EQ(iface->child(3)->text(QAccessible::Name), QStringLiteral("Paint"));
    EXPECT_EQ(static_cast<OutlineRowAccessible*>(iface->child(3))->level(), 2);
    Fixture big(flatNames(300));
    QAccessibleInterface* bigIface = QAccessible::queryAccessibleInterface(&big.outline);
    EXPECT_EQ(bigIface->childCount(), 300);
    EXPECT_EQ(home->text(QAccessible::Name), QStringLiteral("Home")); // still row 2
    // The names of rows without a view come from a cell lent for the
    // question: reading them all makes neither row views nor many cells.
    const int views = countRowViews(big.outline);
    const int cells = big.tree.cellsMade;
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(bigIface->child(i)->text(QAccessible::Name), QStringLiteral("n%1").arg(i));
    EXPECT_EQ(countRowViews(big.outline), views);
    EXPECT_LE(big.tree.cellsMade, cells + 1);
    EXPECT_TRUE(bigIface->child(250)->state().offscreen);
    EXPECT_FALSE(bigIface->child(2)->state().offscreen);
    const QRect rowRect = bigIface->child(1)->rect();
    EXPECT_EQ(bigIface->childAt(rowRect.center().x(), rowRect.center().y()), bigIface->child(1));
}

// -- random edits -------------------------------------------------------------------

namespace {

// The rows the tree gives when exactly the items the outline reports
// expanded are expanded.
void appendReferenceRows(const OutlineView& outline, Item* parent, int level, QStringList& out)
{
    for (auto& child : parent->children) {
        out << QString(level, QLatin1Char('.')) + child->name;
        if (outline.isItemExpanded(child.get()))
            appendReferenceRows(outline, child.get(), level + 1, out);
    }
}

void collectItems(Item* parent, std::vector<Item*>& out)
{
    for (auto& child : parent->children) {
        out.push_back(child.get());
        collectItems(child.get(), out);
    }
}

bool isWithin(const Item* item, const Item* ancestor)
{
    for (const Item* i = item; i; i = i->parent)
        if (i == ancestor)
            return true;
    return false;
}

} // namespace

class OutlineViewRandomEditTest : public ::testing::TestWithParam<bool> {};

// Random inserts, removals, moves, expansions and batches of them, as a
// controller sends them after changing its tree: after every step the rows
// are those of the tree, the heights add up, and the widgets show the rows.
TEST_P(OutlineViewRandomEditTest, RowsAlwaysMatchTheTree)
{
    Fixture f(QStringLiteral("A(a1 a2(x y) a3) B(b1) C D(d1(e1(f1)))"));
    f.outline.setAnimationsEnabled(GetParam());
    f.outline.resize(300, 240);
    std::mt19937 random(20240611);
    auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    int made = 0;
    int batchDepth = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        std::vector<Item*> items;
        collectItems(f.tree.root.get(), items);
        const int op = items.size() < 4 ? 0 : pick(10);
        std::unique_ptr<Item> removed;
        if (op <= 3) { // insert a leaf anywhere
            Item* parent = items.empty() || pick(3) == 0 ? f.tree.root.get() : items[size_t(pick(int(items.size())))];
            const bool hadChildren = !parent->children.empty();
            const int index = pick(int(parent->children.size()) + 1);
            Item* added = f.tree.add(parent, index, QStringLiteral("r%1").arg(made++));
            added->height = 16 + pick(3) * 8;
            f.outline.insertItems({index}, Tree::itemOf(parent), TableViewAnimation::Fade);
            if (!hadChildren && parent->parent)
                f.outline.reloadItem(parent); // it can expand now
        } else if (op == 4) { // remove an item with its subtree
            Item* item = items[size_t(pick(int(items.size())))];
            Item* parent = item->parent;
            const int index = item->indexInParent();
            removed = f.tree.take(parent, index);
            f.outline.removeItems({index}, Tree::itemOf(parent), TableViewAnimation::Fade);
            if (parent->children.empty() && parent->parent)
                f.outline.reloadItem(parent);
        } else if (op == 5) { // move an item to another place outside itself
            Item* item = items[size_t(pick(int(items.size())))];
            std::vector<Item*> targets{f.tree.root.get()};
            for (Item* candidate : items)
                if (!isWithin(candidate, item))
                    targets.push_back(candidate);
            Item* to = targets[size_t(pick(int(targets.size())))];
            Item* from = item->parent;
            const int fromIndex = item->indexInParent();
            auto moving = f.tree.take(from, fromIndex);
            const int toIndex = pick(int(to->children.size()) + 1);
            moving->parent = to;
            to->children.insert(to->children.begin() + toIndex, std::move(moving));
            f.outline.moveItem(fromIndex, Tree::itemOf(from), toIndex, Tree::itemOf(to));
        } else if (op <= 7) { // expand or collapse, sometimes with all children
            Item* item = items[size_t(pick(int(items.size())))];
            if (f.outline.isItemExpanded(item))
                f.outline.collapseItem(item, pick(2) == 0);
            else
                f.outline.expandItem(item, pick(2) == 0);
        } else if (op == 8) { // open or close a batch
            if (batchDepth < 3 && pick(2) == 0) {
                f.outline.beginUpdates();
                ++batchDepth;
            } else if (batchDepth > 0) {
                f.outline.endUpdates();
                --batchDepth;
            }
        } else { // select a few rows and scroll
            if (f.outline.numberOfRows() > 0) {
                f.outline.selectRowIndexes({pick(f.outline.numberOfRows())}, pick(2) == 0);
                f.outline.scrollRowToVisible(pick(f.outline.numberOfRows()));
            }
        }
        removed.reset();

        QStringList reference;
        appendReferenceRows(f.outline, f.tree.root.get(), 0, reference);
        ASSERT_EQ(rowsText(f.outline), reference.join(QLatin1Char(' ')));
        if (batchDepth > 0)
            continue;
        f.outline.finishAnimations();
        int y = 0;
        for (int row = 0; row < f.outline.numberOfRows(); ++row) {
            Item* item = static_cast<Item*>(f.outline.itemAtRow(row));
            const QRect rect = f.outline.rectOfRow(row);
            ASSERT_EQ(rect.top(), y) << "row " << row;
            ASSERT_EQ(rect.height(), item->height > 0 ? item->height : 24) << "row " << row;
            ASSERT_EQ(f.outline.rowAtPoint(QPoint(1, y)), row);
            y += rect.height();
        }
        for (int row : f.outline.selectedRowIndexes())
            ASSERT_LT(row, f.outline.numberOfRows());
        if (step % 10 == 0)
            expectViewsMatchRows(f.outline);
        if (::testing::Test::HasFailure())
            return;
    }
    while (batchDepth-- > 0)
        f.outline.endUpdates();
    f.outline.finishAnimations();
    expectViewsMatchRows(f.outline);
    EXPECT_LE(countRowViews(f.outline), 240 / 16 + 5);
}

INSTANTIATE_TEST_SUITE_P(Animation, OutlineViewRandomEditTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "animated" : "instant"); });

// -- painting --------------------------------------------------------------------

TEST(OutlineViewTest, TheViewportShowsWhatIsBehindItOnlyThroughAClearBase)
{
    // An opaque base spares the window's background under the rows; a base
    // that lets it through must still have it painted there, after any
    // change of the palette.
    Tree tree(QString{});
    QWidget window;
    window.resize(200, 200);
    QPalette red = window.palette();
    red.setColor(QPalette::Window, QColor(200, 0, 0));
    window.setPalette(red);
    window.setAutoFillBackground(true);
    auto* outline = new OutlineView(&window);
    outline->setGeometry(0, 0, 200, 200);
    outline->setDataSource(&tree);
    outline->setDelegate(&tree);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const struct {
        const char* what;
        QColor base;
        QColor shown;
    } cases[] = {
        {"opaque", QColor(0, 0, 200), QColor(0, 0, 200)},
        {"half clear", QColor(0, 0, 200, 128), QColor(99, 0, 100)},
        {"opaque again", QColor(0, 200, 0), QColor(0, 200, 0)},
    };
    for (const auto& c : cases) {
        QPalette p = outline->palette();
        p.setColor(QPalette::Base, c.base);
        outline->setPalette(p);
        const QImage image = window.grab().toImage();
        const QColor pixel = image.pixelColor(100, 100);
        EXPECT_NEAR(pixel.red(), c.shown.red(), 2) << c.what;
        EXPECT_NEAR(pixel.green(), c.shown.green(), 2) << c.what;
        EXPECT_NEAR(pixel.blue(), c.shown.blue(), 2) << c.what;
        EXPECT_EQ(pixel.alpha(), 255) << c.what;
    }
}
