/*
 * Checks UndoManager from outside in two ways: by its counters, flags and titles, and by the exact
 * sequence of notifications it posts. A Recorder turns each notification into a short string with
 * the grouping level at that moment, while Value is a model whose setter registers its own
 * inverse, so that undo and redo feed each other. The UndoManagerTest cases start with grouping by
 * event off and open their groups by hand. The UndoManagerEvents cases cover automatic groups
 * closed by the run loop, the call that ends open groups in several managers, and destruction in
 * mid-call. Observers sit in the shared default NotificationCenter, so each is bound to one
 * manager and held by a token.
 */
#include "Platform/UndoManager.h"

#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"

#include <QCoreApplication>
#include "MessageCapture.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace platform;
using velloc::test::MessageCapture;

namespace {

// Both Recorder and the destruction test walk this list, so a notification missing here is neither
// logged nor tried as a moment of destruction.
const QStringList AllNotifications{
    UndoManagerCheckpointNotification,        UndoManagerDidOpenUndoGroupNotification,
    UndoManagerWillCloseUndoGroupNotification, UndoManagerDidCloseUndoGroupNotification,
    UndoManagerWillUndoChangeNotification,    UndoManagerDidUndoChangeNotification,
    UndoManagerWillRedoChangeNotification,    UndoManagerDidRedoChangeNotification,
};

// Deletes fixed pieces of text instead of parsing, so a name that has none of them comes through
// whole. NSUndoManagerWillUndoChangeNotification first becomes WillUndoChange and then WillUndo:
// its "Undo" stays because only the full word "UndoGroup" is removed.
QString shortName(const QString& name)
{
    QString s = name;
    s.remove(QStringLiteral("NSUndoManager")).remove(QStringLiteral("Notification"));
    s.remove(QStringLiteral("UndoGroup")).remove(QStringLiteral("Change"));
    return s; // "Checkpoint", "DidOpen", "WillClose", "DidClose", "WillUndo", ...
}

// Records each notification of one manager as "Name@level", with "u"/"r" when
// posted while undoing/redoing.
class Recorder {
public:
    // The callbacks capture this, so a Recorder must stay where it was built as long as its tokens
    // live.
    explicit Recorder(UndoManager& manager) : manager_(manager)
    {
        for (const QString& name : AllNotifications)
            tokens_.push_back(NotificationCenter::defaultCenter().addObserver(name, &manager, [this](const Notification& n) {
                // Level and flags are read while the notification is being delivered, so an entry
                // shows the manager's state in the middle of a call, which the test could not see
                // after the call returns.
                QString entry = shortName(n.name) + QLatin1Char('@') + QString::number(manager_.groupingLevel());
                if (manager_.isUndoing())
                    entry += QLatin1Char('u');
                if (manager_.isRedoing())
                    entry += QLatin1Char('r');
                log << entry;
            }));
    }
    QStringList log;

private:
    UndoManager& manager_;
    // Declared last and so destroyed first: the observers are gone before manager_ and log, which
    // their callbacks use.
    std::vector<ObservationToken> tokens_;
};


// A tiny model whose setter registers its own inverse, the usual undo pattern.
struct Value {
    UndoManager& undo;
    int value = 0;
    // The registered action calls set again, and that call registers the way back. From 0, set(1)
    // registers set(0); undoing runs set(0), which in turn registers set(1), and this becomes the
    // redo step. The action holds this, so a Value must neither move nor die before its actions
    // have run or been removed.
    void set(int v)
    {
        // Must be read before the assignment, or the inverse would restore the new value.
        const int old = value;
        value = v;
        undo.registerUndo(this, [this, old] { set(old); });
    }
};

} // namespace

class UndoManagerTest : public ::testing::Test {
protected:
    // With grouping by event on, a registration outside a group would open one by itself and leave
    // its closing to the run loop. Off, levels and counts depend only on the calls a test makes.
    void SetUp() override { manager.setGroupsByEvent(false); }
    UndoManager manager;
};

TEST_F(UndoManagerTest, GroupsNestAndPostTheirNotificationsAtTheRightLevels)
{
    Recorder recorder(manager);
    EXPECT_EQ(manager.groupingLevel(), 0);
    manager.beginUndoGrouping();
    manager.beginUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), 2);
    manager.endUndoGrouping();
    manager.endUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), 0);
    // Opening posts its checkpoint at the old level and DidOpen at the new one. Closing posts the
    // checkpoint and WillClose before the level drops, and DidClose after it: the inner end gives
    // 2, 2, 1 and the outer end 1, 1, 0.
    EXPECT_EQ(recorder.log, (QStringList{
        "Checkpoint@0", "DidOpen@1",
        "Checkpoint@1", "DidOpen@2",
        "Checkpoint@2", "WillClose@2", "DidClose@1",
        "Checkpoint@1", "WillClose@1", "DidClose@0",
    }));
    recorder.log.clear();
    manager.checkpoint();
    EXPECT_EQ(recorder.log, QStringList{"Checkpoint@0"});
}

TEST_F(UndoManagerTest, UndoAndRedoRunNestedGroupsAsOneStepInReverse)
{
    QStringList ran;
    int target = 0;
    // The action keeps only the pointer name, which is still valid during the undo because the
    // callers pass string literals.
    auto action = [&](const char* name) {
        manager.registerUndo(&target, [&ran, name] { ran << QString::fromLatin1(name); });
    };
    manager.beginUndoGrouping();
    action("a1");
    manager.beginUndoGrouping();
    action("b1");
    action("b2");
    manager.beginUndoGrouping(); // empty: leaves no trace
    manager.endUndoGrouping();
    manager.endUndoGrouping();
    action("a3");
    manager.setActionName(QStringLiteral("Move"));
    manager.endUndoGrouping();
    ASSERT_EQ(manager.undoCount(), 1);

    Recorder recorder(manager);
    manager.undo();
    // Registration order was a1, b1, b2, a3. The reversal goes through the nested group as well,
    // rather than running it as a block in its original order.
    EXPECT_EQ(ran, (QStringList{"a3", "b2", "b1", "a1"}));
    // The checkpoint inside the undo comes at level 1 while undoing: the moment
    // a document saves what the undo changed.
    EXPECT_EQ(recorder.log, (QStringList{
        "Checkpoint@0", "WillUndo@0", "DidOpen@1u",
        "Checkpoint@1u", "WillClose@1u", "DidClose@0u", "DidUndo@0",
    }));
    EXPECT_FALSE(manager.canUndo());
    EXPECT_EQ(manager.redoCount(), 0) << "these actions registered nothing to redo";
}

TEST_F(UndoManagerTest, RegistrationsDuringUndoBecomeRedoAndDuringRedoBecomeUndo)
{
    Value v{manager};
    auto edit = [&](int x) {
        manager.beginUndoGrouping();
        v.set(x);
        manager.endUndoGrouping();
    };
    struct Step {
        char op; // 'e' edit to arg, 'u' undo, 'r' redo
        int arg;
        int value, undoCount, redoCount;
    };
    // The last three numbers are the state expected after the step. Undo and redo move one step
    // between the stacks: from value 2 with counts 2 and 0, an undo runs set(1) and gives value 1
    // with counts 1 and 1. The final edit takes the undo count from 1 to 2 and the redo count from
    // 1 to 0.
    const std::vector<Step> steps{
        {'e', 1, 1, 1, 0}, {'e', 2, 2, 2, 0},
        {'u', 0, 1, 1, 1}, {'u', 0, 0, 0, 2},
        {'u', 0, 0, 0, 2}, // nothing left to undo
        {'r', 0, 1, 1, 1}, {'r', 0, 2, 2, 0},
        {'r', 0, 2, 2, 0}, // nothing left to redo
        {'u', 0, 1, 1, 1},
        {'e', 7, 7, 2, 0}, // a new edit clears what could be redone
    };
    // The steps share one manager and build on each other, so a row cannot be moved or dropped
    // without working out the rows after it again.
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.op == 'e')
            edit(s.arg);
        else if (s.op == 'u')
            manager.undo();
        else
            manager.redo();
        EXPECT_EQ(v.value, s.value) << "step " << i;
        EXPECT_EQ(manager.undoCount(), s.undoCount) << "step " << i;
        EXPECT_EQ(manager.redoCount(), s.redoCount) << "step " << i;
        EXPECT_EQ(manager.canUndo(), s.undoCount > 0) << "step " << i;
        EXPECT_EQ(manager.canRedo(), s.redoCount > 0) << "step " << i;
        EXPECT_FALSE(manager.isUndoingOrRedoing());
    }
}

TEST_F(UndoManagerTest, RedoNotificationsAndFlags)
{
    Value v{manager};
    manager.beginUndoGrouping();
    v.set(1);
    manager.endUndoGrouping();
    bool undoingInside = false, redoingInside = false;
    manager.registerUndo(nullptr, [] {}); // dropped: no group, no event grouping
    // Reverts set(1) and so creates the redo step the rest of the test needs. Had the registration
    // above been kept, this undo would have run that empty action instead.
    manager.undo();
    // Created after the undo, so that the log holds the notifications of the redo alone.
    Recorder recorder(manager);
    // The flags are copied from inside the redo because they are clear again by the time redo
    // returns.
    ObservationToken token = NotificationCenter::defaultCenter().addObserver(
        UndoManagerWillCloseUndoGroupNotification, &manager, [&](const Notification&) {
            undoingInside = manager.isUndoing();
            redoingInside = manager.isRedoing();
        });
    manager.redo();
    EXPECT_EQ(v.value, 1);
    EXPECT_FALSE(undoingInside);
    EXPECT_TRUE(redoingInside);
    EXPECT_EQ(recorder.log, (QStringList{
        "Checkpoint@0", "WillRedo@0", "DidOpen@1r",
        "Checkpoint@1r", "WillClose@1r", "DidClose@0r", "DidRedo@0",
    }));
}

TEST_F(UndoManagerTest, ActionNamesFollowTheStepToTheOtherStack)
{
    Value v{manager};
    EXPECT_EQ(manager.undoMenuItemTitle(), QStringLiteral("Undo"));
    EXPECT_EQ(manager.redoMenuItemTitle(), QStringLiteral("Redo"));
    manager.setActionName(QStringLiteral("Ignored")); // no group open

    manager.beginUndoGrouping();
    v.set(1);
    manager.beginUndoGrouping();
    manager.setActionName(QStringLiteral("Typing")); // names the whole step
    v.set(2);
    manager.endUndoGrouping();
    // With the inner group closed and the outer one still open, the name is already visible, so it
    // is read from the open step and not only from the finished ones.
    EXPECT_EQ(manager.undoActionName(), QStringLiteral("Typing")) << "the open step";
    manager.endUndoGrouping();

    EXPECT_EQ(manager.undoActionName(), QStringLiteral("Typing"));
    EXPECT_EQ(manager.undoMenuItemTitle(), QStringLiteral("Undo Typing"));
    manager.undo();
    // The stack is empty here. QString compares a null and an empty string as equal, so this check
    // accepts either.
    EXPECT_EQ(manager.undoActionName(), QString());
    EXPECT_EQ(manager.redoActionName(), QStringLiteral("Typing"));
    EXPECT_EQ(manager.redoMenuItemTitle(), QStringLiteral("Redo Typing"));
    manager.redo();
    EXPECT_EQ(manager.undoMenuItemTitle(), QStringLiteral("Undo Typing"));
    // A static call: it builds a title from a name alone, with no manager and no step on a stack.
    EXPECT_EQ(UndoManager::redoMenuTitleForUndoActionName(QStringLiteral("Move")), QStringLiteral("Redo Move"));
}

TEST_F(UndoManagerTest, EmptyGroupsAreNotUndoSteps)
{
    Recorder recorder(manager);
    int target = 0, other = 0;
    manager.beginUndoGrouping();
    manager.endUndoGrouping();
    EXPECT_EQ(recorder.log.count("DidClose@0"), 1) << "an empty group still opens and closes";
    EXPECT_FALSE(manager.canUndo());

    // A group whose only action was removed before it closed is empty too.
    manager.beginUndoGrouping();
    manager.registerUndo(&target, [] {});
    // canUndo looks into the open group too: one action in it is enough, before the group has
    // become a finished step.
    EXPECT_TRUE(manager.canUndo());
    manager.removeAllActionsWithTarget(&target);
    EXPECT_FALSE(manager.canUndo());
    manager.endUndoGrouping();

    // The third way to an empty group: its only registration is refused while registration is
    // disabled. The zero below covers all three groups.
    manager.beginUndoGrouping();
    manager.disableUndoRegistration();
    manager.registerUndo(&other, [] {});
    manager.enableUndoRegistration();
    manager.endUndoGrouping();
    EXPECT_EQ(manager.undoCount(), 0);
    EXPECT_FALSE(manager.canUndo());
}

TEST_F(UndoManagerTest, DisabledRegistrationNestsAndDropsActions)
{
    // Turned on so that the level check further down means something: with event grouping, an
    // accepted registration outside a group would raise the level to 1.
    manager.setGroupsByEvent(true);
    Value v{manager};
    manager.beginUndoGrouping();
    v.set(1);
    manager.endUndoGrouping();
    manager.undo();
    ASSERT_TRUE(manager.canRedo());

    // Disabling is counted, not switched: the count goes 1, 2, 1, so registration is still off
    // after one enable and comes back with the second.
    manager.disableUndoRegistration();
    manager.disableUndoRegistration();
    manager.enableUndoRegistration();
    EXPECT_FALSE(manager.isUndoRegistrationEnabled());
    // The value does change to 5; only its inverse is dropped.
    v.set(5);
    EXPECT_EQ(manager.groupingLevel(), 0) << "a dropped registration opens no group";
    EXPECT_TRUE(manager.canRedo()) << "nor clears the redo stack";
    manager.enableUndoRegistration();
    EXPECT_TRUE(manager.isUndoRegistrationEnabled());

    MessageCapture capture;
    manager.enableUndoRegistration(); // unbalanced: reported, stays enabled
    EXPECT_TRUE(manager.isUndoRegistrationEnabled());
    EXPECT_FALSE(capture.messages.isEmpty());
    // Had the stray enable taken the count to -1, this disable would only bring it back to 0 and
    // registration would still be on.
    manager.disableUndoRegistration();
    EXPECT_FALSE(manager.isUndoRegistrationEnabled()) << "the stray enable did not go below zero";
}

TEST_F(UndoManagerTest, RemovingATargetsActionsReachesEveryStackAndTheStepBeingUndone)
{
    QStringList ran;
    // Only the addresses of these two serve as targets; their values are never used.
    int keep = 0, gone = 0;
    auto reg = [&](const void* target, const char* name) {
        manager.registerUndo(target, [&ran, name] { ran << QString::fromLatin1(name); });
    };
    manager.beginUndoGrouping(); // only the target: disappears
    reg(&gone, "gone 1");
    manager.endUndoGrouping();
    manager.beginUndoGrouping(); // mixed, with a nested group holding only the target
    reg(&keep, "keep 2");
    manager.beginUndoGrouping();
    reg(&gone, "gone 2");
    manager.endUndoGrouping();
    manager.endUndoGrouping();
    manager.beginUndoGrouping(); // still open
    reg(&gone, "gone 3");
    reg(&keep, "keep 3");

    // At this point there are two finished steps, {gone 1} and {keep 2, {gone 2}}, and an open
    // group {gone 3, keep 3}. The first step vanishes, the other two keep one action each, and
    // closing the open group brings the count to 2.
    manager.removeAllActionsWithTarget(&gone);
    manager.endUndoGrouping();
    EXPECT_EQ(manager.undoCount(), 2);
    manager.undo();
    manager.undo();
    EXPECT_FALSE(manager.canUndo());
    EXPECT_EQ(ran, (QStringList{"keep 3", "keep 2"}));

    // During an undo, a target that goes away takes its remaining actions of
    // that same step with it: they would reach a destroyed object.
    ran.clear();
    manager.removeAllActions();
    manager.beginUndoGrouping();
    reg(&gone, "restore view state"); // runs last when undone
    // Registered last and so run first: it removes the other action while the undo is already
    // under way. An undo working from a list fixed at its start would still run that action.
    manager.registerUndo(&keep, [&] {
        ran << QStringLiteral("edit undone, view closes");
        manager.removeAllActionsWithTarget(&gone);
    });
    manager.endUndoGrouping();
    manager.undo();
    EXPECT_EQ(ran, QStringList{"edit undone, view closes"});
}

TEST_F(UndoManagerTest, RemoveAllActionsEmptiesStacksButKeepsGroupsOpen)
{
    Value v{manager};
    manager.beginUndoGrouping();
    v.set(1);
    manager.endUndoGrouping();
    manager.beginUndoGrouping();
    v.set(2);
    manager.endUndoGrouping();
    manager.undo();
    manager.beginUndoGrouping();
    manager.beginUndoGrouping();
    v.set(3);
    ASSERT_TRUE(manager.canUndo());

    manager.removeAllActions();
    // The level stays at 2 because the code that opened the groups still owes two ends. Both
    // groups are now empty, so closing them adds no step, and the undo that follows leaves the
    // value at 3.
    EXPECT_EQ(manager.groupingLevel(), 2);
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.canRedo());
    manager.endUndoGrouping();
    manager.endUndoGrouping();
    EXPECT_EQ(manager.undoCount(), 0);
    manager.undo();
    EXPECT_EQ(v.value, 3);
}

TEST_F(UndoManagerTest, LevelsOfUndoKeepsTheNewestSteps)
{
    Value v{manager};
    manager.setLevelsOfUndo(2);
    for (int i = 1; i <= 4; ++i) {
        manager.beginUndoGrouping();
        v.set(i);
        manager.endUndoGrouping();
    }
    // The four edits registered set(0), set(1), set(2) and set(3), and the limit keeps the last
    // two. Undoing gives 3, then 2, and the third undo finds nothing.
    EXPECT_EQ(manager.undoCount(), 2);
    manager.undo();
    manager.undo();
    manager.undo();
    EXPECT_EQ(v.value, 2);
    // The two undone steps are on the redo stack by now; lowering the limit trims that stack at
    // once, without waiting for the next registration.
    manager.setLevelsOfUndo(1);
    EXPECT_EQ(manager.redoCount(), 1);
}

TEST_F(UndoManagerTest, MisuseIsReportedAndChangesNothing)
{
    Value v{manager};
    manager.beginUndoGrouping();
    v.set(1);
    manager.endUndoGrouping();

    struct Case {
        const char* name;
        std::function<void()> misuse;
    };
    // Each case must leave the manager as it found it (value 1, one step, level 0), because the
    // next case runs on the same one. The groups opened here stay empty, so closing them adds no
    // step; an undo that did run would set the value to 0.
    const std::vector<Case> cases{
        {"end with no group open", [&] { manager.endUndoGrouping(); }},
        {"undo inside an explicit group", [&] {
             manager.beginUndoGrouping();
             manager.undo();
             manager.endUndoGrouping();
         }},
        {"redo inside an explicit group", [&] {
             manager.beginUndoGrouping();
             manager.redo();
             manager.endUndoGrouping();
         }},
        {"nested undo inside a group", [&] {
             manager.beginUndoGrouping();
             manager.undoNestedGroup();
             manager.endUndoGrouping();
         }},
        {"registration with no group and no event grouping", [&] { manager.registerUndo(&v, [] {}); }},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a message from an earlier misuse cannot satisfy the
        // check.
        MessageCapture capture;
        c.misuse();
        EXPECT_FALSE(capture.messages.isEmpty()) << c.name;
        EXPECT_EQ(v.value, 1) << c.name;
        EXPECT_EQ(manager.undoCount(), 1) << c.name;
        EXPECT_EQ(manager.groupingLevel(), 0) << c.name;
    }

    // An undo action cannot close the group the undo opened for itself.
    manager.registerUndo(&v, [] {});
    manager.beginUndoGrouping();
    // Two ends, though the only open group is the one the undo made. Both are refused, and the
    // undo still closes its group itself and lowers its flag.
    manager.registerUndo(&v, [&] { manager.endUndoGrouping(); manager.endUndoGrouping(); });
    manager.endUndoGrouping();
    MessageCapture capture;
    manager.undo();
    EXPECT_EQ(manager.groupingLevel(), 0);
    EXPECT_FALSE(manager.isUndoing());
    EXPECT_FALSE(capture.messages.isEmpty());
}

TEST_F(UndoManagerTest, AnActionThatThrowsLeavesTheManagerUsable)
{
    Value v{manager};
    manager.beginUndoGrouping();
    v.set(1);
    // Registered after the inverse of set(1), so it runs first and the value stays at 1.
    manager.registerUndo(&v, [] { throw std::runtime_error("undo failed"); });
    manager.endUndoGrouping();
    // The exception reaches the caller of undo, but only after the undo group is closed and the
    // flag is lowered.
    EXPECT_THROW(manager.undo(), std::runtime_error);
    EXPECT_FALSE(manager.isUndoing());
    EXPECT_EQ(manager.groupingLevel(), 0);

    manager.beginUndoGrouping();
    v.set(9);
    manager.endUndoGrouping();
    manager.undo();
    // Also shows that set(0) from the failed step never ran: set(9) then registered set(1), not
    // set(0).
    EXPECT_EQ(v.value, 1);
}

TEST(UndoManagerEvents, RegistrationsOfOneTurnFormOneStepClosedAtTheEndOfTheTurn)
{
    UndoManager manager;
    ASSERT_TRUE(manager.groupsByEvent());
    Value v{manager};
    Recorder recorder(manager);

    // Two turns of the loop, two edits in the first and one in the second.
    RunLoop::performOnNextTurn([&] {
        v.set(1);
        v.set(2);
        EXPECT_EQ(manager.groupingLevel(), 1);
        EXPECT_TRUE(manager.canUndo());
        EXPECT_EQ(manager.undoCount(), 0) << "the group is still open during its turn";
        // Scheduled from inside the first turn, so it runs in a later one, after the first
        // automatic group has closed.
        RunLoop::performOnNextTurn([&] { v.set(3); });
    });
    // Waits for the count as well as the level, since the level is also 0 before the first turn
    // and between the two.
    ASSERT_TRUE(RunLoop::runUntil([&] { return manager.undoCount() == 2 && manager.groupingLevel() == 0; }, 1000));
    EXPECT_EQ(recorder.log.count("DidOpen@1"), 2);
    EXPECT_EQ(recorder.log.count("WillClose@1"), 2);

    manager.undo();
    EXPECT_EQ(v.value, 2);
    manager.undo();
    EXPECT_EQ(v.value, 0) << "both edits of the first turn undo together";
}

TEST(UndoManagerEvents, UndoClosesTheOpenAutomaticGroupFirst)
{
    UndoManager manager;
    Value v{manager};
    // The first edit opens the automatic group and the second joins it, so the level is 1 and not
    // 2.
    v.set(1);
    v.set(2);
    ASSERT_EQ(manager.groupingLevel(), 1);
    // Allowed at level 1 because the open group is automatic; inside a group the caller opened,
    // undo is refused.
    manager.undo();
    EXPECT_EQ(v.value, 0);
    EXPECT_EQ(manager.groupingLevel(), 0);
    RunLoop::runFor(5); // the scheduled close finds nothing left to close
    EXPECT_EQ(manager.groupingLevel(), 0);
    EXPECT_EQ(manager.redoCount(), 1);
}

TEST(UndoManagerEvents, AutomaticGroupWaitsForAnExplicitGroupInsideIt)
{
    MessageCapture capture;
    UndoManager manager;
    Value v{manager};
    v.set(1);
    manager.beginUndoGrouping();
    v.set(2);
    ASSERT_EQ(manager.groupingLevel(), 2);
    // Lets the end of a turn pass. The automatic group at level 1 cannot close while the explicit
    // one above it is open.
    RunLoop::runFor(5);
    EXPECT_EQ(manager.groupingLevel(), 2) << "the explicit group is the caller's to close";
    manager.endUndoGrouping();
    // No edit follows, so the close that was put off has to be tried again in a later turn by
    // itself. Both edits then form one step, the explicit group nested in it.
    ASSERT_TRUE(RunLoop::runUntil([&] { return manager.groupingLevel() == 0; }, 1000));
    EXPECT_EQ(manager.undoCount(), 1);
}

TEST(UndoManagerEvents, EndAnyOpenUndoGroupsEndsEveryLiveManagersGroups)
{
    UndoManager first, second, idle;
    first.setGroupsByEvent(false);
    Value a{first}, b{second};
    first.beginUndoGrouping();
    first.beginUndoGrouping();
    a.set(1);
    b.set(1); // second's automatic group
    // Destroyed with a group still open, so the call below would touch a dead object if this
    // manager had stayed registered.
    auto gone = std::make_unique<UndoManager>();
    gone->beginUndoGrouping();
    gone.reset();

    // Attached after the groups were opened, so the logs hold only the closing: innermost first
    // for the first manager, and nothing, not even a checkpoint, for the idle one.
    Recorder firstLog(first), secondLog(second), idleLog(idle);
    UndoManager::endAnyOpenUndoGroups();
    EXPECT_EQ(first.groupingLevel(), 0);
    EXPECT_EQ(second.groupingLevel(), 0);
    EXPECT_EQ(firstLog.log, (QStringList{"Checkpoint@2", "WillClose@2", "DidClose@1",
                                         "Checkpoint@1", "WillClose@1", "DidClose@0"}));
    EXPECT_EQ(secondLog.log, (QStringList{"Checkpoint@1", "WillClose@1", "DidClose@0"}));
    EXPECT_TRUE(idleLog.log.isEmpty());
    EXPECT_EQ(first.undoCount(), 1);
    EXPECT_EQ(second.undoCount(), 1);
}

TEST(UndoManagerEvents, ObserversThatReopenGroupsCannotHangEndAnyOpenUndoGroups)
{
    MessageCapture capture;
    UndoManager manager;
    manager.setGroupsByEvent(false);
    // Each close opens a new group, so ending groups until the level is 0 would go on forever. The
    // call must give up at some point and report it.
    auto token = NotificationCenter::defaultCenter().addObserver(
        UndoManagerDidCloseUndoGroupNotification, &manager, [&](const Notification&) { manager.beginUndoGrouping(); });
    manager.beginUndoGrouping();
    UndoManager::endAnyOpenUndoGroups();
    // Must come before the loop below, which could not finish while the observer reopens a group
    // after each end.
    token.reset();
    EXPECT_FALSE(capture.messages.isEmpty());
    while (manager.groupingLevel() > 0)
        manager.endUndoGrouping();
}

// The manager may be destroyed by any of its observers (a document closing in
// reaction to a notification) or by an action it runs; the call in progress
// must stop without touching it.
TEST(UndoManagerEvents, ManagerDestroyedFromInsideAnyNotificationOrAction)
{
    const QStringList moments = AllNotifications + QStringList{QStringLiteral("undo action"),
                                                                QStringLiteral("redo action")};
    for (const QString& moment : moments) {
        auto manager = std::make_unique<UndoManager>();
        manager->setGroupsByEvent(false);
        // Resets the pointer while a call on that same manager is still on the stack.
        auto destroyAt = [&](const QString& now) {
            if (now == moment)
                manager.reset();
        };
        // Nothing is posted under the two action names, so in those rounds the observer stays
        // silent and the actions themselves call destroyAt.
        auto token = NotificationCenter::defaultCenter().addObserver(
            moment, manager.get(), [&](const Notification& n) { destroyAt(n.name); });

        manager->beginUndoGrouping();
        // The manager may have died in the call before, so it is tested again ahead of each
        // further call.
        if (manager)
            manager->registerUndo(nullptr, [&] {
                destroyAt(QStringLiteral("undo action"));
                if (manager)
                    manager->registerUndo(nullptr, [&] { destroyAt(QStringLiteral("redo action")); });
            });
        if (manager)
            manager->endUndoGrouping();
        if (manager)
            manager->undo();
        if (manager)
            manager->redo();
        // An empty pointer proves that the moment occurred: begin, end, undo and redo together
        // must pass through each entry of moments.
        EXPECT_FALSE(manager) << qPrintable(moment) << " was never reached";
        UndoManager::endAnyOpenUndoGroups(); // the registry forgot it
    }
}
