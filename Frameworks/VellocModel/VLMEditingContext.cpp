/*
 * Keeps the derived values of a task database in step with its stored ones. Change hooks note what
 * an edit, insertion or removal can affect by putting objects into dirty sets, and announce
 * dependent keys of owners around the change. updateSummaries then drains the sets in a fixed
 * order: folder and tag trees from the top, actions, action counts, projects, and last the folder
 * and tag totals. A load works through the same sets without announcing. Actions whose values
 * change with the clock are kept in a map by their next moment, which a run-loop timer watches.
 */
#include "VellocModel/VLMEditingContext.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/VLMAlarm.h"
#include "VellocModel/VLMAttachment.h"
#include "VellocModel/VLMContext.h"
#include "VellocModel/VLMDerivedKeys.h"
#include "VellocModel/VLMFolder.h"
#include "VellocModel/VLMModel.h"
#include "VellocModel/VLMProjectInfo.h"
#include "VellocModel/VLMSetting.h"
#include "VellocModel/VLMSettingWrapper.h"
#include "VellocModel/VLMTask.h"
#include "VellocModel/VLMTaskToTag.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 dayMs = 86400LL * 1000;

// The cast is unchecked, so T must be the class that the named entity is registered with. The
// objects are copied into a vector of their own, which callers may walk while they fill the dirty
// sets.
template <typename T>
std::vector<T*> liveObjects(const TDOEditingContext* c, const QString& entity)
{
    std::vector<T*> out;
    for (TDOObject* o : c->registeredObjects(entity))
        out.push_back(static_cast<T*>(o));
    return out;
}

// Goes through the local calendar date, because startOfDay gives the first moment that exists on
// that date; where a clock change skips midnight, that is not 00:00.
VLMTime startOfLocalDay(VLMTime t)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(t).toLocalTime();
    return local.date().startOfDay().toMSecsSinceEpoch();
}

// Adds the day to the date and not 24 hours to the time, so a local day of 23 or 25 hours still
// ends at the right moment. For Monday 17:00 and for Monday 00:00 the result is the start of
// Tuesday.
VLMTime startOfNextLocalDay(VLMTime t)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(t).toLocalTime();
    return local.date().addDays(1).startOfDay().toMSecsSinceEpoch();
}

// A project's order is kept on its project information, so for a root action that value decides
// and the action's own flag is not read.
bool isSequentialContainer(const VLMTask* task)
{
    if (VLMProjectInfo* info = task->projectInfo())
        return info->isSequential();
    return task->isSequential();
}

// Counts the ancestors: 0 at the top level, 1 for a child of a top-level folder. The loop relies
// on a parent chain without a ring, which validateStoredValue keeps.
int depthOf(const VLMFolder* f)
{
    int d = 0;
    for (VLMFolder* p = f->parent(); p; p = p->parent())
        ++d;
    return d;
}

int depthOf(const VLMContext* c)
{
    int d = 0;
    for (VLMContext* p = c->parent(); p; p = p->parent())
        ++d;
    return d;
}
} // namespace

// Everything a task's computation needs to know about the time.
struct VLMEditingContext::Thresholds {
    // Read once per updateSummaries, so that the whole run compares its dates with the same
    // moment.
    VLMTime now = 0;
    VLMTime dueSoonBefore = 0; // due before this (and not overdue) = due soon
    qint64 intervalMs = 0;
    bool wholeDays = true;
};

VLMEditingContext::VLMEditingContext() : TDOEditingContext(&VLMModel())
{
    settingWrapper_ = std::make_unique<VLMSettingWrapper>(this);
}

VLMEditingContext::~VLMEditingContext()
{
    // The timer's callback holds a bare this, so it is cancelled first. The extensions are then
    // released from the last one set to the first, here in the body, while the members they may
    // still ask for exist.
    boundaryTimer_.cancel();
    while (!extensions_.empty())
        extensions_.pop_back();
}

std::shared_ptr<void> VLMEditingContext::extension(const QString& key) const
{
    for (const auto& [k, object] : extensions_)
        if (k == key)
            return object;
    return nullptr;
}

void VLMEditingContext::setExtension(const QString& key, std::shared_ptr<void> object)
{
    // A replaced extension is taken out and the new one goes to the end of the list, so it counts
    // as the latest in the destructor's order. A null object just removes the old one.
    auto it = std::find_if(extensions_.begin(), extensions_.end(), [&](const auto& e) { return e.first == key; });
    if (it != extensions_.end()) {
        // Released after the list no longer holds it, so its destructor may look.
        std::shared_ptr<void> old = std::move(it->second);
        extensions_.erase(it);
        old.reset();
    }
    if (object)
        extensions_.emplace_back(key, std::move(object));
}

// ---- lookups ----

VLMTask* VLMEditingContext::taskWithPrimaryKey(const QString& key) const
{
    return static_cast<VLMTask*>(objectWithPersistentIdentifier(VLMTaskEntityName, key));
}

VLMProjectInfo* VLMEditingContext::projectWithPrimaryKey(const QString& key) const
{
    return static_cast<VLMProjectInfo*>(objectWithPersistentIdentifier(VLMProjectInfoEntityName, key));
}

VLMFolder* VLMEditingContext::folderWithPrimaryKey(const QString& key) const
{
    return static_cast<VLMFolder*>(objectWithPersistentIdentifier(VLMFolderEntityName, key));
}

VLMContext* VLMEditingContext::tagWithPrimaryKey(const QString& key) const
{
    return static_cast<VLMContext*>(objectWithPersistentIdentifier(VLMContextEntityName, key));
}

platform::Error VLMEditingContext::missingObjectError(const QString& entityName, const QString& identifier)
{
    return platform::Error(TDOErrorDomain, TDOErrorMissingObject,
                           {{platform::LocalizedDescriptionKey,
                             QStringLiteral("No %1 has the identifier “%2”.").arg(entityName, identifier)},
                            {TDOCausedByMissingObjectKey, true}});
}

TDOObject* VLMEditingContext::lookupObjectWithPersistentIdentifier(const QString& identifier, const QString& entityName,
                                                                   platform::Error* outError) const
{
    if (TDOObject* o = objectWithPersistentIdentifier(entityName, identifier))
        return o;
    platform::setError(outError, missingObjectError(entityName, identifier));
    return nullptr;
}

// The result keeps the order of the request and names an object twice if its identifier was given
// twice. Missing ones are skipped: of three identifiers with one unknown, two objects come back
// and outError is set. Even a single miss is reported through the multiple-objects error, with its
// own error in the detail list.
std::vector<TDOObject*> VLMEditingContext::lookupObjectsWithPersistentIdentifiers(const QStringList& identifiers,
                                                                                 const QString& entityName,
                                                                                 platform::Error* outError) const
{
    std::vector<TDOObject*> found;
    QVariantList errors;
    for (const QString& identifier : identifiers) {
        platform::Error error;
        if (TDOObject* o = lookupObjectWithPersistentIdentifier(identifier, entityName, &error))
            found.push_back(o);
        else
            errors << QVariant::fromValue(error);
    }
    if (errors.isEmpty())
        return found;
    platform::setError(outError, platform::Error(TDOErrorDomain, TDOErrorMultipleMissingObjects,
                                                 {{platform::LocalizedDescriptionKey,
                                                   QStringLiteral("Unable to find multiple objects by persistent identifier.")},
                                                  {TDODetailedErrorsKey, errors}}));
    return found;
}

std::vector<VLMTask*> VLMEditingContext::inboxTasks() const
{
    std::vector<VLMTask*> out;
    for (VLMTask* t : liveObjects<VLMTask>(this, VLMTaskEntityName))
        if (!t->parent() && t->isInInbox() && !t->projectInfo())
            out.push_back(t);
    VLMSortByRank(out);
    return out;
}

std::vector<VLMFolder*> VLMEditingContext::topLevelFolders() const
{
    std::vector<VLMFolder*> out;
    for (VLMFolder* f : liveObjects<VLMFolder>(this, VLMFolderEntityName))
        if (!f->parent())
            out.push_back(f);
    VLMSortByRank(out);
    return out;
}

std::vector<VLMProjectInfo*> VLMEditingContext::topLevelProjects() const
{
    std::vector<VLMProjectInfo*> out;
    for (VLMProjectInfo* p : liveObjects<VLMProjectInfo>(this, VLMProjectInfoEntityName))
        if (!p->folder())
            out.push_back(p);
    // A project has no rank of its own here; its root action's is used, or 0 without one. Equal
    // ranks fall back to the identifier, so the order does not depend on how the objects came out
    // of the registry.
    std::sort(out.begin(), out.end(), [](const VLMProjectInfo* a, const VLMProjectInfo* b) {
        const qint64 ra = a->task() ? a->task()->rank() : 0, rb = b->task() ? b->task()->rank() : 0;
        return ra != rb ? ra < rb : a->persistentIdentifier() < b->persistentIdentifier();
    });
    return out;
}

std::vector<VLMContext*> VLMEditingContext::topLevelTags() const
{
    std::vector<VLMContext*> out;
    for (VLMContext* c : liveObjects<VLMContext>(this, VLMContextEntityName))
        if (!c->parent())
            out.push_back(c);
    VLMSortByRank(out);
    return out;
}

qint64 VLMEditingContext::rankAfterLastChild(const TDOObject* container, const QString& entityName) const
{
    // Starting at -100 makes an empty container give rank 0, while children ranked 0, 100 and 250
    // give 350. If the ranks are all lower than -100 the result is still 0, which comes after
    // them.
    qint64 last = -100;
    auto consider = [&](qint64 r) { last = std::max(last, r); };
    if (entityName == VLMTaskEntityName) {
        if (container && isTask(container)) {
            for (TDOObject* c : container->objectsReferencing(container->entity(), VLMTask::ParentIndex))
                consider(static_cast<VLMTask*>(c)->rank());
        } else {
            // Kept up by the change hooks: a new inbox item must not scan every action.
            if (!lastInboxRank_) {
                qint64 inboxLast = -100;
                for (TDOObject* o : registeredObjects(VLMTaskEntityName)) {
                    auto* t = static_cast<VLMTask*>(o);
                    if (!t->parent() && t->isInInbox() && !t->projectInfo())
                        inboxLast = std::max(inboxLast, t->rank());
                }
                // The kept number is an upper bound: noteInboxRank raises it, and an item that
                // leaves the inbox does not lower it. That still puts a new item last, at worst
                // with a larger gap.
                lastInboxRank_ = inboxLast;
            }
            consider(*lastInboxRank_);
        }
    } else if (entityName == VLMProjectInfoEntityName || entityName == VLMFolderEntityName) {
        // Projects and folders share their container's order.
        const auto* folder = container && isFolder(container) ? static_cast<const VLMFolder*>(container) : nullptr;
        // Folders give their own rank and projects that of their root action, and both go into one
        // maximum. With a folder at 200 and a project at 300, the next of either kind gets 400.
        if (folder) {
            for (VLMFolder* f : folder->childFolders())
                consider(f->rank());
            for (VLMProjectInfo* p : folder->childProjects())
                if (p->task())
                    consider(p->task()->rank());
        } else {
            for (VLMFolder* f : topLevelFolders())
                consider(f->rank());
            for (VLMProjectInfo* p : topLevelProjects())
                if (p->task())
                    consider(p->task()->rank());
        }
    } else if (entityName == VLMContextEntityName) {
        const auto* tag = container && isContext(container) ? static_cast<const VLMContext*>(container) : nullptr;
        for (VLMContext* c : tag ? tag->childTags() : topLevelTags())
            consider(c->rank());
    }
    return last + 100;
}

qint64 VLMEditingContext::dueSoonInterval() const
{
    const qint64 v = settingWrapper_->integerForKey(VLMSettingDueSoonInterval);
    // The value is in seconds, while updateSummaries works in milliseconds and multiplies it by
    // 1000. Zero or less gives two days.
    return v > 0 ? v : 2 * 86400;
}

int VLMEditingContext::dueSoonGranularity() const
{
    return settingWrapper_->integerForKey(VLMSettingDueSoonGranularity) == 0 ? 0 : 1;
}

// ---- values of the database kept on the context ----

VLMContext* VLMEditingContext::blessedTag() const
{
    const QVariant id = settingWrapper_->objectForKey(VLMSettingBlessedTag);
    // A setting that holds something other than a string gives no tag, and so does an identifier
    // with no tag behind it, because the lookup decides whether the tag still exists.
    return id.metaType() == QMetaType::fromType<QString>() ? tagWithPrimaryKey(id.toString()) : nullptr;
}

void VLMEditingContext::setBlessedTag(VLMContext* tag)
{
    if (tag && (tag->editingContext() != this || tag->hasBeenDeletedOrInvalidated()))
        return; // a tag of another database, or one that is gone
    settingWrapper_->setObjectForKey(tag ? QVariant(tag->persistentIdentifier()) : QVariant(), VLMSettingBlessedTag);
}

// The forecast tag reads none while its tag is deleted and comes back with it
// (undo): observers of the setting hear both.
void VLMEditingContext::noteBlessedTagPresence(TDOObject* tag, bool will)
{
    // Works from the stored setting object, whose identifier is the setting's key. The setting is
    // announced only when its value names the tag that comes or goes; the will and did calls
    // belong together as a pair around the change.
    VLMSetting* s = static_cast<VLMSetting*>(objectWithPersistentIdentifier(VLMSettingEntityName, VLMSettingBlessedTag));
    if (!s || s->value().toString() != tag->persistentIdentifier())
        return;
    if (will)
        settingWrapper_->settingWillChange(VLMSettingBlessedTag);
    else
        settingWrapper_->settingDidChange(VLMSettingBlessedTag);
}

void VLMEditingContext::postDelayedFilteringRequest()
{
    platform::NotificationCenter::defaultCenter().postNotification(VLMEditingContextDelayedFilteringRequestNotification, this);
}

bool VLMEditingContext::handleFaultFulfillmentError(const platform::Error& error)
{
    return faultFulfillmentErrorHandler_ ? faultFulfillmentErrorHandler_(error) : false;
}

void VLMEditingContext::changesWillBeMarkedSaved(const std::vector<TDOObject*>& saved)
{
    // 0 when the save holds nothing but settings and perspectives, or is empty; the first object
    // of another kind makes it 1 and ends the search.
    int priority = 0;
    for (const TDOObject* o : saved) {
        const QString& entity = o->entityName();
        if (entity != VLMSettingEntityName && entity != VLMPerspectiveEntityName) {
            priority = 1;
            break;
        }
    }
    syncPriorityForLastSaveOperation_ = priority;
}

void VLMEditingContext::objectWillBeInserted(TDOObject* object)
{
    if (loading_)
        return;
    // First half of a pair: the owner's observers hear that the list will change while it still
    // lacks the object, and objectWasInserted sends the matching call once the object is in.
    if (const int ownerIndex = relatedOwnerIndex(object); ownerIndex >= 0)
        announceRelatedKeys(object, object->referenceValue(ownerIndex), Membership::Joins, true);
    const QString& entity = object->entityName();
    if (entity == VLMSettingEntityName && object->hasStoredValue(VLMSetting::ValueIndex))
        settingWrapper_->settingWillChange(object->persistentIdentifier());
    else if (entity == VLMContextEntityName)
        noteBlessedTagPresence(object, true);
}

// ---- loading ----

void VLMEditingContext::beginLoading()
{
    loading_ = true;
}

void VLMEditingContext::noteInboxRank(VLMTask* task)
{
    // Does nothing while the number is unknown; rankAfterLastChild then scans when it first needs
    // it. The action is tested as it now stands, so this has to run after the stored value has
    // changed.
    if (lastInboxRank_ && !task->parent() && task->isInInbox() && !task->projectInfo() && task->rank() > *lastInboxRank_)
        lastInboxRank_ = task->rank();
}

void VLMEditingContext::endLoading()
{
    // A plain load returns from the change hook before noteInboxRank, so a number kept from before
    // could be too low.
    lastInboxRank_.reset();
    if (summariesRestored_) {
        // Derived values from the snapshot: only the actions whose time
        // boundary has passed since it was written are recomputed (with what
        // depends on them).
        // What later transactions changed was marked as they were replayed;
        // objects they inserted are marked now that their values are in.
        for (TDOObject* object : std::exchange(insertedWhileLoading_, {}))
            if (!object->hasBeenDeletedOrInvalidated())
                markInsertedObject(object);
        summariesRestored_ = false;
        const VLMTime nowMs = now().toMSecsSinceEpoch();
        // Entries are ordered by time, so the loop ends at the first one still ahead. The map
        // entry and the action's timeBoundary_ are cleared together, because setTimeBoundary uses
        // the field to find the entry.
        while (!timeBoundaries_.empty() && timeBoundaries_.begin()->first <= nowMs) {
            VLMTask* task = timeBoundaries_.begin()->second;
            timeBoundaries_.erase(timeBoundaries_.begin());
            task->timeBoundary_ = VLMNoTime;
            dirtyTaskRoots_.insert(task);
        }
    } else {
        // Everything is computed once, without announcing: nobody observes yet.
        insertedWhileLoading_.clear();
        allDirty_ = true;
    }
    // Runs while loading_ is still set, so applySummary assigns the values without telling
    // observers and the timer is left alone. The timer is armed once, below.
    updateSummaries();
    releaseUnloadedObjects();
    loading_ = false;
    scheduleTimeBoundary();
}

// ---- change hooks: mark what a change can affect ----

bool VLMEditingContext::validateStoredValue(const TDOObject* object, int index, const QVariant& value) const
{
    // Entities by pointer: this runs for every value a load reads.
    static const TDOEntity* const attachment = VLMModel().entityNamed(VLMAttachmentEntityName);
    static const TDOEntity* const task = VLMModel().entityNamed(VLMTaskEntityName);
    static const TDOEntity* const folder = VLMModel().entityNamed(VLMFolderEntityName);
    static const TDOEntity* const tag = VLMModel().entityNamed(VLMContextEntityName);
    const TDOEntity* entity = object->entity();
    // A save that could not be read back would lock the database. What a file
    // holds was read within the same limits, so loads are not looked at again.
    if (!loading_ && value.isValid()) {
        const TDOAttributeType type = entity->attribute(index).type;
        if ((type == TDOAttributeType::String || type == TDOAttributeType::PropertyList)
            && !VLMTransactionCoding::valueFitsLimits(value))
            return false;
    }
    if (entity == attachment && value.isValid()) {
        if (index == VLMAttachment::NameIndex)
            return VLMAttachment::isSafeFileName(value.toString());
        if (index == VLMAttachment::DataIdentifierIndex)
            return VLMAttachment::isSafeDataIdentifier(value.toString());
    }
    // No action, folder or tag may become its own ancestor. A loader that
    // checks its references after filling every object may meet a loop above
    // this object: a walk longer than there are objects ends there too.
    auto acyclic = [&](auto parentOf) {
        // Walks up from the proposed parent. With A under B under C, giving C the parent A visits
        // A, B and then C itself, and is refused; an object as its own parent is caught at the
        // first step. A value that gives no object ends at once and is accepted. The count of
        // objects is asked for only after 4096 steps, so ordinary depths do not pay for it.
        size_t steps = 0;
        for (TDOObject* p = TDOObject::objectFromVariant(value); p; p = parentOf(p)) {
            if (p == object)
                return false;
            if (++steps > 4096 && steps > registeredObjectCount(entity->name()))
                return false;
        }
        return true;
    };
    if (entity == tag && value.isValid() && index >= VLMContext::LatitudeIndex && index <= VLMContext::RadiusIndex
        && !loading_) {
        // A location must be one the map and the geofence can use. What a
        // file already holds is kept: one odd value must not make a whole
        // database unopenable.
        const double v = value.toDouble();
        // Comparisons with NaN are false, so the ranges below would refuse it anyway, but the
        // altitude has no range and needs this test.
        if (!std::isfinite(v))
            return false;
        switch (index) {
        case VLMContext::LatitudeIndex: return v >= -90.0 && v <= 90.0;
        case VLMContext::LongitudeIndex: return v >= -180.0 && v <= 180.0;
        case VLMContext::RadiusIndex: return v >= VLMContextMinimumRadius && v <= VLMContextMaximumRadius;
        default: return true; // the altitude: any finite height
        }
    }
    if (entity == task && index == VLMTask::ParentIndex)
        return acyclic([](TDOObject* p) -> TDOObject* { return static_cast<VLMTask*>(p)->parent(); });
    if (entity == folder && index == VLMFolder::ParentIndex)
        return acyclic([](TDOObject* p) -> TDOObject* { return static_cast<VLMFolder*>(p)->parent(); });
    if (entity == tag && index == VLMContext::ParentIndex)
        return acyclic([](TDOObject* p) -> TDOObject* { return static_cast<VLMContext*>(p)->parent(); });
    return true;
}

// ---- keys of other objects that follow from an object ----

int VLMEditingContext::relatedOwnerIndex(const TDOObject* object)
{
    // The pointers are looked up once and then compared, as this runs on insertions, removals and
    // value changes outside a load. An entity without such an owner gives -1, so callers test for
    // 0 or more.
    static const TDOEntity* const attachment = VLMModel().entityNamed(VLMAttachmentEntityName);
    static const TDOEntity* const alarm = VLMModel().entityNamed(VLMAlarmEntityName);
    static const TDOEntity* const info = VLMModel().entityNamed(VLMProjectInfoEntityName);
    static const TDOEntity* const link = VLMModel().entityNamed(VLMTaskToTagEntityName);
    const TDOEntity* e = object->entity();
    if (e == attachment)
        return VLMAttachment::OwnerIndex;
    if (e == alarm)
        return VLMAlarm::TaskIndex;
    if (e == info)
        return VLMProjectInfo::TaskIndex;
    if (e == link)
        return VLMTaskToTag::TaskIndex;
    return -1;
}

bool VLMEditingContext::changesRelatedKeys(const TDOObject* object, int index)
{
    static const TDOEntity* const alarm = VLMModel().entityNamed(VLMAlarmEntityName);
    static const TDOEntity* const link = VLMModel().entityNamed(VLMTaskToTagEntityName);
    const TDOEntity* e = object->entity();
    // Alarms are listed in fire-date order; an action's tags follow the links' tags and ranks.
    if (e == alarm)
        return index == VLMAlarm::FireDateIndex;
    if (e == link)
        return index == VLMTaskToTag::TagIndex || index == VLMTaskToTag::RankInTaskIndex;
    return false;
}

void VLMEditingContext::announceRelatedKeys(TDOObject* object, TDOObject* owner, Membership how, bool will)
{
    // Called twice around a change, with will true and then false, for the same owner and kind
    // both times. With handlers present, the first call stores the old value under owner and key
    // and the second takes it out again, so a first call without a second would leave an entry
    // behind.
    if (!owner || owner->editingContext() != this)
        return;
    static const TDOEntity* const attachment = VLMModel().entityNamed(VLMAttachmentEntityName);
    static const TDOEntity* const alarm = VLMModel().entityNamed(VLMAlarmEntityName);
    static const TDOEntity* const link = VLMModel().entityNamed(VLMTaskToTagEntityName);
    static const TDOEntity* const task = VLMModel().entityNamed(VLMTaskEntityName);
    const TDOEntity* e = object->entity();
    const QString* key = &VLMTaskProjectInfo;
    const QString* plainKey = nullptr; // a key derived from the first, announced as a plain setting
    QVariant member = TDOObject::referenceVariant(object);
    if (e == attachment) {
        key = &VLMNamedObjectAttachments;
        if (owner->entity() == task)
            plainKey = &VLMTaskHasNonGenmojiAttachment;
    } else if (e == alarm) {
        key = &VLMTaskAlarms;
    } else if (e == link) {
        key = &VLMTaskOrderedTags;
        member = TDOObject::referenceVariant(static_cast<VLMTaskToTag*>(object)->tag());
    } else {
        how = Membership::Changes; // a project information: one object, not a collection
    }
    // A link without a tag has no member to name in a union or minus, so it is announced as a
    // plain change.
    if (!member.isValid())
        how = Membership::Changes;
    const QVariantList members{member};
    const auto mutation = how == Membership::Joins ? platform::KeyValueSetMutationKind::Union
                                                   : platform::KeyValueSetMutationKind::Minus;
    const bool handlers = hasObjectValueChangeHandlers();
    if (will) {
        // Reading the old values is skipped when no handler would get them; the second call then
        // reports invalid values for both old and new.
        if (handlers) {
            relatedOldValues_.insert({owner, *key}, owner->valueForKey(*key));
            if (plainKey)
                relatedOldValues_.insert({owner, *plainKey}, owner->valueForKey(*plainKey));
        }
        if (how == Membership::Changes)
            owner->willChangeValueForKey(*key);
        else
            owner->willChangeValueForKey(*key, mutation, members);
        if (plainKey)
            owner->willChangeValueForKey(*plainKey);
        return;
    }
    if (plainKey)
        owner->didChangeValueForKey(*plainKey);
    if (how == Membership::Changes)
        owner->didChangeValueForKey(*key);
    else
        owner->didChangeValueForKey(*key, mutation, members);
    // A deleted owner is not reported as updated: it is going (or gone) itself.
    const bool live = !owner->hasBeenDeletedOrInvalidated();
    for (const QString* k : {key, plainKey}) {
        if (!k)
            continue;
        // Taken out before the test for a deleted owner, so the entry does not stay in
        // relatedOldValues_ under a pointer that may be freed.
        const QVariant old = relatedOldValues_.take({owner, *k});
        if (!live)
            continue;
        if (handlers) {
            const QVariant now = owner->valueForKey(*k);
            if (old == now)
                continue; // e.g. a link that has no tag yet
            noteDerivedValueChange(owner, *k, old, now);
        } else {
            noteDerivedValueChange(owner, *k, QVariant(), QVariant());
        }
    }
}

// ---- the note's derived keys ----

void VLMEditingContext::noteNoteKeysChange(TDOObject* object, const QVariant& oldElement, const QVariant& oldData)
{
    if (object->hasBeenDeletedOrInvalidated())
        return;
    const bool handlers = hasObjectValueChangeHandlers();
    noteDerivedValueChange(object, VLMNamedObjectNoteXMLElement, oldElement,
                           handlers ? object->valueForKey(VLMNamedObjectNoteXMLElement) : QVariant());
    noteDerivedValueChange(object, VLMNamedObjectNoteXMLData, oldData,
                           handlers ? object->valueForKey(VLMNamedObjectNoteXMLData) : QVariant());
}

namespace {
bool isNoteIndex(const TDOObject* object, int index)
{
    // An index below RankIndex that is not the note's is turned away before the entity is asked
    // for its styled index. A negative styled index means the entity has no such attribute, and
    // then a change of the plain note does not count either.
    if (index != VLMNamedObject::NoteIndex && index < VLMNamedObject::RankIndex)
        return false;
    const int styled = VLMStyledNoteAttributeIndex(object->entity());
    return styled >= 0 && (index == VLMNamedObject::NoteIndex || index == styled);
}

// endNoteChange walks this list backwards, so the will and did calls nest.
const QString* const noteKeys[] = {&VLMNamedObjectNoteXMLElement, &VLMNamedObjectNoteXMLData,
                                   &VLMNamedObjectNoteTextStorageKey};
} // namespace

void VLMEditingContext::beginNoteChange(TDOObject* object)
{
    if (!object || object->editingContext() != this)
        return;
    // Brackets may nest: only the outermost call, which finds depth 0, reads the old values and
    // sends the will-change calls. Begin, begin, end, end counts 1, 2, 1, 0, and observers hear
    // one change for the lot. While the entry exists, the stored-value hooks leave the note keys
    // to the bracket.
    OpenNoteChange& open = openNoteChanges_[object];
    if (open.depth++ == 0) {
        if (hasObjectValueChangeHandlers()) {
            open.oldElement = object->valueForKey(VLMNamedObjectNoteXMLElement);
            open.oldData = object->valueForKey(VLMNamedObjectNoteXMLData);
        }
        for (const QString* key : noteKeys)
            object->willChangeValueForKey(*key);
    }
    // Undo runs the step backwards: the bracket is closed by what was registered here.
    if (platform::UndoManager* undo = undoManager(); undo && undo->isUndoRegistrationEnabled())
        undo->registerUndo(this, [this, object] { endNoteChange(object); });
}

void VLMEditingContext::endNoteChange(TDOObject* object)
{
    auto it = openNoteChanges_.find(object);
    // An end without an open bracket is ignored and registers nothing for undo.
    if (it == openNoteChanges_.end())
        return;
    if (--it->depth == 0) {
        // Copied before the entry is erased, because the old values are needed after the loop. The
        // entry goes first, so observers called from didChangeValueForKey find no open bracket.
        const OpenNoteChange closed = *it;
        openNoteChanges_.erase(it);
        for (auto k = std::rbegin(noteKeys); k != std::rend(noteKeys); ++k)
            object->didChangeValueForKey(**k);
        noteNoteKeysChange(object, closed.oldElement, closed.oldData);
    }
    // Undoing calls this beginNoteChange before the edits are turned back, and the end that
    // beginNoteChange registered after them. Each call registers its opposite again, so a redo can
    // be bracketed the same way.
    if (platform::UndoManager* undo = undoManager(); undo && undo->isUndoRegistrationEnabled())
        undo->registerUndo(this, [this, object] { beginNoteChange(object); });
}

void VLMEditingContext::childrenWillChange(TDOObject* container)
{
    if (container)
        container->willChangeValueForKey(VLMTreeObjectChildren);
}

void VLMEditingContext::childrenDidChange(TDOObject* container)
{
    if (!container)
        return;
    container->didChangeValueForKey(VLMTreeObjectChildren);
    // The children are not read for this: both values go out invalid, and the entry says no more
    // than that the list changed.
    noteDerivedValueChange(container, VLMTreeObjectChildren, QVariant(), QVariant());
}

void VLMEditingContext::objectWillChangeStoredValue(TDOObject* object, int index, const QVariant& newValue)
{
    if (loading_)
        return;
    if (const int ownerIndex = relatedOwnerIndex(object); ownerIndex >= 0) {
        // A new owner means the old one loses the object and the new one gains it.
        // objectDidChangeStoredValue closes the two in the opposite order, the new owner first.
        if (index == ownerIndex) {
            announceRelatedKeys(object, object->referenceValue(index), Membership::Leaves, true);
            announceRelatedKeys(object, TDOObject::objectFromVariant(newValue), Membership::Joins, true);
        } else if (changesRelatedKeys(object, index)) {
            announceRelatedKeys(object, object->referenceValue(ownerIndex), Membership::Changes, true);
        }
    }
    if (isNoteIndex(object, index) && !openNoteChanges_.contains(object) && hasObjectValueChangeHandlers()) {
        relatedOldValues_.insert({object, VLMNamedObjectNoteXMLElement}, object->valueForKey(VLMNamedObjectNoteXMLElement));
        relatedOldValues_.insert({object, VLMNamedObjectNoteXMLData}, object->valueForKey(VLMNamedObjectNoteXMLData));
    }
    const QString& entity = object->entityName();
    if (entity == VLMSettingEntityName && index == VLMSetting::ValueIndex)
        settingWrapper_->settingWillChange(object->persistentIdentifier());
    const bool tree = entity == VLMTaskEntityName || entity == VLMFolderEntityName || entity == VLMContextEntityName;
    const int parentIndex = entity == VLMTaskEntityName ? int(VLMTask::ParentIndex)
                          : entity == VLMFolderEntityName ? int(VLMFolder::ParentIndex) : int(VLMContext::ParentIndex);
    if (tree && index == parentIndex) {
        // Both parents are told before the move, the old one from the stored reference and the new
        // one from the incoming value. A rank change, below, reorders the children of a single
        // parent.
        childrenWillChange(object->referenceValue(index));
        childrenWillChange(TDOObject::objectFromVariant(newValue));
    } else if (tree && index == VLMNamedObject::RankIndex) {
        TDOObject* parent = entity == VLMTaskEntityName ? static_cast<TDOObject*>(static_cast<VLMTask*>(object)->parent())
                          : entity == VLMFolderEntityName ? static_cast<TDOObject*>(static_cast<VLMFolder*>(object)->parent())
                                                         : static_cast<TDOObject*>(static_cast<VLMContext*>(object)->parent());
        childrenWillChange(parent);
    }
}

void VLMEditingContext::markTagsOfTask(VLMTask* task)
{
    for (VLMTaskToTag* link : task->tagLinks())
        if (VLMContext* tag = link->tag())
            dirtyTags_.insert(tag);
}

void VLMEditingContext::markProjectOf(VLMTask* task)
{
    if (VLMProjectInfo* info = task->containingProjectInfo())
        dirtyProjects_.insert(info);
}

void VLMEditingContext::markTask(VLMTask* task, bool siblingsToo)
{
    // Puts the action's subtree up for recomputing, together with what counts it: the parent's and
    // its own child counts, its project and its tags. With siblingsToo and a sequential parent,
    // the parent itself becomes the root, because completing the first of three actions can free
    // the second, which is not below the first.
    VLMTask* parent = task->parent();
    // In a sequential group a change of one action can block or free the later ones.
    if (siblingsToo && parent && isSequentialContainer(parent))
        dirtyTaskRoots_.insert(parent);
    else
        dirtyTaskRoots_.insert(task);
    if (parent)
        dirtyTaskAggregates_.insert(parent);
    dirtyTaskAggregates_.insert(task);
    markProjectOf(task);
    markTagsOfTask(task);
}

void VLMEditingContext::markTaskMembership(VLMTask* task, VLMTask* parent)
{
    // Handles one side of a move, or an insertion or removal: the parent's counts, its project
    // and, if it is sequential, the whole group, since the first remaining child may now be
    // another. A move calls it for the old and the new parent in turn.
    if (!parent)
        return;
    dirtyTaskAggregates_.insert(parent);
    if (isSequentialContainer(parent))
        dirtyTaskRoots_.insert(parent);
    if (VLMProjectInfo* info = parent->containingProjectInfo())
        dirtyProjects_.insert(info);
    Q_UNUSED(task);
}

void VLMEditingContext::objectDidChangeStoredValue(TDOObject* object, int index, const QVariant& oldValue)
{
    // A load computes everything once at its end, unless the derived values
    // came with the snapshot: what later transactions change is then marked
    // as an edit's would be, and only that is recomputed.
    if (loading_ && !summariesRestored_)
        return;
    const QString& entity = object->entityName();
    // While loading, dates stay as read and nobody is told; the marking further down still runs.
    // The two date indexes are left out, so stamping the modification date does not count as an
    // edit that needs stamping again.
    if (!loading_ && index != VLMObject::DateAddedIndex && index != VLMObject::DateModifiedIndex) {
        // The modification date follows every edit, but undo and redo restore the recorded one.
        if (!undoManager() || !undoManager()->isUndoingOrRedoing())
            changeValue(object, VLMObject::DateModifiedIndex, now());
        if (const int ownerIndex = relatedOwnerIndex(object); ownerIndex >= 0) {
            if (index == ownerIndex) {
                announceRelatedKeys(object, object->referenceValue(index), Membership::Joins, false);
                announceRelatedKeys(object, TDOObject::objectFromVariant(oldValue), Membership::Leaves, false);
            } else if (changesRelatedKeys(object, index)) {
                announceRelatedKeys(object, object->referenceValue(ownerIndex), Membership::Changes, false);
            }
        }
        if (isNoteIndex(object, index) && !openNoteChanges_.contains(object))
            noteNoteKeysChange(object, relatedOldValues_.take({object, VLMNamedObjectNoteXMLElement}),
                               relatedOldValues_.take({object, VLMNamedObjectNoteXMLData}));
    }
    if (entity == VLMTaskEntityName) {
        auto* task = static_cast<VLMTask*>(object);
        if (index == VLMTask::ParentIndex || index == VLMTask::InInboxIndex || index == VLMNamedObject::RankIndex)
            noteInboxRank(task);
        switch (index) {
        case VLMTask::ParentIndex:
            // At this point the stored parent is the new one, and the old one is found only in
            // oldValue. Both groups are marked, then the action with its siblings.
            if (auto* oldParent = static_cast<VLMTask*>(TDOObject::objectFromVariant(oldValue))) {
                markTaskMembership(task, oldParent);
                if (!loading_)
                    childrenDidChange(oldParent);
            }
            markTaskMembership(task, task->parent());
            if (!loading_)
                childrenDidChange(task->parent());
            markTask(task, true);
            break;
        case VLMNamedObject::RankIndex:
            markTask(task, true);
            if (!loading_)
                childrenDidChange(task->parent());
            break;
        // Completing or dropping changes whether the action remains, which is what blocks later
        // siblings in a sequential group; hence the siblings too. The dates and flags further down
        // are passed on to the action's own subtree but do not affect its siblings.
        case VLMTask::DateCompletedIndex:
        case VLMTask::DateHiddenIndex:
            markTask(task, true);
            break;
        case VLMNamedObject::NameIndex:
            // computeTask gives a hierarchical name to a project's root action alone, so other
            // names have no derived value to refresh.
            if (task->projectInfo())
                dirtyTaskRoots_.insert(task);
            break;
        case VLMTask::SequentialIndex:
            // The order rule acts on the children, and recomputeTaskTree goes down to them from
            // here.
            dirtyTaskRoots_.insert(task);
            break;
        case VLMTask::InInboxIndex: case VLMTask::FlaggedIndex: case VLMTask::DateToStartIndex:
        case VLMTask::DatePlannedIndex: case VLMTask::DateDueIndex:
            markTask(task, false);
            break;
        default:
            break;
        }
    } else if (entity == VLMProjectInfoEntityName) {
        auto* info = static_cast<VLMProjectInfo*>(object);
        if (index == VLMProjectInfo::TaskIndex)
            lastInboxRank_.reset(); // an action that stops being a project may be an inbox item
        if (index == VLMProjectInfo::FolderIndex) {
            if (auto* oldFolder = static_cast<VLMFolder*>(TDOObject::objectFromVariant(oldValue))) {
                dirtyFolders_.insert(oldFolder);
                if (!loading_)
                    childrenDidChange(oldFolder);
            }
            if (info->folder()) {
                dirtyFolders_.insert(info->folder());
                if (!loading_)
                    childrenDidChange(info->folder());
            }
        }
        if (index == VLMProjectInfo::TaskIndex) {
            // The action that lost its project information must drop the name and states it took
            // from it; the one that has it now is marked below, whatever index changed.
            if (auto* oldTask = static_cast<VLMTask*>(TDOObject::objectFromVariant(oldValue)))
                dirtyTaskRoots_.insert(oldTask);
        }
        if (VLMTask* root = info->task())
            dirtyTaskRoots_.insert(root);
        dirtyProjects_.insert(info);
    } else if (entity == VLMFolderEntityName) {
        // A folder passes its hidden date down, and its name is part of the paths below it, so
        // these changes mark the tree. A new rank just reorders the parent's children.
        const bool affectsTree = index == VLMFolder::ParentIndex || index == VLMFolder::DateHiddenIndex
                                 || index == VLMNamedObject::NameIndex;
        noteTreeObjectChange(static_cast<VLMFolder*>(object), index == VLMFolder::ParentIndex, index == VLMNamedObject::RankIndex,
                             affectsTree, oldValue, dirtyFolders_, dirtyFolderTrees_);
    } else if (entity == VLMContextEntityName) {
        const bool affectsTree = index == VLMContext::ParentIndex || index == VLMContext::StatusIndex
                                 || index == VLMNamedObject::NameIndex;
        noteTreeObjectChange(static_cast<VLMContext*>(object), index == VLMContext::ParentIndex, index == VLMNamedObject::RankIndex,
                             affectsTree, oldValue, dirtyTags_, dirtyTagTrees_);
    } else if (entity == VLMTaskToTagEntityName) {
        auto* link = static_cast<VLMTaskToTag*>(object);
        if (index == VLMTaskToTag::TaskIndex || index == VLMTaskToTag::TagIndex) {
            // Either end of the link may have moved, so the old object can be an action or a tag;
            // isTask tells which. The present ends are marked below.
            if (TDOObject* old = TDOObject::objectFromVariant(oldValue)) {
                if (isTask(old))
                    markTask(static_cast<VLMTask*>(old), false);
                else
                    dirtyTags_.insert(static_cast<VLMContext*>(old));
            }
        }
        if (link->task())
            markTask(link->task(), false);
        if (VLMContext* tag = link->tag()) {
            dirtyTags_.insert(tag);
            // Like the inbox rank, this is only raised here, so after a link leaves it may be
            // higher than the last rank in use.
            if (tag->lastRankInTag_ && link->rankInTag() > *tag->lastRankInTag_)
                tag->lastRankInTag_ = link->rankInTag();
        }
    } else if (entity == VLMSettingEntityName) {
        const QString& key = object->persistentIdentifier();
        if (index == VLMSetting::ValueIndex) {
            // These two settings move the due-soon limit for all actions, so single marks would
            // not do: the next updateSummaries recomputes everything.
            if (key == VLMSettingDueSoonInterval || key == VLMSettingDueSoonGranularity)
                allDirty_ = true;
            if (!loading_)
                settingWrapper_->settingDidChange(key);
        }
    }
}

void VLMEditingContext::objectWasInserted(TDOObject* object)
{
    if (loading_) {
        // A loaded object gets its values after this: marked at the end of the load.
        if (summariesRestored_)
            insertedWhileLoading_.push_back(object);
        return;
    }
    if (!object->hasStoredValue(VLMObject::DateAddedIndex)) {
        // Both dates get the same moment, so a new object does not look modified after it was
        // added. An object that comes with its added date is not stamped here.
        const QDateTime t = now();
        changeValue(object, VLMObject::DateAddedIndex, t);
        changeValue(object, VLMObject::DateModifiedIndex, t);
    }
    markInsertedObject(object);
    if (const int ownerIndex = relatedOwnerIndex(object); ownerIndex >= 0)
        announceRelatedKeys(object, object->referenceValue(ownerIndex), Membership::Joins, false);
}

void VLMEditingContext::markInsertedObject(TDOObject* object)
{
    // Shared by a live insertion and by endLoading, for objects that a load with restored
    // summaries put in. In the second case loading_ is still set, so the sets are filled but
    // nothing is announced.
    const QString& entity = object->entityName();
    if (entity == VLMTaskEntityName) {
        auto* task = static_cast<VLMTask*>(object);
        noteInboxRank(task);
        markTask(task, true);
        markTaskMembership(task, task->parent());
        if (!loading_)
            childrenDidChange(task->parent());
    } else if (entity == VLMProjectInfoEntityName) {
        auto* info = static_cast<VLMProjectInfo*>(object);
        dirtyProjects_.insert(info);
        if (info->task())
            dirtyTaskRoots_.insert(info->task());
        if (info->folder()) {
            dirtyFolders_.insert(info->folder());
            if (!loading_)
                childrenDidChange(info->folder());
        }
    } else if (entity == VLMFolderEntityName) {
        auto* folder = static_cast<VLMFolder*>(object);
        // The folder goes into both sets: the tree set gives it its path and inherited state, the
        // other its counts and those of its ancestors.
        dirtyFolderTrees_.insert(folder);
        dirtyFolders_.insert(folder);
        if (!loading_)
            childrenDidChange(folder->parent());
    } else if (entity == VLMContextEntityName) {
        auto* tag = static_cast<VLMContext*>(object);
        dirtyTagTrees_.insert(tag);
        dirtyTags_.insert(tag);
        if (!loading_)
            childrenDidChange(tag->parent());
    } else if (entity == VLMTaskToTagEntityName) {
        auto* link = static_cast<VLMTaskToTag*>(object);
        if (link->task())
            markTask(link->task(), false);
        if (link->tag())
            dirtyTags_.insert(link->tag());
    } else if (entity == VLMSettingEntityName) {
        const QString& key = object->persistentIdentifier();
        if (key == VLMSettingDueSoonInterval || key == VLMSettingDueSoonGranularity)
            allDirty_ = true;
        // An empty setting object reads as the default: nothing changed yet.
        if (!loading_ && object->hasStoredValue(VLMSetting::ValueIndex))
            settingWrapper_->settingDidChange(key);
    }
    if (!loading_ && entity == VLMContextEntityName)
        noteBlessedTagPresence(object, false);
}

void VLMEditingContext::objectWillBeRemoved(TDOObject* object)
{
    const QString& entity = object->entityName();
    if (loading_ && !summariesRestored_) {
        // Nothing was marked while loading; only the time boundaries may know the object.
        if (entity == VLMTaskEntityName)
            setTimeBoundary(static_cast<VLMTask*>(object), VLMNoTime);
        return;
    }
    if (!loading_) {
        if (entity == VLMSettingEntityName && object->hasStoredValue(VLMSetting::ValueIndex))
            settingWrapper_->settingWillChange(object->persistentIdentifier());
        else if (entity == VLMContextEntityName)
            noteBlessedTagPresence(object, true);
        if (const int ownerIndex = relatedOwnerIndex(object); ownerIndex >= 0)
            announceRelatedKeys(object, object->referenceValue(ownerIndex), Membership::Leaves, true);
    }
    // Forget the object in every pending set: it may be freed once removed.
    if (entity == VLMTaskEntityName) {
        auto* task = static_cast<VLMTask*>(object);
        dirtyTaskRoots_.remove(task);
        dirtyTaskAggregates_.remove(task);
        setTimeBoundary(task, VLMNoTime);
        // The references are still in place here, so the parent, project and tags that counted the
        // action can be marked for new totals.
        if (VLMTask* parent = task->parent()) {
            markTaskMembership(task, parent);
            if (!loading_)
                childrenWillChange(parent);
        }
        markProjectOf(task);
        markTagsOfTask(task);
        // The project's next action may be this one.
        if (VLMProjectInfo* info = task->containingProjectInfo(); info && info->summary_.nextTask == task)
            info->summary_.nextTask = nullptr;
    } else if (entity == VLMProjectInfoEntityName) {
        auto* info = static_cast<VLMProjectInfo*>(object);
        // Without its project information the root action may count as an inbox item, so the kept
        // rank is no longer certain to be the highest.
        lastInboxRank_.reset();
        dirtyProjects_.remove(info);
        if (info->task())
            dirtyTaskRoots_.insert(info->task());
        if (info->folder()) {
            dirtyFolders_.insert(info->folder());
            if (!loading_)
                childrenWillChange(info->folder());
        }
    } else if (entity == VLMFolderEntityName) {
        auto* folder = static_cast<VLMFolder*>(object);
        dirtyFolderTrees_.remove(folder);
        dirtyFolders_.remove(folder);
        if (folder->parent()) {
            // Marking the parent is enough; updateSummaries adds the ancestors above it.
            dirtyFolders_.insert(folder->parent());
            if (!loading_)
                childrenWillChange(folder->parent());
        }
    } else if (entity == VLMContextEntityName) {
        auto* tag = static_cast<VLMContext*>(object);
        dirtyTagTrees_.remove(tag);
        dirtyTags_.remove(tag);
        if (tag->parent()) {
            dirtyTags_.insert(tag->parent());
            if (!loading_)
                childrenWillChange(tag->parent());
        }
    } else if (entity == VLMTaskToTagEntityName) {
        auto* link = static_cast<VLMTaskToTag*>(object);
        // When an action or tag is deleted together with its links, the end that is going is not
        // marked again, as it may be freed before the sets are read.
        if (link->task() && !link->task()->hasBeenDeletedOrInvalidated())
            markTask(link->task(), false);
        if (link->tag() && !link->tag()->hasBeenDeletedOrInvalidated())
            dirtyTags_.insert(link->tag());
    }
}

void VLMEditingContext::objectWasRemoved(TDOObject* object)
{
    if (loading_ && !summariesRestored_)
        return;
    const QString& entity = object->entityName();
    // Second half of the Leaves pair opened in objectWillBeRemoved. The removed object's stored
    // references are still readable, which is how its owner and parent are found here.
    if (!loading_)
        if (const int ownerIndex = relatedOwnerIndex(object); ownerIndex >= 0)
            announceRelatedKeys(object, object->referenceValue(ownerIndex), Membership::Leaves, false);
    if (entity == VLMTaskEntityName) {
        if (VLMTask* parent = static_cast<VLMTask*>(object)->parent(); parent && !loading_)
            childrenDidChange(parent);
    } else if (entity == VLMProjectInfoEntityName) {
        if (VLMFolder* f = static_cast<VLMProjectInfo*>(object)->folder(); f && !loading_)
            childrenDidChange(f);
    } else if (entity == VLMFolderEntityName) {
        if (VLMFolder* p = static_cast<VLMFolder*>(object)->parent(); p && !loading_)
            childrenDidChange(p);
    } else if (entity == VLMContextEntityName) {
        if (VLMContext* p = static_cast<VLMContext*>(object)->parent(); p && !loading_)
            childrenDidChange(p);
        if (!loading_)
            noteBlessedTagPresence(object, false);
    } else if (entity == VLMSettingEntityName) {
        const QString& key = object->persistentIdentifier();
        if (key == VLMSettingDueSoonInterval || key == VLMSettingDueSoonGranularity)
            allDirty_ = true;
        if (!loading_ && object->hasStoredValue(VLMSetting::ValueIndex))
            settingWrapper_->settingDidChange(key);
    }
    // Dirty sets may have been refilled with the removed object by the hooks above.
    if (entity == VLMTaskEntityName) {
        dirtyTaskRoots_.remove(static_cast<VLMTask*>(object));
        dirtyTaskAggregates_.remove(static_cast<VLMTask*>(object));
    }
}

void VLMEditingContext::willProcessPendingChanges()
{
    updateSummaries();
}

// ---- derived values ----

template <typename T, typename S>
void VLMEditingContext::applySummary(T* object, S& current, const S& next)
{
    // Equal summaries end here without a notification, which keeps a run quiet for objects that it
    // merely visited.
    if (current == next)
        return;
    if (loading_) {
        current = next;
        return;
    }
    // T picks the table at compile time. The branches that do not apply are dropped, so the lambda
    // has a single return type.
    const auto& table = [] {
        if constexpr (std::is_same_v<T, VLMTask>) return &VLMTaskDerivedKeys();
        else if constexpr (std::is_same_v<T, VLMProjectInfo>) return &VLMProjectInfoDerivedKeys();
        else if constexpr (std::is_same_v<T, VLMFolder>) return &VLMFolderDerivedKeys();
        else return &VLMContextDerivedKeys();
    }()->keys();
    // Read every derived key before and after, so each change is announced with
    // its old and new value (and observers hear "will change" while the old holds).
    std::vector<QVariant> before;
    before.reserve(table.size());
    for (const auto& k : table)
        before.push_back(k.read(object));
    // The new summary is put in for a moment just to read the keys from it, then the saved one
    // goes back after the loop, before observers are told. Keys are compared one by one, so a
    // summary can differ and still leave some keys unannounced.
    const S saved = current;
    current = next;
    std::vector<int> changed;
    std::vector<QVariant> after;
    for (size_t i = 0; i < table.size(); ++i) {
        QVariant v = table[i].read(object);
        // Two invalid values count as equal, and a valid one differs from an invalid one; the
        // values themselves are compared when both are valid.
        if (!(v.isValid() == before[i].isValid() && (!v.isValid() || v == before[i]))) {
            changed.push_back(static_cast<int>(i));
            after.push_back(std::move(v));
        }
    }
    current = saved;
    // The will-change calls all go out before the first did-change call, so an observer that reads
    // another key meanwhile sees one whole summary, old or new.
    for (int i : changed)
        object->willChangeValueForKey(table[static_cast<size_t>(i)].key);
    current = next;
    for (size_t j = 0; j < changed.size(); ++j) {
        // before is indexed by table position, while after runs along changed: if only key 4
        // changed, before[4] goes with after[0].
        const auto& k = table[static_cast<size_t>(changed[j])];
        object->didChangeValueForKey(k.key);
        noteDerivedValueChange(object, k.key, before[static_cast<size_t>(changed[j])], after[j]);
    }
}

void VLMEditingContext::recomputeFolderTree(VLMFolder* folder)
{
    // Starts as a copy, so the counts that recomputeFolderAggregate fills in are kept. The
    // parent's summary is read, not recomputed, so a folder must be reached after its parent.
    VLMFolder::Summary next = folder->summary_;
    VLMFolder* parent = folder->parent();
    next.hierarchicalName = parent ? parent->summary_.hierarchicalName.appending(folder->name()) : VLMHierarchicalName{{folder->name()}};
    const VLMTime own = folder->timeValue(VLMFolder::DateHiddenIndex);
    // The folder's own date wins over the inherited one. A folder without a date, in a parent
    // dropped on Monday, counts as dropped on Monday.
    next.effectiveDateHidden = own != VLMNoTime ? own : (parent ? parent->summary_.effectiveDateHidden : VLMNoTime);
    const bool changed = !(next == folder->summary_);
    applySummary(folder, folder->summary_, next);
    if (changed) {
        // Projects in the folder inherit its dropped state and carry its path in their names.
        for (VLMProjectInfo* p : folder->childProjects()) {
            if (p->task())
                dirtyTaskRoots_.insert(p->task());
            dirtyProjects_.insert(p);
        }
    }
    // The children are visited even if nothing changed here, because a marked folder further down
    // is covered by this run and not started on its own.
    for (VLMFolder* child : folder->childFolders())
        recomputeFolderTree(child);
}

void VLMEditingContext::recomputeTagTree(VLMContext* tag)
{
    VLMContext::Summary next = tag->summary_;
    VLMContext* parent = tag->parent();
    next.hierarchicalName = parent ? parent->summary_.hierarchicalName.appending(tag->name()) : VLMHierarchicalName{{tag->name()}};
    uint8_t own = VLMTask::StatusActive;
    if (tag->status() == VLMStatusDropped)
        own = VLMTask::StatusDropped;
    else if (tag->status() == VLMStatusInactive)
        own = VLMTask::StatusOnHold;
    // An active tag in a parent on hold is on hold, and a dropped tag in that parent stays
    // dropped; a child cannot be more active than its parent.
    const uint8_t inherited = parent ? parent->summary_.effectiveStatus : uint8_t(VLMTask::StatusActive);
    next.effectiveStatus = std::max(own, inherited); // dropped > on hold > active
    const bool statusChanged = next.effectiveStatus != tag->summary_.effectiveStatus;
    applySummary(tag, tag->summary_, next);
    // computeTask takes only the tag's status into account, so a new name alone does not send the
    // linked actions back.
    if (statusChanged)
        for (VLMTaskToTag* link : tag->taskLinks())
            if (VLMTask* t = link->task())
                dirtyTaskRoots_.insert(t);
    for (VLMContext* child : tag->childTags())
        recomputeTagTree(child);
}

void VLMEditingContext::computeTask(VLMTask* task, const Thresholds& t, bool containerSequential, bool earlierSiblingRemaining)
{
    ++lastRecomputedTaskCount_;
    // Relies on the parent's summary being final, and on those of the folder and tags:
    // recomputeTaskTree goes from the top, and updateSummaries does folders and tags first. The
    // copy keeps the child counts and the next-action flag, which other methods set.
    VLMTask::Summary next = task->summary_;
    VLMTask* parent = task->parent();
    VLMProjectInfo* info = task->projectInfo();
    const VLMTask::Hot& own = task->hot_;
    const VLMTime ownStart = own.dateToStart;
    const VLMTime ownDue = own.dateDue;
    const VLMTime ownPlanned = own.datePlanned;
    const VLMTime ownCompleted = own.dateCompleted;
    const VLMTime ownHidden = own.dateHidden;
    bool onHold = false;
    bool parentBlocked = false;
    if (parent) {
        const VLMTask::Summary& ps = parent->summary_;
        next.effectiveDateToStart = std::max(ownStart, ps.effectiveDateToStart); // VLMNoTime is the smallest
        // The earlier of the two deadlines holds, with a missing one left out: parent due
        // Wednesday and action due Friday gives Wednesday. The start date above goes the other way
        // and takes the later.
        next.effectiveDateDue = ownDue == VLMNoTime ? ps.effectiveDateDue
                              : ps.effectiveDateDue == VLMNoTime ? ownDue : std::min(ownDue, ps.effectiveDateDue);
        next.effectiveDatePlanned = ownPlanned != VLMNoTime ? ownPlanned : ps.effectiveDatePlanned;
        next.effectiveDateCompleted = ownCompleted != VLMNoTime ? ownCompleted : ps.effectiveDateCompleted;
        next.effectiveDateHidden = ownHidden != VLMNoTime ? ownHidden : ps.effectiveDateHidden;
        // 1 is the action's own flag, 2 one taken from an ancestor, 0 none. As 2 is passed on as
        // 2, a whole subtree under a flagged action shows it.
        next.flaggedState = own.flagged ? 1 : (ps.flaggedState ? 2 : 0);
        next.effectiveInInbox = own.inInbox || ps.effectiveInInbox;
        onHold = ps.effectiveStatus == VLMTask::StatusOnHold;
        // A blocked parent blocks its children whatever the reason, so a future start date or a
        // place in a sequence reaches the whole subtree.
        parentBlocked = ps.blocked;
        next.hierarchicalName = {};
    } else {
        next.effectiveDateToStart = ownStart;
        next.effectiveDateDue = ownDue;
        next.effectiveDatePlanned = ownPlanned;
        next.effectiveDateCompleted = ownCompleted;
        next.effectiveDateHidden = ownHidden;
        next.flaggedState = own.flagged ? 1 : 0;
        next.effectiveInInbox = own.inInbox && !info;
        next.hierarchicalName = {};
        if (info) {
            VLMFolder* folder = info->folder();
            // The status and the root action's dates are kept in step; a status
            // without its date (from another client) still counts.
            const VLMTime fallback = task->timeValue(VLMObject::DateModifiedIndex) != VLMNoTime
                                   ? task->timeValue(VLMObject::DateModifiedIndex) : 0;
            // The status checks below set a date because the final status is read from the dates
            // alone. They fill in just a missing one, so a recorded date is kept.
            if (next.effectiveDateHidden == VLMNoTime && info->status() == VLMStatusDropped)
                next.effectiveDateHidden = fallback;
            if (next.effectiveDateCompleted == VLMNoTime && info->status() == VLMStatusDone)
                next.effectiveDateCompleted = fallback;
            // The folder comes last: the action's own date and the project's status are taken
            // before the folder's date.
            if (next.effectiveDateHidden == VLMNoTime && folder)
                next.effectiveDateHidden = folder->summary_.effectiveDateHidden;
            onHold = info->status() == VLMStatusInactive;
            next.hierarchicalName = folder ? folder->summary_.hierarchicalName.appending(task->name()) : VLMHierarchicalName{{task->name()}};
        }
    }
    bool tagOnHold = false;
    static const TDOEntity* const linkEntity = VLMModel().entityNamed(VLMTaskToTagEntityName);
    // One tag on hold is enough, even beside active ones. A dropped tag does not count.
    for (TDOObject* o : task->objectsReferencing(linkEntity, VLMTaskToTag::TaskIndex))
        if (VLMContext* tag = static_cast<VLMTaskToTag*>(o)->tag(); tag && tag->summary_.effectiveStatus == VLMTask::StatusOnHold)
            tagOnHold = true;
    onHold = onHold || tagOnHold;

    // Dropped is tested before done, so a completed action in a dropped project shows as dropped.
    // On hold counts only when neither date is set.
    if (next.effectiveDateHidden != VLMNoTime)
        next.effectiveStatus = VLMTask::StatusDropped;
    else if (next.effectiveDateCompleted != VLMNoTime)
        next.effectiveStatus = VLMTask::StatusDone;
    else if (onHold)
        next.effectiveStatus = VLMTask::StatusOnHold;
    else
        next.effectiveStatus = VLMTask::StatusActive;

    const bool remaining = next.effectiveDateCompleted == VLMNoTime && next.effectiveDateHidden == VLMNoTime;
    next.blockedByFutureStartDate = next.effectiveDateToStart != VLMNoTime && next.effectiveDateToStart > t.now;
    next.blocked = parentBlocked || onHold || next.blockedByFutureStartDate || (containerSequential && earlierSiblingRemaining);
    const VLMTime due = next.effectiveDateDue;
    // The two exclude each other, split at now. With now Monday 15:00 and a limit of Wednesday
    // 00:00, due Monday 14:00 is overdue, due Tuesday is due soon, and due Wednesday 00:00 is
    // neither.
    next.overdue = remaining && due != VLMNoTime && due < t.now;
    next.dueSoon = remaining && due != VLMNoTime && due >= t.now && due < t.dueSoonBefore;

    // The next moment one of these values changes by itself.
    VLMTime boundary = VLMNoTime;
    // Keeps the nearest of the moments that lie ahead; a missing one and those up to now are
    // passed over.
    auto consider = [&](VLMTime b) {
        if (b != VLMNoTime && b > t.now && (boundary == VLMNoTime || b < boundary))
            boundary = b;
    };
    consider(next.effectiveDateToStart);
    if (remaining && due != VLMNoTime) {
        consider(due);
        // Example for the far-off branch, with whole days and an interval of two days: due in 10
        // days sets the boundary 10 - 2 - 2 = 6 days from now. At that run the due date is 4 days
        // off, 4 - 2 - 2 is no longer above 0, and the exact day start is worked out.
        if (!t.wholeDays) {
            consider(due - t.intervalMs);
        } else if (due - t.intervalMs - 2 * dayMs > t.now) {
            // Far off: a day early is close enough (the action is looked at again
            // then), and spares a local-time conversion per action.
            consider(due - t.intervalMs - 2 * dayMs);
        } else {
            // The limit is the start of today plus the interval, so it passes the due date at the
            // first local day start after due minus interval. Due Wednesday 17:00 with two days
            // gives Monday 17:00, hence Tuesday 00:00, when the limit becomes Thursday 00:00.
            consider(startOfNextLocalDay(due - t.intervalMs));
        }
    }
    setTimeBoundary(task, boundary);

    // Only a real difference spreads: the parent's counts, the project and the tags then go into
    // sets that updateSummaries reads after the actions, in the same run.
    if (!(next == task->summary_)) {
        applySummary(task, task->summary_, next);
        // A full recompute visits every aggregate anyway.
        if (!fullRecompute_) {
            if (parent)
                dirtyTaskAggregates_.insert(parent);
            markProjectOf(task);
            markTagsOfTask(task);
        }
    }
}

void VLMEditingContext::recomputeTaskTree(VLMTask* task, const Thresholds& t, bool containerSequential, bool earlierSiblingRemaining)
{
    computeTask(task, t, containerSequential, earlierSiblingRemaining);
    const std::vector<TDOObject*>& unordered = task->objectsReferencing(task->entity(), VLMTask::ParentIndex);
    // A group that has just lost its last child has no children but still a count other than 0;
    // without the second test that count would stay.
    if (!unordered.empty() || task->summary_.childrenCount != 0)
        dirtyTaskAggregates_.insert(task);
    if (unordered.empty())
        return;
    // Only a sequential group needs its children in order.
    if (isSequentialContainer(task)) {
        // seenRemaining is passed as it stood before the child and updated from the child's new
        // summary. With the first action done and two open ones after it, the second gets false
        // and is free, the third gets true and is blocked.
        bool seenRemaining = false;
        for (VLMTask* child : task->children()) {
            recomputeTaskTree(child, t, true, seenRemaining);
            seenRemaining = seenRemaining || child->isRemaining();
        }
    } else {
        const std::vector<TDOObject*> kids = unordered; // the tree may not change underneath, but be safe
        for (TDOObject* child : kids)
            recomputeTaskTree(static_cast<VLMTask*>(child), t, false, false);
    }
}

void VLMEditingContext::recomputeTaskAggregate(VLMTask* task)
{
    // Counts direct children, starting from 0, while the rest of the summary is carried over. It
    // has to run after the actions, so that isAvailable and isCompleted answer with new values.
    VLMTask::Summary next = task->summary_;
    next.childrenCount = 0;
    next.childrenCountAvailable = 0;
    next.childrenCountCompleted = 0;
    for (TDOObject* o : task->objectsReferencing(task->entity(), VLMTask::ParentIndex)) {
        auto* c = static_cast<VLMTask*>(o);
        ++next.childrenCount;
        if (c->isAvailable())
            ++next.childrenCountAvailable;
        if (c->isCompleted())
            ++next.childrenCountCompleted;
    }
    applySummary(task, task->summary_, next);
}

void VLMEditingContext::setNextTaskFlag(VLMTask* task, bool on)
{
    // Null is accepted, because a project may have no next action.
    if (!task || task->hasBeenDeletedOrInvalidated())
        return;
    VLMTask::Summary next = task->summary_;
    next.nextTaskOfProjectInfo = on;
    applySummary(task, task->summary_, next);
}

namespace {
bool hasRemainingChild(const VLMTask* t)
{
    // One level down is enough: completion and dropping are inherited, so under a child that does
    // not remain nothing else remains.
    for (TDOObject* o : t->objectsReferencing(t->entity(), VLMTask::ParentIndex))
        if (static_cast<VLMTask*>(o)->isRemaining())
            return true;
    return false;
}

// The first available action (not a group with remaining children) in outline order.
VLMTask* firstAvailableAction(const VLMTask* container)
{
    for (VLMTask* child : container->children()) {
        if (!child->isRemaining())
            continue;
        if (hasRemainingChild(child)) {
            // A group with nothing available inside yields nothing, and the search goes on with
            // its next sibling; the group itself is not offered, even if it is available.
            if (VLMTask* found = firstAvailableAction(child))
                return found;
        } else if (child->isAvailable()) {
            return child;
        }
    }
    return nullptr;
}
} // namespace

void VLMEditingContext::recomputeProject(VLMProjectInfo* project)
{
    // Begins empty and not as a copy, so a project without a live root action gets zero counts and
    // no next action.
    VLMProjectInfo::Summary next;
    VLMTask* root = project->task();
    if (root && !root->hasBeenDeletedOrInvalidated()) {
        next.effectiveStatus = root->summary_.effectiveStatus;
        // Counts are of actions: groups with remaining children are not counted themselves.
        std::vector<TDOObject*> stack(root->objectsReferencing(root->entity(), VLMTask::ParentIndex));
        // Order does not matter for counting, so this uses the unordered references and a stack
        // instead of recursion. The bools add 0 or 1. A group with two open children gives 2 at
        // most, not 3; once both are done, the group counts as an action itself.
        while (!stack.empty()) {
            auto* t = static_cast<VLMTask*>(stack.back());
            stack.pop_back();
            const auto& kids = t->objectsReferencing(t->entity(), VLMTask::ParentIndex);
            if (!hasRemainingChild(t)) {
                next.numberOfAvailableTasks += t->isAvailable();
                next.numberOfDueSoonTasks += t->isDueSoon();
                next.numberOfOverdueTasks += t->isOverdue();
            }
            stack.insert(stack.end(), kids.begin(), kids.end());
        }
        // A count of 0 means the ordered search would find nothing, so it is spared.
        if (next.numberOfAvailableTasks > 0)
            next.nextTask = firstAvailableAction(root);
    }
    if (VLMFolder* folder = project->folder())
        next.folderEffectiveDateHidden = folder->summary_.effectiveDateHidden;
    VLMTask* oldNext = project->summary_.nextTask;
    applySummary(project, project->summary_, next);
    // If action X moved from P to Q and Q was recomputed first, X is already Q's next action; P
    // then passes true for X instead of clearing its flag.
    if (oldNext != next.nextTask) {
        // The old next action may have moved into another project that has
        // already made it its next one: projects are recomputed in no order.
        if (oldNext && !oldNext->hasBeenDeletedOrInvalidated()) {
            VLMProjectInfo* owner = oldNext->containingProjectInfo();
            setNextTaskFlag(oldNext, owner && owner != project && owner->summary_.nextTask == oldNext);
        }
        setNextTaskFlag(next.nextTask, true);
    }
    if (VLMFolder* folder = project->folder())
        dirtyFolders_.insert(folder);
}

void VLMEditingContext::recomputeFolderAggregate(VLMFolder* folder)
{
    VLMFolder::Summary next = folder->summary_;
    next.childrenCount = 0;
    next.numberOfDueSoonTasks = 0;
    next.numberOfOverdueTasks = 0;
    // Takes the subfolders' totals as they stand, so those must have been summed before;
    // updateSummaries sorts by depth for this. A project with 2 overdue actions and a subfolder
    // with 3 give 5, and a childrenCount of 2.
    for (VLMFolder* f : folder->childFolders()) {
        ++next.childrenCount;
        next.numberOfDueSoonTasks += f->summary_.numberOfDueSoonTasks;
        next.numberOfOverdueTasks += f->summary_.numberOfOverdueTasks;
    }
    static const TDOEntity* const pe = VLMModel().entityNamed(VLMProjectInfoEntityName);
    for (TDOObject* o : folder->objectsReferencing(pe, VLMProjectInfo::FolderIndex)) {
        auto* p = static_cast<VLMProjectInfo*>(o);
        ++next.childrenCount;
        next.numberOfDueSoonTasks += p->summary_.numberOfDueSoonTasks;
        next.numberOfOverdueTasks += p->summary_.numberOfOverdueTasks;
    }
    applySummary(folder, folder->summary_, next);
}

void VLMEditingContext::recomputeTagAggregate(VLMContext* tag)
{
    VLMContext::Summary next = tag->summary_;
    next.childrenCount = static_cast<int>(tag->objectsReferencing(tag->entity(), VLMContext::ParentIndex).size());
    next.availableTaskCount = next.remainingTaskCount = 0;
    next.localNumberOfDueSoonTasks = next.localNumberOfOverdueTasks = 0;
    static const TDOEntity* const le = VLMModel().entityNamed(VLMTaskToTagEntityName);
    QSet<VLMTask*> dueSoon, overdue;
    std::vector<VLMContext*> stack{tag};
    // Walks the tag and its descendants; the local counts take the tag's own links, the totals the
    // whole walk. An action due soon with both the tag and its child tag adds 1 to the local count
    // and 1, not 2, to the total.
    while (!stack.empty()) {
        VLMContext* c = stack.back();
        stack.pop_back();
        for (TDOObject* o : c->objectsReferencing(le, VLMTaskToTag::TagIndex)) {
            VLMTask* t = static_cast<VLMTaskToTag*>(o)->task();
            if (!t)
                continue;
            if (c == tag) {
                next.availableTaskCount += t->isAvailable();
                next.remainingTaskCount += t->isRemaining();
                next.localNumberOfDueSoonTasks += t->isDueSoon();
                next.localNumberOfOverdueTasks += t->isOverdue();
            }
            // An action with a tag and its child tag counts once in the total.
            if (t->isDueSoon())
                dueSoon.insert(t);
            if (t->isOverdue())
                overdue.insert(t);
        }
        for (TDOObject* child : c->objectsReferencing(c->entity(), VLMContext::ParentIndex))
            stack.push_back(static_cast<VLMContext*>(child));
    }
    next.totalNumberOfDueSoonTasks = static_cast<int>(dueSoon.size());
    next.totalNumberOfOverdueTasks = static_cast<int>(overdue.size());
    applySummary(tag, tag->summary_, next);
}

void VLMEditingContext::setTimeBoundary(VLMTask* task, VLMTime boundary)
{
    // Keeps the map and timeBoundary_ in step, with at most one entry per action and none for
    // VLMNoTime. Different actions can share a moment, so the old entry is looked for by action
    // among those of the same time.
    if (task->timeBoundary_ == boundary)
        return;
    if (task->timeBoundary_ != VLMNoTime) {
        auto range = timeBoundaries_.equal_range(task->timeBoundary_);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == task) {
                timeBoundaries_.erase(it);
                break;
            }
    }
    task->timeBoundary_ = boundary;
    if (boundary != VLMNoTime)
        timeBoundaries_.emplace(boundary, task);
}

QDateTime VLMEditingContext::nextTimeBoundary() const
{
    return timeBoundaries_.empty() ? QDateTime() : VLMDateFromTime(timeBoundaries_.begin()->first);
}

void VLMEditingContext::scheduleTimeBoundary()
{
    if (!schedulesTimeBoundaries_)
        return;
    const VLMTime next = timeBoundaries_.empty() ? VLMNoTime : timeBoundaries_.begin()->first;
    if (next == scheduledBoundary_ && boundaryTimer_.isPending())
        return;
    boundaryTimer_.cancel();
    scheduledBoundary_ = next;
    if (next == VLMNoTime)
        return;
    // A moment that has passed gives a delay of 0. The millisecond added below puts the run after
    // the boundary, since an action is overdue only when its due date is less than now. For a
    // boundary five hours off the timer fires after one hour, noteTimeChanged finds nothing due,
    // and it is armed again.
    const double seconds = std::max<double>(0.0, double(next - now().toMSecsSinceEpoch()) / 1000.0);
    // Long waits are re-armed in steps so a changed clock (sleep, time zone) is noticed.
    boundaryTimer_ = platform::RunLoop::performAfterDelay(std::min(seconds, 3600.0) + 0.001, [this] {
        // Cleared first, so the next scheduleTimeBoundary does not take the fired timer for one
        // still waiting.
        scheduledBoundary_ = VLMNoTime;
        noteTimeChanged();
    });
}

void VLMEditingContext::noteTimeChanged()
{
    const VLMTime nowMs = now().toMSecsSinceEpoch();
    // Several moments may have passed since the last run, for example after sleep; their actions
    // are marked together and handled by one processPendingChanges. The entries are removed here,
    // and computeTask sets the next moment of each action it visits.
    while (!timeBoundaries_.empty() && timeBoundaries_.begin()->first <= nowMs) {
        VLMTask* task = timeBoundaries_.begin()->second;
        timeBoundaries_.erase(timeBoundaries_.begin());
        task->timeBoundary_ = VLMNoTime;
        dirtyTaskRoots_.insert(task);
    }
    processPendingChanges();
    scheduleTimeBoundary();
}

void VLMEditingContext::updateSummaries()
{
    lastRecomputedTaskCount_ = 0;
    Thresholds t;
    t.now = now().toMSecsSinceEpoch();
    t.intervalMs = dueSoonInterval() * 1000;
    t.wholeDays = dueSoonGranularity() == 1;
    // With two days and now Monday 15:00, whole days give Wednesday 00:00 and an exact interval
    // gives Wednesday 15:00.
    t.dueSoonBefore = (t.wholeDays ? startOfLocalDay(t.now) : t.now) + t.intervalMs;

    // computeTask reads this to skip marking what is already in the sets; it is cleared on both
    // ways out of this method.
    fullRecompute_ = allDirty_;
    if (allDirty_) {
        allDirty_ = false;
        for (VLMFolder* f : liveObjects<VLMFolder>(this, VLMFolderEntityName)) {
            dirtyFolders_.insert(f);
            if (!f->parent())
                dirtyFolderTrees_.insert(f);
        }
        for (VLMContext* c : liveObjects<VLMContext>(this, VLMContextEntityName)) {
            dirtyTags_.insert(c);
            if (!c->parent())
                dirtyTagTrees_.insert(c);
        }
        // Top-level actions are enough, as recomputeTaskTree goes down from them and marks each
        // group for its counts. Folders, tags and projects are entered one by one, because their
        // totals are worked out per object.
        for (VLMTask* task : liveObjects<VLMTask>(this, VLMTaskEntityName))
            if (!task->parent())
                dirtyTaskRoots_.insert(task);
        for (VLMProjectInfo* p : liveObjects<VLMProjectInfo>(this, VLMProjectInfoEntityName))
            dirtyProjects_.insert(p);
    }
    if (dirtyFolderTrees_.isEmpty() && dirtyTagTrees_.isEmpty() && dirtyTaskRoots_.isEmpty()
        && dirtyTaskAggregates_.isEmpty() && dirtyProjects_.isEmpty() && dirtyFolders_.isEmpty() && dirtyTags_.isEmpty()) {
        fullRecompute_ = false;
        return;
    }

    // Folders, then tags, top-down: actions read both. A dirty tree inside
    // another dirty tree is recomputed with it.
    auto eachTopmost = [](auto& dirty, auto recompute) {
        // The set is emptied before the work, so marks made during it go into the fresh set. If A
        // and its grandchild C are marked, the walk up from C meets A and C is left to A's run,
        // though B between them is unmarked.
        const auto roots = std::exchange(dirty, {});
        for (auto* object : roots) {
            if (object->hasBeenDeletedOrInvalidated())
                continue;
            bool covered = false;
            for (auto* p = object->parent(); p && !covered; p = p->parent())
                covered = roots.contains(p);
            if (!covered)
                recompute(object);
        }
    };
    // These two runs can add to dirtyTaskRoots_, and the folder run to dirtyProjects_, which is
    // why they come before the actions and projects.
    eachTopmost(dirtyFolderTrees_, [this](VLMFolder* f) { recomputeFolderTree(f); });
    eachTopmost(dirtyTagTrees_, [this](VLMContext* c) { recomputeTagTree(c); });
    // Actions: each dirty subtree once, from its topmost dirty action down.
    {
        const QSet<VLMTask*> roots = std::exchange(dirtyTaskRoots_, {});
        for (VLMTask* task : roots) {
            if (task->hasBeenDeletedOrInvalidated())
                continue;
            bool covered = false;
            for (VLMTask* p = task->parent(); p && !covered; p = p->parent())
                covered = roots.contains(p);
            if (covered)
                continue;
            // A subtree started in the middle needs what its parent would have passed down:
            // whether the group is sequential, and whether a sibling before it remains. The walk
            // stops at the action itself, as later siblings do not block it.
            bool sequential = false;
            bool earlierRemaining = false;
            if (VLMTask* parent = task->parent()) {
                sequential = isSequentialContainer(parent);
                if (sequential) {
                    for (VLMTask* sibling : parent->children()) {
                        if (sibling == task)
                            break;
                        earlierRemaining = earlierRemaining || sibling->isRemaining();
                    }
                }
            }
            recomputeTaskTree(task, t, sequential, earlierRemaining);
        }
    }
    // Waits until the actions are finished, as a count taken earlier could still see a child's old
    // state.
    for (VLMTask* task : std::exchange(dirtyTaskAggregates_, {}))
        if (!task->hasBeenDeletedOrInvalidated())
            recomputeTaskAggregate(task);
    for (VLMProjectInfo* p : std::exchange(dirtyProjects_, {}))
        if (!p->hasBeenDeletedOrInvalidated())
            recomputeProject(p);
    // Folders and tags sum their children: deepest first, each ancestor after its children.
    {
        QSet<VLMFolder*> all;
        // Totals go up to the top level, so each marked folder brings its ancestors. The walk
        // stops at one already collected, whose ancestors are in the set too.
        for (VLMFolder* f : std::exchange(dirtyFolders_, {}))
            for (VLMFolder* a = f->hasBeenDeletedOrInvalidated() ? nullptr : f; a && !all.contains(a); a = a->parent())
                all.insert(a);
        std::vector<std::pair<int, VLMFolder*>> ordered;
        for (VLMFolder* f : all)
            ordered.emplace_back(depthOf(f), f);
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [depth, f] : ordered)
            recomputeFolderAggregate(f);
    }
    {
        QSet<VLMContext*> all;
        // The same climb for tags: a total includes the actions of child tags, so a change below
        // must reach each ancestor.
        for (VLMContext* c : std::exchange(dirtyTags_, {}))
            for (VLMContext* a = c->hasBeenDeletedOrInvalidated() ? nullptr : c; a && !all.contains(a); a = a->parent())
                all.insert(a);
        std::vector<std::pair<int, VLMContext*>> ordered;
        for (VLMContext* c : all)
            ordered.emplace_back(depthOf(c), c);
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [depth, c] : ordered)
            recomputeTagAggregate(c);
    }
    fullRecompute_ = false;
    // The actions' next moments may have changed. During a load, endLoading arms the timer itself.
    if (!loading_)
        scheduleTimeBoundary();
}

// Folders and tags are trees of their own kind: a move or a rank change reorders
// the old and new parents' children; a change that shows in the tree (name,
// parent, status) dirties the object and its subtree's derived values.
template <typename T>
void VLMEditingContext::noteTreeObjectChange(T* object, bool parentChanged, bool rankChanged, bool affectsTree,
                                             const QVariant& oldValue, QSet<T*>& dirty, QSet<T*>& dirtyTrees)
{
    if (parentChanged) {
        // The old parent is marked explicitly, because the object no longer leads to it. The new
        // parent needs no mark: the object goes into dirty below, and updateSummaries climbs from
        // it.
        if (auto* oldParent = static_cast<T*>(TDOObject::objectFromVariant(oldValue))) {
            dirty.insert(oldParent);
            if (!loading_)
                childrenDidChange(oldParent);
        }
        if (!loading_)
            childrenDidChange(object->parent());
    } else if (rankChanged && !loading_) {
        childrenDidChange(object->parent());
    }
    if (affectsTree) {
        dirtyTrees.insert(object);
        dirty.insert(object);
    }
}
