/*
 * Arranges a database window as four panes side by side: perspective bar, sidebar, content and
 * inspector. Commands and automatic changes meet in setPaneCollapsed, which moves the focus,
 * collapses or shows the pane, refreshes the hover areas and reports the change. For the sidebar
 * the controller keeps apart what the person wants, what a narrow window forced and a width still
 * waiting for layout, so that an automatic hiding can be undone. The split view itself watches the
 * pointer to bring the inspector in and out in full screen. Restoring saved state suspends
 * reporting until it is done.
 */
#include "App/DocumentSplitViewController.h"

#include "App/PerspectiveBarViewController.h"
#include "App/Theme/BackgroundColorView.h"
#include "App/Theme/VLIAppearance.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Tr.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/MenuDescription.h"
#include "PlatformUI/OutlineView.h"
#include "PlatformUI/Toolbar.h"
#include "PlatformUI/Window.h"
#include "TesselBase/TBLoadAction.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocUI/PerspectiveNavbarView.h"
#include "VellocUI/VLUIColor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

namespace velloc {

namespace {

const QString UsesTwoSidebarItemsKey = QStringLiteral("DocumentSidebarUsesTwoSidebarItems");
const QString AutoshowDelayKey = QStringLiteral("InspectorAutoshowHoverTrackerDelay");

const QString PerspectiveBarVisibleKey = QStringLiteral("perspectiveBarVisible");
const QString SidebarWidthKey = QStringLiteral("sidebarWidth");
const QString InspectorVisibleKey = QStringLiteral("inspectorVisible");

const QString TogglePerspectiveBarAction = QStringLiteral("togglePerspectiveBar:");
const QString ToggleSidebarAction = QStringLiteral("velloc_toggleSidebar:");
const QString ToggleInspectorAction = QStringLiteral("toggleInspectorPanel:");

// The platform's priority of a drag that cannot resize the window, less 5.
constexpr float SidebarHoldingPriority = 485;
// The bar never gives or takes width as the window resizes.
constexpr float PerspectiveBarHoldingPriority = 1000;

// Only a stored boolean counts: an absent entry, the number 1 or the text "true" all give the
// fallback.
bool boolEntry(const QVariantMap& state, const QString& key, bool fallback)
{
    const QVariant value = state.value(key);
    return value.metaType().id() == QMetaType::Bool ? value.toBool() : fallback;
}

// Accepts the numeric types only, and of those only finite values from 0 up. A saved 0 is
// therefore kept, which matters because it means a hidden sidebar, while -5, NaN or the text "200"
// give the fallback.
double numberEntry(const QVariantMap& state, const QString& key, double fallback)
{
    const QVariant value = state.value(key);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        return std::isfinite(number) && number >= 0 ? number : fallback;
    }
    default:
        return fallback;
    }
}

// Fills the whole handle with the split view's divider colour. The colour is asked for at each
// paint, so after a theme change a plain update() of the handle is enough.
class DocumentSplitHandle : public QSplitterHandle {
public:
    DocumentSplitHandle(Qt::Orientation orientation, DocumentSplitView* parent) : QSplitterHandle(orientation, parent), view_(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), view_->dividerColor());
    }

private:
    DocumentSplitView* view_;
};

} // namespace

TB_LOAD_ACTION(DocumentSplitViewPreferences)
{
    // These defaults have to be in place before the preferences are first read:
    // usesTwoSidebarItems keeps the first value it gets.
    VLPreference::registerDefaults({{UsesTwoSidebarItemsKey, false}, {AutoshowDelayKey, 0.25}});
}

// ---- panes ----

DocumentPaneViewController::DocumentPaneViewController(const QString& identifier, const QString& backgroundThemeKey)
    : backgroundThemeKey_(backgroundThemeKey)
{
    setIdentifier(identifier);
}

DocumentPaneViewController::~DocumentPaneViewController() = default;

QWidget* DocumentPaneViewController::loadView()
{
    auto* background = new BackgroundColorView;
    background->setObjectName(identifier());
    background->setBackgroundColorThemeKey(backgroundThemeKey_);
    auto* layout = new QVBoxLayout(background);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = new QLabel(background);
    label->setObjectName(identifier() + QStringLiteral("Message"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setFont(VLIFontRegistry::sharedFontRegistry()->noContentTitleFont());
    label->setContentsMargins(24, 24, 24, 24);
    // The message may have been set before the view existed; setMessage stores it before it asks
    // for the view, so the label starts with the right text.
    label->setText(message_);
    label->setVisible(!message_.isEmpty() && !contentView_);
    layout->addWidget(label);
    messageLabel_ = label;
    // The message's font follows the registry's.
    platform::NotificationCenter::defaultCenter().addObserver(label, VLIFontRegistryConfigurationDidChangeNotification, nullptr,
                                                              [label](const platform::Notification&) {
                                                                  label->setFont(VLIFontRegistry::sharedFontRegistry()->noContentTitleFont());
                                                              });
    return background;
}

void DocumentPaneViewController::setContentView(QWidget* contentView)
{
    // Setting the same widget again must stop here, since the lines below delete the present
    // content before they take the new one.
    if (contentView == contentView_)
        return;
    // Asking for the view first makes sure that the layout and the message label exist. The pane
    // then deletes its old content and adopts the new one as a child. Passing null empties the
    // pane, which brings its message back if there is one.
    QWidget* pane = view();
    delete contentView_.data();
    contentView_ = contentView;
    if (contentView) {
        contentView->setParent(pane);
        pane->layout()->addWidget(contentView);
        contentView->show();
    }
    if (messageLabel_)
        messageLabel_->setVisible(!message_.isEmpty() && !contentView_);
}

void DocumentPaneViewController::setMessage(const QString& message)
{
    message_ = message;
    view();
    if (messageLabel_) {
        messageLabel_->setText(message);
        messageLabel_->setVisible(!message_.isEmpty() && !contentView_);
    }
}

QString DocumentPaneViewController::message() const { return message_; }

// ---- the split view ----

DocumentSplitView::DocumentSplitView(DocumentSplitViewController* controller, QWidget* parent)
    : platform::SplitView(controller, parent), documentController_(controller)
{
    setObjectName(QStringLiteral("DocumentSplitView"));
    setHandleWidth(1);
    VLIThemedAppearance::addThemedAppearanceClient(this);
}

DocumentSplitView::~DocumentSplitView()
{
    VLIThemedAppearance::removeThemedAppearanceClient(this);
    // A delayed autoshow compares the generation it started with, so raising the number here makes
    // those still waiting do nothing.
    ++*autoshowGeneration_;
}

QColor DocumentSplitView::dividerColor() const { return VLUIColor::splitViewSeparatorPlatformColor(); }

void DocumentSplitView::themedAppearanceDidChange(VLIThemedAppearance*)
{
    // The inspector's width comes from the appearance too, so it is brought up to date before the
    // dividers are drawn again.
    if (documentController_)
        documentController_->updateInspectorWidth();
    for (int i = 0; i < count(); ++i)
        if (QSplitterHandle* h = handle(i))
            h->update();
    update();
}

// Leaves out of the minimum what a window resize may collapse, so the window can become narrow
// enough for fitSidebarToWidth to hide the sidebar. With a hint of 900, a sidebar minimum of 200
// and a divider of 1, the result is 699. Counting the sidebar in would stop the window at 900,
// before the collapse could happen.
QSize DocumentSplitView::minimumSizeHint() const
{
    QSize hint = platform::SplitView::minimumSizeHint();
    if (!documentController_)
        return hint;
    for (platform::SplitViewItem* item : documentController_->splitViewItems())
        if (item->canCollapseFromWindowResize() && item->canCollapse() && !item->isCollapsed())
            hint.rwidth() -= item->minimumThickness() + handleWidth();
    return hint;
}

QSplitterHandle* DocumentSplitView::createHandle() { return new DocumentSplitHandle(orientation(), this); }

// The preference object is looked up once but its value is read on every call, so a changed delay
// applies from the next hover. A negative value counts as 0.
double DocumentSplitView::autoshowDelay()
{
    static VLPreference* preference = VLPreference::preferenceForKey(AutoshowDelayKey);
    return std::max(0.0, preference->doubleValue());
}

void DocumentSplitView::resizeEvent(QResizeEvent* event)
{
    platform::SplitView::resizeEvent(event);
    updateTrackingAreas();
}

void DocumentSplitView::showEvent(QShowEvent* event)
{
    platform::SplitView::showEvent(event);
    // Shown, the split view has its width: a sidebar width given before takes effect.
    if (documentController_)
        documentController_->applyPendingSidebarWidth();
    updateTrackingAreas();
}

// Keeps one of two watches, depending on the inspector. While it is collapsed, a strip at the
// right edge waits for the pointer; while it is shown, the strip is gone and an event filter on
// the inspector's view notices the pointer leaving. It has to run after each change of size or of
// a pane's visibility, because neither watch follows by itself.
void DocumentSplitView::updateTrackingAreas()
{
    const bool inspectorShown = documentController_ && !documentController_->isInspectorCollapsed();
    // The strip: a transparent view one point wide over the right edge, laid
    // over the split view by its parent (a child of the split view would be a pane).
    QWidget* host = parentWidget();
    if (inspectorShown || !host) {
        delete autoshowStrip_.data();
        autoshowContainsMouse_ = false;
    } else {
        if (!autoshowStrip_) {
            autoshowStrip_ = new QWidget(host);
            autoshowStrip_->setObjectName(QStringLiteral("InspectorAutoshowHoverArea"));
            autoshowStrip_->setAttribute(Qt::WA_NoSystemBackground);
            autoshowStrip_->installEventFilter(this);
        }
        // The strip lives in the host's coordinates, so the edge is mapped there. A split view
        // 1000 wide and 700 high placed at (0, 30) in its host gets a strip at (999, 30), 1 wide
        // and 700 high.
        const QRect area(mapTo(host, QPoint(width() - 1, 0)), QSize(1, height()));
        if (autoshowStrip_->geometry() != area)
            autoshowStrip_->setGeometry(area);
        autoshowStrip_->show();
        // Raised each time so that the split view, its sibling, does not cover it and take the
        // pointer events.
        autoshowStrip_->raise();
    }
    // Leaving a shown inspector towards the rest of the window is entering the area left of it.
    QWidget* inspector = documentController_ && inspectorShown ? documentController_->inspectorViewController()->view() : nullptr;
    // The filter moves only when the watched widget changes. With the inspector collapsed the new
    // value is null, which just removes the filter from the old one.
    if (inspector != watchedInspector_) {
        if (watchedInspector_)
            watchedInspector_->removeEventFilter(this);
        watchedInspector_ = inspector;
        if (inspector)
            inspector->installEventFilter(this);
    }
}

// Only observes: the events of the strip and the inspector go on to the base class and are not
// swallowed here.
bool DocumentSplitView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == autoshowStrip_) {
        if (event->type() == QEvent::Enter)
            autoshowEntered();
        else if (event->type() == QEvent::Leave)
            autoshowContainsMouse_ = false;
    } else if (watched == watchedInspector_ && event->type() == QEvent::Leave) {
        pointerLeftInspector(QCursor::pos());
    }
    return platform::SplitView::eventFilter(watched, event);
}

void DocumentSplitView::autoshowEntered()
{
    autoshowContainsMouse_ = true;
    platform::Window* window = platform::Window::windowForWidget(this);
    if (!window || !window->isFullScreen())
        return; // outside full screen the strip only records the pointer
    // Each entry gets its own number, so an older timer cannot act for a newer hover. If the
    // pointer enters as 5, leaves and enters again as 6, the timer of 5 finds 6 and stops, and the
    // inspector waits the full delay from the second entry.
    const int generation = ++*autoshowGeneration_;
    std::weak_ptr<int> alive = autoshowGeneration_;
    QPointer<DocumentSplitView> self(this);
    platform::RunLoop::performAfterDelay(autoshowDelay(), [self, alive, generation] {
        // The first two tests must come before the rest, which reads through the pointers they
        // check. After them, the pointer must still be on the strip: leaving it clears
        // autoshowContainsMouse_ and so cancels the showing.
        if (alive.expired() || !self || *alive.lock() != generation || !self->autoshowContainsMouse_ || !self->documentController_)
            return;
        self->autoshowContainsMouse_ = false;
        self->documentController_->showInspectorAnimated(true);
        // Set only here, so that leaving the inspector hides it after a hover brought it in. An
        // inspector opened by command does not set this.
        self->autohidePrimed_ = true;
    }, this);
}

// Hides an inspector that a hover brought in once the pointer moves back over the other panes.
// With the inspector's left edge at 800 in a view 1060 wide, leaving to x 790 gives -10 in the
// inspector and hides it. Leaving over the right or top edge returns early and keeps it primed for
// the next leave.
void DocumentSplitView::pointerLeftInspector(const QPoint& globalPosition)
{
    if (!autohidePrimed_ || !documentController_ || !watchedInspector_)
        return;
    // Only towards the rest of the split view: left of the inspector, inside the view.
    const QPoint inInspector = watchedInspector_->mapFromGlobal(globalPosition);
    const QPoint inView = mapFromGlobal(globalPosition);
    if (inInspector.x() >= 0 || !rect().contains(inView))
        return;
    // Cleared before hiding, so one hover leads to at most one automatic hiding.
    autohidePrimed_ = false;
    documentController_->hideInspectorAnimated(true);
}

// ---- items ----

DocumentSidebarSplitViewItem::DocumentSidebarSplitViewItem(platform::ViewController* viewController)
    : DocumentSplitViewItem(viewController, usesTwoSidebarItems() ? Behavior::Sidebar : Behavior::ContentList)
{
    setCanCollapse(true);
}

// The value, not just the preference, is kept from the first call. A change therefore has no
// effect until the application starts again, and the sidebars of all windows use the same
// behaviour.
bool DocumentSidebarSplitViewItem::usesTwoSidebarItems()
{
    static const bool uses = VLPreference::preferenceForKey(UsesTwoSidebarItemsKey)->boolValue();
    return uses;
}

void DocumentSidebarSplitViewItem::setCollapsed(bool collapsed, bool animated)
{
    DocumentSplitViewItem::setCollapsed(collapsed, animated);
    // The divider beside the sidebar is drawn again at once.
    if (viewController()->isViewLoaded())
        if (auto* split = qobject_cast<QSplitter*>(viewController()->view()->parentWidget()))
            for (int i = 0; i < split->count(); ++i)
                if (QSplitterHandle* h = split->handle(i))
                    h->update();
}

// ---- the controller ----

DocumentSplitViewController::DocumentSplitViewController()
{
    // The items are added in the order of the pane indices. itemAt and the typed accessors, which
    // cast without checking, depend on that order.
    auto* barController = new PerspectiveBarViewController;
    barController->setReenterHandler([this] { perspectiveBarDidReenterCurrentPerspective(); });
    auto* bar = new DocumentSplitViewItem(barController);
    bar->setCanCollapse(true);
    bar->setCanCollapseFromWindowResize(false);
    bar->setHoldingPriority(PerspectiveBarHoldingPriority);
    const int barWidth = perspectiveBarWidthForShowingTitles(showTitlePreference()->boolValue());
    // Equal minimum and maximum fix the bar's width. updatePerspectiveBarWidth later reads the
    // maximum as the width now in force.
    bar->setMinimumThickness(barWidth);
    bar->setMaximumThickness(barWidth);
    addSplitViewItem(bar);

    auto* sidebar = new DocumentSidebarSplitViewItem(new DocumentPaneViewController(QStringLiteral("SidebarPane"), QStringLiteral("SidebarBackgroundColor")));
    sidebar->setCanCollapseFromWindowResize(true);
    sidebar->setHoldingPriority(SidebarHoldingPriority);
    sidebar->setMinimumThickness(SidebarIntrinsicWidthMinimumWithContent);
    sidebar->setMaximumThickness(SidebarIntrinsicWidthMaximumWithContent);
    sidebar->setExpandedThickness(DefaultSidebarWidth);
    addSplitViewItem(sidebar);

    auto* content = new DocumentSplitViewItem(new DocumentPaneViewController(QStringLiteral("ContentPane"), QStringLiteral("ContentBackgroundColor")));
    content->setMinimumThickness(ContentMinimumWidth);
    addSplitViewItem(content);

    auto* inspector = new DocumentSplitViewItem(
        new DocumentPaneViewController(QStringLiteral("InspectorPane"), QStringLiteral("InspectorBackgroundColor")),
        platform::SplitViewItem::Behavior::Inspector);
    inspector->setCanCollapse(true);
    // A window starts with its inspector hidden.
    inspector->setCollapsed(true, false);
    addSplitViewItem(inspector);
    // This looks up the inspector's item by index, so it can run only after all four items have
    // been added.
    updateInspectorWidth();

    // The platform's sidebar command and the window's pane commands.
    addActionHandler(QStringLiteral("toggleSidebar:"), [this](QObject*) { toggleSidebarAnimated(true); });
    addActionHandler(TogglePerspectiveBarAction, [this](QObject*) { togglePerspectiveBarAnimated(true); });
    addActionHandler(ToggleSidebarAction, [this](QObject*) { toggleSidebarAnimated(true); });
    addActionHandler(ToggleInspectorAction, [this](QObject*) { toggleInspectorAnimated(true); });

    // The bar's width follows the show-titles preference, without reloading the window.
    showTitlePreferenceObservationToken_ = VLPreference::addObserverForPreference(showTitlePreference(), [this](VLPreference*) {
        updatePerspectiveBarWidth();
    });
}

DocumentSplitViewController::~DocumentSplitViewController() = default;

VLPreference* DocumentSplitViewController::showTitlePreference() { return PerspectiveNavbarView::showTitleObservablePreference(); }

int DocumentSplitViewController::perspectiveBarWidthForShowingTitles(bool showsTitles)
{
    return showsTitles ? PerspectiveBarWidthWithTitles : PerspectiveBarWidth;
}

platform::SplitView* DocumentSplitViewController::makeSplitView() { return new DocumentSplitView(this); }

void DocumentSplitViewController::viewDidLoad()
{
    updatePerspectiveBarWidth();
    // The person's first window shows the sidebar at its usual width.
    setSidebarWidth(DefaultSidebarWidth);
}

// An index outside the items gives null. setPaneCollapsed tests for that, while the accessors and
// width methods use the result directly and so need all four panes to be there.
platform::SplitViewItem* DocumentSplitViewController::itemAt(int index) const
{
    const QList<platform::SplitViewItem*> items = splitViewItems();
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

PerspectiveBarViewController* DocumentSplitViewController::perspectiveBarViewController() const
{
    return static_cast<PerspectiveBarViewController*>(itemAt(PerspectiveBarPane)->viewController());
}

DocumentPaneViewController* DocumentSplitViewController::sidebarViewController() const
{
    return static_cast<DocumentPaneViewController*>(itemAt(SidebarPane)->viewController());
}

DocumentPaneViewController* DocumentSplitViewController::contentWrapperViewController() const
{
    return static_cast<DocumentPaneViewController*>(itemAt(ContentPane)->viewController());
}

DocumentPaneViewController* DocumentSplitViewController::inspectorViewController() const
{
    return static_cast<DocumentPaneViewController*>(itemAt(InspectorPane)->viewController());
}

DocumentSplitView* DocumentSplitViewController::documentSplitView() { return static_cast<DocumentSplitView*>(splitView()); }

bool DocumentSplitViewController::isPerspectiveBarCollapsed() const { return itemAt(PerspectiveBarPane)->isCollapsed(); }
bool DocumentSplitViewController::isSidebarCollapsed() const { return itemAt(SidebarPane)->isCollapsed(); }
bool DocumentSplitViewController::isInspectorCollapsed() const { return itemAt(InspectorPane)->isCollapsed(); }

void DocumentSplitViewController::togglePerspectiveBarAnimated(bool animated)
{
    if (isPerspectiveBarCollapsed())
        showPerspectiveBarAnimated(animated);
    else
        hidePerspectiveBarAnimated(animated);
}

void DocumentSplitViewController::toggleSidebarAnimated(bool animated)
{
    if (isSidebarCollapsed())
        showSidebarAnimated(animated);
    else
        hideSidebarAnimated(animated);
}

void DocumentSplitViewController::toggleInspectorAnimated(bool animated)
{
    if (isInspectorCollapsed())
        showInspectorAnimated(animated);
    else
        hideInspectorAnimated(animated);
}

void DocumentSplitViewController::showPerspectiveBarAnimated(bool animated) { setPaneCollapsed(PerspectiveBarPane, false, animated); }
void DocumentSplitViewController::hidePerspectiveBarAnimated(bool animated) { setPaneCollapsed(PerspectiveBarPane, true, animated); }
void DocumentSplitViewController::showInspectorAnimated(bool animated) { setPaneCollapsed(InspectorPane, false, animated); }
void DocumentSplitViewController::hideInspectorAnimated(bool animated) { setPaneCollapsed(InspectorPane, true, animated); }

// Shows the sidebar for the active perspective, if that has sidebar content; otherwise nothing
// changes, not even the wish. With isAutohiding false the call counts as the person's choice and
// sets wantsSidebar_; with true it leaves that alone.
void DocumentSplitViewController::showSidebar(bool animated, bool isAutohiding)
{
    if (!hasSidebarContent())
        return;
    // An explicit showing or hiding replaces what a narrow window did before, so fitSidebarToWidth
    // no longer has a collapse of its own to undo.
    sidebarCollapsedByResize_ = false;
    if (!isAutohiding)
        wantsSidebar_ = true;
    setPaneCollapsed(SidebarPane, false, animated);
}

// The counterpart of showSidebar, but without the content test: a sidebar can be hidden in any
// perspective. Only a hiding that is not automatic clears wantsSidebar_, so one hidden for its
// perspective can come back later.
void DocumentSplitViewController::hideSidebar(bool animated, bool isAutohiding)
{
    sidebarCollapsedByResize_ = false;
    if (!isAutohiding)
        wantsSidebar_ = false;
    setPaneCollapsed(SidebarPane, true, animated);
}

// The common path for showing or hiding a pane once the controller is set up. The order matters:
// editing ends and the focus moves while the pane is still in place, then the item changes, and
// the hover areas are refreshed from the new state.
void DocumentSplitViewController::setPaneCollapsed(int index, bool collapsed, bool animated)
{
    platform::SplitViewItem* item = itemAt(index);
    if (!item)
        return;
    endTitleEditing();
    // The focus does not stay behind in a pane that goes away.
    platform::Window* window = this->window();
    if (collapsed && window && item->viewController()->isViewLoaded() && window->isOrContainsFirstResponder(item->viewController()->view()))
        window->makeFirstResponder(contentWrapperViewController()->view());
    // Compared before the item changes, since afterwards the two would agree. Asking for the state
    // a pane already has still runs the steps here but reports nothing.
    const bool changed = item->isCollapsed() != collapsed;
    item->setCollapsed(collapsed, animated);
    if (isViewLoaded())
        documentSplitView()->updateTrackingAreas();
    if (changed)
        reportViewStateChange();
}

void DocumentSplitViewController::endTitleEditing()
{
    // A title being edited is committed before the panes move.
    platform::Window* window = this->window();
    QWidget* focus = QApplication::focusWidget();
    if (!window || !focus || !isViewLoaded() || !view()->isAncestorOf(focus))
        return;
    // Only a text editor inside the content pane is ended. A focused list, or a text field in the
    // sidebar or inspector, keeps the focus. Making the content pane first responder takes the
    // focus away from the editor.
    const bool editing = qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
    QWidget* content = contentWrapperViewController()->view();
    if (editing && focus != content && content->isAncestorOf(focus))
        window->makeFirstResponder(content);
}

// Only records the perspective; the sidebar is not touched until
// updateSidebarVisibilityForPerspective is called. From then on hasSidebarContent, and with it the
// sidebar command, answers for this perspective.
void DocumentSplitViewController::sidebarTabDidBecomeActive(const QString& perspectiveIdentifier)
{
    activePerspectiveIdentifier_ = perspectiveIdentifier;
}

bool DocumentSplitViewController::perspectiveHasSidebarContent(const QString& identifier)
{
    return identifier == VLMSidebarTabIdentifierProjects || identifier == VLMSidebarTabIdentifierTags
        || identifier == VLMSidebarTabIdentifierForecast || identifier == VLMSidebarTabIdentifierNearbyItems
        || identifier == VLMSidebarTabIdentifierReview;
}

bool DocumentSplitViewController::hasSidebarContent() const { return perspectiveHasSidebarContent(activePerspectiveIdentifier_, activeTabHasSidebarContent_); }

bool DocumentSplitViewController::perspectiveHasSidebarContent(const QString& identifier, std::optional<bool> known) const
{
    // The known answer belongs to the active perspective alone. If it is false and the active
    // perspective is P, asking about P gives false, while asking about Tags goes to the fixed list
    // and gives true.
    return known && identifier == activePerspectiveIdentifier_ ? *known : perspectiveHasSidebarContent(identifier);
}

// Makes the sidebar fit a perspective being visited without touching the person's wish. No content
// hides it; with content it shows only if the behaviour is 0 and the sidebar is wanted. Any other
// behaviour value hides it. An empty identifier changes nothing.
void DocumentSplitViewController::updateSidebarVisibilityForPerspective(const QString& identifier, int showsSidebarWhenVisitingBehavior)
{
    if (identifier.isEmpty())
        return;
    if (!perspectiveHasSidebarContent(identifier, activeTabHasSidebarContent_)) {
        if (!isSidebarCollapsed())
            hideSidebar(false, true);
        return;
    }
    const bool shouldShow = showsSidebarWhenVisitingBehavior == 0 && wantsSidebar_;
    // Goes straight to setPaneCollapsed because showSidebar would test the active perspective,
    // which need not be the one named by the identifier.
    if (shouldShow && isSidebarCollapsed())
        setPaneCollapsed(SidebarPane, false, false); // automatic: wantsSidebar stays
    else if (!shouldShow && !isSidebarCollapsed())
        hideSidebar(false, true);
}

// Choosing the current perspective again works in two stages: a scrolled outline first goes back
// to its top, and only when it is already there does the sidebar toggle. Content that neither is
// nor contains an outline gets no reaction.
void DocumentSplitViewController::perspectiveBarDidReenterCurrentPerspective()
{
    QWidget* content = contentWrapperViewController()->contentView();
    if (!content)
        return;
    auto* outline = qobject_cast<platform::OutlineView*>(content);
    if (!outline)
        outline = content->findChild<platform::OutlineView*>();
    if (!outline)
        return;
    QScrollBar* scroller = outline->verticalScrollBar();
    if (scroller->value() != scroller->minimum())
        scroller->setValue(scroller->minimum());
    else
        toggleSidebarAnimated(true);
}

// Answers with the best width known at the time: 0 when collapsed, the expanded thickness before
// the pane's view is loaded, then a width still waiting for layout, and only then the measured
// size. A measured 0 on a sidebar that is not collapsed means it has not been laid out, so the
// expanded thickness is used again.
double DocumentSplitViewController::sidebarWidth() const
{
    platform::SplitViewItem* sidebar = itemAt(SidebarPane);
    if (sidebar->isCollapsed())
        return 0;
    if (!sidebar->viewController()->isViewLoaded())
        return sidebar->expandedThickness();
    if (pendingSidebarWidth_ > 0)
        return pendingSidebarWidth_;
    QSplitter* split = const_cast<DocumentSplitViewController*>(this)->splitView();
    const int size = split->sizes().value(SidebarPane);
    return size > 0 ? size : sidebar->expandedThickness();
}

void DocumentSplitViewController::setSidebarWidth(double width)
{
    platform::SplitViewItem* sidebar = itemAt(SidebarPane);
    const int wanted = std::clamp(int(std::lround(width)), SidebarIntrinsicWidthMinimumWithContent, SidebarIntrinsicWidthMaximumWithContent);
    // Remembered even if nothing can move now: a collapsed sidebar opens at this width later. Any
    // earlier waiting width is dropped, so the latest request wins.
    sidebar->setExpandedThickness(wanted);
    pendingSidebarWidth_ = 0;
    if (sidebar->isCollapsed() || !isViewLoaded())
        return;
    // Until the split view is laid out its sizes mean nothing: the width waits for the first layout.
    QSplitter* split = splitView();
    if (!split->isVisible() || split->width() <= 0) {
        pendingSidebarWidth_ = wanted;
        return;
    }
    // The divider after the sidebar moves; the content takes or gives the difference.
    QList<int> sizes = split->sizes();
    if (sizes.size() != 4)
        return;
    // With sizes 60, 200, 700, 0 and a wanted width of 260, delta is 60 and the content goes to
    // 640, so the total stays 960. Bar and inspector keep their sizes, and the content does not go
    // below 0.
    const int delta = wanted - sizes[SidebarPane];
    sizes[SidebarPane] = wanted;
    sizes[ContentPane] = std::max(0, sizes[ContentPane] - delta);
    split->setSizes(sizes);
}

void DocumentSplitViewController::updatePerspectiveBarWidth()
{
    platform::SplitViewItem* bar = itemAt(PerspectiveBarPane);
    const int width = perspectiveBarWidthForShowingTitles(showTitlePreference()->boolValue());
    // The maximum stands for the width last applied, so calls on each resize cost nothing unless
    // the preference has changed.
    if (bar->maximumThickness() == width)
        return;
    const int old = bar->maximumThickness();
    if (bar->minimumThickness() != width)
        bar->setMinimumThickness(width);
    bar->setMaximumThickness(width);
    // The content takes or gives the difference.
    if (!isViewLoaded() || bar->isCollapsed())
        return;
    QSplitter* split = splitView();
    QList<int> sizes = split->sizes();
    if (sizes.size() != 4)
        return;
    // If the bar grows from 50 to 80, a content of 700 becomes 670. A bar reported as 0 has no
    // measured size yet, so its old maximum serves as the starting width.
    sizes[ContentPane] = std::max(0, sizes[ContentPane] - (width - (sizes[PerspectiveBarPane] > 0 ? sizes[PerspectiveBarPane] : old)));
    sizes[PerspectiveBarPane] = width;
    split->setSizes(sizes);
}

// Fixes the inspector at the appearance's width by giving minimum and maximum the same value, so
// 259.6 becomes 260 for both. A width of 0 or less from the appearance becomes 1. The limits are
// set only when they differ.
void DocumentSplitViewController::updateInspectorWidth()
{
    platform::SplitViewItem* inspector = itemAt(InspectorPane);
    const int width = std::max(1, int(std::lround(VLIAppearance::appearance()->InspectorSidebarWidth())));
    if (inspector->minimumThickness() != width)
        inspector->setMinimumThickness(width);
    if (inspector->maximumThickness() != width)
        inspector->setMaximumThickness(width);
    inspector->setExpandedThickness(width);
}

void DocumentSplitViewController::splitViewWillResizeSubviews()
{
    // The bar comes first because its minimum thickness is part of the sum that fitSidebarToWidth
    // compares with the window.
    updatePerspectiveBarWidth();
    // Before the view is shown its width is not yet the window's, and fitting to it could hide the
    // sidebar for no reason.
    if (isViewLoaded() && splitView()->isVisible())
        fitSidebarToWidth(splitView()->width());
}

// Hides the sidebar when the window gets too narrow and brings it back when there is room. If the
// others need 600, the sidebar's minimum is 200 and its expanded width 250, it goes at 799 and
// returns only at 850. The gap keeps it from flickering in and out around one width, and it
// returns at its former size.
void DocumentSplitViewController::fitSidebarToWidth(int width)
{
    platform::SplitViewItem* sidebar = itemAt(SidebarPane);
    int others = 0; // what the other shown panes need at least, with their dividers
    for (platform::SplitViewItem* item : splitViewItems())
        if (item != sidebar && !item->isCollapsed())
            others += item->minimumThickness() + splitView()->handleWidth();
    if (!sidebar->isCollapsed()) {
        if (width < others + sidebar->minimumThickness()) {
            // Marks this hiding as the window's doing. hideSidebar would clear the mark, so the
            // pane is collapsed directly and wantsSidebar_ stays true for the way back.
            sidebarCollapsedByResize_ = true;
            setPaneCollapsed(SidebarPane, true, false); // leaves wantsSidebar alone
        }
    } else if (sidebarCollapsedByResize_ && wantsSidebar_ && width >= others + std::max(sidebar->minimumThickness(), sidebar->expandedThickness())) {
        sidebarCollapsedByResize_ = false;
        // The perspective may have changed while the sidebar was away. If the new one has no
        // sidebar content, the pane stays collapsed although there is room.
        if (activePerspectiveIdentifier_.isEmpty() || hasSidebarContent())
            setPaneCollapsed(SidebarPane, false, false);
    }
}

void DocumentSplitViewController::splitViewDidResizeSubviews()
{
    // The waiting width is applied before the report, so whoever reads the state then sees the
    // final width.
    applyPendingSidebarWidth();
    reportViewStateChange();
}

void DocumentSplitViewController::applyPendingSidebarWidth()
{
    if (pendingSidebarWidth_ <= 0 || !isViewLoaded() || !splitView()->isVisible() || splitView()->width() <= 0)
        return;
    // Applying a width that was asked for earlier is not a new change, so it is not reported.
    // Reporting is suspended by a counter because this can run inside restorePaneState, which
    // suspends it as well.
    ++reportingSuspended_;
    // Emptied before the width is set, so a resize that this causes finds nothing waiting and does
    // not start over.
    setSidebarWidth(std::exchange(pendingSidebarWidth_, 0));
    --reportingSuspended_;
}

void DocumentSplitViewController::reportViewStateChange()
{
    if (reportingSuspended_ > 0)
        return;
    // A handler, when set, takes the report in place of the window; without one the window is told
    // that its restorable state is out of date.
    if (viewStateDidChange_)
        viewStateDidChange_();
    else if (platform::Window* window = this->window())
        window->invalidateRestorableState();
}

QVariantMap DocumentSplitViewController::restorablePaneState() const
{
    // A sidebar hidden for the perspective or by a narrow window is still
    // wanted: it is saved at the width it comes back at, and only one the
    // person hid is saved as 0.
    double sidebar = sidebarWidth();
    if (sidebar == 0 && wantsSidebar_)
        if (platform::SplitViewItem* item = itemAt(SidebarPane); item && item->expandedThickness() > 0)
            sidebar = item->expandedThickness();
    return {
        {PerspectiveBarVisibleKey, !isPerspectiveBarCollapsed()},
        {SidebarWidthKey, sidebar},
        {InspectorVisibleKey, !isInspectorCollapsed()},
    };
}

// Brings the panes to a saved state, using toggles only where the present state differs. An entry
// that is absent or of the wrong type gives a visible bar, a sidebar at its default width and a
// hidden inspector. The toggles run without animation, and nothing is reported meanwhile.
void DocumentSplitViewController::restorePaneState(const QVariantMap& state)
{
    ++reportingSuspended_;
    const bool barVisible = boolEntry(state, PerspectiveBarVisibleKey, true);
    // Visible equal to collapsed means that the two disagree: a bar saved as visible and now
    // collapsed gives true and true, so it is toggled.
    if (barVisible == isPerspectiveBarCollapsed())
        togglePerspectiveBarAnimated(false);
    // A saved 0 hides the sidebar, a positive width shows it at that width.
    const double width = numberEntry(state, SidebarWidthKey, DefaultSidebarWidth);
    // Settles the layout first, so that the sizes setSidebarWidth works from are current.
    if (isViewLoaded() && view()->layout())
        view()->layout()->activate();
    // The width is set before the sidebar is shown, because a collapsed sidebar takes it as its
    // expanded thickness and then opens at it.
    if (width > 0)
        setSidebarWidth(width);
    if ((width > 0) == isSidebarCollapsed())
        toggleSidebarAnimated(false);
    const bool inspectorVisible = boolEntry(state, InspectorVisibleKey, false);
    if (inspectorVisible == isInspectorCollapsed())
        toggleInspectorAnimated(false);
    --reportingSuspended_;
}

// Has three answers: enabled, disabled, or no value for an action that is not a pane command. The
// validate methods pass that last case to the base class, so it must not be turned into false.
std::optional<bool> DocumentSplitViewController::paneCommandEnabled(const QString& action, bool forToolbar) const
{
    if (action == TogglePerspectiveBarAction || action == ToggleInspectorAction)
        return true;
    if (action == ToggleSidebarAction) {
        // The sidebar of a perspective without sidebar content (the Inbox's)
        // cannot show; before any perspective is active the command is offered.
        (void)forToolbar;
        return activePerspectiveIdentifier_.isEmpty() || hasSidebarContent();
    }
    return std::nullopt;
}

// Sets the title to what the command would do next, then returns whether it is enabled. A sidebar
// command that is disabled reads "Show Sidebar" whatever the pane's state.
bool DocumentSplitViewController::validateMenuItem(platform::MenuItem* item)
{
    const std::optional<bool> enabled = paneCommandEnabled(item->action(), false);
    if (!enabled)
        return SplitViewController::validateMenuItem(item);
    if (item->action() == TogglePerspectiveBarAction)
        item->setTitle(isPerspectiveBarCollapsed() ? Tr::tr("Show Perspectives Bar") : Tr::tr("Hide Perspectives Bar"));
    else if (item->action() == ToggleSidebarAction)
        item->setTitle(isSidebarCollapsed() || !*enabled ? Tr::tr("Show Sidebar") : Tr::tr("Hide Sidebar"));
    else
        item->setTitle(isInspectorCollapsed() ? Tr::tr("Show Inspector") : Tr::tr("Hide Inspector"));
    return *enabled;
}

bool DocumentSplitViewController::validateToolbarItem(platform::ToolbarItem* item)
{
    if (const std::optional<bool> enabled = paneCommandEnabled(item->action(), true))
        return *enabled;
    return SplitViewController::validateToolbarItem(item);
}

bool DocumentSplitViewController::validateUserInterfaceItem(platform::UserInterfaceItem* item)
{
    if (const std::optional<bool> enabled = paneCommandEnabled(item->action(), false))
        return *enabled;
    return SplitViewController::validateUserInterfaceItem(item);
}

QList<platform::MenuItemDescription> DocumentSplitViewController::paneMenuItemDescriptions()
{
    using platform::MenuItemDescription;
    const unsigned commandOption = platform::CommandKeyMask | platform::AlternateKeyMask;
    // The titles here are starting values; validateMenuItem replaces them according to each pane's
    // state.
    return {
        MenuItemDescription::item(Tr::tr("Show Perspectives Bar"), TogglePerspectiveBarAction),
        MenuItemDescription::item(Tr::tr("Show Sidebar"), ToggleSidebarAction, QStringLiteral("s"), commandOption),
        MenuItemDescription::item(Tr::tr("Show Inspector"), ToggleInspectorAction, QStringLiteral("i"), commandOption),
    };
}

} // namespace velloc
