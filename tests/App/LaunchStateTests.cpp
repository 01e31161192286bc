// The launch state: the windows of a database document that is closed and
// opened again at once come back as they were (count, frames, tabs and the
// shown tab, minimised windows, front window, restorable state), damaged
// entries are skipped, and a document that has windows is left alone.

#include "AppTestSupport.h"

#include "App/LaunchState.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"

#include <QTabBar>
#include <algorithm>

using namespace apptest;
using platform::Window;
using platform::WindowController;

namespace {

// Null when the window holds no tab bar; the callers use it only on windows that are in a group of
// two.
QTabBar* tabBarOf(Window* window) { return window->findChild<QTabBar*>(); }

// Gives each case an open database without windows, to which addWindow and addTab add what the
// case needs. A case then takes document_->launchState(), calls reopen() and restores into the
// document that returns. document_ is a QPointer because closing may destroy the document it
// follows.
class LaunchStateTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        path_ = scratch() + QStringLiteral("/Work.vldb");
        makeDatabase(path_);
        document_ = open(path_);
        ASSERT_TRUE(document_);
    }

    // A document window in `frame`, shown in front.
    Window* addWindow(Document* document, const QRect& frame)
    {
        auto* controller = new DocumentWindowController;
        document->addWindowController(controller);
        controller->window()->setFrame(frame);
        controller->showWindow(nullptr);
        return controller->window();
    }
    // A document window that becomes a tab after the last tab of `host`'s group.
    Window* addTab(Document* document, Window* host)
    {
        auto* controller = new DocumentWindowController;
        document->addWindowController(controller);
        // Added after the last tab and not after host itself, so tabs stand in the order of the
        // calls. The new tab also becomes the one shown, which the cases rely on.
        host->tabbedWindows().last()->addTabbedWindow(controller->window(), platform::WindowOrderingMode::Above);
        return controller->window();
    }

    // Closes the document and opens the database again, as a rebuild does; no windows yet.
    Document* reopen()
    {
        // Read before close(), since document_ may be null once the event loop has run.
        const QUrl url = document_->fileURL();
        document_->close();
        // Gives deletions and other work queued by the close a chance to run before the same file
        // is opened again.
        platform::test::runEventLoop(20);
        Document* reopened = open(url.toLocalFile());
        EXPECT_TRUE(reopened);
        EXPECT_NE(reopened, document_.data());
        if (reopened) {
            EXPECT_TRUE(reopened->documentWindowControllers().isEmpty());
        }
        // document_ is not moved on to the new document, and the result is null if opening failed,
        // so callers keep and check it themselves.
        return reopened;
    }

    // Follows the order of the document's controllers, not the order on screen. A controller
    // without a loaded window is passed over before window() is called, so that counting the
    // windows does not ask for a new one.
    static QList<Window*> windowsOf(const Document* document)
    {
        QList<Window*> windows;
        for (DocumentWindowController* controller : document->documentWindowControllers())
            if (controller->isWindowLoaded())
                windows.append(controller->window());
        return windows;
    }
    // The windows on screen, front first (tabs not shown are not on screen).
    static QList<Window*> windowsOnScreen() { return platform::Application::shared()->orderedWindows(); }

    QString path_;
    QPointer<Document> document_;
};

// The three windows form a pair of tabs and a lone window in front. Of the pair only the second
// tab is on screen, so three archives have to give three windows again but only two visible ones.
TEST_F(LaunchStateTest, ThreeWindowsWithTwoTabsComeBackAsTheyWereWithTheSecondTabShown)
{
    const QRect tabsFrame(100, 80, 700, 500);
    const QRect aloneFrame(320, 200, 600, 400);
    Window* first = addWindow(document_, tabsFrame);
    Window* second = addTab(document_, first);
    ASSERT_EQ(first->selectedTabWindow(), second);
    Window* alone = addWindow(document_, aloneFrame);
    ASSERT_TRUE(platform::test::runUntil([&] { return alone->isVisible() && second->isVisible(); }));
    ASSERT_EQ(windowsOnScreen(), (QList<Window*>{alone, second}));

    // Taken while the windows still exist; after reopen() this value is all that is left of them.
    const LaunchState state = document_->launchState();
    EXPECT_EQ(state.windowArchives.size(), 3);
    Document* reopened = reopen();
    ASSERT_TRUE(reopened);
    reopened->restoreLaunchState(state);
    platform::test::runEventLoop(20);

    const QList<Window*> windows = windowsOf(reopened);
    ASSERT_EQ(windows.size(), 3);
    const QList<Window*> onScreen = windowsOnScreen();
    ASSERT_EQ(onScreen.size(), 2) << "the tab not shown stays hidden";
    Window* front = onScreen.at(0);
    Window* shownTab = onScreen.at(1);
    EXPECT_EQ(front->frame(), aloneFrame) << "the front window comes back in front";
    // A window outside any group reports itself as its only tab, so a list of one means that it
    // was not drawn into the other group.
    EXPECT_EQ(front->tabbedWindows(), QList<Window*>{front});
    EXPECT_FALSE(front->isTabBarVisible());

    const QList<Window*> tabs = shownTab->tabbedWindows();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(shownTab->selectedTabWindow(), tabs.at(1)) << "the second tab is the one shown";
    EXPECT_EQ(tabs.at(1), shownTab);
    EXPECT_FALSE(tabs.at(0)->isVisible());
    EXPECT_TRUE(shownTab->isTabBarVisible());
    EXPECT_EQ(tabBarOf(shownTab)->count(), 2);
    EXPECT_EQ(tabBarOf(shownTab)->currentIndex(), 1);
    // The tabs of a group share one frame, so the hidden tab has to report it as well.
    for (Window* tab : tabs)
        EXPECT_EQ(tab->frame(), tabsFrame);

    // Switching tabs still works on the rebuilt group.
    shownTab->selectTab(tabs.at(0));
    // A restored group could look right and still not be wired up, so the first tab is selected
    // and has to change places with the second, in visibility and in the bar's index.
    EXPECT_TRUE(tabs.at(0)->isVisible());
    EXPECT_FALSE(shownTab->isVisible());
    EXPECT_EQ(tabBarOf(tabs.at(0))->currentIndex(), 0);
}

// Adding a tab selects it, so showing the first tab takes an explicit selectTab. Each pass uses
// its own document and closes it at the end, because windows left over would change the on-screen
// counts of the next one.
TEST_F(LaunchStateTest, AGroupComesBackShowingTheTabItShowedWhereverThatTabStood)
{
    const struct {
        const char* name;
        int shownTab;
        bool orderedOut; // the group's window was put away (its tabs are then in no window order)
    } cases[] = {
        {"the first tab shown", 0, false},
        {"the second tab shown, the group put away", 1, true},
        {"the first tab shown, the group put away", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass uses the document that SetUp opened. Later passes find document_ cleared
        // and open the file again.
        if (!document_)
            document_ = open(path_);
        ASSERT_TRUE(document_);
        const QRect frame(120, 90, 640, 460);
        Window* first = addWindow(document_, frame);
        Window* second = addTab(document_, first);
        const QList<Window*> tabs{first, second};
        first->selectTab(tabs.at(c.shownTab));
        if (c.orderedOut)
            tabs.at(c.shownTab)->orderOut();
        // Ordering out the shown tab takes the whole group off screen, as the other tab was hidden
        // already, hence 0 windows and not 1.
        ASSERT_EQ(windowsOnScreen().size(), c.orderedOut ? 0 : 1);

        const LaunchState state = document_->launchState();
        Document* reopened = reopen();
        ASSERT_TRUE(reopened);
        reopened->restoreLaunchState(state);
        platform::test::runEventLoop(20);

        ASSERT_EQ(windowsOf(reopened).size(), 2);
        const QList<Window*> onScreen = windowsOnScreen();
        // One window is expected even for a group that was put away: restoring brings it on
        // screen, and still has to choose the right tab. With shownTab 0 the visible window must
        // be at index 0 of its group and the bar must agree.
        ASSERT_EQ(onScreen.size(), 1);
        Window* shown = onScreen.first();
        ASSERT_EQ(shown->tabbedWindows().size(), 2);
        EXPECT_EQ(shown->tabbedWindows().indexOf(shown), c.shownTab);
        EXPECT_EQ(tabBarOf(shown)->currentIndex(), c.shownTab);
        EXPECT_EQ(shown->frame(), frame);
        // The reopened document becomes the fixture's so that it can be closed here; clearing the
        // pointer afterwards makes the next pass start from the file.
        document_ = reopened;
        document_->close();
        platform::test::runEventLoop(20);
        document_ = nullptr;
    }
}

// Minimises the window at the back, so that the marked archive is not simply that of the front
// window. Both windows have different frames, which ties each restored window to its original.
TEST_F(LaunchStateTest, AMinimisedWindowComesBackMinimisedAndTheOthersDoNot)
{
    const QRect backFrame(60, 40, 640, 480);
    const QRect frontFrame(200, 150, 600, 420);
    Window* back = addWindow(document_, backFrame);
    Window* front = addWindow(document_, frontFrame);
    back->showMinimized();
    ASSERT_TRUE(platform::test::runUntil([&] { return back->isMinimized(); }));
    ASSERT_FALSE(front->isMinimized());

    const LaunchState state = document_->launchState();
    ASSERT_EQ(state.windowArchives.size(), 2);
    int marked = 0;
    // What counts is whether the key is present, not its value, so an ordinary window must not
    // carry the key even as false.
    for (const QVariant& archive : state.windowArchives)
        marked += archive.toMap().contains(LaunchStateWindowMiniaturizedKey) ? 1 : 0;
    EXPECT_EQ(marked, 1) << "only the minimised window is marked";

    Document* reopened = reopen();
    ASSERT_TRUE(reopened);
    reopened->restoreLaunchState(state);
    platform::test::runEventLoop(20);

    const QList<Window*> windows = windowsOf(reopened);
    ASSERT_EQ(windows.size(), 2);
    // Found by its state and not by position, so the case does not depend on the order in which
    // windows are restored. With two windows, the other one is at index 1 if this one is at 0, and
    // at 0 otherwise.
    const auto minimised = std::find_if(windows.cbegin(), windows.cend(), [](Window* w) { return w->isMinimized(); });
    ASSERT_NE(minimised, windows.cend());
    Window* other = windows.at(windows.at(0) == *minimised ? 1 : 0);
    // A minimised window still counts as visible in Qt. Its frame has to be the one it returns to
    // when it is brought back up.
    EXPECT_TRUE((*minimised)->isVisible());
    EXPECT_EQ((*minimised)->frame(), backFrame);
    EXPECT_FALSE(other->isMinimized());
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(other->frame(), frontFrame);
    // Holds for the minimised window too: it has to go through its controller's showing, not just
    // be put in the minimised state.
    for (DocumentWindowController* controller : reopened->documentWindowControllers())
        EXPECT_TRUE(controller->hasShownWindow());
}

// The state holds two windows and the document already has one, so a restore that went ahead would
// leave three, and one that replaced the window would lose its frame.
TEST_F(LaunchStateTest, RestoringIntoADocumentThatHasAWindowChangesNothing)
{
    addWindow(document_, QRect(100, 100, 600, 400));
    addWindow(document_, QRect(140, 140, 600, 400));
    const LaunchState state = document_->launchState();
    ASSERT_EQ(state.windowArchives.size(), 2);

    Document* reopened = reopen();
    ASSERT_TRUE(reopened);
    const QRect placed(10, 20, 800, 600);
    Window* existing = addWindow(reopened, placed);
    ASSERT_TRUE(platform::test::runUntil([&] { return existing->isVisible(); }));
    // Counted over the whole application, so that a window made and then left outside the document
    // would be noticed as well.
    const int windowsBefore = int(platform::Application::shared()->windows().size());

    reopened->restoreLaunchState(state);
    platform::test::runEventLoop(20);
    EXPECT_EQ(windowsOf(reopened), QList<Window*>{existing});
    EXPECT_EQ(platform::Application::shared()->windows().size(), windowsBefore);
    EXPECT_EQ(existing->frame(), placed);
    // Restoring records the windows it made in the caller's state, as the damaged entries case
    // shows with 2. Here it must stop before recording any.
    EXPECT_TRUE(state.registeredWindows.isEmpty());
}

// Six entries go in: the lone window, two tabs of which one is damaged, and three unusable
// additions. Only the lone window and the intact tab may come out.
TEST_F(LaunchStateTest, UnreadableEntriesAreSkippedAndTheOtherWindowsComeBack)
{
    const QRect aloneFrame(50, 60, 600, 400);
    const QRect tabsFrame(300, 100, 700, 520);
    Window* alone = addWindow(document_, aloneFrame);
    Window* tab = addWindow(document_, tabsFrame);
    addTab(document_, tab);
    LaunchState state = document_->launchState();
    ASSERT_EQ(state.windowArchives.size(), 3);
    // The lone window makes no group, so only the pair of tabs is listed.
    ASSERT_EQ(state.windowGroups.size(), 1);

    // One of the two tabs is damaged beyond reading; copies of the lone
    // window's archive that lack a readable identifier are mixed in.
    int aloneIndex = -1;
    // The order of the archives is not assumed, so the lone window is looked up by its saved
    // frame, which the tabs do not share.
    for (int i = 0; i < state.windowArchives.size(); ++i)
        if (state.windowArchives.at(i).toMap().value(LaunchStateWindowFrameKey) == alone->stringWithSavedFrame())
            aloneIndex = i;
    ASSERT_GE(aloneIndex, 0);
    // With a single lone window, any other index belongs to a tab: if it is at 0, entry 1 is
    // damaged, and if it is at 2, entry 0 is.
    state.windowArchives[aloneIndex == 0 ? 1 : 0] = QStringLiteral("not an archive");
    // The copies keep a readable frame, so accepting one would show up as a second window at
    // aloneFrame. One has no identifier at all and the other has a list in its place.
    QVariantMap withoutIdentifier = state.windowArchives.at(aloneIndex).toMap();
    withoutIdentifier.remove(LaunchStateWindowIdKey);
    QVariantMap listIdentifier = withoutIdentifier;
    listIdentifier.insert(LaunchStateWindowIdKey, QVariantList{1});
    state.windowArchives.append(withoutIdentifier);
    state.windowArchives.append(listIdentifier);
    state.windowArchives.append(QVariant());

    Document* reopened = reopen();
    ASSERT_TRUE(reopened);
    reopened->restoreLaunchState(state);
    platform::test::runEventLoop(20);

    const QList<Window*> windows = windowsOf(reopened);
    ASSERT_EQ(windows.size(), 2);
    QList<QRect> frames;
    for (Window* window : windows) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->tabbedWindows(), QList<Window*>{window}) << "the tab left of a group of two is a window of its own";
        EXPECT_FALSE(window->isTabBarVisible());
        frames.append(window->frame());
    }
    // Sorted by left edge, 50 before 300, so that the comparison does not depend on the order of
    // restoring.
    std::sort(frames.begin(), frames.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    EXPECT_EQ(frames, (QList<QRect>{aloneFrame, tabsFrame}));
    // Only windows that were really restored are recorded; skipped entries leave nothing behind.
    EXPECT_EQ(state.registeredWindows.size(), 2);
}

// A window controller with restorable state of its own, shown in its window's title.
class NotingController : public WindowController {
public:
    QString note;
    QList<qint64> numbers;
    void encodeRestorableState(platform::RestorationCoder& coder) const override
    {
        // The base class writes its own state first; the two keys here are added to it and have to
        // match those read in restoreState.
        WindowController::encodeRestorableState(coder);
        coder.encode(QStringLiteral("note"), note);
        coder.encode(QStringLiteral("numbers"), QVariantList{numbers.cbegin(), numbers.cend()});
    }
    void restoreState(const platform::RestorationCoder& coder) override
    {
        WindowController::restoreState(coder);
        note = coder.decode(QStringLiteral("note")).toString();
        // Cleared first, so that restoring replaces the numbers and does not add to them.
        numbers.clear();
        // Only values that arrive as 64-bit integers are kept. An int, a double or a string is
        // dropped, so a change of type on the way shows up as missing numbers in the test below.
        for (const QVariant& n : coder.decode(QStringLiteral("numbers")).toList())
            if (n.metaType().id() == QMetaType::LongLong)
                numbers.append(n.toLongLong());
        window()->setTitle(note);
    }
};

// Captures and restores controllers directly, without a document. The numbers 3, 1, 4 are not in
// sorted order, so a change of order would be noticed too.
TEST_F(LaunchStateTest, ControllersGetBackTheStateTheyEncodedInTheFormWindowRestorationGives)
{
    NotingController saved;
    saved.window()->setFrame(QRect(40, 50, 600, 400));
    saved.note = QStringLiteral("Errands");
    saved.numbers = {3, 1, 4};
    const LaunchState state = LaunchState::capture({&saved});
    ASSERT_EQ(state.windowArchives.size(), 1);

    // The vector owns the controllers, as the function given to restore hands over only a plain
    // pointer. It has to outlive the restored windows that are checked below.
    std::vector<std::unique_ptr<NotingController>> made;
    state.restore([&]() -> WindowController* {
        made.push_back(std::make_unique<NotingController>());
        return made.back().get();
    });
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->note, QStringLiteral("Errands"));
    EXPECT_EQ(made.front()->numbers, (QList<qint64>{3, 1, 4})) << "integers come back as a saved state reads them";
    EXPECT_EQ(made.front()->window()->title(), QStringLiteral("Errands"));
    EXPECT_EQ(made.front()->window()->frame(), QRect(40, 50, 600, 400));
    // The captured window was never shown by this case, yet restoring shows the new one.
    EXPECT_TRUE(made.front()->window()->isVisible());
}

// The function that makes controllers tabs each new window onto host before returning it, as a
// platform that prefers tabs would. Since tabs share a frame, placing the window while it is still
// in that group would move host from 30, 30 to 400, 300.
TEST_F(LaunchStateTest, AWindowThePlatformTabbedOnCreationLeavesThatGroupBeforeItIsPlaced)
{
    const QRect savedFrame(400, 300, 600, 380);
    addWindow(document_, savedFrame);
    const LaunchState state = document_->launchState();
    Document* reopened = reopen();
    ASSERT_TRUE(reopened);

    // Another window of the application, which new windows join as tabs.
    const QRect hostFrame(30, 30, 900, 700);
    auto host = std::make_unique<Window>();
    host->setFrame(hostFrame);
    ASSERT_TRUE(platform::test::makeKey(host.get()));
    state.restore([&]() -> WindowController* {
        auto* controller = new DocumentWindowController;
        reopened->addWindowController(controller);
        host->addTabbedWindow(controller->window(), platform::WindowOrderingMode::Above);
        return controller;
    });
    platform::test::runEventLoop(20);

    // Only the document's windows are listed, so host, which belongs to no document, does not
    // count.
    const QList<Window*> windows = windowsOf(reopened);
    ASSERT_EQ(windows.size(), 1);
    Window* restored = windows.first();
    EXPECT_EQ(restored->tabbedWindows(), QList<Window*>{restored});
    EXPECT_FALSE(restored->isTabBarVisible());
    EXPECT_TRUE(restored->isVisible());
    EXPECT_EQ(restored->frame(), savedFrame);
    EXPECT_EQ(windowsOnScreen().first(), restored);

    // Host was hidden behind the new tab while the two were grouped. Once that tab leaves, host
    // has to be a group of one and visible again.
    EXPECT_EQ(host->tabbedWindows(), QList<Window*>{host.get()});
    EXPECT_TRUE(host->isVisible()) << "the window it had been a tab of is shown again";
    EXPECT_FALSE(host->isTabBarVisible());
    EXPECT_EQ(host->frame(), hostFrame) << "taken out before it was placed, it does not move the group it left";
}

} // namespace
