/*
 * Keeps a document's file identity, change count and window controllers in step while it is
 * edited, saved and closed. Saving runs from saveToURL through writeSafelyToURL to writeToURL,
 * which a subclass supplies, and a successful save clears the change count behind the windows'
 * modified mark. Closing is first negotiated through callbacks and then carried out by close(),
 * which detaches the controllers before closing their windows. Controllers are held by guarded
 * pointers, and windowControllers() copies out the live ones.
 */
#include "PlatformUI/Document.h"

#include "Platform/UndoManager.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/DocumentController.h"
#include "PlatformUI/UITr.h"
#include "PlatformUI/WindowController.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace platform {

Document::Document(QObject* parent) : QObject(parent) {}

Document::~Document()
{
    // The list is emptied before the loop, so calls back into this document find no controllers.
    // Controllers parented here are deleted now, while the members still exist, rather than later
    // by QObject's own child cleanup; others only lose their document.
    for (const QPointer<WindowController>& wc : std::exchange(windowControllers_, {}))
        if (wc) {
            wc->setDocument(nullptr);
            if (wc->parent() == this)
                delete wc.data();
        }
    if (auto* controller = DocumentController::sharedIfExists())
        controller->forgetDocument(this);
}

// An explicitly set name wins over the URL. Without one, a local /tmp/a.txt gives "a.txt".
QString Document::displayName() const
{
    if (!displayName_.isEmpty())
        return displayName_;
    if (fileURL_.isLocalFile())
        return QFileInfo(fileURL_.toLocalFile()).fileName();
    if (!fileURL_.isEmpty())
        return fileURL_.fileName();
    return UITr::tr("Untitled");
}

UndoManager* Document::undoManager()
{
    // Once closed_ is set no new undo manager is made, so callers must accept null here, as they
    // must after setHasUndoManager(false).
    if (!undoManager_ && hasUndoManager_ && !closed_)
        undoManager_ = std::make_unique<UndoManager>();
    return undoManager_.get();
}

void Document::setHasUndoManager(bool has)
{
    hasUndoManager_ = has;
    if (!has)
        undoManager_.reset();
}

void Document::releaseUndoManager()
{
    undoManager_.reset();
    hasUndoManager_ = false;
}

// Returns a copy without the controllers that have died, so callers can add or remove controllers
// while looping over the result.
QList<WindowController*> Document::windowControllers() const
{
    QList<WindowController*> result;
    for (const QPointer<WindowController>& wc : windowControllers_)
        if (wc)
            result.append(wc);
    return result;
}

void Document::addWindowController(WindowController* controller)
{
    if (!controller || windowControllers().contains(controller))
        return;
    // The old document lets go first: its removal clears the controller's document and may clear
    // its parent, which would undo the two settings below if it came later.
    if (Document* old = controller->document(); old && old != this)
        old->removeWindowController(controller);
    windowControllers_.append(controller);
    controller->setParent(this);
    controller->setDocument(this);
}

void Document::removeWindowController(WindowController* controller)
{
    if (!controller || !windowControllers().contains(controller))
        return;
    windowControllers_.removeAll(QPointer<WindowController>(controller));
    windowControllers_.removeAll(QPointer<WindowController>());
    // Without a parent the controller is no longer deleted with this document; from here the
    // caller must see to its lifetime.
    if (controller->parent() == this)
        controller->setParent(nullptr);
    controller->setDocument(nullptr);
}

void Document::forgetWindowController(WindowController* controller)
{
    windowControllers_.removeAll(QPointer<WindowController>(controller));
    windowControllers_.removeAll(QPointer<WindowController>());
}

void Document::showWindows()
{
    for (WindowController* wc : windowControllers())
        wc->showWindow(this);
}

Window* Document::windowForSheet() const
{
    // Controllers whose window is not loaded are passed over, so the result is null when no window
    // is loaded yet.
    for (WindowController* wc : windowControllers())
        if (wc->isWindowLoaded())
            return wc->window();
    return nullptr;
}

bool Document::readFromURL(const QUrl& url, const QString& type, Error* outError)
{
    return setError(outError, Error::make(CocoaErrorDomain, FileReadUnknownError,
                                          UITr::tr("The document “%1” could not be opened.")
                                              .arg(QFileInfo(url.toLocalFile()).fileName()),
                                          UITr::tr("Documents of type “%1” cannot be read.").arg(type)));
}

bool Document::writeToURL(const QUrl& url, const QString& type, SaveOperation, Error* outError)
{
    return setError(outError, Error::make(CocoaErrorDomain, FileWriteUnknownError,
                                          UITr::tr("The document “%1” could not be saved.")
                                              .arg(QFileInfo(url.toLocalFile()).fileName()),
                                          UITr::tr("Documents of type “%1” cannot be written.").arg(type)));
}

bool Document::writeSafelyToURL(const QUrl& url, const QString& type, SaveOperation operation, Error* outError)
{
    const QString target = url.toLocalFile();
    auto writeError = [&](const QString& reason) {
        return setError(outError, Error(CocoaErrorDomain, FileWriteUnknownError,
                                        {{LocalizedDescriptionKey, UITr::tr("The document “%1” could not be saved.")
                                                                       .arg(QFileInfo(target).fileName())},
                                         {LocalizedFailureReasonErrorKey, reason},
                                         {FilePathErrorKey, target}}));
    };
    if (!url.isLocalFile())
        return writeError(UITr::tr("Only local files can be written."));
    const QFileInfo info(target);
    // With no existing file there is nothing to preserve, so the target is written directly.
    if (!info.exists())
        return writeToURL(url, type, operation, outError);

    // Write beside the old file, then swap: the old version survives a failure.
    QTemporaryDir scratch(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral("-XXXXXX"));
    if (!scratch.isValid())
        return writeError(UITr::tr("A temporary location beside the file could not be made."));
    // The scratch directory sits in the target's own folder, so the swap is made of renames there.
    // For /docs/a.txt the new file is written as a.txt inside /docs/.a.txt-XXXXXX, with the X's
    // replaced by random characters.
    const QString fresh = scratch.filePath(info.fileName());
    if (!writeToURL(QUrl::fromLocalFile(fresh), type, operation, outError))
        return false;
    const QString old = scratch.filePath(QStringLiteral("previous-") + info.fileName());
    // QDir::rename does not overwrite an existing file, so the old one has to move aside before
    // the new one can take its name. It goes into the scratch directory, which is removed with its
    // contents on return.
    if (!QDir().rename(target, old))
        return writeError(UITr::tr("The existing file could not be moved aside."));
    if (!QDir().rename(fresh, target)) {
        // Puts the previous file back under its own name before the error is reported.
        QDir().rename(old, target);
        return writeError(UITr::tr("The new file could not be moved into place."));
    }
    return true;
}

QVariantMap Document::fileAttributesToWriteToURL(const QUrl&, const QString&, SaveOperation, const QUrl&, Error*)
{
    return {};
}

bool Document::saveToURL(const QUrl& url, const QString& type, SaveOperation operation, Error* outError)
{
    if (!writeSafelyToURL(url, type, operation, outError))
        return false;
    // SaveTo and Autosave write a copy only: the URL, type, date and change count stay as they
    // were.
    if (operation == SaveOperation::Save || operation == SaveOperation::SaveAs) {
        if (fileURL_ != url)
            setFileURL(url);
        fileType_ = type;
        // Read after the write, so it is the date of the file just put in place.
        fileModificationDate_ = QFileInfo(url.toLocalFile()).lastModified();
        updateChangeCount(DocumentChangeType::Cleared);
    }
    return true;
}

void Document::updateChangeCount(DocumentChangeType change)
{
    switch (change) {
    case DocumentChangeType::Done:
    case DocumentChangeType::Redone:
        ++changeCount_;
        break;
    case DocumentChangeType::Undone:
        // The count may go below zero. Undoing one step right after a save takes it from 0 to -1,
        // which still counts as edited, and redoing that step brings it back to 0, which is clean.
        --changeCount_;
        break;
    case DocumentChangeType::Cleared:
    case DocumentChangeType::ReadOtherContents:
    case DocumentChangeType::Autosaved:
        changeCount_ = 0;
        break;
    }
    for (WindowController* wc : windowControllers())
        if (wc->isWindowLoaded())
            wc->window()->setWindowModified(changeCount_ != 0);
}

void Document::canCloseDocument(std::function<void(Document*, bool)> callback)
{
    // An unedited document answers before this call returns; otherwise the answer comes once the
    // alert is dismissed. Callers must cope with both orders.
    if (!isDocumentEdited()) {
        callback(this, true);
        return;
    }
    auto* alert = new Alert;
    alert->setMessageText(UITr::tr("Do you want to save the changes made to the document “%1”?").arg(displayName()));
    alert->setInformativeText(UITr::tr("Your changes will be lost if you don’t save them."));
    // The order of the buttons fixes the response codes tested below: Save is the first, Cancel
    // the second and Don’t Save the third.
    alert->addButtonWithTitle(UITr::tr("Save"));
    alert->addButtonWithTitle(UITr::tr("Cancel"));
    alert->addButtonWithTitle(UITr::tr("Don’t Save"));
    QPointer<Document> self(this);
    alert->beginSheetModalForWindow(windowForSheet(), [self, callback, alert](int response) {
        alert->deleteLater();
        // If the document was destroyed while the alert was up, the callback is never called.
        if (!self)
            return;
        if (response == AlertFirstButtonReturn) {
            if (self->fileURL().isEmpty()) {
                // No place to save it yet: keep it open rather than lose it.
                Application::beep();
                callback(self, false);
                return;
            }
            Error error;
            const bool saved = self->saveToURL(self->fileURL(), self->fileType(), SaveOperation::Save, &error);
            if (!saved)
                self->presentError(error);
            // A failed save answers false, so the document stays open with its changes.
            callback(self, saved);
        } else {
            callback(self, response == AlertThirdButtonReturn);
        }
    });
}

void Document::shouldCloseWindowController(WindowController* controller, std::function<void(Document*, bool)> callback)
{
    const QList<WindowController*> controllers = windowControllers();
    // Closing the window needs the document's consent only if it closes the document or is the
    // last one. With two controllers and shouldCloseDocument() false, the answer is true at once,
    // even with unsaved changes.
    if (controller && (controller->shouldCloseDocument() || (controllers.size() == 1 && controllers.first() == controller))) {
        canCloseDocument(std::move(callback));
        return;
    }
    callback(this, true);
}

void Document::close()
{
    if (closed_)
        return;
    // Set before any window closes, so a nested call to close() returns at once.
    closed_ = true;
    QPointer<Document> self(this);
    for (WindowController* wc : windowControllers()) {
        wc->setShouldCloseDocument(false);
        // Detached before its window closes, so the controller no longer points to this document
        // by then. As this also removes it as a child, it needs its own deleteLater() below.
        removeWindowController(wc);
        wc->close();
        wc->deleteLater();
    }
    if (!self)
        return;
    // Only a document still listed by the controller schedules its own deletion; for others,
    // deletion is left to whoever holds them.
    if (auto* controller = DocumentController::sharedIfExists())
        if (controller->documents().contains(this)) {
            controller->removeDocument(this);
            deleteLater();
        }
}

void Document::restoreDocumentWindow(const QString&, const RestorationCoder&, std::function<void(Window*, const Error&)> completion)
{
    if (windowControllers().isEmpty())
        makeWindowControllers();
    // Calls the completion exactly once, before returning. With two controllers and the first
    // window already visible, the second one's window is handed over; when all are visible the
    // result is null with a cancelled error.
    for (WindowController* wc : windowControllers())
        if (!wc->isWindowLoaded() || !wc->window()->isVisible()) {
            completion(wc->window(), {});
            return;
        }
    completion(nullptr, Error::userCancelled());
}

bool Document::presentError(const Error& error)
{
    // willPresentError() comes first, so a subclass can replace the error before the application
    // and its delegate see it.
    return Application::shared()->presentError(willPresentError(error));
}

void Document::presentError(const Error& error, QWidget* window, std::function<void(bool)> completion)
{
    Application::shared()->presentError(willPresentError(error), window, std::move(completion));
}

} // namespace platform
