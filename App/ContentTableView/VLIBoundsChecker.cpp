#include "App/ContentTableView/VLIBoundsChecker.h"

#include <QPainter>
#include <QWidget>

namespace velloc {

QPainterPath VLIBoundsChecker::pathForViewSize(const QSizeF& size) const
{
    if (hasPath_ && size == size_)
        return path_;
    size_ = size;
    path_ = generator_ ? generator_(size) : QPainterPath();
    hasPath_ = true;
    return path_;
}

bool VLIBoundsChecker::isPointInVirtualBoundsForView(const QPointF& point, const QWidget* view) const
{
    if (!view)
        return false;
    return pathForViewSize(QSizeF(view->size())).contains(point);
}

bool VLIBoundsChecker::drawFocusRingMaskForView(QPainter* painter, const QWidget* view) const
{
    if (!painter || !view)
        return true;
    // A mask: only its coverage counts.
    painter->fillPath(pathForViewSize(QSizeF(view->size())), Qt::black);
    return true;
}

} // namespace velloc
