/*
 * Holds back termination and polls the sync manager until it reports no sync. The one live
 * instance sits in `running`; check() either keeps the timer going or integrates, continues
 * termination and deletes the object.
 */
#include "App/Sync/QuitDuringSync.h"

#include "App/Sync/SyncManager.h"
#include "Platform/RunLoop.h"

namespace velloc {

namespace {
QuitDuringSync* running = nullptr;
int pollInterval = 100;
} // namespace

QuitDuringSync::QuitDuringSync(SyncManager* manager)
    : manager_(manager)
{
    timer_.setInterval(pollInterval);
    connect(&timer_, &QTimer::timeout, this, [this] { check(); });
}

// Read once in the constructor, so a change reaches the next run, not one already polling.
void QuitDuringSync::setPollInterval(int ms) { pollInterval = ms; }
bool QuitDuringSync::isRunning() { return running != nullptr; }

void QuitDuringSync::runModalWithSyncManager(SyncManager* manager)
{
    TAController* controller = TAController::sharedController();
    if (running || !controller)
        return;
    running = new QuitDuringSync(manager);
    controller->postponeTermination(running);
    QuitDuringSync* self = running;
    platform::RunLoop::performOnNextTurn([self] { self->check(); }, self);
}

void QuitDuringSync::check()
{
    if (manager_ && manager_->isSyncingNow()) {
        if (!timer_.isActive())
            timer_.start();
        return;
    }
    timer_.stop();
    if (manager_)
        manager_->performDelayedIntegrationImmediatelyIfNecessary();
    // Cleared before termination continues, so code reached from that call already sees
    // isRunning() as false.
    running = nullptr;
    if (TAController* controller = TAController::sharedController())
        controller->continuePostponedTermination(this);
    // Deferred because check() may be running inside timer_'s own timeout signal.
    deleteLater();
}

} // namespace velloc
