#pragma once
// The document controller: the process's open documents, the document types
// it knows (by name and file extension), opening a URL (once: a URL already
// open gives its document), untitled documents, and the "newDocument:" action.

#include "Platform/Error.h"
#include "PlatformUI/Responder.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace platform {

class Document;
class Window;

struct DocumentType {
    QString name;              // the type identifier
    QString displayName;       // shown to people
    QStringList extensions;    // without dots; the first is preferred
    QStringList mimeTypes;     // further ways to recognise the type
    bool isPackage = false;    // a directory that counts as one file
    std::function<Document*()> make;
};

class DocumentController : public QObject, public Responder {
    Q_OBJECT
public:
    // The first controller made becomes the shared one; shared() makes a plain
    // one when the application made none.
    static DocumentController& shared();
    static DocumentController* sharedIfExists();
    DocumentController(QObject* parent = nullptr);
    ~DocumentController() override;

    // Types; the first registered is the default.
    void registerDocumentType(const DocumentType& type);
    QStringList documentTypes() const;
    QString defaultType() const;
    const DocumentType* documentType(const QString& name) const;
    virtual QString displayNameForType(const QString& type) const;
    QStringList fileExtensionsFromType(const QString& type) const;
    // By extension, then by the content's MIME type.
    virtual QString typeForContentsOfURL(const QUrl& url, Error* outError) const;

    QList<Document*> documents() const;
    // Takes ownership.
    void addDocument(Document* document);
    // Gives the document back to the caller.
    void removeDocument(Document* document);
    // The open document for the file, compared by file identity (device and inode).
    Document* documentForURL(const QUrl& url) const;
    Document* documentForWindow(const Window* window) const;
    // The main window's document.
    Document* currentDocument() const;

    virtual Document* makeDocumentWithContentsOfURL(const QUrl& url, const QString& type, Error* outError);
    virtual Document* makeUntitledDocumentOfType(const QString& type, Error* outError);

    using OpenCompletion = std::function<void(Document* document, bool alreadyOpen, const Error& error)>;
    // A document already open for the URL is shown again (when asked) and given
    // back; otherwise the file is read into a new document and added; with
    // display its windows are made and shown. The completion runs before this
    // returns.
    virtual void openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion);
    virtual void reopenDocumentForURL(const QUrl& url, const QUrl& contentsURL, bool display, OpenCompletion completion);
    virtual Document* openUntitledDocumentAndDisplay(bool display, Error* outError);

    virtual int maximumRecentDocumentCount() const { return 10; }
    QList<QUrl> recentDocumentURLs() const { return recentDocumentURLs_; }
    void noteNewRecentDocumentURL(const QUrl& url);
    void clearRecentDocuments() { recentDocumentURLs_.clear(); }

    bool hasEditedDocuments() const;

    QString responderName() const override { return QStringLiteral("DocumentController"); }

private:
    void openDocument(const QUrl& url, const QUrl& contentsURL, bool display, bool noteRecent, OpenCompletion completion);
    friend class Document;
    void forgetDocument(Document* document);

    QList<DocumentType> types_;
    QList<Document*> documents_;
    QList<QUrl> recentDocumentURLs_;
};

// Whether two file URLs name the same file (device and inode; paths when
// neither exists).
bool fileURLsAreEquivalent(const QUrl& a, const QUrl& b);

} // namespace platform
