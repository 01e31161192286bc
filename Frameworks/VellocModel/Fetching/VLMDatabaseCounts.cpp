/*
 * Keeps one small record per action, a set of bits and a project, and changes the counts only by
 * the difference between the old and the new record. The first pass, a context change and a
 * context reset each update the records and totals, then hand the totals from before to publish(),
 * which tells observers. The totals and the project counts are already new when publish() starts,
 * while the due-soon and overdue sets change inside it. The order matters at a reset: everything
 * is emptied while the objects are still valid, and counted again afterwards.
 */
#include "VellocModel/Fetching/VLMDatabaseCounts.h"

#include "Platform/NotificationCenter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

#include <optional>

namespace {

// Looked up by name on the first call and then kept, so the entity tests below are plain pointer
// comparisons.
const TDOEntity* taskEntity()
{
    static const TDOEntity* const e = VLMModel().entityNamed(VLMTaskEntityName);
    return e;
}

const TDOEntity* projectEntity()
{
    static const TDOEntity* const e = VLMModel().entityNamed(VLMProjectInfoEntityName);
    return e;
}

// The task and everything below it.
void appendSubtree(VLMTask* task, QSet<VLMTask*>& out)
{
    // An explicit stack instead of recursion, so a deep outline does not use up the call stack.
    // The walk ends because no action is its own ancestor; `out` only merges duplicates, it does
    // not stop the walk.
    std::vector<TDOObject*> stack{task};
    while (!stack.empty()) {
        TDOObject* o = stack.back();
        stack.pop_back();
        out.insert(static_cast<VLMTask*>(o));
        const auto& below = o->objectsReferencing(taskEntity(), VLMTask::ParentIndex);
        stack.insert(stack.end(), below.begin(), below.end());
    }
}

// The static casts rest on the entity comparison just before them. Null and objects of any other
// entity give null, which the readers below turn into 0.
const VLMProjectInfo* projectOf(const TDOObject* object)
{
    if (!object)
        return nullptr;
    if (object->entity() == projectEntity())
        return static_cast<const VLMProjectInfo*>(object);
    if (object->entity() == taskEntity())
        return static_cast<const VLMTask*>(object)->projectInfo();
    return nullptr;
}

} // namespace

// The text, the key list and the test state one condition three times, so a change to one belongs
// in all three. contributionOf() sets its DueSoon bit under the same three tests; the set and this
// predicate agree only while that holds.
TDOPredicatePtr VLMTaskDueSoonActionPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(
        QStringLiteral("remaining == YES AND projectInfo == nil AND dueSoon == YES"),
        {VLMTaskRemaining, VLMTaskProjectInfo, VLMTaskDueSoon},
        [](const VLMTask* t) { return t->isRemaining() && !t->isProjectRoot() && t->isDueSoon(); });
    return p;
}

// Tied in the same way to the Overdue bit of contributionOf().
TDOPredicatePtr VLMTaskOverdueActionPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(
        QStringLiteral("remaining == YES AND projectInfo == nil AND overdue == YES"),
        {VLMTaskRemaining, VLMTaskProjectInfo, VLMTaskOverdue},
        [](const VLMTask* t) { return t->isRemaining() && !t->isProjectRoot() && t->isOverdue(); });
    return p;
}

VLMDatabaseCounts::VLMDatabaseCounts(VLMEditingContext* editingContext) : context_(editingContext)
{
    // Without a context nothing is observed or counted, and every count stays 0.
    if (!context_)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Converting to void* drops the type, so the cast to the base class has to come first: a base
    // class may lie at another address within the object, and the sender would then not match.
    const void* sender = static_cast<TDOEditingContext*>(context_); // as the context posts them
    changes_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, sender,
                                  [this](const platform::Notification& n) { objectsDidChange(n); });
    // Announced while the objects are still valid; the reset leaves none.
    willReset_ = center.addObserver(TDOEditingContextWillResetNotification, sender,
                                    [this](const platform::Notification&) { contextWillReset(); });
    didReset_ = center.addObserver(TDOEditingContextDidResetNotification, sender,
                                   [this](const platform::Notification&) { countEverything(true); });
    countEverything(false); // nobody can be listening yet
}

VLMDatabaseCounts::~VLMDatabaseCounts() = default;

// ---- what one action adds ----

VLMDatabaseCounts::Contribution VLMDatabaseCounts::contributionOf(const VLMTask* task, std::optional<VLMProjectInfo*> containing) const
{
    Contribution c;
    // An empty record for a deleted or foreign action makes apply() take back whatever the action
    // added before; this is how deletions are counted.
    if (task->hasBeenDeletedOrInvalidated() || task->editingContext() != context_)
        return c;
    const bool inbox = task->isEffectiveInInbox();
    if (inbox)
        c.bits |= Inbox;
    if (task->isProjectRoot())
        return c; // a project is not one of the actions counted (its root action is never in the inbox)
    // A completed inbox item leaves here with the Inbox bit alone: it counts as an inbox item, but
    // neither as remaining nor as available.
    if (!task->isRemaining())
        return c;
    c.bits |= Remaining;
    if (task->isAvailable())
        c.bits |= Available;
    if (task->isEffectiveFlagged())
        c.bits |= Flagged;
    if (task->isDueSoon())
        c.bits |= DueSoon;
    if (task->isOverdue())
        c.bits |= Overdue;
    // An empty `containing` means the caller does not know the project, so the action is asked.
    // One that holds null means it is known to have none, and nothing is asked. An inbox item
    // keeps a null project even if it is assigned to one.
    if (!inbox)
        c.project = containing ? *containing : task->containingProjectInfo();
    return c;
}

// DueSoon and Overdue have no total here, since their counts are the sizes of the sets. Bits 35
// (Available, Remaining, Inbox) change five totals: available, remaining, inbox, inboxAvailable
// and inboxRemaining.
void VLMDatabaseCounts::add(Totals& totals, quint8 bits, int sign)
{
    if (bits & Available)
        totals.available += sign;
    if (bits & Remaining)
        totals.remaining += sign;
    if (bits & Flagged)
        totals.flagged += sign;
    if (bits & Inbox) {
        totals.inbox += sign;
        if (bits & Available)
            totals.inboxAvailable += sign;
        if (bits & Remaining)
            totals.inboxRemaining += sign;
    }
}

// Replaces the action's record and moves the totals and project counts by the difference. The
// due-soon and overdue sets are not touched, only noted in `sets` for publish(). Calling it again
// for an unchanged action does nothing, because the new record equals the kept one.
void VLMDatabaseCounts::apply(VLMTask* task, SetChanges& sets, TDOObjectSet* changedProjects,
                              std::optional<VLMProjectInfo*> containing)
{
    const Contribution now = contributionOf(task, containing);
    auto it = counted_.find(task);
    const Contribution before = it == counted_.end() ? Contribution() : *it;
    if (now == before)
        return;
    // `it` is valid here: a record without bits has no project either, so it equals the empty one,
    // and differing from `before` means that an entry was found.
    if (now.bits == 0)
        counted_.erase(it);
    else if (it == counted_.end())
        counted_.insert(task, now);
    else
        *it = now;

    // The old bits are taken out in full and the new ones added in full, so bits present in both
    // cancel out.
    add(totals_, before.bits, -1);
    add(totals_, now.bits, +1);
    // The bits that differ. From 3 (Available, Remaining) to 10 (Remaining, DueSoon) gives 9:
    // Available was lost, and DueSoon is set now, so the action entered that set.
    const quint8 flipped = before.bits ^ now.bits;
    if (flipped & DueSoon)
        (now.bits & DueSoon ? sets.dueSoonEntered : sets.dueSoonLeft).push_back(task);
    if (flipped & Overdue)
        (now.bits & Overdue ? sets.overdueEntered : sets.overdueLeft).push_back(task);

    const quint8 projectBits = Available | Remaining;
    // A flag or due-date change within the same project ends here, so that project is not
    // announced as changed.
    if (before.project == now.project && !(flipped & projectBits))
        return;
    // `project` serves only as a key and is not dereferenced, so the old project can be charged
    // even if it has been deleted meanwhile.
    auto move = [&](VLMProjectInfo* project, quint8 bits, int sign) {
        if (!project || !(bits & projectBits))
            return;
        ProjectCounts& counts = projects_[project];
        counts.available += (bits & Available) ? sign : 0;
        counts.remaining += (bits & Remaining) ? sign : 0;
        // Keeps the rule that only projects with a count above 0 have an entry. `counts` refers
        // into the table and must not be used after the removal. If the first move removes the
        // entry, the second creates it again.
        if (counts.available == 0 && counts.remaining == 0)
            projects_.remove(project);
        if (changedProjects)
            changedProjects->insert(project);
    };
    move(before.project, before.bits, -1);
    move(now.project, now.bits, +1);
}

// ---- following the database ----

void VLMDatabaseCounts::countEverything(bool announcingProjects)
{
    const Totals before = totals_;
    SetChanges sets;
    TDOObjectSet changedProjects;
    const std::vector<TDOObject*> all = context_->registeredObjects(VLMTaskEntityName);
    // Room for every action at once rather than growing step by step (a fifth
    // of the pass at 100k); given back below when most add nothing (done ones).
    counted_.reserve(qsizetype(all.size()));
    // Down from each top-level action (no action is its own ancestor), which
    // knows the project of everything below it: asking each action would
    // climb to its top.
    std::vector<std::pair<VLMTask*, VLMProjectInfo*>> stack;
    for (TDOObject* o : all) {
        auto* top = static_cast<VLMTask*>(o);
        // Actions with a parent are skipped because the walk from their top-level action reaches
        // them; each is applied once.
        if (top->parent())
            continue;
        stack.emplace_back(top, top->projectInfo());
        while (!stack.empty()) {
            // A copy, not a reference, since pop_back() destroys the element.
            const auto [task, project] = stack.back();
            stack.pop_back();
            // `project` is passed on even when null, which tells contributionOf() that these
            // actions have no project.
            apply(task, sets, announcingProjects ? &changedProjects : nullptr, project);
            for (TDOObject* child : task->objectsReferencing(taskEntity(), VLMTask::ParentIndex))
                stack.emplace_back(static_cast<VLMTask*>(child), project);
        }
    }
    // Entries below a quarter of the capacity give the spare room back: with a capacity of 100000,
    // 20000 entries do, 30000 do not.
    if (counted_.size() < counted_.capacity() / 4)
        counted_.squeeze();
    publish(before, sets, changedProjects);
}

void VLMDatabaseCounts::contextWillReset()
{
    const Totals before = totals_;
    SetChanges sets;
    // Copies, because changeSet() removes from the sets while it runs through these lists.
    sets.dueSoonLeft.assign(dueSoon_.begin(), dueSoon_.end());
    sets.overdueLeft.assign(overdue_.begin(), overdue_.end());
    TDOObjectSet changedProjects;
    for (auto it = projects_.cbegin(); it != projects_.cend(); ++it)
        changedProjects.insert(const_cast<VLMProjectInfo*>(it.key()));
    // Emptied before the objects go, so no pointer to an old action or project is left as a key
    // when the count after the reset begins.
    counted_.clear();
    projects_.clear();
    totals_ = Totals();
    publish(before, sets, changedProjects);
}

void VLMDatabaseCounts::objectsDidChange(const platform::Notification& notification)
{
    // Only actions are looked at: a change of anything else that alters what
    // an action adds changes its derived values, or (a project information
    // coming, going or changing action) its VLMTaskProjectInfo, and so names it.
    QSet<VLMTask*> candidates;
    // A set, so an action named under several keys is looked at once. For a deleted action, its
    // kept record still knows which project to subtract from.
    for (const QString& key : {TDODeletedObjectsKey, TDOInsertedObjectsKey}) {
        // An inserted action's children are inserted with it or moved into it, and named so.
        for (TDOObject* o : TDOObjectSetFromUserInfo(notification.userInfo, key))
            if (o->entity() == taskEntity())
                candidates.insert(static_cast<VLMTask*>(o));
    }
    for (TDOObject* o : TDOObjectSetFromUserInfo(notification.userInfo, TDOUpdatedObjectsKey)) {
        if (o->entity() != taskEntity())
            continue;
        auto* task = static_cast<VLMTask*>(o);
        // What moved, or became or stopped being a project, takes everything below it to another
        // project; those below are named only where their own derived values changed.
        const QSet<QString>& keys = o->changedKeys();
        // The walk follows the parents as they are after the change. Each action below still has
        // its old project in its record, so apply() moves it from there to the new one.
        if (keys.contains(VLMTreeObjectParent) || keys.contains(VLMTaskProjectInfo))
            appendSubtree(task, candidates);
        else
            candidates.insert(task);
    }
    if (candidates.isEmpty())
        return;
    const Totals before = totals_;
    SetChanges sets;
    TDOObjectSet changedProjects;
    for (VLMTask* task : std::as_const(candidates))
        apply(task, sets, &changedProjects);
    publish(before, sets, changedProjects);
}

// ---- announcing ----

void VLMDatabaseCounts::changeSet(TDOObjectSet& set, const QString& key, platform::KeyValueSetMutationKind kind,
                                  const std::vector<TDOObject*>& objects)
{
    if (objects.empty())
        return;
    const bool adding = kind == platform::KeyValueSetMutationKind::Union;
    // With no observers the list of variants is not built; the set changes in the same way.
    if (!hasObservers()) {
        for (TDOObject* o : objects)
            adding ? (void)set.insert(o) : (void)set.remove(o);
        return;
    }
    QVariantList changed;
    changed.reserve(qsizetype(objects.size()));
    for (TDOObject* o : objects)
        changed.append(TDOObject::referenceVariant(o));
    willChangeValueForKey(key, kind, changed);
    for (TDOObject* o : objects)
        adding ? (void)set.insert(o) : (void)set.remove(o);
    didChangeValueForKey(key, kind, changed);
}

void VLMDatabaseCounts::publish(const Totals& before, SetChanges& sets, const TDOObjectSet& changedProjects)
{
    // apply() has already written the new totals; observers hear the change as it happens.
    if (hasObservers() && !(before == totals_)) {
        // Observers told of a coming change may read the old value, so the old totals are put back
        // while the will calls run, and the new ones before the did calls. The did calls run in
        // reverse order, so that the pairs nest.
        const Totals after = totals_;
        const std::pair<const QString*, int Totals::*> fields[] = {
            {&VLMDatabaseCountsAvailableActionCountKey, &Totals::available},
            {&VLMDatabaseCountsRemainingActionCountKey, &Totals::remaining},
            {&VLMDatabaseCountsFlaggedActionCountKey, &Totals::flagged},
            {&VLMDatabaseCountsInboxItemCountKey, &Totals::inbox},
            {&VLMDatabaseCountsAvailableInboxItemCountKey, &Totals::inboxAvailable},
            {&VLMDatabaseCountsRemainingInboxItemCountKey, &Totals::inboxRemaining},
        };
        std::vector<const QString*> changed;
        for (const auto& [key, field] : fields)
            if (before.*field != after.*field)
                changed.push_back(key);
        totals_ = before;
        for (const QString* key : changed)
            willChangeValueForKey(*key);
        totals_ = after;
        for (auto it = changed.rbegin(); it != changed.rend(); ++it)
            didChangeValueForKey(**it);
    }
    // Each set's count changes with it.
    const bool dueSoonCount = sets.dueSoonLeft.size() != sets.dueSoonEntered.size();
    const bool overdueCount = sets.overdueLeft.size() != sets.overdueEntered.size();
    if (dueSoonCount)
        willChangeValueForKey(VLMDatabaseCountsDueSoonActionCountKey);
    changeSet(dueSoon_, VLMDatabaseCountsDueSoonActionsKey, platform::KeyValueSetMutationKind::Minus, sets.dueSoonLeft);
    changeSet(dueSoon_, VLMDatabaseCountsDueSoonActionsKey, platform::KeyValueSetMutationKind::Union, sets.dueSoonEntered);
    if (dueSoonCount)
        didChangeValueForKey(VLMDatabaseCountsDueSoonActionCountKey);
    if (overdueCount)
        willChangeValueForKey(VLMDatabaseCountsOverdueActionCountKey);
    changeSet(overdue_, VLMDatabaseCountsOverdueActionsKey, platform::KeyValueSetMutationKind::Minus, sets.overdueLeft);
    changeSet(overdue_, VLMDatabaseCountsOverdueActionsKey, platform::KeyValueSetMutationKind::Union, sets.overdueEntered);
    if (overdueCount)
        didChangeValueForKey(VLMDatabaseCountsOverdueActionCountKey);
    // Posted last, when the totals, both sets and the project counts all hold their new state.
    if (!changedProjects.isEmpty())
        platform::NotificationCenter::defaultCenter().postNotification(
            VLMDatabaseCountsProjectCountsDidChangeNotification, this,
            {{VLMDatabaseCountsProjectsKey, QVariant::fromValue(changedProjects)}});
}

// ---- reading ----

int VLMDatabaseCounts::availableActionCountInProject(const TDOObject* project) const
{
    const VLMProjectInfo* info = projectOf(project);
    // value() answers zeros for a project without an entry and, unlike operator[], does not insert
    // one.
    return info ? projects_.value(info).available : 0;
}

int VLMDatabaseCounts::remainingActionCountInProject(const TDOObject* project) const
{
    const VLMProjectInfo* info = projectOf(project);
    return info ? projects_.value(info).remaining : 0;
}

// Read from the tag itself, not from the records kept here, which is why no instance is needed.
int VLMDatabaseCounts::availableActionCountOfTag(const VLMContext* tag)
{
    return tag && !tag->hasBeenDeletedOrInvalidated() ? tag->availableTaskCount() : 0;
}

int VLMDatabaseCounts::remainingActionCountOfTag(const VLMContext* tag)
{
    return tag && !tag->hasBeenDeletedOrInvalidated() ? tag->remainingTaskCount() : 0;
}

// Every key that publish() announces is answered here, so a new count needs a branch here as well
// as its announcement there. Other keys go to the base class.
QVariant VLMDatabaseCounts::valueForKey(const QString& key) const
{
    if (key == VLMDatabaseCountsAvailableActionCountKey)
        return availableActionCount();
    if (key == VLMDatabaseCountsRemainingActionCountKey)
        return remainingActionCount();
    if (key == VLMDatabaseCountsFlaggedActionCountKey)
        return flaggedActionCount();
    if (key == VLMDatabaseCountsDueSoonActionCountKey)
        return dueSoonActionCount();
    if (key == VLMDatabaseCountsOverdueActionCountKey)
        return overdueActionCount();
    if (key == VLMDatabaseCountsInboxItemCountKey)
        return inboxItemCount();
    if (key == VLMDatabaseCountsAvailableInboxItemCountKey)
        return availableInboxItemCount();
    if (key == VLMDatabaseCountsRemainingInboxItemCountKey)
        return remainingInboxItemCount();
    if (key == VLMDatabaseCountsDueSoonActionsKey)
        return QVariant::fromValue(VLMLiveFetchObjectsValue{dueSoon_});
    if (key == VLMDatabaseCountsOverdueActionsKey)
        return QVariant::fromValue(VLMLiveFetchObjectsValue{overdue_});
    return platform::KeyValueObservable::valueForKey(key);
}
