#pragma once
// The base of every row cell of every outline in the application. A cell
// shows one tree node and that node's model object:
// - it binds to its node (setNode) and observes the model object through
//   the key paths its class declares;
// - it coalesces refreshes of its contents and of its inline note, so each
//   runs at most once, just before a window next paints (the run loop's
//   before-display queue), however many changes arrived;
// - it maps model keys to the detail fields that show and edit them, and
//   keeps one formatter per key (registered by subclasses in
//   configureFormatters);
// - it publishes the row's state (pointer over the row, selected, singly
//   selected, editing, window active, first contents update done, dark
//   background) as reactive booleans that conditional display combines;
// - it relays events to its delegate, the outline view controller
//   (TableCellViewDelegate).
//
// The controller's calling order each time it hands a cell out for an item:
// setDelegate; when !hasBeenConfigured(), performOneTimeSetupForDisplayInOutlineView;
// updateDisplayForCurrentContentSizeCategory; setNode (no node when the
// item's object has been deleted); once the row view is in the outline
// rowViewAddedToOutlineView; on selection changes noteSelectionStatusChangedForRow;
// on focus changes inside the cell updateEditingStatus; before the row's object
// is deleted representedObjectWillBeDeleted.
//
// Main thread only.

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanDelay.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/VLIFieldFormatters.h"
#include "App/ContentTableView/VLIOutlineViewInterfaces.h"
#include "App/ContentTableView/VLITextField.h"
#include "App/Extensions/VLIViewExtensions.h"
#include "App/Theme/VLIThemedAppearance.h"
#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"
#include "PlatformUI/OutlineView.h"

#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BKTreeNode;
class QAbstractButton;

namespace platform {
class KeyValueObservable;
class UndoManager;
} // namespace platform

namespace velloc {

class TableCellView;
class VLIEditingViewChooser;
class VLIOutlineView;
class VLITableRowView;

// The field key of an action row's tags field: editing starts empty and
// writing adds a tag.
inline const QString VLITaskEditingTag = QStringLiteral("VLITaskEditingTag");

// What a cell class measures a row's height with (filled by the outline
// view controller; the base controller fills the first four).
struct VLIOutlineLayoutContext {
    qint64 row = -1;
    double backingScaleFactor = 1.0;
    double availableWidth = 0;
    double indentation = 0;
    bool foldTitle = false;      // show the title folded to one line
    double relativeIndent = 0;   // the indentation less the cell's base indent
    bool needsGroupBottomSpacing = false;
    bool isRowSelected = false;
    bool isRowSinglySelected = false;
    bool isNoteExpanded = false;
    bool isNoteAutoExpanded = false;
    const void* noteStyle = nullptr;
};

// The outline view controller, as its cells see it. The pure operations are
// answered by every controller; the others have the answer of a controller
// that does not care.
class TableCellViewDelegate {
public:
    virtual ~TableCellViewDelegate() = default;

    // Whether Escape keeps the edit.
    virtual bool cellViewCancelOperationShouldSaveEdits(TableCellView* cell) = 0;
    virtual bool highlightUsingTextSizeForCellView(TableCellView* cell, int columnIndex) = 0;
    // Key paths the cell observes besides its class's.
    virtual QStringList currentObserverPathsForTableViewCell(TableCellView* cell) = 0;
    // The number of tags a row shows (none: no limit given).
    virtual std::optional<int> tagLimitForCellView(TableCellView* cell) = 0;
    virtual bool shouldShowFullProjectPathForCellView(TableCellView* cell) = 0;
    virtual double baseIndentForCellView(TableCellView* cell) = 0;
    // Titles wrap.
    virtual bool shouldFoldText() = 0;
    virtual bool supportsAutoExpandingNotesInRows() = 0;
    virtual VLIOutlineLayoutContext layoutContextForCellView(TableCellView* cell) = 0;

    virtual void cellViewClickedAccessoryButton(TableCellView*, QAbstractButton*) {}
    // The repetition and notifications icons of a row (or their keyboard
    // toggles, `icon` then the row's icon or none): open their editors.
    virtual void cellViewClickedRepeatButton(TableCellView*, QWidget* /*icon*/) {}
    virtual void cellViewClickedAlarmsButton(TableCellView*, QWidget* /*icon*/) {}
    virtual void cellViewDidMakeAccessoryButtonFirstResponder(TableCellView*, QAbstractButton*) {}
    virtual void cellViewAccessoryButtonResignedFirstResponder(TableCellView*, QAbstractButton*) {}
    virtual void cellViewDidMakeTagViewFirstResponder(TableCellView*, QWidget*) {}
    virtual void cellViewTagViewDidResignFirstResponder(TableCellView*, QWidget*) {}
    virtual void cellViewWantsHeightRefresh(TableCellView*, bool /*animated*/) {}
    virtual bool cellViewShouldStyleForSelection(TableCellView*) { return false; }
    virtual void cellViewWantsSelection(TableCellView*, bool /*toggle*/, bool /*extend*/) {}
    virtual void cellViewDidMakeTextFieldFirstResponder(TableCellView*, QWidget* /*field*/) {}
    virtual void cellViewDidChangeTextInTextField(TableCellView*, QWidget* /*field*/) {}
    virtual void cellViewDidEndEditingInTextField(TableCellView*, QWidget* /*field*/) {}
    virtual bool cellViewCanDeleteDuringEditing(TableCellView*) { return false; }
    virtual void cellViewDidMakeStyledTextViewFirstResponder(TableCellView*, QWidget* /*textView*/) {}
    virtual void cellViewDidEndEditingInStyledTextView(TableCellView*, QWidget* /*textView*/) {}
    // A property that shapes the row (its disclosure, its height) changed.
    virtual void outlineRowInvalidatingPropertiesChangedInCellView(TableCellView*) {}
    virtual bool isForQuickEntry() const { return false; }
    virtual bool isForCustomPerspective() const { return false; }
    virtual bool cellViewShouldDisplayChildCounts(TableCellView*) { return true; }

    // ---- editing in place ----
    // Edit a view of the cell's row, as the chooser says (the controller's editNode).
    virtual void cellViewEditNodeWithViewChooser(TableCellView*, std::shared_ptr<VLIEditingViewChooser>) {}
    // Editing left the row's first or last field with Tab or Shift+Tab
    // (step +1 or -1): continue in the row below or above. False when there
    // is none (the edit then just ends).
    virtual bool cellViewContinueEditingInAdjacentRow(TableCellView*, int /*step*/) { return false; }
    // The caret left the field's text upwards or downwards: continue in the
    // row above or below near the same x (outline coordinates). False: stay.
    virtual bool cellViewContinueEditingVertically(TableCellView*, QWidget* /*field*/, double /*step*/, double /*outlineX*/)
    {
        return false;
    }
    // An outline command at the end of an edit ("insertNewline:",
    // "deleteBackward:"): validated by the controller, then performed, else
    // a beep. The event is the key press that ended the edit, if any.
    virtual void cellViewPerformOutlineAction(TableCellView*, const QString& /*action*/, const platform::Event* /*event*/) {}
    // The edit of a key ended while the model's value had changed since it
    // began, and the person typed a third text. The delegate asks (the base
    // asks nobody and keeps the other change, writing nothing).
    virtual void cellViewResolveConflictingEdit(TableCellView*, const QString& /*key*/, const QVariant& /*startValue*/,
                                                const QVariant& /*modelValue*/, const QVariant& /*typedValue*/,
                                                std::function<void(bool keepTyped)> answer)
    {
        answer(false);
    }
};

// Which detail field shows which model key: one field per key and one key
// per field, in the order added.
class VLIKeyFieldBijection {
public:
    void set(const QString& key, QWidget* field);
    void removeKey(const QString& key);
    void removeField(const QWidget* field);
    QString keyForField(const QWidget* field) const { return keysByField_.value(field); }
    QWidget* fieldForKey(const QString& key) const;
    // The fields, in the order their keys were added.
    QList<QWidget*> allFields() const;
    int count() const { return int(order_.size()); }

private:
    std::vector<std::pair<QString, QPointer<QWidget>>> order_;
    QHash<const QWidget*, QString> keysByField_;
};

class TableCellView : public platform::TableCellView,
                      public VLIThemedAppearanceClient,
                      public VLIMouseTrackerClient,
                      public VLITextFieldDelegate {
    Q_OBJECT
public:
    explicit TableCellView(QWidget* parent = nullptr);
    ~TableCellView() override;

    // ---- the node and its object ----
    BKTreeNode* node() const { return nodeRaw_; }
    // Binds the cell to a node: stops observing the old object, forgets the
    // edits' start values and observes the new one. The same node again does
    // nothing.
    virtual void setNode(BKTreeNode* node);
    // Lets go of the node as a cell on its way to the reuse pool does:
    // observing stops, and nothing empty is pushed into widgets that the next
    // node fills again (a prototype cell between two rows it measures).
    void unbindNodeKeepingValues();
    // The node's model object.
    platform::KeyValueObservable* representedObject() const;
    platform::KeyValueObservable* modelObject() const { return representedObject(); }
    // Whether the represented object is a model object that has been deleted
    // or invalidated.
    bool representsDeletedObject() const;
    static bool isDeletedOrInvalidatedObject(const platform::KeyValueObservable* object);
    bool isExpanded() const;
    int numberOfChildren() const;
    bool hasChildren() const { return numberOfChildren() > 0; }
    virtual bool isExpandable() const { return true; }

    TableCellViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TableCellViewDelegate* delegate) { delegate_ = delegate; }
    QWidget* draggingDestinationDelegate() const { return draggingDestination_; }
    void setDraggingDestinationDelegate(QWidget* destination) { draggingDestination_ = destination; }

    // Logs when a value replaces a different value without being cleared first.
    void setObjectValue(platform::OutlineItem item) override;

    // ---- fields ----
    QLineEdit* titleTextField() const { return titleTextField_; }
    // A VLITextField title becomes a title field with this cell as its delegate.
    void setTitleTextField(QLineEdit* field);
    virtual QWidget* noteTextView() const { return nullptr; }
    // The pasteboard types the note text view reads (none in the base).
    virtual QStringList readablePasteboardTypesForNoteTextView() const { return {}; }
    VLIKeyFieldBijection& representedObjectKeyDetailFieldMapping() { return mapping_; }
    const VLIKeyFieldBijection& representedObjectKeyDetailFieldMapping() const { return mapping_; }
    QString representedObjectKeyForDetailTextField(const QWidget* field) const { return mapping_.keyForField(field); }
    QString representedObjectKeyForEditingInDetailTextField(const QWidget* field) const
    {
        return representedObjectKeyForDetailTextField(field);
    }
    // The view that edits a key: its mapped field, else the view the cell
    // edits that key with outside the mapping (editingViewForUnmappedKey).
    QWidget* detailTextFieldForRepresentedObjectKey(const QString& key) const
    {
        QWidget* field = mapping_.fieldForKey(key);
        return field ? field : editingViewForUnmappedKey(key);
    }
    // A view that edits a key without being in the key mapping, so the edit
    // machinery never writes its text (the tags item's editor, whose
    // collection writes the tags itself); none in the base.
    virtual QWidget* editingViewForUnmappedKey(const QString& /*key*/) const { return nullptr; }

    // ---- field formatters (by the field's model key) ----
    // The field must be in the key-to-field mapping.
    void registerFormatter(std::shared_ptr<VLIFieldFormatter> formatter, const QWidget* field);
    void unregisterFormatterForField(const QWidget* field);
    std::shared_ptr<VLIFieldFormatter> formatterForField(const QWidget* field) const;
    // A null string for a null value without a formatter.
    QString displayStringForObject(const QVariant& value, const QWidget* field) const;
    QString editingStringForObject(const QVariant& value, const QWidget* field) const;
    virtual bool validateStringInField(const QString& string, const QWidget* field) const;
    bool getObjectValueFromString(QVariant* outValue, const QString& string, const QWidget* field) const;
    // A value's text without a formatter: its description (a model object's
    // short description), a null string for none.
    static QString descriptionOfValue(const QVariant& value);

    // ---- coalesced updates ----
    void setNeedsUpdateCellContents(bool needs) { setNeedsUpdateCellContents(needs, 0u); }
    void setNeedsUpdateCellContents(bool needs, unsigned reason);
    void setNeedsUpdateCellContentsInvalidatingHeight(bool needs, bool invalidateHeight);
    bool needsUpdateCellContents() const { return needsUpdateCellContents_; }
    // Bit 0: an update was asked for while the undo manager undid or redid.
    unsigned needsUpdateCellContentsReason() const { return needsUpdateCellContentsReason_; }
    void setNeedsUpdateNote(bool needs);
    bool needsUpdateNote() const { return needsUpdateNote_; }
    static bool isContentsUpdateScheduledForTableCellView(const TableCellView* cell);
    static bool isNoteUpdateScheduledForTableCellView(const TableCellView* cell);
    // Runs the pending passes now (what the before-display queue runs).
    static void performPendingUpdates();
    // Asks the controller to re-measure the row.
    void invalidateHeightForRow(int row);

    // ---- row state ----
    const std::shared_ptr<ReactiveBooleanVariable>& isMouseOverRow() const { return isMouseOverRow_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isRowSelected() const { return isRowSelected_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isRowSinglySelected() const { return isRowSinglySelected_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isRowEditing() const { return isRowEditing_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isWindowKey() const { return isWindowKey_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isInitialUpdateCellContentsComplete() const
    {
        return isInitialUpdateCellContentsComplete_;
    }
    const std::shared_ptr<ReactiveBooleanVariable>& hasDarkBackground() const { return hasDarkBackground_; }
    const std::shared_ptr<ReactiveBooleanDelay>& delayedIsMouseOverRow() const { return delayedIsMouseOverRow_; }

    bool hasBeenConfigured() const { return hasBeenConfigured_; }
    bool willBeginEditing() const { return willBeginEditing_; }
    void setWillBeginEditing(bool will);
    bool isEditingInCell() const;
    void updateEditingStatus();
    bool isPrototypic() const { return prototypic_; }
    void setPrototypic(bool prototypic) { prototypic_ = prototypic; }
    bool isSendingRepresentedObjectChangeNotificationsForSetNode() const { return sendingChangesForSetNode_; }
    bool needsReactiveUpdateAfterSetNode() const { return needsReactiveUpdateAfterSetNode_; }
    // setNode(nullptr) is letting the object go for the reuse pool (or the
    // cell's end): nothing is shown of what is unbound until the next node.
    bool isUnbindingForReuse() const { return ignoreCellUpdatesDuringSetNode_ && !nodeRaw_; }
    void rowViewAddedToOutlineView();

    // The application outline the cell is in, if any.
    VLIOutlineViewHost* enclosingOutlineHost() const { return VLIOutlineViewHost::enclosingHost(this); }
    VLIOutlineView* enclosingOutlineView() const;
    VLITableRowView* enclosingTableRowView() const;

    // ---- what subclasses change ----
    virtual void configureFormatters() {}
    virtual void reset();
    virtual void performOneTimeSetupForDisplayInOutlineView(platform::OutlineView* outlineView);
    virtual void configureConditionalDisplaySources() {}
    virtual void configureConditionalDisplayConditions() {}
    virtual void updateCellContents();
    virtual void updateNote();
    virtual void updateDisplayForCurrentContentSizeCategory() {}
    // Marks the contents for a refresh and re-measures the row.
    virtual void expansionChanged();
    virtual void invalidate() {}
    virtual void configureDetailFieldKeys();
    virtual void representedObjectChangedValueForKeyPath(const QString& keyPath);
    virtual bool heightCanVaryWithWidth() const { return false; }
    virtual bool canFoldTitle() const { return false; }
    virtual void noteSelectionStatusChangedForRow(int row, bool multiSelection);
    virtual void updateSelectionStatusForMultiSelection(bool multiSelection);
    virtual void updateForThemedAppearance(VLIThemedAppearance* appearance);
    void prepareForReuse() override;
    virtual void viewWillDraw();
    virtual void startObservingRepresentedObject(platform::KeyValueObservable* object);
    virtual void stopObservingRepresentedObject(platform::KeyValueObservable* object);
    virtual void pushReactiveUpdatesNow() {}
    virtual void representedObjectWillBeDeleted();
    // The key paths the class observes, and those whose change reshapes the
    // row (told to the delegate); asked once per class.
    virtual QSet<QString> representedObjectKeyPathsObserved() const { return {}; }
    virtual QSet<QString> representedObjectOutlineRowInvalidatingKeyPaths() const { return {}; }
    // The class's height for a row of `object` (asked of a prototype cell);
    // the base answers the outline class's default row height.
    virtual double heightOfCellInOutlineView(platform::OutlineView* outlineView, platform::KeyValueObservable* object,
                                             const VLIOutlineLayoutContext& context);
    // Whether heightOfCellInOutlineView may be asked of this cell, not a
    // prototype, for the row it shows (the measure does a fill that is due
    // first, so it is not done twice).
    virtual bool canMeasureItsOwnRow() const { return false; }
    // The undo manager whose undoing marks a contents update (the window's).
    virtual platform::UndoManager* undoManager() const;

    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override;
    bool wantsMouseTrackerMessages() const override { return true; }
    void mouseTrackerDidEnter() override;
    void mouseTrackerDidExit() override;

    // "<class:address represents:address (primary key)>".
    QString debugDescription() const;

    // ---- editing in place (the cell is the delegate of its VLITextFields) ----
    // While a field edits, the cell remembers the key's model value when the
    // edit began and whether the field holds text not yet written. The edit
    // is written once, when it ends (one undo step), and only when the typed
    // value differs from the start value. When the model's value changed
    // meanwhile (a sync, another window) the other change is never silently
    // overwritten: a text left as it was, or equal to the new value, writes
    // nothing; a third text is written only when the delegate's question
    // (cellViewResolveConflictingEdit) answers to keep it.
    void textFieldDidBecomeFirstResponder(VLITextField* field, bool became) override;
    void textFieldDidChangeText(VLITextField* field) override;
    void textFieldDidChangeSelection(VLITextField* field) override;
    bool textFieldShouldEndEditing(VLITextField* field) override;
    void textFieldDidEndEditing(VLITextField* field, VLITextMovement movement) override;
    bool textFieldDidCancelOperation(VLITextField* field) override;
    bool textFieldDoCommandBySelector(VLITextField* field, const QString& command, const platform::Event* event) override;

    bool hasUnsavedEditsForRepresentedObjectKey(const QString& key) const { return unsavedKeys_.contains(key); }
    void noteUnsavedEditsForRepresentedObjectKey(const QString& key);
    const QSet<QString>& keysForFieldsWithUnsavedEdits() const { return unsavedKeys_; }
    void cacheObjectValueForRepresentedObjectKey(const QString& key);
    void cacheObjectValueForDetailTextField(const QWidget* field);
    bool hasPreviouslyCachedObjectValueForRepresentedObjectKey(const QString& key) const { return cachedValues_.contains(key); }
    // None for nothing cached, or a cached none.
    QVariant previouslyCachedObjectValueForRepresentedObjectKey(const QString& key) const { return cachedValues_.value(key); }
    void clearPreviouslyCachedObjectValueForRepresentedObjectKey(const QString& key) { cachedValues_.remove(key); }
    void clearAllPreviouslyCachedObjectValues() { cachedValues_.clear(); }
    bool hasObjectValueChangedDuringLocalEditOfRepresentedObjectKey(const QString& key) const;
    bool isStringPropertyForRepresentedObjectKey(const QString& key) const;
    // The value an edit of the key starts from (none for the tags field).
    QVariant editingValueForKey(const QString& key) const;
    QVariant currentValueForRepresentedObjectKey(const QString& key) const;
    virtual void setValueForRepresentedObjectKey(const QVariant& value, const QString& key);
    void pushUnsavedEditsForRepresentedObjectKey(const QString& key);
    // What is typed so far reaches the model before a save, the edit going on.
    void pushPartialEditsForSaving();
    void pushPartialEditsForSavingForRepresentedObjectKey(const QString& key);
    bool isPushingPartialEditsForSaving() const { return pushingPartialEdits_; }
    // The key of the field (or note) that has the focus, none for none.
    QString focusedTextFieldKey() const;
    // May a refresh put the model's value into the field now (recaching it
    // when the model is being undone or the start value went away).
    bool shouldUpdateContentsOfDetailTextField(const QWidget* field);
    bool shouldUpdateContentsOfDetailTextFieldForRepresentedObjectKey(const QString& key);
    // Drops the edit in the cell; true when a field was editing.
    bool abortEditing();
    bool isAbortingEditing() const { return abortingEditing_; }

    // ---- navigation and hit testing ----
    // The editable views of the cell in Tab order: the mapping's fields, then the note.
    virtual QList<QWidget*> editingViewsInTabOrder() const;
    // The editing view under a point of the cell's parent, none for none.
    QWidget* editingViewForPoint(QPoint pointInSuperview) const;
    // The editing view nearest a point of `ofView`, probing in steps of
    // `step` (negative upwards) inside the cell; writes the hit point (in
    // `ofView`'s coordinates) when asked. The preferred key wins when its
    // field lies at the probe's height.
    QWidget* nearestEditingViewForPoint(QPoint point, const QWidget* ofView, double step, QPoint* hitPoint = nullptr,
                                        const QString& preferredFieldKey = {}) const;
    bool editingViewHasOnlyMovedVertically() const;
    void setEditingViewHasOnlyMovedVertically(bool moved);
    // A tag chip's command in the row: Ctrl+Return ("noop:") gives the focus
    // to the outline; Return performs the outline's "insertNewline:"; Left
    // off the first chip edits the field before `tagEditor` (the row's tag
    // editor, in editingViewsInTabOrder); Up and Down continue editing in
    // the row above or below. True when handled.
    bool tagViewDoCommandBySelector(QWidget* chip, const QString& command, QWidget* tagEditor);

protected:
    // True inside reset(): the cell is on its way to the reuse pool and
    // keeps its filled look (its next object is filled before it paints).
    bool isResettingForReuse() const { return resettingForReuse_; }
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void cellDidLeaveRow() override;
    void rowSelectionDidChange() override;

private:
    friend struct TableCellViewUpdates;
    const QStringList& observedKeyPaths() const;
    const QSet<QString>& rowInvalidatingKeyPaths() const;

    std::shared_ptr<BKTreeNode> node_; // the hold on the node while it is shown
    BKTreeNode* nodeRaw_ = nullptr;
    TableCellViewDelegate* delegate_ = nullptr;
    QPointer<QWidget> draggingDestination_;
    QPointer<QLineEdit> titleTextField_;
    VLIKeyFieldBijection mapping_;
    std::unique_ptr<QHash<QString, std::shared_ptr<VLIFieldFormatter>>> fieldFormatters_;
    // The keys the class follows, moved from object to object as the cell is reused.
    platform::KeyValueObservation classObservation_;
    // editing in place
    void moveEditingHorizontally(QWidget* from, int step, bool toEnd, bool continueInAdjacentRow);
    void writeEdit(const QString& key, QWidget* field);
    QSet<QString> unsavedKeys_;
    // A cached none is stored as an invalid QVariant: contains() tells it apart.
    QHash<QString, QVariant> cachedValues_;
    QPointer<QWidget> verticallyMovedView_;
    int verticallyMovedCursor_ = -1;
    bool movedOnlyVertically_ = false;
    bool abortingEditing_ = false;
    bool pushingPartialEdits_ = false;

    std::shared_ptr<ReactiveBooleanVariable> isMouseOverRow_;
    std::shared_ptr<ReactiveBooleanVariable> isRowSelected_;
    std::shared_ptr<ReactiveBooleanVariable> isRowSinglySelected_;
    std::shared_ptr<ReactiveBooleanVariable> isRowEditing_;
    std::shared_ptr<ReactiveBooleanVariable> isWindowKey_;
    std::shared_ptr<ReactiveBooleanVariable> isInitialUpdateCellContentsComplete_;
    std::shared_ptr<ReactiveBooleanVariable> hasDarkBackground_;
    std::shared_ptr<ReactiveBooleanDelay> delayedIsMouseOverRow_;

    bool needsUpdateCellContents_ = false;
    unsigned needsUpdateCellContentsReason_ = 0; // 8 bits
    bool needsUpdateNote_ = false;
    bool ignoreCellUpdatesDuringSetNode_ = false;
    bool resettingForReuse_ = false;
    bool sendingChangesForSetNode_ = false;
    bool needsReactiveUpdateAfterSetNode_ = false;
    bool hasBeenConfigured_ = false;
    bool willBeginEditing_ = false;
    bool prototypic_ = false;
};

} // namespace velloc
