// The inbox and no-tags markers: one per database, counts of due-soon and
// overdue actions kept up to date through the change notification (edits,
// undo, the passing of time), observable; and the collation marker.
#include "LocalTimeZone.h"
#include "StoreTestSupport.h"

#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// An expected pair is written as {due soon, overdue}; the order matters because both are plain
// ints and swapping them would still compile.
struct Counts {
    int dueSoon, overdue;
    bool operator==(const Counts&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and prints a failed pair as {2, 1} instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Counts& c) { return os << "{" << c.dueSoon << ", " << c.overdue << "}"; }

// Reads by key, the way an observer or a row would, so the tests also cover the marker's key
// names.
Counts inboxCounts(const VLMInboxMarker* m)
{
    return {m->valueForKey(VLMInboxMarkerNumberOfDueSoonTasks).toInt(), m->valueForKey(VLMInboxMarkerNumberOfOverdueTasks).toInt()};
}

Counts noTagsCounts(const VLMNoTagsMarker* m)
{
    const Counts total{m->valueForKey(VLMContextTotalNumberOfDueSoonTasks).toInt(),
                       m->valueForKey(VLMContextTotalNumberOfOverdueTasks).toInt()};
    const Counts local{m->valueForKey(VLMContextLocalNumberOfDueSoonTasks).toInt(),
                       m->valueForKey(VLMContextLocalNumberOfOverdueTasks).toInt()};
    // The marker answers the keys of a tag, where total and local are separate values; here they
    // must agree. The check does not stop the test, and the total is returned either way.
    EXPECT_EQ(total, local);
    return total;
}

// The fixture's clock is 2026-06-15 12:00; the due-soon interval two days.
const QDateTime overdueDate = at("2026-06-14T12:00:00.000");
// One day ahead of the clock, so inside the two-day interval; laterDate is 45 days ahead and falls
// in neither count.
const QDateTime soonDate = at("2026-06-16T12:00:00.000");
const QDateTime laterDate = at("2026-07-30T12:00:00.000");

TEST(InboxMarker, OnePerDatabaseAndRecognised)
{
    Fixture f;
    // A second database, to show that a marker is recognised for its own context and refused for
    // another.
    Fixture other;
    VLMInboxMarker* m = VLMInboxMarker::inboxMarkerForEditingContext(&f.context);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(VLMInboxMarker::inboxMarkerForEditingContext(&f.context), m);
    EXPECT_TRUE(VLMInboxMarker::isInboxMarker(m, &f.context));
    EXPECT_FALSE(VLMInboxMarker::isInboxMarker(m, &other.context));
    EXPECT_FALSE(VLMInboxMarker::isInboxMarker(VLMNoTagsMarker::noTagsMarkerForEditingContext(&f.context), &f.context));
    EXPECT_FALSE(VLMInboxMarker::isInboxMarker(f.inbox("x"), &f.context));
    EXPECT_FALSE(VLMInboxMarker::isInboxMarker(nullptr, &f.context));
    // Null is accepted on both sides: a null object is not a marker, and a null context gives no
    // marker.
    EXPECT_EQ(VLMInboxMarker::inboxMarkerForEditingContext(nullptr), nullptr);

    EXPECT_TRUE(VLMNoTagsMarker::isNoTagsMarker(VLMNoTagsMarker::noTagsMarkerForEditingContext(&f.context)));
    EXPECT_FALSE(VLMNoTagsMarker::isNoTagsMarker(m));
    EXPECT_FALSE(VLMNoTagsMarker::isNoTagsMarker(f.tag("t")));
}

TEST(InboxMarker, TheStoreFormIsTheContextsMarker)
{
    // Declared before the store so that it is destroyed after it.
    storetest::Package package;
    auto store = package.create();
    VLMInboxMarker* m = VLMInboxMarker::inboxMarkerForDataStore(store.get());
    ASSERT_NE(m, nullptr);
    // Both routes must give the same pointer; two markers for one database would break every
    // comparison by identity.
    EXPECT_EQ(m, VLMInboxMarker::inboxMarkerForEditingContext(store->editingContext()));
    EXPECT_TRUE(VLMInboxMarker::isInboxMarker(m, store.get()));
    EXPECT_EQ(VLMNoTagsMarker::noTagsMarkerForDataStore(store.get()),
              VLMNoTagsMarker::noTagsMarkerForEditingContext(store->editingContext()));
}

TEST(InboxMarker, CountsExistingItemsWhenFirstAskedFor)
{
    Fixture f;
    f.inbox("overdue")->setDateDue(overdueDate);
    f.inbox("soon")->setDateDue(soonDate);
    f.inbox("soon too")->setDateDue(soonDate);
    f.inbox("later")->setDateDue(laterDate);
    VLMProjectInfo* p = f.project("P");
    // Overdue as well, but outside the inbox: if it were counted, the result below would be {2,
    // 2}.
    f.action("in a project", p->task())->setDateDue(overdueDate);
    f.settle();
    // The marker is first asked for here, after the items exist, so its counts must come from
    // looking through them and not from change notifications.
    EXPECT_EQ(inboxCounts(VLMInboxMarker::inboxMarkerForEditingContext(&f.context)), (Counts{2, 1}));
}

TEST(InboxMarker, FollowsEditsUndoAndTime)
{
    Fixture f;
    // Asked for while the database is still empty, so the counts checked below are reached by
    // following changes.
    VLMInboxMarker* m = VLMInboxMarker::inboxMarkerForEditingContext(&f.context);
    VLMProjectInfo* p = f.project("P");
    f.settle();
    std::vector<Counts> heard;
    // The callback reads both counts through the marker instead of taking the announced value,
    // which shows what an observer sees at the moment it is told.
    auto token = m->addObserver(VLMInboxMarkerNumberOfOverdueTasks, platform::KeyValueObservingOptionNew,
                                [&](const platform::KeyValueChange&) { heard.push_back(inboxCounts(m)); });
    // Declared outside the table because the edits hand objects on: a later step works on the
    // item, group or child an earlier one made. The lambdas capture them by reference, so the
    // steps must run in order.
    VLMTask* item = nullptr;
    VLMTask* group = nullptr;
    VLMTask* child = nullptr;
    struct Step {
        const char* name;
        std::function<void()> edit;
        Counts expected;
    };
    // Expected counts are the state after the step, not the difference it makes, so the same table
    // serves for going forward, back and forward again.
    const Step steps[] = {
        {"a new due-soon item", [&] { item = f.inbox("item"); item->setDateDue(soonDate); }, {1, 0}},
        {"its due date passes", [&] { item->setDateDue(overdueDate); }, {0, 1}},
        {"completed", [&] { item->complete(); }, {0, 0}},
        {"a group counts through its remaining children",
         [&] {
             // The child takes the group's due date, so both are overdue, yet the count is 1: a
             // group with a remaining child is not counted beside it. Once the child is completed,
             // the group counts itself.
             group = f.inbox("group");
             group->setDateDue(overdueDate);
             child = f.action("child", group);
         },
         {0, 1}},
        {"the group's date moves and its child follows", [&] { group->setDateDue(soonDate); }, {1, 0}},
        {"the child done, the group counts itself", [&] { child->complete(); }, {1, 0}},
        {"the group's child deleted", [&] { f.context.deleteObject(child); }, {1, 0}},
        {"the group filed into a project", [&] { group->setInInbox(false); group->setParent(p->task()); }, {0, 0}},
    };
    for (const Step& s : steps) {
        f.step(s.edit);
        EXPECT_EQ(inboxCounts(m), s.expected) << s.name;
    }
    // Back through every step, then forward again.
    for (size_t i = std::size(steps); i-- > 1;) {
        // With eight steps, i runs from 7 down to 1: undoing steps[7] must restore the counts of
        // steps[6], and so on until steps[0] is the last one standing.
        f.undo.undo();
        f.settle();
        EXPECT_EQ(inboxCounts(m), steps[i - 1].expected) << "undo of " << steps[i].name;
    }
    // The first step has no predecessor in the table, so its undo is checked separately against an
    // empty inbox.
    f.undo.undo();
    f.settle();
    EXPECT_EQ(inboxCounts(m), (Counts{0, 0})) << "all undone";
    for (const Step& s : steps) {
        // Redo replays the recorded changes without running the lambdas again, so item, group and
        // child still point at the objects made the first time.
        f.undo.redo();
        f.settle();
        EXPECT_EQ(inboxCounts(m), s.expected) << "redo of " << s.name;
    }
    EXPECT_FALSE(heard.empty());
    // The first step changes the due-soon count alone, so an observer of the overdue count must
    // not hear {1, 0}. What it hears first is the second step, with both counts already updated:
    // {0, 1}, not {1, 1}.
    EXPECT_EQ(heard.front(), (Counts{0, 1}));
}

// Counts how many actions a marker looks at.
struct CountingMarker : VLMActionCountMarker {
    // start() looks through the existing actions by way of isMember, so it is called here: during
    // the base constructor a virtual call would not reach this class. By now looked has also been
    // set to 0.
    explicit CountingMarker(VLMEditingContext* context) : VLMActionCountMarker(context) { start(); }
    // Mutable because isMember is const and still has to count its calls.
    mutable int looked = 0;
    bool isMember(const VLMTask* task) const override
    {
        ++looked;
        return task->isEffectiveInInbox();
    }
    QStringList dueSoonKeys() const override { return {QStringLiteral("dueSoon")}; }
    QStringList overdueKeys() const override { return {QStringLiteral("overdue")}; }
};

TEST(InboxMarker, AnEditLooksAtTheChangedActionsOnly)
{
    Fixture f;
    for (int i = 0; i < 2000; ++i)
        f.inbox(QStringLiteral("item %1").arg(i));
    VLMTask* group = f.inbox("group");
    VLMTask* child = f.action("child", group);
    f.settle();
    CountingMarker marker(&f.context);
    // 2000 items, the group and its child.
    EXPECT_EQ(marker.looked, 2002); // once, when made
    marker.looked = 0;
    f.step([&] { child->setDateDue(overdueDate); });
    EXPECT_EQ(marker.numberOfOverdueTasks(), 1);
    // An upper bound, not an exact number: what matters is that the work does not grow with the
    // inbox. A full recount would give 2002.
    EXPECT_LE(marker.looked, 2); // the child and its parent
    marker.looked = 0;
    f.undo.undo();
    f.settle();
    EXPECT_EQ(marker.numberOfOverdueTasks(), 0);
    EXPECT_LE(marker.looked, 2);
}

TEST(InboxMarker, AResetContextCountsNothing)
{
    Fixture f;
    f.inbox("overdue")->setDateDue(overdueDate);
    f.settle();
    VLMInboxMarker* m = VLMInboxMarker::inboxMarkerForEditingContext(&f.context);
    // Establishes a count other than zero first, so that the zeros after the reset show a real
    // change.
    EXPECT_EQ(inboxCounts(m), (Counts{0, 1}));
    f.context.reset();
    // The marker outlives the reset and can still be asked through the same pointer.
    EXPECT_EQ(inboxCounts(m), (Counts{0, 0}));
}

TEST(InboxMarker, TheClockMakesItemsDueSoonAndOverdue)
{
    // The fixed clock's days are UTC days.
    const testsupport::LocalTimeZone zone("UTC");
    Fixture f;
    VLMInboxMarker* m = VLMInboxMarker::inboxMarkerForEditingContext(&f.context);
    // Three days after the clock's 15 June 12:00, so just beyond the two-day interval.
    f.inbox("later")->setDateDue(at("2026-06-18T12:00:00.000"));
    f.settle();
    EXPECT_EQ(inboxCounts(m), (Counts{0, 0}));
    int heard = 0;
    auto token = m->addObserver(VLMInboxMarkerNumberOfDueSoonTasks, platform::KeyValueObservingOptionNew,
                                [&](const platform::KeyValueChange&) { ++heard; });
    f.clock.now = at("2026-06-17T09:00:00.000");
    // Moving the clock changes no object, so there is no edit for the marker to follow; this call
    // tells the context that time has passed.
    f.context.noteTimeChanged();
    f.settle();
    // On 17 June at 09:00 the item is due in 27 hours and has become due soon; on 19 June at 09:00
    // it is 21 hours late and moves to the other count.
    EXPECT_EQ(inboxCounts(m), (Counts{1, 0}));
    EXPECT_EQ(heard, 1);
    f.clock.now = at("2026-06-19T09:00:00.000");
    f.context.noteTimeChanged();
    f.settle();
    EXPECT_EQ(inboxCounts(m), (Counts{0, 1}));
}

TEST(NoTagsMarker, CountsUntaggedActionsAndFollowsTagLinks)
{
    Fixture f;
    VLMContext* tag = f.tag("Tag");
    VLMProjectInfo* p = f.project("P");
    // The far date keeps the project's root action out of both counts, whether or not the marker
    // looks at it.
    p->task()->setDateDue(laterDate);
    VLMTask* a = f.action("a", p->task());
    a->setDateDue(overdueDate);
    VLMTask* b = f.action("b", p->task());
    b->setDateDue(soonDate);
    VLMTask* inboxItem = f.inbox("inbox");
    inboxItem->setDateDue(soonDate);
    f.settle();
    VLMNoTagsMarker* m = VLMNoTagsMarker::noTagsMarkerForEditingContext(&f.context);
    // Due soon are b and the inbox item, overdue is a: untagged actions count wherever they are.
    EXPECT_EQ(noTagsCounts(m), (Counts{2, 1}));
    int heard = 0;
    auto token = m->addObserver(VLMContextTotalNumberOfOverdueTasks, platform::KeyValueObservingOptionNew,
                                [&](const platform::KeyValueChange&) { ++heard; });
    // Tagging makes a link object and leaves the action's dates alone, so the marker must follow
    // links as well as actions. The overdue count falls from 1 to 0, which is the single change
    // heard.
    f.step([&] { VLMTaskToTag::addTagsToTask({tag}, a); });
    EXPECT_EQ(noTagsCounts(m), (Counts{2, 0}));
    EXPECT_EQ(heard, 1);
    f.step([&] { VLMTaskToTag::removeTagsFromTask({tag}, a); });
    EXPECT_EQ(noTagsCounts(m), (Counts{2, 1}));
    f.step([&] { VLMTaskToTag::addTagsToTask({tag}, b); });
    EXPECT_EQ(noTagsCounts(m), (Counts{1, 1}));
    f.step([&] { f.context.deleteObject(tag); }); // its links go with it
    // With its one tag gone, b is untagged again and returns to the due-soon count; undoing the
    // deletion brings back the tag and the link, and b leaves once more.
    EXPECT_EQ(noTagsCounts(m), (Counts{2, 1}));
    f.undo.undo();
    f.settle();
    EXPECT_EQ(noTagsCounts(m), (Counts{1, 1}));
}

TEST(CollationMarker, ReadsLikeADictionaryAndAnnouncesChanges)
{
    VLMCollationMarker group("Work : Phone", "abc");
    EXPECT_EQ(group.valueForKey(VLMNamedObjectHierarchicalName).toString(), "Work : Phone");
    EXPECT_EQ(group.valueForKey(VLMDatedObjectPersistentIdentifier).toString(), "abc");
    EXPECT_EQ(group.cellIdentifier(), "VLMCollationMarker");
    EXPECT_FALSE(group.isNoGroup());
    // An unknown key gives an invalid QVariant instead of an error, as a lookup in a dictionary
    // would.
    EXPECT_FALSE(group.valueForKey("unknown").isValid());
    QStringList heard;
    auto token = group.addObserver(VLMNamedObjectHierarchicalName, platform::KeyValueObservingOptionNew,
                                   [&](const platform::KeyValueChange& c) { heard << c.newValue.toString(); });
    group.setValueForKey(QString("Work : Calls"), VLMNamedObjectHierarchicalName);
    group.setValueForKey(QString("Work : Calls"), VLMNamedObjectHierarchicalName); // unchanged: not announced
    // Two assignments, one announcement: the second set the value already held.
    EXPECT_EQ(heard, QStringList{"Work : Calls"});
    EXPECT_EQ(group.hierarchicalName(), "Work : Calls");

    VLMCollationMarker none("No Folder", VLMCollationMarker::NoGroupIdentifier, true);
    EXPECT_TRUE(none.isNoGroup());
    // The marker for rows without a group names the folder's cell, while an ordinary group names
    // its own.
    EXPECT_EQ(none.cellIdentifier(), "VLMFolder");
}

} // namespace
