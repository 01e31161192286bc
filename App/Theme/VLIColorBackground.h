#pragma once
// Paints a plain background behind other views: in order a colour, a
// vertical gradient, a texture pattern (optionally faded by a mask
// gradient), one-point borders on chosen edges and a one-point light bevel
// inside them, all within optional insets and a rounded clip. Its owner is
// redrawn when a property changes.

#include "TesselAppKit/TAAppearance.h"

#include <QColor>
#include <QGradient>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

class QPainter;

namespace velloc {

class VLIColorBackground {
public:
    // Edge bits of the border and bevel masks (top-left origin).
    enum Edge : unsigned { LeftEdge = 1, TopEdge = 2, RightEdge = 4, BottomEdge = 8, AllEdges = 15 };

    explicit VLIColorBackground(QWidget* owner = nullptr) : owner_(owner) {}

    // A fade from black at opacity 0.005 to black at opacity 0.075, top to
    // bottom, for those that want the standard texture mask.
    static const QGradientStops& standardTextureMaskGradient();

    TAEdgeInsets edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const TAEdgeInsets& insets);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    std::optional<QColor> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const std::optional<QColor>& color);
    // Stops of a gradient drawn from the top edge to the bottom one.
    std::optional<QGradientStops> backgroundGradient() const { return backgroundGradient_; }
    void setBackgroundGradient(const std::optional<QGradientStops>& gradient);
    std::optional<QImage> backgroundTexturePatternImage() const { return backgroundTexturePatternImage_; }
    void setBackgroundTexturePatternImage(const std::optional<QImage>& image);
    std::optional<QGradientStops> backgroundTextureMaskGradient() const { return backgroundTextureMaskGradient_; }
    void setBackgroundTextureMaskGradient(const std::optional<QGradientStops>& gradient);
    unsigned borderMask() const { return borderMask_; }
    void setBorderMask(unsigned mask);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    unsigned bevelMask() const { return bevelMask_; }
    void setBevelMask(unsigned mask);
    bool drawsBorder() const { return borderMask_ != 0; }
    void setDrawsBorder(bool draws) { setBorderMask(draws ? unsigned(AllEdges) : 0u); }
    bool drawsBevel() const { return bevelMask_ != 0; }
    void setDrawsBevel(bool draws) { setBevelMask(draws ? unsigned(AllEdges) : 0u); }

    QWidget* owner() const { return owner_; }
    void setOwner(QWidget* owner) { owner_ = owner; }

    void drawInRect(QPainter* painter, const QRectF& rect);

    // The texture mask last made (32 pixels wide, as high as the rect, at most 256).
    const QImage& textureMask() const { return textureMask_; }

private:
    void changed();
    const QImage& textureMaskForHeight(int height);

    TAEdgeInsets edgeInsets_;
    double cornerRadius_ = 0;
    std::optional<QColor> backgroundColor_;
    std::optional<QGradientStops> backgroundGradient_;
    std::optional<QImage> backgroundTexturePatternImage_;
    std::optional<QGradientStops> backgroundTextureMaskGradient_;
    unsigned borderMask_ = 0;
    QColor borderColor_;
    unsigned bevelMask_ = 0;
    QPointer<QWidget> owner_;
    QImage textureMask_;
    int textureMaskHeight_ = 0;
};

} // namespace velloc
