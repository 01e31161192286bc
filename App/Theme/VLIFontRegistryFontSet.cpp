/*
 * Turns one content base font into a full set of interface fonts. The base descriptor is first
 * resolved to a real font, and the sized and weighted variants are then derived from that font's
 * face. The system font stands in wherever a face cannot be made, so each field gets a usable
 * font.
 */
#include "App/Theme/VLIFontRegistryFontSet.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>

namespace velloc {

namespace {

double nearest(double x) { return std::round(x); }

// The face of the base at size z, at least as heavy as `weight`.
QFont derived(const TAFontDescriptor& base, double z, QFont::Weight weight)
{
    TAFontDescriptor d = base.newFontDescriptorWithSize(z);
    // Converted to the descriptor's own weight scale, because d.weight() is compared on that
    // scale.
    const int w = TAFontDescriptor::fontManagerWeightFromCTFontWeight(weight);
    if (d.weight() < w)
        d = d.newFontDescriptorWithWeight(w);
    if (auto font = d.font())
        return *font;
    return VLIFontRegistryFontSet::systemFont(z, weight);
}

} // namespace

QFont VLIFontRegistryFontSet::systemFont(double size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

VLIFontRegistryFontSet VLIFontRegistryFontSet::makeFromContentBaseFontDescriptor(const TAFontDescriptor& descriptor)
{
    const double p = descriptor.size();
    const QFont baseFont = descriptor.font().value_or(systemFont(p, QFont::Weight(std::clamp(descriptor.weight(), 1, 1000))));
    // Taken from the resolved font, so that when the face was replaced the derived fonts all share
    // the replacement.
    const TAFontDescriptor base(baseFont);
    const double s = base.size();

    VLIFontRegistryFontSet set;
    set.forecastSidebarMiniLabelFont = systemFont(10, QFont::Normal);
    set.forecastSidebarLabelFont = systemFont(15, QFont::Medium);
    set.noContentTitleFont = systemFont(27, QFont::Light);
    set.noContentNoteFont = systemFont(16, QFont::Normal);
    set.perspectiveBarTitleFont = derived(base, 2 * s, QFont::Bold);
    set.perspectiveBarSubtitleFont = derived(base, nearest(std::min(0.9 * s, std::max(s - 1, 0.8 * s))), QFont::Medium);
    set.noteFont = derived(base, s - 1, QFont::Normal);
    set.actionFont = derived(base, s, QFont::Normal);
    set.actionGroupFont = derived(base, s, QFont::DemiBold);
    set.minorCollationGroupFont = derived(base, s, QFont::Bold);
    // With s = 13 the bounds are 16.575 and max(17, 15.6) = 17, so the smaller, 16.575, rounds to
    // 17. With s = 24 they are 30.6 and 28.8, giving 29.
    set.majorCollationGroupFont = derived(base, nearest(std::min(1.275 * s, std::max(s + 4, 1.2 * s))), QFont::Bold);
    const double m = nearest(std::min(0.9 * s, std::max(s - 2, 0.8 * s)));
    set.metadataFont = derived(base, m, QFont::Normal);
    // Starts from the finished metadata font, so metadataFont must be set before this.
    const auto italic = TAFontDescriptor(set.metadataFont).newFontDescriptorWithSize(m).newFontDescriptorWithItalic(true).font();
    set.inheritedMetadataFont = italic.value_or(set.metadataFont);
    return set;
}

} // namespace velloc
