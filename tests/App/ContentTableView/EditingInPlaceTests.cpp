// Editing a row's title in place, as a person does it: real key events on the
// title fields of an outline over the small model database (offscreen), the
// edit written once when it ends, Escape, Tab and the arrows moving between
// fields and rows, a change made elsewhere during the edit, partial saves,
// the captured editing state, and the completion of every request to edit.

#include "OutlineControllerTestSupport.h"

#include "App/ContentTableView/VLIEditingViewChooser.h"
#include "App/ContentTableView/VLITextField.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMKeys.h"

#include <QTest>
#include <typeinfo>

namespace velloc::test {
namespace {

using platform::test::AlertResponder;

std::string str(const QString& s) { return s.toStdString(); }

// A row with its title and, beside it, a field for the object's note: two
// fields to move between.
class TwoFieldCell : public LinesTableCellView {
public:
    TwoFieldCell() : note_(new VLITextField(this))
    {
        note_->setObjectName(QStringLiteral("noteField"));
        // ClickFocus lets a click or setFocus reach the field but leaves it out of Qt's own Tab
        // chain. A Tab that lands here was therefore moved by the editing code, not by the widget
        // default.
        note_->setFocusPolicy(Qt::ClickFocus);
    }
    void configureDetailFieldKeys() override
    {
        VLIPlainTitleTableCellView::configureDetailFieldKeys();
        // Ties the note's key to this field, after the base call has set up the mappings of its
        // own. Through this entry the cell can tell which value the field edits.
        representedObjectKeyDetailFieldMapping().set(VLMNamedObjectNote, note_);
    }
    void updateCellContents() override
    {
        VLIPlainTitleTableCellView::updateCellContents();
        // The order of the checks matters: the value is read only when there is an object, it is
        // not deleted, and the cell agrees that the field may be refreshed. Otherwise the field
        // keeps its text, so an edit in progress is not replaced.
        if (representedObject() && !representsDeletedObject() && shouldUpdateContentsOfDetailTextField(note_))
            note_->setStringValue(representedObject()->valueForKey(VLMNamedObjectNote).toString());
    }
    VLITextField* noteField() const { return note_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        VLIPlainTitleTableCellView::resizeEvent(event);
        // Replaces the geometry the base call gave the title, so it must come after it. Halves are
        // rounded down: at a width of 301 the title covers x 0 to 149 and the note 150 to 299.
        titleField()->setGeometry(0, 0, width() / 2, height());
        note_->setGeometry(width() / 2, 0, width() / 2, height());
    }

private:
    // Owned through Qt's parent link, since it is made with the cell as parent, so the cell needs
    // no destructor for it.
    VLITextField* note_;
};

class EditingInPlaceTest : public OutlineControllerTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because everything below works on its undo manager, window
        // and outline.
        OutlineControllerTest::SetUp();
        // The document's undo manager groups each event's changes.
        undo.setGroupsByEvent(true);
        // Return ends the edit and adds nothing (adding is the commands' business).
        VLPreference::preferenceForKey(QStringLiteral("BKReturnShouldCreateNewRow"))->setBoolValue(false);
        window_->activateWindow();
        // Key events here go to QApplication::focusWidget(), which is null until a window of the
        // application is active. A failed assertion in SetUp also keeps the test's body from
        // running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        display();
        outline_->setFocus();
    }
    void TearDown() override
    {
        // Preferences are looked up by key through a static call and so outlast one test.
        // Restoring them here rather than in the test bodies also covers a test that an ASSERT
        // ends early.
        VLPreference::preferenceForKey(QStringLiteral("BKShouldToggleEditingWithEscapeKey"))->restoreDefaultValue();
        VLPreference::preferenceForKey(QStringLiteral("BKReturnShouldCreateNewRow"))->restoreDefaultValue();
        OutlineControllerTest::TearDown();
    }
    // Rows of two fields from now on (cells of identifiers of their own, so
    // no cell made before is reused).
    void useTwoFieldCells()
    {
        struct Mapper : VLITreeControllerOutlineViewControllerItemMapper {
            QString cellIdentifierForRepresentedObject(platform::KeyValueObservable* object) override
            {
                // typeid of the dereferenced object gives its run-time type, so each model class
                // gets its own identifier. The text of name() is up to the compiler, which is why
                // the table filled below builds its keys with typeid too; both spellings must stay
                // the same.
                return QStringLiteral("TwoField") + QString::fromLatin1(typeid(*object).name());
            }
        };
        // Static because the controller is handed its address and goes on using it after this
        // function returns.
        static Mapper mapper;
        // Works on a copy of the present table and adds to it, so the identifiers registered
        // before keep their classes.
        QHash<QString, VLIOutlineViewViewClass> classes = outline_->identifierToViewClass();
        for (const char* type : {typeid(VLMTask).name(), typeid(VLMProjectInfo).name(), typeid(VLMFolder).name()})
            classes.insert(QStringLiteral("TwoField") + QString::fromLatin1(type), [] { return new TwoFieldCell; });
        outline_->setIdentifierToViewClass(classes);
        controller_->setCellIdentifierMapper(&mapper);
        // Comes after both the classes and the mapper are set: the reload asks for cells by the
        // new identifiers, which must already be known.
        controller_->reloadData();
        display();
    }
    void display()
    {
        // Model changes are processed before the rows are laid out, so an expectation after key()
        // or endTurn() sees both up to date.
        context.processPendingChanges();
        OutlineControllerTest::display();
    }
    TableCellView* cellOf(TDOObject* object) const { return outline_->cellViewForItem(node(object), false); }
    VLITextField* editingField() const
    {
        auto* field = qobject_cast<VLITextField*>(QApplication::focusWidget());
        // Focus alone is not enough: the outline itself may hold it, or a field that is not
        // editing. Both give null here, as does no focus at all.
        return field && field->isEditing() ? field : nullptr;
    }
    // The name of the row whose field edits, and which field ("title" or
    // "noteField"); "" when nothing edits.
    std::string editing() const
    {
        VLITextField* field = editingField();
        if (!field)
            return "";
        // The field may lie at any depth inside its cell, so the parents are climbed until one is
        // a cell. An editing field outside every cell gives "?" rather than "", so it can't pass
        // for an edit that has ended.
        for (QWidget* up = field->parentWidget(); up; up = up->parentWidget()) {
            if (auto* cell = qobject_cast<TableCellView*>(up))
                return str(treetest::rowName(cell->node()) + QLatin1Char('/') + field->objectName());
        }
        return "?";
    }
    bool edit(TDOObject* object)
    {
        // Stays empty until the callback runs. An answer that has not come when editNode returns
        // counts as false, so this helper fits edits that start at once, not deferred ones.
        std::optional<bool> started;
        controller_->editNode(node(object), [&](bool ok) { started = ok; });
        return started.value_or(false) && editingField();
    }
    // The focus widget is looked up at each call, so text typed after a Tab goes to the field the
    // Tab moved to. Unlike key(), this does not call display().
    void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        display();
    }
    // The end of the event: this turn's automatic undo group closes.
    void endTurn()
    {
        // Undo is grouped by event, so a change must have its turn ended before canUndo(), undo()
        // or removeAllActions() can speak for it as a whole step.
        platform::RunLoop::runFor(0);
        display();
    }
};

// ---- the edit road ----

TEST_F(EditingInPlaceTest, ReturnWritesTheTitleOnceAsOneUndoStep)
{
    ASSERT_TRUE(edit(review));
    EXPECT_EQ(editing(), "Review/title");
    EXPECT_EQ(str(editingField()->selectedText()), "Review") << "the whole title is selected";
    // The typed text replaces the selected title, giving "Proofread" and not "ReviewProofread".
    type(QStringLiteral("Proofread"));
    // Ends the turn before looking at the undo manager, so that a write made while typing would
    // show up as a closed step.
    endTurn();
    EXPECT_EQ(str(review->name()), "Review") << "typing writes nothing";
    EXPECT_FALSE(undo.canUndo()) << "no step, so no transaction, per keystroke";
    key(Qt::Key_Return);
    EXPECT_EQ(str(review->name()), "Proofread");
    EXPECT_EQ(editing(), "") << "Return ends the edit";
    EXPECT_TRUE(outline_->hasFocus());
    EXPECT_EQ(tree_->firstSelectedNode(), node(review)) << "the row stays selected";
    endTurn();
    EXPECT_EQ(str(qobject_cast<VLIPlainTitleTableCellView*>(cellOf(review))->title()), "Proofread");
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(str(review->name()), "Review") << "one step holds the whole edit";
    // With one undo taken, an empty stack proves there was a single step; a second write by Return
    // would still be waiting here.
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(str(review->name()), "Proofread");
}

TEST_F(EditingInPlaceTest, AProjectRowRenamesItsAction)
{
    // A project's row is its action's.
    ASSERT_TRUE(edit(launch->task()));
    type(QStringLiteral("Liftoff"));
    key(Qt::Key_Return);
    EXPECT_EQ(str(launch->task()->name()), "Liftoff");
}

TEST_F(EditingInPlaceTest, EscapeKeepsOrDropsTheEditAsThePreferenceSays)
{
    struct Case {
        bool toggles;
        // The title expected after Escape: the old one when the edit is dropped, the typed one
        // when it is kept.
        const char* name;
    } cases[] = {{false, "Review"}, {true, "Proofread"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggles ? "Escape toggles editing" : "Escape cancels");
        VLPreference::preferenceForKey(QStringLiteral("BKShouldToggleEditingWithEscapeKey"))->setBoolValue(c.toggles);
        // Each case starts from the same title, whatever the one before left. The reset is itself
        // undoable, so its turn is ended and the stack emptied before the edit begins.
        review->setName(QStringLiteral("Review"));
        endTurn();
        undo.removeAllActions();
        ASSERT_TRUE(edit(review));
        type(QStringLiteral("Proofread"));
        key(Qt::Key_Escape);
        EXPECT_EQ(editing(), "");
        EXPECT_EQ(str(review->name()), c.name);
        endTurn();
        EXPECT_EQ(str(qobject_cast<VLIPlainTitleTableCellView*>(cellOf(review))->title()), c.name);
        // The flag doubles as the expected answer: a kept edit leaves a step to undo, a dropped
        // one leaves none.
        EXPECT_EQ(undo.canUndo(), c.toggles);
        EXPECT_TRUE(cellOf(review)->keysForFieldsWithUnsavedEdits().isEmpty());
    }
}

TEST_F(EditingInPlaceTest, TheSameTextAgainWritesNothingAndClearsTheUnsavedMark)
{
    ASSERT_TRUE(edit(review));
    // End gives up the selection of the whole title that an edit starts with. So "x" makes
    // "Reviewx" and Backspace brings back "Review"; without it "x" would replace the title and
    // Backspace would leave it empty.
    key(Qt::Key_End);
    type(QStringLiteral("x"));
    EXPECT_TRUE(cellOf(review)->hasUnsavedEditsForRepresentedObjectKey(VLMNamedObjectName));
    key(Qt::Key_Backspace);
    key(Qt::Key_Return);
    endTurn();
    EXPECT_FALSE(undo.canUndo()) << "nothing was written";
    EXPECT_TRUE(cellOf(review)->keysForFieldsWithUnsavedEdits().isEmpty())
        << "a mark left behind would keep later refreshes out of the field";
    // A rename from outside the field shows that refreshes reach it again after the edit.
    review->setName(QStringLiteral("Revise"));
    endTurn();
    EXPECT_EQ(str(qobject_cast<VLIPlainTitleTableCellView*>(cellOf(review))->title()), "Revise");
}

// ---- moving between fields and rows ----

TEST_F(EditingInPlaceTest, TabAndTheArrowsMoveBetweenFieldsAndRows)
{
    useTwoFieldCells();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // In the form editing() returns, "row/field", with "" for no edit.
        const char* editingAfter;
    };
    struct Case {
        const char* name;
        TDOObject* start;
        std::vector<Step> steps;
    };
    // The steps of a case run within one edit, each starting where the last one ended. In the
    // arrow case End and Home only move the cursor, and the Right or Left after them leaves the
    // field. The final Left, at the start of the title, stays in Review, whereas Shift+Tab from
    // there goes on to Draft's note.
    const Case cases[] = {
        {"Tab goes to the row's next field, then to the next row's title", review,
         {{Qt::Key_Tab, {}, "Review/noteField"}, {Qt::Key_Tab, {}, "Ship/title"}}},
        {"Shift+Tab goes back, into the previous row's last field", review,
         {{Qt::Key_Backtab, Qt::ShiftModifier, "Draft/noteField"}, {Qt::Key_Backtab, Qt::ShiftModifier, "Draft/title"}}},
        {"Tab after the last row's last field ends editing", plumber,
         {{Qt::Key_Tab, {}, "Call plumber/noteField"}, {Qt::Key_Tab, {}, ""}}},
        {"Right at the end of a field goes to the next field, Left at its start back", review,
         {{Qt::Key_End, {}, "Review/title"}, {Qt::Key_Right, {}, "Review/noteField"}, {Qt::Key_Home, {}, "Review/noteField"},
          {Qt::Key_Left, {}, "Review/title"}, {Qt::Key_Home, {}, "Review/title"}, {Qt::Key_Left, {}, "Review/title"}}},
        {"Down and Up continue in the row below and above", review,
         {{Qt::Key_Down, {}, "Ship/title"}, {Qt::Key_Up, {}, "Review/title"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Most cases leave a field editing, so it is closed before the next one opens its own.
        controller_->commitEditing();
        display();
        ASSERT_TRUE(edit(c.start));
        for (const Step& s : c.steps) {
            key(s.key, s.modifiers);
            platform::RunLoop::runFor(0); // a deferred start runs one turn later
            EXPECT_EQ(editing(), s.editingAfter);
        }
    }
}

TEST_F(EditingInPlaceTest, TabWritesTheEditItLeaves)
{
    useTwoFieldCells();
    ASSERT_TRUE(edit(review));
    type(QStringLiteral("Proofread"));
    key(Qt::Key_Tab);
    EXPECT_EQ(str(review->name()), "Proofread");
    // Goes into the note field, where the Tab above moved the focus; the title was already written
    // by then.
    type(QStringLiteral("see the draft"));
    key(Qt::Key_Tab);
    EXPECT_EQ(str(review->note()), "see the draft");
    EXPECT_EQ(editing(), "Ship/title");
}

// ---- a change from elsewhere during the edit ----

TEST_F(EditingInPlaceTest, AChangeFromElsewhereIsNeverSilentlyOverwritten)
{
    struct Case {
        const char* name;
        const char* typed;  // nullptr: the text is left as it was
        const char* answer; // the button chosen when asked
        // How many alerts the case must raise. None is expected when the typed text leaves nothing
        // to decide, one when three texts differ: "Review" at the start, "Revise" from elsewhere
        // and "Proofread" typed.
        int questions;
        const char* nameAfter;
    };
    const Case cases[] = {
        {"the text left as it was keeps the other change", nullptr, nullptr, 0, "Revise"},
        {"typing the other change's text writes nothing", "Revise", nullptr, 0, "Revise"},
        {"a third text asks, and may keep the typed text", "Proofread", "Keep Your Text", 1, "Proofread"},
        {"a third text asks, and may keep the other change", "Proofread", "Keep the Other Change", 1, "Revise"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        review->setName(QStringLiteral("Review"));
        endTurn();
        // Made anew for each case, so the number of alerts checked below belongs to this case
        // alone.
        AlertResponder alerts;
        if (c.answer)
            alerts.answerWithButtonTitled(QString::fromLatin1(c.answer));
        ASSERT_TRUE(edit(review));
        if (c.typed)
            type(QString::fromLatin1(c.typed));
        review->setName(QStringLiteral("Revise")); // a sync, another window
        // Lets the other change reach the row while the field is still editing, which is when a
        // refresh could replace the typed text or end the edit.
        endTurn();
        EXPECT_EQ(editingField(), cellOf(review)->titleTextField()) << "the edit goes on";
        if (c.typed)
            EXPECT_EQ(str(editingField()->text()), c.typed) << "and keeps what was typed";
        key(Qt::Key_Return);
        endTurn();
        EXPECT_EQ(str(review->name()), c.nameAfter);
        EXPECT_EQ(alerts.presented().size(), c.questions);
        EXPECT_EQ(str(qobject_cast<VLIPlainTitleTableCellView*>(cellOf(review))->title()), c.nameAfter);
    }
}

// ---- partial saves, the captured state ----

TEST_F(EditingInPlaceTest, APartialSaveWritesWhatIsTypedAndTheEditGoesOn)
{
    ASSERT_TRUE(edit(review));
    type(QStringLiteral("Proof"));
    controller_->pushPartialEditsForSaving();
    EXPECT_EQ(str(review->name()), "Proof");
    // editing() reads the row's name from the tree, so the name in front of the slash shows the
    // saved text has reached the row.
    EXPECT_EQ(editing(), "Proof/title") << "the edit goes on";
    endTurn();
    // Drops the step the partial save made, so that the check after Return speaks of Return alone.
    undo.removeAllActions();
    key(Qt::Key_Return);
    endTurn();
    EXPECT_FALSE(undo.canUndo()) << "the rest of the edit starts from what was saved";
}

TEST_F(EditingInPlaceTest, ACapturedEditIsRestoredWithItsSelection)
{
    ASSERT_TRUE(edit(review));
    // Start 1 and length 3, which in "Review" is "evi". It differs from the whole-title selection
    // a new edit starts with, so a restore that merely reopened the field would fail below.
    editingField()->setSelection(1, 3);
    const std::optional<VLISelection> captured = controller_->captureSelection();
    ASSERT_TRUE(captured);
    EXPECT_EQ(str(captured->fieldKey()), str(VLMNamedObjectName));
    EXPECT_EQ(captured->textRange(), (BKTextRange{1, 3}));
    controller_->commitEditing();
    EXPECT_EQ(editing(), "");
    // With no field editing there is nothing to capture; the earlier result is a separate value
    // and stays usable for the restore.
    EXPECT_EQ(controller_->captureSelection(), std::nullopt);
    controller_->restoreSelection(*captured);
    EXPECT_EQ(editing(), "Review/title");
    EXPECT_EQ(editingField()->selectionStart(), 1);
    EXPECT_EQ(str(editingField()->selectedText()), "evi");
}

// ---- requests to edit ----

class RefusingController : public CountingOutlineController {
public:
    // Turns down every change of selection, so a request to edit a row that is not selected can't
    // go through.
    bool outlineViewSelectionShouldChange(platform::OutlineView*) override { return false; }
};

TEST_F(EditingInPlaceTest, EveryRequestToEditIsAnsweredExactlyOnce)
{
    std::vector<bool> answers;
    // All requests share this recorder, so the length of the list shows that none was answered
    // twice and its order shows which answer came first. It is cleared before each new part.
    auto record = [&](bool started) { answers.push_back(started); };

    controller_->editNode(node(review), record);
    EXPECT_EQ(answers, (std::vector<bool>{true}));
    controller_->editNode(node(review), record);
    EXPECT_EQ(answers, (std::vector<bool>{true, true})) << "already editing: answered, nothing changes";
    EXPECT_EQ(editing(), "Review/title");

    answers.clear();
    BKTreeNode* draftNode = node(draft);
    // Keeps the node alive across the deletion, since the raw pointer is passed to editNode
    // afterwards and the tree may let go of the node.
    std::shared_ptr<BKTreeNode> hold = draftNode->shared_from_this();
    controller_->commitEditing();
    context.deleteObject(draft);
    controller_->editNode(draftNode, record);
    EXPECT_EQ(answers, (std::vector<bool>{false})) << "a deleted object is not edited, and the caller is told";
    display();

    // Requests while a row update is pending wait for it; a newer one
    // replaces the waiting one, which is told it did not start.
    answers.clear();
    VLMTask* added = VLMTask::createActionInParent(launch->task(), &context);
    added->setName(QStringLiteral("Added"));
    context.processPendingChanges();
    // The new task has been processed but not displayed, so its row update is still waiting. The
    // deferred path below depends on this state, hence the assertion.
    ASSERT_TRUE(controller_->isUpdateRowsScheduled());
    controller_->editModelObject(ship, nullptr, VLIEditingViewChooser::editingViewChooserForTitleField(), record);
    controller_->editModelObject(added, nullptr, VLIEditingViewChooser::editingViewChooserForTitleField(), record);
    // This answer belongs to the request for Ship, pushed out by the one for Added, which is
    // answered only by the display() below.
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_TRUE(controller_->needsDeferredEdit());
    display();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(editing(), "Added/title") << "the new row edits after the update, not before";

    answers.clear();
    controller_->commitEditing();
    // Destroys the old controller before the next is made. Assigning alone would construct the new
    // one first, and both would exist for a moment.
    controller_.reset();
    controller_ = std::make_unique<RefusingController>();
    controller_->setOutlineView(outline_);
    controller_->setTreeController(tree_.get());
    display();
    controller_->editNode(node(review), record);
    EXPECT_EQ(answers, (std::vector<bool>{false})) << "a refused selection change is told too";
    EXPECT_EQ(editing(), "");
}

TEST_F(EditingInPlaceTest, EditingARowInsideACollapsedProjectRevealsIt)
{
    controller_->collapseItemsAtIndexes({row(launch->task())}, false);
    display();
    // A negative row means the object has no row in the outline, which shows the collapse really
    // hid it before the edit is asked for.
    ASSERT_LT(row(review), 0);
    ASSERT_TRUE(edit(review));
    EXPECT_GE(row(review), 0);
    EXPECT_EQ(outline_->selectedRowIndexes(), (platform::IndexSet{row(review)}));
    EXPECT_EQ(editing(), "Review/title");
}

TEST_F(EditingInPlaceTest, DoubleClickingARowEditsItsTitle)
{
    const QRect rect = outline_->rectOfRow(row(ship));
    // rectOfRow counts from the top of the content, while the click is given in viewport
    // coordinates, so the scrolled distance is taken off. With 40 pixels scrolled away, a row
    // centred at 100 is clicked at 60.
    QTest::mouseDClick(outline_->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(0, outline_->visibleRect().top()));
    display();
    EXPECT_EQ(editing(), "Ship/title");
}

} // namespace
} // namespace velloc::test
