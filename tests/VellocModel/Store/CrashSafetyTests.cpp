// Crash safety: a child process saves in a loop and is killed at random
// moments; every save it reported finished must be there on reopening, and the
// package must open with nothing torn. Then a child is killed at each step a
// save, a compaction and a cache write take on disk, and the package is
// reopened (and compacted again) after every one.
#include "StoreTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <unistd.h>

using namespace storetest;

namespace {

const char* childEnvironment = "VELLOC_CRASH_CHILD_PACKAGE";

// Runs only inside the child process started below (disabled, so never on its own).
TEST(CrashSafetyChild, DISABLED_SavesInALoopUntilKilled)
{
    const QByteArray package = qgetenv(childEnvironment);
    if (package.isEmpty())
        GTEST_SKIP() << "runs as the child of CrashSafety.KilledWhileSavingLosesNothing";
    VLMXMLDataStore store;
    VLMDataStoreAttachStatus status;
    platform::Error error;
    ASSERT_TRUE(store.attachToExistingFileAtAbsoluteURL(QString::fromLocal8Bit(package), true, &status, &error))
        << error.debugDescription().toStdString();
    VLMEditingContext* c = store.editingContext();
    c->setAutomaticallyProcessesPendingChanges(false);
    for (int i = 0; i < 100000; ++i) {
        VLMTask* t = VLMTask::createInboxInEditingContext(c, true);
        t->setName(QStringLiteral("saved %1").arg(i));
        t->setNote(QString(16 * 1024, QLatin1Char('a' + i % 26)));
        store.setCompressesTransactions(i % 2);
        ASSERT_TRUE(store.saveTransaction(&error)) << error.debugDescription().toStdString();
        // Reported only once the save returned: the parent holds us to it.
        const QByteArray line = store.lastTransactionIdentifier().toLatin1() + '\n';
        ASSERT_EQ(::write(STDOUT_FILENO, line.constData(), size_t(line.size())), line.size());
    }
}

TEST(CrashSafety, KilledWhileSavingLosesNothing)
{
    Package pkg;
    pkg.create();
    QStringList reported;
    for (int round = 0; round < 4; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childEnvironment), pkg.path);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CrashSafetyChild.DISABLED_SavesInALoopUntilKilled"), QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForStarted(5000));
        // Let it save a few times, then kill it at a random moment.
        ASSERT_TRUE(child.waitForReadyRead(10000)) << child.readAllStandardError().toStdString();
        QThread::msleep(QRandomGenerator::global()->bounded(20, 120));
        child.kill();
        child.waitForFinished(5000);
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray& l : lines)
            if (l.size() == 11)
                reported << QString::fromLatin1(l);

        platform::Error error;
        auto store = pkg.open(false, &error);
        ASSERT_TRUE(store) << "round " << round << ": " << error.debugDescription().toStdString();
        std::vector<VLMPackage::TransactionFile> files;
        ASSERT_TRUE(VLMPackage::listTransactionFiles(pkg.path, &files, nullptr));
        QSet<QString> present;
        for (const auto& f : files)
            present.insert(f.identifier);
        for (const QString& id : reported)
            EXPECT_TRUE(present.contains(id)) << "round " << round << ": lost " << id.toStdString();
        // One action per save: the state is exactly the saved transactions.
        EXPECT_EQ(store->editingContext()->inboxTasks().size(), files.size() - 1);
        for (VLMTask* t : store->editingContext()->inboxTasks())
            EXPECT_EQ(t->note().size(), 16 * 1024);
    }
    EXPECT_GE(reported.size(), 4); // each round waited for at least one save
}


// ---- killed at each step ----

const char* stepPackageEnvironment = "VELLOC_STEP_CHILD_PACKAGE";
const char* stepScenarioEnvironment = "VELLOC_STEP_CHILD_SCENARIO";
const char* stepKillAtEnvironment = "VELLOC_STEP_CHILD_KILL_AT";

int killAtStep = 0;
std::atomic<int> stepsTaken{0};
void countStep(const char*, const QString&)
{
    if (++stepsTaken == killAtStep)
        ::kill(::getpid(), SIGKILL);
}

// Runs only inside the child processes started below.
TEST(CrashSafetyChild, DISABLED_RunsOneScenarioKilledAtAStep)
{
    const QString package = QString::fromLocal8Bit(qgetenv(stepPackageEnvironment));
    if (package.isEmpty())
        GTEST_SKIP() << "runs as the child of CrashSafety.KilledAtEachStep";
    const QByteArray scenario = qgetenv(stepScenarioEnvironment);
    killAtStep = qEnvironmentVariableIntValue(stepKillAtEnvironment);
    VLMXMLDataStore store;
    VLMDataStoreAttachStatus status;
    platform::Error error;
    if (scenario == "cache") // opening without a cache rebuilds and writes it
        VLMPackage::setStepObserver(countStep);
    ASSERT_TRUE(store.attachToExistingFileAtAbsoluteURL(package, true, &status, &error)) << error.debugDescription().toStdString();
    store.editingContext()->setAutomaticallyProcessesPendingChanges(false);
    VLMPackage::setStepObserver(countStep);
    if (scenario == "save") {
        VLMTask::createInboxInEditingContext(store.editingContext(), true)->setName(QStringLiteral("added"));
        ASSERT_TRUE(store.saveTransaction(&error)) << error.debugDescription().toStdString();
    } else if (scenario == "compact") {
        ASSERT_TRUE(store.performCleanupWithOptions(VLMDataStoreCleanupUserRequested, &error)) << error.debugDescription().toStdString();
    }
    VLMPackage::setStepObserver(nullptr);
    const QByteArray line = "finished " + QByteArray::number(stepsTaken.load()) + '\n';
    ASSERT_EQ(::write(STDOUT_FILENO, line.constData(), size_t(line.size())), line.size());
}

bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDir source(from);
    for (const QFileInfo& info : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + info.fileName();
        if (info.isDir() ? !copyTree(info.filePath(), target) : !QFile::copy(info.filePath(), target))
            return false;
    }
    return true;
}

QStringList temporaryFiles(const QString& package)
{
    QStringList found;
    QDirIterator it(package, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (it.next().section(QLatin1Char('/'), -1).startsWith(VLMPackage::temporaryPrefix))
            found << it.filePath();
    return found;
}

QStringList taskNames(const VLMXMLDataStore& store)
{
    QStringList names;
    for (TDOObject* o : store.editingContext()->registeredObjects(VLMTaskEntityName))
        names << static_cast<VLMTask*>(o)->name();
    names.sort();
    return names;
}

TEST(CrashSafety, KilledAtEachStepOfASaveACompactionAndACacheWrite)
{
    // A database of a few saves, closed (so its cache is current).
    QTemporaryDir root;
    const QString templatePath = root.path() + QStringLiteral("/template.vldb");
    QStringList before;
    QVariantMap contentsBefore;
    {
        Package pkg;
        auto store = pkg.create();
        platform::Error error;
        for (int i = 0; i < 5; ++i) {
            VLMTask::createInboxInEditingContext(store->editingContext(), true)->setName(QStringLiteral("saved %1").arg(i));
            ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
        }
        before = taskNames(*store);
        contentsBefore = databaseContents(store->editingContext());
        store->documentClosed();
        store.reset();
        ASSERT_TRUE(copyTree(pkg.path, templatePath));
    }
    QStringList after = before;
    after << QStringLiteral("added");
    after.sort();

    for (const char* scenario : {"save", "compact", "cache"}) {
        int finishedAfter = -1;
        for (int killAt = 1; finishedAfter < 0 && killAt < 200; ++killAt) {
            SCOPED_TRACE(std::string(scenario) + ", killed at step " + std::to_string(killAt));
            const QString path = root.path() + QStringLiteral("/%1-%2.vldb").arg(QLatin1String(scenario)).arg(killAt);
            ASSERT_TRUE(copyTree(templatePath, path));
            if (QByteArrayView(scenario) == "cache") {
                ASSERT_TRUE(QDir(VLMPackage::cacheDirectory(path)).removeRecursively());
            }
            const int transactionsBefore = int(transactionFiles(path).size());

            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(stepPackageEnvironment), path);
            env.insert(QString::fromLatin1(stepScenarioEnvironment), QString::fromLatin1(scenario));
            env.insert(QString::fromLatin1(stepKillAtEnvironment), QString::number(killAt));
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=CrashSafetyChild.DISABLED_RunsOneScenarioKilledAtAStep"),
                         QStringLiteral("--gtest_also_run_disabled_tests")});
            ASSERT_TRUE(child.waitForFinished(30000));
            const QByteArray output = child.readAllStandardOutput();
            if (child.exitStatus() == QProcess::NormalExit) {
                ASSERT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();
                ASSERT_TRUE(output.contains("finished ")) << output.toStdString();
                finishedAfter = killAt - 1;
            }

            // A reader sees the old state or the new one, with the cache or without.
            const QStringList& saved = QByteArrayView(scenario) == "save" ? after : before;
            for (bool usingCache : {true, false}) {
                VLMXMLDataStore reader;
                reader.setReadOnly(true);
                VLMDataStoreAttachStatus status;
                platform::Error error;
                ASSERT_TRUE(reader.attachToExistingFileAtAbsoluteURL(path, usingCache, &status, &error))
                    << error.debugDescription().toStdString();
                const QStringList names = taskNames(reader);
                EXPECT_TRUE(names == before || names == saved) << names.join(QLatin1Char(',')).toStdString();
                if (QByteArrayView(scenario) != "save") {
                    EXPECT_EQ(databaseContents(reader.editingContext()), contentsBefore);
                }
            }
            // The writer's next open clears what the crash left: temporary files
            // and the files a compaction replaced.
            VLMXMLDataStore writer;
            VLMDataStoreAttachStatus status;
            platform::Error error;
            ASSERT_TRUE(writer.attachToExistingFileAtAbsoluteURL(path, true, &status, &error)) << error.debugDescription().toStdString();
            writer.editingContext()->setAutomaticallyProcessesPendingChanges(false);
            const QStringList names = taskNames(writer);
            EXPECT_TRUE(names == before || names == saved);
            EXPECT_EQ(temporaryFiles(path), QStringList());
            if (QByteArrayView(scenario) == "compact") {
                const int left = int(transactionFiles(path).size());
                EXPECT_TRUE(left == transactionsBefore || left == 1) << left << " transaction files";
            }
            // More work after the crash, compacted again: nothing comes back to life.
            VLMTask::createInboxInEditingContext(writer.editingContext(), true)->setName(QStringLiteral("after the crash"));
            ASSERT_TRUE(writer.saveTransaction(&error)) << error.debugDescription().toStdString();
            ASSERT_TRUE(writer.performCleanupWithOptions(VLMDataStoreCleanupUserRequested, &error)) << error.debugDescription().toStdString();
            QStringList expected = names;
            expected << QStringLiteral("after the crash");
            expected.sort();
            writer.documentClosed();
            for (bool usingCache : {true, false}) {
                VLMXMLDataStore again;
                ASSERT_TRUE(again.attachToExistingFileAtAbsoluteURL(path, usingCache, &status, &error))
                    << error.debugDescription().toStdString();
                EXPECT_EQ(taskNames(again), expected);
                again.documentClosed();
            }
        }
        EXPECT_GT(finishedAfter, 0) << scenario << " took no step on disk";
    }
}


// Older versions removed a compaction's record of what it replaced with the
// next compaction: files a crash had left behind then came back to life and the
// database would not open. What such a package holds is opened as it was.
TEST(CrashSafety, LeftoversOfACompactionWhoseRecordIsGoneAreIgnored)
{
    enum class Damage { MissingParent, SecondRoot, NewerForeignRoot, NewerMissingParent };
    for (Damage damage : {Damage::MissingParent, Damage::SecondRoot, Damage::NewerForeignRoot, Damage::NewerMissingParent}) {
        for (bool usingCache : {true, false}) {
            SCOPED_TRACE(int(damage) * 2 + usingCache);
            Package pkg;
            auto store = pkg.create();
            platform::Error error;
            const QString tdir = VLMPackage::transactionsDirectory(pkg.path);
            QTemporaryDir aside;
            auto save = [&](const QString& name) {
                pkg.clock.now = pkg.clock.now.addSecs(60);
                VLMTask::createInboxInEditingContext(store->editingContext(), true)->setName(name);
                ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
            };
            for (int i = 0; i < 4; ++i)
                save(QStringLiteral("old %1").arg(i));
            const QStringList old = transactionFiles(pkg.path); // the root first
            for (const QString& f : old)
                ASSERT_TRUE(QFile::copy(tdir + QLatin1Char('/') + f, aside.path() + QLatin1Char('/') + f));
            pkg.clock.now = pkg.clock.now.addSecs(60);
            ASSERT_TRUE(store->performCleanupWithOptions(VLMDataStoreCleanupUserRequested, &error));
            save(QStringLiteral("new"));
            pkg.clock.now = pkg.clock.now.addSecs(60);
            ASSERT_TRUE(store->performCleanupWithOptions(VLMDataStoreCleanupUserRequested, &error));
            const QStringList expected = taskNames(*store);
            store->documentClosed();
            store.reset();
            ASSERT_EQ(transactionFiles(pkg.path).size(), 1);

            // Put back what an interrupted compaction of an older version left.
            QStringList back = old;
            if (damage != Damage::SecondRoot)
                back.removeFirst();
            for (const QString& f : back) {
                QString name = f;
                if (damage == Damage::NewerForeignRoot || damage == Damage::NewerMissingParent)
                    name.replace(0, 4, QStringLiteral("2099")); // dated after the compaction: not provably replaced
                ASSERT_TRUE(QFile::copy(aside.path() + QLatin1Char('/') + f, tdir + QLatin1Char('/') + name));
            }
            if (damage == Damage::NewerForeignRoot) {
                // Only the root is put back, newer than the compaction.
                for (const QString& f : transactionFiles(pkg.path))
                    if (f.startsWith(QStringLiteral("2099")))
                        QFile::remove(tdir + QLatin1Char('/') + f);
                QString name = old.first();
                name.replace(0, 4, QStringLiteral("2099"));
                ASSERT_TRUE(QFile::copy(aside.path() + QLatin1Char('/') + old.first(), tdir + QLatin1Char('/') + name));
            }
            const bool provable = damage == Damage::MissingParent || damage == Damage::SecondRoot;
            if (!provable) {
                // A file that is not older than the compaction may be real work: never ignored.
                // (Their identifiers no longer match their names' dates, which the reader does not check.)
                auto readOnly = pkg.openReadOnly(usingCache, &error);
                EXPECT_FALSE(readOnly);
                EXPECT_EQ(error.domain(), VLMErrorDomain);
                EXPECT_TRUE(error.code() == VLMErrorMissingParent || error.code() == VLMErrorCorruptTransaction) << error.code();
                continue;
            }
            auto readOnly = pkg.openReadOnly(usingCache, &error);
            ASSERT_TRUE(readOnly) << error.debugDescription().toStdString();
            EXPECT_EQ(taskNames(*readOnly), expected);
            EXPECT_EQ(transactionFiles(pkg.path).size(), 1 + back.size()); // a reader never removes
            auto reopened = pkg.open(usingCache, &error);
            ASSERT_TRUE(reopened) << error.debugDescription().toStdString();
            EXPECT_EQ(taskNames(*reopened), expected);
            EXPECT_EQ(transactionFiles(pkg.path).size(), 1); // the writer removes them
        }
    }
}

} // namespace
