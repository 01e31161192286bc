// Window controllers and their windows: closing through the delegate, tabs,
// restorable state.

#include "Printers.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/OutlineView.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"
#include "PlatformUI/WindowController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Runs real windows, controllers and an outline through the event loop and checks what a user
// would notice: which window is shown, where it stands, and which widget has focus.
// RefusingController holds back its answer to the close question, so a test can look at the window
// while the question is open and then answer it. Most checks depend on the step before them, since
// tab groups, frames and focus carry over within a test. The tab tests create their windows with
// new and delete them at the end, because closing a window does not destroy the object.
class RefusingController : public WindowController {
public:
    // Keeps the reply without calling it, so the close stays undecided until the test calls
    // pendingReply. A second question replaces the stored reply, so each one has to be answered
    // before the next is asked.
    void windowShouldClose(Window*, std::function<void(bool)> reply) override
    {
        ++asked;
        pendingReply = std::move(reply);
    }
    // Counts the notice and then passes it on, so the controller's ordinary handling of a closing
    // window still takes place.
    void windowWillClose(Window* w) override
    {
        ++willClose;
        WindowController::windowWillClose(w);
    }
    int asked = 0;
    int willClose = 0;
    std::function<void(bool)> pendingReply;
};

TEST(WindowTest, UserCloseAsksTheDelegateAndWaitsForItsAnswer)
{
    RefusingController controller;
    Window* window = controller.window();
    ASSERT_TRUE(test::makeKey(window));
    // The title bar's close button: a spontaneous close event.
    window->windowHandle()->close();
    // Lets the close event reach the delegate before the count is read.
    test::runEventLoop();
    EXPECT_EQ(controller.asked, 1);
    EXPECT_TRUE(window->isVisible());
    // A false answer ends the request: the window stays up and windowWillClose is not called.
    controller.pendingReply(false);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(controller.willClose, 0);

    // The action takes the same way through the delegate as the title bar's button. No event loop
    // runs between the true answer and the checks after it, so the reply itself has to close the
    // window.
    test::sendAction(QStringLiteral("performClose:"));
    EXPECT_EQ(controller.asked, 2);
    controller.pendingReply(true);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(controller.willClose, 1);

    // close() does not ask.
    window->show();
    // The question count stays at 2 while willClose goes from 1 to 2: closing directly skips the
    // question but still tells the delegate.
    window->close();
    EXPECT_EQ(controller.asked, 2);
    EXPECT_EQ(controller.willClose, 2);
}

TEST(WindowTest, TabsShowOneWindowOfTheGroupAtATime)
{
    auto* a = new Window;
    auto* b = new Window;
    auto* c = new Window;
    a->setTitle("A");
    b->setTitle("B");
    c->setTitle("C");
    a->setGeometry(100, 100, 400, 300);
    ASSERT_TRUE(test::makeKey(a));
    a->addTabbedWindow(b, WindowOrderingMode::Above);
    a->addTabbedWindow(c, WindowOrderingMode::Above); // right after A: A, C, B
    EXPECT_EQ(a->tabbedWindows(), (QList<Window*>{a, c, b}));
    // The window added last is the selected one, although it stands in the middle of the order.
    EXPECT_EQ(a->selectedTabWindow(), c);
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    // Only A was given a geometry; C has taken over the place of the tab it replaced.
    EXPECT_EQ(c->geometry(), QRect(100, 100, 400, 300));
    EXPECT_TRUE(c->isTabBarVisible());

    // Any tab can be asked to select another: here C hands the selection to B and is hidden
    // itself.
    c->selectTab(b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(c->isVisible());

    // Closing the selected tab shows its neighbour; the group shrinks.
    b->close();
    EXPECT_EQ(a->tabbedWindows(), (QList<Window*>{a, c}));
    EXPECT_TRUE(c->isVisible());

    // C was the shown tab, so when it leaves, A has to appear as well. A group of one lists just
    // that window and has no tab bar.
    c->moveTabToNewWindow();
    EXPECT_EQ(a->tabbedWindows(), QList<Window*>{a});
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(a->isTabBarVisible());
    delete a;
    delete b;
    delete c;
}

TEST(WindowTest, PreferredTabbingJoinsAWindowWithTheSameIdentifier)
{
    auto* first = new Window;
    auto* other = new Window;
    auto* second = new Window;
    first->setTabbingIdentifier("doc-1");
    other->setTabbingIdentifier("doc-2");
    second->setTabbingIdentifier("doc-1");
    ASSERT_TRUE(test::makeKey(first));
    // The window made key last has the other identifier, so joining whichever window was used most
    // recently would fail the checks below.
    ASSERT_TRUE(test::makeKey(other));
    // The mode applies only while the callback runs, so the window has to be ordered front inside
    // it; afterwards the mode reads Automatic again.
    withTabbingMode(second, WindowTabbingMode::Preferred, [&] { second->makeKeyAndOrderFront(); });
    EXPECT_EQ(second->tabbingMode(), WindowTabbingMode::Automatic);
    EXPECT_EQ(first->tabbedWindows(), (QList<Window*>{first, second}));
    EXPECT_EQ(other->tabbedWindows(), QList<Window*>{other});

    // Disallowed (and the default manual preference) opens a window of its own.
    auto* third = new Window;
    third->setTabbingIdentifier("doc-1");
    // No mode was set on this window, and sharing "doc-1" with two open windows is not enough to
    // make it a tab.
    third->makeKeyAndOrderFront();
    EXPECT_EQ(third->tabbedWindows(), QList<Window*>{third});
    delete first;
    delete other;
    delete second;
    delete third;
}

TEST(WindowTest, RestorableStateRoundTripsThroughTheCoder)
{
    WindowController saved;
    saved.window()->setFrame(QRect(40, 50, 640, 480));
    RestorationCoder coder;
    saved.encodeRestorableState(coder);
    EXPECT_EQ(coder.decodeRect("frame"), QRect(40, 50, 640, 480));

    WindowController restored;
    // Starts from a different frame, so the match below can only come from the restored state.
    restored.window()->setFrame(QRect(0, 0, 200, 200));
    // Only the plain values pass from one coder to the other, as they would through storage.
    restored.restoreState(RestorationCoder(coder.values()));
    EXPECT_EQ(restored.window()->frame(), QRect(40, 50, 640, 480));

    // A missing or empty frame leaves the window where it is.
    restored.restoreState(RestorationCoder({{"frame", QVariantList{1, 2, 0, 0}}}));
    restored.restoreState(RestorationCoder({{"frame", QStringLiteral("garbage")}}));
    EXPECT_EQ(restored.window()->frame(), QRect(40, 50, 640, 480));
}

TEST(WindowTest, SavedFrameStringsRoundTripAndBadTextLeavesTheWindowWhereItIs)
{
    Window window;
    window.setFrame(QRect(40, 50, 640, 480));
    EXPECT_EQ(window.stringWithSavedFrame(), QStringLiteral("{{40, 50}, {640, 480}}"));

    Window other;
    other.setFrame(QRect(0, 0, 200, 200));
    ASSERT_TRUE(other.setFrameFromString(window.stringWithSavedFrame()));
    EXPECT_EQ(other.frame(), QRect(40, 50, 640, 480));

    // A maximised window saves the frame it goes back to.
    window.showMaximized();
    // Waits for both the state and the new frame, because the window system may deliver them at
    // different moments.
    ASSERT_TRUE(test::runUntil([&] { return window.isMaximized() && window.frame() != QRect(40, 50, 640, 480); }));
    EXPECT_EQ(window.stringWithSavedFrame(), QStringLiteral("{{40, 50}, {640, 480}}"));

    // Text must hold exactly four numbers; three or six give an empty QRect. Fractions are cut, so
    // 5.5 becomes 5 and 300.9 becomes 300. A zero width still parses, as the last entry shows, but
    // such a frame is not applied to a window.
    const struct {
        const char* text;
        QRect frame; // empty: the text holds no frame
    } cases[] = {
        {"{{10, 20}, {300, 200}}", QRect(10, 20, 300, 200)},
        {"10 20 300 200", QRect(10, 20, 300, 200)},
        {"{{-30, 5.5}, {300.9, 200}}", QRect(-30, 5, 300, 200)},
        {"", QRect()},
        {"{{10, 20}, {300}}", QRect()},
        {"{{10, 20}, {300, 200}, {1, 2}}", QRect()},
        {"{{10, 20}, {0, 200}}", QRect(10, 20, 0, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Window::frameFromSavedFrameString(QString::fromUtf8(c.text)), c.frame);
        // Puts the window back to a known frame in each round, so a refused text shows as a frame
        // that did not move.
        other.setFrame(QRect(1, 2, 100, 100));
        // False both for text without a frame, since QRect() is 0 by 0, and for the parsed 0 by
        // 200.
        const bool placed = c.frame.width() > 0 && c.frame.height() > 0;
        EXPECT_EQ(other.setFrameFromString(QString::fromUtf8(c.text)), placed);
        EXPECT_EQ(other.frame(), placed ? c.frame : QRect(1, 2, 100, 100));
    }
}

TEST(WindowTest, RemovingATabFromItsGroupLeavesItWhereItIsAndShowsTheNextTab)
{
    auto* a = new Window;
    auto* b = new Window;
    auto* c = new Window;
    a->setGeometry(100, 100, 400, 300);
    ASSERT_TRUE(test::makeKey(a));
    a->addTabbedWindow(b, WindowOrderingMode::Above);
    // Added through B, so it lands after B; added through A it would have come between the two.
    b->addTabbedWindow(c, WindowOrderingMode::Above); // A, B, C; C shown
    ASSERT_EQ(a->tabbedWindows(), (QList<Window*>{a, b, c}));
    ASSERT_TRUE(a->tabGroup());
    EXPECT_EQ(b->tabGroup(), a->tabGroup());

    // A tab that is not shown leaves quietly.
    a->removeFromTabGroup();
    // A window outside a group has no tab group object but still lists itself as its only tab.
    EXPECT_EQ(a->tabGroup(), nullptr);
    EXPECT_EQ(a->tabbedWindows(), QList<Window*>{a});
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(b->tabbedWindows(), (QList<Window*>{b, c}));
    EXPECT_EQ(b->selectedTabWindow(), c);
    EXPECT_TRUE(c->isVisible());

    // The shown tab leaves as a window of its own, in place; its neighbour is shown in its frame.
    c->removeFromTabGroup();
    EXPECT_EQ(c->tabbedWindows(), QList<Window*>{c});
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(c->isTabBarVisible());
    // Neither B nor C was ever given a geometry, so this frame has come down from A through the
    // group.
    EXPECT_EQ(c->frame(), QRect(100, 100, 400, 300));
    EXPECT_EQ(b->selectedTabWindow(), b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->frame(), QRect(100, 100, 400, 300));
    EXPECT_FALSE(b->isTabBarVisible());
    delete a;
    delete b;
    delete c;
}

TEST(WindowTest, DelegateHearsKeyAndResize)
{
    struct Listener : WindowDelegate {
        QStringList log;
        void windowDidBecomeKey(Window*) override { log.append("key"); }
        void windowDidResignKey(Window*) override { log.append("resignKey"); }
        void windowDidBecomeMain(Window*) override { log.append("main"); }
        void windowDidResize(Window*) override { log.append("resize"); }
    };
    Listener listener;
    Window window;
    // The listener is declared before the window, so it is destroyed after it and stays valid as
    // long as the window can call it.
    window.setDelegate(&listener);
    window.resize(300, 200);
    ASSERT_TRUE(test::makeKey(&window));
    EXPECT_TRUE(listener.log.contains("key"));
    EXPECT_TRUE(listener.log.contains("main"));
    listener.log.clear();
    // The log was cleared just before, so the equality demands exactly one notice and no key or
    // main notices for a mere resize.
    window.resize(320, 220);
    EXPECT_EQ(listener.log, QStringList{"resize"});
    Window other;
    ASSERT_TRUE(test::makeKey(&other));
    EXPECT_TRUE(listener.log.contains("resignKey"));
    // Detaches the listener, so nothing the window does while it is torn down is reported to it.
    window.setDelegate(nullptr);
}

// Tab walks an outline as one stop: a row's own controls are reached only
// from within that row (a row being edited), and Back-Tab walks back alike.
TEST(WindowTest, TabPassesAnOutlineAsOneStopAndWalksARowFromWithin)
{
    Window window;
    window.resize(300, 300);
    auto* before = new QLineEdit;
    auto* outline = new OutlineView;
    auto* after = new QLineEdit;
    auto* layout = new QVBoxLayout(window.contentView());
    layout->addWidget(before);
    layout->addWidget(outline);
    layout->addWidget(after);
    // A row as the outline places one, in its viewport, with a button and a field.
    auto* row = new QWidget(outline->viewport());
    row->setGeometry(0, 0, 200, 30);
    auto* button = new QPushButton(QStringLiteral("Flag"), row);
    auto* field = new QLineEdit(row);
    field->move(60, 0);
    // Each call places its second widget right after its first, so the chain must be built from
    // front to back. Qt's own order would now go from the outline to the button; the test expects
    // the outline to step over the row instead.
    QWidget::setTabOrder(before, outline);
    QWidget::setTabOrder(outline, button);
    QWidget::setTabOrder(button, field);
    QWidget::setTabOrder(field, after);
    ASSERT_TRUE(test::makeKey(&window));
    // Sends the key to whichever widget has focus and returns the one that has it afterwards, so
    // each call continues from where the last one ended.
    const auto tab = [](bool forward) {
        QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
        return QApplication::focusWidget();
    };
    before->setFocus();
    ASSERT_TRUE(test::runUntil([&] { return before->hasFocus(); }));
    EXPECT_EQ(tab(true), outline);
    EXPECT_EQ(tab(true), after) << "past the row's controls";
    EXPECT_EQ(tab(false), outline);
    // Sets focus inside the row by hand, since tabbing from outside does not get there.
    button->setFocus();
    EXPECT_EQ(tab(true), field) << "within the row";
    EXPECT_EQ(tab(false), button);
    EXPECT_EQ(tab(false), outline);
}

} // namespace
