#pragma once
// Window controllers: own one window (made on first use), are its delegate and
// stand after it in the responder chain, before their document. They keep the
// window's title in step with the document, show and close it, and encode and
// restore the window's restorable state.

#include "PlatformUI/Responder.h"
#include "PlatformUI/RestorationCoder.h"
#include "PlatformUI/Window.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace platform {

class Document;
class ViewController;

class WindowController : public QObject, public Responder, public WindowDelegate {
    Q_OBJECT
public:
    // With a window, the controller takes it; without, it makes one when first asked.
    explicit WindowController(Window* window = nullptr, QObject* parent = nullptr);
    ~WindowController() override;

    Window* window();
    bool isWindowLoaded() const { return window_ != nullptr; }
    void setWindow(Window* window);

    Document* document() const;
    // Called by the document as it adds or removes the controller.
    virtual void setDocument(Document* document);
    // Whether closing this controller's window closes the document.
    bool shouldCloseDocument() const { return shouldCloseDocument_; }
    void setShouldCloseDocument(bool value) { shouldCloseDocument_ = value; }

    ViewController* contentViewController() const { return contentViewController_.get(); }
    // Takes the controller; its view becomes the window's content.
    void setContentViewController(ViewController* controller);

    // Shows the window in front and makes it key. An action ("showWindow:").
    virtual void showWindow(QObject* sender);
    // Closes the window (without asking), and leaves the document.
    void close();

    virtual QString windowTitleForDocumentDisplayName(const QString& displayName) const { return displayName; }
    virtual void synchronizeWindowTitleWithDocumentName();

    // Restorable state: what the controller keeps of its window between launches.
    virtual void encodeRestorableState(RestorationCoder& coder) const;
    virtual void restoreState(const RestorationCoder& coder);
    void invalidateRestorableState();

    // WindowDelegate: asks the document before the window closes.
    void windowShouldClose(Window* window, std::function<void(bool)> reply) override;
    void windowWillClose(Window* window) override;
    UndoManager* windowWillReturnUndoManager(Window* window) override;

    QString responderName() const override { return QStringLiteral("WindowController"); }

protected:
    // Makes the window; the default is a plain Window.
    virtual Window* makeWindow();
    virtual void windowWillLoad() {}
    virtual void windowDidLoad() {}

private:
    void adoptWindow(Window* window);

    QPointer<Window> window_;
    QPointer<Document> document_;
    std::unique_ptr<ViewController> contentViewController_;
    bool shouldCloseDocument_ = false;
    bool loading_ = false;
};

} // namespace platform
