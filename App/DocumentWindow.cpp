#include "App/DocumentWindow.h"

#include "Platform/NotificationCenter.h"
#include "PlatformUI/Application.h"
#include <QFrame> // Popover.h keeps its frame in a QPointer

#include "PlatformUI/Popover.h"
#include "PlatformUI/ViewController.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>

namespace velloc {

// While a modal popover session runs, the window's own widgets take no input:
// the popover (a window of its own) and every other window still do.
class DocumentWindow::ModalSessionFilter : public QObject {
public:
    explicit ModalSessionFilter(DocumentWindow* window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != window_)
                break;
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
                platform::Application::beep();
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    DocumentWindow* window_;
};

DocumentWindow::DocumentWindow(QWidget* parent) : platform::Window(parent)
{
    setObjectName(QStringLiteral("DocumentWindow"));
}

DocumentWindow::~DocumentWindow()
{
    // A session still running ends without its completion: the window is gone.
    modalCompletion_ = {};
    if (runningModalPopover_)
        endModalSession();
}

DocumentWindow* DocumentWindow::documentWindowForWidget(const QWidget* widget)
{
    return qobject_cast<DocumentWindow*>(platform::Window::windowForWidget(widget));
}

bool DocumentWindow::performKeyEquivalent(const platform::Event& event)
{
    // Ctrl+Shift+[ and Ctrl+Shift+] are the menu's previous and next tab,
    // whatever view of the window has the focus (a text field would take them).
    const platform::KeyEquivalent key = platform::KeyEquivalent::fromEvent(event);
    const unsigned commandShift = platform::CommandKeyMask | platform::ShiftKeyMask;
    if (key.modifiers == commandShift && (key.character == QLatin1Char('[') || key.character == QLatin1Char(']')))
        return false;
    return platform::Window::performKeyEquivalent(event);
}

void DocumentWindow::layoutIfNeeded()
{
    struct Marker {
        int& depth;
        explicit Marker(int& d) : depth(d) { ++depth; }
        ~Marker() { --depth; }
    } marker(performingLayout_);
    // The pending layout requests of the window's widgets, then its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout())
        layout()->activate();
}

bool DocumentWindow::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        ++performingLayout_;
        struct Unmark {
            int& depth;
            ~Unmark() { --depth; }
        } unmark{performingLayout_};
        return platform::Window::event(event);
    }
    return platform::Window::event(event);
}

bool DocumentWindow::runModalSessionForPopover(platform::Popover* popover, std::function<void()> completion)
{
    if (runningModalPopover_ || !popover || !popover->isShown())
        return false;
    platform::ViewController* content = popover->contentViewController();
    if (!content || !content->isViewLoaded() || !content->view()->window())
        return false;
    runningModalPopover_ = true;
    modalPopover_ = popover;
    modalCompletion_ = std::move(completion);
    modalFilter_ = new ModalSessionFilter(this);
    qApp->installEventFilter(modalFilter_);
    popoverClosing_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::PopoverDidCloseNotification, static_cast<void*>(popover), [this](const platform::Notification&) { endModalSession(); });
    // A popover destroyed while open never announces its close.
    popoverDestroyed_ = connect(popover, &QObject::destroyed, modalFilter_, [this] { endModalSession(); });
    return true;
}

platform::Popover* DocumentWindow::modalPopover() const { return modalPopover_.data(); }

void DocumentWindow::endModalSession()
{
    if (!runningModalPopover_)
        return;
    popoverClosing_ = {};
    disconnect(popoverDestroyed_);
    if (modalFilter_) {
        qApp->removeEventFilter(modalFilter_);
        modalFilter_->deleteLater(); // may be the context of the call that ends the session
        modalFilter_ = nullptr;
    }
    modalPopover_ = nullptr;
    runningModalPopover_ = false;
    if (std::function<void()> completion = std::exchange(modalCompletion_, {}))
        completion();
}

} // namespace velloc
