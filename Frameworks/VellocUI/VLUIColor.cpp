#include "VellocUI/VLUIColor.h"

#include <QApplication>
#include <optional>

namespace {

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

void VLUIColor::setCurrentTheme(const VLUIColorTheme* theme) { current() = theme; }

QColor VLUIColor::colorNamed(const QString& name) { return currentTheme()->color(name, TAAppearanceMode::currentDrawingAppearance()); }

QPalette VLUIColor::palette() { return paletteForAppearance(TAAppearanceMode::currentDrawingAppearance()); }

QPalette VLUIColor::paletteForAppearance(TAAppearanceName appearance) { return currentTheme()->palette(appearance); }

void VLUIColor::installApplicationPalette()
{
    if (!stashedDesktopPalette())
        stashedDesktopPalette() = QApplication::palette();
    const QPalette palette = paletteForAppearance(TAAppearanceMode::effectiveAppearance());
    if (QApplication::palette() != palette)
        QApplication::setPalette(palette);
}

QPalette VLUIColor::desktopPalette() { return stashedDesktopPalette().value_or(QApplication::palette()); }
