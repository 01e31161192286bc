// The content outline's commands: the field toggles of the bare letter keys,
// flagging, adding (folders and tags take groups differently), simplifying
// note styles, the status circle, and their validation.

#include "App/ContentControllers/VLIContentOutlineViewController.h"

#include "App/ContentTableView/VLIActionProxyCellView.h"
#include "App/ContentTableView/VLIEditingViewChooser.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/Error.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Event.h"
#include "PlatformUI/Window.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Notes/VLMNoteText.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMCustomPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QApplication>
#include <QDebug>

namespace velloc {

namespace {

// The field each toggle opens.
const QHash<QString, QString>& fieldToggleKeys()
{
    // The note toggle has an empty key. Its entry is there so that the selector counts as a toggle
    // in the command list and in validation; performAction handles it in a branch of its own and
    // never looks the key up.
    static const QHash<QString, QString> keys{
        {QStringLiteral("toggleProjectFieldEditing:"), VLMTaskAssignedProjectTask},
        {QStringLiteral("toggleTagsFieldEditing:"), VLMTaskOrderedTags},
        {QStringLiteral("toggleDeferFieldEditing:"), VLMTaskDateToStart},
        {QStringLiteral("togglePlannedFieldEditing:"), VLMTaskDatePlanned},
        {QStringLiteral("toggleDueFieldEditing:"), VLMTaskDateDue},
        {QStringLiteral("toggleRepeatFieldEditing:"), VLMTaskRepeats},
        {QStringLiteral("toggleTimeEstimateFieldEditing:"), VLMTaskEstimatedTimeSpan},
        {QStringLiteral("toggleNotificationsFieldEditing:"), VLMTaskAlarms},
        {QStringLiteral("toggleCompletionFieldEditing:"), VLMTaskDateCompleted},
        {QStringLiteral("toggleNoteFieldEditing:"), QString()},
    };
    return keys;
}

TDOObject* modelObjectOfNode(BKTreeNode* node) { return VLMTreeController::modelObjectOfNode(node); }

// The named object whose note a row shows: a project's own action for a project.
VLMNamedObject* noteOwnerOfNode(BKTreeNode* node)
{
    // A null node gives a null object, which fails both casts below, so the answer is null.
    // Callers test for that and skip the row.
    platform::KeyValueObservable* object = node ? node->transitivelyRepresentedObject() : nullptr;
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        return project->task();
    return dynamic_cast<VLMNamedObject*>(object);
}

// The set has no order, so neither do the tasks. Callers that take the first one do so for a
// single selected row; toggleFlagState starts from the sorted nodes instead.
std::vector<VLMTask*> tasksOf(const QSet<BKTreeNode*>& nodes)
{
    return VLMTreeController::tasksForNodes(std::vector<BKTreeNode*>(nodes.begin(), nodes.end()));
}

// Both counts matter: two selected rows fail even if only one of them yields a task, and a single
// row that yields no task fails too.
bool yieldsOneTask(const QSet<BKTreeNode*>& nodes) { return nodes.size() == 1 && tasksOf(nodes).size() == 1; }

// Simplified: the emphasis a person types (bold, italic, underline,
// strike-through, links) stays; fonts, sizes, colours and alignment go back
// to the note's own style.
VLMNoteTextAttributes simplifiedAttributes(const VLMNoteTextAttributes& attributes)
{
    // Starts from default attributes and copies over only what is kept, so an attribute not named
    // here is dropped. One added to the type later is lost on simplifying until it is copied here
    // too.
    VLMNoteTextAttributes simple;
    simple.bold = attributes.bold;
    simple.italic = attributes.italic;
    simple.underline = attributes.underline;
    simple.strikethrough = attributes.strikethrough;
    simple.linkURL = attributes.linkURL;
    return simple;
}

VLMNamedObjectNoteTextStorage simplifiedStorage(const VLMNamedObjectNoteTextStorage& storage)
{
    VLMNamedObjectNoteTextStorage simple(storage.baseStyle(), storage.owner());
    // Rebuilds the note run by run, in order. For "Buy milk" with a bold "milk" the runs are (0,
    // 4) and (4, 4); the second takes mid(4, 4) and stays bold, while a colour on it goes.
    for (const VLMNamedObjectNoteTextStorage::Run& run : storage.runs()) {
        // An attachment is carried over as itself. Copying only its stretch of the string would
        // lose what it holds.
        if (!run.attachment.isNull())
            simple.appendAttachment(run.attachment, simplifiedAttributes(run.attributes));
        else
            simple.appendText(storage.string().mid(run.location, run.length), simplifiedAttributes(run.attributes));
    }
    return simple;
}

VLIContentOutlineViewController::NoteWriter& noteWriter()
{
    // One writer shared by every content outline controller in the process. It is empty until a
    // test sets it, and setting an empty one brings the model's own write back.
    static VLIContentOutlineViewController::NoteWriter writer;
    return writer;
}

bool writeNote(VLMNamedObject* object, const VLMNamedObjectNoteTextStorage& storage, platform::Error* outError)
{
    if (noteWriter())
        return noteWriter()(object, storage, outError);
    return object->setNoteTextStorage(storage, outError);
}

bool isAltClick()
{
    // A key event is never an Alt click, even with Alt held down. For other events Alt counts if
    // either the keyboard state or the event's own flags report it.
    const platform::Event event = platform::Application::shared()->currentEvent();
    if (event.isKeyEvent())
        return false;
    return (QApplication::keyboardModifiers() & Qt::AltModifier) || (event.modifierFlags() & platform::AlternateKeyMask);
}

} // namespace

void VLIContentOutlineViewController::setNoteWriterForTesting(NoteWriter writer) { noteWriter() = std::move(writer); }

// ---- all or nothing ----

bool VLIContentOutlineViewController::applyEditsAllOrNothing(const std::vector<ObjectEdit>& edits, const QString& actionName,
                                                             const QString& failureDescription, platform::Error* outError)
{
    // Nothing to change counts as success and makes no undo step, so simplifying notes that are
    // already plain returns true and leaves the undo menu alone.
    if (edits.empty())
        return true;
    VLMEditingContext* context = treeController() ? treeController()->editingContext() : nullptr;
    platform::UndoManager* undo = context ? context->undoManager() : nullptr;
    // The writes register nothing themselves: either every one is made and
    // the whole set is one undo step, or the ones made are put back and the
    // database is as it was, with no step to undo.
    if (undo)
        undo->disableUndoRegistration();
    // Puts back what the given edits changed. An edit with a new name must carry the old name, and
    // one with a new note the old note, since both are dereferenced here unchecked.
    const auto restore = [](const std::vector<ObjectEdit>& done) {
        // Newest first, so that an object listed twice ends at its earliest value: after a to b
        // and then b to c, the way back is b and then a.
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if (it->newName)
                it->object->setName(*it->oldName);
            if (it->newNote) {
                platform::Error error;
                // Writes through the object and not through writeNote, so a test writer that makes
                // writes fail does not also break the way back. A failure is only logged, and the
                // remaining edits are still put back.
                if (!it->object->setNoteTextStorage(*it->oldNote, &error))
                    qWarning().noquote() << QStringLiteral("Could not put a note back: %1").arg(error.localizedDescription());
            }
        }
    };
    std::vector<ObjectEdit> done;
    platform::Error failure;
    bool ok = true;
    for (const ObjectEdit& edit : edits) {
        // The name goes first. If it is refused, nothing of this edit was made, so it stays out of
        // the done list and only the earlier edits are put back.
        if (edit.newName && !edit.object->setValidatedValueForKey(*edit.newName, VLMNamedObjectName, &failure)) {
            ok = false;
            break;
        }
        if (edit.newNote && !writeNote(edit.object, *edit.newNote, &failure)) {
            // The name part of this edit was made: put it back too.
            if (edit.newName) {
                ObjectEdit partial = edit;
                partial.newNote.reset();
                done.push_back(partial);
            }
            ok = false;
            break;
        }
        done.push_back(edit);
    }
    // The way back has to run while undo registration is still off; otherwise restoring the old
    // values would itself leave steps in the undo stack.
    if (!ok)
        restore(done);
    if (undo)
        undo->enableUndoRegistration();
    if (!ok) {
        // The caller's description becomes the message shown, and the model's own error is kept
        // beneath it as the cause.
        const platform::Error error =
            platform::Error(platform::VellocErrorDomain, 0, {{platform::LocalizedDescriptionKey, failureDescription}})
                .withUnderlyingError(failure);
        // The error is both handed to the caller and presented here, so a caller must not present
        // it a second time.
        if (outError)
            *outError = error;
        presentCommandError(error);
        return false;
    }
    if (undo) {
        // Undoing puts the old values back through the model, which records
        // their redo as usual.
        undo->beginUndoGrouping();
        // Captured by value, because both the list and the lambda are locals that end with this
        // call, while the undo step lives on.
        undo->registerUndo(context, [done, restore] { restore(done); });
        undo->setActionName(actionName);
        undo->endUndoGrouping();
    }
    return true;
}

// ---- the responder ----

QStringList VLIContentOutlineViewController::contentCommandSelectors()
{
    // The keys of a hash come in no fixed order, so this list suits membership tests and not
    // display.
    QStringList selectors = fieldToggleKeys().keys();
    selectors << QStringLiteral("toggleFlagState:") << QStringLiteral("addItem:") << QStringLiteral("addItemAbove:")
              << QStringLiteral("addEmptyGroupAbove:") << QStringLiteral("addEmptyGroupBelow:")
              << QStringLiteral("simplifyStyle:");
    return selectors;
}

namespace {
const QSet<QString>& contentCommands()
{
    static const QSet<QString> set = [] {
        const QStringList selectors = VLIContentOutlineViewController::contentCommandSelectors();
        return QSet<QString>(selectors.begin(), selectors.end());
    }();
    return set;
}
} // namespace

bool VLIContentOutlineViewController::respondsToAction(const QString& action) const
{
    return contentCommands().contains(action) || VLIOutlineViewController::respondsToAction(action);
}

// Handles a content command in a fixed order: the tree editor for keys of the outline, then the
// adding commands, then validation, then the rest. It answers true even when it only beeps, so a
// refused command counts as handled; other actions go to the base.
bool VLIContentOutlineViewController::performAction(const QString& action, QObject* sender)
{
    if (!contentCommands().contains(action))
        return VLIOutlineViewController::performAction(action, sender);
    // A key of the outline: the tree controller gets first refusal.
    if (outlineView() && sender == outlineView() && treeController()) {
        // Kept in a local because its address is passed on. The tree editor gets the event only
        // when it is a key event, and null otherwise.
        const platform::Event event = platform::Application::shared()->currentEvent();
        if (treeController()->treeEditorDoCommandBySelector(this, action, event.isKeyEvent() ? &event : nullptr))
            return true;
    }
    // The four adding commands run before the validation below. Each looks at the selection itself
    // and then beeps or hands on to the base.
    if (action == QLatin1String("addItem:")) {
        addItem();
        return true;
    }
    if (action == QLatin1String("addItemAbove:")) {
        addItemAbove();
        return true;
    }
    if (action == QLatin1String("addEmptyGroupAbove:")) {
        addEmptyGroupAbove();
        return true;
    }
    if (action == QLatin1String("addEmptyGroupBelow:")) {
        addEmptyGroupBelow();
        return true;
    }
    // Only the field toggles, the flag toggle and simplifying get this far, and
    // defaultValidateAction holds the rules for each of them.
    if (!validateAction(action)) {
        platform::Application::beep();
        return true;
    }
    if (action == QLatin1String("toggleFlagState:")) {
        toggleFlagState();
    } else if (action == QLatin1String("simplifyStyle:")) {
        // No error is passed in, as a failed write has already been presented by the time this
        // returns.
        simplifyStyle();
    } else if (action == QLatin1String("toggleProjectFieldEditing:")) {
        // Repeats the test made in defaultValidateAction. The empty check must come first, since
        // front() needs at least one task.
        const std::vector<VLMTask*> tasks = tasksOf(selectedNodes());
        if (tasks.empty() || !VLMTask::shouldShowProjectOutlineMetadataItem(tasks.front())) {
            TB_NOTREACHED(QStringLiteral("The project field toggle for an action without the project field"));
            platform::Application::beep();
        } else {
            doToggleFieldEditingForKeyPath(VLMTaskAssignedProjectTask, action);
        }
    } else if (action == QLatin1String("toggleNoteFieldEditing:")) {
        BKTreeNode* node = treeController() ? treeController()->firstSelectedNode() : nullptr;
        if (!node) {
            TB_NOTREACHED(QStringLiteral("The note toggle without a selected row"));
            // If this row's note is already being edited, nothing more happens and the command
            // still counts as handled.
            platform::Application::beep();
        } else if (!isEditingNoteForNode(node)) {
            if (parentContentViewController())
                parentContentViewController()->toggleEditingNote(sender);
            else
                editNoteForNode(node);
        }
    } else {
        // The project and note toggles have branches above, so every action that arrives here has
        // a key in the table.
        doToggleFieldEditingForKeyPath(fieldToggleKeys().value(action), action);
    }
    return true;
}

// ---- validation ----

bool VLIContentOutlineViewController::validateIndent(const QSet<BKTreeNode*>& nodes) const
{
    // Indenting needs a perspective that allows it and a selection without folders, projects or
    // contexts. The pane's identifier wins; the settings' one serves when there is no pane or its
    // identifier is empty.
    const auto settings = perspectiveSettings();
    QString identifier = parentContentViewController() ? parentContentViewController()->contentPerspectiveIdentifier() : QString();
    if (identifier.isEmpty() && settings)
        identifier = settings->identifier();
    bool allowed = identifier == VLMSidebarTabIdentifierInbox || identifier == VLMSidebarTabIdentifierProjects
        || identifier == VLMSidebarTabIdentifierReview;
    if (!allowed) {
        // A custom perspective in project mode rearranges actions.
        // Custom perspectives' panes follow their perspective's live fetch.
        const bool hasFetch = settings && settings->isCustom();
        auto* custom = dynamic_cast<const VLMCustomPerspectiveSettings*>(settings.get());
        allowed = hasFetch && custom && custom->perspectiveMode() == 0;
    }
    if (!allowed)
        return false;
    // One unsuitable row refuses the whole selection: two actions and a project cannot be indented
    // together. An empty selection passes here and is left to the base to judge.
    for (BKTreeNode* node : nodes) {
        TDOObject* object = modelObjectOfNode(node);
        if (dynamic_cast<VLMFolder*>(object) || dynamic_cast<VLMProjectInfo*>(object) || dynamic_cast<VLMContext*>(object))
            return false;
    }
    return true;
}

// The order of the tests matters: the project and planned toggles are in the toggle table too, so
// their stricter rules have to come before the general one that asks only for a single task.
bool VLIContentOutlineViewController::defaultValidateAction(const QString& action, const QSet<BKTreeNode*>& nodes)
{
    if (action == QLatin1String("simplifyStyle:")) {
        // One row with note data is enough. simplifyStyle later passes over the selected rows that
        // have no note, so a mixed selection is allowed.
        for (BKTreeNode* node : nodes)
            if (VLMNamedObject* owner = noteOwnerOfNode(node); owner && !owner->noteXMLData().isEmpty())
                return true;
        return false;
    }
    if (action == QLatin1String("indent:") || action == QLatin1String("outdent:") || action == QLatin1String("reorganizeLeft:")) {
        // An extra condition, not a replacement: the base must accept the action as well.
        if (!validateIndent(nodes))
            return false;
        return VLIOutlineViewController::defaultValidateAction(action, nodes);
    }
    if (action == QLatin1String("toggleProjectFieldEditing:")) {
        const std::vector<VLMTask*> tasks = tasksOf(nodes);
        return nodes.size() == 1 && tasks.size() == 1 && VLMTask::shouldShowProjectOutlineMetadataItem(tasks.front());
    }
    if (action == QLatin1String("togglePlannedFieldEditing:")) {
        // Without a data store, or with one lacking the capability, the planned field cannot be
        // toggled whatever is selected.
        VLMXMLDataStore* store = treeController() ? treeController()->localDataStore() : nullptr;
        return store && store->hasCapabilityNamed(XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate) && yieldsOneTask(nodes);
    }
    if (fieldToggleKeys().contains(action) || action == QLatin1String("toggleFlagState:"))
        return yieldsOneTask(nodes);
    return VLIOutlineViewController::defaultValidateAction(action, nodes);
}

// ---- field toggles ----

void VLIContentOutlineViewController::doToggleFieldEditingForKeyPath(const QString& key, const QString& selector)
{
    // Reads the cached layout manager and does not build one, so the toggle does nothing until the
    // rows' layout exists.
    if (!layoutManager_ || !outlineView())
        return;
    // Which fields can be opened depends on the layout: the columns in the columnar one, the fluid
    // editing fields otherwise. A key outside the list is ignored without a beep.
    const QStringList editable = layoutManager_->usesColumnarLayout() ? layoutManager_->columnFieldKeyPaths()
                                                                      : layoutManager_->fluidEditingFieldKeyPaths();
    if (!editable.contains(key))
        return;
    VLIOutlineView* outline = outlineView();
    if (outline->numberOfSelectedRows() != 1)
        return;
    const int row = outline->selectedRow();
    TableCellView* cell = outline->tableCellViewAtRow(row, performingInitialScrollAttempt_);
    // The rect answers a first row and a count, so the end is exclusive: with first 10 and count
    // 5, rows 10 to 14 are visible and row 15 is not.
    const auto [first, count] = outline->rowsInRect(outline->visibleRect());
    const bool visible = row >= first && row < first + count;
    if (cell && visible && cell->node()) {
        QWidget* field = cell->detailTextFieldForRepresentedObjectKey(key);
        if (field && VLIEditingViewChooser::isOrContainsFocus(field))
            commitEditing(); // open: the toggle closes it
        else
            editNode(cell->node(), VLIEditingViewChooser::editingViewChooserWithFieldKey(key), {});
        performingInitialScrollAttempt_ = false;
        return;
    }
    // This was already the second attempt. Giving up here keeps a row that never becomes visible
    // from being scrolled to again every 0.15 s.
    if (performingInitialScrollAttempt_) {
        performingInitialScrollAttempt_ = false;
        return;
    }
    // Set before scrolling and left set during the wait, so that the delayed call below knows it
    // is the last attempt.
    performingInitialScrollAttempt_ = true;
    scrollSelectedNodesToVisible();
    std::weak_ptr<bool> alive = alive_;
    fieldToggleRetry_ = platform::RunLoop::performAfterDelay(
        0.15,
        [this, alive, key, selector] {
            // The controller may have been destroyed or invalidated during the wait, so the alive
            // flag is tested before any member is touched.
            if (alive.expired() || !*alive.lock() || hasBeenInvalidated())
                return;
            doToggleFieldEditingForKeyPath(key, selector);
            // The call above clears the flag itself when it edits or gives up, but not on its
            // early returns, for example when the selection no longer has exactly one row. Left
            // set, it would make the next toggle skip its scroll.
            performingInitialScrollAttempt_ = false;
        },
        lifetime());
}

// ---- flag, adding ----

void VLIContentOutlineViewController::toggleFlagState()
{
    // Beeps when no selected row yields a task or when the tree controller reports that it could
    // not change the flags.
    const std::vector<VLMTask*> tasks = VLMTreeController::tasksForNodes(sortedSelectedNodes());
    if (!treeController() || tasks.empty() || !treeController()->toggleFlagState(tasks))
        platform::Application::beep();
}

// Calls the base's performAction by its qualified name. Going through this class's override would
// come straight back here for "addItem:" and never end. The other adding commands do the same.
void VLIContentOutlineViewController::addItem()
{
    BKTreeNode* last = treeController() ? treeController()->lastSelectedNode() : nullptr;
    if (isFolder(modelObjectOfNode(last)))
        VLIOutlineViewController::performAction(QStringLiteral("addEmptyGroup:"), nullptr);
    else
        VLIOutlineViewController::performAction(QStringLiteral("addItem:"), nullptr);
}

void VLIContentOutlineViewController::addItemAbove()
{
    BKTreeNode* first = treeController() ? treeController()->firstSelectedNode() : nullptr;
    if (isFolder(modelObjectOfNode(first)))
        addEmptyGroupAbove();
    else
        VLIOutlineViewController::performAction(QStringLiteral("addItemAbove:"), nullptr);
}

// Folders and contexts are refused here because performAction does not validate the adding
// commands. The first selected row decides for adding above, the last one for adding below.
void VLIContentOutlineViewController::addEmptyGroupAbove()
{
    BKTreeNode* first = treeController() ? treeController()->firstSelectedNode() : nullptr;
    TDOObject* object = modelObjectOfNode(first);
    if (isFolder(object) || isContext(object)) {
        platform::Application::beep();
        return;
    }
    VLIOutlineViewController::performAction(QStringLiteral("addEmptyGroupAbove:"), nullptr);
}

void VLIContentOutlineViewController::addEmptyGroupBelow()
{
    BKTreeNode* last = treeController() ? treeController()->lastSelectedNode() : nullptr;
    TDOObject* object = modelObjectOfNode(last);
    if (isFolder(object) || isContext(object)) {
        platform::Application::beep();
        return;
    }
    VLIOutlineViewController::performAction(QStringLiteral("addEmptyGroupBelow:"), nullptr);
}

// ---- simplifying note styles ----

bool VLIContentOutlineViewController::simplifyStyle(platform::Error* outError)
{
    VLIOutlineView* outline = outlineView();
    QWidget* focus = platform::Window::firstResponderWidgetOf(outline);
    // Only the outline itself or its viewport may have the focus, so the command is refused while
    // a title or note inside a row is being edited. This refusal returns false without filling in
    // outError.
    if (!outline || (focus != outline && focus != outline->viewport())) {
        platform::Application::beep();
        return false;
    }
    const VLMNoteStyle baseStyle;
    std::vector<ObjectEdit> edits;
    for (BKTreeNode* node : sortedSelectedNodes()) {
        VLMNamedObject* owner = noteOwnerOfNode(node);
        if (!owner || !owner->noteExists())
            continue;
        VLMNamedObjectNoteTextStorage storage = owner->noteTextStorageForBaseStyle(&baseStyle);
        VLMNamedObjectNoteTextStorage simple = simplifiedStorage(storage);
        // A note that simplifying would not alter is left out. With five rows selected and two of
        // them holding coloured text, two notes are written and the undo step covers just those.
        if (simple.hasSameContents(storage))
            continue;
        ObjectEdit edit;
        edit.object = owner;
        // The storage as read before any write is what a failure, or a later undo, puts back.
        edit.oldNote = storage;
        edit.newNote = simple;
        edits.push_back(std::move(edit));
    }
    return applyEditsAllOrNothing(edits, Tr::tr("Simplify Note Style"),
                                  Tr::tr("The note styles could not be simplified. No note was changed."), outError);
}

// ---- row buttons and editing hooks ----

void VLIContentOutlineViewController::cellViewClickedAccessoryButton(TableCellView* cell, QAbstractButton* button)
{
    auto* proxy = qobject_cast<VLIActionProxyCellView*>(cell);
    // Cells of another kind and buttons other than the status circle, the flag button among them,
    // go to the base.
    if (!proxy || !button || button != proxy->statusCircle()) {
        VLIOutlineViewController::cellViewClickedAccessoryButton(cell, button);
        return;
    }
    VLMXMLDataStore* store = treeController() ? treeController()->localDataStore() : nullptr;
    // Alt is read now, because by the next turn of the run loop the key may be up. If the store
    // lacks the capability, an Alt click completes the row like a plain one.
    const bool drop = isAltClick() && store && store->hasCapabilityNamed(XMLCapabilityActiveObjectHiddenDates);
    // Open edits are committed before the status changes. If they cannot be, the click is
    // abandoned and the editing stays as it was.
    if (!commitEditing()) {
        platform::Application::beep();
        return;
    }
    // Read only after the commit, which may change the rows or the object behind this one; hence
    // the checks that follow.
    BKTreeNode* node = proxy->node();
    auto* object = dynamic_cast<TDOObject*>(proxy->representedObject());
    if (!node || !object || object->hasBeenDeletedOrInvalidated()) {
        platform::Application::beep();
        return;
    }
    // After the click's own handling has ended.
    std::weak_ptr<bool> alive = alive_;
    // A strong reference, so the node outlives a row update that drops it from the tree before the
    // next turn.
    std::shared_ptr<BKTreeNode> kept = node->shared_from_this();
    platform::RunLoop::performOnNextTurn(
        [this, alive, kept, drop] {
            if (alive.expired() || !*alive.lock() || hasBeenInvalidated())
                return;
            if (drop)
                toggleDroppedForNodes({kept.get()});
            else
                toggleCompletedForNodes({kept.get()});
        },
        lifetime());
}

void VLIContentOutlineViewController::cellViewDidChangeTextInTextField(TableCellView* cell, QWidget* field)
{
    // Changed text can change the size a field wants. Qt's layouts ask again only after
    // updateGeometry, so the field reports first and then the cell around it.
    if (field)
        field->updateGeometry();
    if (cell)
        cell->updateGeometry();
}

void VLIContentOutlineViewController::cellViewDidEndEditingInStyledTextView(TableCellView* cell, QWidget* textView)
{
    // The general end of editing runs for every cell; what follows concerns only rows with a note
    // text view.
    endEditingForCellView(cell);
    auto* proxy = qobject_cast<VLIActionProxyCellView*>(cell);
    if (!proxy)
        return;
    BKTreeNode* node = proxy->node();
    if (!node) {
        TB_NOTREACHED(QStringLiteral("A note edit ended in a row without a node"));
        return;
    }
    VLMNamedObject* owner = noteOwnerOfNode(node);
    // A note left empty closes its expanded area again. All the conditions are needed: the edit
    // must have ended in this row's note view, the owner must have no note now, and the note must
    // still be expanded.
    if (textView && textView == proxy->noteTextView() && owner && !owner->noteExists() && isNodeNoteExpanded(node))
        setNodeNoteExpanded(node, false, true);
}

} // namespace velloc
