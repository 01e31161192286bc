#pragma once
// The application's coordinator of desktop widget configurations.

#include "VellocUI/VLUIWidgetCenterConfigurationsCoordinatorBase.h"

class WidgetCenterConfigurationsCoordinator : public VLUIWidgetCenterConfigurationsCoordinatorBase {
public:
    static WidgetCenterConfigurationsCoordinator* sharedCoordinator();
    static void setSharedCoordinator(WidgetCenterConfigurationsCoordinator* coordinator); // tests
};
