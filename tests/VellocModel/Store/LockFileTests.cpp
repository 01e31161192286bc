// The package's lock: one writable store at a time, held by a file beside the
// package that names its holder; a holder that is gone never keeps the
// database locked.
#include "StoreTestSupport.h"

#include "VellocModel/Store/VLMLockFile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace storetest;

namespace {

// Checks who may open a package for writing, using the lock file beside it as evidence. Real
// holders are stores in this process, or a child process that runs the disabled test below and is
// later killed; leftover holders are forged with writeLockFile. After each kind of open the tests
// look at the error, the holder read back from the file and whether the file still exists. This
// variable hands the package path to the child, which skips its test without it.
const char* lockChildEnvironment = "VELLOC_LOCK_CHILD_PACKAGE";

// Forges a lock that nobody holds: the text is written and the file closed on return, with no
// flock kept. A package's own store has to be closed first, or this would overwrite a live lock.
// ASSERT_TRUE returns only from this helper, so the calling test goes on after a failure here.
void writeLockFile(const QString& package, const QByteArray& content)
{
    QFile f(VLMLockFile::lockPathForPackage(package));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QString thisHost()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

// A process id no process has (above the kernel's maximum).
constexpr qint64 goneProcess = 4194304 + 17;

// Runs only inside the child started below.
TEST(LockFileChild, DISABLED_HoldsTheLockUntilKilled)
{
    // Empty when the variable is not set, as when someone runs the disabled tests by hand. Without
    // the check below the test would go on to the endless wait.
    const QByteArray package = qgetenv(lockChildEnvironment);
    if (package.isEmpty())
        GTEST_SKIP() << "runs as the child of LockFile.AnotherProcessHoldsItUntilItIsGone";
    // Lives on the stack of a function that never returns after a successful attach, so its
    // destructor does not run and the lock file stays when the process is killed.
    VLMXMLDataStore store;
    platform::Error error;
    ASSERT_TRUE(store.attachToExistingFileAtAbsoluteURL(QString::fromLocal8Bit(package), true, nullptr, &error))
        << error.debugDescription().toStdString();
    // Sent only after the attach succeeded, so a parent that reads this line knows the lock is
    // held. The text before the number must match the marker the parent searches for.
    const QByteArray line = "holding pid=" + QByteArray::number(qint64(::getpid())) + '\n';
    // write goes straight to the descriptor. Buffered output might not reach the parent, since
    // this process waits for ever and is then killed.
    ASSERT_EQ(::write(STDOUT_FILENO, line.constData(), size_t(line.size())), line.size());
    // pause returns after a handled signal, hence the loop.
    for (;;)
        ::pause();
}

TEST(LockFile, ASecondWritableOpenFailsNamingTheHolderAndReadOnlyOpensStillWork)
{
    Package pkg;
    // The store stays open until it is closed explicitly further down, and every refusal before
    // that depends on it.
    auto store = pkg.create();
    const QString lockPath = VLMLockFile::lockPathForPackage(pkg.path);
    EXPECT_EQ(lockPath, pkg.path + QStringLiteral("-lock")) << "beside the package, never inside it";
    EXPECT_TRUE(store->holdsLock());
    const auto holder = VLMLockFile::readHolder(pkg.path);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->host, thisHost());
    EXPECT_EQ(holder->processIdentifier, qint64(::getpid()));
    // Allows a minute either way between writing the lock and reading it back, as the exact moment
    // is not known here.
    EXPECT_LE(qAbs(holder->date.secsTo(QDateTime::currentDateTimeUtc())), 60);

    // Taken before the refused open, to show afterwards that the attempt added or removed no
    // transaction file.
    const QStringList before = transactionFiles(pkg.path);
    platform::Error error;
    EXPECT_FALSE(pkg.open(true, &error)) << "the same process opening it again";
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorLockUnavailable)) << error.debugDescription().toStdString();
    // The package's own error wraps a foundation error, so callers that check either domain
    // recognise the refusal.
    EXPECT_TRUE(error.hasUnderlyingErrorDomain(VLMFoundationErrorDomain, VLMFoundationLockUnavailableError));
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("Velloc.vldb")));
    EXPECT_TRUE(error.localizedDescription().contains(QString::number(::getpid())));
    EXPECT_TRUE(error.localizedDescription().contains(thisHost()));
    // The holder is also given as data, so a caller need not pick the process id out of the
    // message.
    EXPECT_EQ(error.userInfoValue(VLMLockHolderProcessIdentifierKey).toLongLong(), qint64(::getpid()));
    EXPECT_EQ(error.userInfoValue(VLMErrorFilePathKey).toString(), pkg.path);
    EXPECT_EQ(transactionFiles(pkg.path), before);
    EXPECT_EQ(VLMLockFile::readHolder(pkg.path)->processIdentifier, holder->processIdentifier) << "the holder keeps it";

    // Readers never take it and never disturb it.
    auto reader = pkg.openReadOnly(false);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->holdsLock());
    reader->documentClosed();
    reader.reset();
    EXPECT_TRUE(QFileInfo::exists(lockPath));
    EXPECT_FALSE(pkg.open()) << "a reader closing does not release the writer's lock";

    // Closing releases it (the file goes) and the next writer takes it.
    store->documentClosed();
    EXPECT_FALSE(store->holdsLock());
    EXPECT_FALSE(QFileInfo::exists(lockPath));
    auto next = pkg.open(true, &error);
    ASSERT_TRUE(next) << error.debugDescription().toStdString();
    // Destroys the store without documentClosed, so here the release has to come from its
    // destruction.
    next.reset(); // a store that goes away without closing releases it too
    EXPECT_FALSE(QFileInfo::exists(lockPath));
    EXPECT_TRUE(pkg.open());
}

TEST(LockFile, AnotherProcessHoldsItUntilItIsGone)
{
    Package pkg;
    // The returned store is dropped at once, which frees the lock for the child to take.
    pkg.create();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(lockChildEnvironment), pkg.path);
    child.setProcessEnvironment(env);
    // Starts this same test program again. The filter selects the one child test, and the second
    // flag is needed because its name begins with DISABLED_.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LockFileChild.DISABLED_HoldsTheLockUntilKilled"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(5000));
    // Its test framework writes to the same output first.
    QByteArray out;
    const QByteArray marker = "holding pid=";
    // Output arrives in pieces, so the marker alone is not enough: "holding pid=12" may be
    // followed by "345" and a newline in the next read. Only the newline shows that the number is
    // whole.
    auto complete = [&] { const int at = out.indexOf(marker); return at >= 0 && out.indexOf('\n', at) > at; };
    // Ends as well when nothing arrives for ten seconds or the child exits, so a child that fails
    // cannot hang the test.
    while (!complete() && child.waitForReadyRead(10000))
        out += child.readAllStandardOutput();
    const int at = out.indexOf(marker);
    // Cuts out the digits between marker and newline. For "holding pid=812" at position 0 the
    // marker is 12 bytes long and the newline is at 15, so 3 bytes from position 12 give 812. No
    // marker gives 0, which the next check rejects.
    const qint64 childPid = at < 0 ? 0 : out.mid(at + marker.size(), out.indexOf('\n', at) - at - marker.size()).toLongLong();
    ASSERT_GT(childPid, 0) << child.readAllStandardError().toStdString();

    platform::Error error;
    EXPECT_FALSE(pkg.open(true, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorLockUnavailable)) << error.debugDescription().toStdString();
    EXPECT_TRUE(error.localizedDescription().contains(QString::number(childPid))) << error.localizedDescription().toStdString();
    EXPECT_TRUE(pkg.openReadOnly()) << "another process can still read it";

    // Killed, it leaves its file behind; the next writer takes it over.
    child.kill();
    // The child has to be gone before the next open; until then it may still hold the lock.
    ASSERT_TRUE(child.waitForFinished(5000));
    ASSERT_TRUE(QFileInfo::exists(VLMLockFile::lockPathForPackage(pkg.path)));
    // Proves that the file is the killed child's leftover, so the open below really takes over a
    // lock instead of finding none.
    EXPECT_EQ(VLMLockFile::readHolder(pkg.path)->processIdentifier, childPid);
    auto store = pkg.open(true, &error);
    ASSERT_TRUE(store) << error.debugDescription().toStdString();
    EXPECT_EQ(VLMLockFile::readHolder(pkg.path)->processIdentifier, qint64(::getpid()));
}

// Nobody has these files flocked and none names another host, so each open must succeed at once,
// without any recovery step by the caller.
TEST(LockFile, LeftoverLocksOfThisHostAreTakenOver)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    const QByteArray host = thisHost().toUtf8();
    // The second case names a live process, this one, that does not hold the lock. Process ids are
    // reused, so a running process with the right number is no proof of a holder.
    for (const Case& k : {Case{"a process that is gone", "host=" + host + "\npid=" + QByteArray::number(goneProcess) + "\ndate=2026-01-01T00:00:00.000Z\n"},
                          Case{"this very process id, not holding it", "host=" + host + "\npid=" + QByteArray::number(qint64(::getpid())) + "\n"},
                          Case{"empty (a crash while it was written)", ""},
                          Case{"garbage", QByteArray("\x01\x02 not a lock \xff", 16)}}) {
        Package pkg;
        pkg.create()->documentClosed();
        writeLockFile(pkg.path, k.content);
        platform::Error error;
        auto store = pkg.open(true, &error);
        ASSERT_TRUE(store) << k.name << ": " << error.debugDescription().toStdString();
        const auto holder = VLMLockFile::readHolder(pkg.path);
        ASSERT_TRUE(holder) << k.name;
        EXPECT_EQ(holder->processIdentifier, qint64(::getpid())) << k.name;
        // The store from this turn is still open, so a refusal shows that the take-over left a
        // working lock and not just a rewritten file.
        EXPECT_FALSE(pkg.open()) << k.name << ": and it is held again";
    }
}

TEST(LockFile, ALockOfAnotherHostIsRefusedUntilTheUserTakesItOver)
{
    Package pkg;
    pkg.create()->documentClosed();
    // Whether process 4242 still runs on another computer cannot be seen from here, so the lock is
    // refused although nobody has it flocked.
    writeLockFile(pkg.path, "host=other-machine.example\npid=4242\ndate=2026-12-20T09:30:00.000Z\n");
    platform::Error error;
    EXPECT_FALSE(pkg.open(true, &error));
    ASSERT_TRUE(error.is(VLMErrorDomain, VLMErrorLockUnavailable)) << error.debugDescription().toStdString();
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("other-machine.example")));
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("4242")));
    EXPECT_EQ(error.userInfoValue(VLMLockHolderHostKey).toString(), QStringLiteral("other-machine.example"));
    ASSERT_EQ(error.localizedRecoveryOptions().size(), 2);
    ASSERT_TRUE(error.recoveryAttempter());

    // False tells the caller not to try again, and the file stays as it was.
    EXPECT_FALSE(error.recoveryAttempter()(error, 0)) << "Cancel";
    EXPECT_FALSE(pkg.open()) << "cancelled: still refused";

    // The lock changed hands meanwhile: the old choice does not remove the new holder.
    platform::Error first = error;
    // Replaces the holder after the error was made. The copy in first still speaks for
    // other-machine.example.
    writeLockFile(pkg.path, "host=third-machine.example\npid=7\n");
    EXPECT_FALSE(first.recoveryAttempter()(first, 1));
    EXPECT_EQ(VLMLockFile::readHolder(pkg.path)->host, QStringLiteral("third-machine.example"));

    platform::Error current;
    // A new refusal is needed to get an attempter that matches the third machine's lock.
    EXPECT_FALSE(pkg.open(true, &current));
    ASSERT_TRUE(current.recoveryAttempter());
    // True means only that the way is free. The attempter does not open the store, so the caller
    // has to open it again, as the next line does.
    EXPECT_TRUE(current.recoveryAttempter()(current, 1)) << "take over";
    auto store = pkg.open(true, &error);
    ASSERT_TRUE(store) << error.debugDescription().toStdString();
    EXPECT_EQ(VLMLockFile::readHolder(pkg.path)->host, thisHost());
}

TEST(LockFile, NothingIsLockedThatIsNotADatabaseOrOnlyRead)
{
    QTemporaryDir dir;
    // Has the name of a database but is an empty directory, so the attach must fail without
    // leaving a lock file next to it.
    const QString plain = dir.path() + QStringLiteral("/Plain.vldb");
    ASSERT_TRUE(QDir().mkpath(plain));
    VLMXMLDataStore store;
    platform::Error error;
    EXPECT_FALSE(store.attachToExistingFileAtAbsoluteURL(plain, true, nullptr, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorNotAPackage)) << error.debugDescription().toStdString();
    EXPECT_FALSE(QFileInfo::exists(VLMLockFile::lockPathForPackage(plain)));

    Package pkg;
    pkg.create()->documentClosed();
    // Makes sure the writer's lock is gone first, otherwise the check after the read-only open
    // would say nothing about the reader.
    ASSERT_FALSE(QFileInfo::exists(VLMLockFile::lockPathForPackage(pkg.path)));
    auto reader = pkg.openReadOnly(false);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(QFileInfo::exists(VLMLockFile::lockPathForPackage(pkg.path)));

    // A failed open (a damaged transaction) leaves no lock behind.
    QFile damaged(VLMPackage::transactionsDirectory(pkg.path) + QLatin1Char('/') + transactionFiles(pkg.path).last());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Unfinished XML in the newest listed transaction. The close that follows flushes it, so the
    // open reads the damaged bytes.
    damaged.write("<transaction");
    damaged.close();
    EXPECT_FALSE(pkg.open(false, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorCorruptTransaction)) << error.debugDescription().toStdString();
    // The error shows that the open got as far as reading transactions, and failing there must not
    // keep the database locked for the next writer.
    EXPECT_FALSE(QFileInfo::exists(VLMLockFile::lockPathForPackage(pkg.path)));
}

// Moving takes two steps: writing the copy, which locks nothing, and then telling the store that
// it now lives there. Only the second step moves the lock, so until then the store still guards
// the package it came from.
TEST(LockFile, AStoreMovingToACopyTakesTheCopysLockAndLeavesTheOriginal)
{
    Package pkg;
    auto store = pkg.create();
    const QString copy = pkg.dir.path() + QStringLiteral("/Copy.vldb");
    platform::Error error;
    ASSERT_TRUE(store->writeEntireContentsToNewWrapperAtAbsoluteURL(copy, VLMDocumentType, false, pkg.path, &error));
    EXPECT_FALSE(QFileInfo::exists(VLMLockFile::lockPathForPackage(copy))) << "a copy alone takes no lock";
    ASSERT_TRUE(store->finishedWritingNewDocumentToURL(copy, &error)) << error.debugDescription().toStdString();
    EXPECT_FALSE(QFileInfo::exists(VLMLockFile::lockPathForPackage(pkg.path)));
    EXPECT_TRUE(QFileInfo::exists(VLMLockFile::lockPathForPackage(copy)));
    VLMXMLDataStore other;
    // Even in the same process a second store is refused, so the lock file of the copy is really
    // held by the moved store.
    EXPECT_FALSE(other.attachToExistingFileAtAbsoluteURL(copy, true, nullptr, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorLockUnavailable));
    // The moved store is still open here, so this succeeds only because it gave up its first lock.
    EXPECT_TRUE(pkg.open()) << "the original is free";
}

} // namespace
