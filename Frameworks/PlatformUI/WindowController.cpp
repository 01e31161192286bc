/*
 * Ties one window to its controller and, when there is one, to a document. window() makes the
 * window on first demand, and adoptWindow links it to the controller, the content view and the
 * document's title; setWindow and the destructor cut the links again. A close the user asks for
 * takes two steps: windowShouldClose passes the question to the document and answers through a
 * reply, then windowWillClose closes the document or takes the controller out of it.
 */
#include "PlatformUI/WindowController.h"

#include "PlatformUI/Document.h"
#include "PlatformUI/ViewController.h"

namespace platform {

WindowController::WindowController(Window* window, QObject* parent) : QObject(parent)
{
    if (window)
        adoptWindow(window);
}

WindowController::~WindowController()
{
    if (document_)
        document_->forgetWindowController(this);
    contentViewController_.reset();
    // window_ and the delegate link are cleared before hide(), so what the window does on its way
    // out no longer reaches a controller that is half destroyed.
    if (window_) {
        Window* window = window_;
        window_ = nullptr;
        if (window->delegate() == this)
            window->setDelegate(nullptr);
        window->setWindowController(nullptr);
        window->hide();
        window->deleteLater();
    }
}

Window* WindowController::window()
{
    // loading_ stops a second load when windowWillLoad or makeWindow calls window() itself: the
    // inner call gets null. By windowDidLoad the window is adopted, so there it returns the new
    // one.
    if (!window_ && !loading_) {
        loading_ = true;
        windowWillLoad();
        adoptWindow(makeWindow());
        windowDidLoad();
        loading_ = false;
    }
    return window_;
}

void WindowController::setWindow(Window* window)
{
    if (window == window_)
        return;
    // The old window is let go, not deleted. After setWindow(nullptr) the next window() call makes
    // a new one.
    if (window_) {
        if (window_->delegate() == this)
            window_->setDelegate(nullptr);
        window_->setWindowController(nullptr);
    }
    window_ = nullptr;
    if (window)
        adoptWindow(window);
}

Window* WindowController::makeWindow() { return new Window; }

void WindowController::adoptWindow(Window* window)
{
    window_ = window;
    if (!window)
        return;
    window->setWindowController(this);
    window->setDelegate(this);
    if (contentViewController_)
        window->setContentView(contentViewController_->view());
    if (document_)
        synchronizeWindowTitleWithDocumentName();
}

Document* WindowController::document() const { return document_; }

void WindowController::setDocument(Document* document)
{
    document_ = document;
    if (window_ && document)
        synchronizeWindowTitleWithDocumentName();
}

void WindowController::setContentViewController(ViewController* controller)
{
    // The old controller is kept until the window has swapped its content, so its view is never
    // shown after its controller is gone.
    std::unique_ptr<ViewController> old = std::move(contentViewController_);
    contentViewController_.reset(controller);
    if (window_)
        window_->setContentView(controller ? controller->view() : nullptr);
    old.reset();
}

void WindowController::showWindow(QObject* sender)
{
    if (Window* w = window())
        w->makeKeyAndOrderFront(sender);
}

void WindowController::close()
{
    if (window_)
        window_->close();
}

void WindowController::synchronizeWindowTitleWithDocumentName()
{
    if (document_ && window_)
        window_->setTitle(windowTitleForDocumentDisplayName(document_->displayName()));
}

void WindowController::encodeRestorableState(RestorationCoder& coder) const
{
    if (window_)
        coder.encodeRect(QStringLiteral("frame"), window_->frame());
}

void WindowController::restoreState(const RestorationCoder& coder)
{
    const QRect frame = coder.decodeRect(QStringLiteral("frame"));
    if (window_ && frame.width() > 0 && frame.height() > 0)
        window_->setFrame(frame, false);
}

void WindowController::invalidateRestorableState()
{
    if (window_)
        window_->invalidateRestorableState();
}

void WindowController::windowShouldClose(Window*, std::function<void(bool)> reply)
{
    if (!document_) {
        reply(true);
        return;
    }
    QPointer<Document> document(document_);
    // With two controllers and shouldCloseDocument_ false this is false, so a yes closes only this
    // window; for a document's sole controller it is true, and a yes closes the document.
    const bool closesDocument = shouldCloseDocument_ || document->windowControllers().size() == 1;
    document->shouldCloseWindowController(this, [document, closesDocument, reply](Document*, bool shouldClose) {
        if (shouldClose && closesDocument && document) {
            // Closing the document closes its windows, this one included.
            document->close();
            reply(false);
            return;
        }
        reply(shouldClose);
    });
}

void WindowController::windowWillClose(Window*)
{
    if (!document_)
        return;
    QPointer<Document> document(document_);
    if (shouldCloseDocument_) {
        document->close();
        return;
    }
    // Only this window goes and the document stays open. Deletion is deferred because the window
    // is still in the middle of calling its delegate.
    document->removeWindowController(this);
    // A document's controller lives as long as it belongs to the document.
    deleteLater();
}

UndoManager* WindowController::windowWillReturnUndoManager(Window*)
{
    return document_ ? document_->undoManager() : nullptr;
}

} // namespace platform
