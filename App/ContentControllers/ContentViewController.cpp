/*
 * Joins, for one content pane, a content tree, the outline that shows it and the sidebar tab whose
 * selection it follows. prepareDefaultState loads the view, makes the tree and hands it to the
 * outline; binding to a sidebar then lets a content association drive the tree, and observations
 * on both sides feed the header status and the empty-pane placeholder. contentBindingEnabled_
 * tells a current pane from a background one, which keeps its tree and rows but stops following
 * the sidebar. The pane owns tree, outline and association, and invalidate releases them in an
 * order that keeps each alive as long as another still refers to it.
 */
#include "App/ContentControllers/ContentViewController.h"

#include "App/ContentControllers/VLIContentOutlineViewController.h"
#include "App/ContentTableView/VLIEditingViewChooser.h"
#include "App/DocumentWindowController.h"
#include "App/Tabs/SidebarTabViewController.h"
#include "App/Theme/VLIToolbarImages.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/NotificationCenter.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Window.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/RowSupport/VLMTreeObjectCount.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMSortingOptions.h"
#include "VellocModel/Trees/VLMTabTreeController.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace velloc {

namespace {

const QString ToggleNoteAction = QStringLiteral("toggleNote:");
const QString ToggleAllNotesAction = QStringLiteral("toggleAllNotes:");
const QString ToggleEditingNoteAction = QStringLiteral("toggleEditingNote:");

bool isNotesAction(const QString& action)
{
    return action == ToggleNoteAction || action == ToggleAllNotesAction || action == ToggleEditingNoteAction;
}

// Whether the object the row stands for has a note of its own.
bool objectHasNote(platform::KeyValueObservable* object)
{
    // A project info is judged by the note of its task; without a task it counts as having none.
    // An object of another kind, or null, has no note here either.
    if (auto* named = dynamic_cast<VLMNamedObject*>(object))
        return named->noteExists();
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        return project->task() && project->task()->noteExists();
    return false;
}

} // namespace

// The perspective's view options as the content trees read them when made.
class ContentViewController::PerspectiveTreeSettings final : public VLMTreeSettings {
public:
    // The pointer back to the pane is a plain one: the pane owns this object through
    // treeSettings_. Each read goes to the pane, so it answers from the perspective set at that
    // moment.
    explicit PerspectiveTreeSettings(const ContentViewController* pane) : pane_(pane) {}
    QVariant treeSettingForKey(const QString& key) const override { return pane_->perspectiveTreeSetting(key); }

private:
    const ContentViewController* pane_;
};

QVariant ContentViewController::perspectiveTreeSetting(const QString& key) const
{
    const auto settings = perspective_ ? perspective_->perspectiveSettings() : nullptr;
    if (!settings)
        return {};
    // An empty identifier becomes an invalid QVariant, the same answer as for an unknown key or a
    // pane without a perspective. The reader of a setting thus has one "not set" case to handle.
    auto nonEmpty = [](const QString& value) { return value.isEmpty() ? QVariant() : QVariant(value); };
    if (key == VLMTreeSettingSortKey)
        return nonEmpty(settings->sortIdentifier());
    if (key == VLMTreeSettingCollationKey)
        return nonEmpty(settings->collationIdentifier());
    if (key == VLMTreeSettingSidebarFilterKey)
        return nonEmpty(settings->sidebarFilterIdentifier());
    if (key == VLMTreeSettingActionFilterKey) {
        // The filter identifier is read from built-in perspective settings alone; settings of
        // another class fall through to the invalid value below.
        if (auto* builtin = dynamic_cast<const VLMBuiltinPerspectiveSettings*>(settings.get()))
            return nonEmpty(builtin->valueForKey(VLMBuiltinPerspectiveFilterIdentifierKey).toString());
    }
    return {};
}

// ---- creation ----

ContentViewController::ContentViewController(const QString& identifier, DocumentWindowController* windowController,
                                             SidebarTabViewController* sidebar, VLMPerspectiveProtocol* perspective)
    : windowController_(windowController), sidebarViewController_(sidebar), perspective_(perspective)
{
    // A null window controller is accepted: the context and store then stay unset, and initialize
    // registers no observers.
    if (windowController) {
        editingContext_ = windowController->editingContext();
        localDataStore_ = windowController->dataStore();
    }
    initialize(identifier);
}

ContentViewController::ContentViewController(const QString& identifier, VLMEditingContext* editingContext,
                                             VLMXMLDataStore* store)
    : editingContext_(editingContext), localDataStore_(store), isForQuickEntry_(true)
{
    // A Quick Entry pane is made without window controller, sidebar or perspective.
    // isForQuickEntry_ is handed to the outline in loadView and keeps observeTreeController from
    // watching the tree.
    initialize(identifier);
}

void ContentViewController::initialize(const QString& identifier)
{
    setIdentifier(identifier);
    // A store given by the constructor wins; the lookup through the editing context is the
    // fallback.
    if (!localDataStore_ && editingContext_)
        localDataStore_ = VLMXMLDataStore::dataStoreForEditingContext(editingContext_);
    treeSettings_ = std::make_unique<PerspectiveTreeSettings>(this);
    if (editingContext_) {
        auto& center = platform::NotificationCenter::defaultCenter();
        // The reset comes as a pair: the first notification drops the association while the old
        // contents are still there, the second binds again to the same sidebar. The tokens are
        // members because the callbacks capture this; invalidate clears them.
        willResetObservation_ = center.addObserver(TDOEditingContextWillResetNotification, editingContext_,
                                                   [this](const platform::Notification&) { editingContextWillReset(); });
        didResetObservation_ = center.addObserver(TDOEditingContextDidResetNotification, editingContext_,
                                                  [this](const platform::Notification&) { editingContextDidReset(); });
        // Any edit may change what the header counts; the wrapper coalesces the refreshes.
        objectsDidChangeObservation_ =
            center.addObserver(TDOEditingContextObjectsDidChangeNotification, editingContext_,
                               [this](const platform::Notification&) {
                                   // A background pane skips the refresh.
                                   // becomeCurrentContentViewController asks for one when the pane
                                   // returns, which covers the edits made in between.
                                   if (contentBindingEnabled_)
                                       setNeedsUpdateStatusText(true);
                               });
    }
}

ContentViewController::~ContentViewController()
{
    // Does nothing more if the pane was invalidated earlier. When it does run from here, the
    // subclass part is already gone, so virtual calls reach this class's versions.
    invalidate();
}

void ContentViewController::setPerspective(VLMPerspectiveProtocol* perspective)
{
    // The outline is told at once, but an existing tree is left as it is. treeSettings_ answers
    // from the new perspective the next time a tree asks it.
    perspective_ = perspective;
    if (outlineViewController_)
        outlineViewController_->setPerspectiveSettings(perspective_ ? perspective_->perspectiveSettings() : nullptr);
}

QString ContentViewController::title() const { return perspective_ ? perspective_->name() : QString(); }

// ---- the view ----

QWidget* ContentViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("ContentView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The outline controller gets its parent, cell mapper, Quick Entry flag and settings before
    // makeOutlineView, so they are in place when the view is built.
    outlineViewController_ = std::make_unique<VLIContentOutlineViewController>();
    outlineViewController_->setParentContentViewController(this);
    outlineViewController_->setCellIdentifierMapper(this);
    outlineViewController_->setForQuickEntry(isForQuickEntry_);
    if (perspective_)
        outlineViewController_->setPerspectiveSettings(perspective_->perspectiveSettings());
    outlineView_ = outlineViewController_->makeOutlineView(view);
    layout->addWidget(outlineView_);
    return view;
}

void ContentViewController::viewDidLoad()
{
    setInitialFirstResponder(outlineView_);
    // The pane observes its own key, so a change announced by filterIdentifierDidChange reloads
    // the placeholder whether the sidebar or the tree caused it.
    filterIdentifierObservation_ =
        addObserver(ContentViewControllerFilterIdentifierBinding, platform::KeyValueObservingOptionNew,
                    [this](const platform::KeyValueChange&) { reloadNoContentViewIfNecessary(); });
    // The callback captures this and is kept by the outline controller, so invalidate replaces it
    // with an empty one before teardown.
    outlineViewController_->setAddNoContentView([this](VLIContentOutlineViewController*, VLIOutlineView*) -> QWidget* {
        // The outline takes the placeholder's widget and disposes of it when
        // the rows come back, so every placement gets a new info object.
        ownedNoContentInfo_ = std::make_unique<VLINoContentInfo>();
        ownedNoContentInfo_->setDelegate(this);
        return ownedNoContentInfo_->view();
    });
}

// ---- the tree ----

void ContentViewController::setTreeController(std::unique_ptr<VLMTreeController> tree)
{
    if (tree.get() == treeController_.get())
        return;
    // These observations are on the outgoing tree, so they are dropped while it still exists.
    // observeTreeController makes new ones for its successor at the end.
    searchStringObservation_ = {};
    completionFilterObservation_ = {};
    willChangeValueForKey(ContentViewControllerTreeControllerBinding);
    // The old tree is kept in a local until observers have heard of the change and the outline has
    // moved over. Destroying it sooner would leave the outline pointing at a dead tree.
    std::unique_ptr<VLMTreeController> old = std::move(treeController_);
    treeController_ = std::move(tree);
    didChangeValueForKey(ContentViewControllerTreeControllerBinding);
    // The outline is moved only if it was showing the old tree. The first tree has no predecessor,
    // so it reaches the outline through prepareDefaultState instead.
    if (outlineViewController_ && old && outlineViewController_->treeController() == old.get())
        outlineViewController_->setTreeController(treeController_.get());
    old.reset();
    observeTreeController();
}

void ContentViewController::observeTreeController()
{
    // A Quick Entry tree is never observed.
    auto* content = dynamic_cast<VLMContentTreeController*>(treeController_.get());
    // A tree that is not a content tree has neither a search string nor a completion filter to
    // watch, so it is passed over as well.
    if (!content || isForQuickEntry_)
        return;
    searchStringObservation_ =
        content->addObserver(VLMContentTreeControllerSearchStringKeyPath,
                             platform::KeyValueObservingOptionNew | platform::KeyValueObservingOptionOld,
                             [this](const platform::KeyValueChange&) {
                                 // The placeholder's content can depend on whether a search is
                                 // running, so it is asked to read its delegate again.
                                 if (noContentInfo_)
                                     noContentInfo_->updateFromDelegateData();
                             });
    // One of the two sources of filter changes; the other is the sidebar's smart group, watched in
    // setAssociatedSidebarTabViewController.
    completionFilterObservation_ =
        content->addObserver(VLMContentTreeControllerSelectedActionCompletionFilterDescriptionBinding,
                             platform::KeyValueObservingOptionNew,
                             [this](const platform::KeyValueChange&) { filterIdentifierDidChange(); });
}

// ---- binding to the sidebar tab ----

void ContentViewController::bindContentToAssociatedSidebarTabViewController(SidebarTabViewController* sidebar,
                                                                            const QVariantMap& state,
                                                                            VLMRestorableStateRequestReason reason)
{
    // Noted before the association is replaced, because the body below needs to know whether this
    // is a new sidebar or a return to the same one.
    const bool changed = sidebar != associatedSidebarTabViewController_;
    if (changed)
        setAssociatedSidebarTabViewController(sidebar);
    auto body = [&] {
        if (changed)
            bindContentToSidebarTabViewController(sidebar);
        // A pane keeps its rows and their view state while in the background,
        // so coming back to the state it was left in restores nothing: every
        // row would be walked to change none of them.
        if (!changed && state == restorableWindowState(reason))
            return;
        // The restore follows the binding, so the saved state is applied to a tree that already
        // follows the new sidebar. The early return above leaves the lambda, not the method, and
        // so skips the selection sync too.
        restoreWindowState(state, reason);
        // The tree's selection reaches the outline's rows when a batch ends
        // in a reload; the kept rows need none, so the rows follow it here.
        VLIContentOutlineViewController* outline = outlineViewController_.get();
        // With a reload or row update pending, the selection will reach the rows by that route,
        // and syncing now would work on rows about to be replaced.
        if (outline && !outline->needsReloadAfterBatchUpdate() && !outline->isReloadScheduled() && !outline->isUpdateRowsScheduled())
            outline->syncSelectedTreeNodesToOutlineViewSelectedRows();
    };
    // Run as one batch, binding and restoring reach the outline together rather than as separate
    // updates. The body captures locals by reference, so it has to run before this method returns.
    if (outlineViewController_)
        outlineViewController_->performBatchUpdates(body);
    else
        body();
}

void ContentViewController::setAssociatedSidebarTabViewController(SidebarTabViewController* sidebar)
{
    // The old tab's observations go first, so a change in the tab being left can no longer reach
    // this pane. Passing null stops here: nothing is observed and no sidebar is remembered.
    smartGroupObservation_ = {};
    sidebarSelectionObservation_ = {};
    treeControllerForSmartGroupBinding_ = nullptr;
    associatedSidebarTabViewController_ = sidebar;
    if (VLMTabTreeController* tab = tabTreeControllerOf(sidebar)) {
        treeControllerForSmartGroupBinding_ = tab;
        smartGroupObservation_ = tab->addObserver(VLMTabTreeControllerSelectedSmartGroupBinding,
                                                  platform::KeyValueObservingOptionNew,
                                                  [this](const platform::KeyValueChange&) { filterIdentifierDidChange(); });
        // The header's filter status names the sidebar's selection.
        sidebarSelectionObservation_ = tab->addObserver(BKTreeControllerSelectedNodesBinding, 0,
                                                        [this](const platform::KeyValueChange&) { setNeedsUpdateStatusText(true); });
    }
}

VLMTabTreeController* ContentViewController::tabTreeControllerOf(SidebarTabViewController* sidebar)
{
    // An invalidated sidebar counts as having no tree, so callers do not observe one that is being
    // taken down.
    return sidebar && !sidebar->isInvalidated() ? sidebar->treeController() : nullptr;
}

void ContentViewController::bindContentToSidebarTabViewController(SidebarTabViewController*)
{
    // An override is called for a new sidebar and again after an editing context reset with the
    // same one, so it must be able to run repeatedly.
    TB_NOTREACHED(QStringLiteral("a content view controller subclass must bind its content"));
}

void ContentViewController::setContentAssociation(std::unique_ptr<VLMContentTreeAssociation> association)
{
    if (association.get() == contentAssociation_.get())
        return;
    // The outgoing association is invalidated explicitly before it is replaced, so it has stopped
    // driving the tree by the time the new one takes its place.
    if (contentAssociation_)
        contentAssociation_->invalidate();
    contentAssociation_ = std::move(association);
    // A pane in the background binds without following until it is current again.
    if (contentAssociation_ && !contentBindingEnabled_)
        contentAssociation_->disable();
}

void ContentViewController::unbindContentFromAssociatedSidebarViewController()
{
    // The sidebar itself stays remembered in associatedSidebarTabViewController_. That is what
    // lets editingContextDidReset bind again after editingContextWillReset has come through here.
    if (contentAssociation_) {
        contentAssociation_->invalidate();
        contentAssociation_.reset();
    }
}

bool ContentViewController::setContentBindingEnabled(bool enabled)
{
    // The answer says whether the state really changed; becomeCurrentContentViewController uses it
    // to skip a refresh when the pane was current already.
    if (contentBindingEnabled_ == enabled)
        return false;
    contentBindingEnabled_ = enabled;
    // The flag is recorded even when there is no valid association to switch.
    // setContentAssociation reads it later and disables a new association if the pane is in the
    // background.
    if (contentAssociation_ && contentAssociation_->isValid()) {
        if (enabled)
            contentAssociation_->enable();
        else
            contentAssociation_->disable();
    }
    return true;
}

// ---- current pane ----

// A pane in the background keeps its tree and the outline's rows: the model
// keeps the tree up to date, arranging only the children a change names, and
// the outline applies the tree's reports as the current pane's does, so
// coming back costs neither a reload of every row nor a restore of its view
// state. Only rows in view have widgets, so what it keeps is the rows' list.
// The content stops following its sidebar until it is current again.
void ContentViewController::becomeCurrentContentViewController()
{
    if (setContentBindingEnabled(true))
        setNeedsUpdateStatusText(true);
}

void ContentViewController::resignCurrentContentViewController()
{
    // The flag is raised around the commit so the outline can tell that editing ends because the
    // pane is leaving. The commit comes before the binding is switched off, so the edit is written
    // while the pane is still current.
    if (outlineViewController_)
        outlineViewController_->setIsResigningCurrentContentViewController(true);
    commitEditing();
    setContentBindingEnabled(false);
    if (outlineViewController_)
        outlineViewController_->setIsResigningCurrentContentViewController(false);
}

void ContentViewController::makeCenterPaneFirstResponderIfNecessary()
{
    // Checking isViewLoaded first avoids building the view merely to look for focus in it.
    QWidget* root = isViewLoaded() ? view() : nullptr;
    if (!root || !outlineView_)
        return;
    QWidget* focus = QApplication::focusWidget();
    // Focus already inside the pane, for instance in a field being edited, is left where it is.
    if (focus && (focus == root || root->isAncestorOf(focus)))
        return;
    // The platform window is preferred so that it knows its first responder; Qt's focus is set
    // directly only when the view is in no such window.
    if (platform::Window* window = platform::Window::windowForWidget(root))
        window->makeFirstResponder(static_cast<QWidget*>(outlineView_.data()));
    else
        outlineView_->setFocus(Qt::OtherFocusReason);
}

// ---- filter, sort, search ----

QString ContentViewController::filterIdentifier() const { return {}; }

// The base pane has no filter: the getter above answers an empty string and this setter drops what
// it is given.
void ContentViewController::setFilterIdentifier(const QString&) {}

QString ContentViewController::sortIdentifier() const
{
    // A tree of another kind, a missing tree and a tree with no chosen sort all give an empty
    // string.
    auto* content = dynamic_cast<VLMContentTreeController*>(treeController_.get());
    const VLMSortingOption* sort = content ? content->selectedSortDescription() : nullptr;
    return sort ? sort->identifier() : QString();
}

bool ContentViewController::setSortIdentifier(const QString& identifier)
{
    auto* content = dynamic_cast<VLMContentTreeController*>(treeController_.get());
    if (content) {
        // The identifier has to be one the tree offers now. A match answers whatever the tree says
        // about the change; an unknown identifier, or a tree that is not a content tree, ends in
        // the assertion and false.
        for (const VLMSortingOption* option : content->availableSortDescriptions()) {
            if (option->identifier() == identifier)
                return content->setSelectedSortDescription(option);
        }
    }
    TB_NOTREACHED(QStringLiteral("no sort description \"%1\"").arg(identifier));
    return false;
}

bool ContentViewController::isFilteringBySearchString() const
{
    auto* content = dynamic_cast<VLMContentTreeController*>(treeController_.get());
    return content && !content->searchString().isEmpty();
}

QString ContentViewController::noMatchingItemsPlaceholderString() { return Tr::tr("No matching items here"); }

void ContentViewController::filterIdentifierDidChange()
{
    // Observers of the filter identifier hear it whichever side changed it
    // (the sidebar's smart group or the tree's completion filter).
    willChangeValueForKey(ContentViewControllerFilterIdentifierBinding);
    // By now the smart group or completion filter has already changed, so the pair of calls
    // announces the change rather than enclosing it. The observation made in viewDidLoad reloads
    // the placeholder in response.
    didChangeValueForKey(ContentViewControllerFilterIdentifierBinding);
    if (noContentInfo_)
        noContentInfo_->updateFromDelegateData();
}

// ---- status ----

QString ContentViewController::statusText() const
{
    VLMTreeObjectCount count;
    VLMTreeController* tree = treeController_.get();
    const VLMTreeExpansionIdentifiers* rows = outlineViewController_.get();
    // The generation is what makes the cached text reusable. Without rows or a tree, or while the
    // tree queues changes, there is none: the text is then counted anew and the cache is cleared.
    const std::optional<quint64> generation =
        rows && tree && !tree->isQueuingChanges() ? rows->expansionStateGeneration() : std::nullopt;
    if (generation && statusTextCache_ && statusTextCache_->tree == tree && statusTextCache_->generation == *generation)
        return statusTextCache_->text;
    if (tree) {
        BKTreeNode* root = tree->rootNode();
        // Nodes are made ready under the root before the walk, which reads child lists directly.
        tree->prepareToUseNodesUnderNode(root, true);
        // The walk uses its own stack, so a deep tree does not deepen the call stack. Children are
        // pushed in reverse to come off in order: with Home (holding Clean and Cook) and Work at
        // the top, Work then Home are pushed, and the visits run Home, Clean, Cook, Work.
        std::vector<BKTreeNode*> stack(root->childNodes().rbegin(), root->childNodes().rend());
        while (!stack.empty()) {
            BKTreeNode* node = stack.back();
            stack.pop_back();
            count.addObject(VLMTreeController::modelObjectOfNode(node));
            const auto& children = node->childNodes();
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
    }
    QString text = count.friendlyItemsActionsAndProjectsDescription();
    // The generation is read again because preparing the nodes may have moved it. A text counted
    // across such a change is returned but not cached.
    if (generation && rows->expansionStateGeneration() == generation)
        statusTextCache_ = StatusTextCache{tree, *generation, text};
    else
        statusTextCache_.reset();
    return text;
}

QString ContentViewController::filterStatusText() const
{
    // The sidebar is reached through the association, so a pane that is not bound gives an empty
    // text even if a sidebar is still remembered.
    VLMTabTreeController* sidebar = contentAssociation_ ? contentAssociation_->sidebarTreeController() : nullptr;
    if (!sidebar)
        return {};
    VLMTreeObjectCount count;
    for (BKTreeNode* node : sidebar->sortedSelectedNodes())
        count.addObject(VLMTreeController::modelObjectOfNode(node));
    return count.friendlySelectedDescription();
}

void ContentViewController::clearSidebarSelection()
{
    // The selection is cleared in the sidebar's tree rather than here; the pane's content follows
    // through the association.
    if (VLMTabTreeController* sidebar = contentAssociation_ ? contentAssociation_->sidebarTreeController() : nullptr)
        sidebar->setSelectedNodes(QSet<BKTreeNode*>());
}

void ContentViewController::setNeedsUpdateStatusText(bool needsUpdate)
{
    // The wrapper does not own the pane, so it is found from the view up.
    if (auto* wrapper = dynamic_cast<ContentViewControllerHost*>(parentViewController())) {
        // A direct parent that is a host is told at once, and the search through the widgets is
        // not needed.
        wrapper->setNeedsUpdateStatusText(needsUpdate);
        return;
    }
    // The search starts above the pane's own view and ends at the first host found. A pane whose
    // view is not loaded has no place in a window, so the request is dropped.
    for (QWidget* widget = isViewLoaded() ? view()->parentWidget() : nullptr; widget; widget = widget->parentWidget()) {
        for (platform::Responder* responder : platform::Responder::respondersAttachedToWidget(widget)) {
            if (auto* wrapper = dynamic_cast<ContentViewControllerHost*>(responder)) {
                // A host showing another pane is left alone, and the search still ends there: this
                // pane's changes must not refresh a header that describes different content.
                if (wrapper->contentViewController() == this)
                    wrapper->setNeedsUpdateStatusText(needsUpdate);
                return;
            }
        }
    }
}

// ---- the content tree's callbacks ----

void ContentViewController::contentTreeControllerViewStateDidChange()
{
    // A Quick Entry pane has no window controller, so there is no window state to mark as changed.
    if (windowController_)
        windowController_->viewStateDidChange();
}

void ContentViewController::treeControllerDidArrangeTree() { setNeedsUpdateStatusText(true); }

void ContentViewController::contentTreeControllerDidCleanUp() { setNeedsUpdateStatusText(true); }

void ContentViewController::contentTreeControllerPerformFilterSourceChange(const std::function<void()>& block)
{
    // The block carries the change itself, so it has to run on both paths below; without an
    // outline there is no animation to suppress and it is called directly.
    if (windowController_)
        windowController_->needsWindowTitleUpdate();
    if (outlineViewController_)
        outlineViewController_->performWithoutAnimation(block);
    else
        block();
}

void ContentViewController::contentTreeControllerPerformBatchTreeUpdates(const std::function<void()>& block)
{
    // The batch spans the outline controllers as a whole, not just this pane's, since a model
    // change can touch trees shown in several places.
    VLIOutlineViewController::performBatchUpdatesForAllControllers(block);
}

VLMXMLDataStore* ContentViewController::treeControllerDataStore() const
{
    // A window's store is asked for each time rather than taken from localDataStore_, which was
    // read once at creation.
    return windowController_ ? windowController_->dataStore() : localDataStore_;
}

// ---- cells ----

QString ContentViewController::cellIdentifierForRepresentedObject(platform::KeyValueObservable* object)
{
    // Collation markers are the one kind of row this class names a cell for; the empty string
    // means it has no identifier to offer.
    if (dynamic_cast<VLMCollationMarker*>(object))
        return VLMCollationMarker::CellIdentifier;
    return {};
}

// ---- no-content view ----

QImage ContentViewController::noContentImage() const
{
    const auto settings = perspective_ ? perspective_->perspectiveSettings() : nullptr;
    QIcon icon;
    if (settings && !settings->iconName().isEmpty())
        icon = VLIToolbarImage(settings->iconName());
    if (icon.isNull())
        icon = VLIToolbarDrawnImage(QStringLiteral("velloc-perspective"));
    if (icon.isNull())
        return {};
    // The icon's own proportions at a width of 1024; the placeholder scales it down.
    const QList<QSize> sizes = icon.availableSizes();
    // An icon that lists no sizes is treated as square, 1 by 1. Otherwise the last listed size
    // gives the proportions.
    const QSize natural = sizes.isEmpty() ? QSize(1, 1) : sizes.last();
    // A 32 by 24 icon gives 24 * 1024 / 32 = 768, so a 1024 by 768 image is requested. The inner
    // max avoids dividing by zero, and the one on the next line keeps a very flat icon at least
    // one pixel high. QIcon may return a pixmap smaller than requested.
    const int height = int(std::lround(double(natural.height()) * 1024.0 / double(std::max(1, natural.width()))));
    return icon.pixmap(QSize(1024, std::max(1, height))).toImage();
}

void ContentViewController::reloadNoContentViewIfNecessary()
{
    if (outlineViewController_)
        outlineViewController_->reloadNoContentViewIfNecessary();
}

// ---- editing ----

bool ContentViewController::commitEditing()
{
    // Without an outline there is no edit that could fail, so the commit counts as done.
    return outlineViewController_ ? outlineViewController_->commitEditing() : true;
}

void ContentViewController::pushPartialEditsForSaving()
{
    if (!outlineViewController_ || !outlineView_)
        return;
    // Partial edits are pushed only while the focus is in the outline or one of its descendants,
    // that is, while someone may be typing there.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == outlineView_ || outlineView_->isAncestorOf(focus)))
        outlineViewController_->pushPartialEditsForSaving();
}

void ContentViewController::performCleanup()
{
    if (!treeController_)
        return;
    treeController_->rootNode()->recursivelyRemoveTransientlyAddedChildObjects();
}

// ---- notes commands ----

bool ContentViewController::respondsToAction(const QString& action) const
{
    // The pane claims the notes commands whatever its state. Whether one can run now is left to
    // validation, and the commands beep when there is nothing to do.
    return isNotesAction(action) || platform::ViewController::respondsToAction(action);
}

bool ContentViewController::performAction(const QString& action, QObject* sender)
{
    if (action == ToggleNoteAction)
        toggleNote(sender);
    else if (action == ToggleAllNotesAction)
        toggleAllNotes(sender);
    else if (action == ToggleEditingNoteAction)
        toggleEditingNote(sender);
    else
        return platform::ViewController::performAction(action, sender);
    // A notes command counts as handled even when it could only beep, so it is not passed to the
    // superclass.
    return true;
}

bool ContentViewController::nodeHasExpandableNote(BKTreeNode* node) const
{
    if (!node || node->isRootNode() || !outlineViewController_)
        return false;
    platform::KeyValueObservable* object = node->transitivelyRepresentedObject();
    // Tested before the note is looked up, so a deleted or invalidated object is never asked for
    // its contents.
    if (TableCellView::isDeletedOrInvalidatedObject(object))
        return false;
    if (!dynamic_cast<VLMNamedObject*>(object) && !dynamic_cast<VLMProjectInfo*>(object))
        return false;
    // A note that is already open has nothing left to expand, so a node is not both expandable and
    // collapsible at once.
    if (!objectHasNote(object) || outlineViewController_->isNodeNoteExpanded(node))
        return false;
    return outlineViewController_->canNodeNoteExpandAndCollapse(node);
}

bool ContentViewController::nodeHasCollapsibleNote(BKTreeNode* node) const
{
    // An open note is enough here; unlike the expandable test, this one does not look at the
    // represented object.
    return node && outlineViewController_ && outlineViewController_->isNodeNoteExpanded(node);
}

std::vector<BKTreeNode*> ContentViewController::nodesWithExpandableNotes(const QSet<BKTreeNode*>& nodes,
                                                                         bool approximate) const
{
    std::vector<BKTreeNode*> result;
    for (BKTreeNode* node : nodes) {
        if (nodeHasExpandableNote(node)) {
            result.push_back(node);
            // Menu validation needs to tell none, one and several apart, so two hits settle the
            // title. The commands pass false and get every node. The set has no defined order, so
            // the result is not in row order.
            if (approximate && result.size() >= 2)
                break;
        }
    }
    return result;
}

std::vector<BKTreeNode*> ContentViewController::nodesWithCollapsibleNotes(const QSet<BKTreeNode*>& nodes,
                                                                          bool approximate) const
{
    std::vector<BKTreeNode*> result;
    for (BKTreeNode* node : nodes) {
        if (nodeHasCollapsibleNote(node)) {
            result.push_back(node);
            if (approximate && result.size() >= 2)
                break;
        }
    }
    return result;
}

void ContentViewController::scanForNotesOnChildrenOfNode(BKTreeNode* node, bool& expandable, bool& collapsible) const
{
    if (!node)
        return;
    // An expandable note decides the outcome for both callers, so the first one ends the whole
    // walk, and collapsible may then be incomplete. It can be relied on only when expandable is
    // still false. Callers check the outline first, as it is used here without a test.
    for (BKTreeNode* child : node->childNodes()) {
        if (nodeHasExpandableNote(child)) {
            expandable = true;
            return;
        }
        if (outlineViewController_->canNodeNoteExpandAndCollapse(child) && outlineViewController_->isNodeNoteExpanded(child))
            collapsible = true;
        scanForNotesOnChildrenOfNode(child, expandable, collapsible);
        if (expandable)
            return;
    }
}

void ContentViewController::recursivelySetNodeNoteExpansionForChildrenOfNode(BKTreeNode* node, bool expand)
{
    if (!node)
        return;
    // The children may change while notes open (heights, not rows), so walk a copy.
    const std::vector<BKTreeNode*> children = node->childNodes();
    for (BKTreeNode* child : children) {
        if (expand) {
            // Expanding passes over nodes whose note is missing, already open or not allowed to
            // open, yet still goes on to their children.
            if (nodeHasExpandableNote(child))
                outlineViewController_->setNodeNoteExpanded(child, true, true);
        } else if (!outlineViewController_->isNodeNoteAutoExpanded(child)) {
            // Notes the outline opened automatically stay open when notes are hidden; only the
            // others are closed.
            outlineViewController_->setNodeNoteExpanded(child, false, true);
        }
        recursivelySetNodeNoteExpansionForChildrenOfNode(child, expand);
    }
}

bool ContentViewController::validateNotesAction(const QString& action, platform::MenuItem* item)
{
    // Validation also sets the item's title, and does so in most refusals too, so a disabled
    // command still reads sensibly. The item may be null when only the answer is wanted.
    if (!outlineViewController_ || !treeController_)
        return false;
    auto setTitle = [item](const QString& title) {
        if (item)
            item->setTitle(title);
    };
    if (action == ToggleNoteAction) {
        // While changes are queued the selection may name nodes about to change, so the command is
        // refused and the title left as it was.
        if (treeController_->isQueuingChanges())
            return false;
        const QSet<BKTreeNode*> selected = outlineViewController_->selectedNodes();
        // Showing takes precedence over hiding, as in toggleNote. With three rows selected, one
        // note closed and two open, the item reads "Show Note", and choosing it opens that one
        // note.
        const auto expandable = nodesWithExpandableNotes(selected, true);
        if (!expandable.empty()) {
            setTitle(expandable.size() == 1 ? Tr::tr("Show Note") : Tr::tr("Show Notes"));
            return true;
        }
        const auto collapsible = nodesWithCollapsibleNotes(selected, true);
        if (!collapsible.empty()) {
            setTitle(collapsible.size() == 1 ? Tr::tr("Hide Note") : Tr::tr("Hide Notes"));
            return true;
        }
        setTitle(Tr::tr("Show Note"));
        return false;
    }
    if (action == ToggleEditingNoteAction) {
        if (treeController_->selectedNodeCount() != 1) {
            setTitle(Tr::tr("Edit Note"));
            return false;
        }
        BKTreeNode* node = treeController_->firstSelectedNode();
        setTitle(outlineViewController_->isEditingNoteForNode(node) ? Tr::tr("Edit Title") : Tr::tr("Edit Note"));
        platform::KeyValueObservable* object = node ? node->transitivelyRepresentedObject() : nullptr;
        // The object needs no note yet: editing can begin on an empty one. A null object fails
        // both casts, so the deletion test sees real objects only.
        return (dynamic_cast<VLMTask*>(object) || dynamic_cast<VLMProjectInfo*>(object))
               && !TableCellView::isDeletedOrInvalidatedObject(object);
    }
    // toggleAllNotes:
    bool expandable = false;
    bool collapsible = false;
    scanForNotesOnChildrenOfNode(treeController_->rootNode(), expandable, collapsible);
    // One closed note anywhere makes this "Show All Notes". With nothing to open and nothing to
    // close the title is the same, but the answer is false and the item is disabled.
    if (expandable || !collapsible) {
        setTitle(Tr::tr("Show All Notes"));
        // toggleAllNotes reads this tag from its sender, so the command does what the title
        // promised without scanning the tree again.
        if (item)
            item->setTag(ContentViewControllerShowAllNotesTag);
        return expandable;
    }
    setTitle(Tr::tr("Hide All Notes"));
    if (item)
        item->setTag(ContentViewControllerHideAllNotesTag);
    return true;
}

bool ContentViewController::validateMenuItem(platform::MenuItem* item)
{
    // The notes commands get a title along with their answer; other items go to the superclass.
    if (item && isNotesAction(item->action()))
        return validateNotesAction(item->action(), item);
    return platform::ViewController::validateMenuItem(item);
}

bool ContentViewController::validateUserInterfaceItem(platform::UserInterfaceItem* item)
{
    // No title is set on this path. For the single note command a note that can be opened has to
    // be selected; the other two are offered at all times and beep if they find nothing to do.
    if (item && item->action() == ToggleNoteAction)
        return outlineViewController_ && !nodesWithExpandableNotes(outlineViewController_->selectedNodes(), true).empty();
    if (item && isNotesAction(item->action()))
        return true;
    return platform::ViewController::validateUserInterfaceItem(item);
}

void ContentViewController::toggleNote(QObject*)
{
    if (!outlineViewController_) {
        platform::Application::beep();
        return;
    }
    const QSet<BKTreeNode*> selected = outlineViewController_->selectedNodes();
    // The whole list is needed here, unlike in validation, because each node in it is changed.
    // Open notes are collected only if none of the selected ones can be expanded.
    std::vector<BKTreeNode*> nodes = nodesWithExpandableNotes(selected, false);
    const bool expand = !nodes.empty();
    if (!expand)
        nodes = nodesWithCollapsibleNotes(selected, false);
    if (nodes.empty()) {
        platform::Application::beep();
        return;
    }
    // One note is toggled through the outline's own toggle; several are set explicitly to the same
    // state, so they end up alike.
    if (nodes.size() == 1) {
        outlineViewController_->toggleNodeNote(nodes.front(), false, true);
    } else {
        for (BKTreeNode* node : nodes)
            outlineViewController_->setNodeNoteExpanded(node, expand, true);
    }
    // Opening or closing notes changes row heights, which can push the selection out of view.
    outlineViewController_->scrollSelectedNodesToVisible();
}

void ContentViewController::toggleAllNotes(QObject* sender)
{
    if (!outlineViewController_ || !treeController_) {
        platform::Application::beep();
        return;
    }
    // A sender that is not a user interface item, such as a null one, leaves the tag at 0.
    int tag = 0;
    if (auto* item = dynamic_cast<platform::UserInterfaceItem*>(sender))
        tag = item->tag();
    bool expand;
    if (tag == ContentViewControllerShowAllNotesTag) {
        expand = true;
    } else if (tag == ContentViewControllerHideAllNotesTag) {
        expand = false;
    } else {
        // Without a direction from the tag, the tree is scanned as in validation: one note that
        // can be opened means open all, otherwise the open ones are closed.
        bool expandable = false;
        bool collapsible = false;
        scanForNotesOnChildrenOfNode(treeController_->rootNode(), expandable, collapsible);
        if (!expandable && !collapsible) {
            platform::Application::beep();
            return;
        }
        expand = expandable;
    }
    recursivelySetNodeNoteExpansionForChildrenOfNode(treeController_->rootNode(), expand);
}

void ContentViewController::toggleEditingNote(QObject*)
{
    // The editor works on one row, so an empty or multiple selection is refused, matching what
    // validation answers.
    if (!outlineViewController_ || !treeController_ || treeController_->selectedNodeCount() != 1) {
        platform::Application::beep();
        return;
    }
    BKTreeNode* node = treeController_->firstSelectedNode();
    // If the note is being edited, the command moves editing to the name; otherwise it moves into
    // the note.
    if (outlineViewController_->isEditingNoteForNode(node)) {
        outlineViewController_->editNode(node, VLIEditingViewChooser::editingViewChooserWithFieldKey(VLMNamedObjectName),
                                         {});
    } else {
        // The note has to be open before it can be edited. One that the outline already expands
        // automatically is left alone, so it does not become explicitly expanded as well.
        if (!(outlineViewController_->supportsAutoExpandingNotesInRows() && outlineViewController_->isNodeNoteAutoExpanded(node)))
            outlineViewController_->setNodeNoteExpanded(node, true, true);
        outlineViewController_->editNoteForNode(node);
    }
    outlineViewController_->scrollSelectedNodesToVisible();
    // Done after the selection is scrolled, so the field being edited has the last say when the
    // row is taller than the visible area.
    outlineViewController_->scrollEditingFieldToVisible();
}

// ---- restorable state ----

void ContentViewController::prepareDefaultState()
{
    // Called for its effect: it loads the view, and with it the outline controller used below.
    view();
    // An existing tree is kept with its state, and only a newly made one gets its defaults.
    // newTreeController may answer null, which the rest tolerates.
    if (!treeController_) {
        setTreeController(newTreeController());
        if (treeController_)
            treeController_->prepareDefaultState();
    }
    if (outlineViewController_) {
        // The outline is given the tree before it prepares its defaults, because those concern the
        // rows of that tree. This is also how the first tree reaches the outline.
        outlineViewController_->setTreeController(treeController_.get());
        outlineViewController_->prepareDefaultState();
    }
}

void ContentViewController::restorePersistentState()
{
    // The tree goes first here and in restoreWindowState, so the outline restores its rows against
    // a tree that is already in its restored state.
    if (treeController_)
        treeController_->restorePersistentState();
    if (outlineViewController_)
        outlineViewController_->restorePersistentState();
}

void ContentViewController::restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason)
{
    if (treeController_)
        treeController_->restoreWindowState(state, reason);
    if (outlineViewController_)
        outlineViewController_->restoreWindowState(state, reason);
}

QVariantMap ContentViewController::restorableWindowState(VLMRestorableStateRequestReason reason)
{
    QVariantMap state;
    if (outlineViewController_)
        state = outlineViewController_->restorableWindowState(reason);
    if (treeController_) {
        const QVariantMap tree = treeController_->restorableWindowState(reason);
        // Both parts share one flat map, and on a common key the tree's value replaces the
        // outline's. bindContentToAssociatedSidebarTabViewController compares this merged map with
        // the saved state to decide whether a restore is needed.
        for (auto it = tree.begin(); it != tree.end(); ++it)
            state.insert(it.key(), it.value());
    }
    return state;
}

QStringList ContentViewController::keyPathsAffectingRestorableWindowState() const
{
    QStringList paths;
    // Each path is prefixed with a key that valueForKey answers, so an observer can follow it from
    // the pane. Only parts that exist now are listed, so the result differs before and after the
    // tree is made.
    if (outlineViewController_) {
        for (const QString& path : outlineViewController_->keyPathsAffectingRestorableWindowState())
            paths << ContentViewControllerOutlineViewControllerKey + QLatin1Char('.') + path;
    }
    if (treeController_) {
        for (const QString& path : treeController_->keyPathsAffectingRestorableWindowState())
            paths << ContentViewControllerTreeControllerBinding + QLatin1Char('.') + path;
    }
    return paths;
}

// ---- editing-context reset ----

void ContentViewController::editingContextWillReset()
{
    // The association is dropped before the context's objects go, while the sidebar is kept for
    // binding again afterwards.
    unbindContentFromAssociatedSidebarViewController();
}

void ContentViewController::editingContextDidReset()
{
    SidebarTabViewController* sidebar = associatedSidebarTabViewController_;
    VLMXMLDataStore* store = windowController_ ? windowController_->dataStore() : localDataStore_;
    // Binding again needs a store that is still connected. Otherwise the sidebar is forgotten, and
    // a later bind to the same one counts as a change and sets everything up anew.
    if (sidebar && store && store->isConnected()) {
        bindContentToSidebarTabViewController(sidebar);
    } else {
        setAssociatedSidebarTabViewController(nullptr);
    }
}

// ---- teardown ----

void ContentViewController::invalidate()
{
    if (invalidated_)
        return;
    // Set before the teardown, so a call that comes back here while parts are being released
    // returns at once.
    invalidated_ = true;
    willResetObservation_ = {};
    didResetObservation_ = {};
    objectsDidChangeObservation_ = {};
    filterIdentifierObservation_ = {};
    // The placeholder's widget may still be in the outline at this point, so its delegate is cut
    // first to keep it from asking a pane that is going away.
    if (ownedNoContentInfo_)
        ownedNoContentInfo_->setDelegate(nullptr);
    if (noContentInfo_ && noContentInfo_->delegate() == this)
        noContentInfo_->setDelegate(nullptr);
    noContentInfo_ = nullptr;
    if (outlineViewController_) {
        // The callback holds this pane, so it is removed before the outline is invalidated;
        // otherwise a placeholder could still be requested during teardown.
        outlineViewController_->setAddNoContentView({});
        outlineViewController_->invalidate();
    }
    // Passing null also drops both observations on the sidebar's tree.
    setAssociatedSidebarTabViewController(nullptr);
    if (contentAssociation_) {
        contentAssociation_->invalidate();
        contentAssociation_.reset();
    }
    // These watch the content tree, so they have to go before the tree is destroyed further down.
    searchStringObservation_ = {};
    completionFilterObservation_ = {};
    // The outline lets go of the tree before the tree goes.
    std::unique_ptr<VLIContentOutlineViewController> outline = std::move(outlineViewController_);
    // The member is already null while the outline is destroyed, so a call back into the pane
    // finds none and takes the null branch.
    outline.reset();
    // Released after the outline, which may hold the placeholder's widget until it goes.
    ownedNoContentInfo_.reset();
    if (treeController_) {
        willChangeValueForKey(ContentViewControllerTreeControllerBinding);
        // Observers hear of the change with the member already null, while the tree itself lives
        // until the reset below. They can let go of it without touching a destroyed object.
        std::unique_ptr<VLMTreeController> tree = std::move(treeController_);
        didChangeValueForKey(ContentViewControllerTreeControllerBinding);
        tree.reset();
    }
}

// ---- key-value coding ----

QVariant ContentViewController::valueForKey(const QString& key) const
{
    if (key == ContentViewControllerTreeControllerBinding)
        return platform::keyValueObjectVariant(treeController_.get());
    // The outline controller is handed out as its base class, so a reader of this key receives
    // that type.
    if (key == ContentViewControllerOutlineViewControllerKey)
        return platform::keyValueObjectVariant(static_cast<VLIOutlineViewController*>(outlineViewController_.get()));
    if (key == ContentViewControllerFilterIdentifierBinding)
        return filterIdentifier();
    if (key == ContentViewControllerSortIdentifierKey)
        return sortIdentifier();
    return platform::KeyValueObservable::valueForKey(key);
}

QStringList ContentViewController::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    // The sort identifier is derived from the tree's chosen sort. Because the path runs through
    // the tree controller key, observers hear of a new sort and of a replaced tree alike.
    if (key == ContentViewControllerSortIdentifierKey)
        return {ContentViewControllerTreeControllerBinding + QLatin1Char('.')
                + VLMContentTreeControllerSelectedSortDescriptionBinding};
    return platform::KeyValueObservable::keyPathsForValuesAffectingValueForKey(key);
}

} // namespace velloc
