#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;

namespace {
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
} // namespace

TEST(AtomicFile, ReplacesContentsKeepsModeAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.plist"));
    ASSERT_TRUE(AtomicFile::write(path, "first"));
    EXPECT_EQ(contents(path), "first");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(AtomicFile::write(path, QByteArray(100000, 'x')));
    EXPECT_EQ(contents(path), QByteArray(100000, 'x'));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_TRUE(AtomicFile::write(path, QByteArray()));
    EXPECT_EQ(contents(path), QByteArray());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings.plist")});
}

TEST(AtomicFile, FailedWriteLeavesTheOldFileIntact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.plist"));
    ASSERT_TRUE(AtomicFile::write(path, "precious"));

    // Failures that work even as root: the parent is a regular file, the target is a directory.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    ASSERT_TRUE(AtomicFile::write(blocker, "file"));
    const QString intoDirectory = dir.filePath(QStringLiteral("adir"));
    ASSERT_TRUE(QDir().mkpath(intoDirectory + QStringLiteral("/child")));

    for (const QString& target : {blocker + QStringLiteral("/x.plist"), intoDirectory, dir.filePath(QStringLiteral("missing/x.plist"))}) {
        Error error;
        EXPECT_FALSE(AtomicFile::write(target, "new", &error)) << target.toStdString();
        EXPECT_EQ(error.domain(), CocoaErrorDomain);
        EXPECT_EQ(error.userInfoValue(FilePathErrorKey).toString(), target);
        ASSERT_TRUE(error.underlyingError());
        EXPECT_EQ(error.underlyingError()->domain(), POSIXErrorDomain);
    }
    EXPECT_EQ(contents(path), "precious");
    EXPECT_EQ(contents(blocker), "file");
    EXPECT_TRUE(QFileInfo(intoDirectory + QStringLiteral("/child")).isDir());
    // No stray temporary files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("blocker"), QStringLiteral("keep.plist")}));
}
