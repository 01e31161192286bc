// The panes of a database window as a person uses them: the View menu's pane
// commands and their keys with their titles and enabled states, the widths
// each pane keeps, which perspectives show the sidebar, the inspector's hover
// in full screen, and the panes' part of the window's saved state.

#include "AppTestSupport.h"

#include "App/DocumentContentViewController.h"
#include "App/DocumentSplitViewController.h"
#include "App/DocumentWindow.h"
#include "App/PerspectiveBarViewController.h"
#include "App/Theme/VLIAppearance.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/MenuDescription.h"
#include "PlatformUI/TestSupport.h"
#include "TesselAppKit/TAMainMenu.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocUI/PerspectiveNavbarView.h"

#include <QCursor>
#include <QLineEdit>
#include <QSplitterHandle>
#include <QTest>

using namespace apptest;
using platform::test::findState;
using platform::test::openMenu;
using platform::test::pressKey;

namespace {

// Menu items are looked up by action, because their titles change between Show and Hide with the
// state of the pane.
const QString TogglePerspectiveBar = QStringLiteral("togglePerspectiveBar:");
const QString ToggleSidebar = QStringLiteral("velloc_toggleSidebar:");
const QString ToggleInspector = QStringLiteral("toggleInspectorPanel:");
// The two modifiers that the step labels below write as Ctrl+Alt.
constexpr unsigned CommandOption = platform::CommandKeyMask | platform::AlternateKeyMask;

// The theme gives a fractional width, while widgets have whole pixels, so it is rounded before the
// two are compared.
int inspectorWidth() { return int(std::lround(VLIAppearance::appearance()->InspectorSidebarWidth())); }

// A database window without a database, the View menu holding the pane commands.
class Panes : public IsolatedTest {
protected:
    // The preference and the main menu are set up before the window is made, so the window starts
    // with default titles and its commands are already in the menu.
    void SetUp() override
    {
        // The duration is shared by all split view controllers. It is kept here, cut to 40 so that
        // waiting stays short, and given back in TearDown().
        savedDuration_ = platform::SplitViewController::animationDuration();
        platform::SplitViewController::setAnimationDuration(40);
        PerspectiveNavbarView::showTitleObservablePreference()->restoreDefaultValue();
        QList<platform::MenuItemDescription> menus = TAStandardMainMenuDescription(QStringLiteral("Velloc"));
        TAAddToMenuDescription(menus, TAViewMenuIdentifier, DocumentSplitViewController::paneMenuItemDescriptions());
        platform::Menu* mainMenu = TAInstallMainMenu(menus);
        // The View menu is recognised by holding the sidebar command, not by its title. If no menu
        // holds it, viewMenu_ stays null, which the first test checks.
        for (platform::MenuItem* item : mainMenu->items())
            if (item->submenu() && item->submenu()->findItemWithAction(ToggleSidebar))
                viewMenu_ = item->submenu();
        controller_ = std::make_unique<DocumentWindowController>();
        window_ = controller_->window();
        // Wide enough for all four panes at once. In a narrow window the sidebar collapses by
        // itself, which would upset the tests that start with it showing.
        window_->resize(1400, 700);
        // A perspective whose sidebar has something to show (the Inbox's has not).
        controller_->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierProjects, false);
    }
    // The window is closed while its controller still exists, and window_ must not be used after
    // the reset. The shared settings are put back, and the last pass of the event loop handles
    // what closing left queued before the next test begins.
    void TearDown() override
    {
        controller_->close();
        controller_.reset();
        platform::Application::shared()->setMainMenu(nullptr);
        platform::SplitViewController::setAnimationDuration(savedDuration_);
        PerspectiveNavbarView::showTitleObservablePreference()->restoreDefaultValue();
        platform::test::runEventLoop();
    }
    DocumentSplitViewController* split() const { return controller_->splitViewController(); }
    bool show() { return platform::test::makeKey(window_); }
    // The pane's view once its animation has ended.
    bool settled()
    {
        // While a pane is moving, its view and its collapsed flag can disagree with the final
        // state, for instance a pane marked as collapsed whose view is still visible. Waiting ends
        // when visible and collapsed are opposites for every pane, and a timeout gives false.
        return platform::test::runUntil([this] {
            for (platform::SplitViewItem* item : split()->splitViewItems())
                if (item->viewController()->view()->isVisible() == item->isCollapsed())
                    return false;
            return true;
        });
    }
    // Opening the menu again brings titles and enabled states up to date. The result points into
    // states_, which the next call replaces, so a pointer from an earlier call must not be used
    // after it.
    const platform::test::MenuItemState* menuState(const QString& action)
    {
        states_ = openMenu(viewMenu_);
        return findState(states_, action);
    }
    // The pane constants of DocumentSplitViewController serve as indexes into the list of split
    // view items.
    int paneWidth(int pane) const { return split()->splitViewItems().at(pane)->viewController()->view()->width(); }

    int savedDuration_ = 0;
    platform::Menu* viewMenu_ = nullptr;
    std::unique_ptr<DocumentWindowController> controller_;
    // Borrowed from controller_, which must outlive every use of it.
    platform::Window* window_ = nullptr;
    // Kept as a member so that the pointers handed out by menuState() and findState() stay valid
    // until the menu is read again.
    QList<platform::test::MenuItemState> states_;
};

TEST_F(Panes, TheViewMenuAndItsKeysShowAndHideEachPaneAndSayWhatTheyWillDo)
{
    ASSERT_TRUE(viewMenu_);
    ASSERT_TRUE(show());
    ASSERT_TRUE(split());
    EXPECT_TRUE(qobject_cast<DocumentWindow*>(window_)) << "a database window is a DocumentWindow";
    // The focus in a field of the content pane: the commands answer from anywhere in the window.
    auto* field = new QLineEdit;
    split()->contentWrapperViewController()->setContentView(field);
    field->setFocus();
    // Focus arrives through the event loop. Without waiting for it, the keys below might not be
    // sent past the field at all and the last check would prove nothing.
    ASSERT_TRUE(platform::test::runUntil([field] { return field->hasFocus(); }));

    // One action and what must hold after it. The titles name what the command would do next, so a
    // visible pane goes with a title that begins with Hide.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool barVisible, sidebarVisible, inspectorVisible;
        const char *barTitle, *sidebarTitle, *inspectorTitle;
    };
    // Gives back a function that the loop runs later. The menu is opened first so that the item is
    // validated against the present state, and the item is looked up at that moment and not when
    // the table is built.
    const auto choose = [this](const QString& action) {
        return [this, action] {
            openMenu(viewMenu_);
            platform::MenuItem* item = viewMenu_->findItemWithAction(action);
            ASSERT_TRUE(item && item->isEnabled());
            item->trigger();
        };
    };
    // The steps build on each other: each starts from what the one before left. The inspector
    // shown by the second step stays until it is hidden by the sixth. Every pane is toggled twice,
    // so the last row matches the first.
    const Step steps[] = {
        {"a new window", [] {}, true, true, false, "Hide Perspectives Bar", "Hide Sidebar", "Show Inspector"},
        {"Ctrl+Alt+I", [] { pressKey(QStringLiteral("i"), CommandOption); }, true, true, true, "Hide Perspectives Bar", "Hide Sidebar",
         "Hide Inspector"},
        {"Ctrl+Alt+S", [] { pressKey(QStringLiteral("s"), CommandOption); }, true, false, true, "Hide Perspectives Bar", "Show Sidebar",
         "Hide Inspector"},
        {"View ▸ Hide Perspectives Bar", choose(TogglePerspectiveBar), false, false, true, "Show Perspectives Bar", "Show Sidebar",
         "Hide Inspector"},
        {"View ▸ Show Sidebar", choose(ToggleSidebar), false, true, true, "Show Perspectives Bar", "Hide Sidebar", "Hide Inspector"},
        {"View ▸ Hide Inspector", choose(ToggleInspector), false, true, false, "Show Perspectives Bar", "Hide Sidebar", "Show Inspector"},
        {"View ▸ Show Perspectives Bar", choose(TogglePerspectiveBar), true, true, false, "Hide Perspectives Bar", "Hide Sidebar",
         "Show Inspector"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The views follow the collapsed flags only when the animation is over, so visibility and
        // width are read after this wait.
        ASSERT_TRUE(settled());
        EXPECT_EQ(!split()->isPerspectiveBarCollapsed(), step.barVisible);
        EXPECT_EQ(!split()->isSidebarCollapsed(), step.sidebarVisible);
        EXPECT_EQ(!split()->isInspectorCollapsed(), step.inspectorVisible);
        EXPECT_EQ(split()->perspectiveBarViewController()->view()->isVisible(), step.barVisible);
        EXPECT_EQ(split()->inspectorViewController()->view()->isVisible(), step.inspectorVisible);
        const platform::test::MenuItemState* bar = menuState(TogglePerspectiveBar);
        // The sidebar and inspector states come from the list that menuState() has just filled.
        // Calling menuState() again would replace that list and leave the bar pointer invalid.
        const platform::test::MenuItemState* sidebar = findState(states_, ToggleSidebar);
        const platform::test::MenuItemState* inspector = findState(states_, ToggleInspector);
        ASSERT_TRUE(bar && sidebar && inspector);
        EXPECT_EQ(bar->title.toStdString(), step.barTitle);
        EXPECT_EQ(sidebar->title.toStdString(), step.sidebarTitle);
        EXPECT_EQ(inspector->title.toStdString(), step.inspectorTitle);
        EXPECT_TRUE(bar->enabled && sidebar->enabled && inspector->enabled);
        // The width is compared only while the inspector shows, since a hidden pane has no width
        // to keep.
        if (step.inspectorVisible) {
            EXPECT_EQ(paneWidth(DocumentSplitViewController::InspectorPane), inspectorWidth()) << "the inspector is the theme's width";
        }
    }
    EXPECT_TRUE(split()->wantsSidebar()) << "shown again by hand";
    EXPECT_EQ(field->text(), QString()) << "no key went into the field";
}

TEST_F(Panes, EachPerspectiveShowsOrHidesTheSidebarAsThePersonLastChose)
{
    ASSERT_TRUE(show());
    // Tells the panes about the new perspective and waits for them to come to rest. The result is
    // that of settled(), so a pane that never comes to rest fails the test.
    const auto visit = [this](const QString& identifier) {
        controller_->perspectiveDidBecomeActiveInPanes(identifier);
        return settled();
    };
    // The Inbox has no sidebar: it hides, its command is off and says Show.
    ASSERT_TRUE(visit(VLMSidebarTabIdentifierInbox));
    // Two things are kept apart throughout: whether the sidebar is collapsed now, and whether the
    // person wants it. Here they differ, and the wish must survive so that Projects can bring the
    // sidebar back.
    EXPECT_TRUE(split()->isSidebarCollapsed());
    EXPECT_TRUE(split()->wantsSidebar()) << "hiding for a perspective is no choice of the person's";
    const platform::test::MenuItemState* item = menuState(ToggleSidebar);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->enabled);
    EXPECT_EQ(item->title, QStringLiteral("Show Sidebar"));
    pressKey(QStringLiteral("s"), CommandOption, window_);
    // A fixed wait, longer than the animation of 40. Here settled() would be true at once, before
    // a wrongly started animation had a chance to show.
    platform::test::runEventLoop(60);
    EXPECT_TRUE(split()->isSidebarCollapsed()) << "asking does nothing either";
    split()->showSidebarAnimated(false);
    EXPECT_TRUE(split()->isSidebarCollapsed()) << "nor does showing it in code";

    // Projects has one, and the person wants it.
    ASSERT_TRUE(visit(VLMSidebarTabIdentifierProjects));
    EXPECT_FALSE(split()->isSidebarCollapsed());
    EXPECT_EQ(split()->perspectiveBarViewController()->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects);
    // Hidden by hand, it stays hidden in every perspective that would show it…
    pressKey(QStringLiteral("s"), CommandOption, window_);
    ASSERT_TRUE(settled());
    // The same key that did nothing in the Inbox does change the wish here, because Projects has a
    // sidebar to hide.
    EXPECT_FALSE(split()->wantsSidebar());
    // The Inbox stands between two perspectives that could show a sidebar, so passing through one
    // that has none must not reset the wish to keep it hidden.
    for (const QString& identifier : {VLMSidebarTabIdentifierTags, VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierReview}) {
        ASSERT_TRUE(visit(identifier));
        EXPECT_TRUE(split()->isSidebarCollapsed()) << identifier.toStdString();
    }
    // …and shown by hand it comes back in them.
    pressKey(QStringLiteral("s"), CommandOption, window_);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(split()->isSidebarCollapsed());
    ASSERT_TRUE(visit(VLMSidebarTabIdentifierFlaggedItems));
    // Flagged items hide the sidebar as the Inbox does, even though it is wanted again, and
    // Forecast then brings it back without any command.
    EXPECT_TRUE(split()->isSidebarCollapsed());
    ASSERT_TRUE(visit(VLMSidebarTabIdentifierForecast));
    EXPECT_FALSE(split()->isSidebarCollapsed());
    // A perspective whose behaviour is not to show it hides it, and leaves the wish alone.
    split()->updateSidebarVisibilityForPerspective(VLMSidebarTabIdentifierTags, 1);
    ASSERT_TRUE(settled());
    // Tags would show the sidebar by default, so the behaviour passed in is what hides it here.
    EXPECT_TRUE(split()->isSidebarCollapsed());
    EXPECT_TRUE(split()->wantsSidebar());
}

TEST_F(Panes, EveryPaneKeepsItsWidthLimits)
{
    VLPreference* titles = DocumentSplitViewController::showTitlePreference();
    // Set outright and not left to the default, because the width of the bar depends on it: 82
    // with titles and 64 without.
    titles->setBoolValue(true);
    ASSERT_TRUE(show());
    split()->showInspectorAnimated(false);
    ASSERT_TRUE(settled());
    // Another pass of the event loop lets the layout finish, so that the widths read below are the
    // final ones.
    platform::test::runEventLoop();
    EXPECT_EQ(paneWidth(DocumentSplitViewController::PerspectiveBarPane), 82);
    EXPECT_EQ(split()->sidebarWidth(), 330) << "a new window's sidebar";
    EXPECT_EQ(paneWidth(DocumentSplitViewController::InspectorPane), inspectorWidth());

    // The bar follows the titles preference at once, the content making room.
    const int contentBefore = paneWidth(DocumentSplitViewController::ContentPane);
    titles->setBoolValue(false);
    platform::test::runEventLoop();
    EXPECT_EQ(paneWidth(DocumentSplitViewController::PerspectiveBarPane), 64);
    // The bar gives up 82 - 64 = 18 pixels and the content takes exactly those, so sidebar and
    // inspector stay as they were.
    EXPECT_EQ(paneWidth(DocumentSplitViewController::ContentPane), contentBefore + 18);
    titles->setBoolValue(true);
    platform::test::runEventLoop();
    EXPECT_EQ(paneWidth(DocumentSplitViewController::PerspectiveBarPane), 82);

    // The sidebar from 240 to 440, whoever asks: code or a drag of its divider.
    const struct {
        // A request outside the range is moved to the nearer limit: 100 and 239 become 240, 1000
        // becomes 440. The values 300 and 440 lie within it and are kept as asked.
        double asked;
        double kept;
    } widths[] = {{100, 240}, {300, 300}, {1000, 440}, {239, 240}, {440, 440}};
    for (const auto& w : widths) {
        split()->setSidebarWidth(w.asked);
        platform::test::runEventLoop();
        EXPECT_EQ(split()->sidebarWidth(), w.kept) << w.asked;
        // The reported width and the real width of the view are both checked, so that a clamped
        // number cannot hide a pane laid out differently.
        EXPECT_EQ(paneWidth(DocumentSplitViewController::SidebarPane), int(w.kept)) << w.asked;
    }
    QSplitter* splitter = split()->splitView();
    // QSplitter numbers a handle after the widget to its right, so the content pane's handle is
    // the divider at the sidebar's right edge.
    QSplitterHandle* sidebarDivider = splitter->handle(DocumentSplitViewController::ContentPane);
    const int sidebarLeft = split()->sidebarViewController()->view()->x();
    // The loop above left the sidebar at 440. Dragging by -400 asks for 40, below the minimum, 50
    // is a small step, and 600 goes beyond the maximum.
    for (int drag : {-400, 50, 600}) {
        const QPoint start(0, sidebarDivider->height() / 2);
        const QPoint sidebarRight = sidebarDivider->mapToGlobal(start);
        QTest::mousePress(sidebarDivider, Qt::LeftButton, {}, start);
        // The divider moves with the drag, so a position relative to it would shift as well. The
        // target is fixed in global coordinates and converted again for the release, after the
        // move has taken effect.
        QTest::mouseMove(sidebarDivider, sidebarDivider->mapFromGlobal(sidebarRight + QPoint(drag, 0)));
        QTest::mouseRelease(sidebarDivider, Qt::LeftButton, {}, sidebarDivider->mapFromGlobal(sidebarRight + QPoint(drag, 0)));
        platform::test::runEventLoop();
        EXPECT_GE(split()->sidebarWidth(), 240) << drag;
        EXPECT_LE(split()->sidebarWidth(), 440) << drag;
        EXPECT_EQ(split()->sidebarViewController()->view()->x(), sidebarLeft) << "the bar keeps its width";
    }
    // The inspector's divider does not move it; the content never goes below 440.
    QSplitterHandle* inspectorDivider = splitter->handle(DocumentSplitViewController::InspectorPane);
    // This handle is the inspector's left edge, so pulling it 200 to the left would widen the
    // inspector if it could be resized.
    QTest::mousePress(inspectorDivider, Qt::LeftButton, {}, QPoint(0, 5));
    QTest::mouseMove(inspectorDivider, QPoint(-200, 5));
    QTest::mouseRelease(inspectorDivider, Qt::LeftButton, {}, QPoint(-200, 5));
    platform::test::runEventLoop();
    EXPECT_EQ(paneWidth(DocumentSplitViewController::InspectorPane), inspectorWidth());
    // A window too narrow for every pane lets the sidebar go, and brings it back with room.
    window_->resize(700, 700);
    platform::test::runEventLoop();
    // The bar at 82, the narrowest sidebar at 240 and the content at 440 need 762 even without the
    // inspector. The window can be 700 wide only because the sidebar is allowed to collapse.
    EXPECT_EQ(window_->width(), 700) << "the sidebar does not hold the window wide";
    EXPECT_TRUE(split()->isSidebarCollapsed());
    EXPECT_TRUE(split()->wantsSidebar()) << "no choice of the person's";
    EXPECT_GE(paneWidth(DocumentSplitViewController::ContentPane), 440);
    window_->resize(1400, 700);
    platform::test::runEventLoop();
    // No command was given: with the wish unchanged, enough room is all it takes for the sidebar
    // to return.
    EXPECT_FALSE(split()->isSidebarCollapsed());

    // Collapsed, the sidebar reads 0, and comes back at the width it had.
    split()->setSidebarWidth(300);
    split()->hideSidebarAnimated(false);
    // Read without running the event loop, since hiding without animation must take effect at
    // once.
    EXPECT_EQ(split()->sidebarWidth(), 0);
    split()->showSidebarAnimated(false);
    platform::test::runEventLoop();
    EXPECT_EQ(split()->sidebarWidth(), 300);
}

TEST_F(Panes, ThePaneStateIsSavedAndComesBackInANewWindow)
{
    int changes = 0;
    split()->setViewStateDidChangeHandler([&changes] { ++changes; });
    ASSERT_TRUE(show());
    split()->setSidebarWidth(300);
    split()->hidePerspectiveBarAnimated(false);
    split()->showInspectorAnimated(false);
    ASSERT_TRUE(settled());
    // Hiding the bar and showing the inspector make two. The check is a lower limit, so further
    // notifications, such as one for the width, are allowed.
    EXPECT_GE(changes, 2) << "every show and hide is a view-state change";
    const QVariantMap saved = split()->restorablePaneState();
    // There is no separate entry for a visible sidebar: its width says both, and 0 stands for
    // hidden.
    EXPECT_EQ(saved, (QVariantMap{{QStringLiteral("perspectiveBarVisible"), false},
                                  {QStringLiteral("sidebarWidth"), 300.0},
                                  {QStringLiteral("inspectorVisible"), true}}));

    // A new window of the same database takes the state before it shows.
    DocumentWindowController other;
    // The size comes before the restored state, so that there is room for the sidebar when the
    // state is applied.
    other.window()->resize(1400, 700);
    other.switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierProjects, false);
    int otherChanges = 0;
    other.splitViewController()->setViewStateDidChangeHandler([&otherChanges] { ++otherChanges; });
    other.splitViewController()->restorePaneState(saved);
    EXPECT_EQ(otherChanges, 0) << "restoring is no change of the person's";
    ASSERT_TRUE(platform::test::makeKey(other.window()));
    platform::test::runEventLoop();
    // Compared after the window was shown and laid out, so the first layout must not have changed
    // the restored values.
    EXPECT_EQ(other.splitViewController()->restorablePaneState(), saved);
    EXPECT_EQ(other.splitViewController()->sidebarViewController()->view()->width(), 300);
    EXPECT_FALSE(other.splitViewController()->perspectiveBarViewController()->view()->isVisible());
    EXPECT_TRUE(other.splitViewController()->inspectorViewController()->view()->isVisible());

    // Each entry on its own: wrong types and missing entries read as their defaults.
    const struct {
        // All cases are applied to the same window, one after the other, so the order matters: the
        // width 260 shows a sidebar that the case before it has hidden.
        const char* what;
        QVariantMap state;
        bool bar;
        double sidebar;
        bool inspector;
    } cases[] = {
        {"empty", {}, true, 330, false},
        {"a saved 0 hides the sidebar", {{QStringLiteral("sidebarWidth"), 0}}, true, 0, false},
        {"a width shows a hidden sidebar", {{QStringLiteral("sidebarWidth"), 260}}, true, 260, false},
        {"out of range", {{QStringLiteral("sidebarWidth"), 9000.5}}, true, 440, false},
        {"wrong types",
         {{QStringLiteral("perspectiveBarVisible"), QStringLiteral("no")},
          {QStringLiteral("sidebarWidth"), QStringLiteral("wide")},
          {QStringLiteral("inspectorVisible"), 1}},
         true, 330, false},
        {"negative or not a number", {{QStringLiteral("sidebarWidth"), -5}, {QStringLiteral("inspectorVisible"), true}}, true, 330, true},
        {"nan", {{QStringLiteral("sidebarWidth"), std::nan("")}}, true, 330, false},
    };
    // Values of the wrong type count as missing: the number 1 is not taken for true, so the
    // inspector stays hidden. A width that is too large is cut to 440, whereas -5 and a value that
    // is not a number give the default of 330.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        other.splitViewController()->restorePaneState(c.state);
        platform::test::runEventLoop();
        EXPECT_EQ(!other.splitViewController()->isPerspectiveBarCollapsed(), c.bar);
        EXPECT_EQ(other.splitViewController()->sidebarWidth(), c.sidebar);
        EXPECT_EQ(!other.splitViewController()->isInspectorCollapsed(), c.inspector);
    }
    // TearDown() closes only the fixture's own window, so the second one is closed here.
    other.close();
}

TEST_F(Panes, ASidebarHiddenForThePerspectiveIsSavedAsWantedAndComesBackWhereItHasContent)
{
    ASSERT_TRUE(show());
    split()->setSidebarWidth(300);
    ASSERT_TRUE(settled());
    // Left in the Inbox, whose sidebar hides by itself.
    controller_->perspectiveDidBecomeActiveInPanes(VLMSidebarTabIdentifierInbox);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(split()->isSidebarCollapsed());
    const QVariantMap saved = split()->restorablePaneState();
    // The saved width follows the wish and not the screen: the sidebar is collapsed at this
    // moment, yet 300 is stored and not 0.
    EXPECT_EQ(saved.value(QStringLiteral("sidebarWidth")).toDouble(), 300.0);

    // A window restored from it in the Inbox shows the sidebar again in Projects.
    DocumentWindowController other;
    other.window()->resize(1400, 700);
    // The state is restored while the perspective shows no sidebar, so the controller has to
    // remember the width of 300 until Projects can use it.
    other.switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierInbox, false);
    other.splitViewController()->restorePaneState(saved);
    ASSERT_TRUE(platform::test::makeKey(other.window()));
    platform::test::runEventLoop();
    other.perspectiveDidBecomeActiveInPanes(VLMSidebarTabIdentifierProjects);
    platform::test::runEventLoop();
    EXPECT_FALSE(other.splitViewController()->isSidebarCollapsed());
    EXPECT_EQ(other.splitViewController()->sidebarWidth(), 300);

    // Hidden by hand, it is saved hidden wherever the window is left.
    other.splitViewController()->hideSidebarAnimated(false);
    other.perspectiveDidBecomeActiveInPanes(VLMSidebarTabIdentifierInbox);
    platform::test::runEventLoop();
    // The same perspective as in the first half, but now 0 is saved, because hiding the sidebar on
    // command also withdrew the wish for it.
    EXPECT_EQ(other.splitViewController()->restorablePaneState().value(QStringLiteral("sidebarWidth")).toDouble(), 0.0);
    other.close();
}

TEST_F(Panes, InFullScreenThePointerAtTheRightEdgeShowsTheInspectorAndMovingBackHidesIt)
{
    // A shared preference, shortened so that the hover waits stay brief and restored at the end of
    // the test.
    VLPreference* delay = VLPreference::preferenceForKey(QStringLiteral("InspectorAutoshowHoverTrackerDelay"));
    delay->setDoubleValue(0.05);
    ASSERT_TRUE(show());
    auto* splitView = split()->documentSplitView();
    // The strip is looked up on each call, because there is none while the inspector shows. In
    // that case the result is false. The event is sent straight to the strip, so the real pointer
    // need not be there.
    const auto enterStrip = [splitView] {
        QWidget* strip = splitView->autoshowTrackingView();
        if (!strip)
            return false;
        QEnterEvent enter(QPointF(0, 10), QPointF(0, 10), strip->mapToGlobal(QPointF(0, 10)));
        QApplication::sendEvent(strip, &enter);
        return true;
    };
    // A leave event carries no position, so the pointer is moved first to give the receiver a
    // place to read.
    const auto leaveInspectorTo = [this](const QPoint& global) {
        QCursor::setPos(global);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(split()->inspectorViewController()->view(), &leave);
    };

    // Outside full screen the strip only notes the pointer.
    ASSERT_TRUE(enterStrip());
    EXPECT_TRUE(splitView->autoshowContainsMouse());
    // The delay is in seconds and the wait in milliseconds. A delay of 0.05 gives 50 + 100 = 150,
    // long enough for the inspector to have appeared if it were going to.
    platform::test::runEventLoop(int(DocumentSplitView::autoshowDelay() * 1000) + 100);
    EXPECT_TRUE(split()->isInspectorCollapsed());

    window_->showFullScreen();
    ASSERT_TRUE(platform::test::runUntil([this] { return window_->isFullScreen(); }));
    platform::test::runEventLoop(50);
    QWidget* strip = splitView->autoshowTrackingView();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->width(), 1);
    // Both positions are converted to window coordinates, so they can be compared whatever the
    // parent of the strip is. The strip must cover the last pixel column, at width - 1.
    EXPECT_EQ(strip->mapTo(window_, QPoint(0, 0)).x(), splitView->mapTo(window_, QPoint(splitView->width() - 1, 0)).x())
        << "along the right edge";
    // Leaving the strip before the delay shows nothing.
    ASSERT_TRUE(enterStrip());
    // Sent right after the enter event, with no pass of the event loop between them, so the delay
    // cannot have run out.
    QEvent leaveStrip(QEvent::Leave);
    QApplication::sendEvent(strip, &leaveStrip);
    platform::test::runEventLoop(int(DocumentSplitView::autoshowDelay() * 1000) + 100);
    EXPECT_TRUE(split()->isInspectorCollapsed());
    // Resting there shows it after the delay, then moving left of it hides it again.
    ASSERT_TRUE(enterStrip());
    ASSERT_TRUE(platform::test::runUntil([this] { return !split()->isInspectorCollapsed(); }));
    ASSERT_TRUE(settled());
    // Being shown by the pointer is what prepares the inspector to hide again. The same move of
    // the pointer has no effect below, where a key showed it.
    EXPECT_TRUE(splitView->isAutohidePrimed());
    EXPECT_FALSE(splitView->autoshowTrackingView()) << "no strip while the inspector shows";
    QWidget* inspector = split()->inspectorViewController()->view();
    leaveInspectorTo(inspector->mapToGlobal(QPoint(inspector->width() + 5, 10))); // out at the right: not towards the window
    EXPECT_FALSE(split()->isInspectorCollapsed());
    // 40 pixels left of the inspector's edge is over the content, which is the direction that
    // hides it. The move before went 5 pixels past its right edge and had to leave it showing.
    leaveInspectorTo(inspector->mapToGlobal(QPoint(-40, 10)));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(split()->isInspectorCollapsed());

    // One shown another way stays when the pointer moves over the content.
    pressKey(QStringLiteral("i"), CommandOption, window_);
    ASSERT_TRUE(settled());
    ASSERT_FALSE(split()->isInspectorCollapsed());
    leaveInspectorTo(inspector->mapToGlobal(QPoint(-40, 10)));
    // Waits longer than the animation of 40, so an inspector that wrongly began to hide would be
    // noticed.
    platform::test::runEventLoop(80);
    EXPECT_FALSE(split()->isInspectorCollapsed());
    delay->restoreDefaultValue();
}

} // namespace
