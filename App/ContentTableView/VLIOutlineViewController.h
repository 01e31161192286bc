#pragma once
// The controller behind every outline of the application: the data source,
// the delegate and the controller of one VLIOutlineView, showing the nodes of
// one tree controller of the model as rows (one row per visible node, one
// TableCellView cell and one row view each). It is a Responder placed in the
// chain right behind its outline view, so it answers and validates the
// outline's commands.
//
// This is an abstract base: the content and sidebar outline controllers
// subclass it and answer associatedPerspectiveSettings and statePushSource.
//
// What it keeps in step:
// - rows with the tree: the tree's change reports are coalesced into one row
//   update just before the next display. The rows that were visible are
//   snapshotted at the first change, and the update diffs each visible
//   parent's previous children with its current ones into removals,
//   insertions and reloads run as one animated batch (a moved row is removed
//   and inserted again). When the snapshot no longer matches the outline, the
//   outline is reloaded instead. A batch update (performBatchUpdates) touches
//   nothing and ends in at most one reload.
// - selection both ways: the tree controller owns the selected nodes, the
//   outline the selected rows; each follows the other without feedback, and
//   selection-change brackets (beginSelectionChanging / doneSelectionChanging)
//   pass many row selection changes on once, at the end.
// - expansion: which rows the person expanded or collapsed, and whose note
//   they opened, by the rows' persistent identifiers, so it outlives reloads,
//   row updates, filters and relaunch (restorableWindowState).
// - row heights: measured with one prototype cell per cell identifier;
//   invalidated heights are noted before the next display, and those that
//   arrive during a batch update or a reload are kept and noted when it ends.
//
// Nesting counts (batch updates, selection brackets) are full-width: any
// depth nests, and a close without an open is reported (NOTREACHED) and
// ignored.
//
// Main thread only.

#include "App/ContentTableView/TableCellView.h"
#include "App/ContentTableView/VLIEditingViewChooser.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "App/Theme/VLIFontRegistryClientRegistry.h"
#include "App/Theme/VLIThemedAppearance.h"
#include "BKDataTypes/BKActionValidator.h"
#include "BKDataTypes/BKTreeControllerChildNodesObserver.h"
#include "BKDataTypes/BKTreeEditor.h"
#include "BKDataTypes/BKTreeNodeExpansionState.h"
#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"
#include "Platform/PasteboardItem.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Responder.h"
#include "VellocModel/TesselDataObjects/TDOEditingContext.h"
#include "VellocModel/Trees/VLMStateRestoringObject.h"
#include "VellocModel/Trees/VLMTreeController.h"
#include "VellocModel/Trees/VLMTreeExpansionIdentifiers.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TBConfigurationValue;
class VLMEditingContext;
// Commands
namespace platform {
class Menu;
}
// Pasteboard, paste and drop
class BKDraggingInfo;
namespace platform {
class DraggingInfo;
class Pasteboard;
} // namespace platform

namespace velloc {

class VLIOutlineViewRowDataSnapshot;

// "EXPANSION" log lines of the controller at 1 or more (user default, 0 to 10).
TBConfigurationValue& VLIExpansionDebug();

// The suffix of a cell identifier in the columnar layout.
inline const QString VLIOutlineViewControllerColumnarCellIdentifierSuffix = QStringLiteral("-Columnar");

// Observable keys of the controller (manual notification, sent only when the value changes).
inline const QString VLIOutlineViewControllerSelectedNodesBinding = QStringLiteral("boundSelectedNodes");
inline const QString VLIOutlineViewControllerExpandedNodeIdentifiersBinding = QStringLiteral("expandedNodeIdentifiers");
inline const QString VLIOutlineViewControllerCollapsedNodeIdentifiersBinding = QStringLiteral("collapsedNodeIdentifiers");
inline const QString VLIOutlineViewControllerExpandedNoteNodeIdentifiersBinding = QStringLiteral("expandedNoteNodeIdentifiers");
inline const QString VLIOutlineViewControllerSelectionStateKey = QStringLiteral("selectionState");
inline const QString VLIOutlineViewControllerScrollOffsetStateKey = QStringLiteral("scrollOffsetState");
// The scroll offset state: the persistent identifier of the first row in
// view, and how far the top of the view lies below that row's top.
inline const QString DocumentWindowControllerRestorableStateFirstVisibleItemKey = QStringLiteral("firstVisibleItem");
inline const QString DocumentWindowControllerRestorableStateFirstVisibleItemOffsetKey = QStringLiteral("firstVisibleItemOffset");

// Posted when a row's inline note starts and ends opening or closing (the
// object is the row's node; the user info says which way).
inline const QString ActionProxyTableCellViewNoteExpansionStateAnimationWillBeginNotification =
    QStringLiteral("ActionProxyTableCellViewNoteExpansionStateAnimationWillBegin");
inline const QString ActionProxyTableCellViewNoteExpansionStateAnimationCompletedNotification =
    QStringLiteral("ActionProxyTableCellViewNoteExpansionStateAnimationCompleted");
inline const QString ActionProxyTableCellViewNoteExpansionStateAnimationExpandedKey = QStringLiteral("noteExpanded");

// Names the cells and row views of the model objects (the content view
// controllers answer it).
class VLITreeControllerOutlineViewControllerItemMapper {
public:
    virtual ~VLITreeControllerOutlineViewControllerItemMapper() = default;
    // Empty: the object's class name.
    virtual QString cellIdentifierForRepresentedObject(platform::KeyValueObservable* object) = 0;
    // Empty: TableViewRowViewKey.
    virtual QString rowIdentifierForRepresentedObject(platform::KeyValueObservable*) { return {}; }
};

// The results of the note operations.
enum VLINodeNoteResult : unsigned {
    VLINodeNoteCannotExpand = 0, // the note cannot expand or collapse, or the row has no identifier
    VLINodeNoteNotInTree = 1,    // recorded, but the node is not in the tree, so nothing was shown
    VLINodeNoteDone = 2,         // done, or already so
};

class VLIOutlineViewController : public platform::Responder,
                                 public platform::KeyValueObservable,
                                 public platform::OutlineViewDataSource,
                                 public VLIOutlineViewDelegate,
                                 public VLIOutlineViewControllerInterface,
                                 public TableCellViewDelegate,
                                 public BKTreeControllerChildNodesObserver,
                                 public BKTreeNodeExpansionState,
                                 public VLMTreeExpansionIdentifiers,
                                 public VLMStateRestoringObject,
                                 public BKTreeEditor,
                                 public BKActionValidator,
                                 public TDOObjectValueChangeHandler,
                                 public VLIFontRegistryClient,
                                 public VLIThemedAppearanceClient {
public:
    VLIOutlineViewController();
    ~VLIOutlineViewController() override;

    // ---- making and attaching ----
    // Lets go of the outline and the tree; once, later calls do nothing. Also
    // run by the destructor, which is too late for a subclass that owns its
    // tree: it calls invalidate() in its own destructor, before the tree goes.
    void invalidate();
    bool hasBeenInvalidated() const { return hasBeenInvalidated_; }
    VLITreeControllerOutlineViewControllerItemMapper* cellIdentifierMapper() const { return mapper_; }
    void setCellIdentifierMapper(VLITreeControllerOutlineViewControllerItemMapper* mapper) { mapper_ = mapper; }
    // Makes this the view's controller, data source and delegate, and puts
    // it in the responder chain right behind the view.
    void setOutlineView(VLIOutlineView* outlineView);
    VLIOutlineView* outlineView() const { return outlineView_; }
    void setTreeController(VLMTreeController* treeController);
    VLMTreeController* treeController() const override { return treeController_; }
    VLMEditingContext* editingContext() const { return editingContext_; }
    QString appearanceVariant() const { return appearanceVariant_; }
    void setAppearanceVariant(const QString& variant);
    BKTreeNode* editingNode() const { return editingNode_.get(); }
    void setEditingNode(BKTreeNode* node);
    bool wasEditingNode() const { return editingNode_ || wasEditingNode_; }
    bool supportsDynamicType() const { return supportsDynamicType_; }
    void setSupportsDynamicType(bool supports) { supportsDynamicType_ = supports; }
    bool isResigningCurrentContentViewController() const { return isResigningCurrentContentViewController_; }
    void setIsResigningCurrentContentViewController(bool resigning) { isResigningCurrentContentViewController_ = resigning; }
    // The items of all rows.
    QSet<BKTreeNode*> currentNodes() const;
    double contentLeftIndentSpacing() const override;
    // Every live controller (made and not yet invalidated).
    static std::vector<VLIOutlineViewController*> liveControllers();

    // ---- classification ----
    bool isForQuickEntry() const override { return false; }
    bool isForCustomPerspective() const override { return false; }
    virtual bool isSidebarOutlineViewController() const { return false; }

    // ---- what subclasses supply ----
    virtual bool shouldExpandChildNodesForNode(BKTreeNode* node);
    virtual bool shouldExpandNodeNoteForNode(BKTreeNode* node);
    virtual QSet<QString> cellIdentifiersToSuffixInColumnarLayout() const { return {}; }
    virtual bool shouldUseColumnarLayout() const { return false; }
    virtual void updateScrollerAppearance() {}
    // After a batch update that ended in a reload.
    virtual void didPerformBatchUpdates() {}
    virtual bool preservesVisibleSelectionAcrossUpdates() const { return true; }
    // After every coalesced row update; the base keeps the scroll offset
    // state current and forgets the cloned objects waiting to be selected.
    virtual void didPerformCoalescedRowUpdate();
    virtual unsigned statePushSource() const = 0;
    virtual void reloadNoContentViewIfNecessary() {}
    virtual VLIOutlineViewController* masterOutlineViewController() const { return nullptr; }
    virtual const VLMTreeSettings* associatedPerspectiveSettings() const = 0;
    // Model keys whose change can change a row's height (for rows without a row view).
    virtual QSet<QString> keysAffectingRowHeight() const { return {}; }
    virtual bool shouldAddInspectedObjects() const { return true; }
    virtual bool supportsVariableHeightMetadataInRows() { return false; }
    // Editing in place
    // A request to edit names a node (or a model object) and a chooser of
    // the row's view to edit. The row is revealed, scrolled to and selected
    // alone, and the chooser focuses its view, at once or one turn later;
    // while a row update is pending the request waits for it (a newer
    // request replaces it). The completion runs exactly once: true when
    // editing started (or the chosen view already edits), false when it did
    // not (a deleted object, no row, a refused selection, no cell, or a
    // waiting request replaced by a newer one).
    using VLIEditingCompletion = std::function<void(bool started)>;
    // The title field.
    void editNode(BKTreeNode* node, VLIEditingCompletion completion = {});
    void editNode(BKTreeNode* node, std::shared_ptr<VLIEditingViewChooser> chooser, VLIEditingCompletion completion);
    // `node` may be none: the tree's node for the object.
    void editModelObject(platform::KeyValueObservable* object, BKTreeNode* node,
                         std::shared_ptr<VLIEditingViewChooser> chooser, VLIEditingCompletion completion);
    bool needsDeferredEdit() const { return nodeToEditAfterAppearance_ || modelObjectToEditAfterAppearance_; }
    void performDeferredEdit();
    bool isEditNodeScheduled() const { return flags_.editNodeScheduled; }
    // The row's inline note (a cell with a note view only).
    void editNoteForNode(BKTreeNode* node, VLIEditingCompletion completion = {});
    bool isEditingNoteForNode(BKTreeNode* node) const;
    // Ends the edit in a row, taking the typed value; always true.
    bool commitEditing() override;
    // Ends the edit in a row, dropping the typed value.
    virtual void discardEditing();
    // Writes what has been typed so far before a save or sync, without
    // ending the edit.
    void pushPartialEditsForSaving();
    void scrollEditingFieldToVisible();
    // The edited row and field with its selected text; none when no row edits.
    std::optional<VLISelection> captureSelection() const;
    void restoreSelection(const VLISelection& selection);
    // Escape toggles editing (preference "BKShouldToggleEditingWithEscapeKey").
    static bool outliningShouldToggleEditingWithEscapeKey();
    // The cells' requests while they edit (TableCellViewDelegate).
    void cellViewEditNodeWithViewChooser(TableCellView* cell, std::shared_ptr<VLIEditingViewChooser> chooser) override;
    // Tab past a row's last field edits the next row's title, Shift+Tab
    // before its first the previous row's last field.
    bool cellViewContinueEditingInAdjacentRow(TableCellView* cell, int step) override;
    bool cellViewContinueEditingVertically(TableCellView* cell, QWidget* field, double step, double outlineX) override;
    void cellViewPerformOutlineAction(TableCellView* cell, const QString& action, const platform::Event* event) override;
    // Asks on a sheet whether to keep the typed text or the other change.
    void cellViewResolveConflictingEdit(TableCellView* cell, const QString& key, const QVariant& startValue,
                                        const QVariant& modelValue, const QVariant& typedValue,
                                        std::function<void(bool keepTyped)> answer) override;
    // ---- end of editing in place ----

    // ---- row updates, reloads, batch updates ----
    // Process-wide: every live controller waits until the outermost ends.
    static void performBatchUpdatesForAllControllers(const std::function<void()>& block);
    void performBatchUpdates(const std::function<void()>& block);
    bool effectivePerformingBatchUpdates() const;
    int performingBatchUpdateCount() const { return performingBatchUpdateCount_; }
    bool isAnimationAllowed() const { return flags_.animationAllowed; }
    void setAnimationAllowed(bool allowed) { flags_.animationAllowed = allowed; }
    void performWithoutAnimation(const std::function<void()>& block);
    static void performWithoutAnimationForAllControllers(const std::function<void()>& block);
    static void windowPerformWithoutAnimation(const QWidget* window, const std::function<void()>& block);
    bool effectiveAnimationAllowed() const;
    platform::TableViewAnimation allowedAnimationOptionsForProposedOptions(platform::TableViewAnimation proposed) const;
    void reloadData();
    bool isReloadingData() const { return flags_.isReloading; }
    void scheduleReloadRestoringExpansionState(bool restoreExpansionState);
    void reloadDataIfNeeded();
    void updateRowsIfNeeded();
    bool isUpdatingRows() const { return flags_.isUpdatingRows; }
    bool isUpdateRowsScheduled() const { return flags_.updateRowsScheduled; }
    bool isReloadScheduled() const { return flags_.reloadScheduled; }
    bool needsReloadAfterBatchUpdate() const { return flags_.needsReloadAfterBatchUpdate; }
    // Re-measures the row before the next display; during a batch update or
    // a reload the row waits until it ends.
    void invalidateHeightForRow(int row) override;
    // The rows waiting for a height update (tests, diagnostics).
    const platform::IndexSet& indexesForRowsWithInvalidatedHeights() const { return invalidatedHeightRows_; }
    // Hook: refuse an outline whose rows are inconsistent (the base accepts).
    virtual bool validateRowData(platform::Error* outError);
    // The objects are about to be deleted: their rows freeze and their cells
    // are told.
    void processDeletedObjects(const QSet<TDOObject*>& objects);

    // ---- selection and scroll state ----
    QSet<BKTreeNode*> boundSelectedNodes() const { return boundSelectedNodes_; }
    void setBoundSelectedNodes(const QSet<BKTreeNode*>& nodes);
    void selectObjects(const std::vector<platform::KeyValueObservable*>& objects);
    enum SyncSelectionOption : unsigned { SyncSelectionPrune = 1u << 0 };
    void syncSelectedTreeNodesToOutlineViewSelectedRows() { syncSelectedTreeNodesToOutlineViewSelectedRowsWithOptions(0); }
    void syncSelectedTreeNodesToOutlineViewSelectedRowsWithOptions(unsigned options);
    QVariantMap selectionState() const { return selectionState_; }
    void setSelectionState(const QVariantMap& state, bool notify = true);
    void updateSelectionStateAndNotify(bool notify);
    QVariantMap scrollOffsetState() const { return scrollOffsetState_; }
    void setScrollOffsetState(const QVariantMap& state, bool notify = true);
    void updateScrollOffsetStateAndNotify(bool notify);
    QVariantMap restorableScrollOffsetState();
    void restoreScrollOffsetFromState(const QVariantMap& state);
    void internalRestoreScrollOffsetFromState(const QVariantMap& state);
    static QString persistentIdentifierForNode(const BKTreeNode* node);
    bool isRestoringState() const { return flags_.isRestoringState; }
    virtual bool shouldSaveScrollOffsetForRequestReason(VLMRestorableStateRequestReason reason) const;
    virtual bool shouldSaveExpansionStateForRequestReason(VLMRestorableStateRequestReason reason) const;
    virtual bool isForSearchPerspective() const { return false; }

    // VLMStateRestoringObject
    void prepareDefaultState() override {}
    void restorePersistentState() override {}
    void restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason) override;
    QVariantMap restorableWindowState(VLMRestorableStateRequestReason reason) override;
    QStringList keyPathsAffectingRestorableWindowState() const override;

    // ---- selection access and brackets ----
    // While the rows are stale (a reload or row update pending), the tree's selection.
    QSet<BKTreeNode*> selectedNodes() const;
    std::vector<BKTreeNode*> sortedSelectedNodes() const;
    // None deselects every row; a node without a row changes nothing.
    void selectNode(BKTreeNode* node);
    BKTreeNode* findNodeForRepresentedObject(platform::KeyValueObservable* object) const;
    BKTreeNode* findExistingNodeForPossiblyMovedNode(BKTreeNode* node) const;
    void scrollSelectedNodesToVisible();
    void startQueuingNotifications();
    void flushQueuedNotifications();
    void beginSelectionChanging();
    void doneSelectionChanging();
    int coalescingSelectedRowsCount() const { return coalescingSelectedRowsCount_; }
    void processSelectionChangesUpdatingBinding(bool updateBinding);
    void setSelectedNodesThroughBinding(const QSet<BKTreeNode*>& nodes);

    // ---- expansion and notes ----
    QString expansionIdentifierForNode(const BKTreeNode* node) const override;
    QSet<QString> expandedNodeIdentifiers() const override { return expandedNodeIdentifiers_; }
    QSet<QString> collapsedNodeIdentifiers() const override { return collapsedNodeIdentifiers_; }
    QSet<QString> expandedNoteNodeIdentifiers() const override { return expandedNoteNodeIdentifiers_; }
    bool containsExpandedNodeIdentifier(const QString& identifier) const override;
    bool containsCollapsedNodeIdentifier(const QString& identifier) const override;
    void setExpandedNodeIdentifiers(const QSet<QString>& identifiers);
    void setCollapsedNodeIdentifiers(const QSet<QString>& identifiers);
    void setExpandedNoteNodeIdentifiers(const QSet<QString>& identifiers);
    void addExpandedNodeIdentifiersObject(const QString& identifier);
    void removeExpandedNodeIdentifiersObject(const QString& identifier);
    void addCollapsedNodeIdentifiersObject(const QString& identifier);
    void removeCollapsedNodeIdentifiersObject(const QString& identifier);
    void addExpandedNoteNodeIdentifiersObject(const QString& identifier);
    void removeExpandedNoteNodeIdentifiersObject(const QString& identifier);
    // For the root node the flag itself (true: may it expand, false: may it
    // collapse); else the tree's answer.
    bool canNodeHaveExpansion(BKTreeNode* node, bool expansion) override;
    // BKTreeNodeExpansionState
    bool canNodeHaveExpansion(const BKTreeNode* node, BKTreeNodeExpansion expansion) const override;
    bool isNodeExpanded(const BKTreeNode* node) const override;
    BKTreeNodeExpansionResult setNodeExpanded(BKTreeNode* node, bool expanded) override;
    bool isNodeNoteExpanded(const BKTreeNode* node) const override;
    bool canNodeNoteExpandAndCollapse(const BKTreeNode* node) const override;
    BKTreeNodeExpansionResult setNodeNoteExpanded(BKTreeNode* node, bool expanded) override;
    VLINodeNoteResult setNodeNoteExpandedAnimated(BKTreeNode* node, bool expanded, bool animated);
    VLINodeNoteResult setNodeNoteAutoExpanded(BKTreeNode* node, bool expanded, bool animated);
    bool isNodeNoteAutoExpanded(const BKTreeNode* node) const;
    QString autoExpandedNodeNoteNodeIdentifier() const { return autoExpandedNoteIdentifier_; }
    void setAutoExpandedNodeNoteNodeIdentifier(const QString& identifier) { autoExpandedNoteIdentifier_ = identifier; }
    VLINodeNoteResult toggleNodeNote(BKTreeNode* node, bool beginEditingIfEmpty, bool animated);
    // Rows from the highest index down.
    void expandItemsAtIndexes(const platform::IndexSet& rows, bool recursively);
    void collapseItemsAtIndexes(const platform::IndexSet& rows, bool recursively);
    void restoreExpansionState(const QVariantMap& state);
    QVariantMap restorableExpansionState() const;
    QStringList keyPathsAffectingRestorableExpansionState() const;
    void restoreExpansionStateForChildrenOfNode(BKTreeNode* node);
    bool isRestoringExpansionState() const { return flags_.isRestoringExpansionState; }

    // ---- row heights and prototypes ----
    // The cell showing the item's row, when it can measure that row itself
    // (its class allows it, and no field of it is being edited).
    TableCellView* cellMeasuringItsOwnRow(BKTreeNode* item) const;
    TableCellView* prototypeLayoutCellForItem(BKTreeNode* item);
    TableCellView* prototypeLayoutCellWithIdentifier(const QString& identifier);
    // The prototype cells made so far, by cell identifier.
    const QHash<QString, TableCellView*>& prototypeLayoutCells() const { return prototypeLayoutCells_; }
    void dropPrototypeLayoutCells();
    void updateLayoutForPrototypeCell(TableCellView* cell);
    virtual VLIOutlineLayoutContext layoutContextForCell(TableCellView* cell, BKTreeNode* item);
    QString cellIdentifierForItem(BKTreeNode* item) const;
    QString rowIdentifierForItem(BKTreeNode* item) const;

    // ---- platform::OutlineViewDataSource ----
    int outlineViewNumberOfChildrenOfItem(platform::OutlineView* view, platform::OutlineItem item) override;
    platform::OutlineItem outlineViewChildOfItem(platform::OutlineView* view, int index, platform::OutlineItem item) override;
    bool outlineViewIsItemExpandable(platform::OutlineView* view, platform::OutlineItem item) override;
    size_t outlineViewNumberOfItemsHint(platform::OutlineView* view) override;
    void outlineViewChildrenOfItem(platform::OutlineView* view, platform::OutlineItem item,
                                   std::vector<platform::OutlineChildItem>& children) override;

    // ---- the outline's delegate ----
    platform::TableCellView* outlineViewViewForItem(platform::OutlineView* view, platform::OutlineItem item) override;
    platform::TableRowView* outlineViewRowViewForItem(platform::OutlineView* view, platform::OutlineItem item) override;
    QString outlineViewCellIdentifierForItem(platform::OutlineView* view, platform::OutlineItem item) override;
    void outlineViewDidAddRowView(platform::OutlineView* view, platform::TableRowView* rowView, int row) override;
    void outlineViewDidRemoveRowView(platform::OutlineView* view, platform::TableRowView* rowView, int row) override;
    double outlineViewHeightOfRowByItem(platform::OutlineView* view, platform::OutlineItem item) override;
    bool outlineViewShouldShowOutlineCellForItem(platform::OutlineView* view, platform::OutlineItem item) override;
    bool outlineViewSelectionShouldChange(platform::OutlineView* view) override;
    platform::IndexSet outlineViewSelectionIndexesForProposedSelection(platform::OutlineView* view,
                                                                       const platform::IndexSet& proposed) override;
    void outlineViewSelectionDidChange(platform::OutlineView* view) override;
    bool outlineViewShouldCollapseItem(platform::OutlineView* view, platform::OutlineItem item) override;
    void outlineViewItemDidExpand(platform::OutlineView* view, platform::OutlineItem item) override;
    void outlineViewItemWillCollapse(platform::OutlineView* view, platform::OutlineItem item) override;
    void outlineViewItemDidCollapse(platform::OutlineView* view, platform::OutlineItem item) override;
    void outlineViewDoubleClickedRow(platform::OutlineView* view, int row) override;
    QString outlineViewAccessibleTextForItem(platform::OutlineView* view, platform::OutlineItem item) override;
    unsigned outlineViewDelegateOperations() const override;
    // The size of the disclosure button: the platform button's (subclasses
    // answer the theme's).
    QSize outlineViewSizeForOutlineCellAtRow(VLIOutlineView* outlineView, int row) override;
    void outlineViewDidBecomeFirstResponder(VLIOutlineView* outlineView, bool became) override;

    // ---- VLIOutlineViewControllerInterface ----
    void outlineViewWillReloadData(VLIOutlineView* outlineView) override;
    void outlineViewDidReloadData(VLIOutlineView* outlineView) override;
    bool validateAction(const QString& action) override;
    bool validateMenuItemForOutlineView(platform::UserInterfaceItem* item) override;

    // ---- TableCellViewDelegate ----
    bool cellViewCancelOperationShouldSaveEdits(TableCellView* cell) override;
    bool highlightUsingTextSizeForCellView(TableCellView* cell, int columnIndex) override;
    QStringList currentObserverPathsForTableViewCell(TableCellView* cell) override;
    std::optional<int> tagLimitForCellView(TableCellView* cell) override;
    bool shouldShowFullProjectPathForCellView(TableCellView* cell) override;
    double baseIndentForCellView(TableCellView* cell) override;
    bool shouldFoldText() override { return true; }
    bool supportsAutoExpandingNotesInRows() override { return false; }
    VLIOutlineLayoutContext layoutContextForCellView(TableCellView* cell) override;
    void cellViewClickedAccessoryButton(TableCellView* cell, QAbstractButton* button) override;
    void cellViewDidMakeAccessoryButtonFirstResponder(TableCellView* cell, QAbstractButton* button) override;
    void cellViewAccessoryButtonResignedFirstResponder(TableCellView* cell, QAbstractButton* button) override;
    void cellViewDidMakeTagViewFirstResponder(TableCellView* cell, QWidget* tagView) override;
    void cellViewTagViewDidResignFirstResponder(TableCellView* cell, QWidget* tagView) override;
    void cellViewWantsHeightRefresh(TableCellView* cell, bool animated) override;
    bool cellViewShouldStyleForSelection(TableCellView* cell) override;
    void cellViewWantsSelection(TableCellView* cell, bool toggle, bool extend) override;
    void cellViewDidMakeTextFieldFirstResponder(TableCellView* cell, QWidget* field) override;
    void cellViewDidEndEditingInTextField(TableCellView* cell, QWidget* field) override;
    void cellViewDidMakeStyledTextViewFirstResponder(TableCellView* cell, QWidget* textView) override;
    void outlineRowInvalidatingPropertiesChangedInCellView(TableCellView* cell) override;
    bool cellViewShouldDisplayChildCounts(TableCellView*) override { return !isForCustomPerspective(); }
    void endEditingForCellView(TableCellView* cell);

    // ---- BKTreeControllerChildNodesObserver ----
    void treeControllerWillSetModelChildren(BKTreeController* controller, BKTreeNode* node,
                                            const std::vector<platform::KeyValueObservable*>& modelChildren,
                                            const std::vector<BKTreeNode*>& existingChildNodes) override;
    void treeControllerChildNodesOfNodeWillRemoveChildNodes(BKTreeController* controller, BKTreeNode* node,
                                                            const std::vector<BKTreeNode*>& removedChildNodes) override;
    void treeControllerChildNodesOfNode(BKTreeController* controller, BKTreeNode* node, platform::KeyValueChangeKind change,
                                        const std::vector<qsizetype>& indexes, bool prior) override;
    void treeControllerNodeDidReorderChildNodes(BKTreeController* controller, BKTreeNode* node,
                                                const std::vector<BKTreeNode*>& originalOrder,
                                                const std::vector<BKTreeNode*>& updatedOrder,
                                                const std::vector<BKChildNodeMove>& moves) override;
    void treeControllerDidSetModelChildren(BKTreeController* controller, BKTreeNode* node,
                                           const std::vector<platform::KeyValueObservable*>& modelChildren,
                                           const std::vector<BKTreeNode*>& updatedChildNodes,
                                           const std::vector<BKTreeNode*>& previousChildNodes) override;

    // ---- TDOObjectValueChangeHandler ----
    void noteObject(TDOObject* object, const QString& key, const QVariant& fromValue, const QVariant& toValue) override;

    // ---- fonts and theme ----
    void fontRegistryWillChange(VLIFontRegistry* registry) override;
    void fontRegistryDidChange(VLIFontRegistry* registry) override;
    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override;

    // ---- KeyValueObservable, Responder ----
    QVariant valueForKey(const QString& key) const override;
    platform::Responder* supplementalTargetForAction(const QString& action, QObject* sender) override;
    QString responderName() const override { return QStringLiteral("VLIOutlineViewController"); }
    // "<class:address>" for the debug lines.
    QString shortDescription() const;

    // Commands
    // The outline's commands are selectors ("indent:", "insertNewline:" …)
    // answered here, right behind the outline in the responder chain
    // (VLIOutlineViewControllerCommands.cpp). A command that its own
    // validation refuses beeps and changes nothing; a refused edit of the tree
    // is presented as a sheet on the window. Every command that changes the
    // database is one undo step named after it.
    bool respondsToAction(const QString& action) const override;
    bool performAction(const QString& action, QObject* sender) override;
    // Every selector the controller answers, in no particular order.
    static QStringList commandSelectors();
    bool validateMenuItem(platform::MenuItem* item) override;
    bool validateToolbarItem(platform::ToolbarItem* item) override;
    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override;
    // The action for these nodes: the tree's action validator first (when
    // the tree controller is one), then defaultValidateAction.
    bool validateActionForNodes(const QString& action, const QSet<BKTreeNode*>& nodes);
    // The base rules by selector; "focused" means the outline itself has the
    // keyboard focus (not a field in a row). Subclasses add their commands.
    virtual bool defaultValidateAction(const QString& action, const QSet<BKTreeNode*>& nodes);
    // A key command of the outline: the tree controller gets first refusal,
    // then the controller performs the selector.
    void outlineViewPerformSelector(VLIOutlineView* outlineView, const QString& selector, const platform::Event* event);
    // The outline's key commands: validated, then performed; a refused one beeps.
    void performActionWithDelegateIfValid(const QString& selector, const platform::Event* event);
    // The Return key: which command the event (or, without one, the current
    // key event) asks for, given the selection and whether a row was edited.
    QString selectorForReturnKey(const platform::Event* event) const;
    void insertNewlineWithEvent(const platform::Event* event);
    // Item addition: the location the tree gives for the selector (none
    // beeps); a failure is presented. The new row's title is edited before
    // the next display.
    void addItemWithSelector(const QString& selector);
    void addItemAtLocation(const BKTreeNodeInsertionLocation& location,
                           const std::function<void(platform::KeyValueObservable*)>& completion = {});
    void addGroupWithSelector(const QString& selector);
    BKTreeNodeInsertionLocation nodeInsertionLocationForSelector(const QString& selector);
    // Delete, after the confirmation the model asks for; the selection bracket
    // opened first is closed exactly once, however the sheet ends.
    void deleteSelectedNodesForward(bool forward);
    // Completes the selected actions, or makes them remaining when every one
    // is completed; completing goes through the same confirmation as the
    // status circle (a project with remaining actions, a repeating action).
    void toggleCompleted();
    void toggleDropped();
    // The same for the given rows (a row's status circle acts on its own row).
    void toggleCompletedForNodes(const std::vector<BKTreeNode*>& nodes);
    void toggleDroppedForNodes(const std::vector<BKTreeNode*>& nodes);
    // Preference "BKReturnShouldCreateNewRow": Return while editing adds a row.
    virtual bool classicShouldReturnWhileEditingCreateNewRow() const;
    // A folder, or a tag that has children (by key); anything deleted or not a
    // model object is not.
    static bool isContainerObject(platform::KeyValueObservable* object);
    // The window the command's sheets and errors go to.
    QWidget* commandWindow() const;
    // Presents a failed edit as a sheet on the outline's window (a cancelled one to nobody).
    void presentCommandError(const platform::Error& error);

    // Sorting and rearranging (VLIOutlineViewControllerSorting.cpp).
    // Rebuilds `menu`: every option of the tree, enabled where each run of
    // two or more selected siblings offers it (action "_sortWithOption:",
    // the option as represented object).
    void fillSortMenu(platform::Menu* menu);
    // Sorts each run of selected sibling rows among the places it holds,
    // all runs or none: when one cannot be sorted nothing changes and the
    // error is presented. One undo step "Sort".
    bool sortSelectionWithOption(const VLMSortingOption* option, platform::Error* outError = nullptr);
    QSet<BKTreeNode*> sortableSelectedNodes() const;
    // The runs of `nodes` among the children of shown expanded rows (and the
    // root), deeper runs before the run of their parent's level: parent,
    // first index, length.
    using VLIContiguousChildNodesFunction = std::function<void(BKTreeNode* parent, qsizetype start, qsizetype length)>;
    void recursivelyApplyFunctionToContiguousChildNodes(const VLIContiguousChildNodesFunction& function,
                                                        const QSet<BKTreeNode*>* nodes);
    void recursivelyApplyFunctionToContiguousChildNodes(const VLIContiguousChildNodesFunction& function,
                                                        const QSet<BKTreeNode*>& nodes, BKTreeNode* start);
    // Runs a rearrangement without row animation as an undo step of its own,
    // then gives back the edited field, or the selection found again.
    void performRearrangeActionPreservingSelection(const std::function<void()>& block);
    // ---- end of commands ----

    // Node menus (VLIOutlineViewControllerMenus.cpp).
    // The context menu of the selected rows: the node menu of the tree (see
    // PlatformTreeControllerMenus.h), none when no row is selected. The menu
    // belongs to the outline view and deletes itself once it has closed.
    QMenu* outlineViewMenuForRows(VLIOutlineView* outlineView, const platform::IndexSet& rows) override;
    // ---- end of node menus ----

    // Pasteboard, paste and drop (VLIOutlineViewControllerPasteboard.cpp).
    // Rows go to a pasteboard as the tree controller writes them, each item
    // also carrying DraggedTasksPboardType (the persistent identifiers of the
    // dragged rows' objects). Pasting and dropping go through the tree
    // controller, one undo step each (never merged into the one before); a
    // paste or drop that brings nothing, and a failed move, are presented on
    // the window (a partial move is undone first).
    // The pasteboard item of one row: with the selection when the row is
    // selected (first when it is the first selected), else alone and first.
    std::optional<platform::PasteboardItem> pasteboardWriterForItem(platform::OutlineView* view,
                                                                    platform::OutlineItem item) override;
    // Only for this controller's outline. Adding pastes where the tree says
    // (styles discarded), expands a collapsed parent, selects the new rows
    // and scrolls them into view.
    bool addItemsFromPasteboard(platform::OutlineView* view, platform::Pasteboard& pasteboard);
    bool replaceSelectedItemsFromPasteboard(platform::OutlineView* view, platform::Pasteboard& pasteboard);
    // Drops: the operation the drop would perform (and the outline's drop
    // item and index set to where it goes), and performing it.
    unsigned validateDrop(platform::OutlineView* view, platform::DraggingInfo* info, platform::OutlineItem proposedItem,
                          int proposedChildIndex) override;
    bool acceptDrop(platform::OutlineView* view, platform::DraggingInfo* info, platform::OutlineItem item,
                    int childIndex) override;
    bool canDragRowsWithIndexes(const platform::IndexSet&) const { return true; }
    // The band of a row (offset from its top, height) on which a drop goes
    // onto the row; a height of 0 or less: no drop onto the row. The base: (0, 0).
    virtual std::pair<double, double> dropExtentForRow(int row, double height, const BKDraggingInfo* info) const;
    // How far right of a row's indentation the dragged image must be for a
    // drop to become the row's child.
    virtual double dropIndentForParentRow(int row) const;
    // The row at a point of the outline's viewport (see the drop rules in
    // the .cpp): the row there, the first or last row beyond the ends, else -1.
    int dropRowFromDropPoint(const QPointF& point) const;
    // The location a drag at `mouse` over `row` (-1: none) proposes;
    // `draggedImageX` is the left of the drag's image in viewport coordinates.
    BKTreeNodeInsertionLocation dragLocationForRequestedRow(int row, const BKDraggingInfo* info, const QPointF& mouse,
                                                            double draggedImageX);
    unsigned dragOperationForLocation(const BKTreeNodeInsertionLocation& location,
                                      const std::vector<BKTreeNode*>& draggingNodes, const BKDraggingInfo* info);
    unsigned draggingOperationToPerform(const BKDraggingInfo* info, const BKTreeNodeInsertionLocation& location);
    // Whether a drag's source is of this outline's database.
    bool isDragFromSameDatabase(const BKDraggingInfo* info) const;
    bool attachFromDrag(const BKDraggingInfo* info, BKTreeNode* node, unsigned operation);
    bool insertNodesFromDragOperation(const BKDraggingInfo* info, const BKTreeNodeInsertionLocation& location);
    // Moves the rows of a drop (also rows of another outline on this
    // database), all or nothing: a move that fails part-way is undone; a
    // failure is presented.
    bool moveDraggedNodes(const std::vector<BKTreeNode*>& topNodes, const BKTreeNodeInsertionLocation& location,
                          unsigned sourceMask);
    // Copy, Cut, Paste ("copy:", "cut:", "paste:"): the selected rows to the
    // general pasteboard; Cut is copy and delete as one undo step; Paste adds
    // the general pasteboard's items.
    bool copySelectedRowsToPasteboard(platform::Pasteboard& pasteboard, platform::Error* outError = nullptr);
    void copy(QObject* sender = nullptr);
    void cut(QObject* sender = nullptr);
    void paste(QObject* sender = nullptr);
    bool canPasteFromPasteboard(platform::Pasteboard& pasteboard);
    // Duplicate ("duplicate:", once the outline committed any edit): the
    // selected rows copied through a private pasteboard and pasted below the
    // last of them, one undo step "Duplicate".
    bool canDuplicateSelectedRows();
    void outlineViewDuplicate(VLIOutlineView* outlineView, QObject* sender) override;
    // ---- end of pasteboard, paste and drop ----

protected:
    // A short-lived owner for queued blocks and signal connections.
    QObject* lifetime() const { return lifetime_.get(); }
    // The platform outline's row view class when nothing else is registered.
    virtual platform::TableRowView* makeFallbackRowView();

private:
    struct Flags {
        bool animationAllowed = true;
        bool selectionChangingDueToBoundSelectedNodes = false;
        bool needsReloadAfterBatchUpdate = false;
        bool isReloading = false;
        bool updateRowsScheduled = false;
        bool isSchedulingUpdateRows = false;
        bool isUpdatingRows = false;
        bool isRestoringState = false;
        bool editNodeScheduled = false;
        bool reloadScheduled = false;
        bool restoreExpansionStateOnNextReload = false;
        bool isRestoringExpansionState = false;
        bool appIsTerminating = false;
        bool updateRowHeightsScheduled = false;
        bool outlineViewIsLiveScrolling = false;
        bool updateScrollOffsetStatePending = false;
        bool restoreScrollOffsetStateOnNextReload = false;
    };

    // attaching, cells
    void detachFromTreeController();
    void detachFromOutlineView();
    TableCellView* makeCellViewForItem(BKTreeNode* item);
    void configureTableCellView(TableCellView* cell, BKTreeNode* item);
    void rootNodeWillChange();
    void rootNodeDidChange();
    void focusChanged(QWidget* old, QWidget* now);
    // The nodes shown by the outline's rows stay alive until the outline
    // shows what replaced them (the tree frees a removed node when its
    // report ends): every row's when the whole tree goes (a new root, a new
    // tree), else those the tree reports removed, with the nodes below them.
    void keepRowItemsAlive();
    void releaseRowItems();
    BKTreeNode* rootNode() const;
    BKTreeNode* nodeForItem(platform::OutlineItem item) const;

    // row updates
    void updateForChildrenChange(const char* operation);
    bool scheduleUpdateRows();
    void performUpdateRows();
    void cancelScheduledUpdateRows();
    bool snapshotRowData(platform::Error* outError);
    void cancelScheduledReload();
    void performReloadData();
    void batchFinishStep();
    void scheduleUpdateRowHeights();
    void updateRowHeightsIfNeeded();
    void cancelScheduledUpdateRowHeights();
    void noteHeightOfRowsNow(const platform::IndexSet& rows);
    void postponeHeightOfRow(int row);
    void applyPostponedHeightInvalidations();
    void restoreExpansionStateOfNodes(const std::vector<BKTreeNode*>& nodes);
    void applyExpansionState(BKTreeNode* node, bool includeNode);
    static void finishBatchesOfLiveControllers();
    static void updateRowsOfLiveControllers();

    // selection and scroll state
    void takeVisibleSelectionSnapshotIfNeeded();
    void scrollPreviouslyVisibleSelectedObjectsToVisible();
    void selectClonedModelObjectsAfterDidReloadData();
    void didCloneTaskForRepetition(const QVariantMap& userInfo);
    void outlineViewWillStartLiveScroll();
    void outlineViewDidEndLiveScroll();
    void outlineViewBoundsChanged();
    void coalescedUpdateScrollOffsetState();
    void autoExpandNotesForSelectionChange(const QSet<BKTreeNode*>& changed, const QSet<BKTreeNode*>& selected);

    // expansion
    VLINodeNoteResult setNodeNote(BKTreeNode* node, bool expanded, const std::function<bool()>& unchanged,
                                  const std::function<void()>& record, bool animated);
    void restoreExpandedNodesWithIdentifiers(const QSet<QString>& expanded, const QSet<QString>& collapsed,
                                             const QSet<QString>& expandedNotes);
    void setExpansionOfItemInOutline(BKTreeNode* node, bool expanded, bool animate);
    void tellCellsExpansionChanged(BKTreeNode* node);
    // Ask before building a log line: the walks over many rows log per row.
    static bool expansionDebugging();
    void expansionLog(const QString& message) const;

    // heights
    double heightOfRowForItem(BKTreeNode* item);

    bool hasBeenInvalidated_ = false;
    VLMEditingContext* editingContext_ = nullptr;
    QVariantMap selectionState_;
    bool hasSelectionState_ = false;
    QVariantMap scrollOffsetState_;
    VLMTreeController* treeController_ = nullptr;
    QPointer<VLIOutlineView> outlineView_;
    QHash<QString, TableCellView*> prototypeLayoutCells_;
    std::shared_ptr<BKTreeNode> editingNode_;
    bool wasEditingNode_ = false;
    QSet<BKTreeNode*> boundSelectedNodes_;
    QSet<QString> expandedNodeIdentifiers_;
    QSet<QString> collapsedNodeIdentifiers_;
    QSet<QString> expandedNoteNodeIdentifiers_;
    bool identifierSetsValid_ = true; // false after invalidate: the state saves empty lists
    std::unique_ptr<VLIOutlineViewRowDataSnapshot> rowDataSnapshot_;
    std::unordered_set<platform::OutlineItem> nodesWithModifiedHasChildrenProperty_;
    std::vector<std::shared_ptr<BKTreeNode>> rowItemsKeptAlive_;
    BKTreeNode* nodeBeingExpandedForAnimatedInsertion_ = nullptr;
    BKTreeNode* nodeHavingItsExpansionStateRestored_ = nullptr;
    Flags flags_;
    int coalescingSelectedRowsCount_ = 0;
    int queuingNotificationsCount_ = 0; // the tree's queues this controller opened
    int performingBatchUpdateCount_ = 0;
    platform::IndexSet invalidatedHeightRows_;
    // The rows whose heights were invalidated while a batch update, a reload
    // or a row update was pending, by node (their rows move meanwhile);
    // noted once it is over.
    std::vector<std::weak_ptr<BKTreeNode>> heightNodesPostponed_;
    QSet<const BKTreeNode*> heightNodesPostponedSet_;
    std::optional<platform::IndexSet> indexesSelectedBeforeAccumulationChange_;
    bool isResigningCurrentContentViewController_ = false;
    bool supportsDynamicType_ = false;
    VLITreeControllerOutlineViewControllerItemMapper* mapper_ = nullptr;
    QString appearanceVariant_;
    std::optional<QSet<platform::KeyValueObservable*>> selectedObjectsInVisibleRowsSnapshot_;
    QSet<platform::KeyValueObservable*> clonedModelObjectsToSelectOnAppearance_;
    QString autoExpandedNoteIdentifier_;

    // Editing in place
    void editNodeNow(BKTreeNode* node, const std::shared_ptr<VLIEditingViewChooser>& chooser,
                     const VLIEditingCompletion& completion);
    bool shouldDeferEdit(platform::KeyValueObservable* object, BKTreeNode* node,
                         const std::shared_ptr<VLIEditingViewChooser>& chooser, const VLIEditingCompletion& completion);
    void scheduleDeferredEditCheck();
    std::shared_ptr<BKTreeNode> nodeToEditAfterAppearance_;
    platform::KeyValueObservable* modelObjectToEditAfterAppearance_ = nullptr;
    std::shared_ptr<VLIEditingViewChooser> editingViewChooserAfterAppearance_;
    VLIEditingCompletion editingCompletionAfterAppearance_;
    bool deferredEditCheckScheduled_ = false;
    // ---- end of editing in place ----

    std::unique_ptr<QObject> lifetime_;
    platform::DelayedPerform scheduledScrollOffsetUpdate_;
    platform::ObservationToken childNodesObserverToken_;
    platform::ObservationToken expansionStateToken_;
    platform::ObservationToken rootNodeObservation_;
    platform::ObservationToken selectedNodesObservation_;
    platform::ObservationToken deletedObjectsObservation_;
    platform::ObservationToken terminationObservation_;
    platform::ObservationToken clonedTaskObservation_;
    std::vector<QMetaObject::Connection> outlineConnections_;
    std::vector<platform::ObservationToken> outlineObservations_;

    // Speed
    // A row update the tree's reports scheduled diffs only the parents they
    // named (the outline still shows those parents' previous children, as
    // long as its rows generation stays); scheduleUpdateRows diffs every
    // parent from a snapshot of every row.
    bool scheduleUpdateRowsForParent(BKTreeNode* parent);
    void updateForChildrenChangeOfParent(BKTreeNode* parent, const char* operation);
    // No row's identifier is made while neither set holds one.
    bool mayContainNodeIdentifiers() const override;
    // Moves with every change of the tree's children this controller hears,
    // of its record and of the outline's rows (which expansion changes).
    std::optional<quint64> expansionStateGeneration() const override;
    void noteExpansionStateChanged() { ++expansionStateChanges_; }
    quint64 expansionStateChanges_ = 0;
    std::unordered_set<platform::OutlineItem> rowUpdateParents_;
    bool rowUpdateCoversEveryParent_ = true;
    unsigned long long rowUpdateRowsGeneration_ = 0;
    // ---- end of speed ----
};

} // namespace velloc
