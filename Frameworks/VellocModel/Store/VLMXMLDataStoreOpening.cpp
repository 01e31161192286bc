// Opening a database: attaching to a package, reading and replaying its transactions (or its cache), its capabilities.
#include "VellocModel/Store/VLMXMLDataStorePrivate.h"
#include "Platform/WorkerThreads.h"

#include "Platform/UndoManager.h"
#include "TesselFoundation/VLXMLIdentifier.h"
#include "VellocModel/Store/VLMLoadedSearchText.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMTransactionReplay.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Store/VLMLockFile.h"
#include "VellocModel/VLMTr.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <dirent.h>
#include <optional>
#include <thread>

using namespace vlm_store_detail;

namespace vlm_store_detail {

namespace {
// A file this large (a compaction) has its checksum summed on a thread of its
// own while it is decoded (in pieces, on others).
constexpr qsizetype concurrentChecksumMinimum = qsizetype(16) << 20;
} // namespace

bool readTransactionFile(const QString& filePath, const QString& id, VLMTransaction* t, platform::Error* outError,
                         VLMFileChecksum* checksum, const TDOModel* model)
{
    QByteArray data;
    // No larger than a transaction may be (a compressed one is smaller still);
    // a compaction is read in parts on as many threads as decode it.
    if (!VLMPackage::readFile(filePath, VLMTransactionLimits{}.maximumSize, &data, outError, 6))
        return false;
    bool decoded = false;
    if (checksum && data.size() >= concurrentChecksumMinimum) {
        // A compaction's checksum is summed while it is decoded (which then parses from a copy).
        const QByteArray bytes = data;
        platform::runOnWorkerThreads(2, [&](size_t k) {
            if (k == 0)
                decoded = VLMTransactionCoding::decode(QByteArray(bytes), filePath, t, outError, model);
            else
                *checksum = VLMChecksumOfFileBytes(bytes);
        });
    } else {
        if (checksum)
            *checksum = VLMChecksumOfFileBytes(data);
        // Handed over, the bytes are parsed where they are.
        decoded = VLMTransactionCoding::decode(std::move(data), filePath, t, outError, model);
    }
    if (!decoded)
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
    std::atomic<size_t> next{0};
    platform::runOnWorkerThreads(platform::workerThreadCount(6, n / 4 + 1), [&](size_t) {
        for (size_t i = next++; i < n; i = next++)
            ok[i] = readTransactionFile(files[i].second, files[i].first, &results[i], &errors[i], checksums ? &sums[i] : nullptr);
    });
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

// Transaction files read, decoded and prepared for replay on worker threads,
// taken one by one in a given order by the thread that replays them. The
// workers keep only a few files ahead of it, so the parsed transactions of a
// large package are never all in memory at once: each is replayed and let go.
class TransactionPipeline {
public:
    struct Item {
        VLMTransaction transaction;
        platform::Error error;
        VLMFileChecksum checksum;
        bool ok = false;
        bool done = false;
        size_t worker = 0; // which one read it (and frees what is left of it)
    };

    // `files`: identifier and path, in the order they will be taken.
    TransactionPipeline(const std::vector<std::pair<QString, QString>>& files, const TDOModel* model)
        : files_(files), model_(model), items_(files.size())
    {
        const size_t n = files.size();
        const size_t threads = platform::workerThreadCount(6, n);
        // The replay is the slower side: one file ready per worker keeps it fed.
        window_ = threads;
        trash_.resize(threads);
        for (size_t k = 0; k < threads; ++k)
            workers_.emplace_back([this, k] { work(k); });
    }
    ~TransactionPipeline()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_)
            t.join();
    }
    TransactionPipeline(const TransactionPipeline&) = delete;
    TransactionPipeline& operator=(const TransactionPipeline&) = delete;

    // Waits for the file at `i` (taken in order).
    Item& take(size_t i)
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return items_[i].done; });
        return items_[i];
    }
    // Done with the file at `i`: what is left of its operations goes back to
    // the worker that made them (freed there, where they were allocated,
    // instead of contending for that thread's heap); once it is freed, a
    // worker may read one more.
    void release(size_t i)
    {
        {
            std::lock_guard lock(mutex_);
            trash_[items_[i].worker].push_back(std::move(items_[i].transaction.operations));
        }
        wake_.notify_all();
    }

private:
    void work(size_t k)
    {
        for (;;) {
            size_t i = 0;
            std::vector<std::vector<VLMTransactionOperation>> trash;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] {
                    return stopping_ || !trash_[k].empty() || (next_ < items_.size() && unfreed_ < window_);
                });
                trash.swap(trash_[k]);
                if (trash.empty()) {
                    if (stopping_)
                        return;
                    i = next_++;
                    ++unfreed_;
                }
            }
            if (!trash.empty()) {
                // A file counts against the window until what is left of it is
                // freed: on a busy machine a worker may wait long for its turn,
                // and the files it has yet to free must not let others read more.
                const size_t freed = trash.size();
                trash.clear();
                {
                    std::lock_guard lock(mutex_);
                    unfreed_ -= freed;
                }
                wake_.notify_all();
                continue;
            }
            Item& item = items_[i];
            item.worker = k;
            item.ok = readTransactionFile(files_[i].second, files_[i].first, &item.transaction, &item.error, &item.checksum, model_);
            if (item.ok)
                VLMTransactionReplayer::prepare(&item.transaction, model_);
            {
                std::lock_guard lock(mutex_);
                item.done = true;
            }
            ready_.notify_all();
        }
    }

    const std::vector<std::pair<QString, QString>> files_; // a copy: the pipeline may outlive the caller's list
    const TDOModel* model_;
    std::vector<Item> items_;
    size_t window_ = 1;
    std::mutex mutex_;
    std::condition_variable wake_;  // workers: room for another file, or stopping
    std::condition_variable ready_; // the replaying thread: a file is done
    size_t next_ = 0;
    size_t unfreed_ = 0; // files taken by a worker and not yet freed
    bool stopping_ = false;
    std::vector<std::vector<std::vector<VLMTransactionOperation>>> trash_; // per worker
    std::vector<std::thread> workers_;
};

// One replay of every transaction file as it streams in, in an order guessed
// before the files are read (or known from an earlier attempt).
struct StreamedReplay {
    bool readFailed = false;
    platform::Error readError;         // the first file (in the order given) that could not be read
    std::vector<VLMTransaction> headers; // every file's transaction without its operations, in the order given
    QHash<QString, VLMFileChecksum> checksums;
    std::vector<QString> applied; // replayed, in order
    bool replayFailed = false;
    QString failedIdentifier;    // the transaction after the last applied, when its replay failed
    platform::Error replayError; // and why
    // Still freeing what is left of the last files: kept until the open is
    // done, so that the derived values are computed meanwhile.
    std::unique_ptr<TransactionPipeline> pipeline;
};

// Replays the files in the order given into `context` for as long as that
// order can be the one the transactions' parents and dates make (each
// transaction's parents already replayed); the caller compares it with that
// order once every header is known. Every file is read to its end whatever
// happens, so the caller has every header (or the first unreadable file).
StreamedReplay streamReplay(const std::vector<std::pair<QString, QString>>& files, VLMEditingContext* context,
                            const QHash<QString, QString>& fileNames)
{
    StreamedReplay r;
    auto pipeline = std::make_unique<TransactionPipeline>(files, context->model());
    VLMTransactionReplayer replayer(context);
    QSet<QString> applied;
    bool applying = true;
    r.headers.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        TransactionPipeline::Item& item = pipeline->take(i);
        if (!item.ok) {
            r.readFailed = true;
            r.readError = item.error;
            return r;
        }
        r.checksums.insert(files[i].first, item.checksum);
        VLMTransaction& t = item.transaction;
        if (applying) {
            for (const QString& p : std::as_const(t.parents))
                applying = applying && applied.contains(p);
            if (applying && !replayer.applyConsuming(t, fileNames.value(t.identifier), &r.replayError)) {
                applying = false;
                r.replayFailed = true;
                r.failedIdentifier = t.identifier;
            }
            if (applying) {
                applied.insert(t.identifier);
                r.applied.push_back(t.identifier);
            }
        }
        VLMTransaction header;
        header.identifier = t.identifier;
        header.parents = t.parents;
        header.date = t.date;
        header.client = t.client;
        header.compacts = t.compacts;
        r.headers.push_back(std::move(header));
        pipeline->release(i);
    }
    r.pipeline = std::move(pipeline);
    return r;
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
            // The replay tells no one what it changes: the search text the
            // snapshot laid out is not taken for the objects it names.
            if (auto* searchText = usable ? candidate->extensionAs<VLMLoadedSearchText>(VLMLoadedSearchTextExtensionKey) : nullptr)
                for (const VLMTransaction* t : ordered)
                    for (const VLMTransactionOperation& op : t->operations)
                        if (TDOObject* object = candidate->objectWithPersistentIdentifier(op.entityName, op.identifier))
                            searchText->markChanged(object);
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
        std::vector<std::pair<QString, QString>> toRead;
        for (const auto& f : files)
            toRead.emplace_back(f.identifier, fileNames.value(f.identifier));
        auto newContext = [&] {
            auto made = std::make_unique<VLMEditingContext>();
            made->setClock(clock_);
            made->setSchedulesTimeBoundaries(!readOnly_);
            made->beginLoading();
            return made;
        };
        // The transactions stream in and are replayed as they come, first in
        // the order of their file names (their dates: what parents first, ties
        // by date, then identifier gives whenever every transaction is dated
        // after its parents, as saves are). Once every header is known that
        // guess is checked: a package whose order differs (a clock that went
        // back, leftovers of a compaction) is replayed again in its order.
        // Errors come as a replay of all the files at once would give them: an
        // unreadable file first, then the graph's faults, then the replay's.
        std::vector<QString> order;
        std::vector<VLMTransaction> all;
        std::unique_ptr<TransactionPipeline> freeing; // the last replay's, freeing what it left
        for (int attempt = 0; attempt < 2 && !context; ++attempt) {
            std::vector<std::pair<QString, QString>> inOrder;
            if (attempt == 0) {
                inOrder = toRead;
            } else {
                for (const QString& id : order)
                    inOrder.emplace_back(id, fileNames.value(id));
            }
            auto candidate = newContext();
            StreamedReplay replay = streamReplay(inOrder, candidate.get(), fileNames);
            freeing = std::move(replay.pipeline);
            if (replay.readFailed) {
                if (attempt == 0)
                    return platform::setError(outError, replay.readError);
                break; // a file changed since the first attempt read it: read them all at once below
            }
            checksums.insert(replay.checksums);
            if (attempt == 1) {
                // The order is that of what the first attempt read: the files must not have changed since.
                QHash<QString, const VLMTransaction*> before;
                for (const VLMTransaction& t : all)
                    before.insert(t.identifier, &t);
                bool same = replay.headers.size() == order.size();
                for (const VLMTransaction& t : replay.headers) {
                    const VLMTransaction* b = before.value(t.identifier);
                    same = same && b && b->parents == t.parents && b->date == t.date && b->compacts == t.compacts;
                }
                if (!same)
                    break;
            }
            if (attempt == 0) {
                all = std::move(replay.headers);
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
                for (const VLMTransaction* t : ordered)
                    order.push_back(t->identifier);
            }
            const bool prefix = replay.applied.size() <= order.size()
                             && std::equal(replay.applied.begin(), replay.applied.end(), order.begin());
            if (prefix && replay.replayFailed) {
                // The error of the transaction the order gives next is the replay's own.
                if (replay.applied.size() < order.size() && order[replay.applied.size()] == replay.failedIdentifier)
                    return platform::setError(outError, replay.replayError);
            } else if (prefix && replay.applied.size() == order.size()) {
                context = std::move(candidate);
            }
        }
        if (!context) {
            // The files changed while they were read: all of them at once, as they are now.
            qCWarning(lcStore) << "transaction files changed while the database was opened, reading them again";
            parents.clear();
            root.clear();
            supersededIds.clear();
            checksums.clear();
            std::vector<VLMTransaction> everything;
            if (!readTransactionFiles(toRead, &everything, outError, &checksums))
                return false;
            QSet<QString> superseded;
            dropSuperseded(&everything, &superseded);
            dropOlderThanNewestCompaction(&everything, fileNames, &superseded);
            supersededIds = std::move(superseded);
            for (const VLMTransaction& t : everything)
                parents.insert(t.identifier, t.parents);
            std::vector<const VLMTransaction*> ordered;
            if (!VLMOrderTransactions(everything, fileNames, {}, &ordered, outError))
                return false;
            if (!findRoot(parents, &root, outError))
                return false;
            auto candidate = newContext();
            VLMTransactionReplayer replayer(candidate.get());
            for (const VLMTransaction* t : ordered)
                if (!replayer.apply(*t, fileNames.value(t->identifier), outError))
                    return false;
            order.clear();
            for (const VLMTransaction* t : ordered)
                order.push_back(t->identifier);
            context = std::move(candidate);
        }
        last = order.back();
        context->endLoading();
        freeing.reset();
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
