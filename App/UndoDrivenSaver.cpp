/*
 * Saves a document's pending changes at moments its undo manager reports: when the outermost undo
 * group is about to close, and at checkpoints during undo or redo. These paths meet in
 * saveForEndOfOperation(), which writes through the store, tells sync, updates the document's
 * edited state and reports a failure. Breaking undo coalescing closes the open groups without
 * saving and leaves that to a short delayed check. Work that must wait for a group to close is
 * queued here too, as is the clearing of the undo stack after the store takes in transactions.
 */
#include "App/UndoDrivenSaver.h"

#include "App/Application.h"
#include "App/ErrorCodes.h"
#include "App/DocumentWindowController.h"
#include "App/Sync/SyncManager.h"
#include "App/Tr.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/Window.h"
#include "TesselBase/TBAssertions.h"
#include "TesselBase/TBLogger.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

namespace velloc {

using platform::Error;
using platform::UndoManager;

Q_LOGGING_CATEGORY(lcSaving, "velloc.document")

namespace {

// In seconds, and shared by every saver in the process; setPendingChangesCheckDelay() changes it
// for checks scheduled afterwards.
double pendingChangesCheckDelay = 0.2;
// Processing pending changes can make more (inverse relationships); this bounds the rounds.
constexpr int MaximumPendingChangesPasses = 100;

// The undo lifecycle lines are written unless someone turned the logger down.
constexpr int UndoLifecycleLogLevel = 1;

TBLogger& undoLogger()
{
    static TBLogger logger("UndoManagerLifecycleLogger", UndoLifecycleLogLevel);
    return logger;
}

void undoLog(const char* line) { TB_LOG(undoLogger(), UndoLifecycleLogLevel, QString::fromUtf8(line)); }

} // namespace

// Nothing is observed until observeUndoManager() and observeStore() are called. The document and
// the store are held by reference, so both must outlive the saver.
UndoDrivenSaver::UndoDrivenSaver(platform::Document& document, VLMXMLDataStore& store, std::function<SyncManager*()> syncManager)
    : document_(document)
    , store_(store)
    , syncManager_(std::move(syncManager))
{
}

UndoDrivenSaver::~UndoDrivenSaver()
{
    // The queued autosave, the delayed check and the observers all call back into this object, so
    // each is ended before its members go.
    platform::RunLoop::cancelQueued(this, QStringLiteral("autosave"));
    pendingChangesCheck_.cancel();
    stopObservingUndoManager();
    stop();
}

VLMEditingContext* UndoDrivenSaver::editingContext() const { return store_.editingContext(); }

void UndoDrivenSaver::observeUndoManager()
{
    UndoManager* undo = document_.undoManager();
    if (!undo)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto add = [&](const QString& name, void (UndoDrivenSaver::*handler)()) {
        // Each observation is limited to this document's undo manager. A further call adds a
        // second set of handlers, so stopObservingUndoManager() has to come first.
        undoObservations_.push_back(center.addObserver(name, undo, [this, handler](const platform::Notification&) { (this->*handler)(); }));
    };
    add(platform::UndoManagerDidOpenUndoGroupNotification, &UndoDrivenSaver::undoGroupDidOpen);
    add(platform::UndoManagerWillCloseUndoGroupNotification, &UndoDrivenSaver::undoGroupWillClose);
    add(platform::UndoManagerDidCloseUndoGroupNotification, &UndoDrivenSaver::undoGroupDidClose);
    add(platform::UndoManagerCheckpointNotification, &UndoDrivenSaver::undoCheckpoint);
    add(platform::UndoManagerDidUndoChangeNotification, &UndoDrivenSaver::undoOrRedoDidChange);
    add(platform::UndoManagerDidRedoChangeNotification, &UndoDrivenSaver::undoOrRedoDidChange);
}

void UndoDrivenSaver::observeStore()
{
    storeObservations_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        VLMXMLDataStoreIncorporatedTransactionsNotification, &store_,
        [this](const platform::Notification& n) { storeIncorporatedTransactions(n); }));
    // Sync's own repair of the transaction graph is an edit for the next sync too.
    storeObservations_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        VLMXMLDataStoreDidWriteMissingOperationsTransactionNotification, &store_, [this](const platform::Notification&) {
            if (SyncManager* manager = syncManager_())
                manager->editAvailableInSource(SyncManager::EditSourceLocalTransaction, SyncManager::DefaultSyncPriority);
        }));
}

void UndoDrivenSaver::stopObservingUndoManager() { undoObservations_.clear(); }

// Queued blocks are dropped without being run. The undo observations stay;
// stopObservingUndoManager() ends those.
void UndoDrivenSaver::stop()
{
    blocksToPerformUponUndoGroupClose_.clear();
    storeObservations_.clear();
}

void UndoDrivenSaver::undoGroupDidOpen() { undoLog("UNDO: did open"); }

void UndoDrivenSaver::undoGroupWillClose()
{
    undoLog("UNDO: will close");
    UndoManager* undo = document_.undoManager();
    // Level 1 at this point means the outermost group is closing. When a group nested in it
    // closes, the level is still 2, and the save waits for the outer one.
    if (!undo || undo->groupingLevel() != 1) {
        undoLog("UNDO: will close -- bail; grouping level is not 1");
        return;
    }
    if (document_.fileURL().isEmpty()) {
        undoLog("UNDO: will close -- bail; no file URL");
        return;
    }
    // While breakUndoCoalescingForWindowController() is at work the changes are left for its
    // delayed check. Control then falls through to the end, where the pending changes keep the
    // change count from being cleared.
    if (editingContext()->hasChanges() && !isBreakingUndoCoalescing_) {
        undoLog("UNDO: will close -- saving changes");
        saveForEndOfOperation();
        return;
    }
    undoLog("UNDO: will close -- no changes; clearing change count");
    // Changes a failed save left pending keep the document edited.
    if (!editingContext()->hasChanges())
        document_.updateChangeCount(platform::DocumentChangeType::Cleared);
}

void UndoDrivenSaver::undoGroupDidClose()
{
    undoLog("UNDO: did close");
    UndoManager* undo = document_.undoManager();
    // The level has already dropped here, so 0 marks the outermost group, where
    // undoGroupWillClose() tests for 1.
    const bool outermost = !undo || undo->groupingLevel() == 0;
    // Clearing comes before the queued blocks, so they start with the old actions gone.
    if (needsClearUndoStackOnUndoGroupClose_ && outermost) {
        qCInfo(lcSaving, "Clearing undo stack for incorporation after local action completed.");
        if (undo)
            undo->removeAllActions();
        needsClearUndoStackOnUndoGroupClose_ = false;
    }
    if (blocksToPerformUponUndoGroupClose_.empty())
        return;
    // Blocks that wait for the user's whole action stay until the outermost group closes.
    std::vector<QueuedBlock> due;
    std::vector<QueuedBlock> waiting;
    // When an inner group closes, only blocks queued with UndoGroupClose::Any are due; at the
    // outermost close every block is. Both lists keep the order in which the blocks were queued.
    for (QueuedBlock& queued : blocksToPerformUponUndoGroupClose_)
        (queued.which == UndoGroupClose::Any || outermost ? due : waiting).push_back(std::move(queued));
    // The member is replaced before any block runs, so a block may queue another without
    // disturbing the loop over due.
    blocksToPerformUponUndoGroupClose_ = std::move(waiting);
    // A block may close and delete the document (and so this saver).
    QPointer<platform::Document> self(&document_);
    for (QueuedBlock& queued : due) {
        queued.block();
        if (!self)
            return;
    }
}

void UndoDrivenSaver::undoCheckpoint()
{
    UndoManager* undo = document_.undoManager();
    if (document_.fileURL().isEmpty() || !undo)
        return; // "UNDO: checkpoint -- bail; no file URL" (not logged: every registration checkpoints)
    // Saves at a checkpoint are for undo and redo; ordinary edits are saved as their group closes.
    if (undo->groupingLevel() != 1 || !undo->isUndoingOrRedoing())
        return;
    undoLog("UNDO: checkpoint");
    if (editingContext()->hasChanges()) {
        undoLog("UNDO: checkpoint -- saving changes");
        saveForEndOfOperation();
    } else {
        undoLog("UNDO: checkpoint -- no changes");
    }
}

void UndoDrivenSaver::undoOrRedoDidChange()
{
    const bool changes = editingContext() && editingContext()->hasChanges();
    // The qualified call asks the base class directly, skipping any override. The count is touched
    // only when the answer differs from the context's state.
    if (document_.platform::Document::isDocumentEdited() != changes)
        document_.updateChangeCount(changes ? platform::DocumentChangeType::Done : platform::DocumentChangeType::Cleared);
}

void UndoDrivenSaver::storeIncorporatedTransactions(const platform::Notification& notification)
{
    if (notification.userInfo.value(VLMXMLDataStoreIncorporatedTransactionsKey).toList().isEmpty())
        return;
    editingContext()->processPendingChanges();
    UndoManager* undo = document_.undoManager();
    if (undo && undo->groupingLevel() > 0) {
        qCInfo(lcSaving, "Scheduling delayed clearing of undo stack for in-progress local action.");
        // The stack is left alone while a group is open; undoGroupDidClose() clears it once the
        // outermost one has closed.
        needsClearUndoStackOnUndoGroupClose_ = true;
    } else {
        qCInfo(lcSaving, "Clearing undo stack for incorporation.");
        if (undo)
            undo->removeAllActions();
    }
}

bool UndoDrivenSaver::saveTransactionInPlace(Error* outError)
{
    // Sync is told only after the store has accepted the transaction, and the priority is read
    // then because it describes the last save.
    if (!store_.saveTransaction(outError))
        return false;
    // How soon sync should carry it depends on what changed (the editing
    // context knows: a completed action sooner than a retitled one).
    if (SyncManager* manager = syncManager_())
        manager->editAvailableInSource(SyncManager::EditSourceLocalTransaction, editingContext()->syncPriorityForLastSaveOperation());
    document_.performSynchronousFileAccess([this] { document_.setFileModificationDate(QDateTime::currentDateTimeUtc()); });
    return true;
}

// The first check leaves the changes pending and raises no error when autosave is off, the
// document has no file yet or the store is not connected.
void UndoDrivenSaver::saveForEndOfOperation()
{
    if (autosaveDisabled_ || document_.fileURL().isEmpty() || !store_.isConnected())
        return;
    if (isSavingDueToEndOfOperation_) {
        TB_NOTREACHED("a save at the end of an operation started inside another");
        return;
    }
    // Every way out below must clear this flag, or each later save would stop at the check above.
    isSavingDueToEndOfOperation_ = true;
    Error error;
    bool saved = false;
    // A standard exception is turned into an Error and handled like a failed save; anything else
    // is passed on once the flag is cleared.
    try {
        saved = saveTransactionInPlace(&error);
    } catch (const std::exception& exception) {
        qCWarning(lcSaving, "Exception raised while trying to save document at end of operation: %s", exception.what());
        error = Error::make(platform::VellocErrorDomain, DocumentErrorUnspecified, Tr::tr("The database could not be saved."),
                            QString::fromUtf8(exception.what()));
    } catch (...) {
        isSavingDueToEndOfOperation_ = false;
        throw;
    }
    isSavingDueToEndOfOperation_ = false;
    if (saved) {
        // Clearing the stored error ends the run of failures. Three ordinary failures in a row
        // give one alert; a failure after a success gives another.
        lastSaveError_ = {};
        document_.updateChangeCount(platform::DocumentChangeType::Cleared);
    } else {
        // The changes stay pending and the document edited: the next save
        // point tries again, and closing asks before anything is dropped.
        handleSaveError(error);
        if (!document_.platform::Document::isDocumentEdited())
            document_.updateChangeCount(platform::DocumentChangeType::Done);
    }
}

void UndoDrivenSaver::handleSaveError(const Error& error)
{
    qCWarning(lcSaving).noquote() << "Error saving at end of operation"
                                    << errorLogText(error);
    // Read before lastSaveError_ is overwritten, or each error would look already reported.
    const bool alreadyReported = !lastSaveError_.isNull();
    lastSaveError_ = error;
    // One alert per run of failures, not one per keystroke.
    if (alreadyReported || error.isUserCancelled())
        return;
    auto* alert = new platform::Alert;
    alert->setMessageText(error.localizedDescription());
    const QString reason = error.localizedFailureReason();
    alert->setInformativeText(!reason.isEmpty() ? reason : error.localizedRecoverySuggestion());
    // Only opening the database again mends a store whose files changed beneath it.
    const bool offerReopen = reopenHandler_ && error.hasUnderlyingErrorDomain(TDOErrorDomain, TDOErrorStoreNeedsReopening);
    alert->addButtonWithTitle(offerReopen ? Tr::tr("Reopen Database") : Tr::tr("OK"));
    platform::Window* window = document_.windowForSheet();
    QPointer<platform::Document> document(&document_);
    // The alert outlives this call, so it is released in its own answer. The document pointer is
    // tested before the saver is used, since it becomes null when the document is deleted.
    alert->beginSheetModalForWindow(window, [this, document, alert, offerReopen](int) {
        alert->deleteLater();
        // Answered after the document closed: there is nothing left to reopen.
        if (offerReopen && document && !document->isClosed())
            confirmReopening();
    });
}

void UndoDrivenSaver::confirmReopening()
{
    if (!editingContext() || !editingContext()->hasChanges()) {
        reopenHandler_();
        return;
    }
    // Reopening reads the database as it is on disk: what could not be saved
    // would be gone, so the person decides, and keeping them is the default.
    auto* alert = new platform::Alert;
    alert->setMessageText(Tr::tr("Reopening the database discards the changes that could not be saved."));
    alert->setInformativeText(Tr::tr("Keep them to go on working; they are saved as soon as the database can take them."));
    alert->addButtonWithTitle(Tr::tr("Keep Changes"));
    alert->addButtonWithTitle(Tr::tr("Discard Changes and Reopen"));
    QPointer<platform::Document> document(&document_);
    alert->beginSheetModalForWindow(document_.windowForSheet(), [this, document, alert](int response) {
        alert->deleteLater();
        // Only the explicit second button reopens; any other response keeps the changes.
        if (document && !document->isClosed() && response == platform::AlertSecondButtonReturn)
            reopenHandler_();
    });
}

void UndoDrivenSaver::saveTransactionIfNeeded()
{
    if (editingContext() && editingContext()->hasChanges())
        saveForEndOfOperation();
}

void UndoDrivenSaver::setAutosaveEnabled(bool enabled)
{
    if (!enabled) {
        autosaveDisabled_ = true;
        return;
    }
    autosaveDisabled_ = false;
    UndoManager* undo = document_.undoManager();
    // An open group means the user's action may be unfinished, so the save is queued rather than
    // made in its middle. saveTransactionIfNeeded() looks again, since the changes may have been
    // saved by then.
    if (undo && undo->groupingLevel() > 0) {
        QPointer<platform::Document> self(&document_);
        platform::RunLoop::queueOnce(this, QStringLiteral("autosave"), [this, self] {
            if (self)
                saveTransactionIfNeeded();
        });
    } else if (editingContext() && editingContext()->hasChanges()) {
        saveForEndOfOperation();
    }
}

void UndoDrivenSaver::performWhenUndoGroupCloses(std::function<void()> block, UndoGroupClose which)
{
    if (!block)
        return;
    UndoManager* undo = document_.undoManager();
    // With no open group the block runs before this call returns, whatever which says, so callers
    // must be ready for both timings.
    if (!undo || undo->groupingLevel() == 0) {
        block();
        return;
    }
    blocksToPerformUponUndoGroupClose_.push_back({std::move(block), which});
}

// ---- breaking undo coalescing ----

void UndoDrivenSaver::setPendingChangesCheckDelay(double seconds) { pendingChangesCheckDelay = seconds; }

// Not a pure query: the window's partial edits are pushed and pending changes processed before
// anything is validated.
bool UndoDrivenSaver::canBreakUndoCoalescingForWindowController(platform::WindowController* controller)
{
    UndoManager* undo = document_.undoManager();
    if (!undo || !undo->groupsByEvent())
        return false;
    if (auto* dwc = dynamic_cast<DocumentWindowController*>(controller))
        dwc->pushPartialEdits();
    VLMEditingContext* context = editingContext();
    context->processPendingChanges();
    // An object that would not pass its save keeps the user's action open
    // (the check is only the answer; the error is shown when it is saved).
    for (const TDOUnsavedChange& change : context->unsavedChanges()) {
        // Deletions are passed over, so a deleted object with invalid values does not keep the
        // action open.
        if (change.kind == TDOUnsavedChange::Kind::Delete)
            continue;
        const bool valid = change.kind == TDOUnsavedChange::Kind::Insert ? change.object->validateForInsert(nullptr)
                                                                         : change.object->validateForUpdate(nullptr);
        if (!valid)
            return false;
    }
    return true;
}

void UndoDrivenSaver::breakUndoCoalescingForWindowController(platform::WindowController* controller)
{
    // The whole check is repeated here. Callers are expected to have asked first, and a refusal at
    // this point is treated as a programming error.
    if (!canBreakUndoCoalescingForWindowController(controller)) {
        TB_NOTREACHED("undo coalescing cannot be broken now");
        return;
    }
    if (auto* dwc = dynamic_cast<DocumentWindowController*>(controller))
        dwc->pushPartialEdits();
    if (!editingContext()->hasChanges())
        return;
    // Closing the groups below triggers the will-close handler, which would save at once; the flag
    // makes it leave the changes alone.
    isBreakingUndoCoalescing_ = true;
    // Ends at the first pass that returns false, and after 100 passes at the latest.
    for (int pass = 0; pass < MaximumPendingChangesPasses && editingContext()->processPendingChanges(); ++pass) {
    }
    UndoManager::endAnyOpenUndoGroups();
    isBreakingUndoCoalescing_ = false;
    if (autosaveEnabled()) {
        // Cancelling first restarts the wait: breaks at 0 s and 0.1 s with the default delay of
        // 0.2 s lead to one check at 0.3 s.
        pendingChangesCheck_.cancel();
        QPointer<platform::Document> self(&document_);
        pendingChangesCheck_ = platform::RunLoop::performAfterDelay(pendingChangesCheckDelay, [this, self] {
            if (self)
                checkPendingChanges();
        }, &document_);
    }
}

void UndoDrivenSaver::breakUndoCoalescingIfPossibleForWindowController(platform::WindowController* controller)
{
    if (canBreakUndoCoalescingForWindowController(controller))
        breakUndoCoalescingForWindowController(controller);
}

void UndoDrivenSaver::checkPendingChanges()
{
    UndoManager* undo = document_.undoManager();
    // If a new group is open by now, nothing is saved here; the closing of that group is the next
    // save point.
    if (editingContext() && editingContext()->hasChanges() && (!undo || undo->groupingLevel() == 0))
        saveTransactionIfNeeded();
}

} // namespace velloc
