// The process's event distributor: registrations per event type, delivery on
// the main thread.
#include "VellocModel/Events/EventDistributor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

// Keeps a list of registrations for each event type and hands a posted event to those of its exact
// type, in the order they were added. A post made on the main thread delivers at once; others go
// through the main event loop. The mutex guards the lists but is not held while a handler runs:
// delivery walks a copy, so handlers may register, unregister and post. Tokens hold the shared
// state weakly and may outlive the distributor.
struct EventDistributor::Impl {
    struct Registration {
        Registration(quint64 id, Delivery delivery) : id(id), delivery(std::move(delivery)) {}
        const quint64 id;
        const Delivery delivery;
        // Cleared under the mutex but read by deliver() without it, hence atomic. A copied list
        // still holds a registration that was erased meanwhile, and this flag stops it from being
        // called.
        std::atomic<bool> live{true};
    };
    mutable std::mutex mutex;
    quint64 nextId = 1;
    std::unordered_map<std::type_index, std::vector<std::shared_ptr<Registration>>> registrations;

    std::vector<std::shared_ptr<Registration>> snapshot(std::type_index type) const
    {
        std::lock_guard lock(mutex);
        const auto it = registrations.find(type);
        return it == registrations.end() ? std::vector<std::shared_ptr<Registration>>() : it->second;
    }
    void remove(std::type_index type, quint64 id)
    {
        std::lock_guard lock(mutex);
        const auto it = registrations.find(type);
        if (it == registrations.end())
            return;
        auto& list = it->second;
        for (const auto& r : list)
            if (r->id == id)
                r->live = false;
        list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& r) { return r->id == id; }), list.end());
    }
};

EventDistributor& EventDistributor::shared()
{
    // Kept for the process's life, so a late post from another thread never meets a freed distributor.
    static EventDistributor* const distributor = new EventDistributor;
    return *distributor;
}

EventDistributor::EventDistributor() : impl_(std::make_shared<Impl>()) {}

EventDistributor::~EventDistributor() = default;

platform::ObservationToken EventDistributor::add(std::type_index type, Delivery delivery)
{
    quint64 id = 0;
    {
        std::lock_guard lock(impl_->mutex);
        // Ids are not reused, so a token that ends after deliver() dropped its registration finds
        // nothing to remove.
        id = impl_->nextId++;
        impl_->registrations[type].push_back(std::make_shared<Impl::Registration>(id, std::move(delivery)));
    }
    return platform::ObservationToken([weak = std::weak_ptr(impl_), type, id] {
        if (const auto impl = weak.lock())
            impl->remove(type, id);
    });
}

int EventDistributor::count(std::type_index type) const
{
    std::lock_guard lock(impl_->mutex);
    const auto it = impl_->registrations.find(type);
    return it == impl_->registrations.end() ? 0 : int(it->second.size());
}

void EventDistributor::post(std::shared_ptr<const Event> event, const void* sender)
{
    if (!event)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to queue to, so the event is delivered
    // on the calling thread.
    if (!app || QThread::currentThread() == app->thread()) {
        deliver(event, sender);
        return;
    }
    QMetaObject::invokeMethod(
        app, [weak = std::weak_ptr(impl_), this, event, sender] {
            if (weak.lock())
                deliver(event, sender);
        },
        Qt::QueuedConnection);
}

void EventDistributor::deliver(const std::shared_ptr<const Event>& event, const void* sender)
{
    // The type of the object itself, not of the pointer: an event posted through a base pointer
    // still reaches the receivers of its own class.
    const std::type_index type = typeid(*event);
    for (const auto& registration : impl_->snapshot(type)) {
        // Unregistered by an earlier handler of this delivery: skipped.
        if (!registration->live)
            continue;
        if (!registration->delivery(*event, sender))
            impl_->remove(type, registration->id);
    }
}
