#pragma once
// What the application adds to the model's Projects and Tags tab trees: the
// menu of the sidebar's add-item button and bringing the Tags content's
// action predicates up to date. (The rows' counters are the sidebar cells':
// SidebarTableCellView.h.)

#include <QSet>
#include <memory>

class BKTreeNode;
class VLMTabTreeController;

namespace platform {
class Menu;
class Responder;
} // namespace platform

namespace velloc {

class ContentViewController;

// The add-item button's menu for the selected nodes: Projects: "Add Parallel
// Project", "Add Sequential Project", "Add Single Action List", "Add Folder";
// Tags: "Add Tag" (when the nodes are all tags, or none). Items are targeted
// at `target` (the window controller). None for another tree, or when every
// item is withheld.
std::unique_ptr<platform::Menu> addItemMenuForNodes(VLMTabTreeController* tree, const QSet<BKTreeNode*>& nodes,
                                                    platform::Responder* target);

// The Tags tree's preparation of its content: when the tree asks for it,
// the content's action predicates are brought up to date (and the request cleared).
void prepareTagsContentViewController(VLMTabTreeController* tree, ContentViewController* content);

} // namespace velloc
