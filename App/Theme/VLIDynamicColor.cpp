/*
 * Implements the pair of optional colours: blending and alpha work on whatever currentColor()
 * gives, while equality, hash and the property-list form use the stored pair and so do not depend
 * on which colour is current.
 */
#include "App/Theme/VLIDynamicColor.h"

#include "TesselAppKit/TAColor.h"

#include <QHashFunctions>

namespace velloc {

namespace {
const QString LightColorKey = QStringLiteral("lightColor");
const QString DarkColorKey = QStringLiteral("darkColor");

size_t colorHash(const std::optional<QColor>& color) { return color ? qHash(color->rgba64().operator quint64()) : 0; }
} // namespace

VLIDynamicColor::VLIDynamicColor(const std::optional<QColor>& lightColor, const std::optional<QColor>& darkColor)
    : lightColor_(lightColor)
    , darkColor_(darkColor)
{
}

VLIDynamicColor::VLIDynamicColor(const QVariantMap& coded)
    : lightColor_(TAColorFromPropertyListValue(coded.value(LightColorKey)))
    , darkColor_(TAColorFromPropertyListValue(coded.value(DarkColorKey)))
{
}

VLIDynamicColor::~VLIDynamicColor() = default;

QColor VLIDynamicColor::colorWithAlphaComponent(double alpha) const
{
    QColor c = currentColor();
    c.setAlphaF(float(alpha));
    return c;
}

// Mixes in RGB, alpha included: a fraction of 0.25 takes red 0.2 towards 0.6 and gives 0.3.
QColor VLIDynamicColor::blendedColorWithFraction(double fraction, const QColor& other) const
{
    const QColor a = currentColor().toRgb();
    const QColor b = other.toRgb();
    auto mix = [fraction](float x, float y) { return x + (y - x) * float(fraction); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

bool VLIDynamicColor::operator==(const VLIDynamicColor& other) const
{
    if (this == &other)
        return true;
    return lightColor_ == other.lightColor_ && darkColor_ == other.darkColor_;
}

// An absent colour counts as 0, so a pair with only a light colour hashes as that colour does.
size_t VLIDynamicColor::hash() const { return colorHash(lightColor_) | (colorHash(darkColor_) << 17); }

QVariantMap VLIDynamicColor::toPropertyList() const
{
    QVariantMap coded;
    // An absent colour gets no key, and the decoding constructor takes a missing key as absent, so
    // the pair keeps its gaps on the way there and back.
    if (lightColor_)
        coded.insert(LightColorKey, TAColorToString(*lightColor_));
    if (darkColor_)
        coded.insert(DarkColorKey, TAColorToString(*darkColor_));
    return coded;
}

} // namespace velloc
