// The status circle: the state it shows for each state of an action (read
// back, read out, and painted where the look is the point), and its click:
// released inside the circle it sends the completion toggle (Alt: the drop
// toggle) up the responder chain once, or tells its delegate; anywhere else
// nothing.
#include "../../BKDataTypes/BKTreeTestSupport.h"
#include "../../VellocModel/ModelTestSupport.h"
#include "ConditionalDisplayTestSupport.h"
#include "RowPiecesTestSupport.h"

#include "App/ContentTableView/VLIStatusCircleButton.h"
#include "VellocModel/Objects/VLMKeys.h"

#include <QTest>
#include <gtest/gtest.h>

namespace velloc {
namespace {

using Kind = VLIStatusCircleState::Kind;

class StatusCircle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: in a sequential project the action made first is available and the
        // one after it is blocked.
        f.step([&] {
            project = f.project(QStringLiteral("Garden"), nullptr, VLMProjectTypeSequential);
            first = f.action(QStringLiteral("Dig"), project->task());
            second = f.action(QStringLiteral("Plant"), project->task());
        });
        for (int i = 0; i < 3; ++i)
            items.push_back(model.add(model.root, QStringLiteral("row %1").arg(i)));
    }
    // There are three rows, so the index must be 0, 1 or 2. It is not checked.
    BKTreeNode* node(int i) { return bktest::nodeOf(tree, items[std::size_t(i)]); }
    // A circle on a white window, showing `task`.
    VLIStatusCircleButton* show(VLMTask* task, int side = 36)
    {
        // The window owns the button, so a test must not delete it. The task is set before the
        // window is shown, so the first paint already has its state.
        window.resize(100, 60);
        auto* button = new VLIStatusCircleButton(&window);
        button->setGeometry(10, 10, side, side);
        button->updateWithTask(task, node(0));
        window.show();
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return button;
    }
    // Paints the button anew over white at each call, so blended parts come out lighter. The point
    // is rounded to the nearest whole pixel.
    QColor pixel(VLIStatusCircleButton* button, QPointF at) { return test::rendered(button, Qt::white).pixelColor(at.toPoint()); }

    modeltest::Fixture f;
    VLMProjectInfo* project = nullptr;
    VLMTask* first = nullptr;
    VLMTask* second = nullptr;
    bktest::Model model;
    std::vector<bktest::Item*> items;
    // Members are destroyed in reverse order: the window with its buttons goes first, then the
    // tree, then the model the tree was built from. Moving one of them changes which outlives the
    // other.
    bktest::Tree tree{model};
    QWidget window;
};

TEST_F(StatusCircle, ShowsEachStateOfAnAction)
{
    const QDateTime now = f.clock.now;
    struct Case {
        const char* what;
        std::function<VLMTask*()> make;
        Kind kind;
        unsigned dateStatus;
        bool flagged;
        bool repeating;
        QString description;
    };
    // Each case on an action of its own: the first of a sequential project of its own.
    VLMTask* a = nullptr;
    VLMTask* b = nullptr;
    VLMProjectInfo* p = nullptr;
    // The table is built while these pointers are still null. Its functions capture them by
    // reference and so see the project and actions made for their own case.
    auto fresh = [&] {
        p = f.project(QStringLiteral("Errands"), nullptr, VLMProjectTypeSequential);
        a = f.action(QStringLiteral("Buy"), p->task());
        b = f.action(QStringLiteral("Post"), p->task());
    };
    const Case cases[] = {
        {"available", [&] { return a; }, Kind::Available, 0, false, false, QStringLiteral("Available")},
        {"blocked behind the first of a sequence", [&] { return b; }, Kind::Blocked, 0, false, false, QStringLiteral("Blocked")},
        {"deferred", [&] { a->setDateToStart(now.addDays(2)); return a; }, Kind::Deferred, 0, false, false,
         QStringLiteral("Deferred")},
        {"overdue and flagged",
         [&] {
             a->setDateDue(now.addDays(-1));
             a->setFlagged(true);
             return a;
         },
         Kind::Available, VLIConditionalDisplayDateStatusOverdue, true, false, QStringLiteral("Available, Overdue, and Flagged")},
        {"due soon", [&] { a->setDateDue(now.addSecs(3600)); return a; }, Kind::Available,
         VLIConditionalDisplayDateStatusDueSoon, false, false, QStringLiteral("Available and Due Soon")},
        {"repeating", [&] { a->setRepetitionRuleString(QStringLiteral("FREQ=WEEKLY")); return a; }, Kind::Available, 0, false,
         true, QStringLiteral("Available and Repeating")},
        {"completed: dates no longer count",
         [&] {
             // The due date has passed, as in the overdue case, but a completed action is expected
             // to report no date status.
             a->setDateDue(now.addDays(-1));
             a->setDateCompleted(now);
             return a;
         },
         Kind::Completed, 0, false, false, QStringLiteral("Completed")},
        {"dropped", [&] { a->setDateHidden(now); return a; }, Kind::Dropped, 0, false, false, QStringLiteral("Dropped")},
        {"a project on hold", [&] { p->setStatus(VLMStatusInactive); return p->task(); }, Kind::OnHold, 0, false, false,
         QStringLiteral("On Hold")},
    };
    // The joined text depends on the language: US English puts a comma before the "and" in
    // "Available, Overdue, and Flagged". The default locale is fixed here and set back at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // One button goes through all the cases, so anything left from the case before shows up as a
    // failure, such as a flag that stays set after the overdue and flagged action.
    VLIStatusCircleButton button;
    button.resize(18, 18);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VLMTask* task = nullptr;
        // The objects are made and changed in one step, and the button reads the task only after
        // that step has ended.
        f.step([&] {
            fresh();
            task = c.make();
        });
        button.updateWithTask(task, node(0));
        const VLIStatusCircleState& state = button.circleState();
        EXPECT_EQ(state.kind, c.kind);
        EXPECT_EQ(state.dateStatus, c.dateStatus);
        EXPECT_EQ(state.flagged, c.flagged);
        EXPECT_EQ(state.repeating, c.repeating);
        // True only in the last case, whose function returns the project's own task instead of an
        // action.
        EXPECT_EQ(state.isForProject, task == p->task());
        EXPECT_EQ(button.accessibleDescription(), c.description);
    }
    QLocale::setDefault(QLocale::system());
}

TEST_F(StatusCircle, PaintsTheRingInTheDateColourAndDimsWhatIsNotAvailable)
{
    f.step([&] { first->setDateDue(f.clock.now.addDays(-1)); });
    VLIStatusCircleButton* button = show(first);
    const QRectF circle = button->circleRect();
    // The circle is 2 smaller than the square of 36. The points read below are derived from its
    // rectangle.
    ASSERT_EQ(circle.width(), 34);
    // A point on the ring's left edge, and the middle.
    const QPointF ring(circle.left() + 1.5, circle.center().y());
    EXPECT_EQ(pixel(button, ring), VLIStatusCircleButton::overdueColor());
    EXPECT_EQ(pixel(button, circle.center()), QColor(Qt::white)) << "an open circle";

    // Completed: filled, with a check in the background colour across the middle.
    f.step([&] { first->setDateCompleted(f.clock.now); });
    button->updateWithTask(first, node(0));
    // Read 5 below the top: inside the filled disc, yet above the check, which would give the
    // background colour.
    EXPECT_EQ(pixel(button, QPointF(circle.center().x(), circle.top() + 5)), VLIStatusCircleButton::completedColor());

    // Deferred: the plain ring, dimmed.
    f.undo.undo();
    // Two steps have to be taken back, the completion and then the due date. With either left, the
    // action would not be plainly deferred and the ring would have another look.
    f.undo.undo();
    f.step([&] { first->setDateToStart(f.clock.now.addDays(3)); });
    button->updateWithTask(first, node(0));
    ASSERT_EQ(button->circleState().kind, Kind::Deferred);
    const QColor dimmed = pixel(button, ring);
    const QColor full = VLIStatusCircleButton::ringColor();
    // Compared with the undimmed colour instead of a fixed value, so the test does not depend on
    // how strong the dimming is.
    EXPECT_NE(dimmed, full);
    EXPECT_GT(dimmed.lightness(), full.lightness()) << "blended towards the white behind it";
}

TEST_F(StatusCircle, RereadsTheTaskOnEveryUpdateButRepaintsOnlyWhatChanged)
{
    VLIStatusCircleButton& button = *show(nullptr, 18);
    button.updateWithTask(nullptr, node(0));
    EXPECT_EQ(button.circleState().kind, Kind::None) << "nothing without a task";
    // Without a task no image is generated, so there is no diameter to report.
    EXPECT_FALSE(button.generatedDiameter());

    button.updateWithTask(first, node(0));
    // The diameter is the side less 2: 18 gives 16, and 24 gives 22 after the resize below.
    EXPECT_EQ(button.generatedDiameter(), 16.0);
    EXPECT_EQ(button.circleState().kind, Kind::Available);
    f.step([&] { first->setDateCompleted(f.clock.now); });
    // Task and node are the same as in the call before. An update that returned early on equal
    // pointers would still show the action as available.
    button.updateWithTask(first, node(0));
    EXPECT_EQ(button.circleState().kind, Kind::Completed) << "the same row, changed";
    // The size alone changes here, with no update call, and the image still has to be generated
    // anew.
    button.resize(24, 24);
    EXPECT_EQ(button.generatedDiameter(), 22.0);
    // Another row's node.
    button.updateWithTask(second, node(1));
    EXPECT_EQ(button.node(), node(1));
    EXPECT_EQ(button.task(), second);
}

TEST_F(StatusCircle, AClickInsideTheCircleSendsTheToggleUpTheChainOnce)
{
    VLIStatusCircleButton* button = show(first);
    test::RecordingResponder controller({VLIToggleCompletionStateAction, VLIToggleDroppedStateAction});
    // The responder sits on the window, above the button, so the action has to travel up the chain
    // to reach it.
    controller.attachToWidget(&window);
    const QPoint center = button->circleRect().center().toPoint();

    QTest::mouseClick(button, Qt::LeftButton, {}, center);
    ASSERT_EQ(controller.received.size(), 1u);
    // The button is the sender, which lets the receiver find out which row was clicked.
    EXPECT_EQ(controller.received[0], std::make_pair(VLIToggleCompletionStateAction, static_cast<QObject*>(button)));

    QTest::mouseClick(button, Qt::LeftButton, Qt::AltModifier, center);
    ASSERT_EQ(controller.received.size(), 2u);
    EXPECT_EQ(controller.received[1].first, VLIToggleDroppedStateAction);

    // Released outside, or pressed in a corner of the square: nothing.
    QTest::mousePress(button, Qt::LeftButton, {}, center);
    // The points are in the button's coordinates: 60, 60 is outside its 36 by 36 square, so the
    // press began inside but its release does not count.
    QTest::mouseMove(button, QPoint(60, 60));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(60, 60));
    // Inside the square but outside the circle. From a centre of 18, 18 the point 1, 1 is about 24
    // away, and the radius is 17.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(controller.received.size(), 2u);

    // Keyboard: Space on the focused circle.
    window.activateWindow();
    // A widget gets the keyboard focus only in an active window, so the window is activated before
    // the focus is set.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(controller.received.size(), 3u);
}

TEST_F(StatusCircle, TellsItsDelegateInsteadWhenItHasOne)
{
    struct Delegate : VLIStatusCircleButtonDelegate {
        std::vector<VLIStatusCircleButton*> pressed;
        void accessoryButtonPressed(VLIStatusCircleButton* button) override { pressed.push_back(button); }
    } delegate;
    VLIStatusCircleButton* button = show(first);
    // The responder is attached as in the click test and would receive the action. That it stays
    // empty shows that the delegate is told instead of the chain, not as well.
    test::RecordingResponder controller({VLIToggleCompletionStateAction});
    controller.attachToWidget(&window);
    button->setStatusCircleDelegate(&delegate);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->circleRect().center().toPoint());
    // Comparing the whole list checks both that the delegate was told exactly once and that it was
    // given this button.
    EXPECT_EQ(delegate.pressed, std::vector<VLIStatusCircleButton*>{button});
    EXPECT_TRUE(controller.received.empty());
}

} // namespace
} // namespace velloc
