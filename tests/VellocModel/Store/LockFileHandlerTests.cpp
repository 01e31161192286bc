// A lock that could be recovered goes to the application's handler first:
// what the user picks there decides whether the database opens, and a
// declined lock error says it was shown already.
#include "StoreTestSupport.h"

#include "VellocModel/Store/VLMLockFile.h"

#include <QSysInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace storetest;

namespace {

// Exercises a writable open of a package whose lock file is already there, and checks what a
// registered handler is asked and what its answer leads to. HeldLock forges the holder's text and
// can flock the file, while ChoosingHandler registers itself and answers by running the recovery
// attempter that comes with the error. The result is then read from the store, the returned error
// and the holder named in the file. Where a lock is forged, the package is first created and
// closed, because a writable store has a lock file of its own.
QString thisHost()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

constexpr qint64 goneProcess = 4194304 + 23; // above the kernel's maximum process id

// Picks a recovery option as the user would in the alert.
struct ChoosingHandler : VLMLockUnavailableHandler {
    int option = 0;
    std::vector<platform::Error> shown;
    // Registration is process-wide, so the destructor has to reset it: otherwise a later open, in
    // the next loop turn or another test, would call a handler that no longer exists.
    ChoosingHandler() { VLMLockFile::setDefaultLockUnavailableHandler(this); }
    ~ChoosingHandler() override { VLMLockFile::setDefaultLockUnavailableHandler(nullptr); }
    bool handleLockUnavailableError(const platform::Error& error) override
    {
        shown.push_back(error);
        // The option is an index into the error's recovery options, so 0 cancels and 1 takes over.
        // The attempter's answer goes back to the code that is opening the store.
        return error.recoveryAttempter()(error, option);
    }
};

// A lock file naming `content`'s holder; with `holdFlock` the test keeps it
// flocked, as a process that inherited the descriptor would.
struct HeldLock {
    int fd = -1;
    HeldLock(const QString& package, const QByteArray& content, bool holdFlock)
    {
        // O_TRUNC drops whatever an earlier lock left, so the file holds exactly the forged text.
        fd = ::open(QFile::encodeName(VLMLockFile::lockPathForPackage(package)).constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        if (holdFlock) {
            // flock belongs to the open file description, so this lock conflicts with another open
            // of the file even within this process. LOCK_NB makes a conflict fail the test instead
            // of hanging it.
            EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        }
    }
    // Closing drops the flock but does not remove the file.
    ~HeldLock() { ::close(fd); }
};

TEST(LockFileHandler, TheUsersChoiceDecidesWhetherARecoverableLockIsTakenOver)
{
    const QByteArray goneHere = "host=" + thisHost().toUtf8() + "\npid=" + QByteArray::number(goneProcess) + "\n";
    const QByteArray otherHost = "host=other-machine.example\npid=4242\n";
    struct Case {
        const char* name;
        QByteArray content;
        bool holdFlock;
        int option; // 0 Cancel, 1 Take Over the Lock
        bool opens;
    };
    for (const Case& k : {Case{"held, naming a process that is gone; taken over", goneHere, true, 1, true},
                          Case{"held, naming a process that is gone; cancelled", goneHere, true, 0, false},
                          Case{"another computer's; taken over", otherHost, false, 1, true},
                          Case{"another computer's; cancelled", otherHost, false, 0, false}}) {
        SCOPED_TRACE(k.name);
        Package pkg;
        // Closing the new store releases its lock, so the file forged next is the only one the
        // open meets.
        pkg.create()->documentClosed();
        HeldLock held(pkg.path, k.content, k.holdFlock);
        ChoosingHandler handler;
        handler.option = k.option;
        platform::Error error;
        auto store = pkg.open(true, &error);
        // Also guards front() below, which must not be called on an empty vector. A count of 1 in
        // the take-over cases shows that the open went on without asking again.
        ASSERT_EQ(handler.shown.size(), 1u) << "asked once";
        const platform::Error& shown = handler.shown.front();
        EXPECT_TRUE(shown.is(VLMErrorDomain, VLMErrorLockUnavailable));
        EXPECT_EQ(shown.localizedRecoveryOptions(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Take Over the Lock")}));
        EXPECT_TRUE(shown.localizedDescription().contains(QFileInfo(pkg.path).fileName()));
        if (k.opens) {
            ASSERT_TRUE(store) << error.debugDescription().toStdString();
            // In the first case the test's descriptor still has its flock here, and the file at
            // the lock path names this process all the same.
            EXPECT_EQ(VLMLockFile::readHolder(pkg.path)->processIdentifier, qint64(::getpid()));
            EXPECT_FALSE(pkg.open()) << "and it is held now";
        } else {
            EXPECT_FALSE(store);
            // The caller learns the user saw it, at the foundation error too.
            ASSERT_TRUE(error.is(VLMErrorDomain, VLMErrorLockUnavailable)) << error.debugDescription().toStdString();
            // toULongLong gives 0 for a missing value too, so anything else proves that the key
            // was set.
            EXPECT_NE(error.userInfoValue(VLLockLockUnavailableHandlerKey).toULongLong(), 0u);
            ASSERT_TRUE(error.underlyingError());
            EXPECT_TRUE(error.underlyingError()->is(VLMFoundationErrorDomain, VLMFoundationLockUnavailableError));
            EXPECT_NE(error.underlyingError()->userInfoValue(VLLockLockUnavailableHandlerKey).toULongLong(), 0u);
            // Cancelling must leave the forged text: process 4194327 for the holder on this host,
            // 4242 for the other computer.
            EXPECT_EQ(VLMLockFile::readHolder(pkg.path)->processIdentifier, k.content == goneHere ? goneProcess : 4242)
                << "the lock is left alone";
        }
    }
}

TEST(LockFileHandler, ALiveHolderIsNotOfferedToTheHandlerNorTakenOver)
{
    Package pkg;
    // Kept in a variable so that the store, and with it the lock, lives through the refused open.
    auto holder = pkg.create();
    ChoosingHandler handler;
    // Would take the lock over if the handler were asked, so the holder keeping it shows that no
    // such choice was offered.
    handler.option = 1;
    platform::Error error;
    EXPECT_FALSE(pkg.open(true, &error));
    EXPECT_TRUE(handler.shown.empty());
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorLockUnavailable)) << error.debugDescription().toStdString();
    EXPECT_FALSE(error.userInfoValue(VLLockLockUnavailableHandlerKey).isValid()) << "not shown: the caller presents it";
    EXPECT_TRUE(error.localizedRecoveryOptions().isEmpty());
    EXPECT_TRUE(holder->holdsLock());
}

TEST(LockFileHandler, ATakeOverAfterTheLockChangedHandsLeavesTheNewHolder)
{
    Package pkg;
    pkg.create()->documentClosed();
    const QByteArray gone = "host=" + thisHost().toUtf8() + "\npid=" + QByteArray::number(goneProcess) + "\n";
    HeldLock held(pkg.path, gone, true);
    platform::Error error;
    // No handler is registered in this test, so the error comes back with its attempter still to
    // be run by the caller.
    EXPECT_FALSE(pkg.open(true, &error));
    ASSERT_TRUE(error.recoveryAttempter());
    // A live process of this host took it meanwhile.
    const QByteArray live = "host=" + thisHost().toUtf8() + "\npid=" + QByteArray::number(qint64(::getpid())) + "\n";
    // Rewrites the file through the descriptor that has the flock, so the lock stays held while
    // the named holder changes.
    ASSERT_EQ(::pwrite(held.fd, live.constData(), size_t(live.size()), 0), live.size());
    // A shorter process id leaves old bytes behind: "pid=812" and its newline written over
    // "pid=4194327" would keep "327" at the end.
    ASSERT_EQ(::ftruncate(held.fd, live.size()), 0);
    // The error was made for the holder that was gone, so its take-over must not apply to the live
    // one.
    EXPECT_FALSE(error.recoveryAttempter()(error, 1));
    EXPECT_TRUE(QFileInfo::exists(VLMLockFile::lockPathForPackage(pkg.path)));
    EXPECT_FALSE(pkg.open());
}

} // namespace
