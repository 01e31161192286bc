#pragma once
// What the outline's parts ask of each other without knowing each other's
// classes: the controller as the outline sees it, and the outline as its rows
// and cells see it (VLIOutlineView answers, and VLIOutlineViewController
// answers the controller's part).

#include "PlatformUI/OutlineView.h"

#include <QString>
#include <QWidget>

class BKTreeController;
class BKTreeNode;

namespace velloc {

class VLIOutlineView;
class VLITableRowView;

// What the outline asks of its controller.
class VLIOutlineViewControllerInterface {
public:
    virtual ~VLIOutlineViewControllerInterface() = default;
    // The distance between a parent's title and its children's titles.
    virtual double contentLeftIndentSpacing() const = 0;
    // For the root node the flag itself; else the tree controller's answer
    // (expansion true: may it expand; false: may it collapse).
    virtual bool canNodeHaveExpansion(BKTreeNode* node, bool expansion) = 0;
    // The data source's answer (the controller is the data source).
    virtual bool outlineViewIsItemExpandable(platform::OutlineView* outlineView, platform::OutlineItem item) = 0;
    // Around every reloadData of the outline.
    virtual void outlineViewWillReloadData(VLIOutlineView* outlineView) = 0;
    virtual void outlineViewDidReloadData(VLIOutlineView* outlineView) = 0;
    // Whether an outline command ("copy:", "cut:", "duplicate:", ...) applies now.
    virtual bool validateAction(const QString& action) = 0;
    // The controller's validation of a menu or toolbar item (asked for "paste:").
    virtual bool validateMenuItemForOutlineView(platform::UserInterfaceItem* item) = 0;
    // Ends editing in place, taking the edited value; true when nothing
    // stands in the way.
    virtual bool commitEditing() = 0;
    virtual bool isForQuickEntry() const = 0;
    virtual BKTreeController* treeController() const = 0;
    // Re-measures a row (a cell's content changed its height).
    virtual void invalidateHeightForRow(int row) = 0;
    // The duplication of the selected rows, run by the outline's "duplicate:"
    // once any edit is committed. The default does nothing.
    virtual void outlineViewDuplicate(VLIOutlineView* /*outlineView*/, QObject* /*sender*/) {}
};

// The application's outline, as the row views and cells inside it see it.
class VLIOutlineViewHost {
public:
    virtual ~VLIOutlineViewHost() = default;
    virtual VLIOutlineView* hostOutlineView() = 0;
    virtual platform::OutlineView* platformOutlineView() = 0;
    virtual VLIOutlineViewControllerInterface* controller() const = 0;
    // The row height of the outline's class.
    virtual double defaultRowHeight() const = 0;
    // Sets a row view's disclosure images (row -1: the row the row view shows).
    virtual void updateDisclosureImageForRowView(VLITableRowView* rowView, int row) = 0;

    // The application outline `view` lies in, if any.
    static VLIOutlineViewHost* enclosingHost(const QWidget* view)
    {
        for (QWidget* widget = view ? view->parentWidget() : nullptr; widget; widget = widget->parentWidget()) {
            if (auto* outline = qobject_cast<platform::OutlineView*>(widget))
                return dynamic_cast<VLIOutlineViewHost*>(outline);
        }
        return nullptr;
    }
    // The outline itself as a host (none for a plain platform outline).
    static VLIOutlineViewHost* hostForOutlineView(platform::OutlineView* outline)
    {
        return dynamic_cast<VLIOutlineViewHost*>(outline);
    }
};

} // namespace velloc
