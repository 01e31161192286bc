#include "ApplicationMain.h"

#include "PlatformUI/DisplayHook.h"
#include "TesselBase/TBLoadAction.h"

#include <QApplication>
#include <QMainWindow>

namespace velloc {

QMainWindow* createMainWindow()
{
    auto* window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Velloc"));
    window->resize(960, 640);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

int applicationMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloc"));
    QApplication::setOrganizationName(QStringLiteral("Velloc"));
    QApplication::setApplicationVersion(QStringLiteral(VELLOC_VERSION));
    // Every source file's defaults and set-up, once, before any of them is used.
    TBInvokeRegisteredLoadActions();
    // Work queued for "before the next display" runs ahead of any paint.
    platform::installDisplayHook();
    createMainWindow()->show();
    return app.exec();
}

} // namespace velloc
