/*
 * Lays out view controllers side by side in a QSplitter and lets single panes collapse, with or
 * without a slide. The controller owns the items; an item records its settings at any time, and
 * they reach the widgets once the view is loaded. Items and splitter widgets are kept in the same
 * order, because the code uses one index for both. Collapsing starts in
 * SplitViewItem::setCollapsed(), which flips the flag and calls itemCollapsedChanged() to work out
 * the new widths and apply them.
 */
#include "PlatformUI/SplitViewController.h"

#include <QResizeEvent>
#include <QVariantAnimation>

namespace platform {

namespace {

// Shared by all split view controllers; zero or less turns the slide off.
int durationMs = 150;

} // namespace

SplitView::SplitView(SplitViewController* controller, QWidget* parent) : QSplitter(Qt::Horizontal, parent), controller_(controller)
{
    // Dragging a divider cannot close a pane, so collapsed_ changes only through setCollapsed().
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        if (controller_)
            controller_->splitViewDidResizeSubviews();
    });
}

void SplitView::setPositionOfDivider(int position, int index)
{
    // QSplitter's handle 0 lies before the first widget and is not used, so divider n is handle n
    // + 1. With three panes, dividers 0 and 1 are valid; 2 is rejected because 2 + 1 reaches the
    // count.
    if (index < 0 || index + 1 >= count())
        return;
    moveSplitter(position, index + 1);
}

void SplitView::resizeEvent(QResizeEvent* event)
{
    if (controller_)
        controller_->splitViewWillResizeSubviews();
    QSplitter::resizeEvent(event);
    if (controller_)
        controller_->splitViewDidResizeSubviews();
}

SplitViewItem::SplitViewItem(ViewController* viewController, Behavior behavior)
    : viewController_(viewController), behavior_(behavior)
{
    if (behavior == Behavior::Sidebar || behavior == Behavior::Inspector)
        canCollapse_ = true;
}

SplitViewItem::~SplitViewItem() = default;

void SplitViewItem::setCollapsed(bool collapsed, bool animated)
{
    // An unchanged state returns early, so no slide is restarted. Without a controller the flag is
    // only recorded, and applied when the view is loaded or inserted.
    if (collapsed == collapsed_)
        return;
    collapsed_ = collapsed;
    if (controller_)
        controller_->itemCollapsedChanged(this, animated);
}

void SplitViewItem::setCanCollapseFromWindowResize(bool can) { canCollapseFromWindowResize_ = can; }

void SplitViewItem::setMinimumThickness(int thickness)
{
    minimumThickness_ = std::max(0, thickness);
    // Asking for the view could load it too early, so an unloaded one gets its limits from
    // loadView() or insertSplitViewItem().
    if (viewController_->isViewLoaded())
        viewController_->view()->setMinimumWidth(minimumThickness_);
}

void SplitViewItem::setMaximumThickness(int thickness)
{
    maximumThickness_ = std::max(0, thickness);
    // Zero means no maximum, which Qt expresses as QWIDGETSIZE_MAX.
    if (viewController_->isViewLoaded())
        viewController_->view()->setMaximumWidth(maximumThickness_ > 0 ? maximumThickness_ : QWIDGETSIZE_MAX);
}

void SplitViewItem::setHoldingPriority(float priority)
{
    holdingPriority_ = priority;
    if (controller_)
        controller_->applyStretch();
}

int SplitViewItem::thickness() const
{
    if (collapsed_ || !viewController_->isViewLoaded())
        return 0;
    return viewController_->view()->width();
}

SplitViewController::SplitViewController()
{
    // The platform's sidebar command: the first sidebar item shows or hides.
    addActionHandler(QStringLiteral("toggleSidebar:"), [this](QObject*) {
        for (auto& item : items_)
            if (item->behavior_ == SplitViewItem::Behavior::Sidebar) {
                item->setCollapsed(!item->collapsed_, true);
                return;
            }
    });
}

SplitViewController::~SplitViewController()
{
    // The view outlives this part of the controller for a moment; it must not call back.
    if (splitView_)
        splitView_->controller_ = nullptr;
    // The step callbacks capture this controller, so a running slide must stop before the
    // controller goes.
    for (auto& item : items_)
        if (item->animation_)
            item->animation_->stop();
}

QWidget* SplitViewController::loadView()
{
    splitView_ = makeSplitView();
    for (auto& item : items_) {
        QWidget* view = item->viewController_->view();
        splitView_->addWidget(view);
        view->setMinimumWidth(item->minimumThickness_);
        view->setMaximumWidth(item->maximumThickness_ > 0 ? item->maximumThickness_ : QWIDGETSIZE_MAX);
        view->setVisible(!item->collapsed_);
    }
    applyStretch();
    return splitView_;
}

SplitView* SplitViewController::splitView()
{
    // splitView_ is set by loadView(), so the view is requested first.
    view();
    return splitView_;
}

QList<SplitViewItem*> SplitViewController::splitViewItems() const
{
    QList<SplitViewItem*> result;
    for (const auto& item : items_)
        result.append(item.get());
    return result;
}

void SplitViewController::addSplitViewItem(SplitViewItem* item) { insertSplitViewItem(item, int(items_.size())); }

void SplitViewController::insertSplitViewItem(SplitViewItem* item, int index)
{
    // The controller takes ownership, so an item that already belongs to one is refused; otherwise
    // two owners would delete it.
    if (!item || item->controller_)
        return;
    // With three items, an index of 9 becomes 3 (the end) and -1 becomes 0.
    index = std::clamp(index, 0, int(items_.size()));
    item->controller_ = this;
    addChildViewController(item->viewController_);
    items_.insert(items_.begin() + index, std::unique_ptr<SplitViewItem>(item));
    if (splitView_) {
        QWidget* view = item->viewController_->view();
        splitView_->insertWidget(index, view);
        view->setMinimumWidth(item->minimumThickness_);
        view->setMaximumWidth(item->maximumThickness_ > 0 ? item->maximumThickness_ : QWIDGETSIZE_MAX);
        view->setVisible(!item->collapsed_);
        applyStretch();
    }
}

void SplitViewController::removeSplitViewItem(SplitViewItem* item)
{
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->get() == item) {
            // Ownership is moved out before the erase so that the item's view controller can still
            // be read. The item is destroyed before the controller it points to. After this call,
            // pointers to either are invalid.
            std::unique_ptr<SplitViewItem> owned = std::move(*it);
            items_.erase(it);
            ViewController* vc = owned->viewController_;
            owned.reset();
            delete vc; // was our child; its view leaves the split view with it
            applyStretch();
            return;
        }
}

SplitViewItem* SplitViewController::splitViewItemForViewController(const ViewController* controller) const
{
    for (const auto& item : items_)
        if (item->viewController_ == controller)
            return item.get();
    return nullptr;
}

void SplitViewController::applyStretch()
{
    if (!splitView_ || items_.empty())
        return;
    // The items holding their size least take up the changes of the window.
    float lowest = items_.front()->holdingPriority_;
    for (const auto& item : items_)
        lowest = std::min(lowest, item->holdingPriority_);
    // Priorities 250, 200 and 260 give stretch factors 0, 1 and 0; items that tie for the lowest
    // share the stretch.
    for (int i = 0; i < int(items_.size()); ++i)
        splitView_->setStretchFactor(i, items_[i]->holdingPriority_ <= lowest ? 1 : 0);
}

// Runs after collapsed_ has changed, so the flag names the state to reach. It works out the widths
// before (from) and after (to), then applies the result at once or slides between them.
void SplitViewController::itemCollapsedChanged(SplitViewItem* item, bool animated)
{
    if (!splitView_)
        return;
    QWidget* view = item->viewController_->view();
    const int index = splitView_->indexOf(view);
    if (index < 0)
        return;
    if (item->animation_) {
        item->animation_->stop();
        delete item->animation_;
        item->animation_ = nullptr;
    }
    QList<int> from = splitView_->sizes();
    // The item that gives or takes the width: the one holding its size least.
    int donor = -1;
    for (int i = 0; i < int(items_.size()); ++i) {
        if (i == index || items_[i]->collapsed_)
            continue;
        if (donor < 0 || items_[i]->holdingPriority_ < items_[donor]->holdingPriority_)
            donor = i;
    }
    if (item->collapsed_) {
        // Remembers the width to come back to. A pane that is not on screen keeps the value it
        // had.
        if (view->isVisible() && view->width() > 0)
            item->expandedThickness_ = view->width();
    } else {
        // The splitter reports 0 for hidden widgets, so the pane is shown and the sizes are read
        // again. Its own start is then set to 0 so that it opens from nothing.
        view->setVisible(true);
        from = splitView_->sizes();
        from[index] = 0;
    }
    QList<int> to = from;
    if (item->collapsed_) {
        // With widths 200 and 600, collapsing the first pane gives 0 and 800, so the total stays
        // the same.
        if (donor >= 0)
            to[donor] += from[index];
        to[index] = 0;
    } else {
        // Uses the remembered width, or on a first opening the larger of minimum and size hint.
        // With a minimum of 180, a hint of 240 and a maximum of 220, the result is 220. The
        // minimum is applied last and wins if the limits conflict.
        int wanted = item->expandedThickness_ > 0 ? item->expandedThickness_ : std::max(item->minimumThickness_, view->sizeHint().width());
        if (item->maximumThickness_ > 0)
            wanted = std::min(wanted, item->maximumThickness_);
        wanted = std::max(wanted, item->minimumThickness_);
        if (donor >= 0)
            to[donor] = std::max(0, to[donor] - wanted);
        to[index] = wanted;
    }
    // Captures by value because it may run after this function has returned. A collapsing pane is
    // hidden only here, at the end, so it stays visible while it shrinks.
    auto finish = [this, item, view, to] {
        if (item->collapsed_)
            view->setVisible(false);
        else
            splitView_->setSizes(to);
        splitViewDidResizeSubviews();
    };
    // A splitter that is not visible has nothing to animate, so the final layout is applied
    // directly.
    if (!animated || durationMs <= 0 || !splitView_->isVisible()) {
        if (!item->collapsed_)
            splitView_->setSizes(to);
        finish();
        return;
    }
    // Widths slide between the two layouts; minimum widths are lifted meanwhile.
    const int savedMinimum = view->minimumWidth();
    // QSplitter does not size a pane below its minimum width, which would stop the slide short of
    // 0.
    view->setMinimumWidth(0);
    // A child of the split view, so it goes with it (also when the window
    // closes before a deferred deletion runs).
    auto* animation = new QVariantAnimation(splitView_);
    item->animation_ = animation;
    animation->setDuration(durationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, splitView_, [this, from, to](const QVariant& value) {
        const double t = value.toDouble();
        QList<int> sizes;
        // At t = 0.25, going from 200 and 600 to 0 and 800 gives 150 and 650.
        for (int i = 0; i < from.size(); ++i)
            sizes.append(int(from[i] + (to[i] - from[i]) * t));
        splitView_->setSizes(sizes);
    });
    QObject::connect(animation, &QVariantAnimation::finished, splitView_, [item, view, savedMinimum, finish] {
        // Restored before finish(), so the final sizes are set under the real minimum.
        view->setMinimumWidth(savedMinimum);
        // This runs inside the animation's own signal, so deletion is deferred. The pointer is
        // cleared so that the next toggle does not stop or delete it again.
        item->animation_->deleteLater();
        item->animation_ = nullptr;
        finish();
    });
    animation->start();
}

QVariantMap SplitViewController::saveState() const
{
    QVariantList items;
    for (const auto& item : items_) {
        // A collapsed pane saves the width it would reopen with, since its current thickness is 0.
        const int size = item->collapsed_ ? item->expandedThickness_ : item->thickness();
        items.append(QVariantMap{{QStringLiteral("collapsed"), item->collapsed_}, {QStringLiteral("size"), size}});
    }
    return {{QStringLiteral("items"), items}};
}

void SplitViewController::restoreState(const QVariantMap& state)
{
    const QVariantList saved = state.value(QStringLiteral("items")).toList();
    if (saved.size() != int(items_.size()))
        return; // a state of another layout says nothing about this one
    // Loads the view first, because the sizes below need the splitter.
    view();
    QList<int> sizes;
    for (int i = 0; i < saved.size(); ++i) {
        const QVariantMap entry = saved.at(i).toMap();
        SplitViewItem* item = items_[i].get();
        const int size = std::max(0, entry.value(QStringLiteral("size")).toInt());
        // Set before setCollapsed(), which uses it as the width for reopening. A missing, zero or
        // negative size keeps the earlier value.
        if (size > 0)
            item->expandedThickness_ = size;
        // A saved collapse is ignored for an item that may not collapse: with a saved size of 200
        // it stays open at 200. No slide is used, since setSizes() below settles all panes
        // together.
        item->setCollapsed(entry.value(QStringLiteral("collapsed")).toBool() && item->canCollapse_, false);
        sizes.append(item->collapsed_ ? 0 : size);
    }
    splitView_->setSizes(sizes);
    splitViewDidResizeSubviews();
}

// Read when a slide starts, so a running one keeps its duration.
void SplitViewController::setAnimationDuration(int milliseconds) { durationMs = milliseconds; }
int SplitViewController::animationDuration() { return durationMs; }

} // namespace platform
