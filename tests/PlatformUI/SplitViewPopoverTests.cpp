// The split view controller's collapse, expansion and saved state; popovers.

#include "Printers.h"
#include "PlatformUI/Popover.h"
#include "PlatformUI/ScrollView.h"
#include "PlatformUI/SplitViewController.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class SplitViewTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The duration is a static setting shared by all split view controllers, so TearDown() has
        // to put it back.
        SplitViewController::setAnimationDuration(GetParam() ? 40 : 0);
        split = new SplitViewController;
        sidebar = new SplitViewItem(new ViewController, SplitViewItem::Behavior::Sidebar);
        // The divider positions used by the tests, 180, 220 and 260, all lie between these limits,
        // so the sidebar can take each of them exactly.
        sidebar->setMinimumThickness(120);
        sidebar->setMaximumThickness(300);
        sidebar->setHoldingPriority(485);
        content = new SplitViewItem(new ViewController);
        content->setMinimumThickness(200);
        inspector = new SplitViewItem(new ViewController, SplitViewItem::Behavior::Inspector);
        // Equal limits fix the inspector at 150, the width the tests expect whenever it is open.
        inspector->setMinimumThickness(150);
        inspector->setMaximumThickness(150);
        inspector->setHoldingPriority(490);
        split->addSplitViewItem(sidebar);
        split->addSplitViewItem(content);
        split->addSplitViewItem(inspector);
        window = new Window;
        window->setContentView(split->view());
        window->resize(900, 500);
        ASSERT_TRUE(test::makeKey(window));
        // The split view gets its size through the event loop. Placing the divider before it has
        // grown towards the window's 900 would work on a layout that is still changing.
        ASSERT_TRUE(test::runUntil([&] { return split->splitView()->width() > 800; }));
        // Divider 0 lies between the sidebar and the content, so its position is the sidebar's
        // width.
        split->setPositionOfDivider(220, 0);
        ASSERT_TRUE(test::runUntil([&] { return sidebar->thickness() == 220; }));
    }
    void TearDown() override
    {
        delete split; // its view leaves the window first
        delete window;
        SplitViewController::setAnimationDuration(150);
    }
    // The wait ends when the pane's visibility has changed, which need not be the end of the
    // animation. The loop then runs for 80, twice the animation's 40, so that the thickness read
    // afterwards is final.
    void setCollapsed(SplitViewItem* item, bool collapsed)
    {
        item->setCollapsed(collapsed, GetParam());
        test::runUntil([&] { return item->viewController()->view()->isVisible() != collapsed; });
        test::runEventLoop(GetParam() ? 80 : 0);
    }

    SplitViewController* split = nullptr;
    SplitViewItem* sidebar = nullptr;
    SplitViewItem* content = nullptr;
    SplitViewItem* inspector = nullptr;
    Window* window = nullptr;
};

TEST_P(SplitViewTest, CollapseGivesTheWidthToContentAndExpandRestoresIt)
{
    EXPECT_EQ(inspector->thickness(), 150);
    const int contentBefore = content->thickness();
    setCollapsed(sidebar, true);
    EXPECT_TRUE(sidebar->isCollapsed());
    EXPECT_EQ(sidebar->thickness(), 0);
    EXPECT_FALSE(sidebar->viewController()->view()->isVisible());
    // The sidebar gives up 220. Asking for more than 200 leaves some room for what the divider
    // itself takes.
    EXPECT_GT(content->thickness(), contentBefore + 200);
    EXPECT_EQ(inspector->thickness(), 150);

    setCollapsed(sidebar, false);
    EXPECT_FALSE(sidebar->isCollapsed());
    EXPECT_EQ(sidebar->thickness(), 220);
    EXPECT_EQ(content->thickness(), contentBefore);
}

TEST_P(SplitViewTest, SavedStateRestoresCollapseAndWidths)
{
    setCollapsed(inspector, true);
    split->setPositionOfDivider(260, 0);
    ASSERT_TRUE(test::runUntil([&] { return sidebar->thickness() == 260; }));
    const QVariantMap state = split->saveState();

    // Both values are changed after saving, the inspector to open and the sidebar to 180, so that
    // restoring has something to undo.
    setCollapsed(inspector, false);
    split->setPositionOfDivider(180, 0);
    split->restoreState(state);
    // The collapsed flag must be right as soon as restoreState() returns; the width may follow
    // through the event loop and is waited for.
    EXPECT_TRUE(inspector->isCollapsed());
    EXPECT_FALSE(sidebar->isCollapsed());
    ASSERT_TRUE(test::runUntil([&] { return sidebar->thickness() == 260; }));

    // The collapsed inspector comes back at its width.
    setCollapsed(inspector, false);
    EXPECT_EQ(inspector->thickness(), 150);

    // A state of another layout is ignored.
    split->restoreState({{"items", QVariantList{QVariantMap{{"collapsed", true}}}}});
    // That state lists one item where this view has three. Had it been applied by position, the
    // sidebar, which is item 0, would now be collapsed.
    EXPECT_FALSE(sidebar->isCollapsed());
}

TEST_P(SplitViewTest, SidebarCommandTogglesTheSidebarItem)
{
    EXPECT_TRUE(split->tryToPerform(QStringLiteral("toggleSidebar:"), nullptr));
    ASSERT_TRUE(test::runUntil([&] { return !sidebar->viewController()->view()->isVisible(); }));
    EXPECT_TRUE(sidebar->isCollapsed());
    // The inspector can collapse too, so this shows that the command picks the sidebar and not
    // just any side pane.
    EXPECT_FALSE(inspector->isCollapsed());
    split->tryToPerform(QStringLiteral("toggleSidebar:"), nullptr);
    ASSERT_TRUE(test::runUntil([&] { return sidebar->thickness() == 220; }));
}

// Bool() supplies false and true, so each test above runs once without and once with animation.
INSTANTIATE_TEST_SUITE_P(Animated, SplitViewTest, ::testing::Bool());

TEST(PopoverTest, ShowsBesideItsAnchorAndTellsWhenClosed)
{
    Window window;
    auto* button = new QPushButton(QStringLiteral("Options"));
    window.setContentView(button);
    window.resize(400, 300);
    ASSERT_TRUE(test::makeKey(&window));

    Popover popover;
    // With this behavior closing is left to the calls below, so the popover stays open while it is
    // examined.
    popover.setBehavior(PopoverBehavior::ApplicationDefined);
    auto* content = new ViewController;
    content->setView(new QLabel(QStringLiteral("View options")));
    popover.setContentViewController(content);
    int closed = 0;
    ObservationToken token = NotificationCenter::defaultCenter().addObserver(
        PopoverDidCloseNotification, &popover, [&](const Notification&) { ++closed; });

    popover.showRelativeToRect(button->rect(), button, RectEdge::MaxY);
    ASSERT_TRUE(popover.isShown());
    EXPECT_EQ(Popover::enclosingPopover(content->view()), &popover);
    EXPECT_EQ(Popover::enclosingPopover(button), nullptr);
    const QPoint anchorBottom = button->mapToGlobal(button->rect().bottomLeft());
    // In Qt y grows downwards, so the MaxY edge is the button's bottom, and the popover has to
    // begin below it in screen coordinates.
    EXPECT_GT(popover.frame()->geometry().top(), anchorBottom.y());

    popover.performClose();
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(closed, 1);
    popover.close(); // closing again says nothing
    EXPECT_EQ(closed, 1);
}

TEST(ScrollViewTest, ScrollingMovesTheVisibleRectAndTellsObservers)
{
    Window window;
    auto* scroll = new ScrollView;
    auto* document = new QWidget;
    document->setMinimumSize(1000, 2000);
    // The document keeps its own size of 1000 by 2000, far more than the window shows, so there is
    // something to scroll.
    scroll->setWidgetResizable(false);
    scroll->setDocumentView(document);
    document->resize(1000, 2000);
    window.setContentView(scroll);
    window.resize(300, 200);
    ASSERT_TRUE(test::makeKey(&window));
    // Counting starts after the window has been laid out, so the single scroll below accounts for
    // the one expected change.
    int boundsChanges = 0;
    ObservationToken token = NotificationCenter::defaultCenter().addObserver(
        ViewBoundsDidChangeNotification, scroll, [&](const Notification&) { ++boundsChanges; });
    scroll->scrollToPoint(QPoint(0, 500));
    EXPECT_EQ(scroll->documentVisibleRect().topLeft(), QPoint(0, 500));
    EXPECT_EQ(scroll->documentVisibleRect().size(), scroll->viewport()->size());
    EXPECT_EQ(boundsChanges, 1);
    scroll->setHasHorizontalScroller(false);
    EXPECT_FALSE(scroll->hasHorizontalScroller());
    EXPECT_TRUE(scroll->hasVerticalScroller());
}

} // namespace
