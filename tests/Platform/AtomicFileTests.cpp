/*
 * Exercises AtomicFile::write against a real file system, with a fresh QTemporaryDir in each test
 * so that leftovers can be found by listing the directory. The tests cover replacing contents and
 * mode, failing at a known step, the order of steps an observer sees, and refusing to replace an
 * existing name. Results are read back through QFile and stat rather than through AtomicFile, so a
 * wrong write can't hide behind its own report. Within a test the order matters: later checks rely
 * on files and modes set up earlier.
 */
#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>
#include <vector>

using namespace platform;

namespace {
// The marker keeps a missing or unreadable file apart from an empty one, which gives an empty
// array.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The mask keeps the set-id and sticky bits too. A failed stat gives ~0u, which no masked mode can
// equal, so a comparison with a real mode fails.
unsigned permissions(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : ~0u;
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

    // 0640 differs from the 0600 a new file got above, so a replacement that lost the old mode
    // would show.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(AtomicFile::write(path, QByteArray(100000, 'x')));
    EXPECT_EQ(contents(path), QByteArray(100000, 'x'));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Empty data is a valid write: the file stays, with no bytes in it.
    ASSERT_TRUE(AtomicFile::write(path, QByteArray()));
    EXPECT_EQ(contents(path), QByteArray());
    // QDir::Hidden is needed to catch leftovers whose names start with a dot.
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

    // Each target is paired with the step that must fail. A file can be created beside adir, so
    // only the rename onto the directory fails; the other two have no usable parent directory and
    // stop at Create.
    const std::pair<QString, AtomicFile::Step> failures[] = {
        {blocker + QStringLiteral("/x.plist"), AtomicFile::Step::Create},
        {intoDirectory, AtomicFile::Step::Rename},
        {dir.filePath(QStringLiteral("missing/x.plist")), AtomicFile::Step::Create},
    };
    for (const auto& [target, step] : failures) {
        Error error;
        // Starts at a step no row expects, so a write that left it unset would fail the
        // comparison.
        AtomicFile::Step failed = AtomicFile::Step::SyncDirectory;
        EXPECT_FALSE(AtomicFile::write(target, "new", AtomicFile::Options(), &error, &failed)) << target.toStdString();
        EXPECT_EQ(failed, step) << target.toStdString();
        EXPECT_EQ(error.domain(), CocoaErrorDomain);
        EXPECT_EQ(error.userInfoValue(FilePathErrorKey).toString(), target);
        // Must be an ASSERT, as the next line dereferences the result.
        ASSERT_TRUE(error.underlyingError());
        EXPECT_EQ(error.underlyingError()->domain(), POSIXErrorDomain);
    }
    EXPECT_EQ(contents(path), "precious");
    EXPECT_EQ(contents(blocker), "file");
    EXPECT_TRUE(QFileInfo(intoDirectory + QStringLiteral("/child")).isDir());
    // No stray temporary files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("blocker"), QStringLiteral("keep.plist")}));
}

TEST(AtomicFile, ObserverSeesEachStepWhileTheTargetStillHoldsTheOldContents)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("database-file"));
    ASSERT_TRUE(AtomicFile::write(path, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    struct Seen {
        AtomicFile::Step step;
        QString path;
        QByteArray target; // what a reader of the target saw then
    };
    std::vector<Seen> seen;
    AtomicFile::Options options;
    options.mode = 0644;
    options.temporaryPrefix = QStringLiteral(".tmp-");
    // Reads the target during the call, since afterwards only the new contents could be seen.
    options.observer = [&](AtomicFile::Step step, const QString& where) { seen.push_back({step, where, contents(path)}); };
    ASSERT_TRUE(AtomicFile::write(path, "new contents", options));

    using S = AtomicFile::Step;
    // Stops here on a wrong count, because the code below indexes expected and seen up to 5.
    ASSERT_EQ(seen.size(), 6u);
    const S expected[] = {S::Create, S::Write, S::Flush, S::Close, S::Rename, S::SyncDirectory};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].step, expected[i]);
        // The observer runs after its step: at index 3, Close, the target is still old, and at
        // index 4, Rename, it is already new.
        EXPECT_EQ(seen[i].target, i < 4 ? QByteArray("old") : QByteArray("new contents"));
        if (i < 4) {
            // The temporary file is beside the target, named with the prefix.
            EXPECT_EQ(QFileInfo(seen[i].path).absolutePath(), QFileInfo(path).absolutePath());
            EXPECT_TRUE(QFileInfo(seen[i].path).fileName().startsWith(QStringLiteral(".tmp-"))) << seen[i].path.toStdString();
        }
    }
    // From the rename on, the reported path is no longer the temporary file but the target, then
    // its directory.
    EXPECT_EQ(seen[4].path, QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(seen[5].path, QFileInfo(path).absolutePath());
    // An existing file keeps its mode whatever the mode for new files.
    EXPECT_EQ(permissions(path), 0640u);

    // A new file gets the mode asked for, less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    // The options still carry the observer, which appends to seen again, so checks on seen belong
    // above this write.
    ASSERT_TRUE(AtomicFile::write(fresh, "x", options));
    // With a umask of 022 this expects 0644, with 077 it expects 0600.
    EXPECT_EQ(permissions(fresh), 0644u & ~unsigned(mask));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("database-file"), QStringLiteral("fresh")}));
}

TEST(AtomicFile, WithoutReplacingNeverOverwritesAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("Report.pdf"));
    ASSERT_TRUE(AtomicFile::write(taken, "someone else's"));
    const QString dangling = dir.filePath(QStringLiteral("link.pdf"));
    // The link's name is taken although its destination doesn't exist; an existence check that
    // follows links would call it free.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));

    AtomicFile::Options options;
    options.replaceExisting = false;
    for (const QString& target : {taken, dangling}) {
        Error error;
        // Starts at a step other than the expected Rename, so the value must come from the write.
        AtomicFile::Step failed = AtomicFile::Step::Create;
        EXPECT_FALSE(AtomicFile::write(target, "exported", options, &error, &failed)) << target.toStdString();
        EXPECT_EQ(failed, AtomicFile::Step::Rename);
        ASSERT_TRUE(error.underlyingError());
        EXPECT_EQ(error.underlyingError()->domain(), POSIXErrorDomain);
        EXPECT_EQ(error.underlyingError()->code(), EEXIST);
    }
    EXPECT_EQ(contents(taken), "someone else's");
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    // Nothing was written through the link to its destination.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));

    const QString free = dir.filePath(QStringLiteral("Report 2.pdf"));
    ASSERT_TRUE(AtomicFile::write(free, "exported", options));
    EXPECT_EQ(contents(free), "exported");
    // QDir::System makes the listing include the broken link.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The sort is case-sensitive by character code: a space comes before a dot, and capital R
    // before small l.
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("Report 2.pdf"), QStringLiteral("Report.pdf"), QStringLiteral("link.pdf")}));
}
