/*
 * Ties one database package to its document: the package is read and written through a data store,
 * saved by a saver that watches the undo manager, and shown by window controllers. When the store
 * connects, the services that belong to the default database alone (perspectives, syncing) are
 * started, and close() ends them. Teardown runs in a fixed order: sync, undo and saver first, then
 * the windows' hold on the database, then the store. Rebuilding is a close with the cache marked
 * for deletion followed by opening the same URL again.
 */
#include "App/Document.h"

#include "VellocModel/Fetching/VLMInboxCleanup.h"

#include "App/Application.h"
#include "App/DefaultDatabase.h"
#include "App/DocumentWindowController.h"
#include "App/Perspectives/PerspectiveController.h"
#include "App/QuiescenceSensor.h"
#include "App/UndoDrivenSaver.h"
#include "App/Sync/SyncManager.h"
#include "App/Tr.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/DocumentController.h"
#include "PlatformUI/Window.h"
#include "TesselAppKit/TAController.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMReferenceDate.h"
#include "VellocModel/Store/VLMLockFile.h"
#include "VellocModel/Store/VLMPackage.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace velloc {

using platform::Error;
using platform::UndoManager;

Q_LOGGING_CATEGORY(lcDocument, "velloc.document")

namespace {

// A count and not a flag, so that overlapping callers can nest. While it is above zero,
// readFromURL() attaches without the cache, for every document in the process.
unsigned cacheSuppression = 0;

// readFromURL() refuses other types, and writeSafelyToURL() guards only these against replacing
// something that exists.
bool isDatabaseType(const QString& type)
{
    return type == VLMDocumentType || type == VLMBackupDocumentType || type == VLMArchiveDocumentType;
}

// Stops at the first failure and leaves what was copied so far; importContentsOfURL() copies into
// a temporary directory, which takes any remains with it.
bool copyDirectory(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    // Hidden entries are asked for explicitly, since the listing would otherwise leave them out of
    // the copy.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Keeps the layout below the root: copying /a/db to /tmp/db, the entry /a/db/data/x
        // becomes /tmp/db/data/x.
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
    // Built before the saver, which keeps a reference to it.
    dataStore_ = std::make_unique<VLMXMLDataStore>(this);
    dataStore_->setUndoManager(undoManager());
    // Every window, script and notification reads one "now": the process's
    // reference date, which a script or a test may fix or move.
    VLMReferenceDate* now = VLMReferenceDate::sharedReferenceDate();
    dataStore_->setClock(now->clock());
    platform::NotificationCenter::defaultCenter().addObserver(this, VLMReferenceDateDidChangeNotification, now,
        [this](const platform::Notification&) {
            if (VLMEditingContext* context = dataStore_ ? dataStore_->editingContext() : nullptr)
                context->noteTimeChanged();
        });
    // The saver gets a function and not a pointer to the sync manager, because setSyncManager()
    // can replace or remove that object during the document's life.
    saver_ = std::make_unique<UndoDrivenSaver>(*this, *dataStore_, [this] { return syncManager_.get(); });
    saver_->observeUndoManager();
    // After a save failed because the database's files changed beneath it:
    // on the next turn, so the alert that offered it is gone first. A document
    // closed in between stays closed: the person put it away.
    saver_->setReopenHandler([this] {
        // The document may be deleted before the next turn comes, so the task holds a guarded
        // pointer.
        QPointer<Document> self(this);
        platform::RunLoop::performOnNextTurn([self] {
            if (self && !self->isClosed())
                reopenRebuildingCache(self, presentFailedReopen);
        });
    });
    quiescenceSensor_ = std::make_unique<QuiescenceSensor>();
    // Settles the question for a document without a URL; setFileURL() opens it again.
    setDefaultDocument(false);
    addActionHandler(QStringLiteral("rebuildAndReopen:"), [this](QObject* sender) { rebuildAndReopen(sender); });
}

// Covers a document destroyed without close(). After a close() the remaining steps find little to
// do, and closeDataStore() passes over a store that is no longer connected.
Document::~Document()
{
    // The windows let go of their trees and fetches while the database is there.
    for (DocumentWindowController* controller : documentWindowControllers())
        controller->setDatabase(nullptr, nullptr);
    // Goes first because it refers to the store and the undo manager, both of which are about to
    // be detached or closed.
    saver_.reset();
    if (syncManager_)
        syncManager_->invalidate();
    if (dataStore_) {
        dataStore_->setUndoManager(nullptr);
        closeDataStore();
    }
}

VLMEditingContext* Document::editingContext() const { return dataStore_ ? dataStore_->editingContext() : nullptr; }

// Takes ownership. The old manager is invalidated while it is still alive, then destroyed by the
// assignment.
void Document::setSyncManager(std::unique_ptr<SyncManager> manager)
{
    // Null replacing null ends here, so closing a document that never had a sync manager posts
    // nothing.
    if (manager.get() == syncManager_.get())
        return;
    const bool had = bool(syncManager_) || bool(manager);
    if (syncManager_)
        syncManager_->invalidate();
    syncManager_ = std::move(manager);
    // Posted after the swap, so observers that ask the document see the new manager, or none.
    if (had)
        platform::NotificationCenter::defaultCenter().postNotification(DocumentChangedSyncManagerNotification, this);
}

// ---- the default database ----

Document* Document::defaultDocumentIfOpen()
{
    // Merely asking must not bring a document controller into being.
    auto* documents = platform::DocumentController::sharedIfExists();
    if (!documents)
        return nullptr;
    // A closed document can still be in the list, so it is ruled out explicitly before its default
    // state is asked for.
    for (platform::Document* d : documents->documents())
        if (auto* document = qobject_cast<Document*>(d); document && !document->isClosed() && document->isDefaultDocument())
            return document;
    return nullptr;
}

// Answers from a cached flag and works it out when the URL has changed since. Because it goes
// through setDefaultDocument(), a mere question can post a notification and change windows. A
// document without a URL is never found to be the default one here.
bool Document::isDefaultDocument()
{
    if (!knowsWhetherIsDefaultDocument_)
        setDefaultDocument(!fileURL().isEmpty() && DefaultDatabase::isDefaultDocumentURL(fileURL()));
    return isDefaultDocument_;
}

void Document::setDefaultDocument(bool isDefault)
{
    // Set ahead of the early return, so that an unchanged answer also counts as known.
    knowsWhetherIsDefaultDocument_ = true;
    if (isDefault == isDefaultDocument_)
        return;
    isDefaultDocument_ = isDefault;
    platform::NotificationCenter::defaultCenter().postNotification(DefaultDocumentChangedNotification, nullptr);
    // Windows not yet loaded are passed over, so that this does not force them to load. Windows
    // made by restoreLaunchState() get the flag there.
    for (platform::WindowController* wc : windowControllers())
        if (wc->isWindowLoaded())
            wc->window()->setRestorable(isDefault);
}

bool Document::isArchiveDocument() const { return fileType() == VLMArchiveDocumentType; }

void Document::setFileURL(const QUrl& url)
{
    TADocument::setFileURL(url);
    // The old answer belonged to the old URL. It is worked out again on the next turn even if
    // nobody asks, so that the change notification still goes out; a question or an explicit
    // setDefaultDocument() before then makes that step do nothing.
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
    // The count is unsigned: one decrement too many would wrap from 0 to its largest value and
    // keep the cache off for the rest of the process.
    if (cacheSuppression > 0)
        --cacheSuppression;
}
unsigned Document::cacheSuppressionCount() { return cacheSuppression; }

// ---- reading ----

bool Document::readFromURL(const QUrl& url, const QString& type, Error* outError)
{
    // The type and the capabilities are both checked before the store is touched, so a refused
    // file leaves it unattached.
    if (!isDatabaseType(type))
        return platform::setError(outError, Error(platform::VellocErrorDomain, DocumentErrorUnknownFileType,
                                                  {{platform::LocalizedDescriptionKey, Tr::tr("Cannot open file.")},
                                                   {platform::LocalizedFailureReasonErrorKey, Tr::tr("Unknown file type \"%1\".").arg(type)},
                                                   {platform::FilePathErrorKey, url.toLocalFile()}}));
    // A newer version's features cannot be read (or kept) by this one.
    const QDir capabilities(VLMPackage::capabilitiesDirectory(url.toLocalFile()));
    QStringList unknown;
    // One file stands for one feature, and its name without the suffix is the capability:
    // "abc.capability" yields "abc". A missing directory lists nothing and so passes.
    for (const QString& file : capabilities.entryList({QStringLiteral("*.capability")}, QDir::Files))
        if (const QString name = file.chopped(int(QStringLiteral(".capability").size())); !DatabaseErrors::knownCapabilityNames().contains(name))
            unknown.append(name);
    // The unknown names are gathered first, so that the error carries the whole list and not just
    // the first.
    if (!unknown.isEmpty())
        return platform::setError(outError, Error(SyncLedgerErrorDomain, SyncLedgerMissingCapabilitiesError,
                                                  {{platform::LocalizedDescriptionKey, Tr::tr("The database uses features this version does not know.")},
                                                   {CapabilityErrorUnrecognizedCapabilitiesKey, unknown},
                                                   {platform::FilePathErrorKey, url.toLocalFile()}}));
    // Paired with finishedLongOperation() below, which runs whether or not the attach and the
    // updates succeed.
    startingLongOperation(Tr::tr("Opening Velloc document"), TAControlSize::Regular);
    const bool usingCache = cacheSuppression == 0;
    bool ok = dataStore_->attachToExistingFileAtAbsoluteURL(url.toLocalFile(), usingCache, nullptr, outError);
    // The updates need a connected store, so they are skipped after a failed attach and outError
    // keeps the attach's error.
    if (ok)
        ok = dataStore_->performPostConnectionUpdates(outError);
    finishedLongOperation();
    return ok;
}

void Document::dataStoreDidConnect(VLMXMLDataStore* store)
{
    // Only this document's own store counts; the other store callbacks that follow make the same
    // test.
    if (store != dataStore_.get())
        return;
    store->postDidOpenNotification();
    // Comes before the early return below, so the saver also watches the store of a newly created
    // database.
    saver_->observeStore();
    // A new database is being written to its first place: the document that
    // makes it is not the one the application opens.
    if (fileURL().isEmpty())
        return;
    // Counts the application shows about its own databases.
    if (isDefaultDocument() || isArchiveDocument())
        store->updateAllStatistics();
    if (!isDefaultDocument())
        return;
    // Remembers that the opening was announced. close() needs this separate flag because it clears
    // the default flag before it posts the matching closing notification.
    announcedAsDefault_ = true;
    platform::NotificationCenter::defaultCenter().postNotification(DefaultDocumentOpeningNotification, this);
    PerspectiveController::sharedPerspectiveController()->initializePerspectivesWithDataStore(store);
    setSyncManager(SyncManager::makeForDocument(this));
}

// What is still being typed in the windows is pushed first, so that the cleanup works on current
// contents.
void Document::dataStoreWillPerformCleanup(VLMXMLDataStore* store)
{
    if (store == dataStore_.get())
        pushPartialEditsForSaving();
}

void Document::dataStoreStartingLongOperation(VLMXMLDataStore* store, const QString& operationName, bool automaticallyEnds)
{
    if (store == dataStore_.get())
        startingLongOperation(operationName, automaticallyEnds);
}

void Document::dataStoreContinuingLongOperation(VLMXMLDataStore* store, const QString& operationName)
{
    if (store == dataStore_.get())
        continuingLongOperation(operationName);
}

void Document::dataStoreFinishedLongOperation(VLMXMLDataStore* store)
{
    if (store == dataStore_.get())
        finishedLongOperation();
}

// Drops only the last suffix: "My.Tasks.vldb" is shown as "My.Tasks".
QString Document::displayName() const { return QFileInfo(TADocument::displayName()).completeBaseName(); }

// A document that has no URL yet never counts as edited, whatever its context holds;
// canCloseDocument() relies on this answer when it decides whether to save.
bool Document::isDocumentEdited() const
{
    return !fileURL().isEmpty() && editingContext() && editingContext()->hasChanges();
}

void Document::makeWindowControllers() { addWindowController(new DocumentWindowController); }

QList<DocumentWindowController*> Document::documentWindowControllers() const
{
    return windowControllersOfClass<DocumentWindowController>();
}

// ---- window controllers ----

void Document::pushPartialEditsForSaving()
{
    for (DocumentWindowController* wc : documentWindowControllers())
        wc->pushPartialEdits();
}

// Passing null ends editing in every document window, as the preparation for closing does.
void Document::endEditingInAllWindowControllersExcept(platform::WindowController* except)
{
    for (DocumentWindowController* wc : documentWindowControllers())
        if (wc != except)
            wc->endEditing();
}

// ---- launch state ----

LaunchState Document::launchState() const
{
    // Collected from the ordered list, so the captured state follows the window order and not the
    // order of creation.
    QList<platform::WindowController*> controllers;
    for (DocumentWindowController* controller : orderedWindowControllersOfClass<DocumentWindowController>())
        controllers.append(controller);
    return LaunchState::capture(controllers);
}

void Document::restoreLaunchState(const LaunchState& state)
{
    // Restoring is for a document without windows; otherwise the captured ones would appear beside
    // those already there.
    if (!documentWindowControllers().isEmpty())
        return;
    // Selection changes made while the windows come back are not the user's.
    quiescenceSensor_->setTemporarilyIgnoreQuiescenceBreaks();
    // The restore calls this function when it needs a window. The controller is added to the
    // document before its window is asked for.
    state.restore([this]() -> platform::WindowController* {
        auto* controller = new DocumentWindowController;
        addWindowController(controller);
        controller->window()->setRestorable(isDefaultDocument());
        return controller;
    });
}

// ---- saving elsewhere ----

bool Document::writeToURL(const QUrl& url, const QString& type, platform::SaveOperation operation, Error* outError)
{
    // There are two ways to write. The first save of an unconnected, unchanged store attaches it
    // to a new package, and it lives there from then on. Anything else, including a new document
    // that already has changes, writes the entire contents into a new wrapper.
    const QString path = url.toLocalFile();
    // A new, empty database becomes its package: the store attaches to it and saves there from now on.
    if (operation == platform::SaveOperation::Save && !dataStore_->isConnected() && !editingContext()->hasChanges()
        && type == VLMDocumentType) {
        if (!dataStore_->attachToNewFileAtAbsoluteURL(path, outError))
            return false;
        // A database made now is in this version's format: dropped actions,
        // planned dates and the rest work from the start (capabilities are
        // for databases older versions made, until they are migrated).
        const QSet<QString> known = VLMKnownCapabilityNames();
        return dataStore_->enableCapabilitiesNamed(QStringList(known.begin(), known.end()), outError);
    }
    // Only SaveTo sets the third argument. The current path goes along as the source, and is empty
    // for a document that was never saved.
    return dataStore_->writeEntireContentsToNewWrapperAtAbsoluteURL(path, type, operation == platform::SaveOperation::SaveTo,
                                                                    fileURL().toLocalFile(), outError);
}

bool Document::writeSafelyToURL(const QUrl& url, const QString& type, platform::SaveOperation operation, Error* outError)
{
    // With no URL there is nothing to save "as": this is the first save, and only the Save
    // operation can take the attaching branch in writeToURL().
    if (operation == platform::SaveOperation::SaveAs && fileURL().isEmpty())
        operation = platform::SaveOperation::Save;
    if (!fileURL().isEmpty() && platform::fileURLsAreEquivalent(url, fileURL())) {
        // The package is never rewritten whole: it is saved in place.
        TB_NOTREACHED("writing the document over its own package");
        return saver_->saveTransactionInPlace(outError);
    }
    const QString path = url.toLocalFile();
    // A dangling link also counts as something in the way. Other file types are not stopped here
    // and are left to the base class.
    if ((QFileInfo::exists(path) || QFileInfo(path).isSymLink()) && isDatabaseType(type))
        return platform::setError(outError, Error(platform::VellocErrorDomain, DocumentErrorCannotOverwrite,
                                                  {{platform::LocalizedDescriptionKey, Tr::tr("Cannot overwrite file.")},
                                                   {platform::LocalizedFailureReasonErrorKey,
                                                    Tr::tr("A file already exists at \"%1\", but archive documents can only be written to new locations.").arg(path)},
                                                   {platform::FilePathErrorKey, path}}));
    // Set before writing, so that isDefaultDataStore() already says yes when the store asks during
    // the write, while fileURL() may still be empty.
    if (DefaultDatabase::isDefaultDocumentURL(url))
        setDefaultDocument(true);
    // Taken before the write, because writeToURL() may connect the store itself. For a new empty
    // database this is false, the attach does the whole job, and the finishing step below is
    // skipped.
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
    // A database is a directory, so a plain file at this path is refused as well as a missing one.
    if (!QFileInfo(source).isDir())
        return platform::setError(outError, Error(platform::CocoaErrorDomain, platform::FileNoSuchFileError,
                                                  {{platform::LocalizedDescriptionKey, Tr::tr("The database to import does not exist.")},
                                                   {platform::FilePathErrorKey, source}}));
    // Read a copy: opening writes a cache, and the original may be read-only.
    QTemporaryDir scratch;
    // The copy keeps the package's own name inside the scratch directory.
    const QString copy = scratch.filePath(QFileInfo(source).fileName());
    if (!scratch.isValid() || !copyDirectory(source, copy))
        return platform::setError(outError, Error::make(platform::CocoaErrorDomain, platform::FileReadUnknownError,
                                                        Tr::tr("The database to import could not be read.")));
    // Declared after the scratch directory and therefore destroyed before it, so the store is gone
    // when its files are removed.
    VLMXMLDataStore imported;
    if (!imported.attachToExistingFileAtAbsoluteURL(copy, false, nullptr, outError))
        return false;
    VLMEditingContext* from = imported.editingContext();
    VLMEditingContext* to = editingContext();
    // Every object gets a fresh identifier; references follow the new objects.
    QHash<const TDOObject*, TDOObject*> made;
    // Objects of other entities are not carried over, and references to them are dropped in the
    // second pass.
    const QStringList entities{VLMFolderEntityName, VLMContextEntityName, VLMTaskEntityName, VLMProjectInfoEntityName,
                               VLMTaskToTagEntityName};
    // The first pass only creates the objects. Values wait until every counterpart exists, because
    // a reference may point to an object that comes later in the list, or two objects may refer to
    // each other.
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
            // Copying the identifier would undo the fresh one given at insertion. An attribute
            // without a stored value is left as insertion set it.
            if (attribute.name == VLMDatedObjectPersistentIdentifier || !object->hasStoredValue(attribute.index))
                continue;
            QVariant value = object->storedValue(attribute.index);
            if (attribute.type == TDOAttributeType::Reference) {
                // Looks up the new counterpart: if task A refers to P, and P was recreated as P2,
                // the new A refers to P2. A reference that is empty or leads outside the copied
                // entities finds nothing and is skipped.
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
    // True only while this function runs, and reset on the exception path too, so that a throwing
    // editor cannot leave the document marked as preparing.
    inPreparationForClosing_ = true;
    try {
        // Editors are committed before the undo groups are closed, so that the changes they make
        // still fall into an open group.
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
    // Must come first: edits still held by a field would otherwise be missing from the
    // isDocumentEdited() tests below.
    finishEditingInPreparationForClosing();
    // A failed save left changes: try once more before anyone is asked.
    if (isDocumentEdited())
        saveTransactionIfNeeded();
    // This holds only when a window is being closed, not the document as a whole, since
    // shouldCloseWindowController() sets the field just for the length of its call. With changes
    // still unsaved, the base class takes over and deals with the person.
    if (windowControllerBeingClosed_ && !isDocumentEdited() && isDefaultDocument()) {
        // Closing the last window of the default database only hides it.
        platform::WindowController* closing = windowControllerBeingClosed_;
        platform::Window* window = closing->isWindowLoaded() ? closing->window() : nullptr;
        if (window && window->isFullScreen()) {
            // A hidden full-screen window would come back full screen: a fresh
            // window with the ordinary frame takes its place.
            auto* fresh = new DocumentWindowController;
            // The replacement is added before the old controller is removed, so the document is
            // not left without one in between.
            addWindowController(fresh);
            // The normal geometry is the frame the window has outside full screen.
            fresh->window()->setFrame(window->normalGeometry(), false);
            removeWindowController(closing);
            // The old window is in the middle of its own close request, so it is put away on the
            // next turn; the guard covers its being deleted earlier.
            QPointer<platform::WindowController> old(closing);
            platform::RunLoop::performOnNextTurn([old] {
                if (old) {
                    old->close();
                    old->deleteLater();
                }
            });
        } else {
            // Hiding the last window is used as the moment for tidying, since the database itself
            // stays open.
            VLMCleanUpInbox(dataStore_.get());
            dataStore_->performCleanupWithOptions(VLMDataStoreCleanupAutomatic);
            if (window)
                window->orderOut();
        }
        // The answer is no: the document stays open, and the window has already been hidden or
        // replaced. The callback is made once on this path, and handed on to the base class on the
        // other.
        callback(this, false);
        return;
    }
    TADocument::canCloseDocument(std::move(callback));
}

void Document::shouldCloseWindowController(platform::WindowController* controller,
                                           std::function<void(platform::Document*, bool)> callback)
{
    // Once close() is under way the windows go without further questions.
    if (closing_) {
        callback(this, true);
        return;
    }
    // Tells canCloseDocument() that the request came from a window. The field is cleared as soon
    // as the base call returns, so only a call made within it sees the controller.
    windowControllerBeingClosed_ = controller;
    TADocument::shouldCloseWindowController(controller, std::move(callback));
    windowControllerBeingClosed_ = nullptr;
}

void Document::close()
{
    // Closing windows can lead back here; the flag is never reset, so the teardown runs once.
    if (closing_)
        return;
    closing_ = true;
    QPointer<Document> self(this);
    // Reads the field and not isDefaultDocument(), which might work out a fresh answer and
    // announce it in the middle of closing.
    if (isDefaultDocument_) {
        setDefaultDocument(false);
    }
    // Undoes what dataStoreDidConnect() started, while the store is still connected, so that
    // observers and perspectives can still read from it.
    if (announcedAsDefault_) {
        announcedAsDefault_ = false;
        platform::NotificationCenter::defaultCenter().postNotification(DefaultDocumentClosingNotification, this);
        PerspectiveController::sharedPerspectiveController()->willCloseDefaultDataStore(dataStore_.get());
        if (auto* app = platform::Application::sharedIfExists())
            app->setBadgeLabel({});
    }
    // Syncing ends before the undo manager and the store go.
    setSyncManager(nullptr);
    if (UndoManager* undo = hasUndoManager() ? undoManager() : nullptr) {
        // Recorded actions refer to objects of the store that is about to close; disabling
        // registration keeps the remaining steps from adding new ones.
        undo->removeAllActions();
        undo->disableUndoRegistration();
    }
    // The saver stops watching and the store lets go before the document releases the undo
    // manager, so neither is left with a released object.
    saver_->stopObservingUndoManager();
    dataStore_->setUndoManager(nullptr);
    releaseUndoManager();
    saver_->stop();
    // The windows let go of what they show of the database (their sidebars'
    // and panes' trees and fetches) while it is still there.
    for (DocumentWindowController* controller : documentWindowControllers())
        controller->setDatabase(nullptr, nullptr);
    closeDataStore();
    TADocument::close();
}

// Shared by close() and the destructor; the test on the connection lets both call it. The
// notification goes out first, while observers can still reach the contents.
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
    // Errors that can be repaired are replaced by a version that offers the remedies; the rest
    // take the base class's way.
    if (std::optional<Error> repairable = DatabaseErrors::withRecoveryOptions(*this, error))
        return *repairable;
    return TADocument::willPresentError(error);
}

bool Document::presentError(const Error& error)
{
    // A cancellation is the person's own choice and is kept out of the log.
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

// ---- rebuilding ----

void Document::rebuildAndReopen(QObject*)
{
    auto* alert = new platform::Alert;
    alert->setMessageText(Tr::tr("Rebuilding your Velloc database will analyze and consolidate all of your entries to make sure they are consistent."));
    alert->setInformativeText(Tr::tr("This is essentially equivalent to backing up and then restoring your database.  "
                                     "If you are having problems with your database, this process may help."));
    alert->addButtonWithTitle(Tr::tr("Rebuild"));
    alert->addButtonWithTitle(Tr::tr("Cancel"));
    // A sheet needs a window to hang on, so a document without one gets one first.
    if (documentWindowControllers().isEmpty())
        addWindowController(new DocumentWindowController);
    // The document may be gone by the time the person answers. The alert is captured as a plain
    // pointer, since only its own completion deletes it.
    QPointer<Document> self(this);
    alert->beginSheetModalForWindow(windowForSheet(), [self, alert](int response) {
        alert->deleteLater();
        // The first button is Rebuild, so any other response leaves the database alone.
        if (!self || response != platform::AlertFirstButtonReturn)
            return;
        if (!platform::DocumentController::sharedIfExists())
            return;
        reopenRebuildingCache(self, presentFailedReopen);
    });
}

void Document::presentFailedReopen(Document* reopened, const Error& error)
{
    // An opening that was merely deferred is not reported as a failure, and nothing is shown when
    // the document did reopen.
    if (!reopened && !error.hasUnderlyingErrorDomain(platform::VellocErrorDomain, DocumentErrorDeferredOpening))
        platform::Application::shared()->presentError(error);
}

// Reads all it needs from the document, closes it and opens its URL again. A null document is
// ignored, and then completion is not called either.
void Document::reopenRebuildingCache(Document* document, std::function<void(Document*, const Error&)> completion)
{
    if (!document)
        return;
    const QUrl url = document->fileURL();
    // Must be asked before close(), which clears the default flag; the window state below is taken
    // first for the same reason.
    const bool wasDefault = document->isDefaultDocument();
    // The person's windows come back as they were, not as one fresh window.
    const bool hadWindows = !document->documentWindowControllers().isEmpty();
    const LaunchState windows = document->launchState();
    // Only marks the cache. The mark has to be in place before close() shuts the store, or the
    // reopened document would find the old cache.
    document->deleteDataStoreCacheOnClose();
    document->close();
    // The user asked for this: an earlier failure of the package may be shown again.
    DatabaseErrors::forgetShownOpeningError(url);
    // The captures are copies, because the callback may run after this function has returned and
    // the old document is gone.
    platform::DocumentController::shared().openDocumentWithContentsOfURL(
        url, false, [completion, wasDefault, hadWindows, windows](platform::Document* d, bool, const Error& e) {
            auto* reopened = qobject_cast<Document*>(d);
            if (reopened) {
                if (wasDefault)
                    reopened->setDefaultDocument(true);
                if (hadWindows && reopened->documentWindowControllers().isEmpty()) {
                    // Restoring shows the windows itself (and which tab each group shows).
                    reopened->restoreLaunchState(windows);
                    // If the captured state brings back no window, an ordinary one is made, so
                    // that a document that had windows does not reopen without any.
                    if (reopened->documentWindowControllers().isEmpty()) {
                        reopened->makeWindowControllers();
                        reopened->showWindows();
                    }
                }
            }
            // Called on success and failure alike; on failure the document passed is null.
            if (completion)
                completion(reopened, e);
        });
}

// ---- the store's questions ----

bool Document::isDefaultDataStore(const VLMXMLDataStore*) { return isDefaultDocument(); }

bool Document::isArchiveDataStore(const VLMXMLDataStore*) { return isArchiveDocument(); }

// Empty when the document has no URL or the URL is not a local file.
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
        // A package is a directory, so anything else is passed over. The mask drops the file type
        // and keeps the mode bits: 040700 becomes 0700.
        if (!candidate.isEmpty() && ::stat(QFile::encodeName(candidate).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return QVariantMap{{VLMFilePosixPermissionsAttributeKey, uint(st.st_mode & 07777)}};
    }
    // An empty map and not an empty optional: the question is answered, with no attributes to
    // apply.
    return QVariantMap();
}

bool Document::dataStoreShouldPromptToEnableCapabilitiesNamed(VLMXMLDataStore*, const QSet<XMLCapabilityName>&, Error* outError)
{
    // Picks the first visible document window; hidden ones, such as those canCloseDocument()
    // ordered out, cannot carry the question.
    DocumentWindowController* front = nullptr;
    for (DocumentWindowController* wc : documentWindowControllers())
        if (wc->window() && wc->window()->isVisible()) {
            front = wc;
            break;
        }
    // A window that already shows a sheet is not given a second one, so this is refused with the
    // same error as having no window.
    if (!front || front->window()->hasAttachedSheet())
        return platform::setError(outError, Error::make(platform::VellocErrorDomain, DocumentErrorNoWindowForCapabilityPrompt,
                                                        Tr::tr("There is no document window to ask in.")));
    const TAController* controller = TAController::sharedController();
    // Compares by order: RequestedTerminate and every status numbered after it count as quitting.
    // A new status must therefore be placed on the right side of it.
    if (controller && int(controller->status()) >= int(VLControllerStatus::RequestedTerminate))
        return platform::setError(outError, Error::make(platform::VellocErrorDomain, DocumentErrorCapabilityPromptTooLate,
                                                        Tr::tr("Velloc is quitting.")));
    return true;
}

namespace {
// A function-local static is created at first use, so the prompt can be set or read without
// depending on the order in which files initialise their globals.
Document::CapabilityMigrationPrompt& capabilityMigrationPrompt()
{
    static Document::CapabilityMigrationPrompt prompt;
    return prompt;
}

// The application's lock alert, as the model's lock file asks for it.
class LockUnavailableAlertHandler final : public VLMLockUnavailableHandler {
public:
    // Forwards to the application's static functions and holds no state, so one instance can serve
    // every lock file.
    bool handleLockUnavailableError(const Error& error) override { return Application::handleLockUnavailableError(error); }
    QString localizedCannotCreateLockErrorReason() const override { return Application::localizedCannotCreateLockErrorReason(); }
};
} // namespace

// Shared by all documents. Setting an empty function goes back to merely logging the names.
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

// The handler is one static object that lives as long as the process; callers must not delete it.
VLMLockUnavailableHandler* Document::lockUnavailableAlertHandler()
{
    static LockUnavailableAlertHandler handler;
    return &handler;
}

} // namespace velloc
