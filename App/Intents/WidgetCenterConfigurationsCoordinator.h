#pragma once
// The application's coordinator of desktop widget configurations.

#include "VellocUI/VLUIWidgetCenterConfigurationsCoordinatorBase.h"

namespace velloc {

class WidgetCenterConfigurationsCoordinator : public VLUIWidgetCenterConfigurationsCoordinatorBase {
public:
    static WidgetCenterConfigurationsCoordinator* sharedCoordinator();
    static void setSharedCoordinator(WidgetCenterConfigurationsCoordinator* coordinator); // tests
};

} // namespace velloc
