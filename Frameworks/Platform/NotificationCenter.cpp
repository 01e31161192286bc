/*
 * Delivers notifications synchronously to registered callbacks, matched by name and sender
 * address. A registration ends through its token, through its owner's destruction or through
 * removeObserver, and all three go through the shared Impl. Tokens and destroyed-connections hold
 * Impl weakly, while a running post holds it strongly. Removal first marks an entry, so that a
 * post working from its snapshot skips it, and erasing follows once no post is active.
 */
#include "Platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <mutex>
#include <vector>

namespace platform {

namespace {
struct Observer {
    quint64 id = 0;
    // Empty matches every notification name.
    QString name;
    // Compared as an address and never dereferenced; null accepts any sender.
    const void* object = nullptr;
    NotificationCenter::Callback callback;
    // Tells an entry registered without an owner from one whose owner has died, as the QPointer is
    // null in both cases.
    bool hasOwner = false;
    QPointer<QObject> owner;
    QMetaObject::Connection ownerConnection;
    bool removed = false;
};
} // namespace

// The registry is guarded: a model on a worker thread (the read-only store)
// registers and posts while the GUI thread does. Callbacks run unlocked, on
// the posting thread.
struct NotificationCenter::Impl {
    std::mutex mutex;
    std::vector<std::shared_ptr<Observer>> observers;
    quint64 nextId = 1;
    // Counts posts in progress, nested or on other threads. A callback that posts raises it from 1
    // to 2; the inner post's end leaves 1 and erases nothing, the outer one reaches 0 and
    // compacts.
    int postingDepth = 0;

    void remove(quint64 id)
    {
        std::lock_guard lock(mutex);
        for (auto& o : observers)
            if (o->id == id)
                detach(*o);
        compact();
    }
    // Clearing the callback releases its stored captures now, even if the entry itself must wait
    // for compact().
    void detach(Observer& o)
    {
        o.removed = true;
        o.callback = nullptr;
        if (o.ownerConnection)
            QObject::disconnect(o.ownerConnection);
    }
    // Entries are only erased when no post is walking the list.
    void compact()
    {
        if (postingDepth > 0)
            return;
        std::erase_if(observers, [](const auto& o) { return o->removed; });
    }
};

NotificationCenter::NotificationCenter() : impl_(std::make_shared<Impl>()) {}

NotificationCenter::~NotificationCenter()
{
    // A running post keeps Impl alive past this point, so entries are marked to make it skip the
    // rest of its snapshot.
    for (auto& o : impl_->observers)
        impl_->detach(*o);
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

ObservationToken NotificationCenter::addObserver(const QString& name, const void* object, Callback callback)
{
    auto o = std::make_shared<Observer>();
    o->name = name;
    o->object = object;
    o->callback = std::move(callback);
    {
        std::lock_guard lock(impl_->mutex);
        o->id = impl_->nextId++;
        impl_->observers.push_back(o);
    }
    // A token that outlives the centre finds nothing to lock and does nothing.
    std::weak_ptr<Impl> weak = impl_;
    const quint64 id = o->id;
    return ObservationToken([weak, id] {
        if (auto impl = weak.lock())
            impl->remove(id);
    });
}

void NotificationCenter::addObserver(QObject* owner, const QString& name, const void* object, Callback callback)
{
    Q_ASSERT(owner);
    auto o = std::make_shared<Observer>();
    {
        std::lock_guard lock(impl_->mutex);
        o->id = impl_->nextId++;
    }
    o->name = name;
    o->object = object;
    o->callback = std::move(callback);
    o->hasOwner = true;
    o->owner = owner;
    std::weak_ptr<Impl> weak = impl_;
    const quint64 id = o->id;
    o->ownerConnection = QObject::connect(owner, &QObject::destroyed, [weak, id] {
        if (auto impl = weak.lock())
            impl->remove(id);
    });
    // Listed only once the connection is stored, so whoever detaches the entry can also disconnect
    // it.
    std::lock_guard lock(impl_->mutex);
    impl_->observers.push_back(o);
}

void NotificationCenter::removeObserver(QObject* owner, const QString& name, const void* object)
{
    std::lock_guard lock(impl_->mutex);
    for (auto& o : impl_->observers) {
        // Entries held by a token are left alone, whatever their name and object.
        if (!o->hasOwner || o->removed || o->owner != owner)
            continue;
        // An empty name or null object acts as a wildcard: "saved" with null drops all of this
        // owner's "saved" entries.
        if (!name.isEmpty() && o->name != name)
            continue;
        if (object && o->object != object)
            continue;
        impl_->detach(*o);
    }
    impl_->compact();
}

void NotificationCenter::postNotification(const Notification& notification)
{
    // Keep the centre and the list alive while observers run: they may add or remove observers.
    auto impl = impl_;
    std::vector<std::shared_ptr<Observer>> snapshot;
    {
        std::lock_guard lock(impl->mutex);
        // Observers added during this post are not in the copy and first hear the next one.
        snapshot = impl->observers;
        ++impl->postingDepth;
    }
    // Lowers the depth even when a callback throws.
    struct DepthGuard {
        Impl* impl;
        ~DepthGuard()
        {
            std::lock_guard lock(impl->mutex);
            --impl->postingDepth;
            impl->compact();
        }
    } guard{impl.get()};
    for (const auto& o : snapshot) {
        if (!o->name.isEmpty() && o->name != notification.name)
            continue;
        if (o->object && o->object != notification.object)
            continue;
        // Called through a copy, because an observer removing itself clears the stored function
        // while it runs.
        Callback callback;
        {
            // The observer may be removed meanwhile, here or on another thread.
            std::lock_guard lock(impl->mutex);
            if (o->removed || (o->hasOwner && !o->owner))
                continue;
            callback = o->callback;
        }
        if (callback)
            callback(notification);
    }
}

void NotificationCenter::postNotification(const QString& name, void* object, const QVariantMap& userInfo)
{
    postNotification(Notification{name, object, userInfo});
}

int NotificationCenter::observerCount() const
{
    std::lock_guard lock(impl_->mutex);
    int n = 0;
    // Skips marked entries that still await erasing.
    for (const auto& o : impl_->observers)
        if (!o->removed && (!o->hasOwner || o->owner))
            ++n;
    return n;
}

} // namespace platform
