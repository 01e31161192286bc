#pragma once
// The controller of a database window's sidebar. It keeps one SidebarTab per
// perspective the sidebar offers (the favourites for the default database,
// the built-in perspectives for any other), in sidebar order, plus at most one
// temporary tab for a perspective shown without being among them; exactly
// one tab is active. It runs the whole switch (perspective bar, live fetches
// and action caches, deactivation and activation in one batch of outline
// updates, the window's content pane through its delegate), chooses the tab
// that can reveal given objects, keeps the sidebar's part of the window's
// restorable state ("activeTab", "tabs"), schedules the database clean-up
// that follows a switch (once per turn, before the next display), and drives
// the status bar's add-item and action-gear buttons.
//
// Observable keys: "activeTab", "activeTabIdentifier", "addItemButtonEnabled",
// "addItemButtonAction", "addItemButtonShowsMenu", "addItemButtonTooltip",
// "actionGearButtonEnabled", "actionGearButtonTooltip".
// Main thread only.

#include "App/Tabs/SidebarChrome.h"
#include "App/Tabs/SidebarTab.h"
#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"
#include "PlatformUI/ViewController.h"
#include "VellocModel/Trees/VLMStateRestoringObject.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TDOObject;
class VLMTabTreeController;

namespace platform {
class Document;
class Menu;
class Window;
}

namespace velloc {

class DocumentWindowController;
class SidebarTabViewController;
class SidebarViewControllerDelegate;

// The user default that closes the temporary tab when another perspective is
// shown (its default, NO, is registered when the program loads).
inline const QString AutoCloseTemporaryPerspectivesPreferenceKey = QStringLiteral("AutoCloseTemporaryPerspectives");
// The sidebar state's keys.
inline const QString SidebarViewControllerRestorableStateActiveTabKey = QStringLiteral("activeTab");
inline const QString SidebarViewControllerRestorableStateTabsKey = QStringLiteral("tabs");
inline const QString SidebarViewControllerActiveTabKey = QStringLiteral("activeTab");

class SidebarViewController : public platform::ViewController,
                              public VLMStateRestoringObject,
                              public platform::KeyValueObservable,
                              public SidebarTabViewDelegate,
                              public SidebarTabOwner {
public:
    SidebarViewController();
    ~SidebarViewController() override;

    // The perspectives a window of the document offers: the favourites for
    // the default database (isDefault), the built-in ones otherwise.
    static QStringList sidebarTabIdentifiersForDocument(bool isDefaultDocument);

    // ---- set-up and teardown (by the window controller) ----
    // Stores the controller and runs the one-time set-up: follows the
    // favourites and the perspective list, makes the tabs and the tab view.
    // No tab is active until a state is restored or a tab is switched to.
    void setWindowController(DocumentWindowController* windowController);
    DocumentWindowController* windowController() const override { return windowController_; }
    void setDelegate(SidebarViewControllerDelegate* delegate) { delegate_ = delegate; }
    SidebarViewControllerDelegate* delegate() const { return delegate_; }
    // Ends the controller (the window closes): deactivates, invalidates every tab.
    void invalidate();
    bool isInvalid() const { return invalid_; }

    // ---- switching ----
    // Shows the perspective: its tab, or a new temporary tab for it.
    void switchToTabWithIdentifier(const QString& identifier);
    // The tab for the identifier, else the fallback's, else the first tab
    // (no tabs: nothing changes). Without a fallback and a tab: deactivates.
    void switchToTabWithIdentifier(const QString& identifier, const QString& fallbackIdentifier);
    void setActiveTab(SidebarTab* tab);
    // The whole switch again for the active tab.
    void reloadViewsForActiveTab() override;
    SidebarViewController* sidebarViewController() override { return this; }
    void setTemporaryTabIdentifier(const QString& identifier);
    const QString& temporaryTabIdentifier() const { return temporaryTabIdentifier_; }
    // Rebuilds the tab set and shows the active perspective again, or Inbox
    // (the first tab) when it left the set.
    void refreshTabs();
    // Told by the tab view before a tab leaves it.
    void sidebarTabViewWillRemoveTab(SidebarTabView* tabView, SidebarTab* tab) override;

    // ---- queries ----
    SidebarTab* activeTab() const { return activeTab_; }
    QString activeTabIdentifier() const;
    bool hasActiveTabWithIdentifier(const QString& identifier) const { return activeTabIdentifier() == identifier; }
    QString previousActiveTabIdentifier() const { return previousActiveTabIdentifier_; }
    SidebarTab* tabForIdentifier(const QString& identifier) const;
    // The tab identifiers in sidebar order (the temporary tab last).
    QStringList tabIdentifiers() const;
    std::vector<SidebarTab*> orderedTabs() const;
    // The first tab whose sidebar controller shows that very tree.
    SidebarTab* tabWithTabTreeController(const VLMTabTreeController* tree) const;
    // The tab in which the objects can be revealed (a perspective among them:
    // its own), with the objects revealable there; none when none is.
    std::optional<QString> tabIdentifierForRevealingObjects(const std::vector<TDOObject*>& objects,
                                                           const QString& preferredTabIdentifier = {},
                                                           std::vector<TDOObject*>* effectiveRevealableObjects = nullptr) const;
    bool commitEditing();

    // ---- clean-up and state ----
    // The database performed a clean-up: the active tab cleans up now, the
    // others when they next become active.
    void performCleanup();
    bool isCleanUpScheduled() const { return cleanUpScheduled_; }
    // How the sidebar asks the document for a clean-up (tests replace it);
    // by default the window's document's performCleanup.
    using CleanupRequester = std::function<void(SidebarViewController*)>;
    void setCleanupRequester(CleanupRequester requester) { cleanupRequester_ = std::move(requester); }
    void setRestoringStateDuringUndoOrRedoOperation(bool restoring);
    bool isRestoringStateDuringUndoOrRedoOperation() const { return restoringStateDuringUndoOrRedo_; }
    void prepareDefaultState() override;
    void restorePersistentState() override;
    void restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason) override;
    QVariantMap restorableWindowState(VLMRestorableStateRequestReason reason) override;
    QStringList keyPathsAffectingRestorableWindowState() const override;

    // ---- the status bar's buttons ----
    bool addItemButtonEnabled() const;
    QString addItemButtonAction() const;
    bool addItemButtonShowsMenu() const { return addItemButtonAction().isEmpty(); }
    QString addItemButtonTooltip() const;
    bool actionGearButtonEnabled() const;
    static QString actionGearButtonTooltip();
    // The button's menu (none when it is disabled or no menu can be built).
    platform::Menu* menuForAddItemButton();
    platform::Menu* menuForActionGearButton();
    // Builds a status-bar button's menu for a tab controller: makes its
    // outline first responder of the window (failing that: none, and the
    // caller beeps), then the add-item or action-gear menu of its selection,
    // with the window controller as target. Registered by the application
    // with the tree tabs; without one there are no menus.
    using SidebarMenuBuilder = std::function<std::unique_ptr<platform::Menu>(
        SidebarTabViewController* controller, platform::Window* window, DocumentWindowController* target, bool addItem)>;
    static void setSidebarMenuBuilder(SidebarMenuBuilder builder);
    static bool hasSidebarMenuBuilder();
    // After every switch: the buttons' enabled state, action, tooltips.
    void updateButtonsForActiveTabChange();
    // The themed icons of the two buttons.
    void updateSidebarButtonImages();
    // Hands the popover the active tab's options when the view options are
    // shown (they come with their own controller; nothing yet).
    bool syncViewOptionsWithActiveTab() { return false; }
    void hideViewOptionsWithoutAnimation() {}

    // ---- views ----
    // Made on first read (with the status bar).
    SidebarTabView* tabView();
    SidebarStatusBar* statusBar();

    // The keys above.
    QVariant valueForKey(const QString& key) const override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;
    QString responderName() const override { return QStringLiteral("SidebarViewController"); }

protected:
    QWidget* loadView() override;

private:
    void createTabsForIdentifiers(const QStringList& identifiers);
    QStringList sidebarTabIdentifiersIncludingTemporaryTab() const;
    void updateOrderedTabs();
    void refreshTabsActivatingTabIdentifier(const QString& identifier);
    void setActiveTabForceReload(SidebarTab* tab, bool forceReload);
    void scheduleCleanUp();
    void perspectiveListDidChange();
    bool autoCloseTemporaryPerspectives() const;
    bool isDefaultDocumentWindow() const;
    std::vector<TDOObject*> subsetOfObjectsRevealableInTab(const std::vector<TDOObject*>& objects, const QString& identifier) const;
    void performButtonAction(bool addItem);
    platform::Menu* buildSidebarMenu(bool addItem);
    void retireTabs(std::vector<std::unique_ptr<SidebarTab>> tabs);
    void storeActiveTab(SidebarTab* tab);

    DocumentWindowController* windowController_ = nullptr;
    SidebarViewControllerDelegate* delegate_ = nullptr;
    bool cleanUpScheduled_ = false;
    bool restoringState_ = false;
    bool restoringStateDuringUndoOrRedo_ = false;
    bool automaticCleanupDisabled_ = false;
    bool invalid_ = false;
    bool invalidating_ = false;
    bool setUp_ = false;
    bool flushingDisplayBlocks_ = false;
    SidebarTab* activeTab_ = nullptr;
    QString previousActiveTabIdentifier_;
    // In sidebar order; the temporary tab, when there is one, last.
    std::vector<std::pair<QString, std::unique_ptr<SidebarTab>>> tabsByIdentifier_;
    // Tabs that left the set, kept until the next turn.
    std::vector<std::unique_ptr<SidebarTab>> retiredTabs_;
    QString temporaryTabIdentifier_;
    std::optional<QVariantMap> temporaryTabSidebarState_;
    QSet<QString> tabIdentifiersRequiringCleanup_;
    QPointer<SidebarTabView> tabView_;
    QPointer<SidebarStatusBar> statusBar_;
    std::unique_ptr<platform::Menu> buttonMenu_;
    CleanupRequester cleanupRequester_;
    platform::ObservationToken favoritesObservation_;
    platform::ObservationToken perspectiveListObservation_;
    platform::ObservationToken themeObservation_;
    platform::ObservationToken buttonStateObservation_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velloc
