#pragma once
// The application's classes of the built-in perspectives: the sidebar tab
// controller and the content pane each built-in perspective shows, handed to
// the built-in table once at start (and by tests that need real windows).

namespace velloc {

// Registers only where no classes are registered yet (tests may have
// registered their own); safe to call again.
void registerApplicationBuiltinPerspectiveClasses();

} // namespace velloc
