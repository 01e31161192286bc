// Every window follows the one interface style: the welcome window and a
// database window show the same palette, and paint light in the light style
// and dark in the dark and black ones; an alert shown as a sheet on either
// draws with it too.

#include "Theme/ThemeTestSupport.h"

#include "AppTestSupport.h"
#include "App/FirstRunController.h"
#include "App/Theme/VellocAppearance.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/TestSupport.h"
#include "VellocUI/WelcomeView.h"

#include <QApplication>
#include <QPushButton>

using namespace themetest;

namespace {

// Shows the welcome window and a database window together, changes the style preference four times
// and compares both windows, and an alert sheet on the database window, with the palette expected
// for that style. Palettes are compared as text, and grabbed pixels then show what was really
// painted. Showing windows and answering the alert finish in the event loop, so the test waits for
// a condition before it goes on.
class Windows : public ThemeFixture {
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        // Comes after the base set-up, so that the test's own coordinator is already the shared
        // one.
        VellocAppearance::setup();
    }
    void TearDown() override
    {
        // Null when no welcome window was ever made, for instance after a test that stopped early.
        if (FirstRunController* first = FirstRunController::sharedFirstRunController())
            first->close();
        // One turn of the run loop lets work left over from closing finish while the coordinator
        // still exists.
        platform::RunLoop::runFor(0);
        ThemeFixture::TearDown();
    }
    // As a member it is made before SetUp and destroyed after TearDown, so it covers both.
    apptest::IsolatedHome home;
};

// Joins nine active roles and the disabled button text in a fixed order, so one string comparison
// covers them all and a failure shows which role differs.
QString describe(const QPalette& palette)
{
    QStringList roles;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
                                     QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText, QPalette::PlaceholderText})
        roles << TAColorToString(palette.color(QPalette::Active, role));
    roles << TAColorToString(palette.color(QPalette::Disabled, QPalette::ButtonText));
    return roles.join(QLatin1Char(' '));
}

TEST_F(Windows, TheWelcomeWindowAndADatabaseWindowShowTheSamePaletteInLightAndInDark)
{
    FirstRunController::showFirstRunWindow();
    FirstRunController* first = FirstRunController::sharedFirstRunController();
    ASSERT_TRUE(first);
    ASSERT_TRUE(platform::test::runUntil([&] { return first->window()->isVisible(); }));
    WelcomeView* welcome = first->welcomeView();
    ASSERT_TRUE(welcome);
    DocumentWindowController database;
    database.showWindow(nullptr);
    platform::Window* databaseWindow = database.window();
    ASSERT_TRUE(platform::test::runUntil([&] { return databaseWindow->isVisible(); }));

    // Each row differs in style from the one before, so every round is a real change. Black
    // expects the dark palette because the default colour theme is in force, and automatic expects
    // light because the fixture resets the desktop to light.
    const struct {
        VellocAppearanceUserInterfaceStyle style;
        const char* name;
        bool dark;
    } styles[] = {
        {VellocAppearanceUserInterfaceStyle::Dark, "dark", true},
        {VellocAppearanceUserInterfaceStyle::Light, "light", false},
        {VellocAppearanceUserInterfaceStyle::Black, "black", true},
        {VellocAppearanceUserInterfaceStyle::Automatic, "automatic on a light desktop", false},
    };
    for (const auto& s : styles) {
        SCOPED_TRACE(s.name);
        // Goes through the preference and not the coordinator's setter, so the path from a stored
        // setting to the windows is tested too.
        VLIThemeCoordinator::userInterfaceStylePreference()->setEnumeratedValue(int(s.style));
        // Gives the windows time to take the palette and repaint before they are compared and
        // grabbed.
        platform::test::runEventLoop(10);
        const QString expected = describe(VLUIColor::paletteForAppearance(s.dark ? TAAppearanceName::Dark : TAAppearanceName::Light));
        EXPECT_EQ(describe(first->window()->palette()).toStdString(), expected.toStdString()) << "the welcome window itself, menu bar included";
        EXPECT_EQ(describe(welcome->palette()).toStdString(), expected.toStdString());
        // A widget further down can hold a palette of its own and stop following its window, so
        // one of those is checked as well.
        EXPECT_EQ(describe(welcome->createDatabaseButton()->palette()).toStdString(), expected.toStdString());
        EXPECT_EQ(describe(databaseWindow->palette()).toStdString(), expected.toStdString());
        EXPECT_EQ(describe(databaseWindow->contentView()->palette()).toStdString(), expected.toStdString());

        // What a person sees: both windows light, or both dark.
        const QImage welcomeImage = first->window()->grab().toImage();
        const QImage databaseImage = databaseWindow->grab().toImage();
        // Two opposite corners, 4 pixels in from the edges: in an image 100 wide the second point
        // is at 95, and the last column is 99.
        for (const QPoint p : {QPoint(4, 4), QPoint(welcomeImage.width() - 5, welcomeImage.height() - 5)})
            EXPECT_EQ(welcomeImage.pixelColor(p), VLUIColor::palette().color(QPalette::Window)) << p.x() << "," << p.y();
        const QColor content = VLIThemedAppearance::appearance()->colorForKeyPath(QStringLiteral("ContentBackgroundColor"));
        // Read near the bottom in the middle, where the window shows the content background and
        // not the palette's window colour.
        EXPECT_EQ(databaseImage.pixelColor(databaseImage.width() / 2, databaseImage.height() - 5), content);
        // Checks the brightness itself, since comparing with the palette alone would also pass if
        // that palette were the wrong one.
        EXPECT_EQ(TAColorIsDark(welcomeImage.pixelColor(4, 4)), s.dark);
        EXPECT_EQ(TAColorIsDark(content), s.dark);

        // An alert on the database window.
        platform::Alert alert;
        alert.setMessageText(QStringLiteral("A question."));
        alert.addButtonWithTitle(QStringLiteral("OK"));
        // Stays empty until the sheet's handler runs. Only the arrival of an answer matters here,
        // not its value.
        std::optional<int> answered;
        alert.beginSheetModalForWindow(databaseWindow, [&](int response) { answered = response; });
        ASSERT_TRUE(platform::test::runUntil([&] { return alert.isShown(); }));
        EXPECT_EQ(describe(alert.window()->palette()).toStdString(), expected.toStdString());
        alert.pressButtonAtIndex(0);
        // The handler writes to a local of this round through a reference, so the round may not
        // end before it has run.
        ASSERT_TRUE(platform::test::runUntil([&] { return answered.has_value(); }));
    }
    database.close();
}

} // namespace
