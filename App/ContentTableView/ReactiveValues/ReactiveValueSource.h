#pragma once
// Push-based values: boolean and object sources, and the sinks they push to.
//
// Sources are shared objects (std::shared_ptr): a combinator holds its inputs
// strongly, and whoever holds the final source of a network keeps the whole
// network alive. Sinks are never owned by their sources: a source refers to
// each sink weakly, so a sink that is destroyed simply stops receiving pushes,
// and its entry is dropped from the source's list at the next push or at a
// later registration.
//
// Everything runs on the GUI thread; a push is a synchronous, depth-first chain
// of calls.

#include "App/ContentTableView/ReactiveValues/ReactiveObjectValue.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace velloc {

class ReactiveBooleanValueSource;
class ReactiveObjectValueSource;

namespace reactive_detail {

// What a source keeps of a sink: a raw pointer, valid while the anchor lives.
struct WeakSinkReference {
    std::weak_ptr<void> anchor;
    void* sink = nullptr;
    ReactiveSinkContext context = nullptr;

    bool isAlive() const { return sink && !anchor.expired(); }
};

// Owned by every sink; destroying the sink expires every source's reference to it.
class SinkAnchor {
public:
    SinkAnchor() = default;
    SinkAnchor(const SinkAnchor&) = delete;
    SinkAnchor& operator=(const SinkAnchor&) = delete;
    std::weak_ptr<void> weakReference() const
    {
        if (!anchor_)
            anchor_ = std::make_shared<char>();
        return anchor_;
    }

private:
    mutable std::shared_ptr<char> anchor_;
};

// The ordered, weakly held sink list shared by both kinds of source. A sink
// may appear several times and is then called as often. Entries whose sink
// went away are removed, so a long-lived source that many short-lived sinks
// register with stays small.
class SinkList {
public:
    void add(WeakSinkReference reference);
    // Removes every entry of this sink with this context.
    void remove(const void* sink, ReactiveSinkContext context);
    bool isEmpty() const { return entries_.empty(); }
    // Entries still held, live or not yet pruned (diagnostics and tests).
    std::size_t entryCount() const { return entries_.size(); }
    std::size_t liveCount() const;

    // Calls `deliver` for each live entry present when the push began, in
    // registration order. Sinks added during the push are not called; sinks
    // removed during the push are not called once removed.
    template <typename Deliver>
    void forEachLive(Deliver&& deliver)
    {
        ++pushDepth_;
        bool sawDead = false;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
            const WeakSinkReference& entry = entries_[i];
            if (!entry.isAlive()) {
                sawDead = true;
                continue;
            }
            deliver(entry.sink, entry.context);
        }
        --pushDepth_;
        if (sawDead)
            pruneIfIdle();
    }

private:
    void pruneIfIdle();

    std::vector<WeakSinkReference> entries_;
    std::size_t pruneThreshold_ = 8;
    unsigned pushDepth_ = 0;
};

} // namespace reactive_detail

class ReactiveBooleanValueSink {
public:
    virtual void booleanValueSourceChangedTo(ReactiveBooleanValueSource* source, bool value) = 0;

protected:
    ReactiveBooleanValueSink() = default;
    virtual ~ReactiveBooleanValueSink() = default;
    ReactiveBooleanValueSink(const ReactiveBooleanValueSink&) = delete;
    ReactiveBooleanValueSink& operator=(const ReactiveBooleanValueSink&) = delete;

private:
    friend class ReactiveBooleanSourceImplementation;
    reactive_detail::SinkAnchor booleanSinkAnchor_;
};

class ReactiveObjectValueSink {
public:
    virtual void objectValueSourceChangedTo(ReactiveObjectValueSource* source, const QVariant& value, ReactiveSinkContext context) = 0;

protected:
    ReactiveObjectValueSink() = default;
    virtual ~ReactiveObjectValueSink() = default;
    ReactiveObjectValueSink(const ReactiveObjectValueSink&) = delete;
    ReactiveObjectValueSink& operator=(const ReactiveObjectValueSink&) = delete;

private:
    friend class ReactiveObjectSourceImplementation;
    reactive_detail::SinkAnchor objectSinkAnchor_;
};

class ReactiveBooleanValueSource {
public:
    virtual ~ReactiveBooleanValueSource() = default;
    virtual bool value() = 0;
    // The sink is held weakly; registering it twice makes it called twice.
    virtual void addBooleanValueSink(ReactiveBooleanValueSink* sink) = 0;
    virtual QString description() = 0;
};

class ReactiveObjectValueSource {
public:
    virtual ~ReactiveObjectValueSource() = default;
    virtual QVariant value() = 0;
    // The sink is held weakly; the context comes back with every push.
    virtual void addObjectValueSink(ReactiveObjectValueSink* sink, ReactiveSinkContext context) = 0;
    virtual void removeObjectValueSink(ReactiveObjectValueSink* sink, ReactiveSinkContext context) = 0;
    virtual QString description() = 0;
};

using ReactiveBooleanValueSourcePtr = std::shared_ptr<ReactiveBooleanValueSource>;
using ReactiveObjectValueSourcePtr = std::shared_ptr<ReactiveObjectValueSource>;

// Base of the boolean sources: the sink list and the push.
class ReactiveBooleanSourceImplementation : public ReactiveBooleanValueSource,
                                            public std::enable_shared_from_this<ReactiveBooleanSourceImplementation> {
public:
    void addBooleanValueSink(ReactiveBooleanValueSink* sink) override;
    // "<Class: 0x…>"; concrete sources give their own readable form.
    QString description() override;

    std::size_t sinkEntryCount() const { return sinks_.entryCount(); }
    std::size_t liveSinkCount() const { return sinks_.liveCount(); }

protected:
    ReactiveBooleanSourceImplementation() = default;
    // Sends the value to every live sink; never compares (that is each source's business).
    void pushNewValue(bool value);

private:
    reactive_detail::SinkList sinks_;
};

// Base of the object sources: (sink, context) pairs and the push.
class ReactiveObjectSourceImplementation : public ReactiveObjectValueSource,
                                           public std::enable_shared_from_this<ReactiveObjectSourceImplementation> {
public:
    void addObjectValueSink(ReactiveObjectValueSink* sink, ReactiveSinkContext context) override;
    void removeObjectValueSink(ReactiveObjectValueSink* sink, ReactiveSinkContext context) override;
    QString description() override;

    std::size_t sinkEntryCount() const { return sinks_.entryCount(); }
    std::size_t liveSinkCount() const { return sinks_.liveCount(); }

protected:
    ReactiveObjectSourceImplementation() = default;
    void pushNewValue(const QVariant& value);

private:
    reactive_detail::SinkList sinks_;
};

// The description of a list of sources: "(\n    a,\n    b\n)", "(\n)" when empty.
template <typename SourcePtr>
QString reactiveSourceListDescription(const std::vector<SourcePtr>& sources)
{
    QString text = QStringLiteral("(");
    for (std::size_t i = 0; i < sources.size(); ++i) {
        text += i ? QStringLiteral(",\n    ") : QStringLiteral("\n    ");
        text += sources[i] ? sources[i]->description() : QStringLiteral("(null)");
    }
    return text + QStringLiteral("\n)");
}

} // namespace velloc
