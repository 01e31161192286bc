#pragma once
// The views that frame a window's sidebar: the tab view (the sidebar view
// controller's only child view), the background behind it, the content
// wrapper that stacks the active tab's sidebar view above the status bar, and
// the status bar with its hairline border and its two buttons (add item,
// action gear). They decide nothing about perspectives.
//
// Nesting, outermost first: SidebarTabView → SidebarBackgroundView →
// SidebarContentWrapperView → the tab's view above the SidebarStatusBar.
// Main thread only.

#include "App/Theme/BackgroundColorView.h"

#include <QFrame>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <vector>


class QVBoxLayout;

namespace velloc {

class SidebarTab;
class SidebarTabView;
class SidebarViewController;

// What the tab view tells its controller (the sidebar view controller).
class SidebarTabViewDelegate {
public:
    virtual ~SidebarTabViewDelegate() = default;
    // Before a tab leaves the tab view (and is invalidated).
    virtual void sidebarTabViewWillRemoveTab(SidebarTabView* tabView, SidebarTab* tab) = 0;
};

// The theme key of the sidebar's colour (the status bar and the background).
inline const QString SidebarBackgroundColorThemeKey = QStringLiteral("SidebarBackgroundColor");

// The bar at the bottom of the sidebar: the add-item button at the leading
// edge, the action-gear button at the trailing edge, a hairline above. It
// takes the sidebar's themed colour.
class SidebarStatusBar : public BackgroundColorView {
    Q_OBJECT
public:
    explicit SidebarStatusBar(QWidget* parent = nullptr);
    QToolButton* addItemButton() const { return addItemButton_; }
    QToolButton* actionGearButton() const { return actionGearButton_; }
    QFrame* borderView() const { return borderView_; }
    static constexpr int DesignedHeight = 28;
    static constexpr int AddItemButtonLeadingMargin = 8;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
    QPointer<QToolButton> addItemButton_;
    QPointer<QToolButton> actionGearButton_;
    QPointer<QFrame> borderView_;
};

// The active tab's sidebar view above the status bar; the content view fills
// the width and the height above the bar. Without a content view only the bar shows.
class SidebarContentWrapperView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarContentWrapperView(SidebarStatusBar* statusBar, QWidget* parent = nullptr);
    QWidget* contentView() const { return contentView_; }
    // Takes the view out of its old parent; the previous content view is
    // hidden and handed back to no parent (its controller owns it).
    void setContentView(QWidget* view);
    SidebarStatusBar* statusBar() const { return statusBar_; }
    // How many times the content view changed (a switch to the view already
    // shown changes nothing).
    int contentViewChangeCount() const { return contentViewChanges_; }

private:
    QPointer<QWidget> contentView_;
    QPointer<SidebarStatusBar> statusBar_;
    QVBoxLayout* layout_ = nullptr;
    int contentViewChanges_ = 0;
};

// The sidebar's background: the sidebar colour of the theme behind the wrapper.
class SidebarBackgroundView : public BackgroundColorView {
    Q_OBJECT
public:
    explicit SidebarBackgroundView(QWidget* contentView, QWidget* parent = nullptr);
};

// The tab view: keeps the tabs in sidebar order and shows the active one's view.
class SidebarTabView : public QWidget {
    Q_OBJECT
public:
    SidebarTabView(SidebarTabViewDelegate* controller, std::vector<SidebarTab*> tabs, SidebarStatusBar* statusBar,
                   QWidget* parent = nullptr);

    const std::vector<SidebarTab*>& orderedTabs() const { return orderedTabs_; }
    // Tabs that are not in the new list are announced to the controller
    // (sidebarTabViewWillRemoveTab, which deactivates the active one) and
    // invalidated; the list given twice invalidates nothing.
    void setOrderedTabs(std::vector<SidebarTab*> tabs);
    // Shows the tab's sidebar view (a tab without one leaves the previous
    // view in place); none: nothing happens.
    void displayTab(SidebarTab* tab);

    SidebarContentWrapperView* contentWrapperView() const { return contentWrapperView_; }
    SidebarBackgroundView* tintView() const { return tintView_; }
    SidebarStatusBar* statusBar() const { return statusBar_; }

private:
    void setUpSubviewsIfNeeded();

    std::vector<SidebarTab*> orderedTabs_;
    SidebarTabViewDelegate* controller_ = nullptr;
    QPointer<SidebarContentWrapperView> contentWrapperView_;
    QPointer<SidebarBackgroundView> tintView_;
    QPointer<SidebarStatusBar> statusBar_;
};

} // namespace velloc
