#pragma once
// The link between an action and one of its tags, with its place in the
// action's tag order and in the tag's action order.

#include "VellocModel/Objects/VLMObject.h"

class VLMTask;
class VLMContext;

class VLMTaskToTag : public VLMObject {
public:
    enum : int { TaskIndex = 2, TagIndex, RankInTaskIndex, RankInTagIndex, AttributeCount };

    explicit VLMTaskToTag(const TDOEntity* entity) : VLMObject(entity) {}

    VLMTask* task() const { return task_; }
    VLMContext* tag() const { return tag_; }
    qint64 rankInTask() const { return integerValue(RankInTaskIndex); }
    qint64 rankInTag() const { return integerValue(RankInTagIndex); }
    void setRankInTask(qint64 r) { setStoredValue(RankInTaskIndex, QVariant::fromValue(r)); }
    void setRankInTag(qint64 r) { setStoredValue(RankInTagIndex, QVariant::fromValue(r)); }

    // Link edits with undo; each keeps the other order stable.
    static void addTagsToTask(const std::vector<VLMContext*>& tags, VLMTask* task);
    static void removeTagsFromTask(const std::vector<VLMContext*>& tags, VLMTask* task);
    // Moves the tags (already on the task) after `afterTag` (none = to the front).
    static void moveTagsInTask(const std::vector<VLMContext*>& tags, VLMTask* task, VLMContext* afterTag);
    // The same seen from the tag: actions appended to the tag's order (each at
    // the end of its own tags), removed, or moved after `afterTask` (none = to
    // the front). Under a parent whose children are mutually exclusive, an
    // action that gets the tag loses the sibling it carried, which gives up its place.
    static void addTasksToTag(const std::vector<VLMTask*>& tasks, VLMContext* tag);
    static void removeTasksFromTag(const std::vector<VLMTask*>& tasks, VLMContext* tag);
    static void moveTasksInTag(const std::vector<VLMTask*>& tasks, VLMContext* tag, VLMTask* afterTask);
    // The tags the action carries that `tag` excludes (its siblings under a mutually exclusive parent).
    static std::vector<VLMContext*> tagsExcludedBy(const VLMContext* tag, const VLMTask* task);

protected:
    void wasInserted(VLMObjectChanges& changes) override;
    void didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue) override;
    void wasRemoved(VLMObjectChanges& changes) override;
    void storedValueDidChange(int index, const QVariant& value) override;

private:
    VLMTask* task_ = nullptr;
    VLMContext* tag_ = nullptr;
};
