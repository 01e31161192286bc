#pragma once
// A file attached to an object. Its bytes live in the package under its data
// identifier, never under its name: the name comes from outside and only
// ever labels the file. Several attachments may share one data identifier
// (one file held by several items).

#include "Platform/Error.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMObject.h"

#include <QVariant>
#include <optional>

class VLMXMLDataStore;

// Posted (object: the store) when files appear in or leave the package's
// attachment storage; the user info lists the data identifiers concerned
// under VLMAttachmentDataIdentifiersKey.
inline const QString VLMAttachmentStorageDidChangeNotification = QStringLiteral("VLMAttachmentStorageDidChangeNotification");
inline const QString VLMAttachmentDataIdentifiersKey = QStringLiteral("VLMAttachmentDataIdentifiers");

enum VLMAttachmentErrorCode : int {
    VLMErrorAttachmentNoData = 70,        // the attachment has no stored data, or it cannot be read
    VLMErrorAttachmentExportFailed = 71,  // the target folder is missing or the file could not be written
    VLMErrorAttachmentNotAllowed = 72,    // the owner cannot take files, or the store lacks the capability
};

class VLMAttachment : public VLMObject {
public:
    enum : int { OwnerIndex = 2, NameIndex, DataIdentifierIndex, SizeIndex, AttributeCount };
    explicit VLMAttachment(const TDOEntity* entity) : VLMObject(entity) {}

    TDOObject* ownerIfPresent() const { return referenceValue(OwnerIndex); }
    QString name() const { return stringValue(NameIndex); }
    // Refuses names that could leave a directory: empty, ".", "..", path separators, NUL, over 255 bytes.
    bool setName(const QString& name, platform::Error* outError = nullptr);
    QString dataIdentifier() const { return stringValue(DataIdentifierIndex); }
    qint64 fileSize() const { return integerValue(SizeIndex); }
    // When the file was attached.
    QDateTime creationDate() const { return dateAdded(); }

    static bool isSafeFileName(const QString& name);
    // Data identifiers name files in the package: letters, digits, '-' and '_' only.
    static bool isSafeDataIdentifier(const QString& identifier);

    // ---- files ----
    // Stores `data` in the owner's package and attaches it to `owner` (an
    // object that canAcceptAttachments) as `name`, in one undo step. Nothing
    // is changed when the name is unsafe, the owner cannot take files or the
    // bytes cannot be written.
    static VLMAttachment* createAttachment(TDOObject* owner, const QString& name, const QByteArray& data,
                                           platform::Error* outError = nullptr);
    // The stored bytes.
    std::optional<QByteArray> contents(platform::Error* outError = nullptr) const;
    // Writes the bytes into `directory` under the attachment's name made safe
    // for a file system ("name 2.ext", "name 3.ext", … when taken; nothing
    // existing is ever replaced) and answers the file's path. The file
    // appears whole or not at all, and never outside `directory`.
    std::optional<QString> exportContentsToDirectoryAtURL(const QString& directory, platform::Error* outError = nullptr) const;
    // The file name an export starts from: the name without characters that
    // trouble file systems or shells (control characters, a leading dot or
    // dash, trailing dots and spaces); "Attachment" when nothing is left.
    static QString exportFileNameForName(const QString& name);
    // Detaches the attachment from its owner and deletes it, in one undo step
    // (undo brings it back attached). The bytes stay in the package: other
    // attachments may share them, and undo needs them; a clean-up removes
    // files no attachment refers to.
    bool disassociateFromOwnerAndDelete(platform::Error* outError = nullptr);
    // Another part (sync) has put the files of these data identifiers (a
    // QStringList, or a list of strings) into the package's storage. Only for
    // databases with XMLCapabilityExternalAttachments; each file must be
    // there. Posts VLMAttachmentStorageDidChangeNotification.
    static bool attachmentsMovedToExternalStorage(const QVariant& dataIdentifiers, VLMXMLDataStore* store,
                                                  platform::Error* outError = nullptr);
};
