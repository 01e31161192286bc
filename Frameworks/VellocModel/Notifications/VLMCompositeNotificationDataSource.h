#pragma once
// The list of notifications the open database wants delivered, made of two
// sources: the automatic alarms of the actions' dates and the alarms the
// person set. The application's coordinator is its scheduler: the data
// source calls invalidateScheduledNotifications() whenever the list may have
// changed (while it is active and a database is open), and the coordinator
// reads notifications() when it reconciles.
//
// What is listed, at the context's now:
// - automatic ("deferred", "planned", "due"): a remaining action in an active
//   project (or none) whose own defer, planned or due date is also its
//   effective one (an action that takes its container's date is the
//   container's notification) and lies at or after now, when the action wants
//   that kind (VLMTaskWantsAutomaticAlarm); "latestTimeToStart" is the due date
//   less the estimate, for an action with both;
// - "alarm": the next firing of each alarm (VLMAlarm::nextFireDate) of a
//   remaining action in an active project (or none).
// Sorted by date, then identifier; at most maxCount of them. Without the
// notifications authorization, inactive or without a database: none.
//
// It calls the scheduler when it becomes active or gets other authorization
// options (with a database open), when a database opens or closes while
// active, when an edit touches what the list reads (actions' names, dates,
// status, estimates, containers, policies; alarms; projects' status), when a
// kind's switch or the master switch changes, and when the first listed date
// passes. An action completed, dropped or deleted, and a deleted alarm, has
// its delivered notifications removed (removeDeliveredNotifications).
//
// Main thread only.

#include "Platform/ObservationToken.h"
#include "Platform/RunLoop.h"
#include "VellocModel/Notifications/VLMNotifiable.h"

#include <QSet>
#include <cstdint>
#include <limits>

class VLMEditingContext;
class VLMTask;
class VLMXMLDataStore;
namespace platform {
struct Notification;
}

class CompositeNotificationDataSource {
public:
    CompositeNotificationDataSource(NotificationScheduler* scheduler,
                                    qint64 maxCount = std::numeric_limits<qint64>::max());
    ~CompositeNotificationDataSource();
    CompositeNotificationDataSource(const CompositeNotificationDataSource&) = delete;
    CompositeNotificationDataSource& operator=(const CompositeNotificationDataSource&) = delete;

    NotificationScheduler* scheduler() const { return scheduler_; }
    qint64 maxCount() const { return maxCount_; }

    AuthorizationOptions authorizationOptions() const { return options_; }
    void setAuthorizationOptions(AuthorizationOptions options);
    bool isActive() const { return active_; }
    void setActive(bool active);

    void dataStoreDidOpen(VLMXMLDataStore* store);
    void dataStoreWillClose(VLMXMLDataStore* store);
    // The same for an editing context without a store (what the store hands on).
    void editingContextDidOpen(VLMEditingContext* context);
    void editingContextWillClose(VLMEditingContext* context);
    VLMEditingContext* editingContext() const { return context_; }

    // The notifications wanted now. Each call lists them anew.
    std::vector<NotifiablePtr> notifications() const;

    // The request identifiers every notification about the object could have
    // (an action's four automatic ones and its alarms', an alarm's own).
    static QStringList requestIdentifiersForObject(const TDOObject* object);

private:
    void invalidate(const char* reason);
    void objectsDidChange(const platform::Notification& notification);
    void armBoundary(const QDateTime& date, double minimumDelay) const;
    void boundaryDidPass();
    bool listsAnything() const { return context_ && active_ && options_.contains(AuthorizationOptions::Notifications); }

    NotificationScheduler* scheduler_;
    qint64 maxCount_;
    AuthorizationOptions options_;
    bool active_ = false;
    VLMEditingContext* context_ = nullptr;
    platform::ObservationToken changes_;
    platform::ObservationToken reset_;
    std::vector<platform::ObservationToken> preferences_;
    mutable platform::DelayedPerform boundaryTimer_;
    mutable QDateTime boundary_;
};
