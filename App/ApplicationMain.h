#pragma once

namespace velloc {

struct LaunchRequest;

// The process entry point's body: reads the desktop's launch data, makes the
// QApplication and runs runApplication() with the command line.
int applicationMain(int argc, char** argv);

// The application on the QApplication the caller made: a launch while Velloc
// runs already hands `request` to it (SingleInstance) and returns 0 at once,
// with no window and the database untouched; otherwise the registered load
// actions run, the application's parts are made (CompositionRoot) and the
// application runs (launch, the default database or the welcome window, the
// files the request names, the event loop, quit).
int runApplication(const LaunchRequest& request);

} // namespace velloc
