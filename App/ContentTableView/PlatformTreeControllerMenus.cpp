/*
 * Builds the context menu for rows of an outline and carries out its commands. nodeMenuForNodes()
 * makes the menu and one PlatformTreeControllerMenuTarget, then asks a builder for each item; a
 * builder looks at the kinds of the rows' model objects and returns null where its command does
 * not apply. Items that act on particular objects carry them as their represented object, and the
 * target's handlers unpack them when the item is chosen, leaving out objects deleted meanwhile.
 * Items without a target go up the responder chain instead.
 */
#include "App/ContentTableView/PlatformTreeControllerMenus.h"

#include "App/ContentTableView/TaskContextMenu.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/Controller.h"
#include "App/ContentControllers/ContentViewController.h"
#include "App/Document.h"
#include "App/DocumentWindowController.h"
#include "App/SidebarViewController.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Window.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include <QApplication>
#include <algorithm>

namespace velloc {

namespace {

// What a row stands for, as far as the menu cares. None covers a missing or deleted object and
// types without a kind of their own; kindsOfNodes() leaves it out, so an empty set means that no
// row has a usable object.
enum class Kind { None, Action, Project, Tag, Folder };

// A deleted object counts as no object, so its row gets the kind None and does not influence which
// items are offered.
TDOObject* modelObject(const BKTreeNode* node)
{
    TDOObject* object = VLMTreeController::modelObjectOfNode(node);
    return object && !object->isDeleted() ? object : nullptr;
}

// A project can arrive as its root task or as its VLMProjectInfo, and both give Project. A task
// that is not a project's root is an Action whether or not it has children, so groups are actions
// here.
Kind kindOfObject(const TDOObject* object)
{
    if (!object)
        return Kind::None;
    if (auto* task = dynamic_cast<const VLMTask*>(object))
        return task->isProjectRoot() ? Kind::Project : Kind::Action;
    if (dynamic_cast<const VLMProjectInfo*>(object))
        return Kind::Project;
    if (dynamic_cast<const VLMContext*>(object))
        return Kind::Tag;
    if (dynamic_cast<const VLMFolder*>(object))
        return Kind::Folder;
    return Kind::None;
}

// A set lets the builders ask both "contains" and "nothing but": two actions and a project give
// Action and Project, which contains Action but is not equal to the set of Action alone.
QSet<Kind> kindsOfNodes(const std::vector<BKTreeNode*>& nodes)
{
    QSet<Kind> kinds;
    for (BKTreeNode* node : nodes) {
        const Kind kind = kindOfObject(modelObject(node));
        if (kind != Kind::None)
            kinds.insert(kind);
    }
    return kinds;
}

// The project a row stands for, as its information (the focus and the new
// window take projects so).
VLMProjectInfo* projectInfoOf(TDOObject* object)
{
    // Folders, tags and a null object match neither cast and give null, which appendOnce() then
    // drops.
    if (auto* info = dynamic_cast<VLMProjectInfo*>(object))
        return info;
    if (auto* task = dynamic_cast<VLMTask*>(object))
        return task->projectInfo();
    return nullptr;
}

// Keeps the order of first appearance and ignores null, so callers may pass the result of a lookup
// unchecked. Three actions of one project add that project's information once.
void appendOnce(std::vector<TDOObject*>& objects, TDOObject* object)
{
    if (object && std::find(objects.begin(), objects.end(), object) == objects.end())
        objects.push_back(object);
}

// A vector of task pointers does not convert to one of object pointers, so each pointer is
// converted into a new vector.
std::vector<TDOObject*> asObjects(const std::vector<VLMTask*>& tasks)
{
    return std::vector<TDOObject*>(tasks.begin(), tasks.end());
}

// Objects that are not tasks are left out without notice, so the result can be shorter than the
// input, or empty.
std::vector<VLMTask*> tasksOf(const std::vector<TDOObject*>& objects)
{
    std::vector<VLMTask*> tasks;
    for (TDOObject* object : objects)
        if (auto* task = dynamic_cast<VLMTask*>(object))
            tasks.push_back(task);
    return tasks;
}

// Two matches among three tasks give Mixed, three give On. No match is tested first, so an empty
// list gives Off rather than counting zero of zero as all.
platform::ControlState triState(const std::vector<VLMTask*>& tasks, const std::function<bool(const VLMTask*)>& predicate)
{
    const auto matching = std::count_if(tasks.begin(), tasks.end(), predicate);
    if (matching == 0)
        return platform::ControlState::Off;
    return size_t(matching) == tasks.size() ? platform::ControlState::On : platform::ControlState::Mixed;
}

// A project's type is its information's; a group's order is its own.
bool isSequentialTask(const VLMTask* task)
{
    VLMProjectInfo* info = task->projectInfo();
    return info ? info->isSequential() : task->isSequential();
}

// Without project information the answer is false: an action group is not a single-action list
// itself, even when it lies in one.
bool isSingleActions(const VLMTask* task)
{
    VLMProjectInfo* info = task->projectInfo();
    return info && info->containsSingletonActions();
}

// With a target the action goes to it; a null target leaves the item to the responder chain, which
// is what makeChainItem() relies on.
platform::MenuItem* makeItem(const QString& title, const QString& action, platform::Responder* target)
{
    auto* item = new platform::MenuItem(title, action);
    item->setTarget(target);
    return item;
}

// Commands of the window and of the outline go up the responder chain from
// the outline: it passes the outline's controller, then the window controller,
// so each reaches whichever of them answers it.
platform::MenuItem* makeChainItem(const QString& title, const QString& action)
{
    return makeItem(title, action, nullptr);
}

// An identifier given in the menu's context wins over the window's sidebar. The result is empty
// when the context has none and there is no target, window or sidebar to ask, so callers must
// expect an unknown perspective.
QString activeTabIdentifierOf(const PlatformTreeControllerMenuTarget* target)
{
    if (!target)
        return {};
    if (!target->context().activeTabIdentifier.isEmpty())
        return target->context().activeTabIdentifier;
    DocumentWindowController* window = target->windowController();
    SidebarViewController* sidebar = window ? window->sidebarViewController() : nullptr;
    return sidebar ? sidebar->activeTabIdentifier() : QString();
}

// A row whose object is missing, deleted or not a task is not empty in this sense.
bool isEmptyTaskNode(const BKTreeNode* node)
{
    auto* task = dynamic_cast<VLMTask*>(modelObject(node));
    return task && VLMTaskEmptyActionPredicate()->evaluateWithObject(task);
}

// Reveals and selects the objects in a perspective of the window: the
// perspective is shown, the sidebar selects what the objects belong to there
// (projects in Projects, tags in Tags), and the content selects the objects.
void revealAndSelectObjectsInTab(DocumentWindowController* window, const std::vector<TDOObject*>& objects,
                                 const QString& tabIdentifier)
{
    // The switch is part of the test: when the window does not change to the perspective, nothing
    // is recorded or selected. It also has to come before the outlines are looked up below, so
    // that they are asked for with the new perspective in place.
    if (!window || objects.empty() || !window->switchToPerspectiveWithIdentifier(tabIdentifier))
        return;
    window->recordNavigation();
    std::vector<platform::KeyValueObservable*> sidebarObjects;
    // Actions are mapped to their containing projects, each taken once: two actions of one project
    // select one sidebar row, and an action without a project adds none. For a perspective other
    // than Projects and Tags the list stays empty and the sidebar's selection is left alone.
    if (tabIdentifier == VLMSidebarTabIdentifierProjects) {
        for (TDOObject* object : objects)
            if (auto* task = dynamic_cast<VLMTask*>(object))
                if (VLMTask* project = task->containingProject())
                    if (std::find(sidebarObjects.begin(), sidebarObjects.end(), project) == sidebarObjects.end())
                        sidebarObjects.push_back(project);
    } else if (tabIdentifier == VLMSidebarTabIdentifierTags) {
        for (VLMContext* tag : VLMTask::orderedUniqueTags(tasksOf(objects)))
            sidebarObjects.push_back(tag);
    }
    if (!sidebarObjects.empty())
        if (VLIOutlineViewController* sidebar = window->sidebarActiveTabOutlineViewController())
            if (VLMTreeController* tree = sidebar->treeController())
                tree->selectAndRevealItems(sidebarObjects);
    // The content comes after the sidebar, so the objects are looked for among the rows that the
    // sidebar's selection brings up.
    if (VLIOutlineViewController* content = window->centerOutlineViewController())
        if (VLMTreeController* tree = content->treeController())
            tree->selectAndRevealItems(std::vector<platform::KeyValueObservable*>(objects.begin(), objects.end()));
}

// A new window of the same database, in the perspective that is active now,
// focused on the projects and folders, with the objects selected.
void openNewWindowDisplaying(DocumentWindowController* window, const std::vector<TDOObject*>& targets,
                             const std::vector<TDOObject*>& selected)
{
    // Nothing is opened when the window is missing, its document is not a platform::Document or
    // there is nothing to focus on. The test stands before the controller is made, so no
    // half-prepared window is left behind.
    auto* document = window ? dynamic_cast<platform::Document*>(window->document()) : nullptr;
    if (!document || targets.empty())
        return;
    const QString perspective = window->activePerspectiveIdentifier();
    auto* controller = new DocumentWindowController;
    document->addWindowController(controller);
    // Adding the controller to the document may already have given it the same editing context;
    // the database is set only where the two differ.
    if (controller->editingContext() != window->editingContext())
        controller->setDatabase(window->editingContext(), window->dataStore());
    controller->showWindow(nullptr);
    controller->switchToPerspectiveWithIdentifier(perspective, true);
    // Perspective and focus come before the selection at the end, because both decide which rows
    // the content tree holds and so what can be revealed in it.
    controller->focusOnProjectsAndFolders(targets);
    if (controller->window())
        controller->window()->makeKeyAndOrderFront();
    if (VLIOutlineViewController* content = controller->centerOutlineViewController())
        if (VLMTreeController* tree = content->treeController())
            tree->selectAndRevealItems(std::vector<platform::KeyValueObservable*>(selected.begin(), selected.end()));
}

// Runs an edit as one undo step. The group opens before the change, gets its name while still open
// and closes after it, so that a change to ten tasks is undone at once. Without an undo manager
// the change is still made, and pending changes are processed in either case where there is a
// context. The tree must not be null; the callers test that.
void performModelChange(VLMTreeController* tree, const QString& actionName, const std::function<void()>& change)
{
    VLMEditingContext* context = tree->editingContext();
    platform::UndoManager* undo = context ? context->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    change();
    if (undo) {
        undo->setActionName(actionName);
        undo->endUndoGrouping();
    }
    if (context)
        context->processPendingChanges();
}

} // namespace

// ---- the represented objects ----

QVariant nodeMenuObjectsVariant(const std::vector<TDOObject*>& objects)
{
    // The counterpart of nodeMenuObjectsFromVariant(): the list keeps the order of the objects,
    // and an empty vector becomes an empty list.
    QVariantList list;
    for (TDOObject* object : objects)
        list.append(platform::keyValueObjectVariant(object));
    return list;
}

// Runs when an item is chosen, not when the menu is built, so it leaves out objects that were
// deleted or invalidated while the menu was open. An item without a represented object gives an
// empty vector, and so do objects of which none is left; the commands have to cope with that.
std::vector<TDOObject*> nodeMenuObjectsFromVariant(const QVariant& value)
{
    std::vector<TDOObject*> objects;
    for (const QVariant& entry : value.toList())
        if (auto* object = dynamic_cast<TDOObject*>(platform::keyValueObjectFromVariant(entry)))
            if (!object->isDeleted() && !object->isInvalidated())
                objects.push_back(object);
    return objects;
}

// ---- derived sets ----

std::vector<VLMTask*> nodeMenuTasksForNodes(const std::vector<BKTreeNode*>& nodes)
{
    // The other task sets below start from this one, so a deleted task drops out of them as well.
    std::vector<VLMTask*> tasks;
    for (VLMTask* task : VLMTreeController::tasksForNodes(nodes))
        if (!task->isDeleted())
            tasks.push_back(task);
    return tasks;
}

// Decides whether Skip is offered and which title Drop gets.
std::vector<VLMTask*> nodeMenuRepeatingTasksForNodes(const std::vector<BKTreeNode*>& nodes)
{
    std::vector<VLMTask*> tasks;
    for (VLMTask* task : nodeMenuTasksForNodes(nodes))
        if (task->repeats())
            tasks.push_back(task);
    return tasks;
}

// The tasks whose children have an order to set. A project belongs here even while it is empty; an
// action without children does not, so a selection of such actions gets no Type item.
std::vector<VLMTask*> nodeMenuParallelizableTasksForNodes(const std::vector<BKTreeNode*>& nodes)
{
    std::vector<VLMTask*> tasks;
    for (VLMTask* task : nodeMenuTasksForNodes(nodes))
        if (task->summary().childrenCount > 0 || task->projectInfo())
            tasks.push_back(task);
    return tasks;
}

// A project is entered as its information whichever form its row has, so a root task and the
// information of the same project count once. Actions add nothing, which is why a selection of
// actions alone yields no Status item.
std::vector<TDOObject*> nodeMenuObjectsWithStatusForNodes(const std::vector<BKTreeNode*>& nodes)
{
    std::vector<TDOObject*> objects;
    for (BKTreeNode* node : nodes) {
        TDOObject* object = modelObject(node);
        switch (kindOfObject(object)) {
        case Kind::Project: appendOnce(objects, projectInfoOf(object)); break;
        case Kind::Tag:
        case Kind::Folder: appendOnce(objects, object); break;
        default: break;
        }
    }
    return objects;
}

// Focus works on folders and projects, so an action stands for the project that contains it. An
// action without a project adds nothing, a tag neither; if nothing is left, there is no Focus
// item.
std::vector<TDOObject*> nodeMenuFocusTargetObjectsForNodes(const std::vector<BKTreeNode*>& nodes)
{
    std::vector<TDOObject*> objects;
    for (BKTreeNode* node : nodes) {
        TDOObject* object = modelObject(node);
        switch (kindOfObject(object)) {
        case Kind::Folder: appendOnce(objects, object); break;
        case Kind::Project: appendOnce(objects, projectInfoOf(object)); break;
        // The static_cast is valid because kindOfObject() gives Action only for an object that is
        // a VLMTask.
        case Kind::Action: appendOnce(objects, static_cast<VLMTask*>(object)->containingProjectInfo()); break;
        default: break;
        }
    }
    return objects;
}

// The same mapping as for focus, with tags added: a tag can be the target of a new window although
// it is not one for Focus.
std::vector<TDOObject*> nodeMenuOpenInTargetObjectsForNodes(const std::vector<BKTreeNode*>& nodes)
{
    std::vector<TDOObject*> objects;
    for (BKTreeNode* node : nodes) {
        TDOObject* object = modelObject(node);
        switch (kindOfObject(object)) {
        case Kind::Folder:
        case Kind::Tag: appendOnce(objects, object); break;
        case Kind::Project: appendOnce(objects, projectInfoOf(object)); break;
        case Kind::Action: appendOnce(objects, static_cast<VLMTask*>(object)->containingProjectInfo()); break;
        default: break;
        }
    }
    return objects;
}

// One folder or tag among the rows makes this false. So does a selection without any usable
// object, since the last line asks for at least one action or project.
bool nodeMenuHasOnlyProjectsOrTasks(const std::vector<BKTreeNode*>& nodes)
{
    const QSet<Kind> kinds = kindsOfNodes(nodes);
    if (kinds.contains(Kind::Folder) || kinds.contains(Kind::Tag))
        return false;
    return kinds.contains(Kind::Action) || kinds.contains(Kind::Project);
}

// ---- the tree-controller actions ----

bool flagNodesFromMenu(VLMTreeController* tree, const std::vector<VLMTask*>& tasks)
{
    // False when there is no tree or the tree did not toggle; the handler then beeps.
    return tree && tree->toggleFlagState(tasks);
}

bool checkNodesFromMenu(VLMTreeController* tree, const std::vector<VLMTask*>& tasks)
{
    return tree && tree->toggleCompletionState(tasks);
}

// False means that there was nothing to work on. True says only that the change was run, not that
// each task took the type: a group without project information is passed over for single actions.
bool setTypeFromMenu(VLMTreeController* tree, const std::vector<VLMTask*>& tasks, NodeMenuProjectType type)
{
    if (!tree || tasks.empty())
        return false;
    QString name;
    switch (type) {
    case NodeMenuProjectType::Parallel: name = Tr::tr("Set Parallel"); break;
    case NodeMenuProjectType::Sequential: name = Tr::tr("Set Sequential"); break;
    case NodeMenuProjectType::SingleActions: name = Tr::tr("Set Single Actions"); break;
    }
    performModelChange(tree, name, [&] {
        for (VLMTask* task : tasks) {
            VLMProjectInfo* info = task->projectInfo();
            switch (type) {
            case NodeMenuProjectType::Parallel:
                // The task's own flag and the project's type are set together, so that readers of
                // either see the same order. A group has no project information and takes only the
                // flag.
                task->setSequential(false);
                if (info)
                    info->setProjectType(VLMProjectTypeParallel);
                break;
            case NodeMenuProjectType::Sequential:
                task->setSequential(true);
                if (info)
                    info->setProjectType(VLMProjectTypeSequential);
                break;
            case NodeMenuProjectType::SingleActions:
                // Only projects become single-action lists.
                if (info) {
                    // A single-action list is not sequential, so a flag left from an earlier type
                    // is cleared along with the change.
                    task->setSequential(false);
                    info->setProjectType(VLMProjectTypeSingleActions);
                }
                break;
            }
        }
    });
    return true;
}

// Sets one value on all the tasks instead of flipping each, so a mixed selection comes out
// uniform.
bool setCompleteWithLastTaskFromMenu(VLMTreeController* tree, const std::vector<VLMTask*>& tasks, bool turnOn)
{
    if (!tree || tasks.empty())
        return false;
    performModelChange(tree, Tr::tr("Complete with Last Action"), [&] {
        for (VLMTask* task : tasks)
            task->setCompleteWhenChildrenComplete(turnOn);
    });
    return true;
}

// ---- the menu's responder ----

PlatformTreeControllerMenuTarget::PlatformTreeControllerMenuTarget(const NodeMenuContext& context, QObject* parent)
    : QObject(parent), context_(context), windowController_(context.windowController)
{
    // These read the objects from the chosen item and not from the outline, so a command that uses
    // them acts on the rows the menu was built for even if the selection has moved since. A sender
    // that is not a menu item gives an empty list or Off.
    auto tasksOfSender = [](QObject* sender) {
        auto* item = qobject_cast<platform::MenuItem*>(sender);
        return item ? tasksOf(nodeMenuObjectsFromVariant(item->representedObject())) : std::vector<VLMTask*>();
    };
    auto objectsOfSender = [](QObject* sender) {
        auto* item = qobject_cast<platform::MenuItem*>(sender);
        return item ? nodeMenuObjectsFromVariant(item->representedObject()) : std::vector<TDOObject*>();
    };
    auto stateOfSender = [](QObject* sender) {
        auto* item = qobject_cast<platform::MenuItem*>(sender);
        return item ? item->state() : platform::ControlState::Off;
    };
    // The handlers ask treeController() at the time of the choice, because the outline may have
    // closed or changed its tree since the menu was built. With no tree left the toggle fails and
    // the user hears a beep.
    addActionHandler(NodeMenuFlagAction, [this, tasksOfSender](QObject* sender) {
        if (!flagNodesFromMenu(treeController(), tasksOfSender(sender)))
            QApplication::beep();
    });
    addActionHandler(NodeMenuCheckAction, [this, tasksOfSender](QObject* sender) {
        if (!checkNodesFromMenu(treeController(), tasksOfSender(sender)))
            QApplication::beep();
    });
    addActionHandler(NodeMenuSetParallelAction, [this, tasksOfSender](QObject* sender) {
        setTypeFromMenu(treeController(), tasksOfSender(sender), NodeMenuProjectType::Parallel);
    });
    addActionHandler(NodeMenuSetSequentialAction, [this, tasksOfSender](QObject* sender) {
        setTypeFromMenu(treeController(), tasksOfSender(sender), NodeMenuProjectType::Sequential);
    });
    addActionHandler(NodeMenuSetSingleActionsAction, [this, tasksOfSender](QObject* sender) {
        setTypeFromMenu(treeController(), tasksOfSender(sender), NodeMenuProjectType::SingleActions);
    });
    addActionHandler(NodeMenuSetCompleteWithLastTaskAction, [this, tasksOfSender, stateOfSender](QObject* sender) {
        // Off turns it on; on or mixed turns it off for all.
        setCompleteWithLastTaskFromMenu(treeController(), tasksOfSender(sender),
                                        stateOfSender(sender) == platform::ControlState::Off);
    });
    addActionHandler(NodeMenuToggleForecastTagAction, [this, tasksOfSender](QObject* sender) {
        VLMTreeController* tree = treeController();
        const std::vector<VLMTask*> tasks = tasksOfSender(sender);
        if (!tree || tasks.empty())
            return;
        // The title depends on the tasks' present state, so it is read before the toggle changes
        // that state. The undo step so carries the name of what was done.
        const QString name = Controller::toggleBlessedTagMenuItemTitleForTasks(tasks);
        performModelChange(tree, name, [&] { Controller::toggleBlessedTagOnTasks(tasks); });
    });
    // The three reveal commands differ only in the perspective they pass. Without a window, or
    // with no objects left, revealAndSelectObjectsInTab() does nothing.
    addActionHandler(NodeMenuShowInTagsAction, [this, objectsOfSender](QObject* sender) {
        revealAndSelectObjectsInTab(windowController(), objectsOfSender(sender), VLMSidebarTabIdentifierTags);
    });
    addActionHandler(NodeMenuShowInProjectsAction, [this, objectsOfSender](QObject* sender) {
        revealAndSelectObjectsInTab(windowController(), objectsOfSender(sender), VLMSidebarTabIdentifierProjects);
    });
    addActionHandler(NodeMenuShowInInboxAction, [this, objectsOfSender](QObject* sender) {
        revealAndSelectObjectsInTab(windowController(), objectsOfSender(sender), VLMSidebarTabIdentifierInbox);
    });
    addActionHandler(NodeMenuFocusAction, [this, objectsOfSender](QObject* sender) {
        if (DocumentWindowController* window = windowController())
            window->focusOnProjectsAndFolders(objectsOfSender(sender));
    });
    addActionHandler(NodeMenuOpenInNewWindowAction, [this](QObject* sender) {
        auto* item = qobject_cast<platform::MenuItem*>(sender);
        if (!item)
            return;
        // This item carries a map of two lists, under the same keys that
        // openInNewWindowMenuItemForNodes() writes: what the window focuses on and what it
        // selects.
        const QVariantMap map = item->representedObject().toMap();
        openNewWindowDisplaying(windowController(), nodeMenuObjectsFromVariant(map.value(QStringLiteral("targetObjects"))),
                                nodeMenuObjectsFromVariant(map.value(QStringLiteral("selectedObjects"))));
    });
    // The represented object here is the status itself, as a string, so the rows come from the
    // tree's selection at the time of the choice.
    addActionHandler(NodeMenuSetStatusAction, [this](QObject* sender) {
        auto* item = qobject_cast<platform::MenuItem*>(sender);
        VLMTreeController* tree = treeController();
        if (!item || !tree)
            return;
        platform::Error error;
        if (!setStatusFromMenu(tree, tree->sortedSelectedNodes(), item->representedObject().toString(),
                               windowController(), &error)) {
            // The outline that showed the menu presents the error; where the context has no
            // outline a beep is all that tells of the failure.
            if (VLIOutlineViewController* outline = context_.outlineViewController)
                outline->presentCommandError(error);
            else
                QApplication::beep();
        }
    });
    // Both copy commands hand over only the tree and carry no objects of their own. A false
    // result, also to be expected when treeController() gives null, is answered with a beep.
    addActionHandler(NodeMenuCopyAsLinkAction, [this](QObject*) {
        if (!copyNodesAsLink(treeController()))
            QApplication::beep();
    });
    addActionHandler(NodeMenuCopyAsTaskPaperAction, [this](QObject*) {
        if (!copyNodesAsTaskPaper(treeController()))
            QApplication::beep();
    });
}

PlatformTreeControllerMenuTarget::~PlatformTreeControllerMenuTarget() = default;

VLMTreeController* PlatformTreeControllerMenuTarget::treeController() const
{
    // The tree lives as long as an outline controller shows it.
    if (!context_.treeController)
        return nullptr;
    // The kept outline pointer may be out of date, so it is first only compared with the live
    // controllers and not followed. The order of the two tests matters: outline->treeController()
    // runs only once the outline is known to be live. An outline that shows another tree by now
    // gives null as well. A context without an outline returns its tree as given.
    if (VLIOutlineViewController* outline = context_.outlineViewController) {
        const std::vector<VLIOutlineViewController*> live = VLIOutlineViewController::liveControllers();
        if (std::find(live.begin(), live.end(), outline) == live.end() || outline->treeController() != context_.treeController)
            return nullptr;
    }
    return context_.treeController;
}

DocumentWindowController* PlatformTreeControllerMenuTarget::windowController() const { return windowController_.data(); }

bool PlatformTreeControllerMenuTarget::validateMenuItem(platform::MenuItem* item)
{
    // Menu items follow the same rules as other interface items, so both ways of asking give one
    // answer.
    return validateUserInterfaceItem(item);
}

// Without a live tree the items of this target are all disabled. Beyond that only commands that
// need a window, a different perspective or something to copy are tested; the others stay enabled,
// since their builders have already left them out where they do not apply.
bool PlatformTreeControllerMenuTarget::validateUserInterfaceItem(platform::UserInterfaceItem* item)
{
    VLMTreeController* tree = treeController();
    if (!item || !tree)
        return false;
    const QString action = item->action();
    const QString tab = activeTabIdentifierOf(this);
    // Showing the objects in the perspective that is already active would lead nowhere, so the
    // item is disabled there. Show in Projects follows the same rule.
    if (action == NodeMenuShowInTagsAction)
        return windowController() && tab != VLMSidebarTabIdentifierTags;
    if (action == NodeMenuShowInProjectsAction)
        return windowController() && tab != VLMSidebarTabIdentifierProjects;
    if (action == NodeMenuShowInInboxAction || action == NodeMenuFocusAction || action == NodeMenuOpenInNewWindowAction)
        return windowController() != nullptr;
    if (action == NodeMenuCopyAsLinkAction)
        return validateCopyNodesAsLink(tree);
    if (action == NodeMenuCopyAsTaskPaperAction)
        return validateCopyNodesAsTaskPaper(tree);
    return true;
}

// ---- the single items ----

platform::MenuItem* copyAsLinkMenuItemForNodes(const std::vector<BKTreeNode*>&, PlatformTreeControllerMenuTarget* target)
{
    // The rows play no part in the two copy items: they are always made, and
    // validateUserInterfaceItem() decides from the tree whether they are enabled.
    return makeItem(Tr::tr("Copy as Link"), NodeMenuCopyAsLinkAction, target);
}

platform::MenuItem* copyAsTaskPaperMenuItemForNodes(const std::vector<BKTreeNode*>&, PlatformTreeControllerMenuTarget* target)
{
    return makeItem(Tr::tr("Copy as TaskPaper"), NodeMenuCopyAsTaskPaperAction, target);
}

platform::MenuItem* duplicateMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget*)
{
    const QSet<Kind> kinds = kindsOfNodes(nodes);
    // A single tag among the rows is enough to leave Duplicate out, as is a selection without a
    // usable object.
    if (kinds.isEmpty() || kinds.contains(Kind::Tag))
        return nullptr;
    return makeChainItem(Tr::tr("Duplicate"), QStringLiteral("duplicate:"));
}

platform::MenuItem* statusMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target)
{
    const std::vector<TDOObject*> objects = nodeMenuObjectsWithStatusForNodes(nodes);
    const QSet<Kind> kinds = kindsOfNodes(nodes);
    // The rows must all be of one kind, as the submenu is filled for one kind of object: two
    // projects get a Status item, a project with a folder gets none.
    if (objects.empty() || kinds.size() != 1 || kinds.contains(Kind::Action))
        return nullptr;
    auto* item = makeItem(Tr::tr("Status"), QString(), target);
    item->setRepresentedObject(nodeMenuObjectsVariant(objects));
    auto* submenu = new platform::Menu(Tr::tr("Status"));
    // Collects the different statuses that occur among the objects, so two active projects and one
    // on hold give two entries. The set goes to the submenu together with the first object, which
    // can stand for the rest because they share a kind.
    QSet<QString> used;
    for (TDOObject* object : objects) {
        const QString status = TaskContextMenu::statusOfObject(object);
        if (!status.isEmpty())
            used.insert(status);
    }
    TaskContextMenu::addStatusMenu(objects.front(), submenu, used, target);
    item->setSubmenu(submenu);
    return item;
}

// Offers the order of children for projects and groups, with the present state shown on each
// entry. Rows that have no order to set are left out of the tasks but do not withhold the item, so
// a group selected with a childless action still gets it and only the group is changed.
platform::MenuItem* typeMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target)
{
    const std::vector<VLMTask*> tasks = nodeMenuParallelizableTasksForNodes(nodes);
    if (tasks.empty())
        return nullptr;
    const QVariant represented = nodeMenuObjectsVariant(asObjects(tasks));
    auto* item = new platform::MenuItem(Tr::tr("Type"));
    auto* submenu = new platform::Menu(Tr::tr("Type"));
    // The entries share one list of tasks, so whichever is chosen works on the same set its state
    // was computed from.
    auto add = [&](const QString& title, const QString& action, platform::ControlState state) {
        platform::MenuItem* entry = submenu->addItem(makeItem(title, action, target));
        entry->setRepresentedObject(represented);
        entry->setState(state);
        return entry;
    };
    // Parallel is what remains when a task is neither sequential nor a single-action list. A
    // parallel project and a sequential one selected together show Mixed on both entries; two
    // parallel ones show On here and Off on the others.
    add(Tr::tr("Parallel"), NodeMenuSetParallelAction,
        triState(tasks, [](const VLMTask* t) { return !isSequentialTask(t) && !isSingleActions(t); }));
    add(Tr::tr("Sequential"), NodeMenuSetSequentialAction, triState(tasks, isSequentialTask));
    // One group among the tasks leaves the entry out, because setTypeFromMenu() would pass over
    // it.
    const bool allProjects = std::all_of(tasks.begin(), tasks.end(), [](const VLMTask* t) { return t->projectInfo(); });
    if (allProjects)
        add(Tr::tr("Single Actions"), NodeMenuSetSingleActionsAction, triState(tasks, isSingleActions));
    // Completing with the last action means nothing inside a single-action list.
    const bool noneInSingleActions = std::all_of(tasks.begin(), tasks.end(), [](const VLMTask* t) {
        // A project passes whatever its own type is; only a group that lies in a single-action
        // list fails, and one of them is enough to leave the entry out.
        return t->projectInfo() || !t->containingProjectContainsSingletons();
    });
    if (noneInSingleActions) {
        submenu->addSeparatorIfNeeded();
        add(Tr::tr("Complete with Last Action"), NodeMenuSetCompleteWithLastTaskAction,
            triState(tasks, [](const VLMTask* t) { return t->completeWhenChildrenComplete(); }));
    }
    item->setSubmenu(submenu);
    return item;
}

platform::MenuItem* newActionMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target)
{
    // Only a folder among the rows withholds this item; with no usable object it is still offered.
    if (kindsOfNodes(nodes).contains(Kind::Folder))
        return nullptr;
    return makeItem(Tr::tr("Add Action"), QStringLiteral("addTask:"), target);
}

namespace {
// True for projects, folders and also for no usable object at all, so the commands that add a
// project or folder are available in an empty area. One action or tag among the rows makes it
// false.
bool noActionNoTag(const std::vector<BKTreeNode*>& nodes)
{
    const QSet<Kind> kinds = kindsOfNodes(nodes);
    return !kinds.contains(Kind::Action) && !kinds.contains(Kind::Tag);
}
} // namespace

platform::MenuItem* newProjectMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target)
{
    return noActionNoTag(nodes) ? makeItem(Tr::tr("Add Project"), QStringLiteral("addProject:"), target) : nullptr;
}

platform::MenuItem* newSequentialProjectMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target)
{
    return noActionNoTag(nodes) ? makeItem(Tr::tr("Add Sequential Project"), QStringLiteral("addSequentialProject:"), target)
                                : nullptr;
}

platform::MenuItem* newParallelProjectMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target)
{
    return noActionNoTag(nodes) ? makeItem(Tr::tr("Add Parallel Project"), QStringLiteral("addParallelProject:"), target)
                                : nullptr;
}

platform::MenuItem* newSingleActionProjectMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target)
{
    return noActionNoTag(nodes) ? makeItem(Tr::tr("Add Single Action List"), QStringLiteral("addSingleActionProject:"), target)
                                : nullptr;
}

platform::MenuItem* newContextMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target)
{
    const QSet<Kind> kinds = kindsOfNodes(nodes);
    // Either nothing usable is selected or nothing but tags. A tag selected together with a folder
    // gives two kinds and so no item.
    if (!kinds.isEmpty() && kinds != QSet<Kind>{Kind::Tag})
        return nullptr;
    return makeItem(Tr::tr("Add Tag"), QStringLiteral("addTag:"), target);
}

platform::MenuItem* newFolderMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target)
{
    return noActionNoTag(nodes) ? makeItem(Tr::tr("Add Folder"), QStringLiteral("addFolder:"), target) : nullptr;
}

platform::MenuItem* newAddInsideMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target)
{
    // The number of rows decides, not their kind: none or one gives the item, two or more do not,
    // as the new row is placed relative to a single one. Add Outside has the same limit.
    return nodes.size() <= 1 ? makeItem(Tr::tr("Add Inside"), QStringLiteral("addItemAndIndent:"), target) : nullptr;
}

platform::MenuItem* newAddOutsideMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target)
{
    return nodes.size() <= 1 ? makeItem(Tr::tr("Add Outside"), QStringLiteral("addItemAndOutdent:"), target) : nullptr;
}

platform::MenuItem* indentMenuItemForNodes(const std::vector<BKTreeNode*>&, platform::Responder* windowTarget)
{
    // Indent and Outdent are made for any selection; it is left to whoever answers the action to
    // say whether it can be done.
    return makeItem(Tr::tr("Indent"), QStringLiteral("indent:"), windowTarget);
}

platform::MenuItem* outdentMenuItemForNodes(const std::vector<BKTreeNode*>&, platform::Responder* windowTarget)
{
    return makeItem(Tr::tr("Outdent"), QStringLiteral("reorganizeLeft:"), windowTarget);
}

platform::MenuItem* convertToActionMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target)
{
    const std::vector<BKTreeNode*> top = BKTreeNode::topNodesForNodes(nodes);
    // Refuses nested rows: a project selected together with one of its own actions makes two nodes
    // but only one top node. An empty selection is refused too.
    if (top.empty() || top.size() != nodes.size())
        return nullptr;
    // The rows must also give as many projects as there are top nodes, and each of them must
    // itself be a project row; one folder or action among them leaves the item out.
    if (VLMTreeController::projectsForNodes(top).size() != top.size()
        || !std::all_of(top.begin(), top.end(), [](BKTreeNode* n) { return kindOfObject(modelObject(n)) == Kind::Project; }))
        return nullptr;
    return makeItem(Tr::tr("Convert to Action"), QStringLiteral("convertToAction:"), target);
}

platform::MenuItem* convertToProjectMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, platform::Responder* target)
{
    // Only the top nodes have to be actions. A group selected with its own children is therefore
    // accepted here, while convertToActionMenuItemForNodes() refuses nested rows.
    const std::vector<BKTreeNode*> top = BKTreeNode::topNodesForNodes(nodes);
    if (top.empty()
        || !std::all_of(top.begin(), top.end(), [](BKTreeNode* n) { return kindOfObject(modelObject(n)) == Kind::Action; }))
        return nullptr;
    return makeItem(Tr::tr("Convert to Project"), QStringLiteral("convertToProject:"), target);
}

platform::MenuItem* organizeMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target)
{
    auto* item = makeItem(Tr::tr("Organize"), QString(), target);
    // The parent item carries the projects, tags and folders among the rows; with actions alone
    // the list is empty. The entries below do not read it.
    item->setRepresentedObject(nodeMenuObjectsVariant(nodeMenuObjectsWithStatusForNodes(nodes)));
    auto* submenu = new platform::Menu(Tr::tr("Organize"));
    // The entries get a null target and go up the responder chain, so the commands are answered by
    // the outline's controller or the window controller and not by this menu's own target.
    // Builders that return null simply leave their place empty.
    submenu->addItemAllowingNil(newProjectMenuItemForNodes(nodes, nullptr));
    // Add Inside needs a row that can hold actions: some action that is not a project's root.
    const std::vector<VLMTask*> plain = VLMTreeController::tasksForNodesFilteringProjectTasks(nodes);
    if (!plain.empty())
        submenu->addItemAllowingNil(newAddInsideMenuItemForNodes(nodes, nullptr));
    submenu->addSeparatorIfNeeded();
    submenu->addItemAllowingNil(newActionMenuItemForNodes(nodes, nullptr));
    submenu->addItemAllowingNil(newContextMenuItemForNodes(nodes, nullptr));
    submenu->addItemAllowingNil(newFolderMenuItemForNodes(nodes, nullptr));
    submenu->addSeparatorIfNeeded();
    // These two are made for any selection, so the Organize submenu is never empty and its item
    // needs no null case.
    submenu->addItem(indentMenuItemForNodes(nodes, nullptr));
    submenu->addItem(outdentMenuItemForNodes(nodes, nullptr));
    submenu->addSeparatorIfNeeded();
    submenu->addItemAllowingNil(convertToActionMenuItemForNodes(nodes, nullptr));
    submenu->addItemAllowingNil(convertToProjectMenuItemForNodes(nodes, nullptr));
    item->setSubmenu(submenu);
    return item;
}

platform::MenuItem* sortMenuItemForNodes(const std::vector<BKTreeNode*>&, PlatformTreeControllerMenuTarget* target)
{
    VLIOutlineViewController* outline = target ? target->context().outlineViewController : nullptr;
    // The sort entries come from the outline's own controller, so without one there is nothing to
    // fill the submenu with.
    if (!outline)
        return nullptr;
    // Owned here until it is known to hold an entry; on the early return below it is destroyed
    // with whatever was filled in.
    auto submenu = std::make_unique<platform::Menu>(Tr::tr("Sort"));
    outline->fillSortMenu(submenu.get());
    // Brings the enabled state of the entries up to date. It has to run before the loop, which
    // removes the entries that are disabled.
    submenu->update();
    // Walks from the last item to the first, so removing keeps the indexes ahead valid.
    for (int index = submenu->numberOfItems() - 1; index >= 0; --index) {
        platform::MenuItem* entry = submenu->itemAtIndex(index);
        if (entry && !entry->isSeparator() && !entry->isEnabled())
            submenu->removeItem(entry);
    }
    // Separators do not count: a submenu left with nothing but separators gives no Sort item.
    bool any = false;
    for (platform::MenuItem* entry : submenu->items())
        any = any || !entry->isSeparator();
    if (!any)
        return nullptr;
    auto* item = new platform::MenuItem(Tr::tr("Sort"));
    // From here on the submenu belongs to the item, so the unique_ptr gives it up.
    item->setSubmenu(submenu.release());
    return item;
}

platform::MenuItem* toggleBlessedTagMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target)
{
    if (!nodeMenuHasOnlyProjectsOrTasks(nodes))
        return nullptr;
    const std::vector<VLMTask*> tasks = nodeMenuTasksForNodes(nodes);
    // The first task's editing context speaks for the whole selection, as the rows come from one
    // tree. If it has no blessed tag there is nothing to toggle and the item is left out. The
    // emptiness test has to come first, since front() needs an element.
    if (tasks.empty() || !Controller::blessedTagForEditingContext(tasks.front()->editingContext()))
        return nullptr;
    auto* item = makeItem(Controller::toggleBlessedTagMenuItemTitleForTasks(tasks), NodeMenuToggleForecastTagAction, target);
    item->setRepresentedObject(nodeMenuObjectsVariant(asObjects(tasks)));
    return item;
}

platform::MenuItem* flagMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target)
{
    if (!nodeMenuHasOnlyProjectsOrTasks(nodes))
        return nullptr;
    const std::vector<VLMTask*> tasks = nodeMenuTasksForNodes(nodes);
    // Needed before the title is chosen: std::all_of is true for an empty list, which would give
    // an item titled Unflag with nothing to act on.
    if (tasks.empty())
        return nullptr;
    // The title says what choosing it does (the tree flags all unless every one is flagged).
    const bool allFlagged = std::all_of(tasks.begin(), tasks.end(), [](const VLMTask* t) { return t->isFlagged(); });
    auto* item = makeItem(allFlagged ? Tr::tr("Unflag") : Tr::tr("Flag"), NodeMenuFlagAction, target);
    item->setRepresentedObject(nodeMenuObjectsVariant(asObjects(tasks)));
    return item;
}

platform::MenuItem* markReviewedMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget*)
{
    // One project among the rows is enough; the other rows may be of another kind.
    if (!kindsOfNodes(nodes).contains(Kind::Project))
        return nullptr;
    return makeChainItem(Tr::tr("Mark Reviewed"), QStringLiteral("markProjectsReviewed:"));
}

platform::MenuItem* attachFileMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget*)
{
    if (!nodeMenuHasOnlyProjectsOrTasks(nodes))
        return nullptr;
    // Answered by the content outline, the first responder while its menu is up.
    return makeChainItem(Tr::tr("Attach File…"), QStringLiteral("placeAttachment:"));
}

platform::MenuItem* completeTaskMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget*)
{
    // One action among the rows is enough, so the item also shows for an action selected with a
    // project.
    if (!kindsOfNodes(nodes).contains(Kind::Action))
        return nullptr;
    return makeChainItem(Tr::tr("Complete"), QStringLiteral("completeItems:"));
}

platform::MenuItem* skipTaskMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget*)
{
    // Needs an action among the rows and at least one repeating task in the selection, as there is
    // no next occurrence to skip to otherwise.
    if (!kindsOfNodes(nodes).contains(Kind::Action) || nodeMenuRepeatingTasksForNodes(nodes).empty())
        return nullptr;
    return makeChainItem(Tr::tr("Skip"), QStringLiteral("skipRepeatingItems:"));
}

platform::MenuItem* dropTaskMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget*)
{
    if (!kindsOfNodes(nodes).contains(Kind::Action))
        return nullptr;
    // A single repeating task is enough for the longer title. It sets the command apart from Skip,
    // which is offered in the same case and leaves the repetition going.
    const bool repeating = !nodeMenuRepeatingTasksForNodes(nodes).empty();
    return makeChainItem(repeating ? Tr::tr("Drop Completely") : Tr::tr("Drop"), QStringLiteral("dropItemsWithoutPrompt:"));
}

platform::MenuItem* focusMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target)
{
    // There is no system focus filter on this desktop: only the targets decide.
    const std::vector<TDOObject*> targets = nodeMenuFocusTargetObjectsForNodes(nodes);
    // With no folder and no project to be found for the rows, for instance for tags alone, there
    // is nothing to focus on.
    if (targets.empty())
        return nullptr;
    auto* item = makeItem(Tr::tr("Focus"), NodeMenuFocusAction, target);
    item->setRepresentedObject(nodeMenuObjectsVariant(targets));
    return item;
}

platform::MenuItem* showInProjectsMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target)
{
    const std::vector<VLMTask*> tasks = nodeMenuTasksForNodes(nodes);
    if (tasks.empty())
        return nullptr;
    const QString tab = activeTabIdentifierOf(target);
    // One task in a project decides for Projects: an action in a project selected with one from
    // the inbox gives Show in Projects, and the item carries both. Only a selection entirely
    // outside projects is shown in the inbox.
    const bool inProject = std::any_of(tasks.begin(), tasks.end(),
                                       [](const VLMTask* t) { return t->containingProjectRespectingInbox(false) != nullptr; });
    platform::MenuItem* item = nullptr;
    if (inProject) {
        // No item is made for the perspective that is already active. It does not fall back to the
        // other one, where the objects would not be found.
        if (tab == VLMSidebarTabIdentifierProjects)
            return nullptr;
        item = makeItem(Tr::tr("Show in Projects"), NodeMenuShowInProjectsAction, target);
    } else {
        if (tab == VLMSidebarTabIdentifierInbox)
            return nullptr;
        item = makeItem(Tr::tr("Show in Inbox"), NodeMenuShowInInboxAction, target);
    }
    item->setRepresentedObject(nodeMenuObjectsVariant(asObjects(tasks)));
    return item;
}

platform::MenuItem* showInTagsMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target)
{
    // Unlike Show in Projects, this needs a selection of nothing but actions and projects; a tag
    // or folder among the rows leaves it out.
    if (activeTabIdentifierOf(target) == VLMSidebarTabIdentifierTags || !nodeMenuHasOnlyProjectsOrTasks(nodes))
        return nullptr;
    // One row that matches the empty-action predicate withholds the item for the whole selection.
    if (std::any_of(nodes.begin(), nodes.end(), isEmptyTaskNode))
        return nullptr;
    const std::vector<VLMTask*> tasks = nodeMenuTasksForNodes(nodes);
    if (tasks.empty())
        return nullptr;
    auto* item = makeItem(Tr::tr("Show in Tags"), NodeMenuShowInTagsAction, target);
    item->setRepresentedObject(nodeMenuObjectsVariant(asObjects(tasks)));
    return item;
}

platform::MenuItem* openInNewWindowMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target)
{
    // Window tabs are not a thing on this desktop: a new window always.
    const std::vector<TDOObject*> targets = nodeMenuOpenInTargetObjectsForNodes(nodes);
    if (targets.empty())
        return nullptr;
    // The targets say what the window focuses on, this list what it then selects. For an action in
    // a project the target is the project's information while the action itself is selected. A tag
    // can be a target but is not selected in the content.
    std::vector<TDOObject*> selected;
    for (BKTreeNode* node : nodes) {
        TDOObject* object = modelObject(node);
        const Kind kind = kindOfObject(object);
        if (kind == Kind::Folder || kind == Kind::Project || kind == Kind::Action)
            appendOnce(selected, object);
    }
    auto* item = makeItem(Tr::tr("Open in New Window"), NodeMenuOpenInNewWindowAction, target);
    item->setRepresentedObject(QVariantMap{{QStringLiteral("targetObjects"), nodeMenuObjectsVariant(targets)},
                                           {QStringLiteral("selectedObjects"), nodeMenuObjectsVariant(selected)}});
    return item;
}

// Requires nothing but actions and carries them to this menu's target, with a state that shows
// whether all, some or none are completed. completeTaskMenuItemForNodes() instead sends a command
// up the responder chain and accepts mixed selections.
platform::MenuItem* completeMenuItemForNodes(const std::vector<BKTreeNode*>& nodes, PlatformTreeControllerMenuTarget* target)
{
    if (kindsOfNodes(nodes) != QSet<Kind>{Kind::Action})
        return nullptr;
    const std::vector<VLMTask*> tasks = nodeMenuTasksForNodes(nodes);
    auto* item = makeItem(Tr::tr("Complete"), NodeMenuCheckAction, target);
    item->setRepresentedObject(nodeMenuObjectsVariant(asObjects(tasks)));
    item->setState(triState(tasks, [](const VLMTask* t) { return t->isCompleted(); }));
    return item;
}

// ---- the node menu ----

NodeMenuContext nodeMenuContextForOutlineViewController(VLIOutlineViewController* controller)
{
    // Without a controller the context comes back with its defaults, and nodeMenuForNodes() makes
    // no menu from one that has no tree.
    NodeMenuContext context;
    if (!controller)
        return context;
    context.treeController = controller->treeController();
    context.outlineViewController = controller;
    context.isSidebarOutline = controller->isSidebarOutlineViewController();
    // The window controller is found through the window the outline view is in now. If the view is
    // missing or is in some other kind of window, the field keeps its default; the menu is still
    // built, but items that need the window are disabled.
    if (VLIOutlineView* outline = controller->outlineView())
        if (auto* window = qobject_cast<platform::Window*>(outline->window()))
            context.windowController = dynamic_cast<DocumentWindowController*>(window->windowController());
    return context;
}

std::unique_ptr<platform::Menu> nodeMenuForNodes(const NodeMenuContext& context, const std::vector<BKTreeNode*>& nodes)
{
    // Callers must be ready for null: with no rows or no tree there is no menu.
    if (nodes.empty() || !context.treeController)
        return nullptr;
    auto menu = std::make_unique<platform::Menu>();
    // The menu is the target's QObject parent, so the target lives exactly as long as the menu
    // whose items point to it and needs no owner of its own.
    auto* target = new PlatformTreeControllerMenuTarget(context, menu.get());

    menu->addItem(makeChainItem(Tr::tr("Cut"), QStringLiteral("cut:")));
    menu->addItem(makeChainItem(Tr::tr("Copy"), QStringLiteral("copy:")));
    menu->addItem(copyAsLinkMenuItemForNodes(nodes, target));
    menu->addItem(copyAsTaskPaperMenuItemForNodes(nodes, target));
    menu->addItemAllowingNil(duplicateMenuItemForNodes(nodes, target));
    menu->addItem(makeChainItem(Tr::tr("Paste"), QStringLiteral("paste:")));
    // The blocks consist largely of optional items and may end up empty, so separators are asked
    // for with addSeparatorIfNeeded() rather than added outright.
    menu->addSeparatorIfNeeded();

    menu->addItemAllowingNil(statusMenuItemForNodes(nodes, target));
    menu->addItemAllowingNil(typeMenuItemForNodes(nodes, target));
    menu->addItemAllowingNil(organizeMenuItemForNodes(nodes, target));
    menu->addItemAllowingNil(sortMenuItemForNodes(nodes, target));
    menu->addSeparatorIfNeeded();

    menu->addItemAllowingNil(toggleBlessedTagMenuItemForNodes(nodes, target));
    menu->addItemAllowingNil(flagMenuItemForNodes(nodes, target));
    menu->addItemAllowingNil(markReviewedMenuItemForNodes(nodes, target));
    menu->addItemAllowingNil(attachFileMenuItemForNodes(nodes, target));
    // For a repeating action these three give Complete, Skip and Drop Completely; for one that
    // does not repeat, Complete and Drop; without an action among the rows, none of them.
    menu->addItemAllowingNil(completeTaskMenuItemForNodes(nodes, target));
    menu->addItemAllowingNil(skipTaskMenuItemForNodes(nodes, target));
    menu->addItemAllowingNil(dropTaskMenuItemForNodes(nodes, target));
    menu->addSeparatorIfNeeded();

    menu->addItemAllowingNil(focusMenuItemForNodes(nodes, target));
    menu->addItemAllowingNil(showInProjectsMenuItemForNodes(nodes, target));
    menu->addItemAllowingNil(showInTagsMenuItemForNodes(nodes, target));
    menu->addItemAllowingNil(openInNewWindowMenuItemForNodes(nodes, target));
    menu->addSeparatorIfNeeded();
    // (No automation menu: there is no scripting environment in this application.)
    menu->addItem(makeChainItem(Tr::tr("Delete"), QStringLiteral("delete:")));
    menu->addSeparatorIfNeeded();
    return menu;
}

} // namespace velloc
