#include "App/Perspectives/PerspectiveController.h"

namespace velloc {

namespace {
PerspectiveController* installed = nullptr;
}

PerspectiveController* PerspectiveController::sharedPerspectiveController()
{
    if (installed)
        return installed;
    static PerspectiveController shared;
    return &shared;
}

void PerspectiveController::setSharedPerspectiveController(PerspectiveController* controller) { installed = controller; }

} // namespace velloc
