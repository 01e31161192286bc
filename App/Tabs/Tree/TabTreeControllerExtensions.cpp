/*
 * Both entry points choose what to do by casting the tree to a concrete class, so a null tree or
 * one of another class gets no menu and no work done. The menu path runs its node predicate over
 * the whole selection before it builds anything, and one unsuitable node is enough to withhold the
 * menu. The content path acts on a flag held by the tags tree, which it clears once handled.
 */
#include "App/Tabs/Tree/TabTreeControllerExtensions.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/Tabs/SidebarTabViewController.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "PlatformUI/Menu.h"
#include "TesselBase/TBAssertions.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Trees/VLMCustomPerspectiveTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

namespace velloc {

namespace {

// A node whose represented object is null or of another class fails the cast and counts as no tag,
// which is enough to withhold "Add Tag".
bool isTagNode(const BKTreeNode* node)
{
    return dynamic_cast<VLMContext*>(node->transitivelyRepresentedObject()) != nullptr;
}

bool isActionOrTagNode(const BKTreeNode* node)
{
    platform::KeyValueObservable* object = node->transitivelyRepresentedObject();
    // A project's root task is a VLMTask too, but it stands for the project, so it must not count
    // as an action; otherwise selecting such a row would remove the menu.
    if (auto* task = dynamic_cast<VLMTask*>(object))
        return !task->isProjectRoot();
    return dynamic_cast<VLMContext*>(object) != nullptr;
}

platform::MenuItem* makeItem(const QString& title, const QString& action, platform::Responder* target)
{
    auto* item = new platform::MenuItem(title, action);
    item->setTarget(target);
    return item;
}

} // namespace

std::unique_ptr<platform::Menu> addItemMenuForNodes(VLMTabTreeController* tree, const QSet<BKTreeNode*>& nodes,
                                                    platform::Responder* target)
{
    if (dynamic_cast<VLMProjectsTabTreeController*>(tree)) {
        // Nothing to add beside actions or tags.
        for (const BKTreeNode* node : nodes)
            if (isActionOrTagNode(node))
                return nullptr;
        // An empty selection passes the loop above and gets the full menu, while a project
        // selected together with one tag gets none.
        auto menu = std::make_unique<platform::Menu>();
        menu->addItem(makeItem(Tr::tr("Add Parallel Project"), QStringLiteral("addParallelProject:"), target));
        menu->addItem(makeItem(Tr::tr("Add Sequential Project"), QStringLiteral("addSequentialProject:"), target));
        menu->addItem(makeItem(Tr::tr("Add Single Action List"), QStringLiteral("addSingleActionProject:"), target));
        menu->addItem(makeItem(Tr::tr("Add Folder"), QStringLiteral("addFolder:"), target));
        return menu;
    }
    if (dynamic_cast<VLMTagsTabTreeController*>(tree)) {
        // Only beside tags (or with nothing selected).
        for (const BKTreeNode* node : nodes)
            if (!isTagNode(node))
                return nullptr;
        auto menu = std::make_unique<platform::Menu>();
        menu->addItem(makeItem(Tr::tr("Add Tag"), QStringLiteral("addTag:"), target));
        return menu;
    }
    return nullptr;
}

void prepareTagsContentViewController(VLMTabTreeController* tree, ContentViewController* content)
{
    auto* tags = dynamic_cast<VLMTagsTabTreeController*>(tree);
    if (!tags || !content || !tags->needsTaskPredicatesUpdated())
        return;
    if (auto* custom = dynamic_cast<VLMCustomPerspectiveContentTreeController*>(content->treeController()))
        custom->updateTaskPredicatesWithRefetch(true);
    // Cleared after the update, so later calls return early until the flag is set again.
    tags->setNeedsTaskPredicatesUpdated(false);
}

} // namespace velloc
