// The columnar action and project rows in a real content outline in a shown
// window: one column per key of the layout manager, in its order, unknown
// keys left out with a log line; the title as wide as the first column; the
// columns elided from the left as the window narrows; empty columns hidden or
// shown dimmed as the preference "ColumnsViewAlwaysShowPlaceholders" says,
// for every row at once; Tab from the title through the shown columns; the
// keyboard's field toggles, also without a delegate that answers them.
#include "../ContentControllers/ContentOutlineTestSupport.h"

#include "App/ContentTableView/ActionProxyColumnarTableCellView.h"
#include "App/ContentTableView/VLIAccessoryButton.h"
#include "App/ContentTableView/VLIConditionalVisibility.h"
#include "App/ContentTableView/VLIDisplayViewOptions.h"
#include "App/ContentTableView/VLIMetadataItemIconTextField.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/ContentTableView/TagEditorView.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectCoalescer.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

#include <QApplication>

namespace velloc::test {
namespace {

using Item = OutlineMetadataItem;

// The log lines of a block.
struct LogCapture {
    // Clears lines left by an earlier capture, because the list is static and outlives each
    // LogCapture.
    LogCapture()
    {
        lines().clear();
        // qInstallMessageHandler takes a plain function pointer, so the lambda can capture nothing
        // and has to write to the static list. While it is installed, messages are collected here
        // and not passed on to the previous handler.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            lines().append(message);
        });
    }
    // Puts the former handler back at the end of the scope. Captures must therefore end in the
    // reverse order of their start, which nested scopes give by themselves.
    ~LogCapture() { qInstallMessageHandler(previous); }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    QtMessageHandler previous;
};

// Puts the outline of the base fixture into columnar layout with seven columns and the placeholder
// preference off. The helpers change the layout or the window through the same settings and events
// the application uses, then flush the pending updates, so that a test can read the cells at once.
class ColumnarCellTest : public ContentOutlineTest {
protected:
    void SetUp() override
    {
        ContentOutlineTest::SetUp();
        // The preference is shared state outside the fixture. It is reset here as well as in
        // TearDown, so a test starts with empty columns hidden whatever ran before it.
        VLPreference::preferenceForKey(VLIColumnsViewAlwaysShowPlaceholdersKey, false)->setBoolValue(false);
        // This order is what the tests compare against: project first, note last. Changing it
        // changes the expected key lists and the counts of 7 and 8 below.
        useColumns({Item::Project, Item::Tags, Item::Defer, Item::Due, Item::EstimatedDuration, Item::Flagged, Item::Note});
        expandAll();
    }
    void TearDown() override
    {
        VLPreference::preferenceForKey(VLIColumnsViewAlwaysShowPlaceholdersKey, false)->setBoolValue(false);
        ContentOutlineTest::TearDown();
    }
    // Builds a complete layout from the items to show. They come first, in the given order and
    // switched on; the remaining items follow, switched off. With {Tags, Due} the order starts
    // Tags on, Due on, then the others off. The first loop does not look for repeats, so an item
    // must be given once.
    void useColumns(const std::vector<Item>& shown, int tagLimit = 0)
    {
        VLIDisplayViewOptions options = VLIDisplayViewOptions::builtInDefaults(VLMSidebarTabIdentifierProjects);
        options.usesColumnarLayout = true;
        options.isExplicitlyCustomizedLayout = true;
        options.nonEditingItemOrder.clear();
        for (Item item : shown)
            options.nonEditingItemOrder.push_back({item, true});
        // The items not shown are listed as off instead of being left out, so the order names each
        // item and none depends on how a missing entry would be read.
        for (Item item : OutlineMetadataItemAllCases())
            if (std::find(shown.begin(), shown.end(), item) == shown.end())
                options.nonEditingItemOrder.push_back({item, false});
        options.editableItems = std::set<Item>(shown.begin(), shown.end());
        options.tagLimit = tagLimit;
        // The options travel as a property list through the global setting, so the layout manager
        // and the cells are reached by way of the settings. The run loop then gets a moment to
        // deliver the change before the display pass.
        step([&] { context.settingWrapper()->setGlobalMetadataItemState(options.propertyList()); });
        platform::RunLoop::runFor(20);
        display();
    }
    // Brings the cells up to date without waiting for timers. Reactions run first because they can
    // mark cells for an update; they run again at the end because updating the cells can queue
    // further reactions.
    void settleDisplay()
    {
        display();
        ReactiveObjectCoalescer::performCoalescedReactions();
        TableCellView::performPendingUpdates();
        ReactiveObjectCoalescer::performCoalescedReactions();
    }
    // Null when the row's view is not a columnar cell, so callers assert before use. Tests ask
    // again after a resize or a selection instead of relying on the row keeping the same view.
    ActionProxyColumnarTableCellView* cellOf(TDOObject* object) const
    {
        return qobject_cast<ActionProxyColumnarTableCellView*>(outline_->viewAtRow(row(object), false));
    }
    // The keys of the columns given a slot now (not elided), left to right.
    static QStringList placedColumns(ActionProxyColumnarTableCellView* cell)
    {
        // Asks the elided variable instead of isHidden(), since an empty column can be hidden by
        // its style and still own a slot. The ordered subviews start with one view that is not a
        // column, hence mid(1).
        QStringList keys;
        for (QWidget* column : cell->metadataColumnsView()->orderedSubviews().mid(1))
            if (!cell->elidedVariableForColumnView(column)->value())
                keys << column->objectName();
        return keys;
    }
    // Lists the columns whether or not they are elided or hidden. Each column view carries its key
    // as its object name, which is what makes the comparison with the layout keys possible.
    static QStringList allColumns(ActionProxyColumnarTableCellView* cell)
    {
        QStringList keys;
        for (QWidget* column : cell->metadataColumnsView()->orderedSubviews().mid(1))
            keys << column->objectName();
        return keys;
    }
    // The event loop has to run between the resize and the settling: it delivers the resize events
    // from which the new column layout follows. The height stays fixed so that only the width
    // varies between calls.
    void resizeWindow(int width)
    {
        window_->resize(width, 700);
        platform::test::runEventLoop();
        settleDisplay();
    }
};

// Checks the chain from the settings to the layout manager's keys and on to the column views of an
// action and a project.
TEST_F(ColumnarCellTest, ColumnsFollowTheLayoutManagersKeysInOrder)
{
    ActionProxyColumnarTableCellView* cell = cellOf(draft);
    ASSERT_TRUE(cell) << rows();
    EXPECT_TRUE(qobject_cast<ActionColumnarTableCellView*>(cell));
    VLIMetadataItemsLayoutManager* manager = controller_->metadataItemsLayoutManager();
    ASSERT_TRUE(manager->usesColumnarLayout());
    // Six keys for the items after Project. The project column is compared on its own below, so
    // this list is matched with columns.mid(1).
    const QStringList expected = {VLMTaskOrderedTags, VLMTaskDateToStart, VLMTaskDateDue,
                                  VLMTaskEstimatedTimeSpan, VLMTaskFlagged, VLMNamedObjectNoteXMLElement};
    QStringList keys = manager->columnFieldKeyPaths();
    ASSERT_EQ(keys.size(), 7);
    QStringList columns = allColumns(cell);
    // A fatal check, because first() on an empty list is not allowed.
    ASSERT_EQ(columns.size(), 7);
    EXPECT_EQ(columns.first(), VLMTaskAssignedProjectTask);
    EXPECT_EQ(columns.mid(1), expected);
    // The lookup by key and the typed accessors must give the very same widget. Two separate views
    // would let one of them show stale values.
    EXPECT_EQ(cell->existingColumnCellViewForKeyPath(VLMTaskOrderedTags), cell->tagsView());
    EXPECT_EQ(cell->existingColumnCellViewForKeyPath(VLMTaskFlagged), cell->flagAccessoryButton());
    EXPECT_EQ(cell->existingColumnCellViewForKeyPath(VLMNamedObjectNoteXMLElement), cell->noteAccessoryButton());
    // The title column is element 0 of the widths, and the title fills it.
    const QVariantList widths = cell->columnWidths();
    // Eight widths: one for the title and one for each of the seven columns.
    ASSERT_EQ(widths.size(), 8);
    EXPECT_EQ(cell->titleColumnWidth(), std::floor(widths.first().toDouble()));

    // Projects' rows are columnar too.
    auto* project = qobject_cast<ProjectColumnarTableCellView*>(outline_->viewAtRow(row(launch), false));
    ASSERT_TRUE(project);
    EXPECT_EQ(allColumns(project).size(), 7);
}

// An unknown key gives null on each request but is logged once. The second request for the same
// key is what tests this, and the other key shows that the rule works per key and not once for the
// whole cell.
TEST_F(ColumnarCellTest, UnknownColumnKeysAreLeftOutWithOneLogLine)
{
    ActionProxyColumnarTableCellView* cell = cellOf(draft);
    ASSERT_TRUE(cell);
    // Installed after the cell was fetched, so the counts cover the lookups below and not the
    // messages of the layout.
    LogCapture log;
    EXPECT_EQ(cell->columnCellViewForKeyPath(QStringLiteral("someFutureColumn")), nullptr);
    EXPECT_EQ(cell->columnCellViewForKeyPath(QStringLiteral("someFutureColumn")), nullptr);
    EXPECT_EQ(cell->columnCellViewForKeyPath(VLMProjectInfoStatus), nullptr);
    EXPECT_EQ(log.lines().filter(QStringLiteral("someFutureColumn")).size(), 1);
    EXPECT_EQ(log.lines().filter(VLMProjectInfoStatus).size(), 1);
    // The known columns are unaffected.
    EXPECT_EQ(allColumns(cell).size(), 7);
}

// Narrows the window step by step and checks that columns disappear from the left, that the
// indicator appears with the first missing column and that the geometry stays free of overlaps.
TEST_F(ColumnarCellTest, ColumnsAreElidedFromTheLeftAsTheWindowNarrows)
{
    resizeWindow(1600);
    ActionProxyColumnarTableCellView* cell = cellOf(email);
    ASSERT_TRUE(cell) << rows();
    const QStringList all = allColumns(cell);
    ASSERT_EQ(placedColumns(cell), all) << "a wide window shows every column";
    EXPECT_TRUE(cell->metadataColumnsView()->elidedColumnsIndicatorView()->isHidden());

    // Starts at the full count, 7. Each step may show at most as many columns as the step before,
    // so the widths below must stay in descending order.
    int previous = int(all.size());
    bool sawElision = false;
    for (int width : {1200, 1000, 900, 800, 700, 600, 500, 420}) {
        SCOPED_TRACE(width);
        resizeWindow(width);
        cell = cellOf(email);
        ASSERT_TRUE(cell);
        const QStringList shown = placedColumns(cell);
        // What is left is always the rightmost columns, and never grows back.
        ASSERT_LE(int(shown.size()), previous);
        // With 7 columns and 4 still placed, all.mid(3) is the last four. Comparing the lists also
        // catches a gap in the middle, which a count would miss.
        EXPECT_EQ(shown, all.mid(all.size() - shown.size()));
        const bool elided = shown.size() < all.size();
        // The indicator must be hidden exactly when all columns have a slot.
        EXPECT_EQ(!cell->metadataColumnsView()->elidedColumnsIndicatorView()->isHidden(), elided);
        for (int i = 0; i < all.size(); ++i) {
            QWidget* column = cell->metadataColumnsView()->orderedSubviews().at(i + 1);
            auto variable = cell->elidedVariableForColumnView(column);
            ASSERT_TRUE(variable) << all.at(i).toStdString();
            // An elided column is hidden; a placed one shows unless its style hides it.
            const bool styleHides = conditionalDisplayStyle(column) == VLIConditionalDisplayStyleHidden;
            // A column can be hidden for two independent reasons: no room, or an empty value with
            // placeholders off. The test allows for both, since this row has empty columns too.
            EXPECT_EQ(column->isHidden(), variable->value() || styleHides) << all.at(i).toStdString();
        }
        // Nothing overlaps: the columns start right of the title and stay inside the row.
        const QRect columns = cell->metadataColumnsView()->geometry();
        // QRect::right() is the last pixel inside the rectangle. A title 100 wide starting at 0
        // has right() 99, so columns that start at 100 pass.
        EXPECT_GE(columns.left(), cell->titleField()->geometry().right());
        EXPECT_LE(columns.right(), cell->width());
        sawElision = sawElision || elided;
        previous = int(shown.size());
    }
    // Without this the loop could pass with no column ever elided, and the checks on order and
    // indicator would have proved nothing.
    EXPECT_TRUE(sawElision);
    // At the last width, 420, at least two of the seven columns must be gone, so five or fewer
    // remain.
    EXPECT_LT(previous, int(all.size()) - 1) << "a narrow window keeps only the last columns";
}

TEST_F(ColumnarCellTest, TheStatusCircleSitsBesideTheTitlesLine)
{
    resizeWindow(1400);
    for (TDOObject* object : std::initializer_list<TDOObject*>{email, draft}) {
        ActionProxyColumnarTableCellView* cell = cellOf(object);
        ASSERT_TRUE(cell) << rows();
        // The title field centres its one line in its area.
        const QRect title = cell->titleField()->geometry();
        const QRect circle = cell->statusCircle()->geometry();
        // One pixel of tolerance, because QRect::center() is a whole number. A title from 0 to 20
        // has its centre at 10, while a circle 16 high placed at 2 ends at 17 and has its centre
        // at 9.
        EXPECT_LE(std::abs(circle.center().y() - title.center().y()), 1)
            << "circle " << circle.top() << "+" << circle.height() << ", title " << title.top() << "+" << title.height();
    }
    // The flag column's button on the line of the text columns.
    step([&] { email->setFlagged(true); });
    // Setting the flag gives the column a value. Left empty it would be hidden in this unselected
    // row, and there would be no button to measure.
    settleDisplay();
    ActionProxyColumnarTableCellView* cell = cellOf(email);
    ASSERT_TRUE(cell);
    QWidget* flag = nullptr;
    QWidget* due = nullptr;
    for (QWidget* column : cell->metadataColumnsView()->orderedSubviews().mid(1)) {
        if (column->objectName() == VLMTaskFlagged)
            flag = column;
        if (column->objectName() == VLMTaskDateDue)
            due = column;
    }
    // Both columns must really be on screen before their positions are compared; a hidden one may
    // not have been laid out.
    ASSERT_TRUE(flag && due && flag->isVisible() && due->isVisible()) << allColumns(cell).join(QLatin1Char(' ')).toStdString();
    // An accessory button's frame can be larger than the part that counts for alignment. Its
    // insets are taken off first; for another kind of widget the empty margins leave the frame as
    // it is.
    const QMargins insets = qobject_cast<VLIAccessoryButton*>(flag) ? qobject_cast<VLIAccessoryButton*>(flag)->alignmentRectInsets() : QMargins();
    const QRect aligned = flag->geometry().marginsRemoved(insets);
    EXPECT_LE(std::abs(aligned.center().y() - due->geometry().center().y()), 1)
        << "flag " << aligned.top() << "+" << aligned.height() << ", due " << due->geometry().top() << "+" << due->geometry().height();
}

// The two rows complement each other: draft has no due date, while email has a due date but no
// start date. So empty and filled columns are checked side by side in each state of the
// preference.
TEST_F(ColumnarCellTest, EmptyColumnsFollowThePlaceholderPreferenceInEveryRow)
{
    // Wide enough to place all columns. An elided column is hidden too, which would blur the
    // isHidden() checks below.
    resizeWindow(1600);
    settleDisplay();
    ActionProxyColumnarTableCellView* draftCell = cellOf(draft);
    ActionProxyColumnarTableCellView* emailCell = cellOf(email);
    ASSERT_TRUE(draftCell && emailCell);
    const auto style = [](ActionProxyColumnarTableCellView* cell, const QString& key) {
        return conditionalDisplayStyle(cell->existingColumnCellViewForKeyPath(key));
    };
    // Unselected, pointer elsewhere: an empty column is hidden, one with a value shown.
    EXPECT_EQ(style(draftCell, VLMTaskDateDue), VLIConditionalDisplayStyleHidden);
    EXPECT_TRUE(draftCell->existingColumnCellViewForKeyPath(VLMTaskDateDue)->isHidden()) << "no placeholder is drawn";
    EXPECT_EQ(style(emailCell, VLMTaskDateDue), VLIConditionalDisplayStyleVisible);
    EXPECT_EQ(style(emailCell, VLMTaskDateToStart), VLIConditionalDisplayStyleHidden);

    // On: every row's empty columns show dimmed with their placeholder, at once.
    VLPreference::preferenceForKey(VLIColumnsViewAlwaysShowPlaceholdersKey, false)->setBoolValue(true);
    // The cells are the ones fetched before the change, so the checks prove that existing views
    // follow the preference and need not be made again.
    settleDisplay();
    EXPECT_EQ(style(draftCell, VLMTaskDateDue), VLIConditionalDisplayStyleSubdued);
    EXPECT_EQ(style(emailCell, VLMTaskDateToStart), VLIConditionalDisplayStyleSubdued);
    EXPECT_FALSE(draftCell->existingColumnCellViewForKeyPath(VLMTaskDateDue)->isHidden());
    EXPECT_EQ(style(draftCell, VLMTaskEstimatedTimeSpan), VLIConditionalDisplayStyleSubdued);
    EXPECT_EQ(style(emailCell, VLMTaskDateDue), VLIConditionalDisplayStyleVisible) << "a value stays shown";

    VLPreference::preferenceForKey(VLIColumnsViewAlwaysShowPlaceholdersKey, false)->setBoolValue(false);
    settleDisplay();
    EXPECT_EQ(style(draftCell, VLMTaskDateDue), VLIConditionalDisplayStyleHidden);
    EXPECT_EQ(style(emailCell, VLMTaskDateToStart), VLIConditionalDisplayStyleHidden);

    // A selected row shows its empty columns dimmed, whatever the preference.
    select({draft});
    // The preference is off again here, so the dimmed columns in draft's row come from the
    // selection alone. Email's row stays hidden, which shows that selection acts on one row.
    settleDisplay();
    EXPECT_EQ(style(cellOf(draft), VLMTaskDateDue), VLIConditionalDisplayStyleSubdued);
    EXPECT_EQ(style(cellOf(email), VLMTaskDateToStart), VLIConditionalDisplayStyleHidden);
}

TEST_F(ColumnarCellTest, TabMovesFromTheTitleThroughTheShownColumnsInOrder)
{
    resizeWindow(1600);
    select({email});
    // Left empty until the callback runs. value_or(false) then fails the test both when editing
    // was refused and when no answer came.
    std::optional<bool> started;
    controller_->editNode(node(email), [&](bool ok) { started = ok; });
    display();
    ASSERT_TRUE(started.value_or(false));
    ActionProxyColumnarTableCellView* cell = cellOf(email);
    ASSERT_TRUE(cell);
    ASSERT_EQ(QApplication::focusWidget(), cell->titleField());

    // The editable text fields of the columns, in column order.
    QList<QWidget*> expected;
    // Tags, flag and note are left out because their views are not icon text fields.
    for (const QString& key : {VLMTaskAssignedProjectTask, VLMTaskDateToStart, VLMTaskDateDue, VLMTaskEstimatedTimeSpan}) {
        auto* item = qobject_cast<VLIMetadataItemIconTextField*>(cell->existingColumnCellViewForKeyPath(key));
        ASSERT_TRUE(item) << key.toStdString();
        // A field counts only if it would take the focus through its own value field; one that
        // cannot be edited is not expected in the Tab order.
        if (item->viewAcceptingFirstResponder() == item->valueField())
            expected << item->valueField();
    }
    // At least three of the four candidates must be editable. Otherwise two short or empty lists
    // could match and the test would say little.
    ASSERT_GE(expected.size(), 3);
    // The tab loop lists the title first, then the columns' focus views.
    ASSERT_FALSE(cell->tabLoop().isEmpty());
    EXPECT_EQ(cell->tabLoop().first().data(), cell->titleField());

    QList<QWidget*> visited;
    // Eight presses bound the loop if focus never leaves the cell. Normally it ends when Tab moves
    // outside.
    for (int step = 0; step < 8; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        display();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !cell->isAncestorOf(focus))
            break;
        // Tab may also stop at views that are not value fields, such as the tags; those stops are
        // passed over. A field reached twice is added twice, which makes the lists differ.
        if (focus != cell->tagsView() && qobject_cast<QLineEdit*>(focus) && expected.contains(focus))
            visited << focus;
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(ColumnarCellTest, TheTagsColumnShowsTheActionsTagsThroughPatternsBuiltOnce)
{
    // Replaces the fixture's seven columns with two and limits an unselected row to one tag.
    useColumns({Item::Tags, Item::Due}, 1);
    expandAll();
    resizeWindow(1600);
    ActionProxyColumnarTableCellView* cell = cellOf(draft);
    ASSERT_TRUE(cell);
    VLIMetadataTagCollectionView* tags = cell->tagsView();
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->representedObject(), draft);
    const QList<Tag> shown = tags->displayedTags();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().modelObject, phone);
    // Kept so that the later comparison is one of identity: the same source object must still be
    // in place after the updates, not merely one with an equal value.
    const ReactiveObjectValueSourcePtr limit = tags->conditionalDisplayTagLimitSource();
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->value().toInt(), 1) << "an unselected row shows at most the outline's limit";
    const ReactiveObjectValueSourcePtr editorStyle = conditionalVisibility(tags->tagEditorView())->conditionalDisplayStyleConditionSource();
    ASSERT_TRUE(editorStyle);

    // Contents updates move values through the same sources; none is made again.
    for (int update = 0; update < 3; ++update) {
        // Marks the contents as stale by hand, since nothing in the model changed and the row
        // would otherwise have no reason to update.
        cell->setNeedsUpdateCellContents(true);
        settleDisplay();
    }
    EXPECT_EQ(tags->conditionalDisplayTagLimitSource(), limit);
    EXPECT_EQ(conditionalVisibility(tags->tagEditorView())->conditionalDisplayStyleConditionSource(), editorStyle);

    select({draft});
    settleDisplay();
    // An invalid QVariant means no limit. The source stays and just its value changes, from 1 to
    // none.
    EXPECT_FALSE(tags->conditionalDisplayTagLimitSource()->value().isValid()) << "a selected row shows all its tags";

    // A row given another action shows that action's tags, not the old ones.
    cell->prepareForReuse();
    // A cell waiting for reuse lets go of its action, so the next row cannot start out with the
    // tags of the former one.
    EXPECT_EQ(tags->representedObject(), nullptr);
}

TEST_F(ColumnarCellTest, TheDueColumnIsColouredOnlyForItemsStillToDo)
{
    // Completed items stay in view.
    tree_->setActionFilter(VLMActionFilterAll);
    // The filter is widened before anything is completed. With a narrower one the completed action
    // could lose its row, and there would be no cell to ask.
    display();
    expandAll();
    resizeWindow(1600);
    // Answers 99 when the due column is not an icon text field, so that case fails the comparison
    // instead of dereferencing null. The row itself must have a cell.
    const auto dueStatus = [&](TDOObject* object) {
        auto* due = qobject_cast<VLIMetadataItemIconTextField*>(cellOf(object)->existingColumnCellViewForKeyPath(VLMTaskDateDue));
        return due ? due->conditionalDisplayDateStatus() : 99u;
    };
    // Due tomorrow: due soon.
    EXPECT_EQ(dueStatus(email), unsigned(VLIConditionalDisplayDateStatusDueSoon));
    step([&] { email->setDateDue(clock.now.addDays(-2)); });
    settleDisplay();
    EXPECT_EQ(dueStatus(email), unsigned(VLIConditionalDisplayDateStatusOverdue)) << "overdue wins over due soon";
    // Completed while the date is still two days past. The status can then drop to None only
    // because of the completion.
    step([&] { email->complete(); });
    settleDisplay();
    // Must hold before the next line, which dereferences the cell of this row.
    ASSERT_GE(row(email), 0);
    EXPECT_EQ(dueStatus(email), unsigned(VLIConditionalDisplayDateStatusNone)) << "a completed item is not coloured";
}

TEST_F(ColumnarCellTest, FieldTogglesEditTheirColumnAndAreSafeWithoutAnAnswer)
{
    resizeWindow(1600);
    select({email});
    ActionProxyColumnarTableCellView* cell = cellOf(email);
    ASSERT_TRUE(cell);
    // Switches editing on by key command, without a click or a Tab. The focus landing in the due
    // column's value field is the visible result.
    cell->toggleDueFieldEditing();
    display();
    auto* due = qobject_cast<VLIMetadataItemIconTextField*>(cell->existingColumnCellViewForKeyPath(VLMTaskDateDue));
    ASSERT_TRUE(due);
    EXPECT_EQ(QApplication::focusWidget(), due->valueField());

    // No repeat or notifications column, and a controller that does not
    // answer those calls: nothing happens, nothing breaks.
    const int beepsBefore = beeps();
    // None of these three has a column in the fixture's layout. The calls must end quietly: no
    // beep, and the row keeps the same cell.
    cell->toggleRepeatFieldEditing();
    cell->toggleNotificationsFieldEditing();
    cell->togglePlannedFieldEditing();
    display();
    EXPECT_EQ(beeps(), beepsBefore);
    EXPECT_EQ(cellOf(email), cell);
}

} // namespace
} // namespace velloc::test
