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
#include "App/ContentTableView/VLIOutlineView.h"
#include "App/Theme/VLIFontRegistryClientRegistry.h"
#include "App/Theme/VLIThemedAppearance.h"
#include "BKDataTypes/BKActionValidator.h"
#include "BKDataTypes/BKTreeControllerChildNodesObserver.h"
#include "BKDataTypes/BKTreeEditor.h"
#include "BKDataTypes/BKTreeNodeExpansionState.h"
#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"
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
    QStringLiteral("ActionProxyTableCellViewNoteExpansionStateAnimationWillBeginNotification");
inline const QString ActionProxyTableCellViewNoteExpansionStateAnimationCompletedNotification =
    QStringLiteral("ActionProxyTableCellViewNoteExpansionStateAnimationCompletedNotification");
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
    // Editing in place is a later part of the outline; the base edits nothing.
    virtual void editNode(BKTreeNode* node) { (void)node; }
    virtual void discardEditing() {}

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
    TableCellView* prototypeLayoutCellForItem(BKTreeNode* item);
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

    // ---- the outline's delegate ----
    platform::TableCellView* outlineViewViewForItem(platform::OutlineView* view, platform::OutlineItem item) override;
    platform::TableRowView* outlineViewRowViewForItem(platform::OutlineView* view, platform::OutlineItem item) override;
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
    bool commitEditing() override { return true; }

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
};

} // namespace velloc
