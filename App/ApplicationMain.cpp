#include "ApplicationMain.h"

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
    createMainWindow()->show();
    return app.exec();
}

} // namespace velloc
