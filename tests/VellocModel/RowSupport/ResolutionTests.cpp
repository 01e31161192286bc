// Resolving items: when a confirmation or the repeating-drop question is
// needed and what it says, the resolution as one undo step, and the order
// of questions through the application's sheet hook.
#include "ModelTestSupport.h"

#include "VellocModel/RowSupport/VLMResolution.h"

#include <gtest/gtest.h>

using namespace modeltest;
using Op = VLMTreeObjectResolutionOperation;

namespace {

// The ASSERT inside returns from this helper alone: a refused value marks the test failed, but the
// calling test or constructor goes on. Such macros also need a function that returns void.
void setRepeats(VLMTask* t) { ASSERT_TRUE(t->setValueForKey(QStringLiteral("FREQ=WEEKLY"), VLMTaskRepetitionRule)); }

// Project P (actions a, b; b done), an empty project E, a group G with one
// remaining child, a repeating inbox item r, a folder F holding P, a tag T
// with a child tag.
struct Items : Fixture {
    // Members are built in the order they are declared, after the Fixture base whose helpers they
    // call. A parent therefore has to stand above what is put into it: F before P, P before a and
    // b, G before g1, T before T1.
    VLMFolder* F = folder("F");
    VLMProjectInfo* P = project("P", F);
    VLMTask* a = action("a", P->task());
    VLMTask* b = action("b", P->task());
    VLMProjectInfo* E = project("E");
    VLMTask* G = inbox("G");
    VLMTask* g1 = action("g1", G);
    VLMTask* r = inbox("r");
    VLMContext* T = tag("T");
    VLMContext* T1 = tag("T1", T);
    Items()
    {
        // The counts in the tests below rest on this state: P holds two actions but has one
        // remaining, so completing it speaks of 1 and deleting it of 2.
        b->complete();
        setRepeats(r);
        settle();
    }
};

// Presents nothing; records what it was asked and answers as told.
struct Presenter {
    // Filled before the answer is given, so a test can look at a request even after its callback
    // has run.
    std::vector<VLMTreeObject::SheetRequest> requests;
    // Hold calls neither callback, so the request stays open. Yes and No both go ahead and differ
    // in the bool they hand over; Cancel is the one that refuses.
    enum Answer { Hold, Yes, No, Cancel } answer = Hold;
    Presenter()
    {
        // The hook is static and captures this: a Presenter must stay where it was built, and two
        // must not overlap, since the second replaces the hook of the first and whichever is
        // destroyed first clears it for both.
        VLMTreeObject::setSheetPresenter([this](VLMTreeObject::SheetRequest request) {
            requests.push_back(request);
            // The answer is given inside the hook, so when the hook is called directly the
            // callbacks have run by the time beginSheetModalFor returns, and tests can check
            // results on the next line.
            if (answer == Yes || answer == No)
                request.performUpdate(answer == Yes);
            else if (answer == Cancel && request.cancellation)
                request.cancellation();
        });
    }
    // Clears the hook so that later tests, and code after the Presenter's scope, run with none
    // installed.
    ~Presenter() { VLMTreeObject::setSheetPresenter({}); }
};

TEST(ResolveAlertInfo, AskedOnlyWhenMoreThanTheTargetsIsTaken)
{
    Items f;
    struct Case {
        const char* name;
        Op operation;
        std::vector<TDOObject*> targets;
        QString title; // empty: no confirmation
        QString informative;
    };
    // Complete and drop count what remains in a project or group, delete counts finished actions
    // too. Dropping P and G gives a + g1 = 2; deleting P gives a + b = 2 although b is done. A
    // folder asks nothing on complete, but on drop it counts 3 items: P, a and b.
    const Case cases[] = {
        {"complete a plain action", Op::Complete, {f.a}, {}, {}},
        {"complete a project with a remaining action", Op::Complete, {f.P}, "Complete “P”?",
         "It holds 1 remaining action, which will be completed too."},
        {"complete by the root action", Op::Complete, {f.P->task()}, "Complete “P”?",
         "It holds 1 remaining action, which will be completed too."},
        {"complete an empty project", Op::Complete, {f.E}, {}, {}},
        {"complete a folder", Op::Complete, {f.F}, {}, {}},
        {"drop two groups", Op::Drop, {f.P, f.G}, "Drop 2 items?", "They hold 2 remaining actions, which will be dropped too."},
        {"drop a folder", Op::Drop, {f.F}, "Drop “F”?", "It holds 3 items, which will be dropped too."},
        {"drop a tag", Op::Drop, {f.T}, {}, {}},
        {"delete a project counts the done action too", Op::Delete, {f.P}, "Delete “P”?",
         "It holds 2 items, which will be deleted too."},
        {"delete a tag with a child tag", Op::Delete, {f.T}, "Delete “T”?", "It holds 1 item, which will be deleted too."},
        {"delete plain actions", Op::Delete, {f.a, f.r}, {}, {}},
        {"nothing", Op::Delete, {}, {}, {}},
    };
    // One set of items serves every row, so the numbers hold only as long as building the info
    // leaves the items as they are.
    for (const Case& k : cases) {
        const auto info = VLMResolveTreeObjectAlertInfo::make({k.targets}, k.operation);
        // An empty title in the row means that make must return no value; the test then skips the
        // rest, because there is nothing to dereference.
        EXPECT_EQ(info.has_value(), !k.title.isEmpty()) << k.name;
        if (!info)
            continue;
        EXPECT_EQ(info->localizedTitle(), k.title) << k.name;
        EXPECT_EQ(info->localizedInformativeText(), k.informative) << k.name;
        EXPECT_EQ(info->operation(), k.operation);
    }
    EXPECT_EQ(VLMResolveTreeObjectAlertInfo::make({{f.P}}, Op::Complete)->localizedPerformButtonTitle(), "Complete");
    EXPECT_EQ(VLMResolveTreeObjectAlertInfo::make({{f.P}}, Op::Drop)->localizedPerformButtonTitle(), "Drop");
    EXPECT_EQ(VLMResolveTreeObjectAlertInfo::make({{f.P}}, Op::Delete)->localizedPerformButtonTitle(), "Delete");
}

TEST(ResolveAlertInfo, ADropOfARepeatingItemCarriesTheSecondQuestion)
{
    Items f;
    // Puts r inside G, so that below it is both a target of its own and part of another target.
    f.step([&] { f.r->setParent(f.G); });
    const auto withRepeat = VLMResolveTreeObjectAlertInfo::make({{f.G, f.r}}, Op::Drop);
    ASSERT_TRUE(withRepeat.has_value());
    ASSERT_TRUE(withRepeat->performResolutionContinuation().has_value());
    // r is reached twice, by itself and through G, yet it is listed once.
    EXPECT_EQ(withRepeat->performResolutionContinuation()->repeatingTasks(), std::vector<VLMTask*>{f.r});
    // With G as the sole target there is no second question, although the repeating r lies inside
    // it: the targets themselves decide, not what they hold. Completing asks no such question
    // either, even with r named.
    EXPECT_FALSE(VLMResolveTreeObjectAlertInfo::make({{f.G}}, Op::Drop)->performResolutionContinuation().has_value());
    EXPECT_FALSE(VLMResolveTreeObjectAlertInfo::make({{f.G, f.r}}, Op::Complete)->performResolutionContinuation().has_value());
}

TEST(DropRepeatingAlertInfo, OnlyForRemainingRepeatingActions)
{
    Items f;
    // Repeats but is already completed, which separates "repeating" from "repeating and
    // remaining".
    VLMTask* done = f.inbox("done repeating");
    setRepeats(done);
    done->complete();
    f.settle();
    // No value comes back when no action repeats, when the repeating one is done, and for an empty
    // list.
    EXPECT_FALSE(VLMDropRepeatingTaskAlertInfo::initWithTasks({f.a, f.g1}).has_value());
    EXPECT_FALSE(VLMDropRepeatingTaskAlertInfo::initWithTasks({done}).has_value());
    EXPECT_FALSE(VLMDropRepeatingTaskAlertInfo::initWithTasks({}).has_value());
    // The plain action a is left out and the doubled r counts once, so the wording is the one for
    // a single item and names it.
    const auto one = VLMDropRepeatingTaskAlertInfo::initWithTasks({f.a, f.r, f.r});
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->repeatingTasks(), std::vector<VLMTask*>{f.r});
    EXPECT_EQ(one->localizedTitle(), "“r” repeats. Drop only this occurrence?");
    EXPECT_EQ(one->automaticBehavior(), VLMDropRepeatingTaskAlertInfo::Ask);
    EXPECT_EQ(one->localizedDropThisOccurrenceButtonTitle(), "Drop This Occurrence");
    EXPECT_EQ(one->localizedDropCompletelyButtonTitle(), "Drop Completely");
    // Makes a repeat as well, so the same two actions now give the plural title with a number
    // instead of a name.
    setRepeats(f.a);
    const auto two = VLMDropRepeatingTaskAlertInfo::initWithTasks({f.a, f.r});
    EXPECT_EQ(two->localizedTitle(), "2 items repeat. Drop only this occurrence of each?");
    EXPECT_NE(one->localizedInformativeText(), two->localizedInformativeText());
}

TEST(ResolutionAction, EachOperationIsOneUndoStep)
{
    struct Case {
        const char* name;
        Op operation;
        bool allowToggle;
        // A function rather than a list, because each row gets fresh items and their pointers do
        // not exist when the table is built.
        std::function<std::vector<TDOObject*>(Items&)> targets;
        // The expected return value of performResolutionAction; it also decides whether the undo
        // part of the loop runs.
        bool changes;
        std::function<bool(Items&)> done; // the state after
    };
    // A fixed date handed to the operation. The rows compare it with dateCompleted and dateHidden,
    // which shows that the given date is stored rather than the current time.
    const QDateTime when = at("2026-06-10T08:00:00.000");
    const Case cases[] = {
        {"complete a project and an action", Op::Complete, false, [](Items& f) { return std::vector<TDOObject*>{f.P, f.g1}; }, true,
         [&](Items& f) { return f.P->task()->dateCompleted() == when && f.g1->isCompleted() && f.P->status() == VLMStatusDone; }},
        {"complete toggles a done action back", Op::Complete, true, [](Items& f) { return std::vector<TDOObject*>{f.b, f.a}; }, true,
         [](Items& f) { return !f.b->isCompleted() && f.a->isCompleted(); }},
        {"complete without toggle keeps a done one", Op::Complete, false, [](Items& f) { return std::vector<TDOObject*>{f.b}; },
         false, [](Items& f) { return f.b->isCompleted(); }},
        {"drop an action, a folder and a tag", Op::Drop, false,
         [](Items& f) { return std::vector<TDOObject*>{f.r, f.F, f.T}; }, true,
         [&](Items& f) { return f.r->dateHidden() == when && !f.F->isActive() && f.T->status() == VLMStatusDropped; }},
        {"delete a project and a tag", Op::Delete, false, [](Items& f) { return std::vector<TDOObject*>{f.P, f.T}; }, true,
         [](Items& f) { return f.P->isDeleted() && f.a->isDeleted() && f.T1->isDeleted(); }},
        {"deleted targets are skipped", Op::Complete, false,
         [](Items& f) {
             // Deletes E in a step of its own before the resolution runs, so the operation meets a
             // target that is already gone.
             f.step([&] { f.context.deleteObject(f.E); });
             return std::vector<TDOObject*>{f.E};
         },
         false, [](Items& f) { return !f.E->task()->isCompleted(); }},
    };
    for (const Case& k : cases) {
        Items f;
        // Has to run before projectGone is read: the last row deletes E while it builds its
        // targets.
        const std::vector<TDOObject*> targets = k.targets(f);
        const QString tagStatus = f.T->status();
        const bool projectGone = f.E->isDeleted();
        EXPECT_EQ(VLMTreeObject::performResolutionAction(k.operation, targets, when, true, k.allowToggle), k.changes) << k.name;
        f.settle();
        EXPECT_TRUE(k.done(f)) << k.name;
        // A row that changed nothing has no step of its own to take back; an undo there could
        // reach earlier work, such as the deletion of E.
        if (!k.changes)
            continue;
        EXPECT_FALSE(f.undo.undoActionName().isEmpty()) << k.name;
        // One undo must restore everything, even where the row touched an action, a folder and a
        // tag together. The checks that follow describe the starting state of the items, so they
        // fit each row that gets here.
        f.undo.undo();
        f.settle();
        EXPECT_FALSE(f.P->isDeleted()) << k.name;
        EXPECT_FALSE(f.a->isCompleted()) << k.name;
        EXPECT_TRUE(f.b->isCompleted()) << k.name;
        EXPECT_FALSE(f.g1->isCompleted()) << k.name;
        EXPECT_FALSE(f.r->isDropped()) << k.name;
        EXPECT_TRUE(f.F->isActive()) << k.name;
        EXPECT_EQ(f.T->status(), tagStatus) << k.name;
        EXPECT_FALSE(f.T1->isDeleted()) << k.name;
        EXPECT_EQ(f.E->isDeleted(), projectGone) << k.name;
    }
}

TEST(ResolutionSheet, NothingToAskResolvesAtOnce)
{
    Items f;
    // Left on Hold: if a question were asked by mistake it would stay unanswered and the state
    // checks below would fail as well.
    Presenter presenter;
    // These calls are not wrapped in f.step, so the test opens and closes the undo group itself.
    f.undo.beginUndoGrouping();
    VLMTreeObject::beginSheetModalFor(nullptr, Op::Complete, {f.a}, QDateTime(), false, true);
    // T has a child tag, yet dropping it needs no confirmation; deleting it would.
    VLMTreeObject::beginSheetModalFor(nullptr, Op::Drop, {f.g1, f.T}, QDateTime(), false, true);
    f.undo.endUndoGrouping();
    f.settle();
    EXPECT_TRUE(presenter.requests.empty());
    EXPECT_TRUE(f.a->isCompleted());
    EXPECT_TRUE(f.g1->isDropped());
    EXPECT_EQ(f.T->status(), VLMStatusDropped);
}

TEST(ResolutionSheet, QuestionsGoToTheHookAndTheAnswerIsPerformed)
{
    struct Case {
        const char* name;
        Op operation;
        std::function<std::vector<TDOObject*>(Items&)> targets;
        // Governs the second question when a confirmation is shown. The first row passes false and
        // still gets the drop question, because there it is the sole question; the last row passes
        // false and gets the confirmation alone.
        bool allowPrompt;
        bool expectAlert;
        bool expectDropQuestion;
    };
    const Case cases[] = {
        {"a repeating action alone: the drop question", Op::Drop, [](Items& f) { return std::vector<TDOObject*>{f.r}; }, false,
         false, true},
        {"a project: the confirmation", Op::Complete, [](Items& f) { return std::vector<TDOObject*>{f.P}; }, true, true, false},
        {"a group with a repeating item: both", Op::Drop, [](Items& f) { return std::vector<TDOObject*>{f.G, f.r}; }, true, true,
         true},
        {"a group with a repeating item, no second question allowed", Op::Drop,
         [](Items& f) { return std::vector<TDOObject*>{f.G, f.r}; }, false, true, false},
    };
    for (const Case& k : cases) {
        Items f;
        Presenter presenter;
        // No leads to performUpdate(false), which must arrive unchanged in the update callback of
        // each row.
        presenter.answer = Presenter::No;
        std::vector<bool> updates;
        int cancelled = 0;
        VLMTreeObject::beginSheetModalFor(
            nullptr, k.operation, k.targets(f), QDateTime(), false, k.allowPrompt, [&] { ++cancelled; },
            [&](bool allowRepeat) { updates.push_back(allowRepeat); });
        // Both questions travel in a single request, not one after the other. The ASSERT protects
        // the index access that follows.
        ASSERT_EQ(presenter.requests.size(), 1u) << k.name;
        EXPECT_EQ(presenter.requests[0].alert.has_value(), k.expectAlert) << k.name;
        EXPECT_EQ(presenter.requests[0].dropQuestion.has_value(), k.expectDropQuestion) << k.name;
        // Exactly one call with false; a second call or a true would make the vectors differ.
        EXPECT_EQ(updates, std::vector<bool>{false}) << k.name;
        EXPECT_EQ(cancelled, 0) << k.name;
    }
}

TEST(ResolutionSheet, CancelAndAMissingHookChangeNothing)
{
    Items f;
    int cancelled = 0;
    {
        // The inner scope matters: when it ends the Presenter clears the hook, and the next call
        // runs with none installed.
        Presenter presenter;
        presenter.answer = Presenter::Cancel;
        VLMTreeObject::beginSheetModalFor(nullptr, Op::Delete, {f.P}, QDateTime(), false, true, [&] { ++cancelled; });
        EXPECT_EQ(presenter.requests.size(), 1u);
    }
    // No application to ask: the question is not answered by guessing.
    VLMTreeObject::beginSheetModalFor(nullptr, Op::Delete, {f.P}, QDateTime(), false, true, [&] { ++cancelled; });
    f.settle();
    // One cancellation from the presenter's answer and one from the call without a hook, which
    // counts as cancelled.
    EXPECT_EQ(cancelled, 2);
    EXPECT_FALSE(f.P->isDeleted());
    EXPECT_FALSE(f.a->isDeleted());

    // The default update performs the resolution once the user agrees.
    Presenter presenter;
    presenter.answer = Presenter::Yes;
    f.undo.beginUndoGrouping();
    // No callbacks are passed, so Yes leads to the built-in update, and P goes together with its
    // action a.
    VLMTreeObject::beginSheetModalFor(nullptr, Op::Delete, {f.P}, QDateTime(), false, true);
    f.undo.endUndoGrouping();
    f.settle();
    EXPECT_TRUE(f.P->isDeleted());
    EXPECT_TRUE(f.a->isDeleted());
    // The deletion was made inside one undo group, so a single undo brings the action back.
    f.undo.undo();
    f.settle();
    EXPECT_FALSE(f.a->isDeleted());
}

} // namespace
