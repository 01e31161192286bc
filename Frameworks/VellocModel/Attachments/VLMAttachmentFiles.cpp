// Attachments' files: adding bytes to an object, reading them back, exporting
// them to a folder, detaching, and files that sync moved into the package.
#include "VellocModel/Objects/VLMAttachment.h"

#include "Platform/AtomicFile.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/TesselDataObjects/TDOEditingContext.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/VLMTr.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

// The path key is added only when there is a path, so a reader of the error does not meet an empty
// one.
platform::Error attachmentError(int code, const QString& description, const QString& path = QString())
{
    platform::Error error = platform::Error::make(VLMErrorDomain, code, description);
    return path.isEmpty() ? error : error.withUserInfoValue(VLMErrorFilePathKey, path);
}

// Gives the messages a subject even for an attachment without a name.
QString describe(const VLMAttachment* attachment)
{
    return attachment->name().isEmpty() ? VLMTr::tr("the attachment") : QStringLiteral("“%1”").arg(attachment->name());
}

// One undo step around `body`, when the context has an undo manager.
template <typename F>
auto inUndoGroup(TDOEditingContext* context, const QString& actionName, F&& body)
{
    // Without a context or an undo manager the body still runs, just ungrouped.
    platform::UndoManager* undo = context ? context->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    // The result is held until the group is closed, so the caller gets it with the undo step
    // complete. The action name is set while the group is still open.
    auto result = body();
    if (undo) {
        undo->setActionName(actionName);
        undo->endUndoGrouping();
    }
    return result;
}

// Cuts `text` (whole code points) so its UTF-8 form takes at most `bytes`.
QString truncatedToUtf8Bytes(const QString& text, qsizetype bytes)
{
    QString result = text;
    // The size is measured again after each cut, since a character takes one to four bytes in
    // UTF-8. When a cut removes the low half of a surrogate pair, the high half goes too: "ab"
    // followed by an emoji is 6 bytes, and a limit of 5 leaves "ab". A limit of zero or less gives
    // an empty text.
    while (!result.isEmpty() && result.toUtf8().size() > bytes) {
        result.chop(1);
        if (!result.isEmpty() && result.back().isHighSurrogate())
            result.chop(1);
    }
    return result;
}

} // namespace

// Turns a stored name into one that can be written to a folder, by cleaning it rather than
// refusing it. For example, "../notes/a.txt " loses its slashes, then its leading dots, then its
// trailing space, and becomes "notesa.txt". Separators go first, so a dot or dash that stood
// behind one is caught by the trimming that follows.
QString VLMAttachment::exportFileNameForName(const QString& name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || c == QLatin1Char('/') || c == QLatin1Char('\\') || u == 0)
            continue;
        cleaned.append(c);
    }
    // A leading dot hides the file; a leading dash reads as an option to tools.
    qsizetype start = 0;
    // One loop tests for all three kinds, so a mixed start such as ". -" is removed completely.
    while (start < cleaned.size()
           && (cleaned[start] == QLatin1Char('.') || cleaned[start] == QLatin1Char('-') || cleaned[start].isSpace()))
        ++start;
    cleaned = cleaned.mid(start);
    while (!cleaned.isEmpty() && (cleaned.back() == QLatin1Char('.') || cleaned.back().isSpace()))
        cleaned.chop(1);
    // Names made up of nothing but removed characters, such as "..." or "/", end here and get a
    // fixed name, so the result is not empty.
    if (cleaned.isEmpty())
        return QStringLiteral("Attachment");
    return truncatedToUtf8Bytes(cleaned, 255);
}

// The owner, the name and the database are checked before any bytes are stored. The bytes go in
// next, and the object that refers to them is created last, so a failed store leaves no attachment
// without its file.
VLMAttachment* VLMAttachment::createAttachment(TDOObject* owner, const QString& name, const QByteArray& data,
                                               platform::Error* outError)
{
    // The cast gives null both for a null owner and for an object of another class, so one test
    // refuses both. The message therefore checks the owner again before asking for its
    // description.
    auto* vlmOwner = dynamic_cast<VLMObject*>(owner);
    if (!vlmOwner || !vlmOwner->canAcceptAttachments()) {
        platform::setError(outError, attachmentError(VLMErrorAttachmentNotAllowed,
                                                     VLMTr::tr("%1 cannot hold attached files.")
                                                         .arg(owner ? owner->shortDescription() : QStringLiteral("Nothing"))));
        return nullptr;
    }
    // An unsuitable name is refused here and not repaired, unlike on export, so the caller learns
    // that its name was not accepted.
    if (!isSafeFileName(name)) {
        platform::setError(outError, attachmentError(VLMErrorUnsafeFileName,
                                                     VLMTr::tr("“%1” cannot be used as an attachment name.").arg(name)));
        return nullptr;
    }
    VLMXMLDataStore* store = VLMXMLDataStore::dataStoreForManagedObject(owner);
    if (!store) {
        platform::setError(outError, attachmentError(VLMErrorNotConnected,
                                                     VLMTr::tr("%1 is not in a database, so no file can be attached to it.")
                                                         .arg(owner->shortDescription())));
        return nullptr;
    }
    const std::optional<QString> identifier = store->storeAttachmentData(data, outError);
    // The store was handed outError directly and has the reason; no object exists yet, so there is
    // nothing to undo.
    if (!identifier)
        return nullptr;
    TDOEditingContext* context = owner->editingContext();
    // The insertion and the four values form one group, so a single undo takes back the whole
    // attachment and not just its last value.
    auto* attachment = inUndoGroup(context, VLMTr::tr("Add Attachment"), [&] {
        auto* a = static_cast<VLMAttachment*>(context->insertNewObjectForEntityForName(VLMAttachmentEntityName));
        a->setStoredValue(OwnerIndex, referenceVariant(owner));
        a->setStoredValue(NameIndex, name);
        a->setStoredValue(DataIdentifierIndex, *identifier);
        a->setStoredValue(SizeIndex, QVariant::fromValue<qint64>(data.size()));
        return a;
    });
    // Posted after the undo group is closed, when the attachment has its owner, name, identifier
    // and size. The store is the sender, so observers can listen to one database.
    platform::NotificationCenter::defaultCenter().postNotification(
        VLMAttachmentStorageDidChangeNotification, store, {{VLMAttachmentDataIdentifiersKey, QStringList{*identifier}}});
    return attachment;
}

// An empty file is a valid result: it gives an empty array, while nullopt means the bytes could
// not be had and outError says why.
std::optional<QByteArray> VLMAttachment::contents(platform::Error* outError) const
{
    if (dataIdentifier().isEmpty()) {
        platform::setError(outError, attachmentError(VLMErrorAttachmentNoData,
                                                     VLMTr::tr("The attachment %1 has no stored file.").arg(describe(this))));
        return std::nullopt;
    }
    VLMXMLDataStore* store = VLMXMLDataStore::dataStoreForManagedObject(this);
    if (!store) {
        platform::setError(outError, attachmentError(VLMErrorNotConnected,
                                                     VLMTr::tr("The attachment %1 is not in a database.").arg(describe(this))));
        return std::nullopt;
    }
    // The store's error is kept apart so it can be attached as the underlying cause. Its file
    // path, if it has one, is lifted into the outer error.
    platform::Error readError;
    std::optional<QByteArray> data = store->attachmentData(dataIdentifier(), &readError);
    if (!data)
        platform::setError(outError, attachmentError(VLMErrorAttachmentNoData,
                                                     VLMTr::tr("The file of the attachment %1 cannot be read.").arg(describe(this)),
                                                     readError.userInfoValue(VLMErrorFilePathKey).toString())
                                         .withUnderlyingError(readError));
    return data;
}

std::optional<QString> VLMAttachment::exportContentsToDirectoryAtURL(const QString& directory, platform::Error* outError) const
{
    const QFileInfo dirInfo(directory);
    if (directory.isEmpty() || !dirInfo.isDir()) {
        platform::setError(outError, attachmentError(VLMErrorAttachmentExportFailed,
                                                     VLMTr::tr("“%1” is not a folder to export %2 into.").arg(directory, describe(this)),
                                                     directory));
        return std::nullopt;
    }
    // The bytes are read before a file name is tried, so an unreadable attachment leaves nothing
    // behind in the folder. contents has already filled outError.
    const std::optional<QByteArray> data = contents(outError);
    if (!data)
        return std::nullopt;

    const QString dir = dirInfo.absoluteFilePath();
    const QString fileName = exportFileNameForName(name());
    // "Report.pdf" → base "Report", extension ".pdf"; a name without a dot has no extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The last dot decides: "archive.tar.gz" splits into "archive.tar" and ".gz", so its second
    // export is "archive.tar 2.gz". The cleaned name does not start with a dot, so a dot that is
    // found has a base before it.
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    const QString base = dot > 0 ? fileName.left(dot) : fileName;

    auto writeFailure = [&](int err) {
        platform::setError(outError, attachmentError(VLMErrorAttachmentExportFailed,
                                                     VLMTr::tr("%1 could not be exported to “%2”: %3.")
                                                         .arg(describe(this), dir, QString::fromLocal8Bit(std::strerror(err))),
                                                     dir));
        return std::nullopt;
    };
    // Written whole under the first free name: nothing already in the folder is replaced.
    platform::AtomicFile::Options options;
    options.mode = 0644;
    options.temporaryPrefix = VLMPackage::temporaryPrefix;
    // With this off, an occupied name makes the write fail at its rename step, which the loop
    // below takes as the sign to try the next number.
    options.replaceExisting = false;
    // The first try has no number and the second has 2: "Report.pdf", then "Report 2.pdf". The
    // search is bounded, and after 9999 occupied names it reports EEXIST.
    for (int number = 1; number < 10000; ++number) {
        const QString suffix = number == 1 ? QString() : QStringLiteral(" %1").arg(number);
        // Room for the number is taken from the base, so the extension stays whole. With a
        // 251-byte ASCII base and ".pdf", the first name fits exactly in 255 bytes; the suffix "
        // 2" lowers the limit to 249, and the base loses two characters.
        const QString stem = truncatedToUtf8Bytes(base, 255 - (suffix + extension).toUtf8().size());
        const QString candidate = dir + QLatin1Char('/') + stem + suffix + extension;
        // Saves writing the whole file just to find the name taken. It does not settle the matter,
        // since the name can be occupied before the write finishes.
        if (QFileInfo::exists(candidate))
            continue;
        platform::Error error;
        platform::AtomicFile::Step failed = platform::AtomicFile::Step::Create;
        if (platform::AtomicFile::write(candidate, *data, options, &error, &failed))
            return candidate;
        // The system's error number is read from the underlying error, with EIO standing in when
        // there is none, so the message has a reason to print.
        const int err = error.underlyingError() ? int(error.underlyingError()->code()) : EIO;
        // Only a collision at the rename moves on to another number. Other failures, such as a
        // full disk or a folder without write permission, would not be cured by a new name, so
        // they end the export.
        if (failed != platform::AtomicFile::Step::Rename || err != EEXIST)
            return writeFailure(err);
        // Taken since it was checked (or a dangling link): the next name.
    }
    return writeFailure(EEXIST);
}

bool VLMAttachment::disassociateFromOwnerAndDelete(platform::Error* outError)
{
    TDOEditingContext* context = editingContext();
    // A second deletion is an error and not a silent success. The context is tested too, because
    // the group and the deletion both need it.
    if (hasBeenDeletedOrInvalidated() || !context)
        return platform::setError(outError, attachmentError(VLMErrorAttachmentNotAllowed,
                                                            VLMTr::tr("The attachment %1 was already deleted.").arg(describe(this))));
    return inUndoGroup(context, VLMTr::tr("Delete Attachment"), [&] {
        // The owner is cleared before the deletion and inside the same group, so one undo brings
        // back both the attachment and its link to the owner.
        setStoredValue(OwnerIndex, QVariant());
        return context->deleteObject(this, outError);
    });
}

// Checks the whole list and then tells observers once. It changes nothing in the database: the
// files must already be in the package's attachments folder.
bool VLMAttachment::attachmentsMovedToExternalStorage(const QVariant& dataIdentifiers, VLMXMLDataStore* store,
                                                      platform::Error* outError)
{
    if (!store || !store->isConnected())
        return platform::setError(outError, attachmentError(VLMErrorNotConnected, VLMTr::tr("The database is not open.")));
    if (!store->hasCapabilityNamed(XMLCapabilityExternalAttachments))
        return platform::setError(outError, attachmentError(VLMErrorAttachmentNotAllowed,
                                                            VLMTr::tr("The database “%1” does not keep attachments outside its transactions.")
                                                                .arg(store->path()),
                                                            store->path()));
    // QVariant also converts a single string to a list, so one identifier given alone is accepted
    // as a list of one.
    if (!dataIdentifiers.canConvert<QStringList>())
        return platform::setError(outError, attachmentError(VLMErrorAttachmentNoData,
                                                            VLMTr::tr("The moved attachments are not a list of identifiers.")));
    const QStringList identifiers = dataIdentifiers.toStringList();
    const QString dir = VLMPackage::attachmentsDirectory(store->path());
    for (const QString& identifier : identifiers) {
        // Checked before the identifier becomes part of a path, because a separator or ".." in it
        // could lead out of the attachments folder.
        if (!isSafeDataIdentifier(identifier))
            return platform::setError(outError, attachmentError(VLMErrorUnsafeFileName,
                                                                VLMTr::tr("“%1” does not name an attachment.").arg(identifier)));
        const QString path = dir + QLatin1Char('/') + identifier;
        // The first missing file ends the call. Since the notification comes after the loop,
        // observers are not told about the identifiers that had already passed.
        if (!QFileInfo(path).isFile())
            return platform::setError(outError, attachmentError(VLMErrorAttachmentNoData,
                                                                VLMTr::tr("The attachment file “%1” is missing.").arg(path), path));
    }
    // An empty list is a success with nothing to announce. Otherwise the sender and key are those
    // createAttachment uses, so one observer can handle both cases.
    if (!identifiers.isEmpty())
        platform::NotificationCenter::defaultCenter().postNotification(VLMAttachmentStorageDidChangeNotification, store,
                                                                       {{VLMAttachmentDataIdentifiersKey, identifiers}});
    return true;
}
