/*
 * Keeps one ready image in the cell, rebuilt when the state, either source image or the tint
 * changes, so that painting only has to place it and choose its opacity or darkening. The button
 * passes checked changes and theme colours to the cell and asks for repaints. Its mouse handlers
 * share the tracking and dragging flags and the press position: a left press starts tracking, a
 * long enough move hands that press to the enclosing outline, and the release ends as a forwarded
 * release or a click. A click leaves the checked state alone; setChecked changes the picture.
 */
#include "App/ContentTableView/VLIOutlineViewDisclosureButton.h"

#include "App/ContentTableView/VLITintedImageCache.h"
#include "PlatformUI/OutlineView.h"
#include "TesselBase/TBAssertions.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QLineF>

namespace velloc {

// ---- the cell ----

void VLIOutlineViewDisclosureButtonCell::setCollapsedImage(const QImage& image)
{
    // Copies of a QImage that share their data have the same cache key, so setting the same image
    // again causes no new tinting. Equal pixels in separate data count as a new image.
    if (image.cacheKey() == collapsedImage_.cacheKey() && image.isNull() == collapsedImage_.isNull())
        return;
    collapsedImage_ = image;
    refreshImage();
}

void VLIOutlineViewDisclosureButtonCell::setExpandedImage(const QImage& image)
{
    if (image.cacheKey() == expandedImage_.cacheKey() && image.isNull() == expandedImage_.isNull())
        return;
    expandedImage_ = image;
    refreshImage();
}

void VLIOutlineViewDisclosureButtonCell::setTintColor(const QColor& color)
{
    if (color == tintColor_)
        return;
    tintColor_ = color;
    refreshImage();
}

void VLIOutlineViewDisclosureButtonCell::setShowsStateByAlpha(bool shows)
{
    // The flag is read only while drawing, so image_ stays valid; the caller has to ask for the
    // repaint.
    showsStateByAlpha_ = shows;
}

void VLIOutlineViewDisclosureButtonCell::setState(int state)
{
    state_ = state;
    refreshImage();
}

void VLIOutlineViewDisclosureButtonCell::refreshImage()
{
    const QImage& source = state_ != 0 ? expandedImage_ : collapsedImage_;
    // The key holds the colour with its alpha, as in "CustomTintColor:#80ff0000" for
    // half-transparent red, so tints that differ only in alpha get different keys.
    if (source.isNull() || !tintColor_.isValid())
        image_ = source;
    else
        image_ = VLITintedImageCache::shared().tintedImage(
            source, [color = tintColor_] { return color; },
            QStringLiteral("CustomTintColor:") + tintColor_.name(QColor::HexArgb), false);
}

double VLIOutlineViewDisclosureButtonCell::opacity(bool highlighted) const
{
    if (showsStateByAlpha_)
        return highlighted ? 0.6 : 0.4;
    return 1.0;
}

QImage VLIOutlineViewDisclosureButtonCell::darkenedImage(const QImage& image)
{
    // QPainter cannot paint on indexed images, hence the conversion. If the data is still shared
    // with the argument, painting detaches it first, so the caller's image keeps its pixels.
    QImage darkened = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&darkened);
    // SourceAtop keeps the destination's alpha: opaque white drops to about 127 per channel, while
    // a fully transparent pixel stays transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(darkened.rect(), QColor(0, 0, 0, 128));
    painter.end();
    return darkened;
}

void VLIOutlineViewDisclosureButtonCell::drawInteriorWithFrame(QPainter& painter, const QRect& frame,
                                                               bool highlighted) const
{
    if (image_.isNull() || frame.isEmpty())
        return;
    const qreal ratio = image_.devicePixelRatio() > 0 ? image_.devicePixelRatio() : 1.0;
    // Sizes are in logical pixels from here on: 32 x 32 at ratio 2 counts as 16 x 16. Bounding by
    // the frame first prevents enlarging; in a 12 x 20 frame the limit is 12 x 16, which gives 12
    // x 12, drawn 4 below the top.
    QSizeF size = QSizeF(image_.size()) / ratio;
    size.scale(size.boundedTo(QSizeF(frame.size())), Qt::KeepAspectRatio);
    const QRectF destination(frame.x() + (frame.width() - size.width()) / 2.0,
                             frame.y() + (frame.height() - size.height()) / 2.0, size.width(), size.height());
    const QImage drawn = highlighted && !showsStateByAlpha_ ? darkenedImage(image_) : image_;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Multiplying keeps an opacity the caller has already set on the painter.
    painter.setOpacity(painter.opacity() * opacity(highlighted));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(destination, drawn);
    painter.restore();
}

// ---- the button ----

VLIOutlineViewDisclosureButton::VLIOutlineViewDisclosureButton(QWidget* parent)
    : QAbstractButton(parent), identifier_(platform::OutlineViewDisclosureButtonKey)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    setAccessibleName(QString());
}

VLIOutlineViewDisclosureButton::~VLIOutlineViewDisclosureButton()
{
    // The client is registered exactly while the key is non-empty, so this condition pairs with
    // the one in setTintColorThemeKey.
    if (!tintColorThemeKey_.isEmpty())
        VLIThemedAppearance::removeThemedAppearanceClient(this);
}

void VLIOutlineViewDisclosureButton::setCollapsedImage(const QImage& image)
{
    cell_.setCollapsedImage(image);
    update();
}

void VLIOutlineViewDisclosureButton::setExpandedImage(const QImage& image)
{
    cell_.setExpandedImage(image);
    update();
}

void VLIOutlineViewDisclosureButton::setShowsStateByAlpha(bool shows)
{
    if (shows == cell_.showsStateByAlpha())
        return;
    cell_.setShowsStateByAlpha(shows);
    update();
}

void VLIOutlineViewDisclosureButton::setTintColorThemeKey(const QString& key)
{
    // Only a change between empty and non-empty touches the registration; swapping one key for
    // another neither adds the client twice nor drops it.
    if (tintColorThemeKey_.isEmpty() && !key.isEmpty())
        VLIThemedAppearance::addThemedAppearanceClient(this);
    else if (!tintColorThemeKey_.isEmpty() && key.isEmpty())
        VLIThemedAppearance::removeThemedAppearanceClient(this);
    tintColorThemeKey_ = key;
    refreshTint();
}

void VLIOutlineViewDisclosureButton::refreshTint()
{
    cell_.setTintColor(tintColorThemeKey_.isEmpty()
                           ? QColor()
                           : VLIThemedAppearance::appearance()->colorForKeyPath(tintColorThemeKey_));
}

void VLIOutlineViewDisclosureButton::themedAppearanceDidChange(VLIThemedAppearance*)
{
    refreshTint();
    update();
}

void VLIOutlineViewDisclosureButton::setForceHidden(bool forceHidden)
{
    // The flag is stored first, and the base class is called directly to hide. The visibility
    // asked for meanwhile is not remembered.
    forceHidden_ = forceHidden;
    if (forceHidden)
        QAbstractButton::setVisible(false);
}

void VLIOutlineViewDisclosureButton::setVisible(bool visible)
{
    QAbstractButton::setVisible(forceHidden_ ? false : visible);
}

void VLIOutlineViewDisclosureButton::prepareForReuse()
{
    // The tint key, the opacity mode, the forced hiding and the checked state survive reuse.
    setCollapsedImage(QImage());
    setExpandedImage(QImage());
}

QSize VLIOutlineViewDisclosureButton::sizeHint() const
{
    const QImage& image = cell_.image();
    if (image.isNull())
        return {16, 16};
    const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    // Each side is at least 16: a 40 x 24 image at ratio 2 is 20 x 12 and gives 20 x 16.
    return (QSizeF(image.size()) / ratio).toSize().expandedTo(QSize(16, 16));
}

void VLIOutlineViewDisclosureButton::syncState()
{
    cell_.setState(isChecked() ? 1 : 0);
    update();
}

void VLIOutlineViewDisclosureButton::checkStateSet()
{
    // QAbstractButton calls this from setChecked, which is how the cell learns of a new state.
    syncState();
}

void VLIOutlineViewDisclosureButton::nextCheckState()
{
    // The outline sets the state once it has expanded or collapsed the row.
}

void VLIOutlineViewDisclosureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    cell_.drawInteriorWithFrame(painter, rect(), isDown());
}

void VLIOutlineViewDisclosureButton::forwardToOutline(QMouseEvent* event, QEvent::Type type)
{
    platform::OutlineView* outline = nullptr;
    for (QWidget* widget = parentWidget(); widget && !outline; widget = widget->parentWidget())
        outline = qobject_cast<platform::OutlineView*>(widget);
    if (!outline)
        return;
    QWidget* viewport = outline->viewport();
    // The position is recomputed from the global one, because the event's own position is relative
    // to this button.
    const QPointF local = viewport->mapFromGlobal(event->globalPosition());
    QMouseEvent forwarded(type, local, event->scenePosition(), event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers(), event->pointingDevice());
    // sendEvent delivers before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(viewport, &forwarded);
}

void VLIOutlineViewDisclosureButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // The base class does not see a left press; tracking_ marks the later moves and the release as
    // belonging to this handler.
    tracking_ = true;
    dragging_ = false;
    pressPosition_ = event->position().toPoint();
    setDown(true);
    event->accept();
}

void VLIOutlineViewDisclosureButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!tracking_) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    if (dragging_) {
        forwardToOutline(event, QEvent::MouseMove);
        return;
    }
    // The distance must exceed 10: from (5, 5), a move to (11, 13) is exactly 10 and still a
    // click, while (12, 13) is about 10.6 and drags.
    if (QLineF(QPointF(pressPosition_), event->position()).length() > DragHysteresis) {
        // The row under the button starts a drag with the press that began it.
        dragging_ = true;
        setDown(false);
        // The outline gets the press at its original point before the move; with the current point
        // it could pick another row.
        QMouseEvent pressInButton(QEvent::MouseButtonPress, QPointF(pressPosition_),
            mapToGlobal(QPointF(pressPosition_)), Qt::LeftButton, Qt::LeftButton, event->modifiers(),
            event->pointingDevice());
        forwardToOutline(&pressInButton, QEvent::MouseButtonPress);
        forwardToOutline(event, QEvent::MouseMove);
        emit dragStarted();
    }
    event->accept();
}

void VLIOutlineViewDisclosureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!tracking_ || event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    tracking_ = false;
    // After a drag the outline has received the press, so it must get the release too, and no
    // click follows.
    if (dragging_) {
        dragging_ = false;
        forwardToOutline(event, QEvent::MouseButtonRelease);
        event->accept();
        return;
    }
    setDown(false);
    event->accept();
    if (!window() || !window()->isWindow() || !isVisible()) {
        TB_NOTREACHED(QStringLiteral("disclosure button clicked outside a window"));
        return;
    }
    // Releasing outside the button cancels the click, as setDown(false) above has already ended
    // the pressed look.
    if (rect().contains(event->position().toPoint()))
        click();
}

} // namespace velloc
