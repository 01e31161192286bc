/*
 * Keeps the set of one entity's objects that match a predicate current while the editing context
 * changes, and tells observers what left and what entered. The constructor subscribes to the
 * context's notifications and evaluates the starting set. On a change, objectsDidChange asks the
 * key path dependencies which objects may be affected and evaluates those; when they cannot tell,
 * refetch evaluates every object. Both hand their differences to announce, which alters the set
 * piece by piece between the will-change and did-change calls. Observers run inside those calls
 * and may destroy or invalidate the fetch, so the shared alive_ flag is checked before members are
 * touched again.
 */
#include "VellocModel/Fetching/VLMLiveFetch.h"

#include "Platform/NotificationCenter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMFlaggedActions.h"
#include "VellocModel/Fetching/VLMKeyPathDependencies.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/TesselDataObjects/TDOEditingContext.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"
#include "VellocModel/VLMTr.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLiveFetch, "velloc.model.livefetch")

namespace {
const QString registryKey = QStringLiteral("VLMLiveFetchRegistry");
const QString countKey = QStringLiteral("count");
const QString identifierKey = QStringLiteral("persistentIdentifier");
// Large changes are announced in pieces of this size, so that what an
// observer does per announcement (a row update, a redraw) stays bounded.
constexpr size_t announcementPiece = 256;
} // namespace

// Hung on the editing context: when the context goes, every fetch of it stops
// before the objects are freed.
struct VLMLiveFetchRegistry {
    // Plain pointers that own nothing: a fetch adds itself in its constructor and takes itself out
    // in invalidate, so none is left here after its fetch is gone.
    std::vector<VLMLiveFetch*> fetches;
    ~VLMLiveFetchRegistry()
    {
        // stop clears each fetch's context_, so a fetch destroyed later returns early from
        // invalidate and does not reach for the context that has gone.
        const std::vector<VLMLiveFetch*> all = std::move(fetches);
        for (VLMLiveFetch* f : all)
            f->stop();
    }
};

VLMLiveFetch::VLMLiveFetch(VLMEditingContext* editingContext, const QString& entityName, TDOPredicatePtr predicate,
                           const QString& persistentIdentifier, const TDOObjectSet* candidates)
    : entityName_(entityName), predicate_(predicate ? std::move(predicate) : TDOTruePredicate()),
      identifier_(persistentIdentifier.isEmpty() ? QStringLiteral("org.velloc.Velloc.livefetch.") + TDOCreateIdentifier()
                                                 : persistentIdentifier)
{
    // Without a context, or with an unknown entity below, the fetch stays empty and subscribes to
    // nothing.
    if (!editingContext)
        return;
    entity_ = editingContext->entityForName(entityName);
    if (!entity_) {
        qCWarning(lcLiveFetch) << "live fetch" << identifier_ << "of an unknown entity" << entityName;
        return;
    }
    // Set only once the entity is known. The handlers test context_ alone and then use entity_ and
    // dependencies_ without asking further.
    context_ = editingContext;
    QSet<QString> keyPaths;
    predicate_->collectKeyPaths(keyPaths);
    dependencies_ = std::make_unique<VLMKeyPathDependencies>(entity_, keyPaths);
    // With a predicate that depends on time, an answer can change although no key did, so changed
    // keys cannot narrow down what to evaluate.
    everyChangeMatters_ = predicate_->dependsOnTime() || !dependencies_->isComplete();
    if (everyChangeMatters_)
        qCInfo(lcLiveFetch).noquote() << "live fetch" << identifier_ << "looks at every object on every change:"
                                      << predicate_->predicateFormat();

    // The first fetch of a context makes the registry and later ones share it. The cast is
    // unchecked, so nothing else may be stored under this key.
    auto registry = std::static_pointer_cast<VLMLiveFetchRegistry>(context_->extension(registryKey));
    if (!registry) {
        registry = std::make_shared<VLMLiveFetchRegistry>();
        context_->setExtension(registryKey, registry);
    }
    registry->fetches.push_back(this);

    auto& center = platform::NotificationCenter::defaultCenter();
    const void* sender = static_cast<TDOEditingContext*>(context_); // as the context posts them
    changes_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, sender,
                                  [this](const platform::Notification& n) { objectsDidChange(n); });
    willReset_ = center.addObserver(TDOEditingContextWillResetNotification, sender,
                                    [this](const platform::Notification&) { contextWillReset(); });
    didReset_ = center.addObserver(TDOEditingContextDidResetNotification, sender,
                                   [this](const platform::Notification&) { refetch(); });
    // The starting set is filled directly, without announcements. Given candidates have to include
    // every match: one that is missing is not looked for here and would enter only through a later
    // change or refetch.
    if (candidates)
        evaluateCandidates(*candidates, objects_);
    else
        evaluateAll(objects_);
}

// Clears the flag before anything else. An announce still running further up the stack holds its
// own reference to it and can read it after the fetch is gone.
VLMLiveFetch::~VLMLiveFetch()
{
    *alive_ = false;
    invalidate();
}

void VLMLiveFetch::invalidate()
{
    if (!context_)
        return;
    // Has to come before stop, which forgets the context the registry hangs on. A pointer left in
    // the registry would be stopped again after the fetch is destroyed.
    auto registry = std::static_pointer_cast<VLMLiveFetchRegistry>(context_->extension(registryKey));
    if (registry)
        registry->fetches.erase(std::remove(registry->fetches.begin(), registry->fetches.end(), this), registry->fetches.end());
    stop();
}

// Ends the subscriptions and empties the set without telling observers. It leaves the registry
// alone, because the registry's destructor calls it too.
void VLMLiveFetch::stop()
{
    changes_.reset();
    willReset_.reset();
    didReset_.reset();
    context_ = nullptr;
    objects_.clear();
}

void VLMLiveFetch::setLocalizedName(const QString& name)
{
    // Setting the same name again notifies nobody.
    if (name == localizedName_)
        return;
    willChangeValueForKey(VLMLiveFetchLocalizedNameKey);
    localizedName_ = name;
    didChangeValueForKey(VLMLiveFetchLocalizedNameKey);
}

bool VLMLiveFetch::evaluate(TDOObject* object)
{
    // Counted for debugDictionary, where it shows how much work the fetch has done.
    ++evaluations_;
    return predicate_->evaluateWithObject(object);
}

void VLMLiveFetch::evaluateAll(TDOObjectSet& matching)
{
    // The objects lie scattered in memory and a predicate reads a few values
    // of each: each object's first few hundred bytes are asked for a few
    // objects ahead, so that the pass seldom waits for one.
    const std::vector<TDOObject*> all = context_->registeredObjects(entityName_);
    constexpr size_t ahead = 8;
    for (size_t i = 0; i < all.size(); ++i) {
        // With 20 objects, the pass at index 11 asks for object 19; from index 12 on there is
        // nothing left to ask for.
        if (i + ahead < all.size()) {
            const char* next = reinterpret_cast<const char*>(all[i + ahead]);
            __builtin_prefetch(next);
            __builtin_prefetch(next + 128);
            __builtin_prefetch(next + 256);
        }
        if (evaluate(all[i]))
            matching.insert(all[i]);
    }
}

// Candidates are a hint, not an answer: each is checked for entity, deletion and context before
// the predicate reads it, and must still match.
void VLMLiveFetch::evaluateCandidates(const TDOObjectSet& candidates, TDOObjectSet& matching)
{
    matching.reserve(candidates.size());
    for (TDOObject* object : candidates)
        if (object->entity() == entity_ && !object->hasBeenDeletedOrInvalidated() && object->editingContext() == context_
            && evaluate(object))
            matching.insert(object);
}

// Applies and announces one kind of change in pieces: 600 objects go out as 256, 256 and 88.
// Callers pass a list of their own, never objects_ itself, since objects_ is altered here while
// the list is read.
void VLMLiveFetch::announce(platform::KeyValueSetMutationKind kind, const std::vector<TDOObject*>& changed)
{
    const bool adding = kind == platform::KeyValueSetMutationKind::Union;
    const std::shared_ptr<bool> alive = alive_; // an observer may destroy the fetch
    for (size_t start = 0; start < changed.size(); start += announcementPiece) {
        // The flag is tested first because context_ is a member and cannot be read once the fetch
        // is destroyed.
        if (!*alive || !context_)
            return; // invalidated by an observer: nothing more is announced
        const size_t end = std::min(changed.size(), start + announcementPiece);
        // Asked again for each piece, so when the last observer leaves midway, the rest is applied
        // without building lists for nobody.
        if (!hasObservers()) {
            for (size_t i = start; i < end; ++i)
                adding ? (void)objects_.insert(changed[i]) : (void)objects_.remove(changed[i]);
            continue;
        }
        QVariantList piece;
        piece.reserve(qsizetype(end - start));
        for (size_t i = start; i < end; ++i)
            piece.append(TDOObject::referenceVariant(changed[i]));
        willChangeValueForKey(VLMLiveFetchObjectsKey, kind, piece);
        // The will-change call has run observers, so the fetch may be gone or stopped before the
        // set is touched.
        if (!*alive || !context_)
            return;
        for (size_t i = start; i < end; ++i)
            adding ? (void)objects_.insert(changed[i]) : (void)objects_.remove(changed[i]);
        didChangeValueForKey(VLMLiveFetchObjectsKey, kind, piece);
    }
}

// Evaluates every object and announces the difference from the current set, so objects that stay
// members are not mentioned. Also run after a reset, when the set has been emptied and whatever
// matches now enters.
void VLMLiveFetch::refetch()
{
    if (!context_)
        return;
    TDOObjectSet now;
    evaluateAll(now);
    // Both differences are gathered before anything is announced, because announce alters objects_
    // while observers look on.
    std::vector<TDOObject*> left, entered;
    for (TDOObject* o : std::as_const(objects_))
        if (!now.contains(o))
            left.push_back(o);
    for (TDOObject* o : std::as_const(now))
        if (!objects_.contains(o))
            entered.push_back(o);
    const std::shared_ptr<bool> alive = alive_;
    announce(platform::KeyValueSetMutationKind::Minus, left);
    // Observers of the departures may have destroyed the fetch, and then announce must not be
    // called at all. If it was merely invalidated, announce itself stops at the missing context.
    if (*alive)
        announce(platform::KeyValueSetMutationKind::Union, entered);
}

void VLMLiveFetch::contextWillReset()
{
    // Announced while the objects are still valid; the reset leaves none.
    const std::vector<TDOObject*> all(objects_.begin(), objects_.end());
    announce(platform::KeyValueSetMutationKind::Minus, all);
}

void VLMLiveFetch::objectsDidChange(const platform::Notification& notification)
{
    if (!context_)
        return;
    if (everyChangeMatters_) {
        refetch();
        return;
    }
    const TDOObjectSet inserted = TDOObjectSetFromUserInfo(notification.userInfo, TDOInsertedObjectsKey);
    const TDOObjectSet updated = TDOObjectSetFromUserInfo(notification.userInfo, TDOUpdatedObjectsKey);
    const TDOObjectSet deleted = TDOObjectSetFromUserInfo(notification.userInfo, TDODeletedObjectsKey);
    QSet<TDOObject*> candidates;
    // A deleted object matters only if it was a member; it then fails the check below and leaves.
    for (TDOObject* o : deleted)
        if (objects_.contains(o))
            candidates.insert(o);
    for (TDOObject* o : inserted) {
        // Added directly because the dependencies know only keys the predicate reads. A predicate
        // that is always true reads none, so a new object would otherwise be missed.
        if (o->entity() == entity_)
            candidates.insert(o);
        // A new object can also alter the answer of existing ones that reach it, so all of its
        // keys count as changed.
        dependencies_->collectAffectedObjects(o, {}, true, candidates);
    }
    for (TDOObject* o : updated)
        dependencies_->collectAffectedObjects(o, o->changedKeys(), false, candidates);
    if (candidates.isEmpty())
        return;
    std::vector<TDOObject*> left, entered;
    for (TDOObject* o : std::as_const(candidates)) {
        const bool member = objects_.contains(o);
        // Deletion and context are tested before evaluate, so the predicate does not read an
        // object that has been deleted. Deleted objects can get this far, because the dependencies
        // do not filter them out.
        const bool matches = !o->hasBeenDeletedOrInvalidated() && o->editingContext() == context_ && evaluate(o);
        // A member that still matches falls through both branches: its values may have changed,
        // but the set has not, and nothing is announced.
        if (member && !matches)
            left.push_back(o);
        else if (!member && matches)
            entered.push_back(o);
    }
    const std::shared_ptr<bool> alive = alive_;
    announce(platform::KeyValueSetMutationKind::Minus, left);
    if (*alive)
        announce(platform::KeyValueSetMutationKind::Union, entered);
}

QVariant VLMLiveFetch::valueForKey(const QString& key) const
{
    if (key == VLMLiveFetchObjectsKey)
        return QVariant::fromValue(VLMLiveFetchObjectsValue{objects_});
    if (key == VLMLiveFetchLocalizedNameKey)
        return localizedName_;
    if (key == identifierKey)
        return identifier_;
    if (key == countKey)
        return qint64(objects_.size());
    // An unknown key answers an invalid QVariant.
    return {};
}

// Also works for a fetch that never got a context or entity: dependencies_ is then null and
// "follows" is an empty list.
QVariantMap VLMLiveFetch::debugDictionary() const
{
    return {
        {identifierKey, identifier_},
        {VLMLiveFetchLocalizedNameKey, localizedName_},
        {QStringLiteral("entityName"), entityName_},
        {QStringLiteral("predicate"), predicate_->predicateFormat()},
        {countKey, qint64(objects_.size())},
        {QStringLiteral("follows"), dependencies_ ? dependencies_->description() : QStringList()},
        {QStringLiteral("everyChangeMatters"), everyChangeMatters_},
        {QStringLiteral("evaluations"), evaluations_},
        {QStringLiteral("invalidated"), isInvalidated()},
    };
}

// ---- the standing fetches ----

std::unique_ptr<VLMLiveFetch> VLMMakeInboxTasksLiveFetch(VLMEditingContext* editingContext)
{
    // The fixed identifier takes the place of the generated one, so this fetch is known by the
    // same name each time it is made.
    auto fetch = std::make_unique<VLMLiveFetch>(editingContext, VLMTaskEntityName, VLMTaskInInboxPredicate(),
                                                VLMLiveFetchIdentifierInboxTasks);
    fetch->setLocalizedName(VLMTr::tr("Inbox"));
    return fetch;
}

std::unique_ptr<VLMLiveFetch> VLMMakeUntaggedTasksLiveFetch(VLMEditingContext* editingContext)
{
    auto fetch = std::make_unique<VLMLiveFetch>(editingContext, VLMTaskEntityName, VLMTaskUntaggedActionPredicate(),
                                                VLMLiveFetchIdentifierUntaggedTasks);
    fetch->setLocalizedName(VLMTr::tr("No Tags"));
    return fetch;
}

std::unique_ptr<VLMLiveFetch> VLMMakeFlaggedActionsLiveFetch(VLMEditingContext* editingContext)
{
    // Made from the actions kept flagged for the context, when they are current, instead of every action.
    VLMFlaggedActions* flagged = VLMFlaggedActions::forEditingContext(editingContext);
    // The kept actions only narrow the starting set, and the predicate is still asked about each
    // one. With a null pointer, the constructor evaluates every action instead.
    auto fetch = std::make_unique<VLMLiveFetch>(editingContext, VLMTaskEntityName, VLMTaskFlaggedRemainingActionPredicate(),
                                                VLMLiveFetchIdentifierFlaggedActions,
                                                flagged ? flagged->currentActions() : nullptr);
    fetch->setLocalizedName(VLMTr::tr("Flagged"));
    return fetch;
}
