// Opening a database: attaching to a package, reading and replaying its transactions (or its cache), its capabilities.
#include "VellocModel/Store/VLMXMLDataStorePrivate.h"

#include "Platform/UndoManager.h"
#include "TesselFoundation/VLXMLIdentifier.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMTransactionReplay.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Store/VLMLockFile.h"
#include "VellocModel/VLMTr.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <optional>
#include <thread>

using namespace vlm_store_detail;

namespace vlm_store_detail {

bool readTransactionFile(const QString& filePath, const QString& id, VLMTransaction* t, platform::Error* outError,
                         VLMFileChecksum* checksum)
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
                                                       VLMTr::tr("The transaction “%1” names itself “%2”.").arg(filePath, t->identifier),
                                                       filePath));
    return true;
}

bool readTransactionFiles(const std::vector<std::pair<QString, QString>>& files, std::vector<VLMTransaction>* out,
                          platform::Error* outError, QHash<QString, VLMFileChecksum>* checksums)
{
    const size_t n = files.size();
    std::vector<VLMTransaction> results(n);
    std::vector<platform::Error> errors(n);
    std::vector<VLMFileChecksum> sums(checksums ? n : 0);
    std::vector<char> ok(n, 0);
    const size_t threads = std::min<size_t>({6, std::max(1u, std::thread::hardware_concurrency()), n / 4 + 1});
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < n; i = next++)
            ok[i] = readTransactionFile(files[i].second, files[i].first, &results[i], &errors[i], checksums ? &sums[i] : nullptr);
    };
    std::vector<std::thread> pool;
    for (size_t k = 1; k < threads; ++k)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    for (size_t i = 0; i < n; ++i)
        if (!ok[i])
            return platform::setError(outError, errors[i]);
    for (size_t i = 0; checksums && i < n; ++i)
        checksums->insert(files[i].first, sums[i]);
    *out = std::move(results);
    return true;
}

void dropSuperseded(std::vector<VLMTransaction>* transactions, QSet<QString>* superseded)
{
    for (const VLMTransaction& t : *transactions)
        for (const QString& c : t.compacts)
            superseded->insert(c);
    transactions->erase(std::remove_if(transactions->begin(), transactions->end(),
                                       [&](const VLMTransaction& t) { return superseded->contains(t.identifier); }),
                        transactions->end());
}

bool createPackageWithRoot(const QString& path, const VLMTransaction& root, bool compressed, platform::Error* outError)
{
    if (!VLMPackage::createPackage(path, outError))
        return false;
    const QString name = VLMPackage::transactionFileName(root.identifier, root.date, compressed);
    if (!VLMPackage::writeFileAtomically(VLMPackage::transactionsDirectory(path), name,
                                         VLMTransactionCoding::encode(root, compressed), outError)) {
        removeTree(path);
        return false;
    }
    return true;
}

} // namespace vlm_store_detail

namespace {
// Older versions removed a compaction's record of what it replaced with the
// next compaction, so a crash between writing a compaction and removing the
// files it replaced could leave them behind with nothing naming them. Such
// leftovers can still be proven superseded: the newest compaction was written
// by the lock holder from everything in effect, so a transaction that does not
// descend from it and is older than it was on disk then and not in effect.
void dropOlderThanNewestCompaction(std::vector<VLMTransaction>* transactions, const QHash<QString, QString>& fileNames,
                                   QSet<QString>* superseded)
{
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
    QSet<QString> live{newest->identifier};
    QStringList pending{newest->identifier};
    while (!pending.isEmpty())
        for (const QString& c : children.value(pending.takeLast()))
            if (!live.contains(c)) {
                live.insert(c);
                pending << c;
            }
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

bool VLMXMLDataStore::attachToNewFileAtAbsoluteURL(const QString& path, platform::Error* outError)
{
    VLMTransaction root;
    root.identifier = VLXMLCreateID();
    root.date = context_->now();
    root.client = clientIdentifier_;
    if (!createPackageWithRoot(path, root, compresses_, outError))
        return false;
    VLMDataStoreAttachStatus status;
    return attachToExistingFileAtAbsoluteURL(path, true, &status, outError);
}

bool VLMXMLDataStore::attachToExistingFileAtAbsoluteURL(const QString& path, bool usingExistingCache,
                                                        VLMDataStoreAttachStatus* status, platform::Error* outError)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The lock comes first (so no other writer changes what we read), but
    // only for a real package: a lock is never made beside anything else.
    std::unique_ptr<VLMLockFile> lock;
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
        removeSupersededTransactionFiles();
    }
    if (st == VLMDataStoreAttachStatus::RebuiltFromTransactions && !readOnly_) {
        platform::Error cacheError;
        if (!writeCache(&cacheError))
            qCWarning(lcStore) << "cache not written:" << cacheError.debugDescription();
    }
    if (delegate_)
        delegate_->dataStoreDidConnect(this);
    return true;
}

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
        const QString filePath = dir + QLatin1Char('/') + f.fileName;
        VLMTransaction t;
        if (!readTransactionFile(filePath, f.identifier, &t, outError))
            return false;
        fileNames->insert(t.identifier, filePath);
        out->push_back(std::move(t));
    }
    return true;
}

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
        if (fileNames.contains(f.identifier))
            return platform::setError(outError, storeError(VLMErrorCorruptTransaction,
                                                           VLMTr::tr("The transaction “%1” is in the database twice.").arg(filePath),
                                                           filePath));
        fileNames.insert(f.identifier, filePath);
    }
    // Exactly one transaction of the graph may have no parent: its root.
    auto findRoot = [&](const QHash<QString, QStringList>& parents, QString* root, platform::Error* outError) {
        QStringList roots;
        for (auto it = parents.begin(); it != parents.end(); ++it)
            if (it->isEmpty())
                roots << it.key();
        std::sort(roots.begin(), roots.end(), [&](const QString& a, const QString& b) { return fileNames.value(a) < fileNames.value(b); });
        if (roots.isEmpty())
            return platform::setError(outError, storeError(VLMErrorNotAPackage,
                                                           VLMTr::tr("The database “%1” holds no root transaction.").arg(path), path));
        if (roots.size() > 1)
            return platform::setError(outError, storeError(VLMErrorCorruptTransaction,
                                                           VLMTr::tr("The transaction “%1” belongs to another database.")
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
        // Read in pieces where they are needed: the header now, each segment
        // of values by the thread that decodes it.
        VLMSnapshotBytes cacheBytes;
        VLMSnapshotReader cacheReader(cacheBytes);
        std::vector<VLMSnapshotTransaction> covered;
        const bool cacheExists = QFileInfo::exists(cachePath);
        bool usable = cacheExists && cacheBytes.openFile(cachePath, maximumFileSize) && cacheReader.readHeader(&covered);
        QSet<QString> coveredIds;
        QStringList coveredPaths;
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
        auto coveredFilesIntact = [&] {
            QStringList changed;
            if (!coveredCheck || coveredCheck->wait(&changed))
                return true;
            qCWarning(lcStore) << "transactions changed since the cache was written, rebuilding:" << changed;
            return false;
        };
        std::vector<VLMTransaction> later;
        if (usable) {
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
            usable = VLMOrderTransactions(later, fileNames, coveredIds, &ordered, nullptr) && findRoot(parents, &root, nullptr);
        }
        if (usable) {
            auto candidate = std::make_unique<VLMEditingContext>();
            candidate->setClock(clock_);
            candidate->setSchedulesTimeBoundaries(!readOnly_);
            candidate->beginLoading();
            usable = cacheReader.decode(candidate.get());
            if (usable) {
                VLMTransactionReplayer replayer(candidate.get());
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
                candidate->endLoading();
                usable = coveredFilesIntact();
            }
            if (usable) {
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
            parents.clear();
            root.clear();
            supersededIds.clear();
            checksums.clear();
        }
    }

    if (!context) {
        LongOperation operation(this, VLMTr::tr("Rebuilding the database from its transactions"));
        std::vector<VLMTransaction> all;
        std::vector<std::pair<QString, QString>> toRead;
        for (const auto& f : files)
            toRead.emplace_back(f.identifier, fileNames.value(f.identifier));
        if (!readTransactionFiles(toRead, &all, outError, &checksums))
            return false;
        QSet<QString> superseded;
        dropSuperseded(&all, &superseded);
        dropOlderThanNewestCompaction(&all, fileNames, &superseded);
        supersededIds = std::move(superseded);
        for (const VLMTransaction& t : all)
            parents.insert(t.identifier, t.parents);
        // A missing parent first: it names the file that needs it, also when the root is gone.
        std::vector<const VLMTransaction*> ordered;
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
        last = ordered.back()->identifier;
        // The parsed transactions are freed on another thread while the derived
        // values are computed: both take a good part of a large open.
        std::thread freeing([done = std::move(all)]() mutable { done.clear(); });
        context->endLoading();
        freeing.join();
        *status = VLMDataStoreAttachStatus::RebuiltFromTransactions;
    }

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
    for (const QString& id : std::as_const(supersededIds))
        if (fileNames.contains(id))
            supersededFiles_.insert(id);
    parents_ = parents;
    rootIdentifier_ = root;
    lastIdentifier_ = last;
    if (undoManager_)
        context->setUndoManager(undoManager_);
    adoptContext(std::move(context));
    path_ = path;
    connected_ = true;
    invalidated_ = false;
    readCapabilities();
    return true;
}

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
    if (capabilities == capabilities_)
        return;
    willChangeValueForKey(VLMXMLDataStoreActiveCapabilityNamesKey);
    capabilities_ = std::move(capabilities);
    didChangeValueForKey(VLMXMLDataStoreActiveCapabilityNamesKey);
}

QVariant VLMXMLDataStore::valueForKey(const QString& key) const
{
    if (key == VLMXMLDataStoreActiveCapabilityNamesKey) {
        QStringList names(capabilities_.begin(), capabilities_.end());
        names.sort();
        return names;
    }
    return KeyValueObservable::valueForKey(key);
}
