#include "Platform/RegularFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

using namespace platform;

namespace {
// Bytes in which every 4-byte word holds its own offset: a part read to the
// wrong place, or twice, shows.
QByteArray numberedBytes(qint64 size)
{
    QByteArray bytes(qsizetype(size), '\0');
    for (qint64 at = 0; at < size; at += 4) {
        const quint32 word = quint32(at);
        std::memcpy(bytes.data() + at, &word, size_t(std::min<qint64>(4, size - at)));
    }
    return bytes;
}
} // namespace

// A large file is read in parts on several threads into the one buffer: every
// byte where it belongs, whatever the size's remainder, and the limit holds.
TEST(RegularFile, ReadsALargeFileInPartsExactly)
{
    QTemporaryDir dir;
    const qint64 minimum = RegularFile::PartedReadMinimum;
    const QList<std::tuple<const char*, qint64, std::size_t>> cases = {
        {"below the size read in parts", minimum - 3, 4},
        {"exactly that size", minimum, 4},
        {"an odd size, more threads than parts of 8 MB", minimum + 8 * 1024 * 1024 + 4097, 6},
        {"an odd size on one thread", minimum + 4097, 1},
    };
    for (const auto& [name, size, threads] : cases) {
        const QString path = dir.filePath(QStringLiteral("file"));
        const QByteArray bytes = numberedBytes(size);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        QByteArray read;
        Error error;
        ASSERT_TRUE(RegularFile::read(path, size, &read, &error, nullptr, threads)) << name << " " << error.debugDescription().toStdString();
        EXPECT_EQ(read.size(), bytes.size()) << name;
        EXPECT_TRUE(read == bytes) << name;

        RegularFile::Failure failure = RegularFile::Failure::None;
        EXPECT_FALSE(RegularFile::read(path, size - 1, &read, &error, &failure, threads)) << name;
        EXPECT_EQ(failure, RegularFile::Failure::TooLarge) << name;
        EXPECT_TRUE(error.is(CocoaErrorDomain, FileReadCorruptFileError)) << name;
    }
}
