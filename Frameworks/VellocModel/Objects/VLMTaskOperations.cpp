// Operations on actions and projects beyond their plain accessors: the
// project field, conversions, resolution, tag links seen from the tag,
// re-dating, reviews and what the database's capabilities allow. Repetition
// is in VLMTaskRepetition.cpp.
#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "VellocModel/Objects/VLMAlarm.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QRegularExpression>
#include <algorithm>

#include "VellocModel/Objects/VLMObjectSupport.h"
#include "VellocModel/Objects/VLMTaskSupport.h"
#include "VellocModel/VLMTr.h"

using namespace vlm_detail;

// ---- announcing keys the editing context does not announce ----

namespace vlm_task_detail {

// Each object gets one message per key, and both passes walk the same objects and keys, so a
// "will" pass followed by a "did" pass leaves every notice paired.
static void announce(const KeyAnnouncement& a, bool will)
{
    for (TDOObject* o : a.objects)
        for (const QString& key : a.keys) {
            if (will)
                o->willChangeValueForKey(key);
            else
                o->didChangeValueForKey(key);
        }
}

// Undo runs the registrations of a step in reverse: the one made after the
// edit (a "will") runs before the model's inverses, the one made before it (a
// "did") after them. Each, when run, registers its counterpart for redo.
static void registerAnnouncement(platform::UndoManager* undo, const void* target, const KeyAnnouncement& a, bool will)
{
    // The announcement is captured by value because the block runs long after the caller's own
    // copy is gone. An edit leaves "did", inverses, "will" on the stack. Undo runs them from the
    // end and registers "did", inverses, "will" again, so redo finds the same shape and the pair
    // keeps alternating.
    undo->registerUndo(target, [undo, target, a, will] {
        announce(a, will);
        registerAnnouncement(undo, target, a, !will);
    });
}

// Runs the edit exactly once, synchronously, which is why callers may pass lambdas that capture
// their locals by reference. Without a context or undo manager, or with registration switched off,
// the announcements are still sent and only the undo bookkeeping is left out.
void changeAnnounced(TDOEditingContext* context, const KeyAnnouncement& a, const std::function<void()>& edit)
{
    platform::UndoManager* undo = context ? context->undoManager() : nullptr;
    if (undo && undo->isUndoRegistrationEnabled())
        registerAnnouncement(undo, context, a, false);
    announce(a, true);
    edit();
    announce(a, false);
    if (undo && undo->isUndoRegistrationEnabled())
        registerAnnouncement(undo, context, a, true);
}

// One undo step (with a name) when the context has an undo manager.
UndoStep::UndoStep(TDOEditingContext* context, const QString& name)
    : undo_(context ? context->undoManager() : nullptr), name_(name)
{
    // A conversion makes several edits, some of them after its announced block. The group keeps
    // them together, so one undo takes back the whole conversion.
    if (undo_)
        undo_->beginUndoGrouping();
}

UndoStep::~UndoStep()
{
    if (!undo_)
        return;
    // The name is set while the group is still open. An empty name sets nothing, which lets a
    // caller group edits without touching the action name.
    if (!name_.isEmpty())
        undo_->setActionName(name_);
    undo_->endUndoGrouping();
}

} // namespace vlm_task_detail

using namespace vlm_task_detail;

// ---- structure ----

VLMTask* VLMTask::containingProjectRespectingInbox(bool respectingInbox) const
{
    // An inbox item can already sit under a project, because setAssignedProjectTask leaves it in
    // the inbox. With the flag set such an item reports no project; without it the assigned
    // project is returned.
    if (respectingInbox && (isInInbox() || isEffectiveInInbox()))
        return nullptr;
    return containingProject();
}

bool VLMTask::containingProjectContainsSingletons() const
{
    VLMProjectInfo* info = containingProjectInfo();
    return info && info->containsSingletonActions();
}

// The link is stored on the information's side only, so both steps write to the information and
// never to this action. Null unlinks the current information without deleting it.
void VLMTask::setProjectInfo(VLMProjectInfo* info)
{
    VLMProjectInfo* old = projectInfo();
    if (old == info || hasBeenDeletedOrInvalidated())
        return;
    // A reference must stay inside one editing context, so information that is deleted or belongs
    // to another context is refused silently and the old link stays.
    if (info && (info->hasBeenDeletedOrInvalidated() || info->editingContext() != editingContext()))
        return;
    std::vector<TDOObject*> touched{this};
    // Taking over information that belongs to another action changes that action's project field
    // too, so it has to be announced for both.
    VLMTask* previousOwner = info ? info->task() : nullptr;
    if (previousOwner && previousOwner != this)
        touched.push_back(previousOwner);
    changeAnnounced(editingContext(), {touched, {VLMTaskProjectInfo}}, [&] {
        // The old information lets go before the new one is linked, so two of them never point at
        // this action at once.
        if (old)
            old->setStoredValue(VLMProjectInfo::TaskIndex, QVariant());
        if (info)
            info->setStoredValue(VLMProjectInfo::TaskIndex, referenceVariant(this));
    });
}

// Returns whether the item ends up assigned as asked, not whether anything changed. Project roots,
// deleted items and targets that are not live project roots of the same context are refused before
// any edit.
bool VLMTask::setAssignedProjectTask(VLMTask* projectTask)
{
    if (hasBeenDeletedOrInvalidated() || isProjectRoot() || !editingContext())
        return false;
    if (projectTask && (!projectTask->isProjectRoot() || projectTask->hasBeenDeletedOrInvalidated()
                        || projectTask->editingContext() != editingContext()))
        return false;
    // Already in place counts as success and leaves the rank alone. This also covers null for an
    // item that has no project.
    if (projectTask == containingProject())
        return true;
    // In both branches the rank is worked out before the item joins its new siblings, and the
    // result is read back from the parent afterwards, so a move that did not take effect is
    // reported as false.
    VLMEditingContext* context = vlmEditingContext();
    if (isInInbox()) {
        // An inbox item is assigned: it stays in the inbox under the project.
        setRank(context->rankAfterLastChild(projectTask, VLMTaskEntityName));
        setParent(projectTask);
        return parent() == projectTask;
    }
    // Only an inbox item can have its project cleared. An action outside the inbox would be left
    // with neither a parent nor the inbox to hold it.
    if (!projectTask)
        return false;
    setRank(context->rankAfterLastChild(projectTask, VLMTaskEntityName));
    setParent(projectTask);
    return parent() == projectTask;
}

// ---- resolution ----

void VLMTask::postResolution(const QString& notification, const QString& resolution)
{
    // The editing context is the sender, so observers can listen to one database. The action
    // travels as a reference value, not as a pointer.
    platform::NotificationCenter::defaultCenter().postNotification(
        notification, editingContext(), {{VLMTaskResolveTaskKey, referenceVariant(this)}, {VLMTaskResolutionKey, resolution}});
}

// Returns the item that now carries the drop: the dropped copy for a repeating action, otherwise
// this action, or null if it was deleted. If no occurrence can be split off, the code falls
// through and drops the action itself. The split-off path returns before the two notifications
// posted here.
VLMTask* VLMTask::dropWithDateDropped(const QDateTime& date, bool allowRepeat)
{
    if (hasBeenDeletedOrInvalidated())
        return nullptr;
    // Dropping an action already dropped keeps its date.
    if (isDropped())
        return this;
    // An invalid date stands for the present moment, which is how setActive calls it.
    const QDateTime when = date.isValid() ? date : nowForEdit();
    // Only this occurrence: a dropped copy stays and the action goes on.
    if (allowRepeat && repeats() && !isCompleted())
        if (VLMTask* droppedCopy = resolveOccurrence(VLMTaskResolutionDrop, when))
            return droppedCopy;
    // Observers of the first notification still see the action undropped; those of the second see
    // the hidden date in place. The date change has to stay between the two.
    postResolution(VLMTaskWillResolveTaskNotification, VLMTaskResolutionDrop);
    setDateHidden(when);
    postResolution(VLMTaskDidResolveTaskNotification, VLMTaskResolutionDrop);
    return this;
}

void VLMTask::setActive(bool active)
{
    // Dropped state is held in the hidden date, so activating just clears it. Deactivating goes
    // through the drop, which means an action dropped earlier keeps its first date and sends no
    // second round of notifications.
    if (active)
        setDateHidden(QDateTime());
    else
        // A setter sets what it is given: the action itself, not one occurrence.
        dropWithDateDropped(QDateTime(), false);
}

// ---- capabilities ----

static bool storeHasCapability(const TDOEditingContext* context, const QString& capability)
{
    VLMXMLDataStore* store = VLMXMLDataStore::dataStoreForEditingContext(context);
    // A context with no XML store has no file format to limit it, so every capability counts as
    // present.
    return !store || store->hasCapabilityNamed(capability);
}

bool VLMTask::supportsPlannedDatesInContext(const TDOEditingContext* context)
{
    return storeHasCapability(context, XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate);
}

// Anchor-date repetitions and floating time zones came with the same format
// as planned dates: a database that has one has all of them.
bool VLMTask::supportsAnchorDateRepetitionsInContext(const TDOEditingContext* context)
{
    return storeHasCapability(context, XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate);
}

bool VLMTask::supportsFloatingTimeZonesInContext(const TDOEditingContext* context)
{
    return storeHasCapability(context, XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate);
}

// Dropping depends on a different capability from planned dates, so a database can support one and
// not the other.
bool VLMTask::supportsDroppedStatusInContext(const TDOEditingContext* context)
{
    return storeHasCapability(context, XMLCapabilityActiveObjectHiddenDates);
}

bool VLMTask::supportsDroppedStatus() const
{
    // The deleted check comes first so that the context is not asked for on an object that no
    // longer belongs to one.
    return !hasBeenDeletedOrInvalidated() && supportsDroppedStatusInContext(editingContext());
}

bool VLMTask::canEditTimeZone() const
{
    return !hasBeenDeletedOrInvalidated() && supportsFloatingTimeZones() && !isCompleted() && !isDropped();
}

QString VLMTask::localizedCannotEditPlannedDateHint()
{
    return VLMTr::tr("This database does not support planned dates. Migrate it to the current format to use them.");
}

QString VLMTask::localizedCannotEditTimeZoneHint()
{
    return VLMTr::tr("The time zone of a completed or dropped item cannot be changed.");
}

QString VLMTask::localizedFloatingTimeZonesMigrateHint()
{
    return VLMTr::tr("This database does not support floating time zones. Migrate it to the current format to use them.");
}

// ---- content ----

bool VLMTask::isSafeToDelete() const
{
    // A deleted item has nothing left to lose, so it does not stand in the way.
    if (hasBeenDeletedOrInvalidated())
        return true;
    // A name made only of spaces counts as no name. Anything a user could miss, such as a note, a
    // child or a tag, keeps the item.
    if (isProjectRoot() || !name().trimmed().isEmpty() || noteExists() || childrenCount() > 0 || isTagged())
        return false;
    // Looks at stored values by index, so one set date, estimate or repetition rule is enough to
    // keep the item.
    for (int index : {int(DateToStartIndex), int(DatePlannedIndex), int(DateDueIndex), int(DateCompletedIndex),
                      int(DateHiddenIndex), int(EstimatedMinutesIndex), int(RepetitionRuleIndex)})
        if (hasStoredValue(index))
            return false;
    // Alarms and attachments come last since each needs a search for the objects that refer to
    // this action.
    return !isFlagged() && alarms().empty() && attachments().empty();
}

bool VLMTask::shouldShowProjectOutlineMetadataItem(const TDOObject* object)
{
    return isAction(object) && !object->hasBeenDeletedOrInvalidated();
}

std::optional<double> VLMTask::estimatedTimeSpan() const
{
    const std::optional<qint64> minutes = estimatedMinutes();
    // Converts minutes to seconds: 90 minutes gives 5400.0. No estimate stays empty and is not
    // turned into zero.
    return minutes ? std::optional<double>(double(*minutes) * 60.0) : std::nullopt;
}

std::vector<VLMAlarm*> VLMTask::alarms() const
{
    static const TDOEntity* const ae = VLMModel().entityNamed(VLMAlarmEntityName);
    std::vector<VLMAlarm*> out = castAll<VLMAlarm>(objectsReferencing(ae, VLMAlarm::TaskIndex));
    // Earliest alarm first, alarms without a valid fire date at the end. The identifier settles
    // ties so that the order is the same on every call.
    std::sort(out.begin(), out.end(), [](const VLMAlarm* a, const VLMAlarm* b) {
        const QDateTime fa = a->fireDate(), fb = b->fireDate();
        if (fa != fb)
            return !fa.isValid() ? false : (!fb.isValid() ? true : fa < fb);
        return a->persistentIdentifier() < b->persistentIdentifier();
    });
    return out;
}

std::vector<VLMAttachment*> VLMTask::attachments() const
{
    static const TDOEntity* const ae = VLMModel().entityNamed(VLMAttachmentEntityName);
    std::vector<VLMAttachment*> out = castAll<VLMAttachment>(objectsReferencing(ae, VLMAttachment::OwnerIndex));
    // Attachments carry no rank here, so the identifier gives them a repeatable order.
    std::sort(out.begin(), out.end(),
              [](const VLMAttachment* a, const VLMAttachment* b) { return a->persistentIdentifier() < b->persistentIdentifier(); });
    return out;
}

// The order of the tests decides which status wins: an action that is both overdue and unavailable
// reports unavailable, and one that is both overdue and due soon reports overdue.
int VLMComputeTaskStatus(const VLMTask* task)
{
    if (!task || task->hasBeenDeletedOrInvalidated() || !task->isAvailable())
        return VLMTaskStatusUnavailable;
    if (task->isOverdue())
        return VLMTaskStatusOverdue;
    if (task->isDueSoon())
        return VLMTaskStatusDueSoon;
    return VLMTaskStatusAvailable;
}

// ---- tags ----

QSet<VLMContext*> VLMTask::tags() const
{
    // The order of the tags is lost here. Use orderedTags where it matters; this form suits
    // membership tests such as the one in commonTags.
    QSet<VLMContext*> out;
    for (VLMContext* t : orderedTags())
        out.insert(t);
    return out;
}

QString VLMTask::commaSeparatedTagNames() const
{
    QStringList names;
    for (VLMContext* t : orderedTags())
        names.append(t->nameOrEmptyFallback());
    return names.join(QStringLiteral(", "));
}

VLMContext* VLMTask::contextLegacyCompatibility() const
{
    const std::vector<VLMTaskToTag*> links = tagLinks();
    // Gives the first tag by link order, passing over links whose tag does not resolve. Null means
    // that the action has no usable tag.
    for (VLMTaskToTag* link : links)
        if (VLMContext* tag = link->tag())
            return tag;
    return nullptr;
}

// Treats the first tag as the single context of older callers. With A and B carried, passing null
// removes A and leaves B as the first tag; passing A changes nothing.
void VLMTask::setContextLegacyCompatibility(VLMContext* tag)
{
    const std::vector<VLMContext*> current = orderedTags();
    if (!current.empty() && current.front() == tag)
        return;
    // Clearing what is already clear must not announce a change or add an undo registration.
    if (current.empty() && !tag)
        return;
    changeAnnounced(editingContext(), {{this}, {VLMTaskOrderedTags}}, [&] {
        // The first tag is unlinked, not moved down.
        if (!current.empty())
            removeTags({current.front()});
        if (tag) {
            addTags({tag});
            VLMTaskToTag::moveTagsInTask({tag}, this, nullptr);
        }
    });
}

// Tags come out in order of first appearance: actions carrying a, b and b, c give a, b, c. The set
// answers whether a tag was seen, while the vector keeps the order.
std::vector<VLMContext*> VLMTask::orderedUniqueTags(const std::vector<VLMTask*>& tasks)
{
    std::vector<VLMContext*> out;
    QSet<VLMContext*> seen;
    for (VLMTask* task : tasks) {
        if (!task || task->hasBeenDeletedOrInvalidated())
            continue;
        for (VLMContext* tag : task->orderedTags())
            if (!seen.contains(tag)) {
                seen.insert(tag);
                out.push_back(tag);
            }
    }
    return out;
}

std::vector<VLMContext*> VLMTask::commonTags(const std::vector<VLMTask*>& tasks)
{
    std::vector<VLMContext*> out;
    // A flag is needed because an empty result is not the same as not having started. After two
    // actions with nothing in common, testing for an empty list would fill it again from the
    // third.
    bool first = true;
    for (VLMTask* task : tasks) {
        if (!task || task->hasBeenDeletedOrInvalidated())
            continue;
        if (first) {
            out = task->orderedTags();
            first = false;
            continue;
        }
        const QSet<VLMContext*> has = task->tags();
        // Only removes, so the order of the first live action survives: a, b, c against c, a
        // leaves a, c.
        out.erase(std::remove_if(out.begin(), out.end(), [&](VLMContext* t) { return !has.contains(t); }), out.end());
    }
    return out;
}

// Lists the carried tags that cannot stay beside the given one: its siblings, when their common
// parent makes its children mutually exclusive. The tag itself is never listed. A tag without a
// parent excludes nothing.
std::vector<VLMContext*> VLMTaskToTag::tagsExcludedBy(const VLMContext* tag, const VLMTask* task)
{
    std::vector<VLMContext*> out;
    const VLMContext* group = tag ? tag->parent() : nullptr;
    if (!group || !group->childrenAreMutuallyExclusive() || !task)
        return out;
    for (VLMContext* carried : task->orderedTags())
        if (carried != tag && carried->parent() == group)
            out.push_back(carried);
    return out;
}

void VLMTaskToTag::addTasksToTag(const std::vector<VLMTask*>& tasks, VLMContext* tag)
{
    if (!tag || tag->hasBeenDeletedOrInvalidated())
        return;
    TDOEditingContext* context = tag->editingContext();
    std::vector<VLMTask*> adding;
    for (VLMTask* task : tasks) {
        if (!task || task->hasBeenDeletedOrInvalidated() || task->editingContext() != context)
            continue;
        const std::vector<VLMContext*> carried = task->orderedTags();
        // Skips actions that already have the tag and repeats within the list, so an action never
        // gets two links to the same tag. Actions from another context were dropped just above.
        if (std::find(carried.begin(), carried.end(), tag) == carried.end()
            && std::find(adding.begin(), adding.end(), task) == adding.end())
            adding.push_back(task);
    }
    if (adding.empty())
        return;
    changeAnnounced(context, {std::vector<TDOObject*>(adding.begin(), adding.end()), {VLMTaskOrderedTags}}, [&] {
        for (VLMTask* task : adding) {
            // A sibling under a mutually exclusive parent gives up its place to the new tag.
            std::optional<qint64> rankInTask;
            std::vector<TDOObject*> replaced;
            const std::vector<VLMContext*> excluded = tagsExcludedBy(tag, task);
            for (VLMTaskToTag* link : excluded.empty() ? std::vector<VLMTaskToTag*>() : task->tagLinks()) {
                if (std::find(excluded.begin(), excluded.end(), link->tag()) != excluded.end()) {
                    // Keeps the place of the first excluded link and has to read it before the
                    // links are deleted. If the replaced tag had rank 0 and another has 100, the
                    // new tag takes 0 and stays in front.
                    if (!rankInTask)
                        rankInTask = link->rankInTask();
                    replaced.push_back(link);
                }
            }
            // The excluded links go before the new one is made, so two exclusive siblings are not
            // both on the action in between.
            if (!replaced.empty())
                context->deleteObjects(replaced);
            // Nothing was replaced, so the tag goes last: ranks 0, 100 and 200 give 300, and an
            // action without tags gives 0.
            if (!rankInTask) {
                qint64 next = 0;
                for (VLMTaskToTag* l : task->tagLinks())
                    next = std::max(next, l->rankInTask() + 100);
                rankInTask = next;
            }
            auto* link = static_cast<VLMTaskToTag*>(context->insertNewObjectForEntityForName(VLMTaskToTagEntityName));
            // Ranks first: the action's tags then change once, when the link joins them.
            link->setRankInTask(*rankInTask);
            // Asked for again on each pass, since the link made for the previous action has joined
            // the tag by then.
            link->setRankInTag(tag->nextRankInTag());
            link->setStoredValue(TaskIndex, referenceVariant(task));
            link->setStoredValue(TagIndex, referenceVariant(tag));
        }
    });
}

void VLMTaskToTag::removeTasksFromTag(const std::vector<VLMTask*>& tasks, VLMContext* tag)
{
    if (!tag || tag->hasBeenDeletedOrInvalidated())
        return;
    const QSet<VLMTask*> removing(tasks.begin(), tasks.end());
    // Links are collected first and deleted together afterwards, so the tag's link list is not
    // changed while it is being walked.
    std::vector<TDOObject*> doomed;
    std::vector<TDOObject*> touched;
    for (VLMTaskToTag* link : tag->taskLinks())
        if (removing.contains(link->task())) {
            doomed.push_back(link);
            touched.push_back(link->task());
        }
    // With no matching link there is nothing to announce and no undo registration to make.
    if (doomed.empty())
        return;
    TDOEditingContext* context = tag->editingContext();
    changeAnnounced(context, {touched, {VLMTaskOrderedTags}}, [&] { context->deleteObjects(doomed); });
}

// Reorders the tag's links and then renumbers them. With A, B, C, D and D moved after A, the order
// becomes A, D, B, C with ranks 0, 100, 200, 300. A null anchor puts the moved actions first.
void VLMTaskToTag::moveTasksInTag(const std::vector<VLMTask*>& tasks, VLMContext* tag, VLMTask* afterTask)
{
    if (!tag || tag->hasBeenDeletedOrInvalidated())
        return;
    std::vector<VLMTaskToTag*> order = tag->taskLinks();
    std::vector<VLMTaskToTag*> moving;
    // In the order given; actions without the tag are left out.
    for (VLMTask* task : tasks)
        for (VLMTaskToTag* link : order)
            if (link->task() == task && std::find(moving.begin(), moving.end(), link) == moving.end())
                moving.push_back(link);
    if (moving.empty())
        return;
    // The moving links must be taken out before the anchor is looked up: erasing afterwards would
    // invalidate the iterator and shift the position.
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](VLMTaskToTag* l) { return std::find(moving.begin(), moving.end(), l) != moving.end(); }),
                order.end());
    auto at = order.begin();
    if (afterTask) {
        auto anchor = std::find_if(order.begin(), order.end(), [&](VLMTaskToTag* l) { return l->task() == afterTask; });
        // An anchor that is moving itself, or absent, leaves the actions at the end.
        at = anchor == order.end() ? order.end() : anchor + 1;
    }
    order.insert(at, moving.begin(), moving.end());
    qint64 rank = 0;
    for (VLMTaskToTag* link : order) {
        // Links that already have the right rank are not written, which keeps them out of the undo
        // record and the set of changed objects.
        if (link->rankInTag() != rank)
            link->setRankInTag(rank);
        rank += 100;
    }
}

// ---- re-dating ----

unsigned VLMTaskReassignDateOptionDefaultForForecastAdd(VLMSettingWrapper* settingWrapper)
{
    // A missing wrapper, an unset value or an unknown field name all end in the due date.
    const QString field = settingWrapper ? settingWrapper->objectForKey(VLMSettingForecastAddToSetTheDateField).toString()
                                         : QString();
    if (field == VLMTaskDateToStart)
        return VLMTaskReassignDateOptionDefer;
    if (field == VLMTaskDatePlanned)
        return VLMTaskReassignDateOptionPlanned;
    return VLMTaskReassignDateOptionDue;
}

bool VLMTask::reassignDates(unsigned options, const std::vector<TDOObject*>& objects, const QDateTime& dueDate,
                            const QDateTime& plannedDate, const QDateTime& deferDate, VLMSettingWrapper* settingWrapper)
{
    Q_UNUSED(settingWrapper); // the options already carry the setting's choice
    std::vector<VLMTask*> tasks;
    // Only actions are collected; other kinds of object in the selection are ignored.
    partitionObjects(objects, &tasks, nullptr);
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [](VLMTask* t) { return t->hasBeenDeletedOrInvalidated(); }),
                tasks.end());
    // Unknown bits are stripped, so options made up only of those return false without opening an
    // undo step.
    options &= VLMTaskReassignDateOptionDue | VLMTaskReassignDateOptionDefer | VLMTaskReassignDateOptionPlanned;
    if (tasks.empty() || options == 0)
        return false;
    // The step has no name, so a name chosen by the caller is left as it is.
    UndoStep step(tasks.front()->editingContext(), QString());
    for (VLMTask* task : tasks) {
        unsigned chosen = options;
        // Decided for each action on a copy of the options. Where planned dates are unsupported
        // the due date is set instead, from dueDate and not from plannedDate, so a caller asking
        // for planned dates has to supply dueDate as well.
        if ((chosen & VLMTaskReassignDateOptionPlanned) && !task->supportsPlannedDates())
            chosen = (chosen & ~unsigned(VLMTaskReassignDateOptionPlanned)) | VLMTaskReassignDateOptionDue;
        if (chosen & VLMTaskReassignDateOptionDue)
            task->setDateDue(dueDate);
        if (chosen & VLMTaskReassignDateOptionPlanned)
            task->setDatePlanned(plannedDate);
        if (chosen & VLMTaskReassignDateOptionDefer)
            task->setDateToStart(deferDate);
    }
    return true;
}

// ---- conversions ----

static bool precedesInSections(const TDOObject* a, const TDOObject* b)
{
    // Equal ranks are settled by identifier, giving std::sort the consistent ordering it requires.
    const qint64 ra = a->integerValueForSortKey(VLMNamedObjectRank), rb = b->integerValueForSortKey(VLMNamedObjectRank);
    return ra != rb ? ra < rb : a->persistentIdentifier() < b->persistentIdentifier();
}

// The folders and projects directly in `folder` (none: the top level), in order.
static std::vector<TDOObject*> currentSections(VLMEditingContext* context, VLMFolder* folder)
{
    std::vector<TDOObject*> out;
    for (VLMFolder* f : folder ? folder->childFolders() : context->topLevelFolders())
        out.push_back(f);
    for (VLMProjectInfo* p : folder ? folder->childProjects() : context->topLevelProjects())
        out.push_back(p);
    // Folders and projects share one sequence of ranks, so the two lists have to be merged before
    // sorting.
    std::sort(out.begin(), out.end(), precedesInSections);
    return out;
}

// A project keeps its action's identifier (the information and its root
// action share one) unless a live object already has it. One deleted since
// the last save may: the store writes the deletion before the insertion.
static QString identifierForNewProject(VLMEditingContext* context, const QString& taskIdentifier)
{
    // An empty string tells the caller that the action's identifier is taken.
    if (context->objectWithPersistentIdentifier(VLMProjectInfoEntityName, taskIdentifier))
        return QString();
    return taskIdentifier;
}

// Turns this action into the root of a new project and places it at index among the given
// siblings. Returns null, with nothing changed, for an item that is already a project root, is
// deleted, or is given an unusable folder.
VLMProjectInfo* VLMTask::becomeProjectInFolder(VLMFolder* folder, size_t index, const std::vector<TDOObject*>& sections)
{
    VLMEditingContext* context = vlmEditingContext();
    if (!context || hasBeenDeletedOrInvalidated() || isProjectRoot())
        return nullptr;
    if (folder && (folder->hasBeenDeletedOrInvalidated() || folder->editingContext() != context))
        return nullptr;
    // Read before the conversion, so the new project is not among its own siblings. A caller that
    // shows another order passes it in, and index then refers to that list.
    const std::vector<TDOObject*> siblings = sections.empty() ? currentSections(context, folder) : sections;
    UndoStep step(context, VLMTr::tr("Convert to Project"));
    VLMProjectInfo* info = nullptr;
    changeAnnounced(context, {{this}, {VLMTaskProjectInfo}}, [&] {
        // A project root has no parent and is not in the inbox, so both ties are cut before the
        // information is linked.
        if (parent())
            setParent(nullptr);
        if (isInInbox())
            setInInbox(false);
        QString identifier = identifierForNewProject(context, persistentIdentifier());
        info = static_cast<VLMProjectInfo*>(context->insertNewObjectForEntityForName(VLMProjectInfoEntityName, identifier));
        // If the insertion with the proposed identifier fails, a second one without it still
        // yields a project, only under a different identifier.
        if (!info)
            info = static_cast<VLMProjectInfo*>(context->insertNewObjectForEntityForName(VLMProjectInfoEntityName));
        info->setStoredValue(VLMProjectInfo::TaskIndex, referenceVariant(this));
        info->setProjectType(isSequential() ? VLMProjectTypeSequential : VLMProjectTypeParallel);
        info->setFolder(folder);
    });
    // The index is clamped, so 99 among four siblings means position 4, the end. Ranking happens
    // outside the announced block but inside the undo step, so one undo reverts it too.
    TDOObject::moveObjects({info}, std::min(index, siblings.size()), siblings, VLMNamedObjectRank);
    return info;
}

// The reverse of becomeProjectInFolder: the root action survives as an inbox item and is returned.
// Opens no undo step itself; postConvertToActionForProjects wraps several calls in one.
VLMTask* VLMProjectInfo::convertToAction()
{
    VLMTask* root = task();
    TDOEditingContext* context = editingContext();
    if (!root || !context || hasBeenDeletedOrInvalidated())
        return nullptr;
    auto* vlmContext = static_cast<VLMEditingContext*>(context);
    changeAnnounced(context, {{root}, {VLMTaskProjectInfo}}, [&] {
        // Unlinked first: deleting the information with its action would delete the action too.
        setStoredValue(TaskIndex, QVariant());
        // From here on this object is deleted, so the remaining edits go through root and
        // vlmContext, both fetched beforehand.
        context->deleteObject(this);
        // A null parent means the top level, so the action lands after the last item there.
        root->setRank(vlmContext->rankAfterLastChild(nullptr, VLMTaskEntityName));
        root->setInInbox(true);
    });
    return root;
}

std::vector<VLMTask*> VLMProjectInfo::postConvertToActionForProjects(const QStringList& identifiers, VLMEditingContext* context)
{
    std::vector<VLMTask*> out;
    if (!context)
        return out;
    std::vector<VLMProjectInfo*> projects;
    for (const QString& identifier : identifiers) {
        // An identifier may name a project or its root action; both lead to the same information.
        // The search below then keeps a project that was named twice from being converted twice.
        VLMProjectInfo* info = context->projectWithPrimaryKey(identifier);
        if (!info)
            if (VLMTask* t = context->taskWithPrimaryKey(identifier))
                info = t->projectInfo();
        if (info && !info->hasBeenDeletedOrInvalidated() && std::find(projects.begin(), projects.end(), info) == projects.end())
            projects.push_back(info);
    }
    if (projects.empty())
        return out;
    {
        // The inner block closes the undo step before the notification goes out, so edits made by
        // observers do not become part of the conversion.
        UndoStep step(context, VLMTr::tr("Convert to Action"));
        for (VLMProjectInfo* info : projects)
            if (VLMTask* t = info->convertToAction())
                out.push_back(t);
    }
    // Sent once for the whole batch, with the identifiers as they were passed in, including any
    // that matched nothing.
    platform::NotificationCenter::defaultCenter().postNotification(
        VLMProjectMutationEventNotification, context,
        {{VLMProjectMutationKindKey, VLMProjectMutationKindConvertToAction}, {VLMProjectMutationObjectIDsKey, identifiers}});
    return out;
}

// ---- reviews ----

std::optional<VLMProjectInfo::RepetitionInterval> VLMProjectInfo::parseRepetitionString(const QString& string)
{
    // Case matters in the short form. "@2w" is a fixed two weeks, while "~1m" and "1m" are one
    // month that is not fixed; minutes need "min". Six digits at most keep the count well within
    // an int.
    static const QRegularExpression compact(QStringLiteral("^\\s*([@~]?)\\s*(\\d{1,6})\\s*(min|h|d|w|m|y)\\s*$"));
    static const QRegularExpression spoken(
        QStringLiteral("^\\s*(\\d{1,6})\\s+(minute|hour|day|week|month|year)s?\\s*$"), QRegularExpression::CaseInsensitiveOption);
    RepetitionInterval interval;
    QString unit;
    if (const auto m = compact.match(string); m.hasMatch()) {
        interval.fixed = m.captured(1) == QLatin1String("@");
        interval.count = m.captured(2).toInt();
        unit = m.captured(3);
    } else if (const auto s = spoken.match(string); s.hasMatch()) {
        // The spoken form has no sign, so "2 weeks" is never fixed.
        interval.count = s.captured(1).toInt();
        const QString word = s.captured(2).toLower();
        // Minute and month share a first letter and are spelled out; for the other words the first
        // letter is already the short unit.
        unit = word == QLatin1String("minute") ? QStringLiteral("min") : word == QLatin1String("month") ? QStringLiteral("m")
                                                                                                     : word.left(1);
    } else {
        return std::nullopt;
    }
    // "0d" fits the pattern but would never move a date forward, and markReviewed relies on each
    // step advancing.
    if (interval.count < 1)
        return std::nullopt;
    static const QHash<QString, RepetitionInterval::Unit> units{
        {QStringLiteral("min"), RepetitionInterval::Minute}, {QStringLiteral("h"), RepetitionInterval::Hour},
        {QStringLiteral("d"), RepetitionInterval::Day},      {QStringLiteral("w"), RepetitionInterval::Week},
        {QStringLiteral("m"), RepetitionInterval::Month},    {QStringLiteral("y"), RepetitionInterval::Year}};
    interval.unit = units.value(unit);
    return interval;
}

// Writes the short form that parseRepetitionString reads: fixed, two, week gives "@2w". A count
// below 1 is written as 1.
QString VLMProjectInfo::repetitionStringFromInterval(const RepetitionInterval& interval)
{
    static const char* const units[] = {"min", "h", "d", "w", "m", "y"};
    // The unit's number less one indexes the table, so the table has to follow the order of the
    // enumeration. Clamping keeps an unset or stray unit inside it.
    const int u = std::clamp(int(interval.unit), 1, 6) - 1;
    return QStringLiteral("%1%2%3").arg(interval.fixed ? QLatin1Char('@') : QLatin1Char('~')).arg(std::max(1, interval.count))
        .arg(QLatin1String(units[u]));
}

QDateTime VLMProjectInfo::dateByAddingInterval(const QDateTime& date, const RepetitionInterval& interval)
{
    // Days and longer follow the calendar of the local time zone, so a review
    // stays at the same time of day across daylight-saving changes.
    const QDateTime local = date.toLocalTime();
    QDateTime next;
    // Minutes and hours add elapsed time. The 64-bit product matters: 999999 hours is
    // 3,599,996,400 seconds, more than an int holds. Months and years that land on a missing day
    // fall back to the last day of that month.
    switch (interval.unit) {
    case RepetitionInterval::Minute: next = date.addSecs(qint64(interval.count) * 60); break;
    case RepetitionInterval::Hour: next = date.addSecs(qint64(interval.count) * 3600); break;
    case RepetitionInterval::Day: next = local.addDays(interval.count); break;
    case RepetitionInterval::Week: next = local.addDays(qint64(interval.count) * 7); break;
    case RepetitionInterval::Month: next = local.addMonths(interval.count); break;
    case RepetitionInterval::Year: next = local.addYears(interval.count); break;
    }
    return next.toUTC();
}

std::optional<VLMProjectInfo::RepetitionInterval> VLMProjectInfo::effectiveReviewInterval() const
{
    // The project's own interval, else the database's: a project whose own
    // interval cannot be read would otherwise stay due after every review.
    std::optional<RepetitionInterval> interval = parseRepetitionString(reviewRepetitionString());
    // The database's string goes through the same parser, so the result can still be empty when
    // neither can be read.
    if (!interval)
        if (VLMSettingWrapper* settings = VLMSettingWrapper::settingWrapperForEditingContext(vlmEditingContext()))
            interval = parseRepetitionString(settings->objectForKey(VLMSettingProjectInfoReviewRepetitionString).toString());
    return interval;
}

void VLMProjectInfo::markReviewed()
{
    if (hasBeenDeletedOrInvalidated())
        return;
    // The context's clock is read once, so the last review date and the next one are worked out
    // from the same moment.
    const QDateTime now = editingContext() ? editingContext()->now() : QDateTime::currentDateTimeUtc();
    const std::optional<RepetitionInterval> interval = effectiveReviewInterval();
    setLastReviewDate(now);
    // Without any interval the review is still recorded, but the next date stays as it was.
    if (!interval)
        return;
    // A fixed interval counts from the scheduled date, any other from now. With one week, due on
    // day 1 and reviewed on day 10, the fixed form steps to 8 and then 15; the other gives 17.
    QDateTime next = interval->fixed && nextReviewDate().isValid() ? nextReviewDate() : now;
    // A fixed schedule skips the reviews missed meanwhile; the loop is bounded
    // so a far-off date with a minute interval cannot hang.
    int guard = 0;
    // Steps at least once, so an early review moves on as well: due on day 12 and reviewed on day
    // 10, a fixed week gives 19.
    do {
        next = dateByAddingInterval(next, *interval);
    } while (next <= now && ++guard < 100000);
    // Reached when the step limit ran out first; 100000 steps of one minute cover only about 69
    // days. Counting again from now yields a date in the future.
    if (next <= now)
        next = dateByAddingInterval(now, *interval);
    setNextReviewDate(next);
}

// ---- keys that derive from others ----

QStringList VLMTask::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    static const QString parentPrefix = VLMTreeObjectParent + QLatin1Char('.');
    // The project is found by walking up the parents, so the value changes with the parent, with
    // the parent's own answer to the same key, or when this action becomes or stops being a
    // project root.
    if (key == VLMTaskAssignedProjectTask || key == VLMTaskContainingProjectInfo)
        return {VLMTreeObjectParent, parentPrefix + key, VLMTaskProjectInfo};
    // Two paths are needed: one for moving to another project, one for the same project changing
    // its type.
    if (key == VLMTaskContainingProjectContainsSingletons)
        return {VLMTaskContainingProjectInfo, VLMTaskContainingProjectInfo + QLatin1Char('.') + VLMProjectInfoContainsSingletonActions};
    if (key == VLMTaskEstimatedTimeSpan)
        return {VLMTaskEstimatedMinutes};
    if (key == VLMTaskHasNonGenmojiAttachment)
        return {VLMNamedObjectAttachments};
    // These values are computed from the links and never stored, so changeAnnounced only has to
    // name the ordered tags for observers of these keys to hear of it.
    if (key == VLMTaskContext_LegacyCompatibility || key == VLMTaskTagged)
        return {VLMTaskOrderedTags};
    if (key == VLMTaskCompleted)
        return {VLMTaskDateCompleted};
    if (key == VLMTaskRepeats)
        return {VLMTaskRepetitionRule};
    // Both keys read the hidden date, the one field that dropWithDateDropped and setActive write.
    if (key == VLMTaskDropped || key == VLMActiveObjectActive)
        return {VLMActiveObjectDateHidden};
    // Each match above returns at once, so the inherited list is used only for keys not handled
    // here.
    return VLMNamedObject::keyPathsForValuesAffectingValueForKey(key);
}

QStringList VLMProjectInfo::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    if (key == VLMProjectInfoContainsSingletonActions)
        return {VLMProjectInfoType};
    // The value belongs to the root action, so the path follows the task link and also reacts when
    // that link changes.
    if (key == VLMProjectInfoTaskBlockedByFutureStartDate)
        return {VLMProjectInfoTask + QLatin1Char('.') + VLMTaskBlockedByFutureStartDate};
    return VLMObject::keyPathsForValuesAffectingValueForKey(key);
}
