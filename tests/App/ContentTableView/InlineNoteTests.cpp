// The inline note of a row, hosted by a small real widget over an action of
// the content outline tests' database (the row cells host it the same way):
// typing and ending editing writes the note once (one undo step that undo
// takes back), a failed save keeps the text, the mark and the typing history
// and tells the user, Escape aborts back to the stored note, Return ends
// editing and asks for a new row, a collapsed note takes no typing, the
// height cache, and expansion with overlapping animations posted by the
// real outline controller.

#include "../ContentControllers/ContentOutlineTestSupport.h"

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/VLIInlineNote.h"
#include "App/Tr.h"
#include "TesselFoundation/VLPreference.h"

#include <QFontMetrics>
#include <QTextDocument>

namespace velloc::test {
namespace {

class TestNoteHost : public QWidget, public VLIInlineNoteHost {
public:
    TestNoteHost(VLMTask* task, VLIOutlineView* outline, QWidget* parent)
        : QWidget(parent), task(task), outline(outline)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        hosting = new QWidget(this);
        layout->addWidget(hosting);
        note = new VLIInlineNote(this, hosting);
        setMinimumHeight(80);
    }
    QWidget* inlineNoteHostWidget() const override { return const_cast<TestNoteHost*>(this); }
    VLMTask* inlineNoteTaskForRepresentedObject(platform::KeyValueObservable* object) const override
    {
        return dynamic_cast<VLMTask*>(object);
    }
    platform::KeyValueObservable* inlineNoteRepresentedObject() const override { return task; }
    std::shared_ptr<ReactiveBooleanVariable> inlineNoteExpandedState() const override { return expanded; }
    bool inlineNoteMakeOutlineFirstResponder() override
    {
        if (outlineRefusesFocus)
            return false;
        outline->setFocus(Qt::OtherFocusReason);
        return !note->noteTextView()->hasFocus();
    }
    bool inlineNotePerformOutlineCommand(const QString& command) override
    {
        commands << command;
        return true;
    }
    void inlineNoteWantsHeightRefresh() override { ++heightRefreshes; }
    void presentInlineNoteError(const platform::Error& error) override { errors << error.localizedDescription(); }

    VLMTask* task;
    VLIOutlineView* outline;
    QWidget* hosting = nullptr;
    VLIInlineNote* note = nullptr;
    std::shared_ptr<ReactiveBooleanVariable> expanded = std::make_shared<ReactiveBooleanVariable>();
    bool outlineRefusesFocus = false;
    QStringList commands;
    QStringList errors;
    int heightRefreshes = 0;
};

class InlineNoteTest : public ContentOutlineTest {
protected:
    void SetUp() override
    {
        ContentOutlineTest::SetUp();
        undo.beginUndoGrouping();
        draft->setNote(QStringLiteral("Old note"));
        undo.endUndoGrouping();
        context.processPendingChanges();
        undo.removeAllActions();
        host = new TestNoteHost(draft, outline_, window_.get());
        window_->layout()->addWidget(host);
        QApplication::setActiveWindow(window_.get());
        platform::test::runEventLoop();
    }
    void TearDown() override
    {
        escapePreference()->setBoolValue(true);
        ContentOutlineTest::TearDown();
    }
    static VLPreference* escapePreference()
    {
        return VLPreference::preferenceForKey(QStringLiteral("BKShouldToggleEditingWithEscapeKey"), true);
    }
    VLINoteStyledTextView* expandAndEdit()
    {
        host->note->nodeNoteExpansionStateChanged(true);
        VLINoteStyledTextView* view = host->note->noteTextView();
        if (!view)
            return nullptr;
        view->setFocus(Qt::MouseFocusReason);
        view->moveCursor(QTextCursor::End);
        return view;
    }
    TestNoteHost* host = nullptr;
};

TEST_F(InlineNoteTest, TypingAndEndingEditingWritesTheNoteOnceAsOneUndoStep)
{
    VLINoteStyledTextView* view = expandAndEdit();
    ASSERT_TRUE(view);
    EXPECT_TRUE(host->expanded->value());
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Old note"));
    ASSERT_TRUE(view->hasFocus());

    QTest::keyClicks(view, QStringLiteral(" and more"));
    EXPECT_EQ(draft->note(), QStringLiteral("Old note")); // nothing per keystroke
    EXPECT_TRUE(host->note->hasUnsavedEdits());
    EXPECT_FALSE(undo.canUndo());

    outline_->setFocus();
    EXPECT_FALSE(view->hasFocus());
    EXPECT_EQ(draft->note(), QStringLiteral("Old note and more"));
    EXPECT_FALSE(host->note->hasUnsavedEdits());
    EXPECT_FALSE(view->document()->isUndoAvailable()); // the typing history went with the save
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), Tr::tr("Edit Note"));

    undo.undo();
    context.processPendingChanges();
    EXPECT_EQ(draft->note(), QStringLiteral("Old note"));
    EXPECT_FALSE(undo.canUndo()); // it was one step

    // Editing again without a change writes nothing (the redo stays).
    host->note->updateNote();
    view->setFocus(Qt::MouseFocusReason);
    outline_->setFocus();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(undo.canRedo());
    EXPECT_EQ(draft->note(), QStringLiteral("Old note"));
}

TEST_F(InlineNoteTest, AFailedSaveKeepsTheTextTheMarkAndTheTypingHistoryAndTellsTheUser)
{
    VLINoteStyledTextView* view = expandAndEdit();
    ASSERT_TRUE(view);
    QTest::keyClicks(view, QStringLiteral(" ab"));
    // A character a note cannot carry makes the model refuse the note.
    view->textCursor().insertText(QString(QChar(0x0001)));
    outline_->setFocus();

    EXPECT_EQ(host->errors.size(), 1);
    EXPECT_EQ(draft->note(), QStringLiteral("Old note"));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(host->note->hasUnsavedEdits());
    EXPECT_TRUE(view->toPlainText().startsWith(QStringLiteral("Old note ab")));
    EXPECT_TRUE(view->document()->isUndoAvailable());

    // Mended, the next push writes it.
    view->setFocus(Qt::MouseFocusReason);
    view->moveCursor(QTextCursor::End);
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_TRUE(host->note->pushUnsavedEdits());
    EXPECT_EQ(draft->note(), QStringLiteral("Old note ab"));
    EXPECT_FALSE(host->note->hasUnsavedEdits());
    EXPECT_EQ(host->errors.size(), 1);
}

TEST_F(InlineNoteTest, EscapeAbortsToTheStoredNoteWhenThePreferenceIsOn)
{
    escapePreference()->setBoolValue(true);
    VLINoteStyledTextView* view = expandAndEdit();
    ASSERT_TRUE(view);
    QTest::keyClicks(view, QStringLiteral(" typo"));
    const int refreshes = host->heightRefreshes;
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->hasFocus());
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Old note"));
    EXPECT_EQ(draft->note(), QStringLiteral("Old note"));
    EXPECT_FALSE(host->note->hasUnsavedEdits());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_GT(host->heightRefreshes, refreshes); // re-measured at once

    // Off: Escape leaves the edit going on, and ending it saves.
    escapePreference()->setBoolValue(false);
    view->setFocus(Qt::MouseFocusReason);
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view, QStringLiteral(" kept"));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_TRUE(host->note->hasUnsavedEdits());
    outline_->setFocus();
    EXPECT_EQ(draft->note(), QStringLiteral("Old note kept"));
}

TEST_F(InlineNoteTest, ReturnEndsEditingAndAsksForANewRow)
{
    VLINoteStyledTextView* view = expandAndEdit();
    ASSERT_TRUE(view);
    QTest::keyClicks(view, QStringLiteral("!"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->hasFocus());
    EXPECT_EQ(host->commands, QStringList{QStringLiteral("insertNewline:")});
    EXPECT_EQ(draft->note(), QStringLiteral("Old note!"));

    // Ctrl-Return ends editing and adds no row.
    view->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(view->hasFocus());
    EXPECT_EQ(host->commands.size(), 1);

    // When the outline refuses the focus no row is made and Return stays a line break.
    host->outlineRefusesFocus = true;
    view->setFocus(Qt::MouseFocusReason);
    view->moveCursor(QTextCursor::End);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(host->commands.size(), 1);
    EXPECT_EQ(view->noteTextStorage().string(), QStringLiteral("Old note!\n"));
}

TEST_F(InlineNoteTest, ACollapsedNoteTakesNoTyping)
{
    VLINoteStyledTextView* view = expandAndEdit();
    ASSERT_TRUE(view);
    host->expanded->clear(); // collapsing: the view stays while the animation runs
    QTest::keyClicks(view, QStringLiteral("zzz"));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Old note"));
    EXPECT_FALSE(host->note->hasUnsavedEdits());
}

TEST_F(InlineNoteTest, TheHeightCacheHoldsAnEditedNoteAtItsExactWidthOnly)
{
    const QString id = VLIInlineNote::noteHeightCacheIdentifierForObject(draft);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_FALSE(VLIInlineNote::hasCachedHeightForNoteTextViewForRepresentedObjectID(id, host->width()));

    VLINoteStyledTextView* view = expandAndEdit();
    ASSERT_TRUE(view);
    QTest::keyClicks(view, QStringLiteral("x"));
    const double width = host->width();
    EXPECT_TRUE(VLIInlineNote::hasCachedHeightForNoteTextViewForRepresentedObjectID(id, width));
    EXPECT_FALSE(VLIInlineNote::hasCachedHeightForNoteTextViewForRepresentedObjectID(id, width + 0.5));
    EXPECT_EQ(VLIInlineNote::cachedHeightForNoteTextViewForRepresentedObjectID(id, width - 1), 0);

    // Row measurement reads it at that width only.
    VLIOutlineLayoutContext context;
    context.isNoteExpanded = true;
    context.availableWidth = width;
    VLIInlineNote::cacheHeightForNoteTextViewForRepresentedObjectID(321, id, width);
    EXPECT_EQ(VLIInlineNote::heightForNoteInCell(host, host->note, outline_, draft, context), 321);
    context.availableWidth = width - 1;
    const double measured = VLIInlineNote::heightForNoteInCell(host, host->note, outline_, draft, context);
    EXPECT_GT(measured, 2 * VLINoteStyledTextView::TextContainerInsetHeight);
    EXPECT_LT(measured, 321);
    context.isNoteExpanded = false;
    EXPECT_EQ(VLIInlineNote::heightForNoteInCell(host, host->note, outline_, draft, context), 0);
    context.isNoteAutoExpanded = true;
    EXPECT_GT(VLIInlineNote::heightForNoteInCell(host, host->note, outline_, draft, context), 0);

    outline_->setFocus(); // editing ends: the entry goes
    EXPECT_FALSE(VLIInlineNote::hasCachedHeightForNoteTextViewForRepresentedObjectID(id, width));

    // Missing identifiers are ignored.
    VLIInlineNote::cacheHeightForNoteTextViewForRepresentedObjectID(10, QString(), 100);
    EXPECT_FALSE(VLIInlineNote::hasCachedHeightForNoteTextViewForRepresentedObjectID(QString(), 100));
    VLIInlineNote::clearCachedHeightForNoteTextViewForRepresentedObjectID(QString());
}

TEST_F(InlineNoteTest, TypingARowTallerRefreshesTheHeightOnlyForRealChanges)
{
    VLINoteStyledTextView* view = expandAndEdit();
    ASSERT_TRUE(view);
    QTest::keyClicks(view, QStringLiteral("x"));
    const int afterOneKey = host->heightRefreshes;
    QTest::keyClicks(view, QStringLiteral("yz")); // same line: no refresh
    EXPECT_EQ(host->heightRefreshes, afterOneKey);
    QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(view, QStringLiteral("second line"));
    EXPECT_GT(host->heightRefreshes, afterOneKey);
    const QString id = VLIInlineNote::noteHeightCacheIdentifierForObject(draft);
    EXPECT_EQ(VLIInlineNote::cachedHeightForNoteTextViewForRepresentedObjectID(id, host->width()), view->heightOfContentForWidth());
}

TEST_F(InlineNoteTest, OverlappingAnimationsRemoveTheViewAfterTheLastOne)
{
    expandAll();
    BKTreeNode* row = node(draft);
    ASSERT_TRUE(row);
    host->note->setNode(row);
    ASSERT_EQ(controller_->setNodeNoteExpandedAnimated(row, true, true), VLINodeNoteDone);
    EXPECT_EQ(host->note->runningNoteExpansionChangeAnimations(), 1);
    EXPECT_TRUE(host->note->noteTextView()); // made before the animation
    EXPECT_TRUE(host->expanded->value());

    platform::RunLoop::runFor(100);
    ASSERT_EQ(controller_->setNodeNoteExpandedAnimated(row, false, true), VLINodeNoteDone);
    EXPECT_EQ(host->note->runningNoteExpansionChangeAnimations(), 2);
    EXPECT_FALSE(host->expanded->value());

    ASSERT_TRUE(platform::test::runUntil([&] { return host->note->runningNoteExpansionChangeAnimations() == 1; }));
    EXPECT_TRUE(host->note->noteTextView()); // the collapse still runs
    ASSERT_TRUE(platform::test::runUntil([&] { return host->note->runningNoteExpansionChangeAnimations() == 0; }));
    EXPECT_FALSE(host->note->noteTextView());

    // A new node during an animation starts the count afresh.
    ASSERT_EQ(controller_->setNodeNoteExpandedAnimated(row, true, true), VLINodeNoteDone);
    EXPECT_EQ(host->note->runningNoteExpansionChangeAnimations(), 1);
    host->note->setNode(node(review));
    EXPECT_EQ(host->note->runningNoteExpansionChangeAnimations(), 0);
    platform::RunLoop::runFor(250);
    EXPECT_EQ(host->note->runningNoteExpansionChangeAnimations(), 0); // the old node's completion is not ours
}

TEST_F(InlineNoteTest, ARefreshFollowsTheModelKeepingTheSelectionClampedButNeverUnderTyping)
{
    host->note->nodeNoteExpansionStateChanged(true);
    VLINoteStyledTextView* view = host->note->noteTextView();
    ASSERT_TRUE(view);
    QTextCursor cursor(view->document());
    cursor.setPosition(4);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    undo.beginUndoGrouping();
    draft->setNote(QStringLiteral("Old"));
    undo.endUndoGrouping();
    host->note->updateNote();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Old"));
    EXPECT_EQ(view->textCursor().selectionStart(), 3);
    EXPECT_EQ(view->textCursor().selectionEnd(), 3);

    // While the person types, the model's change waits; ending the edit writes the typed note.
    view->setFocus(Qt::MouseFocusReason);
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view, QStringLiteral(" mine"));
    undo.beginUndoGrouping();
    draft->setNote(QStringLiteral("From sync"));
    undo.endUndoGrouping();
    host->note->updateNote();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Old mine"));
    outline_->setFocus();
    EXPECT_EQ(draft->note(), QStringLiteral("Old mine"));
}

TEST_F(InlineNoteTest, ReuseRemovesTheViewAndForgetsTheExpansion)
{
    VLINoteStyledTextView* view = expandAndEdit();
    ASSERT_TRUE(view);
    host->note->setInitialNoteExpansionState(true);
    QTest::keyClicks(view, QStringLiteral(" typed"));
    host->note->prepareForReuse(); // while typing: what was typed is kept
    EXPECT_EQ(draft->note(), QStringLiteral("Old note typed"));
    EXPECT_FALSE(host->note->noteTextView());
    EXPECT_FALSE(host->expanded->value());
    EXPECT_FALSE(host->note->noteInitiallyExpanded());

    // An initially expanded note shows when the cell draws.
    host->note->setInitialNoteExpansionState(true);
    host->note->cellWillDraw();
    EXPECT_TRUE(host->expanded->value());
    ASSERT_TRUE(host->note->noteTextView());
    EXPECT_EQ(host->note->noteTextView()->toPlainText(), QStringLiteral("Old note typed"));
}

// The row cell of the content outline hosts the note the same way.
TEST_F(InlineNoteTest, ARowsNoteIsEditedInPlaceAndReturnAddsARowBelow)
{
    expandAll();
    BKTreeNode* row = node(draft);
    ASSERT_TRUE(row);
    ASSERT_EQ(controller_->setNodeNoteExpandedAnimated(row, true, false), VLINodeNoteDone);
    display();
    auto* cell = dynamic_cast<VLIActionProxyCellView*>(outline_->tableCellViewAtRow(outline_->rowForItem(row), false));
    ASSERT_TRUE(cell);
    VLINoteStyledTextView* view = qobject_cast<VLINoteStyledTextView*>(cell->noteTextView());
    ASSERT_TRUE(view);
    EXPECT_TRUE(cell->isNoteExpanded()->value());
    EXPECT_TRUE(view->isVisible());
    EXPECT_GT(view->height(), 0);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Old note"));

    const int rowsBefore = outline_->numberOfRows();
    view->setFocus(Qt::MouseFocusReason);
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view, QStringLiteral(", in the row"));
    EXPECT_EQ(draft->note(), QStringLiteral("Old note"));
    QTest::keyClick(view, Qt::Key_Return);
    display();
    EXPECT_EQ(draft->note(), QStringLiteral("Old note, in the row"));
    EXPECT_EQ(outline_->numberOfRows(), rowsBefore + 1) << rows();
}

// A row of the content outline with its note open for typing.
struct OpenRowNote {
    VLIActionProxyCellView* cell = nullptr;
    VLINoteStyledTextView* view = nullptr;
    int row = -1;
};

class InlineNoteInRowTest : public InlineNoteTest {
protected:
    OpenRowNote openNote(TDOObject* object)
    {
        expandAll();
        BKTreeNode* rowNode = node(object);
        if (!rowNode || controller_->setNodeNoteExpandedAnimated(rowNode, true, false) != VLINodeNoteDone)
            return {};
        display();
        OpenRowNote open;
        open.row = outline_->rowForItem(rowNode);
        open.cell = dynamic_cast<VLIActionProxyCellView*>(outline_->tableCellViewAtRow(open.row, false));
        open.view = open.cell ? qobject_cast<VLINoteStyledTextView*>(open.cell->noteTextView()) : nullptr;
        if (open.view) {
            open.view->setFocus(Qt::MouseFocusReason);
            open.view->moveCursor(QTextCursor::End);
        }
        return open;
    }
    int rowHeight(int row) const { return outline_->rectOfRow(row).height(); }
    int measures() const { return static_cast<CountingContentOutlineController*>(controller_.get())->heightRequests; }
};

// Typing within a line re-measures no row; a line added grows the row by
// the line and the note view with it, and taking the line away shrinks both
// back. The model hears nothing until editing ends, then one change and one
// undo step that takes it back, and the open note shows the undone note.
TEST_F(InlineNoteInRowTest, TypingResizesTheRowOnlyForLinesAndWritesTheNoteOnceWhenEditingEnds)
{
    OpenRowNote open = openNote(draft);
    ASSERT_TRUE(open.view);
    ASSERT_TRUE(open.view->hasFocus());
    int noteChanges = 0;
    const platform::ObservationToken observing =
        draft->addObserver(QStringLiteral("note"), 0, [&](const platform::KeyValueChange&) { ++noteChanges; });
    QTest::keyClicks(open.view, QStringLiteral(" a"));
    display();
    const int oneLine = rowHeight(open.row);
    const int viewOneLine = open.view->height();
    const int measured = measures();

    QTest::keyClicks(open.view, QStringLiteral("nd more"));
    display();
    EXPECT_EQ(measures(), measured);
    EXPECT_EQ(rowHeight(open.row), oneLine);
    EXPECT_EQ(open.view->height(), viewOneLine);

    QTest::keyClick(open.view, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(open.view, QStringLiteral("second"));
    display();
    const int lineStep = QFontMetrics(open.view->document()->defaultFont()).lineSpacing();
    EXPECT_GE(rowHeight(open.row), oneLine + lineStep - 2);
    EXPECT_GE(open.view->height(), viewOneLine + lineStep - 2);
    EXPECT_EQ(open.view->height(), int(open.view->heightOfContentForWidth()));
    const int twoLines = rowHeight(open.row);
    const int measuredTwoLines = measures();
    QTest::keyClicks(open.view, QStringLiteral(" line"));
    display();
    EXPECT_EQ(measures(), measuredTwoLines);
    EXPECT_EQ(rowHeight(open.row), twoLines);

    for (int i = 0; i < 12; ++i) // "second line" and its line break
        QTest::keyClick(open.view, Qt::Key_Backspace);
    display();
    EXPECT_EQ(open.view->toPlainText(), QStringLiteral("Old note and more"));
    EXPECT_EQ(rowHeight(open.row), oneLine);
    EXPECT_EQ(open.view->height(), viewOneLine);
    EXPECT_EQ(noteChanges, 0);
    EXPECT_EQ(draft->note(), QStringLiteral("Old note"));
    EXPECT_FALSE(undo.canUndo());

    outline_->setFocus();
    display();
    EXPECT_EQ(draft->note(), QStringLiteral("Old note and more"));
    EXPECT_EQ(noteChanges, 1);
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), Tr::tr("Edit Note"));
    undo.undo();
    display();
    EXPECT_EQ(draft->note(), QStringLiteral("Old note"));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(open.view->toPlainText(), QStringLiteral("Old note"));
}

// The note's own typing history: Ctrl-Z in the note takes the typing back
// there, and a note typed back to what is stored writes nothing.
TEST_F(InlineNoteInRowTest, UndoInTheNoteTakesTypingBackAndANoteTypedBackWritesNothing)
{
    OpenRowNote open = openNote(draft);
    ASSERT_TRUE(open.view);
    QTest::keyClicks(open.view, QStringLiteral(" typed"));
    EXPECT_EQ(open.view->toPlainText(), QStringLiteral("Old note typed"));
    QTest::keyClick(open.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(open.view->toPlainText(), QStringLiteral("Old note"));
    EXPECT_TRUE(open.view->document()->isRedoAvailable());
    outline_->setFocus();
    display();
    EXPECT_EQ(draft->note(), QStringLiteral("Old note"));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(open.cell->inlineNote()->hasUnsavedEdits());
}

// A note changed elsewhere while it is open: shown at the next display
// while nothing is typed; while something is, the typing stays and is what
// ending the edit writes.
TEST_F(InlineNoteInRowTest, ANoteChangedElsewhereShowsUnlessTypedInto)
{
    OpenRowNote open = openNote(draft);
    ASSERT_TRUE(open.view);
    auto changeNote = [&](const QString& note) {
        undo.beginUndoGrouping();
        draft->setNote(note);
        undo.endUndoGrouping();
        display();
    };
    changeNote(QStringLiteral("Synced note"));
    EXPECT_EQ(open.view->toPlainText(), QStringLiteral("Synced note"));
    EXPECT_TRUE(open.view->hasFocus());

    // A longer note from elsewhere grows the open row.
    const int before = rowHeight(open.row);
    changeNote(QStringLiteral("Synced note\nwith a second line"));
    EXPECT_EQ(open.view->toPlainText(), QStringLiteral("Synced note\nwith a second line"));
    EXPECT_GT(rowHeight(open.row), before);

    open.view->moveCursor(QTextCursor::End);
    QTest::keyClicks(open.view, QStringLiteral(" mine"));
    changeNote(QStringLiteral("Changed again"));
    EXPECT_EQ(open.view->toPlainText(), QStringLiteral("Synced note\nwith a second line mine"));
    outline_->setFocus();
    display();
    EXPECT_EQ(draft->note(), QStringLiteral("Synced note\nwith a second line mine"));
}

} // namespace
} // namespace velloc::test
