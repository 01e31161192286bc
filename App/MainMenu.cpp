#include "MainMenu.h"

#include "App/Tr.h"
#include "TesselAppKit/TAMainMenu.h"

namespace velloc {

platform::Menu* installMainMenu()
{
    // The application's name is not translated.
    QList<platform::MenuItemDescription> menus = TAStandardMainMenuDescription(QStringLiteral("Velloc"));
    // The database's own upkeep, in File before Close (validated by the
    // document, so it is off without a database window).
    TAAddToMenuDescription(menus, TAFileMenuIdentifier,
                           {platform::MenuItemDescription::item(Tr::tr("&Rebuild Database…"), QStringLiteral("rebuildAndReopen:")).withMnemonic()});
    return TAInstallMainMenu(menus);
}

} // namespace velloc
