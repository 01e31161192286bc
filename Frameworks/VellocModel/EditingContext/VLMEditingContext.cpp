/*
 * Keeps the object graph, its derived values and its observers in step, and answers lookups by
 * entity and identifier. An edit reaches the hooks as a will/did pair: the first half opens
 * announcements on related objects while the old state is readable, the second closes them and
 * lets the object mark what its change can affect. The marks are worked off by update(), which
 * runs before pending changes are processed and at the end of a load. While loading_ is set,
 * announcements stay silent, and marks are taken only when summariesRestored_ says that derived
 * values came with the snapshot.
 */
#include "VellocModel/EditingContext/VLMEditingContext.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/Objects/VLMAlarm.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMDerivedValues.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMSetting.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>
#include <cmath>

namespace {
// The cast is unchecked, so the entity name must be the one whose objects are of type T. The
// result is a copy of the pointers in registration order; callers that need an order sort it
// themselves.
template <typename T>
std::vector<T*> liveObjects(const TDOEditingContext* c, const QString& entity)
{
    std::vector<T*> out;
    for (TDOObject* o : c->registeredObjects(entity))
        out.push_back(static_cast<T*>(o));
    return out;
}
} // namespace

VLMEditingContext::VLMEditingContext() : TDOEditingContext(&VLMModel())
{
    settingWrapper_ = std::make_unique<VLMSettingWrapper>(this);
    derivedValues_ = std::make_unique<VLMDerivedValues>(*this);
}

VLMEditingContext::~VLMEditingContext()
{
    // The derived values hold a reference to this context, so they go first, while the rest of it
    // still stands. Extensions then go from the last added to the first, so one can still rely on
    // those added before it.
    derivedValues_.reset();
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

// A null object just removes the entry. Replacing one erases it and appends the new object at the
// end, which also moves it forward in the order of destruction: of A, B, C, a replaced A is
// destroyed first.
void VLMEditingContext::setExtension(const QString& key, std::shared_ptr<void> object)
{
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
    // The entity name given to the lookup is what makes the cast valid; the two must be changed
    // together. The same holds for the three lookups below.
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
                             VLMTr::tr("No %1 has the identifier “%2”.").arg(entityName, identifier)},
                            {TDOCausedByMissingObjectKey, true}});
}

// A miss is reported twice over, as a null result and as a filled error, so a caller may test
// either.
TDOObject* VLMEditingContext::lookupObjectWithPersistentIdentifier(const QString& identifier, const QString& entityName,
                                                                   platform::Error* outError) const
{
    if (TDOObject* o = objectWithPersistentIdentifier(entityName, identifier))
        return o;
    platform::setError(outError, missingObjectError(entityName, identifier));
    return nullptr;
}

// Returns what was found even when it reports an error: for three identifiers with one unknown,
// two objects come back and the error carries one detailed entry. The result follows the order of
// the identifiers, and one given twice is found twice. A single miss is already reported with the
// multiple-objects code. When nothing is missing, outError is left as it was.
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
                                                   VLMTr::tr("Unable to find multiple objects by persistent identifier.")},
                                                  {TDODetailedErrorsKey, errors}}));
    return found;
}

std::vector<VLMTask*> VLMEditingContext::inboxTasks() const
{
    std::vector<VLMTask*> out;
    // An action counts as an inbox item when it has no parent, is flagged for the inbox and is not
    // the root of a project. rankAfterLastChild and noteInboxRank repeat this test, and the three
    // must agree or new items get a wrong rank.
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
    std::sort(out.begin(), out.end(), [](const VLMProjectInfo* a, const VLMProjectInfo* b) {
        // A project has no rank of its own here: it sorts by that of its root action, or as 0
        // while it has none. Equal ranks fall back on the identifier, so the order does not depend
        // on how the objects were registered.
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

// Gives the rank that puts a new object after the present children, 100 past the highest. Ranks 0,
// 100 and 250 give 350, and the gaps leave room for later insertions. An empty container gives 0,
// since the search starts at -100; children that rank below -100 also give 0, which still comes
// after them.
qint64 VLMEditingContext::rankAfterLastChild(const TDOObject* container, const QString& entityName) const
{
    qint64 last = -100;
    auto consider = [&](qint64 r) { last = std::max(last, r); };
    if (entityName == VLMTaskEntityName) {
        // A container that is not an action, null included, means the inbox. Children are read
        // through the parent index, so the cost follows the size of the container and not of the
        // database.
        if (container && isTask(container)) {
            for (TDOObject* c : container->objectsReferencing(container->entity(), VLMTask::ParentIndex))
                consider(static_cast<VLMTask*>(c)->rank());
        } else {
            // Kept up by the change hooks: a new inbox item must not scan every action.
            if (!lastInboxRank_) {
                // The first request after the cached rank was dropped scans every action; later
                // ones use the cached value. An empty inbox caches -100, so its first item gets 0.
                qint64 inboxLast = -100;
                for (TDOObject* o : registeredObjects(VLMTaskEntityName)) {
                    auto* t = static_cast<VLMTask*>(o);
                    if (!t->parent() && t->isInInbox() && !t->projectInfo())
                        inboxLast = std::max(inboxLast, t->rank());
                }
                lastInboxRank_ = inboxLast;
            }
            consider(*lastInboxRank_);
        }
    } else if (entityName == VLMProjectInfoEntityName || entityName == VLMFolderEntityName) {
        // Projects and folders share their container's order.
        const auto* folder = container && isFolder(container) ? static_cast<const VLMFolder*>(container) : nullptr;
        // Without a folder the top level is meant. Projects that have no root action yet are
        // passed over, as they have no rank to consider.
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
    // A zero or negative stored interval would leave no span to look ahead, so it reads as 2 *
    // 86400 = 172800.
    const qint64 v = settingWrapper_->integerForKey(VLMSettingDueSoonInterval);
    return v > 0 ? v : 2 * 86400;
}

int VLMEditingContext::dueSoonGranularity() const
{
    // Narrows whatever is stored to two values: 0 stays 0, and every other number, negative ones
    // included, reads as 1.
    return settingWrapper_->integerForKey(VLMSettingDueSoonGranularity) == 0 ? 0 : 1;
}

// ---- values of the database kept on the context ----

VLMContext* VLMEditingContext::blessedTag() const
{
    // The setting holds the tag's identifier, not a reference. A value that is not a string, or an
    // identifier no registered tag has, reads as no tag, so callers must expect null.
    const QVariant id = settingWrapper_->objectForKey(VLMSettingBlessedTag);
    return id.metaType() == QMetaType::fromType<QString>() ? tagWithPrimaryKey(id.toString()) : nullptr;
}

void VLMEditingContext::setBlessedTag(VLMContext* tag)
{
    if (tag && (tag->editingContext() != this || tag->hasBeenDeletedOrInvalidated()))
        return; // a tag of another database, or one that is gone
    // Null is stored as an invalid variant, which blessedTag() reads as none because it is not a
    // string.
    settingWrapper_->setObjectForKey(tag ? QVariant(tag->persistentIdentifier()) : QVariant(), VLMSettingBlessedTag);
}

// The forecast tag reads none while its tag is deleted and comes back with it
// (undo): observers of the setting hear both.
void VLMEditingContext::noteBlessedTagPresence(TDOObject* tag, bool will)
{
    // The setting's own key serves as its persistent identifier. Nothing is announced unless the
    // setting names this very tag, so the call can be made for any tag that comes or goes. A call
    // with `will` set must be followed by one without it.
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
    // Without a handler the error counts as not handled.
    return faultFulfillmentErrorHandler_ ? faultFulfillmentErrorHandler_(error) : false;
}

void VLMEditingContext::changesWillBeMarkedSaved(const std::vector<TDOObject*>& saved)
{
    // One urgent object is enough to give the whole save priority 1; an empty save gives 0. The
    // value describes the latest save and is overwritten by the next.
    syncPriorityForLastSaveOperation_ = std::any_of(saved.begin(), saved.end(), [](const TDOObject* o) {
        return static_cast<const VLMObject*>(o)->isSyncedUrgently();
    }) ? 1 : 0;
}

void VLMEditingContext::objectWillBeInserted(TDOObject* object)
{
    if (loading_)
        return;
    // The owner's key is opened before the object's own hook runs, and objectWasInserted closes it
    // after that object's marks, so the two nest.
    if (const int ownerIndex = relatedOwnerIndex(object); ownerIndex >= 0)
        announceRelatedKeys(object, object->referenceValue(ownerIndex), Membership::Joins, true);
    VLMObjectChanges changes(*this);
    static_cast<VLMObject*>(object)->willBeInserted(changes);
}

// ---- loading ----

void VLMEditingContext::beginLoading()
{
    loading_ = true;
}

void VLMEditingContext::noteInboxRank(VLMTask* task)
{
    // Only ever raises the cached rank. With 300 cached, an inbox item ranked 400 makes the next
    // new one 500, while one ranked 200 changes nothing. When no rank is cached there is nothing
    // to keep up: the next request scans.
    if (lastInboxRank_ && !task->parent() && task->isInInbox() && !task->projectInfo() && task->rank() > *lastInboxRank_)
        lastInboxRank_ = task->rank();
}

void VLMEditingContext::endLoading()
{
    // Hooks were bypassed for much of the load, so a rank cached earlier may no longer be the
    // highest.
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
        // Cleared after the inserted objects are marked and before the update, so the next load
        // starts out as one without restored values unless it sets the flag again.
        summariesRestored_ = false;
        derivedValues_->markPassedTimeBoundaries();
    } else {
        // Everything is computed once, without announcing: nobody observes yet.
        insertedWhileLoading_.clear();
        derivedValues_->markAll();
    }
    // The order matters: the update may still read actions removed during the load, so it comes
    // before they are released. loading_ stays set through both, which keeps the hooks quiet, and
    // the timer is set last, from the boundaries the update has left.
    derivedValues_->update();
    releaseUnloadedObjects();
    loading_ = false;
    derivedValues_->scheduleTimeBoundary();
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
        // Only strings and property lists are measured here. The other types pass on to the checks
        // below.
        const TDOAttributeType type = entity->attribute(index).type;
        if ((type == TDOAttributeType::String || type == TDOAttributeType::PropertyList)
            && !VLMTransactionCoding::valueFitsLimits(value))
            return false;
    }
    if (entity == attachment && value.isValid()) {
        // Unlike the limits above and the location ranges below, these two checks also apply while
        // loading, so a file cannot bring in an attachment name or data identifier that an edit
        // would be refused.
        if (index == VLMAttachment::NameIndex)
            return VLMAttachment::isSafeFileName(value.toString());
        if (index == VLMAttachment::DataIdentifierIndex)
            return VLMAttachment::isSafeDataIdentifier(value.toString());
    }
    // No action, folder or tag may become its own ancestor. A loader that
    // checks its references after filling every object may meet a loop above
    // this object: a walk longer than there are objects ends there too.
    auto acyclic = [&](auto parentOf) {
        // Walks up from the proposed parent. If B lies under A, giving A the parent B visits B,
        // then A, and is refused; an object proposed as its own parent is caught at the first
        // step. A null parent never enters the loop and is accepted.
        size_t steps = 0;
        for (TDOObject* p = TDOObject::objectFromVariant(value); p; p = parentOf(p)) {
            if (p == object)
                return false;
            // The object count is asked for only past 4096 steps, so ordinary depths pay for a
            // counter alone. Walking more steps than there are objects means one was met twice: a
            // loop.
            if (++steps > 4096 && steps > registeredObjectCount(entity->name()))
                return false;
        }
        return true;
    };
    // The range test relies on the location attributes having neighbouring indexes, with the
    // altitude as the only other one between the latitude and the radius. Clearing a value is not
    // checked, since an invalid variant does not enter.
    if (entity == tag && value.isValid() && index >= VLMContext::LatitudeIndex && index <= VLMContext::RadiusIndex
        && !loading_) {
        // A location must be one the map and the geofence can use. What a
        // file already holds is kept: one odd value must not make a whole
        // database unopenable.
        const double v = value.toDouble();
        // Needed for the altitude above all, which has no range below to stop an infinity or a
        // NaN.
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
    // Names the reference that leads from an object to the one whose derived key depends on it, or
    // -1 when there is none. The hooks ask this for every change, so the entities are looked up
    // once and then compared by pointer.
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
    // Covers changes that leave the owner as it is but alter the content or order of its key. A
    // change of the owner reference itself is handled by the callers, as one object leaving and
    // another gaining a member.
    const TDOEntity* e = object->entity();
    // Alarms are listed in fire-date order; an action's tags follow the links' tags and ranks.
    if (e == alarm)
        return index == VLMAlarm::FireDateIndex;
    if (e == link)
        return index == VLMTaskToTag::TagIndex || index == VLMTaskToTag::RankInTaskIndex;
    return false;
}

// Runs in two halves around a change: with `will` it keeps the old values and opens the keys,
// without it it closes them and reports old against new. Both halves need the same object, owner
// and kind of change, because the kept values are found again by owner and key. A null owner, or
// one of another context, is skipped, so callers can pass either end of a reference unchecked.
void VLMEditingContext::announceRelatedKeys(TDOObject* object, TDOObject* owner, Membership how, bool will)
{
    if (!owner || owner->editingContext() != this)
        return;
    static const TDOEntity* const attachment = VLMModel().entityNamed(VLMAttachmentEntityName);
    static const TDOEntity* const alarm = VLMModel().entityNamed(VLMAlarmEntityName);
    static const TDOEntity* const link = VLMModel().entityNamed(VLMTaskToTagEntityName);
    static const TDOEntity* const task = VLMModel().entityNamed(VLMTaskEntityName);
    const TDOEntity* e = object->entity();
    const QString* key = &VLMTaskProjectInfo;
    const QString* plainKey = nullptr; // a key derived from the first, announced as a plain setting
    // Attachments and alarms are themselves members of the owner's key. For a link the member is
    // its tag, because the action's key lists tags and not links.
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
    // A link that has no tag yet has no member to add or take away, so its owner's key is
    // announced as a plain change.
    if (!member.isValid())
        how = Membership::Changes;
    const QVariantList members{member};
    // Read only for a member that joins or leaves; the plain-change paths below do not use it.
    const auto mutation = how == Membership::Joins ? platform::KeyValueSetMutationKind::Union
                                                   : platform::KeyValueSetMutationKind::Minus;
    const bool handlers = hasObjectValueChangeHandlers();
    // Reading the old values means computing the keys, so it is done only when some handler will
    // receive them. It has to happen before the keys are opened and the change is made.
    if (will) {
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
    // Closed in the reverse of the order they were opened in, so the derived key nests inside the
    // key it follows from.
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
        // Taken even for an owner that is going, so no entry stays behind under a pointer that may
        // later belong to another object.
        const QVariant old = relatedOldValues_.take({owner, *k});
        if (!live)
            continue;
        if (handlers) {
            const QVariant now = owner->valueForKey(*k);
            if (old == now)
                continue; // e.g. a link that has no tag yet
            noteDerivedValueChange(owner, *k, old, now);
        } else {
            // With no handlers nothing was kept, so the key is noted as changed without values and
            // cannot be compared.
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
    // The new values are computed only for handlers; otherwise the keys are noted with empty
    // values on both sides.
    noteDerivedValueChange(object, VLMNamedObjectNoteXMLElement, oldElement,
                           handlers ? object->valueForKey(VLMNamedObjectNoteXMLElement) : QVariant());
    noteDerivedValueChange(object, VLMNamedObjectNoteXMLData, oldData,
                           handlers ? object->valueForKey(VLMNamedObjectNoteXMLData) : QVariant());
}

namespace {
bool isNoteIndex(const TDOObject* object, int index)
{
    // Turns most indexes away cheaply before the entity is asked for its styled note attribute. An
    // entity without one has no derived note keys, so even its NoteIndex gives false below.
    if (index != VLMNamedObject::NoteIndex && index < VLMNamedObject::RankIndex)
        return false;
    const int styled = VLMStyledNoteAttributeIndex(object->entity());
    return styled >= 0 && (index == VLMNamedObject::NoteIndex || index == styled);
}

const QString* const noteKeys[] = {&VLMNamedObjectNoteXMLElement, &VLMNamedObjectNoteXMLData,
                                   &VLMNamedObjectNoteTextStorageKey};
} // namespace

// Opens a bracket that makes several changes to a note count as one. While it is open, the
// stored-value hooks leave the derived note keys alone. Brackets nest by depth: begin, begin, end,
// end counts 1, 2, 1, 0, and only the first step captures and opens and only the last closes and
// reports.
void VLMEditingContext::beginNoteChange(TDOObject* object)
{
    if (!object || object->editingContext() != this)
        return;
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
    // An end without an open bracket does nothing and registers nothing for undo.
    if (it == openNoteChanges_.end())
        return;
    if (--it->depth == 0) {
        // Copied because erasing the entry ends its life. The bracket is gone before observers
        // hear of the change, so one that begins a new bracket on the object starts from depth 1.
        const OpenNoteChange closed = *it;
        openNoteChanges_.erase(it);
        for (auto k = std::rbegin(noteKeys); k != std::rend(noteKeys); ++k)
            object->didChangeValueForKey(**k);
        noteNoteKeysChange(object, closed.oldElement, closed.oldData);
    }
    // The counterpart of what beginNoteChange registers. Undo runs last to first, so it meets this
    // step first and opens the bracket, then reverts the changes, then closes it.
    if (platform::UndoManager* undo = undoManager(); undo && undo->isUndoRegistrationEnabled())
        undo->registerUndo(this, [this, object] { beginNoteChange(object); });
}

void VLMEditingContext::childrenWillChange(TDOObject* container)
{
    // Null is the top level, which has no container to tell.
    if (container)
        container->willChangeValueForKey(VLMTreeObjectChildren);
}

void VLMEditingContext::childrenDidChange(TDOObject* container)
{
    if (!container)
        return;
    container->didChangeValueForKey(VLMTreeObjectChildren);
    noteDerivedValueChange(container, VLMTreeObjectChildren, QVariant(), QVariant());
}

// Must run before the value is stored, while the object still refers to its old parent. A move
// touches two containers, the old and the new; a new rank reorders just the present one.
void VLMObjectChanges::treeObjectWillChange(TDOObject* object, TDOObject* parent, int parentIndex, int index,
                                            const QVariant& newValue) const
{
    if (index == parentIndex) {
        childrenWillChange(object->referenceValue(index));
        childrenWillChange(TDOObject::objectFromVariant(newValue));
    } else if (index == VLMNamedObject::RankIndex) {
        childrenWillChange(parent);
    }
}

void VLMEditingContext::objectWillChangeStoredValue(TDOObject* object, int index, const QVariant& newValue)
{
    if (loading_)
        return;
    if (const int ownerIndex = relatedOwnerIndex(object); ownerIndex >= 0) {
        if (index == ownerIndex) {
            // The old owner is read from the object and the new one from the incoming value, since
            // the change is not stored yet. Either may be null and is then skipped.
            announceRelatedKeys(object, object->referenceValue(index), Membership::Leaves, true);
            announceRelatedKeys(object, TDOObject::objectFromVariant(newValue), Membership::Joins, true);
        } else if (changesRelatedKeys(object, index)) {
            announceRelatedKeys(object, object->referenceValue(ownerIndex), Membership::Changes, true);
        }
    }
    // Keeps the old note values for objectDidChangeStoredValue to take. Inside a bracket
    // beginNoteChange has kept them already, and without handlers nobody would read them.
    if (isNoteIndex(object, index) && !openNoteChanges_.contains(object) && hasObjectValueChangeHandlers()) {
        relatedOldValues_.insert({object, VLMNamedObjectNoteXMLElement}, object->valueForKey(VLMNamedObjectNoteXMLElement));
        relatedOldValues_.insert({object, VLMNamedObjectNoteXMLData}, object->valueForKey(VLMNamedObjectNoteXMLData));
    }
    VLMObjectChanges changes(*this);
    static_cast<VLMObject*>(object)->willChangeStoredValue(changes, index, newValue);
}

void VLMEditingContext::objectDidChangeStoredValue(TDOObject* object, int index, const QVariant& oldValue)
{
    // A load computes everything once at its end, unless the derived values
    // came with the snapshot: what later transactions change is then marked
    // as an edit's would be, and only that is recomputed.
    if (loading_ && !summariesRestored_)
        return;
    // The two dates are left out so that stamping an edit does not count as another edit to stamp.
    if (!loading_ && index != VLMObject::DateAddedIndex && index != VLMObject::DateModifiedIndex) {
        // The modification date follows every edit, but undo and redo restore the recorded one.
        if (!undoManager() || !undoManager()->isUndoingOrRedoing())
            changeValue(object, VLMObject::DateModifiedIndex, now());
        if (const int ownerIndex = relatedOwnerIndex(object); ownerIndex >= 0) {
            if (index == ownerIndex) {
                // The new owner is now the one the object refers to, and the old one comes from
                // oldValue. They are closed in the reverse of the order in which
                // objectWillChangeStoredValue opened them.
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
    VLMObjectChanges changes(*this);
    static_cast<VLMObject*>(object)->didChangeStoredValue(changes, index, oldValue);
}

void VLMEditingContext::objectWasInserted(TDOObject* object)
{
    // Without restored summaries nothing is collected, because endLoading then marks everything
    // anyway.
    if (loading_) {
        // A loaded object gets its values after this: marked at the end of the load.
        if (summariesRestored_)
            insertedWhileLoading_.push_back(object);
        return;
    }
    // An object that already carries its date of addition keeps both dates. A new one gets the
    // same moment for both, so they start out equal instead of differing by the time between two
    // calls of now().
    if (!object->hasStoredValue(VLMObject::DateAddedIndex)) {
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
    // Shared by live insertions and the end of a load. The object's values must be in by now,
    // since its hook marks according to them.
    VLMObjectChanges changes(*this);
    static_cast<VLMObject*>(object)->wasInserted(changes);
}

void VLMEditingContext::objectWillBeRemoved(TDOObject* object)
{
    if (loading_ && !summariesRestored_) {
        // Nothing was marked while loading; only the time boundaries may know the object.
        static const TDOEntity* const task = VLMModel().entityNamed(VLMTaskEntityName);
        // The boundary index holds plain pointers to actions, so a removed one must leave it even
        // when no other mark is taken.
        if (object->entity() == task)
            derivedValues_->setTimeBoundary(static_cast<VLMTask*>(object), VLMNoTime);
        return;
    }
    // A load with restored summaries still runs the object's hook below for its marks, but
    // announces nothing.
    if (!loading_)
        if (const int ownerIndex = relatedOwnerIndex(object); ownerIndex >= 0)
            announceRelatedKeys(object, object->referenceValue(ownerIndex), Membership::Leaves, true);
    VLMObjectChanges changes(*this);
    static_cast<VLMObject*>(object)->willBeRemoved(changes);
}

void VLMEditingContext::objectWasRemoved(TDOObject* object)
{
    if (loading_ && !summariesRestored_)
        return;
    // Relies on the removed object still holding its owner reference, which is how this half finds
    // the owner that objectWillBeRemoved opened.
    if (!loading_)
        if (const int ownerIndex = relatedOwnerIndex(object); ownerIndex >= 0)
            announceRelatedKeys(object, object->referenceValue(ownerIndex), Membership::Leaves, false);
    VLMObjectChanges changes(*this);
    static_cast<VLMObject*>(object)->wasRemoved(changes);
}

void VLMEditingContext::updateSummaries()
{
    derivedValues_->update();
}

void VLMEditingContext::noteTimeChanged()
{
    derivedValues_->noteTimeChanged();
}

QDateTime VLMEditingContext::nextTimeBoundary() const
{
    return derivedValues_->nextTimeBoundary();
}

void VLMEditingContext::setSchedulesTimeBoundaries(bool on)
{
    derivedValues_->setSchedulesTimeBoundaries(on);
}

size_t VLMEditingContext::lastRecomputedTaskCount() const
{
    return derivedValues_->lastRecomputedTaskCount();
}

void VLMEditingContext::willProcessPendingChanges()
{
    // Brings the derived values up to date first, so that what follows from an edit is noted
    // before the pending changes are processed.
    updateSummaries();
}
