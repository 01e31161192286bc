#pragma once
// Documents: a file URL and type, a display name, an undo manager, the window
// controllers that show it, the edited state, reading and safe writing, and
// the close negotiation (can the document close, may one of its windows
// close). Open documents belong to the DocumentController.

#include "Platform/Error.h"
#include "PlatformUI/Responder.h"
#include "PlatformUI/RestorationCoder.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

namespace platform {

class UndoManager;
class Window;
class WindowController;

enum class DocumentChangeType { Done = 0, Undone = 1, Cleared = 2, ReadOtherContents = 3, Autosaved = 4, Redone = 5 };
enum class SaveOperation { Save = 0, SaveAs = 1, SaveTo = 2, Autosave = 3 };

class Document : public QObject, public Responder {
    Q_OBJECT
public:
    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    QUrl fileURL() const { return fileURL_; }
    virtual void setFileURL(const QUrl& url) { fileURL_ = url; }
    QString fileType() const { return fileType_; }
    void setFileType(const QString& type) { fileType_ = type; }
    QDateTime fileModificationDate() const { return fileModificationDate_; }
    void setFileModificationDate(const QDateTime& date) { fileModificationDate_ = date; }
    // The file's name, or "Untitled" before it has one.
    virtual QString displayName() const;
    void setDisplayName(const QString& name) { displayName_ = name; }

    // Made on first use and owned by the document, unless turned off.
    UndoManager* undoManager();
    bool hasUndoManager() const { return hasUndoManager_; }
    void setHasUndoManager(bool has);
    // Drops the undo manager (a closing document).
    void releaseUndoManager();

    // Window controllers. The document owns those it holds.
    QList<WindowController*> windowControllers() const;
    void addWindowController(WindowController* controller);
    // Gives the controller back to the caller (it keeps its window).
    void removeWindowController(WindowController* controller);
    virtual void makeWindowControllers() {}
    void showWindows();
    // The window sheets about this document attach to: the first controller's.
    virtual Window* windowForSheet() const;

    // Reading and writing; subclasses implement the formats.
    virtual bool readFromURL(const QUrl& url, const QString& type, Error* outError);
    virtual bool writeToURL(const QUrl& url, const QString& type, SaveOperation operation, Error* outError);
    // Writes beside the target and then replaces it, so a failure leaves the old file.
    virtual bool writeSafelyToURL(const QUrl& url, const QString& type, SaveOperation operation, Error* outError);
    virtual QVariantMap fileAttributesToWriteToURL(const QUrl& url, const QString& type, SaveOperation operation,
                                                   const QUrl& originalContentsURL, Error* outError);
    // Save and save-as adopt the URL and type and mark the document clean.
    bool saveToURL(const QUrl& url, const QString& type, SaveOperation operation, Error* outError);
    void performSynchronousFileAccess(const std::function<void()>& block) { block(); }

    virtual bool isDocumentEdited() const { return changeCount_ != 0; }
    virtual void updateChangeCount(DocumentChangeType change);

    // Closing. canCloseDocument answers through the callback (after asking the
    // user to save an edited document); shouldCloseWindowController asks it
    // when the window is the document's last or closes the document.
    virtual void canCloseDocument(std::function<void(Document*, bool shouldClose)> callback);
    virtual void shouldCloseWindowController(WindowController* controller,
                                             std::function<void(Document*, bool shouldClose)> callback);
    // Closes every window, leaves the document controller and is deleted later.
    virtual void close();
    bool isClosed() const { return closed_; }

    // A window saved at the last quit comes back: the default makes the window
    // controllers when there are none and gives the first window not yet shown.
    virtual void restoreDocumentWindow(const QString& identifier, const RestorationCoder& state,
                                       std::function<void(Window*, const Error&)> completion);

    // Errors go through willPresentError, then to the application.
    virtual Error willPresentError(const Error& error) { return error; }
    virtual bool presentError(const Error& error);
    virtual void presentError(const Error& error, QWidget* window, std::function<void(bool didRecover)> completion);

    QString responderName() const override { return QStringLiteral("Document"); }

private:
    friend class WindowController;
    void forgetWindowController(WindowController* controller);

    QUrl fileURL_;
    QString fileType_;
    QString displayName_;
    QDateTime fileModificationDate_;
    std::unique_ptr<UndoManager> undoManager_;
    bool hasUndoManager_ = true;
    QList<QPointer<WindowController>> windowControllers_;
    int changeCount_ = 0;
    bool closed_ = false;
};

} // namespace platform
