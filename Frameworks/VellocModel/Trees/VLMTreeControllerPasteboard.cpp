// Copying, pasting and dropping database objects in the model's trees: rows
// are written as our items document (everything they hold), TaskPaper text,
// links and HTML; pastes read our items, the application's foreign formats or
// plain text, and go where the row under the location keeps its children.

#include "VellocModel/Trees/VLMTreeController.h"

#include "BKDataTypes/BKErrors.h"
#include "BKDataTypes/BKPasteboard.h"
#include "Platform/PasteboardItem.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Pasteboard/VLMObjectLinks.h"
#include "VellocModel/Pasteboard/VLMPasteboardTypes.h"
#include "VellocModel/Pasteboard/VLMTaskPaperReader.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/Trees/VLMTaskPaperWriter.h"
#include "VellocModel/VLMTr.h"

#include <QUrl>
#include <algorithm>

namespace {
// Turns tree rows into pasteboard items and pasteboard data back into model objects, and decides
// where a paste or drop may land. Writing looks up each row's object through copyableObjectOfNode,
// and the first item carries all the rows together. Reading brings whichever type was offered into
// one VLMPastedItems, finds the target for the location, and only then inserts. Pastes and drops
// both ask pasteboardInsertionTargetForLocation, so the checks made during a drag and the
// insertion itself use the same container rules. One ForeignConverter, held in a function static,
// serves every controller in the process.
struct ForeignConverter {
    QStringList types;
    VLMTreeController::ForeignPasteboardConverter converter;
};
ForeignConverter& foreignConverter()
{
    static ForeignConverter converter;
    return converter;
}

const BKTreeNode* nearestModelParent(const BKTreeNode* node)
{
    // Group rows hold no children of their own in the model, so the container is looked for above
    // them. Null comes back for a null node or when only groups lie above.
    while (node && node->isGroupNode())
        node = node->parentNode();
    return node;
}

// The database object a row stands for, when it is one we copy.
TDOObject* copyableObjectOfNode(const BKTreeNode* node)
{
    TDOObject* object = VLMTreeController::modelObjectOfNode(node);
    // An object can be deleted while its row still stands in the tree, so a row alone does not
    // prove there is something to copy.
    if (!object || object->hasBeenDeletedOrInvalidated())
        return nullptr;
    if (dynamic_cast<VLMTask*>(object) || dynamic_cast<VLMProjectInfo*>(object) || dynamic_cast<VLMFolder*>(object)
        || dynamic_cast<VLMContext*>(object))
        return object;
    return nullptr;
}

std::optional<VLMPastedItemKind> kindOfObject(TDOObject* object)
{
    // A project can arrive as its root task or as its VLMProjectInfo; both give Project. A null
    // object fails every cast and gives nullopt, so callers can pass the result of
    // copyableObjectOfNode unchecked.
    if (auto* task = dynamic_cast<VLMTask*>(object))
        return task->isProjectRoot() ? VLMPastedItemKind::Project : VLMPastedItemKind::Action;
    if (dynamic_cast<VLMProjectInfo*>(object))
        return VLMPastedItemKind::Project;
    if (dynamic_cast<VLMFolder*>(object))
        return VLMPastedItemKind::Folder;
    if (dynamic_cast<VLMContext*>(object))
        return VLMPastedItemKind::Tag;
    return std::nullopt;
}

QString nameOfObject(TDOObject* object)
{
    // A project's name is kept on its task, so the task is asked instead. If the info has no task,
    // the next cast yields null and the name is empty.
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        object = project->task();
    auto* named = dynamic_cast<VLMNamedObject*>(object);
    return named ? named->name() : QString();
}

QString noteOfObject(TDOObject* object)
{
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        object = project->task();
    auto* named = dynamic_cast<VLMNamedObject*>(object);
    return named ? named->note() : QString();
}

// The rows written for a copy: this tree's nodes, the top ones, in tree order.
std::vector<BKTreeNode*> topNodesToWrite(BKTreeNode* node, const std::vector<BKTreeNode*>& allSelectedNodes)
{
    std::vector<BKTreeNode*> nodes;
    // Rows of other trees are dropped here: precedesInTreeOrder below needs nodes that share one
    // tree.
    for (BKTreeNode* selected : allSelectedNodes)
        if (selected && selected->inTree() && selected->controller() == node->controller() && copyableObjectOfNode(selected))
            nodes.push_back(selected);
    // The row being written may not be part of the selection; it is added so that a copy always
    // includes it.
    if (std::find(nodes.begin(), nodes.end(), node) == nodes.end())
        nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end(), &BKTreeNode::precedesInTreeOrder);
    return BKTreeNode::topNodesForNodes(nodes);
}

// Writes one row and, recursively, the rows under it. A row without a copyable object, such as a
// group, gets no list item, but its children are still written as a nested list.
void appendHTML(BKTreeNode* node, QString& html, int depth)
{
    TDOObject* object = copyableObjectOfNode(node);
    if (object) {
        html += QStringLiteral("<li>") + nameOfObject(object).toHtmlEscaped();
        // The note is escaped before its newlines become line breaks; the other way round the
        // breaks themselves would be escaped and show as text.
        if (const QString note = noteOfObject(object); !note.isEmpty())
            html += QStringLiteral("<div>") + note.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
                + QStringLiteral("</div>");
    }
    std::vector<BKTreeNode*> children;
    // The top rows start at depth 0, so a row at depth 200 is still written but its children are
    // not.
    if (depth < 200) // far below any real outline; keeps a damaged tree from recursing without end
        for (BKTreeNode* child : node->childNodes())
            children.push_back(child);
    if (!children.empty()) {
        html += QStringLiteral("<ul>");
        for (BKTreeNode* child : children)
            appendHTML(child, html, depth + 1);
        html += QStringLiteral("</ul>");
    }
    // The item is closed after the children's list, which keeps the nested list inside the item it
    // belongs to.
    if (object)
        html += QStringLiteral("</li>");
}

std::optional<VLMPastedItems> pastedItemsFromItem(const platform::PasteboardItem& item, platform::Error* outError)
{
    // Our own format wins over text when an item has both, and a failure to decode it is final:
    // the text is not tried instead.
    if (item.types().contains(VLMPasteboardItemsType))
        return VLMPasteboardItems::decode(item.dataForType(VLMPasteboardItemsType), outError);
    if (item.types().contains(platform::PasteboardTypeString))
        return VLMTaskPaperReader::read(item.stringForType(platform::PasteboardTypeString), outError);
    BKSetPasteboardError(outError, BKErrorPasteboardDataUnreadable);
    return std::nullopt;
}
} // namespace

// ---- the application's foreign formats ----

void VLMTreeController::setForeignPasteboardConverter(const QStringList& types, ForeignPasteboardConverter converter)
{
    // Without a converter the types are dropped too, so foreignPasteboardTypes never offers a
    // format nobody can read. The braces evaluate left to right, so converter is tested before it
    // is moved from.
    foreignConverter() = {converter ? types : QStringList(), std::move(converter)};
}

QStringList VLMTreeController::foreignPasteboardTypes()
{
    return foreignConverter().types;
}

// ---- writing ----

QStringList VLMTreeController::writablePasteboardTypes() const
{
    // Each type listed here has its own branch in pasteboardItemForNode; a new type needs one as
    // well, or it is accepted and then left without data.
    return {VLMPasteboardItemsType, platform::PasteboardTypeString, platform::PasteboardTypeURL, platform::PasteboardTypeHTML};
}

bool VLMTreeController::canCopyNodeToPasteboard(const BKTreeNode* node, const QString& type) const
{
    if (!BKTreeController::canCopyNodeToPasteboard(node, type))
        return false;
    TDOObject* object = copyableObjectOfNode(node);
    if (!object)
        return false;
    // Links ask more than the other types: an object can be copied as text or items and still have
    // no link.
    if (type == platform::PasteboardTypeURL)
        return VLMObjectIsLinkable(object);
    return true;
}

std::optional<platform::PasteboardItem> VLMTreeController::pasteboardItemForNode(BKTreeNode* node,
                                                                                 const std::vector<BKTreeNode*>& allSelectedNodes,
                                                                                 bool isFirstPasteboardItem,
                                                                                 const QStringList& types,
                                                                                 platform::Error* outError)
{
    // Keeps the requested types this row can supply, each once and in the order asked. The call
    // fails only when none is left.
    QStringList wanted;
    for (const QString& type : types)
        if (!wanted.contains(type) && canCopyNodeToPasteboard(node, type))
            wanted.append(type);
    if (wanted.isEmpty()) {
        BKSetPasteboardError(outError, BKErrorCannotWriteToPasteboard);
        return std::nullopt;
    }
    platform::PasteboardItem item;
    // What stands for all the rows at once goes in the first item only, so a
    // reader of every item gets each row once.
    if (isFirstPasteboardItem) {
        // With rows A, B and C selected, the first item holds the items document, text and HTML
        // for all three plus A's link; the items for B and C hold only their own links. A later
        // item for which no link was wanted is returned empty, not as an error.
        const std::vector<BKTreeNode*> top = topNodesToWrite(node, allSelectedNodes);
        if (wanted.contains(VLMPasteboardItemsType)) {
            std::vector<TDOObject*> objects;
            // No null gets into the list: node passed canCopyNodeToPasteboard above, and
            // topNodesToWrite filters the other rows by copyableObjectOfNode.
            for (BKTreeNode* row : top)
                objects.push_back(copyableObjectOfNode(row));
            const std::optional<QByteArray> data = VLMPasteboardItems::encodeObjects(objects, outError);
            if (!data)
                return std::nullopt;
            item.setData(*data, VLMPasteboardItemsType);
        }
        if (wanted.contains(platform::PasteboardTypeString)) {
            QString text;
            for (BKTreeNode* row : top)
                VLMTaskPaperWriter::writeNode(row, {}, QString(), text, true);
            item.setString(text, platform::PasteboardTypeString);
        }
        if (wanted.contains(platform::PasteboardTypeHTML)) {
            QString html = QStringLiteral("<ul>");
            for (BKTreeNode* row : top)
                appendHTML(row, html, 0);
            html += QStringLiteral("</ul>");
            item.setString(html, platform::PasteboardTypeHTML);
        }
    }
    if (wanted.contains(platform::PasteboardTypeURL)) {
        // The file's path goes into the link only for a store that is not the default one; with
        // the default store, or none, the path is empty.
        const QString path = store_ && !store_->isDefaultDataStore() ? store_->path() : QString();
        const QUrl url = VLMObjectLinkableGetURLInFile(copyableObjectOfNode(node), path);
        // A link that cannot be made is left out without failing the copy, since the other types
        // may already be in the item.
        if (url.isValid() && !url.isEmpty())
            item.setString(url.toString(QUrl::FullyEncoded), platform::PasteboardTypeURL);
    }
    return item;
}

// ---- reading ----

QStringList VLMTreeController::acceptedPasteboardTypes() const
{
    // Foreign formats stand ahead of plain text, so a reader taking the first match gets the
    // richer format when both are present.
    QStringList types{VLMPasteboardItemsType};
    types += foreignPasteboardTypes();
    types.append(platform::PasteboardTypeString);
    return types;
}

BKTreeNodeInsertionLocation VLMTreeController::insertionLocationForPaste(const BKPasteboard& pasteboard,
                                                                         const std::vector<BKTreeNode*>& selectedNodes)
{
    const BKTreeNodeInsertionLocation location = BKTreeController::insertionLocationForPaste(pasteboard, selectedNodes);
    // The base class's choice stands if it is none or if it has a usable target. The target is
    // only probed here, hence no error is asked for.
    if (BKTreeNodeInsertionLocationIsNone(location) || pasteboardInsertionTargetForLocation(location, nullptr))
        return location;
    std::vector<BKTreeNode*> nodes;
    for (BKTreeNode* node : selectedNodes)
        if (node && node->inTree() && node->controller() == this && !node->isRootNode())
            nodes.push_back(node);
    if (nodes.empty())
        return {};
    // With the row order as comparison, the maximum is the selected row lowest in the tree,
    // whatever order the selection came in.
    BKTreeNode* last = *std::max_element(nodes.begin(), nodes.end(), [](BKTreeNode* a, BKTreeNode* b) {
        return BKTreeNode::precedesInTreeOrder(a, b);
    });
    // An index equal to the number of children means after the last one, so the paste is appended
    // inside that row.
    const BKTreeNodeInsertionLocation inside = BKTreeNodeInsertionLocationMakeAtIndex(last, last->countOfChildNodes());
    if (canInsertAtLocation(inside) && pasteboardInsertionTargetForLocation(inside, nullptr))
        return inside;
    return {};
}

platform::KeyValueObservable* VLMTreeController::representedObjectForPastedObject(TDOObject* object) const
{
    // A pasted project is handed back as its task; an info without a task falls through and is
    // returned itself.
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        if (VLMTask* task = project->task())
            return task;
    return object;
}

std::optional<VLMPasteboardInsertionTarget> VLMTreeController::pasteboardInsertionTargetForLocation(
    const BKTreeNodeInsertionLocation& location, platform::Error* outError) const
{
    // Two parents are in play: the index counts among the children of parent, which may be a
    // group, while the container comes from the nearest row above that is no group.
    BKTreeNode* parent = location.parentNode();
    const BKTreeNode* modelParent = nearestModelParent(parent);
    if (!parent || !modelParent) {
        BKSetError(outError, BKErrorInvalidInsertionLocation);
        return std::nullopt;
    }
    const std::optional<Container> container = containerForNode(modelParent);
    if (!container) {
        BKSetError(outError, BKErrorEditNotSupported);
        return std::nullopt;
    }
    VLMPasteboardInsertionTarget target;
    // A container without a task stands for the inbox, so the kind follows from whether the task
    // is null.
    target.kind = container->task ? VLMPasteboardInsertionTarget::Kind::Action : VLMPasteboardInsertionTarget::Kind::Inbox;
    target.container = container->task;
    // Before the first action row from the index on that the container holds
    // (markers and rows of other containers are no place to insert before).
    const qsizetype index = BKTreeNodeInsertionLocationGetChildIndex(location);
    const std::vector<BKTreeNode*>& children = parent->childNodes();
    // A negative index searches from the first child. An index at or past the end skips the loop
    // and leaves before unset, so no row is named to insert ahead of.
    for (qsizetype i = std::max<qsizetype>(index, 0); i < qsizetype(children.size()); ++i) {
        auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(children[size_t(i)]));
        // For the inbox an action belongs when it has no parent; elsewhere its parent must be the
        // container's task. With children marker, action of another project, own action and index
        // 0, the first two are passed over and before becomes the third.
        if (task && !task->hasBeenDeletedOrInvalidated() && !task->isProjectRoot()
            && (container->task ? task->parent() == container->task : task->parent() == nullptr)) {
            target.before = task;
            break;
        }
    }
    return target;
}

std::optional<std::vector<platform::KeyValueObservable*>> VLMTreeController::insertObjectsFromPasteboardAtLocation(
    const BKPasteboard& pasteboard, const QString& type, const BKDraggingInfo*, const BKTreeNodeInsertionLocation& location,
    bool discardStyles, platform::Error* outError)
{
    // Everything that can fail on the data or the location is settled before insert is called, so
    // a refused paste leaves the model untouched by this method.
    std::optional<VLMPastedItems> items;
    if (type == VLMPasteboardItemsType) {
        items = VLMPasteboardItems::decode(pasteboard.dataForType(type), outError);
    } else if (type == platform::PasteboardTypeString) {
        items = VLMTaskPaperReader::read(pasteboard.stringForType(type), outError);
    } else if (foreignPasteboardTypes().contains(type) && foreignConverter().converter) {
        for (const platform::PasteboardItem& item : pasteboard.items()) {
            if (!item.types().contains(type))
                continue;
            // The converter answers with another pasteboard item, which is then read like any
            // other: our items first, else text.
            const std::optional<platform::PasteboardItem> converted = foreignConverter().converter(item, type, outError);
            if (converted)
                items = pastedItemsFromItem(*converted, outError);
            // Only the first item carrying the type is converted; later ones are ignored, even if
            // that conversion failed.
            break;
        }
    } else {
        BKSetPasteboardError(outError, BKErrorNothingToPaste);
    }
    if (!items)
        return std::nullopt;
    // Data can be readable and still hold nothing; that is reported as an error and not as a
    // successful paste of no objects.
    if (items->isEmpty()) {
        BKSetPasteboardError(outError, BKErrorNothingToPaste);
        return std::nullopt;
    }
    const std::optional<VLMPasteboardInsertionTarget> target = pasteboardInsertionTargetForLocation(location, outError);
    if (!target)
        return std::nullopt;
    const std::optional<std::vector<TDOObject*>> made
        = VLMPasteboardItems::insert(*items, editingContext(), *target, discardStyles, outError);
    if (!made)
        return std::nullopt;
    // One result per inserted object, in the same order.
    std::vector<platform::KeyValueObservable*> objects;
    objects.reserve(made->size());
    for (TDOObject* object : *made)
        objects.push_back(representedObjectForPastedObject(object));
    return objects;
}

// ---- drops ----

bool VLMTreeController::canMoveNodesFromTree(const BKTreeController* other) const
{
    // A move needs both trees to work on the same editing context. Any other kind of controller,
    // or null, fails the cast and can at most be copied from.
    auto* tree = dynamic_cast<const VLMTreeController*>(other);
    return tree && tree->editingContext() == editingContext();
}

bool VLMTreeController::pastedKindsOfNodes(const std::vector<BKTreeNode*>& nodes, std::vector<VLMPastedItemKind>& kinds)
{
    // On success kinds matches nodes one to one. On false it may be partly filled, so check the
    // result before using it; an empty list of nodes gives true and no kinds.
    kinds.clear();
    for (BKTreeNode* node : nodes) {
        const std::optional<VLMPastedItemKind> kind = node ? kindOfObject(copyableObjectOfNode(node)) : std::nullopt;
        if (!kind)
            return false;
        kinds.push_back(*kind);
    }
    return true;
}

bool VLMTreeController::canMoveKindsToTarget(const std::vector<VLMPastedItemKind>& kinds,
                                             const VLMPasteboardInsertionTarget& target) const
{
    // One kind outside the allowed ones refuses the whole set: an action and a project dragged
    // together cannot move into an action. An empty set passes.
    const auto all = [&](std::initializer_list<VLMPastedItemKind> allowed) {
        return std::all_of(kinds.begin(), kinds.end(), [&](VLMPastedItemKind kind) {
            return std::find(allowed.begin(), allowed.end(), kind) != allowed.end();
        });
    };
    switch (target.kind) {
    case VLMPasteboardInsertionTarget::Kind::Inbox:
    case VLMPasteboardInsertionTarget::Kind::Action:
    case VLMPasteboardInsertionTarget::Kind::Tag: return all({VLMPastedItemKind::Action});
    case VLMPasteboardInsertionTarget::Kind::Folder: return all({VLMPastedItemKind::Project, VLMPastedItemKind::Folder});
    }
    return false;
}

BKTreeNodeInsertionLocation VLMTreeController::insertionLocationForProposedLocation(const BKTreeNodeInsertionLocation& location,
                                                                                    const std::vector<BKTreeNode*>& draggingNodes,
                                                                                    const BKDraggingInfo* info)
{
    const BKTreeNodeInsertionLocation proposed
        = BKTreeController::insertionLocationForProposedLocation(location, draggingNodes, info);
    if (BKTreeNodeInsertionLocationIsNone(proposed) || draggingNodes.empty())
        return proposed;
    // Rows go only where what they are can be: by their kinds, as a paste of
    // them would (a copy may change a kind: a project among actions becomes
    // a group; a folder goes nowhere but among folders).
    std::vector<VLMPastedItemKind> kinds;
    // A single row that cannot be copied, such as a marker or a deleted object, refuses the whole
    // drag.
    if (!pastedKindsOfNodes(draggingNodes, kinds))
        return {};
    const std::optional<VLMPasteboardInsertionTarget> target = pasteboardInsertionTargetForLocation(proposed, nullptr);
    if (!target)
        return {};
    // The probe items carry a kind and nothing else, enough to ask canInsert about the rows
    // without encoding them.
    VLMPastedItems probe;
    for (VLMPastedItemKind kind : kinds) {
        VLMPastedItem item;
        item.kind = kind;
        probe.items.push_back(item);
    }
    // The location is refused only when neither a move nor a copy could work. Which of the two
    // applies is sorted out in dragOperationForLocation.
    if (!canMoveKindsToTarget(kinds, *target) && !VLMPasteboardItems::canInsert(probe, *target))
        return {};
    return proposed;
}

unsigned VLMTreeController::dragOperationForLocation(const BKTreeNodeInsertionLocation& location,
                                                     const std::vector<BKTreeNode*>& draggingNodes,
                                                     const BKDraggingInfo* info)
{
    const BKTreeNodeInsertionLocation proposed = insertionLocationForProposedLocation(location, draggingNodes, info);
    if (BKTreeNodeInsertionLocationIsNone(proposed))
        return BKDragOperationNone;
    unsigned operations = BKDragOperationNone;
    if (!draggingNodes.empty() && supportsEdit(BKTreeEdit::Move)) {
        // Rows may come from this tree or from another one on the same editing context; one row
        // from elsewhere rules out moving for the whole drag.
        const bool sameDatabase = std::all_of(draggingNodes.begin(), draggingNodes.end(), [&](BKTreeNode* node) {
            return node && node->inTree() && (node->controller() == this || canMoveNodesFromTree(node->controller()));
        });
        std::vector<VLMPastedItemKind> kinds;
        const std::optional<VLMPasteboardInsertionTarget> target = pasteboardInsertionTargetForLocation(proposed, nullptr);
        const bool editable = std::all_of(draggingNodes.begin(), draggingNodes.end(),
                                          [&](BKTreeNode* node) { return canEditNode(node, BKTreeEdit::Move); });
        // The kinds are checked again because the proposed location may have been accepted for
        // copying alone, as with a project dropped among actions.
        if (sameDatabase && editable && target && pastedKindsOfNodes(draggingNodes, kinds) && canMoveKindsToTarget(kinds, *target))
            operations |= BKDragOperationGeneric | BKDragOperationMove;
    }
    const BKPasteboard* pasteboard = info ? info->draggingPasteboard() : nullptr;
    // Copying depends on the pasteboard and not on the dragged rows, so a drag with no rows can
    // still be offered a copy, but never a move.
    if (pasteboard && supportsEdit(BKTreeEdit::Paste) && !pasteboard->availableTypeFromArray(acceptedPasteboardTypes()).isEmpty()) {
        if (canTakeRowsAtLocation(proposed) && pasteboardInsertionTargetForLocation(proposed, nullptr))
            operations |= BKDragOperationCopy;
    }
    // The source has the last word: if move, generic and copy were found here but it permits only
    // copy, copy is what remains.
    if (info)
        operations &= info->draggingSourceOperationMask();
    return operations;
}
