// The application's outline view: views by identifier and their reuse cache,
// indentation and frames, disclosure images, reload hooks, overlays, menu
// validation and duplicate.

#include "OutlineTestSupport.h"

#include "App/Theme/VLIAppearance.h"
#include "MessageCapture.h"

#include <QPointer>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace outlinetest;

namespace {

// Cells of the reuse cache's tests, owned here.
struct Cells {
    // Holds pointers and not cells, so the addresses handed out by make() stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<TitleCell>> owned;
    TitleCell* make()
    {
        owned.push_back(std::make_unique<TitleCell>());
        // The cache files views under their identifier, so it is set before the cell is stored.
        owned.back()->setIdentifier(CellIdentifier);
        return owned.back().get();
    }
};

TEST(OutlineReuseCache, HoldsAHundredAndOneViewsAndPrunesViewsInUseWhenFull)
{
    TestOutlineView outline;
    Cells cells;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(outline.storeViewInReuseCache(cells.make()));
    EXPECT_EQ(outline.cachedViewsForIdentifier(CellIdentifier).size(), 100);

    EXPECT_TRUE(outline.storeViewInReuseCache(cells.make())) << "the 101st fits without pruning";
    EXPECT_EQ(outline.cachedViewsForIdentifier(CellIdentifier).size(), 101);
    // With 100 held a view is still accepted, with 101 it is not. This store also looks for views
    // to prune, but none has a parent, so nothing can go.
    EXPECT_FALSE(outline.storeViewInReuseCache(cells.make())) << "full of free views: not stored";
    EXPECT_EQ(outline.cachedViewsForIdentifier(CellIdentifier).size(), 101);

    // Three cached views go back into rows; the next store prunes them.
    QWidget row;
    // A copy of the list, so indexes 3, 50 and 99 still name the same views after the cache has
    // changed.
    const QList<QWidget*> cached = outline.cachedViewsForIdentifier(CellIdentifier);
    // Having a parent is what marks a cached view as in use.
    for (int i : {3, 50, 99})
        cached[i]->setParent(&row);
    TitleCell* next = cells.make();
    EXPECT_TRUE(outline.storeViewInReuseCache(next));
    const QList<QWidget*> after = outline.cachedViewsForIdentifier(CellIdentifier);
    // 101 held, less the three in use, plus the new one make 99.
    EXPECT_EQ(after.size(), 99);
    EXPECT_EQ(after.last(), next);
    for (QWidget* view : after)
        EXPECT_EQ(view->parentWidget(), nullptr);
    // A QWidget deletes its children, and row is destroyed before cells. Without this the three
    // cells would be deleted twice.
    for (int i : {3, 50, 99})
        cached[i]->setParent(nullptr);
}

TEST(OutlineReuseCache, StoresAViewOnceAndDropsViewsFoundInUse)
{
    TestOutlineView outline;
    Cells cells;
    TitleCell* free = cells.make();
    TitleCell* inUse1 = cells.make();
    TitleCell* inUse2 = cells.make();
    EXPECT_TRUE(outline.storeViewInReuseCache(free));
    // A view held twice could later be handed to two rows at once.
    EXPECT_FALSE(outline.storeViewInReuseCache(free)) << "the same view twice";
    EXPECT_TRUE(outline.storeViewInReuseCache(inUse1));
    EXPECT_TRUE(outline.storeViewInReuseCache(inUse2));
    EXPECT_EQ(outline.cachedViewsForIdentifier(CellIdentifier).size(), 3);

    QWidget row;
    // Both are given a parent while still in the cache, so the cache finds out only when it
    // reaches them.
    inUse1->setParent(&row);
    inUse2->setParent(&row);
    // The most recent first: both in use are dropped on the way to the free one.
    EXPECT_EQ(outline.makeViewWithIdentifier(CellIdentifier, nullptr), free);
    // The search goes from the last stored: inUse2 and inUse1 are dropped, then free is handed
    // out, which leaves none of the three.
    EXPECT_TRUE(outline.cachedViewsForIdentifier(CellIdentifier).isEmpty());
    // Takes the cells back from row before it is destroyed, since Cells owns them.
    inUse1->setParent(nullptr);
    inUse2->setParent(nullptr);

    // An empty cache makes a new view from the view class.
    outline.setIdentifierToViewClass({{CellIdentifier, [] { return new TitleCell; }}});
    QWidget* made = outline.makeViewWithIdentifier(CellIdentifier, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, free);
    EXPECT_EQ(VLIViewIdentifier(made), CellIdentifier);
    // A view made here has no parent and no other owner in the test, so it is deleted by hand.
    delete made;
}

TEST(OutlineReuseCache, ScrollingALongOutlineMakesCellsOnlyForTheRowsInView)
{
    // 300 top-level items without children in a window 240 pixels high, so only a small part can
    // show at once.
    OutlineFixture fixture(300, 0, {300, 240});
    int made = 0;
    // The cell factory counts its calls. Cells taken from the cache do not pass through it, so the
    // count is of newly made ones.
    fixture.outline->setIdentifierToViewClass({
        {CellIdentifier, [&made] { ++made; return new TitleCell; }},
        {platform::TableViewRowViewKey, [] { return new TestRowView; }},
    });
    fixture.show();
    QScrollBar* scroller = fixture.outline->verticalScrollBar();
    // Without anything to scroll the loop below would prove nothing.
    ASSERT_GT(scroller->maximum(), 0);
    // Rows are 24 pixels high, and one is added for a row cut off at an edge. A viewport of 240
    // gives 11.
    const int visibleRows = fixture.outline->viewport()->height() / 24 + 1;
    // Steps of half a page let neighbouring stops share rows, so no row is skipped on the way
    // down.
    for (int value = 0; value <= scroller->maximum(); value += scroller->pageStep() / 2) {
        scroller->setValue(value);
        // Lets the outline lay out its rows at every stop; otherwise only the last position might
        // count.
        QCoreApplication::processEvents();
    }
    scroller->setValue(0);
    QCoreApplication::processEvents();
    // Three times the visible rows leaves room for cells made before others come free. With 11
    // visible that is 33, far below the 300 rows.
    EXPECT_LE(made, visibleRows * 3) << "cells are reused, not made per row";
    // The first row shows its item again.
    auto* cell = qobject_cast<TitleCell*>(fixture.outline->tableCellViewAtRow(0, false));
    ASSERT_NE(cell, nullptr);
    // Cells fill in their contents later. A reused cell could still show another row's text, so
    // the pending updates run before the title is read.
    TableCellView::performPendingUpdates();
    EXPECT_EQ(cell->title->text(), QStringLiteral("Item 0"));
}

// A nib that makes views with these identifiers, or fails.
VLIOutlineViewNib nibMaking(QStringList identifiers, std::vector<QPointer<QWidget>>* made, bool fails = false)
{
    // The identifiers and the flag are copied, since the returned function outlives this call. The
    // made list is reached through its pointer and must outlive the nib.
    return [identifiers, made, fails](QObject*, QList<QWidget*>* topLevel) {
        for (const QString& identifier : identifiers) {
            auto* view = new TitleCell;
            view->setIdentifier(identifier);
            topLevel->append(view);
            // A QPointer turns null when its view is deleted, which lets the caller count the
            // views still alive.
            made->push_back(view);
        }
        // Failure is reported only after the views have been made, so a failing nib still leaves
        // views that somebody has to free.
        return !fails;
    };
}

TEST(OutlineViewsByIdentifier, ComeFromViewClassesOrNibs)
{
    // One nib and one request: the identifier asked for, the views the nib makes, and the
    // identifier of the view that should come back.
    struct Case {
        const char* name;
        QString asked;
        QStringList nibViews;
        bool nibFails;
        QString expected; // empty: no view
    };
    // The forecast day's nib lists a view with the very identifier asked for, and the collation
    // marker is still expected. The replacement identifier is therefore used instead of the one
    // asked for, not just when that one is missing.
    const Case cases[] = {
        {"nib view of the identifier", QStringLiteral("VLMTask"),
         {QStringLiteral("VLMCollationMarker"), QStringLiteral("VLMTask")}, false, QStringLiteral("VLMTask")},
        {"inbox marker found as collation marker", QStringLiteral("VLMInboxMarker"),
         {QStringLiteral("Other"), QStringLiteral("VLMCollationMarker")}, false, QStringLiteral("VLMCollationMarker")},
        {"forecast day found as collation marker", QStringLiteral("VLMForecastDayNode"),
         {QStringLiteral("VLMForecastDayNode"), QStringLiteral("VLMCollationMarker")}, false,
         QStringLiteral("VLMCollationMarker")},
        {"nib without the view", QStringLiteral("VLMFolder"), {QStringLiteral("Other")}, false, QString()},
        {"nib that fails", QStringLiteral("VLMContext"), {QStringLiteral("VLMContext")}, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new outline for each case, so no registered nib or cached view carries over.
        TestOutlineView outline;
        std::vector<QPointer<QWidget>> made;
        outline.registerNib(nibMaking(c.nibViews, &made, c.nibFails), c.asked);
        velloc::test::MessageCapture capture(QtDebugMsg);
        // Owns the view returned, so that it is freed at the end of the case, whichever view the
        // nib supplied.
        std::unique_ptr<QWidget> view(outline.makeViewWithIdentifier(c.asked, nullptr));
        if (c.expected.isEmpty()) {
            EXPECT_EQ(view, nullptr);
        } else {
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(VLIViewIdentifier(view.get()), c.expected) << "the view keeps its nib's identifier";
        }
        // A failing nib is reported as well as answering no view. For a nib that merely lacks the
        // view the test makes no claim about a report.
        if (c.nibFails) {
            EXPECT_TRUE(capture.contains(QStringLiteral("NOTREACHED")));
        }
        int alive = 0;
        for (const QPointer<QWidget>& v : made)
            alive += v ? 1 : 0;
        // For the inbox marker the nib makes two views: Other is deleted and the marker returned,
        // which leaves one. The failing nib makes one, and none may remain.
        EXPECT_EQ(alive, view ? 1 : 0) << "the other top-level views are freed";
    }

    // A view class wins over a nib; no class and no nib is a programming error.
    TestOutlineView outline;
    std::vector<QPointer<QWidget>> made;
    outline.registerNib(nibMaking({CellIdentifier}, &made), CellIdentifier);
    outline.setIdentifierToViewClass({{CellIdentifier, [] { return new TitleCell; }}});
    std::unique_ptr<QWidget> fromClass(outline.instantiateNewCellViewWithIdentifier(CellIdentifier, nullptr));
    ASSERT_NE(fromClass, nullptr);
    // The nib was never run; its views were not made and then thrown away.
    EXPECT_TRUE(made.empty());
    // The factory sets no identifier, yet the view has to carry the one asked for, by which it can
    // be cached and found again.
    EXPECT_EQ(VLIViewIdentifier(fromClass.get()), CellIdentifier);

    // Registering an empty nib does not count as having one.
    outline.registerNib({}, QStringLiteral("VLMTask"));
    EXPECT_FALSE(outline.hasRegisteredNibForIdentifier(QStringLiteral("VLMTask")));
    velloc::test::MessageCapture capture(QtDebugMsg);
    EXPECT_EQ(outline.instantiateNewCellViewWithIdentifier(QStringLiteral("Unknown"), nullptr), nullptr);
    EXPECT_TRUE(capture.contains(QStringLiteral("NOTREACHED")));
}

TEST(OutlineIndentation, ChildTitlesBeginOneIndentSpacingRightOfTheirParentsTitle)
{
    OutlineFixture fixture(2, 2);
    // The flag is added before the delegate is set again, so whatever the outline reads from its
    // delegate at that moment includes the title offsets.
    fixture.controller->operations |= VLIOutlineViewDelegateTitleOffsetForItem;
    fixture.outline->setDelegate(fixture.controller.get());
    // The parent has 30, one child 10 and the other child none listed. With unequal offsets,
    // titles can only line up if the cells' own indentation makes up the difference.
    fixture.controller->titleOffsets = {{QStringLiteral("Item 0"), 30}, {QStringLiteral("Item 0.1"), 10}};
    fixture.outline->expandItem(nullptr, true);
    fixture.show();

    VLIOutlineView& outline = *fixture.outline;
    BKTreeNode* parent = bktest::at(*fixture.tree, QStringLiteral("Item 0"));
    BKTreeNode* child = bktest::at(*fixture.tree, QStringLiteral("Item 0/Item 0.1"));
    BKTreeNode* sibling = bktest::at(*fixture.tree, QStringLiteral("Item 0/Item 0.0"));
    const double leftEdge = VLIAppearance::appearance()->ContentLeftEdgePadding();
    EXPECT_DOUBLE_EQ(outline.indentationForItem(parent), leftEdge) << "a top-level cell begins at the left padding";
    // A title's position is compared, not the cell's: the child's title is 20 further right
    // although its offset is 20 smaller than its parent's.
    EXPECT_DOUBLE_EQ(outline.indentationMetricsForItem(child).titleIndent() -
                         outline.indentationMetricsForItem(parent).titleIndent(),
                     20.0);
    EXPECT_DOUBLE_EQ(outline.indentationMetricsForItem(sibling).titleIndent(),
                     outline.indentationMetricsForItem(child).titleIndent())
        << "siblings' titles line up whatever their offsets";
    EXPECT_FALSE(VLIIsNodeOutdentable(parent));
    EXPECT_TRUE(VLIIsNodeOutdentable(child));

    // The laid-out cells and disclosure buttons follow.
    const int parentRow = fixture.rowOf(QStringLiteral("Item 0"));
    const int childRow = fixture.rowOf(QStringLiteral("Item 0/Item 0.1"));
    TableCellView* childCell = outline.tableCellViewAtRow(childRow, false);
    ASSERT_NE(childCell, nullptr);
    // Indentation is fractional but widgets lie on whole pixels, so the expected x is rounded.
    EXPECT_EQ(childCell->geometry().x(), int(std::lround(outline.indentationForItem(child))));
    // QRect's right() is the last pixel inside, x + width - 1, so a cell that reaches the
    // viewport's edge ends at width - 1.
    EXPECT_EQ(childCell->geometry().right(), outline.viewport()->width() - 1);
    const QRect disclosure = outline.frameOfOutlineCellAtRow(parentRow);
    EXPECT_EQ(disclosure.size(), QSize(12, 12));
    // The button is 12 wide and ends 8 before the cell's left edge. A left edge of 40 would place
    // it at 20.
    EXPECT_EQ(disclosure.x(), int(std::floor(leftEdge - 12 - 8)));
    // Centred in a row 24 high: 12 - 6 = 6. No row top is added, because the parent is the first
    // row.
    EXPECT_EQ(disclosure.y(), int(std::floor(24 * 0.5 - 6)));
    EXPECT_TRUE(outline.frameOfOutlineCellAtRow(-1).isNull());

    // Cached until the next reload.
    fixture.controller->titleOffsets[QStringLiteral("Item 0.1")] = 0;
    // The delegate now answers 0, but the earlier 10 still holds. Changed offsets take effect only
    // with a reload.
    EXPECT_DOUBLE_EQ(outline.indentationMetricsForItem(child).titleOffset(), 10.0);
    outline.reloadData();
    EXPECT_DOUBLE_EQ(outline.indentationMetricsForItem(child).titleOffset(), 0.0);
    // The offset has changed and the title has not moved: the cell's own indentation took up the
    // difference.
    EXPECT_DOUBLE_EQ(outline.indentationMetricsForItem(child).titleIndent() -
                         outline.indentationMetricsForItem(parent).titleIndent(),
                     20.0);
}

TEST(OutlineIndentation, WithoutTitleOffsetsCellsSpanTheRowAndLevelsIndent)
{
    OutlineFixture fixture(1, 1);
    fixture.outline->setIndentationPerLevel(15.5);
    fixture.outline->expandItem(nullptr, true);
    fixture.show();
    BKTreeNode* child = bktest::at(*fixture.tree, QStringLiteral("Item 0/Item 0.0"));
    // The child is at level 1 and gets two steps, so levels count from one here: 15.5 * 2 = 31.
    EXPECT_DOUBLE_EQ(fixture.outline->indentationForItem(child), std::floor(15.5 * 2));
    const QRect cell = fixture.outline->frameOfCellAtRow(1);
    // Without title offsets the indentation is not part of the cell's frame, which starts at 0 and
    // fills the row.
    EXPECT_EQ(cell.x(), 0);
    EXPECT_EQ(cell.width(), fixture.outline->viewport()->width());
    EXPECT_EQ(fixture.outline->indentationForRow(-1), 0);
}

TEST(OutlineView, TypeSelectStaysOff)
{
    TestOutlineView outline;
    EXPECT_FALSE(outline.allowsTypeSelect());
    // The setter can be called, but turning type select on has no effect.
    outline.setAllowsTypeSelect(true);
    EXPECT_FALSE(outline.allowsTypeSelect());
}

// Asks the outline about a menu item made for this one call, the way a menu would before it shows.
bool validates(VLIOutlineView& outline, const QString& action)
{
    platform::MenuItem item(QStringLiteral("Item"), action);
    return outline.validateMenuItem(&item);
}

TEST(OutlineMenuValidation, SelectAllIsOffWhileARowFieldEditsAndCenteringNeedsASelection)
{
    OutlineFixture fixture;
    fixture.show();
    VLIOutlineView& outline = *fixture.outline;
    outline.setFocus();
    // The window system may grant focus a little later, so the event loop runs for up to a second.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return outline.hasFocus(); }, 1000));
    EXPECT_FALSE(validates(outline, QStringLiteral("centerSelectionInVisibleArea:"))) << "nothing selected";
    outline.selectRowIndexes({0}, false);
    EXPECT_TRUE(validates(outline, QStringLiteral("selectAll:")));
    EXPECT_TRUE(validates(outline, QStringLiteral("deselectAll:")));

    // A click into a row's field: it edits.
    auto* cell = qobject_cast<TitleCell*>(outline.tableCellViewAtRow(1, false));
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell->title, Qt::LeftButton, {}, cell->title->rect().center());
    // The field must really hold the focus before the checks, as editing in a row is what turns
    // the two commands off.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return cell->title->hasFocus(); }, 1000));
    EXPECT_TRUE(outline.isEditingInRow());
    EXPECT_FALSE(validates(outline, QStringLiteral("selectAll:")));
    EXPECT_FALSE(validates(outline, QStringLiteral("deselectAll:")));

    // Moving the focus back to the outline ends the edit, and both commands return with no change
    // to the selection.
    outline.setFocus();
    EXPECT_FALSE(outline.isEditingInRow());
    EXPECT_TRUE(validates(outline, QStringLiteral("selectAll:")));
    EXPECT_TRUE(validates(outline, QStringLiteral("deselectAll:")));

    outline.selectRowIndexes({0, 2}, false);
    EXPECT_TRUE(validates(outline, QStringLiteral("centerSelectionInVisibleArea:")));
    // Of several selected rows the highest index counts as the last, here 2.
    EXPECT_EQ(outline.lastSelectedRowIndex(), 2);
}

TEST(OutlineMenuValidation, ClipboardCommandsAskTheController)
{
    OutlineFixture fixture;
    VLIOutlineView& outline = *fixture.outline;
    // Both answers are tried, so an outline that always said yes or always said no would fail.
    for (bool valid : {true, false}) {
        fixture.controller->actionsValid = valid;
        // Emptied for each round, so the list below holds only this round's questions.
        fixture.controller->validatedActions.clear();
        for (const char* action : {"copy:", "cut:", "duplicate:", "paste:"})
            EXPECT_EQ(validates(outline, QString::fromLatin1(action)), valid) << action;
        // Each command reaches the controller exactly once and under its own name.
        EXPECT_EQ(fixture.controller->validatedActions,
                  (QStringList{QStringLiteral("copy:"), QStringLiteral("cut:"), QStringLiteral("duplicate:"),
                               QStringLiteral("paste:")}));
    }
}

TEST(OutlineCommands, CenteringScrollsTheLastSelectedRowIntoViewAndNothingWithoutSelection)
{
    OutlineFixture fixture(100, 0, {300, 200});
    fixture.show();
    VLIOutlineView& outline = *fixture.outline;
    QScrollBar* scroller = outline.verticalScrollBar();
    // With nothing selected the command must do nothing, not scroll to some default row.
    outline.centerSelectionInVisibleArea();
    EXPECT_EQ(scroller->value(), 0);

    // Row 3 is already in view and row 80 is far below it, so scrolling to the wrong one of the
    // two would show.
    outline.selectRowIndexes({3, 80}, false);
    ASSERT_TRUE(outline.tryToPerform(QStringLiteral("centerSelectionInVisibleArea:"), nullptr));
    // The whole row has to be visible, not just a part of it.
    EXPECT_TRUE(outline.visibleRect().contains(outline.rectOfRow(80)));
}

TEST(OutlineCommands, DuplicateCommitsAFieldsEditFirstAndRunsOnTheNextTurn)
{
    OutlineFixture fixture;
    fixture.show();
    VLIOutlineView& outline = *fixture.outline;
    outline.setFocus();
    // No field is being edited, so there is nothing to commit and the controller is called before
    // duplicate() returns.
    outline.duplicate();
    EXPECT_EQ(fixture.controller->commits, 0);
    EXPECT_EQ(fixture.controller->duplicates, QStringList{QStringLiteral("outline focused")});

    auto* cell = qobject_cast<TitleCell*>(outline.tableCellViewAtRow(0, false));
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell->title, Qt::LeftButton, {}, cell->title->rect().center());
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return cell->title->hasFocus(); }, 1000));
    ASSERT_TRUE(outline.tryToPerform(QStringLiteral("duplicate:"), nullptr));
    // The commit happens within the command itself; only the duplicating waits.
    EXPECT_EQ(fixture.controller->commits, 1);
    EXPECT_EQ(fixture.controller->duplicates.size(), 1) << "not yet: after the current event";
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return fixture.controller->duplicates.size() == 2; }, 1000));
    // The controller notes where the focus was when it was called. By then it has to be back on
    // the outline and out of the field.
    EXPECT_EQ(fixture.controller->duplicates.last(), QStringLiteral("outline focused"))
        << "the edit was committed before duplicating";
}

TEST(OutlineDisclosure, RowsGetTheirRowViewsImagesAndClickingExpands)
{
    OutlineFixture fixture;
    fixture.show();
    VLIOutlineView& outline = *fixture.outline;
    VLITableRowView* rowView = outline.tableRowViewAtRow(0, false);
    ASSERT_NE(rowView, nullptr);
    VLIOutlineViewDisclosureButton* button = rowView->outlineDisclosureButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->showsStateByAlpha());
    // Equal cache keys mean the very same image data, so no pixels need comparing.
    EXPECT_EQ(button->collapsedImage().cacheKey(), TestRowView::collapsedImage().cacheKey());
    EXPECT_EQ(button->expandedImage().cacheKey(), TestRowView::expandedImage().cacheKey());
    EXPECT_FALSE(button->isForceHidden());
    EXPECT_EQ(button->geometry(), outline.frameOfOutlineCellAtRow(0));
    // A button that took the focus would pull it away from the outline or from a field being
    // edited.
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);

    const int rowsBefore = outline.numberOfRows();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(outline.isItemExpanded(bktest::at(*fixture.tree, QStringLiteral("Item 0"))));
    // Item 0 has two children in this fixture, so its expansion adds two rows.
    EXPECT_EQ(outline.numberOfRows(), rowsBefore + 2);
    EXPECT_EQ(button->cell().image().cacheKey(), TestRowView::expandedImage().cacheKey());

    // The controller's answer hides a row that cannot collapse.
    VLITableRowView* leafRow = outline.tableRowViewAtRow(1, false);
    ASSERT_NE(leafRow, nullptr);
    EXPECT_EQ(leafRow->outlineDisclosureButton(), nullptr) << "a leaf row has no button of its own";
}

TEST(OutlineDisclosure, ARowThatCannotCollapseHidesItsButtonUntilItCanAgain)
{
    OutlineFixture fixture;
    fixture.show();
    VLIOutlineView& outline = *fixture.outline;
    BKTreeNode* item1 = bktest::at(*fixture.tree, QStringLiteral("Item 1"));
    VLIOutlineViewDisclosureButton* button = outline.tableRowViewAtRow(1, false)->outlineDisclosureButton();
    ASSERT_NE(button, nullptr);
    // Makes sure the button showed to begin with; otherwise finding it hidden later would prove
    // nothing.
    ASSERT_TRUE(button->isVisible());

    fixture.controller->notCollapsible.insert(QStringLiteral("Item 1"));
    outline.reloadItem(item1);
    // Fetched again after each reload, because a reload may give the row another row view or
    // button.
    button = outline.tableRowViewAtRow(1, false)->outlineDisclosureButton();
    EXPECT_TRUE(button->isForceHidden());
    // Being marked as hidden is not enough: the widget itself has to be out of sight as well.
    EXPECT_FALSE(button->isVisible());

    fixture.controller->notCollapsible.clear();
    outline.reloadItem(item1);
    button = outline.tableRowViewAtRow(1, false)->outlineDisclosureButton();
    EXPECT_FALSE(button->isForceHidden());
    EXPECT_TRUE(button->isVisible()) << "shown again, not left hidden until the next layout";
}

TEST(OutlineDisclosure, FakeButtonsStandInForRowsThatCannotExpand)
{
    OutlineFixture fixture(2, 1);
    fixture.outline->wantsFake = true;
    fixture.outline->expandItem(bktest::at(*fixture.tree, QStringLiteral("Item 0")));
    fixture.show();
    VLIOutlineView& outline = *fixture.outline;
    const int leaf = fixture.rowOf(QStringLiteral("Item 0/Item 0.0"));
    VLITableRowView* rowView = outline.tableRowViewAtRow(leaf, false);
    ASSERT_NE(rowView, nullptr);
    VLIOutlineViewDisclosureButton* fake = VLIOutlineView::fakeDisclosureButtonForRowView(rowView);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(rowView->outlineDisclosureButton(), fake);
    EXPECT_FALSE(fake->isEnabled());
    // Both states have the leaf image, so the picture cannot depend on whether the row counts as
    // expanded.
    EXPECT_EQ(fake->collapsedImage().cacheKey(), TestRowView::leafImage().cacheKey());
    EXPECT_EQ(fake->expandedImage().cacheKey(), TestRowView::leafImage().cacheKey());
    EXPECT_EQ(fake->geometry(), outline.frameOfOutlineCellAtRow(leaf));
    EXPECT_EQ(VLIOutlineView::fakeDisclosureButtonForRowView(outline.tableRowViewAtRow(0, false)), nullptr)
        << "an expandable row keeps its own button";

    // The row goes away with its parent's collapse: so does the fake button.
    QPointer<VLIOutlineViewDisclosureButton> guarded = fake;
    outline.collapseItem(bktest::at(*fixture.tree, QStringLiteral("Item 0")));
    QCoreApplication::processEvents();
    EXPECT_EQ(VLIOutlineView::fakeDisclosureButtonForRowView(rowView), nullptr);
    // Qt holds back deletions asked for with deleteLater(), and processEvents() alone need not
    // carry them out here. This delivers them, so the pointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guarded.isNull());
}

TEST(OutlineReload, TellsTheControllerAndMarksTheReloadedCell)
{
    OutlineFixture fixture;
    fixture.show();
    VLIOutlineView& outline = *fixture.outline;
    // Counts are compared with their values at this point, since setting up and showing the
    // fixture may already have reloaded.
    const int will = fixture.controller->willReloads;
    const int did = fixture.controller->didReloads;
    outline.reloadData();
    EXPECT_EQ(fixture.controller->willReloads, will + 1);
    EXPECT_EQ(fixture.controller->didReloads, did + 1);

    // Clears the updates left over from the reload, so a mark found below can come only from
    // reloadItem().
    TableCellView::performPendingUpdates();
    BKTreeNode* node = bktest::at(*fixture.tree, QStringLiteral("Item 2"));
    auto* cell = qobject_cast<TitleCell*>(outline.cellViewForItem(node, false));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->needsUpdateCellContents());
    const int updates = cell->updates;
    outline.reloadItem(node);
    // The reload may have put another cell in the row, so the old pointer is not relied on.
    cell = qobject_cast<TitleCell*>(outline.cellViewForItem(node, false));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->needsUpdateCellContents());
    EXPECT_TRUE(cell->needsUpdateNote());
    // Reloading only marks the cell. The repaint and the display blocks are what make it update,
    // which the rising count shows.
    fixture.window.repaint();
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_GT(cell->updates, updates);
    EXPECT_EQ(outline.cellViewForItem(nullptr, false), nullptr);
    // The row count is one past the last valid index, the nearest wrong row there is.
    EXPECT_EQ(outline.tableCellViewAtRow(outline.numberOfRows(), false), nullptr);
    EXPECT_EQ(outline.tableRowViewAtRow(outline.numberOfRows(), false), nullptr);
}

// A type of its own, by which overlayViewOfClass() can find it.
class TestOverlay : public VLIOutlineOverlayView {
    Q_OBJECT
public:
    using VLIOutlineOverlayView::VLIOutlineOverlayView;
};

class OverlaidOutlineView : public TestOutlineView {
    Q_OBJECT
public:
    std::vector<VLIOutlineOverlayViewClass> overlayViewClasses() const override
    {
        // Pairs the type with a function that makes the overlay. The outline passes itself in, so
        // the overlay knows which rows it lies over.
        return {{typeid(TestOverlay), [](VLIOutlineView& outline) { return new TestOverlay(outline); }}};
    }
};

TEST(OutlineOverlays, LieOverTheRowsAndLetClicksThrough)
{
    bktest::Model model;
    for (int i = 0; i < 5; ++i)
        model.add(model.root, QStringLiteral("Item %1").arg(i));
    bktest::Tree tree(model);
    QMainWindow window;
    auto* outline = new OverlaidOutlineView;
    outline->setAnimationsEnabled(false);
    // The window takes ownership of the outline here. The controller refers to the outline and is
    // declared after the window, so it goes first.
    window.setCentralWidget(outline);
    window.resize(300, 200);
    TestController controller(tree, *outline);
    window.show();
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return outline->isVisible(); }, 1000));

    auto* overlay = outline->overlayViewOfClass<TestOverlay>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->outlineView(), outline);
    EXPECT_EQ(overlay->geometry(), outline->viewport()->rect());
    // Qt stacks sibling widgets in the order of the child list, with the last on top.
    EXPECT_EQ(outline->viewport()->children().last(), overlay) << "above the rows";

    // A click where row 2's field lies reaches the field, through the overlay.
    const QPoint inRow2 = outline->rectOfRow(2).center() - QPoint(0, outline->verticalScrollBar()->value());
    // childAt() passes over widgets that are transparent to the mouse, so it answers with what a
    // real click would reach.
    QWidget* hit = outline->viewport()->childAt(inRow2);
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit, overlay) << "the overlay is never hit";
    auto* cell = qobject_cast<TitleCell*>(outline->tableCellViewAtRow(2, false));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(hit, cell->title);
    const QPoint inWindow = outline->viewport()->mapTo(&window, inRow2);
    // Sent to the window and not to the field, so Qt has to find the target itself. A click sent
    // straight to the field would succeed even under an overlay that blocks it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inWindow);
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return cell->title->hasFocus(); }, 1000));
}

} // namespace

#include "OutlineViewCoreTests.moc"
