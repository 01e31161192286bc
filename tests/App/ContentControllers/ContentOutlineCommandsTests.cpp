// The content outline's commands: validation by selection and perspective,
// the field toggles and flag key, adding on folder rows, simplifying note
// styles (all or nothing) and the status circle.

#include "ContentOutlineTestSupport.h"

#include "Platform/Error.h"
#include "Platform/UndoManager.h"
#include "VellocModel/Notes/VLMNoteText.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Trees/VLMTagsContentTreeController.h"

namespace velloc::test {
namespace {

using platform::test::AlertResponder;

// Each command test starts with an active window, expanded rows and a focused outline, because
// keys go to the focused widget and simplifyStyle() refuses to run when the outline has no focus.
// A test selects rows, runs a command by selector, by key or by a direct controller call, and
// calls display() before reading the result. Refusals are read from the beep count, failures from
// alerts, and the size of a change from how much one undo takes back.
class ContentOutlineCommandsTest : public ContentOutlineTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the lines below use the window and the outline.
        // A window that never becomes active ends the set-up here, and the test body is then
        // skipped.
        ContentOutlineTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        expandAll();
        outline_->setFocus();
    }
    // A note with a colour, a size and bold text.
    VLMNamedObjectNoteTextStorage styledNote(VLMNamedObject* owner, const QString& first, const QString& second)
    {
        // The two runs carry different attributes, so there is a colour, a size and a font family
        // to be removed and a bold to be kept.
        VLMNamedObjectNoteTextStorage note(VLMNoteStyle{}, owner);
        VLMNoteTextAttributes loud;
        loud.bold = true;
        loud.foregroundColor = QStringLiteral("#ff0000");
        VLMNoteTextAttributes big;
        big.fontSize = 30;
        big.fontFamily = QStringLiteral("Serif");
        // The bold run has to be the first one, because isSimplified() looks for the bold at index
        // 0.
        note.appendText(first, loud);
        note.appendText(second, big);
        return note;
    }
    void giveStyledNotes()
    {
        step([&] {
            ASSERT_TRUE(draft->setNoteTextStorage(styledNote(draft, QStringLiteral("Call "), QStringLiteral("Ann")), nullptr));
            ASSERT_TRUE(review->setNoteTextStorage(styledNote(review, QStringLiteral("Read "), QStringLiteral("twice")), nullptr));
        });
        // Forgets the set-up's own changes, so that a later canUndo() speaks only of the command
        // under test.
        undo.removeAllActions();
        display();
    }
    static bool isSimplified(VLMNamedObject* object)
    {
        const VLMNamedObjectNoteTextStorage note = object->noteTextStorageForBaseStyle(nullptr);
        // Empty strings and a size of 0 mean that nothing is set. One run that still has, say,
        // size 30 makes the whole note count as not simplified.
        for (const auto& run : note.runs())
            if (!run.attributes.foregroundColor.isEmpty() || run.attributes.fontSize != 0 || !run.attributes.fontFamily.isEmpty())
                return false;
        // A note that lost its bold along with the rest fails here too, since an unset bold counts
        // as false.
        return note.hasStyles() && note.attributesAtIndex(0).bold.value_or(false); // the bold stays
    }
};

TEST_F(ContentOutlineCommandsTest, CommandsAreValidForTheSelectionAndPerspective)
{
    // Gives draft and review a note and leaves ship without one, which the two simplifying cases
    // at the end of the table rely on.
    giveStyledNotes();
    struct Case {
        const char* name;
        std::vector<TDOObject*> selection;
        const char* action;
        bool enabled;
    };
    // Several cases keep the command and change only the selection. Draft alone allows
    // toggleDueFieldEditing:, while draft and review together do not, so the number of rows makes
    // the difference.
    const Case cases[] = {
        {"a field of one action", {draft}, "toggleDueFieldEditing:", true},
        {"a field of two actions", {draft, review}, "toggleDueFieldEditing:", false},
        {"a field of a project (its own action)", {launch}, "toggleTagsFieldEditing:", true},
        {"the planned date without the capability", {draft}, "togglePlannedFieldEditing:", false},
        {"the project field of an action", {draft}, "toggleProjectFieldEditing:", true},
        {"the project field of a project", {launch}, "toggleProjectFieldEditing:", false},
        {"flagging one action", {review}, "toggleFlagState:", true},
        {"flagging two actions", {draft, review}, "toggleFlagState:", false},
        {"indenting an action with one above it", {review}, "indent:", true},
        {"indenting a project", {launch}, "indent:", false},
        {"indenting an action with a project", {review, home}, "indent:", false},
        {"simplifying a styled note", {draft}, "simplifyStyle:", true},
        {"simplifying without a note", {ship}, "simplifyStyle:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BKTreeNode*> nodes;
        for (TDOObject* object : c.selection)
            nodes.push_back(node(object));
        tree_->setSelectedNodes(nodes);
        display();
        EXPECT_EQ(enabled(c.action), c.enabled);
    }
    // Perspectives that do not arrange actions by hand refuse indenting.
    select({review});
    // The selection stays on review, which the table has just shown can be indented. A refusal in
    // this loop therefore comes from the perspective and not from the row.
    for (const QString& perspective : {VLMSidebarTabIdentifierTags, VLMSidebarTabIdentifierFlaggedItems}) {
        SCOPED_TRACE(perspective.toStdString());
        controller_->setPerspectiveSettings(builtinSettings(perspective));
        EXPECT_FALSE(enabled("indent:"));
        EXPECT_FALSE(enabled("outdent:"));
    }
    controller_->setPerspectiveSettings(builtinSettings(VLMSidebarTabIdentifierInbox));
    // With the same selection the command is valid again, so the refusals above did not come from
    // a lost selection.
    EXPECT_TRUE(enabled("indent:"));
}

TEST_F(ContentOutlineCommandsTest, FlagAndFieldKeysActOnExactlyOneRow)
{
    select({review});
    // beeps() is a running count, so each check compares it with a value taken just before the
    // keys.
    int before = beeps();
    key(Qt::Key_F);
    EXPECT_TRUE(review->isFlagged());
    EXPECT_EQ(beeps(), before);
    // A single undo has to clear the flag, so the key must have made one undoable change.
    undo.undo();
    display();
    EXPECT_FALSE(review->isFlagged());

    select({draft, review});
    before = beeps();
    key(Qt::Key_F);
    key(Qt::Key_D);
    // Each of the two keys beeps once, which gives 2, and neither row's flag changes.
    EXPECT_EQ(beeps() - before, 2) << "field and flag keys need one row";
    EXPECT_FALSE(draft->isFlagged());
    EXPECT_FALSE(review->isFlagged());
}

TEST_F(ContentOutlineCommandsTest, AFieldToggleScrollsItsRowIntoViewAndTriesOnceMore)
{
    VLIMetadataItemsLayoutManager* manager = controller_->metadataItemsLayoutManager();
    // The due date has to be a field the layout offers for editing. Otherwise the toggle would do
    // nothing, as the end of this test shows for other fields, and the scrolling checks would
    // prove nothing.
    ASSERT_TRUE(manager->fluidEditingFieldKeyPaths().contains(VLMTaskDateDue));
    window_->resize(500, 60); // a row or two in view
    display();
    const int target = row(post);
    ASSERT_GT(target, 3);
    outline_->scrollRowToVisible(0);
    tree_->setSelectedNodes(std::vector<BKTreeNode*>{node(post)});
    platform::test::runEventLoop();
    // Selecting a row may scroll by itself. The event loop has run by now, so going back to the
    // top here leaves the target out of view for the check below.
    outline_->scrollRowToVisible(0);
    const auto inView = [&] {
        // The visible rows form a half-open range: a first row of 2 with a count of 2 covers rows
        // 2 and 3, but not 4.
        const auto [first, count] = outline_->rowsInRect(outline_->visibleRect());
        return target >= first && target < first + count;
    };
    ASSERT_FALSE(inView());

    controller_->doToggleFieldEditingForKeyPath(VLMTaskDateDue, QStringLiteral("toggleDueFieldEditing:"));
    // No event loop turn lies between the call and these two checks, so the scrolling happens
    // inside the call while the retry is still outstanding.
    EXPECT_TRUE(controller_->isPerformingInitialAttemptToScrollToSelectedRow());
    EXPECT_TRUE(inView()) << "scrolled to the selected row";
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return !controller_->isPerformingInitialAttemptToScrollToSelectedRow(); }, 2000))
        << "the retry runs once and ends";

    // A field the layout does not offer for editing does nothing at all.
    const QStringList editable = manager->fluidEditingFieldKeyPaths();
    // Which fields can be edited depends on the layout, so the keys are filtered by the manager's
    // own list and not by a fixed one.
    for (const QString& key : {VLMTaskDateCompleted, VLMTaskAlarms, VLMTaskEstimatedTimeSpan, VLMTaskRepeats}) {
        if (editable.contains(key))
            continue;
        // Starting from the top again makes inView() false beforehand, so it stays false only if
        // the call does not scroll.
        outline_->scrollRowToVisible(0);
        controller_->doToggleFieldEditingForKeyPath(key, QStringLiteral("toggleCompletionFieldEditing:"));
        EXPECT_FALSE(controller_->isPerformingInitialAttemptToScrollToSelectedRow()) << key.toStdString();
        EXPECT_FALSE(inView()) << key.toStdString();
    }
}

TEST_F(ContentOutlineCommandsTest, NoEmptyGroupGoesAboveOrBelowATagRow)
{
    // The Tags perspective's rows: tags with their actions.
    VLMTagsContentTreeController tags(&context, nullptr, nullptr);
    tags.setSourceObjects({errands, waiting});
    controller_->setPerspectiveSettings(builtinSettings(VLMSidebarTabIdentifierTags));
    controller_->setTreeController(&tags);
    display();
    const int rows = outline_->numberOfRows();
    ASSERT_GT(rows, 0);
    BKTreeNode* tagNode = tags.nodeForObject(errands, BKTreeNodeLookupLoadingPath);
    ASSERT_TRUE(tagNode);
    tags.setSelectedNodes(std::vector<BKTreeNode*>{tagNode});
    display();
    for (const char* selector : {"addEmptyGroupAbove:", "addEmptyGroupBelow:"}) {
        SCOPED_TRACE(selector);
        const int before = beeps();
        command(selector);
        // A refused command beeps once and leaves the number of rows as it was.
        EXPECT_EQ(beeps() - before, 1);
        EXPECT_EQ(outline_->numberOfRows(), rows);
    }
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(enabled("indent:")) << "tags are not rearranged by indenting";
    // The tags tree is local to this test and is destroyed before TearDown() runs, so the
    // controller has to be given the fixture's tree back first.
    controller_->setTreeController(tree_.get());
}

TEST_F(ContentOutlineCommandsTest, SimplifyNoteStyleChangesEveryNoteOrNone)
{
    giveStyledNotes();
    // These copies are the reference for two checks: that the failed run left nothing behind, and
    // that undo brings the styles back.
    const VLMNamedObjectNoteTextStorage draftBefore = draft->noteTextStorageForBaseStyle(nullptr);
    const VLMNamedObjectNoteTextStorage reviewBefore = review->noteTextStorageForBaseStyle(nullptr);
    select({draft, review});
    outline_->setFocus();

    // The second note cannot be written: the first is put back, the failure
    // is presented, and there is nothing to undo.
    {
        AlertResponder alerts;
        VLIContentOutlineViewController::setNoteWriterForTesting(
            [this](VLMNamedObject* object, const VLMNamedObjectNoteTextStorage& storage, platform::Error* outError) {
                // Only review fails, while draft goes through the real setter. The failed run thus
                // has a real change to take back.
                if (object == review) {
                    if (outError)
                        *outError = platform::Error::make(QStringLiteral("Test"), 1, QStringLiteral("The disk is full."));
                    return false;
                }
                return object->setNoteTextStorage(storage, outError);
            });
        platform::Error error;
        EXPECT_FALSE(controller_->simplifyStyle(&error));
        display();
        // The failure goes two ways: to the caller through the error argument and to the user as
        // exactly one alert.
        EXPECT_FALSE(error.isNull());
        EXPECT_EQ(alerts.count(), 1);
        EXPECT_TRUE(draft->noteTextStorageForBaseStyle(nullptr).hasSameContents(draftBefore));
        EXPECT_TRUE(review->noteTextStorageForBaseStyle(nullptr).hasSameContents(reviewBefore));
        EXPECT_FALSE(undo.canUndo());
        // The writer is set on the class and captures this test, so it has to be cleared before
        // the next command writes for real and before the test ends.
        VLIContentOutlineViewController::setNoteWriterForTesting({});
    }

    // Written: both notes at once, one undo step.
    command("simplifyStyle:");
    EXPECT_TRUE(isSimplified(draft));
    EXPECT_TRUE(isSimplified(review));
    // Only the styles go. The text of the two runs, "Call " and "Ann", stays as it was.
    EXPECT_EQ(draft->note(), QStringLiteral("Call Ann"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Simplify Note Style"));
    // One undo has to restore both notes, which shows that they were written as one step.
    undo.undo();
    display();
    EXPECT_TRUE(draft->noteTextStorageForBaseStyle(nullptr).hasSameContents(draftBefore));
    EXPECT_TRUE(review->noteTextStorageForBaseStyle(nullptr).hasSameContents(reviewBefore));
    undo.redo();
    display();
    EXPECT_TRUE(isSimplified(draft));
    EXPECT_TRUE(isSimplified(review));

    // Not from a field: only the focused outline simplifies.
    undo.undo();
    // The undo brings the styles back. Without it the last check could not tell a refused command
    // from the earlier simplifying.
    display();
    window_->setFocus();
    const int before = beeps();
    EXPECT_FALSE(controller_->simplifyStyle());
    EXPECT_EQ(beeps() - before, 1);
    EXPECT_FALSE(isSimplified(draft));
}

TEST_F(ContentOutlineCommandsTest, TheStatusCircleCompletesItsOwnRowAfterTheClick)
{
    AlertResponder alerts;
    // The selected row differs from the clicked one on purpose: draft has to be completed and
    // review left alone, so the click acts on its own row and not on the selection.
    select({review});
    auto* cell = qobject_cast<VLIActionProxyCellView*>(outline_->viewAtRow(row(draft), true));
    ASSERT_TRUE(cell);
    controller_->cellViewClickedAccessoryButton(cell, cell->statusCircle());
    EXPECT_FALSE(draft->isCompleted()) << "not during the click";
    // The completing is put off until after the click has returned, and it has taken place by the
    // end of this call.
    display();
    EXPECT_TRUE(draft->isCompleted());
    EXPECT_FALSE(review->isCompleted());

    // A row whose action went meanwhile only beeps.
    auto* other = qobject_cast<VLIActionProxyCellView*>(outline_->viewAtRow(row(ship), true));
    // The cell is fetched while ship still exists, because its row can no longer be looked up by
    // object after the deletion.
    ASSERT_TRUE(other);
    step([&] { context.deleteObject(ship); });
    const int before = beeps();
    controller_->cellViewClickedAccessoryButton(other, other->statusCircle());
    display();
    EXPECT_EQ(beeps() - before, 1);
}

} // namespace
} // namespace velloc::test
