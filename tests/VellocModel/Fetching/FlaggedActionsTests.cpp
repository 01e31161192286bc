// The context's flagged actions (VLMFlaggedActions), kept up change by
// change: after every step of a long random edit sequence (flags of actions,
// groups and projects, moves of actions, projects and folders, completions,
// drops, deletions, undo and redo)
// the set equals a recount over every action, its order a rank-path sort of
// it, and a flagged live fetch made from it a fetch that evaluates every
// action; asked by an observer that heard a change first, the set answers
// none and the fetch made there reads every action, so it is right too.
#include "RandomEditsTestSupport.h"

#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMFlaggedActions.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"
#include "VellocModel/TesselDataObjects/TDOFetchRequest.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"

#include <gtest/gtest.h>

using randomedits::label;
using randomedits::RandomEdits;

namespace {

// One line per object, as a failure reads best.
std::string labels(const TDOObjectSet& objects)
{
    QStringList out;
    for (const TDOObject* o : objects)
        out << label(o);
    out.sort();
    return out.join(QLatin1Char('\n')).toStdString();
}

std::string labelsInOrder(const std::vector<VLMTask*>& objects)
{
    QStringList out;
    for (const TDOObject* o : objects)
        out << label(o);
    return out.join(QLatin1Char('\n')).toStdString();
}

// Written from key paths and the views' filter: none of the set's own code.
std::vector<TDOObject*> recount(const VLMEditingContext& context)
{
    const TDOPredicatePtr flaggedRemaining = TDOAndPredicateFromPredicates(
        {TDOKeyPathTruePredicate(VLMTaskEffectiveFlagged), effectiveRemainingTaskFilterPredicate()});
    return context.executeFetchRequest({VLMTaskEntityName, flaggedRemaining, {}, QStringLiteral("test recount")});
}

void expectRight(VLMFlaggedActions& flagged, VLMEditingContext& context, const VLMLiveFetch& standing, const std::string& when)
{
    const std::vector<TDOObject*> expected = recount(context);
    const TDOObjectSet* actions = flagged.currentActions();
    ASSERT_TRUE(actions) << when;
    EXPECT_EQ(labels(*actions), labels(TDOObjectSet(expected.begin(), expected.end()))) << when;

    std::vector<TDOObject*> actionsOnly;
    for (TDOObject* o : expected)
        if (!static_cast<VLMTask*>(o)->isProjectRoot())
            actionsOnly.push_back(o);
    std::vector<VLMTask*> sorted;
    for (TDOObject* o : VLMSortedByRankPath(actionsOnly, VLMRankPathSortingContainersFirst))
        sorted.push_back(static_cast<VLMTask*>(o));
    const std::vector<VLMTask*>* ordered = flagged.orderedActions();
    ASSERT_TRUE(ordered) << when;
    EXPECT_EQ(labelsInOrder(*ordered), labelsInOrder(sorted)) << when;

    // A fetch made now evaluates the set's actions alone; one that evaluates every action, and one standing since the start, agree.
    const std::unique_ptr<VLMLiveFetch> made = VLMMakeFlaggedActionsLiveFetch(&context);
    const VLMLiveFetch scanning(&context, VLMTaskEntityName, VLMTaskFlaggedRemainingActionPredicate());
    EXPECT_EQ(labels(made->objects()), labels(scanning.objects())) << when;
    EXPECT_EQ(labels(standing.objects()), labels(scanning.objects())) << when;
    EXPECT_LE(made->evaluationCount(), quint64(actions->size())) << when;
}

TEST(FlaggedActions, AgreeWithARecountAndARankPathSortAfterEveryStepOfRandomEditsUndoAndRedo)
{
    RandomEdits d;
    VLMFlaggedActions* flagged = VLMFlaggedActions::forEditingContext(&d.context);
    ASSERT_TRUE(flagged);
    EXPECT_EQ(VLMFlaggedActions::forEditingContext(&d.context), flagged); // one per context
    const std::unique_ptr<VLMLiveFetch> standing = VLMMakeFlaggedActionsLiveFetch(&d.context);
    expectRight(*flagged, d.context, *standing, "at first");

    int undone = 0, projectFlags = 0, rankMoves = 0, folderMoves = 0;
    for (int i = 0; i < 500 && !testing::Test::HasFailure(); ++i) {
        const int what = d.below(100);
        if (what < 10) {
            // A project's own flag: everything in it inherits it.
            if (VLMProjectInfo* p = d.pick(d.projects)) {
                d.log.push_back("flag project " + label(p->task()).toStdString());
                d.step([&] { p->task()->setFlagged(!p->task()->isFlagged()); });
                ++projectFlags;
            }
        } else if (what < 18) {
            // Another place among its siblings: a rank change alone.
            if (VLMTask* t = d.pick(d.tasks)) {
                d.log.push_back("rank of " + label(t).toStdString());
                d.step([&] { t->setRank(qint64(d.below(40)) * 1000 - 20000); });
                ++rankMoves;
            }
        } else if (what < 24) {
            // A folder's place: everything in it and in the folders below it moves.
            if (VLMFolder* f = d.pick(d.folders)) {
                d.log.push_back("rank of folder " + modeltest::nameOf(f).toStdString());
                d.step([&] { f->setRank(qint64(d.below(10)) * 1000 - 5000); });
                ++folderMoves;
            }
        } else if (what < 65) {
            d.edit();
        } else {
            const bool andRedo = what >= 85;
            const int n = 1 + d.below(4);
            d.log.push_back(andRedo ? "undo and redo" : "undo");
            for (int k = 0; k < n && d.undo.canUndo(); ++k, ++undone) {
                d.undo.undo();
                d.settle();
            }
            for (int k = 0; andRedo && k < n && d.undo.canRedo(); ++k) {
                d.undo.redo();
                d.settle();
            }
        }
        expectRight(*flagged, d.context, *standing, "after step " + std::to_string(i) + ": " + d.log.back());
    }
    // The sequence went through every road, and kept enough flagged actions to show them.
    EXPECT_GT(undone, 200);
    EXPECT_GT(projectFlags, 20);
    EXPECT_GT(rankMoves, 20);
    EXPECT_GT(folderMoves, 15);
    EXPECT_GT(flagged->currentActions()->size(), 5);
}

TEST(FlaggedActions, AnswerNoneToAnObserverThatHearsAChangeFirstSoAFetchMadeThereReadsEveryAction)
{
    RandomEdits d;
    VLMTask* unflagged = nullptr;
    for (VLMTask* t : d.tasks)
        if (!t->isEffectiveFlagged() && t->isRemaining() && !unflagged)
            unflagged = t;
    ASSERT_TRUE(unflagged);

    // Registered before the set is made, so it hears each change before the set does.
    std::unique_ptr<VLMLiveFetch> madeFirst;
    bool answeredNone = false;
    auto early = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextObjectsDidChangeNotification, static_cast<TDOEditingContext*>(&d.context),
        [&](const platform::Notification&) {
            VLMFlaggedActions* flagged = VLMFlaggedActions::forEditingContext(&d.context);
            answeredNone = !flagged->currentActions() && !flagged->orderedActions();
            madeFirst = VLMMakeFlaggedActionsLiveFetch(&d.context);
        });
    VLMFlaggedActions* flagged = VLMFlaggedActions::forEditingContext(&d.context);
    ASSERT_TRUE(flagged->orderedActions());

    d.step([&] { unflagged->setFlagged(true); });
    EXPECT_TRUE(answeredNone);
    ASSERT_TRUE(madeFirst);
    EXPECT_TRUE(madeFirst->containsObject(unflagged));
    EXPECT_EQ(madeFirst->evaluationCount(), quint64(d.context.registeredObjectCount(VLMTaskEntityName)));
    // Once it heard the change, the set answers again, with the action in its place.
    ASSERT_TRUE(flagged->currentActions());
    EXPECT_TRUE(flagged->currentActions()->contains(unflagged));
    const std::vector<VLMTask*>* ordered = flagged->orderedActions();
    ASSERT_TRUE(ordered);
    EXPECT_NE(std::find(ordered->begin(), ordered->end(), unflagged), ordered->end());

    // Changes waiting to be processed: the ranks they set are not the order's yet.
    unflagged->setRank(unflagged->rank() + 1);
    EXPECT_FALSE(flagged->orderedActions());
    EXPECT_TRUE(flagged->currentActions());
    d.settle();
    EXPECT_TRUE(flagged->orderedActions());

    // A reset empties the set; it answers for the empty context afterwards.
    early.reset();
    d.context.reset();
    ASSERT_TRUE(flagged->currentActions());
    EXPECT_TRUE(flagged->currentActions()->isEmpty());
    EXPECT_TRUE(flagged->orderedActions()->empty());
}

} // namespace
