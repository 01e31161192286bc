// Drops into an outline: where a drag position points (above or below a
// row, into the first place of an expanded row, at the level the dragged
// image's left edge picks), which operation a drop performs (rows of this
// database move, rows of another database and text of another program are
// copied, rows never go into themselves), and the drops themselves through
// real drag events: one undo step each, a failed move undone and shown.

#include "OutlinePasteboardTestSupport.h"

#include "App/Controller.h"
#include "App/ContentTableView/VLIOutlineDropIndicatorView.h"
#include "App/ContentTableView/VLIPasteboardSupport.h"
#include "App/ContentTableView/VLITableRowView.h"
#include "BKDataTypes/BKErrors.h"
#include "BKDataTypes/BKPasteboard.h"
#include "BKDataTypes/BKTreeNodeInsertionLocation.h"
#include "Platform/UndoManager.h"

namespace velloc::test {
namespace {

// The database is a base class, so tests name its objects (launch, paint, ship) directly, and it
// is built before the pane and destroyed after it.
class OutlineDropTest : public ::testing::Test, public treetest::Database {
protected:
    void SetUp() override
    {
        pane = std::make_unique<PasteboardPane>(*this);
        // The tests compare undo counts with fixed numbers such as 1, so anything recorded while
        // the database and the pane were set up has to be gone before the test body starts.
        undo.removeAllActions();
    }
    void TearDown() override
    {
        // The pane goes first, while the database it shows still exists: the database is a base of
        // the fixture and is destroyed only after TearDown. The run loop then gets a turn with the
        // pane already gone.
        pane.reset();
        platform::RunLoop::runFor(0);
    }
    // Row numbers belong to one pane, so the pane is a parameter: a drag that starts in a second
    // window needs the rows as that window numbers them.
    platform::IndexSet rowsOf(PasteboardPane& p, std::initializer_list<TDOObject*> objects)
    {
        platform::IndexSet rows;
        for (TDOObject* object : objects)
            rows.insert(p.row(object));
        return rows;
    }
    // A viewport point `fraction` down the row whose dragged image's left
    // edge (`pressOffset` left of the pointer) lies halfway into the
    // children of the rows at `parentLevel`.
    static QPoint dropPoint(PasteboardPane& p, int row, double fraction, int parentLevel, int pressOffset)
    {
        // Walks up from the row to the nearest row at `parentLevel`, starting with the row itself.
        // For Review and level 0 it passes Draft and stops at the Launch row. If no row matches,
        // it ends at row 0 without a complaint, so callers must ask for a level that exists above
        // the row.
        int levelRow = row;
        while (levelRow > 0 && p.outline->levelForRow(levelRow) != parentLevel)
            --levelRow;
        const double spacing = p.controller->dropIndentForParentRow(levelRow);
        // Half a step past the boundary keeps the point clear of rounding. With an indentation of
        // 20, a spacing of 16 and a press offset of 5, x is 20 + 16 + 8 + 5 = 49, which puts the
        // image's left edge at 44, between 36 and 52.
        const int x = int(p.outline->indentationForRow(levelRow) + spacing + spacing / 2) + pressOffset;
        // Height comes from the row under the pointer, while x was derived from the row at the
        // wanted level; the two are often different rows.
        return p.pointInRow(row, fraction, x);
    }
    // The left of a drag's image lies this far left of the pointer when the
    // drag started at x 5 of a row.
    static constexpr int kPressOffset = 5;

    // Held by pointer so that a test can put a pane with another tree in its place and TearDown
    // can destroy it early.
    std::unique_ptr<PasteboardPane> pane;
};

// Where a drag over a row points, for a drag of nothing from this program.
struct LocationCase {
    // Goes into the failure trace, so it is worded as the rule the case checks.
    const char* name;
    // A function instead of an object, because the table is written without a database at hand:
    // the loop calls it with the fixture. The lambdas must capture nothing to convert to this
    // pointer type.
    TDOObject* (*row)(treetest::Database&); // the row under the pointer
    double fraction;                         // how far down the row
    int imageLevel;                          // the level of the rows the image's left edge is just inside of (-1: far left)
    TDOObject* (*parent)(treetest::Database&); // none: the root
    // The place among the parent's children as they are before the drop: above Review is 1 and
    // below it is 2, since Draft is 0 and Review is 1.
    qsizetype index;
};

// The parent of several cases, written once; it hands out the project's task, which is the object
// the outline has a node for.
TDOObject* launchTask(treetest::Database& d) { return d.launch->task(); }

// Asks the controller directly, with the pointer and the image's left edge given separately, so
// each case can vary one of them without real drag events.
TEST_F(OutlineDropTest, ADragPositionPointsAboveOrBelowARowAtTheLevelTheImagePicks)
{
    // The three cases on Post share one pointer position, and the image edge alone decides between
    // them: level 0 gives Launch at 3 (after Draft, Review and Ship), level 2 gives Announce at 2,
    // and far left gives the root at 1, right after Launch.
    const std::vector<LocationCase> cases{
        {"the upper half of a row: before it", [](treetest::Database& d) -> TDOObject* { return d.review; }, 0.25, 0,
         launchTask, 1},
        {"the lower half of a row: after it", [](treetest::Database& d) -> TDOObject* { return d.review; }, 0.75, 0,
         launchTask, 2},
        {"between a project and its first child: the project's first place",
         [](treetest::Database& d) -> TDOObject* { return d.launch->task(); }, 0.75, 0, launchTask, 0},
        {"below a project's last child, the image left of the child: still in the project",
         [](treetest::Database& d) -> TDOObject* { return d.post; }, 0.75, 0, launchTask, 3},
        {"below the last child, the image at the child's parent's level: after the child in its group",
         [](treetest::Database& d) -> TDOObject* { return d.post; }, 0.75, 2, [](treetest::Database& d) -> TDOObject* { return d.announce; }, 2},
        {"below a project's last child, the image far left: after the project at the top",
         [](treetest::Database& d) -> TDOObject* { return d.post; }, 0.75, -1, nullptr, 1},
        {"the image right of a row: its child", [](treetest::Database& d) -> TDOObject* { return d.paint; }, 0.75, 2,
         [](treetest::Database& d) -> TDOObject* { return d.paint; }, 0},
    };
    BKMemoryPasteboard pasteboard;
    BKSimpleDraggingInfo info(nullptr, BKDragOperationCopy, &pasteboard);
    VLIOutlineView& view = *pane->outline;
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = pane->row(c.row(*this));
        ASSERT_GE(row, 0);
        const QRect rect = view.rectOfRow(row);
        // The pointer's x stays at 200 in every case, so a change of level can come only from the
        // image's x. The fraction picks the half of the row: 0.25 is above the middle, 0.75 below
        // it.
        const QPointF mouse(200, rect.top() + rect.height() * c.fraction);
        // The indentation of the row at the wanted level above the pointer.
        double imageX = -1000;
        // Level -1 skips this and keeps -1000, which is left of every row's indentation.
        if (c.imageLevel >= 0) {
            int levelRow = row;
            while (levelRow >= 0 && view.levelForRow(levelRow) != c.imageLevel)
                --levelRow;
            // Unlike dropPoint, a missing level stops the test here, because row -1 has no
            // indentation to measure.
            ASSERT_GE(levelRow, 0);
            // One past the boundary, the smallest step that counts as inside the children of that
            // row.
            imageX = view.indentationForRow(levelRow) + pane->controller->dropIndentForParentRow(levelRow) + 1;
        }
        const BKTreeNodeInsertionLocation location = pane->controller->dragLocationForRequestedRow(row, &info, mouse, imageX);
        ASSERT_FALSE(BKTreeNodeInsertionLocationIsNone(location));
        // Nodes are compared by address, which works because both sides come from the same pane's
        // tree. A case without a parent function means the root node, which has no model object to
        // look up.
        BKTreeNode* expectedParent = c.parent ? pane->node(c.parent(*this)) : pane->tree->rootNode();
        EXPECT_EQ(location.parentNode(), expectedParent) << treetest::rowName(location.parentNode()).toStdString();
        EXPECT_EQ(location.childIndex(), c.index);
    }
}

// Covers the positions that have no ordinary row to lean on: outside the rows, on a row whose
// children are hidden, and in an outline with no rows.
TEST_F(OutlineDropTest, EdgesOfTheOutlinePointAtTheEndsAndACollapsedTargetAtItsEnd)
{
    BKMemoryPasteboard pasteboard;
    BKSimpleDraggingInfo info(nullptr, BKDragOperationCopy, &pasteboard);
    VLIOutlineViewController& controller = *pane->controller;
    const int last = pane->outline->numberOfRows() - 1;
    const QRect lastRect = pane->outline->rectOfRow(last);
    // Above the first row and below the last: the first and last rows.
    EXPECT_EQ(controller.dropRowFromDropPoint(QPointF(10, -5)), 0);
    EXPECT_EQ(controller.dropRowFromDropPoint(QPointF(10, lastRect.bottom() + 40)), last);
    EXPECT_EQ(controller.dropRowFromDropPoint(QPointF(10, pane->outline->rectOfRow(3).center().y())), 3);

    // A collapsed row the image points into takes the drop at its end.
    pane->controller->setNodeExpanded(pane->node(ship), false);
    // The outline has to show the collapsed state before rows are measured; the row number and
    // rectangle below are taken after this for that reason.
    pane->display();
    const int shipRow = pane->row(ship);
    const QRect shipRect = pane->outline->rectOfRow(shipRow);
    const double into = pane->outline->indentationForRow(shipRow) + controller.dropIndentForParentRow(shipRow) + 1;
    const BKTreeNodeInsertionLocation location
        = controller.dragLocationForRequestedRow(shipRow, &info, QPointF(200, shipRect.top() + shipRect.height() * 0.75), into);
    EXPECT_EQ(location.parentNode(), pane->node(ship));
    // Ship holds Build and Announce, so its end is index 2. The same lower half of an expanded row
    // means the first place, 0, as the Launch case above shows.
    EXPECT_EQ(location.childIndex(), 2);

    // An outline without rows: the top, first place.
    pane->tree->setSourceObjects({});
    pane->display();
    ASSERT_EQ(pane->outline->numberOfRows(), 0);
    // With no rows there is nothing to clamp to, so the answer is -1; the next call takes that
    // same -1 as its requested row and must still yield a usable location.
    EXPECT_EQ(controller.dropRowFromDropPoint(QPointF(10, 10)), -1);
    const BKTreeNodeInsertionLocation empty = controller.dragLocationForRequestedRow(-1, &info, QPointF(10, 10), 10);
    EXPECT_EQ(empty.parentNode(), pane->tree->rootNode());
    EXPECT_EQ(empty.childIndex(), 0);
}

// The rule is a static function that receives the allowed operations, the location and a test for
// "same database", so every combination can be checked without a second database or a drag.
TEST_F(OutlineDropTest, TheOperationRuleMovesWithinADatabaseCopiesFromAnotherAndLinksOntoARow)
{
    BKMemoryPasteboard pasteboard;
    QObject source;
    // A non-null source marks a drag that began in this program; the foreign drag below has none.
    BKSimpleDraggingInfo drag(&source, BKDragOperationMaskInsideApplication, &pasteboard);
    BKSimpleDraggingInfo foreign(nullptr, BKDragOperationCopy | BKDragOperationGeneric, &pasteboard);
    const BKTreeNodeInsertionLocation between = BKTreeNodeInsertionLocationMakeAtIndex(pane->node(launch->task()), 1);
    // A location on a parent carries no child index, and that is what separates dropping onto a
    // row from dropping between rows.
    const BKTreeNodeInsertionLocation onto = BKTreeNodeInsertionLocationMakeOnParent(pane->node(draft));
    const auto same = [](const BKDraggingInfo*) { return true; };
    const auto other = [](const BKDraggingInfo*) { return false; };
    const unsigned copyMove = BKDragOperationCopy | BKDragOperationGeneric | BKDragOperationMove;
    EXPECT_EQ(Controller::draggingOperationToPerform(&drag, copyMove, between, same), unsigned(BKDragOperationMove));
    EXPECT_EQ(Controller::draggingOperationToPerform(&drag, copyMove, between, other), unsigned(BKDragOperationCopy));
    // With neither copy nor move allowed, a link is still performed between rows.
    EXPECT_EQ(Controller::draggingOperationToPerform(&drag, BKDragOperationLink, between, other), unsigned(BKDragOperationLink));
    // On a row the link wins even though moving is allowed and the database is the same.
    EXPECT_EQ(Controller::draggingOperationToPerform(&drag, copyMove | BKDragOperationLink, onto, same),
              unsigned(BKDragOperationLink));
    // Generic alone is not enough for a foreign drag: the result is none here because the allowed
    // mask, the second argument, lacks copy, although the drag's own mask has it.
    EXPECT_EQ(Controller::draggingOperationToPerform(&foreign, BKDragOperationGeneric, between, other),
              unsigned(BKDragOperationNone));
    EXPECT_EQ(Controller::draggingOperationToPerform(&foreign, BKDragOperationGeneric, between, same),
              unsigned(BKDragOperationNone))
        << "without a source nothing is of this database";
    // An empty test function counts as "not the same database", so the rows are copied and the
    // move that was also allowed is not chosen.
    EXPECT_EQ(Controller::draggingOperationToPerform(&drag, copyMove, between, {}), unsigned(BKDragOperationCopy));
}

TEST_F(OutlineDropTest, DraggingARowWithinTheOutlineMovesItAsOneUndoStep)
{
    pane->select({paint});
    // The upper quarter of Review with the image just inside Launch means index 1 of Launch,
    // between Draft and Review.
    const QPoint above = dropPoint(*pane, pane->row(review), 0.25, 0, kPressOffset);
    EXPECT_EQ(dragRowsAndDrop(*pane, rowsOf(*pane, {paint}), pane->row(paint), *pane, above), Qt::MoveAction);
    settle();
    EXPECT_EQ(childNames(launch->task()).mid(0, 3),
              (QStringList{QStringLiteral("Draft"), QStringLiteral("Paint"), QStringLiteral("Review")}));
    EXPECT_EQ(paint->parent(), launch->task()) << "the same object, moved";
    EXPECT_EQ(undo.undoCount(), 1);
    undo.undo();
    settle();
    EXPECT_EQ(paint->parent(), home->task());
}

// Both drags end above Review in the same pane; only the origin of the rows differs, and with it
// the action that comes back.
TEST_F(OutlineDropTest, RowsOfAnotherWindowOnTheSameDatabaseMoveAndThoseOfAnotherDatabaseAreCopied)
{
    PasteboardPane second(*this);
    second.select({paint});
    EXPECT_EQ(dragRowsAndDrop(second, rowsOf(second, {paint}), second.row(paint), *pane,
                              dropPoint(*pane, pane->row(review), 0.25, 0, kPressOffset)),
              Qt::MoveAction);
    settle();
    EXPECT_EQ(paint->parent(), launch->task());

    treetest::Database otherDatabase;
    // Declared after its database so that it is destroyed before it, the same order TearDown keeps
    // for the fixture's own pane.
    PasteboardPane other(otherDatabase);
    other.select({otherDatabase.groceries});
    // The point is worked out anew because the first drop pushed Review down a row. Above Review
    // now means index 2, so Groceries lands after Paint.
    EXPECT_EQ(dragRowsAndDrop(other, rowsOf(other, {otherDatabase.groceries}), other.row(otherDatabase.groceries), *pane,
                              dropPoint(*pane, pane->row(review), 0.25, 0, kPressOffset)),
              Qt::CopyAction);
    settle();
    EXPECT_EQ(otherDatabase.groceries->parent(), otherDatabase.home->task()) << "the other database keeps its row";
    EXPECT_EQ(childNames(launch->task()).mid(0, 4), (QStringList{QStringLiteral("Draft"), QStringLiteral("Paint"),
                                                                 QStringLiteral("Groceries"), QStringLiteral("Review")}));
    EXPECT_EQ(otherDatabase.undo.undoCount(), 0);
}

TEST_F(OutlineDropTest, TheDropIndicatorDrawsInTheRowsAppearanceVariant)
{
    pane->controller->setAppearanceVariant(QStringLiteral("Tags"));
    EXPECT_EQ(pane->outline->dropIndicatorView()->appearanceVariant(), QStringLiteral("Tags"));
    auto* row = qobject_cast<VLITableRowView*>(pane->outline->rowViewAtRow(0, false));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->appearanceVariant(), QStringLiteral("Tags"));

    // An outline given to the controller later takes the variant too.
    auto* other = new VLIPlainOutlineView;
    // The layout gives the new outline a parent inside the window, and that parent deletes it;
    // nothing else here owns it.
    pane->window->centralWidget()->layout()->addWidget(other);
    // The variant was set while the first outline was in place, so the controller has to remember
    // it and apply it here.
    pane->controller->setOutlineView(other);
    EXPECT_EQ(other->dropIndicatorView()->appearanceVariant(), QStringLiteral("Tags"));
}

TEST_F(OutlineDropTest, TextOfAnotherProgramDropsAsNewActions)
{
    QMimeData mime;
    mime.setText(QStringLiteral("Pick up keys\nWater plants\n"));
    // The press offset is 0 because no row was pressed and no row image trails the pointer. The
    // text ends in a newline, and Review following directly after Water plants shows that this
    // makes no third, empty action.
    EXPECT_EQ(dropOnto(*pane, dropPoint(*pane, pane->row(review), 0.25, 0, 0), &mime, Qt::CopyAction), Qt::CopyAction);
    settle();
    EXPECT_EQ(childNames(launch->task()).mid(0, 4), (QStringList{QStringLiteral("Draft"), QStringLiteral("Pick up keys"),
                                                                 QStringLiteral("Water plants"), QStringLiteral("Review")}));
    EXPECT_EQ(undo.undoCount(), 1);
}

TEST_F(OutlineDropTest, ARowNeverDropsIntoItself)
{
    AlertRecorder alerts;
    const std::string before = pane->rows();
    pane->select({ship});
    // Onto the place after Build, inside Ship.
    const QPoint point = dropPoint(*pane, pane->row(build), 0.75, 1, kPressOffset);
    EXPECT_EQ(dragRowsAndDrop(*pane, rowsOf(*pane, {ship}), pane->row(ship), *pane, point), Qt::IgnoreAction);
    EXPECT_EQ(pane->rows(), before);
    EXPECT_EQ(undo.undoCount(), 0);
    EXPECT_TRUE(alerts.texts.isEmpty()) << "a refused place is no failure";
}

// A tree whose moves change something and then fail.
class FailingMoveTree : public VLMProjectsContentTreeController {
public:
    using VLMProjectsContentTreeController::VLMProjectsContentTreeController;

protected:
    // The rename comes before the failure on purpose: without a real change there would be nothing
    // for the caller to put back. The nodes must not be empty, since the first one is used
    // unchecked.
    bool moveNodesToLocation(const std::vector<BKTreeNode*>& nodes, const BKTreeNodeInsertionLocation&,
                             platform::Error* outError) override
    {
        if (auto* task = dynamic_cast<VLMTask*>(nodes.front()->modelObject()))
            task->setName(QStringLiteral("Half moved"));
        // Fills the error and gives the failing result in one step, so the caller sees a failed
        // move and an error to show.
        return BKSetError(outError, BKErrorCannotPerformEdit);
    }
};

TEST_F(OutlineDropTest, AFailedMoveIsPutBackAndShown)
{
    // Destroyed before the replacement is built; with the assignment alone, the new pane would be
    // constructed while the old one still existed on the same database.
    pane.reset();
    pane = std::make_unique<PasteboardPane>(*this, std::make_unique<FailingMoveTree>(&context, nullptr, nullptr));
    AlertRecorder alerts;
    pane->select({paint});
    dragRowsAndDrop(*pane, rowsOf(*pane, {paint}), pane->row(paint), *pane, dropPoint(*pane, pane->row(review), 0.25, 0, kPressOffset));
    settle();
    EXPECT_EQ(paint->name(), QStringLiteral("Paint")) << "the partial change is undone";
    EXPECT_EQ(paint->parent(), home->task());
    EXPECT_EQ(alerts.texts.size(), 1);
    // Undoing the partial change must not leave a step behind, or the user could undo a move that
    // never took place.
    EXPECT_FALSE(undo.canUndo()) << "nothing is left to undo";
}

} // namespace
} // namespace velloc::test
