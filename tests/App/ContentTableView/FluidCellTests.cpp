// The fluid rows in a real content outline: which items a row shows as its
// selection changes, the flag and note buttons clicked as a person clicks
// them, and the row's height following its items.

#include "../ContentControllers/ContentOutlineTestSupport.h"

#include "App/ContentTableView/ActionProxyFluidTableCellView.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectCoalescer.h"
#include "App/ContentTableView/TagCollectionView.h"
#include "App/ContentTableView/TagView.h"
#include "App/ContentTableView/VLIContentTableRowView.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "App/ContentTableView/VLIActionProxyCellView.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <map>
#include <set>

namespace velloc::test {
namespace {

class FluidCellTest : public ContentOutlineTest {
protected:
    ActionFluidTableCellView* cellOf(TDOObject* object)
    {
        return qobject_cast<ActionFluidTableCellView*>(outline_->viewAtRow(row(object), true));
    }
    void settleRows()
    {
        display();
        ReactiveObjectCoalescer::performCoalescedReactions();
        TableCellView::performPendingUpdates();
        display();
    }
    // Every row expanded, none selected, in a window that shows a few rows
    // at a time (so scrolling recycles cells); the number of rows.
    int showAFewRowsAtATime()
    {
        expandAll();
        select({});
        window_->resize(500, 90);
        settleRows();
        return outline_->numberOfRows();
    }
    // The editing list's items a fluid row can show (the flag, note and tags have other controls).
    QStringList editingKeys()
    {
        QStringList keys;
        for (OutlineMetadataItem item : controller_->metadataItemsLayoutManager()->fluidLayout().editingFieldItems)
            if (item != OutlineMetadataItem::Flagged && item != OutlineMetadataItem::Note && item != OutlineMetadataItem::Tags)
                keys << OutlineMetadataItemModelKey(item);
        return keys;
    }
};

TEST_F(FluidCellTest, ItemsFollowTheSelection)
{
    collateByFolder(false);
    expandAll();
    ASSERT_GE(row(taxes), 0) << rows();
    ASSERT_TRUE(cellOf(taxes));
    struct Case {
        const char* name;
        std::function<void()> select;
        bool everyEditingItem;
    };
    const Case cases[] = {
        {"unselected: only the set items", [&] { select({}); }, false},
        {"singly selected: every editing item", [&] { select({taxes}); }, true},
        {"selected with another: only the set items again", [&] { select({taxes, paint}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        settleRows();
        ActionFluidTableCellView* cell = cellOf(taxes);
        ASSERT_TRUE(cell);
        const QStringList shown = cell->attachedFieldKeys();
        EXPECT_TRUE(shown.contains(VLMTaskDateDue)) << shown.join(QLatin1Char(',')).toStdString();
        if (c.everyEditingItem) {
            for (const QString& key : editingKeys()) {
                if (key != VLMTaskAssignedProjectTask || VLMTask::shouldShowProjectOutlineMetadataItem(taxes)) {
                    EXPECT_TRUE(shown.contains(key)) << key.toStdString();
                }
            }
            // Empty items are dimmed, the set one shown in full.
            auto* defer = qobject_cast<VLIMetadataItemIconTextField*>(cell->existingFieldView(VLMTaskDateToStart));
            ASSERT_TRUE(defer);
            EXPECT_EQ(defer->conditionalDisplayStyle(), VLIConditionalDisplayStyleSubdued);
            auto* due = qobject_cast<VLIMetadataItemIconTextField*>(cell->existingFieldView(VLMTaskDateDue));
            ASSERT_TRUE(due);
            EXPECT_EQ(due->conditionalDisplayStyle(), VLIConditionalDisplayStyleVisible);
            EXPECT_FALSE(due->valueField()->text().isEmpty());
        } else {
            EXPECT_FALSE(shown.contains(VLMTaskDateToStart)) << "taxes has no defer date";
            EXPECT_FALSE(shown.contains(VLMTaskEstimatedTimeSpan));
        }
    }
}

TEST_F(FluidCellTest, FlagButtonFlagsTheRowInOneUndoStep)
{
    collateByFolder(false);
    expandAll();
    select({draft});
    settleRows();
    ActionFluidTableCellView* cell = cellOf(draft);
    ASSERT_TRUE(cell);
    VLIAccessoryButton* flag = cell->flagAccessoryButton();
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->accessibilityValue(), QStringLiteral("Unflagged"));
    ASSERT_FALSE(draft->isFlagged());
    outline_->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(flag, Qt::LeftButton, {}, flag->rect().center());
    settleRows();
    EXPECT_TRUE(draft->isFlagged());
    EXPECT_TRUE(outline_->hasFocus()) << "the click leaves the keyboard in the outline, for the arrows";
    cell = cellOf(draft);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->flagAccessoryButton()->accessibilityValue(), QStringLiteral("Flagged"));
    EXPECT_EQ(cell->flagAccessoryButton()->conditionalDisplayStyle(), VLIConditionalDisplayStyleVisible);
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    settleRows();
    EXPECT_FALSE(draft->isFlagged()) << "one undo step takes the flag back";
    // A flag inherited from the parent says so.
    step([&] { ship->setFlagged(true); });
    settleRows();
    cell = cellOf(build);
    ASSERT_TRUE(cell);
    step([&] { build->setFlagged(false); });
    settleRows();
    EXPECT_EQ(cellOf(build)->flagAccessoryButton()->accessibilityValue(), QStringLiteral("Inherited Flagged"));
}

TEST_F(FluidCellTest, TheFlagIsTintedForItsStateOncePerColour)
{
    const QColor tint = [] {
        const QColor c = VLIMetadataItemsLayoutManager::tintColorForAppAreaIdentifier(VLMAppAreaIdentifier::Flagged);
        return c.isValid() ? c : QColor(0xe8, 0x8a, 0x1a);
    }();
    const QColor unflagged = QGuiApplication::palette().color(QPalette::PlaceholderText);
    struct Case {
        bool local, effective, highlighted;
        QImage shape;
        QColor colour;
        QString value;
    };
    const QImage outline = VLIMetadataItemsLayoutManager::flaggedAttributePlatformIcon();
    const QImage filled = VLIMetadataItemsLayoutManager::flaggedFilledAttributePlatformIcon();
    const Case cases[] = {
        {true, true, false, filled, tint, QStringLiteral("Flagged")},
        {false, true, false, outline, tint, QStringLiteral("Inherited Flagged")},
        {false, false, false, outline, unflagged, QStringLiteral("Unflagged")},
        {false, false, true, outline, tint, QStringLiteral("Unflagged")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString() + (c.highlighted ? " highlighted" : ""));
        const QVariantMap config = VLIActionProxyCellView::flagConfiguration(c.local, c.effective, c.highlighted);
        const QImage image = config.value(VLIConditionalConfigurationKeyImage).value<QImage>();
        EXPECT_EQ(config.value(VLIConditionalConfigurationKeyAccessibilityValue).toString(), c.value);
        ASSERT_EQ(image.size(), c.shape.size());
        // Every pixel keeps the icon's alpha and takes the state's colour.
        const QImage shape = c.shape.convertToFormat(QImage::Format_ARGB32);
        const QImage shown = image.convertToFormat(QImage::Format_ARGB32);
        int coloured = 0;
        for (int y = 0; y < shape.height(); ++y) {
            for (int x = 0; x < shape.width(); ++x) {
                const QColor want = shape.pixelColor(x, y), got = shown.pixelColor(x, y);
                ASSERT_NEAR(got.alpha(), want.alpha(), 1) << x << "," << y;
                if (want.alpha() == 255) {
                    ++coloured;
                    EXPECT_EQ(got.rgb(), c.colour.rgb()) << x << "," << y;
                }
            }
        }
        EXPECT_GT(coloured, 0);
        // The next row in the same state is handed the same image, not a new one.
        const QImage again = VLIActionProxyCellView::flagConfiguration(c.local, c.effective, c.highlighted)
                                 .value(VLIConditionalConfigurationKeyImage)
                                 .value<QImage>();
        EXPECT_EQ(again.cacheKey(), image.cacheKey());
    }
}

TEST_F(FluidCellTest, NoteButtonOpensAndClosesTheNote)
{
    collateByFolder(false);
    expandAll();
    select({taxes});
    settleRows();
    ActionFluidTableCellView* cell = cellOf(taxes);
    ASSERT_TRUE(cell);
    VLIAccessoryButton* note = cell->noteAccessoryButton();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->accessibilityValue(), QStringLiteral("Includes note"));
    EXPECT_EQ(note->conditionalDisplayStyle(), VLIConditionalDisplayStyleVisible);
    BKTreeNode* taxesNode = node(taxes);
    ASSERT_FALSE(controller_->isNodeNoteExpanded(taxesNode));
    QTest::mouseClick(note, Qt::LeftButton, {}, note->rect().center());
    settleRows();
    EXPECT_TRUE(controller_->isNodeNoteExpanded(taxesNode));
    cell = cellOf(taxes);
    QTest::mouseClick(cell->noteAccessoryButton(), Qt::LeftButton, {}, cell->noteAccessoryButton()->rect().center());
    settleRows();
    EXPECT_FALSE(controller_->isNodeNoteExpanded(taxesNode));
}

// The row's background leaves the content's edge padding at both ends; the
// buttons and items at the trailing end stay on it rather than in the margin,
// where a full-width window cut the note button in half.
TEST_F(FluidCellTest, ButtonsAndItemsStayOnTheRowsBackground)
{
    collateByFolder(false);
    expandAll();
    step([&] { taxes->setFlagged(true); });
    select({taxes});
    for (const int width : {360, 500, 900}) {
        SCOPED_TRACE(width);
        window_->resize(width, 700);
        settleRows();
        ActionFluidTableCellView* cell = cellOf(taxes);
        ASSERT_TRUE(cell);
        auto* rowView = qobject_cast<platform::TableRowView*>(cell->parentWidget());
        ASSERT_TRUE(rowView);
        const QRect background = rowView->emphasisRect();
        ASSERT_FALSE(background.isEmpty());
        const auto inRow = [&](QWidget* widget) { return QRect(widget->mapTo(rowView, QPoint()), widget->size()); };
        for (QWidget* button : {static_cast<QWidget*>(cell->flagAccessoryButton()), static_cast<QWidget*>(cell->noteAccessoryButton())}) {
            ASSERT_TRUE(button && button->isVisible());
            EXPECT_TRUE(background.contains(inRow(button))) << inRow(button).right() << " past " << background.right();
        }
        VLIMetadataFluidLayoutView* items = cell->metadataFluidLayoutView();
        ASSERT_TRUE(items && items->isVisible());
        EXPECT_LE(inRow(items).right(), background.right());
    }
}

TEST_F(FluidCellTest, TheLastRowOfAGroupKeepsItsSpacingBelowItsContent)
{
    collateByFolder(false);
    expandAll();
    select({});
    settleRows();
    // Two rows of one tag each, one of them the last of its project.
    ActionFluidTableCellView* inside = cellOf(groceries);
    ActionFluidTableCellView* last = cellOf(plumber);
    ASSERT_TRUE(inside && last);
    auto* lastRow = qobject_cast<VLIContentTableRowView*>(last->parentWidget());
    auto* insideRow = qobject_cast<VLIContentTableRowView*>(inside->parentWidget());
    ASSERT_TRUE(lastRow && insideRow);
    ASSERT_TRUE(lastRow->needsGroupBottomSpacing());
    ASSERT_FALSE(insideRow->needsGroupBottomSpacing());
    EXPECT_GT(last->height(), inside->height()) << "the spacing is part of the row";
    EXPECT_EQ(last->titleField()->geometry().top(), inside->titleField()->geometry().top());
    EXPECT_EQ(last->titleField()->height(), inside->titleField()->height()) << "the title does not take the spacing";
    EXPECT_EQ(last->metadataFluidLayoutView()->geometry().top(), inside->metadataFluidLayoutView()->geometry().top());
}

TEST_F(FluidCellTest, RowGrowsAndShrinksWithItsItems)
{
    collateByFolder(false);
    expandAll();
    select({});
    settleRows();
    ASSERT_GE(row(review), 0);
    const int bare = outline_->rectOfRow(row(review)).height();
    ASSERT_TRUE(cellOf(review));
    EXPECT_TRUE(cellOf(review)->attachedFieldKeys().isEmpty());
    step([&] { review->setDateDue(clock.now.addDays(2)); });
    settleRows();
    const int withDue = outline_->rectOfRow(row(review)).height();
    EXPECT_GT(withDue, bare) << "a due date adds the metadata line";
    ActionFluidTableCellView* cell = cellOf(review);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->attachedFieldKeys(), QStringList{VLMTaskDateDue});
    QWidget* due = cell->existingFieldView(VLMTaskDateDue);
    ASSERT_TRUE(due);
    EXPECT_TRUE(cell->rect().contains(due->mapTo(cell, due->rect().bottomRight()))) << "the item lies inside the row";
    step([&] { review->setDateDue(QDateTime()); });
    settleRows();
    EXPECT_EQ(outline_->rectOfRow(row(review)).height(), bare) << "and the row shrinks back";
}

TEST_F(FluidCellTest, RowsScrolledIntoViewKeepTheHeightsTheyWereMeasuredWith)
{
    collateByFolder(false);
    expandAll();
    review->setDateDue(clock.now.addDays(2)); // one row with a metadata line
    select({});
    settleRows();
    window_->resize(500, 90); // a few rows in view: the others' cells are reused
    settleRows();
    const int rowCount = outline_->numberOfRows();
    ASSERT_GE(rowCount, 6) << rows();
    std::vector<int> heights;
    for (int r = 0; r < rowCount; ++r)
        heights.push_back(outline_->rectOfRow(r).height());
    auto& counting = static_cast<CountingContentOutlineController&>(*controller_);
    counting.heightRequests = 0;

    outline_->scrollRowToVisible(rowCount - 1);
    settleRows();
    outline_->scrollRowToVisible(0);
    settleRows();
    // Binding a cell to a row shows the items the row was measured with: no
    // row is measured again, and the heights stay.
    EXPECT_EQ(counting.heightRequests, 0);
    for (int r = 0; r < rowCount; ++r)
        EXPECT_EQ(outline_->rectOfRow(r).height(), heights[size_t(r)]) << r;
    ASSERT_TRUE(cellOf(review));
    EXPECT_EQ(cellOf(review)->attachedFieldKeys(), QStringList{VLMTaskDateDue});
}

// A row in view is measured by the cell that shows it: rows whose heights
// are no longer known (every cached height dropped too) get, as a scroll
// brings them into view in reused cells, the heights the prototype gives them.
TEST_F(FluidCellTest, RowsMeasuredByTheirOwnCellsGetThePrototypesHeights)
{
    // Over a hundred rows: they are measured as they are reached, not at once.
    step([&] {
        for (int i = 0; i < 120; ++i) {
            VLMTask* extra = action(QStringLiteral("Extra %1").arg(i), home->task());
            if (i % 2)
                extra->setDateDue(clock.now.addDays(i % 9));
            if (i % 3 == 0)
                extra->addTags({errands});
            if (i % 5 == 0)
                extra->setEstimatedMinutes(15);
        }
        ship->setDateDue(clock.now.addDays(4)); // inherited by Build and Announce
        draft->addTags({errands});
        review->setEstimatedMinutes(30);
    });
    collateByFolder(false);
    expandAll();
    select({});
    window_->resize(500, 90); // a few rows in view: cells pass from action to action
    settleRows();
    const int rowCount = outline_->numberOfRows();
    ASSERT_GT(rowCount, 120);
    // Every row measured by the prototype: each while its row has no view
    // (the top rows once the view is at the end).
    std::vector<int> measured(static_cast<size_t>(rowCount), -1);
    for (int sweep = 0; sweep < 2; ++sweep) {
        outline_->verticalScrollBar()->setValue(sweep == 0 ? 0 : outline_->verticalScrollBar()->maximum());
        settleRows();
        for (int r = 0; r < rowCount; ++r) {
            if (measured[size_t(r)] >= 0 || outline_->viewAtRow(r, false))
                continue;
            VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(controller_.get());
            measured[size_t(r)] = int(std::lround(controller_->outlineViewHeightOfRowByItem(outline_, outline_->itemAtRow(r))));
        }
    }
    outline_->verticalScrollBar()->setValue(0);
    settleRows();
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = pass; r < rowCount; r += 7) {
            SCOPED_TRACE(::testing::Message() << "pass " << pass << ", row " << r);
            VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(controller_.get());
            std::vector<int> all(static_cast<size_t>(rowCount));
            for (int i = 0; i < rowCount; ++i)
                all[size_t(i)] = i;
            outline_->noteHeightOfRowsNeedMeasuring(all);
            // Scrolled as a person scrolls (a row asked for by index would be
            // measured with every row above it before it comes into view).
            int y = 0;
            for (int i = 0; i < r; ++i)
                y += measured[size_t(i)];
            outline_->verticalScrollBar()->setValue(y);
            settleRows();
            for (int i = 0; i < rowCount; ++i) {
                if (outline_->viewAtRow(i, false)) {
                    EXPECT_EQ(outline_->rectOfRow(i).height(), measured[size_t(i)]) << "row " << i;
                }
            }
        }
    }
}

// What a row shows of its action, read from its widgets.
QString shownValues(ActionFluidTableCellView* cell)
{
    QStringList parts;
    parts << cell->titleField()->text();
    parts << QString::number(quintptr(cell->statusCircle()->task()), 16);
    parts << cell->statusCircle()->accessibleDescription();
    parts << cell->flagAccessoryButton()->accessibilityValue()
          << QString::number(int(cell->flagAccessoryButton()->conditionalDisplayStyle()));
    parts << cell->noteAccessoryButton()->accessibilityValue()
          << QString::number(int(cell->noteAccessoryButton()->conditionalDisplayStyle()));
    parts << cell->attachedFieldKeys().join(QLatin1Char(','));
    for (const QString& key : {VLMTaskDateDue, VLMTaskDateToStart}) {
        auto* item = qobject_cast<VLIMetadataItemIconTextField*>(cell->existingFieldView(key));
        const bool attached = cell->attachedFieldKeys().contains(key);
        parts << (item && attached ? item->valueField()->text() : QString());
        // An inherited date reads in its own font, and every date by its name.
        parts << (item && attached ? item->valueField()->font().toString() + QLatin1Char('/') + item->valueField()->accessibleName()
                                   : QString());
        // The icon and the value inside the item, placed for this action's
        // text (a reused row lays them out once, when its line is placed).
        if (item && attached) {
            const QRect icon = item->imageView()->geometry(), value = item->valueField()->geometry();
            parts << QStringLiteral("icon %1,%2,%3,%4 value %5,%6,%7,%8")
                         .arg(icon.x()).arg(icon.y()).arg(icon.width()).arg(icon.height())
                         .arg(value.x()).arg(value.y()).arg(value.width()).arg(value.height());
        }
    }
    if (auto* tags = qobject_cast<TagCollectionView*>(cell->existingFieldView(VLMTaskOrderedTags));
        tags && cell->attachedFieldKeys().contains(VLMTaskOrderedTags))
        for (TagView* tag : tags->visibleTagViews())
            parts << tag->text();
    // Where the line put each item, and whether it shows: a place left from
    // the previous action's widths would differ from a fresh row's.
    for (const QString& key : cell->attachedFieldKeys()) {
        QWidget* item = cell->existingFieldView(key);
        const QRect frame = item ? item->geometry() : QRect();
        parts << QStringLiteral("%1@%2,%3,%4,%5:%6")
                     .arg(key)
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(item && item->isVisibleTo(cell));
    }
    const QWidget* line = cell->metadataFluidLayoutView();
    // (Its width follows the window's, which a scroll bar narrows.)
    parts << QStringLiteral("line %1:%2").arg(line->height()).arg(line->isVisibleTo(cell));
    // The title and the line below it are placed by the row's layout, which
    // a recycled row gets once, when it is filled.
    const QRect title = cell->titleField()->geometry();
    parts << QStringLiteral("title %1,%2,%3 line at %4").arg(title.x()).arg(title.y()).arg(title.height()).arg(line->y());
    parts << cell->titleField()->palette().color(QPalette::Text).name(QColor::HexArgb);
    return parts.join(QLatin1Char('|'));
}

// A cell going to the reuse pool stops observing without pushing its
// action's values away; the next action's are pushed over them. A value the
// previous action had and the next one lacks (a flag, a note, a date, a tag)
// must not stay behind, and the reused row follows and edits its own action.
TEST_F(FluidCellTest, ReusedRowsShowTheirOwnActionOnlyAndEditIt)
{
    collateByFolder(false);
    expandAll();
    oldChore->setDateCompleted(clock.now.addDays(-1));
    // Build and Announce inherit Ship's due date; Taxes has one of its own.
    ship->setDateDue(clock.now.addDays(4));
    select({});
    window_->resize(500, 1400); // every row in view, each cell bound once
    settleRows();
    const int rowCount = outline_->numberOfRows();
    ASSERT_GE(rowCount, 8) << rows();
    std::map<TDOObject*, QString> fresh;
    for (int r = 0; r < rowCount; ++r) {
        auto* cell = qobject_cast<ActionFluidTableCellView*>(outline_->viewAtRow(r, false));
        auto* object = dynamic_cast<TDOObject*>(static_cast<BKTreeNode*>(outline_->itemAtRow(r))->modelObject());
        if (cell && object)
            fresh[object] = shownValues(cell);
    }
    ASSERT_TRUE(fresh.count(taxes) && fresh.count(build) && fresh.count(draft) && fresh.count(paint)) << rows();
    EXPECT_NE(fresh[taxes], fresh[build]);
    {
        // A cell passing between them must change the due date's font and name.
        auto dueOf = [&](TDOObject* object) {
            auto* item = qobject_cast<VLIMetadataItemIconTextField*>(cellOf(object)->existingFieldView(VLMTaskDateDue));
            return item ? item->valueField() : nullptr;
        };
        ASSERT_TRUE(dueOf(taxes) && dueOf(build));
        EXPECT_NE(dueOf(taxes)->font(), dueOf(build)->font()) << "an inherited date has a font of its own";
        EXPECT_NE(dueOf(taxes)->accessibleName(), dueOf(build)->accessibleName());
    }

    window_->resize(500, 90); // a few rows at a time: cells pass from action to action
    settleRows();
    auto checkRowsInView = [&](const char* where) {
        int checked = 0;
        for (int r = 0; r < rowCount; ++r) {
            auto* cell = qobject_cast<ActionFluidTableCellView*>(outline_->viewAtRow(r, false));
            auto* object = dynamic_cast<TDOObject*>(static_cast<BKTreeNode*>(outline_->itemAtRow(r))->modelObject());
            if (!cell || !object || !fresh.count(object))
                continue;
            ++checked;
            EXPECT_EQ(shownValues(cell).toStdString(), fresh[object].toStdString()) << where << ", row " << r;
        }
        EXPECT_GT(checked, 0) << where;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < rowCount; r += 2) {
            outline_->scrollRowToVisible(r);
            settleRows();
            checkRowsInView("down");
        }
        for (int r = rowCount - 1; r >= 0; r -= 3) {
            outline_->scrollRowToVisible(r);
            settleRows();
            checkRowsInView("up");
        }
    }

    // A change to an action in view shows in its reused row.
    outline_->scrollRowToVisible(row(taxes));
    settleRows();
    ASSERT_TRUE(cellOf(taxes));
    step([&] {
        taxes->setFlagged(true);
        taxes->setDateDue(QDateTime());
    });
    settleRows();
    ActionFluidTableCellView* cell = cellOf(taxes);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->flagAccessoryButton()->accessibilityValue(), QStringLiteral("Flagged"));
    EXPECT_FALSE(cell->attachedFieldKeys().contains(VLMTaskDateDue));

    // A click in a reused row acts on the action it shows now.
    outline_->scrollRowToVisible(row(draft));
    settleRows();
    cell = cellOf(draft);
    ASSERT_TRUE(cell);
    ASSERT_FALSE(draft->isFlagged());
    QTest::mouseClick(cell->flagAccessoryButton(), Qt::LeftButton, {}, cell->flagAccessoryButton()->rect().center());
    settleRows();
    EXPECT_TRUE(draft->isFlagged());
    EXPECT_FALSE(paint->isFlagged());
    EXPECT_FALSE(review->isFlagged());
    ASSERT_TRUE(cellOf(draft));
    EXPECT_EQ(cellOf(draft)->flagAccessoryButton()->accessibilityValue(), QStringLiteral("Flagged"));
}

// A cell that showed one action and shows another now follows the new one
// only: edits of the action it showed before (its title, flag, due date)
// neither mark it for a refresh nor change what it shows, and deleting that
// action leaves it whole, still following the action it shows.
TEST_F(FluidCellTest, AReusedRowNoLongerFollowsTheActionItShowedBefore)
{
    collateByFolder(false);
    const int rowCount = showAFewRowsAtATime();
    ASSERT_GE(rowCount, 8) << rows();
    auto objectAt = [&](int r) { return static_cast<BKTreeNode*>(outline_->itemAtRow(r))->modelObject(); };
    // The first action row's cell, scrolled down until it shows another action.
    VLMTask* before = nullptr;
    QPointer<ActionFluidTableCellView> cell;
    int first = 0;
    for (; first < rowCount && !cell; ++first) {
        before = dynamic_cast<VLMTask*>(objectAt(first));
        cell = before ? qobject_cast<ActionFluidTableCellView*>(outline_->viewAtRow(first, false)) : nullptr;
    }
    ASSERT_TRUE(cell) << rows();
    VLMTask* now = nullptr;
    for (int r = first; r < rowCount && !now; ++r) {
        outline_->scrollRowToVisible(r);
        settleRows();
        for (int v = 0; v < rowCount && !now; ++v)
            if (outline_->viewAtRow(v, false) == cell.data() && objectAt(v) != before)
                now = dynamic_cast<VLMTask*>(objectAt(v));
    }
    ASSERT_TRUE(now) << "the first row's cell was never reused";
    ASSERT_EQ(outline_->viewAtRow(row(before), false), nullptr);
    const QString shown = shownValues(cell);

    step([&] {
        before->setName(QStringLiteral("Renamed out of view"));
        before->setFlagged(!before->isFlagged());
        before->setDateDue(clock.now.addDays(2));
    });
    EXPECT_FALSE(cell->needsUpdateCellContents());
    settleRows();
    ASSERT_TRUE(cell);
    EXPECT_EQ(shownValues(cell).toStdString(), shown.toStdString());

    step([&] { now->setName(QStringLiteral("Renamed in view")); });
    settleRows();
    ASSERT_TRUE(cellOf(now));
    EXPECT_EQ(cellOf(now)->titleField()->text(), QStringLiteral("Renamed in view"));

    step([&] { context.deleteObject(before); });
    settleRows();
    ASSERT_TRUE(cellOf(now));
    EXPECT_EQ(cellOf(now)->titleField()->text(), QStringLiteral("Renamed in view"));
    step([&] { now->setFlagged(!now->isFlagged()); });
    settleRows();
    ASSERT_TRUE(cellOf(now));
    EXPECT_EQ(cellOf(now)->flagAccessoryButton()->accessibilityValue(),
              now->isFlagged() ? QStringLiteral("Flagged") : QStringLiteral("Unflagged"));
}

// A cell waiting in the reuse pool still holds what it observed of its last
// action, silently: edits of that action neither mark it nor change what it
// shows, and deleting the action leaves it whole. Back in a row it shows that
// row's action as it is now (the same action, edited meanwhile, or another),
// and follows its edits.
TEST_F(FluidCellTest, ACellInTheReusePoolHearsNothingOfItsLastAction)
{
    collateByFolder(false);
    expandAll();
    select({});
    window_->resize(500, 1400); // every row in view
    settleRows();
    const int rowCount = outline_->numberOfRows();
    ASSERT_GE(rowCount, 8) << rows();
    auto objectAt = [&](int r) { return dynamic_cast<TDOObject*>(static_cast<BKTreeNode*>(outline_->itemAtRow(r))->modelObject()); };
    std::map<TDOObject*, QString> fresh;
    VLMTask* last = nullptr;
    QPointer<ActionFluidTableCellView> cell;
    for (int r = 0; r < rowCount; ++r) {
        auto* shown = qobject_cast<ActionFluidTableCellView*>(outline_->viewAtRow(r, false));
        if (!shown || !objectAt(r))
            continue;
        fresh[objectAt(r)] = shownValues(shown);
        if (auto* task = dynamic_cast<VLMTask*>(objectAt(r)); task && task->children().empty()) {
            last = task;
            cell = shown;
        }
    }
    ASSERT_TRUE(cell) << rows();
    auto sendToPool = [&] {
        window_->resize(500, 90); // the rows below leave, their cells wait for reuse
        settleRows();
        ASSERT_EQ(outline_->viewAtRow(row(last), false), nullptr);
        ASSERT_TRUE(cell);
        ASSERT_EQ(cell->node(), nullptr) << "the cell is in the pool";
    };
    sendToPool();
    const QString pooled = shownValues(cell);
    step([&] {
        last->setName(QStringLiteral("Renamed in the pool"));
        last->setFlagged(!last->isFlagged());
        last->setDateDue(clock.now.addDays(2));
    });
    EXPECT_FALSE(cell->needsUpdateCellContents());
    settleRows();
    ASSERT_TRUE(cell);
    EXPECT_EQ(shownValues(cell).toStdString(), pooled.toStdString());

    // Back in view, the action shows what was done to it meanwhile, and
    // its next edit reaches its row.
    window_->resize(500, 1400);
    settleRows();
    ASSERT_TRUE(cellOf(last));
    EXPECT_EQ(cellOf(last)->titleField()->text(), QStringLiteral("Renamed in the pool"));
    EXPECT_EQ(cellOf(last)->flagAccessoryButton()->accessibilityValue(),
              last->isFlagged() ? QStringLiteral("Flagged") : QStringLiteral("Unflagged"));
    EXPECT_TRUE(cellOf(last)->attachedFieldKeys().contains(VLMTaskDateDue));
    step([&] { last->setName(QStringLiteral("Renamed in view")); });
    settleRows();
    ASSERT_TRUE(cellOf(last));
    EXPECT_EQ(cellOf(last)->titleField()->text(), QStringLiteral("Renamed in view"));

    // Deleted while its cell waits: the cell comes back whole for the other rows.
    cell = cellOf(last);
    sendToPool();
    step([&] { context.deleteObject(last); });
    settleRows();
    ASSERT_TRUE(cell);
    window_->resize(500, 1400);
    settleRows();
    int checked = 0;
    VLMTask* other = nullptr;
    for (int r = 0; r < outline_->numberOfRows(); ++r) {
        auto* shown = qobject_cast<ActionFluidTableCellView*>(outline_->viewAtRow(r, false));
        if (!shown || !fresh.count(objectAt(r)))
            continue;
        ++checked;
        EXPECT_EQ(shownValues(shown).toStdString(), fresh[objectAt(r)].toStdString()) << "row " << r;
        other = dynamic_cast<VLMTask*>(objectAt(r));
    }
    EXPECT_EQ(checked, int(fresh.size()) - 1) << "every action row but the deleted one";
    ASSERT_TRUE(other);
    step([&] { other->setName(QStringLiteral("Renamed after the deletion")); });
    settleRows();
    ASSERT_TRUE(cellOf(other));
    EXPECT_EQ(cellOf(other)->titleField()->text(), QStringLiteral("Renamed after the deletion"));
}

// One prototype measures every row in turn: what it showed of the row
// before must not make the next one taller or shorter, whichever comes first.
TEST_F(FluidCellTest, RowsMeasuredInAnyOrderGetTheHeightsOfTheirOwnItems)
{
    collateByFolder(false);
    expandAll();
    select({});
    settleRows();
    ASSERT_GE(row(build), 0) << rows();
    const double bareBuild = controller_->outlineViewHeightOfRowByItem(outline_, node(build));
    step([&] {
        ship->setDateDue(clock.now.addDays(4)); // inherited by Build and Announce
        draft->addTags({errands});
        review->setEstimatedMinutes(30);
    });
    settleRows();
    const int rowCount = outline_->numberOfRows();
    ASSERT_GE(rowCount, 8) << rows();
    auto measureAll = [&](bool reversed) {
        VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(controller_.get());
        std::vector<double> heights(size_t(rowCount), 0);
        for (int i = 0; i < rowCount; ++i) {
            const int r = reversed ? rowCount - 1 - i : i;
            heights[size_t(r)] = controller_->outlineViewHeightOfRowByItem(outline_, outline_->itemAtRow(r));
        }
        return heights;
    };
    const std::vector<double> forward = measureAll(false);
    const std::vector<double> backward = measureAll(true);
    for (int r = 0; r < rowCount; ++r)
        EXPECT_EQ(forward[size_t(r)], backward[size_t(r)]) << "row " << r << " of " << rows();
    EXPECT_GT(forward[size_t(row(build))], bareBuild) << "an inherited due date adds the metadata line";
    // The rows laid out have the heights measured.
    settleRows();
    for (int r = 0; r < rowCount; ++r)
        EXPECT_EQ(outline_->rectOfRow(r).height(), int(std::lround(forward[size_t(r)]))) << r;
}

// A prototype makes only the items of the row it measures: measuring rows
// of differing items one after another, in either order, it must bring in
// the items it had not made yet and let go of the ones the next row lacks,
// just as a prototype that never measured another row would.
TEST_F(FluidCellTest, OnePrototypeMeasuresRowsOfDifferingItemsAsAFreshOneDoes)
{
    step([&] {
        for (int i = 0; i < 12; ++i) {
            VLMTask* extra = action(QStringLiteral("Extra %1").arg(i), home->task());
            switch (i % 4) {
            case 1: extra->setDateDue(clock.now.addDays(2)); break;
            case 2: extra->addTags({errands}); break;
            case 3:
                extra->setDateDue(clock.now.addDays(3));
                extra->setDateToStart(clock.now.addDays(1));
                extra->setEstimatedMinutes(15);
                extra->addTags({errands});
                break;
            default: break; // nothing on its line
            }
        }
    });
    collateByFolder(false);
    const int rowCount = showAFewRowsAtATime();
    // Rows without views are measured by the prototype.
    std::vector<int> offView;
    for (int r = 0; r < rowCount; ++r)
        if (!outline_->viewAtRow(r, false))
            offView.push_back(r);
    ASSERT_GE(offView.size(), 12u) << rows();
    auto measure = [&](int r) {
        VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(controller_.get());
        return controller_->outlineViewHeightOfRowByItem(outline_, outline_->itemAtRow(r));
    };
    std::map<int, double> fresh;
    std::set<double> distinct;
    for (int r : offView) {
        controller_->dropPrototypeLayoutCells();
        fresh[r] = measure(r);
        distinct.insert(fresh[r]);
    }
    ASSERT_GE(distinct.size(), 3u) << "the rows differ in their items";
    // The shortest rows first (a prototype that made no items yet), then
    // the tallest first (one that made them all).
    std::stable_sort(offView.begin(), offView.end(), [&](int a, int b) { return fresh[a] < fresh[b]; });
    for (bool tallestFirst : {false, true}) {
        controller_->dropPrototypeLayoutCells();
        for (size_t i = 0; i < offView.size(); ++i) {
            const int r = tallestFirst ? offView[offView.size() - 1 - i] : offView[i];
            EXPECT_EQ(measure(r), fresh[r]) << (tallestFirst ? "tallest first, " : "shortest first, ") << "row " << r
                                            << " of " << rows();
        }
    }
}

// The cells key their cached heights by their delegate, the controller: its
// invalidation (and the tests' own) must reach that key, not another part
// of the same object, or a later controller at the address finds the heights.
TEST_F(FluidCellTest, InvalidatingTheControllerDropsTheHeightsItsCellsCached)
{
    collateByFolder(false);
    step([&] { draft->addTags({errands}); });
    expandAll();
    select({});
    settleRows();
    ActionFluidTableCellView* cell = cellOf(draft);
    ASSERT_TRUE(cell);
    const std::optional<quint64> key = cell->heightCacheEnvironmentKey();
    ASSERT_TRUE(key);
    EXPECT_GT(VLIMetadataFluidLayoutViewHeightCache::entryCount(*key), 0) << "the rows' heights were cached";
    VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(controller_.get());
    EXPECT_EQ(VLIMetadataFluidLayoutViewHeightCache::entryCount(*key), -1);
    EXPECT_NE(cell->heightCacheEnvironmentKey(), key) << "the controller is known by a new key";
}

TEST_F(FluidCellTest, ANarrowerWindowWrapsTheSelectedRowsFieldsAndTheRowGrows)
{
    collateByFolder(false);
    expandAll();
    window_->resize(1400, 700);
    select({review});
    settleRows();
    const int wide = outline_->rectOfRow(row(review)).height();
    ActionFluidTableCellView* cell = cellOf(review);
    ASSERT_TRUE(cell);
    ASSERT_GE(cell->attachedFieldKeys().size(), 4) << "a singly selected row shows every field";

    // Narrower than one line of its fields: they wrap, and the row makes room.
    window_->resize(420, 700);
    settleRows();
    cell = cellOf(review);
    ASSERT_TRUE(cell);
    const int narrow = outline_->rectOfRow(row(review)).height();
    EXPECT_GT(narrow, wide);
    for (const QString& key : cell->attachedFieldKeys()) {
        QWidget* field = cell->existingFieldView(key);
        ASSERT_TRUE(field) << key.toStdString();
        EXPECT_TRUE(cell->rect().contains(field->mapTo(cell, field->rect().bottomRight())))
            << key.toStdString() << " lies inside the row";
    }
    window_->resize(1400, 700);
    settleRows();
    EXPECT_EQ(outline_->rectOfRow(row(review)).height(), wide) << "and shrinks back when it is wide again";
}

// Rows measured by the cells a scroll recycles get the heights a fresh
// measure of each row gives: nothing of the row a cell showed before makes
// the next one taller or shorter.
TEST_F(FluidCellTest, RowsMeasuredByRecycledCellsGetTheHeightsOfAFreshMeasure)
{
    collateByFolder(false);
    step([&] {
        ship->setDateDue(clock.now.addDays(4));
        draft->addTags({errands});
        review->setEstimatedMinutes(30);
    });
    const int rowCount = showAFewRowsAtATime();
    ASSERT_GE(rowCount, 8) << rows();
    std::vector<int> scrolled(size_t(rowCount), 0);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < rowCount; ++i) {
            const int r = pass == 0 ? i : rowCount - 1 - i;
            outline_->scrollRowToVisible(r);
            settleRows();
            scrolled[size_t(r)] = outline_->rectOfRow(r).height();
        }
    VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(controller_.get());
    for (int r = 0; r < rowCount; ++r)
        EXPECT_EQ(scrolled[size_t(r)], int(std::lround(controller_->outlineViewHeightOfRowByItem(outline_, outline_->itemAtRow(r)))))
            << "row " << r << " of " << rows();
}

} // namespace
} // namespace velloc::test
