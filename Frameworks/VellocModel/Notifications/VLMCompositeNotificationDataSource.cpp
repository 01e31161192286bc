// The wanted notifications of the open database and when they may change.
#include "VellocModel/Notifications/VLMCompositeNotificationDataSource.h"

#include "Platform/NotificationCenter.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Notifications/VLMNotificationPreferences.h"
#include "VellocModel/Objects/VLMAlarm.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>

namespace {

// A timer a long way ahead is re-armed in hops, so a suspended machine or a
// changed clock cannot make it fire late by much.
constexpr double maximumTimerHop = 3600;

// What the listed notifications read of an action.
const QSet<QString>& taskKeysRead()
{
    // Must cover whatever addAutomaticAlarms, makeAlarm and isNotifiableTask read of an action. A
    // property left out could change without a new listing, and its notification would keep the
    // old date, name or count.
    static const QSet<QString> keys = {
        VLMNamedObjectName,
        VLMTaskDateToStart,
        VLMTaskDatePlanned,
        VLMTaskDateDue,
        VLMTaskDateCompleted,
        VLMActiveObjectDateHidden,
        VLMTaskEstimatedMinutes,
        VLMTreeObjectParent,
        VLMTaskDueDateAlarmPolicy,
        VLMTaskDeferDateAlarmPolicy,
        VLMTaskPlannedDateAlarmPolicy,
        VLMTaskLatestTimeToStartAlarmPolicy,
        VLMTaskEffectiveDateToStart,
        VLMTaskEffectiveDatePlanned,
        VLMTaskEffectiveDateDue,
        VLMTaskEffectiveDateCompleted,
        VLMActiveObjectEffectiveDateHidden,
        VLMEffectiveStatusKey,
        VLMTaskRemaining,
        VLMTreeObjectChildrenCount,
        VLMTaskChildrenCountCompleted,
        VLMTaskAlarms,
    };
    return keys;
}

// The keys after which an action may have stopped being remaining.
const QSet<QString>& resolutionKeys()
{
    // Each of these is also in taskKeysRead, so a change that resolves an action both withdraws
    // its delivered notifications and causes a new listing.
    static const QSet<QString> keys = {VLMTaskDateCompleted, VLMActiveObjectDateHidden, VLMTaskEffectiveDateCompleted,
                                       VLMActiveObjectEffectiveDateHidden, VLMTaskRemaining};
    return keys;
}

// Accepts null, which lets the alarm listing pass an alarm's task without testing it first. The
// deletion test comes before the object's other state is read.
bool isNotifiableTask(const VLMTask* task)
{
    return task && !task->hasBeenDeletedOrInvalidated() && task->isRemaining() && task->isEffectiveActive();
}

// Counts direct children only; a remaining action deeper in the tree does not add to the number.
qint64 remainingChildren(const VLMTask* task)
{
    qint64 n = 0;
    for (const VLMTask* child : task->children()) {
        if (child->isRemaining())
            ++n;
    }
    return n;
}

// The last two types get an empty title; the listing here does not produce them.
QString titleFor(NotificationType type)
{
    switch (type) {
    case NotificationType::Deferred:
        return VLMTr::tr("Now Available");
    case NotificationType::Planned:
        return VLMTr::tr("Planned");
    case NotificationType::LatestTimeToStart:
        return VLMTr::tr("Time to Start");
    case NotificationType::Due:
        return VLMTr::tr("Due");
    case NotificationType::Alarm:
        return VLMTr::tr("Reminder");
    case NotificationType::Location:
    case NotificationType::ApplicationDefined:
        break;
    }
    return {};
}

// The identifier comes from `object`, the name and count from `task`. For an automatic alarm both
// are the action; for a reminder `object` is the VLMAlarm, so several reminders on one action keep
// separate identifiers. requestIdentifiersForObject must form identifiers the same way, or
// delivered notifications could not be found again.
std::shared_ptr<DateTimeAlarm> makeAlarm(NotificationType type, const TDOObject* object, VLMTask* task,
                                         const QDateTime& date)
{
    auto alarm = std::make_shared<DateTimeAlarm>();
    alarm->identifier = NotificationRequestIdentifier::forObject(type, object);
    alarm->type = type;
    alarm->title = titleFor(type);
    alarm->name = task->displayName();
    alarm->object = const_cast<TDOObject*>(object);
    alarm->remainingCount = remainingChildren(task);
    alarm->date = date;
    return alarm;
}

// The action's own date when it is also its effective one.
QDateTime ownEffective(const QDateTime& own, const QDateTime& effective)
{
    // An own date of 17:00 with an effective date of 12:00 gives an invalid date, and so does an
    // effective date without an own one. The action then gets no automatic alarm for a date that
    // is not its own.
    return own.isValid() && own == effective ? own : QDateTime();
}

// The switches, read once per listing rather than once per action.
struct Switches {
    bool master = false;
    // Indexed by AutomaticAlarmPreference::Case.
    bool kind[AutomaticAlarmPreference::CaseCount] = {};
    static Switches read()
    {
        Switches s;
        // The master switch is looked up through the Due case but applied to all kinds.
        s.master = AutomaticAlarmPreference(AutomaticAlarmPreference::Due).supersedingPreference()->boolValue();
        for (int c = 0; c < AutomaticAlarmPreference::CaseCount; ++c)
            s.kind[c] = AutomaticAlarmPreference(AutomaticAlarmPreference::Case(c)).isEnabled();
        return s;
    }
    // As VLMTaskWantsAutomaticAlarm.
    bool wants(const VLMTask* task, AutomaticAlarmPreference::Case c) const
    {
        // The master switch wins over everything, even an action whose own policy is On. Below it,
        // the action's policy wins over the switch for the kind: with Due switched off, an action
        // set to On is still listed, and Default follows the switch.
        if (!master)
            return false;
        switch (VLMTaskGetAlarmPolicy(task, c)) {
        case VLMTaskAlarmPolicy::On:
            return true;
        case VLMTaskAlarmPolicy::Off:
            return false;
        case VLMTaskAlarmPolicy::Default:
            break;
        }
        return kind[int(c)];
    }
};

// Adds at most one entry for each kind of date. The latest time to start is the due date minus the
// estimate: due at 17:00 with 90 minutes gives 15:30. It needs a due date that passed ownEffective
// and an estimate above zero.
void addAutomaticAlarms(VLMTask* task, const QDateTime& now, const Switches& switches, std::vector<NotifiablePtr>& out)
{
    const QDateTime due = ownEffective(task->dateDue(), task->effectiveDateDue());
    const struct {
        AutomaticAlarmPreference::Case kind;
        QDateTime date;
    } candidates[] = {
        {AutomaticAlarmPreference::Deferred, ownEffective(task->dateToStart(), task->effectiveDateToStart())},
        {AutomaticAlarmPreference::Planned, ownEffective(task->datePlanned(), task->effectiveDatePlanned())},
        {AutomaticAlarmPreference::LatestTimeToStart,
         due.isValid() && task->estimatedMinutes().value_or(0) > 0 ? due.addSecs(-*task->estimatedMinutes() * 60)
                                                                   : QDateTime()},
        {AutomaticAlarmPreference::Due, due},
    };
    for (const auto& c : candidates) {
        // A date equal to now still counts, which boundaryDidPass relies on. The conversion to
        // NotificationType below requires both enumerations to number the four kinds alike.
        if (c.date.isValid() && c.date >= now && switches.wants(task, c.kind))
            out.push_back(makeAlarm(NotificationType(int(c.kind)), task, task, c.date));
    }
}

} // namespace

// A negative limit becomes 0, which keeps the later conversion to size_t in range. The observers
// watch the master switch and the switch of each kind. A change that arrives while inactive or
// without a database needs no action, because activation and opening both invalidate and the
// switches are read afresh for each listing.
CompositeNotificationDataSource::CompositeNotificationDataSource(NotificationScheduler* scheduler, qint64 maxCount)
    : scheduler_(scheduler), maxCount_(std::max<qint64>(maxCount, 0))
{
    std::vector<VLPreference*> watched{AutomaticAlarmPreference(AutomaticAlarmPreference::Due).supersedingPreference()};
    for (int c = 0; c < AutomaticAlarmPreference::CaseCount; ++c)
        watched.push_back(AutomaticAlarmPreference(AutomaticAlarmPreference::Case(c)).preference());
    for (VLPreference* preference : watched) {
        preferences_.push_back(VLPreference::addObserverForPreference(preference, [this](VLPreference* p) {
            if (context_ && active_)
                invalidate(qPrintable(QStringLiteral("preference %1 changed").arg(p->key())));
        }));
    }
}

CompositeNotificationDataSource::~CompositeNotificationDataSource()
{
    // The timer's callback holds a plain pointer to this object and must not run after it is gone.
    boundaryTimer_.cancel();
}

// The options are stored even while inactive; becoming active invalidates anyway.
void CompositeNotificationDataSource::setAuthorizationOptions(AuthorizationOptions options)
{
    if (options == options_)
        return;
    options_ = options;
    if (context_ && active_)
        invalidate("authorization options changed");
}

// Deactivating stops the timer but sends the scheduler nothing. The context observers stay
// attached and test active_ themselves, so activating again needs just one invalidation to catch
// up with changes made in between.
void CompositeNotificationDataSource::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (!active_) {
        boundaryTimer_.cancel();
        boundary_ = QDateTime();
    } else if (context_) {
        invalidate("became active");
    }
}

// A null store is passed on as a null context, which closes the current one.
void CompositeNotificationDataSource::dataStoreDidOpen(VLMXMLDataStore* store)
{
    editingContextDidOpen(store ? store->editingContext() : nullptr);
}

// A close reported for a store other than the current one is ignored, so a late close cannot
// detach a database opened since.
void CompositeNotificationDataSource::dataStoreWillClose(VLMXMLDataStore* store)
{
    if (store && store->editingContext() == context_)
        editingContextWillClose(context_);
}

// Follows one context at a time. The previous one is closed first, so switching while active
// invalidates twice, once for the close and once for the open. Opening the same context again does
// nothing and does not double the observers.
void CompositeNotificationDataSource::editingContextDidOpen(VLMEditingContext* context)
{
    if (context == context_)
        return;
    if (context_)
        editingContextWillClose(context_);
    if (!context)
        return;
    context_ = context;
    auto& center = platform::NotificationCenter::defaultCenter();
    changes_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, context,
                                  [this](const platform::Notification& n) { objectsDidChange(n); });
    reset_ = center.addObserver(TDOEditingContextDidResetNotification, context, [this](const platform::Notification&) {
        if (active_)
            invalidate("editing context reset");
    });
    if (active_)
        invalidate("database opened");
}

// The observers, the timer and context_ are cleared before the invalidation, so a scheduler that
// asks for a listing at once no longer reaches the closing database.
void CompositeNotificationDataSource::editingContextWillClose(VLMEditingContext* context)
{
    if (!context || context != context_)
        return;
    changes_.reset();
    reset_.reset();
    boundaryTimer_.cancel();
    boundary_ = QDateTime();
    context_ = nullptr;
    if (active_)
        invalidate("database will close");
}

// Builds no listing itself; it tells the scheduler that the scheduled notifications are out of
// date. The reason is used for the debug log alone.
void CompositeNotificationDataSource::invalidate(const char* reason)
{
    notificationsDebugLog(QStringLiteral("CompositeNotificationDataSource: invalidating (%1).").arg(QLatin1String(reason)));
    if (scheduler_)
        scheduler_->invalidateScheduledNotifications();
}

// Sorts a change into two results: whether the listing may differ, and which delivered
// notifications should disappear. Inserted objects affect just the first. Deleted actions and
// alarms affect both, as do actions that stopped being remaining.
void CompositeNotificationDataSource::objectsDidChange(const platform::Notification& notification)
{
    bool affected = false;
    QStringList delivered;
    const auto note = [&](const TDOObject* object) {
        delivered += requestIdentifiersForObject(object);
    };
    for (TDOObject* object : TDOObjectSetFromUserInfo(notification.userInfo, TDOInsertedObjectsKey)) {
        if (isTask(object) || dynamic_cast<VLMAlarm*>(object))
            affected = true;
    }
    for (TDOObject* object : TDOObjectSetFromUserInfo(notification.userInfo, TDODeletedObjectsKey)) {
        if (isTask(object) || dynamic_cast<VLMAlarm*>(object)) {
            affected = true;
            note(object);
        }
    }
    for (TDOObject* object : TDOObjectSetFromUserInfo(notification.userInfo, TDOUpdatedObjectsKey)) {
        if (auto* task = dynamic_cast<VLMTask*>(object)) {
            const QSet<QString>& changed = task->changedKeys();
            if (changed.intersects(taskKeysRead()))
                affected = true;
            // The same keys change when an action is reopened, so its present state is tested too;
            // a reopened action keeps its delivered notifications.
            if (changed.intersects(resolutionKeys()) && !task->isRemaining())
                note(task);
        } else if (dynamic_cast<VLMAlarm*>(object) || dynamic_cast<VLMProjectInfo*>(object)) {
            affected = true;
        }
    }
    if (!active_)
        return;
    if (!delivered.isEmpty() && scheduler_)
        scheduler_->removeDeliveredNotifications(delivered);
    if (affected)
        invalidate("objects changed");
}

// Lists the identifiers an object could have, not those actually in use: one for each automatic
// kind plus one for each alarm of an action. An object without a persistent identifier gives an
// empty list.
QStringList CompositeNotificationDataSource::requestIdentifiersForObject(const TDOObject* object)
{
    QStringList out;
    if (!object || object->persistentIdentifier().isEmpty())
        return out;
    if (const auto* task = dynamic_cast<const VLMTask*>(object)) {
        for (int c = 0; c < AutomaticAlarmPreference::CaseCount; ++c)
            out << NotificationRequestIdentifier::forObject(NotificationType(c), task);
        for (const VLMAlarm* alarm : task->alarms())
            out << NotificationRequestIdentifier::forObject(NotificationType::Alarm, alarm);
    } else if (dynamic_cast<const VLMAlarm*>(object)) {
        out << NotificationRequestIdentifier::forObject(NotificationType::Alarm, object);
    }
    return out;
}

// Collects automatic alarms and reminders, sorts them by date, cuts the list to the limit and arms
// a timer for the first date. Although const, it therefore changes the timer state. A single
// reading of now serves the whole listing, so all dates are compared with the same moment.
std::vector<NotifiablePtr> CompositeNotificationDataSource::notifications() const
{
    std::vector<NotifiablePtr> out;
    // Must come before the first use of context_, which is null while no database is open.
    if (!listsAnything())
        return out;
    const QDateTime now = context_->now();
    const Switches switches = Switches::read();
    for (TDOObject* object : context_->registeredObjects(VLMTaskEntityName)) {
        auto* task = static_cast<VLMTask*>(object);
        if (isNotifiableTask(task))
            addAutomaticAlarms(task, now, switches, out);
    }
    for (TDOObject* object : context_->registeredObjects(VLMAlarmEntityName)) {
        auto* alarm = static_cast<VLMAlarm*>(object);
        VLMTask* task = alarm->task();
        // Also skips an alarm without an action, since isNotifiableTask answers false for null.
        if (alarm->hasBeenDeletedOrInvalidated() || !isNotifiableTask(task))
            continue;
        const QDateTime date = alarm->nextFireDate(now);
        if (date.isValid())
            out.push_back(makeAlarm(NotificationType::Alarm, alarm, task, date));
    }
    // Equal dates are ordered by identifier, so repeated listings cut the same entries at the
    // limit.
    std::sort(out.begin(), out.end(), [](const NotifiablePtr& a, const NotifiablePtr& b) {
        return a->date != b->date ? a->date < b->date : a->identifier < b->identifier;
    });
    // Cutting after the sort keeps the earliest: with a limit of 2, dates at 9:00, 10:00 and 11:00
    // leave the first two.
    if (qint64(out.size()) > maxCount_)
        out.resize(size_t(maxCount_));
    // An empty list passes an invalid date, which cancels the timer.
    armBoundary(out.empty() ? QDateTime() : out.front()->date, 0);
    return out;
}

void CompositeNotificationDataSource::armBoundary(const QDateTime& date, double minimumDelay) const
{
    // Repeated listings with the same first date leave the running timer alone.
    if (date == boundary_ && boundaryTimer_.isPending())
        return;
    boundaryTimer_.cancel();
    boundary_ = date;
    if (!date.isValid() || !context_)
        return;
    // Just after the date, so the listing then no longer holds it.
    const double seconds =
        std::clamp(context_->now().msecsTo(date) / 1000.0 + 0.001, minimumDelay, maximumTimerHop);
    auto* self = const_cast<CompositeNotificationDataSource*>(this);
    // A date 10 seconds away waits 10.001 seconds; one two hours away waits 3600 and is looked at
    // again then. A date already past waits for minimumDelay.
    boundaryTimer_ = platform::RunLoop::performAfterDelay(seconds, [self] { self->boundaryDidPass(); });
}

void CompositeNotificationDataSource::boundaryDidPass()
{
    if (!context_ || !active_ || !boundary_.isValid())
        return;
    // At equality the listing would still hold the date, so the clock must be past it before
    // invalidating. For a date two hours ahead, the first hop ends an hour early and arms another;
    // if that ends exactly on the date, a last wait of 0.25 seconds follows.
    if (context_->now() <= boundary_) {
        const QDateTime date = boundary_;
        // Cleared so that armBoundary cannot take the date for one already armed and return
        // without a new timer.
        boundary_ = QDateTime();
        // Early (a hop, or a clock that moved back): look again a little later.
        armBoundary(date, 0.25);
        return;
    }
    // Cleared before invalidating, because a listing made during that call arms the next date, and
    // clearing afterwards would erase it.
    boundary_ = QDateTime();
    invalidate("a notification's date passed");
}
