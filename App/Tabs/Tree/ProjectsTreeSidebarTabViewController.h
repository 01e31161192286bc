#pragma once
// The Projects tab: folders and projects in outline order, with the Inbox
// row on top. The Inbox row uses the project cell; the add-item button shows
// the menu of new projects and folders.

#include "App/Tabs/Tree/TreeSidebarTabViewController.h"

namespace velloc {

class ProjectsTreeSidebarTabViewController : public OutlineTreeSidebarTabViewController {
public:
    using OutlineTreeSidebarTabViewController::OutlineTreeSidebarTabViewController;
    ~ProjectsTreeSidebarTabViewController() override;

    QString identifier() const override;
    VLMAppAreaIdentifier appAreaIdentifier() const override;
    // The Inbox row: "VLMProjectInfo"; otherwise the class name.
    QString cellIdentifierForRepresentedObject(platform::KeyValueObservable* object) override;

protected:
    std::unique_ptr<VLMTabTreeController> newTreeController() override;
};

} // namespace velloc
