/*
 * Draws the strip above a content pane from two child widgets: a filled box lowered beneath
 * everything else and a thin border raised above it. Colours are read afresh from VLUIColor in
 * applyColors, which the constructor, the theme callback and palette change events all reach. The
 * box follows its header's size through an event filter, so it can sit behind a plain widget,
 * while the border is placed again in the strip's own resizeEvent. Both children let mouse events
 * through to what lies beneath them.
 */
#include "App/ContentControllers/ContentHeaderView.h"

#include "VellocUI/VLUIColor.h"

#include <QEvent>
#include <QPainter>

namespace velloc {

// ---- the background box ----

ContentHeaderBackgroundBox::ContentHeaderBackgroundBox(QWidget* header) : QWidget(header)
{
    setObjectName(QStringLiteral("ContentHeaderBackgroundBox"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (header) {
        setGeometry(header->rect());
        // The filter lets the box see the header's resizes without the header forwarding them. The
        // geometry is set once beforehand, as the header may already have its final size.
        header->installEventFilter(this);
    }
}

void ContentHeaderBackgroundBox::setFillColor(const QColor& color)
{
    if (fillColor_ == color)
        return;
    fillColor_ = color;
    update();
}

bool ContentHeaderBackgroundBox::eventFilter(QObject* watched, QEvent* event)
{
    // Pinned to the header's four edges, as the header resizes.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ContentHeaderBackgroundBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), fillColor_);
}

ContentHeaderBackgroundBox* installContentHeaderBackgroundBox(QWidget* headerView)
{
    if (!headerView)
        return nullptr;
    auto* box = new ContentHeaderBackgroundBox(headerView);
    box->setFillColor(VLUIColor::contentHeaderViewBackgroundPlatformColor());
    box->lower(); // below every view the header already has
    box->show();
    return box;
}

// ---- the header strip ----

ContentHeaderView::ContentHeaderView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContentHeaderView"));
    backgroundBox_ = installContentHeaderBackgroundBox(this);
    borderView_ = new QWidget(this);
    borderView_->setObjectName(QStringLiteral("ContentHeaderBorder"));
    borderView_->setAutoFillBackground(true);
    borderView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutBorder();
    applyColors();
    // Registered last, when both children exist, because the callback recolours them. The
    // destructor takes the registration back.
    VLIThemedAppearance::addThemedAppearanceClient(this);
}

ContentHeaderView::~ContentHeaderView() { VLIThemedAppearance::removeThemedAppearanceClient(this); }

QColor ContentHeaderView::borderColor() const
{
    return borderView_ ? borderView_->palette().color(QPalette::Window) : QColor();
}

void ContentHeaderView::themedAppearanceDidChange(VLIThemedAppearance*) { applyColors(); }

void ContentHeaderView::applyColors()
{
    if (borderView_) {
        QPalette p = borderView_->palette();
        p.setColor(QPalette::Window, VLUIColor::contentHeaderViewBorderPlatformColor());
        borderView_->setPalette(p);
    }
    if (backgroundBox_)
        backgroundBox_->setFillColor(VLUIColor::contentHeaderViewBackgroundPlatformColor());
    update();
}

void ContentHeaderView::layoutBorder()
{
    if (!borderView_)
        return;
    // A strip 300 wide and 28 high puts the border at y 27, 300 wide and 1 high. The max keeps the
    // width from going negative if the inset outgrows the strip.
    borderView_->setGeometry(BorderInset, height() - BorderHeight, std::max(0, width() - 2 * BorderInset), BorderHeight);
    borderView_->raise();
}

void ContentHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutBorder();
}

void ContentHeaderView::changeEvent(QEvent* event)
{
    // applyColors sets a palette on the child border, not on this widget, so the handler does not
    // trigger itself.
    QWidget::changeEvent(event);
    // The application palette is installed anew when the appearance changes.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
}

} // namespace velloc
