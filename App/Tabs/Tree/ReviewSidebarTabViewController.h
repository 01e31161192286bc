#pragma once
// The Review tab: the projects to review. Exactly one row is selected at a
// time (no multiple and no empty selection); project rows use the review
// cell (the review-needed image, the reviewed colour).

#include "App/Tabs/Tree/TreeSidebarTabViewController.h"

namespace velloc {

class ReviewSidebarTabViewController : public OutlineTreeSidebarTabViewController {
public:
    using OutlineTreeSidebarTabViewController::OutlineTreeSidebarTabViewController;
    ~ReviewSidebarTabViewController() override;

    QString identifier() const override;
    VLMAppAreaIdentifier appAreaIdentifier() const override;
    // A project: "Review"; otherwise the class name.
    QString cellIdentifierForRepresentedObject(platform::KeyValueObservable* object) override;
    // The tree's clean-up (reviewed projects leave the list).
    void performCleanup() override;
    // After the tree selected the next project: scrolls it into view unless
    // it is fully visible already (the last visible row counts as not).
    void scrollSelectionToVisible();

protected:
    std::unique_ptr<VLMTabTreeController> newTreeController() override;
    void outlineDidLoad() override;
};

} // namespace velloc
