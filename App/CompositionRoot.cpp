#include "App/CompositionRoot.h"

#include "App/ContentTableView/ConditionalDisplayColors.h"
#include "App/ContentTableView/VLIConfirmationSheets.h"
#include "App/MainMenu.h"
#include "App/Theme/ThemedConditionalDisplayColors.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLIThemedAppearance.h"
#include "App/Theme/VellocAppearance.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Window.h"

namespace velloc {

CompositionRoot::CompositionRoot()
{
    // The colour theme first: the coordinator installs its palette as it is made.
    VellocAppearance::chooseColorTheme();
    theme_ = std::make_unique<VLIThemeCoordinator>();
    VLIThemeCoordinator::setSharedCoordinator(theme_.get());
    VLIThemedAppearance::appearance();
    ConditionalDisplayColors::setShared(std::make_unique<ThemedConditionalDisplayColors>());
    VLIFontRegistry::setSharedFontRegistry(nullptr);
    VLIFontRegistry::sharedFontRegistry();
    UserNotificationCenterCoordinator::setSharedCoordinator(&notifications_);
    WidgetCenterConfigurationsCoordinator::setSharedCoordinator(&widgets_);
    PerspectiveController::setSharedPerspectiveController(&perspectives_);
    // Questions the model asks on its own (dropping a repeating action) come as sheets.
    VLIConfirmationSheets::installAsModelSheetPresenter();
    controller_ = std::make_unique<Controller>(ControllerCollaborators{&notifications_, &widgets_, &perspectives_});
    VellocAppearance::setup(controller_.get());
    installMainMenu();
}

CompositionRoot::~CompositionRoot()
{
    platform::RunLoop::cancelQueued(this, QStringLiteral("performLaunchRequests"));
    launchObservation_.reset();
    controller_.reset();
    ConditionalDisplayColors::setShared(nullptr);
    PerspectiveController::setSharedPerspectiveController(nullptr);
    WidgetCenterConfigurationsCoordinator::setSharedCoordinator(nullptr);
    UserNotificationCenterCoordinator::setSharedCoordinator(nullptr);
}

int CompositionRoot::run(const LaunchRequest& launch)
{
    controller_->install();
    // The files this launch names open once it is done, over the default
    // database's window. Its desktop token went to Qt already, for the first window.
    if (!launch.urls.isEmpty())
        handleLaunchRequest(LaunchRequest{launch.urls, {}});
    return platform::Application::shared()->run();
}

bool CompositionRoot::handleLaunchRequest(const LaunchRequest& request)
{
    platform::Application* app = platform::Application::shared();
    if (app->isTerminating())
        return false;
    pendingRequests_.append(request);
    if (app->hasFinishedRestoringWindows()) {
        platform::RunLoop::queueOnce(this, QStringLiteral("performLaunchRequests"), [this] { performLaunchRequests(); });
    } else if (!launchObservation_.isActive()) {
        // The delegate puts the default database (or the welcome window) on
        // screen as windows are restored; requests come after it.
        launchObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
            platform::ApplicationDidFinishRestoringWindowsNotification, nullptr, [this](const platform::Notification&) {
                platform::RunLoop::queueOnce(this, QStringLiteral("performLaunchRequests"), [this] { performLaunchRequests(); });
            });
    }
    return true;
}

void CompositionRoot::performLaunchRequests()
{
    platform::Application* app = platform::Application::shared();
    for (const LaunchRequest& request : std::exchange(pendingRequests_, {})) {
        if (app->isTerminating())
            return;
        // The window that comes forward takes the desktop's token of this launch.
        SingleInstance::adoptActivationToken(request.platformData);
        if (request.urls.isEmpty())
            app->reopen();
        else
            app->openURLs(request.urls);
        const QList<platform::Window*> windows = app->orderedWindows();
        if (!windows.isEmpty())
            SingleInstance::bringForward(windows.first());
    }
}

} // namespace velloc
