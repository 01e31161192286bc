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
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks the colour themes in two ways: by asking a theme for a given appearance, and by setting
// the current theme and drawing appearance and comparing what the static lookups resolve to.
// Expected colours mostly come from the themes by name, with contrast and lightness checks on top,
// so shades can be retuned without touching most tests. The theme and the appearance are shared by
// the whole process, so the fixture restores them around each test. An application palette has to
// be installed again after either changes, as the last test does.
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
        // Comes last because the palette is made from the appearance and theme just restored.
        // GoogleTest runs this even after a failed ASSERT, so a dark palette doesn't leak into the
        // next test.
        VLUIColor::installApplicationPalette();
    }
};

TEST_F(ColorThemes, TheShippedThemesGiveEveryRoleAndTheSameColoursInEachAppearance)
{
    // The default theme's light names are the yardstick for all four pairs of theme and
    // appearance, so a colour missing from one of them shows up as a difference.
    const QStringList names = VLUIColor::defaultTheme()->colorNames(TAAppearanceName::Light);
    // A floor on the count keeps the comparisons below from passing on empty lists.
    EXPECT_GE(names.size(), 10);
    for (const VLUIColorTheme* theme : {VLUIColor::defaultTheme(), VLUIColor::darkBlackTheme()}) {
        for (TAAppearanceName appearance : {TAAppearanceName::Light, TAAppearanceName::Dark}) {
            SCOPED_TRACE(theme->name().toStdString() + (appearance == TAAppearanceName::Dark ? " dark" : " light"));
            QStringList problems;
            EXPECT_EQ(theme->paletteRoleNames(appearance), VLUIColorTheme::knownPaletteRoleNames());
            EXPECT_EQ(theme->colorNames(appearance), names);
            const QPalette palette = theme->palette(appearance);
            // Serves as the expected answer: backgrounds must equal it and texts must differ from
            // it. In the light appearance it is false, so the window must not count as dark while
            // its text must.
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
    // Strictly darker, so the default theme's dark window can't be pure black itself.
    EXPECT_LT(VLUIColor::darkBlackTheme()->palette(TAAppearanceName::Dark).color(QPalette::Window).lightness(),
              VLUIColor::defaultTheme()->palette(TAAppearanceName::Dark).color(QPalette::Window).lightness());
    EXPECT_EQ(VLUIColor::darkBlackTheme()->color(QStringLiteral("contentBackground"), TAAppearanceName::Dark), QColor(Qt::black));
}

TEST_F(ColorThemes, ColoursResolveInTheCurrentThemeAndDrawingAppearance)
{
    // Taken before the dark scope opens, to compare with once it has closed.
    const QColor light = VLUIColor::contentBackgroundPlatformColor();
    {
        // Drawing counts as dark until the closing brace, where the scope object is destroyed and
        // the former appearance returns.
        const TAAppearanceMode::DrawingScope dark(TAAppearanceName::Dark);
        EXPECT_EQ(VLUIColor::contentBackgroundPlatformColor(), VLUIColor::defaultTheme()->color(QStringLiteral("contentBackground"), TAAppearanceName::Dark));
        // The scope covers the appearance and not the theme, so this setting stays on after the
        // brace.
        VLUIColor::setCurrentTheme(VLUIColor::darkBlackTheme());
        EXPECT_EQ(VLUIColor::contentBackgroundPlatformColor(), QColor(Qt::black));
        EXPECT_EQ(VLUIColor::palette(), VLUIColor::darkBlackTheme()->palette(TAAppearanceName::Dark));
    }
    // The black theme is still current here, so this holds only while both themes share the same
    // light content background.
    EXPECT_EQ(VLUIColor::contentBackgroundPlatformColor(), light);
    EXPECT_EQ(VLUIColor::colorNamed(QStringLiteral("noSuchColour")), QColor(0x80, 0x80, 0x80)) << "grey, not a crash";
}

// WCAG's contrast ratio of two opaque colours (1 to 21).
double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance: the channels are made linear and then weighted. The weights add up to 1,
    // so white gives 1 and black gives 0.
    auto luminance = [](const QColor& c) {
        // Undoes the sRGB curve, with a straight line near black and a power above it. A channel
        // of 0.5 becomes about 0.214, so averaging the raw values would misjudge mid tones.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter. Black and
    // white give 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What conditional display looks like comes from the theme's named colours:
// a coloured date in every style, grey text when hidden or subdued, a
// highlight only under the pointer or when pressed; and it reads on the
// content background of each shipped theme, light and dark.
TEST_F(ColorThemes, ConditionalDisplayTakesTheThemesColoursInEachAppearance)
{
    // One expected outcome, held as colour names instead of colours, so the same row can be
    // checked against each theme and appearance.
    struct Row {
        unsigned style;
        unsigned dateStatus;
        const char* text;
        const char* highlight; // none: no highlight
    };
    // A date status of 1 or 2 decides the text colour whatever the style: style 1 is subdued at
    // status 0 but due soon at status 1. The highlight depends on the style alone, hover for 2 and
    // pressed for 3.
    const Row rows[] = {
        {0, 0, "conditionalDisplaySubduedText", nullptr},
        {1, 0, "conditionalDisplaySubduedText", nullptr},
        {2, 0, "conditionalDisplayText", "conditionalDisplayHoverHighlight"},
        {3, 0, "conditionalDisplayText", "conditionalDisplayPressedHighlight"},
        {4, 0, "conditionalDisplayText", nullptr},
        {5, 0, "conditionalDisplayText", nullptr},
        {1, 1, "conditionalDisplayDueSoonText", nullptr},
        {2, 1, "conditionalDisplayDueSoonText", "conditionalDisplayHoverHighlight"},
        {4, 1, "conditionalDisplayDueSoonText", nullptr},
        {0, 2, "conditionalDisplayOverdueText", nullptr},
        {3, 2, "conditionalDisplayOverdueText", "conditionalDisplayPressedHighlight"},
        {4, 2, "conditionalDisplayOverdueText", nullptr},
        {5, 2, "conditionalDisplayOverdueText", nullptr},
    };
    // Indexed by style, so a row with a style above 5 needs an entry here too, or the lookup below
    // runs past the end.
    const double opacities[] = {0.0, 0.45, 1.0, 1.0, 1.0, 1.0};
    for (const VLUIColorTheme* theme : {VLUIColor::defaultTheme(), VLUIColor::darkBlackTheme()}) {
        // The lookups under test take no theme or appearance, so both have to be made current
        // first: the theme here, the appearance by the scope below.
        VLUIColor::setCurrentTheme(theme);
        for (TAAppearanceName appearance : {TAAppearanceName::Light, TAAppearanceName::Dark}) {
            const TAAppearanceMode::DrawingScope drawing(appearance);
            const bool dark = appearance == TAAppearanceName::Dark;
            const QColor background = theme->color(QStringLiteral("contentBackground"), appearance);
            for (const Row& row : rows) {
                SCOPED_TRACE(testing::Message() << theme->name().toStdString() << (dark ? " dark" : " light") << ", style " << row.style
                                                << ", status " << row.dateStatus);
                // The name has to be known to the theme, so that the equality below can't be two
                // fallback colours agreeing.
                ASSERT_TRUE(theme->hasColor(QString::fromLatin1(row.text), appearance));
                // The flag chooses which colour is asked for: false gives the text, true the
                // highlight behind it.
                const QColor text = VLUIColor::platformColorWithConditionalDisplayStyle(row.style, false, row.dateStatus);
                EXPECT_EQ(text, theme->color(QString::fromLatin1(row.text), appearance));
                // The text colour is fully opaque even for styles 0 and 1; their fading is a
                // separate opacity, checked at the end of the loop.
                EXPECT_EQ(text.alpha(), 255);
                const QColor highlight = VLUIColor::platformColorWithConditionalDisplayStyle(row.style, true, row.dateStatus);
                // A highlight needs an alpha from 1 to 127, visible but less than half opaque. A
                // style without one gives an invalid colour, which callers can tell from a
                // transparent one.
                if (row.highlight) {
                    EXPECT_EQ(highlight, theme->color(QString::fromLatin1(row.highlight), appearance));
                    EXPECT_GT(highlight.alpha(), 0);
                    EXPECT_LT(highlight.alpha(), 128) << "a tint over the row, the text still reads through it";
                } else {
                    EXPECT_FALSE(highlight.isValid());
                }
                EXPECT_DOUBLE_EQ(VLUIColor::opacityForConditionalDisplayStyle(row.style), opacities[row.style]);
            }
            SCOPED_TRACE(theme->name().toStdString() + (dark ? " dark" : " light"));
            // Style 4 stands in for ordinary text and style 1 for subdued text. The ratios are of
            // the colours alone; the 0.45 opacity of style 1 doesn't enter.
            const QColor visible = VLUIColor::platformColorWithConditionalDisplayStyle(4, false, 0);
            const QColor subdued = VLUIColor::platformColorWithConditionalDisplayStyle(1, false, 0);
            // Subdued text has a lower floor than ordinary text, 3 against 4.5, and must also stay
            // below it in contrast, so raising one colour may mean raising the other.
            EXPECT_GE(contrast(visible, background), 4.5);
            EXPECT_GE(contrast(subdued, background), 3.0);
            EXPECT_LT(contrast(subdued, background), contrast(visible, background)) << "subdued recedes";
            for (unsigned status : {1u, 2u})
                EXPECT_GE(contrast(VLUIColor::platformColorWithConditionalDisplayStyle(4, false, status), background), 4.5) << status;
            // Due soon and overdue must differ from each other, as both could pass the contrast
            // check with the same colour.
            EXPECT_NE(VLUIColor::platformColorWithConditionalDisplayStyle(4, false, 1), VLUIColor::platformColorWithConditionalDisplayStyle(4, false, 2));
            EXPECT_NE(TAColorIsDark(visible), dark);
            // A hover highlight is lighter work than a press.
            EXPECT_LT(VLUIColor::platformColorWithConditionalDisplayStyle(2, true, 0).alpha(),
                      VLUIColor::platformColorWithConditionalDisplayStyle(3, true, 0).alpha());
        }
    }
}

// A sidebar badge: its text, or with the highlight its badge, by date status;
// due-soon and overdue counts are set apart, and their text reads on their badge.
TEST_F(ColorThemes, SidebarBadgesTakeTheThemesColoursByDateStatus)
{
    // Names the text and badge colours expected for one date status; unlike the rows above, there
    // is no style and the badge is always there.
    struct Row {
        unsigned dateStatus;
        const char* text;
        const char* badge;
    };
    const Row rows[] = {
        {0, "sidebarBadgeText", "sidebarBadgeBackground"},
        {1, "sidebarBadgeDueSoonText", "sidebarBadgeDueSoonBackground"},
        {2, "sidebarBadgeOverdueText", "sidebarBadgeOverdueBackground"},
    };
    for (const VLUIColorTheme* theme : {VLUIColor::defaultTheme(), VLUIColor::darkBlackTheme()}) {
        VLUIColor::setCurrentTheme(theme);
        for (TAAppearanceName appearance : {TAAppearanceName::Light, TAAppearanceName::Dark}) {
            const TAAppearanceMode::DrawingScope drawing(appearance);
            // The badge is drawn over the sidebar, so this is the colour that shows through where
            // the badge is translucent.
            const QColor background = theme->color(QStringLiteral("sidebarBackground"), appearance);
            for (const Row& row : rows) {
                SCOPED_TRACE(testing::Message() << theme->name().toStdString() << (appearance == TAAppearanceName::Dark ? " dark" : " light")
                                                << ", status " << row.dateStatus);
                ASSERT_TRUE(theme->hasColor(QString::fromLatin1(row.badge), appearance));
                const QColor text = VLUIColor::sidebarBadgePlatformColorWithDateStatus(row.dateStatus, false);
                const QColor badge = VLUIColor::sidebarBadgePlatformColorWithDateStatus(row.dateStatus, true);
                EXPECT_EQ(text, theme->color(QString::fromLatin1(row.text), appearance));
                EXPECT_EQ(badge, theme->color(QString::fromLatin1(row.badge), appearance));
                // What the badge shows over the sidebar, and the count on it.
                const QColor shown = QColor::fromRgbF(background.redF() * (1 - badge.alphaF()) + badge.redF() * badge.alphaF(),
                                                      background.greenF() * (1 - badge.alphaF()) + badge.greenF() * badge.alphaF(),
                                                      background.blueF() * (1 - badge.alphaF()) + badge.blueF() * badge.alphaF());
                // The contrast formula needs opaque colours, hence the blend above. A background
                // channel of 0.2 under a badge channel of 0.8 with alpha 0.25 shows as 0.2 * 0.75
                // + 0.8 * 0.25 = 0.35.
                EXPECT_GE(contrast(text, shown), 4.5);
            }
            EXPECT_NE(VLUIColor::sidebarBadgePlatformColorWithDateStatus(1, true), VLUIColor::sidebarBadgePlatformColorWithDateStatus(2, true));
            EXPECT_NE(VLUIColor::sidebarBadgePlatformColorWithDateStatus(0, true), VLUIColor::sidebarBadgePlatformColorWithDateStatus(2, true));
        }
    }
}

TEST_F(ColorThemes, AThemeReadsWhatItCanAndTakesTheRestFromItsBase)
{
    QStringList problems;
    // Gives the dark appearance alone, with one usable and one unusable entry in each section:
    // titleText is a number and not a colour string, and Sparkle is no palette role.
    const VLUIColorTheme theme(QStringLiteral("Partial"),
                               {{QStringLiteral("Dark"),
                                 QVariantMap{{QStringLiteral("Colors"), QVariantMap{{QStringLiteral("contentBackground"), QStringLiteral("#010203")},
                                                                                     {QStringLiteral("titleText"), 12}}},
                                             {QStringLiteral("Palette"), QVariantMap{{QStringLiteral("Window"), QStringLiteral("#111111")},
                                                                                      {QStringLiteral("Sparkle"), QStringLiteral("#222222")}}}}}},
                               VLUIColor::defaultTheme(), &problems);
    // Unusable entries are reported by their path and skipped. What is merely left out, such as
    // the Text role or the whole light appearance, is no problem and isn't listed.
    EXPECT_EQ(problems, (QStringList{QStringLiteral("Dark.Colors.titleText"), QStringLiteral("Dark.Palette.Sparkle")}));
    EXPECT_EQ(theme.color(QStringLiteral("contentBackground"), TAAppearanceName::Dark), QColor(1, 2, 3));
    // A rejected entry counts as absent, so the base theme's colour shows instead of a grey
    // fallback.
    EXPECT_EQ(theme.color(QStringLiteral("titleText"), TAAppearanceName::Dark),
              VLUIColor::defaultTheme()->color(QStringLiteral("titleText"), TAAppearanceName::Dark));
    EXPECT_EQ(theme.palette(TAAppearanceName::Dark).color(QPalette::Window), QColor(0x11, 0x11, 0x11));
    EXPECT_EQ(theme.palette(TAAppearanceName::Dark).color(QPalette::Text), VLUIColor::defaultTheme()->palette(TAAppearanceName::Dark).color(QPalette::Text));
    // With no light section at all, the whole light palette is the base's.
    EXPECT_EQ(theme.palette(TAAppearanceName::Light), VLUIColor::defaultTheme()->palette(TAAppearanceName::Light));
}

TEST_F(ColorThemes, TheWelcomeViewFollowsTheApplicationPaletteWhateverItsWindowWasGiven)
{
    VLUIColor::installApplicationPalette();
    QWidget window;
    // Qt hands a window's palette down to its children, so without steps of its own the view would
    // take on these dark colours while the application is light.
    QPalette foreign;
    foreign.setColor(QPalette::Window, QColor(0x26, 0x27, 0x2b));
    foreign.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    window.setPalette(foreign);
    auto* view = new WelcomeView({}, &window);
    window.resize(800, 600);
    // There is no layout in the window, so the view has to be given its size itself.
    view->resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Renders the view anew on each call, so it shows what is painted now. The pixel lies close to
    // the corner, on the bare background.
    auto backgroundPixel = [&] { return view->grab().toImage().pixelColor(4, 4); };
    const QPalette light = VLUIColor::defaultTheme()->palette(TAAppearanceName::Light);
    EXPECT_EQ(view->palette().color(QPalette::Window), light.color(QPalette::Window));
    EXPECT_EQ(view->createDatabaseButton()->palette().color(QPalette::ButtonText), light.color(QPalette::ButtonText));
    // Checks the painted result too, as a view can hold the right palette and still leave its
    // background unfilled.
    EXPECT_EQ(backgroundPixel(), light.color(QPalette::Window));

    TAAppearanceMode::setApplicationAppearance(TAAppearanceName::Dark);
    // Installing reads the effective appearance, so it has to come after the switch to dark.
    VLUIColor::installApplicationPalette();
    QCoreApplication::processEvents(); // Qt tells the windows on the next turn
    const QPalette dark = VLUIColor::defaultTheme()->palette(TAAppearanceName::Dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark.color(QPalette::Window));
    EXPECT_EQ(view->palette().color(QPalette::Window), dark.color(QPalette::Window));
    // The message takes a named theme colour in place of the palette's usual window text, so it
    // too has to be refreshed when the appearance changes.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("WelcomeMessage"))->palette().color(QPalette::WindowText),
              VLUIColor::defaultTheme()->color(QStringLiteral("metadataText"), TAAppearanceName::Dark));
    EXPECT_EQ(backgroundPixel(), dark.color(QPalette::Window));
}

} // namespace
