// The content wrapper of a database window as a person sees it: installing
// a pane puts its view in the container, over the placeholder, and the
// header shows its title and, on the next turn, its status; the filter
// status shows only while the sidebar has a selection, and its button clears
// that selection; removing resigns the pane and shows the placeholder again;
// a pane that wants no header hides it. Status refreshes are coalesced to
// the next turn, cancellable, and asked for only in a document window. The
// header strip follows light and dark.

#include "../AppTestSupport.h"
#include "../Theme/ThemeTestSupport.h"

#include "App/ContentControllers/ContentHeaderView.h"
#include "App/ContentControllers/ContentViewController.h"
#include "App/ContentControllers/ContentWrapperViewController.h"
#include "BKDataTypes/BKTreeNode.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocUI/VLUIColor.h"

#include <QLabel>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

namespace apptest {
namespace {

// A Projects pane as small as a test needs: the model's Projects content
// tree, and whether it wants the header.
class ProjectsPane : public ContentViewController {
public:
    ProjectsPane(DocumentWindowController* window, VLMPerspectiveProtocol* perspective, bool wantsHeader)
        : ContentViewController(VLMSidebarTabIdentifierProjects, window, nullptr, perspective), wantsHeader_(wantsHeader)
    {
    }
    ~ProjectsPane() override { invalidate(); }
    bool wantsHeaderView() const override { return wantsHeader_; }
    VLMProjectsContentTreeController* projectsTree() const
    {
        return dynamic_cast<VLMProjectsContentTreeController*>(treeController());
    }

protected:
    std::unique_ptr<VLMTreeController> newTreeController() override
    {
        return std::make_unique<VLMProjectsContentTreeController>(editingContext(), localDataStore(), this, treeSettings());
    }

private:
    bool wantsHeader_;
};

BKTreeNode* nodeNamed(BKTreeController* tree, BKTreeNode* node, const QString& name)
{
    tree->prepareToUseNodesUnderNode(node, false);
    for (BKTreeNode* child : node->childNodes()) {
        TDOObject* object = VLMTreeController::modelObjectOfNode(child);
        if (auto* project = dynamic_cast<VLMProjectInfo*>(object); project && project->task()->name() == name)
            return child;
        if (auto* task = dynamic_cast<VLMTask*>(object); task && task->name() == name)
            return child;
        if (BKTreeNode* found = nodeNamed(tree, child, name))
            return found;
    }
    return nullptr;
}

// A database window over the default database (Work ▸ Launch with Draft and
// Ship), the wrapper's view inside that window, a Projects sidebar tree and
// two Projects panes bound to it: one with a header, one without.
class ContentWrapperTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->setObjectValue(QVariant());
        ASSERT_TRUE(seedDefaultDatabaseWithLaunchProject({QStringLiteral("Draft"), QStringLiteral("Ship")}));
        document_ = open(defaultPath());
        ASSERT_TRUE(document_);
        window_ = new DocumentWindowController;
        document_->addWindowController(window_);
        window_->showWindow(nullptr);
        ASSERT_TRUE(platform::test::makeKey(window_->window()));

        perspective_ = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(context())->builtinPerspectiveForIdentifier(
            VLMSidebarTabIdentifierProjects);
        ASSERT_TRUE(perspective_);
        tab_ = std::make_unique<VLMProjectsTabTreeController>(context(), document_->dataStore(), window_);
        pane_ = makePane(true);
        headerless_ = makePane(false);

        wrapper_ = std::make_unique<ContentWrapperViewController>();
        QWidget* view = wrapper_->view();
        view->setParent(window_->window());
        view->setGeometry(0, 0, 640, 420);
        view->show();
        view->raise();
        platform::RunLoop::performDisplayIfNeededBlocks();
        contentChanges_ = wrapper_->addObserver(ContentWrapperViewControllerContentViewControllerKey, 0,
                                                [this](const platform::KeyValueChange&) { ++contentAnnounced_; });
    }
    void TearDown() override
    {
        contentChanges_.reset();
        wrapper_.reset();
        pane_.reset();
        headerless_.reset();
        tab_.reset();
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->setObjectValue(QVariant());
        AppFixture::TearDown();
    }

    std::unique_ptr<ProjectsPane> makePane(bool wantsHeader)
    {
        auto pane = std::make_unique<ProjectsPane>(window_, perspective_, wantsHeader);
        pane->prepareDefaultState();
        pane->restorePersistentState();
        pane->becomeCurrentContentViewController();
        pane->setContentAssociation(pane->projectsTree()->makeContentAssociationWithSidebarTreeController(tab_.get()));
        return pane;
    }
    VLMEditingContext* context() const { return document_->editingContext(); }
    // What the next turn of the event loop does.
    static void nextTurn() { platform::RunLoop::runFor(0); }
    QWidget* shownInContainer() const
    {
        auto* stack = qobject_cast<QStackedLayout*>(wrapper_->containerView()->layout());
        return stack ? stack->currentWidget() : nullptr;
    }
    void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    Document* document_ = nullptr;
    DocumentWindowController* window_ = nullptr;
    VLMPerspectiveProtocol* perspective_ = nullptr;
    std::unique_ptr<VLMProjectsTabTreeController> tab_;
    std::unique_ptr<ProjectsPane> pane_;
    std::unique_ptr<ProjectsPane> headerless_;
    std::unique_ptr<ContentWrapperViewController> wrapper_;
    platform::ObservationToken contentChanges_;
    int contentAnnounced_ = 0;
};

TEST_F(ContentWrapperTest, InstallingShowsThePaneUnderItsHeaderAndRemovingShowsThePlaceholder)
{
    QWidget* placeholder = wrapper_->placeholderViewController()->view();
    EXPECT_EQ(shownInContainer(), placeholder);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(wrapper_->contentViewController());
    EXPECT_TRUE(wrapper_->titleTextField()->text().isEmpty());
    EXPECT_TRUE(wrapper_->statusTextField()->text().isEmpty());
    EXPECT_FALSE(wrapper_->filterStatusContainerView()->isVisible());

    wrapper_->installContentViewController(pane_.get());
    EXPECT_EQ(wrapper_->contentViewController(), pane_.get());
    EXPECT_EQ(contentAnnounced_, 1);
    EXPECT_EQ(pane_->view()->parentWidget(), wrapper_->containerView());
    EXPECT_EQ(shownInContainer(), pane_->view());
    EXPECT_TRUE(pane_->view()->isVisible());
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_EQ(pane_->view()->size(), wrapper_->containerView()->size());
    EXPECT_TRUE(wrapper_->headerView()->isVisible());
    EXPECT_EQ(wrapper_->titleTextField()->text(), perspective_->name());
    // The status arrives on the next turn: the pane's count of its rows.
    EXPECT_TRUE(wrapper_->isUpdateStatusTextQueued());
    nextTurn();
    EXPECT_FALSE(wrapper_->isUpdateStatusTextQueued());
    EXPECT_FALSE(pane_->statusText().isEmpty());
    EXPECT_EQ(wrapper_->statusTextField()->text(), pane_->statusText());
    EXPECT_FALSE(wrapper_->filterStatusContainerView()->isVisible()) << "nothing selected in the sidebar";
    EXPECT_TRUE(pane_->isContentBindingEnabled());

    // Removing resigns the pane, gives its view back and shows the placeholder.
    wrapper_->removeContentViewController();
    EXPECT_FALSE(wrapper_->contentViewController());
    EXPECT_EQ(contentAnnounced_, 2);
    EXPECT_FALSE(pane_->isContentBindingEnabled()) << "resigned";
    EXPECT_EQ(pane_->view()->parentWidget(), nullptr);
    EXPECT_FALSE(pane_->view()->isVisible());
    EXPECT_EQ(shownInContainer(), placeholder);
    EXPECT_TRUE(placeholder->isVisible());
    nextTurn();
    EXPECT_TRUE(wrapper_->statusTextField()->text().isEmpty());
    EXPECT_TRUE(wrapper_->titleTextField()->text().isEmpty());

    // Nothing installed: removing again does nothing.
    wrapper_->removeContentViewController();
    EXPECT_EQ(contentAnnounced_, 2);
    EXPECT_EQ(shownInContainer(), placeholder);

    // A pane destroyed while installed (its tab went first) leaves the
    // placeholder; the next pane installs as usual.
    auto doomed = makePane(true);
    wrapper_->installContentViewController(doomed.get());
    ASSERT_EQ(shownInContainer(), doomed->view());
    doomed.reset();
    EXPECT_FALSE(wrapper_->contentViewController());
    wrapper_->removeContentViewController();
    EXPECT_EQ(shownInContainer(), placeholder);
    EXPECT_TRUE(placeholder->isVisible());
    wrapper_->installContentViewController(pane_.get());
    EXPECT_EQ(shownInContainer(), pane_->view());
    wrapper_->removeContentViewController();

    // The pane outlives the wrapper it was in (its tab owns it).
    wrapper_->installContentViewController(pane_.get());
    wrapper_.reset();
    ASSERT_TRUE(pane_->view());
    EXPECT_EQ(pane_->view()->parentWidget(), nullptr);
    EXPECT_EQ(pane_->parentViewController(), nullptr);
}

TEST_F(ContentWrapperTest, TheFilterStatusFollowsTheSidebarSelectionAndItsButtonClearsIt)
{
    wrapper_->installContentViewController(pane_.get());
    BKTreeNode* launch = nodeNamed(tab_.get(), tab_->rootNode(), QStringLiteral("Launch"));
    ASSERT_TRUE(launch);
    tab_->setSelectedNodes(QSet<BKTreeNode*>{launch});
    // The window asks for a refresh when the sidebar selection changes.
    wrapper_->setNeedsUpdateStatusText(true);
    nextTurn();
    ASSERT_FALSE(pane_->filterStatusText().isEmpty());
    EXPECT_TRUE(wrapper_->filterStatusContainerView()->isVisible());
    EXPECT_EQ(wrapper_->filterStatusTextField()->text(), pane_->filterStatusText());
    EXPECT_EQ(wrapper_->statusTextField()->text(), pane_->statusText());
    EXPECT_TRUE(wrapper_->filterStatusTextField()->font().italic());
    EXPECT_EQ(wrapper_->clearFilterButton()->accessibleName(), QStringLiteral("clear filter"));

    click(wrapper_->clearFilterButton());
    EXPECT_TRUE(tab_->selectedNodes().isEmpty()) << "the sidebar selection is cleared";
    wrapper_->setNeedsUpdateStatusText(true);
    nextTurn();
    EXPECT_FALSE(wrapper_->filterStatusContainerView()->isVisible());
}

TEST_F(ContentWrapperTest, APaneThatWantsNoHeaderHidesItUntilOneThatWantsItComes)
{
    const struct {
        ProjectsPane* pane;
        bool header;
    } steps[] = {{headerless_.get(), false}, {pane_.get(), true}, {headerless_.get(), false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.header ? "with header" : "without header");
        wrapper_->removeContentViewController();
        EXPECT_EQ(wrapper_->isHeaderVisible(), wrapper_->headerView()->isVisible()) << "removing leaves it as it was";
        wrapper_->installContentViewController(step.pane);
        EXPECT_EQ(wrapper_->headerView()->isVisible(), step.header);
        EXPECT_EQ(wrapper_->isHeaderVisible(), step.header);
        EXPECT_EQ(shownInContainer(), step.pane->view());
    }
}

TEST_F(ContentWrapperTest, StatusRefreshesAreCoalescedToTheNextTurnAndCanBeCancelled)
{
    wrapper_->installContentViewController(pane_.get());
    nextTurn();
    const QString before = wrapper_->statusTextField()->text();
    ASSERT_EQ(before, pane_->statusText());

    // An action added to Launch changes the pane's status.
    VLMProjectInfo* launch = nullptr;
    for (TDOObject* object : context()->registeredObjects(VLMProjectInfoEntityName))
        if (auto* p = dynamic_cast<VLMProjectInfo*>(object); p && p->task()->name() == QStringLiteral("Launch"))
            launch = p;
    ASSERT_TRUE(launch);
    BKTreeNode* launchRow = nodeNamed(tab_.get(), tab_->rootNode(), QStringLiteral("Launch"));
    ASSERT_TRUE(launchRow);
    tab_->setSelectedNodes(QSet<BKTreeNode*>{launchRow});
    context()->processPendingChanges();
    platform::RunLoop::performDisplayIfNeededBlocks();
    wrapper_->setNeedsUpdateStatusText(false); // whatever the selection change asked for
    nextTurn();
    const QString selected = wrapper_->statusTextField()->text();

    VLMTask::createActionInParent(launch->task(), context())->setName(QStringLiteral("Test"));
    context()->processPendingChanges();
    platform::RunLoop::performDisplayIfNeededBlocks();
    wrapper_->setNeedsUpdateStatusText(false);
    ASSERT_NE(pane_->statusText(), selected) << "the pane counts the new action";

    // Cancelled before the turn: nothing changes.
    wrapper_->setNeedsUpdateStatusText(true);
    wrapper_->setNeedsUpdateStatusText(false);
    EXPECT_FALSE(wrapper_->isUpdateStatusTextQueued());
    nextTurn();
    EXPECT_EQ(wrapper_->statusTextField()->text(), selected);

    // Several requests in one turn: one refresh, on that turn.
    for (int i = 0; i < 3; ++i)
        wrapper_->setNeedsUpdateStatusText(true);
    EXPECT_TRUE(wrapper_->isUpdateStatusTextQueued());
    EXPECT_EQ(wrapper_->statusTextField()->text(), selected) << "not before the turn";
    nextTurn();
    EXPECT_FALSE(wrapper_->isUpdateStatusTextQueued());
    EXPECT_EQ(wrapper_->statusTextField()->text(), pane_->statusText());
}

TEST_F(ContentWrapperTest, RefreshesAreAskedForOnlyInADocumentWindowWithADocument)
{
    // A wrapper in no window at all, and one in a plain window.
    ContentWrapperViewController loose;
    loose.view();
    loose.setNeedsUpdateStatusText(true);
    EXPECT_FALSE(loose.isUpdateStatusTextQueued());
    platform::Window plain;
    ContentWrapperViewController inPlain;
    plain.setCentralWidget(inPlain.view());
    plain.show();
    inPlain.installContentViewController(headerless_.get());
    EXPECT_FALSE(inPlain.isUpdateStatusTextQueued());
    inPlain.removeContentViewController();

    // In the document window, while its document is there.
    wrapper_->setNeedsUpdateStatusText(true);
    EXPECT_TRUE(wrapper_->isUpdateStatusTextQueued());
    nextTurn();
}

using ContentHeaderTheme = themetest::ThemeFixture;

// The header strip in light and dark: its background box and bottom border
// take the theme's colours at each change; the box is installed behind the
// header's own views and covers it edge to edge.
TEST_F(ContentHeaderTheme, FollowsLightAndDark)
{
    ContentHeaderView header;
    auto* label = new QLabel(QStringLiteral("Projects"), &header);
    label->move(8, 4);
    header.resize(500, 44);
    header.show();
    ASSERT_TRUE(header.backgroundBox());
    EXPECT_EQ(header.backgroundBox()->geometry(), header.rect());
    EXPECT_EQ(header.children().indexOf(header.backgroundBox()), 0) << "below the header's other views";
    EXPECT_EQ(header.borderView()->geometry(), QRect(0, 43, 500, 1));

    const struct {
        VellocAppearanceUserInterfaceStyle style;
        const char* name;
    } looks[] = {{VellocAppearanceUserInterfaceStyle::Light, "light"}, {VellocAppearanceUserInterfaceStyle::Dark, "dark"}};
    QList<QColor> backgrounds;
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        coordinator->setUserInterfaceStyle(look.style);
        const QColor background = VLUIColor::contentHeaderViewBackgroundPlatformColor();
        backgrounds << background;
        EXPECT_EQ(header.backgroundBox()->fillColor(), background);
        EXPECT_EQ(header.borderColor(), VLUIColor::contentHeaderViewBorderPlatformColor());
        const QImage image = header.grab().toImage();
        EXPECT_EQ(image.pixelColor(400, 20), background);
        EXPECT_EQ(image.pixelColor(250, 43), VLUIColor::contentHeaderViewBorderPlatformColor());
    }
    EXPECT_NE(backgrounds.at(0), backgrounds.at(1));

    // Any header view can take the box: pinned as the header resizes.
    QWidget bar;
    new QLabel(QStringLiteral("bar"), &bar);
    ContentHeaderBackgroundBox* box = installContentHeaderBackgroundBox(&bar);
    bar.resize(300, 30);
    bar.show();
    EXPECT_EQ(box->geometry(), QRect(0, 0, 300, 30));
    bar.resize(420, 36);
    EXPECT_EQ(box->geometry(), QRect(0, 0, 420, 36));
    EXPECT_EQ(bar.children().indexOf(box), 0);
    EXPECT_EQ(box->fillColor(), VLUIColor::contentHeaderViewBackgroundPlatformColor());
}

} // namespace
} // namespace apptest
