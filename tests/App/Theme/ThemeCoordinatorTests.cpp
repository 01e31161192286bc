// The theme coordinator: the base font is clamped, stored and announced once
// per change (will, preference written, did); a style change is announced
// around the application's appearance, with the new appearance current when
// clients hear it; the desktop's own changes bring a did-change only while
// the style follows it; a burst of font notices reloads once and announces
// what differs; a stored base font that is no font descriptor falls back.

#include "Theme/ThemeTestSupport.h"

#include "App/Theme/VellocAppearance.h"
#include "MessageCapture.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>

using namespace themetest;

namespace {

// Each test makes one change through the coordinator or its preferences and compares the journal
// with the exact sequence expected. One recording delegate serves both the font collection and the
// palette, and an observer of the base font preference writes to the same list, so the order
// between announcements and the stored write can be checked. Entries pile up until a test clears
// the journal, which is why most tests clear it just before the step they examine. The later tests
// add the desktop's appearance, delayed reloads and unusable stored values.
class Coordinator : public ThemeFixture {
protected:
    void SetUp() override
    {
        // Has to come first: the calls below already use the coordinator that the base fixture
        // provides.
        ThemeFixture::SetUp();
        coordinator->setFontCollectionDelegate(&delegate);
        coordinator->setColorPaletteDelegate(&delegate);
        // A stored value that can't be read as a descriptor is journalled with the size of a
        // default-constructed one, so the observer itself never fails on bad data. The observation
        // lasts as long as the token is held.
        written = VLPreference::addObserverForPreference(VLIThemeCoordinator::contentBaseFontPreference(), [this](VLPreference* p) {
            journal.append(QStringLiteral("written %1").arg(TAFontDescriptor::fromPropertyList(p->objectValue()).value_or(TAFontDescriptor()).size()));
        });
    }
    void TearDown() override
    {
        // The observer captures this test object, so it is dropped before the base fixture takes
        // its own state down.
        written.reset();
        ThemeFixture::TearDown();
    }
    // Starts from the descriptor in force, so only the size differs and an announcement can't stem
    // from another family.
    TAFontDescriptor base(double size) const { return coordinator->contentBaseFontDescriptor().newFontDescriptorWithSize(size); }

    // Declared ahead of the delegate and the token, which write to it: members are destroyed in
    // reverse order, so the journal outlives both.
    QStringList journal;
    RecordingDelegate delegate{&journal};
    platform::ObservationToken written;
};

TEST_F(Coordinator, TheBaseFontIsClampedAndAnnouncedOncePerChange)
{
    // The rows build on each other and can't be reordered. The first 60 is clamped to 48 and
    // announced; the second 60 is clamped to 48 again, equals the size in force and stays silent,
    // as does a plain 48. In the same way 6 becomes 9, after which 9 is no change.
    const struct {
        double set;
        const char* announced; // empty: nothing
    } cases[] = {
        {60, "font will 48 | written 48 | font did 48"},
        {60, ""},
        {48, ""},
        {6, "font will 9 | written 9 | font did 9"},
        {9, ""},
        {12.5, "font will 12.5 | written 12.5 | font did 12.5"},
    };
    for (const auto& c : cases) {
        journal.clear();
        coordinator->setContentBaseFontDescriptor(base(c.set));
        EXPECT_EQ(joined(journal), c.announced) << c.set;
    }
    // Reads the stored value rather than the coordinator's own, which shows that the last row
    // reached the preference.
    EXPECT_EQ(VLIThemeCoordinator::storedContentBaseFontDescriptor().size(), 12.5);
}

TEST_F(Coordinator, ResettingTheBaseFontPreferenceAnnouncesTheDefaultOnce)
{
    // The default depends on the desktop, so the expected entries are built from it instead of
    // being written out.
    const double defaultSize = VLIThemeCoordinator::defaultContentBaseFontDescriptor().size();
    // Moves away from the default first, as a reset to the size already in force would be no
    // change. With a default of 10 the base goes to 17, and the reset then announces 10.
    coordinator->setContentBaseFontDescriptor(base(defaultSize + 7));
    journal.clear();
    VLIThemeCoordinator::contentBaseFontPreference()->restoreDefaultValue();
    const QString size = QString::number(defaultSize);
    // The coordinator hears the reset before this test's observer does.
    EXPECT_EQ(joined(journal), joined({QStringLiteral("font will ") + size, QStringLiteral("font did ") + size, QStringLiteral("written ") + size}));
    EXPECT_EQ(coordinator->contentBaseFontDescriptor(), VLIThemeCoordinator::defaultContentBaseFontDescriptor());
    EXPECT_FALSE(VLIThemeCoordinator::contentBaseFontPreference()->hasPersistentValue())
        << "the default is no value of its own: the base font keeps following the desktop's";
    coordinator->setContentBaseFontDescriptor(base(defaultSize + 1));
    EXPECT_TRUE(VLIThemeCoordinator::contentBaseFontPreference()->hasPersistentValue());
}

TEST_F(Coordinator, SwitchingFromDarkToBlackKeepsTheDarkAppearanceAndTakesTheBlackColours)
{
    VellocAppearance::setup();
    VLIThemeCoordinator::userInterfaceStylePreference()->setEnumeratedValue(int(VellocAppearanceUserInterfaceStyle::Dark));
    // Each entry names the appearance current at that moment: still light at the will-change,
    // already dark at the did-change.
    EXPECT_EQ(joined(journal), "palette will light | palette did dark");
    EXPECT_EQ(TAAppearanceMode::applicationAppearance(), TAAppearanceName::Dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), VLUIColor::defaultTheme()->palette(TAAppearanceName::Dark).color(QPalette::Window));

    journal.clear();
    VLIThemeCoordinator::userInterfaceStylePreference()->setEnumeratedValue(int(VellocAppearanceUserInterfaceStyle::Black));
    // Black runs under the Dark appearance, so both entries say dark. The change is announced all
    // the same, because the colours come from another theme.
    EXPECT_EQ(joined(journal), "palette will dark | palette did dark");
    EXPECT_EQ(coordinator->userInterfaceStyle(), VellocAppearanceUserInterfaceStyle::Black);
    EXPECT_EQ(TAAppearanceMode::applicationAppearance(), TAAppearanceName::Dark);
    EXPECT_EQ(coordinator->associatedSystemAppearance(), TAAppearanceName::Dark);
    EXPECT_EQ(VLUIColor::currentTheme(), VLUIColor::darkBlackTheme());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), VLUIColor::darkBlackTheme()->palette(TAAppearanceName::Dark).color(QPalette::Window));

    // Out of range is automatic.
    journal.clear();
    VLIThemeCoordinator::userInterfaceStylePreference()->setObjectValue(qint64(7));
    EXPECT_EQ(coordinator->userInterfaceStyle(), VellocAppearanceUserInterfaceStyle::Automatic);
    EXPECT_EQ(VLUIColor::currentTheme(), VLUIColor::defaultTheme());
    // No value means the application imposes no appearance and the desktop's applies.
    EXPECT_EQ(TAAppearanceMode::applicationAppearance(), std::nullopt);
    EXPECT_EQ(coordinator->associatedSystemAppearance(), std::nullopt);
}

TEST_F(Coordinator, FromLightToAutomaticClientsHearTheChangeInTheNewAppearance)
{
    // Replaces the recording delegate for palettes, so this test listens through the themed
    // appearance's block and not through the journal.
    coordinator->setColorPaletteDelegate(VLIThemedAppearance::appearance());
    // The desktop must be dark while the style is light; otherwise going back to automatic would
    // leave the effective appearance as it was and prove nothing.
    TAAppearanceMode::setSystemAppearance(TAAppearanceName::Dark);
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Light);
    ASSERT_EQ(TAAppearanceMode::effectiveAppearance(), TAAppearanceName::Light);

    QStringList heard;
    // Records the drawing appearance and the same background colour by two routes, the static
    // accessor and the key path, which must agree. The token keeps the block registered until the
    // test ends.
    auto token = VLIThemedAppearance::addThemedAppearanceWillChangeBlock({}, [&](VLIThemedAppearance* appearance) {
        heard << RecordingDelegate::drawing() << TAColorToString(VLUIColor::contentBackgroundPlatformColor())
              << TAColorToString(appearance->colorForKeyPath(QStringLiteral("ContentBackgroundColor")));
    });
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Automatic);
    EXPECT_EQ(TAAppearanceMode::applicationAppearance(), std::nullopt);
    EXPECT_EQ(joined(heard), "dark | #1e1e1e | #1e1e1e") << "the desktop's dark, not the light that was current";
}

TEST_F(Coordinator, TheDesktopsChangeBringsOneDidChangeWhileTheStyleFollowsIt)
{
    TAAppearanceMode::setSystemAppearance(TAAppearanceName::Dark);
    EXPECT_EQ(joined(journal), "palette did dark");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), VLUIColor::defaultTheme()->palette(TAAppearanceName::Dark).color(QPalette::Window));

    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Light);
    journal.clear();
    // Ends on dark again, so the later return to automatic really moves from light to dark.
    TAAppearanceMode::setSystemAppearance(TAAppearanceName::Light);
    TAAppearanceMode::setSystemAppearance(TAAppearanceName::Dark);
    EXPECT_EQ(joined(journal), "") << "a light style does not follow the desktop";
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), VLUIColor::defaultTheme()->palette(TAAppearanceName::Light).color(QPalette::Window));

    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Automatic);
    EXPECT_EQ(joined(journal), "palette will light | palette did dark") << "one style change, not a desktop change besides";
}

TEST_F(Coordinator, ABurstOfFontNoticesReloadsOnceAfterItSettlesAndAnnouncesWhatDiffers)
{
    // Told dark directly while the preference still says automatic: the
    // reload finds the difference and must announce it.
    coordinator->setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle::Dark);
    journal.clear();
    QElapsedTimer clock;
    clock.start();
    // The notices come about 50 ms apart, less than the 0.1 s delay, so each has to restart the
    // wait. A delay counted from the first notice would end too early for the check below.
    for (int i = 0; i < 3; ++i) {
        if (i)
            platform::RunLoop::runFor(50);
        coordinator->availableFontsDidChange();
    }
    const qint64 third = clock.elapsed();
    EXPECT_EQ(coordinator->countOfFontChangeNotificationsReceived(), 3);
    // The count returning to zero is the sign that the reload has run.
    ASSERT_TRUE(platform::test::runUntil([&] { return coordinator->countOfFontChangeNotificationsReceived() == 0; }, 2000));
    // Asks for 90 ms and not the full 100, which leaves room for timer tolerance.
    EXPECT_GE(clock.elapsed() - third, 90) << "0.1 s after the last notice";
    // Waits longer than one more delay, so a second reload would still show up in the journal.
    platform::RunLoop::runFor(150);
    EXPECT_EQ(joined(journal), "palette will dark | palette did light") << "once, and announced";
    EXPECT_EQ(coordinator->userInterfaceStyle(), VellocAppearanceUserInterfaceStyle::Automatic);
    EXPECT_EQ(TAAppearanceMode::applicationAppearance(), std::nullopt);
}

TEST_F(Coordinator, AStoredBaseFontThatIsNoFontDescriptorFallsBackToTheDefault)
{
    const TAFontDescriptor fallback = VLIThemeCoordinator::defaultContentBaseFontDescriptor();
    // Each row is unusable in its own way: no dictionary at all, no family, a size below zero, or
    // keys of another form.
    const struct {
        const char* what;
        QVariant value;
    } cases[] = {
        {"text", QStringLiteral("Helvetica 12")},
        {"a number", 12},
        {"an array", QVariantList{QStringLiteral("DejaVu Sans"), 12}},
        {"a dictionary without a family", QVariantMap{{QStringLiteral("Size"), 12}}},
        {"a negative size", QVariantMap{{QStringLiteral("Family"), QStringLiteral("DejaVu Sans")}, {QStringLiteral("Size"), -3}}},
        {"another program's form", QVariantMap{{QStringLiteral("FontName"), QStringLiteral("Helvetica")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each row, so a message logged for an earlier value can't satisfy the
        // check.
        velloc::test::MessageCapture log;
        VLIThemeCoordinator::contentBaseFontPreference()->setObjectValue(c.value);
        EXPECT_EQ(coordinator->contentBaseFontDescriptor(), fallback);
        // The bad value is met on three paths: the live preference change above, a coordinator
        // constructed while it is stored, and the reload below.
        VLIThemeCoordinator fresh;
        EXPECT_EQ(fresh.contentBaseFontDescriptor(), fallback) << "at start";
        coordinator->availableFontsDidChange();
        ASSERT_TRUE(platform::test::runUntil([&] { return coordinator->countOfFontChangeNotificationsReceived() == 0; }, 2000));
        EXPECT_EQ(coordinator->contentBaseFontDescriptor(), fallback) << "on a reload";
        EXPECT_TRUE(log.contains(QStringLiteral("VLIContentBaseFont holds no font descriptor"))) << "the bad value is logged";
        EXPECT_EQ(VLIFontRegistryFontSet::makeFromContentBaseFontDescriptor(fresh.contentBaseFontDescriptor()).actionFont.pointSizeF(),
                  fallback.size());
    }
}

} // namespace
