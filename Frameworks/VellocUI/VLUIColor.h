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

    // What conditional display looks like, from the current theme's colours
    // (conditionalDisplay*, sidebarBadge*). The numbers are the application's
    // display styles (0 hidden, 1 subdued, 2 hover, 3 pressed, 4 visible,
    // 5 tag editing) and date statuses (0 none, 1 due soon, 2 overdue); this
    // library sits below the application, so it takes them as numbers.
    //
    // A field's text colour in a style and date status (a due-soon or overdue
    // date is coloured in every style; otherwise hidden and subdued fields
    // are grey); with `highlight`, the rounded highlight behind the field,
    // which only hover and pressed have (an invalid colour: none).
    static QColor platformColorWithConditionalDisplayStyle(unsigned style, bool highlight, unsigned dateStatus);
    // A sidebar count badge of a date status: its text, or with `highlight`
    // the badge behind it.
    static QColor sidebarBadgePlatformColorWithDateStatus(unsigned dateStatus, bool highlight);
    // The opacity (0 to 1) a view in a style is drawn with. The same in every
    // theme: it says whether a view shows, not how it is coloured.
    static double opacityForConditionalDisplayStyle(unsigned style);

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
