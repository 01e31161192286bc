#pragma once
// The error domain and code of a theme that cannot be used as it stands (a
// theme is a "style" in the person's words).

#include "Platform/Error.h"

namespace velloc {

struct VLIThemeErrorConstants {
    static QString domain() { return platform::ReverseDomainPrefix + QStringLiteral(".velloc.styleImportExport"); }
    static constexpr int malformedStyleFileErrorCode = -3;
};

} // namespace velloc
