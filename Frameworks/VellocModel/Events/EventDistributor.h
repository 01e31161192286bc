#pragma once
// Events that reach the application from outside its windows (intents of the
// desktop's shortcuts and controls, other scenes), posted to the process's
// one distributor and handed to the receivers registered for their type.
//
// A receiver is held weakly: registered with a QObject, it hears nothing once
// that object is gone; registered with a shared object, once the last owner
// lets go. Either way the registration also ends with its token. Handlers
// run on the main (GUI) thread, in the order they registered: a post made on
// the main thread delivers at once, one made on another thread is queued to
// the main thread's event loop. A handler may register or unregister
// receivers, and post, while it runs; a receiver registered during a
// delivery hears the next event, not that one.
//
// An event is matched by its exact type. The optional second argument of a
// post (what sent it) is handed to the handlers as it is; nothing reads it.

#include "Platform/ObservationToken.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <typeindex>

class Event {
public:
    virtual ~Event() = default;
};

// The events the application registers for.
class StartQuickEntryAppIntentEvent : public Event {};
class StartQuickOpenAppIntentEvent : public Event {};
class NavigationOpenPerspectiveAppIntentEvent : public Event {
public:
    explicit NavigationOpenPerspectiveAppIntentEvent(QString perspectiveIdentifier)
        : perspectiveIdentifier(std::move(perspectiveIdentifier)) {}
    const QString perspectiveIdentifier;
};
class OpenURLInNewSceneEvent : public Event {
public:
    explicit OpenURLInNewSceneEvent(QUrl url) : url(std::move(url)) {}
    const QUrl url;
};
// The perspective by its identifier: the event may outlive the object.
class EditPerspectiveEvent : public Event {
public:
    explicit EditPerspectiveEvent(QString perspectiveIdentifier) : perspectiveIdentifier(std::move(perspectiveIdentifier)) {}
    const QString perspectiveIdentifier;
};
class OpenPerspectiveSettingsEvent : public Event {};

class EventDistributor {
public:
    static EventDistributor& shared();

    EventDistributor();
    ~EventDistributor();
    EventDistributor(const EventDistributor&) = delete;
    EventDistributor& operator=(const EventDistributor&) = delete;

    // Any thread.
    void post(std::shared_ptr<const Event> event, const void* sender = nullptr);

    template <typename E>
    [[nodiscard]] platform::ObservationToken registerReceiver(QObject* receiver,
                                                              std::function<void(const E&, const void* sender)> handler)
    {
        QPointer<QObject> weak(receiver);
        return add(typeid(E), [weak, receiver, handler = std::move(handler)](const Event& e, const void* sender) {
            if (!receiver || weak.isNull())
                return false;
            handler(static_cast<const E&>(e), sender);
            return true;
        });
    }
    template <typename E, typename R>
    [[nodiscard]] platform::ObservationToken registerReceiver(const std::shared_ptr<R>& receiver,
                                                              std::function<void(R&, const E&, const void* sender)> handler)
    {
        std::weak_ptr<R> weak = receiver;
        return add(typeid(E), [weak, handler = std::move(handler)](const Event& e, const void* sender) {
            const std::shared_ptr<R> strong = weak.lock();
            if (!strong)
                return false;
            handler(*strong, static_cast<const E&>(e), sender);
            return true;
        });
    }

    // Registrations whose receiver still lives, for the type.
    template <typename E>
    int receiverCount() const { return count(typeid(E)); }

private:
    // Answers false when its receiver is gone (the registration is then dropped).
    using Delivery = std::function<bool(const Event&, const void* sender)>;
    platform::ObservationToken add(std::type_index type, Delivery delivery);
    int count(std::type_index type) const;
    void deliver(const std::shared_ptr<const Event>& event, const void* sender);

    struct Impl;
    std::shared_ptr<Impl> impl_;
};
