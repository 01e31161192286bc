#include "App/CompositionRoot.h"

#include "App/MainMenu.h"
#include "PlatformUI/Application.h"

namespace velloc {

CompositionRoot::CompositionRoot()
{
    UserNotificationCenterCoordinator::setSharedCoordinator(&notifications_);
    WidgetCenterConfigurationsCoordinator::setSharedCoordinator(&widgets_);
    PerspectiveController::setSharedPerspectiveController(&perspectives_);
    controller_ = std::make_unique<Controller>(ControllerCollaborators{&notifications_, &widgets_, &perspectives_});
    installMainMenu();
}

CompositionRoot::~CompositionRoot()
{
    controller_.reset();
    PerspectiveController::setSharedPerspectiveController(nullptr);
    WidgetCenterConfigurationsCoordinator::setSharedCoordinator(nullptr);
    UserNotificationCenterCoordinator::setSharedCoordinator(nullptr);
}

int CompositionRoot::run()
{
    controller_->install();
    return platform::Application::shared()->run();
}

} // namespace velloc
