// A transaction of many inserts (a compaction) is applied on several threads:
// it must leave exactly what the replay in order leaves (objects, values, the
// order of every list) and fail where and as that replay fails.
#include "StoreTestSupport.h"

#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Store/VLMTransactionReplay.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace storetest;

namespace {

using Kind = VLMTransactionOperation::Kind;

// Actions, each with a tag link: past the 20,000 operations applied on several threads.
constexpr int actionCount = 12000;
// Must equal the number of tags `compaction` writes. Action i is then operation 5 + i and its tag
// link operation 5 + 12000 + i, positions the damage below relies on.
constexpr size_t firstAction = 5; // after the tags

// Wraps the pair in the reference type. A bare identifier string is a different kind of value,
// which the "not a reference" case uses as a fault.
QVariant reference(const QString& entity, const QString& id)
{
    return QVariant::fromValue(VLMTransactionReference{entity, id});
}

QString action(int i) { return QStringLiteral("a%1").arg(i); }

// Values in attribute order, as saves write them; keys the entity does not have go last.
void sortValues(VLMTransactionOperation& op)
{
    const TDOEntity* entity = VLMModel().entityNamed(op.entityName);
    auto at = [&](const QString& key) {
        const int index = entity ? entity->indexOfAttribute(key) : -1;
        // Without the INT_MAX an unknown key's -1 would sort it to the front. For an unknown
        // entity every key gets INT_MAX, and the stable sort then leaves the values as they were.
        return index < 0 ? INT_MAX : index;
    };
    std::stable_sort(op.values.begin(), op.values.end(), [&](const auto& a, const auto& b) { return at(a.first) < at(b.first); });
}

// Keeps one value per key: an existing key is overwritten where it stands, which needs no sorting,
// and a new key is added and the list sorted again. Damage made through this differs from a saved
// operation only in the value meant to be wrong.
void setValue(VLMTransactionOperation& op, const QString& key, const QVariant& value)
{
    for (auto& [k, v] : op.values)
        if (k == key) {
            v = value;
            return;
        }
    op.values.emplace_back(key, value);
    sortValues(op);
}

// Sorts the values itself, so callers may list them in any order.
VLMTransactionOperation insert(const QString& entity, const QString& id, std::vector<std::pair<QString, QVariant>> values)
{
    VLMTransactionOperation op{Kind::Insert, entity, id, std::move(values)};
    sortValues(op);
    return op;
}

// As a compaction lays it out: each entity's objects together (tags, actions,
// tag links). Actions come in groups of ten under the group's last action,
// which the file lists after them; a few values are nil or their default.
VLMTransaction compaction()
{
    VLMTransaction t;
    t.identifier = QStringLiteral("Tcompact001");
    t.date = modeltest::at("2026-06-15T12:00:00.000");
    t.client = QStringLiteral("test");
    // Tag c1 hangs under c0; the others carry an explicit null parent, unlike the top actions
    // below, which have no parent value at all.
    for (int k = 0; k < 5; ++k)
        t.operations.push_back(insert(VLMContextEntityName, QStringLiteral("c%1").arg(k),
                                      {{VLMNamedObjectName, QStringLiteral("Tag %1").arg(k)},
                                       {VLMTreeObjectParent, k == 1 ? reference(VLMContextEntityName, QStringLiteral("c0")) : QVariant()}}));
    const QString note = QStringLiteral("What to bring, whom to call, and why it matters.");
    for (int i = 0; i < actionCount; ++i) {
        std::vector<std::pair<QString, QVariant>> values{{VLMNamedObjectName, QStringLiteral("Action %1").arg(i)},
                                                         {VLMNamedObjectRank, QVariant::fromValue(qint64(i % 10) * 100)},
                                                         {VLMTaskFlagged, i % 7 == 0}};
        if (i % 3 == 0)
            values.emplace_back(VLMNamedObjectNote, note);
        if (i % 5 == 0)
            values.emplace_back(VLMTaskDateDue, modeltest::at("2026-06-15T12:00:00.000").addSecs(3600 * (i % 100)));
        // Action 23 gets parent 23 / 10 * 10 + 9 = 29, and 29 itself gets none. Nine of ten
        // actions thus refer forward to an object not yet inserted at that point. The top actions,
        // whose numbers end in 9, are free to be tied into loops.
        if (i % 10 != 9)
            values.emplace_back(VLMTreeObjectParent, reference(VLMTaskEntityName, action(i / 10 * 10 + 9)));
        t.operations.push_back(insert(VLMTaskEntityName, action(i), std::move(values)));
    }
    // One link per action, with tags in rotation: l7 joins a7 to c2. Together with the actions and
    // tags this makes 24,005 operations, which is past the 20,000 needed.
    for (int i = 0; i < actionCount; ++i)
        t.operations.push_back(insert(VLMTaskToTagEntityName, QStringLiteral("l%1").arg(i),
                                      {{VLMTaskToTagTask, reference(VLMTaskEntityName, action(i))},
                                       {VLMTaskToTagTag, reference(VLMContextEntityName, QStringLiteral("c%1").arg(i % 5))},
                                       {VLMTaskToTagRankInTask, QVariant::fromValue(qint64(0))}}));
    return t;
}

// Right only for a transaction laid out by `compaction`. The reference dies when `operations`
// grows, so use it before anything is appended.
VLMTransactionOperation& actionOperation(VLMTransaction& t, int i) { return t.operations[firstAction + size_t(i)]; }

struct Applied {
    bool ok = false;
    platform::Error error;
    // Owned here, so the objects outlive the replayer and can be compared after `replay` returns.
    std::unique_ptr<VLMEditingContext> context = std::make_unique<VLMEditingContext>();
};

// `t` after `earlier`, on several threads, or in order: an update without
// values changes nothing, but a transaction that does more than insert is
// replayed in order.
Applied replay(const std::vector<VLMTransaction>& earlier, VLMTransaction t, bool inOrder,
              const QString& fileName = QStringLiteral("compact.vltx"))
{
    Applied a;
    a.context->beginLoading();
    VLMTransactionReplayer replayer(a.context.get());
    // Earlier transactions are set-up: they must succeed, and their errors are not kept. They go
    // through the same replayer and context, so `t` finds their objects in place.
    for (const VLMTransaction& e : earlier)
        EXPECT_TRUE(replayer.apply(e, e.identifier + QStringLiteral(".vltx"), nullptr));
    // Appended at the end to leave every other operation at its index, and on c0, a tag the
    // transaction itself inserts. `t` is a copy, so the caller's transaction still holds inserts
    // alone for the concurrent run.
    if (inOrder)
        t.operations.push_back({Kind::Update, VLMContextEntityName, QStringLiteral("c0"), {}});
    a.ok = replayer.apply(t, fileName, &a.error);
    // Loading is ended only after a success. A context whose replay failed stays in the middle of
    // loading and serves for nothing but its error.
    if (a.ok)
        a.context->endLoading();
    return a;
}

// Entity and identifier in list order, so comparing two results checks order as well as
// membership. Standard strings let a failed assertion print readable names.
std::vector<std::string> identifiers(const std::vector<TDOObject*>& objects)
{
    std::vector<std::string> ids;
    for (const TDOObject* o : objects)
        ids.push_back((o->entityName() + QLatin1Char('/') + o->persistentIdentifier()).toStdString());
    return ids;
}

// The same objects and values, listed in the same order, with the same inverse lists in the same order.
void expectSameDatabase(const VLMEditingContext* a, const VLMEditingContext* b)
{
    // Compared inside EXPECT_TRUE so that a failure prints one line and not the contents of two
    // databases.
    EXPECT_TRUE(databaseContents(a) == databaseContents(b));
    EXPECT_TRUE(allDerivedValues(a) == allDerivedValues(b));
    for (const auto& entity : a->model()->entities()) {
        const std::vector<TDOObject*> x = a->registeredObjects(entity->name());
        const std::vector<TDOObject*> y = b->registeredObjects(entity->name());
        // Fatal, because the loops below pair the objects of `x` and `y` by index and need lists
        // of the same length and order.
        ASSERT_EQ(identifiers(x), identifiers(y)) << qPrintable(entity->name());
        for (size_t i = 0; i < x.size(); ++i)
            for (size_t slot = 0; slot < entity->inverses().size(); ++slot)
                ASSERT_EQ(identifiers(x[i]->inverseObjects(int(slot))), identifiers(y[i]->inverseObjects(int(slot))))
                    << qPrintable(x[i]->persistentIdentifier()) << " slot " << slot;
    }
}

// Three actions far apart in the file whose parents make a loop: the one
// listed last closes it.
void makeLoop(VLMTransaction& t, int first, int second, int third)
{
    // With 1009, 6009 and 11009, a1009 gets parent a11009, a6009 gets a1009 and a11009 gets a6009.
    // Read in order, the chain becomes a ring only at a11009, the action the error must name. Pass
    // the numbers in ascending order, or the last argument is not the one that closes the loop.
    setValue(actionOperation(t, first), VLMTreeObjectParent, reference(VLMTaskEntityName, action(third)));
    setValue(actionOperation(t, second), VLMTreeObjectParent, reference(VLMTaskEntityName, action(first)));
    setValue(actionOperation(t, third), VLMTreeObjectParent, reference(VLMTaskEntityName, action(second)));
}

} // namespace

TEST(LargeTransactionReplay, LeavesWhatTheReplayInOrderLeaves)
{
    // Also with earlier transactions: a tag the links refer to, and an action
    // made and deleted again, whose references are cleared.
    VLMTransaction made;
    made.identifier = QStringLiteral("Tearlier001");
    made.operations = {insert(VLMContextEntityName, QStringLiteral("earlier"), {{VLMNamedObjectName, QStringLiteral("Earlier")}}),
                       insert(VLMTaskEntityName, QStringLiteral("gone"), {{VLMNamedObjectName, QStringLiteral("Gone")}})};
    VLMTransaction deleted;
    deleted.identifier = QStringLiteral("Tearlier002");
    deleted.operations = {{Kind::Delete, VLMTaskEntityName, QStringLiteral("gone"), {}}};
    VLMTransaction later = compaction();
    // Twelve actions, a0 to a11000, are put under the deleted action, and the links with the same
    // numbers point to the earlier tag. All twelve had a parent already, so the value is replaced
    // in place.
    for (int i = 0; i < actionCount; i += 1000) {
        setValue(actionOperation(later, i), VLMTreeObjectParent, reference(VLMTaskEntityName, QStringLiteral("gone")));
        setValue(later.operations[firstAction + actionCount + size_t(i)], VLMTaskToTagTag,
                 reference(VLMContextEntityName, QStringLiteral("earlier")));
    }
    struct Case {
        const char* name;
        std::vector<VLMTransaction> earlier;
        VLMTransaction t;
    };
    // `later` follows both earlier transactions, the one that makes the objects and then the one
    // that deletes one of them; in the other order the delete would have nothing to remove.
    for (const Case& c : {Case{"a compaction", {}, compaction()}, Case{"after earlier transactions", {made, deleted}, later}}) {
        SCOPED_TRACE(c.name);
        const Applied concurrently = replay(c.earlier, c.t, false);
        const Applied inOrder = replay(c.earlier, c.t, true);
        ASSERT_TRUE(concurrently.ok) << qPrintable(concurrently.error.localizedDescription());
        ASSERT_TRUE(inOrder.ok) << qPrintable(inOrder.error.localizedDescription());
        // An exact count: the deleted action must not come back because twelve actions still refer
        // to it.
        ASSERT_EQ(concurrently.context->registeredObjects(VLMTaskEntityName).size(), size_t(actionCount));
        expectSameDatabase(concurrently.context.get(), inOrder.context.get());
    }
}

TEST(LargeTransactionReplay, FailsWhereAndAsTheReplayInOrderFails)
{
    VLMTransaction earlierAction;
    earlierAction.identifier = QStringLiteral("Tearlier001");
    // The compaction inserts a7000 again, so the fault lies between the two transactions and the
    // compaction needs no damage.
    earlierAction.operations = {insert(VLMTaskEntityName, action(7000), {{VLMNamedObjectName, QStringLiteral("Made before")}})};
    struct Case {
        const char* name;
        std::function<void(VLMTransaction&)> damage;
        std::vector<VLMTransaction> earlier = {};
        // Left empty, it skips the check on the name, and the two runs are only compared with each
        // other.
        QString named = {}; // an identifier the error must name
    };
    const std::vector<Case> cases = {
        {"an object of an unknown kind", [](VLMTransaction& t) { actionOperation(t, 6000).entityName = QStringLiteral("Gadget"); }},
        {"two inserts of one object", [](VLMTransaction& t) { actionOperation(t, 9000).identifier = action(3000); }, {}, action(3000)},
        {"an object an earlier transaction made", [](VLMTransaction&) {}, {earlierAction}, action(7000)},
        {"the first of an unknown kind and a second insert",
         [](VLMTransaction& t) {
             // The second insert of a3000 comes first in the file, at 8000, and must be the one
             // reported. Renaming a8000 also leaves its tag link without an object, a still later
             // fault that must not come up.
             actionOperation(t, 9000).entityName = QStringLiteral("Gadget");
             actionOperation(t, 8000).identifier = action(3000);
         },
         {}, action(3000)},
        {"an unknown attribute", [](VLMTransaction& t) { setValue(actionOperation(t, 6000), QStringLiteral("colour"), QStringLiteral("red")); }},
        {"a value of the wrong kind", [](VLMTransaction& t) { setValue(actionOperation(t, 6000), VLMTaskDateDue, QStringLiteral("soon")); }},
        {"not a reference", [](VLMTransaction& t) { setValue(actionOperation(t, 6000), VLMTreeObjectParent, action(1)); }},
        {"a reference to another kind",
         [](VLMTransaction& t) { setValue(actionOperation(t, 6000), VLMTreeObjectParent, reference(VLMContextEntityName, QStringLiteral("c0"))); }},
        {"a reference to no object",
         [](VLMTransaction& t) { setValue(actionOperation(t, 6000), VLMTreeObjectParent, reference(VLMTaskEntityName, QStringLiteral("nowhere"))); },
         {}, QStringLiteral("nowhere")},
        {"the first of two faults",
         [](VLMTransaction& t) {
             // The missing parent at 4000 must win over the bad date at 11000. Since parents may
             // be listed later, a reference can be called missing only with the whole file's
             // inserts in view, yet it has to be reported at its own place.
             setValue(actionOperation(t, 11000), VLMTaskDateDue, QStringLiteral("soon"));
             setValue(actionOperation(t, 4000), VLMTreeObjectParent, reference(VLMTaskEntityName, QStringLiteral("nowhere")));
         },
         {}, QStringLiteral("nowhere")},
        {"a parent loop", [](VLMTransaction& t) { makeLoop(t, 1009, 6009, 11009); }, {}, action(11009)},
        {"a parent loop and actions under it",
         [](VLMTransaction& t) {
             makeLoop(t, 1009, 6009, 11009);
             // Action 19 leads into the loop without being part of it, and it stands before all
             // three members. Following parents up from a19 finds the loop early, but the error
             // must still name a11009.
             setValue(actionOperation(t, 19), VLMTreeObjectParent, reference(VLMTaskEntityName, action(1009)));
         },
         {}, action(11009)},
        {"two loops, the one closed first listed later",
         [](VLMTransaction& t) {
             // The first loop starts earlier, at 109, but closes at 11509; the second closes at
             // 8009. What counts is where a loop closes, so a8009 is named.
             makeLoop(t, 109, 4009, 11509);
             makeLoop(t, 3009, 5009, 8009);
         },
         {}, action(8009)},
        {"an action its own parent", [](VLMTransaction& t) { setValue(actionOperation(t, 5009), VLMTreeObjectParent, reference(VLMTaskEntityName, action(5009))); },
         {}, action(5009)},
        {"a fault before a loop closes",
         [](VLMTransaction& t) {
             makeLoop(t, 1009, 6009, 11009);
             // The bad date at 9000 comes before the loop closes at 11009 and so is the fault to
             // report, although two of the loop's three actions are listed before it.
             setValue(actionOperation(t, 9000), VLMTaskDateDue, QStringLiteral("soon"));
         }},
        {"a loop closed before a fault",
         [](VLMTransaction& t) {
             // The reverse of the case above: the loop is closed at 9009, before the bad date at
             // 11000, and is the one reported.
             makeLoop(t, 1009, 6009, 9009);
             setValue(actionOperation(t, 11000), VLMTaskDateDue, QStringLiteral("soon"));
         },
         {}, action(9009)},
        {"a fault in a tag link after every action",
         [](VLMTransaction& t) {
             // The tags are c0 to c4, so c9 does not exist. The fault is in link l10000, after all
             // 12,000 actions have passed without one.
             setValue(t.operations[firstAction + actionCount + 10000], VLMTaskToTagTag, reference(VLMContextEntityName, QStringLiteral("c9")));
         },
         {}, QStringLiteral("c9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, as the damage changes it in place.
        VLMTransaction t = compaction();
        c.damage(t);
        const Applied concurrently = replay(c.earlier, t, false);
        const Applied inOrder = replay(c.earlier, t, true);
        // The replay in order sets the standard, so it must have failed before the errors are
        // compared.
        ASSERT_FALSE(inOrder.ok);
        ASSERT_FALSE(concurrently.ok);
        EXPECT_EQ(concurrently.error.domain().toStdString(), inOrder.error.domain().toStdString());
        EXPECT_EQ(concurrently.error.code(), inOrder.error.code());
        EXPECT_EQ(concurrently.error.localizedDescription().toStdString(), inOrder.error.localizedDescription().toStdString());
        // Keeps the two runs from agreeing on the wrong fault. The messages were compared above,
        // so looking at one covers both. The quotation marks make it match the whole identifier
        // and not the start of a longer one.
        if (!c.named.isEmpty())
            EXPECT_TRUE(inOrder.error.localizedDescription().contains(QStringLiteral("“%1”").arg(c.named)))
                << qPrintable(inOrder.error.localizedDescription());
    }
}

// Opened from a package, a compaction large enough to be decoded in pieces
// (each prepared for the replay as it is read) fails as its replay in order.
TEST(LargeTransactionReplay, APackageOfOneLargeFileFailsAsTheReplayInOrder)
{
    // 72 characters twenty times are 1,440; over 12,000 actions that is 17,280,000, so the notes
    // alone exceed the 16,777,216 bytes asserted below.
    const QString note = QStringLiteral("What to bring, whom to call, the number of the form and why it matters. ").repeated(20);
    struct Case {
        const char* name;
        std::function<void(VLMTransaction&)> damage;
    };
    const std::vector<Case> cases = {
        {"a parent loop", [](VLMTransaction& t) { makeLoop(t, 1009, 6009, 11009); }},
        {"a reference to no object",
         [](VLMTransaction& t) { setValue(actionOperation(t, 6000), VLMTreeObjectParent, reference(VLMTaskEntityName, QStringLiteral("nowhere"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Package pkg;
        // What `create` returns is let go at once, before the package's files are replaced
        // underneath it.
        pkg.create().reset();
        const QString transactions = VLMPackage::transactionsDirectory(pkg.path);
        // Takes out what the new package was created with, leaving the compaction as its only
        // transaction, just as the replay it is compared with starts from nothing.
        for (const QString& f : transactionFiles(pkg.path))
            ASSERT_TRUE(QFile::remove(transactions + QLatin1Char('/') + f));
        VLMTransaction t = compaction();
        // Every action gets the long note, including those without one and those with the short
        // one. The damage that follows touches only parents, so the two do not interfere.
        for (int i = 0; i < actionCount; ++i)
            setValue(actionOperation(t, i), VLMNamedObjectNote, note);
        c.damage(t);
        const QString fileName = VLMPackage::transactionFileName(t.identifier, t.date, false);
        const QByteArray bytes = VLMTransactionCoding::encode(t, false);
        ASSERT_GT(bytes.size(), qsizetype(16) << 20);
        ASSERT_TRUE(VLMPackage::writeFileAtomically(transactions, fileName, bytes, nullptr));
        platform::Error error;
        ASSERT_FALSE(pkg.open(false, &error));
        // Given the file's full path, because the messages are compared word for word and may name
        // the file they come from.
        const Applied inOrder = replay({}, t, true, transactions + QLatin1Char('/') + fileName);
        ASSERT_FALSE(inOrder.ok);
        EXPECT_EQ(error.code(), inOrder.error.code());
        EXPECT_EQ(error.localizedDescription().toStdString(), inOrder.error.localizedDescription().toStdString());
    }
}
