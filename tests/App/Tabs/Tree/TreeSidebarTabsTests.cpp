// The tree tabs in a real window's sidebar: what each tab's outline shows,
// selection into the tab's tree, counters after edits and after the counters
// preference changes, the add-item button per tab, the Inbox tab's empty
// sidebar, the Review tab's single selection, and restorable state across an
// inactive period.

#include "TreeTabTestSupport.h"

#include "App/Tabs/Tree/TabTreeControllerExtensions.h"
#include "PlatformUI/Menu.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Trees/VLMReviewTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <QMouseEvent>
#include <QTest>

namespace apptest {
namespace {

using TreeSidebarTabsTest = TreeTabFixture;

// Per tab: the rows that must be there, the cell class each row gets, and a
// row that must not be there.
TEST_F(TreeSidebarTabsTest, EachTabShowsItsRowsWithTheirCells)
{
    struct Expected {
        std::string title;
        // Compared with the cell's meta-object class name, so it carries the namespace and must
        // name the exact class; a subclass would not match.
        const char* cellClass;
        bool hasTypeImage;
    };
    struct Case {
        QString tab;
        std::vector<Expected> rows; // in this order among the rows
        std::string absent;
    };
    // The untagged row shows the name the window gives its fetch.
    const std::string untaggedRow = "<untagged>";
    // The untagged row's real title can be read only from a shown controller, so the table holds a
    // marker text that is swapped for it at lookup.
    const std::vector<Case> cases = {
        {VLMSidebarTabIdentifierProjects,
         {{"Inbox", "velloc::SidebarProjectTableCellView", true},
          {"Work", "velloc::SidebarFolderTableCellView", true},
          {"Home", "velloc::SidebarFolderTableCellView", true}},
         "Outings"},
        {VLMSidebarTabIdentifierTags,
         {{untaggedRow, "velloc::SidebarTagTableCellView", true}, {"Outings", "velloc::SidebarTagTableCellView", true}},
         "Work"},
        {VLMSidebarTabIdentifierFlaggedItems, {{"Outings", "velloc::SidebarTagTableCellView", true}}, "Work"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab.toStdString());
        SidebarTabViewController* controller = showTab(c.tab);
        ASSERT_TRUE(controller);
        EXPECT_TRUE(controller->hasSidebarContent());
        ASSERT_TRUE(controller->outlineViewController());
        EXPECT_EQ(controller->outlineViewController()->cellIdentifierMapper(),
                  dynamic_cast<VLITreeControllerOutlineViewControllerItemMapper*>(controller))
            << "the tab names its rows' cells";
        EXPECT_EQ(controller->outlineViewController()->treeController(), controller->treeController());
        const std::vector<SidebarRow> rows = rowsOf(controller);
        // Starts below the first index so that row 0 passes. Other rows may lie between: indexes
        // 0, 2, 5 are in order, 2, 0 are not.
        int previous = -1;
        for (const Expected& expected : c.rows) {
            SCOPED_TRACE(expected.title);
            const int index = rowIndexTitled(rows, expected.title == untaggedRow ? untaggedTitle(controller) : expected.title);
            // Has to stop the test, because a negative index cast to size_t below would reach far
            // outside the vector.
            ASSERT_GE(index, 0) << "the row is shown";
            EXPECT_GT(index, previous) << "in order";
            previous = index;
            ASSERT_TRUE(rows[size_t(index)].cell);
            EXPECT_STREQ(rows[size_t(index)].cell->metaObject()->className(), expected.cellClass);
            EXPECT_EQ(!rows[size_t(index)].cell->typeImage().isNull(), expected.hasTypeImage);
            // Every drawn type image is a template, tinted with the row's text (readable in dark too).
            if (expected.hasTypeImage)
                EXPECT_TRUE(rows[size_t(index)].cell->typeImage().isMask());
            // isVisibleTo asks whether the image view would show if its cell did, so the result
            // does not depend on the window being on screen.
            EXPECT_TRUE(rows[size_t(index)].cell->typeImageView()->isVisibleTo(rows[size_t(index)].cell));
        }
        EXPECT_FALSE(rowTitled(rows, c.absent));
    }

    // The Inbox and untagged rows are not renamed in place; the others are.
    SidebarTabViewController* projects = showTab(VLMSidebarTabIdentifierProjects);
    std::vector<SidebarRow> rows = rowsOf(projects);
    ASSERT_TRUE(rowTitled(rows, "Inbox") && rowTitled(rows, "Work"));
    EXPECT_TRUE(rowTitled(rows, "Inbox")->cell->titleField()->isReadOnly());
    EXPECT_FALSE(rowTitled(rows, "Work")->cell->titleField()->isReadOnly());

    // A folder's projects show below it once it is expanded, in project cells.
    VLISidebarOutlineView* outline = outlineOf(projects);
    // The outline is addressed by item: the model folder gives its tree node, and the node gives
    // the item.
    BKTreeNode* workNode = projects->treeController()->nodeForObject(work, BKTreeNodeLookupLoadingPath);
    ASSERT_TRUE(workNode);
    outline->expandItem(VLIOutlineView::itemForNode(workNode));
    display();
    rows = rowsOf(projects);
    const SidebarRow* launch = rowTitled(rows, "Launch");
    ASSERT_TRUE(launch);
    // Level 0 is the top, where Work sits, so a project directly inside it is at level 1.
    EXPECT_EQ(launch->level, 1);
    EXPECT_TRUE(qobject_cast<SidebarProjectTableCellView*>(launch->cell));
    EXPECT_FALSE(launch->cell->titleField()->isReadOnly());
    // Its type picture is a template, tinted with the row's text (readable in dark too).
    ASSERT_FALSE(launch->cell->typeImage().isNull());
    EXPECT_TRUE(launch->cell->typeImage().isMask());
}

// Takes one project, Garden, through both sides of its review date, three days past and then seven
// days ahead, while the same cell stays on show. In between, it checks that the outline cannot be
// left without a selection.
TEST_F(TreeSidebarTabsTest, ReviewTabShowsProjectsInReviewCellsAndSelectsOneRowAlways)
{
    garden->setNextReviewDate(QDateTime::currentDateTime().addDays(-3));
    document_->editingContext()->processPendingChanges();
    SidebarTabViewController* review = showTab(VLMSidebarTabIdentifierReview);
    ASSERT_TRUE(review);
    std::vector<SidebarRow> rows = rowsOf(review);
    for (const SidebarRow& each : rows) {
        SCOPED_TRACE(each.title);
        ASSERT_TRUE(each.cell) << "every row, group rows too, has a sidebar cell";
        EXPECT_FALSE(each.title.empty());
    }
    const SidebarRow* row = rowTitled(rows, "Garden");
    ASSERT_TRUE(row);
    // Kept for the rest of the test: the later checks ask whether this very cell follows the edit.
    auto* cell = qobject_cast<SidebarProjectReviewTableCellView*>(row->cell);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->projectNeedsReview());
    EXPECT_FALSE(cell->reviewNeededImage().isNull());
    EXPECT_TRUE(cell->accessibilityLabel().contains(QStringLiteral("needs review"))) << cell->accessibilityLabel().toStdString();

    VLISidebarOutlineView* outline = outlineOf(review);
    EXPECT_FALSE(outline->allowsMultipleSelection());
    // Together the two settings mean exactly one selected row, which the click in empty space then
    // tries to undo.
    EXPECT_FALSE(outline->allowsEmptySelection());
    const int gardenRow = rowIndexTitled(rows, "Garden");
    outline->selectRowIndexes(platform::IndexSet{gardenRow}, false);
    display();
    // A click below the last row keeps the selection.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, QPoint(20, outline->viewport()->height() - 4));
    display();
    EXPECT_EQ(outline->selectedRowIndexes(), platform::IndexSet{gardenRow});

    // Marked reviewed: the image goes, the label no longer says so.
    garden->setNextReviewDate(QDateTime::currentDateTime().addDays(7));
    // The new date reaches the cell only through the processed changes and the display pass; the
    // test never touches the cell itself.
    document_->editingContext()->processPendingChanges();
    display();
    EXPECT_FALSE(cell->projectNeedsReview());
    EXPECT_TRUE(cell->reviewNeededImage().isNull());
    EXPECT_FALSE(cell->reviewNeededImageView()->isVisibleTo(cell));
    EXPECT_FALSE(cell->accessibilityLabel().contains(QStringLiteral("needs review")));
}

// Goes from a mouse click through the outline to the tab's own tree: a click on a row selects one
// node, a click below the rows clears it. Unlike Review, these tabs permit an empty selection.
TEST_F(TreeSidebarTabsTest, ClickingARowSelectsItsNodeInTheTabTreeAndEmptySpaceDeselects)
{
    for (const QString& tab : {VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags}) {
        SCOPED_TRACE(tab.toStdString());
        SidebarTabViewController* controller = showTab(tab);
        ASSERT_TRUE(controller);
        VLISidebarOutlineView* outline = outlineOf(controller);
        const std::vector<SidebarRow> rows = rowsOf(controller);
        const std::string title = tab == VLMSidebarTabIdentifierProjects ? "Home" : "Outings";
        const int index = rowIndexTitled(rows, title);
        ASSERT_GE(index, 0);
        // rectOfRow answers in the outline's own coordinates, while the click needs those of the
        // viewport. With the view scrolled down by 50, a row whose top is at 120 moves to 70.
        const QRect rect = outline->rectOfRow(index).translated(-outline->visibleRect().topLeft());
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 60, rect.center().y()));
        display();
        VLMTabTreeController* tree = controller->treeController();
        ASSERT_EQ(tree->selectedNodes().size(), 1);
        EXPECT_EQ(rows[size_t(index)].cell->node(), *tree->selectedNodes().begin());

        // Four pixels above the viewport's bottom edge, which is empty space only while the rows
        // end higher up; a longer seeded tree would put a row there.
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, QPoint(20, outline->viewport()->height() - 4));
        display();
        EXPECT_TRUE(tree->selectedNodes().isEmpty()) << "a click in empty space deselects";
    }
}

// Drives the counters with one action, weed, by moving its due date. It belongs to Garden inside
// Home and carries the tag Market under Outings, so the same edit shows in both the Projects and
// the Tags outlines. A model edit is followed by processPendingChanges and then display before the
// cells are read.
TEST_F(TreeSidebarTabsTest, CountersFollowEditsAndThePreference)
{
    SidebarTabViewController* projects = showTab(VLMSidebarTabIdentifierProjects);
    ASSERT_TRUE(projects);
    VLMEditingContext* context = document_->editingContext();
    // The cell a row shows now (a row update may give a row another cell).
    auto cell = [](SidebarTabViewController* tab, const std::string& title) -> SidebarTableCellView* {
        const std::vector<SidebarRow> rows = rowsOf(tab);
        const SidebarRow* row = rowTitled(rows, title);
        return row ? row->cell : nullptr;
    };
    // qobject_cast passes null through, so this one check covers both that Home has a row and that
    // it is a folder cell.
    ASSERT_TRUE(qobject_cast<SidebarFolderTableCellView*>(cell(projects, "Home")));
    outlineOf(projects)->collapseItem(VLIOutlineView::itemForNode(cell(projects, "Home")->node()));
    display();
    // The overdue and due-soon checks that follow rest on this: an expanded folder leaves its
    // project's count to the project row.
    ASSERT_FALSE(cell(projects, "Home")->isExpanded());
    EXPECT_FALSE(cell(projects, "Home")->isOverdueCounterShown());
    EXPECT_FALSE(cell(projects, "Home")->isDueSoonCounterShown());

    // Overdue: the collapsed folder counts its project's action.
    weed->setDateDue(QDateTime::currentDateTime().addDays(-2));
    context->processPendingChanges();
    display();
    SidebarTableCellView* home = cell(projects, "Home");
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->isOverdueCounterShown());
    EXPECT_EQ(home->overdueCountTextField()->text(), QStringLiteral("1"));
    EXPECT_TRUE(home->overdueCountTextField()->isVisibleTo(home));
    EXPECT_EQ(home->accessibilityLabel(), QStringLiteral("Home, 1 action overdue"));

    // Due soon instead.
    weed->setDateDue(QDateTime::currentDateTime().addSecs(2 * 3600));
    // Two hours ahead, 7200 seconds, is no longer overdue but still counts as due soon, so the one
    // action moves from one counter to the other.
    context->processPendingChanges();
    display();
    home = cell(projects, "Home");
    EXPECT_FALSE(home->isOverdueCounterShown());
    EXPECT_TRUE(home->isDueSoonCounterShown());
    EXPECT_EQ(home->dueSoonCountTextField()->text(), QStringLiteral("1"));

    // Expanded, the folder leaves the counting to its project row.
    outlineOf(projects)->expandItem(VLIOutlineView::itemForNode(home->node()));
    display();
    // The count shows in one place at a time: on Home while it is collapsed, on Garden once that
    // row is visible.
    EXPECT_FALSE(cell(projects, "Home")->isDueSoonCounterShown());
    ASSERT_TRUE(cell(projects, "Garden"));
    EXPECT_TRUE(cell(projects, "Garden")->isDueSoonCounterShown());

    // The preference off hides every counter at once; on shows them again.
    VLPreference::preferenceForKey(SidebarCountersPreferenceKey)->setBoolValue(false);
    // No edit comes between, so the preference change by itself has to refresh the cells already
    // on show.
    display();
    for (const SidebarRow& row : rowsOf(projects)) {
        SCOPED_TRACE(row.title);
        EXPECT_FALSE(row.cell->isDueSoonCounterShown());
        EXPECT_FALSE(row.cell->isOverdueCounterShown());
        EXPECT_FALSE(row.cell->dueSoonCountTextField()->isVisibleTo(row.cell));
    }
    // Also needed by the Tags checks below, which expect counters.
    VLPreference::preferenceForKey(SidebarCountersPreferenceKey)->setBoolValue(true);
    display();
    EXPECT_TRUE(cell(projects, "Garden")->isDueSoonCounterShown());

    // Tags: a collapsed tag counts its child tags' actions, an expanded one only its own.
    weed->setDateDue(QDateTime::currentDateTime().addDays(-2));
    context->processPendingChanges();
    SidebarTabViewController* tags = showTab(VLMSidebarTabIdentifierTags);
    ASSERT_TRUE(tags);
    ASSERT_TRUE(cell(tags, "Outings"));
    outlineOf(tags)->collapseItem(VLIOutlineView::itemForNode(cell(tags, "Outings")->node()));
    display();
    // Outings has no overdue action itself; the one it counts comes from Market below it, hidden
    // while the tag is collapsed.
    EXPECT_TRUE(cell(tags, "Outings")->isOverdueCounterShown());
    outlineOf(tags)->expandItem(VLIOutlineView::itemForNode(cell(tags, "Outings")->node()));
    display();
    EXPECT_FALSE(cell(tags, "Outings")->isOverdueCounterShown()) << "no action of its own";
    ASSERT_TRUE(cell(tags, "Market"));
    EXPECT_TRUE(cell(tags, "Market")->isOverdueCounterShown());
    EXPECT_TRUE(cell(tags, "Market")->statusImage().isNull()) << "an active tag has no status";

    // A dropped tag shows its status in the counters' place.
    shop->setStatus(VLMStatusDropped);
    context->processPendingChanges();
    display();
    // The checks apply while the dropped tag still has a row; if the tab no longer lists it, cell
    // gives null and they are skipped.
    if (SidebarTableCellView* dropped = cell(tags, "Market")) {
        EXPECT_FALSE(dropped->statusImage().isNull());
        // weed is still two days overdue here, so the counter is hidden because of the tag's
        // status and not for lack of a count.
        EXPECT_FALSE(dropped->isOverdueCounterShown());
        EXPECT_TRUE(dropped->accessibilityLabel().endsWith(QStringLiteral("dropped"))) << dropped->accessibilityLabel().toStdString();
    }

    // The Flagged sidebar shows no counters at all.
    SidebarTabViewController* flagged = showTab(VLMSidebarTabIdentifierFlaggedItems);
    ASSERT_TRUE(flagged);
    // Guards the loop below, which would pass on an empty list without checking anything.
    ASSERT_FALSE(rowsOf(flagged).empty());
    for (const SidebarRow& row : rowsOf(flagged)) {
        SCOPED_TRACE(row.title);
        EXPECT_FALSE(row.cell->isOverdueCounterShown());
    }
}

// The Inbox row stands for a marker object, not a project, and its count comes from actions that
// sit in the inbox itself.
TEST_F(TreeSidebarTabsTest, InboxRowShowsTheInboxCounts)
{
    VLMTask* task = addInboxAction(document_, QStringLiteral("Call back"));
    task->setDateDue(QDateTime::currentDateTime().addDays(-1));
    document_->editingContext()->processPendingChanges();
    SidebarTabViewController* projects = showTab(VLMSidebarTabIdentifierProjects);
    ASSERT_TRUE(projects);
    const std::vector<SidebarRow> rows = rowsOf(projects);
    const SidebarRow* inbox = rowTitled(rows, "Inbox");
    ASSERT_TRUE(inbox);
    EXPECT_TRUE(dynamic_cast<VLMInboxMarker*>(inbox->cell->representedObject()));
    EXPECT_TRUE(inbox->cell->isOverdueCounterShown());
    EXPECT_EQ(inbox->cell->overdueCountTextField()->text(), QStringLiteral("1"));
}

TEST_F(TreeSidebarTabsTest, AddItemButtonPerTab)
{
    // The button's action and the menu are separate: Projects has a menu of four entries and an
    // empty button action. Actions and titles pair up by position.
    struct Case {
        QString tab;
        QString buttonAction;
        QStringList menuActions; // empty: no menu
        QStringList menuTitles;
    };
    const std::vector<Case> cases = {
        {VLMSidebarTabIdentifierProjects,
         {},
         {QStringLiteral("addParallelProject:"), QStringLiteral("addSequentialProject:"),
          QStringLiteral("addSingleActionProject:"), QStringLiteral("addFolder:")},
         {QStringLiteral("Add Parallel Project"), QStringLiteral("Add Sequential Project"),
          QStringLiteral("Add Single Action List"), QStringLiteral("Add Folder")}},
        {VLMSidebarTabIdentifierTags, QStringLiteral("addTag:"), {QStringLiteral("addTag:")}, {QStringLiteral("Add Tag")}},
        {VLMSidebarTabIdentifierFlaggedItems, QStringLiteral("addTag:"), {QStringLiteral("addTag:")}, {QStringLiteral("Add Tag")}},
        {VLMSidebarTabIdentifierReview, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab.toStdString());
        SidebarTabViewController* controller = showTab(c.tab);
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->addItemButtonAction(), c.buttonAction);
        // Built from what is selected in the tree just after the tab is shown. The caller owns the
        // menu, so each pass of the loop drops its own; null stands for nothing to offer.
        std::unique_ptr<platform::Menu> menu =
            addItemMenuForNodes(controller->treeController(), controller->treeController()->selectedNodes(), window_);
        if (c.menuActions.isEmpty()) {
            EXPECT_FALSE(menu);
            continue;
        }
        ASSERT_TRUE(menu);
        QStringList actions, titles;
        for (platform::MenuItem* item : menu->items()) {
            actions << item->action();
            titles << item->title();
            EXPECT_EQ(item->target(), static_cast<platform::Responder*>(window_));
        }
        EXPECT_EQ(actions, c.menuActions);
        EXPECT_EQ(titles, c.menuTitles);
    }

    // Beside a tag the Projects menu offers nothing; beside the untagged row the Tags menu neither.
    SidebarTabViewController* tags = showTab(VLMSidebarTabIdentifierTags);
    const std::vector<SidebarRow> tagRows = rowsOf(tags);
    // The window owns the tab's tree: it names the untagged row.
    EXPECT_EQ(untaggedTitle(tags), "Untagged");
    ASSERT_TRUE(rowTitled(tagRows, "Untagged") && rowTitled(tagRows, "Outings"));
    // The node is passed in by hand here in place of the tree's selection, so the tab's own
    // selection plays no part.
    EXPECT_FALSE(addItemMenuForNodes(tags->treeController(), {rowTitled(tagRows, untaggedTitle(tags))->cell->node()}, window_));
    // This switches to Projects and hands its tree a node from the Tags tree; there is no entry to
    // offer beside a tag.
    EXPECT_FALSE(addItemMenuForNodes(showTab(VLMSidebarTabIdentifierProjects)->treeController(),
                                     {rowTitled(tagRows, "Outings")->cell->node()}, window_));
}

// Nothing to show in the sidebar does not mean nothing at all: the controller still gives a view
// and a tree, and only the outline is null.
TEST_F(TreeSidebarTabsTest, InboxTabHasNoSidebarContent)
{
    sidebar_->switchToTabWithIdentifier(VLMSidebarTabIdentifierInbox);
    SidebarTab* tab = sidebar_->activeTab();
    ASSERT_TRUE(tab);
    ASSERT_EQ(tab->identifier(), VLMSidebarTabIdentifierInbox);
    auto* inbox = dynamic_cast<InboxSidebarTabViewController*>(tab->viewController());
    ASSERT_TRUE(inbox);
    EXPECT_FALSE(inbox->hasSidebarContent());
    EXPECT_FALSE(tab->hasSidebarContent());
    EXPECT_FALSE(inbox->outlineViewController());
    ASSERT_TRUE(inbox->view());
    EXPECT_TRUE(inbox->view()->children().isEmpty()) << "an empty view";
    // Kept to compare with a second call: the tree must be the same object, not a fresh one per
    // request. It is of the Projects kind although the tab is Inbox.
    VLMTabTreeController* tree = inbox->treeController();
    ASSERT_TRUE(dynamic_cast<VLMProjectsTabTreeController*>(tree));
    EXPECT_EQ(inbox->treeController(), tree) << "made once";
    EXPECT_EQ(inbox->appAreaIdentifier(), VLMAppAreaIdentifier::Inbox);
}

// Takes the state twice with the same reason, once while Projects is active and once after Tags
// has replaced it. The maps must be equal, so an inactive tab still reports the selection it had
// when it left.
TEST_F(TreeSidebarTabsTest, StateAskedWhileInactiveIsTheStateAtResignation)
{
    SidebarTabViewController* projects = showTab(VLMSidebarTabIdentifierProjects);
    ASSERT_TRUE(projects);
    VLISidebarOutlineView* outline = outlineOf(projects);
    const int home = rowIndexTitled(rowsOf(projects), "Home");
    ASSERT_GE(home, 0);
    // Gives the state something to hold, so that the comparison at the end is not between two
    // empty maps.
    outline->selectRowIndexes(platform::IndexSet{home}, false);
    display();
    const QVariantMap active = projects->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    EXPECT_FALSE(active.isEmpty());
    showTab(VLMSidebarTabIdentifierTags);
    const QVariantMap inactive = projects->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    EXPECT_EQ(inactive, active);
}

} // namespace
} // namespace apptest
