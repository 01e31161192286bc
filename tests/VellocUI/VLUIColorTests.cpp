// The product's colour themes: the shipped ones give every palette role and
// the same named colours in light and in dark; colours resolve in the current
// drawing appearance and theme; the palette installed application-wide is
// the one of the effective appearance, and the welcome view follows it even
// inside a window that was given a palette of its own.

#include "VellocUI/VLUIColor.h"
#include "VellocUI/WelcomeView.h"

#include "TesselAppKit/TAColor.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ColorThemes : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAAppearanceMode::resetForTesting();
        VLUIColor::setCurrentTheme(VLUIColor::defaultTheme());
    }
    void TearDown() override
    {
        TAAppearanceMode::resetForTesting();
        VLUIColor::setCurrentTheme(VLUIColor::defaultTheme());
        VLUIColor::installApplicationPalette();
    }
};

TEST_F(ColorThemes, TheShippedThemesGiveEveryRoleAndTheSameColoursInEachAppearance)
{
    const QStringList names = VLUIColor::defaultTheme()->colorNames(TAAppearanceName::Light);
    EXPECT_GE(names.size(), 10);
    for (const VLUIColorTheme* theme : {VLUIColor::defaultTheme(), VLUIColor::darkBlackTheme()}) {
        for (TAAppearanceName appearance : {TAAppearanceName::Light, TAAppearanceName::Dark}) {
            SCOPED_TRACE(theme->name().toStdString() + (appearance == TAAppearanceName::Dark ? " dark" : " light"));
            QStringList problems;
            EXPECT_EQ(theme->paletteRoleNames(appearance), VLUIColorTheme::knownPaletteRoleNames());
            EXPECT_EQ(theme->colorNames(appearance), names);
            const QPalette palette = theme->palette(appearance);
            const bool dark = appearance == TAAppearanceName::Dark;
            EXPECT_EQ(TAColorIsDark(palette.color(QPalette::Window)), dark);
            EXPECT_EQ(TAColorIsDark(palette.color(QPalette::Base)), dark);
            EXPECT_NE(TAColorIsDark(palette.color(QPalette::WindowText)), dark) << "text stands out from its window";
            EXPECT_NE(TAColorIsDark(palette.color(QPalette::Text)), dark);
            EXPECT_NE(TAColorIsDark(palette.color(QPalette::ButtonText)), dark);
            EXPECT_EQ(TAColorIsDark(theme->color(QStringLiteral("contentBackground"), appearance)), dark);
            EXPECT_NE(TAColorIsDark(theme->color(QStringLiteral("titleText"), appearance)), dark);
            EXPECT_NE(palette.color(QPalette::Disabled, QPalette::Text), palette.color(QPalette::Active, QPalette::Text));
        }
    }
    // The black theme is light as the default theme, and darker than it in the dark.
    EXPECT_EQ(VLUIColor::darkBlackTheme()->palette(TAAppearanceName::Light), VLUIColor::defaultTheme()->palette(TAAppearanceName::Light));
    EXPECT_LT(VLUIColor::darkBlackTheme()->palette(TAAppearanceName::Dark).color(QPalette::Window).lightness(),
              VLUIColor::defaultTheme()->palette(TAAppearanceName::Dark).color(QPalette::Window).lightness());
    EXPECT_EQ(VLUIColor::darkBlackTheme()->color(QStringLiteral("contentBackground"), TAAppearanceName::Dark), QColor(Qt::black));
}

TEST_F(ColorThemes, ColoursResolveInTheCurrentThemeAndDrawingAppearance)
{
    const QColor light = VLUIColor::contentBackgroundPlatformColor();
    {
        const TAAppearanceMode::DrawingScope dark(TAAppearanceName::Dark);
        EXPECT_EQ(VLUIColor::contentBackgroundPlatformColor(), VLUIColor::defaultTheme()->color(QStringLiteral("contentBackground"), TAAppearanceName::Dark));
        VLUIColor::setCurrentTheme(VLUIColor::darkBlackTheme());
        EXPECT_EQ(VLUIColor::contentBackgroundPlatformColor(), QColor(Qt::black));
        EXPECT_EQ(VLUIColor::palette(), VLUIColor::darkBlackTheme()->palette(TAAppearanceName::Dark));
    }
    EXPECT_EQ(VLUIColor::contentBackgroundPlatformColor(), light);
    EXPECT_EQ(VLUIColor::colorNamed(QStringLiteral("noSuchColour")), QColor(0x80, 0x80, 0x80)) << "grey, not a crash";
}

TEST_F(ColorThemes, AThemeReadsWhatItCanAndTakesTheRestFromItsBase)
{
    QStringList problems;
    const VLUIColorTheme theme(QStringLiteral("Partial"),
                               {{QStringLiteral("Dark"),
                                 QVariantMap{{QStringLiteral("Colors"), QVariantMap{{QStringLiteral("contentBackground"), QStringLiteral("#010203")},
                                                                                     {QStringLiteral("titleText"), 12}}},
                                             {QStringLiteral("Palette"), QVariantMap{{QStringLiteral("Window"), QStringLiteral("#111111")},
                                                                                      {QStringLiteral("Sparkle"), QStringLiteral("#222222")}}}}}},
                               VLUIColor::defaultTheme(), &problems);
    EXPECT_EQ(problems, (QStringList{QStringLiteral("Dark.Colors.titleText"), QStringLiteral("Dark.Palette.Sparkle")}));
    EXPECT_EQ(theme.color(QStringLiteral("contentBackground"), TAAppearanceName::Dark), QColor(1, 2, 3));
    EXPECT_EQ(theme.color(QStringLiteral("titleText"), TAAppearanceName::Dark),
              VLUIColor::defaultTheme()->color(QStringLiteral("titleText"), TAAppearanceName::Dark));
    EXPECT_EQ(theme.palette(TAAppearanceName::Dark).color(QPalette::Window), QColor(0x11, 0x11, 0x11));
    EXPECT_EQ(theme.palette(TAAppearanceName::Dark).color(QPalette::Text), VLUIColor::defaultTheme()->palette(TAAppearanceName::Dark).color(QPalette::Text));
    EXPECT_EQ(theme.palette(TAAppearanceName::Light), VLUIColor::defaultTheme()->palette(TAAppearanceName::Light));
}

TEST_F(ColorThemes, TheWelcomeViewFollowsTheApplicationPaletteWhateverItsWindowWasGiven)
{
    VLUIColor::installApplicationPalette();
    QWidget window;
    QPalette foreign;
    foreign.setColor(QPalette::Window, QColor(0x26, 0x27, 0x2b));
    foreign.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    window.setPalette(foreign);
    auto* view = new WelcomeView({}, &window);
    window.resize(800, 600);
    view->resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto backgroundPixel = [&] { return view->grab().toImage().pixelColor(4, 4); };
    const QPalette light = VLUIColor::defaultTheme()->palette(TAAppearanceName::Light);
    EXPECT_EQ(view->palette().color(QPalette::Window), light.color(QPalette::Window));
    EXPECT_EQ(view->createDatabaseButton()->palette().color(QPalette::ButtonText), light.color(QPalette::ButtonText));
    EXPECT_EQ(backgroundPixel(), light.color(QPalette::Window));

    TAAppearanceMode::setApplicationAppearance(TAAppearanceName::Dark);
    VLUIColor::installApplicationPalette();
    QCoreApplication::processEvents(); // Qt tells the windows on the next turn
    const QPalette dark = VLUIColor::defaultTheme()->palette(TAAppearanceName::Dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark.color(QPalette::Window));
    EXPECT_EQ(view->palette().color(QPalette::Window), dark.color(QPalette::Window));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("WelcomeMessage"))->palette().color(QPalette::WindowText),
              VLUIColor::defaultTheme()->color(QStringLiteral("metadataText"), TAAppearanceName::Dark));
    EXPECT_EQ(backgroundPixel(), dark.color(QPalette::Window));
}

} // namespace
