/*
 * Stateless helpers: a search up through nested menus, error presentation on a window, and random
 * colours.
 */
#include "App/Extensions/VLIMenuExtensions.h"

#include "Platform/Error.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"

#include <QRandomGenerator>

namespace velloc {

bool menuContainsItem(const platform::Menu* menu, const platform::MenuItem* item)
{
    if (!menu)
        return false;
    // Each pass climbs one menu. For an item in Recent below File, the first holder is Recent, the
    // item carrying Recent comes next, and its holder File matches. With no such item, current
    // becomes null and the answer is false.
    for (const platform::MenuItem* current = item; current;) {
        const platform::Menu* holder = current->parentMenu();
        if (!holder)
            return false;
        if (holder == menu)
            return true;
        // On with the item this menu hangs from, in the menu above.
        const platform::MenuItem* superitem = nullptr;
        if (const platform::Menu* above = holder->supermenu())
            for (const platform::MenuItem* candidate : above->items())
                if (candidate->submenu() == holder)
                    superitem = candidate;
        current = superitem;
    }
    return false;
}

void presentErrorModalForWindow(const platform::Error& error, QWidget* window)
{
    platform::Application::shared()->presentError(error, window, [](bool) {});
}

QColor VLIRandomColor()
{
    const quint32 bits = QRandomGenerator::global()->generate();
    // A byte of 128 gives 0.5 and 255 gives about 0.996, so no component, alpha included, reaches
    // 1.
    return QColor::fromRgbF(float((bits & 0xff) / 256.0), float(((bits >> 8) & 0xff) / 256.0), float(((bits >> 16) & 0xff) / 256.0),
                            float(((bits >> 24) & 0xff) / 256.0));
}

QColor VLIRandomOpaqueColor()
{
    QColor color = VLIRandomColor();
    color.setAlphaF(1.0f);
    return color;
}

} // namespace velloc
