// Row heights of the outline view controller, measured with one prototype
// cell per cell identifier (or, for a row in view whose cell class allows
// it, with the cell that shows it), and the answers the controller gives its
// cells about editing and selection.

#include "App/ContentTableView/VLIOutlineViewController.h"

#include "BKDataTypes/BKTreeNode.h"
#include "TesselBase/TBAssertions.h"

#include <QLayout>
#include <QWindow>

namespace velloc {

using platform::IndexSet;
using platform::OutlineItem;

namespace {

// The width a prototype is laid out at (its class measures any width after).
constexpr int PrototypeLayoutWidth = 640;

} // namespace

// ---- heights ----

double VLIOutlineViewController::outlineViewHeightOfRowByItem(platform::OutlineView* view, OutlineItem item)
{
    if (view != outlineView_ || !item)
        return view ? view->rowHeight() : 0;
    return heightOfRowForItem(VLIOutlineView::nodeForItem(item));
}

double VLIOutlineViewController::heightOfRowForItem(BKTreeNode* item)
{
    // A row in view is measured by the cell that shows it (filled now if its
    // fill is due, which then is not done again before the paint) rather
    // than by a prototype bound to the same object only to read a height.
    if (TableCellView* shown = cellMeasuringItsOwnRow(item)) {
        const VLIOutlineLayoutContext context = layoutContextForCell(shown, item);
        // The row's selection as the cell has it, and no open note (measuring
        // one loads the note view the row shows).
        if (context.isRowSelected == shown->isRowSelected()->value()
            && context.isRowSinglySelected == shown->isRowSinglySelected()->value() && !context.isNoteExpanded
            && !context.isNoteAutoExpanded)
            return shown->heightOfCellInOutlineView(outlineView_, item->modelObject(), context);
    }
    TableCellView* prototype = prototypeLayoutCellForItem(item);
    if (!prototype) {
        TB_NOTREACHED(QStringLiteral("No prototype cell for identifier \"%1\"").arg(cellIdentifierForItem(item)));
        return outlineView_->defaultRowHeight();
    }
    platform::KeyValueObservable* object = item->modelObject();
    if (TableCellView::isDeletedOrInvalidatedObject(item->transitivelyRepresentedObject()))
        return outlineView_->defaultRowHeight();
    return prototype->heightOfCellInOutlineView(outlineView_, object, layoutContextForCell(prototype, item));
}

TableCellView* VLIOutlineViewController::cellMeasuringItsOwnRow(BKTreeNode* item) const
{
    if (!item || !outlineView_)
        return nullptr;
    platform::TableRowView* rowView = outlineView_->rowViewForItem(item);
    auto* cell = rowView ? qobject_cast<TableCellView*>(rowView->cellView()) : nullptr;
    // A field being edited shows what is typed, not the stored value the row is measured by.
    if (!cell || cell->node() != item || cell->isPrototypic() || !cell->canMeasureItsOwnRow() || cell->isEditingInCell()
        || TableCellView::isDeletedOrInvalidatedObject(item->transitivelyRepresentedObject()))
        return nullptr;
    return cell;
}

TableCellView* VLIOutlineViewController::prototypeLayoutCellForItem(BKTreeNode* item)
{
    if (!outlineView_ || !item)
        return nullptr;
    return prototypeLayoutCellWithIdentifier(cellIdentifierForItem(item));
}

TableCellView* VLIOutlineViewController::prototypeLayoutCellWithIdentifier(const QString& identifier)
{
    if (!outlineView_ || identifier.isEmpty())
        return nullptr;
    if (TableCellView* cached = prototypeLayoutCells_.value(identifier)) {
        cached->prepareForReuse();
        return cached;
    }
    QWidget* view = outlineView_->instantiateNewCellViewWithIdentifier(identifier, lifetime());
    auto* cell = qobject_cast<TableCellView*>(view);
    if (!cell) {
        delete view;
        return nullptr;
    }
    cell->setPrototypic(true);
    cell->setDelegate(this);
    cell->performOneTimeSetupForDisplayInOutlineView(outlineView_);
    cell->updateDisplayForCurrentContentSizeCategory();
    updateLayoutForPrototypeCell(cell);
    prototypeLayoutCells_.insert(identifier, cell);
    return cell;
}

void VLIOutlineViewController::updateLayoutForPrototypeCell(TableCellView* cell)
{
    if (!cell)
        return;
    const int fittingHeight = cell->sizeHint().height();
    if (fittingHeight <= 0) {
        qWarning().noquote() << QStringLiteral("Cannot ensure layout for prototype cell %1 which has not fittingSize.")
                                    .arg(QString::fromLatin1(cell->metaObject()->className()));
        return;
    }
    // Laid out once at a fixed size, off screen; the size is let go again
    // so the class measures each row at its own width.
    cell->setFixedSize(PrototypeLayoutWidth, fittingHeight);
    if (QLayout* layout = cell->layout())
        layout->activate();
    cell->setMinimumSize(0, 0);
    cell->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void VLIOutlineViewController::dropPrototypeLayoutCells()
{
    const QHash<QString, TableCellView*> cells = std::exchange(prototypeLayoutCells_, {});
    for (TableCellView* cell : cells) {
        cell->invalidate();
        delete cell;
    }
}

VLIOutlineLayoutContext VLIOutlineViewController::layoutContextForCell(TableCellView*, BKTreeNode* item)
{
    VLIOutlineLayoutContext context;
    if (!outlineView_ || !item)
        return context;
    context.row = outlineView_->rowForItem(item);
    QWidget* window = outlineView_->window();
    context.backingScaleFactor = window && window->windowHandle() ? window->devicePixelRatioF() : 1.0;
    context.indentation = outlineView_->indentationForItem(item, nullptr);
    context.availableWidth = outlineView_->viewport()->width() - context.indentation;
    // A row is measured at the width its cell will have (the outline's frame
    // of the cell, with its margins), so it wraps where the cell wraps. Only
    // the width is asked: the rows' offsets may be mid-change here.
    if (context.row >= 0)
        if (const int width = outlineView_->widthOfCellAtRow(int(context.row)); width > 0)
            context.availableWidth = width;
    return context;
}

VLIOutlineLayoutContext VLIOutlineViewController::layoutContextForCellView(TableCellView* cell)
{
    return layoutContextForCell(cell, cell ? cell->node() : nullptr);
}

// ---- answers to cells ----

namespace {

bool cellHasRow(TableCellView* cell, VLIOutlineView* outlineView, int* outRow)
{
    if (!cell || !outlineView || !cell->node() || !cell->node()->inTree())
        return false;
    *outRow = outlineView->rowForItem(cell->node());
    return *outRow >= 0;
}

} // namespace

void VLIOutlineViewController::cellViewDidMakeTextFieldFirstResponder(TableCellView* cell, QWidget*)
{
    int row = -1;
    if (!cellHasRow(cell, outlineView_, &row)) {
        // Editing a row's object that is not in the tree comes with editing in place.
        return;
    }
    selectNode(cell->node());
    setEditingNode(cell->node());
    if (treeController_)
        treeController_->objectDidBeginEditing(cell->node()->representedObject());
}

void VLIOutlineViewController::cellViewDidMakeStyledTextViewFirstResponder(TableCellView* cell, QWidget*)
{
    int row = -1;
    if (!cellHasRow(cell, outlineView_, &row))
        return;
    selectNode(cell->node());
    setEditingNode(cell->node());
    if (treeController_)
        treeController_->objectDidBeginEditing(cell->node()->representedObject());
}

void VLIOutlineViewController::cellViewDidMakeTagViewFirstResponder(TableCellView* cell, QWidget*)
{
    int row = -1;
    if (!cellHasRow(cell, outlineView_, &row))
        return;
    selectNode(cell->node());
    setEditingNode(cell->node());
}

void VLIOutlineViewController::cellViewDidMakeAccessoryButtonFirstResponder(TableCellView* cell, QAbstractButton*)
{
    int row = -1;
    if (!cellHasRow(cell, outlineView_, &row))
        return;
    selectNode(cell->node());
    setEditingNode(cell->node());
}

void VLIOutlineViewController::cellViewTagViewDidResignFirstResponder(TableCellView*, QWidget*)
{
    setEditingNode(nullptr);
}

void VLIOutlineViewController::cellViewAccessoryButtonResignedFirstResponder(TableCellView*, QAbstractButton*)
{
    setEditingNode(nullptr);
}

void VLIOutlineViewController::cellViewDidEndEditingInTextField(TableCellView* cell, QWidget*)
{
    endEditingForCellView(cell);
}

void VLIOutlineViewController::endEditingForCellView(TableCellView* cell)
{
    if (cell && cell->node() && cell->node() == editingNode_.get() && treeController_)
        treeController_->objectDidEndEditing(cell->node()->representedObject());
}

void VLIOutlineViewController::cellViewClickedAccessoryButton(TableCellView*, QAbstractButton*)
{
    // The note's disclosure button comes with the inline note of the action
    // cells, whose controller toggles the note (toggleNodeNote); any other
    // button is the subclass's.
    TB_NOTREACHED(QStringLiteral("An accessory button the base outline controller does not handle"));
}

bool VLIOutlineViewController::cellViewShouldStyleForSelection(TableCellView* cell)
{
    int row = -1;
    return cellHasRow(cell, outlineView_, &row) && outlineView_->isRowSelected(row);
}

void VLIOutlineViewController::cellViewWantsSelection(TableCellView* cell, bool toggle, bool extend)
{
    int row = -1;
    if (!cellHasRow(cell, outlineView_, &row))
        return;
    IndexSet rows = outlineView_->selectedRowIndexes();
    if (toggle) {
        if (rows.contains(row))
            rows.erase(row);
        else
            rows.insert(row);
    } else if (extend && !rows.empty()) {
        const int selected = outlineView_->selectedRow();
        rows.clear();
        for (int r = std::min(selected, row); r <= std::max(selected, row); ++r)
            rows.insert(r);
    } else {
        rows = {row};
    }
    outlineView_->selectRowIndexes(rows, false);
}

} // namespace velloc
