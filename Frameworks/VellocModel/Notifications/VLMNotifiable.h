#pragma once
// What the model wants notified, as values the application's notification
// coordinator turns into desktop notifications: the kinds of notification,
// their request identifiers, the notifications themselves, and the two
// interfaces between the model and whoever delivers (the scheduler the data
// source calls, and the authorization the deliverer has).
//
// Request identifiers name a notification and the database object it is
// about; they travel through the desktop's notification service and come
// back with the person's answer, so they are read as outside input:
//   "<type>/<entity name>/<persistent id>"   a notification about an object
//                                            ("due/Task/hV3uN1wKJ2z", "alarm/Alarm/…")
//   "<entity name>/<persistent id>"          an object alone (what revealing
//                                            an alarm's action hands on)
//   "applicationDefined/<id>"                one the application asked for
// The type is one of NotificationType's raw values, the entity one of the
// model's, the identifier one the database format carries (at most 256
// characters, no "/"). Anything else is no identifier. Formatting a parsed
// identifier gives back the same text.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TDOObject;

// The kinds of notification, in this order (raw values: "deferred",
// "planned", "latestTimeToStart", "due", "alarm", "location",
// "applicationDefined"). The first four are the automatic ones made from an
// action's dates; "alarm" is an alarm the person set; "location" is a tag's
// place (no source in the model makes those yet).
enum class NotificationType : int {
    Deferred = 0,
    Planned = 1,
    LatestTimeToStart = 2,
    Due = 3,
    Alarm = 4,
    Location = 5,
    ApplicationDefined = 6,
};

QString NotificationTypeRawValue(NotificationType type);
std::optional<NotificationType> NotificationTypeFromRawValue(const QString& rawValue);
// The four made from an action's dates.
bool NotificationTypeIsAutomatic(NotificationType type);

struct NotificationRequestIdentifier {
    std::optional<NotificationType> type; // none: an object alone
    QString entityName;                   // empty for "applicationDefined/<id>"
    QString objectIdentifier;

    // Parses an identifier; none for anything not of the forms above.
    static std::optional<NotificationRequestIdentifier> parse(const QString& identifier);
    // The identifier of a notification of `type` about the object (none for an
    // object without a persistent identifier).
    static QString forObject(NotificationType type, const TDOObject* object);
    static QString forObject(const TDOObject* object);

    QString string() const;
    bool operator==(const NotificationRequestIdentifier&) const = default;
};

// One notification the model wants delivered. `object` is the action (the
// automatic kinds) or the alarm ("alarm"); valid while the editing context
// it was listed from is unchanged, since the list is made anew on each
// request. `date` is when it fires (none: as soon as it is added).
class Notifiable {
public:
    virtual ~Notifiable() = default;

    QString identifier;
    NotificationType type = NotificationType::ApplicationDefined;
    QString title;     // what kind of reminder: "Due", "Reminder", …
    QString name;      // the item's name (its display name when unnamed)
    TDOObject* object = nullptr;
    qint64 remainingCount = 0; // remaining actions inside the item (below 1: none to show)
    QDateTime date;

    // The text under the title: the name, with the remaining count when there is one.
    QString body() const;
};

// A notification at a date and time, automatic or set by the person.
class DateTimeAlarm : public Notifiable {};

// One the application asks for itself; the identifier is made fresh.
class ApplicationDefinedNotification : public Notifiable {
public:
    ApplicationDefinedNotification(const QString& titleText, const QString& bodyText);
    QString bodyText;
};

using NotifiablePtr = std::shared_ptr<const Notifiable>;

// What the person lets the application do (an option set).
struct AuthorizationOptions {
    enum Option : unsigned { Notifications = 1u << 0, Location = 1u << 1 };
    unsigned rawValue = 0;

    bool contains(Option option) const { return (rawValue & option) != 0; }
    bool operator==(const AuthorizationOptions&) const = default;
    // "[notifications, location]", for the log.
    QString description() const;
};

// The deliverer, as the data source sees it.
class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;
    // The list of wanted notifications may have changed.
    virtual void invalidateScheduledNotifications() = 0;
    // Notifications already shown that no longer stand (their item was
    // completed, dropped or deleted).
    virtual void removeDeliveredNotifications(const QStringList& identifiers) = 0;
};

// The notifications' debug log: the logger "NotificationsDebugLog" (its level
// is the user default of that name); a message is written when the level is at
// least `level`.
void notificationsDebugLog(const QString& message, int level = 2);
