#pragma once
// The sidebar's outline of a tab tree (Projects, Tags, Flagged, Review and
// custom perspectives), its controller and its row view.
//
// - VLISidebarOutlineView: the outline machinery's outline with the sidebar's
//   geometry: one row height for every row (the sidebar title font's line
//   plus the layout constants' padding, recomputed after a font change), a
//   top and bottom margin from the theme, the theme's disclosure button, and
//   a click in empty space that deselects (after the edit in a row commits)
//   unless the outline allows no empty selection.
// - VLISidebarOutlineViewController: the outline controller over the tab's
//   tree controller; it makes the sidebar cells, answers whether rows show
//   counters (never in the Flagged sidebar, never for a custom perspective),
//   indents rows by the appearance variant, tints cells and rows with the
//   perspective's colour and records a navigation step of the window on
//   every selection change.
// - VLISidebarTableRowView: the row view, its selection tinted with the
//   perspective's colour.
//
// Main thread only.

#include "App/ContentTableView/VLIOutlineView.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/ContentTableView/VLITableRowView.h"

#include <QColor>
#include <functional>

namespace velloc {

class DocumentWindowController;

// Appearance variants of the sidebar outline controller.
enum VLISidebarAppearanceVariant : int {
    VLISidebarAppearanceVariantTags = 0,
    VLISidebarAppearanceVariantDefault = 1,
    VLISidebarAppearanceVariantFixedIndentation = 2,
};

class VLISidebarOutlineView : public VLIOutlineView {
    Q_OBJECT
public:
    explicit VLISidebarOutlineView(QWidget* parent = nullptr);
    ~VLISidebarOutlineView() override;

    // The height of every sidebar row (process-wide, recomputed after a font change).
    static double sidebarDefaultRowHeight();
    static void invalidateDefaultRowHeight();
    double defaultRowHeight() const override { return sidebarDefaultRowHeight(); }
    double dropGutterHeight() const override;
    // The theme's top and bottom margins around the rows.
    static double topMargin();
    static double bottomMargin();
    // "Sidebar".
    QString accessibilityTitle() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class VLISidebarTableRowView : public VLITableRowView {
    Q_OBJECT
public:
    explicit VLISidebarTableRowView(QWidget* parent = nullptr);
    // Tints the selection; an invalid colour: the theme's selection colour.
    void setPerspectiveTintColor(const QColor& color);
    QColor perspectiveTintColor() const { return tintColor_; }
    QColor primarySelectionColor() const override;
    QString selectionBackgroundThemeKey() const override;
    QImage disclosureImageForModelObject(platform::KeyValueObservable* object, int expansionState,
                                         bool collapsible) override;

private:
    QColor tintColor_;
};

class VLISidebarOutlineViewController : public VLIOutlineViewController {
public:
    VLISidebarOutlineViewController();
    ~VLISidebarOutlineViewController() override;

    // Makes the sidebar outline (its cell classes registered) and takes it.
    VLISidebarOutlineView* makeOutlineView(QWidget* parent = nullptr);
    // The cell identifiers the sidebar registers, and the cell class of each.
    static QHash<QString, VLIOutlineViewViewClass> sidebarCellClasses();

    int sidebarAppearanceVariant() const { return sidebarAppearanceVariant_; }
    void setSidebarAppearanceVariant(int variant) { sidebarAppearanceVariant_ = variant; }
    bool usesTagsAppearanceVariant() const { return sidebarAppearanceVariant_ == VLISidebarAppearanceVariantTags; }

    // The perspective's colour, given to every cell's type image and every
    // row's selection (changing it reloads the rows, except during batch updates).
    QColor perspectiveTintColor() const { return tintColor_; }
    void setPerspectiveTintColor(const QColor& color);

    // The window whose navigation a selection change records (none: none).
    void setWindowController(DocumentWindowController* windowController) { windowController_ = windowController; }
    DocumentWindowController* windowController() const { return windowController_; }
    // Called after every selection change of the sidebar (tests, the tab).
    void setSelectionDidChangeHandler(std::function<void()> handler) { selectionDidChange_ = std::move(handler); }

    // The indentation of a row by the variant and its level.
    double indentationForLevel(int level) const;
    // The part of a row, from its top, in which a drop lands on the row itself.
    static std::pair<double, double> dropExtentForRowHeight(double height);

    // ---- VLIOutlineViewController ----
    unsigned statePushSource() const override { return 0; }
    const VLMTreeSettings* associatedPerspectiveSettings() const override { return nullptr; }
    bool isSidebarOutlineViewController() const override { return true; }
    bool isForCustomPerspective() const override;
    bool shouldAddInspectedObjects() const override;
    bool cellViewShouldDisplayChildCounts(TableCellView* cell) override;
    bool cellViewCancelOperationShouldSaveEdits(TableCellView* cell) override;
    // The row height follows the interface font size.
    void fontRegistryWillChange(VLIFontRegistry* registry) override;
    bool isResponsibleForReviewSessionSelectedProject() const;

    unsigned outlineViewDelegateOperations() const override;
    double outlineViewIndentationForItem(VLIOutlineView* outlineView, BKTreeNode* item) override;
    QSize outlineViewSizeForOutlineCellAtRow(VLIOutlineView* outlineView, int row) override;
    QRect outlineViewFrameOfOutlineCellAtRow(VLIOutlineView* outlineView, int row, const QRect& defaultFrame) override;
    QRect outlineViewFrameOfCellAtRow(VLIOutlineView* outlineView, int row, const QRect& defaultFrame) override;
    double outlineViewHeightOfRowByItem(platform::OutlineView* view, platform::OutlineItem item) override;
    platform::TableCellView* outlineViewViewForItem(platform::OutlineView* view, platform::OutlineItem item) override;
    void outlineViewDidAddRowView(platform::OutlineView* view, platform::TableRowView* rowView, int row) override;
    void outlineViewSelectionDidChange(platform::OutlineView* view) override;
    // "reorganizeRight:" and "indent:": a row may not go below a folder
    // that sits right above it.
    bool defaultValidateAction(const QString& action, const QSet<BKTreeNode*>& nodes) override;
    QString responderName() const override { return QStringLiteral("VLISidebarOutlineViewController"); }

    // The cells of the rows the outline has made (row order).
    std::vector<TableCellView*> madeCells() const;

private:
    int sidebarAppearanceVariant_ = VLISidebarAppearanceVariantDefault;
    QColor tintColor_;
    DocumentWindowController* windowController_ = nullptr;
    std::function<void()> selectionDidChange_;
};

} // namespace velloc
