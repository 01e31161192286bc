/*
 * Shows a view controller's view in a frameless frame beside a rectangle of another widget, and
 * tracks when that frame goes away. The first showing builds the frame and later ones reuse it
 * under the window of the view at hand. A showing ends through close() or through Qt hiding the
 * frame, which the event filter notices; both paths meet in didClose(). The flags shown_ and
 * closing_ are shared by these paths, so that one showing is reported closed once.
 */
#include "PlatformUI/Popover.h"

#include "Platform/NotificationCenter.h"
#include "PlatformUI/ViewController.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace platform {

namespace {

// The key under which a frame carries its Popover pointer. It is stored as void*, so it must be
// read back as void* too.
const char* const popoverProperty = "_platform_popover";

} // namespace

Popover::Popover(QObject* parent) : QObject(parent)
{
    addActionHandler(QStringLiteral("performClose:"), [this](QObject* sender) { performClose(sender); });
}

Popover::~Popover()
{
    // The filter comes off before hide(), or the Hide event would run didClose() and call
    // observers and the delegate from a destructor. The frame may already have gone with its
    // parent window; the QPointer is null then.
    if (frame_) {
        frame_->removeEventFilter(this);
        frame_->hide();
    }
    // The controller goes first, because deleting the frame also deletes the child widgets still
    // in it.
    contentViewController_.reset();
    delete frame_.data();
}

void Popover::setContentViewController(ViewController* controller)
{
    contentViewController_.reset(controller);
}

void Popover::showRelativeToRect(const QRect& rect, QWidget* view, RectEdge edge)
{
    if (!view || !contentViewController_)
        return;
    // Qt closes a Popup window on a click outside, while a Tool window stays. Semitransient takes
    // the same path as Transient.
    const Qt::WindowFlags flags = behavior_ == PopoverBehavior::ApplicationDefined
        ? Qt::Tool | Qt::FramelessWindowHint
        : Qt::Popup | Qt::FramelessWindowHint;
    if (!frame_) {
        frame_ = new QFrame(view->window(), flags);
        frame_->setFrameShape(QFrame::StyledPanel);
        frame_->setProperty(popoverProperty, QVariant::fromValue<void*>(this));
        auto* layout = new QVBoxLayout(frame_);
        layout->setContentsMargins(6, 6, 6, 6);
        frame_->installEventFilter(this);
    } else {
        // Setting the parent with flags also applies a behavior changed since the last showing. It
        // hides the frame, so show() is needed below even if it was visible.
        frame_->setParent(view->window(), flags);
    }
    QWidget* content = contentViewController_->view();
    if (content->parentWidget() != frame_) {
        content->setParent(frame_);
        frame_->layout()->addWidget(content);
    }
    contentViewController_->attachToWidget(content);
    // A default QSize is invalid, so an unset content size leaves the view's own size alone.
    if (contentSize_.isValid() && !contentSize_.isEmpty())
        content->resize(contentSize_);
    positioningView_ = view;
    NotificationCenter::defaultCenter().postNotification(PopoverWillShowNotification, this);

    frame_->adjustSize();
    const QSize size = frame_->size();
    const QRect anchor(view->mapToGlobal(rect.topLeft()), rect.size());
    // Without a screen, a huge rectangle makes the fit test pass, and the preferred edge stands.
    const QRect screen = view->screen() ? view->screen()->availableGeometry() : QRect(-100000, -100000, 200000, 200000);
    // For an anchor at (210, 320) of 100 x 24 and a frame of 200 x 150, MaxY gives x = 259 - 100 =
    // 159 and y = 343 + 1 = 344; MinY gives y = 320 - 150 = 170. The + 1 is there because QRect's
    // bottom() and right() are the last pixel inside.
    auto placed = [&](RectEdge e) {
        switch (e) {
        case RectEdge::MinY:
            return QRect(QPoint(anchor.center().x() - size.width() / 2, anchor.top() - size.height()), size);
        case RectEdge::MaxY:
            return QRect(QPoint(anchor.center().x() - size.width() / 2, anchor.bottom() + 1), size);
        case RectEdge::MinX:
            return QRect(QPoint(anchor.left() - size.width(), anchor.center().y() - size.height() / 2), size);
        case RectEdge::MaxX:
            return QRect(QPoint(anchor.right() + 1, anchor.center().y() - size.height() / 2), size);
        }
        return QRect();
    };
    auto opposite = [](RectEdge e) {
        switch (e) {
        case RectEdge::MinY: return RectEdge::MaxY;
        case RectEdge::MaxY: return RectEdge::MinY;
        case RectEdge::MinX: return RectEdge::MaxX;
        case RectEdge::MaxX: return RectEdge::MinX;
        }
        return e;
    };
    QRect where = placed(edge);
    // The opposite side is used only if the frame fits there entirely; if neither side fits, the
    // preferred one is kept.
    if (!screen.contains(where)) {
        const QRect other = placed(opposite(edge));
        if (screen.contains(other))
            where = other;
    }
    frame_->move(where.topLeft());
    frame_->show();
    shown_ = true;
    NotificationCenter::defaultCenter().postNotification(PopoverDidShowNotification, this);
    if (delegate_)
        delegate_->popoverDidShow(this);
}

bool Popover::isShown() const { return shown_ && frame_ && frame_->isVisible(); }

void Popover::close()
{
    if (!shown_ || closing_)
        return;
    // Keeps the event filter quiet during hide(); didClose() is then called directly, which also
    // covers a frame that no longer exists.
    closing_ = true;
    if (frame_)
        frame_->hide();
    closing_ = false;
    didClose();
}

void Popover::performClose(QObject*)
{
    if (delegate_ && !delegate_->popoverShouldClose(this))
        return;
    close();
}

void Popover::didClose()
{
    if (!shown_)
        return;
    // Cleared before anyone is told, so a close() made from an observer returns at once.
    shown_ = false;
    // An observer may delete the popover, so the members are touched again only if it survived.
    QPointer<Popover> self(this);
    NotificationCenter::defaultCenter().postNotification(PopoverDidCloseNotification, this);
    if (self && delegate_)
        delegate_->popoverDidClose(this);
}

Popover* Popover::enclosingPopover(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (void* p = w->property(popoverProperty).value<void*>())
            return static_cast<Popover*>(p);
    return nullptr;
}

bool Popover::eventFilter(QObject* watched, QEvent* event)
{
    // A transient popover hidden by Qt (a click outside) has closed too.
    if (watched == frame_ && event->type() == QEvent::Hide && !closing_)
        didClose();
    return QObject::eventFilter(watched, event);
}

} // namespace platform
