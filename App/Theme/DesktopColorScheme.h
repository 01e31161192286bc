#pragma once
// Follows the desktop's colour scheme and tells TAAppearanceMode the system
// appearance: from the freedesktop settings portal on the session bus
// (org.freedesktop.portal.Settings, namespace org.freedesktop.appearance, key
// color-scheme: 0 no preference, 1 prefer dark, 2 prefer light), live as the
// portal's SettingChanged signal reports changes. Without a portal, or when
// it states no preference, the palette the desktop gave Qt decides: dark
// when its window colour is.

#include "TesselAppKit/TAAppearanceMode.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QPalette>
#include <optional>

namespace velloc {

class DesktopColorScheme : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    enum class Preference { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

    inline static const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
    inline static const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
    inline static const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
    inline static const QString AppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
    inline static const QString ColorSchemeKey = QStringLiteral("color-scheme");

    // Over the session bus, with the desktop's palette (VLUIColor::desktopPalette) as the fallback.
    explicit DesktopColorScheme(QObject* parent = nullptr);
    // Over `bus`; asks the portal at once (waiting at most `timeoutMs`) and
    // sets the system appearance.
    DesktopColorScheme(const QDBusConnection& bus, const QPalette& fallbackPalette, QObject* parent = nullptr, int timeoutMs = 1500);
    ~DesktopColorScheme() override;

    // What the portal last said; none when there is no portal.
    std::optional<Preference> portalPreference() const { return portalPreference_; }
    TAAppearanceName appearance() const { return appearance_; }

private slots:
    void settingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);

private:
    void readColorScheme(int timeoutMs);
    void takePreference(std::optional<Preference> preference);
    static std::optional<Preference> preferenceFromValue(QVariant value);

    QDBusConnection bus_;
    QPalette fallbackPalette_;
    std::optional<Preference> portalPreference_;
    TAAppearanceName appearance_ = TAAppearanceName::Light;
};

} // namespace velloc
