// Alarms the person sets: when each kind fires, snoozing, and the row's summary text.
#include "ModelTestSupport.h"

#include "TesselFoundation/VLPreference.h"
#include "TesselFoundation/VLRelativeDateFormatter.h"
#include "VellocModel/Objects/VLMAlarm.h"

#include <gtest/gtest.h>

using modeltest::at;

namespace {

// Draft has a planned date but no due date of its own, so a due-relative alarm on it counts from
// Launch's 17:00 on 16 June. Both dates lie after the fixture's now, 12:00 on 15 June.
struct AlarmFixture : modeltest::Fixture {
    VLMProjectInfo* launch = project(QStringLiteral("Launch"));
    VLMTask* task = action(QStringLiteral("Draft"), launch->task());

    AlarmFixture()
    {
        launch->task()->setDateDue(at("2026-06-16T17:00:00.000"));
        task->setDatePlanned(at("2026-06-16T09:00:00.000"));
        settle();
    }
};

} // namespace

TEST(Alarm, EachKindFiresAtItsDateAndRepeatsOnlyOnAWholeInterval)
{
    struct Case {
        const char* name;
        QString kind;
        const char* fireDate; // absolute only
        // Seconds from the date the kind names, negative for before: -3600 against the inherited
        // 17:00 gives 16:00.
        double offset;
        // Seconds between firings, 0 for none. The answer is the first firing at or after now:
        // 09:30 stepped by 3600 gives 10:30, 11:30, then 12:30, while 11:00 stepped once lands
        // exactly on 12:00 and counts.
        double repeat;
        const char* expected; // next firing at the fixture's now (2026-06-15 12:00 UTC); "" none
    };
    const Case cases[] = {
        {"absolute ahead", VLMAlarmKindAbsolute, "2026-06-15T15:00:00.000", 0, 0, "2026-06-15T15:00:00.000"},
        {"absolute now", VLMAlarmKindAbsolute, "2026-06-15T12:00:00.000", 0, 0, "2026-06-15T12:00:00.000"},
        {"absolute past", VLMAlarmKindAbsolute, "2026-06-15T11:59:00.000", 0, 0, ""},
        {"absolute past repeating hourly", VLMAlarmKindAbsolute, "2026-06-15T09:30:00.000", 0, 3600,
         "2026-06-15T12:30:00.000"},
        {"absolute past repeating on the minute", VLMAlarmKindAbsolute, "2026-06-15T11:00:00.000", 0, 3600,
         "2026-06-15T12:00:00.000"},
        // Faster than once a minute would flood; it fires once only.
        {"absolute past repeating every second", VLMAlarmKindAbsolute, "2026-06-15T11:00:00.000", 0, 1, ""},
        // The action takes its project's due date: the alarm follows the effective date.
        {"an hour before the inherited due date", VLMAlarmKindDueRelative, nullptr, -3600, 0, "2026-06-16T16:00:00.000"},
        {"at the due date", VLMAlarmKindDueRelative, nullptr, 0, 0, "2026-06-16T17:00:00.000"},
        {"after planned", VLMAlarmKindPlannedRelative, nullptr, 1800, 0, "2026-06-16T09:30:00.000"},
        {"no defer date", VLMAlarmKindDeferRelative, nullptr, 0, 0, ""},
        {"a kind this version does not know", QStringLiteral("geofence"), "2026-06-15T15:00:00.000", 0, 0, ""},
    };
    for (const Case& c : cases) {
        AlarmFixture f;
        auto* alarm = static_cast<VLMAlarm*>(f.context.insertNewObjectForEntityForName(VLMAlarmEntityName));
        // Writing the stored values directly lets one loop build all the rows, including the kind
        // "geofence".
        alarm->setStoredValue(VLMAlarm::TaskIndex, TDOObject::referenceVariant(f.task));
        alarm->setStoredValue(VLMAlarm::KindIndex, c.kind);
        if (c.fireDate)
            alarm->setStoredValue(VLMAlarm::FireDateIndex, at(c.fireDate));
        // A zero offset is left unset, so the row at the due date also shows that a missing offset
        // means the date itself.
        if (c.offset != 0)
            alarm->setStoredValue(VLMAlarm::FireOffsetIndex, c.offset);
        alarm->setRepeatInterval(c.repeat);
        f.settle();
        const QDateTime next = alarm->nextFireDate(f.clock.now);
        // An empty expected string, seen by its first character, stands for an alarm that has no
        // next firing.
        if (*c.expected)
            EXPECT_EQ(next, at(c.expected)) << c.name;
        else
            EXPECT_FALSE(next.isValid()) << c.name << " " << qPrintable(next.toString(Qt::ISODate));
    }
}

TEST(Alarm, ARelativeAlarmMovesWithItsDate)
{
    AlarmFixture f;
    // 600 seconds before the project's 17:00 is 16:50.
    VLMAlarm* alarm = VLMAlarm::insertRelativeAlarmForTask(f.task, VLMAlarmKindDueRelative, -600);
    ASSERT_NE(alarm, nullptr);
    f.settle();
    EXPECT_EQ(alarm->nextFireDate(f.clock.now), at("2026-06-16T16:50:00.000"));
    f.task->setDateDue(at("2026-06-15T18:00:00.000")); // earlier than the project's: its own wins
    f.settle();
    EXPECT_EQ(alarm->nextFireDate(f.clock.now), at("2026-06-15T17:50:00.000"));
    // Both due dates have to go. With just the action's own cleared, the project's would apply
    // again and the alarm would still have a date to count from.
    f.task->setDateDue(QDateTime());
    f.launch->task()->setDateDue(QDateTime());
    f.settle();
    EXPECT_FALSE(alarm->nextFireDate(f.clock.now).isValid());

    // The relative form refuses the absolute kind, and the absolute form refuses an invalid date.
    // Both answer null instead of inserting an alarm that could not fire.
    EXPECT_EQ(VLMAlarm::insertRelativeAlarmForTask(f.task, VLMAlarmKindAbsolute, 0), nullptr);
    EXPECT_EQ(VLMAlarm::insertAbsoluteAlarmForTask(f.task, QDateTime()), nullptr);
}

TEST(Alarm, SnoozingKeepsOneSnoozedAlarmPerActionAndUndoTakesItBack)
{
    AlarmFixture f;
    VLPreference* interval = VLPreference::preferenceForKey(VLMAlarmSnoozeIntervalPreferenceKey);
    // The 15 minutes expected below are the default value, so a length left in the preference
    // would break the test. It is restored again once the length checks are done.
    interval->restoreDefaultValue();
    VLMAlarm* due = VLMAlarm::insertRelativeAlarmForTask(f.task, VLMAlarmKindDueRelative, 0);
    f.settle();

    VLMAlarm* snoozed = nullptr;
    // Each snooze is its own undo step, as is the repeat change further down. The undo calls take
    // these three back in reverse order.
    f.step([&] { snoozed = VLMAlarm::initSnoozedAlarmForTask(f.task); });
    ASSERT_NE(snoozed, nullptr);
    EXPECT_TRUE(snoozed->isSnoozed());
    EXPECT_EQ(snoozed->task(), f.task);
    EXPECT_EQ(snoozed->nextFireDate(f.clock.now), f.clock.now.addSecs(15 * 60));
    EXPECT_EQ(f.task->alarms().size(), 2u);

    // Snoozing again, later and with a longer snooze, moves the same alarm.
    f.clock.now = f.clock.now.addSecs(20 * 60);
    // The clock now reads 12:20, after the first snooze's 12:15. Snoozing for an hour from here
    // gives 13:20.
    interval->setDoubleValue(3600);
    VLMAlarm* again = nullptr;
    f.step([&] { again = VLMAlarm::initSnoozedAlarmForTask(f.task); });
    EXPECT_EQ(again, snoozed);
    EXPECT_EQ(f.task->alarms().size(), 2u);
    EXPECT_EQ(again->nextFireDate(f.clock.now), f.clock.now.addSecs(3600));
    // A snoozed alarm fires once: it does not repeat even when told to.
    f.step([&] { again->setRepeatInterval(600); });
    // Asked for 14:20, an hour past the firing at 13:20. Repeating every 600 seconds would have
    // answered 14:20 itself, so an invalid date shows the interval is ignored.
    EXPECT_FALSE(again->nextFireDate(f.clock.now.addSecs(7200)).isValid());
    // Takes back the repeat interval alone; the second snooze still stands.
    f.undo.undo();

    // A snooze of nonsense length is held to a minute … a week.
    interval->setDoubleValue(1);
    EXPECT_EQ(VLMAlarm::snoozeInterval(), 60);
    interval->setDoubleValue(1e12);
    EXPECT_EQ(VLMAlarm::snoozeInterval(), 7 * 24 * 3600);
    interval->restoreDefaultValue();

    // Takes back the second snooze, so the alarm is at 12:15 again. The clock is still at 12:20,
    // where that firing would already be past, so the question is put for 12:00.
    f.undo.undo();
    f.settle();
    EXPECT_EQ(snoozed->nextFireDate(f.clock.now.addSecs(-20 * 60)), at("2026-06-15T12:15:00.000"));
    // Takes back the first snooze, which inserted the alarm. The due alarm is then the one left.
    f.undo.undo();
    f.settle();
    EXPECT_TRUE(snoozed->hasBeenDeletedOrInvalidated());
    ASSERT_EQ(f.task->alarms().size(), 1u);
    EXPECT_EQ(f.task->alarms().front(), due);

    f.context.deleteObject(f.task);
    f.settle();
    // A deleted action and a null one both give no alarm.
    EXPECT_EQ(VLMAlarm::initSnoozedAlarmForTask(f.task), nullptr);
    EXPECT_EQ(VLMAlarm::initSnoozedAlarmForTask(nullptr), nullptr);
}

TEST(Alarm, TheSummarySaysTheFirstAlarmAndHowManyMore)
{
    AlarmFixture f;
    EXPECT_EQ(f.task->alarmsSummaryText(), QString());

    VLMAlarm* before = VLMAlarm::insertRelativeAlarmForTask(f.task, VLMAlarmKindDueRelative, -5400);
    f.settle();
    EXPECT_EQ(f.task->alarmsSummaryText(), QStringLiteral("1 hour, 30 minutes before due"));

    // The expected text goes through the same formatter as the summary, so the test does not
    // depend on how a date is written out.
    const QDateTime date = at("2026-06-16T08:00:00.000");
    VLMAlarm::insertAbsoluteAlarmForTask(f.task, date);
    VLMAlarm::insertRelativeAlarmForTask(f.task, VLMAlarmKindPlannedRelative, 0);
    f.settle();
    // Dated alarms come first (fire-date order), relative ones after them.
    EXPECT_EQ(f.task->alarmsSummaryText(),
              QStringLiteral("%1 and 2 more").arg(VLRelativeDateFormatter::humanReadableDateAndTimeString(date)));

    const struct {
        QString kind;
        double offset;
        const char* text;
    } texts[] = {
        {VLMAlarmKindDueRelative, 0, "When due"},
        {VLMAlarmKindDueRelative, 900, "15 minutes after due"},
        {VLMAlarmKindDeferRelative, -86400, "1 day before available"},
        {VLMAlarmKindDeferRelative, 0, "When available"},
        {VLMAlarmKindPlannedRelative, 7200, "2 hours after planned"},
    };
    // One alarm is rewritten for each row and asked for its own text, so the task's other two
    // alarms have no effect here.
    for (const auto& t : texts) {
        before->setStoredValue(VLMAlarm::KindIndex, t.kind);
        // Zero is stored as no value, which has to read as "When due" and not as "0 minutes"
        // before or after.
        before->setStoredValue(VLMAlarm::FireOffsetIndex, t.offset == 0 ? QVariant() : QVariant(t.offset));
        EXPECT_EQ(before->summaryText(), QLatin1String(t.text));
    }
}
