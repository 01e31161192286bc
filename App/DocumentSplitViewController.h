#pragma once
// The four panes of a database window side by side, in this fixed order:
// the perspective bar (64 points wide, 82 while it shows titles; never
// collapses when the window shrinks), the sidebar (240 to 440; collapses, also
// when the window shrinks), the content (at least 440; never collapses) and
// the inspector (exactly the theme's InspectorSidebarWidth).
//
// The controller shows, hides and toggles the panes (with or without
// animation), keeps the sidebar's width, remembers whether the person wants
// the sidebar (wantsSidebar: set by their own show and hide only, never by
// the automatic ones of a perspective switch) and decides whether a
// perspective's sidebar shows when it is visited. Every show, hide and resize
// reports a view-state change (the window's restorable state records the
// panes). In full screen, the pointer resting at the window's right edge
// slides the inspector in; moving back over the rest of the window slides
// it out again, unless it was shown some other way.

#include "App/Theme/VLIThemedAppearance.h"
#include "Platform/ObservationToken.h"
#include "PlatformUI/SplitViewController.h"

#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class VLPreference;

namespace platform {
struct MenuItemDescription;
}

namespace velloc {

class BackgroundColorView;
class DocumentSplitViewController;
class PerspectiveBarViewController;

// A pane of the split view: a themed background holding one content widget
// (the sidebar's, the content's or the inspector's), or a message when there
// is none.
class DocumentPaneViewController : public platform::ViewController {
public:
    // `backgroundThemeKey` names the themed colour of the pane's background.
    DocumentPaneViewController(const QString& identifier, const QString& backgroundThemeKey);
    ~DocumentPaneViewController() override;

    // The pane takes the widget and deletes the one it replaces (none: empty).
    void setContentView(QWidget* view);
    QWidget* contentView() const { return contentView_; }
    // Shown centred while the pane has no content view (empty: nothing).
    void setMessage(const QString& message);
    QString message() const;

    QString responderName() const override { return identifier(); }

protected:
    QWidget* loadView() override;

private:
    QString backgroundThemeKey_;
    QPointer<QWidget> contentView_;
    QPointer<QLabel> messageLabel_;
    QString message_;
};

// The split view: dividers in the product's separator colour, redrawn when the
// theme changes, and the inspector's hover areas: a strip one point wide along
// the window's right edge while the inspector is hidden, and the area left of
// a shown inspector (left when the pointer leaves the inspector towards it).
class DocumentSplitView : public platform::SplitView, public VLIThemedAppearanceClient {
    Q_OBJECT
public:
    explicit DocumentSplitView(DocumentSplitViewController* controller, QWidget* parent = nullptr);
    ~DocumentSplitView() override;

    QColor dividerColor() const;
    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override;

    // Places (or removes) the hover areas for the panes as they are now.
    void updateTrackingAreas();
    // The strip's view (none while the inspector shows).
    QWidget* autoshowTrackingView() const { return autoshowStrip_; }
    // The pointer rests in the strip; the inspector was shown by the hover
    // and hides when the pointer moves left of it.
    bool autoshowContainsMouse() const { return autoshowContainsMouse_; }
    bool isAutohidePrimed() const { return autohidePrimed_; }
    // The delay before the hover shows the inspector in full screen
    // ("InspectorAutoshowHoverTrackerDelay", 0.25 s).
    static double autoshowDelay();

    // Without the panes that give way when the window narrows (the sidebar):
    // the window may be narrower than all panes at their minimum.
    QSize minimumSizeHint() const override;

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void autoshowEntered();
    void pointerLeftInspector(const QPoint& globalPosition);

    DocumentSplitViewController* documentController_;
    QPointer<QWidget> autoshowStrip_;
    QPointer<QWidget> watchedInspector_;
    bool autoshowContainsMouse_ = false;
    bool autohidePrimed_ = false;
    std::shared_ptr<int> autoshowGeneration_ = std::make_shared<int>(0);
};

class DocumentSplitViewItem : public platform::SplitViewItem {
public:
    using SplitViewItem::SplitViewItem;
};

// The sidebar's item: the content-list behaviour, or the sidebar behaviour
// with the preference "DocumentSidebarUsesTwoSidebarItems".
class DocumentSidebarSplitViewItem : public DocumentSplitViewItem {
public:
    explicit DocumentSidebarSplitViewItem(platform::ViewController* viewController);
    static bool usesTwoSidebarItems();
    void setCollapsed(bool collapsed, bool animated = false) override;
};

class DocumentSplitViewController : public platform::SplitViewController {
public:
    enum Pane { PerspectiveBarPane = 0, SidebarPane = 1, ContentPane = 2, InspectorPane = 3 };
    static constexpr int PerspectiveBarWidth = 64;
    static constexpr int PerspectiveBarWidthWithTitles = 82;
    static constexpr int SidebarIntrinsicWidthMinimumWithContent = 240;
    static constexpr int SidebarIntrinsicWidthMaximumWithContent = 440;
    static constexpr int ContentMinimumWidth = 440;
    // The sidebar of a window without saved state.
    static constexpr int DefaultSidebarWidth = 330;

    DocumentSplitViewController();
    ~DocumentSplitViewController() override;

    // The perspective bar's show-titles preference (PerspectiveNavbarView's).
    static VLPreference* showTitlePreference();
    // 82 while the bar shows titles, else 64.
    static int perspectiveBarWidthForShowingTitles(bool showsTitles);

    // The panes (the view controllers of items 0 to 3).
    PerspectiveBarViewController* perspectiveBarViewController() const;
    DocumentPaneViewController* sidebarViewController() const;
    DocumentPaneViewController* contentWrapperViewController() const;
    DocumentPaneViewController* inspectorViewController() const;
    DocumentSplitView* documentSplitView();

    bool isPerspectiveBarCollapsed() const;
    bool isSidebarCollapsed() const;
    bool isInspectorCollapsed() const;

    void togglePerspectiveBarAnimated(bool animated);
    void toggleSidebarAnimated(bool animated);
    void toggleInspectorAnimated(bool animated);
    void showPerspectiveBarAnimated(bool animated);
    void hidePerspectiveBarAnimated(bool animated);
    void showInspectorAnimated(bool animated);
    void hideInspectorAnimated(bool animated);
    // The person's own show and hide (they set wantsSidebar).
    void showSidebarAnimated(bool animated) { showSidebar(animated, false); }
    void hideSidebarAnimated(bool animated) { hideSidebar(animated, false); }
    // Automatic changes pass isAutohiding and leave wantsSidebar alone.
    // Showing does nothing while the active perspective has no sidebar content.
    void showSidebar(bool animated, bool isAutohiding);
    void hideSidebar(bool animated, bool isAutohiding);
    bool wantsSidebar() const { return wantsSidebar_; }

    // The active perspective (the window controller tells the split view
    // controller when one becomes active) and whether its sidebar has content.
    void sidebarTabDidBecomeActive(const QString& perspectiveIdentifier);
    QString activePerspectiveIdentifier() const { return activePerspectiveIdentifier_; }
    bool hasSidebarContent() const;
    // Until the sidebar tabs answer for themselves: the built-in perspectives
    // with a sidebar tree (Projects, Tags, Forecast, Nearby, Review) have
    // sidebar content; the Inbox, Flagged, Search and custom ones have none.
    static bool perspectiveHasSidebarContent(const QString& identifier);
    // The active tab tells whether it has sidebar content (before it becomes
    // active); that answer then holds for it over the table above.
    void setActiveTabHasSidebarContent(std::optional<bool> hasContent) { activeTabHasSidebarContent_ = hasContent; }
    // After a perspective became active: its sidebar shows when its behaviour
    // is to show it (0, every perspective's until perspectives store another)
    // and the person wants the sidebar; else it hides. Without animation.
    void updateSidebarVisibilityForPerspective(const QString& identifier, int showsSidebarWhenVisitingBehavior = 0);

    // 0 while the sidebar is collapsed, else its width.
    double sidebarWidth() const;
    // Places the divider after the sidebar at the bar's width plus `width`
    // (kept within the sidebar's limits).
    void setSidebarWidth(double width);
    void updatePerspectiveBarWidth();
    // The inspector's width from the theme (InspectorSidebarWidth).
    void updateInspectorWidth();

    // The panes' entries of the window's restorable state, with their
    // defaults: "perspectiveBarVisible" (true), "sidebarWidth" (330; 0 while
    // collapsed), "inspectorVisible" (false). Restoring reads each entry on
    // its own; an entry of the wrong type reads as its default.
    QVariantMap restorablePaneState() const;
    void restorePaneState(const QVariantMap& state);

    // Told after every show, hide and resize of a pane (the window
    // controller's viewStateDidChange); without one the window's restorable
    // state is marked stale.
    void setViewStateDidChangeHandler(std::function<void()> handler) { viewStateDidChange_ = std::move(handler); }

    // The View menu's pane commands, for the main menu: "togglePerspectiveBar:",
    // "velloc_toggleSidebar:" (Ctrl+Alt+S) and "toggleInspectorPanel:" (Ctrl+Alt+I).
    static QList<platform::MenuItemDescription> paneMenuItemDescriptions();

    void splitViewWillResizeSubviews() override;
    void splitViewDidResizeSubviews() override;

    QString responderName() const override { return QStringLiteral("DocumentSplitViewController"); }

    bool validateMenuItem(platform::MenuItem* item) override;
    bool validateToolbarItem(platform::ToolbarItem* item) override;
    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override;

protected:
    platform::SplitView* makeSplitView() override;
    void viewDidLoad() override;

private:
    friend class DocumentSplitView;
    // Whether the pane commands' item is enabled; nullopt for other actions.
    std::optional<bool> paneCommandEnabled(const QString& action, bool forToolbar) const;
    platform::SplitViewItem* itemAt(int index) const;
    void setPaneCollapsed(int index, bool collapsed, bool animated);
    void endTitleEditing();
    void reportViewStateChange();
    void applyPendingSidebarWidth();
    // Collapses the sidebar when the split view is too narrow for every pane,
    // and shows it again once there is room (if it went that way).
    void fitSidebarToWidth(int width);
    // The person clicked the active perspective in the bar: its outline goes
    // back to the top, or, already at the top, the sidebar shows or hides.
    void perspectiveBarDidReenterCurrentPerspective();

    bool wantsSidebar_ = true;
    // The window grew too narrow for the sidebar: it comes back when there is room.
    bool sidebarCollapsedByResize_ = false;
    // A sidebar width asked for before the split view was laid out.
    int pendingSidebarWidth_ = 0;
    int reportingSuspended_ = 0;
    bool perspectiveHasSidebarContent(const QString& identifier, std::optional<bool> known) const;
    QString activePerspectiveIdentifier_;
    std::optional<bool> activeTabHasSidebarContent_;
    std::function<void()> viewStateDidChange_;
    platform::ObservationToken showTitlePreferenceObservationToken_;
};

} // namespace velloc
