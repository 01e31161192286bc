#include "ApplicationMain.h"

#include "App/CompositionRoot.h"
#include "App/SingleInstance.h"
#include "PlatformUI/DisplayHook.h"
#include "TesselBase/TBLoadAction.h"
#include "TesselBase/TBTranslations.h"

#include <QApplication>
#include <QDir>

namespace velloc {

int applicationMain(int argc, char** argv)
{
    // Before the QApplication: the platform plugin takes these from the environment.
    const QVariantMap platformData = LaunchRequest::platformDataFromEnvironment();
    QApplication app(argc, argv);
    // Qt has taken its own options out of the arguments.
    return runApplication(LaunchRequest::fromCommandLine(QCoreApplication::arguments().mid(1), QDir::currentPath(), platformData));
}

int runApplication(const LaunchRequest& request)
{
    QApplication::setApplicationName(QStringLiteral("Velloc"));
    QApplication::setOrganizationName(QStringLiteral("Velloc"));
    QApplication::setApplicationVersion(QStringLiteral(VELLOC_VERSION));
    // One Velloc per session: a later launch only hands its request over. The
    // instance outlives the parts, so the name is let go only once the
    // database is closed.
    SingleInstance instance;
    if (instance.claim(request) == SingleInstance::Role::HandedOver)
        return 0;
    // The texts in the user's language where a catalogue has them; English otherwise.
    TBInstallTranslations(QStringLiteral("velloc"));
    // Every source file's defaults and set-up, once, before any of them is used.
    TBInvokeRegisteredLoadActions();
    // Work queued for "before the next display" runs ahead of any paint.
    platform::installDisplayHook();
    CompositionRoot parts;
    instance.setRequestHandler([&parts](const LaunchRequest& later) { return parts.handleLaunchRequest(later); });
    const int code = parts.run(request);
    instance.setRequestHandler({});
    return code;
}

} // namespace velloc
