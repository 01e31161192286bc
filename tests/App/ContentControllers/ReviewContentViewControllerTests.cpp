// The Review perspective's centre pane in a real database window, driven by
// the review bar's buttons: previous and next walk the session and are
// enabled as the model's keys say; Mark Reviewed sets the project's last
// review (one undo step) and the session moves on; the texts follow the
// selected project; the pane has no header, adds its bar once and answers a
// failed search; the window's own Review perspective shows it bound to its
// sidebar. The bar alone: light and dark colours, the arrows re-tinted
// once per theme change, and the filled button's look.

#include "../AppTestSupport.h"
#include "../Theme/ThemeTestSupport.h"

#include "App/ContentControllers/ContentHeaderView.h"
#include "App/ContentControllers/ReviewBarView.h"
#include "App/ContentControllers/ReviewContentViewController.h"
#include "App/ContentControllers/VLIContentOutlineViewController.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "App/Perspectives/BuiltinPerspectiveClasses.h"
#include "App/Tabs/Tree/ReviewSidebarTabViewController.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Trees/VLMReviewTreeControllers.h"
#include "VellocModel/VLMTr.h"

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace apptest {
namespace {

QDateTime daysFromNow(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(days);
}

VLMProjectInfo* projectNamed(VLMEditingContext* context, const QString& name)
{
    for (TDOObject* object : context->registeredObjects(VLMProjectInfoEntityName))
        if (auto* project = dynamic_cast<VLMProjectInfo*>(object);
            project && !project->hasBeenDeletedOrInvalidated() && project->task()->name() == name)
            return project;
    return nullptr;
}

QString nameOf(VLMProjectInfo* project)
{
    return project ? project->task()->name() : QStringLiteral("<none>");
}

// A database window over a database whose active projects, in the session's
// order, are: Launch (in Work, due 3 days ago, last reviewed 10 days ago, with
// the action "Draft"), Budget (due 2 days ago, never reviewed) and Garden (due
// yesterday); Fresh is due in 5 days and is not listed. The Review pane is
// made as its sidebar tab makes it and bound to a review tab tree owned by
// the window controller.
class ReviewPaneTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->setObjectValue(QVariant());
        ASSERT_TRUE(seedDefaultDatabaseWithLaunchProject({QStringLiteral("Draft")}, [](VLMXMLDataStore& store) {
            VLMEditingContext* context = store.editingContext();
            VLMProjectInfo* launch = projectNamed(context, QStringLiteral("Launch"));
            launch->setNextReviewDate(daysFromNow(-3));
            launch->setLastReviewDate(daysFromNow(-10));
            const struct {
                const char* name;
                int due;
            } others[] = {{"Budget", -2}, {"Garden", -1}, {"Fresh", 5}};
            for (const auto& other : others) {
                VLMProjectInfo* project = VLMProjectInfo::addProjectAtEndOfFolder(nullptr, context);
                project->task()->setName(QString::fromUtf8(other.name));
                project->setNextReviewDate(daysFromNow(other.due));
            }
            context->processPendingChanges();
            return true;
        }));
        document_ = open(defaultPath());
        ASSERT_TRUE(document_);
        window_ = new DocumentWindowController;
        document_->addWindowController(window_);
        window_->showWindow(nullptr);
        ASSERT_TRUE(platform::test::makeKey(window_->window()));

        VLMPerspectiveProtocol* perspective =
            VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(context())->builtinPerspectiveForIdentifier(
                VLMSidebarTabIdentifierReview);
        ASSERT_TRUE(perspective);
        pane_ = std::make_unique<ReviewContentViewController>(VLMSidebarTabIdentifierReview, window_, nullptr, perspective);
        pane_->prepareDefaultState();
        pane_->restorePersistentState();
        pane_->becomeCurrentContentViewController();
        tab_ = std::make_unique<VLMReviewTabTreeController>(context(), document_->dataStore(), window_);
        pane_->bindToReviewTabTreeController(tab_.get());

        // The pane in a window of its own, so its buttons can be clicked and
        // its outline can take the focus.
        host_ = std::make_unique<platform::Window>();
        host_->setCentralWidget(pane_->view());
        host_->resize(700, 500);
        host_->show();
        platform::RunLoop::performDisplayIfNeededBlocks();
        bar_ = pane_->reviewBar();
        ASSERT_TRUE(bar_);
        context()->undoManager()->removeAllActions();
    }
    void TearDown() override
    {
        // The pane deletes its view, which leaves the host window first.
        pane_.reset();
        host_.reset();
        tab_.reset();
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->setObjectValue(QVariant());
        AppFixture::TearDown();
    }

    VLMEditingContext* context() const { return document_->editingContext(); }
    VLMProjectInfo* project(const char* name) const { return projectNamed(context(), QString::fromUtf8(name)); }
    void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        platform::RunLoop::performDisplayIfNeededBlocks();
    }
    // The project names of the content's top rows.
    QStringList contentRows() const
    {
        QStringList names;
        BKTreeNode* root = pane_->treeController() ? pane_->treeController()->rootNode() : nullptr;
        if (!root)
            return names;
        for (BKTreeNode* child : root->childNodes())
            if (auto* task = dynamic_cast<VLMTask*>(VLMTreeController::modelObjectOfNode(child)))
                names << task->name();
        return names;
    }

    Document* document_ = nullptr;
    DocumentWindowController* window_ = nullptr;
    std::unique_ptr<ReviewContentViewController> pane_;
    std::unique_ptr<VLMReviewTabTreeController> tab_;
    std::unique_ptr<platform::Window> host_;
    ReviewBarView* bar_ = nullptr;
};

// Previous and next walk the session top to bottom; at each step the buttons
// are enabled as the content's keys say, and the pane shows the selected project.
TEST_F(ReviewPaneTest, PreviousAndNextWalkTheSessionAndAreEnabledByTheModel)
{
    QToolButton* previous = bar_->previousProjectButton();
    QToolButton* next = bar_->nextProjectButton();
    // Nothing selected yet: next starts the session at the first project.
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(bar_->markReviewedButton()->isEnabled());
    EXPECT_EQ(contentRows(), QStringList());

    struct Click {
        QToolButton* button;
        const char* selected;
        bool previousEnabled, nextEnabled;
    };
    const Click clicks[] = {
        {next, "Launch", false, true},
        {next, "Budget", true, true},
        {next, "Garden", true, false},
        {previous, "Budget", true, true},
        {previous, "Launch", false, true},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.selected);
        click(c.button);
        EXPECT_EQ(nameOf(tab_->selectedProject()), QString::fromUtf8(c.selected));
        EXPECT_EQ(contentRows(), QStringList{QString::fromUtf8(c.selected)});
        EXPECT_EQ(previous->isEnabled(), c.previousEnabled);
        EXPECT_EQ(next->isEnabled(), c.nextEnabled);
        EXPECT_EQ(previous->isEnabled(), pane_->reviewContentTreeController()->canViewPreviousProject());
        EXPECT_EQ(next->isEnabled(), pane_->reviewContentTreeController()->canViewNextProject());
        EXPECT_TRUE(bar_->markReviewedButton()->isEnabled());
        EXPECT_TRUE(pane_->hasSelectedProject());
    }
    // A disabled button sends nothing.
    click(next);
    click(next);
    ASSERT_EQ(nameOf(tab_->selectedProject()), QStringLiteral("Garden"));
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    EXPECT_EQ(nameOf(tab_->selectedProject()), QStringLiteral("Garden"));
}

// Mark Reviewed sets the last review, as one undo step named "Mark Reviewed",
// and the session goes on to the next project; the status counts down.
TEST_F(ReviewPaneTest, MarkReviewedSetsTheLastReviewUndoablyAndMovesOn)
{
    VLMProjectInfo* launch = project("Launch");
    const QDateTime lastBefore = launch->lastReviewDate();
    const QDateTime nextBefore = launch->nextReviewDate();
    click(bar_->nextProjectButton());
    ASSERT_EQ(tab_->selectedProject(), launch);
    EXPECT_EQ(bar_->statusTextField()->text(), VLMTr::tr("%n project(s) left to review", nullptr, 3));

    const QDateTime before = QDateTime::currentDateTimeUtc();
    click(bar_->markReviewedButton());
    EXPECT_GE(launch->lastReviewDate(), before.addSecs(-1));
    EXPECT_LE(launch->lastReviewDate(), QDateTime::currentDateTimeUtc().addSecs(1));
    EXPECT_GT(launch->nextReviewDate(), QDateTime::currentDateTimeUtc()) << "the next review is after now";
    EXPECT_EQ(nameOf(tab_->selectedProject()), QStringLiteral("Budget"));
    EXPECT_EQ(contentRows(), QStringList{QStringLiteral("Budget")});
    EXPECT_EQ(bar_->statusTextField()->text(), VLMTr::tr("%n project(s) left to review", nullptr, 2));
    EXPECT_EQ(bar_->lastReviewTextField()->text(), QStringLiteral("Never reviewed"));

    platform::UndoManager* undo = context()->undoManager();
    ASSERT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Mark Reviewed"));
    undo->undo();
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(launch->lastReviewDate(), lastBefore);
    EXPECT_EQ(launch->nextReviewDate(), nextBefore);
    EXPECT_FALSE(undo->canUndo()) << "one step";
    EXPECT_EQ(bar_->statusTextField()->text(), VLMTr::tr("%n project(s) left to review", nullptr, 3));

    // The undo kept the selection; through to the end the session goes on to
    // the next project still due, below first, then above (Launch is due again).
    ASSERT_EQ(nameOf(tab_->selectedProject()), QStringLiteral("Budget"));
    const struct {
        const char* reviewed;
        const char* selectedAfter;
        int left;
    } marks[] = {{"Budget", "Garden", 2}, {"Garden", "Launch", 1}, {"Launch", "Launch", 0}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.reviewed);
        click(bar_->markReviewedButton());
        EXPECT_TRUE(project(m.reviewed)->lastReviewDate().isValid());
        EXPECT_EQ(nameOf(tab_->selectedProject()), QString::fromUtf8(m.selectedAfter));
        EXPECT_EQ(bar_->statusTextField()->text(), m.left ? VLMTr::tr("%n project(s) left to review", nullptr, m.left)
                                                          : QStringLiteral("All projects reviewed"));
    }
    // The reviewed project under review: nothing left to mark.
    EXPECT_FALSE(bar_->markReviewedButton()->isEnabled());
    EXPECT_FALSE(pane_->canMarkReviewed());
}

// With the focus in the pane, marking the last project reviewed leaves the
// content's row of that project selected; the command arrives through the
// responder chain from the focused outline.
TEST_F(ReviewPaneTest, TheCommandComesThroughTheChainAndKeepsARowSelectedInAFocusedPane)
{
    // Launch and Budget reviewed: Garden is the last one, so the session stays on it.
    click(bar_->nextProjectButton());
    click(bar_->markReviewedButton());
    click(bar_->markReviewedButton());
    ASSERT_EQ(nameOf(tab_->selectedProject()), QStringLiteral("Garden"));
    ASSERT_TRUE(platform::test::makeKey(host_.get()));
    pane_->outlineView()->setFocus();
    ASSERT_TRUE(platform::test::runUntil([&] { return pane_->outlineView()->hasFocus(); }));
    pane_->treeController()->setSelectedNodes(QSet<BKTreeNode*>());

    ASSERT_TRUE(platform::test::sendAction(QStringLiteral("markProjectReviewed:")));
    VLMProjectInfo* garden = project("Garden");
    EXPECT_TRUE(garden->lastReviewDate().isValid());
    const QSet<BKTreeNode*> selected = pane_->treeController()->selectedNodes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(VLMTreeController::modelObjectOfNode(*selected.begin()), garden->task());
}

// Without a selected project the command changes nothing and the button is off.
TEST_F(ReviewPaneTest, MarkReviewedWithoutASelectedProjectChangesNothing)
{
    const QDateTime launchReviewed = project("Launch")->lastReviewDate();
    EXPECT_FALSE(bar_->markReviewedButton()->isEnabled());
    QTest::mouseClick(bar_->markReviewedButton(), Qt::LeftButton);
    pane_->markProjectReviewed();
    EXPECT_FALSE(context()->undoManager()->canUndo());
    EXPECT_EQ(project("Launch")->lastReviewDate(), launchReviewed);
    for (const char* name : {"Budget", "Garden"})
        EXPECT_FALSE(project(name)->lastReviewDate().isValid()) << name;
}

// The texts: the session's status, the project's last review and its interval
// (the database's weekly one), following an edit of the project.
TEST_F(ReviewPaneTest, TheTextsFollowTheSelectedProject)
{
    EXPECT_EQ(bar_->titleTextField()->text(), QStringLiteral("Review"));
    EXPECT_FALSE(bar_->lastReviewTextField()->isVisible()) << "no project, no project texts";
    click(bar_->nextProjectButton());
    EXPECT_EQ(bar_->statusTextField()->text(), pane_->reviewSessionStatusString());
    EXPECT_TRUE(bar_->lastReviewTextField()->isVisible());
    EXPECT_TRUE(bar_->reviewEveryButton()->isVisible());
    EXPECT_TRUE(bar_->lastReviewTextField()->text().startsWith(QStringLiteral("Last reviewed on ")))
        << bar_->lastReviewTextField()->text().toStdString();
    EXPECT_EQ(bar_->reviewEveryButton()->text(), QStringLiteral("Review every week"));

    VLMProjectInfo* launch = project("Launch");
    platform::UndoManager* undo = context()->undoManager();
    undo->beginUndoGrouping();
    launch->setReviewRepetitionString(QStringLiteral("~2w"));
    // This very instant: a minute earlier is yesterday in the first minute
    // after midnight.
    launch->setLastReviewDate(QDateTime::currentDateTimeUtc());
    context()->processPendingChanges();
    undo->endUndoGrouping();
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(bar_->reviewEveryButton()->text(), VLMTr::tr("Review every %n week(s)", nullptr, 2));
    EXPECT_EQ(pane_->reviewScheduleString(), bar_->reviewEveryButton()->text());
    EXPECT_EQ(bar_->lastReviewTextField()->text(), QStringLiteral("Last reviewed today"));
    EXPECT_EQ(pane_->valueForKey(ReviewContentViewControllerLastReviewStringKey).toString(),
              QStringLiteral("Last reviewed today"));
}

// The derived keys announce their changes to observers of the pane.
TEST_F(ReviewPaneTest, TheDerivedKeysAnnounceTheModelsChanges)
{
    QStringList heard;
    std::vector<platform::ObservationToken> tokens;
    for (const QString& key : {VLMReviewContentCanViewPreviousProjectKey, ReviewContentViewControllerHasSelectedProjectKey,
                               ReviewContentViewControllerReviewScheduleStringKey})
        tokens.push_back(pane_->addObserver(key, 0, [&heard, key](const platform::KeyValueChange&) { heard << key; }));
    click(bar_->nextProjectButton());
    EXPECT_TRUE(heard.contains(ReviewContentViewControllerHasSelectedProjectKey));
    EXPECT_TRUE(heard.contains(ReviewContentViewControllerReviewScheduleStringKey));
    EXPECT_FALSE(heard.contains(VLMReviewContentCanViewPreviousProjectKey)) << "still at the first project";
    heard.clear();
    click(bar_->nextProjectButton());
    EXPECT_TRUE(heard.contains(VLMReviewContentCanViewPreviousProjectKey));
    EXPECT_TRUE(pane_->valueForKey(VLMReviewContentCanViewPreviousProjectKey).toBool());
}

// No content header; the bar sits above the outline, added once.
TEST_F(ReviewPaneTest, HasNoHeaderAndAddsItsBarAboveTheOutlineOnce)
{
    EXPECT_FALSE(pane_->wantsHeaderView());
    EXPECT_TRUE(pane_->hasViewOptions());
    EXPECT_EQ(pane_->title(), QStringLiteral("Review"));
    pane_->addAuxilliaryBarIfNecessary();
    pane_->addAuxilliaryBarIfNecessary();
    EXPECT_EQ(pane_->view()->findChildren<ReviewBarView*>().size(), 1);
    auto* layout = qobject_cast<QVBoxLayout*>(pane_->view()->layout());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->itemAt(0)->widget(), bar_);
    EXPECT_LT(bar_->geometry().bottom(), pane_->outlineView()->mapTo(pane_->view(), QPoint(0, 0)).y() + 1);
    EXPECT_EQ(bar_->width(), pane_->view()->width());
}

// A failed search says so; otherwise the pane gives no no-content title.
TEST_F(ReviewPaneTest, TheNoContentTitleIsTheSearchsOnly)
{
    click(bar_->nextProjectButton());
    auto* tree = pane_->reviewContentTreeController();
    EXPECT_FALSE(pane_->noContentIsForFailedSearch());
    EXPECT_EQ(pane_->noContentTitle(), QString());
    tree->setSearchString(QStringLiteral("nothing like this"));
    EXPECT_TRUE(pane_->noContentIsForFailedSearch());
    EXPECT_EQ(pane_->noContentTitle(), QStringLiteral("No matching items here"));
    tree->setSearchString(QString());
    EXPECT_EQ(pane_->noContentTitle(), QString());
}

// Binding follows only a review tab: without one the bar shows an empty session.
TEST_F(ReviewPaneTest, UnboundThePaneOffersNothing)
{
    pane_->unbindContentFromAssociatedSidebarViewController();
    pane_->bindContentToAssociatedSidebarTabViewController(nullptr, {});
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(pane_->sidebarReviewTreeController(), nullptr);
    EXPECT_FALSE(bar_->nextProjectButton()->isEnabled());
    EXPECT_FALSE(bar_->markReviewedButton()->isEnabled());
    pane_->viewNextProject();
    EXPECT_EQ(tab_->selectedProject(), nullptr);
}

// The window's own Review perspective: its centre pane is this pane, bound to
// the window's Review sidebar tab, and the bar drives that tab.
TEST_F(ReviewPaneTest, TheWindowsReviewPerspectiveShowsThePaneBoundToItsSidebar)
{
    registerApplicationBuiltinPerspectiveClasses();
    ASSERT_TRUE(window_->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierReview));
    platform::RunLoop::performDisplayIfNeededBlocks();
    auto* shown = dynamic_cast<ReviewContentViewController*>(window_->centerContentViewController());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(dynamic_cast<ReviewSidebarTabViewController*>(shown->associatedSidebarTabViewController()));
    VLMReviewTabTreeController* sidebar = shown->sidebarReviewTreeController();
    ASSERT_TRUE(sidebar);
    ASSERT_TRUE(shown->reviewBar()->isVisible());
    click(shown->reviewBar()->nextProjectButton());
    EXPECT_EQ(nameOf(sidebar->selectedProject()), QStringLiteral("Launch"));
    EXPECT_TRUE(shown->reviewBar()->markReviewedButton()->isEnabled());
}

// ---- the bar alone ----

using ReviewBarTheme = themetest::ThemeFixture;

QColor pixelAt(QWidget* widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point);
}

// The bar in light and dark: the header background and border, the title's
// tint, the subheader texts, the filled button; the arrows re-tinted once
// per appearance change, not at every colour update.
TEST_F(ReviewBarTheme, FollowsLightAndDark)
{
    ReviewBarView bar;
    bar.resize(600, 50);
    bar.show();
    ReviewBarState state;
    state.canViewNextProject = state.canMarkReviewed = state.hasSelectedProject = true;
    state.reviewSessionStatusString = QStringLiteral("2 projects left to review");
    state.lastReviewString = QStringLiteral("Never reviewed");
    state.reviewScheduleString = QStringLiteral("Review every week");
    bar.setReviewState(state);
    EXPECT_FALSE(bar.needsUpdateButtonTintColors());
    const QColor tint = ReviewBarView::reviewTintColor();

    struct Look {
        VellocAppearanceUserInterfaceStyle style;
        const char* name;
    };
    const Look looks[] = {{VellocAppearanceUserInterfaceStyle::Light, "light"},
                          {VellocAppearanceUserInterfaceStyle::Dark, "dark"}};
    QList<QColor> backgrounds;
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        const qint64 previousArrow = bar.previousProjectButton()->icon().cacheKey();
        coordinator->setUserInterfaceStyle(look.style);
        EXPECT_FALSE(bar.needsUpdateButtonTintColors());
        const qint64 arrow = bar.previousProjectButton()->icon().cacheKey();
        bar.updateColors();
        EXPECT_EQ(bar.previousProjectButton()->icon().cacheKey(), arrow) << "tinted once per change";
        if (look.style == VellocAppearanceUserInterfaceStyle::Dark) {
            EXPECT_NE(arrow, previousArrow) << "re-tinted on the change";
        }

        const QColor background = VLUIColor::contentHeaderViewBackgroundPlatformColor();
        backgrounds << background;
        EXPECT_EQ(bar.backgroundBox()->fillColor(), background);
        EXPECT_EQ(pixelAt(&bar, QPoint(300, 2)), background);
        // The border: the bottom line, edge to edge.
        EXPECT_EQ(pixelAt(&bar, QPoint(300, bar.height() - 1)), VLUIColor::contentHeaderViewBorderPlatformColor());
        EXPECT_EQ(bar.borderView()->geometry(), QRect(0, bar.height() - 1, bar.width(), 1));
        EXPECT_EQ(bar.titleTextField()->palette().color(QPalette::WindowText), tint);
        EXPECT_EQ(bar.reviewEveryButton()->palette().color(QPalette::ButtonText), tint);
        for (QLabel* label : {bar.statusTextField(), bar.lastReviewTextField(), bar.lastReviewLeadingSeparator(),
                              bar.scheduleLeadingSeparator()})
            EXPECT_EQ(label->palette().color(QPalette::WindowText), VLUIColor::metadataTextPlatformColor())
                << label->objectName().toStdString();
        EXPECT_EQ(bar.markReviewedButton()->textColor(), QColor(Qt::white));
        EXPECT_EQ(bar.markReviewedButton()->backgroundColor(), tint);
        // The arrow is drawn in the tint.
        const QImage image = bar.nextProjectButton()->icon().pixmap(16, 16).toImage();
        bool tinted = false;
        for (int y = 0; y < image.height() && !tinted; ++y)
            for (int x = 0; x < image.width() && !tinted; ++x)
                tinted = image.pixelColor(x, y).alpha() == 255 && image.pixelColor(x, y).rgb() == tint.rgb();
        EXPECT_TRUE(tinted);
    }
    EXPECT_NE(backgrounds.at(0), backgrounds.at(1));
}

// The filled button: its colour, 40% of it disabled, darkened by 40% black
// pressed; the title white and centred; 20 wider than its title and 19 high.
TEST_F(ReviewBarTheme, TheFilledButtonShowsItsStates)
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, Qt::white);
    host.setPalette(palette);
    ReviewBarButton button(&host);
    button.setText(QStringLiteral("Mark Reviewed"));
    button.setBackgroundColor(QColor(0x80, 0x40, 0x20));
    button.setTextColor(Qt::white);
    const QFontMetrics metrics(button.font());
    EXPECT_EQ(button.sizeHint(), QSize(metrics.horizontalAdvance(button.text()) + 20, 19));
    host.resize(200, 40);
    button.setGeometry(10, 10, 120, 19);
    host.show();
    const QPoint corner(12, 20); // inside the fill, left of the title

    EXPECT_EQ(host.grab().toImage().pixelColor(corner), QColor(0x80, 0x40, 0x20));
    button.setDown(true);
    // 40% black over the fill.
    const QColor pressed = host.grab().toImage().pixelColor(corner);
    EXPECT_NEAR(pressed.red(), 0x4d, 1);
    EXPECT_NEAR(pressed.green(), 0x26, 1);
    EXPECT_NEAR(pressed.blue(), 0x13, 1);
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_NEAR(button.fillColor().alphaF(), 0.4, 0.001);
    // 40% of the fill over the white behind it.
    const QColor dimmed = host.grab().toImage().pixelColor(corner);
    EXPECT_NEAR(dimmed.red(), 0xcc, 2);
    EXPECT_NEAR(dimmed.green(), 0xb3, 2);
    EXPECT_NEAR(dimmed.blue(), 0xa6, 2);

    const QRect title = button.titleRectForBounds(button.rect());
    EXPECT_EQ(title.width(), metrics.horizontalAdvance(button.text()));
    EXPECT_EQ(title.center().x(), button.rect().center().x());
    EXPECT_EQ(title.center().y(), button.rect().center().y() - 1);

    ReviewBarButton plain;
    EXPECT_EQ(plain.textColor(), plain.palette().color(QPalette::ButtonText)) << "no colour set: the palette's";
}

} // namespace
} // namespace apptest
