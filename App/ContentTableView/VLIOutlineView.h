#pragma once
// The outline view every outline of the application uses: the platform's
// view-based outline with one cell per row, driven by one
// VLIOutlineViewController, which is at once its data source, its delegate
// (a VLIOutlineViewDelegate) and its controller (the
// VLIOutlineViewControllerInterface below, held weakly: the controller
// outlives its use and clears itself with setController(nullptr)).
//
// Items are BKTreeNode pointers (the root is nullptr, as for the platform).
//
// What it adds to the platform outline:
// - views by identifier: view classes (identifierToViewClass) and "nibs"
//   (factories that make a set of top-level views, one of which is the cell),
//   and a second reuse cache of cell views per identifier behind the
//   platform's queue. Cached views that have been taken back into a row are
//   dropped when they are met; a list holds at most 101 views, and a full
//   list is pruned of views in use before it takes another.
// - indentation per item from the delegate's title offsets: a top-level
//   item's cell begins at the theme's ContentLeftEdgePadding, and a child's
//   title begins exactly the controller's contentLeftIndentSpacing right of
//   its parent's title, whatever the two title offsets. Cached per item until
//   the next reload.
// - the cell's and the disclosure button's frames from that indentation, the
//   disclosure images (from the row view), and stand-alone ("fake") disclosure
//   buttons for rows that cannot expand, for subclasses that want them.
// - overlay views laid over the rows, which never take a click.
// - selection conveniences, menu validation while a row's field edits, and
//   the duplicate command.
// - type select is always off.
//
// Subclasses answer defaultRowHeight and dropGutterHeight (the base has no
// values of its own). Main thread only.

#include "App/ContentTableView/VLIDraggingSource.h"
#include "App/ContentTableView/VLIOutlineViewInterfaces.h"
#include "BKDataTypes/BKTreeNodeInsertionLocation.h"
#include "PlatformUI/OutlineView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

class BKTreeController;
class BKTreeNode;
class QMenu;
class TBConfigurationValue;

namespace platform {
class Error;
class KeyValueObservable;
}

namespace velloc {

class TableCellView;
class VLIOutlineDropIndicatorView;
class VLIOutlineView;
class VLIOutlineViewDisclosureButton;
class VLITableRowView;

// Debug levels (user defaults of the same names, 0 to 10): VLIDataDebug >= 1
// logs reloads ("VIEW"), VLIRowCacheDebug >= 1 the reuse cache ("ROW CACHE").
TBConfigurationValue& VLIDataDebug();
TBConfigurationValue& VLIRowCacheDebug();

// Where an item's cell begins (indent) and where its title begins in the
// cell (titleOffset).
class VLIOutlineViewIndentationMetrics {
public:
    VLIOutlineViewIndentationMetrics(double indent, double titleOffset) : indent_(indent), titleOffset_(titleOffset) {}
    double indent() const { return indent_; }
    double titleOffset() const { return titleOffset_; }
    double titleIndent() const { return indent_ + titleOffset_; }

private:
    double indent_;
    double titleOffset_;
};

// The delegate's optional operations; the delegate says which it answers in
// outlineViewDelegateOperations(), read once when it is set.
enum VLIOutlineViewDelegateOperation : unsigned {
    VLIOutlineViewDelegateShouldShowOutlineCell = 1u << 0,
    VLIOutlineViewDelegateSizeForOutlineCell = 1u << 1,
    VLIOutlineViewDelegateFrameOfOutlineCell = 1u << 2,
    VLIOutlineViewDelegateFrameOfCell = 1u << 3,
    VLIOutlineViewDelegateIndentationForItem = 1u << 4,
    VLIOutlineViewDelegateTitleOffsetForItem = 1u << 5,
    VLIOutlineViewDelegateWillMoveToWindow = 1u << 6,
    VLIOutlineViewDelegateDidBecomeFirstResponder = 1u << 7,
};

class VLIOutlineViewDelegate : public platform::OutlineViewDelegate {
public:
    // The VLIOutlineViewDelegateOperation bits of the operations below that
    // this delegate answers (sizeForOutlineCell is always answered).
    virtual unsigned outlineViewDelegateOperations() const { return VLIOutlineViewDelegateSizeForOutlineCell; }

    // The size of a row's disclosure button.
    virtual QSize outlineViewSizeForOutlineCellAtRow(VLIOutlineView* outlineView, int row) = 0;
    virtual QRect outlineViewFrameOfOutlineCellAtRow(VLIOutlineView*, int /*row*/, const QRect& defaultFrame)
    {
        return defaultFrame;
    }
    virtual QRect outlineViewFrameOfCellAtRow(VLIOutlineView*, int /*row*/, const QRect& defaultFrame)
    {
        return defaultFrame;
    }
    virtual double outlineViewDropIndicatorIndentationForItem(VLIOutlineView*, BKTreeNode* /*item*/,
                                                              BKTreeNode* /*parent*/)
    {
        return 0;
    }
    virtual double outlineViewDropIndicatorIndentationForItem(VLIOutlineView*, BKTreeNode* /*item*/,
                                                              double defaultIndentation)
    {
        return defaultIndentation;
    }
    // The distance from the start of an item's cell to the start of its title.
    virtual double outlineViewTitleOffsetForItem(VLIOutlineView*, BKTreeNode* /*item*/) { return 0; }
    virtual double leftEdgePaddingForOutlineView(VLIOutlineView*) { return 0; }
    virtual double outlineViewIndentationForItem(VLIOutlineView*, BKTreeNode* /*item*/) { return 0; }
    virtual void outlineViewWillMoveToWindow(VLIOutlineView*, QWidget* /*window*/) {}
    virtual void outlineViewDidBecomeFirstResponder(VLIOutlineView*, bool /*became*/) {}
    // The contextual menu of rows (none: no menu).
    virtual QMenu* outlineViewMenuForRows(VLIOutlineView*, const platform::IndexSet& /*rows*/) { return nullptr; }
};

// A view laid over the rows of an outline (the drop indicator is one). It
// covers the outline's viewport, stays above the rows and lets every click
// through to them.
class VLIOutlineOverlayView : public QWidget {
    Q_OBJECT
public:
    explicit VLIOutlineOverlayView(VLIOutlineView& outlineView);
    VLIOutlineView* outlineView() const { return outlineView_; }

private:
    QPointer<VLIOutlineView> outlineView_;
};

// A "nib": makes a set of top-level views for an owner; false when it cannot
// (the outline then makes no view). The outline keeps the one view it looks
// for and deletes the others.
using VLIOutlineViewNib = std::function<bool(QObject* owner, QList<QWidget*>* topLevelViews)>;
// A view class: makes one view of it (the outline sets its identifier).
using VLIOutlineViewViewClass = std::function<QWidget*()>;
// An overlay view class.
struct VLIOutlineOverlayViewClass {
    std::type_index type;
    std::function<VLIOutlineOverlayView*(VLIOutlineView&)> make;
};

// Whether a row can move one level out: its parent is not the tree's root.
bool VLIIsNodeOutdentable(const BKTreeNode* node);

// Posted (object: the outline view) when a drag enters an outline, with the
// dragging info (a platform::DraggingInfo*, as a pointer in a QVariant) and
// the outline view (a VLIOutlineView*) under these keys.
inline const QString VLIOutlineViewDragDidBeginNotification = QStringLiteral("VLIOutlineViewDragDidBeginNotification");
inline const QString VLIOutlineViewDraggingInfoKey = QStringLiteral("VLIOutlineViewDraggingInfoKey");
inline const QString VLIOutlineViewOutlineViewKey = QStringLiteral("VLIOutlineViewOutlineViewKey");

// The tree location of an outline drop place: none for no item and child
// index -1; otherwise in the item (the root node when there is none), at the
// child index, or onto it for -1.
BKTreeNodeInsertionLocation BKTreeNodeInsertionLocationFromOutlineViewItem(platform::OutlineItem item, int childIndex,
                                                                          BKTreeNode* rootNode);

// The identifier of a view the outline makes and caches: a cell's, a row
// view's or a disclosure button's identifier; the object name of other views.
QString VLIViewIdentifier(const QWidget* view);

class VLIOutlineView : public platform::OutlineView, public VLIOutlineViewHost, public VLIDraggingSource {
    Q_OBJECT
public:
    // Most recently stored views are reused first; a list for one identifier
    // takes no more than this many views.
    static constexpr int ReuseCacheLimit = 101;

    explicit VLIOutlineView(QWidget* parent = nullptr);
    ~VLIOutlineView() override;

    // Items are tree nodes.
    static BKTreeNode* nodeForItem(platform::OutlineItem item) { return static_cast<BKTreeNode*>(item); }
    static platform::OutlineItem itemForNode(BKTreeNode* node) { return node; }

    // The row heights of the outline class (subclasses answer theme values).
    double defaultRowHeight() const override;
    virtual double dropGutterHeight() const;

    VLIOutlineView* hostOutlineView() override { return this; }
    platform::OutlineView* platformOutlineView() override { return this; }
    VLIOutlineViewControllerInterface* controller() const override { return controller_; }
    void setController(VLIOutlineViewControllerInterface* controller) { controller_ = controller; }
    VLIOutlineViewDelegate* outlineDelegate() const { return outlineDelegate_; }
    // Also reads which optional operations the delegate answers.
    void setDelegate(platform::OutlineViewDelegate* delegate) override;

    // Type select stays off whatever is asked.
    void setAllowsTypeSelect(bool allows) override;

    // ---- views ----
    const QHash<QString, VLIOutlineViewViewClass>& identifierToViewClass() const { return identifierToViewClass_; }
    void setIdentifierToViewClass(const QHash<QString, VLIOutlineViewViewClass>& classes)
    {
        identifierToViewClass_ = classes;
    }
    // An empty nib removes the registration.
    void registerNib(const VLIOutlineViewNib& nib, const QString& identifier);
    bool hasRegisteredNibForIdentifier(const QString& identifier) const { return nibs_.contains(identifier); }
    // The platform's queue, then the reuse cache, then a new view. Nothing is
    // reset on a reused view: the caller sends it prepareForReuse.
    QWidget* makeViewWithIdentifier(const QString& identifier, QObject* owner) override;
    // A new view from the view class or nib of the identifier, bypassing every
    // cache ("VLMInboxMarker" and "VLMForecastDayNode" are found in their nib
    // as "VLMCollationMarker"); none, and a NOTREACHED record, without either.
    QWidget* instantiateNewCellViewWithIdentifier(const QString& identifier, QObject* owner);
    QAbstractButton* makeDisclosureButton() override;
    // The reuse cache (diagnostics and tests): the views stored for an identifier, oldest first.
    QList<QWidget*> cachedViewsForIdentifier(const QString& identifier) const;
    // Stores a cell in the reuse cache as a removed row's cell is stored;
    // false when it was not stored (already there, the list is full of free
    // views, or the view has no identifier).
    bool storeViewInReuseCache(QWidget* view);

    // Like viewAtRow / rowViewAtRow, but none for a row outside the rows unless made.
    TableCellView* cellViewForItem(BKTreeNode* item, bool makeIfNecessary) const;
    // Asked of the item's cell when it exists (never made).
    QWidget* noteTextViewForItem(BKTreeNode* item) const;
    QStringList readablePasteboardTypesForNoteTextViewOfItem(BKTreeNode* item) const;
    // Files dropped onto a row become attachments of its note where the
    // outline has notes that take them (the content outlines): whether the
    // row of `item` takes them, and attaching them (false, with the error,
    // when any failed; the base takes none).
    virtual bool acceptsDroppedFilesOnItem(const BKTreeNode* item) const;
    virtual bool attachDroppedFilesToItem(BKTreeNode* item, const QStringList& paths, platform::Error* outError);
    TableCellView* tableCellViewAtRow(int row, bool makeIfNecessary) const;
    VLITableRowView* tableRowViewAtRow(int row, bool makeIfNecessary) const;

    // ---- indentation and frames ----
    double indentationForRow(int row) const;
    double indentationForItem(BKTreeNode* item, BKTreeNode* hintParent = nullptr) const;
    VLIOutlineViewIndentationMetrics indentationMetricsForItem(
        BKTreeNode* item, BKTreeNode* hintParent = nullptr) const;
    double dropIndicatorIndentationForItem(BKTreeNode* item, BKTreeNode* parent);
    QRect frameOfOutlineCellAtRow(int row) const override;
    QRect frameOfCellAtRow(int row) const override;
    int widthOfCellAtRow(int row) const override;

    // ---- disclosure ----
    // Sets a row view's disclosure images from its row view (row -1: the row
    // the row view shows).
    void updateDisclosureImageForRowView(VLITableRowView* rowView, int row = -1) override;
    // A cell changed what shapes its row: the disclosure button again.
    void rebuildInvalidatedRowForItem(BKTreeNode* item);
    // Stand-alone disclosure buttons for rows that cannot expand (none in the base).
    virtual bool wantsFakeDisclosureButtons() const { return false; }
    // The fake button a row view carries, if any.
    static VLIOutlineViewDisclosureButton* fakeDisclosureButtonForRowView(const VLITableRowView* rowView);

    // ---- reloads ----
    void reloadData() override;
    void reloadItem(platform::OutlineItem item, bool reloadChildren = false) override;

    // ---- overlays ----
    // The classes of overlay views to make (the base: the drop indicator's);
    // made on first show or first ask.
    virtual std::vector<VLIOutlineOverlayViewClass> overlayViewClasses() const;
    const QList<VLIOutlineOverlayView*>& overlayViews();
    // The one overlay of that class, or none when there is not exactly one.
    template <class T>
    T* overlayViewOfClass()
    {
        T* found = nullptr;
        for (VLIOutlineOverlayView* view : overlayViews()) {
            if (auto* match = qobject_cast<T*>(view)) {
                if (found)
                    return nullptr;
                found = match;
            }
        }
        return found;
    }


    // ---- dragging (VLIOutlineView.cpp, "dragging") ----
    // A drag from the outline drags the selected rows when they include the
    // pressed row, else that row; its nodes are the process-wide dragging
    // nodes of BKTreeNode and this source's while it lasts. Drags into the
    // outline are announced (VLIOutlineViewDragDidBeginNotification) and
    // shown by the drop indicator, never by the platform's own highlight.
    std::vector<BKTreeNode*> draggingNodes() const override;
    std::vector<BKTreeNode*> topDraggingNodes() const override;
    // The row the drag from here started at (-1 when none runs).
    int dragStartRowIndex() const { return dragStartRowIndex_; }
    // Whether the running drag started while the mouse was down on a row (the
    // end of that press then neither edits nor takes the focus).
    bool draggingSessionStartedWhileInMouseDown() const { return dragStartedInMouseDown_; }
    // The dragging info of the last drag that entered the outline (none once it left).
    platform::DraggingInfo* draggingInfo() const { return currentDraggingInfo(); }
    // The one drop indicator among the overlays.
    VLIOutlineDropIndicatorView* dropIndicatorView();
    // Retargets the drop and updates the indicator: cleared for a place that
    // makes no insertion location; the child indicator is drawn when nodes
    // are dragged and the drop item is none of them.
    void setDropItem(platform::OutlineItem item, int childIndex) override;
    bool beginDraggingSession(const platform::IndexSet& rows, const QPoint& viewportPoint) override;
    void draggingSessionWillBegin(const QPoint& screenPoint) override;
    void draggingSessionEnded(const QPoint& screenPoint, unsigned operation) override;

    // ---- selection ----
    int lastSelectedRowIndex() const; // -1 when nothing is selected
    TableCellView* lastSelectedCell() const;
    void scrollSelectedRowsToVisible();
    // Action "centerSelectionInVisibleArea:": the last selected row into view.
    void centerSelectionInVisibleArea(QObject* sender = nullptr);
    // The item itself or its first ancestor that satisfies the predicate.
    BKTreeNode* ancestorItemForItem(BKTreeNode* item, const std::function<bool(BKTreeNode*)>& predicate) const;

    // ---- commands ----
    // Whether a field inside a row has the keyboard focus (the outline contains
    // the focus widget without being it).
    bool isEditingInRow() const;
    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override;
    // Action "duplicate:": while a field in a row edits, commits the edit and
    // duplicates on the next turn; otherwise at once.
    void duplicate(QObject* sender = nullptr);

    // ---- keyboard and mouse ----
    // Single keys are commands of the controller, each validated first (a
    // refused one beeps): Left and Right collapse and expand the selection
    // (with Alt completely), Delete and Backspace delete (bare only with the
    // preference VLIOutlineAllowsBareDeleteKey, else with Ctrl), Return adds
    // a row (insertNewline:; with Ctrl it toggles editing like Enter), Tab
    // edits the title, Escape toggles editing when the preference
    // BKShouldToggleEditingWithEscapeKey says so, Space completes (with Alt
    // drops) while the outline itself has the focus, E and e edit, and the
    // letters D G N P T U c d f n p r t, without Ctrl, Alt or Meta, edit a
    // field or group (matched as typed: D is Shift-d). The other keys move
    // and select as the platform outline does.
    // The command of a key: empty when the platform outline handles the key;
    // `swallowed` is set for a key that does nothing here.
    QString commandForKeyEvent(const QKeyEvent& event, bool* swallowed) const;
    static bool allowsBareDeleteKey();
    // Clicks: a click on a field of a row that is not selected selects the
    // row (and edits nothing); a click on an editable field of a selected
    // row, when the mouse goes up over it without the selection changing,
    // edits that field at the point; Ctrl-click changes the selection only.
    // A double click whose first click changed the selection edits nothing.
    // Where the click that asked for an edit went up (viewport coordinates)
    // and how many clicks it was.
    QPoint mouseEditPoint() const { return mouseEditPoint_; }
    int mouseEditClickCount() const { return mouseEditClickCount_; }
    // True while a contextual menu of the rows is open.
    bool isTrackingContextualMenu() const { return trackingContextualMenu_; }

    // Logs the rows, indented by level (a debugging aid).
    void logRowItems() const;
    // The message as the debug lines write it: "OUTLINE <tag> <view>/<data source>: message".
    QString debugLine(const QString& tag, const QString& message) const;

signals:
    void willMoveToWindow(QWidget* window);

protected:
    void didAddRowView(platform::TableRowView* rowView, int row) override;
    void didRemoveRowView(platform::TableRowView* rowView, int row) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void draggingEntered(platform::DraggingInfo* info) override;
    void draggingExited(platform::DraggingInfo* info) override;

private:
    void addFakeDisclosureButton(VLITableRowView* rowView);
    void removeFakeDisclosureButton(VLITableRowView* rowView);
    void placeDisclosureButton(VLITableRowView* rowView, int row);
    // The cell's frame within `rowFrame` (the row's bounds): the delegate's
    // margins and the row's indentation.
    QRect cellFrameInRow(int row, const QRect& rowFrame) const;
    bool delegateAnswers(unsigned operation) const { return outlineDelegate_ && (delegateOperations_ & operation); }
    void resetIndentationCache() { indentationCache_.clear(); }
    void layoutOverlayViews();
    bool representsDeletedObject(BKTreeNode* node) const;
    QWidget* takeViewFromReuseCache(const QString& identifier);
    void performKeyCommand(const QString& selector, const QKeyEvent& event);
    // A mouse event on a widget inside a row's cell; true when the outline took it.
    bool handleCellMouseEvent(QWidget* target, QMouseEvent* event);
    void forwardMouseEventToViewport(QWidget* target, QMouseEvent* event);

    VLIOutlineViewControllerInterface* controller_ = nullptr;
    VLIOutlineViewDelegate* outlineDelegate_ = nullptr;
    unsigned delegateOperations_ = 0;
    QHash<QString, VLIOutlineViewNib> nibs_;
    QHash<QString, VLIOutlineViewViewClass> identifierToViewClass_;
    QHash<QString, QList<QPointer<QWidget>>> reuseCache_;
    mutable QHash<const BKTreeNode*, VLIOutlineViewIndentationMetrics> indentationCache_;
    QList<VLIOutlineOverlayView*> overlayViews_;
    bool overlaysMade_ = false;
    QPointer<QWidget> lastWindow_;
    // The click in progress: the field to edit when it goes up, the rows
    // selected when it went down, and whether the last press changed them.
    QPointer<QWidget> viewToStartEditingOnMouseUp_;
    platform::IndexSet rowsSelectedAtMouseDown_;
    bool lastPressChangedSelection_ = false;
    qint64 lastPressTimestamp_ = -1;
    QPoint mouseEditPoint_;
    int mouseEditClickCount_ = 0;
    bool trackingContextualMenu_ = false;
    // The drag from here: its start row and nodes (held weakly).
    int dragStartRowIndex_ = -1;
    bool dragStartedInMouseDown_ = false;
    // The left button is down on the outline; a drag ran since it went down.
    bool mouseIsDown_ = false;
    bool dragRanDuringPress_ = false;
    // A press on a row's field went to the viewport; its moves follow it there.
    bool forwardingPressToViewport_ = false;
    std::vector<std::weak_ptr<BKTreeNode>> draggingNodes_;
    std::vector<std::weak_ptr<BKTreeNode>> topDraggingNodes_;
};

} // namespace velloc
