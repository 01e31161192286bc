// The content outline's cells, layout changes, separators, no-content view
// and selection preservation, over a real outline in a shown window.

#include "ContentOutlineTestSupport.h"

#include "App/ContentTableView/ActionProxyColumnarTableCellView.h"
#include "App/ContentTableView/ActionProxyFluidTableCellView.h"
#include "App/ContentTableView/VLIDisplayViewOptions.h"
#include "App/ContentTableView/VLIHeaderTableCellViews.h"
#include "Platform/UserDefaults.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

#include <QLabel>

namespace velloc::test {
namespace {

// These tests read cells, row views, notifications and measured widths from the outline after
// display() has run. The layout is switched through the context's global setting and not on the
// controller, so the controller has to notice the change by itself.
class ContentOutlineLayoutTest : public ContentOutlineTest {
protected:
    void useColumns(bool columns)
    {
        // Starts from the built-in options each time and changes only the one for columns, so no
        // option from an earlier call is carried along.
        VLIDisplayViewOptions options = VLIDisplayViewOptions::builtInDefaults(VLMSidebarTabIdentifierProjects);
        options.usesColumnarLayout = columns;
        step([&] { context.settingWrapper()->setGlobalMetadataItemState(options.propertyList()); });
        // The manager announces the change on the next turn.
        platform::RunLoop::runFor(20);
        display();
    }
};

TEST_F(ContentOutlineLayoutTest, CellsFollowTheObjectKindAndTheLayout)
{
    // Collating by folder adds the group rows, so that all three kinds of row in the table are
    // present.
    collateByFolder(true);
    SCOPED_TRACE(rows());
    struct Case {
        const char* name;
        // The row is a function and not a number, so it is looked up afresh at each use, also
        // after the reload that the layout change causes.
        std::function<int()> row;
        const char* fluid;
        const char* columnar;
        // These are plain function pointers, so the lambdas in the table must not capture
        // anything.
        bool (*isCellClass)(QWidget*);
        bool (*isColumnarCellClass)(QWidget*);
    };
    const Case cases[] = {
        {"an action", [&] { return row(draft); }, "VLMTask", "VLMTask-Columnar",
         [](QWidget* w) { return qobject_cast<ActionFluidTableCellView*>(w) != nullptr; },
         [](QWidget* w) { return qobject_cast<ActionColumnarTableCellView*>(w) != nullptr; }},
        {"a project", [&] { return row(launch); }, "VLMProjectInfo", "VLMProjectInfo-Columnar",
         [](QWidget* w) { return qobject_cast<ProjectFluidTableCellView*>(w) != nullptr; },
         [](QWidget* w) { return qobject_cast<ProjectColumnarTableCellView*>(w) != nullptr; }},
        {"a folder's group row", [&] { return markerRow(QStringLiteral("Work")); }, "VLMCollationMarker", "VLMCollationMarker",
         [](QWidget* w) { return qobject_cast<VLIMarkerTableCellView*>(w) != nullptr; },
         [](QWidget* w) { return qobject_cast<VLIMarkerTableCellView*>(w) != nullptr; }},
    };
    // A missing cell gives an empty identifier, which then fails the comparison with the expected
    // one.
    const auto identifierAt = [&](int r) {
        auto* cell = outline_->viewAtRow(r, true);
        return cell ? cell->identifier() : QString();
    };
    ASSERT_FALSE(controller_->shouldUseColumnarLayout());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.row(), 0);
        EXPECT_EQ(identifierAt(c.row()), QString::fromLatin1(c.fluid));
        EXPECT_TRUE(c.isCellClass(outline_->viewAtRow(c.row(), true)));
    }
    auto* actionCell = qobject_cast<VLIActionProxyCellView*>(outline_->viewAtRow(row(draft), true));
    ASSERT_TRUE(actionCell);
    EXPECT_EQ(actionCell->metadataItemsLayoutManager(), controller_->metadataItemsLayoutManager());

    NotificationCounter willChange(VLIOutlineViewControllerLayoutWillChangeNotification);
    const int before = reloads();
    // The counter and the reload count above are taken before the switch, so they cover just this
    // one change.
    useColumns(true);
    EXPECT_TRUE(controller_->shouldUseColumnarLayout());
    EXPECT_GE(willChange.count, 1);
    EXPECT_EQ(willChange.object, controller_.get());
    EXPECT_GT(reloads(), before) << "a layout mode change reloads the rows";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder's group row keeps the same identifier and class in both layouts, while
        // actions and projects change theirs.
        EXPECT_EQ(identifierAt(c.row()), QString::fromLatin1(c.columnar));
        EXPECT_TRUE(c.isColumnarCellClass(outline_->viewAtRow(c.row(), true)));
    }
    // The rows read the manager built for the new layout.
    actionCell = qobject_cast<VLIActionProxyCellView*>(outline_->viewAtRow(row(draft), true));
    ASSERT_TRUE(actionCell);
    // The cell was fetched again after the reload, so this compares a cell of the new layout with
    // the controller's present manager.
    EXPECT_EQ(actionCell->metadataItemsLayoutManager(), controller_->metadataItemsLayoutManager());
    EXPECT_TRUE(actionCell->metadataItemsLayoutManager()->usesColumnarLayout());
}

// Each case posts one notification and looks at three effects: whether the manager is dropped,
// whether the change is announced and whether the rows are reloaded. Changed column widths matter
// only with columns. In the fluid layout they have none of the three effects.
TEST_F(ContentOutlineLayoutTest, LayoutNotificationsDropTheManagerAndUpdateOrReload)
{
    struct Case {
        const char* notification;
        bool columns;
        bool announces; // "outlineViewLayoutWillChange"
        bool reloads;
    };
    const Case cases[] = {
        {"LayoutModeDidChangeNotification", false, true, true},
        {"LayoutDidChangeNotification", false, true, false},
        {"outlineViewColumnWidthsDidChange", false, false, false},
        {"outlineViewColumnWidthsDidChange", true, true, true},
        {"outlineViewColumnWidthsWillChange", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.notification) + (c.columns ? " (columns)" : " (fluid)"));
        // Switching the layout announces and reloads by itself. It is therefore done only when
        // needed, and before the counters below are set up.
        if (controller_->shouldUseColumnarLayout() != c.columns)
            useColumns(c.columns);
        // Asking for the manager here makes sure that there is one to be dropped.
        VLIMetadataItemsLayoutManager* manager = controller_->metadataItemsLayoutManager();
        // The guarded pointer becomes null if the cell is deleted, so the comparison further down
        // never uses a dead address.
        QPointer<QWidget> firstCell = outline_->viewAtRow(0, false);
        NotificationCounter willChange(VLIOutlineViewControllerLayoutWillChangeNotification);
        const int before = reloads();
        platform::NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(c.notification));
        // The dropped manager lives until the next turn, so a new one has another address.
        const bool droppedAtOnce = controller_->metadataItemsLayoutManager() != manager;
        display();
        EXPECT_EQ(willChange.count, c.announces ? 1 : 0);
        EXPECT_EQ(reloads() > before, c.reloads);
        // An announced change drops the manager. The notice that column widths are about to change
        // drops it as well, but without announcing or reloading, so it is added by name.
        const bool drops =
            c.announces || QString::fromLatin1(c.notification) == VLIOutlineViewControllerColumnWidthsWillChangeNotification;
        EXPECT_EQ(droppedAtOnce, drops) << "a dropped manager is built afresh";
        if (!c.reloads) {
            // The same cell object has to be in the first row still, which rules out that the rows
            // were rebuilt.
            EXPECT_EQ(outline_->viewAtRow(0, false), firstCell.data()) << "rows updated in place";
        }
        // Nothing may be left pending after the display, whichever way the change was handled.
        EXPECT_FALSE(controller_->needsUpdateForLayoutChange());
    }
}

// The expected line depends on the row's place: none above the very first row, a group border
// above later groups and a hairline above a group's contents. Collating by folder moves projects
// down one level, so Launch gets a hairline under its folder's row, and Someday after it gets the
// collated border.
TEST_F(ContentOutlineLayoutTest, SeparatorsMarkGroupsAndRowViewsKnowTheLastRow)
{
    using Type = ContentRowSeparatorType;
    struct Case {
        const char* name;
        bool byFolder;
        std::function<int()> row;
        Type type;
    };
    // Launch, Someday (in Work), Home, Finished, Archive; Launch holds Draft, Review, Ship.
    const Case cases[] = {
        {"the first project at the top", false, [&] { return row(launch); }, Type::None},
        {"a later project at the top", false, [&] { return row(someday); }, Type::GroupBorder},
        {"an action first in its project", false, [&] { return row(draft); }, Type::Hairline},
        {"a later action", false, [&] { return row(review); }, Type::Hairline},
        {"a folder's group row first", true, [&] { return 0; }, Type::None},
        {"a later folder's group row", true, [&] { return markerRow(QStringLiteral("Old")); }, Type::GroupBorder},
        {"a project first under its folder's row", true, [&] { return row(launch); }, Type::Hairline},
        {"a later project under its folder's row, collated", true, [&] { return row(someday); }, Type::CollatedGroupBorder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The collation description is null while nothing is collated, so this compares the
        // present grouping with the one the case needs. The four plain cases come before the four
        // collated ones, so the grouping changes between the fourth and the fifth.
        if (c.byFolder != (tree_->selectedCollationDescription() != nullptr))
            collateByFolder(c.byFolder);
        else
            expandAll();
        SCOPED_TRACE(rows());
        // Looked up only after the grouping is right, because collating adds rows and so moves the
        // others.
        const int r = c.row();
        ASSERT_GE(r, 0);
        EXPECT_EQ(controller_->separatorTypeForRow(r), c.type);
        auto* rowView = qobject_cast<VLIContentTableRowView*>(outline_->rowViewAtRow(r, true));
        ASSERT_TRUE(rowView);
        // The row view holds the type as an unsigned number. It has to agree with the controller's
        // answer, or the line drawn would not follow the rule checked above.
        EXPECT_EQ(rowView->separatorType(), unsigned(c.type));
    }
    collateByFolder(false);
    // The last row of Launch ends a group a project border follows.
    BKTreeNode* lastOfLaunch = node(launch);
    // Goes down through the last child of each expanded node. It stops at a node that has no
    // children or is collapsed, since that one is the last row shown of the project.
    while (!lastOfLaunch->childNodes().empty() && controller_->isNodeExpanded(lastOfLaunch))
        lastOfLaunch = lastOfLaunch->childNodes().back();
    // If the walk had not left the project's own row, the check below would say nothing about the
    // end of its contents.
    ASSERT_NE(lastOfLaunch, node(launch));
    EXPECT_TRUE(controller_->needsGroupBottomSpacingForNode(lastOfLaunch));
    EXPECT_FALSE(controller_->needsGroupBottomSpacingForNode(node(draft)));

    int lastFlags = 0;
    const int last = outline_->numberOfRows() - 1;
    window_->resize(500, 2000); // every row in view
    display();
    outline_->enumerateAvailableRowViews([&](platform::TableRowView* rowView, int r) {
        auto* vliRow = qobject_cast<VLITableRowView*>(rowView);
        ASSERT_TRUE(vliRow);
        EXPECT_EQ(vliRow->isLastRowView(), r == last) << "row " << r;
        lastFlags += vliRow->isLastRowView() ? 1 : 0;
    });
    // The checks in the loop would also pass if the last row had no view and was never visited.
    // The count of one shows that it was.
    EXPECT_EQ(lastFlags, 1);
}

TEST_F(ContentOutlineLayoutTest, TheNoContentViewCoversAnEmptyOutlineOnly)
{
    NotificationCounter shown(VLIContentOutlineViewDidShowNoContentMessageNotification);
    NotificationCounter removed(VLIContentOutlineViewDidRemoveNoContentMessageNotification);
    int made = 0;
    // The factory counts its calls and returns a label without a parent. The controller puts it
    // into the outline's viewport, as the checks below show.
    controller_->setAddNoContentView([&made](VLIContentOutlineViewController*, VLIOutlineView*) -> QWidget* {
        ++made;
        return new QLabel(QStringLiteral("Nothing here"));
    });
    display();
    EXPECT_EQ(made, 0) << "an outline with rows shows no placeholder";
    // Counts cannot be negative, so a sum of 0 means that neither notification was posted.
    EXPECT_EQ(shown.count + removed.count, 0);

    tree_->setSourceObjects({});
    display();
    ASSERT_EQ(outline_->numberOfRows(), 0);
    ASSERT_TRUE(controller_->noContentView());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(shown.count, 1);
    // The notification carries the window as its object, while the one for layout changes carries
    // the controller.
    EXPECT_EQ(shown.object, static_cast<const void*>(outline_->window()));
    EXPECT_EQ(controller_->noContentView()->parentWidget(), outline_->viewport());
    EXPECT_TRUE(controller_->noContentView()->isVisible());
    EXPECT_EQ(controller_->noContentView()->geometry(), outline_->viewport()->rect());
    // Still empty: shown once.
    controller_->reloadData();
    // Reloading while the outline is still empty keeps the placeholder, so the count stays at 1.
    display();
    EXPECT_EQ(shown.count, 1);
    // A fresh placeholder (its texts changed): the old one goes, a new one comes.
    QPointer<QWidget> first = controller_->noContentView();
    controller_->reloadNoContentViewIfNecessary();
    display();
    EXPECT_EQ(made, 2);
    ASSERT_TRUE(controller_->noContentView());
    EXPECT_NE(controller_->noContentView(), first.data());
    // The old placeholder is removed by a deferred deletion, which is delivered here explicitly,
    // so that the guarded pointer is null for the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the old placeholder is gone";
    // Replacing the placeholder counts as one removal and one more showing: shown goes from 1 to 2
    // and removed from 0 to 1.
    EXPECT_EQ(shown.count, 2);
    EXPECT_EQ(removed.count, 1);

    tree_->setSourceObjects({home});
    display();
    EXPECT_GT(outline_->numberOfRows(), 0);
    EXPECT_FALSE(controller_->noContentView());
    EXPECT_EQ(removed.count, 2);
    EXPECT_EQ(removed.object, static_cast<const void*>(outline_->window()));

    // A pane being resigned shows no placeholder even when empty.
    controller_->setIsResigningCurrentContentViewController(true);
    tree_->setSourceObjects({});
    display();
    // The outline is emptied just as before, so only the resigning flag can keep the placeholder
    // away, and the count of showings stays at 2.
    EXPECT_FALSE(controller_->noContentView());
    EXPECT_EQ(shown.count, 2);
    controller_->setIsResigningCurrentContentViewController(false);
}

// Two keys are read. The one made for the perspective decides if it holds a Boolean value,
// otherwise the plain key does, and with neither set the answer is false.
TEST_F(ContentOutlineLayoutTest, UserDefaultsDecideWhetherTheSelectionStaysInView)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    const QString plain = ContentOutlinePreservesVisibleSelectionKey;
    const QString byID = plain + QStringLiteral(":ByID:") + VLMSidebarTabIdentifierProjects;
    struct Case {
        const char* name;
        // An empty optional means that the key is removed, which is not the same as storing false.
        std::optional<QVariant> plainValue;
        std::optional<QVariant> byIDValue;
        bool preserves;
    };
    const Case cases[] = {
        {"nothing set", std::nullopt, std::nullopt, false},
        {"the plain key on", true, std::nullopt, true},
        {"this perspective off, the plain key on", true, false, false},
        {"this perspective on, the plain key off", false, 1, true},
        {"a text that is no Boolean falls through", true, QStringLiteral("maybe"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes or removes both keys, so nothing is left over from the case before.
        for (const auto& [key, value] : {std::pair{plain, c.plainValue}, std::pair{byID, c.byIDValue}}) {
            if (value)
                defaults.setObjectForKey(*value, key);
            else
                defaults.removeObjectForKey(key);
        }
        EXPECT_EQ(controller_->preservesVisibleSelectionAcrossUpdates(), c.preserves);
        // Another perspective reads only the plain key.
        controller_->setPerspectiveSettings(builtinSettings(VLMSidebarTabIdentifierFlaggedItems));
        // The key for Projects must have no effect here. In the third case Projects answers false
        // while this perspective answers true, and in the fourth it is the other way round.
        EXPECT_EQ(controller_->preservesVisibleSelectionAcrossUpdates(), c.plainValue && c.plainValue->toBool());
        // The next case needs the Projects perspective again, since its second key is built for
        // that one.
        controller_->setPerspectiveSettings(builtinSettings(VLMSidebarTabIdentifierProjects));
    }
    // The standard defaults are shared by the whole process, so both keys are removed for the
    // tests that follow.
    defaults.removeObjectForKey(plain);
    defaults.removeObjectForKey(byID);
}

TEST_F(ContentOutlineLayoutTest, LayoutContextOfSelectedAndUnselectedRows)
{
    expandAll();
    select({draft});
    TableCellView* cell = outline_->tableCellViewAtRow(row(draft), true);
    ASSERT_TRUE(cell);
    VLIOutlineLayoutContext selected = controller_->layoutContextForCell(cell, node(draft));
    EXPECT_TRUE(selected.isRowSelected);
    EXPECT_TRUE(selected.isRowSinglySelected);
    EXPECT_FALSE(selected.foldTitle) << "a selected row shows its whole title";
    // The base indent is taken off only from an indentation of at least 1. For an indentation of 0
    // the relative indent is 0 and does not become negative.
    EXPECT_DOUBLE_EQ(selected.relativeIndent,
                     selected.indentation >= 1.0 ? selected.indentation - VLIContentOutlineViewController::BaseIndent : 0.0);

    select({draft, review});
    // The cell is the same as before and only the selection has grown, so the context follows the
    // selection at the time of the call.
    selected = controller_->layoutContextForCell(cell, node(draft));
    EXPECT_TRUE(selected.isRowSelected);
    EXPECT_FALSE(selected.isRowSinglySelected);

    TableCellView* other = outline_->tableCellViewAtRow(row(ship), true);
    ASSERT_TRUE(other);
    VLPreference* folding = VLPreference::preferenceForKey(VLITitleTextFoldingForFluidKey);
    for (bool on : {false, true}) {
        folding->setBoolValue(on);
        const VLIOutlineLayoutContext unselected = controller_->layoutContextForCell(other, node(ship));
        EXPECT_FALSE(unselected.isRowSelected);
        // The title of an unselected row folds only if the preference is on and the cell itself
        // can fold it. With the preference off the answer is false whatever the cell says.
        EXPECT_EQ(unselected.foldTitle, on && other->canFoldTitle()) << "folding " << on;
    }
    folding->restoreDefaultValue();
}

// The stored width is the one at which row heights were last measured, and a new width is compared
// with it and not with the width just before. Starting from 480, a width of 481 is ignored, 521 is
// measured, and going back to 520 is ignored again.
TEST_F(ContentOutlineLayoutTest, RowHeightsFollowWidthChangesOfMoreThanAPointAndTheFoldingPreferences)
{
    const auto resizeBy = [&](int dx) {
        window_->resize(window_->width() + dx, window_->height());
        display();
    };
    const auto width = [&] { return double(outline_->viewport()->width()); };
    const double start = controller_->outlineViewWidthAtLastHeightInvalidation();
    ASSERT_EQ(start, width());
    resizeBy(1);
    EXPECT_EQ(controller_->outlineViewWidthAtLastHeightInvalidation(), start) << "a point is no change";
    resizeBy(40);
    EXPECT_EQ(controller_->outlineViewWidthAtLastHeightInvalidation(), width());
    const double after = width();
    resizeBy(-1);
    EXPECT_EQ(controller_->outlineViewWidthAtLastHeightInvalidation(), after);
    for (const QString& key : {VLITitleTextFoldingForFluidKey, VLITitleTextFoldingForColumnsKey}) {
        SCOPED_TRACE(key.toStdString());
        const double stored = controller_->outlineViewWidthAtLastHeightInvalidation();
        // Works out the step from the present width, wherever the last resize left it. With 521
        // stored and a width of 520 the step is 2, which gives 522.
        resizeBy(int(stored + 1 - width())); // one point off what was measured
        ASSERT_EQ(controller_->outlineViewWidthAtLastHeightInvalidation(), stored);
        // The two widths have to differ here. Otherwise the check after the folding change could
        // not show that anything was measured again.
        ASSERT_NE(stored, width());
        VLPreference* folding = VLPreference::preferenceForKey(key);
        // Flips whatever value is set, so the preference changes for certain.
        folding->setBoolValue(!folding->boolValue());
        display();
        EXPECT_EQ(controller_->outlineViewWidthAtLastHeightInvalidation(), width()) << "a folding change always re-measures";
        folding->restoreDefaultValue();
        // Lets the change back to the default be handled before the next key reads the stored
        // width.
        display();
    }
}

TEST_F(ContentOutlineLayoutTest, AWidthChangeInsideABatchIsHandledOnceAtTheWidthItSettlesOn)
{
    // A switch of perspective installs the pane and then the sidebar takes
    // its room, all in one batch: the widths the outline passes through are
    // not measured, the one it ends at is, before the next paint.
    expandAll();
    const double start = controller_->outlineViewWidthAtLastHeightInvalidation();
    ASSERT_EQ(start, double(outline_->viewport()->width()));
    const int rowsBefore = outline_->numberOfRows();
    ASSERT_GT(rowsBefore, 3);
    controller_->performBatchUpdates([&] {
        for (int dx : {160, -60}) {
            window_->resize(window_->width() + dx, window_->height());
            // Applies the new window size to the outline at once. Without it the viewport could
            // keep its old width until after the batch.
            window_->layout()->activate();
            // The width really has changed at this point, so an unchanged stored width means that
            // the measuring was held back.
            EXPECT_NE(double(outline_->viewport()->width()), start);
            EXPECT_EQ(controller_->outlineViewWidthAtLastHeightInvalidation(), start) << "nothing measured inside the batch";
        }
    });
    const double settled = outline_->viewport()->width();
    // The steps of 160 and -60 add up to 100. The first width, start + 160, must not be the one
    // that is measured.
    ASSERT_EQ(settled, start + 100);
    // Runs only the pending display blocks and not the whole display(), since the measuring has to
    // be done by this point already.
    platform::RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(controller_->outlineViewWidthAtLastHeightInvalidation(), settled);
    display();
    // The batch changed nothing but widths, so the number of rows has to be the same.
    EXPECT_EQ(outline_->numberOfRows(), rowsBefore);
    // The rows in view are laid out at the width they settled on.
    outline_->enumerateAvailableRowViews([&](platform::TableRowView* rowView, int row) {
        EXPECT_EQ(rowView->width(), int(settled)) << "row " << row;
    });
}

} // namespace
} // namespace velloc::test
