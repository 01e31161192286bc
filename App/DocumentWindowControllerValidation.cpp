// Validation of the document window controller's commands: whether each is
// enabled, and the titles, labels and check states its menu and toolbar
// items show. Validation never changes the database.

#include "App/DocumentWindowController.h"

#include "App/ContentControllers/ContentViewController.h"

#include "App/ContentTableView/TaskContextMenu.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/Controller.h"
#include "App/Theme/VLIToolbarImages.h"
#include "App/Tr.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Toolbar.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"

#include <algorithm>

namespace velloc {

namespace {

// Gives the name a focus target contributes to the Focus menu title. A project info is named
// through its task, so one without a task gives an empty string. A null target fails both casts
// and gives an empty string too.
QString targetName(TDOObject* target)
{
    if (auto* project = dynamic_cast<VLMProjectInfo*>(target))
        return project->task() ? project->task()->name() : QString();
    if (auto* named = dynamic_cast<VLMNamedObject*>(target))
        return named->name();
    return {};
}

// The test for an empty list matters because all_of is true over nothing. Without it an empty
// selection would be titled as if its tasks were flagged.
bool allFlagged(const std::vector<VLMTask*>& tasks)
{
    return !tasks.empty() && std::all_of(tasks.begin(), tasks.end(), [](VLMTask* task) { return task->isFlagged(); });
}

} // namespace

// Decides enablement for all three validators below. The answer has three values: true and false
// are final, while nullopt means the command is not known here and the caller has to ask
// elsewhere. Action names are compared whole, with their trailing colon.
std::optional<bool> DocumentWindowController::validateCommandItem(platform::UserInterfaceItem* item)
{
    const QString action = item->action();
    if (action == QLatin1String("addTask:"))
        return canAddTask();
    if (action == QLatin1String("addProject:") || action == QLatin1String("addSequentialProject:")
        || action == QLatin1String("addParallelProject:") || action == QLatin1String("addSingleActionProject:"))
        return canAddProjectOrFolder();
    if (action == QLatin1String("addFolder:"))
        return canAddProjectOrFolder() && canAddFolder();
    if (action == QLatin1String("addTag:"))
        return canAddContext();
    if (action == QLatin1String("flagTasks:"))
        return !tasksForSelection().empty();
    // The editing context is tested before it is handed to the controller, so a window without one
    // disables the command.
    if (action == QLatin1String("toggleForecastTagOnTasks:"))
        return !tasksForSelection().empty() && editingContext_ && Controller::blessedTagForEditingContext(editingContext_);
    if (action == QLatin1String("enableTitleFolding:") || action == QLatin1String("disableTitleFolding:"))
        return true;
    if (action == QLatin1String("completeItems:")) {
        // An action, or an inbox item, not yet completed.
        const std::vector<VLMTask*> tasks = tasksForSelection();
        // One open task in a mixed selection is enough. any_of is false over an empty list, so an
        // empty selection disables the command without a test of its own.
        return std::any_of(tasks.begin(), tasks.end(), [](VLMTask* task) {
            return (isAction(task) || task->isInInbox()) && !task->isCompleted();
        });
    }
    // Walks the tree's selected objects instead of tasksForSelection(), because folders and tags
    // can be dropped as well. The first object not yet dropped enables the command.
    if (action == QLatin1String("dropItems:") || action == QLatin1String("dropItemsWithoutPrompt:")) {
        VLIOutlineViewController* outline = activeOutlineViewController();
        const VLMTreeController* tree = outline ? outline->treeController() : nullptr;
        if (!tree)
            return false;
        for (platform::KeyValueObservable* object : tree->selectedObjects()) {
            if (auto* info = dynamic_cast<VLMProjectInfo*>(object)) {
                if (info->status() != VLMStatusDropped)
                    return true;
            } else if (auto* task = dynamic_cast<VLMTask*>(object)) {
                // A task that stands for a project is judged by the project's status, not by its
                // own dropped state. If it has no project info it falls through to the plain task
                // test.
                if (isProjectInfoTask(task) && task->projectInfo()) {
                    if (task->projectInfo()->status() != VLMStatusDropped)
                        return true;
                } else if (!task->isDropped() && task->supportsDroppedStatus()) {
                    return true;
                }
            } else if (auto* folder = dynamic_cast<VLMFolder*>(object)) {
                // For a folder, a valid hidden date is what counts as dropped.
                if (!folder->dateHidden().isValid())
                    return true;
            } else if (auto* tag = dynamic_cast<VLMContext*>(object)) {
                if (tag->status() != VLMStatusDropped)
                    return true;
            }
        }
        // Reached when nothing is selected or no selected object can still be dropped.
        return false;
    }
    // The outline commands the window passes on answer as their outline does.
    if (action == QLatin1String("indent:") || action == QLatin1String("outdent:")
        || action == QLatin1String("reorganizeLeft:")) {
        VLIOutlineViewController* outline = activeOutlineViewController();
        return outline && outline->validateUserInterfaceItem(item);
    }
    if (action == QLatin1String("addItemAndIndent:") || action == QLatin1String("addItemAndOutdent:")) {
        // These two ask the centre outline, whereas indent and outdent above ask the active one.
        VLIOutlineViewController* outline = centerOutlineViewController();
        return outline && outline->validateUserInterfaceItem(item);
    }
    if (action == QLatin1String("copyNodesAsLink:") || action == QLatin1String("copyNodesAsTaskPaper:")) {
        VLIOutlineViewController* outline = activeOutlineViewController();
        const VLMTreeController* tree = outline ? outline->treeController() : nullptr;
        // Without an active outline the tree is null and is passed on as such, so both helpers
        // have to cope with null.
        return action == QLatin1String("copyNodesAsLink:") ? validateCopyNodesAsLink(tree)
                                                             : validateCopyNodesAsTaskPaper(tree);
    }
    if (action == QLatin1String("skipRepeatingItems:")) {
        const std::vector<VLMTask*> tasks = tasksForSelection();
        return std::any_of(tasks.begin(), tasks.end(),
                           [](VLMTask* task) { return task->repeats() && !task->isCompleted() && !task->isDropped(); });
    }
    if (action == QLatin1String("markProjectsReviewed:")) {
        // In the Review perspective the centre pane decides, through its canMarkReviewed value. In
        // other perspectives a selected project is needed.
        if (activePerspectiveIdentifier_ == VLMSidebarTabIdentifierReview) {
            ContentViewController* pane = centerContentViewController();
            return pane && pane->valueForKey(QStringLiteral("canMarkReviewed")).toBool();
        }
        return !projectsForSelection().empty();
    }
    // With a focus in place the command removes it, so the selection matters only when there is
    // none.
    if (action == QLatin1String("toggleFocusState:"))
        return hasFocus() || !focusTargetsForSelection().empty();
    if (action == QLatin1String("focusOnSelection:"))
        return !focusTargetsForSelection().empty();
    if (action == QLatin1String("showAll:"))
        return hasFocus();
    // isLocalFile() is false for an empty URL, so a document that has no file yet disables both
    // commands.
    if (action == QLatin1String("showInFinder:") || action == QLatin1String("runAnonymizer:"))
        return document() && document()->fileURL().isLocalFile();
    if (action == QLatin1String("changeViewPane:")) {
        // The tag says which pane is asked for. An unknown tag answers false, not nullopt, so the
        // base class is not consulted about it.
        switch (item->tag()) {
        case 1: return activePerspectiveIdentifier_ != VLMSidebarTabIdentifierInbox;
        case 2: return centerOutlineViewController() != nullptr;
        case 3: return true;
        default: return false;
        }
    }
    return std::nullopt;
}

// Sets titles and check states, then leaves enablement to validateCommandItem(). Branches that
// return early settle enablement themselves; the forecast tag and title folding branches only
// dress the item and fall through to the shared answer.
std::optional<bool> DocumentWindowController::validateCommandMenuItem(platform::MenuItem* item)
{
    const QString action = item->action();
    if (action == QLatin1String("focusOnSelection:")) {
        // "Focus" is the command a person uses; this one stays out of sight.
        item->setHidden(true);
        // Must be answered here, since validateCommandItem() would enable the command as soon as
        // the selection holds something to focus on.
        return false;
    }
    if (action == QLatin1String("toggleFocusState:")) {
        if (hasFocus()) {
            item->setTitle(Tr::tr("Unfocus"));
            return true;
        }
        // The targets are fetched once, so the title and the enabled state describe the same
        // selection. Each target adds an entry to the names, even an empty one.
        const std::vector<TDOObject*> targets = focusTargetsForSelection();
        QStringList names;
        for (TDOObject* target : targets)
            names.append(targetName(target));
        item->setTitle(focusMenuTitleForTargetNames(names));
        return !targets.empty();
    }
    if (action == QLatin1String("flagTasks:")) {
        const std::vector<VLMTask*> tasks = tasksForSelection();
        // A mixed selection offers to set the flag: with two of three tasks flagged the title is
        // "Set Flag". An empty selection shows the same title, disabled.
        item->setTitle(allFlagged(tasks) ? Tr::tr("Clear Flag") : Tr::tr("Set Flag"));
        return !tasks.empty();
    }
    if (action == QLatin1String("toggleForecastTagOnTasks:"))
        item->setTitle(Controller::toggleBlessedTagMenuItemTitleForTasks(tasksForSelection()));
    if (action == QLatin1String("enableTitleFolding:") || action == QLatin1String("disableTitleFolding:")) {
        const bool folds = currentTitleTextFoldingPreference()->boolValue();
        // The two items act as a pair with exactly one checked. With folding on, the enable item
        // compares true with true and is On, and the disable item compares true with false and is
        // Off. With folding off the results swap.
        item->setState(folds == (action == QLatin1String("enableTitleFolding:")) ? platform::ControlState::On
                                                                                 : platform::ControlState::Off);
    }
    return validateCommandItem(item);
}

// Sets label, tool tip and image for the focus and flag buttons, then tries the shared commands,
// and asks the base class last.
bool DocumentWindowController::validateToolbarItem(platform::ToolbarItem* item)
{
    const QString action = item->action();
    if (action == QLatin1String("toggleFocusState:")) {
        if (hasFocus()) {
            item->setLabel(Tr::tr("Unfocus"));
            item->setToolTip(Tr::tr("Stop focusing on projects"));
            return true;
        }
        // Label and tool tip are set in both states, because an item validated earlier may still
        // carry the "Unfocus" texts.
        item->setLabel(Tr::tr("Focus"));
        item->setToolTip(Tr::tr("Hide all but the selected projects"));
        return !focusTargetsForSelection().empty();
    }
    if (action == QLatin1String("flagTasks:")) {
        const std::vector<VLMTask*> tasks = tasksForSelection();
        const bool flagged = allFlagged(tasks);
        item->setLabel(flagged ? Tr::tr("Unflag") : Tr::tr("Flag"));
        item->setImage(flagged ? VLISlashedFlagToolbarImage() : VLIFlagToolbarImage());
        return !tasks.empty();
    }
    // The condition tests whether there is an answer, not what it is. A false answer is returned
    // as it stands and does not reach the base class.
    if (const std::optional<bool> enabled = validateCommandItem(item))
        return *enabled;
    return DocumentWindowControllerBase::validateToolbarItem(item);
}

// Answers enablement only and changes no titles, which suits items that are neither menu nor
// toolbar items.
bool DocumentWindowController::validateUserInterfaceItem(platform::UserInterfaceItem* item)
{
    if (const std::optional<bool> enabled = validateCommandItem(item))
        return *enabled;
    return DocumentWindowControllerBase::validateUserInterfaceItem(item);
}

} // namespace velloc
