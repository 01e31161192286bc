#pragma once
// A font described by family, point size, weight and slant, rather than a
// font made from it: it can be stored (its property-list form), compared and
// hashed, and turned into a font only while its family is installed.
//
// Weights are integers on the OpenType scale (100 thin … 400 regular … 900
// black), the scale of QFont::Weight.

#include <QFont>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class TAFontDescriptor {
public:
    TAFontDescriptor() = default; // the null descriptor: no font at all
    // The face `font` resolves to (an alias such as "Sans Serif" becomes the
    // family it stands for), at its point size, weight and slant.
    explicit TAFontDescriptor(const QFont& font);
    TAFontDescriptor(const QString& family, double size, int weight = QFont::Normal, bool italic = false);

    bool isNull() const { return family_.isEmpty() || !(size_ > 0); }
    QString family() const { return family_; }
    double size() const { return size_; }
    int weight() const { return weight_; }
    bool isItalic() const { return italic_; }

    TAFontDescriptor newFontDescriptorWithSize(double size) const;
    TAFontDescriptor newFontDescriptorWithWeight(int weight) const;
    // With or without the italic trait.
    TAFontDescriptor newFontDescriptorWithItalic(bool italic) const;

    // The font; none when the family is not installed, or when an italic is
    // asked of a family that has no slanted face.
    std::optional<QFont> font() const;

    // The integer weight of a QFont weight (the scales are the same here).
    static int fontManagerWeightFromCTFontWeight(QFont::Weight weight) { return int(weight); }

    // {"Family": text, "Size": real, "Weight": integer, "Italic": bool}.
    QVariantMap propertyList() const;
    // The descriptor a stored value describes; none for anything that is not
    // such a dictionary with a family and a size (a stored value is outside input).
    static std::optional<TAFontDescriptor> fromPropertyList(const QVariant& value);

    QString debugDescription() const;

    bool operator==(const TAFontDescriptor& other) const
    {
        return family_ == other.family_ && size_ == other.size_ && weight_ == other.weight_ && italic_ == other.italic_;
    }
    bool operator!=(const TAFontDescriptor& other) const { return !(*this == other); }

private:
    QString family_;
    double size_ = 0;
    int weight_ = QFont::Normal;
    bool italic_ = false;
};

size_t qHash(const TAFontDescriptor& descriptor, size_t seed = 0);
