// Accessors and edits of folders, tags and the links between actions and tags.
#include "VellocModel/VLMAlarm.h"
#include "VellocModel/VLMAttachment.h"
#include "VellocModel/VLMContext.h"
#include "VellocModel/VLMDerivedKeys.h"
#include "VellocModel/VLMEditingContext.h"
#include "VellocModel/VLMFolder.h"
#include "VellocModel/VLMModel.h"
#include "VellocModel/VLMPerspective.h"
#include "VellocModel/VLMProjectInfo.h"
#include "VellocModel/VLMTask.h"
#include "VellocModel/VLMTaskToTag.h"
#include "VellocModel/VLMObjectSupport.h"

#include <algorithm>

using namespace vlm_detail;

// ---- folders ----

const VLMDerivedKeyTable<VLMFolder>& VLMFolderDerivedKeys()
{
    using K = VLMDerivedKey<VLMFolder>;
    static const VLMDerivedKeyTable<VLMFolder> table({
        K{VLMNamedObjectHierarchicalName, [](const VLMFolder* f) { return QVariant(f->summary().hierarchicalName); }},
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
    if (key == VLMActiveObjectActive)
        return isActive();
    return VLMNamedObject::derivedValueForKey(key);
}

bool VLMFolder::isDerivedKey(const QString& key) const
{
    return VLMFolderDerivedKeys().contains(key) || key == VLMActiveObjectActive || VLMNamedObject::isDerivedKey(key);
}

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
    static const TDOEntity* const pe = VLMModel().entityNamed(VLMProjectInfoEntityName);
    std::vector<VLMProjectInfo*> out = castAll<VLMProjectInfo>(objectsReferencing(pe, VLMProjectInfo::FolderIndex));
    std::sort(out.begin(), out.end(), [](const VLMProjectInfo* a, const VLMProjectInfo* b) {
        const qint64 ra = a->task() ? a->task()->rank() : 0, rb = b->task() ? b->task()->rank() : 0;
        return ra != rb ? ra < rb : a->persistentIdentifier() < b->persistentIdentifier();
    });
    return out;
}

// ---- tags ----

const VLMDerivedKeyTable<VLMContext>& VLMContextDerivedKeys()
{
    using K = VLMDerivedKey<VLMContext>;
    static const VLMDerivedKeyTable<VLMContext> table({
        K{VLMNamedObjectHierarchicalName, [](const VLMContext* c) { return QVariant(c->summary().hierarchicalName); }},
        K{VLMEffectiveStatusKey, [](const VLMContext* c) { return QVariant(c->effectiveStatus()); }},
        K{VLMActiveObjectEffectiveActive, [](const VLMContext* c) { return QVariant(c->isEffectiveActive()); }},
        K{VLMTreeObjectChildrenCount, [](const VLMContext* c) { return QVariant(c->summary().childrenCount); }},
        K{VLMContextAvailableTaskCount, [](const VLMContext* c) { return QVariant(c->summary().availableTaskCount); }},
        K{VLMContextRemainingTaskCount, [](const VLMContext* c) { return QVariant(c->summary().remainingTaskCount); }},
        K{VLMContextLocalNumberOfDueSoonTasks, [](const VLMContext* c) { return QVariant(c->summary().localNumberOfDueSoonTasks); }},
        K{VLMContextLocalNumberOfOverdueTasks, [](const VLMContext* c) { return QVariant(c->summary().localNumberOfOverdueTasks); }},
        K{VLMContextTotalNumberOfDueSoonTasks, [](const VLMContext* c) { return QVariant(c->summary().totalNumberOfDueSoonTasks); }},
        K{VLMContextTotalNumberOfOverdueTasks, [](const VLMContext* c) { return QVariant(c->summary().totalNumberOfOverdueTasks); }},
    });
    return table;
}

QVariant VLMContext::derivedValueForKey(const QString& key) const
{
    if (VLMContextDerivedKeys().contains(key))
        return VLMContextDerivedKeys().value(this, key);
    if (key == VLMActiveObjectActive)
        return status() == VLMStatusActive;
    if (key == VLMContextParticipatesInMutualExclusion)
        return parent() && parent()->childrenAreMutuallyExclusive();
    return VLMNamedObject::derivedValueForKey(key);
}

bool VLMContext::isDerivedKey(const QString& key) const
{
    return VLMContextDerivedKeys().contains(key) || key == VLMActiveObjectActive
        || key == VLMContextParticipatesInMutualExclusion || VLMNamedObject::isDerivedKey(key);
}

QString VLMContext::effectiveStatus() const { return statusName(summary_.effectiveStatus); }

VLMContext* VLMContext::parent() const { return static_cast<VLMContext*>(referenceValue(ParentIndex)); }
void VLMContext::setParent(VLMContext* parent) { setStoredValue(ParentIndex, referenceVariant(parent)); }

void VLMContext::setStatus(const QString& status)
{
    if (status == VLMStatusActive || status == VLMStatusInactive || status == VLMStatusDropped)
        setStoredValue(StatusIndex, status);
}

std::vector<VLMContext*> VLMContext::childTags() const
{
    std::vector<VLMContext*> out = castAll<VLMContext>(objectsReferencing(entity(), ParentIndex));
    VLMSortByRank(out);
    return out;
}

bool VLMContext::hasChildren() const { return !objectsReferencing(entity(), ParentIndex).empty(); }

qint64 VLMContext::nextRankInTag()
{
    // The largest rank is found once and then followed: adding to a tag of
    // thousands of actions must not read them all each time.
    if (!lastRankInTag_) {
        qint64 last = -100;
        static const TDOEntity* const linkEntity = VLMModel().entityNamed(VLMTaskToTagEntityName);
        for (TDOObject* l : objectsReferencing(linkEntity, VLMTaskToTag::TagIndex))
            last = std::max(last, static_cast<VLMTaskToTag*>(l)->rankInTag());
        lastRankInTag_ = last;
    }
    *lastRankInTag_ += 100;
    return *lastRankInTag_;
}

std::vector<VLMTaskToTag*> VLMContext::taskLinks() const
{
    static const TDOEntity* const le = VLMModel().entityNamed(VLMTaskToTagEntityName);
    std::vector<VLMTaskToTag*> links = castAll<VLMTaskToTag>(objectsReferencing(le, VLMTaskToTag::TagIndex));
    std::sort(links.begin(), links.end(), [](const VLMTaskToTag* a, const VLMTaskToTag* b) {
        if (a->rankInTag() != b->rankInTag())
            return a->rankInTag() < b->rankInTag();
        return a->persistentIdentifier() < b->persistentIdentifier();
    });
    return links;
}

std::vector<VLMTask*> VLMContext::orderedTasks() const
{
    std::vector<VLMTask*> out;
    for (VLMTaskToTag* link : taskLinks())
        if (VLMTask* t = link->task())
            out.push_back(t);
    return out;
}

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
    TDOEditingContext* context = task->editingContext();
    if (!context)
        return;
    std::vector<VLMContext*> existing = task->orderedTags();
    qint64 nextRank = 0;
    for (VLMTaskToTag* l : task->tagLinks())
        nextRank = std::max(nextRank, l->rankInTask() + 100);
    for (VLMContext* tag : tags) {
        if (!tag || std::find(existing.begin(), existing.end(), tag) != existing.end())
            continue;
        const qint64 tagRank = tag->nextRankInTag();
        auto* link = static_cast<VLMTaskToTag*>(context->insertNewObjectForEntityForName(VLMTaskToTagEntityName));
        link->setStoredValue(TaskIndex, referenceVariant(task));
        link->setStoredValue(TagIndex, referenceVariant(tag));
        link->setRankInTask(nextRank);
        link->setRankInTag(tagRank);
        nextRank += 100;
        existing.push_back(tag);
    }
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

