/*
 * Turns fonts into plain values (family, point size, weight, slant) and back. Each
 * newFontDescriptorWith… method changes one field on a copy, so the original stays as it was.
 * propertyList() and fromPropertyList() share the same four keys, and the reader checks types and
 * ranges before it builds anything. font() makes a real QFont only at the moment it is asked,
 * since installed families can differ between machines.
 */
#include "TesselAppKit/TAFontDescriptor.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHashFunctions>
#include <algorithm>
#include <cmath>

namespace {
const QString FamilyKey = QStringLiteral("Family");
const QString SizeKey = QStringLiteral("Size");
const QString WeightKey = QStringLiteral("Weight");
const QString ItalicKey = QStringLiteral("Italic");

// Stored sizes beyond this are not fonts anyone reads with.
constexpr double LargestSize = 1000;

// Only real numeric types count: a string such as "12", a bool or the invalid variant of a missing
// key gives nullopt, although QVariant could convert some of them.
std::optional<double> number(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}
} // namespace

// pointSizeF() is -1 for a font sized in pixels, so the size then comes from QFontInfo.
TAFontDescriptor::TAFontDescriptor(const QFont& font)
    : family_(QFontInfo(font).family())
    , size_(font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF())
    , weight_(font.weight())
    , italic_(font.italic())
{
}

TAFontDescriptor::TAFontDescriptor(const QString& family, double size, int weight, bool italic)
    : family_(family)
    , size_(size)
    , weight_(weight)
    , italic_(italic)
{
}

TAFontDescriptor TAFontDescriptor::newFontDescriptorWithSize(double size) const
{
    TAFontDescriptor d = *this;
    d.size_ = size;
    return d;
}

TAFontDescriptor TAFontDescriptor::newFontDescriptorWithWeight(int weight) const
{
    TAFontDescriptor d = *this;
    d.weight_ = weight;
    return d;
}

TAFontDescriptor TAFontDescriptor::newFontDescriptorWithItalic(bool italic) const
{
    TAFontDescriptor d = *this;
    d.italic_ = italic;
    return d;
}

std::optional<QFont> TAFontDescriptor::font() const
{
    // Without the family check Qt would silently substitute another family.
    if (isNull() || !QFontDatabase::hasFamily(family_))
        return std::nullopt;
    QFont font(family_);
    font.setPointSizeF(size_);
    // The constructors accept any weight, so it is brought into Qt's range here: 1200 becomes
    // 1000.
    font.setWeight(QFont::Weight(std::clamp(weight_, 1, 1000)));
    font.setItalic(italic_);
    if (italic_ && !QFontInfo(font).italic())
        return std::nullopt;
    return font;
}

QVariantMap TAFontDescriptor::propertyList() const
{
    return {{FamilyKey, family_}, {SizeKey, size_}, {WeightKey, qint64(weight_)}, {ItalicKey, italic_}};
}

std::optional<TAFontDescriptor> TAFontDescriptor::fromPropertyList(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const QVariant family = map.value(FamilyKey);
    if (family.metaType().id() != QMetaType::QString || family.toString().trimmed().isEmpty() || family.toString().size() > 256)
        return std::nullopt;
    const std::optional<double> size = number(map.value(SizeKey));
    if (!size || !std::isfinite(*size) || *size <= 0 || *size > LargestSize)
        return std::nullopt;
    int weight = QFont::Normal;
    if (map.contains(WeightKey)) {
        const std::optional<double> w = number(map.value(WeightKey));
        // 400.0 passes and 400.5 fails; NaN slips past both comparisons but fails the floor test,
        // as it never equals itself.
        if (!w || *w < 1 || *w > 1000 || std::floor(*w) != *w)
            return std::nullopt;
        weight = int(*w);
    }
    bool italic = false;
    if (map.contains(ItalicKey)) {
        // A missing key means upright, but one of the wrong type rejects the whole value.
        if (map.value(ItalicKey).metaType().id() != QMetaType::Bool)
            return std::nullopt;
        italic = map.value(ItalicKey).toBool();
    }
    return TAFontDescriptor(family.toString(), *size, weight, italic);
}

QString TAFontDescriptor::debugDescription() const
{
    if (isNull())
        return QStringLiteral("<no font>");
    return QStringLiteral("%1 %2pt weight %3%4").arg(family_).arg(size_).arg(weight_).arg(italic_ ? QStringLiteral(" italic") : QString());
}

size_t qHash(const TAFontDescriptor& descriptor, size_t seed)
{
    // Covers the same fields as operator==, so equal descriptors hash alike.
    return qHashMulti(seed, descriptor.family(), descriptor.size(), descriptor.weight(), descriptor.isItalic());
}
