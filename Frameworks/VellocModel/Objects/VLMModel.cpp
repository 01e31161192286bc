/*
 * Builds the description of all stored entities once, on first use, and hands out the same one
 * from then on. Small helpers make the attributes, and buildModel adds them in the order of the
 * index enums in the object classes, because objects reach their values by position. Attributes
 * without a fixed index follow after the count has been checked. VLMStyledNoteAttributeIndex then
 * finds the position of one of those for a given entity.
 */
#include "VellocModel/Objects/VLMModel.h"

#include "VellocModel/Objects/VLMAlarm.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Notes/VLMNoteText.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMSetting.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <array>

namespace {

using T = TDOAttributeType;

// Without a default the attribute starts as an invalid QVariant, so "never set" can be told from
// false or 0.
TDOAttribute attr(const QString& name, T type, QVariant def = {})
{
    TDOAttribute a;
    a.name = name;
    a.type = type;
    a.defaultValue = std::move(def);
    return a;
}

// The delete rule works from the destination back: with Cascade, deleting the destination also
// deletes the object that refers to it. The owns flag covers the other direction, where deleting
// the referring object takes the destination along.
TDOAttribute ref(const QString& name, const QString& destination, TDOInverseDeleteRule rule, bool owns = false)
{
    TDOAttribute a;
    a.name = name;
    a.type = T::Reference;
    a.destinationEntity = destination;
    a.inverseDeleteRule = rule;
    a.ownsDestination = owns;
    return a;
}

// Changes its own copy and returns it, so it can wrap a call to ref directly.
TDOAttribute mandatory(TDOAttribute a)
{
    a.isMandatory = true;
    return a;
}

// The model owns the new entity, and the returned pointer is for adding attributes. The lambda
// ties the entity to its C++ class, so objects created for it have type C. The two dates take
// indexes 0 and 1.
template <typename C>
TDOEntity* entity(TDOModel& model, const QString& name)
{
    TDOEntity* e = model.addEntity(std::make_unique<TDOEntity>(name, [](const TDOEntity* en) -> TDOObject* { return new C(en); }));
    e->addAttribute(attr(VLMDatedObjectDateAdded, T::Date));
    e->addAttribute(attr(VLMDatedObjectDateModified, T::Date));
    return e;
}

// Must directly follow entity(), so that name, note and rank get indexes 2, 3 and 4 in each class
// that has them.
void named(TDOEntity* e)
{
    e->addAttribute(attr(VLMNamedObjectName, T::String));
    e->addAttribute(attr(VLMNamedObjectNote, T::String));
    e->addAttribute(attr(VLMNamedObjectRank, T::Integer, QVariant::fromValue<qint64>(0)));
}

// Attributes found by name rather than by a fixed index go after the indexed
// ones, so no existing index moves.
void namedByName(TDOEntity* e)
{
    e->addAttribute(attr(VLMNamedObjectStyledNote, T::String));
}

std::unique_ptr<TDOModel> buildModel()
{
    auto model = std::make_unique<TDOModel>();
    const QVariant no(false);
    using R = TDOInverseDeleteRule;

    // The order of these calls has to match the index enum of VLMTask. An attribute moved here
    // without moving its enum entry would make the accessors read a different value.
    TDOEntity* task = entity<VLMTask>(*model, VLMTaskEntityName);
    named(task);
    task->addAttribute(attr(VLMActiveObjectDateHidden, T::Date));
    // A reference to the same entity with Cascade, so deleting an action deletes everything below
    // it, level by level.
    task->addAttribute(ref(VLMTreeObjectParent, VLMTaskEntityName, R::Cascade));
    task->addAttribute(attr(VLMTaskInInbox, T::Boolean, no));
    task->addAttribute(attr(VLMTaskFlagged, T::Boolean, no));
    task->addAttribute(attr(VLMTaskDateToStart, T::Date));
    task->addAttribute(attr(VLMTaskDatePlanned, T::Date));
    task->addAttribute(attr(VLMTaskDateDue, T::Date));
    task->addAttribute(attr(VLMTaskDateCompleted, T::Date));
    task->addAttribute(attr(VLMTaskEstimatedMinutes, T::Integer));
    task->addAttribute(attr(VLMTaskSequential, T::Boolean, no));
    task->addAttribute(attr(VLMTaskCompleteWhenChildrenComplete, T::Boolean, no));
    task->addAttribute(attr(VLMTaskRepetitionRule, T::String));
    task->addAttribute(attr(VLMTaskRepetitionScheduleType, T::Integer));
    task->addAttribute(attr(VLMTaskRepetitionAnchorDateKey, T::String));
    task->addAttribute(attr(VLMTaskCatchUpAutomatically, T::Boolean, no));
    task->addAttribute(attr(VLMTaskRepetitionMethod, T::String));
    task->addAttribute(attr(VLMTaskShouldUseFloatingTimeZone, T::Boolean, no));
    task->addAttribute(attr(VLMTaskDueDateAlarmPolicy, T::String));
    task->addAttribute(attr(VLMTaskDeferDateAlarmPolicy, T::String));
    task->addAttribute(attr(VLMTaskPlannedDateAlarmPolicy, T::String));
    task->addAttribute(attr(VLMTaskLatestTimeToStartAlarmPolicy, T::String));
    // Has to stand before namedByName, whose extra attribute is not part of the count. It compares
    // the number alone, so two swapped attributes pass, and it does nothing in builds without
    // assertions.
    Q_ASSERT(task->attributes().size() == VLMTask::AttributeCount);
    namedByName(task);

    TDOEntity* project = entity<VLMProjectInfo>(*model, VLMProjectInfoEntityName);
    // The information goes with its root action, and the root action with it.
    project->addAttribute(mandatory(ref(VLMProjectInfoTask, VLMTaskEntityName, R::Cascade, true)));
    // Deleting a folder deletes the projects in it.
    project->addAttribute(ref(VLMProjectInfoFolder, VLMFolderEntityName, R::Cascade));
    // A project created without further settings is active and parallel.
    project->addAttribute(attr(VLMProjectInfoStatus, T::String, VLMStatusActive));
    project->addAttribute(attr(VLMProjectInfoType, T::Integer, QVariant::fromValue<qint64>(VLMProjectTypeParallel)));
    project->addAttribute(attr(VLMProjectInfoLastReviewDate, T::Date));
    project->addAttribute(attr(VLMProjectInfoNextReviewDate, T::Date));
    project->addAttribute(attr(VLMProjectInfoReviewRepetitionString, T::String));
    Q_ASSERT(project->attributes().size() == VLMProjectInfo::AttributeCount);

    TDOEntity* folder = entity<VLMFolder>(*model, VLMFolderEntityName);
    named(folder);
    // After two dates and three named attributes this is index 5, which is what DateHiddenIndex
    // says. The parent is 6 and the count 7.
    folder->addAttribute(attr(VLMActiveObjectDateHidden, T::Date));
    folder->addAttribute(ref(VLMTreeObjectParent, VLMFolderEntityName, R::Cascade));
    Q_ASSERT(folder->attributes().size() == VLMFolder::AttributeCount);
    namedByName(folder);

    TDOEntity* tag = entity<VLMContext>(*model, VLMContextEntityName);
    named(tag);
    // Tags have no hidden date, so the parent is at index 5 here, where folders and actions have
    // the date.
    tag->addAttribute(ref(VLMTreeObjectParent, VLMContextEntityName, R::Cascade));
    tag->addAttribute(attr(VLMStatusKey, T::String, VLMStatusActive));
    tag->addAttribute(attr(VLMContextChildrenAreMutuallyExclusive, T::Boolean, no));
    tag->addAttribute(attr(VLMContextLocationName, T::String));
    tag->addAttribute(attr(VLMContextLatitude, T::Double));
    tag->addAttribute(attr(VLMContextLongitude, T::Double));
    tag->addAttribute(attr(VLMContextAltitude, T::Double));
    tag->addAttribute(attr(VLMContextRadius, T::Double));
    tag->addAttribute(attr(VLMContextNotificationFlags, T::Integer, QVariant::fromValue<qint64>(0)));
    Q_ASSERT(tag->attributes().size() == VLMContext::AttributeCount);
    namedByName(tag);

    TDOEntity* link = entity<VLMTaskToTag>(*model, VLMTaskToTagEntityName);
    // Both ends cascade, so deleting the action or the tag removes the link but leaves the other
    // end in place.
    link->addAttribute(mandatory(ref(VLMTaskToTagTask, VLMTaskEntityName, R::Cascade)));
    link->addAttribute(mandatory(ref(VLMTaskToTagTag, VLMContextEntityName, R::Cascade)));
    link->addAttribute(attr(VLMTaskToTagRankInTask, T::Integer, QVariant::fromValue<qint64>(0)));
    link->addAttribute(attr(VLMTaskToTagRankInTag, T::Integer, QVariant::fromValue<qint64>(0)));
    Q_ASSERT(link->attributes().size() == VLMTaskToTag::AttributeCount);

    // Adds the name itself instead of calling named(), as a perspective has neither a note nor a
    // rank.
    TDOEntity* perspective = entity<VLMPerspective>(*model, VLMPerspectiveEntityName);
    perspective->addAttribute(attr(VLMPerspectiveName, T::String));
    perspective->addAttribute(attr(VLMPerspectiveSettings, T::PropertyList));

    TDOEntity* setting = entity<VLMSetting>(*model, VLMSettingEntityName);
    setting->addAttribute(attr(VLMSettingValue, T::PropertyList));

    TDOEntity* alarm = entity<VLMAlarm>(*model, VLMAlarmEntityName);
    // Not mandatory, unlike the references of a tag link, so an alarm may exist without an action.
    // One that has an action is deleted with it.
    alarm->addAttribute(ref(VLMAlarmTask, VLMTaskEntityName, R::Cascade));
    alarm->addAttribute(attr(VLMAlarmKind, T::String));
    alarm->addAttribute(attr(VLMAlarmFireDate, T::Date));
    alarm->addAttribute(attr(VLMAlarmFireOffset, T::Double));
    alarm->addAttribute(attr(VLMAlarmRepeatInterval, T::Double));
    alarm->addAttribute(attr(VLMAlarmSnoozeDate, T::Date));

    TDOEntity* attachment = entity<VLMAttachment>(*model, VLMAttachmentEntityName);
    // The owner may be an action, a perspective or anything else that holds files.
    attachment->addAttribute(ref(VLMAttachmentOwner, QString(), R::Cascade));
    attachment->addAttribute(attr(VLMAttachmentName, T::String));
    attachment->addAttribute(attr(VLMAttachmentDataIdentifier, T::String));
    attachment->addAttribute(attr(VLMAttachmentSize, T::Integer, QVariant::fromValue<qint64>(0)));

    // Comes last because references give their destination by name: ProjectInfo already points to
    // Folder before that entity is added.
    model->finish();
    return model;
}

} // namespace

const TDOModel& VLMModel()
{
    // The language guarantees a single initialisation even with several threads. The model never
    // moves afterwards, so callers may keep pointers to its entities.
    static const std::unique_ptr<TDOModel> model = buildModel();
    return *model;
}

int VLMStyledNoteAttributeIndex(const TDOEntity* entity)
{
    struct Cached {
        const TDOEntity* entity;
        int index;
    };
    // Looked up once for the model's own entities; any other entity by name.
    static const std::array<Cached, 3> cached = [] {
        // Uses the finished model, so this function must not be called while buildModel is still
        // running.
        const TDOModel& m = VLMModel();
        std::array<Cached, 3> c{};
        const QString names[] = {VLMTaskEntityName, VLMFolderEntityName, VLMContextEntityName};
        for (size_t i = 0; i < c.size(); ++i) {
            const TDOEntity* e = m.entityNamed(names[i]);
            // An entity that is not found is cached with -1, the same answer as for a missing
            // attribute.
            c[i] = {e, e ? e->indexOfAttribute(VLMNamedObjectStyledNote) : -1};
        }
        return c;
    }();
    // Compares pointers, which for three entries is cheaper than finding the attribute by its
    // name.
    for (const Cached& c : cached)
        if (c.entity == entity)
            return c.index;
    // Reached for entities outside the cached three. A null entity gives -1.
    return entity ? entity->indexOfAttribute(VLMNamedObjectStyledNote) : -1;
}
