#include "Platform/DistributedNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QObject>
#include <vector>

Q_LOGGING_CATEGORY(lcDistributedNotifications, "velloc.platform.distributednotifications")

namespace platform {

const QString DistributedNotificationCenter::ObjectPath = QStringLiteral("/org/velloc/DistributedNotifications");
const QString DistributedNotificationCenter::Interface = QStringLiteral("org.velloc.DistributedNotification");
const QString DistributedNotificationCenter::Member = QStringLiteral("Posted");

namespace {

// The slot QtDBus calls for each signal. QtDBus only calls it for signals whose
// arguments are exactly two strings; anything else on our path is dropped.
class Receiver : public QObject {
    Q_OBJECT
public:
    std::function<void(const QString&, const QString&, const QDBusMessage&)> handler;

public Q_SLOTS:
    void posted(const QString& name, const QString& object, const QDBusMessage& message)
    {
        // A copy: an observer may destroy the centre, and this handler with it.
        if (auto h = handler)
            h(name, object, message);
    }
};

struct Observer {
    quint64 id = 0;
    QString name;
    QString object;
    DistributedNotificationCenter::Callback callback;
    bool removed = false;
};

} // namespace

struct DistributedNotificationCenter::Impl {
    explicit Impl(const QDBusConnection& c) : connection(c) {}
    QDBusConnection connection;
    Receiver receiver;
    bool listening = false;
    std::vector<std::shared_ptr<Observer>> observers;
    quint64 nextId = 1;
    int deliveringDepth = 0;

    void compact()
    {
        if (deliveringDepth == 0)
            std::erase_if(observers, [](const auto& o) { return o->removed; });
    }

    void remove(quint64 id)
    {
        for (auto& o : observers)
            if (o->id == id) {
                o->removed = true;
                o->callback = nullptr;
            }
        compact();
    }

    void deliver(const QString& name, const QString& object)
    {
        const auto snapshot = observers;
        ++deliveringDepth;
        for (const auto& o : snapshot) {
            if (o->removed)
                continue;
            if (!o->name.isEmpty() && o->name != name)
                continue;
            if (!o->object.isEmpty() && o->object != object)
                continue;
            auto callback = o->callback; // the observer may remove itself while running
            if (callback)
                callback(DistributedNotification{name, object});
        }
        --deliveringDepth;
        compact();
    }
};

DistributedNotificationCenter& DistributedNotificationCenter::defaultCenter()
{
    // Never destroyed: the session bus connection is torn down with the
    // application object, and a late destructor must not touch it.
    static auto* center = new DistributedNotificationCenter(QDBusConnection::sessionBus());
    return *center;
}

DistributedNotificationCenter::DistributedNotificationCenter(const QDBusConnection& connection)
    : impl_(std::make_shared<Impl>(connection))
{
    std::weak_ptr<Impl> weak = impl_;
    impl_->receiver.handler = [weak](const QString& name, const QString& object, const QDBusMessage& message) {
        // Keep the centre's state alive while observers run: one may destroy the centre.
        auto impl = weak.lock();
        // Our own posts come back from the bus too, but QtDBus may hand them over out
        // of order; they are delivered locally instead (postNotificationName).
        if (impl && message.service() != impl->connection.baseService())
            impl->deliver(name, object);
    };
}

DistributedNotificationCenter::~DistributedNotificationCenter()
{
    impl_->receiver.handler = nullptr;
    if (impl_->listening && impl_->connection.isConnected())
        impl_->connection.disconnect(QString(), ObjectPath, Interface, Member, &impl_->receiver,
                                     SLOT(posted(QString,QString,QDBusMessage)));
    for (auto& o : impl_->observers) {
        o->removed = true;
        o->callback = nullptr;
    }
}

bool DistributedNotificationCenter::isConnected() const
{
    return impl_->connection.isConnected();
}

void DistributedNotificationCenter::postNotificationName(const QString& name, const QString& object, bool)
{
    if (!impl_->connection.isConnected()) {
        qCInfo(lcDistributedNotifications, "No session bus: distributed notification \"%s\" not posted",
               qPrintable(name));
        return;
    }
    // D-Bus strings cannot hold U+0000; such a text would arrive cut short.
    if (name.contains(QChar(0)) || object.contains(QChar(0))) {
        qCWarning(lcDistributedNotifications, "Distributed notification \"%s\" with a NUL character not posted",
                  qPrintable(name));
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(ObjectPath, Interface, Member);
    signal << name << object;
    if (!impl_->connection.send(signal)) {
        qCWarning(lcDistributedNotifications, "Distributed notification \"%s\" could not be sent: %s",
                  qPrintable(name), qPrintable(impl_->connection.lastError().message()));
        return;
    }
    // This process's observers hear the post on a later turn of the event loop, as
    // they would from the bus, and in posting order.
    std::weak_ptr<Impl> weak = impl_;
    QMetaObject::invokeMethod(
        &impl_->receiver,
        [weak, name, object] {
            if (auto impl = weak.lock())
                impl->deliver(name, object);
        },
        Qt::QueuedConnection);
}

ObservationToken DistributedNotificationCenter::addObserver(const QString& name, const QString& object,
                                                            Callback callback)
{
    if (!impl_->connection.isConnected()) {
        qCInfo(lcDistributedNotifications, "No session bus: not observing distributed notification \"%s\"",
               qPrintable(name));
        return {};
    }
    if (!impl_->listening) {
        impl_->listening = impl_->connection.connect(QString(), ObjectPath, Interface, Member, &impl_->receiver,
                                                     SLOT(posted(QString,QString,QDBusMessage)));
        if (!impl_->listening) {
            qCWarning(lcDistributedNotifications, "Cannot listen for distributed notifications: %s",
                      qPrintable(impl_->connection.lastError().message()));
            return {};
        }
    }
    auto o = std::make_shared<Observer>();
    o->id = impl_->nextId++;
    o->name = name;
    o->object = object;
    o->callback = std::move(callback);
    impl_->observers.push_back(o);
    std::weak_ptr<Impl> weak = impl_;
    const quint64 id = o->id;
    return ObservationToken([weak, id] {
        if (auto impl = weak.lock())
            impl->remove(id);
    });
}

int DistributedNotificationCenter::observerCount() const
{
    int n = 0;
    for (const auto& o : impl_->observers)
        n += o->removed ? 0 : 1;
    return n;
}

} // namespace platform

#include "DistributedNotificationCenter.moc"
