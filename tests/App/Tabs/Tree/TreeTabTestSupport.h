/*
 * Puts known objects into the sidebar fixture's database and turns what a tree tab's outline
 * displays into plain rows that a test can compare. The fixture registers the controller
 * factories, inserts its objects and then makes the sidebar, in that order, so the sidebar starts
 * with both in place. A test calls showTab(), which hosts the controller's view and flushes
 * pending display work, and passes the controller to rowsOf() to read levels, titles and cells.
 * Display work stays pending until display() runs, so a test that changes data flushes again
 * before reading rows.
 */
#pragma once
// The tree tabs' tests: the sidebar fixture's window and sidebar, with the
// real tree tab controllers registered for Inbox, Projects, Tags, Flagged and
// Review (the content panes stay the fixture's small ones), a few more
// objects in the database (names the seed does not use), and the active tab's view shown in a window of
// its own so that its outline makes its rows.

#include "../SidebarTestSupport.h"

#include "App/Tabs/LiveFetch.h"
#include "App/Tabs/SidebarOutlineView.h"
#include "App/Tabs/SidebarTableCellView.h"
#include "App/Tabs/Tree/InboxSidebarTabViewController.h"
#include "App/Tabs/Tree/ProjectsTreeSidebarTabViewController.h"
#include "App/Tabs/Tree/ReviewSidebarTabViewController.h"
#include "App/Tabs/Tree/TagsTreeSidebarTabViewController.h"
#include "BKDataTypes/BKTreeNode.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocModel/Trees/VLMTabTreeController.h"

#include <QVBoxLayout>
#include <memory>

namespace apptest {

// T must derive from SidebarTabViewController and be constructible from the tab and the data
// store. The lambda captures nothing, so the factory can be stored for as long as the registry
// needs it.
template <class T>
SidebarTabViewControllerFactory treeTabFactory()
{
    return [](SidebarTab* owner, VLMXMLDataStore* store) -> std::unique_ptr<SidebarTabViewController> {
        return std::make_unique<T>(owner, store);
    };
}

// Pairs a real sidebar controller with the fixture's content controller under each of the five
// identifiers. SetUp() calls it before makeSidebar().
inline void registerTreeTabClasses()
{
    // One content factory serves all five registrations; the identifier it is handed tells the
    // panes apart.
    const ContentViewControllerFactory content = [](const QString& id, DocumentWindowController* window,
                                                    SidebarTabViewController* sidebar,
                                                    VLMPerspectiveProtocol* perspective) -> std::unique_ptr<ContentViewController> {
        return std::make_unique<TestContentViewController>(id, window, sidebar, perspective);
    };
    registerBuiltinPerspectiveClasses(VLMSidebarTabIdentifierInbox, treeTabFactory<InboxSidebarTabViewController>(), content);
    registerBuiltinPerspectiveClasses(VLMSidebarTabIdentifierProjects, treeTabFactory<ProjectsTreeSidebarTabViewController>(), content);
    registerBuiltinPerspectiveClasses(VLMSidebarTabIdentifierTags, treeTabFactory<TagsTreeSidebarTabViewController>(), content);
    registerBuiltinPerspectiveClasses(VLMSidebarTabIdentifierFlaggedItems, treeTabFactory<FlaggedItemsSidebarViewController>(), content);
    registerBuiltinPerspectiveClasses(VLMSidebarTabIdentifierReview, treeTabFactory<ReviewSidebarTabViewController>(), content);
}

// One row as the sidebar shows it.
struct SidebarRow {
    int level = 0;
    std::string title;
    SidebarTableCellView* cell = nullptr;
};

class TreeTabFixture : public SidebarFixture {
protected:
    void SetUp() override
    {
        SidebarFixture::SetUp();
        // A fatal assertion in the base SetUp() returns from that function alone, so without this
        // check the code below would go on to use document_ after a failed setup.
        if (HasFatalFailure())
            return;
        registerTreeTabClasses();
        // An invalid QVariant replaces whatever value an earlier test stored; TearDown() does the
        // same, so the counters setting does not leak in either direction.
        VLPreference::preferenceForKey(SidebarCountersPreferenceKey)->setObjectValue(QVariant());
        VLMEditingContext* context = document_->editingContext();
        work = findFolder(QStringLiteral("Work"));
        auto* home = static_cast<VLMFolder*>(context->insertNewObjectForEntityForName(VLMFolderEntityName));
        home->setName(QStringLiteral("Home"));
        // The null parent asks for the rank after the last top-level folder, which puts Home
        // behind the seed's folders.
        home->setRank(context->rankAfterLastChild(nullptr, VLMFolderEntityName));
        garden = VLMProjectInfo::addProjectAtEndOfFolder(home, context);
        garden->task()->setName(QStringLiteral("Garden"));
        weed = VLMTask::createActionInParent(garden->task(), context);
        weed->setName(QStringLiteral("Weed"));
        errands = makeTag(QStringLiteral("Outings"), nullptr);
        shop = makeTag(QStringLiteral("Market"), errands);
        // The task carries the child tag and not its parent, so Outings is connected to it through
        // Market alone.
        weed->addTags({shop});
        weed->setFlagged(true);
        // The inserted objects are processed as one batch before the sidebar exists, so it does
        // not start with these changes still pending.
        context->processPendingChanges();
        makeSidebar();
    }
    // Runs after a failed SetUp() too, hence the test of sidebar_. The sidebar is released before
    // host_, whose layout made the controller's view a child widget: a QWidget deletes the
    // children it still has.
    void TearDown() override
    {
        if (sidebar_)
            sidebar_->invalidate();
        sidebar_.reset();
        host_.reset();
        VLPreference::preferenceForKey(SidebarCountersPreferenceKey)->setObjectValue(QVariant());
        SidebarFixture::TearDown();
    }

    // Looks at top-level folders alone and gives null when none has the name, so work is null if
    // the seed has no such folder.
    VLMFolder* findFolder(const QString& name) const
    {
        for (VLMFolder* folder : document_->editingContext()->topLevelFolders())
            if (folder->name() == name)
                return folder;
        return nullptr;
    }
    // A null parent makes a top-level tag. The caller processes the pending changes, as SetUp()
    // does once for both of its tags.
    VLMContext* makeTag(const QString& name, VLMContext* parent)
    {
        VLMEditingContext* context = document_->editingContext();
        auto* tag = static_cast<VLMContext*>(context->insertNewObjectForEntityForName(VLMContextEntityName));
        tag->setName(name);
        tag->setRank(context->rankAfterLastChild(parent, VLMContextEntityName));
        tag->setParent(parent);
        return tag;
    }

    // Switches the sidebar to the tab and shows its view; the tab's controller.
    SidebarTabViewController* showTab(const QString& identifier)
    {
        sidebar_->switchToTabWithIdentifier(identifier);
        SidebarTab* tab = sidebar_->activeTab();
        // The switch is confirmed by reading the active tab back; null tells the test that another
        // tab, or none, is active.
        if (!tab || tab->identifier() != identifier)
            return nullptr;
        SidebarTabViewController* controller = tab->viewController();
        if (!controller)
            return nullptr;
        host_ = std::make_unique<QWidget>();
        host_->resize(320, 600);
        auto* layout = new QVBoxLayout(host_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(controller->view());
        host_->show();
        display();
        return controller;
    }
    // The cell updates can queue further display blocks, so a second pass follows them; with one
    // pass a row could be read half updated.
    static void display()
    {
        platform::RunLoop::performDisplayIfNeededBlocks();
        TableCellView::performPendingUpdates();
        platform::RunLoop::performDisplayIfNeededBlocks();
    }
    // Accepts null at either step. The downcast is unchecked, so the controller's outline has to
    // be a VLISidebarOutlineView.
    static VLISidebarOutlineView* outlineOf(SidebarTabViewController* controller)
    {
        auto* outline = controller ? controller->outlineViewController() : nullptr;
        return outline ? static_cast<VLISidebarOutlineView*>(outline->outlineView()) : nullptr;
    }
    // The rows the outline shows, with their cells.
    static std::vector<SidebarRow> rowsOf(SidebarTabViewController* controller)
    {
        std::vector<SidebarRow> rows;
        VLISidebarOutlineView* outline = outlineOf(controller);
        if (!outline)
            return rows;
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            // The cast gives null for a missing cell or one of another class, and the row then
            // gets the title "<no cell>" instead of being dropped, so indexes still match the
            // outline.
            auto* cell = qobject_cast<SidebarTableCellView*>(outline->tableCellViewAtRow(row, true));
            rows.push_back({outline->levelForRow(row), cell ? cell->titleField()->text().toStdString() : std::string("<no cell>"), cell});
        }
        return rows;
    }
    // A call such as rowTitled(rowsOf(tab), "Garden") picks this overload and fails to compile;
    // the vector has to be a named variable.
    static const SidebarRow* rowTitled(const std::vector<SidebarRow>&& rows, const std::string& title) = delete; // would dangle
    // The result points into the caller's vector and lasts until that vector changes or goes away.
    // With duplicate titles the first row wins.
    static const SidebarRow* rowTitled(const std::vector<SidebarRow>& rows, const std::string& title)
    {
        for (const SidebarRow& row : rows)
            if (row.title == title)
                return &row;
        return nullptr;
    }
    // The name the untagged row shows: its fetch's, as the window named it.
    static std::string untaggedTitle(SidebarTabViewController* tags)
    {
        // A null controller and a tree of another class both end as a null tree, and so as
        // "<unnamed>", which keeps a failed lookup from matching a row with an empty title.
        auto* tree = dynamic_cast<VLMTagsTabTreeController*>(tags ? tags->treeController() : nullptr);
        const QString name = tree ? liveFetchDisplayName(tree->untaggedTasksFetch()) : QString();
        return name.isEmpty() ? std::string("<unnamed>") : name.toStdString();
    }
    // Returns a position and not a pointer, so a temporary vector is fine here; -1 means that no
    // row has the title.
    static int rowIndexTitled(const std::vector<SidebarRow>& rows, const std::string& title)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].title == title)
                return int(i);
        return -1;
    }

    // Filled by SetUp() and null until then. Garden lies in the folder Home, Weed in Garden, and
    // Market under Outings.
    VLMFolder* work = nullptr;
    VLMProjectInfo* garden = nullptr;
    VLMTask* weed = nullptr;
    VLMContext* errands = nullptr;
    VLMContext* shop = nullptr;
    std::unique_ptr<QWidget> host_;
};

} // namespace apptest
