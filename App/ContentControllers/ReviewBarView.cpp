/*
 * Builds the review bar's widgets, fills them from a ReviewBarState and turns their clicks into
 * named actions for a target. State flows one way: setReviewState() copies the struct and derives
 * text, enabling and visibility from it, while a click changes nothing here and leaves through
 * sendAction(). Theme and font notifications arrive through two client registries, joined late in
 * the constructor because the callbacks use child widgets that must already exist. Palette colours
 * are set again at each updateColors(), the arrow icons just when a flag asks for it.
 */
#include "App/ContentControllers/ReviewBarView.h"

#include "App/ContentControllers/ContentHeaderView.h"

#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/ContentTableView/VLITableRowView.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLIToolbarImages.h"
#include "App/Tr.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Responder.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocUI/VLUIColor.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace velloc {

namespace {

constexpr double ButtonCornerRadius = 3.5;
constexpr int ArrowImageSize = 16;

// Labels draw their text with WindowText and tool buttons with ButtonText, so setting the roles
// together lets one helper serve both. No colour group is named, so Qt applies the colour to
// active, inactive and disabled alike.
void applyTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // By default a QLabel guesses whether its text is rich text, and a string that looks like
    // markup would lose its tags on screen.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QToolButton* makeArrowButton(QWidget* parent, const QString& objectName, const QString& accessibleName)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIconSize(QSize(ArrowImageSize, ArrowImageSize));
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Tinting works on a QImage, so the icon is rendered at 16 by 16 and converted both ways. The tint
// ends up in the pixels, which is why a new tint needs a new icon.
QIcon tintedArrow(const QString& name, const QColor& tint)
{
    const QImage image = VLIToolbarDrawnImage(name).pixmap(ArrowImageSize, ArrowImageSize).toImage();
    return QIcon(QPixmap::fromImage(VLITableRowView::imageByTintingImage(image, tint)));
}

} // namespace

// ---- ReviewBarButton ----

ReviewBarButton::ReviewBarButton(QWidget* parent) : QAbstractButton(parent)
{
    // Tab reaches the button, but a click leaves the focus where it was.
    // ReviewContentViewController::markProjectReviewed() decides by the focus widget whether to
    // restore a selection, so this affects what happens there.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor ReviewBarButton::textColor() const
{
    return textColor_.isValid() ? textColor_ : palette().color(QPalette::ButtonText);
}

void ReviewBarButton::setTextColor(const QColor& color)
{
    textColor_ = color;
    update();
}

void ReviewBarButton::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    update();
}

QSize ReviewBarButton::sizeHint() const
{
    return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 20, 19);
}

// A title 80 by 15 gets a button 100 by 19 from sizeHint(). The centre of those bounds is (49, 9)
// in integer division, so the rectangle lands at (10, 2) and ends at (10, 1) after the shift.
// Nothing shrinks it: a title wider than the bounds extends past both sides.
QRect ReviewBarButton::titleRectForBounds(const QRect& bounds) const
{
    const QFontMetrics metrics(font());
    const QSize size(metrics.horizontalAdvance(text()), metrics.height());
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(bounds.center());
    // Qt's y grows downward: "towards smaller y" is one pixel up here too.
    rect.translate(0, -1);
    return rect;
}

QColor ReviewBarButton::fillColor() const
{
    QColor fill = backgroundColor_;
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.4);
    return fill;
}

void ReviewBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), ButtonCornerRadius, ButtonCornerRadius);
    painter.fillPath(shape, fillColor());
    if (isDown())
        painter.fillPath(shape, QColor(0, 0, 0, qRound(255 * 0.4)));
    // The painter has no brush by default, so drawPath() strokes the outline and leaves the fill
    // visible. The text pen must be set after this, or a focused button would draw its title in
    // the highlight colour.
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight));
        pen.setWidthF(1.5);
        painter.setPen(pen);
        painter.drawPath(shape);
    }
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(titleRectForBounds(rect()), Qt::AlignCenter, text());
}

// ---- ReviewBarView ----

ReviewBarView::ReviewBarView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReviewBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    backgroundBox_ = installContentHeaderBackgroundBox(this);

    titleTextField_ = makeLabel(this, QStringLiteral("titleTextField"));
    titleTextField_->setText(Tr::tr("Review"));
    statusTextField_ = makeLabel(this, QStringLiteral("statusTextField"));
    lastReviewLeadingSeparator_ = makeLabel(this, QStringLiteral("lastReviewLeadingSeparator"));
    lastReviewLeadingSeparator_->setText(QStringLiteral("·"));
    lastReviewTextField_ = makeLabel(this, QStringLiteral("lastReviewTextField"));
    scheduleLeadingSeparator_ = makeLabel(this, QStringLiteral("scheduleLeadingSeparator"));
    scheduleLeadingSeparator_->setText(QStringLiteral("·"));
    reviewEveryButton_ = new QToolButton(this);
    reviewEveryButton_->setObjectName(QStringLiteral("reviewEveryButton"));
    reviewEveryButton_->setAutoRaise(true);
    reviewEveryButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    reviewEveryButton_->setFocusPolicy(Qt::NoFocus);

    previousProjectButton_ = makeArrowButton(this, QStringLiteral("previousProjectButton"), Tr::tr("Previous Project"));
    nextProjectButton_ = makeArrowButton(this, QStringLiteral("nextProjectButton"), Tr::tr("Next Project"));
    markReviewedButton_ = new ReviewBarButton(this);
    markReviewedButton_->setObjectName(QStringLiteral("markReviewedButton"));
    markReviewedButton_->setText(Tr::tr("Mark Reviewed"));

    // The bar is the context object, so these connections end with it. The target is looked up at
    // click time, so setTarget() may be called or changed after construction.
    QObject::connect(previousProjectButton_, &QToolButton::clicked, this,
                     [this] { sendAction(QStringLiteral("viewPreviousProject:"), previousProjectButton_); });
    QObject::connect(nextProjectButton_, &QToolButton::clicked, this,
                     [this] { sendAction(QStringLiteral("viewNextProject:"), nextProjectButton_); });
    QObject::connect(markReviewedButton_, &ReviewBarButton::clicked, this,
                     [this] { sendAction(QStringLiteral("markProjectReviewed:"), markReviewedButton_); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(titleTextField_);
    auto* subtitle = new QHBoxLayout;
    subtitle->setSpacing(4);
    subtitle->addWidget(statusTextField_);
    subtitle->addWidget(lastReviewLeadingSeparator_);
    subtitle->addWidget(lastReviewTextField_);
    subtitle->addWidget(scheduleLeadingSeparator_);
    subtitle->addWidget(reviewEveryButton_);
    subtitle->addStretch(1);
    texts->addLayout(subtitle);
    layout->addLayout(texts, 1);
    layout->addWidget(previousProjectButton_);
    layout->addWidget(nextProjectButton_);
    layout->addSpacing(6);
    layout->addWidget(markReviewedButton_, 0, Qt::AlignVCenter);

    // The border: a one-pixel line along the bottom, as wide as the bar.
    borderView_ = new QWidget(this);
    borderView_->setObjectName(QStringLiteral("borderView"));
    // Auto-fill paints the Window role, which updateColors() sets for this widget. The line is not
    // part of the layout; event() places it.
    borderView_->setAutoFillBackground(true);

    // Applies the default state, so the bar starts with its three action buttons disabled and the
    // project's parts hidden. It has to follow the creation of the widgets it sets.
    setReviewState(state_);
    VLIThemedAppearance::addThemedAppearanceClient(this);
    VLIFontRegistryClientRegistry::addFontRegistryClient(this);
    applyFonts(VLIFontRegistry::sharedFontRegistry());
    needsUpdateButtonTintColors_ = true;
    updateColors();
}

// The bar leaves both registries before its members and base classes go, so that no later
// notification is sent to a destroyed object.
ReviewBarView::~ReviewBarView()
{
    VLIFontRegistryClientRegistry::removeFontRegistryClient(this);
    VLIThemedAppearance::removeThemedAppearanceClient(this);
}

ContentHeaderBackgroundBox* ReviewBarView::backgroundBox() const
{
    return backgroundBox_;
}

// target_ is a plain pointer that does not clear itself, so it is checked at each use. A failed
// check counts as no target, and sendAction() then drops the click.
platform::Responder* ReviewBarView::target() const
{
    return platform::Responder::isAlive(target_) ? target_ : nullptr;
}

void ReviewBarView::sendAction(const QString& action, QObject* sender)
{
    if (platform::Responder* to = target())
        platform::Application::shared()->sendAction(action, to, sender);
}

void ReviewBarView::setReviewState(const ReviewBarState& state)
{
    state_ = state;
    previousProjectButton_->setEnabled(state.canViewPreviousProject);
    nextProjectButton_->setEnabled(state.canViewNextProject);
    markReviewedButton_->setEnabled(state.canMarkReviewed);
    statusTextField_->setText(state.reviewSessionStatusString);
    // The project's parts show only while a project is under review.
    lastReviewTextField_->setText(state.lastReviewString);
    reviewEveryButton_->setText(state.reviewScheduleString);
    const bool showsProject = state.hasSelectedProject;
    // Each separator goes with the part after it, and the first also needs a status before it.
    // With a project, status "2 of 5", last review "Yesterday" and an empty schedule, the line
    // reads "2 of 5 · Yesterday"; with an empty status it is just "Yesterday". Without a project
    // the status stands alone.
    lastReviewLeadingSeparator_->setVisible(showsProject && !state.reviewSessionStatusString.isEmpty());
    lastReviewTextField_->setVisible(showsProject);
    scheduleLeadingSeparator_->setVisible(showsProject && !state.reviewScheduleString.isEmpty());
    reviewEveryButton_->setVisible(showsProject && !state.reviewScheduleString.isEmpty());
    markReviewedButton_->setAccessibleDescription(state.reviewSessionStatusString);
}

QColor ReviewBarView::reviewTintColor()
{
    return VLIMetadataItemsLayoutManager::tintColorForAppAreaIdentifier(VLMAppAreaIdentifier::Review);
}

void ReviewBarView::updateColors()
{
    const QColor tint = reviewTintColor();
    const QColor subheader = VLUIColor::metadataTextPlatformColor();
    applyTextColor(titleTextField_, tint);
    applyTextColor(reviewEveryButton_, tint);
    for (QWidget* widget : {static_cast<QWidget*>(statusTextField_), static_cast<QWidget*>(lastReviewTextField_),
                            static_cast<QWidget*>(lastReviewLeadingSeparator_),
                            static_cast<QWidget*>(scheduleLeadingSeparator_)})
        applyTextColor(widget, subheader);
    QPalette border = borderView_->palette();
    border.setColor(QPalette::Window, VLUIColor::contentHeaderViewBorderPlatformColor());
    borderView_->setPalette(border);
    backgroundBox_->setFillColor(VLUIColor::contentHeaderViewBackgroundPlatformColor());
    markReviewedButton_->setTextColor(Qt::white);
    markReviewedButton_->setBackgroundColor(tint);
    // Both the constructor and themedAppearanceDidChange() raise the flag before calling this
    // method. Raised afterwards, it would leave the arrows in the old tint until another colour
    // update.
    if (needsUpdateButtonTintColors_) {
        previousProjectButton_->setIcon(tintedArrow(QStringLiteral("go-previous"), tint));
        nextProjectButton_->setIcon(tintedArrow(QStringLiteral("go-next"), tint));
        needsUpdateButtonTintColors_ = false;
    }
    update();
}

void ReviewBarView::applyFonts(VLIFontRegistry* registry)
{
    if (!registry)
        return;
    const VLIFontRegistryFontSet& fonts = registry->activeSet();
    titleTextField_->setFont(fonts.perspectiveBarTitleFont);
    for (QWidget* widget : {static_cast<QWidget*>(statusTextField_), static_cast<QWidget*>(reviewEveryButton_),
                            static_cast<QWidget*>(lastReviewTextField_),
                            static_cast<QWidget*>(lastReviewLeadingSeparator_),
                            static_cast<QWidget*>(scheduleLeadingSeparator_)})
        widget->setFont(fonts.perspectiveBarSubtitleFont);
    markReviewedButton_->updateGeometry();
}

void ReviewBarView::themedAppearanceDidChange(VLIThemedAppearance*)
{
    needsUpdateButtonTintColors_ = true;
    updateColors();
}

void ReviewBarView::fontRegistryDidChange(VLIFontRegistry* registry)
{
    applyFonts(registry);
}

bool ReviewBarView::event(QEvent* event)
{
    // LayoutRequest arrives when a child's size needs change, Resize when the bar's own size does.
    // A bar 600 by 50 gets its line at (0, 49), 600 wide and 1 high.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        borderView_->setGeometry(0, height() - 1, width(), 1);
    const bool handled = QWidget::event(event);
    // Raised after the base class has handled the resize, so the line stays above any sibling that
    // reaches the bottom row.
    if (event->type() == QEvent::Resize)
        borderView_->raise();
    return handled;
}

} // namespace velloc
