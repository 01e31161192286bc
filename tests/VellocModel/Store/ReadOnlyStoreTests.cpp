// The read-only store: sees the writer's saves, never writes, and reads a
// consistent state while the writer saves from another thread.
#include "StoreTestSupport.h"

#include "VellocModel/Store/VLMReadOnlyDataStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace storetest;

namespace {

// Runs read-only stores beside a writer on the same package. A reader is used through
// synchronouslyAccessDataStore, which hands the callback a store that includes the saves made
// before the call, until invalidate ends its use. The first two tests go step by step through
// visibility, refused writes and the shared default store. The last two run a reader thread
// against a writer that saves or compacts, count problems in atomics and check them after joining.
TEST(ReadOnlyStore, SeesLaterSavesAndRefusesToWrite)
{
    Package pkg;
    auto writer = pkg.create();
    const QByteArray before = packageFingerprint(pkg.path);
    platform::Error error;
    auto reader = VLMReadOnlyDataStore::open(pkg.path, &error);
    ASSERT_TRUE(reader) << error.debugDescription().toStdString();
    EXPECT_EQ(packageFingerprint(pkg.path), before); // opening wrote nothing

    VLMTask::createInboxInEditingContext(writer->editingContext(), true)->setName("from the writer");
    ASSERT_TRUE(writer->saveTransaction(nullptr));
    ASSERT_TRUE(writer->enableCapabilitiesNamed({XMLCapabilityActiveObjectHiddenDates}, nullptr));
    size_t seen = 0;
    bool capable = false;
    ASSERT_TRUE(reader->synchronouslyAccessDataStore([&](VLMReadOnlyDataStore& s) {
        seen = s.editingContext()->inboxTasks().size();
        capable = s.hasCapabilityNamed(XMLCapabilityActiveObjectHiddenDates);
    }));
    EXPECT_EQ(seen, 1u);
    EXPECT_TRUE(capable);

    VLMXMLDataStore direct;
    direct.setReadOnly(true);
    VLMDataStoreAttachStatus status;
    ASSERT_TRUE(direct.attachToExistingFileAtAbsoluteURL(pkg.path, true, &status, nullptr));
    VLMTask::createInboxInEditingContext(direct.editingContext(), true);
    EXPECT_FALSE(direct.saveTransaction(&error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorReadOnly));

    reader->invalidate();
    EXPECT_FALSE(reader->synchronouslyAccessDataStore([](VLMReadOnlyDataStore&) { ADD_FAILURE() << "ran after invalidate"; }));
}

TEST(ReadOnlyStore, DefaultStoreIsSharedUntilInvalidated)
{
    Package pkg;
    pkg.create();
    // The default path is static state, so the end of the test sets it back to empty for the tests
    // that follow.
    VLMReadOnlyDataStore::setDefaultDatabasePath(pkg.path);
    auto first = VLMReadOnlyDataStore::readOnlyDefaultDataStore();
    ASSERT_TRUE(first);
    // Compares the pointers: the same store is handed out again, not a second one for the same
    // path.
    EXPECT_EQ(VLMReadOnlyDataStore::readOnlyDefaultDataStore(), first);
    first->invalidate();
    auto second = VLMReadOnlyDataStore::readOnlyDefaultDataStore();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // second has not been invalidated, so the failure below shows that a changed path is not
    // answered with the store opened for the old one.
    VLMReadOnlyDataStore::setDefaultDatabasePath(pkg.dir.path() + QStringLiteral("/missing.vldb"));
    platform::Error error;
    EXPECT_FALSE(VLMReadOnlyDataStore::readOnlyDefaultDataStore(&error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorNotAPackage));
    VLMReadOnlyDataStore::setDefaultDatabasePath(QString());
}

TEST(ReadOnlyStore, ReadsConsistentStatesWhileTheWriterSaves)
{
    Package pkg;
    auto writer = pkg.create();
    auto reader = VLMReadOnlyDataStore::open(pkg.path);
    ASSERT_TRUE(reader);
    // The flag and the counters are atomic because both threads use them while the writer is
    // saving.
    std::atomic<bool> done{false};
    std::atomic<int> inconsistent{0}, reads{0};
    std::thread thread([&] {
        size_t last = 0;
        while (!done) {
            reader->synchronouslyAccessDataStore([&](VLMReadOnlyDataStore& s) {
                // Every save adds one action with one tag link: both or neither.
                VLMEditingContext* c = s.editingContext();
                const size_t tasks = c->registeredObjectCount(VLMTaskEntityName);
                // Five actions with four links would be half a save. Fewer actions than in the
                // read before would mean that the reader went back to an older state.
                if (c->registeredObjectCount(VLMTaskToTagEntityName) != tasks || tasks < last)
                    ++inconsistent;
                last = tasks;
                ++reads;
            });
        }
    });
    VLMEditingContext* c = writer->editingContext();
    // Made once, before the loop, and saved along with the first action. It adds to neither of the
    // two counts being compared.
    auto* tag = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
    for (int i = 0; i < 40; ++i) {
        VLMTask* t = VLMTask::createInboxInEditingContext(c, true);
        t->setName(QString::number(i));
        t->addTags({tag});
        ASSERT_TRUE(writer->saveTransaction(nullptr));
    }
    // The writer may finish before the reader has run at all. Waiting for three reads keeps the
    // test from passing without having checked anything.
    while (reads < 3)
        std::this_thread::yield();
    // Must come before the join, as the thread leaves its loop only when it sees the flag.
    done = true;
    thread.join();
    EXPECT_EQ(inconsistent, 0);
    size_t finalCount = 0;
    reader->synchronouslyAccessDataStore([&](VLMReadOnlyDataStore& s) { finalCount = s.editingContext()->inboxTasks().size(); });
    EXPECT_EQ(finalCount, 40u);
}


// Compactions remove the files a reader just listed; many in a row must not
// make a read fail.
TEST(ReadOnlyStore, ReadsWhileTheWriterCompactsAgainAndAgain)
{
    Package pkg;
    auto writer = pkg.create();
    auto reader = VLMReadOnlyDataStore::open(pkg.path);
    ASSERT_TRUE(reader);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0}, reads{0};
    // A plain string is enough: only the reader thread writes it, and the main thread reads it
    // after the join.
    std::string firstFailure;
    std::thread thread([&] {
        while (!done) {
            platform::Error error;
            if (!reader->synchronouslyAccessDataStore([&](VLMReadOnlyDataStore&) { ++reads; }, &error)) {
                // The old value is tested, so only the first failure stores its text and later
                // ones just add to the count.
                if (failures++ == 0)
                    firstFailure = error.debugDescription().toStdString();
            }
        }
    });
    VLMEditingContext* c = writer->editingContext();
    for (int i = 0; i < 40; ++i) {
        for (int k = 0; k < 3; ++k) {
            VLMTask::createInboxInEditingContext(c, true)->setName(QString::number(i));
            ASSERT_TRUE(writer->saveTransaction(nullptr));
        }
        // Each round saves three transactions and then compacts, so files keep disappearing while
        // the other thread is reading.
        ASSERT_TRUE(writer->performCleanupWithOptions(VLMDataStoreCleanupUserRequested, nullptr));
    }
    while (reads < 3)
        std::this_thread::yield();
    done = true;
    thread.join();
    EXPECT_EQ(failures, 0) << firstFailure;
    size_t finalCount = 0;
    // After the join this read has no competing writer, so it must succeed and see the final
    // state.
    ASSERT_TRUE(reader->synchronouslyAccessDataStore([&](VLMReadOnlyDataStore& s) { finalCount = s.editingContext()->inboxTasks().size(); }));
    // 40 rounds of 3 actions: compacting must not lose any of them.
    EXPECT_EQ(finalCount, 120u);
}

} // namespace
