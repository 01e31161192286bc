/*
 * Hands out one process-wide coordinator: the one installed through the setter, or else a built-in
 * instance made on first need.
 */
#include "App/Intents/WidgetCenterConfigurationsCoordinator.h"

namespace velloc {

namespace {
WidgetCenterConfigurationsCoordinator* installed = nullptr;
}

WidgetCenterConfigurationsCoordinator* WidgetCenterConfigurationsCoordinator::sharedCoordinator()
{
    if (installed)
        return installed;
    static WidgetCenterConfigurationsCoordinator shared;
    return &shared;
}

void WidgetCenterConfigurationsCoordinator::setSharedCoordinator(WidgetCenterConfigurationsCoordinator* coordinator)
{
    // Kept without ownership; null brings the built-in instance back.
    installed = coordinator;
}

} // namespace velloc
