/*
 * Shows a tree of folders, projects and their actions in an outline whose rows make room on the
 * left for a disclosure button. The constructor builds the tree and the metadata layout manager,
 * listens for changes of the editing context, fills the tree's sources and hands the tree to the
 * base controller. Later changes to a folder or project make updateSources read the whole top
 * level again. makeOutlineView comes after construction: its action and project cells borrow the
 * layout manager by raw pointer, so the controller has to stay alive while the outline can still
 * make cells.
 */
#include "App/ContentTableView/VLIOutlineViewControllerPlainProjects.h"

#include "App/ContentTableView/ActionProxyFluidTableCellView.h"
#include "App/ContentTableView/VLIContentTableRowView.h"
#include "App/ContentTableView/VLIDisplayViewOptions.h"
#include "App/ContentTableView/VLIHeaderTableCellViews.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "App/Theme/VLIFontRegistry.h"
#include "Platform/NotificationCenter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include <QFontMetrics>

namespace velloc {

// ---- the outline ----

VLIPlainOutlineView::VLIPlainOutlineView(QWidget* parent)
    : VLIOutlineView(parent)
{
    setRowHeight(defaultRowHeight());
}

double VLIPlainOutlineView::defaultRowHeight() const
{
    VLIFontRegistry* fonts = VLIFontRegistry::sharedFontRegistry();
    int height = 0;
    // The tallest of the three fonts decides, so one height fits action, project and folder rows
    // alike. Font heights of 15, 17 and 16 give 17 + 10 = 27.
    for (const QFont* font : {&fonts->actionTitleFont(), &fonts->projectTitleFont(), &fonts->folderTitleFont()})
        height = std::max(height, QFontMetrics(*font).height());
    return height + 10;
}

// ---- the controller ----

QStringList VLIPlainProjectsOutlineViewController::cellIdentifiers()
{
    return {QStringLiteral("VLMTask"), QStringLiteral("VLMProjectInfo"), QStringLiteral("VLMFolder")};
}

VLIPlainProjectsOutlineViewController::VLIPlainProjectsOutlineViewController(VLMEditingContext* editingContext,
                                                                             VLMXMLDataStore* store)
    : context_(editingContext)
    , tree_(std::make_unique<VLMProjectsContentTreeController>(editingContext, store, this))
    , layoutManager_(std::make_unique<VLIMetadataItemsLayoutManager>(
          std::make_shared<VLIFixedDisplayViewOptionsSource>(
              VLIDisplayViewOptions::builtInDefaults(VLMSidebarTabIdentifierProjects)),
          VLMSidebarTabIdentifierProjects, true, editingContext,
          [this]() -> QWidget* { return outlineView() ? outlineView()->window() : nullptr; }, false))
{
    // Projects and folders that come, go or move to the top change the sources.
    changes_ = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextObjectsDidChangeNotification, static_cast<TDOEditingContext*>(editingContext),
        [this](const platform::Notification& notification) {
            // One folder or project among the changed objects is enough, because updateSources
            // reads the full list again; hence the return at the first match. A change that
            // touches only tasks leaves the sources alone.
            for (const QString& key : {TDOInsertedObjectsKey, TDOUpdatedObjectsKey, TDODeletedObjectsKey}) {
                for (TDOObject* object : TDOObjectSetFromUserInfo(notification.userInfo, key)) {
                    if (dynamic_cast<VLMFolder*>(object) || dynamic_cast<VLMProjectInfo*>(object)) {
                        updateSources();
                        return;
                    }
                }
            }
        });
    updateSources();
    setTreeController(tree_.get());
}

VLIPlainProjectsOutlineViewController::~VLIPlainProjectsOutlineViewController()
{
    // Before the tree goes: the base lets go of it here.
    invalidate();
    // The members still exist while this body runs; the base destructor runs only after tree_ and
    // layoutManager_ are destroyed, too late for work that needs them.
    layoutManager_->invalidate();
    VLIContentTableCellView::dropCachesForDelegate(this);
}

unsigned VLIPlainProjectsOutlineViewController::outlineViewDelegateOperations() const
{
    return VLIOutlineViewController::outlineViewDelegateOperations() | VLIOutlineViewDelegateTitleOffsetForItem
           | VLIOutlineViewDelegateFrameOfCell | VLIOutlineViewDelegateFrameOfOutlineCell;
}

QRect VLIPlainProjectsOutlineViewController::outlineViewFrameOfCellAtRow(VLIOutlineView*, int, const QRect& defaultFrame)
{
    // Only the left edge moves, so the cell gets narrower by the same amount: x 40 and width 300
    // become x 64 and width 276.
    return defaultFrame.adjusted(DisclosureSpace, 0, 0, 0);
}

QRect VLIPlainProjectsOutlineViewController::outlineViewFrameOfOutlineCellAtRow(VLIOutlineView* outlineView, int row,
                                                                                 const QRect& defaultFrame)
{
    if (defaultFrame.isEmpty())
        return defaultFrame;
    QRect frame = defaultFrame;
    // Centres the button in the 24 pixels that the cell's frame gives up: with an indentation of
    // 48 and a button 12 wide, left is 48 + (24 - 12) / 2 = 54. Top and size stay as given.
    frame.moveLeft(int(outlineView->indentationForRow(row)) + (DisclosureSpace - frame.width()) / 2);
    return frame;
}

bool VLIPlainProjectsOutlineViewController::cellViewCancelOperationShouldSaveEdits(TableCellView*)
{
    return outliningShouldToggleEditingWithEscapeKey();
}

void VLIPlainProjectsOutlineViewController::updateSources()
{
    tree_->setSourceObjects(VLMFolderChildSections(context_, nullptr));
}

VLIOutlineView* VLIPlainProjectsOutlineViewController::makeOutlineView(QWidget* parent)
{
    auto* outline = new VLIPlainOutlineView(parent);
    outline->setObjectName(QStringLiteral("ProjectsOutline"));
    QHash<QString, VLIOutlineViewViewClass> classes;
    VLIMetadataItemsLayoutManager* manager = layoutManager_.get();
    // The keys here match the strings of cellIdentifiers(); a new kind of row needs its entry in
    // both places.
    classes.insert(QStringLiteral("VLMTask"), [manager] {
        auto* cell = new ActionFluidTableCellView;
        cell->setMetadataItemsLayoutManager(manager);
        return cell;
    });
    classes.insert(QStringLiteral("VLMProjectInfo"), [manager] {
        auto* cell = new ProjectFluidTableCellView;
        cell->setMetadataItemsLayoutManager(manager);
        return cell;
    });
    classes.insert(QStringLiteral("VLMFolder"), [] { return new VLIFolderTableCellView; });
    classes.insert(platform::TableViewRowViewKey, [] { return new VLIContentTableRowView; });
    outline->setIdentifierToViewClass(classes);
    // The base gets the outline only once the view classes are registered, so it never holds one
    // that cannot make its cells.
    setOutlineView(outline);
    return outline;
}

std::optional<int> VLIPlainProjectsOutlineViewController::tagLimitForCellView(TableCellView*)
{
    return layoutManager_->tagLimit();
}

} // namespace velloc
