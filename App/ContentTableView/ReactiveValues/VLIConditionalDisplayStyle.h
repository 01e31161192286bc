#pragma once
// The two enumerations that travel as object values (boxed unsigned integers,
// QVariant(uint)) through the reactive object sources and are applied by views.

namespace velloc {

enum VLIConditionalDisplayStyle : unsigned {
    VLIConditionalDisplayStyleHidden = 0,
    VLIConditionalDisplayStyleSubdued = 1,
    VLIConditionalDisplayStyleHover = 2,
    VLIConditionalDisplayStylePressed = 3,
    VLIConditionalDisplayStyleVisible = 4,
    // Also what a view reports before any style was stored on it, so the first
    // style set always takes effect.
    VLIConditionalDisplayStyleTagEditing = 5,
};

enum VLIConditionalDisplayDateStatus : unsigned {
    VLIConditionalDisplayDateStatusNone = 0,
    VLIConditionalDisplayDateStatusDueSoon = 1,
    VLIConditionalDisplayDateStatusOverdue = 2,
};

} // namespace velloc
