/*
 * Builds the nested widgets around the sidebar's content and swaps that content when another tab
 * is displayed. SidebarTabView creates the nesting once, on its first tab list, and displayTab
 * then passes the chosen tab's view down to the content wrapper. The wrapper keeps one layout slot
 * above the status bar, filled either by a view or by a stretch. Tabs dropped from the list are
 * reported to the controller and then invalidated, in that order.
 */
#include "App/Tabs/SidebarChrome.h"

#include "App/Tabs/SidebarTab.h"
#include "App/Tabs/SidebarTabViewController.h"

#include <QEvent>
#include <QHBoxLayout>
#include "App/Theme/VLIToolbarImages.h"

#include <QIcon>
#include <QSet>
#include <QVBoxLayout>

namespace velloc {

// ---- status bar ----

SidebarStatusBar::SidebarStatusBar(QWidget* parent) : BackgroundColorView(parent)
{
    setObjectName(QStringLiteral("SidebarStatusBar"));
    setBackgroundColorThemeKey(SidebarBackgroundColorThemeKey);
    setFixedHeight(DesignedHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    borderView_ = new QFrame(this);
    borderView_->setObjectName(QStringLiteral("SidebarStatusBarBorder"));
    borderView_->setFixedHeight(1);
    borderView_->setAutoFillBackground(true);
    column->addWidget(borderView_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(AddItemButtonLeadingMargin, 0, AddItemButtonLeadingMargin, 0);
    row->setSpacing(4);
    addItemButton_ = new QToolButton(this);
    addItemButton_->setObjectName(QStringLiteral("SidebarAddItemButton"));
    addItemButton_->setAutoRaise(true);
    addItemButton_->setIcon(VLIToolbarImage(QStringLiteral("list-add")));
    actionGearButton_ = new QToolButton(this);
    actionGearButton_->setObjectName(QStringLiteral("SidebarActionGearButton"));
    actionGearButton_->setAutoRaise(true);
    actionGearButton_->setIcon(VLIToolbarImage(QStringLiteral("view-more")));
    // NoFocus leaves the keyboard focus where it was when a button is clicked, and InstantPopup
    // opens a button's menu on the press, without a delay.
    for (QToolButton* button : {addItemButton_.data(), actionGearButton_.data()}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    row->addWidget(addItemButton_);
    row->addStretch(1);
    row->addWidget(actionGearButton_);
    // The row takes all the height the hairline leaves: 28 - 1 = 27 pixels.
    column->addLayout(row, 1);
    applyColors();
}

void SidebarStatusBar::changeEvent(QEvent* event)
{
    BackgroundColorView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
}

void SidebarStatusBar::applyColors()
{
    // The hairline follows the desktop's light or dark palette.
    if (borderView_) {
        // Starts from the hairline's own palette so that only the Window role changes, the one its
        // automatic background fill paints with. A role set explicitly no longer follows the
        // parent's palette, so this has to run again after each palette or style change. The new
        // palette goes to the child, so it does not trigger the bar's own changeEvent again.
        QPalette borderPalette = borderView_->palette();
        borderPalette.setColor(QPalette::Window, palette().color(QPalette::Mid));
        borderView_->setPalette(borderPalette);
    }
}

// ---- content wrapper ----

SidebarContentWrapperView::SidebarContentWrapperView(SidebarStatusBar* statusBar, QWidget* parent)
    : QWidget(parent), statusBar_(statusBar)
{
    setObjectName(QStringLiteral("SidebarContentWrapperView"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addStretch(1);
    if (statusBar_) {
        // Changing the parent hides a widget, hence the show() after it.
        statusBar_->setParent(this);
        layout_->addWidget(statusBar_);
        statusBar_->show();
    }
}

void SidebarContentWrapperView::setContentView(QWidget* view)
{
    // Returning early also keeps the change counter still and spares the shown view a hide and
    // show.
    if (view == contentView_)
        return;
    ++contentViewChanges_;
    if (statusBar_)
        statusBar_->update();
    if (contentView_) {
        // removeWidget ends only the layout's hold on the view. Clearing the parent ends the
        // ownership as well, so destroying the wrapper does not delete a view that has been
        // swapped out.
        layout_->removeWidget(contentView_);
        contentView_->hide();
        contentView_->setParent(nullptr);
    }
    // Without a content view the stretch keeps the status bar at the bottom.
    if (layout_->count() > 0 && layout_->itemAt(0)->spacerItem())
        delete layout_->takeAt(0);
    // The top slot is free now, so index 0 places the new view or stretch above the status bar.
    // The factor 1 gives it the spare height, as the bar's height is fixed.
    contentView_ = view;
    if (view) {
        view->setParent(this);
        layout_->insertWidget(0, view, 1);
        view->show();
    } else {
        layout_->insertStretch(0, 1);
    }
}

// ---- background ----

SidebarBackgroundView::SidebarBackgroundView(QWidget* contentView, QWidget* parent) : BackgroundColorView(parent)
{
    setObjectName(QStringLiteral("SidebarBackgroundView"));
    setBackgroundColorThemeKey(SidebarBackgroundColorThemeKey);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (contentView)
        layout->addWidget(contentView);
}

// ---- tab view ----

SidebarTabView::SidebarTabView(SidebarTabViewDelegate* controller, std::vector<SidebarTab*> tabs, SidebarStatusBar* statusBar,
                               QWidget* parent)
    : QWidget(parent), controller_(controller), statusBar_(statusBar)
{
    setObjectName(QStringLiteral("SidebarTabView"));
    setAccessibleName(QStringLiteral("SidebarTabView"));
    // On this first call orderedTabs_ is still empty, so no tab is announced or invalidated; the
    // list is stored and the subviews are built.
    setOrderedTabs(std::move(tabs));
}

void SidebarTabView::setOrderedTabs(std::vector<SidebarTab*> tabs)
{
    // Going from A, B, C to C, A drops only B; a changed order alone removes nothing.
    const QSet<SidebarTab*> kept(tabs.begin(), tabs.end());
    // The loop walks a copy, so a callback that reaches this view cannot disturb the iteration.
    // Until the loop ends, orderedTabs() still returns the old list.
    const std::vector<SidebarTab*> previous = orderedTabs_;
    for (SidebarTab* tab : previous) {
        if (kept.contains(tab))
            continue;
        if (controller_)
            controller_->sidebarTabViewWillRemoveTab(this, tab);
        tab->invalidate();
    }
    orderedTabs_ = std::move(tabs);
    setUpSubviewsIfNeeded();
}

void SidebarTabView::setUpSubviewsIfNeeded()
{
    // tintView_ doubles as the mark that the nesting exists; later tab lists reuse it.
    if (tintView_)
        return;
    // Made without a parent: the background's layout adopts it, so it is deleted together with the
    // tab view.
    contentWrapperView_ = new SidebarContentWrapperView(statusBar_);
    tintView_ = new SidebarBackgroundView(contentWrapperView_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tintView_);
}

void SidebarTabView::displayTab(SidebarTab* tab)
{
    if (!tab)
        return;
    if (SidebarTabViewController* controller = tab->viewController())
        if (QWidget* view = controller->view())
            contentWrapperView_->setContentView(view);
    tintView_->update();
}

} // namespace velloc
