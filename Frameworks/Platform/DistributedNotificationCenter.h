#pragma once
// Notifications between processes of the same user, over the D-Bus session bus.
//
// A post is one D-Bus signal, broadcast to every connection that listens:
//   path       /org/velloc/DistributedNotifications
//   interface  org.velloc.DistributedNotification
//   member     Posted, arguments (name: s, object: s)
// Other programs can take part with any D-Bus client, e.g.
//   dbus-send --session --type=signal /org/velloc/DistributedNotifications
//             org.velloc.DistributedNotification.Posted string:NAME string:OBJECT
//
// Who may post: the session bus belongs to one user (the daemon admits only
// connections of that user), so everything received comes from a process of the
// same user; no other check is made. Only signals of exactly two strings are
// taken. Observers in the posting process hear its own posts too (from the
// centre itself, not the bus, so use one centre per connection). Delivery is
// immediate, on a later turn of the event loop, in posting order per sender.
//
// Without a session bus, posting is a logged no-op and observing gives an inert token.

#include "Platform/ObservationToken.h"

#include <QString>
#include <functional>
#include <memory>

class QDBusConnection;

namespace platform {

struct DistributedNotification {
    QString name;
    QString object;
};

class DistributedNotificationCenter {
public:
    using Callback = std::function<void(const DistributedNotification&)>;

    static const QString ObjectPath; // "/org/velloc/DistributedNotifications"
    static const QString Interface;  // "org.velloc.DistributedNotification"
    static const QString Member;     // "Posted"

    // The centre on the session bus (QDBusConnection::sessionBus()).
    static DistributedNotificationCenter& defaultCenter();

    // A centre on another connection (tests use a second connection to the same bus).
    explicit DistributedNotificationCenter(const QDBusConnection& connection);
    ~DistributedNotificationCenter();
    DistributedNotificationCenter(const DistributedNotificationCenter&) = delete;
    DistributedNotificationCenter& operator=(const DistributedNotificationCenter&) = delete;

    bool isConnected() const;

    // Broadcasts the notification. D-Bus signals always go out at once, so
    // `deliverImmediately` changes nothing; it stays for callers that say it.
    void postNotificationName(const QString& name, const QString& object = {}, bool deliverImmediately = true);

    // Calls `callback` on this thread for each notification named `name` (every
    // name when empty) whose object equals `object` (every object when empty).
    // The observer lives as long as the token. Inert when there is no bus.
    [[nodiscard]] ObservationToken addObserver(const QString& name, const QString& object, Callback callback);

    // Number of live observers (for tests and diagnostics).
    int observerCount() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace platform
