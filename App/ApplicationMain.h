#pragma once

namespace velloc {

// The process entry point's body: runs the registered load actions, makes the
// application's parts (CompositionRoot), and runs the application
// (launch, the default database or the welcome window, the event loop, quit).
int applicationMain(int argc, char** argv);

} // namespace velloc
