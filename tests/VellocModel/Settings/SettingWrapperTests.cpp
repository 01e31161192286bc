// The database's settings: defaults and persistent values, times of day,
// observation (handlers and key-value observation per setting name), the
// typed properties, and the due-soon choices with their effect on actions.
#include "StoreTestSupport.h"

#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMSetting.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

#include <gtest/gtest.h>

#include <limits>

using namespace modeltest;

namespace {

VLMSettingWrapper* settings(Fixture& f) { return f.context.settingWrapper(); }

// What one observer heard: prior notices (old values) and changes (new values).
struct Heard {
    QVariantList prior, after;
    platform::ObservationToken token;
    // The callback captures this, so a Heard must stay where it was built for as long as the
    // observation runs.
    Heard(platform::KeyValueObservable* object, const QString& key)
    {
        using namespace platform;
        // With the prior option one change arrives twice: first as a notice with isPrior set,
        // which is recorded by its old value, then as the change itself, recorded by its new
        // value.
        token = object->addObserver(key, KeyValueObservingOptionNew | KeyValueObservingOptionOld | KeyValueObservingOptionPrior,
                                    [this](const KeyValueChange& c) {
                                        if (c.isPrior)
                                            prior << c.oldValue;
                                        else
                                            after << c.newValue;
                                    });
    }
};

} // namespace

TEST(SettingWrapper, DefaultsPersistentValuesAndUndo)
{
    struct Case {
        QString key;
        QVariant other; // a value that is not the default
    };
    const QVariantMap state{{QStringLiteral("items"), QVariantList{QStringLiteral("due"), QStringLiteral("tags")}}};
    // The keys cover a number, a bool, a string and a property list, so the same rules are checked
    // for each kind of value. Each key gets its own fixture, which keeps its undo history apart.
    for (const Case& k : {Case{VLMSettingDueSoonInterval, QVariant::fromValue<qint64>(86400)},
                          Case{VLMSettingFeatureTipsEnabled, false},
                          Case{VLMSettingRequiredRelationshipToProcessInboxItem, QVariant::fromValue<qint64>(2)},
                          Case{VLMSettingProjectInfoReviewRepetitionString, QStringLiteral("@2w")},
                          Case{VLMSettingGlobalMetadataItemState, state}}) {
        SCOPED_TRACE(k.key.toStdString());
        Fixture f;
        VLMSettingWrapper* s = settings(f);
        ASSERT_TRUE(s->isSettingKey(k.key));
        ASSERT_TRUE(s->allSettingKeys().contains(k.key));
        const QVariant def = s->defaultObjectForKey(k.key);
        EXPECT_EQ(s->objectForKey(k.key), def);
        EXPECT_FALSE(s->hasPersistentObjectForKey(k.key));

        // Storing the default pins nothing; storing it persistently keeps it.
        f.step([&] { s->setObjectForKey(def, k.key); });
        EXPECT_FALSE(s->hasPersistentObjectForKey(k.key));
        // Writing the default over an unset value must not even mark the context as changed.
        EXPECT_FALSE(f.context.hasChanges());
        // A setting may have no default at all, as with the layout states; then there is no value
        // to store persistently and this part is skipped.
        if (def.isValid()) {
            f.step([&] { s->setPersistentObjectForKey(def, k.key); });
            EXPECT_TRUE(s->hasPersistentObjectForKey(k.key));
            // Stored and different are separate questions: a pinned default is persistent, yet it
            // is not a non-default value.
            EXPECT_FALSE(s->hasNonDefaultObjectForKey(k.key));
            EXPECT_EQ(s->objectForKey(k.key), def);
        }
        f.step([&] { s->setObjectForKey(k.other, k.key); });
        EXPECT_EQ(s->objectForKey(k.key), k.other);
        EXPECT_TRUE(s->hasNonDefaultObjectForKey(k.key));
        EXPECT_EQ(s->valueForKey(k.key), k.other);
        // Back to the default by removal, by null and by the default itself.
        for (int way = 0; way < 3; ++way) {
            // Each way ends at the default, so the other value is set again before the next one is
            // tried.
            f.step([&] { s->setObjectForKey(k.other, k.key); });
            f.step([&] {
                if (way == 0)
                    s->removeObjectForKey(k.key);
                else if (way == 1)
                    s->setValueForKey(QVariant(), k.key);
                else
                    s->setObjectForKey(def, k.key);
            });
            EXPECT_EQ(s->objectForKey(k.key), def) << way;
            EXPECT_FALSE(s->hasPersistentObjectForKey(k.key)) << way;
        }
        // Takes back the last step, the third way of returning to the default, so the other value
        // shows again; redo repeats that return.
        f.undo.undo();
        EXPECT_EQ(s->objectForKey(k.key), k.other);
        f.undo.redo();
        EXPECT_EQ(s->objectForKey(k.key), def);
    }
}

TEST(SettingWrapper, ValuesOfTheWrongKindReadAsTheDefault)
{
    Fixture f;
    VLMSettingWrapper* s = settings(f);
    // The persistent setter takes the text as it is; the check for the kind happens on reading,
    // where integerForKey answers with two days.
    s->setPersistentObjectForKey(QStringLiteral("soon"), VLMSettingDueSoonInterval); // another client's value
    EXPECT_EQ(s->integerForKey(VLMSettingDueSoonInterval), 2 * 86400);
    s->setPersistentObjectForKey(QStringLiteral("yesterday"), VLMSettingRemoteNotificationGroupIDLastRegenerationDate);
    // This setting has no default date, so a text in its place reads as no value, through the key
    // and through the typed getter alike.
    EXPECT_FALSE(s->objectForKey(VLMSettingRemoteNotificationGroupIDLastRegenerationDate).isValid());
    EXPECT_FALSE(s->remoteNotificationGroupIDLastRegenerationDate().isValid());
    const QDateTime when = at("2026-05-01T08:00:00.000");
    s->setObjectForKey(when, VLMSettingRemoteNotificationGroupIDLastRegenerationDate);
    EXPECT_EQ(s->remoteNotificationGroupIDLastRegenerationDate(), when);
}

// Settings come from transaction files: a number the program cannot use reads
// as the default, and the due-soon arithmetic never overflows on it.
TEST(SettingWrapper, NumbersOutOfRangeReadAsTheDefault)
{
    struct Case {
        QString key;
        QVariant stored;
        qint64 expected;
    };
    const qint64 day = 86400;
    // The extremes, zero, a huge double, NaN and 367 days are refused as an interval, while 7 days
    // passes. Zero depends on the key: it is refused as an interval but is a valid granularity,
    // where 7 falls back to 1.
    for (const Case& k : {Case{VLMSettingDueSoonInterval, QVariant::fromValue<qint64>(std::numeric_limits<qint64>::max()), 2 * day},
                          Case{VLMSettingDueSoonInterval, QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min()), 2 * day},
                          Case{VLMSettingDueSoonInterval, QVariant::fromValue<qint64>(0), 2 * day},
                          Case{VLMSettingDueSoonInterval, QVariant(1e300), 2 * day},
                          Case{VLMSettingDueSoonInterval, QVariant(std::numeric_limits<double>::quiet_NaN()), 2 * day},
                          Case{VLMSettingDueSoonInterval, QVariant::fromValue<qint64>(367 * day), 2 * day},
                          Case{VLMSettingDueSoonInterval, QVariant::fromValue<qint64>(7 * day), 7 * day},
                          Case{VLMSettingDueSoonGranularity, QVariant::fromValue<qint64>(7), 1},
                          Case{VLMSettingDueSoonGranularity, QVariant::fromValue<qint64>(0), 0}}) {
        // A fresh fixture for each row, so a bad value left by one cannot affect the next.
        Fixture f;
        VLMSettingWrapper* s = settings(f);
        s->setPersistentObjectForKey(k.stored, k.key);
        EXPECT_EQ(s->integerForKey(k.key), k.expected) << k.key.toStdString() << " " << k.stored.toString().toStdString();
        // The summaries multiply the interval: computing them must stay defined (the sanitizer build checks).
        VLMTask* t = f.inbox(QStringLiteral("due"));
        // An action with a due date gives the due-soon computation something to work on while the
        // odd value is stored.
        t->setDateDue(f.clock.now.addDays(1));
        f.settle();
        // The context must use the same corrected number as the wrapper. In the granularity rows
        // the interval was not touched and stays at two days.
        EXPECT_EQ(f.context.dueSoonInterval(), k.key == VLMSettingDueSoonInterval ? k.expected : 2 * day);
    }
}

TEST(SettingWrapper, TimesOfDayAreStoredAsADateIn2001)
{
    Fixture f;
    VLMSettingWrapper* s = settings(f);
    // Defaults for the four times of day.
    EXPECT_EQ(s->timeComponentsForSetting(VLMSettingTaskDefaultDueTime), QTime(17, 0));
    EXPECT_EQ(s->timeComponentsForSetting(VLMSettingTaskDefaultStartTime), QTime(0, 0));
    EXPECT_EQ(s->timeComponentsForSetting(VLMSettingTaskDefaultPlannedTime), QTime(9, 0));
    EXPECT_EQ(s->timeComponentsForSetting(VLMSettingTaskDefaultScheduledNotificationTime), QTime(9, 0));

    // The 999 milliseconds are there to be lost: the stored date and the time read back both end
    // at 8:30:15.
    f.step([&] { s->setTimeComponentsForSetting(QTime(8, 30, 15, 999), VLMSettingTaskDefaultDueTime); });
    // Reads the raw value past the time accessor, which shows the storage form: 1 January 2001 in
    // UTC with the time of day on it.
    const QDateTime stored = s->objectForKey(VLMSettingTaskDefaultDueTime).toDateTime();
    EXPECT_EQ(stored, QDateTime(QDate(2001, 1, 1), QTime(8, 30, 15), QTimeZone::utc()));
    EXPECT_EQ(s->timeComponentsForSetting(VLMSettingTaskDefaultDueTime), QTime(8, 30, 15)); // no milliseconds
    f.undo.undo();
    EXPECT_EQ(s->timeComponentsForSetting(VLMSettingTaskDefaultDueTime), QTime(17, 0));

    // A stored date of another day still gives its time (UTC); something that is no date gives the default.
    s->setPersistentObjectForKey(at("2026-03-04T23:59:00.000"), VLMSettingTaskDefaultStartTime);
    EXPECT_EQ(s->timeComponentsForSetting(VLMSettingTaskDefaultStartTime), QTime(23, 59));
    // A number is not taken for a time; the planned time answers 9:00, its default.
    s->setPersistentObjectForKey(QVariant::fromValue<qint64>(5), VLMSettingTaskDefaultPlannedTime);
    EXPECT_EQ(s->timeComponentsForSetting(VLMSettingTaskDefaultPlannedTime), QTime(9, 0));
}

TEST(SettingWrapper, ObservationsHearEveryChangeUntilInvalidated)
{
    Fixture f;
    VLMSettingWrapper* s = settings(f);
    // The handler refers to this list, so it is declared before the observation and is destroyed
    // after it. The same holds for the second pair below.
    QVariantList heard;
    VLMSettingObservation observation = s->addObserverForSettingNamed(
        VLMSettingForecastIncludesOnHoldProjects, [&](const QVariant& v) { heard << v; });
    QVariantList other;
    // Watches a different setting and must stay silent through all the changes below.
    VLMSettingObservation unrelated = s->addObserverForSettingNamed(VLMSettingTagModeShowsParents,
                                                                    [&](const QVariant& v) { other << v; });
    EXPECT_TRUE(observation.isValid());
    f.step([&] { s->setObjectForKey(true, VLMSettingForecastIncludesOnHoldProjects); });
    // Undo and redo count as changes too, so the handler hears them like direct edits.
    f.undo.undo();  // the setting object goes again: the default
    f.undo.redo();
    f.step([&] { s->removeObjectForKey(VLMSettingForecastIncludesOnHoldProjects); });
    // In order: set gives true, undo false, redo true, and removal false, the default. The handler
    // gets the value that now applies, not an empty one for a missing setting.
    EXPECT_EQ(heard, (QVariantList{true, false, true, false}));
    EXPECT_TRUE(other.isEmpty());

    observation.invalidate();
    EXPECT_FALSE(observation.isValid());
    f.step([&] { s->setObjectForKey(true, VLMSettingForecastIncludesOnHoldProjects); });
    // The count stays at the four from before, although the setting changed once more.
    EXPECT_EQ(heard.size(), 4);

    // A handle that outlives its database ends quietly.
    auto context = std::make_unique<VLMEditingContext>();
    VLMSettingObservation late = context->settingWrapper()->addObserverForSettingNamed(VLMSettingFeatureTipsEnabled,
                                                                                       [](const QVariant&) {});
    // Destroys the context and with it the wrapper while the handle is still held; invalidating it
    // afterwards must work without them.
    context.reset();
    late.invalidate();
    EXPECT_FALSE(late.isValid());
}

// Key-value observation: each setting name is a key, and the typed properties
// follow their setting; observers hear "will change" with the old value and the
// change with the new one, whichever way the change came.
TEST(SettingWrapper, KeyValueObservationPerSettingAndProperty)
{
    struct Case {
        // In the first row the observed key is the setting's own name; the other rows observe a
        // property key while the change is made under the setting name.
        QString key;     // observed
        QString setting; // changed
        QVariant value;
        QVariant def;
    };
    const QVariantMap layout{{QStringLiteral("columns"), true}};
    for (const Case& k : {Case{VLMSettingForecastHidesSummaryDots, VLMSettingForecastHidesSummaryDots, true, false},
                          Case{VLMSettingWrapperForecastHidesSummaryDotsKey, VLMSettingForecastHidesSummaryDots, true, false},
                          Case{VLMSettingWrapperFeatureTipsEnabledKey, VLMSettingFeatureTipsEnabled, false, true},
                          Case{VLMSettingWrapperPasteKindKey, VLMSettingPasteKind, QVariant::fromValue<qint64>(2),
                               QVariant::fromValue<qint64>(0)},
                          Case{VLMSettingWrapperQuickEntryMetadataItemStateKey, VLMSettingQuickEntryMetadataItemState, layout,
                               QVariant()}}) {
        SCOPED_TRACE(k.key.toStdString());
        Fixture f;
        VLMSettingWrapper* s = settings(f);
        // Declared after the fixture, so the observer is gone before the wrapper it watches.
        Heard heard(s, k.key);
        EXPECT_EQ(s->valueForKey(k.key), k.def);
        f.step([&] { s->setObjectForKey(k.value, k.setting); });
        f.undo.undo();
        f.undo.redo();
        // Three changes: set, undo, redo. The old values are default, value, default, and the new
        // ones are the mirror of that, so each notice pairs with its change.
        EXPECT_EQ(heard.prior, (QVariantList{k.def, k.value, k.def}));
        EXPECT_EQ(heard.after, (QVariantList{k.value, k.def, k.value}));
        // An unrelated setting says nothing to this key.
        f.step([&] { s->setObjectForKey(true, VLMSettingTagModeShowsParents); });
        // Still three: a change to another setting in the same wrapper does not reach this key.
        EXPECT_EQ(heard.after.size(), 3);
    }
}

TEST(SettingWrapper, TypedPropertiesReadAndWriteTheirSettings)
{
    Fixture f;
    VLMSettingWrapper* s = settings(f);
    EXPECT_EQ(s->pasteKind(), 0);
    EXPECT_TRUE(s->featureTipsEnabled());
    EXPECT_FALSE(s->forecastHidesSummaryDots());
    EXPECT_FALSE(s->globalMetadataItemState().isValid());

    const QVariantMap global{{QStringLiteral("order"), QVariantList{QStringLiteral("project"), QStringLiteral("due")}}};
    const QVariantMap quick{{QStringLiteral("columnar"), false}};
    // All five setters run in one step; the reads below partly go through the general accessors,
    // which shows that a property and its setting share one stored value.
    f.step([&] {
        s->setPasteKind(3);
        s->setFeatureTipsEnabled(false);
        s->setForecastHidesSummaryDots(true);
        s->setGlobalMetadataItemState(global);
        s->setQuickEntryMetadataItemState(quick);
    });
    EXPECT_EQ(s->pasteKind(), 3);
    EXPECT_FALSE(s->boolForKey(VLMSettingFeatureTipsEnabled));
    EXPECT_TRUE(s->boolForKey(VLMSettingForecastHidesSummaryDots));
    // The layout states are property lists under their setting names.
    EXPECT_EQ(s->objectForKey(VLMSettingGlobalMetadataItemState), QVariant(global));
    EXPECT_EQ(s->quickEntryMetadataItemState(), QVariant(quick));
    // Starts listening after the writes, so it hears the reset alone.
    Heard heard(s, VLMSettingWrapperPasteKindKey);
    f.step([&] { s->resetPasteKind(); });
    EXPECT_EQ(s->pasteKind(), 0);
    // A reset removes the stored value instead of storing 0, which reading the property could not
    // tell apart.
    EXPECT_FALSE(s->hasPersistentObjectForKey(VLMSettingPasteKind));
    EXPECT_EQ(heard.after, (QVariantList{QVariant::fromValue<qint64>(0)}));
}

// What the database keeps: a persistent default, a time and a property list
// come back from the file as they were stored.
TEST(SettingWrapper, SettingsSurviveSavingAndReopening)
{
    // Declared outside the block, because the package has to outlive the store that wrote it and
    // be opened again below.
    storetest::Package pkg;
    const QVariantMap state{{QStringLiteral("shown"), QVariantList{true, false}}};
    {
        auto store = pkg.create();
        VLMSettingWrapper* s = store->editingContext()->settingWrapper();
        // Pins the default on purpose. Its value would read the same if it were lost on saving, so
        // after reopening the test asks whether it is persistent.
        s->setPersistentObjectForKey(s->defaultObjectForKey(VLMSettingRequiredRelationshipToProcessInboxItem),
                                     VLMSettingRequiredRelationshipToProcessInboxItem);
        s->setTimeComponentsForSetting(QTime(7, 45), VLMSettingTaskDefaultStartTime);
        s->setGlobalMetadataItemState(state);
        // Without a saved transaction the reopened stores would have nothing to show, so the test
        // stops here on failure.
        ASSERT_TRUE(store->saveTransaction(nullptr));
    }
    // The package is opened once with false and once with true for the cache argument; both ways
    // must give the same settings.
    for (bool cache : {false, true}) {
        auto store = pkg.open(cache);
        ASSERT_TRUE(store);
        VLMSettingWrapper* s = store->editingContext()->settingWrapper();
        EXPECT_TRUE(s->hasPersistentObjectForKey(VLMSettingRequiredRelationshipToProcessInboxItem));
        EXPECT_EQ(s->timeComponentsForSetting(VLMSettingTaskDefaultStartTime), QTime(7, 45));
        EXPECT_EQ(s->globalMetadataItemState(), QVariant(state));
        // Closes the document in each round before the store goes out of scope and the next one
        // opens the same package.
        store->documentClosed();
    }
}

TEST(SettingWrapper, DueSoonChoices)
{
    const auto& choices = VLMDueSoonChoices();
    // Must be an ASSERT: the loop below indexes the expected rows by the number of choices.
    ASSERT_EQ(choices.size(), 7u);
    struct Row {
        qint64 interval;
        int granularity;
    };
    // One day appears twice, with granularity 1 and 0, so the interval alone does not identify a
    // choice; the index lookup has to use both numbers.
    const Row expected[] = {{86400, 1}, {86400, 0}, {2 * 86400, 1}, {3 * 86400, 1}, {4 * 86400, 1}, {5 * 86400, 1}, {604800, 1}};
    for (size_t i = 0; i < choices.size(); ++i) {
        EXPECT_EQ(choices[i].interval, expected[i].interval) << i;
        EXPECT_EQ(choices[i].granularity, expected[i].granularity) << i;
        EXPECT_EQ(VLMDueSoonChoiceIndex(choices[i].interval, choices[i].granularity), int(i));
    }
    // The stored defaults are one of the choices: two days, whole days.
    Fixture f;
    // Index 2 is the row with two days and granularity 1.
    EXPECT_EQ(VLMDueSoonChoiceIndex(f.context.dueSoonInterval(), f.context.dueSoonGranularity()), 2);
    // A pair not in the table falls back to the other granularity, else to none.
    EXPECT_EQ(VLMDueSoonChoiceIndex(3 * 86400, 0), 3);
    EXPECT_EQ(VLMDueSoonChoiceIndex(604800, 0), 6);
    // Ten days matches no row under either granularity, so the answer is -1; callers must check
    // for it before using it as an index.
    EXPECT_EQ(VLMDueSoonChoiceIndex(10 * 86400, 1), -1);
}

// Changing the due-soon setting recomputes every action's due-soon state, is
// announced to observers and undone like any edit.
TEST(SettingWrapper, ChangingTheDueSoonIntervalRecomputesActions)
{
    Fixture f; // now: 2026-06-15 12:00 UTC
    VLMProjectInfo* p = f.project("P");
    VLMTask* inTwoDays = f.action("in two days", p->task());
    // 30 hours from noon on the 15th is 18:00 on the 16th: inside two whole days counted from
    // today, but outside both today and the next 24 hours. The later steps depend on that gap.
    inTwoDays->setDateDue(f.clock.now.addSecs(30 * 3600));
    VLMTask* inFourDays = f.action("in four days", p->task());
    inFourDays->setDateDue(f.clock.now.addDays(4));
    VLMTask* inbox = f.inbox("inbox");
    inbox->setDateDue(f.clock.now.addSecs(30 * 3600));
    f.settle();
    // Both starting states are needed: the observer below can hear a change to true only if the
    // action was not due soon before.
    ASSERT_TRUE(inTwoDays->isDueSoon());
    ASSERT_FALSE(inFourDays->isDueSoon());
    // Watches an action, not the settings, to show that a changed setting reaches the observers of
    // the state computed from it.
    Heard heard(inFourDays, VLMTaskDueSoon);

    const size_t tasks = f.context.registeredObjectCount(VLMTaskEntityName);
    const auto& week = VLMDueSoonChoices()[6];
    // Both settings change in one step, so one undo takes back the pair.
    f.step([&] {
        f.context.settingWrapper()->setObjectForKey(week.granularity, VLMSettingDueSoonGranularity);
        f.context.settingWrapper()->setObjectForKey(week.interval, VLMSettingDueSoonInterval);
    });
    // Compares with all registered tasks, so a recompute that reached just some of them would
    // fail.
    EXPECT_EQ(f.context.lastRecomputedTaskCount(), tasks);
    EXPECT_TRUE(inFourDays->isDueSoon());
    // Both of P's actions now count. The inbox action is due soon as well but lies outside the
    // project.
    EXPECT_EQ(p->summary().numberOfDueSoonTasks, 2);
    EXPECT_EQ(heard.after, (QVariantList{true}));

    // "Today": only what is due before the end of the day.
    const auto& today = VLMDueSoonChoices()[0];
    // Sets the interval alone: the granularity is still 1 from the week before, and one day with
    // whole days means until the coming midnight.
    f.step([&] { f.context.settingWrapper()->setObjectForKey(today.interval, VLMSettingDueSoonInterval); });
    EXPECT_FALSE(inTwoDays->isDueSoon());
    EXPECT_FALSE(inbox->isDueSoon());
    EXPECT_FALSE(inFourDays->isDueSoon());
    // "24 hours" from now.
    f.step([&] {
        // Granularity 0 counts from the present moment instead of to the end of a day. 23 hours
        // ahead is 11:00 tomorrow, which whole days would leave out and 24 hours include; 30 hours
        // stays outside.
        f.context.settingWrapper()->setObjectForKey(0, VLMSettingDueSoonGranularity);
        inbox->setDateDue(f.clock.now.addSecs(23 * 3600));
    });
    EXPECT_TRUE(inbox->isDueSoon());
    EXPECT_FALSE(inTwoDays->isDueSoon());

    // The first undo takes back the 24-hour step, including the moved due date, and the second the
    // switch to today.
    f.undo.undo();
    f.undo.undo();
    f.settle();
    EXPECT_TRUE(inFourDays->isDueSoon()); // back to a week
    // Takes back the week, so the default two days apply again and both actions of P return to the
    // states checked at the start.
    f.undo.undo();
    f.settle();
    EXPECT_FALSE(inFourDays->isDueSoon());
    EXPECT_TRUE(inTwoDays->isDueSoon());
}
