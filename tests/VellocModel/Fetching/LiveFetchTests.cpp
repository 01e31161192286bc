// Live fetches over the small fetching database: what observers of "objects"
// hear (exactly what entered and what left) for edits, inserts, deletes,
// undo and redo, derived changes (a tag on hold, a defer date passing, moves
// of containers), how little each change evaluates, reset, invalidation and
// the context's end.
#include "FetchingTestSupport.h"

#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"

#include <gtest/gtest.h>

using namespace fetchtest;
using platform::KeyValueChangeKind;

namespace {

// One change as an observer hears it: its kind and the names it carried. The defaulted comparison
// covers both fields, and comparing whole vectors of events also checks how many changes came and
// in what order.
struct Event {
    KeyValueChangeKind kind;
    QStringList names;
    bool operator==(const Event&) const = default;
};

// GoogleTest picks this overload up when an expectation fails, so the message shows "entered
// Paint" or "left Draft" instead of raw bytes.
void PrintTo(const Event& e, std::ostream* os)
{
    *os << (e.kind == KeyValueChangeKind::Insertion ? "entered " : e.kind == KeyValueChangeKind::Removal ? "left " : "set ")
        << e.names.join(QStringLiteral(", ")).toStdString();
}

Event entered(std::initializer_list<const char*> list) { return {KeyValueChangeKind::Insertion, names(list)}; }
Event left(std::initializer_list<const char*> list) { return {KeyValueChangeKind::Removal, names(list)}; }

// What observers of the fetch's objects hear.
struct Recorder {
    // One entry for each notification. The names are stored sorted, so the order of objects inside
    // a change does not count, but an expected list has to be in that same order to compare equal.
    std::vector<Event> events;
    // Runs parallel to events: sizes[i] is the object count of events[i]. Whatever fills or clears
    // one has to do the same to the other.
    std::vector<qsizetype> sizes;
    platform::ObservationToken token;
    // Optional hook, called after the change has been recorded. A hook that invalidates the fetch
    // therefore still finds the change that triggered it in events.
    std::function<void()> onChange;

    explicit Recorder(VLMLiveFetch& fetch)
    {
        // The callback captures this recorder's address, so a Recorder must stay where it was
        // built: a copy or a move would leave the callback writing to the old object.
        token = fetch.addObserver(VLMLiveFetchObjectsKey, platform::KeyValueObservingOptionNew, [this](const platform::KeyValueChange& c) {
            events.push_back({c.kind, sortedNames(c.changedObjects)});
            sizes.push_back(c.changedObjects.size());
            if (onChange)
                onChange();
        });
    }
    // Hands over what was heard since the last call and leaves both lists empty, so each
    // expectation covers only the steps between two calls. An empty result means nothing was
    // announced.
    std::vector<Event> take()
    {
        sizes.clear();
        return std::exchange(events, {});
    }
};

using Events = std::vector<Event>;

TEST(LiveFetches, HearInsertsEditsAndDeletesAsExactlyWhatEnteredAndLeft)
{
    Database f;
    auto fetch = VLMMakeFlaggedActionsLiveFetch(&f.context);
    EXPECT_EQ(sortedNames(fetch->objects()), names({"Build", "Groceries", "Idea"}));
    Recorder heard(*fetch);

    // Two actions are created in one step but only the flagged one may be heard. The comparison is
    // exact, so a mention of Unflagged would fail it.
    f.step([&] {
        VLMTask* t = VLMTask::createInboxInEditingContext(&f.context, true);
        t->setName(QStringLiteral("Stamps"));
        t->setFlagged(true);
        VLMTask::createInboxInEditingContext(&f.context, true)->setName(QStringLiteral("Unflagged"));
    });
    EXPECT_EQ(heard.take(), Events{entered({"Stamps"})});
    f.step([&] { f.paint->setFlagged(true); });
    EXPECT_EQ(heard.take(), Events{entered({"Paint"})});
    f.step([&] { f.paint->setFlagged(false); });
    EXPECT_EQ(heard.take(), Events{left({"Paint"})});
    // Groceries keeps its flag here. It leaves because the list also requires an action to be
    // remaining.
    f.step([&] { f.groceries->complete(); });
    EXPECT_EQ(heard.take(), Events{left({"Groceries"})});
    f.step([&] { f.context.deleteObject(f.build); });
    EXPECT_EQ(heard.take(), Events{left({"Build"})});
    // A flagged project flags its remaining actions (not its root action, not the done ones).
    f.step([&] { f.home->task()->setFlagged(true); });
    // Groceries is in Home too, but was completed above and so stays out, as do Old chore and
    // Abandoned. That leaves three of Home's six actions to enter.
    EXPECT_EQ(heard.take(), Events{entered({"Paint", "Taxes", "Call plumber"})});
    EXPECT_EQ(sortedNames(fetch->objects()), names({"Idea", "Stamps", "Paint", "Taxes", "Call plumber"}));
}

TEST(LiveFetches, HearUndoAndRedo)
{
    Database f;
    auto fetch = VLMMakeFlaggedActionsLiveFetch(&f.context);
    Recorder heard(*fetch);
    f.step([&] { f.context.deleteObject(f.groceries); });
    EXPECT_EQ(heard.take(), Events{left({"Groceries"})});
    f.undo.undo();
    f.settle();
    EXPECT_EQ(heard.take(), Events{entered({"Groceries"})});
    f.undo.redo();
    f.settle();
    EXPECT_EQ(heard.take(), Events{left({"Groceries"})});
    f.undo.undo();
    f.settle();
    // Both edits share one step, so the single undo below reverts both, and they come back as one
    // change with two names.
    f.step([&] { f.idea->setFlagged(false); f.groceries->setFlagged(false); });
    // Throws away the return of Groceries from the undo before and the two departures just caused,
    // so the last expectation sees only the final undo.
    heard.take();
    f.undo.undo();
    f.settle();
    EXPECT_EQ(heard.take(), Events{entered({"Idea", "Groceries"})});
}

TEST(LiveFetches, FollowDerivedChanges)
{
    Database f;
    // Two fetches with different predicates watch the same context. Each edit below is checked
    // against both, since an action can be available without being next.
    VLMLiveFetch available(&f.context, VLMTaskEntityName, effectiveAvailableTaskFilterPredicate());
    VLMLiveFetch next(&f.context, VLMTaskEntityName, effectiveNextTaskFilterPredicate());
    Recorder heardAvailable(available), heardNext(next);

    // On hold through its parent tag too: Draft carries Errands : Phone.
    f.step([&] { f.errands->setStatus(VLMStatusInactive); });
    EXPECT_EQ(heardAvailable.take(), Events{left({"Draft", "Groceries", "Buy milk"})});
    // Groceries is missing here because it was never a next action: Taxes comes before it in Home.
    // It could only leave the available list.
    EXPECT_EQ(heardNext.take(), Events{left({"Draft", "Buy milk"})});
    f.undo.undo();
    f.settle();
    EXPECT_EQ(heardAvailable.take(), Events{entered({"Draft", "Groceries", "Buy milk"})});
    EXPECT_EQ(heardNext.take(), Events{entered({"Draft", "Buy milk"})});

    // The sequential project's next action moves on when the first is done.
    f.step([&] { f.draft->complete(); });
    // One edit gives two changes, and the order is part of the expectation: what left is announced
    // before what entered. The extra parentheses keep the commas inside the braces from splitting
    // the macro's arguments.
    EXPECT_EQ(heardAvailable.take(), (Events{left({"Draft"}), entered({"Review"})}));
    EXPECT_EQ(heardNext.take(), (Events{left({"Draft"}), entered({"Review"})}));

    // Time passes: the defer date comes, and nothing else changes membership.
    f.clock.now = f.clock.now.addDays(3).addSecs(1);
    f.context.noteTimeChanged();
    EXPECT_EQ(heardAvailable.take(), Events{entered({"Paint"})});
    // Paint comes before Taxes in Home: it is the project's next action now.
    EXPECT_EQ(heardNext.take(), (Events{left({"Taxes"}), entered({"Paint"})}));
}

TEST(LiveFetches, FollowMovesOfContainersToEverythingBelow)
{
    Database f;
    // A group moved into the focused project brings its whole subtree.
    VLMLiveFetch inHome(&f.context, VLMTaskEntityName, VLMPerspectiveTaskInProjectsPredicate({f.home->persistentIdentifier()}, &f.context));
    Recorder heardHome(inHome);
    // Only Ship's parent is edited, yet its four descendants must be heard as well. Their own
    // parents stay the same, so the fetch has to reach them through the group that moved.
    f.step([&] { f.ship->setParent(f.home->task()); });
    EXPECT_EQ(heardHome.take(), Events{entered({"Ship", "Build", "Announce", "Email", "Post"})});

    // A project moved into the focused folder.
    VLMLiveFetch inWork(&f.context, VLMTaskEntityName, VLMPerspectiveTaskInProjectsPredicate({f.work->persistentIdentifier()}, &f.context));
    Recorder heardWork(inWork);
    f.step([&] { f.home->setFolder(f.work); });
    // Twelve actions: Home's root, its six own actions and the five that came with Ship. Old chore
    // and Abandoned are among them because the focus asks where an action is, not whether it is
    // done or dropped.
    EXPECT_EQ(heardWork.take(), Events{entered({"Home", "Paint", "Taxes", "Groceries", "Old chore", "Abandoned", "Call plumber",
                                                "Ship", "Build", "Announce", "Email", "Post"})});

    // A folder moved into the focused folder: everything in its projects, at every depth.
    VLMFolder* life = nullptr;
    // The folder is created in a step of its own, since the predicate below is built from its
    // identifier.
    f.step([&] { life = f.folder(QStringLiteral("Life")); });
    VLMLiveFetch inLife(&f.context, VLMTaskEntityName, VLMPerspectiveTaskInProjectsPredicate({life->persistentIdentifier()}, &f.context));
    EXPECT_EQ(inLife.count(), 0);
    Recorder heardLife(inLife);
    f.step([&] { f.work->setParent(life); });
    // An ASSERT rather than an EXPECT, because the next line reads events[0] and must not run on
    // an empty vector.
    ASSERT_EQ(heardLife.events.size(), size_t(1));
    // The database starts with 17 actions: 8 in Launch, 7 in Home and 2 in the inbox. The earlier
    // moves only shifted them around, so 15 are in projects.
    EXPECT_EQ(heardLife.events[0].names.size(), 17 - 2); // all but the inbox
    f.undo.undo();
    f.settle();
    // The events were only looked at above, not taken, so the list still starts with the
    // insertion. back() picks the change the undo caused.
    EXPECT_EQ(heardLife.take().back().kind, KeyValueChangeKind::Removal);
    EXPECT_EQ(inLife.count(), 0);

    // A tag moved under the chosen tag brings the actions carrying it.
    VLMLiveFetch tagged(&f.context, VLMTaskEntityName,
                        VLMPerspectiveTaggedTaskPredicate({f.errands->persistentIdentifier()}, VLMTagLogicalTypeAny, &f.context));
    Recorder heardTagged(tagged);
    // Call plumber carries Waiting and is not edited itself. It enters because its tag now counts
    // as a child of Errands.
    f.step([&] { f.waiting->setParent(f.errands); });
    EXPECT_EQ(heardTagged.take(), Events{entered({"Call plumber"})});
    // Draft matched Errands only through its child tag Phone, so cutting that one link is enough
    // to take it out.
    f.step([&] { VLMTaskToTag::removeTagsFromTask({f.phone}, f.draft); });
    EXPECT_EQ(heardTagged.take(), Events{left({"Draft"})});
}

TEST(LiveFetches, EvaluateOnlyWhatAChangeTouches)
{
    Database f;
    int evaluations = 0;
    // Builds a predicate that counts its calls and declares the single key it reads, which is what
    // the fetch goes by when it decides whether an edit matters. The key is captured by value
    // because the block outlives this call, while the parameter is only a reference.
    const auto counting = [&](const QString& key) {
        return TDOPredicateWithBlock(QStringLiteral("counting ") + key, {key}, [&evaluations, key](const TDOObject* o) {
            ++evaluations;
            return o->valueForKey(key).toBool();
        });
    };
    VLMLiveFetch flagged(&f.context, VLMTaskEntityName, counting(VLMTaskFlagged));
    EXPECT_EQ(evaluations, 17); // each action once, to start
    evaluations = 0;
    // Edits that touch no key the predicate reads (completing changes many derived values) evaluate nothing.
    f.step([&] { f.taxes->setName(QStringLiteral("Tax return")); });
    f.step([&] { f.taxes->setNote(QStringLiteral("Forms")); });
    f.step([&] { f.draft->complete(); });
    // The predicate reads nothing but the flag, so a new name, a new note and a completion must
    // all pass without a single call.
    EXPECT_EQ(evaluations, 0);
    Recorder heard(flagged);
    f.step([&] { f.taxes->setFlagged(true); });
    EXPECT_EQ(evaluations, 1);
    // The action is heard under the name it was given earlier in this test, as names are read when
    // the change arrives.
    EXPECT_EQ(heard.take(), Events{entered({"Tax return"})});
    // The fetch keeps its own running total, which the local reset to zero does not touch: 17 at
    // the start plus 1 for Taxes.
    EXPECT_EQ(flagged.evaluationCount(), quint64(18));

    // A derived key: only the actions whose value changed are looked at again.
    VLMLiveFetch available(&f.context, VLMTaskEntityName, counting(VLMTaskAvailable));
    // Building the second fetch has just evaluated its actions through the same counter, so that
    // is cleared first. The flagged fetch is still alive and shares the counter, but completing
    // Review does not touch its key.
    evaluations = 0;
    // Review leaves; Ship, Build, Announce and Email become available; Post stays blocked by Email.
    f.step([&] { f.review->complete(); });
    EXPECT_EQ(evaluations, 5);
}

TEST(LiveFetches, ResetTakesEverythingOutWhileValidAndFollowsAfterwards)
{
    Database f;
    auto fetch = VLMMakeFlaggedActionsLiveFetch(&f.context);
    Recorder heard(*fetch);
    bool validWhenHeard = false;
    // Runs inside the notification, while the reset is still under way. The flag starts out false,
    // so the check below also fails if no change is announced at all.
    heard.onChange = [&] { validWhenHeard = !f.build->isInvalidated(); };
    f.context.reset();
    EXPECT_EQ(heard.take(), Events{left({"Build", "Groceries", "Idea"})});
    EXPECT_TRUE(validWhenHeard);
    EXPECT_TRUE(fetch->objects().isEmpty());
    // The hook reads f.build, which belongs to the time before the reset. Left in place, it would
    // run again on the insertion below.
    heard.onChange = nullptr;
    // Unlike an invalidated fetch, one that lived through a reset goes on following its context
    // and picks up new objects.
    f.step([&] {
        VLMTask* t = VLMTask::createInboxInEditingContext(&f.context, true);
        t->setName(QStringLiteral("After"));
        t->setFlagged(true);
    });
    EXPECT_EQ(heard.take(), Events{entered({"After"})});
}

TEST(LiveFetches, InvalidateStopsEveryAnnouncement)
{
    Database f;
    auto fetch = VLMMakeFlaggedActionsLiveFetch(&f.context);
    Recorder heard(*fetch);
    fetch->invalidate();
    // The second call checks that invalidating twice does no harm.
    fetch->invalidate();
    EXPECT_TRUE(fetch->isInvalidated());
    EXPECT_TRUE(fetch->objects().isEmpty());
    // Taken after the invalidation, so the comparison at the end shows that neither the edit nor
    // the reset caused another evaluation.
    const quint64 evaluated = fetch->evaluationCount();
    f.step([&] { f.paint->setFlagged(true); });
    f.context.reset();
    // Invalidating empties the fetch without announcing its members as leaving. The flagging and
    // the reset, which a live fetch would report, stay silent as well.
    EXPECT_TRUE(heard.events.empty());
    EXPECT_EQ(fetch->evaluationCount(), evaluated);
    EXPECT_TRUE(fetch->debugDictionary().value(QStringLiteral("invalidated")).toBool());
}

TEST(LiveFetches, AnObserverInvalidatingHearsNothingMore)
{
    Database f;
    VLMLiveFetch available(&f.context, VLMTaskEntityName, effectiveAvailableTaskFilterPredicate());
    Recorder heard(available);
    // Invalidates the fetch from inside its own notification. The departure comes first, so the
    // arrival of Review is still to be announced at that moment and must be dropped.
    heard.onChange = [&] { available.invalidate(); };
    f.step([&] { f.draft->complete(); }); // Draft leaves, Review would enter
    EXPECT_EQ(heard.take(), Events{left({"Draft"})});

    // An observer may also destroy the fetch.
    auto owned = std::make_unique<VLMLiveFetch>(&f.context, VLMTaskEntityName, effectiveAvailableTaskFilterPredicate());
    int calls = 0;
    // The callback destroys the fetch that is calling it, so the fetch must not touch its own
    // members once the observer returns. The token outlives the fetch here.
    auto token = owned->addObserver(VLMLiveFetchObjectsKey, 0, [&](const platform::KeyValueChange&) {
        ++calls;
        owned.reset();
    });
    // Draft is already done, so Review is available and leaves first. Ship and others would then
    // enter; a count of one shows that this second change never arrives.
    f.step([&] { f.review->complete(); });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(owned);
}

TEST(LiveFetches, TheContextsEndInvalidatesItsFetches)
{
    // A context of its own instead of the Database, because it has to be destroyed while the fetch
    // still exists.
    auto context = std::make_unique<VLMEditingContext>();
    context->setAutomaticallyProcessesPendingChanges(false);
    VLMTask* t = VLMTask::createInboxInEditingContext(context.get(), true);
    t->setFlagged(true);
    // Automatic processing is off, so the new action is processed by hand before the fetch is
    // built.
    context->processPendingChanges();
    auto fetch = VLMMakeFlaggedActionsLiveFetch(context.get());
    EXPECT_EQ(fetch->count(), 1);
    context.reset();
    EXPECT_TRUE(fetch->isInvalidated());
    EXPECT_TRUE(fetch->objects().isEmpty());
    // From here on the context is gone. Invalidating again and asking for the debug dictionary
    // must work without reaching through the fetch's old context pointer.
    fetch->invalidate();
    EXPECT_EQ(fetch->debugDictionary().value(QStringLiteral("count")).toLongLong(), 0);
}

TEST(LiveFetches, LargeChangesArriveInPiecesThatAddUpToTheChange)
{
    Database f;
    auto fetch = VLMMakeInboxTasksLiveFetch(&f.context);
    Recorder heard(*fetch);
    f.step([&] {
        // The number is padded to three digits, Item 000 to Item 599, so each name is unique and a
        // repeated object would show up as a repeated name.
        for (int i = 0; i < 600; ++i)
            VLMTask::createInboxInEditingContext(&f.context, true)->setName(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')));
    });
    QStringList all;
    // Reads events and sizes side by side by index, so take() is not used here: it would clear the
    // sizes.
    for (size_t i = 0; i < heard.events.size(); ++i) {
        EXPECT_EQ(heard.events[i].kind, KeyValueChangeKind::Insertion);
        // With at most 256 objects in a change, 600 insertions need at least three changes.
        EXPECT_LE(heard.sizes[i], 256);
        all += heard.events[i].names;
    }
    all.sort();
    EXPECT_EQ(all.size(), 600);
    // removeDuplicates returns how many entries it removed. Zero, together with the total of 600,
    // shows that the pieces neither overlap nor leave anything out.
    EXPECT_EQ(all.removeDuplicates(), 0);
    // The 600 new actions plus Buy milk and Idea, which were in the inbox from the start.
    EXPECT_EQ(fetch->count(), 602);
}

TEST(LiveFetches, StandingFetchesNameThemselves)
{
    Database f;
    const auto inbox = VLMMakeInboxTasksLiveFetch(&f.context);
    const auto untagged = VLMMakeUntaggedTasksLiveFetch(&f.context);
    const auto flagged = VLMMakeFlaggedActionsLiveFetch(&f.context);
    EXPECT_EQ(inbox->persistentIdentifier(), VLMLiveFetchIdentifierInboxTasks);
    EXPECT_EQ(untagged->persistentIdentifier(), VLMLiveFetchIdentifierUntaggedTasks);
    EXPECT_EQ(flagged->persistentIdentifier(), QStringLiteral("org.velloc.Velloc.document.flagged_actions"));
    EXPECT_EQ(inbox->localizedName(), QStringLiteral("Inbox"));
    EXPECT_EQ(sortedNames(inbox->objects()), names({"Buy milk", "Idea"}));
    // Of the 17 actions, the two project roots do not count, and Draft, Groceries, Buy milk and
    // Call plumber carry tags: 17 - 2 - 4 = 11.
    EXPECT_EQ(untagged->count(), 11);

    int renames = 0;
    auto token = inbox->addObserver(VLMLiveFetchLocalizedNameKey, 0, [&](const platform::KeyValueChange&) { ++renames; });
    inbox->setLocalizedName(QStringLiteral("Collected"));
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(inbox->valueForKey(VLMLiveFetchLocalizedNameKey).toString(), QStringLiteral("Collected"));

    // Key-value access hands out the members themselves.
    EXPECT_EQ(flagged->valueForKey(VLMLiveFetchObjectsKey).value<VLMLiveFetchObjectsValue>().objects, flagged->objects());
    const QVariantMap debug = flagged->debugDictionary();
    EXPECT_EQ(debug.value(QStringLiteral("predicate")).toString(),
              QStringLiteral("(effectiveFlagged == YES AND remaining == YES AND projectInfo == nil)"));
    EXPECT_EQ(debug.value(QStringLiteral("entityName")).toString(), VLMTaskEntityName);
    EXPECT_EQ(debug.value(QStringLiteral("count")).toLongLong(), 3);
    EXPECT_FALSE(debug.value(QStringLiteral("everyChangeMatters")).toBool());
    // The keys come in alphabetical order, not in the order the predicate names them.
    EXPECT_EQ(debug.value(QStringLiteral("follows")).toStringList(), (QStringList{"effectiveFlagged", "projectInfo", "remaining"}));
    // Fetches made without an identifier each get one of their own, even when entity and predicate
    // are the same.
    EXPECT_NE(VLMLiveFetch(&f.context, VLMTaskEntityName, nullptr).persistentIdentifier(),
              VLMLiveFetch(&f.context, VLMTaskEntityName, nullptr).persistentIdentifier());
}

TEST(LiveFetches, APathThatCannotBeFollowedBackLooksAtEverything)
{
    Database f;
    // The attachments of an action are not a relationship the fetch can walk back.
    VLMLiveFetch fetch(&f.context, VLMTaskEntityName,
                       TDOPredicateWithBlock(QStringLiteral("named like an attachment"), {QStringLiteral("attachments.name")},
                                             [](const TDOObject* o) { return nameOf(o).startsWith(QLatin1Char('A')); }));
    // The block really reads the action's name, which is not the path it declares. The rename
    // below is noticed only because this fetch evaluates on every change.
    EXPECT_TRUE(fetch.debugDictionary().value(QStringLiteral("everyChangeMatters")).toBool());
    Recorder heard(fetch);
    f.step([&] { f.taxes->setName(QStringLiteral("Accounts")); });
    // Announce and Abandoned start with an A too, but were members before the recorder was
    // attached, so only the renamed action is heard.
    EXPECT_EQ(heard.take(), Events{entered({"Accounts"})});
}

TEST(LiveFetches, OfAnUnknownEntityAreInert)
{
    Database f;
    VLMLiveFetch fetch(&f.context, QStringLiteral("Nothing"), TDOTruePredicate());
    // The fetch is invalid as soon as it is built. The predicate accepts everything, so the count
    // of zero below comes from the entity alone.
    EXPECT_TRUE(fetch.isInvalidated());
    f.step([&] { f.paint->setFlagged(true); });
    EXPECT_EQ(fetch.count(), 0);
}

TEST(LiveFetches, OfProjectsAndTagsFollowTheirOwnKeysAndTheirRootActions)
{
    Database f;
    VLMLiveFetch remainingProjects(&f.context, VLMProjectInfoEntityName,
                                   VLMProjectTaskCompareToUnderlyingPredicate(effectiveRemainingTaskFilterPredicate()));
    VLMLiveFetch activeTags(&f.context, VLMContextEntityName, tagFilterPredicateForTagModeSidebarFilter(VLMPerspectiveActiveTagsSidebarFilter));
    Recorder heardProjects(remainingProjects), heardTags(activeTags);
    // The edit is made on the root action, not on the project the fetch holds. The wrapped
    // predicate has to be followed from that action back to its project.
    f.step([&] { f.home->task()->complete(); });
    EXPECT_EQ(heardProjects.take(), Events{left({"Home"})});
    f.step([&] { f.errands->setStatus(VLMStatusInactive); });
    // Phone's own status is unchanged. It leaves because its parent Errands is on hold.
    EXPECT_EQ(heardTags.take(), Events{left({"Errands", "Phone"})});
}

} // namespace
