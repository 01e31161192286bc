// An object deleted and another made with its identifier before one save (and
// the reverse): what the save left is what a reopening finds, whether the
// database is rebuilt from its transactions or opened from a cache.
#include "StoreTestSupport.h"

#include "Platform/UndoManager.h"
#include "VellocModel/Store/VLMTransactionReplay.h"
#include "VellocModel/VLMErrors.h"

#include <gtest/gtest.h>

using namespace modeltest;
using namespace storetest;

namespace {

// How the package is read back after the save under test.
enum class Reopen {
    Rebuild,            // no cache: every transaction is replayed
    CacheThenReplay,    // a cache from before the save, the save replayed on top
    CacheAfterTheSave,  // a cache written when the document closed after the save
};

// Labels a failure with the way of reopening. The return after the switch is reached only by a
// value outside the enum.
const char* name(Reopen r)
{
    switch (r) {
    case Reopen::Rebuild: return "rebuild";
    case Reopen::CacheThenReplay: return "cache then replay";
    case Reopen::CacheAfterTheSave: return "cache after the save";
    }
    return "";
}

// Opens the package as it was saved, prepares the cache the way asked, lets
// `edit` change it (one undo step), saves, and answers a fresh reading.
struct Reopener {
    Package package;
    // A member rather than a local of run(), so it outlives the stores there that are given its
    // address.
    platform::UndoManager undo;

    // Goes through three stores in turn: the first saves what `prepare` made, the second applies
    // `edit` and saves again, the third only reads and is returned. `savedContents` must not be
    // null; it is filled from the second store's context after its save, so a caller can compare
    // it with the reopened one. If the second store cannot be opened, the result is null and
    // `savedContents` is left untouched.
    template <typename Prepare, typename Edit>
    std::unique_ptr<VLMXMLDataStore> run(Reopen how, Prepare&& prepare, Edit&& edit, QVariantMap* savedContents)
    {
        undo.setGroupsByEvent(false);
        {
            auto store = package.create();
            prepare(store->editingContext());
            platform::Error error;
            EXPECT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
            if (how == Reopen::CacheThenReplay)
                store->documentClosed(); // the cache covers the state before the edit
        }
        auto store = package.open(true);
        EXPECT_TRUE(store);
        if (!store)
            return nullptr;
        store->setUndoManager(&undo);
        // `edit` runs inside one group, so a deletion and the insertion that replaces it belong to
        // the same undo step.
        undo.beginUndoGrouping();
        edit(store->editingContext());
        undo.endUndoGrouping();
        store->editingContext()->processPendingChanges();
        platform::Error error;
        EXPECT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
        *savedContents = databaseContents(store->editingContext());
        if (how == Reopen::CacheAfterTheSave)
            store->documentClosed();
        store.reset(); // without documentClosed the older cache (or none) stays
        // The manager lives on after the store, so actions recorded against the destroyed store
        // are dropped here.
        undo.removeAllActions();
        // The snapshot is removed and the open below is also told not to use a cache. A missing
        // file is no problem: QFile::remove then just returns false, which is ignored.
        if (how == Reopen::Rebuild)
            QFile::remove(VLMPackage::cacheDirectory(package.path) + QStringLiteral("/snapshot.vlcache"));
        VLMDataStoreAttachStatus status{};
        platform::Error openError;
        auto reopened = package.open(how != Reopen::Rebuild, &openError, &status);
        EXPECT_TRUE(reopened) << openError.debugDescription().toStdString();
        if (reopened) {
            // Proves that the reading took the intended path. If a cache were turned down and the
            // package rebuilt instead, the contents could still be right, and the cache cases
            // would pass without having tested a cache.
            EXPECT_EQ(status == VLMDataStoreAttachStatus::RebuiltFromTransactions, how == Reopen::Rebuild) << name(how);
        }
        return reopened;
    }
};

// The loops below run over this list, so a new Reopen value is not tested until it is added here.
constexpr Reopen allWays[] = {Reopen::Rebuild, Reopen::CacheThenReplay, Reopen::CacheAfterTheSave};

// Finds a task by its persistent identifier, not by the text that name() returns. The cast is
// unchecked and relies on the lookup being limited to the task entity; a null result stays null,
// which the tests use to check for absence.
VLMTask* taskNamed(VLMEditingContext* c, const QString& identifier)
{
    return static_cast<VLMTask*>(c->objectWithPersistentIdentifier(VLMTaskEntityName, identifier));
}

} // namespace

// The old object has a flag, a note and a child that the new one is never given, so anything
// carried over from old to new in the save or the replay shows up as a wrong value.
TEST(StoreReplacedObject, ADeletedObjectReplacedUnderItsIdentifierIsWhatReopeningFinds)
{
    for (Reopen how : allWays) {
        SCOPED_TRACE(name(how));
        Reopener r;
        QVariantMap saved;
        auto reopened = r.run(
            how,
            [](VLMEditingContext* c) {
                auto* old = static_cast<VLMTask*>(c->insertNewObjectForEntityForName(VLMTaskEntityName, QStringLiteral("same-id")));
                old->setName(QStringLiteral("old"));
                old->setFlagged(true);
                old->setNote(QStringLiteral("old note"));
                // If this child were attached to the replacement, the task would have two children
                // after reopening instead of one.
                VLMTask::createActionInParent(old, c)->setName(QStringLiteral("old child"));
            },
            [](VLMEditingContext* c) {
                // A failing ASSERT leaves only this lambda: run() still saves and reopens, and the
                // checks after it then report on whatever was left.
                ASSERT_TRUE(c->deleteObject(taskNamed(c, QStringLiteral("same-id"))));
                // The same identifier again while the deletion is still unsaved: the save has to
                // describe both, and the order decides which object survives a replay.
                auto* fresh = static_cast<VLMTask*>(c->insertNewObjectForEntityForName(VLMTaskEntityName, QStringLiteral("same-id")));
                ASSERT_TRUE(fresh);
                fresh->setName(QStringLiteral("new"));
                fresh->setInInbox(true);
                VLMTask::createActionInParent(fresh, c)->setName(QStringLiteral("new child"));
            },
            &saved);
        ASSERT_TRUE(reopened);
        VLMEditingContext* c = reopened->editingContext();
        VLMTask* task = taskNamed(c, QStringLiteral("same-id"));
        ASSERT_TRUE(task) << "the object made last is gone";
        EXPECT_EQ(task->name(), QStringLiteral("new"));
        EXPECT_FALSE(task->isFlagged()) << "a value of the deleted object came back";
        EXPECT_TRUE(task->note().isEmpty());
        ASSERT_EQ(task->children().size(), 1u);
        EXPECT_EQ(task->children().front()->name(), QStringLiteral("new child"));
        // The checks above name the likely mistakes; this one compares the whole database with
        // what the editing store held after its save.
        EXPECT_EQ(databaseContents(c), saved);
    }
}

// Undo of a saved replacement deletes the new object and brings the old one
// back: again one identifier deleted and inserted in one save.
TEST(StoreReplacedObject, UndoingASavedReplacementBringsTheOldObjectBack)
{
    Package package;
    // Declared outside the blocks so that it outlives the store it is set on.
    platform::UndoManager undo;
    undo.setGroupsByEvent(false);
    {
        auto store = package.create();
        auto* old = static_cast<VLMTask*>(store->editingContext()->insertNewObjectForEntityForName(VLMTaskEntityName, QStringLiteral("same-id")));
        old->setName(QStringLiteral("old"));
        platform::Error error;
        ASSERT_TRUE(store->saveTransaction(&error));
        store->documentClosed(); // a cache of this state; the saves below are replayed on top of it
    }
    {
        auto store = package.open(true);
        ASSERT_TRUE(store);
        store->setUndoManager(&undo);
        VLMEditingContext* c = store->editingContext();
        undo.beginUndoGrouping();
        ASSERT_TRUE(c->deleteObject(taskNamed(c, QStringLiteral("same-id"))));
        // setValueForKey takes the value first and the key second.
        c->insertNewObjectForEntityForName(VLMTaskEntityName, QStringLiteral("same-id"))->setValueForKey(QStringLiteral("new"), VLMNamedObjectName);
        undo.endUndoGrouping();
        platform::Error error;
        ASSERT_TRUE(store->saveTransaction(&error));
        // The replacement is already on disk at this point, so the undo cannot just cancel unsaved
        // changes; the next save has to write the reversal as a change of its own.
        undo.undo();
        ASSERT_TRUE(taskNamed(c, QStringLiteral("same-id")));
        EXPECT_EQ(taskNamed(c, QStringLiteral("same-id"))->name(), QStringLiteral("old"));
        ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
        // Emptied while the store still exists, since the manager outlasts it.
        undo.removeAllActions();
    }
    // Both passes must reach the same state from different starting points: the first from the
    // cache with the task named "old", then through the replacement and its undoing, the second
    // from the transactions alone.
    for (bool usingCache : {true, false}) {
        SCOPED_TRACE(usingCache ? "cache then replay" : "rebuild");
        auto store = package.open(usingCache);
        ASSERT_TRUE(store);
        VLMTask* task = taskNamed(store->editingContext(), QStringLiteral("same-id"));
        ASSERT_TRUE(task);
        EXPECT_EQ(task->name(), QStringLiteral("old"));
        // One task in all: the new object has not stayed registered beside the old one.
        EXPECT_EQ(store->editingContext()->registeredObjectCount(VLMTaskEntityName), 1u);
    }
}

TEST(StoreReplacedObject, AnObjectMadeAndDeletedBeforeOneSaveLeavesNothing)
{
    Package package;
    {
        auto store = package.create();
        VLMEditingContext* c = store->editingContext();
        // Gives the package a state to compare with, and is one of the two tasks expected at the
        // end.
        c->insertNewObjectForEntityForName(VLMTaskEntityName, QStringLiteral("kept"))->setValueForKey(QStringLiteral("kept"), VLMNamedObjectName);
        platform::Error error;
        ASSERT_TRUE(store->saveTransaction(&error));
        const QStringList before = transactionFiles(package.path);

        TDOObject* brief = c->insertNewObjectForEntityForName(VLMTaskEntityName, QStringLiteral("brief"));
        // The child makes the deletion cover a small tree. If it outlived its parent, the save
        // below would have something to write and the final count would be 3 instead of 2.
        VLMTask::createActionInParent(static_cast<VLMTask*>(brief), c);
        ASSERT_TRUE(c->deleteObject(brief));
        c->processPendingChanges();
        ASSERT_TRUE(store->saveTransaction(&error));
        // Comparing the file names shows that the save succeeded without adding a transaction,
        // which its return value alone cannot tell.
        EXPECT_EQ(transactionFiles(package.path), before) << "a save with nothing left to save wrote a transaction";

        // Made, deleted and made again: the last one is saved.
        c->deleteObject(c->insertNewObjectForEntityForName(VLMTaskEntityName, QStringLiteral("again")));
        // Had the earlier deletion under this identifier cancelled the second insertion as well,
        // "again" would be missing after reopening.
        c->insertNewObjectForEntityForName(VLMTaskEntityName, QStringLiteral("again"))->setValueForKey(QStringLiteral("second"), VLMNamedObjectName);
        ASSERT_TRUE(store->saveTransaction(&error));
    }
    // The rebuild goes first. Each pass closes its store at the end, and closing is what writes a
    // cache, so the second pass can start from one that covers the final state.
    for (bool usingCache : {false, true}) {
        auto store = package.open(usingCache);
        ASSERT_TRUE(store);
        VLMEditingContext* c = store->editingContext();
        EXPECT_FALSE(taskNamed(c, QStringLiteral("brief")));
        // "kept" and "again" make two; "brief", its child and the first "again" must not be
        // counted.
        EXPECT_EQ(c->registeredObjectCount(VLMTaskEntityName), 2u);
        ASSERT_TRUE(taskNamed(c, QStringLiteral("again")));
        EXPECT_EQ(taskNamed(c, QStringLiteral("again"))->name(), QStringLiteral("second"));
        store->documentClosed();
    }
}

// A project turned into an action and back before one save: the project is
// there after reopening, in its folder, with its action.
TEST(StoreReplacedObject, AProjectConvertedToAnActionAndBackSurvivesReopening)
{
    for (Reopen how : allWays) {
        SCOPED_TRACE(name(how));
        Reopener r;
        QVariantMap saved;
        // Set by the first lambda and read by the second, which works because run() calls
        // `prepare` before `edit`. An identifier is carried over rather than a pointer, since the
        // store that owned the object is gone by then.
        QString taskIdentifier;
        auto reopened = r.run(
            how,
            [&](VLMEditingContext* c) {
                auto* folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName, QStringLiteral("folder")));
                folder->setName(QStringLiteral("Work"));
                VLMProjectInfo* p = VLMProjectInfo::addProjectAtEndOfFolder(folder, c);
                p->task()->setName(QStringLiteral("Plan"));
                VLMTask::createActionInParent(p->task(), c)->setName(QStringLiteral("step"));
                taskIdentifier = p->task()->persistentIdentifier();
            },
            [&](VLMEditingContext* c) {
                // The project is looked up by the identifier of its task, so the project made
                // again from the same task further down is found under the same key as the one
                // removed.
                VLMProjectInfo* p = c->projectWithPrimaryKey(taskIdentifier);
                ASSERT_TRUE(p);
                VLMTask* action = p->convertToAction();
                ASSERT_TRUE(action);
                // Processes the first conversion before the second begins, so that the two are not
                // handled as a single batch of pending changes.
                c->processPendingChanges();
                auto* folder = static_cast<VLMFolder*>(c->objectWithPersistentIdentifier(VLMFolderEntityName, QStringLiteral("folder")));
                ASSERT_TRUE(action->becomeProjectInFolder(folder, 0, {}));
            },
            &saved);
        ASSERT_TRUE(reopened);
        VLMEditingContext* c = reopened->editingContext();
        VLMTask* task = taskNamed(c, taskIdentifier);
        ASSERT_TRUE(task);
        ASSERT_TRUE(task->projectInfo()) << "the project is gone";
        EXPECT_EQ(task->name(), QStringLiteral("Plan"));
        ASSERT_TRUE(task->projectInfo()->folder());
        EXPECT_EQ(task->projectInfo()->folder()->persistentIdentifier(), QStringLiteral("folder"));
        EXPECT_EQ(task->children().size(), 1u);
        // A second count beside the lookup: the old project info must not remain next to the one
        // made again.
        EXPECT_EQ(c->registeredObjectCount(VLMProjectInfoEntityName), 1u);
        EXPECT_EQ(databaseContents(c), saved);
    }
}

// The replayer on its own: the operations on one identifier take effect in
// the order listed, whatever kinds the others are.
TEST(StoreReplacedObject, ReplayAppliesTheOperationsOnOneIdentifierInTheirOrder)
{
    using Kind = VLMTransactionOperation::Kind;
    // Builds an operation on a task. The values default to none, which is what a Delete needs.
    auto op = [](Kind kind, const QString& id, std::vector<std::pair<QString, QVariant>> values = {}) {
        VLMTransactionOperation o;
        o.kind = kind;
        o.entityName = VLMTaskEntityName;
        o.identifier = id;
        o.values = std::move(values);
        return o;
    };
    auto named = [](const char* text) { return std::vector<std::pair<QString, QVariant>>{{VLMNamedObjectName, QString::fromUtf8(text)}}; };
    // A parent is given as entity name and identifier rather than as a pointer, so an operation
    // can name "x" whichever object holds that identifier at the time.
    auto parentIs = [](const char* id) {
        return std::vector<std::pair<QString, QVariant>>{
            {VLMTreeObjectParent, QVariant::fromValue(VLMTransactionReference{VLMTaskEntityName, QString::fromUtf8(id)})}};
    };
    // Each case starts from the same base, "x" named "old" with "child" under it, and lists the
    // operations of one further transaction. Where `succeeds` is false the last two fields are not
    // checked, because the loop moves on after looking at the error.
    struct Case {
        const char* what;
        std::vector<VLMTransactionOperation> operations;
        bool succeeds;
        const char* nameOfX;    // nullptr: X does not exist afterwards
        bool childKeepsParent;  // whether "child" (saved under X) still has a parent
    };
    // Traced for the first case: deleting "x" leaves "child" in place but without a parent, and
    // inserting "x" again makes an object named "new" that does not take the child back, hence
    // `false` at the end. The second case adds an update that names "x" as the parent, so "child"
    // ends up under the new object.
    const Case cases[] = {
        {"delete then insert (how saves write it)",
         {op(Kind::Delete, "x"), op(Kind::Insert, "x", named("new"))}, true, "new", false},
        {"delete, insert, then a reference to the new object",
         {op(Kind::Delete, "x"), op(Kind::Insert, "x", named("new")), op(Kind::Update, "child", parentIs("x"))}, true, "new", true},
        {"a reference listed before the replacement still finds the new object",
         {op(Kind::Update, "child", parentIs("x")), op(Kind::Delete, "x"), op(Kind::Insert, "x", named("new"))}, true, "new", true},
        {"an edit listed before the deletion does not reach the new object",
         {op(Kind::Update, "x", named("edited")), op(Kind::Delete, "x"), op(Kind::Insert, "x", named("new"))}, true, "new", false},
        {"deleted, made and deleted again",
         {op(Kind::Delete, "x"), op(Kind::Insert, "x", named("new")), op(Kind::Delete, "x")}, true, nullptr, false},
        {"insert of an object that exists, then its deletion",
         {op(Kind::Insert, "x", named("new")), op(Kind::Delete, "x")}, false, "old", true},
        {"made and deleted within the transaction, referred to meanwhile",
         {op(Kind::Insert, "y", named("brief")), op(Kind::Update, "child", parentIs("y")), op(Kind::Delete, "y")}, true, "old", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A context and replayer of its own for each case, so that a transaction that failed
        // halfway cannot affect the next case.
        VLMEditingContext context;
        context.beginLoading();
        VLMTransactionReplayer replayer(&context);
        VLMTransaction base;
        base.identifier = QStringLiteral("base");
        base.operations = {op(Kind::Insert, "x", named("old")), op(Kind::Insert, "child", parentIs("x"))};
        platform::Error error;
        // The file name is only a label here, as the test writes no such file. The replayer puts
        // it in its error text, which the failing case looks for.
        ASSERT_TRUE(replayer.apply(base, QStringLiteral("base.vltx"), &error));
        VLMTransaction t;
        t.identifier = QStringLiteral("next");
        t.operations = test.operations;
        const bool ok = replayer.apply(t, QStringLiteral("next.vltx"), &error);
        EXPECT_EQ(ok, test.succeeds) << error.debugDescription().toStdString();
        if (!ok) {
            EXPECT_EQ(error.domain(), VLMErrorDomain);
            EXPECT_EQ(error.code(), VLMErrorInconsistentTransaction);
            EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("next.vltx")));
            continue; // a failed load is discarded
        }
        // Both transactions belong to one loading, and objects are looked up only once it has
        // ended.
        context.endLoading();
        VLMTask* x = taskNamed(&context, QStringLiteral("x"));
        if (test.nameOfX) {
            ASSERT_TRUE(x);
            EXPECT_EQ(x->name(), QString::fromUtf8(test.nameOfX));
        } else {
            EXPECT_FALSE(x);
        }
        // Matters for the last case, the only one that inserts "y"; there the deletion must also
        // clear the parent that "child" was given meanwhile.
        EXPECT_FALSE(taskNamed(&context, QStringLiteral("y")));
        VLMTask* child = taskNamed(&context, QStringLiteral("child"));
        ASSERT_TRUE(child);
        EXPECT_EQ(child->parent() != nullptr, test.childKeepsParent);
        if (child->parent()) {
            // Compared as pointers: the parent must be the object now registered as "x", not the
            // replaced one that had the same identifier.
            EXPECT_EQ(child->parent(), x);
        }
    }
}
