/*
 * Turns the stored interface style into a colour theme and passes the style to the shared theme
 * coordinator. setup() ties both steps to the preference and to the controller's initialisation;
 * each run reads the stored preference again, so no style is kept here.
 */
#include "App/Theme/VellocAppearance.h"

#include "App/Theme/VLIThemeCoordinator.h"
#include "Platform/ObservationToken.h"
#include "TesselAppKit/TAController.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocUI/VLUIColor.h"

namespace velloc {

void VellocAppearance::chooseColorTheme()
{
    const auto style = VLIThemeCoordinator::storedUserInterfaceStyle();
    VLUIColor::setCurrentTheme(style == VellocAppearanceUserInterfaceStyle::Black ? VLUIColor::darkBlackTheme()
                                                                                    : VLUIColor::defaultTheme());
}

void VellocAppearance::applyUserInterfaceStyle()
{
    // The theme first: the coordinator installs the palette of the theme current when it is told.
    chooseColorTheme();
    VLIThemeCoordinator::sharedCoordinator()->setUserInterfaceStyle(VLIThemeCoordinator::storedUserInterfaceStyle());
}

void VellocAppearance::setup(TAController* controller)
{
    // Made once however often setup() is called, and never deleted, so one change of the
    // preference applies the style once.
    static platform::ObservationToken* styleObserver = nullptr;
    if (!styleObserver)
        styleObserver = new platform::ObservationToken(VLPreference::addObserverForPreference(
            VLIThemeCoordinator::userInterfaceStylePreference(), [](VLPreference*) { applyUserInterfaceStyle(); }));
    chooseColorTheme();
    // Without a controller, setup() sets the colour theme but tells the coordinator nothing.
    if (controller)
        controller->performBlockWhenStatus([] { applyUserInterfaceStyle(); }, VLControllerStatus::Initialized);
}

} // namespace velloc
