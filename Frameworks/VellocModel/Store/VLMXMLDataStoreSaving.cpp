// Saving: the unsaved changes of the editing context written as one transaction file.
#include "VellocModel/Store/VLMXMLDataStorePrivate.h"

#include "Platform/NotificationCenter.h"
#include "TesselFoundation/VLXMLIdentifier.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMTransactionReplay.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/VLMTr.h"

#include <QFileInfo>

using namespace vlm_store_detail;

// Encodes one transaction and writes it into the package. The two maps change only after the write
// succeeds, so a failure leaves them as they were and reports through outError.
bool VLMXMLDataStore::writeTransaction(const VLMTransaction& t, platform::Error* outError)
{
    const QString name = VLMPackage::transactionFileName(t.identifier, t.date, compresses_);
    const QByteArray bytes = VLMTransactionCoding::encode(t, compresses_);
    if (!VLMPackage::writeFileAtomically(VLMPackage::transactionsDirectory(path_), name, bytes, outError))
        return false;
    fileNames_.insert(t.identifier, VLMPackage::transactionsDirectory(path_) + QLatin1Char('/') + name);
    // Computed from the same bytes handed to the writer, after any compression, so the file need
    // not be read back.
    transactionChecksums_.insert(t.identifier, VLMChecksumOfFileBytes(bytes));
    return true;
}

// Turns the context's unsaved changes into one transaction whose parents are the current tails.
// The context and the history fields are updated only once the file is written, so a failed save
// leaves the changes unsaved and can be tried again. With nothing to save it succeeds without
// writing a file.
bool VLMXMLDataStore::saveTransaction(platform::Error* outError)
{
    if (readOnly_)
        return platform::setError(outError, storeError(VLMErrorReadOnly, VLMTr::tr("The database “%1” is open read-only.").arg(path_), path_));
    if (!connected_)
        return platform::setError(outError, storeError(VLMErrorNotConnected, VLMTr::tr("The database is not open.")));
    const std::vector<TDOUnsavedChange> changes = context_->unsavedChanges();
    if (changes.empty())
        return true;
    VLMTransaction t;
    t.identifier = VLXMLCreateID();
    // Must be read before tails_ is replaced below, or the transaction would name itself as its
    // parent.
    t.parents = tailTransactionIdentifiers();
    t.date = context_->now();
    t.client = clientIdentifier_;
    TDOObjectSet inserted, updated, deleted;
    // An object deleted and another made with its identifier before this save:
    // its deletion is written before everything else, since replay applies the
    // operations on one identifier in the order listed (the last one wins).
    QSet<QString> insertedKeys;
    // A separate pass, because a deletion can come before the matching insertion in the list. The
    // entity name is part of the key, so equal identifiers in different entities do not match.
    for (const TDOUnsavedChange& c : changes)
        if (c.kind == TDOUnsavedChange::Kind::Insert)
            insertedKeys.insert(c.object->entityName() + QLatin1Char('/') + c.object->persistentIdentifier());
    std::vector<VLMTransactionOperation> replaced;
    for (const TDOUnsavedChange& c : changes) {
        VLMTransactionOperation op;
        op.entityName = c.object->entityName();
        op.identifier = c.object->persistentIdentifier();
        switch (c.kind) {
        case TDOUnsavedChange::Kind::Insert:
            // Replaces the whole operation, including the entity name and identifier set above.
            op = VLMInsertOperationForObject(c.object);
            inserted.insert(c.object);
            break;
        case TDOUnsavedChange::Kind::Update:
            op.kind = VLMTransactionOperation::Kind::Update;
            // Only the changed attributes are written, by name rather than index, with the values
            // they hold now.
            for (int index : c.attributes)
                op.values.emplace_back(c.object->entity()->attribute(index).name,
                                       VLMTransactionValueForStoredValue(c.object->storedValue(index), c.object, index));
            updated.insert(c.object);
            break;
        case TDOUnsavedChange::Kind::Delete:
            op.kind = VLMTransactionOperation::Kind::Delete;
            deleted.insert(c.object);
            // For insert X, update Y, delete the old X, the file lists delete X, insert X, update
            // Y. In the listed order, replay would end with X deleted.
            if (!insertedKeys.isEmpty() && insertedKeys.contains(op.entityName + QLatin1Char('/') + op.identifier)) {
                replaced.push_back(std::move(op));
                // Goes on to the next change; a break would only leave the switch and push the
                // moved-from operation below.
                continue;
            }
            break;
        }
        t.operations.push_back(std::move(op));
    }
    if (!replaced.empty()) {
        // The other operations follow in their original order.
        replaced.insert(replaced.end(), std::make_move_iterator(t.operations.begin()), std::make_move_iterator(t.operations.end()));
        t.operations = std::move(replaced);
    }
    platform::Error writeError;
    if (!writeTransaction(t, &writeError)) {
        // The package went away under the open store (moved, removed, or put
        // back by another program): no save can succeed until it is opened again.
        if (!QFileInfo(VLMPackage::transactionsDirectory(path_)).isDir()) {
            // The errors nest: write failed, then needs reopening, then the original cause.
            const platform::Error reopen(TDOErrorDomain, TDOErrorStoreNeedsReopening,
                                         {{platform::LocalizedDescriptionKey, VLMTr::tr("The database must be opened again.")}});
            writeError = platform::Error(VLMErrorDomain, VLMErrorWriteFailed,
                                         {{platform::LocalizedDescriptionKey, VLMTr::tr("Your changes could not be saved.")},
                                          {platform::LocalizedFailureReasonErrorKey,
                                           VLMTr::tr("The database “%1” was moved or removed while it was open.").arg(QFileInfo(path_).fileName())},
                                          {VLMErrorFilePathKey, path_}})
                             .withUnderlyingError(reopen.withUnderlyingError(writeError));
        }
        return platform::setError(outError, writeError);
    }
    context_->noteChangesSaved();
    // The new transaction becomes the only tail: with tails A and B as its parents, it joins both.
    tails_ = {t.identifier};
    transactionIds_.insert(t.identifier);
    parents_.insert(t.identifier, t.parents);
    lastIdentifier_ = t.identifier;
    QVariantMap info{{TDOInsertedObjectsKey, QVariant::fromValue(inserted)},
                     {TDOUpdatedObjectsKey, QVariant::fromValue(updated)},
                     {TDODeletedObjectsKey, QVariant::fromValue(deleted)}};
    // Posted last, so observers find the store's history fields already updated.
    platform::NotificationCenter::defaultCenter().postNotification(TDOEditingContextDidSaveNotification, context_.get(), info);
    return true;
}
