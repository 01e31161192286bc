/*
 * Moves the controller through its ordered statuses and answers the application's quit request.
 * Every status change goes through setStatus(), which also runs the blocks that were waiting for
 * it. A quit tells the observers, then either ends at once or waits until the set of postponers is
 * empty; the delayed answer is then sent by continuePostponedTermination() or cancelTermination().
 * Observers are held as plain pointers and take themselves out through the shared controller when
 * destroyed.
 */
#include "TesselAppKit/TAController.h"

namespace {

TAController* shared = nullptr;

} // namespace

VLControllerStatusObserver::~VLControllerStatusObserver()
{
    // An observer may outlive the controller, in which case there is nothing to leave.
    if (shared)
        shared->forgetObserver(this);
}

TAController::TAController() { shared = this; }

TAController::~TAController()
{
    if (shared == this)
        shared = nullptr;
    if (auto* app = platform::Application::sharedIfExists(); app && app->delegate() == this)
        app->setDelegate(nullptr);
}

TAController* TAController::sharedController() { return shared; }

void TAController::install()
{
    shared = this;
    platform::Application::shared()->setDelegate(this);
    didInitialize();
    // Keeps the status from moving back if didInitialize() has already taken it further.
    if (status_ < VLControllerStatus::Initialized)
        setStatus(VLControllerStatus::Initialized);
}

void TAController::setStatus(VLControllerStatus status)
{
    status_ = status;
    // Blocks may queue further blocks or change the status again.
    for (int i = 0; i < pendingBlocks_.size();) {
        // The block is taken out of the list before it runs, so a nested setStatus() cannot run it
        // twice. The scan then restarts at 0, since the block may have changed the list or the
        // status.
        if (pendingBlocks_.at(i).first <= status_) {
            auto block = std::move(pendingBlocks_[i].second);
            pendingBlocks_.removeAt(i);
            block();
            i = 0;
        } else {
            ++i;
        }
    }
}

void TAController::performBlockWhenStatus(std::function<void()> block, VLControllerStatus status)
{
    if (!block)
        return;
    if (status_ >= status) {
        block();
        return;
    }
    pendingBlocks_.append({status, std::move(block)});
}

void TAController::addStatusObserver(VLControllerStatusObserver* observer)
{
    if (observer && !observers_.contains(observer))
        observers_.append(observer);
}

void TAController::removeStatusObserver(VLControllerStatusObserver* observer) { observers_.removeAll(observer); }

void TAController::forgetObserver(VLControllerStatusObserver* observer)
{
    observers_.removeAll(observer);
    // A destroyed postponer counts as having continued; if it was the last one, the waiting quit
    // goes ahead.
    if (postponers_.contains(observer))
        continuePostponedTermination(observer);
}

void TAController::postponeTermination(VLControllerStatusObserver* observer)
{
    if (observer)
        postponers_.insert(observer);
}

void TAController::continuePostponedTermination(VLControllerStatusObserver* observer)
{
    if (!postponers_.remove(observer))
        return;
    // Before the quit has reached PostponingTerminate, only the set changes. An observer that
    // postpones and continues inside controllerRequestsTerminate() thus does not delay the quit.
    if (status_ != VLControllerStatus::PostponingTerminate || !postponers_.isEmpty())
        return;
    setStatus(VLControllerStatus::Terminating);
    // Clearing the flag while reading it sends one answer for each Later.
    if (std::exchange(replyPending_, false))
        platform::Application::shared()->replyToApplicationShouldTerminate(true);
}

void TAController::cancelTermination()
{
    if (status_ != VLControllerStatus::RequestedTerminate && status_ != VLControllerStatus::PostponingTerminate)
        return;
    setStatus(VLControllerStatus::Running);
    // When cancelled while observers are still being told, no answer is pending and
    // applicationShouldTerminate() returns Cancel itself.
    if (std::exchange(replyPending_, false))
        platform::Application::shared()->replyToApplicationShouldTerminate(false);
}

void TAController::applicationDidFinishLaunching(const platform::Notification&)
{
    if (status_ < VLControllerStatus::Running)
        setStatus(VLControllerStatus::Running);
}

platform::TerminateReply TAController::applicationShouldTerminate(platform::Application*)
{
    // A second request during a quit is refused, leaving the first to finish.
    if (isTerminating())
        return platform::TerminateReply::Cancel;
    setStatus(VLControllerStatus::RequestedTerminate);
    // Observers may add or remove observers while they are told.
    const QList<VLControllerStatusObserver*> toTell = observers_;
    for (VLControllerStatusObserver* observer : toTell) {
        // An observer removed by an earlier one may already be destroyed, so its pointer in the
        // copy must not be used.
        if (!observers_.contains(observer))
            continue;
        observer->controllerRequestsTerminate(this);
        if (status_ != VLControllerStatus::RequestedTerminate)
            break; // cancelled
    }
    if (status_ == VLControllerStatus::Running)
        return platform::TerminateReply::Cancel;
    if (!postponers_.isEmpty()) {
        setStatus(VLControllerStatus::PostponingTerminate);
        replyPending_ = true;
        return platform::TerminateReply::Later;
    }
    setStatus(VLControllerStatus::Terminating);
    return platform::TerminateReply::Now;
}

void TAController::applicationWillTerminate(const platform::Notification&)
{
    if (status_ != VLControllerStatus::Terminating)
        setStatus(VLControllerStatus::Terminating);
}
