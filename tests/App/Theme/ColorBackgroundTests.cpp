// Plain backgrounds: the colour background paints within its insets, clips
// to its corners, frames the edges it is told to with one-point lines and a
// bevel one point inside them, and makes its texture mask at most 256
// pixels high, once per height; the background colour view takes its colour
// from the theme and follows it, or keeps its own.

#include "Theme/ThemeTestSupport.h"

#include "App/Theme/BackgroundColorView.h"
#include "App/Theme/VLIColorBackgroundView.h"
#include "PlatformUI/TestSupport.h"

#include <QPainter>

using namespace themetest;

namespace {

// Three opaque colours that differ clearly, so one pixel tells whether the fill, the border or
// nothing was painted there, and exact comparison works.
const QColor Fill(0x20, 0x40, 0x80);
const QColor Border(0xff, 0x00, 0x00);
const QColor Canvas(0x00, 0xff, 0x00);

// Paints on a canvas-coloured image, so untouched pixels keep Canvas. A null rectangle, the
// default, stands for the whole image.
QImage paint(VLIColorBackground& background, QSize size = QSize(40, 30), QRectF rect = {})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Canvas);
    QPainter painter(&image);
    background.drawInRect(&painter, rect.isNull() ? QRectF(QPointF(0, 0), QSizeF(size)) : rect);
    return image;
}

TEST(ColorBackgrounds, PaintWithinTheirInsetsAndNothingWhenTheInsetsLeaveNoRoom)
{
    VLIColorBackground background;
    background.setBackgroundColor(Fill);
    // The order is top, left, bottom, right. On the 40 by 30 image the fill therefore covers x
    // from 3 to 40 - 5 - 1 = 34 and y from 2 to 30 - 4 - 1 = 25; the points below lie on both
    // sides of those limits.
    background.setEdgeInsets({2, 3, 4, 5});
    QImage image = paint(background);
    EXPECT_EQ(image.pixelColor(3, 2), Fill);
    EXPECT_EQ(image.pixelColor(34, 25), Fill);
    EXPECT_EQ(image.pixelColor(2, 2), Canvas);
    EXPECT_EQ(image.pixelColor(35, 25), Canvas);
    EXPECT_EQ(image.pixelColor(34, 26), Canvas);

    // The insets add up to 60 across and 40 down, more than the image's 40 by 30. The border is
    // switched on as well, because a frame around a negative rectangle would be just as wrong as a
    // fill.
    background.setEdgeInsets({20, 30, 20, 30});
    background.setDrawsBorder(true);
    background.setBorderColor(Border);
    image = paint(background);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), Canvas) << x << "," << y;
}

TEST(ColorBackgrounds, FrameTheChosenEdgesAndBevelOnePointInsideThem)
{
    VLIColorBackground background;
    background.setBackgroundColor(Fill);
    background.setBorderColor(Border);
    background.setDrawsBorder(true);
    // Without a chosen mask all four edge bits are set: 1 + 2 + 4 + 8 = 15.
    EXPECT_EQ(background.borderMask(), 15u);
    QImage image = paint(background);
    for (const QPoint p : {QPoint(0, 15), QPoint(39, 15), QPoint(20, 0), QPoint(20, 29)})
        EXPECT_EQ(image.pixelColor(p), Border) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixelColor(20, 15), Fill);

    background.setDrawsBevel(true);
    image = paint(background);
    // The bevel's colour is read from the picture and serves as the reference below, so the test
    // requires a line lighter than the fill without fixing its exact shade.
    const QColor bevel = image.pixelColor(1, 15);
    EXPECT_GT(bevel.lightness(), Fill.lightness()) << "a light line one point in";
    EXPECT_EQ(image.pixelColor(20, 1), bevel);
    EXPECT_EQ(image.pixelColor(38, 15), bevel);
    // Going in from the left edge, x = 0 is border, x = 1 bevel and x = 2 fill again, so both
    // lines are one point wide.
    EXPECT_EQ(image.pixelColor(0, 15), Border);
    EXPECT_EQ(image.pixelColor(2, 15), Fill);

    // Only the top edge: no other border, and the bevel starts at the left edge.
    background.setBorderMask(VLIColorBackground::TopEdge);
    background.setBevelMask(VLIColorBackground::LeftEdge);
    EXPECT_TRUE(background.drawsBorder());
    image = paint(background);
    // The bevel's place depends on the border of the same edge: the top has a border at y = 0,
    // which moves its bevel to y = 1, while the left has none and its bevel sits at x = 0.
    EXPECT_EQ(image.pixelColor(20, 0), Border);
    EXPECT_EQ(image.pixelColor(0, 15), bevel);
    EXPECT_EQ(image.pixelColor(20, 1), bevel) << "bits 1 and 2 go together";
    EXPECT_EQ(image.pixelColor(39, 15), Fill);
}

TEST(ColorBackgrounds, ClipToTheirCornersAndDrawGradientsTopToBottom)
{
    VLIColorBackground background;
    background.setBackgroundGradient(QGradientStops{{0, Qt::black}, {1, Qt::white}});
    background.setCornerRadius(8);
    const QImage image = paint(background);
    // The centre of this pixel is about 10.6 from the corner circle's centre at (8, 8), well
    // beyond the radius of 8, so smoothing at the curve does not reach it.
    EXPECT_EQ(image.pixelColor(0, 0), Canvas) << "outside the rounded corner";
    // Compares two heights and not exact greys, which would depend on how the painter interpolates
    // between the stops.
    EXPECT_LT(image.pixelColor(20, 2).lightness(), image.pixelColor(20, 27).lightness());
}

TEST(ColorBackgrounds, TheTextureMaskIsAtMost256PixelsHighAndMadeOncePerHeight)
{
    QImage pattern(4, 4, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(Qt::black);
    VLIColorBackground background;
    background.setBackgroundTexturePatternImage(pattern);
    background.setBackgroundTextureMaskGradient(VLIColorBackground::standardTextureMaskGradient());

    QImage tall = paint(background, QSize(20, 600));
    // The height of 600 is cut to 256; the mask has a width of its own, 32, whatever the width
    // painted.
    EXPECT_EQ(background.textureMask().size(), QSize(32, 256));
    // An image's cache key changes when its pixels are replaced, so equal keys show that no new
    // mask was made. Heights 600 and 700 both come down to 256 and share one; 100 is under the
    // limit and needs another.
    const qint64 mask = background.textureMask().cacheKey();
    paint(background, QSize(20, 700));
    EXPECT_EQ(background.textureMask().cacheKey(), mask) << "reused, stretched";
    // The pattern is black over a green canvas, so more green means less pattern.
    EXPECT_GT(QColor(tall.pixel(10, 2)).green(), QColor(tall.pixel(10, 597)).green()) << "the mask fades the pattern in towards the bottom";
    paint(background, QSize(20, 100));
    EXPECT_EQ(background.textureMask().height(), 100);
    EXPECT_NE(background.textureMask().cacheKey(), mask);
}

TEST(ColorBackgroundViews, PaintTheirWholeBounds)
{
    VLIColorBackgroundView view;
    view.resize(30, 20);
    view.colorBackground().setBackgroundColor(Fill);
    EXPECT_EQ(view.colorBackground().owner(), &view);
    // grab() renders the widget without it being shown on screen. The two opposite corner pixels
    // prove that no inset is left by default.
    const QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), Fill);
    EXPECT_EQ(image.pixelColor(29, 19), Fill);
}

using BackgroundColorViews = ThemeFixture;

// Both views live through the same switch of style, so the plain one shows that a colour set by
// hand is not replaced by the theme's.
TEST_F(BackgroundColorViews, WithAThemeKeyTheyFollowTheThemeAndWithoutOneKeepTheirColour)
{
    BackgroundColorView themed;
    themed.resize(20, 20);
    themed.setBackgroundColorThemeKey(QStringLiteral("ContentBackgroundColor"));
    BackgroundColorView plain;
    plain.resize(20, 20);
    plain.setBackgroundColor(Fill);
    EXPECT_EQ(themed.grab().toImage().pixelColor(10, 10), QColor(0xff, 0xff, 0xff));
    EXPECT_TRUE(themed.isOpaque());

    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Dark);
    EXPECT_EQ(themed.backgroundColor(), QColor(0x1e, 0x1e, 0x1e));
    EXPECT_EQ(themed.grab().toImage().pixelColor(10, 10), QColor(0x1e, 0x1e, 0x1e));
    EXPECT_EQ(plain.backgroundColor(), Fill);
    EXPECT_EQ(plain.grab().toImage().pixelColor(10, 10), Fill);

    // Half transparent, so the view may no longer claim opaque painting: with that attribute Qt
    // does not clear what lies behind, and old pixels would show through the colour.
    plain.setBackgroundColor(QColor(0, 0, 0, 128));
    EXPECT_FALSE(plain.isOpaque());
    EXPECT_FALSE(plain.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_TRUE(themed.testAttribute(Qt::WA_OpaquePaintEvent));

    // Taking the key away does not bring back an earlier colour. The view keeps the dark one it
    // last got, and the switch to Light then has to leave it alone.
    themed.setBackgroundColorThemeKey({});
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Light);
    EXPECT_EQ(themed.backgroundColor(), QColor(0x1e, 0x1e, 0x1e)) << "no key, no following";
}

} // namespace
