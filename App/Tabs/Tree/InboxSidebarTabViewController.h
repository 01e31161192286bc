#pragma once
// The Inbox tab: no sidebar content (an empty view), so the window keeps
// the focus in the content pane. Its tree, a Projects tab tree made on first
// use, is what it answers to those who ask for the tab's tree.

#include "App/Tabs/SidebarTabViewController.h"

#include <memory>

class VLMProjectsTabTreeController;

namespace velloc {

class DocumentWindowController;

class InboxSidebarTabViewController : public SidebarTabViewController {
public:
    InboxSidebarTabViewController(SidebarTab* owner, VLMXMLDataStore* store);
    ~InboxSidebarTabViewController() override;

    QString identifier() const override;
    VLMAppAreaIdentifier appAreaIdentifier() const override;
    bool hasSidebarContent() const override { return false; }
    VLMTabTreeController* treeController() const override;
    void invalidate() override;

protected:
    QWidget* loadView() override;

private:
    mutable std::unique_ptr<VLMProjectsTabTreeController> tree_;
};

} // namespace velloc
