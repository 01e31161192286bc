#pragma once
// View controllers: a view made on first use (loadView / viewDidLoad), child
// controllers, a title, an identifier and a represented object. A controller
// stands in the responder chain right after its view.

#include "PlatformUI/Responder.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>

namespace platform {

class Window;

class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;

    QWidget* view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Takes the view (before it is first asked for).
    void setView(QWidget* view);
    Window* window() const;

    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    QString identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }
    QVariant representedObject() const { return representedObject_; }
    virtual void setRepresentedObject(const QVariant& object) { representedObject_ = object; }

    ViewController* parentViewController() const { return parent_; }
    QList<ViewController*> childViewControllers() const;
    // The parent owns its children.
    void addChildViewController(ViewController* child);
    void insertChildViewController(ViewController* child, int index);
    // Gives the child back to the caller.
    void removeFromParentViewController();

    // The widget that should take the focus when the controller's pane is entered.
    QWidget* initialFirstResponder() const { return initialFirstResponder_; }
    void setInitialFirstResponder(QWidget* widget) { initialFirstResponder_ = widget; }

    QString responderName() const override { return QStringLiteral("ViewController"); }

protected:
    // Makes the view; the default is an empty widget.
    virtual QWidget* loadView();
    virtual void viewDidLoad() {}

private:
    void adoptView(QWidget* view);

    QPointer<QWidget> view_;
    bool loading_ = false;
    QString title_;
    QString identifier_;
    QVariant representedObject_;
    ViewController* parent_ = nullptr;
    std::vector<std::unique_ptr<ViewController>> children_;
    QPointer<QWidget> initialFirstResponder_;
};

} // namespace platform
