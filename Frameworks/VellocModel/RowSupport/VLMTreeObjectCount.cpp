// Counting rows and describing the count.
#include "VellocModel/RowSupport/VLMTreeObjectCount.h"

#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/VLMTr.h"

#include <QStringList>

namespace {
// one and many are marked with QT_TRANSLATE_NOOP where they are named.
QString counted(int n, const char* one, const char* many)
{
    return VLMTr::tr("%1 %2").arg(n).arg(VLMTr::tr(n == 1 ? one : many));
}
} // namespace

void VLMTreeObjectCount::addObject(const TDOObject* object)
{
    if (!object || object->hasBeenDeletedOrInvalidated())
        return;
    // A project is one, by either of its two objects.
    if (object->entityName() == VLMProjectInfoEntityName)
        if (const VLMTask* root = static_cast<const VLMProjectInfo*>(object)->task())
            object = root;
    if (seen_.contains(object))
        return;
    seen_.insert(object);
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
        parts << counted(projects_, QT_TRANSLATE_NOOP("VellocModel", "project"), QT_TRANSLATE_NOOP("VellocModel", "projects"));
    if (actions_)
        parts << counted(actions_, QT_TRANSLATE_NOOP("VellocModel", "action"), QT_TRANSLATE_NOOP("VellocModel", "actions"));
    if (const int items = folders_ + tags_ + others_)
        parts << counted(items, QT_TRANSLATE_NOOP("VellocModel", "item"), QT_TRANSLATE_NOOP("VellocModel", "items"));
    return parts.isEmpty() ? VLMTr::tr("No items") : parts.join(QStringLiteral(", "));
}

QString VLMTreeObjectCount::friendlySelectedDescription() const
{
    const int total = totalCount();
    if (total == 0)
        return {};
    QString what;
    if (projects_ == total)
        what = counted(total, QT_TRANSLATE_NOOP("VellocModel", "project"), QT_TRANSLATE_NOOP("VellocModel", "projects"));
    else if (actions_ == total)
        what = counted(total, QT_TRANSLATE_NOOP("VellocModel", "action"), QT_TRANSLATE_NOOP("VellocModel", "actions"));
    else if (folders_ == total)
        what = counted(total, QT_TRANSLATE_NOOP("VellocModel", "folder"), QT_TRANSLATE_NOOP("VellocModel", "folders"));
    else if (tags_ == total)
        what = counted(total, QT_TRANSLATE_NOOP("VellocModel", "tag"), QT_TRANSLATE_NOOP("VellocModel", "tags"));
    else
        what = counted(total, QT_TRANSLATE_NOOP("VellocModel", "item"), QT_TRANSLATE_NOOP("VellocModel", "items"));
    return VLMTr::tr("%1 selected").arg(what);
}
