#include "App/Document.h"

#include "App/Application.h"
#include "App/Controller.h"
#include "App/DefaultDatabase.h"
#include "App/DocumentController.h"
#include "App/DocumentWindow/DocumentWindowController.h"
#include "App/Perspectives/PerspectiveController.h"
#include "App/QuiescenceSensor.h"
#include "App/Sync/SyncManager.h"
#include "Platform/PropertyList.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/DocumentController.h"
#include "PlatformUI/Window.h"
#include "TesselAppKit/TAController.h"
#include "TesselBase/TBAssertions.h"
#include "TesselBase/TBLogger.h"
#include "VellocModel/VLMEditingContext.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMLockFile.h"
#include "VellocModel/Store/VLMPackage.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTemporaryDir>

#include <sys/stat.h>

using platform::Error;
using platform::UndoManager;

Q_LOGGING_CATEGORY(lcDocument, "velloc.document")

namespace {

unsigned cacheSuppression = 0;
double pendingChangesCheckDelay = 0.2;

TBLogger& undoLogger()
{
    // The undo lifecycle lines are written unless someone turned the logger down.
    static TBLogger logger("UndoManagerLifecycleLogger", 1);
    return logger;
}

QString errorLogText(const Error& error)
{
    const auto xml = platform::PropertyList::write(error.toPropertyList(), platform::PropertyListFormat::XML);
    return xml ? QString::fromUtf8(*xml) : error.debugDescription();
}

void undoLog(const char* line) { TB_LOG(undoLogger(), 1, QString::fromUtf8(line)); }

QHash<QString, Error>& shownOpeningErrors()
{
    static QHash<QString, Error> errors;
    return errors;
}

QString openingErrorKey(const QUrl& url)
{
    const QString path = url.toLocalFile();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool isDatabaseType(const QString& type)
{
    return type == VLMDocumentType || type == VLMBackupDocumentType || type == VLMArchiveDocumentType;
}

QString resolvedStandardPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Not there (yet): resolve what exists of it, so links in the parents still count.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((parent.isEmpty() ? info.absolutePath() : parent) + QLatin1Char('/') + info.fileName());
}

bool copyDirectory(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        const QFileInfo info(source);
        if (info.isSymLink())
            continue; // a seed holds none; never follow one out of the package
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---- creation ----

Document::Document()
{
    dataStore_ = std::make_unique<VLMXMLDataStore>(this);
    dataStore_->setUndoManager(undoManager());
    observeUndoManager();
    quiescenceSensor_ = std::make_unique<QuiescenceSensor>();
    setDefaultDocument(false);
}

Document::~Document()
{
    platform::RunLoop::cancelQueued(this, QStringLiteral("autosave"));
    pendingChangesCheck_.cancel();
    if (syncManager_)
        syncManager_->invalidate();
    undoObservations_.clear();
    storeObservations_.clear();
    if (dataStore_) {
        dataStore_->setUndoManager(nullptr);
        closeDataStore();
    }
}

VLMEditingContext* Document::editingContext() const { return dataStore_ ? dataStore_->editingContext() : nullptr; }

void Document::setSyncManager(std::unique_ptr<SyncManager> manager)
{
    if (manager.get() == syncManager_.get())
        return;
    const bool had = bool(syncManager_) || bool(manager);
    if (syncManager_)
        syncManager_->invalidate();
    syncManager_ = std::move(manager);
    if (had)
        platform::NotificationCenter::defaultCenter().postNotification(DocumentChangedSyncManagerNotification, this);
}

void Document::observeUndoManager()
{
    UndoManager* undo = undoManager();
    if (!undo)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto add = [&](const QString& name, void (Document::*handler)()) {
        undoObservations_.push_back(center.addObserver(name, undo, [this, handler](const platform::Notification&) { (this->*handler)(); }));
    };
    add(platform::UndoManagerDidOpenUndoGroupNotification, &Document::undoGroupDidOpen);
    add(platform::UndoManagerWillCloseUndoGroupNotification, &Document::undoGroupWillClose);
    add(platform::UndoManagerDidCloseUndoGroupNotification, &Document::undoGroupDidClose);
    add(platform::UndoManagerCheckpointNotification, &Document::undoCheckpoint);
    add(platform::UndoManagerDidUndoChangeNotification, &Document::undoOrRedoDidChange);
    add(platform::UndoManagerDidRedoChangeNotification, &Document::undoOrRedoDidChange);
}

// ---- the default database ----

bool Document::isDefaultDocumentURL(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QUrl defaultURL = DefaultDatabase::defaultDocumentURL();
    if (defaultURL.isEmpty()) {
        qCWarning(lcDocument).noquote() << "Unable to determine location of default document; still it isn't this URL!" << url.toString();
        return false;
    }
    return resolvedStandardPath(url.toLocalFile()) == resolvedStandardPath(defaultURL.toLocalFile());
}

bool Document::isDefaultDocument()
{
    if (!knowsWhetherIsDefaultDocument_)
        setDefaultDocument(!fileURL().isEmpty() && isDefaultDocumentURL(fileURL()));
    return isDefaultDocument_;
}

void Document::setDefaultDocument(bool isDefault)
{
    knowsWhetherIsDefaultDocument_ = true;
    if (isDefault == isDefaultDocument_)
        return;
    isDefaultDocument_ = isDefault;
    platform::NotificationCenter::defaultCenter().postNotification(DefaultDocumentChangedNotification, nullptr);
    for (platform::WindowController* wc : windowControllers())
        if (wc->isWindowLoaded())
            wc->window()->setRestorable(isDefault);
}

bool Document::isArchiveDocument() const { return fileType() == VLMArchiveDocumentType; }

void Document::setFileURL(const QUrl& url)
{
    TADocument::setFileURL(url);
    knowsWhetherIsDefaultDocument_ = false;
    QPointer<Document> self(this);
    platform::RunLoop::performOnNextTurn([self] {
        if (self && !self->knowsWhetherIsDefaultDocument_)
            self->isDefaultDocument();
    }, this);
}

void Document::incrementCacheSuppressionCount() { ++cacheSuppression; }
void Document::decrementCacheSuppressionCount()
{
    if (cacheSuppression > 0)
        --cacheSuppression;
}
unsigned Document::cacheSuppressionCount() { return cacheSuppression; }

// ---- reading ----

bool Document::readFromURL(const QUrl& url, const QString& type, Error* outError)
{
    if (!isDatabaseType(type))
        return platform::setError(outError, Error(platform::VellocErrorDomain, DocumentErrorUnknownFileType,
                                                  {{platform::LocalizedDescriptionKey, QStringLiteral("Cannot open file.")},
                                                   {platform::LocalizedFailureReasonErrorKey, QStringLiteral("Unknown file type \"%1\".").arg(type)},
                                                   {platform::FilePathErrorKey, url.toLocalFile()}}));
    // A newer version's features cannot be read (or kept) by this one.
    const QDir capabilities(VLMPackage::capabilitiesDirectory(url.toLocalFile()));
    QStringList unknown;
    for (const QString& file : capabilities.entryList({QStringLiteral("*.capability")}, QDir::Files))
        if (const QString name = file.chopped(int(QStringLiteral(".capability").size())); !knownCapabilityNames().contains(name))
            unknown.append(name);
    if (!unknown.isEmpty())
        return platform::setError(outError, Error(SyncLedgerErrorDomain, SyncLedgerMissingCapabilitiesError,
                                                  {{platform::LocalizedDescriptionKey, QStringLiteral("The database uses features this version does not know.")},
                                                   {QStringLiteral("unrecognizedCapabilities"), unknown},
                                                   {platform::FilePathErrorKey, url.toLocalFile()}}));
    startingLongOperation(QStringLiteral("Opening Velloc document"), TAControlSize::Regular);
    const bool usingCache = cacheSuppression == 0;
    bool ok = dataStore_->attachToExistingFileAtAbsoluteURL(url.toLocalFile(), usingCache, nullptr, outError);
    if (ok)
        ok = dataStore_->performPostConnectionUpdates(outError);
    finishedLongOperation();
    return ok;
}

void Document::dataStoreDidConnect(VLMXMLDataStore* store)
{
    if (store != dataStore_.get())
        return;
    store->postDidOpenNotification();
    auto& center = platform::NotificationCenter::defaultCenter();
    storeObservations_.push_back(center.addObserver(VLMXMLDataStoreIncorporatedTransactionsNotification, store,
                                                    [this](const platform::Notification& n) { storeIncorporatedTransactions(n); }));
    // A new database is being written to its first place: the document that
    // makes it is not the one the application opens.
    if (fileURL().isEmpty())
        return;
    // Counts the application shows about its own databases.
    if (isDefaultDocument() || isArchiveDocument())
        store->updateAllStatistics();
    if (!isDefaultDocument())
        return;
    announcedAsDefault_ = true;
    if (Controller* controller = Controller::sharedIfExists())
        controller->didOpenDefaultDocument(this);
    center.postNotification(DefaultDocumentOpeningNotification, this);
    PerspectiveController::sharedPerspectiveController()->initializePerspectivesWithDataStore(store);
    setSyncManager(SyncManager::makeForDocument(this));
}

QString Document::displayName() const { return QFileInfo(TADocument::displayName()).completeBaseName(); }

bool Document::isDocumentEdited() const
{
    return !fileURL().isEmpty() && editingContext() && editingContext()->hasChanges();
}

void Document::makeWindowControllers() { addWindowController(new DocumentWindowController); }

QList<DocumentWindowController*> Document::documentWindowControllers() const
{
    return windowControllersOfClass<DocumentWindowController>();
}

// ---- undo-driven saving ----

void Document::undoGroupDidOpen() { undoLog("UNDO: did open"); }

void Document::undoGroupWillClose()
{
    undoLog("UNDO: will close");
    UndoManager* undo = undoManager();
    if (!undo || undo->groupingLevel() != 1) {
        undoLog("UNDO: will close -- bail; grouping level is not 1");
        return;
    }
    if (fileURL().isEmpty()) {
        undoLog("UNDO: will close -- bail; no file URL");
        return;
    }
    if (editingContext()->hasChanges() && !isBreakingUndoCoalescing_) {
        undoLog("UNDO: will close -- saving changes");
        saveForEndOfOperation();
        return;
    }
    undoLog("UNDO: will close -- no changes; clearing change count");
    // Changes a failed save left pending keep the document edited.
    if (!editingContext()->hasChanges())
        updateChangeCount(platform::DocumentChangeType::Cleared);
}

void Document::undoGroupDidClose()
{
    undoLog("UNDO: did close");
    UndoManager* undo = undoManager();
    const bool outermost = !undo || undo->groupingLevel() == 0;
    if (needsClearUndoStackOnUndoGroupClose_ && outermost) {
        qCInfo(lcDocument, "Clearing undo stack for incorporation after local action completed.");
        if (undo)
            undo->removeAllActions();
        needsClearUndoStackOnUndoGroupClose_ = false;
    }
    if (blocksToPerformUponUndoGroupClose_.empty())
        return;
    // Blocks that wait for the user's whole action stay until the outermost group closes.
    std::vector<QueuedBlock> due;
    std::vector<QueuedBlock> waiting;
    for (QueuedBlock& queued : blocksToPerformUponUndoGroupClose_)
        (queued.which == UndoGroupClose::Any || outermost ? due : waiting).push_back(std::move(queued));
    blocksToPerformUponUndoGroupClose_ = std::move(waiting);
    QPointer<Document> self(this);
    for (QueuedBlock& queued : due) {
        queued.block();
        if (!self)
            return;
    }
}

void Document::undoCheckpoint()
{
    UndoManager* undo = undoManager();
    if (fileURL().isEmpty() || !undo)
        return; // "UNDO: checkpoint -- bail; no file URL" (not logged: every registration checkpoints)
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

void Document::undoOrRedoDidChange()
{
    const bool changes = editingContext() && editingContext()->hasChanges();
    if (TADocument::isDocumentEdited() != changes)
        updateChangeCount(changes ? platform::DocumentChangeType::Done : platform::DocumentChangeType::Cleared);
}

void Document::storeIncorporatedTransactions(const platform::Notification& notification)
{
    if (notification.userInfo.value(VLMXMLDataStoreIncorporatedTransactionsKey).toList().isEmpty())
        return;
    editingContext()->processPendingChanges();
    UndoManager* undo = undoManager();
    if (undo && undo->groupingLevel() > 0) {
        qCInfo(lcDocument, "Scheduling delayed clearing of undo stack for in-progress local action.");
        needsClearUndoStackOnUndoGroupClose_ = true;
    } else {
        qCInfo(lcDocument, "Clearing undo stack for incorporation.");
        if (undo)
            undo->removeAllActions();
    }
}

bool Document::saveTransactionInPlace(Error* outError)
{
    if (!dataStore_->saveTransaction(outError))
        return false;
    if (syncManager_)
        syncManager_->editAvailableInSource(3, 0);
    performSynchronousFileAccess([this] { setFileModificationDate(QDateTime::currentDateTimeUtc()); });
    return true;
}

void Document::saveForEndOfOperation()
{
    if (autosaveDisabled_ || fileURL().isEmpty() || !dataStore_ || !dataStore_->isConnected())
        return;
    if (isSavingDueToEndOfOperation_) {
        TB_NOTREACHED("a save at the end of an operation started inside another");
        return;
    }
    isSavingDueToEndOfOperation_ = true;
    Error error;
    bool saved = false;
    try {
        saved = saveTransactionInPlace(&error);
    } catch (const std::exception& exception) {
        qCWarning(lcDocument, "Exception raised while trying to save document at end of operation: %s", exception.what());
        error = Error::make(platform::VellocErrorDomain, 0, QStringLiteral("The database could not be saved."),
                            QString::fromUtf8(exception.what()));
    } catch (...) {
        isSavingDueToEndOfOperation_ = false;
        throw;
    }
    isSavingDueToEndOfOperation_ = false;
    if (saved) {
        lastSaveError_ = {};
        updateChangeCount(platform::DocumentChangeType::Cleared);
    } else {
        // The changes stay pending and the document edited: the next save
        // point tries again, and closing asks before anything is dropped.
        handleSaveError(error);
        if (!TADocument::isDocumentEdited())
            updateChangeCount(platform::DocumentChangeType::Done);
    }
}

void Document::handleSaveError(const Error& error)
{
    qCWarning(lcDocument).noquote() << "Error saving at end of operation"
                                    << errorLogText(error);
    const bool alreadyReported = !lastSaveError_.isNull();
    lastSaveError_ = error;
    // One alert per run of failures, not one per keystroke.
    if (alreadyReported || error.isUserCancelled())
        return;
    auto* alert = new platform::Alert;
    alert->setMessageText(error.localizedDescription());
    const QString reason = error.localizedFailureReason();
    alert->setInformativeText(!reason.isEmpty() ? reason : error.localizedRecoverySuggestion());
    alert->addButtonWithTitle(QStringLiteral("OK"));
    platform::Window* window = windowForSheet();
    alert->beginSheetModalForWindow(window, [alert](int) { alert->deleteLater(); });
}

void Document::saveTransactionIfNeeded()
{
    if (editingContext() && editingContext()->hasChanges())
        saveForEndOfOperation();
}

void Document::setAutosaveEnabled(bool enabled)
{
    if (!enabled) {
        autosaveDisabled_ = true;
        return;
    }
    autosaveDisabled_ = false;
    UndoManager* undo = undoManager();
    if (undo && undo->groupingLevel() > 0) {
        QPointer<Document> self(this);
        platform::RunLoop::queueOnce(this, QStringLiteral("autosave"), [self] {
            if (self && self->dataStore_)
                self->saveTransactionIfNeeded();
        });
    } else if (editingContext() && editingContext()->hasChanges()) {
        saveForEndOfOperation();
    }
}

void Document::performWhenUndoGroupCloses(std::function<void()> block, UndoGroupClose which)
{
    if (!block)
        return;
    UndoManager* undo = undoManager();
    if (!undo || undo->groupingLevel() == 0) {
        block();
        return;
    }
    blocksToPerformUponUndoGroupClose_.push_back({std::move(block), which});
}

// ---- breaking undo coalescing ----

void Document::setPendingChangesCheckDelay(double seconds) { pendingChangesCheckDelay = seconds; }

bool Document::canBreakUndoCoalescingForWindowController(platform::WindowController* controller)
{
    UndoManager* undo = undoManager();
    if (!undo || !undo->groupsByEvent())
        return false;
    if (auto* dwc = dynamic_cast<DocumentWindowController*>(controller))
        dwc->pushPartialEdits();
    VLMEditingContext* context = editingContext();
    context->processPendingChanges();
    // An object that would not pass its save keeps the user's action open
    // (the check is only the answer; the error is shown when it is saved).
    for (const TDOUnsavedChange& change : context->unsavedChanges()) {
        if (change.kind == TDOUnsavedChange::Kind::Delete)
            continue;
        const bool valid = change.kind == TDOUnsavedChange::Kind::Insert ? change.object->validateForInsert(nullptr)
                                                                         : change.object->validateForUpdate(nullptr);
        if (!valid)
            return false;
    }
    return true;
}

void Document::breakUndoCoalescingForWindowController(platform::WindowController* controller)
{
    if (!canBreakUndoCoalescingForWindowController(controller)) {
        TB_NOTREACHED("undo coalescing cannot be broken now");
        return;
    }
    UndoManager* undo = undoManager();
    if (auto* dwc = dynamic_cast<DocumentWindowController*>(controller))
        dwc->pushPartialEdits();
    if (!editingContext()->hasChanges())
        return;
    isBreakingUndoCoalescing_ = true;
    for (int i = 0; i < 100 && editingContext()->processPendingChanges(); ++i) {
    }
    UndoManager::endAnyOpenUndoGroups();
    isBreakingUndoCoalescing_ = false;
    Q_UNUSED(undo);
    if (autosaveEnabled()) {
        pendingChangesCheck_.cancel();
        QPointer<Document> self(this);
        pendingChangesCheck_ = platform::RunLoop::performAfterDelay(pendingChangesCheckDelay, [self] {
            if (self)
                self->checkPendingChanges();
        }, this);
    }
}

void Document::breakUndoCoalescingIfPossibleForWindowController(platform::WindowController* controller)
{
    if (canBreakUndoCoalescingForWindowController(controller))
        breakUndoCoalescingForWindowController(controller);
}

void Document::checkPendingChanges()
{
    UndoManager* undo = undoManager();
    if (editingContext() && editingContext()->hasChanges() && (!undo || undo->groupingLevel() == 0))
        saveTransactionIfNeeded();
}

void Document::pushPartialEditsForSaving()
{
    for (DocumentWindowController* wc : documentWindowControllers())
        wc->pushPartialEdits();
}

void Document::endEditingInAllWindowControllersExcept(platform::WindowController* except)
{
    for (DocumentWindowController* wc : documentWindowControllers())
        if (wc != except)
            wc->endEditing();
}

// ---- saving elsewhere ----

bool Document::writeToURL(const QUrl& url, const QString& type, platform::SaveOperation operation, Error* outError)
{
    const QString path = url.toLocalFile();
    // A new, empty database becomes its package: the store attaches to it and saves there from now on.
    if (operation == platform::SaveOperation::Save && !dataStore_->isConnected() && !editingContext()->hasChanges()
        && type == VLMDocumentType)
        return dataStore_->attachToNewFileAtAbsoluteURL(path, outError);
    return dataStore_->writeEntireContentsToNewWrapperAtAbsoluteURL(path, type, operation == platform::SaveOperation::SaveTo,
                                                                    fileURL().toLocalFile(), outError);
}

bool Document::writeSafelyToURL(const QUrl& url, const QString& type, platform::SaveOperation operation, Error* outError)
{
    if (operation == platform::SaveOperation::SaveAs && fileURL().isEmpty())
        operation = platform::SaveOperation::Save;
    if (!fileURL().isEmpty() && platform::fileURLsAreEquivalent(url, fileURL())) {
        // The package is never rewritten whole: it is saved in place.
        TB_NOTREACHED("writing the document over its own package");
        return saveTransactionInPlace(outError);
    }
    const QString path = url.toLocalFile();
    if ((QFileInfo::exists(path) || QFileInfo(path).isSymLink()) && isDatabaseType(type))
        return platform::setError(outError, Error(platform::VellocErrorDomain, DocumentErrorCannotOverwrite,
                                                  {{platform::LocalizedDescriptionKey, QStringLiteral("Cannot overwrite file.")},
                                                   {platform::LocalizedFailureReasonErrorKey,
                                                    QStringLiteral("A file already exists at \"%1\", but archive documents can only be written to new locations.").arg(path)},
                                                   {platform::FilePathErrorKey, path}}));
    if (isDefaultDocumentURL(url))
        setDefaultDocument(true);
    const bool wasConnected = dataStore_->isConnected();
    if (!TADocument::writeSafelyToURL(url, type, operation, outError))
        return false;
    if (operation == platform::SaveOperation::Save && wasConnected)
        return dataStore_->finishedWritingNewDocumentToURL(path, outError);
    return true;
}

QVariantMap Document::fileAttributesToWriteToURL(const QUrl& url, const QString& type, platform::SaveOperation operation,
                                                 const QUrl& originalContentsURL, Error* outError)
{
    return TADocument::fileAttributesToWriteToURL(url, type, operation, originalContentsURL, outError);
}

// ---- importing ----

bool Document::importContentsOfURL(const QUrl& url, Error* outError)
{
    const QString source = url.toLocalFile();
    if (!QFileInfo(source).isDir())
        return platform::setError(outError, Error(platform::CocoaErrorDomain, platform::FileNoSuchFileError,
                                                  {{platform::LocalizedDescriptionKey, QStringLiteral("The database to import does not exist.")},
                                                   {platform::FilePathErrorKey, source}}));
    // Read a copy: opening writes a cache, and the original may be read-only.
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QFileInfo(source).fileName());
    if (!scratch.isValid() || !copyDirectory(source, copy))
        return platform::setError(outError, Error::make(platform::CocoaErrorDomain, platform::FileReadUnknownError,
                                                        QStringLiteral("The database to import could not be read.")));
    VLMXMLDataStore imported;
    if (!imported.attachToExistingFileAtAbsoluteURL(copy, false, nullptr, outError))
        return false;
    VLMEditingContext* from = imported.editingContext();
    VLMEditingContext* to = editingContext();
    // Every object gets a fresh identifier; references follow the new objects.
    QHash<const TDOObject*, TDOObject*> made;
    const QStringList entities{VLMFolderEntityName, VLMContextEntityName, VLMTaskEntityName, VLMProjectInfoEntityName,
                               VLMTaskToTagEntityName};
    for (const QString& entity : entities)
        for (TDOObject* object : from->registeredObjects(entity)) {
            TDOObject* fresh = to->insertNewObjectForEntityForName(entity, {}, outError);
            if (!fresh) {
                imported.documentClosed();
                return false;
            }
            made.insert(object, fresh);
        }
    for (auto it = made.constBegin(); it != made.constEnd(); ++it) {
        const TDOObject* object = it.key();
        TDOObject* fresh = it.value();
        for (const TDOAttribute& attribute : object->entity()->attributes()) {
            if (attribute.name == VLMDatedObjectPersistentIdentifier || !object->hasStoredValue(attribute.index))
                continue;
            QVariant value = object->storedValue(attribute.index);
            if (attribute.type == TDOAttributeType::Reference) {
                TDOObject* target = made.value(object->referenceValue(attribute.index));
                if (!target)
                    continue;
                value = TDOObject::referenceVariant(target);
            }
            fresh->setValueForKey(value, attribute.name);
        }
    }
    imported.documentClosed();
    return true;
}

// ---- closing ----

void Document::finishEditingInPreparationForClosing()
{
    inPreparationForClosing_ = true;
    try {
        PerspectiveController::sharedPerspectiveController()->commitEditing();
        endEditingInAllWindowControllersExcept(nullptr);
        UndoManager::endAnyOpenUndoGroups();
    } catch (...) {
        inPreparationForClosing_ = false;
        throw;
    }
    inPreparationForClosing_ = false;
}

void Document::canCloseDocument(std::function<void(platform::Document*, bool)> callback)
{
    finishEditingInPreparationForClosing();
    // A failed save left changes: try once more before anyone is asked.
    if (isDocumentEdited())
        saveTransactionIfNeeded();
    if (windowControllerBeingClosed_ && !isDocumentEdited() && isDefaultDocument()) {
        // Closing the last window of the default database only hides it.
        platform::WindowController* closing = windowControllerBeingClosed_;
        platform::Window* window = closing->isWindowLoaded() ? closing->window() : nullptr;
        if (window && window->isFullScreen()) {
            // A hidden full-screen window would come back full screen: a fresh
            // window with the ordinary frame takes its place.
            auto* fresh = new DocumentWindowController;
            addWindowController(fresh);
            fresh->window()->setFrame(window->normalGeometry(), false);
            removeWindowController(closing);
            QPointer<platform::WindowController> old(closing);
            platform::RunLoop::performOnNextTurn([old] {
                if (old) {
                    old->close();
                    old->deleteLater();
                }
            });
        } else {
            dataStore_->performCleanupWithOptions(VLMDataStoreCleanupAutomatic);
            if (window)
                window->orderOut();
        }
        callback(this, false);
        return;
    }
    TADocument::canCloseDocument(std::move(callback));
}

void Document::shouldCloseWindowController(platform::WindowController* controller,
                                           std::function<void(platform::Document*, bool)> callback)
{
    if (closing_) {
        callback(this, true);
        return;
    }
    windowControllerBeingClosed_ = controller;
    TADocument::shouldCloseWindowController(controller, std::move(callback));
    windowControllerBeingClosed_ = nullptr;
}

void Document::close()
{
    if (closing_)
        return;
    closing_ = true;
    QPointer<Document> self(this);
    if (isDefaultDocument_) {
        setDefaultDocument(false);
    }
    if (announcedAsDefault_) {
        announcedAsDefault_ = false;
        platform::NotificationCenter::defaultCenter().postNotification(DefaultDocumentClosingNotification, this);
        PerspectiveController::sharedPerspectiveController()->willCloseDefaultDataStore(dataStore_.get());
        if (Controller* controller = Controller::sharedIfExists())
            controller->willCloseDefaultDocument(this);
        if (auto* app = platform::Application::sharedIfExists())
            app->setBadgeLabel({});
    }
    setSyncManager(nullptr);
    if (UndoManager* undo = hasUndoManager() ? undoManager() : nullptr) {
        undo->removeAllActions();
        undo->disableUndoRegistration();
    }
    undoObservations_.clear();
    dataStore_->setUndoManager(nullptr);
    releaseUndoManager();
    blocksToPerformUponUndoGroupClose_.clear();
    storeObservations_.clear();
    closeDataStore();
    TADocument::close();
}

void Document::closeDataStore()
{
    if (dataStore_ && dataStore_->isConnected()) {
        dataStore_->postWillCloseNotification();
        dataStore_->documentClosed();
    }
}

void Document::deleteDataStoreCacheOnClose() { dataStore_->deleteCacheOnClose(); }

// ---- errors ----

Error Document::willPresentError(const Error& error)
{
    if (error.domain() == VLMErrorDomain
        && (error.code() == VLMErrorRevertChange || error.code() == VLMErrorRevertChangeAlternate || error.code() == VLMErrorReloadDocument)) {
        const QString option = error.code() == VLMErrorReloadDocument ? QStringLiteral("Reload Document") : QStringLiteral("Revert This Change");
        QPointer<Document> self(this);
        return error.withRecovery({option, QStringLiteral("Cancel")}, [self](const Error&, int index) {
            if (index != 0 || !self)
                return false;
            const QUrl url = self->fileURL();
            self->updateChangeCount(platform::DocumentChangeType::Cleared);
            self->close();
            bool reopened = false;
            platform::DocumentController::shared().openDocumentWithContentsOfURL(url, true, [&](platform::Document* d, bool, const Error& e) {
                reopened = d != nullptr;
                if (!d)
                    platform::Application::shared()->presentError(e);
            });
            return reopened;
        });
    }
    if (error.domain() == platform::CocoaErrorDomain && error.code() >= platform::ValidationErrorMinimum
        && error.code() <= platform::ValidationErrorMaximum) {
        const QVariantList detailed = error.userInfoValue(QStringLiteral("TDODetailedErrors")).toList();
        if (!detailed.isEmpty()) {
            QString text = QStringLiteral("%1 validation errors have occurred").arg(detailed.size());
            const int listed = detailed.size() >= 4 ? 3 : int(detailed.size());
            text += detailed.size() >= 4 ? QStringLiteral(".\nThe first three are:\n") : QStringLiteral(":\n");
            for (int i = 0; i < listed; ++i)
                text += detailed.at(i).value<Error>().localizedDescription() + QLatin1Char('\n');
            return error.withUserInfoValue(platform::LocalizedDescriptionKey, text);
        }
    }
    return TADocument::willPresentError(error);
}

bool Document::presentError(const Error& error)
{
    if (!error.isUserCancelled())
        qCWarning(lcDocument).noquote() << QStringLiteral("Presenting modal error for document %1: %2")
                                               .arg(fileURL().toString(), errorLogText(error));
    return TADocument::presentError(error);
}

void Document::presentError(const Error& error, QWidget* window, std::function<void(bool)> completion)
{
    if (!error.isUserCancelled())
        qCWarning(lcDocument).noquote() << QStringLiteral("Presenting document modal error: %1 ")
                                               .arg(errorLogText(error));
    TADocument::presentError(error, window, std::move(completion));
}

Error Document::errorForFailedOpen(const QUrl& url, const Error& error)
{
    // A lock the user was asked about and declined is not shown again.
    for (std::optional<Error> e = error; e && !e->isNull(); e = e->underlyingError())
        if (e->is(VLMFoundationErrorDomain, VLMFoundationLockUnavailableError) && e->userInfo().contains(VLLockLockUnavailableHandlerKey))
            return Error::userCancelled().withUnderlyingError(error);
    const QString key = openingErrorKey(url);
    if (error.hasUnderlyingErrorDomain(SyncLedgerErrorDomain, SyncLedgerMissingCapabilitiesError))
        return unrecognizedCapabilityErrorForDefaultDocument(isDefaultDocumentURL(url), error, {}, {});
    const auto shown = shownOpeningErrors().constFind(key);
    if (shown != shownOpeningErrors().constEnd() && shown->domain() == error.domain() && shown->code() == error.code())
        return Error::userCancelled().withUnderlyingError(error);
    Error outgoing = error;
    if (isDefaultDocumentURL(url) && error.hasUnderlyingErrorDomain(VLMErrorDomain, VLMErrorCorruptTransaction)) {
        // The damaged package is left as it is; only a replacement from the server repairs it.
        Error replaceError;
        promptToReplaceCorruptDefaultDocument(&replaceError);
        outgoing = replaceError.isNull() ? Error::userCancelled() : replaceError;
    }
    if (outgoing.isUserCancelled() || outgoing.hasUnderlyingErrorDomain(platform::VellocErrorDomain, DocumentErrorDeferredOpening))
        return outgoing;
    shownOpeningErrors().insert(key, error);
    return outgoing;
}

void Document::forgetShownOpeningError(const QUrl& url) { shownOpeningErrors().remove(openingErrorKey(url)); }
bool Document::hasShownOpeningError(const QUrl& url) { return shownOpeningErrors().contains(openingErrorKey(url)); }

// ---- damaged databases ----

bool Document::promptToReplaceCorruptDefaultDocument(Error* outError)
{
    if (SyncManager::syncURI().isEmpty())
        return platform::setError(outError, Error(platform::VellocErrorDomain, DocumentErrorSyncNotConfigured,
                                                  {{platform::LocalizedDescriptionKey, QStringLiteral("Sync not configured.")},
                                                   {platform::LocalizedFailureReasonErrorKey,
                                                    QStringLiteral("Unable to replace this computer's database without a server database to download.")}}));
    platform::Alert alert;
    alert.setMessageText(QStringLiteral("Replace local database?"));
    alert.setInformativeText(QStringLiteral("Velloc detected a corrupt file in the database on your computer. You can redownload your sync "
                                            "database to try to correct this. Replace local database and try again?"));
    alert.addButtonWithTitle(QStringLiteral("Sync and Replace Database"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    if (alert.runModal() != platform::AlertFirstButtonReturn)
        return platform::setError(outError, Error::userCancelled());
    // Replacing from the server comes with sync.
    return platform::setError(outError, Error::userCancelled());
}

void Document::rebuildAndReopen(QObject*)
{
    auto* alert = new platform::Alert;
    alert->setMessageText(QStringLiteral("Rebuilding your Velloc database will analyze and consolidate all of your entries to make sure they are consistent."));
    alert->setInformativeText(QStringLiteral("This is essentially equivalent to backing up and then restoring your database.  "
                                             "If you are having problems with your database, this process may help."));
    alert->addButtonWithTitle(QStringLiteral("Rebuild"));
    alert->addButtonWithTitle(QStringLiteral("Cancel"));
    if (documentWindowControllers().isEmpty())
        addWindowController(new DocumentWindowController);
    QPointer<Document> self(this);
    alert->beginSheetModalForWindow(windowForSheet(), [self, alert](int response) {
        alert->deleteLater();
        if (!self || response != platform::AlertFirstButtonReturn)
            return;
        auto* documents = qobject_cast<DocumentController*>(platform::DocumentController::sharedIfExists());
        if (!documents)
            return;
        const bool wasDefault = self->isDefaultDocument();
        documents->rebuildAndReopenDocument(self, [wasDefault](Document* reopened, const Error& error) {
            if (!reopened) {
                if (!error.hasUnderlyingErrorDomain(platform::VellocErrorDomain, DocumentErrorDeferredOpening))
                    platform::Application::shared()->presentError(error);
                return;
            }
            if (wasDefault)
                reopened->setDefaultDocument(true);
            reopened->showWindows();
        });
    });
}

// ---- databases of newer versions ----

namespace {
Document::CapabilityRecoveryHandler& capabilityRecoveryHandler()
{
    static Document::CapabilityRecoveryHandler handler;
    return handler;
}
const QString IsSyncDatabaseKey = QStringLiteral("databaseMissingCapabilitiesIsSyncDatabase");
const QString AppStorePathKey = QStringLiteral("databaseMissingCapabilitiesAppStorePath");
const QString RequiredVersionKey = QStringLiteral("SyncLedgerCapabilityErrorRequiredVersion");
const QString AppStoreURLPathKey = QStringLiteral("SyncLedgerCapabilityErrorAppStoreURLPath");
} // namespace

QSet<QString> Document::knownCapabilityNames()
{
    return {XMLCapabilityActiveObjectHiddenDates, XMLCapabilityExclusiveTagsExpandedRepeatsPlannedDate, XMLCapabilityExternalAttachments};
}

void Document::setCapabilityRecoveryHandler(CapabilityRecoveryHandler handler) { capabilityRecoveryHandler() = std::move(handler); }

Error Document::unrecognizedCapabilityErrorForDefaultDocument(bool isDefaultDocument, const Error& underlying,
                                                              const QString& minimumVersion, const QString& newVersionPath)
{
    const bool isSync = isDefaultDocument && SyncManager::isSyncConfigured();
    const QString title = isSync ? QStringLiteral("Cannot Read Sync Database") : QStringLiteral("Cannot Read Database");
    QString version = minimumVersion;
    if (version.isEmpty())
        version = underlying.userInfoValue(RequiredVersionKey).toString();
    QString suggestion;
    if (!version.isEmpty())
        suggestion = (isSync ? QStringLiteral("The database you are attempting to sync with requires %1 or newer.")
                             : QStringLiteral("The database you are attempting to open requires %1 or newer."))
                         .arg(version);
    else
        suggestion = isSync ? QStringLiteral("Upgrade this copy of Velloc to the latest version to continue syncing.")
                            : QStringLiteral("Upgrade this copy of Velloc to the latest version to open this file.");
    QVariantMap info{{platform::LocalizedDescriptionKey, title},
                     {platform::LocalizedRecoverySuggestionErrorKey, suggestion},
                     {IsSyncDatabaseKey, isSync}};
    QString path = newVersionPath;
    if (path.isEmpty())
        path = underlying.userInfoValue(AppStoreURLPathKey).toString();
    if (!path.isEmpty())
        info.insert(AppStorePathKey, path);
    const QStringList options{isSync ? QStringLiteral("Turn Off Sync") : QStringLiteral("OK"), QStringLiteral("Contact Support"),
                              QStringLiteral("Check for Updates")};
    return Error(SyncLedgerErrorDomain, SyncLedgerMissingCapabilitiesError, info)
        .withUnderlyingError(underlying)
        .withRecovery(options, &Document::attemptRecoveryFromCapabilityError);
}

bool Document::attemptRecoveryFromCapabilityError(const Error& error, int optionIndex)
{
    switch (optionIndex) {
    case 0:
        // Turning sync off comes with sync; for a local database "OK" only closes the alert.
        return true;
    case 1:
    case 2: {
        const QString body = error.localizedDescription() + QLatin1Char('\n') + error.localizedRecoverySuggestion();
        if (capabilityRecoveryHandler())
            capabilityRecoveryHandler()(optionIndex, body);
        else
            qCInfo(lcDocument, "%s is not available in this version", optionIndex == 1 ? "Contact Support" : "Check for Updates");
        return true;
    }
    default:
        return false;
    }
}

// ---- the store's questions ----

bool Document::isDefaultDataStore(const VLMXMLDataStore*) { return isDefaultDocument(); }

bool Document::isArchiveDataStore(const VLMXMLDataStore*) { return isArchiveDocument(); }

QString Document::urlForDataStore(const VLMXMLDataStore*) { return fileURL().isLocalFile() ? fileURL().toLocalFile() : QString(); }

QString Document::fileTypeForDataStore(const VLMXMLDataStore*) { return fileType(); }

UndoManager* Document::undoManagerForStore(const VLMXMLDataStore*) { return undoManager(); }

QObject* Document::documentForStore(const VLMXMLDataStore*) { return this; }

std::optional<QVariantMap> Document::dataStoreFileAttributesToWriteToURL(VLMXMLDataStore* store, const QString& path, const QString& type,
                                                                         bool exporting, const QString& originalContentsURL,
                                                                         Error* outError)
{
    (void)path, (void)type, (void)exporting, (void)outError;
    // A copy keeps who may read the original: a private database stays private.
    QStringList candidates{QUrl(originalContentsURL).isLocalFile() ? QUrl(originalContentsURL).toLocalFile() : originalContentsURL};
    if (store)
        candidates << store->path();
    for (const QString& candidate : std::as_const(candidates)) {
        struct stat st {};
        if (!candidate.isEmpty() && ::stat(QFile::encodeName(candidate).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return QVariantMap{{VLMFilePosixPermissionsAttributeKey, uint(st.st_mode & 07777)}};
    }
    return QVariantMap();
}

bool Document::dataStoreShouldPromptToEnableCapabilitiesNamed(VLMXMLDataStore*, const QSet<XMLCapabilityName>&, Error* outError)
{
    DocumentWindowController* front = nullptr;
    for (DocumentWindowController* wc : documentWindowControllers())
        if (wc->window() && wc->window()->isVisible()) {
            front = wc;
            break;
        }
    if (!front || front->window()->hasAttachedSheet())
        return platform::setError(outError, Error::make(platform::VellocErrorDomain, DocumentErrorNoWindowForCapabilityPrompt,
                                                        QStringLiteral("There is no document window to ask in.")));
    const TAController* controller = TAController::sharedController();
    if (controller && int(controller->status()) >= int(VLControllerStatus::RequestedTerminate))
        return platform::setError(outError, Error::make(platform::VellocErrorDomain, DocumentErrorCapabilityPromptTooLate,
                                                        QStringLiteral("Velloc is quitting.")));
    return true;
}

namespace {
Document::CapabilityMigrationPrompt& capabilityMigrationPrompt()
{
    static Document::CapabilityMigrationPrompt prompt;
    return prompt;
}

// The application's lock alert, as the model's lock file asks for it.
class LockUnavailableAlertHandler final : public VLMLockUnavailableHandler {
public:
    bool handleLockUnavailableError(const Error& error) override { return Application::handleLockUnavailableError(error); }
};
} // namespace

void Document::setCapabilityMigrationPrompt(CapabilityMigrationPrompt prompt) { capabilityMigrationPrompt() = std::move(prompt); }

void Document::dataStorePromptToEnableCapabilitiesNamed(VLMXMLDataStore*, const QSet<XMLCapabilityName>& names)
{
    if (names.isEmpty())
        return;
    if (capabilityMigrationPrompt())
        capabilityMigrationPrompt()(this, names);
    else
        qCInfo(lcDocument) << "capabilities available to enable:" << QStringList(names.begin(), names.end());
}

VLMLockUnavailableHandler* Document::lockUnavailableAlertHandler()
{
    static LockUnavailableAlertHandler handler;
    return &handler;
}
