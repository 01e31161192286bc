#pragma once
// Connects the before-display queue of platform::RunLoop to painting: once
// installed, the queued blocks run before any window or widget paints, so a
// block queued by an event handler is reflected in the very next frame.

namespace platform {

// Installs an application-wide event filter that flushes the queue on the
// first update request, expose or paint event while blocks are pending, and
// tells the run loop of keys, clicks and painted frames, so that its idle
// work waits for the frame that answers the input.
// Needs the application object; installing again does nothing.
void installDisplayHook();
bool isDisplayHookInstalled();

} // namespace platform
