#pragma once
// Colours as themes and property lists write them: "#RRGGBB", or "#RRGGBBAA"
// with the alpha last (sRGB). Qt's own parser reads eight digits as ARGB, so
// theme files are read here and nowhere else.

#include <QColor>
#include <QString>
#include <QVariant>
#include <optional>

// The colour a "#RRGGBB" or "#RRGGBBAA" text names; none for anything else.
std::optional<QColor> TAColorFromString(const QString& text);
// The colour a property-list value names: such a text, nothing else.
std::optional<QColor> TAColorFromPropertyListValue(const QVariant& value);
// "#RRGGBB" for an opaque colour, "#RRGGBBAA" otherwise.
QString TAColorToString(const QColor& color);
// Whether text on this colour wants to be light: its lightness is below the middle.
bool TAColorIsDark(const QColor& color);
