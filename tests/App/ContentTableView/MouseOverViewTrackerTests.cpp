#include "App/ContentTableView/VLIBoundsChecker.h"
#include "App/ContentTableView/VLIMouseOverViewTracker.h"

#include <QCursor>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace velloc {
namespace {

// A window with a 40 × 40 view at (20, 20); the pointer starts outside it.
class MouseOverViewTracker : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_.resize(100, 100);
        view_ = new QWidget(&window_);
        view_->setGeometry(20, 20, 40, 40);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        moveTo(QPoint(5, 5));
    }
    // The pointer moves as a person moves it: Qt sends the enter, leave and move events.
    void moveTo(QPoint point)
    {
        QCursor::setPos(window_.mapToGlobal(point));
        QCoreApplication::processEvents();
    }

    QWidget window_;
    QWidget* view_ = nullptr;
    std::shared_ptr<ReactiveBooleanVariable> over_ = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("over"));
};

TEST_F(MouseOverViewTracker, FollowsThePointerOverTheView)
{
    VLIMouseOverViewTracker tracker(view_, over_);
    moveTo(QPoint(30, 30));
    EXPECT_TRUE(over_->value());
    moveTo(QPoint(50, 50)); // still inside
    EXPECT_TRUE(over_->value());
    moveTo(QPoint(80, 80));
    EXPECT_FALSE(over_->value());
    moveTo(QPoint(30, 30));
    ASSERT_TRUE(over_->value());
    tracker.reset();
    EXPECT_FALSE(over_->value());
}

TEST_F(MouseOverViewTracker, WithAShapeCountsOnlyThePointsInsideIt)
{
    // The view's left half.
    auto checker = std::make_shared<VLIBoundsChecker>([](const QSizeF& size) {
        QPainterPath path;
        path.addRect(QRectF(0, 0, size.width() / 2, size.height()));
        return path;
    });
    VLIMouseOverViewTracker tracker(view_, checker, over_);
    moveTo(QPoint(50, 30)); // in the view, right half
    EXPECT_FALSE(over_->value());
    moveTo(QPoint(30, 30)); // left half
    EXPECT_TRUE(over_->value());
    moveTo(QPoint(55, 40));
    EXPECT_FALSE(over_->value());
    moveTo(QPoint(25, 40));
    EXPECT_TRUE(over_->value());
    moveTo(QPoint(90, 90));
    EXPECT_FALSE(over_->value());
    EXPECT_TRUE(checker->isPointInVirtualBoundsForView(QPointF(5, 5), view_));
    EXPECT_FALSE(checker->isPointInVirtualBoundsForView(QPointF(25, 5), view_));
}

TEST_F(MouseOverViewTracker, TracksNewBoundsAndStopsWithTheTracker)
{
    auto tracker = std::make_unique<VLIMouseOverViewTracker>(view_, over_);
    moveTo(QPoint(30, 30));
    ASSERT_TRUE(over_->value());

    // The view moves away from under the pointer, keeping its size, then
    // back, then away with a new size: the variable follows the moves away.
    view_->move(60, 60);
    EXPECT_FALSE(over_->value());
    view_->move(20, 20);
    moveTo(QPoint(35, 35));
    ASSERT_TRUE(over_->value());
    view_->setGeometry(60, 60, 30, 30);
    EXPECT_FALSE(over_->value());
    moveTo(QPoint(70, 70));
    EXPECT_TRUE(over_->value());
    moveTo(QPoint(5, 5));
    ASSERT_FALSE(over_->value());

    tracker.reset();
    moveTo(QPoint(70, 70));
    EXPECT_FALSE(over_->value());
}

TEST(BoundsChecker, MakesThePathOncePerSize)
{
    int made = 0;
    VLIBoundsChecker checker([&](const QSizeF& size) {
        ++made;
        QPainterPath path;
        path.addEllipse(QRectF(QPointF(), size));
        return path;
    });
    checker.pathForViewSize(QSizeF(10, 10));
    checker.pathForViewSize(QSizeF(10, 10));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(checker.pathForViewSize(QSizeF(20, 20)).contains(QPointF(15, 15)));
    EXPECT_EQ(made, 2);
}

} // namespace
} // namespace velloc
