#pragma once
// The review bar above the Review perspective's content: the title, the
// review session's status, the selected project's last review and review
// interval, and the previous, next and Mark Reviewed controls. The bar shows
// what its controller tells it (setReviewState) and sends its controls'
// actions ("viewPreviousProject:", "viewNextProject:", "markProjectReviewed:")
// to the controller it is given (setTarget), through the responder chain's
// sendAction. It follows the theme (colours, with the arrows re-tinted once
// after each appearance change) and the font registry.

#include "App/Theme/VLIFontRegistryClientRegistry.h"
#include "App/Theme/VLIThemedAppearance.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace platform {
class Responder;
}

namespace velloc {

class ContentHeaderBackgroundBox;

// The bar's filled button: a rounded rectangle (radius 3.5) in its background
// colour, at 40% when disabled and darkened by 40% black while pressed, with
// its title centred in its text colour.
class ReviewBarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ReviewBarButton(QWidget* parent = nullptr);

    // None set: the palette's button text colour.
    QColor textColor() const;
    void setTextColor(const QColor& color);
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);

    // The title's width plus 20, and 19 high.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The title's size, centred in `bounds`, one pixel up.
    QRect titleRectForBounds(const QRect& bounds) const;
    // The fill colour in the current state (disabled: 40% alpha).
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor textColor_;
    QColor backgroundColor_;
};

// What the bar shows: the controller's derived review values.
struct ReviewBarState {
    bool canViewPreviousProject = false;
    bool canViewNextProject = false;
    bool canMarkReviewed = false;
    bool hasSelectedProject = false;
    QString reviewSessionStatusString;
    QString reviewScheduleString;
    QString lastReviewString;
};

class ReviewBarView : public QWidget, public VLIThemedAppearanceClient, public VLIFontRegistryClient {
    Q_OBJECT
public:
    explicit ReviewBarView(QWidget* parent = nullptr);
    ~ReviewBarView() override;

    // Where the controls send their actions (not owned; held until it dies).
    void setTarget(platform::Responder* target) { target_ = target; }
    platform::Responder* target() const;

    void setReviewState(const ReviewBarState& state);
    const ReviewBarState& reviewState() const { return state_; }

    QLabel* titleTextField() const { return titleTextField_; }
    QLabel* statusTextField() const { return statusTextField_; }
    QLabel* lastReviewTextField() const { return lastReviewTextField_; }
    QToolButton* previousProjectButton() const { return previousProjectButton_; }
    QToolButton* nextProjectButton() const { return nextProjectButton_; }
    ReviewBarButton* markReviewedButton() const { return markReviewedButton_; }
    // Shows the review interval. The review-interval editor it is to open
    // does not exist yet, so for now it sends nothing.
    QToolButton* reviewEveryButton() const { return reviewEveryButton_; }
    QLabel* lastReviewLeadingSeparator() const { return lastReviewLeadingSeparator_; }
    QLabel* scheduleLeadingSeparator() const { return scheduleLeadingSeparator_; }
    QWidget* borderView() const { return borderView_; }
    ContentHeaderBackgroundBox* backgroundBox() const;

    // The arrows are re-tinted at the next colour update.
    bool needsUpdateButtonTintColors() const { return needsUpdateButtonTintColors_; }
    // The Review area's tint: the title, the interval and the filled button.
    static QColor reviewTintColor();

    // Applies the colours (on show and before painting when marked).
    void updateColors();
    void applyFonts(VLIFontRegistry* registry);

    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override;
    void fontRegistryDidChange(VLIFontRegistry* registry) override;

protected:
    bool event(QEvent* event) override;

private:
    void sendAction(const QString& action, QObject* sender);
    void setNeedsColorUpdate();

    QPointer<QLabel> titleTextField_;
    QPointer<QLabel> statusTextField_;
    QPointer<QLabel> lastReviewTextField_;
    QPointer<QToolButton> previousProjectButton_;
    QPointer<QToolButton> nextProjectButton_;
    QPointer<ReviewBarButton> markReviewedButton_;
    QPointer<QToolButton> reviewEveryButton_;
    QPointer<QLabel> lastReviewLeadingSeparator_;
    QPointer<QLabel> scheduleLeadingSeparator_;
    QPointer<QWidget> borderView_;
    QPointer<ContentHeaderBackgroundBox> backgroundBox_;
    bool needsUpdateButtonTintColors_ = true;
    bool needsColorUpdate_ = true;
    ReviewBarState state_;
    platform::Responder* target_ = nullptr;
};

} // namespace velloc
