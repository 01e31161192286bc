#pragma once
// The action and project rows of the columnar layout: the title at the
// left, at the width of the first column, and to its right one metadata
// column per field the outline's layout manager lists (project, tags,
// dates, estimate, repetition, notifications, note, flag), aligned with the
// columns of every other row. The columns are placed by the row's
// VLIMetadataColumnsView, whose delegate the cell is.
//
// Each column view is made once per cell, the first time the columns view
// asks for it, and kept (reused rows keep theirs). A column key the cell
// cannot make a column for (perspective options are stored, synced and
// imported) is skipped with a log line.
//
// Which columns show: a column follows a ColumnFieldReactivePatternMatch over
// the row's state (selected, pointer over it, editing, elided, value set).
// An empty column of an unselected row that the pointer is not over is
// hidden, or shown dimmed with its placeholder when the preference
// "ColumnsViewAlwaysShowPlaceholders" is on; changing the preference
// restyles every row at once. A column whose style is hidden keeps its slot.
//
// The flag and note columns are the base's accessory buttons; the tags column
// is a VLIMetadataTagCollectionView that adds and removes tags itself.
//
// Main thread only.

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/ReactiveValues/ReactivePatternMatch.h"
#include "App/ContentTableView/VLIActionProxyCellView.h"
#include "App/ContentTableView/VLIMetadataColumnsView.h"
#include "App/ContentTableView/VLIMetadataTagCollectionView.h"
#include "Platform/ObservationToken.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace velloc {

inline const QString VLIColumnsViewAlwaysShowPlaceholdersKey = QStringLiteral("ColumnsViewAlwaysShowPlaceholders");

// The pattern match of a column field: its default result follows the
// preference "ColumnsViewAlwaysShowPlaceholders" (1, dimmed, when on; 0,
// hidden, when off) in every live instance.
class ColumnFieldReactivePatternMatch : public ReactivePatternMatch {
public:
    explicit ColumnFieldReactivePatternMatch(const ReactiveEnvironment& environment);
    ~ColumnFieldReactivePatternMatch() override;

    // The preference's value, shared by every row.
    static const std::shared_ptr<ReactiveBooleanVariable>& alwaysShowPlaceholders();
    // VLIConditionalDisplayStyleSubdued when the preference is on, else hidden.
    static unsigned classDefaultResult();
    static int liveInstanceCount();

    // The column-field patterns over the environment (names below), first
    // true wins, with the class default:
    // "isInitialUpdateCellContentsComplete", "isEditable", "isFieldEditing",
    // "isWindowKey", "delayedIsMouseOverRow", "isRowSelected",
    // "isMouseOverField", "isMetadataItemElided", "isValueSet".
    static std::shared_ptr<ColumnFieldReactivePatternMatch> columnFieldPattern(const ReactiveEnvironment& environment);
};

class ActionProxyColumnarTableCellView : public VLIActionProxyCellView,
                                         public VLIMetadataColumnsViewDelegate,
                                         public TagCollectionViewSelectionDelegate {
    Q_OBJECT
public:
    explicit ActionProxyColumnarTableCellView(QWidget* parent = nullptr);
    ~ActionProxyColumnarTableCellView() override;

    VLIMetadataColumnsView* metadataColumnsView() const { return columnsView_; }
    // The column view of a model key, made on first use; none for a key the
    // cell has no column for (logged once per key).
    QWidget* columnCellViewForKeyPath(const QString& keyPath);
    // The column view of a key if it was made.
    QWidget* existingColumnCellViewForKeyPath(const QString& keyPath) const;
    // The project column's value field and the tags column (none until
    // their column was made). The note and flag columns are the base's
    // noteAccessoryButton() and flagAccessoryButton().
    VLITextField* projectField() const { return projectField_; }
    VLIMetadataTagCollectionView* tagsView() const { return tagsView_; }

    // ---- the metadata columns view's delegate ----
    // A chip taking the keyboard selects its row, as in the fluid row.
    void tagCollectionViewDidSelectTagView(TagCollectionView* collection, TagView* chip) override;
    void tagCollectionViewDidDeselectTagView(TagCollectionView* collection, TagView* chip) override;

    QList<QWidget*> columnViews() override;
    QVariantList columnWidths() override;
    QVariantList minimumColumnWidths() override;
    bool highlightUsingTextSizeForColumnAtIndex(int index) override;
    std::shared_ptr<ReactiveBooleanVariable> elidedVariableForColumnView(QWidget* view) override;

    // ---- widths ----
    // 0 for a prototype cell; else the cell's x less the delegate's base indent.
    double relativeIndent() const;
    // Status circle, gaps, space before the metadata, trailing margin.
    double totalWidthInsetExcludingMetadataColumns() const;
    double widthAvailableToColumnsForCellWidth(double cellWidth) const;
    // What the title measurement leaves out of a row: the cell width less the
    // title column's width for that cell width and indent.
    double titleInsetForCellWidth(double cellWidth, double relativeIndent) const override;
    // The title column's width now (element 0 of columnWidths; 100 before any).
    double titleColumnWidth() const { return titleWidth_; }

    // ---- keyboard ----
    // Cell → title → each shown column's focus view in column order → note.
    // Unchanged while something in the cell other than the title has the
    // focus, and for a prototype cell.
    void updateTabLoop();
    const QList<QPointer<QWidget>>& tabLoop() const { return tabLoop_; }

    // ---- the field-editing toggles (the outline's keyboard commands) ----
    // Each starts editing its column (selecting the row first when it is not
    // the only selected one); repeat and notifications ask the delegate
    // (cellViewClickedRepeatButton / cellViewClickedAlarmsButton). Nothing
    // happens for a column the row does not show.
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
    // A new manager (a layout change) brings the columns in line with it.
    void setMetadataItemsLayoutManager(VLIMetadataItemsLayoutManager* manager) override;
    void updateCellContents() override;
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;
    void prepareForReuse() override;
    void representedObjectWillBeDeleted() override;
    void updateSelectionStatusForMultiSelection(bool multiSelection) override;
    double heightOfMetadataForObject(platform::KeyValueObservable* object, const VLIOutlineLayoutContext& context) override;
    bool validateStringInField(const QString& string, const QWidget* field) const override;
    QSize sizeHint() const override;
    // The note lies under the title, from the title's x to the trailing margin.
    double verticalSpaceAboveNote() const override;
    double noteLeadingInset() const override;
    double noteTrailingInset() const override;
    // The tags column's editor for the tags key (the outline's 't').
    QWidget* editingViewForUnmappedKey(const QString& key) const override;
    // Title, the columns' fields and the tag editor in column order, then the note.
    QList<QWidget*> editingViewsInTabOrder() const override;
    bool textFieldShouldEndEditing(VLITextField* field) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void layoutMetadataLine(const QRect& area) override;
    // Lays out title and columns in the cell's bounds.
    virtual void layoutColumnarRow();
    double verticalSpaceAboveColumns() const;

private:
    QWidget* makeColumnView(const QString& keyPath);
    QWidget* makeDateColumn(const QString& dateKey);
    QWidget* makeProjectColumn();
    QWidget* makeEstimateColumn();
    QWidget* makeRepeatColumn();
    QWidget* makeAlarmsColumn();
    QWidget* makeNoteColumn();
    QWidget* makeFlagColumn();
    QWidget* makeTagsColumn();
    // The display-style pattern of a column field, coalesced, set as its
    // source once the row's sources exist.
    void addColumnDisplayConfigurationForField(QWidget* field, ReactiveBooleanValueSourcePtr mouseOver,
                                               ReactiveBooleanValueSourcePtr fieldEditing,
                                               ReactiveBooleanValueSourcePtr isValueSet,
                                               ReactiveBooleanValueSourcePtr isEditable);
    void updateTagsColumn();
    QWidget* tagEditorFocusView() const;
    // The outline's limit for the row (none: no limit).
    QVariant outlineTagLimitValue();
    void pressIconOfColumn(const QString& keyPath);
    VLIMetadataItemsLayoutManager* layoutManager() const { return metadataItemsLayoutManager(); }

    VLIMetadataColumnsView* columnsView_;
    QHash<QString, QPointer<QWidget>> columnCellViewsByKeyPath_;
    QSet<QString> loggedUnknownKeys_;
    QPointer<VLITextField> projectField_;
    QPointer<VLIMetadataTagCollectionView> tagsView_;
    QList<QPointer<QWidget>> tabLoop_;
    double titleWidth_ = 100;
    // The sources the columns keep alive (patterns, coalescers, variables).
    std::vector<std::shared_ptr<void>> holds_;
    // The outline's tag limit, set at each contents update (layout changes
    // bring a new one); the tags column's limit source follows it.
    class OutlineTagLimit;
    std::shared_ptr<OutlineTagLimit> outlineTagLimit_;
};

class ActionColumnarTableCellView : public ActionProxyColumnarTableCellView {
    Q_OBJECT
public:
    using ActionProxyColumnarTableCellView::ActionProxyColumnarTableCellView;
    VLMTask* taskForRepresentedObject(platform::KeyValueObservable* object) const override;
    bool isRepresentedObjectLegal(platform::KeyValueObservable* object) const override;
    QFont titleFontForObject(platform::KeyValueObservable* object) const override;
    QString titlePlaceholderForObject(platform::KeyValueObservable* object) const override;
    bool isExpandable() const override { return hasChildren(); }
    double bottomPadding() const override;
};

class ProjectColumnarTableCellView : public ActionProxyColumnarTableCellView {
    Q_OBJECT
public:
    using ActionProxyColumnarTableCellView::ActionProxyColumnarTableCellView;
    VLMTask* taskForRepresentedObject(platform::KeyValueObservable* object) const override;
    bool isRepresentedObjectLegal(platform::KeyValueObservable* object) const override;
    QFont titleFontForObject(platform::KeyValueObservable* object) const override;
    QString titlePlaceholderForObject(platform::KeyValueObservable* object) const override;
    bool isProjectRow() const override { return true; }
    bool isForColumnsLayout() const { return true; }
};

} // namespace velloc
