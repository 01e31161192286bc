// The View menu's notes commands in a content pane, sent the way the menu
// sends them: validated and performed by the first responder in the window's
// chain that answers them, with the outline holding the focus.

#include "ContentPaneTestSupport.h"

#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"

namespace velloc::test {
namespace {

int beeps() { return platform::Application::shared()->beepCount(); }

class ContentNotesTest : public ContentPaneTest {
protected:
    void SetUp() override
    {
        ContentPaneTest::SetUp();
        // Home: Paint and Taxes have notes, Groceries and Call plumber none.
        paint->setNote(QStringLiteral("Two coats"));
        display();
        show(VLMSidebarTabIdentifierProjects);
        pane_->setFilterIdentifier(QStringLiteral("incomplete")); // every remaining row, the deferred Paint too
        selectInSidebar({home});
        window_->makeFirstResponder(static_cast<QWidget*>(outline()));
    }

    // The responder that answers the action in the window's chain.
    platform::Responder* target(const QString& action)
    {
        for (platform::Responder* responder : window_->responderChain())
            if (responder->respondsToAction(action))
                return responder;
        return nullptr;
    }
    // Validates a menu item of the action as the menu does before it opens.
    struct Validated {
        bool enabled;
        QString title;
        int tag;
    };
    Validated validate(const QString& action, const QString& title = QStringLiteral("Original"), int tag = 0)
    {
        platform::MenuItem item(title, action);
        item.setTag(tag);
        platform::Responder* responder = target(action);
        const bool enabled = responder && responder->validateMenuItem(&item);
        return {enabled, item.title(), item.tag()};
    }
    // Chooses the item: validated first, then sent with the item as sender.
    void choose(const QString& action)
    {
        platform::MenuItem item(QStringLiteral("Original"), action);
        platform::Responder* responder = target(action);
        ASSERT_NE(responder, nullptr);
        responder->validateMenuItem(&item);
        responder->performAction(action, &item);
        display();
    }
    void select(std::initializer_list<VLMTask*> tasks)
    {
        std::vector<BKTreeNode*> nodes;
        for (VLMTask* task : tasks)
            nodes.push_back(contentNode(task));
        pane_->treeController()->setSelectedNodes(nodes);
        display();
    }
    bool noteShown(VLMTask* task) { return pane_->outlineViewController()->isNodeNoteExpanded(contentNode(task)); }
};

TEST_F(ContentNotesTest, ThePaneAnswersTheNotesCommandsInTheWindowsChain)
{
    for (const char* action : {"toggleNote:", "toggleAllNotes:", "toggleEditingNote:"})
        EXPECT_EQ(target(QString::fromLatin1(action)), static_cast<platform::Responder*>(pane_.get())) << action;
}

TEST_F(ContentNotesTest, ToggleNoteTitlesFollowTheSelectedNotes)
{
    groceries->setNote(QStringLiteral("Milk, eggs"));
    display();
    struct Case {
        std::vector<VLMTask*> selection;
        const char* title;
        bool enabled;
    };
    const Case cases[] = {
        // Three rows with collapsed notes: the approximate count stops at two.
        {{paint, taxes, groceries}, "Show Notes", true},
        {{taxes}, "Show Note", true},
        // A row without a note with one that has: one note to show.
        {{plumber, taxes}, "Show Note", true},
        {{plumber}, "Show Note", false},
        {{}, "Show Note", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<BKTreeNode*> nodes;
        for (VLMTask* task : c.selection)
            nodes.push_back(contentNode(task));
        pane_->treeController()->setSelectedNodes(nodes);
        display();
        const Validated v = validate(QStringLiteral("toggleNote:"));
        EXPECT_EQ(v.title, QString::fromUtf8(c.title));
        EXPECT_EQ(v.enabled, c.enabled);
    }
}

TEST_F(ContentNotesTest, ToggleNoteShowsAndHidesTheSelectedNotes)
{
    select({taxes});
    choose(QStringLiteral("toggleNote:"));
    EXPECT_TRUE(noteShown(taxes));
    // One expanded note and nothing else to show: "Hide Note", which collapses it.
    Validated v = validate(QStringLiteral("toggleNote:"));
    EXPECT_EQ(v.title, "Hide Note");
    EXPECT_TRUE(v.enabled);
    choose(QStringLiteral("toggleNote:"));
    EXPECT_FALSE(noteShown(taxes));

    // Several: each shown, then each hidden.
    select({paint, taxes});
    choose(QStringLiteral("toggleNote:"));
    EXPECT_TRUE(noteShown(paint));
    EXPECT_TRUE(noteShown(taxes));
    EXPECT_EQ(validate(QStringLiteral("toggleNote:")).title, "Hide Notes");
    choose(QStringLiteral("toggleNote:"));
    EXPECT_FALSE(noteShown(paint));
    EXPECT_FALSE(noteShown(taxes));

    // Nothing to show or hide: a beep and nothing changes.
    select({plumber});
    const int before = beeps();
    choose(QStringLiteral("toggleNote:"));
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_FALSE(noteShown(plumber));
}

TEST_F(ContentNotesTest, ToggleNoteIsDisabledWhileTheTreeHasQueuedChanges)
{
    select({taxes});
    pane_->treeController()->startQueuingChanges();
    const Validated v = validate(QStringLiteral("toggleNote:"), QStringLiteral("Untouched"));
    EXPECT_FALSE(v.enabled);
    EXPECT_EQ(v.title, "Untouched") << "the title is left as it was";
    pane_->treeController()->flushQueuedChanges();
    EXPECT_TRUE(validate(QStringLiteral("toggleNote:")).enabled);
}

TEST_F(ContentNotesTest, ToggleAllNotesShowsThenHidesEveryNote)
{
    Validated v = validate(QStringLiteral("toggleAllNotes:"));
    EXPECT_TRUE(v.enabled);
    EXPECT_EQ(v.title, "Show All Notes");
    EXPECT_EQ(v.tag, ContentViewControllerShowAllNotesTag);
    choose(QStringLiteral("toggleAllNotes:"));
    EXPECT_TRUE(noteShown(paint));
    EXPECT_TRUE(noteShown(taxes));
    EXPECT_FALSE(noteShown(groceries)) << "a row without a note is left alone";

    v = validate(QStringLiteral("toggleAllNotes:"));
    EXPECT_TRUE(v.enabled);
    EXPECT_EQ(v.title, "Hide All Notes");
    EXPECT_EQ(v.tag, ContentViewControllerHideAllNotesTag);
    choose(QStringLiteral("toggleAllNotes:"));
    EXPECT_FALSE(noteShown(paint));
    EXPECT_FALSE(noteShown(taxes));

    // A note inside a collapsed-away level still counts: the walk goes into children.
    selectInSidebar({launch});
    post->setNote(QStringLiteral("On the blog"));
    display();
    choose(QStringLiteral("toggleAllNotes:"));
    EXPECT_TRUE(noteShown(post));
}

TEST_F(ContentNotesTest, ToggleAllNotesWithTheHideTagCollapsesWhateverTheTreeLooksLike)
{
    select({paint, taxes});
    choose(QStringLiteral("toggleNote:"));
    ASSERT_TRUE(noteShown(paint));
    // Taxes' note comes to nothing, Paint's is still shown: a menu item tagged hide collapses.
    platform::MenuItem item(QStringLiteral("Hide All Notes"), QStringLiteral("toggleAllNotes:"));
    item.setTag(ContentViewControllerHideAllNotesTag);
    target(QStringLiteral("toggleAllNotes:"))->performAction(QStringLiteral("toggleAllNotes:"), &item);
    display();
    EXPECT_FALSE(noteShown(paint));
    EXPECT_FALSE(noteShown(taxes));
}

TEST_F(ContentNotesTest, ToggleAllNotesWithoutNotesIsDisabledAndBeeps)
{
    show(VLMSidebarTabIdentifierInbox);
    window_->makeFirstResponder(static_cast<QWidget*>(outline()));
    const Validated v = validate(QStringLiteral("toggleAllNotes:"));
    EXPECT_FALSE(v.enabled);
    EXPECT_EQ(v.title, "Show All Notes");
    const int before = beeps();
    platform::MenuItem untagged(QStringLiteral("Show All Notes"), QStringLiteral("toggleAllNotes:"));
    target(QStringLiteral("toggleAllNotes:"))->performAction(QStringLiteral("toggleAllNotes:"), &untagged);
    EXPECT_EQ(beeps(), before + 1);
}

TEST_F(ContentNotesTest, ToggleEditingNoteMovesEditingBetweenNoteAndTitle)
{
    // Not exactly one row: disabled, and choosing it beeps.
    for (auto selection : {std::initializer_list<VLMTask*>{}, std::initializer_list<VLMTask*>{paint, taxes}}) {
        select(selection);
        const Validated v = validate(QStringLiteral("toggleEditingNote:"));
        EXPECT_FALSE(v.enabled);
        EXPECT_EQ(v.title, "Edit Note");
        const int before = beeps();
        choose(QStringLiteral("toggleEditingNote:"));
        EXPECT_EQ(beeps(), before + 1);
    }

    // One action: enabled; choosing it opens the collapsed note and asks the
    // outline to edit it (the editing itself is tried in the note's own tests,
    // in a window that has the keyboard).
    select({taxes});
    Validated v = validate(QStringLiteral("toggleEditingNote:"));
    EXPECT_TRUE(v.enabled);
    EXPECT_EQ(v.title, "Edit Note");
    ASSERT_FALSE(noteShown(taxes));
    const int before = beeps();
    choose(QStringLiteral("toggleEditingNote:"));
    EXPECT_EQ(beeps(), before) << "no beep for one selected row";
    EXPECT_TRUE(noteShown(taxes)) << "the collapsed note opens";
    // Leaving the note, as a click elsewhere does, ends any edit in it.
    pane_->outlineViewController()->commitEditing();
    pane_->outlineViewController()->outlineView()->setFocus();
    display();
    EXPECT_FALSE(pane_->outlineViewController()->isEditingNoteForNode(contentNode(taxes)));

    // A project's row may edit its note too.
    selectInSidebar({launch});
    BKTreeNode* projectRow = pane_->treeController()->rootNode()->childNodes().front();
    ASSERT_EQ(treetest::rowName(projectRow), "Launch");
    pane_->treeController()->setSelectedNodes(std::vector<BKTreeNode*>{projectRow});
    display();
    ASSERT_EQ(pane_->treeController()->selectedNodeCount(), 1);
    EXPECT_TRUE(validate(QStringLiteral("toggleEditingNote:")).enabled) << "a project row";
}

TEST_F(ContentNotesTest, ToolbarValidationOfToggleNoteAsksForAnExpandableNote)
{
    struct Item : platform::UserInterfaceItem {
        QString action_;
        QString action() const override { return action_; }
        int tag() const override { return 0; }
    };
    Item toggle;
    toggle.action_ = QStringLiteral("toggleNote:");
    select({taxes});
    EXPECT_TRUE(pane_->validateUserInterfaceItem(&toggle));
    select({plumber});
    EXPECT_FALSE(pane_->validateUserInterfaceItem(&toggle));
    Item editing;
    editing.action_ = QStringLiteral("toggleEditingNote:");
    EXPECT_TRUE(pane_->validateUserInterfaceItem(&editing));
}

} // namespace
} // namespace velloc::test
