#pragma once
// The application's main menu, shown on the menu bar of every document window.

namespace platform {
class Menu;
}

namespace velloc {

// Builds the main menu and makes it the application's. Later areas add their
// commands to the description here.
platform::Menu* installMainMenu();

} // namespace velloc
