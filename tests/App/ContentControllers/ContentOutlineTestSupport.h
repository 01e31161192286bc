/*
 * Puts a content tree and its outline view into a live window so that tests can drive rows, keys
 * and commands and read back what shows. SetUp makes the controller, its outline and then the
 * tree, and joins them with setTreeController. The helpers act on the tree, the outline or the
 * controller, and those that change something end in display(), which lets queued work reach the
 * rows. Model objects are turned into rows through node() and row(). A derived fixture can swap
 * the controller or the tree by overriding makeController() or makeTree(), which SetUp calls.
 */
#pragma once
// The content outline tests' fixture: the tree tests' small database shown by
// a Projects content tree in the content outline a VLIContentOutlineViewController
// makes, in a shown window (offscreen), with the Projects perspective's
// built-in settings. The controller counts its reloads and the rows it measures.

#include "../../VellocModel/Trees/TreesTestSupport.h"

#include "App/ContentControllers/VLIContentOutlineViewController.h"
#include "App/ContentTableView/VLIActionProxyCellView.h"
#include "App/ContentTableView/VLIContentTableRowView.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/TestSupport.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspectiveSettings.h"
#include "VellocModel/Trees/VLMCollation.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMSortingOptions.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace velloc::test {

// Both overrides add to a counter and then hand on to the base class, so the outline behaves as it
// would without counting. The counters run on from construction, reloads during SetUp included, so
// a test compares two readings or sets them to zero first.
class CountingContentOutlineController : public VLIContentOutlineViewController {
public:
    void outlineViewDidReloadData(VLIOutlineView* outlineView) override
    {
        ++reloads;
        VLIContentOutlineViewController::outlineViewDidReloadData(outlineView);
    }
    double outlineViewHeightOfRowByItem(platform::OutlineView* view, platform::OutlineItem item) override
    {
        ++heightRequests;
        return VLIContentOutlineViewController::outlineViewHeightOfRowByItem(view, item);
    }
    int reloads = 0;
    int heightRequests = 0; // rows measured
};

// Counts a notification and remembers the last object it came with.
struct NotificationCounter {
    // The handler captures this, so a counter has to stay at one address while it observes. count
    // and object are declared before token and so have their starting values before the observer
    // is added.
    explicit NotificationCounter(const QString& name)
        : token(platform::NotificationCenter::defaultCenter().addObserver(name, nullptr,
                                                                          [this](const platform::Notification& n) {
                                                                              ++count;
                                                                              object = n.object;
                                                                          }))
    {
    }
    int count = 0;
    // Kept as a bare address to compare with; it does not keep the object alive.
    const void* object = nullptr;
    platform::ObservationToken token;
};

// The count belongs to the shared application and this fixture does not reset it, so compare a
// reading before an action with one after it.
inline int beeps() { return platform::Application::shared()->beepCount(); }

inline std::shared_ptr<const VLMPerspectiveSettingsProtocol> builtinSettings(const QString& identifier)
{
    // The identifier must be one that has default settings, since the result is dereferenced to
    // make the copy.
    return std::make_shared<VLMBuiltinPerspectiveSettings>(*VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(identifier));
}

class ContentOutlineTest : public ::testing::Test, public treetest::Database {
protected:
    virtual std::unique_ptr<VLIContentOutlineViewController> makeController()
    {
        return std::make_unique<CountingContentOutlineController>();
    }
    virtual std::unique_ptr<VLMProjectsContentTreeController> makeTree()
    {
        return std::make_unique<VLMProjectsContentTreeController>(&context, nullptr, nullptr);
    }
    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(500, 700);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        controller_ = makeController();
        controller_->setPerspectiveSettings(builtinSettings(VLMSidebarTabIdentifierProjects));
        outline_ = controller_->makeOutlineView();
        // Adding the outline to the layout makes the window its Qt parent, so outline_ is a plain
        // pointer that dies with window_.
        layout->addWidget(outline_);
        window_->show();
        window_->activateWindow();
        // A failure here leaves SetUp at once, before there is a tree. The controller already
        // exists by then, which TearDown needs for its call to invalidate().
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        tree_ = makeTree();
        tree_->setActionFilter(VLMActionFilterRemaining);
        tree_->setSourceObjects(VLMFolderChildSections(&context, nullptr));
        controller_->setTreeController(tree_.get());
        display();
    }
    void TearDown() override
    {
        VLIContentOutlineViewController::setNoteWriterForTesting({});
        // The controller goes first, while the tree and the window still exist: it was handed a
        // bare pointer to the tree, and its outline belongs to the window. The run loop turn at
        // the end lets work queued by the teardown run before the next test starts.
        controller_->invalidate();
        controller_.reset();
        tree_.reset();
        window_.reset();
        platform::RunLoop::runFor(0);
    }
    // The next turns: the context's changes reach the tree, then the display.
    void display()
    {
        // One turn can cause the next, as events may change the model and announced changes may
        // queue more events. Several turns let such a chain settle before the display blocks run.
        for (int turn = 0; turn < 3; ++turn) {
            platform::test::runEventLoop();
            context.processPendingChanges();
        }
        platform::RunLoop::performDisplayIfNeededBlocks();
        outline_->finishAnimations();
    }
    // Valid while makeController() returns a CountingContentOutlineController; a fixture that
    // makes another kind must not call this.
    int reloads() const { return static_cast<CountingContentOutlineController*>(controller_.get())->reloads; }
    // A project's row stands for its own action.
    BKTreeNode* node(TDOObject* object) const
    {
        // The result is null when neither the object nor, for a project, its task has a node.
        if (BKTreeNode* found = tree_->nodeForObject(object, BKTreeNodeLookupLoadingPath))
            return found;
        auto* project = dynamic_cast<VLMProjectInfo*>(object);
        return project ? tree_->nodeForObject(project->task(), BKTreeNodeLookupLoadingPath) : nullptr;
    }
    // Groups the projects under their folders' rows.
    void collateByFolder(bool on)
    {
        // Null selects no collation. The assertions below return from this helper alone, so the
        // calling test runs on after a failure here.
        const VLMTreeDescription* folder = nullptr;
        if (on)
            folder = VLMTreeDescription::firstWithIdentifier(tree_->availableCollationDescriptions(), VLMCollationIdentifierFolder);
        ASSERT_TRUE(!on || folder);
        ASSERT_TRUE(tree_->setSelectedCollationDescription(folder));
        display();
        expandAll();
    }
    // The row of a collation marker by its name ("Work").
    int markerRow(const QString& name) const
    {
        for (int r = 0; r < outline_->numberOfRows(); ++r)
            if (auto* marker = dynamic_cast<VLMCollationMarker*>(VLIOutlineView::nodeForItem(outline_->itemAtRow(r))->representedObject()))
                if (marker->hierarchicalName() == name)
                    return r;
        return -1;
    }
    int row(TDOObject* object) const { return outline_->rowForItem(node(object)); }
    void select(std::initializer_list<TDOObject*> objects)
    {
        std::vector<BKTreeNode*> nodes;
        for (TDOObject* object : objects)
            nodes.push_back(node(object));
        tree_->setSelectedNodes(nodes);
        display();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        outline_->setFocus();
        QTest::keyClick(outline_, k, modifiers);
        display();
    }
    void command(const char* selector)
    {
        controller_->performAction(QString::fromLatin1(selector), nullptr);
        display();
    }
    bool enabled(const char* selector)
    {
        platform::MenuItem item(QStringLiteral("Item"), QString::fromLatin1(selector));
        return controller_->validateMenuItem(&item);
    }
    // Expands every row, so each object of the database has one.
    void expandAll()
    {
        // Expanding a row can reveal rows that were not there when the indexes were gathered, so
        // each pass starts again from the rows now shown.
        for (int pass = 0; pass < 6; ++pass) {
            platform::IndexSet rows;
            for (int r = 0; r < outline_->numberOfRows(); ++r)
                rows.insert(r);
            controller_->expandItemsAtIndexes(rows, true);
            display();
        }
    }
    // The rows, two spaces a level (for failure messages).
    std::string rows() const
    {
        QStringList lines;
        // A row at level 2 gets four spaces before its name.
        for (int r = 0; r < outline_->numberOfRows(); ++r)
            lines << QString(outline_->levelForRow(r) * 2, QLatin1Char(' '))
                    + treetest::rowName(VLIOutlineView::nodeForItem(outline_->itemAtRow(r)));
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    QString identifierOfCell(TDOObject* object) const
    {
        auto* cell = outline_->viewAtRow(row(object), true);
        return cell ? cell->identifier() : QString();
    }

    std::unique_ptr<QWidget> window_;
    VLIOutlineView* outline_ = nullptr;
    std::unique_ptr<VLMProjectsContentTreeController> tree_;
    std::unique_ptr<VLIContentOutlineViewController> controller_;
};

} // namespace velloc::test
