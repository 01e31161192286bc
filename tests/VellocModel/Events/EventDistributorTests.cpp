// The event distributor: delivery by exact type in registration order,
// receivers held weakly, edits of the registrations during a delivery, and
// posts from other threads delivered on the main thread.
#include "Platform/RunLoop.h"
#include "VellocModel/Events/EventDistributor.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Deliberately not a QObject: it stands for receivers that are tracked through a shared_ptr, the
// other way to register besides passing a QObject.
struct Receiver {
    QStringList heard;
};

} // namespace

TEST(EventDistributor, DeliversByExactTypeInOrderToReceiversThatStillLive)
{
    EventDistributor distributor;
    QStringList log;
    auto first = std::make_unique<QObject>();
    // The tokens a and b are held until the end of the test and never reset. When their
    // registrations are gone further down, it is because the receivers died, not because a token
    // ended them.
    const platform::ObservationToken a = distributor.registerReceiver<NavigationOpenPerspectiveAppIntentEvent>(
        first.get(), [&](const NavigationOpenPerspectiveAppIntentEvent& e, const void* sender) {
            log << QStringLiteral("first %1 %2").arg(e.perspectiveIdentifier).arg(sender ? "sent" : "none");
        });
    auto shared = std::make_shared<Receiver>();
    // The handler gets the receiver as a reference argument. Capturing the shared_ptr in the
    // lambda instead would keep the receiver alive, and the weak holding could not be seen.
    const platform::ObservationToken b = distributor.registerReceiver<NavigationOpenPerspectiveAppIntentEvent, Receiver>(
        shared, [&](Receiver& r, const NavigationOpenPerspectiveAppIntentEvent& e, const void*) {
            r.heard << e.perspectiveIdentifier;
            log << QStringLiteral("second %1").arg(e.perspectiveIdentifier);
        });
    platform::ObservationToken c = distributor.registerReceiver<StartQuickEntryAppIntentEvent>(
        first.get(), [&](const StartQuickEntryAppIntentEvent&, const void*) { log << QStringLiteral("quick entry"); });

    // Any address will do as a sender, because the handler only checks whether the pointer is
    // null.
    const int sender = 0;
    distributor.post(std::make_shared<NavigationOpenPerspectiveAppIntentEvent>(QStringLiteral("inbox")), &sender);
    distributor.post(std::make_shared<StartQuickOpenAppIntentEvent>()); // nobody registered
    distributor.post(std::make_shared<StartQuickEntryAppIntentEvent>());
    // The log is compared without turning the run loop, so posts made on the main thread have been
    // delivered by the time post returns. The one quick entry line also shows that the perspective
    // handlers did not hear the other event types.
    EXPECT_EQ(log, (QStringList{QStringLiteral("first inbox sent"), QStringLiteral("second inbox"),
                                QStringLiteral("quick entry")}));
    EXPECT_EQ(shared->heard, QStringList{QStringLiteral("inbox")});

    // Gone receivers hear nothing and their registrations go; a reset token ends one too.
    log.clear();
    first.reset();
    shared.reset();
    // The receiver of c was destroyed two lines earlier, so this also resets a token whose
    // receiver is already gone.
    c.reset();
    distributor.post(std::make_shared<NavigationOpenPerspectiveAppIntentEvent>(QStringLiteral("forecast")));
    distributor.post(std::make_shared<StartQuickEntryAppIntentEvent>());
    EXPECT_TRUE(log.isEmpty());
    // The counts are read after one more post of each type. They show that dead registrations are
    // gone by then, not whether they go at the receiver's death or at the next post.
    EXPECT_EQ(distributor.receiverCount<NavigationOpenPerspectiveAppIntentEvent>(), 0);
    EXPECT_EQ(distributor.receiverCount<StartQuickEntryAppIntentEvent>(), 0);
    distributor.post(nullptr); // nothing to deliver, no crash
}

TEST(EventDistributor, HandlersMayChangeTheRegistrationsWhileAnEventIsDelivered)
{
    EventDistributor distributor;
    QObject owner;
    QStringList log;
    // Both tokens are declared ahead of the first registration because its handler captures them
    // by reference and changes them while it runs.
    platform::ObservationToken second;
    platform::ObservationToken late;
    const platform::ObservationToken first = distributor.registerReceiver<OpenPerspectiveSettingsEvent>(
        &owner, [&](const OpenPerspectiveSettingsEvent&, const void*) {
            log << QStringLiteral("first");
            second.reset(); // the next one in line hears nothing
            // The first handler runs for both posts. Without this check the second post would
            // register the late handler again and replace its token in the middle of a delivery.
            if (!late.isActive())
                late = distributor.registerReceiver<OpenPerspectiveSettingsEvent>(
                    &owner, [&](const OpenPerspectiveSettingsEvent&, const void*) { log << QStringLiteral("late"); });
        });
    // Registered after the first handler and so behind it in line; that is why the reset in the
    // first handler comes early enough to silence it.
    second = distributor.registerReceiver<OpenPerspectiveSettingsEvent>(
        &owner, [&](const OpenPerspectiveSettingsEvent&, const void*) { log << QStringLiteral("second"); });

    distributor.post(std::make_shared<OpenPerspectiveSettingsEvent>());
    // A handler added during a delivery does not hear the event being delivered, so "late" is
    // missing here although it is registered by now.
    EXPECT_EQ(log, QStringList{QStringLiteral("first")});
    distributor.post(std::make_shared<OpenPerspectiveSettingsEvent>());
    // The log is not cleared in between: one "first" from the first post, then "first" and "late"
    // from the second.
    EXPECT_EQ(log, (QStringList{QStringLiteral("first"), QStringLiteral("first"), QStringLiteral("late")}));
}

TEST(EventDistributor, PostsFromOtherThreadsAreDeliveredOnTheMainThread)
{
    // This is the shared distributor, which outlives the test. The owner is a local, so the
    // handler, which refers to other locals, is not called once the test is over.
    EventDistributor& distributor = EventDistributor::shared();
    QObject owner;
    std::vector<QUrl> urls;
    // Starts true and can only turn false, so a single delivery on a wrong thread is remembered.
    // It proves something only once deliveries are known to have happened.
    bool onMainThread = true;
    const platform::ObservationToken token = distributor.registerReceiver<OpenURLInNewSceneEvent>(
        &owner, [&](const OpenURLInNewSceneEvent& e, const void*) {
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            urls.push_back(e.url);
        });
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i)
            distributor.post(std::make_shared<OpenURLInNewSceneEvent>(QUrl(QStringLiteral("velloc:///task/t%1").arg(i))));
    });
    // Joining first means that all three posts have been made, and that a handler wrongly run on
    // the poster's thread would have finished, before the main thread reads urls.
    poster.join();
    EXPECT_TRUE(urls.empty()); // queued, not run on the poster's thread
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return urls.size() == 3; }, 3000));
    EXPECT_TRUE(onMainThread);
    // The loop posts t0, t1 and t2, so t2 at the back fits delivery in the order of posting.
    EXPECT_EQ(urls.back(), QUrl(QStringLiteral("velloc:///task/t2")));
}
