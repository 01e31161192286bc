/*
 * Keeps one sidebar perspective's controllers alive across tab switches and decides when they must
 * be rebuilt. Activation first drops controllers whose perspective content state has changed, then
 * wakes the kept sidebar controller or makes one through the registered or built-in factories. The
 * content pane is made later, on request, and is tied to the sidebar controller's tree. Window
 * state moves between a live sidebar controller and a cache, with a marker map standing for an
 * empty cache. Mode changes of a custom perspective are gathered into one deferred reload, and
 * invalidation takes everything down in a fixed order.
 */
#include "App/Tabs/SidebarTab.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/ContentControllers/ContentViewControllers.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/DocumentWindowController.h"
#include "App/Perspectives/BuiltinPerspectives.h"
#include "App/Perspectives/PerspectiveController.h"
#include "App/Tabs/SidebarTabViewController.h"
#include "Platform/RunLoop.h"
#include "TesselBase/TBAssertions.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMCustomPerspective.h"
#include "VellocModel/Perspectives/VLMLivePerspectiveFetch.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"

namespace velloc {

namespace {

// The preference the sidebar cells' counters follow.
const QString sidebarCountersKey = QStringLiteral("EnableSidebarCounters");

// The function-local static is constructed on first use, so a caller running during static
// initialisation still finds a valid, empty factory. The reference lets
// setCustomPerspectiveClasses assign through it.
SidebarTab::CustomSidebarTabViewControllerFactory& customSidebarFactory()
{
    static SidebarTab::CustomSidebarTabViewControllerFactory factory;
    return factory;
}

SidebarTab::CustomContentViewControllerFactory& customContentFactory()
{
    static SidebarTab::CustomContentViewControllerFactory factory;
    return factory;
}

// A null or non-custom perspective fails the cast and gives null, so callers need no check of
// their own.
VLMPerspective* perspectiveObjectOf(VLMPerspectiveProtocol* perspective)
{
    auto* custom = dynamic_cast<VLMCustomPerspective*>(perspective);
    return custom ? custom->perspective() : nullptr;
}

// None and an invalid (null) value count alike: no state.
bool hasContentState(const QVariant& state)
{
    return state.isValid() && !state.isNull();
}


} // namespace

// The marker is recognised by map equality, not by address, so copies of it count as the marker
// too. An ordinary empty map differs from it and therefore counts as cached state.
const QVariantMap& SidebarTab::notCachingRestorableStateMarker()
{
    static const QVariantMap marker{{QStringLiteral("not caching restorable state"), QString()}};
    return marker;
}

QVariant SidebarTab::restorableContentStateOfPerspective(VLMPerspectiveProtocol* perspective)
{
    if (VLMPerspective* object = perspectiveObjectOf(perspective))
        return object->restorableContentState();
    return {};
}

void SidebarTab::setCustomPerspectiveClasses(CustomSidebarTabViewControllerFactory sidebar,
                                             CustomContentViewControllerFactory content)
{
    customSidebarFactory() = std::move(sidebar);
    customContentFactory() = std::move(content);
}

// One registered factory is enough for true; the code that uses a factory still tests that
// particular one.
bool SidebarTab::hasCustomPerspectiveClasses() { return customSidebarFactory() || customContentFactory(); }

// Each step towards the wrapper tolerates null, so an owner without a window or editing context
// simply yields no wrapper. A built-in identifier then still gets a tab through the shared
// controller, while a custom one gets none.
std::unique_ptr<SidebarTab> SidebarTab::newSidebarTabForIdentifier(const QString& identifier, SidebarTabOwner* owner)
{
    if (identifier.isEmpty())
        return nullptr;
    DocumentWindowController* windowController = owner ? owner->windowController() : nullptr;
    VLMEditingContext* context = windowController ? windowController->editingContext() : nullptr;
    VLMPerspectiveWrapper* wrapper = context ? VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(context) : nullptr;

    if (VLMBuiltinPerspective::isBuiltInPerspectiveIdentifier(identifier)) {
        // The window's own database first: a window of another database
        // shows that database's built-in perspectives.
        VLMPerspectiveProtocol* perspective = wrapper ? wrapper->perspectiveForKey(identifier) : nullptr;
        if (!perspective)
            perspective = PerspectiveController::sharedPerspectiveController()->perspectiveForIdentifier(identifier);
        auto tab = std::make_unique<SidebarTab>(owner);
        // The perspective may still be null here if both lookups failed. The tab is returned
        // anyway, because built-in controllers are chosen by identifier.
        tab->setPerspectiveSettings(perspective);
        tab->setIdentifier(identifier);
        return tab;
    }

    VLMPerspectiveProtocol* perspective = wrapper ? wrapper->perspectiveForKey(identifier) : nullptr;
    // A key can resolve to a perspective that is not custom; it is refused, since this path serves
    // custom perspectives only.
    if (!perspective || !perspective->isCustom())
        return nullptr;
    auto tab = std::make_unique<SidebarTab>(owner);
    tab->setPerspectiveSettings(perspective);
    tab->setIdentifier(identifier);
    return tab;
}

// The cache starts as the marker, so the first sidebar controller is left with its default and
// persistent state unless restoreWindowState supplies something earlier.
SidebarTab::SidebarTab(SidebarTabOwner* owner)
    : owner_(owner), cachedRestorableState_(notCachingRestorableStateMarker())
{
    // The callback holds only a weak pointer, which expires when alive_ is destroyed with the tab.
    // It must be tested before any member is touched through this.
    std::weak_ptr<bool> alive = alive_;
    countersObservation_ = VLPreference::addObserverForPreference(VLPreference::preferenceForKey(sidebarCountersKey, true),
                                                                  [this, alive](auto&&...) {
                                                                      if (alive.expired())
                                                                          return;
                                                                      if (viewController_)
                                                                          viewController_->updateAllCounters();
                                                                  });
}

SidebarTab::~SidebarTab()
{
    // Runs while all members still exist, because dropping the controllers reads several of them
    // and notifies observers.
    invalidate();
    *alive_ = false;
}

QString SidebarTab::title() const
{
    return perspective_ ? perspective_->name() : QString();
}

// Only the pointer is swapped, and the tab does not own the perspective. Controllers already made
// stay until validateCachedViewControllers finds a different content state.
void SidebarTab::setPerspectiveSettings(VLMPerspectiveProtocol* perspective)
{
    if (perspective_ == perspective)
        return;
    perspective_ = perspective;
}

bool SidebarTab::isCustom() const
{
    return perspective_ && perspective_->isCustom();
}

// The answer is computed from the settings on each call, so it can differ from
// viewControllerMadeForTagMode_, the mode the current controller was built for. That difference is
// what triggers a reload.
bool SidebarTab::isInTagMode() const
{
    auto* custom = isCustom() ? dynamic_cast<VLMCustomPerspective*>(perspective_) : nullptr;
    return custom && custom->customSettings().inTagMode();
}

SidebarViewController* SidebarTab::owner() const
{
    return owner_ ? owner_->sidebarViewController() : nullptr;
}

bool SidebarTab::hasSidebarContent() const
{
    return viewController_ && viewController_->hasSidebarContent();
}

// ---- activation ----

std::unique_ptr<SidebarTabViewController> SidebarTab::makeSidebarTabViewController(VLMXMLDataStore* store)
{
    if (!store)
        return nullptr;
    std::unique_ptr<SidebarTabViewController> controller;
    if (isCustom()) {
        // Read once, so the mode passed to the factory and the mode recorded for later comparison
        // cannot disagree.
        const bool tagMode = isInTagMode();
        if (customSidebarFactory())
            controller = customSidebarFactory()(this, store, tagMode);
        else
            TB_NOTREACHED(QStringLiteral("No sidebar tab classes registered for custom perspectives"));
        viewControllerMadeForTagMode_ = tagMode;
    } else if (SidebarTabViewControllerFactory factory = sidebarViewControllerClassForBuiltinIdentifier(identifier_)) {
        controller = factory(this, store);
    }
    // An unusable controller is destroyed here and the tab stays without one; the next activation
    // tries again.
    if (controller && !controller->isUsable())
        controller.reset();
    return controller;
}

void SidebarTab::becomeActiveWithOwner(SidebarTabOwner* owner)
{
    if (invalidated_)
        return;
    // A null owner keeps the previous one, so a tab can be reactivated without naming its owner
    // again.
    if (owner)
        owner_ = owner;
    DocumentWindowController* windowController = owner_ ? owner_->windowController() : nullptr;
    VLMXMLDataStore* store = windowController ? windowController->dataStore() : nullptr;
    active_ = true;

    // Must come before the test below: it may drop the controller, and then a new one is made
    // instead of a stale one being woken.
    validateCachedViewControllers();

    if (viewController_) {
        viewController_->becomeActiveViewController();
        // The controller's own state is read and handed straight back, with the reactivation
        // reason telling it that this is a wake-up and not a window restore.
        const QVariantMap state = viewController_->restorableWindowState(VLMRestorableStateRequestReasonReactivation);
        viewController_->restoreWindowState(state, VLMRestorableStateRequestReasonReactivation);
    } else {
        // Without a data store this passes null, so the tab is active but has no sidebar
        // controller.
        setViewController(makeSidebarTabViewController(store));
    }

    if (isCustom() && perspective_) {
        // The model decides tag mode from the settings (the sidebar filter),
        // so every change of them is checked; a reload happens only when the
        // sidebar class no longer fits.
        stopObservingMode();
        std::weak_ptr<bool> alive = alive_;
        modeObservation_ = perspective_->addObserver(VLMPerspectiveProtocolSettingsKey, platform::KeyValueObservingOptionNew,
                                                     [this, alive](const platform::KeyValueChange& change) {
                                                         if (!alive.expired() && !change.isPrior)
                                                             modeDidChange();
                                                     });
    }
}

// Controllers are kept for the next activation; only the mode observation ends.
void SidebarTab::resignActive()
{
    stopObservingMode();
    active_ = false;
    if (viewController_)
        viewController_->resignActiveViewController();
}

void SidebarTab::stopObservingMode()
{
    modeObservation_ = {};
}

void SidebarTab::performCleanup()
{
    if (viewController_)
        viewController_->performCleanup();
    if (contentViewController_)
        contentViewController_->performCleanup();
}

// Several changes before the next display cost one reload: the first sets needsReload_ and
// schedules the block, and later ones return at once while the flag is set.
void SidebarTab::modeDidChange()
{
    if (needsReload_)
        return;
    if (restoringStateDuringUndoOrRedo_)
        return;
    needsReload_ = true;
    std::weak_ptr<bool> alive = alive_;
    platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([this, alive] {
        // The block can run after the tab is gone or invalidated. Expiry is tested first because
        // needsReload_ is itself a member; invalidate clears that flag to cancel the reload.
        if (alive.expired() || !needsReload_)
            return;
        // Cleared before the reload, so a mode change that arrives during it can schedule another
        // one.
        needsReload_ = false;
        reloadInResponseToModeChangeIfNecessary();
    });
}

// With no controller there is nothing to misfit, and built-in tabs have no mode, so both count as
// fitting.
bool SidebarTab::viewControllerFitsCurrentMode() const
{
    if (!viewController_ || !isCustom())
        return true;
    return viewControllerMadeForTagMode_ == isInTagMode();
}

void SidebarTab::reloadInResponseToModeChangeIfNecessary()
{
    if (invalidated_ || viewControllerFitsCurrentMode())
        return;
    // Passing null caches the window state, which the controller for the new mode receives when
    // the owner's reload activates the tab again.
    setViewController(nullptr);
    // The content pane follows the mode too (actions or projects).
    dropContentViewController();
    if (owner_)
        owner_->reloadViewsForActiveTab();
}

// ---- controllers ----

void SidebarTab::validateCachedViewControllers()
{
    // Invalid and null values both mean no state, so moving between them is not a change. For
    // example, none to A and A to B drop the controllers, while A to A and invalid to null keep
    // them.
    const QVariant current = restorableContentStateOfPerspective(perspective_);
    const QVariant& seen = viewControllerPerspectiveRestorableContentState_;
    const bool different = (hasContentState(current) || hasContentState(seen)) && current != seen;
    if (different) {
        setViewController(nullptr);
        dropContentViewController();
    }
    // Recorded even when nothing was dropped, so the next check compares against the latest state.
    viewControllerPerspectiveRestorableContentState_ = current;
}

void SidebarTab::dropContentViewController()
{
    if (!contentViewController_)
        return;
    // The tree is detached only if it still points at this pane; a different pane stored there is
    // left alone.
    if (viewController_)
        if (VLMTabTreeController* tree = viewController_->treeController();
            tree && velloc::contentViewController(tree) == contentViewController_.get())
            velloc::prepareContentViewController(tree, nullptr);
    // Moved out before invalidation, so code that calls back into the tab meanwhile sees no
    // content controller and cannot invalidate it twice.
    std::unique_ptr<ContentViewController> content = std::move(contentViewController_);
    content->invalidate();
}

void SidebarTab::setViewController(std::unique_ptr<SidebarTabViewController> controller)
{
    // State is captured only when the controller is dropped for null. Replacing one controller
    // directly with another does not carry the old one's state across.
    if (!controller && viewController_)
        cachedRestorableState_ = viewController_->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    // Before anyone hears of it: observers of its tree make the tree at once,
    // and the tree takes the window as its owner then.
    if (controller)
        controller->setSidebarViewController(owner());
    willChangeValueForKey(SidebarTabViewControllerBinding);
    if (viewController_) {
        // The member is already null while the old controller shuts down, so nothing reaches a
        // half-invalidated controller through the tab.
        std::unique_ptr<SidebarTabViewController> old = std::move(viewController_);
        old->invalidate();
    }
    viewController_ = std::move(controller);
    didChangeValueForKey(SidebarTabViewControllerBinding);
    if (!viewController_)
        return;

    SidebarTabViewController* stored = viewController_.get();
    // The order sets precedence: the view exists first, then defaults, then persistent state, and
    // cached window state last so that it overrides the others. The batch covers the outline
    // updates of all these steps.
    VLIOutlineViewController::performBatchUpdatesForAllControllers([&] {
        stored->view();
        stored->prepareDefaultState();
        stored->restorePersistentState();
        if (isCachingRestorableState())
            stored->restoreWindowState(cachedRestorableState_, VLMRestorableStateRequestReasonWindowState);
    });
    // The cache is cleared only if this controller is still the stored one. Had it been dropped
    // during the batch, the cache would hold the state captured at that moment, which must
    // survive.
    if (viewController_.get() == stored)
        cachedRestorableState_ = notCachingRestorableStateMarker();
}

ContentViewController* SidebarTab::contentViewControllerForWindowController(DocumentWindowController* windowController)
{
    if (invalidated_)
        return nullptr;
    // Repeated here because the perspective's content state may have changed since activation, and
    // a cached pane would then be out of date.
    validateCachedViewControllers();
    if (!contentViewController_) {
        SidebarTabViewController* sidebar = viewController_.get();
        std::unique_ptr<ContentViewController> content;
        if (isCustom()) {
            if (customContentFactory())
                content = customContentFactory()(identifier_, windowController, sidebar, perspective_);
            else
                TB_NOTREACHED(QStringLiteral("No content classes registered for custom perspectives"));
            if (content) {
                // The pane gets its default and persistent state before the live fetch is
                // attached, and before it is stored in the tab.
                content->prepareDefaultState();
                content->restorePersistentState();
                if (auto* custom = dynamic_cast<CustomPerspectiveContentViewController*>(content.get())) {
                    if (custom->customPerspectiveSettings() != perspective_) {
                        // A pane over another perspective's settings would show the wrong rows.
                        TB_NOTREACHED(QStringLiteral("The content of the custom perspective %1 holds other settings").arg(identifier_));
                        content->invalidate();
                        // The member is still empty at this point, so the next request builds a
                        // fresh pane.
                        return nullptr;
                    }
                    custom->setLivePerspectiveFetch(livePerspectiveFetch());
                }
            }
        } else {
            ContentViewControllerFactory factory = contentViewControllerClassForBuiltinIdentifier(identifier_);
            if (!factory) {
                TB_NOTREACHED(QStringLiteral("No content view controller class for the perspective %1").arg(identifier_));
                return nullptr;
            }
            content = factory(identifier_, windowController, sidebar, perspective_);
            if (content) {
                content->prepareDefaultState();
                content->restorePersistentState();
            }
        }
        contentViewController_ = std::move(content);
    }
    // Runs for a reused pane as well, because the sidebar controller may have been replaced since
    // the pane was made.
    if (contentViewController_ && viewController_)
        viewController_->prepareContentViewController(contentViewController_.get());
    return contentViewController_.get();
}

VLMLivePerspectiveFetch* SidebarTab::livePerspectiveFetch()
{
    // The invalidated_ test and isCustom keep a fetch from being made for an ended tab or a
    // built-in one; an existing fetch is returned unchanged.
    if (!livePerspectiveFetch_ && isCustom() && !invalidated_) {
        livePerspectiveFetch_ = std::make_unique<VLMLivePerspectiveFetch>(perspective_);
    }
    return livePerspectiveFetch_.get();
}

// ---- restorable state ----

bool SidebarTab::isCachingRestorableState() const
{
    return cachedRestorableState_ != notCachingRestorableStateMarker();
}

QVariantMap SidebarTab::cachedRestorableState() const
{
    // Callers get an empty map in place of the marker, so the marker does not leak into saved
    // state.
    return isCachingRestorableState() ? cachedRestorableState_ : QVariantMap();
}

void SidebarTab::prepareDefaultState()
{
    if (viewController_)
        viewController_->prepareDefaultState();
}

void SidebarTab::restorePersistentState()
{
    if (viewController_)
        viewController_->restorePersistentState();
}

void SidebarTab::restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason)
{
    // An incoming marker becomes an empty map. Without a controller that empty map is then cached,
    // and isCachingRestorableState answers true.
    const QVariantMap given = state == notCachingRestorableStateMarker() ? QVariantMap() : state;
    // The cache keeps no reason: state stored here later reaches the new controller with the
    // window-state reason, whatever reason was given.
    if (viewController_)
        viewController_->restoreWindowState(given, reason);
    else
        cachedRestorableState_ = given;
}

QVariantMap SidebarTab::restorableWindowState(VLMRestorableStateRequestReason reason)
{
    if (viewController_)
        return viewController_->restorableWindowState(reason);
    return cachedRestorableState();
}

QStringList SidebarTab::keyPathsAffectingRestorableWindowState() const
{
    return viewController_ ? viewController_->keyPathsAffectingRestorableWindowState() : QStringList();
}

QVariant SidebarTab::valueForKey(const QString& key) const
{
    if (key == SidebarTabViewControllerBinding)
        return platform::keyValueObjectVariant(viewController_.get());
    // Reads the member and not livePerspectiveFetch(), so looking up the key does not create a
    // fetch.
    if (key == SidebarTabLivePerspectiveFetchBinding)
        return platform::keyValueObjectVariant(livePerspectiveFetch_.get());
    return platform::KeyValueObservable::valueForKey(key);
}

// ---- the end ----

void SidebarTab::invalidate()
{
    if (invalidated_)
        return;
    stopObservingMode();
    needsReload_ = false;
    // From here isCustom is false, so an observer called during the teardown cannot cause a new
    // live fetch to be made.
    perspective_ = nullptr;
    if (auto fetch = std::move(livePerspectiveFetch_)) {
        willChangeValueForKey(SidebarTabLivePerspectiveFetchBinding);
        fetch->invalidate();
        didChangeValueForKey(SidebarTabLivePerspectiveFetchBinding);
        // The content pane may still point at it until it is invalidated below.
        dropContentViewController();
    }
    // Goes before the sidebar controller, whose tree is needed to detach the pane. If the branch
    // above already dropped the pane, this does nothing.
    dropContentViewController();
    // This also caches the last window state, so restorableWindowState can still answer from the
    // cache after the tab has ended.
    setViewController(nullptr);
    countersObservation_ = {};
    invalidated_ = true;
    active_ = false;
}

} // namespace velloc
