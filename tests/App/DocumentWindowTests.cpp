// The database window itself: Ctrl+Shift+[ and ] always reach the main menu,
// a modal popover holds the window until it closes, and its layout passes
// are marked.

#include "AppTestSupport.h"

#include <QFrame>

#include "App/DocumentWindow.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Popover.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/ViewController.h"
#include "TesselAppKit/TAMainMenu.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace apptest;
using platform::test::pressKey;

namespace {

// Keys pressed with exactly these modifiers belong to the menu's tab commands; the first test adds
// AlternateKeyMask to show that one modifier more makes a different key.
constexpr unsigned CommandShift = platform::CommandKeyMask | platform::ShiftKeyMask;

// A view's responder that takes every key equivalent it is offered (the
// lone modifier keys pressed on the way are none).
class GreedyResponder : public platform::Responder {
public:
    // Entries pile up in the order of the offers, so a test that checks a second key clears the
    // list first.
    QStringList offered;
    bool performKeyEquivalent(const platform::Event& event) override
    {
        const platform::KeyEquivalent key = platform::KeyEquivalent::fromEvent(event);
        // Without this early return the Ctrl and Shift presses would be recorded too, and the
        // checks for an empty list would fail before the bracket key was even pressed.
        if (key.isEmpty())
            return false;
        offered << key.displayText();
        // Returning true claims the key. Had the view been asked before the main menu, the tab
        // command would never run, so an empty list together with a changed tab shows that the
        // menu came first.
        return true;
    }
};

class DocumentWindows : public IsolatedTest {
protected:
    // The menu is installed before a test makes its window, because the tab shortcuts are found in
    // the main menu.
    void SetUp() override { TAInstallMainMenu(TAStandardMainMenuDescription(QStringLiteral("Velloc"))); }
    void TearDown() override
    {
        // A window destroyed during the test leaves a null pointer here and is passed over.
        for (platform::Window* window : windows_)
            if (window)
                window->close();
        // With WA_DeleteOnClose, close() only schedules the deletion, so the event loop gets a
        // turn before the menu is removed from the shared application.
        platform::test::runEventLoop();
        platform::Application::shared()->setMainMenu(nullptr);
    }
    // A window with a text field in front of a greedy view.
    template <typename W>
    W* makeWindow(QLineEdit** outField, GreedyResponder* greedy)
    {
        // W has to be a platform::Window with a default constructor; the database window and the
        // plain window get the same content, so a difference in behaviour comes from the class
        // alone.
        auto* window = new W;
        // The tests do not delete the window themselves; closing it in TearDown does.
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* field = new QLineEdit(content);
        layout->addWidget(field);
        // The responder sits on the field's parent, so a key pressed in the field can be offered
        // to it.
        greedy->attachToWidget(content);
        window->setContentView(content);
        window->resize(400, 300);
        windows_.append(window);
        *outField = field;
        return window;
    }
    // QPointer turns null by itself when its window is destroyed, which the loop in TearDown
    // depends on.
    QList<QPointer<platform::Window>> windows_;
};

TEST_F(DocumentWindows, CtrlShiftBracketsReachTheMenusTabCommandsWhateverViewHasTheFocus)
{
    GreedyResponder greedyFirst, greedySecond;
    QLineEdit* field = nullptr;
    QLineEdit* otherField = nullptr;
    DocumentWindow* first = makeWindow<DocumentWindow>(&field, &greedyFirst);
    DocumentWindow* second = makeWindow<DocumentWindow>(&otherField, &greedySecond);
    first->addTabbedWindow(second);
    // The starting tab is set explicitly, so the change to the second window can only come from
    // the shortcut.
    first->selectTab(first);
    ASSERT_TRUE(platform::test::makeKey(first));
    // Becoming key may take a few turns of the event loop, and the shortcut is meant for the key
    // window, so the test waits before it types.
    ASSERT_TRUE(platform::test::runUntil([first] { return platform::Application::shared()->keyWindow() == first; }));
    field->setFocus();
    ASSERT_TRUE(platform::test::runUntil([field] { return field->hasFocus(); }));

    // Ctrl+Shift+] is Show Next Tab, Ctrl+Shift+[ Show Previous Tab: the views never see them.
    pressKey(QStringLiteral("]"), CommandShift, field);
    // The first window is asked in both directions, since it reports the selection of the whole
    // tab group.
    EXPECT_TRUE(platform::test::runUntil([first, second] { return first->selectedTabWindow() == second; }));
    EXPECT_TRUE(greedyFirst.offered.isEmpty()) << greedyFirst.offered.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(platform::test::makeKey(second));
    ASSERT_TRUE(platform::test::runUntil([second] { return platform::Application::shared()->keyWindow() == second; }));
    otherField->setFocus();
    pressKey(QStringLiteral("["), CommandShift, otherField);
    EXPECT_TRUE(platform::test::runUntil([first] { return first->selectedTabWindow() == first; }));
    EXPECT_TRUE(greedySecond.offered.isEmpty());
    // The brackets must not end up as typed text either.
    EXPECT_TRUE(field->text().isEmpty() && otherField->text().isEmpty());

    // With Alt too the key is an ordinary one: the view is offered it.
    ASSERT_TRUE(platform::test::makeKey(first));
    ASSERT_TRUE(platform::test::runUntil([first] { return platform::Application::shared()->keyWindow() == first; }));
    field->setFocus();
    greedyFirst.offered.clear();
    pressKey(QStringLiteral("["), CommandShift | platform::AlternateKeyMask, field);
    EXPECT_FALSE(greedyFirst.offered.isEmpty());
    // The view took the key, so no tab command ran and the selection stays where it was.
    EXPECT_EQ(first->selectedTabWindow(), first);
}

TEST_F(DocumentWindows, APlainWindowOffersTheTabKeysToItsViewsFirst)
{
    // The difference the database window makes: a plain window lets the view take them.
    GreedyResponder greedy;
    QLineEdit* field = nullptr;
    platform::Window* plain = makeWindow<platform::Window>(&field, &greedy);
    ASSERT_TRUE(platform::test::makeKey(plain));
    field->setFocus();
    pressKey(QStringLiteral("]"), CommandShift, field);
    EXPECT_FALSE(greedy.offered.isEmpty());
}

TEST_F(DocumentWindows, AModalPopoverHoldsTheWindowUntilItCloses)
{
    GreedyResponder greedy;
    QLineEdit* field = nullptr;
    DocumentWindow* window = makeWindow<DocumentWindow>(&field, &greedy);
    // This button has two uses: it shows whether clicks get through to the window behind, and it
    // is the anchor of the popovers.
    auto* button = new QPushButton(QStringLiteral("Behind"), window->contentView());
    window->contentView()->layout()->addWidget(button);
    int behindClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&behindClicks] { ++behindClicks; });
    ASSERT_TRUE(platform::test::makeKey(window));

    const auto makePopover = [window](QPushButton** outButton) {
        auto* popover = new platform::Popover(window);
        // With this behaviour the popover stays up through the clicks made behind it below, so the
        // session lasts until the test closes it.
        popover->setBehavior(platform::PopoverBehavior::ApplicationDefined);
        auto* content = new platform::ViewController;
        auto* inside = new QPushButton(QStringLiteral("Inside"));
        content->setView(inside);
        popover->setContentViewController(content);
        *outButton = inside;
        return popover;
    };
    QPushButton* inside = nullptr;
    platform::Popover* popover = makePopover(&inside);
    int completions = 0;
    // A popover that is not on screen is refused, and its completion is dropped: the count is 1
    // after the later close, not 2.
    EXPECT_FALSE(window->runModalSessionForPopover(popover, [&completions] { ++completions; })) << "not shown";
    EXPECT_FALSE(window->isRunningModalPopover());

    popover->showRelativeToRect(QRect(0, 0, 10, 10), button, platform::RectEdge::MaxY);
    ASSERT_TRUE(popover->isShown());
    ASSERT_TRUE(window->runModalSessionForPopover(popover, [&completions] { ++completions; }));
    EXPECT_TRUE(window->isRunningModalPopover());
    EXPECT_EQ(window->modalPopover(), popover);
    QPushButton* otherInside = nullptr;
    platform::Popover* other = makePopover(&otherInside);
    other->showRelativeToRect(QRect(0, 0, 10, 10), button, platform::RectEdge::MaxY);
    // The completion may be left out; the refusal must leave the first session untouched.
    EXPECT_FALSE(window->runModalSessionForPopover(other)) << "one session at a time";
    other->close();
    EXPECT_TRUE(window->isRunningModalPopover()) << "another popover's close ends nothing";

    // The window behind takes no clicks and no keys; the popover does.
    const int beeps = platform::Application::shared()->beepCount();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_EQ(behindClicks, 0);
    EXPECT_TRUE(field->text().isEmpty());
    // The counter belongs to the shared application and may already be above zero, so it is
    // compared with its value before the blocked input.
    EXPECT_GT(platform::Application::shared()->beepCount(), beeps);
    int insideClicks = 0;
    QObject::connect(inside, &QPushButton::clicked, [&insideClicks] { ++insideClicks; });
    QTest::mouseClick(inside, Qt::LeftButton);
    EXPECT_EQ(insideClicks, 1);
    // Using the popover's own controls does not end the session.
    EXPECT_EQ(completions, 0);

    popover->close();
    // The session ends within close() itself; no turn of the event loop is needed before this
    // check.
    EXPECT_FALSE(window->isRunningModalPopover());
    EXPECT_EQ(completions, 1);
    QTest::mouseClick(button, Qt::LeftButton);
    // The count is 1 and not 2 because the earlier click was discarded, not kept for later.
    EXPECT_EQ(behindClicks, 1) << "the window is free again";

    // A popover destroyed while its session runs ends it too.
    popover->showRelativeToRect(QRect(0, 0, 10, 10), button, platform::RectEdge::MaxY);
    ASSERT_TRUE(window->runModalSessionForPopover(popover, [&completions] { ++completions; }));
    // No close() comes first, so the destruction itself has to run the completion, which takes the
    // count from 1 to 2.
    delete popover;
    EXPECT_FALSE(window->isRunningModalPopover());
    EXPECT_EQ(completions, 2);
    // Closing this popover earlier did not destroy it.
    delete other;
}

TEST_F(DocumentWindows, LayoutPassesAreMarked)
{
    // A view that notes whether the window was laying out when it was resized.
    struct Probe : QWidget {
        // This has to be set before the probe joins the layout, because every resize event reads
        // through it.
        DocumentWindow* window = nullptr;
        QList<bool> duringLayout;
        void resizeEvent(QResizeEvent*) override { duringLayout << window->isPerformingLayout(); }
    };
    GreedyResponder greedy;
    QLineEdit* field = nullptr;
    DocumentWindow* window = makeWindow<DocumentWindow>(&field, &greedy);
    auto* probe = new Probe;
    probe->window = window;
    window->contentView()->layout()->addWidget(probe);
    ASSERT_TRUE(platform::test::makeKey(window));
    // The resizes from the window's first layout are dropped, so what follows comes from hiding
    // the field.
    probe->duringLayout.clear();
    EXPECT_FALSE(window->isPerformingLayout());
    field->hide(); // the layout gives the probe the field's room
    // The pass is run at once instead of being left to the event loop, so the probe has its entry
    // by the next line.
    window->layoutIfNeeded();
    ASSERT_FALSE(probe->duringLayout.isEmpty());
    EXPECT_TRUE(probe->duringLayout.last());
    // The mark must be taken off again once the pass is over.
    EXPECT_FALSE(window->isPerformingLayout());
}

} // namespace
