// The store's construction, its context and delegate, its lifecycle, and statistics and counts.
#include "VellocModel/Store/VLMXMLDataStorePrivate.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "TesselFoundation/VLXMLIdentifier.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMTransactionReplay.h"
#include "VellocModel/Attachments/VLMDatabaseImport.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Store/VLMLockFile.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/VLMTr.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

// Keeps a store tied to exactly one editing context at a time, answers questions about the
// database, and counts its objects. adoptContext is where a context comes or goes: it moves the
// extension through which dataStoreForEditingContext finds the store, and restarts the tracking of
// attachment identifiers that the clean-up must spare. That tracking depends on both the context
// and the read-only flag, so setReadOnly restarts it too. Answers that belong to the document come
// from the delegate, with a default when there is none. Statistics are counted from the live
// objects of a connected store, whereas the static count of completed actions replays a package's
// transactions without any context.
Q_LOGGING_CATEGORY(lcStore, "velloc.model.store")

using namespace vlm_store_detail;

VLMXMLDataStore::VLMXMLDataStore(VLMDataStoreDelegate* delegate)
    : delegate_(delegate), clientIdentifier_(VLXMLCreateID())
{
    // A store has an empty context from the start, so editingContext() gives an object before any
    // package is attached.
    adoptContext(std::make_unique<VLMEditingContext>());
}

VLMXMLDataStore::~VLMXMLDataStore()
{
    // Both observers call back with a captured `this`, so they go before any other part of the
    // store does.
    deletionObservation_.reset();
    changeObservation_.reset();
    // The context may outlive nothing here, but objects holding it must not find a dead store.
    if (context_)
        context_->setExtension(VLMXMLDataStoreExtensionKey, nullptr);
}

void VLMXMLDataStore::adoptContext(std::unique_ptr<VLMEditingContext> context)
{
    // The observers are bound to the old context as sender, and the old context still points to
    // this store. Both ties are cut before the assignment to context_ destroys that context.
    deletionObservation_.reset();
    changeObservation_.reset();
    if (context_)
        context_->setExtension(VLMXMLDataStoreExtensionKey, nullptr);
    context_ = std::move(context);
    if (!context_) {
        heldDataIdentifiers_.clear();
        return;
    }
    // Non-owning: the store owns the context, not the other way round.
    context_->setExtension(VLMXMLDataStoreExtensionKey, std::shared_ptr<void>(this, [](void*) {}));
    trackHeldAttachments();
}

void VLMXMLDataStore::setReadOnly(bool readOnly)
{
    // Restarting the tracking on a repeated call would lose identifiers. If an attachment's
    // identifier went from A to B, the set holds both, but a rebuild would find only B, and undo
    // could still bring A back.
    if (readOnly_ == readOnly)
        return; // a writable store keeps what it learned
    readOnly_ = readOnly;
    // Only a writable store cleans up, so only it needs to know what is held.
    trackHeldAttachments();
}

void VLMXMLDataStore::trackHeldAttachments()
{
    deletionObservation_.reset();
    changeObservation_.reset();
    heldDataIdentifiers_.clear();
    // A read-only store ends here with an empty set and no observers, so an empty
    // heldDataIdentifiers_ does not mean that the database has no attachments.
    if (!context_ || readOnly_)
        return;
    // The observers report only what happens from now on, so the attachments already registered
    // are taken in first.
    for (TDOObject* o : context_->registeredObjects(VLMAttachmentEntityName))
        heldDataIdentifiers_.insert(static_cast<const VLMAttachment*>(o)->dataIdentifier());
    // Deleted attachments stay allocated (undo brings them back), and a changed
    // data identifier may come back the same way: what any attachment of this
    // context named is kept from the clean-up for the context's life.
    auto& center = platform::NotificationCenter::defaultCenter();
    // The cast matters because `sender` is a bare address: a base class part may lie at another
    // address than the whole object, and a pointer to the wrong one would match no notification.
    const void* sender = static_cast<TDOEditingContext*>(context_.get()); // as the context posts them
    deletionObservation_ = center.addObserver(TDOEditingContextObjectsWillBeDeletedNotification, sender,
                                              [this](const platform::Notification& n) { noteHeldAttachments(n.userInfo, TDODeletedObjectsKey); });
    // An update is noted with the identifier the attachment has by then. The one it had before is
    // already in the set, from the first pass or an earlier notification, and nothing here takes
    // single entries out.
    changeObservation_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, sender,
                                            [this](const platform::Notification& n) {
                                                noteHeldAttachments(n.userInfo, TDOInsertedObjectsKey);
                                                noteHeldAttachments(n.userInfo, TDOUpdatedObjectsKey);
                                            });
}

void VLMXMLDataStore::noteHeldAttachments(const QVariantMap& userInfo, const QString& key)
{
    // The set may mix entities, so the entity name is checked before the cast to VLMAttachment,
    // which itself checks nothing.
    for (TDOObject* o : TDOObjectSetFromUserInfo(userInfo, key))
        if (o->entityName() == VLMAttachmentEntityName)
            heldDataIdentifiers_.insert(static_cast<const VLMAttachment*>(o)->dataIdentifier());
}

VLMXMLDataStore* VLMXMLDataStore::dataStoreForEditingContext(const TDOEditingContext* context)
{
    // A null context and a context of another class both come out of the cast as null, so callers
    // may pass any context and get no store.
    const auto* vlm = dynamic_cast<const VLMEditingContext*>(context);
    return vlm ? vlm->extensionAs<VLMXMLDataStore>(VLMXMLDataStoreExtensionKey) : nullptr;
}

VLMXMLDataStore* VLMXMLDataStore::dataStoreForManagedObject(const TDOObject* object)
{
    return object ? dataStoreForEditingContext(object->editingContext()) : nullptr;
}

const VLMNoteStyle* VLMXMLDataStore::noteStyle() const
{
    return delegate_ ? delegate_->noteStyleForStore(this) : nullptr;
}

void VLMXMLDataStore::setClock(std::function<QDateTime()> clock)
{
    // The context is given the member, not the parameter, which has been moved from by then.
    clock_ = std::move(clock);
    context_->setClock(clock_);
}

void VLMXMLDataStore::setUndoManager(platform::UndoManager* undoManager)
{
    undoManager_ = undoManager;
    context_->setUndoManager(undoManager);
}

bool VLMXMLDataStore::isDefaultDataStore() const { return delegate_ && delegate_->isDefaultDataStore(this); }
bool VLMXMLDataStore::isArchiveDataStore() const { return delegate_ && delegate_->isArchiveDataStore(this); }

QString VLMXMLDataStore::url() const
{
    const QString url = delegate_ ? delegate_->urlForDataStore(this) : QString();
    return url.isEmpty() ? path_ : url;
}

QString VLMXMLDataStore::fileType() const
{
    const QString type = delegate_ ? delegate_->fileTypeForDataStore(this) : QString();
    return type.isEmpty() ? VLMDocumentType : type;
}

QObject* VLMXMLDataStore::document() const { return delegate_ ? delegate_->documentForStore(this) : nullptr; }

QStringList VLMXMLDataStore::tailTransactionIdentifiers() const
{
    // QSet iterates in no defined order; sorting gives the same list for the same tails each time.
    QStringList tails(tails_.begin(), tails_.end());
    tails.sort();
    return tails;
}

// ---- lifecycle ----

bool VLMXMLDataStore::reconnect(platform::Error* outError)
{
    if (path_.isEmpty())
        return platform::setError(outError, storeError(VLMErrorNotConnected, VLMTr::tr("The database is not open.")));
    // Attaching again replaces the context, and unsaved changes would go with it, so they stop the
    // reconnect first.
    if (connected_ && context_->hasChanges())
        return platform::setError(outError, storeError(VLMErrorPendingChanges,
                                                       VLMTr::tr("The database “%1” has changes not yet saved.").arg(path_), path_));
    // Passing false leaves the cache out, so the state is rebuilt from the transactions. The undo
    // actions are cleared only after success, because a failed attempt leaves the old context in
    // use and its undo actions still apply.
    VLMDataStoreAttachStatus status;
    if (!attachToExistingFileAtAbsoluteURL(path_, false, &status, outError))
        return false;
    // What is undoable refers to objects of the context that went.
    if (undoManager_)
        undoManager_->removeAllActions();
    return true;
}

bool VLMXMLDataStore::performPostConnectionUpdates(platform::Error* outError)
{
    if (!connected_)
        return platform::setError(outError, storeError(VLMErrorNotConnected, VLMTr::tr("The database is not open.")));
    // Time passed while the database was closed (or while it opened).
    context_->noteTimeChanged();
    context_->updateSummaries();
    return true;
}

void VLMXMLDataStore::postDidOpenNotification()
{
    platform::NotificationCenter::defaultCenter().postNotification(VLMXMLDataStoreDidOpenNotification, this);
}

void VLMXMLDataStore::postWillCloseNotification()
{
    platform::NotificationCenter::defaultCenter().postNotification(VLMXMLDataStoreWillCloseNotification, this);
}

// ---- statistics and counts ----

bool VLMXMLDataStore::updateAllStatistics()
{
    // Without a delegate the store is neither default nor archive, so this returns false and
    // statistics_ keeps its earlier value.
    if (!connected_ || path_.isEmpty() || !(isDefaultDataStore() || isArchiveDataStore()))
        return false;
    qint64 actions = 0, completed = 0, inbox = 0;
    for (TDOObject* o : context_->registeredObjects(VLMTaskEntityName)) {
        const auto* task = static_cast<const VLMTask*>(o);
        // A project's root is a task object as well and would inflate all three counts. With four
        // registered tasks, one of them a root and one of the others completed, this gives 3
        // actions and 1 completed.
        if (task->isProjectRoot())
            continue;
        ++actions;
        completed += task->isCompleted() ? 1 : 0;
        inbox += task->isInInbox() ? 1 : 0;
    }
    QVariantMap statistics{
        {VLMStatisticsActionCountKey, actions},
        {VLMStatisticsCompletedActionCountKey, completed},
        {VLMStatisticsInboxCountKey, inbox},
        {VLMStatisticsProjectCountKey, qint64(context_->registeredObjects(VLMProjectInfoEntityName).size())},
        {VLMStatisticsFolderCountKey, qint64(context_->registeredObjects(VLMFolderEntityName).size())},
        {VLMStatisticsTagCountKey, qint64(context_->registeredObjects(VLMContextEntityName).size())},
        {VLMStatisticsAttachmentCountKey, qint64(context_->registeredObjects(VLMAttachmentEntityName).size())},
        {VLMStatisticsDateKey, context_->now().toUTC().toString(Qt::ISODateWithMs)},
    };
    // Recorded before the file is written, so statistics() is current even for a read-only store
    // or when writing fails.
    statistics_ = statistics;
    if (!readOnly_) {
        // Beside the cache: derived data that others may read without opening the database.
        const QString dir = VLMPackage::cacheDirectory(path_);
        // A failed write is only logged: the counts are already recorded, and the method still
        // returns true. If the directory cannot be made, the file is not tried.
        platform::Error error;
        if (!VLMPackage::ensureDirectory(dir, &error)
            || !VLMPackage::writeFileAtomically(dir, QStringLiteral("statistics.json"),
                                                QJsonDocument(QJsonObject::fromVariantMap(statistics)).toJson(), &error))
            qCWarning(lcStore) << "statistics not written:" << error.debugDescription();
    }
    return true;
}

bool VLMXMLDataStore::hasReferencesForExternalDataAtURL(const QString& url) const
{
    if (!connected_ || path_.isEmpty())
        return false;
    const QUrl asUrl(url);
    const QString file = asUrl.isLocalFile() ? asUrl.toLocalFile() : url;
    const QFileInfo info(file);
    const QString storage = QFileInfo(VLMPackage::attachmentsDirectory(path_)).canonicalFilePath();
    const QString identifier = info.fileName();
    // canonicalFilePath is empty for a directory that does not exist. Without the isEmpty test,
    // two missing directories would compare as equal. Only the directories are resolved, so the
    // file itself need not exist, and one in a subdirectory of the storage does not match.
    if (storage.isEmpty() || QFileInfo(info.absolutePath()).canonicalFilePath() != storage
        || !VLMAttachment::isSafeDataIdentifier(identifier))
        return false;
    // Searches the live attachments rather than heldDataIdentifiers_, which also keeps identifiers
    // no longer in use and is empty in a read-only store.
    for (TDOObject* o : context_->registeredObjects(VLMAttachmentEntityName))
        if (static_cast<const VLMAttachment*>(o)->dataIdentifier() == identifier)
            return true;
    return false;
}

bool VLMXMLDataStore::importContentsOfURL(const QString& url, VLMFolder* sectionsContainer, size_t sectionsChildIndex,
                                          const std::vector<TDOObject*>& existingSectionSiblings,
                                          std::vector<TDOObject*>* topLevelImportedSections, VLMContext* tagsContainer,
                                          size_t tagsChildIndex, const std::vector<TDOObject*>& existingTagSiblings,
                                          std::vector<TDOObject*>* topLevelImportedTags,
                                          QHash<QString, QString>* importedObjectIDsByOriginalObjectIDString,
                                          platform::Error* outError)
{
    return VLMDatabaseImport::importContentsOfURL(this, url, sectionsContainer, sectionsChildIndex, existingSectionSiblings,
                                                  topLevelImportedSections, tagsContainer, tagsChildIndex, existingTagSiblings,
                                                  topLevelImportedTags, importedObjectIDsByOriginalObjectIDString, outError);
}

std::shared_ptr<const VLMImportRepairReport> VLMXMLDataStore::resurrectionRepairsAfterLastImport() const
{
    return VLMDatabaseImport::resurrectionRepairsAfterLastImport(this);
}

qint64 VLMXMLDataStore::countOfCompletedActionsInPackage(const QString& path, platform::Error* outError)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::vector<VLMPackage::TransactionFile> files;
    // Every failure in this method returns 0, which is also a valid count, so a caller that must
    // tell them apart needs outError.
    if (!VLMPackage::checkPackage(absolute, outError) || !VLMPackage::listTransactionFiles(absolute, &files, outError))
        return 0;
    const QString dir = VLMPackage::transactionsDirectory(absolute);
    QHash<QString, QString> fileNames;
    std::vector<std::pair<QString, QString>> toRead;
    // The list says what to read, and the hash lets the ordering step name a transaction's file in
    // its errors.
    for (const auto& f : files) {
        const QString filePath = dir + QLatin1Char('/') + f.fileName;
        fileNames.insert(f.identifier, filePath);
        toRead.emplace_back(f.identifier, filePath);
    }
    std::vector<VLMTransaction> all;
    if (!readTransactionFiles(toRead, &all, outError))
        return 0;
    QSet<QString> superseded;
    // Must come before the ordering, which takes pointers to the elements of `all`; removing
    // elements later would leave those pointers invalid.
    dropSuperseded(&all, &superseded);
    std::vector<const VLMTransaction*> ordered;
    // The empty set says that nothing has been applied beforehand, so each parent must be found
    // among the transactions read here.
    if (!VLMOrderTransactions(all, fileNames, {}, &ordered, outError))
        return 0;
    // Only whether each action has a completion date is followed.
    QHash<QString, bool> completed;
    // Later operations override earlier ones, so the order decides the result. Insert a without a
    // date, update a with one, insert b with a date, delete b: a goes from false to true, b is
    // true and then removed, and the count is 1.
    for (const VLMTransaction* t : ordered) {
        for (const VLMTransactionOperation& op : t->operations) {
            if (op.entityName != VLMTaskEntityName)
                continue;
            switch (op.kind) {
            case VLMTransactionOperation::Kind::Insert:
                // An insert that carries no completion date must still count as not completed, so
                // the entry starts as false before the shared code below looks at the values.
                completed.insert(op.identifier, false);
                [[fallthrough]];
            case VLMTransactionOperation::Kind::Update:
                // An update that does not mention the date leaves the earlier answer alone, while
                // one that sets it to null makes the action open again.
                for (const auto& [name, value] : op.values)
                    if (name == VLMTaskDateCompleted)
                        completed.insert(op.identifier, value.isValid() && !value.isNull());
                break;
            case VLMTransactionOperation::Kind::Delete:
                completed.remove(op.identifier);
                break;
            }
        }
    }
    qint64 count = 0;
    for (bool c : std::as_const(completed))
        count += c ? 1 : 0;
    return count;
}
