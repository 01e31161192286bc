/*
 * Keeps two live fetches of tasks, one due soon and one overdue, and repeats their changes under
 * its own keys, so observers stay attached while the fetches behind them are replaced. A change
 * runs from a fetch through forward to this object's observers; a read goes through the accessors
 * or valueForKey to the fetch's current set. The focus lives in contents_, and changing it
 * rebuilds both fetches. Today's items take another path: they are worked out from contents_ at
 * each call. Once invalidate has cleared the context, focus changes do nothing and today's items
 * are empty.
 */
#include "VellocModel/Forecast/VLMForecastCoordinator.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"

namespace {

// The condition is given twice, as text and as a compiled test, and the key list names what the
// test reads. A change to one of the three has to be made in the others too. The static keeps one
// predicate for all coordinators.
TDOPredicatePtr dueSoonActionPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(
        QStringLiteral("remaining == YES AND projectInfo == nil AND dueSoon == YES"),
        {VLMTaskRemaining, VLMTaskProjectInfo, VLMTaskDueSoon},
        [](const VLMTask* t) { return t->isRemaining() && !t->isProjectRoot() && t->isDueSoon(); });
    return p;
}

TDOPredicatePtr overdueActionPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(
        QStringLiteral("remaining == YES AND projectInfo == nil AND overdue == YES"),
        {VLMTaskRemaining, VLMTaskProjectInfo, VLMTaskOverdue},
        [](const VLMTask* t) { return t->isRemaining() && !t->isProjectRoot() && t->isOverdue(); });
    return p;
}

// Passes a fetch's change on as the same change of `key` on `target`.
platform::ObservationToken forward(VLMLiveFetch* fetch, platform::KeyValueObservable* target, const QString& key)
{
    // The prior option makes the fetch call twice per change, before and after it, which gives the
    // willChange and didChange halves that must pair up. The closure holds a bare target pointer,
    // so the returned token must be dropped before the target goes.
    return fetch->addObserver(VLMLiveFetchObjectsKey, platform::KeyValueObservingOptionPrior,
                              [target, key](const platform::KeyValueChange& change) {
                                  const bool set = change.kind == platform::KeyValueChangeKind::Insertion
                                                || change.kind == platform::KeyValueChangeKind::Removal;
                                  // Anything but an insertion comes out as Minus here, which is
                                  // harmless for other kinds because mutation is read only when
                                  // set is true.
                                  const auto mutation = change.kind == platform::KeyValueChangeKind::Insertion
                                                            ? platform::KeyValueSetMutationKind::Union
                                                            : platform::KeyValueSetMutationKind::Minus;
                                  if (change.isPrior) {
                                      if (set)
                                          target->willChangeValueForKey(key, mutation, change.changedObjects);
                                      else
                                          target->willChangeValueForKey(key);
                                  } else {
                                      if (set)
                                          target->didChangeValueForKey(key, mutation, change.changedObjects);
                                      else
                                          target->didChangeValueForKey(key);
                                  }
                              });
}

} // namespace

std::unique_ptr<VLMForecastCoordinator> VLMForecastCoordinator::forecastCoordinatorForDataStore(VLMXMLDataStore* store)
{
    // The constructor builds its fetches at once without testing the context, so the tests are
    // made here.
    if (!store || !store->isConnected() || !store->editingContext())
        return nullptr;
    return std::make_unique<VLMForecastCoordinator>(store->editingContext());
}

VLMForecastCoordinator::VLMForecastCoordinator(VLMEditingContext* editingContext)
    : context_(editingContext), contents_(editingContext)
{
    makeFetches();
}

VLMForecastCoordinator::~VLMForecastCoordinator()
{
    // Runs while the members still exist, and does no harm after an earlier explicit invalidate.
    invalidate();
}

void VLMForecastCoordinator::makeFetches()
{
    // The tokens observe the old fetches, so they go before those are replaced below.
    dueSoonObservation_.reset();
    overdueObservation_.reset();
    TDOPredicatePtr dueSoon = dueSoonActionPredicate();
    TDOPredicatePtr overdue = overdueActionPredicate();
    // With no focus the shared predicates are used as they are; an empty identifier list is never
    // turned into a focus condition.
    if (!contents_.focusedObjects().empty()) {
        QStringList identifiers;
        for (const TDOObject* object : contents_.focusedObjects())
            identifiers << object->persistentIdentifier();
        const TDOPredicatePtr focus = VLMPerspectiveTaskInProjectsPredicate(identifiers, context_);
        dueSoon = TDOAndPredicateFromPredicates({dueSoon, focus});
        overdue = TDOAndPredicateFromPredicates({overdue, focus});
    }
    dueSoon_ = std::make_unique<VLMLiveFetch>(context_, VLMTaskEntityName, dueSoon);
    overdue_ = std::make_unique<VLMLiveFetch>(context_, VLMTaskEntityName, overdue);
    dueSoonObservation_ = forward(dueSoon_.get(), this, VLMForecastCoordinatorDueSoonItemsBinding);
    overdueObservation_ = forward(overdue_.get(), this, VLMForecastCoordinatorOverdueItemsBinding);
}

const TDOObjectSet& VLMForecastCoordinator::dueSoonItems() const
{
    static const TDOObjectSet none;
    // The set belongs to the current fetch, so a caller should ask again after a focus change,
    // which replaces that fetch.
    return dueSoon_ ? dueSoon_->objects() : none;
}

const TDOObjectSet& VLMForecastCoordinator::overdueItems() const
{
    static const TDOObjectSet none;
    return overdue_ ? overdue_->objects() : none;
}

void VLMForecastCoordinator::focusOnProjects(const std::vector<TDOObject*>& projectsAndFolders)
{
    if (!context_)
        return;
    // A copy, not a reference, since the next line changes the list it is compared with. Comparing
    // what contents_ holds afterwards, rather than the argument, means a call that leaves the
    // focus as it was rebuilds and announces nothing.
    const std::vector<TDOObject*> before = contents_.focusedObjects();
    contents_.setFocusedObjects(projectsAndFolders);
    if (contents_.focusedObjects() == before)
        return;
    const QStringList keys{VLMForecastCoordinatorFocusedObjectsKey, VLMForecastCoordinatorDueSoonItemsBinding,
                           VLMForecastCoordinatorOverdueItemsBinding};
    // The fetches are swapped between the two loops, so observers hear one plain change per key.
    // The second loop runs backwards to nest the pairs: the first key opened is the last closed.
    for (const QString& key : keys)
        willChangeValueForKey(key);
    makeFetches();
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        didChangeValueForKey(*it);
}

void VLMForecastCoordinator::clearFocus()
{
    focusOnProjects({});
}

std::vector<TDOObject*> VLMForecastCoordinator::todayItems(const QString& sectionKind) const
{
    if (!context_ || !dueSoon_ || dueSoon_->isInvalidated())
        return {};
    // The day is taken from the context's clock in local time, so the answer moves on at local
    // midnight without any refetch.
    const QDate today = context_->now().toLocalTime().date();
    // Today's node as the grid makes it; only its day matters here.
    VLMForecastDayNode node(context_, VLMForecastDayNodeKindToday, today, today, today);
    const VLMForecastDaySectionNode* section = node.sectionWithKind(sectionKind);
    // A day without such a section gives an empty list.
    return section ? VLMForecastDayContents::rowObjects(contents_.tasksInSection(*section, true)) : std::vector<TDOObject*>();
}

std::vector<TDOObject*> VLMForecastCoordinator::todayDueItems() const
{
    return todayItems(VLMForecastDaySectionKindDue);
}

std::vector<TDOObject*> VLMForecastCoordinator::todayDeferredItems() const
{
    return todayItems(VLMForecastDaySectionKindDeferred);
}

void VLMForecastCoordinator::invalidate()
{
    // Tokens first: with the forwarding cut, whatever the fetches do while being invalidated
    // cannot reach this object's observers.
    dueSoonObservation_.reset();
    overdueObservation_.reset();
    if (dueSoon_)
        dueSoon_->invalidate();
    if (overdue_)
        overdue_->invalidate();
    // The fetch objects stay allocated, so the accessors still have something to read; the null
    // context is what isInvalidated reports.
    context_ = nullptr;
}

QVariant VLMForecastCoordinator::valueForKey(const QString& key) const
{
    // Sets travel in the wrapper type, the focus as a list of object variants, and other keys fall
    // through to the base class.
    if (key == VLMForecastCoordinatorDueSoonItemsBinding)
        return QVariant::fromValue(VLMLiveFetchObjectsValue{dueSoonItems()});
    if (key == VLMForecastCoordinatorOverdueItemsBinding)
        return QVariant::fromValue(VLMLiveFetchObjectsValue{overdueItems()});
    if (key == VLMForecastCoordinatorFocusedObjectsKey) {
        QVariantList list;
        for (TDOObject* object : contents_.focusedObjects())
            list << platform::keyValueObjectVariant(object);
        return list;
    }
    return platform::KeyValueObservable::valueForKey(key);
}
