// Selection, expansion and restorable state of the outline controller: the
// tree's selection and the outline's rows follow each other both ways (by
// clicks and keys a person makes), brackets pass many row changes on once,
// and what the person expanded, collapsed and selected comes back in a new
// outline.

#include "OutlineControllerTestSupport.h"
#include "MessageCapture.h"

#include "Platform/NotificationCenter.h"
#include "VellocModel/Trees/VLMPersistentIdentifierPaths.h"

#include <QTest>

namespace velloc::test {
namespace {

// A set makes the comparisons with selectedNodes() independent of order, and a node listed twice
// counts once.
QSet<BKTreeNode*> nodes(std::initializer_list<BKTreeNode*> list)
{
    return QSet<BKTreeNode*>(list.begin(), list.end());
}

// Adds real gestures to the controller fixture: clicks go to the outline's viewport and keys to
// the outline through Qt's event delivery, so these tests take a person's path and not the
// selection setters. The helpers look rows up on each call, since an update can move an object to
// another row.
class OutlineSelectionTest : public OutlineControllerTest {
protected:
    // rectOfRow() answers in the coordinates of the whole content, while a click needs viewport
    // coordinates, so the scrolled distance is taken off. With a row centred at 250 and the view
    // scrolled to 200, the click lands at y 50. A row scrolled out of view gives a point outside
    // the viewport.
    QPoint pointOfRow(int row) const
    {
        const QRect rect = outline_->rectOfRow(row);
        return QPoint(rect.left() + 120, rect.center().y() - outline_->visibleRect().top());
    }
    void click(TDOObject* object, Qt::KeyboardModifiers modifiers = {})
    {
        const int at = row(object);
        // A fatal assertion leaves only this helper. The calling test is marked as failed but runs
        // on without the click.
        ASSERT_GE(at, 0);
        QTest::mouseClick(outline_->viewport(), Qt::LeftButton, modifiers, pointOfRow(at));
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // Takes the focus back to the outline first, in case an earlier step left it in a row's
        // field.
        outline_->setFocus();
        QTest::keyClick(outline_, key, modifiers);
    }
    // Gives the indexes the objects have at this moment, so compare them only once pending row
    // updates have run. Unlike click(), it does not check for a missing row, so pass only objects
    // that are shown.
    platform::IndexSet rowsOf(std::initializer_list<TDOObject*> objects) const
    {
        platform::IndexSet out;
        for (TDOObject* object : objects)
            out.insert(row(object));
        return out;
    }
};

TEST_F(OutlineSelectionTest, TheTreesSelectionAndTheRowsFollowEachOtherWithoutFeedback)
{
    // Declared before the observation token and so destroyed after it, because the callback holds
    // a reference to this counter.
    int treeSelectionChanges = 0;
    platform::ObservationToken watch = tree_->addObserver(BKTreeControllerSelectedNodesBinding, 0,
                                                          [&](const platform::KeyValueChange&) { ++treeSelectionChanges; });
    // The tree selects: the rows follow.
    tree_->setSelectedNodes(std::vector<BKTreeNode*>{node(taxes)});
    // No display() comes in between: the rows have to follow the tree within the setter's own
    // call.
    EXPECT_EQ(outline_->selectedRowIndexes(), rowsOf({taxes}));
    EXPECT_EQ(treeSelectionChanges, 1);

    // A click selects a row: the tree follows, once.
    click(review);
    EXPECT_EQ(tree_->selectedNodes(), nodes({node(review)}));
    EXPECT_EQ(treeSelectionChanges, 2) << "the controller's own row change does not come back";
    EXPECT_EQ(outline_->selectedRowIndexes(), rowsOf({review}));

    // Control adds to the selection, so the tree gets both nodes in one further change, the third.
    click(draft, Qt::ControlModifier);
    EXPECT_EQ(tree_->selectedNodes(), nodes({node(review), node(draft)}));
    key(Qt::Key_Down);
    EXPECT_EQ(tree_->selectedNodes(), nodes({node(review)})) << "Down moves on from the last row clicked";
    // The four changes are the setter, the click on Review, the Control click on Draft and the
    // Down key. A row change echoed back into the tree would raise the count.
    EXPECT_EQ(treeSelectionChanges, 4);

    // The selection state follows, as identifier paths.
    const QVariantList paths = controller_->selectionState().value(VLMPerspectiveStateSelectedPathsKey).toList();
    // The expected paths are computed from the node now selected, so the state has to reflect the
    // Down key and not an earlier click.
    EXPECT_EQ(paths, VLMPersistentIdentifierPathsForNodes({node(review)}));
}

TEST_F(OutlineSelectionTest, ABoundNodeWithoutARowIsLeftOutAndThePruneDropsIt)
{
    // Build lies under Ship, so this takes its row away while its node stays in the tree.
    outline_->collapseItem(node(ship));
    tree_->setSelectedNodes(std::vector<BKTreeNode*>{node(draft), node(build)});
    EXPECT_EQ(outline_->selectedRowIndexes(), rowsOf({draft})) << "Build has no row under the collapsed Ship";
    // Following the tree must not write back: the tree keeps Build although the outline could not
    // select it.
    EXPECT_EQ(tree_->selectedNodes().size(), 2);
    // Syncs the other way, from rows to tree. With the prune option the nodes that have no
    // selected row are dropped, which leaves Draft alone.
    controller_->syncSelectedTreeNodesToOutlineViewSelectedRowsWithOptions(VLIOutlineViewController::SyncSelectionPrune);
    EXPECT_EQ(tree_->selectedNodes(), nodes({node(draft)}));
}

TEST_F(OutlineSelectionTest, TheSelectionStaysOnItsNodesAcrossARowUpdate)
{
    // Selected through the tree, so the selection is tied to a node and not to a row number that
    // the next step makes wrong.
    tree_->setSelectedNodes(std::vector<BKTreeNode*>{node(groceries)});
    const int before = row(groceries);
    step([&] {
        VLMTask* first = action(QStringLiteral("First"), home->task());
        // The very low rank sorts the new action ahead of its siblings, so Groceries moves down by
        // exactly one row.
        first->setRank(-1000);
    });
    // The rows are stale until the update: the tree's selection answers.
    EXPECT_EQ(controller_->selectedNodes(), nodes({node(groceries)}));
    display();
    // Proves that the row really moved. Without this, a selection that merely kept its old index
    // could pass the next check.
    EXPECT_EQ(row(groceries), before + 1);
    EXPECT_EQ(outline_->selectedRowIndexes(), rowsOf({groceries}));
    EXPECT_EQ(controller_->selectedNodes(), nodes({node(groceries)}));

    // Deleting the selected row leaves nothing selected once the update ran.
    step([&] { context.deleteObject(groceries); });
    EXPECT_TRUE(controller_->selectedNodes().isEmpty()) << "the tree dropped it at once; the stale rows do not answer";
    display();
    // Row indexes shift up after the deletion, so an index kept by mistake would now select the
    // neighbour. Both sides have to be empty.
    EXPECT_TRUE(outline_->selectedRowIndexes().empty());
    EXPECT_TRUE(tree_->selectedNodes().isEmpty());
}

TEST_F(OutlineSelectionTest, BracketsPassTheRowsSelectionOnOnceAtTheOutermostClose)
{
    // Selected before the observer is added, so the count below starts from zero.
    tree_->setSelectedNodes(std::vector<BKTreeNode*>{node(draft)});
    int treeSelectionChanges = 0;
    platform::ObservationToken watch = tree_->addObserver(BKTreeControllerSelectedNodesBinding, 0,
                                                          [&](const platform::KeyValueChange&) { ++treeSelectionChanges; });
    // Nine deep: more than the three bits of old could hold.
    for (int i = 0; i < 9; ++i)
        controller_->beginSelectionChanging();
    // Both clicks change the rows' selection while the brackets are open: Review alone, then
    // Review and Taxes.
    click(review);
    click(taxes, Qt::ControlModifier);
    for (int i = 0; i < 8; ++i)
        controller_->doneSelectionChanging();
    // Nine opens less eight closes leave one, so the selection is still held back.
    EXPECT_EQ(controller_->coalescingSelectedRowsCount(), 1);
    EXPECT_EQ(tree_->selectedNodes(), nodes({node(draft)})) << "held back while a bracket is open";
    EXPECT_EQ(treeSelectionChanges, 0);
    // The ninth close brings the count to zero and hands over the final rows. The state between
    // the clicks, Review alone, never reaches the tree, so two clicks make one change.
    controller_->doneSelectionChanging();
    EXPECT_EQ(tree_->selectedNodes(), nodes({node(review), node(taxes)}));
    EXPECT_EQ(treeSelectionChanges, 1);

    // A close without an open is reported and changes nothing.
    MessageCapture capture;
    controller_->doneSelectionChanging();
    EXPECT_TRUE(capture.contains(QStringLiteral("NOTREACHED")));
    // The count must not fall below zero: from -1 the next open would only bring it to 0, as if no
    // bracket were open.
    EXPECT_EQ(controller_->coalescingSelectedRowsCount(), 0);
    EXPECT_EQ(treeSelectionChanges, 1);
}

TEST_F(OutlineSelectionTest, KeysExpandAndCollapseAndTheRecordFollows)
{
    const QString shipIdentifier = controller_->expansionIdentifierForNode(node(ship));
    // An empty identifier would make the set lookups below meaningless, so the test stops here.
    ASSERT_FALSE(shipIdentifier.isEmpty());
    // The arrow keys act on the current row, so Ship has to be clicked first.
    click(ship);
    key(Qt::Key_Left);
    EXPECT_FALSE(outline_->isItemExpanded(node(ship)));
    EXPECT_TRUE(controller_->collapsedNodeIdentifiers().contains(shipIdentifier));
    // An identifier belongs to one of the two sets at a time. Collapsing must take it out of the
    // expanded set as well as add it to the collapsed one.
    EXPECT_FALSE(controller_->expandedNodeIdentifiers().contains(shipIdentifier));
    EXPECT_EQ(rows(), treeRows());

    key(Qt::Key_Right);
    EXPECT_TRUE(outline_->isItemExpanded(node(ship)));
    EXPECT_TRUE(controller_->expandedNodeIdentifiers().contains(shipIdentifier));
    EXPECT_FALSE(controller_->collapsedNodeIdentifiers().contains(shipIdentifier));
    EXPECT_EQ(rows(), treeRows());

    // The root is never recorded.
    EXPECT_EQ(controller_->setNodeExpanded(tree_->rootNode(), false), BKTreeNodeExpansionUnchanged);
    // The one entry is Ship's, moved from one set to the other by the two keys. Rows never touched
    // are in neither set.
    EXPECT_EQ(controller_->expandedNodeIdentifiers().size() + controller_->collapsedNodeIdentifiers().size(), 1);
}

TEST_F(OutlineSelectionTest, RecursiveExpansionAndCollapse)
{
    // Collapsing Launch with all below it: the deepest rows first, then Launch.
    QStringList collapses;
    // This observer needs to know which identifiers changed, so it asks for the new values. The
    // observers that only count pass 0.
    platform::ObservationToken watch = controller_->addObserver(
        VLIOutlineViewControllerCollapsedNodeIdentifiersBinding, platform::KeyValueObservingOptionNew,
        [&](const platform::KeyValueChange& change) {
            // One notification may carry several identifiers; they are appended in the order
            // given. Identifiers of objects other than these three are passed over.
            for (const QVariant& identifier : change.changedObjects)
                for (TDOObject* object : {static_cast<TDOObject*>(launch->task()), static_cast<TDOObject*>(ship),
                                          static_cast<TDOObject*>(announce)})
                    if (object->persistentIdentifier() == identifier.toString())
                        collapses << treetest::rowName(node(object));
        });
    // The second argument asks for all levels. Announce lies under Ship and Ship under Launch, so
    // the order recorded shows the deepest row closing first.
    controller_->collapseItemsAtIndexes({row(launch->task())}, true);
    EXPECT_EQ(collapses, QStringList({"Announce", "Ship", "Launch"}));
    // The first two lines are enough: with Launch closed, Home must come directly after it.
    EXPECT_EQ(QString::fromStdString(rows()).section(QLatin1Char('\n'), 0, 1), QStringLiteral("Launch\nHome"));

    // Opens Launch alone. Ship was recorded as collapsed by the recursive collapse and has to
    // appear that way.
    controller_->expandItemsAtIndexes({row(launch->task())}, false);
    EXPECT_TRUE(outline_->isItemExpanded(node(launch->task())));
    EXPECT_FALSE(outline_->isItemExpanded(node(ship))) << "not recursive: the children keep their state";
    // An expanded row is left as it is, its children too.
    controller_->expandItemsAtIndexes({row(launch->task())}, true);
    EXPECT_FALSE(outline_->isItemExpanded(node(ship)));
    // Ship is collapsed here, so unlike the call on the open Launch this one takes effect and
    // reaches down to Announce.
    controller_->expandItemsAtIndexes({row(ship)}, true);
    EXPECT_TRUE(outline_->isItemExpanded(node(ship)));
    EXPECT_TRUE(outline_->isItemExpanded(node(announce)));
    EXPECT_EQ(rows(), treeRows());
}

TEST_F(OutlineSelectionTest, ExpansionSelectionAndScrollComeBackInANewOutline)
{
    step([&] {
        // The 80 actions make the content taller than the view, so that it can scroll to the
        // position wanted below.
        for (int i = 0; i < 80; ++i)
            action(QStringLiteral("Step %1").arg(i), home->task());
    });
    display();
    outline_->collapseItem(node(ship));
    tree_->setSelectedNodes(std::vector<BKTreeNode*>{node(taxes)});
    // Stops 7 pixels into Paint's row, so both the first visible item and a non-zero offset into
    // it have to be saved.
    outline_->scrollToPoint(QPoint(0, outline_->rectOfRow(row(paint)).top() + 7));
    // The scroll position is recorded a moment after the view stops moving.
    int recorded = 0;
    platform::ObservationToken watch = controller_->addObserver(VLIOutlineViewControllerScrollOffsetStateKey, 0,
                                                                [&](const platform::KeyValueChange&) { ++recorded; });
    // Runs the event loop until the delayed recording arrives, and gives up after 2000
    // milliseconds.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return recorded > 0; }, 2000));
    EXPECT_EQ(recorded, 1);
    const QVariantMap state = controller_->restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    const QStringList collapsed = state.value(VLMPerspectiveStateCollapsedNodesKey).toStringList();
    EXPECT_EQ(collapsed, QStringList{ship->persistentIdentifier()});
    // The position is saved as an item's identifier and the pixels scrolled into its row, not as a
    // distance from the top.
    EXPECT_EQ(state.value(DocumentWindowControllerRestorableStateFirstVisibleItemKey).toString(), paint->persistentIdentifier());
    EXPECT_EQ(state.value(DocumentWindowControllerRestorableStateFirstVisibleItemOffsetKey).toDouble(), 7.0);

    // A new window: its own tree, outline and controller.
    const std::string shown = rows();
    // The fixture is rebuilt in the middle of the test. The tasks are used again afterwards, but
    // their nodes are looked up afresh through node(), because the tree is a new one.
    TearDown();
    SetUp();
    // Ship starts out open in the new outline, so finding it closed below can only come from the
    // restored state.
    ASSERT_TRUE(outline_->isItemExpanded(node(ship)));
    controller_->restoreWindowState(state, VLMRestorableStateRequestReasonWindowState);
    EXPECT_FALSE(outline_->isItemExpanded(node(ship)));
    EXPECT_EQ(rows(), shown);
    EXPECT_EQ(tree_->selectedNodes(), nodes({node(taxes)}));
    EXPECT_EQ(outline_->selectedRowIndexes(), rowsOf({taxes}));
    // The 7 pixels are measured from where Paint's row lies now, after Ship has been collapsed and
    // the rows have moved.
    EXPECT_EQ(outline_->visibleRect().top(), outline_->rectOfRow(row(paint)).top() + 7);
    EXPECT_FALSE(controller_->isRestoringState());

    // The saved lists are sorted, so the same state always saves the same way.
    outline_->collapseItem(node(announce));
    const QStringList saved = controller_->restorableExpansionState().value(VLMPerspectiveStateCollapsedNodesKey).toStringList();
    QStringList sorted = saved;
    sorted.sort();
    // Announce counts although it has no row under the collapsed Ship. Two entries are also the
    // least for which the order means anything.
    EXPECT_EQ(saved.size(), 2);
    EXPECT_EQ(saved, sorted);
}

TEST_F(OutlineSelectionTest, RestoringAStateDoesNotRewriteTheRecordAsRowsExpand)
{
    QVariantMap state;
    state.insert(VLMPerspectiveStateCollapsedNodesKey, QStringList{launch->task()->persistentIdentifier()});
    // This identifier belongs to no object in the tree, as if its item had been deleted since the
    // state was saved.
    state.insert(VLMPerspectiveStateExpandedNodesKey, QStringList{QStringLiteral("gone")});
    int recordChanges = 0;
    platform::ObservationToken watch = controller_->addObserver(VLIOutlineViewControllerExpandedNodeIdentifiersBinding, 0,
                                                                [&](const platform::KeyValueChange&) { ++recordChanges; });
    controller_->restoreExpansionState(state);
    EXPECT_FALSE(outline_->isItemExpanded(node(launch->task())));
    EXPECT_EQ(controller_->expandedNodeIdentifiers(), QSet<QString>{QStringLiteral("gone")}) << "identifiers of rows gone stay";
    EXPECT_EQ(recordChanges, 1) << "the whole set, once; the rows expanded while restoring added nothing";
    // A search perspective keeps no expansion or scroll for the window's state, but its selection.
    struct SearchController : CountingOutlineController {
        // The override is the only difference from the ordinary controller, so what is missing
        // from the saved state follows from this answer.
        bool isForSearchPerspective() const override { return true; }
    } search;
    const QVariantMap saved = search.restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    EXPECT_FALSE(saved.contains(VLMPerspectiveStateExpandedNodesKey));
    EXPECT_TRUE(saved.contains(VLMPerspectiveStateSelectedPathsKey));
    // The reason for the request matters too: for undo and redo even a search perspective includes
    // its expansion.
    EXPECT_TRUE(search.restorableWindowState(VLMRestorableStateRequestReasonUndoRedo).contains(VLMPerspectiveStateExpandedNodesKey));
}

// Every row of a new outline opened at once by a record with collapsed rows
// nested in expanded ones (and an expanded row below a collapsed one): the
// rows, their levels and their places are a plain walk's, the record is the
// one restored, and the person's expansions afterwards are recorded again.
TEST_F(OutlineSelectionTest, ARecordOpensEveryRowAsAPlainWalkOfTheTreeShowsThem)
{
    VLMTask *outer = nullptr, *inner = nullptr, *deep = nullptr, *side = nullptr;
    // Builds Launch > Outer > Inner > Deep > Deepest, with Beside next to Deep, and Home > Side >
    // Under side.
    step([&] {
        outer = action(QStringLiteral("Outer"), launch->task());
        inner = action(QStringLiteral("Inner"), outer);
        deep = action(QStringLiteral("Deep"), inner);
        action(QStringLiteral("Deepest"), deep);
        action(QStringLiteral("Beside"), inner);
        side = action(QStringLiteral("Side"), home->task());
        action(QStringLiteral("Under side"), side);
        // Odd steps go under Outer and even ones under Side, 15 each, so there are many rows
        // beside open levels and inside a closed one.
        for (int i = 0; i < 30; ++i)
            action(QStringLiteral("Step %1").arg(i), i % 2 ? outer : side);
    });
    display();
    const QSet<QString> collapsed{inner->persistentIdentifier(), side->persistentIdentifier()};
    // Deep is expanded but lies below the collapsed Inner, so the record has to keep it without a
    // row to apply it to.
    const QSet<QString> expanded{deep->persistentIdentifier(), QStringLiteral("gone")};
    QVariantMap state;
    state.insert(VLMPerspectiveStateCollapsedNodesKey, QStringList(collapsed.begin(), collapsed.end()));
    state.insert(VLMPerspectiveStateExpandedNodesKey, QStringList(expanded.begin(), expanded.end()));

    // The rows a walk of the tree gives: every row's children follow it,
    // unless the record collapses it.
    auto walk = [&](const QSet<QString>& closed) {
        QStringList lines;
        // A std::function, because the lambda calls itself by name.
        std::function<void(BKTreeNode*, int)> visit = [&](BKTreeNode* parent, int level) {
            for (BKTreeNode* child : parent->childNodes()) {
                // Two spaces for each level, so a row at level 2 is indented by four. The text
                // must match the format of rows(), as the two are compared whole.
                lines << QString(level * 2, QLatin1Char(' ')) + treetest::rowName(child);
                if (!closed.contains(VLMPersistentIdentifierForNode(child)))
                    visit(child, level + 1);
            }
        };
        visit(tree_->rootNode(), 0);
        return lines.join(QLatin1Char('\n')).toStdString();
    };
    // Rows must lie one below the other from 0 with no gap or overlap: heights of 24, 24 and 30
    // would give tops at 0, 24 and 48. An assertion that fails here leaves only the lambda.
    auto expectPlacesFollowHeights = [&] {
        int y = 0;
        for (int row = 0; row < outline_->numberOfRows(); ++row) {
            const QRect rect = outline_->rectOfRow(row);
            ASSERT_EQ(rect.top(), y) << "row " << row;
            ASSERT_GT(rect.height(), 0) << "row " << row;
            y += rect.height();
        }
    };

    TearDown();
    SetUp();
    controller_->restoreExpansionState(state);
    display();
    EXPECT_EQ(rows(), walk(collapsed));
    EXPECT_EQ(rows(), treeRows());
    expectPlacesFollowHeights();
    EXPECT_FALSE(outline_->isItemExpanded(node(inner)));
    EXPECT_FALSE(outline_->isItemExpanded(node(side)));
    // A node without a row answers -1, although the record calls it expanded.
    EXPECT_EQ(outline_->rowForItem(node(deep)), -1) << "below a collapsed row";
    EXPECT_EQ(controller_->collapsedNodeIdentifiers(), collapsed);
    // Opening the rows must neither add those opened by default nor drop Deep and the unknown
    // identifier.
    EXPECT_EQ(controller_->expandedNodeIdentifiers(), expanded);

    // The person opens the collapsed row: it is recorded, and the expanded
    // row below it opens with it as the record says.
    outline_->expandItem(node(inner));
    display();
    EXPECT_TRUE(outline_->isItemExpanded(node(deep)));
    // Only Side is still closed in the expected walk, so Deepest and Beside have to show as well.
    EXPECT_EQ(rows(), walk({side->persistentIdentifier()}));
    expectPlacesFollowHeights();
    EXPECT_TRUE(controller_->expandedNodeIdentifiers().contains(inner->persistentIdentifier()));
    // Inner has left the collapsed set, which shows that recording works again after the restore.
    EXPECT_EQ(controller_->collapsedNodeIdentifiers(), QSet<QString>{side->persistentIdentifier()});
}

TEST_F(OutlineSelectionTest, NotesOpenByIdentifierAndAnnounceTheirAnimation)
{
    QStringList notices;
    platform::ObservationToken will = platform::NotificationCenter::defaultCenter().addObserver(
        ActionProxyTableCellViewNoteExpansionStateAnimationWillBeginNotification, nullptr,
        [&](const platform::Notification&) { notices << QStringLiteral("will"); });
    platform::ObservationToken done = platform::NotificationCenter::defaultCenter().addObserver(
        ActionProxyTableCellViewNoteExpansionStateAnimationCompletedNotification, nullptr,
        [&](const platform::Notification& n) {
            // The flag is formatted as a number: "done 1" for a note that opened, "done 0" for one
            // that closed.
            notices << QStringLiteral("done %1").arg(n.userInfo.value(ActionProxyTableCellViewNoteExpansionStateAnimationExpandedKey).toBool());
        });
    EXPECT_EQ(controller_->toggleNodeNote(node(taxes), false, false), VLINodeNoteDone);
    EXPECT_TRUE(controller_->isNodeNoteExpanded(node(taxes)));
    EXPECT_EQ(notices, QStringList({"will", "done 1"})) << "not animated: both at once";
    EXPECT_EQ(controller_->setNodeNoteExpandedAnimated(node(taxes), true, false), VLINodeNoteDone) << "already so";
    // Asking for the state the note already has succeeds without announcing an animation, so no
    // further pair is added.
    EXPECT_EQ(notices.size(), 2);
    EXPECT_EQ(controller_->toggleNodeNote(node(taxes), false, false), VLINodeNoteDone);
    EXPECT_FALSE(controller_->isNodeNoteExpanded(node(taxes)));
    EXPECT_FALSE(controller_->shouldExpandNodeNoteForNode(node(taxes)));
    controller_->setNodeNoteExpandedAnimated(node(taxes), true, false);
    // Two things are needed here: the note is marked as expanded and there is text to show. Review
    // below has only the first.
    EXPECT_TRUE(controller_->shouldExpandNodeNoteForNode(node(taxes))) << "Taxes has a note";
    controller_->setNodeNoteExpandedAnimated(node(review), true, false);
    EXPECT_FALSE(controller_->shouldExpandNodeNoteForNode(node(review))) << "Review has none to show";
    EXPECT_EQ(controller_->setNodeNoteExpandedAnimated(tree_->rootNode(), true, false), VLINodeNoteCannotExpand);
}

} // namespace
} // namespace velloc::test
