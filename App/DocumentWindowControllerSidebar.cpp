// The document window controller's sidebar and content pane: the sidebar's
// tabs decide what the content pane shows; the window installs each tab's
// content pane when it becomes active.

#include "App/DocumentWindowController.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/ContentControllers/ContentWrapperViewController.h"
#include "App/ContentControllers/VLIContentOutlineViewController.h"
#include "App/DocumentSplitViewController.h"
#include "App/Perspectives/BuiltinPerspectiveClasses.h"
#include "App/PerspectiveBarViewController.h"
#include "App/SidebarViewController.h"
#include "App/Tabs/SidebarOutlineView.h"
#include "App/Tabs/SidebarTab.h"
#include "App/Tabs/SidebarTabViewController.h"
#include "App/Tabs/SidebarTableCellView.h"
#include "App/Tabs/Tree/ReviewSidebarTabViewController.h"
#include "App/Tabs/Tree/TreeSidebarTabViewController.h"
#include "App/Tr.h"
#include "TesselFoundation/VLPreference.h"
#include "PlatformUI/Popover.h" // before DocumentWindow.h, which keeps a QPointer to one
#include "App/DocumentWindow.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Trees/VLMTabTreeController.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>

namespace velloc {

// Builds the window's sidebar and content wrapper and keeps the content pane in step with the
// active sidebar tab. installSidebarAndContentPanes makes the wrapper first, then updateContent
// creates or tears down the sidebar as the editing context comes and goes. A tab change reaches
// sidebarTabDidBecomeActive: a null tab saves the state of the content being left and empties the
// wrapper, and a real tab binds its content to its stored state and installs it. The accessors
// read through sidebar_ and contentWrapper_ and give null when a link in that chain is missing.
// Both panes are owned here and deleted through PaneDeleter.
void DocumentWindowController::PaneDeleter::operator()(SidebarViewController* sidebar) const { delete sidebar; }

void DocumentWindowController::PaneDeleter::operator()(ContentWrapperViewController* wrapper) const { delete wrapper; }

void DocumentWindowController::registerPerspectiveClasses()
{
    // Every window shows the built-in perspectives with the application's classes.
    registerApplicationBuiltinPerspectiveClasses();
}

// Needs the split view, because both panes are placed in it. Without one it returns before making
// a wrapper.
void DocumentWindowController::installSidebarAndContentPanes()
{
    DocumentSplitViewController* split = splitViewController();
    if (!split)
        return;
    contentWrapper_.reset(new ContentWrapperViewController);
    QWidget* wrapper = contentWrapper_->view();
    wrapper->setObjectName(QStringLiteral("DocumentWindowContentPane"));
    // Refers to the view of contentWrapper_, so it has to be set again whenever the wrapper is
    // replaced.
    contentContainer_ = wrapper;
    split->contentWrapperViewController()->setContentView(wrapper);
    // Comes last because updateContent does nothing until contentWrapper_ exists.
    updateContent();
}

// Takes the sidebar apart but keeps contentWrapper_, empty, for the next sidebar. Calling it
// without a sidebar does nothing.
void DocumentWindowController::tearDownSidebar()
{
    if (!sidebar_)
        return;
    stopObservingKeyPathsAffectingRestorableState();
    // Emptying sidebar_ before invalidate() means that calls coming back here meanwhile find no
    // sidebar; sidebarTabDidChange, for example, returns at once. The local pointer deletes the
    // controller when the function ends, after its view has been taken out of the split view.
    std::unique_ptr<SidebarViewController, PaneDeleter> sidebar = std::move(sidebar_);
    sidebar->invalidate();
    if (contentWrapper_)
        contentWrapper_->removeContentViewController();
    // The view goes with the controller; the pane keeps an empty place.
    if (DocumentSplitViewController* split = isWindowLoaded() ? splitViewController() : nullptr)
        if (split->sidebarViewController()->contentView() == sidebar->view())
            split->sidebarViewController()->setContentView(nullptr);
}

// Brings the sidebar into line with editingContext_. A context without a sidebar makes one, and a
// sidebar without a context is torn down if it has a window controller. With both or neither
// present nothing changes, so repeated calls do no harm.
void DocumentWindowController::updateContent()
{
    if (!contentWrapper_)
        return;
    // The sidebar lives as long as the database it shows.
    if (sidebar_ && sidebar_->windowController() && !editingContext_)
        tearDownSidebar();
    if (editingContext_ && !sidebar_) {
        sidebar_.reset(new SidebarViewController);
        sidebar_->setWindowController(this);
        // The window controller and delegate are set before the view is placed and a tab chosen,
        // so both are in place when the first tab becomes active.
        sidebar_->setDelegate(this);
        if (DocumentSplitViewController* split = splitViewController())
            split->sidebarViewController()->setContentView(sidebar_->view());
        // The window's state chooses the tab; until then the one it had.
        if (postLoadActionsPerformed_ && !sidebar_->activeTab()) {
            // A copy, since sidebarTabDidBecomeActive assigns activePerspectiveIdentifier_ and the
            // switch must not see its argument change. If it is empty, the Inbox is chosen.
            const QString identifier = activePerspectiveIdentifier_;
            sidebar_->switchToTabWithIdentifier(identifier.isEmpty() ? VLMSidebarTabIdentifierInbox : identifier,
                                                VLMSidebarTabIdentifierInbox);
        }
    }
}



VLIOutlineViewController* DocumentWindowController::centerOutlineViewController() const
{
    ContentViewController* content = centerContentViewController();
    return content ? content->outlineViewController() : nullptr;
}

// Picks the outline that commands should act on by where the keyboard is. The sidebar's outline
// wins only when the focus is inside the active tab's tree. No focus, another kind of tab or a
// tree without an outline all fall through to the center pane.
VLIOutlineViewController* DocumentWindowController::activeOutlineViewController() const
{
    QWidget* focus = QApplication::focusWidget();
    SidebarViewController* sidebar = sidebarViewController();
    SidebarTab* tab = sidebar ? sidebar->activeTab() : nullptr;
    auto* tree = tab ? dynamic_cast<TreeSidebarTabViewController*>(tab->viewController()) : nullptr;
    // isAncestorOf is false for the widget itself, so the tree's own view is compared separately.
    // isViewLoaded comes first so that view() is asked only of a loaded controller.
    if (focus && tree && tree->isViewLoaded() && (tree->view() == focus || tree->view()->isAncestorOf(focus)))
        if (VLIOutlineViewController* outline = tree->outlineViewController())
            return outline;
    return centerOutlineViewController();
}

// A null or deleted tag returns before the perspective is switched, so a stale tag leaves the
// window where it was. The switch must come before the selection, because the outline asked for
// below is the active tab's.
void DocumentWindowController::revealTagInTags(VLMContext* tag)
{
    if (!tag || tag->hasBeenDeletedOrInvalidated() || !switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierTags))
        return;
    recordNavigation();
    if (VLIOutlineViewController* sidebar = sidebarActiveTabOutlineViewController())
        if (VLMTreeController* tree = sidebar->treeController())
            tree->selectAndRevealItems({tag});
}

// Gives null while the content's view is not loaded, so asking does not cause it to be loaded.
QWidget* DocumentWindowController::centerContentView() const
{
    ContentViewController* content = centerContentViewController();
    return content && content->isViewLoaded() ? content->view() : nullptr;
}


SidebarViewController* DocumentWindowController::sidebarViewController() const { return sidebar_.get(); }

ContentViewController* DocumentWindowController::centerContentViewController() const
{
    return contentWrapper_ ? contentWrapper_->contentViewController() : nullptr;
}

VLMTabTreeController* DocumentWindowController::sidebarActiveTabTreeController() const
{
    // Only a sidebar that shows its tree counts (the Inbox's tree is not shown).
    SidebarTab* tab = sidebar_ ? sidebar_->activeTab() : nullptr;
    // dynamic_cast passes null through, so no sidebar, no active tab and a tab of another kind all
    // end in the same null result. sidebarActiveTabOutlineViewController has no such filter and
    // asks the controller of whichever tab is active.
    auto* controller = dynamic_cast<OutlineTreeSidebarTabViewController*>(tab ? tab->viewController() : nullptr);
    return controller ? controller->treeController() : nullptr;
}

VLIOutlineViewController* DocumentWindowController::sidebarActiveTabOutlineViewController() const
{
    SidebarTab* tab = sidebar_ ? sidebar_->activeTab() : nullptr;
    SidebarTabViewController* controller = tab ? tab->viewController() : nullptr;
    return controller ? controller->outlineViewController() : nullptr;
}

void DocumentWindowController::sidebarTabDidBecomeActive(SidebarTab* tab)
{
    // Observation is off while the content is exchanged and comes back at the end, when the new
    // content is in place. The null path returns with it still off, until a tab becomes active.
    stopObservingKeyPathsAffectingRestorableState();
    if (!tab) {
        // The perspective being left keeps its content state for when it comes back.
        if (ContentViewController* content = centerContentViewController(); content && !activePerspectiveIdentifier_.isEmpty())
            if (!isRestoringWindowState()) {
                suppressContentStateRestore_ = true;
                // activePerspectiveIdentifier_ still names the tab being left, as it changes only
                // when a real tab arrives. Going from Inbox to Tags, the null call stores the
                // state under Inbox, and the next call sets the identifier to Tags.
                setContentStateForIdentifier(content->restorableWindowState(VLMRestorableStateRequestReasonWindowState),
                                             activePerspectiveIdentifier_);
                suppressContentStateRestore_ = false;
            }
        // Removed only after its state has been read, since centerContentViewController finds the
        // content through the wrapper.
        if (contentWrapper_)
            contentWrapper_->removeContentViewController();
        return;
    }

    const QString identifier = tab->identifier();
    // Observers are told only of a real change. The announcement comes before the assignment, so
    // they can still read the old identifier.
    if (identifier != activePerspectiveIdentifier_) {
        willChangeValueForKey(DocumentWindowControllerActivePerspectiveIdentifierKey);
        activePerspectiveIdentifier_ = identifier;
        didChangeValueForKey(DocumentWindowControllerActivePerspectiveIdentifierKey);
    }
    if (DocumentSplitViewController* split = isWindowLoaded() ? splitViewController() : nullptr) {
        split->setActiveTabHasSidebarContent(tab->hasSidebarContent());
        split->sidebarTabDidBecomeActive(identifier);
    }

    ContentViewController* content = tab->contentViewControllerForWindowController(this);
    if (content) {
        content->becomeCurrentContentViewController();
        // The content gets its sidebar controller and stored state before the wrapper installs it,
        // so it enters the pane already bound.
        content->bindContentToAssociatedSidebarTabViewController(tab->viewController(), contentStateForTabIdentifier(identifier));
        if (contentWrapper_)
            contentWrapper_->installContentViewController(content);
    }
    if (isWindowLoaded() && content && content->outlineView()) {
        platform::Window* window = this->window();
        window->setInitialFirstResponder(content->outlineView());
        SidebarTabViewController* sidebarController = tab->viewController();
        // Null when the tab has no sidebar content, even if it has a controller. The tab order and
        // the choice of focus below both depend on this.
        QWidget* sidebarFocus = sidebarController && tab->hasSidebarContent() ? sidebarController->initialFirstResponder() : nullptr;
        // Tab goes from the sidebar to the content and Back-Tab back, whatever
        // order the panes' widgets were made in. The sidebar's view joins the
        // window after this, so the order is set once both are in it.
        if (sidebarFocus) {
            // Queued with the window as context, so Qt drops the call if the window goes first.
            // The widgets are held by QPointer because either may be deleted before the event loop
            // gets here.
            QMetaObject::invokeMethod(
                window,
                [window = QPointer<platform::Window>(window), from = QPointer<QWidget>(sidebarFocus),
                 to = QPointer<QWidget>(content->outlineView())] {
                    // QWidget::setTabOrder needs both widgets in the same window, and by now
                    // either may have left it.
                    if (window && from && to && from->window() == window && to->window() == window)
                        QWidget::setTabOrder(from, to);
                },
                Qt::QueuedConnection);
        }
        // The keyboard goes where the work is: the sidebar when the content
        // has nothing selected and the sidebar has something to choose from.
        if (window->isVisible() && !isRestoringWindowState()) {
            // A missing tree counts as no selection. With 0 nodes selected the sidebar gets the
            // keyboard if it has a widget for it; with 3 selected, or without such a widget, the
            // content gets it.
            BKTreeController* tree = content->outlineViewController() ? content->outlineViewController()->treeController() : nullptr;
            const bool contentHasSelection = tree && tree->selectedNodeCount() > 0;
            if (!contentHasSelection && sidebarFocus)
                window->makeFirstResponder(sidebarFocus);
            else
                window->makeFirstResponder(static_cast<QWidget*>(content->outlineView()));
        }
    }
    startObservingKeyPathsAffectingRestorableState();
    viewStateDidChange();
    needsWindowTitleUpdate();
}

// Brings the perspective bar, the sidebar's visibility and the keyboard focus into line with the
// active tab, then records the place. Without an active tab nothing is recorded.
void DocumentWindowController::sidebarTabDidChange()
{
    SidebarTab* tab = sidebar_ ? sidebar_->activeTab() : nullptr;
    if (!tab)
        return;
    if (DocumentSplitViewController* split = isWindowLoaded() ? splitViewController() : nullptr) {
        if (PerspectiveBarViewController* bar = split->perspectiveBarViewController())
            bar->setActivePerspectiveIdentifier(tab->identifier());
        // During restoration the bar is still updated, but the perspective's own sidebar
        // visibility is not applied.
        if (!isRestoringWindowState())
            split->updateSidebarVisibilityForPerspective(tab->identifier());
    }
    // The keyboard stays in the window's panes: when it is in neither the
    // sidebar nor the content, the content takes it.
    if (isWindowLoaded() && window()->isVisible()) {
        platform::Window* window = this->window();
        SidebarTabViewController* sidebarController = tab->viewController();
        const bool inSidebar = sidebarController && sidebarController->isViewLoaded()
            && window->isOrContainsFirstResponder(sidebarController->view());
        if (!inSidebar)
            if (ContentViewController* content = centerContentViewController())
                content->makeCenterPaneFirstResponderIfNecessary();
    }
    recordNavigation();
}

// ---- the tab trees' owner ----

void DocumentWindowController::reviewTabTreeControllerDidSelectProjectForReview(VLMReviewTabTreeController*)
{
    SidebarTab* tab = sidebar_ ? sidebar_->activeTab() : nullptr;
    if (auto* review = dynamic_cast<ReviewSidebarTabViewController*>(tab ? tab->viewController() : nullptr))
        review->scrollSelectionToVisible();
}

// Reads the preference at each call, so a changed setting counts from the next question on. The
// answer is the same whichever tree asks.
bool DocumentWindowController::tagsTabTreeControllerShouldUpdateCounters(VLMTagsTabTreeController*)
{
    return SidebarTableCellView::sidebarCountersPreference()->boolValue();
}

} // namespace velloc
