#pragma once
// The application's one set of text-view settings, shared by every text view
// and field editor, each setting remembered under a preference key of ours.

#include "App/Extensions/TSTextViewSettings.h"

namespace velloc {

// Made on the first call (on the GUI thread), the same object afterwards.
TSTextViewSettings& VLITextViewSettings();

} // namespace velloc
