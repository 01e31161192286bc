// Folders: derived keys, child folders and projects, top sections, and how the
// editing context follows their changes.
#include "VellocModel/Objects/VLMFolder.h"

#include "VellocModel/Objects/VLMDerivedKeys.h"
#include "VellocModel/EditingContext/VLMDerivedValues.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

#include <algorithm>

#include "VellocModel/Objects/VLMObjectSupport.h"
#include "VellocModel/Objects/VLMTreeObjectSupport.h"
#include "VellocModel/VLMTr.h"

using namespace vlm_detail;

// ---- folders ----

const VLMDerivedKeyTable<VLMFolder>& VLMFolderDerivedKeys()
{
    using K = VLMDerivedKey<VLMFolder>;
    // Built on the first call and kept for the rest of the run. The lambdas capture nothing, so
    // they convert to the plain function pointers the table holds.
    static const VLMDerivedKeyTable<VLMFolder> table({
        K{VLMNamedObjectHierarchicalName, [](const VLMFolder* f) { return QVariant(f->hierarchicalName()); }},
        K{VLMActiveObjectEffectiveDateHidden, [](const VLMFolder* f) { return dateVariant(f->summary().effectiveDateHidden); }},
        K{VLMActiveObjectEffectiveActive, [](const VLMFolder* f) { return QVariant(f->isEffectiveActive()); }},
        K{VLMActiveObjectEffectiveHidden, [](const VLMFolder* f) { return QVariant(!f->isEffectiveActive()); }},
        K{VLMTreeObjectChildrenCount, [](const VLMFolder* f) { return QVariant(f->summary().childrenCount); }},
        K{VLMFolderNumberOfDueSoonTasks, [](const VLMFolder* f) { return QVariant(f->summary().numberOfDueSoonTasks); }},
        K{VLMFolderNumberOfOverdueTasks, [](const VLMFolder* f) { return QVariant(f->summary().numberOfOverdueTasks); }},
    });
    return table;
}

QVariant VLMFolder::derivedValueForKey(const QString& key) const
{
    if (VLMFolderDerivedKeys().contains(key))
        return VLMFolderDerivedKeys().value(this, key);
    // This value comes from the folder's own stored date, not from the summary that the table's
    // readers use. It stays true for a folder that is hidden merely through a parent.
    if (key == VLMActiveObjectActive)
        return isActive();
    return VLMNamedObject::derivedValueForKey(key);
}

bool VLMFolder::isDerivedKey(const QString& key) const
{
    // Must accept the same keys that derivedValueForKey answers, so a key added in one place needs
    // adding in the other.
    return VLMFolderDerivedKeys().contains(key) || key == VLMActiveObjectActive || VLMNamedObject::isDerivedKey(key);
}

// The cast is unchecked and relies on the model declaring this reference with the folder entity as
// its destination. A top-level folder gives null.
VLMFolder* VLMFolder::parent() const { return static_cast<VLMFolder*>(referenceValue(ParentIndex)); }
void VLMFolder::setParent(VLMFolder* parent) { setStoredValue(ParentIndex, referenceVariant(parent)); }

std::vector<VLMFolder*> VLMFolder::childFolders() const
{
    std::vector<VLMFolder*> out = castAll<VLMFolder>(objectsReferencing(entity(), ParentIndex));
    VLMSortByRank(out);
    return out;
}

std::vector<VLMProjectInfo*> VLMFolder::childProjects() const
{
    // The entity is looked up once. Keeping the pointer works because the model is built a single
    // time and never replaced.
    static const TDOEntity* const pe = VLMModel().entityNamed(VLMProjectInfoEntityName);
    std::vector<VLMProjectInfo*> out = castAll<VLMProjectInfo>(objectsReferencing(pe, VLMProjectInfo::FolderIndex));
    // A project's rank is that of its root action, or 0 without one. Equal ranks fall back to the
    // identifier, since std::sort may otherwise put ties in any order: ranks 20, 10, 10 with
    // identifiers c, b, a come out as a, b, c.
    std::sort(out.begin(), out.end(), [](const VLMProjectInfo* a, const VLMProjectInfo* b) {
        const qint64 ra = a->task() ? a->task()->rank() : 0, rb = b->task() ? b->task()->rank() : 0;
        return ra != rb ? ra < rb : a->persistentIdentifier() < b->persistentIdentifier();
    });
    return out;
}

// With folder B inside folder A and project P inside B, the list P, A, B, A gives just A: P and B
// each reach A on the way up, and the second A is a duplicate.
std::vector<TDOObject*> VLMFolder::topSectionsForSections(const std::vector<TDOObject*>& sections)
{
    // A project counts as listed by either of its two objects.
    QSet<const TDOObject*> listed;
    for (const TDOObject* o : sections) {
        if (!o)
            continue;
        listed.insert(o);
        if (isProjectInfoTask(o))
            listed.insert(static_cast<const VLMTask*>(o)->projectInfo());
    }
    // Gives null for a top-level folder or project, and also for objects of other kinds, which are
    // therefore kept.
    auto containingFolder = [](const TDOObject* o) -> const VLMFolder* {
        if (isFolder(o))
            return static_cast<const VLMFolder*>(o)->parent();
        if (o->entityName() == VLMProjectInfoEntityName)
            return static_cast<const VLMProjectInfo*>(o)->folder();
        if (isProjectInfoTask(o))
            return static_cast<const VLMTask*>(o)->projectInfo()->folder();
        return nullptr;
    };
    std::vector<TDOObject*> out;
    for (TDOObject* o : sections) {
        if (!o)
            continue;
        bool covered = false;
        // Climbs until a listed folder or the top level is reached, so a project is covered even
        // when the listed folder is several levels up. Parent links must not form a loop.
        for (const VLMFolder* f = containingFolder(o); f && !covered; f = f->parent())
            covered = listed.contains(f);
        // The search of the result drops a repeated pointer and keeps its first position.
        if (!covered && std::find(out.begin(), out.end(), o) == out.end())
            out.push_back(o);
    }
    return out;
}

// ---- display names ----

QString VLMFolder::displayStringForEmptyName() { return VLMTr::tr("Untitled Folder"); }

// ---- how the editing context follows changes of folders ----

void VLMFolder::wasInserted(VLMObjectChanges& changes)
{
    noteTreeObjectInserted(changes, this);
}

void VLMFolder::willChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& newValue)
{
    // Runs before the value is stored, so parent() still gives the old parent here.
    changes.treeObjectWillChange(this, parent(), ParentIndex, index, newValue);
}

void VLMFolder::didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue)
{
    // The flag is true for the parent, the hidden date and the name, and false for other
    // attributes such as the note or the rank.
    noteTreeObjectChange(changes, this, index, index == ParentIndex || index == DateHiddenIndex || index == NameIndex,
                         oldValue);
}

void VLMFolder::willBeRemoved(VLMObjectChanges& changes)
{
    noteTreeObjectWillBeRemoved(changes, this);
}

void VLMFolder::wasRemoved(VLMObjectChanges& changes)
{
    noteTreeObjectWasRemoved(changes, this);
}
