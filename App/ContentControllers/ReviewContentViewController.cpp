/*
 * Connects two review trees with the review bar. Values come from the content tree: the getters
 * read it on request, valueForKey() publishes them under this controller's keys, and observers of
 * those keys refresh the bar. Commands go the other way, to the sidebar's tree, which is reached
 * through the content association; until bindToReviewTabTreeController() has set that, they have
 * no project to act on. The bar itself is made in viewDidLoad(), so changes may arrive before it
 * exists.
 */
#include "App/ContentControllers/ReviewContentViewController.h"

#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Trees/VLMReviewTreeControllers.h"

#include <QApplication>
#include <QVBoxLayout>

namespace velloc {

namespace {

// The controller's derived keys and the content tree's keys they follow.
struct DerivedKey {
    QString key;
    QString treeKey;
};

// This table drives both the constructor's observers and keyPathsForValuesAffectingValueForKey().
// A new derived value needs a row here and a branch in valueForKey(); without the row, its changes
// would not refresh the bar. Being a local static, the table copies its keys at the first call,
// independent of the order in which constants in different source files are initialised.
const std::vector<DerivedKey>& derivedKeys()
{
    static const std::vector<DerivedKey> keys = {
        {VLMReviewContentCanViewPreviousProjectKey, VLMReviewContentCanViewPreviousProjectKey},
        {VLMReviewContentCanViewNextProjectKey, VLMReviewContentCanViewNextProjectKey},
        {VLMReviewContentCanMarkReviewedKey, VLMReviewContentCanMarkReviewedKey},
        {ReviewContentViewControllerHasSelectedProjectKey, VLMReviewContentSelectedProjectKey},
        {VLMReviewContentReviewSessionStatusStringKey, VLMReviewContentReviewSessionStatusStringKey},
        {ReviewContentViewControllerReviewScheduleStringKey, VLMReviewContentSelectedProjectReviewEveryStringKey},
        {ReviewContentViewControllerLastReviewStringKey, VLMReviewContentSelectedProjectLastReviewStringKey},
    };
    return keys;
}

// These must equal the strings ReviewBarView passes to sendAction(). The same constants register
// the handlers and select the check in validateUserInterfaceItem().
const QString ViewPreviousProjectAction = QStringLiteral("viewPreviousProject:");
const QString ViewNextProjectAction = QStringLiteral("viewNextProject:");
const QString MarkProjectReviewedAction = QStringLiteral("markProjectReviewed:");

} // namespace

ReviewContentViewController::ReviewContentViewController(const QString& identifier,
                                                         DocumentWindowController* windowController,
                                                         SidebarTabViewController* sidebar,
                                                         VLMPerspectiveProtocol* perspective)
    : ContentViewController(identifier, windowController, sidebar, perspective)
{
    addActionHandler(ViewPreviousProjectAction, [this](QObject*) { viewPreviousProject(); });
    addActionHandler(ViewNextProjectAction, [this](QObject*) { viewNextProject(); });
    addActionHandler(MarkProjectReviewedAction, [this](QObject*) { markProjectReviewed(); });
    // The bar follows the derived keys, which follow whichever tree is set.
    for (const DerivedKey& derived : derivedKeys())
        barObservations_.push_back(addObserver(derived.key, 0, [this](const platform::KeyValueChange&) { updateReviewBar(); }));
}

ReviewContentViewController::~ReviewContentViewController()
{
    // Lets go of the observation tokens while the members and overrides that updateReviewBar()
    // uses are still in place.
    barObservations_.clear();
}

// Null before a tree exists, and also when the tree is of another type, since dynamic_cast yields
// null in both cases. The getters below turn that null into false or an empty string, so they can
// be called at any stage.
VLMReviewContentTreeController* ReviewContentViewController::reviewContentTreeController() const
{
    return dynamic_cast<VLMReviewContentTreeController*>(treeController());
}

VLMReviewTabTreeController* ReviewContentViewController::sidebarReviewTreeController() const
{
    VLMContentTreeAssociation* association = contentAssociation();
    return association ? dynamic_cast<VLMReviewTabTreeController*>(association->sidebarTreeController()) : nullptr;
}

// ---- the derived values ----

bool ReviewContentViewController::canViewPreviousProject() const
{
    const auto* tree = reviewContentTreeController();
    return tree && tree->canViewPreviousProject();
}

bool ReviewContentViewController::canViewNextProject() const
{
    const auto* tree = reviewContentTreeController();
    return tree && tree->canViewNextProject();
}

bool ReviewContentViewController::canMarkReviewed() const
{
    const auto* tree = reviewContentTreeController();
    return tree && tree->canMarkReviewed();
}

bool ReviewContentViewController::hasSelectedProject() const
{
    const auto* tree = reviewContentTreeController();
    return tree && tree->selectedProject();
}

QString ReviewContentViewController::reviewSessionStatusString() const
{
    const auto* tree = reviewContentTreeController();
    return tree ? tree->reviewSessionStatusString() : QString();
}

QString ReviewContentViewController::reviewScheduleString() const
{
    const auto* tree = reviewContentTreeController();
    return tree ? tree->selectedProjectReviewEveryString() : QString();
}

QString ReviewContentViewController::lastReviewString() const
{
    const auto* tree = reviewContentTreeController();
    return tree ? tree->selectedProjectLastReviewString() : QString();
}

// Takes a full snapshot. Any one observed key leads to a rebuild of the whole state, so the bar's
// parts are not updated piecemeal.
ReviewBarState ReviewContentViewController::reviewBarState() const
{
    ReviewBarState state;
    state.canViewPreviousProject = canViewPreviousProject();
    state.canViewNextProject = canViewNextProject();
    state.canMarkReviewed = canMarkReviewed();
    state.hasSelectedProject = hasSelectedProject();
    state.reviewSessionStatusString = reviewSessionStatusString();
    state.reviewScheduleString = reviewScheduleString();
    state.lastReviewString = lastReviewString();
    return state;
}

QVariant ReviewContentViewController::valueForKey(const QString& key) const
{
    if (key == VLMReviewContentCanViewPreviousProjectKey)
        return canViewPreviousProject();
    if (key == VLMReviewContentCanViewNextProjectKey)
        return canViewNextProject();
    if (key == VLMReviewContentCanMarkReviewedKey)
        return canMarkReviewed();
    if (key == ReviewContentViewControllerHasSelectedProjectKey)
        return hasSelectedProject();
    if (key == VLMReviewContentReviewSessionStatusStringKey)
        return reviewSessionStatusString();
    if (key == ReviewContentViewControllerReviewScheduleStringKey)
        return reviewScheduleString();
    if (key == ReviewContentViewControllerLastReviewStringKey)
        return lastReviewString();
    return ContentViewController::valueForKey(key);
}

// The path runs through the tree controller binding, not straight to one tree object:
// "lastReviewString" becomes the binding's name, a dot and
// VLMReviewContentSelectedProjectLastReviewStringKey. Keys without a row in the table are left to
// the base class.
QStringList ReviewContentViewController::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    for (const DerivedKey& derived : derivedKeys())
        if (derived.key == key)
            return {ContentViewControllerTreeControllerBinding + QLatin1Char('.') + derived.treeKey};
    return ContentViewController::keyPathsForValuesAffectingValueForKey(key);
}

void ReviewContentViewController::updateReviewBar()
{
    if (reviewBar_)
        reviewBar_->setReviewState(reviewBarState());
}

// ---- commands ----

void ReviewContentViewController::viewPreviousProject()
{
    if (VLMReviewTabTreeController* sidebar = sidebarReviewTreeController())
        sidebar->viewPreviousProject();
}

void ReviewContentViewController::viewNextProject()
{
    if (VLMReviewTabTreeController* sidebar = sidebarReviewTreeController())
        sidebar->viewNextProject();
}

void ReviewContentViewController::markProjectReviewed()
{
    VLMReviewTabTreeController* sidebar = sidebarReviewTreeController();
    // Read before the marking, because the session may then move on to another project, while the
    // fallback selection below needs the one just reviewed.
    VLMProjectInfo* project = sidebar ? sidebar->selectedProject() : nullptr;
    if (!project) {
        TB_NOTREACHED(QStringLiteral("Mark Reviewed without a selected project"));
        return;
    }
    sidebar->markSelectedProjectReviewed();

    // With the focus in this pane, the pane keeps a row selected: the next
    // project's when the session moved on, else the one just reviewed.
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf() does not count a widget as its own ancestor, hence the separate comparison
    // with view(). The review bar sits inside the view, so focus on its Mark Reviewed button
    // counts as focus in this pane. With the focus elsewhere, the selection is left alone.
    if (!isViewLoaded() || !focus || (focus != view() && !view()->isAncestorOf(focus)))
        return;
    VLMReviewContentTreeController* tree = reviewContentTreeController();
    if (!tree)
        return;
    // Arranging comes first, so that the selection check and the node lookups below work on the
    // tree as it stands after the marking.
    tree->arrangeTree();
    if (!tree->selectedNodes().isEmpty())
        return;
    // The project's task is tried first, then the project info object itself. If neither has a
    // node in the tree, the pane stays without a selection.
    BKTreeNode* node = project->task() ? tree->nodeForObject(project->task()) : nullptr;
    if (!node)
        node = tree->nodeForObject(project);
    if (node)
        tree->setSelectedNodes(std::vector<BKTreeNode*>{node});
}

bool ReviewContentViewController::validateUserInterfaceItem(platform::UserInterfaceItem* item)
{
    // A null item gives an empty action, which matches none of the three commands and so goes to
    // the base class.
    const QString action = item ? item->action() : QString();
    if (action == ViewPreviousProjectAction)
        return canViewPreviousProject();
    if (action == ViewNextProjectAction)
        return canViewNextProject();
    if (action == MarkProjectReviewedAction)
        return canMarkReviewed();
    return ContentViewController::validateUserInterfaceItem(item);
}

// ---- ContentViewController ----

std::unique_ptr<VLMTreeController> ReviewContentViewController::newTreeController()
{
    // reviewContentTreeController() casts back to this type, so a tree of an unrelated class here
    // would make the bar's values false or empty.
    return std::make_unique<VLMReviewContentTreeController>(editingContext(), localDataStore(), this, treeSettings());
}

void ReviewContentViewController::bindContentToSidebarTabViewController(SidebarTabViewController* sidebar)
{
    // Only the Review tab has a review tree; judging by the tree keeps this
    // pane from including the sidebar's classes (and the window's through them).
    if (auto* reviewTree = dynamic_cast<VLMReviewTabTreeController*>(tabTreeControllerOf(sidebar)))
        bindToReviewTabTreeController(reviewTree);
}

void ReviewContentViewController::bindToReviewTabTreeController(VLMReviewTabTreeController* sidebarTree)
{
    VLMReviewContentTreeController* tree = reviewContentTreeController();
    if (!tree || !sidebarTree)
        return;
    // The association has to be in place before the commands can find the sidebar's tree. The bar
    // is then refreshed directly, without waiting for a key to change.
    setContentAssociation(tree->makeContentAssociationWithSidebarTreeController(sidebarTree));
    updateReviewBar();
}

QString ReviewContentViewController::noContentTitle() const
{
    return isFilteringBySearchString() ? noMatchingItemsPlaceholderString() : QString();
}

bool ReviewContentViewController::noContentIsForFailedSearch() const
{
    return isFilteringBySearchString();
}

void ReviewContentViewController::viewDidLoad()
{
    ContentViewController::viewDidLoad();
    setTitle(Tr::tr("Review"));
    // The bar starts without a parent; inserting it into the pane's layout hands it to the view.
    // reviewBar_ is a QPointer, so it turns null when Qt deletes the bar with its parent.
    reviewBar_ = new ReviewBarView;
    reviewBar_->setTarget(this);
    addAuxilliaryBarIfNecessary();
    updateReviewBar();
}

void ReviewContentViewController::addAuxilliaryBarIfNecessary()
{
    // insertWidget() makes the view the bar's parent, so after one successful run the last test
    // ends any further call before a second insertion.
    if (!reviewBar_ || !isViewLoaded() || reviewBar_->parentWidget() == view())
        return;
    // The base's pane is a column holding the outline: the bar goes on top.
    auto* layout = qobject_cast<QVBoxLayout*>(view()->layout());
    if (!layout)
        return;
    layout->insertWidget(0, reviewBar_);
    reviewBar_->show();
}

} // namespace velloc
