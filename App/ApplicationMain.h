#pragma once

class QMainWindow;

namespace velloc {

// The process entry point's body: runs the registered load actions, creates the
// application object, shows the main window and runs the event loop.
int applicationMain(int argc, char** argv);

// The main window, not yet shown.
QMainWindow* createMainWindow();

} // namespace velloc
