// The geometry of a tag collection: placement, line breaking, the fit test,
// shortening the first chip, truncation and the tag limit. Pure functions of
// sizes, shared by measuring and laying out.
#include "App/ContentTableView/TagCollectionView.h"

#include <algorithm>

namespace velloc {

// Places one item after previous, or at the field's start without one. Chips, the truncation chip
// and the editor all go through it, so they wrap by the same rule. Without metrics it returns a
// null rect at the origin.
QRectF tagCollectionFrameAfter(const TagCollectionLayoutInput& input, const std::optional<QRectF>& previous, QSizeF size,
                               double spacing)
{
    if (!input.metrics)
        return {};
    const TagCollectionMetrics& m = *input.metrics;
    const double w = size.width();
    const double h = size.height();
    if (!previous) {
        const double y = input.usesSingleLineMode ? input.boundsHeight / 2 - h / 2 : m.padding.top();
        return QRectF(m.padding.left(), y, w, h);
    }
    const QRectF& p = *previous;
    double x = p.right() + spacing;
    double y = p.top();
    // An item ending exactly at the width stays: with x 72 and a width of 100, one 28 wide fits
    // and one 29 wide moves down. An item wider than the whole line is still placed and sticks
    // out.
    if (!input.usesSingleLineMode && input.widthForMultiLineMode < x + w) {
        x = m.padding.left();
        y = p.bottom() + m.verticalSpaceBetweenTags;
    }
    return QRectF(x, y, w, h);
}

// Strict across, lenient down: both side edges must lie within t, while a tenth of the height may
// be cut off. Of a frame 20 high, 18 inside is enough and 17 is not.
bool tagCollectionFrameFits(const QRectF& frame, const QRectF& t)
{
    const auto within = [&](double x) { return t.left() <= x && x <= t.right(); };
    if (!within(frame.left()) || !within(frame.right()))
        return false;
    const double top = std::clamp(frame.top(), t.top(), t.bottom());
    const double bottom = std::clamp(frame.bottom(), t.top(), t.bottom());
    return bottom - top >= 0.9 * frame.height();
}

namespace {

double spacingOf(const TagCollectionLayoutInput& input)
{
    return input.metrics ? input.metrics->horizontalSpaceBetweenTags : 0.0;
}

// The width the first chip keeps when it alone must leave room for "…" and
// the editor; none when that leaves too little to show.
std::optional<double> shortenedWidth(const TagCollectionLayoutInput& input, const QRectF& t, bool countEditor)
{
    const double rightPadding = input.metrics ? input.metrics->padding.right() : 0.0;
    const double editor = countEditor ? input.editorSize.width() : 0.0;
    // A rect 100 wide with right padding 4, spacing 2, an editor of 20 and a truncation chip of 16
    // leaves 100 - (4 + 4 + 20 + 16) = 56.
    const double width = t.width() - (rightPadding + 2 * spacingOf(input) + editor + input.truncationChipSize.width());
    if (width <= 0 || width < input.minimumShortenedChipWidth)
        return std::nullopt;
    return width;
}

QSizeF editorSizeForFit(const TagCollectionLayoutInput& input)
{
    // A hidden editor takes no width, but its height still counts in the vertical part of the fit
    // test.
    return input.editorShown ? input.editorSize : QSizeF(0, input.editorSize.height());
}

std::optional<QRectF> lastOf(const std::vector<QRectF>& frames)
{
    if (frames.empty())
        return std::nullopt;
    return frames.back();
}

} // namespace

TagCollectionLayout computeTagCollectionLayout(const TagCollectionLayoutInput& input)
{
    TagCollectionLayout result;
    const double spacing = spacingOf(input);
    const bool hasMetrics = input.metrics.has_value();
    bool truncated = false;

    for (std::size_t i = 0; i < input.chipSizes.size(); ++i) {
        QRectF f = tagCollectionFrameAfter(input, lastOf(result.tagFrames), input.chipSizes[i], spacing);
        if (input.truncationRect && hasMetrics) {
            const QRectF& t = *input.truncationRect;
            const QRectF e = tagCollectionFrameAfter(input, f, input.editorSize, spacing);
            const bool accepted = tagCollectionFrameFits(f, t) && (!input.editorShown || tagCollectionFrameFits(e, t));
            if (!accepted) {
                // Only the first chip may be shortened; a later one that does not fit ends the
                // loop, and the chips after it are not tried, even narrower ones.
                const std::optional<double> shortened = i == 0 ? shortenedWidth(input, t, input.editorShown) : std::nullopt;
                if (!shortened) {
                    truncated = true;
                    break;
                }
                f.setWidth(*shortened);
                result.firstTagShortened = true;
            }
        }
        result.tagFrames.push_back(f);
    }

    // A limit below 1 counts as none, which also keeps a negative value out of the unsigned cast.
    // With 5 frames a limit of 3 keeps 3 and marks truncation; with 3 frames it changes nothing.
    if (input.tagLimit && *input.tagLimit >= 1 && std::size_t(*input.tagLimit) < result.tagFrames.size()) {
        result.tagFrames.resize(std::size_t(*input.tagLimit));
        truncated = true;
    }

    if (!truncated) {
        if (!input.icon) {
            result.editorFrame = tagCollectionFrameAfter(input, lastOf(result.tagFrames), input.editorSize, spacing);
        } else {
            const TagCollectionLayoutInput::Icon& icon = *input.icon;
            // The editor sits where a first chip would, right of the icon's
            // slot: centred in single-line mode, as it is with tags.
            const QRectF first = tagCollectionFrameAfter(input, std::nullopt, input.editorSize, 0);
            const QRectF slot(0, first.top(), icon.size.width(), icon.size.height());
            result.editorFrame = tagCollectionFrameAfter(input, slot, input.editorSize, 0);
            const double baseline = result.editorFrame.top() + input.editorFirstBaselineOffsetFromTop;
            // Puts the bottom of the icon's alignment rect on the editor's first baseline: editor
            // top 4, baseline offset 12 and alignment bottom 14 give an icon top of 2.
            QRectF iconFrame(0, baseline - icon.alignmentRect.bottom(), icon.size.width(), icon.size.height());
            // Never above the field, which clips it: a metadata row's field
            // is hardly taller than the icon, and a raised icon lost its top.
            if (!input.sizingOnly)
                iconFrame.moveTop(std::max(0.0, iconFrame.top()));
            // A bottom edge of 20 in a height of 15 gives a factor of 0.75: an icon 16 wide
            // becomes 12 and moves 2 right, centred in its old slot, so the editor can stay. The
            // test for a positive bottom guards the division.
            if (!input.sizingOnly && iconFrame.bottom() > input.availableHeight && iconFrame.bottom() > 0) {
                const double factor = std::max(0.0, input.availableHeight) / iconFrame.bottom();
                const QSizeF scaled = icon.size * factor;
                const double alignmentBottom = icon.alignmentRect.bottom() * factor;
                iconFrame = QRectF((icon.size.width() - scaled.width()) / 2, std::max(0.0, baseline - alignmentBottom),
                                   scaled.width(), scaled.height());
            }
            result.iconFrame = iconFrame;
        }
    } else if (!input.truncationRect || !hasMetrics) {
        // Truncation can only come from the tag limit here, since the loop above truncates only
        // with both a rect and metrics, so no chip is dropped for room.
        result.truncationFrame = tagCollectionFrameAfter(input, lastOf(result.tagFrames), input.truncationChipSize, spacing);
        result.editorFrame = tagCollectionFrameAfter(input, result.truncationFrame, input.editorSize, spacing);
    } else {
        const QRectF& t = *input.truncationRect;
        const QSizeF editorFit = editorSizeForFit(input);
        bool placed = false;
        // Takes chips off the end until the editor, placed behind the truncation chip, fits.
        while (!result.tagFrames.empty()) {
            const QRectF s = tagCollectionFrameAfter(input, result.tagFrames.back(), input.truncationChipSize, spacing);
            const QRectF e = tagCollectionFrameAfter(input, s, editorFit, spacing);
            if (tagCollectionFrameFits(e, t)) {
                result.truncationFrame = s;
                result.editorFrame = tagCollectionFrameAfter(input, s, input.editorSize, spacing);
                placed = true;
                break;
            }
            // The last chip left gets one try at a shorter width. Setting firstTagShortened keeps
            // the loop finite: if the next pass still does not fit, it skips this branch and pops
            // the chip.
            if (result.tagFrames.size() == 1 && !result.firstTagShortened) {
                if (const std::optional<double> shortened = shortenedWidth(input, t, true)) {
                    result.tagFrames.back().setWidth(*shortened);
                    result.firstTagShortened = true;
                    continue;
                }
            }
            result.tagFrames.pop_back();
        }
        if (!placed) {
            // No chip is left, so the flag a shortened one may have set is cleared, and the
            // truncation chip takes the first place without a fit test.
            result.firstTagShortened = false;
            result.truncationFrame = tagCollectionFrameAfter(input, std::nullopt, input.truncationChipSize, spacing);
            result.editorFrame = tagCollectionFrameAfter(input, result.truncationFrame, input.editorSize, spacing);
        }
    }

    // Done last, because the branches above place the editor at its full size; a hidden editor
    // keeps its position and height.
    if (!input.editorShown)
        result.editorFrame.setWidth(0);
    return result;
}

} // namespace velloc
