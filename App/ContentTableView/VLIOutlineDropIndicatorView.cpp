/*
 * Works out where a pending drop would land and paints it over the outline's rows. setDropItem
 * stores the target and asks for a repaint; paintEvent then has currentGeometry turn that target
 * into rectangles and fills them. The geometry is computed from the outline's rows at each call
 * and not kept, so a paint after rows have moved uses their new places. The drop item is held
 * without owning it, and lastDropItem decides at each use whether it still exists.
 */
#include "App/ContentTableView/VLIOutlineDropIndicatorView.h"

#include "App/Theme/VLIAppearance.h"
#include "BKDataTypes/BKTreeController.h"
#include "BKDataTypes/BKTreeNode.h"

#include <QPainter>
#include <QPainterPath>

namespace velloc {

namespace {

// The last row under an item as the outline shows it now (the item itself
// when it shows no children): where a line after its children belongs.
BKTreeNode* lastShownDescendant(const VLIOutlineView& outline, BKTreeNode* item)
{
    // Goes down through the last visible child at each level until an item shows none. With A
    // showing B and C, and C showing D, the answer for A is D; for a collapsed A it is A itself.
    BKTreeNode* last = item;
    std::vector<platform::OutlineItem> children = outline.visibleChildItemsOfItem(VLIOutlineView::itemForNode(item));
    while (!children.empty()) {
        last = VLIOutlineView::nodeForItem(children.back());
        children = outline.visibleChildItemsOfItem(children.back());
    }
    return last;
}

} // namespace

VLIOutlineDropIndicatorView::VLIOutlineDropIndicatorView(VLIOutlineView& outlineView)
    : VLIOutlineOverlayView(outlineView)
{
    setObjectName(QStringLiteral("VLIOutlineDropIndicatorView"));
}

void VLIOutlineDropIndicatorView::setDropItem(BKTreeNode* item, qint64 childIndex, bool drawChildIndicator)
{
    // A node that no shared pointer owns yields an empty weak pointer here, which is why the raw
    // pointer is stored beside it.
    lastDropItem_ = item ? item->weak_from_this() : std::weak_ptr<BKTreeNode>();
    lastDropItemRaw_ = item;
    lastDropChildIndex_ = childIndex;
    shouldDrawChildIndicator_ = drawChildIndicator;
    update();
}

void VLIOutlineDropIndicatorView::clear() { setDropItem(nullptr, -1, false); }

BKTreeNode* VLIOutlineDropIndicatorView::lastDropItem() const
{
    // Held weakly: a root node is not owned through shared pointers, so the
    // raw pointer stands for it while the outline's tree still has it.
    if (std::shared_ptr<BKTreeNode> node = lastDropItem_.lock())
        return node.get();
    // The raw pointer is only compared with the tree's current root, so a node freed meanwhile is
    // not dereferenced.
    if (lastDropItemRaw_ && outlineView() && outlineView()->controller()) {
        if (BKTreeController* tree = outlineView()->controller()->treeController())
            if (tree->rootNode() == lastDropItemRaw_)
                return lastDropItemRaw_;
    }
    return nullptr;
}

void VLIOutlineDropIndicatorView::setAppearanceVariant(const QString& variant)
{
    if (variant == appearanceVariant_)
        return;
    appearanceVariant_ = variant;
    update();
}

void VLIOutlineDropIndicatorView::setTintColor(const QColor& color)
{
    tintColor_ = color;
    update();
}

QColor VLIOutlineDropIndicatorView::strokeColor() const
{
    // The Active group is named explicitly, so the fallback colour does not change when the window
    // loses focus.
    return tintColor_.isValid() ? tintColor_ : palette().color(QPalette::Active, QPalette::Highlight);
}

QColor VLIOutlineDropIndicatorView::fillColor() const
{
    QColor color = strokeColor();
    color.setAlphaF(0.25f);
    return color;
}

VLIOutlineDropIndicatorView::Geometry VLIOutlineDropIndicatorView::currentGeometry() const
{
    // All three rectangles start out null, and they stay so when there is no outline or the drop
    // item is gone.
    Geometry geometry;
    VLIOutlineView* outline = outlineView();
    BKTreeNode* item = lastDropItem();
    if (!outline || !item)
        return geometry;
    BKTreeController* tree = outline->controller() ? outline->controller()->treeController() : nullptr;
    BKTreeNode* root = tree ? tree->rootNode() : nullptr;
    const VLIAppearance* appearance = VLIAppearance::appearance();
    const double thickness = appearance->VLIContentDropIndicatorThickness();
    const double markerHeight = appearance->VLIContentDropIndicatorMarkerHeight();
    const int rowCount = outline->numberOfRows();

    // The insertion line, below the row it follows.
    if (!(lastDropChildIndex_ == -1 && !shouldDrawChildIndicator_)) {
        // The line follows a reference row. Index 0 puts it right below the item; index k puts it
        // below everything shown under child k - 1; -1 or the child count puts it after all
        // children. With 3 children, index 2 asks for child 1 and its last shown descendant, while
        // index 3 takes the end case.
        const qint64 count = item->countOfChildNodes();
        BKTreeNode* reference = nullptr;
        if (lastDropChildIndex_ != -1 && lastDropChildIndex_ != count) {
            if (lastDropChildIndex_ == 0) {
                reference = item;
            } else if (outline->dataSource()) {
                // The data source is asked with a null parent for the root's children, as the root
                // is not an item of the outline.
                platform::OutlineItem parentItem = item == root ? nullptr : VLIOutlineView::itemForNode(item);
                if (BKTreeNode* before = VLIOutlineView::nodeForItem(outline->dataSource()->outlineViewChildOfItem(
                        outline, int(lastDropChildIndex_ - 1), parentItem)))
                    reference = lastShownDescendant(*outline, before);
            }
        } else if (item == root) {
            // At the end of the root the last row of the whole outline is the reference, however
            // deep that row lies.
            reference = rowCount > 0 ? VLIOutlineView::nodeForItem(outline->itemAtRow(rowCount - 1)) : nullptr;
        } else {
            reference = lastShownDescendant(*outline, item);
        }
        // A missing reference, the root or an item without a row gives -1, and the line then goes
        // to the top edge of row 0.
        int row = reference && reference != root ? outline->rowForItem(VLIOutlineView::itemForNode(reference)) : -1;
        bool topEdge = false;
        if (row < 0) {
            row = 0;
            topEdge = true;
        }
        if (platform::TableCellView* cell = outline->viewAtRow(row, false)) {
            // Two mappings are needed: from the cell to the viewport, then from the viewport to
            // this overlay, in whose coordinates painting happens.
            const QRect cellRect(cell->mapTo(outline->viewport(), QPoint(0, 0)), cell->size());
            const QRect mine(mapFrom(outline->viewport(), cellRect.topLeft()), cellRect.size());
            // The outline has no space between rows: the line sits on the edge.
            const double y = topEdge ? mine.top() : mine.top() + mine.height();
            // The first dragged node stands for the whole drag when the indentation is asked; it
            // is null when nothing is being dragged.
            BKTreeNode* anyDragged = nullptr;
            const std::vector<BKTreeNode*> dragged = BKTreeNode::draggingNodes();
            if (!dragged.empty())
                anyDragged = dragged.front();
            const double x = outline->dropIndicatorIndentationForItem(anyDragged, item);
            // The line is centred on the row edge and runs to the right side, with a width of 0 if
            // the indentation lies beyond it. For y = 40, a thickness of 2 and a marker height of
            // 4, the line covers 39 to 41 and the marker 36 to 44.
            geometry.line = QRectF(x, y - thickness / 2, std::max(0.0, width() - x), thickness);
            geometry.marker = QRectF(x, y - markerHeight, thickness, 2 * markerHeight);
        }
    }

    // The highlight of the row the drop goes into.
    if (item != root) {
        // This depends on the item alone, not on the child index, so a drop between an item's
        // children gives both the line and the parent's highlight.
        const int row = outline->rowForItem(VLIOutlineView::itemForNode(item));
        if (row >= 0) {
            if (platform::TableRowView* rowView = outline->rowViewAtRow(row, false)) {
                const QRect emphasis = rowView->emphasisRect();
                QRectF rect(mapFrom(outline->viewport(), rowView->mapTo(outline->viewport(), emphasis.topLeft())),
                            emphasis.size());
                // setTop moves the top edge and leaves the bottom, and setHeight below moves the
                // bottom. When the outline has a single row both apply: 30 high with a thickness
                // of 2 becomes 28, then 26.
                if (row == 0)
                    rect.setTop(rect.top() + thickness);
                if (row == rowCount - 1)
                    rect.setHeight(rect.height() - thickness);
                geometry.highlight = rect;
            }
        }
    }
    return geometry;
}

void VLIOutlineDropIndicatorView::paintEvent(QPaintEvent*)
{
    if (!outlineView())
        return;
    const Geometry geometry = currentGeometry();
    // A QRectF is null only when width and height are both 0, so a line squeezed to no width still
    // counts and its marker is painted.
    if (geometry.line.isNull() && geometry.highlight.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!geometry.line.isNull()) {
        painter.fillRect(geometry.line, strokeColor());
        painter.fillRect(geometry.marker, strokeColor());
    }
    if (!geometry.highlight.isNull()) {
        const double radius = VLIAppearance::appearance()->VLIContentDropIndicatorCornerRadius();
        QPainterPath path;
        path.addRoundedRect(geometry.highlight, radius, radius);
        painter.fillPath(path, fillColor());
    }
}

} // namespace velloc
