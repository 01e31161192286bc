// The database window of the shell shows the database's projects with their
// actions in the outline, and follows edits of the database.

#include "AppTestSupport.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/ContentTableView/VLIOutlineViewControllerPlainProjects.h"
#include "App/SidebarViewController.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "App/ContentTableView/VLIOutlineViewDisclosureButton.h"
#include "App/ContentTableView/VLIStatusCircleButton.h"
#include "BKDataTypes/BKTreeNode.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

namespace apptest {
namespace {

// Writes a small database, opens it in a document window and compares the outline's rows, cells
// and buttons with the model behind them. The single test carries its state forward: the file is
// filled through a store of its own, the document then opens it, and an edit through the
// document's context has to appear in the outline already on screen. It ends with a second
// controller that is given no database directly and has to get it from its document.
class DocumentWindowOutline : public AppFixture {};

// Rows as "name" lines, two spaces a level.
std::string outlineRows(const VLIOutlineView& outline)
{
    QStringList lines;
    for (int row = 0; row < outline.numberOfRows(); ++row) {
        const BKTreeNode* node = VLIOutlineView::nodeForItem(outline.itemAtRow(row));
        auto* object = node->modelObject();
        // A row one level down gets two spaces, so Draft under Launch reads "  Draft". One string
        // thus checks names, order and nesting together.
        lines << QString(outline.levelForRow(row) * 2, QLatin1Char(' ')) + (object ? object->valueForKey(QStringLiteral("name")).toString() : QString());
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DocumentWindowOutline, ShowsTheProjectsOfTheDatabaseWithTheirActions)
{
    ASSERT_TRUE(SeedDatabase::createDefaultDatabase());
    {
        // A folder with a project, besides the seed's Miscellaneous.
        VLMXMLDataStore store;
        // This attaches to an existing file, so the default database has to be created first.
        ASSERT_TRUE(store.attachToExistingFileAtAbsoluteURL(defaultPath(), false, nullptr, nullptr));
        VLMEditingContext* context = store.editingContext();
        auto* folder = static_cast<VLMFolder*>(context->insertNewObjectForEntityForName(VLMFolderEntityName));
        folder->setName(QStringLiteral("Work"));
        // Ranked after what is already there, in keeping with the rows expected below, where
        // Launch follows Miscellaneous.
        folder->setRank(context->rankAfterLastChild(nullptr, VLMFolderEntityName));
        VLMProjectInfo* launch = VLMProjectInfo::addProjectAtEndOfFolder(folder, context);
        launch->task()->setName(QStringLiteral("Launch"));
        VLMTask::createActionInParent(launch->task(), context)->setName(QStringLiteral("Draft"));
        VLMTask::createActionInParent(launch->task(), context)->setName(QStringLiteral("Ship"));
        // Comes before the save so that the inserts and names above have been processed when the
        // transaction is written.
        context->processPendingChanges();
        ASSERT_TRUE(store.saveTransaction(nullptr));
        // This store is finished with the file before the document opens the same path.
        store.documentClosed();
    }
    Document* document = open(defaultPath());
    ASSERT_TRUE(document);
    if (document->documentWindowControllers().isEmpty())
        document->makeWindowControllers();
    DocumentWindowController* controller = document->documentWindowControllers().value(0);
    ASSERT_TRUE(controller);
    // What the document gives its windows once it is a DocumentWindowDatabase.
    controller->setDatabase(document->editingContext(), document->dataStore());
    controller->showWindow(nullptr);
    // The switch comes before the center controller is asked for its outline, since the
    // perspective decides what the center shows.
    ASSERT_TRUE(controller->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierProjects, false));
    ASSERT_TRUE(controller->centerContentViewController());
    VLIOutlineView* outline = controller->centerContentViewController()->outlineView();
    ASSERT_TRUE(outline);
    platform::RunLoop::runFor(0);
    // The folder Work has no row of its own: the outline lists projects and their actions, and
    // Launch stands at the top level.
    EXPECT_EQ(outlineRows(*outline), "Miscellaneous\nLaunch\n  Draft\n  Ship");
    EXPECT_TRUE(outline->isVisible());
    // Counting guards against an enumeration that visits too few rows. A failed assertion in the
    // lambda leaves only that call, before its row is counted, so the total would also fall short
    // of 4.
    int cells = 0;
    outline->enumerateAvailableRowViews([&](platform::TableRowView* rowView, int row) {
        auto* cell = qobject_cast<VLIPlainTitleTableCellView*>(rowView->cellView());
        ASSERT_TRUE(cell);
        const BKTreeNode* node = VLIOutlineView::nodeForItem(outline->itemAtRow(row));
        EXPECT_EQ(cell->title(), node->modelObject()->valueForKey(QStringLiteral("name")).toString());
        // Every row of an action or a project, its own action included, has its status circle.
        auto* circle = cell->findChild<VLIStatusCircleButton*>(QStringLiteral("statusCircle"));
        ASSERT_TRUE(circle && circle->isVisible()) << cell->title().toStdString();
        EXPECT_TRUE(circle->task()) << cell->title().toStdString();
        ++cells;
    });
    EXPECT_EQ(cells, 4);

    // An edit of the database reaches the window before its next paint.
    auto* tree = dynamic_cast<VLMProjectsContentTreeController*>(controller->centerContentViewController()->treeController());
    ASSERT_TRUE(tree);
    // Child 0 is Miscellaneous, the first row in the text compared above.
    VLMTask* misc = dynamic_cast<VLMTask*>(tree->rootNode()->childNodeAtIndex(0)->modelObject());
    ASSERT_TRUE(misc);
    document->undoManager()->beginUndoGrouping();
    VLMTask::createActionInParent(misc, document->editingContext())->setName(QStringLiteral("Call the bank"));
    document->undoManager()->endUndoGrouping();
    document->editingContext()->processPendingChanges();
    // Only the display blocks run here, with no turn of the run loop, so the new row has to arrive
    // through them.
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(outlineRows(*outline), "Miscellaneous\n  Call the bank\nLaunch\n  Draft\n  Ship");
    // The project that got its first action shows its disclosure button.
    auto* button = qobject_cast<VLIOutlineViewDisclosureButton*>(outline->rowViewAtRow(0, true)->disclosureButton());
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->cell().expandedImage().isNull());
    EXPECT_FALSE(button->isForceHidden());

    // A document that answers for its database gives it to the window itself.
    struct DatabaseDocument : platform::Document, DocumentWindowDatabase {
        // Forwards to the real document and owns nothing, so real has to be set before a
        // controller asks for the context or the store.
        velloc::Document* real = nullptr;
        VLMEditingContext* editingContext() const override { return real->editingContext(); }
        VLMXMLDataStore* dataStore() const override { return real->dataStore(); }
    } answering;
    answering.real = document;
    // Declared after answering and so destroyed before it; the document outlives the controller
    // that points to it.
    DocumentWindowController second;
    second.setDocument(&answering);
    // Asking for the window comes after the document is set. The sidebar checked next exists
    // without any call to setDatabase() on this controller.
    second.window();
    EXPECT_TRUE(second.sidebarViewController());
    // Taking the document away has to remove the sidebar too, so it doesn't stay behind on a
    // database the window no longer has.
    second.setDocument(nullptr);
    EXPECT_FALSE(second.sidebarViewController());
}

} // namespace
} // namespace apptest
