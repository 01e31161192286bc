// Conditional display in the theme's colours: what each style and date status
// looks like in the shipped default theme, light and dark; a change of the
// interface style is heard by conditional display's observers once before and
// once after, and the shared colours and the views follow it; the composition
// root installs the themed provider.

#include "Theme/ThemeTestSupport.h"

#include "AppTestSupport.h"

#include "App/CompositionRoot.h"
#include "App/ContentTableView/VLILabeledFieldIconImageView.h"
#include "App/ContentTableView/VLITextFieldConditionalProperties.h"
#include "App/Theme/ThemedConditionalDisplayColors.h"
#include "PlatformUI/Application.h"

#include <cmath>

using namespace themetest;

namespace {

// Compares what the themed provider hands out with fixed hex strings, in the light and dark
// styles, then checks that observers, shared properties and a rendered icon follow a switch.
// Colours are turned into text first, and an invalid colour becomes "none", so a missing highlight
// can stand in the same tables. The provider is one shared object for the whole process: the
// fixture installs it after the coordinator exists and removes it before the coordinator goes. The
// last test uses no theme fixture and lets the composition root do the installing.
QString hex(const QColor& color) { return color.isValid() ? TAColorToString(color) : QStringLiteral("none"); }

class ThemedConditionalDisplay : public ThemeFixture {
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        // Set outright so that the tests start from light by choice and not through the
        // preference's default. It has to follow the base set-up, which creates the coordinator.
        coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Light);
        ConditionalDisplayColors::setShared(std::make_unique<ThemedConditionalDisplayColors>());
    }
    void TearDown() override
    {
        // Reverse order of the set-up: the provider is a client of the themed appearance, so it
        // leaves while coordinator and appearance are still in place.
        ConditionalDisplayColors::setShared(nullptr);
        ThemeFixture::TearDown();
    }
    // Looks the shared provider up at each call, so it stays right after a test has replaced it.
    static ConditionalDisplayColors& colors() { return ConditionalDisplayColors::shared(); }
};

// The shipped default theme's looks, by the letters of the table below.
struct Looks {
    VellocAppearanceUserInterfaceStyle style;
    const char* name;
    QString text, subdued, dueSoon, overdue, hoverHighlight, pressedHighlight;
    // Index 0 is no date status of note, 1 is due soon and 2 is overdue, the same order as the
    // letters in the rows below.
    QString badgeText[3], badge[3]; // by date status
};

// Goes through both styles, the six display styles and the three date statuses. Take Hover in dark
// with status 2: the third letter of "TDO" is O, which gives #ff7b72, and the highlight H picks
// entry 1, #ffffff17.
TEST_F(ThemedConditionalDisplay, EachStyleAndDateStatusTakesTheShippedThemesColourAndOpacity)
{
    const Looks appearances[] = {
        {VellocAppearanceUserInterfaceStyle::Light, "light", "#4d5356", "#8f9193", "#b25600", "#c01c28", "#00000012", "#00000026",
         {"#474c4f", "#ffffff", "#ffffff"}, {"#00000014", "#b05400", "#c01c28"}},
        {VellocAppearanceUserInterfaceStyle::Dark, "dark", "#c8c8c6", "#8a8a88", "#f0a04b", "#ff7b72", "#ffffff17", "#ffffff2e",
         {"#c0c0be", "#ffffff", "#ffffff"}, {"#ffffff1f", "#b55a06", "#c3303b"}},
    };
    // Per style: the text look for each date status (T text, S subdued, D due
    // soon, O overdue), the highlight (- none, H hover, P pressed) and the opacity.
    struct Row {
        unsigned style;
        // Three letters indexed by date status. Hidden and subdued differ from the others only in
        // the first, so a due or overdue date keeps its own colour there and is dimmed by opacity
        // alone.
        const char* textByDateStatus;
        char highlight;
        double opacity;
    };
    const Row rows[] = {
        {VLIConditionalDisplayStyleHidden, "SDO", '-', 0.0},
        {VLIConditionalDisplayStyleSubdued, "SDO", '-', 0.45},
        {VLIConditionalDisplayStyleHover, "TDO", 'H', 1.0},
        {VLIConditionalDisplayStylePressed, "TDO", 'P', 1.0},
        {VLIConditionalDisplayStyleVisible, "TDO", '-', 1.0},
        {VLIConditionalDisplayStyleTagEditing, "TDO", '-', 1.0},
    };
    for (const Looks& looks : appearances) {
        // The provider is not installed again between the styles, so the dark round also shows
        // that it follows the switch.
        coordinator->setUserInterfaceStyle(looks.style);
        auto text = [&](char letter) {
            switch (letter) {
            case 'S': return looks.subdued;
            case 'D': return looks.dueSoon;
            case 'O': return looks.overdue;
            // T lands here, the plain text colour.
            default: return looks.text;
            }
        };
        // The positions have to match the choice made below: 0 for no highlight, 1 for hover and 2
        // for pressed.
        const QString highlight[] = {QStringLiteral("none"), looks.hoverHighlight, looks.pressedHighlight};
        for (const Row& row : rows) {
            for (unsigned status = 0; status < 3; ++status) {
                SCOPED_TRACE(testing::Message() << looks.name << ", style " << row.style << ", date status " << status);
                EXPECT_EQ(hex(colors().platformColorWithConditionalDisplayStyle(row.style, false, status)), text(row.textByDateStatus[status]));
                // With true the call answers with the highlight behind the text, with false above
                // it gives the text colour. The highlight must be the same for all three date
                // statuses.
                EXPECT_EQ(hex(colors().platformColorWithConditionalDisplayStyle(row.style, true, status)),
                          highlight[row.highlight == 'H' ? 1 : row.highlight == 'P' ? 2 : 0]);
            }
            // Stands outside the status loop because opacity depends on the display style alone.
            EXPECT_DOUBLE_EQ(colors().opacityForConditionalDisplayStyle(row.style), row.opacity) << looks.name << ", style " << row.style;
        }
        for (unsigned status = 0; status < 3; ++status) {
            SCOPED_TRACE(testing::Message() << looks.name << ", badge of date status " << status);
            EXPECT_EQ(hex(colors().sidebarBadgePlatformColorWithDateStatus(status, false)), looks.badgeText[status]);
            EXPECT_EQ(hex(colors().sidebarBadgePlatformColorWithDateStatus(status, true)), looks.badge[status]);
        }
        // The metrics: the theme's animation duration and the layout constants' highlight.
        EXPECT_DOUBLE_EQ(colors().conditionalAccessoryViewAnimationDuration(), 0.15);
        // The literal above pins the shipped value, while this comparison shows that the provider
        // agrees with the theme's own metric.
        EXPECT_DOUBLE_EQ(colors().conditionalAccessoryViewAnimationDuration(),
                         VLIThemedAppearance::appearance()->VLIContentConditionalAccessoryViewAnimationDuration());
        EXPECT_DOUBLE_EQ(colors().textFieldHighlightCornerRadius(), 4);
        EXPECT_DOUBLE_EQ(colors().textFieldHighlightPadding(), 3);
    }
}

TEST_F(ThemedConditionalDisplay, AStyleSwitchIsHeardOnceBeforeAndOnceAfterAndTheColoursFollow)
{
    QStringList journal;
    // Asks the shared provider at the moment of the call, so inside an observer it shows which
    // colours are in force just then.
    auto visibleText = [] { return hex(colors().platformColorWithConditionalDisplayStyle(VLIConditionalDisplayStyleVisible, false, 0)); };
    // The token is kept for the whole test, as later switches have to be heard too. It is declared
    // after the journal and so goes before it.
    auto token = ConditionalDisplayColors::addAppearanceChangeObserver([&] { journal.append(QStringLiteral("will ") + visibleText()); },
                                                                       [&] { journal.append(QStringLiteral("did ") + visibleText()); });
    const auto lightOverdue =
        VLITextFieldConditionalProperties::propertiesWithDisplayStyle(VLIConditionalDisplayStyleVisible, VLIConditionalDisplayDateStatusOverdue);
    EXPECT_EQ(hex(lightOverdue->foregroundColor()), "#c01c28");

    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Dark);
    EXPECT_EQ(joined(journal), "will #4d5356 | did #c8c8c6") << "the old colours before, the new ones after, once each";
    // Has to be fetched again after the switch, since the object from before belongs to the light
    // style.
    const auto darkOverdue =
        VLITextFieldConditionalProperties::propertiesWithDisplayStyle(VLIConditionalDisplayStyleVisible, VLIConditionalDisplayDateStatusOverdue);
    EXPECT_NE(darkOverdue, lightOverdue) << "the shared colours of the old style went with it";
    EXPECT_EQ(hex(darkOverdue->foregroundColor()), "#ff7b72");

    journal.clear();
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Dark);
    EXPECT_TRUE(journal.isEmpty()) << "no change, nothing heard";

    // The same pair of colours the other way round, so going back is heard like going there.
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Light);
    EXPECT_EQ(joined(journal), "will #c8c8c6 | did #4d5356");
}

// An overdue date's calendar under the pointer, as the person sees it, before and after a switch to dark.
TEST_F(ThemedConditionalDisplay, AnIconOnScreenRedrawsInTheNewStyle)
{
    QImage calendar(8, 8, QImage::Format_ARGB32_Premultiplied);
    // The black is only the shape of the template. The icon draws it in the status colour, which
    // is why the pixel read below is red and not black.
    calendar.fill(Qt::black);
    VLILabeledFieldIconImageView icon;
    icon.setTemplateImage(calendar, QStringLiteral("themedCalendar"));
    icon.setConditionalDisplayDateStatus(VLIConditionalDisplayDateStatusOverdue);
    icon.setConditionalDisplayStyle(VLIConditionalDisplayStyleHover, false);
    // No layout gives the view a size here, so it takes the one it asks for.
    icon.resize(icon.sizeHint());
    const int padding = int(std::lround(VLILabeledFieldIconImageView::highlightPadding()));
    auto iconPixel = [&] {
        QImage image(icon.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        icon.render(&image);
        // Reads a point 4 pixels into the 8 by 8 image, past the highlight's padding. With a
        // padding of 3 that is (7, 7), where the image would cover 3 to 10. The template is solid
        // there, so neither the white ground nor the highlight shows through.
        return hex(image.pixelColor(padding + 4, padding + 4));
    };
    EXPECT_EQ(iconPixel(), "#c01c28");
    EXPECT_EQ(hex(icon.highlightColor()), "#00000012");

    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Dark);
    // No setter was called on the icon since the switch, so the new colour comes from the view
    // following the style itself. Rendering paints at once and needs no event loop.
    EXPECT_EQ(iconPixel(), "#ff7b72");
    EXPECT_EQ(hex(icon.highlightColor()), "#ffffff17");
}

TEST_F(ThemedConditionalDisplay, ItsRegistrationWithTheThemedAppearanceEndsWithIt)
{
    const int clients = VLIThemedAppearance::clientCount();
    // The new provider is built before the old one is replaced, so both exist for a moment. The
    // count is read only after that.
    ConditionalDisplayColors::setShared(std::make_unique<ThemedConditionalDisplayColors>());
    EXPECT_EQ(VLIThemedAppearance::clientCount(), clients) << "the replaced provider left, the new one came";
    ConditionalDisplayColors::setShared(nullptr);
    // One fewer, because the count taken at the start included the fixture's provider.
    EXPECT_EQ(VLIThemedAppearance::clientCount(), clients - 1);
}

using ThemedConditionalDisplayInstallation = apptest::IsolatedTest;

TEST_F(ThemedConditionalDisplayInstallation, TheCompositionRootInstallsTheThemedProvider)
{
    // Clears whatever an earlier test left, so that the themed provider found later can only come
    // from the root.
    ConditionalDisplayColors::setShared(nullptr);
    ASSERT_EQ(dynamic_cast<ThemedConditionalDisplayColors*>(&ConditionalDisplayColors::shared()), nullptr);
    {
        CompositionRoot root;
        EXPECT_NE(dynamic_cast<ThemedConditionalDisplayColors*>(&ConditionalDisplayColors::shared()), nullptr);
        // Compared with the colour source itself and not with a hex string, so the check holds in
        // whatever style is in force.
        EXPECT_EQ(ConditionalDisplayColors::shared().platformColorWithConditionalDisplayStyle(VLIConditionalDisplayStyleVisible, false, 0),
                  VLUIColor::platformColorWithConditionalDisplayStyle(VLIConditionalDisplayStyleVisible, false, 0));
        // Taken off while the root is still alive, since the application object is shared and
        // outlasts this scope.
        platform::Application::shared()->setMainMenu(nullptr);
    }
    // The theme fixture's clean-up does not run for this test, so the shared state is put back by
    // hand. The palette is installed last, once appearance and colour theme are at their defaults.
    ConditionalDisplayColors::setShared(nullptr);
    TAAppearanceMode::resetForTesting();
    VLUIColor::setCurrentTheme(VLUIColor::defaultTheme());
    VLUIColor::installApplicationPalette();
}

} // namespace
