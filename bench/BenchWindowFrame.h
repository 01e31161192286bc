#pragma once
// The frame a shown window paints for itself, for the GUI benchmarks that
// time an edit "to the painted frame". A widget's update() only marks its
// region dirty in the window's repaint manager, which posts one update
// request (low priority, after the other posted events) to the window; on
// that request the display hook runs the before-display queue and the
// repaint manager paints the dirty region, and only that, into the backing
// store and flushes it. paintWindowFrame does the same in the same order.
// grab() instead paints the whole widget with nothing dirty, so it is timed
// beside the frame (BenchPaintProbe::grabMs), never in it.
//
// BenchPaintProbe records what the paints of the frames after reset() covered
// inside one widget, so that a benchmark can refuse a frame that did not
// paint what changed (an edit whose row never repainted would look fast).

#include "Platform/RunLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QTest>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

// Shows `window` (if it is not yet) and waits until the platform exposed it:
// a window that is not mapped discards its update requests.
inline bool showWindowForFrames(QWidget* window)
{
    // The offscreen platform warns each time a shown window's size hints
    // change; that is nothing the figures care about.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message != QLatin1String("This plugin does not support propagateSizeHints()") && previous)
                previous(type, context, message);
        });
    if (!window->isVisible())
        window->show();
    return QTest::qWaitForWindowExposed(window);
}

// One turn of the event loop as the application's running loop makes it:
// the posted events, and also what was let go of with deleteLater() outside
// any event (no loop runs in a benchmark, so Qt would keep those events,
// and their objects, until one did; every post and sendPostedEvents() walks
// the events kept).
inline void runEventLoopTurn()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The before-display queue (which the display hook runs on the update
// request; run first here as the run loop's own turn would when nothing has
// asked for a paint yet), the layouts requested, the queue again for what
// the layouts scheduled, then the window's update request.
// With `paintNs`, adds the nanoseconds of the update request (the paint) to it.
inline void paintWindowFrame(QWidget* window, qint64* paintNs = nullptr)
{
    platform::RunLoop::performDisplayIfNeededBlocks();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    platform::RunLoop::performDisplayIfNeededBlocks();
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::sendPostedEvents(window->window(), QEvent::UpdateRequest);
    if (paintNs)
        *paintNs += clock.nsecsElapsed();
}

class BenchPaintProbe : public QObject {
public:
    // `area` is the widget whose painting is recorded, children included.
    explicit BenchPaintProbe(QWidget* area)
        : area_(area)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~BenchPaintProbe() override { QCoreApplication::instance()->removeEventFilter(this); }

    void reset()
    {
        painted_ = QRegion();
        pending_.clear();
        paints_ = 0;
    }
    // The paint events since reset() and the part of `area` they covered, in its coordinates.
    int paints() const { return paints_; }
    const QRegion& painted() const
    {
        // Added up when asked, outside the timed frame: the frame only notes
        // each paint.
        for (const auto& [widget, region] : pending_)
            if (widget && area_ && (widget == area_ || area_->isAncestorOf(widget)))
                painted_ += region.translated(widget->mapTo(area_, QPoint()));
        pending_.clear();
        return painted_;
    }
    // The share of `area` painted since reset().
    double paintedShare() const
    {
        const QRect all = area_ ? area_->rect() : QRect();
        if (all.isEmpty())
            return 0;
        qint64 pixels = 0;
        for (const QRect& r : painted().intersected(all))
            pixels += qint64(r.width()) * r.height();
        return double(pixels) / (double(all.width()) * all.height());
    }
    // Whether the part of `widget` inside `area` (or of `rect`, in the
    // widget's coordinates) was painted whole since reset().
    bool covered(const QWidget* widget, std::optional<QRect> rect = std::nullopt) const
    {
        if (!area_ || !widget || !widget->isVisible())
            return false;
        const QRect inWidget = rect ? rect->intersected(widget->rect()) : widget->rect();
        const QRect shown = inWidget.translated(widget->mapTo(area_, QPoint())).intersected(area_->rect());
        return !shown.isEmpty() && (QRegion(shown) - painted()).isEmpty();
    }
    // A grab() of the whole area with nothing changed, in milliseconds: what
    // a benchmark that painted the whole area would have carried.
    double grabMs() const
    {
        QElapsedTimer clock;
        clock.start();
        QPixmap frame = area_->grab();
        (void)frame;
        return double(clock.nsecsElapsed()) / 1e6;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && area_) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == area_ || area_->isAncestorOf(widget)) {
                ++paints_;
                pending_.emplace_back(widget, static_cast<QPaintEvent*>(event)->region());
            }
        }
        return false;
    }

private:
    QPointer<QWidget> area_;
    mutable QRegion painted_;
    mutable std::vector<std::pair<QPointer<QWidget>, QRegion>> pending_;
    int paints_ = 0;
};
