// Projects: derived keys, status and type, the folder, the project's sort rank,
// and how the editing context follows their changes.
#include "VellocModel/Objects/VLMProjectInfo.h"

#include "VellocModel/Objects/VLMDerivedKeys.h"
#include "VellocModel/EditingContext/VLMDerivedValues.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMTask.h"

#include "VellocModel/Objects/VLMObjectSupport.h"
#include "VellocModel/VLMTr.h"

using namespace vlm_detail;

// ---- projects ----

const VLMDerivedKeyTable<VLMProjectInfo>& VLMProjectInfoDerivedKeys()
{
    using K = VLMDerivedKey<VLMProjectInfo>;
    // Built once, on the first call, and shared by every project: the lambdas take the project as
    // an argument and capture nothing. Each one reads summary(), so these keys give the values
    // last put there and compute nothing themselves.
    static const VLMDerivedKeyTable<VLMProjectInfo> table({
        K{VLMProjectInfoNextTask, [](const VLMProjectInfo* p) { return objectVariant(p->summary().nextTask); }},
        K{VLMProjectInfoNumberOfAvailableTasks, [](const VLMProjectInfo* p) { return QVariant(p->summary().numberOfAvailableTasks); }},
        K{VLMProjectInfoNumberOfDueSoonTasks, [](const VLMProjectInfo* p) { return QVariant(p->summary().numberOfDueSoonTasks); }},
        K{VLMProjectInfoNumberOfOverdueTasks, [](const VLMProjectInfo* p) { return QVariant(p->summary().numberOfOverdueTasks); }},
        K{VLMProjectInfoFolderEffectiveDateHidden, [](const VLMProjectInfo* p) { return dateVariant(p->summary().folderEffectiveDateHidden); }},
        K{VLMProjectInfoEffectiveStatus, [](const VLMProjectInfo* p) { return QVariant(statusName(p->summary().effectiveStatus)); }},
    });
    return table;
}

QVariant VLMProjectInfo::derivedValueForKey(const QString& key) const
{
    if (VLMProjectInfoDerivedKeys().contains(key))
        return VLMProjectInfoDerivedKeys().value(this, key);
    if (key == VLMProjectInfoContainsSingletonActions)
        return containsSingletonActions();
    // A project without a root action answers false, a real value; the invalid variant at the end
    // is left for keys that are not derived here.
    if (key == VLMProjectInfoTaskBlockedByFutureStartDate)
        return task() ? task()->isBlockedByFutureStartDate() : false;
    return {};
}

// Must name the same keys as derivedValueForKey: the table's entries plus the two handled by hand.
// A key added to the table is picked up by both, one added by hand has to go into both.
bool VLMProjectInfo::isDerivedKey(const QString& key) const
{
    return VLMProjectInfoDerivedKeys().contains(key) || key == VLMProjectInfoContainsSingletonActions
        || key == VLMProjectInfoTaskBlockedByFutureStartDate;
}

QString VLMProjectInfo::effectiveStatus() const { return statusName(summary_.effectiveStatus); }

QStringList VLMProjectInfo::allowedStatuses()
{
    return {VLMStatusActive, VLMStatusInactive, VLMStatusDone, VLMStatusDropped};
}

// The cast is unchecked, so TaskIndex may hold nothing but a VLMTask. The result can be null, and
// the methods below test it before use.
VLMTask* VLMProjectInfo::task() const { return static_cast<VLMTask*>(referenceValue(TaskIndex)); }
VLMFolder* VLMProjectInfo::folder() const { return static_cast<VLMFolder*>(referenceValue(FolderIndex)); }
void VLMProjectInfo::setFolder(VLMFolder* folder) { setStoredValue(FolderIndex, referenceVariant(folder)); }

// The range test relies on parallel being the lowest type and single actions the highest; a type
// numbered outside them would be ignored here.
void VLMProjectInfo::setProjectType(int type)
{
    // Undefined keeps the model's default.
    if (type < VLMProjectTypeParallel || type > VLMProjectTypeSingleActions)
        return;
    setStoredValue(TypeIndex, QVariant::fromValue<qint64>(type));
}

// Stores the status, then brings the root action's two dates in line with it. Going from done to
// dropped clears the completion date and sets the hidden date; active and inactive clear both. An
// unknown status changes nothing, and without a root action only the status is stored.
void VLMProjectInfo::setStatus(const QString& status)
{
    if (!allowedStatuses().contains(status))
        return;
    setStoredValue(StatusIndex, status);
    VLMTask* root = task();
    if (!root)
        return;
    // The context's clock is preferred, so the date agrees with the time the context works with; a
    // project outside a context takes the system's UTC time.
    const QDateTime now = editingContext() ? editingContext()->now() : QDateTime::currentDateTimeUtc();
    // The root action's dates carry the status into the derived values.
    if (status == VLMStatusDone && !root->dateCompleted().isValid())
        root->setStoredValue(VLMTask::DateCompletedIndex, now);
    else if (status != VLMStatusDone && root->dateCompleted().isValid())
        root->setStoredValue(VLMTask::DateCompletedIndex, QVariant());
    // Tested apart from the completion date, since one change may have to clear one date and set
    // the other. A date that is already valid stays: dropping a dropped project again keeps its
    // first date.
    if (status == VLMStatusDropped && !root->dateHidden().isValid())
        root->setStoredValue(VLMTask::DateHiddenIndex, now);
    else if (status != VLMStatusDropped && root->dateHidden().isValid())
        root->setStoredValue(VLMTask::DateHiddenIndex, QVariant());
}

VLMProjectInfo* VLMProjectInfo::addProjectAtEndOfFolder(VLMFolder* folder, VLMEditingContext* context)
{
    // Asked for before anything is inserted, so the new project cannot count as the last child.
    // The context must not be null.
    const qint64 rank = context->rankAfterLastChild(folder, VLMProjectInfoEntityName);
    auto* task = static_cast<VLMTask*>(context->insertNewObjectForEntityForName(VLMTaskEntityName));
    // The rank goes on the action because a project keeps none of its own; see
    // integerValueForSortKey.
    task->setRank(rank);
    // The information shares its action's identifier: one primary key names the project.
    auto* info = static_cast<VLMProjectInfo*>(
        context->insertNewObjectForEntityForName(VLMProjectInfoEntityName, task->persistentIdentifier()));
    info->setStoredValue(TaskIndex, referenceVariant(task));
    info->setFolder(folder);
    return info;
}

// ---- display names ----

QString VLMProjectInfo::displayStringForEmptyName() { return VLMTr::tr("Untitled Project"); }

QString VLMProjectInfo::displayName() const
{
    if (VLMTask* t = task())
        return t->nameOrEmptyFallback();
    return displayStringForEmptyName();
}

// ---- sort keys ----

qint64 VLMProjectInfo::integerValueForSortKey(const QString& key) const
{
    if (key == VLMNamedObjectRank)
        return task() ? task()->rank() : 0;
    return TDOObject::integerValueForSortKey(key);
}

void VLMProjectInfo::setIntegerValueForSortKey(qint64 value, const QString& key)
{
    if (key != VLMNamedObjectRank) {
        TDOObject::setIntegerValueForSortKey(value, key);
        return;
    }
    // An equal rank is not written, so reordering that leaves a project in place makes no change.
    // Without a root action the value is dropped.
    if (VLMTask* t = task(); t && t->rank() != value)
        t->setRank(value);
}

// ---- how the editing context follows changes of projects ----

namespace {
// A project that comes into, leaves or stays in a folder changes the folder's
// sums, and its children when it comes or goes.
void noteProjectInFolder(VLMObjectChanges& changes, VLMFolder* folder, bool will)
{
    if (!folder)
        return;
    // The sums are marked even while loading; only the notices about children are held back then.
    changes.derivedValues().markAggregate(folder);
    if (changes.isLoading())
        return;
    if (will)
        changes.childrenWillChange(folder);
    else
        changes.childrenDidChange(folder);
}
} // namespace

void VLMProjectInfo::wasInserted(VLMObjectChanges& changes)
{
    VLMDerivedValues& derived = changes.derivedValues();
    derived.markProject(this);
    if (task())
        derived.markTaskSubtree(task());
    noteProjectInFolder(changes, folder(), false);
}

// Runs after the new value is stored, so oldValue is the only way to the previous folder or
// action. Moving a project from folder A to folder B marks and notifies both; a null on either
// side is skipped.
void VLMProjectInfo::didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue)
{
    VLMDerivedValues& derived = changes.derivedValues();
    // An action that stops being a project may be an inbox item; one that
    // becomes a project (a new project) leaves the inbox's ranks as they were.
    if (index == TaskIndex && TDOObject::objectFromVariant(oldValue))
        changes.forgetInboxRank();
    if (index == FolderIndex) {
        noteProjectInFolder(changes, static_cast<VLMFolder*>(TDOObject::objectFromVariant(oldValue)), false);
        noteProjectInFolder(changes, folder(), false);
    }
    if (index == TaskIndex)
        if (auto* oldTask = static_cast<VLMTask*>(TDOObject::objectFromVariant(oldValue)))
            derived.markTaskSubtree(oldTask);
    // Done for a change of any attribute, not just the action: a new status or type also marks the
    // whole subtree of the current root.
    if (VLMTask* root = task())
        derived.markTaskSubtree(root);
    derived.markProject(this);
}

// The references are still in place here, so the action and folder can be reached. The project is
// forgotten rather than marked, as it will have no values to derive, while its action's subtree is
// marked because it may outlive the project.
void VLMProjectInfo::willBeRemoved(VLMObjectChanges& changes)
{
    VLMDerivedValues& derived = changes.derivedValues();
    changes.forgetInboxRank();
    derived.forget(this);
    if (task())
        derived.markTaskSubtree(task());
    noteProjectInFolder(changes, folder(), true);
}

// Completes the notice that willBeRemoved began with childrenWillChange, under the same loading
// condition so that the two stay paired. The folder's sums were already marked there.
void VLMProjectInfo::wasRemoved(VLMObjectChanges& changes)
{
    if (VLMFolder* f = folder(); f && !changes.isLoading())
        changes.childrenDidChange(f);
}
