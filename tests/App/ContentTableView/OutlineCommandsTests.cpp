// The outline's commands as a person gives them: single keys and Return on
// the outline (real key events), menu validation by selection, every
// command's undo and redo, sorting all runs or none, and the confirmation
// sheets answered both ways.

#include "OutlineControllerTestSupport.h"

#include "App/ContentTableView/VLIConfirmationSheets.h"
#include "BKDataTypes/BKErrors.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Event.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/TestSupport.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Trees/VLMSortingOptions.h"

#include <QLineEdit>
#include <QTest>

namespace velloc::test {
namespace {

using platform::test::AlertResponder;

// Drives the outline controller with key presses, clicks and command selectors, and compares the
// rows, the selection, the beeps, the sheets and the undo stack with what is expected. A test
// selects objects in the tree, sends a key or command, and lets display() turn the event loop so
// that model changes reach the tree and its rows; results read earlier may be old. The rows listed
// here are the common starting point, two spaces of indentation per level, and table-driven tests
// undo their changes so that the next case starts from them again. Sheets are answered by an
// AlertResponder set up before the command that shows them.
const std::string kInitialRows = treetest::rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email",
                                             "      Post", "Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"})
                                     .toStdString();

// A running total for the whole application, so tests take the value before an action and compare
// the difference.
int beeps() { return platform::Application::shared()->beepCount(); }

// Reads the model, not the rows: completed and dropped children that the outline hides are in the
// list too, at their real positions.
QStringList childNames(VLMTask* task)
{
    QStringList names;
    for (VLMTask* child : task->children())
        names << child->name();
    return names;
}

// Extends the controller fixture with an active, focused window and with helpers that select,
// press keys and send commands, letting the outline catch up after each.
class OutlineCommandsTest : public OutlineControllerTest {
protected:
    // Activating a window is a request that the window system grants later. Without waiting for it
    // the outline would not hold the keyboard focus, and tests that look at the focus widget would
    // fail.
    void SetUp() override
    {
        OutlineControllerTest::SetUp();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        display();
        outline_->setFocus();
    }
    // Preferences outlive a test. If bare Delete stayed allowed, for example, the case that
    // expects Backspace alone to delete nothing would fail. Restoring here also works after a
    // failed assertion.
    void TearDown() override
    {
        VLPreference::preferenceForKey(QStringLiteral("BKReturnShouldCreateNewRow"))->restoreDefaultValue();
        VLPreference::preferenceForKey(QStringLiteral("VLIOutlineAllowsBareDeleteKey"))->restoreDefaultValue();
        OutlineControllerTest::TearDown();
    }
    // Replaces the tree's selection and then displays, so that the outline's own selection agrees
    // before a key or command arrives.
    void select(std::initializer_list<TDOObject*> objects)
    {
        std::vector<BKTreeNode*> nodes;
        for (TDOObject* object : objects)
            nodes.push_back(node(object));
        tree_->setSelectedNodes(nodes);
        display();
    }
    // Uses the tree's sorted selection, so the expected names do not depend on the order in which
    // rows were selected.
    std::vector<std::string> selectedNames() const
    {
        std::vector<std::string> names;
        for (BKTreeNode* n : tree_->sortedSelectedNodes())
            names.push_back(treetest::rowName(n).toStdString());
        return names;
    }
    // The focus is given back to the outline first, because a title left in editing by an earlier
    // key would still hold it.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        outline_->setFocus();
        QTest::keyClick(outline_, k, modifiers);
        display();
    }
    // What the next turn does: the context's changes reach the tree, then the display.
    // Sheets answer on a later turn, as a person would.
    void display()
    {
        // One turn is not enough for a chain of effects: a sheet is answered in a later turn, the
        // answer changes the model, and that change has to be processed before the tree shows it.
        // The order within a turn is events first, then pending changes.
        for (int turn = 0; turn < 3; ++turn) {
            platform::test::runEventLoop();
            context.processPendingChanges();
        }
        // The base class's display is named explicitly; an unqualified call would call this method
        // again without end.
        OutlineControllerTest::display();
    }
    void refresh() { display(); }
    // No menu item takes part, so a test can also send a command that the menu would show as
    // disabled, such as indent: on the first action of a project.
    void command(const char* selector)
    {
        controller_->performAction(QString::fromLatin1(selector), nullptr);
        refresh();
    }
    // Asks the controller about a throwaway item. Its title does not matter, since the selector
    // alone says which command is meant.
    bool enabled(const char* selector)
    {
        platform::MenuItem item(QStringLiteral("Item"), QString::fromLatin1(selector));
        return controller_->validateMenuItem(&item);
    }
};

// ---- single keys ----

struct KeyCase {
    const char* name;
    // Called with the running fixture when the case's turn comes.
    std::function<TDOObject*(treetest::Database&)> selected;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<bool(treetest::Database&)> happened; // the model or rows after the key
    // How many beeps this key alone should add to the running total.
    int beeps;
};

// Pairs keys that act with near misses that must do nothing, such as f with Ctrl+f and
// Ctrl+Backspace with plain Backspace. The misses are also expected to be silent.
TEST_F(OutlineCommandsTest, SingleKeysAreTheOutlinesCommands)
{
    const KeyCase cases[] = {
        {"Space completes the selected action", [](auto& d) { return d.paint; }, Qt::Key_Space, {},
         [](auto& d) { return d.paint->isCompleted(); }, 0},
        {"Alt+Space drops it", [](auto& d) { return d.taxes; }, Qt::Key_Space, Qt::AltModifier,
         [](auto& d) { return d.taxes->isDropped(); }, 0},
        {"f flags the action", [](auto& d) { return d.review; }, Qt::Key_F, {},
         [](auto& d) { return d.review->isFlagged(); }, 0},
        {"Ctrl+f is no flag key", [](auto& d) { return d.review; }, Qt::Key_F, Qt::ControlModifier,
         [](auto& d) { return !d.review->isFlagged(); }, 0},
        {"Backspace alone deletes nothing", [](auto& d) { return d.review; }, Qt::Key_Backspace, {},
         [](auto& d) { return !d.review->hasBeenDeletedOrInvalidated(); }, 0},
        {"Ctrl+Backspace deletes", [](auto& d) { return d.review; }, Qt::Key_Backspace, Qt::ControlModifier,
         [](auto& d) { return d.review->hasBeenDeletedOrInvalidated(); }, 0},
        {"Ctrl+Delete deletes forward", [](auto& d) { return d.draft; }, Qt::Key_Delete, Qt::ControlModifier,
         [](auto& d) { return d.draft->hasBeenDeletedOrInvalidated(); }, 0},
        {"Shift+d asks for the defer field, which the base outline has not", [](auto& d) { return d.review; }, Qt::Key_D,
         Qt::ShiftModifier, [](auto&) { return true; }, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is itself the seeded database, so the lambdas of the table can reach its
        // objects through this reference.
        treetest::Database& d = *this;
        select({c.selected(d)});
        // Taken after the selection is made, so that a beep from selecting would not be charged to
        // the key.
        const int before = beeps();
        key(c.key, c.modifiers);
        EXPECT_TRUE(c.happened(d));
        EXPECT_EQ(beeps() - before, c.beeps);
        // Some cases change nothing and leave no step. For the others the undo matters to later
        // cases: Review is deleted by Ctrl+Backspace and selected again for Shift+d.
        if (undo.canUndo())
            undo.undo();
        refresh();
    }
}

// Left and Right work on expansion where they can. On a row with nothing to collapse Left moves
// the selection to the parent, and on a leaf Right is refused.
TEST_F(OutlineCommandsTest, ArrowsCollapseAndExpandTheSelectionOrGoToTheParent)
{
    select({ship});
    key(Qt::Key_Left);
    // row() gives -1 for an object that has no row at the moment, here because its group is
    // collapsed.
    EXPECT_EQ(row(build), -1) << "Ship collapsed";
    key(Qt::Key_Right);
    EXPECT_GE(row(build), 0) << "Ship expanded";

    select({build});
    // Counting starts here and ends after the last Right, so the single beep expected there also
    // shows that the keys in between were accepted silently.
    const int before = beeps();
    key(Qt::Key_Left);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"Ship"}) << "a leaf's Left selects its parent";
    key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(row(build), -1) << "Alt+Left collapses completely";
    key(Qt::Key_Right, Qt::AltModifier);
    // Email lies two levels below Ship, inside Announce. That it has a row again shows that the
    // nested group was expanded as well.
    EXPECT_GE(row(email), 0) << "Alt+Right expands completely";

    // Right on a leaf has nothing to expand: refused, with a beep.
    select({draft});
    key(Qt::Key_Right);
    EXPECT_EQ(beeps() - before, 1);
    EXPECT_EQ(rows(), kInitialRows);
}

// The counterpart of the case where Backspace alone does nothing. TearDown puts the preference
// back.
TEST_F(OutlineCommandsTest, BareDeleteKeysDeleteWithThePreference)
{
    VLPreference::preferenceForKey(QStringLiteral("VLIOutlineAllowsBareDeleteKey"))->setBoolValue(true);
    select({review});
    key(Qt::Key_Backspace);
    EXPECT_TRUE(review->hasBeenDeletedOrInvalidated());
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"Draft"}) << "deleting backward selects the row before";
}

// ---- clicks ----

TEST_F(OutlineCommandsTest, AClickSelectsARowAndAClickOnTheSelectedRowEditsTheFieldUnderIt)
{
    // Gives the title field in the object's row, or null when the row has no cell view.
    const auto titleOf = [this](TDOObject* object) {
        TableCellView* cell = outline_->cellViewForItem(node(object), false);
        return cell ? cell->findChild<QLineEdit*>() : nullptr;
    };
    // The field is looked up anew at each click. The press lands near its left edge at half its
    // height, well inside the field. The lambda returns nothing, which allows the fatal assertion
    // in it.
    const auto click = [&](TDOObject* object, Qt::KeyboardModifiers modifiers = {}) {
        QLineEdit* title = titleOf(object);
        ASSERT_TRUE(title);
        QTest::mouseClick(title, Qt::LeftButton, modifiers, QPoint(4, title->height() / 2));
        display();
    };
    // Another row is selected first, so the click on Review falls on an unselected row and must
    // select without editing.
    select({draft});
    click(review);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"Review"}) << "the first click selects";
    EXPECT_FALSE(outline_->isEditingInRow()) << "and edits nothing";

    // Review is selected at this point. With Ctrl held, the click toggles it out of the selection
    // and does not count as a click for editing.
    click(review, Qt::ControlModifier);
    EXPECT_TRUE(selectedNames().empty()) << "Ctrl-click on a selected row changes the selection only";
    EXPECT_FALSE(outline_->isEditingInRow());

    // The Ctrl-click left nothing selected, so two clicks are needed: the first selects Review
    // again and the second starts editing.
    click(review);
    click(review);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"Review"});
    EXPECT_TRUE(outline_->isEditingInRow()) << "a click on the selected row's title edits it";
    // The focus must be in Review's own field; an edit begun in another row would also count as
    // editing.
    EXPECT_EQ(QApplication::focusWidget(), titleOf(review));
}

// ---- the Return key ----

struct ReturnCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int newIndex; // of the new action among Launch's actions; -1: none made
};

// With Review selected, each variant of Return must make one empty action at the right place,
// select it, begin editing its title and be undone in one step.
TEST_F(OutlineCommandsTest, ReturnAddsAnActionWhereItsModifiersSay)
{
    // Launch's actions are Draft at 0, Review at 1 and Ship at 2. Adding below Review gives index
    // 2 and pushes Ship to 3; adding above gives index 1 and pushes Review to 2. Alt changes
    // nothing here, because Review is not a container.
    const ReturnCase cases[] = {
        {"Return adds below", Qt::Key_Return, {}, 2},
        {"Shift+Return adds above", Qt::Key_Return, Qt::ShiftModifier, 1},
        {"Alt+Return on an action (not a container) adds below", Qt::Key_Return, Qt::AltModifier, 2},
        {"Shift+Alt+Return on an action adds above", Qt::Key_Return, Qt::ShiftModifier | Qt::AltModifier, 1},
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's edit ends, and a turn passes before the next key.
        controller_->commitEditing();
        outline_->setFocus();
        select({review});
        const QStringList before = childNames(launch->task());
        key(c.key, c.modifiers);
        const QStringList after = childNames(launch->task());
        // Fatal, because the next line reads the new action by its index and would otherwise take
        // an existing one for it.
        ASSERT_EQ(after.size(), before.size() + 1);
        VLMTask* made = launch->task()->children()[size_t(c.newIndex)];
        EXPECT_TRUE(made->name().isEmpty());
        ASSERT_EQ(tree_->selectedNodeCount(), 1);
        EXPECT_EQ(tree_->firstSelectedNode()->representedObject(), made) << "the new row is selected";
        EXPECT_TRUE(outline_->isEditingInRow()) << "and its title edits before the next display";
        EXPECT_EQ(undo.undoActionName().toStdString(), "New Action");
        // The title's edit is ended first, so that the undo is not asked for while the new row is
        // still being edited.
        controller_->commitEditing();
        undo.undo();
        EXPECT_EQ(childNames(launch->task()), before);
        undo.redo();
        EXPECT_EQ(childNames(launch->task()).size(), before.size() + 1);
        // After the redo the new action is there again. This last undo removes it, so that the
        // indexes in the table hold for the next case.
        undo.undo();
        display();
    }
}

struct ToggleKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
// Each key becomes a test with a fixture of its own, so an edit left open by one key cannot
// influence the next.
class OutlineToggleEditingKeys : public OutlineCommandsTest, public ::testing::WithParamInterface<ToggleKey> {};

// These keys edit in place: the focused field must hold Review's name, and neither a new action
// nor an undo step may appear.
TEST_P(OutlineToggleEditingKeys, EditTheSelectedTitleAndAddNothing)
{
    select({review});
    const QStringList before = childNames(launch->task());
    key(GetParam().key, GetParam().modifiers);
    EXPECT_TRUE(outline_->isEditingInRow()) << "the selected row's title edits";
    // The cast gives null when the focus is on something other than a line edit, and the assertion
    // then stops before the text is read.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("Review"));
    EXPECT_EQ(childNames(launch->task()), before);
    EXPECT_FALSE(undo.canUndo());
}

// Google Test builds the test names from these strings and takes letters, digits and underscores
// alone, hence CtrlReturn without a plus sign. They must also differ from one another.
INSTANTIATE_TEST_SUITE_P(Keys, OutlineToggleEditingKeys,
                         ::testing::Values(ToggleKey{"CtrlReturn", Qt::Key_Return, Qt::ControlModifier},
                                           ToggleKey{"Enter", Qt::Key_Enter, Qt::KeypadModifier},
                                           ToggleKey{"ShiftEnter", Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier},
                                           ToggleKey{"Tab", Qt::Key_Tab, {}}, ToggleKey{"e", Qt::Key_E, {}}),
                         [](const ::testing::TestParamInfo<ToggleKey>& info) { return std::string(info.param.name); });

// Tests the choice of selector directly, with made-up events and an editing node set by hand, so
// no row is added and no field opens.
TEST_F(OutlineCommandsTest, ReturnWhileEditingDependsOnThePreferenceAndControl)
{
    select({review});
    // Builds a Return key press with the given modifiers; the two events made from it differ in
    // nothing else.
    const auto returnKey = [](unsigned modifiers) {
        return platform::Event::keyEvent(platform::EventType::KeyDown, modifiers, QStringLiteral("\r"), QStringLiteral("\r"),
                                         Qt::Key_Return);
    };
    const platform::Event plain = returnKey(0);
    const platform::Event control = returnKey(platform::ControlKeyMask);
    const platform::Event enter = platform::Event::keyEvent(platform::EventType::KeyDown, platform::ShiftKeyMask,
                                                            QString(QChar(3)), QString(QChar(3)), Qt::Key_Enter);
    EXPECT_EQ(controller_->selectorForReturnKey(&plain), "addItem:");
    EXPECT_EQ(controller_->selectorForReturnKey(&enter), "pressedNumpadEnterKey:") << "whatever the modifiers";

    // From here the controller takes Review's row as being edited, which is what makes the
    // preference count.
    controller_->setEditingNode(node(review));
    EXPECT_EQ(controller_->selectorForReturnKey(&plain), "addItem:") << "Return while editing adds a row by default";
    VLPreference::preferenceForKey(QStringLiteral("BKReturnShouldCreateNewRow"))->setBoolValue(false);
    EXPECT_EQ(controller_->selectorForReturnKey(&plain), "stopEditing:");
    // With the preference off, Control is the way left to add a row from within an edit.
    EXPECT_EQ(controller_->selectorForReturnKey(&control), "addItem:") << "Control-Return still adds";
    controller_->setEditingNode(nullptr);
    EXPECT_EQ(controller_->selectorForReturnKey(&plain), "stopEditing:") << "until the next turn, the row counts as edited";
    // Clearing the node takes effect for this question after a turn of the run loop. In between, a
    // Return that has just ended an edit still counts as pressed during it.
    platform::RunLoop::runFor(0);
    // The preference is still off, yet Return adds again: it matters during editing and not for a
    // merely selected row.
    EXPECT_EQ(controller_->selectorForReturnKey(&plain), "addItem:");
}

// A null object and a deleted folder are answered with false, so a caller may pass what it has.
// The kind alone does not decide for tags: Errands has a child and counts, Waiting has none and
// does not.
TEST_F(OutlineCommandsTest, ContainersForTheReturnKeyAreFoldersAndTagsWithChildren)
{
    EXPECT_TRUE(VLIOutlineViewController::isContainerObject(work));
    EXPECT_TRUE(VLIOutlineViewController::isContainerObject(errands)) << "Errands holds Phone";
    EXPECT_FALSE(VLIOutlineViewController::isContainerObject(waiting)) << "a tag without children";
    EXPECT_FALSE(VLIOutlineViewController::isContainerObject(review));
    EXPECT_FALSE(VLIOutlineViewController::isContainerObject(nullptr));
    step([&] { context.deleteObject(old); });
    EXPECT_FALSE(VLIOutlineViewController::isContainerObject(old)) << "a deleted folder";
}

// ---- validation by selection ----

struct ValidationCase {
    const char* name;
    std::function<std::vector<TDOObject*>(treetest::Database&)> selection;
    // indent: outdent: reorganizeUp: reorganizeDown: delete: group: ungroup: edit: collapseSelection: expandSelection: addItemAndOutdent: toggleFlagState:
    std::array<bool, 12> expected;
};

// Runs the same twelve commands against selections that differ in position and kind, then repeats
// a few with the focus in a field.
TEST_F(OutlineCommandsTest, CommandsAreEnabledByTheSelection)
{
    const char* selectors[] = {"indent:", "outdent:", "reorganizeUp:", "reorganizeDown:", "delete:", "group:", "ungroup:",
                               "edit:", "collapseSelection:", "expandSelection:", "addItemAndOutdent:", "toggleFlagState:"};
    // Position explains most values. Draft has no sibling before it, so indent and move up are
    // off; Ship is last, so move down is off, alone or together with Review. Build can outdent
    // because Ship's level is still inside Launch. Ungroup needs a single group. Collapse is on
    // even for a leaf, which agrees with Left going to the parent.
    const ValidationCase cases[] = {
        // A project's actions stay in it: they do not outdent out of its row.
        {"nothing selected", [](auto&) { return std::vector<TDOObject*>{}; },
         {false, false, false, false, false, false, false, false, false, false, false, false}},
        {"the first action of a project", [](auto& d) { return std::vector<TDOObject*>{d.draft}; },
         {false, false, false, true, true, true, false, true, true, false, true, true}},
        {"an action in the middle", [](auto& d) { return std::vector<TDOObject*>{d.review}; },
         {true, false, true, true, true, true, false, true, true, false, true, true}},
        {"an expanded group", [](auto& d) { return std::vector<TDOObject*>{d.ship}; },
         {true, false, true, false, true, true, true, true, true, false, true, true}},
        {"two siblings, the last at the end", [](auto& d) { return std::vector<TDOObject*>{d.review, d.ship}; },
         {true, false, true, false, true, true, false, true, true, false, true, true}},
        {"a child of a group", [](auto& d) { return std::vector<TDOObject*>{d.build}; },
         {false, true, false, true, true, true, false, true, true, false, true, true}},
        {"a project's row", [](auto& d) { return std::vector<TDOObject*>{d.launch->task()}; },
         {false, false, false, false, false, false, false, true, true, false, false, false}},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        treetest::Database& d = *this;
        std::vector<BKTreeNode*> nodes;
        for (TDOObject* object : c.selection(d))
            nodes.push_back(node(object));
        tree_->setSelectedNodes(nodes);
        display();
        // The loop runs over the selectors and uses the same index for the expected values.
        for (size_t i = 0; i < std::size(selectors); ++i)
            EXPECT_EQ(enabled(selectors[i]), c.expected[i]) << selectors[i];
    }

    // A field of a row with the focus takes delete, group and edit from the outline.
    select({review});
    // The field is placed inside the outline's viewport, as an editor of a row would be, so the
    // focus is in the outline but not on it.
    auto* field = new QLineEdit(outline_->viewport());
    field->show();
    field->setFocus();
    EXPECT_FALSE(enabled("delete:"));
    EXPECT_FALSE(enabled("edit:"));
    // Indent works on rows and has no meaning in a text field, so the focus does not take it away.
    EXPECT_TRUE(enabled("indent:"));
    // The field is removed and the focus handed back before the remaining checks, which are about
    // the outline itself.
    delete field;
    outline_->setFocus();

    // The field toggles are the content outline's.
    for (const char* toggle : {"toggleDueFieldEditing:", "toggleTagsFieldEditing:", "toggleNoteFieldEditing:"})
        EXPECT_FALSE(enabled(toggle)) << toggle;
}

// Validation also writes the title. The question marks are placeholders that must be replaced, and
// the same item is validated twice to show that its title follows the selection from one row to
// two.
TEST_F(OutlineCommandsTest, ExpansionMenuTitlesSayOneItemOrSeveral)
{
    select({ship});
    platform::MenuItem item(QStringLiteral("?"), QStringLiteral("collapseSelection:"));
    EXPECT_TRUE(controller_->validateMenuItem(&item));
    EXPECT_EQ(item.title().toStdString(), "Collapse Item");
    select({ship, home->task()});
    controller_->validateMenuItem(&item);
    EXPECT_EQ(item.title().toStdString(), "Collapse Items");
    platform::MenuItem expand(QStringLiteral("?"), QStringLiteral("expandSelectionCompletely:"));
    controller_->validateMenuItem(&expand);
    EXPECT_EQ(expand.title().toStdString(), "Expand Items Completely");
}

// ---- undo and redo of every command ----

struct UndoCase {
    const char* name;
    std::function<std::vector<TDOObject*>(treetest::Database&)> selection;
    const char* selector;
    const char* actionName;
    // The complete outline after the command, so a change in a place nobody expected fails as
    // well.
    std::string rowsAfter;
};

// For each command the rows are compared after doing, undoing and redoing it, and the undo stack
// must have grown by exactly one named step.
TEST_F(OutlineCommandsTest, EveryCommandIsOneUndoStepThatUndoAndRedoTakeBackAndForth)
{
    // Some results to read from the table: indenting puts Review under Draft, the sibling before
    // it. Outdenting Announce takes its children along and places it right after Ship. Ungrouping
    // puts the children where the group was. Complete and drop remove a row because the outline
    // shows remaining actions, and a flag changes no row at all.
    const UndoCase cases[] = {
        {"indent", [](auto& d) { return std::vector<TDOObject*>{d.review}; }, "indent:", "Indent",
         treetest::rows({"Launch", "  Draft", "    Review", "  Ship", "    Build", "    Announce", "      Email", "      Post",
                         "Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"}).toStdString()},
        {"reorganize right is indent", [](auto& d) { return std::vector<TDOObject*>{d.review}; }, "reorganizeRight:", "Indent",
         treetest::rows({"Launch", "  Draft", "    Review", "  Ship", "    Build", "    Announce", "      Email", "      Post",
                         "Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"}).toStdString()},
        {"outdent", [](auto& d) { return std::vector<TDOObject*>{d.announce}; }, "outdent:", "Outdent",
         treetest::rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "  Announce", "    Email", "    Post",
                         "Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"}).toStdString()},
        {"move up", [](auto& d) { return std::vector<TDOObject*>{d.groceries}; }, "reorganizeUp:", "Move Up",
         treetest::rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post",
                         "Home", "  Paint", "  Groceries", "  Taxes", "  Call plumber"}).toStdString()},
        {"move down", [](auto& d) { return std::vector<TDOObject*>{d.paint}; }, "reorganizeDown:", "Move Down",
         treetest::rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post",
                         "Home", "  Taxes", "  Paint", "  Groceries", "  Call plumber"}).toStdString()},
        {"ungroup", [](auto& d) { return std::vector<TDOObject*>{d.announce}; }, "ungroup:", "Ungroup",
         treetest::rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Email", "    Post", "Home", "  Paint",
                         "  Taxes", "  Groceries", "  Call plumber"}).toStdString()},
        {"delete", [](auto& d) { return std::vector<TDOObject*>{d.taxes}; }, "delete:", "Delete",
         treetest::rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post",
                         "Home", "  Paint", "  Groceries", "  Call plumber"}).toStdString()},
        {"complete", [](auto& d) { return std::vector<TDOObject*>{d.draft}; }, "toggleCompleted:", "Complete",
         treetest::rows({"Launch", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post", "Home",
                         "  Paint", "  Taxes", "  Groceries", "  Call plumber"}).toStdString()},
        {"drop", [](auto& d) { return std::vector<TDOObject*>{d.plumber}; }, "toggleDropped:", "Drop",
         treetest::rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post",
                         "Home", "  Paint", "  Taxes", "  Groceries"}).toStdString()},
        {"flag", [](auto& d) { return std::vector<TDOObject*>{d.paint}; }, "toggleFlagState:", "Flag", kInitialRows},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        treetest::Database& d = *this;
        std::vector<BKTreeNode*> nodes;
        for (TDOObject* object : c.selection(d))
            nodes.push_back(node(object));
        tree_->setSelectedNodes(nodes);
        display();
        // Measured anew for each case, so the check is about the growth and not about what the
        // stack held before.
        const int steps = undo.undoCount();
        command(c.selector);
        EXPECT_EQ(rows(), c.rowsAfter);
        EXPECT_EQ(undo.undoCount(), steps + 1) << "one undo step";
        EXPECT_EQ(undo.undoActionName().toStdString(), c.actionName);
        undo.undo();
        refresh();
        EXPECT_EQ(rows(), kInitialRows);
        undo.redo();
        refresh();
        EXPECT_EQ(rows(), c.rowsAfter);
        // The redo left the change in place. Undoing once more returns to the starting rows, and
        // the assertion after it is fatal because the later cases are written for that start.
        undo.undo();
        refresh();
        ASSERT_EQ(rows(), kInitialRows);
    }
}

// Moving rows rebuilds part of the outline, and the selection has to survive that in both places
// that hold one: the tree by name and the outline by number of rows.
TEST_F(OutlineCommandsTest, IndentingKeepsTheMovedRowSelected)
{
    select({review, ship});
    command("indent:");
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"Review", "Ship"}));
    EXPECT_EQ(outline_->numberOfSelectedRows(), 2);
    // The rows shown must agree with the tree's own; a difference would mean that the outline
    // missed part of the move.
    EXPECT_EQ(rows(), treeRows());
}

TEST_F(OutlineCommandsTest, GroupMakesANewGroupWhoseTitleEditsAndUndoTakesItBack)
{
    select({paint, taxes});
    command("group:");
    // Home has six actions, two of them hidden. Paint and Taxes leave for the group and the group
    // itself is added: 6 - 2 + 1 = 5. It stands first, where Paint was.
    ASSERT_EQ(home->task()->children().size(), 5u);
    VLMTask* group = home->task()->children().front();
    EXPECT_EQ(childNames(group), (QStringList{QStringLiteral("Paint"), QStringLiteral("Taxes")}));
    EXPECT_EQ(undo.undoActionName().toStdString(), "Group");
    undo.undo();
    display();
    EXPECT_EQ(rows(), kInitialRows);
    undo.redo();
    display();
    // After the redo the outline is compared with the tree instead of a fixed list.
    EXPECT_EQ(rows(), treeRows());
}

// Two ways to fail: a command that cannot apply to the selection beeps without an alert, while one
// that is tried and then refused by the tree shows an alert.
TEST_F(OutlineCommandsTest, RefusedCommandsBeepAndFailedEditsArePresented)
{
    AlertResponder alerts;
    select({draft});
    const int before = beeps();
    command("indent:"); // Draft has no sibling before it
    EXPECT_EQ(beeps() - before, 1);
    EXPECT_EQ(alerts.count(), 0);
    EXPECT_EQ(rows(), kInitialRows);

    // A new action after Launch's row would belong to no project: the tree
    // refuses it, and the refusal is shown (not only a beep).
    command("addItemAndOutdent:");
    // The menu enables this command for Draft, so the refusal comes from carrying it out. It must
    // leave neither a row nor an undo step behind.
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_EQ(rows(), kInitialRows);
    EXPECT_FALSE(undo.canUndo());
}

// ---- sorting ----

// A tree whose store stops describing one parent's container partway through
// a sort (as when another client removed it meanwhile).
class FlakyProjectsTree : public VLMProjectsContentTreeController {
public:
    using VLMProjectsContentTreeController::VLMProjectsContentTreeController;
    // Counts the questions about the chosen parent alone and answers them normally until the count
    // reaches failFromCall; from then on that parent has no description. Other parents go to the
    // base class and are not counted.
    std::optional<VLMContainerDescription> getContainerDescriptionForParent(const BKTreeNode* parent) const override
    {
        if (parent == failingParent && ++calls >= failFromCall)
            return std::nullopt;
        return VLMProjectsContentTreeController::getContainerDescriptionForParent(parent);
    }
    const BKTreeNode* failingParent = nullptr;
    // Mutable because the overridden method is const and still has to count.
    mutable int calls = 0;
    // Far more calls than a test makes, so the tree behaves normally until a test lowers the
    // limit.
    int failFromCall = 1 << 30;
};

// Returns the shared option object itself, or null for an unknown identifier. Callers compare and
// pass on the pointer, so identity matters and a copy would not do.
const VLMSortingOption* optionNamed(const char* identifier)
{
    for (const VLMSortingOption* option : VLMTreeController::availableSortingOptions())
        if (option->identifier() == QLatin1String(identifier))
            return option;
    return nullptr;
}

// A run is a row of selected siblings with no visible unselected row between them. Sorting orders
// each run within the places it occupies and puts the runs together into one undo step.
TEST_F(OutlineCommandsTest, TheSortMenuOffersWhatEveryRunAllowsAndSortsEachRunInItsPlaces)
{
    platform::Menu menu;
    // A single row still gives a full menu, with each option disabled.
    select({review});
    controller_->fillSortMenu(&menu);
    ASSERT_EQ(menu.numberOfItems(), int(VLMTreeController::availableSortingOptions().size()));
    for (platform::MenuItem* item : menu.items())
        EXPECT_FALSE(controller_->validateMenuItem(item)) << "one row: nothing to sort";

    // Two runs under different parents: four actions in Home, and Build with Announce inside Ship.
    select({paint, taxes, groceries, plumber, build, announce});
    controller_->fillSortMenu(&menu);
    platform::MenuItem* byName = nullptr;
    for (platform::MenuItem* item : menu.items()) {
        EXPECT_TRUE(controller_->validateMenuItem(item)) << item->title().toStdString();
        // The menu item carries its option as an untyped pointer, which is how the right item is
        // recognised here and how the command learns what to sort by.
        if (item->representedObject().value<void*>() == optionNamed("name"))
            byName = item;
    }
    ASSERT_TRUE(byName);
    controller_->performAction(QStringLiteral("_sortWithOption:"), byName);
    display();
    EXPECT_EQ(rows(), treetest::rows({"Launch", "  Draft", "  Review", "  Ship", "    Announce", "      Email", "      Post",
                                      "    Build", "Home", "  Call plumber", "  Groceries", "  Paint", "  Taxes"})
                          .toStdString());
    // The visible actions held places 0, 1, 2 and 5 of six. The sorted names fill those places in
    // turn: Call plumber at 0, Groceries at 1, Paint at 2 and Taxes at 5. Old chore and Abandoned
    // stay at 3 and 4.
    EXPECT_EQ(childNames(home->task()),
              (QStringList{QStringLiteral("Call plumber"), QStringLiteral("Groceries"), QStringLiteral("Paint"),
                           QStringLiteral("Old chore"), QStringLiteral("Abandoned"), QStringLiteral("Taxes")}))
        << "hidden actions keep their places";
    EXPECT_EQ(undo.undoActionName().toStdString(), "Sort");
    EXPECT_EQ(undo.undoCount(), 1) << "both runs are one step";
    EXPECT_EQ(selectedNames().size(), 6u) << "the sorted rows stay selected";
    undo.undo();
    display();
    EXPECT_EQ(rows(), kInitialRows);
}

// In both halves the sort has nothing to do. That counts as success, so the result is true, but no
// empty undo step may be left.
TEST_F(OutlineCommandsTest, ChildrenOfCollapsedRowsAndSplitRunsAreNotSorted)
{
    select({paint, groceries}); // Taxes between them: two runs of one
    EXPECT_TRUE(controller_->sortSelectionWithOption(optionNamed("name")));
    EXPECT_FALSE(undo.canUndo());

    select({build, announce});
    // With Ship collapsed its children have no rows, and what cannot be seen is not sorted.
    controller_->collapseItemsAtIndexes({row(ship)}, false);
    display();
    EXPECT_TRUE(controller_->sortSelectionWithOption(optionNamed("name")));
    EXPECT_EQ(childNames(ship), (QStringList{QStringLiteral("Build"), QStringLiteral("Announce")}));
    EXPECT_FALSE(undo.canUndo());
}

// Sorting is all or nothing across runs: a failure in Ship's run must also keep Home's run, which
// could be sorted, in its old order.
TEST_F(OutlineCommandsTest, ARunThatCannotBeSortedLeavesEveryRunAsItWasAndIsReported)
{
    // The same outline over a tree that fails to describe Ship's container
    // once the sort has begun.
    auto flaky = std::make_unique<FlakyProjectsTree>(&context, nullptr, nullptr);
    // The same filter and sources as the usual outline are needed, so that the second tree shows
    // the rows the selection is taken from.
    flaky->setActionFilter(VLMActionFilterRemaining);
    flaky->setSourceObjects({launch, home});
    controller_->setTreeController(flaky.get());
    display();
    BKTreeNode* shipNode = flaky->nodeForObject(ship, BKTreeNodeLookupLoadingPath);
    // Ship's children and then Home's actions, which makes two runs, of which just Ship's will
    // fail.
    std::vector<BKTreeNode*> selection{shipNode->childNodes().begin(), shipNode->childNodes().end()};
    for (TDOObject* o : std::initializer_list<TDOObject*>{paint, taxes, groceries, plumber})
        selection.push_back(flaky->nodeForObject(o, BKTreeNodeLookupLoadingPath));
    flaky->setSelectedNodes(selection);
    display();
    // Finding the sortable rows asks the tree per row; the sort then asks
    // once more for the options and once for the container itself.
    flaky->failingParent = shipNode;
    flaky->calls = 0;
    (void)controller_->sortableSelectedNodes();
    const int perSelectionWalk = flaky->calls;
    flaky->calls = 0;
    // If the walk asks twice, say, the limit becomes 4: calls 1 and 2 are the walk, 3 reads the
    // options, and 4, the container itself, is refused. The failure thus comes after the sort has
    // begun. A change in how often the sort asks moves this point.
    flaky->failFromCall = perSelectionWalk + 2;

    AlertResponder alerts;
    platform::MenuItem byName(QStringLiteral("Name"), QStringLiteral("_sortWithOption:"));
    // The pointer is stored as void* because the receiving side reads it as that type; QVariant
    // needs the same type to give it back, hence the cast away from const.
    byName.setRepresentedObject(QVariant::fromValue(static_cast<void*>(const_cast<VLMSortingOption*>(optionNamed("name")))));
    controller_->performAction(QStringLiteral("_sortWithOption:"), &byName);
    refresh();
    EXPECT_EQ(childNames(home->task()),
              (QStringList{QStringLiteral("Paint"), QStringLiteral("Taxes"), QStringLiteral("Groceries"),
                           QStringLiteral("Old chore"), QStringLiteral("Abandoned"), QStringLiteral("Call plumber")}))
        << "Home's run, which could be sorted, is not";
    EXPECT_EQ(childNames(ship), (QStringList{QStringLiteral("Build"), QStringLiteral("Announce")}));
    // An undo step here would mean that one run had been changed before the other failed.
    EXPECT_FALSE(undo.canUndo()) << "no undo step holds half a sort";
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.presented().front().messageText.toStdString(), "The selected rows could not be sorted.");
    // The local tree is destroyed at the end of this test, so the controller gets its usual tree
    // back before that.
    controller_->setTreeController(tree_.get());
}

// ---- confirmation sheets ----

TEST_F(OutlineCommandsTest, DeletingAGroupAsksFirstAndTheBracketClosesEitherWay)
{
    AlertResponder alerts;
    // The answer is set before the command, because the sheet appears and is answered while
    // command() lets the event loop turn.
    alerts.answerWithButtonTitled(QStringLiteral("Cancel"));
    select({ship});
    command("delete:");
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.presented().front().messageText.toStdString(), "Delete “Ship”?");
    EXPECT_EQ(alerts.presented().front().buttonTitles, (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel")}));
    EXPECT_FALSE(ship->hasBeenDeletedOrInvalidated());
    // The count returns to zero after Cancel as well as after Delete. A bracket left open by the
    // cancelled sheet would still show here.
    EXPECT_EQ(controller_->coalescingSelectedRowsCount(), 0);
    EXPECT_EQ(rows(), kInitialRows);

    alerts.answerWithButtonTitled(QStringLiteral("Delete"));
    // No new selection is made: after the cancelled sheet Ship must still be selected, or this
    // command would have nothing to delete.
    command("delete:");
    EXPECT_TRUE(ship->hasBeenDeletedOrInvalidated());
    // Email lies two levels down, so this shows that the whole branch went. One undo brings all of
    // it back.
    EXPECT_TRUE(email->hasBeenDeletedOrInvalidated());
    EXPECT_EQ(controller_->coalescingSelectedRowsCount(), 0);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"Review"});
    undo.undo();
    display();
    EXPECT_EQ(rows(), kInitialRows);
}

TEST_F(OutlineCommandsTest, CompletingAskedForOnlyWhatIsOpenAndUncompletingWhenAllAreDone)
{
    // Old chore is completed and normally hidden; it needs a row before it can be selected.
    tree_->setActionFilter(VLMActionFilterAll);
    display();
    // One completed and one open: the open one completes, the other stays completed.
    select({oldChore, paint});
    // One open action among the selected is enough to make the toggle complete; it reverses only
    // when the whole selection is completed.
    command("toggleCompleted:");
    EXPECT_TRUE(paint->isCompleted());
    EXPECT_TRUE(oldChore->isCompleted());
    EXPECT_EQ(undo.undoActionName().toStdString(), "Complete");
    // Both completed: both remaining again, in one step.
    command("toggleCompleted:");
    EXPECT_FALSE(paint->isCompleted());
    EXPECT_FALSE(oldChore->isCompleted());
    EXPECT_EQ(undo.undoActionName().toStdString(), "Mark Incomplete");
    // The model is read directly here, so no display is needed between the undo and the check.
    undo.undo();
    EXPECT_TRUE(paint->isCompleted() && oldChore->isCompleted());

    // A project with remaining actions asks; Cancel changes nothing.
    AlertResponder alerts;
    alerts.answerWithButtonTitled(QStringLiteral("Cancel"));
    // Launch still has open actions, which is what brings up the question; the two loose actions
    // before were completed without one.
    select({launch->task()});
    command("toggleCompleted:");
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.presented().front().messageText.toStdString(), "Complete “Launch”?");
    EXPECT_FALSE(launch->task()->isCompleted());
    alerts.answerWithButtonTitled(QStringLiteral("Complete"));
    command("toggleCompleted:");
    EXPECT_TRUE(launch->task()->isCompleted());
    // Draft is checked for its effective state, which takes the completed project above it into
    // account.
    EXPECT_TRUE(draft->isEffectiveCompleted());
}

TEST_F(OutlineCommandsTest, DroppingARepeatingActionAsksWhichDropIsMeant)
{
    // Review gets a due date one day from the test clock and repeats daily, so dropping one
    // occurrence has a next date to move to.
    step([&] {
        review->setDateDue(clock.now.addDays(1));
        ASSERT_TRUE(review->setRepetitionRuleString(QStringLiteral("FREQ=DAILY")));
    });
    // The setup's step is removed; otherwise the check that Cancel leaves nothing to undo would
    // find it.
    undo.removeAllActions();
    AlertResponder alerts;
    const QDateTime due = review->dateDue();

    alerts.answerWithButtonTitled(QStringLiteral("Cancel"));
    select({review});
    command("toggleDropped:");
    ASSERT_EQ(alerts.count(), 1);
    // The latest sheet must offer both kinds of drop, with Cancel last.
    EXPECT_EQ(alerts.presented().back().buttonTitles,
              (QStringList{QStringLiteral("Drop This Occurrence"), QStringLiteral("Drop Completely"), QStringLiteral("Cancel")}));
    EXPECT_FALSE(review->isDropped());
    EXPECT_EQ(review->dateDue(), due);
    EXPECT_FALSE(undo.canUndo());

    alerts.answerWithButtonTitled(QStringLiteral("Drop This Occurrence"));
    const size_t actions = launch->task()->children().size();
    command("toggleDropped:");
    EXPECT_FALSE(review->isDropped()) << "the repetition goes on";
    // The same action moves on: due on day 1 it is now due on day 2, and the occurrence that was
    // dropped remains as an additional action, hence one more child.
    EXPECT_EQ(review->dateDue(), due.addDays(1));
    EXPECT_EQ(launch->task()->children().size(), actions + 1) << "a dropped copy of this occurrence is kept";
    undo.undo();
    display();
    EXPECT_EQ(review->dateDue(), due);
    // One undo takes back both the new date and the additional copy.
    EXPECT_EQ(launch->task()->children().size(), actions);

    alerts.answerWithButtonTitled(QStringLiteral("Drop Completely"));
    select({review});
    command("toggleDropped:");
    EXPECT_TRUE(review->isDropped());
    // Dropping completely ends the action itself, so no copy is made and the number of actions
    // stays the same.
    EXPECT_EQ(launch->task()->children().size(), actions);
}

// Whoever opens a sheet waits for one of two callbacks. Neither being called would leave the
// caller waiting, and both would make it finish twice, so each is counted.
TEST_F(OutlineCommandsTest, EveryResolutionEndsInExactlyOneOfUpdateAndCancellation)
{
    step([&] { ASSERT_TRUE(review->setRepetitionRuleString(QStringLiteral("FREQ=WEEKLY"))); });
    AlertResponder alerts;
    struct Road {
        const char* name;
        VLMTreeObjectResolutionOperation operation;
        std::function<std::vector<TDOObject*>(treetest::Database&)> objects;
        const char* answer; // nullptr: no sheet expected
        // For each case one of these is 1 and the other 0.
        int updates, cancellations;
    };
    using Op = VLMTreeObjectResolutionOperation;
    // Draft has nothing to ask about and goes straight to the update. Review repeats and brings
    // the question about the drop. Ship is a group and needs a confirmation to be deleted.
    const Road roads[] = {
        {"nothing to ask", Op::Complete, [](auto& d) { return std::vector<TDOObject*>{d.draft}; }, nullptr, 1, 0},
        {"a drop question without a confirmation, cancelled", Op::Drop,
         [](auto& d) { return std::vector<TDOObject*>{d.review}; }, "Cancel", 0, 1},
        {"a drop question without a confirmation, answered", Op::Drop,
         [](auto& d) { return std::vector<TDOObject*>{d.review}; }, "Drop Completely", 1, 0},
        {"a confirmation, cancelled", Op::Delete, [](auto& d) { return std::vector<TDOObject*>{d.ship}; }, "Cancel", 0, 1},
        {"a confirmation, accepted", Op::Delete, [](auto& d) { return std::vector<TDOObject*>{d.ship}; }, "Delete", 1, 0},
        {"a confirmation, then the drop question cancelled", Op::Drop,
         [](auto& d) { return std::vector<TDOObject*>{d.launch->task(), d.review}; }, "Cancel", 0, 1},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        treetest::Database& d = *this;
        const int sheetsBefore = alerts.count();
        // Where no sheet is expected no new answer is set, and the comparison at the end of the
        // loop fails if one appears anyway.
        if (road.answer)
            alerts.answerWithButtonTitled(QString::fromUtf8(road.answer));
        int updates = 0, cancellations = 0;
        // The callbacks only count, which replaces the usual change to the model. Ship can
        // therefore be "deleted" in one case and still be there afterwards.
        VLIConfirmationSheets::beginSheetModalForObjects(
            window_.get(), road.operation, road.objects(d), QDateTime(), false, true, [&] { ++cancellations; },
            [&](bool) { ++updates; });
        // The callbacks refer to the local counters, so the sheet has to be answered within this
        // iteration, before those counters go out of scope.
        display();
        EXPECT_EQ(updates, road.updates);
        EXPECT_EQ(cancellations, road.cancellations);
        // Compares whether sheets appeared and not how many, since a case may involve more than
        // one.
        EXPECT_EQ(alerts.count() > sheetsBefore, road.answer != nullptr);
    }
    EXPECT_FALSE(ship->hasBeenDeletedOrInvalidated()) << "a caller's update replaces the model's";
}

} // namespace
} // namespace velloc::test
