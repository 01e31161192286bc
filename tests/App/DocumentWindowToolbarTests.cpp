// The document window's toolbar as a person meets it: the configured items,
// each made for its identifier; their validation through the window's chain
// (Back and Forward follow the navigation history, Flag what the focused pane
// says); the sync button for the default database only; the share menu's
// two commands; the size switch that rebuilds the sync and view-options items.

#include "AppTestSupport.h"

#include "App/Extensions/VLISearchField.h"
#include "App/Perspectives/PerspectiveToolbarHelper.h"
#include "App/Sync/SyncManager.h"
#include "App/Sync/SyncToolbarItemButton.h"
#include "App/Theme/VLIToolbarImages.h"
#include "App/VLIToolbar.h"
#include "App/VLIToolbarItem.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"

#include <QToolButton>

namespace apptest {
namespace {

using platform::ToolbarItem;

// What the focused pane would answer: the actions given, with their validation.
class PaneResponder : public platform::Responder {
public:
    // Registers a handler that logs the action and stores how it validates. Calling it again for
    // the same action replaces the stored answer: "flagTasks:" is first enabled as "Unflag", then
    // disabled as "Flag".
    void answer(const QString& action, bool enabled, QString label = {}, QIcon image = {})
    {
        addActionHandler(action, [this, action](QObject*) { performed.append(action); });
        answers[action] = {enabled, label, image};
    }
    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override
    {
        auto it = answers.constFind(item->action());
        // An action that was never given is invalid, so its item is disabled even while this pane
        // has the focus.
        if (it == answers.constEnd())
            return false;
        // Menu items are validated here as well, as in the share menu test; they are no toolbar
        // items, so for them just the enabled state counts.
        if (auto* toolbarItem = dynamic_cast<ToolbarItem*>(item)) {
            // An empty label or a null image means the pane has no opinion, and the item keeps
            // what it shows.
            if (!it->label.isEmpty())
                toolbarItem->setLabel(it->label);
            if (!it->image.isNull())
                toolbarItem->setImage(it->image);
        }
        return it->enabled;
    }
    QString responderName() const override { return QStringLiteral("Pane"); }

    struct Answer {
        bool enabled;
        QString label;
        QIcon image;
    };
    // Keyed by the action's full name, including the final colon.
    QHash<QString, Answer> answers;
    // The actions carried out, in order; validation alone adds nothing here.
    QStringList performed;
};

// A sync manager that is syncing from the start.
class SyncingManager : public SyncManager {
public:
    // The flag is set in the constructor, so a window that gets this manager finds the sync
    // already running and is sent no start notice.
    SyncingManager() { syncing_ = true; }
};

// Gives each test a fresh default database and helpers that open a window and look up its toolbar
// items.
class DocumentWindowToolbarTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // A failure here skips the test body, so the tests can open the default path without
        // checking that it exists.
        ASSERT_TRUE(SeedDatabase::createDefaultDatabase());
    }
    void TearDown() override
    {
        // The factory is static and would otherwise carry over into the next test.
        SyncManager::setFactory({});
        AppFixture::TearDown();
    }

    // Opens the document, gives it a window controller and makes the window key. Returns null when
    // the document does not open; the failure is then already recorded.
    DocumentWindowController* openWindowOf(const QString& path)
    {
        Document* document = open(path);
        // ASSERT_TRUE cannot be used in a function that returns a value, so the check is an EXPECT
        // followed by a return.
        EXPECT_TRUE(document);
        if (!document)
            return nullptr;
        auto* controller = new DocumentWindowController;
        // The controller is tied to its document before the window is shown, so the toolbar can
        // depend on which database it belongs to.
        document->addWindowController(controller);
        controller->showWindow(nullptr);
        EXPECT_TRUE(platform::test::makeKey(controller->window()));
        return controller;
    }
    static ToolbarItem* item(DocumentWindowController* controller, const QString& identifier)
    {
        // Null stands both for a window without a toolbar and for an identifier that is not in it,
        // as with "QuickOpen" in the default set.
        return controller->toolbar() ? controller->toolbar()->itemWithIdentifier(identifier) : nullptr;
    }
    static QAbstractButton* buttonOf(ToolbarItem* item)
    {
        // Only the application's own item class has a button to click or read; other items give
        // null.
        if (auto* ours = qobject_cast<VLIToolbarItem*>(item))
            return ours->button();
        return nullptr;
    }
    static platform::Menu* visibleMenu()
    {
        // An open menu is a top-level widget of its own, so it is found here and not among the
        // window's children. Menus that exist but are hidden are skipped.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<platform::Menu*>(w); menu && menu->isVisible())
                return menu;
        return nullptr;
    }
};

TEST_F(DocumentWindowToolbarTest, EveryConfiguredItemIsMadeForItsIdentifier)
{
    DocumentWindowController* controller = openWindowOf(defaultPath());
    platform::Toolbar* toolbar = controller->toolbar();
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->identifier(), "Database");
    EXPECT_EQ(toolbar->displayMode(), VLIToolbar::desktopDisplayMode());
    // The whole list is compared, so a changed order fails as well as a missing item.
    EXPECT_EQ(toolbar->itemIdentifiers(),
              (QStringList{"ForwardAndBack", "SynchronizeWithServer", "NSToolbarSpaceItem", "QuickEntry", "FlagTasks", "ToggleFocusState",
                           "NSToolbarFlexibleSpaceItem", "Share", "ViewOptions", "SearchField", "ToggleInspector"}));

    // Each identifier the customising offers gives its item, for the palette as for the window.
    struct Case {
        // An empty action means that the item sends none itself: the search item works through its
        // field, and Back/Forward through its two subitems.
        const char* identifier;
        const char* label;
        const char* action;
    };
    const Case cases[] = {
        {"SynchronizeWithServer", "Sync", "syncAfterPresentingPreviousSyncError:"},
        {"ForwardAndBack", "Back/Forward", ""},
        {"SearchField", "Search", ""},
        {"Share", "Share", "showShareMenu:"},
        {"FlagTasks", "Flag", "flagTasks:"},
        {"ViewOptions", "View", "showViewOptions:"},
        {"QuickOpen", "Quick Open", "quickOpen:"},
        {"QuickEntry", "Quick Entry", "toggleQuickEntryWindow:"},
        {"ToggleInspector", "Inspect", "toggleInspectorPanel:"},
        {"ToggleFocusState", "Focus", "toggleFocusState:"},
        {"Inbox.PerspectiveTemplate", "Inbox", "openPerspective:"},
        {"Forecast.PerspectiveTemplate", "Forecast", "openPerspective:"},
    };
    // "QuickOpen" and the perspective items are allowed here although the default toolbar above
    // does not contain them.
    const QStringList allowed = controller->toolbarAllowedItemIdentifiers(toolbar);
    for (const Case& c : cases) {
        EXPECT_TRUE(allowed.contains(c.identifier)) << c.identifier;
        // An item made this way is not put into the toolbar, so the test owns it and frees it
        // after each case.
        std::unique_ptr<ToolbarItem> made(controller->toolbarItemForItemIdentifier(toolbar, c.identifier, false));
        ASSERT_TRUE(made) << c.identifier;
        EXPECT_EQ(made->itemIdentifier(), c.identifier);
        EXPECT_EQ(made->label(), c.label) << c.identifier;
        EXPECT_EQ(made->action(), c.action) << c.identifier;
        EXPECT_FALSE(made->toolTip().isEmpty()) << c.identifier;
        // Every button item is ours, so it validates through the window's chain.
        if (!QString(c.action).isEmpty()) {
            EXPECT_TRUE(qobject_cast<VLIToolbarItem*>(made.get())) << c.identifier;
        }
        // These two show a field and a pair of buttons, so no image is asked of them.
        if (QString(c.identifier) != "SearchField" && QString(c.identifier) != "ForwardAndBack") {
            EXPECT_FALSE(made->image().isNull()) << c.identifier;
        }
    }
    // An identifier nobody knows, or a perspective that does not exist, gives no item at all
    // instead of an empty one.
    EXPECT_FALSE(controller->toolbarItemForItemIdentifier(toolbar, "Retired", false));
    EXPECT_FALSE(controller->toolbarItemForItemIdentifier(toolbar, "NoSuchPerspective.PerspectiveTemplate", false));
    std::unique_ptr<ToolbarItem> perspective(controller->toolbarItemForItemIdentifier(toolbar, "Inbox.PerspectiveTemplate", false));
    EXPECT_EQ(perspective->toolTip(), "Switch to the Inbox perspective");

    // The kinds of the items made in code.
    EXPECT_TRUE(qobject_cast<SyncToolbarItemButton*>(item(controller, "SynchronizeWithServer")));
    auto* group = qobject_cast<platform::ToolbarItemGroup*>(item(controller, "ForwardAndBack"));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->subitems().size(), 2);
    // The group has no action; each half carries its own and is validated separately.
    EXPECT_EQ(group->subitems().at(0)->action(), "goBack:");
    EXPECT_EQ(group->subitems().at(0)->label(), "Back");
    EXPECT_EQ(group->subitems().at(1)->action(), "goForward:");
    EXPECT_EQ(group->subitems().at(1)->label(), "Forward");
    auto* field = qobject_cast<VLISearchField*>(item(controller, "SearchField")->view());
    ASSERT_TRUE(field);
    EXPECT_EQ(controller->toolbarSearchField(), field);
    std::unique_ptr<ToolbarItem> paletteSearch(controller->toolbarItemForItemIdentifier(toolbar, "SearchField", false));
    // The palette's copy may be 2 points taller than the field in the window.
    EXPECT_EQ(paletteSearch->view()->maximumHeight(), field->maximumHeight() + 2);
    EXPECT_NE(paletteSearch->view(), field); // the palette's own field
    // Making the palette's copy must not replace the field the controller uses for searching.
    EXPECT_EQ(controller->toolbarSearchField(), field);
    ToolbarItem* share = item(controller, "Share");
    EXPECT_TRUE(qobject_cast<QToolButton*>(share->view()));
    // The menu belongs to the controller, so Share is aimed straight at it. The cast gives both
    // sides of the comparison the same pointer type.
    EXPECT_EQ(share->target(), static_cast<platform::Responder*>(controller));
}

TEST_F(DocumentWindowToolbarTest, ItemsFollowTheResponderThatAnswersInTheWindow)
{
    DocumentWindowController* controller = openWindowOf(defaultPath());
    platform::Toolbar* toolbar = controller->toolbar();
    ToolbarItem* flag = item(controller, "FlagTasks");
    ToolbarItem* quickOpen = item(controller, "QuickOpen");
    auto* group = qobject_cast<platform::ToolbarItemGroup*>(item(controller, "ForwardAndBack"));
    ASSERT_TRUE(flag && group);
    ToolbarItem* back = group->subitems().at(0);
    ToolbarItem* forward = group->subitems().at(1);
    EXPECT_FALSE(quickOpen); // not among the default items

    // The focused pane answers Flag: its label and image follow the pane.
    PaneResponder pane;
    pane.answer("flagTasks:", true, "Unflag", VLISlashedFlagToolbarImage());
    // With the pane as first responder, the items' actions are looked up there first.
    controller->window()->makeFirstResponder(&pane);
    // Validation is run by hand, so the checks do not depend on when the toolbar would next do it.
    toolbar->validateVisibleItems();
    EXPECT_TRUE(flag->isEnabled());
    EXPECT_EQ(flag->label(), "Unflag");
    EXPECT_EQ(buttonOf(flag)->text(), "Unflag");
    // QIcon has no equality operator, but copies of one icon share a cache key, so equal keys mean
    // the pane's own image was taken over.
    EXPECT_EQ(flag->image().cacheKey(), pane.answers["flagTasks:"].image.cacheKey());
    pane.answer("flagTasks:", false, "Flag");
    toolbar->validateVisibleItems();
    EXPECT_FALSE(flag->isEnabled());
    EXPECT_FALSE(buttonOf(flag)->isEnabled());
    // Nobody answers it any more: disabled.
    controller->window()->makeFirstResponder(static_cast<platform::Responder*>(nullptr));
    // The item was already disabled by the step before. Enabling it by hand makes sure that the
    // false below comes from the new validation.
    flag->setEnabled(true);
    toolbar->validateVisibleItems();
    EXPECT_FALSE(flag->isEnabled());

    // Back and Forward follow the window's navigation history.
    ASSERT_TRUE(platform::test::runUntil([&] { return controller->navigationHistory() != nullptr; }));
    toolbar->validateVisibleItems();
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    // A perspective item put into the toolbar switches the window, a step Back returns from.
    const QString perspectiveBefore = controller->activePerspectiveIdentifier();
    // If the window began in Forecast, the click below would change nothing and Back would have no
    // step to return to.
    ASSERT_NE(perspectiveBefore, VLMSidebarTabIdentifierForecast);
    // Index 0 puts the item in front of the others; the pointers to Back and Forward fetched
    // earlier stay in use.
    ASSERT_TRUE(toolbar->insertItemWithItemIdentifier("Forecast.PerspectiveTemplate", 0));
    ToolbarItem* forecast = item(controller, "Forecast.PerspectiveTemplate");
    toolbar->validateVisibleItems();
    ASSERT_TRUE(forecast->isEnabled());
    QTest::mouseClick(buttonOf(forecast), Qt::LeftButton);
    EXPECT_EQ(controller->activePerspectiveIdentifier(), VLMSidebarTabIdentifierForecast);
    EXPECT_TRUE(toolbar->selectedItemIdentifier().isEmpty()); // no item stays selected
    // No validation is run by hand this time: the toolbar has to notice the new history step by
    // itself.
    ASSERT_TRUE(platform::test::runUntil([&] { return back->isEnabled(); }));
    EXPECT_FALSE(forward->isEnabled());
    // Clicking Back goes back; the toolbar follows.
    QTest::mouseClick(buttonOf(back), Qt::LeftButton);
    EXPECT_EQ(controller->activePerspectiveIdentifier(), perspectiveBefore);
    // One step was made and taken back, so Forward is the only way left to go.
    EXPECT_TRUE(platform::test::runUntil([&] { return forward->isEnabled() && !back->isEnabled(); }));
    EXPECT_TRUE(toolbar->selectedItemIdentifier().isEmpty());
    QTest::mouseClick(buttonOf(forward), Qt::LeftButton);
    EXPECT_EQ(controller->activePerspectiveIdentifier(), VLMSidebarTabIdentifierForecast);
}

TEST_F(DocumentWindowToolbarTest, TheSyncButtonIsEnabledOnlyInTheDefaultDatabasesWindows)
{
    // A second database at a path other than the default one, open at the same time as the first.
    const QString otherPath = scratch() + QStringLiteral("/Other.vldb");
    makeDatabase(otherPath);
    DocumentWindowController* defaultWindow = openWindowOf(defaultPath());
    DocumentWindowController* otherWindow = openWindowOf(otherPath);
    ASSERT_TRUE(defaultWindow && otherWindow);
    EXPECT_TRUE(defaultWindow->syncToolbarButtonEnabled());
    EXPECT_FALSE(otherWindow->syncToolbarButtonEnabled());

    // Both documents would sync if asked; only the default database's button offers it.
    PaneResponder defaultSync, otherSync;
    // Both panes answer alike, so the difference checked below can only come from the database.
    defaultSync.answer("syncAfterPresentingPreviousSyncError:", true);
    otherSync.answer("syncAfterPresentingPreviousSyncError:", true);
    defaultWindow->window()->makeFirstResponder(&defaultSync);
    otherWindow->window()->makeFirstResponder(&otherSync);
    for (DocumentWindowController* c : {defaultWindow, otherWindow})
        c->toolbar()->validateVisibleItems();
    EXPECT_TRUE(item(defaultWindow, "SynchronizeWithServer")->isEnabled());
    EXPECT_FALSE(item(otherWindow, "SynchronizeWithServer")->isEnabled());
    // Nobody to sync with: disabled there too.
    defaultWindow->window()->makeFirstResponder(static_cast<platform::Responder*>(nullptr));
    defaultWindow->toolbar()->validateVisibleItems();
    // Two conditions must hold together: the window shows the default database, and something in
    // its chain answers the action.
    EXPECT_FALSE(item(defaultWindow, "SynchronizeWithServer")->isEnabled());

    // The document's syncs show on the button.
    auto* sync = qobject_cast<SyncToolbarItemButton*>(item(defaultWindow, "SynchronizeWithServer"));
    ASSERT_TRUE(sync);
    EXPECT_FALSE(sync->isSyncing());
    // The notices are sent to the controller directly, so no real sync has to run.
    defaultWindow->synchronizerStarted();
    EXPECT_TRUE(sync->isSyncing());
    defaultWindow->synchronizerTerminated();
    EXPECT_FALSE(sync->isSyncing());
}

TEST_F(DocumentWindowToolbarTest, AWindowOpenedDuringASyncShowsTheSyncAtOnce)
{
    // The factory has to be in place before the document is opened, or the window would get an
    // ordinary manager. Each call hands over a new manager to its caller.
    SyncManager::setFactory([](Document*) { return std::make_unique<SyncingManager>(); });
    DocumentWindowController* controller = openWindowOf(defaultPath());
    auto* sync = qobject_cast<SyncToolbarItemButton*>(item(controller, "SynchronizeWithServer"));
    ASSERT_TRUE(sync);
    EXPECT_TRUE(sync->isSyncing());
}

TEST_F(DocumentWindowToolbarTest, TheShareMenuCopiesAsLinkOrAsTaskPaper)
{
    DocumentWindowController* controller = openWindowOf(defaultPath());
    PaneResponder pane;
    // One command is enabled and the other is not, which shows that each menu item is validated
    // for its own action.
    pane.answer("copyNodesAsLink:", true);
    pane.answer("copyNodesAsTaskPaper:", false);
    controller->window()->makeFirstResponder(&pane);

    // Pressing the Share button opens its menu, validated through the chain.
    auto* shareButton = qobject_cast<QToolButton*>(item(controller, "Share")->view());
    ASSERT_TRUE(shareButton);
    controller->toolbar()->validateVisibleItems();
    ASSERT_TRUE(shareButton->isEnabled());
    // The menu opens on the press, so the button is held down until the menu has been checked.
    QTest::mousePress(shareButton, Qt::LeftButton);
    ASSERT_TRUE(platform::test::runUntil([&] { return visibleMenu() != nullptr; }));
    platform::Menu* menu = visibleMenu();
    EXPECT_EQ(menu, controller->shareMenu());
    // The states are read while the menu is open, after it has been validated for the pane.
    const QList<platform::test::MenuItemState> states = platform::test::itemStates(menu);
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states.at(0).title, "Copy as Link");
    EXPECT_EQ(states.at(0).action, "copyNodesAsLink:");
    EXPECT_TRUE(states.at(0).enabled);
    EXPECT_EQ(states.at(1).title, "Copy as TaskPaper");
    EXPECT_EQ(states.at(1).action, "copyNodesAsTaskPaper:");
    EXPECT_FALSE(states.at(1).enabled);
    menu->itemAtIndex(0)->trigger();
    // Choosing the item reaches the focused pane, and just once; opening and validating the menu
    // performed nothing.
    EXPECT_EQ(pane.performed, QStringList{"copyNodesAsLink:"});
    // The menu is hidden before the release, so the button ends the test neither pressed nor with
    // a menu open.
    menu->hide();
    QTest::mouseRelease(shareButton, Qt::LeftButton);

    // Its menu form (the overflow menu's) offers the same two commands.
    std::unique_ptr<platform::MenuItem> form(qobject_cast<VLIToolbarItem*>(item(controller, "Share"))->menuFormRepresentation());
    ASSERT_TRUE(form->hasSubmenu());
    EXPECT_EQ(form->submenu()->numberOfItems(), 2);
    // The index is negative when no item has the action, so zero or more means it was found.
    EXPECT_GE(form->submenu()->indexOfItemWithAction("copyNodesAsTaskPaper:"), 0);
}

TEST_F(DocumentWindowToolbarTest, SwitchingToTheSmallSizeRebuildsTheSyncAndViewOptionsItems)
{
    DocumentWindowController* controller = openWindowOf(defaultPath());
    platform::Toolbar* toolbar = controller->toolbar();
    const QStringList identifiers = toolbar->itemIdentifiers();
    // Each identifier occurs once in the default toolbar, so no entry overwrites another.
    QHash<QString, ToolbarItem*> before;
    for (ToolbarItem* i : toolbar->items())
        before.insert(i->itemIdentifier(), i);

    toolbar->setSizeMode(platform::ToolbarSizeMode::Small);
    EXPECT_EQ(toolbar->itemIdentifiers(), identifiers); // in their places
    for (ToolbarItem* i : toolbar->items()) {
        const bool rebuilt = i->itemIdentifier() == "SynchronizeWithServer" || i->itemIdentifier() == "ViewOptions";
        // A different pointer means a new item. The old pointers are compared but never followed,
        // since the items they stood for may be gone after the switch.
        EXPECT_EQ(i != before.value(i->itemIdentifier()), rebuilt) << i->itemIdentifier().toStdString();
    }
    EXPECT_EQ(toolbar->iconSize(), QSize(16, 16));
    // The rebuilt item must still be the kind that can show a running sync.
    EXPECT_TRUE(qobject_cast<SyncToolbarItemButton*>(item(controller, "SynchronizeWithServer")));
}

} // namespace
} // namespace apptest
