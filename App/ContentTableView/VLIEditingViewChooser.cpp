/*
 * Gives the keyboard focus to one view of an outline row and, where a point is known, sets the
 * caret or the selection there. The factories return one of five kinds of chooser, which find
 * their view differently: the title field, a field looked up by key, a held view, a held view with
 * a point, or the field nearest an x position. Whatever focus they give goes through focusView;
 * the two that carry a point reach it by startEditing, which focuses first and then calls
 * placeCaret. The Boolean answer tells whether the focus really arrived.
 */
#include "App/ContentTableView/VLIEditingViewChooser.h"

#include "App/ContentTableView/TableCellView.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "Platform/RunLoop.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace velloc {

// ---- VLISelection ----

VLISelection::VLISelection(BKTreeNode* node, const QString& fieldKey, BKTextRange range)
    : BKSelection(node, fieldKey.isEmpty() ? QVariant() : QVariant(fieldKey), range)
{
}

VLISelection::VLISelection(const QString& fieldKey) : VLISelection(nullptr, fieldKey) {}

QString VLISelection::fieldKey() const
{
    // The type is compared exactly, not by conversion: a column holding the number 3 answers a
    // null string, not "3". A selection made with an empty key holds an invalid variant and
    // answers a null string too.
    return column().metaType() == QMetaType::fromType<QString>() ? column().toString() : QString();
}

// ---- factories ----

std::shared_ptr<VLIEditingViewChooser> VLIEditingViewChooser::editingViewChooserForTitleField()
{
    return std::make_shared<VLITitleEditingViewChooser>();
}

std::shared_ptr<VLIEditingViewChooser> VLIEditingViewChooser::editingViewChooserWithFieldKey(const QString& key)
{
    return std::make_shared<VLIFieldKeyEditingViewChooser>(key);
}

std::shared_ptr<VLIEditingViewChooser> VLIEditingViewChooser::editingViewChooserWithEditingView(QWidget* view)
{
    return std::make_shared<VLISingleViewEditingViewChooser>(view);
}

std::shared_ptr<VLIEditingViewChooser> VLIEditingViewChooser::editingViewChooserWithEditingView(
    QWidget* view, QPoint outlineViewPoint, VLITextGranularity granularity)
{
    return std::make_shared<VLIPointInViewEditingViewChooser>(view, outlineViewPoint, granularity);
}

std::shared_ptr<VLIEditingViewChooser> VLIEditingViewChooser::editingViewChooserWithOutlineViewXEntrancePosition(
    double x, double directionStep, const QString& preferredFieldKey)
{
    return std::make_shared<VLIVerticalMovementDeferredEditingViewChooser>(x, directionStep, preferredFieldKey);
}

// ---- the shared steps ----

bool VLIEditingViewChooser::isOrContainsFocus(const QWidget* view)
{
    // isAncestorOf does not count the widget itself, hence the separate equality test.
    QWidget* focus = QApplication::focusWidget();
    return view && focus && (focus == view || view->isAncestorOf(focus));
}

namespace {

bool focusView(QWidget* view)
{
    // The focus policy does not matter: row fields refuse the clicks' and
    // Tab's focus, and are focused only here.
    if (!view || view->isHidden() || !view->isEnabled() || !view->window())
        return false;
    // Setting the focus is only a request: a focus proxy can redirect it and an inactive window
    // does not get it yet. The answer is therefore read back from the application, and focus on a
    // child of the view counts.
    view->setFocus(Qt::OtherFocusReason);
    return VLIEditingViewChooser::isOrContainsFocus(view);
}

void placeCaret(QWidget* view, QPoint local, VLITextGranularity granularity)
{
    if (auto* line = qobject_cast<QLineEdit*>(view)) {
        const int position = line->cursorPositionAt(local);
        if (granularity == VLITextGranularity::Character) {
            line->setCursorPosition(position);
            return;
        }
        if (granularity == VLITextGranularity::Paragraph) {
            line->selectAll();
            return;
        }
        // A word: from the start of the word at the point to its end.
        const QString text = line->text();
        // Grows both ways from the caret position. In "buy milk" position 5 gives start 4 and end
        // 8, so "milk" is selected; position 3, just after the y, gives 0 to 3, so "buy". Between
        // two characters that are neither letter nor digit the length is 0 and nothing is
        // selected.
        int start = position, end = position;
        while (start > 0 && text.at(start - 1).isLetterOrNumber())
            --start;
        while (end < text.size() && text.at(end).isLetterOrNumber())
            ++end;
        line->setSelection(start, end - start);
        return;
    }
    // Generic over the editor because QTextEdit and QPlainTextEdit have no common base class that
    // offers these cursor calls.
    auto place = [&](QTextCursor cursor, auto* edit) {
        QTextCursor at = edit->cursorForPosition(local);
        if (granularity == VLITextGranularity::Word)
            at.select(QTextCursor::WordUnderCursor);
        else if (granularity == VLITextGranularity::Paragraph)
            at.select(QTextCursor::BlockUnderCursor);
        (void)cursor;
        // cursorForPosition hands out a copy, so neither the caret nor the selection changes in
        // the editor until this call.
        edit->setTextCursor(at);
    };
    if (auto* text = qobject_cast<QTextEdit*>(view))
        place(text->textCursor(), text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(view))
        place(plain->textCursor(), plain);
}

} // namespace

bool VLIEditingViewChooser::startEditing(VLIOutlineView* outlineView, TableCellView* cell, QWidget* view,
                                         QPoint outlineViewPoint, VLITextGranularity granularity)
{
    // The answer is about the focus alone: the early returns below skip the caret but still report
    // a focused view. Views other than the title field and the note keep whatever caret they have.
    const bool focused = focusView(view);
    if (!focused || !cell || (view != cell->titleTextField() && view != cell->noteTextView()))
        return focused;
    // Laid out first, so the point meets the text where it is drawn.
    platform::RunLoop::performDisplayIfNeededBlocks();
    // Asked for again rather than using the view, because the focus may sit in a child of it, and
    // placeCaret goes by the type of the widget it is given.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !outlineView)
        return focused;
    placeCaret(focus, focus->mapFrom(outlineView->viewport(), outlineViewPoint), granularity);
    return focused;
}

// ---- the choosers ----

bool VLITitleEditingViewChooser::startEditingInOutlineView(VLIOutlineView*, TableCellView* cell)
{
    return cell && focusView(cell->titleTextField());
}

// Looked up in the given cell on each call and never stored, so one chooser works with whichever
// cell it is handed.
QWidget* VLIFieldKeyEditingViewChooser::editingViewInCell(TableCellView* cell) const
{
    if (!cell)
        return nullptr;
    return fieldKey_ == VLISelectionNoteTextViewFieldKey ? cell->noteTextView() : cell->detailTextFieldForRepresentedObjectKey(fieldKey_);
}

bool VLIFieldKeyEditingViewChooser::isAlreadyEditingChosenViewInTableCellView(TableCellView* cell) const
{
    return isOrContainsFocus(editingViewInCell(cell));
}

bool VLIFieldKeyEditingViewChooser::startEditingInOutlineView(VLIOutlineView* outlineView, TableCellView* cell)
{
    if (focusView(editingViewInCell(cell)))
        return true;
    // The field cannot edit (hidden, gone): the outline keeps the focus.
    if (outlineView)
        outlineView->setFocus(Qt::OtherFocusReason);
    // False although the outline was just focused: the answer concerns the chosen field.
    return false;
}

bool VLISingleViewEditingViewChooser::isAlreadyEditingChosenViewInTableCellView(TableCellView*) const
{
    // The held view is a weak pointer, so once the view is destroyed this reads as null and
    // answers false.
    return isOrContainsFocus(editingView_);
}

bool VLISingleViewEditingViewChooser::startEditingInOutlineView(VLIOutlineView*, TableCellView*)
{
    return focusView(editingView_);
}

bool VLIPointInViewEditingViewChooser::startEditingInOutlineView(VLIOutlineView* outlineView, TableCellView* cell)
{
    return startEditing(outlineView, cell, editingView_, outlineViewPoint_, granularity_);
}

bool VLIVerticalMovementDeferredEditingViewChooser::startEditingInOutlineView(VLIOutlineView* outlineView, TableCellView* cell)
{
    if (!outlineView || !cell)
        return false;
    QWidget* space = outlineView->viewport();
    // Only the x of the caret's column matters here; the y is replaced by the edge through which
    // the caret enters. Moving down (step 1) enters at the top, y 0; moving up (step -1) enters a
    // cell 40 high at y 40. The point then goes back to viewport coordinates, which startEditing
    // expects.
    const int x = cell->mapFrom(space, QPoint(int(xEntrancePosition_), 0)).x();
    const int y = directionStep_ >= 0 ? 0 : cell->height();
    const QPoint entry = cell->mapTo(space, QPoint(x, y));
    // Starts as the entry point, so startEditing has a usable point even if the lookup leaves it
    // untouched.
    QPoint hit = entry;
    QWidget* view = cell->nearestEditingViewForPoint(entry, space, directionStep_, &hit, preferredFieldKey_);
    if (!view)
        return false;
    const bool started = startEditing(outlineView, cell, view, hit, VLITextGranularity::Character);
    // Set after the caret has been placed, and also when the view did not take the focus.
    cell->setEditingViewHasOnlyMovedVertically(true);
    return started;
}

} // namespace velloc
