#pragma once
// One perspective shown in one window's sidebar. The tab knows its
// perspective (identifier and settings object) and which controllers belong
// to it, and owns them once made: the sidebar tab controller, the content pane
// controller and, for a custom perspective, the live fetch of its actions.
//
// A tab outlives its activations: switching away and back reuses the same
// controllers (selection, expansion and scroll survive). They are built anew
// when the perspective's content state changes, and the sidebar controller
// also when a custom perspective switches between project and tag mode. The
// restorable state of a dropped sidebar controller (and state handed to a tab
// that has none yet) is cached and given to the next one.
//
// Observable: "viewController", "livePerspectiveFetch".
// Main thread only.

#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"
#include "VellocModel/Trees/VLMStateRestoringObject.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class VLMLivePerspectiveFetch;
class VLMPerspectiveProtocol;
class VLMXMLDataStore;

namespace velloc {

class ContentViewController;
class DocumentWindowController;
class SidebarTabViewController;
class SidebarViewController;

// What a tab asks of the sidebar that keeps it (the SidebarViewController),
// so the tab does not depend on the sidebar's own header.
class SidebarTabOwner {
public:
    virtual ~SidebarTabOwner() = default;
    virtual DocumentWindowController* windowController() const = 0;
    // Runs the whole switch again for the active tab.
    virtual void reloadViewsForActiveTab() = 0;
    virtual SidebarViewController* sidebarViewController() = 0;
};

inline const QString SidebarTabViewControllerBinding = QStringLiteral("viewController");
inline const QString SidebarTabLivePerspectiveFetchBinding = QStringLiteral("livePerspectiveFetch");

class SidebarTab : public VLMStateRestoringObject, public platform::KeyValueObservable {
public:
    // Built-in identifiers take the built-in table's classes; any other
    // identifier is looked up among the window's custom perspectives (none:
    // no tab). The caller owns the result. (The SidebarViewController form
    // is defined with the sidebar view controller.)
    static std::unique_ptr<SidebarTab> newSidebarTabForIdentifier(const QString& identifier, SidebarViewController* owner);
    static std::unique_ptr<SidebarTab> newSidebarTabForIdentifier(const QString& identifier, SidebarTabOwner* owner);

    explicit SidebarTab(SidebarTabOwner* owner);
    ~SidebarTab() override;
    SidebarTab(const SidebarTab&) = delete;
    SidebarTab& operator=(const SidebarTab&) = delete;

    // Ends the tab: controllers, fetch and observations go (also run by the destructor).
    void invalidate();
    bool isInvalidated() const { return invalidated_; }

    // ---- what it stands for ----
    const QString& identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }
    // The perspective's name.
    QString title() const;
    // The perspective (none when the perspective could not be found).
    VLMPerspectiveProtocol* perspectiveSettings() const { return perspective_; }
    void setPerspectiveSettings(VLMPerspectiveProtocol* perspective);
    bool isCustom() const;
    // A custom perspective in tag mode (its sidebar is a Tags tree).
    bool isInTagMode() const;
    SidebarViewController* owner() const;

    // ---- activation (by the sidebar view controller) ----
    // Makes or wakes the sidebar controller and, for a custom tab, starts
    // following the perspective's mode.
    void becomeActiveWithOwner(SidebarTabOwner* owner);
    void resignActive();
    bool isActive() const { return active_; }
    // The sidebar controller's clean-up, then the content controller's.
    void performCleanup();
    // While set, a mode change of the perspective does not reload the tab.
    void setRestoringStateDuringUndoOrRedoOperation(bool restoring) { restoringStateDuringUndoOrRedo_ = restoring; }

    // ---- controllers ----
    SidebarTabViewController* viewController() const { return viewController_.get(); }
    // Takes it over; none drops the current one (its state is cached first).
    // The replaced controller is invalidated before the new one is stored.
    void setViewController(std::unique_ptr<SidebarTabViewController> controller);
    // Finds or makes the content controller (none when the perspective has
    // no content class) and has the sidebar controller prepare it, every time.
    ContentViewController* contentViewControllerForWindowController(DocumentWindowController* windowController);
    // The content controller made so far (none before the window asked).
    ContentViewController* existingContentViewController() const { return contentViewController_.get(); }
    // Custom tabs: the live fetch of the perspective's rows, made on first
    // read (the same object every time); none for a built-in tab.
    VLMLivePerspectiveFetch* livePerspectiveFetch();
    bool hasLivePerspectiveFetch() const { return livePerspectiveFetch_ != nullptr; }
    // The sidebar controller's answer (false without one).
    bool hasSidebarContent() const;
    // The reload a mode change schedules is pending.
    bool needsReload() const { return needsReload_; }
    // Replaces the sidebar controller when the perspective's mode needs the
    // other tree class (the sidebar then reloads its views); nothing otherwise.
    void reloadInResponseToModeChangeIfNecessary();

    // The layout settings the view options offer to open (a no-op until the
    // preferences window has a Layout pane).
    void showGlobalLayoutSettings() {}

    // ---- restorable state (forwarded to the sidebar controller, cached without one) ----
    void prepareDefaultState() override;
    void restorePersistentState() override;
    void restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason) override;
    QVariantMap restorableWindowState(VLMRestorableStateRequestReason reason) override;
    QStringList keyPathsAffectingRestorableWindowState() const override;
    // The state kept while the tab has no sidebar controller (empty when none).
    QVariantMap cachedRestorableState() const;
    bool isCachingRestorableState() const;

    // The keys above.
    QVariant valueForKey(const QString& key) const override;

    // The classes of custom perspectives' tabs: the sidebar controller for the
    // mode (tag mode: a Tags tree, project mode: a Projects tree) and the
    // content pane. By default the application's tree tabs and custom panes;
    // the application registers them at start (next to the built-in
    // classes); tests give their own. Without them a custom tab has no
    // controllers.
    using CustomSidebarTabViewControllerFactory =
        std::function<std::unique_ptr<SidebarTabViewController>(SidebarTab* owner, VLMXMLDataStore* store, bool tagMode)>;
    using CustomContentViewControllerFactory = std::function<std::unique_ptr<ContentViewController>(
        const QString& identifier, DocumentWindowController*, SidebarTabViewController*, VLMPerspectiveProtocol*)>;
    static void setCustomPerspectiveClasses(CustomSidebarTabViewControllerFactory sidebar,
                                            CustomContentViewControllerFactory content);
    static bool hasCustomPerspectiveClasses();

    // The marker of "no cached state": one dictionary per process.
    static const QVariantMap& notCachingRestorableStateMarker();
    // A perspective's content state as the tab compares it (custom
    // perspectives' "restorableContentState"; none for built-in ones).
    static QVariant restorableContentStateOfPerspective(VLMPerspectiveProtocol* perspective);

private:
    // Which sidebar controller the tab needs now.
    std::unique_ptr<SidebarTabViewController> makeSidebarTabViewController(VLMXMLDataStore* store);
    bool viewControllerFitsCurrentMode() const;
    void validateCachedViewControllers();
    void modeDidChange();
    void stopObservingMode();
    void dropContentViewController();

    bool invalidated_ = false;
    bool active_ = false;
    bool restoringStateDuringUndoOrRedo_ = false;
    bool needsReload_ = false;
    std::unique_ptr<SidebarTabViewController> viewController_;
    SidebarTabOwner* owner_ = nullptr;
    VLMPerspectiveProtocol* perspective_ = nullptr;
    std::unique_ptr<VLMLivePerspectiveFetch> livePerspectiveFetch_;
    QString identifier_;
    std::unique_ptr<ContentViewController> contentViewController_;
    QVariant viewControllerPerspectiveRestorableContentState_;
    QVariantMap cachedRestorableState_;
    bool observedTagMode_ = false;
    bool viewControllerMadeForTagMode_ = false;
    platform::ObservationToken modeObservation_;
    platform::ObservationToken countersObservation_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velloc
