/*
 * Asks the settings portal for the colour scheme once at construction, then listens for its change
 * signal, and turns each usable answer into a light or dark system appearance. The first read, a
 * late reply and the signal all decode their value with preferenceFromValue() and end in
 * takePreference(), the one place that stores the preference and passes the appearance on. An
 * empty preference means that the portal gave no answer, while NoPreference means that it answered
 * without a choice; the fallback palette decides in both cases.
 */
#include "App/Theme/DesktopColorScheme.h"

#include "TesselAppKit/TAColor.h"
#include "VellocUI/VLUIColor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDesktopColorScheme, "velloc.desktopcolorscheme")

namespace velloc {

DesktopColorScheme::DesktopColorScheme(QObject* parent)
    : DesktopColorScheme(QDBusConnection::sessionBus(), VLUIColor::desktopPalette(), parent)
{
}

DesktopColorScheme::DesktopColorScheme(const QDBusConnection& bus, const QPalette& fallbackPalette, QObject* parent, int timeoutMs)
    : QObject(parent)
    , bus_(bus)
    , fallbackPalette_(fallbackPalette)
{
    if (bus_.isConnected()) {
        // The slot takes a QDBusVariant: unless its type is known to the
        // meta-type system before the first connect, that connect fails.
        qRegisterMetaType<QDBusVariant>();
        // Before the first read, so that no change between the two is lost.
        // Matched by path and interface rather than by the portal's name: a
        // match by name waits for the bus to tell the name's owner, and drops
        // what comes before; the sender is checked when a change arrives.
        bus_.connect(QString(), PortalPath, SettingsInterface, QStringLiteral("SettingChanged"), this,
                     SLOT(settingChanged(QString, QString, QDBusVariant)));
        // Blocks the constructor until the portal answers or the timeout passes, so an appearance
        // is set by the time it returns.
        readColorScheme(timeoutMs);
    } else {
        takePreference(std::nullopt);
    }
}

DesktopColorScheme::~DesktopColorScheme()
{
    // The arguments have to match those of the connect call, or the match is not found and stays
    // in place.
    if (bus_.isConnected())
        bus_.disconnect(QString(), PortalPath, SettingsInterface, QStringLiteral("SettingChanged"), this,
                        SLOT(settingChanged(QString, QString, QDBusVariant)));
}

// Answers none only when the value is not a number; a number other than 1 or 2 counts as
// NoPreference. A 1 wrapped in two variants is unwrapped in two turns and gives PreferDark. The
// depth limit bounds the loop on deeply nested values.
std::optional<DesktopColorScheme::Preference> DesktopColorScheme::preferenceFromValue(QVariant value)
{
    // Read (the older method) wraps the value in a second variant.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = qvariant_cast<QDBusVariant>(value).variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    switch (number) {
    case 1:
        return Preference::PreferDark;
    case 2:
        return Preference::PreferLight;
    default:
        return Preference::NoPreference;
    }
}

void DesktopColorScheme::readColorScheme(int timeoutMs)
{
    auto ask = [&](const QString& method) {
        QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, SettingsInterface, method);
        call << AppearanceNamespace << ColorSchemeKey;
        return bus_.call(call, QDBus::Block, timeoutMs);
    };
    QDBusMessage reply = ask(QStringLiteral("ReadOne"));
    // Only an unknown method leads to the older call; after another error, such as a timeout, a
    // second blocking call would just add to the wait.
    if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
        reply = ask(QStringLiteral("Read"));
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const auto preference = preferenceFromValue(reply.arguments().first());
        qCInfo(lcDesktopColorScheme) << "The desktop's colour scheme:" << (preference ? int(*preference) : -1);
        // A reply that can't be decoded is logged as -1 but stored as NoPreference, so
        // portalPreference() still shows that a portal answered.
        takePreference(preference ? preference : std::optional<Preference>(Preference::NoPreference));
        return;
    }
    qCInfo(lcDesktopColorScheme).noquote() << "No colour scheme from the settings portal (" << reply.errorName()
                                           << "); the desktop's palette decides";
    // Settles on the palette before the second question below, so there is a valid appearance
    // while that answer is pending.
    takePreference(std::nullopt);
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
        // A portal still starting: take its answer when it comes.
        QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, SettingsInterface, QStringLiteral("ReadOne"));
        call << AppearanceNamespace << ColorSchemeKey;
        // The watcher is a child of this object, which is also the connection's context, so no
        // late answer reaches a destroyed object. An answer that is an error or can't be decoded
        // changes nothing.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            const QDBusMessage late = w->reply();
            if (late.type() == QDBusMessage::ReplyMessage && !late.arguments().isEmpty())
                if (const auto preference = preferenceFromValue(late.arguments().first()))
                    takePreference(preference);
            w->deleteLater();
        });
    }
}

void DesktopColorScheme::settingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value)
{
    if (settingNamespace != AppearanceNamespace || key != ColorSchemeKey)
        return;
    // Only the portal speaks for the desktop.
    if (calledFromDBus()) {
        // A signal carries its sender's unique bus name, such as ":1.42", so the portal's
        // well-known name is first resolved to its current owner and the two are compared.
        const QString owner = bus_.interface() ? bus_.interface()->serviceOwner(PortalService).value() : QString();
        if (owner.isEmpty() || owner != message().service())
            return;
    }
    // An undecodable value keeps the last preference instead of falling back to the palette.
    if (const auto preference = preferenceFromValue(QVariant::fromValue(value)))
        takePreference(preference);
}

void DesktopColorScheme::takePreference(std::optional<Preference> preference)
{
    portalPreference_ = preference;
    switch (preference.value_or(Preference::NoPreference)) {
    case Preference::PreferDark:
        appearance_ = TAAppearanceName::Dark;
        break;
    case Preference::PreferLight:
        appearance_ = TAAppearanceName::Light;
        break;
    case Preference::NoPreference:
        // Uses the palette copied at construction, so later palette changes have no effect here.
        appearance_ = TAColorIsDark(fallbackPalette_.color(QPalette::Active, QPalette::Window)) ? TAAppearanceName::Dark : TAAppearanceName::Light;
        break;
    }
    TAAppearanceMode::setSystemAppearance(appearance_);
}

} // namespace velloc
