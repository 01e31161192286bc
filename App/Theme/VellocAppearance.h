#pragma once
// The interface-style set-up: follows the UserInterfaceStyle preference,
// chooses the product's colour theme for the style (the dark-black one for
// black, the default one otherwise) and hands the style to the shared theme
// coordinator, whenever the preference changes and once the application
// controller is initialised.

class TAController;

namespace velloc {

class VellocAppearance {
public:
    // Installs the preference observer (once per process; it lives as long)
    // and chooses the colour theme now, before anything draws; with a
    // controller, the style is applied again once it is initialised.
    static void setup(TAController* controller = nullptr);
    // Reads the preference and applies it.
    static void applyUserInterfaceStyle();
    // Chooses the colour theme for the stored style without telling the coordinator.
    static void chooseColorTheme();
};

} // namespace velloc
