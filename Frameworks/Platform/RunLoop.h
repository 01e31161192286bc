#pragma once
// Deferred work on the Qt event loop of the GUI thread.

#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace platform {

// A pending delayed perform; cancel() before it fires and it never runs.
class DelayedPerform {
public:
    DelayedPerform() = default;
    void cancel();
    bool isPending() const;

private:
    friend class RunLoop;
    struct State;
    std::shared_ptr<State> state_;
};

class RunLoop {
public:
    // Runs `block` on the next turn of the event loop. With a context, the block
    // is dropped if the context is destroyed first.
    static void performOnNextTurn(std::function<void()> block, QObject* context = nullptr);

    // Runs `block` after `seconds` (0 = next turn).
    static DelayedPerform performAfterDelay(double seconds, std::function<void()> block, QObject* context = nullptr);

    // Queues `block` once per (target, key) until it runs: later calls before it
    // runs are coalesced into the first.
    static void queueOnce(const void* target, const QString& key, std::function<void()> block);
    static void cancelQueued(const void* target, const QString& key);

    // The process-wide "before the next display" queue: blocks run once, in the
    // order queued, just before any window paints, and at the latest on the next
    // turn of the event loop when nothing paints. Blocks queued while the queue is
    // flushing run in the same flush.
    static void beforeAnyDisplayIfNeededPerformBlock(std::function<void()> block);
    static void performDisplayIfNeededBlocks();
    static bool hasPendingDisplayBlocks();

    // For tests: spins the event loop until `condition` holds or `timeoutMs`
    // passes; returns whether the condition held.
    static bool runUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
    // Spins the event loop for about `ms` milliseconds.
    static void runFor(int ms);
};

} // namespace platform
