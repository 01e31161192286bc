// The concrete tree tabs: Projects, Tags, Flagged, Review and Inbox.

#include "App/Tabs/Tree/InboxSidebarTabViewController.h"
#include "App/Tabs/Tree/ProjectsTreeSidebarTabViewController.h"
#include "App/Tabs/Tree/ReviewSidebarTabViewController.h"
#include "App/Tabs/Tree/TabTreeControllerExtensions.h"
#include "App/Tabs/Tree/TagsTreeSidebarTabViewController.h"

#include "App/DocumentWindowController.h"
#include "App/SidebarViewController.h"
#include "App/Tabs/SidebarOutlineView.h"
#include "App/Tabs/SidebarTab.h"
#include "App/Tabs/SidebarTableCellView.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"
#include "VellocModel/Trees/VLMReviewTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <QWidget>

namespace velloc {

namespace {

// Accepts a tab that is null, so the tree makers below can pass sidebarTab() straight in; without
// a tab the tree is given a null fetch.
VLMLivePerspectiveFetch* liveFetchOfTab(SidebarTab* tab)
{
    return tab ? tab->livePerspectiveFetch() : nullptr;
}

} // namespace

// ---- Projects ----

ProjectsTreeSidebarTabViewController::~ProjectsTreeSidebarTabViewController() = default;

QString ProjectsTreeSidebarTabViewController::identifier() const
{
    return VLMSidebarTabIdentifierProjects;
}

VLMAppAreaIdentifier ProjectsTreeSidebarTabViewController::appAreaIdentifier() const
{
    return VLMAppAreaIdentifier::Projects;
}

QString ProjectsTreeSidebarTabViewController::cellIdentifierForRepresentedObject(platform::KeyValueObservable* object)
{
    // The Inbox row takes the project cell.
    if (dynamic_cast<VLMInboxMarker*>(object))
        return QStringLiteral("VLMProjectInfo");
    // An empty answer, also given for a null object, leaves the row to the cell named after its
    // model object's class.
    return {};
}

// Runs on the first use of treeController(), so the editing context, owner and perspective
// settings are those of that moment, not those of when the tab was built.
std::unique_ptr<VLMTabTreeController> ProjectsTreeSidebarTabViewController::newTreeController()
{
    auto tree = std::make_unique<VLMProjectsTabTreeController>(editingContext(), dataStore(), treeOwner(), nullptr,
                                                               perspectiveSettingsForTree());
    tree->setLivePerspectiveFetch(liveFetchOfTab(sidebarTab()));
    return tree;
}

// ---- Tags ----

TagsTreeSidebarTabViewController::~TagsTreeSidebarTabViewController()
{
    // The tree was handed a pointer to this object, and the base class destroys the tree only
    // after this destructor has run, so the pointer is cleared first. treeControllerIfMade() is
    // used because treeController() could make a tree in the middle of destruction; with no tree
    // the cast gives null.
    if (auto* tags = dynamic_cast<VLMTagsTabTreeController*>(treeControllerIfMade()))
        tags->setCounterUpdating(nullptr);
}

QString TagsTreeSidebarTabViewController::identifier() const
{
    return VLMSidebarTabIdentifierTags;
}

VLMAppAreaIdentifier TagsTreeSidebarTabViewController::appAreaIdentifier() const
{
    return VLMAppAreaIdentifier::Tags;
}

QString TagsTreeSidebarTabViewController::cellIdentifierForRepresentedObject(platform::KeyValueObservable*)
{
    return QStringLiteral("VLMContext");
}

void TagsTreeSidebarTabViewController::prepareContentViewController(ContentViewController* content)
{
    // The base class prepares the content first, then the tags step runs on it with the tab's
    // tree, which treeController() makes here if nothing has used it before.
    OutlineTreeSidebarTabViewController::prepareContentViewController(content);
    prepareTagsContentViewController(treeController(), content);
}

// Works with the tree it is handed rather than asking treeController() for one. Only cells the
// outline has already made are visited, and those that are not sidebar cells are passed over.
void TagsTreeSidebarTabViewController::tagsTabTreeControllerUpdateAllCounters(VLMTagsTabTreeController* tree)
{
    VLISidebarOutlineViewController* outline = outlineViewController();
    if (!outline)
        return;
    for (TableCellView* cell : outline->madeCells()) {
        if (auto* sidebarCell = qobject_cast<SidebarTableCellView*>(cell))
            updateCountersForSidebarCell(tree, sidebarCell);
    }
}

std::unique_ptr<VLMTabTreeController> TagsTreeSidebarTabViewController::newTreeController()
{
    auto tree = std::make_unique<VLMTagsTabTreeController>(editingContext(), dataStore(), treeOwner(), nullptr,
                                                           perspectiveSettingsForTree());
    // Registers this object with the tree for counter updates; the destructor has to undo this.
    tree->setCounterUpdating(this);
    tree->setLivePerspectiveFetch(liveFetchOfTab(sidebarTab()));
    return tree;
}

void TagsTreeSidebarTabViewController::outlineDidLoad()
{
    outlineViewController()->setSidebarAppearanceVariant(VLISidebarAppearanceVariantTags);
}

// ---- Flagged ----

FlaggedItemsSidebarViewController::~FlaggedItemsSidebarViewController() = default;

QString FlaggedItemsSidebarViewController::identifier() const
{
    return VLMSidebarTabIdentifierFlaggedItems;
}

VLMAppAreaIdentifier FlaggedItemsSidebarViewController::appAreaIdentifier() const
{
    return VLMAppAreaIdentifier::Flagged;
}

// Unlike the Projects and Tags trees, this one is given no live perspective fetch.
std::unique_ptr<VLMTabTreeController> FlaggedItemsSidebarViewController::newTreeController()
{
    return std::make_unique<VLMFlaggedItemsTabTreeController>(editingContext(), dataStore(), treeOwner(), nullptr,
                                                              perspectiveSettingsForTree());
}

// ---- Review ----

ReviewSidebarTabViewController::~ReviewSidebarTabViewController() = default;

QString ReviewSidebarTabViewController::identifier() const
{
    return VLMSidebarTabIdentifierReview;
}

VLMAppAreaIdentifier ReviewSidebarTabViewController::appAreaIdentifier() const
{
    return VLMAppAreaIdentifier::Review;
}

QString ReviewSidebarTabViewController::cellIdentifierForRepresentedObject(platform::KeyValueObservable* object)
{
    if (dynamic_cast<VLMProjectInfo*>(object))
        return SidebarProjectReviewTableCellIdentifier;
    // Group rows (by folder, or another grouping) look like folder rows.
    if (dynamic_cast<VLMCollationMarker*>(object))
        return QStringLiteral("VLMFolder");
    return {};
}

void ReviewSidebarTabViewController::performCleanup()
{
    // treeController() makes the tree if there is none yet, so a cleanup can be what first builds
    // it. After invalidate it answers null, the cast gives null and nothing is done.
    if (auto* review = dynamic_cast<VLMReviewTabTreeController*>(treeController()))
        review->performCleanup();
}

void ReviewSidebarTabViewController::scrollSelectionToVisible()
{
    VLISidebarOutlineView* outline = outlineView();
    if (!outline)
        return;
    const auto [firstVisible, visibleCount] = outline->rowsInRect(outline->visibleRect());
    const platform::IndexSet selected = outline->selectedRowIndexes();
    // outlineDidLoad() turns multiple selection off, so a larger selection means that rule was
    // broken; it is reported and no row is chosen to scroll to.
    if (selected.size() > 1) {
        TB_NOTREACHED("the review outline selects one row");
        return;
    }
    if (selected.empty())
        return;
    // With firstVisible 10 and visibleCount 5, rows 10 to 13 return early, while row 14, the last
    // in the range, is scrolled to. With a visibleCount of 1 even row 10 is scrolled to, since 10
    // < 10 is false.
    const int row = outline->selectedRow();
    // The last row of the visible range counts as not visible (it may be cut off).
    if (row >= firstVisible && row < firstVisible + visibleCount - 1)
        return;
    outline->scrollRowToVisible(row);
}

std::unique_ptr<VLMTabTreeController> ReviewSidebarTabViewController::newTreeController()
{
    return std::make_unique<VLMReviewTabTreeController>(editingContext(), dataStore(), treeOwner(), nullptr,
                                                        perspectiveSettingsForTree());
}

void ReviewSidebarTabViewController::outlineDidLoad()
{
    // scrollSelectionToVisible() depends on this: it gives up when more than one row is selected.
    outlineView()->setAllowsMultipleSelection(false);
    outlineView()->setAllowsEmptySelection(false);
}

// ---- Inbox ----

InboxSidebarTabViewController::InboxSidebarTabViewController(SidebarTab* owner, VLMXMLDataStore* store)
    : SidebarTabViewController(owner, store)
{
}

InboxSidebarTabViewController::~InboxSidebarTabViewController()
{
    tree_.reset();
}

QString InboxSidebarTabViewController::identifier() const
{
    return VLMSidebarTabIdentifierInbox;
}

VLMAppAreaIdentifier InboxSidebarTabViewController::appAreaIdentifier() const
{
    return VLMAppAreaIdentifier::Inbox;
}

// Makes the tree on the first call and keeps it. Without a data store it answers null and the next
// call tries again; once the tab is invalidated no new tree is made.
VLMTabTreeController* InboxSidebarTabViewController::treeController() const
{
    if (!tree_ && !isInvalidated() && dataStore()) {
        // A missing sidebar, window, tab or perspective becomes a null argument and the tree is
        // made all the same. Since the tree is then kept, one that turns up later is not passed to
        // it.
        SidebarViewController* sidebar = sidebarViewController();
        DocumentWindowController* window = sidebar ? sidebar->windowController() : nullptr;
        VLMPerspectiveProtocol* perspective = sidebarTab() ? sidebarTab()->perspectiveSettings() : nullptr;
        tree_ = std::make_unique<VLMProjectsTabTreeController>(
            dataStore()->editingContext(), dataStore(),
            window ? static_cast<VLMProjectsTabTreeOwner*>(window) : nullptr, nullptr,
            perspective ? perspective->perspectiveSettings() : nullptr);
    }
    return tree_.get();
}

void InboxSidebarTabViewController::invalidate()
{
    tree_.reset();
    SidebarTabViewController::invalidate();
}

QWidget* InboxSidebarTabViewController::loadView()
{
    // A plain empty widget, as this tab builds no outline here; it has no parent, so it belongs to
    // whoever receives it.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("InboxSidebarTabView"));
    return view;
}

} // namespace velloc
