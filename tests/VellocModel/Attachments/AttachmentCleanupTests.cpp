// The clean-up's sweep of the attachment storage: files no attachment refers
// to go; bytes a deleted attachment could get back by undo, bytes a
// transaction not yet replayed names, fresh files and anything that is not a
// data file of the storage stay.
#include "AttachmentTestSupport.h"

#include "VellocModel/Objects/VLMAttachment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace attachmenttest;

namespace {

QString storage(const storetest::Package& pkg) { return VLMPackage::attachmentsDirectory(pkg.path); }

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Sets the file's modification time (the link itself for a symbolic link).
void setModified(const QString& path, const QDateTime& when)
{
    const timeval times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

bool present(const QString& path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }

struct Cleanup : ::testing::Test, StoreFixture {
    QTemporaryDir outside;
    VLMTask* owner = nullptr;

    Cleanup()
    {
        // The store's clock a month ahead: files written now are old enough to go.
        pkg.clock.now = QDateTime::currentDateTimeUtc().addDays(30);
        owner = action(QStringLiteral("With files"), nullptr);
    }
    // A file of the storage, written a month before the store's clock.
    QString oldFile(const QString& name, const QByteArray& bytes = "bytes")
    {
        const QString path = storage(pkg) + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(storage(pkg)));
        writeFile(path, bytes);
        setModified(path, pkg.clock.now.addDays(-30));
        return path;
    }
    bool clean(unsigned options = VLMDataStoreCleanupUserRequested)
    {
        platform::Error error;
        const bool ok = store->performCleanupWithOptions(options, &error);
        EXPECT_TRUE(ok) << error.debugDescription().toStdString();
        return ok;
    }
};

} // namespace

TEST_F(Cleanup, ADeletedAttachmentKeepsItsBytesWhileUndoCanBringItBack)
{
    VLMAttachment* kept = VLMAttachment::createAttachment(owner, QStringLiteral("kept.txt"), "keep");
    VLMAttachment* gone = VLMAttachment::createAttachment(owner, QStringLiteral("gone.txt"), "gone");
    ASSERT_TRUE(kept && gone);
    const QString keptFile = storage(pkg) + QLatin1Char('/') + kept->dataIdentifier();
    const QString goneFile = storage(pkg) + QLatin1Char('/') + gone->dataIdentifier();
    const QString keptIdentifier = kept->persistentIdentifier();
    saveClean();
    setModified(keptFile, pkg.clock.now.addDays(-30));
    setModified(goneFile, pkg.clock.now.addDays(-30));

    undo.beginUndoGrouping();
    ASSERT_TRUE(gone->disassociateFromOwnerAndDelete());
    undo.endUndoGrouping();
    context->processPendingChanges();
    ASSERT_TRUE(store->saveTransaction(nullptr));
    ASSERT_TRUE(clean());
    EXPECT_TRUE(present(goneFile)) << "undo could still bring the attachment back";
    EXPECT_TRUE(present(keptFile));

    undo.undo();
    context->processPendingChanges();
    ASSERT_FALSE(gone->hasBeenDeletedOrInvalidated());
    EXPECT_EQ(gone->contents(), QByteArray("gone"));
    undo.redo();
    context->processPendingChanges();
    ASSERT_TRUE(store->saveTransaction(nullptr));

    // The automatic clean-up of a database with few transactions does nothing;
    // a new session has no undo history, so the user's clean-up removes the bytes.
    store->documentClosed();
    store = pkg.open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(clean(VLMDataStoreCleanupAutomatic));
    EXPECT_TRUE(present(goneFile));
    ASSERT_TRUE(clean());
    EXPECT_FALSE(present(goneFile)) << "no attachment refers to it any more";
    EXPECT_TRUE(present(keptFile));
    auto* reopenedKept = static_cast<VLMAttachment*>(
        store->editingContext()->objectWithPersistentIdentifier(VLMAttachmentEntityName, keptIdentifier));
    ASSERT_TRUE(reopenedKept);
    EXPECT_EQ(reopenedKept->contents(), QByteArray("keep"));
}

TEST_F(Cleanup, OnlyOldUnreferencedDataFilesOfTheStorageAreRemoved)
{
    VLMAttachment* kept = VLMAttachment::createAttachment(owner, QStringLiteral("kept.txt"), "keep");
    ASSERT_TRUE(kept);
    saveClean();
    const QString keptFile = storage(pkg) + QLatin1Char('/') + kept->dataIdentifier();
    setModified(keptFile, pkg.clock.now.addDays(-30));

    const QString orphan = oldFile(QStringLiteral("orphan_01"));
    const QString notAnIdentifier = oldFile(QStringLiteral("Notes.txt"));
    const QString fresh = storage(pkg) + QStringLiteral("/fresh-01");
    writeFile(fresh, "arrived ahead of its transaction");
    setModified(fresh, pkg.clock.now.addDays(-1));
    // A directory and a link named like data files, the link leading outside.
    const QString directory = storage(pkg) + QStringLiteral("/dir01");
    ASSERT_TRUE(QDir().mkpath(directory));
    writeFile(directory + QStringLiteral("/inner01"), "inside a directory");
    const QString target = outside.path() + QStringLiteral("/target01");
    writeFile(target, "outside the package");
    const QString link = storage(pkg) + QStringLiteral("/link01");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    setModified(link, pkg.clock.now.addDays(-30));
    setModified(target, pkg.clock.now.addDays(-30));

    ASSERT_TRUE(clean());
    struct Expectation {
        QString path;
        bool stays;
    };
    for (const Expectation& e : {Expectation{orphan, false}, Expectation{keptFile, true}, Expectation{notAnIdentifier, true},
                                 Expectation{fresh, true}, Expectation{directory + QStringLiteral("/inner01"), true},
                                 Expectation{link, true}, Expectation{target, true}})
        EXPECT_EQ(present(e.path), e.stays) << e.path.toStdString();
    EXPECT_EQ(kept->contents(), QByteArray("keep"));
}

// Another client's save that this store has not replayed yet names bytes
// already in the storage: they stay, and reopening finds the attachment whole.
TEST_F(Cleanup, BytesNamedByATransactionNotYetReplayedAreKept)
{
    saveClean();
    ASSERT_TRUE(clean()); // one transaction left, so the next clean-up only sweeps
    const QString remoteFile = oldFile(QStringLiteral("remote01"), "from another client");
    VLMTransaction remote;
    remote.identifier = VLXMLCreateID();
    remote.parents = store->tailTransactionIdentifiers();
    remote.date = pkg.clock.now;
    remote.client = QStringLiteral("other-client");
    VLMTransactionOperation insert;
    insert.kind = VLMTransactionOperation::Kind::Insert;
    insert.entityName = VLMAttachmentEntityName;
    insert.identifier = QStringLiteral("remote-attachment");
    insert.values = {{VLMAttachmentOwner, QVariant::fromValue(VLMTransactionReference{VLMTaskEntityName, owner->persistentIdentifier()})},
                     {VLMAttachmentName, QStringLiteral("remote.txt")},
                     {VLMAttachmentDataIdentifier, QStringLiteral("remote01")}};
    remote.operations.push_back(insert);
    ASSERT_TRUE(VLMPackage::writeFileAtomically(VLMPackage::transactionsDirectory(pkg.path),
                                                VLMPackage::transactionFileName(remote.identifier, remote.date, false),
                                                VLMTransactionCoding::encode(remote, false), nullptr));
    const QString orphan = oldFile(QStringLiteral("orphan01"));

    ASSERT_TRUE(clean());
    EXPECT_TRUE(present(remoteFile));
    EXPECT_FALSE(present(orphan)) << "the sweep still ran";

    store->documentClosed();
    store = pkg.open(false);
    ASSERT_TRUE(store);
    auto* attachment = static_cast<VLMAttachment*>(
        store->editingContext()->objectWithPersistentIdentifier(VLMAttachmentEntityName, QStringLiteral("remote-attachment")));
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->contents(), QByteArray("from another client"));
}
