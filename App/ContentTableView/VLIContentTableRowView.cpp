/*
 * Keeps a thin child widget along the row's top edge as its separator, works out the rectangle a
 * selection fills, and draws the disclosure chevrons. Kind, insets, selection, width and reuse all
 * lead to updateSeparator, which rebuilds the line's geometry, visibility and colour from the
 * stored state, so a new input to the line has to call it too. Painting refreshes just the colour.
 * The selection rectangle is computed on demand from the cell's frame, the right inset and the
 * group spacing flag.
 */
#include "App/ContentTableView/VLIContentTableRowView.h"

#include "App/Theme/BackgroundColorView.h"
#include "App/Theme/VLIAppearance.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "VellocUI/VLUIColor.h"

#include <QCoreApplication>
#include <QHash>
#include <QResizeEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velloc {

VLIContentTableRowView::VLIContentTableRowView(QWidget* parent) : VLITableRowView(parent)
{
    topLine_ = new BackgroundColorView(this);
    topLine_->setObjectName(QStringLiteral("top"));
    // The line lies above the cell, so without this it would take the clicks meant for the cell
    // along the row's top edge.
    topLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    updateSeparator();
}

QColor VLIContentTableRowView::gridColor() const
{
    if (separatorType_ == GroupTopBorder || separatorType_ == CollatedGroupTopBorder)
        return VLUIColor::outlineSeparatorPlatformColor();
    return {};
}

QRect VLIContentTableRowView::topGridLineFrame() const
{
    return topLine_->geometry();
}

// Example for a project border in a row 400 wide, with left inset 20, theme edge inset 8 and
// darkened edge 2: selected, the line starts at 20 and is 400 - 20 - 10 = 370 wide; unselected,
// 372. The right separator inset counts for the plain kind only. Widths and heights are held at 0
// or more, so a very narrow row gives an empty line.
void VLIContentTableRowView::updateSeparator()
{
    const VLIAppearance* appearance = VLIAppearance::appearance();
    QRect frame = topLine_->geometry();
    switch (separatorType_) {
    case NoSeparator:
        frame.setHeight(0);
        break;
    case PlainSeparator: {
        const int leading = int(std::lround(separatorInsets_.left));
        const int trailing = int(std::lround(separatorInsets_.right +
                                             (isSelected() ? appearance->ContentSelectionDarkenedEdgeWidth() : 0)));
        frame = QRect(leading, 0, std::max(0, width() - leading - trailing), 1);
        break;
    }
    case GroupTopBorder:
    case CollatedGroupTopBorder: {
        const int leading = int(std::lround(separatorInsets_.left));
        const int trailing = int(std::lround(appearance->ContentProjectTopBorderEdgeInset() +
                                             (isSelected() ? appearance->ContentSelectionDarkenedEdgeWidth() : 0)));
        const int height = std::max(0, int(std::lround(appearance->ContentProjectTopBorderHeight())));
        frame = QRect(leading, 0, std::max(0, width() - leading - trailing), height);
        break;
    }
    default:
        return;
    }
    topLine_->setGeometry(frame);
    // A height of 0 hides the line: kind 0, or a theme border height that rounds to 0, such as
    // 0.4.
    topLine_->setVisible(frame.height() > 0);
    const QColor color = gridColor();
    topLine_->setBackgroundColor(shouldDrawForDragging() || !color.isValid() ? QColor(Qt::transparent) : color);
    keepAboveCell(topLine_);
}

void VLIContentTableRowView::setSeparatorType(unsigned type)
{
    if (type == separatorType_)
        return;
    separatorType_ = type;
    updateSeparator();
}

void VLIContentTableRowView::setSeparatorInsets(const TAEdgeInsets& insets)
{
    separatorInsets_ = insets;
    updateSeparator();
}

void VLIContentTableRowView::setNeedsGroupBottomSpacing(bool needs)
{
    if (needs == needsGroupBottomSpacing_)
        return;
    needsGroupBottomSpacing_ = needs;
    // The cell leaves the spacing empty below its content: lay it out again.
    if (QWidget* cell = cellView()) {
        // Resizing a widget to the size it already has sends no event, so one is made by hand with
        // equal old and new sizes. sendEvent delivers it before returning, which lets it live on
        // the stack.
        QResizeEvent resize(cell->size(), cell->size());
        QCoreApplication::sendEvent(cell, &resize);
    }
    update();
}

QColor VLIContentTableRowView::primarySelectionColor() const
{
    const QColor themed = VLIThemedAppearance::appearance()->colorForKeyPath(QStringLiteral("ContentSelectionColor"));
    return themed.isValid() ? themed : VLITableRowView::primarySelectionColor();
}

// Example: a cell at x 0, 400 wide and 30 high, with edge padding 6 and right inset 10, gives x 6
// and width 384. With a group spacing of 8 the height is 22, but it stays 30 when the next row is
// selected too, so that the selection runs on through the spacing.
QRect VLIContentTableRowView::emphasisRect() const
{
    const QRect cell = cellView() ? cellView()->geometry() : rect();
    const double edge = VLIAppearance::appearance()->ContentEdgePadding();
    const int x = int(std::lround(edge));
    const int right = int(std::lround(cell.x() + cell.width() - separatorInsets_.right));
    int height = cell.height();
    if (needsGroupBottomSpacing_ && !isNextRowSelected())
        height -= int(std::lround(VLILayoutConstraintConstants::layoutConstraintsForPreferredContentBaseFontSize()
                                      ->extraPaddingBelowGroup()));
    return QRect(x, cell.y(), std::max(0, right - x), std::max(0, height));
}

QImage VLIContentTableRowView::chevronImage(bool expanded, int size)
{
    // One image per shape and size, so the tinted copies are cached once.
    static QHash<qint64, QImage> images;
    size = std::max(4, size);
    // Size and direction share one number: size 12 gives 24 collapsed and 25 expanded, so no two
    // images collide.
    const qint64 key = qint64(size) * 2 + (expanded ? 1 : 0);
    auto found = images.constFind(key);
    if (found != images.constEnd())
        return *found;
    constexpr qreal ratio = 2.0;
    // Twice the pixels for sharp screens: size 12 makes a 24 by 24 image, while the painter still
    // works in 12 by 12 units.
    QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black, std::max(1.5, size / 6.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    const qreal s = size;
    QPainterPath path;
    if (expanded) {
        path.moveTo(s * 0.25, s * 0.38);
        path.lineTo(s * 0.5, s * 0.63);
        path.lineTo(s * 0.75, s * 0.38);
    } else {
        path.moveTo(s * 0.38, s * 0.25);
        path.lineTo(s * 0.63, s * 0.5);
        path.lineTo(s * 0.38, s * 0.75);
    }
    painter.drawPath(path);
    // A QImage copied while it is being painted on is copied deeply, so painting ends before the
    // image is cached and returned.
    painter.end();
    images.insert(key, image);
    return image;
}

QImage VLIContentTableRowView::disclosureImageForModelObject(platform::KeyValueObservable*, int expansionState, bool)
{
    const QFont& font = VLIFontRegistry::sharedFontRegistry()->disclosureTriangleFont();
    // A font sized in pixels reports a point size of -1, and 12 is used instead.
    const int size = font.pointSizeF() > 0 ? int(std::lround(font.pointSizeF())) : 12;
    return imageByTintingImage(chevronImage(expansionState != 0, size), VLUIColor::metadataTextPlatformColor());
}

void VLIContentTableRowView::setSelected(bool selected)
{
    if (selected == isSelected())
        return;
    // The base goes first because updateSeparator reads isSelected() for the line's right end.
    VLITableRowView::setSelected(selected);
    if (separatorType_ != NoSeparator)
        updateSeparator();
}

void VLIContentTableRowView::prepareForReuse()
{
    VLITableRowView::prepareForReuse();
    // Set directly, not through setSeparatorType, which would skip the update when the kind is
    // already plain.
    separatorType_ = PlainSeparator;
    updateSeparator();
}

void VLIContentTableRowView::resizeEvent(QResizeEvent* event)
{
    VLITableRowView::resizeEvent(event);
    updateSeparator();
}

void VLIContentTableRowView::paintEvent(QPaintEvent* event)
{
    // Not drawn into a drag image.
    const QColor color = gridColor();
    // Whether the row is drawn for dragging can change without any setter here being called, so
    // the colour is decided again at each paint.
    topLine_->setBackgroundColor(shouldDrawForDragging() || !color.isValid() ? QColor(Qt::transparent) : color);
    VLITableRowView::paintEvent(event);
}

} // namespace velloc
