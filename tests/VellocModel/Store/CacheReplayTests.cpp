// Opening from a cache that later transactions follow: the replay marks what
// those transactions change, and only that (with what the passing of time
// touched) is recomputed; the result must be exactly what a rebuild from
// every transaction computes.
#include "StoreTestSupport.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMDerivedKeys.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"

#include <functional>

using namespace storetest;

namespace {


// The keys whose values differ, with both values, for a readable failure.
std::string differences(const QVariantMap& got, const QVariantMap& expected)
{
    // The keys of both maps are joined before duplicates are dropped, so a key that only one side
    // has is still compared, and a key that both have is reported once.
    QStringList out;
    QStringList keys = got.keys() + expected.keys();
    keys.removeDuplicates();
    for (const QString& k : keys) {
        const QVariant a = got.value(k), b = expected.value(k);
        // A key missing from one map gives an invalid QVariant. Validity is compared first, so a
        // missing key counts as a difference and its side of the message is empty text. Two equal
        // maps give an empty string, which is what the tests compare with.
        if (a.isValid() != b.isValid() || (a.isValid() && a != b))
            out << QStringLiteral("%1: %2 instead of %3").arg(k, a.toString(), b.toString());
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

// Looks through the registered objects of one entity and returns the first with that name, so the
// test data keeps names unique within an entity. The casts are unchecked: T has to be the class
// that the entity creates. A miss records a failure without ending the test and hands nullptr to
// the caller.
template <typename T>
T* named(VLMEditingContext* c, const QString& entity, const QString& name)
{
    for (TDOObject* o : c->registeredObjects(entity))
        if (static_cast<VLMNamedObject*>(o)->name() == name)
            return static_cast<T*>(o);
    ADD_FAILURE() << "no " << entity.toStdString() << " named " << name.toStdString();
    return nullptr;
}

// These three pair each entity name with its class, which keeps the unchecked cast in named()
// right. They search again on each call, so an edit that renames an object has to use the new name
// afterwards.
VLMTask* task(VLMEditingContext* c, const char* name) { return named<VLMTask>(c, VLMTaskEntityName, QString::fromUtf8(name)); }
VLMFolder* folder(VLMEditingContext* c, const char* name) { return named<VLMFolder>(c, VLMFolderEntityName, QString::fromUtf8(name)); }
VLMContext* tag(VLMEditingContext* c, const char* name) { return named<VLMContext>(c, VLMContextEntityName, QString::fromUtf8(name)); }

// The parent may be a project's root action or a group, since both are tasks; a project's actions
// hang below info->task(). The new action is returned so that a date or tag can be set on it in
// the same statement.
VLMTask* action(VLMTask* parent, VLMEditingContext* c, const char* name)
{
    VLMTask* t = VLMTask::createActionInParent(parent, c);
    t->setName(QString::fromUtf8(name));
    return t;
}

// Two folders of projects (sequential, parallel with a group, single actions),
// tags with a child and one on hold, a dropped folder, inbox items, dates that
// make actions deferred, due soon and overdue.
void buildDatabase(VLMEditingContext* c, const QDateTime& t0)
{
    // The edits find these objects by name, so a name changed here has to change in the edits()
    // table too. Dates are set relative to t0, never to the real time, which keeps their distance
    // from the test's clock fixed.
    auto* work = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
    work->setName("Work");
    auto* home = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
    home->setName("Home");
    auto* old = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
    old->setName("Old");
    // Hidden two days before t0, so the folder is already dropped when the cache is written; one
    // edit clears this date to bring it back.
    old->setDateHidden(t0.addDays(-2));
    auto* waiting = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
    waiting->setName("Waiting");
    // On hold from the start, and p1 below carries it, so taking this tag off hold is an edit with
    // an existing action to affect.
    waiting->setStatus(VLMStatusInactive);
    auto* calls = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
    calls->setName("Calls");
    auto* office = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
    office->setName("Office");
    // With Office below Calls, a change to Calls can also concern s3, which carries only Office.
    // One edit moves Office under Waiting to change that chain.
    office->setParent(calls);

    VLMProjectInfo* seq = VLMProjectInfo::addProjectAtEndOfFolder(work, c);
    seq->task()->setName("Sequential");
    seq->setProjectType(VLMProjectTypeSequential);
    action(seq->task(), c, "s1")->addTags({calls});
    action(seq->task(), c, "s2")->setDateDue(t0.addSecs(20 * 3600));
    VLMTask* s3 = action(seq->task(), c, "s3");
    s3->setDateDue(t0.addDays(-1));
    s3->addTags({office});

    VLMProjectInfo* par = VLMProjectInfo::addProjectAtEndOfFolder(work, c);
    par->task()->setName("Parallel");
    // A sequential group inside a parallel project, so that the two kinds of ordering are nested
    // and an edit inside the group has levels above it to reach.
    VLMTask* group = action(par->task(), c, "group");
    group->setSequential(true);
    action(group, c, "g1")->setDateToStart(t0.addSecs(3 * 3600));
    action(group, c, "g2")->setDateDue(t0.addSecs(5 * 3600));
    action(par->task(), c, "p1")->addTags({waiting});
    // Completed before the cache is written, so that the edit that reopens p2 undoes something the
    // cache holds.
    action(par->task(), c, "p2")->complete();
    action(par->task(), c, "p3")->setFlagged(true);

    VLMProjectInfo* single = VLMProjectInfo::addProjectAtEndOfFolder(home, c);
    single->task()->setName("Errands");
    single->setProjectType(VLMProjectTypeSingleActions);
    action(single->task(), c, "e1")->setDateDue(t0.addDays(3));
    // Carries both the child tag and its parent: removing Office still leaves Calls on it.
    action(single->task(), c, "e2")->addTags({calls, office});

    VLMProjectInfo* gone = VLMProjectInfo::addProjectAtEndOfFolder(old, c);
    gone->task()->setName("Gone");
    action(gone->task(), c, "o1")->setDateDue(t0.addSecs(3600));

    // Inbox items belong to no project. i1 is a day overdue and gets moved by one edit; no edit in
    // the table touches i2, so it is there unchanged for the follow-up edit at the end of the
    // replay test.
    VLMTask* inbox = VLMTask::createInboxInEditingContext(c, true);
    inbox->setName("i1");
    inbox->setDateDue(t0.addDays(-1));
    VLMTask::createInboxInEditingContext(c, true)->setName("i2");
}

// One row of the table, applied to a freshly built database of its own, so rows don't build on
// each other. The function returns void because the ASSERT macros used in some rows need that; a
// failed one leaves only that function, not the test that called it.
struct Edit {
    const char* name;
    std::function<void(VLMEditingContext*, const QDateTime&)> apply;
    qint64 secondsLater = 0;   // the clock at the open, from the time of the cache
    bool recomputesAll = false; // a change every action depends on
};

const std::vector<Edit>& edits()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // Rows that give just a name and a function take the defaults: no time passed, and fewer than
    // all actions recomputed.
    static const std::vector<Edit> table = {
        {"defer an action", [](VLMEditingContext* c, const QDateTime& t0) { task(c, "p3")->setDateToStart(t0.addDays(2)); }},
        {"complete the first of a sequence", [](VLMEditingContext* c, const QDateTime&) { task(c, "s1")->complete(); }},
        {"complete a group's last action", [](VLMEditingContext* c, const QDateTime&) {
             // Both are completed, since completing g2 alone would leave g1 open in the group.
             task(c, "g1")->complete();
             task(c, "g2")->complete();
         }},
        {"reopen a completed action", [](VLMEditingContext* c, const QDateTime&) { task(c, "p2")->setDateCompleted(QDateTime()); }},
        {"drop an action", [](VLMEditingContext* c, const QDateTime&) { task(c, "s2")->drop(); }},
        {"move an action to another project",
         [](VLMEditingContext* c, const QDateTime&) { task(c, "s1")->setParent(task(c, "Errands")); }},
        {"move an inbox item into a project", [](VLMEditingContext* c, const QDateTime&) {
             // The move takes two changes, the parent and the inbox flag, and both land in the
             // same transaction. The pointer is fetched once and used for both.
             VLMTask* t = task(c, "i1");
             t->setParent(task(c, "Sequential"));
             t->setInInbox(false);
         }},
        {"tag an action with a tag on hold", [](VLMEditingContext* c, const QDateTime&) { task(c, "s1")->addTags({tag(c, "Waiting")}); }},
        {"untag an action", [](VLMEditingContext* c, const QDateTime&) { task(c, "e2")->removeTags({tag(c, "Office")}); }},
        {"put a tag on hold", [](VLMEditingContext* c, const QDateTime&) { tag(c, "Calls")->setStatus(VLMStatusInactive); }},
        {"take a tag off hold", [](VLMEditingContext* c, const QDateTime&) { tag(c, "Waiting")->setStatus(VLMStatusActive); }},
        {"move a tag under another", [](VLMEditingContext* c, const QDateTime&) { tag(c, "Office")->setParent(tag(c, "Waiting")); }},
        {"rename a folder", [](VLMEditingContext* c, const QDateTime&) { folder(c, "Work")->setName("Job"); }},
        {"drop a folder", [](VLMEditingContext* c, const QDateTime& t0) { folder(c, "Home")->setDateHidden(t0); }},
        {"bring a dropped folder back", [](VLMEditingContext* c, const QDateTime&) { folder(c, "Old")->setDateHidden(QDateTime()); }},
        {"move a project to another folder",
         [](VLMEditingContext* c, const QDateTime&) { task(c, "Parallel")->projectInfo()->setFolder(folder(c, "Home")); }},
        {"put a project on hold", [](VLMEditingContext* c, const QDateTime&) { task(c, "Errands")->projectInfo()->setStatus(VLMStatusInactive); }},
        {"make a project parallel",
         [](VLMEditingContext* c, const QDateTime&) { task(c, "Sequential")->projectInfo()->setProjectType(VLMProjectTypeParallel); }},
        {"delete a project's next action", [](VLMEditingContext* c, const QDateTime&) { ASSERT_TRUE(c->deleteObject(task(c, "s1"))); }},
        {"delete a group", [](VLMEditingContext* c, const QDateTime&) { ASSERT_TRUE(c->deleteObject(task(c, "group"))); }},
        {"delete a project", [](VLMEditingContext* c, const QDateTime&) { ASSERT_TRUE(c->deleteObject(task(c, "Sequential"))); }},
        {"delete a tag", [](VLMEditingContext* c, const QDateTime&) { ASSERT_TRUE(c->deleteObject(tag(c, "Calls"))); }},
        {"delete a folder", [](VLMEditingContext* c, const QDateTime&) { ASSERT_TRUE(c->deleteObject(folder(c, "Work"))); }},
        {"add actions to a project and a group", [](VLMEditingContext* c, const QDateTime& t0) {
             // Here the replay meets actions that the cache doesn't hold at all, one directly in a
             // project and one in a nested group under a tag on hold.
             action(task(c, "Sequential"), c, "s0")->setDateDue(t0.addSecs(3600));
             VLMTask* n = action(task(c, "group"), c, "g3");
             n->addTags({tag(c, "Waiting")});
         }},
        {"add a project with actions", [](VLMEditingContext* c, const QDateTime& t0) {
             // New objects that refer to cached ones: the project goes into the existing folder
             // Home and n2 takes the existing tag Calls.
             VLMProjectInfo* p = VLMProjectInfo::addProjectAtEndOfFolder(folder(c, "Home"), c);
             p->task()->setName("New");
             action(p->task(), c, "n1")->setDateDue(t0.addSecs(7200));
             action(p->task(), c, "n2")->addTags({tag(c, "Calls")});
         }},
        {"add a tag and tag actions with it", [](VLMEditingContext* c, const QDateTime&) {
             // The new tag sits below a cached one and goes on actions of two projects, e1 in
             // Errands and s3 in Sequential, so a single transaction reaches into both.
             auto* t = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
             t->setName("Errand");
             t->setParent(tag(c, "Calls"));
             task(c, "e1")->addTags({t});
             task(c, "s3")->addTags({t});
         }},
        {"flag a group", [](VLMEditingContext* c, const QDateTime&) { task(c, "group")->setFlagged(true); }},
        {"an edit, and time has passed", [](VLMEditingContext* c, const QDateTime& t0) { task(c, "e2")->setDateDue(t0.addDays(1)); },
         4 * 3600},
        {"several edits in one transaction", [](VLMEditingContext* c, const QDateTime& t0) {
             // The changes overlap on purpose: g2 leaves its group for Errands, whose folder Home
             // is renamed in the same transaction, while the group it left gains g4. g4's start
             // date is a day before t0, so it has already passed.
             task(c, "s1")->complete();
             task(c, "g2")->setParent(task(c, "Errands"));
             tag(c, "Waiting")->setStatus(VLMStatusActive);
             folder(c, "Home")->setName("House");
             ASSERT_TRUE(c->deleteObject(task(c, "p3")));
             action(task(c, "group"), c, "g4")->setDateToStart(t0.addDays(-1));
         }},
        {"shorten the due-soon interval",
         [](VLMEditingContext* c, const QDateTime&) { c->settingWrapper()->setObjectForKey(qint64(86400), VLMSettingDueSoonInterval); },
         0, true},
    };
    return table;
}

} // namespace

TEST(CacheReplay, LaterTransactionsGiveTheDerivedValuesOfARebuild)
{
    // Each row runs the same course: build and cache, edit behind the cache's back, open from the
    // cache, compare with a rebuild, then edit once more and compare again.
    for (const Edit& edit : edits()) {
        SCOPED_TRACE(edit.name);
        Package pkg;
        // Kept as a copy because pkg.clock.now is moved further down, while the dates in the data
        // and in the edits stay relative to this moment.
        const QDateTime t0 = pkg.clock.now;
        {
            auto store = pkg.create();
            buildDatabase(store->editingContext(), t0);
            ASSERT_TRUE(store->saveTransaction(nullptr));
            store->documentClosed(); // writes the cache
        }
        // Declared outside the block because the store it is counted from is gone by the time the
        // number is compared.
        size_t taskCount = 0;
        {
            // Saved after the cache was written; closing without documentClosed keeps the old cache.
            auto store = pkg.open(true);
            ASSERT_TRUE(store);
            VLMEditingContext* c = store->editingContext();
            edit.apply(c, t0);
            // Pending changes are worked through before the save and the count, so that both see
            // the finished edit.
            c->processPendingChanges();
            ASSERT_TRUE(store->saveTransaction(nullptr));
            // Counted after the edit, so it matches the database that is opened next: the row that
            // adds s0 and g3, for instance, has two tasks more than buildDatabase made.
            taskCount = c->registeredObjectCount(VLMTaskEntityName);
        }
        // Moved only once the editing store is gone, so the open is what notices the time. With 4
        // * 3600 the open happens at t0 plus 4 hours: g1's start at 3 hours has passed though no
        // transaction changed it, while g2's due date at 5 hours is still ahead.
        pkg.clock.now = t0.addSecs(edit.secondsLater);
        VLMDataStoreAttachStatus status;
        auto cached = pkg.open(true, nullptr, &status);
        ASSERT_TRUE(cached);
        // Without this check, an open that fell back to a full rebuild would agree with the other
        // rebuild and the comparison would prove nothing about the replay.
        EXPECT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
        // Read right after the open, so the number stands for the open and not for the i2 edit
        // further down.
        const size_t recomputed = cached->editingContext()->lastRecomputedTaskCount();
        // The reference: opened without the cache, from the transactions alone, and read-only
        // because the cached store still has the package open for writing.
        auto cold = pkg.openReadOnly(false);
        ASSERT_TRUE(cold);
        EXPECT_EQ(differences(allDerivedValues(cached->editingContext()), allDerivedValues(cold->editingContext())), "");
        // Compared on its own, because values that agree at this moment wouldn't reveal a wrong
        // boundary.
        EXPECT_EQ(cached->editingContext()->nextTimeBoundary(), cold->editingContext()->nextTimeBoundary());
        // For ordinary edits this only demands that some task was spared; the next test pins an
        // exact number. A changed setting must recompute every task, neither more nor fewer.
        if (edit.recomputesAll)
            EXPECT_EQ(recomputed, taskCount);
        else
            EXPECT_LT(recomputed, taskCount);

        // And the incremental path goes on from there: a later edit agrees with a rebuild too.
        task(cached->editingContext(), "i2")->setDateDue(t0.addSecs(edit.secondsLater + 3600));
        // Brings the derived values up to date with the i2 edit before they are compared below.
        cached->editingContext()->processPendingChanges();
        ASSERT_TRUE(cached->saveTransaction(nullptr));
        // The earlier rebuild was read before this save, so a new one is needed to include the i2
        // edit.
        auto again = pkg.openReadOnly(false);
        ASSERT_TRUE(again);
        EXPECT_EQ(differences(allDerivedValues(cached->editingContext()), allDerivedValues(again->editingContext())), "");
    }
}

// Only what an edit touches is recomputed at the open: one action's edit in a
// database of many projects recomputes that project's actions, not the rest.
TEST(CacheReplay, AnEditInOneProjectRecomputesThatProjectOnly)
{
    Package pkg;
    const QDateTime t0 = pkg.clock.now;
    {
        auto store = pkg.create();
        VLMEditingContext* c = store->editingContext();
        auto* f = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
        f->setName("F");
        // Forty projects of one root action and ten actions make 440 tasks, so recomputing a
        // single project stands out clearly from recomputing everything.
        for (int p = 0; p < 40; ++p) {
            VLMProjectInfo* info = VLMProjectInfo::addProjectAtEndOfFolder(f, c);
            info->task()->setName(QStringLiteral("P%1").arg(p));
            for (int a = 0; a < 10; ++a)
                VLMTask::createActionInParent(info->task(), c)->setName(QStringLiteral("P%1 a%2").arg(p).arg(a));
        }
        ASSERT_TRUE(store->saveTransaction(nullptr));
        // Writes the cache. The next block saves but skips this call, which leaves its transaction
        // for the replay.
        store->documentClosed();
    }
    {
        auto store = pkg.open(true);
        // Names are matched whole, so "P7" finds the project's root action and not "P7 a3". Dating
        // the root makes the edit concern all the actions below it.
        named<VLMTask>(store->editingContext(), VLMTaskEntityName, "P7")->setDateDue(t0.addDays(1));
        ASSERT_TRUE(store->saveTransaction(nullptr));
    }
    auto cached = pkg.open(true);
    ASSERT_TRUE(cached);
    // The project's root action and its ten actions.
    EXPECT_EQ(cached->editingContext()->lastRecomputedTaskCount(), 11u);
    auto cold = pkg.openReadOnly(false);
    EXPECT_EQ(differences(allDerivedValues(cached->editingContext()), allDerivedValues(cold->editingContext())), "");
    // This action has no due date of its own, so being due soon can only come from the date set on
    // its project. It shows that the recomputed values are right, not merely few.
    EXPECT_TRUE(named<VLMTask>(cached->editingContext(), VLMTaskEntityName, "P7 a3")->isDueSoon());
}

// A loader fills every object before checking references, so the walk up from
// a new parent may meet a loop above the object (a damaged file): the check
// must end there and refuse, not walk forever.
TEST(CacheReplay, AParentLoopAboveAnObjectIsRefusedNotWalkedForever)
{
    // A bare context without a store is enough, since the test makes the loader's calls itself.
    VLMEditingContext context;
    context.beginLoading();
    const TDOEntity* entity = context.entityForName(VLMTaskEntityName);
    TDOObject* a = context.loadNewObject(entity, "a");
    TDOObject* b = context.loadNewObject(entity, "b");
    TDOObject* c = context.loadNewObject(entity, "c");
    ASSERT_TRUE(a && b && c);
    // a and b are each other's parent; c hangs below a.
    ASSERT_TRUE(context.appendLoadedValue(a, VLMTask::ParentIndex, TDOObject::referenceVariant(b), false));
    // Both appends succeed although together they close the loop a, b, a. That puts the damage in
    // place before any reference is validated.
    ASSERT_TRUE(context.appendLoadedValue(b, VLMTask::ParentIndex, TDOObject::referenceVariant(a), false));
    // The walk up from a goes b, a, b and so on without ever meeting c, so a check that only
    // looked for c would not end.
    EXPECT_FALSE(context.validateLoadedValue(c, VLMTask::ParentIndex, TDOObject::referenceVariant(a)));
    // The simpler case: the walk from b comes straight back to a, the object being checked.
    EXPECT_FALSE(context.validateLoadedValue(a, VLMTask::ParentIndex, TDOObject::referenceVariant(b)));
    // A plain chain is fine.
    TDOObject* d = context.loadNewObject(entity, "d");
    // The refused parent of c was only validated, not appended, so c still has none and the walk
    // from it ends at once.
    EXPECT_TRUE(context.validateLoadedValue(d, VLMTask::ParentIndex, TDOObject::referenceVariant(c)));
}
