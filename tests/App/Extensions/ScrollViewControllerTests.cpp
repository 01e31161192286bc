/*
 * Checks a controller that puts another controller's view into a scroll view and passes events on
 * to it. The content used here is 1000 points high in a window of 200 and records each call it
 * gets, so the tests can compare the order and number of calls with real mouse input on the scroll
 * bar. The view is made on first use, and several tests look at what holds before and after that
 * moment. The last two press near the left edge, where a floating window is dragged and a normal
 * one passes the press to its container.
 */
#include "App/Extensions/ScrollViewController.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velloc {
namespace {

// A content controller with a tall view that records what it hears.
class TallContent : public platform::ViewController, public ScrollViewControllerContent {
public:
    void setEnclosingPopover(platform::Popover* popover) override { popover_ = popover; }
    void scrollViewWillStartLiveScroll(ScrollViewController*) override { heard << QStringLiteral("start"); }
    // Together with the start notice this gives a pair; one drag must leave exactly "start", "end"
    // in the list.
    void scrollViewDidEndLiveScroll(ScrollViewController*) override { heard << QStringLiteral("end"); }
    void scrollViewBoundsDidChange(ScrollViewController*) override { ++boundsChanges; }

    platform::Popover* popover_ = nullptr;
    QStringList heard;
    int boundsChanges = 0;

protected:
    QWidget* loadView() override
    {
        auto* view = new QWidget;
        // The minimum height is larger than the 200 points of the host window, so there is always
        // something to scroll vertically.
        view->setMinimumHeight(1000);
        return view;
    }
};

// Puts a controller's view in a window of its own.
struct Host {
    // The flags decide whether the window floats, which changes what a press at the edge does.
    explicit Host(ScrollViewController& controller, Qt::WindowFlags flags = {}) : window(nullptr, flags)
    {
        auto* layout = new QVBoxLayout(&window);
        // Without margins a point in the scrolled view is equally far from the window's edge, so x
        // = 10 means 10 points from both.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(controller.view());
        window.setGeometry(200, 200, 200, 200);
        window.show();
        // Mouse events need the final geometry and a visible scroll bar, so the window has to be
        // on screen first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
};

TEST(ScrollViewController, ShowsItsContentAndReplacesIt)
{
    auto* first = new TallContent;
    ScrollViewController controller(first);
    // Constructing the controller makes no view; asking for the scroll view below does.
    EXPECT_FALSE(controller.isViewLoaded());
    EXPECT_EQ(first->parentViewController(), nullptr); // a child once the view is there

    EdgeDraggingScrollView* scrollView = controller.scrollView();
    EXPECT_EQ(first->parentViewController(), &controller);
    EXPECT_EQ(scrollView->documentView(), first->view());
    EXPECT_TRUE(scrollView->hasVerticalScroller());
    EXPECT_FALSE(scrollView->hasHorizontalScroller());
    EXPECT_EQ(scrollView->frameShape(), QFrame::NoFrame);

    auto* second = new TallContent;
    // The replaced controller comes back to the caller, who now owns it, with its view taken out
    // of the scroll view.
    std::unique_ptr<platform::ViewController> previous = controller.setContentViewController(second);
    EXPECT_EQ(previous.get(), first);
    EXPECT_EQ(first->parentViewController(), nullptr);
    EXPECT_EQ(first->view()->parentWidget(), nullptr);
    EXPECT_EQ(scrollView->documentView(), second->view());
    EXPECT_EQ(controller.contentViewController(), second);
    EXPECT_EQ(controller.childViewControllers(), QList<platform::ViewController*>{second});

    controller.setScrollerStyle(Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(controller.scrollerStyle(), Qt::ScrollBarAlwaysOn);
}

TEST(ScrollViewController, PassesTheEnclosingPopoverOnBeforeAndAfterLoading)
{
    // Declared before the controller, so it is destroyed after it and the stored pointer stays
    // valid throughout.
    platform::Popover popover;
    auto* content = new TallContent;
    ScrollViewController controller(content);
    controller.setEnclosingPopover(&popover);
    // The content hears of the popover at once, before any view is loaded.
    EXPECT_EQ(content->popover_, &popover);
    controller.view();
    EXPECT_EQ(controller.enclosingPopover(), &popover);
    EXPECT_EQ(content->popover_, &popover);

    // A content controller set later hears it when it is installed.
    auto* later = new TallContent;
    controller.setContentViewController(later);
    EXPECT_EQ(later->popover_, &popover);
}

// Finds the handle of a scroll bar in the bar's own coordinates. The style option is filled in by
// hand because QScrollBar's function for it is protected.
QRect sliderRect(QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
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

TEST(ScrollViewController, HearsLiveScrollingWhenAPersonDragsTheScrollBar)
{
    auto* content = new TallContent;
    ScrollViewController controller(content);
    Host host(controller);
    QScrollBar* bar = controller.scrollView()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // A range of zero would leave nothing to drag, and the checks below would say nothing.
    ASSERT_GT(bar->maximum(), 0);

    // The press has to hit the handle; beside it the bar would page instead of being dragged.
    const QPoint grip = sliderRect(bar).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    EXPECT_TRUE(controller.isLiveScrolling());
    EXPECT_EQ(content->heard, QStringList{QStringLiteral("start")});
    QTest::mouseMove(bar, grip + QPoint(0, 40));
    EXPECT_GT(bar->value(), 0);
    EXPECT_GT(content->boundsChanges, 0);
    EXPECT_GT(controller.scrollView()->documentVisibleRect().top(), 0);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(0, 40));
    EXPECT_FALSE(controller.isLiveScrolling());
    EXPECT_EQ(content->heard, (QStringList{QStringLiteral("start"), QStringLiteral("end")}));

    // Scrolling by the wheel or by program moves the bounds but is no live scroll.
    const int changes = content->boundsChanges;
    // The drag left the view below the top, so going to (0, 0) really moves the bounds.
    controller.scrollView()->scrollToPoint(QPoint(0, 0));
    EXPECT_GT(content->boundsChanges, changes);
    EXPECT_EQ(content->heard.size(), 2);
}

TEST(ScrollViewController, DragsAFloatingWindowByTheScrollViewsEdge)
{
    ScrollViewController controller(new TallContent);
    Host host(controller, Qt::Window | Qt::WindowStaysOnTopHint);
    QWidget* document = controller.scrollView()->documentView();
    const QPoint start = host.window.pos();

    // 10 points from the left edge: the window follows the pointer.
    QTest::mousePress(document, Qt::LeftButton, {}, QPoint(10, 100));
    QTest::mouseMove(document, QPoint(40, 120));
    // The pointer went from (10, 100) to (40, 120), so the window moves by 30 and 20.
    EXPECT_EQ(host.window.pos(), start + QPoint(30, 20));
    // The pointer is now where it was over the moved window.
    QTest::mouseRelease(document, Qt::LeftButton, {}, QPoint(10, 100));
    EXPECT_EQ(host.window.pos(), start + QPoint(30, 20));
    EXPECT_FALSE(controller.scrollView()->isDraggingWindow());

    // Farther inside nothing moves.
    QTest::mousePress(document, Qt::LeftButton, {}, QPoint(60, 100));
    QTest::mouseMove(document, QPoint(90, 130));
    QTest::mouseRelease(document, Qt::LeftButton, {}, QPoint(90, 130));
    // The position is still that of the first drag; a press 60 points inside starts none.
    EXPECT_EQ(host.window.pos(), start + QPoint(30, 20));
}

// Records the presses that reach it.
struct PressRecorder : QWidget {
    void mousePressEvent(QMouseEvent* event) override { presses << event->position().toPoint(); }
    QList<QPoint> presses;
};

TEST(ScrollViewController, HandsAnEdgePressInANormalWindowToTheContainingWidget)
{
    ScrollViewController controller(new TallContent);
    PressRecorder container;
    auto* layout = new QVBoxLayout(&container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(controller.view());
    container.setGeometry(200, 200, 200, 200);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    const QPoint start = container.pos();

    QWidget* document = controller.scrollView()->documentView();
    QTest::mousePress(document, Qt::LeftButton, {}, QPoint(10, 100));
    QTest::mouseRelease(document, Qt::LeftButton, {}, QPoint(10, 100));
    // The press arrives once, at the same coordinates, as the layout has no margins.
    EXPECT_EQ(container.presses, QList<QPoint>{QPoint(10, 100)});
    EXPECT_EQ(container.pos(), start);

    // A press farther inside stops at the scroll view.
    QTest::mousePress(document, Qt::LeftButton, {}, QPoint(60, 100));
    QTest::mouseRelease(document, Qt::LeftButton, {}, QPoint(60, 100));
    // The count is still 1, from the press at the edge.
    EXPECT_EQ(container.presses.size(), 1);
}

} // namespace
} // namespace velloc
