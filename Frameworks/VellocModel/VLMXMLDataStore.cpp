/*
 * Keeps a database as a package of transaction files linked by parent identifiers, and replays
 * them into an editing context that the store owns. Opening takes the lock, builds a new context
 * from the snapshot cache plus later transactions or from all the transactions, and only then
 * replaces the old one. Saving turns the context's unsaved changes into one new file whose parents
 * are the current tails; compaction writes the whole state as a single parentless file and removes
 * what it replaces. The maps of file names, parents, tails and checksums mirror the package and
 * must change together with the files, since saving, compaction and the cache all read them.
 * Saving, compaction, the cache and new attachments need a connected, writable store, and closing
 * writes the cache before it gives up the lock.
 */
#include "VellocModel/VLMXMLDataStore.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "TesselFoundation/VLXMLIdentifier.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMSnapshotCache.h"
#include "VellocModel/Store/VLMTransactionReplay.h"
#include "VellocModel/VLMAttachment.h"
#include "VellocModel/VLMDatabaseImport.h"
#include "VellocModel/VLMEditingContext.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMLockFile.h"
#include "VellocModel/VLMTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

Q_LOGGING_CATEGORY(lcStore, "velloc.model.store")

namespace {
const QString cacheFileName = QStringLiteral("snapshot.vlcache");
// A file larger than this is not something we wrote.
constexpr qint64 maximumFileSize = qint64(2) << 30;
// How old (by the store's clock) an unreferenced attachment file must be before a clean-up removes it.
constexpr qint64 attachmentFileGracePeriod = 7 * 24 * 3600;

// The path entry is added only when there is a path, so a reader of the error can tell a fault of
// one file from a general one such as a closed database.
platform::Error storeError(int code, const QString& description, const QString& path = {})
{
    QVariantMap info{{platform::LocalizedDescriptionKey, description}};
    if (!path.isEmpty())
        info.insert(VLMErrorFilePathKey, path);
    return platform::Error(VLMErrorDomain, code, info);
}

// A capability name becomes a file name in the capabilities directory, so it has to pass the same
// test as an attachment's identifier, which becomes a file name too.
bool isSafeCapabilityName(const QString& name)
{
    return VLMAttachment::isSafeDataIdentifier(name);
}

bool removeTree(const QString& path)
{
    return QDir(path).removeRecursively();
}
} // namespace

// An empty context is adopted at once, so setClock and setUndoManager, which use context_ without
// testing it, work before any package is attached.
VLMXMLDataStore::VLMXMLDataStore(VLMDataStoreDelegate* delegate)
    : delegate_(delegate), clientIdentifier_(VLXMLCreateID())
{
    adoptContext(std::make_unique<VLMEditingContext>());
}

VLMXMLDataStore::~VLMXMLDataStore()
{
    // The observers capture this store, so they go before anything else is torn down; a
    // notification that came later would call into a store being destroyed.
    deletionObservation_.reset();
    changeObservation_.reset();
    // The context may outlive nothing here, but objects holding it must not find a dead store.
    if (context_)
        context_->setExtension(VLMXMLDataStoreExtensionKey, nullptr);
}

// Makes `context` the store's own and destroys the previous one, so pointers to objects of the old
// context are dead after this call. load uses it as the last step of a successful open. The back
// pointer set here is what dataStoreForEditingContext reads.
void VLMXMLDataStore::adoptContext(std::unique_ptr<VLMEditingContext> context)
{
    // The observers are registered for the old context's address as sender, so they are removed
    // while that context still exists.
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
    if (readOnly_ == readOnly)
        return; // a writable store keeps what it learned
    readOnly_ = readOnly;
    // Only a writable store cleans up, so only it needs to know what is held.
    trackHeldAttachments();
}

// Starts the record of held identifiers afresh from the attachments registered now, then lets two
// observers add to it. Nothing is ever taken out while the same context is tracked: an attachment
// whose identifier changes from a to b leaves both a and b held, so an undo back to a still finds
// its bytes.
void VLMXMLDataStore::trackHeldAttachments()
{
    deletionObservation_.reset();
    changeObservation_.reset();
    heldDataIdentifiers_.clear();
    if (!context_ || readOnly_)
        return;
    for (TDOObject* o : context_->registeredObjects(VLMAttachmentEntityName))
        heldDataIdentifiers_.insert(static_cast<const VLMAttachment*>(o)->dataIdentifier());
    // Deleted attachments stay allocated (undo brings them back), and a changed
    // data identifier may come back the same way: what any attachment of this
    // context named is kept from the clean-up for the context's life.
    auto& center = platform::NotificationCenter::defaultCenter();
    const void* sender = static_cast<TDOEditingContext*>(context_.get()); // as the context posts them
    deletionObservation_ = center.addObserver(TDOEditingContextObjectsWillBeDeletedNotification, sender,
                                              [this](const platform::Notification& n) { noteHeldAttachments(n.userInfo, TDODeletedObjectsKey); });
    changeObservation_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, sender,
                                            [this](const platform::Notification& n) {
                                                noteHeldAttachments(n.userInfo, TDOInsertedObjectsKey);
                                                noteHeldAttachments(n.userInfo, TDOUpdatedObjectsKey);
                                            });
}

void VLMXMLDataStore::noteHeldAttachments(const QVariantMap& userInfo, const QString& key)
{
    // The set can hold objects of different entities; the entity name is tested first because the
    // static_cast is valid for attachments alone.
    for (TDOObject* o : TDOObjectSetFromUserInfo(userInfo, key))
        if (o->entityName() == VLMAttachmentEntityName)
            heldDataIdentifiers_.insert(static_cast<const VLMAttachment*>(o)->dataIdentifier());
}

VLMXMLDataStore* VLMXMLDataStore::dataStoreForEditingContext(const TDOEditingContext* context)
{
    const auto* vlm = dynamic_cast<const VLMEditingContext*>(context);
    // A null context, one of another class and one whose store is gone all answer null: the cast
    // fails in the first two cases, and the store clears its extension when it goes in the third.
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
    // The clock is kept as well as passed on, because each load builds a new context and has to
    // give it the same clock.
    clock_ = std::move(clock);
    context_->setClock(clock_);
}

void VLMXMLDataStore::setUndoManager(platform::UndoManager* undoManager)
{
    // Kept for the same reason as the clock: load hands it to the next context. A manager set here
    // also stops attachToExistingFileAtAbsoluteURL from asking the delegate for one.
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
    // A QSet has no fixed order, so the list is sorted; the parents written into a transaction
    // then do not depend on hashing.
    QStringList tails(tails_.begin(), tails_.end());
    tails.sort();
    return tails;
}

// ---- opening ----

bool VLMXMLDataStore::attachToNewFileAtAbsoluteURL(const QString& path, platform::Error* outError)
{
    if (!VLMPackage::createPackage(path, outError))
        return false;
    // The root carries no operations, but it must exist: load refuses a package in which no
    // transaction is without parents. From here a new database opens by the same path as an
    // existing one, and the rebuild that follows also writes its first cache.
    VLMTransaction root;
    root.identifier = VLXMLCreateID();
    root.date = context_->now();
    root.client = clientIdentifier_;
    QString written;
    const QString name = VLMPackage::transactionFileName(root.identifier, root.date, compresses_);
    if (!VLMPackage::writeFileAtomically(VLMPackage::transactionsDirectory(path), name,
                                         VLMTransactionCoding::encode(root, compresses_), outError)) {
        // The package directory was created just above, so a failed root write removes it whole
        // rather than leaving a package that cannot be opened.
        removeTree(path);
        return false;
    }
    VLMDataStoreAttachStatus status;
    return attachToExistingFileAtAbsoluteURL(path, true, &status, outError);
}

// Opens a package in a fixed order: lock, load, take over the lock, undo manager, tidying, cache,
// delegate. Every failure returns before the lock and the context in use are replaced, so a store
// that was open on another package stays open on it. `status` may be null.
bool VLMXMLDataStore::attachToExistingFileAtAbsoluteURL(const QString& path, bool usingExistingCache,
                                                        VLMDataStoreAttachStatus* status, platform::Error* outError)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The lock comes first (so no other writer changes what we read), but
    // only for a real package: a lock is never made beside anything else.
    std::unique_ptr<VLMLockFile> lock;
    // A store that already holds the lock of this very package, as in reconnect, keeps it and
    // takes no second one. The comparison is with the absolute path, so a relative spelling of the
    // same path matches too.
    if (!readOnly_ && !(lock_ && lock_->packagePath() == absolute)) {
        if (!VLMPackage::checkPackage(absolute, outError))
            return false;
        lock = VLMLockFile::lock(absolute, outError);
        if (!lock)
            return false;
    }
    VLMDataStoreAttachStatus st = VLMDataStoreAttachStatus::RebuiltFromTransactions;
    if (!load(absolute, usingExistingCache, &st, outError))
        return false; // a lock just taken goes with `lock`
    // Only now, with the new package loaded, is a lock on an earlier package given up. When the
    // package was already locked by this store, `lock` is null and lock_ stays as it is.
    if (readOnly_)
        lock_.reset();
    else if (lock)
        lock_ = std::move(lock);
    if (status)
        *status = st;
    // Edits become undoable through the document's undo manager unless one was handed over already.
    if (!undoManager_ && delegate_)
        if (platform::UndoManager* undo = delegate_->undoManagerForStore(this))
            setUndoManager(undo);
    if (!readOnly_) {
        // Only the lock holder writes, so any temporary file is a crashed write's (a
        // killed cache write can leave hundreds of megabytes).
        for (const QString& dir : {VLMPackage::transactionsDirectory(absolute), VLMPackage::cacheDirectory(absolute),
                                   VLMPackage::attachmentsDirectory(absolute), VLMPackage::capabilitiesDirectory(absolute)})
            VLMPackage::removeStaleTemporaryFiles(dir);
        // This comes after load, which found the superseded files, and before the cache is
        // written. Without the lock another writer could be using the directory, so a read-only
        // store leaves the files alone.
        removeSupersededTransactionFiles();
    }
    // A cache that was used is not rewritten here, even when later transactions were replayed on
    // top of it; that waits for a compaction or the close. A failed cache write is only logged,
    // since the next open can rebuild from the transactions.
    if (st == VLMDataStoreAttachStatus::RebuiltFromTransactions && !readOnly_) {
        platform::Error cacheError;
        if (!writeCache(&cacheError))
            qCWarning(lcStore) << "cache not written:" << cacheError.debugDescription();
    }
    if (delegate_)
        delegate_->dataStoreDidConnect(this);
    return true;
}

// Reads the transactions one after another in listing order, which suits a fresh copy with its
// single file; large packages go through readTransactionFiles. `out` is cleared first, while
// `fileNames` is only added to.
bool VLMXMLDataStore::readTransactions(const QString& path, std::vector<VLMTransaction>* out,
                                       QHash<QString, QString>* fileNames, platform::Error* outError) const
{
    std::vector<VLMPackage::TransactionFile> files;
    if (!VLMPackage::listTransactionFiles(path, &files, outError))
        return false;
    const QString dir = VLMPackage::transactionsDirectory(path);
    out->clear();
    out->reserve(files.size());
    for (const auto& f : files) {
        QByteArray data;
        const QString filePath = dir + QLatin1Char('/') + f.fileName;
        // No larger than a transaction may be (a compressed one is smaller still).
        if (!VLMPackage::readFile(filePath, VLMTransactionLimits{}.maximumSize, &data, outError))
            return false;
        VLMTransaction t;
        if (!VLMTransactionCoding::decode(std::move(data), filePath, &t, outError))
            return false;
        // The graph is keyed by the identifier taken from the file name, while parents and
        // compactions use the one inside the file. If the two differed, links would point at the
        // wrong transaction, so the file is refused.
        if (t.identifier != f.identifier)
            return platform::setError(outError, storeError(VLMErrorCorruptTransaction,
                                                           QStringLiteral("The transaction “%1” names itself “%2”.").arg(filePath, t.identifier),
                                                           filePath));
        fileNames->insert(t.identifier, filePath);
        out->push_back(std::move(t));
    }
    return true;
}

namespace {
// `checksum`: of the bytes read, for a cache that covers the file.
bool readTransactionFile(const QString& filePath, const QString& id, VLMTransaction* t, platform::Error* outError,
                         VLMFileChecksum* checksum = nullptr)
{
    QByteArray data;
    // No larger than a transaction may be (a compressed one is smaller still).
    if (!VLMPackage::readFile(filePath, VLMTransactionLimits{}.maximumSize, &data, outError))
        return false;
    if (checksum)
        *checksum = VLMChecksumOfFileBytes(data);
    // Handed over, the bytes are parsed where they are.
    if (!VLMTransactionCoding::decode(std::move(data), filePath, t, outError))
        return false;
    if (t->identifier != id)
        return platform::setError(outError, storeError(VLMErrorCorruptTransaction,
                                                       QStringLiteral("The transaction “%1” names itself “%2”.").arg(filePath, t->identifier),
                                                       filePath));
    return true;
}

// Reads and decodes the files on a few threads (parsing is most of a cold open);
// the first failure in file order is the one reported. `checksums` (identifier
// → checksum) gets each file's, so a cache written later need not read them again.
bool readTransactionFiles(const std::vector<std::pair<QString, QString>>& files, std::vector<VLMTransaction>* out,
                          platform::Error* outError, QHash<QString, VLMFileChecksum>* checksums = nullptr)
{
    const size_t n = files.size();
    std::vector<VLMTransaction> results(n);
    // Each file has its own slot for result, error and checksum, so the threads share nothing but
    // the counter and need no lock.
    std::vector<platform::Error> errors(n);
    std::vector<VLMFileChecksum> sums(checksums ? n : 0);
    // A vector of char rather than of bool: vector<bool> packs its elements into bits, and threads
    // writing neighbouring ones would race.
    std::vector<char> ok(n, 0);
    // At most six threads, no more than the machine reports, and about one for every four files: 3
    // files give 3 / 4 + 1 = 1 thread, 10 files give 3, and 20 or more give up to 6.
    // hardware_concurrency may answer 0 when it does not know, hence the lower bound of 1.
    const size_t threads = std::min<size_t>({6, std::max(1u, std::thread::hardware_concurrency()), n / 4 + 1});
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Taking the next index is atomic, so each file is read once whichever thread gets there.
        // A failure does not stop the others; this is what lets the loop after the join report the
        // first failure in file order instead of the first in time.
        for (size_t i = next++; i < n; i = next++)
            ok[i] = readTransactionFile(files[i].second, files[i].first, &results[i], &errors[i], checksums ? &sums[i] : nullptr);
    };
    std::vector<std::thread> pool;
    // The count starts at 1 because the calling thread does a share of the work itself; with one
    // thread the pool stays empty.
    for (size_t k = 1; k < threads; ++k)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    for (size_t i = 0; i < n; ++i)
        if (!ok[i])
            return platform::setError(outError, errors[i]);
    // Checksums are handed out only once every file has been read, so a failed call leaves
    // `checksums` and `out` as they were.
    for (size_t i = 0; checksums && i < n; ++i)
        checksums->insert(files[i].first, sums[i]);
    *out = std::move(results);
    return true;
}

// The transactions a compaction replaced are ignored, even when a crash left their files behind.
void dropSuperseded(std::vector<VLMTransaction>* transactions, QSet<QString>* superseded)
{
    // The names are gathered from all the transactions before any is dropped, including from
    // compactions that are themselves replaced. With C1 replacing A and B, and C2 replacing C1,
    // all of A, B and C1 go in one pass. `superseded` may also name transactions whose files are
    // long gone.
    for (const VLMTransaction& t : *transactions)
        for (const QString& c : t.compacts)
            superseded->insert(c);
    transactions->erase(std::remove_if(transactions->begin(), transactions->end(),
                                       [&](const VLMTransaction& t) { return superseded->contains(t.identifier); }),
                        transactions->end());
}
// Older versions removed a compaction's record of what it replaced with the
// next compaction, so a crash between writing a compaction and removing the
// files it replaced could leave them behind with nothing naming them. Such
// leftovers can still be proven superseded: the newest compaction was written
// by the lock holder from everything in effect, so a transaction that does not
// descend from it and is older than it was on disk then and not in effect.
void dropOlderThanNewestCompaction(std::vector<VLMTransaction>* transactions, const QHash<QString, QString>& fileNames,
                                   QSet<QString>* superseded)
{
    // A compaction is recognised by having no parents and naming what it replaced. File names are
    // compared to find the newest, here and below, so the age test rests on names sorting by time.
    const VLMTransaction* newest = nullptr;
    for (const VLMTransaction& t : *transactions)
        if (t.parents.isEmpty() && !t.compacts.isEmpty()
            && (!newest || fileNames.value(t.identifier) > fileNames.value(newest->identifier)))
            newest = &t;
    if (!newest)
        return;
    QHash<QString, QStringList> children;
    for (const VLMTransaction& t : *transactions)
        for (const QString& p : t.parents)
            children[p] << t.identifier;
    // Walks from the compaction down to all its descendants. The `live` test stops a transaction
    // reached through two parents from being queued twice, and also ends the walk if the parents
    // form a cycle.
    QSet<QString> live{newest->identifier};
    QStringList pending{newest->identifier};
    while (!pending.isEmpty())
        for (const QString& c : children.value(pending.takeLast()))
            if (!live.contains(c)) {
                live.insert(c);
                pending << c;
            }
    // Example: with files named in the order A, C, B, where C is the compaction and neither A nor
    // B descends from it, A is dropped and B stays. B was not there to be replaced, so it is left
    // for the ordering or the root check to report.
    const QString newestName = fileNames.value(newest->identifier);
    QSet<QString> dropped;
    for (const VLMTransaction& t : *transactions)
        if (!live.contains(t.identifier) && fileNames.value(t.identifier) < newestName)
            dropped.insert(t.identifier);
    if (dropped.isEmpty())
        return;
    qCWarning(lcStore) << "ignoring" << dropped.size() << "transactions older than the compaction" << newestName
                       << "that it replaced";
    superseded->unite(dropped);
    transactions->erase(std::remove_if(transactions->begin(), transactions->end(),
                                       [&](const VLMTransaction& t) { return dropped.contains(t.identifier); }),
                        transactions->end());
}
} // namespace

// Tells the delegate of a long operation, and that it finished however it ended.
class VLMXMLDataStore::LongOperation {
public:
    // The delegate hears of the start here and of the end from finish or the destructor, so an
    // early return on failure still ends the operation.
    LongOperation(VLMXMLDataStore* store, const QString& name) : store_(store)
    {
        if (store_->delegate_)
            store_->delegate_->dataStoreStartingLongOperation(store_, name, false);
    }
    ~LongOperation() { finish(); }
    void finish()
    {
        if (store_ && store_->delegate_)
            store_->delegate_->dataStoreFinishedLongOperation(store_);
        // Clearing the store makes finish idempotent: after an explicit call the destructor tells
        // the delegate nothing more.
        store_ = nullptr;
    }

private:
    VLMXMLDataStore* store_;
};

// Builds the whole new state in locals and assigns members only at the end, after the last point
// that can fail, so a failed load leaves the store and its context as they were. The cache is
// tried first when asked for; if it is not usable, its partial results are cleared and everything
// is rebuilt from the transactions.
bool VLMXMLDataStore::load(const QString& path, bool usingCache, VLMDataStoreAttachStatus* status, platform::Error* outError)
{
    if (!VLMPackage::checkPackage(path, outError))
        return false;
    std::vector<VLMPackage::TransactionFile> files;
    if (!VLMPackage::listTransactionFiles(path, &files, outError))
        return false;
    const QString tdir = VLMPackage::transactionsDirectory(path);
    QHash<QString, QString> fileNames; // identifier → path
    for (const auto& f : files) {
        const QString filePath = tdir + QLatin1Char('/') + f.fileName;
        // Two files with one identifier would make every later lookup by identifier ambiguous, and
        // the second would silently hide the first in this map, so the package is refused.
        if (fileNames.contains(f.identifier))
            return platform::setError(outError, storeError(VLMErrorCorruptTransaction,
                                                           QStringLiteral("The transaction “%1” is in the database twice.").arg(filePath),
                                                           filePath));
        fileNames.insert(f.identifier, filePath);
    }
    // Exactly one transaction of the graph may have no parent: its root.
    auto findRoot = [&](const QHash<QString, QStringList>& parents, QString* root, platform::Error* outError) {
        QStringList roots;
        for (auto it = parents.begin(); it != parents.end(); ++it)
            if (it->isEmpty())
                roots << it.key();
        // Sorted by file name, so the same file is blamed on every open: of two roots, the
        // earlier-named one counts as this database's and the later one is reported as foreign.
        std::sort(roots.begin(), roots.end(), [&](const QString& a, const QString& b) { return fileNames.value(a) < fileNames.value(b); });
        if (roots.isEmpty())
            return platform::setError(outError, storeError(VLMErrorNotAPackage,
                                                           QStringLiteral("The database “%1” holds no root transaction.").arg(path), path));
        if (roots.size() > 1)
            return platform::setError(outError, storeError(VLMErrorCorruptTransaction,
                                                           QStringLiteral("The transaction “%1” belongs to another database.")
                                                               .arg(fileNames.value(roots[1])),
                                                           fileNames.value(roots[1])));
        *root = roots.front();
        return true;
    };

    std::unique_ptr<VLMEditingContext> context;
    QHash<QString, QStringList> parents; // of every transaction in effect
    QHash<QString, VLMFileChecksum> checksums; // of every transaction file read or checked
    QSet<QString> supersededIds;         // named as replaced by a compaction, or proven so
    QString root;
    QString last;

    if (usingCache) {
        // The cache is derived data: anything wrong with it means a rebuild, never a failure.
        const QString cachePath = VLMPackage::cacheDirectory(path) + QLatin1Char('/') + cacheFileName;
        QByteArray data;
        std::vector<VLMSnapshotTransaction> covered;
        const bool cacheExists = QFileInfo::exists(cachePath);
        bool usable = cacheExists && VLMPackage::readFile(cachePath, maximumFileSize, &data, nullptr)
                   && VLMDecodeSnapshotHeader(data, &covered);
        QSet<QString> coveredIds;
        QStringList coveredPaths;
        // For an identifier that is no longer in the package, value answers an empty string, which
        // ends with no file name, so one test catches both a removed and a renamed file. The
        // parents are taken from the header, since the covered files are not parsed on this path.
        for (size_t i = 0; usable && i < covered.size(); ++i) {
            const VLMSnapshotTransaction& c = covered[i];
            // A covered file that is gone or renamed makes the cache stale.
            usable = fileNames.value(c.identifier).endsWith(QLatin1Char('/') + c.fileName);
            coveredIds.insert(c.identifier);
            coveredPaths << fileNames.value(c.identifier);
            parents.insert(c.identifier, c.parents);
        }
        // A covered file whose bytes changed (damage) must be reported even though
        // the cache spares parsing it: its checksum is checked on worker threads
        // while the snapshot is decoded. A mismatch goes to the rebuild, which
        // reports the damaged file (or, if it still reads, rebuilds from it).
        std::optional<VLMCoveredFileCheck> coveredCheck;
        if (usable)
            coveredCheck.emplace(covered, coveredPaths, maximumFileSize);
        // Waits for the checksum threads, so it is called only where the answer decides something:
        // before a fault is reported, and before the candidate context is accepted. With no check
        // started it answers true.
        auto coveredFilesIntact = [&] {
            QStringList changed;
            if (!coveredCheck || coveredCheck->wait(&changed))
                return true;
            qCWarning(lcStore) << "transactions changed since the cache was written, rebuilding:" << changed;
            return false;
        };
        std::vector<VLMTransaction> later;
        if (usable) {
            // Only the files the cache does not cover are parsed. With 500 covered and 3 written
            // since, 3 are read here and the 500 are merely checksummed.
            std::vector<std::pair<QString, QString>> toRead;
            for (const auto& f : files)
                if (!coveredIds.contains(f.identifier))
                    toRead.emplace_back(f.identifier, fileNames.value(f.identifier));
            // A real fault of the package, which a rebuild would meet too (and, should
            // a covered file be damaged as well, report in file order).
            const bool read = readTransactionFiles(toRead, &later, outError, &checksums);
            if (!read && coveredFilesIntact())
                return false;
            QSet<QString> superseded;
            dropSuperseded(&later, &superseded);
            // A later compaction that replaces a covered transaction makes the snapshot a state
            // from before it; replaying the compaction's inserts on top would be wrong, so the
            // cache is given up.
            usable = read && !superseded.intersects(coveredIds);
            supersededIds = std::move(superseded);
        }
        std::vector<const VLMTransaction*> ordered;
        if (usable) {
            // Files the cache cannot place (leftovers of a compaction whose record
            // the cache does not hold, or a real fault): the full rebuild below
            // sorts them out or reports them.
            for (const VLMTransaction& t : later)
                parents.insert(t.identifier, t.parents);
            // The covered identifiers count as already applied, so a later transaction may have
            // them as parents. The root is then looked for in the covered and later transactions
            // together, as in a full rebuild.
            usable = VLMOrderTransactions(later, fileNames, coveredIds, &ordered, nullptr) && findRoot(parents, &root, nullptr);
        }
        if (usable) {
            // The snapshot is decoded into a separate context, which is simply dropped if
            // decoding, replay or the checksums fail; nothing half loaded reaches the store.
            auto candidate = std::make_unique<VLMEditingContext>();
            candidate->setClock(clock_);
            candidate->setSchedulesTimeBoundaries(!readOnly_);
            candidate->beginLoading();
            usable = VLMDecodeSnapshot(data, candidate.get(), true);
            if (usable) {
                VLMTransactionReplayer replayer(candidate.get());
                // The later transactions are replayed on top of the snapshot in the order found
                // above. An operation that cannot be applied is a real fault if the covered files
                // are intact; if one of them has changed, the rebuild gets to judge.
                for (const VLMTransaction* t : ordered) {
                    if (!replayer.apply(*t, fileNames.value(t->identifier), outError)) {
                        if (coveredFilesIntact())
                            return false;
                        usable = false;
                        break;
                    }
                }
            }
            if (usable) {
                // The derived values are computed before waiting for the checksums, so the two
                // overlap; the result is accepted only if the check passes as well.
                candidate->endLoading();
                usable = coveredFilesIntact();
            }
            if (usable) {
                // The recorded checksums have just been confirmed against the files, so the next
                // cache can reuse them without reading the covered files again.
                for (const VLMSnapshotTransaction& c : covered)
                    checksums.insert(c.identifier, c.file);
                context = std::move(candidate);
                *status = VLMDataStoreAttachStatus::OpenedFromCache;
                if (!ordered.empty())
                    last = ordered.back()->identifier;
            }
        }
        if (!usable) {
            if (cacheExists)
                qCInfo(lcStore) << "cache not usable, rebuilding from the transactions:" << cachePath;
            else
                qCInfo(lcStore) << "no cache yet, building the database from the transactions:" << cachePath;
            // The attempt may have filled these with the cache's view of the graph. A transaction
            // left over from it, whose file is gone, would count as being in effect, turn up among
            // the tails and be written as a parent by the next save.
            parents.clear();
            root.clear();
            supersededIds.clear();
            checksums.clear();
        }
    }

    if (!context) {
        LongOperation operation(this, QStringLiteral("Rebuilding the database from its transactions"));
        std::vector<VLMTransaction> all;
        std::vector<std::pair<QString, QString>> toRead;
        for (const auto& f : files)
            toRead.emplace_back(f.identifier, fileNames.value(f.identifier));
        if (!readTransactionFiles(toRead, &all, outError, &checksums))
            return false;
        QSet<QString> superseded;
        dropSuperseded(&all, &superseded);
        // This runs after dropSuperseded, so only compactions still in effect compete for newest.
        // Both steps add to one set, which later decides the files to remove.
        dropOlderThanNewestCompaction(&all, fileNames, &superseded);
        supersededIds = std::move(superseded);
        for (const VLMTransaction& t : all)
            parents.insert(t.identifier, t.parents);
        // A missing parent first: it names the file that needs it, also when the root is gone.
        std::vector<const VLMTransaction*> ordered;
        // The ordered list points into `all`, so `all` must not change between here and the end of
        // the replay.
        if (!VLMOrderTransactions(all, fileNames, {}, &ordered, outError))
            return false;
        if (!findRoot(parents, &root, outError))
            return false;
        context = std::make_unique<VLMEditingContext>();
        context->setClock(clock_);
        context->setSchedulesTimeBoundaries(!readOnly_);
        context->beginLoading();
        VLMTransactionReplayer replayer(context.get());
        for (const VLMTransaction* t : ordered)
            if (!replayer.apply(*t, fileNames.value(t->identifier), outError))
                return false;
        // Reading back() needs no test for emptiness, because findRoot has already failed if there
        // were no transactions. The identifier is copied out now, since the transactions it
        // belongs to are freed next.
        last = ordered.back()->identifier;
        // The parsed transactions are freed on another thread while the derived
        // values are computed: both take a good part of a large open.
        std::thread freeing([done = std::move(all)]() mutable { done.clear(); });
        context->endLoading();
        // The thread must be joined before it goes out of scope; destroying a joinable std::thread
        // ends the process.
        freeing.join();
        *status = VLMDataStoreAttachStatus::RebuiltFromTransactions;
    }

    // A tail is a transaction that no other names as its parent. If B and C both have the parent
    // A, then A is referenced and the tails are B and C; the next save names both as parents and
    // becomes the only tail, which joins the branches.
    QSet<QString> referenced;
    transactionIds_.clear();
    for (auto it = parents.begin(); it != parents.end(); ++it) {
        transactionIds_.insert(it.key());
        for (const QString& p : *it)
            referenced.insert(p);
    }
    tails_.clear();
    for (const QString& id : std::as_const(transactionIds_))
        if (!referenced.contains(id))
            tails_.insert(id);
    if (last.isEmpty()) {
        // Opened from the cache alone: the last is the latest-named tail.
        for (const QString& t : std::as_const(tails_))
            if (last.isEmpty() || fileNames.value(t) > fileNames.value(last))
                last = t;
    }
    fileNames_ = fileNames;
    transactionChecksums_ = std::move(checksums);
    supersededFiles_.clear();
    // A compaction goes on naming what it replaced long after those files are gone, so only the
    // identifiers with a file in the package are kept as work for the clean-up.
    for (const QString& id : std::as_const(supersededIds))
        if (fileNames.contains(id))
            supersededFiles_.insert(id);
    parents_ = parents;
    rootIdentifier_ = root;
    lastIdentifier_ = last;
    // The new context gets the undo manager only after the replay, so loading the stored objects
    // does not go through it.
    if (undoManager_)
        context->setUndoManager(undoManager_);
    adoptContext(std::move(context));
    path_ = path;
    connected_ = true;
    invalidated_ = false;
    readCapabilities();
    return true;
}

// Derives the enabled capabilities from file names alone: a file sync.capability enables sync, and
// what is inside is not read. A directory that cannot be opened means no capabilities, not an
// error.
void VLMXMLDataStore::readCapabilities()
{
    QSet<QString> found;
    DIR* dir = ::opendir(QFile::encodeName(VLMPackage::capabilitiesDirectory(path_)).constData());
    if (dir) {
        while (dirent* entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (name.endsWith(QStringLiteral(".capability"))) {
                const QString capability = name.chopped(int(QStringLiteral(".capability").size()));
                if (isSafeCapabilityName(capability))
                    found.insert(capability);
            }
        }
        ::closedir(dir);
    }
    setCapabilities(std::move(found));
}

void VLMXMLDataStore::setCapabilities(QSet<QString> capabilities)
{
    // Observers are told only of a real change, so reopening a package with the same capabilities
    // stays silent. The assignment has to sit between the will and did calls for observers to see
    // the old and the new value.
    if (capabilities == capabilities_)
        return;
    willChangeValueForKey(VLMXMLDataStoreActiveCapabilityNamesKey);
    capabilities_ = std::move(capabilities);
    didChangeValueForKey(VLMXMLDataStoreActiveCapabilityNamesKey);
}

QVariant VLMXMLDataStore::valueForKey(const QString& key) const
{
    if (key == VLMXMLDataStoreActiveCapabilityNamesKey) {
        // Sorted, so that two reads of the same set compare equal as lists.
        QStringList names(capabilities_.begin(), capabilities_.end());
        names.sort();
        return names;
    }
    return KeyValueObservable::valueForKey(key);
}

// ---- saving ----

bool VLMXMLDataStore::writeTransaction(const VLMTransaction& t, platform::Error* outError)
{
    // Encodes the transaction, writes it, and records its name and checksum only after the write
    // succeeded. The caller updates the graph (tails, parents, identifiers), because a save and a
    // compaction change it differently.
    const QString name = VLMPackage::transactionFileName(t.identifier, t.date, compresses_);
    const QByteArray bytes = VLMTransactionCoding::encode(t, compresses_);
    if (!VLMPackage::writeFileAtomically(VLMPackage::transactionsDirectory(path_), name, bytes, outError))
        return false;
    fileNames_.insert(t.identifier, VLMPackage::transactionsDirectory(path_) + QLatin1Char('/') + name);
    transactionChecksums_.insert(t.identifier, VLMChecksumOfFileBytes(bytes));
    return true;
}

// Writes all unsaved changes as one transaction file, so a save is either wholly on disk or not
// there at all. If the write fails, the context still counts its changes as unsaved and the graph
// is untouched, so saving can be tried again.
bool VLMXMLDataStore::saveTransaction(platform::Error* outError)
{
    if (readOnly_)
        return platform::setError(outError, storeError(VLMErrorReadOnly, QStringLiteral("The database “%1” is open read-only.").arg(path_), path_));
    if (!connected_)
        return platform::setError(outError, storeError(VLMErrorNotConnected, QStringLiteral("The database is not open.")));
    const std::vector<TDOUnsavedChange> changes = context_->unsavedChanges();
    // Nothing to save is a success and creates no file; performCleanupWithOptions relies on this
    // when it saves before compacting.
    if (changes.empty())
        return true;
    VLMTransaction t;
    t.identifier = VLXMLCreateID();
    // All the current tails become parents, so this transaction follows everything the store has
    // replayed.
    t.parents = tailTransactionIdentifiers();
    t.date = context_->now();
    t.client = clientIdentifier_;
    TDOObjectSet inserted, updated, deleted;
    // An object deleted and another made with its identifier before this save:
    // its deletion is written before everything else, since replay applies the
    // operations on one identifier in the order listed (the last one wins).
    QSet<QString> insertedKeys;
    // Entity name and identifier together make the key, because two entities may use the same
    // identifier. The keys are collected in a pass of their own, since a deletion may be listed
    // before or after the insertion it belongs to.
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
            op = VLMInsertOperationForObject(c.object);
            inserted.insert(c.object);
            break;
        case TDOUnsavedChange::Kind::Update:
            op.kind = VLMTransactionOperation::Kind::Update;
            // An update lists only the attributes that changed, with the values they have now; an
            // insert goes through VLMInsertOperationForObject instead.
            for (int index : c.attributes)
                op.values.emplace_back(c.object->entity()->attribute(index).name,
                                       VLMTransactionValueForStoredValue(c.object->storedValue(index), c.object, index));
            updated.insert(c.object);
            break;
        case TDOUnsavedChange::Kind::Delete:
            op.kind = VLMTransactionOperation::Kind::Delete;
            deleted.insert(c.object);
            // Example: the changes insert x, update y, delete x are written as delete x, insert x,
            // update y. In the listed order, replay would end with x deleted although the context
            // still holds the new one. The continue keeps this deletion out of the ordinary list.
            if (!insertedKeys.isEmpty() && insertedKeys.contains(op.entityName + QLatin1Char('/') + op.identifier)) {
                replaced.push_back(std::move(op));
                continue;
            }
            break;
        }
        t.operations.push_back(std::move(op));
    }
    if (!replaced.empty()) {
        replaced.insert(replaced.end(), std::make_move_iterator(t.operations.begin()), std::make_move_iterator(t.operations.end()));
        t.operations = std::move(replaced);
    }
    if (!writeTransaction(t, outError))
        return false;
    // This must follow the write: marking the changes as saved earlier would lose them if the
    // write failed.
    context_->noteChangesSaved();
    tails_ = {t.identifier};
    transactionIds_.insert(t.identifier);
    parents_.insert(t.identifier, t.parents);
    lastIdentifier_ = t.identifier;
    QVariantMap info{{TDOInsertedObjectsKey, QVariant::fromValue(inserted)},
                     {TDOUpdatedObjectsKey, QVariant::fromValue(updated)},
                     {TDODeletedObjectsKey, QVariant::fromValue(deleted)}};
    // Posted last, so an observer that looks at the store finds the new transaction already in
    // place.
    platform::NotificationCenter::defaultCenter().postNotification(TDOEditingContextDidSaveNotification, context_.get(), info);
    return true;
}

// ---- copies, cleanup, cache ----

bool VLMXMLDataStore::writeEntireContentsToNewWrapperAtAbsoluteURL(const QString& path, const QString& type, bool exporting,
                                                                   const QString& originalContentsURL, platform::Error* outError)
{
    if (type != VLMDocumentType && type != VLMBackupDocumentType && type != VLMArchiveDocumentType)
        return platform::setError(outError, storeError(VLMErrorWriteFailed, QStringLiteral("“%1” is not a database type.").arg(type)));
    const QFileInfo target(path);
    const QString parent = target.absolutePath();
    // The copy is built under a temporary name in the target's own directory, so the final step is
    // a rename within one directory, and nothing appears under the real name until the copy is
    // complete.
    const QString temp = parent + QLatin1Char('/') + VLMPackage::temporaryPrefix + VLXMLCreateID() + QLatin1Char('-') + target.fileName();
    if (!VLMPackage::createPackage(temp, outError))
        return false;
    VLMTransaction root;
    root.identifier = VLXMLCreateID();
    root.date = context_->now();
    root.client = clientIdentifier_;
    // The copy gets one parentless transaction with the context's present contents, pending edits
    // included, and none of the history. finishedWritingNewDocumentToURL checks for exactly this
    // shape.
    root.operations = VLMInsertOperationsForContext(context_.get());
    const QString name = VLMPackage::transactionFileName(root.identifier, root.date, compresses_);
    bool ok = VLMPackage::writeFileAtomically(VLMPackage::transactionsDirectory(temp), name,
                                              VLMTransactionCoding::encode(root, compresses_), outError);
    // Attachment files and capabilities travel with the copy.
    for (const QString& sub : {VLMPackage::attachmentsDirectory(QString()), VLMPackage::capabilitiesDirectory(QString())}) {
        const QString from = path_ + sub;
        // Once something has failed, the rest of the loop is skipped, so outError keeps the first
        // fault. A store without a package yet, or a package without this directory, has nothing
        // to copy, and that is not an error.
        if (!ok || path_.isEmpty() || !QFileInfo(from).isDir())
            continue;
        ok = VLMPackage::ensureDirectory(temp + sub, outError);
        for (const QString& file : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
            // Files with the temporary prefix are unfinished writes and do not belong in the copy.
            if (!ok || file.startsWith(VLMPackage::temporaryPrefix))
                continue;
            QByteArray data;
            ok = VLMPackage::readFile(from + QLatin1Char('/') + file, maximumFileSize, &data, outError)
              && VLMPackage::writeFileAtomically(temp + sub, file, data, outError);
        }
    }
    if (ok && delegate_) {
        // The delegate can stop the write by answering nullopt, which is different from answering
        // an empty map: an empty map means there are no attributes to set.
        const std::optional<QVariantMap> attributes =
            delegate_->dataStoreFileAttributesToWriteToURL(this, path, type, exporting, originalContentsURL, outError);
        ok = attributes.has_value();
        const QVariant permissions = attributes ? attributes->value(VLMFilePosixPermissionsAttributeKey) : QVariant();
        // The mask keeps the permission bits and drops the file type a mode may carry: 0100644 &
        // 07777 is 0644. It is applied to the temporary package, so the copy has its permissions
        // before it takes its place.
        if (ok && permissions.isValid() && ::chmod(QFile::encodeName(temp).constData(), mode_t(permissions.toUInt() & 07777)) != 0)
            ok = platform::setError(outError, storeError(VLMErrorWriteFailed,
                                                         QStringLiteral("The permissions of “%1” could not be set.").arg(path), path));
    }
    if (!ok) {
        removeTree(temp);
        return false;
    }
    // Swap into place: an existing package is moved aside first and removed last.
    const QString aside = parent + QLatin1Char('/') + VLMPackage::temporaryPrefix + VLXMLCreateID() + QStringLiteral("-old");
    const bool existed = target.exists();
    // Until this rename the existing package has not been touched, so every failure above costs
    // only the temporary copy.
    if (existed && !QDir().rename(path, aside)) {
        removeTree(temp);
        return platform::setError(outError, storeError(VLMErrorWriteFailed, QStringLiteral("“%1” could not be replaced.").arg(path), path));
    }
    if (!QDir().rename(temp, path)) {
        // The package moved aside goes back to its name if the new one cannot take it.
        if (existed)
            QDir().rename(aside, path);
        removeTree(temp);
        return platform::setError(outError, storeError(VLMErrorWriteFailed, QStringLiteral("“%1” could not be written.").arg(path), path));
    }
    VLMPackage::syncDirectory(parent);
    if (existed)
        removeTree(aside);
    return true;
}

// Switches the store over to a copy it has just written, without reloading: the context already
// holds the same contents, so only the path, the lock and the graph change. All the tests come
// first, and a failure leaves the store on its old package.
bool VLMXMLDataStore::finishedWritingNewDocumentToURL(const QString& path, platform::Error* outError)
{
    std::vector<VLMTransaction> all;
    QHash<QString, QString> fileNames;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!VLMPackage::checkPackage(absolute, outError) || !readTransactions(absolute, &all, &fileNames, outError))
        return false;
    // The store writes to the copy from now on: it takes the copy's lock.
    std::unique_ptr<VLMLockFile> lock;
    if (!readOnly_ && !(lock_ && lock_->packagePath() == absolute)) {
        lock = VLMLockFile::lock(absolute, outError);
        if (!lock)
            return false;
    }
    // Only a package with a single parentless transaction can be taken over this way; with further
    // transactions the context would not match what the file holds.
    if (all.size() != 1 || !all.front().parents.isEmpty())
        return platform::setError(outError, storeError(VLMErrorCorruptTransaction,
                                                       QStringLiteral("“%1” is not a fresh copy of this database.").arg(path), path));
    if (lock)
        lock_ = std::move(lock);
    path_ = absolute;
    rootIdentifier_ = lastIdentifier_ = all.front().identifier;
    tails_ = transactionIds_ = {rootIdentifier_};
    parents_ = {{rootIdentifier_, QStringList()}};
    fileNames_ = fileNames;
    // The copy holds everything, saved or not.
    context_->noteChangesSaved();
    readCapabilities();
    return true;
}

bool VLMXMLDataStore::performCleanupWithOptions(unsigned options, platform::Error* outError)
{
    if (readOnly_)
        return platform::setError(outError, storeError(VLMErrorReadOnly, QStringLiteral("The database “%1” is open read-only.").arg(path_), path_));
    if (!connected_)
        return platform::setError(outError, storeError(VLMErrorNotConnected, QStringLiteral("The database is not open.")));
    // An automatic clean-up waits until there are at least 64 transactions: with 63 it answers
    // true and does nothing. A clean-up the user asks for has no such limit.
    if (!(options & VLMDataStoreCleanupUserRequested) && transactionIds_.size() < 64)
        return true;
    // One transaction is already as compact as it gets, so only the attachment files are left to
    // look at.
    if (transactionIds_.size() <= 1) {
        if (options & VLMDataStoreCleanupUserRequested)
            removeUnreferencedAttachmentFiles();
        return true;
    }
    if (delegate_)
        delegate_->dataStoreWillPerformCleanup(this);
    LongOperation operation(this, QStringLiteral("Compacting the database"));
    // Pending changes are saved first: the compaction then holds exactly the saved state.
    if (!saveTransaction(outError))
        return false;
    VLMTransaction compacted;
    compacted.identifier = VLXMLCreateID();
    compacted.date = context_->now();
    compacted.client = clientIdentifier_;
    // Leftovers of an earlier compaction are named again: this file replaces the
    // one that named them, and a crash before they are gone must not revive them.
    QSet<QString> replaced = transactionIds_;
    replaced.unite(supersededFiles_);
    compacted.compacts = QStringList(replaced.begin(), replaced.end());
    compacted.compacts.sort();
    compacted.operations = VLMInsertOperationsForContext(context_.get());
    // The new file is on disk before any old one is removed. After a crash in between, both are
    // there, and the next open ignores the old ones because this file names them.
    if (!writeTransaction(compacted, outError))
        return false;
    // From here the old files are superseded: removing them may fail without
    // harm (the next writable open removes what is left).
    supersededFiles_.clear();
    for (const QString& id : std::as_const(replaced)) {
        // A file that cannot be removed stays in supersededFiles_ and keeps its name in
        // fileNames_, so the next clean-up or writable open tries again and the next compaction
        // names it once more.
        if (fileNames_.contains(id) && !VLMPackage::removeFile(fileNames_.value(id), nullptr)) {
            supersededFiles_.insert(id);
            continue;
        }
        fileNames_.remove(id);
    }
    VLMPackage::syncDirectory(VLMPackage::transactionsDirectory(path_));
    rootIdentifier_ = lastIdentifier_ = compacted.identifier;
    tails_ = transactionIds_ = {compacted.identifier};
    parents_ = {{compacted.identifier, QStringList()}};
    // This must follow the changes to the graph, because the cache lists the transactions now in
    // effect. The former cache names files that are gone and would be rejected. A failure costs no
    // more than a rebuild at the next open.
    writeCache(nullptr);
    removeUnreferencedAttachmentFiles();
    // Ended by hand, so the delegate hears that the operation finished before it hears that the
    // clean-up is done.
    operation.finish();
    if (delegate_)
        delegate_->dataStoreDidPerformCleanup(this);
    return true;
}

void VLMXMLDataStore::removeSupersededTransactionFiles()
{
    // Called by a writable store once opened: the compaction naming these is on disk.
    if (supersededFiles_.isEmpty())
        return;
    // Files that resist removal are remembered with their names, which the next attempt and the
    // next compaction need.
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

// Removes an attachment file only if no reason to keep it is found: it is not held or registered
// in this context, not named by an unread transaction, named as a data identifier, a regular file,
// and old enough. If the transactions cannot be listed or read, nothing is removed, because a
// reference might be overlooked.
void VLMXMLDataStore::removeUnreferencedAttachmentFiles()
{
    const QString dir = VLMPackage::attachmentsDirectory(path_);
    if (path_.isEmpty() || !QFileInfo(dir).isDir())
        return;
    // The held identifiers include those of deleted attachments that undo may bring back and those
    // storeAttachmentData has just handed out. The registered ones are added in case an object is
    // not yet in that record.
    QSet<QString> kept = heldDataIdentifiers_;
    for (TDOObject* o : context_->registeredObjects(VLMAttachmentEntityName))
        kept.insert(static_cast<const VLMAttachment*>(o)->dataIdentifier());
    // Transactions in the package this store has not replayed (written by
    // another client since it opened) may name bytes that arrived before them.
    std::vector<VLMPackage::TransactionFile> files;
    if (!VLMPackage::listTransactionFiles(path_, &files, nullptr))
        return;
    std::vector<std::pair<QString, QString>> unread;
    for (const auto& f : files)
        if (!transactionIds_.contains(f.identifier))
            unread.emplace_back(f.identifier, VLMPackage::transactionsDirectory(path_) + QLatin1Char('/') + f.fileName);
    if (!unread.empty()) {
        std::vector<VLMTransaction> others;
        platform::Error error;
        if (!readTransactionFiles(unread, &others, &error)) {
            qCWarning(lcStore) << "attachment files kept, a transaction cannot be read:" << error.debugDescription();
            return;
        }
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
    // The names are collected first and removed after the directory is closed, because POSIX
    // leaves it open what readdir does with entries removed during a scan.
    QStringList doomed;
    while (dirent* entry = ::readdir(d)) {
        const QString name = QFile::decodeName(entry->d_name);
        // Only files named as data identifiers are the storage's; anything else is left alone.
        if (!VLMAttachment::isSafeDataIdentifier(name) || kept.contains(name))
            continue;
        struct stat st;
        // A symbolic link is examined itself and not followed, so it fails the regular file test
        // and is left where it is.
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

// Writes the context as a snapshot together with the list of transactions it covers, each with
// file name, parents and checksum. load uses that list to decide whether the snapshot still fits
// the package. With unsaved changes it answers true and writes nothing, and a cache already there
// stays.
bool VLMXMLDataStore::writeCache(platform::Error* outError)
{
    if (readOnly_)
        return platform::setError(outError, storeError(VLMErrorReadOnly, QStringLiteral("The database “%1” is open read-only.").arg(path_), path_));
    if (!connected_)
        return platform::setError(outError, storeError(VLMErrorNotConnected, QStringLiteral("The database is not open.")));
    // The cache holds the saved state only, so it matches the transactions it names.
    if (context_->hasChanges())
        return true;
    std::vector<VLMSnapshotTransaction> covered;
    for (const QString& id : std::as_const(transactionIds_)) {
        VLMSnapshotTransaction c;
        c.identifier = id;
        const QString filePath = fileNames_.value(id);
        // Only the last part of the path is stored, so the cache still fits after the package has
        // been moved or renamed: /a/db/t1 is recorded as t1.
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
            transactionChecksums_.insert(id, c.file);
        }
        covered.push_back(std::move(c));
    }
    const QString dir = VLMPackage::cacheDirectory(path_);
    return VLMPackage::ensureDirectory(dir, outError)
        && VLMPackage::writeFileAtomically(dir, cacheFileName, VLMEncodeSnapshot(context_.get(), covered), outError);
}

// Ends the connection without saving, so changes that matter must be saved before this call. A
// second call does nothing, since connected_ is already false.
void VLMXMLDataStore::documentClosed()
{
    if (!connected_)
        return;
    if (readOnly_) {
        connected_ = false;
        invalidated_ = true;
        return;
    }
    if (deleteCacheOnClose_)
        VLMPackage::removeFile(VLMPackage::cacheDirectory(path_) + QLatin1Char('/') + cacheFileName, nullptr);
    else
        writeCache(nullptr);
    // The order counts: writeCache refuses a store that is not connected and needs the context's
    // objects, so both are given up after it. The lock goes last, when this store has finished
    // writing to the package.
    connected_ = false;
    invalidated_ = true;
    context_->reset();
    lock_.reset();
}

// Records each new capability as a small file and publishes the whole set at the end, so observers
// are notified once however many names there are.
bool VLMXMLDataStore::enableCapabilitiesNamed(const QStringList& names, platform::Error* outError)
{
    if (readOnly_)
        return platform::setError(outError, storeError(VLMErrorReadOnly, QStringLiteral("The database “%1” is open read-only.").arg(path_), path_));
    if (!connected_)
        return platform::setError(outError, storeError(VLMErrorNotConnected, QStringLiteral("The database is not open.")));
    // Every name is checked before anything is written: all are recorded or none.
    for (const QString& name : names)
        if (!isSafeCapabilityName(name))
            return platform::setError(outError, storeError(VLMErrorWriteFailed, QStringLiteral("“%1” is not a capability name.").arg(name)));
    const QString dir = VLMPackage::capabilitiesDirectory(path_);
    if (!VLMPackage::ensureDirectory(dir, outError))
        return false;
    // Works on a copy that grows with each name, so one already enabled or listed twice is written
    // once. Because of that, `written` holds only files made by this call, and undoing a failure
    // never removes a capability that was enabled before.
    QSet<QString> enabled = capabilities_;
    QStringList written;
    for (const QString& name : names) {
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

QSet<XMLCapabilityName> VLMXMLDataStore::capabilitiesAvailableToEnable() const
{
    if (!connected_ || readOnly_)
        return {};
    return VLMKnownCapabilityNames().subtract(capabilities_);
}

// Asks the delegate twice: first whether this is a moment to prompt, then to prompt. The first may
// decline with or without a reason, and a reason is only logged. A read-only or closed store has
// nothing available and stops before that.
void VLMXMLDataStore::noteCapabilityUpgradeEventOccurred()
{
    const QSet<XMLCapabilityName> available = capabilitiesAvailableToEnable();
    if (available.isEmpty() || !delegate_)
        return;
    platform::Error refusal;
    if (!delegate_->dataStoreShouldPromptToEnableCapabilitiesNamed(this, available, &refusal)) {
        if (!refusal.isNull())
            qCInfo(lcStore) << "not prompting to enable capabilities now:" << refusal.debugDescription();
        return;
    }
    delegate_->dataStorePromptToEnableCapabilitiesNamed(this, available);
}

std::optional<QString> VLMXMLDataStore::storeAttachmentData(const QByteArray& data, platform::Error* outError)
{
    if (readOnly_) {
        platform::setError(outError, storeError(VLMErrorReadOnly, QStringLiteral("The database “%1” is open read-only.").arg(path_), path_));
        return std::nullopt;
    }
    if (!connected_) {
        platform::setError(outError, storeError(VLMErrorNotConnected, QStringLiteral("The database is not open.")));
        return std::nullopt;
    }
    const QString dir = VLMPackage::attachmentsDirectory(path_);
    const QString identifier = VLXMLCreateID();
    // Held from before the write until an attachment names it, so a clean-up in between does not
    // take the file for an unreferenced one.
    heldDataIdentifiers_.insert(identifier); // about to be referred to
    if (!VLMPackage::ensureDirectory(dir, outError) || !VLMPackage::writeFileAtomically(dir, identifier, data, outError))
        return std::nullopt;
    return identifier;
}

std::optional<QByteArray> VLMXMLDataStore::attachmentData(const QString& dataIdentifier, platform::Error* outError) const
{
    // The identifier is joined to a directory path below, so it is tested before any file is
    // opened; a malformed one gives an error of its own rather than a failed read.
    if (!VLMAttachment::isSafeDataIdentifier(dataIdentifier)) {
        platform::setError(outError, storeError(VLMErrorUnsafeFileName,
                                                QStringLiteral("“%1” does not name an attachment.").arg(dataIdentifier)));
        return std::nullopt;
    }
    QByteArray data;
    if (!VLMPackage::readFile(VLMPackage::attachmentsDirectory(path_) + QLatin1Char('/') + dataIdentifier, maximumFileSize,
                              &data, outError))
        return std::nullopt;
    return data;
}

// ---- lifecycle ----

bool VLMXMLDataStore::reconnect(platform::Error* outError)
{
    if (path_.isEmpty())
        return platform::setError(outError, storeError(VLMErrorNotConnected, QStringLiteral("The database is not open.")));
    // Attaching again replaces the context, and pending edits would go with it, so they have to be
    // saved or undone first.
    if (connected_ && context_->hasChanges())
        return platform::setError(outError, storeError(VLMErrorPendingChanges,
                                                       QStringLiteral("The database “%1” has changes not yet saved.").arg(path_), path_));
    VLMDataStoreAttachStatus status;
    // Passing false ignores the cache, so everything is read again from the transactions,
    // including those other clients have added. The package's lock is already held by a writable
    // store and is kept.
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
        return platform::setError(outError, storeError(VLMErrorNotConnected, QStringLiteral("The database is not open.")));
    // Time passed while the database was closed (or while it opened).
    context_->noteTimeChanged();
    // The summaries are brought up to date after the context has been told of the time, because
    // values such as overdue depend on it.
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
    if (!connected_ || path_.isEmpty() || !(isDefaultDataStore() || isArchiveDataStore()))
        return false;
    qint64 actions = 0, completed = 0, inbox = 0;
    for (TDOObject* o : context_->registeredObjects(VLMTaskEntityName)) {
        const auto* task = static_cast<const VLMTask*>(o);
        // A project's root task is a task object as well; it is skipped here because projects are
        // counted through their project information.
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
    statistics_ = statistics;
    // A failed write is only logged and the answer is still true, since the counts in statistics_
    // are current either way.
    if (!readOnly_) {
        // Beside the cache: derived data that others may read without opening the database.
        const QString dir = VLMPackage::cacheDirectory(path_);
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
    // Accepts both a file URL and a plain path; a string that is not a local file URL is taken as
    // a path unchanged.
    const QString file = asUrl.isLocalFile() ? asUrl.toLocalFile() : url;
    const QFileInfo info(file);
    // Directories are compared in canonical form, so symbolic links or dots in the path do not
    // hide a match. canonicalFilePath answers an empty string for a directory that does not exist,
    // and this is tested first because two empty strings would compare equal.
    const QString storage = QFileInfo(VLMPackage::attachmentsDirectory(path_)).canonicalFilePath();
    const QString identifier = info.fileName();
    if (storage.isEmpty() || QFileInfo(info.absolutePath()).canonicalFilePath() != storage
        || !VLMAttachment::isSafeDataIdentifier(identifier))
        return false;
    // The answer depends on the attachments in the context, including unsaved ones, and not on
    // whether the file is there.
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

// Counts from the transactions alone, without a store, a context or a lock, so it also works on a
// package that is open elsewhere. It answers 0 on failure as well as for a true zero; only
// outError tells them apart.
qint64 VLMXMLDataStore::countOfCompletedActionsInPackage(const QString& path, platform::Error* outError)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::vector<VLMPackage::TransactionFile> files;
    if (!VLMPackage::checkPackage(absolute, outError) || !VLMPackage::listTransactionFiles(absolute, &files, outError))
        return 0;
    const QString dir = VLMPackage::transactionsDirectory(absolute);
    QHash<QString, QString> fileNames;
    std::vector<std::pair<QString, QString>> toRead;
    for (const auto& f : files) {
        const QString filePath = dir + QLatin1Char('/') + f.fileName;
        fileNames.insert(f.identifier, filePath);
        toRead.emplace_back(f.identifier, filePath);
    }
    std::vector<VLMTransaction> all;
    if (!readTransactionFiles(toRead, &all, outError))
        return 0;
    QSet<QString> superseded;
    dropSuperseded(&all, &superseded);
    std::vector<const VLMTransaction*> ordered;
    if (!VLMOrderTransactions(all, fileNames, {}, &ordered, outError))
        return 0;
    // Only whether each action has a completion date is followed.
    QHash<QString, bool> completed;
    for (const VLMTransaction* t : ordered) {
        for (const VLMTransactionOperation& op : t->operations) {
            if (op.entityName != VLMTaskEntityName)
                continue;
            switch (op.kind) {
            case VLMTransactionOperation::Kind::Insert:
                // The insert first resets the entry, then falls through to look for a date among
                // its values. Example: insert without a date gives false, an update with a date
                // true, an update to null false again, and a delete removes the entry, so it is
                // not counted.
                completed.insert(op.identifier, false);
                [[fallthrough]];
            case VLMTransactionOperation::Kind::Update:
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
