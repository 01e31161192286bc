#pragma once
// An abstract colour that stands for a pair, a light and a dark colour
// (either may be absent); a subclass says which is current. Everything asked
// of the colour is answered by the current one.

#include <QColor>
#include <QVariantMap>
#include <cstddef>
#include <optional>

namespace velloc {

class VLIDynamicColor {
public:
    VLIDynamicColor(const std::optional<QColor>& lightColor, const std::optional<QColor>& darkColor);
    // From its property-list form (toPropertyList); a colour that is not one there is absent.
    explicit VLIDynamicColor(const QVariantMap& coded);
    VLIDynamicColor(const VLIDynamicColor&) = default;
    virtual ~VLIDynamicColor();

    const std::optional<QColor>& lightColor() const { return lightColor_; }
    const std::optional<QColor>& darkColor() const { return darkColor_; }
    virtual QColor currentColor() const = 0;

    // The current colour's answers.
    QColor color() const { return currentColor(); }
    QString name() const { return currentColor().name(QColor::HexArgb); }
    QColor colorWithAlphaComponent(double alpha) const;
    // The current colour blended `fraction` of the way towards `other`.
    QColor blendedColorWithFraction(double fraction, const QColor& other) const;

    // Equal when both colours are equal in turn, an absent one only to an absent one.
    bool operator==(const VLIDynamicColor& other) const;
    bool operator!=(const VLIDynamicColor& other) const { return !(*this == other); }
    // The light colour's hash OR the dark colour's shifted left by 17 bits.
    size_t hash() const;

    // {"lightColor": "#RRGGBB[AA]", "darkColor": …}, each only when present.
    QVariantMap toPropertyList() const;
    static bool supportsSecureCoding() { return false; }

private:
    std::optional<QColor> lightColor_;
    std::optional<QColor> darkColor_;
};

} // namespace velloc
