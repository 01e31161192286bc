#pragma once
// One Velloc per session, as desktop applications are. The first launch owns
// the application's name (ApplicationId) on the D-Bus session bus and serves
// the desktop's org.freedesktop.Application interface at ApplicationObjectPath:
//   Activate(a{sv} platform_data)
//   Open(as uris, a{sv} platform_data)
//   ActivateAction(s action_name, av parameter, a{sv} platform_data)
// A later launch hands its request there (Open with the files and URLs of its
// command line, else Activate) and ends without a window and without touching
// the database. The bus decides between launches that race: the name is asked
// for without queueing, and exactly one asker gets it. Any program of the
// session may call the interface, as the desktop's launchers do.
//
// Without a session bus every launch starts on its own (the database's lock
// keeps a second one out, as before); so does a launch that finds the name
// held by something that does not answer in time.

#include <QDBusConnection>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace platform {
class Window;
}

namespace velloc {

class SingleInstanceAdaptor;

// What one launch asks of the application.
struct LaunchRequest {
    // Absolute file URLs and other URLs; none: just come forward.
    QList<QUrl> urls;
    // "desktop-startup-id" and "activation-token" when the desktop gave them.
    QVariantMap platformData;

    // The files (relative ones taken from `workingDirectory`) and URLs of a
    // command line without the program's name; options ("-x", "--x") are
    // skipped, and everything after "--" is a file.
    static LaunchRequest fromCommandLine(const QStringList& arguments, const QString& workingDirectory,
                                         const QVariantMap& platformData = {});
    // The desktop's startup id (DESKTOP_STARTUP_ID) and activation token
    // (XDG_ACTIVATION_TOKEN) of this process. Read them before the
    // QApplication is made: the platform plugin takes them from the environment.
    static QVariantMap platformDataFromEnvironment();
};

inline const QString DesktopStartupIdPlatformDataKey = QStringLiteral("desktop-startup-id");
inline const QString ActivationTokenPlatformDataKey = QStringLiteral("activation-token");

class SingleInstance {
public:
    enum class Role {
        Primary,      // this process owns the name and serves later launches
        HandedOver,   // the running instance took the request: this process ends
        NoSessionBus, // no bus: this process starts on its own
        Unanswered,   // the name is held but nothing answered in time: this process starts on its own
    };
    // How long a launch waits for the running instance to answer, or for one
    // that is quitting to let the name go.
    static constexpr int HandOverTimeoutMs = 5000;
    static inline const QString Interface = QStringLiteral("org.freedesktop.Application");
    // The answer to a launch that arrives while the application is quitting.
    static inline const QString QuittingErrorName = QStringLiteral("org.velloc.Velloc.Error.Quitting");

    explicit SingleInstance(const QDBusConnection& connection = QDBusConnection::sessionBus());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Owns the name and serves the interface, or hands `request` to the
    // process that owns it.
    Role claim(const LaunchRequest& request);
    Role role() const { return role_; }

    // Called with each later launch's request as the call arrives. It must
    // leave the work to a later turn (the caller waits for the reply) and
    // return false to turn the request away while the application quits: that
    // launch then waits for the name to be free and starts itself.
    using RequestHandler = std::function<bool(const LaunchRequest&)>;
    void setRequestHandler(RequestHandler handler);

    // Gives the desktop's token of a handed-over request to the window that
    // comes forward next: Qt's Wayland plugin reads XDG_ACTIVATION_TOKEN when a
    // window asks to be activated (it reads the launch's own one only at start).
    static void adoptActivationToken(const QVariantMap& platformData);
    // Brings a window forward for a launch: back from minimized, in front and
    // asked to be activated.
    static void bringForward(platform::Window* window);

private:
    friend class SingleInstanceAdaptor;
    void unregisterObject();

    QDBusConnection connection_;
    std::unique_ptr<SingleInstanceAdaptor> adaptor_;
    RequestHandler handler_;
    Role role_ = Role::NoSessionBus;
    bool objectRegistered_ = false;
};

} // namespace velloc
