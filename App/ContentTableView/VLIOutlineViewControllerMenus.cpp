#include "App/ContentTableView/PlatformTreeControllerMenus.h"
#include "App/ContentTableView/VLIOutlineViewController.h"

#include "PlatformUI/Menu.h"

namespace velloc {

QMenu* VLIOutlineViewController::outlineViewMenuForRows(VLIOutlineView* outlineView, const platform::IndexSet& rows)
{
    if (!outlineView || outlineView != outlineView_ || !treeController_ || rows.empty())
        return nullptr;
    // The tree's selection is what the menu acts on; it follows the rows.
    std::vector<BKTreeNode*> nodes = treeController_->sortedSelectedNodes();
    if (nodes.empty())
        return nullptr;
    std::unique_ptr<platform::Menu> menu = contextualMenuForNodes(nodeMenuContextForOutlineViewController(this), nodes);
    if (!menu)
        return nullptr;
    platform::Menu* result = menu.release();
    // Owned by the outline until it closes (a menu that never opens goes with
    // the outline); deleted on a later turn, after the chosen item has run.
    result->setParent(outlineView, result->windowFlags());
    QObject::connect(result, &QMenu::aboutToHide, result, &QObject::deleteLater);
    return result;
}

} // namespace velloc
