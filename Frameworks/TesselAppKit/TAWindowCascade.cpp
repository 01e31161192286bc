/*
 * Computes frames for new windows by stepping diagonally from a remembered frame, with one shared
 * instance keeping that memory between calls. The same small closure serves both the first step
 * and the steps that get past existing windows.
 */
#include "TesselAppKit/TAWindowCascade.h"

#include "PlatformUI/Window.h"

#include <QGuiApplication>
#include <QScreen>

TAWindowCascade& TAWindowCascade::sharedInstance()
{
    static TAWindowCascade cascade;
    return cascade;
}

void TAWindowCascade::resetWithStartingFrame(const QRect& frame) { last_ = frame; }

QRect TAWindowCascade::nextWindowFrameFromStartingFrame(const QRect& startingFrame, const QList<platform::Window*>& windowsToAvoid)
{
    QScreen* screen = QGuiApplication::screenAt(startingFrame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    // With nothing remembered and room on the screen, a starting corner of (100, 100) gives (122,
    // 122), because one step is taken before the first check.
    QRect next = last_.isValid() ? last_ : startingFrame;
    next.setSize(startingFrame.size());
    auto step = [&] {
        next.translate(TAWindowCascade::step, TAWindowCascade::step);
        if (!area.contains(next))
            next.moveTopLeft(area.topLeft());
    };
    step();
    // The limit ends the search on a crowded screen, and the last position tried is then used even
    // if it clashes.
    for (int tries = 0; tries < 64; ++tries) {
        bool clash = false;
        for (platform::Window* w : windowsToAvoid)
            if (w && w->frame().topLeft() == next.topLeft())
                clash = true;
        if (!clash)
            break;
        step();
    }
    last_ = next;
    return next;
}
