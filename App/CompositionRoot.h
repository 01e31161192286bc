#pragma once
// The one place that makes the application's parts and hands each its
// collaborators: the document controller (the shared one), the notification
// and widget coordinators and the perspectives controller (installed as the
// shared ones, so the shared accessors return these), the application
// delegate, which is given them, and the main menu. Parts announce what
// happens to them (the default document opening and closing, the first run
// completing) and the delegate, which observes, acts; none reaches up. It also
// carries out what launches ask (this one's command line, later ones handed
// over by SingleInstance) once the launch is done.

#include "App/Controller.h"
#include "App/DocumentController.h"
#include "App/Intents/WidgetCenterConfigurationsCoordinator.h"
#include "App/Notifications/UserNotificationCenterCoordinator.h"
#include "App/Perspectives/PerspectiveController.h"
#include "App/SingleInstance.h"
#include "App/Theme/DesktopColorScheme.h"
#include "App/Theme/VLIThemeCoordinator.h"
#include "Platform/ObservationToken.h"

#include <QList>
#include <memory>

namespace velloc {

class CompositionRoot {
public:
    CompositionRoot();
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    DocumentController& documents() { return documents_; }
    Controller& controller() { return *controller_; }
    UserNotificationCenterCoordinator& notifications() { return notifications_; }
    WidgetCenterConfigurationsCoordinator& widgets() { return widgets_; }
    PerspectiveController& perspectives() { return perspectives_; }

    // Installs the delegate and runs the application (launch, the default
    // database or the welcome window, the files `launch` names, the event
    // loop, quit).
    int run(const LaunchRequest& launch = {});

    // A launch's request: the files and URLs it names are opened and shown
    // (Application::openURLs), or, when it names none, the application comes
    // forward through the reopen path (Application::reopen: the default
    // database's window, or the welcome window). Carried out on a later turn,
    // after the launch is done; false, and nothing done, while quitting.
    bool handleLaunchRequest(const LaunchRequest& request);

private:
    // The appearance before anything that draws: the desktop's colour scheme,
    // then the theme (installed as the shared coordinator).
    DesktopColorScheme desktopColorScheme_;
    std::unique_ptr<VLIThemeCoordinator> theme_;
    DocumentController documents_; // the first document controller made is the shared one
    UserNotificationCenterCoordinator notifications_;
    WidgetCenterConfigurationsCoordinator widgets_;
    PerspectiveController perspectives_;
    std::unique_ptr<Controller> controller_;
    QList<LaunchRequest> pendingRequests_; // arrived before the launch was done
    platform::ObservationToken launchObservation_;

    void performLaunchRequests();
};

} // namespace velloc
