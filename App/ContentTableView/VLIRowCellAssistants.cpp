/*
 * Stateless helpers that turn a row's represented object into a live task and derive from it what
 * the row shows. The taskForRepresentedObject functions come first in use: they answer null for
 * objects of the wrong kind or already deleted, and the title helpers that take a task accept that
 * null and fall back to plain defaults.
 */
#include "App/ContentTableView/VLIRowCellAssistants.h"

#include "App/Theme/VLIFontRegistry.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

namespace velloc {

const QSet<QString>& VLIActionTableCellViewAssistant::representedObjectKeyPathsObserved()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QSet<QString> keys{
        VLMTaskNextTaskOfProjectInfo, VLMTreeObjectParent, VLMTreeObjectChildren, VLMTaskEffectiveDateToStart,
        VLMTaskEffectiveDateDue, VLMTaskDateCompleted, VLMTaskAssignedProjectTask, VLMTaskOrderedTags,
        VLMNamedObjectName, VLMTaskBlocked, VLMTaskDueSoon, VLMTaskOverdue, VLMTaskBlockedByFutureStartDate,
        VLMTaskContainingProjectContainsSingletons, VLMTaskEffectiveDateCompleted, VLMActiveObjectEffectiveDateHidden,
        VLMTaskChildrenCountAvailable,
    };
    return keys;
}

bool VLIActionTableCellViewAssistant::keyPathInvalidatesHeight(const QString& keyPath)
{
    // Gaining the first child or losing the last also switches the title between the action and
    // group fonts in titleFontForTask.
    return keyPath == VLMTreeObjectChildren;
}

VLMTask* VLIActionTableCellViewAssistant::taskForRepresentedObject(platform::KeyValueObservable* object)
{
    auto* task = dynamic_cast<VLMTask*>(object);
    return task && !task->hasBeenDeletedOrInvalidated() ? task : nullptr;
}

QFont VLIActionTableCellViewAssistant::titleFontForTask(const VLMTask* task)
{
    VLIFontRegistry* fonts = VLIFontRegistry::sharedFontRegistry();
    // Tested before the children, so a project that has actions keeps the project font instead of
    // the group's. A null task ends up with the plain action font.
    if (task && task->isProjectRoot())
        return fonts->projectTitleFont();
    return task && !task->children().empty() ? fonts->actionGroupTitleFont() : fonts->actionTitleFont();
}

QString VLIActionTableCellViewAssistant::titlePlaceholderForTask(const VLMTask* task)
{
    // Either the task's own inbox value or its effective state is enough, so a task that is in the
    // inbox only effectively gets the inbox text too.
    if (task && (task->valueForKey(VLMTaskInInbox).toBool() || task->isEffectiveInInbox()))
        return VLMTask::displayStringForEmptyInboxItem();
    return VLMTask::displayStringForEmptyName();
}

void VLIActionTableCellViewAssistant::updateStatusCircle(VLIStatusCircleButton* circle, VLMTask* task, BKTreeNode* node,
                                                       const VLITextField* title)
{
    if (!circle)
        return;
    circle->updateWithTask(task, node);
    // Set on each update, because the name is a copy of the title's text at this moment; without a
    // title field it becomes empty.
    circle->setAccessibleName(title ? title->text() : QString());
}

bool VLIActionTableCellViewAssistant::titleIsStruckThrough(const VLMTask* task)
{
    if (!task)
        return false;
    // The first two tests read the task's own state; a valid effective date also strikes a task
    // whose own state is still open.
    return task->isCompleted() || task->isDropped() || task->effectiveDateCompleted().isValid()
           || task->effectiveDateHidden().isValid();
}

VLMTask* VLIProjectTableCellViewAssistant::taskForRepresentedObject(platform::KeyValueObservable* object)
{
    // The Projects content shows a project as its own action.
    if (auto* task = dynamic_cast<VLMTask*>(object))
        return task->projectInfo() && !task->hasBeenDeletedOrInvalidated() ? task : nullptr;
    auto* project = dynamic_cast<VLMProjectInfo*>(object);
    if (!project || project->hasBeenDeletedOrInvalidated())
        return nullptr;
    // The project being live does not vouch for its task, which may be null or deleted itself, so
    // it gets its own check.
    VLMTask* task = project->task();
    return task && !task->hasBeenDeletedOrInvalidated() ? task : nullptr;
}

QFont VLIProjectTableCellViewAssistant::titleFont()
{
    return VLIFontRegistry::sharedFontRegistry()->projectTitleFont();
}

QString VLIProjectTableCellViewAssistant::titlePlaceholder()
{
    return VLMProjectInfo::displayStringForEmptyName();
}

} // namespace velloc
