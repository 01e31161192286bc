// The geometry of a tag collection as tables: (width, chip widths, limit,
// editor shown) → the chips shown, whether the first is shortened, whether
// "…" is shown and where the editor goes; line breaking in multi-line mode;
// the fit test's 90 % rule; the icon of an empty row collection.
#include "App/ContentTableView/TagCollectionView.h"

#include <gtest/gtest.h>

namespace velloc {
namespace {

// A row appearance: padding left 1, 2 points between chips and lines.
TagCollectionMetrics rowMetrics()
{
    TagCollectionMetrics m;
    // The first chip starts at the left padding, x 1, and each later one starts 2 after the right
    // edge before it: two chips of 30 run from 1 to 31 and from 33 to 63.
    m.padding = QMarginsF(1, 0, 1, 0);
    m.horizontalSpaceBetweenTags = 2;
    m.verticalSpaceBetweenTags = 2;
    return m;
}

// Builds a complete input that a test can then change in the one or two fields it is about. The
// width is used twice: as the line width and, when truncating, as the width of the truncation
// rectangle. Without that rectangle no chip is dropped for lack of room, but a positive limit
// still applies.
TagCollectionLayoutInput singleLine(double width, std::vector<double> chipWidths, std::optional<int> limit = std::nullopt,
                                    bool editorShown = true, bool truncating = true)
{
    TagCollectionLayoutInput input;
    input.metrics = rowMetrics();
    input.usesSingleLineMode = true;
    input.widthForMultiLineMode = width;
    input.boundsHeight = 18;
    for (double w : chipWidths)
        input.chipSizes.push_back(QSizeF(w, 16));
    input.editorSize = QSizeF(12, 16);
    input.editorShown = editorShown;
    input.truncationChipSize = QSizeF(14, 16);
    if (truncating)
        input.truncationRect = QRectF(0, 0, width, 18);
    input.tagLimit = limit;
    return input;
}

// The fields up to truncating are the input of a row; those from shown on are the expected result.
struct TruncationCase {
    const char* name;
    double width;
    std::vector<double> chips;
    std::optional<int> limit;
    bool editorShown;
    bool truncating;
    std::size_t shown;
    bool firstShortened;
    bool ellipsis;
    double editorX; // the editor's left edge
};

TEST(TagCollectionLayout, VisibleChipsAndTruncationFollowWidthTagsAndLimit)
{
    // Chips of 30 at x 1, 33, 65, 97, 129; "…" is 14 wide, the editor 12.
    const TruncationCase cases[] = {
        {"everything fits", 200, {30, 30, 30}, std::nullopt, true, true, 3, false, false, 97},
        {"room for two of five plus … and editor", 100, {30, 30, 30, 30, 30}, std::nullopt, true, true, 2, false, true, 81},
        {"third chip fits, but not … and the editor after it", 110, {30, 30, 30, 30}, std::nullopt, true, true, 2, false, true, 81},
        {"single tag too long is shortened, no …", 60, {200}, std::nullopt, true, true, 1, true, false, 32},
        {"first of many too long: shortened, … and editor", 60, {200, 30}, std::nullopt, true, true, 1, true, true, 48},
        {"no room at all: only … and editor", 20, {200, 30}, std::nullopt, true, true, 0, false, true, 17},
        {"limit 2 of four that fit", 400, {30, 30, 30, 30}, 2, true, true, 2, false, true, 81},
        {"limit 2 without truncation rectangle", 400, {30, 30, 30, 30}, 2, true, false, 2, false, true, 81},
        {"limit 4 with four tags", 400, {30, 30, 30, 30}, 4, true, true, 4, false, false, 129},
        {"limit 0 means none", 400, {30, 30, 30, 30}, 0, true, true, 4, false, false, 129},
        {"negative limit means none", 400, {30, 30, 30, 30}, -3, true, true, 4, false, false, 129},
        {"hidden editor does not block the last chip", 95, {30, 30, 30}, std::nullopt, false, true, 3, false, false, 97},
        {"shown editor blocks it", 95, {30, 30, 30}, std::nullopt, true, true, 2, false, true, 81},
        {"no truncation: everything placed past the edge", 50, {30, 30, 30}, std::nullopt, true, false, 3, false, false, 97},
    };
    for (const TruncationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Width 110 shows how the room is shared: the third chip would end at 95, but "…" after it
        // would run from 97 to 111, past the width. So that chip is given up, "…" moves to 65 and
        // the editor to 81, where it ends at 93.
        const TagCollectionLayout layout = computeTagCollectionLayout(
            singleLine(c.width, c.chips, c.limit, c.editorShown, c.truncating));
        EXPECT_EQ(layout.tagFrames.size(), c.shown);
        EXPECT_EQ(layout.firstTagShortened, c.firstShortened);
        EXPECT_EQ(layout.truncationFrame.has_value(), c.ellipsis);
        EXPECT_DOUBLE_EQ(layout.editorFrame.left(), c.editorX);
        // A hidden editor still gets a position after the last chip, but no width, so editorX can
        // be checked in every row.
        EXPECT_DOUBLE_EQ(layout.editorFrame.width(), c.editorShown ? 12 : 0);
        // Width 20 is left out because "…" (1 to 15) and the editor (17 to 29) are placed even
        // where they do not fit. The row of width 50 does not truncate, and those of width 400
        // have room to spare.
        if (c.truncating && c.width >= 60 && c.width < 400) {
            // What is shown lies inside the collection.
            for (const QRectF& f : layout.tagFrames) {
                EXPECT_LE(f.right(), c.width);
            }
            if (c.editorShown) {
                EXPECT_LE(layout.editorFrame.right(), c.width);
            }
        }
        // With no chip shown there is no right edge to measure from, so the spacing is checked
        // only behind a chip.
        if (layout.truncationFrame && !layout.tagFrames.empty()) {
            EXPECT_DOUBLE_EQ(layout.truncationFrame->left(), layout.tagFrames.back().right() + 2);
        }
    }
}

TEST(TagCollectionLayout, ShortenedChipLeavesRoomForEllipsisAndEditor)
{
    // 60 − (1 right padding + 2×2 spacing + 12 editor + 14 "…") = 29.
    const TagCollectionLayout layout = computeTagCollectionLayout(singleLine(60, {200, 30}));
    // A wrong count must stop the test here, since the next line reads the first frame.
    ASSERT_EQ(layout.tagFrames.size(), 1u);
    // The chip runs from 1 to 30, "…" from 32 to 46 and the editor from 48 to 60, which uses up
    // the width exactly.
    EXPECT_DOUBLE_EQ(layout.tagFrames[0].width(), 29);
    EXPECT_DOUBLE_EQ(layout.truncationFrame->left(), 32);
    EXPECT_DOUBLE_EQ(layout.editorFrame.right(), 60);
}

TEST(TagCollectionLayout, SingleLineCentresTheFirstViewAndKeepsTheLine)
{
    TagCollectionLayoutInput input = singleLine(1000, {30, 40});
    input.chipSizes[1] = QSizeF(40, 10); // a shorter later chip keeps the first one's top
    input.boundsHeight = 24;
    // Without the rectangle nothing can be shortened or dropped, so only the vertical placement is
    // at stake.
    input.truncationRect.reset();
    const TagCollectionLayout layout = computeTagCollectionLayout(input);
    // (24 − 16) / 2 = 4 from the first chip. Centred by itself, the second one, 10 tall, would sit
    // at 7.
    EXPECT_DOUBLE_EQ(layout.tagFrames[0].top(), 4);
    EXPECT_DOUBLE_EQ(layout.tagFrames[1].top(), 4);
    EXPECT_DOUBLE_EQ(layout.editorFrame.top(), 4);
    EXPECT_DOUBLE_EQ(layout.editorFrame.left(), 1 + 30 + 2 + 40 + 2);
}

// The origins are the expected top-left corners, one for each chip, so their number is also the
// expected number of frames.
struct LineCase {
    const char* name;
    double width;
    std::vector<double> chips;
    std::vector<QPointF> origins;
};

// The chip of 40 ends at 41, so the one of 55 runs from 43 to 98. It stays at widths 100 and 98
// and wraps at 97.5: only passing the width breaks the line. The next line starts at x 1 and y 18,
// the chip height of 16 plus the spacing of 2.
TEST(TagCollectionLayout, MultiLineBreaksWhenTheRightEdgePassesTheWidth)
{
    const LineCase cases[] = {
        {"two fit on 100, the third wraps", 100, {40, 55, 20}, {{1, 0}, {43, 0}, {1, 18}}},
        {"right edge exactly at the width stays", 98, {40, 55}, {{1, 0}, {43, 0}}},
        {"half a point more wraps", 97.5, {40, 55}, {{1, 0}, {1, 18}}},
        {"a chip wider than the line still starts it", 30, {50, 10}, {{1, 0}, {1, 18}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TagCollectionLayoutInput input = singleLine(c.width, c.chips, std::nullopt, true, false);
        // The helper builds single-line input, so the mode is switched afterwards. Lines then
        // start at y 0, not centred in boundsHeight.
        input.usesSingleLineMode = false;
        const TagCollectionLayout layout = computeTagCollectionLayout(input);
        ASSERT_EQ(layout.tagFrames.size(), c.origins.size());
        for (std::size_t i = 0; i < c.origins.size(); ++i)
            EXPECT_EQ(layout.tagFrames[i].topLeft(), c.origins[i]) << "chip " << i;
        // The editor is the last thing placed, so its bottom is the content's.
        EXPECT_GE(layout.editorFrame.bottom(), layout.tagFrames.back().bottom());
    }
}

// The tolerance is a tenth of the frame's own height: 1.6 for 16. A frame at y 5.44 ends at 21.44,
// 1.44 below the rectangle, and fits; at 5.76 it is 1.76 below and does not. A tenth of the
// rectangle's height would be 2 and let both pass. Sideways there is no tolerance, as half a point
// on either side fails.
TEST(TagCollectionLayout, FitTestAllowsTenPercentOutsideVertically)
{
    const QRectF t(0, 0, 100, 20);
    const struct {
        QRectF frame;
        bool fits;
    } cases[] = {
        {QRectF(0, 5.44, 50, 16), true},  // 9 % below
        {QRectF(0, 5.76, 50, 16), false}, // 11 % below
        {QRectF(0, -1.44, 50, 16), true}, // 9 % above
        {QRectF(0, -1.76, 50, 16), false}, // 11 % above
        {QRectF(-0.5, 0, 50, 16), false}, // starts left of the rectangle
        {QRectF(50, 0, 50, 16), true},    // ends exactly at the right edge
        {QRectF(50.5, 0, 50, 16), false},
        {QRectF(0, 22, 50, 16), false},   // a line below
    };
    for (const auto& c : cases)
        EXPECT_EQ(tagCollectionFrameFits(c.frame, t), c.fits) << c.frame.y() << " " << c.frame.x();
}

TEST(TagCollectionLayout, WithoutMetricsEveryFrameIsEmpty)
{
    TagCollectionLayoutInput input = singleLine(100, {30, 30});
    input.metrics.reset();
    const TagCollectionLayout layout = computeTagCollectionLayout(input);
    // There is still one frame for each chip, so frames and chips can be matched by index even
    // when the frames are empty.
    ASSERT_EQ(layout.tagFrames.size(), 2u);
    EXPECT_TRUE(layout.tagFrames[0].isNull());
    EXPECT_TRUE(layout.editorFrame.isNull());
}

TEST(TagCollectionLayout, IconOfAnEmptyRowSitsOnTheEditorsBaselineAndScalesToTheHeight)
{
    TagCollectionLayoutInput input = singleLine(200, {});
    input.boundsHeight = 16;
    // The second rectangle ends at 12, the same as the editor's baseline set below, which puts the
    // icon's top at 0.
    input.icon = TagCollectionLayoutInput::Icon{QSizeF(14, 14), QRectF(0, 0, 14, 12)};
    input.editorFirstBaselineOffsetFromTop = 12;
    input.availableHeight = 100;
    TagCollectionLayout layout = computeTagCollectionLayout(input);
    ASSERT_TRUE(layout.iconFrame);
    EXPECT_EQ(*layout.iconFrame, QRectF(0, 0, 14, 14));
    EXPECT_DOUBLE_EQ(layout.editorFrame.left(), 14); // right after the icon's slot, no spacing
    EXPECT_FALSE(layout.truncationFrame);

    // Too little height: scaled by 7/14 and centred in its unscaled slot.
    input.availableHeight = 7;
    layout = computeTagCollectionLayout(input);
    EXPECT_DOUBLE_EQ(layout.iconFrame->width(), 7);
    EXPECT_DOUBLE_EQ(layout.iconFrame->left(), 3.5);
    // At half size the 12 of the second rectangle become 6, so a top of 6 keeps its lower edge on
    // the baseline at 12. The left edge is (14 − 7) / 2 = 3.5.
    EXPECT_DOUBLE_EQ(layout.iconFrame->top(), 6);
    EXPECT_DOUBLE_EQ(layout.editorFrame.left(), 14);

    // Measuring never scales.
    input.sizingOnly = true;
    // The available height is still 7 here, so a width of 14 shows that sizingOnly takes
    // precedence over it.
    EXPECT_DOUBLE_EQ(computeTagCollectionLayout(input).iconFrame->width(), 14);
}

} // namespace
} // namespace velloc
