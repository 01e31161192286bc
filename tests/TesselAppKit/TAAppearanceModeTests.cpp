// The appearance the application draws in: the desktop's unless the
// application chose one; observers hear each change of it once, and only a
// change; drawing scopes say which appearance colours resolve in.

#include "TesselAppKit/TAAppearanceMode.h"

#include "Platform/NotificationCenter.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

// Checks how the desktop's appearance, the application's choice and nested drawing scopes combine
// into the appearance in force. TAAppearanceMode keeps its state in static functions shared by the
// whole process, so the fixture resets it before and after each test; otherwise one test's choice
// would leak into the next.
class AppearanceMode : public ::testing::Test {
protected:
    void SetUp() override { TAAppearanceMode::resetForTesting(); }
    void TearDown() override { TAAppearanceMode::resetForTesting(); }
};

TEST_F(AppearanceMode, ObserversHearEachChangeOfTheEffectiveAppearanceOnce)
{
    QList<TAAppearanceName> heard;
    int notices = 0;
    auto token = TAAppearanceMode::addEffectiveAppearanceObserver([&](TAAppearanceName a) { heard.append(a); });
    auto notice = platform::NotificationCenter::defaultCenter().addObserver(TAAppearanceValuesDidChangeNotification, nullptr,
                                                                             [&](const platform::Notification&) { ++notices; });
    TAAppearanceMode::setSystemAppearance(TAAppearanceName::Dark);
    // Setting the same value again is no change, so it adds nothing to the counts.
    TAAppearanceMode::setSystemAppearance(TAAppearanceName::Dark);
    EXPECT_EQ(TAAppearanceMode::effectiveAppearance(), TAAppearanceName::Dark);
    // The application's choice wins over the desktop's.
    TAAppearanceMode::setApplicationAppearance(TAAppearanceName::Light);
    // While the application's Light is in force, neither of these two calls alters the effective
    // appearance, so nobody is told.
    TAAppearanceMode::setSystemAppearance(TAAppearanceName::Light);
    TAAppearanceMode::setSystemAppearance(TAAppearanceName::Dark);
    EXPECT_EQ(TAAppearanceMode::effectiveAppearance(), TAAppearanceName::Light);
    // Dropping the choice falls back to the desktop's latest value, Dark. That is the third change
    // heard, after Dark and Light.
    TAAppearanceMode::setApplicationAppearance(std::nullopt);
    EXPECT_EQ(heard, (QList<TAAppearanceName>{TAAppearanceName::Dark, TAAppearanceName::Light, TAAppearanceName::Dark}));
    EXPECT_EQ(notices, 3);

    token.reset();
    // A real change from Dark to Light, so the count stays at 3 only because the observer is gone.
    TAAppearanceMode::setSystemAppearance(TAAppearanceName::Light);
    EXPECT_EQ(heard.size(), 3) << "the token ended the observation";
}

TEST_F(AppearanceMode, DrawingScopesNestAndEndWithTheirLifetime)
{
    TAAppearanceMode::setSystemAppearance(TAAppearanceName::Dark);
    EXPECT_EQ(TAAppearanceMode::currentDrawingAppearance(), TAAppearanceName::Dark);
    {
        const TAAppearanceMode::DrawingScope light(TAAppearanceName::Light);
        EXPECT_EQ(TAAppearanceMode::currentDrawingAppearance(), TAAppearanceName::Light);
        EXPECT_FALSE(TAAppearanceMode::isDark());
        {
            const TAAppearanceMode::DrawingScope dark(TAAppearanceName::Dark);
            EXPECT_TRUE(TAAppearanceMode::isDark());
        }
        // The end of the inner scope brings back the Light of the scope around it, not the
        // effective Dark.
        EXPECT_EQ(TAAppearanceMode::currentDrawingAppearance(), TAAppearanceName::Light);
        EXPECT_EQ(TAAppearanceMode::effectiveAppearance(), TAAppearanceName::Dark) << "a scope changes no window";
    }
    EXPECT_EQ(TAAppearanceMode::currentDrawingAppearance(), TAAppearanceName::Dark);
}

} // namespace
