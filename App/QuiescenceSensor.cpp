/*
 * Reduces a stream of activity reports to one quiet or active flag, and holds back at most one
 * callback until the flag says quiet. A report, made directly or through the notification, queues
 * reactToActivity on the run loop; that clears the flag and restarts a one-shot timer, whose
 * firing sets the flag again. Both changes pass through setQuiescent, which tells observers and
 * then releases the callback. A new sensor counts as quiet, so a callback scheduled before the
 * first report runs at once.
 */
#include "App/QuiescenceSensor.h"

#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "TesselBase/TBLogger.h"
#include "TesselFoundation/VLPreference.h"

#include <QPointer>
#include <QTimer>

namespace velloc {

namespace {
TBLogger& integrationLogger()
{
    static TBLogger logger("QuiescenceDelayedIntegrationLogger");
    return logger;
}
// Seconds without activity before the user counts as quiet.
constexpr double defaultQuietSeconds = 5.0;
} // namespace

QuiescenceSensor::QuiescenceSensor()
{
    // The block captures a bare `this`, so the token is kept in a member and goes when the sensor
    // does.
    observation_ = platform::NotificationCenter::defaultCenter().addObserver(
        QuiescenceBreakingEventDidOccurNotification, nullptr,
        [this](const platform::Notification&) { quiescenceBreakingEventDidOccur(); });
}

QuiescenceSensor::~QuiescenceSensor() = default;

QVariant QuiescenceSensor::valueForKey(const QString& key) const
{
    if (key == QLatin1String("quiescent"))
        return quiescent_;
    return KeyValueObservable::valueForKey(key);
}

void QuiescenceSensor::scheduleQuiescenceCallback(std::function<void()> block)
{
    // An empty function would throw when called; ignoring it also leaves an earlier pending
    // callback in place.
    if (!block)
        return;
    if (quiescent_) {
        block();
        return;
    }
    didBecomeQuiescentCallback_ = std::move(block);
}

void QuiescenceSensor::quiescenceBreakingEventDidOccur()
{
    if (quiescenceBreakingScheduled_ || ignoring_)
        return;
    quiescenceBreakingScheduled_ = true;
    // Many reports in one turn cost one reaction.
    QPointer<QuiescenceSensor> weak(this);
    platform::RunLoop::performAfterDelay(0, [weak] {
        if (weak)
            weak->reactToActivity();
    });
}

void QuiescenceSensor::reactToActivity()
{
    // Cleared before the flag changes, so activity reported by an observer of that change queues a
    // new reaction.
    quiescenceBreakingScheduled_ = false;
    setQuiescent(false);
    double seconds = VLPreference::preferenceForKey(QuiescenceTimerDurationPreferenceKey, defaultQuietSeconds)->doubleValue();
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with
    // negative values.
    if (!(seconds >= 0))
        seconds = 0;
    // The cap of one day, 86,400,000 ms, keeps the conversion within int; the default of 5.0
    // seconds gives 5000.
    const int ms = int(qMin(seconds * 1000.0, 24.0 * 3600 * 1000));
    if (!activeTimer_) {
        activeTimer_ = new QTimer(this);
        activeTimer_->setSingleShot(true);
        connect(activeTimer_, &QTimer::timeout, this, [this] { activeTimerDidFire(); });
    }
    // A running timer is pushed out rather than replaced.
    activeTimer_->start(ms);
}

void QuiescenceSensor::activeTimerDidFire() { setQuiescent(true); }

void QuiescenceSensor::setQuiescent(bool quiescent)
{
    const bool changed = quiescent != quiescent_;
    if (changed)
        willChangeValueForKey(QStringLiteral("quiescent"));
    quiescent_ = quiescent;
    if (changed) {
        didChangeValueForKey(QStringLiteral("quiescent"));
        TB_LOG(integrationLogger(), 1,
               QStringLiteral("quiescence sensor detected that user is now ") + (quiescent ? QStringLiteral("quiet") : QStringLiteral("active")));
    }
    if (quiescent_ && didBecomeQuiescentCallback_) {
        // Emptied before the call, so the callback runs once and hasPendingCallback is already
        // false inside it.
        std::function<void()> callback = std::exchange(didBecomeQuiescentCallback_, {});
        callback();
    }
}

void QuiescenceSensor::setTemporarilyIgnoreQuiescenceBreaks()
{
    if (ignoring_)
        return;
    TB_LOG(integrationLogger(), 1, QStringLiteral("begin ignoring quiescence breaking events"));
    // This stops new reports only: a reaction queued before this point still runs.
    ignoring_ = true;
    QPointer<QuiescenceSensor> weak(this);
    platform::RunLoop::performAfterDelay(0, [weak] {
        if (!weak)
            return;
        weak->ignoring_ = false;
        TB_LOG(integrationLogger(), 1, QStringLiteral("stop ignoring quiescence breaking events"));
    });
}

void QuiescenceSensor::postQuiesenceBreakingEventDidOccurNotificationFromObject(void* sender)
{
    platform::NotificationCenter::defaultCenter().postNotification(QuiescenceBreakingEventDidOccurNotification, sender);
}

} // namespace velloc
