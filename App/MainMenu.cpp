#include "MainMenu.h"

#include "TesselAppKit/TAMainMenu.h"

namespace velloc {

platform::Menu* installMainMenu()
{
    // The application's name is not translated.
    QList<platform::MenuItemDescription> menus = TAStandardMainMenuDescription(QStringLiteral("Velloc"));
    return TAInstallMainMenu(menus);
}

} // namespace velloc
