// Sorting selected rows and rearranging them without losing the person's
// place: the Sort menu, the runs of selected siblings it works on, and the
// wrapper that keeps the selection (or the field being edited) across a
// rearrangement that rebuilds the rows.

#include "App/ContentTableView/VLIOutlineViewController.h"

#include "App/Document.h"
#include "App/Tr.h"
#include "BKDataTypes/BKErrors.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Window.h"
#include "PlatformUI/WindowController.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/OutlineOrder/VLMContainerDescription.h"
#include "VellocModel/Trees/VLMSortingOptions.h"

#include <QLoggingCategory>
#include <map>
#include <unordered_set>

namespace velloc {

namespace {

Q_LOGGING_CATEGORY(lcSorting, "velloc.outline.sorting")

bool offers(const std::vector<const VLMSortingOption*>& options, const VLMSortingOption* option)
{
    // An option matches by address or, failing that, by identifier, so two separate objects with
    // the same identifier count as one option. The option must not be null: the identifier
    // comparison reads through it.
    return std::any_of(options.begin(), options.end(), [option](const VLMSortingOption* o) {
        return o == option || o->identifier() == option->identifier();
    });
}

// Names a node for the failure messages below. Null and the root are answered first, so only
// ordinary nodes are asked for a model object.
QString describe(const BKTreeNode* node)
{
    if (!node || node->isRootNode())
        return QStringLiteral("(root)");
    const TDOObject* object = VLMTreeController::modelObjectOfNode(node);
    return object ? object->shortDescription() : QStringLiteral("(no model object)");
}

} // namespace

// A selected row that the tree controller will not sort is left out, and so it splits a run just
// as an unselected row does. With A, B and C selected and B refused, A and C become two runs of
// one row, which the callers ignore.
QSet<BKTreeNode*> VLIOutlineViewController::sortableSelectedNodes() const
{
    QSet<BKTreeNode*> nodes;
    if (!treeController_)
        return nodes;
    for (BKTreeNode* node : selectedNodes())
        if (treeController_->canSortNode(node))
            nodes.insert(node);
    return nodes;
}

// Starts the walk at the root. A null set means no calls at all.
void VLIOutlineViewController::recursivelyApplyFunctionToContiguousChildNodes(const VLIContiguousChildNodesFunction& function,
                                                                               const QSet<BKTreeNode*>* nodes)
{
    if (!nodes || !treeController_)
        return;
    recursivelyApplyFunctionToContiguousChildNodes(function, *nodes, treeController_->rootNode());
}

// Calls the function with a parent, the index of a run's first child and the run's length. With
// five children of which 1, 2 and 4 are in the set, it reports (1, 2) when it reaches child 3 and
// (4, 1) after the loop. The indexes refer to childNodes(), so the function must leave the tree
// alone until the walk is over.
void VLIOutlineViewController::recursivelyApplyFunctionToContiguousChildNodes(const VLIContiguousChildNodesFunction& function,
                                                                               const QSet<BKTreeNode*>& nodes, BKTreeNode* start)
{
    if (!start || !outlineView_)
        return;
    // Runs are looked for only among the children of shown, expanded rows:
    // a collapsed row's children are never sorted behind the person's back.
    if (!start->isRootNode()) {
        // The root is exempt from this test because it is the starting point and not a row. For
        // any other node, returning here skips the whole subtree, including selected rows deeper
        // down.
        const platform::OutlineItem item = VLIOutlineView::itemForNode(start);
        if (outlineView_->rowForItem(item) < 0 || !outlineView_->isItemExpanded(item))
            return;
    }
    const std::vector<BKTreeNode*> children = start->childNodes();
    qsizetype open = -1;
    for (qsizetype i = 0; i < qsizetype(children.size()); ++i) {
        BKTreeNode* child = children[size_t(i)];
        // Descending first means that runs inside a child are reported before the run that the
        // child itself belongs to.
        recursivelyApplyFunctionToContiguousChildNodes(function, nodes, child);
        const bool member = nodes.contains(child);
        if (member && open < 0) {
            open = i;
        } else if (!member && open >= 0) {
            function(start, open, i - open);
            open = -1;
        }
    }
    // A run that reaches the last child meets no non-member to close it, so it is closed here.
    if (open >= 0)
        function(start, open, qsizetype(children.size()) - open);
}

// Lists every available option, but only those offered for all the selected runs get a represented
// object. If one run offers A and B and another offers B and C, only B's item carries its option.
void VLIOutlineViewController::fillSortMenu(platform::Menu* menu)
{
    if (!menu)
        return;
    const std::vector<const VLMSortingOption*>& options = VLMTreeController::availableSortingOptions();
    // Starts with every option and is narrowed run by run, so the result is an intersection.
    std::unordered_set<const VLMSortingOption*> enabled(options.begin(), options.end());
    bool sortableRun = false;
    const QSet<BKTreeNode*> sortable = sortableSelectedNodes();
    recursivelyApplyFunctionToContiguousChildNodes(
        [&](BKTreeNode* parent, qsizetype, qsizetype length) {
            if (length < 2)
                return;
            const std::optional<std::vector<const VLMSortingOption*>> offered
                = treeController_->sortingOptionsForChildrenOfNode(parent);
            // A parent without sorting options does not narrow the set; its run is passed over.
            if (!offered)
                return;
            sortableRun = true;
            for (auto it = enabled.begin(); it != enabled.end();)
                it = offers(*offered, *it) ? std::next(it) : enabled.erase(it);
        },
        &sortable);
    // With no run to narrow it, the set would still hold every option, so it is emptied
    // explicitly.
    if (!sortableRun)
        enabled.clear();
    menu->removeAllItems();
    for (const VLMSortingOption* option : options) {
        platform::MenuItem* item = menu->addItem(option->title(), QStringLiteral("_sortWithOption:"));
        item->setTarget(this);
        // The variant holds an untyped, non-const pointer and does not own the option. Whoever
        // reads it has to cast back to exactly this type.
        if (enabled.count(option))
            item->setRepresentedObject(QVariant::fromValue(static_cast<void*>(const_cast<VLMSortingOption*>(option))));
    }
}

// Works in two phases: the walk builds a new order for each parent, then one undo group applies
// them all. Having nothing to sort counts as success.
bool VLIOutlineViewController::sortSelectionWithOption(const VLMSortingOption* option, platform::Error* outError)
{
    if (!treeController_ || !option)
        return BKSetError(outError, BKErrorCannotPerformEdit);
    VLMEditingContext* context = treeController_->editingContext();

    // Every run is worked out before anything changes: one that cannot be
    // sorted leaves all of them as they are, so the undo step never holds
    // half a sort. Runs of one parent share its container's order.
    struct Plan {
        std::shared_ptr<BKTreeNode> parent;
        std::vector<TDOObject*> order;
    };
    std::map<BKTreeNode*, Plan> plans;
    // The map is ordered by node address, which varies between runs of the program. This list
    // keeps the order in which the walk met the parents, so the moves are applied in a repeatable
    // order.
    std::vector<BKTreeNode*> planOrder;
    QString failure;
    const QSet<BKTreeNode*> sortable = sortableSelectedNodes();
    recursivelyApplyFunctionToContiguousChildNodes(
        [&](BKTreeNode* parent, qsizetype start, qsizetype length) {
            // The walk cannot be stopped early, so after a failure the remaining runs return at
            // once and the first message is kept.
            if (length < 2 || !failure.isEmpty())
                return;
            const std::optional<std::vector<const VLMSortingOption*>> offered
                = treeController_->sortingOptionsForChildrenOfNode(parent);
            if (!offered || offered->empty())
                return;
            if (!offers(*offered, option)) {
                TB_NOTREACHED(QStringLiteral("the sort option is not offered for these rows"));
                failure = QStringLiteral("%1: Cannot sort children of '%2' -- the option is not offered there")
                              .arg(shortDescription(), describe(parent));
                return;
            }
            const std::optional<VLMContainerDescription> description = treeController_->getContainerDescriptionForParent(parent);
            if (!description) {
                failure = QStringLiteral("%1: Cannot sort children of '%2' -- Unable to get container description")
                              .arg(shortDescription(), describe(parent));
                return;
            }
            auto found = plans.find(parent);
            // Only a parent's first run fetches the container's order. Later runs rearrange the
            // order already changed by earlier ones, so no run's result is lost.
            if (found == plans.end()) {
                found = plans.emplace(parent, Plan{parent->shared_from_this(),
                                                   VLMAllChildrenForContainerDescriptionSortedByRank(context, *description)})
                            .first;
                planOrder.push_back(parent);
            }
            std::vector<TDOObject*> run;
            const std::vector<BKTreeNode*>& children = parent->childNodes();
            for (qsizetype i = start; i < start + length; ++i)
                run.push_back(VLMTreeController::modelObjectOfNode(children[size_t(i)]));
            std::vector<TDOObject*> sorted = run;
            option->sort(sorted);
            // The sorted rows take the places the run holds among all the
            // container's children; every other child keeps its own.
            const std::unordered_set<TDOObject*> members(run.begin(), run.end());
            // For example, with the order a, d, c, b, e and the run d, c, b sorted to b, c, d, the
            // three member places are refilled in turn, giving a, b, c, d, e.
            size_t next = 0;
            for (TDOObject*& object : found->second.order)
                if (members.count(object) && next < sorted.size())
                    object = sorted[next++];
            // Catches a run object that is absent from the container's order, which leaves sorted
            // objects unplaced, and an object that occurs twice in the run, which makes the set
            // smaller than the run. The order may be partly rewritten by then, but a failure
            // discards every plan.
            if (next != sorted.size() || members.size() != run.size())
                failure = QStringLiteral("%1: Cannot sort children of '%2' -- Unable to move children after sorting.")
                              .arg(shortDescription(), describe(parent));
        },
        &sortable);

    if (!failure.isEmpty()) {
        qCWarning(lcSorting).noquote() << failure;
        return platform::setError(outError,
                                  platform::Error::make(BKErrorDomain, BKErrorCannotPerformEdit,
                                                        Tr::tr("The selected rows could not be sorted."),
                                                        Tr::tr("Nothing was changed. Some of the rows can no longer be sorted in place.")));
    }
    if (plans.empty())
        return true; // nothing to sort: runs of one row, or rows that keep no order of their own

    performRearrangeActionPreservingSelection([&] {
        // The undo manager may be null, in which case the sort still happens without a group.
        // Queuing starts before the group opens and is flushed after it closes.
        platform::UndoManager* undo = context->undoManager();
        treeController_->startQueuingChanges();
        if (undo)
            undo->beginUndoGrouping();
        for (BKTreeNode* parent : planOrder) {
            const std::vector<TDOObject*>& order = plans.at(parent).order;
            TDOObject::moveObjects(order, 0, order, VLMNamedObjectRank);
        }
        if (undo)
            undo->setActionName(Tr::tr("Sort"));
        // The tree hears the sort before the selection is given back.
        context->processPendingChanges();
        if (undo)
            undo->endUndoGrouping();
        treeController_->flushQueuedChanges();
    });
    return true;
}

// Preserves one of two things: the captured editing state if there is one, otherwise the selected
// rows. Both are recorded before the block runs, because afterwards the rows may have been
// rebuilt.
void VLIOutlineViewController::performRearrangeActionPreservingSelection(const std::function<void()>& block)
{
    if (!block || !treeController_)
        return;
    const std::optional<VLISelection> editing = captureSelection();
    // Shared pointers keep the old nodes alive through the rebuild, so they can still be used
    // afterwards to look up their successors.
    std::vector<std::shared_ptr<BKTreeNode>> selected;
    if (!editing)
        for (BKTreeNode* node : treeController_->selectedNodes())
            selected.push_back(node->shared_from_this());

    // An undo step of its own, not folded into the typing before it.
    platform::Window* window = outlineView_ ? platform::Window::windowForWidget(outlineView_) : nullptr;
    platform::WindowController* windowController = window ? window->windowController() : nullptr;
    // Coalescing has to be broken before the block registers its changes. If the window, its
    // controller or the document is missing, this step is skipped and the rearrangement goes
    // ahead.
    if (auto* document = windowController ? dynamic_cast<Document*>(windowController->document()) : nullptr)
        document->breakUndoCoalescingIfPossibleForWindowController(windowController);

    performWithoutAnimation(block);

    if (editing) {
        restoreSelection(*editing);
        return;
    }
    QSet<BKTreeNode*> found;
    // Rows without a counterpart after the rearrangement drop out, and the set merges any that
    // lead to the same node.
    for (const std::shared_ptr<BKTreeNode>& node : selected)
        if (BKTreeNode* now = findExistingNodeForPossiblyMovedNode(node.get()))
            found.insert(now);
    // The edit may have selected the moved rows already; an empty result
    // (every row gone) leaves its choice.
    if (!found.isEmpty())
        treeController_->setSelectedNodes(found);
    scrollSelectedNodesToVisible();
}

} // namespace velloc
