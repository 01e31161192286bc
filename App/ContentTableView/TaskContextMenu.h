#pragma once
// The status items of projects, tags and folders (and of plain actions in a
// database with the capability for it): Active, On Hold, Completed and
// Dropped, with check marks summarising the statuses in use. They fill the
// main menu's Status submenu (rebuilt each time it opens, for the front
// window's selection) and the node menu's Status submenu.
//
// Also here: copying the selected rows as links (one per line) and as
// TaskPaper text to the clipboard, and when those two commands are enabled.
//
// Main thread only.

#include "PlatformUI/MenuDescription.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class BKTreeNode;
class TDOObject;
class VLMTreeController;

namespace platform {
class Error;
class Menu;
class Responder;
} // namespace platform

namespace velloc {

class DocumentWindowController;

// Status values are the model's strings under VLMStatusKey (VLMStatusActive,
// VLMStatusInactive for On Hold, VLMStatusDone, VLMStatusDropped). A folder's
// status is Active or Dropped (its hidden date).
namespace TaskContextMenu {

// The statuses of a tree's selection as the main menu's Status submenu
// counts them: the first counted object and the statuses in use.
struct StatusMenuSelection {
    TDOObject* sample = nullptr;
    QSet<QString> usedStatuses;
};
StatusMenuSelection statusMenuSelectionForTree(VLMTreeController* tree);

// Appends the status items: the sample's allowed statuses (none: the four
// items, disabled), in the order Active, On Hold, Completed, Dropped; each
// item's represented object is its status value (a string) and its action
// "setStatusFromMenu:" sent to `target` (none: up the chain).
void addStatusMenu(TDOObject* sample, platform::Menu* menu, const QSet<QString>& usedStatuses,
                   platform::Responder* target);
// The statuses a sample object allows (empty for none or an object without a status).
QStringList allowedStatusesForObject(TDOObject* sample);
// An object's status under the rules above (empty for an object without one).
QString statusOfObject(TDOObject* object);

// Whether the store of the tree has the capability that lets plain actions
// carry a status.
bool treeHasActionStatusCapability(const VLMTreeController* tree);

} // namespace TaskContextMenu

// Applies a status chosen from a menu to the selected nodes: Completed and
// Dropped through the completion and drop confirmation of the outline (the
// window's sheets); Active and On Hold on the projects (their project info),
// tags and folders among the selection, and on plain actions only when the
// database has the capability for it. One undo step. False when nothing took it.
bool setStatusFromMenu(VLMTreeController* tree, const std::vector<BKTreeNode*>& nodes, const QString& status,
                       DocumentWindowController* windowController, platform::Error* outError = nullptr);

// ---- copy as link and as TaskPaper ----
bool canCopyNodeAsLink(const BKTreeNode* node);
bool canCopyNodeAsTaskPaper(const BKTreeNode* node);
// The text: one link per row that has one, joined by line feeds, with a
// trailing line feed when there are two or more. Links never carry a local
// path (another database is named by its identifier).
QString linksTextForNodes(VLMTreeController* tree, const std::vector<BKTreeNode*>& nodes);
// The TaskPaper text of the top nodes among `nodes`, their visible children
// only, with metadata when the preference says so.
QString taskPaperTextForNodes(VLMTreeController* tree, const std::vector<BKTreeNode*>& nodes);
// Write the texts of the tree's sorted selection to the clipboard as plain
// text. False (clipboard untouched) when nothing of the selection qualifies.
bool copyNodesAsLink(VLMTreeController* tree);
bool copyNodesAsTaskPaper(VLMTreeController* tree);
// Enabled when at least one selected node qualifies.
bool validateCopyNodesAsLink(const VLMTreeController* tree);
bool validateCopyNodesAsTaskPaper(const VLMTreeController* tree);

// The preference deciding whether TaskPaper text carries metadata (boolean; default on).
inline const QString VLMTextExportShouldIncludeTaskPaperMetadataKey =
    QStringLiteral("VLMTextExportShouldIncludeTaskPaperMetadata");

} // namespace velloc
