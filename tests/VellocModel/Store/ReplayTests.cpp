// Opening without the cache: the transaction files are read on worker threads
// and replayed as they arrive. Whatever the files' order on disk, the result
// is the replay in the graph's order (parents first), equal to what the cache
// holds, and a damaged package fails as a replay of every file read at once
// would: an unreadable file before any fault of the replay.
#include "StoreTestSupport.h"

#include "Platform/UndoManager.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace {

std::string describe(const platform::Error& e) { return e.debugDescription().toStdString(); }

QString transactionPath(const Package& pkg, const QString& fileName)
{
    return VLMPackage::transactionsDirectory(pkg.path) + QLatin1Char('/') + fileName;
}

// A transaction file written by hand (another device, a clock set wrong).
void writeTransaction(const Package& pkg, const VLMTransaction& t)
{
    ASSERT_TRUE(VLMPackage::writeFileAtomically(VLMPackage::transactionsDirectory(pkg.path),
                                                VLMPackage::transactionFileName(t.identifier, t.date, false),
                                                VLMTransactionCoding::encode(t, false), nullptr));
}

VLMTransactionOperation rename(const QString& id, const QString& name)
{
    return {VLMTransactionOperation::Kind::Update, VLMTaskEntityName, id, {{VLMNamedObjectName, name}}};
}

} // namespace

// Several sessions' saves: edits, a deletion and its undo, a cascading
// deletion, moves and tags. Read back from the transactions alone, every
// stored and derived value is what the session had and what the cache holds.
TEST(Replay, ADatabaseReadFromItsTransactionsEqualsTheCachedOne)
{
    Package pkg;
    const QDateTime t0 = pkg.clock.now;
    platform::UndoManager undo;
    undo.setGroupsByEvent(false);
    QVariantMap live, liveDerived;
    QString restoredId, deletedId;
    {
        auto store = pkg.create();
        store->setUndoManager(&undo);
        VLMEditingContext* c = store->editingContext();
        auto save = [&] {
            pkg.clock.now = pkg.clock.now.addSecs(1);
            c->processPendingChanges();
            ASSERT_TRUE(store->saveTransaction(nullptr));
        };
        auto* folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
        folder->setName("Work");
        auto* calls = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
        calls->setName("Calls");
        auto* waiting = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
        waiting->setName("Waiting");
        waiting->setStatus(VLMStatusInactive);
        std::vector<VLMProjectInfo*> projects;
        std::vector<VLMTask*> actions;
        for (int p = 0; p < 3; ++p) {
            VLMProjectInfo* project = VLMProjectInfo::addProjectAtEndOfFolder(folder, c);
            project->task()->setName(QStringLiteral("Project %1").arg(p));
            project->setProjectType(p == 0 ? VLMProjectTypeSequential : VLMProjectTypeParallel);
            projects.push_back(project);
            for (int a = 0; a < 6; ++a) {
                VLMTask* t = VLMTask::createActionInParent(project->task(), c);
                t->setName(QStringLiteral("Action %1.%2").arg(p).arg(a));
                if (a % 2 == 0)
                    t->setDateDue(t0.addSecs(3600 * (a * 10 - 20)));
                if (a % 3 == 0)
                    t->addTags({a == 0 ? waiting : calls});
                actions.push_back(t);
            }
        }
        VLMTask::createInboxInEditingContext(c, true)->setName("Inbox item");
        save();
        // Edits in a later save.
        actions[1]->setName("Renamed");
        actions[2]->complete();
        actions[4]->setDateToStart(t0.addSecs(2 * 3600));
        actions[7]->setFlagged(true);
        save();
        // A deletion of an action with its tag links, saved, then undone and saved again.
        restoredId = actions[6]->persistentIdentifier();
        deletedId = actions[12]->persistentIdentifier();
        undo.beginUndoGrouping();
        ASSERT_TRUE(c->deleteObject(actions[6]));
        undo.endUndoGrouping();
        save();
        undo.undo();
        save();
        // A project deleted with its actions; an action moved into another project and tagged.
        ASSERT_TRUE(c->deleteObject(projects[2]));
        actions[3]->setParent(projects[1]->task());
        actions[3]->addTags({calls});
        ASSERT_TRUE(c->deleteObject(waiting));
        save();
        live = databaseContents(c);
        liveDerived = allDerivedValues(c);
        store->documentClosed(); // writes the cache
    }
    ASSERT_GE(transactionFiles(pkg.path).size(), 6);
    VLMDataStoreAttachStatus status;
    auto cached = pkg.open(true, nullptr, &status);
    ASSERT_TRUE(cached);
    ASSERT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
    platform::Error error;
    auto replayed = pkg.openReadOnly(false, &error);
    ASSERT_TRUE(replayed) << describe(error);
    EXPECT_EQ(databaseContents(replayed->editingContext()), live);
    EXPECT_EQ(databaseContents(replayed->editingContext()), databaseContents(cached->editingContext()));
    EXPECT_EQ(allDerivedValues(replayed->editingContext()), liveDerived);
    EXPECT_EQ(allDerivedValues(replayed->editingContext()), allDerivedValues(cached->editingContext()));
    EXPECT_EQ(replayed->editingContext()->nextTimeBoundary(), cached->editingContext()->nextTimeBoundary());
    // The undone deletion brought back the same action; the deleted project's actions stay gone.
    VLMTask* back = replayed->editingContext()->taskWithPrimaryKey(restoredId);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), QStringLiteral("Action 1.0"));
    EXPECT_FALSE(replayed->editingContext()->taskWithPrimaryKey(deletedId));
    EXPECT_EQ(replayed->lastTransactionIdentifier(), cached->lastTransactionIdentifier());
    EXPECT_EQ(replayed->tailTransactionIdentifiers(), cached->tailTransactionIdentifiers());
}

// Hundreds of projects and inbox items, so the open computes the trees of
// actions on several threads: sequential and parallel projects with groups,
// projects on hold, dropped and in a dropped folder, tags on hold, defer and
// due dates around now, completed and flagged actions. Every derived value is
// what the session's edits kept, each action is computed once, and the next
// time boundary is the session's.
TEST(Replay, ManyTreesComputedAtOnceGiveTheValuesTheEditsKept)
{
    Package pkg;
    const QDateTime t0 = pkg.clock.now;
    QVariantMap liveDerived;
    QDateTime liveBoundary;
    size_t taskCount = 0;
    {
        auto store = pkg.create();
        VLMEditingContext* c = store->editingContext();
        auto* work = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
        work->setName("Work");
        auto* old = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
        old->setName("Old");
        old->setDateHidden(t0.addDays(-2));
        auto* calls = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
        calls->setName("Calls");
        auto* waiting = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
        waiting->setName("Waiting");
        waiting->setStatus(VLMStatusInactive);
        for (int p = 0; p < 700; ++p) {
            if (p % 7 == 6) {
                VLMTask* item = VLMTask::createInboxInEditingContext(c, true);
                item->setName(QStringLiteral("Inbox %1").arg(p));
                item->setDateDue(t0.addSecs(3600 * (p % 50 - 25)));
                continue;
            }
            VLMProjectInfo* project = VLMProjectInfo::addProjectAtEndOfFolder(p % 23 == 0 ? old : work, c);
            project->task()->setName(QStringLiteral("Project %1").arg(p));
            project->setProjectType(p % 2 ? VLMProjectTypeSequential : VLMProjectTypeParallel);
            if (p % 17 == 0)
                project->setStatus(VLMStatusInactive);
            else if (p % 19 == 0)
                project->setStatus(VLMStatusDropped);
            VLMTask* group = VLMTask::createActionInParent(project->task(), c);
            group->setSequential(p % 3 == 0);
            if (p % 5 == 0)
                group->setDateDue(t0.addSecs(3600 * (p % 60 - 10)));
            for (int a = 0; a < 4; ++a) {
                VLMTask* t = VLMTask::createActionInParent(a < 2 ? group : project->task(), c);
                t->setName(QStringLiteral("Action %1.%2").arg(p).arg(a));
                if ((p + a) % 3 == 0)
                    t->setDateDue(t0.addSecs(3600 * ((p + a) % 120 - 40)));
                if ((p + a) % 4 == 0)
                    t->setDateToStart(t0.addSecs(3600 * ((p * a) % 30 - 10)));
                if ((p + a) % 5 == 0)
                    t->addTags({(p + a) % 2 ? waiting : calls});
                if ((p + a) % 6 == 0)
                    t->complete();
                if ((p + a) % 11 == 0)
                    t->setFlagged(true);
            }
        }
        c->processPendingChanges();
        ASSERT_TRUE(store->saveTransaction(nullptr));
        liveDerived = allDerivedValues(c);
        liveBoundary = c->nextTimeBoundary();
        taskCount = c->registeredObjectCount(VLMTaskEntityName);
    }
    platform::Error error;
    auto replayed = pkg.openReadOnly(false, &error);
    ASSERT_TRUE(replayed) << describe(error);
    VLMEditingContext* c = replayed->editingContext();
    EXPECT_EQ(c->lastRecomputedTaskCount(), taskCount);
    EXPECT_TRUE(liveBoundary.isValid());
    EXPECT_EQ(c->nextTimeBoundary(), liveBoundary);
    const QVariantMap derived = allDerivedValues(c);
    ASSERT_EQ(derived.size(), liveDerived.size());
    for (auto it = liveDerived.begin(); it != liveDerived.end(); ++it)
        EXPECT_EQ(derived.value(it.key()), *it) << it.key().toStdString();
}

// Every later file renames the action an earlier one made: however many files
// are read ahead at once, the last rename wins. A file whose name sorts before
// its parent's (saved with a clock set back) still replays after it.
TEST(Replay, TransactionsApplyInTheOrderTheirParentsGive)
{
    Package pkg;
    QString id;
    {
        auto store = pkg.create();
        VLMTask* t = VLMTask::createInboxInEditingContext(store->editingContext(), true);
        id = t->persistentIdentifier();
        for (int i = 0; i < 40; ++i) {
            pkg.clock.now = pkg.clock.now.addSecs(1);
            t->setName(QStringLiteral("name %1").arg(i));
            ASSERT_TRUE(store->saveTransaction(nullptr));
        }
    }
    {
        auto reopened = pkg.openReadOnly(false);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->editingContext()->taskWithPrimaryKey(id)->name(), QStringLiteral("name 39"));
    }
    // Two files from a device whose clock went back between its saves: the
    // child's date (and so its file name) comes before its parent's.
    QStringList tails;
    {
        auto store = pkg.openReadOnly(false);
        tails = store->tailTransactionIdentifiers();
    }
    VLMTransaction parent;
    parent.identifier = QStringLiteral("Pparent0001");
    parent.parents = tails;
    parent.date = pkg.clock.now.addSecs(7200);
    parent.client = QStringLiteral("elsewhere");
    parent.operations.push_back(rename(id, QStringLiteral("from the parent")));
    VLMTransaction child;
    child.identifier = QStringLiteral("Cchild00001");
    child.parents = {parent.identifier};
    child.date = pkg.clock.now.addSecs(3600);
    child.client = parent.client;
    child.operations.push_back(rename(id, QStringLiteral("from the child")));
    writeTransaction(pkg, parent);
    writeTransaction(pkg, child);
    const QStringList files = transactionFiles(pkg.path);
    ASSERT_LT(files.indexOf(VLMPackage::transactionFileName(child.identifier, child.date, false)),
              files.indexOf(VLMPackage::transactionFileName(parent.identifier, parent.date, false)));
    for (bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "writable" : "read-only");
        platform::Error error;
        auto reopened = writable ? pkg.open(false, &error) : pkg.openReadOnly(false, &error);
        ASSERT_TRUE(reopened) << describe(error);
        EXPECT_EQ(reopened->editingContext()->taskWithPrimaryKey(id)->name(), QStringLiteral("from the child"));
        EXPECT_EQ(reopened->lastTransactionIdentifier(), child.identifier);
        EXPECT_EQ(reopened->tailTransactionIdentifiers(), QStringList{child.identifier});
    }
    // The cache the writable open wrote agrees.
    VLMDataStoreAttachStatus status;
    auto cached = pkg.open(true, nullptr, &status);
    ASSERT_TRUE(cached);
    EXPECT_EQ(status, VLMDataStoreAttachStatus::OpenedFromCache);
    EXPECT_EQ(cached->editingContext()->taskWithPrimaryKey(id)->name(), QStringLiteral("from the child"));
}

// The errors of a package with several faults come in the order of a replay
// that reads every file first: an unreadable file wins over a replay fault in
// an earlier one, and the replay fault is reported once every file reads.
TEST(Replay, AnUnreadableFileIsReportedBeforeAReplayFaultOfAnEarlierOne)
{
    Package pkg;
    {
        auto store = pkg.create();
        for (int i = 0; i < 24; ++i) {
            pkg.clock.now = pkg.clock.now.addSecs(1);
            VLMTask::createInboxInEditingContext(store->editingContext(), true)->setName(QString::number(i));
            ASSERT_TRUE(store->saveTransaction(nullptr));
        }
    }
    const QStringList files = transactionFiles(pkg.path);
    // File 5 changes an object no transaction made (rewritten under its own name).
    const QString faulty = transactionPath(pkg, files[5]);
    {
        QByteArray bytes;
        ASSERT_TRUE(VLMPackage::readFile(faulty, qint64(1) << 24, &bytes, nullptr));
        VLMTransaction t;
        ASSERT_TRUE(VLMTransactionCoding::decode(bytes, faulty, &t, nullptr));
        t.operations.push_back(rename(QStringLiteral("nobody00000"), QStringLiteral("x")));
        QFile file(faulty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(VLMTransactionCoding::encode(t, VLMTransactionCoding::isGzip(bytes)));
    }
    {
        platform::Error error;
        EXPECT_EQ(pkg.openReadOnly(false, &error), nullptr);
        EXPECT_EQ(error.code(), VLMErrorInconsistentTransaction) << describe(error);
        EXPECT_EQ(error.userInfoValue(VLMErrorFilePathKey).toString(), faulty);
        EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("“nobody00000”"))) << describe(error);
    }
    // File 15 cannot be read at all: that is the error, though file 5 comes first.
    const QString unreadable = transactionPath(pkg, files[15]);
    {
        QFile file(unreadable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<transaction");
    }
    const QByteArray before = packageFingerprint(pkg.path);
    for (bool writable : {false, true}) {
        platform::Error error;
        EXPECT_EQ(writable ? pkg.open(false, &error) : pkg.openReadOnly(false, &error), nullptr);
        EXPECT_EQ(error.code(), VLMErrorCorruptTransaction) << describe(error);
        EXPECT_EQ(error.userInfoValue(VLMErrorFilePathKey).toString(), unreadable);
    }
    EXPECT_EQ(packageFingerprint(pkg.path), before);
}

// A compaction of many actions is one file large enough to be decoded and
// prepared on several threads: read back from it alone, every stored and
// derived value is what the session had.
TEST(Replay, ALargeCompactedDatabaseReadsBackFromItsOneFile)
{
    Package pkg;
    const QDateTime t0 = pkg.clock.now;
    QVariantMap live, liveDerived;
    {
        auto store = pkg.create();
        VLMEditingContext* c = store->editingContext();
        auto* folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
        folder->setName("Work");
        std::vector<VLMContext*> tags;
        for (int i = 0; i < 5; ++i) {
            tags.push_back(static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName)));
            tags.back()->setName(QStringLiteral("Tag %1").arg(i));
        }
        const QString note = QStringLiteral("What to bring, whom to call, the number of the form and why it matters. ").repeated(12);
        VLMProjectInfo* project = nullptr;
        for (int i = 0; i < 14000; ++i) {
            if (i % 50 == 0) {
                project = VLMProjectInfo::addProjectAtEndOfFolder(folder, c);
                project->task()->setName(QStringLiteral("Project %1").arg(i / 50));
            }
            VLMTask* t = VLMTask::createActionInParent(project->task(), c);
            t->setName(QStringLiteral("Action %1").arg(i));
            t->setNote(note);
            if (i % 3 == 0)
                t->setDateDue(t0.addSecs(3600 * (i % 100 - 30)));
            if (i % 7 == 0)
                t->setFlagged(true);
            t->addTags({tags[size_t(i % 5)]});
            if (i % 500 == 0) {
                c->processPendingChanges();
                ASSERT_TRUE(store->saveTransaction(nullptr));
            }
        }
        c->processPendingChanges();
        platform::Error error;
        ASSERT_TRUE(store->performCleanupWithOptions(VLMDataStoreCleanupUserRequested, &error)) << error.debugDescription().toStdString();
        ASSERT_EQ(transactionFiles(pkg.path).size(), 1);
        ASSERT_GT(QFileInfo(VLMPackage::transactionsDirectory(pkg.path) + QLatin1Char('/') + transactionFiles(pkg.path).front()).size(),
                  qint64(16) << 20);
        live = databaseContents(c);
        liveDerived = allDerivedValues(c);
    }
    QFile::remove(VLMPackage::cacheDirectory(pkg.path) + QStringLiteral("/snapshot.vlcache"));
    VLMDataStoreAttachStatus status;
    platform::Error error;
    auto reopened = pkg.open(true, &error, &status);
    ASSERT_TRUE(reopened) << error.debugDescription().toStdString();
    EXPECT_EQ(status, VLMDataStoreAttachStatus::RebuiltFromTransactions);
    EXPECT_TRUE(databaseContents(reopened->editingContext()) == live);
    EXPECT_TRUE(allDerivedValues(reopened->editingContext()) == liveDerived);
}
