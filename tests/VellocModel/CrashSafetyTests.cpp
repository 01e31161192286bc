// Crash safety: a child process saves in a loop and is killed at random
// moments; every save it reported finished must be there on reopening, and the
// package must open with nothing torn.
#include "StoreTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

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

} // namespace
