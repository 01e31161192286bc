// Where the default database lives: the support folder, the package, older
// versions' databases, and what is done with a plain file in the package's way.

#include "AppTestSupport.h"

#include <QFile>
#include <QThread>
#include <utime.h>

using namespace apptest;
using platform::Error;

namespace {

using DefaultDatabaseLocation = IsolatedTest;

// Sets access and modification time together, in whole seconds, so a test can decide which
// database counts as changed last. A failed assertion here returns from the helper and not from
// the test that called it.
void touch(const QString& path, qint64 secondsSinceEpoch)
{
    struct utimbuf times{secondsSinceEpoch, secondsSinceEpoch};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// Parent folders are made first, because opening a QFile for writing does not create them. Content
// already at the path is replaced.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened reads as an empty array, just like an empty file, so the callers
// compare with content that is not empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(DefaultDatabaseLocation, LivesInTheDataHomeAndTheFolderIsMadeOnFirstUse)
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    EXPECT_EQ(DefaultDatabase::defaultDocumentURL().toLocalFile(), dataHome + QStringLiteral("/Velloc/Velloc.vldb"));
    // This has to come after the URL was asked for and before applicationSupportFolder(): naming
    // the document must leave the disk alone, and the later call is what makes the folder.
    EXPECT_FALSE(QFileInfo(dataHome + QStringLiteral("/Velloc")).isDir());
    Error error;
    EXPECT_EQ(DefaultDatabase::applicationSupportFolder(&error), dataHome + QStringLiteral("/Velloc"));
    EXPECT_TRUE(error.isNull());
    EXPECT_TRUE(QFileInfo(dataHome + QStringLiteral("/Velloc")).isDir());
}

TEST_F(DefaultDatabaseLocation, WithoutXdgDataHomeTheDefaultUnderHomeIsUsed)
{
    // The environment belongs to the whole process, so the value is kept here and put back at the
    // end for the tests that follow.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultDatabase::defaultDocumentURL().toLocalFile(), QDir::homePath() + QStringLiteral("/.local/share/Velloc/Velloc.vldb"));
    // A relative value is treated as if the variable were not set, so the folder under the home
    // directory is expected again.
    qputenv("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(DefaultDatabase::dataHome(), QDir::homePath() + QStringLiteral("/.local/share"));
    qputenv("XDG_DATA_HOME", saved);
}

TEST_F(DefaultDatabaseLocation, ASupportFolderThatCannotBeMadeIsReportedToEveryCaller)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // A plain file stands where a parent folder would be needed. No folder can be made below it,
    // whatever permissions the test runs with.
    const QString blocker = scratch() + QStringLiteral("/plain-file");
    writeFile(blocker, "not a folder");
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/share")));
    DefaultDatabase::resetForTesting();
    // Two rounds with a fresh Error each and no reset between them: the second caller must get the
    // full error too, not an empty one because the first attempt was already made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Error error;
        DefaultDatabase::applicationSupportFolder(&error);
        ASSERT_FALSE(error.isNull()) << "attempt " << attempt;
        EXPECT_TRUE(error.is(platform::VellocErrorDomain, 2112));
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unable to create application support directory."));
        EXPECT_TRUE(error.localizedFailureReason().startsWith(QStringLiteral("Failed to create \"")));
        EXPECT_TRUE(error.underlyingError().has_value());
    }
    // Creating the database reports it instead of failing somewhere later.
    DocumentController documents;
    Error error;
    EXPECT_FALSE(SeedDatabase::createDefaultDatabase(&error));
    EXPECT_TRUE(error.is(platform::VellocErrorDomain, 2112));
    // The file in the way keeps its content, so neither the folder lookup nor the creation of the
    // database replaced it.
    EXPECT_EQ(readFile(blocker), QByteArray("not a folder"));
    qputenv("XDG_DATA_HOME", saved);
    DefaultDatabase::resetForTesting();
}

TEST_F(DefaultDatabaseLocation, ExistenceTellsNothingFromAPlainFileFromAPackage)
{
    // One path goes through three states: nothing there gives code 4, a plain file gives code 259,
    // and a package gives true. The error is what tells the first two apart, since both return
    // false.
    Error error;
    EXPECT_FALSE(DefaultDatabase::defaultDocumentExists(&error));
    EXPECT_TRUE(error.is(platform::CocoaErrorDomain, 4));
    EXPECT_EQ(error.userInfoValue(platform::FilePathErrorKey).toString(), defaultPath());

    writeFile(defaultPath(), "old");
    EXPECT_FALSE(DefaultDatabase::defaultDocumentExists(&error));
    EXPECT_TRUE(error.is(platform::CocoaErrorDomain, 259));
    // The plain file has to go before makeDatabase() can put a package at the same path.
    QFile::remove(defaultPath());

    makeDatabase(defaultPath());
    EXPECT_TRUE(DefaultDatabase::defaultDocumentExists(&error));
}

TEST_F(DefaultDatabaseLocation, ThePreviousVersionWithTheLatestChangeIsChosenAndPlainFilesAreIgnored)
{
    const QStringList ids = DefaultDatabase::previousVersionBundleIdentifiers();
    // The indexes used below depend on this count, and the order of the list decides ties.
    ASSERT_EQ(ids.size(), 5);
    EXPECT_TRUE(DefaultDatabase::previousVersionDefaultDocumentURL().isEmpty());
    EXPECT_FALSE(DefaultDatabase::previousVersionDefaultDocumentExists());
    auto pathFor = [](const QString& id) { return DefaultDatabase::previousVersionDefaultDocumentURLForBundleIdentifier(id).toLocalFile(); };
    EXPECT_EQ(pathFor(ids[0]), QDir::homePath() + QStringLiteral("/.var/app/") + ids[0] + QStringLiteral("/data/Velloc/Velloc.vldb"));

    // This file stays for the rest of the test. Its modification time is the present, later than
    // both times set below, so it would win every comparison if plain files were counted.
    writeFile(pathFor(ids[0]), "a plain file is no database");
    EXPECT_TRUE(DefaultDatabase::previousVersionDefaultDocumentURL().isEmpty());

    // Bare folders are enough here, since the choice is expected to rest on being a folder and on
    // the modification time.
    QDir().mkpath(pathFor(ids[3]));
    QDir().mkpath(pathFor(ids[1]));
    touch(pathFor(ids[3]), 1700000000);
    touch(pathFor(ids[1]), 1600000000);
    EXPECT_EQ(DefaultDatabase::previousVersionDefaultDocumentURL().toLocalFile(), pathFor(ids[3])) << "the later change wins";
    // Both folders now have the same time. Index 1 comes before index 3 in the list, so the result
    // changes from ids[3] to ids[1].
    touch(pathFor(ids[1]), 1700000000);
    EXPECT_EQ(DefaultDatabase::previousVersionDefaultDocumentURL().toLocalFile(), pathFor(ids[1])) << "a tie keeps the earlier identifier";
}

TEST_F(DefaultDatabaseLocation, APlainFileIsMovedAsideToAFreeNameAndNeverDeleted)
{
    const QString path = scratch() + QStringLiteral("/Velloc.vldb");
    // The plain name and the one numbered 2 are both taken, so the search for a free name has to
    // go on to 3. Distinct contents show afterwards that no file was written over another.
    writeFile(path + QStringLiteral(".old-format"), "first");
    writeFile(path + QStringLiteral(".old-format 2"), "second");
    writeFile(path, "third");
    QString movedTo;
    Error error;
    ASSERT_TRUE(DefaultDatabase::moveAsideOldFormatFile(path, &movedTo, &error)) << error.debugDescription().toStdString();
    EXPECT_EQ(movedTo, path + QStringLiteral(".old-format 3"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(readFile(path + QStringLiteral(".old-format")), QByteArray("first"));
    EXPECT_EQ(readFile(path + QStringLiteral(".old-format 2")), QByteArray("second"));
    EXPECT_EQ(readFile(movedTo), QByteArray("third"));
}

} // namespace
