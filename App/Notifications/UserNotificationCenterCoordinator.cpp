/*
 * Hands out one process-wide coordinator, an installed one before the lazily made built-in; launch
 * flag and pending identifiers belong to each instance.
 */
#include "App/Notifications/UserNotificationCenterCoordinator.h"

namespace velloc {

namespace {
UserNotificationCenterCoordinator* installed = nullptr;
}

UserNotificationCenterCoordinator* UserNotificationCenterCoordinator::sharedCoordinator()
{
    if (installed)
        return installed;
    static UserNotificationCenterCoordinator shared;
    return &shared;
}

void UserNotificationCenterCoordinator::setSharedCoordinator(UserNotificationCenterCoordinator* coordinator)
{
    // Neither copied nor owned.
    installed = coordinator;
}

} // namespace velloc
