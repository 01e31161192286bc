#pragma once
// Test processes run with a private, empty home so that nothing a test does
// touches the developer's real settings or data.

#include <QString>

namespace velloc::test {

// Points HOME and the XDG directories at a fresh temporary directory.
// Called by the test mains before the application object exists.
void isolateHome();

// The isolated home of this test process.
QString homePath();

// Directory of the source tree (for fixtures).
QString sourceDir();

} // namespace velloc::test
