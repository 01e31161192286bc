#pragma once
// The database document. Its content is the transaction store attached to the
// database package; the platform's reading and writing are never used for the
// content. Every change is written as one transaction as soon as the
// outermost undo group that made it closes, so the document is never left
// unsaved for longer than one user action.

#include "PlatformUI/Document.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ObservationToken.h"
#include "Platform/RunLoop.h"
#include "TesselAppKit/TADocument.h"
#include "VellocModel/VLMXMLDataStore.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

class QuiescenceSensor;
class SyncManager;
class VLMEditingContext;
class VLMLockUnavailableHandler;
class DocumentWindowController;

inline const QString DefaultDocumentChangedNotification = QStringLiteral("DefaultDocumentChangedNotification");
inline const QString DefaultDocumentOpeningNotification = QStringLiteral("DefaultDocumentOpeningNotification");
inline const QString DefaultDocumentClosingNotification = QStringLiteral("DefaultDocumentClosingNotification");
inline const QString SyncLedgerErrorDomain = QStringLiteral("SyncLedgerErrorDomain");
inline constexpr int SyncLedgerMissingCapabilitiesError = 800;

inline const QString DocumentChangedSyncManagerNotification = QStringLiteral("DocumentChangedSyncManagerNotification");

// Codes of the application's error domain raised by the document.
enum DocumentErrorCode : int {
    DocumentErrorCannotOverwrite = 2118,
    DocumentErrorNoWindowForCapabilityPrompt = 2155, // no document window to ask in, or it shows a sheet
    DocumentErrorCapabilityPromptTooLate = 2156,     // the application is quitting
    DocumentErrorSyncNotConfigured = 2136,
    DocumentErrorUnknownFileType = 2142,
    DocumentErrorDeferredOpening = 2158,
};

// Which undo group a block queued with performWhenUndoGroupCloses waits for.
enum class UndoGroupClose {
    Any,       // the next group of any level that closes
    Outermost, // the outermost group: the user's whole action is over
};

class Document : public TADocument, public VLMDataStoreDelegate {
    Q_OBJECT
public:
    Document();
    ~Document() override;

    VLMXMLDataStore* dataStore() const { return dataStore_.get(); }
    VLMEditingContext* editingContext() const;
    QuiescenceSensor* quiescenceSensor() const { return quiescenceSensor_.get(); }
    SyncManager* syncManager() const { return syncManager_.get(); }
    // Replaces the sync manager (posts DocumentChangedSyncManagerNotification when it changes).
    void setSyncManager(std::unique_ptr<SyncManager> manager);

    // ---- the default database ----
    bool isDefaultDocument();
    void setDefaultDocument(bool isDefault);
    // Resolved, standardised paths compared exactly: file names on this
    // system are case-sensitive, so "velloc.vldb" is another database.
    static bool isDefaultDocumentURL(const QUrl& url);
    bool isArchiveDocument() const;

    // While above 0, reading rebuilds the store's cache instead of using it.
    static void incrementCacheSuppressionCount();
    static void decrementCacheSuppressionCount();
    static unsigned cacheSuppressionCount();

    // ---- platform document ----
    bool readFromURL(const QUrl& url, const QString& type, platform::Error* outError) override;
    bool writeToURL(const QUrl& url, const QString& type, platform::SaveOperation operation, platform::Error* outError) override;
    bool writeSafelyToURL(const QUrl& url, const QString& type, platform::SaveOperation operation, platform::Error* outError) override;
    QVariantMap fileAttributesToWriteToURL(const QUrl& url, const QString& type, platform::SaveOperation operation,
                                           const QUrl& originalContentsURL, platform::Error* outError) override;
    QString displayName() const override;
    bool isDocumentEdited() const override;
    void setFileURL(const QUrl& url) override;
    void makeWindowControllers() override;

    // ---- saving ----
    // Saves what is pending now (changes made outside an undo group).
    void saveTransactionIfNeeded();
    bool autosaveEnabled() const { return !autosaveDisabled_; }
    // Disabling suspends saving; enabling saves what is pending.
    void setAutosaveEnabled(bool enabled);
    // Runs `block` now when no undo group is open, else when the chosen group closes.
    void performWhenUndoGroupCloses(std::function<void()> block, UndoGroupClose which = UndoGroupClose::Any);
    bool needsClearUndoStackOnUndoGroupClose() const { return needsClearUndoStackOnUndoGroupClose_; }
    // The last save failed: the changes are still pending and will be saved
    // at the next save point.
    bool hasFailedSave() const { return !lastSaveError_.isNull(); }
    platform::Error lastSaveError() const { return lastSaveError_; }

    bool canBreakUndoCoalescingForWindowController(platform::WindowController* controller);
    void breakUndoCoalescingForWindowController(platform::WindowController* controller);
    void breakUndoCoalescingIfPossibleForWindowController(platform::WindowController* controller);
    // The delay after a break before pending changes are checked (seconds).
    static void setPendingChangesCheckDelay(double seconds);

    void pushPartialEditsForSaving();
    void endEditingInAllWindowControllersExcept(platform::WindowController* except);
    QList<DocumentWindowController*> documentWindowControllers() const;

    // ---- importing ----
    // Copies every object of the database at `url` into this one as new
    // objects (fresh identifiers), at the top level.
    bool importContentsOfURL(const QUrl& url, platform::Error* outError);

    // ---- closing ----
    void finishEditingInPreparationForClosing();
    bool isPreparingForClosing() const { return inPreparationForClosing_; }
    void canCloseDocument(std::function<void(platform::Document*, bool)> callback) override;
    void shouldCloseWindowController(platform::WindowController* controller,
                                     std::function<void(platform::Document*, bool)> callback) override;
    void close() override;
    void deleteDataStoreCacheOnClose();

    // ---- errors ----
    platform::Error willPresentError(const platform::Error& error) override;
    bool presentError(const platform::Error& error) override;
    void presentError(const platform::Error& error, QWidget* window, std::function<void(bool)> completion) override;
    // A failed open of `url` with `error`: what the caller gets (Part of the
    // opening road). Returns the error to report; a repeat of the failure last
    // shown for the URL becomes a cancellation (shown once, not twice).
    static platform::Error errorForFailedOpen(const QUrl& url, const platform::Error& error);
    // The record of shown failures for a URL is cleared when it opens or
    // when the user explicitly asks to open it again.
    static void forgetShownOpeningError(const QUrl& url);
    static bool hasShownOpeningError(const QUrl& url);

    // A database that needs features this version does not know (written by
    // a newer version): the error explains it and offers what can be done.
    static QSet<QString> knownCapabilityNames();
    static platform::Error unrecognizedCapabilityErrorForDefaultDocument(bool isDefaultDocument, const platform::Error& underlying,
                                                                         const QString& minimumVersion, const QString& newVersionPath);
    static bool attemptRecoveryFromCapabilityError(const platform::Error& error, int optionIndex);
    // The default database has a damaged transaction: it can only be replaced
    // by the sync server's copy. Without sync this fails with 2136.
    static bool promptToReplaceCorruptDefaultDocument(platform::Error* outError);

    // The user's rebuild command: asks, then closes the database without its
    // cache and opens it again.
    void rebuildAndReopen(QObject* sender);
    // Where "Contact Support" and "Check for Updates" go (the feedback mail
    // and the update check); by default they only log.
    using CapabilityRecoveryHandler = std::function<void(int optionIndex, const QString& body)>;
    static void setCapabilityRecoveryHandler(CapabilityRecoveryHandler handler);

    // The handler of locks that could be taken over: the application's lock
    // alert (Application::handleLockUnavailableError). The document controller
    // installs it when nobody else has.
    static VLMLockUnavailableHandler* lockUnavailableAlertHandler();

    // Where the store's prompt to enable capabilities goes (the migration
    // sheet on the front document window); without one it is only logged.
    using CapabilityMigrationPrompt = std::function<void(Document*, const QSet<XMLCapabilityName>&)>;
    static void setCapabilityMigrationPrompt(CapabilityMigrationPrompt prompt);

    // VLMDataStoreDelegate
    void dataStoreDidConnect(VLMXMLDataStore* store) override;
    bool isDefaultDataStore(const VLMXMLDataStore* store) override;
    bool isArchiveDataStore(const VLMXMLDataStore* store) override;
    QString urlForDataStore(const VLMXMLDataStore* store) override;
    QString fileTypeForDataStore(const VLMXMLDataStore* store) override;
    platform::UndoManager* undoManagerForStore(const VLMXMLDataStore* store) override;
    QObject* documentForStore(const VLMXMLDataStore* store) override;
    std::optional<QVariantMap> dataStoreFileAttributesToWriteToURL(VLMXMLDataStore* store, const QString& path, const QString& type,
                                                                   bool exporting, const QString& originalContentsURL,
                                                                   platform::Error* outError) override;
    bool dataStoreShouldPromptToEnableCapabilitiesNamed(VLMXMLDataStore* store, const QSet<XMLCapabilityName>& names,
                                                       platform::Error* outError) override;
    void dataStorePromptToEnableCapabilitiesNamed(VLMXMLDataStore* store, const QSet<XMLCapabilityName>& names) override;

private:
    void observeUndoManager();
    void undoGroupDidOpen();
    void undoGroupWillClose();
    void undoGroupDidClose();
    void undoCheckpoint();
    void undoOrRedoDidChange();
    void storeIncorporatedTransactions(const platform::Notification& notification);
    void saveForEndOfOperation();
    bool saveTransactionInPlace(platform::Error* outError);
    void handleSaveError(const platform::Error& error);
    void checkPendingChanges();
    void closeDataStore();

    std::unique_ptr<VLMXMLDataStore> dataStore_;
    std::unique_ptr<QuiescenceSensor> quiescenceSensor_;
    std::unique_ptr<SyncManager> syncManager_;
    bool isSavingDueToEndOfOperation_ = false;
    bool autosaveDisabled_ = false;
    bool isDefaultDocument_ = false;
    bool knowsWhetherIsDefaultDocument_ = false;
    bool inPreparationForClosing_ = false;
    bool isBreakingUndoCoalescing_ = false;
    bool needsClearUndoStackOnUndoGroupClose_ = false;
    bool closing_ = false;
    bool announcedAsDefault_ = false; // the application was told this default document opened
    platform::WindowController* windowControllerBeingClosed_ = nullptr;
    struct QueuedBlock {
        std::function<void()> block;
        UndoGroupClose which;
    };
    std::vector<QueuedBlock> blocksToPerformUponUndoGroupClose_;
    platform::Error lastSaveError_;
    platform::DelayedPerform pendingChangesCheck_;
    std::vector<platform::ObservationToken> undoObservations_;
    std::vector<platform::ObservationToken> storeObservations_;
};
