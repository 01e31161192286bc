#include "MainMenu.h"

#include "TesselAppKit/TAMainMenu.h"

namespace velloc {

platform::Menu* installMainMenu()
{
    QList<platform::MenuItemDescription> menus = TAStandardMainMenuDescription(QStringLiteral("Velloc"));
    return TAInstallMainMenu(menus);
}

} // namespace velloc
