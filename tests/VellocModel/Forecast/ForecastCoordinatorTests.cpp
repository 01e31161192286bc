// The forecast coordinator: the due-soon and overdue sets the badge counts,
// kept by live fetches through edits and the passing of time, within a focus;
// today's due and deferred items.
#include "ForecastTestSupport.h"

#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Forecast/VLMForecastCoordinator.h"

using namespace forecasttest;
using fetchtest::names;

namespace {

QStringList namesOf(const TDOObjectSet& objects)
{
    return fetchtest::sortedNames(objects);
}

QStringList namesOf(const std::vector<TDOObject*>& objects)
{
    QStringList out;
    for (const TDOObject* o : objects)
        out << fetchtest::nameOf(o);
    return out;
}

} // namespace

TEST(ForecastCoordinator, DueSoonAndOverdueSetsFollowTheDatabase)
{
    ForecastDatabase db;
    VLMForecastCoordinator coordinator(&db.context);
    // Projects' root actions are not counted (Trip is due Friday anyway); actions taking their
    // project's date are.
    EXPECT_EQ(namesOf(coordinator.dueSoonItems()), names({"Call bank", "Email", "Taxes"}));
    EXPECT_EQ(namesOf(coordinator.overdueItems()), names({"Pay fine"}));

    QStringList heard;
    const platform::ObservationToken token = coordinator.addObserver(
        VLMForecastCoordinatorDueSoonItemsBinding, platform::KeyValueObservingOptionPrior,
        [&](const platform::KeyValueChange& change) {
            if (!change.isPrior)
                heard << QStringLiteral("%1 %2").arg(int(change.kind)).arg(fetchtest::sortedNames(change.changedObjects).join(QLatin1Char(',')));
        });

    db.step([&] { db.taxes->complete(); });
    EXPECT_EQ(heard, QStringList({QStringLiteral("3 Taxes")})) << "a removal of exactly what left";
    db.step([&] { db.trip->task()->setDateDue(local(2026, 6, 16, 9, 0)); });
    EXPECT_EQ(namesOf(coordinator.dueSoonItems()), names({"Book flights", "Call bank", "Email", "Pack"}));

    // Time passes: 18:00 comes, and Call bank is overdue.
    db.clock.now = local(2026, 6, 15, 18, 30);
    db.context.noteTimeChanged();
    db.settle();
    EXPECT_EQ(namesOf(coordinator.overdueItems()), names({"Call bank", "Pay fine"}));
    EXPECT_FALSE(coordinator.dueSoonItems().contains(db.callBank));

    // The value is the set, as a live fetch answers it.
    const QVariant value = coordinator.valueForKey(VLMForecastCoordinatorOverdueItemsBinding);
    ASSERT_TRUE(value.canConvert<VLMLiveFetchObjectsValue>());
    EXPECT_EQ(value.value<VLMLiveFetchObjectsValue>().objects.size(), 2);
}

TEST(ForecastCoordinator, FocusTodayAndInvalidation)
{
    ForecastDatabase db;
    auto coordinator = std::make_unique<VLMForecastCoordinator>(&db.context);
    int replaced = 0;
    const platform::ObservationToken token = coordinator->addObserver(
        VLMForecastCoordinatorDueSoonItemsBinding, 0, [&](const platform::KeyValueChange&) { ++replaced; });

    coordinator->focusOnProjects({db.launch->task()}); // a project by its root action
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(namesOf(coordinator->dueSoonItems()), names({"Email"}));
    EXPECT_TRUE(coordinator->overdueItems().isEmpty());
    ASSERT_EQ(coordinator->focusedObjects().size(), size_t(1));
    EXPECT_EQ(coordinator->focusedObjects().front(), db.launch);
    coordinator->focusOnProjects({db.launch});
    EXPECT_EQ(replaced, 1) << "the same focus changes nothing";
    db.step([&] { db.post->setDateDue(local(2026, 6, 16, 8, 0)); });
    EXPECT_EQ(namesOf(coordinator->dueSoonItems()), names({"Email", "Post"}));

    // Today's items: due today, and deferred until today, as the Today day shows them.
    db.step([&] { db.review->setDateToStart(local(2026, 6, 15, 16, 0)); });
    coordinator->clearFocus();
    EXPECT_EQ(namesOf(coordinator->todayDueItems()), QStringList({QStringLiteral("Call bank")}));
    EXPECT_EQ(namesOf(coordinator->todayDeferredItems()), QStringList({QStringLiteral("Review")}));
    coordinator->focusOnProjects({db.home});
    EXPECT_TRUE(coordinator->todayDueItems().empty()) << "Call bank is in the inbox";
    EXPECT_TRUE(coordinator->todayDeferredItems().empty());

    coordinator->invalidate();
    EXPECT_TRUE(coordinator->isInvalidated());
    EXPECT_TRUE(coordinator->dueSoonItems().isEmpty());
    const int before = replaced;
    db.step([&] { db.taxes->setDateDue(local(2026, 6, 15, 20, 0)); });
    coordinator->focusOnProjects({db.work});
    EXPECT_EQ(replaced, before) << "nothing is announced after invalidation";
    EXPECT_TRUE(coordinator->todayDueItems().empty());
    coordinator.reset();
}
