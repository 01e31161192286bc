/*
 * Turns the signals of a scroll area's two scroll bars into notifications and expresses scrolling
 * as points and rectangles of the document view. The bar values are the scroll offset, so no
 * separate position is kept.
 */
#include "PlatformUI/ScrollView.h"

#include "Platform/NotificationCenter.h"

#include <QScrollBar>

namespace platform {

ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        // Pressing and releasing the slider brackets a drag. Scrolling by wheel or by code reaches
        // observers only through valueChanged below.
        connect(bar, &QScrollBar::sliderPressed, this, [this] {
            liveScrolling_ = true;
            NotificationCenter::defaultCenter().postNotification(ScrollViewWillStartLiveScrollNotification, this);
        });
        connect(bar, &QScrollBar::sliderReleased, this, [this] {
            liveScrolling_ = false;
            NotificationCenter::defaultCenter().postNotification(ScrollViewDidEndLiveScrollNotification, this);
        });
        // Each bar reports for itself, so a scroll that changes both axes posts twice.
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            NotificationCenter::defaultCenter().postNotification(ViewBoundsDidChangeNotification, this);
        });
    }
}

void ScrollView::setDocumentView(QWidget* view) { setWidget(view); }

QRect ScrollView::documentVisibleRect() const
{
    return QRect(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
}

void ScrollView::scrollToPoint(const QPoint& point)
{
    // QScrollBar clamps to its range, so a point beyond the document stops at its edge.
    horizontalScrollBar()->setValue(point.x());
    verticalScrollBar()->setValue(point.y());
}

void ScrollView::setHasVerticalScroller(bool has)
{
    // Turning the scroller off hides the bar, but its value can still be set from code.
    setVerticalScrollBarPolicy(has ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ScrollView::setHasHorizontalScroller(bool has)
{
    setHorizontalScrollBarPolicy(has ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

} // namespace platform
