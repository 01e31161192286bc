// Editing in place of the outline view controller: starting the edit of a
// row's field (revealing, scrolling to and selecting the row first), waiting
// for a pending row update, ending, dropping and partially saving an edit,
// capturing the edited field and restoring it after a rearrangement, and the
// cells' requests while they edit (moving to another field or row, the
// outline command that ends an edit, a conflict with a change made elsewhere).

#include "App/ContentTableView/VLIOutlineViewController.h"

#include "App/ContentTableView/VLIEditingViewChooser.h"
#include "App/ContentTableView/VLITextField.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Alert.h"
#include "TesselBase/TBAssertions.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace velloc {

namespace {

// Moves keyboard editing into a row's field and back out of it. A request enters through editNode
// or editModelObject; while a row update is scheduled, shouldDeferEdit stores the latest one, and
// a queued check sends it through the same entry points again. Otherwise editNodeNow ends the
// current edit, reveals, scrolls to and selects the row, and leaves the choice of view to the
// chooser. A completion travels with the request and is called at most once. captureSelection and
// restoreSelection describe the edited field by node, key and text range, so it can be found again
// after rows move.
bool isDeletedOrInvalidated(platform::KeyValueObservable* object)
{
    return TableCellView::isDeletedOrInvalidatedObject(object);
}

// The completion of a request, called once at most.
struct Completion {
    // An empty block is allowed: calling the struct then does nothing, so callers that want no
    // answer pass {}.
    explicit Completion(VLIOutlineViewController::VLIEditingCompletion block) : block_(std::move(block)) {}
    void operator()(bool started)
    {
        // The block is taken out before it runs, so a second call finds nothing, even one made
        // from inside the block itself.
        if (auto block = std::exchange(block_, {}))
            block(started);
    }
    // Handed on to the next step, which copies it if it has to wait. No destructor answers for a
    // block left here, so a request that was passed on is not also refused.
    VLIOutlineViewController::VLIEditingCompletion block_;
};

// Cuts a value down for the alert's sentence. A text of 80 characters stays whole; one of 81 keeps
// its first 79 and gains an ellipsis, which makes 80 again.
QString shortText(const QVariant& value)
{
    QString text = value.toString();
    if (text.size() > 80)
        text = text.left(79) + QChar(0x2026);
    return text;
}

} // namespace

// ---- starting ----

void VLIOutlineViewController::editNode(BKTreeNode* node, VLIEditingCompletion completion)
{
    editNode(node, VLIEditingViewChooser::editingViewChooserForTitleField(), std::move(completion));
}

// Refuses at once what cannot be edited, lets a scheduled row update go first, and otherwise
// starts now. Just one of these three paths gets to use the completion.
void VLIOutlineViewController::editNode(BKTreeNode* node, std::shared_ptr<VLIEditingViewChooser> chooser,
                                        VLIEditingCompletion completion)
{
    Completion done(std::move(completion));
    if (!node || !chooser || !outlineView_ || !treeController_ || isDeletedOrInvalidated(node->modelObject())) {
        done(false);
        return;
    }
    // The node also fills the object argument: shouldDeferEdit tests that one for null and, given
    // a node, stores the node or its model object.
    if (shouldDeferEdit(node, node, chooser, done.block_))
        return;
    editNodeNow(node, chooser, done.block_);
}

// Finds the row for a model object and goes on as editNode. A node passed by the caller is
// preferred to a lookup in the tree controller; an object without a node is answered with false.
void VLIOutlineViewController::editModelObject(platform::KeyValueObservable* object, BKTreeNode* node,
                                               std::shared_ptr<VLIEditingViewChooser> chooser,
                                               VLIEditingCompletion completion)
{
    Completion done(std::move(completion));
    if (!object || !chooser || !treeController_ || isDeletedOrInvalidated(object)) {
        done(false);
        return;
    }
    // No node is passed, so the wait is recorded by object: the update may give the object another
    // node, and the lookup below runs again afterwards.
    if (shouldDeferEdit(object, nullptr, chooser, done.block_))
        return;
    BKTreeNode* target = node ? node : treeController_->nodeForObject(object);
    if (!target) {
        done(false);
        return;
    }
    editNode(target, chooser, done.block_);
}

// True means the request was stored for later, and the caller must leave the completion alone from
// then on. A node in the tree is held by shared pointer; one outside it is remembered by its model
// object, to be looked up after the update. The member not used is cleared, so performDeferredEdit
// can tell the two cases apart.
bool VLIOutlineViewController::shouldDeferEdit(platform::KeyValueObservable* object, BKTreeNode* node,
                                               const std::shared_ptr<VLIEditingViewChooser>& chooser,
                                               const VLIEditingCompletion& completion)
{
    if (!object || !flags_.updateRowsScheduled)
        return false;
    // A newer request replaces the waiting one, which is told it did not start.
    if (auto replaced = std::exchange(editingCompletionAfterAppearance_, {}))
        replaced(false);
    if (node && node->inTree()) {
        nodeToEditAfterAppearance_ = node->shared_from_this();
        modelObjectToEditAfterAppearance_ = nullptr;
    } else {
        nodeToEditAfterAppearance_.reset();
        modelObjectToEditAfterAppearance_ = node ? node->modelObject() : object;
    }
    editingViewChooserAfterAppearance_ = chooser;
    editingCompletionAfterAppearance_ = completion;
    scheduleDeferredEditCheck();
    return true;
}

// Keeps at most one check waiting. The check reads the stored request when it runs, so a request
// that replaced an earlier one is served by the check already queued.
void VLIOutlineViewController::scheduleDeferredEditCheck()
{
    if (deferredEditCheckScheduled_)
        return;
    deferredEditCheckScheduled_ = true;
    // Queued behind the row update: the waiting edit runs once the rows show
    // the tree (a batch update that holds the rows back waits a turn more).
    QPointer<QObject> alive = lifetime();
    // The block may outlive the controller, so it tests the guard before it touches a member.
    auto check = [this, alive] {
        if (!alive)
            return;
        // Cleared before the early returns and the edit, since both the retry and a newly deferred
        // edit need to queue another check.
        deferredEditCheckScheduled_ = false;
        if (!needsDeferredEdit())
            return;
        if (flags_.updateRowsScheduled) {
            platform::RunLoop::performOnNextTurn([this, alive] {
                if (alive)
                    scheduleDeferredEditCheck();
            });
            return;
        }
        performDeferredEdit();
    };
    platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock(check);
}

// Empties the stored request before it starts the edit, because the edit may be deferred again and
// would fill the members anew. A stored object goes through editModelObject, which looks up its
// node; with neither object nor node, editNode answers false.
void VLIOutlineViewController::performDeferredEdit()
{
    if (!needsDeferredEdit())
        return;
    std::shared_ptr<BKTreeNode> node = std::exchange(nodeToEditAfterAppearance_, {});
    platform::KeyValueObservable* object = std::exchange(modelObjectToEditAfterAppearance_, nullptr);
    std::shared_ptr<VLIEditingViewChooser> chooser = std::exchange(editingViewChooserAfterAppearance_, {});
    VLIEditingCompletion completion = std::exchange(editingCompletionAfterAppearance_, {});
    if (object)
        editModelObject(object, node.get(), chooser, completion);
    else
        editNode(node.get(), chooser, completion);
}

// Works in a fixed order in which each step needs the one before: end the old edit, reveal the
// node so it has a row, scroll to the row, fetch its cell, ask whether the row may be selected,
// select it, then start.
void VLIOutlineViewController::editNodeNow(BKTreeNode* node, const std::shared_ptr<VLIEditingViewChooser>& chooser,
                                           const VLIEditingCompletion& completion)
{
    Completion done(completion);
    // A repeated request for the view already being edited counts as started, and the running edit
    // is not interrupted.
    if (TableCellView* existing = outlineView_->cellViewForItem(node, false);
        existing && chooser->isAlreadyEditingChosenViewInTableCellView(existing)) {
        done(true);
        return;
    }
    // The old edit ends before the tree is consulted: taking its value can rearrange the nodes,
    // which is why the tree membership is tested only after it.
    if (editingNode_)
        commitEditing();
    if (!node->inTree()) {
        // A title field or a field key can be found again in another cell, so such a request may
        // wait for the row update. With other choosers, or with no update scheduled, it ends here.
        if ((chooser->isTitleFieldViewChooser() || chooser->isFieldKeyViewChooser())
            && shouldDeferEdit(node->modelObject(), node, chooser, done.block_))
            return;
        done(false);
        return;
    }
    // Keeps the node alive through the row changes below and until the start block has run, which
    // may be a turn later.
    std::shared_ptr<BKTreeNode> hold = node->shared_from_this();
    performWithoutAnimation([&] { treeController_->revealNode(node); });
    const int row = outlineView_->rowForItem(node);
    if (row < 0 || row >= outlineView_->numberOfRows()) {
        TB_NOTREACHED(QStringLiteral("No row for the node to edit after revealing it"));
        setEditingNode(nullptr);
        done(false);
        return;
    }
    performWithoutAnimation([&] { outlineView_->scrollRowToVisible(row); });
    TableCellView* cell = outlineView_->cellViewForItem(node, true);
    if (!cell) {
        done(false);
        return;
    }
    // The selection methods have the last word: the edit goes on only if they accept exactly this
    // row. If row 4 is proposed and the answer is empty or {4, 5}, the request ends with false and
    // nothing is selected.
    if (!outlineViewSelectionShouldChange(outlineView_)
        || outlineViewSelectionIndexesForProposedSelection(outlineView_, {row}) != platform::IndexSet{row}) {
        done(false);
        return;
    }
    // Set before the selection changes, so code that reacts to the new selection already finds the
    // node being edited.
    setEditingNode(node);
    outlineView_->selectRowIndexes({row}, false);
    flags_.editNodeScheduled = true;
    QPointer<QObject> alive = lifetime();
    QPointer<TableCellView> cellPointer(cell);
    // Runs now or on the next turn, so what it relies on is held or tested again: the controller
    // by its guard, the cell by a QPointer, and the cell's node, since the cell may show another
    // row by then.
    auto start = [this, alive, hold, cellPointer, chooser, block = done.block_]() mutable {
        Completion finished(std::move(block));
        if (!alive)
            return finished(false);
        flags_.editNodeScheduled = false;
        if (!cellPointer || cellPointer->node() != hold.get() || !outlineView_)
            return finished(false);
        const bool started = chooser->startEditingInOutlineView(outlineView_, cellPointer);
        if (treeController_)
            treeController_->objectDidBeginEditing(hold->representedObject());
        if (cellPointer)
            cellPointer->setWillBeginEditing(false);
        finished(started);
    };
    // The start block has its own copy of the answer; emptying this one leaves it the single
    // holder.
    done.block_ = {};
    // A chooser that wants to wait is told that it does, and the cell is marked as about to edit;
    // the start block takes the mark off after the chooser has run.
    if (chooser->wantsDeferredStartEditing()) {
        chooser->didDeferStartEditing();
        cell->setWillBeginEditing(true);
        platform::RunLoop::performOnNextTurn(std::move(start));
    } else {
        start();
    }
}

// Opens the note if neither the person nor the automatic expansion has done so, then edits its
// text view. The row must already have a cell: one without is answered with false and is not
// scrolled into view.
void VLIOutlineViewController::editNoteForNode(BKTreeNode* node, VLIEditingCompletion completion)
{
    Completion done(std::move(completion));
    TableCellView* cell = outlineView_ && node ? outlineView_->cellViewForItem(node, false) : nullptr;
    if (!cell) {
        done(false);
        return;
    }
    // A row makes its note view when the note opens.
    if (!isNodeNoteExpanded(node) && !(supportsAutoExpandingNotesInRows() && isNodeNoteAutoExpanded(node)))
        setNodeNoteExpandedAnimated(node, true, true);
    QWidget* note = cell->noteTextView();
    if (!note) {
        done(false);
        return;
    }
    // The edit may start on a later turn, when the row may have dropped its note view. The pointer
    // is null then, both casts give null and no cursor moves.
    QPointer<QWidget> notePointer(note);
    editNode(node, VLIEditingViewChooser::editingViewChooserWithEditingView(note), [notePointer, done](bool started) mutable {
        // The insertion point goes after the note's last character.
        if (auto* text = qobject_cast<QTextEdit*>(notePointer.data()))
            text->moveCursor(QTextCursor::End);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(notePointer.data()))
            plain->moveCursor(QTextCursor::End);
        done(started);
    });
}

bool VLIOutlineViewController::isEditingNoteForNode(BKTreeNode* node) const
{
    TableCellView* cell = outlineView_ && node ? outlineView_->cellViewForItem(node, false) : nullptr;
    return cell && VLIEditingViewChooser::isOrContainsFocus(cell->noteTextView());
}

// ---- ending ----

bool VLIOutlineViewController::commitEditing()
{
    // With no outline there is nothing to end. Every path answers true, so the result does not
    // tell whether an edit was open.
    if (!outlineView_)
        return true;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != outlineView_ && outlineView_->isAncestorOf(focus)) {
        // The field ends its edit and its value is taken.
        if (auto* field = qobject_cast<VLITextField*>(focus); field && field->isEditing())
            field->endEditing(VLITextMovement::Other);
        // Ending the edit may already have moved the focus. Where it has not, as can be with a
        // note's text view, which is no VLITextField, the outline takes the focus and the editor
        // loses it.
        if (QApplication::focusWidget() == focus)
            outlineView_->setFocus(Qt::OtherFocusReason);
    } else if (editingNode_) {
        // A field editing in a window that is not active keeps its edit open
        // without the focus; it ends here all the same.
        for (QLineEdit* line : outlineView_->findChildren<QLineEdit*>()) {
            if (auto* field = qobject_cast<VLITextField*>(line); field && field->isEditing())
                field->endEditing(VLITextMovement::Other);
        }
    }
    return true;
}

// Climbs from the focused widget to the first cell around it and lets that cell drop the edit.
// With the focus outside the outline, or on the outline itself, no field is being edited and
// nothing happens.
void VLIOutlineViewController::discardEditing()
{
    if (!outlineView_)
        return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == outlineView_ || !outlineView_->isAncestorOf(focus))
        return;
    for (QWidget* up = focus; up && up != outlineView_; up = up->parentWidget()) {
        if (auto* cell = qobject_cast<TableCellView*>(up)) {
            cell->abortEditing();
            return;
        }
    }
}

// Finds the cell through the captured selection. A focused widget without a field key is passed
// over, so nothing is pushed for it.
void VLIOutlineViewController::pushPartialEditsForSaving()
{
    const std::optional<VLISelection> selection = captureSelection();
    if (!selection || !selection->node() || selection->fieldKey().isEmpty() || !outlineView_)
        return;
    if (TableCellView* cell = outlineView_->cellViewForItem(selection->node(), false))
        cell->pushPartialEditsForSaving();
}

// Acts when the field's top edge lies outside the viewport. A field whose top shows but whose end
// hangs below is left where it is.
void VLIOutlineViewController::scrollEditingFieldToVisible()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !outlineView_ || !outlineView_->isAncestorOf(focus) || focus == outlineView_)
        return;
    // A text view can be taller than the widget around it, as when its text scrolls inside; the
    // parent's position then stands for what is shown.
    QWidget* shown = focus;
    if (shown->parentWidget() && shown->height() > shown->parentWidget()->height())
        shown = shown->parentWidget();
    const int y = shown->mapTo(outlineView_->viewport(), QPoint(0, 0)).y();
    if (y < 0 || y >= outlineView_->viewport()->height()) {
        // mapTo gave a position in the viewport, while the lookup counts from the top of the whole
        // outline, so the scrolled distance is added: y of -30 with the visible part beginning at
        // 400 finds the row at 370.
        const int row = outlineView_->rowAtPoint(QPoint(0, y + outlineView_->visibleRect().top()));
        if (row >= 0)
            outlineView_->scrollRowToVisible(row);
    }
}

// ---- capturing and restoring ----

std::optional<VLISelection> VLIOutlineViewController::captureSelection() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!outlineView_ || !focus || focus == outlineView_ || !outlineView_->isAncestorOf(focus))
        return std::nullopt;
    TableCellView* cell = nullptr;
    for (QWidget* up = focus; up && up != outlineView_; up = up->parentWidget()) {
        if ((cell = qobject_cast<TableCellView*>(up)))
            break;
    }
    BKTreeNode* node = cell ? cell->node() : nullptr;
    if (!node)
        return std::nullopt;
    // Stays empty for a focus that is neither a text field nor in the note; restoreSelection then
    // selects the row and starts no edit.
    QString key;
    if (qobject_cast<VLITextField*>(focus))
        key = cell->representedObjectKeyForDetailTextField(focus);
    else if (QWidget* note = cell->noteTextView(); note && (note == focus || note->isAncestorOf(focus)))
        key = VLISelectionNoteTextViewFieldKey;
    BKTextRange range;
    // QLineEdit gives -1 as the start when nothing is selected, so the cursor position is used
    // with length 0: a cursor after the fifth character becomes location 5, length 0.
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        range.location = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        range.length = line->hasSelectedText() ? line->selectionLength() : 0;
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        range.location = text->textCursor().selectionStart();
        range.length = text->textCursor().selectionEnd() - range.location;
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        range.location = plain->textCursor().selectionStart();
        range.length = plain->textCursor().selectionEnd() - range.location;
    } else {
        return VLISelection(node, key);
    }
    return VLISelection(node, key, range);
}

// Looks up the node's present row, as it may have moved since the capture, and edits the same
// field there. The text range is put back in the completion, because the field has to be editing
// first.
void VLIOutlineViewController::restoreSelection(const VLISelection& selection)
{
    if (!selection.node() || !outlineView_ || !selection.hasValidColumn())
        return;
    BKTreeNode* node = findExistingNodeForPossiblyMovedNode(selection.node());
    const int row = node ? outlineView_->rowForItem(node) : -1;
    if (row < 0) {
        TB_NOTREACHED(QStringLiteral("No row for the node of a restored selection"));
        return;
    }
    const QString key = selection.fieldKey();
    const BKTextRange range = selection.textRange();
    if (key.isEmpty()) {
        outlineView_->selectRowIndexes({row}, false);
        return;
    }
    QPointer<QObject> alive = lifetime();
    std::shared_ptr<BKTreeNode> hold = node->shared_from_this();
    editNode(node, VLIEditingViewChooser::editingViewChooserWithFieldKey(key), [this, alive, hold, key, range](bool started) {
        if (!alive || !started || range.isNotFound() || !outlineView_)
            return;
        // Fetched anew, since the edit may have started a turn later and the row's cell may be
        // another one by now.
        TableCellView* cell = outlineView_->cellViewForItem(hold.get(), false);
        if (!cell)
            return;
        QWidget* view = key == VLISelectionNoteTextViewFieldKey ? cell->noteTextView() : cell->detailTextFieldForRepresentedObjectKey(key);
        if (auto* line = qobject_cast<QLineEdit*>(view)) {
            if (range.length > 0)
                line->setSelection(int(range.location), int(range.length));
            else
                line->setCursorPosition(int(range.location));
        } else if (auto* text = qobject_cast<QTextEdit*>(view)) {
            QTextCursor cursor = text->textCursor();
            // The first call places anchor and cursor together, the second moves the cursor alone:
            // location 3 with length 4 selects from 3 to 7.
            cursor.setPosition(int(range.location));
            cursor.setPosition(int(range.location + range.length), QTextCursor::KeepAnchor);
            text->setTextCursor(cursor);
        }
    });
}

bool VLIOutlineViewController::outliningShouldToggleEditingWithEscapeKey()
{
    // The preference object is looked up once and kept; its value is read on each call.
    static VLPreference* preference = VLPreference::preferenceForKey(QStringLiteral("BKShouldToggleEditingWithEscapeKey"), true);
    return preference->boolValue();
}

// ---- the cells' requests ----

void VLIOutlineViewController::cellViewEditNodeWithViewChooser(TableCellView* cell, std::shared_ptr<VLIEditingViewChooser> chooser)
{
    if (cell && cell->node())
        editNode(cell->node(), std::move(chooser), {});
}

// True means an edit was asked for, not that it started. Rows the tree controller refuses are
// skipped: from row 4 with step 1, a refused row 5 leads to row 6. False means the cell has no row
// or the rows ran out in that direction.
bool VLIOutlineViewController::cellViewContinueEditingInAdjacentRow(TableCellView* cell, int step)
{
    BKTreeNode* node = cell ? cell->node() : nullptr;
    const int row = node && outlineView_ ? outlineView_->rowForItem(node) : -1;
    if (row < 0)
        return false;
    // The next (previous) row that may be selected and edited.
    for (int next = row + step; next >= 0 && next < outlineView_->numberOfRows(); next += step) {
        BKTreeNode* target = VLIOutlineView::nodeForItem(outlineView_->itemAtRow(next));
        if (!target || !treeController_
            || !treeController_->treeEditorAllowsSelectionForRepresentedObject(this, target->representedObject()))
            continue;
        if (step > 0) {
            editNode(target);
            return true;
        }
        // Backwards the edit enters the row's last field.
        QPointer<QObject> alive = lifetime();
        std::shared_ptr<BKTreeNode> hold = target->shared_from_this();
        editNode(target, [this, alive, hold](bool started) {
            if (!alive || !started || !outlineView_)
                return;
            TableCellView* targetCell = outlineView_->cellViewForItem(hold.get(), false);
            const QList<QWidget*> views = targetCell ? targetCell->editingViewsInTabOrder() : QList<QWidget*>();
            // The first request has opened the row's title field, so its views can be listed now.
            // With one view there is nowhere further to go; with more, a second request moves on
            // to the last.
            if (views.size() > 1)
                editNode(hold.get(), VLIEditingViewChooser::editingViewChooserWithEditingView(views.last()), {});
        });
        return true;
    }
    return false;
}

// The sign of step picks the row, one up if negative and one down otherwise; its size goes to the
// chooser with the x position. Only the neighbouring row is tried, and no further one if that has
// no node.
bool VLIOutlineViewController::cellViewContinueEditingVertically(TableCellView* cell, QWidget* field, double step, double outlineX)
{
    BKTreeNode* node = cell ? cell->node() : nullptr;
    const int row = node && outlineView_ ? outlineView_->rowForItem(node) : -1;
    // A missing row gives -1, and so does a step up from row 0; the one test below turns both
    // away.
    const int next = row < 0 ? -1 : row + (step < 0 ? -1 : 1);
    if (next < 0 || next >= outlineView_->numberOfRows())
        return false;
    BKTreeNode* target = VLIOutlineView::nodeForItem(outlineView_->itemAtRow(next));
    if (!target)
        return false;
    const QString key = cell->representedObjectKeyForDetailTextField(field);
    editNode(target, VLIEditingViewChooser::editingViewChooserWithOutlineViewXEntrancePosition(outlineX, step, key), {});
    return true;
}

void VLIOutlineViewController::cellViewPerformOutlineAction(TableCellView*, const QString& action, const platform::Event* event)
{
    performActionWithDelegateIfValid(action, event);
}

// Puts the choice to the person in a sheet. The answer comes from the sheet's callback, so the
// caller must be ready to receive it after this method has returned.
void VLIOutlineViewController::cellViewResolveConflictingEdit(TableCellView*, const QString&, const QVariant&,
                                                              const QVariant& modelValue, const QVariant& typedValue,
                                                              std::function<void(bool keepTyped)> answer)
{
    auto* alert = new platform::Alert;
    alert->setAlertStyle(platform::AlertStyle::Warning);
    alert->setMessageText(Tr::tr("This item was changed elsewhere while you were editing it."));
    // One arg call fills both places in a single pass. With two chained calls, a “%2” inside the
    // typed text would itself be taken for a place to fill.
    alert->setInformativeText(Tr::tr("You typed “%1”. Meanwhile it was changed to “%2”. Which one should it keep?")
                                  .arg(shortText(typedValue), shortText(modelValue)));
    alert->addButtonWithTitle(Tr::tr("Keep Your Text"));
    alert->addButtonWithTitle(Tr::tr("Keep the Other Change"));
    QWidget* window = outlineView_ ? outlineView_->window() : nullptr;
    // The callback disposes of the alert, later and not at once because the alert is still calling
    // it. Response 1000 keeps the typed text; every other response keeps the other change.
    alert->beginSheetModalForWindow(window, [alert, answer = std::move(answer)](int response) {
        alert->deleteLater();
        answer(response == 1000);
    });
}

} // namespace velloc
