/*
 * Shows a content controller's view inside a scroll view and relays scrolling events and the
 * enclosing popover to it. Content given before the view is loaded waits in pendingContent_; once
 * the view exists it becomes a child controller and the parent owns it, while content_ points to
 * it throughout. Loading the view also registers the three scroll observers, whose tokens are kept
 * as members. Separately, the scroll view turns a press near its edge into a move of a floating
 * window, done by the window system where possible and otherwise by following the pointer.
 */
#include "App/Extensions/ScrollViewController.h"

#include "Platform/NotificationCenter.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>

namespace velloc {

EdgeDraggingScrollView::EdgeDraggingScrollView(QWidget* parent) : platform::ScrollView(parent)
{
    // Desktop styles that move a window by its empty areas leave this one to us.
    setProperty("_kde_no_window_grab", true);
}

bool EdgeDraggingScrollView::isFloatingWindow(const QWidget* window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Ignoring the event lets Qt offer it to the parent widget, and accepting it ends it here. Other
// buttons, presses outside the view and edge presses in a window that does not float are ignored.
void EdgeDraggingScrollView::mousePressEvent(QMouseEvent* event)
{
    // The press may come through the viewport or the document view: place it by the screen.
    const QPointF point = mapFromGlobal(event->globalPosition());
    const double edge = draggableEdgeWidth();
    // The area inside the draggable band. In a view 100 wide with a 16 point edge it runs from 16
    // to 84, so a press at x = 10 is in the band and one at the centre is not.
    const QRectF inner = QRectF(rect()).adjusted(edge, edge, -edge, -edge);
    if (event->button() != Qt::LeftButton || !rect().contains(point.toPoint())) {
        event->ignore();
        return;
    }
    // Farther inside a press does nothing here.
    if (inner.contains(point)) {
        event->accept();
        return;
    }
    QWidget* window = this->window();
    if (!isFloatingWindow(window)) {
        // The containing widgets have it next.
        event->ignore();
        return;
    }
    event->accept();
    // When the system takes over the move, dragging_ stays false, so later move and release events
    // go to the base class.
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove())
        return;
    // Where the window system does not move windows for us, we follow the pointer.
    dragging_ = true;
    // The pointer's distance from the window's corner, kept constant during the drag. Pointer
    // (510, 320) and window (500, 300) give (10, 20); a pointer at (530, 330) then puts the window
    // at (520, 310).
    dragOffset_ = event->globalPosition().toPoint() - window->pos();
}

void EdgeDraggingScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        platform::ScrollView::mouseMoveEvent(event);
        return;
    }
    window()->move(event->globalPosition().toPoint() - dragOffset_);
    event->accept();
}

void EdgeDraggingScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_) {
        platform::ScrollView::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    window()->move(event->globalPosition().toPoint() - dragOffset_);
    event->accept();
}

// Both members take the same pointer: content_ for use, pendingContent_ for ownership until the
// content is installed. Null is allowed and installs nothing.
ScrollViewController::ScrollViewController(platform::ViewController* contentViewController)
    : content_(contentViewController)
    , pendingContent_(contentViewController)
{
}

ScrollViewController::~ScrollViewController() = default;

QWidget* ScrollViewController::loadView()
{
    auto* scrollView = new EdgeDraggingScrollView;
    scrollView->setGeometry(0, 0, 100, 100);
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHasVerticalScroller(true);
    scrollView->setHasHorizontalScroller(false);
    // No background of its own: the popover's shows through.
    scrollView->setAutoFillBackground(false);
    scrollView->viewport()->setAutoFillBackground(false);

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    willStartObservation_ = center.addObserver(
        platform::ScrollViewWillStartLiveScrollNotification, scrollView, [this](const platform::Notification&) { scrollViewWillStartLiveScroll(); });
    didEndObservation_ = center.addObserver(
        platform::ScrollViewDidEndLiveScrollNotification, scrollView, [this](const platform::Notification&) { scrollViewDidEndLiveScroll(); });
    boundsObservation_ = center.addObserver(
        platform::ViewBoundsDidChangeNotification, scrollView, [this](const platform::Notification&) { scrollViewBoundsDidChange(); });
    scrollView->ensurePolished();
    return scrollView;
}

void ScrollViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    if (content_)
        installContent();
}

EdgeDraggingScrollView* ScrollViewController::scrollView() { return static_cast<EdgeDraggingScrollView*>(view()); }

Qt::ScrollBarPolicy ScrollViewController::scrollerStyle() { return scrollView()->verticalScrollBarPolicy(); }

void ScrollViewController::setScrollerStyle(Qt::ScrollBarPolicy policy) { scrollView()->setVerticalScrollBarPolicy(policy); }

// Needs a loaded view and a non-null content_. Ownership is released only after the parent has
// taken the child, so there is one owner at the end. The popover is passed on here because it may
// have been set before this content arrived.
void ScrollViewController::installContent()
{
    addChildViewController(content_);
    (void)pendingContent_.release(); // the parent owns it now
    scrollView()->setDocumentView(content_->view());
    if (ScrollViewControllerContent* client = contentClient())
        client->setEnclosingPopover(enclosingPopover_);
}

// Passing the current controller changes nothing and returns null. Otherwise the old controller
// comes from the parent if it was installed, or from pendingContent_ if the view was never loaded.
// A null controller leaves the scroll view without content.
std::unique_ptr<platform::ViewController> ScrollViewController::setContentViewController(platform::ViewController* controller)
{
    std::unique_ptr<platform::ViewController> previous;
    if (controller == content_)
        return previous;
    if (isViewLoaded() && content_) {
        auto* scrollView = static_cast<EdgeDraggingScrollView*>(view());
        // takeWidget() lets go of the old view without deleting it, so the returned controller
        // keeps its view.
        if (scrollView->documentView() == content_->view())
            (void)scrollView->takeWidget();
        content_->removeFromParentViewController();
        previous.reset(content_);
    } else {
        previous = std::move(pendingContent_);
    }
    content_ = controller;
    pendingContent_.reset(controller);
    if (isViewLoaded() && content_)
        installContent();
    return previous;
}

void ScrollViewController::setEnclosingPopover(platform::Popover* popover)
{
    enclosingPopover_ = popover;
    if (ScrollViewControllerContent* client = contentClient())
        client->setEnclosingPopover(popover);
}

// Null when there is no content or it does not implement the interface, so callers test the
// result.
ScrollViewControllerContent* ScrollViewController::contentClient() const { return dynamic_cast<ScrollViewControllerContent*>(content_); }

void ScrollViewController::scrollViewWillStartLiveScroll()
{
    // The flag changes before the content is told, so a content that asks isLiveScrolling() during
    // the call gets the new state.
    liveScrolling_ = true;
    if (ScrollViewControllerContent* client = contentClient())
        client->scrollViewWillStartLiveScroll(this);
}

void ScrollViewController::scrollViewDidEndLiveScroll()
{
    liveScrolling_ = false;
    if (ScrollViewControllerContent* client = contentClient())
        client->scrollViewDidEndLiveScroll(this);
}

void ScrollViewController::scrollViewBoundsDidChange()
{
    if (ScrollViewControllerContent* client = contentClient())
        client->scrollViewBoundsDidChange(this);
}

} // namespace velloc
