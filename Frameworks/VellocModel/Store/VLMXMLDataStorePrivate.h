#pragma once
// What the store's own source files share and nothing else includes: its
// logging category, the cache's file name, its errors, reading transaction
// files, making a package, and the guard that reports a long operation to the
// delegate.

#include "VellocModel/Store/VLMSnapshotCache.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QDir>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcStore)

namespace vlm_store_detail {

inline const QString cacheFileName = QStringLiteral("snapshot.vlcache");
// A file larger than this is not something we wrote.
inline constexpr qint64 maximumFileSize = qint64(2) << 30;

inline platform::Error storeError(int code, const QString& description, const QString& path = {})
{
    QVariantMap info{{platform::LocalizedDescriptionKey, description}};
    if (!path.isEmpty())
        info.insert(VLMErrorFilePathKey, path);
    return platform::Error(VLMErrorDomain, code, info);
}

inline bool isSafeCapabilityName(const QString& name)
{
    return VLMAttachment::isSafeDataIdentifier(name);
}

inline bool removeTree(const QString& path)
{
    return QDir(path).removeRecursively();
}

// Reads one transaction file, which must name itself `id`. `checksum`: of the
// bytes read, for a cache that covers the file. With a model, a file decoded
// in pieces comes prepared for replay into it.
bool readTransactionFile(const QString& filePath, const QString& id, VLMTransaction* t, platform::Error* outError,
                         VLMFileChecksum* checksum = nullptr, const TDOModel* model = nullptr);

// Reads and decodes the files (identifier, path) on a few threads (parsing is
// most of a cold open); the first failure in file order is the one reported.
// `checksums` (identifier → checksum) gets each file's, so a cache written
// later need not read them again.
bool readTransactionFiles(const std::vector<std::pair<QString, QString>>& files, std::vector<VLMTransaction>* out,
                          platform::Error* outError, QHash<QString, VLMFileChecksum>* checksums = nullptr);

// The transactions a compaction replaced are ignored, even when a crash left their files behind.
void dropSuperseded(std::vector<VLMTransaction>* transactions, QSet<QString>* superseded);

// Makes a new package at `path` holding `root` (a transaction without parents)
// and nothing else; a package made but not filled is removed again.
bool createPackageWithRoot(const QString& path, const VLMTransaction& root, bool compressed, platform::Error* outError);

} // namespace vlm_store_detail

// Tells the delegate of a long operation, and that it finished however it ended.
class VLMXMLDataStore::LongOperation {
public:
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
        store_ = nullptr;
    }

private:
    VLMXMLDataStore* store_;
};
