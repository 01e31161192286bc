#pragma once
// A shape inside a view (a status circle, a rounded button) that counts as the
// view for hit testing, hover tracking and the focus ring. The shape is made
// by a generator for the view's size and kept until the size changes.

#include <QPainterPath>
#include <QSizeF>
#include <functional>

class QPainter;
class QWidget;

namespace velloc {

class VLIBoundsChecker {
public:
    using PathGenerator = std::function<QPainterPath(const QSizeF& size)>;

    explicit VLIBoundsChecker(PathGenerator generator) : generator_(std::move(generator)) {}

    // The cached path when the size is the one it was made for.
    QPainterPath pathForViewSize(const QSizeF& size) const;
    // `point` is in the view's coordinates.
    bool isPointInVirtualBoundsForView(const QPointF& point, const QWidget* view) const;
    // Fills the shape for the view's size (as the focus ring's mask); true.
    bool drawFocusRingMaskForView(QPainter* painter, const QWidget* view) const;

private:
    mutable QPainterPath path_;
    mutable QSizeF size_;
    mutable bool hasPath_ = false;
    PathGenerator generator_;
};

} // namespace velloc
