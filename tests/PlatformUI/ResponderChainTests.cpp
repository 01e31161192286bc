// Actions and validation through a window's responder chain, the main menu and
// its key equivalents.

#include "Printers.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/DocumentController.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/MenuDescription.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/ViewController.h"
#include "PlatformUI/Window.h"
#include "PlatformUI/WindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A responder that records the actions it performs and answers validation
// from a table.
class Recorder : public Responder {
public:
    // The log belongs to the caller and is only pointed at, so it must outlive this object.
    // Several responders write to one list, and its order is then the order in which they acted.
    Recorder(QString name, QStringList actions, QStringList* log) : name_(std::move(name)), log_(log)
    {
        // Each handler keeps its own copy of the action name and logs the responder's name, a
        // space and the action: the Recorder named "outline" that performs indent: appends
        // "outline indent:".
        for (const QString& action : actions)
            addActionHandler(action, [this, action](QObject*) { log_->append(name_ + QLatin1Char(' ') + action); });
    }
    // Title and state are written only if the tables have an entry for the item's action;
    // otherwise the item keeps what it had. The return value is the enabled state, so with empty
    // tables every item is enabled.
    bool validateMenuItem(MenuItem* item) override
    {
        if (titles.contains(item->action()))
            item->setTitle(titles.value(item->action()));
        if (states.contains(item->action()))
            item->setState(states.value(item->action()));
        return !disabled.contains(item->action());
    }
    QString responderName() const override { return name_; }

    // These are keyed by the action name with its colon and read at each validation, so a test can
    // change them between two openings of a menu.
    QStringList disabled;
    QHash<QString, QString> titles;
    QHash<QString, ControlState> states;

private:
    QString name_;
    QStringList* log_;
};

class RecordingDocument : public Document {
public:
    explicit RecordingDocument(QStringList* log)
    {
        addActionHandler(QStringLiteral("toggleInspector:"), [this, log](QObject*) {
            log->append(QStringLiteral("document toggleInspector:"));
            // The event is stored by value while the handler runs, because the test looks at it
            // only after the key press has been handled.
            eventDuringAction = Application::shared()->currentEvent();
        });
    }
    Event eventDuringAction;
};

class RecordingWindowController : public WindowController {
public:
    explicit RecordingWindowController(QStringList* log)
    {
        // The outline answers indent: too, so a log entry from here shows that the action started
        // at another widget and found nobody nearer.
        addActionHandler(QStringLiteral("indent:"), [log](QObject*) { log->append(QStringLiteral("windowController indent:")); });
        addActionHandler(QStringLiteral("addTask:"), [log](QObject*) { log->append(QStringLiteral("windowController addTask:")); });
    }
    // addTask: is decided by the flag alone. Every other action is passed to the base class, so
    // this override changes the answer for one command only.
    bool validateMenuItem(MenuItem* item) override
    {
        if (item->action() == QLatin1String("addTask:"))
            return addTaskEnabled;
        return WindowController::validateMenuItem(item);
    }
    bool addTaskEnabled = true;
};

// A pane (view controller) holding an "outline" whose responder answers
// indent: itself, and a text field.
class Pane : public ViewController {
public:
    // outdent: is answered both by the outline and by the pane itself. Focus decides between them:
    // from the outline it stops there, from the text field it reaches the pane.
    Pane(QStringList* log) : outlineResponder(QStringLiteral("outline"), {QStringLiteral("indent:"), QStringLiteral("outdent:")}, log)
    {
        addActionHandler(QStringLiteral("outdent:"), [log](QObject*) { log->append(QStringLiteral("pane outdent:")); });
        addActionHandler(QStringLiteral("toggleNote:"), [log](QObject*) { log->append(QStringLiteral("pane toggleNote:")); });
    }
    Recorder outlineResponder;
    // Both pointers are null until loadView() has run. The widgets are children of the view, which
    // owns them.
    QWidget* outline = nullptr;
    QLineEdit* field = nullptr;

protected:
    QWidget* loadView() override
    {
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        outline = new QWidget(view);
        // A plain QWidget has the policy Qt::NoFocus; StrongFocus lets it take the focus by click
        // and by Tab, as a real outline would.
        outline->setFocusPolicy(Qt::StrongFocus);
        outline->setMinimumSize(50, 50);
        // This ties the responder to the widget, so that the chain begins with "outline" when the
        // widget has the focus.
        outlineResponder.attachToWidget(outline);
        field = new QLineEdit(view);
        layout->addWidget(outline);
        layout->addWidget(field);
        return view;
    }
};

class ResponderChainTest : public ::testing::Test {
protected:
    // The chain is put together from its far end: the document joins the shared controller, the
    // window controller joins the document, and the pane becomes the window's content. The window
    // is made key last. If that fails, the assertion keeps the test body from running, but
    // TearDown() still runs.
    void SetUp() override
    {
        document = new RecordingDocument(&log);
        DocumentController::shared().addDocument(document);
        controller = new RecordingWindowController(&log);
        document->addWindowController(controller);
        pane = new Pane(&log);
        controller->setContentViewController(pane);
        controller->window()->resize(400, 300);
        ASSERT_TRUE(test::makeKey(controller->window()));
    }
    // The main menu and the list of documents belong to shared objects and would carry over into
    // the next test. The event loop runs last, so that work which closing left in the queue is
    // done before the next SetUp().
    void TearDown() override
    {
        Application::shared()->setMainMenu(nullptr);
        document->close();
        test::runEventLoop();
    }

    QStringList log;
    RecordingDocument* document = nullptr;
    RecordingWindowController* controller = nullptr;
    Pane* pane = nullptr;
};

TEST_F(ResponderChainTest, ChainRunsFromFocusThroughControllersToDocument)
{
    pane->outline->setFocus();
    // The focus may arrive only through the event loop, so the chain is read after the widget
    // reports it.
    ASSERT_TRUE(test::runUntil([&] { return pane->outline->hasFocus(); }));
    Window* window = controller->window();
    QStringList names;
    for (Responder* r : window->responderChain())
        names.append(r->responderName());
    // Only Recorder overrides responderName(). The pane, the window controller and the document
    // therefore appear under the names of their base classes.
    EXPECT_EQ(names, (QStringList{"outline", "ViewController", "Window", "WindowController", "Document"}));

    QStringList full;
    for (Responder* r : Application::shared()->actionChain())
        full.append(r->responderName());
    // The window's part takes the indices 0 to 4, so mid(5) leaves just what the application adds
    // behind the document.
    EXPECT_EQ(full.mid(5), (QStringList{"Application", "DocumentController"}));
}

TEST_F(ResponderChainTest, ActionGoesToTheFirstResponderThatImplementsIt)
{
    struct Case {
        QWidget* focus;
        QString action;
        QString expected; // empty: nobody answers
    };
    // The table below copies the widget pointers when it is built. The view has to be loaded
    // before that, or the focus column could hold nulls.
    pane->view();
    const QList<Case> cases = {
        {pane->outline, "indent:", "outline indent:"},
        {pane->outline, "outdent:", "outline outdent:"},
        {pane->field, "indent:", "windowController indent:"},
        {pane->field, "outdent:", "pane outdent:"},
        {pane->field, "toggleNote:", "pane toggleNote:"},
        {pane->outline, "addTask:", "windowController addTask:"},
        {pane->outline, "toggleInspector:", "document toggleInspector:"},
        {pane->outline, "unknownCommand:", ""},
    };
    for (const Case& c : cases) {
        c.focus->setFocus();
        ASSERT_TRUE(test::runUntil([&] { return c.focus->hasFocus(); }));
        // The log is cleared once the focus has settled, so the comparison sees nothing but the
        // effect of this one action.
        log.clear();
        const bool sent = test::sendAction(c.action);
        EXPECT_EQ(sent, !c.expected.isEmpty()) << qPrintable(c.action);
        // The whole list is compared, so a second responder acting on the same action fails the
        // test. With the outline focused, outdent: must log "outline outdent:" alone, although the
        // pane has a handler for it as well.
        EXPECT_EQ(log, c.expected.isEmpty() ? QStringList() : QStringList{c.expected}) << qPrintable(c.action);
    }
}

TEST_F(ResponderChainTest, CommandsByNameGoUpTheChainOrBeep)
{
    pane->outline->setFocus();
    ASSERT_TRUE(test::runUntil([&] { return pane->outline->hasFocus(); }));
    // The counter belongs to the shared application and may already be above zero, so only the
    // difference is checked.
    const int beeps = Application::shared()->beepCount();
    // The outline has no handler for this command. It passes the pane, the window and the window
    // controller, and the document answers it.
    pane->outlineResponder.doCommandBySelector(QStringLiteral("toggleInspector:"));
    EXPECT_EQ(log, QStringList{"document toggleInspector:"});
    pane->outlineResponder.doCommandBySelector(QStringLiteral("noSuchCommand:"));
    EXPECT_EQ(Application::shared()->beepCount(), beeps + 1);
}

TEST_F(ResponderChainTest, InsertedNextResponderJoinsTheChainAfterItsHost)
{
    Recorder inserted(QStringLiteral("inserted"), {QStringLiteral("indent:")}, &log);
    // The pane has no handler for indent:, so the action goes on to the inserted responder.
    // Without it the window controller would answer, with "windowController indent:". The field
    // takes the focus because the outline would answer first.
    pane->setNextResponder(&inserted);
    pane->field->setFocus();
    ASSERT_TRUE(test::runUntil([&] { return pane->field->hasFocus(); }));
    test::sendAction(QStringLiteral("indent:"));
    EXPECT_EQ(log, QStringList{"inserted indent:"});
    // The inserted responder is a local of this test, while the pane lives on into TearDown(). The
    // link is cleared so that the pane does not keep a pointer to a destroyed object.
    pane->setNextResponder(nullptr);
}

TEST_F(ResponderChainTest, MenuValidationSetsEnabledTitleAndStateFromTheTarget)
{
    pane->outlineResponder.titles.insert(QStringLiteral("indent:"), QStringLiteral("Indent Row"));
    pane->outlineResponder.states.insert(QStringLiteral("indent:"), ControlState::On);
    pane->outlineResponder.disabled.append(QStringLiteral("outdent:"));
    // The outer menu is the menu bar and has no title. "Edit" is its only item, which is why the
    // submenu is fetched from index 0.
    Application::shared()->setMainMenu(buildMenu(QString(), {MenuItemDescription::menu(QStringLiteral("Edit"), {
        MenuItemDescription::item(QStringLiteral("Indent"), QStringLiteral("indent:"), QStringLiteral("]")),
        MenuItemDescription::item(QStringLiteral("Outdent"), QStringLiteral("outdent:"), QStringLiteral("[")),
        MenuItemDescription::separatorItem(),
        MenuItemDescription::item(QStringLiteral("Add Task"), QStringLiteral("addTask:"), QStringLiteral("n")),
        MenuItemDescription::item(QStringLiteral("Nobody Answers"), QStringLiteral("unknownCommand:")),
    })}));
    pane->outline->setFocus();
    ASSERT_TRUE(test::runUntil([&] { return pane->outline->hasFocus(); }));

    Menu* edit = Application::shared()->mainMenu()->itemAtIndex(0)->submenu();
    controller->addTaskEnabled = false;
    QList<test::MenuItemState> states = test::openMenu(edit);
    const auto* indent = test::findState(states, "indent:");
    ASSERT_TRUE(indent);
    EXPECT_TRUE(indent->enabled);
    EXPECT_EQ(indent->title, "Indent Row");
    EXPECT_EQ(indent->state, ControlState::On);
    // The result must also reach the Qt side of the item. Its text carries the shortcut after a
    // tab, so the title is compared up to the tab and the shortcut's spelling is left open.
    EXPECT_TRUE(edit->itemWithAction("indent:")->isChecked());
    EXPECT_TRUE(edit->itemWithAction("indent:")->text().startsWith("Indent Row\t"));
    // Three different reasons to be disabled: the outline's table refuses outdent:, the window
    // controller's flag refuses addTask:, and no responder answers unknownCommand: at all.
    EXPECT_FALSE(test::findState(states, "outdent:")->enabled);
    EXPECT_FALSE(test::findState(states, "addTask:")->enabled);
    EXPECT_FALSE(test::findState(states, "unknownCommand:")->enabled);

    // Validation runs again at the next opening and follows the chain's state.
    controller->addTaskEnabled = true;
    // Moving the focus takes the outline out of the chain. indent: is now validated through the
    // window controller and no longer by the table that supplied the title.
    pane->field->setFocus();
    ASSERT_TRUE(test::runUntil([&] { return pane->field->hasFocus(); }));
    states = test::openMenu(edit);
    EXPECT_TRUE(test::findState(states, "addTask:")->enabled);
    // A title set by validation stays until a validator sets another.
    EXPECT_EQ(test::findState(states, "indent:")->title, "Indent Row");
}

TEST_F(ResponderChainTest, KeyEquivalentsValidateBeforeSending)
{
    pane->outlineResponder.disabled.append(QStringLiteral("outdent:"));
    // Items without a mask get Command alone. The capital "N" asks for Shift by itself, and the
    // Inspector item names its mask because it needs Option as well.
    Application::shared()->setMainMenu(buildMenu(QString(), {MenuItemDescription::menu(QStringLiteral("Edit"), {
        MenuItemDescription::item(QStringLiteral("Indent"), QStringLiteral("indent:"), QStringLiteral("]")),
        MenuItemDescription::item(QStringLiteral("Outdent"), QStringLiteral("outdent:"), QStringLiteral("[")),
        MenuItemDescription::item(QStringLiteral("New Project"), QStringLiteral("addTask:"), QStringLiteral("N")),
        MenuItemDescription::item(QStringLiteral("Inspector"), QStringLiteral("toggleInspector:"), QStringLiteral("i"),
                                  CommandKeyMask | AlternateKeyMask),
    })}));
    Menu* edit = Application::shared()->mainMenu()->itemAtIndex(0)->submenu();
    edit->itemWithAction(QStringLiteral("toggleInspector:"));
    pane->outline->setFocus();
    ASSERT_TRUE(test::runUntil([&] { return pane->outline->hasFocus(); }));

    struct Case {
        QString key;
        unsigned modifiers;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"]", CommandKeyMask, {"outline indent:"}},
        {"[", CommandKeyMask, {}},                              // disabled by validation: not sent
        {"n", CommandKeyMask | ShiftKeyMask, {"windowController addTask:"}},
        {"n", CommandKeyMask, {}},                              // "N" needs Shift
        {"i", CommandKeyMask | AlternateKeyMask, {"document toggleInspector:"}},
        {"i", CommandKeyMask, {}},                              // Option missing
    };
    for (const Case& c : cases) {
        // Clearing for each row makes a key that was not sent show up as an empty list.
        log.clear();
        test::pressKey(c.key, c.modifiers, pane->outline);
        EXPECT_EQ(log, c.expected) << qPrintable(c.key) << " " << c.modifiers;
    }

    // The key is the current event while its action runs, in the platform's terms.
    const Event current = document->eventDuringAction;
    // Only toggleInspector: stores an event. It ran once, for the row with Command and Option; the
    // last row sent nothing, so the stored event is still that earlier press.
    EXPECT_EQ(current.type(), EventType::KeyDown);
    // The mask leaves only the modifiers that count for key equivalents, so other flags in the
    // event cannot disturb the comparison.
    EXPECT_EQ(current.modifierFlags() & KeyEquivalentModifiersMask, CommandKeyMask | AlternateKeyMask);
    EXPECT_EQ(current.charactersIgnoringModifiers(), "i");

    // With nothing focused every key reaches the window itself, often at one
    // address: each press is still a press of its own.
    QWidget* focused = QApplication::focusWidget();
    // focusWidget() returns null when no widget of the application has the focus.
    if (focused)
        focused->clearFocus();
    log.clear();
    // Three equal presses must give three entries. Code that recognised an event it had already
    // handled by its address alone could drop the second and third.
    for (int press = 0; press < 3; ++press)
        test::pressKey("n", CommandKeyMask | ShiftKeyMask, controller->window());
    EXPECT_EQ(log, (QStringList{"windowController addTask:", "windowController addTask:", "windowController addTask:"}));

    // A hidden item takes no key equivalent.
    pane->outline->setFocus();
    ASSERT_TRUE(test::runUntil([&] { return pane->outline->hasFocus(); }));
    // The same key logged "outline indent:" in the table above, so the hidden flag alone makes the
    // difference here.
    edit->itemWithAction(QStringLiteral("indent:"))->setHidden(true);
    log.clear();
    test::pressKey("]", CommandKeyMask, pane->outline);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ResponderChainTest, FocusedTextFieldAnswersTheEditMenu)
{
    // No handler registered by the fixture answers copy: or paste:, so whatever enables these
    // items comes from the focused text field.
    Application::shared()->setMainMenu(buildMenu(QString(), {MenuItemDescription::menu(QStringLiteral("Edit"), {
        MenuItemDescription::item(QStringLiteral("Copy"), QStringLiteral("copy:"), QStringLiteral("c")),
        MenuItemDescription::item(QStringLiteral("Paste"), QStringLiteral("paste:"), QStringLiteral("v")),
    })}));
    Menu* edit = Application::shared()->mainMenu()->itemAtIndex(0)->submenu();
    pane->field->setText(QStringLiteral("Buy milk"));
    pane->field->setFocus();
    ASSERT_TRUE(test::runUntil([&] { return pane->field->hasFocus(); }));
    // Gaining the focus can select a line edit's text, so any selection is dropped before the
    // first check.
    pane->field->deselect();
    EXPECT_FALSE(test::findState(test::openMenu(edit), "copy:")->enabled); // nothing selected

    pane->field->selectAll();
    EXPECT_TRUE(test::findState(test::openMenu(edit), "copy:")->enabled);
    // The clipboard is emptied first, so the text found afterwards can only come from this copy.
    QGuiApplication::clipboard()->clear();
    test::pressKey("c", CommandKeyMask, pane->field);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Buy milk");

    pane->field->clear();
    test::pressKey("v", CommandKeyMask, pane->field);
    EXPECT_EQ(pane->field->text(), "Buy milk");
}

// When a menu opened from the menu bar closes with Escape (or Alt is tapped)
// Qt's menu bar takes the keyboard until the next key, and gives it back to
// the widget that had it. Meanwhile the chain starts at that widget.
TEST_F(ResponderChainTest, TheMenuBarHoldingTheKeyboardLeavesTheChainWhereItWas)
{
    Application::shared()->setMainMenu(buildMenu(QString(), {MenuItemDescription::menu(QStringLiteral("Edit"), {
        MenuItemDescription::item(QStringLiteral("Paste"), QStringLiteral("paste:"), QStringLiteral("v")),
    })}));
    Menu* edit = Application::shared()->mainMenu()->itemAtIndex(0)->submenu();
    // The clipboard holds text during the whole test. Whether paste: is enabled then depends on
    // who is in the chain and not on an empty clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("Buy milk"));
    pane->field->setFocus();
    ASSERT_TRUE(test::runUntil([&] { return pane->field->hasFocus(); }));
    ASSERT_TRUE(test::findState(test::openMenu(edit), "paste:")->enabled);

    QMenuBar* bar = controller->window()->menuBar();
    ASSERT_TRUE(bar);
    // The bar has to be on screen first, since Qt gives a hidden widget the focus only once it is
    // shown.
    ASSERT_TRUE(test::runUntil([&] { return bar->isVisible(); }));
    bar->setFocus(Qt::MenuBarFocusReason); // as the menu bar's keyboard mode does
    // This confirms the situation under test: for Qt the window's focus widget is now the bar,
    // while the two checks that follow still find the field as first responder.
    ASSERT_EQ(controller->window()->focusWidget(), bar);
    EXPECT_TRUE(controller->window()->isOrContainsFirstResponder(pane->field));
    EXPECT_TRUE(test::findState(test::openMenu(edit), "paste:")->enabled);

    // The field gone, nothing in the chain pastes.
    delete pane->field;
    // Qt takes a deleted child out of its parent, so the view will not delete the field again. The
    // fixture's own pointer has to be cleared by hand.
    pane->field = nullptr;
    EXPECT_FALSE(test::findState(test::openMenu(edit), "paste:")->enabled);
}

TEST(MenuTest, SeparatorsNeverLeadTrailOrDouble)
{
    Menu menu;
    menu.addItem(MenuItem::separatorItem());
    menu.addItem(QStringLiteral("A"), QStringLiteral("a:"));
    menu.addItem(MenuItem::separatorItem());
    menu.addItem(MenuItem::separatorItem());
    MenuItem* hiddenB = menu.addItem(QStringLiteral("B"), QStringLiteral("b:"));
    // With B hidden, the separators at the indices 2, 3 and 5 stand together between A and C, and
    // only one of them may show.
    hiddenB->setHidden(true);
    menu.addItem(MenuItem::separatorItem());
    menu.addItem(QStringLiteral("C"), QStringLiteral("c:"));
    menu.addItem(MenuItem::separatorItem());
    // Nothing here answers a:, b: or c:. With automatic enabling off, update() is tested for its
    // separators alone.
    menu.setAutoenablesItems(false);
    menu.update();
    QStringList shown;
    for (MenuItem* item : menu.items())
        if (!item->isHidden())
            shown.append(item->isSeparator() ? QStringLiteral("-") : item->title());
    // Superfluous separators are hidden and not removed: of the five in the menu one stays
    // visible, but all remain in items().
    EXPECT_EQ(shown, (QStringList{"A", "-", "C"}));

    menu.addSeparatorIfNeeded(); // already ends with one
    // The eight are A, B, C and five separators. The last separator is hidden because it trails,
    // yet it still counts as the menu's end, so none is added.
    EXPECT_EQ(menu.numberOfItems(), 8);
}

TEST(MenuTest, ItemsMoveBetweenMenusAndKeepTheirSettings)
{
    Menu view(QStringLiteral("View"));
    Menu window(QStringLiteral("Window"));
    view.addItem(QStringLiteral("Show Toolbar"), QStringLiteral("toggleToolbarShown:"));
    MenuItem* tabBar = window.addItem(QStringLiteral("Show Tab Bar"), QStringLiteral("toggleTabBar:"), QStringLiteral("t"));
    tabBar->setTag(9001);
    tabBar->setRepresentedObject(QStringLiteral("tabs"));
    // The toolbar item is at index 0, so the moved item lands there and pushes it to 1. Inserting
    // an item that sits in another menu takes it out of that one, whose count falls from 1 to 0.
    view.insertItem(tabBar, view.indexOfItemWithAction(QStringLiteral("toggleToolbarShown:")));
    EXPECT_EQ(window.numberOfItems(), 0);
    ASSERT_EQ(view.numberOfItems(), 2);
    // The pointers are equal: the same object has moved, and so its tag and represented object
    // came with it.
    EXPECT_EQ(view.itemAtIndex(0), tabBar);
    EXPECT_EQ(view.itemWithTag(9001), tabBar);
    EXPECT_EQ(tabBar->representedObject().toString(), "tabs");
    EXPECT_EQ(tabBar->parentMenu(), &view);
}

TEST(MenuDescriptionTest, JsonBuildsNestedMenusAndRejectsMalformedEntries)
{
    const QByteArray json = R"([{"title": "File", "submenu": [
        {"title": "New Window", "action": "openInNewWindow:", "key": "n", "modifiers": ["command", "option"], "tag": 7},
        {"separator": true},
        {"title": "Recent", "submenu": [{"title": "Clear", "action": "clearRecentDocuments:"}]}]}])";
    Error error;
    auto description = menuDescriptionFromJson(json, &error);
    ASSERT_TRUE(description) << qPrintable(error.debugDescription());
    // The caller owns the menu that buildMenu() returns; here the smart pointer frees it.
    std::unique_ptr<Menu> menu(buildMenu(QString(), *description));
    Menu* file = menu->itemAtIndex(0)->submenu();
    ASSERT_TRUE(file);
    MenuItem* newWindow = file->itemAtIndex(0);
    EXPECT_EQ(newWindow->action(), "openInNewWindow:");
    EXPECT_EQ(newWindow->keyEquivalentModifierMask(), CommandKeyMask | AlternateKeyMask);
    EXPECT_EQ(newWindow->tag(), 7);
    EXPECT_TRUE(file->itemAtIndex(1)->isSeparator());
    // This search goes down through submenus: "Clear" lies in "Recent", which lies in "File".
    EXPECT_EQ(menu->findItemWithAction("clearRecentDocuments:")->title(), "Clear");
    EXPECT_EQ(file->itemAtIndex(2)->submenu()->supermenu(), file);

    // One fault each: cut-off JSON, an object in place of the list, an entry without a title, a
    // key of two characters and an unknown modifier name.
    for (const QByteArray& bad : {QByteArray("{"), QByteArray(R"({"title": "x"})"), QByteArray(R"([{"action": "a:"}])"),
                                  QByteArray(R"([{"title": "x", "key": "ab"}])"), QByteArray(R"([{"title": "x", "key": "a", "modifiers": ["hyper"]}])")}) {
        // A new Error for every input, so that one left from an earlier input cannot satisfy the
        // check.
        Error e;
        EXPECT_FALSE(menuDescriptionFromJson(bad, &e)) << bad.constData();
        EXPECT_FALSE(e.isNull());
    }
}

TEST(KeyEquivalentTest, EventsAndItemsCompareInOneForm)
{
    struct Case {
        QString item;
        unsigned mask;
        Event event;
        bool matches;
    };
    // Shift may be given by the mask or by the character. "N" with Command matches
    // Command+Shift+N, but "n" with Command does not. "{" with Command and "[" with Command and
    // Shift both match the press that types "{".
    const QList<Case> cases = {
        {"n", CommandKeyMask, Event::keyEvent(EventType::KeyDown, CommandKeyMask, "n", "n"), true},
        {"N", CommandKeyMask, Event::keyEvent(EventType::KeyDown, CommandKeyMask | ShiftKeyMask, "N", "N"), true},
        {"n", CommandKeyMask, Event::keyEvent(EventType::KeyDown, CommandKeyMask | ShiftKeyMask, "N", "N"), false},
        {"{", CommandKeyMask, Event::keyEvent(EventType::KeyDown, CommandKeyMask | ShiftKeyMask, "{", "{"), true},
        {"[", CommandKeyMask | ShiftKeyMask, Event::keyEvent(EventType::KeyDown, CommandKeyMask | ShiftKeyMask, "{", "{"), true},
        {QString(QChar(LeftArrowFunctionKey)), CommandKeyMask,
         Event::keyEvent(EventType::KeyDown, CommandKeyMask, {}, QString(QChar(LeftArrowFunctionKey))), true},
        {"\\", CommandKeyMask | ShiftKeyMask, Event::keyEvent(EventType::KeyDown, CommandKeyMask | ShiftKeyMask, "|", "|"), true},
    };
    for (const Case& c : cases) {
        MenuItem item(QStringLiteral("x"), QStringLiteral("x:"), c.item);
        item.setKeyEquivalentModifierMask(c.mask);
        EXPECT_EQ(item.matchesKeyEquivalent(c.event), c.matches) << qPrintable(c.item);
    }
    // Qt key events map Ctrl to Command and Alt to Option.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    const Event e = Event::fromQKeyEvent(press);
    EXPECT_EQ(e.modifierFlags() & KeyEquivalentModifiersMask, CommandKeyMask | AlternateKeyMask);
    // An arrow key types no text. The event carries the function key character instead, the same
    // one a menu item uses as its key, so both compare as strings.
    EXPECT_EQ(e.charactersIgnoringModifiers(), QString(QChar(LeftArrowFunctionKey)));
}

} // namespace
