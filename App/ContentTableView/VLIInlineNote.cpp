/*
 * Runs the text view of a task's note inside a row: it creates the view when the note expands,
 * fills it from the task, saves typed text back and removes the view once the collapse has
 * finished. VLIInlineNote holds the state, and VLIInlineNoteHost answers its questions about the
 * row and passes its requests to the cell's delegate. noteTextChanged_ marks text that may need
 * saving, which pushUnsavedEdits and saveNote do when editing ends or the view goes; refreshing_
 * marks text set by the code, so that it is not taken for typing. Heights measured while editing
 * go into a cache shared by all notes.
 */
#include "App/ContentTableView/VLIInlineNote.h"

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/Tr.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QApplication>
#include <QDebug>
#include <QHash>
#include <QLayout>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>

namespace velloc {

namespace {

// A height is good only for the cell width it was measured at, so the two are kept together.
struct NoteHeightCacheItem {
    double height = 0;
    double cellWidth = 0;
};

// One table for the whole process, created on first use and without a lock.
QHash<QString, NoteHeightCacheItem>& noteHeightCache()
{
    static QHash<QString, NoteHeightCacheItem> cache;
    return cache;
}

bool isOrContainsFocus(const QWidget* view)
{
    QWidget* focus = QApplication::focusWidget();
    return view && focus && (focus == view || view->isAncestorOf(focus));
}

} // namespace

// ---- the host's defaults ----

platform::KeyValueObservable* VLIInlineNoteHost::inlineNoteRepresentedObject() const
{
    TableCellView* cell = inlineNoteCellView();
    return cell ? cell->representedObject() : nullptr;
}

TableCellView* VLIInlineNoteHost::inlineNoteCellView() const
{
    // A host whose widget is no TableCellView gets null here; the defaults that need the cell or
    // its delegate then do nothing or answer false or null.
    return dynamic_cast<TableCellView*>(inlineNoteHostWidget());
}

TableCellViewDelegate* VLIInlineNoteHost::inlineNoteCellDelegate() const
{
    TableCellView* cell = inlineNoteCellView();
    return cell ? cell->delegate() : nullptr;
}

VLIOutlineView* VLIInlineNoteHost::inlineNoteEnclosingOutlineView() const
{
    // The walk begins with the host's widget itself, so a host that is the outline finds itself,
    // and the nearest outline wins.
    for (QWidget* up = inlineNoteHostWidget(); up; up = up->parentWidget())
        if (auto* outline = qobject_cast<VLIOutlineView*>(up))
            return outline;
    return nullptr;
}

void VLIInlineNoteHost::inlineNoteWantsHeightRefresh()
{
    TableCellView* cell = inlineNoteCellView();
    TableCellViewDelegate* delegate = inlineNoteCellDelegate();
    if (cell && delegate && inlineNoteEnclosingOutlineView())
        delegate->cellViewWantsHeightRefresh(cell, false);
}

bool VLIInlineNoteHost::inlineNoteShouldBeSelectable() const
{
    return true;
}

void VLIInlineNoteHost::inlineNoteWantsSelection(bool toggle, bool extend)
{
    TableCellView* cell = inlineNoteCellView();
    if (TableCellViewDelegate* delegate = inlineNoteCellDelegate(); cell && delegate)
        delegate->cellViewWantsSelection(cell, toggle, extend);
}

void VLIInlineNoteHost::inlineNoteDidBeginEditing(QWidget* textView)
{
    TableCellView* cell = inlineNoteCellView();
    if (TableCellViewDelegate* delegate = inlineNoteCellDelegate(); cell && delegate)
        delegate->cellViewDidMakeStyledTextViewFirstResponder(cell, textView);
}

void VLIInlineNoteHost::inlineNoteDidEndEditing(QWidget* textView)
{
    TableCellView* cell = inlineNoteCellView();
    if (TableCellViewDelegate* delegate = inlineNoteCellDelegate(); cell && delegate)
        delegate->cellViewDidEndEditingInStyledTextView(cell, textView);
}

void VLIInlineNoteHost::inlineNotePerformPendingNoteUpdate()
{
    TableCellView* cell = inlineNoteCellView();
    if (cell && TableCellView::isNoteUpdateScheduledForTableCellView(cell))
        cell->setNeedsUpdateNote(false);
}

bool VLIInlineNoteHost::inlineNoteMakeOutlineFirstResponder()
{
    VLIOutlineView* outline = inlineNoteEnclosingOutlineView();
    if (!outline)
        return false;
    outline->setFocus(Qt::OtherFocusReason);
    // Read back because the focus can end up elsewhere than asked. Having left the host's widget
    // is enough; the outline holding it also counts, even if it lies within that widget.
    return !isOrContainsFocus(inlineNoteHostWidget()) || QApplication::focusWidget() == outline;
}

bool VLIInlineNoteHost::inlineNotePerformOutlineCommand(const QString& command)
{
    TableCellView* cell = inlineNoteCellView();
    TableCellViewDelegate* delegate = inlineNoteCellDelegate();
    if (!cell || !delegate)
        return false;
    // The answer true means that the command was handed over, not that it had an effect.
    delegate->cellViewPerformOutlineAction(cell, command, nullptr);
    return true;
}

bool VLIInlineNoteHost::inlineNoteContinueEditingVertically(QWidget* textView, double step, double outlineX)
{
    TableCellView* cell = inlineNoteCellView();
    TableCellViewDelegate* delegate = inlineNoteCellDelegate();
    return cell && delegate && delegate->cellViewContinueEditingVertically(cell, textView, step, outlineX);
}

bool VLIInlineNoteHost::inlineNoteShowsPlaceholder() const
{
    TableCellViewDelegate* delegate = inlineNoteCellDelegate();
    return delegate && delegate->supportsAutoExpandingNotesInRows();
}

void VLIInlineNoteHost::presentInlineNoteError(const platform::Error& error)
{
    QWidget* widget = inlineNoteHostWidget();
    QWidget* window = widget ? widget->window() : nullptr;
    // Without a shared application object the error is still shown, through the static function.
    if (platform::Application* application = platform::Application::shared())
        application->presentError(error, window, {});
    else
        platform::Application::presentErrorDirectly(error, window, {});
}

// ---- the note ----

VLIInlineNote::VLIInlineNote(VLIInlineNoteHost* host, QWidget* hostingWidget)
    : QObject(hostingWidget)
    , host_(host)
    , hostingWidget_(hostingWidget)
{
}

VLIInlineNote::~VLIInlineNote()
{
    // The observers capture this object, so they are given up before it goes. The text view
    // belongs to the hosting widget and can outlive the note, so it must not keep it as its
    // delegate.
    stopListening();
    if (noteView_)
        noteView_->setNoteDelegate(nullptr);
}

VLMTask* VLIInlineNote::task() const
{
    platform::KeyValueObservable* object = host_->inlineNoteRepresentedObject();
    VLMTask* task = object ? host_->inlineNoteTaskForRepresentedObject(object) : nullptr;
    // Deleted tasks are filtered out here, so callers need only test for null.
    return task && !task->hasBeenDeletedOrInvalidated() ? task : nullptr;
}

double VLIInlineNote::cellWidth() const
{
    QWidget* widget = host_->inlineNoteHostWidget();
    return widget ? widget->width() : 0;
}

// Can be called at any time: with a view already present, or without a hosting widget, it does
// nothing.
void VLIInlineNote::ensureNoteViewExists()
{
    if (noteView_ || !hostingWidget_)
        return;
    auto* view = new VLINoteStyledTextView(hostingWidget_);
    view->setObjectName(QStringLiteral("InlineNoteTextView"));
    // The layout outlives the view, so a note that is expanded again adds its new view to the same
    // one.
    if (!hostingWidget_->layout()) {
        auto* layout = new QVBoxLayout(hostingWidget_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    hostingWidget_->layout()->addWidget(view);
    view->setImportsGraphics(true);
    view->setDrawsBackground(false);
    view->setAllowsUndo(true);
    view->setPlaceholder(host_->inlineNoteShowsPlaceholder() ? Tr::tr("Add Note") : QString());
    view->setNoteDelegate(this);
    // Assigned before the refresh below, which returns at once while noteView_ is null.
    noteView_ = view;
    if (host_->inlineNoteRepresentedObject())
        refreshNoteView();
    else
        view->setNoteTextStorage(VLMNamedObjectNoteTextStorage(VLMNoteStyle()));
    updateSelectability();
    view->show();
    host_->inlineNoteViewDidChange();
}

void VLIInlineNote::refreshNoteView()
{
    if (QThread::currentThread() != qApp->thread()) {
        TB_NOTREACHED(QStringLiteral("A note refreshed off the main thread"));
        // Queued on this object, so the refresh runs in the object's own thread and is discarded
        // if the object is destroyed first.
        QMetaObject::invokeMethod(this, [this] { refreshNoteView(); }, Qt::QueuedConnection);
        return;
    }
    if (!noteView_)
        return;
    if (VLMTask* task = this->task()) {
        const VLMNamedObjectNoteTextStorage storage = task->noteTextStorageForBaseStyle(host_->inlineNoteStyle());
        // Setting the text reports a change to noteTextViewDidChange. Without the flag the stored
        // text would count as typed.
        refreshing_ = true;
        noteView_->setNoteTextStorage(storage);
        refreshing_ = false;
        if (hostingWidget_)
            hostingWidget_->updateGeometry();
    }
    noteView_->detectLinks();
}

void VLIInlineNote::updateNote()
{
    // A note being typed into is never replaced under the person's hands.
    if (noteView_ && isOrContainsFocus(noteView_) && noteTextChanged_)
        return;
    refreshNoteView();
}

void VLIInlineNote::removeNoteView(bool withPrejudice)
{
    // With prejudice the row also forgets that its note was expanded, even when no view exists. A
    // finished collapse passes false, because the state is already cleared by then.
    if (withPrejudice)
        if (auto expanded = host_->inlineNoteExpandedState())
            expanded->clear();
    if (!noteView_)
        return;
    // A note that goes while typed into (reuse, leaving the window) keeps what was typed.
    if (noteTextChanged_) {
        platform::Error error;
        if (!pushUnsavedEdits(&error))
            host_->presentInlineNoteError(error);
    }
    // The member and the delegate are cleared before the view is hidden. Hiding a focused widget
    // takes its focus away, and the end of editing would otherwise call back into this object in
    // the middle of the removal.
    VLINoteStyledTextView* view = noteView_;
    noteView_ = nullptr;
    view->setNoteDelegate(nullptr);
    view->setPlaceholder({});
    view->hide();
    view->setParent(nullptr);
    // Deleted later, so that an event handler of the view that is still running can finish.
    view->deleteLater();
    host_->inlineNoteViewDidChange();
}

void VLIInlineNote::updateSelectability()
{
    if (!noteView_)
        return;
    // One answer sets both flags: a note that cannot be selected cannot be edited.
    const bool selectable = host_->inlineNoteShouldBeSelectable();
    noteView_->setSelectable(selectable);
    noteView_->setEditable(selectable);
}

// ---- expansion ----

void VLIInlineNote::nodeNoteExpansionStateChanged(bool expanded)
{
    // The state changes before the host is told, so a host that reads it finds the new value.
    if (auto state = host_->inlineNoteExpandedState())
        state->setValue(expanded);
    host_->inlineNoteExpansionDidChange(expanded);
    if (expanded) {
        ensureNoteViewExists();
        return;
    }
    // Collapsing leaves the view in place for the animation and only moves the focus out, which
    // ends editing and so saves. noteAnimationCompleted removes the view.
    if (noteView_ && isOrContainsFocus(noteView_))
        host_->inlineNoteMakeOutlineFirstResponder();
}

void VLIInlineNote::setNode(BKTreeNode* node)
{
    // The same node with its observers in place is left alone, so repeated calls do not reset the
    // count of running animations.
    if (node == listeningNode_ && (node == nullptr || !animationObservations_.empty()))
        return;
    stopListening();
    if (!node)
        return;
    listeningNode_ = node;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both observers listen to this node's notifications only.
    animationObservations_.push_back(center.addObserver(
        ActionProxyTableCellViewNoteExpansionStateAnimationWillBeginNotification, node,
        [this](const platform::Notification& notification) {
            noteAnimationWillBegin(notification.userInfo.value(ActionProxyTableCellViewNoteExpansionStateAnimationExpandedKey).toBool());
        }));
    animationObservations_.push_back(center.addObserver(
        ActionProxyTableCellViewNoteExpansionStateAnimationCompletedNotification, node,
        [this](const platform::Notification&) { noteAnimationCompleted(); }));
}

void VLIInlineNote::stopListening()
{
    animationObservations_.clear();
    listeningNode_ = nullptr;
    // Completions for the old node no longer arrive here. A count left above 0 would make
    // layoutDidChangeWhileEditing put off its work for good.
    runningAnimations_ = 0;
}

void VLIInlineNote::noteAnimationWillBegin(bool expanded)
{
    // A count and not a flag, because animations can overlap: after two beginnings and one
    // completion it stands at 1 and the view stays.
    ++runningAnimations_;
    auto state = host_->inlineNoteExpandedState();
    // Skipped when the state already agrees, so the host is not told twice of one expansion.
    if (state && state->value() != expanded)
        nodeNoteExpansionStateChanged(expanded);
    if (expanded) {
        ensureNoteViewExists();
        // The view has its final frame when the animation starts.
        if (QWidget* cell = host_->inlineNoteHostWidget())
            if (QLayout* layout = cell->layout())
                layout->activate();
        if (hostingWidget_ && hostingWidget_->layout())
            hostingWidget_->layout()->activate();
    }
}

void VLIInlineNote::noteAnimationCompleted()
{
    // Guards against the completion of an animation that began before this object listened; the
    // count never falls below 0.
    if (runningAnimations_ > 0)
        --runningAnimations_;
    if (runningAnimations_ == 0) {
        // The state is read at the end of the last animation, so a note expanded again in the
        // meantime keeps its view.
        auto state = host_->inlineNoteExpandedState();
        if (state && !state->value())
            removeNoteView(false);
    }
    // Makes up for a height check skipped during the animation. The flag is cleared before the
    // call because the call sets it again if another animation is still running.
    if (layoutDidCompleteDuringAnimation_) {
        layoutDidCompleteDuringAnimation_ = false;
        if (noteView_ && isOrContainsFocus(noteView_))
            layoutDidChangeWhileEditing();
    }
}

void VLIInlineNote::cellDidMoveToWindow(bool inWindow)
{
    if (!inWindow) {
        removeNoteView(true);
        return;
    }
    cellWillDraw();
}

void VLIInlineNote::cellWillDraw()
{
    // The initial expansion is applied at drawing time. Once the state is set, further draws do
    // nothing here.
    auto state = host_->inlineNoteExpandedState();
    if (noteInitiallyExpanded_ && state && !state->value()) {
        state->set();
        ensureNoteViewExists();
    }
}

void VLIInlineNote::prepareForReuse()
{
    // Goes first: the removal saves typed text only while noteTextChanged_ is still set, and it
    // needs the host's present object to save to.
    removeNoteView(true);
    noteInitiallyExpanded_ = false;
    noteTextChanged_ = false;
    stopListening();
}

// ---- editing ----

bool VLIInlineNote::noteTextViewShouldBeginEditing(VLINoteStyledTextView*)
{
    // A host without an expansion state counts as collapsed, and a collapsed note refuses editing.
    auto state = host_->inlineNoteExpandedState();
    return state && state->value();
}

void VLIInlineNote::noteTextViewDidBeginEditing(VLINoteStyledTextView* view)
{
    // Set from the start and not at the first keystroke, so updateNote leaves the focused text
    // alone at once. An unchanged note costs nothing, since saveNote compares the contents before
    // writing.
    noteTextChanged_ = true;
    // The height at the start is what layoutDidChangeWhileEditing compares later heights with.
    if (platform::KeyValueObservable* object = host_->inlineNoteRepresentedObject())
        cacheHeightForNoteTextViewForRepresentedObjectID(view->heightOfContentForWidth(),
                                                         noteHeightCacheIdentifierForObject(object), cellWidth());
}

void VLIInlineNote::noteTextViewDidChange(VLINoteStyledTextView* view)
{
    if (refreshing_)
        return;
    noteTextChanged_ = true;
    if (view == noteView_)
        layoutDidChangeWhileEditing();
}

void VLIInlineNote::layoutDidChangeWhileEditing()
{
    platform::KeyValueObservable* object = host_->inlineNoteRepresentedObject();
    if (!object || !noteView_)
        return;
    // While the row is animating the check is only noted down; noteAnimationCompleted carries it
    // out.
    if (runningAnimations_ > 0) {
        layoutDidCompleteDuringAnimation_ = true;
        return;
    }
    if (computingHeightForCache_)
        return;
    const QString identifier = noteHeightCacheIdentifierForObject(object);
    const double width = cellWidth();
    // Answers 0 when nothing is stored for this width, so the first height found then counts as a
    // full change.
    const double cached = cachedHeightForNoteTextViewForRepresentedObjectID(identifier, width);
    // Turns away a layout change that is reported while the height is being taken, which would
    // otherwise start another measurement.
    computingHeightForCache_ = true;
    const double height = noteView_->heightOfContentForWidth();
    computingHeightForCache_ = false;
    // The height of a note without text: the top and bottom insets alone. With 34 in the cache, a
    // new height of 35.5 moves by 1.5 and is ignored, while 50 moves by 16 and resizes the row.
    const double empty = 2 * VLINoteStyledTextView::TextContainerInsetHeight;
    // Small moves and an empty note do not re-measure the row while typing.
    if (std::abs(height - cached) > 2.0 && std::abs(height - empty) > 1.0) {
        // Must be stored before the host asks for the new row height. heightForNoteInCell then
        // finds it at the same width; on a miss it would load the task's stored text into this
        // view, over what is being typed.
        cacheHeightForNoteTextViewForRepresentedObjectID(height, identifier, width);
        if (hostingWidget_)
            hostingWidget_->updateGeometry();
        host_->inlineNoteWantsHeightRefresh();
    }
    noteView_->ensureCursorVisible();
}

void VLIInlineNote::noteTextViewDidEndEditing(VLINoteStyledTextView* view)
{
    // Moving the cursor to the start also drops the selection, so none stays visible in the
    // unfocused note.
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(0);
    view->setTextCursor(cursor);
    view->detectLinks();
    host_->inlineNoteDidEndEditing(view);
    // The height kept for typing ends with the editing; the next measurement goes by the task's
    // text.
    if (view == noteView_)
        if (platform::KeyValueObservable* object = host_->inlineNoteRepresentedObject())
            clearCachedHeightForNoteTextViewForRepresentedObjectID(noteHeightCacheIdentifierForObject(object));
    if (!noteTextChanged_)
        return;
    // The cell's own abort (the outline's cancel) drops the note's edit too.
    TableCellView* cell = host_->inlineNoteCellView();
    if (aborting_ || (cell && cell->isAbortingEditing())) {
        noteTextChanged_ = false;
        refreshNoteView();
        // With the task's text loaded again, the typing history goes too, so that undo cannot
        // bring the dropped edit back.
        view->document()->clearUndoRedoStacks();
        host_->inlineNoteWantsHeightRefresh();
        return;
    }
    platform::Error error;
    if (!pushUnsavedEdits(&error))
        host_->presentInlineNoteError(error);
}

void VLIInlineNote::noteTextViewWillBecomeFirstResponder(VLINoteStyledTextView* view)
{
    if (view != noteView_)
        return;
    // Brings the text up to date before the caret enters. Text that is typed but not saved is left
    // as it is.
    host_->inlineNotePerformPendingNoteUpdate();
    if (!noteTextChanged_)
        refreshNoteView();
}

void VLIInlineNote::noteTextViewBecameFirstResponder(VLINoteStyledTextView* view, bool became)
{
    if (became)
        host_->inlineNoteDidBeginEditing(view);
}

bool VLIInlineNote::noteTextViewDoCommandBySelector(VLINoteStyledTextView* view, const QString& command)
{
    // A true answer tells the view that the command has been dealt with here; commands that match
    // nothing end in false.
    if (command == QLatin1String("noop:"))
        return view->handleEndEditingEvent();
    if (command == QLatin1String("insertLineBreak:")) {
        // Editing has to end before the outline gets the command for a new line; if it cannot end,
        // nothing is added.
        if (!view->handleEndEditingEvent())
            return false;
        host_->inlineNotePerformOutlineCommand(QStringLiteral("insertNewline:"));
        return true;
    }
    if (command == QLatin1String("cancelOperation:")) {
        if (!VLIOutlineViewController::outliningShouldToggleEditingWithEscapeKey())
            return false;
        return abortEditing();
    }
    if (command == QLatin1String("insertTab:") || command == QLatin1String("insertBacktab:")) {
        QWidget* cell = host_->inlineNoteHostWidget();
        QWidget* window = cell ? cell->window() : view->window();
        const bool forward = command == QLatin1String("insertTab:");
        // The next key view after the note, or the one before it.
        QWidget* next = forward ? view->nextInFocusChain() : view->previousInFocusChain();
        // The focus chain is a ring, so the walk ends on returning to the note. It passes over
        // widgets that are invisible, do not accept Tab or lie outside the window.
        while (next && next != view && (!next->isVisible() || !(next->focusPolicy() & Qt::TabFocus) || !window->isAncestorOf(next)))
            next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        if (next && next != view)
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // Goes by what happened: if no other widget took the focus, the command counts as not
        // handled.
        return !view->hasFocus();
    }
    if (command == QLatin1String("insertTabIgnoringFieldEditor:")) {
        // Puts a real tab character into the text, where the plain Tab command above leaves the
        // note.
        view->textCursor().insertText(QStringLiteral("\t"));
        return true;
    }
    if (command == QLatin1String("moveUp:") || command == QLatin1String("moveDown:")) {
        QPointF exit;
        // True when the move would leave the text, with the exit point filled in. Its x is mapped
        // to the outline, so that the next row can be entered in the same column. If the delegate
        // does not take over, the caret moves within the note as usual.
        if (view->willExitWithSelector(command, &exit)) {
            VLIOutlineView* outline = host_->inlineNoteEnclosingOutlineView();
            const double outlineX = outline ? view->mapTo(outline, exit.toPoint()).x() : exit.x();
            if (host_->inlineNoteContinueEditingVertically(view, command == QLatin1String("moveUp:") ? -1 : 1, outlineX))
                return true;
        }
        TableCellView* cell = host_->inlineNoteCellView();
        // Read before the caret moves and put back afterwards, so that a run of up and down moves
        // still counts as vertical only.
        const bool movedVertically = cell && cell->editingViewHasOnlyMovedVertically();
        view->moveCursor(command == QLatin1String("moveUp:") ? QTextCursor::Up : QTextCursor::Down);
        if (cell && movedVertically)
            cell->setEditingViewHasOnlyMovedVertically(true);
        return true;
    }
    return false;
}

void VLIInlineNote::noteTextViewReceivedMouseDown(VLINoteStyledTextView*, Qt::KeyboardModifiers modifiers)
{
    // Control wins over Shift: with both held, toggle is true and extend false.
    const bool toggle = modifiers & Qt::ControlModifier;
    const bool extend = (modifiers & Qt::ShiftModifier) && !toggle;
    host_->inlineNoteWantsSelection(toggle, extend);
}

bool VLIInlineNote::endEditingInNoteTextView(VLINoteStyledTextView*)
{
    return host_->inlineNoteMakeOutlineFirstResponder();
}

void VLIInlineNote::noteTextViewDidInsertAttachments(VLINoteStyledTextView*)
{
    platform::Error error;
    // Attachments are saved at once and not at the end of editing, provided a change has been
    // marked.
    if (!pushUnsavedEdits(&error))
        host_->presentInlineNoteError(error);
}

bool VLIInlineNote::abortEditing()
{
    if (!noteView_ || !isOrContainsFocus(noteView_))
        return false;
    // Moving the focus ends editing, and noteTextViewDidEndEditing sees the flag and drops the
    // edit instead of saving it. It is reset straight after, or the next ordinary end of editing
    // would lose its text as well.
    aborting_ = true;
    const bool ended = host_->inlineNoteMakeOutlineFirstResponder();
    aborting_ = false;
    return ended;
}

bool VLIInlineNote::saveNote(platform::Error* outError)
{
    VLMTask* task = this->task();
    // Having no task or no view counts as success, as there is nothing to save.
    if (!task || !noteView_)
        return true;
    const VLMNamedObjectNoteTextStorage typed = noteView_->noteTextStorage();
    // The task's text is built with the base style of the typed text, so that a difference in base
    // style alone does not look like an edit. Equal contents leave before an undo group is opened.
    if (typed.hasSameContents(task->noteTextStorageForBaseStyle(&typed.baseStyle())))
        return true;
    // The earlier value is restored at the end, so a save within a save does not clear the flag
    // for the outer one.
    const bool was = saving_;
    saving_ = true;
    platform::UndoManager* undo = task->editingContext() ? task->editingContext()->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    const bool saved = task->setNoteTextStorage(typed, outError);
    if (undo) {
        if (saved)
            undo->setActionName(Tr::tr("Edit Note"));
        // The group is closed after a failed save too, since an open one would swallow later
        // changes; only a successful save names it.
        undo->endUndoGrouping();
    }
    saving_ = was;
    return saved;
}

bool VLIInlineNote::pushUnsavedEdits(platform::Error* outError)
{
    if (!noteTextChanged_)
        return true;
    platform::Error error;
    if (!saveNote(&error)) {
        // The text, the mark and the typing history stay for another try.
        qWarning().noquote() << QStringLiteral("Failed to parse note XML element from styled text view: %1")
                                    .arg(error.localizedDescription());
        if (outError)
            *outError = error;
        return false;
    }
    // Cleared only after the save has succeeded. The typing history then goes, because the saved
    // edit is undone through the editing context's undo manager.
    noteTextChanged_ = false;
    if (noteView_)
        noteView_->document()->clearUndoRedoStacks();
    return true;
}

// ---- heights ----

double VLIInlineNote::heightOfContent() const
{
    return noteView_ ? noteView_->heightOfContentForWidth() : 0;
}

double VLIInlineNote::heightForNoteInCell(VLIInlineNoteHost* cell, VLIInlineNote* note, platform::OutlineView*,
                                          platform::KeyValueObservable* object, const VLIOutlineLayoutContext& context)
{
    if (!cell || !note || !object)
        return 0;
    // A collapsed note takes no room, and no view is created for it.
    if (!context.isNoteExpanded && !context.isNoteAutoExpanded)
        return 0;
    const QString identifier = noteHeightCacheIdentifierForObject(object);
    // Besides saving work, a hit keeps the text of a note being edited from being replaced below.
    // Results measured here are not stored; entries come from editing alone.
    if (hasCachedHeightForNoteTextViewForRepresentedObjectID(identifier, context.availableWidth))
        return cachedHeightForNoteTextViewForRepresentedObjectID(identifier, context.availableWidth);
    VLMTask* task = cell->inlineNoteTaskForRepresentedObject(object);
    if (!task) {
        TB_NOTREACHED(QStringLiteral("A note measured without an action"));
        return 0;
    }
    note->ensureNoteViewExists();
    if (!note->noteView_)
        return 0;
    // The context's style pointer must point to a VLMNoteStyle, since the cast does not check it.
    // If it is null, the cell's own style is used.
    const auto* style = static_cast<const VLMNoteStyle*>(context.noteStyle);
    const VLMNamedObjectNoteTextStorage storage = task->noteTextStorageForBaseStyle(style ? style : cell->inlineNoteStyle());
    note->refreshing_ = true;
    note->noteView_->setNoteTextStorage(storage);
    note->refreshing_ = false;
    // Measured at the narrower or wider room the cell gives its note, whereas the cache goes by
    // the full cell width.
    const double height = note->noteView_->heightOfContentForWidth(cell->inlineNoteWidthForCellWidth(context.availableWidth));
    // An implausible height is recorded but still returned.
    if (height < 1.0)
        TB_NOTREACHED(QStringLiteral("A note measured under one point high"));
    return height;
}

QString VLIInlineNote::noteHeightCacheIdentifierForObject(const platform::KeyValueObservable* object)
{
    const auto* model = dynamic_cast<const TDOObject*>(object);
    if (!model)
        return {};
    // The entity name keeps equal identifiers of different entities apart: entity "Task" with
    // identifier "k1" gives "Task/k1". An object that is no TDOObject gives a null string, which
    // the cache functions treat as no key.
    return model->entityName() + QLatin1Char('/') + model->persistentIdentifier();
}

bool VLIInlineNote::hasCachedHeightForNoteTextViewForRepresentedObjectID(const QString& objectID, double cellWidth)
{
    if (objectID.isEmpty())
        return false;
    const auto it = noteHeightCache().constFind(objectID);
    // The widths must be exactly equal: a height stored at 400 is not found at 401.
    return it != noteHeightCache().constEnd() && it->cellWidth == cellWidth;
}

double VLIInlineNote::cachedHeightForNoteTextViewForRepresentedObjectID(const QString& objectID, double cellWidth)
{
    // The answer 0 stands for a missing entry, so callers that must tell the difference ask the
    // function above first.
    if (!hasCachedHeightForNoteTextViewForRepresentedObjectID(objectID, cellWidth))
        return 0;
    return noteHeightCache().value(objectID).height;
}

void VLIInlineNote::cacheHeightForNoteTextViewForRepresentedObjectID(double height, const QString& objectID, double cellWidth)
{
    // Replaces an earlier entry, so each object has one height, that of the last width stored.
    if (!objectID.isEmpty())
        noteHeightCache().insert(objectID, {height, cellWidth});
}

void VLIInlineNote::clearCachedHeightForNoteTextViewForRepresentedObjectID(const QString& objectID)
{
    // Removes the entry whatever width it was stored for.
    if (!objectID.isEmpty())
        noteHeightCache().remove(objectID);
}

} // namespace velloc
