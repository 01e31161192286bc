// The metadata columns view of a columnar row: columns placed from the right
// edge leftwards, the first that does not fit squeezed down to its minimum
// (column 1 to the strip's left edge, the others to the ellipsis' width from
// it), else elided with every column to its left and the ellipsis shown in
// their place; the elided flags the columns' display styles follow; the
// subviews brought in line with the delegate; and no columns at all without
// widths, so a reused row never shows the previous row's columns.
#include "App/ContentTableView/VLIAccessoryButton.h"
#include "App/ContentTableView/VLIMetadataColumnsView.h"
#include "App/Theme/VLIAppearance.h"
#include "App/Theme/VLILayoutConstraintConstants.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace velloc {
namespace {

// An ellipsis of a known width, so the arithmetic can be checked by hand.
class FixedIndicator : public VLIElidedColumnsIndicatorView {
public:
    explicit FixedIndicator(double width)
        : width_(width)
    {
    }
    QSizeF intrinsicSize() const override { return {width_, 14}; }

private:
    double width_;
};

class ColumnsDelegate : public VLIMetadataColumnsViewDelegate {
public:
    QList<QWidget*> columnViews() override { return views; }
    QVariantList columnWidths() override { return widths; }
    QVariantList minimumColumnWidths() override { return minimums; }
    bool highlightUsingTextSizeForColumnAtIndex(int index) override { return index == highlightIndex; }
    QList<QWidget*> views;
    QVariantList widths;
    QVariantList minimums;
    int highlightIndex = -1;
};

double spacing() { return VLIAppearance::appearance()->IntercolumnSpacing(); }

class MetadataColumnsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setElidedColumnsIndicatorView(new FixedIndicator(12));
        view.setDelegate(&delegate);
    }
    void makeColumns(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* button = new VLIAccessoryButton;
            button->setObjectName(QStringLiteral("column%1").arg(i + 1));
            delegate.views.append(button);
        }
    }
    void layout(double width)
    {
        view.resize(int(width), 20);
        view.layoutColumns();
    }
    // The slot a column takes, [left, right), or none when it is hidden.
    std::optional<std::pair<int, int>> slot(int column) const
    {
        QWidget* button = delegate.views.at(column - 1);
        if (button->isHidden())
            return std::nullopt;
        const int S = int(spacing());
        return std::pair{button->x() - S, button->x() + button->width()};
    }
    bool elided(int column) const
    {
        return VLIMetadataColumnsView::elidedVariableForView(delegate.views.at(column - 1))->value();
    }

    ColumnsDelegate delegate;
    VLIMetadataColumnsView view;
};

using ColumnSlot = std::optional<std::pair<int, int>>;

struct LayoutCase {
    const char* name;
    QVariantList widths;   // title first
    QVariantList minimums; // title first
    double viewWidth;
    std::vector<ColumnSlot> columnSlots; // per column
    std::optional<std::pair<int, int>> indicator;
    bool squished = false;
};

TEST_F(MetadataColumnsViewTest, PlacesSqueezesAndElidesColumnsFromTheRight)
{
    makeColumns(3);
    const std::vector<LayoutCase> cases = {
        // The worked example: 80 + 60 + 100 in 230 points, ellipsis 12 wide.
        {"first column squeezed to the left edge", {200, 80, 60, 100}, {0, 70, 40, 40}, 230,
         {std::pair{0, 70}, std::pair{70, 130}, std::pair{130, 230}}, std::nullopt},
        {"first column's minimum above the squeeze: elided", {200, 80, 60, 100}, {0, 71, 40, 40}, 230,
         {std::nullopt, std::pair{70, 130}, std::pair{130, 230}}, std::pair{58, 70}},
        {"everything fits", {200, 80, 60, 100}, {0, 70, 40, 40}, 300,
         {std::pair{60, 140}, std::pair{140, 200}, std::pair{200, 300}}, std::nullopt},
        // Column 2 may only be squeezed down to the ellipsis' width from the edge.
        {"middle column squeezed, keeping room for the ellipsis", {200, 80, 60, 100}, {0, 70, 30, 40}, 150,
         {std::nullopt, std::pair{12, 50}, std::pair{50, 150}}, std::pair{0, 12}},
        {"middle column's minimum too large: it and the first are elided", {200, 80, 60, 100}, {0, 70, 45, 40}, 150,
         {std::nullopt, std::nullopt, std::pair{50, 150}}, std::pair{38, 50}},
        // Once a column is elided, a narrower one to its left is hidden too.
        {"a column left of an elided one is hidden even if it would fit", {200, 5, 60, 100}, {0, 5, 60, 40}, 150,
         {std::nullopt, std::nullopt, std::pair{50, 150}}, std::pair{38, 50}, true},
        // A squeeze narrower than the ellipsis elides even under a small minimum.
        {"squeeze below the ellipsis width elides", {200, 80, 60, 100}, {0, 1, 1, 1}, 122,
         {std::nullopt, std::nullopt, std::pair{22, 122}}, std::pair{10, 22}},
        {"fractional widths are floored", {200, 80.9, 60.7, 100.5}, {0, 70, 40, 40}, 300,
         {std::pair{60, 140}, std::pair{140, 200}, std::pair{200, 300}}, std::nullopt},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.widths = c.widths;
        delegate.minimums = c.minimums;
        layout(c.viewWidth);
        for (int column = 1; column <= 3; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(slot(column), c.columnSlots[std::size_t(column - 1)]);
            EXPECT_EQ(elided(column), !c.columnSlots[std::size_t(column - 1)].has_value());
        }
        VLIElidedColumnsIndicatorView* indicator = view.elidedColumnsIndicatorView();
        if (c.indicator) {
            ASSERT_FALSE(indicator->isHidden());
            EXPECT_EQ(indicator->x(), c.indicator->first);
            EXPECT_EQ(indicator->x() + indicator->width(), c.indicator->second);
        } else {
            EXPECT_TRUE(indicator->isHidden());
        }
        EXPECT_EQ(indicator->isSquished(), c.squished);
    }
}

TEST_F(MetadataColumnsViewTest, ColumnsTakeTheHeightAndOffsetOfTheirKind)
{
    makeColumns(1);
    delegate.widths = {100, 40};
    delegate.minimums = {0, 40};
    layout(100);
    const VLILayoutConstraintConstants* c = VLILayoutConstraintConstants::layoutConstraintsForPreferredContentBaseFontSize();
    QWidget* button = delegate.views.first();
    EXPECT_EQ(button->y(), int(c->verticalOffsetForButtonFieldsInMetadataColumnsView()));
    EXPECT_EQ(button->height(), int(std::ceil(c->heightForMetadata())));
}

TEST_F(MetadataColumnsViewTest, WithoutWidthsEveryColumnIsHidden)
{
    makeColumns(2);
    delegate.widths = {200, 50, 50};
    delegate.minimums = {0, 50, 50};
    layout(200);
    ASSERT_FALSE(delegate.views.at(0)->isHidden());
    ASSERT_FALSE(delegate.views.at(1)->isHidden());

    // The row is reused before it knows its new layout: nothing of the
    // previous row may stay visible.
    delegate.widths.clear();
    delegate.minimums.clear();
    view.layoutColumns();
    EXPECT_TRUE(delegate.views.at(0)->isHidden());
    EXPECT_TRUE(delegate.views.at(1)->isHidden());
    EXPECT_TRUE(view.elidedColumnsIndicatorView()->isHidden());
}

TEST_F(MetadataColumnsViewTest, AViewNarrowerThanTheEllipsisShowsNothing)
{
    makeColumns(2);
    delegate.widths = {200, 50, 50};
    delegate.minimums = {0, 1, 1};
    layout(10);
    EXPECT_TRUE(delegate.views.at(0)->isHidden());
    EXPECT_TRUE(delegate.views.at(1)->isHidden());
    EXPECT_TRUE(view.elidedColumnsIndicatorView()->isHidden());
}

TEST_F(MetadataColumnsViewTest, SubviewsFollowTheDelegatesColumnsAndChangeOnlyWhenTheyDiffer)
{
    makeColumns(3);
    EXPECT_TRUE(view.updateSubviews());
    EXPECT_EQ(view.orderedSubviews(), (QList<QWidget*>{view.elidedColumnsIndicatorView(), delegate.views[0],
                                                        delegate.views[1], delegate.views[2]}));
    for (QWidget* column : delegate.views)
        EXPECT_EQ(column->parentWidget(), &view);
    EXPECT_FALSE(view.updateSubviews());

    // A new order (a layout change): the subviews follow; a dropped column is hidden.
    QWidget* dropped = delegate.views.takeAt(1);
    delegate.views.move(1, 0);
    EXPECT_TRUE(view.updateSubviews());
    EXPECT_EQ(view.orderedSubviews(), (QList<QWidget*>{view.elidedColumnsIndicatorView(), delegate.views[0], delegate.views[1]}));
    EXPECT_TRUE(dropped->isHidden());
    EXPECT_FALSE(view.updateSubviews());
}

TEST_F(MetadataColumnsViewTest, TheRealEllipsisIsMeasuredAndSquishedInTheBoldSmallFont)
{
    VLIMetadataColumnsView plain;
    ColumnsDelegate narrow;
    plain.setDelegate(&narrow);
    VLIElidedColumnsIndicatorView* indicator = plain.elidedColumnsIndicatorView();
    EXPECT_EQ(VLIElidedColumnsIndicatorView::string(), QString(QChar(0x22EF)));
    const double natural = indicator->intrinsicSize().width();
    EXPECT_GT(natural, spacing());

    plain.adjustSquishForElidedColumnsIndicatorViewGivenColumnWidths({100, natural - 1, 50});
    EXPECT_TRUE(indicator->isSquished());
    EXPECT_TRUE(indicator->font().bold());
    EXPECT_EQ(indicator->font().pointSizeF(), 12.0);
    plain.adjustSquishForElidedColumnsIndicatorViewGivenColumnWidths({100, natural + 1, 50});
    EXPECT_FALSE(indicator->isSquished());
    EXPECT_DOUBLE_EQ(indicator->intrinsicSize().width(), natural);
}

} // namespace
} // namespace velloc
