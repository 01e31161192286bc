/*
 * Keeps the sidebar's tabs in step with the perspectives a window offers, switches between them,
 * and saves and restores their state. tabsByIdentifier_ owns the tabs in display order, while
 * activeTab_ is a bare pointer, so tabs leaving the set are kept alive for another turn before
 * they are destroyed. setWindowController must come first: it builds the tabs and starts the
 * observers, once. Switches run through setActiveTabForceReload, whose numbered steps depend on
 * their order. Work put off to a later turn checks alive_ first, since the sidebar may be gone by
 * then.
 */
#include "App/SidebarViewController.h"

#include "VellocModel/Fetching/VLMInboxCleanup.h"

#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/DocumentSplitViewController.h"
#include "App/DocumentWindowController.h"
#include "App/PerspectiveBarViewController.h"
#include "App/Perspectives/PerspectiveController.h"
#include "App/SidebarViewControllerDelegate.h"
#include "App/Tabs/SidebarChrome.h"
#include "App/Tabs/SidebarTab.h"
#include "App/Tabs/SidebarTabViewController.h"
#include "App/Theme/VLIToolbarImages.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeController.h"
#include "Platform/RunLoop.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Window.h"
#include "TesselBase/TBAssertions.h"
#include "TesselBase/TBLoadAction.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMCustomPerspective.h"
#include "VellocModel/Perspectives/VLMLivePerspectiveFetch.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/Trees/VLMTabTreeController.h"

#include <QApplication>
#include <QVBoxLayout>
#include <typeinfo>

namespace velloc {

TB_LOAD_ACTION(SidebarViewControllerPreferences)
{
    VLPreference::registerDefaults({{AutoCloseTemporaryPerspectivesPreferenceKey, false}});
}

namespace {

const QString activeTabIdentifierKey = QStringLiteral("activeTabIdentifier");
const QString addItemButtonEnabledKey = QStringLiteral("addItemButtonEnabled");
const QString addItemButtonActionKey = QStringLiteral("addItemButtonAction");
const QString addItemButtonShowsMenuKey = QStringLiteral("addItemButtonShowsMenu");
const QString addItemButtonTooltipKey = QStringLiteral("addItemButtonTooltip");
const QString actionGearButtonEnabledKey = QStringLiteral("actionGearButtonEnabled");
const QString actionGearButtonTooltipKey = QStringLiteral("actionGearButtonTooltip");

const QString& addItemActionKeyPath()
{
    // Built at first use, so it does not depend on the strings it joins being initialised before
    // this file's own.
    static const QString path = SidebarViewControllerActiveTabKey + QLatin1Char('.') + SidebarTabViewControllerBinding
                                + QLatin1Char('.') + SidebarTabViewControllerAddItemButtonActionKey;
    return path;
}

// A key path on the tab's controller, as the sidebar observes it.
QString prefixedKeyPath(const QString& prefix, const QString& path)
{
    // Longer paths are nested from the inside out: joining "a" to the result of joining "b" and
    // "c" gives "a.b.c".
    return prefix + QLatin1Char('.') + path;
}

template <class T>
bool isExactly(const TDOObject* object)
{
    // Compares the exact class, so an instance of a subclass does not match as it would with
    // dynamic_cast. The null test has to come first, because typeid throws on a dereferenced null
    // pointer.
    return object && typeid(*object) == typeid(T);
}

// The classes each tab can reveal, by tab identifier.
bool isLegalClassForTab(const TDOObject* object, const QString& identifier)
{
    if (identifier == VLMSidebarTabIdentifierTags)
        return isExactly<VLMContext>(object) || isExactly<VLMTask>(object);
    if (identifier == VLMSidebarTabIdentifierProjects)
        return isExactly<VLMProjectInfo>(object) || isExactly<VLMFolder>(object) || isExactly<VLMTask>(object);
    if (identifier == VLMSidebarTabIdentifierInbox)
        return isExactly<VLMTask>(object);
    // Any other tab, a custom perspective's or the forecast among them, reveals nothing by class.
    return false;
}

} // namespace

// The tab's maker for a sidebar view controller: here, where the sidebar is
// complete, so the tab's own file does not depend on the sidebar's.
std::unique_ptr<SidebarTab> SidebarTab::newSidebarTabForIdentifier(const QString& identifier, SidebarViewController* owner)
{
    // The cast selects the overload that takes a SidebarTabOwner. Without it the call would match
    // this same function and recurse without end.
    return newSidebarTabForIdentifier(identifier, static_cast<SidebarTabOwner*>(owner));
}

SidebarViewController::SidebarViewController() = default;

SidebarViewController::~SidebarViewController()
{
    // Needed for a sidebar that nobody invalidated before; after an earlier call it returns at
    // once. It runs while the members are whole, since closing the active tab uses most of them.
    invalidate();
    *alive_ = false;
}

QWidget* SidebarViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("SidebarView"));
    auto* layout = new QVBoxLayout(view);
    // The layout starts out empty; setWindowController adds the tab view to it once the tabs
    // exist.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return view;
}

QStringList SidebarViewController::sidebarTabIdentifiersForDocument(bool isDefaultDocument)
{
    // Only windows of the default database follow the user's favorites. Others show the fixed
    // built-in list, so a change to the favorites leaves their tab set as it was.
    if (isDefaultDocument)
        return PerspectiveController::sharedPerspectiveController()->favoritePerspectiveIdentifiers();
    return PerspectiveController::builtInPerspectiveIdentifiers();
}

bool SidebarViewController::isDefaultDocumentWindow() const
{
    return windowController_ && windowController_->isDefaultDocumentWindow();
}

bool SidebarViewController::autoCloseTemporaryPerspectives() const
{
    return VLPreference::preferenceForKey(AutoCloseTemporaryPerspectivesPreferenceKey, false)->boolValue();
}

// ---- set-up and teardown ----

void SidebarViewController::setWindowController(DocumentWindowController* windowController)
{
    // Stored before the checks, so a later call can replace or clear the window without building
    // the tabs a second time.
    windowController_ = windowController;
    if (setUp_ || !windowController || invalid_)
        return;
    setUp_ = true;

    // The closures below hold only a weak reference to alive_. It expires when the sidebar's
    // members are destroyed, which makes a late call harmless even though `this` is captured bare.
    std::weak_ptr<bool> alive = alive_;
    favoritesObservation_ = VLPreference::addObserverForPreference(PerspectiveController::favoritesPreference(),
                                                                   [this, alive](auto&&...) {
                                                                       if (!alive.expired() && !invalid_)
                                                                           refreshTabs();
                                                                   });
    // Each change is announced before and after it happens; the prior half is skipped because the
    // list still has its old contents then.
    perspectiveListObservation_ = PerspectiveController::sharedPerspectiveController()->addObserver(
        PerspectiveArrayBinding, 0, [this, alive](const platform::KeyValueChange& change) {
            if (!alive.expired() && !change.isPrior && !invalid_)
                perspectiveListDidChange();
        });

    // The tabs come before the tab view, which takes the ordered tabs when it is made. Making the
    // tab view also makes the status bar, and without that the two button updates further down
    // would return without effect.
    createTabsForIdentifiers(sidebarTabIdentifiersForDocument(isDefaultDocumentWindow()));
    if (QWidget* root = view()) {
        if (auto* layout = root->layout())
            layout->addWidget(tabView());
    }
    updateSidebarButtonImages();
    updateButtonsForActiveTabChange();
    // The gear follows the sidebar's selection between switches.
    buttonStateObservation_ = addObserver(actionGearButtonEnabledKey, 0, [this, alive](const platform::KeyValueChange& change) {
        if (!alive.expired() && !change.isPrior && !invalid_ && statusBar_)
            statusBar_->actionGearButton()->setEnabled(actionGearButtonEnabled());
    });
}

SidebarStatusBar* SidebarViewController::statusBar()
{
    if (!statusBar_) {
        statusBar_ = new SidebarStatusBar;
        std::weak_ptr<bool> alive = alive_;
        // With the status bar as context object, Qt drops the connection when the bar is
        // destroyed; the alive check covers the opposite case, where the sidebar goes first.
        QObject::connect(statusBar_->addItemButton(), &QToolButton::clicked, statusBar_, [this, alive] {
            if (!alive.expired())
                performButtonAction(true);
        });
        QObject::connect(statusBar_->actionGearButton(), &QToolButton::clicked, statusBar_, [this, alive] {
            if (!alive.expired())
                performButtonAction(false);
        });
        statusBar_->addItemButton()->setToolTip(addItemButtonTooltip());
        statusBar_->actionGearButton()->setToolTip(actionGearButtonTooltip());
    }
    return statusBar_;
}

SidebarTabView* SidebarViewController::tabView()
{
    // Made on first request with the tabs known at that moment; later changes to the set reach it
    // through setOrderedTabs.
    if (!tabView_)
        tabView_ = new SidebarTabView(this, orderedTabs(), statusBar());
    return tabView_;
}

void SidebarViewController::invalidate()
{
    if (invalid_)
        return;
    // Set before anything is taken down, so observers and repeated calls fall out early.
    // invalidating_ is true only during this function and makes the last switch skip the layout
    // flush, the button update and the delegate's final message.
    invalid_ = true;
    invalidating_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{invalidating_};

    // The active tab resigns first, while the tabs, the delegate and the window controller are all
    // still there to be told.
    setActiveTabForceReload(nullptr, false);
    for (auto& [identifier, tab] : tabsByIdentifier_)
        tab->invalidate();
    windowController_ = nullptr;
    if (tabView_)
        tabView_->setOrderedTabs({});
    // Moved to a local, so code that runs while the tabs are being destroyed finds an empty set
    // rather than one half taken apart.
    std::vector<std::pair<QString, std::unique_ptr<SidebarTab>>> tabs = std::move(tabsByIdentifier_);
    tabs.clear();
    retiredTabs_.clear();
    favoritesObservation_ = {};
    perspectiveListObservation_ = {};
    buttonStateObservation_ = {};
}

// ---- the tab set ----

SidebarTab* SidebarViewController::tabForIdentifier(const QString& identifier) const
{
    // The tabs sit in a vector of pairs, which keeps the display order that a hash would lose; a
    // lookup is therefore a plain scan.
    for (const auto& [key, tab] : tabsByIdentifier_)
        if (key == identifier)
            return tab.get();
    return nullptr;
}

QStringList SidebarViewController::tabIdentifiers() const
{
    QStringList identifiers;
    for (const auto& [key, tab] : tabsByIdentifier_)
        identifiers.append(key);
    return identifiers;
}

std::vector<SidebarTab*> SidebarViewController::orderedTabs() const
{
    // These pointers do not own the tabs and hold good only until the set is rebuilt and the
    // dropped tabs are destroyed.
    std::vector<SidebarTab*> tabs;
    for (const auto& [key, tab] : tabsByIdentifier_)
        tabs.push_back(tab.get());
    return tabs;
}

// Whether the window can show a perspective: the shared list knows it, or
// the window's own database does (a window of another database).
static bool perspectiveExists(DocumentWindowController* windowController, const QString& identifier)
{
    if (identifier.isEmpty())
        return false;
    if (PerspectiveController::sharedPerspectiveController()->perspectiveForIdentifier(identifier))
        return true;
    VLMEditingContext* context = windowController ? windowController->editingContext() : nullptr;
    VLMPerspectiveWrapper* wrapper = context ? VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(context) : nullptr;
    return wrapper && wrapper->perspectiveForKey(identifier);
}

void SidebarViewController::createTabsForIdentifiers(const QStringList& identifiers)
{
    // Tabs are carried over by identifier, so those that stay keep their state and only the order
    // is new. With inbox and projects before and projects and tags wanted, the projects tab moves
    // across, a tags tab is made and the inbox tab is retired.
    std::vector<std::pair<QString, std::unique_ptr<SidebarTab>>> old = std::move(tabsByIdentifier_);
    tabsByIdentifier_.clear();
    for (const QString& identifier : identifiers) {
        if (tabForIdentifier(identifier))
            continue; // listed twice
        if (!perspectiveExists(windowController_, identifier))
            continue;
        std::unique_ptr<SidebarTab> tab;
        // A tab already taken over leaves a null pointer behind in the old list, hence the second
        // test.
        for (auto& [key, existing] : old)
            if (key == identifier && existing) {
                tab = std::move(existing);
                break;
            }
        if (!tab) {
            tab = SidebarTab::newSidebarTabForIdentifier(identifier, this);
            // The state saved for a temporary tab is applied only when that tab is newly made. The
            // perspective's transient state is set before the tab restores itself, and the saved
            // state is then discarded so that it is used once.
            if (tab && identifier == temporaryTabIdentifier_ && temporaryTabSidebarState_) {
                if (windowController_)
                    windowController_->updateTransientStateOfPerspectiveForTab(tab.get(), *temporaryTabSidebarState_);
                tab->restoreWindowState(*temporaryTabSidebarState_, VLMRestorableStateRequestReasonWindowState);
                temporaryTabSidebarState_.reset();
            }
        }
        if (!tab)
            continue;
        tabsByIdentifier_.emplace_back(identifier, std::move(tab));
    }
    std::vector<std::unique_ptr<SidebarTab>> dropped;
    // Whatever was not carried over is no longer wanted. It is handed on rather than destroyed
    // here, where the tab view may still refer to it.
    for (auto& [key, tab] : old)
        if (tab)
            dropped.push_back(std::move(tab));
    retireTabs(std::move(dropped));
}

// Tabs that left the set stay alive until the next turn: the tab view
// announces and invalidates them first, and a switch in progress may still
// hold the old active tab.
void SidebarViewController::retireTabs(std::vector<std::unique_ptr<SidebarTab>> tabs)
{
    if (tabs.empty())
        return;
    // A list that already had tabs has a block queued for it, so the new ones join that batch and
    // no second block is needed.
    const bool wasEmpty = retiredTabs_.empty();
    for (auto& tab : tabs)
        retiredTabs_.push_back(std::move(tab));
    if (!wasEmpty)
        return;
    std::weak_ptr<bool> alive = alive_;
    platform::RunLoop::performOnNextTurn([this, alive] {
        if (alive.expired())
            return;
        // The local vector destroys the tabs when the block ends. By then the loop has cleared
        // activeTab_ if it pointed to one of them, and a tab retired in the meantime lands in the
        // emptied member and queues its own block.
        std::vector<std::unique_ptr<SidebarTab>> retired = std::move(retiredTabs_);
        retiredTabs_.clear();
        for (auto& tab : retired)
            if (tab.get() == activeTab_)
                storeActiveTab(nullptr);
    });
}

QStringList SidebarViewController::sidebarTabIdentifiersIncludingTemporaryTab() const
{
    QStringList identifiers = sidebarTabIdentifiersForDocument(isDefaultDocumentWindow());
    // The temporary tab goes last, and only if it is not a regular tab already and its perspective
    // still exists. With no regular and no temporary tab the inbox is listed, so the list is never
    // empty.
    if (!temporaryTabIdentifier_.isEmpty() && !identifiers.contains(temporaryTabIdentifier_)
        && perspectiveExists(windowController_, temporaryTabIdentifier_))
        identifiers.append(temporaryTabIdentifier_);
    if (identifiers.isEmpty())
        identifiers.append(VLMSidebarTabIdentifierInbox);
    return identifiers;
}

void SidebarViewController::updateOrderedTabs()
{
    // The set changes first and the tab view hears of it second. Dropped tabs live until the next
    // turn, so the view can still announce their removal with valid pointers.
    createTabsForIdentifiers(sidebarTabIdentifiersIncludingTemporaryTab());
    tabView()->setOrderedTabs(orderedTabs());
}

void SidebarViewController::sidebarTabViewWillRemoveTab(SidebarTabView*, SidebarTab* tab)
{
    // A removed tab that is active has to resign while it still exists; the others need no step
    // here.
    if (tab && tab == activeTab_)
        setActiveTabForceReload(nullptr, false);
}

void SidebarViewController::refreshTabsActivatingTabIdentifier(const QString& identifier)
{
    // Read before the rebuild, which may clear the active tab, so the end of the function can tell
    // whether the user landed somewhere else.
    const QString remembered = activeTabIdentifier();
    {
        automaticCleanupDisabled_ = true;
        struct Clear {
            bool& flag;
            ~Clear() { flag = false; }
        } clear{automaticCleanupDisabled_};
        updateOrderedTabs();
        // Clearing the active tab makes the next switch count as a change even when it returns to
        // the same tab; otherwise setActiveTabForceReload would return early.
        setActiveTab(nullptr);
        switchToTabWithIdentifier(identifier, VLMSidebarTabIdentifierInbox);
    }
    // Outside the inner scope on purpose: scheduleCleanUp does nothing while the disabled flag is
    // set. Coming back to the same tab is not treated as a switch and schedules nothing.
    if (remembered != activeTabIdentifier())
        scheduleCleanUp();
}

void SidebarViewController::refreshTabs()
{
    if (invalid_ || !setUp_)
        return;
    // Prefers the tab on screen, then the temporary one, then the inbox, so a refresh moves the
    // user only when it has to.
    QString identifier;
    if (activeTab_)
        identifier = activeTab_->identifier();
    else if (!temporaryTabIdentifier_.isEmpty())
        identifier = temporaryTabIdentifier_;
    else
        identifier = VLMSidebarTabIdentifierInbox;
    refreshTabsActivatingTabIdentifier(identifier);
}

void SidebarViewController::perspectiveListDidChange()
{
    if (!isDefaultDocumentWindow())
        return;
    // The lists are compared in order, so a mere reordering also triggers a refresh, while an
    // unchanged list spares the active tab from being closed and opened again.
    if (tabIdentifiers() != sidebarTabIdentifiersIncludingTemporaryTab())
        refreshTabs();
}

void SidebarViewController::setTemporaryTabIdentifier(const QString& identifier)
{
    // Stored first, because the rebuild reads it to decide which tabs belong. Clearing it only
    // removes the tab and leaves the choice of the next one to the caller.
    temporaryTabIdentifier_ = identifier;
    if (identifier.isEmpty())
        updateOrderedTabs();
    else
        refreshTabsActivatingTabIdentifier(identifier);
}

// ---- switching ----

void SidebarViewController::switchToTabWithIdentifier(const QString& identifier)
{
    if (invalid_)
        return;
    VLIOutlineViewController::performWithoutAnimationForAllControllers([&] {
        // A perspective with a tab is simply switched to, one without gets a temporary tab, and an
        // unknown identifier changes nothing.
        if (tabForIdentifier(identifier))
            switchToTabWithIdentifier(identifier, QString());
        else if (perspectiveExists(windowController_, identifier))
            setTemporaryTabIdentifier(identifier);
    });
}

void SidebarViewController::switchToTabWithIdentifier(const QString& identifier, const QString& fallbackIdentifier)
{
    if (invalid_)
        return;
    // The old temporary tab is closed before the lookup below, since closing rebuilds the set and
    // a pointer taken earlier might belong to a retired tab. Passing an empty identifier does not
    // come back into this function.
    if (autoCloseTemporaryPerspectives() && !temporaryTabIdentifier_.isEmpty() && temporaryTabIdentifier_ != identifier)
        setTemporaryTabIdentifier(QString());
    SidebarTab* tab = tabForIdentifier(identifier);
    // The order is the requested tab, then the fallback, then the first tab of all. With an empty
    // fallback an unknown identifier leaves the tab null, and the sidebar ends up with no active
    // tab.
    if (!tab && !fallbackIdentifier.isEmpty()) {
        tab = tabForIdentifier(fallbackIdentifier);
        if (!tab) {
            if (tabsByIdentifier_.empty())
                return;
            tab = tabsByIdentifier_.front().second.get();
        }
    }
    setActiveTab(tab);
}

void SidebarViewController::setActiveTab(SidebarTab* tab)
{
    setActiveTabForceReload(tab, false);
}

void SidebarViewController::reloadViewsForActiveTab()
{
    setActiveTabForceReload(activeTab_, true);
}

void SidebarViewController::storeActiveTab(SidebarTab* tab)
{
    // Assignments to activeTab_ go through here, so observers of the active tab and of the keys
    // derived from it get both halves of the change.
    willChangeValueForKey(SidebarViewControllerActiveTabKey);
    activeTab_ = tab;
    didChangeValueForKey(SidebarViewControllerActiveTabKey);
}

void SidebarViewController::setActiveTabForceReload(SidebarTab* newTab, bool forceReload)
{
    // Choosing the current tab again does nothing. A forced reload passes with the old and new tab
    // being the same, and that tab then resigns and becomes active again.
    if (newTab == activeTab_ && !forceReload)
        return;
    // Kept in a local because the member is cleared before the old tab is asked to resign.
    SidebarTab* oldTab = activeTab_;

    // 1. The perspective bar marks the perspective.
    if (newTab && !newTab->identifier().isEmpty() && windowController_)
        if (DocumentSplitViewController* split = windowController_->splitViewController())
            if (PerspectiveBarViewController* bar = split->perspectiveBarViewController())
                bar->setActivePerspectiveIdentifier(newTab->identifier());

    // 2.
    previousActiveTabIdentifier_ = oldTab ? oldTab->identifier() : QString();

    // 3. Clean-up.
    if (newTab) {
        // Restoring a window is not the user's own move, so it schedules no clean-up.
        if (!restoringState_ && !automaticCleanupDisabled_)
            scheduleCleanUp();
        // The removal reports whether the identifier was in the set. A tab that was off screen
        // during performCleanup does its share now, on its first return.
        if (tabIdentifiersRequiringCleanup_.remove(newTab->identifier()))
            newTab->performCleanup();
    }

    // 4. Live fetches: only the tab on screen follows the database.
    if (oldTab && oldTab != newTab && oldTab->hasLivePerspectiveFetch())
        oldTab->livePerspectiveFetch()->suspendDatabaseFetches();
    // A forced reload never suspended the fetch, so resuming is left conditional on need.
    if (newTab && newTab->hasLivePerspectiveFetch())
        newTab->livePerspectiveFetch()->resumeDatabaseFetchesIfNeeded();

    // 6.–9. Deactivation and activation in one batch, without animation.
    VLIOutlineViewController::performWithoutAnimationForAllControllers([&] {
        VLIOutlineViewController::performBatchUpdatesForAllControllers([&] {
            // The active tab passes through null, so observers and the delegate let go of the old
            // tab before the new one is announced.
            storeActiveTab(nullptr);
            if (delegate_)
                delegate_->sidebarTabDidBecomeActive(nullptr);
            if (oldTab)
                oldTab->resignActive();
            if (newTab) {
                storeActiveTab(newTab);
                // The tab becomes active before the buttons are updated and the panes shown, as
                // both read from its view controller.
                newTab->becomeActiveWithOwner(this);
                if (delegate_)
                    delegate_->sidebarTabDidBecomeActive(newTab);
                updateButtonsForActiveTabChange();
                tabView()->displayTab(newTab);
            }
        });
        // Still inside the block without animation, so the first layout of the new panes does not
        // animate. The flag lets a clean-up block found in the same queue recognise this flush and
        // wait.
        if (!invalidating_) {
            // The new panes are laid out in this turn.
            flushingDisplayBlocks_ = true;
            struct Clear {
                bool& flag;
                ~Clear() { flag = false; }
            } clear{flushingDisplayBlocks_};
            platform::RunLoop::performDisplayIfNeededBlocks();
        }
    });
    // With a new tab the buttons were already updated inside the batch; this covers the case where
    // no tab is left.
    if (!newTab && !invalidating_)
        updateButtonsForActiveTabChange();

    // 10. The view options follow the active tab.
    if (newTab != oldTab)
        hideViewOptionsWithoutAnimation();
    else
        syncViewOptionsWithActiveTab();

    // 11.
    if (delegate_ && !invalidating_)
        delegate_->sidebarTabDidChange();
}

// ---- queries ----

QString SidebarViewController::activeTabIdentifier() const
{
    return activeTab_ ? activeTab_->identifier() : QString();
}

SidebarTab* SidebarViewController::tabWithTabTreeController(const VLMTabTreeController* tree) const
{
    if (!tree)
        return nullptr;
    // A tab without a view controller is passed over rather than asked to make one here.
    for (const auto& [key, tab] : tabsByIdentifier_)
        if (SidebarTabViewController* controller = tab->viewController())
            if (controller->treeController() == tree)
                return tab.get();
    return nullptr;
}

bool SidebarViewController::commitEditing()
{
    // With no active tab or no view controller there is no edit to commit, which counts as success
    // and does not hold the caller up.
    if (!activeTab_ || !activeTab_->viewController())
        return true;
    return activeTab_->viewController()->commitEditing();
}

std::vector<TDOObject*> SidebarViewController::subsetOfObjectsRevealableInTab(const std::vector<TDOObject*>& objects,
                                                                              const QString& identifier) const
{
    std::vector<TDOObject*> subset;
    for (TDOObject* object : objects) {
        bool revealable = false;
        // Inbox objects are decided first, because the inbox and tags tabs take them whatever
        // their class.
        if (inInbox(object)) {
            if (identifier == VLMSidebarTabIdentifierInbox || identifier == VLMSidebarTabIdentifierTags) {
                revealable = true;
            } else if (identifier == VLMSidebarTabIdentifierProjects) {
                SidebarTab* projects = tabForIdentifier(VLMSidebarTabIdentifierProjects);
                // Whether the projects tab includes the inbox is a setting of its perspective. It
                // is read from the open tab if there is one, otherwise from the window's database,
                // and if neither has it the object is not revealable.
                auto* builtin = projects ? dynamic_cast<VLMBuiltinPerspective*>(projects->perspectiveSettings()) : nullptr;
                if (!builtin && windowController_ && windowController_->editingContext())
                    if (VLMPerspectiveWrapper* wrapper =
                            VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(windowController_->editingContext()))
                        builtin = wrapper->builtinPerspectiveForIdentifier(VLMSidebarTabIdentifierProjects);
                revealable = builtin && builtin->cachedSettings().shouldIncludeInbox();
            } else {
                revealable = isLegalClassForTab(object, identifier);
            }
        } else if (identifier == VLMSidebarTabIdentifierInbox) {
            // Stated outright, because the class test would accept a task here although it is not
            // in the inbox.
            revealable = false;
        } else if (identifier == VLMSidebarTabIdentifierForecast) {
            auto* task = dynamic_cast<VLMTask*>(object);
            // Outside the inbox a task qualifies for the forecast only with a valid effective due
            // date. Other objects go to the class test, which has no case for this tab and answers
            // false.
            revealable = task ? task->effectiveDateDue().isValid() : isLegalClassForTab(object, identifier);
        } else {
            revealable = isLegalClassForTab(object, identifier);
        }
        if (revealable)
            subset.push_back(object);
    }
    return subset;
}

std::optional<QString> SidebarViewController::tabIdentifierForRevealingObjects(const std::vector<TDOObject*>& objects,
                                                                              const QString& preferredTabIdentifier,
                                                                              std::vector<TDOObject*>* effectiveRevealableObjects) const
{
    for (TDOObject* object : objects) {
        // The first perspective among the objects settles the matter, whatever else is in the
        // list. The revealable objects are cleared, since the perspective is to be opened itself
        // and not selected inside a tab.
        if (auto* perspective = dynamic_cast<VLMPerspective*>(object)) {
            QString identifier = perspective->persistentIdentifier();
            if (windowController_ && windowController_->editingContext())
                if (VLMPerspectiveWrapper* wrapper =
                        VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(windowController_->editingContext()))
                    if (VLMCustomPerspective* custom = wrapper->customPerspectiveForObject(perspective))
                        identifier = custom->identifier();
            if (effectiveRevealableObjects)
                effectiveRevealableObjects->clear();
            return identifier;
        }
    }
    auto answer = [&](const QString& identifier, std::vector<TDOObject*> subset) -> std::optional<QString> {
        if (effectiveRevealableObjects)
            *effectiveRevealableObjects = std::move(subset);
        return identifier;
    };
    if (!preferredTabIdentifier.isEmpty()) {
        // The preferred tab wins if it can show even one object, although another tab might show
        // more; the active tab gets the same privilege next.
        std::vector<TDOObject*> subset = subsetOfObjectsRevealableInTab(objects, preferredTabIdentifier);
        if (!subset.empty())
            return answer(preferredTabIdentifier, std::move(subset));
    }
    const QStringList candidates{VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects, VLMSidebarTabIdentifierTags};
    const QString active = activeTabIdentifier();
    // Only the three outline tabs can win as active tab. Any other active tab has to be named as
    // the preferred one to be considered.
    if (!active.isEmpty() && candidates.contains(active)) {
        std::vector<TDOObject*> subset = subsetOfObjectsRevealableInTab(objects, active);
        if (!subset.empty())
            return answer(active, std::move(subset));
    }
    // Candidates with a tab come first, in sidebar order, followed by those without one, so an
    // open tab is favored when the counts are equal.
    QStringList ordered;
    for (const auto& [key, tab] : tabsByIdentifier_)
        if (candidates.contains(key))
            ordered.append(key);
    for (const QString& candidate : candidates)
        if (!ordered.contains(candidate))
            ordered.append(candidate);
    QString winner;
    std::vector<TDOObject*> best;
    for (const QString& candidate : ordered) {
        std::vector<TDOObject*> subset = subsetOfObjectsRevealableInTab(objects, candidate);
        // Strictly greater, so a tie keeps the earlier candidate: counts of 2, 3 and 3 choose the
        // second.
        if (subset.size() > best.size()) {
            winner = candidate;
            best = std::move(subset);
        }
    }
    // No candidate can show any of the objects; the output vector is then left as the caller
    // passed it.
    if (winner.isEmpty())
        return std::nullopt;
    return answer(winner, std::move(best));
}

// ---- clean-up ----

void SidebarViewController::scheduleCleanUp()
{
    if (automaticCleanupDisabled_ || cleanUpScheduled_)
        return;
    // A switch an undo or redo makes (to show where the change was) cleans
    // nothing up: a clean-up then would be a new change, which would throw
    // away the steps left to redo.
    if (DocumentWindowController* windowController = windowController_) {
        platform::Document* document = windowController->document();
        platform::UndoManager* undo = document ? document->undoManager() : nullptr;
        if (undo && undo->isUndoingOrRedoing())
            return;
    }
    cleanUpScheduled_ = true;
    std::weak_ptr<bool> alive = alive_;
    // A switch flushes the before-display queue to lay out its panes; the
    // clean-up waits for the display after it, so a burst of switches in one
    // turn gives one clean-up.
    std::shared_ptr<std::function<void()>> block = std::make_shared<std::function<void()>>();
    *block = [this, alive, weakBlock = std::weak_ptr<std::function<void()>>(block)] {
        // Asked again at run time, since the sidebar may have been destroyed or clean-up switched
        // off after the block was queued.
        if (alive.expired() || !cleanUpScheduled_ || automaticCleanupDisabled_)
            return;
        if (flushingDisplayBlocks_) {
            // The function refers to itself weakly, as a strong reference stored inside it would
            // keep it alive forever. The block for the next turn holds it strongly to carry it
            // across.
            if (auto again = weakBlock.lock())
                platform::RunLoop::performOnNextTurn([again] { platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock(*again); });
            return;
        }
        // Cleared before the work starts, so a switch caused by the clean-up can schedule another
        // one.
        cleanUpScheduled_ = false;
        if (cleanupRequester_) {
            // A requester, when set, replaces the clean-up below altogether.
            cleanupRequester_(this);
            return;
        }
        DocumentWindowController* windowController = windowController_;
        platform::Document* document = windowController ? windowController->document() : nullptr;
        if (!document)
            return;
        // The same test as at scheduling time, repeated because an undo may have started in
        // between.
        if (platform::UndoManager* undo = document->undoManager(); undo && undo->isUndoingOrRedoing())
            return;
        if (VLMXMLDataStore* store = windowController->dataStore()) {
            // The inbox goes first, so the store's general clean-up sees its result.
            VLMCleanUpInbox(store);
            store->performCleanupWithOptions(VLMDataStoreCleanupAutomatic);
        }
    };
    // The block holds itself only through the queue.
    platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([block] { (*block)(); });
}

void SidebarViewController::performCleanup()
{
    // Every tab is marked, and the active one is then unmarked and cleaned at once. The rest wait
    // for setActiveTabForceReload to activate them, so tabs that are never looked at cost nothing.
    for (const auto& [key, tab] : tabsByIdentifier_)
        tabIdentifiersRequiringCleanup_.insert(key);
    if (activeTab_) {
        tabIdentifiersRequiringCleanup_.remove(activeTab_->identifier());
        activeTab_->performCleanup();
    }
}

// ---- state ----

void SidebarViewController::setRestoringStateDuringUndoOrRedoOperation(bool restoring)
{
    restoringStateDuringUndoOrRedo_ = restoring;
    // Only the active tab is told; a tab activated later does not get the flag from here.
    if (activeTab_)
        activeTab_->setRestoringStateDuringUndoOrRedoOperation(restoring);
}

void SidebarViewController::prepareDefaultState()
{
    for (const auto& [key, tab] : tabsByIdentifier_) {
        if (key.isEmpty()) {
            TB_NOTREACHED(QStringLiteral("A sidebar tab without an identifier"));
            continue;
        }
        tab->prepareDefaultState();
    }
}

void SidebarViewController::restorePersistentState()
{
    for (const auto& [key, tab] : tabsByIdentifier_) {
        if (key.isEmpty()) {
            TB_NOTREACHED(QStringLiteral("A sidebar tab without an identifier"));
            continue;
        }
        tab->restorePersistentState();
    }
}

QVariantMap SidebarViewController::restorableWindowState(VLMRestorableStateRequestReason reason)
{
    // After the active tab has been closed, the previous identifier still says what the user was
    // looking at.
    QString active = activeTab_ ? activeTab_->identifier() : previousActiveTabIdentifier_;
    // A search is not kept in saved window state: the tab that was active before it is recorded
    // instead. Undo and redo do return to the search, so for them it stays.
    if (reason != VLMRestorableStateRequestReasonUndoRedo && active == VLMSidebarTabIdentifierSearch)
        active = windowController_ ? windowController_->preSearchActiveTabIdentifier() : QString();
    QVariantMap state;
    if (!active.isEmpty())
        state.insert(SidebarViewControllerRestorableStateActiveTabKey, active);
    QVariantMap tabs;
    for (const auto& [key, tab] : tabsByIdentifier_) {
        if (key.isEmpty()) {
            TB_NOTREACHED(QStringLiteral("A sidebar tab without an identifier"));
            continue;
        }
        // Matches the choice above: outside undo and redo the search tab's own state is left out
        // too.
        if (key == VLMSidebarTabIdentifierSearch && reason != VLMRestorableStateRequestReasonUndoRedo)
            continue;
        const QVariantMap tabState = tab->restorableWindowState(reason);
        // Tabs with nothing to save are omitted, and restoring reads a missing entry as an empty
        // map.
        if (!tabState.isEmpty())
            tabs.insert(key, tabState);
    }
    state.insert(SidebarViewControllerRestorableStateTabsKey, tabs);
    return state;
}

void SidebarViewController::restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason)
{
    if (invalid_)
        return;
    // Keeps the switches made below from scheduling a clean-up; the guard resets it on every way
    // out.
    restoringState_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{restoringState_};

    const QVariantMap tabs = state.value(SidebarViewControllerRestorableStateTabsKey).toMap();
    QString active = state.value(SidebarViewControllerRestorableStateActiveTabKey).toString();
    if (active.isEmpty())
        active = VLMSidebarTabIdentifierInbox;

    bool activeModeChanged = false;
    for (const auto& [key, tab] : tabsByIdentifier_) {
        if (key.isEmpty()) {
            TB_NOTREACHED(QStringLiteral("A sidebar tab without an identifier"));
            continue;
        }
        const bool isStateActive = key == active;
        // Taken before the restore, because the mode is compared afterwards and the tab keeps no
        // record of the old one.
        const bool tagModeBefore = tab->isCustom() && tab->isInTagMode();
        const QVariantMap tabState = tabs.value(key).toMap();
        // The perspective's transient state is put back before the tab restores itself, in the
        // same order as for a new temporary tab. Tabs missing from the saved state get an empty
        // map and are restored as well.
        if (windowController_)
            windowController_->updateTransientStateOfPerspectiveForTab(tab.get(), tabState);
        tab->restoreWindowState(tabState, reason);
        if (isStateActive && tab->isCustom())
            activeModeChanged = tagModeBefore != tab->isInTagMode();
    }

    if (SidebarTab* tab = tabForIdentifier(active)) {
        // Switching to the tab that is already active would return early, so a change between
        // modes, which needs different panes, is forced through a reload.
        if (tab == activeTab_ && activeModeChanged)
            reloadViewsForActiveTab();
        else
            switchToTabWithIdentifier(active, VLMSidebarTabIdentifierInbox);
    } else if (perspectiveExists(windowController_, active)) {
        // Set before the identifier, because setting the identifier rebuilds the tabs at once and
        // createTabsForIdentifiers takes the state from here.
        temporaryTabSidebarState_ = tabs.value(active).toMap();
        setTemporaryTabIdentifier(active);
    } else {
        // The saved perspective no longer exists, so the inbox is shown, or the first tab if the
        // inbox has none.
        switchToTabWithIdentifier(active, VLMSidebarTabIdentifierInbox);
    }
}

QStringList SidebarViewController::keyPathsAffectingRestorableWindowState() const
{
    QStringList paths;
    // These paths run through the active tab and its controller, so they suit only the present
    // tab. The active tab key is listed too, which lets an observer notice a switch and ask again.
    if (activeTab_)
        for (const QString& path : activeTab_->keyPathsAffectingRestorableWindowState())
            paths.append(prefixedKeyPath(SidebarViewControllerActiveTabKey,
                                         prefixedKeyPath(SidebarTabViewControllerBinding, path)));
    paths.append(SidebarViewControllerActiveTabKey);
    return paths;
}

// ---- buttons ----

bool SidebarViewController::addItemButtonEnabled() const
{
    const QString identifier = activeTabIdentifier();
    return identifier == VLMSidebarTabIdentifierProjects || identifier == VLMSidebarTabIdentifierTags;
}

QString SidebarViewController::addItemButtonAction() const
{
    SidebarTabViewController* controller = activeTab_ ? activeTab_->viewController() : nullptr;
    // Empty means that the tab offers no direct action, and performButtonAction then shows a menu
    // instead.
    return controller ? controller->addItemButtonAction() : QString();
}

QString SidebarViewController::addItemButtonTooltip() const
{
    const QString identifier = activeTabIdentifier();
    if (identifier == VLMSidebarTabIdentifierProjects)
        return Tr::tr("Add a project or folder");
    if (identifier == VLMSidebarTabIdentifierTags)
        return Tr::tr("Add a tag");
    return Tr::tr("Add an item");
}

QString SidebarViewController::actionGearButtonTooltip()
{
    return Tr::tr("Shortcuts for common commands");
}

bool SidebarViewController::actionGearButtonEnabled() const
{
    // The forecast is ruled out by name, before its controller is looked at.
    if (!activeTab_ || activeTabIdentifier() == VLMSidebarTabIdentifierForecast)
        return false;
    SidebarTabViewController* controller = activeTab_->viewController();
    // Only the outline tree tabs have rows to act on.
    if (!controller || !controller->outlineViewController())
        return false;
    VLMTabTreeController* tree = controller->treeController();
    if (!tree)
        return false;
    // The gear's commands act on selected rows, so an empty selection disables it. This is why the
    // button has to follow the selection as well as the active tab.
    return !tree->selectedNodes().isEmpty();
}

void SidebarViewController::updateButtonsForActiveTabChange()
{
    // Before the status bar is made there is nothing to update, and statusBar() sets the tooltips
    // itself on creation.
    if (!statusBar_)
        return;
    QToolButton* add = statusBar_->addItemButton();
    QToolButton* gear = statusBar_->actionGearButton();
    add->setEnabled(addItemButtonEnabled());
    add->setToolTip(addItemButtonTooltip());
    // The buttons show only an icon, so the tooltip text also serves as the name for screen
    // readers.
    add->setAccessibleName(addItemButtonTooltip());
    gear->setEnabled(actionGearButtonEnabled());
    gear->setToolTip(actionGearButtonTooltip());
    gear->setAccessibleName(actionGearButtonTooltip());
}

void SidebarViewController::updateSidebarButtonImages()
{
    if (!statusBar_)
        return;
    statusBar_->addItemButton()->setIcon(
        VLIToolbarImage(QStringLiteral("list-add")));
    statusBar_->actionGearButton()->setIcon(VLIToolbarImage(QStringLiteral("view-more")));
}

platform::Menu* SidebarViewController::menuForAddItemButton()
{
    // Checked again here because a menu can be asked for without a click, when the button's
    // disabled state offers no protection.
    if (!addItemButtonEnabled())
        return nullptr;
    return buildSidebarMenu(true);
}

platform::Menu* SidebarViewController::menuForActionGearButton()
{
    if (!actionGearButtonEnabled())
        return nullptr;
    return buildSidebarMenu(false);
}

void SidebarViewController::performButtonAction(bool addItem)
{
    if (addItem) {
        if (!addItemButtonEnabled())
            return;
        // An add button with an action performs it and is done; the menu further down is for tabs
        // without one. The gear button always leads to a menu.
        const QString action = addItemButtonAction();
        if (!action.isEmpty()) {
            // Sent up the chain from the sidebar, as a menu command would be.
            platform::Window* window = this->window();
            platform::Application* application = platform::Application::shared();
            // The chain starts with the window's responders. With no window or application there
            // is no target, which ends in the same beep as a target that refuses the action.
            platform::Responder* target =
                window && application
                    ? platform::targetInChain(application->actionChainStartingWith(window->responderChain()), action,
                                              statusBar_->addItemButton())
                    : nullptr;
            if (!target || !target->performAction(action, statusBar_->addItemButton()))
                QApplication::beep();
            return;
        }
    } else if (!actionGearButtonEnabled()) {
        return;
    }
    platform::Menu* menu = addItem ? menuForAddItemButton() : menuForActionGearButton();
    if (!menu)
        return;
    QToolButton* button = addItem ? statusBar_->addItemButton() : statusBar_->actionGearButton();
    // The point at x 0 and y equal to the button's height is its lower left corner, so the menu
    // opens just beneath it.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// The menus are built for the sidebar outline's selection, with the outline
// as first responder (so their commands reach the sidebar first), by the
// builder the application registers with the tree tabs.
static SidebarViewController::SidebarMenuBuilder& sidebarMenuBuilder()
{
    // One builder for the whole process, empty until it is registered; an empty one makes
    // buildSidebarMenu beep.
    static SidebarViewController::SidebarMenuBuilder builder;
    return builder;
}

bool SidebarViewController::hasSidebarMenuBuilder() { return bool(sidebarMenuBuilder()); }

void SidebarViewController::setSidebarMenuBuilder(SidebarMenuBuilder builder)
{
    sidebarMenuBuilder() = std::move(builder);
}

platform::Menu* SidebarViewController::buildSidebarMenu(bool addItem)
{
    SidebarTabViewController* controller = activeTab_ ? activeTab_->viewController() : nullptr;
    platform::Window* window = this->window();
    if (!controller || !window || !sidebarMenuBuilder()) {
        QApplication::beep();
        return nullptr;
    }
    // The sidebar keeps the menu alive after this returns. The pointer handed out is good until
    // the next menu is built, which replaces it.
    buttonMenu_ = sidebarMenuBuilder()(controller, window, windowController_, addItem);
    return buttonMenu_.get();
}

// ---- observation ----

QVariant SidebarViewController::valueForKey(const QString& key) const
{
    // The keys answered here have to agree with keyPathsForValuesAffectingValueForKey below: a
    // value without its dependencies there would change without its observers hearing of it.
    if (key == SidebarViewControllerActiveTabKey)
        return platform::keyValueObjectVariant(activeTab_);
    if (key == activeTabIdentifierKey)
        return activeTabIdentifier();
    if (key == addItemButtonEnabledKey)
        return addItemButtonEnabled();
    if (key == addItemButtonActionKey)
        return addItemButtonAction();
    if (key == addItemButtonShowsMenuKey)
        return addItemButtonShowsMenu();
    if (key == addItemButtonTooltipKey)
        return addItemButtonTooltip();
    if (key == actionGearButtonEnabledKey)
        return actionGearButtonEnabled();
    if (key == actionGearButtonTooltipKey)
        return actionGearButtonTooltip();
    return platform::KeyValueObservable::valueForKey(key);
}

QStringList SidebarViewController::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    // These values are worked out from the active tab's identifier alone, so a tab switch is the
    // one event that changes them.
    if (key == activeTabIdentifierKey || key == addItemButtonEnabledKey || key == addItemButtonTooltipKey)
        return {SidebarViewControllerActiveTabKey};
    // The action belongs to the tab's controller and can change while the tab stays, so the path
    // reaches down to the controller's own key.
    if (key == addItemButtonActionKey || key == addItemButtonShowsMenuKey)
        return {addItemActionKeyPath()};
    if (key == actionGearButtonEnabledKey)
        return {prefixedKeyPath(SidebarViewControllerActiveTabKey,
                                prefixedKeyPath(SidebarTabViewControllerBinding,
                                                prefixedKeyPath(SidebarTabViewControllerTreeControllerKey,
                                                                QStringLiteral("selectedNodes"))))};
    return platform::KeyValueObservable::keyPathsForValuesAffectingValueForKey(key);
}

} // namespace velloc
