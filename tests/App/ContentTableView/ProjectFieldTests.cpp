// The project field of a row, as a person sets an action's project: real key
// events into the project item's completing field in a content outline over
// the inbox of a real store (offscreen). Typing lists the matching projects,
// Down and Up move in the list, Return or Tab commit; the inbox item then
// has the project and has left the inbox, in one undo step that puts it
// back. A name that names no project (or two) is refused and stays in the
// field; Escape closes the list first, then ends the edit writing nothing.

#include "../Completion/CompletionTestSupport.h"

#include "App/ContentControllers/VLIContentOutlineViewController.h"
#include "App/ContentTableView/VLIContentTableCellView.h"
#include "App/ContentTableView/VLIContentTableRowView.h"
#include "App/ContentTableView/VLIFieldFormatters.h"
#include "App/ContentTableView/VLIMetadataItemIconTextField.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Fetching/VLMInboxCleanup.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velloc::test {
namespace {

// A row with the title and, beside it, the project item, its value field
// mapped to the project key the way the action rows map it.
class ProjectFieldCell : public VLIContentTableCellView {
public:
    ProjectFieldCell() : item_(VLIMetadataItemIconTextField::makeProjectMetadataIconTextField(this))
    {
        item_->setValueFieldEditable(true);
    }
    // The first test checks that this is the same object as the item's valueField(), so the key
    // mapping and the formatter set on valueField() also hold for the field the tests type into.
    VLICompletionTextField* field() const { return item_->completionField(); }
    VLIMetadataItemIconTextField* item() const { return item_; }

    void configureDetailFieldKeys() override
    {
        // The base class fills in its own mappings first; the project key is then added to them.
        VLIContentTableCellView::configureDetailFieldKeys();
        representedObjectKeyDetailFieldMapping().set(VLMTaskAssignedProjectTask, item_->valueField());
    }
    void configureFormatters() override
    {
        VLIContentTableCellView::configureFormatters();
        registerFormatter(VLINamedObjectNameFormatter::formatter(), item_->valueField());
    }
    // The project key joins the base's set, so that a change of the assigned project, by a commit
    // or by an undo, is reported to representedObjectChangedValueForKeyPath() and the field is
    // filled again.
    QSet<QString> representedObjectKeyPathsObserved() const override
    {
        return VLIContentTableCellView::representedObjectKeyPathsObserved() + QSet<QString>{VLMTaskAssignedProjectTask};
    }
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override
    {
        VLIContentTableCellView::representedObjectChangedValueForKeyPath(keyPath);
        // The text is not written here, only marked as out of date; updateCellContents() reads the
        // new project later.
        if (keyPath == VLMTaskAssignedProjectTask)
            setNeedsUpdateCellContents(true);
    }
    void updateCellContents() override
    {
        VLIContentTableCellView::updateCellContents();
        // The last check lets the base cell hold back the refill: key() and endTurn() run
        // display() in the middle of an edit, and what has been typed must survive that.
        if (!representedObject() || representsDeletedObject() || !shouldUpdateContentsOfDetailTextField(field()))
            return;
        const QVariant project = representedObject()->valueForKey(VLMTaskAssignedProjectTask);
        // A task without a project has to come out as the empty text, so that the placeholder
        // shows; the first test checks both.
        field()->setStringValue(editingStringForObject(project, field()));
    }
    double heightOfCellInOutlineView(platform::OutlineView*, platform::KeyValueObservable*, const VLIOutlineLayoutContext&) override
    {
        return 24;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The base lays out first, and the two geometries below then have the last word. A cell
        // 600 wide gives the title 0 to 300 and the item 300 to 600; at 601 the integer halves
        // leave one pixel free on the right.
        VLIContentTableCellView::resizeEvent(event);
        titleField()->setGeometry(0, 0, width() / 2, height());
        item_->setGeometry(width() / 2, 0, width() / 2, height());
    }

private:
    // Made in the constructor with this cell as its argument; the class itself does not delete it.
    VLIMetadataItemIconTextField* item_;
};

// Gives every object the same identifier. It must match the string under which SetUp() enters the
// ProjectFieldCell factory, or the rows would not get the test cell.
struct ProjectFieldMapper : VLITreeControllerOutlineViewControllerItemMapper {
    QString cellIdentifierForRepresentedObject(platform::KeyValueObservable*) override { return QStringLiteral("ProjectFieldRow"); }
};

// Shows a tree of the store in a real, active window and drives it with mouse and key events.
// Derived fixtures change the tree through makeTree() and the row cells through usesTestRows();
// both are called from SetUp() and not from a constructor, so the overrides take effect.
class ProjectFieldTest : public ::testing::Test, public StoreDatabase {
protected:
    void SetUp() override
    {
        // Changes of one event turn go into one undo group, which endTurn() closes. The checks
        // that count undo steps rest on this.
        undo.setGroupsByEvent(true);
        // The tests press Return to commit a field, so it must not be taken as a request for a new
        // row.
        VLPreference::preferenceForKey(QStringLiteral("BKReturnShouldCreateNewRow"))->setBoolValue(false);
        window_ = std::make_unique<QWidget>();
        window_->resize(600, 400);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        controller_ = std::make_unique<VLIContentOutlineViewController>();
        // The controller gets its own copy of the built-in inbox settings, not the shared default
        // object.
        controller_->setPerspectiveSettings(std::make_shared<VLMBuiltinPerspectiveSettings>(
            *VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(VLMSidebarTabIdentifierInbox)));
        outline_ = controller_->makeOutlineView();
        if (usesTestRows()) {
            // The table is read, extended and written back, so the outline's own entries stay.
            // This and the mapper come before the tree controller is set, so that the first rows
            // already use the test cell.
            QHash<QString, VLIOutlineViewViewClass> classes = outline_->identifierToViewClass();
            classes.insert(QStringLiteral("ProjectFieldRow"), [] { return new ProjectFieldCell; });
            outline_->setIdentifierToViewClass(classes);
            // Only the address of mapper_ is handed over; TearDown() destroys the controller while
            // the fixture, and the mapper in it, still exist.
            controller_->setCellIdentifierMapper(&mapper_);
        }
        // Adding the outline to the layout makes it a child of window_; outline_ is only a
        // borrowed pointer and must not be used once the window is gone.
        layout->addWidget(outline_);
        window_->show();
        window_->activateWindow();
        // The key helpers send to the application's focus widget, which needs an active window. A
        // failure here ends SetUp(), and the test body is then not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        tree_ = makeTree();
        tree_->setActionFilter(VLMActionFilterRemaining);
        controller_->setTreeController(tree_.get());
        display();
        // The cast tells the inbox tree from the one a derived fixture shows, whose rows are
        // different.
        if (dynamic_cast<VLMInboxContentTreeController*>(tree_.get()))
            ASSERT_EQ(rows(), "Buy milk | Idea");
    }
    // The inbox; a fixture may show another tree.
    virtual std::unique_ptr<VLMContentTreeController> makeTree()
    {
        return std::make_unique<VLMInboxContentTreeController>(context, store.get(), nullptr);
    }
    // False: the content outline's own action rows.
    virtual bool usesTestRows() const { return true; }
    void TearDown() override
    {
        // Preferences outlive the fixture; without this, a later test would start with the Return
        // behaviour chosen in SetUp().
        VLPreference::preferenceForKey(QStringLiteral("BKShouldToggleEditingWithEscapeKey"))->restoreDefaultValue();
        VLPreference::preferenceForKey(QStringLiteral("BKReturnShouldCreateNewRow"))->restoreDefaultValue();
        // The completion session is ended while its field still exists; the field goes with the
        // window further down.
        completion()->endCompletionSessionForField(completion()->currentField());
        // The controller was given a raw pointer to the tree, so it is invalidated and destroyed
        // first, then the tree, and last the window with the outline in it.
        controller_->invalidate();
        controller_.reset();
        tree_.reset();
        window_.reset();
        platform::RunLoop::runFor(0);
    }
    void display()
    {
        // Handling events can change the model, and processing the changes can queue new events,
        // so one turn may not be enough. Three turns let this settle without an open-ended wait.
        for (int turn = 0; turn < 3; ++turn) {
            platform::test::runEventLoop();
            context->processPendingChanges();
        }
        // Display comes after the model has settled, and animations are brought to their end so
        // that the tests see the rows in their final places.
        platform::RunLoop::performDisplayIfNeededBlocks();
        outline_->finishAnimations();
    }
    // The end of the event: this turn's automatic undo group closes.
    void endTurn()
    {
        platform::RunLoop::runFor(0);
        display();
    }
    // Reads the names from the objects behind the rows, top to bottom, and not from the cells, so
    // it works with either kind of row. Two rows give "Buy milk | Idea".
    std::string rows() const
    {
        QStringList names;
        for (int r = 0; r < outline_->numberOfRows(); ++r)
            names << fetchtest::nameOf(dynamic_cast<TDOObject*>(VLIOutlineView::nodeForItem(outline_->itemAtRow(r))->representedObject()));
        return joined(names);
    }
    // Null when the task has no node in the tree, when its row has no cell, or when the cell is
    // not the test cell.
    ProjectFieldCell* cellOf(VLMTask* task) const
    {
        BKTreeNode* node = tree_->nodeForObject(task, BKTreeNodeLookupLoadingPath);
        return node ? dynamic_cast<ProjectFieldCell*>(outline_->cellViewForItem(node, false)) : nullptr;
    }
    // The project field of the task's row, whichever row cell shows it.
    VLICompletionTextField* projectFieldOf(VLMTask* task) const
    {
        BKTreeNode* node = tree_->nodeForObject(task, BKTreeNodeLookupLoadingPath);
        TableCellView* cell = node ? outline_->cellViewForItem(node, false) : nullptr;
        if (!cell)
            return nullptr;
        // The test cell hands out its field directly. Any other cell is searched for its metadata
        // items, and the kind of each is compared, since a row can hold items other than the
        // project.
        if (auto* test = dynamic_cast<ProjectFieldCell*>(cell))
            return test->field();
        const auto items = cell->findChildren<VLIMetadataItemIconTextField*>();
        for (VLIMetadataItemIconTextField* item : items)
            if (item->metadataItem() == OutlineMetadataItem::Project)
                return item->completionField();
        return nullptr;
    }
    // Clicks into the row's project field, as a person starts editing it.
    VLICompletionTextField* editProjectOf(VLMTask* task)
    {
        // The row is selected and displayed before its field is looked up, because the outline's
        // own action rows show the project field in the selected row.
        tree_->setSelectedNodes(std::vector<BKTreeNode*>{tree_->nodeForObject(task, BKTreeNodeLookupLoadingPath)});
        display();
        VLICompletionTextField* field = projectFieldOf(task);
        if (!field || !field->isVisible())
            return nullptr;
        // The click lands 4 pixels from the left edge at half height. A click that starts no edit
        // gives null, like a missing or hidden field, so the callers need just one check.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
        return field->isEditing() ? field : nullptr;
    }
    // The keys go to whatever has the focus, so a lost focus shows up as a failure. Unlike key(),
    // this runs no display(): what a test sees right afterwards is the work of the key events
    // themselves.
    void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    void key(Qt::Key k)
    {
        QTest::keyClick(QApplication::focusWidget(), k);
        display();
    }
    std::string shown() const { return joined(completion()->displayedTexts()); }
    // The count runs on for the whole application, so it is only useful as a difference between
    // two readings.
    static int beeps() { return platform::Application::shared()->beepCount(); }

    std::unique_ptr<QWidget> window_;
    VLIOutlineView* outline_ = nullptr;
    std::unique_ptr<VLMContentTreeController> tree_;
    std::unique_ptr<VLIContentOutlineViewController> controller_;
    ProjectFieldMapper mapper_;
};

TEST_F(ProjectFieldTest, TheRowsProjectFieldCompletesTheDatabasesProjects)
{
    ProjectFieldCell* cell = cellOf(milk);
    ASSERT_TRUE(cell);
    VLICompletionTextField* field = cell->field();
    ASSERT_TRUE(field);
    EXPECT_EQ(qobject_cast<VLICompletionTextField*>(cell->item()->valueField()), field);
    EXPECT_EQ(str(field->objectName()), "project");
    EXPECT_TRUE(field->canComplete()) << "the row's database is found through its cell";
    EXPECT_EQ(field->dataStore(), store.get());
    EXPECT_EQ(str(field->text()), "") << "no project yet";
    EXPECT_EQ(str(field->placeholderText()), "No Project");
    // Offering a none value is what allows an emptied field to be committed as no project, as the
    // test over the Launch tree does.
    EXPECT_TRUE(field->offersNoneValue());
}

TEST_F(ProjectFieldTest, ReturnOrTabMovesTheInboxItemIntoTheChosenProjectAsOneUndoStep)
{
    // Both keys run against the same store, so each pass has to end as it began: everything
    // undone, the undo stack empty and the rows in their first order.
    for (Qt::Key commit : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(commit == Qt::Key_Return ? "Return" : "Tab");
        VLICompletionTextField* field = editProjectOf(milk);
        ASSERT_TRUE(field);
        type(QStringLiteral("lau"));
        ASSERT_TRUE(field->isCompletionListVisible());
        EXPECT_EQ(shown(), "Work : Launch");
        EXPECT_EQ(QApplication::focusWidget(), field) << "the list leaves the focus in the field";
        // The turn is ended in the middle of the edit on purpose: had typing written anything, its
        // undo group would be closed by now and canUndo() would be true.
        endTurn();
        EXPECT_FALSE(undo.canUndo()) << "typing writes nothing";
        key(commit);
        // The commit sets the project only. Leaving the inbox is a second write, made by
        // VLMCleanUpInbox() in a later turn, and therefore an undo group of its own.
        EXPECT_EQ(milk->assignedProjectTask(), launch->task());
        EXPECT_TRUE(milk->isInInbox()) << "it waits in the inbox for the clean-up";
        endTurn();
        // Its row stays while the person works in the inbox (at the end: the
        // assignment gave it its place at the end of the project).
        EXPECT_EQ(rows(), "Idea | Buy milk");
        // One item is cleaned up: milk has Launch as its project, while idea has none and stays.
        ASSERT_EQ(VLMCleanUpInbox(store.get()), 1);
        endTurn();
        EXPECT_FALSE(milk->isEffectiveInInbox()) << "the clean-up took it out of the inbox";
        EXPECT_EQ(rows(), "Idea") << "and its row with it";
        ASSERT_TRUE(undo.canUndo());
        undo.undo(); // the clean-up
        display();
        EXPECT_TRUE(milk->isInInbox());
        EXPECT_EQ(milk->assignedProjectTask(), launch->task());
        undo.undo(); // the assignment
        display();
        EXPECT_EQ(milk->assignedProjectTask(), nullptr);
        // The two undos took back the clean-up and the assignment. Had the commit written its
        // changes in two groups, one would still be left here.
        EXPECT_FALSE(undo.canUndo()) << "one step held the assignment";
        EXPECT_EQ(rows(), "Buy milk | Idea");
        // Moves the focus out of the project field, so that the next pass starts its edit with a
        // fresh click.
        outline_->setFocus();
    }
}

TEST_F(ProjectFieldTest, TheKeysMoveInTheListAndReturnTakesTheChoice)
{
    VLICompletionTextField* field = editProjectOf(idea);
    ASSERT_TRUE(field);
    type(QStringLiteral("ho"));
    // Two projects are called Home, and the list tells them apart by what they are in. The first
    // row is chosen without a key, so a single Down goes from 0 to 1, the Home in Work.
    EXPECT_EQ(shown(), "Home | Work : Home");
    EXPECT_EQ(completion()->chosenRow(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(completion()->chosenRow(), 1);
    key(Qt::Key_Return);
    EXPECT_EQ(idea->assignedProjectTask(), workHome->task()) << "the Home in Work, as chosen";
}

TEST_F(ProjectFieldTest, ANameThatNamesNoSingleProjectIsRefusedAndKept)
{
    struct Case {
        const char* typed;
    };
    // The two ways a name can fail: "Nowhere" matches no project, "Home" matches two.
    for (const Case c : {Case{"Nowhere"}, Case{"Home"}}) {
        SCOPED_TRACE(c.typed);
        VLICompletionTextField* field = editProjectOf(milk);
        ASSERT_TRUE(field);
        type(QString::fromUtf8(c.typed));
        // With the list open, Return would take the chosen row, and the typed name would not be
        // put to the test.
        key(Qt::Key_Escape); // the list goes; what is typed stays
        ASSERT_FALSE(field->isCompletionListVisible());
        const int before = beeps();
        key(Qt::Key_Return);
        EXPECT_EQ(beeps(), before + 1) << "refused";
        EXPECT_TRUE(field->isEditing()) << "the edit goes on, to be corrected";
        EXPECT_EQ(str(field->text()), c.typed) << "the text is not dropped";
        key(Qt::Key_Tab);
        EXPECT_TRUE(field->isEditing()) << "Tab is refused as well";
        EXPECT_TRUE(milk->isInInbox());
        EXPECT_EQ(milk->assignedProjectTask(), nullptr);
        endTurn();
        EXPECT_FALSE(undo.canUndo());
        // Escape then ends the edit, writing nothing.
        key(Qt::Key_Escape);
        EXPECT_FALSE(field->isEditing());
        // The field is back to the model's value, empty because milk still has no project; the
        // second case starts from the same state.
        EXPECT_EQ(str(field->text()), "");
        endTurn();
        EXPECT_FALSE(undo.canUndo());
    }
}

TEST_F(ProjectFieldTest, EscapeClosesTheListFirstThenEndsTheEditWithoutWriting)
{
    VLICompletionTextField* field = editProjectOf(milk);
    ASSERT_TRUE(field);
    type(QStringLiteral("lau"));
    ASSERT_TRUE(field->isCompletionListVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(field->isCompletionListVisible());
    EXPECT_TRUE(field->isEditing());
    // The text stays exactly as typed, neither completed to "Launch" nor cleared.
    EXPECT_EQ(str(field->text()), "lau");
    key(Qt::Key_Escape);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(str(field->text()), "") << "the field shows the model's value again";
    endTurn();
    EXPECT_TRUE(milk->isInInbox());
    EXPECT_EQ(milk->assignedProjectTask(), nullptr);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(rows(), "Buy milk | Idea");
}

TEST_F(ProjectFieldTest, AnUntouchedProjectFieldWritesNothingEvenWhenTheNameIsShared)
{
    // Idea goes into the top-level Home; its field then shows "Home", a name
    // two projects share. Leaving the field untouched must not be refused.
    idea->setAssignedProjectTask(home->task());
    display();
    // The assignment made by the test itself must leave the undo stack, or the last check could
    // not tell whether the field wrote something.
    undo.removeAllActions();
    VLICompletionTextField* field = editProjectOf(idea);
    ASSERT_TRUE(field);
    EXPECT_EQ(str(field->text()), "Home");
    // The same text is refused when it is typed, as the test above shows; here it was not changed,
    // so the edit ends and the project stays the top-level Home.
    key(Qt::Key_Return);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(idea->assignedProjectTask(), home->task());
    endTurn();
    EXPECT_FALSE(undo.canUndo());
}

// An action of a project: the field moves it to another project, and "No
// Project" (the field emptied) puts it in the inbox, where actions without a
// project are (the model itself refuses no project outside the inbox).
class ProjectFieldOfAProjectsActionTest : public ProjectFieldTest {
protected:
    // Called from the base SetUp(), which skips its check of the inbox rows for this tree. The
    // tree is limited to Launch, the project that holds the edited action.
    std::unique_ptr<VLMContentTreeController> makeTree() override
    {
        auto tree = std::make_unique<VLMProjectsContentTreeController>(context, store.get(), nullptr);
        tree->setSourceObjects({launch});
        return tree;
    }
};

TEST_F(ProjectFieldOfAProjectsActionTest, TheFieldMovesTheActionOrPutsItInTheInbox)
{
    VLICompletionTextField* field = editProjectOf(review);
    ASSERT_TRUE(field);
    EXPECT_EQ(str(field->text()), "Launch");
    // Typing then replaces "Launch" instead of adding to it.
    field->selectAll();
    // The part before the colon names what the project is in. Lower case and missing spaces do not
    // matter: "work:home" still leads to "Work : Home".
    type(QStringLiteral("work:home"));
    key(Qt::Key_Return);
    EXPECT_EQ(review->assignedProjectTask(), workHome->task());
    EXPECT_FALSE(review->isEffectiveInInbox());
    endTurn();
    undo.undo();
    display();
    EXPECT_EQ(review->assignedProjectTask(), launch->task());

    field = editProjectOf(review);
    ASSERT_TRUE(field);
    field->selectAll();
    key(Qt::Key_Backspace);
    // With the list open, Return would take a project from it instead of committing the empty
    // text.
    key(Qt::Key_Escape); // the list of every project goes; the empty text stays
    ASSERT_TRUE(field->isEditing());
    key(Qt::Key_Return);
    EXPECT_EQ(review->assignedProjectTask(), nullptr);
    // Here the inbox state changes with the commit itself; no clean-up is needed, unlike on the
    // way out of the inbox.
    EXPECT_TRUE(review->isInInbox()) << "no project: the inbox";
    endTurn();
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    display();
    EXPECT_FALSE(review->isInInbox());
    EXPECT_EQ(review->assignedProjectTask(), launch->task());
    // One undo restored the project and took the action out of the inbox again, so both were
    // written in one group.
    EXPECT_FALSE(undo.canUndo());
}

// The same road through the content outline's own action rows.
class ProjectFieldInActionRowTest : public ProjectFieldTest {
protected:
    // SetUp() then leaves the class table and the mapper alone, and projectFieldOf() has to search
    // the cell; cellOf() is of no use with these rows.
    bool usesTestRows() const override { return false; }
};

TEST_F(ProjectFieldInActionRowTest, TypingInTheRowsProjectFieldMovesTheInboxItemIntoTheProject)
{
    VLICompletionTextField* field = editProjectOf(milk);
    ASSERT_TRUE(field) << "the selected row shows its project field";
    EXPECT_EQ(field->dataStore(), store.get());
    type(QStringLiteral("lau"));
    ASSERT_TRUE(field->isCompletionListVisible());
    EXPECT_EQ(shown(), "Work : Launch");
    key(Qt::Key_Return);
    EXPECT_EQ(milk->assignedProjectTask(), launch->task());
    endTurn();
    ASSERT_EQ(VLMCleanUpInbox(store.get()), 1);
    endTurn();
    EXPECT_FALSE(milk->isEffectiveInInbox());
    EXPECT_EQ(rows(), "Idea");
    ASSERT_TRUE(undo.canUndo());
    // The first undo takes back the clean-up, the second the assignment.
    undo.undo();
    undo.undo();
    display();
    EXPECT_TRUE(milk->isInInbox());
    EXPECT_EQ(milk->assignedProjectTask(), nullptr);
    EXPECT_EQ(rows(), "Buy milk | Idea");
}

} // namespace
} // namespace velloc::test
