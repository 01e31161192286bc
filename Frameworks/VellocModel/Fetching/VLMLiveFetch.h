#pragma once
// A live fetch: the objects of one entity a predicate accepts, kept up to date
// as the database changes. It is built once by evaluating every object, then
// follows the editing context's objects-did-change notification: an inserted
// object is evaluated, a deleted one leaves, and an updated one is evaluated
// again only when a key its answer depends on changed (on the object itself,
// or on an object it reaches through the predicate's key paths; see
// VLMKeyPathDependencies). Derived values are part of that notification
// (availability, due soon, a project's next action...), including their
// changes by the passing of time, so a defer date passing reaches the fetch
// like an edit. An edit of one action costs each fetch a few hash lookups,
// and one evaluation when the edit touches what it reads.
//
// Observers of VLMLiveFetchObjectsKey ("objects") hear each change as set
// mutations: a Minus of exactly the objects that left, then a Union of
// exactly those that entered (large changes come in several pieces). The
// context's reset takes every object out (announced before the reset, while
// the objects are still valid) and fetches again afterwards; the context's end
// invalidates the fetch. invalidate() stops it: no announcement follows.
// GUI thread only, like the context.

#include "Platform/KeyValueObserving.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ObservationToken.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/TesselDataObjects/TDOPredicate.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

class TDOObject;
class TDOEntity;
class VLMEditingContext;
class VLMKeyPathDependencies;

inline const QString VLMLiveFetchObjectsKey = QStringLiteral("objects");
inline const QString VLMLiveFetchLocalizedNameKey = QStringLiteral("localizedName");

// The persistent identifiers of the model's standing fetches.
inline const QString VLMLiveFetchIdentifierInboxTasks = QStringLiteral("org.velloc.Velloc.document.inbox_tasks");
inline const QString VLMLiveFetchIdentifierUntaggedTasks = QStringLiteral("org.velloc.Velloc.document.untagged_tasks");
inline const QString VLMLiveFetchIdentifierFlaggedActions = QStringLiteral("org.velloc.Velloc.document.flagged_actions");

// What valueForKey("objects") answers: the members when asked (the set is
// shared, so this costs nothing). Deliberately not a list: the observation
// layer then takes each announced change as it is instead of comparing it
// with the whole set.
struct VLMLiveFetchObjectsValue {
    TDOObjectSet objects;
};
Q_DECLARE_METATYPE(VLMLiveFetchObjectsValue)

class VLMLiveFetch : public platform::KeyValueObservable {
public:
    // An empty identifier gets a fresh one. A context of another model, or an
    // unknown entity, gives a fetch that is invalidated from the start.
    // `candidates`, when given, holds every object of the context the
    // predicate accepts as the context stands (a set kept for it, such as
    // VLMFlaggedActions'): the first evaluation reads those alone.
    VLMLiveFetch(VLMEditingContext* editingContext, const QString& entityName, TDOPredicatePtr predicate,
                 const QString& persistentIdentifier = {}, const TDOObjectSet* candidates = nullptr);
    ~VLMLiveFetch() override;
    VLMLiveFetch(const VLMLiveFetch&) = delete;
    VLMLiveFetch& operator=(const VLMLiveFetch&) = delete;

    const TDOObjectSet& objects() const { return objects_; }
    bool containsObject(const TDOObject* object) const { return objects_.contains(const_cast<TDOObject*>(object)); }
    qsizetype count() const { return objects_.size(); }

    VLMEditingContext* editingContext() const { return context_; } // none once invalidated
    const QString& entityName() const { return entityName_; }
    const TDOPredicatePtr& predicate() const { return predicate_; }
    const QString& persistentIdentifier() const { return identifier_; }
    // The name a person reads for the list ("Inbox"); observable under VLMLiveFetchLocalizedNameKey.
    const QString& localizedName() const { return localizedName_; }
    void setLocalizedName(const QString& name);

    // Stops following the database and empties the fetch without announcing
    // it; nothing is announced afterwards. Safe to call more than once.
    void invalidate();
    bool isInvalidated() const { return context_ == nullptr; }

    // For logs and tests: identifier, name, entity, predicate, count, what
    // the fetch follows, evaluations so far, invalidated.
    QVariantMap debugDictionary() const;
    // How many times the predicate was evaluated (the first fetch included).
    quint64 evaluationCount() const { return evaluations_; }

    QVariant valueForKey(const QString& key) const override;

private:
    friend struct VLMLiveFetchRegistry;
    void refetch();
    void objectsDidChange(const platform::Notification& notification);
    void contextWillReset();
    bool evaluate(TDOObject* object);
    // Evaluates every registered object of the entity; those it accepts go into `matching`.
    void evaluateAll(TDOObjectSet& matching);
    void evaluateCandidates(const TDOObjectSet& candidates, TDOObjectSet& matching);
    void announce(platform::KeyValueSetMutationKind kind, const std::vector<TDOObject*>& objects);
    void stop();

    VLMEditingContext* context_ = nullptr;
    const TDOEntity* entity_ = nullptr;
    QString entityName_;
    TDOPredicatePtr predicate_;
    QString identifier_;
    QString localizedName_;
    std::unique_ptr<VLMKeyPathDependencies> dependencies_;
    bool everyChangeMatters_ = false; // the predicate reads the clock, or paths that cannot be followed back
    TDOObjectSet objects_;
    quint64 evaluations_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // false once destroyed (an observer may destroy it)
    platform::ObservationToken changes_;
    platform::ObservationToken willReset_;
    platform::ObservationToken didReset_;
};

// The model's standing fetches of actions (Task), with their identifiers:
// everything in the inbox (VLMTaskInInboxPredicate), actions without tags
// (VLMTaskUntaggedActionPredicate), and the flagged remaining actions
// (VLMTaskFlaggedRemainingActionPredicate; made from the context's
// VLMFlaggedActions, it evaluates those actions alone).
std::unique_ptr<VLMLiveFetch> VLMMakeInboxTasksLiveFetch(VLMEditingContext* editingContext);
std::unique_ptr<VLMLiveFetch> VLMMakeUntaggedTasksLiveFetch(VLMEditingContext* editingContext);
std::unique_ptr<VLMLiveFetch> VLMMakeFlaggedActionsLiveFetch(VLMEditingContext* editingContext);
