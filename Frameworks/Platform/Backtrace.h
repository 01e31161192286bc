#pragma once
// The current thread's call stack as text, for programming-error reports.

#include <QString>

namespace platform {

// One frame per line, innermost first, starting `skipFrames` frames above the
// caller of this function. Names are demangled where the symbol is exported;
// other frames show module and address.
QString captureBacktrace(int skipFrames = 0, int maxFrames = 64);

} // namespace platform
