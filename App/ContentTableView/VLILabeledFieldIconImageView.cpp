/*
 * Draws a small template icon in the foreground colour, and over the highlight colour, that a
 * display style and a date status select. Changes to the image, the style, the status or the
 * appearance all go through updateDrawingState, which looks up the matching properties, settles
 * the highlight colour and the tinted image, and schedules a repaint. Painting then uses just
 * those stored results, so an input that bypasses updateDrawingState would not show.
 */
#include "App/ContentTableView/VLILabeledFieldIconImageView.h"

#include "App/ContentTableView/ConditionalDisplayColors.h"
#include "App/ContentTableView/VLITextFieldConditionalProperties.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velloc {

namespace {

// Fills an image of the template's pixel size with the colour, then multiplies it by the
// template's alpha: an opaque colour under a half-opaque template pixel ends half opaque. The
// template's own colours are ignored.
QImage tinted(const QImage& templateImage, const QColor& color)
{
    QImage result(templateImage.size(), QImage::Format_ARGB32_Premultiplied);
    // Set before painting so that both images share one logical size; a 32-pixel template at ratio
    // 2 then covers the result exactly from the origin.
    result.setDevicePixelRatio(templateImage.devicePixelRatio());
    result.fill(color);
    QPainter painter(&result);
    // Keeps the colour where the template is opaque, as much as it is.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(0, 0), templateImage);
    return result;
}

struct HighlightMetrics {
    double cornerRadius;
    double padding;
};

// Read once, on first use, and kept for the life of the process.
const HighlightMetrics& highlightMetrics()
{
    static const HighlightMetrics metrics{ConditionalDisplayColors::shared().textFieldHighlightCornerRadius(),
                                          ConditionalDisplayColors::shared().textFieldHighlightPadding()};
    return metrics;
}

} // namespace

VLILabeledFieldIconImageView::VLILabeledFieldIconImageView(QWidget* parent)
    : QWidget(parent)
    , VLIConditionalVisibility(this, VLIConditionalDisplayStyleHidden)
    , isMouseOverView_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isMouseOverView")))
    , isPressing_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isPressing")))
{
    setFocusPolicy(Qt::NoFocus);
    // With a fixed policy a layout gives the view exactly its sizeHint, hence the updateGeometry
    // call when the image changes.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The appearance is an input of the icon too: its colours are drawn anew.
    appearanceObservation_ = ConditionalDisplayColors::addAppearanceChangeObserver({}, [this] {
        if (!templateImage_.isNull() || highlightColor_.isValid())
            updateDrawingState(unsigned(conditionalDisplayStyle()), dateStatus_);
    });
}

VLILabeledFieldIconImageView::~VLILabeledFieldIconImageView() = default;

double VLILabeledFieldIconImageView::highlightCornerRadius() { return highlightMetrics().cornerRadius; }

double VLILabeledFieldIconImageView::highlightPadding() { return highlightMetrics().padding; }

void VLILabeledFieldIconImageView::setTemplateImage(const QImage& image, const QString& name)
{
    if (image.cacheKey() == templateImage_.cacheKey() && name == templateImageName_)
        return;
    templateImage_ = image;
    templateImageName_ = name;
    updateGeometry();
    // The image is as much an input of the icon as its style and status.
    updateDrawingState(unsigned(conditionalDisplayStyle()), dateStatus_);
}

void VLILabeledFieldIconImageView::setConditionalDisplayStyle(unsigned style, bool)
{
    if (qint64(style) == conditionalDisplayStyle())
        return;
    // The new style is passed as an argument because it is stored only afterwards; the date status
    // setter works in the same order.
    updateDrawingState(style, dateStatus_);
    storeConditionalDisplayStyle(style);
}

void VLILabeledFieldIconImageView::setConditionalDisplayDateStatus(unsigned dateStatus)
{
    if (dateStatus == dateStatus_)
        return;
    updateDrawingState(unsigned(conditionalDisplayStyle()), dateStatus);
    dateStatus_ = dateStatus;
}

// An unnamed image is keyed by its QImage cache key, which differs for different contents. A name
// has to stand for one picture, since a tint already held under it is reused.
QString VLILabeledFieldIconImageView::imageKey() const
{
    if (!templateImageName_.isEmpty())
        return templateImageName_;
    return QStringLiteral("#image-%1").arg(templateImage_.cacheKey());
}

void VLILabeledFieldIconImageView::updateDrawingState(unsigned style, unsigned dateStatus)
{
    const VLITextFieldConditionalProperties::Pointer properties =
        VLITextFieldConditionalProperties::propertiesWithDisplayStyle(style, dateStatus);
    highlightColor_ = properties->highlightColor();
    if (templateImage_.isNull()) {
        tintedImage_ = QImage();
    } else {
        const QString key = imageKey();
        // The tint is made only when these properties hold none under the key.
        if (!properties->hasImageForKey(key))
            properties->addImage(tinted(templateImage_, properties->foregroundColor()), key);
        tintedImage_ = properties->imageForKey(key);
    }
    update();
}

QSize VLILabeledFieldIconImageView::sizeHint() const
{
    if (templateImage_.isNull())
        return QSize(0, 0);
    const QSizeF imageSize = templateImage_.deviceIndependentSize();
    const double padding = highlightPadding();
    // Rounded up so fractional sizes are not clipped: a width of 15.5 with padding 2 gives 19.5,
    // hence 20.
    return QSize(int(std::ceil(imageSize.width() + 2 * padding)), int(std::ceil(imageSize.height() + 2 * padding)));
}

void VLILabeledFieldIconImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(painter.opacity() * alphaValue());
    painter.setRenderHint(QPainter::Antialiasing);
    if (highlightColor_.isValid()) {
        QPainterPath highlight;
        const double radius = highlightCornerRadius();
        highlight.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(highlight, highlightColor_);
    }
    if (tintedImage_.isNull())
        return;
    const double padding = highlightPadding();
    // The target is the logical size, inset by the padding that sizeHint added on each side.
    painter.drawImage(QRectF(QPointF(padding, padding), templateImage_.deviceIndependentSize()), tintedImage_);
}

} // namespace velloc
