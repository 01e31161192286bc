/*
 * Builds a header over a stacked container and swaps one borrowed content pane with a placeholder
 * in that stack. The installed pane is a raw pointer that counts only while the pane is among this
 * controller's children, so methods go through liveContent() before they use it. Installing loads
 * both views, makes the pane a child, brings its view to the front and takes the placeholder out;
 * removing runs the other way. Both end by queuing a status refresh, which reads the texts from
 * the pane on the next turn and shows the filter part when the sidebar has a selection.
 */
#include "App/ContentControllers/ContentWrapperViewController.h"

#include "App/ContentControllers/ContentHeaderView.h"
#include "App/ContentControllers/ContentViewController.h"
#include "App/DocumentWindowController.h"
#include "App/Theme/BackgroundColorView.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Tr.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMTabTreeController.h"
#include "VellocUI/VLUIColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velloc {

namespace {

// The filter status's funnel, in the status text's colour.
QPixmap filterGlyph(const QColor& color, qreal devicePixelRatio)
{
    // The path is drawn in 12 by 12 logical units whatever the screen. At a ratio of 2 the pixmap
    // holds 24 by 24 pixels, and the ratio set on it before painting scales the same coordinates
    // up.
    const int side = 12;
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared before the funnel is painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath funnel;
    funnel.moveTo(1, 1.5);
    funnel.lineTo(11, 1.5);
    funnel.lineTo(7, 6.5);
    funnel.lineTo(7, 10.5);
    funnel.lineTo(5, 9.5);
    funnel.lineTo(5, 6.5);
    funnel.closeSubpath();
    painter.fillPath(funnel, color);
    return pixmap;
}

} // namespace

// ---- the placeholder ----

ContentPlaceholderViewController::ContentPlaceholderViewController()
{
    setIdentifier(QStringLiteral("ContentPlaceholder"));
    VLIThemedAppearance::addThemedAppearanceClient(this);
}

ContentPlaceholderViewController::~ContentPlaceholderViewController() { VLIThemedAppearance::removeThemedAppearanceClient(this); }

QWidget* ContentPlaceholderViewController::loadView()
{
    auto* view = new BackgroundColorView;
    view->setObjectName(QStringLiteral("ContentPlaceholder"));
    background_ = view;
    // Comes after background_ is set, because the colour is applied through that pointer.
    applyThemeColors();
    return view;
}

void ContentPlaceholderViewController::applyThemeColors()
{
    // The pointer is null before the view is loaded and after it is destroyed; the cast then gives
    // null and a theme change does nothing.
    if (auto* box = qobject_cast<BackgroundColorView*>(background_.data()))
        box->setBackgroundColor(VLUIColor::contentBackgroundPlatformColor());
}

// ---- the wrapper ----

ContentWrapperViewController::ContentWrapperViewController()
{
    setIdentifier(QStringLiteral("ContentWrapper"));
    placeholder_ = new ContentPlaceholderViewController;
    addChildViewController(placeholder_);
    VLIThemedAppearance::addThemedAppearanceClient(this);
}

ContentWrapperViewController::~ContentWrapperViewController()
{
    *alive_ = false;
    VLIThemedAppearance::removeThemedAppearanceClient(this);
    // Added in viewDidLoad() only, so this also runs for a wrapper whose view was never loaded.
    VLIFontRegistry::removeFontRegistryClient(this);
    // The pane is its sidebar tab's: it leaves with its view, unharmed.
    if (liveContent()) {
        // Asks isViewLoaded() first, so that no view is built just to be taken down.
        if (QWidget* view = content_->isViewLoaded() ? content_->view() : nullptr) {
            if (containerLayout_)
                containerLayout_->removeWidget(view);
            view->hide();
            // Qt deletes a widget's children with it, so the pane's view has to leave the
            // container before the container goes.
            view->setParent(nullptr);
        }
        content_->removeFromParentViewController();
        content_ = nullptr;
    }
}

QWidget* ContentWrapperViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("ContentWrapper"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new ContentHeaderView(view);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(12, 6, 12, 7);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    title_ = new QLabel(header_);
    title_->setObjectName(QStringLiteral("ContentHeaderTitle"));
    // Without this, QLabel guesses the format, and a title such as "<b>Home</b>" would be shown as
    // markup instead of as typed.
    title_->setTextFormat(Qt::PlainText);
    status_ = new QLabel(header_);
    status_->setObjectName(QStringLiteral("ContentHeaderStatus"));
    status_->setTextFormat(Qt::PlainText);
    texts->addWidget(title_);
    texts->addWidget(status_);
    // The stretch of 1 gives the texts the spare width; the filter part, added with 0, keeps its
    // own size at the end of the row.
    row->addLayout(texts, 1);

    filterContainer_ = new QWidget(header_);
    filterContainer_->setObjectName(QStringLiteral("ContentHeaderFilterStatus"));
    auto* filterRow = new QHBoxLayout(filterContainer_);
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(4);
    filterIcon_ = new QLabel(filterContainer_);
    filterIcon_->setObjectName(QStringLiteral("ContentHeaderFilterIcon"));
    filterStatus_ = new QLabel(filterContainer_);
    filterStatus_->setObjectName(QStringLiteral("ContentHeaderFilterStatusText"));
    filterStatus_->setTextFormat(Qt::PlainText);
    clearFilter_ = new QToolButton(filterContainer_);
    clearFilter_->setObjectName(QStringLiteral("ContentHeaderClearFilterButton"));
    clearFilter_->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it was.
    clearFilter_->setFocusPolicy(Qt::NoFocus);
    clearFilter_->setIcon(clearFilter_->style()->standardIcon(QStyle::SP_LineEditClearButton));
    clearFilter_->setAccessibleName(Tr::tr("clear filter"));
    clearFilter_->setToolTip(Tr::tr("Clear the sidebar selection"));
    QObject::connect(clearFilter_, &QToolButton::clicked, clearFilter_, [this] { handleClearFilterButton(); });
    filterRow->addWidget(filterIcon_);
    filterRow->addWidget(filterStatus_);
    filterRow->addWidget(clearFilter_);
    row->addWidget(filterContainer_, 0, Qt::AlignVCenter);
    column->addWidget(header_);

    container_ = new QWidget(view);
    container_->setObjectName(QStringLiteral("ContentContainer"));
    containerLayout_ = new QStackedLayout(container_);
    containerLayout_->setContentsMargins(0, 0, 0, 0);
    // The first widget added to an empty stacked layout becomes its current one, so the
    // placeholder shows without a showPlaceholder() call.
    containerLayout_->addWidget(placeholder_->view());
    column->addWidget(container_, 1);
    return view;
}

void ContentWrapperViewController::viewDidLoad()
{
    // The labels exist from here on. applyFonts() and applyThemeColors() return early without a
    // loaded view, so the first styling is done here.
    VLIFontRegistry::addFontRegistryClient(this);
    title_->clear();
    status_->clear();
    filterStatus_->clear();
    filterContainer_->hide();
    // The icon says nothing the text does not.
    filterIcon_->setAccessibleName(QString());
    applyFonts();
    applyThemeColors();
}

// The comma operator calls view() first, which loads the view and so fills the pointer that is
// then returned. The accessors below work the same way.
ContentHeaderView* ContentWrapperViewController::headerView() { return view(), header_.data(); }
QLabel* ContentWrapperViewController::titleTextField() { return view(), title_.data(); }
QLabel* ContentWrapperViewController::statusTextField() { return view(), status_.data(); }
QWidget* ContentWrapperViewController::filterStatusContainerView() { return view(), filterContainer_.data(); }
QLabel* ContentWrapperViewController::filterStatusTextField() { return view(), filterStatus_.data(); }
QLabel* ContentWrapperViewController::filterStatusIcon() { return view(), filterIcon_.data(); }
QToolButton* ContentWrapperViewController::clearFilterButton() { return view(), clearFilter_.data(); }
QWidget* ContentWrapperViewController::containerView() { return view(), container_.data(); }

bool ContentWrapperViewController::isHeaderVisible() const { return headerShown_; }

// Needs the view loaded, since it works on containerLayout_. The parent and index checks let it be
// called with true again without adding the placeholder twice.
void ContentWrapperViewController::showPlaceholder(bool shown)
{
    QWidget* placeholderView = placeholder_->view();
    if (shown) {
        if (placeholder_->parentViewController() != this)
            addChildViewController(placeholder_);
        if (containerLayout_->indexOf(placeholderView) < 0)
            containerLayout_->addWidget(placeholderView);
        containerLayout_->setCurrentWidget(placeholderView);
        placeholderView->show();
    } else {
        containerLayout_->removeWidget(placeholderView);
        placeholderView->hide();
        // Kept (not a child while hidden, as the content is the child then).
        placeholder_->removeFromParentViewController();
        placeholderView->setParent(container_);
    }
}

// Compares the pointer without following it, since content_ may point to a destroyed pane. Being
// const, it leaves the stale pointer in place; liveContent() clears it.
ContentViewController* ContentWrapperViewController::contentViewController() const
{
    // A pane that is destroyed leaves its parent's children (ViewController).
    return content_ && childViewControllers().contains(content_) ? content_ : nullptr;
}

ContentViewController* ContentWrapperViewController::liveContent()
{
    // The pane has already left the children here, so observers that read the key get none both
    // before and after this change.
    if (content_ && !contentViewController()) {
        willChangeValueForKey(ContentWrapperViewControllerContentViewControllerKey);
        content_ = nullptr;
        didChangeValueForKey(ContentWrapperViewControllerContentViewControllerKey);
        if (isViewLoaded()) {
            showPlaceholder(true);
            title_->clear();
        }
    }
    return content_;
}

void ContentWrapperViewController::installContentViewController(ContentViewController* controller)
{
    if (!controller || controller == liveContent())
        return;
    // liveContent() above has dropped a dead pane, so what is left is a living pane other than the
    // new one. It leaves first, so two are never installed together.
    if (content_)
        removeContentViewController();
    view();
    QWidget* contentView = controller->view();

    contentView->setGeometry(container_->rect());
    willChangeValueForKey(ContentWrapperViewControllerContentViewControllerKey);
    content_ = controller;
    // A child for the responder chain and setNeedsUpdateStatusText; the
    // sidebar tab still owns it (the destructor gives it back).
    addChildViewController(controller);
    // Announced only after the pane is a child: contentViewController() gives none until then, and
    // an observer reading the key would miss the new pane.
    didChangeValueForKey(ContentWrapperViewControllerContentViewControllerKey);

    headerShown_ = controller->wantsHeaderView();
    header_->setVisible(headerShown_);
    title_->setText(controller->title());

    containerLayout_->addWidget(contentView);
    containerLayout_->setCurrentWidget(contentView);
    contentView->show();
    // Settles the pane's geometry now instead of waiting for the posted layout request.
    if (QLayout* layout = contentView->layout())
        layout->activate();
    showPlaceholder(false);
    setNeedsUpdateStatusText(true);
}

void ContentWrapperViewController::removeContentViewController()
{
    if (!liveContent())
        return;
    ContentViewController* old = content_;
    // Runs while the pane is still installed and still a child, before its view is taken out.
    old->resignCurrentContentViewController();
    if (platform::Window* window = this->window())
        window->setInitialFirstResponder(nullptr);

    // The old pane is still a child at this point, so observers read it before the change and none
    // after it.
    willChangeValueForKey(ContentWrapperViewControllerContentViewControllerKey);
    content_ = nullptr;
    didChangeValueForKey(ContentWrapperViewControllerContentViewControllerKey);

    showPlaceholder(true);
    if (QWidget* oldView = old->isViewLoaded() ? old->view() : nullptr) {
        containerLayout_->removeWidget(oldView);
        oldView->hide();
        oldView->setParent(nullptr);
    }
    old->removeFromParentViewController();
    title_->clear();
    setNeedsUpdateStatusText(true);
}

// Asked when a refresh is requested, not again when the queued turn runs.
bool ContentWrapperViewController::canQueueStatusUpdate()
{
    if (!isViewLoaded())
        return false;
    platform::Window* window = this->window();
    auto* controller = window ? dynamic_cast<DocumentWindowController*>(window->windowController()) : nullptr;
    return controller && !controller->isClearingDocument() && controller->document();
}

void ContentWrapperViewController::setNeedsUpdateStatusText(bool needed)
{
    // Cancelling only lowers the flag; the scheduled callback still runs and returns. With true,
    // false, true in one turn, two callbacks are scheduled: the first refreshes and lowers the
    // flag, the second does nothing.
    if (!needed) {
        updateStatusTextQueued_ = false;
        return;
    }
    if (updateStatusTextQueued_ || !canQueueStatusUpdate())
        return;
    updateStatusTextQueued_ = true;
    // The wrapper may be destroyed before the next turn. Its shared flag then goes with it, and
    // the callback tests for that before it reads a member.
    std::weak_ptr<bool> alive = alive_;
    platform::RunLoop::performOnNextTurn([this, alive] {
        if (alive.expired() || !updateStatusTextQueued_)
            return;
        updateStatusText();
    });
}

void ContentWrapperViewController::updateStatusText()
{
    // Lowered first, so a direct call makes a pending callback idle, and a request made during the
    // refresh can queue a new one.
    updateStatusTextQueued_ = false;
    view();
    liveContent();
    status_->setText(content_ ? content_->statusText() : QString());
    filterStatus_->setText(content_ ? content_->filterStatusText() : QString());
    // Visibility depends on the selection, not on the filter text: one selected node shows the
    // container, while no selection, or no pane, association or sidebar tree, hides it.
    bool filtered = false;
    if (content_)
        if (VLMContentTreeAssociation* association = content_->contentAssociation())
            if (VLMTabTreeController* sidebar = association->sidebarTreeController())
                filtered = !sidebar->selectedNodes().isEmpty();
    filterContainer_->setVisible(filtered);
}

QVariant ContentWrapperViewController::valueForKey(const QString& key) const
{
    if (key == ContentWrapperViewControllerContentViewControllerKey)
        return platform::keyValueObjectVariant(contentViewController());
    return KeyValueObservable::valueForKey(key);
}

void ContentWrapperViewController::handleClearFilterButton()
{
    // Changes only the selection; the filter container stays as it is until updateStatusText()
    // next runs.
    if (liveContent())
        content_->clearSidebarSelection();
}

void ContentWrapperViewController::applyFonts()
{
    if (!isViewLoaded())
        return;
    const VLIFontRegistry* fonts = VLIFontRegistry::sharedFontRegistry();
    title_->setFont(fonts->activeSet().perspectiveBarTitleFont);
    status_->setFont(fonts->activeSet().perspectiveBarSubtitleFont);
    // A copy, so the italic does not reach the registry's font, which the status line uses
    // upright.
    QFont italic = fonts->activeSet().perspectiveBarSubtitleFont;
    italic.setItalic(true);
    filterStatus_->setFont(italic);
}

void ContentWrapperViewController::applyThemeColors()
{
    // The wrapper is a theme client from its constructor on, so a change can arrive before the
    // labels exist; viewDidLoad() applies the colours later.
    if (!isViewLoaded())
        return;
    placeholder_->applyThemeColors();
    // The secondary text of the theme: readable on the header in light and dark.
    const QColor subheader = VLUIColor::metadataTextPlatformColor();
    for (QLabel* label : {status_.data(), filterStatus_.data()}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, subheader);
        label->setPalette(p);
        label->update();
    }
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, VLUIColor::titleTextPlatformColor());
    title_->setPalette(titlePalette);
    // The glyph's colour is fixed in its pixels, unlike a label's text, so it is drawn anew for
    // each theme change at the label's current pixel ratio.
    filterIcon_->setPixmap(filterGlyph(subheader, filterIcon_->devicePixelRatioF()));
}

} // namespace velloc
