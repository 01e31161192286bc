// Repeating actions: setting their rules, what completing and dropping an
// occurrence does (the copy kept, the dates moved, catching up, counting from
// completion, the end of a series), undo and redo, the notification, and
// repeating groups and projects.
#include "ModelTestSupport.h"
#include "RepetitionTestSupport.h"

#include "Platform/NotificationCenter.h"
#include "VellocModel/Objects/VLMRepetitionRule.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/RowSupport/VLMResolution.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Notifications carry their objects as reference variants. This turns one back into an object, and
// the caller casts it to the type it expects.
TDOObject* objectAt(const QVariant& v) { return TDOObject::objectFromVariant(v); }

// A repeating action set up in one go (outside any undo step the test looks at).
void makeRepeat(VLMTask* task, const char* rule, int scheduleType = VLMRepetitionScheduleTypeRegularly,
                const QString& anchor = VLMTaskDateDue, bool catchUp = false)
{
    // The schedule and anchor go in before the rule, because storing a rule on an action without a
    // schedule puts the default schedule beside it.
    task->setRepetitionScheduleType(scheduleType, anchor);
    task->setCatchUpAutomatically(catchUp);
    platform::Error error;
    // A failed assertion here leaves only this helper. The calling test runs on with an action
    // that does not repeat, so its later failures may just be consequences of this one.
    ASSERT_TRUE(task->setRepetitionRuleString(QString::fromLatin1(rule), &error)) << rule << ": " << qPrintable(error.localizedDescription());
}

// Records, in order, the announcements that an action of one context was copied for its
// repetition. The observer's lambda keeps a pointer to this object, so it must stay where it was
// built and must not be copied or moved while observing.
struct ClonedNotifications {
    struct Seen {
        VLMTask* completed;
        VLMTask* next;
        // True when the action itself goes on as the next occurrence and the copy is the record of
        // the one that was finished.
        bool stable;
    };
    std::vector<Seen> seen;
    platform::ObservationToken token;
    explicit ClonedNotifications(VLMEditingContext* context)
    {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            VLMTaskClonedForRepetitionNotification, context, [this](const platform::Notification& n) {
                seen.push_back({static_cast<VLMTask*>(objectAt(n.userInfo.value(VLMTaskClonedForRepetitionCompletedTaskKey))),
                                static_cast<VLMTask*>(objectAt(n.userInfo.value(VLMTaskClonedForRepetitionNextOccurrenceTaskKey))),
                                n.userInfo.value(VLMTaskClonedForRepetitionIsUsingStableRepeatsKey).toBool()});
            });
    }
};

// ---- setting the repetition ----

TEST(RepeatingTaskSettings, RulesAreCheckedAndStoredWithTheirSchedule)
{
    Fixture f;
    VLMTask* t = f.inbox("water the plants");
    f.settle();
    // Counts announcements of the derived "repeats" value. It must rise only when repetition goes
    // on or off: once for the first accepted rule and once for switching off, but not for the
    // schedule and catch-up edits in between.
    int repeatsChanges = 0;
    const platform::ObservationToken token =
        t->addObserver(VLMTaskRepeats, platform::KeyValueObservingOptionNew, [&](const platform::KeyValueChange&) { ++repeatsChanges; });

    platform::Error error;
    // A numbered weekday such as 1MO has no meaning in a weekly rule, and the iCalendar standard
    // does not allow it there.
    EXPECT_FALSE(t->setRepetitionRuleString(QStringLiteral("FREQ=WEEKLY;BYDAY=1MO"), &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorInvalidRepetitionRule));
    EXPECT_FALSE(t->repeats()) << "a refused rule changes nothing";
    EXPECT_EQ(t->repetitionScheduleType(), VLMRepetitionScheduleTypeNone);
    EXPECT_TRUE(t->repeatSummaryText().isEmpty());

    // The prefix and the lower case are accepted on input, but the rule is stored in one normal
    // form. Comparing stored strings therefore works whichever way the rule was typed.
    ASSERT_TRUE(t->setRepetitionRuleString(QStringLiteral("rrule:freq=weekly;byday=mo"), &error));
    EXPECT_TRUE(t->repeats());
    EXPECT_TRUE(t->valueForKey(VLMTaskRepeats).toBool());
    EXPECT_EQ(repeatsChanges, 1);
    EXPECT_EQ(t->repetitionRuleString(), QStringLiteral("FREQ=WEEKLY;BYDAY=MO"));
    EXPECT_EQ(t->valueForKey(VLMTaskRepetitionRuleString).toString(), QStringLiteral("FREQ=WEEKLY;BYDAY=MO"));
    // The default schedule is stored with it, so the three values agree.
    EXPECT_EQ(t->valueForKey(VLMTaskRepetitionScheduleType).toInt(), VLMRepetitionDefaultScheduleType);
    EXPECT_EQ(t->valueForKey(VLMTaskRepetitionAnchorDateKey).toString(), VLMTaskDateDue);
    EXPECT_EQ(t->valueForKey(VLMTaskRepetitionMethod).toString(), VLMRepetitionMethodStringFixed);

    t->setRepetitionScheduleType(VLMRepetitionScheduleTypeFromCompletion, VLMTaskDateToStart);
    t->setCatchUpAutomatically(true);
    EXPECT_EQ(t->repetitionScheduleType(), VLMRepetitionScheduleTypeFromCompletion);
    EXPECT_EQ(t->lossyRepetitionAnchorDateKey(), VLMTaskDateToStart);
    // The older single method value is kept in step with the newer pair: counting from completion
    // on the defer date corresponds to "defer again".
    EXPECT_EQ(t->legacyRepetitionMethod(), VLMRepetitionMethodDeferAgain);
    EXPECT_TRUE(t->catchUpAutomatically());

    // Off ends all of it, in one undo step.
    f.undo.beginUndoGrouping();
    t->setRepeats(false);
    f.undo.endUndoGrouping();
    EXPECT_FALSE(t->repeats());
    EXPECT_EQ(repeatsChanges, 2);
    // toBool() is false for an unset value as well as for zero or an empty string, so either way
    // of clearing passes. A leftover method string such as "fixed" would read as true and fail.
    for (const QString& key : {VLMTaskRepetitionScheduleType, VLMTaskRepetitionAnchorDateKey, VLMTaskRepetitionMethod,
                               VLMTaskCatchUpAutomatically})
        EXPECT_FALSE(t->valueForKey(key).toBool()) << qPrintable(key);
    f.undo.undo();
    EXPECT_EQ(t->repetitionRuleString(), QStringLiteral("FREQ=WEEKLY;BYDAY=MO"));
    EXPECT_EQ(t->legacyRepetitionMethod(), VLMRepetitionMethodDeferAgain);
    EXPECT_TRUE(t->catchUpAutomatically());

    // On gives the default rule; an empty rule string is off.
    VLMTask* u = f.inbox("u");
    u->setRepeats(true);
    EXPECT_EQ(u->repetitionRuleString(), VLMRepetitionRuleDefaultRuleString);
    EXPECT_EQ(u->repetitionScheduleType(), VLMRepetitionDefaultScheduleType);
    EXPECT_EQ(u->lossyRepetitionAnchorDateKey(), VLMTaskDateDue);
    // Clearing the rule counts as success, so it returns true and needs no error object.
    EXPECT_TRUE(u->setRepetitionRuleString(QString()));
    EXPECT_FALSE(u->repeats());
}

TEST(RepeatingTaskSettings, OlderValuesAreReadThroughTheMethod)
{
    Fixture f;
    // Each row gives the stored method, then the schedule type, anchor and legacy method that must
    // be read from it. The empty string stands for an action with no method at all, which reads as
    // the default schedule on the due date.
    const struct {
        const char* method;
        int scheduleType;
        QString anchor;
        int legacy;
    } cases[] = {
        {"fixed", VLMRepetitionScheduleTypeRegularly, VLMTaskDateDue, VLMRepetitionMethodFixed},
        {"start-after-completion", VLMRepetitionScheduleTypeFromCompletion, VLMTaskDateToStart, VLMRepetitionMethodDeferAgain},
        {"due-after-completion", VLMRepetitionScheduleTypeFromCompletion, VLMTaskDateDue, VLMRepetitionMethodDueAgain},
        {"", VLMRepetitionDefaultScheduleType, VLMTaskDateDue, VLMRepetitionMethodFixed},
    };
    for (const auto& c : cases) {
        // As another device wrote it: only the rule and the method.
        VLMTask* t = f.inbox(c.method);
        // Writing by key stores the rule alone, whereas setRepetitionRuleString() would add a
        // schedule and so hide the fallback being tested.
        ASSERT_TRUE(t->setValueForKey(QStringLiteral("FREQ=DAILY"), VLMTaskRepetitionRuleString));
        if (*c.method)
            ASSERT_TRUE(t->setValueForKey(QString::fromLatin1(c.method), VLMTaskRepetitionMethod));
        EXPECT_EQ(t->repetitionScheduleType(), c.scheduleType) << c.method;
        EXPECT_EQ(t->lossyRepetitionAnchorDateKey(), c.anchor) << c.method;
        EXPECT_EQ(t->legacyRepetitionMethod(), c.legacy) << c.method;
    }
}

// ---- completing ----

TEST(RepeatingTaskCompletion, KeepsACopyBeforeTheActionAndMovesItOn)
{
    // Fixing the local zone to UTC keeps weekdays and times of day the same on every machine,
    // since rules are worked out in local time.
    LocalTimeZone zone("UTC");
    Fixture f;
    VLMProjectInfo* p = f.project("Home");
    VLMTask* before = f.action("before", p->task());
    VLMTask* t = f.action("Water the plants", p->task());
    VLMTask* after = f.action("after", p->task());
    VLMContext* garden = f.tag("Garden");
    VLMContext* weekly = f.tag("Weekly");
    t->setOrderedTags({garden, weekly});
    t->setNote(QStringLiteral("the ferns too"));
    t->setFlagged(true);
    t->setEstimatedMinutes(15);
    t->setDateDue(at("2026-06-15T15:00:00.000"));      // Monday
    t->setDateToStart(at("2026-06-14T15:00:00.000"));  // a day before
    makeRepeat(t, "FREQ=WEEKLY;BYDAY=MO,TH");
    f.settle();
    const QString identifier = t->persistentIdentifier();
    // The dates to come can be asked for before anything is completed. From Monday the 15th the
    // rule's next day is Thursday the 18th, three days on, and the start date moves by the same
    // three days from the 14th to the 17th.
    EXPECT_EQ(t->nextDueDate(), at("2026-06-18T15:00:00.000"));
    EXPECT_EQ(t->nextStartDate(), at("2026-06-17T15:00:00.000"));
    EXPECT_FALSE(t->nextPlannedDate().isValid()) << "it has no planned date";

    ClonedNotifications cloned(&f.context);
    QStringList resolutions;
    const platform::ObservationToken did = platform::NotificationCenter::defaultCenter().addObserver(
        VLMTaskDidResolveTaskNotification, &f.context,
        [&](const platform::Notification& n) { resolutions << n.userInfo.value(VLMTaskResolutionKey).toString(); });

    // Completing makes a copy, gives it tags and moves the dates of the action. The group joins
    // all of this into the single step that is undone below.
    f.undo.beginUndoGrouping();
    // The returned action is the finished record, not the one it was called on. Code that holds t
    // goes on holding the live action.
    VLMTask* copy = t->complete();
    f.undo.endUndoGrouping();
    f.settle();

    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, t);
    // The copy is the occurrence done: the action's content, its old dates, completed now.
    EXPECT_EQ(copy->dateCompleted(), f.clock.now);
    EXPECT_EQ(copy->name(), t->name());
    EXPECT_EQ(copy->note(), t->note());
    EXPECT_TRUE(copy->isFlagged());
    EXPECT_EQ(copy->estimatedMinutes(), 15);
    EXPECT_EQ(copy->orderedTags(), (std::vector<VLMContext*>{garden, weekly}));
    EXPECT_EQ(copy->dateDue(), at("2026-06-15T15:00:00.000"));
    EXPECT_EQ(copy->dateToStart(), at("2026-06-14T15:00:00.000"));
    EXPECT_FALSE(copy->repeats()) << "the record does not start a second series";
    EXPECT_EQ(copy->parent(), p->task());
    EXPECT_EQ(p->task()->children(), (std::vector<VLMTask*>{before, copy, t, after})) << "placed just before it";
    // The action itself moves on, its dates a day apart as before.
    EXPECT_EQ(t->persistentIdentifier(), identifier);
    EXPECT_FALSE(t->isCompleted());
    EXPECT_TRUE(t->repeats());
    EXPECT_EQ(t->dateDue(), at("2026-06-18T15:00:00.000"));
    EXPECT_EQ(t->dateToStart(), at("2026-06-17T15:00:00.000"));
    EXPECT_EQ(t->orderedTags(), (std::vector<VLMContext*>{garden, weekly}));

    ASSERT_EQ(cloned.seen.size(), 1u);
    EXPECT_EQ(cloned.seen[0].completed, copy);
    EXPECT_EQ(cloned.seen[0].next, t);
    EXPECT_TRUE(cloned.seen[0].stable) << "the action keeps its identity";
    // The resolution is announced once as a completion, although the action it was asked of
    // remains open.
    EXPECT_EQ(resolutions, QStringList{VLMTaskResolutionComplete});

    // One undo step takes all of it back, and redo brings it again.
    f.undo.undo();
    f.settle();
    // The copy's pointer is still usable after the undo and reports itself as deleted. Redo
    // revives the same object rather than making another, as the checks after it show.
    EXPECT_TRUE(copy->hasBeenDeletedOrInvalidated());
    EXPECT_EQ(t->dateDue(), at("2026-06-15T15:00:00.000"));
    EXPECT_EQ(t->dateToStart(), at("2026-06-14T15:00:00.000"));
    EXPECT_EQ(p->task()->children(), (std::vector<VLMTask*>{before, t, after}));
    f.undo.redo();
    f.settle();
    EXPECT_FALSE(copy->hasBeenDeletedOrInvalidated());
    EXPECT_TRUE(copy->isCompleted());
    EXPECT_EQ(copy->orderedTags(), (std::vector<VLMContext*>{garden, weekly}));
    EXPECT_EQ(t->dateDue(), at("2026-06-18T15:00:00.000"));
    EXPECT_EQ(p->task()->children(), (std::vector<VLMTask*>{before, copy, t, after}));
    EXPECT_EQ(cloned.seen.size(), 1u) << "redo replays the change, not the announcement";
}

TEST(RepeatingTaskCompletion, NextOccurrenceByScheduleAnchorAndCatchingUp)
{
    LocalTimeZone zone("UTC");
    const int regularly = VLMRepetitionScheduleTypeRegularly, fromCompletion = VLMRepetitionScheduleTypeFromCompletion;
    // The clock reads Monday 2026-06-15 12:00 UTC.
    const struct {
        const char* why;
        const char* rule;
        // A regular schedule counts from the old date, a completion schedule from the clock. Every
        // three days from completion on the 15th gives the 18th at the old due time of 17:00, but
        // an hourly rule starts from the moment itself, so 12:00 plus two hours is 14:00.
        int scheduleType;
        // The rule is applied to this date and the others keep their distance from it. A weekly
        // rule on the defer date moves it to the 22nd, and the due date, two days later before,
        // becomes the 24th.
        QString anchor;
        // Catching up repeats the step until the date lies ahead of the clock. From 08:00 every
        // three hours, 11:00 is already past at noon, so the result is 14:00. At least one step is
        // always taken, even when the old date was still to come.
        bool catchUp;
        VLMRepetitionDates before;
        VLMRepetitionDates after;
    } cases[] = {
        {"regularly, on time", "FREQ=WEEKLY;BYDAY=MO,TH", regularly, VLMTaskDateDue, false,
         {{}, {}, at("2026-06-15T15:00:00.000")}, {{}, {}, at("2026-06-18T15:00:00.000")}},
        {"regularly, late: the next one after the last", "FREQ=DAILY", regularly, VLMTaskDateDue, false,
         {{}, {}, at("2026-06-05T15:00:00.000")}, {{}, {}, at("2026-06-06T15:00:00.000")}},
        {"catching up skips what is past", "FREQ=DAILY", regularly, VLMTaskDateDue, true,
         {{}, {}, at("2026-06-05T15:00:00.000")}, {{}, {}, at("2026-06-15T15:00:00.000")}},
        {"catching up by even hours", "FREQ=HOURLY;INTERVAL=3", regularly, VLMTaskDateDue, true,
         {{}, {}, at("2026-06-15T08:00:00.000")}, {{}, {}, at("2026-06-15T14:00:00.000")}},
        {"catching up when early changes nothing", "FREQ=WEEKLY", regularly, VLMTaskDateDue, true,
         {{}, {}, at("2026-06-20T09:00:00.000")}, {{}, {}, at("2026-06-27T09:00:00.000")}},
        {"from completion: the day of completion at the due time", "FREQ=DAILY;INTERVAL=3", fromCompletion, VLMTaskDateDue, false,
         {at("2026-06-09T17:00:00.000"), {}, at("2026-06-10T17:00:00.000")},
         {at("2026-06-17T17:00:00.000"), {}, at("2026-06-18T17:00:00.000")}},
        {"from completion on the defer date", "FREQ=WEEKLY", fromCompletion, VLMTaskDateToStart, false,
         {at("2026-06-10T09:00:00.000"), {}, at("2026-06-12T09:00:00.000")},
         {at("2026-06-22T09:00:00.000"), {}, at("2026-06-24T09:00:00.000")}},
        {"from completion by the hour", "FREQ=HOURLY;INTERVAL=2", fromCompletion, VLMTaskDateDue, false,
         {{}, {}, at("2026-06-15T09:00:00.000")}, {{}, {}, at("2026-06-15T14:00:00.000")}},
        {"on the planned date", "FREQ=DAILY", regularly, VLMTaskDatePlanned, false,
         {{}, at("2026-06-15T10:00:00.000"), at("2026-06-16T10:00:00.000")},
         {{}, at("2026-06-16T10:00:00.000"), at("2026-06-17T10:00:00.000")}},
        {"an anchor not set falls back to another date", "FREQ=DAILY", regularly, VLMTaskDateToStart, false,
         {{}, {}, at("2026-06-15T18:00:00.000")}, {{}, {}, at("2026-06-16T18:00:00.000")}},
        {"month ends keep the defer date's distance", "FREQ=MONTHLY;BYMONTHDAY=-1", regularly, VLMTaskDateDue, false,
         {at("2026-05-28T12:00:00.000"), {}, at("2026-05-31T12:00:00.000")},
         {at("2026-06-27T12:00:00.000"), {}, at("2026-06-30T12:00:00.000")}},
    };
    for (const auto& c : cases) {
        // A new database for each row keeps the copies and actions of earlier rows out of the way.
        Fixture f;
        VLMTask* t = f.inbox(c.why);
        t->setDateToStart(c.before.defer);
        t->setDatePlanned(c.before.planned);
        t->setDateDue(c.before.due);
        makeRepeat(t, c.rule, c.scheduleType, c.anchor, c.catchUp);
        f.settle();
        // The three previews are read before completing and compared with the same expected dates
        // as the result, so the preview and the real move cannot drift apart.
        EXPECT_EQ(t->nextDueDate(), c.after.due) << c.why;
        EXPECT_EQ(t->nextStartDate(), c.after.defer) << c.why;
        EXPECT_EQ(t->nextPlannedDate(), c.after.planned) << c.why;

        VLMTask* copy = t->complete();
        // If the series had ended, copy and t would be one object and the comparisons below would
        // mean nothing. A failure here stops the remaining rows as well.
        ASSERT_NE(copy, t) << c.why;
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        EXPECT_EQ((VLMRepetitionDates{t->dateToStart(), t->datePlanned(), t->dateDue()}), c.after) << c.why;
        EXPECT_EQ((VLMRepetitionDates{copy->dateToStart(), copy->datePlanned(), copy->dateDue()}), c.before) << c.why;
        EXPECT_EQ(copy->dateCompleted(), f.clock.now) << c.why;
    }
}

TEST(RepeatingTaskCompletion, DaysKeepTheirTimeAcrossDaylightSaving)
{
    LocalTimeZone zone("Europe/Berlin");
    // Without zone data the times would not cross the change to summer time, so the test stops
    // here instead of giving a misleading result.
    ASSERT_TRUE(berlinIsLocal()) << "no time zone data for Europe/Berlin";
    Fixture f;
    f.clock.now = local("2026-03-28T20:00");
    VLMTask* t = f.inbox("stretch");
    // This is the day before the clocks go forward in Berlin. 09:00 is 08:00 UTC on the 28th but
    // 07:00 UTC on the 29th, so adding 24 hours would give 10:00 local time; the move has to be
    // made in calendar days.
    t->setDateDue(local("2026-03-28T09:00"));
    t->setDateToStart(local("2026-03-28T07:30"));
    makeRepeat(t, "FREQ=DAILY");
    t->complete();
    EXPECT_EQ(wallOf(t->dateDue()), QStringLiteral("2026-03-29T09:00"));
    EXPECT_EQ(wallOf(t->dateToStart()), QStringLiteral("2026-03-29T07:30"));
    EXPECT_EQ(t->dateDue(), at("2026-03-29T07:00:00.000")) << "summer time: an hour less in UTC";
}

TEST(RepeatingTaskCompletion, TheLastOccurrenceCompletesTheActionItself)
{
    LocalTimeZone zone("UTC");
    Fixture f;
    VLMTask* t = f.inbox("three times");
    t->setDateDue(at("2026-06-15T15:00:00.000"));
    // The count includes the occurrence now open, so three means two copies and then the action
    // itself.
    makeRepeat(t, "FREQ=DAILY;COUNT=3");
    ClonedNotifications cloned(&f.context);

    VLMTask* first = t->complete();
    EXPECT_NE(first, t);
    // The rest of the series is kept in the rule: each completed occurrence lowers the stored
    // count by one.
    EXPECT_EQ(t->repetitionRuleString(), QStringLiteral("FREQ=DAILY;COUNT=2"));
    VLMTask* second = t->complete();
    EXPECT_NE(second, t);
    EXPECT_EQ(t->repetitionRuleString(), QStringLiteral("FREQ=DAILY;COUNT=1"));
    EXPECT_EQ(t->dateDue(), at("2026-06-17T15:00:00.000"));
    EXPECT_FALSE(t->nextDueDate().isValid()) << "no occurrence follows";
    // With no occurrence left, complete() finishes the action itself and returns it. A caller can
    // tell the two outcomes apart by comparing the result with the action.
    EXPECT_EQ(t->complete(), t);
    EXPECT_TRUE(t->isCompleted());
    EXPECT_EQ(t->dateDue(), at("2026-06-17T15:00:00.000"));
    EXPECT_EQ(cloned.seen.size(), 2u);
    // Two copies and the action itself, with no third copy for the final completion.
    EXPECT_EQ(f.context.inboxTasks().size(), 3u);

    // A date the series may not pass ends it as well, and so does catching
    // up beyond the last occurrence.
    VLMTask* until = f.inbox("until");
    until->setDateDue(at("2026-06-15T15:00:00.000"));
    // One week after the 15th is the 22nd, which lies beyond the 20th, so no occurrence follows.
    makeRepeat(until, "FREQ=WEEKLY;UNTIL=20260620");
    EXPECT_EQ(until->complete(), until);
    EXPECT_TRUE(until->isCompleted());
    VLMTask* late = f.inbox("late");
    late->setDateDue(at("2026-06-01T15:00:00.000"));
    // Five daily occurrences from 1 June end on 5 June, all before the clock's 15 June. Catching
    // up finds none ahead and ends the series instead of settling on a past date.
    makeRepeat(late, "FREQ=DAILY;COUNT=5", VLMRepetitionScheduleTypeRegularly, VLMTaskDateDue, true);
    EXPECT_EQ(late->complete(), late);
    // Without any date there is no occurrence to move to: it is done like any action.
    VLMTask* undated = f.inbox("undated");
    makeRepeat(undated, "FREQ=DAILY");
    EXPECT_FALSE(undated->nextDueDate().isValid());
    EXPECT_EQ(undated->complete(), undated);
    EXPECT_TRUE(undated->isCompleted());
    VLMTask* undatedDrop = f.inbox("undated drop");
    makeRepeat(undatedDrop, "FREQ=DAILY");
    // Even when only this occurrence is to be dropped, an action without dates has no next one and
    // is dropped itself. An invalid drop date is accepted.
    EXPECT_EQ(undatedDrop->dropWithDateDropped(QDateTime(), true), undatedDrop);
    EXPECT_TRUE(undatedDrop->isDropped());
    // Endings make no copy, so none of the completions and drops since the second copy was
    // announced.
    EXPECT_EQ(cloned.seen.size(), 2u);
}

TEST(RepeatingTaskCompletion, AStoredRuleThatCannotBeReadCompletesTheAction)
{
    // The summary compared below is text for the user, so the language is fixed.
    EnglishLocale english;
    Fixture f;
    VLMTask* t = f.inbox("odd");
    t->setDateDue(at("2026-06-15T15:00:00.000"));
    // As a newer version or another program might have written it.
    ASSERT_TRUE(t->setValueForKey(QStringLiteral("FREQ=DAILY;BYHOUR=9,17"), VLMTaskRepetitionRuleString));
    // A stored rule counts as repeating even when it cannot be read. Only working out a next date
    // fails, and completing then treats the action like one whose series is over.
    EXPECT_TRUE(t->repeats());
    EXPECT_EQ(t->repeatSummaryText(), QStringLiteral("Repeats by a rule Velloc cannot read"));
    EXPECT_FALSE(t->nextDueDate().isValid());
    EXPECT_EQ(t->complete(), t);
    EXPECT_TRUE(t->isCompleted());
    EXPECT_EQ(t->repetitionRuleString(), QStringLiteral("FREQ=DAILY;BYHOUR=9,17")) << "the rule is kept as it was";
}

// ---- dropping ----

TEST(RepeatingTaskDrop, ThisOccurrenceOrTheWholeRepetition)
{
    LocalTimeZone zone("UTC");
    Fixture f;
    VLMTask* t = f.inbox("stand-up");
    t->setDateDue(at("2026-06-15T09:30:00.000"));
    makeRepeat(t, "FREQ=WEEKLY;BYDAY=MO,WE,FR");
    f.settle();
    ClonedNotifications cloned(&f.context);

    // This occurrence: a dropped copy is kept, the action goes on.
    const QDateTime when = at("2026-06-15T09:00:00.000");
    // The second argument limits the drop to this occurrence. The action moves from Monday to
    // Wednesday the 17th while the copy carries the drop date.
    VLMTask* copy = t->dropWithDateDropped(when, true);
    ASSERT_NE(copy, t);
    EXPECT_EQ(copy->dateHidden(), when);
    EXPECT_FALSE(copy->isCompleted());
    EXPECT_FALSE(t->isDropped());
    EXPECT_EQ(t->dateDue(), at("2026-06-17T09:30:00.000"));
    ASSERT_EQ(cloned.seen.size(), 1u);
    EXPECT_EQ(cloned.seen[0].completed, copy);
    EXPECT_EQ(f.context.inboxTasks(), (std::vector<VLMTask*>{copy, t}));

    // Completely: the action itself, repetition and all; so does the active state's setter.
    EXPECT_EQ(t->dropWithDateDropped(when, false), t);
    EXPECT_TRUE(t->isDropped());
    EXPECT_EQ(t->dateDue(), at("2026-06-17T09:30:00.000"));
    VLMTask* inactive = f.inbox("inactive");
    inactive->setDateDue(at("2026-06-15T09:30:00.000"));
    makeRepeat(inactive, "FREQ=DAILY");
    // Making a repeating action inactive ends the whole repetition. It does not skip to the next
    // occurrence, and no copy is announced.
    inactive->setActive(false);
    EXPECT_TRUE(inactive->isDropped());
    EXPECT_EQ(cloned.seen.size(), 1u);

    // Through the resolution the application performs: one undo step each.
    VLMTask* u = f.inbox("review");
    u->setDateDue(at("2026-06-15T16:00:00.000"));
    makeRepeat(u, "FREQ=DAILY");
    f.settle();
    ASSERT_TRUE(VLMTreeObject::performResolutionAction(VLMTreeObjectResolutionOperation::Drop, {u}, when, true, false));
    f.settle();
    EXPECT_EQ(f.undo.undoActionName(), VLMTr::tr("Drop"));
    EXPECT_FALSE(u->isDropped());
    EXPECT_EQ(u->dateDue(), at("2026-06-16T16:00:00.000"));
    // The regular schedule counts from the due date of the 16th that the drop left behind, so the
    // result is the 17th although the completion is dated the 15th.
    ASSERT_TRUE(VLMTreeObject::performResolutionAction(VLMTreeObjectResolutionOperation::Complete, {u}, when, true, false));
    f.settle();
    EXPECT_EQ(f.undo.undoActionName(), VLMTr::tr("Complete"));
    EXPECT_EQ(u->dateDue(), at("2026-06-17T16:00:00.000"));
    // One copy from the first drop, and one each from the drop and the completion performed here.
    EXPECT_EQ(cloned.seen.size(), 3u);
    // The completion and the drop are separate steps, so two undos are needed, and each takes its
    // own copy away again.
    f.undo.undo();
    f.undo.undo();
    f.settle();
    EXPECT_EQ(u->dateDue(), at("2026-06-15T16:00:00.000"));
    EXPECT_EQ(f.context.inboxTasks(), (std::vector<VLMTask*>{copy, t, inactive, u}));

    // The question the application asks names the repeating actions that remain.
    const auto question = VLMDropRepeatingTaskAlertInfo::initWithTasks({t, u});
    ASSERT_TRUE(question);
    EXPECT_EQ(question->repeatingTasks(), std::vector<VLMTask*>{u}) << "a dropped one is not asked about";
    // The copy does not repeat, so there is nothing to ask and no question is made.
    EXPECT_FALSE(VLMDropRepeatingTaskAlertInfo::initWithTasks({copy}));
}

// ---- groups and projects ----

TEST(RepeatingTaskCompletion, AGroupOrProjectStartsOverWithItsActions)
{
    LocalTimeZone zone("UTC");
    Fixture f;
    VLMFolder* folder = f.folder("Household");
    VLMProjectInfo* first = f.project("first", folder);
    VLMProjectInfo* p = f.project("Monthly accounts", folder, VLMProjectTypeSequential);
    // This folder follows the project among the children of the same parent. The list of child
    // projects leaves folders out, so the copy's place before it is checked by rank further down.
    VLMFolder* last = f.folder("last", folder);
    VLMTask* gather = f.action("gather receipts", p->task());
    VLMTask* file = f.action("file them", p->task());
    VLMTask* nested = f.action("scan", file);
    p->task()->setDateDue(at("2026-06-30T18:00:00.000"));
    gather->setDateDue(at("2026-06-25T18:00:00.000"));
    makeRepeat(p->task(), "FREQ=MONTHLY;BYMONTHDAY=-1");
    // This action has no rule of its own, so it simply becomes completed. It gives the occurrence
    // one finished and one open child before the project is completed.
    gather->complete();
    f.settle();
    ASSERT_TRUE(gather->isCompleted());

    f.undo.beginUndoGrouping();
    VLMTask* copy = p->task()->complete();
    f.undo.endUndoGrouping();
    f.settle();

    // The copy is a completed project of its own, just before the original.
    ASSERT_NE(copy, p->task());
    // The copy of a project's task brings its own project information, placed in the same folder
    // and with the same type.
    VLMProjectInfo* copyProject = copy->projectInfo();
    ASSERT_NE(copyProject, nullptr);
    EXPECT_EQ(copyProject->folder(), folder);
    EXPECT_EQ(copyProject->status(), VLMStatusDone);
    EXPECT_EQ(copyProject->projectType(), VLMProjectTypeSequential);
    const std::vector<VLMProjectInfo*> projects = folder->childProjects();
    EXPECT_EQ(projects, (std::vector<VLMProjectInfo*>{first, copyProject, p}));
    EXPECT_LT(copy->rank(), last->rank());
    // Its actions are the occurrence's, done or not; a nested one too.
    const std::vector<VLMTask*> copied = copy->children();
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0]->name(), QStringLiteral("gather receipts"));
    EXPECT_TRUE(copied[0]->isCompleted());
    EXPECT_EQ(copied[0]->dateDue(), at("2026-06-25T18:00:00.000"));
    EXPECT_EQ(copied[1]->name(), QStringLiteral("file them"));
    ASSERT_EQ(copied[1]->children().size(), 1u);
    EXPECT_EQ(copied[1]->children()[0]->name(), QStringLiteral("scan"));
    // Checked by its effective state: it lies inside a completed project and counts as done
    // through that, whether or not it was ever completed itself.
    EXPECT_TRUE(copied[1]->isEffectiveCompleted());

    // The project starts over: its actions remaining, moved with it.
    EXPECT_EQ(p->status(), VLMStatusActive);
    // The month's last day moves from 30 June to 31 July, which is 31 days. The child's due date
    // moves by the same 31 days, from 25 June to 26 July.
    EXPECT_EQ(p->task()->dateDue(), at("2026-07-31T18:00:00.000"));
    EXPECT_FALSE(gather->isCompleted());
    EXPECT_EQ(gather->dateDue(), at("2026-07-26T18:00:00.000")) << "five days before the project's end, as before";
    // The original actions stay in the live project and are reopened there, while the record holds
    // new ones. References to them thus follow the project into its next round.
    EXPECT_EQ(p->task()->children(), (std::vector<VLMTask*>{gather, file}));
    EXPECT_EQ(file->children(), std::vector<VLMTask*>{nested});

    f.undo.undo();
    f.settle();
    EXPECT_TRUE(copyProject->hasBeenDeletedOrInvalidated());
    EXPECT_TRUE(copy->hasBeenDeletedOrInvalidated());
    // The child had been completed before the group was opened, so undoing the project's
    // completion brings that state back and does not reopen it.
    EXPECT_TRUE(gather->isCompleted());
    EXPECT_EQ(gather->dateDue(), at("2026-06-25T18:00:00.000"));
    EXPECT_EQ(folder->childProjects(), (std::vector<VLMProjectInfo*>{first, p}));
}

TEST(RepeatingTaskCompletion, TheCopyFindsItsPlaceWithoutAGapInTheRanks)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* a = f.action("a", p->task());
    VLMTask* t = f.action("t", p->task());
    // Neighbouring ranks leave no whole number free for the copy, so room has to be made by
    // renumbering. Only the strict order is checked afterwards, because the ranks may change.
    a->setRank(100);
    t->setRank(101);
    t->setDateDue(at("2026-06-15T15:00:00.000"));
    makeRepeat(t, "FREQ=DAILY");
    VLMTask* copy = t->complete();
    EXPECT_EQ(p->task()->children(), (std::vector<VLMTask*>{a, copy, t}));
    EXPECT_LT(a->rank(), copy->rank());
    EXPECT_LT(copy->rank(), t->rank());
}

} // namespace
