#pragma once
// The row view of the content pane's outline: a separator line at the top of
// the row whose kind the content outline sets per row, extra spacing below
// the last row of a group that a lone selection leaves unselected, the
// content pane's selection colour and chevron disclosure images.
//
// Separator kinds: 0 no line; 1 a plain 1-pixel line, transparent (the
// default, also after reuse); 2 the top border of a project, 3 that of a
// collated group: the theme's ContentProjectTopBorderHeight high, in the
// outline separator colour, its right end inset by
// ContentProjectTopBorderEdgeInset, and by ContentSelectionDarkenedEdgeWidth
// more while the row is selected. Other values change nothing.

#include "App/ContentTableView/VLITableRowView.h"
#include "TesselAppKit/TAAppearance.h"

namespace velloc {

class BackgroundColorView;

class VLIContentTableRowView : public VLITableRowView {
    Q_OBJECT
public:
    enum SeparatorType : unsigned {
        NoSeparator = 0,
        PlainSeparator = 1,
        GroupTopBorder = 2,
        CollatedGroupTopBorder = 3,
    };

    explicit VLIContentTableRowView(QWidget* parent = nullptr);

    unsigned separatorType() const { return separatorType_; }
    void setSeparatorType(unsigned type);
    // Only left and right are used: the line's ends from the row's edges; the
    // right inset also trims the selection.
    TAEdgeInsets separatorInsets() const { return separatorInsets_; }
    void setSeparatorInsets(const TAEdgeInsets& insets);
    bool needsGroupBottomSpacing() const { return needsGroupBottomSpacing_; }
    void setNeedsGroupBottomSpacing(bool needs);
    // The line's colour for the current separator kind (invalid: none).
    QColor gridColor() const;
    // The separator line (a child named "top").
    BackgroundColorView* topGridLineView() const { return topLine_; }
    // Where the line lies now, in the row's coordinates.
    QRect topGridLineFrame() const;

    QColor primarySelectionColor() const override;
    // From the cell's frame: from ContentEdgePadding to the cell's right edge
    // less the right inset; less the group spacing when the row ends a group
    // and the next row is not selected.
    QRect emphasisRect() const override;
    // A chevron pointing down when expanded and right when collapsed, in the
    // disclosure triangle font's size, tinted; always one.
    QImage disclosureImageForModelObject(platform::KeyValueObservable* object, int expansionState,
                                         bool collapsible) override;
    // Cells keep their unselected colours on a selected row.
    bool interiorBackgroundIsEmphasized() const override { return false; }

    void setSelected(bool selected) override;
    void prepareForReuse() override;

    // The chevron images (also for tests): pointing down or right, `size` pixels.
    static QImage chevronImage(bool expanded, int size);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSeparator();

    unsigned separatorType_ = PlainSeparator;
    TAEdgeInsets separatorInsets_;
    bool needsGroupBottomSpacing_ = false;
    BackgroundColorView* topLine_ = nullptr;
};

} // namespace velloc
