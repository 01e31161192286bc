#pragma once
// The root view controller of a database window (its content view
// controller): the expectations bar above, the window's split view
// (DocumentSplitViewController: perspective bar, sidebar, content,
// inspector) below. The expectations bar comes later; its slot is kept,
// empty and hidden.

#include "PlatformUI/ViewController.h"

#include <QPointer>

namespace velloc {

class DocumentSplitViewController;

class DocumentContentViewController : public platform::ViewController {
public:
    DocumentContentViewController();
    ~DocumentContentViewController() override;

    // Made with the controller; owned as its child.
    DocumentSplitViewController* splitViewController() const { return splitViewController_; }
    // None until the expectations bar exists.
    platform::ViewController* expectationsBarViewController() const { return nullptr; }
    // Where the expectations bar goes (empty and hidden for now).
    QWidget* expectationsBarContainer();

    QString responderName() const override { return QStringLiteral("DocumentContentViewController"); }

protected:
    QWidget* loadView() override;

private:
    DocumentSplitViewController* splitViewController_ = nullptr;
    QPointer<QWidget> expectationsBarContainer_;
};

} // namespace velloc
