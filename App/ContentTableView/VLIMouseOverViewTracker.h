#pragma once
// Turns the pointer's movement over a view, or over a shape inside it (a
// bounds checker), into a boolean variable that conditional display follows
// ("the pointer is over the date field"). The tracker watches the view's
// enter, leave and move events for as long as it lives.

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>

class QWidget;

namespace velloc {

class VLIBoundsChecker;

class VLIMouseOverViewTracker : public QObject {
public:
    VLIMouseOverViewTracker(QWidget* view, std::shared_ptr<ReactiveBooleanVariable> mouseOverVariable);
    VLIMouseOverViewTracker(QWidget* view, std::shared_ptr<VLIBoundsChecker> boundsChecker,
                            std::shared_ptr<ReactiveBooleanVariable> mouseOverVariable);
    ~VLIMouseOverViewTracker() override;

    QWidget* trackedView() const { return trackedView_; }
    const std::shared_ptr<ReactiveBooleanVariable>& mouseOverVariable() const { return variable_; }

    // When the view's bounds changed (also called on every resize of the
    // view): tracks the new bounds; otherwise brings the variable up to date
    // with where the pointer is.
    void updateTrackingArea();
    void reset();

    // What the view's events say, at a point in the view's coordinates.
    void mouseEntered(const QPointF& point);
    void mouseExited();
    void mouseMoved(const QPointF& point);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void establishTrackingArea();
    void removeTrackingArea();
    bool isPointInside(const QPointF& point) const;
    void recomputeFromPointerPosition();

    std::shared_ptr<VLIBoundsChecker> boundsChecker_;
    std::shared_ptr<ReactiveBooleanVariable> variable_;
    QPointer<QWidget> trackedView_;
    bool hasTrackingArea_ = false;
    QRect trackingRect_;
    bool turnedOnMouseTracking_ = false;
};

} // namespace velloc
