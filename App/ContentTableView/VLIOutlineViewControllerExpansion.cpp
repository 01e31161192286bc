// Expansion and note expansion of the outline view controller's rows: the
// rows the person expanded, collapsed or opened the note of, by the rows'
// persistent identifiers; the answers to the tree's expansion questions;
// applying the record to the outline; saving and restoring it.

#include "App/ContentTableView/ReactiveValues/ReactiveObjectCoalescer.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/ContentTableView/VLIRowAnimationOperation.h"

#include "BKDataTypes/BKTreeNode.h"
#include "Platform/NotificationCenter.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/Objects/VLMProjectInfo.h"

#include <QAccessible>
#include <QPointer>

namespace velloc {

using platform::IndexSet;
using platform::OutlineItem;

namespace {

// Keeps a record of which rows are open, closed or show their note, as sets of persistent
// identifiers, and keeps the outline in step with it. Changes come from setNodeExpanded and from
// the outline's own callbacks, and move an identifier between the expanded and the collapsed set.
// In the other direction the restore methods walk down the tree and open or close rows by the tree
// controller's answers, while a flag keeps the rows' callbacks from writing to the record. Notes
// take a path of their own through setNodeNote, which records, notifies and has the row measured
// again.
struct FlagScope {
    FlagScope(bool& flag, bool value) : flag_(flag), saved_(std::exchange(flag, value)) {}
    // Puts back the earlier value, not false: a restoration nested in another leaves the flag set
    // for the outer one.
    ~FlagScope() { flag_ = saved_; }
    bool& flag_;
    bool saved_;
};

// A QSet has no dependable order. Sorting makes equal sets give equal lists, so a saved state does
// not differ by order alone.
QStringList sortedList(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

QVariantList variantList(const QSet<QString>& set)
{
    QVariantList list;
    for (const QString& identifier : sortedList(set))
        list.append(identifier);
    return list;
}

} // namespace

// ---- identifier sets ----

QString VLIOutlineViewController::expansionIdentifierForNode(const BKTreeNode* node) const
{
    // The root counts as open and has nothing to record. Like a null node it gets the empty
    // identifier, which the callers take to mean none.
    if (!node || node->isRootNode())
        return {};
    return VLMExpansionIdentifierForNode(node);
}

bool VLIOutlineViewController::containsExpandedNodeIdentifier(const QString& identifier) const
{
    return expandedNodeIdentifiers_.contains(identifier);
}

bool VLIOutlineViewController::containsCollapsedNodeIdentifier(const QString& identifier) const
{
    return collapsedNodeIdentifiers_.contains(identifier);
}

// Looks at the rows' expansion alone: with nothing but open notes on record this is false.
bool VLIOutlineViewController::mayContainNodeIdentifiers() const
{
    return !expandedNodeIdentifiers_.isEmpty() || !collapsedNodeIdentifiers_.isEmpty();
}

// Replaces the whole set, even during a restoration. An equal set is passed over, except while the
// sets are not yet valid: that first call has to go through because it also marks them valid for
// restorableExpansionState.
void VLIOutlineViewController::setExpandedNodeIdentifiers(const QSet<QString>& identifiers)
{
    if (identifierSetsValid_ && identifiers == expandedNodeIdentifiers_)
        return;
    willChangeValueForKey(VLIOutlineViewControllerExpandedNodeIdentifiersBinding);
    expandedNodeIdentifiers_ = identifiers;
    noteExpansionStateChanged();
    identifierSetsValid_ = true;
    didChangeValueForKey(VLIOutlineViewControllerExpandedNodeIdentifiersBinding);
}

// The valid mark is shared by the three sets, so after any of the setters has run, an equal
// collapsed set is passed over here.
void VLIOutlineViewController::setCollapsedNodeIdentifiers(const QSet<QString>& identifiers)
{
    if (identifierSetsValid_ && identifiers == collapsedNodeIdentifiers_)
        return;
    willChangeValueForKey(VLIOutlineViewControllerCollapsedNodeIdentifiersBinding);
    collapsedNodeIdentifiers_ = identifiers;
    noteExpansionStateChanged();
    identifierSetsValid_ = true;
    didChangeValueForKey(VLIOutlineViewControllerCollapsedNodeIdentifiersBinding);
}

// Makes no test for equality, unlike the two setters above, so each call notifies the observers.
void VLIOutlineViewController::setExpandedNoteNodeIdentifiers(const QSet<QString>& identifiers)
{
    willChangeValueForKey(VLIOutlineViewControllerExpandedNoteNodeIdentifiersBinding);
    expandedNoteNodeIdentifiers_ = identifiers;
    noteExpansionStateChanged();
    identifierSetsValid_ = true;
    didChangeValueForKey(VLIOutlineViewControllerExpandedNoteNodeIdentifiersBinding);
}

namespace {

// Changes one identifier in one of the three sets. The notification names that identifier and
// whether it was added or removed, so an observer need not compare whole sets.
void mutateSet(platform::KeyValueObservable& owner, QSet<QString>& set, const QString& key, const QString& identifier,
               bool add, quint64& changes)
{
    // When contains equals add, the set is already as wanted: a present identifier is being added
    // or a missing one removed. Nothing is counted or announced, so callers may repeat a change
    // freely.
    if (identifier.isEmpty() || set.contains(identifier) == add)
        return;
    // Each caller passes expansionStateChanges_ here, so a change to any of the sets shows in
    // expansionStateGeneration.
    ++changes;
    const QVariantList objects{identifier};
    const auto mutation = add ? platform::KeyValueSetMutationKind::Union : platform::KeyValueSetMutationKind::Minus;
    owner.willChangeValueForKey(key, mutation, objects);
    if (add)
        set.insert(identifier);
    else
        set.remove(identifier);
    owner.didChangeValueForKey(key, mutation, objects);
}

} // namespace

// Ignored during a restoration: rows then open and close because of the record, and their
// callbacks would otherwise write back into it. The same holds for the next three methods.
void VLIOutlineViewController::addExpandedNodeIdentifiersObject(const QString& identifier)
{
    if (!flags_.isRestoringExpansionState)
        mutateSet(*this, expandedNodeIdentifiers_, VLIOutlineViewControllerExpandedNodeIdentifiersBinding, identifier, true, expansionStateChanges_);
}

void VLIOutlineViewController::removeExpandedNodeIdentifiersObject(const QString& identifier)
{
    if (!flags_.isRestoringExpansionState)
        mutateSet(*this, expandedNodeIdentifiers_, VLIOutlineViewControllerExpandedNodeIdentifiersBinding, identifier, false, expansionStateChanges_);
}

void VLIOutlineViewController::addCollapsedNodeIdentifiersObject(const QString& identifier)
{
    if (!flags_.isRestoringExpansionState)
        mutateSet(*this, collapsedNodeIdentifiers_, VLIOutlineViewControllerCollapsedNodeIdentifiersBinding, identifier, true, expansionStateChanges_);
}

void VLIOutlineViewController::removeCollapsedNodeIdentifiersObject(const QString& identifier)
{
    if (!flags_.isRestoringExpansionState)
        mutateSet(*this, collapsedNodeIdentifiers_, VLIOutlineViewControllerCollapsedNodeIdentifiersBinding, identifier, false, expansionStateChanges_);
}

// Recorded during a restoration as well, since a restoration opens and closes rows but no notes.
void VLIOutlineViewController::addExpandedNoteNodeIdentifiersObject(const QString& identifier)
{
    mutateSet(*this, expandedNoteNodeIdentifiers_, VLIOutlineViewControllerExpandedNoteNodeIdentifiersBinding, identifier, true, expansionStateChanges_);
}

void VLIOutlineViewController::removeExpandedNoteNodeIdentifiersObject(const QString& identifier)
{
    mutateSet(*this, expandedNoteNodeIdentifiers_, VLIOutlineViewControllerExpandedNoteNodeIdentifiersBinding, identifier, false, expansionStateChanges_);
}

// ---- answers to the tree ----

bool VLIOutlineViewController::canNodeHaveExpansion(BKTreeNode* node, bool expansion)
{
    if (!node)
        return false;
    // The root can be open but not closed, so the wanted state is itself the answer. For other
    // rows the argument plays no part: a row that can open can also close.
    if (node->isRootNode())
        return expansion;
    return treeController_ && treeController_->canNodeHaveExpansion(node, BKTreeNodeExpansion::Children);
}

// Answers by kind of expansion, with no wanted state to look at, so the root is simply true for
// its children. For a note the root is judged by its object, as other nodes are.
bool VLIOutlineViewController::canNodeHaveExpansion(const BKTreeNode* node, BKTreeNodeExpansion expansion) const
{
    if (!node || !treeController_)
        return false;
    if (expansion == BKTreeNodeExpansion::Note)
        return canNodeNoteExpandAndCollapse(node);
    if (node->isRootNode())
        return true;
    return treeController_->canNodeHaveExpansion(const_cast<BKTreeNode*>(node), expansion);
}

// Reads the outline and not the record; the two can differ while a batch update waits for its
// reload.
bool VLIOutlineViewController::isNodeExpanded(const BKTreeNode* node) const
{
    if (!node || !outlineView_)
        return false;
    if (node->isRootNode())
        return true;
    return outlineView_->isItemExpanded(VLIOutlineView::itemForNode(const_cast<BKTreeNode*>(node)));
}

// What the record wants for a row, whether or not the outline shows it yet. Null and the root are
// settled here; the tree controller decides the rest.
bool VLIOutlineViewController::shouldExpandChildNodesForNode(BKTreeNode* node)
{
    if (!node)
        return false;
    if (node->isRootNode())
        return true;
    if (!treeController_)
        return false;
    return treeController_->treeExpansionIdentifiersShouldExpandChildNodesForNode(this, node);
}

// Opens or closes the row in the outline; the record is left to the callers and the outline's
// callbacks. animate can only hold animation back: if the outline has animations off, true does
// not turn them on.
void VLIOutlineViewController::setExpansionOfItemInOutline(BKTreeNode* node, bool expanded, bool animate)
{
    if (!outlineView_)
        return;
    const bool saved = outlineView_->animationsEnabled();
    if (!animate)
        outlineView_->setAnimationsEnabled(false);
    if (expanded)
        outlineView_->expandItem(VLIOutlineView::itemForNode(node), false);
    else
        outlineView_->collapseItem(VLIOutlineView::itemForNode(node), false);
    outlineView_->setAnimationsEnabled(saved);
}

// Opens or closes a row and records it. Changed is also the answer for a row already in the wanted
// state; Unchanged means nothing could be done. For the root, expanding counts as changed and
// collapsing as unchanged.
BKTreeNodeExpansionResult VLIOutlineViewController::setNodeExpanded(BKTreeNode* node, bool expanded)
{
    if (!node)
        return BKTreeNodeExpansionUnchanged;
    if (node->isRootNode())
        return expanded ? BKTreeNodeExpansionChanged : BKTreeNodeExpansionUnchanged;
    const QString identifier = expansionIdentifierForNode(node);
    if (identifier.isEmpty()) {
        TB_NOTREACHED(QStringLiteral("A row without an identifier cannot record its expansion"));
        return BKTreeNodeExpansionUnchanged;
    }
    if (effectivePerformingBatchUpdates() && flags_.needsReloadAfterBatchUpdate) {
        // The rows are stale until the batch's reload, which restores the
        // record: the record is all that changes now.
        if (expanded) {
            // Adding to one set goes with removing from the other, so a row does not stay recorded
            // as both open and closed. The three other places that record a row do the same.
            addExpandedNodeIdentifiersObject(identifier);
            removeCollapsedNodeIdentifiersObject(identifier);
        } else {
            removeExpandedNodeIdentifiersObject(identifier);
            addCollapsedNodeIdentifiersObject(identifier);
        }
        return BKTreeNodeExpansionChanged;
    }
    // The rows show the tree as it is before one of them expands, so that no
    // row is shown twice (a moved row at its old place and below its new parent).
    if (flags_.reloadScheduled)
        reloadDataIfNeeded();
    else
        updateRowsIfNeeded();
    // The outline's callbacks may record this change already. The calls below then find it done,
    // and mutateSet drops them without a second notification; if no callback came, they make the
    // record.
    setExpansionOfItemInOutline(node, expanded, effectiveAnimationAllowed());
    if (expanded) {
        addExpandedNodeIdentifiersObject(identifier);
        removeCollapsedNodeIdentifiersObject(identifier);
    } else {
        removeExpandedNodeIdentifiersObject(identifier);
        addCollapsedNodeIdentifiersObject(identifier);
    }
    return BKTreeNodeExpansionChanged;
}

// A number to compare with one taken earlier. With 5 changes to the record and a rows generation
// of 7 it is 12, and one more of either gives 13. Without an outline the record alone counts.
std::optional<quint64> VLIOutlineViewController::expansionStateGeneration() const
{
    // Both only grow, so an equal sum means neither moved.
    return expansionStateChanges_ + (outlineView_ ? quint64(outlineView_->rowsGeneration()) : 0);
}

bool VLIOutlineViewController::isNodeNoteExpanded(const BKTreeNode* node) const
{
    // Asked of every row when the window's state is taken: with no note
    // open, no row's identifier needs making.
    if (expandedNoteNodeIdentifiers_.isEmpty())
        return false;
    const QString identifier = expansionIdentifierForNode(node);
    return !identifier.isEmpty() && expandedNoteNodeIdentifiers_.contains(identifier);
}

bool VLIOutlineViewController::isNodeNoteAutoExpanded(const BKTreeNode* node) const
{
    // The empty test keeps the root out: while no note is open automatically the remembered
    // identifier is empty too, and the two would compare equal.
    const QString identifier = expansionIdentifierForNode(node);
    return !identifier.isEmpty() && identifier == autoExpandedNoteIdentifier_;
}

bool VLIOutlineViewController::canNodeNoteExpandAndCollapse(const BKTreeNode* node) const
{
    // The represented object decides, not the node. A context is turned away first, so it has no
    // note even if one of the casts below would accept it.
    platform::KeyValueObservable* object = node ? node->transitivelyRepresentedObject() : nullptr;
    if (!object || dynamic_cast<VLMContext*>(object))
        return false;
    return dynamic_cast<VLMNamedObject*>(object) || dynamic_cast<VLMProjectInfo*>(object);
}

// Done also covers a note that was already in the wanted state, so that counts as Changed too.
BKTreeNodeExpansionResult VLIOutlineViewController::setNodeNoteExpanded(BKTreeNode* node, bool expanded)
{
    return setNodeNoteExpandedAnimated(node, expanded, false) == VLINodeNoteDone ? BKTreeNodeExpansionChanged
                                                                                 : BKTreeNodeExpansionUnchanged;
}

bool VLIOutlineViewController::shouldExpandNodeNoteForNode(BKTreeNode* node)
{
    if (!node || node->isRootNode())
        return false;
    platform::KeyValueObservable* object = node->transitivelyRepresentedObject();
    // Tested before valueForKey, so a deleted object is not asked for its properties.
    if (TableCellView::isDeletedOrInvalidatedObject(object))
        return false;
    // Both are needed: a row recorded as open shows no note while its object has none. A note that
    // is only open automatically does not count here.
    return object && object->valueForKey(VLMNamedObjectNoteExists).toBool() && isNodeNoteExpanded(node);
}

// ---- the outline's expansion ----

bool VLIOutlineViewController::outlineViewShouldCollapseItem(platform::OutlineView*, OutlineItem item)
{
    // Asked with false, to which the root answers no, so the root cannot be collapsed.
    return canNodeHaveExpansion(nodeForItem(item), false);
}

void VLIOutlineViewController::tellCellsExpansionChanged(BKTreeNode* node)
{
    if (!outlineView_ || !node)
        return;
    // By the node's row view, not its row: inside a batch of expansions the
    // rows are counted once, at its end.
    platform::TableRowView* rowView = outlineView_->rowViewForItem(VLIOutlineView::itemForNode(node));
    // A row without a row view, or with a cell of another class, has nobody to tell, and both end
    // as a null cell.
    if (auto* cell = rowView ? qobject_cast<TableCellView*>(rowView->cellView()) : nullptr)
        cell->expansionChanged();
}

// Handles a row that has opened, whoever opened it: brings its children in if an animated
// insertion is under way, gives them their recorded expansion, then records the row itself and
// tells its cell.
void VLIOutlineViewController::outlineViewItemDidExpand(platform::OutlineView* view, OutlineItem item)
{
    noteExpansionStateChanged();
    if (view != outlineView_)
        return;
    BKTreeNode* node = nodeForItem(item);
    if (!node)
        return;
    if (expansionDebugging())
        expansionLog(QStringLiteral("did expand %1").arg(VLIOutlineViewAnimationOperation::describeItem(node)));
    if (nodeBeingExpandedForAnimatedInsertion_ && node->isDescendantOfNode(nodeBeingExpandedForAnimatedInsertion_)) {
        // The outline was told of no children; they come in as an insertion,
        // so they fade in with the rest of the update.
        IndexSet indexes;
        // Every child is new to the outline, so all indexes are listed: three children give 0, 1
        // and 2.
        for (int index = 0, count = int(node->countOfChildNodes()); index < count; ++index)
            indexes.insert(index);
        if (!indexes.empty())
            outlineView_->insertItems(indexes, item, platform::TableViewAnimation::Fade);
    }
    // A restoration under way goes on below the rows it opens by itself, so a further one is
    // started only when none is running.
    if (!nodeHavingItsExpansionStateRestored_)
        restoreExpansionStateForChildrenOfNode(node);
    // While the record is being applied it does not change (see
    // addExpandedNodeIdentifiersObject): no identifier is made for it.
    if (!node->isRootNode() && !flags_.isRestoringExpansionState) {
        // The restoration of the children has put its flag back by now. A row opened outside a
        // restoration is therefore recorded, while the openings it caused below were not.
        const QString identifier = expansionIdentifierForNode(node);
        if (!identifier.isEmpty()) {
            addExpandedNodeIdentifiersObject(identifier);
            removeCollapsedNodeIdentifiersObject(identifier);
        }
    }
    tellCellsExpansionChanged(node);
}

// The record changes here, before the rows go; outlineViewItemDidCollapse leaves it alone. During
// a restoration the remove and add methods ignore these calls themselves.
void VLIOutlineViewController::outlineViewItemWillCollapse(platform::OutlineView* view, OutlineItem item)
{
    if (view != outlineView_)
        return;
    BKTreeNode* node = nodeForItem(item);
    if (!node)
        return;
    if (expansionDebugging())
        expansionLog(QStringLiteral("will collapse %1").arg(VLIOutlineViewAnimationOperation::describeItem(node)));
    if (!node->isRootNode()) {
        const QString identifier = expansionIdentifierForNode(node);
        if (!identifier.isEmpty()) {
            removeExpandedNodeIdentifiersObject(identifier);
            addCollapsedNodeIdentifiersObject(identifier);
        }
    }
}

void VLIOutlineViewController::outlineViewItemDidCollapse(platform::OutlineView* view, OutlineItem item)
{
    noteExpansionStateChanged();
    if (view != outlineView_)
        return;
    BKTreeNode* node = nodeForItem(item);
    if (expansionDebugging())
        expansionLog(QStringLiteral("did collapse %1").arg(VLIOutlineViewAnimationOperation::describeItem(node)));
    tellCellsExpansionChanged(node);
}

// Opens the given rows and, if recursive, the rows that come into view below them. An opening
// shifts the rows beneath it, so rows are turned into nodes before anything opens. They are taken
// from the last up: rows 2 and 5 give the node of row 5 first.
void VLIOutlineViewController::expandItemsAtIndexes(const IndexSet& rows, bool recursively)
{
    if (!outlineView_)
        return;
    std::function<void(BKTreeNode*)> expand = [&](BKTreeNode* node) {
        if (!canNodeHaveExpansion(node, true) || isNodeExpanded(node))
            return;
        setNodeExpanded(node, true);
        if (!recursively)
            return;
        // Asked for only once the row is open, when its children can have rows. A child without a
        // row is not shown and is left out.
        for (BKTreeNode* child : node->childNodes())
            if (outlineView_->rowForItem(child) >= 0)
                expand(child);
    };
    std::vector<BKTreeNode*> nodes;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (OutlineItem item = outlineView_->itemAtRow(*row))
            nodes.push_back(VLIOutlineView::nodeForItem(item));
    // setNodeExpanded may bring waiting row updates in, and these can change the tree, so
    // membership is tested just before each node's turn.
    for (BKTreeNode* node : nodes)
        if (node->inTree())
            expand(node);
}

// Closes the given rows and, if recursive, the rows below them first. A child loses its row once
// its parent is closed; visited after the parent it would be skipped and stay recorded as
// expanded.
void VLIOutlineViewController::collapseItemsAtIndexes(const IndexSet& rows, bool recursively)
{
    if (!outlineView_)
        return;
    std::function<void(BKTreeNode*)> collapse = [&](BKTreeNode* node) {
        // Children that were never loaded have no rows to close, so the walk does not ask for
        // them.
        if (recursively && node->childNodesAreLoaded()) {
            // Deepest rows first (the children's rows, from the last up).
            const std::vector<BKTreeNode*> children = node->childNodes();
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                if (outlineView_->rowForItem(*child) >= 0)
                    collapse(*child);
        }
        // Applies to the row itself, recursive or not. A row that is already closed is left alone,
        // and its record with it.
        if (canNodeHaveExpansion(node, false) && isNodeExpanded(node))
            setNodeExpanded(node, false);
    };
    std::vector<BKTreeNode*> nodes;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (OutlineItem item = outlineView_->itemAtRow(*row))
            nodes.push_back(VLIOutlineView::nodeForItem(item));
    for (BKTreeNode* node : nodes)
        if (node->inTree())
            collapse(node);
}

// ---- restoring ----

void VLIOutlineViewController::applyExpansionState(BKTreeNode* node, bool includeNode)
{
    // Depth first, parents before their children; below a row that stays
    // collapsed nothing is visited (nor made: its children stay unloaded).
    // The outline walks its own rows and asks one level at a time, while
    // the level's nodes are still at hand from loading it.
    if (includeNode) {
        // The node itself first, as one of its parent's children would be.
        const bool expand = shouldExpandChildNodesForNode(node) && canNodeHaveExpansion(node, true);
        // Touched only if it differs, so a row already as recorded goes through no expansion
        // again.
        if (outlineView_->isItemExpanded(node) != expand)
            setExpansionOfItemInOutline(node, expand, effectiveAnimationAllowed());
        // Nothing is shown below a closed row, so the walk ends there. The tree is asked again
        // because opening the row may have changed it.
        if (!expand || !node->inTree())
            return;
    }
    using Restored = platform::OutlineView::RestoredExpansion;
    const bool debugging = expansionDebugging();
    // The callback only fills in answers; the outline carries them out and asks again for the
    // level below. Null in place of an item stands for the root, whose children are the top level.
    outlineView_->restoreExpansionBelowItem(
        node->isRootNode() ? nullptr : VLIOutlineView::itemForNode(node),
        [&](OutlineItem, std::span<const platform::OutlineChildItem> children, std::span<Restored> answers) {
            for (size_t at = 0; at < children.size(); ++at) {
                BKTreeNode* child = VLIOutlineView::nodeForItem(children[at].item);
                // A child that has left the tree gets no answer here; its place keeps the value it
                // came with.
                if (!child->inTree())
                    continue;
                // The tree's answer already asks whether the child can open.
                const bool expand = shouldExpandChildNodesForNode(child);
                answers[at] = expand ? Restored::Expanded : Restored::Collapsed;
                if (debugging) {
                    // The present state is looked up for the log alone; the answer does not depend
                    // on it.
                    const bool expanded = outlineView_->isItemExpanded(child);
                    expansionLog(expanded != expand
                                     ? QStringLiteral("  -- setting expansion of %1 to %2").arg(VLIOutlineViewAnimationOperation::describeItem(child)).arg(expand)
                                     : QStringLiteral("  -- node %1 already has expansion %2").arg(VLIOutlineViewAnimationOperation::describeItem(child)).arg(expand));
                }
            }
        });
}

// Brings what lies below a node in line with the record and leaves the node itself as it is.
// Called for the root it covers the whole outline, called from outlineViewItemDidExpand just the
// row that opened.
void VLIOutlineViewController::restoreExpansionStateForChildrenOfNode(BKTreeNode* node)
{
    if (!node || !node->inTree() || !outlineView_ || !treeController_)
        return;
    if (expansionDebugging())
        expansionLog(QStringLiteral("restore expansion for %1").arg(VLIOutlineViewAnimationOperation::describeItem(node)));
    // While this is set, the add and remove methods ignore the callbacks of rows that open or
    // close, so applying the record cannot change it.
    FlagScope restoring(flags_.isRestoringExpansionState, true);
    // Any value but null tells outlineViewItemDidExpand that a walk is under way. The earlier
    // value is put back at the end, so a walk inside another does not end the outer one's mark.
    BKTreeNode* const savedNode = std::exchange(nodeHavingItsExpansionStateRestored_, node);
    // Reactions still waiting run before the batch begins, so the walk starts from the tree as
    // they leave it.
    ReactiveObjectCoalescer::performCoalescedReactions();
    // One batch, so the outline lays its rows out once however many rows
    // open (each expansion on its own would lay out every row again).
    outlineView_->beginUpdates();
    applyExpansionState(node, false);
    outlineView_->endUpdates();
    nodeHavingItsExpansionStateRestored_ = savedNode;
}

// Unlike the method above, restores the given nodes themselves along with what lies below them.
void VLIOutlineViewController::restoreExpansionStateOfNodes(const std::vector<BKTreeNode*>& nodes)
{
    if (nodes.empty() || !outlineView_ || !treeController_)
        return;
    FlagScope restoring(flags_.isRestoringExpansionState, true);
    // There is no single node to name, so the root is set as the mark; outlineViewItemDidExpand
    // only looks at whether there is one.
    BKTreeNode* const savedNode = std::exchange(nodeHavingItsExpansionStateRestored_, rootNode());
    ReactiveObjectCoalescer::performCoalescedReactions();
    outlineView_->beginUpdates();
    // Tested at each node's turn, as restoring an earlier one can open or close rows. A node left
    // out for want of a row gets its state when the row above it opens.
    for (BKTreeNode* node : nodes)
        if (node->inTree() && outlineView_->rowForItem(node) >= 0)
            applyExpansionState(node, true);
    outlineView_->endUpdates();
    nodeHavingItsExpansionStateRestored_ = savedNode;
}

// A key missing from the state gives an empty set, so restoring an empty state clears the record
// and does not keep the earlier one.
void VLIOutlineViewController::restoreExpansionState(const QVariantMap& state)
{
    auto set = [&](const QString& key) {
        const QStringList list = VLMRestorableStateStringList(state, key).value_or(QStringList());
        return QSet<QString>(list.begin(), list.end());
    };
    restoreExpandedNodesWithIdentifiers(set(VLMPerspectiveStateExpandedNodesKey), set(VLMPerspectiveStateCollapsedNodesKey),
                                        set(VLMPerspectiveStateExpandedNoteNodesKey));
}

void VLIOutlineViewController::restoreExpandedNodesWithIdentifiers(const QSet<QString>& expanded,
                                                                   const QSet<QString>& collapsed,
                                                                   const QSet<QString>& expandedNotes)
{
    // All three sets are in place before a row is touched; a walk after the first alone would mix
    // the new expanded rows with the old collapsed ones.
    setExpandedNodeIdentifiers(expanded);
    setCollapsedNodeIdentifiers(collapsed);
    setExpandedNoteNodeIdentifiers(expandedNotes);
    if (flags_.updateRowsScheduled)
        return; // the row update restores them
    if (effectivePerformingBatchUpdates() && flags_.needsReloadAfterBatchUpdate)
        return; // so does the reload after the batch
    if (BKTreeNode* root = rootNode())
        restoreExpansionStateForChildrenOfNode(root);
}

// All three keys are present in each answer. Until one of the set setters has run, their lists are
// empty, even if single identifiers were added. A note that is open automatically is not part of
// the state.
QVariantMap VLIOutlineViewController::restorableExpansionState() const
{
    QVariantMap state;
    const bool valid = identifierSetsValid_;
    state.insert(VLMPerspectiveStateExpandedNodesKey, valid ? variantList(expandedNodeIdentifiers_) : QVariantList());
    state.insert(VLMPerspectiveStateCollapsedNodesKey, valid ? variantList(collapsedNodeIdentifiers_) : QVariantList());
    state.insert(VLMPerspectiveStateExpandedNoteNodesKey, valid ? variantList(expandedNoteNodeIdentifiers_) : QVariantList());
    return state;
}

// The setters and mutateSet announce their changes under these same keys, so an observer of them
// learns when restorableExpansionState has a new answer.
QStringList VLIOutlineViewController::keyPathsAffectingRestorableExpansionState() const
{
    return {VLIOutlineViewControllerExpandedNodeIdentifiersBinding, VLIOutlineViewControllerCollapsedNodeIdentifiersBinding,
            VLIOutlineViewControllerExpandedNoteNodeIdentifiersBinding};
}

// ---- notes ----

VLINodeNoteResult VLIOutlineViewController::setNodeNote(BKTreeNode* node, bool expanded, const std::function<bool()>& unchanged,
                                                        const std::function<void()>& record, bool animated)
{
    // No animation for a screen reader's user: the note is there at once.
    animated = animated && !QAccessible::isActive();
    if (!node || !canNodeNoteExpandAndCollapse(node))
        return VLINodeNoteCannotExpand;
    // Comes before either callback runs, so unchanged and record can count on an identifier that
    // is not empty.
    if (expansionIdentifierForNode(node).isEmpty()) {
        TB_NOTREACHED(QStringLiteral("A row without an identifier cannot record its note's expansion"));
        return VLINodeNoteCannotExpand;
    }
    if (unchanged())
        return VLINodeNoteDone;
    // Recorded for a node outside the tree as well. It has no row to animate or measure, so the
    // method stops after this, and the record holds for when the node is back.
    record();
    if (!node->inTree())
        return VLINodeNoteNotInTree;
    // The beginning and the completion carry the same map, so a receiver learns from either which
    // way the note went.
    QVariantMap userInfo;
    userInfo.insert(ActionProxyTableCellViewNoteExpansionStateAnimationExpandedKey, expanded);
    platform::NotificationCenter::defaultCenter().postNotification(ActionProxyTableCellViewNoteExpansionStateAnimationWillBeginNotification,
                                                                    node, userInfo);
    // Waiting reactions run after the first notification and before the row is measured, so the
    // height takes in the changes they make.
    ReactiveObjectCoalescer::performCoalescedReactions();
    if (outlineView_) {
        if (const int row = outlineView_->rowForItem(node); row >= 0)
            noteHeightOfRowsNow({row});
    }
    // An animated change completes 0.21 seconds later. The shared pointer keeps the node alive
    // until then, as the notification is posted for it.
    std::shared_ptr<BKTreeNode> held = node->shared_from_this();
    auto completed = [held, userInfo] {
        platform::NotificationCenter::defaultCenter().postNotification(
            ActionProxyTableCellViewNoteExpansionStateAnimationCompletedNotification, held.get(), userInfo);
    };
    if (animated)
        platform::RunLoop::performAfterDelay(0.21, completed, lifetime());
    else
        completed();
    return VLINodeNoteDone;
}

// Opens or closes a note as the person's own choice, which restorableExpansionState saves. Several
// rows can be open this way at once.
VLINodeNoteResult VLIOutlineViewController::setNodeNoteExpandedAnimated(BKTreeNode* node, bool expanded, bool animated)
{
    const QString identifier = expansionIdentifierForNode(node);
    // The callbacks hold the identifier by reference, which works because setNodeNote calls them
    // before it returns and does not keep them.
    return setNodeNote(
        node, expanded, [&] { return expandedNoteNodeIdentifiers_.contains(identifier) == expanded; },
        [&] {
            if (expanded)
                addExpandedNoteNodeIdentifiersObject(identifier);
            else
                removeExpandedNoteNodeIdentifiersObject(identifier);
        },
        animated);
}

// Opens or closes a note without touching the person's own set. Only one identifier is remembered:
// if A was open automatically, opening B this way puts B in its place.
VLINodeNoteResult VLIOutlineViewController::setNodeNoteAutoExpanded(BKTreeNode* node, bool expanded, bool animated)
{
    const QString identifier = expansionIdentifierForNode(node);
    return setNodeNote(
        node, expanded,
        [&] {
            if (!expanded && expandedNoteNodeIdentifiers_.contains(identifier))
                return true; // the person opened it: it stays open
            // Closing B while A is remembered compares false with false, so there is nothing to do
            // and A stays.
            return (autoExpandedNoteIdentifier_ == identifier) == expanded;
        },
        [&] {
            if (expanded)
                autoExpandedNoteIdentifier_ = identifier;
            else if (autoExpandedNoteIdentifier_ == identifier)
                autoExpandedNoteIdentifier_.clear();
        },
        animated);
}

// Closes a note that is open for either reason and otherwise opens it. Where rows open notes
// automatically, the two reasons are kept apart and each is undone in its own record.
VLINodeNoteResult VLIOutlineViewController::toggleNodeNote(BKTreeNode* node, bool beginEditingIfEmpty, bool animated)
{
    const bool userExpanded = isNodeNoteExpanded(node);
    VLINodeNoteResult result;
    bool opened = false;
    if (!supportsAutoExpandingNotesInRows()) {
        result = setNodeNoteExpandedAnimated(node, !userExpanded, animated);
        opened = !userExpanded;
    } else {
        const bool autoExpanded = isNodeNoteAutoExpanded(node);
        if (userExpanded && autoExpanded) {
            // Both reasons have to go: with the automatic one still remembered, the note would
            // count as open after the person's record is removed.
            autoExpandedNoteIdentifier_.clear();
            result = setNodeNoteExpandedAnimated(node, false, animated);
        } else if (autoExpanded) {
            result = setNodeNoteAutoExpanded(node, false, animated);
        } else if (userExpanded) {
            result = setNodeNoteExpandedAnimated(node, false, animated);
        } else {
            opened = true;
            // Only a row that is the whole selection gets the automatic kind. On another row, or
            // with several selected, the note is recorded as the person's choice and stays open
            // until closed.
            if (boundSelectedNodes_.size() == 1 && boundSelectedNodes_.contains(node))
                result = setNodeNoteAutoExpanded(node, true, animated);
            else
                result = setNodeNoteExpandedAnimated(node, true, animated);
        }
    }
    if (opened && beginEditingIfEmpty && node) {
        // Asked only after the note was to be opened. If the object already has a note, showing it
        // is all that happens and no edit starts.
        platform::KeyValueObservable* object = node->transitivelyRepresentedObject();
        if (object && !object->valueForKey(VLMNamedObjectNoteExists).toBool())
            editNode(node);
    }
    return result;
}

} // namespace velloc
