/*
 * Computes row and sidebar spacings from the measured heights and ascents of two fonts, and caches
 * one result per base font descriptor. A lookup without a descriptor takes the shared
 * coordinator's last posted one and goes on to the cached lookup. On a miss that lookup builds a
 * font set, measures it, rounds the measurements and hands them to the arithmetic, which touches
 * no font or shared state.
 */
#include "App/Theme/VLILayoutConstraintConstants.h"

#include "App/Theme/VLIFontRegistryFontSet.h"
#include "App/Theme/VLIThemeCoordinator.h"

#include <QFontMetricsF>
#include <QHash>
#include <cmath>
#include <memory>

namespace velloc {

namespace {

double away(double x) { return x < 0 ? std::floor(x) : std::ceil(x); }
double nearest(double x) { return std::round(x); }

// Entries are added and not removed, and each object sits behind a shared_ptr, so the raw pointers
// handed out stay valid when the hash grows and moves its entries.
QHash<TAFontDescriptor, std::shared_ptr<const VLILayoutConstraintConstants>>& cache()
{
    static QHash<TAFontDescriptor, std::shared_ptr<const VLILayoutConstraintConstants>> constants;
    return constants;
}

} // namespace

VLILayoutConstraintConstants VLILayoutConstraintConstants::fromMeasurements(const Measurements& m)
{
    const double H = m.H;
    const double Aa = m.Aa;
    const double Am = m.Am;
    // Multiplied before dividing, so that at H = 17 the quotient is exactly 23 and away() does not
    // push it to 24. H = 17 then gives C = 25, G = 12, P = 4 and T = 6; H = 20 gives C = 30, G =
    // 15, P = 5 and T = 7.
    const double C = away(H * 23 / 17) + 2;
    const double G = away(H * 12 / 17);
    const double P = nearest(std::max((C - H) * 0.5, 0.0));
    const double T = P + 2;
    // The mirror of P, for a circle smaller than the title line. For an H of zero or more C is the
    // larger, so the max yields 0 and F is 2.
    const double F = nearest(std::max((H - C) * 0.5, 0.0)) + 2;
    const double M = m.Hm + 2;
    VLILayoutConstraintConstants constants;
    VLILayoutConstraintConstants* c = &constants;
    c->bottomPaddingForActionCells_ = P;
    c->bottomPaddingForColumnarActionCells_ = 0;
    c->bottomPaddingForFolderCells_ = P;
    c->bottomPaddingForForecastDaySectionCells_ = P;
    c->bottomPaddingForProjectCells_ = P;
    c->bottomPaddingForTagCells_ = P;
    c->columnStatusCircleLeadingInset_ = 0;
    c->extraPaddingBelowNoteForActionCells_ = 0;
    c->extraPaddingBelowNoteForColumnarActionCells_ = P;
    c->extraPaddingBelowNoteForProjectCells_ = 0;
    c->extraPaddingBelowGroup_ = G;
    c->forecastSidebarDateLabelVerticalOffset_ = 1;
    c->forecastSidebarDayBadgeVerticalOffset_ = -1;
    c->heightForMetadata_ = M;
    // Truncated to whole values: M = 16 gives 8 across and 2 down, M = 15 gives 7 and 1.
    c->interFieldHorizontalSpacingForMetadata_ = std::trunc(M * 0.5);
    c->interFieldVerticalSpacingForMetadata_ = std::trunc(M * 0.125);
    c->noteIconExtraHorizontalClickAreaPadding_ = 6;
    c->outlineIndentSpacing_ = C + 2;
    c->sidebarRowVerticalPadding_ = 2;
    c->sidebarTypeSymbolWidth_ = H;
    c->statusCircleHeight_ = C;
    c->columnsStatusCircleTopPadding_ = 0;
    c->fluidStatusCircleTopPadding_ = F;
    c->verticalOffsetForButtonFieldsInMetadataColumnsView_ = 0;
    c->verticalOffsetForTagCollectionViewInMetadataColumnsView_ = 0;
    // The distance between the two fonts' baselines when their line boxes share a top edge:
    // ascents of 14 and 11 give an offset of 3.
    c->verticalOffsetForTextFieldsInMetadataColumnsView_ = Aa - Am;
    c->verticalSpaceAboveMetadataColumnsViewForActionCells_ = T - 1;
    c->verticalSpaceAboveMetadataColumnsViewForProjectCells_ = T - 1;
    c->verticalSpaceAboveGenericTitleField_ = T;
    c->verticalSpaceAboveTitleFieldForColumnsActionCells_ = T - 1;
    c->verticalSpaceAboveTitleFieldForFluidActionCells_ = T + 1;
    c->verticalSpaceAboveTitleFieldForForecastDaySectionCells_ = T;
    c->verticalSpaceAboveTitleFieldForColumnsProjectCells_ = T - 1;
    c->verticalSpaceAboveTitleFieldForFluidProjectCells_ = T + 1;
    c->verticalSpaceAboveTitleFieldForTagCells_ = T;
    c->verticalSpaceBelowGenericTitleField_ = 0;
    c->verticalSpaceBetweenMetadataRowAndNoteViewForFluidActionCells_ = 2;
    c->verticalSpaceBetweenMetadataRowAndNoteViewForFluidProjectCells_ = 2;
    c->verticalSpaceBetweenTitleAndMetadataRowForActionCells_ = 2;
    c->verticalSpaceBetweenTitleAndMetadataRowForProjectCells_ = 2;
    c->verticalSpaceBetweenTitleAndMetadataRowForTagCells_ = 2;
    c->verticalSpaceBetweenTitleAndNoteViewForCellWithNoMetadataRowForProjectCells_ = 6;
    c->verticalSpaceBetweenTitleFieldAndNoteViewForColumnarActionCells_ = 6;
    // The one value left unrounded: 1 at H = 17, about 1.18 at H = 20.
    c->widthScalingRatioForMetadataColumns_ = H / 17.0;
    return constants;
}

const VLILayoutConstraintConstants* VLILayoutConstraintConstants::constantsForContentBaseFontDescriptor(const TAFontDescriptor& descriptor)
{
    auto& constants = cache();
    // The key is the descriptor as it was passed in, even when its face is not installed and the
    // system font was measured in its place.
    if (const auto it = constants.constFind(descriptor); it != constants.constEnd())
        return it->get();
    // A fresh set, independent of the registry's active one.
    const VLIFontRegistryFontSet set = VLIFontRegistryFontSet::makeFromContentBaseFontDescriptor(descriptor);
    const QFontMetricsF action(set.actionFont);
    const QFontMetricsF metadata(set.metadataFont);
    // The order follows the struct's fields: H, Aa, Hm, Am.
    const Measurements measurements{away(action.height()), away(action.ascent()), away(metadata.height()), away(metadata.ascent())};
    // The default constructor is private, so make_shared builds the object from the returned value
    // through the implicit copy or move constructor.
    auto made = std::make_shared<const VLILayoutConstraintConstants>(fromMeasurements(measurements));
    constants.insert(descriptor, made);
    return made.get();
}

const VLILayoutConstraintConstants* VLILayoutConstraintConstants::constantsForContentBaseFont()
{
    // The descriptor is read on each call. A pointer kept across a font change stays valid but
    // still describes the earlier font.
    return constantsForContentBaseFontDescriptor(VLIThemeCoordinator::sharedCoordinator()->lastPostedContentBaseFontDescriptor());
}

const VLILayoutConstraintConstants* VLILayoutConstraintConstants::layoutConstraintsForPreferredContentBaseFontSize()
{
    return constantsForContentBaseFont();
}

} // namespace velloc
