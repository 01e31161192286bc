#pragma once
// Lets the value of an object source reach its sinks at most once per display
// pass. A push from the source queues the coalescer on one process-wide queue;
// the queue is flushed once before the next display of any window (or at once,
// by performCoalescedReactions()), and each queued coalescer then pushes its
// source's current value if it is not equal to the value it pushed last. A
// value that changes and changes back before the flush is not pushed at all;
// nil and the null marker count as one empty value, so an empty value is not
// pushed again either.

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"

namespace velloc {

class ReactiveObjectCoalescer : public ReactiveObjectSourceImplementation, public ReactiveObjectValueSink {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // Registers with the source and takes its current value as the last pushed
    // one, so nothing is pushed until the value really changes.
    static std::shared_ptr<ReactiveObjectCoalescer> coalescerForObjectValueSource(ReactiveObjectValueSourcePtr source);

    // The source's current value, read on demand.
    QVariant value() override { return source_->value(); }
    const ReactiveObjectValueSourcePtr& source() const { return source_; }
    const QVariant& lastPushedValue() const { return lastPushedValue_; }

    // Pushes at once when the value is not equal to the last pushed one.
    void pushChangesNow();

    // Flushes every queued coalescer, repeating while pushes queue more.
    static void performCoalescedReactions();
    // Entries waiting for the next flush (diagnostics and tests).
    static std::size_t queuedCoalescerCount();

    // "<ReactiveObjectCoalescer: 0x…>: currentValue = …, lastPushedValue = …".
    QString description() override;

    ReactiveObjectCoalescer(Passkey, ReactiveObjectValueSourcePtr source);

private:
    void objectValueSourceChangedTo(ReactiveObjectValueSource* source, const QVariant& value, ReactiveSinkContext context) override;

    QVariant lastPushedValue_;
    ReactiveObjectValueSourcePtr source_;
    // Set while an entry for this coalescer waits in the queue: a source that
    // pushes many times before a flush queues it once.
    bool isQueued_ = false;
};

} // namespace velloc
