#pragma once
// Cascading new windows: each next frame starts a step down and to the right of
// the last one, and starts again at the top left of the screen's usable area
// when it would leave it.

#include <QList>
#include <QRect>

namespace platform {
class Window;
}

class TAWindowCascade {
public:
    static TAWindowCascade& sharedInstance();

    // The next cascade starts from this frame.
    void resetWithStartingFrame(const QRect& frame);
    // A frame of the starting frame's size, one step on from the last one (or
    // from `startingFrame` when none), that does not sit exactly on any of
    // `windowsToAvoid`.
    QRect nextWindowFrameFromStartingFrame(const QRect& startingFrame, const QList<platform::Window*>& windowsToAvoid);

    static constexpr int step = 22;

private:
    QRect last_;
};
