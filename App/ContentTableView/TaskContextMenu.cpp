/*
 * Builds the Status submenu for a sample object and carries out the status picked from it, then
 * offers the selected rows as links or TaskPaper text. Both halves start by turning tree nodes
 * into live model objects, so rows without an object or with a deleted one drop out early. For the
 * menu, statusMenuSelectionForTree gathers a sample and the statuses in use, addStatusMenu turns
 * them into items, and setStatusFromMenu receives the chosen string. For copying, a validate
 * function decides whether a command applies, and the copy function repeats that check before it
 * builds the text and touches the clipboard.
 */
#include "App/ContentTableView/TaskContextMenu.h"

#include "App/ContentTableView/VLIConfirmationSheets.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/DefaultDatabase.h"
#include "App/DocumentWindowController.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/Error.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Pasteboard.h"
#include "PlatformUI/Window.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Pasteboard/VLMObjectLinks.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/Trees/VLMTaskPaperWriter.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include <QApplication>
#include <QUrl>

namespace velloc {

namespace {

// A null result covers both a node without a model object and one whose object is deleted. Callers
// can pass it straight to dynamic_cast, which gives null for null.
TDOObject* liveModelObject(const BKTreeNode* node)
{
    TDOObject* object = VLMTreeController::modelObjectOfNode(node);
    return object && !object->isDeleted() ? object : nullptr;
}

bool storeHasActionStatusCapability(const VLMXMLDataStore* store)
{
    return store && store->hasCapabilityNamed(XMLCapabilityActiveObjectHiddenDates);
}

// Besides fixing the menu order, this list is what setStatusFromMenu checks an incoming string
// against, so a status left out here can be neither shown nor applied.
const QStringList& statusOrder()
{
    static const QStringList order{VLMStatusActive, VLMStatusInactive, VLMStatusDone, VLMStatusDropped};
    return order;
}

// Whatever is not one of the three statuses compared here gets the last title, so pass only
// members of statusOrder().
QString statusTitle(const QString& status)
{
    if (status == VLMStatusActive)
        return Tr::tr("Active");
    if (status == VLMStatusInactive)
        return Tr::tr("On Hold");
    if (status == VLMStatusDone)
        return Tr::tr("Completed");
    return Tr::tr("Dropped");
}

// Whether the object, as the status items count it, is there: a project's
// root action counts as its project, a plain action only with the capability.
TDOObject* countedStatusObject(TDOObject* object, bool capability)
{
    if (auto* task = dynamic_cast<VLMTask*>(object)) {
        if (VLMProjectInfo* info = task->projectInfo())
            return info;
        // Without the capability a plain action is not counted, so a selection of nothing but such
        // actions ends with no sample and a disabled menu.
        return capability ? task : nullptr;
    }
    if (dynamic_cast<VLMProjectInfo*>(object) || dynamic_cast<VLMContext*>(object) || dynamic_cast<VLMFolder*>(object))
        return object;
    return nullptr;
}

} // namespace

namespace TaskContextMenu {

bool treeHasActionStatusCapability(const VLMTreeController* tree)
{
    return tree && storeHasActionStatusCapability(tree->localDataStore());
}

QStringList allowedStatusesForObject(TDOObject* sample)
{
    if (!sample || sample->isDeleted())
        return {};
    if (dynamic_cast<VLMProjectInfo*>(sample))
        return VLMProjectInfo::allowedStatuses();
    if (dynamic_cast<VLMContext*>(sample))
        return {VLMStatusActive, VLMStatusInactive, VLMStatusDropped};
    if (dynamic_cast<VLMFolder*>(sample))
        return {VLMStatusActive, VLMStatusDropped};
    if (auto* task = dynamic_cast<VLMTask*>(sample)) {
        // A project's root action answers for its project. The recursion goes one level deep,
        // since the argument is now a project info, and it also repeats the deleted check on that
        // info.
        if (VLMProjectInfo* info = task->projectInfo())
            return allowedStatusesForObject(info);
        // A plain action is active, completed or dropped (it cannot be on
        // hold); dropping one needs the capability.
        QStringList statuses{VLMStatusActive, VLMStatusDone};
        if (storeHasActionStatusCapability(VLMXMLDataStore::dataStoreForManagedObject(task)))
            statuses.append(VLMStatusDropped);
        return statuses;
    }
    return {};
}

// Follows the same type order as allowedStatusesForObject. For a plain action dropped is tested
// before completed, so an action that is both reports Dropped.
QString statusOfObject(TDOObject* object)
{
    if (!object || object->isDeleted())
        return {};
    if (auto* info = dynamic_cast<VLMProjectInfo*>(object))
        return info->status();
    if (auto* tag = dynamic_cast<VLMContext*>(object))
        return tag->status();
    if (auto* folder = dynamic_cast<VLMFolder*>(object))
        return folder->isActive() ? VLMStatusActive : VLMStatusDropped;
    if (auto* task = dynamic_cast<VLMTask*>(object)) {
        if (VLMProjectInfo* info = task->projectInfo())
            return info->status();
        if (task->isDropped())
            return VLMStatusDropped;
        return task->isCompleted() ? VLMStatusDone : VLMStatusActive;
    }
    return {};
}

void addStatusMenu(TDOObject* sample, platform::Menu* menu, const QSet<QString>& usedStatuses, platform::Responder* target)
{
    if (!menu)
        return;
    const QStringList allowed = allowedStatusesForObject(sample);
    // An empty allowed list lets all four statuses through here, and the same emptiness disables
    // the items below. A folder as sample gives two items, Active and Dropped.
    for (const QString& status : statusOrder()) {
        if (!allowed.isEmpty() && !allowed.contains(status))
            continue;
        auto* item = new platform::MenuItem(statusTitle(status), QStringLiteral("setStatusFromMenu:"));
        item->setTarget(target);
        item->setRepresentedObject(status);
        item->setEnabled(!allowed.isEmpty());
        // One status in use gets a check mark, several get the mixed mark. With {Active} the
        // Active item is On and the rest Off; with {Active, Dropped} both of these are Mixed.
        if (!usedStatuses.contains(status))
            item->setState(platform::ControlState::Off);
        else
            item->setState(usedStatuses.size() == 1 ? platform::ControlState::On : platform::ControlState::Mixed);
        menu->addItem(item);
    }
    // Without a sample nothing could take a status: the items stay off even
    // when the menu validates them.
    if (allowed.isEmpty())
        menu->setAutoenablesItems(false);
}

StatusMenuSelection statusMenuSelectionForTree(VLMTreeController* tree)
{
    StatusMenuSelection selection;
    if (!tree)
        return selection;
    const bool capability = treeHasActionStatusCapability(tree);
    for (BKTreeNode* node : tree->sortedSelectedNodes()) {
        TDOObject* counted = countedStatusObject(liveModelObject(node), capability);
        if (!counted)
            continue;
        // The first counted object in sorted order decides which statuses the menu offers, while
        // later objects only add to the marks. With a folder first and an on-hold project second,
        // the menu has Active and Dropped, and Active is marked Mixed if the folder is active,
        // although On Hold has no item.
        if (!selection.sample)
            selection.sample = counted;
        selection.usedStatuses.insert(statusOfObject(counted));
    }
    return selection;
}

} // namespace TaskContextMenu

bool setStatusFromMenu(VLMTreeController* tree, const std::vector<BKTreeNode*>& nodes, const QString& status,
                       DocumentWindowController* windowController, platform::Error* outError)
{
    // Rejects unknown strings before any work. On this path outError is left as it was.
    if (!tree || nodes.empty() || !statusOrder().contains(status))
        return false;
    if (status == VLMStatusDone || status == VLMStatusDropped) {
        // The sheets go on the window of the rows (the active one without a window controller).
        QWidget* window = windowController ? static_cast<QWidget*>(windowController->window()) : QApplication::activeWindow();
        VLIConfirmationSheets::beginSheetModalFor(window,
                                                  status == VLMStatusDropped ? VLMTreeObjectResolutionOperation::Drop
                                                                             : VLMTreeObjectResolutionOperation::Complete,
                                                  nodes, QDateTime(), false, true);
        // True here means that the nodes were handed to the sheets, not that a status has changed.
        // The nodes go over unfiltered, and outError is not written.
        return true;
    }
    const bool capability = TaskContextMenu::treeHasActionStatusCapability(tree);
    std::vector<TDOObject*> objects;
    for (BKTreeNode* node : nodes)
        if (TDOObject* object = liveModelObject(node))
            objects.push_back(object);
    std::vector<VLMTask*> tasks;
    std::vector<TDOObject*> others;
    // Tasks need their own pass because each may stand for a project or be a plain action, with
    // different setters.
    VLMTask::partitionObjects(objects, &tasks, &others);

    // Decided before anything changes, so nothing is half applied.
    std::vector<std::function<void()>> changes;
    // Objects that already have the status add no change. Of two projects, one active and one on
    // hold, choosing Active records a single change. The closures hold plain pointers and run
    // before this function returns.
    for (VLMTask* task : tasks) {
        if (VLMProjectInfo* info = task->projectInfo()) {
            if (info->status() != status)
                changes.push_back([info, status] { info->setStatus(status); });
        } else if (capability && status == VLMStatusActive && task->isDropped()) {
            // A plain action can only be brought back: it has no on-hold state.
            changes.push_back([task] { task->setDateHidden(QDateTime()); });
        }
    }
    for (TDOObject* object : others) {
        if (auto* tag = dynamic_cast<VLMContext*>(object)) {
            if (tag->status() != status)
                changes.push_back([tag, status] { tag->setStatus(status); });
        } else if (auto* folder = dynamic_cast<VLMFolder*>(object)) {
            // A folder has no on-hold state, so Put On Hold passes it by, while tags above take
            // either status. Clearing the hidden date is what makes a folder active again.
            if (status == VLMStatusActive && !folder->isActive())
                changes.push_back([folder] { folder->setDateHidden(QDateTime()); });
        }
    }
    if (changes.empty()) {
        // A null error together with false tells the caller that nothing had to change, as opposed
        // to a failure with a message. Returning here also keeps an empty group off the undo
        // stack.
        if (outError)
            *outError = platform::Error();
        return false;
    }
    VLMEditingContext* context = tree->editingContext();
    platform::UndoManager* undo = context ? context->undoManager() : nullptr;
    // Grouping makes one undo step out of all the changes. The begin and end calls sit under the
    // same test and must stay balanced, with no return between them.
    if (undo)
        undo->beginUndoGrouping();
    for (const auto& change : changes)
        change();
    if (undo) {
        // Two names are enough, because Completed and Dropped left through the sheets above.
        undo->setActionName(status == VLMStatusActive ? Tr::tr("Set Active") : Tr::tr("Put On Hold"));
        undo->endUndoGrouping();
    }
    if (context)
        context->processPendingChanges();
    return true;
}

// ---- copy as link and as TaskPaper ----

namespace {

// A project's row copies as its root action; actions as themselves.
VLMTask* datedTaskOfNode(const BKTreeNode* node)
{
    TDOObject* object = liveModelObject(node);
    if (auto* info = dynamic_cast<VLMProjectInfo*>(object))
        return info->task();
    return dynamic_cast<VLMTask*>(object);
}

bool anySelectedNode(const VLMTreeController* tree, bool (*test)(const BKTreeNode*))
{
    if (!tree)
        return false;
    for (BKTreeNode* node : tree->selectedNodes())
        if (test(node))
            return true;
    return false;
}

// A missing store or one without a path counts as the default database, so linksTextForNodes then
// passes an empty path and does not ask the store for one.
bool isDefaultDatabase(const VLMXMLDataStore* store)
{
    if (!store || store->path().isEmpty())
        return true;
    return DefaultDatabase::isDefaultDocumentURL(QUrl::fromLocalFile(store->path()));
}

} // namespace

bool canCopyNodeAsTaskPaper(const BKTreeNode* node)
{
    return datedTaskOfNode(node) != nullptr;
}

// Stricter than linksTextForNodes, which takes whatever is linkable. A selection holding just a
// tag does not enable the command, but once a qualifying action is selected too, a linkable tag
// beside it gets its line as well.
bool canCopyNodeAsLink(const BKTreeNode* node)
{
    VLMTask* task = datedTaskOfNode(node);
    return task && !VLMTaskEmptyActionPredicate()->evaluateWithObject(task);
}

QString linksTextForNodes(VLMTreeController* tree, const std::vector<BKTreeNode*>& nodes)
{
    if (!tree)
        return {};
    // Only says "another database": the link itself names it by its identifier.
    const QString databasePath = isDefaultDatabase(tree->localDataStore()) ? QString() : tree->localDataStore()->path();
    QStringList links;
    for (BKTreeNode* node : nodes) {
        TDOObject* object = liveModelObject(node);
        if (!object || !VLMObjectIsLinkable(object))
            continue;
        const QUrl url = VLMObjectLinkableGetURLInFile(object, databasePath);
        if (!url.isEmpty())
            links.append(url.toString(QUrl::FullyEncoded));
    }
    QString text = links.join(QLatin1Char('\n'));
    // One link gives "a" with no line feed, two give "a\nb\n".
    if (links.size() >= 2)
        text.append(QLatin1Char('\n'));
    return text;
}

QString taskPaperTextForNodes(VLMTreeController* tree, const std::vector<BKTreeNode*>& nodes)
{
    if (!tree)
        return {};
    // Reducing to top nodes keeps a selected child from being written twice, once under its parent
    // and once by itself.
    const std::vector<BKTreeNode*> top = BKTreeNode::topNodesForNodes(nodes);
    const std::vector<BKTreeNode*> visible = tree->visibleNodes();
    // Built once from the visible rows and shared by all the top nodes; the loop only adds to it.
    QSet<BKTreeNode*> limit(visible.begin(), visible.end());
    const bool metadata =
        VLPreference::preferenceForKey(VLMTextExportShouldIncludeTaskPaperMetadataKey, true)->boolValue();
    QString text;
    for (BKTreeNode* node : top) {
        // Rows that are neither actions nor projects, such as folders and tags, are skipped
        // without ending the export.
        if (!canCopyNodeAsTaskPaper(node))
            continue;
        // An empty limit means "every child": keep the node itself in it so
        // that a row without visible children writes none.
        limit.insert(node);
        VLMTaskPaperWriter::writeNode(node, limit, QString(), text, metadata);
    }
    return text;
}

bool copyNodesAsLink(VLMTreeController* tree)
{
    // Checked again here because a caller may not have validated first; an unsuitable selection
    // must leave the clipboard as it is. The result is otherwise that of the clipboard write.
    if (!validateCopyNodesAsLink(tree))
        return false;
    return platform::Pasteboard::general().setString(linksTextForNodes(tree, tree->sortedSelectedNodes()));
}

bool copyNodesAsTaskPaper(VLMTreeController* tree)
{
    if (!validateCopyNodesAsTaskPaper(tree))
        return false;
    return platform::Pasteboard::general().setString(taskPaperTextForNodes(tree, tree->sortedSelectedNodes()));
}

bool validateCopyNodesAsLink(const VLMTreeController* tree)
{
    return anySelectedNode(tree, canCopyNodeAsLink);
}

bool validateCopyNodesAsTaskPaper(const VLMTreeController* tree)
{
    return anySelectedNode(tree, canCopyNodeAsTaskPaper);
}

} // namespace velloc
