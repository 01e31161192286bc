#pragma once
// The content pane tests' fixture: the model tests' small database
// (TreesTestSupport.h) shown by a perspective's real content pane in a shown
// window (offscreen), with a sidebar tab controller over a real tab tree
// where the perspective has one. Rows read back as indented names.

#include "../../VellocModel/Trees/TreesTestSupport.h"
#include "App/ContentControllers/ContentViewControllers.h"
#include "App/ContentControllers/VLIContentOutlineViewController.h"
#include "App/DocumentWindowController.h"
#include "App/Tabs/SidebarTabViewController.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace velloc::test {

// A sidebar tab controller over a tab tree, as the tree tabs are.
class TestSidebarTab : public SidebarTabViewController {
public:
    TestSidebarTab(const QString& identifier, std::unique_ptr<VLMTabTreeController> tree)
        : SidebarTabViewController(nullptr, nullptr), identifier_(identifier), tree_(std::move(tree))
    {
    }
    QString identifier() const override { return identifier_; }
    VLMAppAreaIdentifier appAreaIdentifier() const override { return VLMAppAreaIdentifier::Projects; }
    VLMTabTreeController* treeController() const override { return tree_.get(); }

private:
    QString identifier_;
    std::unique_ptr<VLMTabTreeController> tree_;
};

class ContentPaneTest : public ::testing::Test, public treetest::Database {
protected:
    void SetUp() override
    {
        // Undo groups by event, as in the application.
        undo.setGroupsByEvent(true);
        windowController_ = std::make_unique<DocumentWindowController>();
        windowController_->setDatabase(&context, nullptr);
        window_ = std::make_unique<platform::Window>();
        window_->resize(500, 700);
        auto* central = new QWidget;
        layout_ = new QVBoxLayout(central);
        layout_->setContentsMargins(0, 0, 0, 0);
        window_->setCentralWidget(central);
        window_->show();
    }
    void TearDown() override
    {
        pane_.reset();
        sidebar_.reset();
        window_.reset();
        windowController_.reset();
        platform::RunLoop::runFor(0);
    }

    VLMPerspectiveProtocol* perspective(const QString& identifier)
    {
        return VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&context)->builtinPerspectiveForIdentifier(identifier);
    }

    // The sidebar tree the perspective's tab shows (none for the Inbox and
    // the panes that are not available yet).
    std::unique_ptr<VLMTabTreeController> tabTreeFor(const QString& identifier)
    {
        if (identifier == VLMSidebarTabIdentifierProjects)
            return std::make_unique<VLMProjectsTabTreeController>(&context, nullptr, nullptr);
        if (identifier == VLMSidebarTabIdentifierTags)
            return std::make_unique<VLMTagsTabTreeController>(&context, nullptr, nullptr);
        if (identifier == VLMSidebarTabIdentifierFlaggedItems)
            return std::make_unique<VLMFlaggedItemsTabTreeController>(&context, nullptr, nullptr);
        return nullptr;
    }

    // Makes the perspective's pane as the sidebar tab does, shows it in the
    // window, makes it current and binds it to its sidebar tab.
    ContentViewController* show(const QString& identifier)
    {
        pane_.reset();
        sidebar_.reset();
        if (auto tree = tabTreeFor(identifier))
            sidebar_ = std::make_unique<TestSidebarTab>(identifier, std::move(tree));
        pane_ = makeBuiltinContentViewController(identifier, windowController_.get(), sidebar_.get(),
                                                 perspective(identifier));
        if (!pane_)
            return nullptr;
        pane_->prepareDefaultState();
        pane_->restorePersistentState();
        // What the content wrapper does when it installs a pane.
        layout_->addWidget(pane_->view());
        pane_->view()->show();
        pane_->becomeCurrentContentViewController();
        pane_->bindContentToAssociatedSidebarTabViewController(sidebar_.get(), {});
        display();
        return pane_.get();
    }

    VLMTabTreeController* tab() const { return sidebar_ ? sidebar_->treeController() : nullptr; }

    // Selects the rows of the objects in the sidebar, as a click there does.
    void selectInSidebar(const std::vector<platform::KeyValueObservable*>& objects)
    {
        std::vector<BKTreeNode*> nodes;
        for (platform::KeyValueObservable* object : objects) {
            BKTreeNode* node = tab()->nodeForObject(object, BKTreeNodeLookupLoadingPath);
            ASSERT_NE(node, nullptr) << "the sidebar shows the object";
            nodes.push_back(node);
        }
        tab()->setSelectedNodes(nodes);
        display();
    }

    // Lets the model announce its changes, then runs what waits for the next display.
    void display()
    {
        context.processPendingChanges();
        platform::RunLoop::performDisplayIfNeededBlocks();
        if (pane_ && pane_->outlineView())
            pane_->outlineView()->finishAnimations();
    }

    VLIOutlineView* outline() const { return pane_->outlineView(); }

    // The outline's rows: two spaces a level, each row's name.
    std::string rows() const
    {
        QStringList lines;
        for (int row = 0; row < outline()->numberOfRows(); ++row) {
            auto* node = VLIOutlineView::nodeForItem(outline()->itemAtRow(row));
            lines << QString(outline()->levelForRow(row) * 2, QLatin1Char(' ')) + treetest::rowName(node);
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    BKTreeNode* contentNode(platform::KeyValueObservable* object) const
    {
        return pane_->treeController()->nodeForObject(object, BKTreeNodeLookupLoadingPath);
    }

    std::unique_ptr<DocumentWindowController> windowController_;
    std::unique_ptr<platform::Window> window_;
    QVBoxLayout* layout_ = nullptr;
    std::unique_ptr<TestSidebarTab> sidebar_;
    std::unique_ptr<ContentViewController> pane_;
};

inline std::string lines(std::initializer_list<const char*> list) { return treetest::rows(list).toStdString(); }

} // namespace velloc::test
