// The package's atomic writes: the steps the crash tests stop a process at,
// in order, and failures told as the package's own errors naming the file.
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/VLMErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace {

// Watches an atomic file write from outside, through a step observer that records each step's name
// and path here, and then checks the file that results. A second test makes writes fail at two
// different points and checks the error and that the directory is unchanged. The record is shared
// state, so it is cleared before the observer is set.
std::vector<std::pair<QByteArray, QString>> stepsSeen;
void recordStep(const char* step, const QString& path) { stepsSeen.emplace_back(step, path); }

TEST(PackageWrite, ReportsEachDiskStepAndLeavesOnlyTheFile)
{
    QTemporaryDir dir;
    stepsSeen.clear();
    VLMPackage::setStepObserver(recordStep);
    const bool written = VLMPackage::writeFileAtomically(dir.path(), QStringLiteral("statistics.json"), "{}", nullptr);
    // Removed before the first assertion, because a failed ASSERT leaves the test and the observer
    // would go on recording other tests' writes.
    VLMPackage::setStepObserver(nullptr);
    ASSERT_TRUE(written);

    std::vector<QByteArray> names;
    for (const auto& [step, path] : stepsSeen)
        names.push_back(step);
    // The order is what makes the write atomic: the bytes are flushed before the rename gives them
    // their final name, and syncing the directory then makes the rename itself durable.
    EXPECT_EQ(names, (std::vector<QByteArray>{"write", "flush", "rename", "sync directory"}));
    // Stops here on a wrong count, since the lines below index up to the fourth step.
    ASSERT_EQ(stepsSeen.size(), 4u);
    // Until the rename the bytes are in a temporary file the stale-file clean-up recognises.
    EXPECT_TRUE(QFileInfo(stepsSeen[0].second).fileName().startsWith(VLMPackage::temporaryPrefix));
    EXPECT_EQ(stepsSeen[1].second, stepsSeen[0].second);
    EXPECT_EQ(QFileInfo(stepsSeen[2].second).fileName(), QStringLiteral("statistics.json"));
    EXPECT_EQ(QFileInfo(stepsSeen[3].second).absoluteFilePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("statistics.json")});
    QFile file(dir.filePath(QStringLiteral("statistics.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{}");
    // A database file: mode 0644, less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file.fileName()).constData(), &st), 0);
    // 07777 removes the file type bits from st_mode. With a umask of 022 the expected mode stays
    // 0644, with 077 it is 0600.
    EXPECT_EQ(st.st_mode & 07777, 0644u & ~unsigned(mask));
}

TEST(PackageWrite, FailuresAreWriteFailedNamingTheFileAndTheStep)
{
    QTemporaryDir dir;
    // A directory that is not empty cannot be replaced by renaming a file over it, so the second
    // case fails only at the rename, after its data was written.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("taken/inside"))));
    struct Case {
        QString directory;
        QString fileName;
        // 0 means that the code is not compared; the POSIX domain is checked in both cases.
        int posixError;
        QString says; // in the description
    } cases[] = {
        {dir.filePath(QStringLiteral("missing")), QStringLiteral("x.vltx"), ENOENT, QStringLiteral("could not be saved: ")},
        {dir.path(), QStringLiteral("taken"), 0, QStringLiteral("could not be saved (renaming: ")},
    };
    for (const Case& c : cases) {
        const QString path = c.directory + QLatin1Char('/') + c.fileName;
        SCOPED_TRACE(path.toStdString());
        platform::Error error;
        EXPECT_FALSE(VLMPackage::writeFileAtomically(c.directory, c.fileName, "data", &error));
        EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorWriteFailed)) << error.debugDescription().toStdString();
        // The error names the file the caller asked for, not the temporary one that was being
        // written.
        EXPECT_EQ(error.userInfoValue(VLMErrorFilePathKey).toString(), path);
        EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("“%1” ").arg(path) + c.says))
            << error.localizedDescription().toStdString();
        EXPECT_TRUE(error.localizedDescription().endsWith(QStringLiteral("Nothing was changed.")));
        ASSERT_TRUE(error.underlyingError());
        EXPECT_EQ(error.underlyingError()->domain(), platform::POSIXErrorDomain);
        if (c.posixError)
            EXPECT_EQ(error.underlyingError()->code(), c.posixError);
    }
    // Hidden entries are listed too, so a temporary file left by the failed rename would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("taken")});
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken/inside"))).isDir());
}

} // namespace
