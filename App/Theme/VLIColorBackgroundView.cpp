#include "App/Theme/VLIColorBackgroundView.h"

#include <QPainter>

namespace velloc {

VLIColorBackgroundView::VLIColorBackgroundView(QWidget* parent) : QWidget(parent), colorBackground_(this) {}

VLIColorBackgroundView::~VLIColorBackgroundView() { colorBackground_.setOwner(nullptr); }

void VLIColorBackgroundView::paintEvent(QPaintEvent*)
{
    // The whole bounds, not only what needs painting: borders and gradients span them.
    QPainter painter(this);
    colorBackground_.drawInRect(&painter, QRectF(rect()));
}

} // namespace velloc
