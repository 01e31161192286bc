// What the store counts: completed actions read from a package without
// opening it, the statistics of the default and archive databases, and
// whether an attachment still refers to a stored file.
#include "StoreTestSupport.h"

#include "Platform/UndoManager.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace storetest;

namespace {

// Checks what can be counted or looked up about a package, largely against the files on disk. The
// count of completed actions is a static call that gets only a path, so it works beside an open
// store and does not see that store's unsaved edits. The statistics depend on the delegate: a
// default or archive database keeps its numbers in memory and in a JSON file in the cache
// directory, while another one records nothing. The last test follows an attachment as it is
// detached, restored by undo and closed, asking each time whether its stored file is still
// referenced.
TEST(StoreStatistics, CompletedActionsAreCountedFromTheSavedTransactionsOnly)
{
    Package pkg;
    auto store = pkg.create();
    VLMEditingContext* context = store->editingContext();
    std::vector<VLMTask*> tasks;
    for (int i = 0; i < 5; ++i) {
        tasks.push_back(VLMTask::createInboxInEditingContext(context, true));
        tasks.back()->setName(QStringLiteral("task %1").arg(i));
    }
    ASSERT_TRUE(store->saveTransaction(nullptr));
    EXPECT_EQ(VLMXMLDataStore::countOfCompletedActionsInPackage(pkg.path), 0);

    // Completed in later saves, one completed and then reopened, one completed and deleted.
    for (VLMTask* t : {tasks[0], tasks[1], tasks[2], tasks[3]})
        t->setDateCompleted(pkg.clock.now);
    ASSERT_TRUE(store->saveTransaction(nullptr));
    // A null date makes the task open again.
    tasks[2]->setDateCompleted(QDateTime());
    ASSERT_TRUE(context->deleteObject(tasks[3]));
    ASSERT_TRUE(store->saveTransaction(nullptr));
    // Four were completed; tasks[2] was reopened and tasks[3] deleted, which leaves tasks[0] and
    // tasks[1]. Adding up completions over the transactions without following later changes would
    // give 4.
    EXPECT_EQ(VLMXMLDataStore::countOfCompletedActionsInPackage(pkg.path), 2);

    // Changes not yet saved are not in the package; a compaction keeps the count.
    tasks[4]->setDateCompleted(pkg.clock.now);
    EXPECT_EQ(VLMXMLDataStore::countOfCompletedActionsInPackage(pkg.path), 2);
    // No save comes between the edit of tasks[4] and this call, yet the count below rises from 2
    // to 3: the cleanup writes the pending completion into the single transaction it leaves.
    ASSERT_TRUE(store->performCleanupWithOptions(VLMDataStoreCleanupUserRequested));
    EXPECT_EQ(transactionFiles(pkg.path).size(), 1u);
    EXPECT_EQ(VLMXMLDataStore::countOfCompletedActionsInPackage(pkg.path), 3);
}

TEST(StoreStatistics, ACountThatCannotBeMadeReadsZeroWithTheReason)
{
    Package pkg;
    auto store = pkg.create();
    VLMTask::createInboxInEditingContext(store->editingContext(), true)->setDateCompleted(pkg.clock.now);
    ASSERT_TRUE(store->saveTransaction(nullptr));
    store->documentClosed();
    // Shows the package is countable first, so the zero further down comes from the damage.
    ASSERT_EQ(VLMXMLDataStore::countOfCompletedActionsInPackage(pkg.path), 1);

    platform::Error error;
    // Zero is also a valid count, so only the error tells a failure from a package without
    // completed actions.
    EXPECT_EQ(VLMXMLDataStore::countOfCompletedActionsInPackage(pkg.dir.path() + QStringLiteral("/Missing.vldb"), &error), 0);
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorNotAPackage)) << error.debugDescription().toStdString();

    // The save above guarantees at least one transaction, which last() needs. The file keeps its
    // name and only its contents are replaced, so it is still found as a transaction but cannot be
    // read.
    const QString damaged = VLMPackage::transactionsDirectory(pkg.path) + QLatin1Char('/') + transactionFiles(pkg.path).last();
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<not a transaction");
    f.close();
    // Cleared so that the error from the missing package cannot stand in for this one.
    error = {};
    EXPECT_EQ(VLMXMLDataStore::countOfCompletedActionsInPackage(pkg.path, &error), 0);
    // The full path has to be in the message, since a package can hold many transactions.
    EXPECT_TRUE(error.localizedDescription().contains(damaged)) << error.debugDescription().toStdString();
}

// Answers just the two questions about the kind of database and leaves the others to the base
// class.
struct KindDelegate : VLMDataStoreDelegate {
    bool isDefault = false, isArchive = false;
    bool isDefaultDataStore(const VLMXMLDataStore*) override { return isDefault; }
    bool isArchiveDataStore(const VLMXMLDataStore*) override { return isArchive; }
};

// The same package contents are used in each case, so the kind reported by the delegate is the
// only thing that decides whether counts are recorded.
TEST(StoreStatistics, TheDefaultAndArchiveDatabasesRecordTheirCounts)
{
    struct Case {
        const char* name;
        bool isDefault, isArchive, records;
    };
    for (const Case& k : {Case{"default", true, false, true}, Case{"archive", false, true, true}, Case{"any other", false, false, false}}) {
        SCOPED_TRACE(k.name);
        Package pkg;
        {
            auto made = pkg.create();
            VLMEditingContext* c = made->editingContext();
            // A null folder puts the project at the top level; the folder counted below is the
            // separate one made later.
            VLMProjectInfo* project = VLMProjectInfo::addProjectAtEndOfFolder(nullptr, c);
            project->task()->setName(QStringLiteral("project"));
            VLMTask::createActionInParent(project->task(), c)->setDateCompleted(pkg.clock.now);
            VLMTask::createActionInParent(project->task(), c);
            VLMTask::createInboxInEditingContext(c, true);
            auto* tag = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
            tag->setName(QStringLiteral("tag"));
            auto* folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
            folder->setName(QStringLiteral("folder"));
            ASSERT_TRUE(made->saveTransaction(nullptr));
            made->documentClosed();
        }
        KindDelegate delegate;
        delegate.isDefault = k.isDefault;
        delegate.isArchive = k.isArchive;
        VLMXMLDataStore store(&delegate);
        // Set before the statistics are made, so the recorded date can be compared exactly.
        store.setClock(pkg.clock.function());
        ASSERT_TRUE(store.attachToExistingFileAtAbsoluteURL(pkg.path, true, nullptr, nullptr));
        // The return value tells whether anything was recorded; for a database of another kind,
        // false is the expected answer.
        EXPECT_EQ(store.updateAllStatistics(), k.records);
        const QString file = VLMPackage::cacheDirectory(pkg.path) + QStringLiteral("/statistics.json");
        if (!k.records) {
            EXPECT_TRUE(store.statistics().isEmpty());
            EXPECT_FALSE(QFileInfo::exists(file));
            continue;
        }
        // Four tasks exist, but the action count is 3: the two actions in the project and the
        // inbox item. The project's own task is counted as a project instead.
        const QVariantMap expected{{VLMStatisticsActionCountKey, 3}, {VLMStatisticsCompletedActionCountKey, 1},
                                   {VLMStatisticsInboxCountKey, 1}, {VLMStatisticsProjectCountKey, 1},
                                   {VLMStatisticsFolderCountKey, 1}, {VLMStatisticsTagCountKey, 1},
                                   {VLMStatisticsAttachmentCountKey, 0}};
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QVariantMap onDisk = QJsonDocument::fromJson(saved.readAll()).object().toVariantMap();
        // Goes by the expected keys, so the date, which is stored beside the counts, is checked on
        // its own. Both sides become integers first, because numbers read from JSON may come back
        // as doubles.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            EXPECT_EQ(store.statistics().value(it.key()).toLongLong(), it.value().toLongLong()) << it.key().toStdString();
            EXPECT_EQ(onDisk.value(it.key()).toLongLong(), it.value().toLongLong()) << it.key().toStdString();
        }
        EXPECT_EQ(onDisk.value(VLMStatisticsDateKey).toString(), pkg.clock.now.toString(Qt::ISODateWithMs));
        store.documentClosed();
    }
}

TEST(StoreStatistics, AStoredFileIsReferencedWhileAnAttachmentUsesIt)
{
    Package pkg;
    platform::UndoManager undo; // outlives the store, which refers to it
    auto store = pkg.create();
    undo.setGroupsByEvent(false);
    store->setUndoManager(&undo);
    VLMTask* owner = VLMTask::createInboxInEditingContext(store->editingContext(), true);
    // Switched on before the attachment is made, as the test needs its bytes in a file of their
    // own.
    ASSERT_TRUE(store->enableCapabilitiesNamed({XMLCapabilityExternalAttachments}, nullptr));
    platform::Error error;
    // The creation gets its own group, apart from the later detaching, so that one undo() reverts
    // only the latter.
    undo.beginUndoGrouping();
    VLMAttachment* attachment = VLMAttachment::createAttachment(owner, QStringLiteral("notes.txt"), QByteArrayLiteral("hello"), &error);
    undo.endUndoGrouping();
    ASSERT_TRUE(attachment) << error.debugDescription().toStdString();
    // The file is stored under the data identifier, not under "notes.txt".
    const QString stored = VLMPackage::attachmentsDirectory(pkg.path) + QLatin1Char('/') + attachment->dataIdentifier();
    ASSERT_TRUE(QFileInfo::exists(stored));

    EXPECT_TRUE(store->hasReferencesForExternalDataAtURL(stored));
    EXPECT_TRUE(store->hasReferencesForExternalDataAtURL(QUrl::fromLocalFile(stored).toString())) << "as a file URL";
    // A "/./" in the middle names the same file, so a plain comparison of path strings would not
    // be enough.
    EXPECT_TRUE(store->hasReferencesForExternalDataAtURL(VLMPackage::attachmentsDirectory(pkg.path) + QStringLiteral("/./")
                                                         + attachment->dataIdentifier()));
    // The same name elsewhere is not the stored file; nor is an unrelated file of the storage.
    EXPECT_FALSE(store->hasReferencesForExternalDataAtURL(pkg.dir.path() + QLatin1Char('/') + attachment->dataIdentifier()));
    // No file of this name was made: the answer depends on the attachments in the database, not on
    // what lies in the directory.
    EXPECT_FALSE(store->hasReferencesForExternalDataAtURL(VLMPackage::attachmentsDirectory(pkg.path) + QStringLiteral("/unrelated")));

    // Detached: no longer referenced; undone: referenced again.
    undo.beginUndoGrouping();
    ASSERT_TRUE(attachment->disassociateFromOwnerAndDelete(&error)) << error.debugDescription().toStdString();
    undo.endUndoGrouping();
    store->editingContext()->processPendingChanges();
    EXPECT_FALSE(store->hasReferencesForExternalDataAtURL(stored));
    // Reverts the detaching alone. The attachment is back with the same data identifier, so the
    // path taken earlier is valid again.
    undo.undo();
    EXPECT_TRUE(store->hasReferencesForExternalDataAtURL(stored));
    store->documentClosed();
    EXPECT_FALSE(store->hasReferencesForExternalDataAtURL(stored)) << "a closed store refers to nothing";
}

} // namespace
