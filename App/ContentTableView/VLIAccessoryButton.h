#pragma once
// The small image buttons inside rows and fields (the flag, the note
// disclosure, the status circle, a metadata item's icon):
// - they fire only when the mouse is released inside them (inside their
//   clickable shape when a bounds checker gives one); a press that ends
//   outside, or whose tracking is cut off (the button hidden, moved out of
//   its window, the grab lost), fires nothing;
// - they take the keyboard focus, are clicked with Space, and hand key
//   commands to their delegate (the row cell) first; Tab and Shift+Tab move
//   the focus on, anything else beeps;
// - they publish three reactive booleans for conditional display (pointer
//   over the button, being pressed, elided by the metadata layout) and take
//   their image, title and accessible value from a reactive configuration;
// - a click sends the button's action up the responder chain from the
//   button (the row's outline controller answers it), or, without an action,
//   tells the row cell's delegate (cellViewClickedAccessoryButton).
//
// GUI thread only.

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/VLIAccessoryButtonDelegate.h"
#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"
#include "App/ContentTableView/VLIBoundsChecker.h"
#include "App/ContentTableView/VLIConditionalVisibility.h"
#include "App/Extensions/VLIViewExtensions.h"
#include "PlatformUI/Responder.h"

#include <QAbstractButton>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <memory>

class QObject;

namespace velloc {

class TableCellView;
class VLIAccessoryButton;
class VLIMouseOverViewTracker;

// The keys of a configuration pushed by the configuration source (a QVariantMap).
inline const QString VLIConditionalConfigurationKeyImage = QStringLiteral("VLIConditionalConfigurationKeyImage");
inline const QString VLIConditionalConfigurationKeyTitle = QStringLiteral("VLIConditionalConfigurationKeyTitle");
inline const QString VLIConditionalConfigurationKeyAccessibilityValue = QStringLiteral("VLIConditionalConfigurationKeyAccessibilityValue");

// Sends `action` with `sender` to the first responder that answers it on the
// way up from `view` (the responders of the widgets that contain it, with
// those they insert), then along the application's chain. False when nobody
// answers.
bool sendActionFromView(const QString& action, QWidget* view, QObject* sender);

// How an image fills the button (the first baseline depends on it).
enum class VLIImageScaling { ProportionallyDown = 0, AxesIndependently = 1, None = 2, ProportionallyUpOrDown = 3 };

class VLIAccessoryButton : public QAbstractButton,
                           public VLIConditionalVisibility,
                           public VLIMetadataItem,
                           public VLIMouseTrackerClient {
    Q_OBJECT
public:
    explicit VLIAccessoryButton(QWidget* parent = nullptr);
    ~VLIAccessoryButton() override;

    VLIAccessoryButtonDelegate* delegate() const { return delegate_; }
    void setDelegate(VLIAccessoryButtonDelegate* delegate) { delegate_ = delegate; }
    // The row cell the button belongs to (none: the cell that contains it).
    TableCellView* cellView() const;
    void setCellView(TableCellView* cell);

    // The action a click sends up the responder chain (empty: the cell's delegate is told).
    const QString& action() const { return action_; }
    virtual void setAction(const QString& action);

    // ---- images ----
    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    const QImage& alternateImage() const { return alternateImage_; }
    void setAlternateImage(const QImage& image);
    const QImage& pressingImage() const { return pressingImage_; }
    void setPressingImage(const QImage& image);
    const QImage& mixedStateImage() const { return mixedStateImage_; }
    void setMixedStateImage(const QImage& image);
    // Template images are drawn in the content tint (when set); others as they are.
    bool isTemplate() const { return template_; }
    void setTemplate(bool on);
    QColor contentTintColor() const { return contentTintColor_; }
    void setContentTintColor(const QColor& color);
    platform::ControlState state() const { return state_; }
    void setState(platform::ControlState state);
    VLIImageScaling imageScaling() const { return imageScaling_; }
    void setImageScaling(VLIImageScaling scaling);
    void forceImageRefresh() { update(); }
    // What paintEvent draws now (pressed, state and images considered).
    QImage imageToDraw() const;

    // ---- clickable shape ----
    const std::shared_ptr<VLIBoundsChecker>& boundsChecker() const { return boundsChecker_; }
    void setBoundsChecker(std::shared_ptr<VLIBoundsChecker> checker);
    // Whether a point (the button's coordinates) is inside the clickable shape.
    bool isPointInside(const QPointF& point) const;

    // ---- reactive state ----
    const std::shared_ptr<ReactiveBooleanVariable>& isMouseOverView() const { return isMouseOverView_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isPressing() const { return isPressing_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isMetadataItemElided() const { return isMetadataItemElided_; }
    const ReactiveObjectValueSourcePtr& conditionalConfigurationSource() const { return configurationSource_; }
    void setConditionalConfigurationSource(ReactiveObjectValueSourcePtr source);
    QString accessibilityValue() const { return accessibilityValue_; }

    // ---- conditional display ----
    // The style's colour (no highlight, no date status) becomes the content tint.
    void updateConditionalProperties(const QVariantMap& properties, unsigned style, bool animated) override;
    void objectValueSourceChangedTo(ReactiveObjectValueSource* source, const QVariant& value, ReactiveSinkContext context) override;

    // ---- metadata line ----
    QWidget* metadataItemHostView() const { return hostView_; }
    void setMetadataItemHostView(QWidget* hostView) override;
    bool isHiddenRegardlessOfSpaceAvailable() const override { return hiddenRegardless_; }
    void setHiddenRegardlessOfSpaceAvailable(bool hidden) override;
    // The model key the button stands for in the metadata line (its identifier).
    QString identifier() const { return objectName(); }
    void setIdentifier(const QString& identifier) { setObjectName(identifier); }

    // ---- hover tracking of the outlines ----
    bool wantsMouseTrackerMessages() const override { return true; }
    void mouseTrackerDidEnter() override { isMouseOverView_->set(); }
    void mouseTrackerDidExit() override { isMouseOverView_->clear(); }
    const VLIBoundsChecker* mouseTrackerBoundsChecker() const override { return boundsChecker_.get(); }

    // ---- keyboard ----
    // The delegate first; then Tab and Shift+Tab move the focus; anything else beeps.
    virtual void doCommandBySelector(const QString& selector);

    // ---- size ----
    // Around the image (the padded buttons add their padding).
    virtual QMargins alignmentRectInsets() const { return {}; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    double firstBaselineOffsetFromTop() const;
    // The first baseline's arithmetic, for an image of `imageSize` in a frame.
    static double firstBaselineOffset(QSizeF imageSize, QSizeF frameSize, QMargins insets, VLIImageScaling scaling);

signals:
    // After a click was handled (the action sent or the delegate told).
    void accessoryButtonClicked();

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void setConditionalProperty(const QString& key, const QVariant& value) override;
    QVariant conditionalProperty(const QString& key) const override;
    // What a click does; subclasses may choose another route.
    virtual void performClick();
    // Draws the image and title into `rect` (the focus ring is drawn after).
    virtual void drawContents(QPainter& painter, const QRectF& rect);

private:
    void applyConfiguration(const QVariant& value);
    void cancelTracking();
    void invalidateIntrinsicContentSize();

    VLIAccessoryButtonDelegate* delegate_ = nullptr;
    QPointer<TableCellView> cellView_;
    QString action_;
    QImage image_;
    QImage alternateImage_;
    QImage pressingImage_;
    QImage mixedStateImage_;
    bool template_ = true;
    QColor contentTintColor_;
    platform::ControlState state_ = platform::ControlState::Off;
    VLIImageScaling imageScaling_ = VLIImageScaling::ProportionallyDown;
    std::shared_ptr<VLIBoundsChecker> boundsChecker_;
    std::shared_ptr<ReactiveBooleanVariable> isMouseOverView_;
    std::shared_ptr<ReactiveBooleanVariable> isPressing_;
    std::shared_ptr<ReactiveBooleanVariable> isMetadataItemElided_;
    std::unique_ptr<VLIMouseOverViewTracker> mouseTracker_;
    ReactiveObjectValueSourcePtr configurationSource_;
    QString accessibilityValue_;
    QPointer<QWidget> hostView_;
    bool hiddenRegardless_ = false;
    double lastBaseline_ = -1;
    bool trackingCancelled_ = false;
};

// An accessory button with room around its image.
class VLIBorderlessPaddedAccessoryButton : public VLIAccessoryButton {
    Q_OBJECT
public:
    using VLIAccessoryButton::VLIAccessoryButton;
    QMargins imagePadding() const { return imagePadding_; }
    void setImagePadding(const QMargins& padding);
    QMargins alignmentRectInsets() const override { return imagePadding_; }
    QSize sizeHint() const override;

private:
    QMargins imagePadding_;
};

} // namespace velloc
