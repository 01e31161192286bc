/*
 * Answers colour and palette requests from the current theme for a given light or dark appearance.
 * Named colours and palettes pass through currentTheme, which falls back to the default theme when
 * none has been set. The style and date-status methods turn numeric codes into colour names and
 * look those up the same way. installApplicationPalette applies the theme to the whole application
 * and first saves the palette it replaces, which desktopPalette hands back.
 */
#include "VellocUI/VLUIColor.h"

#include <QApplication>
#include <optional>

namespace {

// Returns a reference to the pointer, so setCurrentTheme can assign through it; null stands for
// the default theme.
const VLUIColorTheme*& current()
{
    static const VLUIColorTheme* theme = nullptr;
    return theme;
}

std::optional<QPalette>& stashedDesktopPalette()
{
    static std::optional<QPalette> palette;
    return palette;
}

} // namespace

const VLUIColorTheme* VLUIColor::defaultTheme()
{
    // Loaded on first use and kept until the process ends, so the returned pointer can be held.
    static const VLUIColorTheme theme =
        VLUIColorTheme::fromFile(QStringLiteral("Default"), QStringLiteral(":/VellocUI/Colors/VLUIColorDefaultTheme.plist"));
    return &theme;
}

const VLUIColorTheme* VLUIColor::darkBlackTheme()
{
    // Light as the default theme is; only its dark appearance is its own.
    static const VLUIColorTheme theme = VLUIColorTheme::fromFile(
        QStringLiteral("DarkBlack"), QStringLiteral(":/VellocUI/Colors/VLUIColorDarkBlackTheme.plist"), defaultTheme());
    return &theme;
}

const VLUIColorTheme* VLUIColor::currentTheme() { return current() ? current() : defaultTheme(); }

// Stores the pointer without a copy, so the theme has to outlive its use here. The application's
// palette does not change until installApplicationPalette runs.
void VLUIColor::setCurrentTheme(const VLUIColorTheme* theme) { current() = theme; }

QColor VLUIColor::colorNamed(const QString& name) { return currentTheme()->color(name, TAAppearanceMode::currentDrawingAppearance()); }

namespace {

// The application's display styles and date statuses, by number.
enum : unsigned { StyleHidden = 0, StyleSubdued = 1, StyleHover = 2, StylePressed = 3 };
enum : unsigned { DateStatusDueSoon = 1, DateStatusOverdue = 2 };

} // namespace

QColor VLUIColor::platformColorWithConditionalDisplayStyle(unsigned style, bool highlight, unsigned dateStatus)
{
    // A highlight exists for hover and pressed alone, and the date status plays no part in it.
    // Other styles return an invalid QColor, which callers can test with isValid().
    if (highlight) {
        switch (style) {
        case StyleHover:
            return colorNamed(QStringLiteral("conditionalDisplayHoverHighlight"));
        case StylePressed:
            return colorNamed(QStringLiteral("conditionalDisplayPressedHighlight"));
        default:
            return QColor();
        }
    }
    // A date that is due soon or overdue says so in every style, dimmed or not.
    switch (dateStatus) {
    case DateStatusDueSoon:
        return colorNamed(QStringLiteral("conditionalDisplayDueSoonText"));
    case DateStatusOverdue:
        return colorNamed(QStringLiteral("conditionalDisplayOverdueText"));
    default:
        break;
    }
    if (style == StyleHidden || style == StyleSubdued)
        return colorNamed(QStringLiteral("conditionalDisplaySubduedText"));
    return colorNamed(QStringLiteral("conditionalDisplayText"));
}

QColor VLUIColor::sidebarBadgePlatformColorWithDateStatus(unsigned dateStatus, bool highlight)
{
    switch (dateStatus) {
    case DateStatusDueSoon:
        return colorNamed(highlight ? QStringLiteral("sidebarBadgeDueSoonBackground") : QStringLiteral("sidebarBadgeDueSoonText"));
    case DateStatusOverdue:
        return colorNamed(highlight ? QStringLiteral("sidebarBadgeOverdueBackground") : QStringLiteral("sidebarBadgeOverdueText"));
    default:
        return colorNamed(highlight ? QStringLiteral("sidebarBadgeBackground") : QStringLiteral("sidebarBadgeText"));
    }
}

double VLUIColor::opacityForConditionalDisplayStyle(unsigned style)
{
    // Hidden differs from subdued here, 0 against 0.45, though both get the same text colour
    // above. Unlisted styles are fully opaque.
    switch (style) {
    case StyleHidden:
        return 0.0;
    case StyleSubdued:
        return 0.45;
    default:
        return 1.0;
    }
}

QPalette VLUIColor::palette() { return paletteForAppearance(TAAppearanceMode::currentDrawingAppearance()); }

QPalette VLUIColor::paletteForAppearance(TAAppearanceName appearance) { return currentTheme()->palette(appearance); }

void VLUIColor::installApplicationPalette()
{
    // Saved on the first call only; a later call would save the theme's own palette in place of
    // the desktop's.
    if (!stashedDesktopPalette())
        stashedDesktopPalette() = QApplication::palette();
    const QPalette palette = paletteForAppearance(TAAppearanceMode::effectiveAppearance());
    // Setting a palette sends change events to the widgets, so an equal one is not set again.
    if (QApplication::palette() != palette)
        QApplication::setPalette(palette);
}

// Before the first install nothing is saved, and the application's palette at that moment is
// returned.
QPalette VLUIColor::desktopPalette() { return stashedDesktopPalette().value_or(QApplication::palette()); }
