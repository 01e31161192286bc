// New windows cascade from the last frame and stay on the screen.

#include "TesselAppKit/TAWindowCascade.h"

#include "PlatformUI/Window.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

TEST(TAWindowCascadeTest, StepsOnFromTheLastFrameAndWrapsAtTheScreenEdge)
{
    TAWindowCascade cascade;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect start(area.left() + 100, area.top() + 80, 400, 300);
    cascade.resetWithStartingFrame(start);
    const QRect first = cascade.nextWindowFrameFromStartingFrame(start, {});
    EXPECT_EQ(first, start.translated(22, 22));
    EXPECT_EQ(cascade.nextWindowFrameFromStartingFrame(start, {}), start.translated(44, 44));

    // A window already sitting on the next place is stepped over.
    platform::Window occupying;
    occupying.setFrame(start.translated(66, 66));
    EXPECT_EQ(cascade.nextWindowFrameFromStartingFrame(start, {&occupying}), start.translated(88, 88));

    // Off the bottom right: back to the top left of the usable area.
    cascade.resetWithStartingFrame(QRect(area.right() - 410, area.bottom() - 310, 400, 300));
    const QRect wrapped = cascade.nextWindowFrameFromStartingFrame(QRect(0, 0, 400, 300), {});
    EXPECT_EQ(wrapped.topLeft(), area.topLeft());
    EXPECT_EQ(wrapped.size(), QSize(400, 300));
}

} // namespace
