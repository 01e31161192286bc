// The content outline's row cells in the database window's Projects outline:
// what each row shows for the state of its object, how rows follow model
// changes (completion, deferral and its passing, renames, due dates), how
// tall a row with a wrapping title is, and that an edited title is never
// taken for another object's.

#include "../../VellocModel/ModelTestSupport.h"

#include "App/ContentTableView/ActionProxyFluidTableCellView.h"
#include "App/ContentTableView/VLIMetadataItemIconTextField.h"
#include "App/ContentTableView/VLIContentTableCellView.h"
#include "App/ContentTableView/VLIHeaderTableCellViews.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/ContentTableView/VLIOutlineViewControllerPlainProjects.h"
#include "App/Theme/VLIFontRegistry.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/RunLoop.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMReferenceDate.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velloc::test {
namespace {

// Shows a small model of a folder, two projects and two actions in an outline inside an active
// window, and checks the row cells after each change. Model edits run inside step(), and display()
// then brings the view up to date, so a cell read between the two may still show the old state.
// Tests reach a cell by going from the model object to its tree node and from there to the row's
// view. The reference date and the title-lines preference are shared beyond a single test, which
// is why TearDown puts both back.
std::string str(const QString& s) { return s.toStdString(); }

// The members are declared so that default destruction would take the window, and the outline in
// it, before the controller. TearDown therefore resets them explicitly in the other order.
class ContentCellsTest : public ::testing::Test, public modeltest::Fixture {
protected:
    // A failed assertion in here makes googletest skip the test body but still run TearDown, so
    // TearDown has to cope with a window or controller that was never made.
    void SetUp() override
    {
        // The database's now is the application's reference date, fixed here.
        VLMReferenceDate::sharedReferenceDate()->setDate(clock.now);
        context.setClock(VLMReferenceDate::sharedReferenceDate()->clock());
        step([&] {
            errands = folder(QStringLiteral("Errands"));
            project(QStringLiteral("Garden"), errands);
            launch = project(QStringLiteral("Launch"));
            // Actions hang under the project's own task, not under the project info, so
            // launch->task() is the parent to pass.
            draft = action(QStringLiteral("Draft"), launch->task());
            ship = action(QStringLiteral("Ship"), launch->task());
        });

        controller = std::make_unique<VLIPlainProjectsOutlineViewController>(&context, nullptr);
        // Completed and dropped actions keep their rows.
        controller->projectsTreeController()->setActionFilter(VLMActionFilterAll);
        window = std::make_unique<QWidget>();
        window->resize(500, 400);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        outline = controller->makeOutlineView(window.get());
        layout->addWidget(outline);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The first pass settles the model before it runs the display blocks and ends the
        // animations. A second pass takes up whatever those two leave pending, so tests start from
        // rows at rest.
        display();
        display();
    }
    void TearDown() override
    {
        // The controller goes while the outline it made still exists, and the window then takes
        // the outline with it. The run loop gets a turn after both are gone, and only then is the
        // date cleared, when no row is left to follow it.
        controller.reset();
        window.reset();
        platform::RunLoop::runFor(0);
        VLMReferenceDate::sharedReferenceDate()->setDate(QDateTime());
        VLPreference::preferenceForKey(VLIMaximumNumberOfTitleLinesKey)->restoreDefaultValue();
    }
    // The order matters: the model settles first, then the queued display work runs on the settled
    // state, and the animations are ended last so that row rectangles read afterwards are final
    // and not halfway.
    void display()
    {
        settle();
        platform::RunLoop::performDisplayIfNeededBlocks();
        outline->finishAnimations();
    }
    BKTreeNode* node(TDOObject* object) const
    {
        return controller->projectsTreeController()->nodeForObject(object, BKTreeNodeLookupLoadingPath);
    }
    int row(TDOObject* object) const { return outline->rowForItem(node(object)); }
    TableCellView* cellOf(TDOObject* object) const { return outline->cellViewForItem(node(object), false); }
    // Null when the row has no cell, since qobject_cast passes null on, or when the cell is of
    // another class. Tests that hold on to the result assert it before use.
    VLIActionProxyCellView* actionCell(TDOObject* object) const { return qobject_cast<VLIActionProxyCellView*>(cellOf(object)); }
    // What the row's metadata line shows: "Due: text, Defer: text".
    std::string metadata(TDOObject* object) const
    {
        // Each part starts with the item's identifier, so an action with only a due date gives
        // "dateDue: " and the field's text. Tests mostly search for the identifier, which does not
        // depend on date formatting. A missing cell gives the same empty string as an empty line,
        // so assert the cell first where the difference matters.
        QStringList parts;
        if (VLIActionProxyCellView* cell = actionCell(object)) {
            for (VLIMetadataItemIconTextField* item : cell->visibleMetadataItems())
                parts << item->identifier() + QStringLiteral(": ") + item->valueField()->text();
        }
        return str(parts.join(QStringLiteral(", ")));
    }

    VLMFolder* errands = nullptr;
    VLMProjectInfo* launch = nullptr;
    VLMTask* draft = nullptr;
    VLMTask* ship = nullptr;
    std::unique_ptr<VLIPlainProjectsOutlineViewController> controller;
    std::unique_ptr<QWidget> window;
    // Not owned here: adding it to the layout makes it a child of the window, so the pointer is
    // dead once the window is reset.
    VLIOutlineView* outline = nullptr;
};

TEST_F(ContentCellsTest, EachKindOfObjectGetsItsRowCell)
{
    // A project's row is its own action's.
    ASSERT_GE(row(launch->task()), 0);
    // These are assertions, not expectations, because the lines below dereference the cells of
    // both rows.
    ASSERT_GE(row(draft), 0);
    EXPECT_TRUE(qobject_cast<ActionFluidTableCellView*>(cellOf(launch->task())));
    EXPECT_TRUE(qobject_cast<ActionFluidTableCellView*>(cellOf(draft)));
    EXPECT_EQ(str(actionCell(launch->task())->title()), "Launch");
    // The size is compared with the registry's font and not with a number, so the check holds
    // whatever font the theme gives.
    EXPECT_EQ(actionCell(launch->task())->titleField()->font().pointSizeF(),
              VLIFontRegistry::sharedFontRegistry()->projectTitleFont().pointSizeF());
    EXPECT_EQ(str(actionCell(draft)->title()), "Draft");
    // The project's own action gives its circle.
    EXPECT_EQ(actionCell(launch->task())->statusCircle()->task(), launch->task());
    EXPECT_TRUE(actionCell(launch->task())->statusCircle()->circleState().isForProject);
    EXPECT_EQ(actionCell(draft)->statusCircle()->task(), draft);
    EXPECT_TRUE(actionCell(draft)->statusCircle()->isVisible());
}

TEST_F(ContentCellsTest, TheStatusCircleCompletesAndDropsItsOwnRowInOneUndoStep)
{
    // Another row is selected: the circle acts on its own row only.
    controller->setSelectedNodesThroughBinding({node(ship)});
    display();
    // The circle is looked up afresh at each click, so a cell replaced by the previous change is
    // not clicked. An assertion that fails in the lambda leaves only the lambda, not the test.
    auto click = [&](TDOObject* object, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        VLIStatusCircleButton* circle = actionCell(object)->statusCircle();
        ASSERT_TRUE(circle);
        QTest::mouseClick(circle, Qt::LeftButton, modifiers, circle->rect().center());
        display();
    };
    // Counted after the setup and the selection, so only the click adds to it.
    const int steps = undo.undoCount();
    click(draft);
    EXPECT_TRUE(draft->isCompleted());
    EXPECT_FALSE(ship->isCompleted());
    EXPECT_EQ(undo.undoCount(), steps + 1);
    EXPECT_EQ(actionCell(draft)->statusCircle()->circleState().kind, VLIStatusCircleState::Kind::Completed);

    click(draft); // remaining again
    EXPECT_FALSE(draft->isCompleted());
    // Two clicks made two steps. The first undo takes back the second click, so the action is
    // completed again; the next one takes back the first click, and it remains.
    undo.undo();
    display();
    EXPECT_TRUE(draft->isCompleted());
    undo.undo();
    display();
    EXPECT_FALSE(draft->isCompleted());

    // The same circle drops the action instead of completing it when Alt is held, and the selected
    // row is still left alone.
    click(draft, Qt::AltModifier);
    EXPECT_TRUE(draft->isDropped());
    EXPECT_FALSE(ship->isDropped());
}

TEST_F(ContentCellsTest, RowsShowTheirActionsStateForATableOfModelStates)
{
    using Kind = VLIStatusCircleState::Kind;
    const QDateTime now = clock.now;
    struct Case {
        const char* name;
        std::function<void(VLMTask*)> change;
        Kind kind;
        bool struck;
        bool deferredLook;
        const char* metadataContains; // an item's key, "" for an empty line
    };
    // The rows add up: each case puts another action into the same project, so later cases run
    // with the earlier rows still there. The deferral lies three days after the fixed date and so
    // counts as future, while a due date ten days off leaves the circle plain and only adds an
    // item.
    const std::vector<Case> cases = {
        {"available", [](VLMTask*) {}, Kind::Available, false, false, ""},
        {"completed", [&](VLMTask* t) { t->setDateCompleted(now); }, Kind::Completed, true, false, "dateCompleted"},
        {"deferred", [&](VLMTask* t) { t->setDateToStart(now.addDays(3)); }, Kind::Deferred, false, true, "dateToStart"},
        {"due", [&](VLMTask* t) { t->setDateDue(now.addDays(10)); }, Kind::Available, false, false, "dateDue"},
        {"flagged", [](VLMTask* t) { t->setFlagged(true); }, Kind::Available, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLMTask* task = nullptr;
        // Creation and change share one step, so the row first appears with its final state. How a
        // row that is already shown follows a change is left to the next test.
        step([&] {
            task = action(QString::fromUtf8(c.name), launch->task());
            c.change(task);
        });
        display();
        VLIActionProxyCellView* cell = actionCell(task);
        ASSERT_TRUE(cell);
        EXPECT_EQ(str(cell->title()), c.name);
        EXPECT_EQ(cell->statusCircle()->circleState().kind, c.kind);
        EXPECT_EQ(cell->titleField()->textStrikethrough(), c.struck);
        EXPECT_EQ(cell->hasFutureEffectiveDeferDate()->value(), c.deferredLook);
        // The case's name is data here: only the one called "flagged" expects a flag, so renaming
        // it means changing this line too. The name is also the title checked above.
        EXPECT_EQ(cell->isEffectivelyFlagged()->value(), std::string(c.name) == "flagged");
        const std::string shown = metadata(task);
        // Tests the first character, which is the terminating zero for "". Searching for an empty
        // string would succeed on any text, so the empty line needs its own exact comparison.
        if (*c.metadataContains)
            EXPECT_NE(shown.find(c.metadataContains), std::string::npos) << shown;
        else
            EXPECT_EQ(shown, "");
    }
}

TEST_F(ContentCellsTest, RowsFollowCompletionRenamesAndDueDatesWithoutAReload)
{
    // This pointer is kept through all the edits below. The checks made through it show that the
    // existing view was updated, which a fresh lookup alone would not prove.
    VLIActionProxyCellView* cell = actionCell(draft);
    ASSERT_TRUE(cell);
    // Measured before there is any metadata, as the height the row must return to exactly once the
    // due date is gone.
    const double plainHeight = outline->rectOfRow(row(draft)).height();

    step([&] { draft->setDateCompleted(clock.now); });
    display();
    EXPECT_EQ(cell->statusCircle()->circleState().kind, VLIStatusCircleState::Kind::Completed);
    EXPECT_TRUE(cell->titleField()->textStrikethrough());
    EXPECT_TRUE(cell->isEffectivelyCompleted()->value());

    // A null date means not completed, and below a null due date means none.
    step([&] { draft->setDateCompleted(QDateTime()); });
    display();
    EXPECT_EQ(cell->statusCircle()->circleState().kind, VLIStatusCircleState::Kind::Available);
    EXPECT_FALSE(cell->titleField()->textStrikethrough());

    step([&] { draft->setName(QStringLiteral("Draft the plan")); });
    display();
    EXPECT_EQ(actionCell(draft), cell) << "the same row view, no reload";
    EXPECT_EQ(str(cell->title()), "Draft the plan");

    // A due date adds the metadata line, and the row grows to show it.
    step([&] { draft->setDateDue(clock.now.addDays(20)); });
    display();
    EXPECT_NE(metadata(draft).find("dateDue"), std::string::npos) << metadata(draft);
    EXPECT_GT(outline->rectOfRow(row(draft)).height(), plainHeight);
    step([&] { draft->setDateDue(QDateTime()); });
    display();
    EXPECT_EQ(metadata(draft), "");
    EXPECT_EQ(outline->rectOfRow(row(draft)).height(), plainHeight);
}

TEST_F(ContentCellsTest, ARowFilledAfterMidnightNamesTheDayAfresh)
{
    // Gives a marker text instead of null when the row, or its due item, is missing, so the search
    // fails and the message says why.
    auto dueText = [&](TDOObject* object) {
        auto* cell = qobject_cast<ActionProxyFluidTableCellView*>(cellOf(object));
        auto* item = cell ? qobject_cast<VLIMetadataItemIconTextField*>(cell->existingFieldView(VLMTaskDateDue)) : nullptr;
        return item ? str(item->valueField()->text()) : std::string("<no due item>");
    };
    // The day is taken in local time, because "Tomorrow" is about the local calendar. Adding a day
    // to a date in another zone could land on a different one near midnight.
    const QDateTime tomorrow(clock.now.toLocalTime().date().addDays(1), QTime(17, 0));
    step([&] {
        draft->setDateDue(tomorrow);
        ship->setDateDue(tomorrow);
    });
    display();
    EXPECT_NE(dueText(draft).find("Tomorrow"), std::string::npos) << dueText(draft);
    EXPECT_NE(dueText(ship).find("Tomorrow"), std::string::npos) << dueText(ship);

    // Past midnight the same date is today: rows filled again say so, the
    // one filled first as much as the one after it.
    VLMReferenceDate::sharedReferenceDate()->setDate(QDateTime(tomorrow.date(), QTime(0, 5)));
    // With now on the 10th, both actions are due on the 11th at 17:00 and the date has moved to
    // the 11th at 00:05. The renames make the rows fill again while the due dates stay as they
    // were, so only the day's name may differ.
    step([&] {
        draft->setName(QStringLiteral("Draft again"));
        ship->setName(QStringLiteral("Ship again"));
    });
    display();
    EXPECT_NE(dueText(draft).find("Today"), std::string::npos) << dueText(draft);
    EXPECT_NE(dueText(ship).find("Today"), std::string::npos) << dueText(ship);
}

TEST_F(ContentCellsTest, ADeferralEndsWhenItsDatePasses)
{
    // An hour ahead of the fixed date. Moving the reference date does not touch clock.now, so 3601
    // seconds below is one second past the deferral and clock.now is the starting point again.
    step([&] { ship->setDateToStart(clock.now.addSecs(3600)); });
    display();
    VLIActionProxyCellView* cell = actionCell(ship);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->hasFutureEffectiveDeferDate()->value());
    EXPECT_TRUE(cell->isWaitingForDeferDate()) << "a look again is scheduled at the defer date";

    // Time passes the defer date: nothing of the action changed.
    VLMReferenceDate::sharedReferenceDate()->setDate(clock.now.addSecs(3601));
    display();
    EXPECT_FALSE(cell->hasFutureEffectiveDeferDate()->value());
    EXPECT_FALSE(cell->isWaitingForDeferDate());
    EXPECT_EQ(cell->titleField()->textColor().alphaF(), 1.0) << "no deferred look any more";

    // And back (a clock set back): deferred again.
    VLMReferenceDate::sharedReferenceDate()->setDate(clock.now);
    display();
    EXPECT_TRUE(cell->hasFutureEffectiveDeferDate()->value());
    EXPECT_LT(cell->titleField()->textColor().alphaF(), 1.0);
}

TEST_F(ContentCellsTest, ADeferralTimerFiresAtTheBoundary)
{
    // The reference date follows a clock the test moves, as the system's.
    QDateTime systemNow = clock.now;
    VLMReferenceDate::sharedReferenceDate()->setSystemClock([&] { return systemNow; });
    VLMReferenceDate::sharedReferenceDate()->setTracksSystemClock(true);
    // The deferral ends 200 ms from now by the test's clock, and a timer set for it needs that
    // long in real time. The jump of one second then puts the clock 800 ms past the date, so the
    // timer finds the deferral over when it fires.
    step([&] { ship->setDateToStart(systemNow.addMSecs(200)); });
    display();
    VLIActionProxyCellView* cell = actionCell(ship);
    ASSERT_TRUE(cell && cell->hasFutureEffectiveDeferDate()->value());
    systemNow = systemNow.addSecs(1); // no notification: only the timer can tell
    EXPECT_TRUE(platform::RunLoop::runUntil(
        [&] {
            // The cell's update may wait among the display blocks, so they are run at each poll;
            // otherwise the condition might not turn true even after the timer fired.
            platform::RunLoop::performDisplayIfNeededBlocks();
            return !cell->hasFutureEffectiveDeferDate()->value();
        },
        2000));
    // Taken out while systemNow still exists, since the clock refers to it.
    VLMReferenceDate::sharedReferenceDate()->setSystemClock(nullptr);
}

TEST_F(ContentCellsTest, WrappingTitlesAreMeasuredAtTheirWidth)
{
    // Zero sets no limit on the lines, which the narrow case below relies on.
    VLPreference::preferenceForKey(VLIMaximumNumberOfTitleLinesKey)->setIntegerValue(0);
    // Starts the measuring afresh under the new preference. The later changes of the preference
    // come without this call, so the measuring has to follow those by itself.
    VLIContentTableCellView::dropAllCaches();
    const QString longName = QStringLiteral("Write the long overdue letter to the council about the broken street "
                                            "lamps on the corner of the high street and the station road");
    step([&] { ship->setName(longName); });
    auto* prototype = qobject_cast<VLIContentTableCellView*>(controller->prototypeLayoutCellForItem(node(ship)));
    ASSERT_TRUE(prototype);
    VLIOutlineLayoutContext wide;
    wide.availableWidth = 2000;
    VLIOutlineLayoutContext narrow;
    narrow.availableWidth = 200;
    // The short title "Draft" gives the height of a row with one title line, the baseline for
    // everything below. One prototype cell measures both actions, as the height depends on the
    // object passed in and not on the one the cell was fetched for.
    const double oneLine = prototype->heightOfCellInOutlineView(outline, draft, wide);
    const double wideHeight = prototype->heightOfCellInOutlineView(outline, ship, wide);
    const double narrowHeight = prototype->heightOfCellInOutlineView(outline, ship, narrow);
    EXPECT_EQ(wideHeight, oneLine) << "fits on one line when wide";
    // The margin of 20 keeps a mere rounding difference from passing as a wrapped title.
    EXPECT_GT(narrowHeight, wideHeight + 20) << "several lines when narrow";
    // Folded: one line whatever the width.
    VLIOutlineLayoutContext folded = narrow;
    folded.foldTitle = true;
    EXPECT_EQ(prototype->heightOfCellInOutlineView(outline, ship, folded), oneLine);

    // Three lines at most.
    VLPreference::preferenceForKey(VLIMaximumNumberOfTitleLinesKey)->setIntegerValue(3);
    VLIOutlineLayoutContext veryNarrow;
    veryNarrow.availableWidth = 90;
    const double capped = prototype->heightOfCellInOutlineView(outline, ship, veryNarrow);
    VLITitleTextFieldMeasurer* measurer = prototype->titleTextFieldMeasurerWithFont(prototype->titleFontForObject(ship));
    EXPECT_GT(measurer->maximumTitleHeight(), 0);
    EXPECT_EQ(capped - oneLine, measurer->maximumTitleHeight() - measurer->heightForEmptyTitle());

    // One line: no title measuring at all.
    VLPreference::preferenceForKey(VLIMaximumNumberOfTitleLinesKey)->setIntegerValue(1);
    EXPECT_EQ(prototype->heightOfCellInOutlineView(outline, ship, narrow), oneLine);
}

TEST_F(ContentCellsTest, ATitleSeenOnOneLineIsNotMeasuredAgainWhenWider)
{
    const QFont font = QApplication::font();
    VLITitleTextFieldMeasurer measurer(font, 0, [](double, double) { return 10.0; });
    const double line = measurer.heightForEmptyTitle();
    // Read after the empty title's height, so that any measuring done for it is not counted.
    const int before = measurer.measureCount();
    EXPECT_EQ(measurer.heightForTitle(QStringLiteral("Call"), 300, 0), line);
    const int afterFirst = measurer.measureCount();
    EXPECT_EQ(afterFirst, before + 1);
    // Begins with the width already measured and only goes up. A narrower width could wrap the
    // title, so the earlier answer would say nothing about it.
    for (double width : {300.0, 400.0, 1000.0})
        EXPECT_EQ(measurer.heightForTitle(QStringLiteral("Call"), width, 0), line);
    EXPECT_EQ(measurer.measureCount(), afterFirst) << "wider than the width it fit at: known without measuring";
    EXPECT_EQ(measurer.heightForTitle(QString(), 50, 0), line) << "an empty title is one line";
}

TEST_F(ContentCellsTest, AnEditedTitleIsCachedForItsObjectOnlyWhileItEdits)
{
    // Optional, so that a callback that never came is told apart from one that reported failure.
    // It is checked right after the call, so the answer has to come before editNode returns.
    std::optional<bool> started;
    controller->editNode(node(draft), [&](bool ok) { started = ok; });
    ASSERT_TRUE(started.value_or(false));
    EXPECT_EQ(VLIContentTableCellView::cachedFieldEditorForObject(draft), actionCell(draft)->titleField());
    EXPECT_EQ(VLIContentTableCellView::cachedFieldEditorCount(), 1);

    // The object goes while its title edits, and a new one takes its row.
    step([&] { context.deleteObject(draft); });
    display();
    // From here on draft serves only as a key for the lookup.
    EXPECT_EQ(VLIContentTableCellView::cachedFieldEditorForObject(draft), nullptr);
    VLMTask* fresh = nullptr;
    // A new object may be given the address of a deleted one, so an entry left under the old key
    // could be found for it. The total count is checked as well, since a stale entry under another
    // address would not show in the lookup.
    step([&] { fresh = action(QStringLiteral("Fresh"), launch->task()); });
    display();
    EXPECT_EQ(VLIContentTableCellView::cachedFieldEditorForObject(fresh), nullptr) << "no stale editor for the new object";
    EXPECT_EQ(VLIContentTableCellView::cachedFieldEditorCount(), 0);
    ASSERT_TRUE(actionCell(fresh));
    EXPECT_EQ(str(actionCell(fresh)->title()), "Fresh");

    // Editing again, then the controller goes: nothing is left behind.
    controller->editNode(node(ship), {});
    EXPECT_EQ(VLIContentTableCellView::cachedFieldEditorCount(), 1);
    // The controller may leave shared measurers in place, so the count only has to not grow, while
    // the field editors must be down to zero.
    const int measurers = VLIContentTableCellView::titleMeasurerCount();
    // The window and its outline stay until TearDown, so it is the controller's going that must
    // end the edit. TearDown's own reset then finds nothing to do.
    controller.reset();
    EXPECT_EQ(VLIContentTableCellView::cachedFieldEditorCount(), 0);
    EXPECT_LE(VLIContentTableCellView::titleMeasurerCount(), measurers);
}

TEST_F(ContentCellsTest, FoldersAndTagsShowTheirNamesAndAvailability)
{
    VLMContext* tag = nullptr;
    // The local variable hides the fixture's function of the same name, hence this->.
    step([&] { tag = this->tag(QStringLiteral("Phone")); });
    // These cells stand alone, outside any outline. The greying checks are static and read the
    // model directly, so no display() is needed after the steps.
    VLITagTableCellView tagCell;
    VLIFolderTableCellView folderCell;
    EXPECT_FALSE(folderCell.isRepresentedObjectLegal(draft)) << "a folder row binds folders only";
    EXPECT_TRUE(tagCell.isRepresentedObjectLegal(tag));
    EXPECT_FALSE(VLITagTableCellView::isGreyed(tag));
    step([&] { tag->setStatus(QStringLiteral("inactive")); });
    EXPECT_TRUE(VLITagTableCellView::isGreyed(tag)) << "an inactive tag is greyed";
    EXPECT_FALSE(VLIFolderTableCellView::isUnavailable(errands));
    step([&] { errands->setDateHidden(clock.now); });
    EXPECT_TRUE(VLIFolderTableCellView::isUnavailable(errands)) << "a dropped folder is greyed";
    EXPECT_TRUE(VLITagTableCellView::isNoTagsMarker(VLMNoTagsMarker::noTagsMarkerForEditingContext(&context)));
    // The marker stands in the tag's place without being a tag with a status, so the greying check
    // must accept it too.
    EXPECT_FALSE(VLITagTableCellView::isGreyed(VLMNoTagsMarker::noTagsMarkerForEditingContext(&context)))
        << "the no-tags marker is never greyed";
}

} // namespace
} // namespace velloc::test
