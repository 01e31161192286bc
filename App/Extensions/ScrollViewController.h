#pragma once
// Wraps a popover's content view controller in a vertical scroll view and
// passes on the popover that encloses it. Its scroll view lets a person drag a
// floating window (one that stays on top) by the scroll view's edges.
//
// The controller hears its scroll view's live scrolling (a person dragging the
// scroll bar) and the changes of its visible area, and passes them, like the
// popover, to a content controller that is a ScrollViewControllerContent.

#include "Platform/ObservationToken.h"
#include "PlatformUI/Popover.h"
#include "PlatformUI/ScrollView.h"
#include "PlatformUI/ViewController.h"

#include <QPointer>
#include <memory>

namespace velloc {

class ScrollViewController;

// What a wrapped controller may want to hear; every default does nothing.
class ScrollViewControllerContent {
public:
    virtual ~ScrollViewControllerContent() = default;
    virtual void setEnclosingPopover(platform::Popover*) {}
    virtual void scrollViewWillStartLiveScroll(ScrollViewController*) {}
    virtual void scrollViewDidEndLiveScroll(ScrollViewController*) {}
    virtual void scrollViewBoundsDidChange(ScrollViewController*) {}
};

// The scroll view of a ScrollViewController: a press within
// draggableEdgeWidth() of an edge drags a floating window, and goes on to the
// containing widget in any other window. The window never moves by Qt's own rule.
class EdgeDraggingScrollView : public platform::ScrollView {
    Q_OBJECT
public:
    explicit EdgeDraggingScrollView(QWidget* parent = nullptr);

    static constexpr double draggableEdgeWidth() { return 16.0; }
    // Whether the window of a widget floats above the others.
    static bool isFloatingWindow(const QWidget* window);
    bool isDraggingWindow() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool dragging_ = false;
    QPoint dragOffset_;
};

class ScrollViewController : public platform::ViewController {
public:
    // Takes the content controller.
    explicit ScrollViewController(platform::ViewController* contentViewController);
    ~ScrollViewController() override;

    platform::ViewController* contentViewController() const { return content_; }
    // Takes the new controller and gives back the old one, no longer a child
    // and with its view out of the scroll view.
    std::unique_ptr<platform::ViewController> setContentViewController(platform::ViewController* controller);

    platform::Popover* enclosingPopover() const { return enclosingPopover_; }
    void setEnclosingPopover(platform::Popover* popover);

    EdgeDraggingScrollView* scrollView();
    Qt::ScrollBarPolicy scrollerStyle();
    void setScrollerStyle(Qt::ScrollBarPolicy policy);
    bool isLiveScrolling() const { return liveScrolling_; }

    QString responderName() const override { return QStringLiteral("ScrollViewController"); }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void installContent();
    void scrollViewWillStartLiveScroll();
    void scrollViewDidEndLiveScroll();
    void scrollViewBoundsDidChange();
    ScrollViewControllerContent* contentClient() const;

    platform::ViewController* content_ = nullptr;
    // Held here until the content becomes a child (then the parent owns it).
    std::unique_ptr<platform::ViewController> pendingContent_;
    QPointer<platform::Popover> enclosingPopover_;
    bool liveScrolling_ = false;
    platform::ObservationToken willStartObservation_;
    platform::ObservationToken didEndObservation_;
    platform::ObservationToken boundsObservation_;
};

} // namespace velloc
