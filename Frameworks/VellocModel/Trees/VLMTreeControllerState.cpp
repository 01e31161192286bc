// VLMTreeController: its restorable state and its expansion policy.
#include "VellocModel/Trees/VLMTreeController.h"

#include "BKDataTypes/BKTreeNodeExpansionState.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Trees/VLMPersistentIdentifierPaths.h"
#include "VellocModel/Trees/VLMTreeExpansionIdentifiers.h"

namespace {

// A saved record, read with the identifiers the outline gives its rows (the
// ones the record was saved with).
class SavedRecord : public VLMTreeExpansionIdentifiers {
public:
    SavedRecord(const VLMTreeExpansionIdentifierSets& record, const VLMTreeExpansionIdentifiers* namer)
        : record_(record), namer_(namer)
    {
    }
    QString expansionIdentifierForNode(const BKTreeNode* node) const override
    {
        return namer_ ? namer_->expansionIdentifierForNode(node) : VLMExpansionIdentifierForNode(node);
    }
    bool containsExpandedNodeIdentifier(const QString& id) const override { return record_.containsExpandedNodeIdentifier(id); }
    bool containsCollapsedNodeIdentifier(const QString& id) const override { return record_.containsCollapsedNodeIdentifier(id); }
    QSet<QString> expandedNodeIdentifiers() const override { return record_.expandedNodeIdentifiers(); }
    QSet<QString> collapsedNodeIdentifiers() const override { return record_.collapsedNodeIdentifiers(); }
    QSet<QString> expandedNoteNodeIdentifiers() const override { return record_.expandedNoteNodeIdentifiers(); }
    bool containsExpandedNoteNodeIdentifier(const QString& id) const { return record_.containsExpandedNoteNodeIdentifier(id); }

private:
    const VLMTreeExpansionIdentifierSets& record_;
    const VLMTreeExpansionIdentifiers* namer_;
};

} // namespace

void VLMTreeController::prepareDefaultState()
{
    setSelectedNodes(std::vector<BKTreeNode*>());
}

void VLMTreeController::restorePersistentState() {}

QStringList VLMTreeController::keyPathsAffectingRestorableWindowState() const
{
    return {BKTreeControllerSelectedNodesBinding};
}

QVariantMap VLMTreeController::restorableWindowState(VLMRestorableStateRequestReason)
{
    QVariantMap state;
    state.insert(VLMPerspectiveStateSelectedPathsKey, VLMPersistentIdentifierPathsForNodes(sortedSelectedNodes()));

    BKTreeNodeExpansionState* shown = expansionState();
    if (!shown) {
        expansionRecordCache_.reset();
        return state; // the expansion is the outline's, and there is none to ask
    }
    // What the outline records of rows it does not show (under collapsed
    // rows, filtered out for now) stays; the shown rows are taken as they are.
    auto* provider = dynamic_cast<const VLMTreeExpansionIdentifiers*>(shown);
    // The window asks around every undo group: while nothing that goes into
    // the record moved, the last one stands (not while changes are held
    // back, when the nodes may be ahead of what the provider heard).
    const std::optional<quint64> generation =
        provider && !isQueuingChanges() ? provider->expansionStateGeneration() : std::nullopt;
    if (generation && expansionRecordCache_ && expansionRecordCache_->providerGeneration == *generation
        && expansionRecordCache_->defaultsGeneration == defaultsGeneration_) {
        for (auto it = expansionRecordCache_->entries.cbegin(); it != expansionRecordCache_->entries.cend(); ++it)
            state.insert(it.key(), it.value());
        return state;
    }
    VLMTreeExpansionIdentifierSets record;
    if (provider)
        record = VLMTreeExpansionIdentifierSets(provider->expandedNodeIdentifiers(), provider->collapsedNodeIdentifiers(),
                                                provider->expandedNoteNodeIdentifiers());
    // With no note open and none recorded there is no note to note or forget.
    const bool notesRecorded = !record.expandedNoteNodeIdentifiers().isEmpty();
    // The shown rows, top down. Most of a large outline is rows without
    // children: they have no expansion to compare, so they cost a glance.
    std::vector<BKTreeNode*> pending(rootNode()->childNodes().rbegin(), rootNode()->childNodes().rend());
    while (!pending.empty()) {
        BKTreeNode* node = pending.back();
        pending.pop_back();
        // Rows at the default, with nothing recorded to forget, need no
        // identifier: most of a large outline never makes one.
        QString identifier;
        bool named = false;
        auto name = [&]() -> const QString& {
            if (!named) {
                identifier = provider ? provider->expansionIdentifierForNode(node) : VLMExpansionIdentifierForNode(node);
                named = true;
            }
            return identifier;
        };
        // Only what differs from the default is kept, so a view saves the same
        // way whatever led to it. A row with nothing to show keeps its record
        // for when it has children again.
        const bool childless = node->childNodesAreLoaded() && node->childNodes().empty();
        if (!childless) {
            const bool expanded = shown->isNodeExpanded(node);
            if (shown->canNodeHaveExpansion(node, BKTreeNodeExpansion::Children)) {
                if (expanded != treeExpansionIdentifiersShouldExpandChildNodesForNode(nullptr, node))
                    record.noteNodeIdentifierExpanded(name(), expanded);
                else if (record.mayContainNodeIdentifiers())
                    record.forgetNodeIdentifier(name());
            }
            if (expanded) {
                const std::vector<BKTreeNode*>& children = node->childNodes();
                pending.insert(pending.end(), children.rbegin(), children.rend());
            }
        }
        if ((!provider || notesRecorded) && shown->canNodeNoteExpandAndCollapse(node)) {
            const bool note = shown->isNodeNoteExpanded(node);
            if (note || !record.expandedNoteNodeIdentifiers().isEmpty())
                record.noteNodeNoteIdentifierExpanded(name(), note);
        }
    }
    QVariantMap entries;
    record.addToRestorableState(entries);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        state.insert(it.key(), it.value());
    // Kept only when the walk itself moved nothing.
    if (generation && provider->expansionStateGeneration() == generation)
        expansionRecordCache_ = ExpansionRecordCache{*generation, defaultsGeneration_, std::move(entries)};
    else
        expansionRecordCache_.reset();
    return state;
}

void VLMTreeController::restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason)
{
    const std::optional<QVariantList> paths = VLMRestorableStateListOfStringLists(state, VLMPerspectiveStateSelectedPathsKey);
    const std::optional<VLMTreeExpansionIdentifierSets> record = VLMTreeExpansionIdentifierSets::fromRestorableState(state);
    if (!paths || !record)
        return; // not a state we wrote: trust none of it

    // Undo and redo restore right after the model changed back: the rows they
    // brought back must be in the tree before they are looked for.
    context_->processPendingChanges();

    if (BKTreeNodeExpansionState* shown = expansionState()) {
        auto* provider = dynamic_cast<const VLMTreeExpansionIdentifiers*>(shown);
        const SavedRecord saved(*record, provider);
        // With no note open now and none in the state, no row's note changes
        // and no row's identifier need be made for it.
        const bool notesMatter = !provider || !record->expandedNoteNodeIdentifiers().isEmpty()
                                 || !provider->expandedNoteNodeIdentifiers().isEmpty();
        // Top down, so a row is shown before its children are set; below a
        // row that stays collapsed nothing is touched (or made).
        std::vector<BKTreeNode*> pending;
        auto pushChildren = [&](BKTreeNode* parent) {
            const std::vector<BKTreeNode*> children = parent->childNodes();
            pending.insert(pending.end(), children.rbegin(), children.rend());
        };
        pushChildren(rootNode());
        while (!pending.empty()) {
            BKTreeNode* node = pending.back();
            pending.pop_back();
            if (!node->inTree())
                continue;
            const bool expand = treeExpansionIdentifiersShouldExpandChildNodesForNode(&saved, node);
            if (shown->canNodeHaveExpansion(node, BKTreeNodeExpansion::Children) && shown->isNodeExpanded(node) != expand)
                shown->setNodeExpanded(node, expand);
            const QString identifier = notesMatter ? saved.expansionIdentifierForNode(node) : QString();
            if (!identifier.isEmpty() && shown->canNodeNoteExpandAndCollapse(node)) {
                const bool note = saved.containsExpandedNoteNodeIdentifier(identifier);
                if (shown->isNodeNoteExpanded(node) != note)
                    shown->setNodeNoteExpanded(node, note);
            }
            if (expand)
                pushChildren(node);
        }
    }

    setSelectedNodes(VLMNodesRepresentingPersistentIdentifierPaths(rootNode(), *paths));
}

bool VLMTreeController::treeExpansionIdentifiersShouldExpandChildNodesForNode(const VLMTreeExpansionIdentifiers* identifiers,
                                                                              BKTreeNode* node)
{
    if (!node || !node->inTree() || node->controller() != this)
        return false;
    if (node->isRootNode())
        return true;
    if (!canNodeHaveExpansion(node, BKTreeNodeExpansion::Children))
        return false;
    if (identifiers && identifiers->mayContainNodeIdentifiers()) {
        const QString identifier = identifiers->expansionIdentifierForNode(node);
        if (!identifier.isEmpty()) {
            if (identifiers->containsExpandedNodeIdentifier(identifier))
                return true;
            if (identifiers->containsCollapsedNodeIdentifier(identifier))
                return false;
        }
    }
    return expandsNodeByDefault(node);
}

bool VLMTreeController::expandsNodeByDefault(BKTreeNode* node)
{
    TDOObject* object = modelObjectOfNode(node);
    if (!object)
        return true; // markers and groups
    if (object->hasBeenDeletedOrInvalidated())
        return false;
    // By the node's tag (else by entity), not by cast: an outline opening
    // and the window's state ask this of every parent row.
    const quint8 tag = node->objectTag();
    if (tag == FolderObjectTag || (tag == UnknownObjectTag && isFolder(object)))
        return static_cast<VLMFolder*>(object)->isEffectiveActive();
    if (tag == ContextObjectTag || (tag == UnknownObjectTag && isContext(object))) {
        auto* tagObject = static_cast<VLMContext*>(object);
        return tagObject->isEffectiveActive() || tagObject->isEffectiveOnHold();
    }
    return true;
}

bool VLMTreeController::canCollapseNode(BKTreeNode* node)
{
    if (!node || node->isRootNode() || !node->inTree())
        return false;
    if (BKTreeNodeExpansionState* shown = expansionState())
        return shown->canNodeHaveExpansion(node, BKTreeNodeExpansion::Children);
    return canNodeHaveExpansion(node, BKTreeNodeExpansion::Children);
}

bool VLMTreeController::isNodeNoteExpanded(const BKTreeNode* node) const
{
    BKTreeNodeExpansionState* shown = expansionState();
    return shown && node && !node->isRootNode() && shown->isNodeNoteExpanded(node);
}
