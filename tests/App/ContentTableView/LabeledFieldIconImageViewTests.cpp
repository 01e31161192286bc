/*
 * Checks the icon view by painting it off screen and reading single pixels back. The fixture
 * installs known test colours in which style and date status are readable from the red and green
 * parts, and the templates are opaque in one half only, so one render shows both the tinted icon
 * and the highlight behind it. Size, tinting, redrawing on a change of image, style or colours,
 * and the sharing of tinted images between views are covered this way.
 */
#include "App/ContentTableView/VLILabeledFieldIconImageView.h"
#include "App/ContentTableView/VLITextFieldConditionalProperties.h"
#include "ConditionalDisplayTestSupport.h"

#include <QPainter>
#include <cmath>

namespace velloc {
namespace {

// 8 × 8 templates: one opaque in its left half, the other in its right half.
QImage halfTemplate(bool left)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size alone has undefined pixels, so the half left unpainted must be
    // cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(left ? QRect(0, 0, 4, 8) : QRect(4, 0, 4, 8), Qt::black);
    return image;
}

class LabeledFieldIconImageView : public test::ConditionalDisplayColorsTest {
protected:
    void SetUp() override { install(); }

    // A pixel of the icon, at a point of the template image.
    QColor iconPixel(VLILabeledFieldIconImageView& view, int x, int y)
    {
        // The image starts one padding in from the left and top once the view has its hinted size.
        // Columns 0 to 3 are the template's left half and 4 to 7 its right, so the tests sample x
        // = 1 and x = 6.
        const int padding = int(std::lround(VLILabeledFieldIconImageView::highlightPadding()));
        view.resize(view.sizeHint());
        return test::rendered(&view, Qt::transparent).pixelColor(padding + x, padding + y);
    }
    // The expected icon colour under the installed test colours: date status 2 gives a green of
    // 20, for example.
    static QColor styleColor(unsigned style, unsigned dateStatus) { return QColor(int(style) * 10, int(dateStatus) * 10, 0); }
};

TEST_F(LabeledFieldIconImageView, IsAsLargeAsItsImageAndPaddingAndNeverTakesTheFocus)
{
    VLILabeledFieldIconImageView view;
    EXPECT_EQ(view.sizeHint(), QSize(0, 0));
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
    view.setTemplateImage(halfTemplate(true), QStringLiteral("left"));
    const int padding = int(std::lround(VLILabeledFieldIconImageView::highlightPadding()));
    EXPECT_EQ(view.sizeHint(), QSize(8 + 2 * padding, 8 + 2 * padding));

    // Without an image the padding goes too, so the hint is 0 × 0 and not twice the padding.
    view.setTemplateImage(QImage());
    EXPECT_EQ(view.sizeHint(), QSize(0, 0));
    EXPECT_TRUE(view.tintedImage().isNull());
}

TEST_F(LabeledFieldIconImageView, RedrawsWhenOnlyTheTemplateImageChanges)
{
    VLILabeledFieldIconImageView view;
    view.setConditionalDisplayStyle(VLIConditionalDisplayStyleVisible, false);
    view.setTemplateImage(halfTemplate(true), QStringLiteral("left"));
    // Where the template is clear the field's highlight shows.
    const QColor icon = styleColor(VLIConditionalDisplayStyleVisible, 0);
    const QColor behind = view.highlightColor();
    // If both colours were equal, the pixel checks below could not tell icon from background.
    ASSERT_NE(icon, behind);
    EXPECT_EQ(iconPixel(view, 1, 4), icon);
    EXPECT_EQ(iconPixel(view, 6, 4), behind);

    // Nothing but the image changes: the icon shows the new one.
    view.setTemplateImage(halfTemplate(false), QStringLiteral("right"));
    EXPECT_EQ(iconPixel(view, 1, 4), behind);
    EXPECT_EQ(iconPixel(view, 6, 4), icon);

    // An image with no name is told apart by its own identity.
    view.setTemplateImage(halfTemplate(true));
    EXPECT_EQ(iconPixel(view, 1, 4), icon);
    EXPECT_EQ(iconPixel(view, 6, 4), behind);
}

TEST_F(LabeledFieldIconImageView, FollowsStyleAndDateStatus)
{
    VLILabeledFieldIconImageView view;
    EXPECT_EQ(view.conditionalDisplayStyle(), qint64(VLIConditionalDisplayStyleHidden));
    view.setTemplateImage(halfTemplate(true), QStringLiteral("left"));

    view.setConditionalDisplayDateStatus(VLIConditionalDisplayDateStatusOverdue);
    EXPECT_EQ(iconPixel(view, 1, 4), styleColor(VLIConditionalDisplayStyleHidden, 2));
    EXPECT_EQ(view.conditionalDisplayDateStatus(), unsigned(VLIConditionalDisplayDateStatusOverdue));

    // Hover draws the field's highlight behind the icon.
    view.setConditionalDisplayStyle(VLIConditionalDisplayStyleHover, true);
    EXPECT_EQ(view.conditionalDisplayStyle(), qint64(VLIConditionalDisplayStyleHover));
    EXPECT_EQ(iconPixel(view, 1, 4), styleColor(VLIConditionalDisplayStyleHover, 2));
    EXPECT_EQ(view.highlightColor(), QColor(25, 20, 0));
    EXPECT_EQ(iconPixel(view, 6, 4), QColor(25, 20, 0));
}

TEST_F(LabeledFieldIconImageView, SharesTintedImagesAndRedrawsForANewAppearance)
{
    VLILabeledFieldIconImageView first, second;
    // Each view gets an image of its own, so only the name and the display state are common to
    // both.
    for (VLILabeledFieldIconImageView* view : {&first, &second}) {
        view->setTemplateImage(halfTemplate(true), QStringLiteral("calendar"));
        view->setConditionalDisplayStyle(VLIConditionalDisplayStyleVisible, false);
    }
    // Equal cache keys mean the same image data, not just equal pixels.
    EXPECT_EQ(first.tintedImage().cacheKey(), second.tintedImage().cacheKey());
    EXPECT_TRUE(VLITextFieldConditionalProperties::propertiesWithDisplayStyle(VLIConditionalDisplayStyleVisible, 0)
                    ->hasImageForKey(QStringLiteral("calendar")));

    // No setter is called on the views after this; the 9 must reach the icon as its blue part
    // through the next render alone.
    install(9);
    EXPECT_EQ(iconPixel(first, 1, 4), QColor(40, 0, 9));
    EXPECT_EQ(first.tintedImage().cacheKey(), second.tintedImage().cacheKey());
}

} // namespace
} // namespace velloc
