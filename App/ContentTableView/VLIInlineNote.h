#pragma once
// The inline note of an action or project row: the note shown under the title
// and edited in place. A row cell owns one VLIInlineNote and hands it the
// widget the note lives in; the note view (a VLINoteStyledTextView filling
// that widget) exists only while the note is shown or animating, so rows
// with collapsed notes cost no text views.
//
// The note reaches its cell only through VLIInlineNoteHost, so this unit
// includes no row cell. The host answers a few questions (its widget, its
// action, whether the note is expanded); everything else has a default that
// works for a TableCellView host (its delegate, its enclosing outline) and
// may be overridden.
//
// Editing and saving:
// - Editing starts only while the note is expanded. Typing marks the note
//   changed; ending editing (the focus leaves) writes the note once, as one
//   undo step of the document's undo manager (the model's setNoteTextStorage),
//   and drops the view's own typing history. A note left unchanged writes
//   nothing.
// - A save that fails keeps everything: the typed text stays in the view,
//   the note stays marked changed (a later push or end of editing tries
//   again), the view's typing history stays, the model is unchanged, and the
//   user is told through the host (presentInlineNoteError).
// - Escape, when "BKShouldToggleEditingWithEscapeKey" is on, aborts: the
//   stored note is put back in the view, nothing is written, editing ends and
//   the row is re-measured without animation. With the preference off Escape
//   does nothing in the note. (Cmd/Ctrl-Return ends editing and keeps the
//   edit; Return ends editing, keeps the edit and asks the outline for a new
//   row below.)
//
// Expansion: the outline controller posts
// ActionProxyTableCellViewNoteExpansionStateAnimationWillBegin/…Completed
// for a node (VLIOutlineViewController.h); once setNode has been called with
// that node the note counts the running animations, makes the view before
// an expanding one and removes it after the last one ends collapsed.
//
// Heights: the row's measurement asks heightForNoteInCell; while a note is
// edited its height is kept in a process-wide cache keyed by the object's
// identifier and the exact cell width, cleared when editing ends.
//
// Main thread only.

#include "App/ContentTableView/TableCellView.h"
#include "App/VLINoteStyledTextView.h"
#include "Platform/Error.h"
#include "Platform/ObservationToken.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class BKTreeNode;
class QWidget;
class VLMTask;
struct VLMNoteStyle;

namespace platform {
class KeyValueObservable;
class OutlineView;
class UndoManager;
} // namespace platform

namespace velloc {

class ReactiveBooleanVariable;
class TableCellView;
class TableCellViewDelegate;
class VLIInlineNote;
class VLINoteStyledTextView;
class VLIOutlineView;

// What the inline note asks of its row cell.
class VLIInlineNoteHost {
public:
    virtual ~VLIInlineNoteHost() = default;

    // ---- must answer ----
    // The cell itself (its width, window and focus; a TableCellView gets the
    // defaults below for free).
    virtual QWidget* inlineNoteHostWidget() const = 0;
    // The action behind a represented object (a project's own action for a project).
    virtual VLMTask* inlineNoteTaskForRepresentedObject(platform::KeyValueObservable* object) const = 0;
    // The cell's "note is shown" variable.
    virtual std::shared_ptr<ReactiveBooleanVariable> inlineNoteExpandedState() const = 0;

    // ---- defaults (a TableCellView host needs to override none of them) ----
    // The represented object (the TableCellView's).
    virtual platform::KeyValueObservable* inlineNoteRepresentedObject() const;
    // The cell and its delegate for the delegate calls (none: no calls).
    virtual TableCellView* inlineNoteCellView() const;
    virtual TableCellViewDelegate* inlineNoteCellDelegate() const;
    // The note style the note shows in (none: the default note style).
    virtual const VLMNoteStyle* inlineNoteStyle() const { return nullptr; }
    // The note view's width for a cell width (the cell subtracts its insets).
    virtual double inlineNoteWidthForCellWidth(double cellWidth) const { return cellWidth; }
    // The outline the cell lies in, or none (a prototype cell).
    virtual VLIOutlineView* inlineNoteEnclosingOutlineView() const;
    // The note view was made or removed: lay the cell out again.
    virtual void inlineNoteViewDidChange() {}
    // The note was shown or hidden (the note button's accessibility value follows).
    virtual void inlineNoteExpansionDidChange(bool /*expanded*/) {}
    // Re-measure the row without animation (the delegate's cellViewWantsHeightRefresh).
    virtual void inlineNoteWantsHeightRefresh();
    // Whether the note may be selected and edited (always, by default).
    virtual bool inlineNoteShouldBeSelectable() const;
    // A click in the note asks for the row's selection.
    virtual void inlineNoteWantsSelection(bool toggle, bool extend);
    // Editing in the note began or ended (the delegate's styled-text-view calls).
    virtual void inlineNoteDidBeginEditing(QWidget* textView);
    virtual void inlineNoteDidEndEditing(QWidget* textView);
    // A note update is queued for the cell: perform it now (editing starts from the current note).
    virtual void inlineNotePerformPendingNoteUpdate();
    // Ends editing by giving the focus to the enclosing outline; whether it worked.
    virtual bool inlineNoteMakeOutlineFirstResponder();
    // Performs an outline command ("insertNewline:") as a key would; whether it was performed.
    virtual bool inlineNotePerformOutlineCommand(const QString& command);
    // Continues editing in the row above (step < 0) or below at an x of the outline.
    virtual bool inlineNoteContinueEditingVertically(QWidget* textView, double step, double outlineX);
    // Whether the placeholder "Add Note" shows (the delegate's supportsAutoExpandingNotesInRows).
    virtual bool inlineNoteShowsPlaceholder() const;
    // Tells the user a note could not be saved (an alert on the cell's window by default).
    virtual void presentInlineNoteError(const platform::Error& error);
};

class VLIInlineNote : public QObject, public VLINoteStyledTextViewDelegate {
    Q_OBJECT
public:
    // The note of `host`, placed in `hostingWidget` (owned by the cell).
    VLIInlineNote(VLIInlineNoteHost* host, QWidget* hostingWidget);
    ~VLIInlineNote() override;

    VLIInlineNoteHost* host() const { return host_; }
    QWidget* hostingWidget() const { return hostingWidget_; }
    // The note view, or none while the note is neither shown nor animating.
    VLINoteStyledTextView* noteTextView() const { return noteView_; }

    // ---- expansion ----
    // The controller configured the row with its note expanded; shown once
    // the cell is in a window (cellDidMoveToWindow / cellWillDraw).
    void setInitialNoteExpansionState(bool expanded) { noteInitiallyExpanded_ = expanded; }
    bool noteInitiallyExpanded() const { return noteInitiallyExpanded_; }
    // The node's note was expanded or collapsed (collapsing ends editing).
    void nodeNoteExpansionStateChanged(bool expanded);
    // Listens for the node's expansion animations (none: stops listening).
    void setNode(BKTreeNode* node);
    int runningNoteExpansionChangeAnimations() const { return runningAnimations_; }
    // The cell moved into a window (or out of one: the view goes, not expanded).
    void cellDidMoveToWindow(bool inWindow);
    // Before the cell draws: an initially expanded note is shown.
    void cellWillDraw();
    // Reuse: the view goes, not expanded, not initially expanded.
    void prepareForReuse();

    // ---- contents ----
    // Refreshes the view from the action's note (the selection kept, clamped).
    void updateNote();
    // Removes the view; withPrejudice also clears the expanded state (reuse,
    // invalidation, leaving the window).
    void removeNoteView(bool withPrejudice);
    // The row's selection changed: selectability follows.
    void updateSelectability();

    // ---- editing and saving ----
    // The note holds edits not yet written.
    bool hasUnsavedEdits() const { return noteTextChanged_; }
    // Writes the edits now (editing goes on); false when the save failed
    // (the edits and the mark stay, the user is told).
    bool pushUnsavedEdits(platform::Error* outError = nullptr);
    // Drops the edits: the stored note comes back into the view and editing
    // ends. False when the note was not being edited.
    bool abortEditing();
    bool isAbortingEditing() const { return aborting_; }
    bool isSaving() const { return saving_; }

    // ---- height ----
    // The height the note view needs now (0 without a view).
    double heightOfContent() const;
    // The note part of a row's height, measured with `cell` (a prototype
    // cell; its note makes a view for it): 0 when the context's note is not
    // expanded (nor auto-expanded); the cached height of a note being edited
    // at exactly the context's width; else the object's note laid out at
    // that width.
    static double heightForNoteInCell(VLIInlineNoteHost* cell, VLIInlineNote* note, platform::OutlineView* outline,
                                      platform::KeyValueObservable* object, const VLIOutlineLayoutContext& context);

    // The process-wide height cache of notes being edited (a missing
    // identifier: not cached, 0, nothing stored or cleared).
    static QString noteHeightCacheIdentifierForObject(const platform::KeyValueObservable* object);
    static bool hasCachedHeightForNoteTextViewForRepresentedObjectID(const QString& objectID, double cellWidth);
    static double cachedHeightForNoteTextViewForRepresentedObjectID(const QString& objectID, double cellWidth);
    static void cacheHeightForNoteTextViewForRepresentedObjectID(double height, const QString& objectID, double cellWidth);
    static void clearCachedHeightForNoteTextViewForRepresentedObjectID(const QString& objectID);

    // ---- the note view's delegate ----
    bool noteTextViewShouldBeginEditing(VLINoteStyledTextView* view) override;
    void noteTextViewDidBeginEditing(VLINoteStyledTextView* view) override;
    void noteTextViewDidChange(VLINoteStyledTextView* view) override;
    void noteTextViewDidEndEditing(VLINoteStyledTextView* view) override;
    void noteTextViewWillBecomeFirstResponder(VLINoteStyledTextView* view) override;
    void noteTextViewBecameFirstResponder(VLINoteStyledTextView* view, bool became) override;
    bool noteTextViewDoCommandBySelector(VLINoteStyledTextView* view, const QString& command) override;
    void noteTextViewReceivedMouseDown(VLINoteStyledTextView* view, Qt::KeyboardModifiers modifiers) override;
    bool endEditingInNoteTextView(VLINoteStyledTextView* view) override;
    void noteTextViewDidInsertAttachments(VLINoteStyledTextView* view) override;

private:
    VLMTask* task() const;
    void ensureNoteViewExists();
    void refreshNoteView();
    bool saveNote(platform::Error* outError);
    void layoutDidChangeWhileEditing();
    void noteAnimationWillBegin(bool expanded);
    void noteAnimationCompleted();
    void stopListening();
    double cellWidth() const;

    VLIInlineNoteHost* host_;
    QPointer<QWidget> hostingWidget_;
    QPointer<VLINoteStyledTextView> noteView_;
    BKTreeNode* listeningNode_ = nullptr;
    std::vector<platform::ObservationToken> animationObservations_;
    int runningAnimations_ = 0;
    bool noteInitiallyExpanded_ = false;
    bool noteTextChanged_ = false;
    bool layoutDidCompleteDuringAnimation_ = false;
    bool computingHeightForCache_ = false;
    bool saving_ = false;
    bool aborting_ = false;
    bool refreshing_ = false;
};

} // namespace velloc
