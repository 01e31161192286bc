#pragma once
// The transaction store: the database package of one document. Opening
// replays the package's transactions (or starts from the cache and replays
// only those after it); each save writes the pending changes as one new
// transaction file. The package format is described in DESIGN.md.

#include "Platform/Error.h"
#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"
#include "VellocModel/Store/VLMSnapshotCache.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/Store/VLMDataStoreConfiguration.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QDateTime>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
namespace platform {
class UndoManager;
}
class VLMEditingContext;
class TDOEditingContext;
class TDOObject;
class VLMLockFile;
class VLMXMLDataStore;
class VLMFolder;
class VLMContext;
class VLMImportRepairReport;
struct VLMNoteStyle;

// The key under which a store hangs itself on its editing context.
inline const QString VLMXMLDataStoreExtensionKey = QStringLiteral("VLMXMLDataStore");

// Document types and the package's preferred extensions.
inline const QString VLMDocumentType = QStringLiteral("vldb");
inline const QString VLMBackupDocumentType = QStringLiteral("vldb-backup");
inline const QString VLMArchiveDocumentType = QStringLiteral("vldb-archive");
inline const QString VLMDefaultDatabaseFileName = QStringLiteral("Velloc.vldb");

inline const QString VLMXMLDataStoreIncorporatedTransactionsNotification = QStringLiteral("VLMXMLDataStoreIncorporatedTransactionsNotification");
inline const QString VLMXMLDataStoreIncorporatedTransactionsKey = QStringLiteral("VLMXMLDataStoreIncorporatedTransactions");

// Posted with the store as object: the store's document finished connecting to
// it, and it is about to be closed.
inline const QString VLMXMLDataStoreDidOpenNotification = QStringLiteral("VLMXMLDataStoreDidOpenNotification");
inline const QString VLMXMLDataStoreWillCloseNotification = QStringLiteral("VLMXMLDataStoreWillCloseNotification");
// Posted by sync after it wrote a transaction that fills in missing operations.
inline const QString VLMXMLDataStoreDidWriteMissingOperationsTransactionNotification =
    QStringLiteral("VLMXMLDataStoreDidWriteMissingOperationsTransactionNotification");

// The key of the active capability names (a sorted QStringList) for key-value observers.
inline const QString VLMXMLDataStoreActiveCapabilityNamesKey = QStringLiteral("activeCapabilityNames");

// Statistics updateAllStatistics records (integers), in statistics() and in
// the package's cache directory as "statistics.json".
inline const QString VLMStatisticsActionCountKey = QStringLiteral("actions");
inline const QString VLMStatisticsCompletedActionCountKey = QStringLiteral("completedActions");
inline const QString VLMStatisticsProjectCountKey = QStringLiteral("projects");
inline const QString VLMStatisticsFolderCountKey = QStringLiteral("folders");
inline const QString VLMStatisticsTagCountKey = QStringLiteral("tags");
inline const QString VLMStatisticsAttachmentCountKey = QStringLiteral("attachments");
inline const QString VLMStatisticsInboxCountKey = QStringLiteral("inboxActions");
inline const QString VLMStatisticsDateKey = QStringLiteral("date"); // ISO 8601, UTC

// Capability names recorded in a database.
using XMLCapabilityName = QString;
inline const QString XMLCapabilityActiveObjectHiddenDates = QStringLiteral("active_object_hidden_dates");
inline const QString XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate = QStringLiteral("exclusive_tags_expanded_repeats_planned_date");
inline const QString XMLCapabilityExternalAttachments = QStringLiteral("external_attachments");
// Every capability this version knows (and may enable).
inline QSet<XMLCapabilityName> VLMKnownCapabilityNames()
{
    return {XMLCapabilityActiveObjectHiddenDates, XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate, XMLCapabilityExternalAttachments};
}

class VLMDataStoreDelegate {
public:
    virtual ~VLMDataStoreDelegate() = default;
    virtual void dataStoreDidConnect(VLMXMLDataStore* store) { (void)store; }
    // Around a clean-up that compacts: before it saves the pending changes (so
    // edits in progress can be pushed into the editing context), and after it
    // succeeded.
    virtual void dataStoreWillPerformCleanup(VLMXMLDataStore* store) { (void)store; }
    virtual void dataStoreDidPerformCleanup(VLMXMLDataStore* store) { (void)store; }
    // Work the user may wait for (a rebuild from the transactions, a
    // compaction), with a name to show; finished is told whatever the outcome.
    virtual void dataStoreStartingLongOperation(VLMXMLDataStore* store, const QString& operationName, bool automaticallyEnds)
    {
        (void)store, (void)operationName, (void)automaticallyEnds;
    }
    virtual void dataStoreContinuingLongOperation(VLMXMLDataStore* store, const QString& operationName)
    {
        (void)store, (void)operationName;
    }
    virtual void dataStoreFinishedLongOperation(VLMXMLDataStore* store) { (void)store; }

    // What the document knows about the store (the store has no other source for it).
    virtual bool isDefaultDataStore(const VLMXMLDataStore* store) { return (void)store, false; }
    virtual bool isArchiveDataStore(const VLMXMLDataStore* store) { return (void)store, false; }
    virtual QString urlForDataStore(const VLMXMLDataStore* store) { return (void)store, QString(); } // empty: the package's path
    virtual QString fileTypeForDataStore(const VLMXMLDataStore* store) { return (void)store, QString(); } // empty: VLMDocumentType
    virtual platform::UndoManager* undoManagerForStore(const VLMXMLDataStore* store) { return (void)store, nullptr; }
    virtual QObject* documentForStore(const VLMXMLDataStore* store) { return (void)store, nullptr; }
    // The file attributes of a whole copy about to be put at `path` (so far
    // VLMFilePosixPermissionsAttributeKey is applied to the package). Nullopt
    // (with *outError) stops the copy; nothing is written then.
    virtual std::optional<QVariantMap> dataStoreFileAttributesToWriteToURL(VLMXMLDataStore* store, const QString& path,
                                                                           const QString& type, bool exporting,
                                                                           const QString& originalContentsURL, platform::Error* outError)
    {
        (void)store, (void)path, (void)type, (void)exporting, (void)originalContentsURL, (void)outError;
        return QVariantMap();
    }

    // The style of notes in this database (none: the application's default),
    // and around a change of it.
    virtual const VLMNoteStyle* noteStyleForStore(const VLMXMLDataStore* store) { return (void)store, nullptr; }
    virtual void styleWillChange(VLMXMLDataStore* store, const VLMNoteStyle* style) { (void)store, (void)style; }
    virtual void styleDidChange(VLMXMLDataStore* store, const VLMNoteStyle* style) { (void)store, (void)style; }

    // Capabilities the database could enable were noticed (after a sync or a
    // backup): whether the user may be asked now (false with *outError when
    // not: no window to ask in, the application not ready), then the asking.
    virtual bool dataStoreShouldPromptToEnableCapabilitiesNamed(VLMXMLDataStore* store, const QSet<XMLCapabilityName>& names,
                                                               platform::Error* outError)
    {
        (void)store, (void)names, (void)outError;
        return false;
    }
    virtual void dataStorePromptToEnableCapabilitiesNamed(VLMXMLDataStore* store, const QSet<XMLCapabilityName>& names)
    {
        (void)store, (void)names;
    }
};

// The permissions (an integer, as chmod takes them) in file attributes.
inline const QString VLMFilePosixPermissionsAttributeKey = QStringLiteral("NSFilePosixPermissions");

enum class VLMDataStoreAttachStatus {
    OpenedFromCache,          // the cache was current (later transactions, if any, replayed on top)
    RebuiltFromTransactions,  // every transaction was replayed
};

enum VLMDataStoreCleanupOptions : unsigned {
    VLMDataStoreCleanupAutomatic = 1,   // window close or idle: compacts when there are many transactions
    VLMDataStoreCleanupUserRequested = 2, // the user's command: always compacts
};

class VLMXMLDataStore : public platform::KeyValueObservable {
public:
    explicit VLMXMLDataStore(VLMDataStoreDelegate* delegate = nullptr);
    ~VLMXMLDataStore() override;
    VLMXMLDataStore(const VLMXMLDataStore&) = delete;
    VLMXMLDataStore& operator=(const VLMXMLDataStore&) = delete;

    // The store whose editing context this is (or holds the object), if any.
    static VLMXMLDataStore* dataStoreForEditingContext(const TDOEditingContext* context);
    static VLMXMLDataStore* dataStoreForManagedObject(const TDOObject* object);

    // Makes a new, empty database (its root transaction) at `path` and attaches to it.
    bool attachToNewFileAtAbsoluteURL(const QString& path, platform::Error* outError);
    // Opens the package at `path`. Without `usingExistingCache` the cache is
    // rebuilt from the transactions. On failure nothing on disk was changed.
    // A writable store takes the package's lock (VLMLockFile) and holds it
    // until documentClosed or its end; another writable open of the package
    // fails with VLMErrorLockUnavailable naming the holder.
    bool attachToExistingFileAtAbsoluteURL(const QString& path, bool usingExistingCache,
                                           VLMDataStoreAttachStatus* status, platform::Error* outError);
    bool isConnected() const { return connected_; }
    // Opens the package again in place (after it changed on disk, or after
    // the store was closed or invalidated), from the transactions. Pending
    // changes are not dropped: with any, it fails. On failure the store is as it was.
    bool reconnect(platform::Error* outError);
    // Work done once the document is connected: time-based values brought up
    // to date, and capability files this version does not know reported.
    bool performPostConnectionUpdates(platform::Error* outError);
    void postDidOpenNotification();
    void postWillCloseNotification();

    // ---- configuration ----
    static VLMDataStoreConfiguration createConfiguration() { return VLMDataStoreConfiguration(); }
    const VLMDataStoreConfiguration& configuration() const { return configuration_; }
    int XMLVersion() const { return configuration_.XMLVersion(); }
    static int supportedModelVersion() { return VLMSupportedModelVersion; }
    // The delegate's answers (the defaults without one: not default, not an
    // archive, the package's path, VLMDocumentType, no document).
    bool isDefaultDataStore() const;
    bool isArchiveDataStore() const;
    QString url() const;
    QString fileType() const;
    QObject* document() const;
    // The delegate's note style (none without a delegate).
    const VLMNoteStyle* noteStyle() const;
    // A read-only store never writes: no saves, no cache, no clean-up of the package.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    bool isInvalidated() const { return invalidated_; }
    // Whether this store holds its package's lock.
    bool holdsLock() const { return lock_ != nullptr; }
    const QString& path() const { return path_; }

    VLMEditingContext* editingContext() const { return context_.get(); }
    // The clock of this store's editing contexts (also those made by later opens).
    void setClock(std::function<QDateTime()> clock);
    void setUndoManager(platform::UndoManager* undoManager);
    platform::UndoManager* undoManager() const { return undoManager_; }

    // Writes every pending change as one transaction. Nothing pending: nothing
    // written, success. On failure the changes stay pending and the package is as it was.
    bool saveTransaction(platform::Error* outError);

    QString rootTransactionIdentifier() const { return rootIdentifier_; }
    QStringList tailTransactionIdentifiers() const;
    QString lastTransactionIdentifier() const { return lastIdentifier_; }
    int transactionCount() const { return int(transactionIds_.size()); }

    bool compressesTransactions() const { return compresses_; }
    void setCompressesTransactions(bool on) { compresses_ = on; }
    bool includesSummaries() const { return includesSummaries_; }
    void setIncludesSummaries(bool on) { includesSummaries_ = on; }
    QString clientIdentifier() const { return clientIdentifier_; }
    void setClientIdentifier(const QString& identifier) { clientIdentifier_ = identifier; }

    // A whole copy of the current state (saved or not) as a new package.
    bool writeEntireContentsToNewWrapperAtAbsoluteURL(const QString& path, const QString& type, bool exporting,
                                                      const QString& originalContentsURL, platform::Error* outError);
    // After a save to a new place: the store continues in the copy at `path`.
    bool finishedWritingNewDocumentToURL(const QString& path, platform::Error* outError);

    // Compacts the transactions into one (see VLMDataStoreCleanupOptions).
    bool performCleanupWithOptions(unsigned options, platform::Error* outError = nullptr);
    // Writes the cache (a compacted snapshot) so the next open is fast.
    bool writeCache(platform::Error* outError = nullptr);
    void deleteCacheOnClose() { deleteCacheOnClose_ = true; }
    void documentClosed();

    bool hasCapabilityNamed(const QString& name) const { return capabilities_.contains(name); }
    QSet<QString> capabilityNames() const { return capabilities_; }
    // Records the names in the package (all or none); key-value observers of
    // VLMXMLDataStoreActiveCapabilityNamesKey hear the change.
    bool enableCapabilitiesNamed(const QStringList& names, platform::Error* outError);
    // The known capabilities this database does not have yet.
    QSet<XMLCapabilityName> capabilitiesAvailableToEnable() const;
    // An occasion to offer the available capabilities (a sync or a backup
    // finished): the delegate is asked whether to prompt, then prompts.
    void noteCapabilityUpgradeEventOccurred();
    QVariant valueForKey(const QString& key) const override;

    // ---- statistics and counts ----
    // Counts the objects of a default or archive database with a file and
    // records them (see the VLMStatistics keys). False when not such a store.
    bool updateAllStatistics();
    QVariantMap statistics() const { return statistics_; }
    // Whether an attachment refers to the file at `url` (a path or file URL) of the package's storage.
    bool hasReferencesForExternalDataAtURL(const QString& url) const;
    // The committed (saved) actions with a completion date in the package at
    // `path`, read from its transactions without making objects; 0 when it cannot be read.
    static qint64 countOfCompletedActionsInPackage(const QString& path, platform::Error* outError = nullptr);

    // ---- importing another database (see VLMDatabaseImport) ----
    bool importContentsOfURL(const QString& url, VLMFolder* sectionsContainer, size_t sectionsChildIndex,
                             const std::vector<TDOObject*>& existingSectionSiblings,
                             std::vector<TDOObject*>* topLevelImportedSections, VLMContext* tagsContainer,
                             size_t tagsChildIndex, const std::vector<TDOObject*>& existingTagSiblings,
                             std::vector<TDOObject*>* topLevelImportedTags,
                             QHash<QString, QString>* importedObjectIDsByOriginalObjectIDString, platform::Error* outError);
    // The report of this store's last successful import (none before one).
    std::shared_ptr<const VLMImportRepairReport> resurrectionRepairsAfterLastImport() const;

    // Attachment bytes are stored under a fresh data identifier, never under a given name.
    std::optional<QString> storeAttachmentData(const QByteArray& data, platform::Error* outError);
    std::optional<QByteArray> attachmentData(const QString& dataIdentifier, platform::Error* outError) const;

private:
    bool load(const QString& path, bool usingCache, VLMDataStoreAttachStatus* status, platform::Error* outError);
    bool readTransactions(const QString& path, std::vector<VLMTransaction>* out, QHash<QString, QString>* fileNames,
                          platform::Error* outError) const;
    bool writeTransaction(const VLMTransaction& transaction, platform::Error* outError);
    void readCapabilities();
    void adoptContext(std::unique_ptr<VLMEditingContext> context);
    void trackHeldAttachments();
    void noteHeldAttachments(const QVariantMap& userInfo, const QString& key);
    void removeUnreferencedAttachmentFiles();
    void removeSupersededTransactionFiles();
    void setCapabilities(QSet<QString> capabilities);

    class LongOperation;
    VLMDataStoreDelegate* delegate_;
    std::unique_ptr<VLMEditingContext> context_;
    std::unique_ptr<VLMLockFile> lock_;
    platform::UndoManager* undoManager_ = nullptr;
    std::function<QDateTime()> clock_;
    QString path_;
    QString rootIdentifier_;
    QString lastIdentifier_;
    QSet<QString> tails_;
    QSet<QString> transactionIds_;
    QHash<QString, QString> fileNames_; // transaction identifier → file path
    QSet<QString> supersededFiles_;     // files in the package a compaction replaced, still to be removed
    QHash<QString, QStringList> parents_; // transaction identifier → its parents
    // transaction identifier → what its file held when this store wrote or read
    // it: the cache records these, so a file damaged since is noticed.
    QHash<QString, VLMFileChecksum> transactionChecksums_;
    // Every data identifier an attachment of the current context has had (deleted
    // ones stay allocated for undo), and the bytes this store wrote: never swept.
    QSet<QString> heldDataIdentifiers_;
    platform::ObservationToken deletionObservation_;
    platform::ObservationToken changeObservation_;
    QSet<QString> capabilities_;
    VLMDataStoreConfiguration configuration_;
    QVariantMap statistics_;
    QString clientIdentifier_;
    bool connected_ = false;
    bool invalidated_ = false;
    bool compresses_ = false;
    bool includesSummaries_ = false;
    bool deleteCacheOnClose_ = false;
    bool readOnly_ = false;
};
