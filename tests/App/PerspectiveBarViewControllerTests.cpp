// The perspective bar of a database window: the window's perspective shown in
// it without a second switch, a click switching the window on the next turn,
// a click on the active perspective scrolling its outline up or toggling the
// sidebar, and the window's perspectives rotor (once per window, gone with it).

#include "AppTestSupport.h"

#include "App/DocumentSplitViewController.h"
#include "App/PerspectiveBarViewController.h"
#include "MessageCapture.h"
#include "PlatformUI/OutlineView.h"
#include "PlatformUI/TestSupport.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"

#include <QScrollBar>
#include <QTest>

using namespace apptest;

namespace {

using Direction = PerspectiveRotor::SearchDirection;

// Restores the favourites at both ends: before, because an earlier test may have left others, and
// after, even when a failed assertion ends a test while they are changed. As a member of the
// fixture it is built before SetUp and destroyed after TearDown.
struct FavouritesReset {
    FavouritesReset() { VLMPerspectivesController::favoritesPreference()->restoreDefaultValue(); }
    ~FavouritesReset() { VLMPerspectivesController::favoritesPreference()->restoreDefaultValue(); }
};

// The seeded default database in a window, shown and key.
class PerspectiveBar : public AppFixture {
protected:
    // The duration is shared by all split views, so it is saved here and put back in TearDown. At
    // zero the sidebar reaches its final state at once, and tests can read it straight after a
    // click.
    void SetUp() override
    {
        AppFixture::SetUp();
        savedDuration_ = platform::SplitViewController::animationDuration();
        platform::SplitViewController::setAnimationDuration(0);
    }
    void TearDown() override
    {
        platform::SplitViewController::setAnimationDuration(savedDuration_);
        AppFixture::TearDown();
    }
    // Opens a database in a shown, key window and returns its controller, or null if any step
    // fails, so callers assert on the result before using it. A seed, if given, changes the file
    // on disk before the document opens it.
    DocumentWindowController* showWindow(const QString& path, const std::function<void(VLMEditingContext*)>& seed = {})
    {
        if (seed) {
            // The seed works through a store of its own that is saved and closed before open()
            // below, so the document reads the finished file and two stores never hold it at once.
            VLMXMLDataStore store;
            if (!store.attachToExistingFileAtAbsoluteURL(path, false, nullptr, nullptr))
                return nullptr;
            seed(store.editingContext());
            // Pending changes are processed before the save, so that what the seed did is part of
            // the transaction written.
            store.editingContext()->processPendingChanges();
            if (!store.saveTransaction(nullptr))
                return nullptr;
            store.documentClosed();
        }
        document_ = open(path);
        if (!document_)
            return nullptr;
        // Makes the window controllers if opening has not already done so; making them regardless
        // could give the document a second window.
        if (document_->documentWindowControllers().isEmpty())
            document_->makeWindowControllers();
        DocumentWindowController* controller = document_->documentWindowControllers().value(0);
        if (!controller)
            return nullptr;
        // Wide enough for a sidebar beside the outline, and low enough that a long project has to
        // scroll.
        controller->window()->resize(1200, 420);
        controller->showWindow(nullptr);
        // Clicks and the rotor's choice of the front window depend on the key window, so a window
        // that cannot become key counts as a failure.
        return platform::test::makeKey(controller->window()) ? controller : nullptr;
    }
    PerspectiveNavbarView* navbar(DocumentWindowController* controller) const
    {
        return controller->splitViewController()->perspectiveBarViewController()->navbarView();
    }
    // Sends a real mouse click to the button. A switch of perspective comes on a later turn of the
    // event loop, so callers that expect one have to wait for it. The assertion ends this helper
    // alone, not the test that called it.
    void click(DocumentWindowController* controller, const QString& identifier)
    {
        PerspectiveNavbarButton* button = navbar(controller)->buttonForIdentifier(identifier);
        ASSERT_TRUE(button) << identifier.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    FavouritesReset favourites_;
    int savedDuration_ = 0;
    Document* document_ = nullptr;
};

TEST_F(PerspectiveBar, TheWindowsPerspectiveIsShownWithoutASwitchAndAClickSwitchesOnTheNextTurn)
{
    // The bar is tested by itself, with an empty context and no database window; the handler below
    // plays the window's part.
    platform::UndoManager undo;
    VLMEditingContext context;
    context.setUndoManager(&undo);
    PerspectiveBarViewController bar;
    bar.showPerspectivesOfDatabase(&context, nullptr);
    QStringList switches;
    // Pushing the identifier back from inside the handler is what could cause a loop: were the
    // push treated as a click, the list would hold more than the one switch expected.
    bar.setPerspectiveSwitchHandler([&](const QString& identifier) {
        switches << identifier;
        bar.setActivePerspectiveIdentifier(identifier); // the window pushes its new perspective back
    });
    platform::Window window;
    window.setContentView(bar.view());
    ASSERT_TRUE(platform::test::makeKey(&window));

    bar.setActivePerspectiveIdentifier(VLMSidebarTabIdentifierInbox);
    // Switches arrive late, so the event loop has to run before their absence proves anything.
    platform::test::runEventLoop(20);
    EXPECT_TRUE(switches.isEmpty()) << "the window's own push is no click";
    EXPECT_TRUE(bar.navbarView()->buttonForIdentifier(VLMSidebarTabIdentifierInbox)->isChecked());
    EXPECT_EQ(bar.activePerspectiveIdentifier(), VLMSidebarTabIdentifierInbox);

    QTest::mouseClick(bar.navbarView()->buttonForIdentifier(VLMSidebarTabIdentifierForecast), Qt::LeftButton);
    EXPECT_TRUE(switches.isEmpty()) << "not inside the click";
    platform::test::runEventLoop(20);
    EXPECT_EQ(switches, QStringList{VLMSidebarTabIdentifierForecast});
    EXPECT_EQ(bar.activePerspectiveIdentifier(), VLMSidebarTabIdentifierForecast);
    EXPECT_TRUE(bar.navbarView()->buttonForIdentifier(VLMSidebarTabIdentifierForecast)->isChecked());
    EXPECT_FALSE(bar.navbarView()->buttonForIdentifier(VLMSidebarTabIdentifierInbox)->isChecked());
    // Locals are destroyed in reverse order, the window before the bar, so the bar's view is taken
    // out of the window first.
    window.setContentView(nullptr);
}

TEST_F(PerspectiveBar, ClickingAPerspectiveSwitchesTheDatabaseWindowKeepingItsFrame)
{
    ASSERT_TRUE(SeedDatabase::createDefaultDatabase());
    DocumentWindowController* controller = showWindow(defaultPath());
    ASSERT_TRUE(controller);
    PerspectiveNavbarView* bar = navbar(controller);
    ASSERT_FALSE(bar->buttons().isEmpty()) << "the database's favourites";
    EXPECT_EQ(bar->selectedPerspectiveIdentifier(), controller->activePerspectiveIdentifier());
    // Taken before the clicks, since hiding the sidebar changes the layout inside the window and
    // must not resize the window itself.
    const QRect frame = controller->window()->frame();

    click(controller, VLMSidebarTabIdentifierInbox);
    // The identifier changes on a later turn, so the test waits for it; the bar and the sidebar
    // are checked once the switch is done.
    ASSERT_TRUE(platform::test::runUntil([&] { return controller->activePerspectiveIdentifier() == VLMSidebarTabIdentifierInbox; }));
    EXPECT_EQ(bar->selectedPerspectiveIdentifier(), VLMSidebarTabIdentifierInbox);
    EXPECT_EQ(controller->window()->frame(), frame);
    EXPECT_TRUE(controller->splitViewController()->isSidebarCollapsed()) << "the Inbox has no sidebar";
    click(controller, VLMSidebarTabIdentifierProjects);
    ASSERT_TRUE(platform::test::runUntil([&] { return controller->activePerspectiveIdentifier() == VLMSidebarTabIdentifierProjects; }));
    EXPECT_FALSE(controller->splitViewController()->isSidebarCollapsed()) << "Projects shows it again";
}

// Three clicks on the same button, three results: the first scrolls up from the bottom, the second
// hides the sidebar, the third shows it. All are checked directly after the click, because unlike
// a switch they do not wait for the event loop.
TEST_F(PerspectiveBar, ClickingTheActivePerspectiveScrollsItsOutlineUpThenTogglesTheSidebar)
{
    ASSERT_TRUE(SeedDatabase::createDefaultDatabase());
    DocumentWindowController* controller = showWindow(defaultPath(), [](VLMEditingContext* context) {
        VLMProjectInfo* project = VLMProjectInfo::addProjectAtEndOfFolder(nullptr, context);
        project->task()->setName(QStringLiteral("Long"));
        // Eighty rows are far more than a window 420 high can show, which gives the scroll bar a
        // range.
        for (int i = 0; i < 80; ++i)
            VLMTask::createActionInParent(project->task(), context)->setName(QStringLiteral("Step %1").arg(i));
    });
    ASSERT_TRUE(controller);
    ASSERT_TRUE(controller->switchToPerspectiveWithIdentifier(VLMSidebarTabIdentifierProjects));
    platform::test::runEventLoop(20);
    auto* outline = controller->window()->findChild<platform::OutlineView*>();
    ASSERT_TRUE(outline);
    QScrollBar* scroller = outline->verticalScrollBar();
    // The range appears once the rows are laid out. Before that the maximum is 0, and the line
    // after this would scroll nowhere, so the first click would toggle the sidebar.
    ASSERT_TRUE(platform::test::runUntil([scroller] { return scroller->maximum() > 0; })) << "the outline scrolls";
    scroller->setValue(scroller->maximum());
    DocumentSplitViewController* split = controller->splitViewController();
    ASSERT_FALSE(split->isSidebarCollapsed());

    click(controller, VLMSidebarTabIdentifierProjects);
    EXPECT_EQ(scroller->value(), scroller->minimum()) << "back to the top";
    EXPECT_FALSE(split->isSidebarCollapsed()) << "the sidebar stays";
    click(controller, VLMSidebarTabIdentifierProjects);
    EXPECT_TRUE(split->isSidebarCollapsed()) << "at the top, the click toggles the sidebar";
    click(controller, VLMSidebarTabIdentifierProjects);
    EXPECT_FALSE(split->isSidebarCollapsed());
    platform::test::runEventLoop(20);
    EXPECT_EQ(controller->activePerspectiveIdentifier(), VLMSidebarTabIdentifierProjects) << "no switch";
}

TEST_F(PerspectiveBar, TheWindowHasOneRotorOfTheFavouritesUntilItCloses)
{
    ASSERT_TRUE(SeedDatabase::createDefaultDatabase());
    DocumentWindowController* controller = showWindow(defaultPath());
    ASSERT_TRUE(controller);
    platform::Window* window = controller->window();
    DocumentSplitViewController* split = controller->splitViewController();
    PerspectiveRotor* rotor = PerspectiveRotor::rotorForWindow(window);
    ASSERT_TRUE(rotor);
    EXPECT_EQ(rotor->label(), QStringLiteral("Perspectives"));
    // The bar appearing again (hidden and shown, the window hidden and shown) adds none.
    split->hidePerspectiveBarAnimated(false);
    split->showPerspectiveBarAnimated(false);
    window->hide();
    window->show();
    platform::test::runEventLoop(20);
    // Counts the rotors among the window's children, since the lookup below would still find the
    // first one if a second had been added.
    EXPECT_EQ(window->findChildren<PerspectiveRotor*>().size(), 1);
    EXPECT_EQ(PerspectiveRotor::rotorForWindow(window), rotor);

    QStringList tokens;
    for (const PerspectiveRotor::Item& item : rotor->items())
        tokens << item.token;
    // The order matters as well as the contents: Next and Previous in the searches below walk
    // along this list.
    const QStringList favourites{VLMSidebarTabIdentifierInbox,    VLMSidebarTabIdentifierProjects,     VLMSidebarTabIdentifierTags,
                                 VLMSidebarTabIdentifierForecast, VLMSidebarTabIdentifierFlaggedItems, VLMSidebarTabIdentifierReview};
    EXPECT_EQ(tokens, favourites);
    EXPECT_EQ(rotor->items().first().label, QStringLiteral("Inbox"));

    // The direction is a plain int so that the last row can pass a value outside the enumeration.
    // With no current item both directions give the first favourite; with an unknown one, Next
    // gives the first and Previous the last.
    const struct {
        int direction;
        QString current;
        QString expected; // empty: none
    } searches[] = {
        {int(Direction::Next), {}, VLMSidebarTabIdentifierInbox},
        {int(Direction::Previous), {}, VLMSidebarTabIdentifierInbox},
        {int(Direction::Next), VLMSidebarTabIdentifierInbox, VLMSidebarTabIdentifierProjects},
        {int(Direction::Previous), VLMSidebarTabIdentifierTags, VLMSidebarTabIdentifierProjects},
        {int(Direction::Next), VLMSidebarTabIdentifierReview, {}},     // past the end: nothing, no wrapping
        {int(Direction::Previous), VLMSidebarTabIdentifierInbox, {}},  // before the start
        {int(Direction::Next), QStringLiteral("gone"), VLMSidebarTabIdentifierInbox},
        {int(Direction::Previous), QStringLiteral("gone"), VLMSidebarTabIdentifierReview},
        {7, VLMSidebarTabIdentifierTags, VLMSidebarTabIdentifierInbox}, // another direction: the first
    };
    for (const auto& s : searches) {
        const std::optional<PerspectiveRotor::Item> result = rotor->resultForSearch(s.direction, s.current);
        EXPECT_EQ(result ? result->token : QString(), s.expected) << s.direction << " from " << s.current.toStdString();
    }
    // The rotor made earlier is asked again without being rebuilt, so it has to follow the
    // preference as it is now, not a list kept from its creation.
    VLMPerspectivesController::favoritesPreference()->setArrayValue({});
    EXPECT_FALSE(rotor->resultForSearch(int(Direction::Next), {})) << "no favourites, no result";
    // Put back here and not left to the fixture, because the choices below need the usual
    // favourites.
    VLMPerspectivesController::favoritesPreference()->restoreDefaultValue();

    // Choosing an item switches the front window; an unknown one does nothing.
    rotor->loadItemWithToken(VLMSidebarTabIdentifierForecast);
    // Read with no turn of the event loop in between: a choice in the rotor switches at once,
    // unlike a click in the bar.
    EXPECT_EQ(controller->activePerspectiveIdentifier(), VLMSidebarTabIdentifierForecast);
    rotor->loadItemWithToken(QStringLiteral("no-such-perspective"));
    EXPECT_EQ(controller->activePerspectiveIdentifier(), VLMSidebarTabIdentifierForecast);

    // Becomes null when the rotor is deleted, so its end can be observed without touching a dead
    // pointer.
    QPointer<PerspectiveRotor> watched(rotor);
    window->close();
    EXPECT_FALSE(PerspectiveRotor::rotorForWindow(window)) << "removed as the window closes";
    // The lookup fails as soon as the window closes, but the object itself may go a little later,
    // so the event loop runs until it has. The check after it decides the result.
    platform::test::runUntil([&watched] { return watched.isNull(); });
    EXPECT_TRUE(watched.isNull());
}

// The rotor belongs to a window on another database, yet its choices are meant for the default
// one. None is open here, so the choice has no target, and the window that is in front must not be
// switched in its place.
TEST_F(PerspectiveBar, ARotorChoiceWithoutTheDefaultDatabaseIsLoggedAndChangesNothing)
{
    const QString path = scratch() + QStringLiteral("/Other.vldb");
    makeDatabase(path);
    DocumentWindowController* controller = showWindow(path);
    ASSERT_TRUE(controller);
    const QString before = controller->activePerspectiveIdentifier();
    PerspectiveRotor* rotor = PerspectiveRotor::rotorForWindow(controller->window());
    ASSERT_TRUE(rotor);
    // Starts capturing after the window is up, so messages from opening the database are not mixed
    // with those of the choice.
    velloc::test::MessageCapture log;
    rotor->loadItemWithToken(VLMSidebarTabIdentifierTags);
    EXPECT_TRUE(log.contains(QStringLiteral("no default document"))) << log.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(controller->activePerspectiveIdentifier(), before);
}

} // namespace
