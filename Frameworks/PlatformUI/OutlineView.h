#pragma once
// A view-based outline: one column of rows, each row a live row widget
// (TableRowView) holding one cell widget (TableCellView). Only the rows in
// view, plus a small margin, have widgets; widgets leaving the view go to a
// reuse queue per identifier and come back through makeViewWithIdentifier.
//
// The outline asks its data source for the items (opaque pointers; nullptr is
// the root) and its delegate for row views, cell views and heights. Rows are
// the visible items flattened: an item's children follow it while it is
// expanded. Row offsets are kept in a structure that answers "row at y" and
// "y of row" in O(log n), so a change to one row's height is O(log n) and
// layout costs the rows in view, not the rows in the outline.
//
// Changes arrive either as a reload (reloadData / reloadItem) or as batches of
// inserts, removals and moves between beginUpdates and endUpdates, which
// animate briefly unless animations are off (setAnimationsEnabled, or an
// animation option of None). Each call applies to the outline as the calls
// before it left it: a removal names the children by their indexes before it,
// an insertion by their indexes after it, and the inserted items are asked of
// the data source during the call. Row queries (numberOfRows, itemAtRow,
// rowForItem) answer the changed rows at once; the widgets are laid out once,
// at the outermost endUpdates. Height changes reported with
// noteHeightOfRowsWithIndexesChanged are re-measured before the next paint (or
// at the outermost endUpdates when reported inside a batch), and at the
// latest when a geometry query needs them.
//
// Selection follows the usual desktop rules: click selects, Ctrl-click
// toggles, Shift-click and Shift-arrows extend from the anchor; arrows, Home,
// End, Page Up and Page Down move; Left collapses (or goes to the parent),
// Right expands (or goes to the first child); Alt with Left/Right, or an
// Alt-click on a disclosure button, collapses/expands the item with all its
// children. Only changes a person makes ask the delegate's selection hooks;
// selectRowIndexes and the other calls do not, but every change of the
// selected rows tells outlineViewSelectionDidChange (and emits
// selectionDidChange).
//
// Items are compared by address only and never dereferenced, so an item the
// data source has freed may still be named in a removal.
//
// The outline is a Responder (it answers "selectAll:" and "deselectAll:").
// Main thread only.

#include "Platform/PasteboardItem.h"
#include "PlatformUI/Dragging.h"
#include "PlatformUI/Responder.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;

namespace platform {

class OutlineView;
class TableRowView;
class TableCellView;

using OutlineItem = void*;

// An ordered set of row (or child) indexes.
using IndexSet = std::set<int>;

enum class TableViewAnimation : unsigned {
    None = 0,
    Fade = 1u << 0,
    Gap = 1u << 1,
    SlideUp = 1u << 4,
    SlideDown = 1u << 5,
    SlideLeft = 1u << 6,
    SlideRight = 1u << 7,
    EffectFade = Fade,
};
constexpr TableViewAnimation operator|(TableViewAnimation a, TableViewAnimation b)
{
    return TableViewAnimation(unsigned(a) | unsigned(b));
}

// One child as outlineViewChildrenOfItem answers it.
struct OutlineChildItem {
    OutlineItem item = nullptr;
    bool expandable = false;
};

class OutlineViewDataSource {
public:
    virtual ~OutlineViewDataSource() = default;
    virtual int outlineViewNumberOfChildrenOfItem(OutlineView* view, OutlineItem item) = 0;
    virtual OutlineItem outlineViewChildOfItem(OutlineView* view, int index, OutlineItem item) = 0;
    virtual bool outlineViewIsItemExpandable(OutlineView* view, OutlineItem item) = 0;
    // An item's children in order, each with whether it can expand, appended
    // to `children` (empty when called): what the outline asks of every level
    // it loads, in one call, so a data source holding the list reads it once
    // and can read its children ahead. Must answer as the three questions
    // above would, which the default asks.
    virtual void outlineViewChildrenOfItem(OutlineView* view, OutlineItem item, std::vector<OutlineChildItem>& children);
    // Roughly how many items the outline may come to show (0: unknown). A
    // reload sizes its item map for them at once instead of growing it, and
    // moving every item again, as the rows it restores open.
    virtual size_t outlineViewNumberOfItemsHint(OutlineView*) { return 0; }

    // ---- dragging (see "Dragging" at OutlineView) ----
    // What a dragged row puts on the drag's pasteboard; none (the default):
    // the row is not dragged. A drag starts only when one of its rows has a
    // writer.
    virtual std::optional<PasteboardItem> pasteboardWriterForItem(OutlineView*, OutlineItem /*item*/)
    {
        return std::nullopt;
    }
    // The operation (one DragOperation bit, or DragOperationNone) a drop at
    // the proposed place would perform. The proposal is a parent (nullptr:
    // the root) and a child index, -1 meaning onto the parent itself; the
    // answer may retarget it with OutlineView::setDropItem. The default
    // refuses every drop.
    virtual unsigned validateDrop(OutlineView*, DraggingInfo*, OutlineItem /*proposedItem*/,
                                  int /*proposedChildIndex*/)
    {
        return 0;
    }
    // Performs the drop at the place the last validation left; true when it
    // took the drop.
    virtual bool acceptDrop(OutlineView*, DraggingInfo*, OutlineItem /*item*/, int /*childIndex*/) { return false; }
};

// Every answer is optional; the defaults make a plain outline.
class OutlineViewDelegate {
public:
    virtual ~OutlineViewDelegate() = default;
    // The cell widget of an item's row (usually from makeViewWithIdentifier;
    // the delegate calls prepareForReuse on a view it gets back from there).
    // The default is none: the row shows no cell.
    virtual TableCellView* outlineViewViewForItem(OutlineView* view, OutlineItem item);
    // The row widget; the default (nullptr) makes the outline use a plain
    // TableRowView with identifier TableViewRowViewKey from its own queue.
    virtual TableRowView* outlineViewRowViewForItem(OutlineView* view, OutlineItem item);
    // The identifier of the cell outlineViewViewForItem will give the item,
    // when the delegate knows it without making the cell: a queued row view
    // still holding such a cell is handed out first, so a row view and its
    // cell come back together and nothing is reparented. The default (empty)
    // takes the row view queued last.
    virtual QString outlineViewCellIdentifierForItem(OutlineView*, OutlineItem) { return {}; }
    // After a row view was placed in the outline, and before it leaves (row is
    // -1 for the row view of a removed row).
    virtual void outlineViewDidAddRowView(OutlineView*, TableRowView*, int /*row*/) {}
    virtual void outlineViewDidRemoveRowView(OutlineView*, TableRowView*, int /*row*/) {}
    // The default is the view's rowHeight().
    virtual double outlineViewHeightOfRowByItem(OutlineView* view, OutlineItem item);
    virtual bool outlineViewShouldShowOutlineCellForItem(OutlineView*, OutlineItem) { return true; }
    // Group rows are drawn in the row view's group style.
    virtual bool outlineViewIsGroupItem(OutlineView*, OutlineItem) { return false; }

    // Selection: asked only for changes a person makes (click, keys, Select All).
    virtual bool outlineViewSelectionShouldChange(OutlineView*) { return true; }
    // The proposed indexes may be changed (the default keeps them).
    virtual IndexSet outlineViewSelectionIndexesForProposedSelection(OutlineView*, const IndexSet& proposed)
    {
        return proposed;
    }
    virtual bool outlineViewShouldSelectItem(OutlineView*, OutlineItem) { return true; }
    // While a mouse drag changes the selection, before it ends.
    virtual void outlineViewSelectionIsChanging(OutlineView*) {}
    virtual void outlineViewSelectionDidChange(OutlineView*) {}

    // Expansion. The item is never nullptr.
    virtual bool outlineViewShouldExpandItem(OutlineView*, OutlineItem) { return true; }
    virtual bool outlineViewShouldCollapseItem(OutlineView*, OutlineItem) { return true; }
    virtual void outlineViewItemWillExpand(OutlineView*, OutlineItem) {}
    virtual void outlineViewItemDidExpand(OutlineView*, OutlineItem) {}
    virtual void outlineViewItemWillCollapse(OutlineView*, OutlineItem) {}
    virtual void outlineViewItemDidCollapse(OutlineView*, OutlineItem) {}

    // Double click on a row (clickedRow() tells which).
    virtual void outlineViewDoubleClickedRow(OutlineView*, int /*row*/) {}
    // The accessible name of an item's row (empty: the outline asks the cell's
    // accessibleName()). Type select matches against it too.
    virtual QString outlineViewAccessibleTextForItem(OutlineView*, OutlineItem) { return {}; }
};

// A cell: the widget a row shows its item in. Subclasses lay out their own
// children. The outline sets objectValue before showing it and gives it the
// geometry of frameOfCellAtRow. A cell in a reuse queue is in no row
// (OutlineView::isViewFreeForReuse) and has been told so (cellDidLeaveRow).
class TableCellView : public QWidget {
    Q_OBJECT
public:
    explicit TableCellView(QWidget* parent = nullptr);
    QString identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }
    OutlineItem objectValue() const { return objectValue_; }
    virtual void setObjectValue(OutlineItem item) { objectValue_ = item; }
    // Called by the one who takes a reused cell out of a queue (the delegate).
    virtual void prepareForReuse() {}
    // The cell left its row for the reuse queue: let go of the row's object.
    virtual void cellDidLeaveRow() {}
    // The row showing the cell was selected or deselected (the row view's
    // isSelected tells which).
    virtual void rowSelectionDidChange() {}
    // The row's interior background changed: emphasised on a selected row of
    // the focused outline (TableRowView::interiorBackgroundIsEmphasized).
    virtual void setBackgroundStyle(bool emphasized)
    {
        emphasized_ = emphasized;
        update();
    }
    bool isBackgroundEmphasized() const { return emphasized_; }
    // The row view showing the cell, if any.
    TableRowView* enclosingRowView() const;

private:
    QString identifier_;
    OutlineItem objectValue_ = nullptr;
    bool emphasized_ = false;
};

// A row: paints the selection and hosts the disclosure button and the cell.
// Selection colours come from the palette: Highlight while emphasised (the
// outline has the focus in the active window), the inactive Highlight
// otherwise.
class TableRowView : public QWidget {
    Q_OBJECT
public:
    explicit TableRowView(QWidget* parent = nullptr);
    QString identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }
    // The outline the row is shown in (none while queued for reuse).
    OutlineView* outlineView() const { return outline_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    // Neighbours' selection, so that a run of selected rows draws as one shape.
    bool isPreviousRowSelected() const { return previousSelected_; }
    virtual void setPreviousRowSelected(bool selected);
    bool isNextRowSelected() const { return nextSelected_; }
    virtual void setNextRowSelected(bool selected);
    // Whether the outline has the keyboard focus in the active window
    // (selection drawn emphasised).
    bool isEmphasized() const { return emphasized_; }
    virtual void setEmphasized(bool emphasized);
    bool isGroupRowStyle() const { return groupRowStyle_; }
    void setGroupRowStyle(bool group)
    {
        groupRowStyle_ = group;
        update();
    }
    // Whether the cell is drawn as on an emphasised background (default:
    // selected and emphasised). The outline passes it to the cell.
    virtual bool interiorBackgroundIsEmphasized() const { return selected_ && emphasized_; }
    // The colour the selection is filled with.
    virtual QColor selectionColor() const;
    // The part of the row the selection covers (default: the whole row).
    virtual QRect emphasisRect() const { return rect(); }
    // The row background; invalid (the default) draws none.
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color)
    {
        backgroundColor_ = color;
        update();
    }
    // The cell in the only column, or none.
    TableCellView* cellView() const { return cell_; }
    // The disclosure button, when the row's item can expand (it is a child
    // widget of the row; hidden while the item cannot expand).
    QAbstractButton* disclosureButton() const { return disclosure_; }
    // Stacks `child` (a child widget of the row: the disclosure button, a
    // separator line) above the cell when it stands below it; else leaves
    // the order alone (restacking walks the siblings, and rows are reused
    // every scroll).
    void keepAboveCell(QWidget* child);
    // Called by the outline before it hands a queued row view of its own out
    // again (a delegate calls it on row views it takes from
    // makeViewWithIdentifier).
    virtual void prepareForReuse() {}

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void drawBackground(QPainter& painter, const QRect& rect);
    // Called only for a selected row.
    virtual void drawSelection(QPainter& painter, const QRect& rect);

private:
    friend class OutlineView;
    QString identifier_;
    OutlineView* outline_ = nullptr;
    TableCellView* cell_ = nullptr;
    QAbstractButton* disclosure_ = nullptr;
    QColor backgroundColor_;
    bool selected_ = false;
    bool previousSelected_ = false;
    bool nextSelected_ = false;
    bool emphasized_ = false;
    bool groupRowStyle_ = false;
};

// The outline's own disclosure button: a small triangle pointing right when
// collapsed and down when expanded (checked = expanded), in the palette's text
// colour.
class OutlineDisclosureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit OutlineDisclosureButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The identifier a delegate's row view is made with when it has no other.
inline const QString TableViewRowViewKey = QStringLiteral("NSTableViewRowViewKey");
// The identifier of the disclosure button views.
inline const QString OutlineViewDisclosureButtonKey = QStringLiteral("NSOutlineViewDisclosureButtonKey");

class OutlineView : public QAbstractScrollArea, public Responder {
    Q_OBJECT
public:
    explicit OutlineView(QWidget* parent = nullptr);
    ~OutlineView() override;

    OutlineViewDataSource* dataSource() const { return dataSource_; }
    // Setting a data source reloads, unless the caller reloads itself at
    // once (`reload` false): the rows of a reload that is replaced before
    // anything shows them would be laid out and measured for nothing.
    void setDataSource(OutlineViewDataSource* dataSource, bool reload = true);
    OutlineViewDelegate* delegate() const { return delegate_; }
    virtual void setDelegate(OutlineViewDelegate* delegate);

    // Structure. reloadData asks the data source for everything again; items
    // that are the same objects keep their expansion and selection.
    // reloadItem without children re-asks the item's expandability, height
    // and cell; with children (or for nullptr, the root) also its children,
    // keeping the expansion of children that are the same objects.
    virtual void reloadData();
    virtual void reloadItem(OutlineItem item, bool reloadChildren = false);
    int numberOfRows() const;
    OutlineItem itemAtRow(int row) const;  // nullptr outside the rows
    int rowForItem(OutlineItem item) const; // -1 when the item has no row
    // The parent of an item the outline knows (nullptr at the top and for
    // unknown items).
    OutlineItem parentForItem(OutlineItem item) const;
    int levelForItem(OutlineItem item) const; // 0 at the top; -1 when unknown
    int levelForRow(int row) const;           // -1 outside the rows
    int childIndexForItem(OutlineItem item) const; // -1 when unknown
    bool isExpandable(OutlineItem item) const;
    // The children whose rows follow a parent's (nullptr: the top level), as
    // the outline has them now; empty when the parent shows no children.
    std::vector<OutlineItem> visibleChildItemsOfItem(OutlineItem parent) const;
    // Changes whenever the rows change, or an item expands or collapses: a
    // caller that noted it knows the rows are as it saw them while it stays.
    unsigned long long rowsGeneration() const;

    // Batch updates: nestable; rows are re-laid out once, at the outermost end.
    // An unbalanced endUpdates is a programming error (asserted; ignored in
    // release builds).
    void beginUpdates();
    void endUpdates();
    bool isInBatchUpdate() const { return updateNesting_ > 0; }
    // Indexes as described at the top. Children of a parent that is collapsed
    // or not known are recorded without rows.
    void insertItems(const IndexSet& indexes, OutlineItem parent, TableViewAnimation animation = TableViewAnimation::None);
    void removeItems(const IndexSet& indexes, OutlineItem parent, TableViewAnimation animation = TableViewAnimation::None);
    // toIndex is the index among the new parent's children after the move.
    void moveItem(int fromIndex, OutlineItem oldParent, int toIndex, OutlineItem newParent);
    void noteHeightOfRowsWithIndexesChanged(const IndexSet& rows);
    // The heights of these rows are no longer known (they follow a width that
    // changed): each keeps its height until measured again; rows from the top
    // to the bottom of the view are measured at the next layout, the others
    // between events, as rows are when first shown.
    // `rows` in any order; a long outline passes many, so no set is built.
    void noteHeightOfRowsNeedMeasuring(const std::vector<int>& rows);
    // The same for every row.
    void noteHeightOfAllRowsNeedMeasuring();
    // The number of top-level items changed at the end (a table's shortcut):
    // re-asks the root's children.
    void noteNumberOfRowsChanged();
    bool animationsEnabled() const { return animationsEnabled_; }
    void setAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }
    // Row animations last this long (ms).
    static constexpr int AnimationDuration = 150;
    bool isAnimating() const;
    // Ends running animations at once, with every row where it belongs.
    void finishAnimations();

    // Expansion. Expanding asks the data source for the children again.
    // expandItem(nullptr, true) expands everything; collapseItem(nullptr, true)
    // collapses everything.
    bool isItemExpanded(OutlineItem item) const;
    void expandItem(OutlineItem item, bool expandChildren = false);
    void collapseItem(OutlineItem item, bool collapseChildren = false);
    // A saved expansion put back in one walk over the rows below `item`
    // (nullptr: the top level), parents before their children: `answer` is
    // given each level's children as the outline has them (with whether each
    // can expand) and says of each whether it ends expanded or collapsed, or
    // stays as it is with everything below it. The walk goes on into the
    // children that end expanded, and only into those. Each expansion and
    // collapse is what expandItem or collapseItem would do (the delegate is
    // told the same), inside one batch of updates: the rows are laid out once.
    enum class RestoredExpansion : unsigned char { Unchanged, Collapsed, Expanded };
    using RestoredExpansionAnswer = std::function<void(OutlineItem parent, std::span<const OutlineChildItem> children,
                                                       std::span<RestoredExpansion> answers)>;
    void restoreExpansionBelowItem(OutlineItem item, const RestoredExpansionAnswer& answer);

    // Selection.
    IndexSet selectedRowIndexes() const;
    int selectedRow() const; // the last selected row, -1 for none
    int numberOfSelectedRows() const;
    bool isRowSelected(int row) const;
    void selectRowIndexes(const IndexSet& rows, bool byExtendingSelection);
    void deselectRow(int row);
    void selectAll();
    void deselectAll();
    bool allowsMultipleSelection() const { return allowsMultiple_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultiple_ = allows; }
    bool allowsEmptySelection() const { return allowsEmpty_; }
    void setAllowsEmptySelection(bool allows) { allowsEmpty_ = allows; }
    // The row of the click being handled (mouse down to double click), else -1.
    int clickedRow() const { return clickedRow_; }
    // Typing a row's first letters selects it (off by default).
    bool allowsTypeSelect() const { return allowsTypeSelect_; }
    virtual void setAllowsTypeSelect(bool allows) { allowsTypeSelect_ = allows; }

    // Geometry, in the coordinates of the document (row 0 at y = 0).
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double indentationPerLevel() const { return indentationPerLevel_; }
    void setIndentationPerLevel(double indentation);
    QRect rectOfRow(int row) const; // empty outside the rows
    int rowAtPoint(const QPoint& documentPoint) const;               // -1 outside the rows
    std::pair<int, int> rowsInRect(const QRect& documentRect) const; // first row, count
    QRect visibleRect() const; // the part of the document in view
    void scrollRowToVisible(int row);
    void scrollToPoint(const QPoint& documentPoint);
    // Whether the person is dragging a scroller.
    bool isLiveScrolling() const { return liveScrolling_; }
    // The frame of a row's cell and of its disclosure button, in the row's
    // coordinates. Defaults: the cell starts one indentation per level plus
    // one right of the row's left edge; the button is centred in the
    // indentation before it.
    virtual QRect frameOfCellAtRow(int row) const;
    virtual QRect frameOfOutlineCellAtRow(int row) const;
    // The width of frameOfCellAtRow without laying out any row: what a row is
    // measured at, asked while rows are going in and out (0: no such row).
    virtual int widthOfCellAtRow(int row) const;

    // Views.
    // A view from the reuse queue of `identifier`, else none (the caller makes
    // one); for OutlineViewDisclosureButtonKey a queued or a new disclosure
    // button (makeDisclosureButton). Nothing is reset on a reused view.
    virtual QWidget* makeViewWithIdentifier(const QString& identifier, QObject* owner);
    // Whether a cell is free for reuse: in no row (waiting in an outline's
    // reuse queue, or never placed). A queued cell waits, hidden, in the row
    // view that showed it (which waits too) and comes back to that row view
    // first; others wait in a hidden holder of the outline. Either way they
    // stay in the outline's window, so reuse rarely reparents a cell and
    // never walks the window's focus chain.
    static bool isViewFreeForReuse(const QWidget* view);
    // The disclosure button the rows get; a subclass makes its own class. The
    // outline wires its click to expansion.
    virtual QAbstractButton* makeDisclosureButton();
    // A row's cell / row view. With makeIfNecessary a row outside the view
    // gets one made (it stays until the next layout takes it away).
    TableCellView* viewAtRow(int row, bool makeIfNecessary);
    TableRowView* rowViewAtRow(int row, bool makeIfNecessary);
    // The row view an item's row has now, if any (rowViewAtRow of its row,
    // without finding the row: cheap while a batch expands many rows).
    TableRowView* rowViewForItem(OutlineItem item) const;
    // The row a row view shows, -1 for none.
    int rowForView(const QWidget* view) const;
    // The rows that have views now, in row order.
    void enumerateAvailableRowViews(const std::function<void(TableRowView*, int row)>& block) const;
    // The accessible name of a row (the delegate's text, else the cell's accessibleName).
    QString accessibleTextForRow(int row) const;

    // Responder.
    bool acceptsFirstResponder() const override { return true; }
    bool validateUserInterfaceItem(UserInterfaceItem* item) override;
    QString responderName() const override { return QStringLiteral("OutlineView"); }

signals:
    void selectionIsChanging();
    void selectionDidChange();
    void itemDidExpand(void* item);
    void itemDidCollapse(void* item);


public:
    // ---- Dragging -------------------------------------------------------
    // (Frameworks/PlatformUI/OutlineViewDragging.cpp)
    //
    // As a drag source: a left press on a row (without Shift) that moves the
    // platform's drag distance starts a drag when the data source writes a
    // pasteboard item for at least one dragged row. The dragged rows are the
    // selected rows when they include the pressed row, else that row alone.
    // The drag carries one item per row (the first one also as plain MIME
    // types, for other programs), a snapshot of the rows as its image, and
    // draggingSourceOperationMaskForContext(OutsideApplication) as its Qt
    // actions; drops inside this program see the WithinApplication mask.
    // Hooks, in order: beginDraggingSession (may refuse), then
    // draggingSessionWillBegin, the drag (the drag performer), then
    // draggingSessionEnded with the operation performed.
    //
    // As a drag destination: drags entering the viewport are validated by
    // the data source at the place under the pointer (above, onto or below a
    // row; below the last row is the end of the top level), accepted with
    // the operation it answers and dropped through acceptDrop. Near the top
    // or bottom edge the outline scrolls while the drag stays there. The
    // outline draws a plain drop highlight of its own unless its feedback
    // style is None (subclasses that draw their own indicator).
    enum class DraggingContext { WithinApplication, OutsideApplication };
    enum class DraggingDestinationFeedbackStyle { None, Regular };

    // The operations offered: within the application copy, link, generic,
    // move and delete (55); outside it copy, link and generic (7): Qt has no
    // delete that the other side could carry out.
    virtual unsigned draggingSourceOperationMaskForContext(DraggingContext context) const;
    // Whether the rows may be dragged at all (default: yes).
    virtual bool canDragRowsWithIndexes(const IndexSet& rows, const QPoint& viewportPoint);
    // Builds the drag of `rows` (pressed at viewportPoint) and runs it; false
    // when nothing was written and no drag ran. A subclass notes that a drag
    // starts while the mouse is down, then calls this.
    virtual bool beginDraggingSession(const IndexSet& rows, const QPoint& viewportPoint);
    // Just before the drag runs: the point is in global (screen) coordinates.
    virtual void draggingSessionWillBegin(const QPoint& screenPoint);
    // After the drag: the operation the destination performed (a
    // DragOperation bit; DragOperationNone when it was refused or cancelled).
    virtual void draggingSessionEnded(const QPoint& screenPoint, unsigned operation);
    // The rows of the drag in progress from this outline (empty otherwise),
    // and the row it started from (-1 when none).
    IndexSet draggedRowIndexes() const;
    int draggingStartRow() const;

    // Runs a built QDrag and answers the Qt action performed. The default
    // calls QDrag::exec, which is modal; tests replace it (and may send drop
    // events from inside, as the platform's drag loop would). An empty
    // performer restores the default.
    using DragPerformer = std::function<Qt::DropAction(QDrag* drag, Qt::DropActions supported,
                                                       Qt::DropAction defaultAction)>;
    static void setDragPerformer(DragPerformer performer);

    DraggingDestinationFeedbackStyle draggingDestinationFeedbackStyle() const;
    void setDraggingDestinationFeedbackStyle(DraggingDestinationFeedbackStyle style);
    // Retargets the drop being validated (the data source calls it from
    // validateDrop); item nullptr is the root, childIndex -1 onto the item.
    virtual void setDropItem(OutlineItem item, int childIndex);
    OutlineItem dropItem() const;
    int dropChildIndex() const;
    // The place a drop at a viewport point proposes, before the data source
    // retargets it: {parent, child index}, index -1 onto the parent.
    std::pair<OutlineItem, int> proposedDropLocationAtPoint(const QPoint& viewportPoint) const;
    // The dragging info of the drag over the outline now (none outside a drag).
    DraggingInfo* currentDraggingInfo() const;
    // Height of the band at the top and bottom edges that scrolls during a drag.
    static constexpr int DragAutoscrollMargin = 16;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A drag entered the viewport / the drag left it or was dropped (the
    // dragging info is still set during both).
    virtual void draggingEntered(DraggingInfo* info);
    virtual void draggingExited(DraggingInfo* info);

private:
    friend class DraggingInfo;
    struct DraggingState;
    struct DraggingStateDeleter {
        void operator()(DraggingState* state) const;
    };
    DraggingState& draggingState() const;
    void setUpDragging();
    // From mousePressEvent: the modifiers of the press (Shift extends the
    // selection instead of dragging).
    void notePressForDrag(Qt::KeyboardModifiers modifiers);
    // From mouseMoveEvent once the press moved the drag distance: true when
    // the pressed row starts a drag (the mouse tracking then ends).
    bool wantsDragFromRow(int row, const QPoint& pressViewportPoint);
    void startDragFromRow(int row, const QPoint& pressViewportPoint);
    unsigned validateDropEvent(QDropEvent* event);
    void autoscrollForDrag();
    void updateDropHighlight();
    mutable std::unique_ptr<DraggingState, DraggingStateDeleter> dragging_;
    // ---- end of Dragging ----

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Hooks for subclasses (the application's outline); the base tells the
    // delegate. didRemoveRowView runs while the cell is still in the row.
    virtual void didAddRowView(TableRowView* rowView, int row);
    virtual void didRemoveRowView(TableRowView* rowView, int row);

private:
    // The viewport counts as opaque while its base is.
    void updateViewportOpacity();
    friend class OutlineViewAccessible;
    struct Private;
    std::unique_ptr<Private> d_;
    OutlineViewDataSource* dataSource_ = nullptr;
    OutlineViewDelegate* delegate_ = nullptr;
    double rowHeight_ = 24;
    double indentationPerLevel_ = 16;
    int clickedRow_ = -1;
    long updateNesting_ = 0;
    bool allowsMultiple_ = true;
    bool allowsEmpty_ = true;
    bool animationsEnabled_ = true;
    bool allowsTypeSelect_ = false;
    bool liveScrolling_ = false;
};

} // namespace platform
