#include "PlatformUI/OutlineViewScroller.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace platform {

OutlineViewScroller::OutlineViewScroller(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

void OutlineViewScroller::sliderChange(SliderChange change)
{
    // A range change that leaves the bar looking as it was last painted asks
    // for no paint; an update already pending paints the bar anyway.
    if (change == SliderRangeChange && painted_ && *painted_ == look())
        return;
    QScrollBar::sliderChange(change);
}

void OutlineViewScroller::paintEvent(QPaintEvent* event)
{
    painted_ = look();
    QScrollBar::paintEvent(event);
}

OutlineViewScroller::Look OutlineViewScroller::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

} // namespace platform
