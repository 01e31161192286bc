// The derived-value rules, as a table of small databases.
#include "ModelTestSupport.h"

#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

struct Expect {
    bool available;
    bool blocked;
    bool remaining;
    bool dueSoon = false;
    bool overdue = false;
};

struct RuleCase {
    const char* name;
    // Builds the database and answers the action to check.
    std::function<VLMTask*(Fixture&)> build;
    Expect expect;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class DerivedRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(DerivedRules, HoldForTheCase)
{
    Fixture f;
    const RuleCase& c = GetParam();
    VLMTask* task = c.build(f);
    f.settle();
    EXPECT_EQ(task->isAvailable(), c.expect.available);
    EXPECT_EQ(task->isBlocked(), c.expect.blocked);
    EXPECT_EQ(task->isRemaining(), c.expect.remaining);
    EXPECT_EQ(task->isDueSoon(), c.expect.dueSoon);
    EXPECT_EQ(task->isOverdue(), c.expect.overdue);
}

VLMTask* secondOfSequential(Fixture& f)
{
    VLMProjectInfo* p = f.project("P", nullptr, VLMProjectTypeSequential);
    f.action("first", p->task());
    return f.action("second", p->task());
}

const RuleCase ruleCases[] = {
    {"SequentialLaterSiblingIsBlocked", secondOfSequential, {false, true, true}},
    {"SequentialFirstIsAvailable",
     [](Fixture& f) {
         VLMProjectInfo* p = f.project("P", nullptr, VLMProjectTypeSequential);
         VLMTask* first = f.action("first", p->task());
         f.action("second", p->task());
         return first;
     },
     {true, false, true}},
    {"SequentialFreedWhenEarlierCompleted",
     [](Fixture& f) {
         VLMProjectInfo* p = f.project("P", nullptr, VLMProjectTypeSequential);
         VLMTask* first = f.action("first", p->task());
         VLMTask* second = f.action("second", p->task());
         first->complete();
         return second;
     },
     {true, false, true}},
    {"SequentialFreedWhenEarlierDropped",
     [](Fixture& f) {
         VLMProjectInfo* p = f.project("P", nullptr, VLMProjectTypeSequential);
         VLMTask* first = f.action("first", p->task());
         VLMTask* second = f.action("second", p->task());
         first->drop();
         return second;
     },
     {true, false, true}},
    {"SequentialActionGroupBlocksItsLaterChildren",
     [](Fixture& f) {
         VLMProjectInfo* p = f.project("P");
         VLMTask* group = f.action("group", p->task());
         group->setSequential(true);
         f.action("a", group);
         return f.action("b", group);
     },
     {false, true, true}},
    {"ChildOfBlockedActionIsBlocked",
     [](Fixture& f) {
         VLMTask* later = secondOfSequential(f);
         return f.action("child", later);
     },
     {false, true, true}},
    {"ParallelSiblingsAreAvailable",
     [](Fixture& f) {
         VLMProjectInfo* p = f.project("P");
         f.action("first", p->task());
         return f.action("second", p->task());
     },
     {true, false, true}},
    {"SingleActionsAreNeverSequential",
     [](Fixture& f) {
         VLMProjectInfo* p = f.project("P", nullptr, VLMProjectTypeSingleActions);
         f.action("first", p->task());
         return f.action("second", p->task());
     },
     {true, false, true}},
    {"DeferInTheFutureBlocks",
     [](Fixture& f) {
         VLMTask* t = f.inbox("later");
         t->setDateToStart(f.clock.now.addSecs(3600));
         return t;
     },
     {false, true, true}},
    {"DeferInThePastDoesNotBlock",
     [](Fixture& f) {
         VLMTask* t = f.inbox("now");
         t->setDateToStart(f.clock.now.addSecs(-3600));
         return t;
     },
     {true, false, true}},
    {"DeferOfTheProjectBlocksItsActions",
     [](Fixture& f) {
         VLMProjectInfo* p = f.project("P");
         p->task()->setDateToStart(f.clock.now.addDays(1));
         return f.action("a", p->task());
     },
     {false, true, true}},
    {"ProjectOnHoldBlocks",
     [](Fixture& f) {
         VLMProjectInfo* p = f.project("P");
         p->setStatus(VLMStatusInactive);
         return f.action("a", p->task());
     },
     {false, true, true}},
    {"TagOnHoldBlocks",
     [](Fixture& f) {
         VLMContext* waiting = f.tag("Waiting");
         waiting->setStatus(VLMStatusInactive);
         VLMTask* t = f.inbox("call");
         t->addTags({waiting});
         return t;
     },
     {false, true, true}},
    {"TagUnderOnHoldParentBlocks",
     [](Fixture& f) {
         VLMContext* parent = f.tag("People");
         VLMContext* child = f.tag("Anna", parent);
         parent->setStatus(VLMStatusInactive);
         VLMTask* t = f.inbox("call");
         t->addTags({child});
         return t;
     },
     {false, true, true}},
    {"ActiveTagDoesNotBlock",
     [](Fixture& f) {
         VLMTask* t = f.inbox("call");
         t->addTags({f.tag("Phone")});
         return t;
     },
     {true, false, true}},
    {"DroppedFolderDropsItsProjectsActions",
     [](Fixture& f) {
         VLMFolder* outer = f.folder("Old");
         VLMFolder* inner = f.folder("Inner", outer);
         VLMProjectInfo* p = f.project("P", inner);
         outer->setDateHidden(f.clock.now);
         return f.action("a", p->task());
     },
     {false, false, false}},
    {"CompletedProjectCompletesItsActions",
     [](Fixture& f) {
         VLMProjectInfo* p = f.project("P");
         VLMTask* a = f.action("a", p->task());
         p->setStatus(VLMStatusDone);
         return a;
     },
     {false, false, false}},
    {"DueWithinTheIntervalIsDueSoon",
     [](Fixture& f) {
         f.context.settingWrapper()->setObjectForKey(QVariant::fromValue<qint64>(0), VLMSettingDueSoonGranularity);
         VLMTask* t = f.inbox("soon");
         t->setDateDue(f.clock.now.addSecs(3600));
         return t;
     },
     {true, false, true, true, false}},
    {"DueBeyondTheIntervalIsNotDueSoon",
     [](Fixture& f) {
         f.context.settingWrapper()->setObjectForKey(QVariant::fromValue<qint64>(0), VLMSettingDueSoonGranularity);
         VLMTask* t = f.inbox("later");
         t->setDateDue(f.clock.now.addSecs(2 * 86400 + 60));
         return t;
     },
     {true, false, true, false, false}},
    {"DueInThePastIsOverdue",
     [](Fixture& f) {
         VLMTask* t = f.inbox("late");
         t->setDateDue(f.clock.now.addSecs(-1));
         return t;
     },
     {true, false, true, false, true}},
    {"CompletedIsNeitherDueSoonNorOverdue",
     [](Fixture& f) {
         VLMTask* t = f.inbox("done");
         t->setDateDue(f.clock.now.addSecs(-60));
         t->complete();
         return t;
     },
     {false, false, false, false, false}},
    {"ParentsDueDateMakesChildOverdue",
     [](Fixture& f) {
         VLMProjectInfo* p = f.project("P");
         p->task()->setDateDue(f.clock.now.addSecs(-60));
         return f.action("a", p->task());
     },
     {true, false, true, false, true}},
};

INSTANTIATE_TEST_SUITE_P(Model, DerivedRules, ::testing::ValuesIn(ruleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(DerivedValues, EffectiveDatesInheritByTheirRules)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* group = f.action("group", p->task());
    VLMTask* leaf = f.action("leaf", group);
    p->task()->setDateToStart(at("2026-07-01T00:00:00.000"));
    group->setDateToStart(at("2026-06-01T00:00:00.000"));
    p->task()->setDateDue(at("2026-08-01T00:00:00.000"));
    leaf->setDateDue(at("2026-09-01T00:00:00.000"));
    group->setDatePlanned(at("2026-06-20T00:00:00.000"));
    p->task()->setDatePlanned(at("2026-06-25T00:00:00.000"));
    group->setFlagged(true);
    f.settle();
    // Defer: the latest; due: the earliest; planned: the nearest; flag: inherited.
    EXPECT_EQ(leaf->effectiveDateToStart(), at("2026-07-01T00:00:00.000"));
    EXPECT_EQ(leaf->effectiveDateDue(), at("2026-08-01T00:00:00.000"));
    EXPECT_EQ(leaf->effectiveDatePlanned(), at("2026-06-20T00:00:00.000"));
    EXPECT_TRUE(leaf->isEffectiveFlagged());
    EXPECT_EQ(leaf->valueForKey(VLMTaskFlaggedEffectiveBooleanState).toInt(), 2);
    EXPECT_EQ(group->valueForKey(VLMTaskFlaggedEffectiveBooleanState).toInt(), 1);
    EXPECT_EQ(p->task()->valueForKey(VLMTaskFlaggedEffectiveBooleanState).toInt(), 0);
}

TEST(DerivedValues, NextActionAndCountsOfProjectsFoldersAndTags)
{
    Fixture f;
    f.context.settingWrapper()->setObjectForKey(QVariant::fromValue<qint64>(0), VLMSettingDueSoonGranularity);
    VLMFolder* home = f.folder("Home");
    VLMFolder* garden = f.folder("Garden", home);
    VLMProjectInfo* p = f.project("Beds", garden, VLMProjectTypeSequential);
    VLMTask* a = f.action("dig", p->task());
    VLMTask* b = f.action("plant", p->task());
    VLMProjectInfo* q = f.project("Shed", home);
    VLMTask* c = f.action("paint", q->task());
    VLMContext* errands = f.tag("Errands");
    VLMContext* shop = f.tag("Shop", errands);
    a->setDateDue(f.clock.now.addSecs(-60));     // overdue
    b->setDateDue(f.clock.now.addSecs(3600));    // due soon (blocked still counts)
    c->setDateDue(f.clock.now.addSecs(7200));    // due soon
    a->addTags({errands, shop});
    c->addTags({shop});
    f.settle();

    EXPECT_EQ(p->nextTask(), a);
    EXPECT_TRUE(a->isNextTaskOfProjectInfo());
    EXPECT_EQ(p->numberOfOverdueTasks(), 1);
    EXPECT_EQ(p->numberOfDueSoonTasks(), 1);
    EXPECT_EQ(garden->numberOfOverdueTasks(), 1);
    EXPECT_EQ(home->numberOfDueSoonTasks(), 2);
    EXPECT_EQ(home->numberOfOverdueTasks(), 1);
    EXPECT_EQ(home->summary().childrenCount, 2); // Garden and Shed
    EXPECT_EQ(shop->summary().localNumberOfDueSoonTasks, 1);
    EXPECT_EQ(shop->summary().localNumberOfOverdueTasks, 1);
    EXPECT_EQ(errands->summary().localNumberOfOverdueTasks, 1);
    // a carries both Errands and Shop: counted once in the total.
    EXPECT_EQ(errands->summary().totalNumberOfOverdueTasks, 1);
    EXPECT_EQ(errands->summary().totalNumberOfDueSoonTasks, 1);

    a->complete();
    f.settle();
    EXPECT_EQ(p->nextTask(), b);
    EXPECT_FALSE(a->isNextTaskOfProjectInfo());
    EXPECT_TRUE(b->isNextTaskOfProjectInfo());
    EXPECT_EQ(p->numberOfOverdueTasks(), 0);
    EXPECT_EQ(home->numberOfOverdueTasks(), 0);
    EXPECT_EQ(errands->summary().totalNumberOfOverdueTasks, 0);
    EXPECT_EQ(p->task()->summary().childrenCountCompleted, 1);
    EXPECT_EQ(p->task()->summary().childrenCountAvailable, 1);
}

// A project's next action moved to the front of another project becomes that
// one's next action; the two projects are recomputed in no fixed order, so
// the move is tried many times over fresh objects.
TEST(DerivedValues, NextActionMovedIntoAnotherProjectStaysMarked)
{
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        Fixture f;
        VLMProjectInfo* from = f.project("From", nullptr, VLMProjectTypeSequential);
        VLMTask* first = f.action("first", from->task());
        VLMTask* second = f.action("second", from->task());
        VLMProjectInfo* to = f.project("To", nullptr, VLMProjectTypeSingleActions);
        VLMTask* other = f.action("other", to->task());
        other->setRank(first->rank() + 1000);
        f.settle();
        ASSERT_EQ(to->nextTask(), other);

        f.step([&] { first->setParent(to->task()); });
        EXPECT_EQ(from->nextTask(), second);
        EXPECT_EQ(to->nextTask(), first);
        EXPECT_TRUE(first->isNextTaskOfProjectInfo());
        EXPECT_TRUE(second->isNextTaskOfProjectInfo());
        EXPECT_FALSE(other->isNextTaskOfProjectInfo());

        f.undo.undo();
        f.settle();
        EXPECT_EQ(from->nextTask(), first);
        EXPECT_EQ(to->nextTask(), other);
        EXPECT_TRUE(first->isNextTaskOfProjectInfo());
        EXPECT_TRUE(other->isNextTaskOfProjectInfo());
        EXPECT_FALSE(second->isNextTaskOfProjectInfo());
    }
}

TEST(DerivedValues, HierarchicalNamesFollowRenames)
{
    Fixture f;
    VLMFolder* home = f.folder("Home");
    VLMFolder* garden = f.folder("Garden", home);
    VLMProjectInfo* p = f.project("Beds", garden);
    VLMContext* people = f.tag("People");
    VLMContext* anna = f.tag("Anna", people);
    f.settle();
    EXPECT_EQ(garden->hierarchicalName(), QStringLiteral("Home : Garden"));
    EXPECT_EQ(p->task()->hierarchicalName(), QStringLiteral("Home : Garden : Beds"));
    EXPECT_EQ(anna->hierarchicalName(), QStringLiteral("People : Anna"));

    QStringList heard;
    auto token = p->task()->addObserver(VLMNamedObjectHierarchicalName, platform::KeyValueObservingOptionNew,
                                        [&](const platform::KeyValueChange& c) { heard << c.newValue.toString(); });
    home->setName("House");
    f.settle();
    EXPECT_EQ(p->task()->hierarchicalName(), QStringLiteral("House : Garden : Beds"));
    EXPECT_TRUE(heard.contains(QStringLiteral("House : Garden : Beds")));
}

TEST(DerivedValues, AncestorChangeIsObservedOnEffectiveKeysWithOldAndNewValues)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* leaf = f.action("leaf", f.action("group", p->task()));
    f.settle();

    std::vector<platform::KeyValueChange> changes;
    auto token = leaf->addObserver(VLMTaskEffectiveDateDue,
                                   platform::KeyValueObservingOptionNew | platform::KeyValueObservingOptionOld,
                                   [&](const platform::KeyValueChange& c) { changes.push_back(c); });
    struct Handler : VLMEditingContextObjectValueChangeHandler {
        std::vector<std::tuple<TDOObject*, QString, QVariant, QVariant>> heard;
        void noteObject(TDOObject* o, const QString& key, const QVariant& from, const QVariant& to) override
        {
            heard.emplace_back(o, key, from, to);
        }
    } handler;
    f.context.addObjectValueChangeHandler(&handler);

    const QDateTime due = at("2026-06-20T09:00:00.000");
    p->task()->setDateDue(due);
    f.settle();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0].oldValue.isValid()); // nil before, distinct from any date
    EXPECT_EQ(changes[0].newValue.toDateTime(), due);
    const bool handlerHeard = std::any_of(handler.heard.begin(), handler.heard.end(), [&](const auto& h) {
        return std::get<0>(h) == leaf && std::get<1>(h) == VLMTaskEffectiveDateDue && std::get<3>(h).toDateTime() == due;
    });
    EXPECT_TRUE(handlerHeard);
    f.context.removeObjectValueChangeHandler(&handler);
}

TEST(DerivedValues, PassingTimeUpdatesAndAnnouncesWhatChanged)
{
    Fixture f;
    f.context.settingWrapper()->setObjectForKey(QVariant::fromValue<qint64>(0), VLMSettingDueSoonGranularity);
    VLMTask* deferred = f.inbox("deferred");
    deferred->setDateToStart(f.clock.now.addSecs(600));
    VLMTask* due = f.inbox("due");
    due->setDateDue(f.clock.now.addSecs(2 * 86400 + 300)); // due soon in 5 minutes, overdue in two days
    f.settle();
    EXPECT_TRUE(deferred->isBlocked());
    EXPECT_FALSE(due->isDueSoon());
    EXPECT_EQ(f.context.nextTimeBoundary(), f.clock.now.addSecs(300));

    TDOObjectSet updated;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextObjectsDidChangeNotification, &f.context,
        [&](const platform::Notification& n) { updated += TDOObjectSetFromUserInfo(n.userInfo, TDOUpdatedObjectsKey); });
    f.clock.now = f.clock.now.addSecs(601);
    f.context.noteTimeChanged();
    EXPECT_FALSE(deferred->isBlocked());
    EXPECT_TRUE(deferred->isAvailable());
    EXPECT_TRUE(due->isDueSoon());
    EXPECT_TRUE(updated.contains(deferred));
    EXPECT_TRUE(updated.contains(due));

    f.clock.now = f.clock.now.addDays(3);
    f.context.noteTimeChanged();
    EXPECT_FALSE(due->isDueSoon());
    EXPECT_TRUE(due->isOverdue());

    // The clock set back: what the later moment made true is undone.
    f.clock.now = f.clock.now.addDays(-3).addSecs(-601);
    f.context.noteTimeChanged();
    EXPECT_FALSE(due->isOverdue());
    EXPECT_FALSE(due->isDueSoon());
    EXPECT_TRUE(deferred->isBlocked());
    EXPECT_EQ(f.context.nextTimeBoundary(), f.clock.now.addSecs(300));
}

TEST(DerivedValues, WholeDayGranularityCountsToTheEndOfTheDay)
{
    Fixture f;
    // "Today": one day, whole days. Due late tonight is due soon even if more than
    // the interval's fraction of the day remains; due tomorrow morning is not.
    f.context.settingWrapper()->setObjectForKey(QVariant::fromValue<qint64>(86400), VLMSettingDueSoonInterval);
    const QDate today = f.clock.now.toLocalTime().date();
    VLMTask* tonight = f.inbox("tonight");
    tonight->setDateDue(QDateTime(today, QTime(23, 30)).toUTC());
    VLMTask* tomorrow = f.inbox("tomorrow");
    tomorrow->setDateDue(QDateTime(today.addDays(1), QTime(0, 30)).toUTC());
    f.clock.now = QDateTime(today, QTime(8, 0)).toUTC();
    f.settle();
    EXPECT_TRUE(tonight->isDueSoon());
    EXPECT_FALSE(tomorrow->isDueSoon());
}

TEST(DerivedValues, AnEditRecomputesItsProjectNotTheDatabase)
{
    Fixture f;
    std::vector<VLMTask*> firsts;
    for (int p = 0; p < 50; ++p) {
        VLMProjectInfo* project = f.project(QStringLiteral("P%1").arg(p));
        for (int a = 0; a < 20; ++a) {
            VLMTask* t = f.action(QStringLiteral("a%1").arg(a), project->task());
            if (a == 0)
                firsts.push_back(t);
        }
    }
    f.settle();
    firsts[7]->setDateDue(f.clock.now.addDays(1));
    f.settle();
    EXPECT_GT(f.context.lastRecomputedTaskCount(), 0u);
    EXPECT_LE(f.context.lastRecomputedTaskCount(), 21u); // its project at most, of 1,050 actions
}

} // namespace
