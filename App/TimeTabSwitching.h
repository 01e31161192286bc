#pragma once
// A developer's measuring tool (the window's "debug_timeTabSwitching:"
// command): switches a window through six built-in perspectives again and
// again, one perspective per turn of the event loop, and logs every new best
// time for a full cycle, until the best has not improved for 21 cycles in a
// row. Logged through the "TimeTabSwitchingLogger" logger (on by default).

#include <QPointer>
#include <QStringList>
#include <functional>
#include <limits>
#include <memory>

class QObject;

namespace velloc {

class TimeTabSwitching : public std::enable_shared_from_this<TimeTabSwitching> {
public:
    using SwitchToPerspective = std::function<void(const QString& identifier)>;
    // Seconds on a steady clock.
    using Clock = std::function<double()>;

    // `window` is the window controller being timed: when it goes away the
    // timing stops. `clock` empty: the steady clock.
    static std::shared_ptr<TimeTabSwitching> make(QObject* window, SwitchToPerspective switchTo, Clock clock = {});
    ~TimeTabSwitching();
    TimeTabSwitching(const TimeTabSwitching&) = delete;
    TimeTabSwitching& operator=(const TimeTabSwitching&) = delete;

    // Inbox, Projects, Tags, Forecast, Flagged and Review, in that order.
    static QStringList perspectiveIdentifiers();
    // After this many cycles in a row without a new best the timing stops.
    static constexpr unsigned MaximumTriesWithoutImprovement = 21;

    // Notes the time and shows the first perspective; the timing keeps
    // itself alive from then on, one queued step after another.
    void start();

    double bestDuration() const { return bestDuration_; }
    unsigned tryIndex() const { return tryIndex_; }
    unsigned identifierIndex() const { return identifierIndex_; }
    bool isRunning() const { return running_; }

private:
    TimeTabSwitching(QObject* window, SwitchToPerspective switchTo, Clock clock);
    void nextTab();
    void step();

    QPointer<QObject> window_;
    SwitchToPerspective switchTo_;
    Clock clock_;
    QStringList identifiers_;
    double start_ = 0;
    unsigned tryIndex_ = 0;
    unsigned identifierIndex_ = 0;
    double bestDuration_ = std::numeric_limits<double>::max();
    bool running_ = false;
};

} // namespace velloc
