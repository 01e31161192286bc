#pragma once
// A split view controller: ordered items side by side, each with a view
// controller, that can be collapsed and expanded (with or without animation),
// sized within their limits, and whose state (collapsed flags and sizes) can be
// saved and restored.

#include "PlatformUI/ViewController.h"

#include <QPointer>
#include <QSplitter>
#include <algorithm>

class QVariantAnimation;

namespace platform {

class SplitViewController;

class SplitView : public QSplitter {
    Q_OBJECT
public:
    explicit SplitView(SplitViewController* controller, QWidget* parent = nullptr);
    // Places the divider after item `index` at `position` (from the left edge).
    void setPositionOfDivider(int position, int index);
    int dividerThickness() const { return handleWidth(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class SplitViewController;
    SplitViewController* controller_;
};

class SplitViewItem {
public:
    enum class Behavior { Default, Sidebar, ContentList, Inspector };
    explicit SplitViewItem(ViewController* viewController, Behavior behavior = Behavior::Default);
    virtual ~SplitViewItem();

    ViewController* viewController() const { return viewController_; }
    Behavior behavior() const { return behavior_; }
    void setBehavior(Behavior behavior) { behavior_ = behavior; }
    SplitViewController* splitViewController() const { return controller_; }

    bool isCollapsed() const { return collapsed_; }
    virtual void setCollapsed(bool collapsed, bool animated = false);
    bool canCollapse() const { return canCollapse_; }
    void setCanCollapse(bool can) { canCollapse_ = can; }
    bool canCollapseFromWindowResize() const { return canCollapseFromWindowResize_; }
    void setCanCollapseFromWindowResize(bool can);

    // Thickness limits; a maximum of 0 means none.
    int minimumThickness() const { return minimumThickness_; }
    void setMinimumThickness(int thickness);
    int maximumThickness() const { return maximumThickness_; }
    void setMaximumThickness(int thickness);
    // Higher holds its size when the split view resizes (the platform's 1–1000 scale).
    float holdingPriority() const { return holdingPriority_; }
    void setHoldingPriority(float priority);

    // The item's current width (0 while collapsed).
    int thickness() const;
    // The width the item comes back with when it expands (0: its size hint).
    int expandedThickness() const { return expandedThickness_; }
    void setExpandedThickness(int thickness) { expandedThickness_ = std::max(0, thickness); }

private:
    friend class SplitViewController;
    SplitViewController* controller_ = nullptr;
    ViewController* viewController_;
    Behavior behavior_;
    bool collapsed_ = false;
    bool canCollapse_ = false;
    bool canCollapseFromWindowResize_ = true;
    int minimumThickness_ = 0;
    int maximumThickness_ = 0;
    float holdingPriority_ = 250;
    int expandedThickness_ = 0;
    QPointer<QVariantAnimation> animation_;
};

class SplitViewController : public ViewController {
public:
    SplitViewController();
    ~SplitViewController() override;

    SplitView* splitView();
    QList<SplitViewItem*> splitViewItems() const;
    // The controller owns its items and their view controllers.
    void addSplitViewItem(SplitViewItem* item);
    void insertSplitViewItem(SplitViewItem* item, int index);
    void removeSplitViewItem(SplitViewItem* item);
    SplitViewItem* splitViewItemForViewController(const ViewController* controller) const;

    void setPositionOfDivider(int position, int index) { splitView()->setPositionOfDivider(position, index); }

    // Collapsed flags and sizes, as a property list.
    QVariantMap saveState() const;
    void restoreState(const QVariantMap& state);

    // The duration of animated collapse and expansion (0 for none).
    static void setAnimationDuration(int milliseconds);
    static int animationDuration();

    // Resize notifications; subclasses adjust widths or record state.
    virtual void splitViewWillResizeSubviews() {}
    virtual void splitViewDidResizeSubviews() {}

    QString responderName() const override { return QStringLiteral("SplitViewController"); }

protected:
    QWidget* loadView() override;
    // Makes the split view as the view loads; subclasses make their own kind.
    virtual SplitView* makeSplitView() { return new SplitView(this); }

private:
    friend class SplitViewItem;
    friend class SplitView;
    void applyStretch();
    void itemCollapsedChanged(SplitViewItem* item, bool animated);

    std::vector<std::unique_ptr<SplitViewItem>> items_;
    QPointer<SplitView> splitView_; // the window may delete the view first
};

} // namespace platform
