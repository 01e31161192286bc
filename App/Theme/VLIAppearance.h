/*
 * Gives each application metric a typed accessor that looks its value up by key at every call
 * through the readers of TAAppearance; the class stores no metric itself. The key literal ties the
 * accessor to its entry in declaredMetrics() and to the property list. Callers start at
 * appearance(), while subclasses enter through the protected constructor that carries their class
 * names.
 */
#pragma once
// The application's own metrics (row heights, paddings, inspector and sidebar
// widths, drop-indicator sizes), one read-only property per key of the same
// name in VLIAppearance.plist of the default theme; the themed appearance
// inherits them. Views read them from the shared instance (appearance()), or
// other key paths with the typed readers of TAAppearance.
//
// The built-in themes are resources of the application: ":/Themes/<name>/",
// the default theme in ":/Themes/Default/" (Resources/Themes/ in the sources).

#include "TesselAppKit/TAAppearance.h"

#include <QSizeF>

namespace velloc {

// A new metric needs an accessor here and an entry of the same key and type in declaredMetrics().
// The compiler does not compare the strings, so a misspelt key in either place still builds.
class VLIAppearance : public TAAppearance {
public:
    // Static, so not virtual: a subclass that declares its own appearance() hides this one, and
    // VLIAppearance::appearance() asks for the instance of this class, not of a themed subclass.
    static VLIAppearance* appearance();

    // The folder of the built-in themes, and of the default one.
    static QString builtInThemesDirectory() { return QStringLiteral(":/Themes"); }
    // Gives ":/Themes/Default" with no slash at the end, so a file name added to it needs its own.
    static QString defaultThemeDirectory() { return builtInThemesDirectory() + QStringLiteral("/Default"); }

    // The declared metrics.
    double ContentSelectionDarkenedEdgeWidth() const { return CGFloatForKeyPath(QStringLiteral("ContentSelectionDarkenedEdgeWidth")); }
    double SidebarSelectionCornerRadius() const { return CGFloatForKeyPath(QStringLiteral("SidebarSelectionCornerRadius")); }
    double VLIContentConditionalAccessoryViewAnimationDelay() const { return CGFloatForKeyPath(QStringLiteral("VLIContentConditionalAccessoryViewAnimationDelay")); }
    // ThemedConditionalDisplayColors reads this one through the themed appearance and returns it
    // as its own animation duration.
    double VLIContentConditionalAccessoryViewAnimationDuration() const { return CGFloatForKeyPath(QStringLiteral("VLIContentConditionalAccessoryViewAnimationDuration")); }
    double VLIContentDropIndicatorCornerRadius() const { return CGFloatForKeyPath(QStringLiteral("VLIContentDropIndicatorCornerRadius")); }
    double VLIContentDropIndicatorMarkerHeight() const { return CGFloatForKeyPath(QStringLiteral("VLIContentDropIndicatorMarkerHeight")); }
    double VLIContentDropIndicatorThickness() const { return CGFloatForKeyPath(QStringLiteral("VLIContentDropIndicatorThickness")); }
    double VLIContentTopLevelDragLeftIndentSpacing() const { return CGFloatForKeyPath(QStringLiteral("VLIContentTopLevelDragLeftIndentSpacing")); }
    // Four amounts under one key, one for each edge, hence the edge-insets reader and the declared
    // type EdgeInsets.
    TAEdgeInsets ContentOutlineContentInsets() const { return edgeInsetsForKeyPath(QStringLiteral("ContentOutlineContentInsets")); }
    double ContentDefaultRowHeight() const { return CGFloatForKeyPath(QStringLiteral("ContentDefaultRowHeight")); }
    double ContentDropGutterHeight() const { return CGFloatForKeyPath(QStringLiteral("ContentDropGutterHeight")); }
    double ContentEdgePadding() const { return CGFloatForKeyPath(QStringLiteral("ContentEdgePadding")); }
    double ContentLeftEdgePadding() const { return CGFloatForKeyPath(QStringLiteral("ContentLeftEdgePadding")); }
    double QuickEntryLeftEdgePadding() const { return CGFloatForKeyPath(QStringLiteral("QuickEntryLeftEdgePadding")); }
    double InboxColumnarContentLeftEdgePadding() const { return CGFloatForKeyPath(QStringLiteral("InboxColumnarContentLeftEdgePadding")); }
    double IntercolumnSpacing() const { return CGFloatForKeyPath(QStringLiteral("IntercolumnSpacing")); }
    double WidthInsetForGenericTitleField() const { return CGFloatForKeyPath(QStringLiteral("WidthInsetForGenericTitleField")); }
    double SidebarDropGutterHeight() const { return CGFloatForKeyPath(QStringLiteral("SidebarDropGutterHeight")); }
    double SidebarTableViewTopMargin() const { return CGFloatForKeyPath(QStringLiteral("SidebarTableViewTopMargin")); }
    double SidebarTableViewBottomMargin() const { return CGFloatForKeyPath(QStringLiteral("SidebarTableViewBottomMargin")); }
    double SidebarEmphasisRectInset() const { return CGFloatForKeyPath(QStringLiteral("SidebarEmphasisRectInset")); }
    // A width and a height under one key; the key is declared as Size, so it goes with
    // sizeForKeyPath and not with the number reader.
    QSizeF SidebarDisclosureButtonSize() const { return sizeForKeyPath(QStringLiteral("SidebarDisclosureButtonSize")); }
    double ContentProjectTopBorderEdgeInset() const { return CGFloatForKeyPath(QStringLiteral("ContentProjectTopBorderEdgeInset")); }
    double ContentProjectTopBorderHeight() const { return CGFloatForKeyPath(QStringLiteral("ContentProjectTopBorderHeight")); }
    double DefaultTextFieldMinimumEditingWidth() const { return CGFloatForKeyPath(QStringLiteral("DefaultTextFieldMinimumEditingWidth")); }
    double VLIContentDetailFieldEditingWidth() const { return CGFloatForKeyPath(QStringLiteral("VLIContentDetailFieldEditingWidth")); }
    double VLIContentDetailFieldMinimumTruncatedWidth() const { return CGFloatForKeyPath(QStringLiteral("VLIContentDetailFieldMinimumTruncatedWidth")); }
    double InspectorSidebarWidth() const { return CGFloatForKeyPath(QStringLiteral("InspectorSidebarWidth")); }
    double InspectorHeaderContentHeight() const { return CGFloatForKeyPath(QStringLiteral("InspectorHeaderContentHeight")); }
    double InspectorHeaderSeparatorTopPadding() const { return CGFloatForKeyPath(QStringLiteral("InspectorHeaderSeparatorTopPadding")); }
    double InspectorSnoozeButtonCornerRounding() const { return CGFloatForKeyPath(QStringLiteral("InspectorSnoozeButtonCornerRounding")); }
    // In spite of its name this is a size, not edge insets: the key is declared as Size and yields
    // two amounts, not four.
    QSizeF InspectorNoteTextInset() const { return sizeForKeyPath(QStringLiteral("InspectorNoteTextInset")); }
    QSizeF VLIContentDisclosureButtonSize() const { return sizeForKeyPath(QStringLiteral("VLIContentDisclosureButtonSize")); }
    double CredentialsPromptWidth() const { return CGFloatForKeyPath(QStringLiteral("CredentialsPromptWidth")); }

    // Public and static, so the keys and their types can be listed without an appearance object;
    // the constructor passes the same list to the base.
    static const QList<TAAppearanceKeyDeclaration>& declaredMetrics();

protected:
    // The constructors are protected, and the friendship opens them to the base class. Friendship
    // is not inherited, so a subclass with protected constructors has to repeat it, as
    // VLIDefaultThemedAppearance does.
    friend class TAAppearance;
    // Starts the chain of names empty, so a plain VLIAppearance hands the base just its own name.
    VLIAppearance() : VLIAppearance(QStringList()) {}
    // For subclasses: their class names, the most derived first.
    explicit VLIAppearance(QStringList subclassNames);
    // Subclasses inherit this folder unless they override it; VLIDefaultThemedAppearance does not,
    // so it shares the default theme's folder.
    QString defaultDirectory() const override { return defaultThemeDirectory(); }
};

} // namespace velloc
