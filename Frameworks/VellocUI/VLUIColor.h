#pragma once
// The product's colours: two colour themes (the default one, whose dark
// appearance is dark grey, and the dark-black one, whose dark appearance is
// black), the current theme, and the named platform colours and the palette
// of the current theme in the current drawing appearance (TAAppearanceMode).
// The themes are resources of this library (Resources/VLUIColor*.plist).
//
// The application installs the palette application-wide whenever the
// appearance or the theme changes (installApplicationPalette), so that every
// window, dialog and sheet draws with the same colours; views that paint a
// named colour read it when they paint, or again when told of the change.

#include "VellocUI/VLUIColorTheme.h"

#include <QColor>
#include <QPalette>
#include <QString>

class VLUIColor {
public:
    static const VLUIColorTheme* defaultTheme();
    static const VLUIColorTheme* darkBlackTheme();
    // The default theme until someone sets another.
    static const VLUIColorTheme* currentTheme();
    static void setCurrentTheme(const VLUIColorTheme* theme);

    // A colour of the current theme in the current drawing appearance.
    static QColor colorNamed(const QString& name);

    static QColor contentBackgroundPlatformColor() { return colorNamed(QStringLiteral("contentBackground")); }
    static QColor contentHeaderViewBackgroundPlatformColor() { return colorNamed(QStringLiteral("contentHeaderViewBackground")); }
    static QColor contentHeaderViewBorderPlatformColor() { return colorNamed(QStringLiteral("contentHeaderViewBorder")); }
    static QColor splitViewSeparatorPlatformColor() { return colorNamed(QStringLiteral("splitViewSeparator")); }
    static QColor outlineSeparatorPlatformColor() { return colorNamed(QStringLiteral("outlineSeparator")); }
    static QColor titleTextPlatformColor() { return colorNamed(QStringLiteral("titleText")); }
    static QColor metadataTextPlatformColor() { return colorNamed(QStringLiteral("metadataText")); }
    static QColor placeholderTextPlatformColor() { return colorNamed(QStringLiteral("placeholderText")); }
    static QColor linkTextPlatformColor() { return colorNamed(QStringLiteral("linkText")); }
    static QColor sidebarBackgroundPlatformColor() { return colorNamed(QStringLiteral("sidebarBackground")); }
    static QColor OutlineEmptyContentTextPlatformColor() { return colorNamed(QStringLiteral("OutlineEmptyContentText")); }

    // The current theme's palette in the current drawing appearance.
    static QPalette palette();
    static QPalette paletteForAppearance(TAAppearanceName appearance);

    // Makes the current theme's palette in the effective appearance the
    // application's (every window without a palette of its own follows).
    static void installApplicationPalette();
    // The palette the application had before the first installation: what
    // the desktop gave it.
    static QPalette desktopPalette();
};
