// Maintenance: copies of the database, compaction and clean-up, the cache, capabilities and attachment bytes.
#include "VellocModel/Store/VLMXMLDataStorePrivate.h"

#include "TesselFoundation/VLXMLIdentifier.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMTransactionReplay.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Store/VLMLockFile.h"
#include "VellocModel/VLMTr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace vlm_store_detail;

namespace {
// How old (by the store's clock) an unreferenced attachment file must be before a clean-up removes it.
constexpr qint64 attachmentFileGracePeriod = 7 * 24 * 3600;
} // namespace

// Maintains a package of transaction files outside ordinary saves, and treats the editing context
// as the source of truth: a copy or a compaction is the whole context written out as one
// parentless root transaction. New content goes to disk before what it replaces is removed, so a
// failed step leaves the earlier state usable. Saving to a new place takes two calls: the first
// builds the package under a temporary name and renames it, and the second makes the store adopt
// it. Compaction, the cache and the attachment sweep share the maps of transaction identifiers,
// file names and parents, which must describe the new root before the cache is written.
bool VLMXMLDataStore::writeEntireContentsToNewWrapperAtAbsoluteURL(const QString& path, const QString& type, bool exporting,
                                                                   const QString& originalContentsURL, platform::Error* outError)
{
    if (type != VLMDocumentType && type != VLMBackupDocumentType && type != VLMArchiveDocumentType)
        return platform::setError(outError, storeError(VLMErrorWriteFailed, VLMTr::tr("“%1” is not a database type.").arg(type)));
    const QFileInfo target(path);
    const QString parent = target.absolutePath();
    // The temporary package sits beside the target, so the final step is a rename within one
    // directory and not a copy across volumes.
    const QString temp = parent + QLatin1Char('/') + VLMPackage::temporaryPrefix + VLXMLCreateID() + QLatin1Char('-') + target.fileName();
    VLMTransaction root;
    root.identifier = VLXMLCreateID();
    root.date = context_->now();
    root.client = clientIdentifier_;
    // Inserts for the whole context, with no parents set, make a copy without history.
    // finishedWritingNewDocumentToURL() accepts exactly this shape.
    root.operations = VLMInsertOperationsForContext(context_.get());
    // No clean-up is needed here when the root cannot be written: createPackageWithRoot() then
    // removes the package itself.
    if (!createPackageWithRoot(temp, root, compresses_, outError))
        return false;
    bool ok = true;
    // Attachment files and capabilities travel with the copy.
    for (const QString& sub : {VLMPackage::attachmentsDirectory(QString()), VLMPackage::capabilitiesDirectory(QString())}) {
        const QString from = path_ + sub;
        // A store not yet attached has an empty path_, and `from` would then be a bare
        // subdirectory path unrelated to any package. Once `ok` is false the remaining rounds do
        // nothing, so the first error is the one reported.
        if (!ok || path_.isEmpty() || !QFileInfo(from).isDir())
            continue;
        ok = VLMPackage::ensureDirectory(temp + sub, outError);
        for (const QString& file : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
            // Temporary files are unfinished writes and must not become part of the copy.
            if (!ok || file.startsWith(VLMPackage::temporaryPrefix))
                continue;
            QByteArray data;
            ok = VLMPackage::readFile(from + QLatin1Char('/') + file, maximumFileSize, &data, outError)
              && VLMPackage::writeFileAtomically(temp + sub, file, data, outError);
        }
    }
    if (ok && delegate_) {
        // The delegate is told the final path although the package still has its temporary name.
        // Returning no attributes at all refuses the copy; an empty map accepts it with default
        // permissions.
        const std::optional<QVariantMap> attributes =
            delegate_->dataStoreFileAttributesToWriteToURL(this, path, type, exporting, originalContentsURL, outError);
        ok = attributes.has_value();
        const QVariant permissions = attributes ? attributes->value(VLMFilePosixPermissionsAttributeKey) : QVariant();
        // The mask keeps the permission bits and drops the file type: 0100644 becomes 0644. It is
        // applied before the rename, so the package appears at its path with the permissions
        // already set.
        if (ok && permissions.isValid() && ::chmod(QFile::encodeName(temp).constData(), mode_t(permissions.toUInt() & 07777)) != 0)
            ok = platform::setError(outError, storeError(VLMErrorWriteFailed,
                                                         VLMTr::tr("The permissions of “%1” could not be set.").arg(path), path));
    }
    if (!ok) {
        removeTree(temp);
        return false;
    }
    // Swap into place: an existing package is moved aside first and removed last.
    const QString aside = parent + QLatin1Char('/') + VLMPackage::temporaryPrefix + VLXMLCreateID() + QStringLiteral("-old");
    const bool existed = target.exists();
    // QDir::rename() does not replace something that exists, so the old package has to leave the
    // path first.
    if (existed && !QDir().rename(path, aside)) {
        removeTree(temp);
        return platform::setError(outError, storeError(VLMErrorWriteFailed, VLMTr::tr("“%1” could not be replaced.").arg(path), path));
    }
    if (!QDir().rename(temp, path)) {
        // The old package goes back to its path, so a failed replacement leaves the user with what
        // was there before.
        if (existed)
            QDir().rename(aside, path);
        removeTree(temp);
        return platform::setError(outError, storeError(VLMErrorWriteFailed, VLMTr::tr("“%1” could not be written.").arg(path), path));
    }
    // The renames are synced before the old package is deleted; otherwise a crash could lose the
    // old contents while the new name is not yet on disk.
    VLMPackage::syncDirectory(parent);
    if (existed)
        removeTree(aside);
    return true;
}

// Rebinds the store to a package just written from its context. The context is not reloaded; the
// path, lock and transaction graph are exchanged, and nothing in the store changes until every
// check has passed.
bool VLMXMLDataStore::finishedWritingNewDocumentToURL(const QString& path, platform::Error* outError)
{
    std::vector<VLMTransaction> all;
    QHash<QString, QString> fileNames;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!VLMPackage::checkPackage(absolute, outError) || !readTransactions(absolute, &all, &fileNames, outError))
        return false;
    // The store writes to the copy from now on: it takes the copy's lock.
    std::unique_ptr<VLMLockFile> lock;
    // When the store already holds the lock of this very path, as after saving over its own
    // package, that lock is kept. A new one stays in the local variable until the checks are done,
    // so an early return releases it and leaves the old lock in place.
    if (!readOnly_ && !(lock_ && lock_->packagePath() == absolute)) {
        lock = VLMLockFile::lock(absolute, outError);
        if (!lock)
            return false;
    }
    // A fresh copy holds one transaction without parents. Two transactions, or one that names a
    // parent, mean the package has other history that this context may not contain.
    if (all.size() != 1 || !all.front().parents.isEmpty())
        return platform::setError(outError, storeError(VLMErrorCorruptTransaction,
                                                       VLMTr::tr("“%1” is not a fresh copy of this database.").arg(path), path));
    if (lock)
        lock_ = std::move(lock);
    path_ = absolute;
    // With a single transaction, root, last and tail are the same one. Its checksum is not
    // recorded here, so the next writeCache() reads the file to get it.
    rootIdentifier_ = lastIdentifier_ = all.front().identifier;
    tails_ = transactionIds_ = {rootIdentifier_};
    parents_ = {{rootIdentifier_, QStringList()}};
    fileNames_ = fileNames;
    // The copy holds everything, saved or not.
    context_->noteChangesSaved();
    readCapabilities();
    return true;
}

// Replaces all transactions in effect by one that inserts the current context. Returns true also
// when there was nothing worth doing, so success does not mean that a compaction took place.
bool VLMXMLDataStore::performCleanupWithOptions(unsigned options, platform::Error* outError)
{
    if (readOnly_)
        return platform::setError(outError, storeError(VLMErrorReadOnly, VLMTr::tr("The database “%1” is open read-only.").arg(path_), path_));
    if (!connected_)
        return platform::setError(outError, storeError(VLMErrorNotConnected, VLMTr::tr("The database is not open.")));
    // An automatic clean-up waits for 64 transactions: with 63 it returns here, with 64 it goes
    // on. A user's request skips this threshold.
    if (!(options & VLMDataStoreCleanupUserRequested) && transactionIds_.size() < 64)
        return true;
    // One transaction is already compact, but attachments may still have lost their last
    // reference, so a user's request sweeps them all the same.
    if (transactionIds_.size() <= 1) {
        if (options & VLMDataStoreCleanupUserRequested)
            removeUnreferencedAttachmentFiles();
        return true;
    }
    if (delegate_)
        delegate_->dataStoreWillPerformCleanup(this);
    LongOperation operation(this, VLMTr::tr("Compacting the database"));
    // Pending changes are saved first: the compaction then holds exactly the saved state.
    if (!saveTransaction(outError))
        return false;
    // No parents are set: this transaction becomes the new root, and load() drops every
    // transaction listed in its `compacts`.
    VLMTransaction compacted;
    compacted.identifier = VLXMLCreateID();
    compacted.date = context_->now();
    compacted.client = clientIdentifier_;
    // Leftovers of an earlier compaction are named again: this file replaces the
    // one that named them, and a crash before they are gone must not revive them.
    QSet<QString> replaced = transactionIds_;
    // With A and B in effect and L left from an earlier compaction, the list becomes A, B and L.
    // The set is a copy taken before the new transaction is written, so the compaction cannot name
    // itself.
    replaced.unite(supersededFiles_);
    compacted.compacts = QStringList(replaced.begin(), replaced.end());
    // The iteration order of a QSet is not defined; sorting makes the written list independent of
    // it.
    compacted.compacts.sort();
    compacted.operations = VLMInsertOperationsForContext(context_.get());
    if (!writeTransaction(compacted, outError))
        return false;
    // From here the old files are superseded: removing them may fail without
    // harm (the next writable open removes what is left).
    supersededFiles_.clear();
    for (const QString& id : std::as_const(replaced)) {
        // A file that cannot be removed keeps its entry in both fileNames_ and supersededFiles_,
        // so the next compaction names it again and a later attempt can find its path.
        if (fileNames_.contains(id) && !VLMPackage::removeFile(fileNames_.value(id), nullptr)) {
            supersededFiles_.insert(id);
            continue;
        }
        fileNames_.remove(id);
    }
    VLMPackage::syncDirectory(VLMPackage::transactionsDirectory(path_));
    // The graph is reduced to the new root before writeCache(), which records whatever
    // transactionIds_ holds. A cache listing the removed files would be rejected as stale at the
    // next open.
    rootIdentifier_ = lastIdentifier_ = compacted.identifier;
    tails_ = transactionIds_ = {compacted.identifier};
    parents_ = {{compacted.identifier, QStringList()}};
    // A failure is ignored: the cache is derived data, and without it the next open replays the
    // transactions.
    writeCache(nullptr);
    removeUnreferencedAttachmentFiles();
    operation.finish();
    if (delegate_)
        delegate_->dataStoreDidPerformCleanup(this);
    return true;
}

// Failure to delete is logged and does not fail the open, because load() has already left these
// transactions out of the replay. Those that remain stay in supersededFiles_ so that the next
// compaction names them again.
void VLMXMLDataStore::removeSupersededTransactionFiles()
{
    // Called by a writable store once opened: the compaction naming these is on disk.
    if (supersededFiles_.isEmpty())
        return;
    QSet<QString> kept;
    for (const QString& id : std::as_const(supersededFiles_)) {
        platform::Error error;
        if (!VLMPackage::removeFile(fileNames_.value(id), &error)) {
            qCWarning(lcStore) << "superseded transaction not removed:" << error.debugDescription();
            kept.insert(id);
            continue;
        }
        fileNames_.remove(id);
    }
    VLMPackage::syncDirectory(VLMPackage::transactionsDirectory(path_));
    supersededFiles_ = std::move(kept);
}

// Collects every data identifier that may still be in use, then removes old files outside that
// set. Whenever the set cannot be completed, the method returns without deleting anything.
void VLMXMLDataStore::removeUnreferencedAttachmentFiles()
{
    const QString dir = VLMPackage::attachmentsDirectory(path_);
    if (path_.isEmpty() || !QFileInfo(dir).isDir())
        return;
    // Bytes stored by storeAttachmentData() are held here because no attachment object may refer
    // to them yet.
    QSet<QString> kept = heldDataIdentifiers_;
    for (TDOObject* o : context_->registeredObjects(VLMAttachmentEntityName))
        kept.insert(static_cast<const VLMAttachment*>(o)->dataIdentifier());
    // Transactions in the package this store has not replayed (written by
    // another client since it opened) may name bytes that arrived before them.
    std::vector<VLMPackage::TransactionFile> files;
    if (!VLMPackage::listTransactionFiles(path_, &files, nullptr))
        return;
    std::vector<std::pair<QString, QString>> unread;
    // A superseded file that could not be deleted is also absent from transactionIds_, so the
    // attachments it names are kept until it is gone.
    for (const auto& f : files)
        if (!transactionIds_.contains(f.identifier))
            unread.emplace_back(f.identifier, VLMPackage::transactionsDirectory(path_) + QLatin1Char('/') + f.fileName);
    if (!unread.empty()) {
        std::vector<VLMTransaction> others;
        platform::Error error;
        // One unreadable transaction stops the whole sweep, since the identifiers it would have
        // named are unknown.
        if (!readTransactionFiles(unread, &others, &error)) {
            qCWarning(lcStore) << "attachment files kept, a transaction cannot be read:" << error.debugDescription();
            return;
        }
        // Every value ever set counts, even if a later operation changes it or deletes the
        // attachment. This may keep a file too long, but does not remove one in use.
        for (const VLMTransaction& t : others)
            for (const VLMTransactionOperation& op : t.operations)
                if (op.entityName == VLMAttachmentEntityName)
                    for (const auto& [key, value] : op.values)
                        if (key == VLMAttachmentDataIdentifier)
                            kept.insert(value.toString());
    }
    // Bytes may arrive ahead of the transaction that refers to them (another
    // client's save on its way): recent files are left for a later clean-up.
    const qint64 newest = context_->now().toSecsSinceEpoch() - attachmentFileGracePeriod;
    const QByteArray encodedDir = QFile::encodeName(dir);
    DIR* d = ::opendir(encodedDir.constData());
    if (!d)
        return;
    // Names are gathered first and removed after the directory is closed, because POSIX leaves
    // open what readdir() returns for entries changed during the scan.
    QStringList doomed;
    while (dirent* entry = ::readdir(d)) {
        const QString name = QFile::decodeName(entry->d_name);
        // Only files named as data identifiers are the storage's; anything else is left alone.
        if (!VLMAttachment::isSafeDataIdentifier(name) || kept.contains(name))
            continue;
        struct stat st;
        // The entry itself is examined, so a symbolic link is not a regular file and stays. With
        // the clock at 1,000,000 seconds the limit is 1,000,000 - 604,800 = 395,200: a file
        // modified at 395,200 goes, one at 395,201 stays.
        if (::fstatat(::dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_mtime > newest)
            continue;
        doomed << name;
    }
    ::closedir(d);
    for (const QString& name : std::as_const(doomed)) {
        platform::Error error;
        if (!VLMPackage::removeFile(dir + QLatin1Char('/') + name, &error))
            qCWarning(lcStore) << "attachment file not removed:" << error.debugDescription();
    }
    if (!doomed.isEmpty()) {
        VLMPackage::syncDirectory(dir);
        qCInfo(lcStore) << "removed" << doomed.size() << "attachment files no attachment refers to";
    }
}

// Writes the snapshot that load() can decode instead of replaying the transactions it covers. With
// unsaved changes it writes nothing and still returns true, so true does not prove that the cache
// is current.
bool VLMXMLDataStore::writeCache(platform::Error* outError)
{
    if (readOnly_)
        return platform::setError(outError, storeError(VLMErrorReadOnly, VLMTr::tr("The database “%1” is open read-only.").arg(path_), path_));
    if (!connected_)
        return platform::setError(outError, storeError(VLMErrorNotConnected, VLMTr::tr("The database is not open.")));
    // The cache holds the saved state only, so it matches the transactions it names.
    if (context_->hasChanges())
        return true;
    std::vector<VLMSnapshotTransaction> covered;
    for (const QString& id : std::as_const(transactionIds_)) {
        VLMSnapshotTransaction c;
        c.identifier = id;
        const QString filePath = fileNames_.value(id);
        // Only the last path component is recorded, so the cache stays usable when the package is
        // moved. load() compares it with the end of each file's present path.
        c.fileName = filePath.section(QLatin1Char('/'), -1);
        c.parents = parents_.value(id);
        // Each file's checksum is of the bytes this store wrote or replayed, never
        // of what the file holds now (a file damaged since must not be blessed).
        // A file known only by name (a fresh copy's) is read and decoded first.
        if (auto known = transactionChecksums_.constFind(id); known != transactionChecksums_.cend()) {
            c.file = *known;
        } else {
            VLMTransaction t;
            if (!readTransactionFile(filePath, id, &t, outError, &c.file))
                return false;
            // Remembered, so later cache writes need not read this file again.
            transactionChecksums_.insert(id, c.file);
        }
        covered.push_back(std::move(c));
    }
    const QString dir = VLMPackage::cacheDirectory(path_);
    return VLMPackage::ensureDirectory(dir, outError)
        && VLMPackage::writeFileAtomically(dir, cacheFileName, VLMEncodeSnapshot(context_.get(), covered), outError);
}

// Ends the connection; a second call does nothing. The store is marked invalidated until load()
// succeeds again.
void VLMXMLDataStore::documentClosed()
{
    if (!connected_)
        return;
    // A read-only store has no cache to write and no lock to give up, as attaching dropped any it
    // had.
    if (readOnly_) {
        connected_ = false;
        invalidated_ = true;
        return;
    }
    // This has to come before connected_ is cleared and the context reset, because writeCache()
    // refuses a closed store and encodes the context's objects. The lock goes last, so no other
    // writer enters while the cache is being written.
    if (deleteCacheOnClose_)
        VLMPackage::removeFile(VLMPackage::cacheDirectory(path_) + QLatin1Char('/') + cacheFileName, nullptr);
    else
        writeCache(nullptr);
    connected_ = false;
    invalidated_ = true;
    context_->reset();
    lock_.reset();
}

// Records each capability as a small file whose name readCapabilities() turns back into the
// capability; the contents are not read there.
bool VLMXMLDataStore::enableCapabilitiesNamed(const QStringList& names, platform::Error* outError)
{
    if (readOnly_)
        return platform::setError(outError, storeError(VLMErrorReadOnly, VLMTr::tr("The database “%1” is open read-only.").arg(path_), path_));
    if (!connected_)
        return platform::setError(outError, storeError(VLMErrorNotConnected, VLMTr::tr("The database is not open.")));
    // Every name is checked before anything is written: all are recorded or none.
    for (const QString& name : names)
        if (!isSafeCapabilityName(name))
            return platform::setError(outError, storeError(VLMErrorWriteFailed, VLMTr::tr("“%1” is not a capability name.").arg(name)));
    const QString dir = VLMPackage::capabilitiesDirectory(path_);
    if (!VLMPackage::ensureDirectory(dir, outError))
        return false;
    // Work is done on a copy, so capabilities_ and its observers see one change at the end, or
    // none after a failure.
    QSet<QString> enabled = capabilities_;
    QStringList written;
    for (const QString& name : names) {
        // Skips names already enabled and repeats within the list: asking for x twice writes one
        // file. It also keeps earlier files out of `written`, so undoing a failure removes just
        // those made by this call.
        if (enabled.contains(name))
            continue;
        const QString file = name + QStringLiteral(".capability");
        if (!VLMPackage::writeFileAtomically(dir, file, QByteArrayLiteral("1\n"), outError)) {
            for (const QString& w : std::as_const(written))
                VLMPackage::removeFile(dir + QLatin1Char('/') + w, nullptr);
            VLMPackage::syncDirectory(dir);
            return false;
        }
        written << file;
        enabled.insert(name);
    }
    setCapabilities(std::move(enabled));
    return true;
}

// Empty for a closed or read-only store, since enableCapabilitiesNamed() would refuse there.
QSet<XMLCapabilityName> VLMXMLDataStore::capabilitiesAvailableToEnable() const
{
    if (!connected_ || readOnly_)
        return {};
    return VLMKnownCapabilityNames().subtract(capabilities_);
}

// Enables nothing itself: it asks the delegate whether now is a good time and, if so, has it
// prompt the user.
void VLMXMLDataStore::noteCapabilityUpgradeEventOccurred()
{
    const QSet<XMLCapabilityName> available = capabilitiesAvailableToEnable();
    if (available.isEmpty() || !delegate_)
        return;
    platform::Error refusal;
    // A refusal without an error is a plain no and is not logged.
    if (!delegate_->dataStoreShouldPromptToEnableCapabilitiesNamed(this, available, &refusal)) {
        if (!refusal.isNull())
            qCInfo(lcStore) << "not prompting to enable capabilities now:" << refusal.debugDescription();
        return;
    }
    delegate_->dataStorePromptToEnableCapabilitiesNamed(this, available);
}

// Saves the bytes under a new identifier on each call, so storing the same data twice gives two
// files. The caller must put the returned identifier in an attachment for it to be found again.
std::optional<QString> VLMXMLDataStore::storeAttachmentData(const QByteArray& data, platform::Error* outError)
{
    if (readOnly_) {
        platform::setError(outError, storeError(VLMErrorReadOnly, VLMTr::tr("The database “%1” is open read-only.").arg(path_), path_));
        return std::nullopt;
    }
    if (!connected_) {
        platform::setError(outError, storeError(VLMErrorNotConnected, VLMTr::tr("The database is not open.")));
        return std::nullopt;
    }
    const QString dir = VLMPackage::attachmentsDirectory(path_);
    const QString identifier = VLXMLCreateID();
    // Held before the file exists, so no clean-up can see the file without also seeing that it is
    // wanted.
    heldDataIdentifiers_.insert(identifier); // about to be referred to
    if (!VLMPackage::ensureDirectory(dir, outError) || !VLMPackage::writeFileAtomically(dir, identifier, data, outError))
        return std::nullopt;
    return identifier;
}

// Reads the bytes back by identifier. It needs no write access, so it also serves a read-only
// store.
std::optional<QByteArray> VLMXMLDataStore::attachmentData(const QString& dataIdentifier, platform::Error* outError) const
{
    // The identifier becomes the last part of a file path, so it is checked before the path is
    // built.
    if (!VLMAttachment::isSafeDataIdentifier(dataIdentifier)) {
        platform::setError(outError, storeError(VLMErrorUnsafeFileName,
                                                VLMTr::tr("“%1” does not name an attachment.").arg(dataIdentifier)));
        return std::nullopt;
    }
    QByteArray data;
    if (!VLMPackage::readFile(VLMPackage::attachmentsDirectory(path_) + QLatin1Char('/') + dataIdentifier, maximumFileSize,
                              &data, outError))
        return std::nullopt;
    return data;
}
