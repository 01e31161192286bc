#pragma once
// The menu of what can be done to the selected rows of an outline: the
// row's context menu and the pane's action-gear menu (the same menu). It is
// built afresh for every opening from the selected nodes of the tree
// controller behind the outline, and holds only what its items carry (their
// targets and the objects they act on).
//
// Items that belong to the window (adding, completing, focus, flagging by
// the toolbar's rules…) are sent to the window controller; Cut, Copy, Paste,
// Duplicate and Delete go up the responder chain from the outline; the rest
// ("_flagNodesFromMenu:", "_setParallel:", "_showInProjects:" …) are answered
// by a small responder the menu owns (PlatformTreeControllerMenuTarget),
// which performs them on the tree controller, each one undo step.
//
// The Linux desktop has no window tabbing, so "Open in New Window" is
// offered and "Open in New Tab" never is.
//
// Main thread only.

#include "PlatformUI/Menu.h"
#include "PlatformUI/Responder.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class BKTreeNode;
class TDOObject;
class VLMTask;
class VLMTreeController;

namespace platform {
class KeyValueObservable;
} // namespace platform

namespace velloc {

class DocumentWindowController;
class VLIOutlineViewController;

// What a node menu is built for: the tree behind the outline, the window
// controller (items for the window target it; none in a bare outline, where
// those items go up the chain), and the outline's controller (the Sort
// submenu; none: no Sort).
struct NodeMenuContext {
    VLMTreeController* treeController = nullptr;
    DocumentWindowController* windowController = nullptr;
    VLIOutlineViewController* outlineViewController = nullptr;
    // The sidebar's outline: Add Inside goes to the sidebar's controller.
    bool isSidebarOutline = false;
    // The sidebar's active tab identifier (empty: none); read from the window
    // controller when empty and there is one.
    QString activeTabIdentifier;
};

// The tree-controller actions of the node menu, answered by the responder
// the menu owns. Each takes the menu item as sender; the item's represented
// object is a QVariantList of keyValueObjectVariant objects (or, for "Open
// in New Window", a QVariantMap with "targetObjects" and "selectedObjects").
inline const QString NodeMenuFlagAction = QStringLiteral("_flagNodesFromMenu:");
inline const QString NodeMenuCheckAction = QStringLiteral("_checkNodesFromMenu:");
inline const QString NodeMenuShowInTagsAction = QStringLiteral("_showInTags:");
inline const QString NodeMenuShowInProjectsAction = QStringLiteral("_showInProjects:");
inline const QString NodeMenuShowInInboxAction = QStringLiteral("_showInInbox:");
inline const QString NodeMenuSetParallelAction = QStringLiteral("_setParallel:");
inline const QString NodeMenuSetSequentialAction = QStringLiteral("_setSequential:");
inline const QString NodeMenuSetSingleActionsAction = QStringLiteral("_setSingleActions:");
inline const QString NodeMenuSetCompleteWithLastTaskAction = QStringLiteral("_setCompleteWithLastTask:");
inline const QString NodeMenuToggleForecastTagAction = QStringLiteral("_toggleForecastTagForNodesFromMenu:");
inline const QString NodeMenuFocusAction = QStringLiteral("focusOnModelObjects:");
inline const QString NodeMenuOpenInNewWindowAction = QStringLiteral("displayModelObjectsInNewWindow:");
inline const QString NodeMenuSetActiveAction = QStringLiteral("_setActiveFromMenu:");
inline const QString NodeMenuSetStatusAction = QStringLiteral("setStatusFromMenu:");
inline const QString NodeMenuCopyAsLinkAction = QStringLiteral("copyNodesAsLink:");
inline const QString NodeMenuCopyAsTaskPaperAction = QStringLiteral("copyNodesAsTaskPaper:");

// The responder behind the tree-controller items of one menu (the menu owns
// it). It stays harmless when the tree or the window goes away while the
// menu is open: its items then do nothing and validate off.
class PlatformTreeControllerMenuTarget : public QObject, public platform::Responder {
    Q_OBJECT
public:
    PlatformTreeControllerMenuTarget(const NodeMenuContext& context, QObject* parent);
    ~PlatformTreeControllerMenuTarget() override;

    // None once the tree controller is gone (its outline controller invalidated).
    VLMTreeController* treeController() const;
    DocumentWindowController* windowController() const;
    const NodeMenuContext& context() const { return context_; }

    bool validateMenuItem(platform::MenuItem* item) override;
    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override;
    QString responderName() const override { return QStringLiteral("PlatformTreeControllerMenuTarget"); }

private:
    NodeMenuContext context_;
    QPointer<DocumentWindowController> windowController_;
};

// The node menu (context menu and gear menu alike), its groups in a fixed order;
// none for no nodes.
std::unique_ptr<platform::Menu> nodeMenuForNodes(const NodeMenuContext& context, const std::vector<BKTreeNode*>& nodes);
inline std::unique_ptr<platform::Menu> contextualMenuForNodes(const NodeMenuContext& context,
                                                              const std::vector<BKTreeNode*>& nodes)
{
    return nodeMenuForNodes(context, nodes);
}
inline std::unique_ptr<platform::Menu> actionGearMenuForNodes(const NodeMenuContext& context,
                                                              const std::vector<BKTreeNode*>& nodes)
{
    return nodeMenuForNodes(context, nodes);
}
// The context of an outline controller's menu: its tree, its window's
// controller, itself.
NodeMenuContext nodeMenuContextForOutlineViewController(VLIOutlineViewController* controller);

// ---- the single items (each null when it does not apply) ----
// `target` is the responder of the menu the item goes into (the tree-controller items need it).
platform::MenuItem* statusMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* typeMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* organizeMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* sortMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* toggleBlessedTagMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* flagMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* markReviewedMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* attachFileMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* completeTaskMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* skipTaskMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* dropTaskMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* focusMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* showInProjectsMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* showInTagsMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* openInNewWindowMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* copyAsLinkMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* copyAsTaskPaperMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
platform::MenuItem* duplicateMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);
// A checkable "Complete" over the tasks (only actions selected).
platform::MenuItem* completeMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target);

// ---- add items for other menus (target: the given one, else the window controller) ----
platform::MenuItem* newActionMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target);
platform::MenuItem* newProjectMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target);
platform::MenuItem* newSequentialProjectMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target);
platform::MenuItem* newParallelProjectMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target);
platform::MenuItem* newSingleActionProjectMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target);
platform::MenuItem* newContextMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target);
platform::MenuItem* newFolderMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target);
platform::MenuItem* newAddInsideMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target);
platform::MenuItem* newAddOutsideMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target);
platform::MenuItem* indentMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* windowTarget);
platform::MenuItem* outdentMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* windowTarget);
platform::MenuItem* convertToActionMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target);
platform::MenuItem* convertToProjectMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target);

// ---- the tree-controller actions as functions (what the items call) ----
// Each is one undo step where it changes the model; false when nothing applied.
bool flagNodesFromMenu(VLMTreeController* tree, const std::vector<VLMTask*>& tasks);
bool checkNodesFromMenu(VLMTreeController* tree, const std::vector<VLMTask*>& tasks);
// The type items: parallel, sequential or single actions.
enum class NodeMenuProjectType { Parallel, Sequential, SingleActions };
bool setTypeFromMenu(VLMTreeController* tree, const std::vector<VLMTask*>& tasks, NodeMenuProjectType type);
// Complete with last action: on for all when `currentState` is off, else off for all.
bool setCompleteWithLastTaskFromMenu(VLMTreeController* tree, const std::vector<VLMTask*>& tasks, bool turnOn);

// The sets the items are built from, in the nodes' order.
std::vector<VLMTask*> nodeMenuTasksForNodes(const std::vector<BKTreeNode*>& nodes);
std::vector<VLMTask*> nodeMenuRepeatingTasksForNodes(const std::vector<BKTreeNode*>& nodes);
std::vector<VLMTask*> nodeMenuParallelizableTasksForNodes(const std::vector<BKTreeNode*>& nodes);
// Projects (as VLMProjectInfo), tags and folders: the objects with a status.
std::vector<TDOObject*> nodeMenuObjectsWithStatusForNodes(const std::vector<BKTreeNode*>& nodes);
std::vector<TDOObject*> nodeMenuFocusTargetObjectsForNodes(const std::vector<BKTreeNode*>& nodes);
std::vector<TDOObject*> nodeMenuOpenInTargetObjectsForNodes(const std::vector<BKTreeNode*>& nodes);
bool nodeMenuHasOnlyProjectsOrTasks(const std::vector<BKTreeNode*>& nodes);

// The represented objects an item carries, and back (deleted objects left out).
QVariant nodeMenuObjectsVariant(const std::vector<TDOObject*>& objects);
std::vector<TDOObject*> nodeMenuObjectsFromVariant(const QVariant& value);

} // namespace velloc
