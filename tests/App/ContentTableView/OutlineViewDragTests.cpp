// The application outline's dragging: a drag from a row (through the row's
// field, as a person presses it) makes the outline the drag's source of tree
// nodes for its length; drags into the outline are announced and shown by
// the drop indicator (line, marker and row highlight where the drop would
// go), never by the platform's own highlight. Drops are real drag events sent
// to the viewport; the modal QDrag is replaced by the outline's drag performer.

#include "OutlineTestSupport.h"

#include "App/ContentTableView/VLIDraggingSource.h"
#include "App/ContentTableView/VLIOutlineDropIndicatorView.h"
#include "App/Theme/VLIAppearance.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/NotificationCenter.h"
#include "PlatformUI/Dragging.h"
#include "PlatformUI/Responder.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace outlinetest;

namespace {

// The test controller as a drag data source that writes each row's name and
// takes every drop as a move; it edits in place ("_editClickedView:") so that
// presses on a row's field go to the outline, as in the application.
class DragController : public TestController, public platform::Responder {
public:
    // Builds on the base controller's handling of the tree and outline and adds only the edit
    // action handler. Both arguments are references, so the fixture must keep the tree and the
    // outline alive longer than this object.
    DragController(bktest::Tree& tree, TestOutlineView& outline) : TestController(tree, outline)
    {
        // Counts the action instead of opening an editor, so a test can tell a press that became a
        // drag (count stays 0) from one that ended as a click.
        addActionHandler(QStringLiteral("_editClickedView:"), [this](QObject*) { ++edits; });
    }
    std::optional<platform::PasteboardItem> pasteboardWriterForItem(platform::OutlineView*,
                                                                     platform::OutlineItem item) override
    {
        platform::PasteboardItem written;
        written.setString(bktest::nameOf(VLIOutlineView::nodeForItem(item)));
        return written;
    }
    // Agrees to any item and index without retargeting, so the drop place a test reads back is the
    // outline's own choice for the pointer position.
    unsigned validateDrop(platform::OutlineView*, platform::DraggingInfo*, platform::OutlineItem, int) override
    {
        return platform::DragOperationGeneric;
    }
    // Only counts. The model is left alone, so row numbers taken before a drop still name the same
    // rows after it.
    bool acceptDrop(platform::OutlineView*, platform::DraggingInfo*, platform::OutlineItem, int) override
    {
        ++drops;
        return true;
    }
    int edits = 0;
    int drops = 0;
};

struct DragFixture : OutlineFixture {
    // With the defaults and everything expanded there are 3 + 3 * 2 = 9 rows: Item 0 at row 0, its
    // children at 1 and 2, Item 1 at row 3, and so on.
    explicit DragFixture(int topLevel = 3, int childrenEach = 2) : OutlineFixture(topLevel, childrenEach)
    {
        // The inherited controller is destroyed before its replacement is built on the same tree
        // and outline, so the two never exist together.
        controller.reset();
        dragController = std::make_unique<DragController>(*tree, *outline);
        show();
        outline->expandItem(nullptr, true);
        // Lets queued work from showing and expanding run before a test asks for row rectangles or
        // cell views.
        QCoreApplication::processEvents();
    }
    ~DragFixture()
    {
        // The performer belongs to the class, not to one outline, and the tests' lambdas capture
        // their locals by reference. Left in place, it could be called by a later test after those
        // locals are gone.
        platform::OutlineView::setDragPerformer({});
        // The controller refers to the tree and outline of the base fixture, so it goes before the
        // base is torn down.
        dragController.reset();
    }
    // Gives null when the path no longer leads to a node, which the removal test uses to know when
    // the tree has caught up with the model.
    BKTreeNode* node(const QString& path) { return bktest::at(*tree, path); }
    // A viewport point at `fraction` of the height of a row.
    QPoint pointInRow(int row, double fraction)
    {
        // Row rectangles are in content coordinates, so the scroll offset is taken off. A row at
        // 40, 20 high, with the content scrolled by 10, starts at 30 in the viewport; a fraction
        // of 0.5 then gives y = 40 and 0.1 gives 32.
        const QRect rect = outline->rectOfRow(row).translated(0, -outline->visibleRect().top());
        return {60, rect.top() + int(rect.height() * fraction)};
    }
    VLIOutlineDropIndicatorView* indicator() { return outline->dropIndicatorView(); }
    // The bottom edge of a row's cell, in the indicator's coordinates.
    double cellBottom(int row)
    {
        // The result is used unchecked, so the row must already have a cell view. The y is the
        // cell's height, one past its last pixel row: a cell at 30 that is 20 high gives 50.
        platform::TableCellView* cell = outline->viewAtRow(row, false);
        return cell->mapTo(outline->viewport(), QPoint(0, cell->height())).y();
    }

    std::unique_ptr<DragController> dragController;
};

// Presses the row's title field and moves past the drag distance, as a person does.
void dragRowByItsField(DragFixture& f, int row)
{
    // A failed assertion here leaves only this helper, not the calling test, so callers need their
    // own check that the drag took place.
    auto* cell = qobject_cast<TitleCell*>(f.outline->tableCellViewAtRow(row, false));
    ASSERT_NE(cell, nullptr);
    // As the application's row fields: no focus by click.
    cell->title->setFocusPolicy(Qt::NoFocus);
    const QPoint start = cell->title->rect().center();
    QTest::mousePress(cell->title, Qt::LeftButton, {}, start);
    // The move exceeds the start distance by 3 pixels: a distance of 10 gives a move of 13. The
    // release comes afterwards, so the performer is expected to run while the button is still
    // down.
    QTest::mouseMove(cell->title, start + QPoint(0, QApplication::startDragDistance() + 3));
    QTest::mouseRelease(cell->title, Qt::LeftButton, {}, start);
}

// The enter event comes first, as Qt opens each visit of a drag with one. Both are delivered
// synchronously, so the drop place can be read as soon as this returns. The events don't own the
// mime data; the caller keeps it alive.
void enterAndMove(QWidget* viewport, const QMimeData* mime, QPoint point)
{
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
}

void leave(QWidget* viewport)
{
    QDragLeaveEvent event;
    QCoreApplication::sendEvent(viewport, &event);
}

} // namespace

// The performer runs where the modal drag loop would, so it is the place to record the state that
// exists only during a drag. The first drag checks which nodes are carried, the second what
// happens when one of them disappears midway.
TEST(OutlineViewDragSource, TheDraggedRowsNodesBelongToTheDragWhileItLastsAndNeverDangle)
{
    DragFixture f;
    BKTreeNode* item0 = f.node(QStringLiteral("Item 0"));
    BKTreeNode* child00 = f.node(QStringLiteral("Item 0/Item 0.0"));
    BKTreeNode* item1 = f.node(QStringLiteral("Item 1"));
    f.outline->selectRowIndexes({f.rowOf(QStringLiteral("Item 0")), f.rowOf(QStringLiteral("Item 0/Item 0.0")),
                                 f.rowOf(QStringLiteral("Item 1"))},
                                false);

    struct Seen {
        int drags = 0;
        std::vector<BKTreeNode*> nodes, top, processWide;
        // Starts at -2 because -1 is the outline's answer when there is no drag; a performer that
        // never ran can't be mistaken for either.
        int startRow = -2;
        bool inMouseDown = false;
        VLIDraggingSource* source = nullptr;
    } seen;
    platform::OutlineView::setDragPerformer([&](QDrag*, Qt::DropActions, Qt::DropAction) {
        ++seen.drags;
        // The lists are copied out, since the outline's own are empty again once the drag is over.
        seen.nodes = f.outline->draggingNodes();
        seen.top = f.outline->topDraggingNodes();
        seen.processWide = BKTreeNode::draggingNodes();
        seen.startRow = f.outline->dragStartRowIndex();
        seen.inMouseDown = f.outline->draggingSessionStartedWhileInMouseDown();
        seen.source = VLIDraggingSource::fromObject(platform::activeDrag().source);
        return Qt::IgnoreAction;
    });
    // The pressed row is row 1 of the selected rows 0, 1 and 3, so the start row can't be confused
    // with the first or last dragged row.
    const int pressed = f.rowOf(QStringLiteral("Item 0/Item 0.0"));
    dragRowByItsField(f, pressed);
    ASSERT_EQ(seen.drags, 1);
    EXPECT_EQ(seen.nodes, (std::vector<BKTreeNode*>{item0, child00, item1})) << "row order";
    EXPECT_EQ(seen.top, (std::vector<BKTreeNode*>{item0, item1})) << "a child of a dragged row is not a top node";
    EXPECT_EQ(seen.processWide, seen.nodes);
    EXPECT_EQ(seen.startRow, pressed);
    EXPECT_TRUE(seen.inMouseDown);
    // The cast makes both sides pointers to the same base, so the comparison holds even if that
    // base isn't at the start of the outline object.
    EXPECT_EQ(seen.source, static_cast<VLIDraggingSource*>(f.outline));
    EXPECT_EQ(f.dragController->edits, 0) << "a press that dragged edits nothing on release";
    // Over: nothing is left of it.
    EXPECT_TRUE(f.outline->draggingNodes().empty());
    EXPECT_TRUE(BKTreeNode::draggingNodes().empty());
    EXPECT_EQ(f.outline->dragStartRowIndex(), -1);
    EXPECT_FALSE(f.outline->draggingSessionStartedWhileInMouseDown());

    // An unselected row drags alone; a node removed during the drag is no longer answered.
    f.outline->selectRowIndexes({f.rowOf(QStringLiteral("Item 0"))}, false);
    platform::OutlineView::setDragPerformer([&](QDrag*, Qt::DropActions, Qt::DropAction) {
        seen.nodes = f.outline->draggingNodes();
        f.model.remove(bktest::asItem(f.node(QStringLiteral("Item 2"))->representedObject()));
        // The tree follows the model through the run loop, so the removed node has to be waited
        // for before the dragging nodes are asked for again.
        platform::RunLoop::runUntil([&] { return f.node(QStringLiteral("Item 2")) == nullptr; }, 1000);
        // Here the field named top is reused for the full list of dragging nodes after the
        // removal, not for the top-level ones.
        seen.top = f.outline->draggingNodes();
        seen.processWide = BKTreeNode::draggingNodes();
        return Qt::IgnoreAction;
    });
    // Looked up before the drag because the node is gone from the tree afterwards. From then on
    // the pointer is only compared and must not be dereferenced.
    BKTreeNode* item2 = f.node(QStringLiteral("Item 2"));
    dragRowByItsField(f, f.rowOf(QStringLiteral("Item 2")));
    EXPECT_EQ(seen.nodes, (std::vector<BKTreeNode*>{item2}));
    EXPECT_TRUE(seen.top.empty());
    EXPECT_TRUE(seen.processWide.empty());
}

TEST(OutlineDropIndicator, ShowsWhereTheDropGoesForEachKindOfPlace)
{
    DragFixture f;
    // Collapsing leaves Item 1 at row 3 with its children hidden, while Item 0 stays expanded over
    // rows 1 and 2. That gives one collapsed and one expanded parent to drop on.
    f.outline->collapseItem(f.node(QStringLiteral("Item 1")));
    QCoreApplication::processEvents();
    VLIOutlineDropIndicatorView* indicator = f.indicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(f.outline->draggingDestinationFeedbackStyle(),
              platform::OutlineView::DraggingDestinationFeedbackStyle::None);
    const double thickness = VLIAppearance::appearance()->VLIContentDropIndicatorThickness();
    const double marker = VLIAppearance::appearance()->VLIContentDropIndicatorMarkerHeight();
    // With a thickness of 0 the later check that the highlight starts below the line would pass
    // without proving anything.
    ASSERT_GT(thickness, 0);
    QMimeData mime;
    mime.setText(QStringLiteral("from another program"));
    QWidget* viewport = f.outline->viewport();
    const int row0 = f.rowOf(QStringLiteral("Item 0"));
    const int row01 = f.rowOf(QStringLiteral("Item 0/Item 0.1"));
    const int row1 = f.rowOf(QStringLiteral("Item 1"));

    // Between two top-level rows: below the upper row's last revealed
    // descendant, at the drop indentation; the root has no row to highlight.
    enterAndMove(viewport, &mime, f.pointInRow(row1, 0.1));
    EXPECT_EQ(f.outline->dropItem(), nullptr);
    EXPECT_EQ(f.outline->dropChildIndex(), 1);
    VLIOutlineDropIndicatorView::Geometry g = indicator->currentGeometry();
    EXPECT_DOUBLE_EQ(g.line.center().y(), f.cellBottom(row01));
    EXPECT_DOUBLE_EQ(g.line.height(), thickness);
    EXPECT_DOUBLE_EQ(g.line.left(), 0);
    // The marker's rectangle is twice the theme's value in height: a value of 4 would give 8.
    EXPECT_DOUBLE_EQ(g.marker.height(), 2 * marker);
    EXPECT_TRUE(g.highlight.isNull());
    leave(viewport);
    // The geometry is held by value, so it has to be fetched again after each event.
    g = indicator->currentGeometry();
    EXPECT_TRUE(g.line.isNull() && g.highlight.isNull()) << "cleared when the drag leaves";
    EXPECT_EQ(indicator->lastDropItem(), nullptr);

    // Onto a collapsed item from another program: its row is highlighted, no line.
    enterAndMove(viewport, &mime, f.pointInRow(row1, 0.5));
    g = indicator->currentGeometry();
    EXPECT_TRUE(g.line.isNull());
    EXPECT_FALSE(indicator->shouldDrawChildIndicator()) << "no dragging nodes, no child indicator";
    platform::TableRowView* rowView = f.outline->rowViewAtRow(row1, false);
    // Only the corner is mapped, as mapTo takes points; the size is the same in both coordinate
    // systems.
    EXPECT_EQ(g.highlight.toRect(), QRect(rowView->mapTo(viewport, rowView->emphasisRect().topLeft()),
                                          rowView->emphasisRect().size()));
    leave(viewport);

    // At the end of an expanded parent: below its last revealed descendant,
    // and the parent's row (the first row) highlighted below the line's thickness.
    f.outline->setDropItem(f.node(QStringLiteral("Item 0")), 2);
    g = indicator->currentGeometry();
    EXPECT_DOUBLE_EQ(g.line.center().y(), f.cellBottom(row01));
    ASSERT_FALSE(g.highlight.isNull());
    platform::TableRowView* firstRow = f.outline->rowViewAtRow(row0, false);
    EXPECT_DOUBLE_EQ(g.highlight.top(), firstRow->geometry().top() + firstRow->emphasisRect().top() + thickness);

    // Drops on no place clear it.
    f.outline->setDropItem(nullptr, -1);
    EXPECT_EQ(indicator->lastDropItem(), nullptr);
    EXPECT_TRUE(indicator->currentGeometry().highlight.isNull());
}

TEST(OutlineDropIndicator, DuringADragOfRowsTheChildIndicatorMarksOtherItemsOnlyAndTheDragIsAnnounced)
{
    DragFixture f(3, 0);
    VLIOutlineDropIndicatorView* indicator = f.indicator();
    ASSERT_NE(indicator, nullptr);
    const int row0 = f.rowOf(QStringLiteral("Item 0"));
    const int row2 = f.rowOf(QStringLiteral("Item 2"));
    f.outline->selectRowIndexes({row0}, false);

    int announced = 0;
    void* announcedInfo = nullptr;
    void* announcedOutline = nullptr;
    // Limited to notifications from this outline. The count later shows one announcement for a
    // whole drag, although it consists of an enter, two moves and a drop.
    platform::ObservationToken token = platform::NotificationCenter::defaultCenter().addObserver(
        VLIOutlineViewDragDidBeginNotification, f.outline, [&](const platform::Notification& note) {
            ++announced;
            // The pointers travel as void* and are only compared as addresses, never cast back and
            // used.
            announcedInfo = note.userInfo.value(VLIOutlineViewDraggingInfoKey).value<void*>();
            announcedOutline = note.userInfo.value(VLIOutlineViewOutlineViewKey).value<void*>();
        });

    // Each flag starts as the opposite of what is expected, so the checks fail if the performer
    // never runs.
    struct Seen {
        bool ontoOtherHasLine = false;
        double lineY = 0;
        bool ontoItselfHasLine = true;
        bool ontoItselfHighlighted = false;
        platform::DraggingInfo* info = nullptr;
    } seen;
    platform::OutlineView::setDragPerformer([&](QDrag* drag, Qt::DropActions, Qt::DropAction) {
        QWidget* viewport = f.outline->viewport();
        // Uses the drag's own mime data, so the outline receives what it wrote itself while its
        // dragging nodes are set.
        enterAndMove(viewport, drag->mimeData(), f.pointInRow(row2, 0.5));
        // Must be read during the drag, as the outline gives null once it has ended.
        seen.info = f.outline->draggingInfo();
        VLIOutlineDropIndicatorView::Geometry g = indicator->currentGeometry();
        seen.ontoOtherHasLine = !g.line.isNull() && indicator->shouldDrawChildIndicator();
        seen.lineY = g.line.center().y();
        // No second enter event: the same drag is still over the viewport and merely moves on to
        // the row it came from.
        QDragMoveEvent ontoItself(f.pointInRow(row0, 0.5), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &ontoItself);
        g = indicator->currentGeometry();
        seen.ontoItselfHasLine = !g.line.isNull();
        seen.ontoItselfHighlighted = !g.highlight.isNull();
        QDropEvent drop(QPointF(f.pointInRow(row0, 0.5)), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &drop);
        // Hands back the action settled by the drop, as a real drag's exec would, so the outline
        // ends the drag with the true outcome.
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    });
    dragRowByItsField(f, row0);
    EXPECT_TRUE(seen.ontoOtherHasLine) << "onto another item during a drag of rows: the child indicator";
    EXPECT_DOUBLE_EQ(seen.lineY, f.cellBottom(row2)) << "below the collapsed item itself";
    EXPECT_FALSE(seen.ontoItselfHasLine) << "a row onto itself draws no child indicator";
    EXPECT_TRUE(seen.ontoItselfHighlighted);
    EXPECT_EQ(f.dragController->drops, 1);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(announcedInfo, static_cast<void*>(seen.info));
    EXPECT_EQ(announcedOutline, static_cast<void*>(f.outline));
    EXPECT_EQ(f.outline->draggingInfo(), nullptr);
    EXPECT_EQ(indicator->lastDropItem(), nullptr) << "cleared by the drop";
}

TEST(OutlineDropIndicator, ColoursComeFromTheTintOrThePalettesAccent)
{
    DragFixture f(1, 0);
    VLIOutlineDropIndicatorView* indicator = f.indicator();
    ASSERT_NE(indicator, nullptr);
    // Without a tint the colour comes from the palette's Active group, whatever group the widget
    // is in at the moment.
    EXPECT_EQ(indicator->strokeColor(), indicator->palette().color(QPalette::Active, QPalette::Highlight));
    indicator->setTintColor(QColor(10, 120, 200));
    EXPECT_EQ(indicator->strokeColor(), QColor(10, 120, 200));
    // rgb() leaves alpha out, so this compares the colour channels alone; the opacity of a quarter
    // is checked separately, with room for rounding.
    EXPECT_EQ(indicator->fillColor().rgb(), QColor(10, 120, 200).rgb());
    EXPECT_NEAR(indicator->fillColor().alphaF(), 0.25, 0.01);
}

// Needs no outline, only a tree. Index -1 means onto the item, or no place if the item is null
// too; an index of 0 or more is a position among the children, with a null item standing for the
// root.
TEST(OutlineDropLocation, AnOutlinePlaceBecomesATreeInsertionLocation)
{
    bktest::Model model;
    Item* a = model.add(model.root, QStringLiteral("A"));
    model.add(a, QStringLiteral("a1"));
    bktest::Tree tree(model);
    BKTreeNode* root = tree.rootNode();
    BKTreeNode* nodeA = bktest::at(tree, QStringLiteral("A"));
    EXPECT_TRUE(BKTreeNodeInsertionLocationIsNone(BKTreeNodeInsertionLocationFromOutlineViewItem(nullptr, -1, root)));
    // A is the root's only child, at index 0, so index 1 is the end of the list and still a valid
    // place.
    EXPECT_EQ(BKTreeNodeInsertionLocationFromOutlineViewItem(nullptr, 1, root),
              BKTreeNodeInsertionLocationMakeAtIndex(root, 1));
    EXPECT_EQ(BKTreeNodeInsertionLocationFromOutlineViewItem(nodeA, -1, root),
              BKTreeNodeInsertionLocationMakeOnParent(nodeA));
    EXPECT_EQ(BKTreeNodeInsertionLocationFromOutlineViewItem(nodeA, 0, root),
              BKTreeNodeInsertionLocationMakeAtIndex(nodeA, 0));
    // The same null item with index 0 would be the root's first position if a root were given.
    EXPECT_TRUE(BKTreeNodeInsertionLocationIsNone(BKTreeNodeInsertionLocationFromOutlineViewItem(nullptr, 0, nullptr)))
        << "no tree, no place";
}
