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

    // Runs `block` after `seconds` (0 or less = next turn). With a context, the
    // block is dropped if the context is destroyed first.
    static DelayedPerform performAfterDelay(double seconds, std::function<void()> block, QObject* context = nullptr);

    // Queues `block` for the next turn once per (target, key) until it runs:
    // later calls before it runs are coalesced into the first. `target` is only
    // an identity: an owner that goes away first must cancelQueued its keys.
    static void queueOnce(const void* target, const QString& key, std::function<void()> block);
    static void cancelQueued(const void* target, const QString& key);

    // The process-wide "before the next display" queue: blocks run once, in the
    // order queued, just before any window paints, and at the latest on the next
    // turn of the event loop when nothing paints. Blocks queued while the queue is
    // flushing run in the same flush (a block that keeps queueing itself is cut
    // off after many rounds; the rest waits for the next turn).
    //
    // Blocks run by any service here never let an exception out into the event
    // loop: it is logged and the next block runs.
    static void beforeAnyDisplayIfNeededPerformBlock(std::function<void()> block);
    // Runs the queued blocks now. Called again from inside a block, it goes on
    // with the blocks still queued, in order.
    static void performDisplayIfNeededBlocks();
    static bool hasPendingDisplayBlocks();
    // True while the queue is being flushed (a paint hook must not start a
    // second flush from inside a block that paints).
    static bool isPerformingDisplayBlocks();

    // Runs `block` once the event loop has caught up with what is waiting:
    // after the events already posted (the windows' update requests
    // included), never while before-display blocks wait, and, after a key or
    // a click, not before the frame that answers it has painted (or
    // InputFrameWaitMs have passed without one). For background work done in
    // small slices that must not hold up a key press or its frame; a slice
    // that wants to go on asks again. With a context, the block is dropped if
    // the context is destroyed first. GUI thread only.
    static void performWhenIdle(std::function<void()> block, QObject* context = nullptr);
    static constexpr int InputFrameWaitMs = 50;
    // Told by the display hook: input arrived, and a frame painted.
    static void noteInputEvent();
    static void noteFramePainted();

    // For tests: spins the event loop until `condition` holds or `timeoutMs`
    // passes; returns whether the condition held.
    static bool runUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
    // Spins the event loop for about `ms` milliseconds.
    static void runFor(int ms);
};

} // namespace platform
