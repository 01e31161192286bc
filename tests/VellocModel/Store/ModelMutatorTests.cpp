// The model mutator: each mutation one named undo step with its derived
// values current, the delegate asked to save after it; nothing without a store.
#include "StoreTestSupport.h"

#include "Platform/UndoManager.h"
#include "VellocModel/Store/VLMModelMutator.h"

#include <gtest/gtest.h>

namespace {

struct Saver : VLMModelMutatorDelegate {
    VLMXMLDataStore* store = nullptr;
    int asked = 0;
    bool hadPendingChanges = false;
    void saveTransactionIfNeededForMutator(VLMModelMutator* mutator) override
    {
        ++asked;
        hadPendingChanges = mutator->dataStore()->editingContext()->hasPendingChanges();
        EXPECT_TRUE(store->saveTransaction(nullptr));
    }
};

} // namespace

TEST(ModelMutator, EachMutationIsOneNamedUndoStepAndIsSavedByTheDelegate)
{
    platform::UndoManager undo; // outlives the store, which lets go of it when it goes
    storetest::Package package;
    auto store = package.create();
    undo.setGroupsByEvent(false);
    store->editingContext()->setUndoManager(&undo);
    Saver saver;
    saver.store = store.get();
    const std::unique_ptr<VLMModelMutator> mutator = VLMModelMutator::initWithDataStore(store.get());
    mutator->setDelegate(&saver);

    VLMTask* task = nullptr;
    ASSERT_TRUE(mutator->performMutation(QStringLiteral("Add Action"), [&](VLMEditingContext* context) {
        task = VLMTask::createInboxInEditingContext(context, true);
        task->setName(QStringLiteral("Call"));
        task->complete();
    }));
    EXPECT_EQ(saver.asked, 1);
    EXPECT_FALSE(saver.hadPendingChanges); // derived values were current when it saved
    EXPECT_FALSE(task->isRemaining());
    EXPECT_EQ(undo.undoActionName(), QLatin1String("Add Action"));
    EXPECT_FALSE(store->editingContext()->hasChanges());
    // Saved: a fresh reading of the package holds it.
    {
        const auto reading = package.openReadOnly();
        ASSERT_NE(reading, nullptr);
        auto* read = dynamic_cast<VLMTask*>(
            reading->editingContext()->objectWithPersistentIdentifier(VLMTaskEntityName, task->persistentIdentifier()));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->isCompleted());
    }

    // Inside someone else's step it joins that step, keeping its name.
    undo.beginUndoGrouping();
    undo.setActionName(QStringLiteral("Outer"));
    ASSERT_TRUE(mutator->performMutation(QStringLiteral("Flag"), [&](VLMEditingContext*) { task->setFlagged(true); }));
    undo.endUndoGrouping();
    EXPECT_EQ(saver.asked, 2);
    EXPECT_EQ(undo.undoActionName(), QLatin1String("Outer"));
    undo.undo();
    store->editingContext()->processPendingChanges();
    EXPECT_FALSE(task->isFlagged());
    undo.undo();
    store->editingContext()->processPendingChanges();
    EXPECT_TRUE(task->hasBeenDeletedOrInvalidated());

    bool ran = false;
    VLMModelMutator none(nullptr);
    EXPECT_FALSE(none.performMutation(QStringLiteral("Nothing"), [&](VLMEditingContext*) { ran = true; }));
    EXPECT_FALSE(ran);
}
