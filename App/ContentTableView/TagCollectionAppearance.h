#pragma once
// The look of a tag field: the colours of one state of a chip (TagColors),
// a chip's font, metrics and the colours of all its states and of the inline
// tag editor (TagAppearance), and the field around the chips
// (TagCollectionAppearance). Plain values, compared member by member; the
// colours are read from the product's colours (VLUIColor) when the value is
// built, so a value built after an appearance change follows it: views keep
// no colour of their own and build their appearance anew when the theme or
// the fonts change.
//
// GUI thread only (fonts and colours).

#include "App/ContentTableView/TagCollectionTypes.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;

namespace velloc {

struct TagColors {
    QColor border;
    // None draws no fill (not the same as a transparent fill).
    std::optional<QColor> background;
    QColor text;

    bool operator==(const TagColors& other) const = default;
};

// What a chip's rounded frame is painted with for one state.
struct TagLozenge {
    std::optional<QColor> fill;
    QColor border;
    double borderWidth = 0;
    double cornerRadius = 0;

    bool operator==(const TagLozenge& other) const = default;
};

struct TagAppearance {
    QFont font;
    double borderWidth = 1.0;
    // None: square corners, as 0 draws them (the two are different values).
    std::optional<double> cornerRadius;
    // Between a chip's edge and its label; the editor's text insets.
    QMarginsF padding;
    TagColors normalTagColors;
    TagColors editorTagColors;
    TagColors editorHoveredTagColors;
    TagColors editorSelectedTagColors;
    TagColors selectedTagColors;
    TagColors clickedTagColors;
    TagColors clickedAndSelectedTagColors;
    TagColors hoveredTagColors;

    bool operator==(const TagAppearance& other) const = default;

    // The system font; border 1, corners 6, padding top 0, left 5, bottom 1,
    // right 5; the product's chip and editor colours; normal text in the
    // inspector's tag text colour.
    static TagAppearance standard();
    // As standard() with the font registry's metadata font and the row's tag
    // text colour for chips at rest.
    static TagAppearance metadataRow();

    // The frame of one state: fill, border, the border width and the corner
    // radius (0 without one). The text colour is the caller's to apply.
    TagLozenge lozengeForColors(const TagColors& colors) const;
    // Paints that frame along `bounds` (the border inside them).
    static void paintLozenge(QPainter* painter, const QRectF& bounds, const TagLozenge& lozenge);

    // The size of a chip showing `text`: the text's advance and the font's
    // line height, each rounded up to whole pixels, plus the padding.
    QSizeF chipSizeForText(const QString& text) const;
};

struct TagCollectionAppearance {
    QMarginsF padding;
    double borderWidth = 0;
    double cornerRadius = 0;
    double horizontalSpaceBetweenTags = 2.0;
    double verticalSpaceBetweenTags = 2.0;
    // The field's own frame and fill; its text colour is that of the placeholder.
    TagColors tagColors;
    TagAppearance tagAppearance;

    bool operator==(const TagCollectionAppearance& other) const = default;

    // A row's tag field: padding top 0, left 1, bottom 0, right 4; no frame;
    // 2 between chips and between lines; clear frame and fill, grey text;
    // chips as TagAppearance::metadataRow().
    static TagCollectionAppearance metadataRow();
    static TagCollectionAppearance standard() { return metadataRow(); }
    // Built anew on every call: the inspector's rounded field in the control
    // background colour with 8 on every side and 4 between lines, chips as
    // TagAppearance::standard(); fluid and columnar are metadataRow().
    static TagCollectionAppearance appearance(TagCollectionViewStyle style);
};

// The product colour of a tag field's part ("tagBorder", "tagLozenge",
// "tagSelectedText" …) in the current appearance; a theme without it gets
// one derived from the current palette, so chips stay readable in light and
// dark with any theme.
QColor tagPlatformColor(const QString& name);

} // namespace velloc
