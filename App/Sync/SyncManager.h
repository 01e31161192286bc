#pragma once
// The document's sync manager. Sync itself is not built yet: no sync server
// can be configured, so no document gets a manager and the class-wide flags
// stay clear. What is here is what the application and the document rely on
// already (edits available for the next sync, delayed integration, the flags
// that hold back opening while the server's copy replaces the database).

#include "Platform/Error.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

namespace velloc {

class Document;

class SyncManager : public QObject {
    Q_OBJECT
public:
    SyncManager();
    ~SyncManager() override;

    // ---- class-wide state ----
    static bool isSyncConfigured();
    static QUrl syncURI();
    static bool isReplacingLocalDatabaseWithRemoteDatabase();
    static void setIsReplacingLocalDatabaseWithRemoteDatabase(bool replacing);
    static SyncManager* temporarySyncManager();
    static void setTemporarySyncManager(SyncManager* manager);
    static void initializeSharedFileManagerDelegate();
    // The manager a newly connected default document gets; none while sync is
    // not configured. Tests install their own.
    using Factory = std::function<std::unique_ptr<SyncManager>(Document*)>;
    static void setFactory(Factory factory);
    static std::unique_ptr<SyncManager> makeForDocument(Document* document);

    // What kind of sync is asked for, and what asked for it.
    enum SyncType : int {
        SyncTypeStandard = 0,
        SyncTypeBeforeQuit = 4,
    };
    enum SyncTrigger : int {
        SyncTriggerQuit = 8,
        SyncTriggerLaunch = 15,
    };
    // Where an edit waiting for the next sync comes from, and how soon it should go.
    enum EditSource : int {
        EditSourceLocalTransaction = 3, // a transaction the document saved
    };
    static constexpr qint64 DefaultSyncPriority = 0;

    // ---- one manager ----
    virtual bool isSyncingNow() const { return syncing_; }
    virtual bool hasUnsyncedEdit() const { return unsyncedEdit_; }
    // Starts a sync; without a configured server this fails.
    virtual bool syncNowWithType(SyncType type, SyncTrigger trigger, platform::Error* outError);
    // A saved transaction is waiting for the next sync.
    virtual void editAvailableInSource(EditSource source, qint64 syncPriority);
    // Integrates pulled changes now, without the quiet gate, when some wait.
    virtual void performDelayedIntegrationImmediatelyIfNecessary();
    bool needsDelayedIntegration() const { return needsDelayedIntegration_; }
    void setNeedsDelayedIntegration(bool needs) { needsDelayedIntegration_ = needs; }
    virtual void invalidate() { invalidated_ = true; }
    bool isInvalidated() const { return invalidated_; }

protected:
    bool syncing_ = false;
    bool unsyncedEdit_ = false;
    bool needsDelayedIntegration_ = false;
    bool invalidated_ = false;
};

} // namespace velloc
