// The outline's side of copying, pasting and dragging: writing rows to a
// pasteboard, adding and replacing rows from one, and, as the outline's drop
// target, turning a drag position into a place in the tree, saying which
// operation a drop would perform and performing it. What goes on a
// pasteboard, what can be read back and which drops are allowed are the
// tree controller's; this file decides where a drag points and what the
// person sees when it fails.

#include "App/ContentTableView/VLIOutlineViewController.h"

#include "App/ContentTableView/TreeControllerPlatformPasting.h"
#include "App/ContentTableView/VLIPasteboardSupport.h"
#include "App/Controller.h"
#include "App/Document.h"
#include "App/Tr.h"
#include "BKDataTypes/BKPasteboard.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PropertyList.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Dragging.h"
#include "PlatformUI/Pasteboard.h"
#include "PlatformUI/Window.h"
#include "PlatformUI/WindowController.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Pasteboard/VLMPasteboardTypes.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QDebug>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace velloc {

namespace {

// Each paste and drop is an undo step of its own, never merged into the
// previous one; where the saver may not break coalescing now, it says so
// instead of failing.
void breakUndoCoalescingIfPossible(const VLIOutlineViewController& c)
{
    // Each link from outline to document may be missing: no outline, no window, no window
    // controller, or a document of another class. In those cases nothing happens and the caller
    // goes on with its edit.
    platform::Window* window = c.outlineView() ? platform::Window::windowForWidget(c.outlineView()) : nullptr;
    platform::WindowController* windowController = window ? window->windowController() : nullptr;
    if (auto* document = windowController ? dynamic_cast<Document*>(windowController->document()) : nullptr)
        document->breakUndoCoalescingIfPossibleForWindowController(windowController);
}

// An absent list and an empty one come out the same, so callers can test just for empty. The
// result is a copy of the list.
std::vector<BKTreeNode*> nodesOrEmpty(const std::optional<std::vector<BKTreeNode*>>& nodes)
{
    return nodes ? *nodes : std::vector<BKTreeNode*>();
}

// The viewport point of a drag in the outline's document coordinates.
QPointF documentPoint(const VLIOutlineView& view, const QPoint& viewportPoint)
{
    // Row rectangles are in document coordinates while a drag reports viewport ones, so the scroll
    // offset is added. Scrolled down by 300, a viewport point of (40, 25) becomes (40, 325).
    return QPointF(viewportPoint + view.visibleRect().topLeft());
}

// Pastes at the location as one undo step of its own (styles discarded),
// shows the reason when nothing came, and selects and reveals the new rows.
bool pasteAtLocation(VLIOutlineViewController& c, const BKPasteboard& pasteboard, const BKTreeNodeInsertionLocation& location)
{
    VLMTreeController* tree = c.treeController();
    if (!tree)
        return false;
    // Must come before the edit, or the paste could be merged into the undo step that came before
    // it.
    breakUndoCoalescingIfPossible(c);
    platform::Error error;
    // There is no drag behind a paste, hence the null dragging info. The true discards styles;
    // insertNodesFromDragOperation passes false at the same place.
    const std::optional<std::vector<platform::KeyValueObservable*>> objects
        = tree->pasteFromPasteboard(pasteboard, nullptr, location, true, &error);
    // No result and an empty result both count as a failure. A missing or cancelled error would
    // leave nothing to show, so it is replaced before it is presented.
    if (!objects || objects->empty()) {
        // Said, not only beeped: the person learns why nothing came.
        if (error.isNull() || error.isUserCancelled())
            BKSetPasteboardError(&error, BKErrorNothingToPaste);
        c.presentCommandError(error);
        return false;
    }
    // The edit has told the outline its changes already; the tree arranges
    // what it queued, then the rows follow at once.
    tree->arrangeTree();
    // New rows under a collapsed parent would have no visible row to select or scroll to, so the
    // parent is opened first. The root has no row of its own to open, and a location on the parent
    // itself leaves it as it is.
    BKTreeNode* parent = location.parentNode();
    if (parent && !BKTreeNodeInsertionLocationIsOnParent(location) && !parent->isRootNode() && !c.isNodeExpanded(parent))
        c.performWithoutAnimation([&] { c.setNodeExpanded(parent, true); });
    // The paste returns model objects, but selection works on nodes, so the nodes are looked up
    // under the parent. This has to follow arrangeTree, which brings the queued changes into the
    // tree.
    const std::vector<BKTreeNode*> nodes = parent ? tree->childNodesForObjects(*objects, parent) : std::vector<BKTreeNode*>();
    // Selecting and scrolling below depend on rows being current, so the rows are updated before
    // either.
    c.updateRowsIfNeeded();
    if (!nodes.empty())
        tree->setSelectedNodes(nodes);
    if (c.outlineView())
        c.outlineView()->scrollSelectedRowsToVisible();
    // The result tells whether objects were pasted. It is true even when no node was found for
    // them and the selection stayed as it was.
    return true;
}

} // namespace

// ---- writing rows ----

std::optional<platform::PasteboardItem> VLIOutlineViewController::pasteboardWriterForItem(platform::OutlineView* view,
                                                                                          platform::OutlineItem item)
{
    BKTreeNode* node = nodeForItem(item);
    if (!view || view != outlineView_.data() || !treeController_ || !node || node->isRootNode())
        return std::nullopt;
    // The types are asked for this one node, even when the drag turns out to cover the whole
    // selection.
    const QStringList types = treeController_->writablePasteboardTypesForNodes({node});
    // What is being typed is in the model before it is written.
    pushPartialEditsForSaving();

    // Dragging a selected row drags the whole selection; dragging an unselected row drags that row
    // alone. With rows 2, 3 and 5 selected, the call for row 3 gets all three nodes and first is
    // false, while row 2 gets first as true. Row 7, not selected, gets just itself and first as
    // true.
    std::vector<BKTreeNode*> dragged{node};
    bool first = true;
    const int row = outlineView_->rowForItem(item);
    if (row >= 0 && outlineView_->selectedRowIndexes().contains(row)) {
        dragged = sortedSelectedNodes();
        first = !dragged.empty() && dragged.front() == node;
        if (dragged.empty())
            dragged = {node};
    }
    // With no writable types the tree is not asked, and the item starts out empty; the identifier
    // list below can still be added to it.
    std::optional<platform::PasteboardItem> written;
    if (!types.isEmpty())
        written = treeController_->pasteboardItemForNode(node, dragged, first, types, nullptr);
    platform::PasteboardItem result = written.value_or(platform::PasteboardItem());

    // Built from every dragged node, not just the one being written, so each item of a multi-row
    // drag carries the list for the whole drag. Nodes that do not stand for a TDOObject, or whose
    // object has an empty identifier, are left out.
    QStringList identifiers;
    for (BKTreeNode* draggedNode : dragged)
        if (auto* object = dynamic_cast<TDOObject*>(draggedNode->transitivelyRepresentedObject()))
            if (!object->persistentIdentifier().isEmpty())
                identifiers.append(object->persistentIdentifier());
    platform::Error error;
    // A failure here is logged and not shown: the drag can still go ahead with whatever the tree
    // wrote above.
    if (std::optional<QByteArray> archive = platform::PropertyList::write(identifiers, platform::PropertyListFormat::Binary, &error))
        result.setData(*archive, DraggedTasksPboardType);
    else
        qWarning().noquote() << QStringLiteral("error: %1").arg(error.localizedDescription());
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

bool VLIOutlineViewController::copySelectedRowsToPasteboard(platform::Pasteboard& pasteboard, platform::Error* outError)
{
    if (!treeController_)
        return BKSetPasteboardError(outError, BKErrorCannotWriteToPasteboard);
    // Text still being typed must reach the model first, or the copy would hold the older value.
    pushPartialEditsForSaving();
    BKPasteboardWithPlatformPasteboard wrapped(pasteboard);
    return copyNodesToPasteboard(*treeController_, sortedSelectedNodes(), wrapped, {}, outError);
}

void VLIOutlineViewController::copy(QObject*)
{
    // The command is validated here as well as wherever it was offered, so a call made when
    // copying is not possible beeps and leaves the pasteboard alone.
    if (!validateAction(QStringLiteral("copy:"))) {
        platform::Application::beep();
        return;
    }
    platform::Error error;
    if (!copySelectedRowsToPasteboard(platform::Pasteboard::general(), &error))
        presentCommandError(error);
}

void VLIOutlineViewController::cut(QObject*)
{
    if (!validateAction(QStringLiteral("cut:"))) {
        platform::Application::beep();
        return;
    }
    platform::Error error;
    // The deletion depends on this succeeding. If the copy fails, the cut stops with the rows
    // still in place, since deleting them would leave them nowhere but in the undo history.
    if (!copySelectedRowsToPasteboard(platform::Pasteboard::general(), &error)) {
        presentCommandError(error);
        return;
    }
    // Copying changes nothing, so the deletion is the gesture's one undo step.
    breakUndoCoalescingIfPossible(*this);
    deleteSelectedNodesForward(false);
}

void VLIOutlineViewController::paste(QObject*)
{
    if (!validateAction(QStringLiteral("paste:"))) {
        platform::Application::beep();
        return;
    }
    // The result can be ignored, because addItemsFromPasteboard beeps or presents the error itself
    // when a paste brings nothing.
    addItemsFromPasteboard(outlineView_, platform::Pasteboard::general());
}

// Compares type names and reads no data, so it is cheap enough for validation but does not promise
// success: a paste can still fail once the contents are read.
bool VLIOutlineViewController::canPasteFromPasteboard(platform::Pasteboard& pasteboard)
{
    if (!treeController_)
        return false;
    const QStringList accepted = treeController_->acceptedPasteboardTypes();
    return !accepted.isEmpty() && !pasteboard.availableTypeFromArray(accepted).isEmpty();
}

// Duplicating writes and reads back one type, VLMPasteboardItemsType. The tree must therefore
// accept it and the selected nodes must be able to write it; either one alone is not enough.
bool VLIOutlineViewController::canDuplicateSelectedRows()
{
    if (!treeController_ || !treeController_->acceptedPasteboardTypes().contains(VLMPasteboardItemsType))
        return false;
    return treeController_->writablePasteboardTypesForNodes(sortedSelectedNodes()).contains(VLMPasteboardItemsType);
}

void VLIOutlineViewController::outlineViewDuplicate(VLIOutlineView* outlineView, QObject*)
{
    if (!outlineView || outlineView != outlineView_.data() || !treeController_)
        return;
    if (!validateAction(QStringLiteral("duplicate:"))) {
        platform::Application::beep();
        return;
    }
    // Through a pasteboard of our own: the clipboard keeps what it holds.
    const std::unique_ptr<platform::Pasteboard> pasteboard = platform::Pasteboard::withUniqueName();
    BKPasteboardWithPlatformPasteboard wrapped(*pasteboard);
    platform::Error error;
    // Restricted to the one type that canDuplicateSelectedRows checks for, where an ordinary copy
    // passes an empty list of types.
    if (!copyNodesToPasteboard(*treeController_, sortedSelectedNodes(), wrapped, {VLMPasteboardItemsType}, &error)) {
        presentCommandError(error);
        return;
    }
    platform::UndoManager* undo = editingContext_ ? editingContext_->undoManager() : nullptr;
    // Coalescing is broken before the group opens, so the group starts as a fresh step and does
    // not join the previous edit.
    breakUndoCoalescingIfPossible(*this);
    if (undo)
        undo->beginUndoGrouping();
    // Below the last selected row, among its siblings.
    std::vector<BKTreeNode*> selected = sortedSelectedNodes();
    // Nodes are put in tree order so that the last top node is the lowest one. With a row A, its
    // child A1 and A's later sibling B selected, the top nodes are A and B and the copies go after
    // B. With only A and A1 selected they go after A, not inside it.
    std::sort(selected.begin(), selected.end(), &BKTreeNode::precedesInTreeOrder);
    const std::vector<BKTreeNode*> top = BKTreeNode::topNodesForNodes(selected);
    const BKTreeNodeInsertionLocation location
        = top.empty() ? BKTreeNodeInsertionLocation() : BKTreeNodeInsertionLocationAfterNode(top.back());
    // An empty selection gives no location, and the paste is then skipped.
    const bool pasted = !BKTreeNodeInsertionLocationIsNone(location) && pasteAtLocation(*this, wrapped, location);
    // The group is closed whether or not the paste worked, as an open group would swallow later
    // edits. It is named only when something was pasted.
    if (undo) {
        if (pasted)
            undo->setActionName(Tr::tr("Duplicate"));
        undo->endUndoGrouping();
    }
}

// ---- pasting ----

bool VLIOutlineViewController::addItemsFromPasteboard(platform::OutlineView* view, platform::Pasteboard& pasteboard)
{
    if (!view || view != outlineView_.data() || !treeController_)
        return false;
    BKPasteboardWithPlatformPasteboard wrapped(pasteboard);
    // The tree chooses the place from both the contents and the selection. The same wrapper is
    // used again below, so what it noted while being read, such as exceeded limits, is still there
    // to ask about.
    const BKTreeNodeInsertionLocation location = treeController_->insertionLocationForPaste(wrapped, sortedSelectedNodes());
    if (BKTreeNodeInsertionLocationIsNone(location)) {
        // Having no place to paste has two outcomes: contents over the limits are explained to the
        // person, and anything else gets a beep.
        if (wrapped.exceededLimits()) {
            platform::Error error;
            BKSetPasteboardError(&error, BKErrorPasteboardDataUnreadable);
            presentCommandError(error);
        } else {
            platform::Application::beep();
        }
        return false;
    }
    return pasteAtLocation(*this, wrapped, location);
}

bool VLIOutlineViewController::replaceSelectedItemsFromPasteboard(platform::OutlineView* view, platform::Pasteboard& pasteboard)
{
    if (!view || view != outlineView_.data() || !treeController_)
        return false;
    // With nothing selected there is nothing to replace, so the command becomes a plain paste.
    if (outlineView_->selectedRowIndexes().empty())
        return addItemsFromPasteboard(view, pasteboard);
    BKPasteboardWithPlatformPasteboard wrapped(pasteboard);
    breakUndoCoalescingIfPossible(*this);
    platform::Error error;
    if (!treeController_->replaceSelectedItemsFromPasteboard(wrapped, &error)) {
        if (error.isNull())
            platform::Application::beep();
        else
            presentCommandError(error);
        return false;
    }
    // The edit has told the outline its changes already; the tree arranges
    // what it queued, then the rows follow at once.
    treeController_->arrangeTree();
    updateRowsIfNeeded();
    outlineView_->scrollSelectedRowsToVisible();
    return true;
}

// ---- where a drag points ----

namespace {

// The local files a drag carries (none for rows or text).
QStringList droppedFilePaths(const BKDraggingInfo* info)
{
    // A drag that carries nodes is a row drag even if it also offers addresses, so it yields no
    // files here and cannot be mistaken for an attachment.
    BKPasteboard* pasteboard = info ? info->draggingPasteboard() : nullptr;
    if (!pasteboard || !nodesOrEmpty(DraggingNodesFromDraggingInfo(info)).empty())
        return {};
    // A file manager's drag is a URI list (RFC 2483), read as addresses.
    QStringList paths;
    // The file type is only a fallback, read when the general address type holds no data.
    QByteArray list = pasteboard->dataForType(platform::PasteboardTypeURL);
    if (list.isEmpty())
        list = pasteboard->dataForType(platform::PasteboardTypeFileURL);
    // URI lists end their lines with CR LF, so splitting on LF leaves a CR that trimming removes.
    // A list with a line starting with '#', one percent-encoded local file and one web address
    // yields a single decoded path.
    for (const QByteArray& line : list.split('\n')) {
        const QByteArray entry = line.trimmed();
        if (entry.isEmpty() || entry.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(entry);
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

// The pair gives the heights of two bands from the top of the row: first the part that means above
// it, then the part that means onto it. {0, height} makes the whole row an onto target; {0, 0} has
// no onto band, and dragLocationForRequestedRow then splits the row at its middle.
std::pair<double, double> VLIOutlineViewController::dropExtentForRow(int row, double height,
                                                                    const BKDraggingInfo* info) const
{
    // Files go onto a row that takes them anywhere over it; everything else
    // drops between rows.
    if (outlineView_ && !droppedFilePaths(info).isEmpty()
        && outlineView_->acceptsDroppedFilesOnItem(nodeForItem(outlineView_->itemAtRow(row))))
        return {0, height};
    return {0, 0};
}

// The same for every row. It is added to a row's indentation to give the x the dragged image must
// pass to drop inside that row.
double VLIOutlineViewController::dropIndentForParentRow(int) const
{
    return contentLeftIndentSpacing();
}

// A point above the first row or below the last is pulled to that row. With ten rows of height 20
// starting at 0, y = 250 gives row 9. The result is -1 when there are no rows or the point is
// level with the rows but on none of them.
int VLIOutlineViewController::dropRowFromDropPoint(const QPointF& point) const
{
    if (!outlineView_)
        return -1;
    const int count = outlineView_->numberOfRows();
    if (count == 0)
        return -1;
    const int row = outlineView_->rowAtPoint(point.toPoint());
    if (row >= 0)
        return row;
    if (point.y() <= outlineView_->rectOfRow(0).top())
        return 0;
    const QRect last = outlineView_->rectOfRow(count - 1);
    if (point.y() >= last.top() + last.height())
        return count - 1;
    return -1;
}

// The mouse height picks a row or a gap between rows; the left edge of the dragged image picks the
// depth within that gap. The result is only a proposal, which dropLocationForDrag hands to the
// tree for the final word.
BKTreeNodeInsertionLocation VLIOutlineViewController::dragLocationForRequestedRow(int row, const BKDraggingInfo* info,
                                                                                  const QPointF& mouse,
                                                                                  double draggedImageX)
{
    if (!outlineView_ || !treeController_)
        return {};
    VLIOutlineView& view = *outlineView_;
    BKTreeNode* root = rootNode();
    const int count = view.numberOfRows();
    if (row < 0) {
        // An empty outline can only take a drop as the root's first child. Otherwise a negative
        // row is treated as the last one.
        if (count == 0)
            return BKTreeNodeInsertionLocationMakeAtIndex(root, 0);
        row = count - 1;
    }
    const QRect rect = view.rectOfRow(row);
    const double y0 = rect.top();
    const double h = rect.height();
    const auto [e, b] = dropExtentForRow(row, h, info);
    BKTreeNode* node = nodeForItem(view.itemAtRow(row));
    if (!node)
        return {};
    const std::vector<BKTreeNode*> dragging = nodesOrEmpty(DraggingNodesFromDraggingInfo(info));

    enum class Zone { Above, On, Below } zone;
    const double y = mouse.y();
    // Without an onto band the halves decide. For a row from 100 to 120, y = 109 means above and y
    // = 110 means below.
    if (b <= 0) {
        zone = y < y0 + h / 2 ? Zone::Above : Zone::Below;
    } else if (y <= y0 + e) {
        // At the edge of a row that takes files, the gap is used only if the tree would allow a
        // drop there; otherwise the edge counts as onto the row. The lower edge works the same
        // way.
        zone = BKTreeNodeInsertionLocationIsNone(treeController_->insertionLocationForProposedLocation(
                   BKTreeNodeInsertionLocationOfNode(node), dragging, info))
            ? Zone::On
            : Zone::Above;
    } else if (y < y0 + e + b) {
        zone = Zone::On;
    } else {
        zone = BKTreeNodeInsertionLocationIsNone(treeController_->insertionLocationForProposedLocation(
                   BKTreeNodeInsertionLocationAfterNode(node), dragging, info))
            ? Zone::On
            : Zone::Below;
    }
    if (zone == Zone::On)
        return BKTreeNodeInsertionLocationMakeOnParent(node);

    // The gap between an upper and a lower row.
    const int upper = zone == Zone::Above ? row - 1 : row;
    const int lower = upper + 1;
    if (upper < 0)
        return BKTreeNodeInsertionLocationMakeAtIndex(root, 0);
    // The row of the lower row's parent, or -1 when the lower row is at top level or there is no
    // lower row. It is the outermost level that still lies in this gap.
    int parentRow = -1;
    if (lower < count)
        if (platform::OutlineItem parent = view.parentForItem(view.itemAtRow(lower)))
            parentRow = view.rowForItem(parent);
    // The children of a collapsed item are not visible, so an index among them would mean nothing
    // to the person; the drop goes to the end instead.
    const auto atEndOrIndex = [&](BKTreeNode* target, qsizetype index) {
        platform::OutlineItem item = VLIOutlineView::itemForNode(target);
        if (view.isExpandable(item) && !view.isItemExpanded(item))
            return BKTreeNodeInsertionLocationMakeAtIndex(target, target->countOfChildNodes());
        return BKTreeNodeInsertionLocationMakeAtIndex(target, index);
    };

    if (parentRow == upper) {
        // The lower row is the first shown child of the upper one.
        BKTreeNode* target = nodeForItem(view.itemAtRow(b > h / 2 ? row : upper));
        // An open row takes the drop as its first child, which is where the gap is drawn;
        // otherwise it goes after the existing children.
        platform::OutlineItem item = target;
        if (view.isExpandable(item) && view.isItemExpanded(item))
            return BKTreeNodeInsertionLocationMakeAtIndex(target, 0);
        return BKTreeNodeInsertionLocationMakeAtIndex(target, target->countOfChildNodes());
    }

    // Otherwise the dragged image's left edge picks the level.
    int candidate = upper;
    // Climbs from the upper row until the image is far enough right. Take A, its only child A1,
    // that one's only child A1a, then B, with the gap above B, indentations 0, 16 and 32 and a
    // spacing of 4. An image at x = 50 lands in A1a at index 0, x = 25 in A1 at 1, x = 10 in A at
    // 1, and x = 2 in the root, just after A.
    qsizetype index = 0;
    while (true) {
        if (candidate < 0)
            return BKTreeNodeInsertionLocationMakeAtIndex(root, index);
        if (draggedImageX > view.indentationForRow(candidate) + dropIndentForParentRow(candidate))
            break;
        BKTreeNode* candidateNode = nodeForItem(view.itemAtRow(candidate));
        // One past the row being left, so that the drop comes directly after that branch in the
        // next level out.
        index = candidateNode ? candidateNode->indexInParent() + 1 : 0;
        platform::OutlineItem parent = view.parentForItem(view.itemAtRow(candidate));
        candidate = parent ? view.rowForItem(parent) : -1;
        // Going further out than the lower row's parent would put the drop somewhere other than
        // this gap. If the lower row were a second child of A, the climb would end in A however
        // far left the image is.
        if (candidate == parentRow)
            break;
    }
    if (candidate < 0)
        return BKTreeNodeInsertionLocationMakeAtIndex(root, index);
    return atEndOrIndex(nodeForItem(view.itemAtRow(candidate)), index);
}

unsigned VLIOutlineViewController::dragOperationForLocation(const BKTreeNodeInsertionLocation& location,
                                                            const std::vector<BKTreeNode*>& draggingNodes,
                                                            const BKDraggingInfo* info)
{
    if (!treeController_)
        return BKDragOperationNone;
    // The info is dereferenced only after droppedFilePaths has found a path, which it cannot do
    // for a null info.
    if (draggingNodes.empty() && BKTreeNodeInsertionLocationIsOnParent(location)) {
        // Dropped onto a row: files become attachments of its note, where
        // the row takes them; nothing else is taken there.
        if (outlineView_ && outlineView_->acceptsDroppedFilesOnItem(location.parentNode())
            && !droppedFilePaths(info).isEmpty())
            return info->draggingSourceOperationMask();
        return BKDragOperationNone;
    }
    return treeController_->dragOperationForLocation(location, draggingNodes, info);
}

bool VLIOutlineViewController::isDragFromSameDatabase(const BKDraggingInfo* info) const
{
    // A drag whose source is not one of these outlines, such as one from another application, has
    // no source outline here and counts as a different database.
    QObject* source = info ? info->draggingSource() : nullptr;
    auto* sourceOutline = qobject_cast<VLIOutlineView*>(source);
    if (!sourceOutline || !sourceOutline->controller() || !treeController_)
        return false;
    auto* sourceTree = dynamic_cast<VLMTreeController*>(sourceOutline->controller()->treeController());
    if (!sourceTree)
        return false;
    // Two outlines may edit one store through separate contexts, so the stores are compared when
    // both have one. Otherwise only sharing the same editing context counts.
    if (sourceTree->localDataStore() && treeController_->localDataStore())
        return sourceTree->localDataStore() == treeController_->localDataStore();
    return sourceTree->editingContext() == treeController_->editingContext();
}

unsigned VLIOutlineViewController::draggingOperationToPerform(const BKDraggingInfo* info,
                                                              const BKTreeNodeInsertionLocation& location)
{
    // The tree's rules give the allowed operations first; the controller then chooses among them,
    // using the database check as one of its inputs.
    const unsigned allowed = dragOperationForLocation(location, nodesOrEmpty(DraggingNodesFromDraggingInfo(info)), info);
    return Controller::draggingOperationToPerform(info, allowed, location,
                                                  [this](const BKDraggingInfo* drag) { return isDragFromSameDatabase(drag); });
}

// ---- validating and taking drops ----

namespace {

// Used both while the drag hovers and when it is released, so the same position leads to the same
// place in each. An empty location means the drop is refused.
BKTreeNodeInsertionLocation dropLocationForDrag(VLIOutlineViewController& c, platform::DraggingInfo* info,
                                                       const BKDraggingInfo* wrapped)
{
    VLIOutlineView* view = c.outlineView();
    if (!view || !c.treeController())
        return {};
    const QPointF mouse = documentPoint(*view, info->draggingLocation());
    const double imageX = documentPoint(*view, info->draggedImageLocation()).x();
    const int row = c.dropRowFromDropPoint(mouse);
    const BKTreeNodeInsertionLocation proposed = c.dragLocationForRequestedRow(row, wrapped, mouse, imageX);
    if (BKTreeNodeInsertionLocationIsNone(proposed))
        return {};
    // The tree may return another place than the one proposed, or none, so callers must use this
    // result and not the proposal.
    return c.treeController()->insertionLocationForProposedLocation(
        proposed, nodesOrEmpty(DraggingNodesFromDraggingInfo(wrapped)), wrapped);
}

} // namespace

unsigned VLIOutlineViewController::validateDrop(platform::OutlineView* view, platform::DraggingInfo* info,
                                                platform::OutlineItem proposedItem, int proposedChildIndex)
{
    if (!view || view != outlineView_.data() || !info || !treeController_)
        return BKDragOperationNone;
    const std::unique_ptr<BKDraggingInfo> wrapped = VLIWrapDraggingInfo(info);
    const BKTreeNodeInsertionLocation location = dropLocationForDrag(*this, info, wrapped.get());
    if (BKTreeNodeInsertionLocationIsNone(location)) {
        // Clears the drop mark, so that a place shown earlier in the drag does not stay visible
        // when this one is refused.
        outlineView_->setDropItem(nullptr, -1);
        return BKDragOperationNone;
    }
    BKTreeNode* parent = location.parentNode();
    // The outline knows the root as a null item, and a child index of -1 means onto the item
    // instead of between its children.
    platform::OutlineItem item = parent && !parent->isRootNode() ? VLIOutlineView::itemForNode(parent) : nullptr;
    const int childIndex = BKTreeNodeInsertionLocationIsOnParent(location)
        ? -1
        : int(BKTreeNodeInsertionLocationGetChildIndex(location));
    if (item != proposedItem || childIndex != proposedChildIndex)
        outlineView_->setDropItem(item, childIndex);
    return draggingOperationToPerform(wrapped.get(), location);
}

bool VLIOutlineViewController::acceptDrop(platform::OutlineView* view, platform::DraggingInfo* info,
                                          platform::OutlineItem, int childIndex)
{
    if (!view || view != outlineView_.data() || !info || !treeController_)
        return false;
    const std::unique_ptr<BKDraggingInfo> wrapped = VLIWrapDraggingInfo(info);
    // Worked out again from the drag and not taken from the item passed in, which this method
    // ignores.
    const BKTreeNodeInsertionLocation location = dropLocationForDrag(*this, info, wrapped.get());
    if (!BKTreeNodeInsertionLocationCurrentlyValid(location))
        return false;
    breakUndoCoalescingIfPossible(*this);
    const unsigned sourceMask = wrapped->draggingSourceOperationMask();
    const unsigned operation = draggingOperationToPerform(wrapped.get(), location);
    const bool nodeDrag = IsNodeDrag(wrapped.get());
    bool succeeded = false;
    // An index of -1 with no nodes in the drag is a drop onto a row, which attaches files. Nodes
    // dropped with -1 still go through the move and copy branches.
    if (childIndex != -1 || nodeDrag) {
        // Tested before copying, so a mask holding both move and copy moves. A drag without nodes
        // has nothing to move and is inserted from its pasteboard. With no operation at all,
        // nothing is done and the drop reports failure.
        if (operation & (BKDragOperationGeneric | BKDragOperationMove)) {
            const std::vector<BKTreeNode*> top = nodesOrEmpty(TopDraggingNodesFromDraggingInfo(wrapped.get()));
            if (!top.empty())
                succeeded = moveDraggedNodes(top, location, sourceMask);
            else
                succeeded = insertNodesFromDragOperation(wrapped.get(), location);
        } else if (operation & (BKDragOperationCopy | BKDragOperationLink)) {
            succeeded = insertNodesFromDragOperation(wrapped.get(), location);
        }
        flushQueuedNotifications();
    } else {
        succeeded = attachFromDrag(wrapped.get(), location.parentNode(), operation);
    }
    return succeeded;
}

bool VLIOutlineViewController::moveDraggedNodes(const std::vector<BKTreeNode*>& topNodes,
                                                const BKTreeNodeInsertionLocation& location, unsigned sourceMask)
{
    // Rows of another outline on this database are the tree's to move too
    // (by their objects).
    const std::vector<BKTreeNode*>& nodes = topNodes;
    platform::Error error;

    // A move that fails part-way is put back: the drop changes all or nothing.
    platform::UndoManager* undo = editingContext_ ? editingContext_->undoManager() : nullptr;
    // Records whether the move touched the model. Undoing after a move that failed before changing
    // anything would take back the person's previous edit.
    bool changed = false;
    platform::ObservationToken changes = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextObjectsDidChangeNotification, editingContext_,
        [&changed](const platform::Notification&) { changed = true; });
    if (undo)
        undo->beginUndoGrouping();
    // Set for the length of moveNodes only and cleared straight after, on success and failure
    // alike, so that a later move does not see this drag's mask.
    treeController_->setDraggingSourceOperationMaskForCurrentMove(sourceMask);
    const bool moved = treeController_->moveNodes(nodes, location, &error);
    treeController_->setDraggingSourceOperationMaskForCurrentMove(0);
    // Changes still pending must be processed while the undo group is open and the observer is
    // listening; later they would be missed by both.
    if (!moved && editingContext_)
        editingContext_->processPendingChanges();
    if (undo)
        undo->endUndoGrouping();
    // Stops the observer before the undo below, whose own changes are of no interest, and before
    // the local flag it refers to goes away.
    changes.reset();
    if (moved)
        return true;
    if (changed && undo && undo->canUndo()) {
        // Undo runs only with no group open, or with just the automatic one for the current event.
        // A deeper level means a caller's group is still open, and undoing then could not be
        // limited to this move, so it is logged instead.
        if (undo->groupingLevel() == 0 || (undo->groupingLevel() == 1 && undo->groupsByEvent()))
            undo->undo();
        else
            qWarning() << "A failed move could not be put back: an undo group is still open";
    }
    if (error.isNull())
        BKSetError(&error, BKErrorCannotPerformEdit);
    presentCommandError(error);
    return false;
}

bool VLIOutlineViewController::insertNodesFromDragOperation(const BKDraggingInfo* info,
                                                            const BKTreeNodeInsertionLocation& location)
{
    BKPasteboard* pasteboard = info ? info->draggingPasteboard() : nullptr;
    if (!treeController_ || !pasteboard)
        return false;
    platform::Error error;
    // Unlike pasteAtLocation, this passes the drag along and keeps styles, and it leaves the
    // selection and scroll position alone.
    const std::optional<std::vector<platform::KeyValueObservable*>> objects
        = treeController_->pasteFromPasteboard(*pasteboard, info, location, false, &error);
    if (!objects || objects->empty()) {
        if (error.isNull() || error.isUserCancelled())
            BKSetPasteboardError(&error, BKErrorNothingToPaste);
        presentCommandError(error);
        return false;
    }
    return true;
}

bool VLIOutlineViewController::attachFromDrag(const BKDraggingInfo* info, BKTreeNode* node, unsigned)
{
    if (!outlineView_ || !outlineView_->acceptsDroppedFilesOnItem(node))
        return false;
    // Read again from the drag at release, since nothing is kept from the hovering phase. An empty
    // list ends the drop without a message.
    const QStringList paths = droppedFilePaths(info);
    if (paths.isEmpty())
        return false;
    platform::Error error;
    if (outlineView_->attachDroppedFilesToItem(node, paths, &error))
        return true;
    // A failure that gives no error stays silent; the drop is simply reported as not taken.
    if (!error.isNull())
        presentCommandError(error);
    return false;
}

} // namespace velloc
