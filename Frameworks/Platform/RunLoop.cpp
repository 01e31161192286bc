#include "Platform/RunLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <memory>
#include <vector>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcRunLoop, "velloc.platform.runloop")

namespace platform {

namespace {

// Deferred blocks run from Qt event handlers, which must never let an exception
// through: log it and go on with the next piece of work.
void invokeGuarded(const std::function<void()>& block, const char* what)
{
    if (!block)
        return;
    try {
        block();
    } catch (const std::exception& e) {
        qCCritical(lcRunLoop, "%s: a block threw an exception: %s", what, e.what());
    } catch (...) {
        qCCritical(lcRunLoop, "%s: a block threw an exception", what);
    }
}

QObject* defaultContext()
{
    return QCoreApplication::instance();
}

// ---- queueOnce ----

struct QueuedKey {
    const void* target;
    QString key;
    bool operator==(const QueuedKey& other) const { return target == other.target && key == other.key; }
};

size_t qHash(const QueuedKey& k, size_t seed = 0)
{
    return qHashMulti(seed, reinterpret_cast<quintptr>(k.target), k.key);
}

struct QueuedEntry {
    quint64 id = 0;
    std::function<void()> block;
};

QHash<QueuedKey, QueuedEntry>& queuedOnce()
{
    static QHash<QueuedKey, QueuedEntry> entries;
    return entries;
}

quint64 nextQueuedId = 1;

// ---- before-display queue ----

struct DisplayBlock {
    quint64 seq;
    std::function<void()> block;
};

// A block that keeps queueing itself would otherwise hold the flush forever.
constexpr int MaxDisplayFlushRounds = 100;

struct DisplayQueue {
    std::deque<DisplayBlock> blocks;
    quint64 lastSeq = 0;
    bool fallbackScheduled = false;
    int flushDepth = 0;
    // Shared by nested flushes: a round is the blocks queued before it began.
    quint64 roundEnd = 0;
    int rounds = 0;
};

DisplayQueue& displayQueue()
{
    static DisplayQueue queue;
    return queue;
}

void scheduleDisplayFallback()
{
    auto& q = displayQueue();
    if (q.fallbackScheduled)
        return;
    QObject* context = defaultContext();
    if (!context)
        return; // no event loop: only an explicit flush runs the blocks
    q.fallbackScheduled = true;
    QMetaObject::invokeMethod(context, [] {
        displayQueue().fallbackScheduled = false;
        RunLoop::performDisplayIfNeededBlocks();
    }, Qt::QueuedConnection);
}

// ---- when idle ----

// Below the windows' update requests (posted at Qt::LowEventPriority), so a
// frame asked for in this turn paints first.
constexpr int IdleEventPriority = Qt::LowEventPriority - 1;

class IdleEvent : public QEvent {
public:
    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    IdleEvent(std::function<void()> block, QObject* context)
        : QEvent(eventType()), block(std::move(block)), context(context), hasContext(context != nullptr)
    {
    }
    std::function<void()> block;
    QPointer<QObject> context;
    bool hasContext;
    bool releasesParked = false; // the input wait's end: runs as it comes
};

void postIdle(std::unique_ptr<IdleEvent> event, int priority);

// Idle blocks held back until the frame that answers the latest input.
struct InputWait {
    bool awaitingFrame = false;
    bool releaseScheduled = false;
    quint64 inputs = 0; // a release scheduled for an earlier input does not count
    std::vector<std::unique_ptr<IdleEvent>> parked;
    QPointer<QTimer> timer;
};

InputWait& inputWait()
{
    static InputWait wait;
    return wait;
}

void releaseParkedIdleBlocks()
{
    auto& wait = inputWait();
    wait.awaitingFrame = false;
    wait.releaseScheduled = false;
    if (wait.timer)
        wait.timer->stop();
    auto parked = std::exchange(wait.parked, {});
    for (auto& event : parked)
        postIdle(std::move(event), IdleEventPriority);
}

class IdleReceiver : public QObject {
public:
    using QObject::QObject;
    bool event(QEvent* e) override
    {
        if (e->type() != IdleEvent::eventType())
            return QObject::event(e);
        auto* idle = static_cast<IdleEvent*>(e);
        if (idle->hasContext && !idle->context)
            return true;
        if (idle->releasesParked) {
            invokeGuarded(idle->block, "performWhenIdle");
            return true;
        }
        if (inputWait().awaitingFrame) {
            inputWait().parked.push_back(std::make_unique<IdleEvent>(std::move(idle->block), idle->context));
            return true;
        }
        if (RunLoop::hasPendingDisplayBlocks()) {
            // A frame is on its way (its blocks run on the next turn at the
            // latest): the block waits behind it.
            postIdle(std::make_unique<IdleEvent>(std::move(idle->block), idle->context), IdleEventPriority);
            return true;
        }
        invokeGuarded(idle->block, "performWhenIdle");
        return true;
    }
};

void postIdle(std::unique_ptr<IdleEvent> event, int priority)
{
    static QPointer<IdleReceiver> receiver;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        qCWarning(lcRunLoop, "performWhenIdle without an application object: block dropped");
        return;
    }
    if (!receiver)
        receiver = new IdleReceiver(app);
    QCoreApplication::postEvent(receiver, event.release(), priority);
}

} // namespace

// ---- DelayedPerform ----

struct DelayedPerform::State {
    QPointer<QTimer> timer;
    bool pending = true;
};

void DelayedPerform::cancel()
{
    if (!state_)
        return;
    state_->pending = false;
    // Deleted at once: the timer is not running its own timeout here (that
    // clears state_->timer before the block runs), and a deleteLater() made
    // outside any event would wait for an event loop to come round.
    delete state_->timer.data();
    state_->timer = nullptr;
}

bool DelayedPerform::isPending() const
{
    return state_ && state_->pending && state_->timer;
}

// ---- RunLoop ----

void RunLoop::performOnNextTurn(std::function<void()> block, QObject* context)
{
    if (!block)
        return;
    QObject* receiver = context ? context : defaultContext();
    if (!receiver) {
        qCWarning(lcRunLoop, "performOnNextTurn without an application object: block dropped");
        return;
    }
    // A queued call to a receiver that is destroyed first is discarded by Qt.
    QMetaObject::invokeMethod(receiver, [block = std::move(block)] {
        invokeGuarded(block, "performOnNextTurn");
    }, Qt::QueuedConnection);
}

DelayedPerform RunLoop::performAfterDelay(double seconds, std::function<void()> block, QObject* context)
{
    DelayedPerform perform;
    perform.state_ = std::make_shared<DelayedPerform::State>();
    QObject* owner = context ? context : defaultContext();
    if (!block || !owner) {
        if (block)
            qCWarning(lcRunLoop, "performAfterDelay without an application object: block dropped");
        perform.state_->pending = false;
        return perform;
    }
    const int ms = seconds > 0 ? static_cast<int>(qMin(seconds * 1000.0 + 0.5, double(INT_MAX))) : 0;
    // The timer is a child of the context, so it dies with it and the block is dropped.
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    perform.state_->timer = timer;
    std::weak_ptr<DelayedPerform::State> weak = perform.state_;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, weak, block = std::move(block)] {
        auto state = weak.lock();
        if (state) {
            if (!state->pending)
                return;
            state->pending = false;
            state->timer = nullptr;
        }
        timer->deleteLater();
        invokeGuarded(block, "performAfterDelay");
    });
    timer->start();
    return perform;
}

void RunLoop::queueOnce(const void* target, const QString& key, std::function<void()> block)
{
    if (!block)
        return;
    if (!defaultContext()) {
        qCWarning(lcRunLoop, "queueOnce without an application object: block dropped");
        return;
    }
    auto& entries = queuedOnce();
    const QueuedKey k{target, key};
    if (entries.contains(k))
        return; // coalesced into the block already waiting
    const quint64 id = nextQueuedId++;
    entries.insert(k, QueuedEntry{id, std::move(block)});
    performOnNextTurn([k, id] {
        auto& entries = queuedOnce();
        auto it = entries.find(k);
        if (it == entries.end() || it->id != id)
            return; // cancelled (and perhaps queued again since)
        auto block = std::move(it->block);
        entries.erase(it);
        block();
    });
}

void RunLoop::cancelQueued(const void* target, const QString& key)
{
    queuedOnce().remove(QueuedKey{target, key});
}

void RunLoop::beforeAnyDisplayIfNeededPerformBlock(std::function<void()> block)
{
    if (!block)
        return;
    auto& q = displayQueue();
    q.blocks.push_back(DisplayBlock{++q.lastSeq, std::move(block)});
    scheduleDisplayFallback();
}

void RunLoop::performDisplayIfNeededBlocks()
{
    auto& q = displayQueue();
    if (q.flushDepth == 0) {
        q.rounds = 0;
        q.roundEnd = 0;
    }
    ++q.flushDepth;
    struct DepthGuard {
        DisplayQueue& q;
        ~DepthGuard() { --q.flushDepth; }
    } guard{q};

    while (!q.blocks.empty()) {
        if (q.blocks.front().seq > q.roundEnd) {
            if (++q.rounds > MaxDisplayFlushRounds) {
                qCWarning(lcRunLoop,
                          "before-display blocks are still being queued after %d rounds; "
                          "the rest waits for the next turn",
                          MaxDisplayFlushRounds);
                scheduleDisplayFallback();
                return;
            }
            q.roundEnd = q.lastSeq;
        }
        // Taken off the queue before it runs, so a block that throws or queues
        // itself again cannot run twice in one round or wedge the queue.
        auto block = std::move(q.blocks.front().block);
        q.blocks.pop_front();
        invokeGuarded(block, "beforeAnyDisplayIfNeededPerformBlock");
    }
}

bool RunLoop::hasPendingDisplayBlocks()
{
    return !displayQueue().blocks.empty();
}

bool RunLoop::isPerformingDisplayBlocks()
{
    return displayQueue().flushDepth > 0;
}

void RunLoop::performWhenIdle(std::function<void()> block, QObject* context)
{
    if (block)
        postIdle(std::make_unique<IdleEvent>(std::move(block), context), IdleEventPriority);
}

void RunLoop::noteInputEvent()
{
    auto& wait = inputWait();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    wait.awaitingFrame = true;
    wait.releaseScheduled = false;
    ++wait.inputs;
    // Input that changes nothing on screen paints no frame: the blocks go on
    // after a short wait all the same.
    if (!wait.timer) {
        wait.timer = new QTimer(app);
        wait.timer->setSingleShot(true);
        QObject::connect(wait.timer, &QTimer::timeout, app, [] { releaseParkedIdleBlocks(); });
    }
    wait.timer->start(InputFrameWaitMs);
}

void RunLoop::noteFramePainted()
{
    auto& wait = inputWait();
    if (!wait.awaitingFrame || wait.releaseScheduled)
        return;
    // The rest of the frame's turn (the model's processing, the next key)
    // goes first too: the held blocks go on from the next turn.
    // Posted below the idle blocks, so that one already waiting in this turn
    // is held back too.
    wait.releaseScheduled = true;
    auto release = std::make_unique<IdleEvent>([inputs = wait.inputs] {
        if (inputWait().inputs == inputs)
            releaseParkedIdleBlocks();
    }, nullptr);
    release->releasesParked = true;
    postIdle(std::move(release), IdleEventPriority - 1);
}

bool RunLoop::runUntil(const std::function<bool()>& condition, int timeoutMs)
{
    if (condition())
        return true;
    QDeadlineTimer deadline(qMax(timeoutMs, 0));
    QEventLoop loop;
    // Poll at a short interval: the condition may change from any event.
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    return condition();
}

void RunLoop::runFor(int ms)
{
    if (ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace platform
