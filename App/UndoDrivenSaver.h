#pragma once
// Saves a database document at the end of every user action: each outermost
// undo group that closes with changes becomes one transaction of the store,
// undo and redo are saved at their checkpoint, and a failed save keeps the
// changes pending (the document stays edited) until the next save point.
// Breaking undo coalescing ends the user's action early, so that what was
// typed so far is saved. One saver per document; the document owns it.

#include "Platform/Error.h"
#include "Platform/ObservationToken.h"
#include "Platform/RunLoop.h"

#include <functional>
#include <vector>

class VLMEditingContext;
class VLMXMLDataStore;

namespace platform {
class Document;
class WindowController;
struct Notification;
}

namespace velloc {

class SyncManager;

// Which undo group a block queued with performWhenUndoGroupCloses waits for.
enum class UndoGroupClose {
    Any,       // the next group of any level that closes
    Outermost, // the outermost group: the user's whole action is over
};

class UndoDrivenSaver {
public:
    // `syncManager` answers the document's current sync manager (none when not syncing).
    UndoDrivenSaver(platform::Document& document, VLMXMLDataStore& store, std::function<SyncManager*()> syncManager);
    ~UndoDrivenSaver();
    UndoDrivenSaver(const UndoDrivenSaver&) = delete;
    UndoDrivenSaver& operator=(const UndoDrivenSaver&) = delete;

    // Follows the document's undo manager / the connected store's incorporated transactions.
    void observeUndoManager();
    void observeStore();
    // The document is closing: no more notifications, queued blocks dropped.
    void stopObservingUndoManager();
    void stop();

    // Saves what is pending now (changes made outside an undo group).
    void saveTransactionIfNeeded();
    // Writes the pending changes as one transaction, now.
    bool saveTransactionInPlace(platform::Error* outError);
    bool autosaveEnabled() const { return !autosaveDisabled_; }
    // Disabling suspends saving; enabling saves what is pending.
    void setAutosaveEnabled(bool enabled);
    // Runs `block` now when no undo group is open, else when the chosen group closes.
    void performWhenUndoGroupCloses(std::function<void()> block, UndoGroupClose which);
    bool needsClearUndoStackOnUndoGroupClose() const { return needsClearUndoStackOnUndoGroupClose_; }
    platform::Error lastSaveError() const { return lastSaveError_; }
    // Opens the database again (offered when a save failed because the
    // store's files changed beneath it).
    void setReopenHandler(std::function<void()> handler) { reopenHandler_ = std::move(handler); }

    bool canBreakUndoCoalescingForWindowController(platform::WindowController* controller);
    void breakUndoCoalescingForWindowController(platform::WindowController* controller);
    void breakUndoCoalescingIfPossibleForWindowController(platform::WindowController* controller);
    // The delay after a break before pending changes are checked (seconds).
    static void setPendingChangesCheckDelay(double seconds);

private:
    VLMEditingContext* editingContext() const;
    void undoGroupDidOpen();
    void undoGroupWillClose();
    void undoGroupDidClose();
    void undoCheckpoint();
    void undoOrRedoDidChange();
    void storeIncorporatedTransactions(const platform::Notification& notification);
    void saveForEndOfOperation();
    void handleSaveError(const platform::Error& error);
    void confirmReopening();
    void checkPendingChanges();

    platform::Document& document_;
    std::function<void()> reopenHandler_;
    VLMXMLDataStore& store_;
    std::function<SyncManager*()> syncManager_;
    bool isSavingDueToEndOfOperation_ = false;
    bool autosaveDisabled_ = false;
    bool isBreakingUndoCoalescing_ = false;
    bool needsClearUndoStackOnUndoGroupClose_ = false;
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

} // namespace velloc
