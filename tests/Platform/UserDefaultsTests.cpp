/*
 * Tests the UserDefaults store against real files: typed reads that fall back to registered
 * defaults, delayed writing, damaged files, observers and changes made by other processes. The
 * fixture gives each test its own temporary directory, and tests play the other process by writing
 * the file themselves. Changes stay in memory until the next turn of the event loop, synchronize,
 * quitting or destruction, so a test has to go through one of these before it looks at the disk.
 * What was saved is then read back through PropertyList or a second UserDefaults on the same path.
 * The last test uses the shared standard instance instead, whose file lies under XDG_CONFIG_HOME.
 */
#include "Platform/AtomicFile.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    // A member of the fixture, so it outlives the stores declared in a test body; their
    // destructors may still write into it before it is removed.
    QTemporaryDir dir;
    // The Velloc folder does not exist at first, so the first save has to create it.
    QString path() const { return dir.filePath(QStringLiteral("Velloc/UserDefaults.plist")); }

    // Truncates and rewrites the file in place, unlike the atomic replacement by AtomicFile. The
    // data is complete on disk once the QFile is destroyed at the end. A failing ASSERT leaves
    // only this helper, not the test that called it.
    void writeFileDirectly(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QStringList filesBesideDefaults() const
    {
        // Hidden entries are included so that a temporary file with a leading dot would be found
        // too. FIFOs and directories do not appear in this list.
        return QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    }
};

} // namespace

TEST_F(UserDefaultsTest, ValuesSurviveARestartAndDefaultsAreNeverWritten)
{
    {
        UserDefaults defaults(path());
        defaults.registerDefaults({{QStringLiteral("Registered"), 7}, {QStringLiteral("Name"), QStringLiteral("default")}});
        EXPECT_TRUE(defaults.setObjectForKey(QStringLiteral("mine"), QStringLiteral("Name")));
        defaults.setBoolForKey(true, QStringLiteral("Flag"));
        defaults.setObjectForKey(QVariantMap{{QStringLiteral("nested"), QVariantList{1, 2}}}, QStringLiteral("Dict"));
        defaults.setObjectForKey(QStringLiteral("gone"), QStringLiteral("Removed"));
        defaults.setObjectForKey(QVariant(), QStringLiteral("Removed")); // an invalid value removes
        EXPECT_FALSE(defaults.hasPersistentValue(QStringLiteral("Removed")));
        EXPECT_TRUE(defaults.synchronize());
    }
    // The first store is destroyed by now, so whatever this one knows must come from the file, as
    // after a restart.
    UserDefaults again(path());
    EXPECT_EQ(again.stringForKey(QStringLiteral("Name")), QStringLiteral("mine"));
    EXPECT_TRUE(again.boolForKey(QStringLiteral("Flag")));
    EXPECT_EQ(again.dictionaryForKey(QStringLiteral("Dict")).value(QStringLiteral("nested")).toList().size(), 2);
    EXPECT_FALSE(again.hasPersistentValue(QStringLiteral("Removed")));
    // Registration belongs to the running process, not to the file.
    EXPECT_FALSE(again.hasPersistentValue(QStringLiteral("Registered")));
    EXPECT_FALSE(again.objectForKey(QStringLiteral("Registered")).isValid());
    // The keys come sorted because the domain is a QVariantMap. Neither the registered nor the
    // removed key is among them.
    EXPECT_EQ(again.persistentDomain().keys(), (QStringList{QStringLiteral("Dict"), QStringLiteral("Flag"), QStringLiteral("Name")}));
}

TEST_F(UserDefaultsTest, ChangesAreWrittenOnTheNextTurnAsOneWrite)
{
    UserDefaults defaults(path());
    defaults.setIntegerForKey(1, QStringLiteral("A"));
    defaults.setIntegerForKey(2, QStringLiteral("B"));
    EXPECT_FALSE(QFile::exists(path())); // not yet: coalesced
    // One pass of the event loop is enough to bring both changes to disk, without a call to
    // synchronize.
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFile::exists(path()));
    const auto onDisk = PropertyList::readFile(path());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->toMap().value(QStringLiteral("B")).toLongLong(), 2);
    // No temporary file is left next to it.
    EXPECT_EQ(filesBesideDefaults(), QStringList{QStringLiteral("UserDefaults.plist")});
}

TEST_F(UserDefaultsTest, PendingChangesAreWrittenAtQuitAndOnDestruction)
{
    auto defaults = std::make_unique<UserDefaults>(path());
    defaults->setIntegerForKey(5, QStringLiteral("AtQuit"));
    // Emits the signal by name without quitting the application. The call is direct and no events
    // are processed in between, so the value read next must have been written in response to the
    // signal and not by the delayed write.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(PropertyList::readFile(path())->toMap().value(QStringLiteral("AtQuit")).toLongLong(), 5);

    defaults->setIntegerForKey(6, QStringLiteral("AtDestruction"));
    // Again no event loop turn and no synchronize, so only the destructor can have written the
    // value.
    defaults.reset();
    EXPECT_EQ(PropertyList::readFile(path())->toMap().value(QStringLiteral("AtDestruction")).toLongLong(), 6);
}

TEST_F(UserDefaultsTest, DamagedFileIsMovedAsideAndDefaultsApply)
{
    // The garbage case passes its length because its first byte is NUL, where a plain C string
    // would end. Being readable is not enough: a list at the root is a valid property list but no
    // set of keys and values, and an empty file counts as damaged, not as empty settings. The
    // integer, about 1e20, is beyond even the unsigned 64-bit limit of about 1.8e19.
    const QList<std::pair<const char*, QByteArray>> cases = {
        {"garbage", QByteArray("\x00\x01 not a plist", 15)},
        {"truncated", PropertyList::write(QVariantMap{{QStringLiteral("Name"), QStringLiteral("x")}}, PropertyListFormat::XML)->left(40)},
        {"wrong root", *PropertyList::write(QVariantList{1, 2}, PropertyListFormat::XML)},
        {"empty", QByteArray()},
        {"key without a value", QByteArray("<plist version=\"1.0\"><dict><key>a</key></dict></plist>")},
        {"integer beyond 64 bits", QByteArray("<plist version=\"1.0\"><dict><key>Name</key><integer>99999999999999999999</integer></dict></plist>")},
        // A UTF-16 key holding U+0000: libplist stopped the process on it, at every launch.
        {"NUL in a binary key", QByteArray::fromHex("62706c6973743030d1010261000008080b0e00000000000001010000000000000003"
                                                    "0000000000000000000000000000000f")},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The cases share one directory, and the check for exactly one file would fail on what the
        // case before left there.
        for (const QString& f : filesBesideDefaults())
            QFile::remove(QFileInfo(path()).absolutePath() + QLatin1Char('/') + f);
        writeFileDirectly(bytes);

        UserDefaults defaults(path());
        defaults.registerDefaults({{QStringLiteral("Name"), QStringLiteral("default")}});
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("Name")), QStringLiteral("default"));
        // Nothing is salvaged from a damaged file, not even entries ahead of the damage.
        EXPECT_TRUE(defaults.persistentDomain().isEmpty());

        // The damaged file is kept, under a dated name, with its contents untouched.
        const QStringList files = filesBesideDefaults();
        // One file means that the original was renamed rather than copied, and that loading did
        // not write a new one in its place.
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files.first().startsWith(QStringLiteral("UserDefaults.plist.corrupt-")));
        QFile aside(QFileInfo(path()).absolutePath() + QLatin1Char('/') + files.first());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);

        // The loader's rules, as a fuzz target reaches them.
        EXPECT_FALSE(UserDefaults::domainFromData(bytes));

        // New values are saved normally afterwards, beside the damaged file, never over it.
        defaults.setObjectForKey(QStringLiteral("fresh"), QStringLiteral("Name"));
        EXPECT_TRUE(defaults.synchronize());
        EXPECT_EQ(UserDefaults(path()).stringForKey(QStringLiteral("Name")), QStringLiteral("fresh"));
        // readAll left the position at the end, so without going back this would read nothing.
        aside.seek(0);
        EXPECT_EQ(aside.readAll(), bytes);
    }
}

// What stands at the path may not be a file to read at all: it is moved aside
// as it is, without being waited on or read, and the defaults apply. Moved
// rather than left: the next save renames a new file over the path, which
// would silently replace it (a link, say), and a directory would block every save.
TEST_F(UserDefaultsTest, FifoOrHugeFileIsMovedAsideUnread)
{
    // Also just above 2,147,483,647, the largest signed 32-bit number, so a size kept in such an
    // integer would overflow.
    const qint64 huge = 2'200'000'000; // sparse: no disk space taken
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void(const QString& aside)> check;
    };
    // make places the object at the path, and check confirms that the very same kind of object
    // arrived under the new name. An ASSERT inside these functions ends only the function, not the
    // test.
    const QList<Case> cases = {
        {"FIFO",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0); },
         [](const QString& aside) {
             struct stat st {};
             // lstat looks at the entry without opening it; opening a FIFO for reading would block
             // here just as it would in the loader.
             ASSERT_EQ(::lstat(QFile::encodeName(aside).constData(), &st), 0);
             EXPECT_TRUE(S_ISFIFO(st.st_mode));
         }},
        {"2.2 GB file",
         [&] {
             QFile file(path());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(huge));
         },
         [&](const QString& aside) { EXPECT_EQ(QFileInfo(aside).size(), huge); }},
        {"directory", [&] { ASSERT_TRUE(QDir().mkdir(path())); }, [](const QString& aside) { EXPECT_TRUE(QFileInfo(aside).isDir()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the whole folder, since the previous case may have left something other than a
        // plain file. It is made again because mkfifo, open and mkdir need their parent to exist.
        QDir(QFileInfo(path()).absolutePath()).removeRecursively();
        QDir().mkpath(QFileInfo(path()).absolutePath());
        c.make();

        // Should the loader open the FIFO for reading after all, it waits for a
        // writer: one comes along, so that the test fails instead of hanging.
        // Opening for writing without blocking succeeds only while a reader waits.
        std::atomic<bool> loaded {false}, rescued {false};
        // Gives the loader up to 200 times 10 ms, about 2 seconds, and ends early once loaded is
        // set. No ASSERT may stand between here and the join: an early return would destroy a
        // thread that can still be joined, which terminates the process.
        std::thread rescuer([&] {
            for (int i = 0; i < 200 && !loaded; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            struct stat st {};
            const QByteArray native = QFile::encodeName(path());
            // For the huge file and the directory this is false, so a slow load is not mistaken
            // for a blocked one.
            if (!loaded && ::lstat(native.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    // Opening and closing the writing end gives the waiting reader an end of file,
                    // so the constructor returns and the test can report the failure.
                    rescued = true;
                    ::close(fd);
                }
            }
        });
        // ru_maxrss is the peak for the process and never falls, so the difference is how far this
        // load raised it. Linux counts it in kilobytes, which makes the limit of 512 * 1024 equal
        // to 512 MB, far below the 2.2 GB of a full read.
        struct rusage before {}, after {};
        ::getrusage(RUSAGE_SELF, &before);
        UserDefaults defaults(path());
        loaded = true;
        // Joined before the checks, so that rescued has its final value when it is read.
        rescuer.join();
        ::getrusage(RUSAGE_SELF, &after);
        EXPECT_FALSE(rescued) << "the loader waited for a writer of the FIFO";
        // Read whole, the file would have taken its 2.2 GB into memory.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 512 * 1024) << "kilobytes more at the peak";

        defaults.registerDefaults({{QStringLiteral("Name"), QStringLiteral("default")}});
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("Name")), QStringLiteral("default"));
        // The fixture's own listing would miss two of the three cases: QDir lists FIFOs only with
        // the System flag, and directories only with AllEntries or Dirs.
        const QStringList aside = QDir(QFileInfo(path()).absolutePath()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        ASSERT_EQ(aside.size(), 1);
        ASSERT_TRUE(aside.first().startsWith(QStringLiteral("UserDefaults.plist.corrupt-")));
        c.check(QFileInfo(path()).absolutePath() + QLatin1Char('/') + aside.first());

        defaults.setObjectForKey(QStringLiteral("saved"), QStringLiteral("Name"));
        ASSERT_TRUE(defaults.synchronize());
        // The path is free again after the move, so the save can put a regular file where the FIFO
        // or directory stood.
        EXPECT_TRUE(QFileInfo(path()).isFile());
        EXPECT_EQ(UserDefaults(path()).stringForKey(QStringLiteral("Name")), QStringLiteral("saved"));
    }
}

TEST_F(UserDefaultsTest, DamagedFileWrittenByAnotherProcessIsMovedAsideAndTheValuesWrittenBack)
{
    UserDefaults defaults(path());
    defaults.setObjectForKey(QStringLiteral("mine"), QStringLiteral("Name"));
    ASSERT_TRUE(defaults.synchronize());

    const QByteArray damaged("<plist version=\"1.0\"><dict><key>Name</key></dict></plist>");
    writeFileDirectly(damaged);
    // Reloads by hand instead of waiting for the change to be noticed. A damaged file must not
    // count as one with all keys deleted, so the value in memory survives.
    defaults.reloadFromDisk();
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Name")), QStringLiteral("mine"));
    // No setter was called since the last save, so the reload itself must have marked the values
    // as needing to be written.
    ASSERT_TRUE(defaults.synchronize());

    QStringList files = filesBesideDefaults();
    // Leaves just the file that was moved aside; its name carries a date and cannot be spelled out
    // here.
    files.removeOne(QStringLiteral("UserDefaults.plist"));
    ASSERT_EQ(files.size(), 1);
    QFile aside(QFileInfo(path()).absolutePath() + QLatin1Char('/') + files.first());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    EXPECT_EQ(PropertyList::readFile(path())->toMap().value(QStringLiteral("Name")).toString(), QStringLiteral("mine"));
}

TEST_F(UserDefaultsTest, SettingsTooLargeToReadBackAreNotWritten)
{
    UserDefaults defaults(path());
    defaults.setObjectForKey(QStringLiteral("kept"), QStringLiteral("Name"));
    ASSERT_TRUE(defaults.synchronize());
    // The comparison below is byte for byte, so it depends on the store writing XML and on equal
    // maps giving equal text.
    const QByteArray before = PropertyList::write(QVariantMap{{QStringLiteral("Name"), QStringLiteral("kept")}}, PropertyListFormat::XML).value();

    // Base64 makes these 13 MB more than the file may hold.
    defaults.setObjectForKey(QByteArray(13 * 1024 * 1024, 'x'), QStringLiteral("Blob"));
    Error error;
    EXPECT_FALSE(defaults.synchronize(&error));
    EXPECT_FALSE(error.isNull());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refusal comes before the old file is touched, so the last good settings remain on disk.
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(defaults.hasPersistentValue(QStringLiteral("Blob"))); // still pending, not lost
}

TEST_F(UserDefaultsTest, WrongTypedStoredValuesFallBackToTheRegisteredDefault)
{
    // Written before the store exists, so the values come in by loading and not through a setter.
    // Each has a type that its getter cannot use, except HugeDouble: that is a number, but 1e300
    // is far outside the 64-bit range of about 9.2e18.
    writeFileDirectly(*PropertyList::write(
        QVariantMap{
            {QStringLiteral("Bool"), QStringLiteral("banana")},
            {QStringLiteral("Integer"), QVariantList{1}},
            {QStringLiteral("Double"), QVariantMap()},
            {QStringLiteral("String"), QByteArray("raw")},
            {QStringLiteral("Data"), QStringLiteral("text")},
            {QStringLiteral("Array"), QStringLiteral("text")},
            {QStringLiteral("Dictionary"), qint64(3)},
            {QStringLiteral("HugeDouble"), 1e300},
        },
        PropertyListFormat::XML));
    UserDefaults defaults(path());
    // The defaults differ from the empty value of their type (true, 4, 2.5 and so on), so a getter
    // that simply gave up and returned 0 or false would be caught.
    defaults.registerDefaults({
        {QStringLiteral("Bool"), true},
        {QStringLiteral("Integer"), 4},
        {QStringLiteral("Double"), 2.5},
        {QStringLiteral("String"), QStringLiteral("s")},
        {QStringLiteral("Data"), QByteArray("d")},
        {QStringLiteral("Array"), QVariantList{QStringLiteral("a")}},
        {QStringLiteral("Dictionary"), QVariantMap{{QStringLiteral("k"), 1}}},
        {QStringLiteral("HugeDouble"), 9},
    });
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Bool")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Integer")), 4);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("Double")), 2.5);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("String")), QStringLiteral("s"));
    EXPECT_EQ(defaults.dataForKey(QStringLiteral("Data")), QByteArray("d"));
    EXPECT_EQ(defaults.arrayForKey(QStringLiteral("Array")), QVariantList{QStringLiteral("a")});
    EXPECT_EQ(defaults.dictionaryForKey(QStringLiteral("Dictionary")).value(QStringLiteral("k")).toLongLong(), 1);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("HugeDouble")), 9); // too large for an integer
    // Without a registered default, the type's empty value.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Unknown")), 0);
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("Unknown")));
    // Checks for a null string, which is stricter than an empty one: callers can tell a missing
    // value from a stored empty text.
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("Unknown")).isNull());
}

TEST_F(UserDefaultsTest, CompatibleStoredValuesAreConverted)
{
    UserDefaults defaults(path());
    struct Case { QVariant stored; bool asBool; qint64 asInteger; double asDouble; };
    // Text is trimmed before it is read as a number, and fractions are cut toward zero: " 2.75 "
    // gives 2 and -1.9 gives -1. For truth any number other than 0 counts, so -1.9 is true.
    const QList<Case> cases = {
        {QStringLiteral("YES"), true, 0, 0}, {QStringLiteral("no"), false, 0, 0}, {QStringLiteral("3"), true, 3, 3},
        {QStringLiteral(" 2.75 "), true, 2, 2.75}, {qint64(0), false, 0, 0}, {-1.9, true, -1, -1.9}, {true, true, 1, 1},
    };
    for (const Case& c : cases) {
        defaults.setObjectForKey(c.stored, QStringLiteral("K"));
        EXPECT_EQ(defaults.boolForKey(QStringLiteral("K")), c.asBool) << c.stored.toString().toStdString();
        // Skips the numeric checks for "YES" and "no", whose zeros in the table are only fillers.
        // The strings "3" and " 2.75 " have a nonzero integer and are checked.
        if (c.stored.metaType().id() != QMetaType::QString || c.asInteger != 0) {
            EXPECT_EQ(defaults.integerForKey(QStringLiteral("K")), c.asInteger) << c.stored.toString().toStdString();
            EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("K")), c.asDouble) << c.stored.toString().toStdString();
        }
    }
    defaults.setIntegerForKey(12, QStringLiteral("N"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("N")), QStringLiteral("12"));
}

TEST_F(UserDefaultsTest, ValuesAPropertyListCannotHoldAreRefused)
{
    UserDefaults defaults(path());
    defaults.setObjectForKey(QStringLiteral("kept"), QStringLiteral("K"));
    EXPECT_FALSE(defaults.setObjectForKey(QVariant::fromValue(static_cast<void*>(nullptr)), QStringLiteral("K")));
    // The test for storable values goes into containers. An invalid value inside a list is
    // refused, whereas an invalid value passed by itself removes the key.
    EXPECT_FALSE(defaults.setObjectForKey(QVariantList{QVariant()}, QStringLiteral("K")));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("K")), QStringLiteral("kept"));
    // Succeeds only if nothing that cannot be written slipped into the store.
    EXPECT_TRUE(defaults.synchronize());
}

TEST_F(UserDefaultsTest, ObserversHearChangesOfTheirKeyOnly)
{
    UserDefaults defaults(path());
    defaults.registerDefaults({{QStringLiteral("Watched"), 1}});
    QStringList heard, heardAll;
    auto token = defaults.addObserver(QStringLiteral("Watched"), [&](const QString& key) { heard << key; });
    // Added with QString() as its key, this observer hears of both Watched and Other.
    auto all = defaults.addObserver(QString(), [&](const QString& key) { heardAll << key; });

    defaults.setIntegerForKey(2, QStringLiteral("Watched"));
    defaults.setIntegerForKey(2, QStringLiteral("Watched"));  // same value: no change
    defaults.setIntegerForKey(9, QStringLiteral("Other"));
    defaults.removeObjectForKey(QStringLiteral("Watched"));   // back to the default 1: a change
    defaults.setIntegerForKey(1, QStringLiteral("Watched"));  // persistent, but equal to the default
    defaults.registerDefaults({{QStringLiteral("Watched"), 5}}); // hidden by the persistent value
    // What counts is the value a reader would get, not what is stored. For Watched that runs 1, 2,
    // 2, 1, 1, 1 from the start through the five calls that touch it, which makes two changes.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("Watched"), QStringLiteral("Watched")}));
    EXPECT_EQ(heardAll, (QStringList{QStringLiteral("Watched"), QStringLiteral("Other"), QStringLiteral("Watched")}));

    token.reset();
    defaults.setIntegerForKey(3, QStringLiteral("Watched"));
    EXPECT_EQ(heard.size(), 2); // removed: never called again
}

TEST_F(UserDefaultsTest, ObserverRemovedByAnotherDuringANotificationIsNotCalled)
{
    UserDefaults defaults(path());
    int secondCalls = 0;
    // Declared ahead of the first observer because that callback captures it; it receives its
    // token only afterwards.
    platform::ObservationToken second;
    auto first = defaults.addObserver(QStringLiteral("K"), [&](const QString&) { second.reset(); });
    second = defaults.addObserver(QStringLiteral("K"), [&](const QString&) { ++secondCalls; });
    // Relies on observers being called in the order they were added: the first drops the second's
    // token while this change is still being announced, so the second must be looked up again
    // before its call.
    defaults.setIntegerForKey(1, QStringLiteral("K"));
    EXPECT_EQ(secondCalls, 0);
}

TEST_F(UserDefaultsTest, WriteByAnotherProcessNotifiesChangedKeysOnly)
{
    UserDefaults defaults(path());
    defaults.registerDefaults({{QStringLiteral("FromDefault"), QStringLiteral("d")}});
    defaults.setObjectForKey(QStringLiteral("same"), QStringLiteral("Same"));
    defaults.setObjectForKey(QStringLiteral("old"), QStringLiteral("Changed"));
    defaults.setObjectForKey(QStringLiteral("bye"), QStringLiteral("Deleted"));
    // Saved first, so that no local change is pending and the outside file can be taken over as it
    // is.
    ASSERT_TRUE(defaults.synchronize());

    QStringList heard;
    // From here on, "Same" keeps its value, and "FromDefault" goes from a registered "d" to a
    // stored "d", which looks the same to a reader. Only the added, changed and deleted keys may
    // be heard.
    auto token = defaults.addObserver(QString(), [&](const QString& key) { heard << key; });

    // Another process replaces the file atomically, as it should.
    ASSERT_TRUE(AtomicFile::write(path(), *PropertyList::write(QVariantMap{
                                                                   {QStringLiteral("Same"), QStringLiteral("same")},
                                                                   {QStringLiteral("Changed"), QStringLiteral("new")},
                                                                   {QStringLiteral("Added"), qint64(1)},
                                                                   {QStringLiteral("FromDefault"), QStringLiteral("d")},
                                                               },
                                                               PropertyListFormat::Binary)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() >= 3; }, 3000)) << heard.join(u',').toStdString();
    // Gives a surplus notification the chance to arrive before the exact comparison.
    QCoreApplication::processEvents();
    // Sorted because the test does not depend on the order in which keys are announced.
    heard.sort();
    EXPECT_EQ(heard, (QStringList{QStringLiteral("Added"), QStringLiteral("Changed"), QStringLiteral("Deleted")}));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Changed")), QStringLiteral("new"));
    EXPECT_FALSE(defaults.hasPersistentValue(QStringLiteral("Deleted")));

    // A second outside write, in place this time, is seen as well.
    heard.clear();
    // The atomic write put a different file at the path, so this also checks that the store goes
    // on watching after such a replacement.
    writeFileDirectly(*PropertyList::write(QVariantMap{{QStringLiteral("Changed"), QStringLiteral("newer")}}, PropertyListFormat::XML));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains(QStringLiteral("Changed")); }, 3000));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Changed")), QStringLiteral("newer"));
}

TEST_F(UserDefaultsTest, OwnWritesAreNotAnnouncedAgain)
{
    UserDefaults defaults(path());
    QStringList heard;
    auto token = defaults.addObserver(QString(), [&](const QString& key) { heard << key; });
    defaults.setIntegerForKey(1, QStringLiteral("Mine"));
    ASSERT_TRUE(defaults.synchronize());
    // Time for the store to notice its own file change. The one entry expected comes from the
    // setter; a second would mean that the save was taken for an outside write.
    QTest::qWait(50);
    EXPECT_EQ(heard, QStringList{QStringLiteral("Mine")});
}

TEST_F(UserDefaultsTest, OutsideWriteDuringPendingLocalChangesMergesKeyByKey)
{
    UserDefaults defaults(path());
    defaults.setIntegerForKey(1, QStringLiteral("Shared"));
    defaults.setIntegerForKey(1, QStringLiteral("Untouched"));
    // Sets the common starting point, 1 for both keys. Without it the store could not tell which
    // side changed a key later.
    ASSERT_TRUE(defaults.synchronize());

    QStringList heard;
    auto token = defaults.addObserver(QString(), [&](const QString& key) { heard << key; });
    // Local changes not yet written …
    defaults.setIntegerForKey(2, QStringLiteral("Local"));
    defaults.setIntegerForKey(2, QStringLiteral("Shared"));
    // Drops the notices of the two local changes, so that only those caused by the merge are left
    // to compare.
    heard.clear();
    // … when another process writes: it changed "Shared" and added "Theirs".
    writeFileDirectly(*PropertyList::write(QVariantMap{{QStringLiteral("Shared"), qint64(30)},
                                                       {QStringLiteral("Untouched"), qint64(1)},
                                                       {QStringLiteral("Theirs"), qint64(3)}},
                                           PropertyListFormat::XML));
    // Our pending write must not overwrite theirs.
    ASSERT_TRUE(defaults.synchronize());
    // No events were processed since the outside write, so synchronize itself has to look at the
    // file before writing. It keeps "Local", which only this side changed, and takes "Theirs",
    // which only the other side has.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Local")), 2);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Shared")), 30); // the later write wins
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Theirs")), 3);
    heard.sort();
    // "Local" was announced when it was set and "Untouched" is still 1, so neither is heard.
    // "Shared" went from 2 to 30 for readers here.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("Shared"), QStringLiteral("Theirs")}));
    const QVariantMap onDisk = PropertyList::readFile(path())->toMap();
    EXPECT_EQ(onDisk.value(QStringLiteral("Local")).toLongLong(), 2);
    EXPECT_EQ(onDisk.value(QStringLiteral("Shared")).toLongLong(), 30);
    EXPECT_EQ(onDisk.value(QStringLiteral("Theirs")).toLongLong(), 3);
    EXPECT_EQ(onDisk.value(QStringLiteral("Untouched")).toLongLong(), 1);
}

TEST_F(UserDefaultsTest, FailedWriteKeepsChangesPendingAndReportsIt)
{
    // The defaults' directory is a regular file, so nothing can be written below it.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    // A regular file in place of a folder makes the write fail for any user, whereas missing
    // permissions would not stop root.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserDefaults defaults(dir.filePath(QStringLiteral("blocker/UserDefaults.plist")));
    defaults.setIntegerForKey(1, QStringLiteral("K"));
    Error error;
    EXPECT_FALSE(defaults.synchronize(&error));
    EXPECT_FALSE(error.isNull());
    // The value is still served from memory after the failed save.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("K")), 1);
}

TEST(StandardUserDefaults, LivesInTheXdgConfigDirectory)
{
    // Takes XDG_CONFIG_HOME to be set: without it the expected path would begin with /Velloc. The
    // test saves a key there, so the variable should point to a folder meant for tests.
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Velloc/UserDefaults.plist");
    EXPECT_EQ(UserDefaults::standardFilePath(), expected);
    UserDefaults& standard = UserDefaults::standardUserDefaults();
    // Two calls must give the same object; two separate stores on one file would treat each
    // other's saves as outside writes.
    EXPECT_EQ(&standard, &UserDefaults::standardUserDefaults());
    EXPECT_EQ(standard.filePath(), expected);
    standard.setObjectForKey(QStringLiteral("v"), QStringLiteral("StandardUserDefaultsTestKey"));
    ASSERT_TRUE(standard.synchronize());
    EXPECT_EQ(PropertyList::readFile(expected)->toMap().value(QStringLiteral("StandardUserDefaultsTestKey")).toString(), QStringLiteral("v"));
}
