// What the store asks its document: identity, place, type, undo manager and
// the attributes of whole copies.
#include "StoreTestSupport.h"

#include "Platform/UndoManager.h"

#include <QObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace storetest;

namespace {

// Checks which answers a store gives by itself and which it takes from its delegate. The delegate
// here returns fixed answers that differ from those of a bare store, so an assertion can tell the
// two sources apart, and it logs each request for file attributes in `asked`. One test opens a
// store with no delegate. The other attaches a store to an existing package through this delegate,
// undoes an edit through its undo manager, then asks for a whole copy twice, once with attributes
// granted and once refused.
struct DocumentLikeDelegate : VLMDataStoreDelegate {
    platform::UndoManager undo;
    QObject document;
    bool isDefault = true;
    // An empty optional stands for a refusal, in which case `attributeError` is passed out as the
    // reason. The mode given here is the one looked for on disk after the first copy.
    std::optional<QVariantMap> attributes = QVariantMap{{VLMFilePosixPermissionsAttributeKey, 0700}};
    platform::Error attributeError;
    struct Asked {
        QString path, type;
        bool exporting = false;
        QString original;
    };
    std::vector<Asked> asked;

    bool isDefaultDataStore(const VLMXMLDataStore*) override { return isDefault; }
    bool isArchiveDataStore(const VLMXMLDataStore*) override { return false; }
    QString urlForDataStore(const VLMXMLDataStore*) override { return QStringLiteral("/elsewhere/Shown.vldb"); }
    QString fileTypeForDataStore(const VLMXMLDataStore*) override { return VLMBackupDocumentType; }
    platform::UndoManager* undoManagerForStore(const VLMXMLDataStore*) override { return &undo; }
    QObject* documentForStore(const VLMXMLDataStore*) override { return &document; }
    std::optional<QVariantMap> dataStoreFileAttributesToWriteToURL(VLMXMLDataStore*, const QString& path, const QString& type,
                                                                   bool exporting, const QString& original,
                                                                   platform::Error* outError) override
    {
        // Logged ahead of the refusal check, so a refused request is recorded as well.
        asked.push_back({path, type, exporting, original});
        if (!attributes)
            platform::setError(outError, attributeError);
        return attributes;
    }
};

TEST(StoreDelegate, WithoutADelegateTheStoreAnswersForItself)
{
    Package pkg;
    auto store = pkg.create();
    EXPECT_FALSE(store->isDefaultDataStore());
    EXPECT_FALSE(store->isArchiveDataStore());
    EXPECT_EQ(store->url(), pkg.path);
    EXPECT_EQ(store->fileType(), VLMDocumentType);
    EXPECT_EQ(store->document(), nullptr);
    EXPECT_EQ(store->undoManager(), nullptr);
}

TEST(StoreDelegate, TheDocumentsAnswersAreUsed)
{
    Package pkg;
    // Made and closed first, because the store under test has to attach to a package that already
    // exists.
    pkg.create()->documentClosed();
    DocumentLikeDelegate delegate;
    // With grouping by event off, the explicit begin and end calls below decide what a single
    // undo() reverts.
    delegate.undo.setGroupsByEvent(false);
    VLMXMLDataStore store(&delegate);
    platform::Error error;
    ASSERT_TRUE(store.attachToExistingFileAtAbsoluteURL(pkg.path, true, nullptr, &error)) << error.debugDescription().toStdString();
    EXPECT_TRUE(store.isDefaultDataStore());
    // The store was attached to `pkg.path`, yet it reports the delegate's location: the answer
    // replaces the real path for callers, not the place where the files are.
    EXPECT_EQ(store.url(), QStringLiteral("/elsewhere/Shown.vldb"));
    EXPECT_EQ(store.fileType(), VLMBackupDocumentType);
    EXPECT_EQ(store.document(), &delegate.document);

    // Edits are undoable through the document's undo manager.
    ASSERT_EQ(store.undoManager(), &delegate.undo);
    store.editingContext()->setAutomaticallyProcessesPendingChanges(false);
    delegate.undo.beginUndoGrouping();
    VLMTask::createInboxInEditingContext(store.editingContext(), true)->setName(QStringLiteral("undo me"));
    delegate.undo.endUndoGrouping();
    ASSERT_TRUE(delegate.undo.canUndo());
    delegate.undo.undo();
    EXPECT_TRUE(store.editingContext()->inboxTasks().empty());

    // A whole copy gets the document's attributes.
    const QString copy = pkg.dir.path() + QStringLiteral("/Copy.vldb");
    ASSERT_TRUE(store.writeEntireContentsToNewWrapperAtAbsoluteURL(copy, VLMBackupDocumentType, true, pkg.path, &error))
        << error.debugDescription().toStdString();
    ASSERT_EQ(delegate.asked.size(), 1u);
    EXPECT_EQ(delegate.asked[0].path, copy);
    EXPECT_EQ(delegate.asked[0].type, VLMBackupDocumentType);
    EXPECT_TRUE(delegate.asked[0].exporting);
    EXPECT_EQ(delegate.asked[0].original, pkg.path);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
    // `st_mode` also carries the file type, which the mask drops: a directory with mode 040700
    // leaves 0700. The mask keeps the setuid, setgid and sticky bits, so one of those set by
    // mistake would fail here too.
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Refused attributes stop the copy: the existing one stays as it was.
    const QStringList before = transactionFiles(copy);
    delegate.attributes.reset();
    delegate.attributeError = platform::Error::make(QStringLiteral("Test"), 7, QStringLiteral("no attributes"));
    // Cleared so that the check below can only be met by an error from this call.
    error = {};
    EXPECT_FALSE(store.writeEntireContentsToNewWrapperAtAbsoluteURL(copy, VLMBackupDocumentType, false, pkg.path, &error));
    EXPECT_TRUE(error.is(QStringLiteral("Test"), 7)) << error.debugDescription().toStdString();
    EXPECT_EQ(transactionFiles(copy), before);
    // Hidden entries are listed too, so a temporary beside the copy is found even if its name
    // starts with a dot.
    EXPECT_EQ(QDir(pkg.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(VLMPackage::temporaryPrefix),
              QStringList()) << "no temporary left";
    store.documentClosed();
}

} // namespace
