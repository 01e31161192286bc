// The document window controller's adding commands: a new action, project,
// folder or tag, where the selection says, with its title being edited.
// New projects and folders go into the Projects sidebar, new tags into the
// Tags sidebar, placed by the sidebar's selection.

#include "App/DocumentWindowController.h"

#include "App/ContentTableView/VLIEditingViewChooser.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/Document.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "BKDataTypes/BKTreeNodeInsertionLocation.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Application.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Window.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include <QApplication>
#include <QPointer>
#include <algorithm>

namespace velloc {

namespace {

// The model object of a node, when it is one that still exists.
TDOObject* liveObjectOfNode(BKTreeNode* node)
{
    TDOObject* object = node ? VLMTreeController::modelObjectOfNode(node) : nullptr;
    return object && !object->hasBeenDeletedOrInvalidated() ? object : nullptr;
}

// The container a new action goes to when nothing says otherwise: the last
// and deepest tag or project of the tree (a folder is looked into, never
// taken; a project is taken without looking inside it).
BKTreeNode* bottomMostContainer(BKTreeNode* node)
{
    const std::vector<BKTreeNode*> children = node->childNodes();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        BKTreeNode* child = *it;
        TDOObject* object = liveObjectOfNode(child);
        if (child->isRootNode() || isContext(object) || isFolder(object))
            if (BKTreeNode* found = bottomMostContainer(child))
                return found;
        if (isContext(object) || isProject(object))
            return child;
    }
    return nullptr;
}

// Folders and projects of one folder (none: the top level), in their order.
std::vector<TDOObject*> siblingSections(VLMFolder* parent, VLMEditingContext* context)
{
    std::vector<TDOObject*> sections;
    const std::vector<VLMFolder*> folders = parent ? parent->childFolders() : context->topLevelFolders();
    const std::vector<VLMProjectInfo*> projects = parent ? parent->childProjects() : context->topLevelProjects();
    sections.insert(sections.end(), folders.begin(), folders.end());
    sections.insert(sections.end(), projects.begin(), projects.end());
    std::stable_sort(sections.begin(), sections.end(), [](TDOObject* a, TDOObject* b) {
        return a->integerValueForSortKey(VLMNamedObjectRank) < b->integerValueForSortKey(VLMNamedObjectRank);
    });
    return sections;
}

// Where a new project or folder goes, from the object of the outline's last
// selected row: into a selected folder (as its last child) or right after a
// selected project (an action counts as its project); at the end of the
// top level when nothing is selected.
struct SectionPlace {
    VLMFolder* parent = nullptr;
    TDOObject* after = nullptr; // none: at the end of `parent`
    bool atStart = false;       // first among `parent`'s sections
};

SectionPlace sectionPlaceForSelectedObject(TDOObject* selected, bool intoFolder)
{
    if (!selected)
        return {};
    if (auto* folder = dynamic_cast<VLMFolder*>(selected))
        return intoFolder ? SectionPlace{folder, nullptr} : SectionPlace{folder->parent(), folder};
    VLMProjectInfo* project = dynamic_cast<VLMProjectInfo*>(selected);
    if (auto* task = dynamic_cast<VLMTask*>(selected))
        project = task->projectInfo() ? task->projectInfo() : task->containingProjectInfo();
    if (project)
        return {project->folder(), project};
    return {};
}

// Puts a new section in its place among its siblings.
void placeSection(TDOObject* section, const SectionPlace& place, VLMEditingContext* context)
{
    if (!place.after && !place.atStart)
        return; // made at the end of its folder already
    std::vector<TDOObject*> siblings = siblingSections(place.parent, context);
    std::erase(siblings, section);
    if (place.atStart) {
        TDOObject::moveObjects({section}, 0, siblings, VLMNamedObjectRank);
        return;
    }
    const auto after = std::find(siblings.begin(), siblings.end(), place.after);
    if (after == siblings.end())
        return;
    TDOObject::moveObjects({section}, size_t(after - siblings.begin()) + 1, siblings, VLMNamedObjectRank);
}

} // namespace

// ---- the can-add rules ----

bool DocumentWindowController::canAddTask() const
{
    if (!centerOutlineViewController())
        return false; // the perspective's view is not there yet
    if (activePerspectiveIdentifier_ != VLMSidebarTabIdentifierForecast)
        return true;
    if (focusedObjects_.empty())
        return true;
    return focusedObjects_.size() == 1 && !dynamic_cast<VLMFolder*>(focusedObjects_.front());
}

bool DocumentWindowController::canAddProjectOrFolder() const
{
    return dynamic_cast<VLMProjectsTabTreeController*>(sidebarActiveTabTreeController()) != nullptr;
}

bool DocumentWindowController::canAddFolder() const { return canAddProjectOrFolder(); }

bool DocumentWindowController::canAddContext() const
{
    return dynamic_cast<VLMTagsTabTreeController*>(sidebarActiveTabTreeController()) != nullptr;
}

// ---- the commands ----

void DocumentWindowController::addTask()
{
    VLIOutlineViewController* outline = centerOutlineViewController();
    if (!canAddTask() || !outline || !outline->treeController()) {
        qWarning("addTask: refused in perspective %s", qPrintable(activePerspectiveIdentifier_));
        platform::Application::beep();
        return;
    }
    VLIOutlineView* view = outline->outlineView();
    if (view && window() && !view->hasFocus() && !view->isAncestorOf(QApplication::focusWidget()))
        window()->makeFirstResponder(static_cast<QWidget*>(view));
    if (auto* database = dynamic_cast<Document*>(document()))
        database->breakUndoCoalescingIfPossibleForWindowController(this);
    if (outline->editingNode())
        outline->commitEditing();

    BKTreeController* tree = outline->treeController();
    BKTreeNode* last = tree->lastSelectedNode();
    TDOObject* lastObject = liveObjectOfNode(last);
    if (isAction(lastObject) || inInbox(lastObject)) {
        outline->addItemWithSelector(QStringLiteral("addItem:"));
        return;
    }
    if (tree->selectedNodeCount() == 1 && last) {
        outline->addItemAtLocation(BKTreeNodeInsertionLocationMakeAtIndex(last, last->countOfChildNodes()));
        return;
    }
    // The sidebar's selection: into the content's row for it, or the
    // untagged group for the untagged row, else the outline's own place.
    if (VLMTabTreeController* sidebarTree = sidebarActiveTabTreeController(); sidebarTree && sidebarTree->lastSelectedNode()) {
        BKTreeNode* sidebarNode = sidebarTree->lastSelectedNode();
        if (BKTreeNode* node = outline->findExistingNodeForPossiblyMovedNode(sidebarNode)) {
            outline->addItemAtLocation(BKTreeNodeInsertionLocationMakeAtIndex(node, node->countOfChildNodes()));
            return;
        }
        auto* fetch = dynamic_cast<VLMLiveFetch*>(sidebarNode->representedObject());
        if (fetch && fetch->persistentIdentifier() == VLMLiveFetchIdentifierUntaggedTasks)
            if (BKTreeNode* untagged = outline->findNodeForRepresentedObject(VLMNoTagsMarker::noTagsMarkerForDataStore(store_))) {
                outline->addItemAtLocation(BKTreeNodeInsertionLocationMakeAtIndex(untagged, untagged->countOfChildNodes()));
                return;
            }
        outline->addItemWithSelector(QStringLiteral("addItem:"));
        return;
    }
    // Nothing (or several rows that are not actions) selected: the perspective decides.
    if (activePerspectiveIdentifier_ == VLMSidebarTabIdentifierInbox) {
        outline->addItemWithSelector(QStringLiteral("addItem:"));
    } else if (activePerspectiveIdentifier_ == VLMSidebarTabIdentifierForecast
               || activePerspectiveIdentifier_ == VLMSidebarTabIdentifierFlaggedItems) {
        const BKTreeNodeInsertionLocation location = outline->nodeInsertionLocationForSelector(QStringLiteral("addItem:"));
        if (activePerspectiveIdentifier_ == VLMSidebarTabIdentifierFlaggedItems)
            outline->addItemAtLocation(location, [](platform::KeyValueObservable* item) {
                if (auto* task = dynamic_cast<VLMTask*>(item))
                    task->setFlagged(true);
            });
        else
            outline->addItemAtLocation(location);
    } else if (BKTreeNode* container = bottomMostContainer(tree->rootNode())) {
        outline->addItemAtLocation(BKTreeNodeInsertionLocationMakeAtIndex(container, container->countOfChildNodes()));
    } else {
        // No project to hold it: the outline's own placement (an inbox item where it has one).
        outline->addItemWithSelector(QStringLiteral("addItem:"));
    }
}

namespace {

// The new section's row is revealed, selected and its title edited before the next display.
void editNewSection(VLIOutlineViewController* outline, TDOObject* primary, TDOObject* alternative)
{
    QPointer<QObject> alive(outline->outlineView());
    platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([alive, outline, primary, alternative] {
        if (!alive || outline->hasBeenInvalidated() || !outline->treeController())
            return;
        TDOObject* object = primary;
        BKTreeNode* node = outline->treeController()->nodeForObject(primary);
        if (!node && alternative) {
            object = alternative;
            node = outline->treeController()->nodeForObject(alternative);
        }
        if (node)
            outline->editModelObject(object, node, VLIEditingViewChooser::editingViewChooserForTitleField(), {});
    });
}

} // namespace

// The outline a new project, folder or tag is edited in: the active tab's
// sidebar, or the content when the sidebar shows no outline.
VLIOutlineViewController* DocumentWindowController::addingOutlineViewController() const
{
    if (VLIOutlineViewController* sidebar = sidebarActiveTabOutlineViewController())
        return sidebar;
    return centerOutlineViewController();
}

// The steps every new project, folder and tag share: refused with a beep
// when the command cannot run here; else the edit in progress ends and the
// next change starts its own undo step. Answers the outline it goes into.
VLIOutlineViewController* DocumentWindowController::beginAddingSection(const char* command, bool allowed)
{
    VLIOutlineViewController* outline = addingOutlineViewController();
    if (!allowed || !outline || !editingContext_) {
        qWarning("%s: refused in perspective %s", command, qPrintable(activePerspectiveIdentifier_));
        platform::Application::beep();
        return nullptr;
    }
    if (auto* database = dynamic_cast<Document*>(document()))
        database->breakUndoCoalescingIfPossibleForWindowController(this);
    if (outline->editingNode())
        outline->commitEditing();
    return outline;
}

// Makes the new object as one named undo step, then edits its row's title
// (the primary object's row, else the alternative's).
void DocumentWindowController::finishAddingSection(VLIOutlineViewController* outline, const QString& actionName,
                                                   const std::function<std::pair<TDOObject*, TDOObject*>()>& make)
{
    platform::UndoManager* undo = editingContext_->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    const auto [primary, alternative] = make();
    if (undo)
        undo->setActionName(actionName);
    editingContext_->processPendingChanges();
    if (undo)
        undo->endUndoGrouping();
    outline->flushQueuedNotifications();
    editNewSection(outline, primary, alternative);
}

BKTreeNode* DocumentWindowController::sidebarLastSelectedNode() const
{
    VLMTabTreeController* sidebarTree = sidebarActiveTabTreeController();
    return sidebarTree ? sidebarTree->lastSelectedNode() : nullptr;
}

void DocumentWindowController::addProjectOfType(int projectType)
{
    VLIOutlineViewController* outline = beginAddingSection("addProject", canAddProjectOrFolder());
    if (!outline)
        return;
    // The sidebar's selection decides: after a fixed row (at the top) or a
    // project, into a folder, at the end of the top level without one.
    BKTreeNode* last = sidebarLastSelectedNode();
    TDOObject* selected = liveObjectOfNode(last);
    SectionPlace place;
    if (last && !selected && dynamic_cast<VLMLiveFetch*>(last->representedObject())) {
        place.atStart = true;
    } else if (selected && !isFolder(selected) && !isProject(selected)) {
        qWarning("addProject: the sidebar's selection is neither a fixed row, a project nor a folder");
        return;
    } else {
        place = sectionPlaceForSelectedObject(selected, true);
    }
    finishAddingSection(outline, Tr::tr("New Project"), [&]() -> std::pair<TDOObject*, TDOObject*> {
        VLMProjectInfo* project = VLMProjectInfo::addProjectAtEndOfFolder(place.parent, editingContext_);
        placeSection(project, place, editingContext_);
        if (projectType >= 0)
            project->setProjectType(projectType);
        return {project->task(), project};
    });
}

void DocumentWindowController::addFolder()
{
    VLIOutlineViewController* outline = beginAddingSection("addFolder", canAddFolder());
    if (!outline)
        return;
    // A new folder goes next to the selected row, as a new group row goes next to its selection.
    BKTreeNode* last = sidebarLastSelectedNode();
    SectionPlace place = sectionPlaceForSelectedObject(liveObjectOfNode(last), false);
    if (last && !liveObjectOfNode(last) && dynamic_cast<VLMLiveFetch*>(last->representedObject()))
        place.atStart = true;
    finishAddingSection(outline, Tr::tr("New Folder"), [&]() -> std::pair<TDOObject*, TDOObject*> {
        auto* folder = static_cast<VLMFolder*>(editingContext_->insertNewObjectForEntityForName(VLMFolderEntityName));
        folder->setParent(place.parent);
        folder->setRank(editingContext_->rankAfterLastChild(place.parent, VLMFolderEntityName));
        placeSection(folder, place, editingContext_);
        return {folder, nullptr};
    });
}

void DocumentWindowController::addTag()
{
    VLIOutlineViewController* outline = beginAddingSection("addTag", canAddContext());
    if (!outline)
        return;
    // A tag with sub-tags takes the new one as its last child; a leaf tag
    // gets it as the next sibling; a fixed row puts it at the top; nothing
    // selected, at the end.
    BKTreeNode* last = sidebarLastSelectedNode();
    auto* selected = dynamic_cast<VLMContext*>(liveObjectOfNode(last));
    VLMContext* parent = nullptr;
    VLMContext* after = nullptr;
    bool atStart = false;
    if (selected && selected->hasChildren())
        parent = selected;
    else if (selected) {
        parent = selected->parent();
        after = selected;
    } else if (last) {
        atStart = true;
    }
    finishAddingSection(outline, Tr::tr("New Tag"), [&]() -> std::pair<TDOObject*, TDOObject*> {
        auto* tag = static_cast<VLMContext*>(editingContext_->insertNewObjectForEntityForName(VLMContextEntityName));
        tag->setParent(parent);
        tag->setRank(editingContext_->rankAfterLastChild(parent, VLMContextEntityName));
        if (after || atStart) {
            std::vector<TDOObject*> siblings;
            const std::vector<VLMContext*> tags = parent ? parent->childTags() : editingContext_->topLevelTags();
            for (VLMContext* sibling : tags)
                if (sibling != tag)
                    siblings.push_back(sibling);
            const auto position = std::find(siblings.begin(), siblings.end(), after);
            const size_t index = atStart || position == siblings.end() ? 0 : size_t(position - siblings.begin()) + 1;
            if (atStart || position != siblings.end())
                TDOObject::moveObjects({tag}, index, siblings, VLMNamedObjectRank);
        }
        return {tag, nullptr};
    });
}

} // namespace velloc
