// The outline's scroll bar in a shown window: a row going or coming changes
// its range, and the window's next frame repaints the bar exactly when its
// thumb moved (the rows that changed repaint either way).

#include "OutlineTestTree.h"
#include "Platform/RunLoop.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;
using namespace outlinetest;

namespace {

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QRect thumbOf(QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

// The window's own frame: its posted update request.
void paintFrame(QWidget* window)
{
    RunLoop::performDisplayIfNeededBlocks();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
}

QString names(const QString& prefix, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << prefix + QString::number(i);
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(OutlineViewScrollerTest, ARangeChangeRepaintsTheBarOnlyWhenItsThumbMoves)
{
    struct Case {
        const char* what;
        int rows;    // rows of the outline
        int removed; // rows removed at the top of the view, one batch
        bool thumbMoves;
    };
    // 2,000 rows: one row less moves the thumb by far less than a pixel;
    // 40 rows: half of them going grows it.
    const Case cases[] = {
        {"one row of a long outline", 2000, 1, false},
        {"half the rows of a short one", 40, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree(names(QStringLiteral("r"), c.rows));
        QWidget window;
        window.resize(300, 300);
        OutlineView outline(&window);
        outline.setGeometry(window.rect());
        outline.setAnimationsEnabled(false);
        outline.setDelegate(&tree);
        outline.setDataSource(&tree);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // In the middle, so that the value is neither end.
        outline.scrollToPoint(QPoint(0, outline.rectOfRow(c.rows / 4).top()));
        QCoreApplication::processEvents();
        paintFrame(&window);
        QScrollBar* bar = outline.verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        const QRect thumbBefore = thumbOf(bar);
        const int maximumBefore = bar->maximum();

        PaintCounter barPaints(bar);
        const int first = c.rows / 4 + 1;
        IndexSet removed;
        for (int i = 0; i < c.removed; ++i) {
            removed.insert(first + i);
            tree.take(tree.root.get(), first);
        }
        outline.removeItems(removed, nullptr);
        // The row that took the first removed row's place paints, whatever the bar does.
        TableRowView* moved = outline.rowViewAtRow(first, false);
        ASSERT_NE(moved, nullptr);
        PaintCounter movedPaints(moved);
        paintFrame(&window);

        EXPECT_LT(bar->maximum(), maximumBefore);
        EXPECT_EQ(thumbOf(bar) != thumbBefore, c.thumbMoves);
        EXPECT_EQ(barPaints.paints > 0, c.thumbMoves);
        EXPECT_GT(movedPaints.paints, 0);
        EXPECT_EQ(static_cast<Item*>(outline.itemAtRow(first))->name, QStringLiteral("r%1").arg(first + c.removed));
        expectViewsMatchRows(outline);

        // Scrolling moves the thumb, so the bar paints again.
        barPaints.paints = 0;
        bar->setValue(bar->value() - bar->pageStep());
        paintFrame(&window);
        EXPECT_GT(barPaints.paints, 0);
    }
}
