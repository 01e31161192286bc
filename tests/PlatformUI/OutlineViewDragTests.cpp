// The outline as a drag source (a press that moves the drag distance, the
// drag's data, image and operations, through a drag performer that stands in
// for the modal QDrag::exec) and as a drag destination (real drag events sent
// to the viewport: the proposed places, retargeting, refusal, the dragging
// info of drags of ours and of other programs, scrolling near the edges).

#include "OutlineTestTree.h"
#include "Platform/Error.h"
#include "PlatformUI/Dragging.h"
#include "PlatformUI/OutlineView.h"
#include "PlatformUI/Pasteboard.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace platform;
using namespace outlinetest;

namespace {

// Stored beside the plain text of each written item, so the tests can tell that the separate items
// came through: text() on the mime data gives the first name alone, while this type is read item
// by item.
const QString NameType = customPasteboardType(QStringLiteral(".test.item-name"));

// A tree that writes each row's name, records every drop question and
// answers with `operation` (optionally retargeting first).
class DragTree : public Tree {
public:
    using Tree::Tree;

    // False makes the writer return nullopt, which turns a press and move into a drag selection.
    bool writes = true;
    // Returned from validateDrop as it is. Generic maps to Qt::MoveAction, so a drop with the
    // default value ends as a move.
    unsigned operation = DragOperationGeneric;
    std::function<void(OutlineView*, Item*, int)> retarget;
    // A drop answered with false is still recorded, so a test can tell "asked and failed" (one
    // entry in `drops`) from "not asked" (none).
    bool acceptResult = true;

    // A childIndex of -1 means onto the item itself; from 0 up it is a place among its children.
    // {"A", 1} lies between A's first and second child, and {"", 3} is the end of a top level of
    // three.
    struct Proposal {
        QString item; // "" for the root
        int childIndex;
    };
    // Grows with each question of a drag, so tests look at back() for the last proposal and clear
    // it between drags.
    std::vector<Proposal> proposals;
    std::vector<Proposal> drops;
    // The mask, source and names are copied out during acceptDrop because the dragging info is
    // gone once the drop is over.
    unsigned sourceMaskAtDrop = 0;
    QObject* sourceAtDrop = nullptr;
    QStringList namesAtDrop;

    static QString nameOf(OutlineItem item) { return item ? static_cast<Item*>(item)->name : QString(); }

    // Counted before `writes` is looked at, so a call that gets nullopt counts too.
    int writerCalls = 0;

    std::optional<PasteboardItem> pasteboardWriterForItem(OutlineView*, OutlineItem item) override
    {
        ++writerCalls;
        if (!writes)
            return std::nullopt;
        PasteboardItem written;
        // The name goes in twice: untyped as the plain string other programs read, and under
        // NameType for reading back per item.
        written.setString(nameOf(item));
        written.setString(nameOf(item), NameType);
        return written;
    }
    unsigned validateDrop(OutlineView* view, DraggingInfo*, OutlineItem item, int childIndex) override
    {
        // Recorded before `retarget` runs, so `proposals` keeps what the outline proposed from the
        // point while `drops` shows the place after retargeting.
        proposals.push_back({nameOf(item), childIndex});
        if (retarget)
            retarget(view, static_cast<Item*>(item), childIndex);
        return operation;
    }
    bool acceptDrop(OutlineView*, DraggingInfo* info, OutlineItem item, int childIndex) override
    {
        drops.push_back({nameOf(item), childIndex});
        sourceMaskAtDrop = info->draggingSourceOperationMask();
        sourceAtDrop = info->draggingSource();
        namesAtDrop.clear();
        for (const PasteboardItem& written : info->draggingPasteboard()->pasteboardItems())
            namesAtDrop << written.stringForType(NameType);
        return acceptResult;
    }
};

// Shows a fully expanded outline over a DragTree. The tree is declared before the outline, so the
// outline is destroyed first, while its delegate and data source still exist.
struct Fixture {
    explicit Fixture(const QString& text, QSize size = {300, 480}) : tree(text)
    {
        // Without animations the rows stand at their final places at once, so points worked out
        // from rectOfRow hold for the events sent next.
        outline.setAnimationsEnabled(false);
        outline.resize(size);
        outline.setDelegate(&tree);
        outline.setDataSource(&tree);
        // A null item stands for the root, and true carries the expansion down to the nested
        // parents.
        outline.expandItem(nullptr, true);
        outline.show();
        // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&outline));
    }
    // The performer is static, shared by all outlines, and the tests' lambdas capture locals by
    // reference. Resetting it here keeps one test's lambda from being called in the next.
    ~Fixture() { OutlineView::setDragPerformer({}); }
    Item* item(const char* name) { return tree.find(QString::fromLatin1(name)); }
    int row(const char* name) { return outline.rowForItem(item(name)); }
    // A point in the viewport at `fraction` of a row's height.
    QPoint pointInRow(const char* name, double fraction)
    {
        // rectOfRow counts from the top of the content, events from the top of the viewport. A row
        // at 240 with the view scrolled to 100 gives 140.
        const QRect rect = outline.rectOfRow(row(name)).translated(0, -outline.visibleRect().top());
        // The offset is cut to whole pixels: in a row 24 high, 0.1, 0.5 and 0.9 give 2, 12 and 21.
        return {40, rect.top() + int(rect.height() * fraction)};
    }

    DragTree tree;
    OutlineView outline;
};

// The defaults are those of a drag that never dropped, so a caller who asked for no drop reads
// "not accepted" and IgnoreAction.
struct DropOutcome {
    bool enterAccepted = false;
    bool moveAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Enter, move and (unless told not to) drop at one point, as the platform's
// drag loop sends them.
DropOutcome dragOver(OutlineView& outline, const QMimeData* mime, QPoint point,
                     Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                     Qt::KeyboardModifiers modifiers = {}, bool drop = true)
{
    QWidget* viewport = outline.viewport();
    DropOutcome outcome;
    // sendEvent returns after the outline has handled the event, so the accepted flag can be read
    // on the following line without running the event loop.
    QDragEnterEvent enter(point, actions, mime, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(viewport, &enter);
    outcome.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(point, actions, mime, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(viewport, &move);
    outcome.moveAccepted = move.isAccepted();
    if (!drop) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(viewport, &leave);
        return outcome;
    }
    // Sent even when the move was refused. The refusal cases therefore test that the outline
    // itself turns the drop away, not that the sender held it back.
    QDropEvent dropEvent(QPointF(point), actions, mime, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(viewport, &dropEvent);
    outcome.dropAccepted = dropEvent.isAccepted();
    outcome.action = dropEvent.dropAction();
    return outcome;
}

// Presses on a row and moves `distance` pixels down with the button held.
void pressAndMove(OutlineView& outline, int row, int distance, Qt::KeyboardModifiers modifiers = {})
{
    // The press goes to the widget targetForRow names, in that widget's own coordinates, so the
    // start is mapped to the viewport before the distance is added.
    auto [target, pos] = targetForRow(outline, row);
    QTest::mousePress(target, Qt::LeftButton, modifiers, pos);
    const QPoint start = target->mapTo(outline.viewport(), pos);
    // The button stays down, so callers send the release themselves. A drag that starts here has
    // already run its performer when this returns, and callers check the results right after.
    QTest::mouseMove(outline.viewport(), start + QPoint(0, distance));
}

// Filled inside the performer, because the dragged rows, the start row and the active drag are
// reset as soon as the performer returns.
struct RecordedDrag {
    int count = 0;
    Qt::DropActions supported;
    QStringList names;
    QString plainText;
    bool hasImage = false;
    int imageHeight = 0;
    QPoint hotSpot;
    IndexSet draggedRows;
    // Neither a row nor -1, the outline's value for "no drag", so a field that was not filled
    // stands out.
    int startRow = -2;
    QObject* activeSource = nullptr;
    unsigned activeMask = 0;
};

} // namespace

TEST(OutlineViewDragSource, APressThatMovesTheDragDistanceDragsTheSelectedRowsWithTheirItems)
{
    Fixture f(QStringLiteral("n0 n1 n2 n3 n4"));
    f.outline.selectRowIndexes({1, 2, 3}, false);
    RecordedDrag recorded;
    OutlineView::setDragPerformer([&](QDrag* drag, Qt::DropActions supported, Qt::DropAction) {
        ++recorded.count;
        recorded.supported = supported;
        for (const PasteboardItem& item : pasteboardItemsFromMimeData(drag->mimeData()))
            recorded.names << item.stringForType(NameType);
        recorded.plainText = drag->mimeData()->text();
        recorded.hasImage = !drag->pixmap().isNull();
        // The device independent size leaves out the pixel ratio, so the height can be compared
        // with row rects on a scaled display too.
        recorded.imageHeight = qRound(drag->pixmap().deviceIndependentSize().height());
        recorded.hotSpot = drag->hotSpot();
        recorded.draggedRows = f.outline.draggedRowIndexes();
        recorded.startRow = f.outline.draggingStartRow();
        recorded.activeSource = activeDrag().source;
        recorded.activeMask = activeDrag().withinApplicationMask;
        // The drag ends as one that no destination took.
        return Qt::IgnoreAction;
    });

    // Below the drag distance nothing starts.
    pressAndMove(f.outline, 2, QApplication::startDragDistance() / 2);
    // The press on a selected row has not changed the selection yet. That waits for the release,
    // since the press may still become a drag of all three rows.
    EXPECT_EQ(recorded.count, 0);
    QTest::mouseRelease(f.outline.viewport(), Qt::LeftButton, {}, f.pointInRow("n2", 0.5));
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("n2")) << "a click on a row of a selection selects it alone";

    // The click above left n2 selected alone, so the three rows are selected again before the real
    // drag.
    f.outline.selectRowIndexes({1, 2, 3}, false);
    pressAndMove(f.outline, 2, QApplication::startDragDistance() + 2);
    ASSERT_EQ(recorded.count, 1);
    EXPECT_EQ(recorded.names, QStringList({"n1", "n2", "n3"})) << "one item per selected row, in row order";
    EXPECT_EQ(recorded.plainText, QStringLiteral("n1")) << "other programs read the first item";
    EXPECT_EQ(recorded.supported, Qt::CopyAction | Qt::LinkAction | Qt::MoveAction) << "mask 7 outside: no delete";
    // 55 is 1 + 2 + 4 + 16 + 32, in the order the message lists them.
    EXPECT_EQ(recorded.activeMask, 55u) << "within the application: copy, link, generic, move, delete";
    EXPECT_EQ(recorded.activeSource, &f.outline);
    EXPECT_EQ(recorded.draggedRows, (IndexSet{1, 2, 3}));
    EXPECT_EQ(recorded.startRow, 2);
    EXPECT_TRUE(recorded.hasImage);
    // With rows 24 high the image begins at row 1 and the press is on row 2, so the hot spot must
    // lie from 24 up to, but not including, 48.
    EXPECT_GE(recorded.hotSpot.y(), f.outline.rectOfRow(2).top() - f.outline.rectOfRow(1).top())
        << "the image stacks the rows from the first; the pointer is on the pressed one";
    EXPECT_LT(recorded.hotSpot.y(), f.outline.rectOfRow(3).top() - f.outline.rectOfRow(1).top());
    // The drag took the press: the selection stays whole and the drag is over.
    QTest::mouseRelease(f.outline.viewport(), Qt::LeftButton, {}, f.pointInRow("n2", 0.5));
    EXPECT_EQ(selectedNames(f.outline), QStringLiteral("n1 n2 n3"));
    EXPECT_TRUE(f.outline.draggedRowIndexes().empty());
    EXPECT_EQ(f.outline.draggingStartRow(), -1);
    EXPECT_EQ(activeDrag().source, nullptr);

    // Rows apart are stacked without the rows between them.
    f.outline.selectRowIndexes({1, 3}, false);
    // The performer appends names, so the old ones are cleared. `count` runs on, which is why 2 is
    // expected below.
    recorded.names.clear();
    pressAndMove(f.outline, 3, QApplication::startDragDistance() + 2);
    ASSERT_EQ(recorded.count, 2);
    EXPECT_EQ(recorded.names, QStringList({"n1", "n3"}));
    // With rows 24 high this is 48; an image spanning rows 1 to 3 would be 72.
    EXPECT_EQ(recorded.imageHeight, f.outline.rectOfRow(1).height() + f.outline.rectOfRow(3).height());
    EXPECT_GE(recorded.hotSpot.y(), f.outline.rectOfRow(1).height()) << "the pointer is on the pressed row, the second";
    QTest::mouseRelease(f.outline.viewport(), Qt::LeftButton, {}, f.pointInRow("n3", 0.5));
}

TEST(OutlineViewDragSource, AnUnselectedRowIsDraggedAloneAndRowsWithoutWritersDragSelectInstead)
{
    Fixture f(QStringLiteral("n0 n1 n2 n3 n4"));
    QStringList dragged;
    OutlineView::setDragPerformer([&](QDrag* drag, Qt::DropActions, Qt::DropAction) {
        for (const PasteboardItem& item : pasteboardItemsFromMimeData(drag->mimeData()))
            dragged << item.stringForType(NameType);
        return Qt::IgnoreAction;
    });
    // The pressed row 3 lies outside this selection, so n0 and n1 must not come along.
    f.outline.selectRowIndexes({0, 1}, false);
    pressAndMove(f.outline, 3, QApplication::startDragDistance() + 2);
    EXPECT_EQ(dragged, QStringList({"n3"}));
    QTest::mouseRelease(f.outline.viewport(), Qt::LeftButton, {}, f.pointInRow("n3", 0.5));

    // Shift extends the selection by dragging; so does a data source that writes nothing.
    for (bool shift : {true, false}) {
        SCOPED_TRACE(shift ? "shift" : "no writer");
        dragged.clear();
        // With Shift the data source would write if asked, so a count of 0 shows that the modifier
        // alone rules out the drag.
        f.tree.writes = shift;
        f.tree.writerCalls = 0;
        // The pressed row is also the selected one, so both ways of extending start from row 1 and
        // end with the same three rows.
        f.outline.selectRowIndexes({1}, false);
        auto [target, pos] = targetForRow(f.outline, 1);
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::mousePress(target, Qt::LeftButton, modifiers, pos);
        const QPoint start = target->mapTo(f.outline.viewport(), pos);
        QTest::mouseMove(f.outline.viewport(), QPoint(start.x(), f.pointInRow("n2", 0.5).y()));
        // A second move in the same press: the count stays at 1 without a writer, so the first
        // refusal holds until the release.
        QTest::mouseMove(f.outline.viewport(), QPoint(start.x(), f.pointInRow("n3", 0.5).y()));
        EXPECT_EQ(f.tree.writerCalls, shift ? 0 : 1) << "asked once per press, never with Shift";
        QTest::mouseRelease(f.outline.viewport(), Qt::LeftButton, modifiers, QPoint(start.x(), f.pointInRow("n3", 0.5).y()));
        EXPECT_TRUE(dragged.isEmpty());
        EXPECT_EQ(selectedNames(f.outline), QStringLiteral("n1 n2 n3"));
    }
}

TEST(OutlineViewDragging, OperationBitsMapToQtActionsAndModifiersNarrowTheMask)
{
    // Not shown and given no data source: the masks and conversions below need neither.
    OutlineView outline;
    EXPECT_EQ(outline.draggingSourceOperationMaskForContext(OutlineView::DraggingContext::WithinApplication), 55u);
    EXPECT_EQ(outline.draggingSourceOperationMaskForContext(OutlineView::DraggingContext::OutsideApplication), 7u);

    struct Case {
        Qt::DropActions actions;
        unsigned mask;
    };
    // Checked in both directions. Qt's move stands for two bits, generic (4) and move (16), hence
    // 20; copy and move make 21, and link adds 2 for 23.
    for (const Case& c : {Case{Qt::IgnoreAction, 0u}, Case{Qt::CopyAction, 1u}, Case{Qt::LinkAction, 2u},
                          Case{Qt::MoveAction, 20u}, Case{Qt::CopyAction | Qt::MoveAction, 21u},
                          Case{Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, 23u}}) {
        EXPECT_EQ(dragOperationMaskFromDropActions(c.actions), c.mask);
        EXPECT_EQ(dropActionsFromDragOperationMask(c.mask), c.actions);
    }
    // This direction loses the delete bit (32): 55 becomes three Qt actions, and those convert
    // back to 23, not 55.
    EXPECT_EQ(dropActionsFromDragOperationMask(55), Qt::CopyAction | Qt::LinkAction | Qt::MoveAction)
        << "delete has no Qt action";
    EXPECT_EQ(dropActionFromDragOperation(DragOperationGeneric), Qt::MoveAction);
    EXPECT_EQ(dropActionFromDragOperation(DragOperationMove), Qt::MoveAction);
    EXPECT_EQ(dropActionFromDragOperation(DragOperationNone), Qt::IgnoreAction);

    struct ModifierCase {
        Qt::KeyboardModifiers modifiers;
        unsigned expected;
    };
    // The modifiers intersect with the mask: Ctrl keeps 55 & 1, Shift 55 & 20, both together 55 &
    // 2.
    for (const ModifierCase& c : {ModifierCase{Qt::NoModifier, 55u}, ModifierCase{Qt::ControlModifier, 1u},
                                  ModifierCase{Qt::ShiftModifier, 20u},
                                  ModifierCase{Qt::ControlModifier | Qt::ShiftModifier, 2u}})
        EXPECT_EQ(dragOperationMaskForModifiers(55, c.modifiers), c.expected) << int(c.modifiers);
    // 4 & 1 is 0. There is no falling back to an operation the source does offer.
    EXPECT_EQ(dragOperationMaskForModifiers(DragOperationGeneric, Qt::ControlModifier), 0u)
        << "a copy the source does not offer is no operation";
}

TEST(OutlineViewDropDestination, ThePointProposesAboveOntoOrBelowARowAndTheEndOfTheTopLevel)
{
    // After C is collapsed the rows are A, a1, a2, B, C; c1 has no row.
    Fixture f(QStringLiteral("A(a1 a2) B C(c1)"));
    f.outline.collapseItem(f.item("C"));
    QMimeData mime;
    mime.setText(QStringLiteral("from elsewhere"));
    struct Case {
        const char* row;
        double fraction;
        QString item;
        int childIndex;
    };
    // The fractions 0.1 and 0.9 fall in the bands at a row's edges, 0.5 in its middle. One place
    // can be reached from two rows: below a1 and above a2 are both A, 1.
    const Case cases[] = {
        {"A", 0.1, QString(), 0},       // above the first row
        {"A", 0.5, "A", -1},            // onto a parent
        {"A", 0.9, "A", 0},             // below an expanded parent: its first child
        {"a1", 0.9, "A", 1},            // below a child
        {"a2", 0.1, "A", 1},            // above a child
        {"B", 0.5, "B", -1},            // onto a leaf
        {"B", 0.9, QString(), 2},       // below a leaf at the top
        {"C", 0.9, QString(), 3},       // below a collapsed parent: after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.row << " at " << c.fraction);
        f.tree.proposals.clear();
        f.tree.drops.clear();
        const DropOutcome outcome = dragOver(f.outline, &mime, f.pointInRow(c.row, c.fraction));
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(f.tree.proposals.empty());
        EXPECT_EQ(f.tree.proposals.back().item, c.item);
        EXPECT_EQ(f.tree.proposals.back().childIndex, c.childIndex);
        ASSERT_EQ(f.tree.drops.size(), 1u);
        EXPECT_EQ(f.tree.drops[0].item, c.item);
        EXPECT_EQ(f.tree.drops[0].childIndex, c.childIndex);
        EXPECT_TRUE(outcome.dropAccepted);
        EXPECT_EQ(outcome.action, Qt::MoveAction);
    }
    // Below every row: the end of the top level.
    f.tree.proposals.clear();
    // Five rows fill only the upper part of a view 480 high, so a point 30 pixels above its bottom
    // is clear of them.
    dragOver(f.outline, &mime, QPoint(40, f.outline.viewport()->height() - 30));
    ASSERT_FALSE(f.tree.proposals.empty());
    EXPECT_EQ(f.tree.proposals.back().item, QString());
    EXPECT_EQ(f.tree.proposals.back().childIndex, 3);
    EXPECT_EQ(f.outline.currentDraggingInfo(), nullptr) << "the drag is over once dropped";
}

TEST(OutlineViewDropDestination, TheDataSourceRetargetsOrRefusesAndOnlyOfferedOperationsAreTaken)
{
    Fixture f(QStringLiteral("A(a1 a2) B"));
    QMimeData mime;
    mime.setText(QStringLiteral("text"));

    // Retargeted: the drop goes where the data source said.
    f.tree.retarget = [](OutlineView* view, Item*, int) { view->setDropItem(nullptr, 1); };
    // The pointer is on a1, but the drop must arrive at root index 1, between A and B.
    DropOutcome outcome = dragOver(f.outline, &mime, f.pointInRow("a1", 0.5));
    ASSERT_EQ(f.tree.drops.size(), 1u);
    EXPECT_EQ(f.tree.drops[0].item, QString());
    EXPECT_EQ(f.tree.drops[0].childIndex, 1);
    // Null also stands for the root, so this alone would not show that the place was cleared; the
    // -1 below does.
    EXPECT_EQ(f.outline.dropItem(), nullptr);
    EXPECT_EQ(f.outline.dropChildIndex(), -1) << "cleared when the drag ends";
    f.tree.retarget = nullptr;

    // Refused: the moves are not accepted and nothing is dropped.
    f.tree.drops.clear();
    f.tree.operation = DragOperationNone;
    outcome = dragOver(f.outline, &mime, f.pointInRow("B", 0.5));
    EXPECT_TRUE(outcome.enterAccepted) << "the enter is taken so that later moves are seen";
    EXPECT_FALSE(outcome.moveAccepted);
    EXPECT_FALSE(outcome.dropAccepted);
    EXPECT_TRUE(f.tree.drops.empty());

    // An operation the source does not offer: a copy asked of a drag that only moves.
    f.tree.operation = DragOperationCopy;
    // The data source answers copy (1) while the source's mask is 20. They share no bit, so
    // acceptDrop is not reached.
    outcome = dragOver(f.outline, &mime, f.pointInRow("B", 0.5), Qt::MoveAction);
    EXPECT_FALSE(outcome.dropAccepted);
    EXPECT_TRUE(f.tree.drops.empty());

    // Offered, but the data source fails to take it: not accepted.
    f.tree.acceptResult = false;
    outcome = dragOver(f.outline, &mime, f.pointInRow("B", 0.5), Qt::CopyAction);
    // The entry shows that acceptDrop was called this time; its false then turns the action into
    // IgnoreAction.
    EXPECT_EQ(f.tree.drops.size(), 1u);
    EXPECT_FALSE(outcome.dropAccepted);
    EXPECT_EQ(outcome.action, Qt::IgnoreAction);

    f.tree.acceptResult = true;
    outcome = dragOver(f.outline, &mime, f.pointInRow("B", 0.5), Qt::CopyAction);
    EXPECT_TRUE(outcome.dropAccepted);
    EXPECT_EQ(outcome.action, Qt::CopyAction);
}

TEST(OutlineViewDropDestination, ADragOfOursIsKnownByItsSourceAndOneFromElsewhereIsNot)
{
    Fixture source(QStringLiteral("s0 s1 s2"));
    Fixture destination(QStringLiteral("A B"));
    source.outline.selectRowIndexes({0, 2}, false);
    DropOutcome outcome;
    OutlineView::setDragPerformer([&](QDrag* drag, Qt::DropActions supported, Qt::DropAction) {
        // The destination's events are sent from inside the source's performer, while the active
        // drag is still set. That is how the destination finds the source.
        outcome = dragOver(destination.outline, drag->mimeData(), destination.pointInRow("B", 0.5), supported);
        // Hands the result back to the source outline, as QDrag::exec does at the end of a real
        // drag.
        return outcome.dropAccepted ? outcome.action : Qt::IgnoreAction;
    });
    pressAndMove(source.outline, 2, QApplication::startDragDistance() + 2);
    ASSERT_EQ(destination.tree.drops.size(), 1u);
    EXPECT_EQ(destination.tree.sourceAtDrop, &source.outline);
    // Built from the Qt actions the mask would be 23; 55 can come only from the source's own
    // answer.
    EXPECT_EQ(destination.tree.sourceMaskAtDrop, 55u) << "the within-application mask, not the Qt actions";
    EXPECT_EQ(destination.tree.namesAtDrop, QStringList({"s0", "s2"}));
    EXPECT_TRUE(outcome.dropAccepted);
    QTest::mouseRelease(source.outline.viewport(), Qt::LeftButton, {}, source.pointInRow("s2", 0.5));

    // The same items written by someone else, claiming to be ours: only its
    // Qt actions count and it has no source.
    QList<PasteboardItem> items;
    PasteboardItem item;
    item.setString(QStringLiteral("x"), NameType);
    items << item;
    // Held here because no QDrag is involved that would take ownership of the mime data.
    std::unique_ptr<QMimeData> foreign(mimeDataForPasteboardItems(items));
    destination.tree.drops.clear();
    dragOver(destination.outline, foreign.get(), destination.pointInRow("A", 0.5), Qt::CopyAction | Qt::MoveAction);
    ASSERT_EQ(destination.tree.drops.size(), 1u);
    EXPECT_EQ(destination.tree.sourceAtDrop, nullptr);
    // Copy is 1 and Qt's move 20.
    EXPECT_EQ(destination.tree.sourceMaskAtDrop, 21u);
    EXPECT_EQ(destination.tree.namesAtDrop, QStringList({"x"}));

    // Ctrl copies.
    destination.tree.drops.clear();
    // Ctrl narrows 21 to 1, so the default generic answer (4) would no longer be offered and the
    // drop would be refused.
    destination.tree.operation = DragOperationCopy;
    outcome = dragOver(destination.outline, foreign.get(), destination.pointInRow("A", 0.5),
                       Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier);
    EXPECT_EQ(destination.tree.sourceMaskAtDrop, 1u);
    EXPECT_EQ(outcome.action, Qt::CopyAction);
}

TEST(OutlineViewDropDestination, DamagedItemDataIsReadAsItsPlainFormatsOnly)
{
    QMimeData mime;
    mime.setText(QStringLiteral("plain words"));
    QByteArray damaged;
    {
        // The stream lives in its own block, so it is finished with the byte array before the
        // bytes are used.
        QDataStream out(&damaged, QIODevice::WriteOnly);
        // A count comes first, then one map of type to bytes per item. The count says 2, so
        // reading runs out of data at the second map.
        out << qint32(2) << QMap<QString, QByteArray>{{NameType, "one"}}; // the second item is missing
    }
    // The format name has to be the one the pasteboard code reads. With another name the plain
    // text would come back too, and the damaged data would not be tested at all.
    mime.setData(QStringLiteral("application/x-%1.pasteboard-items").arg(ReverseDomainPrefix), damaged);
    QList<PasteboardItem> items = pasteboardItemsFromMimeData(&mime);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].stringForType(PasteboardTypeString), QStringLiteral("plain words"));
    // The first item was complete, yet it is dropped with the rest: the item data counts as a
    // whole or not at all.
    EXPECT_TRUE(items[0].dataForType(NameType).isEmpty());

    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        // The count is positive and fits a qint32, but no item follows. A reader that made room
        // for the count before reading would ask for a huge amount of memory.
        out << qint32(2000000000);
    }
    mime.setData(QStringLiteral("application/x-%1.pasteboard-items").arg(ReverseDomainPrefix), huge);
    items = pasteboardItemsFromMimeData(&mime);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].stringForType(PasteboardTypeString), QStringLiteral("plain words"));
}

TEST(OutlineViewDropDestination, ADragNearAnEdgeScrollsAndTheOutlinesOwnHighlightShowsThePlace)
{
    QStringList names;
    // Sixty rows are far taller than the 240 pixel view, which leaves room to scroll both ways.
    for (int i = 0; i < 60; ++i)
        names << QStringLiteral("n%1").arg(i);
    Fixture f(names.join(QLatin1Char(' ')), {300, 240});
    QMimeData mime;
    mime.setText(QStringLiteral("t"));
    QScrollBar* bar = f.outline.verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    QWidget* viewport = f.outline.viewport();
    const QPoint nearBottom(40, viewport->height() - 4);
    QDragEnterEvent enter(nearBottom, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(nearBottom, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    // The first step is taken while the move is handled, before any event loop runs.
    EXPECT_GT(bar->value(), 0);
    const int afterFirstStep = bar->value();
    // No drag events are sent during the wait, so further scrolling must come from the outline's
    // own timer.
    QTest::qWait(120);
    EXPECT_GT(bar->value(), afterFirstStep) << "goes on while the drag stays near the edge";

    // In the middle it stops; the highlight frames the row under the pointer.
    const QPoint middle(40, viewport->height() / 2);
    QDragMoveEvent still(middle, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &still);
    const int stopped = bar->value();
    QTest::qWait(120);
    EXPECT_EQ(bar->value(), stopped);
    QWidget* highlight = nullptr;
    // The highlight is a direct child of the viewport and is looked up by its object name.
    for (QWidget* child : viewport->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->objectName() == QLatin1String("OutlineViewDropHighlight"))
            highlight = child;
    ASSERT_NE(highlight, nullptr);
    EXPECT_TRUE(highlight->isVisible());
    // The scroll value turns a viewport point into a content point, and the next line takes it off
    // again. Scrolled by 48, y 120 is content 168, row 7 when rows are 24 high, whose rect goes
    // back to 120.
    const int row = f.outline.rowAtPoint(middle + QPoint(0, bar->value()));
    EXPECT_EQ(highlight->geometry(), f.outline.rectOfRow(row).translated(0, -bar->value()));

    // Near the top it scrolls back; leaving hides the highlight.
    QDragMoveEvent top(QPoint(40, 2), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &top);
    EXPECT_LT(bar->value(), stopped);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(highlight->isVisible());
    const int left = bar->value();
    // A timer still running after the leave would move the bar during this wait.
    QTest::qWait(120);
    EXPECT_EQ(bar->value(), left);

    // With the feedback style None the outline draws nothing of its own.
    f.outline.setDraggingDestinationFeedbackStyle(OutlineView::DraggingDestinationFeedbackStyle::None);
    // The leave ended the last drag, so a new one has to enter before it can move.
    QDragEnterEvent again(middle, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &again);
    QDragMoveEvent moveAgain(middle, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &moveAgain);
    // The style changes only what is drawn: the place is still proposed and accepted.
    EXPECT_TRUE(moveAgain.isAccepted());
    EXPECT_FALSE(highlight->isVisible());
    // Ends the drag while `mime` still exists; as a later local it is destroyed before the
    // outline.
    QDragLeaveEvent leaveAgain;
    QCoreApplication::sendEvent(viewport, &leaveAgain);
}
