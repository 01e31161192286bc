#pragma once
// Follows a boolean source after a delay: a change of the source becomes the
// delay's value only once it has held for delayDuration seconds (0.15 by
// default), unless the delay is told to take that direction at once. A change
// back during the wait cancels it, and nothing is pushed.
//
// The row cells use it for the pointer over a row: set only after the delay,
// cleared at once.

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"

#include <memory>

class QTimer;

namespace velloc {

enum class ReactiveBooleanDelayState {
    WaitingToClear, // value YES, timer running
    WaitingToSet,   // value NO, timer running
    Set,            // value YES
    Cleared,        // value NO
};

class ReactiveBooleanDelay : public ReactiveBooleanSourceImplementation, public ReactiveBooleanValueSink {
public:
    // Takes the source's current value, without pushing, and registers with it.
    explicit ReactiveBooleanDelay(ReactiveBooleanValueSourcePtr source);
    ReactiveBooleanDelay() = delete;
    ~ReactiveBooleanDelay() override;

    bool shouldSetImmediately() const { return shouldSetImmediately_; }
    void setShouldSetImmediately(bool immediately) { shouldSetImmediately_ = immediately; }
    bool shouldClearImmediately() const { return shouldClearImmediately_; }
    void setShouldClearImmediately(bool immediately) { shouldClearImmediately_ = immediately; }
    // Applies to waits started after the change.
    double delayDuration() const { return delayDuration_; }
    void setDelayDuration(double seconds) { delayDuration_ = seconds; }

    const ReactiveBooleanValueSourcePtr& source() const { return source_; }
    ReactiveBooleanDelayState state() const { return state_; }
    bool isTimerRunning() const;

    // The broadcast value.
    bool value() override { return broadcastValue_; }
    // "[source delayed 0.150000s]".
    QString description() override;

private:
    void booleanValueSourceChangedTo(ReactiveBooleanValueSource* source, bool value) override;
    void handleSetSignal();
    void handleClearSignal();
    void timerFired();
    void startTimer();
    void stopTimer();
    void enterState(ReactiveBooleanDelayState state, bool broadcastValue);

    bool shouldSetImmediately_ = false;
    bool shouldClearImmediately_ = false;
    bool broadcastValue_ = false;
    double delayDuration_ = 0.15;
    // Made on the first wait and reused; destroyed (and so stopped) with the delay.
    std::unique_ptr<QTimer> timer_;
    ReactiveBooleanValueSourcePtr source_;
    ReactiveBooleanDelayState state_ = ReactiveBooleanDelayState::Cleared;
};

} // namespace velloc
