// The look of tag fields: the values of each style, what equality tells
// apart, colours that read in light and dark, the painted lozenge and chip
// sizes from the font's metrics.

#include "App/ContentTableView/TagCollectionAppearance.h"
#include "App/Theme/VLIFontRegistry.h"
#include "TesselAppKit/TAAppearanceMode.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace velloc::test {
namespace {

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b)
{
    // Each channel is turned from its gamma-encoded value into linear light before the weighted
    // sum, with a straight line for very dark values and a power curve above. The weights add up
    // to 1, so black gives 0 and white gives 1. Alpha is not looked at, hence the need for opaque
    // colours.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The result
    // runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(TagAppearance, EachStyleHasItsValues)
{
    const TagCollectionAppearance inspector = TagCollectionAppearance::appearance(TagCollectionViewStyle::Inspector);
    EXPECT_EQ(inspector.padding, QMarginsF(8, 8, 8, 8));
    EXPECT_EQ(inspector.cornerRadius, 6);
    EXPECT_EQ(inspector.borderWidth, 0);
    EXPECT_EQ(inspector.horizontalSpaceBetweenTags, 2);
    EXPECT_EQ(inspector.verticalSpaceBetweenTags, 4);
    EXPECT_TRUE(inspector.tagAppearance == TagAppearance::standard());
    EXPECT_EQ(inspector.tagAppearance.font, QApplication::font());

    const TagCollectionAppearance fluid = TagCollectionAppearance::appearance(TagCollectionViewStyle::Fluid);
    const TagCollectionAppearance columnar = TagCollectionAppearance::appearance(TagCollectionViewStyle::Columnar);
    // The two row styles share one set of values, so the checks below on fluid hold for columnar
    // as well.
    EXPECT_TRUE(fluid == columnar);
    EXPECT_TRUE(fluid == TagCollectionAppearance::metadataRow());
    EXPECT_FALSE(fluid == inspector);
    // A row's field has no frame of its own; its first chip starts 1 in.
    EXPECT_EQ(fluid.padding.left(), 1);
    EXPECT_EQ(fluid.padding.top(), 0);
    EXPECT_EQ(fluid.padding.right(), 4);
    EXPECT_EQ(fluid.padding.bottom(), 0);
    EXPECT_EQ(fluid.borderWidth, 0);
    EXPECT_EQ(fluid.cornerRadius, 0);
    EXPECT_EQ(fluid.verticalSpaceBetweenTags, 2);
    // The fallback is opaque red, with alpha 255, so this fails if the fill is missing and passes
    // only for a fill that is present and fully transparent.
    EXPECT_EQ(fluid.tagColors.background.value_or(Qt::red).alpha(), 0) << "a clear fill";
    EXPECT_EQ(fluid.tagAppearance.font, VLIFontRegistry::sharedFontRegistry()->metadataFont());

    // Chips: rounded, 1 wide border, 5 on each side of the text.
    const TagAppearance chip = fluid.tagAppearance;
    EXPECT_EQ(chip.cornerRadius, std::optional<double>(6.0));
    EXPECT_EQ(chip.borderWidth, 1.0);
    EXPECT_EQ(chip.padding, QMarginsF(5, 0, 5, 1));
}

TEST(TagAppearance, RowChipsDifferFromStandardOnlyInFontAndRestingText)
{
    const TagAppearance standard = TagAppearance::standard();
    TagAppearance row = TagAppearance::metadataRow();
    // The two fields that may differ are copied over from the standard look and then everything is
    // compared. A difference in any other field that equality covers makes the test fail.
    row.font = standard.font;
    row.normalTagColors.text = standard.normalTagColors.text;
    EXPECT_TRUE(row == standard);

    // The editor: clear fill at rest and hovered, no fill at all while editing.
    EXPECT_EQ(standard.editorTagColors.background.value_or(Qt::red).alpha(), 0);
    EXPECT_EQ(standard.editorHoveredTagColors.background.value_or(Qt::red).alpha(), 0);
    // While editing, the background is absent, which equality treats as different from the clear
    // fill of the other two states.
    EXPECT_FALSE(standard.editorSelectedTagColors.background.has_value());
    // The three menu and selection states share one set.
    EXPECT_TRUE(standard.selectedTagColors == standard.clickedTagColors);
    EXPECT_TRUE(standard.selectedTagColors == standard.clickedAndSelectedTagColors);
}

TEST(TagAppearance, EqualityTellsAbsentFromZeroAndNoFillFromClear)
{
    TagAppearance none = TagAppearance::standard();
    // An absent radius and a radius of 0 are kept apart as settings, although lozengeForColors()
    // turns both into 0.0 for painting.
    none.cornerRadius.reset();
    TagAppearance zero = none;
    zero.cornerRadius = 0.0;
    EXPECT_FALSE(none == zero);
    // Both draw square corners.
    EXPECT_EQ(none.lozengeForColors(none.normalTagColors).cornerRadius, 0.0);
    EXPECT_EQ(zero.lozengeForColors(zero.normalTagColors).cornerRadius, 0.0);

    TagAppearance clearFill = TagAppearance::standard();
    TagAppearance noFill = clearFill;
    clearFill.hoveredTagColors.background = QColor(Qt::transparent);
    noFill.hoveredTagColors.background.reset();
    EXPECT_FALSE(clearFill == noFill);

    TagCollectionAppearance a = TagCollectionAppearance::metadataRow();
    TagCollectionAppearance b = a;
    EXPECT_TRUE(a == b);
    // A change one level down, in the chip's left padding from 5 to 6, must be enough to make the
    // two collections unequal.
    b.tagAppearance.padding.setLeft(6);
    EXPECT_FALSE(a == b) << "the chip appearance is part of the collection's";
}

TEST(TagAppearance, ChipColoursReadInLightAndDark)
{
    TAAppearanceMode::resetForTesting();
    std::map<TAAppearanceName, TagAppearance> byAppearance;
    for (TAAppearanceName name : {TAAppearanceName::Light, TAAppearanceName::Dark}) {
        SCOPED_TRACE(name == TAAppearanceName::Light ? "light" : "dark");
        // The colours are worked out for the appearance in force when metadataRow() is called, so
        // the scope must be opened first. The copies in the map keep their colours after it
        // closes, which allows the light and dark comparison after the loop.
        TAAppearanceMode::DrawingScope scope(name);
        const TagAppearance a = TagAppearance::metadataRow();
        byAppearance[name] = a;
        // Text on the chip's own fill, resting, hovered and selected.
        for (const TagColors* colors : {&a.normalTagColors, &a.hoveredTagColors, &a.selectedTagColors}) {
            // The fill is optional and is dereferenced on the next line, so a missing one has to
            // stop the test here.
            ASSERT_TRUE(colors->background.has_value());
            EXPECT_GE(contrast(colors->text, *colors->background), 3.0) << "readable (the desktop's own selection reaches 3.8)";
        }
        // The selected chip stands out from a resting one.
        EXPECT_NE(a.selectedTagColors.background, a.normalTagColors.background);
        EXPECT_NE(a.hoveredTagColors.background, a.normalTagColors.background);
    }
    EXPECT_NE(byAppearance[TAAppearanceName::Light].normalTagColors.text,
              byAppearance[TAAppearanceName::Dark].normalTagColors.text)
        << "the text follows the appearance";
    EXPECT_NE(byAppearance[TAAppearanceName::Light].normalTagColors.background,
              byAppearance[TAAppearanceName::Dark].normalTagColors.background);
}

TEST(TagAppearance, TheLozengeIsRoundedFilledAndBordered)
{
    const QColor fill(40, 120, 200);
    const QColor border(200, 40, 40);
    QImage image(40, 18, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&](const TagLozenge& lozenge) {
        // Clearing first keeps the previous lozenge from showing through. The painter ends with
        // the lambda, so the drawing is finished before any pixel is read.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        TagAppearance::paintLozenge(&painter, QRectF(image.rect()), lozenge);
    };
    paint(TagLozenge{fill, border, 1.0, 6.0});
    EXPECT_EQ(image.pixelColor(20, 9), fill) << "filled inside";
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner is rounded off";
    // The top edge is tested by its red value and a high alpha instead of the exact colour, which
    // leaves room for blending along the edge.
    EXPECT_EQ(image.pixelColor(20, 0).red(), border.red()) << "the border along the top edge";
    EXPECT_GT(image.pixelColor(20, 0).alpha(), 200);

    // No fill: only the frame; square corners without a radius.
    paint(TagLozenge{std::nullopt, border, 1.0, 0.0});
    EXPECT_EQ(image.pixelColor(20, 9).alpha(), 0);
    EXPECT_GT(image.pixelColor(0, 0).alpha(), 150) << "a square corner is painted";
}

TEST(TagAppearance, ChipSizeComesFromTheFontMetricsAndThePadding)
{
    const TagAppearance a = TagAppearance::metadataRow();
    const QFontMetricsF metrics(a.font);
    for (const QString& text : {QStringLiteral("Errands"), QStringLiteral("W"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        const QSizeF size = a.chipSizeForText(text);
        // The 10 is the left and right padding, 5 + 5, and the 1 below is the bottom padding, the
        // top being 0. A text 43.2 wide gives 44 + 10 = 54, and the empty string still gives a
        // chip 10 wide.
        EXPECT_EQ(size.width(), std::ceil(metrics.horizontalAdvance(text)) + 10);
        EXPECT_EQ(size.height(), std::ceil(metrics.height()) + 1);
    }
    TagAppearance big = a;
    // This relies on a font sized in points: for one sized in pixels, pointSizeF() returns -1 and
    // doubling it would be meaningless.
    big.font.setPointSizeF(a.font.pointSizeF() * 2);
    EXPECT_GT(big.chipSizeForText(QStringLiteral("Errands")).height(), a.chipSizeForText(QStringLiteral("Errands")).height());
}

} // namespace
} // namespace velloc::test
