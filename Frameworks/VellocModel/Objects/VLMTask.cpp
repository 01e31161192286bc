// Actions: derived keys, children and tags, completion, selections and moves,
// and how the editing context follows their changes.
#include "VellocModel/Objects/VLMTask.h"

#include "VellocModel/Objects/VLMAlarm.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMDerivedKeys.h"
#include "VellocModel/EditingContext/VLMDerivedValues.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <algorithm>

#include "VellocModel/Objects/VLMObjectSupport.h"
#include "VellocModel/Objects/VLMTaskSupport.h"
#include "VellocModel/VLMTr.h"

using namespace vlm_detail;
using vlm_task_detail::changeAnnounced;

// ---- actions ----

const VLMDerivedKeyTable<VLMTask>& VLMTaskDerivedKeys()
{
    using K = VLMDerivedKey<VLMTask>;
    // Built once, on the first call, and shared by all actions: the functions capture nothing and
    // take the action as their argument. What they read comes from the summary, so these keys are
    // as current as its last computation.
    static const VLMDerivedKeyTable<VLMTask> table({
        K{VLMTaskEffectiveDateToStart, [](const VLMTask* t) { return dateVariant(t->summary().effectiveDateToStart); }},
        K{VLMTaskEffectiveDateDue, [](const VLMTask* t) { return dateVariant(t->summary().effectiveDateDue); }},
        K{VLMTaskEffectiveDatePlanned, [](const VLMTask* t) { return dateVariant(t->summary().effectiveDatePlanned); }},
        K{VLMTaskEffectiveDateCompleted, [](const VLMTask* t) { return dateVariant(t->summary().effectiveDateCompleted); }},
        K{VLMActiveObjectEffectiveDateHidden, [](const VLMTask* t) { return dateVariant(t->summary().effectiveDateHidden); }},
        K{VLMActiveObjectEffectiveHidden, [](const VLMTask* t) { return QVariant(t->isEffectiveDropped()); }},
        K{VLMTaskEffectiveCompleted, [](const VLMTask* t) { return QVariant(t->isEffectiveCompleted()); }},
        K{VLMTaskEffectiveDropped, [](const VLMTask* t) { return QVariant(t->isEffectiveDropped()); }},
        K{VLMTaskRemaining, [](const VLMTask* t) { return QVariant(t->isRemaining()); }},
        K{VLMTaskBlocked, [](const VLMTask* t) { return QVariant(t->isBlocked()); }},
        K{VLMTaskBlockedByFutureStartDate, [](const VLMTask* t) { return QVariant(t->isBlockedByFutureStartDate()); }},
        K{VLMTaskAvailable, [](const VLMTask* t) { return QVariant(t->isAvailable()); }},
        K{VLMTaskDueSoon, [](const VLMTask* t) { return QVariant(t->isDueSoon()); }},
        K{VLMTaskOverdue, [](const VLMTask* t) { return QVariant(t->isOverdue()); }},
        K{VLMTaskEffectiveFlagged, [](const VLMTask* t) { return QVariant(t->isEffectiveFlagged()); }},
        K{VLMTaskFlaggedEffectiveBooleanState, [](const VLMTask* t) { return QVariant(int(t->summary().flaggedState)); }},
        K{VLMTaskEffectiveInInbox, [](const VLMTask* t) { return QVariant(t->isEffectiveInInbox()); }},
        K{VLMEffectiveStatusKey, [](const VLMTask* t) { return QVariant(statusName(t->summary().effectiveStatus)); }},
        K{VLMActiveObjectEffectiveActive, [](const VLMTask* t) { return QVariant(t->isEffectiveActive()); }},
        K{VLMNamedObjectHierarchicalName, [](const VLMTask* t) { return QVariant(t->hierarchicalName()); }},
        K{VLMTreeObjectChildrenCount, [](const VLMTask* t) { return QVariant(t->summary().childrenCount); }},
        K{VLMTaskChildrenCountAvailable, [](const VLMTask* t) { return QVariant(t->summary().childrenCountAvailable); }},
        K{VLMTaskChildrenCountCompleted, [](const VLMTask* t) { return QVariant(t->summary().childrenCountCompleted); }},
        K{VLMTaskNextTaskOfProjectInfo, [](const VLMTask* t) { return QVariant(t->isNextTaskOfProjectInfo()); }},
    });
    return table;
}

QVariant VLMTask::derivedValueForKey(const QString& key) const
{
    // Keys of the table come first. Those below are worked out at each read from stored values and
    // references, and the rest go to the base class. A key added here must be added to
    // isDerivedKey too.
    if (VLMTaskDerivedKeys().contains(key))
        return VLMTaskDerivedKeys().value(this, key);
    if (key == VLMTaskCompleted)
        return isCompleted();
    if (key == VLMTaskDropped)
        return isDropped();
    // Looks at the action's own drop date, while VLMActiveObjectEffectiveActive reads the status
    // in the summary; the two can differ.
    if (key == VLMActiveObjectActive)
        return !isDropped();
    if (key == VLMTaskProjectInfo)
        return objectVariant(projectInfo());
    if (key == VLMTaskContainingProjectInfo)
        return objectVariant(containingProjectInfo());
    if (key == VLMTaskTagged)
        return isTagged();
    if (key == VLMTaskAssignedProjectTask)
        return objectVariant(assignedProjectTask());
    if (key == VLMTaskContainingProjectContainsSingletons)
        return containingProjectContainsSingletons();
    if (key == VLMTaskContext_LegacyCompatibility)
        return objectVariant(contextLegacyCompatibility());
    if (key == VLMTaskEstimatedTimeSpan) {
        // Without an estimate the answer is an invalid variant, which keeps it apart from a span
        // of 0 seconds.
        const std::optional<double> span = estimatedTimeSpan();
        return span ? QVariant(*span) : QVariant();
    }
    if (key == VLMTaskHasNonGenmojiAttachment)
        return hasNonGenmojiAttachment();
    if (key == VLMTaskRepeats)
        return !repetitionRule().isEmpty();
    if (key == VLMTaskAlarms) {
        QVariantList list;
        for (VLMAlarm* a : alarms())
            list.append(objectVariant(a));
        return list;
    }
    if (key == VLMNamedObjectAttachments) {
        QVariantList list;
        for (VLMAttachment* a : attachments())
            list.append(objectVariant(a));
        return list;
    }
    if (key == VLMTreeObjectChildren) {
        // The list is built anew at each read, in rank order, and holds object references, not
        // copies of the children.
        QVariantList list;
        for (VLMTask* c : children())
            list.append(objectVariant(c));
        return list;
    }
    if (key == VLMTaskOrderedTags) {
        QVariantList list;
        for (VLMContext* c : orderedTags())
            list.append(objectVariant(c));
        return list;
    }
    return VLMNamedObject::derivedValueForKey(key);
}

bool VLMTask::isDerivedKey(const QString& key) const
{
    // Must name the same keys that derivedValueForKey answers itself: the table's and each one it
    // compares by hand.
    return VLMTaskDerivedKeys().contains(key) || key == VLMTaskCompleted || key == VLMTaskDropped
        || key == VLMActiveObjectActive || key == VLMTaskProjectInfo || key == VLMTaskContainingProjectInfo
        || key == VLMTaskTagged || key == VLMTreeObjectChildren || key == VLMTaskOrderedTags
        || key == VLMTaskAssignedProjectTask || key == VLMTaskContainingProjectContainsSingletons
        || key == VLMTaskContext_LegacyCompatibility || key == VLMTaskEstimatedTimeSpan
        || key == VLMTaskHasNonGenmojiAttachment || key == VLMTaskAlarms || key == VLMNamedObjectAttachments
        || key == VLMTaskRepeats || VLMNamedObject::isDerivedKey(key);
}

QString VLMTask::hierarchicalName() const
{
    // The summary holds a hierarchical name for projects only; any other action answers its plain
    // name.
    return summary_.hierarchicalName.isNull() ? name() : summary_.hierarchicalName.toString();
}

void VLMTask::storedValueDidChange(int index, const QVariant& value)
{
    // Keeps hot_ in step with the stored values, so that parent() and the derived-value
    // computation read plain fields instead of unpacking variants. A new field in hot_ needs its
    // own case below, or it would keep its initial value.
    VLMNamedObject::storedValueDidChange(index, value);
    // Dates become milliseconds since 1970 UTC, and a cleared date becomes VLMNoTime. One minute
    // past midnight UTC on 1 January 1970 gives 60000.
    auto time = [&] { return value.isValid() ? value.toDateTime().toMSecsSinceEpoch() : VLMNoTime; };
    switch (index) {
    case ParentIndex: hot_.parent = static_cast<VLMTask*>(objectFromVariant(value)); break;
    case DateToStartIndex: hot_.dateToStart = time(); break;
    case DatePlannedIndex: hot_.datePlanned = time(); break;
    case DateDueIndex: hot_.dateDue = time(); break;
    case DateCompletedIndex: hot_.dateCompleted = time(); break;
    case DateHiddenIndex: hot_.dateHidden = time(); break;
    case FlaggedIndex: hot_.flagged = value.toBool(); break;
    case InInboxIndex: hot_.inInbox = value.toBool(); break;
    case SequentialIndex: hot_.sequential = value.toBool(); break;
    default: break;
    }
}

// Only the stored reference is written here; hot_.parent, which parent() reads, is assigned in
// storedValueDidChange.
void VLMTask::setParent(VLMTask* parent) { setStoredValue(ParentIndex, referenceVariant(parent)); }

std::vector<VLMTask*> VLMTask::children() const
{
    // An action stores no list of children: they are found by their references to it, then put in
    // rank order. The result is a separate vector, so a caller may move children while walking it.
    std::vector<VLMTask*> out = castAll<VLMTask>(objectsReferencing(entity(), ParentIndex));
    VLMSortByRank(out);
    return out;
}

// Counts the same references as children() without the sorting.
size_t VLMTask::childrenCount() const { return objectsReferencing(entity(), ParentIndex).size(); }

VLMProjectInfo* VLMTask::projectInfo() const
{
    // The entity is looked up once and kept for later calls. The reference runs from the project
    // information to the action, so being a project means that some information refers to this
    // action; the first one found is answered.
    static const TDOEntity* const pe = VLMModel().entityNamed(VLMProjectInfoEntityName);
    const auto& infos = objectsReferencing(pe, VLMProjectInfo::TaskIndex);
    return infos.empty() ? nullptr : static_cast<VLMProjectInfo*>(infos.front());
}

VLMTask* VLMTask::rootTask() const
{
    // Climbs until an action has no parent, so a top-level action answers itself. The chain of
    // parents must not contain a cycle, or the loop would not end.
    const VLMTask* t = this;
    while (VLMTask* p = t->parent())
        t = p;
    return const_cast<VLMTask*>(t);
}

// Only the root can carry the project information. For an action in a group in project P this
// answers P's information, and for one whose root is not a project, none.
VLMProjectInfo* VLMTask::containingProjectInfo() const { return rootTask()->projectInfo(); }

VLMTask* VLMTask::containingProject() const
{
    // A project's root action answers itself here, since it is its own root.
    VLMTask* root = rootTask();
    return root->projectInfo() ? root : nullptr;
}

QDateTime VLMTask::nowForEdit() const
{
    // Edits take the context's clock; an action outside any context falls back to the system time
    // in UTC.
    return editingContext() ? editingContext()->now() : QDateTime::currentDateTimeUtc();
}

void VLMTask::setDateCompleted(const QDateTime& d)
{
    // An invalid date clears the completion.
    setStoredValue(DateCompletedIndex, d.isValid() ? QVariant(d) : QVariant());
    // A project's status follows its root action's completion.
    if (VLMProjectInfo* info = projectInfo()) {
        // Completing overrides any other status, so a project on hold becomes done. Clearing the
        // date reactivates only a project that was done: one on hold or dropped keeps its status.
        if (d.isValid() && info->status() != VLMStatusDone)
            info->setStoredValue(VLMProjectInfo::StatusIndex, VLMStatusDone);
        else if (!d.isValid() && info->status() == VLMStatusDone)
            info->setStoredValue(VLMProjectInfo::StatusIndex, VLMStatusActive);
    }
}

void VLMTask::setDateHidden(const QDateTime& d)
{
    // The counterpart of setDateCompleted for dropping: a valid date makes the project dropped,
    // and clearing it reactivates the project only if its status was dropped.
    setStoredValue(DateHiddenIndex, d.isValid() ? QVariant(d) : QVariant());
    if (VLMProjectInfo* info = projectInfo()) {
        if (d.isValid() && info->status() != VLMStatusDropped)
            info->setStoredValue(VLMProjectInfo::StatusIndex, VLMStatusDropped);
        else if (!d.isValid() && info->status() == VLMStatusDropped)
            info->setStoredValue(VLMProjectInfo::StatusIndex, VLMStatusActive);
    }
}

VLMTask* VLMTask::completeWithDateCompleted(const QDateTime& date)
{
    // No answer for an action that is gone; callers must be ready for none.
    if (hasBeenDeletedOrInvalidated())
        return nullptr;
    // Completing an action already completed keeps its date.
    if (isCompleted())
        return this;
    // The moment is settled once, so the kept copy or, failing that, the action itself is resolved
    // with the same date. complete() passes an invalid date to mean now.
    const QDateTime when = date.isValid() ? date : nowForEdit();
    // A repeating action goes on to its next occurrence; at its last one it is completed itself.
    if (repeats() && !isDropped())
        if (VLMTask* completedCopy = resolveOccurrence(VLMTaskResolutionComplete, when))
            return completedCopy;
    // Reached when the action does not repeat, is dropped, or has no further occurrence. The two
    // notifications must enclose the change, so that observers of the first still see the action
    // uncompleted.
    postResolution(VLMTaskWillResolveTaskNotification, VLMTaskResolutionComplete);
    setDateCompleted(when);
    postResolution(VLMTaskDidResolveTaskNotification, VLMTaskResolutionComplete);
    return this;
}

std::optional<qint64> VLMTask::estimatedMinutes() const
{
    // A stored 0 is a real estimate of no minutes; only an absent value means no estimate.
    const QVariant& v = storedValue(EstimatedMinutesIndex);
    return v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

void VLMTask::setEstimatedMinutes(std::optional<qint64> minutes)
{
    setStoredValue(EstimatedMinutesIndex, minutes ? QVariant::fromValue(*minutes) : QVariant());
}

std::vector<VLMTaskToTag*> VLMTask::tagLinks() const
{
    static const TDOEntity* const le = VLMModel().entityNamed(VLMTaskToTagEntityName);
    std::vector<VLMTaskToTag*> links = castAll<VLMTaskToTag>(objectsReferencing(le, VLMTaskToTag::TaskIndex));
    // std::sort does not keep the order of equal elements, so the identifier settles equal ranks
    // and the order stays the same from call to call. Links b, c, a with ranks 100, 0, 100 come
    // out as c, a, b.
    std::sort(links.begin(), links.end(), [](const VLMTaskToTag* a, const VLMTaskToTag* b) {
        if (a->rankInTask() != b->rankInTask())
            return a->rankInTask() < b->rankInTask();
        return a->persistentIdentifier() < b->persistentIdentifier();
    });
    return links;
}

std::vector<VLMContext*> VLMTask::orderedTags() const
{
    // A link without a tag is skipped, so the result can be shorter than tagLinks().
    std::vector<VLMContext*> out;
    for (VLMTaskToTag* link : tagLinks())
        if (VLMContext* tag = link->tag())
            out.push_back(tag);
    return out;
}

bool VLMTask::isTagged() const
{
    static const TDOEntity* const le = VLMModel().entityNamed(VLMTaskToTagEntityName);
    // Asks only whether a link exists, which spares the sorting and the tags themselves.
    return !objectsReferencing(le, VLMTaskToTag::TaskIndex).empty();
}

void VLMTask::addTags(const std::vector<VLMContext*>& tags)
{
    if (!editingContext() || hasBeenDeletedOrInvalidated())
        return;
    changeAnnounced(editingContext(), {{this}, {VLMTaskOrderedTags}}, [&] {
        // One tag at a time, because the exclusions of each are looked up against the links the
        // earlier ones left. If A and B exclude each other and the list is A, B, then A is added
        // first and B takes its place.
        for (VLMContext* tag : tags) {
            if (!tag || tag->hasBeenDeletedOrInvalidated())
                continue;
            const std::vector<VLMContext*> excluded = VLMTaskToTag::tagsExcludedBy(tag, this);
            if (excluded.empty()) {
                VLMTaskToTag::addTagsToTask({tag}, this);
                continue;
            }
            // The new tag takes the place of the sibling it excludes (a later one of a list wins).
            VLMTaskToTag::addTasksToTag({this}, tag);
        }
    });
}

void VLMTask::removeTags(const std::vector<VLMContext*>& tags)
{
    if (!editingContext() || hasBeenDeletedOrInvalidated())
        return;
    changeAnnounced(editingContext(), {{this}, {VLMTaskOrderedTags}},
                    [&] { VLMTaskToTag::removeTagsFromTask(tags, this); });
}

void VLMTask::setOrderedTags(const std::vector<VLMContext*>& tags)
{
    if (!editingContext() || hasBeenDeletedOrInvalidated())
        return;
    // The outer announcement covers removal, adding and ranking together; removeTags and addTags
    // make their own inside it.
    changeAnnounced(editingContext(), {{this}, {VLMTaskOrderedTags}}, [&] { applyOrderedTags(tags); });
}

void VLMTask::applyOrderedTags(const std::vector<VLMContext*>& tags)
{
    // Collects the tags the action has but the new list lacks. Tags in both keep their links.
    std::vector<VLMContext*> toRemove;
    for (VLMContext* t : orderedTags())
        if (std::find(tags.begin(), tags.end(), t) == tags.end())
            toRemove.push_back(t);
    // Removal comes first, so that addTags checks exclusions only against tags that are to stay.
    removeTags(toRemove);
    addTags(tags);
    // Ranks follow the given order.
    std::vector<VLMTaskToTag*> links = tagLinks();
    // The links are read again above, after the removal and adding, so that new ones get their
    // ranks too.
    for (VLMTaskToTag* link : links) {
        // The position in the list times 100 is the rank: A, B, C get 0, 100, 200. A tag listed
        // twice counts at its first place, so A, B, A gives A 0 and B 100. A link whose tag is not
        // in the list keeps its rank.
        auto it = std::find(tags.begin(), tags.end(), link->tag());
        if (it != tags.end())
            link->setRankInTask(static_cast<qint64>(it - tags.begin()) * 100);
    }
}

VLMTask* VLMTask::createInboxInEditingContext(VLMEditingContext* context, bool movingToEndOfInbox)
{
    // The context is used without a check, so callers must pass one.
    auto* task = static_cast<VLMTask*>(context->insertNewObjectForEntityForName(VLMTaskEntityName));
    task->setInInbox(true);
    // Without this step the rank stays as the insertion left it. The null parent stands for the
    // top level, where inbox items without a parent are.
    if (movingToEndOfInbox)
        task->setRank(context->rankAfterLastChild(nullptr, VLMTaskEntityName));
    return task;
}

VLMTask* VLMTask::createActionInParent(VLMTask* parent, VLMEditingContext* context)
{
    auto* task = static_cast<VLMTask*>(context->insertNewObjectForEntityForName(VLMTaskEntityName));
    // The rank is worked out before the parent is set, so that the new action is not yet among the
    // children it is placed after.
    task->setRank(context->rankAfterLastChild(parent, VLMTaskEntityName));
    task->setParent(parent);
    return task;
}

// The entity name decides the class, and it is this test, made first, that makes the static_cast
// in the functions below valid. Null answers false.
bool isTask(const TDOObject* o) { return o && o->entityName() == VLMTaskEntityName; }
bool isAction(const TDOObject* o) { return isTask(o) && !static_cast<const VLMTask*>(o)->isProjectRoot(); }
bool isProject(const TDOObject* o)
{
    // Both halves of a project count: its information object and its root action. Code that needs
    // a VLMTask must therefore not cast on this answer alone.
    return o && (o->entityName() == VLMProjectInfoEntityName || (isTask(o) && static_cast<const VLMTask*>(o)->isProjectRoot()));
}
bool isActionGroup(const TDOObject* o)
{
    // A project's root action is not a group, however many children it has, because isAction
    // already rules it out.
    return isAction(o) && static_cast<const VLMTask*>(o)->childrenCount() > 0;
}
bool isFolder(const TDOObject* o) { return o && o->entityName() == VLMFolderEntityName; }
bool isContext(const TDOObject* o) { return o && o->entityName() == VLMContextEntityName; }
// Reads the summary's inbox value, not the action's own stored flag.
bool inInbox(const TDOObject* o) { return isTask(o) && static_cast<const VLMTask*>(o)->isEffectiveInInbox(); }

// ---- display names ----

QString VLMTask::displayStringForEmptyName() { return displayStringForEmptyAction(); }
QString VLMTask::displayStringForEmptyInboxItem() { return VLMTr::tr("Untitled Inbox Item"); }
QString VLMTask::displayStringForEmptyAction() { return VLMTr::tr("Untitled Action"); }

QString VLMTask::displayStringForEmptyNameOfObject() const
{
    // The project test comes first, so a root action answers the project's text whatever its inbox
    // values say.
    if (isProjectRoot())
        return VLMProjectInfo::displayStringForEmptyName();
    // The stored flag counts at once, as for a newly created inbox item whose summary is not
    // computed yet; the summary's value also covers actions without the flag themselves.
    if (isInInbox() || isEffectiveInInbox())
        return displayStringForEmptyInboxItem();
    return displayStringForEmptyAction();
}

// ---- selections ----

void VLMTask::partitionObjects(const std::vector<TDOObject*>& objects, std::vector<VLMTask*>* tasks,
                               std::vector<TDOObject*>* otherObjects)
{
    // Needed because a project can be selected through its information and its root action, which
    // both lead to the same action. For project P's information, P's root, a tag and a null,
    // `tasks` gets the root once and `otherObjects` the tag.
    QSet<const VLMTask*> seen;
    for (TDOObject* o : objects) {
        if (!o)
            continue;
        VLMTask* task = nullptr;
        if (isTask(o))
            task = static_cast<VLMTask*>(o);
        else if (o->entityName() == VLMProjectInfoEntityName)
            task = static_cast<VLMProjectInfo*>(o)->task();
        // Project information without an action also ends up here, as itself. Unlike actions,
        // these objects are not checked for repeats.
        if (!task) {
            if (otherObjects)
                otherObjects->push_back(o);
            continue;
        }
        if (tasks && !seen.contains(task)) {
            seen.insert(task);
            tasks->push_back(task);
        }
    }
}

// Unlike isProject, false for the project information object itself.
bool isProjectInfoTask(const TDOObject* o) { return isTask(o) && static_cast<const VLMTask*>(o)->isProjectRoot(); }

// ---- moves ----

bool VLMTask::canMoveToContainer(const TDOObject* container, const QString& containerEntityName) const
{
    // A root action moves by the rules of its project, so the test for action containers below
    // must not be reached for it.
    if (VLMProjectInfo* info = projectInfo())
        return info->canMoveToContainer(container, containerEntityName);
    // The container must be an action or none; none stands for the inbox, as in moveToContainer.
    // The base class has the final say.
    if (containerEntityName != VLMTaskEntityName || (container && !isTask(container)))
        return false;
    return TDOObject::canMoveToContainer(container, containerEntityName);
}

void VLMTask::moveToContainer(TDOObject* container, const QString& containerEntityName)
{
    // Returning here also leaves the root action's inbox flag alone.
    if (VLMProjectInfo* info = projectInfo()) {
        info->moveToContainer(container, containerEntityName);
        return;
    }
    TDOObject::moveToContainer(container, containerEntityName);
    // No container is the inbox; inside another action it follows that one.
    const bool inbox = container == nullptr;
    // Written only when it differs, so a move within the inbox or between groups records no
    // needless change. Dragging an inbox item into a group gives `inbox` false against a stored
    // true, and the flag is cleared.
    if (isInInbox() != inbox)
        setInInbox(inbox);
}

// ---- how the editing context follows changes of actions ----

void VLMTask::wasInserted(VLMObjectChanges& changes)
{
    // The marks are made during loading too, because loaded actions need derived values as well;
    // only the announcement of the parent's children is left out then.
    VLMDerivedValues& derived = changes.derivedValues();
    changes.noteInboxRank(this);
    derived.markTask(this, true);
    derived.markTaskMembership(parent());
    if (!changes.isLoading())
        changes.childrenDidChange(parent());
}

void VLMTask::willChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& newValue)
{
    // Runs before the value is stored, so parent() is still the old parent and `newValue` carries
    // the new one.
    changes.treeObjectWillChange(this, parent(), ParentIndex, index, newValue);
}

void VLMTask::didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue)
{
    VLMDerivedValues& derived = changes.derivedValues();
    const bool announce = !changes.isLoading();
    // These three values decide whether an action is in the inbox and where it stands there.
    if (index == ParentIndex || index == InInboxIndex || index == RankIndex)
        changes.noteInboxRank(this);
    switch (index) {
    case ParentIndex:
        // By now parent() gives the new parent, so the old one can only be had from `oldValue`.
        // Moving an action from A to B marks and announces A here, then B below; leaving A out
        // would keep its child counts stale.
        if (auto* oldParent = static_cast<VLMTask*>(TDOObject::objectFromVariant(oldValue))) {
            derived.markTaskMembership(oldParent);
            if (announce)
                changes.childrenDidChange(oldParent);
        }
        derived.markTaskMembership(parent());
        if (announce)
            changes.childrenDidChange(parent());
        derived.markTask(this, true);
        break;
    // The order of the siblings changes but not who they are, so the parent is announced without a
    // membership mark.
    case RankIndex:
        derived.markTask(this, true);
        if (announce)
            changes.childrenDidChange(parent());
        break;
    case DateCompletedIndex:
    case DateHiddenIndex:
        derived.markTask(this, true);
        break;
    case NameIndex:
        // Only a project's name enters a derived value, its hierarchical name. Renaming any other
        // action marks nothing.
        if (projectInfo())
            derived.markTaskSubtree(this);
        break;
    case SequentialIndex:
        // Whether children run in sequence bears on which of them are blocked, so the mark reaches
        // the whole subtree and not just this action.
        derived.markTaskSubtree(this);
        break;
    // The parent keeps the same children in the same order, so nothing is announced for it.
    case InInboxIndex: case FlaggedIndex: case DateToStartIndex: case DatePlannedIndex: case DateDueIndex:
        derived.markTask(this, false);
        break;
    default:
        break;
    }
}

void VLMTask::willBeRemoved(VLMObjectChanges& changes)
{
    // Forgotten in every pending set: the action may be freed once removed.
    VLMDerivedValues& derived = changes.derivedValues();
    // Dropped first from the pending work, before the marks for others are made below.
    derived.forget(this);
    derived.setTimeBoundary(this, VLMNoTime);
    // The parent is still linked at this point, so its mark and the opening half of its children
    // announcement belong here; wasRemoved sends the closing half. Both are skipped while loading,
    // which keeps them paired.
    if (VLMTask* p = parent()) {
        derived.markTaskMembership(p);
        if (!changes.isLoading())
            changes.childrenWillChange(p);
    }
    // The project and the tags are reached through this action, so they are marked while its
    // references can still be followed.
    derived.markProjectOf(this);
    derived.markTagsOfTask(this);
    derived.forgetNextTask(this);
}

void VLMTask::wasRemoved(VLMObjectChanges& changes)
{
    // Closes the announcement that willBeRemoved opened, under the same conditions: a parent, and
    // no loading in progress.
    if (VLMTask* p = parent(); p && !changes.isLoading())
        changes.childrenDidChange(p);
    // The hooks of the removal may have marked the action again.
    changes.derivedValues().forget(this);
}
