/*
 * Implements an image button for table cells that reports clicks, pointer state and keyboard
 * commands to its surroundings. A click by mouse or Space goes through Qt's clicked signal to
 * performClick, which sends the action along the responder chain or, without an action, tells the
 * cell's delegate. Reactive sources feed it an image, title and tint, told apart by their context
 * value. Changes that affect its size also go to the metadata host, which lays the button out.
 * Painting picks an image from the pressed and control states, tints it and draws the title after
 * it.
 */
#include "App/ContentTableView/VLIAccessoryButton.h"

#include "App/ContentTableView/ConditionalDisplayColors.h"
#include "App/ContentTableView/TableCellView.h"
#include "App/ContentTableView/VLIMetadataItemHost.h"
#include "App/ContentTableView/VLIMouseOverViewTracker.h"
#include "App/ContentTableView/VLITintedImageCache.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/KeyBindings.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace velloc {

namespace {

// Only the address of this constant matters: it gives the configuration sink a context that no
// other object shares.
const char configurationContextAnchor = 0;
const ReactiveSinkContext ConfigurationContext = &configurationContextAnchor;
const QString ContentTintColorKey = QStringLiteral("contentTintColor");

// Sizes are in device-independent units, so a 32 pixel image with a ratio of 2 counts as 16.
QSizeF imageSizeOf(const QImage& image) { return image.isNull() ? QSizeF() : image.deviceIndependentSize(); }

} // namespace

// Offers the action first to responders attached to the view and its ancestors, from the inside
// out, then to the application's chain. The result is false for an empty action, when no responder
// is found, or when the one found declines.
bool sendActionFromView(const QString& action, QWidget* view, QObject* sender)
{
    if (action.isEmpty())
        return false;
    QList<platform::Responder*> chain;
    QSet<const platform::Responder*> seen;
    auto add = [&](platform::Responder* responder) {
        // Stopping at a responder already seen loses nothing, because the walk that added it went
        // on to its successors. It also ends a chain that loops back on itself.
        for (; responder && !seen.contains(responder); responder = responder->nextResponder()) {
            seen.insert(responder);
            chain.append(responder);
        }
    };
    for (QWidget* widget = view; widget; widget = widget->parentWidget())
        for (platform::Responder* responder : platform::Responder::respondersAttachedToWidget(widget))
            add(responder);
    if (platform::Application* app = platform::Application::sharedIfExists())
        for (platform::Responder* responder : app->actionChain())
            add(responder);
    platform::Responder* target = platform::targetInChain(chain, action, sender);
    return target && target->performAction(action, sender);
}

VLIAccessoryButton::VLIAccessoryButton(QWidget* parent)
    : QAbstractButton(parent)
    , VLIConditionalVisibility(this)
    , isMouseOverView_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isMouseOverView")))
    , isPressing_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isPressing")))
    , isMetadataItemElided_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isMetadataItemElided")))
{
    // Reached with Tab; a click leaves the keyboard where it was (a row's
    // flag clicked, the arrows still walk the outline).
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The tracker writes into the shared isMouseOverView_ variable, so the tracker can be replaced
    // later without those who observe the variable noticing.
    mouseTracker_ = std::make_unique<VLIMouseOverViewTracker>(this, isMouseOverView_);
    // The pressed look follows the pointer in and out of the shape while the mouse is down.
    connect(this, &QAbstractButton::pressed, this, [this] {
        isPressing_->set();
        update();
    });
    connect(this, &QAbstractButton::released, this, [this] {
        isPressing_->clear();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] { performClick(); });
}

VLIAccessoryButton::~VLIAccessoryButton()
{
    // The source is shared and may outlive the button, so the button must take itself off its sink
    // list.
    if (configurationSource_)
        configurationSource_->removeObjectValueSink(this, ConfigurationContext);
}

TableCellView* VLIAccessoryButton::cellView() const
{
    if (cellView_)
        return cellView_;
    // Without an explicit cell the nearest enclosing one is looked up on each call, so the answer
    // stays right after the button moves to another parent.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* cell = qobject_cast<TableCellView*>(widget))
            return cell;
    return nullptr;
}

void VLIAccessoryButton::setCellView(TableCellView* cell)
{
    cellView_ = cell;
    update();
}

void VLIAccessoryButton::setAction(const QString& action) { action_ = action; }

// A set action takes precedence and the delegate is then not called. accessoryButtonClicked
// follows in both cases, even if nobody handled the action. Calling this directly does not emit
// Qt's clicked signal.
void VLIAccessoryButton::performClick()
{
    if (!action_.isEmpty()) {
        sendActionFromView(action_, this, this);
    } else if (TableCellView* cell = cellView()) {
        if (TableCellViewDelegate* delegate = cell->delegate())
            delegate->cellViewClickedAccessoryButton(cell, this);
    }
    emit accessoryButtonClicked();
}

// ---- images ----

void VLIAccessoryButton::setImage(const QImage& image)
{
    image_ = image;
    // sizeHint and the baseline measure this image alone, which is why the setters for the
    // alternate, pressing and mixed images just repaint.
    invalidateIntrinsicContentSize();
    update();
}

void VLIAccessoryButton::setAlternateImage(const QImage& image)
{
    alternateImage_ = image;
    update();
}

void VLIAccessoryButton::setPressingImage(const QImage& image)
{
    pressingImage_ = image;
    update();
}

void VLIAccessoryButton::setMixedStateImage(const QImage& image)
{
    mixedStateImage_ = image;
    update();
}

void VLIAccessoryButton::setTemplate(bool on)
{
    template_ = on;
    update();
}

void VLIAccessoryButton::setContentTintColor(const QColor& color)
{
    if (color == contentTintColor_)
        return;
    contentTintColor_ = color;
    update();
}

void VLIAccessoryButton::setState(platform::ControlState state)
{
    if (state == state_)
        return;
    state_ = state;
    update();
}

void VLIAccessoryButton::setImageScaling(VLIImageScaling scaling)
{
    imageScaling_ = scaling;
    invalidateIntrinsicContentSize();
}

QImage VLIAccessoryButton::imageToDraw() const
{
    // While held down the pressing image wins, then the alternate one if the state is On, then the
    // plain one. A Mixed button without a pressing image thus shows its plain image during the
    // press and its mixed image again afterwards.
    if (isDown()) {
        if (!pressingImage_.isNull())
            return pressingImage_;
        if (state_ == platform::ControlState::On && !alternateImage_.isNull())
            return alternateImage_;
        return image_;
    }
    if (state_ == platform::ControlState::Mixed)
        return mixedStateImage_.isNull() ? image_ : mixedStateImage_;
    if (state_ == platform::ControlState::On && !alternateImage_.isNull())
        return alternateImage_;
    return image_;
}

// ---- shape and tracking ----

void VLIAccessoryButton::setBoundsChecker(std::shared_ptr<VLIBoundsChecker> checker)
{
    if (checker == boundsChecker_)
        return;
    boundsChecker_ = std::move(checker);
    // The tracker takes the checker when it is constructed, so a new shape needs a new tracker.
    // The variable is passed on and keeps its identity.
    mouseTracker_ = boundsChecker_ ? std::make_unique<VLIMouseOverViewTracker>(this, boundsChecker_, isMouseOverView_)
                                   : std::make_unique<VLIMouseOverViewTracker>(this, isMouseOverView_);
    update();
}

bool VLIAccessoryButton::isPointInside(const QPointF& point) const
{
    if (!rect().contains(point.toPoint()))
        return false;
    // The shape is consulted only for points within the widget's rectangle, and without a checker
    // the rectangle alone decides.
    return !boundsChecker_ || boundsChecker_->isPointInVirtualBoundsForView(point, this);
}

// QAbstractButton asks this on press, move and release, so the shape limits where a click starts,
// where it stays pressed and where it counts.
bool VLIAccessoryButton::hitButton(const QPoint& pos) const { return isPointInside(QPointF(pos) + QPointF(0.5, 0.5)); }

void VLIAccessoryButton::mousePressEvent(QMouseEvent* event)
{
    // Outside the shape the press belongs to whatever lies below.
    if (event->button() == Qt::LeftButton && !hitButton(event->position().toPoint())) {
        // An ignored mouse event is passed by Qt to the parent widget, so a row can still react to
        // a click beside the shape.
        event->ignore();
        return;
    }
    // A new press ends any earlier cancellation; otherwise its moves and its release would be
    // swallowed.
    trackingCancelled_ = false;
    QAbstractButton::mousePressEvent(event);
}

void VLIAccessoryButton::mouseMoveEvent(QMouseEvent* event)
{
    // After a cancelled press the mouse button may still be held. QAbstractButton would press the
    // button again once the pointer came back over it, so these moves are kept from it.
    if (trackingCancelled_) {
        event->ignore();
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void VLIAccessoryButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (trackingCancelled_ && event->button() == Qt::LeftButton) {
        // The release of a press whose tracking was cut off.
        trackingCancelled_ = false;
        event->ignore();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void VLIAccessoryButton::cancelTracking()
{
    // A tracking loop that did not end with a release inside fires nothing.
    if (isDown()) {
        // With signals blocked the released handler cannot run, so isPressing_ is cleared by hand
        // below. The flag set here makes the later moves and the release of the same press count
        // for nothing.
        const QSignalBlocker blocker(this);
        setDown(false);
        trackingCancelled_ = true;
    }
    isPressing_->clear();
    update();
}

void VLIAccessoryButton::hideEvent(QHideEvent* event)
{
    cancelTracking();
    QAbstractButton::hideEvent(event);
}

void VLIAccessoryButton::changeEvent(QEvent* event)
{
    // Without a parent, window() returns the button itself, so the missing parent is tested
    // separately. Moving within a visible window leaves the press alone.
    if (event->type() == QEvent::ParentChange && (!parentWidget() || !window()->isVisible()))
        cancelTracking();
    QAbstractButton::changeEvent(event);
}

bool VLIAccessoryButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
        if (isDown())
            cancelTracking();
        break;
    case QEvent::KeyPress: {
        // Tab and Shift+Tab go to the delegate before Qt moves the focus.
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget::event moves the focus on Tab before keyPressEvent is reached, so the keys have
        // to be caught here. Returning true stops Qt from moving the focus a second time after the
        // command has run.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            doCommandBySelector(platform::commandForKeyEvent(*key));
            return true;
        }
        break;
    }
    default: break;
    }
    return QAbstractButton::event(event);
}

// ---- keyboard ----

void VLIAccessoryButton::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is tolerated, while Space with Shift, Control or another modifier goes
    // on to the command lookup.
    if (event->key() == Qt::Key_Space && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // Space clicks, as typing a space into the button does elsewhere.
        if (!event->isAutoRepeat())
            click();
        return;
    }
    const QString command = platform::commandForKeyEvent(*event);
    if (!command.isEmpty()) {
        doCommandBySelector(command);
        return;
    }
    // Text typed into the button has nowhere to go, so it beeps; keys with neither a command nor
    // printable text are left to the base class.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        platform::Application::beep();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void VLIAccessoryButton::doCommandBySelector(const QString& selector)
{
    // The delegate sees each command first and returns true to claim it. Otherwise the two tab
    // commands move the focus and anything else beeps.
    if (delegate_ && delegate_->accessoryButtonDoCommandBySelector(this, selector))
        return;
    if (selector == QLatin1String("insertTab:"))
        focusNextPrevChild(true);
    else if (selector == QLatin1String("insertBacktab:"))
        focusNextPrevChild(false);
    else
        platform::Application::beep();
}

void VLIAccessoryButton::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    // The base class has already handled the focus change when the delegate hears of it; losing
    // the focus keeps the same order.
    if (delegate_)
        delegate_->accessoryButtonDidBecomeFirstResponder(this, true);
}

void VLIAccessoryButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    if (delegate_)
        delegate_->accessoryButtonDidResignFirstResponder(this, true);
}

// ---- configuration and conditional display ----

void VLIAccessoryButton::setConditionalConfigurationSource(ReactiveObjectValueSourcePtr source)
{
    // The old source must drop this sink before its pointer is replaced, or it would go on
    // delivering its values here.
    if (configurationSource_)
        configurationSource_->removeObjectValueSink(this, ConfigurationContext);
    configurationSource_ = std::move(source);
    // Clearing the source keeps the image, title and description last applied.
    if (!configurationSource_)
        return;
    configurationSource_->addObjectValueSink(this, ConfigurationContext);
    // The value the source already holds is applied at once, so the button need not wait for the
    // first change.
    applyConfiguration(configurationSource_->value());
}

void VLIAccessoryButton::applyConfiguration(const QVariant& value)
{
    const QVariantMap configuration = value.toMap();
    // A missing image key keeps the current image, and the accessibility value below works the
    // same way, while a missing title clears the text. A map with only the title "3" therefore
    // leaves the icon and puts "3" beside it.
    if (const auto it = configuration.constFind(VLIConditionalConfigurationKeyImage); it != configuration.constEnd()) {
        const QImage image = it->value<QImage>();
        setImage(image);
        // Setting both images makes the On state show the configured one too, instead of an
        // alternate image from before.
        setAlternateImage(image);
    }
    // A configuration without a title leaves the button without one.
    setText(configuration.value(VLIConditionalConfigurationKeyTitle).toString());
    invalidateIntrinsicContentSize();
    if (const auto it = configuration.constFind(VLIConditionalConfigurationKeyAccessibilityValue); it != configuration.constEnd()) {
        accessibilityValue_ = it->toString();
        setAccessibleDescription(accessibilityValue_);
    }
}

void VLIAccessoryButton::objectValueSourceChangedTo(ReactiveObjectValueSource* source, const QVariant& value,
                                                    ReactiveSinkContext context)
{
    // The button is registered as a sink for its configuration and, through its base class, for
    // visibility. The context tells them apart, and other contexts must be passed on or
    // conditional display would stop updating.
    if (context == ConfigurationContext)
        applyConfiguration(value);
    else
        VLIConditionalVisibility::objectValueSourceChangedTo(source, value, context);
}

void VLIAccessoryButton::updateConditionalProperties(const QVariantMap& properties, unsigned style, bool animated)
{
    // The style's colour tints the image; the opacity the style gives still applies.
    QVariantMap withTint = properties;
    // Inserting replaces a tint already in the map, so the style's colour wins over one given in
    // the properties.
    withTint.insert(ContentTintColorKey,
                    ConditionalDisplayColors::shared().platformColorWithConditionalDisplayStyle(style, false, 0));
    VLIConditionalVisibility::updateConditionalProperties(withTint, style, animated);
}

void VLIAccessoryButton::setConditionalProperty(const QString& key, const QVariant& value)
{
    // The tint is the one property kept here; the rest belongs to the visibility base class.
    // conditionalProperty below must recognise the same key, so that what was set can be read
    // back.
    if (key == ContentTintColorKey)
        setContentTintColor(value.value<QColor>());
    else
        VLIConditionalVisibility::setConditionalProperty(key, value);
    update();
}

QVariant VLIAccessoryButton::conditionalProperty(const QString& key) const
{
    // An unset tint reads back as an empty QVariant rather than as one holding an invalid colour.
    if (key == ContentTintColorKey)
        return contentTintColor_.isValid() ? QVariant(contentTintColor_) : QVariant();
    return VLIConditionalVisibility::conditionalProperty(key);
}

// ---- metadata line ----

void VLIAccessoryButton::setMetadataItemHostView(QWidget* hostView)
{
    if (hostView == hostView_)
        return;
    hostView_ = hostView;
    // The new host learns the current visibility at once. The key is identifier() as it stands
    // now, so set the identifier before the host.
    if (VLIMetadataItemHost* host = metadataItemHost(hostView_))
        host->updateVisibilityForKey(identifier(), !hiddenRegardless_);
}

void VLIAccessoryButton::setHiddenRegardlessOfSpaceAvailable(bool hidden)
{
    if (hidden == hiddenRegardless_)
        return;
    // This records the wish and tells the host, if there is one; the button does not hide itself
    // here.
    hiddenRegardless_ = hidden;
    if (VLIMetadataItemHost* host = metadataItemHost(hostView_))
        host->updateVisibilityForKey(identifier(), !hiddenRegardless_);
}

// ---- size ----

void VLIAccessoryButton::invalidateIntrinsicContentSize()
{
    // updateGeometry informs a Qt layout, and the call after it informs the metadata host. A
    // change of size has to reach both.
    updateGeometry();
    if (VLIMetadataItemHost* host = metadataItemHost(hostView_))
        host->metadataItemNeedsLayout(this);
}

QSize VLIAccessoryButton::sizeHint() const
{
    const QSizeF imageSize = imageSizeOf(image_);
    double width = 0;
    double height = 0;
    // The insets count only when there is an image. A 16 by 16 image with insets of 2 on each side
    // and a title 20 wide gives a width of 16 + 4 + 20 = 40 and a height of at least 20, or the
    // font's height if that is larger.
    if (!imageSize.isEmpty()) {
        const QMargins insets = alignmentRectInsets();
        width = imageSize.width() + insets.left() + insets.right();
        height = imageSize.height() + insets.top() + insets.bottom();
    }
    if (!text().isEmpty()) {
        width += fontMetrics().horizontalAdvance(text());
        height = std::max(height, double(fontMetrics().height()));
    }
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

// Gives the distance down to the bottom of the image as the scaling mode would place it. Take a 16
// by 16 image in a frame 20 wide and 24 high without insets: ProportionallyDown gives 4 + 16 = 20,
// ProportionallyUpOrDown 2 + 20 = 22, AxesIndependently 24, and None 16 + 4 = 20.
double VLIAccessoryButton::firstBaselineOffset(QSizeF imageSize, QSizeF frameSize, QMargins insets, VLIImageScaling scaling)
{
    const double iw = imageSize.width();
    const double ih = imageSize.height();
    // The image's alignment rectangle is the whole image: its bottom is the baseline.
    const double ay = 0;
    const double ah = ih;
    const double available = frameSize.height() - insets.top() - insets.bottom();
    // Without an image, the baseline of an empty frame: its bottom.
    const double fallback = frameSize.height();
    if (iw <= 0)
        return fallback;
    switch (scaling) {
    case VLIImageScaling::ProportionallyDown:
    case VLIImageScaling::ProportionallyUpOrDown: {
        // A zero image height would otherwise be a divisor in the return below.
        if (iw == 0 || ih == 0)
            return fallback;
        // The height is limited by the available height and by what the width allows at the
        // image's proportions. ProportionallyDown also caps it at the natural height.
        double h = std::min(available, (ih / iw) * (frameSize.width() - insets.left() - insets.right()));
        if (scaling == VLIImageScaling::ProportionallyDown)
            h = std::min(h, ih);
        return (available - h) * 0.5 + (h / ih) * (ay + ah);
    }
    case VLIImageScaling::AxesIndependently:
        return ih == 0 ? fallback : (ay + ah) * (available / ih);
    case VLIImageScaling::None:
        return ay + ah + std::max(0.0, (available - ih) * 0.5);
    }
    return fallback;
}

double VLIAccessoryButton::firstBaselineOffsetFromTop() const
{
    return firstBaselineOffset(imageSizeOf(image_), QSizeF(size()), alignmentRectInsets(), imageScaling_);
}

void VLIAccessoryButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const double baseline = firstBaselineOffsetFromTop();
    // The baseline can move with the frame, so a resize may call for a new layout. The small
    // tolerance filters out rounding noise, and storing the value first means that a resize caused
    // by that layout compares against the new baseline.
    if (std::abs(baseline - lastBaseline_) > 0.01) {
        lastBaseline_ = baseline;
        invalidateIntrinsicContentSize();
    }
}

// ---- drawing ----

void VLIAccessoryButton::drawContents(QPainter& painter, const QRectF& rect)
{
    const QImage image = imageToDraw();
    double x = rect.left();
    if (!image.isNull()) {
        QImage shown = image;
        // Template images are recoloured only with a valid tint. The cache key is the colour's
        // name including alpha, so two tints that differ just in opacity do not share an entry.
        if (template_ && contentTintColor_.isValid()) {
            const QColor tint = contentTintColor_;
            shown = VLITintedImageCache::shared().tintedImage(image, [tint] { return tint; }, tint.name(QColor::HexArgb), false);
        }
        const QSizeF imageSize = imageSizeOf(image);
        const double textWidth = text().isEmpty() ? 0 : painter.fontMetrics().horizontalAdvance(text());
        // Image and title are centred as one block: 40 wide with a 16 wide image and a 10 wide
        // title starts 7 from the left. If they do not fit, the block starts at the left edge and
        // runs over on the right.
        x = rect.left() + std::max(0.0, (rect.width() - imageSize.width() - textWidth) / 2);
        // At the screen's pixels and on whole ones: an icon drawn at another
        // scale or half a pixel off is resampled (blurred, and slow) at
        // every paint.
        const double scale = devicePixelRatioF();
        shown = VLITintedImageCache::shared().imageForDevicePixelRatio(shown, scale);
        // Rounding happens in device pixels and is then converted back: at a scale of 2, an x of
        // 3.3 becomes 6.6, rounds to 7 and gives 3.5.
        const QPointF origin(std::round(x * scale) / scale,
                             std::round((rect.top() + (rect.height() - imageSize.height()) / 2) * scale) / scale);
        const QRectF target(origin, imageSize);
        painter.drawImage(target, shown);
        x = target.right();
    }
    if (!text().isEmpty()) {
        // The title takes the tint even when the image is not a template, and the palette's button
        // text colour when no tint is set.
        painter.setPen(contentTintColor_.isValid() ? contentTintColor_ : palette().color(QPalette::ButtonText));
        painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

void VLIAccessoryButton::paintEvent(QPaintEvent*)
{
    // A hidden style shows nothing: no painter for it (most rows' flag and note buttons).
    if (alphaValue() <= 0 && !hasFocus())
        return;
    QPainter painter(this);
    // Multiplying keeps any opacity the painter already has. It covers the image and title, and is
    // reset before the focus ring is drawn.
    painter.setOpacity(painter.opacity() * alphaValue());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Takes off the same insets that sizeHint added, so the image gets the room it asked for.
    drawContents(painter, QRectF(rect()).marginsRemoved(alignmentRectInsets()));
    if (hasFocus()) {
        // The focus ring follows the clickable shape when there is one.
        QPainterPath ring;
        if (boundsChecker_)
            ring = boundsChecker_->pathForViewSize(QSizeF(size()));
        else
            ring.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        // The ring is drawn at full strength, so a button faded to nothing still shows that it has
        // the keyboard focus.
        painter.setOpacity(1.0);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ring);
    }
}

// ---- padded ----

void VLIBorderlessPaddedAccessoryButton::setImagePadding(const QMargins& padding)
{
    if (padding == imagePadding_)
        return;
    imagePadding_ = padding;
    updateGeometry();
}

QSize VLIBorderlessPaddedAccessoryButton::sizeHint() const
{
    // With all four paddings zero the base size applies, title included. Any other padding
    // switches to the image alone, and the title no longer counts.
    if (imagePadding_.isNull())
        return VLIAccessoryButton::sizeHint();
    // A 16 by 16 image with 4 on the left and 6 on the right gives 26 by 16, whatever the top and
    // bottom padding are.
    const QSizeF imageSize = imageSizeOf(image());
    // Vertical padding widens the clickable area without growing the row.
    return QSize(int(std::ceil(imagePadding_.left() + imageSize.width() + imagePadding_.right())),
                 int(std::ceil(imageSize.height())));
}

} // namespace velloc
