#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"

#include <algorithm>
#include <typeinfo>

namespace velloc {
namespace reactive_detail {

void SinkList::add(WeakSinkReference reference)
{
    // Pruning only when the list has doubled since the last prune keeps
    // registration amortised constant while bounding the dead entries.
    if (entries_.size() >= pruneThreshold_)
        pruneIfIdle();
    entries_.push_back(std::move(reference));
}

void SinkList::remove(const void* sink, ReactiveSinkContext context)
{
    for (WeakSinkReference& entry : entries_) {
        if (entry.sink == sink && entry.context == context) {
            // Emptied in place: indices stay valid for a push in progress.
            entry.sink = nullptr;
            entry.anchor.reset();
        }
    }
    pruneIfIdle();
}

std::size_t SinkList::liveCount() const
{
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const WeakSinkReference& entry) { return entry.isAlive(); }));
}

void SinkList::pruneIfIdle()
{
    if (pushDepth_ != 0)
        return;
    std::erase_if(entries_, [](const WeakSinkReference& entry) { return !entry.isAlive(); });
    pruneThreshold_ = std::max<std::size_t>(8, entries_.size() * 2);
}

} // namespace reactive_detail

void ReactiveBooleanSourceImplementation::addBooleanValueSink(ReactiveBooleanValueSink* sink)
{
    if (!sink)
        return;
    sinks_.add({sink->booleanSinkAnchor_.weakReference(), sink, nullptr});
}

QString ReactiveBooleanSourceImplementation::description()
{
    return QStringLiteral("<%1: %2>").arg(reactiveClassName(typeid(*this)), reactiveAddressString(this));
}

void ReactiveBooleanSourceImplementation::pushNewValue(bool value)
{
    if (sinks_.isEmpty())
        return;
    // A sink may drop the last reference to this source while it is told.
    const auto keepAlive = weak_from_this().lock();
    sinks_.forEachLive([&](void* sink, ReactiveSinkContext) {
        static_cast<ReactiveBooleanValueSink*>(sink)->booleanValueSourceChangedTo(this, value);
    });
}

void ReactiveObjectSourceImplementation::addObjectValueSink(ReactiveObjectValueSink* sink, ReactiveSinkContext context)
{
    if (!sink)
        return;
    sinks_.add({sink->objectSinkAnchor_.weakReference(), sink, context});
}

void ReactiveObjectSourceImplementation::removeObjectValueSink(ReactiveObjectValueSink* sink, ReactiveSinkContext context)
{
    sinks_.remove(sink, context);
}

QString ReactiveObjectSourceImplementation::description()
{
    return QStringLiteral("<%1: %2>").arg(reactiveClassName(typeid(*this)), reactiveAddressString(this));
}

void ReactiveObjectSourceImplementation::pushNewValue(const QVariant& value)
{
    if (sinks_.isEmpty())
        return;
    const auto keepAlive = weak_from_this().lock();
    // The value is copied: a sink's reaction may replace the caller's stored value.
    const QVariant pushed = value;
    sinks_.forEachLive([&](void* sink, ReactiveSinkContext context) {
        static_cast<ReactiveObjectValueSink*>(sink)->objectValueSourceChangedTo(this, pushed, context);
    });
}

} // namespace velloc
