#pragma once
// The spacings row cells, outlines, the sidebar and the forecast lay
// themselves out with, scaled with the content base font. They are measured
// from two fonts of a font set built from the base font (the action font and
// the metadata font), where away() rounds away from zero and round() to the
// nearest whole value, halves away from zero:
//
//   H  = away(height of the action font)      Aa = away(its ascent)
//   Hm = away(height of the metadata font)    Am = away(its ascent)
//   C (status circle) = away(H × 23/17) + 2   G = away(H × 12/17)
//   P = round(max((C − H)/2, 0))              T = P + 2
//   F = round(max((H − C)/2, 0)) + 2          M (metadata height) = Hm + 2
//
// (a font's height is its line box, ascent plus descent). One object per base
// font descriptor, made on the first lookup and kept for the process, so every
// cell asks the same object and a return to an earlier font costs nothing.
// They follow the coordinator's stored descriptor, which it stores before it
// announces a change: during the registry's will-change they are already the
// new font's.

#include "TesselAppKit/TAFontDescriptor.h"

namespace velloc {

class VLILayoutConstraintConstants {
public:
    // The constants of the shared coordinator's current base font.
    static const VLILayoutConstraintConstants* layoutConstraintsForPreferredContentBaseFontSize();
    static const VLILayoutConstraintConstants* constantsForContentBaseFont();
    // The constants of a base font descriptor (cached like the others).
    static const VLILayoutConstraintConstants* constantsForContentBaseFontDescriptor(const TAFontDescriptor& descriptor);
    // Constants from measurements already rounded (not cached).
    struct Measurements {
        double H = 0;
        double Aa = 0;
        double Hm = 0;
        double Am = 0;
    };
    static VLILayoutConstraintConstants fromMeasurements(const Measurements& measurements);

    static double textFieldHighlightCornerRadius() { return 4; }
    static double textFieldHighlightPadding() { return 3; }
    static double intercolumnSpacing() { return 8; }

    double bottomPaddingForActionCells() const { return bottomPaddingForActionCells_; }
    double bottomPaddingForColumnarActionCells() const { return bottomPaddingForColumnarActionCells_; }
    double bottomPaddingForFolderCells() const { return bottomPaddingForFolderCells_; }
    double bottomPaddingForForecastDaySectionCells() const { return bottomPaddingForForecastDaySectionCells_; }
    double bottomPaddingForProjectCells() const { return bottomPaddingForProjectCells_; }
    double bottomPaddingForTagCells() const { return bottomPaddingForTagCells_; }
    double columnStatusCircleLeadingInset() const { return columnStatusCircleLeadingInset_; }
    double extraPaddingBelowNoteForActionCells() const { return extraPaddingBelowNoteForActionCells_; }
    double extraPaddingBelowNoteForColumnarActionCells() const { return extraPaddingBelowNoteForColumnarActionCells_; }
    double extraPaddingBelowNoteForProjectCells() const { return extraPaddingBelowNoteForProjectCells_; }
    double extraPaddingBelowGroup() const { return extraPaddingBelowGroup_; }
    double forecastSidebarDateLabelVerticalOffset() const { return forecastSidebarDateLabelVerticalOffset_; }
    double forecastSidebarDayBadgeVerticalOffset() const { return forecastSidebarDayBadgeVerticalOffset_; }
    double heightForMetadata() const { return heightForMetadata_; }
    double interFieldHorizontalSpacingForMetadata() const { return interFieldHorizontalSpacingForMetadata_; }
    double interFieldVerticalSpacingForMetadata() const { return interFieldVerticalSpacingForMetadata_; }
    double noteIconExtraHorizontalClickAreaPadding() const { return noteIconExtraHorizontalClickAreaPadding_; }
    double outlineIndentSpacing() const { return outlineIndentSpacing_; }
    double sidebarRowVerticalPadding() const { return sidebarRowVerticalPadding_; }
    double sidebarTypeSymbolWidth() const { return sidebarTypeSymbolWidth_; }
    double statusCircleHeight() const { return statusCircleHeight_; }
    double columnsStatusCircleTopPadding() const { return columnsStatusCircleTopPadding_; }
    double fluidStatusCircleTopPadding() const { return fluidStatusCircleTopPadding_; }
    double verticalOffsetForButtonFieldsInMetadataColumnsView() const { return verticalOffsetForButtonFieldsInMetadataColumnsView_; }
    double verticalOffsetForTagCollectionViewInMetadataColumnsView() const { return verticalOffsetForTagCollectionViewInMetadataColumnsView_; }
    double verticalOffsetForTextFieldsInMetadataColumnsView() const { return verticalOffsetForTextFieldsInMetadataColumnsView_; }
    double verticalSpaceAboveMetadataColumnsViewForActionCells() const { return verticalSpaceAboveMetadataColumnsViewForActionCells_; }
    double verticalSpaceAboveMetadataColumnsViewForProjectCells() const { return verticalSpaceAboveMetadataColumnsViewForProjectCells_; }
    double verticalSpaceAboveGenericTitleField() const { return verticalSpaceAboveGenericTitleField_; }
    double verticalSpaceAboveTitleFieldForColumnsActionCells() const { return verticalSpaceAboveTitleFieldForColumnsActionCells_; }
    double verticalSpaceAboveTitleFieldForFluidActionCells() const { return verticalSpaceAboveTitleFieldForFluidActionCells_; }
    double verticalSpaceAboveTitleFieldForForecastDaySectionCells() const { return verticalSpaceAboveTitleFieldForForecastDaySectionCells_; }
    double verticalSpaceAboveTitleFieldForColumnsProjectCells() const { return verticalSpaceAboveTitleFieldForColumnsProjectCells_; }
    double verticalSpaceAboveTitleFieldForFluidProjectCells() const { return verticalSpaceAboveTitleFieldForFluidProjectCells_; }
    double verticalSpaceAboveTitleFieldForTagCells() const { return verticalSpaceAboveTitleFieldForTagCells_; }
    double verticalSpaceBelowGenericTitleField() const { return verticalSpaceBelowGenericTitleField_; }
    double verticalSpaceBetweenMetadataRowAndNoteViewForFluidActionCells() const { return verticalSpaceBetweenMetadataRowAndNoteViewForFluidActionCells_; }
    double verticalSpaceBetweenMetadataRowAndNoteViewForFluidProjectCells() const { return verticalSpaceBetweenMetadataRowAndNoteViewForFluidProjectCells_; }
    double verticalSpaceBetweenTitleAndMetadataRowForActionCells() const { return verticalSpaceBetweenTitleAndMetadataRowForActionCells_; }
    double verticalSpaceBetweenTitleAndMetadataRowForProjectCells() const { return verticalSpaceBetweenTitleAndMetadataRowForProjectCells_; }
    double verticalSpaceBetweenTitleAndMetadataRowForTagCells() const { return verticalSpaceBetweenTitleAndMetadataRowForTagCells_; }
    double verticalSpaceBetweenTitleAndNoteViewForCellWithNoMetadataRowForProjectCells() const { return verticalSpaceBetweenTitleAndNoteViewForCellWithNoMetadataRowForProjectCells_; }
    double verticalSpaceBetweenTitleFieldAndNoteViewForColumnarActionCells() const { return verticalSpaceBetweenTitleFieldAndNoteViewForColumnarActionCells_; }
    double widthScalingRatioForMetadataColumns() const { return widthScalingRatioForMetadataColumns_; }

private:
    VLILayoutConstraintConstants() = default;

    double bottomPaddingForActionCells_ = 0;
    double bottomPaddingForColumnarActionCells_ = 0;
    double bottomPaddingForFolderCells_ = 0;
    double bottomPaddingForForecastDaySectionCells_ = 0;
    double bottomPaddingForProjectCells_ = 0;
    double bottomPaddingForTagCells_ = 0;
    double columnStatusCircleLeadingInset_ = 0;
    double extraPaddingBelowNoteForActionCells_ = 0;
    double extraPaddingBelowNoteForColumnarActionCells_ = 0;
    double extraPaddingBelowNoteForProjectCells_ = 0;
    double extraPaddingBelowGroup_ = 0;
    double forecastSidebarDateLabelVerticalOffset_ = 0;
    double forecastSidebarDayBadgeVerticalOffset_ = 0;
    double heightForMetadata_ = 0;
    double interFieldHorizontalSpacingForMetadata_ = 0;
    double interFieldVerticalSpacingForMetadata_ = 0;
    double noteIconExtraHorizontalClickAreaPadding_ = 0;
    double outlineIndentSpacing_ = 0;
    double sidebarRowVerticalPadding_ = 0;
    double sidebarTypeSymbolWidth_ = 0;
    double statusCircleHeight_ = 0;
    double columnsStatusCircleTopPadding_ = 0;
    double fluidStatusCircleTopPadding_ = 0;
    double verticalOffsetForButtonFieldsInMetadataColumnsView_ = 0;
    double verticalOffsetForTagCollectionViewInMetadataColumnsView_ = 0;
    double verticalOffsetForTextFieldsInMetadataColumnsView_ = 0;
    double verticalSpaceAboveMetadataColumnsViewForActionCells_ = 0;
    double verticalSpaceAboveMetadataColumnsViewForProjectCells_ = 0;
    double verticalSpaceAboveGenericTitleField_ = 0;
    double verticalSpaceAboveTitleFieldForColumnsActionCells_ = 0;
    double verticalSpaceAboveTitleFieldForFluidActionCells_ = 0;
    double verticalSpaceAboveTitleFieldForForecastDaySectionCells_ = 0;
    double verticalSpaceAboveTitleFieldForColumnsProjectCells_ = 0;
    double verticalSpaceAboveTitleFieldForFluidProjectCells_ = 0;
    double verticalSpaceAboveTitleFieldForTagCells_ = 0;
    double verticalSpaceBelowGenericTitleField_ = 0;
    double verticalSpaceBetweenMetadataRowAndNoteViewForFluidActionCells_ = 0;
    double verticalSpaceBetweenMetadataRowAndNoteViewForFluidProjectCells_ = 0;
    double verticalSpaceBetweenTitleAndMetadataRowForActionCells_ = 0;
    double verticalSpaceBetweenTitleAndMetadataRowForProjectCells_ = 0;
    double verticalSpaceBetweenTitleAndMetadataRowForTagCells_ = 0;
    double verticalSpaceBetweenTitleAndNoteViewForCellWithNoMetadataRowForProjectCells_ = 0;
    double verticalSpaceBetweenTitleFieldAndNoteViewForColumnarActionCells_ = 0;
    double widthScalingRatioForMetadataColumns_ = 0;
};

} // namespace velloc
