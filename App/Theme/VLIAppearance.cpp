/*
 * Sets up the metric side of the appearance: a table pairs each metric key with its value type,
 * and the constructor hands that table to the TAAppearance base under this class's name. The
 * accessors in the header then read the same keys through the base's typed readers. Construction
 * passes a list of class names from subclass to base, each level adding its own, so the base
 * receives the whole chain.
 */
#include "App/Theme/VLIAppearance.h"

namespace velloc {

// The list is built on the first call and lives until exit, so callers may keep the reference. An
// entry needs the same key spelling as its accessor and the type that accessor reads:
// ContentOutlineContentInsets is EdgeInsets because it is read with edgeInsetsForKeyPath,
// SidebarDisclosureButtonSize is Size because it is read with sizeForKeyPath.
const QList<TAAppearanceKeyDeclaration>& VLIAppearance::declaredMetrics()
{
    static const QList<TAAppearanceKeyDeclaration> declarations = {
        {QStringLiteral("ContentSelectionDarkenedEdgeWidth"), TAAppearanceValueType::Number},
        {QStringLiteral("SidebarSelectionCornerRadius"), TAAppearanceValueType::Number},
        {QStringLiteral("VLIContentConditionalAccessoryViewAnimationDelay"), TAAppearanceValueType::Number},
        {QStringLiteral("VLIContentConditionalAccessoryViewAnimationDuration"), TAAppearanceValueType::Number},
        {QStringLiteral("VLIContentDropIndicatorCornerRadius"), TAAppearanceValueType::Number},
        {QStringLiteral("VLIContentDropIndicatorMarkerHeight"), TAAppearanceValueType::Number},
        {QStringLiteral("VLIContentDropIndicatorThickness"), TAAppearanceValueType::Number},
        {QStringLiteral("VLIContentTopLevelDragLeftIndentSpacing"), TAAppearanceValueType::Number},
        {QStringLiteral("ContentOutlineContentInsets"), TAAppearanceValueType::EdgeInsets},
        {QStringLiteral("ContentDefaultRowHeight"), TAAppearanceValueType::Number},
        {QStringLiteral("ContentDropGutterHeight"), TAAppearanceValueType::Number},
        {QStringLiteral("ContentEdgePadding"), TAAppearanceValueType::Number},
        {QStringLiteral("ContentLeftEdgePadding"), TAAppearanceValueType::Number},
        {QStringLiteral("QuickEntryLeftEdgePadding"), TAAppearanceValueType::Number},
        {QStringLiteral("InboxColumnarContentLeftEdgePadding"), TAAppearanceValueType::Number},
        {QStringLiteral("IntercolumnSpacing"), TAAppearanceValueType::Number},
        {QStringLiteral("WidthInsetForGenericTitleField"), TAAppearanceValueType::Number},
        {QStringLiteral("SidebarDropGutterHeight"), TAAppearanceValueType::Number},
        {QStringLiteral("SidebarTableViewTopMargin"), TAAppearanceValueType::Number},
        {QStringLiteral("SidebarTableViewBottomMargin"), TAAppearanceValueType::Number},
        {QStringLiteral("SidebarEmphasisRectInset"), TAAppearanceValueType::Number},
        {QStringLiteral("SidebarDisclosureButtonSize"), TAAppearanceValueType::Size},
        {QStringLiteral("ContentProjectTopBorderEdgeInset"), TAAppearanceValueType::Number},
        {QStringLiteral("ContentProjectTopBorderHeight"), TAAppearanceValueType::Number},
        {QStringLiteral("DefaultTextFieldMinimumEditingWidth"), TAAppearanceValueType::Number},
        {QStringLiteral("VLIContentDetailFieldEditingWidth"), TAAppearanceValueType::Number},
        {QStringLiteral("VLIContentDetailFieldMinimumTruncatedWidth"), TAAppearanceValueType::Number},
        {QStringLiteral("InspectorSidebarWidth"), TAAppearanceValueType::Number},
        {QStringLiteral("InspectorHeaderContentHeight"), TAAppearanceValueType::Number},
        {QStringLiteral("InspectorHeaderSeparatorTopPadding"), TAAppearanceValueType::Number},
        {QStringLiteral("InspectorSnoozeButtonCornerRounding"), TAAppearanceValueType::Number},
        {QStringLiteral("InspectorNoteTextInset"), TAAppearanceValueType::Size},
        {QStringLiteral("VLIContentDisclosureButtonSize"), TAAppearanceValueType::Size},
        {QStringLiteral("CredentialsPromptWidth"), TAAppearanceValueType::Number},
    };
    return declarations;
}

// Appending keeps the most derived name first: VLIDefaultThemedAppearance passes a list ending in
// its own name, and VLIAppearance comes after it. The parameter is a copy, so the caller's list
// stays as it was.
VLIAppearance::VLIAppearance(QStringList subclassNames) : TAAppearance(subclassNames << QStringLiteral("VLIAppearance"))
{
    // Runs for subclasses too; the class name is fixed, so these metrics are declared under
    // VLIAppearance whichever subclass is being built.
    declareProperties(QStringLiteral("VLIAppearance"), declaredMetrics());
}

VLIAppearance* VLIAppearance::appearance() { return appearanceForClass<VLIAppearance>(); }

} // namespace velloc
