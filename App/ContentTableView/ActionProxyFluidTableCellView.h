#pragma once
// The rows of the fluid layout: the title of an action or a project, the flag
// and note buttons beside it, and beneath it the metadata items (project,
// tags, dates, estimate, repetition, notifications) flowing in a
// VLIMetadataFluidLayoutView, one view per model key, made when the row
// first shows its item (most rows hide most of their items).
//
// Which items a row holds is the layout manager's list (its editing list
// while the row is the only selected row); each item then shows when its
// value is set or the row is singly selected (its conditional visibility),
// the project item only when the action wants it shown. An unselected row so
// shows only the set items; a singly selected one every editing item (the
// empty ones dimmed); a row selected with others only the set items again.
//
// Row heights: the title's, plus the fluid view's height at the row's width
// (cached per controller for rows that are not singly selected, see
// VLIMetadataFluidLayoutView.h), plus the paddings. A change of an observed
// key drops the row's cached height; attaching or detaching an item re-measures
// the row.
//
// Main thread only.

#include "App/ContentTableView/VLIActionProxyCellView.h"
#include "App/ContentTableView/VLIMetadataTagCollectionView.h"
#include "App/ContentTableView/VLIMetadataFluidLayoutView.h"

#include <QHash>
#include <QPointer>

namespace velloc {

class VLICompletionTextField;

class ActionProxyFluidTableCellView : public VLIActionProxyCellView,
                                      public VLIMetadataFluidLayoutViewDelegate,
                                      public TagCollectionViewSelectionDelegate,
                                      private ReactiveBooleanValueSink {
    Q_OBJECT
public:
    explicit ActionProxyFluidTableCellView(QWidget* parent = nullptr);
    ~ActionProxyFluidTableCellView() override;

    VLIMetadataFluidLayoutView* metadataFluidLayoutView() const { return fluidView_; }
    // The keys the row holds now (the layout manager's editing list while singly selected).
    QStringList fieldKeyPaths() const;
    // The view of a key if it was made (none otherwise; nothing is made).
    QWidget* existingFieldView(const QString& key) const { return fieldViews_.value(key); }
    // The view of a key of the line (made now if the row hid it so far);
    // none for a key the line does not hold.
    QWidget* configuredFieldView(const QString& key);
    // Relays the field views out; true when anything changed.
    bool updateFieldViews();
    // Title, the attached items in order, the note, back to the cell.
    void updateTabLoop();
    // The keys whose field views are attached now, in order.
    QStringList attachedFieldKeys() const;
    // The tags item (none until the row first needed it).
    VLIMetadataTagCollectionView* tagsView() const { return tagsView_; }
    // Title, the line's fields and the tag editor in the line's order, then the note.
    QList<QWidget*> editingViewsInTabOrder() const override;
    bool textFieldShouldEndEditing(VLITextField* field) override;
    // The tag editor for the tags key (the outline's 't').
    QWidget* editingViewForUnmappedKey(const QString& key) const override;
    // ---- TagCollectionViewSelectionDelegate ----
    void tagCollectionViewDidSelectTagView(TagCollectionView* collection, TagView* chip) override;
    void tagCollectionViewDidDeselectTagView(TagCollectionView* collection, TagView* chip) override;
    // The attached metadata item fields, in the line's order.
    std::vector<VLIMetadataItemIconTextField*> visibleMetadataItems() const override;

    // ---- reactive state ----
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isTagged() const { return isTagged_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& hasEffectiveDateToStart() const { return hasEffectiveDateToStart_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& hasEffectivePlannedDate() const { return hasEffectivePlannedDate_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& hasEffectiveDueDate() const { return hasEffectiveDueDate_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& hasEffectiveDateCompleted() const { return hasEffectiveDateCompleted_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& hasAlarms() const { return hasAlarms_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& hasEstimate() const { return hasEstimate_; }
    const std::shared_ptr<ReactiveBooleanValuedObserver>& isProjectOrHasProjectSet() const { return isProjectOrHasProjectSet_; }
    const std::shared_ptr<ReactiveBooleanVariable>& shouldShowProject() const { return shouldShowProject_; }
    std::vector<std::shared_ptr<ReactiveBooleanValuedObserver>> booleanValueObservers() const override;
    void updateValueObserversWithModelObject(VLMTask* task) override;

    // ---- VLIMetadataFluidLayoutViewDelegate ----
    bool fluidLayoutIsPrototypic() const override { return isPrototypic(); }
    bool fluidLayoutIsRowSinglySelected() const override;
    std::optional<quint64> heightCacheEnvironmentKey() const override;
    platform::KeyValueObservable* fluidLayoutRepresentedObject() const override { return representedObject(); }
    QWidget* fieldViewForFieldKeyPath(const QString& key) override;
    QWidget* existingFieldViewForFieldKeyPath(const QString& key) override { return existingFieldView(key); }
    QWidget* fieldViewForShownFieldKeyPath(const QString& key) override;
    void fluidLayoutViewDidAttachView(VLIMetadataFluidLayoutView* view, QWidget* item) override;
    void fluidLayoutViewDidDetachView(VLIMetadataFluidLayoutView* view, QWidget* item) override;

    // ---- the keyboard's field toggles ----
    void toggleProjectFieldEditing() override;
    void toggleTagsFieldEditing() override;
    void toggleDeferFieldEditing() override;
    void togglePlannedFieldEditing() override;
    void toggleDueFieldEditing() override;
    void toggleRepeatFieldEditing() override;
    void toggleTimeEstimateFieldEditing() override;
    void toggleNotificationsFieldEditing() override;
    void toggleCompletionFieldEditing() override;

    // ---- hooks ----
    void setMetadataItemsLayoutManager(VLIMetadataItemsLayoutManager* manager) override;
    void performOneTimeSetupForDisplayInOutlineView(platform::OutlineView* outlineView) override;
    void configureConditionalDisplayConditions() override;
    void setNode(BKTreeNode* node) override;
    void updateCellContents() override;
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;
    void updateSelectionStatusForMultiSelection(bool multiSelection) override;
    void representedObjectWillBeDeleted() override;
    void prepareForReuse() override;
    void invalidate() override;
    bool validateStringInField(const QString& string, const QWidget* field) const override;
    double titleInsetForCellWidth(double cellWidth, double relativeIndent) const override;
    double heightOfMetadataForObject(platform::KeyValueObservable* object, const VLIOutlineLayoutContext& context) override;
    bool canMeasureItsOwnRow() const override { return true; }
    // The line of fields wraps with the width, whether the title does or not.
    bool heightCanVaryWithWidth() const override { return true; }
    QSize sizeHint() const override;
    bool needsInvalidateCachedVariableHeightMetadataValue() const { return needsInvalidateCachedHeight_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Lays out circle, title, buttons and the fluid view in the cell's width.
    void layoutRow();
    // The layout constants the row uses.
    virtual double verticalSpaceAboveTitle() const;
    virtual double verticalSpaceBetweenTitleAndMetadataRow() const;

private:
    QWidget* makeFieldView(const QString& key);
    // The two conditions either of which shows a key's item (none for a key
    // without conditional visibility).
    std::pair<ReactiveBooleanValueSourcePtr, ReactiveBooleanValueSourcePtr> visibilityConditions(const QString& key);
    void addConditionalVisibility(QWidget* view, const QString& key);
    // A condition of an item not made yet changed: the next contents update makes it.
    void booleanValueSourceChangedTo(ReactiveBooleanValueSource* source, bool value) override;
    void configureDateItem(VLIMetadataItemIconTextField* item, const QString& key, const QString& inheritedKey, bool isDue);
    void configureProjectItem(VLIMetadataItemIconTextField* item);
    void configureTagsView(VLIMetadataTagCollectionView* tagsView);
    void updateProjectContents();
    void updateTagsContents();
    double metadataHeightForWidth(double width) const;
    void metadataLineDidChange();
    void invalidateHeightIfMetadataLineMoved();
    std::optional<int> tagLimit();

    VLIMetadataFluidLayoutView* fluidView_;
    QHash<QString, QPointer<QWidget>> fieldViews_;
    QPointer<VLICompletionTextField> projectField_;
    QPointer<VLIMetadataTagCollectionView> tagsView_;
    bool needsInvalidateCachedHeight_ = false;
    bool metadataLineChanged_ = false; // an item came or went since the last contents update
    // The fluid lists of the manager the cached heights were measured for.
    QStringList measuredLayout_;

    std::shared_ptr<ReactiveBooleanValuedObserver> isProjectOrHasProjectSet_;
    std::shared_ptr<ReactiveBooleanValuedObserver> isTagged_;
    std::shared_ptr<ReactiveBooleanValuedObserver> hasEffectiveDueDate_;
    std::shared_ptr<ReactiveBooleanValuedObserver> hasEffectivePlannedDate_;
    std::shared_ptr<ReactiveBooleanValuedObserver> hasEffectiveDateToStart_;
    std::shared_ptr<ReactiveBooleanValuedObserver> hasEffectiveDateCompleted_;
    std::shared_ptr<ReactiveBooleanValuedObserver> hasAlarms_;
    std::shared_ptr<ReactiveBooleanValuedObserver> hasEstimate_;
    std::shared_ptr<ReactiveBooleanVariable> shouldShowProject_;
    ReactiveBooleanValueSourcePtr projectShownIfSet_;
    ReactiveBooleanValueSourcePtr projectShownIfSinglySelected_;
    // Value-set variables of the items whose text decides it.
    QHash<QString, std::shared_ptr<ReactiveBooleanVariable>> valueSetVariables_;
    // Sources kept alive by the cell (visibility, styles, date status).
    std::vector<ReactiveObjectValueSourcePtr> keptSources_;
    // The conditions this cell listens to for items it has not made yet.
    std::vector<ReactiveBooleanValueSource*> heardConditions_;
};

// An action's row.
class ActionFluidTableCellView : public ActionProxyFluidTableCellView {
    Q_OBJECT
public:
    using ActionProxyFluidTableCellView::ActionProxyFluidTableCellView;
    VLMTask* taskForRepresentedObject(platform::KeyValueObservable* object) const override;
    bool isRepresentedObjectLegal(platform::KeyValueObservable* object) const override;
    QFont titleFontForObject(platform::KeyValueObservable* object) const override;
    QString titlePlaceholderForObject(platform::KeyValueObservable* object) const override;
    bool isExpandable() const override { return hasChildren(); }
    double bottomPadding() const override;
};

// A project's row (the project's own action gives the circle and the fields).
class ProjectFluidTableCellView : public ActionProxyFluidTableCellView {
    Q_OBJECT
public:
    using ActionProxyFluidTableCellView::ActionProxyFluidTableCellView;
    VLMTask* taskForRepresentedObject(platform::KeyValueObservable* object) const override;
    bool isRepresentedObjectLegal(platform::KeyValueObservable* object) const override;
    QFont titleFontForObject(platform::KeyValueObservable* object) const override;
    QString titlePlaceholderForObject(platform::KeyValueObservable* object) const override;
    bool isProjectRow() const override { return true; }
    bool isStatusCircleAccessoryButton(const QAbstractButton*) const override { return false; }

protected:
    double verticalSpaceAboveTitle() const override;
    double verticalSpaceBetweenTitleAndMetadataRow() const override;
};

} // namespace velloc
