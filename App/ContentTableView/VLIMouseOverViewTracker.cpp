/*
 * Keeps a shared boolean in step with whether the pointer is over a widget, by watching that
 * widget through an event filter. Enter, leave and move events write the boolean directly, while
 * resizes and moves of the widget ask the global cursor position again. An optional bounds checker
 * replaces the widget's own rectangle in the hit test. Installing and removing the filter are
 * paired through one flag, so repeated calls do nothing.
 */
#include "App/ContentTableView/VLIMouseOverViewTracker.h"

#include "App/ContentTableView/VLIBoundsChecker.h"

#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace velloc {

VLIMouseOverViewTracker::VLIMouseOverViewTracker(QWidget* view, std::shared_ptr<ReactiveBooleanVariable> mouseOverVariable)
    : VLIMouseOverViewTracker(view, nullptr, std::move(mouseOverVariable))
{
}

// Without a variable from the caller the tracker makes its own, so the other methods use it
// without a null check.
VLIMouseOverViewTracker::VLIMouseOverViewTracker(QWidget* view, std::shared_ptr<VLIBoundsChecker> boundsChecker,
                                                 std::shared_ptr<ReactiveBooleanVariable> mouseOverVariable)
    : boundsChecker_(std::move(boundsChecker))
    , variable_(mouseOverVariable ? std::move(mouseOverVariable) : std::make_shared<ReactiveBooleanVariable>())
    , trackedView_(view)
{
    establishTrackingArea();
}

VLIMouseOverViewTracker::~VLIMouseOverViewTracker() { removeTrackingArea(); }

void VLIMouseOverViewTracker::establishTrackingArea()
{
    if (hasTrackingArea_)
        return;
    if (!trackedView_) {
        variable_->clear();
        return;
    }
    // Only a true value is checked again, so establishing can clear the variable but not set it.
    if (variable_->value())
        recomputeFromPointerPosition();
    trackedView_->installEventFilter(this);
    // Moves are watched too: Qt sends no new enter when the view moved
    // under a pointer it still counts as over it.
    if (!trackedView_->hasMouseTracking()) {
        trackedView_->setMouseTracking(true);
        // Remembered so that removal switches mouse tracking off only if it was switched on here;
        // a view that already had it keeps it.
        turnedOnMouseTracking_ = true;
    }
    trackingRect_ = trackedView_->rect();
    hasTrackingArea_ = true;
}

void VLIMouseOverViewTracker::removeTrackingArea()
{
    if (!hasTrackingArea_)
        return;
    hasTrackingArea_ = false;
    if (!trackedView_)
        return;
    trackedView_->removeEventFilter(this);
    if (turnedOnMouseTracking_)
        trackedView_->setMouseTracking(false);
    turnedOnMouseTracking_ = false;
}

void VLIMouseOverViewTracker::updateTrackingArea()
{
    // An unchanged rectangle keeps the filter in place. A view going from 100x20 to 100x30 differs
    // from the stored rectangle, so the filter is taken off and installed again.
    if (trackedView_ && hasTrackingArea_ && trackedView_->rect() == trackingRect_) {
        if (trackedView_->window()->isVisible())
            recomputeFromPointerPosition();
        return;
    }
    removeTrackingArea();
    establishTrackingArea();
}

void VLIMouseOverViewTracker::reset() { variable_->clear(); }

bool VLIMouseOverViewTracker::isPointInside(const QPointF& point) const
{
    if (!trackedView_)
        return false;
    if (boundsChecker_)
        return boundsChecker_->isPointInVirtualBoundsForView(point, trackedView_);
    // The floating-point rectangle includes its far edges: for a 100x20 view, (100, 20) still
    // counts as inside.
    return QRectF(trackedView_->rect()).contains(point);
}

void VLIMouseOverViewTracker::recomputeFromPointerPosition()
{
    if (!trackedView_) {
        variable_->clear();
        return;
    }
    variable_->setValue(isPointInside(trackedView_->mapFromGlobal(QCursor::pos())));
}

void VLIMouseOverViewTracker::mouseEntered(const QPointF& point)
{
    // With a checker, an enter outside its bounds leaves the variable as it was; a later move
    // inside sets it.
    if (!boundsChecker_ || isPointInside(point))
        variable_->set();
}

void VLIMouseOverViewTracker::mouseExited() { variable_->clear(); }

void VLIMouseOverViewTracker::mouseMoved(const QPointF& point) { variable_->setValue(isPointInside(point)); }

bool VLIMouseOverViewTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != trackedView_)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        mouseEntered(static_cast<QEnterEvent*>(event)->position());
        break;
    case QEvent::Leave:
        mouseExited();
        break;
    case QEvent::MouseMove:
        mouseMoved(static_cast<QMouseEvent*>(event)->position());
        break;
    case QEvent::Resize:
        updateTrackingArea();
        break;
    case QEvent::Move:
        // Qt sends no leave when a view moves from under a still pointer
        // (a row laying out its items again after a click). Only a view
        // counted as under the pointer asks where the pointer is.
        if (variable_->value() && trackedView_->window()->isVisible())
            recomputeFromPointerPosition();
        break;
    default:
        break;
    }
    // The view still receives each event, since nothing is consumed here.
    return false;
}

} // namespace velloc
