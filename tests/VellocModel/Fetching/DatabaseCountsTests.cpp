// The database's counts (VLMDatabaseCounts), kept up change by change: after
// every step of long random edit sequences (undo and redo of them, and time
// passing) they equal a count made afresh with the model's predicates over
// every action; the cases where what counts is subtle; what observers hear;
// and the store's caches' counts after opening (with and without the cache,
// with a later transaction) and through a reset.
#include "FetchingTestSupport.h"
#include "RandomEditsTestSupport.h"
#include "StoreTestSupport.h"

#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMDatabaseCounts.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Forecast/VLMForecastCoordinator.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/TesselDataObjects/TDOFetchRequest.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace fetchtest;
using randomedits::label;
using randomedits::RandomEdits;

namespace {

// ---- the count afresh: the predicates over every action ----

struct Counted {
    int available = 0, remaining = 0, flagged = 0, dueSoon = 0, overdue = 0;
    int inbox = 0, inboxAvailable = 0, inboxRemaining = 0;
    std::map<QString, std::pair<int, int>> projects; // "name id" → (available, remaining), every live project
    std::map<QString, std::pair<int, int>> tags;     // "name id" → (available, remaining), every live tag
    QStringList dueSoonActions, overdueActions;       // "name id", sorted
    bool operator==(const Counted&) const = default;
};

QStringList labels(const TDOObjectSet& objects)
{
    QStringList out;
    for (const TDOObject* o : objects)
        out << label(o);
    out.sort();
    return out;
}

std::string describe(const Counted& c)
{
    QString s = QStringLiteral("available %1, remaining %2, flagged %3, due soon %4, overdue %5, inbox %6 (%7 available, %8 remaining)\n")
                    .arg(c.available).arg(c.remaining).arg(c.flagged).arg(c.dueSoon).arg(c.overdue)
                    .arg(c.inbox).arg(c.inboxAvailable).arg(c.inboxRemaining);
    for (const auto& [name, counts] : c.projects)
        s += QStringLiteral("  project %1: %2 available, %3 remaining\n").arg(name).arg(counts.first).arg(counts.second);
    for (const auto& [name, counts] : c.tags)
        s += QStringLiteral("  tag %1: %2 available, %3 remaining\n").arg(name).arg(counts.first).arg(counts.second);
    s += QStringLiteral("  due soon: ") + c.dueSoonActions.join(QStringLiteral(", ")) + QLatin1Char('\n');
    s += QStringLiteral("  overdue: ") + c.overdueActions.join(QStringLiteral(", ")) + QLatin1Char('\n');
    return s.toStdString();
}

int countMatching(const VLMEditingContext& context, const TDOPredicatePtr& predicate, TDOObjectSet* members = nullptr)
{
    const std::vector<TDOObject*> found = context.executeFetchRequest({VLMTaskEntityName, predicate, {}, QStringLiteral("test recount")});
    if (members)
        *members = TDOObjectSet(found.begin(), found.end());
    return int(found.size());
}

// Written with the predicates the views filter by, read by key path: none of
// the counts' own code is used.
Counted countAfresh(const VLMEditingContext& context)
{
    const TDOPredicatePtr action = TDOKeyPathIsNilPredicate(VLMTaskProjectInfo);
    const TDOPredicatePtr available = TDOAndPredicateFromPredicates({effectiveAvailableTaskFilterPredicate(), action});
    const TDOPredicatePtr remaining = TDOAndPredicateFromPredicates({effectiveRemainingTaskFilterPredicate(), action});
    const TDOPredicatePtr inbox = VLMTaskInInboxPredicate();
    Counted c;
    c.available = countMatching(context, available);
    c.remaining = countMatching(context, remaining);
    c.flagged = countMatching(context, VLMTaskFlaggedRemainingActionPredicate());
    TDOObjectSet dueSoon, overdue;
    c.dueSoon = countMatching(context, TDOAndPredicateFromPredicates({TDOKeyPathTruePredicate(VLMTaskDueSoon), remaining}), &dueSoon);
    c.overdue = countMatching(context, TDOAndPredicateFromPredicates({TDOKeyPathTruePredicate(VLMTaskOverdue), remaining}), &overdue);
    c.dueSoonActions = labels(dueSoon);
    c.overdueActions = labels(overdue);
    c.inbox = countMatching(context, inbox);
    c.inboxAvailable = countMatching(context, TDOAndPredicateFromPredicates({inbox, available}));
    c.inboxRemaining = countMatching(context, TDOAndPredicateFromPredicates({inbox, remaining}));
    for (TDOObject* p : context.registeredObjects(VLMProjectInfoEntityName)) {
        const TDOPredicatePtr inProject = VLMPerspectiveTaskInProjectsPredicate({p->persistentIdentifier()}, &context);
        c.projects[label(p)] = {countMatching(context, TDOAndPredicateFromPredicates({inProject, available})),
                                countMatching(context, TDOAndPredicateFromPredicates({inProject, remaining}))};
    }
    for (TDOObject* o : context.registeredObjects(VLMContextEntityName)) {
        auto* tag = static_cast<VLMContext*>(o);
        // The tag's own actions, whatever they are (a project by its root action).
        const TDOPredicatePtr carries = TDOPredicateWithBlock(QStringLiteral("carries the tag"), {VLMTaskOrderedTags},
                                                              [tag](const TDOObject* t) {
                                                                  const auto tags = static_cast<const VLMTask*>(t)->orderedTags();
                                                                  return std::find(tags.begin(), tags.end(), tag) != tags.end();
                                                              });
        c.tags[label(tag)] = {countMatching(context, TDOAndPredicateFromPredicates({carries, effectiveAvailableTaskFilterPredicate()})),
                              countMatching(context, TDOAndPredicateFromPredicates({carries, effectiveRemainingTaskFilterPredicate()}))};
    }
    return c;
}

// What the counts answer, in the same form.
Counted countsOf(const VLMDatabaseCounts& counts, const VLMEditingContext& context)
{
    Counted c;
    c.available = counts.availableActionCount();
    c.remaining = counts.remainingActionCount();
    c.flagged = counts.flaggedActionCount();
    c.dueSoon = counts.dueSoonActionCount();
    c.overdue = counts.overdueActionCount();
    c.inbox = counts.inboxItemCount();
    c.inboxAvailable = counts.availableInboxItemCount();
    c.inboxRemaining = counts.remainingInboxItemCount();
    c.dueSoonActions = labels(counts.dueSoonActions());
    c.overdueActions = labels(counts.overdueActions());
    for (TDOObject* p : context.registeredObjects(VLMProjectInfoEntityName)) {
        c.projects[label(p)] = {counts.availableActionCountInProject(p), counts.remainingActionCountInProject(p)};
        // Either object of the project stands for it.
        const VLMTask* root = static_cast<VLMProjectInfo*>(p)->task();
        EXPECT_EQ(counts.availableActionCountInProject(root), counts.availableActionCountInProject(p));
        EXPECT_EQ(counts.remainingActionCountInProject(root), counts.remainingActionCountInProject(p));
    }
    for (TDOObject* o : context.registeredObjects(VLMContextEntityName)) {
        auto* tag = static_cast<VLMContext*>(o);
        c.tags[label(tag)] = {VLMDatabaseCounts::availableActionCountOfTag(tag), VLMDatabaseCounts::remainingActionCountOfTag(tag)};
    }
    return c;
}

// Holds the counts to the count afresh; nothing is kept for projects without counts (deleted ones included).
void expectCountsRight(const VLMDatabaseCounts& counts, const VLMEditingContext& context, const std::string& when)
{
    const Counted expected = countAfresh(context);
    const Counted actual = countsOf(counts, context);
    EXPECT_TRUE(actual == expected) << when << "\nexpected:\n" << describe(expected) << "counted:\n" << describe(actual);
    qsizetype projectsWithCounts = 0;
    for (const auto& [name, pair] : expected.projects)
        projectsWithCounts += (pair.first || pair.second) ? 1 : 0;
    EXPECT_EQ(counts.projectsWithCountsCount(), projectsWithCounts) << when;
}

TEST(DatabaseCounts, AgreeWithACountAfreshAfterEveryStepOfRandomEditsUndoRedoAndTimePassing)
{
    RandomEdits d;
    VLMDatabaseCounts counts(&d.context);
    // The forecast's sets are the same: two incremental roads, one answer.
    VLMForecastCoordinator forecast(&d.context);
    expectCountsRight(counts, d.context, "at first");

    int undone = 0, redone = 0, timeSteps = 0;
    auto check = [&](int i) {
        const std::string when = "after step " + std::to_string(i) + ": " + d.log.back();
        expectCountsRight(counts, d.context, when);
        EXPECT_EQ(labels(counts.dueSoonActions()), labels(forecast.dueSoonItems())) << when;
        EXPECT_EQ(labels(counts.overdueActions()), labels(forecast.overdueItems())) << when;
    };
    for (int i = 0; i < 500 && !testing::Test::HasFailure(); ++i) { // the first step that goes wrong is the one to read
        const int what = d.below(100);
        if (what < 60) {
            d.edit();
            check(i);
        } else if (what < 90) {
            // Undo a few steps, then often redo them: both roads run over every kind of edit.
            const bool andRedo = what >= 75;
            int n = 1 + d.below(4);
            for (int k = 0; k < n && d.undo.canUndo() && !testing::Test::HasFailure(); ++k, ++undone) {
                d.log.push_back("undo");
                d.undo.undo();
                d.settle();
                check(i);
            }
            for (int k = 0; andRedo && k < n && d.undo.canRedo() && !testing::Test::HasFailure(); ++k, ++redone) {
                d.log.push_back("redo");
                d.undo.redo();
                d.settle();
                check(i);
            }
        } else {
            d.passTime();
            ++timeSteps;
            check(i);
        }
    }
    // The sequence went through every road, and the database stayed of a size that shows them.
    EXPECT_GT(undone, 200);
    EXPECT_GT(redone, 100);
    EXPECT_GT(timeSteps, 30);
    EXPECT_GT(counts.remainingActionCount(), 10);
    EXPECT_GT(counts.projectsWithCountsCount(), 2);
}

// ---- what counts, where it is subtle ----

struct SmallDatabase : modeltest::Fixture {
    VLMDatabaseCounts counts{&context};
};

TEST(DatabaseCounts, CountOnlyWhatTheProjectsAndActionsStatesLetThrough)
{
    SmallDatabase d;
    VLMProjectInfo *onHold = nullptr, *done = nullptr, *open = nullptr;
    VLMTask *held = nullptr, *deferred = nullptr, *doneChild = nullptr, *group = nullptr, *inGroup = nullptr, *assigned = nullptr;
    VLMContext* waiting = nullptr;
    VLMTask* waitingAction = nullptr;
    d.step([&] {
        onHold = d.project(QStringLiteral("On hold"));
        held = d.action(QStringLiteral("Held"), onHold->task());
        onHold->setStatus(VLMStatusInactive);
        done = d.project(QStringLiteral("Done"));
        doneChild = d.action(QStringLiteral("Never completed itself"), done->task());
        done->setStatus(VLMStatusDone);
        open = d.project(QStringLiteral("Open"));
        deferred = d.action(QStringLiteral("Deferred"), open->task());
        deferred->setDateToStart(d.clock.now.addDays(2));
        group = d.action(QStringLiteral("Group"), open->task());
        inGroup = d.action(QStringLiteral("In group"), group);
        waiting = d.tag(QStringLiteral("Waiting"));
        waiting->setStatus(VLMStatusInactive);
        waitingAction = d.action(QStringLiteral("Waiting for a call"), open->task());
        waitingAction->addTags({waiting});
        assigned = d.inbox(QStringLiteral("Assigned, not filed"));
        assigned->setAssignedProjectTask(open->task());
    });
    expectCountsRight(d.counts, d.context, "the states");

    // On hold: remaining, never available.
    EXPECT_EQ(d.counts.remainingActionCountInProject(onHold), 1);
    EXPECT_EQ(d.counts.availableActionCountInProject(onHold), 0);
    // A done project's actions are done with it, though they were never completed themselves.
    EXPECT_FALSE(doneChild->isCompleted());
    EXPECT_EQ(d.counts.remainingActionCountInProject(done), 0);
    EXPECT_EQ(d.counts.remainingActionCountInProject(done->task()), 0);
    // Open: the deferred action and the one waiting on an on-hold tag remain but are not
    // available; the group counts as an action beside the action in it; the assigned inbox item is the inbox's.
    EXPECT_EQ(d.counts.remainingActionCountInProject(open), 4);
    EXPECT_EQ(d.counts.availableActionCountInProject(open), 2);
    EXPECT_EQ(d.counts.inboxItemCount(), 1);
    EXPECT_EQ(d.counts.availableInboxItemCount(), 1);
    // Database-wide: no project is one of the actions.
    EXPECT_EQ(d.counts.remainingActionCount(), 1 + 4 + 1);
    EXPECT_EQ(d.counts.availableActionCount(), 2 + 1);
    EXPECT_EQ(VLMDatabaseCounts::remainingActionCountOfTag(waiting), 1);
    EXPECT_EQ(VLMDatabaseCounts::availableActionCountOfTag(waiting), 0);

    // The defer date passes: available from then on, with nothing edited.
    d.clock.now = d.clock.now.addDays(3);
    d.context.noteTimeChanged();
    EXPECT_EQ(d.counts.availableActionCountInProject(open), 3);
    // The project taken off hold, the done one reopened: their actions count again.
    d.step([&] {
        onHold->setStatus(VLMStatusActive);
        done->setStatus(VLMStatusActive);
    });
    EXPECT_EQ(d.counts.availableActionCountInProject(onHold), 1);
    EXPECT_EQ(d.counts.remainingActionCountInProject(done), 1);
    // Completing the group's only action leaves the group itself remaining and available.
    d.step([&] { inGroup->complete(); });
    EXPECT_TRUE(group->isAvailable());
    EXPECT_EQ(d.counts.remainingActionCountInProject(open), 3);
    (void)held;
    (void)deferred;
    expectCountsRight(d.counts, d.context, "after the changes");
}

TEST(DatabaseCounts, TakeEverythingBelowAnActionThatMovesOrBecomesAProjectAlong)
{
    SmallDatabase d;
    VLMProjectInfo *a = nullptr, *b = nullptr;
    VLMTask* group = nullptr;
    d.step([&] {
        a = d.project(QStringLiteral("A"));
        b = d.project(QStringLiteral("B"));
        group = d.action(QStringLiteral("Group"), a->task());
        d.action(QStringLiteral("One"), group);
        d.action(QStringLiteral("Two"), d.action(QStringLiteral("Inner group"), group));
        d.action(QStringLiteral("Done"), group)->complete();
    });
    EXPECT_EQ(d.counts.remainingActionCountInProject(a), 4);
    // Only the group's parent changes; the actions in it are taken along.
    d.step([&] { group->moveToContainer(b->task(), VLMTaskEntityName); });
    EXPECT_EQ(d.counts.remainingActionCountInProject(a), 0);
    EXPECT_EQ(d.counts.remainingActionCountInProject(b), 4);
    EXPECT_EQ(d.counts.availableActionCountInProject(b), 4);
    expectCountsRight(d.counts, d.context, "moved");
    // The group becomes a project of its own: its actions are its, and it is no longer an action.
    VLMProjectInfo* made = nullptr;
    d.step([&] { made = group->becomeProjectInFolder(nullptr, 0, {}); });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(d.counts.remainingActionCountInProject(b), 0);
    EXPECT_EQ(d.counts.remainingActionCountInProject(made), 3);
    EXPECT_EQ(d.counts.remainingActionCount(), 3);
    expectCountsRight(d.counts, d.context, "converted");
    // Undone step by step, everything goes back.
    d.undo.undo();
    d.settle();
    EXPECT_EQ(d.counts.remainingActionCountInProject(b), 4);
    EXPECT_EQ(d.counts.remainingActionCountInProject(made), 0);
    d.undo.undo();
    d.settle();
    EXPECT_EQ(d.counts.remainingActionCountInProject(a), 4);
    expectCountsRight(d.counts, d.context, "undone");
}

TEST(DatabaseCounts, FollowTheDueSoonBoundaryAsTimePasses)
{
    SmallDatabase d;
    VLMProjectInfo* project = nullptr;
    VLMTask* dueInFourDays = nullptr;
    d.step([&] {
        project = d.project(QStringLiteral("Trip"));
        dueInFourDays = d.action(QStringLiteral("Pack"), project->task());
        dueInFourDays->setDateDue(d.clock.now.addDays(4));
    });
    EXPECT_EQ(d.counts.dueSoonActionCount(), 0);
    // The derived values' next boundary is where the action becomes due soon; just before it nothing changed.
    const QDateTime boundary = d.context.nextTimeBoundary();
    ASSERT_TRUE(boundary.isValid());
    ASSERT_LT(boundary, dueInFourDays->dateDue());
    d.clock.now = boundary.addSecs(-1);
    d.context.noteTimeChanged();
    EXPECT_EQ(d.counts.dueSoonActionCount(), 0);
    // Reaching it: due soon, then (past its date) overdue, without an edit.
    d.clock.now = boundary;
    d.context.noteTimeChanged();
    EXPECT_EQ(d.counts.dueSoonActionCount(), 1);
    EXPECT_TRUE(d.counts.dueSoonActions().contains(dueInFourDays));
    d.clock.now = dueInFourDays->dateDue().addSecs(60);
    d.context.noteTimeChanged();
    EXPECT_EQ(d.counts.dueSoonActionCount(), 0);
    EXPECT_EQ(d.counts.overdueActionCount(), 1);
    EXPECT_TRUE(d.counts.overdueActions().contains(dueInFourDays));
    expectCountsRight(d.counts, d.context, "overdue");
}

// ---- what observers hear ----

TEST(DatabaseCounts, AnnounceEachChangedCountOnceTheSetsAsMutationsAndTheProjectsTheyChanged)
{
    SmallDatabase d;
    VLMProjectInfo *a = nullptr, *b = nullptr;
    VLMTask* moving = nullptr;
    d.step([&] {
        a = d.project(QStringLiteral("A"));
        b = d.project(QStringLiteral("B"));
        moving = d.action(QStringLiteral("Moving"), a->task());
        d.action(QStringLiteral("Staying"), a->task());
    });
    QStringList heard;
    std::vector<platform::ObservationToken> tokens;
    for (const QString& key : {VLMDatabaseCountsAvailableActionCountKey, VLMDatabaseCountsRemainingActionCountKey,
                               VLMDatabaseCountsOverdueActionCountKey, VLMDatabaseCountsFlaggedActionCountKey}) {
        tokens.push_back(d.counts.addObserver(key, platform::KeyValueObservingOptionOld | platform::KeyValueObservingOptionNew,
                                              [&heard, key](const platform::KeyValueChange& change) {
                                                  heard << QStringLiteral("%1 %2→%3").arg(key).arg(change.oldValue.toInt()).arg(change.newValue.toInt());
                                              }));
    }
    QStringList overdueEntered, overdueLeft;
    tokens.push_back(d.counts.addObserver(VLMDatabaseCountsOverdueActionsKey, platform::KeyValueObservingOptionNew,
                                          [&](const platform::KeyValueChange& change) {
                                              QStringList& into = change.kind == platform::KeyValueChangeKind::Insertion ? overdueEntered : overdueLeft;
                                              into << sortedNames(change.changedObjects);
                                          }));
    std::vector<QStringList> projectsHeard;
    tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        VLMDatabaseCountsProjectCountsDidChangeNotification, &d.counts, [&](const platform::Notification& n) {
            projectsHeard.push_back(sortedNames(TDOObjectSetFromUserInfo(n.userInfo, VLMDatabaseCountsProjectsKey)));
        }));

    // A rename changes no count: nothing is heard.
    d.step([&] { moving->setName(QStringLiteral("Moved")); });
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(projectsHeard.empty());
    // A move between projects changes no database-wide count, only the two projects'.
    d.step([&] { moving->moveToContainer(b->task(), VLMTaskEntityName); });
    EXPECT_TRUE(heard.isEmpty());
    ASSERT_EQ(projectsHeard.size(), 1u);
    EXPECT_EQ(projectsHeard[0], names({"A", "B"}));
    EXPECT_EQ(d.counts.remainingActionCountInProject(b), 1);
    // Flagged and past due at once: each count once, with its values, and the action entering the set.
    d.step([&] {
        moving->setFlagged(true);
        moving->setDateDue(d.clock.now.addDays(-1));
    });
    EXPECT_EQ(heard, QStringList({QStringLiteral("flaggedActionCount 0→1"), QStringLiteral("overdueActionCount 0→1")}));
    EXPECT_EQ(overdueEntered, names({"Moved"}));
    heard.clear();
    // Completing it: it leaves the set; every count it was in goes down once.
    d.step([&] { moving->complete(); });
    heard.sort();
    EXPECT_EQ(heard, QStringList({QStringLiteral("availableActionCount 2→1"), QStringLiteral("flaggedActionCount 1→0"),
                                  QStringLiteral("overdueActionCount 1→0"), QStringLiteral("remainingActionCount 2→1")}));
    EXPECT_EQ(overdueLeft, names({"Moved"}));
    EXPECT_EQ(d.counts.valueForKey(VLMDatabaseCountsRemainingActionCountKey).toInt(), 1);
    EXPECT_TRUE(d.counts.valueForKey(VLMDatabaseCountsOverdueActionsKey).value<VLMLiveFetchObjectsValue>().objects.isEmpty());
}

// ---- the store's caches ----

struct StoreCounts {
    storetest::Package package;
    platform::UndoManager undo;
    std::unique_ptr<VLMXMLDataStore> store = package.create();

    StoreCounts() { attachUndo(); }
    void attachUndo()
    {
        undo.setGroupsByEvent(false);
        store->setUndoManager(&undo);
    }
    VLMEditingContext* context() { return store->editingContext(); }
    template <typename F>
    void step(F&& edit)
    {
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
        context()->processPendingChanges();
        platform::Error error;
        ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
    }
    // Closing as the document does writes the cache; without it the old cache stays.
    void reopen(bool usingCache, bool writingCache = true)
    {
        if (writingCache)
            store->documentClosed();
        store.reset();
        VLMDataStoreAttachStatus status;
        store = package.open(usingCache, nullptr, &status);
        ASSERT_TRUE(store);
        EXPECT_EQ(status, usingCache ? VLMDataStoreAttachStatus::OpenedFromCache : VLMDataStoreAttachStatus::RebuiltFromTransactions);
        attachUndo();
    }
};

TEST(DatabaseCounts, TheStoresCachesKeepOneMadeOnFirstUseRightAfterOpeningAndThroughAReset)
{
    StoreCounts d;
    Objects o;
    d.step([&] { o = buildDatabase(*d.context(), d.package.clock.now); });
    VLMDataStoreCaches* caches = VLMDataStoreCaches::forDataStore(d.store.get());
    ASSERT_NE(caches, nullptr);
    VLMDatabaseCounts* counts = caches->databaseCounts();
    EXPECT_EQ(caches->databaseCounts(), counts);
    EXPECT_EQ(counts->editingContext(), d.context());
    expectCountsRight(*counts, *d.context(), "made on first use");
    // The fetching database: Draft (first of sequential Launch), Taxes, Groceries and the two inbox items.
    EXPECT_EQ(counts->availableActionCount(), 5);
    EXPECT_EQ(counts->flaggedActionCount(), caches->flaggedActionsFetch()->count());
    EXPECT_EQ(counts->inboxItemCount(), caches->inboxTasksFetch()->count());
    EXPECT_EQ(counts->dueSoonActionCount(), 2); // Email and Taxes, due tomorrow

    // Opened again, from the transactions and from the cache: the same counts.
    const Counted before = countAfresh(*d.context());
    const QString taxesIdentifier = o.taxes->persistentIdentifier();
    for (bool usingCache : {false, true}) {
        d.reopen(usingCache);
        VLMDatabaseCounts* reopened = VLMDataStoreCaches::forDataStore(d.store.get())->databaseCounts();
        EXPECT_TRUE(countsOf(*reopened, *d.context()) == before) << "cache " << usingCache;
        expectCountsRight(*reopened, *d.context(), usingCache ? "opened from the cache" : "opened from the transactions");
    }
    VLMTask* taxes = d.context()->taskWithPrimaryKey(taxesIdentifier);
    ASSERT_NE(taxes, nullptr);
    d.step([&] { taxes->complete(); });
    d.reopen(true, /*writingCache*/ false); // the cache and one transaction after it
    counts = VLMDataStoreCaches::forDataStore(d.store.get())->databaseCounts();
    expectCountsRight(*counts, *d.context(), "a transaction after the cache");
    EXPECT_EQ(counts->dueSoonActionCount(), 1);

    // A reset takes everything out, announced while the objects are still valid.
    int dueSoonLeftValid = 0;
    auto token = counts->addObserver(VLMDatabaseCountsDueSoonActionsKey, platform::KeyValueObservingOptionPrior,
                                     [&](const platform::KeyValueChange& change) {
                                         if (change.isPrior)
                                             for (const QVariant& v : change.changedObjects)
                                                 dueSoonLeftValid += TDOObject::objectFromVariant(v)->hasBeenDeletedOrInvalidated() ? 0 : 1;
                                     });
    d.context()->reset();
    EXPECT_EQ(dueSoonLeftValid, 1); // Email
    EXPECT_EQ(counts->remainingActionCount(), 0);
    EXPECT_EQ(counts->inboxItemCount(), 0);
    EXPECT_EQ(counts->projectsWithCountsCount(), 0);
    expectCountsRight(*counts, *d.context(), "after the reset");
}

} // namespace
