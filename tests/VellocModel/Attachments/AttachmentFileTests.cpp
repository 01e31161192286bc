// Attachments' files: attaching bytes, reading them back, exporting, detaching
// and files moved into the package by sync.
#include "AttachmentTestSupport.h"

#include <QFileInfo>
#include <sys/stat.h>

using namespace attachmenttest;

namespace {

// Every test starts from a saved action inside a project, with nothing left to undo, so later
// checks of hasChanges() and canUndo() see only what the test itself did. The export folder is a
// temporary directory of its own that starts empty, which lets tests compare its whole listing.
struct AttachmentFiles : ::testing::Test, StoreFixture {
    VLMTask* owner = nullptr;
    QTemporaryDir exportDir;

    AttachmentFiles()
    {
        owner = action(QStringLiteral("Pay taxes"), project(QStringLiteral("Household"))->task());
        saveClean();
    }
    // Reports a failure with EXPECT, because gtest's ASSERT macros return void and cannot stand in
    // a function with a result. A null attachment therefore reaches the caller, and tests check it
    // with ASSERT_TRUE before they dereference it.
    VLMAttachment* attach(const QString& name, const QByteArray& data)
    {
        platform::Error error;
        VLMAttachment* a = VLMAttachment::createAttachment(owner, name, data, &error);
        EXPECT_TRUE(a) << error.debugDescription().toStdString();
        return a;
    }
    QString attachmentsDir() const { return VLMPackage::attachmentsDirectory(pkg.path); }
};

} // namespace

TEST_F(AttachmentFiles, CreatingStoresTheBytesUnderAFreshIdentifier)
{
    // Both recorders have to exist before attach() runs, or the notifications it causes would go
    // unrecorded.
    Posted storage(VLMAttachmentStorageDidChangeNotification, store.get());
    DidChange changes(context);
    VLMAttachment* a = attach(QStringLiteral("Receipt.pdf"), QByteArrayLiteral("%PDF-1.4 receipt"));
    ASSERT_TRUE(a);
    // changes.inserted is looked at only after this call, since pending changes must be processed
    // before the context's observers are told of them.
    context->processPendingChanges();

    EXPECT_EQ(a->ownerIfPresent(), owner);
    EXPECT_EQ(a->name(), QStringLiteral("Receipt.pdf"));
    // "%PDF-1.4" is 8 bytes, the space 1 and "receipt" 7, which makes 16.
    EXPECT_EQ(a->fileSize(), 16);
    EXPECT_EQ(a->creationDate(), pkg.clock.now);
    // The file in the storage is named by the data identifier and not by the user's file name, so
    // two attachments with the same name cannot collide. The directory listing below must hold
    // just that identifier.
    EXPECT_NE(a->dataIdentifier(), a->name());
    EXPECT_TRUE(VLMAttachment::isSafeDataIdentifier(a->dataIdentifier()));
    EXPECT_EQ(a->contents(), QByteArrayLiteral("%PDF-1.4 receipt"));
    EXPECT_EQ(entries(attachmentsDir()), QStringList{a->dataIdentifier()});
    EXPECT_TRUE(changes.inserted.contains(a));
    ASSERT_EQ(storage.notifications.size(), 1u);
    EXPECT_EQ(storage.notifications[0].userInfo.value(VLMAttachmentDataIdentifiersKey).toStringList(),
              QStringList{a->dataIdentifier()});
    EXPECT_EQ(objectsIn(owner->valueForKey(VLMNamedObjectAttachments)), std::vector<TDOObject*>{a});

    // Saved and read back.
    const QString id = a->dataIdentifier();
    // Both identifiers are copied out as strings because a, owner and context belong to the store
    // that is let go below. After store.reset() only these copies may be used for comparison.
    const QString ownerId = owner->persistentIdentifier();
    platform::Error error;
    ASSERT_TRUE(store->saveTransaction(&error)) << error.debugDescription().toStdString();
    store.reset();
    auto reopened = pkg.open(false);
    ASSERT_TRUE(reopened);
    // Only one attachment was created in this database, so the first one registered is the one to
    // compare.
    auto* back = static_cast<VLMAttachment*>(reopened->editingContext()->registeredObjects(VLMAttachmentEntityName).front());
    EXPECT_EQ(back->dataIdentifier(), id);
    EXPECT_EQ(back->contents(), QByteArrayLiteral("%PDF-1.4 receipt"));
    EXPECT_EQ(back->ownerIfPresent()->persistentIdentifier(), ownerId);
}

TEST_F(AttachmentFiles, CreatingIsOneUndoStep)
{
    VLMAttachment* a = attach(QStringLiteral("Receipt.pdf"), QByteArrayLiteral("bytes"));
    ASSERT_TRUE(a);
    context->processPendingChanges();
    ASSERT_TRUE(undo.canUndo());
    // A single undo must take back the object and its link to the owner together. The context then
    // equals the saved state again, hence no changes and no further step to undo.
    undo.undo();
    context->processPendingChanges();
    EXPECT_TRUE(a->isDeleted());
    EXPECT_EQ(context->registeredObjectCount(VLMAttachmentEntityName), 0u);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    context->processPendingChanges();
    EXPECT_FALSE(a->isDeleted());
    EXPECT_EQ(a->ownerIfPresent(), owner);
    // Readable contents after the redo show that the undo removed the object but left its bytes in
    // the storage. Deleting the file on undo would make this redo bring back an attachment without
    // data.
    EXPECT_EQ(a->contents(), QByteArrayLiteral("bytes"));
}

TEST_F(AttachmentFiles, CreatingRefusesUnsafeNamesAndOwnersThatCannotHoldFiles)
{
    // A perspective is an object of the same context but of an entity that cannot hold files, so
    // it passes every check except the one on the owner's kind.
    auto* perspective = context->insertNewObjectForEntityForName(VLMPerspectiveEntityName);
    VLMTask* deleted = action(QStringLiteral("Gone"), owner);
    // The deletion is saved before the cases run, so that hasChanges() at the end can only be true
    // if a refused call left something behind. The pointer is still passed on, as a caller holding
    // a stale object would do.
    context->deleteObject(deleted);
    saveClean();
    // The first three cases have a valid owner and a bad name, the last three a valid name and a
    // bad owner, so each error code can come from one cause only.
    struct Case {
        const char* what;
        TDOObject* owner;
        QString name;
        int code;
    } cases[] = {
        {"a path", owner, QStringLiteral("../../etc/passwd"), VLMErrorUnsafeFileName},
        {"dot-dot", owner, QStringLiteral(".."), VLMErrorUnsafeFileName},
        {"empty", owner, QString(), VLMErrorUnsafeFileName},
        {"perspective", perspective, QStringLiteral("a.txt"), VLMErrorAttachmentNotAllowed},
        {"deleted owner", deleted, QStringLiteral("a.txt"), VLMErrorAttachmentNotAllowed},
        {"no owner", nullptr, QStringLiteral("a.txt"), VLMErrorAttachmentNotAllowed},
    };
    for (const Case& c : cases) {
        platform::Error error;
        EXPECT_FALSE(VLMAttachment::createAttachment(c.owner, c.name, QByteArrayLiteral("x"), &error)) << c.what;
        EXPECT_TRUE(error.is(VLMErrorDomain, c.code)) << c.what << " " << error.debugDescription().toStdString();
    }
    // Refusals must come before any effect: no object inserted, no pending change and no bytes
    // written to the storage.
    EXPECT_EQ(context->registeredObjectCount(VLMAttachmentEntityName), 0u);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(entries(attachmentsDir()).isEmpty());
}

TEST_F(AttachmentFiles, ExportFileNamesAreMadeSafe)
{
    // Leading dots and dashes go, as do control characters and trailing dots and spaces; "..." has
    // nothing left and gets the fallback name. The literal with control characters is split before
    // "b" because the escape \x1f would otherwise swallow it as another hex digit. In the last
    // case é takes two bytes in UTF-8: 127 of them make 254 bytes, while 128 would make 256 and
    // exceed the 255 bytes common file systems allow for a name.
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {QStringLiteral("Report.pdf"), QStringLiteral("Report.pdf")},
        {QStringLiteral(".bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral("-rf"), QStringLiteral("rf")},
        {QStringLiteral("a\x01\x1f" "b\x7f.txt"), QStringLiteral("ab.txt")},
        {QStringLiteral("notes. . "), QStringLiteral("notes")},
        {QStringLiteral("..."), QStringLiteral("Attachment")},
        {QStringLiteral("Überweisung – März.pdf"), QStringLiteral("Überweisung – März.pdf")},
        {QString(300, QChar(u'é')), QString(127, QChar(u'é'))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLMAttachment::exportFileNameForName(c.name), c.expected) << c.name.toStdString();
}

TEST_F(AttachmentFiles, ExportWritesTheBytesAndNeverReplacesAFile)
{
    VLMAttachment* a = attach(QStringLiteral("Report.pdf"), QByteArrayLiteral("report bytes"));
    VLMAttachment* plain = attach(QStringLiteral("notes"), QByteArrayLiteral("plain"));
    ASSERT_TRUE(a && plain);
    const QString dir = exportDir.path();
    // Occupies the first numbered name in advance, so the second export has to go past 2 and take
    // 3.
    writeAll(dir + QStringLiteral("/Report 2.pdf"), QByteArrayLiteral("the user's own file"));

    platform::Error error;
    const std::optional<QString> first = a->exportContentsToDirectoryAtURL(dir, &error);
    const std::optional<QString> second = a->exportContentsToDirectoryAtURL(dir, &error);
    const std::optional<QString> third = plain->exportContentsToDirectoryAtURL(dir, &error);
    // Without an extension the number goes at the very end: "notes" becomes "notes 2", whereas
    // "Report.pdf" gets it before the dot.
    const std::optional<QString> fourth = plain->exportContentsToDirectoryAtURL(dir, &error);
    ASSERT_TRUE(first && second && third && fourth) << error.debugDescription().toStdString();
    EXPECT_EQ(*first, dir + QStringLiteral("/Report.pdf"));
    EXPECT_EQ(*second, dir + QStringLiteral("/Report 3.pdf"));
    EXPECT_EQ(*third, dir + QStringLiteral("/notes"));
    EXPECT_EQ(*fourth, dir + QStringLiteral("/notes 2"));
    EXPECT_EQ(readAll(*first), QByteArrayLiteral("report bytes"));
    EXPECT_EQ(readAll(*second), QByteArrayLiteral("report bytes"));
    EXPECT_EQ(readAll(*fourth), QByteArrayLiteral("plain"));
    EXPECT_EQ(readAll(dir + QStringLiteral("/Report 2.pdf")), QByteArrayLiteral("the user's own file"));
    // Nothing else: no temporary file is left behind.
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("Report 2.pdf"), QStringLiteral("Report 3.pdf"), QStringLiteral("Report.pdf"),
                                         QStringLiteral("notes"), QStringLiteral("notes 2")}));
}

TEST_F(AttachmentFiles, ExportDoesNotFollowALinkAtTheTargetName)
{
    VLMAttachment* a = attach(QStringLiteral("Report.pdf"), QByteArrayLiteral("report bytes"));
    ASSERT_TRUE(a);
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.path() + QStringLiteral("/victim");
    writeAll(victim, QByteArrayLiteral("keep me"));
    ASSERT_TRUE(QFile::link(victim, exportDir.path() + QStringLiteral("/Report.pdf")));
    // This link points to nothing, so a check that follows links would call the name free, and
    // writing through it would create a file in the other directory. Both links must count as
    // taken names, which leaves "Report 3.pdf".
    ASSERT_TRUE(QFile::link(elsewhere.path() + QStringLiteral("/dangling"), exportDir.path() + QStringLiteral("/Report 2.pdf")));

    const std::optional<QString> written = a->exportContentsToDirectoryAtURL(exportDir.path());
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, exportDir.path() + QStringLiteral("/Report 3.pdf"));
    EXPECT_EQ(readAll(victim), QByteArrayLiteral("keep me"));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.path() + QStringLiteral("/dangling")));
}

TEST_F(AttachmentFiles, ExportFailuresNameTheFolderAndLeaveNothing)
{
    VLMAttachment* a = attach(QStringLiteral("Report.pdf"), QByteArrayLiteral("report bytes"));
    // Inserted directly instead of through createAttachment(), so it has a name but no stored
    // bytes.
    auto* empty = static_cast<VLMAttachment*>(context->insertNewObjectForEntityForName(VLMAttachmentEntityName));
    ASSERT_TRUE(a && empty);
    ASSERT_TRUE(empty->setName(QStringLiteral("Empty.txt")));
    const QString file = exportDir.path() + QStringLiteral("/plain-file");
    writeAll(file, "x");
    const QString readOnly = exportDir.path() + QStringLiteral("/read-only");
    ASSERT_TRUE(QDir().mkdir(readOnly));
    ::chmod(QFile::encodeName(readOnly).constData(), 0555);
    // Permission bits do not stop root, so the read-only case could not fail there. The loop skips
    // it when access() reports the folder as writable.
    const bool canWriteAnyway = ::access(QFile::encodeName(readOnly).constData(), W_OK) == 0; // running as root

    const struct {
        const char* what;
        VLMAttachment* attachment;
        QString directory;
        int code;
    } cases[] = {
        {"missing folder", a, exportDir.path() + QStringLiteral("/missing"), VLMErrorAttachmentExportFailed},
        {"a file, not a folder", a, file, VLMErrorAttachmentExportFailed},
        {"no stored data", empty, exportDir.path(), VLMErrorAttachmentNoData},
        {"read-only folder", a, readOnly, VLMErrorAttachmentExportFailed},
    };
    for (const auto& c : cases) {
        if (canWriteAnyway && c.directory == readOnly)
            continue;
        platform::Error error;
        EXPECT_FALSE(c.attachment->exportContentsToDirectoryAtURL(c.directory, &error)) << c.what;
        EXPECT_TRUE(error.is(VLMErrorDomain, c.code)) << c.what << " " << error.debugDescription().toStdString();
        // Only these failures concern the folder, so only their text must name it; the case
        // without data fails whatever the target is.
        if (c.code == VLMErrorAttachmentExportFailed) {
            EXPECT_TRUE(error.localizedDescription().contains(c.directory)) << c.what;
        }
    }
    EXPECT_TRUE(entries(readOnly).isEmpty());
    // The listing holds just the two entries made by the test, so neither an "Empty.txt" nor a
    // partly written file was left by the failed exports.
    EXPECT_EQ(entries(exportDir.path()), (QStringList{QStringLiteral("plain-file"), QStringLiteral("read-only")}));
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
}

TEST_F(AttachmentFiles, DisassociatingDeletesInOneUndoStepAndKeepsTheBytes)
{
    VLMAttachment* a = attach(QStringLiteral("Receipt.pdf"), QByteArrayLiteral("bytes"));
    ASSERT_TRUE(a);
    saveClean();
    // Taken before the deletion, since the storage is asked for the bytes by this identifier once
    // the attachment is gone.
    const QString id = a->dataIdentifier();
    DidChange changes(context);

    platform::Error error;
    ASSERT_TRUE(a->disassociateFromOwnerAndDelete(&error)) << error.debugDescription().toStdString();
    context->processPendingChanges();
    EXPECT_TRUE(a->isDeleted());
    EXPECT_TRUE(changes.deleted.contains(a));
    EXPECT_TRUE(objectsIn(owner->valueForKey(VLMNamedObjectAttachments)).empty());
    EXPECT_TRUE(store->attachmentData(id, nullptr).has_value()) << "undo still needs the file";

    // A second call is refused.
    EXPECT_FALSE(a->disassociateFromOwnerAndDelete(&error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorAttachmentNotAllowed));

    // One undo restores the object and its owner. As the attachment was saved before, the context
    // then matches the saved state and has no changes.
    undo.undo();
    context->processPendingChanges();
    EXPECT_FALSE(a->isDeleted());
    EXPECT_EQ(a->ownerIfPresent(), owner);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(a->contents(), QByteArrayLiteral("bytes"));
    EXPECT_FALSE(undo.canUndo()) << "detaching and deleting are one step";
}

TEST_F(AttachmentFiles, FilesMovedToExternalStorageNeedTheCapabilityAndTheFiles)
{
    VLMAttachment* a = attach(QStringLiteral("Receipt.pdf"), QByteArrayLiteral("bytes"));
    ASSERT_TRUE(a);
    const QStringList ids{a->dataIdentifier()};
    Posted storage(VLMAttachmentStorageDidChangeNotification, store.get());
    platform::Error error;

    // The file is in the storage, so the missing capability is the only reason for this refusal.
    // Enabling it afterwards lets the first case below succeed with the very same identifiers.
    EXPECT_FALSE(VLMAttachment::attachmentsMovedToExternalStorage(ids, store.get(), &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorAttachmentNotAllowed));
    ASSERT_TRUE(store->enableCapabilitiesNamed({XMLCapabilityExternalAttachments}, &error));

    const struct {
        const char* what;
        QVariant identifiers;
        int code; // 0 = success
    } cases[] = {
        {"present", ids, 0},
        {"missing file", QStringList{QStringLiteral("NotThere123")}, VLMErrorAttachmentNoData},
        {"unsafe identifier", QStringList{QStringLiteral("../transactions")}, VLMErrorUnsafeFileName},
        {"not a list", QVariant::fromValue(QVariantMap{{QStringLiteral("a"), 1}}), VLMErrorAttachmentNoData},
    };
    for (const auto& c : cases) {
        // The recorder lives across all cases, so the notification of the successful first case
        // has to be cleared before the failing ones can be checked for silence.
        storage.notifications.clear();
        platform::Error e;
        const bool ok = VLMAttachment::attachmentsMovedToExternalStorage(c.identifiers, store.get(), &e);
        EXPECT_EQ(ok, c.code == 0) << c.what;
        if (c.code) {
            EXPECT_TRUE(e.is(VLMErrorDomain, c.code)) << c.what << " " << e.debugDescription().toStdString();
            EXPECT_TRUE(storage.notifications.empty()) << c.what;
        } else {
            ASSERT_EQ(storage.notifications.size(), 1u);
            // Observers learn both which store is concerned and which identifiers to look at
            // again.
            EXPECT_EQ(storage.notifications[0].object, store.get());
            EXPECT_EQ(storage.notifications[0].userInfo.value(VLMAttachmentDataIdentifiersKey).toStringList(), ids);
        }
    }
    EXPECT_FALSE(VLMAttachment::attachmentsMovedToExternalStorage(ids, nullptr, &error));
}
