#pragma once
// The status circle at the front of an action or project row: it shows
// whether the item is available, completed (a check), dropped (a stroke),
// blocked or deferred (dimmed), a project on hold (two bars), overdue or due
// soon (the ring in the date status colour), flagged (the ring in the flag
// colour, or a flag-coloured fill when a date colours the ring) and
// repeating (the ring as a circular arrow). Only the circle is clickable;
// a click (mouse released inside it, or Space) tells the delegate when there
// is one, else sends "toggleCompletionState:" up the responder chain from
// the button ("toggleDroppedState:" with Alt held), which the row's outline
// controller answers for the row the button is in; the model change and
// its confirmations are the controller's.
//
// The row cell calls updateWithTask whenever it refreshes its contents; the
// state is read from the task then (never while painting).
//
// GUI thread only.

#include "App/ContentTableView/VLIAccessoryButton.h"

#include <QColor>
#include <memory>

class BKTreeNode;
class VLMTask;

namespace velloc {

inline const QString VLIToggleCompletionStateAction = QStringLiteral("toggleCompletionState:");
inline const QString VLIToggleDroppedStateAction = QStringLiteral("toggleDroppedState:");

// What the circle shows.
struct VLIStatusCircleState {
    enum class Kind { None, Available, Blocked, Deferred, OnHold, Completed, Dropped };
    Kind kind = Kind::None;
    unsigned dateStatus = 0; // VLIConditionalDisplayDateStatus
    bool flagged = false;
    bool repeating = false;
    bool isForProject = false;
    bool operator==(const VLIStatusCircleState&) const = default;

    static VLIStatusCircleState forTask(const VLMTask* task);
    // Dimmed: not available now (blocked, deferred, on hold, dropped).
    bool isDimmed() const;
    // "Completed, flagged" …, as assistive technologies read it.
    QString accessibleDescription() const;
};

class VLIStatusCircleButton : public VLIAccessoryButton {
    Q_OBJECT
public:
    explicit VLIStatusCircleButton(QWidget* parent = nullptr);
    ~VLIStatusCircleButton() override;

    VLMTask* task() const { return task_; }
    BKTreeNode* node() const { return node_.get(); }
    // Shows the task of the row's node. The same task and node again
    // re-read the task's state (the row changed) and redraw only when it did.
    void updateWithTask(VLMTask* task, BKTreeNode* node);

    VLIStatusCircleButtonDelegate* statusCircleDelegate() const { return statusDelegate_; }
    void setStatusCircleDelegate(VLIStatusCircleButtonDelegate* delegate) { statusDelegate_ = delegate; }

    const VLIStatusCircleState& circleState() const { return state_; }
    // The circle's diameter: the width less a point on each side; none before a task is shown.
    std::optional<double> generatedDiameter() const { return generatedDiameter_; }
    QRectF circleRect() const;
    // How often the state was read from the task (tests).
    int stateReadCount() const { return stateReads_; }

    // The colours the circle is drawn in (the theme's).
    static QColor ringColor();
    static QColor completedColor();
    static QColor overdueColor();
    static QColor dueSoonColor();
    static QColor flaggedColor();

    QSize sizeHint() const override;

protected:
    void performClick() override;
    void drawContents(QPainter& painter, const QRectF& rect) override;
    // Draws the look of the state into `circle`.
    void drawCircle(QPainter& painter, const QRectF& circle) const;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshState();

    VLMTask* task_ = nullptr;
    std::shared_ptr<BKTreeNode> node_;
    VLIStatusCircleButtonDelegate* statusDelegate_ = nullptr;
    VLIStatusCircleState state_;
    std::optional<double> generatedDiameter_;
    Qt::KeyboardModifiers releaseModifiers_ = Qt::NoModifier;
    int stateReads_ = 0;
};

} // namespace velloc
