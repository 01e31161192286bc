// The document window controller's own commands: moving the keyboard focus
// between panes, focusing on the selection and showing everything again,
// flagging and skipping the selected actions, and the menu items that send
// them. Validation is in …Validation.cpp, the adding commands in …Adding.cpp.

#include "App/DocumentWindowController.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/ContentControllers/VLIContentOutlineViewController.h"
#include "App/Controller.h"

#include "App/ContentTableView/VLIOutlineView.h"
#include "App/DatabaseFileCommands.h"
#include "App/ContentTableView/TaskContextMenu.h"
#include "App/ContentTableView/VLIConfirmationSheets.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/DocumentSplitViewController.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/MenuDescription.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Window.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include <QApplication>

namespace velloc {

namespace {

// The content outline's selected top rows, in the outline's order.
std::vector<BKTreeNode*> selectedTopNodes(VLIOutlineViewController* outline)
{
    if (!outline || !outline->treeController())
        return {};
    return BKTreeNode::topNodesForNodes(outline->sortedSelectedNodes());
}

int senderTag(QObject* sender)
{
    if (auto* item = dynamic_cast<platform::UserInterfaceItem*>(sender))
        return item->tag();
    return 0;
}

} // namespace

void DocumentWindowController::registerWindowCommands()
{
    addActionHandler(QStringLiteral("changeViewPane:"), [this](QObject* sender) { changeViewPane(senderTag(sender)); });
    addActionHandler(QStringLiteral("toggleFocusState:"), [this](QObject*) { toggleFocusState(); });
    addActionHandler(QStringLiteral("focusOnSelection:"), [this](QObject*) { focusOnSelection(); });
    addActionHandler(QStringLiteral("showAll:"), [this](QObject*) { showAll(); });
    addActionHandler(QStringLiteral("flagTasks:"), [this](QObject*) { flagTasks(); });
    // Completing and dropping the selection from a menu go through the same
    // confirmations as the status circle (repeating actions ask how).
    const auto resolveSelection = [this](VLMTreeObjectResolutionOperation operation, bool promptForRepeating) {
        VLIOutlineViewController* outline = activeOutlineViewController();
        VLMTreeController* tree = outline ? outline->treeController() : nullptr;
        if (!tree)
            return;
        VLIConfirmationSheets::beginSheetModalFor(window(), operation, tree->sortedSelectedNodes(), QDateTime(), false,
                                                  promptForRepeating);
    };
    addActionHandler(QStringLiteral("completeItems:"), [resolveSelection](QObject*) {
        resolveSelection(VLMTreeObjectResolutionOperation::Complete, true);
    });
    addActionHandler(QStringLiteral("dropItems:"), [resolveSelection](QObject*) {
        resolveSelection(VLMTreeObjectResolutionOperation::Drop, true);
    });
    addActionHandler(QStringLiteral("dropItemsWithoutPrompt:"), [resolveSelection](QObject*) {
        resolveSelection(VLMTreeObjectResolutionOperation::Drop, false);
    });
    // The share menu's copies act on the active outline's selection.
    addActionHandler(QStringLiteral("copyNodesAsLink:"), [this](QObject*) {
        if (VLIOutlineViewController* outline = activeOutlineViewController())
            copyNodesAsLink(outline->treeController());
    });
    addActionHandler(QStringLiteral("copyNodesAsTaskPaper:"), [this](QObject*) {
        if (VLIOutlineViewController* outline = activeOutlineViewController())
            copyNodesAsTaskPaper(outline->treeController());
    });
    // Rearranging and adding beside the selection, from a menu or a key
    // while the focus is elsewhere in the window: the outline does them.
    for (const QString& action : {QStringLiteral("indent:"), QStringLiteral("outdent:"), QStringLiteral("reorganizeLeft:")})
        addActionHandler(action, [this, action](QObject* sender) {
            if (VLIOutlineViewController* outline = activeOutlineViewController())
                outline->performAction(action, sender);
        });
    for (const QString& action : {QStringLiteral("addItemAndIndent:"), QStringLiteral("addItemAndOutdent:")})
        addActionHandler(action, [this, action](QObject* sender) {
            if (VLIOutlineViewController* outline = centerOutlineViewController())
                outline->performAction(action, sender);
        });
    addActionHandler(QStringLiteral("skipRepeatingItems:"), [this](QObject*) { skipRepeatingItems(); });
    addActionHandler(QStringLiteral("markProjectsReviewed:"), [this](QObject*) { markProjectsReviewed(); });
    addActionHandler(QStringLiteral("toggleForecastTagOnTasks:"), [this](QObject*) { toggleForecastTagOnTasks(); });
    addActionHandler(QStringLiteral("enableTitleFolding:"), [this](QObject*) { currentTitleTextFoldingPreference()->setBoolValue(true); });
    addActionHandler(QStringLiteral("disableTitleFolding:"), [this](QObject*) { currentTitleTextFoldingPreference()->setBoolValue(false); });
    addActionHandler(QStringLiteral("addTask:"), [this](QObject*) { addTask(); });
    addActionHandler(QStringLiteral("addProject:"), [this](QObject*) { addProjectOfType(ProjectTypeDefault); });
    addActionHandler(QStringLiteral("addParallelProject:"), [this](QObject*) { addProjectOfType(VLMProjectTypeParallel); });
    addActionHandler(QStringLiteral("addSequentialProject:"), [this](QObject*) { addProjectOfType(VLMProjectTypeSequential); });
    addActionHandler(QStringLiteral("addSingleActionProject:"), [this](QObject*) { addProjectOfType(VLMProjectTypeSingleActions); });
    addActionHandler(QStringLiteral("addFolder:"), [this](QObject*) { addFolder(); });
    addActionHandler(QStringLiteral("addTag:"), [this](QObject*) { addTag(); });
    addActionHandler(QStringLiteral("showInFinder:"), [this](QObject*) {
        if (!document() || !showDatabaseInFileManager(document()->fileURL()))
            QApplication::beep();
    });
    addActionHandler(QStringLiteral("runAnonymizer:"), [this](QObject*) {
        if (document())
            runAnonymizer(window(), document()->fileURL());
    });
}

// ---- selection ----

std::vector<TDOObject*> DocumentWindowController::focusTargetsForSelection() const
{
    std::vector<TDOObject*> targets;
    for (BKTreeNode* node : selectedTopNodes(centerOutlineViewController())) {
        TDOObject* object = VLMTreeController::modelObjectOfNode(node);
        if (!object || object->hasBeenDeletedOrInvalidated())
            continue;
        if (auto* folder = dynamic_cast<VLMFolder*>(object)) {
            targets.push_back(folder);
        } else if (auto* project = dynamic_cast<VLMProjectInfo*>(object)) {
            targets.push_back(project);
        } else if (auto* task = dynamic_cast<VLMTask*>(object)) {
            if (VLMProjectInfo* info = task->projectInfo())
                targets.push_back(info);
            else if (VLMProjectInfo* containing = task->containingProjectInfo())
                targets.push_back(containing);
        }
    }
    return targets;
}

std::vector<VLMTask*> DocumentWindowController::tasksForSelection() const
{
    VLIOutlineViewController* outline = centerOutlineViewController();
    if (!outline || !outline->treeController())
        return {};
    std::vector<TDOObject*> objects;
    for (BKTreeNode* node : outline->sortedSelectedNodes())
        if (TDOObject* object = VLMTreeController::modelObjectOfNode(node); object && !object->hasBeenDeletedOrInvalidated())
            objects.push_back(object);
    std::vector<VLMTask*> tasks;
    VLMTask::partitionObjects(objects, &tasks, nullptr);
    return tasks;
}

QString DocumentWindowController::focusMenuTitleForTargetNames(const QStringList& names)
{
    if (names.isEmpty())
        return Tr::tr("Focus on Selected Projects");
    qsizetype length = 0;
    for (const QString& name : names)
        length += name.size();
    if (length <= 79)
        return Tr::tr("Focus on “%1”").arg(names.join(QStringLiteral("”, “")));
    if (names.size() < 3) {
        QStringList cut;
        for (const QString& name : names)
            cut.append(name.size() >= 31 ? name.left(25) + QStringLiteral("…") : name);
        return Tr::tr("Focus on “%1”").arg(cut.join(QStringLiteral("”, “")));
    }
    return Tr::tr("Focus on %n Projects and Folders", nullptr, int(names.size()));
}

// ---- commands ----

void DocumentWindowController::changeViewPane(int pane)
{
    DocumentSplitViewController* split = splitViewController();
    platform::Window* window = this->window();
    switch (pane) {
    case 1:
        // The sidebar shows, even when its view then turns out to have the
        // keyboard already; it has no view to take it yet.
        if (split && split->isSidebarCollapsed())
            split->showSidebarAnimated(true);
        return;
    case 2:
        if (VLIOutlineViewController* outline = centerOutlineViewController(); outline && outline->outlineView() && window) {
            if (!outline->outlineView()->hasFocus() && !outline->outlineView()->isAncestorOf(QApplication::focusWidget()))
                window->makeFirstResponder(static_cast<QWidget*>(outline->outlineView()));
            return;
        }
        platform::Application::beep();
        return;
    case 3:
        // Nothing is inspected yet, so no focus moves into the inspector.
        if (split && split->isInspectorCollapsed())
            split->showInspectorAnimated(true);
        return;
    default:
        qWarning("changeViewPane: unknown pane %d", pane);
        return;
    }
}

void DocumentWindowController::toggleFocusState()
{
    if (hasFocus())
        showAll();
    else
        focusOnSelection();
}

void DocumentWindowController::focusOnSelection()
{
    const std::vector<TDOObject*> targets = focusTargetsForSelection();
    if (targets.empty())
        return;
    std::vector<TDOObject*> unique;
    for (TDOObject* target : targets)
        if (std::find(unique.begin(), unique.end(), target) == unique.end())
            unique.push_back(target);
    focusOnProjectsAndFolders(unique);
}

void DocumentWindowController::flagTasks()
{
    const std::vector<VLMTask*> tasks = tasksForSelection();
    VLIOutlineViewController* outline = centerOutlineViewController();
    auto* tree = outline ? dynamic_cast<VLMTreeController*>(outline->treeController()) : nullptr;
    if (tasks.empty() || !tree || !tree->toggleFlagState(tasks))
        platform::Application::beep();
}

void DocumentWindowController::skipRepeatingItems()
{
    // Only repeating actions that are still to do are skipped; anything
    // else in the selection (plain actions, folders, tags) is left as it is.
    VLIOutlineViewController* outline = centerOutlineViewController();
    if (!outline || !store_ || !editingContext_ || !store_->hasCapabilityNamed(XMLCapabilityActiveObjectHiddenDates)) {
        platform::Application::beep();
        return;
    }
    std::vector<VLMTask*> repeating;
    for (VLMTask* task : tasksForSelection())
        if (task->repeats() && !task->isCompleted() && !task->isDropped())
            repeating.push_back(task);
    if (repeating.empty()) {
        platform::Application::beep();
        return;
    }
    platform::UndoManager* undo = editingContext_->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    for (VLMTask* task : repeating)
        task->dropWithDateDropped(QDateTime(), true);
    if (undo)
        undo->setActionName(Tr::tr("Skip"));
    editingContext_->processPendingChanges();
    if (undo)
        undo->endUndoGrouping();
}

std::vector<VLMProjectInfo*> DocumentWindowController::projectsForSelection() const
{
    VLIOutlineViewController* outline = centerOutlineViewController();
    if (!outline || !outline->treeController())
        return {};
    std::vector<VLMProjectInfo*> projects;
    for (BKTreeNode* node : outline->sortedSelectedNodes()) {
        TDOObject* object = VLMTreeController::modelObjectOfNode(node);
        if (!object || object->hasBeenDeletedOrInvalidated())
            continue;
        VLMProjectInfo* project = dynamic_cast<VLMProjectInfo*>(object);
        if (auto* task = dynamic_cast<VLMTask*>(object))
            project = task->projectInfo();
        if (project && std::find(projects.begin(), projects.end(), project) == projects.end())
            projects.push_back(project);
    }
    return projects;
}

void DocumentWindowController::markProjectsReviewed()
{
    // In Review the pane marks the project under review and moves the session on.
    if (activePerspectiveIdentifier_ == VLMSidebarTabIdentifierReview) {
        ContentViewController* pane = centerContentViewController();
        if (!pane || !pane->valueForKey(QStringLiteral("canMarkReviewed")).toBool()
            || !pane->tryToPerform(QStringLiteral("markProjectReviewed:"), nullptr))
            platform::Application::beep();
        return;
    }
    const std::vector<VLMProjectInfo*> projects = projectsForSelection();
    if (projects.empty() || !editingContext_) {
        platform::Application::beep();
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    platform::UndoManager* undo = editingContext_->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    for (VLMProjectInfo* project : projects)
        project->setLastReviewDate(now);
    if (undo)
        undo->setActionName(Tr::tr("Mark Reviewed"));
    editingContext_->processPendingChanges();
    if (undo)
        undo->endUndoGrouping();
}

void DocumentWindowController::toggleForecastTagOnTasks()
{
    const std::vector<VLMTask*> tasks = tasksForSelection();
    if (tasks.empty() || !editingContext_ || !Controller::blessedTagForEditingContext(editingContext_)) {
        platform::Application::beep();
        return;
    }
    const QString name = Controller::toggleBlessedTagMenuItemTitleForTasks(tasks);
    platform::UndoManager* undo = editingContext_->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    Controller::toggleBlessedTagOnTasks(tasks);
    if (undo)
        undo->setActionName(name);
    editingContext_->processPendingChanges();
    if (undo)
        undo->endUndoGrouping();
}

// ---- title folding ----

VLPreference* DocumentWindowController::currentTitleTextFoldingPreference() const
{
    const auto* content = dynamic_cast<const VLIContentOutlineViewController*>(centerOutlineViewController());
    return VLIContentOutlineViewController::titleTextFoldingPreferenceForColumns(content && content->shouldUseColumnarLayout());
}

// ---- menu items ----

QList<platform::MenuItemDescription> DocumentWindowController::addingMenuItemDescriptions()
{
    using platform::MenuItemDescription;
    const unsigned commandShift = platform::CommandKeyMask | platform::ShiftKeyMask;
    const unsigned commandShiftOption = commandShift | platform::AlternateKeyMask;
    return {
        MenuItemDescription::item(Tr::tr("New &Action"), QStringLiteral("addTask:"), QStringLiteral("n")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("New &Project"), QStringLiteral("addProject:"), QStringLiteral("n"), commandShift)
            .withMnemonic(),
        MenuItemDescription::item(Tr::tr("New Para&llel Project"), QStringLiteral("addParallelProject:")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("New Se&quential Project"), QStringLiteral("addSequentialProject:")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("New Single Actions L&ist"), QStringLiteral("addSingleActionProject:")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("New &Folder"), QStringLiteral("addFolder:"), QStringLiteral("n"), commandShiftOption)
            .withMnemonic(),
        MenuItemDescription::item(Tr::tr("New Ta&g"), QStringLiteral("addTag:")).withMnemonic(),
        MenuItemDescription::separatorItem(),
    };
}

QList<platform::MenuItemDescription> DocumentWindowController::editCommandMenuItemDescriptions()
{
    using platform::MenuItemDescription;
    return {
        MenuItemDescription::item(Tr::tr("Duplicat&e"), QStringLiteral("duplicate:"), QStringLiteral("d")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("Copy as &Link"), QStringLiteral("copyNodesAsLink:")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("Copy &as TaskPaper"), QStringLiteral("copyNodesAsTaskPaper:")).withMnemonic(),
        MenuItemDescription::separatorItem(),
        MenuItemDescription::item(Tr::tr("Set &Flag"), QStringLiteral("flagTasks:")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("Apply Forecast Tag"), QStringLiteral("toggleForecastTagOnTasks:")),
        MenuItemDescription::item(Tr::tr("Co&mplete"), QStringLiteral("completeItems:")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("Dr&op"), QStringLiteral("dropItems:")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("Attach F&ile…"), QStringLiteral("placeAttachment:")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("S&kip Occurrence"), QStringLiteral("skipRepeatingItems:")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("Mark &Reviewed"), QStringLiteral("markProjectsReviewed:")).withMnemonic(),
    };
}

QList<platform::MenuItemDescription> DocumentWindowController::organizeMenuItemDescriptions()
{
    using platform::MenuItemDescription;
    // Alt+Shift and the arrows move outline rows in the desktop's office
    // outliners; Ctrl+Alt and the arrows switch workspaces, so they are not used.
    const unsigned optionShift = platform::AlternateKeyMask | platform::ShiftKeyMask;
    const QString left(QChar(platform::LeftArrowFunctionKey));
    const QString right(QChar(platform::RightArrowFunctionKey));
    const QString up(QChar(platform::UpArrowFunctionKey));
    const QString down(QChar(platform::DownArrowFunctionKey));
    return {
        MenuItemDescription::item(Tr::tr("&Indent"), QStringLiteral("indent:"), right, optionShift).withMnemonic(),
        MenuItemDescription::item(Tr::tr("&Outdent"), QStringLiteral("outdent:"), left, optionShift).withMnemonic(),
        MenuItemDescription::item(Tr::tr("Move &Up"), QStringLiteral("reorganizeUp:"), up, optionShift).withMnemonic(),
        MenuItemDescription::item(Tr::tr("Move &Down"), QStringLiteral("reorganizeDown:"), down, optionShift).withMnemonic(),
        MenuItemDescription::separatorItem(),
        MenuItemDescription::item(Tr::tr("&Group"), QStringLiteral("group:"), QStringLiteral("g"),
                                  platform::CommandKeyMask | platform::AlternateKeyMask)
            .withMnemonic(),
        MenuItemDescription::item(Tr::tr("U&ngroup"), QStringLiteral("ungroup:")).withMnemonic(),
        MenuItemDescription::separatorItem(),
        MenuItemDescription::item(Tr::tr("&Expand All"), QStringLiteral("expandAll:")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("&Collapse All"), QStringLiteral("collapseAll:")).withMnemonic(),
    };
}

QList<platform::MenuItemDescription> DocumentWindowController::viewCommandMenuItemDescriptions()
{
    using platform::MenuItemDescription;
    const unsigned commandOption = platform::CommandKeyMask | platform::AlternateKeyMask;
    auto pane = [](const QString& title, int tag, const QString& key) {
        auto item = MenuItemDescription::item(title, QStringLiteral("changeViewPane:"), key,
                                              platform::CommandKeyMask | platform::AlternateKeyMask);
        item.tag = tag;
        return item;
    };
    return {
        MenuItemDescription::separatorItem(),
        MenuItemDescription::item(Tr::tr("Focus on Selected Projects"), QStringLiteral("toggleFocusState:"), QStringLiteral("f"),
                                  commandOption),
        MenuItemDescription::separatorItem(),
        MenuItemDescription::item(Tr::tr("&Wrap Long Titles"), QStringLiteral("enableTitleFolding:")).withMnemonic(),
        MenuItemDescription::item(Tr::tr("Titles on One &Line"), QStringLiteral("disableTitleFolding:")).withMnemonic(),
        MenuItemDescription::separatorItem(),
        pane(Tr::tr("Sidebar"), 1, QStringLiteral("1")),
        pane(Tr::tr("Outline"), 2, QStringLiteral("2")),
        pane(Tr::tr("Inspector"), 3, QStringLiteral("3")),
    };
}

} // namespace velloc
