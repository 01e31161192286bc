#pragma once
// The radio buttons of the view options popover: a title that may carry a
// second, dimmer line (the subtitle), which may itself be a link performing
// its own action (to edit the chosen setting, say). The radio circle stays
// beside the first line; mouse and keyboard reach the subtitle on their own
// (Tab moves the focus from the button to a linked subtitle before it leaves
// the control), and the focus ring hugs the circle or the subtitle.
//
// ViewOptionsRadioButton is the control (a QRadioButton); its cell,
// ViewOptionsRadioButtonCell, keeps the texts and the focus part, lays them
// out and draws them, and the control hands it its focus changes, key presses
// and clicks first.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QRadioButton>
#include <QRectF>
#include <optional>

class QKeyEvent;
class QPainter;

namespace platform {
class Responder;
}

namespace velloc {

class ViewOptionsRadioButton;

struct ViewOptionsTextAttributes {
    // Invalid: the text colour of its line (the label colour, or the
    // secondary label colour on the subtitle line).
    QColor foregroundColor;
    // None: the control's font.
    std::optional<QFont> font;
    bool underline = false;
    bool operator==(const ViewOptionsTextAttributes&) const = default;
};

struct ViewOptionsAttributedText {
    QString text;
    ViewOptionsTextAttributes attributes;
    bool operator==(const ViewOptionsAttributedText&) const = default;
};

class ViewOptionsRadioButtonCell {
public:
    enum FocusPart { FocusPartNone = 0, FocusPartButton = 1, FocusPartSubtitle = 2 };
    static constexpr double horizontalButtonMargin = 0;
    static constexpr double verticalButtonMargin = 3;
    static constexpr double trailingHorizontalPadding = 8;

    // A run of the displayed title.
    struct Run {
        QString text;
        QFont font;
        QColor color;
        bool underline = false;
    };

    explicit ViewOptionsRadioButtonCell(ViewOptionsRadioButton* controlView);

    const QString& titleWithoutSubtitle() const { return titleWithoutSubtitle_; }
    void setTitle(const QString& title);
    // The control's font changed.
    void fontDidChange() { rebuildAttributedTitle(); }

    const QString& subtitle() const { return subtitle_; }
    void setSubtitle(const QString& subtitle);
    const std::optional<ViewOptionsTextAttributes>& subtitleTextAttributes() const { return subtitleTextAttributes_; }
    void setSubtitleTextAttributes(const std::optional<ViewOptionsTextAttributes>& attributes);
    // The secondary label colour.
    static ViewOptionsTextAttributes defaultSubtitleTextAttributes();
    // Used instead of the plain subtitle; the only subtitle that can be clicked.
    const std::optional<ViewOptionsAttributedText>& attributedSubtitle() const { return attributedSubtitle_; }
    void setAttributedSubtitle(const std::optional<ViewOptionsAttributedText>& subtitle);

    // What a click on the subtitle, or a press of the focused subtitle, sends;
    // no action: the subtitle is plain text. No target: the responder chain.
    platform::Responder* subtitleTarget() const { return subtitleTarget_; }
    void setSubtitleTarget(platform::Responder* target) { subtitleTarget_ = target; }
    const QString& subtitleAction() const { return subtitleAction_; }
    void setSubtitleAction(const QString& action) { subtitleAction_ = action; }

    int focusPart() const { return focusPart_; }
    void setFocusPart(int part);

    // The title with the subtitle under it (separated by a line feed and a thin space).
    const QList<Run>& attributedTitle() const { return attributedTitle_; }
    QString displayedTitle() const;

    QSizeF cellSize() const;
    QRectF drawingRectForBounds(const QRectF& bounds) const;
    QRectF titleRectForBounds(const QRectF& bounds) const;
    QRectF imageRectForBounds(const QRectF& bounds) const;
    // Where the linked subtitle is (empty without a title; no width without an attributed subtitle).
    QRectF subtitleRectForBounds(const QRectF& bounds) const;

    void drawWithFrame(QPainter* painter, const QRectF& frame) const;
    bool hitTest(const QPointF& point, const QRectF& frame) const { return frame.contains(point); }
    // A press at `point`: sends the subtitle action at once when it lies on
    // the subtitle. The control then tracks the click as any other.
    void mouseDown(const QPointF& point, const QRectF& frame);
    // Keyboard activation: the subtitle's action when it has the focus, then the click.
    void performClick();
    // An attributed subtitle with text and an action.
    bool hasLinkedSubtitle() const;
    // Tab and Shift-Tab between the button and a linked subtitle; false when
    // the event is not for the cell.
    bool handleKeyboardFocusEvent(const QKeyEvent* event);
    // Direction 1: the focus arrived backwards (Shift-Tab).
    void controlViewDidBecomeFirstResponder(int direction);
    void controlViewDidResignFirstResponder() { setFocusPart(FocusPartNone); }
    // The shape the focus ring follows: the subtitle, else the radio circle.
    QPainterPath focusRingMaskWithFrame(const QRectF& frame) const;

private:
    friend class ViewOptionsRadioButton;
    void rebuildAttributedTitle();
    bool sendSubtitleAction();
    double firstLineHeight() const;
    QSizeF textSize() const;

    ViewOptionsRadioButton* controlView_;
    QString titleWithoutSubtitle_;
    QString subtitle_;
    std::optional<ViewOptionsTextAttributes> subtitleTextAttributes_;
    std::optional<ViewOptionsAttributedText> attributedSubtitle_;
    platform::Responder* subtitleTarget_ = nullptr;
    QString subtitleAction_;
    int focusPart_ = FocusPartNone;
    QList<Run> attributedTitle_;
};

class ViewOptionsRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit ViewOptionsRadioButton(const QString& title = {}, QWidget* parent = nullptr);
    ~ViewOptionsRadioButton() override;

    ViewOptionsRadioButtonCell* cell() const { return cell_.get(); }
    // The title the cell keeps (QAbstractButton's text is the same).
    void setTitle(const QString& title) { cell_->setTitle(title); }
    void performClick() { cell_->performClick(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& point) const override;

private:
    std::unique_ptr<ViewOptionsRadioButtonCell> cell_;
};

} // namespace velloc
