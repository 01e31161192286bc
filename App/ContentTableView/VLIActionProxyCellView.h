#pragma once
// The common base of the content outline's action and project rows: the
// status circle, the title, and the metadata line the outline's metadata
// items layout manager gives (the items that have a value, in its order),
// with reactive booleans that mirror the row's action for the rows' fields
// and buttons to combine.
//
// Whether the action is deferred into the future is worked out again at
// each contents update, at the moment its defer date passes (a timer) and
// when the application's now moves (VLMReferenceDateDidChangeNotification),
// so a row whose defer date has passed loses its deferred look on time.
// Effective dates shown while an undo group is open are brought up to date
// once per display pass, before it, never while painting.
//
// What the two row layouts (the fluid line of fields, the columns) share:
// - the display-style patterns of a metadata item field (hidden before the
//   first contents update, shown while edited or set, hover under the pointer
//   of a selected row, dimmed on a selected or edited row);
// - the flag and note accessory buttons: their image and accessibility value
//   follow the action's flag and note, their style the row's state; a click on
//   the flag flags or unflags the row's action (one undo step), one on the note
//   opens or closes the row's note;
// - the refresh of a date field that may show an inherited (effective) date;
// - the project completion field and the handlers of the field icons (the
//   first click on a row that is not the only selected row selects it);
// - delayed configurators: a subclass registers the set-up of its fields
//   before or after the hook that runs them, and it is applied either way;
// - the nine field-editing toggles of the keyboard (nothing in the base).
// - the inline note: a hosting widget ("NoteHost") under the title and the
//   metadata, holding the row's VLIInlineNote; the row lays it out
//   (layoutNoteHost) and adds its height (heightOfNoteForObject).
// Subclasses that show their own metadata (the fluid and columnar rows) turn
// the simple display-only line off (setUsesSimpleMetadataLine(false)).
//
// Main thread only.

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanValuedObserver.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectCoalescer.h"
#include "App/ContentTableView/ReactiveValues/ReactivePatternMatch.h"
#include "App/ContentTableView/VLIAccessoryButton.h"
#include "App/ContentTableView/VLIContentTableCellView.h"
#include "App/ContentTableView/VLIInlineNote.h"
#include "VellocModel/Notes/VLMNoteStyle.h"
#include "App/ContentTableView/VLIMetadataItemIconTextField.h"
#include "App/ContentTableView/VLIStatusCircleButton.h"
#include "Platform/ObservationToken.h"
#include "Platform/RunLoop.h"

#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class VLMTask;
class VLMEditingContext;

namespace velloc {

class VLIMetadataItemsLayoutManager;
class VLIActionProxyCellView;

// Field set-up a subclass registers; run at the base hook that owns it. A
// block added after a one-time configurator ran is applied at once and not
// kept; a repeating one keeps it for its later runs.
class VLIDelayedConfigurator {
public:
    using Block = std::function<void(VLIActionProxyCellView*)>;
    explicit VLIDelayedConfigurator(bool oneTime)
        : oneTime_(oneTime)
    {
    }
    bool isOneTimeConfigurator() const { return oneTime_; }
    bool hasRun() const { return hasRun_; }
    int storedBlockCount() const { return int(blocks_.size()); }
    void addConfiguration(VLIActionProxyCellView* cell, Block block);
    void runConfiguration(VLIActionProxyCellView* cell);

private:
    bool oneTime_;
    bool hasRun_ = false;
    std::deque<Block> blocks_;
};

// A row's accessory button whose click the row handles itself (the flag, the note).
class VLIRowAccessoryButton : public VLIBorderlessPaddedAccessoryButton {
    Q_OBJECT
public:
    using VLIBorderlessPaddedAccessoryButton::VLIBorderlessPaddedAccessoryButton;
    void setClickHandler(std::function<void()> handler) { clickHandler_ = std::move(handler); }

protected:
    void performClick() override;

private:
    std::function<void()> clickHandler_;
};

class VLIActionProxyCellView : public VLIContentTableCellView, public VLIInlineNoteHost {
    Q_OBJECT
public:
    explicit VLIActionProxyCellView(QWidget* parent = nullptr);
    ~VLIActionProxyCellView() override;

    // The action behind a represented object (a project's own action for a project).
    virtual VLMTask* taskForRepresentedObject(platform::KeyValueObservable* object) const = 0;
    VLMTask* representedTask() const;

    // The outline's manager (owned by its controller; none: no metadata line).
    // A change of manager (a layout change, the controller invalidated) tells the row classes.
    virtual void setMetadataItemsLayoutManager(VLIMetadataItemsLayoutManager* manager) { layoutManager_ = manager; }
    VLIMetadataItemsLayoutManager* metadataItemsLayoutManager() const { return layoutManager_; }

    VLIStatusCircleButton* statusCircle() const { return status_; }
    // The metadata items shown now, in order (hidden items are not listed).
    virtual std::vector<VLIMetadataItemIconTextField*> visibleMetadataItems() const;
    VLIMetadataItemIconTextField* metadataItem(OutlineMetadataItem item) const;

    // ---- the row's state ----
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isLocallyFlagged() const { return isLocallyFlagged_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isEffectivelyFlagged() const { return isEffectivelyFlagged_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& hasNote() const { return hasNote_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& hasAttachmentsInNote() const { return hasAttachmentsInNote_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isEffectivelyCompleted() const { return isEffectivelyCompleted_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isEffectivelyDropped() const { return isEffectivelyDropped_; }
    const std::shared_ptr<ReactiveBooleanVariable>& hasFutureEffectiveDeferDate() const { return hasFutureEffectiveDeferDate_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isDueSoon() const { return isDueSoon_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isOverdue() const { return isOverdue_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& repeats() const { return repeats_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isNoteExpanded() const { return isNoteExpanded_; }
    // A re-evaluation of the defer date is scheduled (its moment has not come).
    bool isWaitingForDeferDate() const { return deferTimer_.isActive(); }
    // The ten valued observers: repeats, local and effective flag, note,
    // attachments, completion, drop, due soon, overdue (the future defer date
    // is a variable kept by the cell's own timer).
    virtual std::vector<std::shared_ptr<ReactiveBooleanValuedObserver>> booleanValueObservers() const;
    virtual void updateValueObserversWithModelObject(VLMTask* task);

    // ---- what a row class says ----
    virtual bool isProjectRow() const { return false; }
    virtual bool isFlagAccessoryButton(const QAbstractButton* button) const;
    virtual bool isStatusCircleAccessoryButton(const QAbstractButton* button) const { return button && button == status_; }
    // The flag and note buttons (made by the rows that show them; none in the base).
    VLIAccessoryButton* flagAccessoryButton() const { return flagButton_; }
    VLIAccessoryButton* noteAccessoryButton() const { return noteButton_; }

    // ---- the keyboard's field toggles (nothing in the base) ----
    virtual void toggleProjectFieldEditing() {}
    virtual void toggleTagsFieldEditing() {}
    virtual void toggleDeferFieldEditing() {}
    virtual void togglePlannedFieldEditing() {}
    virtual void toggleDueFieldEditing() {}
    virtual void toggleRepeatFieldEditing() {}
    virtual void toggleTimeEstimateFieldEditing() {}
    virtual void toggleNotificationsFieldEditing() {}
    virtual void toggleCompletionFieldEditing() {}
    // Runs the toggle of an outline command ("toggleDueFieldEditing:", …); false for another.
    bool performFieldToggle(const QString& selector);

    // ---- clicks on field icons and buttons ----
    // A row that is not the only selected row is selected (Ctrl toggles,
    // Shift extends) and true is answered: the click does nothing else.
    bool performedCellViewSelectionIfPreferredToButtonAction();
    // Starts editing the value of the metadata item the sender lies in.
    void handleInlineEditingFieldIconPressed(QWidget* sender);
    // Flags or unflags the row's action (one undo step).
    void toggleFlagOfRepresentedTask();
    // Opens or closes the row's note through the outline's controller.
    void toggleNoteOfRow();

    // The sources pushReactiveUpdatesNow pushes (held weakly).
    void registerSourceForForcedUpdates(const std::shared_ptr<ReactiveObjectCoalescer>& source);
    void pushReactiveUpdatesNow() override;
    // Runs every configurator whose hook has not run yet (a cell made outside an outline).
    void configureForDisplayIfNeeded();

    // ---- hooks ----
    bool isRepresentedObjectLegal(platform::KeyValueObservable* object) const override;
    void setNode(BKTreeNode* node) override;
    void updateCellContents() override;
    QSet<QString> representedObjectKeyPathsObserved() const override;
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;
    void prepareForReuse() override;
    void invalidate() override;
    double titleInsetForCellWidth(double cellWidth, double relativeIndent) const override;
    double heightOfMetadataForObject(platform::KeyValueObservable* object, const VLIOutlineLayoutContext& context) override;
    QSize sizeHint() const override;

    void performOneTimeSetupForDisplayInOutlineView(platform::OutlineView* outlineView) override;
    void configureConditionalDisplaySources() override;
    void configureConditionalDisplayConditions() override;
    void configureDetailFieldKeys() override;
    void configureFormatters() override;
    void updateDisplayForCurrentContentSizeCategory() override;
    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override;

    // ---- services of the row classes ----
    VLIDelayedConfigurator& keyMappingConfigurator() { return keyMapping_; }
    VLIDelayedConfigurator& formattersConfigurator() { return formatters_; }
    VLIDelayedConfigurator& updateContentsConfigurator() { return updateContents_; }
    VLIDelayedConfigurator& contentSizeCategoryConfigurator() { return contentSize_; }
    VLIDelayedConfigurator& conditionalDisplayConfigurator() { return conditionalDisplay_; }
    void addKeyMappingConfigurationForField(QWidget* field, const QString& key);
    void addFormatterConfigurationForField(QWidget* field, std::shared_ptr<VLIFieldFormatter> formatter);
    void addUpdateContentsConfiguration(VLIDelayedConfigurator::Block block);
    void addConditionalDisplayConditions(VLIDelayedConfigurator::Block block);
    void addCurrentSizeCategoryConfigurationForMetadataField(VLIMetadataItemIconTextField* item);
    // The item's style from the field patterns, `isValueSet` telling whether it has a value.
    void addConditionalDisplayConfigurationForMetadataItemField(VLIMetadataItemIconTextField* item,
                                                              ReactiveBooleanValueSourcePtr isValueSet);
    // The flag and note buttons' image, accessibility value and style.
    void configureFlagAccessoryButton(VLIAccessoryButton* button);
    void configureNoteAccessoryButton(VLIAccessoryButton* button);
    // Makes the row's flag and note buttons (children of the cell; the row lays them out).
    void makeAccessoryButtons();
    // Shows a date (its inherited value, in the inherited font, when the
    // effective date differs from the direct one). Answers whether a value
    // is shown, and tells whether the shown value is the inherited one.
    bool updateDateField(VLITextField* field, const QString& directKey, const QString& inheritedKey,
                         bool* outInherited = nullptr);
    // A date field's fonts: the inherited date's, editing in the date's own, or the date's.
    static void applyDateFieldFont(VLITextField* field, bool inherited);
    // Shows and parses a date key by the database's formatter.
    static std::shared_ptr<VLIFieldFormatter> dateFieldFormatter(VLMEditingContext* context, const QString& key);
    // Whether the formatter is the one dateFieldFormatter makes for the context and key.
    static bool isDateFieldFormatter(const VLIFieldFormatter* formatter, const VLMEditingContext* context, const QString& key);
    // A new project item (its value field completes projects), mapped to the project key.
    VLIMetadataItemIconTextField* projectCompletionTextField(QWidget* parent);
    // The pattern match of a metadata item field's style over these sources.
    static std::shared_ptr<ReactivePatternMatch> metadataItemStylePattern(const ReactiveEnvironment& environment);
    // The flag's and the note's configuration (image and accessibility value) for their state.
    static QVariantMap flagConfiguration(bool locallyFlagged, bool effectivelyFlagged, bool highlighted);
    static QVariantMap noteConfiguration(bool hasNote, bool hasAttachments);

    // ---- the inline note ----
    VLIInlineNote* inlineNote() const { return note_; }
    QWidget* noteHostView() const { return noteHost_; }
    QWidget* noteTextView() const override;
    QStringList readablePasteboardTypesForNoteTextView() const override;
    void updateNote() override;
    void noteSelectionStatusChangedForRow(int row, bool multiSelection) override;
    void viewWillDraw() override;
    // The note's part of a row's height (its spacing above included; 0 when collapsed).
    double heightOfNoteForObject(platform::KeyValueObservable* object, const VLIOutlineLayoutContext& context);
    // Space between what lies above the note and the note, and the note's side insets.
    virtual double verticalSpaceAboveNote() const;
    virtual double noteLeadingInset() const;
    virtual double noteTrailingInset() const { return 4; }
    // VLIInlineNoteHost
    QWidget* inlineNoteHostWidget() const override { return const_cast<VLIActionProxyCellView*>(this); }
    VLMTask* inlineNoteTaskForRepresentedObject(platform::KeyValueObservable* object) const override
    {
        return taskForRepresentedObject(object);
    }
    std::shared_ptr<ReactiveBooleanVariable> inlineNoteExpandedState() const override { return isNoteExpanded_; }
    double inlineNoteWidthForCellWidth(double cellWidth) const override;
    // The note in the outline's note font.
    const VLMNoteStyle* inlineNoteStyle() const override;
    void inlineNoteViewDidChange() override;
    void inlineNoteExpansionDidChange(bool expanded) override;
    void inlineNoteWantsHeightRefresh() override;

    // Off: the simple display-only metadata line is neither shown nor measured.
    void setUsesSimpleMetadataLine(bool uses);
    bool usesSimpleMetadataLine() const { return usesSimpleMetadataLine_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    virtual void layoutMetadataLine(const QRect& area);
    // Places the note host below `top` (its spacing added when a note view
    // shows); answers the bottom of what was placed.
    int layoutNoteHost(int top);
    // The texts of the metadata line for a task (from the layout manager).
    std::vector<std::pair<OutlineMetadataItem, QString>> metadataTextsForTask(const VLMTask* task) const;

private:
    void bindObservers(VLMTask* task);
    void unbindObserversKeepingValues();
    void reevaluateFutureDeferDate();
    void updateMetadataLine(const VLMTask* task);
    static double metadataLineHeight();

    VLIStatusCircleButton* status_;
    QWidget* metadataLine_;
    std::map<OutlineMetadataItem, QPointer<VLIMetadataItemIconTextField>> items_;
    // The items of the last contents update, in the line's order.
    std::vector<OutlineMetadataItem> shownItems_;
    VLIMetadataItemsLayoutManager* layoutManager_ = nullptr;

    std::shared_ptr<ReactiveBooleanValuedObserver> isLocallyFlagged_;
    std::shared_ptr<ReactiveBooleanValuedObserver> isEffectivelyFlagged_;
    std::shared_ptr<ReactiveBooleanValuedObserver> hasNote_;
    std::shared_ptr<ReactiveBooleanValuedObserver> hasAttachmentsInNote_;
    std::shared_ptr<ReactiveBooleanValuedObserver> isEffectivelyCompleted_;
    std::shared_ptr<ReactiveBooleanValuedObserver> isEffectivelyDropped_;
    std::shared_ptr<ReactiveBooleanVariable> hasFutureEffectiveDeferDate_;
    std::shared_ptr<ReactiveBooleanValuedObserver> isDueSoon_;
    std::shared_ptr<ReactiveBooleanValuedObserver> isOverdue_;
    std::shared_ptr<ReactiveBooleanValuedObserver> repeats_;
    std::shared_ptr<ReactiveBooleanVariable> isNoteExpanded_;
    // One single-shot timer per cell, armed again on each bind: a recycled
    // row is bound on every scroll step.
    QTimer deferTimer_;
    // The valued observers follow the action through one observation.
    ReactiveBooleanValuedObserverGroup valueObservers_;
    std::vector<std::shared_ptr<ReactiveBooleanValuedObserver>> boundValueObservers_;
    platform::ObservationToken referenceDateObservation_;
    platform::ObservationToken colorPreferenceObservation_;

    VLIDelayedConfigurator keyMapping_{true};
    VLIDelayedConfigurator formatters_{false};
    VLIDelayedConfigurator updateContents_{false};
    VLIDelayedConfigurator contentSize_{false};
    VLIDelayedConfigurator conditionalDisplay_{true};
    std::vector<std::weak_ptr<ReactiveObjectCoalescer>> forcedUpdateSources_;
    // The button sources (kept alive by the cell).
    std::vector<ReactiveObjectValueSourcePtr> buttonSources_;
    QPointer<VLIRowAccessoryButton> flagButton_;
    QPointer<VLIRowAccessoryButton> noteButton_;
    bool usesSimpleMetadataLine_ = true;
    QWidget* noteHost_;
    VLIInlineNote* note_;
    mutable VLMNoteStyle noteStyle_;
};

} // namespace velloc
