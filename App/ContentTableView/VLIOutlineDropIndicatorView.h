#pragma once
// The drop indicator of an outline: an overlay over its rows that draws where
// a drop would go. A drop between rows is a line at the drop indentation,
// below the row it follows, with a small marker at its left end; a drop onto
// an item (or at the end of its children) highlights the item's row with a
// rounded, translucent fill. The colour is the perspective's tint when the
// outline's controller has one (appearanceColor), else the palette's accent
// (Highlight); the metrics are the theme's VLIContentDropIndicatorThickness,
// VLIContentDropIndicatorMarkerHeight and VLIContentDropIndicatorCornerRadius.

#include "App/ContentTableView/VLIOutlineView.h"

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <memory>

class BKTreeNode;

namespace velloc {

class VLIOutlineDropIndicatorView : public VLIOutlineOverlayView {
    Q_OBJECT
public:
    explicit VLIOutlineDropIndicatorView(VLIOutlineView& outlineView);

    // What the indicator shows: the item the drop goes into (nullptr: none),
    // the child index (-1: onto the item) and whether the child indicator
    // (the line) is drawn for a drop onto the item.
    void setDropItem(BKTreeNode* item, qint64 childIndex, bool drawChildIndicator);
    // No drop item, child index -1, no child indicator.
    void clear();

    BKTreeNode* lastDropItem() const;
    qint64 lastDropChildIndex() const { return lastDropChildIndex_; }
    bool shouldDrawChildIndicator() const { return shouldDrawChildIndicator_; }
    QString appearanceVariant() const { return appearanceVariant_; }
    void setAppearanceVariant(const QString& variant);
    // The base colour (invalid: the palette's accent).
    QColor tintColor() const { return tintColor_; }
    void setTintColor(const QColor& color);

    // What a paint draws now, in the indicator's coordinates (for tests and
    // accessibility): the insertion line's rectangle and its marker (null
    // rectangles when no line is drawn), and the highlighted row's rounded
    // rectangle (null when none).
    struct Geometry {
        QRectF line;
        QRectF marker;
        QRectF highlight;
    };
    Geometry currentGeometry() const;
    QColor strokeColor() const;
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::weak_ptr<BKTreeNode> lastDropItem_;
    BKTreeNode* lastDropItemRaw_ = nullptr;
    qint64 lastDropChildIndex_ = -1;
    bool shouldDrawChildIndicator_ = false;
    QString appearanceVariant_;
    QColor tintColor_;
};

} // namespace velloc
