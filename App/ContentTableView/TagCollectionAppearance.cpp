/*
 * Builds the colours and measures of tag chips and of the field around them, and sizes and paints
 * a single chip. Colours named by a string go through tagPlatformColor, which asks the current
 * theme first and otherwise derives one from the palette. A field preset embeds a chip preset, and
 * the chip preset for rows starts from the standard one and overrides parts of it. One state's
 * colours become a lozenge in lozengeForColors, which paintLozenge can then draw.
 */
#include "App/ContentTableView/TagCollectionAppearance.h"

#include "App/Theme/VLITextWidths.h"

#include "App/Theme/VLIFontRegistry.h"
#include "TesselAppKit/TAAppearanceMode.h"
#include "VellocUI/VLUIColor.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velloc {

namespace {

// Moves each channel, alpha included, linearly from base to tint: amount 0 gives base and 1 gives
// tint. A channel of 1.0 in base and 0.0 in tint becomes 0.86 at 0.14.
QColor mix(const QColor& base, const QColor& tint, double amount)
{
    const auto channel = [amount](double a, double b) { return a + (b - a) * amount; };
    return QColor::fromRgbF(float(channel(base.redF(), tint.redF())), float(channel(base.greenF(), tint.greenF())),
                            float(channel(base.blueF(), tint.blueF())), float(channel(base.alphaF(), tint.alphaF())));
}

// What a theme without the tag colours gets: chips tinted with the palette's
// highlight over its base, so they read in light and dark alike.
QColor paletteTagColor(const QString& name)
{
    const QPalette palette = VLUIColor::palette();
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor text = palette.color(QPalette::Text);
    if (name == QLatin1String("tagLozenge"))
        return mix(base, highlight, 0.14);
    if (name == QLatin1String("tagBorder"))
        return mix(base, highlight, 0.38);
    if (name == QLatin1String("tagHoveredLozenge"))
        return mix(base, highlight, 0.24);
    if (name == QLatin1String("tagHoveredBorder"))
        return mix(base, highlight, 0.6);
    if (name == QLatin1String("tagSelectedLozenge") || name == QLatin1String("tagSelectedBorder")
        || name == QLatin1String("tagEditorSelectedBorder"))
        return highlight;
    if (name == QLatin1String("tagSelectedText"))
        return palette.color(QPalette::HighlightedText);
    if (name == QLatin1String("tagEditorBorder"))
        return mix(base, text, 0.3);
    if (name == QLatin1String("tagEditorText"))
        return palette.color(QPalette::PlaceholderText);
    // Any other name, a misspelt one included, also ends here and gets the plain text colour
    // without an error.
    return text; // tagText, tagInspectorText, tagHoveredText
}

QColor clear() { return QColor(Qt::transparent); }

TagColors colors(const char* border, std::optional<QColor> background, const char* text)
{
    return TagColors{tagPlatformColor(QLatin1String(border)), std::move(background), tagPlatformColor(QLatin1String(text))};
}

} // namespace

QColor tagPlatformColor(const QString& name)
{
    const VLUIColorTheme* theme = VLUIColor::currentTheme();
    // A missing theme and a theme without this name for the current drawing appearance both lead
    // to the palette fallback.
    if (theme && theme->hasColor(name, TAAppearanceMode::currentDrawingAppearance()))
        return VLUIColor::colorNamed(name);
    return paletteTagColor(name);
}

TagAppearance TagAppearance::standard()
{
    TagAppearance appearance;
    appearance.font = QApplication::font();
    appearance.borderWidth = 1.0;
    appearance.cornerRadius = 6.0;
    appearance.padding = QMarginsF(5, 0, 5, 1); // left, top, right, bottom
    appearance.normalTagColors = colors("tagBorder", tagPlatformColor(QStringLiteral("tagLozenge")), "tagInspectorText");
    // A transparent fill and the nullopt of the selected editor below both paint nothing, but they
    // compare unequal, so equality of two appearances tells them apart.
    appearance.editorTagColors = colors("tagEditorBorder", clear(), "tagEditorText");
    appearance.editorHoveredTagColors = colors("tagEditorSelectedBorder", clear(), "tagEditorText");
    appearance.editorSelectedTagColors = colors("tagEditorSelectedBorder", std::nullopt, "tagEditorText");
    appearance.selectedTagColors = colors("tagSelectedBorder", tagPlatformColor(QStringLiteral("tagSelectedLozenge")), "tagSelectedText");
    // These are copies, so selectedTagColors has to be filled in first, and changing it later
    // leaves the clicked states as they were.
    appearance.clickedTagColors = appearance.selectedTagColors;
    appearance.clickedAndSelectedTagColors = appearance.selectedTagColors;
    appearance.hoveredTagColors = colors("tagHoveredBorder", tagPlatformColor(QStringLiteral("tagHoveredLozenge")), "tagHoveredText");
    return appearance;
}

TagAppearance TagAppearance::metadataRow()
{
    TagAppearance appearance = standard();
    appearance.font = VLIFontRegistry::sharedFontRegistry()->metadataFont();
    appearance.normalTagColors.text = tagPlatformColor(QStringLiteral("tagText"));
    return appearance;
}

TagLozenge TagAppearance::lozengeForColors(const TagColors& colors) const
{
    return TagLozenge{colors.background, colors.border, borderWidth, cornerRadius.value_or(0.0)};
}

void TagAppearance::paintLozenge(QPainter* painter, const QRectF& bounds, const TagLozenge& lozenge)
{
    if (!painter || bounds.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The border lies inside the bounds: its centre line is half its width in.
    const double inset = lozenge.borderWidth > 0 ? lozenge.borderWidth / 2.0 : 0.0;
    // With a border of 1, bounds 20 wide give a path from 0.5 to 19.5, and the stroke, half on
    // each side of it, ends exactly at 0 and 20.
    const QRectF shape = bounds.adjusted(inset, inset, -inset, -inset);
    // Half the shorter side caps the radius: 6 on a shape 10 high becomes 5. The outer max covers
    // bounds thinner than the border, where the inset makes a side of the shape negative.
    const double radius = std::max(0.0, std::min({lozenge.cornerRadius, shape.width() / 2.0, shape.height() / 2.0}));
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    // The fill comes before the stroke, or it would cover the inner half of the border.
    if (lozenge.fill && lozenge.fill->alpha() > 0)
        painter->fillPath(path, *lozenge.fill);
    if (lozenge.borderWidth > 0 && lozenge.border.isValid() && lozenge.border.alpha() > 0) {
        QPen pen(lozenge.border, lozenge.borderWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->strokePath(path, pen);
    }
    painter->restore();
}

QSizeF TagAppearance::chipSizeForText(const QString& text) const
{
    const QFontMetricsF metrics(font);
    // With the standard padding, a text 30.2 wide and a line height of 14.4 give 31 + 10 by 15 +
    // 1, so 41 by 16. The border adds nothing, since it is painted inside the bounds.
    return QSizeF(std::ceil(VLITextWidth(font, text)) + padding.left() + padding.right(),
                  std::ceil(metrics.height()) + padding.top() + padding.bottom());
}

TagCollectionAppearance TagCollectionAppearance::metadataRow()
{
    TagCollectionAppearance appearance;
    appearance.padding = QMarginsF(1, 0, 4, 0); // left, top, right, bottom
    appearance.borderWidth = 0;
    appearance.cornerRadius = 0;
    appearance.horizontalSpaceBetweenTags = 2.0;
    appearance.verticalSpaceBetweenTags = 2.0;
    appearance.tagColors = TagColors{clear(), clear(), VLUIColor::palette().color(QPalette::PlaceholderText)};
    appearance.tagAppearance = TagAppearance::metadataRow();
    return appearance;
}

TagCollectionAppearance TagCollectionAppearance::appearance(TagCollectionViewStyle style)
{
    // Any style but Inspector, one added later included, gets the row look.
    if (style != TagCollectionViewStyle::Inspector)
        return metadataRow();
    TagCollectionAppearance appearance;
    appearance.padding = QMarginsF(8, 8, 8, 8);
    appearance.borderWidth = 0;
    appearance.cornerRadius = 6;
    appearance.horizontalSpaceBetweenTags = 2;
    appearance.verticalSpaceBetweenTags = 4;
    const QColor control = VLUIColor::palette().color(QPalette::Base);
    appearance.tagColors = TagColors{control, control, tagPlatformColor(QStringLiteral("tagText"))};
    appearance.tagAppearance = TagAppearance::standard();
    return appearance;
}

} // namespace velloc
