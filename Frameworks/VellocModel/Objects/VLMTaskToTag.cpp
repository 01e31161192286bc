// Links between actions and tags: adding, removing and ordering an action's
// tags, and how the editing context follows their changes.
#include "VellocModel/Objects/VLMTaskToTag.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMDerivedValues.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMTask.h"

#include <algorithm>

// ---- links ----

void VLMTaskToTag::storedValueDidChange(int index, const QVariant& value)
{
    if (index == TaskIndex)
        task_ = static_cast<VLMTask*>(objectFromVariant(value));
    else if (index == TagIndex)
        tag_ = static_cast<VLMContext*>(objectFromVariant(value));
}

void VLMTaskToTag::addTagsToTask(const std::vector<VLMContext*>& tags, VLMTask* task)
{
    if (!task || !task->editingContext() || task->hasBeenDeletedOrInvalidated())
        return;
    // One tag at a time through the tag's side, so mutual exclusion holds the
    // same way (a later sibling of the list replaces an earlier one).
    for (VLMContext* tag : tags)
        addTasksToTag({task}, tag);
}

void VLMTaskToTag::removeTagsFromTask(const std::vector<VLMContext*>& tags, VLMTask* task)
{
    TDOEditingContext* context = task->editingContext();
    if (!context)
        return;
    std::vector<TDOObject*> doomed;
    for (VLMTaskToTag* l : task->tagLinks())
        if (std::find(tags.begin(), tags.end(), l->tag()) != tags.end())
            doomed.push_back(l);
    if (!doomed.empty())
        context->deleteObjects(doomed);
}

void VLMTaskToTag::moveTagsInTask(const std::vector<VLMContext*>& tags, VLMTask* task, VLMContext* afterTag)
{
    std::vector<VLMContext*> order = task->orderedTags();
    std::vector<VLMContext*> moving;
    for (VLMContext* t : order)
        if (std::find(tags.begin(), tags.end(), t) != tags.end())
            moving.push_back(t);
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](VLMContext* t) { return std::find(moving.begin(), moving.end(), t) != moving.end(); }),
                order.end());
    auto at = afterTag ? std::find(order.begin(), order.end(), afterTag) : order.end();
    auto insertAt = afterTag && at != order.end() ? at + 1 : (afterTag ? order.end() : order.begin());
    order.insert(insertAt, moving.begin(), moving.end());
    task->setOrderedTags(order);
}

// ---- how the editing context follows changes of links ----

// A link moves its tag's counts by its action's part in them. While loading,
// the hooks of an object come before it is marked inserted (or never, for one
// a later transaction removes), so its tags are counted again instead.
void VLMTaskToTag::wasInserted(VLMObjectChanges& changes)
{
    VLMDerivedValues& derived = changes.derivedValues();
    if (changes.isLoading()) {
        if (task())
            derived.markTask(task(), false);
        if (tag())
            derived.markAggregate(tag());
        return;
    }
    if (task() && tag())
        derived.markLinkAdded(task(), tag());
}

void VLMTaskToTag::didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue)
{
    if (VLMContext* t = tag(); t && t->lastRankInTag_ && rankInTag() > *t->lastRankInTag_)
        t->lastRankInTag_ = rankInTag();
    if (index != TaskIndex && index != TagIndex)
        return; // its places in the two orders count for nothing in the derived values
    VLMDerivedValues& derived = changes.derivedValues();
    TDOObject* old = TDOObject::objectFromVariant(oldValue);
    if (changes.isLoading()) {
        if (old) {
            if (isTask(old))
                derived.markTask(static_cast<VLMTask*>(old), false);
            else
                derived.markAggregate(static_cast<VLMContext*>(old));
        }
        if (task())
            derived.markTask(task(), false);
        if (tag())
            derived.markAggregate(tag());
        return;
    }
    // A link that names another tag or action is the old link gone and a new one come.
    if (index == TagIndex) {
        derived.markLinkChanged(task(), static_cast<VLMContext*>(old), tag());
    } else {
        if (old)
            derived.markLinkRemoved(static_cast<VLMTask*>(old), tag());
        derived.markLinkAdded(task(), tag());
    }
}

void VLMTaskToTag::wasRemoved(VLMObjectChanges& changes)
{
    VLMDerivedValues& derived = changes.derivedValues();
    if (changes.isLoading()) {
        if (task() && !task()->hasBeenDeletedOrInvalidated())
            derived.markTask(task(), false);
        if (tag() && !tag()->hasBeenDeletedOrInvalidated())
            derived.markAggregate(tag());
        return;
    }
    // Told once the action's links no longer hold it.
    if (task() && tag())
        derived.markLinkRemoved(task(), tag());
}
