/*
 * Stacks the hidden expectations bar slot over the split view as a window's root view. The
 * constructor makes the split view controller, and loadView gives that controller's view all the
 * height the bar leaves.
 */
#include "App/DocumentContentViewController.h"

#include "App/DocumentSplitViewController.h"

#include <QVBoxLayout>

namespace velloc {

DocumentContentViewController::DocumentContentViewController()
{
    setIdentifier(QStringLiteral("DocumentContent"));
    splitViewController_ = new DocumentSplitViewController;
    addChildViewController(splitViewController_);
}

DocumentContentViewController::~DocumentContentViewController() = default;

QWidget* DocumentContentViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("DocumentContentView"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(root);
    bar->setObjectName(QStringLiteral("ExpectationsBarContainer"));
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    bar->hide();
    expectationsBarContainer_ = bar;
    layout->addWidget(bar);
    layout->addWidget(splitViewController_->view(), 1);
    return root;
}

QWidget* DocumentContentViewController::expectationsBarContainer()
{
    // Loading the view is what creates the slot, so asking for it early builds the whole view
    // first instead of returning null.
    view();
    return expectationsBarContainer_;
}

} // namespace velloc
