/*
 * Converts between colours and their hexadecimal text, with alpha in the last two digits both
 * ways, and judges how dark a colour is.
 */
#include "TesselAppKit/TAColor.h"

std::optional<QColor> TAColorFromString(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('#')) || (t.size() != 7 && t.size() != 9))
        return std::nullopt;
    bool ok = false;
    const uint value = t.mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (t.size() == 7)
        return QColor((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
    // The first pair of digits is the highest byte: "#11223380" gives red 0x11, green 0x22, blue
    // 0x33 and alpha 0x80.
    return QColor((value >> 24) & 0xff, (value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

std::optional<QColor> TAColorFromPropertyListValue(const QVariant& value)
{
    // Checked first because toString() would also turn numbers into text.
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return TAColorFromString(value.toString());
}

QString TAColorToString(const QColor& color)
{
    const QColor c = color.toRgb();
    QString text = QStringLiteral("#%1%2%3")
                       .arg(c.red(), 2, 16, QLatin1Char('0'))
                       .arg(c.green(), 2, 16, QLatin1Char('0'))
                       .arg(c.blue(), 2, 16, QLatin1Char('0'));
    if (c.alpha() != 255)
        text += QStringLiteral("%1").arg(c.alpha(), 2, 16, QLatin1Char('0'));
    return text;
}

// Grey #7f7f7f has lightness 127 and counts as dark, #808080 does not.
bool TAColorIsDark(const QColor& color) { return color.toHsl().lightness() < 128; }
