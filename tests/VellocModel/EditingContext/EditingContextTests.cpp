// Change tracking, notifications, cascades, lookups and undo of the editing context.
#include "ModelTestSupport.h"

#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Keeps what the latest did-change notification carried: the three sets are overwritten on each
// delivery, while count adds up over the recorder's life. The handler captures this, so a recorder
// must stay at one address for as long as it observes.
struct DidChange {
    TDOObjectSet inserted, updated, deleted;
    int count = 0;
    platform::ObservationToken token;
    explicit DidChange(VLMEditingContext* c)
    {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            TDOEditingContextObjectsDidChangeNotification, c, [this](const platform::Notification& n) {
                ++count;
                inserted = TDOObjectSetFromUserInfo(n.userInfo, TDOInsertedObjectsKey);
                updated = TDOObjectSetFromUserInfo(n.userInfo, TDOUpdatedObjectsKey);
                deleted = TDOObjectSetFromUserInfo(n.userInfo, TDODeletedObjectsKey);
            });
    }
};

TEST(EditingContext, DidChangeCoalescesInsertsUpdatesAndDeletes)
{
    Fixture f;
    DidChange seen(&f.context);
    VLMTask* a = f.inbox("a");
    VLMTask* b = f.inbox("b");
    a->setFlagged(true); // an update of something inserted in the same round is still an insertion
    f.settle();
    // Two insertions and a flag change before settle() must arrive as a single notification, not
    // three.
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.inserted, (TDOObjectSet{a, b}));
    EXPECT_TRUE(seen.updated.isEmpty());

    // The first round already announced a and b, so from here a change to a counts as an update
    // and deleting b as a deletion. Only c both starts and ends inside this round.
    a->setName("a2");
    VLMTask* c = f.inbox("c");
    f.context.deleteObject(c); // inserted and deleted in one round: nothing to tell
    f.context.deleteObject(b);
    f.settle();
    EXPECT_EQ(seen.count, 2);
    EXPECT_TRUE(seen.inserted.isEmpty());
    EXPECT_TRUE(seen.updated.contains(a));
    EXPECT_EQ(seen.deleted, (TDOObjectSet{b}));
    EXPECT_TRUE(a->changedKeys().isEmpty()); // valid only while the notification is delivered
    // With nothing pending the call returns false and posts nothing, which is why count stays at 2
    // below.
    EXPECT_FALSE(f.context.processPendingChanges());
    EXPECT_EQ(seen.count, 2);
}

TEST(EditingContext, UpdatedObjectsTellTheirChangedKeys)
{
    Fixture f;
    VLMTask* a = f.inbox("a");
    f.settle();
    QSet<QString> keys;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextObjectsDidChangeNotification, &f.context, [&](const platform::Notification& n) {
            // The keys are copied inside the handler because changedKeys() is empty again once
            // delivery is over.
            for (TDOObject* o : TDOObjectSetFromUserInfo(n.userInfo, TDOUpdatedObjectsKey))
                if (o == a)
                    keys = o->changedKeys();
        });
    // Ten seconds before the fixture's clock, so this one stored value also changes two derived
    // ones: the effective due date and overdue. Both must be reported with it, while the untouched
    // name must not.
    a->setDateDue(f.clock.now.addSecs(-10));
    f.settle();
    EXPECT_TRUE(keys.contains(VLMTaskDateDue));
    EXPECT_TRUE(keys.contains(VLMTaskEffectiveDateDue));
    EXPECT_TRUE(keys.contains(VLMTaskOverdue));
    EXPECT_FALSE(keys.contains(VLMNamedObjectName));
}

TEST(EditingContext, DeletionCascadesAndIsAnnouncedFirst)
{
    Fixture f;
    // Builds a chain six objects deep: folder, subfolder, project, the project's root task,
    // action, child action. The tag hangs on the deepest action and on one outside the chain, so
    // the cascade has a link to cut and a neighbour to spare.
    VLMFolder* folder = f.folder("F");
    VLMFolder* sub = f.folder("Sub", folder);
    VLMProjectInfo* p = f.project("P", sub);
    VLMTask* a = f.action("a", p->task());
    VLMTask* child = f.action("child", a);
    VLMContext* tag = f.tag("T");
    child->addTags({tag});
    VLMTask* elsewhere = f.inbox("elsewhere");
    elsewhere->addTags({tag});
    f.settle();

    TDOObjectSet announced;
    bool stillLiveWhenAnnounced = false;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextObjectsPreparingToBeDeletedNotification, &f.context, [&](const platform::Notification& n) {
            announced = TDOObjectSetFromUserInfo(n.userInfo, TDODeletedObjectsKey);
            // Has to be sampled during delivery, since child is deleted by the time deleteObject()
            // returns. The flag starts out false, so a notification that never came would fail the
            // test too.
            stillLiveWhenAnnounced = !child->hasBeenDeletedOrInvalidated();
        });
    // No settle() comes before the checks that follow, so both the announcement and the deletion
    // of the whole chain must happen within this call.
    ASSERT_TRUE(f.context.deleteObject(folder));
    EXPECT_TRUE(stillLiveWhenAnnounced);
    for (TDOObject* o : std::initializer_list<TDOObject*>{folder, sub, p, p->task(), a, child})
        EXPECT_TRUE(announced.contains(o)) << o->shortDescription().toStdString();
    EXPECT_TRUE(child->isDeleted());
    EXPECT_FALSE(elsewhere->isDeleted());
    EXPECT_FALSE(tag->isDeleted());
    f.settle();
    // The tag listed child and elsewhere before; losing child through the cascade must leave
    // exactly one entry.
    EXPECT_EQ(tag->orderedTasks(), std::vector<VLMTask*>{elsewhere});

    // Deleting a tag removes its links, never the actions.
    ASSERT_TRUE(f.context.deleteObject(tag));
    EXPECT_FALSE(elsewhere->isDeleted());
    EXPECT_TRUE(elsewhere->orderedTags().empty());
    EXPECT_FALSE(f.context.deleteObject(tag)); // already gone
}

TEST(EditingContext, LookupsByIdentifier)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMContext* tag = f.tag("T");
    EXPECT_EQ(f.context.projectWithPrimaryKey(p->persistentIdentifier()), p);
    // A project and its root task share one identifier, so the entity asked for decides which of
    // the two comes back.
    EXPECT_EQ(f.context.taskWithPrimaryKey(p->persistentIdentifier()), p->task()); // one key names the project
    EXPECT_EQ(f.context.tagWithPrimaryKey(tag->persistentIdentifier()), tag);
    platform::Error error;
    EXPECT_EQ(f.context.lookupObjectWithPersistentIdentifier(QStringLiteral("nope"), VLMTaskEntityName, &error), nullptr);
    EXPECT_TRUE(error.is(TDOErrorDomain, TDOErrorMissingObject));
    EXPECT_TRUE(error.userInfoValue(QStringLiteral("causedByMissingObject")).toBool());
    // Reuses the identifier of a live tag of the same entity. The insertion must return null and
    // replace the missing-object error still held in error from the lookup above.
    EXPECT_EQ(f.context.insertNewObjectForEntityForName(VLMContextEntityName, tag->persistentIdentifier(), &error), nullptr);
    EXPECT_TRUE(error.is(TDOErrorDomain, TDOErrorDuplicateIdentifier));
}

TEST(EditingContext, RefusesValuesThatWouldCorruptTheDatabase)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* a = f.action("a", p->task());
    VLMTask* b = f.action("b", a);
    b->setParent(a);
    // b already sits under a, so accepting this would make each the ancestor of the other. The
    // setter reports nothing here; the refusal shows in a keeping the project's root task as its
    // parent.
    a->setParent(b); // a cycle: refused
    EXPECT_EQ(a->parent(), p->task());
    EXPECT_FALSE(a->setValueForKey(QStringLiteral("not a date"), VLMTaskDateDue));
    // This is a well-formed QDateTime, unlike the string above, so the type check alone would let
    // it through; the refusal rests on its range.
    EXPECT_FALSE(a->setValueForKey(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC), VLMTaskDateDue));
    EXPECT_FALSE(a->setValueForKey(true, VLMTaskEffectiveDateDue)); // derived keys are read-only

    auto* attachment = static_cast<VLMAttachment*>(f.context.insertNewObjectForEntityForName(VLMAttachmentEntityName));
    // Covers the empty name, the two directory names and both kinds of path separator. The typed
    // setter and the key-based one are each tried, so neither can become a way round the other.
    for (const char* bad : {"", ".", "..", "../escape", "a/b", "a\\b"}) {
        // Declared inside the loop so that an error left by one name cannot satisfy the check for
        // the next.
        platform::Error error;
        EXPECT_FALSE(attachment->setName(QString::fromUtf8(bad), &error)) << bad;
        EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorUnsafeFileName)) << bad;
        EXPECT_FALSE(attachment->setValueForKey(QString::fromUtf8(bad), VLMAttachmentName)) << bad;
    }
    // Spaces, parentheses and a dot inside the name are fine; the rule must not grow to reject
    // ordinary file names.
    EXPECT_TRUE(attachment->setName(QStringLiteral("Report (final).pdf")));
    EXPECT_FALSE(attachment->setValueForKey(QStringLiteral("../../x"), VLMAttachmentDataIdentifier));
}

TEST(EditingContext, NilIsDistinctFromNoAndZero)
{
    Fixture f;
    VLMTask* a = f.inbox("a");
    // An invalid QVariant stands for nil. An estimate of 0 is a real value and must read as valid,
    // and only nullopt takes it back to nil.
    EXPECT_FALSE(a->valueForKey(VLMTaskEstimatedMinutes).isValid());
    a->setEstimatedMinutes(0);
    EXPECT_TRUE(a->valueForKey(VLMTaskEstimatedMinutes).isValid());
    EXPECT_EQ(a->estimatedMinutes(), 0);
    a->setEstimatedMinutes(std::nullopt);
    EXPECT_FALSE(a->estimatedMinutes().has_value());
    EXPECT_EQ(a->valueForKey(VLMTaskFlagged), QVariant(false)); // a boolean with a default reads NO, not nil
}

TEST(EditingContext, HasChangesExactlyWhileUnsaved)
{
    Fixture f;
    EXPECT_FALSE(f.context.hasChanges());
    VLMTask* a = f.inbox("a");
    EXPECT_TRUE(f.context.hasChanges());
    // Makes the present state the baseline: hasChanges(), isInserted() and committedValueForKey()
    // are all judged against it from here on.
    f.context.noteChangesSaved();
    EXPECT_FALSE(f.context.hasChanges());
    EXPECT_FALSE(a->isInserted());

    const QDateTime modified = a->dateModified();
    // Without moving the clock, the new modification date could equal the old one and the
    // comparison below would prove nothing.
    f.clock.now = f.clock.now.addSecs(5);
    f.step([&] { a->setName("b"); });
    EXPECT_NE(a->dateModified(), modified);
    EXPECT_TRUE(f.context.hasChanges());
    // The committed value stays at the last saved "a" while the live name is already "b".
    EXPECT_EQ(a->committedValueForKey(VLMNamedObjectName).toString(), QStringLiteral("a"));
    f.undo.undo();
    EXPECT_EQ(a->name(), QStringLiteral("a"));
    EXPECT_EQ(a->dateModified(), modified);
    EXPECT_FALSE(f.context.hasChanges()); // back to the saved state

    f.step([&] { f.context.deleteObject(f.inbox("temp")); });
    EXPECT_FALSE(f.context.hasChanges()); // created and deleted before any save
}

// Snapshot of what a user can see: stored and derived values of the objects.
QVariantMap state(const std::vector<TDOObject*>& objects)
{
    QVariantMap m;
    for (TDOObject* o : objects) {
        // Deleted objects are left out rather than read, so one list of pointers serves for every
        // snapshot and a deletion shows up as a missing entry.
        if (o->hasBeenDeletedOrInvalidated())
            continue;
        QVariantMap values;
        // References are stored as the target's identifier, or an empty string for none, so two
        // snapshots compare by value and not by pointer.
        for (const TDOAttribute& a : o->entity()->attributes())
            values.insert(a.name, a.type == TDOAttributeType::Reference
                                      ? QVariant(o->referenceValue(a.index) ? o->referenceValue(a.index)->persistentIdentifier() : QString())
                                      : o->storedValue(a.index));
        // Derived values are included so that an undo which restores the stored data but leaves
        // these stale is caught. Entities differ in which of the keys they have, hence the check.
        for (const QString& k : {VLMTaskEffectiveDateDue, VLMTaskBlocked, VLMTaskAvailable, VLMTaskRemaining,
                                 VLMTreeObjectChildrenCount, VLMNamedObjectHierarchicalName})
            if (o->hasManagedProperty(k))
                values.insert(k, o->valueForKey(k));
        // The entity name is part of the key because a project and its root task have the same
        // identifier; with that alone, one would overwrite the other.
        m.insert(o->persistentIdentifier() + o->entityName(), values);
    }
    return m;
}

// One edit to be undone and redone. The name also becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct UndoCase {
    const char* name;
    std::function<void(Fixture&, VLMProjectInfo*, VLMTask*, VLMTask*, VLMContext*)> edit;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

class UndoRedo : public ::testing::TestWithParam<UndoCase> {};

TEST_P(UndoRedo, RestoresExactlyTheEarlierStateAndAnnouncesIt)
{
    Fixture f;
    // Sequential, so that completing first changes whether second is available, a derived effect
    // that the snapshots can see.
    VLMProjectInfo* p = f.project("P", f.folder("F"), VLMProjectTypeSequential);
    VLMTask* first = f.action("first", p->task());
    VLMTask* second = f.action("second", p->task());
    VLMContext* tag = f.tag("T");
    first->addTags({tag});
    f.settle();
    // Drops the setup from the undo stack, so a single undo() takes back the edit and nothing
    // else. The save on the next line makes "before" the state in which hasChanges() is false.
    f.undo.removeAllActions();
    f.context.noteChangesSaved();
    std::vector<TDOObject*> objects;
    for (const auto& e : f.context.model()->entities())
        for (TDOObject* o : f.context.registeredObjects(e->name()))
            objects.push_back(o);

    const QVariantMap before = state(objects);
    // The clock moves before the edit, the undo and the redo, so a step that stamped the current
    // time instead of restoring the stored date would break the comparison.
    f.clock.now = f.clock.now.addSecs(60);
    f.step([&] { GetParam().edit(f, p, first, second, tag); });
    // Adds what the edit created, such as "third" in the Insert case. Objects the edit deleted
    // stay in the list, since undo must bring them back.
    for (const auto& e : f.context.model()->entities())
        for (TDOObject* o : f.context.registeredObjects(e->name()))
            if (std::find(objects.begin(), objects.end(), o) == objects.end())
                objects.push_back(o);
    const QVariantMap after = state(objects);
    // An edit that changed nothing visible would let the undo and redo checks pass without testing
    // anything.
    ASSERT_NE(before, after);

    // Created after the edit, so any notification it counts before the check comes from the undo.
    DidChange seen(&f.context);
    f.clock.now = f.clock.now.addSecs(60);
    f.undo.undo();
    f.settle();
    EXPECT_EQ(state(objects), before);
    EXPECT_GE(seen.count, 1);
    EXPECT_FALSE(f.context.hasChanges());

    f.clock.now = f.clock.now.addSecs(60);
    f.undo.redo();
    f.settle();
    EXPECT_EQ(state(objects), after);
    EXPECT_TRUE(f.context.hasChanges());
}

// Each edit runs inside one step() and must alter something that state() records, or the test
// stops at its before and after comparison.
const UndoCase undoCases[] = {
    {"ValueChange", [](Fixture&, VLMProjectInfo*, VLMTask* first, VLMTask*, VLMContext*) { first->setName("renamed"); }},
    {"CompletionFreesTheNextAction", [](Fixture&, VLMProjectInfo*, VLMTask* first, VLMTask*, VLMContext*) { first->complete(); }},
    {"ProjectStatus", [](Fixture&, VLMProjectInfo* p, VLMTask*, VLMTask*, VLMContext*) { p->setStatus(VLMStatusDropped); }},
    {"Insert", [](Fixture& f, VLMProjectInfo* p, VLMTask*, VLMTask*, VLMContext*) { f.action("third", p->task())->setFlagged(true); }},
    {"DeleteWithCascade", [](Fixture& f, VLMProjectInfo* p, VLMTask*, VLMTask*, VLMContext*) { f.context.deleteObject(p->task()); }},
    {"DeleteTag", [](Fixture& f, VLMProjectInfo*, VLMTask*, VLMTask*, VLMContext* tag) { f.context.deleteObject(tag); }},
    {"Move", [](Fixture&, VLMProjectInfo*, VLMTask* first, VLMTask* second, VLMContext*) { second->setParent(first); }},
    {"TagOnHold", [](Fixture&, VLMProjectInfo*, VLMTask*, VLMTask*, VLMContext* tag) { tag->setStatus(VLMStatusInactive); }},
    {"RemoveTag", [](Fixture&, VLMProjectInfo*, VLMTask* first, VLMTask*, VLMContext* tag) { first->removeTags({tag}); }},
};

// The last argument puts the case name into the test name, as in
// Model/UndoRedo.RestoresExactlyTheEarlierStateAndAnnouncesIt/Move.
INSTANTIATE_TEST_SUITE_P(Model, UndoRedo, ::testing::ValuesIn(undoCases),
                         [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

TEST(EditingContext, UndoOfADeletionBringsBackTheSameObjects)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* a = f.action("a", p->task());
    f.settle();
    f.step([&] { f.context.deleteObject(p->task()); });
    EXPECT_TRUE(a->hasBeenDeletedOrInvalidated());
    // The deleted object can still be asked for its identifier, but the context no longer finds it
    // by that.
    EXPECT_EQ(f.context.taskWithPrimaryKey(a->persistentIdentifier()), nullptr);
    f.undo.undo();
    f.settle();
    EXPECT_FALSE(a->hasBeenDeletedOrInvalidated());
    // Compares pointers: undo must revive the very same object, so pointers held from before the
    // deletion work again.
    EXPECT_EQ(f.context.taskWithPrimaryKey(a->persistentIdentifier()), a);
    EXPECT_EQ(p->task()->children(), std::vector<VLMTask*>{a});
    EXPECT_EQ(p->nextTask(), a);
}

} // namespace

namespace {
// Records, as it goes, whether the context's objects could still be read.
struct Witness {
    // Read in the destructor, so the task must still exist when the witness is released.
    VLMTask* task;
    std::vector<QString>* log;
    QString name;
    Witness(VLMTask* t, std::vector<QString>* l, const char* n) : task(t), log(l), name(QString::fromLatin1(n)) {}
    // A copy would write its own line to the log on destruction and spoil the order being checked.
    Witness(const Witness&) = delete;
    ~Witness() { log->push_back(name + ":" + task->name()); }
};
} // namespace

TEST(EditingContext, ExtensionsAreReplacedAndGoBeforeTheObjects)
{
    std::vector<QString> log;
    {
        // Held by pointer so the test picks the moment of teardown. The log is declared outside
        // this block because the witnesses still write to it while the fixture is destroyed.
        auto f = std::make_unique<Fixture>();
        VLMTask* a = f->inbox("a");
        f->context.setExtension("x", std::make_shared<Witness>(a, &log, "first"));
        f->context.setExtension("y", std::make_shared<Witness>(a, &log, "second"));
        EXPECT_EQ(f->context.extensionAs<Witness>("y")->name, "second");
        EXPECT_EQ(f->context.extension("none"), nullptr);
        // Replacing one releases the old object at once.
        f->context.setExtension("x", std::make_shared<Witness>(a, &log, "third"));
        EXPECT_EQ(log, (std::vector<QString>{"first:a"}));
        // Replacing counts as a new setting: x was set, then y, then x again, so "third" under x
        // goes first and "second" under y follows, although x was used before y.
        f.reset();
    }
    // Released in the reverse order of setting, while the action was still there to read.
    EXPECT_EQ(log, (std::vector<QString>{"first:a", "third:a", "second:a"}));
}
