// Counting rows and describing the count.
#include "VellocModel/RowSupport/VLMTreeObjectCount.h"

#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/VLMTr.h"

#include <QStringList>

// Sorts distinct model objects into five counters by kind and turns the totals into short phrases.
// The pointers in seen_ make repeated adds harmless, within one list or across several calls. Both
// description methods read the counters, so they describe everything added so far.
void VLMTreeObjectCount::addObject(const TDOObject* object)
{
    if (!object || object->hasBeenDeletedOrInvalidated())
        return;
    // A project is one, by either of its two objects.
    if (object->entityName() == VLMProjectInfoEntityName)
        if (const VLMTask* root = static_cast<const VLMProjectInfo*>(object)->task())
            object = root;
    // Tested after the swap to the root, so a project's information and its root action count as
    // one.
    if (seen_.contains(object))
        return;
    seen_.insert(object);
    // Projects are tested before actions because a project's root is itself a VLMTask.
    if (isProject(object))
        ++projects_;
    else if (isTask(object))
        ++actions_;
    else if (isFolder(object))
        ++folders_;
    else if (isContext(object))
        ++tags_;
    else
        ++others_;
}

void VLMTreeObjectCount::addObjects(const std::vector<TDOObject*>& objects)
{
    for (const TDOObject* o : objects)
        addObject(o);
}

QString VLMTreeObjectCount::friendlyItemsActionsAndProjectsDescription() const
{
    QStringList parts;
    if (projects_)
        parts << VLMTr::tr("%n project(s)", nullptr, projects_);
    if (actions_)
        parts << VLMTr::tr("%n action(s)", nullptr, actions_);
    if (const int items = folders_ + tags_ + others_)
        parts << VLMTr::tr("%n item(s)", nullptr, items);
    return parts.isEmpty() ? VLMTr::tr("No items") : parts.join(QStringLiteral(", "));
}

QString VLMTreeObjectCount::friendlySelectedDescription() const
{
    const int total = totalCount();
    if (total == 0)
        return {};
    QString what;
    // A counter equal to the non-zero total means the others are zero. Two folders and one tag
    // total 3, which no counter matches, so they become items.
    if (projects_ == total)
        what = VLMTr::tr("%n project(s)", nullptr, total);
    else if (actions_ == total)
        what = VLMTr::tr("%n action(s)", nullptr, total);
    else if (folders_ == total)
        what = VLMTr::tr("%n folder(s)", nullptr, total);
    else if (tags_ == total)
        what = VLMTr::tr("%n tag(s)", nullptr, total);
    else
        what = VLMTr::tr("%n item(s)", nullptr, total);
    return VLMTr::tr("%1 selected").arg(what);
}
