// Find and replace across the content outline's rows, and the filtering of
// proposed selections.

#include "ContentOutlineTestSupport.h"

#include "Platform/Error.h"
#include "Platform/UndoManager.h"
#include "VellocModel/Notes/VLMNoteText.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QElapsedTimer>

namespace velloc::test {
namespace {

using platform::test::AlertResponder;

// Lets the test hold back the start of editing for chosen rows (as for an
// object deleted while the find waits: the answer never comes).
class StallingController : public CountingContentOutlineController {
public:
    // Objects whose editing is held back. While the set is empty, each request goes on to the base
    // class.
    QSet<TDOObject*> stalled;
    // Counts the requests held back, so a test can tell that a stalled row was asked once and not
    // again.
    int stalledRequests = 0;
    // Completions that were taken over but not called. A test can call them later to play an
    // answer that comes after the timeout.
    std::vector<VLIEditingCompletion> heldBack;

protected:
    // Stands between the find and the real start of editing. For a stalled object it keeps the
    // completion and returns without calling it, so the find can go on only through its timeout.
    // For other rows the completion is handed on to the base class, which then answers as usual.
    void beginEditingForFind(BKTreeNode* node, bool note, VLIEditingCompletion completion) override
    {
        // The set holds model objects and not nodes, so the node is mapped to its object first.
        if (stalled.contains(VLMTreeController::modelObjectOfNode(node))) {
            ++stalledRequests;
            heldBack.push_back(std::move(completion));
            return;
        }
        CountingContentOutlineController::beginEditingForFind(node, note, std::move(completion));
    }
};

// A tree that lets no project row be selected.
class NoProjectSelectionTree : public VLMProjectsContentTreeController {
public:
    using VLMProjectsContentTreeController::VLMProjectsContentTreeController;
    // Only adds a refusal: for a row that is no project the base class still decides. An object
    // that is no TDOObject reaches isProject() as null.
    bool treeEditorAllowsSelectionForRepresentedObject(BKTreeEditor* editor, platform::KeyValueObservable* object) const override
    {
        return !isProject(dynamic_cast<TDOObject*>(object))
            && VLMProjectsContentTreeController::treeEditorAllowsSelectionForRepresentedObject(editor, object);
    }
};

// The two factory overrides put the subclasses above in place of the usual controller and tree, so
// project rows cannot be selected in any of these tests, while editing is held back only after a
// test fills the stalled set. find() turns the controller's callback into a return value, and
// editedMatch() reads where the find has stopped.
class ContentOutlineFindTest : public ContentOutlineTest {
protected:
    std::unique_ptr<VLIContentOutlineViewController> makeController() override { return std::make_unique<StallingController>(); }
    std::unique_ptr<VLMProjectsContentTreeController> makeTree() override
    {
        return std::make_unique<NoProjectSelectionTree>(&context, nullptr, nullptr);
    }
    void SetUp() override
    {
        ContentOutlineTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        expandAll();
        // The timeout is in seconds. 0.2 keeps the test of the stalled row short, and its check
        // for at least 150 milliseconds depends on this value.
        VLIContentOutlineViewController::setFindEditingTimeoutForTesting(0.2);
    }
    void TearDown() override
    {
        // The timeout belongs to the class and not to this controller, so it would stay in force
        // for later tests in the same process.
        VLIContentOutlineViewController::setFindEditingTimeoutForTesting(2.0);
        ContentOutlineTest::TearDown();
    }
    // The cast holds because makeController() creates this very type. The two have to be changed
    // together.
    StallingController& stalling() { return *static_cast<StallingController*>(controller_.get()); }
    // Runs a find to its answer; the answer must come exactly once.
    std::optional<bool> find(const QString& text, bool backwards, bool wrap)
    {
        int answers = 0;
        bool found = false;
        controller_->findPattern(std::make_shared<TAStringFindPattern>(text, QString()), backwards, wrap, [&](bool value) {
            ++answers;
            found = value;
        });
        platform::RunLoop::runUntil([&] { return answers > 0; }, 3000);
        platform::RunLoop::runFor(30); // a second answer would come now
        EXPECT_LE(answers, 1) << "answered once";
        display();
        // An empty result means no answer or more than one, while false means one answer without a
        // match. Callers therefore check has_value() before they read the result.
        return answers == 1 ? std::optional<bool>(found) : std::nullopt;
    }
    // The object of the row being edited and the selected text of its field.
    std::pair<TDOObject*, QString> editedMatch() const
    {
        // A match shows as selected text in a focused line edit. With another widget in focus the
        // text comes back empty, and with no row being edited the object is null.
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        TDOObject* object = controller_->editingNode() ? VLMTreeController::modelObjectOfNode(controller_->editingNode()) : nullptr;
        return {object, field ? field->selectedText() : QString()};
    }
};

TEST_F(ContentOutlineFindTest, FindWalksTheRowsFromTheSelectionAndWraps)
{
    // "Post" (an action under Announce), "Plumber"'s and "Paint" do not match "ost".
    struct Case {
        const char* name;
        std::vector<TDOObject*> selection;
        const char* text;
        bool backwards;
        bool wrap;
        TDOObject* expected; // none: no match
    };
    const Case cases[] = {
        {"forwards from the top", {}, "Review", false, false, review},
        {"backwards from the bottom", {}, "Draft", true, false, draft},
        {"forwards from a selected row below the match, no wrap", {paint}, "Draft", false, false, nullptr},
        {"forwards from a selected row below the match, wrapping", {paint}, "Draft", false, true, draft},
        {"no match anywhere, wrapping", {review}, "Zebra", false, true, nullptr},
    };
    // Draft lies above Paint. A forward find from Paint therefore misses it without wrapping and
    // reaches it with wrapping, which is the difference between the third and the fourth case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A match leaves its row in editing with the focus in a field. Ending that first lets the
        // next case start from its own selection and not from the previous match.
        controller_->commitEditing();
        outline_->setFocus();
        std::vector<BKTreeNode*> nodes;
        for (TDOObject* object : c.selection)
            nodes.push_back(node(object));
        tree_->setSelectedNodes(nodes);
        display();
        const std::optional<bool> found = find(QString::fromLatin1(c.text), c.backwards, c.wrap);
        ASSERT_TRUE(found.has_value()) << "the find answered";
        EXPECT_EQ(*found, c.expected != nullptr);
        if (c.expected) {
            // Both halves matter: the right row has to be in editing, and the text selected in it
            // has to be exactly the text searched for.
            const auto [object, selected] = editedMatch();
            EXPECT_EQ(object, c.expected);
            EXPECT_EQ(selected, QString::fromLatin1(c.text));
        }
    }
}

TEST_F(ContentOutlineFindTest, ARowWhoseEditingNeverStartsIsPassedAfterTheTimeout)
{
    // Both names now contain the searched word, and draft comes before review, so a forward find
    // asks for the stalled row first.
    step([&] {
        draft->setName(QStringLiteral("Draft the memo"));
        review->setName(QStringLiteral("Review the memo"));
    });
    display();
    stalling().stalled = {draft};
    outline_->setFocus();
    QElapsedTimer timer;
    timer.start();
    const std::optional<bool> found = find(QStringLiteral("memo"), false, false);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(*found);
    EXPECT_EQ(stalling().stalledRequests, 1);
    // The timeout of 0.2 seconds is 200 milliseconds. The check asks for 150, which leaves room
    // for a timer that fires a little early.
    EXPECT_GE(timer.elapsed(), 150) << "waited for the stalled row";
    const auto [object, selected] = editedMatch();
    EXPECT_EQ(object, review) << "went on to the next row";
    EXPECT_EQ(selected, QStringLiteral("memo"));

    // The held-back answer arriving late changes nothing and answers nothing twice.
    for (auto& completion : stalling().heldBack)
        completion(true);
    display();
    EXPECT_EQ(editedMatch().first, review);

    // Only stalled rows match: the find ends without a match, once.
    controller_->commitEditing();
    // With editing ended and nothing selected, the next find does not start from the row where the
    // last one stopped.
    tree_->setSelectedNodes(std::vector<BKTreeNode*>{});
    display();
    stalling().stalled = {draft, review};
    // Wrapping is on, yet the find has to end after passing both stalled rows and must not go
    // round between them for good.
    const std::optional<bool> none = find(QStringLiteral("memo"), false, true);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(*none);

    // Going away while a find waits answers it with no match.
    int answers = 0;
    // Starts as true, so that only the callback can turn it into the expected false.
    bool value = true;
    controller_->findPattern(std::make_shared<TAStringFindPattern>(QStringLiteral("memo"), QString()), false, false,
                             [&](bool f) {
                                 ++answers;
                                 value = f;
                             });
    // Both matching rows are still stalled, so the find has no answer yet at this point. The loop
    // then runs on past the timeout, so that a timer left behind would show up as a second answer.
    controller_->invalidate();
    platform::RunLoop::runFor(300);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(value);
}

TEST_F(ContentOutlineFindTest, ReplaceAllIsOneStepOrNothing)
{
    // One match lies in a name and the other in a note, so a single run has to cover both kinds of
    // text.
    step([&] {
        draft->setName(QStringLiteral("Draft the memo"));
        review->setNote(QStringLiteral("Check the memo twice"));
    });
    undo.removeAllActions();
    display();
    // Ship contains no match. Selecting it shows that replacing everywhere does not depend on the
    // selection and does not leave it changed.
    select({ship});
    const TAStringFindPattern pattern(QStringLiteral("memo"), QStringLiteral("letter"));

    // A note that cannot be written back: presented, nothing replaced, nothing to undo.
    {
        AlertResponder alerts;
        VLIContentOutlineViewController::setNoteWriterForTesting(
            [](VLMNamedObject*, const VLMNamedObjectNoteTextStorage&, platform::Error* outError) {
                if (outError)
                    *outError = platform::Error::make(QStringLiteral("Test"), 1, QStringLiteral("The disk is full."));
                return false;
            });
        platform::Error error;
        EXPECT_FALSE(controller_->replaceAllOfPattern(pattern, &error));
        display();
        EXPECT_FALSE(error.isNull());
        EXPECT_EQ(alerts.count(), 1);
        // The writer above refuses notes and does not touch names. Draft's name could have been
        // replaced on its own, but it too has to keep its old text when review's note fails.
        EXPECT_EQ(draft->name(), QStringLiteral("Draft the memo"));
        EXPECT_EQ(review->note(), QStringLiteral("Check the memo twice"));
        EXPECT_FALSE(undo.canUndo());
        // Has to be cleared before the next run, which is meant to write the note for real.
        VLIContentOutlineViewController::setNoteWriterForTesting({});
    }
    EXPECT_EQ(tree_->sortedSelectedNodes(), std::vector<BKTreeNode*>{node(ship)}) << "the selection is given back";

    EXPECT_TRUE(controller_->replaceAllOfPattern(pattern));
    display();
    EXPECT_EQ(draft->name(), QStringLiteral("Draft the letter"));
    EXPECT_EQ(review->note(), QStringLiteral("Check the letter twice"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Replace All"));
    EXPECT_EQ(tree_->sortedSelectedNodes(), std::vector<BKTreeNode*>{node(ship)});
    // One undo has to bring back both the name and the note.
    undo.undo();
    display();
    EXPECT_EQ(draft->name(), QStringLiteral("Draft the memo"));
    EXPECT_EQ(review->note(), QStringLiteral("Check the memo twice"));

    // Only in the selected rows.
    select({review});
    // After the undo both objects contain the word again, so draft keeping its name shows that the
    // selection limits the replacing.
    EXPECT_TRUE(controller_->replaceAllOfPatternInCurrentSelection(pattern));
    display();
    EXPECT_EQ(draft->name(), QStringLiteral("Draft the memo"));
    EXPECT_EQ(review->note(), QStringLiteral("Check the letter twice"));
}

TEST_F(ContentOutlineFindTest, ProposedSelectionsLoseRowsTheTreeDoesNotAllow)
{
    const auto click = [&](TDOObject* object, Qt::KeyboardModifiers modifiers) {
        // The row's rectangle is in the coordinates of the scrolled content, while the click needs
        // those of the viewport. With the visible part starting at 100, a row centred at 130 is
        // clicked at 30.
        const QRect rect = outline_->rectOfRow(row(object));
        const QPoint point(outline_->viewport()->width() - 20, rect.center().y() - outline_->visibleRect().top());
        QTest::mouseClick(outline_->viewport(), Qt::LeftButton, modifiers, point);
        display();
    };
    click(draft, {});
    ASSERT_EQ(tree_->sortedSelectedNodes(), std::vector<BKTreeNode*>{node(draft)});
    // Adding a project row to the selection keeps only what the tree allows.
    click(launch, Qt::ControlModifier);
    // The proposed selection holds both rows. Only the project drops out, and the row selected
    // before stays.
    EXPECT_FALSE(outline_->isRowSelected(row(launch)));
    EXPECT_TRUE(outline_->isRowSelected(row(draft)));
    // A range across a project loses the project's row.
    click(ship, Qt::ShiftModifier);
    EXPECT_TRUE(outline_->isRowSelected(row(review)));
    EXPECT_TRUE(outline_->isRowSelected(row(ship)));
    EXPECT_FALSE(outline_->isRowSelected(row(launch)));
    click(launch, {});
    // Here the project is the only row proposed, so nothing allowed is left. The check covers the
    // project alone and leaves open what is selected afterwards.
    EXPECT_FALSE(outline_->isRowSelected(row(launch)));
}

} // namespace
} // namespace velloc::test
