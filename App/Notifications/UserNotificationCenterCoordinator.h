#pragma once
// The application's coordinator of desktop notifications (reminders of due
// items). Only its part in launching and in the first run is here yet.

#include <QSet>
#include <QString>

namespace velloc {

class UserNotificationCenterCoordinator {
public:
    virtual ~UserNotificationCenterCoordinator() = default;
    static UserNotificationCenterCoordinator* sharedCoordinator();
    static void setSharedCoordinator(UserNotificationCenterCoordinator* coordinator); // tests

    virtual void applicationWillFinishLaunching() { launched_ = true; }
    // The database is gone: nothing it scheduled may still be shown.
    virtual void willPerformFirstRunForMissingDefaultDocument() { pendingRequestIdentifiers_.clear(); }

    bool hasLaunched() const { return launched_; }
    QSet<QString> pendingRequestIdentifiers() const { return pendingRequestIdentifiers_; }
    void notePendingRequest(const QString& identifier) { pendingRequestIdentifiers_.insert(identifier); }

private:
    bool launched_ = false;
    QSet<QString> pendingRequestIdentifiers_;
};

} // namespace velloc
