/*
 * Paints a single image in the middle of the widget, at the opacity its conditional visibility
 * gives. The size hint and the painting both use the image's size divided by its device pixel
 * ratio, so a layout that grants the hint gets the picture unscaled.
 */
#include "App/ContentTableView/ConditionalImageView.h"

#include <QPainter>

namespace velloc {

ConditionalImageView::ConditionalImageView(QWidget* parent) : QWidget(parent), VLIConditionalVisibility(this)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

ConditionalImageView::~ConditionalImageView() = default;

void ConditionalImageView::setImage(const QImage& image)
{
    image_ = image;
    updateGeometry();
    update();
}

void ConditionalImageView::setTemplate(bool isTemplate)
{
    if (template_ == isTemplate)
        return;
    template_ = isTemplate;
    update();
}

QSize ConditionalImageView::sizeHint() const
{
    // No image takes no room. One of 32×32 pixels with ratio 2 asks for 16×16.
    if (image_.isNull())
        return QSize(0, 0);
    return (QSizeF(image_.size()) / image_.devicePixelRatio()).toSize();
}

void ConditionalImageView::paintEvent(QPaintEvent*)
{
    if (image_.isNull() || alphaValue() <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(painter.opacity() * alphaValue());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF size = QSizeF(image_.size()) / image_.devicePixelRatio();
    // An image of 40×20 in a 20×20 widget becomes 20×10 and is drawn 5 below the top.
    if (size.width() > width() || size.height() > height())
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    if (!template_) {
        painter.drawImage(target, image_);
        return;
    }
    // The image's alpha is the shape; the colour is the text's now.
    QImage tinted = image_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // This painter works on the copy and must end before the copy is drawn, hence the block.
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), palette().color(QPalette::WindowText));
    }
    painter.drawImage(target, tinted);
}

} // namespace velloc
