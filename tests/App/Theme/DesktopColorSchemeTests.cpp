// Following the desktop's colour scheme: a settings portal of the test's own
// on a private session bus answers prefer dark, prefer light or no
// preference (then the desktop's palette decides), an older portal answers
// only Read, and its SettingChanged signal switches the appearance while
// Velloc runs; without a portal the palette decides. An automatic interface
// style follows all of it.

#include "Theme/ThemeTestSupport.h"

#include "App/Theme/DesktopColorScheme.h"
#include "PlatformUI/TestSupport.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <atomic>

using namespace themetest;

namespace {

// A session bus of this test's own, so the desktop's real portal never answers.
class PrivateBus {
public:
    // Any failure leaves address_ empty, which isRunning() reports; the fixture then skips its
    // tests instead of failing them.
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        // The daemon writes its address to standard output, where the loop below reads it. Without
        // forking it stays this object's child, so that kill() in the destructor reaches it.
        process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
        if (!process_.waitForStarted(3000))
            return;
        QElapsedTimer clock;
        clock.start();
        // Waits for a whole line, since the address may arrive in pieces, in steps of 100 ms and
        // for about three seconds at most.
        while (!process_.canReadLine() && clock.elapsed() < 3000)
            process_.waitForReadyRead(100);
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    // Connections are closed by name while the bus still runs, and the process is waited for,
    // because a QProcess must not be destroyed with its child running.
    ~PrivateBus()
    {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        process_.kill();
        process_.waitForFinished(2000);
    }
    bool isRunning() const { return !address_.isEmpty(); }
    // Qt keeps connections by name. The client and the portal use different names and so meet as
    // two separate peers on the bus, and the names are remembered for the destructor.
    QDBusConnection connect(const QString& name)
    {
        names_.append(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess process_;
    QString address_;
    QStringList names_;
};

// The portal's Settings interface, answering from its own thread as the real
// one answers from its own process.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Written by the test's thread and read by the portal's, hence atomic.
    std::atomic<uint> colorScheme{1};
    std::atomic<bool> readOnly{false}; // an older portal: no ReadOne
    std::atomic<int> questions{0};

public Q_SLOTS:
    // Marked scriptable because startPortal() exports just the scriptable slots. Once an error
    // reply has been sent, QDBusContext drops the slot's return value, so the empty variant does
    // not go out as a second answer.
    Q_SCRIPTABLE QDBusVariant ReadOne(const QString& settingNamespace, const QString& key)
    {
        ++questions;
        // The same error a caller gets from a service that lacks the method, which is how an older
        // portal looks from outside.
        if (readOnly) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        if (settingNamespace != DesktopColorScheme::AppearanceNamespace || key != DesktopColorScheme::ColorSchemeKey) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        // The conversion to uint reads the atomic and fixes the D-Bus type of the value as an
        // unsigned integer.
        return QDBusVariant(uint(colorScheme));
    }
    // Answers whatever readOnly says, so with that flag set it is the one method left that gives a
    // value.
    Q_SCRIPTABLE QDBusVariant Read(const QString& settingNamespace, const QString& key)
    {
        ++questions;
        if (settingNamespace != DesktopColorScheme::AppearanceNamespace || key != DesktopColorScheme::ColorSchemeKey) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        // The older method wraps the value once more.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(colorScheme))));
    }
};

// Sets the window colour alone, since that is the role by which the two desktops below differ.
QPalette paletteWithWindow(const QColor& window)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

const QPalette LightDesktop = paletteWithWindow(QColor(0xef, 0xef, 0xef));
const QPalette DarkDesktop = paletteWithWindow(QColor(0x2a, 0x2a, 0x2a));

class DesktopScheme : public ThemeFixture {
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        // Skipping leaves SetUp() but TearDown() still runs, so stopPortal() has to cope with a
        // portal that was not started.
        if (!bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon for a private session bus";
        client = bus.connect(QStringLiteral("velloc-theme-test-client"));
        ASSERT_TRUE(client.isConnected());
    }
    void TearDown() override
    {
        stopPortal();
        ThemeFixture::TearDown();
    }
    // The scheme's answer is checked right after its constructor, with no event loop run in
    // between, so the portal must be able to reply from another thread while the test's thread
    // waits. The object is exported before the service name is claimed; a client that finds the
    // name then finds the object too.
    void startPortal()
    {
        portalConnection = bus.connect(QStringLiteral("velloc-theme-test-portal"));
        portal = std::make_unique<FakePortal>();
        portal->moveToThread(&thread);
        thread.start();
        ASSERT_TRUE(portalConnection.registerObject(DesktopColorScheme::PortalPath, portal.get(), QDBusConnection::ExportScriptableSlots));
        ASSERT_TRUE(portalConnection.registerService(DesktopColorScheme::PortalService));
    }
    // Takes the object off the bus first so that no new call arrives, then ends the thread so that
    // no slot is still running, and deletes the object last. Does nothing when no portal was
    // started.
    void stopPortal()
    {
        if (!portal)
            return;
        portalConnection.unregisterObject(DesktopColorScheme::PortalPath);
        portalConnection.unregisterService(DesktopColorScheme::PortalService);
        thread.quit();
        thread.wait();
        portal.reset();
    }
    // The value travels inside a D-Bus variant, as the signal's third argument requires. Sending
    // does not wait for delivery, so a test has to run the event loop before it looks at the
    // effect.
    void announce(const QString& settingNamespace, const QString& key, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(DesktopColorScheme::PortalPath, DesktopColorScheme::SettingsInterface,
                                                         QStringLiteral("SettingChanged"));
        signal << settingNamespace << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(portalConnection.send(signal));
    }
    // What the application uses now, to be compared with windowColor(), which is what the theme
    // holds for an appearance.
    QColor applicationWindowColor() const { return QApplication::palette().color(QPalette::Window); }
    QColor windowColor(TAAppearanceName appearance) const { return VLUIColor::defaultTheme()->palette(appearance).color(QPalette::Window); }

    // Declared first and so destroyed last, after the connection handles, the portal and the
    // thread.
    PrivateBus bus;
    // QDBusConnection has no default constructor; an empty name gives an unconnected handle until
    // SetUp() and startPortal() assign real ones.
    QDBusConnection client{QString()};
    QDBusConnection portalConnection{QString()};
    std::unique_ptr<FakePortal> portal;
    QThread thread;
};

TEST_F(DesktopScheme, ThePortalsAnswerDecidesAndNoPreferenceLeavesItToThePalette)
{
    startPortal();
    using P = DesktopColorScheme::Preference;
    // In the first two rows the desktop's palette says the opposite of the portal, so a result
    // taken from the palette would fail. Value 0 gives the same preference over both palettes and
    // a different appearance for each; 7 shows that an unknown value counts as no preference.
    const struct {
        uint colorScheme;
        const QPalette* desktop;
        P preference;
        TAAppearanceName appearance;
    } cases[] = {
        {1, &LightDesktop, P::PreferDark, TAAppearanceName::Dark},
        {2, &DarkDesktop, P::PreferLight, TAAppearanceName::Light},
        {0, &DarkDesktop, P::NoPreference, TAAppearanceName::Dark},
        {0, &LightDesktop, P::NoPreference, TAAppearanceName::Light},
        {7, &LightDesktop, P::NoPreference, TAAppearanceName::Light},
    };
    // The whole table runs twice, the second time with ReadOne refused, so that the values have to
    // come through Read and its extra wrapping.
    for (const bool older : {false, true}) {
        portal->readOnly = older;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "color-scheme " << c.colorScheme << (older ? " from Read" : " from ReadOne"));
            // Starts from the opposite appearance. The last two rows both expect Light, and
            // without this the second could pass on what the first left behind.
            TAAppearanceMode::setSystemAppearance(c.appearance == TAAppearanceName::Dark ? TAAppearanceName::Light : TAAppearanceName::Dark);
            portal->colorScheme = c.colorScheme;
            // Made after the portal's value is set, because the question is asked during
            // construction.
            const DesktopColorScheme scheme(client, *c.desktop);
            EXPECT_EQ(scheme.portalPreference(), c.preference);
            EXPECT_EQ(scheme.appearance(), c.appearance);
            EXPECT_EQ(TAAppearanceMode::systemAppearance(), c.appearance);
            EXPECT_EQ(applicationWindowColor(), windowColor(c.appearance)) << "the automatic style follows";
        }
    }
}

TEST_F(DesktopScheme, TheDesktopsChangeSwitchesTheAppearanceWhileVellocRuns)
{
    startPortal();
    portal->colorScheme = 2;
    const DesktopColorScheme scheme(client, LightDesktop);
    ASSERT_EQ(TAAppearanceMode::systemAppearance(), TAAppearanceName::Light);

    QStringList heard;
    // Both blocks write to one list, so a will-change call would show up in front of the colour.
    auto token = VLIThemedAppearance::addThemedAppearanceWillChangeBlock(
        [&](VLIThemedAppearance*) { heard << QStringLiteral("will"); },
        [&](VLIThemedAppearance* a) { heard << TAColorToString(a->colorForKeyPath(QStringLiteral("ContentBackgroundColor"))); });
    announce(DesktopColorScheme::AppearanceNamespace, DesktopColorScheme::ColorSchemeKey, 1);
    // The signal comes in through this thread's event loop, which runUntil() keeps going until the
    // condition holds.
    ASSERT_TRUE(platform::test::runUntil([] { return TAAppearanceMode::systemAppearance() == TAAppearanceName::Dark; }));
    EXPECT_EQ(applicationWindowColor(), windowColor(TAAppearanceName::Dark));
    EXPECT_EQ(joined(heard), "#1e1e1e") << "a desktop change: did-change only, in the new colours";

    // Other settings are not the colour scheme.
    announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 2);
    // Right key, wrong namespace, while the signal before has it the other way round. Both carry
    // 2, which would switch Dark to Light if just one of the two names were compared.
    announce(QStringLiteral("org.gnome.desktop.interface"), DesktopColorScheme::ColorSchemeKey, 2);
    // Nothing signals that a message was ignored, so the loop gets 100 ms in which a wrong switch
    // could happen.
    platform::RunLoop::runFor(100);
    EXPECT_EQ(TAAppearanceMode::systemAppearance(), TAAppearanceName::Dark);

    announce(DesktopColorScheme::AppearanceNamespace, DesktopColorScheme::ColorSchemeKey, 2);
    ASSERT_TRUE(platform::test::runUntil([] { return TAAppearanceMode::systemAppearance() == TAAppearanceName::Light; }));
    EXPECT_EQ(applicationWindowColor(), windowColor(TAAppearanceName::Light));

    // A chosen style does not follow the desktop.
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Light);
    announce(DesktopColorScheme::AppearanceNamespace, DesktopColorScheme::ColorSchemeKey, 1);
    // The system appearance still turns dark; it is the application's palette, checked next, that
    // stays with the chosen style.
    ASSERT_TRUE(platform::test::runUntil([] { return TAAppearanceMode::systemAppearance() == TAAppearanceName::Dark; }));
    EXPECT_EQ(applicationWindowColor(), windowColor(TAAppearanceName::Light));
}

TEST_F(DesktopScheme, WithoutAPortalTheDesktopsPaletteDecides)
{
    const DesktopColorScheme dark(client, DarkDesktop);
    // No value at all, unlike NoPreference, which is a portal's answer that leaves the choice
    // open.
    EXPECT_EQ(dark.portalPreference(), std::nullopt);
    EXPECT_EQ(TAAppearanceMode::systemAppearance(), TAAppearanceName::Dark);
    // Made while the first scheme still exists: the latest one constructed sets the appearance.
    const DesktopColorScheme light(client, LightDesktop);
    EXPECT_EQ(TAAppearanceMode::systemAppearance(), TAAppearanceName::Light);
    // An unknown connection name gives an unconnected handle, so this covers having no bus, where
    // the cases above had a bus without the service.
    const DesktopColorScheme noBus(QDBusConnection(QStringLiteral("velloc-no-such-connection")), DarkDesktop);
    EXPECT_EQ(TAAppearanceMode::systemAppearance(), TAAppearanceName::Dark);
}

} // namespace

#include "DesktopColorSchemeTests.moc"
