// The editing half of TableCellView: the cell as the delegate of its text
// fields while the person edits a row in place. It remembers each field's
// model value when its edit began, notes which fields hold text not yet
// written, writes an edit once when it ends (or partially for a save), keeps
// a change that arrived from elsewhere during the edit from being silently
// overwritten, turns the keys pressed in a field into outline actions and
// moves editing between the fields of the row and to the rows around it.

#include "App/ContentTableView/TableCellView.h"

#include "App/Completion/VLICompletionTextField.h"
#include "App/ContentTableView/VLIEditingViewChooser.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Event.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/TesselDataObjects/TDOEntity.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QApplication>
#include <QDebug>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <limits>

namespace velloc {

namespace {

// A variant that was never set and one holding a null both count as no value. The checks below
// treat text separately, because an empty string held in a variant is still a value here.
bool isNil(const QVariant& value) { return !value.isValid() || value.isNull(); }

// Null-aware equality; for texts an empty one and none are the same.
bool valuesEqual(const QVariant& a, const QVariant& b)
{
    const bool aText = a.metaType() == QMetaType::fromType<QString>();
    const bool bText = b.metaType() == QMetaType::fromType<QString>();
    // Taken when at least one side is text and the other is text or nothing. Nothing converts to
    // an empty string, so "" equals an unset value while "a" does not. Two unset values fall
    // through to the next test.
    if ((aText || isNil(a)) && (bText || isNil(b)) && (aText || bText))
        return a.toString() == b.toString();
    if (isNil(a) || isNil(b))
        return isNil(a) && isNil(b);
    return a == b;
}

// The object a key is read from and written to: a project row's name is its
// action's.
platform::KeyValueObservable* valueTarget(platform::KeyValueObservable* object, const QString& key)
{
    // The project answers for attributes its own entity declares; other keys go to its action,
    // which may be null. A null object comes back as null, so callers test the result.
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object)) {
        if (project->entity()->indexOfAttribute(key) < 0)
            return project->task();
    }
    return object;
}

// Gives null for an object that is neither an action nor a project, and for null itself; callers
// then write nothing.
VLMTask* targetAction(platform::KeyValueObservable* object)
{
    if (auto* task = dynamic_cast<VLMTask*>(object))
        return task;
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        return project->task();
    return nullptr;
}

// The project field's value is the project's own action; a completion
// offers the project's information, which stands for it.
QVariant projectTaskValue(const QVariant& value)
{
    // A project without an action becomes an unset value, which means no project. Values that are
    // not project information pass through unchanged, so it does no harm that both
    // completionFieldValue and assignProject apply this.
    if (auto* info = dynamic_cast<VLMProjectInfo*>(TDOObject::objectFromVariant(value)))
        return info->task() ? TDOObject::referenceVariant(info->task()) : QVariant();
    return value;
}

// Gives the action the project (none: no project). An inbox item given a
// project is moved into it and leaves the inbox; "No Project" for an action
// of a project puts it in the inbox, where actions without one are.
void assignProject(VLMTask* action, const QVariant& value)
{
    // A value that does not lead to an action is treated as no project, whether it is unset or an
    // object of another kind.
    auto* projectTask = dynamic_cast<VLMTask*>(TDOObject::objectFromVariant(projectTaskValue(value)));
    if (!projectTask) {
        // In the inbox there is no container to leave, so only the assignment is cleared.
        // Elsewhere the action is moved only if the model permits it; if not, it stays where it is
        // and nothing is reported.
        if (action->isInInbox())
            action->setAssignedProjectTask(nullptr);
        else if (action->canMoveToContainer(nullptr, VLMTaskEntityName))
            action->moveToContainer(nullptr, VLMTaskEntityName);
        return;
    }
    // An inbox item keeps its place until the inbox is cleaned up (on the
    // next switch of perspective), so the row does not vanish under the person.
    if (!action->setAssignedProjectTask(projectTask)) {
        qWarning().noquote() << QStringLiteral("Refused to give %1 the project %2")
                                    .arg(action->shortDescription(), projectTask->shortDescription());
        return;
    }
}

// What a completion field's text stands for: unchanged text keeps the value
// the field shows; otherwise the object the text names, if any.
std::optional<QVariant> completionFieldValue(const VLICompletionTextField* field, const QString& text,
                                             const QString& shownText, const QVariant& shownValue, const QString& key)
{
    // Comparing the text first keeps the exact object shown even if its name would not lead back
    // to it. An empty optional means the text names nothing, while an optional holding an unset
    // value is a real answer: none.
    std::optional<QVariant> value = text == shownText ? std::optional<QVariant>(shownValue) : field->objectValueForString(text);
    // The model stores the action, so the conversion has to happen before writeEdit compares
    // values. Otherwise picking the project already set would look like a different value.
    if (value && key == VLMTaskAssignedProjectTask)
        value = projectTaskValue(*value);
    return value;
}

// Writes a value the way an edit of the key writes it (one model change).
void writeValue(platform::KeyValueObservable* object, const QVariant& value, const QString& key)
{
    // These keys cannot be stored as plain attributes, so they are handled before the general
    // write at the end. Each branch returns even when there is no action to write to.
    if (key == VLMTaskAssignedProjectTask) {
        if (VLMTask* action = targetAction(object))
            assignProject(action, value);
        return;
    }
    if (key == VLMTaskDateCompleted) {
        VLMTask* action = targetAction(object);
        if (!action)
            return;
        // A date on an open action completes it through the model's own completion step.
        // Correcting the date of a completed action, or clearing it, is a plain attribute write.
        if (!isNil(value) && !action->isCompleted())
            action->completeWithDateCompleted(value.toDateTime());
        else
            action->setValueForKey(value, key);
        return;
    }
    // A tag edit adds to the action's tags and replaces none. An empty tag field does not get this
    // far from writeEdit: typed and start value are both unset there, so it stops as unchanged.
    if (key == VLITaskEditingTag) {
        VLMTask* action = targetAction(object);
        auto* tag = dynamic_cast<VLMContext*>(TDOObject::objectFromVariant(value));
        if (action && tag)
            action->addTags({tag});
        else
            TB_NOTREACHED();
        return;
    }
    if (auto* persistent = dynamic_cast<TDOObject*>(valueTarget(object, key)))
        persistent->setValueForKey(value, key);
}

// The three widget classes share no common read-only test, so each is asked in turn. Null and
// other widgets give false.
bool isEditableTextView(const QWidget* view)
{
    if (auto* line = qobject_cast<const QLineEdit*>(view))
        return !line->isReadOnly() && line->isEnabled();
    if (auto* text = qobject_cast<const QTextEdit*>(view))
        return !text->isReadOnly() && text->isEnabled();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(view))
        return !plain->isReadOnly() && plain->isEnabled();
    return false;
}

// A number to compare with an earlier one from the same view, not an index into the text. For a
// line edit it also encodes the selection: caret 3 gives 6 without a selection and 7 with one, so
// a key that merely drops the selection still counts as movement. Other widgets give -1.
int caretPosition(const QWidget* view)
{
    if (auto* line = qobject_cast<const QLineEdit*>(view))
        return line->cursorPosition() * 2 + (line->hasSelectedText() ? 1 : 0);
    if (auto* text = qobject_cast<const QTextEdit*>(view))
        return text->textCursor().position();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(view))
        return plain->textCursor().position();
    return -1;
}

// Positions handed to the delegate are in the viewport's coordinates, so an x taken in one row
// means the same column in another. Without an outline this is null and callers keep the view's
// own coordinates.
QWidget* outlineCoordinateSpace(const TableCellView* cell)
{
    VLIOutlineView* outline = cell->enclosingOutlineView();
    return outline ? outline->viewport() : nullptr;
}

// Sets a flag for the length of a block and then restores the earlier value rather than false, so
// an inner scope does not end an outer one. Early returns restore it too. The flag must outlive
// the scope.
struct FlagScope {
    FlagScope(bool& flag) : flag_(flag), saved_(std::exchange(flag, true)) {}
    ~FlagScope() { flag_ = saved_; }
    bool& flag_;
    bool saved_;
};

// The value a field's text stands for: a completion field's object (see
// completionFieldValue), else what the field's formatter makes of it.
bool objectValueOfFieldText(const TableCellView* cell, QVariant* outValue, const QString& text, const QWidget* field)
{
    // Returns whether the text stands for a value at all. A completion field accepts a null
    // outValue, which lets textFieldShouldEndEditing ask without taking the value.
    auto* completion = qobject_cast<const VLICompletionTextField*>(field);
    if (!completion)
        return cell->getObjectValueFromString(outValue, text, field);
    const QString key = cell->representedObjectKeyForDetailTextField(field);
    const QVariant shown = cell->editingValueForKey(key);
    // An unset value is shown as empty text, so an empty field over it counts as unchanged and
    // yields the unset value instead of failing.
    const QString shownText = isNil(shown) ? QString() : cell->editingStringForObject(shown, field);
    const std::optional<QVariant> value = completionFieldValue(completion, text, shownText, shown, key);
    if (value && outValue)
        *outValue = *value;
    return value.has_value();
}

} // namespace

// ---- values ----

QVariant TableCellView::editingValueForKey(const QString& key) const
{
    // The tag field edits no existing value: each edit starts empty and names a tag to add. This
    // also means its start value and its later value are both unset, so a tag edit never counts as
    // a conflict.
    if (key.isEmpty() || key == VLITaskEditingTag)
        return {};
    platform::KeyValueObservable* target = valueTarget(representedObject(), key);
    return target ? target->valueForKey(key) : QVariant();
}

QVariant TableCellView::currentValueForRepresentedObjectKey(const QString& key) const
{
    // For tags the last one stands for the current value. With tags A and B, typing B matches it
    // and writeEdit writes nothing, while typing A goes on to addTags.
    if (key == VLITaskEditingTag) {
        platform::KeyValueObservable* object = representedObject();
        const QVariantList tags = object ? object->valueForKey(VLMTaskOrderedTags).toList() : QVariantList();
        return tags.isEmpty() ? QVariant() : tags.last();
    }
    return editingValueForKey(key);
}

bool TableCellView::isStringPropertyForRepresentedObjectKey(const QString& key) const
{
    // Looks at the object that really holds the key, so a project's name is judged by its action's
    // entity. Keys that are not attributes give false.
    auto* persistent = dynamic_cast<const TDOObject*>(valueTarget(representedObject(), key));
    if (!persistent)
        return false;
    const int index = persistent->entity()->indexOfAttribute(key);
    return index >= 0 && persistent->entity()->attribute(index).type == TDOAttributeType::String;
}

void TableCellView::setValueForRepresentedObjectKey(const QVariant& value, const QString& key)
{
    writeValue(representedObject(), value, key);
}

// ---- start values and unsaved marks ----

void TableCellView::noteUnsavedEditsForRepresentedObjectKey(const QString& key)
{
    if (key.isEmpty())
        return;
    // The mark is set on each change, but the start value is stored only if there is none yet.
    // Replacing it here would make a change from elsewhere look like the point where the edit
    // began.
    unsavedKeys_.insert(key);
    if (!cachedValues_.contains(key))
        cacheObjectValueForRepresentedObjectKey(key);
}

void TableCellView::cacheObjectValueForRepresentedObjectKey(const QString& key)
{
    // Replaces any earlier start value. An unset value is stored as well, so a key that is present
    // with nothing in it differs from a key that was never cached.
    if (!key.isEmpty())
        cachedValues_.insert(key, editingValueForKey(key));
}

void TableCellView::cacheObjectValueForDetailTextField(const QWidget* field)
{
    const QString key = representedObjectKeyForDetailTextField(field);
    if (key.isEmpty())
        return;
    // Each new edit starts from the model's present value; one left over from an earlier edit
    // would raise a false conflict.
    clearPreviouslyCachedObjectValueForRepresentedObjectKey(key);
    cacheObjectValueForRepresentedObjectKey(key);
}

bool TableCellView::hasObjectValueChangedDuringLocalEditOfRepresentedObjectKey(const QString& key) const
{
    // With no start value, a text attribute is taken to have begun empty and others as unset. So a
    // title of "Call" in the model with nothing cached counts as changed, while an empty one does
    // not.
    QVariant cached = cachedValues_.value(key);
    if (!cachedValues_.contains(key) && isStringPropertyForRepresentedObjectKey(key))
        cached = QString(QLatin1String(""));
    return !valuesEqual(cached, editingValueForKey(key));
}

// ---- writing ----

void TableCellView::pushUnsavedEditsForRepresentedObjectKey(const QString& key)
{
    if (key.isEmpty())
        return;
    QWidget* field = mapping_.fieldForKey(key);
    // Tested before anything is written, since the write itself changes the model and would then
    // look like a change from elsewhere.
    const bool changed = hasObjectValueChangedDuringLocalEditOfRepresentedObjectKey(key);
    if (changed && pushingPartialEdits_)
        return; // a save does not decide a conflict; the end of the edit does
    // A changed value goes to writeEdit even without an unsaved mark. If the field still holds the
    // start value, writeEdit leaves the newer model value alone.
    if (changed || unsavedKeys_.contains(key))
        writeEdit(key, field);
    // Say the edit began at "A" and a save wrote "AB". With the start moved to "AB", ending on
    // "ABC" is an ordinary write; with "A" kept, the save's own write would be taken for someone
    // else's change.
    if (pushingPartialEdits_) {
        // What was written is where the rest of the edit starts from.
        clearPreviouslyCachedObjectValueForRepresentedObjectKey(key);
        cacheObjectValueForRepresentedObjectKey(key);
    }
}

void TableCellView::writeEdit(const QString& key, QWidget* field)
{
    auto* line = qobject_cast<QLineEdit*>(field);
    QVariant typed;
    // A missing field, or one that is not a line edit, also ends here, before the mark is touched.
    if (!line || !objectValueOfFieldText(this, &typed, line->text(), field))
        return; // a text that does not parse is not written; the mark stays
    const QVariant start = cachedValues_.value(key);
    // Differs from the value the conflict test uses only for the tag key, where that test sees an
    // unset value and this is the last tag.
    const QVariant now = currentValueForRepresentedObjectKey(key);
    const bool changed = hasObjectValueChangedDuringLocalEditOfRepresentedObjectKey(key);
    // From here on the edit counts as settled, whichever way it goes. Removing the mark before the
    // write means code set off by the write no longer finds the key unsaved.
    unsavedKeys_.remove(key);
    // Nothing typed differs from where the edit started, or the model already
    // holds the typed value: nothing to write (and a change from elsewhere stays).
    if (valuesEqual(typed, start) || valuesEqual(typed, now))
        return;
    // With start "A", typed "B" and the model still at "A", B is written. If the model moved to
    // "C", typing "A" or "C" has already returned above and only a third value such as "B" reaches
    // the question below.
    if (!changed) {
        setValueForRepresentedObjectKey(typed, key);
        return;
    }
    // The value changed elsewhere meanwhile and the person typed a third
    // value: whoever the delegate asks decides; until then nothing is written.
    if (!delegate_) {
        qWarning().noquote() << QStringLiteral("Edit of \"%1\" conflicts with a change made elsewhere; keeping that change").arg(key);
        return;
    }
    // The answer may come after this cell has turned to another row, so the callback holds the
    // node, object, value and key and does not use the cell.
    std::shared_ptr<BKTreeNode> node = node_;
    platform::KeyValueObservable* object = representedObject();
    delegate_->cellViewResolveConflictingEdit(this, key, start, now, typed, [node, object, typed, key](bool keepTyped) {
        // The node must still carry the same object. That comparison comes before the object
        // itself is examined, so a pointer the node has since given up is not followed. A failed
        // test drops the typed value.
        if (!keepTyped || !node || node->modelObject() != object || isDeletedOrInvalidatedObject(object))
            return;
        writeValue(object, typed, key);
    });
}

QString TableCellView::focusedTextFieldKey() const
{
    // Empty when the focus is outside the cell, on the cell itself, or on a child that belongs to
    // neither the note nor a text field.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return {};
    if (QWidget* note = noteTextView(); note && (note == focus || note->isAncestorOf(focus)))
        return VLISelectionNoteTextViewFieldKey;
    // The focus can sit on a widget inside the field, so the walk goes up through the parents and
    // stops at the cell.
    for (QWidget* up = focus; up && up != this; up = up->parentWidget()) {
        if (qobject_cast<VLITextField*>(up))
            return representedObjectKeyForDetailTextField(up);
    }
    return {};
}

void TableCellView::pushPartialEditsForSaving()
{
    // Fields whose edit has ended were dealt with in textFieldDidEndEditing, so only the one with
    // the focus can need a partial write.
    const QString key = focusedTextFieldKey();
    if (!key.isEmpty())
        pushPartialEditsForSavingForRepresentedObjectKey(key);
}

void TableCellView::pushPartialEditsForSavingForRepresentedObjectKey(const QString& key)
{
    if (key == VLISelectionNoteTextViewFieldKey) {
        FlagScope pushing(pushingPartialEdits_);
        pushUnsavedEditsForRepresentedObjectKey(key);
        return;
    }
    auto* field = qobject_cast<VLITextField*>(mapping_.fieldForKey(key));
    if (!field)
        return;
    // A conflict during an open edit is put off until the edit ends; the mark and the start value
    // stay as they are.
    if (field->isEditing() && hasObjectValueChangedDuringLocalEditOfRepresentedObjectKey(key))
        return;
    if (auto* completion = qobject_cast<VLICompletionTextField*>(field)) {
        // Text that names no object yet is left alone.
        QVariant named;
        if (!objectValueOfFieldText(this, &named, completion->text(), completion))
            return;
    } else if (formatterForField(field)) {
        // Half-typed text (a date not yet complete) is left alone.
        QVariant parsed;
        // The text must survive being parsed and formatted again, ignoring case. If "3" were read
        // as a value shown as "3:00", the two would differ and the save would skip it. Ending the
        // edit does not ask for this, only that the text parses.
        if (!getObjectValueFromString(&parsed, field->text(), field)
            || QString::compare(editingStringForObject(parsed, field), field->text(), Qt::CaseInsensitive) != 0)
            return;
    }
    FlagScope pushing(pushingPartialEdits_);
    pushUnsavedEditsForRepresentedObjectKey(key);
}

bool TableCellView::shouldUpdateContentsOfDetailTextField(const QWidget* field)
{
    if (!field)
        return false;
    const QString key = representedObjectKeyForDetailTextField(field);
    // A field without a key has no start value or mark to consult, so it may be refreshed whenever
    // the person is not in it.
    if (key.isEmpty()) {
        auto* text = qobject_cast<const VLITextField*>(field);
        return text ? !text->isEditing() : !field->hasFocus();
    }
    return shouldUpdateContentsOfDetailTextFieldForRepresentedObjectKey(key);
}

bool TableCellView::shouldUpdateContentsOfDetailTextFieldForRepresentedObjectKey(const QString& key)
{
    if (key == VLISelectionNoteTextViewFieldKey) {
        QWidget* note = noteTextView();
        return !note || !VLIEditingViewChooser::isOrContainsFocus(note);
    }
    QWidget* field = mapping_.fieldForKey(key);
    auto* text = qobject_cast<VLITextField*>(field);
    const bool editing = text ? text->isEditing() : (field && VLIEditingViewChooser::isOrContainsFocus(field));
    // Outside an edit there is no typed text to lose, so the model's value may be shown.
    if (!editing)
        return true;
    platform::UndoManager* undo = undoManager();
    // Even then, a key with unsaved text is not refreshed, so what was typed stays. For an
    // untouched one the start value moves along with the text; otherwise the undone value would
    // count as a conflict when the edit ends.
    if (((needsUpdateCellContentsReason_ & 1u) || (undo && undo->isUndoingOrRedoing())) && !unsavedKeys_.contains(key)) {
        // Undoing under an untouched edit: the edit starts again from the undone value.
        clearPreviouslyCachedObjectValueForRepresentedObjectKey(key);
        cacheObjectValueForRepresentedObjectKey(key);
        return true;
    }
    const QVariant cached = cachedValues_.value(key);
    // When the start value is an object that has since been deleted, later comparisons must not
    // rest on it. The start is taken anew, but the result is still false so that the text in the
    // field stays.
    if (!isDeletedOrInvalidatedObject(dynamic_cast<platform::KeyValueObservable*>(TDOObject::objectFromVariant(cached))))
        return false;
    clearPreviouslyCachedObjectValueForRepresentedObjectKey(key);
    cacheObjectValueForRepresentedObjectKey(key);
    return false;
}

bool TableCellView::abortEditing()
{
    // While this is set, an edit that ends drops its mark in textFieldDidEndEditing instead of
    // being written, and no outline action or move to another field follows.
    FlagScope aborting(abortingEditing_);
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return false;
    if (auto* field = qobject_cast<VLITextField*>(focus)) {
        if (field->abortEditing())
            return true;
        TB_NOTREACHED();
        return false;
    }
    // The note has no abort of its own here; its editing stops by handing the focus to the
    // outline. The result is true even if there is no outline to take it.
    if (QWidget* note = noteTextView(); note && (note == focus || note->isAncestorOf(focus))) {
        if (VLIOutlineView* outline = enclosingOutlineView())
            outline->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

// ---- the fields' delegate ----

void TableCellView::textFieldDidBecomeFirstResponder(VLITextField* field, bool became)
{
    if (!became)
        return;
    // The start value is taken before the text is replaced, so both come from the same state of
    // the model.
    cacheObjectValueForDetailTextField(field);
    const QString key = representedObjectKeyForDetailTextField(field);
    if (!key.isEmpty() && !platform::Application::shared()->isTerminating()) {
        const QVariant value = editingValueForKey(key);
        // The text is set in its editing form, the same string objectValueOfFieldText later
        // compares with, so an untouched completion field is recognised as unchanged. Selecting it
        // all lets the first key typed replace it.
        field->setText(isNil(value) ? QString() : editingStringForObject(value, field));
        field->selectAll();
    }
    if (delegate_)
        delegate_->cellViewDidMakeTextFieldFirstResponder(this, field);
    updateEditingStatus();
}

void TableCellView::textFieldDidChangeText(VLITextField* field)
{
    noteUnsavedEditsForRepresentedObjectKey(representedObjectKeyForDetailTextField(field));
    if (delegate_)
        delegate_->cellViewDidChangeTextInTextField(this, field);
}

void TableCellView::textFieldDidChangeSelection(VLITextField*)
{
    VLIOutlineView* outline = enclosingOutlineView();
    const int row = outline && node() ? outline->rowForItem(node()) : -1;
    if (row < 0)
        return;
    const QRect rect = outline->rectOfRow(row);
    // Scrolls only when part of the row is out of view; otherwise each move of the caret could
    // shift the outline.
    if (!rect.isEmpty() && !outline->visibleRect().contains(rect))
        outline->scrollRowToVisible(row);
}

bool TableCellView::textFieldShouldEndEditing(VLITextField* field)
{
    // A completion field ends only on text that names one of its objects
    // (or None): anything else stays in the field to be corrected.
    if (qobject_cast<VLICompletionTextField*>(field))
        return objectValueOfFieldText(this, nullptr, field->text(), field);
    return validateStringInField(field->text(), field);
}

void TableCellView::textFieldDidEndEditing(VLITextField* field, VLITextMovement movement)
{
    // Writing the value and telling the delegate can both lead to the cell being destroyed, so the
    // pointer is tested after each before any member is used again.
    QPointer<TableCellView> self(this);
    const QString key = representedObjectKeyForDetailTextField(field);
    if (abortingEditing_ || field->isAbortingEditing()) {
        unsavedKeys_.remove(key);
    } else if (movement != VLITextMovement::Cancel || (delegate_ && delegate_->cellViewCancelOperationShouldSaveEdits(this))) {
        pushUnsavedEditsForRepresentedObjectKey(key);
    } else {
        unsavedKeys_.remove(key);
    }
    if (!self)
        return;
    const platform::Event* event = field->currentEvent();
    const platform::Event* keyDown = event && event->type() == platform::EventType::KeyDown ? event : nullptr;
    TableCellViewDelegate* delegate = delegate_;
    if (delegate)
        delegate->cellViewDidEndEditingInTextField(this, field);
    if (!self)
        return;
    // Refreshes were held back while the field was being edited, so the cell is brought up to date
    // with the model now.
    setNeedsUpdateCellContents(true);
    updateEditingStatus();
    if (abortingEditing_ || field->isAbortingEditing() || !delegate)
        return;
    // Return in another field just ends its edit. Endings with the movement Other match neither
    // branch, and textFieldDoCommandBySelector relies on that to perform its own action exactly
    // once.
    if (movement == VLITextMovement::Return && field == titleTextField_)
        delegate->cellViewPerformOutlineAction(this, QStringLiteral("insertNewline:"), keyDown);
    else if (movement == VLITextMovement::Tab || movement == VLITextMovement::Backtab)
        moveEditingHorizontally(field, movement == VLITextMovement::Tab ? 1 : -1, false, true);
}

bool TableCellView::textFieldDidCancelOperation(VLITextField* field)
{
    const QString key = representedObjectKeyForDetailTextField(field);
    // The field gets the model's value back before its edit ends. The mark is removed last, in
    // case setting the text reports a change and sets it again. When the delegate wants edits
    // saved, the typed text stays and textFieldDidEndEditing writes it.
    if (!delegate_ || !delegate_->cellViewCancelOperationShouldSaveEdits(this)) {
        const QVariant value = editingValueForKey(key);
        field->setText(isNil(value) ? QString() : editingStringForObject(value, field));
        clearPreviouslyCachedObjectValueForRepresentedObjectKey(key);
        cacheObjectValueForDetailTextField(field);
        unsavedKeys_.remove(key);
    }
    field->endEditing(VLITextMovement::Cancel);
    return true;
}

bool TableCellView::textFieldDoCommandBySelector(VLITextField* field, const QString& command, const platform::Event* event)
{
    const bool returnKey = event && event->type() == platform::EventType::KeyDown
                           && event->charactersIgnoringModifiers().startsWith(QChar(platform::CarriageReturnCharacter));
    // Command+Return ends the edit and does nothing more: no new row and no move to another field.
    if (command == QLatin1String("noop:") && returnKey && (event->modifierFlags() & platform::CommandKeyMask))
        return field->endEditing(VLITextMovement::Other);
    if (command == QLatin1String("insertLineBreak:") && returnKey) {
        // Asked beforehand so that a refused text gives a beep. The command still counts as
        // handled, which leaves the edit open and the text unaltered.
        if (!textFieldShouldEndEditing(field)) {
            platform::Application::beep();
            return true;
        }
        QPointer<TableCellView> self(this);
        TableCellViewDelegate* delegate = delegate_;
        const bool ended = field->endEditing(VLITextMovement::Other);
        // Unlike plain Return, this works from any field of the row. The edit ended with the
        // movement Other, so textFieldDidEndEditing has not performed the same action already.
        if (ended && self && delegate)
            delegate->cellViewPerformOutlineAction(this, QStringLiteral("insertNewline:"), event);
        return ended;
    }
    // Deleting the row from the keyboard is offered only in the title and only when the delegate
    // agrees. The edit ends first, so the row is not removed under an open field; if it cannot
    // end, nothing is deleted.
    if ((command == QLatin1String("deleteToBeginningOfLine:") || command == QLatin1String("deleteBackward:"))
        && field == titleTextField_ && delegate_ && delegate_->cellViewCanDeleteDuringEditing(this)) {
        QPointer<TableCellView> self(this);
        TableCellViewDelegate* delegate = delegate_;
        const bool ended = field->endEditing(VLITextMovement::Other);
        if (ended && self)
            delegate->cellViewPerformOutlineAction(this, QStringLiteral("deleteBackward:"), nullptr);
        return ended;
    }
    if (command == QLatin1String("moveUp:") || command == QLatin1String("moveDown:")) {
        // A field's one line: the caret leaves its text at once.
        const double step = command == QLatin1String("moveUp:") ? -10.0 : 10.0;
        QWidget* space = outlineCoordinateSpace(this);
        const QPoint caret = field->caretRect().center();
        const double x = space ? field->mapTo(space, caret).x() : caret.x();
        // Read before the delegate is asked, since that call may disturb the record. If there is
        // nowhere to go, the record is renewed so that a run of vertical moves is not broken by
        // reaching the edge.
        const bool moved = editingViewHasOnlyMovedVertically();
        if (delegate_ && delegate_->cellViewContinueEditingVertically(this, field, step, x))
            return true;
        if (moved)
            setEditingViewHasOnlyMovedVertically(true);
        return true;
    }
    if (command == QLatin1String("moveLeft:") || command == QLatin1String("moveRight:")) {
        setEditingViewHasOnlyMovedVertically(false);
        // The field tries the move first, and an unaltered position means the caret was already at
        // the edge. From caret 1, Left goes from 2 to 0 and stays in the field; pressed again it
        // remains 0, so editing passes to the end of the field before.
        const int before = caretPosition(field);
        field->performFieldEditorCommand(command);
        if (caretPosition(field) == before)
            moveEditingHorizontally(field, command == QLatin1String("moveLeft:") ? -1 : 1, command == QLatin1String("moveLeft:"),
                                    false);
        return true;
    }
    return false;
}

// ---- navigation ----

QList<QWidget*> TableCellView::editingViewsInTabOrder() const
{
    QList<QWidget*> views;
    // Skips views that are missing, hidden or read-only, and ones already listed, since the title
    // may also be among the mapped fields. Visibility is judged relative to the cell, so a cell
    // not on screen gives the same order.
    auto take = [&](QWidget* view) {
        if (view && !views.contains(view) && view->isVisibleTo(const_cast<TableCellView*>(this)) && isEditableTextView(view))
            views.append(view);
    };
    take(titleTextField_);
    for (QWidget* field : mapping_.allFields())
        take(field);
    take(noteTextView());
    return views;
}

void TableCellView::moveEditingHorizontally(QWidget* from, int step, bool toEnd, bool continueInAdjacentRow)
{
    const QList<QWidget*> views = editingViewsInTabOrder();
    // With three views, a step of 1 from index 2 gives 3, which is past the end, so the row below
    // is tried if allowed. A view not in the list gives -1 and goes nowhere, not even to an
    // adjacent row.
    const int index = int(views.indexOf(from));
    const int next = index < 0 ? -1 : index + step;
    if (!delegate_)
        return;
    if (next < 0 || next >= views.size()) {
        // Tab past the row's last field (Shift+Tab before its first) goes on
        // in the row below (above); the arrows stop at the row's ends.
        if (continueInAdjacentRow && index >= 0)
            delegate_->cellViewContinueEditingInAdjacentRow(this, step);
        return;
    }
    QWidget* target = views.at(next);
    QWidget* space = outlineCoordinateSpace(this);
    // The chooser gets a point along with the view: the last pixel when arriving backwards with an
    // arrow, so the caret lands at the end, and the first one otherwise.
    const QPoint corner = toEnd ? QPoint(target->width() - 1, target->height() - 1) : QPoint(0, 0);
    const QPoint point = space ? target->mapTo(space, corner) : corner;
    delegate_->cellViewEditNodeWithViewChooser(this, VLIEditingViewChooser::editingViewChooserWithEditingView(target, point));
}

QWidget* TableCellView::editingViewForPoint(QPoint pointInSuperview) const
{
    const QPoint local = parentWidget() ? mapFromParent(pointInSuperview) : pointInSuperview;
    // At each level the direct children are tried before any of them is searched inside, so an
    // editable view wins over one nested deeper. The point is converted to the child's coordinates
    // on each descent.
    std::function<QWidget*(const QWidget*, QPoint)> search = [&](const QWidget* in, QPoint point) -> QWidget* {
        const QList<QWidget*> children = in->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* child : children) {
            if (!child->isHidden() && child->geometry().contains(point) && isEditableTextView(child))
                return child;
        }
        for (QWidget* child : children) {
            if (QWidget* found = search(child, child->mapFromParent(point)))
                return found;
        }
        return nullptr;
    };
    return search(this, local);
}

// Moves a probe up or down from the point in steps and stops at the first height where a field
// lies, taking the horizontally nearest there. Gives null once the probe leaves the cell. The
// point is in the coordinates of ofView, or of the cell if that is null, and hitPoint is returned
// in the same ones.
QWidget* TableCellView::nearestEditingViewForPoint(QPoint point, const QWidget* ofView, double step, QPoint* hitPoint,
                                                   const QString& preferredFieldKey) const
{
    QList<QWidget*> candidates = mapping_.allFields();
    if (titleTextField_ && !candidates.contains(titleTextField_))
        candidates.prepend(titleTextField_);
    if (QWidget* note = noteTextView())
        candidates.append(note);
    // The view may belong to another row, so the point is converted by way of the window, which
    // both have as an ancestor.
    const QPoint inCell = ofView ? mapFrom(ofView->window(), ofView->mapTo(ofView->window(), point)) : point;
    const QRect bounds = rect();
    // A start outside the cell is pulled to one step before its edge, or the loop would end at
    // once. With a step of 10, coming from above gives -10 and a first probe at 0; coming from
    // below a cell 40 high gives 50 and a first probe at 40.
    double y = inCell.y();
    if (inCell.y() < bounds.top() && step > 0)
        y = bounds.top() - step;
    else if (inCell.y() > bounds.bottom() && step < 0)
        y = bounds.bottom() + 1 - step;
    constexpr double far = std::numeric_limits<double>::max();
    // Views that the probe's height does not cross are out of reach. For the rest it is the
    // horizontal gap: a view 100 wide at the left edge has its right at 99, so a probe at x 120 is
    // 21 away, and one inside is 0 away.
    auto distance = [&](QWidget* view, QPoint probe) {
        const QPoint inView = view->mapFrom(this, probe);
        const QRect r = view->rect();
        if (inView.y() < r.top() || inView.y() > r.bottom() || view->isHidden())
            return far;
        if (inView.x() < r.left())
            return double(r.left() - inView.x());
        if (inView.x() > r.right())
            return double(inView.x() - r.right());
        return 0.0;
    };
    QWidget* preferred = preferredFieldKey.isEmpty() ? nullptr : mapping_.fieldForKey(preferredFieldKey);
    for (double probeY = y + step; probeY >= bounds.top() && probeY <= bounds.bottom() + 1; probeY += step) {
        const QPoint probe(inCell.x(), int(probeY));
        QWidget* chosen = nullptr;
        // The preferred field wins at any height it crosses, however far to the side it is. It
        // does not win over another field met at an earlier height, because the loop has already
        // returned by then.
        if (preferred && distance(preferred, probe) < far) {
            chosen = preferred;
        } else {
            double best = far;
            for (QWidget* candidate : candidates) {
                if (candidate != noteTextView() && !isEditableTextView(candidate))
                    continue;
                const double d = distance(candidate, probe);
                // On a tie the earlier candidate stays, and nothing can beat a distance of 0.
                if (d < best) {
                    best = d;
                    chosen = candidate;
                    if (d == 0)
                        break;
                }
            }
        }
        if (chosen) {
            if (hitPoint)
                *hitPoint = ofView ? ofView->mapFrom(ofView->window(), mapTo(window(), probe)) : probe;
            return chosen;
        }
        // A step of 0 probes the given height once; without this the loop would repeat it forever.
        if (step == 0)
            break;
    }
    return nullptr;
}

void TableCellView::setEditingViewHasOnlyMovedVertically(bool moved)
{
    QWidget* focus = QApplication::focusWidget();
    // Stores the view and its caret along with the flag. Asking for true without an editable view
    // in focus clears the record instead.
    if (moved && focus && isEditableTextView(focus)) {
        movedOnlyVertically_ = true;
        verticallyMovedView_ = focus;
        verticallyMovedCursor_ = caretPosition(focus);
    } else {
        movedOnlyVertically_ = false;
        verticallyMovedView_ = nullptr;
        verticallyMovedCursor_ = -1;
    }
}

bool TableCellView::editingViewHasOnlyMovedVertically() const
{
    QWidget* focus = QApplication::focusWidget();
    // The flag alone is not enough: the focus and the caret must still be where the last vertical
    // move left them. Typing a letter at caret 3 shifts the stored 6 to 8, so the run ends without
    // the typing code having to reset anything.
    return movedOnlyVertically_ && focus && focus == verticallyMovedView_ && caretPosition(focus) == verticallyMovedCursor_;
}

// ---- tag chips ----

bool TableCellView::tagViewDoCommandBySelector(QWidget* chip, const QString& command, QWidget* tagEditor)
{
    // Unlike the text fields' handler, this one is not passed the event, so it asks the
    // application for the one being handled.
    const platform::Event event = platform::Application::shared()->currentEvent();
    const bool returnKey = event.type() == platform::EventType::KeyDown
                           && event.charactersIgnoringModifiers().startsWith(QChar(platform::CarriageReturnCharacter));
    if (command == QLatin1String("noop:")) {
        if (!returnKey || !(event.modifierFlags() & platform::CommandKeyMask))
            return false;
        VLIOutlineView* outline = enclosingOutlineView();
        if (!outline)
            return false;
        outline->setFocus(Qt::OtherFocusReason);
        // The outline may not accept the focus, so the command counts as handled only if it really
        // arrived there.
        return QApplication::focusWidget() == outline;
    }
    // Return on a chip has no edit to end first, so the action is requested directly. A line break
    // counts only when the Return key caused it.
    if (command == QLatin1String("insertNewline:") || (command == QLatin1String("insertLineBreak:") && returnKey)) {
        if (delegate_)
            delegate_->cellViewPerformOutlineAction(this, QStringLiteral("insertNewline:"), nullptr);
        return true;
    }
    if (command == QLatin1String("moveLeft:")) {
        setEditingViewHasOnlyMovedVertically(false);
        // The chip itself is not a text view in the tab order, so the tag editor stands in as the
        // starting point, and editing moves to the end of the view before it.
        moveEditingHorizontally(tagEditor, -1, true, false);
        return true;
    }
    if (command == QLatin1String("moveUp:") || command == QLatin1String("moveDown:")) {
        if (!delegate_ || !chip)
            return false;
        VLIOutlineView* outline = enclosingOutlineView();
        QWidget* space = outline ? outline->viewport() : nullptr;
        // A chip has no caret, so its centre supplies the column to keep. The delegate's answer is
        // passed on as it is, whereas a text field treats the key as handled even when no row
        // takes it.
        const QPoint centre = chip->rect().center();
        const double x = space ? chip->mapTo(space, centre).x() : centre.x();
        return delegate_->cellViewContinueEditingVertically(this, chip, command == QLatin1String("moveUp:") ? -10.0 : 10.0, x);
    }
    return false;
}

} // namespace velloc
