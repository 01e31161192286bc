// Actions and projects: the project field, conversions, completing and
// dropping, capabilities, content checks, re-dating and reviews.
#include "ModelTestSupport.h"
#include "StoreTestSupport.h"

#include "Platform/NotificationCenter.h"
#include "VellocModel/Objects/VLMAlarm.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Records what observers of one key of one object hear.
struct KeyRecorder {
    // With the prior option on, one change is reported twice, once before it happens and once
    // after. The two counters keep these apart, so a test that finds 1 in both knows that the pair
    // was sent exactly once.
    int priors = 0;
    int changes = 0;
    // Keeps the value from the latest completed change. It starts as an empty QVariant, which is
    // also how a cleared reference is reported, so tests that expect an empty value first make the
    // key report an object.
    QVariant lastNew;
    platform::ObservationToken token;
    // The callback captures this, so a recorder has to stay at the same address for as long as it
    // is registered. The tests therefore build it in place as a local and never copy it.
    KeyRecorder(platform::KeyValueObservable* object, const QString& key)
    {
        token = object->addObserver(key, platform::KeyValueObservingOptionNew | platform::KeyValueObservingOptionPrior,
                                    [this](const platform::KeyValueChange& c) {
                                        // A prior notification arrives before the change, so it is
                                        // counted but must not touch lastNew.
                                        if (c.isPrior) {
                                            ++priors;
                                        } else {
                                            ++changes;
                                            lastNew = c.newValue;
                                        }
                                    });
    }
};

// Turns what a key returns into a pointer, so that it can be compared by identity with the objects
// a test created. The tables below also rely on an empty value coming out as nullptr.
TDOObject* objectAt(const QVariant& v) { return TDOObject::objectFromVariant(v); }

// ---- the project field ----

TEST(TaskProjectField, ContainingProjectWithAndWithoutTheInbox)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* group = f.action("group", p->task());
    VLMTask* nested = f.action("nested", group);
    VLMTask* loose = f.inbox("loose");
    VLMTask* assigned = f.inbox("assigned");
    // Fatal on failure, because the last row of the table only makes sense once this inbox item
    // has its project.
    ASSERT_TRUE(assigned->setAssignedProjectTask(p->task()));
    f.settle();

    struct Case {
        const char* name;
        VLMTask* task;
        // The two expected columns differ in one row only, the inbox item assigned to P: it has a
        // project when the inbox is ignored and none when the inbox is respected.
        VLMTask* ignoringInbox;
        VLMTask* respectingInbox;
    };
    const Case cases[] = {
        {"action in a project", group, p->task(), p->task()},
        {"action in a group", nested, p->task(), p->task()},
        {"project's own action", p->task(), p->task(), p->task()},
        {"unassigned inbox item", loose, nullptr, nullptr},
        {"inbox item assigned to a project", assigned, p->task(), nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.task->containingProjectRespectingInbox(false), c.ignoringInbox) << c.name;
        EXPECT_EQ(c.task->containingProjectRespectingInbox(true), c.respectingInbox) << c.name;
        // The key gives the same answer as the query that ignores the inbox, so an assigned inbox
        // item shows its project to anyone reading the key.
        EXPECT_EQ(objectAt(c.task->valueForKey(VLMTaskAssignedProjectTask)), c.ignoringInbox) << c.name;
    }
    EXPECT_TRUE(assigned->isInInbox()) << "an assigned inbox item stays in the inbox";
    EXPECT_TRUE(assigned->isEffectiveInInbox());
}

TEST(TaskProjectField, SettingIsRefusedWhereItMakesNoSense)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMProjectInfo* q = f.project("Q");
    VLMTask* a = f.action("a", p->task());
    VLMTask* plain = f.action("plain", a);
    VLMTask* inbox = f.inbox("i");
    f.settle();

    // The three refused calls cover both ends of the assignment: the receiver may not be a
    // project's own action, the target must be one, and clearing is open to inbox items only.
    EXPECT_FALSE(p->task()->setAssignedProjectTask(q->task())) << "a project's own action";
    EXPECT_FALSE(inbox->setAssignedProjectTask(a)) << "an action that is not a project";
    EXPECT_FALSE(a->setAssignedProjectTask(nullptr)) << "an action outside the inbox cannot lose its project";
    // Returning false is not enough. The parents are read after all three attempts to show that a
    // refused call leaves the tree as it was.
    EXPECT_EQ(p->task()->parent(), nullptr);
    EXPECT_EQ(inbox->parent(), nullptr);
    EXPECT_EQ(a->parent(), p->task());

    // Outside the inbox it moves the action (with its contents) to the end of the other project.
    f.step([&] { EXPECT_TRUE(a->setAssignedProjectTask(q->task())); });
    EXPECT_EQ(a->parent(), q->task());
    // Only a was assigned. Its child plain reports Q because an action's project is found through
    // the actions above it.
    EXPECT_EQ(plain->assignedProjectTask(), q->task());
    f.undo.undo();
    f.settle();
    EXPECT_EQ(a->parent(), p->task());

    // Clearing an inbox item's project keeps it in the inbox.
    f.step([&] { inbox->setAssignedProjectTask(p->task()); });
    f.step([&] { EXPECT_TRUE(inbox->setAssignedProjectTask(nullptr)); });
    EXPECT_EQ(inbox->parent(), nullptr);
    EXPECT_TRUE(inbox->isInInbox());
}

// The observed leaf is not edited anywhere in this test. What changes is the group above it, or
// the project above that, so the notifications have to be passed down to nested actions.
TEST(TaskProjectField, ObserversOfNestedActionsHearMovesAndUndo)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    // Q holds single actions while P does not, so one move changes both observed keys of the leaf:
    // its project and its singletons flag.
    VLMProjectInfo* q = f.project("Q", nullptr, VLMProjectTypeSingleActions);
    VLMTask* group = f.action("group", p->task());
    VLMTask* leaf = f.action("leaf", group);
    f.settle();

    KeyRecorder project(leaf, VLMTaskAssignedProjectTask);
    KeyRecorder singletons(leaf, VLMTaskContainingProjectContainsSingletons);
    f.step([&] { group->setAssignedProjectTask(q->task()); });
    // Exactly one prior and one change are expected, although the leaf sits two levels below the
    // project and moves along with its group.
    EXPECT_EQ(project.changes, 1);
    EXPECT_EQ(project.priors, 1);
    EXPECT_EQ(objectAt(project.lastNew), q->task());
    EXPECT_TRUE(singletons.lastNew.toBool());

    f.undo.undo();
    f.settle();
    // The undo has to be announced with the old project as the new value. Reading the leaf
    // directly would not show whether its observers were told.
    EXPECT_EQ(objectAt(project.lastNew), p->task());
    EXPECT_FALSE(leaf->containingProjectContainsSingletons());

    // The project's type alone changes the singletons flag of its actions.
    const int before = singletons.changes;
    // The move and its undo have already raised singletons.changes, so the test asks for growth
    // beyond the earlier count and not for a fixed number. The leaf is back in P by now, which is
    // why P's type applies to it.
    f.step([&] { p->setProjectType(VLMProjectTypeSingleActions); });
    EXPECT_GT(singletons.changes, before);
    EXPECT_TRUE(singletons.lastNew.toBool());
}

TEST(TaskProjectField, SetProjectInfoAttachesAndDetaches)
{
    Fixture f;
    VLMTask* t = f.inbox("t");
    VLMTask* child = f.action("child", t);
    // The project information starts out attached to no action, so the test can follow it through
    // attaching, detaching and undo as one and the same object.
    auto* info = static_cast<VLMProjectInfo*>(f.context.insertNewObjectForEntityForName(VLMProjectInfoEntityName));
    f.settle();
    KeyRecorder childProject(child, VLMTaskAssignedProjectTask);
    KeyRecorder own(t, VLMTaskProjectInfo);

    f.step([&] {
        // Leaving the inbox and receiving the project information belong to one step, so t is not
        // left halfway between inbox item and project in the undo history.
        t->setInInbox(false);
        t->setProjectInfo(info);
    });
    EXPECT_EQ(t->projectInfo(), info);
    EXPECT_EQ(info->task(), t);
    EXPECT_EQ(objectAt(own.lastNew), info);
    // Once t carries project information it counts as the containing project of its child, and the
    // child's observers hear that although only t was edited.
    EXPECT_EQ(objectAt(childProject.lastNew), t);

    f.step([&] { t->setProjectInfo(nullptr); });
    EXPECT_EQ(t->projectInfo(), nullptr);
    // Both ends of the link are checked after detaching, since each side can be asked for the
    // other.
    EXPECT_EQ(info->task(), nullptr);
    EXPECT_FALSE(info->hasBeenDeletedOrInvalidated()) << "the detached information is the caller's";
    // The recorder last held t, so an empty value here proves that a further change was heard when
    // the project went away.
    EXPECT_EQ(childProject.lastNew, QVariant());

    // This takes back the detaching step alone. The attaching step before it stays in force, so t
    // ends up as a project again and not as an inbox item.
    f.undo.undo();
    f.settle();
    EXPECT_EQ(t->projectInfo(), info);
    EXPECT_EQ(objectAt(childProject.lastNew), t) << "undo announces the restored project";
}

// Each recorder watches a computed key while the test changes something else: the repetition rule
// for repeats, the project type for singletons, the start date of the project's action for
// blocked, and complete() and drop() for the last two.
TEST(TaskProjectField, KeysThatFollowOtherKeysAreHeard)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* a = f.action("a", p->task());
    f.settle();
    KeyRecorder singletons(p, VLMProjectInfoContainsSingletonActions);
    KeyRecorder blocked(p, VLMProjectInfoTaskBlockedByFutureStartDate);
    KeyRecorder completed(a, VLMTaskCompleted);
    KeyRecorder dropped(a, VLMTaskDropped);
    KeyRecorder repeats(a, VLMTaskRepeats);

    // The rule is written as a string through its key, and the observed flag goes from false to
    // true because a rule is now present.
    f.step([&] { a->setValueForKey(QStringLiteral("FREQ=WEEKLY"), VLMTaskRepetitionRule); });
    EXPECT_EQ(repeats.changes, 1);
    EXPECT_TRUE(repeats.lastNew.toBool());
    f.undo.undo();
    f.settle();
    EXPECT_FALSE(repeats.lastNew.toBool());

    f.step([&] { p->setProjectType(VLMProjectTypeSingleActions); });
    EXPECT_EQ(singletons.changes, 1);
    EXPECT_TRUE(singletons.lastNew.toBool());
    // The date is set on the project's action but heard on the project information, so the
    // notification has to cross from one object to the other. Two days are counted from the
    // fixture's clock, which makes the date a future one on whatever day the test runs.
    f.step([&] { p->task()->setDateToStart(f.clock.now.addDays(2)); });
    EXPECT_EQ(blocked.changes, 1);
    EXPECT_TRUE(blocked.lastNew.toBool());
    f.step([&] { a->complete(); });
    EXPECT_TRUE(completed.lastNew.toBool());
    // The action is already completed at this point, and dropping it must still be heard as a
    // change of the dropped key.
    f.step([&] { a->drop(); });
    EXPECT_TRUE(dropped.lastNew.toBool());
    // Two steps are taken back, first the drop and then the completion. The earlier changes to the
    // project's type and start date remain.
    f.undo.undo();
    f.undo.undo();
    f.settle();
    EXPECT_FALSE(completed.lastNew.toBool());
    EXPECT_FALSE(dropped.lastNew.toBool());
}

// ---- completing and dropping ----

struct Resolutions {
    // Both phases append to this one list, so its order shows how the announcements before and
    // after a change interleave. An entry is the phase, the resolution and the action's name, with
    // a question mark when no action came along.
    QStringList seen; // "will complete a", "did drop b", ...
    // One entry for each announcement made beforehand, telling whether the action was already
    // completed or dropped at that moment. A true would mean that the announcement came too late.
    QList<bool> completedAtWill;
    platform::ObservationToken willToken, didToken;
    explicit Resolutions(VLMEditingContext* context)
    {
        // Makes a callback for one phase. It keeps the bare char pointer, which is fine for the
        // string literals passed below because they live as long as the program.
        auto record = [this](const char* phase) {
            return [this, phase](const platform::Notification& n) {
                // The cast is unchecked, so the notification must carry an action under this key.
                // A null pointer stays null through the cast and ends up as the question mark.
                auto* task = static_cast<VLMTask*>(objectAt(n.userInfo.value(VLMTaskResolveTaskKey)));
                seen.append(QStringLiteral("%1 %2 %3").arg(QLatin1String(phase), n.userInfo.value(VLMTaskResolutionKey).toString(),
                                                           task ? task->name() : QStringLiteral("?")));
                // Wrapping both sides compares the text; comparing the bare char pointers would
                // compare addresses.
                if (QLatin1String(phase) == QLatin1String("will"))
                    completedAtWill.append(task && (task->isCompleted() || task->isDropped()));
            };
        };
        willToken = platform::NotificationCenter::defaultCenter().addObserver(VLMTaskWillResolveTaskNotification, context,
                                                                              record("will"));
        didToken = platform::NotificationCenter::defaultCenter().addObserver(VLMTaskDidResolveTaskNotification, context,
                                                                             record("did"));
    }
};

TEST(TaskResolution, CompleteAndDropAreAnnouncedAroundTheChangeOnly)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* a = f.action("a", p->task());
    VLMTask* b = f.action("b", p->task());
    f.settle();
    Resolutions r(&f.context);

    // The call returns the receiver itself, both here and when it is repeated on the completed
    // action further down.
    EXPECT_EQ(a->complete(), a);
    const QDateTime dropped = at("2026-06-01T09:00:00.000");
    EXPECT_EQ(b->dropWithDateDropped(dropped, false), b);
    EXPECT_EQ(r.seen, (QStringList{"will complete a", "did complete a", "will drop b", "did drop b"}));
    EXPECT_EQ(r.completedAtWill, (QList<bool>{false, false})) << "observers hear 'will' before the change";
    // The date passed to the call is stored as it is, even though the fixture's clock may say
    // something else.
    EXPECT_EQ(b->dateHidden(), dropped);

    // Again: dates kept, nothing announced.
    f.clock.now = f.clock.now.addDays(1);
    // The clock has just moved on by a day, so a second completion that stamped the date again
    // would give a different value from the one saved here.
    const QDateTime completed = a->dateCompleted();
    EXPECT_EQ(a->complete(), a);
    // Passing an invalid date to an action that is already dropped must not wipe the date it has.
    EXPECT_EQ(b->dropWithDateDropped(QDateTime(), true), b);
    EXPECT_EQ(a->dateCompleted(), completed);
    EXPECT_EQ(b->dateHidden(), dropped);
    // Still the four entries from the first round, so the repeated calls announced nothing.
    EXPECT_EQ(r.seen.size(), 4);

    // Dropping a project's action drops the project; making it active again undrops both.
    p->task()->setActive(false);
    EXPECT_EQ(p->status(), VLMStatusDropped);
    // setActive(false) is announced like a direct drop. The entry names P because the project's
    // own action carries the project's name.
    EXPECT_EQ(r.seen.last(), QStringLiteral("did drop P"));
    p->task()->setActive(true);
    EXPECT_FALSE(p->task()->isDropped());
    EXPECT_EQ(p->status(), VLMStatusActive);
}

// ---- capabilities ----

TEST(TaskCapabilities, FollowTheDatabase)
{
    {
        // The inner block ends the life of this fixture before the second half sets up a real
        // database.
        Fixture f; // no store: everything
        VLMTask* t = f.inbox("t");
        EXPECT_TRUE(t->supportsPlannedDates());
        EXPECT_TRUE(t->supportsFloatingTimeZones());
        EXPECT_TRUE(t->supportsAnchorDateRepetitions());
        EXPECT_TRUE(t->supportsDroppedStatus());
        EXPECT_TRUE(t->canEditTimeZone());
        t->complete();
        EXPECT_FALSE(t->canEditTimeZone()) << "a completed action's dates are settled";
    }
    storetest::Package pkg;
    auto store = pkg.create();
    VLMEditingContext* c = store->editingContext();
    VLMTask* t = VLMTask::createInboxInEditingContext(c, true);
    // The checks below describe a database that begins without planned dates. For any other,
    // GTEST_SKIP leaves the test at this point instead of failing it.
    if (t->supportsPlannedDates()) {
        GTEST_SKIP() << "new databases already carry every capability";
    }
    EXPECT_FALSE(t->supportsFloatingTimeZones());
    EXPECT_FALSE(t->supportsAnchorDateRepetitions());
    EXPECT_FALSE(t->canEditTimeZone());
    // One capability switches on planned dates, floating time zones and anchor date repetitions
    // together, and editing the time zone with them. The same t is asked before and after, so the
    // answers must follow the store and not be fixed when the action is created.
    ASSERT_TRUE(store->enableCapabilitiesNamed({XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate}, nullptr));
    EXPECT_TRUE(t->supportsPlannedDates());
    EXPECT_TRUE(t->supportsFloatingTimeZones());
    EXPECT_TRUE(t->supportsAnchorDateRepetitions());
    EXPECT_TRUE(t->canEditTimeZone());
    // The dropped status hangs on a capability of its own, which a new database may or may not
    // have. The test compares with the store's answer here and pins down true only after enabling
    // that capability.
    EXPECT_EQ(t->supportsDroppedStatus(), store->hasCapabilityNamed(XMLCapabilityActiveObjectHiddenDates));
    ASSERT_TRUE(store->enableCapabilitiesNamed({XMLCapabilityActiveObjectHiddenDates}, nullptr));
    EXPECT_TRUE(t->supportsDroppedStatus());
}

TEST(TaskCapabilities, HintsAreDistinctSentences)
{
    const QStringList hints{VLMTask::localizedCannotEditPlannedDateHint(), VLMTask::localizedCannotEditTimeZoneHint(),
                            VLMTask::localizedFloatingTimeZonesMigrateHint()};
    for (const QString& h : hints)
        EXPECT_TRUE(h.endsWith(QLatin1Char('.'))) << h.toStdString();
    // A set drops equal strings, so a size of 3 means that no two hints share the same text.
    EXPECT_EQ(QSet<QString>(hints.begin(), hints.end()).size(), 3);
}

// ---- content ----

TEST(TaskContent, SafeToDeleteOnlyWithoutContent)
{
    struct Case {
        const char* name;
        // Gives a blank action exactly one kind of content. The fixture is passed in because some
        // rows have to create a tag, a child or another object in the same context as the action.
        std::function<void(Fixture&, VLMTask*)> give;
    };
    // Each row alone must be enough to prevent deletion. An estimate of zero counts because it
    // differs from having no estimate, and a child counts even when it has no name.
    const Case cases[] = {
        {"a name", [](Fixture&, VLMTask* t) { t->setName("x"); }},
        {"a note", [](Fixture&, VLMTask* t) { t->setNote("x"); }},
        {"a due date", [](Fixture&, VLMTask* t) { t->setDateDue(at("2026-07-01T00:00:00.000")); }},
        {"a defer date", [](Fixture&, VLMTask* t) { t->setDateToStart(at("2026-07-01T00:00:00.000")); }},
        {"a planned date", [](Fixture&, VLMTask* t) { t->setDatePlanned(at("2026-07-01T00:00:00.000")); }},
        {"a flag", [](Fixture&, VLMTask* t) { t->setFlagged(true); }},
        {"an estimate of zero", [](Fixture&, VLMTask* t) { t->setEstimatedMinutes(0); }},
        {"completion", [](Fixture&, VLMTask* t) { t->complete(); }},
        {"a child", [](Fixture& f, VLMTask* t) { f.action("", t); }},
        {"a tag", [](Fixture& f, VLMTask* t) { t->addTags({f.tag("T")}); }},
        {"an alarm", [](Fixture& f, VLMTask* t) {
             // The alarm is linked by writing its own reference to the action, with no call on the
             // action. The check therefore has to find objects that point at the action as well as
             // values stored in it.
             TDOObject* a = f.context.insertNewObjectForEntityForName(VLMAlarmEntityName);
             a->setStoredValue(VLMAlarm::TaskIndex, TDOObject::referenceVariant(t));
         }},
        {"an attachment", [](Fixture& f, VLMTask* t) {
             // Linked from the attachment's side in the same way, here through its owner
             // reference.
             TDOObject* a = f.context.insertNewObjectForEntityForName(VLMAttachmentEntityName);
             a->setStoredValue(VLMAttachment::OwnerIndex, TDOObject::referenceVariant(t));
         }},
    };
    // A fresh fixture for each row keeps the content of one row from deciding the result of the
    // next.
    for (const Case& c : cases) {
        Fixture f;
        VLMTask* t = f.inbox("");
        // A name made of spaces alone counts as no name.
        t->setName("   ");
        // This baseline shows that the refusal two lines further on comes from the row's content
        // and not from something the action had already.
        EXPECT_TRUE(t->isSafeToDelete()) << "blank, before " << c.name;
        c.give(f, t);
        EXPECT_FALSE(t->isSafeToDelete()) << c.name;
    }
    Fixture f;
    // A project is refused for being a project: this one has an empty name and nothing else in it.
    EXPECT_FALSE(f.project("")->task()->isSafeToDelete()) << "a project";
}

TEST(TaskContent, EstimateAlarmsAndAttachmentsAsKeys)
{
    Fixture f;
    VLMTask* t = f.inbox("t");
    // Without an estimate the key gives an empty value, not 0, which keeps a missing estimate
    // apart from an estimate of zero minutes.
    EXPECT_EQ(t->valueForKey(VLMTaskEstimatedTimeSpan), QVariant());
    KeyRecorder span(t, VLMTaskEstimatedTimeSpan);
    t->setEstimatedMinutes(90);
    // Minutes are stored but the key speaks in seconds: 90 minutes times 60 gives 5400. Setting
    // the minutes must also notify observers of this derived key.
    EXPECT_DOUBLE_EQ(span.lastNew.toDouble(), 5400.0);
    EXPECT_EQ(span.priors, 1);

    // Adds an alarm to t. Passing nullptr leaves the fire date unset, which gives the undated
    // alarm for the ordering check.
    auto alarm = [&](const char* when) {
        auto* a = static_cast<VLMAlarm*>(f.context.insertNewObjectForEntityForName(VLMAlarmEntityName));
        a->setStoredValue(VLMAlarm::TaskIndex, TDOObject::referenceVariant(t));
        if (when)
            a->setStoredValue(VLMAlarm::FireDateIndex, at(when));
        return a;
    };
    VLMAlarm* late = alarm("2026-07-02T00:00:00.000");
    VLMAlarm* undated = alarm(nullptr);
    VLMAlarm* early = alarm("2026-07-01T00:00:00.000");
    // Alarms come sorted by fire date with undated ones last. They were created as late, undated,
    // early, so neither creation order nor its reverse would pass.
    EXPECT_EQ(t->alarms(), (std::vector<VLMAlarm*>{early, late, undated}));
    EXPECT_EQ(t->valueForKey(VLMTaskAlarms).toList().size(), 3);

    EXPECT_FALSE(t->valueForKey(VLMTaskHasNonGenmojiAttachment).toBool());
    auto* file = static_cast<VLMAttachment*>(f.context.insertNewObjectForEntityForName(VLMAttachmentEntityName));
    file->setStoredValue(VLMAttachment::OwnerIndex, TDOObject::referenceVariant(t));
    EXPECT_TRUE(t->valueForKey(VLMTaskHasNonGenmojiAttachment).toBool());
    // Fatal on failure, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(t->valueForKey(VLMNamedObjectAttachments).toList().size(), 1);
    EXPECT_EQ(objectAt(t->valueForKey(VLMNamedObjectAttachments).toList().front()), file);
    f.context.deleteObject(file);
    // The deleted attachment must be gone from the list right away; the test does not settle the
    // fixture in between.
    EXPECT_TRUE(t->attachments().empty());
}

TEST(TaskContent, ComputedStatusForCounting)
{
    Fixture f;
    // In a sequential project only the first remaining action can be worked on, so first is
    // available and second, with no dates of its own, is not.
    VLMProjectInfo* seq = f.project("S", nullptr, VLMProjectTypeSequential);
    VLMTask* first = f.action("first", seq->task());
    VLMTask* second = f.action("second", seq->task());
    VLMTask* overdue = f.inbox("overdue");
    // The dates are relative to the fixture's clock: a day back is overdue, an hour ahead (3600
    // seconds) is due soon, and a defer date three days ahead makes an action unavailable.
    overdue->setDateDue(f.clock.now.addDays(-1));
    VLMTask* soon = f.inbox("soon");
    soon->setDateDue(f.clock.now.addSecs(3600));
    VLMTask* deferred = f.inbox("deferred");
    deferred->setDateToStart(f.clock.now.addDays(3));
    VLMTask* done = f.inbox("done");
    done->complete();
    f.settle();

    // Deferred, blocked and completed actions share the unavailable status. The last row passes no
    // action at all, which the function must accept and count as unavailable.
    const std::pair<VLMTask*, int> cases[] = {
        {first, VLMTaskStatusAvailable},   {second, VLMTaskStatusUnavailable}, {overdue, VLMTaskStatusOverdue},
        {soon, VLMTaskStatusDueSoon},      {deferred, VLMTaskStatusUnavailable}, {done, VLMTaskStatusUnavailable},
        {nullptr, VLMTaskStatusUnavailable},
    };
    // The label tests for a null task first, because the last row has no name to read.
    for (const auto& [task, status] : cases)
        EXPECT_EQ(VLMComputeTaskStatus(task), status) << (task ? task->name().toStdString() : "none");
}

TEST(TaskContent, ProjectItemAppliesToActionsOnly)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* a = f.action("a", p->task());
    VLMTask* i = f.inbox("i");
    // An action inside a project and a loose inbox item both qualify, so having a project at the
    // moment is not what decides.
    EXPECT_TRUE(VLMTask::shouldShowProjectOutlineMetadataItem(a));
    EXPECT_TRUE(VLMTask::shouldShowProjectOutlineMetadataItem(i));
    EXPECT_FALSE(VLMTask::shouldShowProjectOutlineMetadataItem(p->task()));
    // The project information is refused just like the project's own action, so a caller may pass
    // either object for a project. Other kinds of object, such as a folder, are refused too.
    EXPECT_FALSE(VLMTask::shouldShowProjectOutlineMetadataItem(p));
    EXPECT_FALSE(VLMTask::shouldShowProjectOutlineMetadataItem(f.folder("F")));
    // The same pointer gave true a few lines earlier, so the change to false comes from the
    // deletion alone.
    f.context.deleteObject(i);
    EXPECT_FALSE(VLMTask::shouldShowProjectOutlineMetadataItem(i));
}

// ---- re-dating ----

TEST(TaskReassignDates, OptionBitsChooseTheDatesInOneStep)
{
    // The three dates differ in both day and time, so a date that landed in the wrong field would
    // show up.
    const QDateTime due = at("2026-07-10T17:00:00.000"), planned = at("2026-07-09T09:00:00.000"),
                    defer = at("2026-07-08T08:00:00.000");
    struct Case {
        unsigned options;
        bool due, planned, defer;
    };
    // Options are bits and can be joined with |, and a date whose bit is missing must stay unset.
    // The row with 7 expects all three dates.
    const Case cases[] = {
        {VLMTaskReassignDateOptionDue, true, false, false},
        {VLMTaskReassignDateOptionDefer, false, false, true},
        {VLMTaskReassignDateOptionPlanned, false, true, false},
        {VLMTaskReassignDateOptionDue | VLMTaskReassignDateOptionDefer, true, false, true},
        {7, true, true, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        VLMProjectInfo* p = f.project("P");
        VLMTask* a = f.inbox("a");
        f.settle();
        f.undo.beginUndoGrouping(); // the caller's event group
        // The dates are passed as due, planned, defer. The list mixes an action with a project,
        // which is handed over as its project information.
        EXPECT_TRUE(VLMTask::reassignDates(c.options, {a, p}, due, planned, defer, f.context.settingWrapper()));
        f.undo.endUndoGrouping();
        // For the project the dates are looked up on its own action, since that is where they are
        // stored.
        for (VLMTask* t : {a, p->task()}) {
            EXPECT_EQ(t->dateDue(), c.due ? due : QDateTime()) << c.options;
            EXPECT_EQ(t->datePlanned(), c.planned ? planned : QDateTime()) << c.options;
            EXPECT_EQ(t->dateToStart(), c.defer ? defer : QDateTime()) << c.options;
        }
        // One undo has to clear both objects, which shows that the call added no undo step of its
        // own outside the caller's group.
        f.undo.undo();
        EXPECT_FALSE(a->dateDue().isValid() || a->datePlanned().isValid() || a->dateToStart().isValid()) << c.options;
        EXPECT_FALSE(p->task()->dateDue().isValid() || p->task()->dateToStart().isValid()) << c.options;
    }
    Fixture f;
    // The call returns false when there is nothing to do, either because the list holds no action
    // or because no option bit is set. It also has to cope with null settings.
    EXPECT_FALSE(VLMTask::reassignDates(1, {f.folder("F")}, due, planned, defer, nullptr)) << "no action";
    EXPECT_FALSE(VLMTask::reassignDates(0, {f.inbox("x")}, due, planned, defer, nullptr)) << "no date chosen";
}

TEST(TaskReassignDates, DefaultFollowsTheForecastSettingAndTheDatabase)
{
    Fixture f;
    VLMSettingWrapper* settings = f.context.settingWrapper();
    // Nothing has been set yet, so this is the answer for the default setting. The cast gives both
    // sides of the comparison the same unsigned type.
    EXPECT_EQ(VLMTaskReassignDateOptionDefaultForForecastAdd(settings), unsigned(VLMTaskReassignDateOptionDue));
    // The setting holds the key of the date field to fill, and the function turns that key into
    // the matching option bit.
    settings->setObjectForKey(VLMTaskDateToStart, VLMSettingForecastAddToSetTheDateField);
    EXPECT_EQ(VLMTaskReassignDateOptionDefaultForForecastAdd(settings), unsigned(VLMTaskReassignDateOptionDefer));
    settings->setObjectForKey(VLMTaskDatePlanned, VLMSettingForecastAddToSetTheDateField);
    EXPECT_EQ(VLMTaskReassignDateOptionDefaultForForecastAdd(settings), unsigned(VLMTaskReassignDateOptionPlanned));
    // Without settings the due date is chosen, even though the settings used just above say
    // planned.
    EXPECT_EQ(VLMTaskReassignDateOptionDefaultForForecastAdd(nullptr), unsigned(VLMTaskReassignDateOptionDue));

    // A database without planned dates gets the due date instead.
    storetest::Package pkg;
    auto store = pkg.create();
    VLMTask* t = VLMTask::createInboxInEditingContext(store->editingContext(), true);
    if (t->supportsPlannedDates())
        GTEST_SKIP() << "new databases already carry planned dates";
    const QDateTime day = at("2026-07-10T17:00:00.000");
    // The due argument is 17:00 and the planned argument 3600 seconds earlier, 16:00. Only the
    // planned bit is set, yet the due field must end up with 17:00: the replacement takes the due
    // argument and does not move the planned one over.
    EXPECT_TRUE(VLMTask::reassignDates(VLMTaskReassignDateOptionPlanned, {t}, day, day.addSecs(-3600), QDateTime(), nullptr));
    EXPECT_EQ(t->dateDue(), day);
    EXPECT_FALSE(t->datePlanned().isValid());
}

// ---- conversions ----

TEST(TaskConversion, ActionBecomesProjectAmongSectionsAndUndoes)
{
    Fixture f;
    VLMFolder* folder = f.folder("F");
    VLMProjectInfo* first = f.project("first", folder);
    VLMFolder* sub = f.folder("sub", folder);
    VLMProjectInfo* host = f.project("host");
    VLMTask* t = f.action("becomes", host->task());
    VLMTask* child = f.action("child", t);
    f.settle();
    // Observes the child, which is not edited itself. Its project changes from host to t, back on
    // undo and again on redo.
    KeyRecorder childProject(child, VLMTaskAssignedProjectTask);

    // The items that the index counts among, with projects and folders mixed. Index 1 means after
    // first, which is at 0, and before sub.
    const std::vector<TDOObject*> sections{first, sub};
    f.undo.beginUndoGrouping();
    VLMProjectInfo* made = t->becomeProjectInFolder(folder, 1, sections);
    f.undo.endUndoGrouping();
    f.settle();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(f.undo.undoActionName(), QStringLiteral("Convert to Project"));
    // The new project information takes over the identifier of the action, so both can be found
    // under the same one.
    EXPECT_EQ(made->persistentIdentifier(), t->persistentIdentifier()) << "one key names the project";
    EXPECT_EQ(t->projectInfo(), made);
    // The action leaves its host and has no parent action any more; its place is now given by the
    // folder.
    EXPECT_EQ(t->parent(), nullptr);
    EXPECT_EQ(made->folder(), folder);
    EXPECT_EQ(child->parent(), t) << "its children stay its children";
    EXPECT_EQ(objectAt(childProject.lastNew), t);
    // Between the first project and the subfolder.
    EXPECT_LT(first->task()->rank(), t->rank());
    // Projects are ordered by the rank of their action and folders by their own, and the two must
    // be comparable for both kinds to share one list.
    EXPECT_LT(t->rank(), sub->rank());
    EXPECT_EQ(t->becomeProjectInFolder(nullptr, 0, {}), nullptr) << "already a project";

    f.undo.undo();
    f.settle();
    EXPECT_EQ(t->projectInfo(), nullptr);
    EXPECT_EQ(t->parent(), host->task());
    // Undo does more than detach the project information made by the conversion: it removes the
    // object altogether.
    EXPECT_TRUE(made->hasBeenDeletedOrInvalidated());
    EXPECT_EQ(objectAt(childProject.lastNew), host->task());

    f.undo.redo();
    f.settle();
    // Redo brings back the very object that undo had invalidated, so the pointer held since the
    // first conversion is valid again.
    EXPECT_EQ(t->projectInfo(), made);
    EXPECT_EQ(objectAt(childProject.lastNew), t);
}

TEST(TaskConversion, InboxItemBecomesTopLevelProjectAtTheEnd)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMFolder* folder = f.folder("F");
    VLMTask* t = f.inbox("t");
    f.settle();
    // The index lies far beyond the empty list of sections. It is not refused and simply means the
    // end.
    VLMProjectInfo* made = t->becomeProjectInFolder(nullptr, 99, {});
    f.settle();
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(t->isInInbox());
    EXPECT_FALSE(t->isEffectiveInInbox());
    const std::vector<VLMProjectInfo*> top = f.context.topLevelProjects();
    EXPECT_NE(std::find(top.begin(), top.end(), made), top.end());
    // The new project ranks after the existing folder as well as the existing project, so the end
    // is that of the whole top level.
    EXPECT_GT(t->rank(), folder->rank());
    EXPECT_GT(t->rank(), p->task()->rank());
}

TEST(TaskConversion, ProjectsConvertBackToInboxActions)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* child = f.action("child", p->task());
    VLMProjectInfo* q = f.project("Q");
    // Fetched before the conversion, because p is invalid afterwards and can no longer lead to its
    // action.
    VLMTask* root = p->task();
    f.settle();
    QVariantMap event;
    void* sender = nullptr;
    // The observer names no sender, so the callback stores the one it gets and the test compares
    // it with the context later.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        VLMProjectMutationEventNotification, nullptr, [&](const platform::Notification& n) {
            event = n.userInfo;
            sender = n.object;
        });
    KeyRecorder childProject(child, VLMTaskAssignedProjectTask);

    // The second identifier belongs to no project. It must be skipped without stopping the
    // conversion of the first.
    const QStringList ids{p->persistentIdentifier(), QStringLiteral("no-such-id")};
    f.undo.beginUndoGrouping();
    const std::vector<VLMTask*> converted = VLMProjectInfo::postConvertToActionForProjects(ids, &f.context);
    f.undo.endUndoGrouping();
    f.settle();
    EXPECT_EQ(converted, std::vector<VLMTask*>{root});
    EXPECT_EQ(sender, &f.context);
    EXPECT_EQ(event.value(VLMProjectMutationKindKey).toString(), VLMProjectMutationKindConvertToAction);
    // The event repeats the identifiers as they were requested, including the unknown one, while
    // the returned list holds just the action that was converted. The two can therefore differ in
    // length.
    EXPECT_EQ(event.value(VLMProjectMutationObjectIDsKey).toStringList(), ids);
    EXPECT_TRUE(p->hasBeenDeletedOrInvalidated());
    EXPECT_FALSE(root->hasBeenDeletedOrInvalidated()) << "the action outlives its information";
    EXPECT_TRUE(root->isInInbox());
    EXPECT_EQ(child->parent(), root);
    // With the project gone, the child sits under a plain inbox action and has no project left,
    // though its parent is the same as before.
    EXPECT_EQ(childProject.lastNew, QVariant());
    // Q was not in the list and must come through untouched.
    EXPECT_FALSE(q->hasBeenDeletedOrInvalidated());

    f.undo.undo();
    f.settle();
    // Undo restores the same project information object and takes the action out of the inbox
    // again.
    EXPECT_EQ(root->projectInfo(), p);
    EXPECT_FALSE(root->isInInbox());
    EXPECT_EQ(objectAt(childProject.lastNew), root);
}

TEST(TaskConversion, BackAndForthInOneSaveSurvivesReopening)
{
    storetest::Package pkg;
    QString taskId;
    {
        auto store = pkg.create();
        VLMEditingContext* c = store->editingContext();
        VLMProjectInfo* p = VLMProjectInfo::addProjectAtEndOfFolder(nullptr, c);
        p->task()->setName("P");
        // The first save puts the project into the database, so that the conversions below act on
        // something already stored.
        ASSERT_TRUE(store->saveTransaction(nullptr));
        // Both conversions happen before the next save. Project information shares its action's
        // identifier, so that save has to deal with the old and the new information under one key
        // and must not let the removal win.
        VLMTask* t = p->convertToAction();
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->becomeProjectInFolder(nullptr, 0, {}), nullptr);
        taskId = t->persistentIdentifier();
        platform::Error error;
        ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
        // The document is closed before the package is opened a second time, so the state checked
        // below comes from what was saved.
        store->documentClosed();
    }
    platform::Error error;
    auto reopened = pkg.open(false, &error);
    ASSERT_TRUE(reopened) << error.debugDescription().toStdString();
    // The action is looked up by its identifier because pointers from the first store mean nothing
    // in the second.
    VLMTask* t = reopened->editingContext()->taskWithPrimaryKey(taskId);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->projectInfo(), nullptr) << "the project made again is still there";
    EXPECT_EQ(t->projectInfo()->persistentIdentifier(), taskId) << "the information shares its action's identifier";
    EXPECT_FALSE(t->isInInbox());
}

// ---- reviews ----

TEST(ProjectReview, RepetitionStrings)
{
    using I = VLMProjectInfo::RepetitionInterval;
    struct Case {
        const char* text;
        std::optional<I> interval;
    };
    // A text is an optional mark, a count and a unit. The mark @ sets the interval's last field to
    // true, while ~ or no mark leaves it false. The unit m means months and min means minutes;
    // written out, units may be plural, capitalised and set off by a space. A missing, zero or
    // negative count or an unknown unit gives no interval.
    const Case cases[] = {
        {"@1w", I{I::Week, 1, true}},       {"~2d", I{I::Day, 2, false}},     {"3m", I{I::Month, 3, false}},
        {"@30min", I{I::Minute, 30, true}}, {"~1y", I{I::Year, 1, false}},    {"12h", I{I::Hour, 12, false}},
        {"2 weeks", I{I::Week, 2, false}},  {"1 Month", I{I::Month, 1, false}}, {"5 minutes", I{I::Minute, 5, false}},
        {"", std::nullopt},                 {"@0w", std::nullopt},            {"@1q", std::nullopt},
        {"w", std::nullopt},                {"@-1w", std::nullopt},           {"1 fortnight", std::nullopt},
    };
    for (const Case& c : cases) {
        // Comparing optionals checks both sides at once: a rejected text must give no value, and
        // an accepted one must match in unit, count and mark.
        EXPECT_EQ(VLMProjectInfo::parseRepetitionString(QString::fromLatin1(c.text)), c.interval) << c.text;
        if (c.interval) {
            const QString written = VLMProjectInfo::repetitionStringFromInterval(*c.interval);
            // The intervals are compared and not the texts, because different spellings can stand
            // for one interval and the written form need not match what was read.
            EXPECT_EQ(VLMProjectInfo::parseRepetitionString(written), c.interval) << "round trip of " << c.text;
        }
    }
}

TEST(ProjectReview, MarkReviewedSetsTheDatesInOneUndoStep)
{
    Fixture f;
    // A fixed time of day, so the date arithmetic below can be followed by hand.
    f.clock.now = at("2026-06-15T12:00:00.000");
    VLMProjectInfo* p = f.project("P");
    f.settle();
    KeyRecorder next(p, VLMProjectInfoNextReviewDate);

    // No interval of its own: the database's default (weekly).
    f.step([&] { p->markReviewed(); });
    EXPECT_EQ(p->lastReviewDate(), f.clock.now);
    // There is no earlier schedule to keep to, so the week is counted from the review itself: 15
    // June 12:00 leads to 22 June 12:00.
    EXPECT_EQ(p->nextReviewDate(), VLMProjectInfo::dateByAddingInterval(f.clock.now, {VLMProjectInfo::RepetitionInterval::Week, 1, true}));
    // Setting the last and the next review date must not notify observers of the next date more
    // than once.
    EXPECT_EQ(next.changes, 1);
    f.undo.undo();
    // A single undo clears both dates, so the two belong to one step.
    EXPECT_FALSE(p->lastReviewDate().isValid());
    EXPECT_FALSE(p->nextReviewDate().isValid());

    // Fixed: keeps to the schedule, skipping reviews missed meanwhile.
    const QDateTime scheduled = at("2026-06-01T09:00:00.000");
    p->setNextReviewDate(scheduled);
    p->setReviewRepetitionString(QStringLiteral("@1w"));
    p->markReviewed();
    // Scheduled for 1 June at 09:00 and reviewed on 15 June at 12:00. The weekly steps give 8
    // June, then 15 June at 09:00, which is already three hours past, then 22 June at 09:00. That
    // third step is the first one in the future, hence the three nested calls.
    EXPECT_EQ(p->nextReviewDate(), VLMProjectInfo::dateByAddingInterval(
                                       VLMProjectInfo::dateByAddingInterval(
                                           VLMProjectInfo::dateByAddingInterval(scheduled, {VLMProjectInfo::RepetitionInterval::Week, 1, true}),
                                           {VLMProjectInfo::RepetitionInterval::Week, 1, true}),
                                       {VLMProjectInfo::RepetitionInterval::Week, 1, true}));
    EXPECT_GT(p->nextReviewDate(), f.clock.now);

    // From the day reviewed.
    p->setReviewRepetitionString(QStringLiteral("~3d"));
    p->markReviewed();
    // The mark ~ drops the old schedule: three days from 15 June 12:00 give 18 June 12:00, which
    // is earlier than the 22 June set before.
    EXPECT_EQ(p->nextReviewDate(), VLMProjectInfo::dateByAddingInterval(f.clock.now, {VLMProjectInfo::RepetitionInterval::Day, 3, false}));

    // Unusable: the database's interval (fixed weekly, so on from the
    // scheduled date), so the project does not stay due after every review.
    const QDateTime scheduledBefore = p->nextReviewDate();
    // A day later the clock shows 16 June, so the review takes place before the scheduled 18 June.
    f.clock.now = f.clock.now.addDays(1);
    p->setReviewRepetitionString(QStringLiteral("whenever"));
    p->markReviewed();
    EXPECT_EQ(p->lastReviewDate(), f.clock.now);
    // One week is added to the scheduled date and not to the day of the review: 18 June leads to
    // 25 June. A fixed schedule moves on by a step even when the review came early.
    EXPECT_EQ(p->nextReviewDate(), VLMProjectInfo::dateByAddingInterval(scheduledBefore, {VLMProjectInfo::RepetitionInterval::Week, 1, true}));
}

} // namespace
