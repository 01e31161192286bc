/*
 * Holds the settings of a layered background and paints them in drawInRect. Setters store a value
 * and ask the owner widget for a repaint; several compare first and leave an unchanged value
 * alone. Painting goes from back to front inside one clip, so each layer lies over the one before
 * it. The rendered texture mask is kept between paints, dropped when its gradient changes and made
 * anew when a different height is needed.
 */
#include "App/Theme/VLIColorBackground.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace velloc {

namespace {

// Taller backgrounds use a mask of this height, stretched when drawn, which bounds what the mask
// costs in memory.
constexpr int MaximumTextureMaskHeight = 256;
constexpr int TextureMaskWidth = 32;

void fillGradient(QPainter* painter, const QRectF& rect, const QGradientStops& stops)
{
    // Both end points have the same x, so the colour changes only downwards; stop 0 lies on the
    // top edge and stop 1 on the bottom one.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setStops(stops);
    painter->fillRect(rect, gradient);
}

// One-point lines on the masked edges of `r`, left, right, top, bottom.
void frameEdges(QPainter* painter, const QRectF& r, unsigned mask, const QColor& color)
{
    if (mask & VLIColorBackground::LeftEdge)
        painter->fillRect(QRectF(r.x(), r.y(), 1, r.height()), color);
    // The line lies inside the rect: with x 10 and width 100 it covers 109 to 110.
    if (mask & VLIColorBackground::RightEdge)
        painter->fillRect(QRectF(r.x() + r.width() - 1, r.y(), 1, r.height()), color);
    if (mask & VLIColorBackground::TopEdge)
        painter->fillRect(QRectF(r.x(), r.y(), r.width(), 1), color);
    if (mask & VLIColorBackground::BottomEdge)
        painter->fillRect(QRectF(r.x(), r.y() + r.height() - 1, r.width(), 1), color);
}

} // namespace

const QGradientStops& VLIColorBackground::standardTextureMaskGradient()
{
    static const QGradientStops stops = {{0.0, QColor::fromRgbF(0, 0, 0, 0.005f)}, {1.0, QColor::fromRgbF(0, 0, 0, 0.075f)}};
    return stops;
}

// The QPointer turns null when the widget is destroyed; a setter called after that only stores its
// value. update() schedules a repaint and does not paint at once, so several setters in a row can
// share one.
void VLIColorBackground::changed()
{
    if (owner_)
        owner_->update();
}

void VLIColorBackground::setEdgeInsets(const TAEdgeInsets& insets)
{
    edgeInsets_ = insets;
    changed();
}

void VLIColorBackground::setCornerRadius(double radius)
{
    if (radius == cornerRadius_)
        return;
    cornerRadius_ = radius;
    changed();
}

void VLIColorBackground::setBackgroundColor(const std::optional<QColor>& color)
{
    if (color == backgroundColor_)
        return;
    backgroundColor_ = color;
    changed();
}

void VLIColorBackground::setBackgroundGradient(const std::optional<QGradientStops>& gradient)
{
    if (gradient == backgroundGradient_)
        return;
    backgroundGradient_ = gradient;
    changed();
}

void VLIColorBackground::setBackgroundTexturePatternImage(const std::optional<QImage>& image)
{
    // The pixels are compared only when both images are present; two absent ones count as equal,
    // one absent and one present as different.
    if (image.has_value() == backgroundTexturePatternImage_.has_value() && (!image || *image == *backgroundTexturePatternImage_))
        return;
    backgroundTexturePatternImage_ = image;
    changed();
}

void VLIColorBackground::setBackgroundTextureMaskGradient(const std::optional<QGradientStops>& gradient)
{
    if (gradient == backgroundTextureMaskGradient_)
        return;
    backgroundTextureMaskGradient_ = gradient;
    // The cached mask is matched by height alone, so without this reset a new gradient would still
    // be drawn with the old stops.
    textureMask_ = QImage();
    textureMaskHeight_ = 0;
    changed();
}

void VLIColorBackground::setBorderMask(unsigned mask)
{
    borderMask_ = mask;
    changed();
}

void VLIColorBackground::setBorderColor(const QColor& color)
{
    if (color == borderColor_)
        return;
    borderColor_ = color;
    changed();
}

void VLIColorBackground::setBevelMask(unsigned mask)
{
    bevelMask_ = mask;
    changed();
}

// Dereferences the mask gradient, so call it only while one is set, as drawInRect does. The height
// is held to 1 to 256: 600 gives 256, and 0 gives 1, since an image of no height would be null.
// The reference is to the cached member, which the next mask of another height replaces.
const QImage& VLIColorBackground::textureMaskForHeight(int height)
{
    height = std::clamp(height, 1, MaximumTextureMaskHeight);
    if (!textureMask_.isNull() && textureMaskHeight_ == height)
        return textureMask_;
    QImage mask(TextureMaskWidth, height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    fillGradient(&painter, QRectF(0, 0, TextureMaskWidth, height), *backgroundTextureMaskGradient_);
    painter.end();
    textureMask_ = mask;
    textureMaskHeight_ = height;
    return textureMask_;
}

void VLIColorBackground::drawInRect(QPainter* painter, const QRectF& rect)
{
    // With a width of 100, insets of 10 left and 20 right leave 70, starting 10 further in; insets
    // that add up to more than the width leave 0, and nothing is painted.
    const TAEdgeInsets& e = edgeInsets_;
    const QRectF inner(rect.x() + e.left, rect.y() + e.top, std::max(0.0, rect.width() - (e.left + e.right)),
                       std::max(0.0, rect.height() - (e.top + e.bottom)));
    if (inner.isEmpty())
        return;
    painter->save();
    // Intersecting respects a clip the caller has already set.
    if (cornerRadius_ > 0) {
        QPainterPath path;
        path.addRoundedRect(inner, cornerRadius_, cornerRadius_);
        painter->setClipPath(path, Qt::IntersectClip);
    } else {
        painter->setClipRect(inner, Qt::IntersectClip);
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);

    if (backgroundColor_)
        painter->fillRect(inner, *backgroundColor_);
    if (backgroundGradient_)
        fillGradient(painter, inner, *backgroundGradient_);
    if (backgroundTexturePatternImage_ && !backgroundTexturePatternImage_->isNull()) {
        if (backgroundTextureMaskGradient_) {
            // The pattern faded by the mask, stretched over the whole rect.
            const QSize size = inner.size().toSize().expandedTo(QSize(1, 1));
            // A rect 0.4 wide would round to 0 and give a null image, so the layer is at least 1
            // by 1.
            QImage layer(size, QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            QPainter layerPainter(&layer);
            layerPainter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), QBrush(*backgroundTexturePatternImage_));
            // Keeps the pattern's colours and scales their opacity by the mask's alpha, so the hue
            // of the mask's stops does not matter. It needs a layer of its own: on the caller's
            // painter it would also fade what is already painted.
            layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            layerPainter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), textureMaskForHeight(int(inner.height())));
            layerPainter.end();
            painter->drawImage(inner.topLeft(), layer);
        } else {
            painter->save();
            // Starts the tiles at the background's own corner; otherwise they would be laid from
            // the painter's origin and shift with the rect's position.
            painter->setBrushOrigin(inner.topLeft());
            painter->fillRect(inner, QBrush(*backgroundTexturePatternImage_));
            painter->restore();
        }
    }

    if (borderMask_)
        frameEdges(painter, inner, borderMask_, borderColor_);

    // The bevel moves in past each bordered edge so that it does not cover the border: an inner
    // rect 100 wide with all borders gives a bevel rect 98 wide, starting 1 further in.
    if (bevelMask_) {
        QRectF bevel = inner;
        if (borderMask_ & LeftEdge)
            bevel.adjust(1, 0, 0, 0);
        if (borderMask_ & TopEdge)
            bevel.adjust(0, 1, 0, 0);
        if (borderMask_ & RightEdge)
            bevel.adjust(0, 0, -1, 0);
        if (borderMask_ & BottomEdge)
            bevel.adjust(0, 0, 0, -1);
        const QColor bevelColor = QColor::fromRgbF(1, 1, 1, 0.5f);
        // Bevel edges go in pairs: a mask of LeftEdge alone also draws the top line.
        if (bevelMask_ & (LeftEdge | TopEdge))
            frameEdges(painter, bevel, LeftEdge | TopEdge, bevelColor);
        if (bevelMask_ & (RightEdge | BottomEdge))
            frameEdges(painter, bevel, RightEdge | BottomEdge, bevelColor);
    }
    painter->restore();
}

} // namespace velloc
