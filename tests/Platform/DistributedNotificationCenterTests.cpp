/*
 * Checks notification delivery over a real D-Bus session bus, with the process-wide default centre
 * posting and a second centre on a connection of its own receiving. Observer lambdas record what
 * they hear in local lists and counters. Delivery needs a running event loop, so the bus tests
 * spin it with QTest::qWaitFor, for at most 5 seconds, until those reach the expected size, and
 * compare contents afterwards. The last test needs no bus and gives a centre a connection that
 * failed to open.
 */
#include "Platform/DistributedNotificationCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// Other test processes may share the bus: every name and object here is
// unique to this process.
QString unique(const char* what)
{
    // Built once per process, so the same argument gives the same name on every call; the sentinel
    // below is observed and posted through two separate calls. With pid 4211 and random value
    // 0x2a, unique("N") is "velloc.test.4211-0000002a:N".
    static const QString tag = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid())
                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    return QStringLiteral("velloc.test.%1:%2").arg(tag, QLatin1String(what));
}

// The receiving side runs on a connection of its own, as another process would.
class DistributedNotificationCenterOnBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs, with both pointers null.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no D-Bus session bus (CI runs the tests under dbus-run-session)";
        receiverConnection_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("velloc-test-receiver")));
        ASSERT_TRUE(receiverConnection_->isConnected());
        receiver = std::make_unique<DistributedNotificationCenter>(*receiverConnection_);
    }
    void TearDown() override
    {
        // The centre goes first, then the connection handle, then the registered name: Qt keeps a
        // connection open while handles to it remain. Implicit destruction would run the other
        // way, since receiverConnection_ is declared last.
        receiver.reset();
        receiverConnection_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("velloc-test-receiver"));
    }

    DistributedNotificationCenter& poster = DistributedNotificationCenter::defaultCenter();
    std::unique_ptr<DistributedNotificationCenter> receiver;

private:
    std::unique_ptr<QDBusConnection> receiverConnection_;
};

} // namespace

TEST_F(DistributedNotificationCenterOnBus, PostsReachObserversByNameAndObject)
{
    const QString icon = unique("AlternateAppIcon");
    const QString other = unique("Other");
    QStringList all, blue, others, local;
    // An empty object filter matches every object, so this observer hears Red and Blue while the
    // next hears Blue alone.
    auto t1 = receiver->addObserver(icon, QString(), [&](const DistributedNotification& n) { all << n.object; });
    auto t2 = receiver->addObserver(icon, QStringLiteral("Blue"), [&](const DistributedNotification& n) {
        EXPECT_EQ(n.name, icon);
        blue << n.object;
    });
    auto t3 = receiver->addObserver(other, QString(), [&](const DistributedNotification& n) { others << n.object; });
    // The posting process hears its own posts, as any other listener does.
    auto t4 = poster.addObserver(icon, QString(), [&](const DistributedNotification& n) { local << n.object; });

    poster.postNotificationName(icon, QStringLiteral("Red"), true);
    poster.postNotificationName(icon, QStringLiteral("Blue"), true);
    poster.postNotificationName(other, QString(), true);
    // blue needs no condition of its own: its post precedes the one that fills others on the same
    // receiving connection. local is filled through the poster's centre, so it is waited for
    // separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return all.size() == 2 && others.size() == 1 && local.size() == 2; }, 5000));
    EXPECT_EQ(all, (QStringList{"Red", "Blue"}));
    EXPECT_EQ(blue, QStringList{"Blue"});
    EXPECT_EQ(others, QStringList{QString()});
    EXPECT_EQ(local, (QStringList{"Red", "Blue"}));
}

TEST_F(DistributedNotificationCenterOnBus, RemovedObserversAndMalformedSignalsAreNeverDelivered)
{
    const QString name = unique("N");
    const QString object = unique("object");
    int removed = 0, removedInCallback = 0, sentinel = 0;
    QStringList heard;
    // Declared ahead of first, whose callback captures it by reference and ends it during
    // delivery.
    ObservationToken second;
    auto first = receiver->addObserver(name, QString(), [&](const DistributedNotification&) {
        ++removed;
        second.reset(); // an observer later in this same delivery
    });
    second = receiver->addObserver(name, QString(), [&](const DistributedNotification&) { ++removedInCallback; });
    // With an empty name the object alone selects, so this hears any notification about the
    // object, whatever its name.
    auto any = receiver->addObserver(QString(), object, [&](const DistributedNotification& n) { heard << n.name; });
    auto last = receiver->addObserver(unique("sentinel"), QString(), [&](const DistributedNotification&) { ++sentinel; });

    poster.postNotificationName(name, object);
    ASSERT_TRUE(QTest::qWaitFor([&] { return removed == 1; }, 5000));
    // Ended after one delivery, so the second post of the same name must leave removed at 1.
    first.reset();
    // Same path and member, but not two strings: dropped, not misread.
    QDBusMessage wrong = QDBusMessage::createSignal(DistributedNotificationCenter::ObjectPath,
                                                    DistributedNotificationCenter::Interface,
                                                    DistributedNotificationCenter::Member);
    wrong << 42;
    ASSERT_TRUE(QDBusConnection::sessionBus().send(wrong));
    // QStringLiteral keeps the embedded NUL, giving ten characters with the appended one. The post
    // uses the object that the any observer listens for, so a truncated delivery would show up as
    // an extra entry in heard.
    poster.postNotificationName(QStringLiteral("cut\0short").append(QChar(0)), object); // a NUL cannot travel
    poster.postNotificationName(name, object);
    poster.postNotificationName(unique("sentinel"));
    // One sender's signals arrive in order: once the sentinel is in, everything before it is too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentinel == 1; }, 5000));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(removedInCallback, 0);
    EXPECT_EQ(heard, (QStringList{name, name}));
    // Four observers were added and two ended, which leaves any and last.
    EXPECT_EQ(receiver->observerCount(), 2);

    // Tokens outliving their centre do nothing.
    receiver.reset();
    any.reset();
    last.reset();
}

TEST(DistributedNotificationCenter, WithoutABusPostingIsANoOpAndObservingIsInert)
{
    const QString connectionName = QStringLiteral("velloc-test-no-bus");
    {
        // The inner scope destroys the centre and this handle before the connection name is
        // released below.
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/velloc-no-bus"), connectionName);
        ASSERT_FALSE(none.isConnected());
        DistributedNotificationCenter center(none);
        EXPECT_FALSE(center.isConnected());
        center.postNotificationName(QStringLiteral("Name"), QStringLiteral("Object"), true);
        auto token = center.addObserver(QStringLiteral("Name"), QString(),
                                        [](const DistributedNotification&) { ADD_FAILURE() << "called"; });
        // The token is inactive and the observer is not counted either, so nothing is kept waiting
        // for a bus to appear.
        EXPECT_FALSE(token.isActive());
        EXPECT_EQ(center.observerCount(), 0);
    }
    QDBusConnection::disconnectFromBus(connectionName);
}
