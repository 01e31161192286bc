#include "App/ContentTableView/ReactiveValues/ReactiveObjectCoalescer.h"

#include "Platform/RunLoop.h"

#include <vector>

namespace velloc {
namespace {

const char coalescerContext = 0;

// Weak entries: a coalescer released before the flush has nobody left to show
// its value to, and is skipped.
std::vector<std::weak_ptr<ReactiveObjectCoalescer>>& coalescerQueue()
{
    static std::vector<std::weak_ptr<ReactiveObjectCoalescer>> queue;
    return queue;
}

} // namespace

std::shared_ptr<ReactiveObjectCoalescer> ReactiveObjectCoalescer::coalescerForObjectValueSource(ReactiveObjectValueSourcePtr source)
{
    return std::make_shared<ReactiveObjectCoalescer>(Passkey(), std::move(source));
}

ReactiveObjectCoalescer::ReactiveObjectCoalescer(Passkey, ReactiveObjectValueSourcePtr source)
    : source_(std::move(source))
{
    source_->addObjectValueSink(this, &coalescerContext);
    lastPushedValue_ = source_->value();
}

void ReactiveObjectCoalescer::objectValueSourceChangedTo(ReactiveObjectValueSource*, const QVariant&, ReactiveSinkContext context)
{
    if (context != &coalescerContext || isQueued_)
        return;
    auto& queue = coalescerQueue();
    isQueued_ = true;
    queue.push_back(std::static_pointer_cast<ReactiveObjectCoalescer>(shared_from_this()));
    if (queue.size() == 1)
        platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([] { ReactiveObjectCoalescer::performCoalescedReactions(); });
}

void ReactiveObjectCoalescer::pushChangesNow()
{
    const QVariant current = source_->value();
    const bool changed = !reactiveObjectsEqual(current, lastPushedValue_);
    lastPushedValue_ = current;
    if (changed)
        pushNewValue(current);
}

void ReactiveObjectCoalescer::performCoalescedReactions()
{
    auto& queue = coalescerQueue();
    while (!queue.empty()) {
        const auto taken = std::exchange(queue, {});
        for (auto entry = taken.begin(); entry != taken.end(); ++entry) {
            const auto coalescer = entry->lock();
            if (!coalescer)
                continue;
            coalescer->isQueued_ = false;
            try {
                coalescer->pushChangesNow();
            } catch (...) {
                // The ones not reached yet stay queued, ahead of any queued by
                // the failed push, and a flush is due again: none of them may
                // keep its queued mark with no entry to clear it.
                queue.insert(queue.begin(), std::next(entry), taken.end());
                if (!queue.empty())
                    platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([] { ReactiveObjectCoalescer::performCoalescedReactions(); });
                throw;
            }
        }
    }
}

std::size_t ReactiveObjectCoalescer::queuedCoalescerCount()
{
    return coalescerQueue().size();
}

QString ReactiveObjectCoalescer::description()
{
    return QStringLiteral("%1: currentValue = %2, lastPushedValue = %3")
        .arg(ReactiveObjectSourceImplementation::description(), reactiveObjectDescription(source_->value()),
             reactiveObjectDescription(lastPushedValue_));
}

} // namespace velloc
