// The Sort command of the tree controllers: which rows can be sorted, and
// sorting them in the model for good.
#include "VellocModel/Trees/VLMTreeController.h"

#include "BKDataTypes/BKErrors.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Trees/VLMSortingOptions.h"
#include "VellocModel/VLMTr.h"

#include <QLoggingCategory>
#include <map>
#include <unordered_set>

namespace {

Q_LOGGING_CATEGORY(lcSorting, "velloc.model.trees.sorting")

// The options that make sense for the children of an entity: dates, flags
// and estimates are actions'; anything else sorts by name.
std::vector<const VLMSortingOption*> optionsForEntity(const QString& entityName)
{
    if (entityName == VLMTaskEntityName)
        return VLMAvailableSortingOptions();
    std::vector<const VLMSortingOption*> out;
    for (const VLMSortingOption* option : VLMAvailableSortingOptions())
        if (option->identifier() == QLatin1String("name"))
            out.push_back(option);
    return out;
}

bool offers(const std::vector<const VLMSortingOption*>& options, const VLMSortingOption* option)
{
    return option && std::any_of(options.begin(), options.end(), [option](const VLMSortingOption* o) {
               return o == option || o->identifier() == option->identifier();
           });
}

QString describe(const BKTreeNode* node)
{
    if (!node || node->isRootNode())
        return QStringLiteral("(root)");
    const TDOObject* object = VLMTreeController::modelObjectOfNode(node);
    return object ? object->persistentIdentifier() : QStringLiteral("(no model object)");
}

} // namespace

const std::vector<const VLMSortingOption*>& VLMTreeController::availableSortingOptions()
{
    return VLMAvailableSortingOptions();
}

std::optional<VLMContainerDescription> VLMTreeController::getContainerDescriptionForParent(const BKTreeNode* parent) const
{
    if (!parent || !parent->inTree() || parent->controller() != this
        || (parent->kind() != BKTreeNodeKind::Root && parent->kind() != BKTreeNodeKind::Model))
        return std::nullopt;
    const std::optional<Container> container = containerForNode(parent);
    if (!container)
        return std::nullopt;
    return VLMContainerDescription::containerDescriptionWithContainer(container->task, VLMTaskEntityName);
}

std::optional<std::vector<const VLMSortingOption*>> VLMTreeController::sortingOptionsForChildrenOfNode(const BKTreeNode* node) const
{
    const std::optional<VLMContainerDescription> description = getContainerDescriptionForParent(node);
    if (!description)
        return std::nullopt;
    // The rows must be that container's own children: a level that gathers
    // rows from elsewhere (the next actions of many projects, placeholders)
    // would otherwise be moved into the container by sorting.
    const std::vector<TDOObject*> all = VLMAllChildrenForContainerDescriptionSortedByRank(context_, *description);
    const std::unordered_set<TDOObject*> stored(all.begin(), all.end());
    for (BKTreeNode* child : const_cast<BKTreeNode*>(node)->childNodes()) {
        TDOObject* object = child->kind() == BKTreeNodeKind::Model ? modelObjectOfNode(child) : nullptr;
        if (!object || !stored.contains(object))
            return std::nullopt;
    }
    return optionsForEntity(description->entityName());
}

bool VLMTreeController::canSortNode(const BKTreeNode* node) const
{
    if (!node || !node->inTree() || node->controller() != this || node->kind() != BKTreeNodeKind::Model)
        return false;
    const TDOObject* object = modelObjectOfNode(node);
    return object && !object->hasBeenDeletedOrInvalidated() && sortingOptionsForChildrenOfNode(node->parentNode());
}

namespace {

// One run, inside the caller's undo group.
bool sortRun(VLMTreeController& tree, BKTreeNode* parent, qsizetype start, qsizetype length,
             const VLMSortingOption* option)
{
    const std::optional<std::vector<const VLMSortingOption*>> options = tree.sortingOptionsForChildrenOfNode(parent);
    if (!options || !offers(*options, option)) {
        qCWarning(lcSorting) << "Cannot sort children of" << describe(parent) << "-- the option is not offered there";
        return false;
    }
    const std::optional<VLMContainerDescription> description = tree.getContainerDescriptionForParent(parent);
    if (!description) {
        qCWarning(lcSorting) << "Cannot sort children of" << describe(parent) << "-- Unable to get container description";
        return false;
    }
    const std::vector<BKTreeNode*>& children = parent->childNodes();
    if (start < 0 || length < 2 || start + length > qsizetype(children.size()))
        return false;
    std::vector<TDOObject*> run;
    for (qsizetype i = start; i < start + length; ++i)
        run.push_back(VLMTreeController::modelObjectOfNode(children[size_t(i)]));
    std::vector<TDOObject*> sorted = run;
    option->sort(sorted);
    // The sorted rows take the places the run holds among all the
    // container's children; every other child, shown or hidden, keeps its
    // own. Nothing changes container (an inbox item filed under a project
    // stays in the inbox), and only ranks that differ are written.
    std::vector<TDOObject*> order = VLMAllChildrenForContainerDescriptionSortedByRank(tree.editingContext(), *description);
    const std::unordered_set<TDOObject*> members(run.begin(), run.end());
    size_t next = 0;
    for (TDOObject*& object : order)
        if (members.contains(object))
            object = sorted[next++];
    if (next != sorted.size()) {
        qCWarning(lcSorting) << "Cannot sort children of" << describe(parent) << "-- Unable to move children after sorting.";
        return false;
    }
    TDOObject::moveObjects(order, 0, order, VLMNamedObjectRank);
    return true;
}

} // namespace

bool VLMTreeController::sortChildNodes(BKTreeNode* parent, qsizetype start, qsizetype length,
                                       const VLMSortingOption* option, platform::Error* outError)
{
    if (!parent || !parent->inTree() || parent->controller() != this || !option)
        return BKSetError(outError, BKErrorCannotPerformEdit);
    startQueuingChanges();
    beginModelChange();
    const bool sorted = sortRun(*this, parent, start, length, option);
    endModelChange(VLMTr::tr("Sort"));
    flushQueuedChanges();
    return sorted || BKSetError(outError, BKErrorCannotPerformEdit);
}

bool VLMTreeController::sortNodes(const std::vector<BKTreeNode*>& nodes, const VLMSortingOption* option,
                                  platform::Error* outError)
{
    // The runs: per parent, the indexes of the given rows, consecutive ones together.
    std::map<BKTreeNode*, std::vector<qsizetype>> byParent;
    for (BKTreeNode* node : nodes)
        if (canSortNode(node))
            byParent[node->parentNode()].push_back(node->indexInParent());
    struct Run {
        std::shared_ptr<BKTreeNode> parent;
        qsizetype start, length;
    };
    std::vector<Run> runs;
    for (auto& [parent, indexes] : byParent) {
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        for (size_t i = 0; i < indexes.size();) {
            size_t j = i + 1;
            while (j < indexes.size() && indexes[j] == indexes[j - 1] + 1)
                ++j;
            if (j - i >= 2)
                runs.push_back({parent->shared_from_this(), indexes[i], qsizetype(j - i)});
            i = j;
        }
    }
    if (!option || runs.empty())
        return BKSetError(outError, BKErrorCannotPerformEdit);
    // Sorting one run moves no row of another (each keeps to its own
    // places); the tree arranges once, after the last, so every run's
    // indexes are those of the tree as it was.
    bool any = false;
    startQueuingChanges();
    beginModelChange();
    for (const Run& run : runs)
        if (run.parent->inTree())
            any = sortRun(*this, run.parent.get(), run.start, run.length, option) || any;
    endModelChange(VLMTr::tr("Sort"));
    flushQueuedChanges();
    return any || BKSetError(outError, BKErrorCannotPerformEdit);
}
