/*
 * Works out how one parent's old list of rows becomes its new one, and plays the result on the
 * outline view. The planner matches rows by model object, keeps those still in relative order, and
 * emits a removal, an insertion and then reloads; each step's indexes assume the earlier steps
 * have run, so the list must be executed in order. The context passed to it collects removed items
 * and item replacements across parents, so a caller can skip subtrees that are going away and
 * translate old items to new ones.
 */
#include "App/ContentTableView/VLIRowAnimationOperation.h"

#include "App/ContentTableView/VLIOutlineViewController.h"

#include <QStringList>

namespace velloc {

using platform::IndexSet;
using platform::OutlineItem;
using platform::OutlineView;
using platform::TableViewAnimation;

namespace {

constexpr quint64 FadeAnimation = quint64(TableViewAnimation::Fade);

QString describeIndexes(const IndexSet& indexes)
{
    // Indexes 0 and 2 give "[0, 2]"; an empty set gives "[]".
    QStringList parts;
    for (int index : indexes)
        parts << QString::number(index);
    return QStringLiteral("[%1]").arg(parts.join(QStringLiteral(", ")));
}

} // namespace

// ---- context ----

std::unique_ptr<VLIOutlineViewAnimationOperationContext>
VLIOutlineViewAnimationOperationContext::contextWithOutlineView(OutlineView* outlineView)
{
    if (!outlineView)
        return nullptr;
    // The constructor is private, which std::make_unique could not reach, hence the plain new.
    return std::unique_ptr<VLIOutlineViewAnimationOperationContext>(new VLIOutlineViewAnimationOperationContext(outlineView));
}

void VLIOutlineViewAnimationOperationContext::addRemovedItems(const std::vector<OutlineItem>& items)
{
    // Adds to what earlier parents recorded; nothing is taken out during the context's life.
    removedItems_.insert(items.begin(), items.end());
}

bool VLIOutlineViewAnimationOperationContext::animationOperationWillRemoveItem(OutlineItem item) const
{
    // The null item stands for the top level, which is never removed. With no removals recorded
    // the climb through the parents is spared.
    if (!item || removedItems_.empty())
        return false;
    // Starts with the item itself and climbs until the outline answers no parent. The chain is the
    // one the outline holds at the time of the call, not the one in the new model.
    for (OutlineItem up = item; up; up = outlineView_->parentForItem(up))
        if (removedItems_.contains(up))
            return true;
    return false;
}

void VLIOutlineViewAnimationOperationContext::setCurrentItemForPreviousItem(OutlineItem current, OutlineItem previous)
{
    currentItemsByPreviousItem_[previous] = current;
}

OutlineItem VLIOutlineViewAnimationOperationContext::currentItemForPreviousItem(OutlineItem previous) const
{
    auto found = currentItemsByPreviousItem_.find(previous);
    // An item without a record stands for itself, so callers can translate any previous item
    // without checking first.
    return found == currentItemsByPreviousItem_.end() ? previous : found->second;
}

// ---- the difference of one parent's children ----

VLIOutlineViewAnimationOptions VLIOutlineViewAnimationOperation::standardAnimationOptions()
{
    return {FadeAnimation, FadeAnimation, 0};
}

VLIOutlineViewAnimationOptions
VLIOutlineViewAnimationOperation::animationOptionsForOutlineViewController(const VLIOutlineViewController& controller)
{
    // Without permission to animate both animations are 0; the operations are still planned and
    // run the same way.
    return controller.effectiveAnimationAllowed() ? standardAnimationOptions() : VLIOutlineViewAnimationOptions{};
}

QString VLIOutlineViewAnimationOperation::describeItem(OutlineItem item)
{
    if (!item)
        return QStringLiteral("<ROOT_NODE>");
    return QStringLiteral("<BKTreeNode:0x%1>").arg(quintptr(item), 0, 16);
}

VLIOutlineViewAnimationOperation::OperationList VLIOutlineViewAnimationOperation::animationOperationsForParentItem(
    OutlineItem parent, const std::vector<OutlineItem>& previousChildren, const std::vector<OutlineItem>& currentChildren,
    const ModelObjectOfItem& modelObjectOfItem, const std::unordered_set<OutlineItem>& reloadingItems,
    const VLIOutlineViewAnimationOptions& options, VLIOutlineViewAnimationOperationContext& context)
{
    // 1, 2: the two sides indexed. A later item with the same model object
    // replaces an earlier one.
    std::unordered_map<OutlineItem, qint64> previousIndexByItem;
    // Starts with all previous model objects and loses the removed ones in step 3, so what is left
    // for step 5 is the survivors. That step depends on this order.
    std::unordered_map<const void*, OutlineItem> previousItemByModelObject;
    // Filled with null at first, so a child without a model object stays null here. Keeping the
    // answers means modelObjectOfItem is called once per child.
    std::vector<const void*> previousModelObjects(previousChildren.size());
    previousIndexByItem.reserve(previousChildren.size());
    previousItemByModelObject.reserve(previousChildren.size());
    for (size_t i = 0; i < previousChildren.size(); ++i) {
        OutlineItem item = previousChildren[i];
        previousIndexByItem[item] = qint64(i);
        if (const void* object = modelObjectOfItem(item)) {
            previousModelObjects[i] = object;
            previousItemByModelObject[object] = item;
        }
    }
    std::unordered_map<const void*, OutlineItem> currentItemByModelObject;
    std::vector<const void*> currentModelObjects(currentChildren.size());
    // Where each current item stands (its first place, which is where a scan
    // from the start meets it): the index map that replaces a search of the
    // list for every previous child.
    std::unordered_map<OutlineItem, size_t> currentIndexByItem;
    currentItemByModelObject.reserve(currentChildren.size());
    currentIndexByItem.reserve(currentChildren.size());
    for (size_t k = 0; k < currentChildren.size(); ++k) {
        OutlineItem item = currentChildren[k];
        // emplace keeps the first index of a repeated item, unlike the assignment used for the
        // previous side, which keeps the last.
        currentIndexByItem.emplace(item, k);
        if (const void* object = modelObjectOfItem(item)) {
            currentModelObjects[k] = object;
            currentItemByModelObject[object] = item;
        }
    }

    // 3: removals, from the last previous child to the first. A child
    // survives when its counterpart stands before the counterparts of every
    // later survivor.
    OperationList operations;
    IndexSet removedIndexes;
    std::vector<OutlineItem> removedItems;
    // The exclusive upper bound for the next survivor's place in the current list. It begins at
    // the list's size, so the last previous child may match anywhere, and it only shrinks, which
    // keeps the survivors in the same order on both sides.
    size_t limit = currentChildren.size();
    for (size_t i = previousChildren.size(); i-- > 0;) {
        const void* object = previousModelObjects[i];
        // Equal to limit means no usable counterpart. From A B C to A C B: C is found at 1 and
        // lowers limit to 1; B stands at 2, not below 1, so it is removed; A at 0 survives. Index
        // 1 is removed and, later, index 2 inserted.
        size_t found = limit;
        if (object) {
            auto counterpart = currentItemByModelObject.find(object);
            if (counterpart != currentItemByModelObject.end()) {
                auto position = currentIndexByItem.find(counterpart->second);
                if (position != currentIndexByItem.end() && position->second < limit)
                    found = position->second;
            }
        }
        if (found == limit) {
            removedIndexes.insert(int(i));
            removedItems.push_back(previousChildren[i]);
            // Only the previous item the map names leaves it (an earlier
            // duplicate of the same model object never was in it).
            if (object) {
                // Erasing by model object alone would also drop a later duplicate that survived,
                // and step 5 would then insert a row that is still showing.
                auto named = previousItemByModelObject.find(object);
                if (named != previousItemByModelObject.end() && named->second == previousChildren[i])
                    previousItemByModelObject.erase(named);
            }
        } else {
            limit = found;
        }
    }
    // 4.
    if (!removedIndexes.empty()) {
        // Goes first because its indexes count in the untouched previous list. In the example
        // above, removing 1 leaves A C, and inserting at 2 then gives A C B.
        operations.push_back(std::make_unique<VLIOutlineViewRemoveAnimationOperation>(removedIndexes, parent,
                                                                                       options.removalAnimation));
        // Lets animationOperationWillRemoveItem answer for these items and everything below them
        // when later parents are handled.
        context.addRemovedItems(removedItems);
    }

    // 5: insertions and reloads, in the order of the current children.
    IndexSet insertedIndexes;
    OperationList reloads;
    for (size_t k = 0; k < currentChildren.size(); ++k) {
        OutlineItem current = currentChildren[k];
        const void* object = currentModelObjects[k];
        // A null object is sent straight to end(), so a row without a model object falls into the
        // insertions.
        auto survivor = object ? previousItemByModelObject.find(object) : previousItemByModelObject.end();
        if (survivor == previousItemByModelObject.end()) {
            insertedIndexes.insert(int(k));
            continue;
        }
        OutlineItem previous = survivor->second;
        // The same item with no reload requested needs no operation; its row just shifts with the
        // removals and insertions around it.
        if (previous == current && !reloadingItems.contains(current))
            continue;
        // at() cannot throw here: each item in the survivor map was given an index in the same
        // loop that put it there. Reloads are held back because their indexes are valid only once
        // the insertion has run.
        reloads.push_back(std::make_unique<VLIOutlineViewReloadAnimationOperation>(
            previous, previousIndexByItem.at(previous), current, qint64(k), parent));
        context.setCurrentItemForPreviousItem(current, previous);
    }
    // 6, 7.
    if (!insertedIndexes.empty())
        operations.push_back(std::make_unique<VLIOutlineViewInsertAnimationOperation>(insertedIndexes, parent,
                                                                                       options.insertionAnimation));
    for (auto& reload : reloads)
        operations.push_back(std::move(reload));
    return operations;
}

// ---- the operations ----

void VLIOutlineViewInsertAnimationOperation::runOperationInOutlineView(OutlineView* outlineView) const
{
    outlineView->insertItems(indexes_, parent_, TableViewAnimation(options_));
}

QString VLIOutlineViewInsertAnimationOperation::description() const
{
    return QStringLiteral("INSERT operation: parent = %1, childIndexes = %2").arg(describeItem(parent_), describeIndexes(indexes_));
}

void VLIOutlineViewRemoveAnimationOperation::runOperationInOutlineView(OutlineView* outlineView) const
{
    outlineView->removeItems(indexes_, parent_, TableViewAnimation(options_));
}

QString VLIOutlineViewRemoveAnimationOperation::description() const
{
    return QStringLiteral("REMOVE operation: parent = %1, childIndexes = %2").arg(describeItem(parent_), describeIndexes(indexes_));
}

void VLIOutlineViewReloadAnimationOperation::runOperationInOutlineView(OutlineView* outlineView) const
{
    // The item object is unchanged, so its row can be refreshed without leaving the outline.
    if (previousItem_ == currentItem_) {
        outlineView->reloadItem(currentItem_, false);
        return;
    }
    // The previous index only chooses the animation. A row going from 4 to 2 because two rows
    // above it left is faded; one staying at 3 is swapped without animation.
    const TableViewAnimation animation = previousIndex_ != currentIndex_ ? TableViewAnimation::Fade : TableViewAnimation::None;
    const IndexSet at{int(currentIndex_)};
    // By now the removal and insertion have put the old row at its current index, so both calls
    // use that index. Run earlier, this could take out a different row.
    outlineView->removeItems(at, parent_, animation);
    outlineView->insertItems(at, parent_, animation);
}

QString VLIOutlineViewReloadAnimationOperation::description() const
{
    // Each arg() call fills the lowest markers still open, so the order of the calls must follow
    // the numbering: the first takes %1 and %2 together, the others one each.
    return QStringLiteral("RELOAD operation: parent = %1, previous item = %2, index = %3, current item = %4, index = %5")
        .arg(describeItem(parent_), describeItem(previousItem_))
        .arg(previousIndex_)
        .arg(describeItem(currentItem_))
        .arg(currentIndex_);
}

} // namespace velloc
