// The derived-value rules, as a table of small databases.
#include "ModelTestSupport.h"

#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <set>

using namespace modeltest;

namespace {

// Expected answers for one action. The two date flags default to false, so a case without due
// dates lists three values: {false, true, true} is a blocked action still to be done, and {false,
// false, false} is a completed or dropped one, which counts as neither available nor blocked.
struct Expect {
    bool available;
    bool blocked;
    bool remaining;
    bool dueSoon = false;
    bool overdue = false;
};

// One row of the table. The action that build returns lives in the Fixture passed in, so it can be
// checked only while that fixture exists.
struct RuleCase {
    const char* name;
    // Builds the database and answers the action to check.
    std::function<VLMTask*(Fixture&)> build;
    Expect expect;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class DerivedRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(DerivedRules, HoldForTheCase)
{
    Fixture f;
    const RuleCase& c = GetParam();
    VLMTask* task = c.build(f);
    // The builders never settle, so the edits of a case are worked out together here, before a
    // derived value is read.
    f.settle();
    EXPECT_EQ(task->isAvailable(), c.expect.available);
    EXPECT_EQ(task->isBlocked(), c.expect.blocked);
    EXPECT_EQ(task->isRemaining(), c.expect.remaining);
    EXPECT_EQ(task->isDueSoon(), c.expect.dueSoon);
    EXPECT_EQ(task->isOverdue(), c.expect.overdue);
}

// Shared by two cases: one checks this action itself, the other hangs a child under it to show
// that the block is passed down.
VLMTask* secondOfSequential(Fixture& f)
{
    VLMProjectInfo* p = f.project("P", nullptr, VLMProjectTypeSequential);
    f.action("first", p->task());
    return f.action("second", p->task());
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. The expected values follow the order of Expect's fields: available, blocked,
// remaining, due soon, overdue.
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
         // Only the group is made sequential, so "b" is blocked by "a" inside the group and not by
         // an order among the project's direct children.
         group->setSequential(true);
         f.action("a", group);
         return f.action("b", group);
     },
     {false, true, true}},
    {"ChildOfBlockedActionIsBlocked",
     [](Fixture& f) {
         VLMTask* later = secondOfSequential(f);
         // The child has no sibling before it and no date of its own, so its block can come only
         // from its parent, which waits for "first".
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
         // Dates are set relative to the fixture's clock, not the system's, so an hour ahead stays
         // an hour ahead however long the test takes.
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
         // The defer date sits on the project's own task. The action has none and must take the
         // block from above.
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
         // The action carries only the child tag, whose own status is untouched. The block has to
         // come from the tag's parent.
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
         // The hidden folder is two levels above the project, and the action is made after it was
         // hidden. The drop must therefore reach down through "Inner" and also cover an action
         // added later.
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
         // Zero granularity measures the interval from the exact moment of now. Otherwise whole
         // local days would count, and the result would depend on the time of day.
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
         // The interval left in place here is two days, 172,800 seconds. This date lies 172,860
         // seconds ahead, a minute outside it.
         t->setDateDue(f.clock.now.addSecs(2 * 86400 + 60));
         return t;
     },
     {true, false, true, false, false}},
    {"DueInThePastIsOverdue",
     [](Fixture& f) {
         VLMTask* t = f.inbox("late");
         // One second past the due date is enough, and an overdue action is no longer due soon:
         // the two flags exclude each other.
         t->setDateDue(f.clock.now.addSecs(-1));
         return t;
     },
     {true, false, true, false, true}},
    {"CompletedIsNeitherDueSoonNorOverdue",
     [](Fixture& f) {
         VLMTask* t = f.inbox("done");
         t->setDateDue(f.clock.now.addSecs(-60));
         // The due date is a minute past, so the action would be overdue if it were still open.
         // Completion has to clear both date flags.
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

// Sets competing values at three levels, project, group and leaf, so that each rule has a wrong
// candidate to reject.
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
    // The project's 1 August cuts short the leaf's own 1 September: a closer ancestor or an own
    // value has no precedence for due dates.
    EXPECT_EQ(leaf->effectiveDateDue(), at("2026-08-01T00:00:00.000"));
    // The date comes from the group, the closer of the two ancestors that have one; the leaf has
    // none itself.
    EXPECT_EQ(leaf->effectiveDatePlanned(), at("2026-06-20T00:00:00.000"));
    EXPECT_TRUE(leaf->isEffectiveFlagged());
    // The state tells where the flag comes from: 2 is inherited, 1 is the object's own and 0 is
    // none. The project stays at 0 because a flag passes down to children and not up to parents.
    EXPECT_EQ(leaf->valueForKey(VLMTaskFlaggedEffectiveBooleanState).toInt(), 2);
    EXPECT_EQ(group->valueForKey(VLMTaskFlaggedEffectiveBooleanState).toInt(), 1);
    EXPECT_EQ(p->task()->valueForKey(VLMTaskFlaggedEffectiveBooleanState).toInt(), 0);
}

// Builds Home over Garden and Shed, with Beds inside Garden, and tags Errands over Shop. The
// counts are checked once at the start and again after the first action of the sequential project
// is completed.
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
    // Two due soon: "plant", reached through Garden and Beds, and "paint" in Shed. The count
    // covers the whole subtree, while childrenCount below covers direct children only.
    EXPECT_EQ(home->numberOfDueSoonTasks(), 2);
    EXPECT_EQ(home->numberOfOverdueTasks(), 1);
    EXPECT_EQ(home->summary().childrenCount, 2); // Garden and Shed
    EXPECT_EQ(shop->summary().localNumberOfDueSoonTasks, 1);
    EXPECT_EQ(shop->summary().localNumberOfOverdueTasks, 1);
    EXPECT_EQ(errands->summary().localNumberOfOverdueTasks, 1);
    // a carries both Errands and Shop: counted once in the total.
    EXPECT_EQ(errands->summary().totalNumberOfOverdueTasks, 1);
    // Errands has no due soon action of its own; the one counted is "paint", which is tagged Shop.
    // Totals take in child tags, local counts do not.
    EXPECT_EQ(errands->summary().totalNumberOfDueSoonTasks, 1);

    // Completing "dig" must move several results at once: "plant" becomes the next action and
    // available, and the overdue counts fall to zero in the project, the outer folder and the tag.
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
        // The move below changes only the parent, so "first" keeps its rank. Ranking "other" 1000
        // higher makes "first" sort ahead of it on arrival and take over as the next action.
        other->setRank(first->rank() + 1000);
        f.settle();
        ASSERT_EQ(to->nextTask(), other);

        f.step([&] { first->setParent(to->task()); });
        EXPECT_EQ(from->nextTask(), second);
        EXPECT_EQ(to->nextTask(), first);
        // This is the value at risk. If From is recomputed after To, unmarking From's former next
        // action must not wipe out the mark that To has just set on the same object.
        EXPECT_TRUE(first->isNextTaskOfProjectInfo());
        EXPECT_TRUE(second->isNextTaskOfProjectInfo());
        EXPECT_FALSE(other->isNextTaskOfProjectInfo());

        // Undo sends the action back the other way, so the same conflict arises with the roles
        // swapped: To gives up "first" while From claims it again.
        f.undo.undo();
        f.settle();
        EXPECT_EQ(from->nextTask(), first);
        EXPECT_EQ(to->nextTask(), other);
        EXPECT_TRUE(first->isNextTaskOfProjectInfo());
        EXPECT_TRUE(other->isNextTaskOfProjectInfo());
        EXPECT_FALSE(second->isNextTaskOfProjectInfo());
    }
}

// A full name joins the names of all containers with " : ", so renaming a folder has to reach
// everything below it, not just its direct children.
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
    // Only the outermost folder is edited. The observer sits on the project's task two levels
    // down, and must hear a change to an object that was not touched itself.
    home->setName("House");
    f.settle();
    EXPECT_EQ(p->task()->hierarchicalName(), QStringLiteral("House : Garden : Beds"));
    // Looks for the final name among those heard instead of comparing the whole list, so further
    // notices along the way do not matter.
    EXPECT_TRUE(heard.contains(QStringLiteral("House : Garden : Beds")));
}

// Changes a date on the project and listens on the leaf two levels below, through both channels: a
// key-value observer on one key, and a handler that the context calls with object, key, old and
// new value.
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
    // Exactly one notice, although the new date passes through the group on its way to the leaf.
    // An observer must not see intermediate values.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0].oldValue.isValid()); // nil before, distinct from any date
    EXPECT_EQ(changes[0].newValue.toDateTime(), due);
    // The handler is registered on the context, not on one object, so its list may hold entries
    // for other objects and keys. The leaf's entry is therefore searched for and not expected at a
    // fixed position.
    const bool handlerHeard = std::any_of(handler.heard.begin(), handler.heard.end(), [&](const auto& h) {
        return std::get<0>(h) == leaf && std::get<1>(h) == VLMTaskEffectiveDateDue && std::get<3>(h).toDateTime() == due;
    });
    EXPECT_TRUE(handlerHeard);
    f.context.removeObjectValueChangeHandler(&handler);
}

// Moves the clock without editing an object. The derived values must follow in both directions,
// and the objects affected must be announced as updated.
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
    // The boundary is the earliest moment at which something changes. The due date enters the
    // two-day interval after 300 seconds and the deferred action starts after 600, so 300 wins.
    EXPECT_EQ(f.context.nextTimeBoundary(), f.clock.now.addSecs(300));

    TDOObjectSet updated;
    // Collects the updated objects of all notifications into one set, so the checks hold whether
    // the changes arrive together or in several notices.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextObjectsDidChangeNotification, &f.context,
        [&](const platform::Notification& n) { updated += TDOObjectSetFromUserInfo(n.userInfo, TDOUpdatedObjectsKey); });
    // 601 seconds passes both moments, at 300 and at 600, in a single jump. No settle follows:
    // noteTimeChanged must bring the values up to date itself.
    f.clock.now = f.clock.now.addSecs(601);
    f.context.noteTimeChanged();
    EXPECT_FALSE(deferred->isBlocked());
    EXPECT_TRUE(deferred->isAvailable());
    EXPECT_TRUE(due->isDueSoon());
    EXPECT_TRUE(updated.contains(deferred));
    EXPECT_TRUE(updated.contains(due));

    // Now three days and 601 seconds after the start, past the due date at two days and 300
    // seconds. The action must leave due soon as it becomes overdue.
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
    // With the clock at its starting point the first boundary has to be found again. One that only
    // ever moved forward would miss the 300-second mark.
    EXPECT_EQ(f.context.nextTimeBoundary(), f.clock.now.addSecs(300));
}

// Leaves the granularity alone, so the interval is counted in whole local days. Dates are built in
// local time and converted to UTC, since it is the local midnight that counts.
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
    // At 08:00 the second date, 00:30 tomorrow, is 16.5 hours away. An interval of 24 hours from
    // now would include it; counting to the end of the local day leaves it out.
    f.clock.now = QDateTime(today, QTime(8, 0)).toUTC();
    f.settle();
    EXPECT_TRUE(tonight->isDueSoon());
    EXPECT_FALSE(tomorrow->isDueSoon());
}

// With whole days, "due soon" counts from the start of the local day of now,
// which follows the clock across midnight and back.
TEST(DerivedValues, WholeDayThresholdFollowsTheClockAcrossMidnight)
{
    Fixture f;
    f.context.settingWrapper()->setObjectForKey(QVariant::fromValue<qint64>(86400), VLMSettingDueSoonInterval);
    const QDate today = f.clock.now.toLocalTime().date();
    VLMTask* morning = f.inbox("tomorrow morning"); // due soon from midnight on
    morning->setDateDue(QDateTime(today.addDays(1), QTime(9, 0)).toUTC());
    // At 23:00 the date is ten hours off, yet not due soon, because it belongs to the next day. At
    // 00:10 that day has begun and it is; back at 23:30 it must be withdrawn again.
    f.clock.now = QDateTime(today, QTime(23, 0)).toUTC();
    f.settle();
    EXPECT_FALSE(morning->isDueSoon());
    f.clock.now = QDateTime(today.addDays(1), QTime(0, 10)).toUTC();
    f.context.noteTimeChanged();
    EXPECT_TRUE(morning->isDueSoon());
    f.clock.now = QDateTime(today, QTime(23, 30)).toUTC();
    f.context.noteTimeChanged();
    EXPECT_FALSE(morning->isDueSoon());
}

// An overdue action stays overdue: it sets no moment to look at it again.
TEST(DerivedValues, OverdueActionsSetNoTimeBoundary)
{
    Fixture f;
    f.context.settingWrapper()->setObjectForKey(QVariant::fromValue<qint64>(3600), VLMSettingDueSoonInterval);
    VLMTask* overdue = f.inbox("overdue");
    overdue->setDateDue(f.clock.now.addSecs(-1800));
    f.settle();
    EXPECT_TRUE(overdue->isOverdue());
    // This is the only action in the database, so a valid boundary could come only from it. It is
    // half an hour past due, and passing time can change nothing more about it.
    EXPECT_FALSE(f.context.nextTimeBoundary().isValid());
}

// Guards the cost of an edit, not its result. Recomputing everything would give the right values
// too, and only the counter tells the difference.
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
    // The lower bound makes sure that the counter reports this edit at all; a counter stuck at
    // zero would pass the upper bound. The limit of 21 is the project's 20 actions and its own
    // task.
    EXPECT_GT(f.context.lastRecomputedTaskCount(), 0u);
    EXPECT_LE(f.context.lastRecomputedTaskCount(), 21u); // its project at most, of 1,050 actions
}

// Tags follow an edit of their actions, and of their links, by adding the
// change to their counts: after every step of a long mixed series of edits
// (dates, completion, dropping, tags added and removed, links that name
// another tag or action, several link changes of one action in one batch,
// tags moved, put on hold or deleted, actions moved, made and deleted, undo
// and redo, time passing) each tag's counts are the ones counting its links
// afresh gives.
std::vector<VLMTask*> liveActions(VLMEditingContext& c)
{
    std::vector<VLMTask*> out;
    for (TDOObject* o : c.registeredObjects(VLMTaskEntityName))
        out.push_back(static_cast<VLMTask*>(o));
    // Sorted by name because the test below picks by random index. Without a fixed order the same
    // seed could pick different actions from run to run, and a failing step could not be repeated.
    std::sort(out.begin(), out.end(), [](VLMTask* a, VLMTask* b) { return a->name() < b->name(); });
    return out;
}

std::vector<VLMContext*> liveTags(VLMEditingContext& c)
{
    std::vector<VLMContext*> out;
    for (TDOObject* o : c.registeredObjects(VLMContextEntityName))
        out.push_back(static_cast<VLMContext*>(o));
    // Same reason as for the actions: the seeded picks index into this list.
    std::sort(out.begin(), out.end(), [](VLMContext* a, VLMContext* b) { return a->name() < b->name(); });
    return out;
}

// Gathers the due soon and overdue actions of a tag and all tags below it. Sets are used because
// one action may be reached through several tags of the subtree, or twice through one tag, and
// must count once.
void collectTagged(VLMContext* tag, std::set<VLMTask*>& dueSoon, std::set<VLMTask*>& overdue)
{
    for (VLMTaskToTag* link : tag->taskLinks())
        if (VLMTask* t = link->task()) {
            if (t->isDueSoon())
                dueSoon.insert(t);
            if (t->isOverdue())
                overdue.insert(t);
        }
    for (VLMContext* child : tag->childTags())
        collectTagged(child, dueSoon, overdue);
}

// Recounts every tag from its links and compares the result with the kept summary. Local counts go
// by link and totals by distinct action: an overdue action linked twice to one tag adds two to its
// local count and one to its total.
void expectTagCountsAsCountedAfresh(VLMEditingContext& c)
{
    for (VLMContext* tag : liveTags(c)) {
        SCOPED_TRACE(tag->name().toStdString());
        VLMContext::Summary fresh;
        for (VLMTaskToTag* link : tag->taskLinks())
            if (VLMTask* t = link->task()) {
                fresh.availableTaskCount += t->isAvailable();
                fresh.remainingTaskCount += t->isRemaining();
                fresh.localNumberOfDueSoonTasks += t->isDueSoon();
                fresh.localNumberOfOverdueTasks += t->isOverdue();
            }
        std::set<VLMTask*> dueSoon, overdue;
        collectTagged(tag, dueSoon, overdue);
        const VLMContext::Summary& s = tag->summary();
        EXPECT_EQ(s.childrenCount, int(tag->childTags().size()));
        EXPECT_EQ(s.availableTaskCount, fresh.availableTaskCount);
        EXPECT_EQ(s.remainingTaskCount, fresh.remainingTaskCount);
        EXPECT_EQ(s.localNumberOfDueSoonTasks, fresh.localNumberOfDueSoonTasks);
        EXPECT_EQ(s.localNumberOfOverdueTasks, fresh.localNumberOfOverdueTasks);
        EXPECT_EQ(s.totalNumberOfDueSoonTasks, int(dueSoon.size()));
        EXPECT_EQ(s.totalNumberOfOverdueTasks, int(overdue.size()));
    }
}

TEST(DerivedValues, TagCountsFollowEveryEditAsCountingAfreshWould)
{
    Fixture f;
    // Time moves only where the test moves it, through noteTimeChanged, so every change of the
    // counts belongs to a known step.
    f.context.setSchedulesTimeBoundaries(false);
    f.context.settingWrapper()->setObjectForKey(QVariant::fromValue<qint64>(0), VLMSettingDueSoonGranularity);
    VLMContext* errands = f.tag("t Errands");
    // Two trees: Errands over Shop and Phone, and Home over Garden over Far. The second is three
    // levels deep, so totals have to climb more than one parent.
    std::vector<VLMContext*> tags{errands, f.tag("t Shop", errands), f.tag("t Phone", errands), f.tag("t Home")};
    tags.push_back(f.tag("t Garden", tags[3]));
    tags.push_back(f.tag("t Far", tags[4]));
    std::vector<VLMTask*> containers;
    // One project is sequential, so completing or moving an action there can also change the
    // availability of its siblings and, with it, the counts of tags that the edit never named.
    for (int p = 0; p < 3; ++p)
        containers.push_back(f.project(QStringLiteral("p%1").arg(p), nullptr, p == 0 ? VLMProjectTypeSequential : VLMProjectTypeParallel)->task());
    int made = 0;
    // The counter never goes back, so a deleted action's name is not used again. Padding to three
    // digits, as in a007, keeps the name order the same as the order of creation.
    auto newAction = [&](VLMTask* parent) { return f.action(QStringLiteral("a%1").arg(made++, 3, 10, QLatin1Char('0')), parent); };
    for (int i = 0; i < 24; ++i) {
        VLMTask* t = newAction(containers[size_t(i % 3)]);
        // The two indexes never meet. Action 0 gets tags 0 and 1, a parent and its child; action 2
        // gets tags 2 and 5, which lie in different trees.
        t->addTags({tags[size_t(i % 6)], tags[size_t((i * 5 + 1) % 6)]});
        if (i % 4 == 0)
            t->setDateDue(f.clock.now.addSecs(3600));
    }
    f.settle();
    expectTagCountsAsCountedAfresh(f.context);

    // The seed is fixed and the standard defines this generator's sequence, so a failure comes
    // back at the same step.
    std::mt19937 random(20260615);
    // Takes a remainder by the list's size, so the list must not be empty. The branches that draw
    // from an action's or a tag's own links test for that first.
    auto pick = [&](const auto& from) { return from[random() % from.size()]; };
    // Stops at the first failure. Later steps would build on counts that are already off and bury
    // the step that broke them.
    for (int step = 0; step < 400 && !::testing::Test::HasFailure(); ++step) {
        // Kinds 11 to 13 run outside f.step, because undo, redo and passing time are not edits to
        // be recorded as a step. Kind 15 has no case of its own and falls to the default branch.
        const unsigned kind = random() % 19;
        SCOPED_TRACE(::testing::Message() << "step " << step << ", edit " << kind);
        if (kind == 11) {
            if (f.undo.canUndo())
                f.undo.undo();
            f.settle();
        } else if (kind == 12) {
            if (f.undo.canRedo())
                f.undo.redo();
            f.settle();
        } else if (kind == 13) {
            f.clock.now = f.clock.now.addSecs(1800); // due soon becomes overdue, deferred becomes available
            f.context.noteTimeChanged();
        } else {
            f.step([&] {
                // Both lists are read anew in every step, since earlier edits, undo or redo may
                // have removed objects or brought them back.
                const std::vector<VLMTask*> actions = liveActions(f.context);
                std::vector<VLMContext*> tagsNow = liveTags(f.context);
                VLMTask* t = pick(actions);
                // No date, past, near and far. The near one is 2400 seconds ahead, so two clock
                // moves of 1800 seconds turn it from due soon to overdue, or release an action
                // deferred to it.
                const QDateTime dates[] = {QDateTime(), f.clock.now.addSecs(-3600), f.clock.now.addSecs(2400),
                                           f.clock.now.addDays(30)};
                switch (kind) {
                case 0: t->setDateDue(dates[random() % 4]); break;
                case 1: t->setDateToStart(dates[random() % 4]); break;
                // Toggles, so that reopening is exercised as well as completing. The next case
                // does the same for dropping.
                case 2: t->setDateCompleted(t->dateCompleted().isValid() ? QDateTime() : f.clock.now); break;
                case 3: t->setDateHidden(t->dateHidden().isValid() ? QDateTime() : f.clock.now); break;
                case 4: t->addTags({pick(tagsNow)}); break;
                case 5:
                    if (const std::vector<VLMContext*> own = t->orderedTags(); !own.empty())
                        t->removeTags({pick(own)});
                    break;
                case 6: {
                    const QString statuses[] = {VLMStatusActive, VLMStatusInactive, VLMStatusDropped};
                    pick(tagsNow)->setStatus(statuses[random() % 3]);
                    break;
                }
                case 7: {
                    VLMContext* moved = pick(tagsNow);
                    VLMContext* under = random() % 3 == 0 ? nullptr : pick(tagsNow);
                    if (under != moved) // a move under its own subtree is refused by the model
                        moved->setParent(under);
                    break;
                }
                case 8: {
                    VLMTask* into = random() % 2 ? pick(containers) : pick(actions);
                    // An action can't be its own parent, and the projects' own tasks stay where
                    // they are.
                    if (into != t && !t->projectInfo())
                        t->setParent(into);
                    break;
                }
                case 9:
                    // Project tasks are never deleted: the containers list keeps plain pointers to
                    // them for the whole run.
                    if (!t->projectInfo())
                        f.context.deleteObject(t);
                    break;
                case 10: {
                    VLMTask* n = newAction(pick(containers));
                    n->addTags({pick(tagsNow), pick(tagsNow)});
                    n->setDateDue(dates[random() % 4]);
                    break;
                }
                // A flag plays no part in the counts, so this edit must leave them as they are.
                case 14: t->setFlagged(!t->isFlagged()); break;
                case 16: {
                    // Links made and removed from the tag's side, several in one step, or one link deleted itself.
                    VLMContext* tag = pick(tagsNow);
                    const unsigned how = random() % 3;
                    if (how == 0)
                        VLMTaskToTag::addTasksToTag({t, pick(actions), pick(actions)}, tag);
                    else if (how == 1)
                        VLMTaskToTag::removeTasksFromTag({t, pick(actions)}, tag);
                    else if (const std::vector<VLMTaskToTag*> links = tag->taskLinks(); !links.empty())
                        f.context.deleteObject(pick(links));
                    break;
                }
                case 17: {
                    // A link that names another tag, or another action, as a sync or a replay may change it.
                    const std::vector<VLMTaskToTag*> links = t->tagLinks();
                    if (links.empty())
                        break;
                    // Writes the link's stored value directly, bypassing addTags and removeTags.
                    // The counts must leave the old tag or action and arrive at the new one, which
                    // may already be joined by another link.
                    VLMTaskToTag* link = pick(links);
                    if (random() % 2)
                        link->setStoredValue(VLMTaskToTag::TagIndex, TDOObject::referenceVariant(pick(tagsNow)));
                    else
                        link->setStoredValue(VLMTaskToTag::TaskIndex, TDOObject::referenceVariant(pick(actions)));
                    break;
                }
                case 18: {
                    // Several link changes of one action in one batch, with its own status,
                    // a link come and gone, a second link to the same tag, or the action deleted after.
                    VLMContext* a = pick(tagsNow);
                    VLMContext* b = pick(tagsNow);
                    switch (random() % 5) {
                    // Replaces the whole tag list and toggles completion in the same batch. Tags
                    // that go must lose what the action counted for before, and tags that stay or
                    // come must get what it counts for now.
                    case 0: t->setOrderedTags({a, b}); t->setDateCompleted(t->dateCompleted().isValid() ? QDateTime() : f.clock.now); break;
                    case 1: t->addTags({a}); t->removeTags({a}); t->addTags({b}); break;
                    case 2: {
                        auto* link = static_cast<VLMTaskToTag*>(f.context.insertNewObjectForEntityForName(VLMTaskToTagEntityName));
                        link->setStoredValue(VLMTaskToTag::TaskIndex, TDOObject::referenceVariant(t));
                        link->setStoredValue(VLMTaskToTag::TagIndex, TDOObject::referenceVariant(a));
                        break;
                    }
                    case 3:
                        // The new links and the new date never get settled on their own: the
                        // action is gone before the batch ends, and nothing of them may remain in
                        // the counts.
                        t->addTags({a, b});
                        t->setDateDue(dates[random() % 4]);
                        if (!t->projectInfo())
                            f.context.deleteObject(t);
                        break;
                    default: t->removeTags(t->orderedTags()); t->setDateHidden(t->dateHidden().isValid() ? QDateTime() : f.clock.now); break;
                    }
                    break;
                }
                default:
                    // Tags are deleted now and then, and only while more than three are left, so
                    // the later picks keep some variety.
                    if (tagsNow.size() > 3 && random() % 4 == 0)
                        f.context.deleteObject(pick(tagsNow));
                    else
                        t->setDateDue(t->dateDue().isValid() ? t->dateDue().addSecs(60) : f.clock.now.addSecs(60));
                    break;
                }
            });
        }
        expectTagCountsAsCountedAfresh(f.context);
    }
}

// A tag's counts move by the links that came and went in one batch, however
// they combine with each other and with the actions' own changes: after each
// batch, its undo and its redo, every tag's counts are a fresh count's.
struct LinkBatch {
    VLMContext* parent = nullptr; // "Errands", over "Shop"
    VLMContext* child = nullptr;
    VLMContext* other = nullptr;  // "Home"
    VLMTask* dueSoon = nullptr;   // Shop
    VLMTask* overdue = nullptr;   // Errands and Shop
    VLMTask* undated = nullptr;   // Home
    VLMTask* done = nullptr;      // Shop, completed
    // The project's own task, which holds the four actions above. A case that makes a new action
    // puts it here too.
    VLMTask* project = nullptr;
};

// The edit runs as one undoable step on a settled LinkBatch. It must not settle in between, or its
// changes would no longer meet in one batch.
struct LinkBatchCase {
    const char* name;
    std::function<void(Fixture&, LinkBatch&)> edit;
};
void PrintTo(const LinkBatchCase& c, std::ostream* os) { *os << c.name; }

// Answers the first link between the two, or null if there is none. Callers ask for pairs that the
// set-up has linked.
VLMTaskToTag* linkOf(VLMTask* task, VLMContext* tag)
{
    for (VLMTaskToTag* link : task->tagLinks())
        if (link->tag() == tag)
            return link;
    return nullptr;
}

const LinkBatchCase linkBatchCases[] = {
    {"several tags of one action come and go", [](Fixture&, LinkBatch& b) {
         b.dueSoon->addTags({b.parent, b.other});
         b.overdue->removeTags({b.parent, b.child});
     }},
    {"several actions of one tag come and go", [](Fixture&, LinkBatch& b) {
         // The due soon action joins Errands and leaves Shop in one batch. Errands' total of due
         // soon actions was 1 through Shop and must stay 1 through its own link, neither 2 nor 0
         // for the two changes.
         VLMTaskToTag::addTasksToTag({b.undated, b.done, b.dueSoon}, b.parent);
         VLMTaskToTag::removeTasksFromTag({b.overdue, b.dueSoon}, b.child);
     }},
    {"a link added and removed again", [](Fixture&, LinkBatch& b) {
         b.undated->addTags({b.child});
         b.undated->removeTags({b.child});
     }},
    {"a link removed and added again", [](Fixture&, LinkBatch& b) {
         b.overdue->removeTags({b.child});
         b.overdue->addTags({b.child});
     }},
    {"a link added to an action deleted after", [](Fixture& f, LinkBatch& b) {
         b.undated->addTags({b.parent, b.child});
         f.context.deleteObject(b.undated);
     }},
    {"an action deleted with its links", [](Fixture& f, LinkBatch& b) { f.context.deleteObject(b.overdue); }},
    {"an action deleted together with one of its links", [](Fixture& f, LinkBatch& b) {
         // The link is named by itself and also goes with its action. It must be taken off Shop's
         // counts once, not twice.
         f.context.deleteObjects({linkOf(b.overdue, b.child), b.overdue});
     }},
    {"a new action tagged", [](Fixture& f, LinkBatch& b) {
         VLMTask* t = f.action(QStringLiteral("new"), b.project);
         // Overdue from the start: Errands' total must go from 1 to 2, though the new action is
         // tagged only with its child Shop and with Home.
         t->setDateDue(f.clock.now.addSecs(-60));
         t->addTags({b.child, b.other});
     }},
    {"an action completed as it is tagged", [](Fixture&, LinkBatch& b) {
         b.dueSoon->complete();
         b.dueSoon->addTags({b.other});
     }},
    {"an action's due date moved as it loses a tag", [](Fixture& f, LinkBatch& b) {
         // The action was overdue when it left Shop and is due soon by the end of the batch. Shop
         // has to subtract the old state, while Errands, which keeps its link, trades one overdue
         // for one due soon.
         b.overdue->removeTags({b.child});
         b.overdue->setDateDue(f.clock.now.addSecs(600));
     }},
    {"a completed action reopened and retagged", [](Fixture&, LinkBatch& b) {
         // Its due date is a minute past, so reopening makes it overdue at the moment it leaves
         // Shop for Home and Errands. Shop never counted it as overdue and has nothing to take off
         // there.
         b.done->setDateCompleted(QDateTime());
         b.done->setOrderedTags({b.other, b.parent});
     }},
    {"a link moved to the child's parent", [](Fixture&, LinkBatch& b) {
         // Errands' local due soon count rises from 0 to 1 and Shop's falls to 0, but Errands'
         // total stays 1, because the action was already in its subtree.
         linkOf(b.dueSoon, b.child)->setStoredValue(VLMTaskToTag::TagIndex, TDOObject::referenceVariant(b.parent));
     }},
    {"a link moved to another action", [](Fixture&, LinkBatch& b) {
         linkOf(b.overdue, b.child)->setStoredValue(VLMTaskToTag::TaskIndex, TDOObject::referenceVariant(b.undated));
     }},
    {"a second link to the same tag, then the first removed", [](Fixture& f, LinkBatch& b) {
         auto* link = static_cast<VLMTaskToTag*>(f.context.insertNewObjectForEntityForName(VLMTaskToTagEntityName));
         link->setStoredValue(VLMTaskToTag::TaskIndex, TDOObject::referenceVariant(b.dueSoon));
         link->setStoredValue(VLMTaskToTag::TagIndex, TDOObject::referenceVariant(b.child));
         // With two links to Shop, linkOf may find either of them. Whichever is deleted, one
         // remains and the action still counts there.
         f.context.deleteObject(linkOf(b.dueSoon, b.child));
     }},
    {"a tag put on hold as an action gets it", [](Fixture&, LinkBatch& b) {
         // The hold blocks the action everywhere, so it stops being available in Shop as well,
         // whose link did not change. The next case does the same in reverse order and must end
         // with the same counts.
         b.other->setStatus(VLMStatusInactive);
         b.dueSoon->addTags({b.other});
     }},
    {"an action tagged before its tag goes on hold", [](Fixture&, LinkBatch& b) {
         b.dueSoon->addTags({b.other});
         b.other->setStatus(VLMStatusInactive);
     }},
    {"a tag moved under another as it is linked", [](Fixture&, LinkBatch& b) {
         b.undated->addTags({b.child});
         // Shop moves between gaining one link and losing another. Home's totals must take in
         // Shop's subtree as it stands at the end, while Errands keeps the overdue action through
         // its own link.
         b.child->setParent(b.other);
         b.dueSoon->removeTags({b.child});
     }},
    {"a tag deleted after it gained a link", [](Fixture& f, LinkBatch& b) {
         b.undated->addTags({b.child});
         f.context.deleteObject(b.child);
     }},
    {"an action deleted and brought back", [](Fixture& f, LinkBatch& b) {
         // The edit runs inside the step's undo group, so that group is closed for the undo, and a
         // new one opened for the step to close. The old pointer is used again afterwards: undo
         // must bring back the same object.
         f.context.deleteObject(b.overdue);
         f.undo.endUndoGrouping();
         f.undo.undo();
         f.undo.beginUndoGrouping();
         b.overdue->addTags({b.other});
     }},
};

class TagCountsAfterLinkBatch : public ::testing::TestWithParam<LinkBatchCase> {};

TEST_P(TagCountsAfterLinkBatch, EqualAFreshCount)
{
    Fixture f;
    f.context.setSchedulesTimeBoundaries(false);
    f.context.settingWrapper()->setObjectForKey(QVariant::fromValue<qint64>(0), VLMSettingDueSoonGranularity);
    LinkBatch b;
    // The set-up goes into one group and is then dropped from the undo history. The undo further
    // down therefore takes back the batch alone, and canUndo proves that the batch was recorded.
    f.undo.beginUndoGrouping();
    b.parent = f.tag(QStringLiteral("Errands"));
    b.child = f.tag(QStringLiteral("Shop"), b.parent);
    b.other = f.tag(QStringLiteral("Home"));
    b.project = f.project(QStringLiteral("P"))->task();
    b.dueSoon = f.action(QStringLiteral("due soon"), b.project);
    b.dueSoon->setDateDue(f.clock.now.addSecs(3600));
    b.dueSoon->addTags({b.child});
    b.overdue = f.action(QStringLiteral("overdue"), b.project);
    b.overdue->setDateDue(f.clock.now.addSecs(-3600));
    b.overdue->addTags({b.parent, b.child});
    b.undated = f.action(QStringLiteral("undated"), b.project);
    b.undated->addTags({b.other});
    b.done = f.action(QStringLiteral("done"), b.project);
    b.done->setDateDue(f.clock.now.addSecs(-60));
    b.done->addTags({b.child});
    // Completed although its due date has passed, so Shop must not count it as overdue. Only a
    // case that reopens it brings that out.
    b.done->complete();
    f.undo.endUndoGrouping();
    f.settle();
    f.undo.removeAllActions();
    ASSERT_EQ(b.parent->summary().totalNumberOfOverdueTasks, 1); // the overdue action once, though under both
    expectTagCountsAsCountedAfresh(f.context);

    // One batch is checked three times. Undo and redo put objects and links back by another route
    // than the edit calls, and the counts must follow there too.
    f.step([&] { GetParam().edit(f, b); });
    {
        // The braces end the trace with the check, so a later failure is not labelled with this
        // stage as well.
        SCOPED_TRACE("after the batch");
        expectTagCountsAsCountedAfresh(f.context);
    }
    ASSERT_TRUE(f.undo.canUndo());
    f.undo.undo();
    f.settle();
    {
        SCOPED_TRACE("after undo");
        expectTagCountsAsCountedAfresh(f.context);
    }
    f.undo.redo();
    f.settle();
    {
        SCOPED_TRACE("after redo");
        expectTagCountsAsCountedAfresh(f.context);
    }
}

INSTANTIATE_TEST_SUITE_P(Model, TagCountsAfterLinkBatch, ::testing::ValuesIn(linkBatchCases),
                         [](const ::testing::TestParamInfo<LinkBatchCase>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, while
                             // these names are sentences: "an action's due date" becomes
                             // an_action_s_due_date. Names must still differ after that. The cast
                             // is needed because isalnum is undefined for negative char values.
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
