// Changes other processes ask of the database through the shared file:
// recorded, applied once in order as one undo step, the file read as outside
// data (damaged files kept aside, a cap on what waits), its lock honoured,
// and its changes heard.
#include "ModelTestSupport.h"

#include "Platform/AtomicFile.h"
#include "Platform/PropertyList.h"
#include "Platform/RunLoop.h"
#include "VellocModel/External/VLEExternalAction.h"
#include "VellocModel/External/VLEPlistPresenter.h"
#include "VellocModel/VLMErrors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// Gives each test a shared directory of its own. The presenter is reached through a static
// function and outlives the test, so the constructor points it at the new path and then re-reads,
// which clears what an earlier test left in memory. The destructor takes the path back before the
// temporary directory is deleted. dir must stay declared before path, which is built from it.
struct Container {
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/Shared");
    Container()
    {
        VLEPlistPresenter::setContainerDirectory(path);
        VLEExternalAction::presenter().refreshPlistWithNotification();
    }
    ~Container() { VLEPlistPresenter::setContainerDirectory(QString()); }
    QString file() const { return VLEExternalAction::presenter().path(); }
    // The wide filter lists whatever kind of entry was put aside, links and special files
    // included, not just ordinary files.
    QStringList keptAside() const
    {
        return QDir(path).entryList({VLEExternalActionsFileName + QStringLiteral(".corrupt-*")},
                                    QDir::AllEntries | QDir::System | QDir::Hidden);
    }
    // Writes without going through the presenter, so a test can plant content the presenter would
    // not produce. A failed ASSERT in here returns from this helper only; the calling test goes
    // on.
    void write(const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_TRUE(platform::AtomicFile::write(file(), bytes));
    }
};

// A model with two inbox tasks and a shared file of its own. write starts out flagged and call
// does not, so toggles and flag changes have a known starting point. save captures this, so a
// Database must not be copied or moved.
struct Database : modeltest::Fixture {
    Container container;
    VLMTask* call = inbox(QStringLiteral("Call"));
    VLMTask* write = inbox(QStringLiteral("Write"));
    int saves = 0;
    std::function<void()> save = [this] { ++saves; };

    Database()
    {
        write->setFlagged(true);
        settle();
    }
    // Passes on only the task's persistent identifier, which is all another process would have.
    // The result of initWithRawValue is dereferenced unchecked, so type has to be one of the known
    // values.
    bool record(VLEExternalActionType::Value type, const VLMTask* task)
    {
        return VLEExternalActionType::initWithRawValue(type)->performStatusChange(task->persistentIdentifier());
    }
};

// Dereferences the result at once, so value must be something a property list can hold.
QByteArray plist(const QVariant& value)
{
    return *platform::PropertyList::write(value, platform::PropertyListFormat::XML);
}

} // namespace

TEST(ExternalActions, RecordedChangesAreAppliedOnceInOrderAsOneUndoStep)
{
    Database d;
    ASSERT_TRUE(d.record(VLEExternalActionType::Complete, d.call));
    ASSERT_TRUE(d.record(VLEExternalActionType::ToggleFlag, d.write));
    ASSERT_TRUE(d.record(VLEExternalActionType::ToggleFlag, d.write));
    ASSERT_TRUE(d.record(VLEExternalActionType::Complete, d.call)); // already done: no change
    ASSERT_TRUE(VLEExternalActionType::initWithRawValue(VLEExternalActionType::Drop)->performStatusChange(
        QStringLiteral("nobodyHas01")));
    // The count follows this process's own writes without a refresh. All five are waiting,
    // including the one that will change nothing and the one for an unknown task.
    EXPECT_EQ(VLEExternalAction::currentActionsCount(), 5);

    VLEExternalAction::Result result;
    platform::Error error;
    ASSERT_TRUE(VLEExternalAction::applyExternalActionsToEditingContext(&d.context, d.save, &error, &result))
        << qPrintable(error.debugDescription());
    // Five entries go in. Completing call and the two toggles of write make 3 applied, and the
    // unknown task makes 1 dropped. The second completion changes nothing and is counted in
    // neither.
    EXPECT_EQ(result.applied, 3);
    EXPECT_EQ(result.dropped, 1);
    // save runs once for the whole batch, not once for each entry.
    EXPECT_EQ(d.saves, 1);
    EXPECT_EQ(VLEExternalAction::currentActionsCount(), 0);
    EXPECT_TRUE(d.call->isCompleted());
    // Asked "now" by a clock ahead of the database's: completed at the database's now, never in its future.
    EXPECT_EQ(d.call->dateCompleted(), d.clock.now);
    EXPECT_TRUE(d.write->isFlagged()); // unflagged, then flagged again

    // Nothing is applied twice: the file no longer holds them, here or for anyone.
    ASSERT_TRUE(VLEExternalAction::presenter().refreshPlistWithNotification());
    EXPECT_EQ(VLEExternalAction::currentActionsCount(), 0);
    ASSERT_TRUE(VLEExternalAction::applyExternalActionsToEditingContext(&d.context, d.save, nullptr, &result));
    EXPECT_EQ(result.applied, 0);
    // With nothing to apply the call still succeeds, but it does not save.
    EXPECT_EQ(d.saves, 1);

    EXPECT_EQ(d.undo.undoActionName(), QLatin1String("Change from Outside Velloc"));
    d.undo.undo();
    d.settle();
    EXPECT_FALSE(d.call->isCompleted());
    // write was flagged before the batch and after it, so this holds either way. That the batch is
    // a single step shows in call being open again and in nothing being left to undo.
    EXPECT_TRUE(d.write->isFlagged());
    EXPECT_FALSE(d.undo.canUndo());

    // Toggling the check box twice ends where it began; the completion toggles back.
    ASSERT_TRUE(d.record(VLEExternalActionType::ToggleCompletion, d.call));
    ASSERT_TRUE(d.record(VLEExternalActionType::ToggleCompletion, d.call));
    ASSERT_TRUE(VLEExternalAction::applyExternalActionsToEditingContext(&d.context, d.save, nullptr, &result));
    // Changes are counted as they are made, not by their net effect: completing and reopening make
    // 2, although call ends as it began.
    EXPECT_EQ(result.applied, 2);
    EXPECT_FALSE(d.call->isCompleted());
}

TEST(ExternalActions, WithoutADatabaseTheyWait)
{
    Database d;
    ASSERT_TRUE(d.record(VLEExternalActionType::Flag, d.call));
    // Having no database is not a failure. The call returns true, does not save and leaves the
    // entry in the file, where the refresh below finds it again.
    ASSERT_TRUE(VLEExternalAction::applyExternalActionsToDataStore(nullptr, d.save));
    EXPECT_EQ(d.saves, 0);
    ASSERT_TRUE(VLEExternalAction::presenter().refreshPlistWithNotification());
    EXPECT_EQ(VLEExternalAction::currentActionsCount(), 1);
    ASSERT_TRUE(VLEExternalAction::applyExternalActionsToEditingContext(&d.context, d.save));
    EXPECT_TRUE(d.call->isFlagged());
}

TEST(ExternalActions, TypesAndIdentifiersAreChecked)
{
    Database d;
    // 0 and 8 lie just outside the valid range of 1 to 7, and 4294967295 is what -1 becomes as a
    // 32-bit unsigned number.
    for (unsigned raw : {0u, 8u, 4294967295u})
        EXPECT_FALSE(VLEExternalActionType::initWithRawValue(raw)) << raw;
    for (unsigned raw = 1; raw <= 7; ++raw)
        EXPECT_EQ(VLEExternalActionType::initWithRawValue(raw)->rawValue(), raw);

    const auto complete = *VLEExternalActionType::initWithRawValue(VLEExternalActionType::Complete);
    for (const QString& identifier : {QString(), QStringLiteral("a b"), QStringLiteral("a\tb"), QString(300, QLatin1Char('x'))}) {
        platform::Error error;
        EXPECT_FALSE(complete.performStatusChange(identifier, &error));
        EXPECT_EQ(error.code(), VLEErrorUnknownTask);
    }
    // The identifiers were refused before anything was written, so the file was not even created.
    EXPECT_FALSE(QFile::exists(d.container.file()));

    // Entries another writer got wrong are dropped, the good ones applied.
    const QVariantMap good{{QStringLiteral("identifier"), QStringLiteral("e1")}, {QStringLiteral("type"), qint64(5)},
                           {QStringLiteral("task"), d.call->persistentIdentifier()}};
    QVariantList entries;
    // Each row replaces one key of the good entry, so just one thing is wrong with each bad one.
    // The text "5" would convert to a valid number, which shows that the stored type counts and
    // not only the value. Five of the six keep the identifier "e1" of the good entry, so a dropped
    // entry does not use up its identifier.
    for (const auto& [key, value] : std::vector<std::pair<QString, QVariant>>{
             {QStringLiteral("type"), QStringLiteral("5")},
             {QStringLiteral("type"), qint64(99)},
             {QStringLiteral("type"), qint64(-1)},
             {QStringLiteral("task"), QStringLiteral("has space")},
             {QStringLiteral("task"), qint64(3)},
             {QStringLiteral("identifier"), qint64(1)},
         }) {
        QVariantMap bad = good;
        bad.insert(key, value);
        entries << bad;
    }
    entries << good;
    d.container.write(plist(QVariantMap{{QStringLiteral("version"), qint64(1)}, {QStringLiteral("entries"), entries}}));
    VLEExternalAction::Result result;
    ASSERT_TRUE(VLEExternalAction::applyExternalActionsToEditingContext(&d.context, d.save, nullptr, &result));
    // A wrong value inside an entry costs only that entry: 6 dropped, 1 applied. An entry that is
    // not a dictionary at all condemns the whole file, as the next test shows.
    EXPECT_EQ(result.dropped, 6);
    EXPECT_EQ(result.applied, 1);
    EXPECT_TRUE(d.call->isFlagged());
}

TEST(ExternalActions, ADamagedFileIsKeptAsideWithAClearErrorAndANewOneIsStarted)
{
    // An empty but correct file. The size case below appends spaces to it, so that it is wrong
    // only in its length, and the link case uses it to show that good content does not help.
    const QByteArray valid = plist(QVariantMap{{QStringLiteral("version"), qint64(1)}, {QStringLiteral("entries"), QVariantList()}});
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not a property list", "{ \"entries\": [] }"},
        {"a list at the top", plist(QVariantList{qint64(1)})},
        {"another version", plist(QVariantMap{{QStringLiteral("version"), qint64(2)}, {QStringLiteral("entries"), QVariantList()}})},
        {"a version as text", plist(QVariantMap{{QStringLiteral("version"), QStringLiteral("1")}, {QStringLiteral("entries"), QVariantList()}})},
        {"entries not a list", plist(QVariantMap{{QStringLiteral("version"), qint64(1)}, {QStringLiteral("entries"), QVariantMap()}})},
        {"an entry not a dictionary",
         plist(QVariantMap{{QStringLiteral("version"), qint64(1)}, {QStringLiteral("entries"), QVariantList{QStringLiteral("x")}}})},
        {"too many entries",
         plist(QVariantMap{{QStringLiteral("version"), qint64(1)},
                           {QStringLiteral("entries"), QVariantList(VLEPlistPresenter::maximumEntries + 1, QVariantMap())}})},
        {"too large", valid + QByteArray(VLEPlistPresenter::maximumFileSize, ' ')},
    };
    // A new Database for each case brings a new directory, so the single file found aside belongs
    // to this case.
    for (const auto& c : cases) {
        Database d;
        d.container.write(c.bytes);
        platform::Error error;
        EXPECT_FALSE(VLEExternalAction::applyExternalActionsToEditingContext(&d.context, d.save, &error)) << c.name;
        EXPECT_EQ(error.domain(), VLMErrorDomain) << c.name;
        EXPECT_EQ(error.code(), VLEErrorSharedFileDamaged) << c.name;
        EXPECT_FALSE(error.localizedFailureReason().isEmpty()) << c.name;
        EXPECT_EQ(d.saves, 0) << c.name;
        // Kept, byte for byte, beside a fresh start.
        const QStringList aside = d.container.keptAside();
        ASSERT_EQ(aside.size(), 1) << c.name;
        QFile kept(d.container.path + QLatin1Char('/') + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes) << c.name;
        EXPECT_TRUE(error.localizedDescription().contains(aside.first())) << c.name;
        // The damaged file has been moved out of the way, so recording works again at once,
        // without any repair by the caller.
        EXPECT_TRUE(d.record(VLEExternalActionType::Flag, d.call)) << c.name;
        EXPECT_TRUE(VLEExternalAction::applyExternalActionsToEditingContext(&d.context, d.save)) << c.name;
        EXPECT_TRUE(d.call->isFlagged()) << c.name;
    }

    // Something other than a file in its place is kept aside too, and never followed.
    Database d;
    ASSERT_TRUE(QDir().mkpath(d.container.path));
    const QString target = d.container.dir.path() + QStringLiteral("/elsewhere.plist");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(valid);
    }
    // The link leads to a valid file outside the shared directory, so it is refused for being a
    // link and not for what it contains.
    ASSERT_TRUE(QFile::link(target, d.container.file()));
    platform::Error error;
    // Recording meets the damage here, where the cases above met it while applying; both report
    // the same code and put the entry aside.
    EXPECT_FALSE(VLEExternalActionType::initWithRawValue(1)->performStatusChange(d.call->persistentIdentifier(), &error));
    EXPECT_EQ(error.code(), VLEErrorSharedFileDamaged);
    EXPECT_EQ(d.container.keptAside().size(), 1);
    EXPECT_TRUE(d.record(VLEExternalActionType::Flag, d.call));
    EXPECT_FALSE(QFileInfo(d.container.file()).isSymLink());
    QFile original(target);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The new entry went into a new ordinary file. Had the link been followed, it would have ended
    // up in the target.
    EXPECT_EQ(original.readAll(), valid);
}

TEST(ExternalActions, WhatWaitsIsCappedAndAFullFileRefusesTheNewChange)
{
    Database d;
    // Fills the file to its limit through one modify call instead of recording thousands of
    // changes or fewer one at a time. Each entry has its own identifier, but all ask for the same
    // change to the same task.
    ASSERT_TRUE(VLEExternalAction::presenter().modify([&](QVariantList& entries, platform::Error*) {
        for (qsizetype i = 0; i < VLEPlistPresenter::maximumEntries; ++i)
            entries << QVariantMap{{QStringLiteral("identifier"), QStringLiteral("e%1").arg(i)},
                                   {QStringLiteral("type"), qint64(5)},
                                   {QStringLiteral("task"), d.call->persistentIdentifier()}};
        return true;
    }));
    platform::Error error;
    EXPECT_FALSE(VLEExternalActionType::initWithRawValue(6)->performStatusChange(d.write->persistentIdentifier(), &error));
    EXPECT_EQ(error.code(), VLEErrorSharedFileFull);
    ASSERT_TRUE(VLEExternalAction::presenter().refreshPlistWithNotification());
    // The refused change left the file as it was: still exactly full, with no older entry pushed
    // out to make room.
    EXPECT_EQ(VLEExternalAction::currentActionsCount(), VLEPlistPresenter::maximumEntries);
    VLEExternalAction::Result result;
    ASSERT_TRUE(VLEExternalAction::applyExternalActionsToEditingContext(&d.context, d.save, nullptr, &result));
    EXPECT_EQ(result.applied, 1); // the rest found it flagged already
    // Entries that changed nothing were removed along with the one that did, so there is room
    // again.
    EXPECT_TRUE(d.record(VLEExternalActionType::Unflag, d.write));
}

TEST(ExternalActions, AnotherWritersLockIsWaitedForAndItsWritesAreHeard)
{
    Database d;
    // The lock file is opened directly below, and open with O_CREAT creates a file but not the
    // directory it belongs in.
    ASSERT_TRUE(VLEPlistPresenter::ensureContainerExists());
    int heard = 0;
    const platform::ObservationToken watching =
        VLEExternalAction::continuouslyApplyExternalActionsWithBlock([&] { ++heard; });

    // Another process holds the lock for a moment: the write waits for it.
    const QByteArray lockPath = QFile::encodeName(d.container.file() + QStringLiteral(".lock"));
    // flock belongs to the open file description, so a second open within the same process is kept
    // out just as another process would be. The lock has a file of its own because a lock on the
    // property list would stay with the old file once a write replaces it.
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Closing the only descriptor releases the lock, so no explicit unlock is needed.
    std::thread holder([fd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ::close(fd);
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(d.record(VLEExternalActionType::Flag, d.call));
    // The lock is held for about 150 ms, but the timer starts a little after the thread does. If
    // 20 ms have passed by then, about 130 remain, so the limit of 100 leaves some slack.
    EXPECT_GE(timer.elapsed(), 100);
    holder.join();

    // Another writer's file replaces ours; the watch says so, a re-read sees it.
    platform::RunLoop::runFor(50);
    heard = 0;
    const QVariantMap entry{{QStringLiteral("identifier"), QStringLiteral("w1")}, {QStringLiteral("type"), qint64(7)},
                            {QStringLiteral("task"), d.write->persistentIdentifier()}};
    d.container.write(plist(QVariantMap{{QStringLiteral("version"), qint64(1)},
                                        {QStringLiteral("entries"), QVariantList{entry, entry}}}));
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return heard > 0; }, 3000));
    // The watch only tells that something changed; its block here just counts. The entries are
    // known to this process after the re-read.
    ASSERT_TRUE(VLEExternalAction::presenter().refreshPlistWithNotification());
    // The count is 2 and not 3, because the flag change recorded earlier went with the replaced
    // file. The two identical entries are counted separately.
    EXPECT_EQ(VLEExternalAction::currentActionsCount(), 2);

    // Resetting removes what waits; a missing file is no failure.
    for (VLEPlistPresenter* presenter : VLEPlistPresenter::presenters())
        EXPECT_TRUE(presenter->removePlist());
    EXPECT_FALSE(QFile::exists(d.container.file()));
    EXPECT_TRUE(VLEExternalAction::presenter().removePlist());
    EXPECT_EQ(VLEExternalAction::currentActionsCount(), 0);
}
