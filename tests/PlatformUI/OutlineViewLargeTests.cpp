// The outline at sizes where the cheap paths take over: expansions inside a
// batch make the rows once at its end, rows beyond the first couple of
// thousand are measured when a geometry question or the idle time reaches
// them, and the item map stays right through many insertions and removals.
// Each case checks the cheap path against what the plain one gives.

#include "OutlineTestTree.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/DisplayHook.h"
#include "PlatformUI/OutlineView.h"
#include "PlatformUI/TestSupport.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;
using namespace outlinetest;

namespace {

// `parents` parents of `children` children each, some of whose children
// have two children of their own.
QString nestedTree(int parents, int children)
{
    QStringList top;
    for (int p = 0; p < parents; ++p) {
        QStringList below;
        for (int c = 0; c < children; ++c) {
            const QString name = QStringLiteral("c%1_%2").arg(p).arg(c);
            below << (c % 3 == 0 ? QStringLiteral("%1(%1a %1b)").arg(name) : name);
        }
        top << QStringLiteral("p%1(%2)").arg(p).arg(below.join(QLatin1Char(' ')));
    }
    return top.join(QLatin1Char(' '));
}

// Every item whose name ends in 7 40 pixels high (the others keep theirs).
void makeEverySeventhRowTall(Item* item)
{
    if (item->name.endsWith(QLatin1Char('7')))
        item->height = 40;
    for (auto& child : item->children)
        makeEverySeventhRowTall(child.get());
}

struct Shown {
    explicit Shown(const QString& text) : tree(text)
    {
        outline.setAnimationsEnabled(false);
        outline.resize(300, 480);
        outline.setDelegate(&tree);
        outline.setDataSource(&tree);
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (int r = 0; r < outline.numberOfRows(); ++r)
            names << static_cast<Item*>(outline.itemAtRow(r))->name;
        return names;
    }
    std::vector<int> levels() const
    {
        std::vector<int> out;
        for (int r = 0; r < outline.numberOfRows(); ++r)
            out.push_back(outline.levelForRow(r));
        return out;
    }
    Tree tree;
    OutlineView outline;
};

// Expands every parent, and every third child, one item at a time, as a
// controller restoring expansion does.
void expandOneByOne(Shown& s)
{
    for (int r = 0; r < int(s.tree.root->children.size()); ++r) {
        Item* parent = s.tree.root->children[size_t(r)].get();
        s.outline.expandItem(parent);
        for (auto& child : parent->children)
            if (!child->children.empty())
                s.outline.expandItem(child.get());
    }
}

} // namespace

TEST(OutlineViewLargeTest, ExpansionsInABatchGiveTheRowsOfExpansionsOneByOne)
{
    const QString text = nestedTree(30, 12);
    Shown plain(text);
    expandOneByOne(plain);

    Shown batched(text);
    batched.outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&batched.outline));
    batched.outline.beginUpdates();
    expandOneByOne(batched);
    // Rows asked for inside the batch are already the expanded ones.
    Item* firstChild = batched.tree.find(QStringLiteral("c0_0"));
    EXPECT_EQ(batched.outline.rowForItem(firstChild), 1);
    EXPECT_EQ(static_cast<Item*>(batched.outline.itemAtRow(2))->name, QStringLiteral("c0_0a"));
    // More expansions after that question, and one collapse, in the same batch.
    batched.outline.collapseItem(batched.tree.find(QStringLiteral("c0_3")));
    batched.outline.expandItem(batched.tree.find(QStringLiteral("c0_3")));
    batched.outline.endUpdates();

    EXPECT_EQ(batched.rowNames(), plain.rowNames());
    EXPECT_EQ(batched.levels(), plain.levels());
    EXPECT_EQ(batched.outline.numberOfRows(), 30 * (1 + 12 + 4 * 2));
    for (int r : {0, 1, 2, 100, batched.outline.numberOfRows() - 1})
        EXPECT_EQ(batched.outline.rectOfRow(r), plain.outline.rectOfRow(r)) << r;
    // Each row was measured once, when the geometry questions reached it:
    // none for the batch, and none twice (the two rows that left and came
    // back had not been reached before they left).
    for (const auto& [name, count] : batched.tree.heightRequests)
        EXPECT_EQ(count, 1) << name.toStdString();
    EXPECT_EQ(int(batched.tree.heightRequests.size()), batched.outline.numberOfRows());
    expectViewsMatchRows(batched.outline);
}

TEST(OutlineViewLargeTest, ManyRowsAreMeasuredWhenReachedWithExactGeometry)
{
    // 6,300 rows, every seventh 40 pixels high (the others the row height, 24).
    const QString text = nestedTree(300, 20);
    Shown s(text);
    makeEverySeventhRowTall(s.tree.root.get());
    s.outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.outline));
    s.tree.heightRequests.clear();
    s.outline.expandItem(nullptr, true);
    const int rows = s.outline.numberOfRows();
    ASSERT_EQ(rows, 300 * (1 + 20 + 7 * 2));

    // The first layout measured the rows in view, not all of them.
    int asked = 0;
    for (const auto& [name, count] : s.tree.heightRequests)
        asked += count;
    EXPECT_GT(asked, 0);
    EXPECT_LT(asked, 200);
    expectViewsMatchRows(s.outline);

    std::vector<int> heights;
    std::int64_t total = 0;
    for (int r = 0; r < rows; ++r) {
        const int h = static_cast<Item*>(s.outline.itemAtRow(r))->height;
        heights.push_back(h > 0 ? h : 24);
        total += heights.back();
    }
    // A far row's place counts the real heights of the rows above it.
    std::int64_t y = 0;
    for (int r = 0; r < 4000; ++r)
        y += heights[size_t(r)];
    EXPECT_EQ(s.outline.rectOfRow(4000), QRect(0, int(y), s.outline.viewport()->width(), heights[4000]));
    EXPECT_EQ(s.outline.rowAtPoint(QPoint(5, int(y) + 1)), 4000);

    // The idle measuring finishes the rest: then the scroll range is exact.
    QElapsedTimer clock;
    clock.start();
    QScrollBar* bar = s.outline.verticalScrollBar();
    while (bar->maximum() != total - s.outline.viewport()->height() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(bar->maximum(), total - s.outline.viewport()->height());
    for (const auto& [name, count] : s.tree.heightRequests)
        ASSERT_EQ(count, 1) << name.toStdString();

    // Scrolled to the end, the last row sits at the bottom of the view.
    bar->setValue(bar->maximum());
    expectViewsMatchRows(s.outline);
    EXPECT_EQ(s.outline.rectOfRow(rows - 1).bottom(), int(total) - 1);
    EXPECT_NE(s.outline.rowViewAtRow(rows - 1, false), nullptr);
}

// A page scrolled into rows not measured yet: each row coming into view has
// its view before it is measured (a delegate can measure it with the cell
// that shows it), the rows above the view are measured without one, and the
// views of the page that left are the ones the new page gets.
TEST(OutlineViewLargeTest, RowsComingIntoViewUnmeasuredHaveTheirViewsWhenMeasured)
{
    Shown s(nestedTree(300, 20));
    makeEverySeventhRowTall(s.tree.root.get());
    s.outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.outline));
    s.outline.expandItem(nullptr, true);
    const int rows = s.outline.numberOfRows();
    QScrollBar* bar = s.outline.verticalScrollBar();
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(::testing::Message() << "page " << page);
        const int cellsBefore = s.tree.cellsMade;
        s.tree.heightRequests.clear();
        s.tree.measuredWithView.clear();
        // Ten pages on, past what was measured: no idle slice ran.
        bar->setValue(bar->value() + 10 * bar->pageStep());
        const auto [first, count] = s.outline.rowsInRect(s.outline.visibleRect());
        ASSERT_GT(count, 5);
        for (int r = first; r < first + count; ++r) {
            const QString name = static_cast<Item*>(s.outline.itemAtRow(r))->name;
            EXPECT_EQ(s.tree.heightRequests[name], 1) << name.toStdString();
            EXPECT_TRUE(s.tree.measuredWithView.count(name)) << name.toStdString();
        }
        // The page skipped over was measured, without views.
        const int skipped = s.outline.rowAtPoint(QPoint(5, bar->value() - bar->pageStep()));
        ASSERT_GE(skipped, 0);
        const QString skippedName = static_cast<Item*>(s.outline.itemAtRow(skipped))->name;
        EXPECT_EQ(s.tree.heightRequests[skippedName], 1);
        EXPECT_FALSE(s.tree.measuredWithView.count(skippedName));
        // (A page of shorter rows may need a view or two more.)
        EXPECT_LE(s.tree.cellsMade, cellsBefore + 2);
        expectViewsMatchRows(s.outline);
    }
    // Every row then measured once, the range exact.
    std::int64_t total = 0;
    for (int r = 0; r < rows; ++r) {
        const int h = static_cast<Item*>(s.outline.itemAtRow(r))->height;
        total += h > 0 ? h : 24;
    }
    QElapsedTimer clock;
    clock.start();
    while (bar->maximum() != total - s.outline.viewport()->height() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(bar->maximum(), total - s.outline.viewport()->height());
    expectViewsMatchRows(s.outline);
}

TEST(OutlineViewLargeTest, IdleMeasuringLetsAKeyAndItsFrameGoFirstAndStillMeasuresEveryRow)
{
    installDisplayHook();
    const QString text = nestedTree(300, 20);
    Shown s(text);
    std::int64_t total = 0;
    std::function<void(Item*)> tall = [&](Item* item) {
        if (item != s.tree.root.get()) {
            item->height = item->name.endsWith(QLatin1Char('7')) ? 40 : 0;
            total += item->height ? item->height : 24;
        }
        for (auto& child : item->children)
            tall(child.get());
    };
    tall(s.tree.root.get());
    s.outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.outline));
    s.outline.expandItem(nullptr, true);
    const int rows = s.outline.numberOfRows();
    s.outline.selectRowIndexes({0}, false);
    // Rows measured at least once (a selected row may be asked again).
    auto measured = [&] { return int(s.tree.heightRequests.size()); };
    const int before = measured();
    ASSERT_LT(before, rows) << "idle measuring still has rows to do";

    // A key while the measuring goes on: the turn that handles it and paints
    // its frame, and the rest of that turn, measure nothing more.
    QTest::keyClick(&s.outline, Qt::Key_Down);
    EXPECT_EQ(s.outline.selectedRowIndexes(), (IndexSet{1}));
    s.outline.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(measured(), before) << "the frame's turn belongs to the key";
    ASSERT_TRUE(RunLoop::runUntil([&] { return measured() > before; }, 2000)) << "then the measuring goes on";

    // Keys keep coming, each answered by a frame: the measuring still ends
    // and the scroll range counts every row's height.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; measured() < rows && clock.elapsed() < 10000; ++i) {
        QTest::keyClick(&s.outline, i % 2 ? Qt::Key_Up : Qt::Key_Down);
        s.outline.repaint();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(measured(), rows);
    QScrollBar* bar = s.outline.verticalScrollBar();
    ASSERT_TRUE(RunLoop::runUntil([&] { return bar->maximum() == total - s.outline.viewport()->height(); }, 2000))
        << bar->maximum();
}

TEST(OutlineViewLargeTest, RowsWhoseHeightsAreNoLongerKnownAreMeasuredAgainAsTheyAreReached)
{
    // 6,300 rows, all measured, then every row's height changes (as with a
    // new width) and is reported unknown.
    Shown s(nestedTree(300, 20));
    s.outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.outline));
    s.outline.expandItem(nullptr, true);
    const int rows = s.outline.numberOfRows();
    QScrollBar* bar = s.outline.verticalScrollBar();
    QElapsedTimer clock;
    clock.start();
    while (bar->maximum() != rows * 24 - s.outline.viewport()->height() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(bar->maximum(), rows * 24 - s.outline.viewport()->height());

    std::function<void(Item*)> taller = [&](Item* item) {
        item->height = 30;
        for (auto& child : item->children)
            taller(child.get());
    };
    taller(s.tree.root.get());
    s.tree.heightRequests.clear();
    std::vector<int> all;
    for (int r = rows - 1; r >= 0; --r)
        all.push_back(r);
    s.outline.noteHeightOfRowsNeedMeasuring(all);
    RunLoop::performDisplayIfNeededBlocks();

    // The next layout measured the rows in view only; they stand at their
    // new heights, the rest keep theirs until reached.
    int asked = 0;
    for (const auto& [name, count] : s.tree.heightRequests)
        asked += count;
    EXPECT_GT(asked, 0);
    EXPECT_LT(asked, 200);
    EXPECT_EQ(s.outline.rectOfRow(2), QRect(0, 60, s.outline.viewport()->width(), 30));
    expectViewsMatchRows(s.outline);

    // A far row asked for is measured with every row above it.
    EXPECT_EQ(s.outline.rectOfRow(4000), QRect(0, 4000 * 30, s.outline.viewport()->width(), 30));

    // Between events the rest follows: every row once, the range exact.
    clock.restart();
    while (bar->maximum() != rows * 30 - s.outline.viewport()->height() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(bar->maximum(), rows * 30 - s.outline.viewport()->height());
    for (const auto& [name, count] : s.tree.heightRequests)
        ASSERT_EQ(count, 1) << name.toStdString();
}

TEST(OutlineViewLargeTest, ItemsStayFoundThroughManyInsertionsAndRemovals)
{
    Shown s(QStringLiteral("keep"));
    s.outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.outline));
    Item& root = *s.tree.root;
    std::vector<std::unique_ptr<Item>> taken;
    // 3,000 items in, then every other one out, then 500 more in: the items
    // the outline still has are found at their rows, the removed ones not.
    for (int i = 0; i < 3000; ++i)
        s.tree.add(&root, int(root.children.size()), QStringLiteral("i%1").arg(i));
    s.outline.insertItems([] {
        IndexSet set;
        for (int i = 1; i <= 3000; ++i)
            set.insert(i);
        return set;
    }(), nullptr);
    std::vector<Item*> removed;
    IndexSet odd;
    for (int i = 1; i <= 3000; i += 2)
        odd.insert(i);
    for (auto it = odd.rbegin(); it != odd.rend(); ++it) {
        removed.push_back(root.children[size_t(*it)].get());
        taken.push_back(s.tree.take(&root, *it));
    }
    s.outline.removeItems(odd, nullptr);
    for (int i = 0; i < 500; ++i)
        s.tree.add(&root, 0, QStringLiteral("j%1").arg(i));
    IndexSet front;
    for (int i = 0; i < 500; ++i)
        front.insert(i);
    s.outline.insertItems(front, nullptr);

    ASSERT_EQ(s.outline.numberOfRows(), int(root.children.size()));
    for (int r = 0; r < int(root.children.size()); ++r)
        ASSERT_EQ(s.outline.rowForItem(root.children[size_t(r)].get()), r);
    for (Item* gone : removed)
        ASSERT_EQ(s.outline.rowForItem(gone), -1);
    expectViewsMatchRows(s.outline);
}

TEST(OutlineViewLargeTest, RowsGenerationAndVisibleChildrenFollowTheRows)
{
    Shown s(QStringLiteral("a(a1 a2) b(b1)"));
    s.outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.outline));
    Item* a = s.tree.find(QStringLiteral("a"));
    auto names = [&](OutlineItem parent) {
        QStringList out;
        for (OutlineItem item : s.outline.visibleChildItemsOfItem(parent))
            out << static_cast<Item*>(item)->name;
        return out;
    };
    EXPECT_EQ(names(nullptr), QStringList({"a", "b"}));
    EXPECT_TRUE(names(a).isEmpty()) << "a collapsed row shows no children";

    unsigned long long generation = s.outline.rowsGeneration();
    s.outline.expandItem(a);
    EXPECT_NE(s.outline.rowsGeneration(), generation);
    EXPECT_EQ(names(a), QStringList({"a1", "a2"}));

    // A reload of an item's cell leaves the rows as they were.
    generation = s.outline.rowsGeneration();
    s.outline.reloadItem(a);
    (void)s.outline.numberOfRows();
    EXPECT_EQ(s.outline.rowsGeneration(), generation);

    // A removal changes it; so does a collapse that takes no rows away.
    std::unique_ptr<Item> gone = s.tree.take(a, 1);
    s.outline.removeItems({1}, a);
    EXPECT_NE(s.outline.rowsGeneration(), generation);
    EXPECT_EQ(names(a), QStringList({"a1"}));
    generation = s.outline.rowsGeneration();
    s.outline.collapseItem(a);
    EXPECT_NE(s.outline.rowsGeneration(), generation);
    EXPECT_TRUE(names(a).isEmpty());
}

TEST(OutlineViewLargeTest, RowsMovedOrReplacedInABatchKeepEveryRowRectExact)
{
    // Moves and replacements that keep the row count change heights in place
    // rather than rebuilding the offsets: every row after them must still sit
    // where the heights above it put it.
    QStringList names;
    for (int i = 0; i < 600; ++i)
        names << QStringLiteral("r%1").arg(i);
    Shown s(names.join(QLatin1Char(' ')));
    Item* root = s.tree.root.get();
    for (int i = 0; i < 600; ++i)
        root->children[size_t(i)]->height = 10 + (i % 7) * 3;
    s.outline.reloadData();
    s.outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.outline));
    (void)s.outline.rectOfRow(599); // every row measured

    auto expectExactRects = [&](const char* step) {
        int y = 0;
        for (int r = 0; r < s.outline.numberOfRows(); ++r) {
            const int h = static_cast<Item*>(s.outline.itemAtRow(r))->height;
            const QRect rect = s.outline.rectOfRow(r);
            ASSERT_EQ(rect.top(), y) << step << " row " << r;
            ASSERT_EQ(rect.height(), h) << step << " row " << r;
            y += h;
        }
        EXPECT_EQ(s.outline.rowAtPoint(QPoint(1, y - 1)), s.outline.numberOfRows() - 1) << step;
    };

    s.outline.beginUpdates();
    std::unique_ptr<Item> moved = s.tree.take(root, 5);
    root->children.insert(root->children.begin() + 300, std::move(moved));
    s.outline.moveItem(5, nullptr, 300, nullptr);
    s.outline.endUpdates();
    expectExactRects("move down");

    s.outline.beginUpdates();
    std::unique_ptr<Item> gone = s.tree.take(root, 100);
    s.outline.removeItems({100}, nullptr);
    s.tree.add(root, 100, QStringLiteral("tall"))->height = 57;
    s.outline.insertItems({100}, nullptr);
    s.outline.endUpdates();
    expectExactRects("replace");
}

namespace {

// The rows an outline should show, walked from the tree: a parent's children
// follow it when `expanded` says so; "name/level" each.
QStringList walkedRows(Item* parent, int level, const std::function<bool(Item*)>& expanded)
{
    QStringList rows;
    for (auto& child : parent->children) {
        rows << QStringLiteral("%1/%2").arg(child->name).arg(level);
        if (child->canExpand() && expanded(child.get()))
            rows << walkedRows(child.get(), level + 1, expanded);
    }
    return rows;
}

QStringList shownRows(const OutlineView& outline)
{
    QStringList rows;
    for (int r = 0; r < outline.numberOfRows(); ++r)
        rows << QStringLiteral("%1/%2").arg(static_cast<Item*>(outline.itemAtRow(r))->name).arg(outline.levelForRow(r));
    return rows;
}

// Expands every parent the predicate names, parents before their children,
// as a controller restoring a saved expansion does.
void expandWhere(OutlineView& outline, Item* parent, const std::function<bool(Item*)>& expanded)
{
    for (auto& child : parent->children) {
        if (!child->canExpand() || !expanded(child.get()))
            continue;
        outline.expandItem(child.get());
        expandWhere(outline, child.get(), expanded);
    }
}

} // namespace

TEST(OutlineViewLargeTest, AReloadInABatchWithItsExpansionsGivesTheRowsOfTheTreeAfterItChanged)
{
    // Every parent expanded except every fifth second-level one (whose own
    // children stay hidden), then the tree changes under the outline: a
    // parent goes, new ones with children come, children move between
    // parents and a collapsed parent gains a child.
    const QString text = nestedTree(40, 10);
    auto collapsed = [](Item* item) { return item->name.endsWith(QLatin1Char('5')) && item->parent->parent; };
    auto expanded = [&](Item* item) { return !collapsed(item); };
    auto change = [](Tree& tree) {
        Item* root = tree.root.get();
        auto gone = tree.take(root, 3);
        tree.add(root, 0, QStringLiteral("n0(n0a n0b(n0b1 n0b2) n0c)"));
        tree.add(root, 20, QStringLiteral("n1(n1a)"));
        Item* from = tree.find(QStringLiteral("p7"));
        Item* to = tree.find(QStringLiteral("p8"));
        auto moved = tree.take(from, 2);
        moved->parent = to;
        to->children.insert(to->children.begin(), std::move(moved));
        tree.add(tree.find(QStringLiteral("c9_5")), 0, QStringLiteral("c9_5new"));
        return gone;
    };

    Shown batched(text);
    batched.outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&batched.outline));
    expandWhere(batched.outline, batched.tree.root.get(), expanded);
    ASSERT_EQ(shownRows(batched.outline), walkedRows(batched.tree.root.get(), 0, expanded));
    const auto gone = change(batched.tree);
    batched.tree.heightRequests.clear();

    batched.outline.beginUpdates();
    batched.outline.reloadData();
    expandWhere(batched.outline, batched.tree.root.get(), expanded);
    // Nothing is measured before the batch's end lays the rows out.
    EXPECT_TRUE(batched.tree.heightRequests.empty());
    batched.outline.endUpdates();

    // The same items kept their expansion (the collapsed ones stayed so),
    // and the new ones opened: the rows are the tree's, walked.
    EXPECT_EQ(shownRows(batched.outline), walkedRows(batched.tree.root.get(), 0, expanded));
    EXPECT_FALSE(batched.outline.isItemExpanded(batched.tree.find(QStringLiteral("c9_5"))));
    EXPECT_EQ(batched.outline.rowForItem(batched.tree.find(QStringLiteral("c9_5new"))), -1);
    EXPECT_EQ(batched.outline.rowForItem(gone.get()), -1);
    EXPECT_EQ(batched.outline.parentForItem(batched.tree.find(QStringLiteral("c7_2"))), batched.tree.find(QStringLiteral("p8")));
    // The end measured the rows in view only, once each; the rest wait for
    // idle time or a geometry question.
    EXPECT_LT(int(batched.tree.heightRequests.size()), 40);
    for (const auto& [name, count] : batched.tree.heightRequests)
        EXPECT_EQ(count, 1) << name.toStdString();
    expectViewsMatchRows(batched.outline);
    // The same rows reloaded and expanded outside a batch give the same geometry.
    Shown plain(text);
    expandWhere(plain.outline, plain.tree.root.get(), expanded);
    change(plain.tree);
    plain.outline.reloadData();
    expandWhere(plain.outline, plain.tree.root.get(), expanded);
    ASSERT_EQ(shownRows(plain.outline), shownRows(batched.outline));
    for (int r : {0, 1, 7, 150, batched.outline.numberOfRows() - 1}) {
        EXPECT_EQ(batched.outline.rectOfRow(r).top(), plain.outline.rectOfRow(r).top()) << r;
        EXPECT_EQ(batched.outline.rectOfRow(r).height(), plain.outline.rectOfRow(r).height()) << r;
    }
}

TEST(OutlineViewLargeTest, AFewRowsReloadedInABatchAreAllMeasuredAtItsEnd)
{
    // Rows below the view, one of them taller: the scroll range is exact at
    // once, as after a reload outside a batch.
    Shown s(QStringLiteral("a(a1 a2) b c d e f g h i j k l m n o p q r s t u v w x y z"));
    s.outline.resize(300, 120);
    s.tree.find(QStringLiteral("z"))->height = 61;
    s.outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.outline));
    s.tree.heightRequests.clear();
    s.outline.beginUpdates();
    s.outline.reloadData();
    s.outline.expandItem(s.tree.find(QStringLiteral("a")));
    s.outline.endUpdates();
    EXPECT_EQ(int(s.tree.heightRequests.size()), s.outline.numberOfRows());
    EXPECT_EQ(s.outline.numberOfRows(), 28);
    const int rowHeight = int(s.outline.rowHeight());
    EXPECT_EQ(s.outline.rectOfRow(27), QRect(0, 27 * rowHeight, s.outline.viewport()->width(), 61));
    EXPECT_EQ(s.outline.verticalScrollBar()->maximum(), 27 * rowHeight + 61 - s.outline.viewport()->height());
}
