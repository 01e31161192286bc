// The content tree's window state as the window takes it around every undo
// group: kept between changes, and after each change equal to the state
// worked out afresh from the rows.

#include "ContentOutlineTestSupport.h"

#include "VellocModel/Trees/VLMStateRestoringObject.h"

namespace velloc::test {
namespace {

// Compares the window state the tree keeps with one worked out afresh. state() may answer from
// what is kept and freshState() may not, so equal results after a change show that the change
// reached the kept state.
class ContentOutlineWindowStateTest : public ContentOutlineTest {
protected:
    QVariantMap state() { return tree_->restorableWindowState(VLMRestorableStateRequestReasonUndoRedo); }
    // Taken while the tree holds its changes back, when nothing kept is used.
    QVariantMap freshState()
    {
        // The state is read between the two calls because the flush ends the queuing; without the
        // flush, the changes of later steps would stay held back.
        tree_->startQueuingChanges();
        QVariantMap fresh = state();
        tree_->flushQueuedChanges();
        return fresh;
    }
    QStringList listed(const QString& key) { return state().value(key).toStringList(); }
    VLIOutlineViewController& base() { return *controller_; }
};

TEST_F(ContentOutlineWindowStateTest, TheStateIsKeptBetweenChangesAndFollowsEachChangeOfRowsAndRecord)
{
    collateByFolder(true);
    expandAll();
    ASSERT_GE(row(launch), 0) << rows();
    const QString launchId = launch->task()->persistentIdentifier();
    struct Step {
        const char* name;
        std::function<void()> change;
        std::function<void()> check;
    };
    // The steps run in order on one database, and each starts from what the last one left: the
    // undo takes back the completion just before it. Nodes are looked up inside the lambdas, when
    // the step runs, since an earlier step may have changed the rows.
    const Step steps[] = {
        {"nothing changed", [] {}, [] {}},
        {"a project collapsed", [&] { outline_->collapseItem(node(launch)); },
         [&] { EXPECT_TRUE(listed(VLMPerspectiveStateCollapsedNodesKey).contains(launchId)); }},
        {"and expanded again", [&] { outline_->expandItem(node(launch)); },
         [&] { EXPECT_FALSE(listed(VLMPerspectiveStateCollapsedNodesKey).contains(launchId)); }},
        {"an action's note opened",
         [&] { base().setNodeNoteExpanded(node(review), true); },
         [&] { EXPECT_TRUE(listed(VLMPerspectiveStateExpandedNoteNodesKey).contains(review->persistentIdentifier())); }},
        {"and closed", [&] { base().setNodeNoteExpanded(node(review), false); },
         [&] { EXPECT_TRUE(listed(VLMPerspectiveStateExpandedNoteNodesKey).isEmpty()); }},
        {"an action added under the project", [&] { step([&] { action(QStringLiteral("Celebrate"), launch->task()); }); }, [] {}},
        {"the action's project completed", [&] { step([&] { launch->task()->complete(); }); }, [] {}},
        {"and undone", [&] { undo.undo(); settle(); },
         [&] { EXPECT_GE(row(launch), 0); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        display();
        const QVariantMap taken = state();
        // taken is read before freshState(), so it still shows what the tree had kept after the
        // change. The later read checks that queuing and flushing left the state as it was.
        EXPECT_EQ(taken, freshState());
        EXPECT_EQ(state(), taken) << "taken again with nothing changed";
        s.check();
    }
}

} // namespace
} // namespace velloc::test
