#pragma once
// The theme tests' fixture: a theme coordinator of the test's own installed
// as the shared one, with the preferences at their defaults, the desktop
// light, the default colour theme, a fresh font registry and the themed
// appearance as its delegates; all put back afterwards.

#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLIThemeCoordinator.h"
#include "App/Theme/VLIThemedAppearance.h"
#include "TesselAppKit/TAAppearanceMode.h"
#include "TesselAppKit/TAColor.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocUI/VLUIColor.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace themetest {

using namespace velloc;

inline void resetThemePreferences()
{
    VLIThemeCoordinator::contentBaseFontPreference()->restoreDefaultValue();
    VLIThemeCoordinator::userInterfaceStylePreference()->restoreDefaultValue();
}

class ThemeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAAppearanceMode::resetForTesting();
        VLUIColor::setCurrentTheme(VLUIColor::defaultTheme());
        resetThemePreferences();
        coordinator = std::make_unique<VLIThemeCoordinator>();
        VLIThemeCoordinator::setSharedCoordinator(coordinator.get());
        VLIFontRegistry::setSharedFontRegistry(nullptr);
        VLIFontRegistry::sharedFontRegistry();
        VLIThemedAppearance::appearance()->invalidateDirectoryURLForSwitchablePlist();
    }
    void TearDown() override
    {
        // While the coordinator lives: a preference observer reaches for the shared one.
        resetThemePreferences();
        TAAppearanceMode::resetForTesting();
        VLUIColor::setCurrentTheme(VLUIColor::defaultTheme());
        VLUIColor::installApplicationPalette();
        VLIFontRegistry::setSharedFontRegistry(nullptr);
        coordinator.reset();
        TAAppearance::appearanceForClass<VLIThemedAppearance>()->invalidateDirectoryURLForSwitchablePlist();
    }

    std::unique_ptr<VLIThemeCoordinator> coordinator;
};

// Writes down what a coordinator tells it, with the drawing appearance of the moment.
class RecordingDelegate : public VLIThemeCoordinatorDelegate {
public:
    explicit RecordingDelegate(QStringList* journal) : journal_(journal) {}
    void themeContentBaseFontDescriptorWillChangeWithTheme(VLIThemeCoordinator*, const TAFontDescriptor& toValue) override
    {
        journal_->append(QStringLiteral("font will %1").arg(toValue.size()));
    }
    void themeContentBaseFontDescriptorDidChangeWithTheme(VLIThemeCoordinator* theme) override
    {
        journal_->append(QStringLiteral("font did %1").arg(theme->lastPostedContentBaseFontDescriptor().size()));
    }
    void themeColorPaletteWillChangeWithTheme(VLIThemeCoordinator*) override { journal_->append(QStringLiteral("palette will ") + drawing()); }
    void themeColorPaletteDidChangeWithTheme(VLIThemeCoordinator*) override { journal_->append(QStringLiteral("palette did ") + drawing()); }

    static QString drawing()
    {
        return TAAppearanceMode::currentDrawingAppearance() == TAAppearanceName::Dark ? QStringLiteral("dark") : QStringLiteral("light");
    }

private:
    QStringList* journal_;
};

inline std::string joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

} // namespace themetest
