#pragma once
// The application's main menu, shown on the menu bar of every document window.

namespace platform {
class Menu;
}

#include <QString>

namespace velloc {

// The menu after Edit that rearranges outline rows (Indent, Outdent, Move
// Up and Down, Group, Expand and Collapse All).
inline const QString OrganizeMenuIdentifier = QStringLiteral("organize");

// Builds the main menu and makes it the application's. Later areas add their
// commands to the description here with TAAddToMenuDescription, naming the
// menu the design gives them (the application menu included): the one table
// of TAMainMenu puts them where a Linux user looks for them.
platform::Menu* installMainMenu();

} // namespace velloc
