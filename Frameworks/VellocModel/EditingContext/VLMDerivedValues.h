#pragma once
// The derived (effective) values of one editing context, kept up to date
// incrementally. A change marks what it can affect (an action's subtree, its
// siblings in a sequential group, its project, folders and tags); update()
// recomputes only that and announces each derived key that changed. The
// passing of time is followed through each action's next time boundary.
// The context owns it and feeds it from its change hooks; the objects'
// summaries are written here only (and by the snapshot cache).

#include "Platform/RunLoop.h"
#include "VellocModel/Objects/VLMObject.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <map>
#include <vector>

class VLMEditingContext;
class VLMTask;
class VLMProjectInfo;
class VLMFolder;
class VLMContext;
class VLMTaskToTag;

class VLMDerivedValues {
public:
    explicit VLMDerivedValues(VLMEditingContext& context);
    ~VLMDerivedValues();
    VLMDerivedValues(const VLMDerivedValues&) = delete;
    VLMDerivedValues& operator=(const VLMDerivedValues&) = delete;

    // Recomputes what changed since the last call; cheap when nothing did.
    void update();
    // Recomputes the values that depend on the time for every action whose
    // boundary has passed, then processes the context's pending changes.
    void noteTimeChanged();
    // Marks the actions whose boundary has passed (without recomputing).
    void markPassedTimeBoundaries();
    QDateTime nextTimeBoundary() const;
    void setSchedulesTimeBoundaries(bool on) { schedulesTimeBoundaries_ = on; }
    void scheduleTimeBoundary();
    size_t lastRecomputedTaskCount() const { return lastRecomputedTaskCount_; }

    // ---- what a change marks (from the objects' change hooks) ----
    void markAll() { allDirty_ = true; }
    // An action's own values: its subtree (its sequential parent's with
    // `siblingsToo`: the change may block or free later siblings), its
    // parent's counts, its project and its tags.
    void markTask(VLMTask* task, bool siblingsToo);
    // An action joined or left `parent`: its counts, its order, its project.
    void markTaskMembership(VLMTask* parent);
    void markTaskSubtree(VLMTask* task) { dirtyTaskRoots_.insert(task); }
    void markProject(VLMProjectInfo* project) { dirtyProjects_.insert(project); }
    // A folder's or tag's sums of its children; its tree: names and states down from it.
    void markAggregate(VLMFolder* folder) { dirtyFolders_.insert(folder); }
    void markAggregate(VLMContext* tag) { dirtyTags_.insert(tag); }
    void markTree(VLMFolder* folder);
    void markTree(VLMContext* tag);
    void markProjectOf(VLMTask* task);
    // What the action's tags count of it (available, remaining, due soon,
    // overdue) may change: the change is added to their counts, so an edit
    // costs the same however many actions the tags hold.
    void markTagsOfTask(VLMTask* task);
    // A link between `task` and a tag came, went, or now names `added`
    // instead of `removed` (either may be null); called once the task's links
    // show it. The tags' counts move by the action's part in them, and the
    // action is recomputed (a tag on hold holds it).
    void markLinkChanged(VLMTask* task, VLMContext* removed, VLMContext* added);
    void markLinkAdded(VLMTask* task, VLMContext* tag) { markLinkChanged(task, nullptr, tag); }
    void markLinkRemoved(VLMTask* task, VLMContext* tag) { markLinkChanged(task, tag, nullptr); }
    // Forgets the object in every pending set. A going action's part in its
    // tags' counts is taken out at the next update() (which a load runs
    // before it frees what it removed): the action is kept until then.
    void forget(VLMTask* task);
    void forget(VLMProjectInfo* project) { dirtyProjects_.remove(project); }
    void forget(VLMFolder* folder);
    void forget(VLMContext* tag);
    // A project whose next action this is forgets it.
    void forgetNextTask(VLMTask* task);
    // An action's next time boundary (VLMNoTime: none).
    void setTimeBoundary(VLMTask* task, VLMTime boundary);

private:
    friend struct VLMSnapshotSummaries;
    struct Thresholds;
    struct TreePass;

    void recomputeFolderTree(VLMFolder* folder);
    void recomputeTagTree(VLMContext* tag);
    // With a `pass`, on one of several threads: what would go into the shared
    // sets and the time boundaries is collected there instead, and each
    // action's counts follow its subtree.
    void recomputeTaskTree(VLMTask* task, const Thresholds& t, bool containerSequential, bool earlierSiblingRemaining,
                           TreePass* pass = nullptr);
    void computeTask(VLMTask* task, const Thresholds& t, bool containerSequential, bool earlierSiblingRemaining,
                     TreePass* pass = nullptr);
    // A load's first computation of every tree of actions (with their counts
    // and their projects) on a few threads, each over whole trees: an action's
    // values come from its containers and its subtree only. False when it is
    // not such a computation (the caller then goes the usual way).
    bool recomputeTaskTreesConcurrently(const QSet<VLMTask*>& roots, const Thresholds& t);
    void recomputeTaskAggregate(VLMTask* task);
    void recomputeProject(VLMProjectInfo* project, TreePass* pass = nullptr);
    void recomputeFolderAggregate(VLMFolder* folder);
    void recomputeTagAggregate(VLMContext* tag);
    // What the tags counted of an action since they last counted: its values
    // (tagCountedValues) and, once one of its links changed, the tags it was
    // linked to then (a tag twice for two links); otherwise its links are the
    // ones counted.
    struct TagCounted {
        uint8_t values = 0;
        bool linksChanged = false;
        std::vector<VLMContext*> tags;
    };
    static uint8_t tagCountedValues(const VLMTask* task);
    static std::vector<VLMContext*> linkedTags(const VLMTask* task);
    TagCounted& noteTagCountedValues(VLMTask* task, uint8_t counted);
    void noteLinksCounted(VLMTask* task, VLMContext* removed, VLMContext* added);
    void applyTagCountChanges(const QHash<VLMTask*, TagCounted>& counted, const QSet<VLMContext*>& recounted);
    void setNextTaskFlag(VLMTask* task, bool on);
    template <typename T, typename S>
    void applySummary(T* object, S& current, const S& next);

    VLMEditingContext& context_;
    bool schedulesTimeBoundaries_ = true;
    bool allDirty_ = false;
    VLMTime lastUpdateNow_ = VLMNoTime; // the moment the values were last computed for
    std::pair<VLMTime, VLMTime> today_{0, 0}; // the local day of that moment: its start, the next day's
    bool fullRecompute_ = false;
    QSet<VLMTask*> dirtyTaskRoots_;
    QSet<VLMTask*> dirtyTaskAggregates_;
    QSet<VLMProjectInfo*> dirtyProjects_;
    QSet<VLMFolder*> dirtyFolderTrees_;
    QSet<VLMFolder*> dirtyFolders_;
    QSet<VLMContext*> dirtyTagTrees_;
    QSet<VLMContext*> dirtyTags_;
    // Actions whose counted values or links may have changed since the tags
    // last counted them → what the tags counted of them.
    QHash<VLMTask*, TagCounted> countedByTags_;
    std::multimap<VLMTime, VLMTask*> timeBoundaries_;
    platform::DelayedPerform boundaryTimer_;
    VLMTime scheduledBoundary_ = VLMNoTime;
    size_t lastRecomputedTaskCount_ = 0;
};
