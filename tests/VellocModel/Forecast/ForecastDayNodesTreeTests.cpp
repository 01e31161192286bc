// The sidebar's day tree: each day's counts over the database and how they
// follow edits, settings and the window's focus; selecting days; the new grid
// a new day brings.
#include "ForecastTestSupport.h"

#include "Platform/RunLoop.h"
#include "VellocModel/Forecast/VLMForecastTreeControllers.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Trees/VLMBindingPoint.h"

using namespace forecasttest;

namespace {

// The counts as "badge/kind overdue,dueSoon,total", with "+" when the day has content.
QString countsOf(const VLMForecastDayNode* node)
{
    return QStringLiteral("%1/%2 %3,%4,%5%6")
        .arg(node->statusBadgeCount())
        .arg(node->badgeKind())
        .arg(node->statusOverdueCount())
        .arg(node->statusDueSoonCount())
        .arg(node->statusTotalDueCount())
        .arg(node->hasContent() ? QStringLiteral("+") : QString());
}

// A window's focus, as the window controller holds it.
struct FocusHolder : platform::KeyValueObservable {
    std::vector<platform::KeyValueObservable*> objects;
    void set(std::vector<platform::KeyValueObservable*> next)
    {
        willChangeValueForKey(QStringLiteral("focusedObjects"));
        objects = std::move(next);
        didChangeValueForKey(QStringLiteral("focusedObjects"));
    }
    QVariant valueForKey(const QString& key) const override
    {
        return key == QLatin1String("focusedObjects") ? VLMVariantFromObjects(objects) : QVariant();
    }
};

struct Window : VLMForecastDayNodesTreeOwner {
    FocusHolder focus;
    VLMBindingPoint forecastDayNodesTreeControllerFocusedObjectsBindingPoint(VLMForecastDayNodesTreeController*) override
    {
        return VLMBindingPoint::source(&focus, QStringLiteral("focusedObjects"));
    }
};

struct Tree : ForecastDatabase {
    Window window;
    VLMForecastDayNodesTreeController tree{&context, nullptr, &window, QLocale(QLocale::English), mondayFirst()};
    VLMForecastDayNode* node(int i) const { return tree.orderedDayNodes().at(size_t(i)); }
};

} // namespace

TEST(ForecastDayCounts, EachDayCountsWhatItHolds)
{
    Tree t;
    const struct {
        int index;
        const char* counts;
    } days[] = {
        {0, "1/4 1,0,1+"},  // Pay fine, overdue
        {1, "2/2 0,1,1+"},  // Call bank due soon today, Water plants by the forecast tag
        {2, "2/2 0,2,2+"},  // Email and Taxes due soon; the completed Old chore is not counted
        {3, "1/1 0,0,1+"},  // Book flights: due by its own, earlier date
        {4, "1/1 0,0,0+"},  // Paint becomes available
        {5, "1/1 0,0,1+"},  // Trip; Pack takes the project's date and is not counted again
        {6, "1/1 0,0,0+"},  // Draft planned
        {7, "0/0 0,0,0"},
        {36, "1/1 0,0,1+"}, // Renew passport, after the grid
    };
    for (const auto& d : days)
        EXPECT_EQ(countsOf(t.node(d.index)), QString::fromLatin1(d.counts)) << "day " << d.index;
}

TEST(ForecastDayCounts, EditsRecountTheDaysTheyTouch)
{
    Tree t;
    VLMForecastDayNode* tomorrow = t.node(2);
    VLMForecastDayNode* friday = t.node(5);
    int heard = 0;
    const platform::ObservationToken token = tomorrow->addObserver(
        VLMForecastDayNodeStatusBadgeCountBinding, 0, [&](const platform::KeyValueChange&) { ++heard; });
    int pastHeard = 0;
    const platform::ObservationToken pastToken = t.node(0)->addObserver(
        VLMForecastDayNodeStatusBadgeCountBinding, 0, [&](const platform::KeyValueChange&) { ++pastHeard; });

    t.step([&] { t.taxes->complete(); });
    EXPECT_EQ(countsOf(tomorrow), QStringLiteral("1/2 0,1,1+"));
    EXPECT_EQ(heard, 1);

    // What a drop on Friday does: the day's default due date.
    t.step([&] {
        VLMTask::reassignDates(VLMTaskReassignDateOptionDue, {t.email}, friday->defaultDueDate(),
                               friday->defaultPlannedDate(), friday->defaultDeferDate(), t.context.settingWrapper());
    });
    EXPECT_EQ(countsOf(tomorrow), QStringLiteral("0/0 0,0,0"));
    EXPECT_EQ(countsOf(friday), QStringLiteral("2/1 0,0,2+"));
    EXPECT_EQ(heard, 2);

    // A due date that passes makes the item overdue: it moves to the past.
    t.step([&] { t.passport->setDateDue(local(2026, 6, 10, 9, 0)); });
    EXPECT_EQ(countsOf(t.node(0)), QStringLiteral("2/4 2,0,2+"));
    EXPECT_EQ(countsOf(t.node(36)), QStringLiteral("0/0 0,0,0"));
    EXPECT_EQ(pastHeard, 1);

    // A project's date moves its row; its actions that take the date stay under it.
    t.step([&] { t.trip->task()->setDateDue(local(2026, 6, 16, 20, 0)); });
    EXPECT_EQ(countsOf(t.node(5)), QStringLiteral("1/1 0,0,1+")) << "Email is still dropped there";
    EXPECT_EQ(countsOf(tomorrow), QStringLiteral("1/2 0,1,1+")) << "Trip, not Pack too";
    EXPECT_EQ(countsOf(t.node(3)), QStringLiteral("0/0 0,0,0")) << "Book flights now takes the earlier project date";

    // Undo brings the counts back with the values.
    t.undo.undo();
    t.settle();
    EXPECT_EQ(countsOf(t.node(3)), QStringLiteral("1/1 0,0,1+"));
    EXPECT_EQ(countsOf(t.node(5)), QStringLiteral("2/1 0,0,2+"));
}

TEST(ForecastDayCounts, SettingsFocusAndTheForecastTag)
{
    Tree t;
    VLMSettingWrapper* settings = t.context.settingWrapper();

    // Only due items in the badge: a deferred item's day has content but no badge.
    t.step([&] { settings->setObjectForKey(true, VLMSettingForecastStatusBadgeCountsOnlyDueItems); });
    EXPECT_EQ(countsOf(t.node(4)), QStringLiteral("0/0 0,0,0+"));
    EXPECT_EQ(countsOf(t.node(1)), QStringLiteral("1/2 0,1,1+"));
    t.step([&] { settings->setObjectForKey(false, VLMSettingForecastStatusBadgeCountsOnlyDueItems); });

    // A project on hold leaves, unless the database includes those.
    t.step([&] { t.home->setStatus(VLMStatusInactive); });
    EXPECT_EQ(countsOf(t.node(0)), QStringLiteral("0/0 0,0,0"));
    EXPECT_EQ(countsOf(t.node(2)), QStringLiteral("1/2 0,1,1+")) << "Email only";
    t.step([&] { settings->setObjectForKey(true, VLMSettingForecastIncludesOnHoldProjects); });
    EXPECT_EQ(countsOf(t.node(0)), QStringLiteral("1/4 1,0,1+"));
    t.step([&] { t.home->setStatus(VLMStatusActive); });

    // The window's focus on the Work folder: only Launch's items count.
    t.window.focus.set({t.work});
    EXPECT_EQ(countsOf(t.node(2)), QStringLiteral("1/2 0,1,1+"));
    EXPECT_EQ(countsOf(t.node(1)), QStringLiteral("0/0 0,0,0")) << "inbox and Home items are outside the focus";
    EXPECT_EQ(countsOf(t.node(6)), QStringLiteral("1/1 0,0,0+"));
    t.window.focus.set({});
    EXPECT_EQ(countsOf(t.node(1)), QStringLiteral("2/2 0,1,1+"));

    // No forecast tag, then tagging another action with it.
    t.step([&] { t.context.setBlessedTag(nullptr); });
    EXPECT_EQ(countsOf(t.node(1)), QStringLiteral("1/2 0,1,1+"));
    t.step([&] { t.context.setBlessedTag(t.forecastTag); });
    t.step([&] { t.review->addTags({t.forecastTag}); });
    EXPECT_EQ(countsOf(t.node(1)), QStringLiteral("3/2 0,1,1+"));
    // An item on today by a date is counted once even when tagged.
    t.step([&] { t.callBank->addTags({t.forecastTag}); });
    EXPECT_EQ(countsOf(t.node(1)), QStringLiteral("3/2 0,1,1+"));
}

TEST(ForecastDaySelection, SelectingDays)
{
    Tree t;
    auto selected = [&] {
        QStringList names;
        for (VLMForecastDayNode* node : t.tree.selectedDayNodes())
            names << node->name();
        return names.join(QStringLiteral(", "));
    };
    t.tree.selectToday();
    EXPECT_EQ(selected(), QStringLiteral("Today"));
    t.tree.selectPast();
    EXPECT_EQ(selected(), QStringLiteral("Past"));

    EXPECT_TRUE(t.tree.selectDaysForDates({local(2026, 6, 18, 12, 0), QDateTime(), local(2027, 1, 1)}));
    EXPECT_EQ(selected(), QStringLiteral("Thursday, Future"));
    EXPECT_FALSE(t.tree.selectDaysForDates({QDateTime()}));
    EXPECT_EQ(selected(), QStringLiteral("Thursday, Future")) << "nothing to select changes nothing";

    // The days the forecast shows the objects on: by their dates, by the
    // project's date for an action that takes it, today for the forecast tag.
    EXPECT_TRUE(t.tree.selectDaysAppropriateForObjects({t.taxes, t.paint, t.waterPlants, t.pack, t.milk}));
    EXPECT_EQ(selected(), QStringLiteral("Today, Tomorrow, Thursday, Friday"));
    EXPECT_TRUE(t.tree.selectDaysAppropriateForObjects({t.trip, t.payFine}));
    EXPECT_EQ(selected(), QStringLiteral("Past, Friday"));
    EXPECT_FALSE(t.tree.selectDaysAppropriateForObjects({t.milk, t.work}));
    EXPECT_EQ(selected(), QStringLiteral("Past, Friday"));

    // Nodes of another grid are not this tree's.
    VLMForecastDayNodesTreeController other(&t.context, nullptr, nullptr, QLocale(QLocale::English), mondayFirst());
    t.tree.selectDayNodes({other.todayNode(), t.tree.futureNode()});
    EXPECT_EQ(selected(), QStringLiteral("Future"));
}

TEST(ForecastDayRollover, ANewDayMakesANewGridAndKeepsTheSelectedDays)
{
    Tree t;
    t.tree.selectDayNodes({t.tree.todayNode(), t.node(4)}); // Today, Thursday
    const std::shared_ptr<VLMForecastDayNode> oldToday = t.tree.sharedDayNode(t.tree.todayNode());
    int gridsHeard = 0;
    const platform::ObservationToken token = t.tree.addObserver(
        VLMForecastDayNodesTreeControllerForecastDayNodesKey, 0, [&](const platform::KeyValueChange&) { ++gridsHeard; });
    Recorder recorder;
    const platform::ObservationToken observing = t.tree.setChildNodesObserver(&recorder);

    EXPECT_EQ(t.tree.nextTimeBoundary(), local(2026, 6, 16, 0, 0));
    t.clock.now = local(2026, 6, 15, 23, 59);
    t.tree.noteTimeChanged();
    EXPECT_EQ(gridsHeard, 0) << "still Monday";

    t.clock.now = local(2026, 6, 16, 0, 30);
    t.tree.noteTimeChanged();
    EXPECT_EQ(gridsHeard, 1);
    EXPECT_EQ(t.tree.today(), QDate(2026, 6, 16));
    ASSERT_EQ(t.tree.orderedDayNodes().size(), size_t(2 + 6 + 28)) << "Tuesday to Sunday in the first row";
    EXPECT_EQ(t.tree.rootNode()->countOfChildNodes(), 36);
    EXPECT_NE(t.tree.todayNode(), oldToday.get());
    EXPECT_EQ(oldToday->name(), QStringLiteral("Today")) << "an old node lives on with whoever holds it";
    EXPECT_EQ(t.tree.nextTimeBoundary(), local(2026, 6, 17, 0, 0));
    EXPECT_EQ(recorder.take().size(), 1) << "one change of the top level";

    QStringList selected;
    for (VLMForecastDayNode* node : t.tree.selectedDayNodes())
        selected << node->referenceDay().toString(Qt::ISODate) + QLatin1Char(' ') + node->name();
    EXPECT_EQ(selected, QStringList({QStringLiteral("2026-06-16 Today"), QStringLiteral("2026-06-18 Thursday")}));

    // Yesterday's items are now past: Call bank is overdue and in the past.
    t.context.noteTimeChanged();
    t.settle();
    EXPECT_EQ(countsOf(t.node(0)), QStringLiteral("2/4 2,0,2+"));
    EXPECT_EQ(countsOf(t.node(1)), QStringLiteral("3/2 0,2,2+")) << "Email and Taxes due today, Water plants tagged";
}

TEST(ForecastDayRollover, TheTimerMakesTheNewGridAtMidnight)
{
    ForecastDatabase db;
    db.clock.now = local(2026, 6, 15, 23, 59) .addSecs(59).addMSecs(900);
    VLMForecastDayNodesTreeController tree(&db.context, nullptr, nullptr, QLocale(QLocale::English), mondayFirst());
    ASSERT_EQ(tree.today(), QDate(2026, 6, 15));
    db.clock.now = local(2026, 6, 16, 0, 0).addSecs(1);
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return tree.today() == QDate(2026, 6, 16); }, 2000));
    EXPECT_EQ(tree.todayNode()->firstDay(), QDate(2026, 6, 16));

    // A change heard after a midnight nobody saw (a machine that slept) makes the grid too.
    db.clock.now = local(2026, 6, 18, 9, 0);
    db.step([&] { db.milk->setFlagged(true); });
    EXPECT_EQ(tree.today(), QDate(2026, 6, 18));
}
