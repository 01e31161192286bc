/*
 * Runs a four-state machine that turns source pushes and timer expiries into a debounced boolean.
 * A push goes to handleSetSignal or handleClearSignal, which either switch at once or start the
 * single-shot timer and wait. timerFired completes the wait, while an opposite push stops the
 * timer and returns to the settled state. Each transition goes through enterState, the one place
 * after construction where the broadcast value changes and sinks are told.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanDelay.h"

#include <QTimer>
#include <chrono>
#include <cmath>

namespace velloc {

ReactiveBooleanDelay::ReactiveBooleanDelay(ReactiveBooleanValueSourcePtr source)
    : source_(std::move(source))
{
    broadcastValue_ = source_->value();
    state_ = broadcastValue_ ? ReactiveBooleanDelayState::Set : ReactiveBooleanDelayState::Cleared;
    source_->addBooleanValueSink(this);
}

ReactiveBooleanDelay::~ReactiveBooleanDelay() = default;

bool ReactiveBooleanDelay::isTimerRunning() const
{
    return timer_ && timer_->isActive();
}

void ReactiveBooleanDelay::booleanValueSourceChangedTo(ReactiveBooleanValueSource*, bool value)
{
    if (value)
        handleSetSignal();
    else
        handleClearSignal();
}

void ReactiveBooleanDelay::handleSetSignal()
{
    switch (state_) {
    case ReactiveBooleanDelayState::Cleared:
        if (shouldSetImmediately_) {
            enterState(ReactiveBooleanDelayState::Set, true);
        } else {
            startTimer();
            enterState(ReactiveBooleanDelayState::WaitingToSet, false);
        }
        break;
    case ReactiveBooleanDelayState::WaitingToClear:
        stopTimer();
        // The broadcast value stayed YES during the wait, so this restores the state without a
        // push.
        enterState(ReactiveBooleanDelayState::Set, true);
        break;
    // A repeated YES does not restart the timer: the wait keeps its first deadline.
    case ReactiveBooleanDelayState::WaitingToSet:
    case ReactiveBooleanDelayState::Set:
        break;
    }
}

void ReactiveBooleanDelay::handleClearSignal()
{
    switch (state_) {
    case ReactiveBooleanDelayState::Set:
        if (shouldClearImmediately_) {
            enterState(ReactiveBooleanDelayState::Cleared, false);
        } else {
            startTimer();
            enterState(ReactiveBooleanDelayState::WaitingToClear, true);
        }
        break;
    case ReactiveBooleanDelayState::WaitingToSet:
        stopTimer();
        enterState(ReactiveBooleanDelayState::Cleared, false);
        break;
    case ReactiveBooleanDelayState::WaitingToClear:
    case ReactiveBooleanDelayState::Cleared:
        break;
    }
}

void ReactiveBooleanDelay::timerFired()
{
    switch (state_) {
    case ReactiveBooleanDelayState::WaitingToClear:
        enterState(ReactiveBooleanDelayState::Cleared, false);
        break;
    case ReactiveBooleanDelayState::WaitingToSet:
        enterState(ReactiveBooleanDelayState::Set, true);
        break;
    // No wait is pending in a settled state, so a timeout arriving here changes nothing.
    case ReactiveBooleanDelayState::Set:
    case ReactiveBooleanDelayState::Cleared:
        break;
    }
}

void ReactiveBooleanDelay::startTimer()
{
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        // The timer is the connection's context and belongs to this object, so the captured `this`
        // is not called after destruction.
        QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { timerFired(); });
    }
    // Negative delays count as zero, and the rest round to whole milliseconds: 0.15 gives 150,
    // 0.0004 gives 0. Even 0 fires from the event loop, not inside this call.
    const auto milliseconds = std::chrono::milliseconds(std::llround(std::max(0.0, delayDuration_) * 1000.0));
    timer_->start(milliseconds);
}

void ReactiveBooleanDelay::stopTimer()
{
    if (timer_)
        timer_->stop();
}

void ReactiveBooleanDelay::enterState(ReactiveBooleanDelayState state, bool broadcastValue)
{
    // The state changes before the push, so a sink that makes the source push
    // again meets the new state.
    state_ = state;
    // Starting or cancelling a wait keeps the old value and ends here.
    if (broadcastValue_ == broadcastValue)
        return;
    broadcastValue_ = broadcastValue;
    pushNewValue(broadcastValue);
}

QString ReactiveBooleanDelay::description()
{
    return QStringLiteral("[%1 delayed %2s]").arg(source_->description(), QString::asprintf("%lf", delayDuration_));
}

} // namespace velloc
