#pragma once
// The database document. Its content is the transaction store attached to the
// database package; the platform's reading and writing are never used for the
// content. Every change is written as one transaction as soon as the
// outermost undo group that made it closes (its UndoDrivenSaver does that),
// so the document is never left unsaved for longer than one user action.
// What goes wrong is explained by DatabaseErrors. The document calls nothing
// above it: it announces that it opened as the default database and that it
// is closing (DefaultDocumentOpeningNotification, DefaultDocumentClosingNotification).

#include "App/DatabaseErrors.h"
#include "App/DocumentWindowController.h"
#include "App/LaunchState.h"
#include "App/UndoDrivenSaver.h"
#include "Platform/NotificationCenter.h"
#include "PlatformUI/Document.h"
#include "TesselAppKit/TADocument.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QSet>
#include <functional>
#include <memory>

class VLMEditingContext;
class VLMLockUnavailableHandler;

namespace velloc {

class QuiescenceSensor;
class SyncManager;
class DocumentWindowController;

inline const QString DefaultDocumentChangedNotification = QStringLiteral("DefaultDocumentChangedNotification");
inline const QString DefaultDocumentOpeningNotification = QStringLiteral("DefaultDocumentOpeningNotification");
inline const QString DefaultDocumentClosingNotification = QStringLiteral("DefaultDocumentClosingNotification");
inline const QString DocumentChangedSyncManagerNotification = QStringLiteral("DocumentChangedSyncManagerNotification");

class Document : public TADocument, public VLMDataStoreDelegate, public DocumentWindowDatabase {
    Q_OBJECT
public:
    Document();
    ~Document() override;

    VLMXMLDataStore* dataStore() const override { return dataStore_.get(); }
    VLMEditingContext* editingContext() const override;
    QuiescenceSensor* quiescenceSensor() const { return quiescenceSensor_.get(); }
    SyncManager* syncManager() const { return syncManager_.get(); }
    // Replaces the sync manager (posts DocumentChangedSyncManagerNotification when it changes).
    void setSyncManager(std::unique_ptr<SyncManager> manager);

    // ---- the default database ----
    // The open default document, if any (among the shared document controller's documents).
    static Document* defaultDocumentIfOpen();
    bool isDefaultDocument();
    void setDefaultDocument(bool isDefault);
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

    // ---- saving (by the document's UndoDrivenSaver) ----
    UndoDrivenSaver* saver() const { return saver_.get(); }
    void saveTransactionIfNeeded() { saver_->saveTransactionIfNeeded(); }
    bool autosaveEnabled() const { return saver_->autosaveEnabled(); }
    void setAutosaveEnabled(bool enabled) { saver_->setAutosaveEnabled(enabled); }
    void performWhenUndoGroupCloses(std::function<void()> block, UndoGroupClose which = UndoGroupClose::Any)
    {
        saver_->performWhenUndoGroupCloses(std::move(block), which);
    }
    bool needsClearUndoStackOnUndoGroupClose() const { return saver_->needsClearUndoStackOnUndoGroupClose(); }
    // The last save failed: the changes are still pending and will be saved
    // at the next save point.
    bool hasFailedSave() const { return !saver_->lastSaveError().isNull(); }
    platform::Error lastSaveError() const { return saver_->lastSaveError(); }

    bool canBreakUndoCoalescingForWindowController(platform::WindowController* controller)
    {
        return saver_->canBreakUndoCoalescingForWindowController(controller);
    }
    void breakUndoCoalescingForWindowController(platform::WindowController* controller)
    {
        saver_->breakUndoCoalescingForWindowController(controller);
    }
    void breakUndoCoalescingIfPossibleForWindowController(platform::WindowController* controller)
    {
        saver_->breakUndoCoalescingIfPossibleForWindowController(controller);
    }

    void pushPartialEditsForSaving();
    void endEditingInAllWindowControllersExcept(platform::WindowController* except);
    QList<DocumentWindowController*> documentWindowControllers() const;

    // ---- launch state ----
    // The picture of the document's windows now, kept while the document is
    // closed and opened again at once.
    LaunchState launchState() const;
    // Brings those windows back; nothing happens when the document already has
    // document windows.
    void restoreLaunchState(const LaunchState& state);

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

    // ---- errors (explained by DatabaseErrors) ----
    platform::Error willPresentError(const platform::Error& error) override;
    bool presentError(const platform::Error& error) override;
    void presentError(const platform::Error& error, QWidget* window, std::function<void(bool)> completion) override;

    // The user's rebuild command: asks, then closes the database without its
    // cache and opens it again.
    void rebuildAndReopen(QObject* sender);
    // Closes the document without its cache and opens its database again, as
    // the default database when it was, with its windows as they were.
    static void reopenRebuildingCache(Document* document, std::function<void(Document*, const platform::Error&)> completion);
    // The completion of a reopen the person asked for: a failure is shown
    // (unless the opening was only deferred).
    static void presentFailedReopen(Document* reopened, const platform::Error& error);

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
    // Edits in progress are pushed before a compaction saves; the store's long
    // work (rebuilding, compacting) shows in the long-operation indicator.
    void dataStoreWillPerformCleanup(VLMXMLDataStore* store) override;
    void dataStoreStartingLongOperation(VLMXMLDataStore* store, const QString& operationName, bool automaticallyEnds) override;
    void dataStoreContinuingLongOperation(VLMXMLDataStore* store, const QString& operationName) override;
    void dataStoreFinishedLongOperation(VLMXMLDataStore* store) override;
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
    void closeDataStore();

    std::unique_ptr<VLMXMLDataStore> dataStore_;
    std::unique_ptr<QuiescenceSensor> quiescenceSensor_;
    std::unique_ptr<SyncManager> syncManager_;
    std::unique_ptr<UndoDrivenSaver> saver_; // after the store it saves, so it goes first
    bool isDefaultDocument_ = false;
    bool knowsWhetherIsDefaultDocument_ = false;
    bool inPreparationForClosing_ = false;
    bool closing_ = false;
    bool announcedAsDefault_ = false; // DefaultDocumentOpeningNotification was posted for it
    platform::WindowController* windowControllerBeingClosed_ = nullptr;
};

} // namespace velloc
