#include "ApplicationMain.h"

#include "App/CompositionRoot.h"
#include "PlatformUI/DisplayHook.h"
#include "TesselBase/TBLoadAction.h"
#include "TesselBase/TBTranslations.h"

#include <QApplication>

namespace velloc {

int applicationMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloc"));
    QApplication::setOrganizationName(QStringLiteral("Velloc"));
    QApplication::setApplicationVersion(QStringLiteral(VELLOC_VERSION));
    // The texts in the user's language where a catalogue has them; English otherwise.
    TBInstallTranslations(QStringLiteral("velloc"));
    // Every source file's defaults and set-up, once, before any of them is used.
    TBInvokeRegisteredLoadActions();
    // Work queued for "before the next display" runs ahead of any paint.
    platform::installDisplayHook();
    CompositionRoot parts;
    return parts.run();
}

} // namespace velloc
