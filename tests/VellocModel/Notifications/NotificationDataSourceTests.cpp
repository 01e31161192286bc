// What the model wants notified: request identifiers read as outside input,
// the switches and the actions' policies, the list the composite data source
// makes, and when it tells its scheduler that list may have changed.
#include "ModelTestSupport.h"
#include "StoreTestSupport.h"

#include "Platform/RunLoop.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Notifications/VLMCompositeNotificationDataSource.h"
#include "VellocModel/Notifications/VLMNotificationPreferences.h"
#include "VellocModel/Objects/VLMAlarm.h"

#include <gtest/gtest.h>

using modeltest::at;

namespace {

// Stands in for the real scheduler and only records, so a test can compare the count before and
// after an edit and see exactly which identifiers were withdrawn.
struct RecordingScheduler : NotificationScheduler {
    int invalidations = 0;
    // One entry per call, not one flat list, so the size tells how many times removal was asked
    // for and a batch can be checked on its own.
    std::vector<QStringList> removals;
    void invalidateScheduledNotifications() override { ++invalidations; }
    void removeDeliveredNotifications(const QStringList& identifiers) override { removals.push_back(identifiers); }
};

// Every switch back at its default before and after each test.
struct PreferencesReset {
    // Clearing here covers values left behind by whatever ran earlier; the destructor covers what
    // this test sets, even when a failed ASSERT returns early.
    PreferencesReset() { reset(); }
    ~PreferencesReset() { reset(); }
    static void reset()
    {
        // The superseding switch is reached through Due, but one reset is enough: turning it off
        // through Due also silences Deferred in the preferences test.
        AutomaticAlarmPreference(AutomaticAlarmPreference::Due).supersedingPreference()->restoreDefaultValue();
        for (int c = 0; c < AutomaticAlarmPreference::CaseCount; ++c)
            AutomaticAlarmPreference(AutomaticAlarmPreference::Case(c)).preference()->restoreDefaultValue();
    }
};

// Member order matters. The source keeps a pointer to the scheduler and works on the base
// fixture's context, so it is declared last and destroyed first, while both still exist. The
// preferences are restored after it is gone, so that reset cannot reach a live source.
struct SourceFixture : modeltest::Fixture {
    PreferencesReset preferences;
    RecordingScheduler scheduler;
    CompositeNotificationDataSource source{&scheduler};

    // Meets the three conditions for a non-empty list: the Notifications option, an open context
    // and being active. Activation comes last, so the earlier steps happen while the source is
    // still silent.
    void open()
    {
        source.setAuthorizationOptions({AuthorizationOptions::Notifications});
        source.editingContextDidOpen(&context);
        source.setActive(true);
    }
    // Asks the source again on each call, so a result reflects the switches, clock and edits at
    // that moment.
    QStringList listed() const
    {
        QStringList out;
        for (const NotifiablePtr& n : source.notifications())
            out << n->identifier;
        return out;
    }
};

QString id(NotificationType type, const TDOObject* object)
{
    return NotificationRequestIdentifier::forObject(type, object);
}

} // namespace

TEST(NotificationRequestIdentifier, ParsesOnlyItsOwnFormsAndFormatsThemBackUnchanged)
{
    // In a valid row an absent type is itself an expectation: "Task/…" must parse with no type. In
    // a refused row the last three fields are filler, because the loop moves on before comparing
    // them.
    const struct {
        const char* text;
        bool valid;
        std::optional<NotificationType> type;
        const char* entity;
        const char* object;
    } cases[] = {
        {"due/Task/hV3uN1wKJ2z", true, NotificationType::Due, "Task", "hV3uN1wKJ2z"},
        {"latestTimeToStart/Task/a-b_c", true, NotificationType::LatestTimeToStart, "Task", "a-b_c"},
        {"alarm/Alarm/k2Xs9Q0aa11", true, NotificationType::Alarm, "Alarm", "k2Xs9Q0aa11"},
        {"location/Context/gRFKGJuu1_Y", true, NotificationType::Location, "Context", "gRFKGJuu1_Y"},
        {"Task/hV3uN1wKJ2z", true, std::nullopt, "Task", "hV3uN1wKJ2z"},
        {"applicationDefined/Zq1", true, NotificationType::ApplicationDefined, "", "Zq1"},
        {"", false, {}, "", ""},
        {"due", false, {}, "", ""},
        {"due/Task/", false, {}, "", ""},
        {"due/Task/a/b", false, {}, "", ""},
        {"overdue/Task/hV3uN1wKJ2z", false, {}, "", ""},       // not a type
        {"due/Widget/hV3uN1wKJ2z", false, {}, "", ""},         // not an entity
        {"Due/Task/hV3uN1wKJ2z", false, {}, "", ""},           // types are exact
        {"applicationDefined/Task/hV3uN1wKJ2z", false, {}, "", ""},
        {"Task/..", false, {}, "", ""},
        {"Task/a\nb", false, {}, "", ""},
        {"Task/a b", false, {}, "", ""},
        {"Task/a\\b", false, {}, "", ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto parsed = NotificationRequestIdentifier::parse(text);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        // The refusal was already matched against the row above, and there is no parsed value to
        // read.
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->type, c.type) << c.text;
        EXPECT_EQ(parsed->entityName, QLatin1String(c.entity)) << c.text;
        EXPECT_EQ(parsed->objectIdentifier, QLatin1String(c.object)) << c.text;
        // The parts must rejoin without stray separators in all three shapes: type, entity and
        // object; entity and object; or "applicationDefined" and object with no entity between.
        EXPECT_EQ(parsed->string(), text) << c.text;
    }
    // Outside input of any size is refused before it is split.
    EXPECT_FALSE(NotificationRequestIdentifier::parse(QStringLiteral("Task/") + QString(5000, QLatin1Char('a'))));

    // The table proves the syntax only; from here identifiers are made from a live object and must
    // lead back to it.
    modeltest::Fixture f;
    VLMTask* task = f.inbox(QStringLiteral("Call"));
    // Walks the types by number, so it relies on them being contiguous from 0 to Location.
    // ApplicationDefined has to lie beyond that range, since its identifier takes no entity and
    // "applicationDefined/Task/…" is refused.
    for (int t = 0; t <= int(NotificationType::Location); ++t) {
        const QString made = id(NotificationType(t), task);
        const auto parsed = NotificationRequestIdentifier::parse(made);
        ASSERT_TRUE(parsed) << qPrintable(made);
        EXPECT_EQ(parsed->type, NotificationType(t));
        // Entity name and object identifier together are enough to find the very same object in
        // the context, which is what a handler holding nothing but the text depends on.
        EXPECT_EQ(f.context.objectWithPersistentIdentifier(parsed->entityName, parsed->objectIdentifier), task);
    }
    // The overload without a type makes the bare form, which must parse with the type left empty.
    const auto bare = NotificationRequestIdentifier::parse(NotificationRequestIdentifier::forObject(task));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->type);
    EXPECT_EQ(bare->objectIdentifier, task->persistentIdentifier());

    const ApplicationDefinedNotification a(QStringLiteral("Export finished"), QStringLiteral("3 files"));
    const auto own = NotificationRequestIdentifier::parse(a.identifier);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->type, NotificationType::ApplicationDefined);
    // The same title and text give a different identifier, so it is not derived from the wording
    // alone and two equal notices stay distinct.
    EXPECT_NE(ApplicationDefinedNotification(a.title, a.bodyText).identifier, a.identifier);

    for (int t = 0; t <= int(NotificationType::ApplicationDefined); ++t)
        EXPECT_EQ(NotificationTypeFromRawValue(NotificationTypeRawValue(NotificationType(t))), NotificationType(t));
    // The round trip above would pass with any consistent spelling, so two spellings are pinned
    // here; these texts are part of the identifiers.
    EXPECT_EQ(NotificationTypeRawValue(NotificationType::LatestTimeToStart), QLatin1String("latestTimeToStart"));
    EXPECT_EQ(NotificationTypeRawValue(NotificationType::ApplicationDefined), QLatin1String("applicationDefined"));
}

// Three layers decide: the master switch can silence everything automatic, then the action's
// policy says On or Off, and with Default the kind's own switch applies.
TEST(NotificationPreferences, TheMasterSwitchSupersedesEachKindAndAnActionsPolicyOverridesItsKind)
{
    PreferencesReset preferences;
    modeltest::Fixture f;
    VLMTask* task = f.inbox(QStringLiteral("Call"));
    const AutomaticAlarmPreference due(AutomaticAlarmPreference::Due);
    const AutomaticAlarmPreference deferred(AutomaticAlarmPreference::Deferred);
    // The key names the stored setting, so changing it would leave an already saved choice unread.
    EXPECT_EQ(due.key(), QLatin1String("NotificationsAutomaticDue"));
    EXPECT_EQ(AutomaticAlarmPreference::forNotificationType(NotificationType::Planned)->value(),
              AutomaticAlarmPreference::Planned);
    // An alarm is an object of its own, not something derived from an action's dates, so no
    // automatic preference stands for it.
    EXPECT_FALSE(AutomaticAlarmPreference::forNotificationType(NotificationType::Alarm));

    // Due starts on and Deferred off, and an action with no policy gives the same two answers.
    EXPECT_TRUE(due.isEnabled());
    EXPECT_FALSE(deferred.isEnabled());
    EXPECT_TRUE(VLMTaskWantsAutomaticAlarm(task, AutomaticAlarmPreference::Due));
    EXPECT_FALSE(VLMTaskWantsAutomaticAlarm(task, AutomaticAlarmPreference::Deferred));

    // Both policies are the opposite of their kind's default, so the results below can come only
    // from the policy.
    VLMTaskSetAlarmPolicy(task, AutomaticAlarmPreference::Deferred, VLMTaskAlarmPolicy::On);
    VLMTaskSetAlarmPolicy(task, AutomaticAlarmPreference::Due, VLMTaskAlarmPolicy::Off);
    EXPECT_EQ(task->valueForKey(VLMTaskDeferDateAlarmPolicy).toString(), QLatin1String("on"));
    EXPECT_TRUE(VLMTaskWantsAutomaticAlarm(task, AutomaticAlarmPreference::Deferred));
    EXPECT_FALSE(VLMTaskWantsAutomaticAlarm(task, AutomaticAlarmPreference::Due));

    // A policy text from a newer version follows the switch.
    task->setStoredValue(VLMTask::DueDateAlarmPolicyIndex, QStringLiteral("when-convenient"));
    // The unknown text replaced "off", so reading it as Default turns the answer for Due from
    // false back to the switch's true.
    EXPECT_EQ(VLMTaskGetAlarmPolicy(task, AutomaticAlarmPreference::Due), VLMTaskAlarmPolicy::Default);
    EXPECT_TRUE(VLMTaskWantsAutomaticAlarm(task, AutomaticAlarmPreference::Due));

    due.supersedingPreference()->setBoolValue(false);
    // While superseded, the value is invalid rather than false, which lets a caller tell
    // "overruled" from "switched off".
    EXPECT_FALSE(due.deferentialPreferenceValue().isValid());
    EXPECT_FALSE(due.isEnabled());
    EXPECT_FALSE(VLMTaskWantsAutomaticAlarm(task, AutomaticAlarmPreference::Due));
    EXPECT_FALSE(VLMTaskWantsAutomaticAlarm(task, AutomaticAlarmPreference::Deferred)); // "on" too
    due.supersedingPreference()->setBoolValue(true);
    // The master switch hid the kind's value without overwriting it, so true comes back by itself.
    EXPECT_EQ(due.deferentialPreferenceValue(), QVariant(true));

    VLMTaskSetAlarmPolicy(task, AutomaticAlarmPreference::Deferred, VLMTaskAlarmPolicy::Default);
    // Default is stored as no value at all, not as a text of its own.
    EXPECT_FALSE(task->valueForKey(VLMTaskDeferDateAlarmPolicy).isValid());
}

// Builds one action per reason to be listed or left out, then checks order, contents, the cap and
// the conditions that empty the list.
TEST(CompositeNotificationDataSource, ListsWhatEachActionAndAlarmWantsInDateOrder)
{
    SourceFixture f;
    // Now is 2026-06-15 12:00 UTC.
    VLMProjectInfo* groceries = f.project(QStringLiteral("Buy Groceries"));
    groceries->task()->setDateDue(at("2026-06-16T17:00:00.000"));
    VLMTask* milk = f.action(QStringLiteral("Milk"), groceries->task());          // takes the project's date
    VLMTask* bread = f.action(QStringLiteral("Bread"), groceries->task());
    VLMTask* eggs = f.action(QStringLiteral("Eggs"), groceries->task());
    eggs->complete();
    // Bread also inherits the project's due date, but a planned date is its own, so it is listed
    // under Planned and not under Due.
    bread->setDatePlanned(at("2026-06-15T18:00:00.000"));
    bread->setDateToStart(at("2026-06-15T13:00:00.000"));                        // deferred: off by default
    VLMTask* call = f.inbox(QStringLiteral("Call the bank"));
    call->setDateDue(at("2026-06-15T16:00:00.000"));
    // The latest start is the due date less the estimate: 16:00 minus 30 minutes is 15:30, checked
    // below.
    call->setEstimatedMinutes(30);
    VLMTaskSetAlarmPolicy(call, AutomaticAlarmPreference::LatestTimeToStart, VLMTaskAlarmPolicy::On);
    VLMTask* late = f.inbox(QStringLiteral("Late already"));
    late->setDateDue(at("2026-06-15T11:00:00.000"));                            // passed
    VLMTask* quiet = f.inbox(QStringLiteral("Quiet"));
    quiet->setDateDue(at("2026-06-15T14:00:00.000"));
    VLMTaskSetAlarmPolicy(quiet, AutomaticAlarmPreference::Due, VLMTaskAlarmPolicy::Off);
    VLMProjectInfo* paused = f.project(QStringLiteral("Paused"));
    // Waiting has a future due date of its own and no policy against it, so its project's status
    // is what keeps it out.
    paused->setStatus(VLMStatusInactive);
    VLMTask* waiting = f.action(QStringLiteral("Waiting"), paused->task());
    waiting->setDateDue(at("2026-06-15T15:00:00.000"));
    // Milk's due date is covered by the project's entry, yet an explicit alarm on it is still
    // listed.
    VLMAlarm* reminder = VLMAlarm::insertAbsoluteAlarmForTask(milk, at("2026-06-15T12:30:00.000"));
    VLMAlarm::insertAbsoluteAlarmForTask(eggs, at("2026-06-15T12:40:00.000"));   // completed: nothing
    VLMAlarm* unnamed = VLMAlarm::insertRelativeAlarmForTask(f.inbox(QString()), VLMAlarmKindDueRelative, 0);
    f.settle();
    f.open();

    const std::vector<NotifiablePtr> list = f.source.notifications();
    QStringList ids;
    for (const NotifiablePtr& n : list)
        ids << n->identifier;
    // In date order: 12:30 the alarm, 15:30 the latest start, 16:00 due, 18:00 planned, then 17:00
    // the next day for the project. The inherited date appears once, on the project, not again for
    // Milk and Bread.
    EXPECT_EQ(ids, (QStringList{id(NotificationType::Alarm, reminder), id(NotificationType::LatestTimeToStart, call),
                                id(NotificationType::Due, call), id(NotificationType::Planned, bread),
                                id(NotificationType::Due, groceries->task())}));
    Q_UNUSED(unnamed); // no due date: nothing

    // Stops here on a wrong size, since the checks below index up to 4.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0]->type, NotificationType::Alarm);
    EXPECT_EQ(list[0]->object, reminder);
    EXPECT_EQ(list[0]->title, QLatin1String("Reminder"));
    EXPECT_EQ(list[0]->body(), QLatin1String("Milk"));
    EXPECT_EQ(list[0]->date, at("2026-06-15T12:30:00.000"));
    EXPECT_NE(dynamic_cast<const DateTimeAlarm*>(list[0].get()), nullptr);
    EXPECT_EQ(list[1]->date, at("2026-06-15T15:30:00.000"));
    EXPECT_EQ(list[1]->title, QLatin1String("Time to Start"));
    EXPECT_EQ(list[2]->title, QLatin1String("Due"));
    EXPECT_EQ(list[2]->object, call);
    EXPECT_EQ(list[3]->title, QLatin1String("Planned"));
    // The project has three actions and Eggs is completed, which leaves Milk and Bread. The body
    // puts a non-breaking space between the number and the word.
    EXPECT_EQ(list[4]->remainingCount, 2);
    EXPECT_EQ(list[4]->body(), QStringLiteral("Buy Groceries (2\u00a0remaining)"));
    EXPECT_EQ(list[4]->name, QLatin1String("Buy Groceries"));

    // Switching a kind on adds it; the cap keeps the earliest.
    AutomaticAlarmPreference(AutomaticAlarmPreference::Deferred).preference()->setBoolValue(true);
    // Bread's start at 13:00 falls between the alarm at 12:30 and the latest start at 15:30, hence
    // position 1.
    EXPECT_EQ(f.listed().at(1), id(NotificationType::Deferred, bread));
    // Six entries are now wanted and two are kept, 12:30 and 13:00, so the cut must come after
    // sorting. This second source shares the context and the scheduler with the first.
    CompositeNotificationDataSource capped(&f.scheduler, 2);
    capped.setAuthorizationOptions({AuthorizationOptions::Notifications});
    capped.editingContextDidOpen(&f.context);
    capped.setActive(true);
    ASSERT_EQ(capped.notifications().size(), 2u);
    EXPECT_EQ(capped.notifications()[1]->identifier, id(NotificationType::Deferred, bread));

    // Nothing without the authorization, inactive, or after the database closes.
    f.source.setAuthorizationOptions({AuthorizationOptions::Location});
    EXPECT_TRUE(f.listed().isEmpty());
    // Notifications combined with another option counts as well, so the test is for that one being
    // present, not for equality.
    f.source.setAuthorizationOptions({AuthorizationOptions::Notifications | AuthorizationOptions::Location});
    EXPECT_FALSE(f.listed().isEmpty());
    f.source.setActive(false);
    EXPECT_TRUE(f.listed().isEmpty());
    // Active again before closing, so the empty list that follows is due to the closed context and
    // not to inactivity.
    f.source.setActive(true);
    f.source.editingContextWillClose(&f.context);
    EXPECT_TRUE(f.listed().isEmpty());
    EXPECT_EQ(f.source.editingContext(), nullptr);
}

// The cases run in sequence on the same objects, so later ones start from the state earlier ones
// left.
TEST(CompositeNotificationDataSource, TellsItsSchedulerWhenTheListMayChangeAndOnlyThen)
{
    SourceFixture f;
    VLMTask* call = f.inbox(QStringLiteral("Call"));
    call->setDateDue(at("2026-06-15T16:00:00.000"));
    VLMAlarm* alarm = VLMAlarm::insertAbsoluteAlarmForTask(call, at("2026-06-15T15:00:00.000"));
    f.settle();

    // Nothing is said before it is active with a database.
    f.source.setAuthorizationOptions({AuthorizationOptions::Notifications});
    f.source.editingContextDidOpen(&f.context);
    call->setName(QStringLiteral("Call the bank"));
    f.settle();
    EXPECT_EQ(f.scheduler.invalidations, 0);
    // Activation itself counts as one change, because the list goes from nothing to whatever is
    // wanted.
    f.source.setActive(true);
    EXPECT_EQ(f.scheduler.invalidations, 1);

    // Runs one edit, lets it settle and compares the increase with exactly 1 or 0. Several
    // property changes made in one edit therefore have to be reported together.
    const auto expectCall = [&](const char* what, auto&& edit, bool expected) {
        const int before = f.scheduler.invalidations;
        edit();
        f.settle();
        EXPECT_EQ(f.scheduler.invalidations - before, expected ? 1 : 0) << what;
    };
    expectCall("a rename", [&] { call->setName(QStringLiteral("Call the bank today")); }, true);
    expectCall("a new due date", [&] { call->setDateDue(at("2026-06-15T17:00:00.000")); }, true);
    VLMProjectInfo* project = f.project(QStringLiteral("P"));
    // Settles the new project first, so that its insertion is not counted as part of the move
    // below.
    f.settle();
    expectCall("a move into a project",
               [&] {
                   call->setInInbox(false);
                   call->setParent(project->task());
               },
               true);
    // The edit touches the project alone; its 15:00 is earlier than the action's own 17:00.
    expectCall("the project's date reaching the action",
               [&] { project->task()->setDateDue(at("2026-06-15T15:00:00.000")); }, true);
    expectCall("an estimate", [&] { call->setEstimatedMinutes(15); }, true);
    expectCall("a policy", [&] { VLMTaskSetAlarmPolicy(call, AutomaticAlarmPreference::Due, VLMTaskAlarmPolicy::Off); },
               true);
    expectCall("an alarm moved", [&] { alarm->setStoredValue(VLMAlarm::FireDateIndex, at("2026-06-15T15:30:00.000")); },
               true);
    // Flags, notes and tags neither move a date nor show in a notification, so they must not cause
    // rescheduling.
    expectCall("a flag", [&] { call->setFlagged(true); }, false);
    expectCall("a note", [&] { call->setNote(QStringLiteral("ask about the card")); }, false);
    expectCall("a tag", [&] { f.tag(QStringLiteral("Phone")); }, false);
    // Nothing here has a planned date, yet the scheduler is told: a changed switch is reported
    // without first comparing lists.
    expectCall("a kind's switch",
               [&] { AutomaticAlarmPreference(AutomaticAlarmPreference::Planned).preference()->setBoolValue(false); },
               true);
    expectCall("the master switch",
               [&] { AutomaticAlarmPreference(AutomaticAlarmPreference::Due).supersedingPreference()->setBoolValue(false); },
               true);
    // Setting an equal option set is no change, so callers may repeat it freely.
    expectCall("the same options again", [&] { f.source.setAuthorizationOptions({AuthorizationOptions::Notifications}); },
               false);
    expectCall("other options", [&] { f.source.setAuthorizationOptions({}); }, true);

    f.source.setActive(false);
    expectCall("an edit while inactive", [&] { call->setName(QStringLiteral("Later")); }, false);
    expectCall("a switch while inactive",
               [&] { AutomaticAlarmPreference(AutomaticAlarmPreference::Due).preference()->setBoolValue(false); }, false);
    // Done outside the helper, so the invalidation from activating is not mixed into the next
    // count.
    f.source.setActive(true);
    // The options are still empty from the earlier step, so the list was empty already; closing is
    // reported all the same.
    expectCall("closing while active", [&] { f.source.editingContextWillClose(&f.context); }, true);
    expectCall("an edit after closing", [&] { call->setName(QStringLiteral("Closed")); }, false);
}

// Completing an action and deleting an alarm each withdraw what may already be on display, in one
// batch per settled change.
TEST(CompositeNotificationDataSource, RemovesTheDeliveredNotificationsOfWhatIsDoneOrGone)
{
    SourceFixture f;
    VLMTask* call = f.inbox(QStringLiteral("Call"));
    call->setDateDue(at("2026-06-15T16:00:00.000"));
    VLMAlarm* alarm = VLMAlarm::insertAbsoluteAlarmForTask(call, at("2026-06-15T15:00:00.000"));
    // This action stays open, so its alarm shows that completing the other one does not spill
    // over.
    VLMTask* write = f.inbox(QStringLiteral("Write"));
    VLMAlarm* other = VLMAlarm::insertAbsoluteAlarmForTask(write, at("2026-06-15T15:00:00.000"));
    f.settle();
    f.open();

    call->complete();
    f.settle();
    ASSERT_EQ(f.scheduler.removals.size(), 1u);
    const QStringList removed = f.scheduler.removals[0];
    // Counts up to the number of preference cases and uses the same numbers as notification types,
    // so the two enumerations must agree over that range. The kinds without a date on this action
    // are withdrawn too.
    for (int t = 0; t < AutomaticAlarmPreference::CaseCount; ++t)
        EXPECT_TRUE(removed.contains(id(NotificationType(t), call))) << t;
    EXPECT_TRUE(removed.contains(id(NotificationType::Alarm, alarm)));
    EXPECT_EQ(f.listed(), QStringList{id(NotificationType::Alarm, other)});

    f.context.deleteObject(other);
    f.settle();
    ASSERT_EQ(f.scheduler.removals.size(), 2u);
    // The identifier is made from the alarm after its deletion, so the object must still be
    // readable at this point. Deleting an alarm withdraws that alarm alone, nothing of its action.
    EXPECT_EQ(f.scheduler.removals[1], QStringList{id(NotificationType::Alarm, other)});
    EXPECT_TRUE(f.listed().isEmpty());

    // Undoing nothing done yet, and a rename, remove nothing.
    write->setName(QStringLiteral("Write back"));
    f.settle();
    EXPECT_EQ(f.scheduler.removals.size(), 2u);
}

// Two clocks are at play: the timer waits in real time, while the source judges what has passed by
// the fixture's clock, which moves only when set.
TEST(CompositeNotificationDataSource, TellsItsSchedulerWhenTheFirstDatePasses)
{
    SourceFixture f;
    VLMTask* call = f.inbox(QStringLiteral("Call"));
    // Just ahead of the fixture's clock, in the real time the timer waits.
    VLMAlarm::insertAbsoluteAlarmForTask(call, f.clock.now.addMSecs(50));
    VLMAlarm::insertAbsoluteAlarmForTask(call, f.clock.now.addSecs(3600));
    f.settle();
    f.open();
    ASSERT_EQ(f.listed().size(), 2);
    // Taken after opening, so the invalidation from activation is already included.
    const int before = f.scheduler.invalidations;

    // The timer fires, but this clock has not moved: not yet.
    platform::RunLoop::runFor(120);
    EXPECT_EQ(f.scheduler.invalidations, before);

    // One second carries the clock past the first alarm at 50 ms but far short of the second at
    // one hour. The source is not told, so it must have kept a timer going after the early firing.
    f.clock.now = f.clock.now.addSecs(1);
    // Waits for the condition with a limit of 3000 ms, so a timer that never fires again fails the
    // test instead of hanging it.
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return f.scheduler.invalidations > before; }, 3000));
    EXPECT_EQ(f.listed().size(), 1);
}

TEST(CompositeNotificationDataSource, FollowsAStoreFromItsOpeningToItsClosingAndAlarmsSurviveReopening)
{
    PreferencesReset preferences;
    storetest::Package package;
    // Only this text leaves the block below; the objects belong to the first store, which is gone
    // when the block ends.
    QString alarmIdentifier;
    {
        auto store = package.create();
        VLMEditingContext* context = store->editingContext();
        auto* task = static_cast<VLMTask*>(VLMTask::createInboxInEditingContext(context, true));
        task->setName(QStringLiteral("Renew passport"));
        // The offset is in seconds, one day before the due date. That date is set afterwards, so
        // the alarm has to follow it rather than fix a time on insertion.
        VLMAlarm* alarm = VLMAlarm::insertRelativeAlarmForTask(task, VLMAlarmKindDueRelative, -86400);
        task->setDateDue(at("2026-06-20T09:00:00.000"));
        alarm->setRepeatInterval(3600);
        VLMAlarm* snoozed = VLMAlarm::initSnoozedAlarmForTask(task);
        ASSERT_NE(snoozed, nullptr);
        // Pending changes are processed before saving, so the transaction written holds the edits
        // made above.
        context->processPendingChanges();
        ASSERT_TRUE(store->saveTransaction(nullptr));
        alarmIdentifier = NotificationRequestIdentifier::forObject(NotificationType::Alarm, alarm);
    }
    auto store = package.open();
    ASSERT_NE(store, nullptr);
    RecordingScheduler scheduler;
    CompositeNotificationDataSource source(&scheduler);
    source.setAuthorizationOptions({AuthorizationOptions::Notifications});
    // Active before any store is open, the reverse of the fixture's order; the announcement then
    // comes with the opening instead.
    source.setActive(true);
    EXPECT_EQ(scheduler.invalidations, 0); // nothing open yet
    source.dataStoreDidOpen(store.get());
    EXPECT_EQ(scheduler.invalidations, 1);
    EXPECT_EQ(source.editingContext(), store->editingContext());

    const std::vector<NotifiablePtr> list = source.notifications();
    // The hourly repeat adds no entries: the repeating alarm takes a single place in the list.
    ASSERT_EQ(list.size(), 3u); // the snooze, the alarm, the due date itself
    // The snooze counts from the clock, 15 minutes ahead, and not from the due date, which puts it
    // first.
    EXPECT_EQ(list[0]->date, package.clock.now.addSecs(15 * 60));
    EXPECT_EQ(list[2]->type, NotificationType::Due);
    EXPECT_EQ(list[1]->identifier, alarmIdentifier);
    // The due date of 20 June 09:00 less 86400 seconds gives 19 June 09:00, worked out from what
    // was saved.
    EXPECT_EQ(list[1]->date, at("2026-06-19T09:00:00.000"));
    EXPECT_EQ(list[1]->name, QLatin1String("Renew passport"));
    // Follows the way back from a delivered identifier to its alarm in the reopened store, where
    // the object is a new one and only the identifier is the same.
    const auto parsed = NotificationRequestIdentifier::parse(list[1]->identifier);
    ASSERT_TRUE(parsed);
    auto* alarm = dynamic_cast<VLMAlarm*>(
        store->editingContext()->objectWithPersistentIdentifier(parsed->entityName, parsed->objectIdentifier));
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->repeatInterval(), 3600);

    // Closing comes while the store still exists, and the source must let go of the context here,
    // since it belongs to the store.
    source.dataStoreWillClose(store.get());
    EXPECT_EQ(scheduler.invalidations, 2);
    EXPECT_EQ(source.editingContext(), nullptr);
    EXPECT_TRUE(source.notifications().empty());
}
