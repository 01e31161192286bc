/*
 * Times repeated cycles through a window's perspectives. start() shows the first one, nextTab()
 * switches and queues step() for the next turn of the run loop, and step() compares the time of a
 * finished cycle with the best, then calls nextTab() again or stops. The object must be owned by a
 * shared_ptr, as each queued step takes a share of it.
 */
#include "App/TimeTabSwitching.h"

#include "Platform/RunLoop.h"
#include "TesselBase/TBLogger.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"

#include <QObject>
#include <chrono>

namespace velloc {

namespace {

TBLogger& timeTabSwitchingLogger()
{
    static TBLogger logger("TimeTabSwitchingLogger", 1);
    return logger;
}

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::shared_ptr<TimeTabSwitching> TimeTabSwitching::make(QObject* window, SwitchToPerspective switchTo, Clock clock)
{
    return std::shared_ptr<TimeTabSwitching>(new TimeTabSwitching(window, std::move(switchTo), std::move(clock)));
}

TimeTabSwitching::TimeTabSwitching(QObject* window, SwitchToPerspective switchTo, Clock clock)
    : window_(window)
    , switchTo_(std::move(switchTo))
    , clock_(clock ? std::move(clock) : Clock(steadySeconds))
    , identifiers_(perspectiveIdentifiers())
{
}

TimeTabSwitching::~TimeTabSwitching()
{
    timeTabSwitchingLogger().log(1, "done");
}

QStringList TimeTabSwitching::perspectiveIdentifiers()
{
    return {VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags,
            VLMSidebarTabIdentifierForecast, VLMSidebarTabIdentifierFlaggedItems, VLMSidebarTabIdentifierReview};
}

void TimeTabSwitching::start()
{
    if (running_)
        return;
    running_ = true;
    start_ = clock_();
    nextTab();
}

void TimeTabSwitching::nextTab()
{
    if (!window_) {
        running_ = false;
        return;
    }
    if (switchTo_)
        switchTo_(identifiers_.at(int(identifierIndex_)));
    // The switch may itself have closed the window, so it is checked again before a step is
    // queued.
    if (!window_) {
        running_ = false;
        return;
    }
    // The queued step holds the timing; dropped unrun with the window, it ends it.
    std::shared_ptr<TimeTabSwitching> self = shared_from_this();
    platform::RunLoop::performOnNextTurn([self] { self->step(); }, window_.data());
}

void TimeTabSwitching::step()
{
    if (++identifierIndex_ == unsigned(identifiers_.size())) {
        identifierIndex_ = 0;
        const double now = clock_();
        const double duration = now - start_;
        // bestDuration_ starts at the largest double, so the first cycle sets it. If that takes
        // 0.90 s and the next 21 all take 0.90 s or more, tryIndex_ reaches 21 and the timing
        // stops after 22 cycles.
        if (duration < bestDuration_) {
            bestDuration_ = duration;
            tryIndex_ = 0;
            timeTabSwitchingLogger().log(1, "New best of %f seconds", duration);
        } else {
            ++tryIndex_;
        }
        if (tryIndex_ >= MaximumTriesWithoutImprovement) {
            running_ = false;
            return;
        }
        // The same clock reading ends one cycle and begins the next, so the logging above counts
        // towards the new cycle.
        start_ = now;
    }
    nextTab();
}

} // namespace velloc
