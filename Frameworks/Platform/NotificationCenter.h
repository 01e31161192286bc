#pragma once
// The in-process notification centre: named notifications with an optional
// sender object and a user-info dictionary, delivered synchronously on the
// posting thread (the GUI thread in practice).

#include "Platform/ObservationToken.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class QObject;

namespace platform {

struct Notification {
    QString name;
    void* object = nullptr;
    QVariantMap userInfo;
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // An empty name observes every name; a null object observes every sender.
    // The observer lives as long as the returned token.
    [[nodiscard]] ObservationToken addObserver(const QString& name, const void* object, Callback callback);

    // The observer lives as long as `owner`, or until removeObserver(owner, ...).
    void addObserver(QObject* owner, const QString& name, const void* object, Callback callback);
    // Removes the owner's observers of `name` (all names when empty) and of `object` (all when null).
    void removeObserver(QObject* owner, const QString& name = {}, const void* object = nullptr);

    void postNotification(const Notification& notification);
    void postNotification(const QString& name, void* object = nullptr, const QVariantMap& userInfo = {});

    // Number of live observers (for tests and diagnostics).
    int observerCount() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace platform
