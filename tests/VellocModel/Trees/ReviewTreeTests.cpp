// The Review perspective's trees: which projects the sidebar lists under each
// filter, grouping and sort; walking them; marking reviewed (dates, rows,
// selection, undo and redo, the cleanup); the rows a review date or the clock
// brings; and the content's review bar state through its association.
#include "TreesTestSupport.h"

#include "Platform/RunLoop.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspectiveSettings.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Trees/VLMPersistentIdentifierPaths.h"
#include "VellocModel/Trees/VLMReviewTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocModel/VLMTr.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace treetest;

namespace {

const QDate today(2026, 6, 15);

// Local times, so "today" and "yesterday" read the same in every time zone.
QDateTime day(int offset, int hour = 9)
{
    return QDateTime(today.addDays(offset), QTime(hour, 0)).toUTC();
}

// The tree fixture at local noon, with review dates:
//   Launch (Work, active)      due 10 days ago, reviewed 17 days ago, "@1w"
//   Someday (Work, on hold)    due yesterday
//   Home (active)              due today at 9, reviewed yesterday, the database's interval ("@1w")
//   Finished (completed)       due 3 days ago
//   Archive (dropped folder)   due 40 days ago
//   Garden (active, top level) due in 2 days
//   Later (active, top level)  no review date
struct ReviewDatabase : Database {
    VLMProjectInfo* garden = nullptr;
    VLMProjectInfo* later = nullptr;

    ReviewDatabase()
    {
        clock.now = day(0, 12);
        context.noteTimeChanged();
        undo.beginUndoGrouping();
        launch->setNextReviewDate(day(-10));
        launch->setLastReviewDate(day(-17));
        launch->setReviewRepetitionString(QStringLiteral("@1w"));
        someday->setNextReviewDate(day(-1));
        home->setNextReviewDate(day(0));
        home->setLastReviewDate(day(-1));
        finished->setNextReviewDate(day(-3));
        archive->setNextReviewDate(day(-40));
        garden = project(QStringLiteral("Garden"));
        garden->setNextReviewDate(day(2));
        later = project(QStringLiteral("Later"));
        undo.endUndoGrouping();
        settle();
        undo.removeAllActions();
    }
    void undoAndSettle()
    {
        undo.undo();
        settle();
    }
    void redoAndSettle()
    {
        undo.redo();
        settle();
    }
};

struct Owner : VLMReviewTabTreeOwner {
    QStringList told; // the project selected at each call
    void reviewTabTreeControllerDidSelectProjectForReview(VLMReviewTabTreeController* tree) override
    {
        told << fetchtest::nameOf(tree->selectedProject());
    }
};

struct Settings : VLMTreeSettings {
    QVariantMap values;
    QVariant treeSettingForKey(const QString& key) const override { return values.value(key); }
};

struct Review : ReviewDatabase {
    Owner owner;
    Settings settings;
    std::unique_ptr<VLMReviewTabTreeController> tab;
    VLMReviewContentTreeController content{&context, nullptr, nullptr};
    std::unique_ptr<VLMContentTreeAssociation> association;

    explicit Review(const QString& filter = VLMProjectsSidebarFilterRemaining,
                    const QString& collation = VLMReviewCollationNextReviewDate)
    {
        settings.values = {{VLMTreeSettingSidebarFilterKey, filter}, {VLMReviewTreeSettingCollationKey, collation}};
        tab = std::make_unique<VLMReviewTabTreeController>(&context, nullptr, &owner, &settings);
        association = content.makeContentAssociationWithSidebarTreeController(tab.get());
    }
    QStringList session()
    {
        QStringList out;
        for (VLMProjectInfo* p : tab->sessionProjects())
            out << fetchtest::nameOf(p);
        return out;
    }
    void select(VLMProjectInfo* project) { tab->setSelectedNodes(std::vector<BKTreeNode*>{tab->nodeForObject(project, BKTreeNodeLookupLoadingPath)}); }
};

TEST(ReviewTabTree, ListsTheProjectsDueForReviewByFilterGroupingAndSort)
{
    struct Case {
        QString filter, collation, sort, expected;
    };
    const QString active = VLMProjectsSidebarFilterActive, remaining = VLMProjectsSidebarFilterRemaining,
                  all = VLMProjectsSidebarFilterAll;
    const QString byDate = VLMReviewCollationNextReviewDate, byFolder = VLMReviewCollationFolder,
                  flat = VLMReviewCollationNone;
    const QString dateSort = VLMReviewSortNextReviewDate;
    const Case cases[] = {
        // Garden is not due yet, Later has no review date; the filter decides the statuses.
        {active, byDate, dateSort, rows({"[In the Last Month]", "  Launch", "[Today]", "  Home"})},
        {remaining, byDate, dateSort, rows({"[In the Last Month]", "  Launch", "[Yesterday]", "  Someday", "[Today]", "  Home"})},
        {all, byDate, dateSort,
         rows({"[Earlier]", "  Archive", "[In the Last Month]", "  Launch", "[In the Last Week]", "  Finished", "[Yesterday]", "  Someday",
               "[Today]", "  Home"})},
        // Folders in outline order, the projects in none last.
        {all, byFolder, dateSort, rows({"[Work]", "  Launch", "  Someday", "[Old]", "  Archive", "[No Folder]", "  Finished", "  Home"})},
        {remaining, flat, dateSort, rows({"Launch", "Someday", "Home"})},
        {all, flat, QStringLiteral("manual"), rows({"Launch", "Someday", "Home", "Finished", "Archive"})},
        {all, flat, VLMReviewSortName, rows({"Archive", "Finished", "Home", "Launch", "Someday"})},
        // The groups keep the order of the dates whatever the sort.
        {all, byDate, VLMReviewSortName,
         rows({"[Earlier]", "  Archive", "[In the Last Month]", "  Launch", "[In the Last Week]", "  Finished", "[Yesterday]", "  Someday",
               "[Today]", "  Home"})},
    };
    ReviewDatabase db;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.filter + QLatin1Char('/') + c.collation + QLatin1Char('/') + c.sort).toStdString());
        VLMReviewTabTreeController tree(&db.context, nullptr, nullptr);
        tree.setSidebarFilter(c.filter);
        tree.setCollation(c.collation);
        tree.setSortIdentifier(c.sort);
        EXPECT_EQ(render(tree), c.expected);
    }
    // The defaults: active projects by review date.
    VLMReviewTabTreeController tree(&db.context, nullptr, nullptr);
    EXPECT_EQ(render(tree), rows({"[In the Last Month]", "  Launch", "[Today]", "  Home"}));

    struct Needs {
        const char* what;
        VLMProjectInfo* project;
        bool expected;
    };
    const Needs needs[] = {
        {"due this morning", db.home, true}, {"due in two days", db.garden, false},
        {"no review date", db.later, false}, {"completed and due", db.finished, true},
    };
    for (const Needs& n : needs)
        EXPECT_EQ(VLMReviewTabTreeController::projectNeedsReview(n.project), n.expected) << n.what;
    db.step([&] { db.garden->setNextReviewDate(db.clock.now); });
    EXPECT_TRUE(VLMReviewTabTreeController::projectNeedsReview(db.garden)) << "due this very moment";
    db.step([&] { db.context.deleteObject(db.home); });
    EXPECT_FALSE(VLMReviewTabTreeController::projectNeedsReview(db.home));
    EXPECT_FALSE(VLMReviewTabTreeController::projectNeedsReview(nullptr));
}

TEST(ReviewTabTree, IsATabOfItsPerspectiveWithoutSmartGroups)
{
    ReviewDatabase db;
    // The perspective's filter, grouping and sort, where the tree settings name none.
    auto perspective = std::make_shared<VLMBuiltinPerspectiveSettings>(
        *VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(VLMSidebarTabIdentifierReview));
    ASSERT_TRUE(perspective->setValueForKey(VLMProjectsSidebarFilterAll, VLMBuiltinPerspectiveSidebarFilterIdentifierKey));
    ASSERT_TRUE(perspective->setValueForKey(VLMReviewCollationFolder, VLMBuiltinPerspectiveCollationIdentifierKey));
    ASSERT_TRUE(perspective->setValueForKey(VLMReviewSortName, VLMBuiltinPerspectiveSortIdentifierKey));
    VLMReviewTabTreeController tab(&db.context, nullptr, nullptr, nullptr, perspective);
    EXPECT_EQ(tab.perspectiveSettings(), perspective);
    EXPECT_EQ(tab.sidebarFilter(), VLMProjectsSidebarFilterAll);
    EXPECT_EQ(tab.collation(), VLMReviewCollationFolder);
    EXPECT_EQ(tab.sortIdentifier(), VLMReviewSortName);
    EXPECT_EQ(render(tab), rows({"[Work]", "  Launch", "  Someday", "[Old]", "  Archive", "[No Folder]", "  Finished", "  Home"}));
    // The tree settings win over the perspective.
    Settings settings;
    settings.values = {{VLMTreeSettingSidebarFilterKey, VLMProjectsSidebarFilterActive},
                       {VLMReviewTreeSettingCollationKey, VLMReviewCollationNone}};
    VLMReviewTabTreeController narrowed(&db.context, nullptr, nullptr, &settings, perspective);
    EXPECT_EQ(render(narrowed), rows({"Home", "Launch"}));

    // No smart groups: the filter is set as the perspective's, observably, and the rows follow.
    EXPECT_TRUE(tab.orderedSmartGroupIdentifiers().isEmpty());
    EXPECT_FALSE(tab.selectSmartGroupWithIdentifier(VLMProjectsSidebarFilterActive));
    EXPECT_EQ(tab.selectedSmartGroup(), nullptr);
    EXPECT_EQ(tab.sidebarFilter(), VLMProjectsSidebarFilterAll);
    int heard = 0;
    auto token = tab.addObserver(VLMTabTreeControllerSelectedSmartGroupBinding, 0,
                                 [&](const platform::KeyValueChange& change) { heard += change.isPrior ? 0 : 1; });
    int sessions = 0;
    auto session = tab.addObserver(VLMReviewTabTreeControllerReviewSessionKey, 0,
                                   [&](const platform::KeyValueChange& change) { sessions += change.isPrior ? 0 : 1; });
    tab.setSidebarFilter(VLMProjectsSidebarFilterActive);
    EXPECT_EQ(heard, 1);
    EXPECT_GE(sessions, 1);
    EXPECT_EQ(render(tab), rows({"[Work]", "  Launch", "[No Folder]", "  Home"}));
}

TEST(ReviewTabTree, PreviousAndNextWalkTheRowsTopToBottom)
{
    Review t;
    ASSERT_EQ(t.session(), (QStringList{"Launch", "Someday", "Home"}));
    EXPECT_TRUE(t.tab->isReviewSessionEnabled());

    // Nothing selected: next starts at the top, previous has nowhere to go.
    EXPECT_FALSE(t.tab->canViewPreviousProject());
    EXPECT_TRUE(t.tab->canViewNextProject());
    EXPECT_FALSE(t.tab->viewPreviousProject());
    EXPECT_TRUE(t.owner.told.isEmpty());

    struct Step {
        bool next;
        bool moves;
        const char* selected;
        bool canPrevious, canNext;
    };
    const Step steps[] = {
        {true, true, "Launch", false, true},   {true, true, "Someday", true, true}, {true, true, "Home", true, false},
        {true, false, "Home", true, false},    {false, true, "Someday", true, true}, {false, true, "Launch", false, true},
        {false, false, "Launch", false, true},
    };
    QStringList told;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.next ? "next to " : "previous to ") + s.selected);
        EXPECT_EQ(s.next ? t.tab->viewNextProject() : t.tab->viewPreviousProject(), s.moves);
        EXPECT_EQ(fetchtest::nameOf(t.tab->selectedProject()), QString::fromUtf8(s.selected));
        EXPECT_EQ(t.tab->canViewPreviousProject(), s.canPrevious);
        EXPECT_EQ(t.tab->canViewNextProject(), s.canNext);
        // The content's bar follows the tab.
        EXPECT_EQ(t.content.canViewPreviousProject(), s.canPrevious);
        EXPECT_EQ(t.content.canViewNextProject(), s.canNext);
        EXPECT_EQ(t.content.selectedProject(), t.tab->selectedProject());
        if (s.moves)
            told << QString::fromUtf8(s.selected);
        EXPECT_EQ(t.owner.told, told) << "the owner hears each project the tree selects";
    }

    // A group row is no project: next starts at the top again.
    t.tab->setSelectedNodes(std::vector<BKTreeNode*>{t.tab->rootNode()->childNodes()[1]});
    EXPECT_EQ(t.tab->selectedProject(), nullptr);
    EXPECT_FALSE(t.content.canMarkReviewed());
    EXPECT_TRUE(t.tab->viewNextProject());
    EXPECT_EQ(t.tab->selectedProject(), t.launch);
}

TEST(ReviewTabTree, MarkingReviewedIsOneUndoStepAndMovesOnToTheNextProjectToReview)
{
    Review t;
    const QString before = render(*t.tab);
    ASSERT_TRUE(t.tab->viewNextProject());
    t.owner.told.clear();
    ASSERT_TRUE(t.content.canMarkReviewed());

    ASSERT_TRUE(t.tab->markSelectedProjectReviewed());
    // A fixed weekly review skips the ones missed: ten days ago, three days ago, in four days.
    EXPECT_EQ(t.launch->lastReviewDate(), t.clock.now);
    EXPECT_EQ(t.launch->nextReviewDate(), day(4));
    EXPECT_FALSE(VLMReviewTabTreeController::projectNeedsReview(t.launch));
    // The row stays where it was until the cleanup; the selection moves on.
    EXPECT_EQ(render(*t.tab), before);
    EXPECT_EQ(t.tab->selectedProject(), t.someday);
    EXPECT_EQ(t.owner.told, QStringList{"Someday"});
    EXPECT_EQ(t.content.selectedProject(), t.someday);
    EXPECT_EQ(render(t.content), rows({"Someday", "  Dream"}));

    // Back on the reviewed project: nothing to mark.
    t.select(t.launch);
    EXPECT_FALSE(t.tab->canMarkSelectedProjectReviewed());
    EXPECT_FALSE(t.content.canMarkReviewed());
    EXPECT_FALSE(t.tab->markSelectedProjectReviewed());

    // One step: undo brings both dates back and the project needs review again, in its place.
    EXPECT_EQ(t.undo.undoActionName(), QStringLiteral("Mark Reviewed"));
    t.undoAndSettle();
    EXPECT_EQ(t.launch->lastReviewDate(), day(-17));
    EXPECT_EQ(t.launch->nextReviewDate(), day(-10));
    EXPECT_TRUE(t.content.canMarkReviewed());
    EXPECT_EQ(render(*t.tab), before);
    EXPECT_FALSE(t.undo.canUndo());
    t.redoAndSettle();
    EXPECT_EQ(t.launch->nextReviewDate(), day(4));
    EXPECT_FALSE(t.content.canMarkReviewed());

    // The others: Someday, then Home; after the last one the selection stays.
    t.select(t.someday);
    t.owner.told.clear();
    ASSERT_TRUE(t.tab->markSelectedProjectReviewed());
    EXPECT_EQ(t.tab->selectedProject(), t.home);
    ASSERT_TRUE(t.tab->markSelectedProjectReviewed());
    EXPECT_EQ(t.owner.told, QStringList{"Home"});
    EXPECT_EQ(t.tab->selectedProject(), t.home);
    // The database's fixed weekly interval, from this morning.
    EXPECT_EQ(t.home->nextReviewDate(), day(7));
    EXPECT_EQ(t.tab->numberOfProjectsToReview(), 0);
    EXPECT_EQ(t.tab->numberOfReviewedProjects(), 3);
    EXPECT_EQ(render(*t.tab), before);

    // The cleanup takes the reviewed rows away.
    Recorder recorder;
    auto token = t.tab->setChildNodesObserver(&recorder);
    t.tab->performCleanup();
    // One report for the top level: every group goes with its rows.
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("(root): -[[In the Last Month]@0, [Yesterday]@1, [Today]@2]")});
    EXPECT_EQ(render(*t.tab), QString());
    EXPECT_FALSE(t.tab->isReviewSessionEnabled());
    EXPECT_EQ(t.tab->selectedProject(), nullptr);
    EXPECT_EQ(t.content.selectedProject(), nullptr);
    EXPECT_EQ(render(t.content), QString());

    // Undone after the cleanup, a review brings its project back, due again.
    t.undoAndSettle();
    EXPECT_EQ(render(*t.tab), rows({"[Today]", "  Home"}));
}

TEST(ReviewTabTree, TheNextProjectToReviewMayBeAboveAndTheCleanupKeepsASelection)
{
    Review t(VLMProjectsSidebarFilterRemaining, VLMReviewCollationNone);
    t.select(t.home);
    ASSERT_TRUE(t.tab->markSelectedProjectReviewed());
    EXPECT_EQ(t.tab->selectedProject(), t.launch) << "from the last row back to the first that needs review";

    t.select(t.home);
    t.owner.told.clear();
    t.tab->performCleanup();
    EXPECT_EQ(render(*t.tab), rows({"Launch", "Someday"}));
    EXPECT_EQ(t.tab->selectedProject(), t.someday) << "nothing below Home stays: the row above it";
    EXPECT_EQ(t.owner.told, QStringList{"Someday"});

    // A cleanup with nothing reviewed changes nothing.
    t.owner.told.clear();
    t.tab->performCleanup();
    EXPECT_EQ(t.tab->selectedProject(), t.someday);
    EXPECT_TRUE(t.owner.told.isEmpty());
}

TEST(ReviewTabTree, AReviewDateChangeBringsOrTakesOnlyThatRow)
{
    Review t(VLMProjectsSidebarFilterRemaining, VLMReviewCollationNone);
    Recorder recorder;
    auto token = t.tab->setChildNodesObserver(&recorder);
    render(*t.tab);

    struct Case {
        const char* what;
        std::function<void()> edit;
        QStringList expected;
    };
    const Case cases[] = {
        {"a project comes due", [&] { t.garden->setNextReviewDate(day(-2)); }, {QStringLiteral("(root): +[Garden@1]")}},
        {"a review moved later", [&] { t.someday->setNextReviewDate(day(3)); }, {QStringLiteral("(root): -[Someday@2]")}},
        {"a review moved earlier", [&] { t.home->setNextReviewDate(day(-20)); }, {QStringLiteral("(root): ~1")}},
        {"a project put on hold", [&] { t.garden->setStatus(VLMStatusInactive); }, {}},
        {"a project completed", [&] { t.garden->setStatus(VLMStatusDone); }, {QStringLiteral("(root): -[Garden@2]")}},
        {"a project renamed", [&] { t.launch->task()->setName(QStringLiteral("Launch v2")); }, {}},
        {"an action's edit", [&] { t.draft->complete(); t.paint->setName(QStringLiteral("Paint fence")); }, {}},
        {"the review interval", [&] { t.home->setReviewRepetitionString(QStringLiteral("~2w")); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.step(c.edit);
        EXPECT_EQ(recorder.take(), c.expected);
    }
    EXPECT_EQ(render(*t.tab), rows({"Home", "Launch v2"}));

    // Undoing them puts every row back.
    for (size_t i = 0; i < std::size(cases); ++i)
        t.undoAndSettle();
    recorder.take();
    EXPECT_EQ(render(*t.tab), rows({"Launch", "Someday", "Home"}));
}

TEST(ReviewTabTree, GroupRowsStayWhileTheirMembersChange)
{
    Review t(VLMProjectsSidebarFilterRemaining, VLMReviewCollationNextReviewDate);
    Recorder recorder;
    auto token = t.tab->setChildNodesObserver(&recorder);
    render(*t.tab);
    const QVariantList paths = VLMPersistentIdentifierPathsForNodes({t.tab->nodeForObject(t.home)});
    EXPECT_EQ(paths, (QVariantList{QStringList{VLMPersistentIdentifierPathGroupPrefix + VLMReviewGroupIdentifierToday,
                                               t.home->persistentIdentifier()}}));

    // A rename moves nothing: the groups are the same rows as before.
    t.step([&] { t.launch->task()->setName(QStringLiteral("Launch v2")); });
    EXPECT_EQ(recorder.take(), QStringList());
    // Home joins yesterday's group, and today's goes.
    t.step([&] { t.home->setNextReviewDate(day(-1, 8)); });
    EXPECT_EQ(recorder.take(), (QStringList{QStringLiteral("(root): -[[Today]@2]"), QStringLiteral("[Yesterday]: +[Home@0]")}));
    EXPECT_EQ(render(*t.tab), rows({"[In the Last Month]", "  Launch v2", "[Yesterday]", "  Home", "  Someday"}));
    t.undoAndSettle();
    recorder.take();
    EXPECT_EQ(render(*t.tab), rows({"[In the Last Month]", "  Launch v2", "[Yesterday]", "  Someday", "[Today]", "  Home"}));
    const std::vector<BKTreeNode*> found = VLMNodesRepresentingPersistentIdentifierPaths(t.tab->rootNode(), paths);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->representedObject(), t.home);

    // By folder, a renamed folder's group row shows the new name.
    t.tab->setCollation(VLMReviewCollationFolder);
    recorder.take();
    t.step([&] { t.work->setName(QStringLiteral("Office")); });
    EXPECT_EQ(recorder.take(), QStringList());
    EXPECT_EQ(render(*t.tab), rows({"[Office]", "  Launch v2", "  Someday", "[No Folder]", "  Home"}));
}

TEST(ReviewTabTree, AProjectAppearsWhenTheClockPassesItsReviewDate)
{
    Review t(VLMProjectsSidebarFilterRemaining, VLMReviewCollationNone);
    Recorder recorder;
    auto token = t.tab->setChildNodesObserver(&recorder);
    render(*t.tab);
    // Garden comes due in two days; before that the rows change at midnight (the day's groups).
    EXPECT_EQ(t.tab->nextTimeBoundary(), QDateTime(today.addDays(1), QTime(0, 0)).toUTC());

    t.step([&] { t.garden->setNextReviewDate(day(0, 14)); });
    EXPECT_EQ(t.tab->nextTimeBoundary(), day(0, 14));
    EXPECT_EQ(recorder.take(), QStringList());
    t.clock.now = day(0, 13);
    t.tab->noteTimeChanged();
    EXPECT_EQ(recorder.take(), QStringList()) << "not yet";
    t.clock.now = day(0, 15);
    t.tab->noteTimeChanged();
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("(root): +[Garden@3]")});
    EXPECT_EQ(t.content.reviewSessionStatusString(), VLMTr::tr("%n project(s) left to review", nullptr, 4));

    // The tree's own timer: a review a moment away shows once the clock has passed it.
    t.step([&] { t.later->setNextReviewDate(t.clock.now.addMSecs(20)); });
    EXPECT_EQ(t.tab->nextTimeBoundary(), t.clock.now.addMSecs(20));
    t.clock.now = t.clock.now.addSecs(1);
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return !recorder.log.isEmpty(); }, 2000));
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("(root): +[Later@4]")});
}

TEST(ReviewContentTree, TheReviewBarTexts)
{
    struct LocaleGuard {
        QLocale saved;
        LocaleGuard() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
        ~LocaleGuard() { QLocale::setDefault(saved); }
    } locale;
    Review t;
    t.select(t.home);

    struct Every {
        const char* string;
        QString expected;
    };
    const Every every[] = {
        {"", QStringLiteral("Review every week")}, // the database's "@1w"
        {"@1w", QStringLiteral("Review every week")},
        {"~2w", VLMTr::tr("Review every %n week(s)", nullptr, 2)},
        {"1 month", QStringLiteral("Review every month")},
        {"@3d", VLMTr::tr("Review every %n day(s)", nullptr, 3)},
        {"~1y", QStringLiteral("Review every year")},
        {"every so often", QStringLiteral("Review every week")}, // unreadable: the database's
    };
    int heard = 0;
    auto token = t.content.addObserver(VLMReviewContentSelectedProjectReviewEveryStringKey, 0,
                                       [&](const platform::KeyValueChange&) { ++heard; });
    for (const Every& e : every) {
        SCOPED_TRACE(e.string);
        t.step([&] { t.home->setReviewRepetitionString(QString::fromUtf8(e.string)); });
        EXPECT_EQ(t.content.selectedProjectReviewEveryString(), e.expected);
        EXPECT_EQ(t.content.valueForKey(VLMReviewContentSelectedProjectReviewEveryStringKey).toString(), e.expected);
    }
    EXPECT_EQ(heard, 5) << "announced when the text changes, not on every edit";
    // The database's interval, when the project has none of its own.
    t.step([&] { t.home->setReviewRepetitionString(QString()); });
    t.step([&] { VLMSettingWrapper::settingWrapperForEditingContext(&t.context)->setObjectForKey(
                     QStringLiteral("~2m"), VLMSettingProjectInfoReviewRepetitionString); });
    EXPECT_EQ(t.content.selectedProjectReviewEveryString(), VLMTr::tr("Review every %n month(s)", nullptr, 2));
    // Neither readable.
    t.step([&] { VLMSettingWrapper::settingWrapperForEditingContext(&t.context)->setObjectForKey(
                     QStringLiteral("sometimes"), VLMSettingProjectInfoReviewRepetitionString); });
    EXPECT_EQ(t.content.selectedProjectReviewEveryString(), QStringLiteral("No review schedule"));
    t.step([&] { VLMSettingWrapper::settingWrapperForEditingContext(&t.context)->setObjectForKey(
                     QStringLiteral("@1w"), VLMSettingProjectInfoReviewRepetitionString); });

    struct Last {
        QDateTime date;
        QString expected;
    };
    const Last last[] = {
        {QDateTime(), QStringLiteral("Never reviewed")},
        {day(0, 8), QStringLiteral("Last reviewed today")},
        {day(-1, 23), QStringLiteral("Last reviewed yesterday")},
        {day(-10), QStringLiteral("Last reviewed on 05/06/2026")},
    };
    for (const Last& l : last) {
        SCOPED_TRACE(l.expected.toStdString());
        t.step([&] { t.home->setLastReviewDate(l.date); });
        EXPECT_EQ(t.content.selectedProjectLastReviewString(), l.expected);
    }

    // The session: how many are left, then all done, then nothing to review.
    EXPECT_EQ(t.content.reviewSessionStatusString(), VLMTr::tr("%n project(s) left to review", nullptr, 3));
    t.select(t.launch);
    t.tab->markSelectedProjectReviewed();
    EXPECT_EQ(t.content.reviewSessionStatusString(), VLMTr::tr("%n project(s) left to review", nullptr, 2));
    t.tab->markSelectedProjectReviewed();
    t.tab->markSelectedProjectReviewed();
    EXPECT_EQ(t.content.reviewSessionStatusString(), QStringLiteral("All projects reviewed"));
    t.tab->performCleanup();
    EXPECT_EQ(t.content.reviewSessionStatusString(), QStringLiteral("No projects to review"));
    EXPECT_EQ(t.content.selectedProjectLastReviewString(), QString()) << "no project, no text";
}

TEST(ReviewContentTree, FollowsTheTabThroughItsAssociation)
{
    Review t;
    EXPECT_EQ(t.content.exportTitle(), QStringLiteral("Review"));
    EXPECT_EQ(t.association->sidebarTreeController(), t.tab.get());
    EXPECT_EQ(render(t.content), QString());

    QStringList heard;
    auto token = t.content.addObserver(VLMReviewContentCanMarkReviewedKey, platform::KeyValueObservingOptionNew,
                                       [&](const platform::KeyValueChange& change) {
                                           heard << (change.newValue.toBool() ? QStringLiteral("on") : QStringLiteral("off"));
                                       });
    t.select(t.home);
    EXPECT_EQ(render(t.content), rows({"Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"}));
    EXPECT_EQ(heard, QStringList{"on"});
    EXPECT_EQ(t.content.valueForKey(VLMReviewContentSelectedProjectKey), platform::keyValueObjectVariant(t.home));

    // Disabled, the content keeps what it shows; its bar still follows the tab.
    t.association->disable();
    t.select(t.someday);
    EXPECT_EQ(render(t.content), rows({"Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"}));
    EXPECT_EQ(t.content.selectedProject(), t.someday);
    t.association->enable();
    EXPECT_EQ(render(t.content), rows({"Someday", "  Dream"}));

    // Someday, then Home, then (back at the top) Launch, the last one: the selection stays there.
    t.tab->markSelectedProjectReviewed();
    EXPECT_EQ(t.content.selectedProject(), t.home);
    t.tab->markSelectedProjectReviewed();
    EXPECT_EQ(t.content.selectedProject(), t.launch);
    heard.clear();
    t.tab->markSelectedProjectReviewed();
    EXPECT_EQ(heard, QStringList{"off"});
    EXPECT_EQ(t.content.selectedProject(), t.launch);

    // Invalidated, the bar empties and the content stays as it was.
    const QString shown = render(t.content);
    EXPECT_EQ(shown, rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post"}));
    t.association->invalidate();
    EXPECT_FALSE(t.association->isValid());
    EXPECT_FALSE(t.content.canViewPreviousProject());
    EXPECT_EQ(t.content.selectedProject(), nullptr);
    EXPECT_EQ(t.content.reviewSessionStatusString(), QString());
    EXPECT_EQ(render(t.content), shown);

    // Either tree may go first.
    t.association = t.content.makeContentAssociationWithSidebarTreeController(t.tab.get());
    EXPECT_EQ(t.content.selectedProject(), t.launch);
    t.tab.reset();
    EXPECT_FALSE(t.association->isValid());
    EXPECT_EQ(t.content.selectedProject(), nullptr);
    t.association.reset();
    {
        VLMReviewTabTreeController tab(&t.context, nullptr, nullptr);
        auto association = std::make_unique<VLMContentTreeAssociation>(&tab, nullptr);
        EXPECT_FALSE(association->isValid());
        {
            VLMReviewContentTreeController content(&t.context, nullptr, nullptr);
            association = content.makeContentAssociationWithSidebarTreeController(&tab);
            EXPECT_TRUE(association->isValid());
        }
        EXPECT_FALSE(association->isValid());
        association.reset();
        // The tab goes on without it (the reviews above left only the completed and dropped projects due).
        tab.setSidebarFilter(VLMProjectsSidebarFilterAll);
        EXPECT_TRUE(tab.viewNextProject());
        EXPECT_EQ(tab.selectedProject(), t.archive);
    }
}

} // namespace
