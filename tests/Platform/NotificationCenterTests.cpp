/*
 * Checks which posts reach which observers, how a registration ends, and what happens when
 * observers change during a delivery or from a second thread. A registration is held either by an
 * ObservationToken or by a QObject owner. Handlers count their calls in captured locals, and the
 * counts are compared right after posting, so they rely on handlers having run before
 * postNotification returns.
 */
#include "Platform/NotificationCenter.h"

#include <QObject>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

using namespace platform;

TEST(NotificationCenter, FiltersByNameAndObject)
{
    NotificationCenter center;
    int a = 0, b = 0;
    QStringList all;
    // Only the addresses of these two are used, as sender identities to filter on.
    int sender1 = 0, sender2 = 0;
    auto t1 = center.addObserver(QStringLiteral("A"), nullptr, [&](const Notification&) { ++a; });
    auto t2 = center.addObserver(QStringLiteral("B"), &sender1, [&](const Notification& n) {
        EXPECT_EQ(n.userInfo.value(QStringLiteral("k")).toInt(), 9);
        ++b;
    });
    auto t3 = center.addObserver(QString(), nullptr, [&](const Notification& n) { all << n.name; });

    // Of the three posts, t1 hears the first, t2 only the last because its object is sender1, and
    // t3, with a null name and object, hears all three in posting order.
    center.postNotification(QStringLiteral("A"), &sender2);
    center.postNotification(QStringLiteral("B"), &sender2, {{QStringLiteral("k"), 9}});
    center.postNotification(QStringLiteral("B"), &sender1, {{QStringLiteral("k"), 9}});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(all, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B")}));
}

TEST(NotificationCenter, RemovedOrDestroyedObserversAreNeverCalled)
{
    NotificationCenter center;
    int byToken = 0, byOwner = 0, removedOwner = 0;
    {
        auto token = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) { ++byToken; });
        center.postNotification(QStringLiteral("N"));
    } // token gone
    auto owner = std::make_unique<QObject>();
    center.addObserver(owner.get(), QStringLiteral("N"), nullptr, [&](const Notification&) { ++byOwner; });
    QObject kept;
    center.addObserver(&kept, QStringLiteral("N"), nullptr, [&](const Notification&) { ++removedOwner; });
    center.removeObserver(&kept, QStringLiteral("N"));
    // This is the one post the owner's handler hears: the token has gone, `kept` is already
    // removed, and the owner dies before the next post.
    center.postNotification(QStringLiteral("N"));
    owner.reset();
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(byToken, 1);
    EXPECT_EQ(byOwner, 1);
    EXPECT_EQ(removedOwner, 0);
    EXPECT_EQ(center.observerCount(), 0);
}

TEST(NotificationCenter, ObserversMayRemoveThemselvesAndOthersWhileDelivering)
{
    NotificationCenter center;
    // Declared before `first`, whose handler captures both tokens by reference, so they are
    // destroyed after it.
    ObservationToken second;
    int firstCalls = 0, secondCalls = 0, lateCalls = 0;
    ObservationToken late;
    auto first = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) {
        ++firstCalls;
        second.reset(); // removes an observer later in this same delivery
        // The guard keeps the second post from registering again, so lateCalls ends at 1.
        if (!late.isActive())
            late = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) { ++lateCalls; });
    });
    second = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification&) { ++secondCalls; });
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(lateCalls, 0); // added during delivery: hears the next one only
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(lateCalls, 1);
}

TEST(NotificationCenter, TokenOutlivingItsCentreIsHarmless)
{
    ObservationToken token;
    {
        NotificationCenter center;
        token = center.addObserver(QStringLiteral("N"), nullptr, [](const Notification&) {});
    }
    // The token reports its own state, so it stays active until reset even though its centre has
    // been destroyed.
    EXPECT_TRUE(token.isActive());
    token.reset();
    EXPECT_FALSE(token.isActive());
}

// A worker thread (the read-only store's) registers, posts and removes while
// this thread posts: every post reaches exactly the observers registered for it.
TEST(NotificationCenter, RegistrationsFromAnotherThreadWhilePosting)
{
    NotificationCenter center;
    std::atomic<int> mine{0};
    ObservationToken token = center.addObserver("main", nullptr, [&](const Notification&) { ++mine; });
    std::atomic<bool> done{false};
    std::atomic<int> workerHeard{0};
    std::thread worker([&] {
        int sender = 0;
        for (int i = 0; i < 2000; ++i) {
            // The token dies at the end of each pass, so every post finds one "worker" observer
            // and the total is exactly 2000.
            ObservationToken t = center.addObserver("worker", &sender, [&](const Notification&) { ++workerHeard; });
            center.postNotification("worker", &sender);
        }
        done = true;
    });
    int posts = 0;
    // If the worker finishes first, this loop may not run at all; the counts then match at 0.
    while (!done) {
        center.postNotification("main", nullptr);
        ++posts;
    }
    worker.join();
    EXPECT_EQ(mine.load(), posts);
    EXPECT_EQ(workerHeard.load(), 2000);
    EXPECT_EQ(center.observerCount(), 1);
}
