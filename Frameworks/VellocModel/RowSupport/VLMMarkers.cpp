// The inbox and no-tags markers and the collation marker.
#include "VellocModel/RowSupport/VLMMarkers.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

namespace {

// A group with remaining actions in it is counted through them instead.
bool hasRemainingChildren(const VLMTask* task)
{
    // Asks only the direct children, found through the parent index. The deletion check comes
    // first so that a child already deleted is not asked for its state.
    for (const TDOObject* c : task->objectsReferencing(task->entity(), VLMTask::ParentIndex))
        if (!c->hasBeenDeletedOrInvalidated() && static_cast<const VLMTask*>(c)->isRemaining())
            return true;
    return false;
}

// Finds the marker hung on the context or creates it, but does not start it: start() is protected,
// so the static accessors of the marker classes call it. make_shared is also why the concrete
// markers have public constructors.
template <typename T>
T* markerFor(VLMEditingContext* context, const QString& key)
{
    if (!context)
        return nullptr;
    if (T* existing = context->extensionAs<T>(key))
        return existing;
    auto marker = std::make_shared<T>(context);
    T* raw = marker.get();
    // The context's shared pointer keeps the marker alive after the local one goes, so the raw
    // pointer returned is valid only while the context holds the extension.
    context->setExtension(key, marker);
    return raw;
}

} // namespace

// ---- counting ----

VLMActionCountMarker::VLMActionCountMarker(VLMEditingContext* context) : context_(context) {}

VLMActionCountMarker::~VLMActionCountMarker() = default;

// Separate from the constructor because counting calls isMember, which is pure virtual in this
// class and can't be reached until the derived object is complete.
void VLMActionCountMarker::start()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both callbacks capture a bare this, so neither observation may outlive the marker.
    changes_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, static_cast<TDOEditingContext*>(context_),
                                  [this](const platform::Notification& n) { objectsDidChange(n); });
    reset_ = center.addObserver(TDOEditingContextDidResetNotification, static_cast<TDOEditingContext*>(context_),
                                [this](const platform::Notification&) { recountAll(); });
    recountAll();
}

void VLMActionCountMarker::recountAll()
{
    // Once per database (and after a reset), not per change.
    QSet<VLMTask*> all;
    for (TDOObject* o : context_->registeredObjects(VLMTaskEntityName))
        all.insert(static_cast<VLMTask*>(o));
    // Passing true makes apply() start from empty sets, so pointers to actions that are no longer
    // registered drop out instead of lingering in the counts.
    apply(all, true);
}

void VLMActionCountMarker::objectsDidChange(const platform::Notification& notification)
{
    // Entities are looked up once and compared by pointer; that match is what justifies the
    // static_casts in consider.
    static const TDOEntity* const taskEntity = VLMModel().entityNamed(VLMTaskEntityName);
    static const TDOEntity* const linkEntity = VLMModel().entityNamed(VLMTaskToTagEntityName);
    QSet<VLMTask*> candidates;
    auto consider = [&](TDOObject* o) {
        if (o->entity() == taskEntity) {
            auto* t = static_cast<VLMTask*>(o);
            candidates.insert(t);
            // Its parent may have become (or stopped being) a group with remaining actions.
            if (VLMTask* p = t->parent())
                candidates.insert(p);
        } else if (o->entity() == linkEntity) {
            // Adding or removing a tag link can change whether its action is tagged, even when the
            // notification doesn't name the action itself.
            if (VLMTask* t = static_cast<VLMTaskToTag*>(o)->task())
                candidates.insert(t);
        }
    };
    // Deleted objects are included on purpose: apply() has to see a deleted action to take it out
    // of the sets.
    for (const QString& key : {TDOInsertedObjectsKey, TDOUpdatedObjectsKey, TDODeletedObjectsKey})
        for (TDOObject* o : TDOObjectSetFromUserInfo(notification.userInfo, key))
            consider(o);
    if (!candidates.isEmpty())
        apply(candidates, false);
}

// Works on copies and swaps them in at the end, so the old counts stay readable until observers
// have been told of the change. In an incremental pass, actions that aren't candidates keep their
// place in the sets.
void VLMActionCountMarker::apply(const QSet<VLMTask*>& candidates, bool everything)
{
    QSet<const VLMTask*> dueSoon = everything ? QSet<const VLMTask*>() : dueSoon_;
    QSet<const VLMTask*> overdue = everything ? QSet<const VLMTask*>() : overdue_;
    for (VLMTask* t : candidates) {
        // The order matters: a deleted action is rejected before isMember or the date tests touch
        // it, and the child lookup runs only for actions that pass all the rest.
        const bool counted = !t->hasBeenDeletedOrInvalidated() && t->editingContext() == context_ && isMember(t)
                          && (t->isDueSoon() || t->isOverdue()) && !hasRemainingChildren(t);
        // Overdue wins when both tests hold, so an action is in at most one set. One that passes
        // from due soon to overdue is inserted here and removed from the other set below, moving
        // counts of 3 and 1 to 2 and 2.
        if (counted && t->isOverdue())
            overdue.insert(t);
        else
            overdue.remove(t);
        if (counted && !t->isOverdue())
            dueSoon.insert(t);
        else
            dueSoon.remove(t);
    }
    // Observers see only the counts, so sizes are compared, not contents. If one action leaves and
    // another enters in the same pass, 3 stays 3 and nothing is announced, though the sets are
    // still replaced.
    const bool dueSoonChanged = dueSoon.size() != dueSoon_.size();
    const bool overdueChanged = overdue.size() != overdue_.size();
    const QStringList dueKeys = dueSoonChanged ? dueSoonKeys() : QStringList();
    const QStringList overKeys = overdueChanged ? overdueKeys() : QStringList();
    for (const QString& k : dueKeys)
        willChangeValueForKey(k);
    for (const QString& k : overKeys)
        willChangeValueForKey(k);
    dueSoon_ = std::move(dueSoon);
    overdue_ = std::move(overdue);
    // The did calls follow the assignment, so observers read the new counts. Overdue keys come
    // first here and last above, which nests the two groups of announcements.
    for (const QString& k : overKeys)
        didChangeValueForKey(k);
    for (const QString& k : dueKeys)
        didChangeValueForKey(k);
}

// ---- inbox ----

VLMInboxMarker* VLMInboxMarker::inboxMarkerForEditingContext(VLMEditingContext* context)
{
    // Has to be read before markerFor, which creates the marker. One that already existed is
    // following changes, and starting it again would register and count a second time.
    const bool existed = context && context->extensionAs<VLMInboxMarker>(VLMInboxMarkerExtensionKey);
    VLMInboxMarker* marker = markerFor<VLMInboxMarker>(context, VLMInboxMarkerExtensionKey);
    if (marker && !existed)
        marker->start();
    return marker;
}

VLMInboxMarker* VLMInboxMarker::inboxMarkerForDataStore(const VLMXMLDataStore* store)
{
    return store ? inboxMarkerForEditingContext(store->editingContext()) : nullptr;
}

bool VLMInboxMarker::isInboxMarker(const platform::KeyValueObservable* object, const VLMEditingContext* context)
{
    // The null check on object is needed: when the context has no marker yet, the lookup gives
    // null, and a null object would compare equal to it.
    return object && context && object == context->extensionAs<VLMInboxMarker>(VLMInboxMarkerExtensionKey);
}

bool VLMInboxMarker::isInboxMarker(const platform::KeyValueObservable* object, const VLMXMLDataStore* store)
{
    return store && isInboxMarker(object, store->editingContext());
}

QVariant VLMInboxMarker::valueForKey(const QString& key) const
{
    if (key == VLMInboxMarkerNumberOfDueSoonTasks)
        return numberOfDueSoonTasks();
    if (key == VLMInboxMarkerNumberOfOverdueTasks)
        return numberOfOverdueTasks();
    return {};
}

bool VLMInboxMarker::isMember(const VLMTask* task) const
{
    return task->isEffectiveInInbox() && !task->isProjectRoot();
}

// ---- untagged actions ----

VLMNoTagsMarker* VLMNoTagsMarker::noTagsMarkerForEditingContext(VLMEditingContext* context)
{
    const bool existed = context && context->extensionAs<VLMNoTagsMarker>(VLMNoTagsMarkerExtensionKey);
    VLMNoTagsMarker* marker = markerFor<VLMNoTagsMarker>(context, VLMNoTagsMarkerExtensionKey);
    if (marker && !existed)
        marker->start();
    return marker;
}

VLMNoTagsMarker* VLMNoTagsMarker::noTagsMarkerForDataStore(const VLMXMLDataStore* store)
{
    return store ? noTagsMarkerForEditingContext(store->editingContext()) : nullptr;
}

bool VLMNoTagsMarker::isNoTagsMarker(const platform::KeyValueObservable* object)
{
    // Goes by type, not by context, so the marker of any database matches; a null object gives
    // false.
    return dynamic_cast<const VLMNoTagsMarker*>(object) != nullptr;
}

QStringList VLMNoTagsMarker::dueSoonKeys() const
{
    // Untagged actions have no tags nested below them, so the local and total keys answer the same
    // number. Both are announced, so an observer of either one hears of the change.
    return {VLMContextLocalNumberOfDueSoonTasks, VLMContextTotalNumberOfDueSoonTasks};
}

QStringList VLMNoTagsMarker::overdueKeys() const
{
    return {VLMContextLocalNumberOfOverdueTasks, VLMContextTotalNumberOfOverdueTasks};
}

QVariant VLMNoTagsMarker::valueForKey(const QString& key) const
{
    if (key == VLMContextLocalNumberOfDueSoonTasks || key == VLMContextTotalNumberOfDueSoonTasks)
        return numberOfDueSoonTasks();
    if (key == VLMContextLocalNumberOfOverdueTasks || key == VLMContextTotalNumberOfOverdueTasks)
        return numberOfOverdueTasks();
    return {};
}

bool VLMNoTagsMarker::isMember(const VLMTask* task) const
{
    return !task->isProjectRoot() && !task->isTagged();
}

// ---- collation groups ----

VLMCollationMarker::VLMCollationMarker(const QString& hierarchicalName, const QString& persistentIdentifier,
                                       bool collatedByFolder)
    : collatedByFolder_(collatedByFolder)
{
    // Both names start from the same text but are separate entries: setting one later through
    // setValueForKey leaves the other as it was.
    values_.insert(VLMNamedObjectHierarchicalName, hierarchicalName);
    values_.insert(VLMNamedObjectName, hierarchicalName);
    values_.insert(VLMDatedObjectPersistentIdentifier, persistentIdentifier);
}

VLMCollationMarker::~VLMCollationMarker() = default;

QVariant VLMCollationMarker::valueForKey(const QString& key) const
{
    return values_.value(key);
}

void VLMCollationMarker::setValueForKey(const QVariant& value, const QString& key)
{
    // Skips the announcement when the value is already stored, or when an invalid value would
    // remove a key that isn't there. The second test makes sure a missing key is not taken for a
    // stored value.
    if (values_.value(key) == value && values_.contains(key) == value.isValid())
        return;
    willChangeValueForKey(key);
    // An invalid value removes the key, so reading it afterwards gives an invalid QVariant, the
    // same as for a key never set.
    if (value.isValid())
        values_.insert(key, value);
    else
        values_.remove(key);
    didChangeValueForKey(key);
}

// Read from the map at each call, so a value changed through setValueForKey shows here, and for
// the identifier in isNoGroup() too.
QString VLMCollationMarker::hierarchicalName() const { return values_.value(VLMNamedObjectHierarchicalName).toString(); }
QString VLMCollationMarker::persistentIdentifier() const { return values_.value(VLMDatedObjectPersistentIdentifier).toString(); }
