#pragma once
// One complete set of interface fonts, built from a content base font: four
// system fonts of fixed sizes, the rest derived from the base face at sizes
// that follow the base size s (weights are only ever raised: a bold base
// gives bold titles).
//
//   forecast sidebar mini label  10, regular, system     note            s − 1, regular
//   forecast sidebar label       15, medium, system      action          s, regular
//   no-content title             27, light, system       action group    s, semibold
//   no-content note              16, regular, system     minor group     s, bold
//   perspective bar title        2s, bold                major group     round(min(1.275s, max(s + 4, 1.2s))), bold
//   perspective bar subtitle     round(min(0.9s, max(s − 1, 0.8s))), medium
//   metadata                     m = round(min(0.9s, max(s − 2, 0.8s))), regular
//   inherited metadata           the metadata font in italic (upright when there is no italic)
//
// A base face that is not installed is replaced by the system font at the
// base size; a derived face that cannot be made by the system font of its
// size and weight.

#include "App/Theme/VLIFontRegistryConfigurationIdentifier.h"
#include "TesselAppKit/TAFontDescriptor.h"

#include <QFont>

namespace velloc {

struct VLIFontRegistryFontSet {
    VLIFontRegistryConfigurationIdentifier configurationIdentifier = VLIFontRegistryConfigurationIdentifier::make();
    QFont forecastSidebarMiniLabelFont;
    QFont forecastSidebarLabelFont;
    QFont noContentTitleFont;
    QFont noContentNoteFont;
    QFont perspectiveBarTitleFont;
    QFont perspectiveBarSubtitleFont;
    QFont noteFont;
    QFont actionFont;
    QFont actionGroupFont;
    QFont minorCollationGroupFont;
    QFont majorCollationGroupFont;
    QFont metadataFont;
    QFont inheritedMetadataFont;

    // The set of a base font descriptor, with a new identifier.
    static VLIFontRegistryFontSet makeFromContentBaseFontDescriptor(const TAFontDescriptor& descriptor);
    // The system (desktop) font of a size and weight.
    static QFont systemFont(double size, QFont::Weight weight);
};

} // namespace velloc
