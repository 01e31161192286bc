#include "App/SingleInstance.h"

#include "App/ApplicationIdentity.h"
#include "PlatformUI/Window.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QThread>

namespace velloc {

Q_LOGGING_CATEGORY(lcSingleInstance, "velloc.singleinstance")

namespace {

QString platformString(const QVariantMap& platformData, const QString& key)
{
    QVariant value = platformData.value(key);
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Only the keys we know, as strings: the rest of what a caller sends is not ours to pass on.
QVariantMap knownPlatformData(const QVariantMap& platformData)
{
    QVariantMap known;
    for (const QString& key : {DesktopStartupIdPlatformDataKey, ActivationTokenPlatformDataKey})
        if (const QString value = platformString(platformData, key); !value.isEmpty())
            known.insert(key, value);
    return known;
}

QUrl urlForArgument(const QString& argument, const QDir& base)
{
    // A URL has a scheme of two characters or more ("file:", "https:"); a name
    // that exists as a file stays a file whatever it looks like.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(argument).hasMatch() && !QFileInfo::exists(base.absoluteFilePath(argument))) {
        const QUrl url(argument);
        if (url.isLocalFile())
            return QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(url.toLocalFile())));
        if (url.isValid())
            return url;
    }
    return QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(argument)));
}

} // namespace

// ---- the request ----

LaunchRequest LaunchRequest::fromCommandLine(const QStringList& arguments, const QString& workingDirectory,
                                             const QVariantMap& platformData)
{
    LaunchRequest request;
    request.platformData = knownPlatformData(platformData);
    const QDir base(workingDirectory);
    bool options = true;
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            continue;
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && argument.startsWith(QLatin1Char('-')))
            continue;
        request.urls.append(urlForArgument(argument, base));
    }
    return request;
}

QVariantMap LaunchRequest::platformDataFromEnvironment()
{
    QVariantMap data;
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert(DesktopStartupIdPlatformDataKey, id);
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(ActivationTokenPlatformDataKey, token);
    return data;
}

// ---- the exported object ----

// The desktop's application interface. The argument names are the
// interface's, as introspection shows them.
class SingleInstanceAdaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit SingleInstanceAdaptor(SingleInstance* owner) : owner_(owner) {}

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(const QVariantMap& platform_data)
    {
        deliver(LaunchRequest{{}, knownPlatformData(platform_data)});
    }

    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platform_data)
    {
        LaunchRequest request{{}, knownPlatformData(platform_data)};
        for (const QString& text : uris) {
            const QUrl url(text);
            // Another process's working directory means nothing here: only absolute URIs.
            if (!url.isValid() || url.isRelative() || (url.isLocalFile() && !QDir::isAbsolutePath(url.toLocalFile()))) {
                qCWarning(lcSingleInstance).noquote() << "Open: not an absolute URI, ignored:" << text;
                continue;
            }
            request.urls.append(url);
        }
        if (request.urls.isEmpty() && !uris.isEmpty()) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("None of the URIs is absolute."));
            return;
        }
        deliver(request);
    }

    // No action is offered yet (the desktop entry lists none), so every name
    // is unknown; actions answer here once there are some.
    Q_SCRIPTABLE void ActivateAction(const QString& action_name, const QVariantList& parameter, const QVariantMap& platform_data)
    {
        Q_UNUSED(parameter);
        Q_UNUSED(platform_data);
        qCInfo(lcSingleInstance).noquote() << "ActivateAction: no action named" << action_name;
        sendErrorReply(QDBusError::NotSupported, QStringLiteral("Velloc has no action named \"%1\".").arg(action_name));
    }

private:
    void deliver(const LaunchRequest& request)
    {
        qCInfo(lcSingleInstance).noquote()
            << QStringLiteral("A launch handed over %1 (desktop startup id: %2, activation token: %3)")
                   .arg(request.urls.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open of %1 URI(s)").arg(request.urls.size()),
                        platformString(request.platformData, DesktopStartupIdPlatformDataKey),
                        platformString(request.platformData, ActivationTokenPlatformDataKey).isEmpty() ? QStringLiteral("none")
                                                                                                    : QStringLiteral("given"));
        const SingleInstance::RequestHandler handler = owner_->handler_;
        if (!handler || !handler(request))
            sendErrorReply(SingleInstance::QuittingErrorName, QStringLiteral("Velloc is quitting."));
    }

    SingleInstance* owner_;
};

// ---- claiming the name ----

SingleInstance::SingleInstance(const QDBusConnection& connection)
    : connection_(connection)
    , adaptor_(std::make_unique<SingleInstanceAdaptor>(this))
{
}

SingleInstance::~SingleInstance()
{
    // Made before the application's parts and gone after them: until the
    // database is closed, a launch is answered "quitting" and waits; from
    // here on the name is free for it.
    if (role_ == Role::Primary && connection_.isConnected())
        connection_.interface()->unregisterService(ApplicationId);
    unregisterObject();
}

void SingleInstance::setRequestHandler(RequestHandler handler) { handler_ = std::move(handler); }

void SingleInstance::unregisterObject()
{
    if (objectRegistered_ && connection_.isConnected())
        connection_.unregisterObject(ApplicationObjectPath);
    objectRegistered_ = false;
}

SingleInstance::Role SingleInstance::claim(const LaunchRequest& request)
{
    if (!connection_.isConnected()) {
        qCInfo(lcSingleInstance).noquote() << "No session bus; Velloc starts without looking for a running one:"
                                           << connection_.lastError().message();
        return role_ = Role::NoSessionBus;
    }
    // The object comes first: whoever finds the name ours may call at once.
    objectRegistered_ = connection_.registerObject(ApplicationObjectPath, adaptor_.get(), QDBusConnection::ExportScriptableSlots);
    if (!objectRegistered_)
        qCWarning(lcSingleInstance).noquote() << "Cannot export" << Interface << "at" << ApplicationObjectPath << ":"
                                              << connection_.lastError().message();

    QDBusMessage call = QDBusMessage::createMethodCall(ApplicationId, ApplicationObjectPath, Interface,
                                                       request.urls.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    if (!request.urls.isEmpty()) {
        QStringList uris;
        for (const QUrl& url : request.urls)
            uris.append(url.toString(QUrl::FullyEncoded));
        call << uris;
    }
    call << request.platformData;

    QElapsedTimer clock;
    clock.start();
    QString failure;
    for (;;) {
        // Without queueing: of launches that race, the bus gives the name to one.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned = connection_.interface()->registerService(
            ApplicationId, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (owned.isValid() && owned.value() == QDBusConnectionInterface::ServiceRegistered) {
            qCDebug(lcSingleInstance).noquote() << "Owning" << ApplicationId << "on the session bus";
            return role_ = Role::Primary;
        }
        const int remaining = HandOverTimeoutMs - int(clock.elapsed());
        if (remaining <= 0) {
            failure = QStringLiteral("no answer within %1 ms").arg(HandOverTimeoutMs);
            break;
        }
        // Held by another process (or refused to us): that one takes the request.
        const QDBusMessage answer = connection_.call(call, QDBus::Block, remaining);
        if (answer.type() == QDBusMessage::ReplyMessage) {
            qCInfo(lcSingleInstance).noquote() << "Velloc is running already; the launch was handed to it";
            unregisterObject();
            return role_ = Role::HandedOver;
        }
        failure = owned.isValid() ? QStringLiteral("%1: %2").arg(answer.errorName(), answer.errorMessage()) : owned.error().message();
        // The owner is quitting, or went away before it answered: the name is
        // (about to be) free, and this launch takes it rather than start
        // beside it. Any other answer, or none in time, leaves it to start alone.
        const bool quitting = answer.errorName() == QuittingErrorName;
        const bool gone = !connection_.interface()->isServiceRegistered(ApplicationId).value();
        if (!owned.isValid() || !(quitting || gone))
            break;
        if (quitting)
            QThread::msleep(50);
    }
    qCWarning(lcSingleInstance).noquote() << ApplicationId << "is held on the session bus but nothing took the launch ("
                                          << failure << "); Velloc starts on its own";
    unregisterObject();
    return role_ = Role::Unanswered;
}

// ---- coming forward ----

void SingleInstance::adoptActivationToken(const QVariantMap& platformData)
{
    // X11's startup id would need the platform plugin's private interface;
    // there, raising and activating is what the window manager is offered.
    const QString token = platformString(platformData, ActivationTokenPlatformDataKey);
    if (!token.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
}

void SingleInstance::bringForward(platform::Window* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->makeKeyAndOrderFront();
}

} // namespace velloc

#include "SingleInstance.moc"
