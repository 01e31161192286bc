#pragma once
// The outline controller of a window's content pane (and of Quick Entry's
// outline): the rows of the perspective's actions, projects, folders and
// tags. It answers the outline machinery's hooks that belong to the content
// pane:
// - cells by identifier (the model class name, or the one the content view
//   controller's mapper names; actions and projects take "-Columnar" in the
//   columnar layout), row views with their separators, last-row flags,
//   disclosure-button frames and title offsets;
// - the metadata items layout manager the rows read, built lazily from the
//   perspective's display options and dropped (then rebuilt) on the layout
//   notifications, announcing "outlineViewLayoutWillChange" first;
// - row heights that follow the width and the title-folding preferences;
// - the no-content view over an empty outline (the content view controller
//   makes it; this controller places and removes it and tells the window);
// - the content commands (field toggles, flag, adding, simplifying note
//   styles, the status circle and flag buttons) and their validation;
// - notes, find and replace across rows, and selection filtering.
//
// The content view controller makes it, sets itself as parent, then either
// has it make its outline (makeOutlineView) or hands it one (setOutlineView),
// and sets the tree controller it owns.
//
// Main thread only.

#include "App/ContentTableView/VLIContentTableRowView.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "Platform/Error.h"
#include "Platform/ObservationToken.h"
#include "Platform/RunLoop.h"
#include "VellocModel/Notes/VLMNoteText.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class VLMNamedObject;
class VLMPerspectiveProtocol;
class VLMPerspectiveSettingsProtocol;
class VLMTabTreeController;
class VLPreference;

namespace velloc {

class ContentViewController;
class SidebarTabViewController;
class VLISidebarOutlineViewController;

// Posted (object: the content outline controller) before it drops its layout caches.
inline const QString VLIOutlineViewControllerLayoutWillChangeNotification = QStringLiteral("outlineViewLayoutWillChange");
// Posted with the outline's window as object when the no-content view appears and goes.
inline const QString VLIContentOutlineViewDidShowNoContentMessageNotification =
    QStringLiteral("VLIContentOutlineViewDidShowNoContentMessage");
inline const QString VLIContentOutlineViewDidRemoveNoContentMessageNotification =
    QStringLiteral("VLIContentOutlineViewDidRemoveNoContentMessage");
// User defaults deciding whether the selected rows stay in view across updates:
// the plain key, and its forms by perspective name, identifier, collation and sort.
inline const QString ContentOutlinePreservesVisibleSelectionKey = QStringLiteral("ContentOutlinePreservesVisibleSelection");
// The title-folding preferences of the two layouts.
inline const QString VLITitleTextFoldingForColumnsKey = QStringLiteral("TitleTextFoldingForColumns");
inline const QString VLITitleTextFoldingForFluidKey = QStringLiteral("TitleTextFoldingForFluid");

// The separator a content row draws at its top.
enum class ContentRowSeparatorType : unsigned {
    None = 0,
    Hairline = 1,
    GroupBorder = 2,
    CollatedGroupBorder = 3,
};

// ---- the find panel's side ----
// What the find panel hands a target: the text looked for, how it matches,
// and what it is replaced with. (The application framework has no find
// panel machinery yet; this is the part the content outline needs.)
class TAFindPattern {
public:
    virtual ~TAFindPattern() = default;
    // The first match in `text` starting at or after `from` (backwards: the
    // last one ending at or before `from`), as start and length.
    virtual std::optional<std::pair<qsizetype, qsizetype>> findInString(const QString& text, qsizetype from,
                                                                       bool backwards) const = 0;
    // `text` with every match replaced by the replacement.
    virtual QString stringByReplacingAllOfPattern(const QString& text) const = 0;
    virtual QString replacementString() const = 0;
    bool matchesString(const QString& text) const { return findInString(text, 0, false).has_value(); }
};

// A literal text, optionally ignoring case, optionally whole words only.
class TAStringFindPattern : public TAFindPattern {
public:
    TAStringFindPattern(const QString& findString, const QString& replacement, bool ignoreCase = true,
                        bool wholeWords = false);
    std::optional<std::pair<qsizetype, qsizetype>> findInString(const QString& text, qsizetype from,
                                                               bool backwards) const override;
    QString stringByReplacingAllOfPattern(const QString& text) const override;
    QString replacementString() const override { return replacement_; }

private:
    QRegularExpression expression_;
    QString replacement_;
};

// What the find panel asks of the view it searches.
class TAFindControllerTarget {
public:
    virtual ~TAFindControllerTarget() = default;
    // Finds the next (previous) match and selects it; the completion is
    // called exactly once, with whether a match was found.
    virtual void findPattern(std::shared_ptr<const TAFindPattern> pattern, bool backwards, bool wrap,
                             std::function<void(bool found)> completion) = 0;
    virtual QString selectedString() const = 0;
    virtual void replaceSelectionWithString(const QString& string) = 0;
    // Whole or nothing: a failure changes nothing and is presented.
    virtual bool replaceAllOfPattern(const TAFindPattern& pattern, platform::Error* outError = nullptr) = 0;
    virtual bool replaceAllOfPatternInCurrentSelection(const TAFindPattern& pattern, platform::Error* outError = nullptr) = 0;
};

// What the content outline asks of the pane that holds it (the content view
// controller), behind an interface so the two do not depend on each other.
class VLIContentOutlineViewControllerParent {
public:
    virtual ~VLIContentOutlineViewControllerParent() = default;
    // The perspective the pane shows (its identifier and settings).
    virtual VLMPerspectiveProtocol* perspective() const = 0;
    virtual QString contentPerspectiveIdentifier() const = 0;
    // The sidebar tab controller of the same perspective; none without one.
    virtual SidebarTabViewController* sidebarViewController() const = 0;
    virtual bool dateFieldsHighlightUsingTextSize() const = 0;
    virtual void toggleEditingNote(QObject* sender) = 0;
};

class VLIContentOutlineViewController : public VLIOutlineViewController, public TAFindControllerTarget {
public:
    VLIContentOutlineViewController();
    ~VLIContentOutlineViewController() override;

    // ---- wiring ----
    VLIContentOutlineViewControllerParent* parentContentViewController() const { return parent_; }
    void setParentContentViewController(VLIContentOutlineViewControllerParent* parent) { parent_ = parent; }
    // Makes the content outline (cells registered, row views, frame observed)
    // and installs it; the caller's layout takes the widget.
    VLIOutlineView* makeOutlineView(QWidget* parent = nullptr);
    // Installs an outline made elsewhere: registers the cell classes on it.
    void setOutlineView(VLIOutlineView* outlineView);
    void setTreeController(VLMTreeController* treeController);
    // The settings used when neither a tab tree nor a sidebar tab gives
    // some (Quick Entry, panes made without a sidebar).
    void setPerspectiveSettings(std::shared_ptr<const VLMPerspectiveSettingsProtocol> settings);
    std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings() const;
    // Ends every observation, drops the no-content view and the layout
    // manager, then the base's invalidate. Once.
    void invalidate();
    void setIsResigningCurrentContentViewController(bool resigning);
    void setForQuickEntry(bool quickEntry) { isForQuickEntry_ = quickEntry; }

    // The content view controller's mapper of model objects to cell
    // identifiers; where it names none, a project's own action (the row of
    // a project) is "VLMProjectInfo".
    void setCellIdentifierMapper(VLITreeControllerOutlineViewControllerItemMapper* mapper) { contentMapper_.outer = mapper; }
    VLITreeControllerOutlineViewControllerItemMapper* cellIdentifierMapper() const { return contentMapper_.outer; }
    // The identifiers of the cells this outline registers (fluid and columnar).
    static QStringList cellIdentifiers();
    // Whether long titles wrap in the fluid rows or in the columns.
    static VLPreference* titleTextFoldingPreferenceForColumns(bool columns);

    // ---- what the sidebar gives ----
    VLMTabTreeController* tabTreeController() const;

    // ---- layout ----
    VLIMetadataItemsLayoutManager* metadataItemsLayoutManager();
    bool hasCachedMetadataItemsLayoutManager() const { return layoutManager_ != nullptr; }
    bool shouldUseColumnarLayout() const override;
    // Marks a layout update with reload and performs it (the forecast's arrangement changed).
    void scheduleReloadForLayoutChange();
    bool needsUpdateForLayoutChange() const { return needsUpdateForLayoutChange_; }
    // Re-measures the rows whose height follows the width.
    void invalidateRowHeights();
    double outlineViewWidthAtLastHeightInvalidation() const { return widthAtLastHeightInvalidation_; }
    void updateContentInsets();
    // The separator a row draws, and whether it ends a group a border follows.
    ContentRowSeparatorType separatorTypeForRow(int row) const;
    bool needsGroupBottomSpacingForNode(BKTreeNode* node) const;
    void updateRowViewsLastFlagIfNeeded();
    bool isRowViewsLastFlagUpdateScheduled() const { return updateRowViewsLastFlagScheduled_; }

    // ---- the no-content view ----
    // Called with this controller and the outline; answers the view to show
    // over the empty outline (this controller places it), or none.
    using AddNoContentView = std::function<QWidget*(VLIContentOutlineViewController*, VLIOutlineView*)>;
    void setAddNoContentView(AddNoContentView block);
    QWidget* noContentView() const { return noContentView_; }
    void updateNoContentView();
    void reloadNoContentViewIfNecessary() override;

    // ---- answers to the base ----
    unsigned statePushSource() const override { return 1; }
    const VLMTreeSettings* associatedPerspectiveSettings() const override;
    bool isForQuickEntry() const override { return isForQuickEntry_; }
    bool isForCustomPerspective() const override;
    QSet<QString> cellIdentifiersToSuffixInColumnarLayout() const override;
    QSet<QString> keysAffectingRowHeight() const override;
    bool supportsVariableHeightMetadataInRows() override;
    bool supportsAutoExpandingNotesInRows() override;
    std::optional<int> tagLimitForCellView(TableCellView* cell) override;
    bool shouldShowFullProjectPathForCellView(TableCellView* cell) override;
    double baseIndentForCellView(TableCellView*) override { return BaseIndent; }
    bool shouldFoldText() override;
    QStringList currentObserverPathsForTableViewCell(TableCellView* cell) override;
    bool highlightUsingTextSizeForCellView(TableCellView* cell, int columnIndex) override;
    VLIOutlineLayoutContext layoutContextForCell(TableCellView* cell, BKTreeNode* item) override;
    bool preservesVisibleSelectionAcrossUpdates() const override;
    bool cellViewShouldDisplayChildCounts(TableCellView* cell) override;
    VLIOutlineViewController* masterOutlineViewController() const override;
    bool cellViewCancelOperationShouldSaveEdits(TableCellView* cell) override;
    void prepareDefaultState() override;
    void restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason) override;
    void didPerformBatchUpdates() override;
    void didPerformCoalescedRowUpdate() override;
    void outlineViewDidReloadData(VLIOutlineView* outlineView) override;

    // ---- the outline's delegate ----
    unsigned outlineViewDelegateOperations() const override;
    double outlineViewTitleOffsetForItem(VLIOutlineView* outlineView, BKTreeNode* item) override;
    QSize outlineViewSizeForOutlineCellAtRow(VLIOutlineView* outlineView, int row) override;
    QRect outlineViewFrameOfOutlineCellAtRow(VLIOutlineView* outlineView, int row, const QRect& defaultFrame) override;
    QRect outlineViewFrameOfCellAtRow(VLIOutlineView* outlineView, int row, const QRect& defaultFrame) override;
    using VLIOutlineViewController::outlineViewDropIndicatorIndentationForItem;
    double outlineViewDropIndicatorIndentationForItem(VLIOutlineView* outlineView, BKTreeNode* item, BKTreeNode* parent) override;
    double leftEdgePaddingForOutlineView(VLIOutlineView* outlineView) override;
    platform::TableCellView* outlineViewViewForItem(platform::OutlineView* view, platform::OutlineItem item) override;
    platform::TableRowView* outlineViewRowViewForItem(platform::OutlineView* view, platform::OutlineItem item) override;
    void outlineViewDidAddRowView(platform::OutlineView* view, platform::TableRowView* rowView, int row) override;
    void outlineViewDidRemoveRowView(platform::OutlineView* view, platform::TableRowView* rowView, int row) override;
    platform::IndexSet outlineViewSelectionIndexesForProposedSelection(platform::OutlineView* view,
                                                                       const platform::IndexSet& proposed) override;

    // ---- commands ----
    bool respondsToAction(const QString& action) const override;
    bool performAction(const QString& action, QObject* sender) override;
    bool defaultValidateAction(const QString& action, const QSet<BKTreeNode*>& nodes) override;
    // The selectors this class adds to the base's.
    static QStringList contentCommandSelectors();
    // Opens (or closes) one metadata field of the only selected row; a row
    // outside the view is scrolled to and tried once more 0.15 s later.
    void doToggleFieldEditingForKeyPath(const QString& key, const QString& selector);
    bool isPerformingInitialAttemptToScrollToSelectedRow() const { return performingInitialScrollAttempt_; }
    void toggleFlagState();
    void addItem();
    void addItemAbove();
    void addEmptyGroupAbove();
    void addEmptyGroupBelow();
    // Simplifies the styles of the selected rows' notes: all or nothing. A
    // failed write puts back the notes already written and is presented; the
    // undo step "Simplify Note Style" is made only when every note was written.
    bool simplifyStyle(platform::Error* outError = nullptr);
    // The status circle (complete, Alt: drop) and the flag button of a row.
    void cellViewClickedAccessoryButton(TableCellView* cell, QAbstractButton* button) override;
    void cellViewDidChangeTextInTextField(TableCellView* cell, QWidget* field) override;
    void cellViewDidEndEditingInStyledTextView(TableCellView* cell, QWidget* textView) override;
    // How a note's styled text is written (tests replace it to make writes fail).
    using NoteWriter = std::function<bool(VLMNamedObject*, const VLMNamedObjectNoteTextStorage&, platform::Error*)>;
    static void setNoteWriterForTesting(NoteWriter writer);

    // ---- notes ----
    VLINodeNoteResult setNodeNoteExpanded(BKTreeNode* node, bool expanded, bool animated);
    VLINodeNoteResult setNodeNoteAutoExpanded(BKTreeNode* node, bool expanded, bool animated);
    // After a layout change: the only selected row's note follows whether
    // rows auto-expand notes now.
    void refreshAutoExpandedNote();

    // ---- find and replace (TAFindControllerTarget) ----
    void findPattern(std::shared_ptr<const TAFindPattern> pattern, bool backwards, bool wrap,
                     std::function<void(bool found)> completion) override;
    QString selectedString() const override;
    void replaceSelectionWithString(const QString& string) override;
    bool replaceAllOfPattern(const TAFindPattern& pattern, platform::Error* outError = nullptr) override;
    bool replaceAllOfPatternInCurrentSelection(const TAFindPattern& pattern, platform::Error* outError = nullptr) override;
    // The model keys of the row's values the pattern finds (name, plain-text note).
    QSet<QString> keysForValuesAtRow(int row, const TAFindPattern& pattern) const;
    // Selects the next match inside one row (editing its title or note);
    // the completion is called exactly once.
    void selectNextMatchInRow(int row, std::shared_ptr<const TAFindPattern> pattern, bool backwards,
                              std::function<void(bool found)> completion);
    bool replaceAllOfPatternInRows(const TAFindPattern& pattern, const platform::IndexSet& rows,
                                   platform::Error* outError = nullptr);
    // How long a find waits for a row's field to start editing (seconds).
    static double findEditingTimeout();
    static void setFindEditingTimeoutForTesting(double seconds);
    bool isFinding() const { return findInProgress_; }

    QString responderName() const override { return QStringLiteral("VLIContentOutlineViewController"); }

    static constexpr double BaseIndent = 56.0;

protected:
    // Starts editing a row's title (or note) for the find; the base's
    // editing in place. The find does not rely on the completion coming:
    // it gives up after findEditingTimeout().
    virtual void beginEditingForFind(BKTreeNode* node, bool note, VLIEditingCompletion completion);

private:
    // One object's planned change (name, note, or both) with what it had.
    struct ObjectEdit {
        VLMNamedObject* object = nullptr;
        std::optional<QString> oldName, newName;
        std::optional<VLMNamedObjectNoteTextStorage> oldNote, newNote;
    };
    // Makes every edit as one undo step named `actionName`, or, when one
    // fails, puts back those made and presents the failure: never a part.
    bool applyEditsAllOrNothing(const std::vector<ObjectEdit>& edits, const QString& actionName,
                                const QString& failureDescription, platform::Error* outError);
    void observeLayoutChanges();
    void setNeedsUpdateForLayoutChange(bool reload);
    void updateForLayoutChangeIfNeeded();
    void dropLayoutManager();
    void observeOutlineFrame();
    void outlineFrameChanged();
    void observeCompletionFilter();
    void completionFilterChanged();
    void scheduleRowViewsLastFlagUpdate();
    void updateSeparatorOfRowView(platform::TableRowView* rowView, int row);
    void removeNoContentView();
    void registerCellClasses(VLIOutlineView* outlineView);
    QString completionFilterIdentifier() const;
    bool validateIndent(const QSet<BKTreeNode*>& nodes) const;

    struct ContentMapper : VLITreeControllerOutlineViewControllerItemMapper {
        VLITreeControllerOutlineViewControllerItemMapper* outer = nullptr;
        QString cellIdentifierForRepresentedObject(platform::KeyValueObservable* object) override;
        QString rowIdentifierForRepresentedObject(platform::KeyValueObservable* object) override
        {
            return outer ? outer->rowIdentifierForRepresentedObject(object) : QString();
        }
    };

    VLIContentOutlineViewControllerParent* parent_ = nullptr;
    ContentMapper contentMapper_;
    std::shared_ptr<const VLMPerspectiveSettingsProtocol> settings_;
    std::unique_ptr<VLIMetadataItemsLayoutManager> layoutManager_;
    AddNoContentView addNoContentView_;
    QPointer<QWidget> noContentView_;
    double widthAtLastHeightInvalidation_ = 0;
    // A width change heard inside a batch, handled before the next paint.
    bool rowHeightsInvalidationScheduled_ = false;
    bool updateRowViewsLastFlagScheduled_ = false;
    bool needsUpdateForLayoutChange_ = false;
    bool needsReloadOnUpdateForLayoutChange_ = false;
    bool performingInitialScrollAttempt_ = false;
    bool isForQuickEntry_ = false;
    bool invalidated_ = false;
    bool findInProgress_ = false;
    unsigned findGeneration_ = 0;
    std::vector<platform::ObservationToken> layoutObservations_;
    platform::ObservationToken completionFilterObservation_;
    std::vector<QMetaObject::Connection> frameConnections_;
    std::vector<platform::ObservationToken> preferenceObservations_;
    platform::DelayedPerform fieldToggleRetry_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velloc
