/*
 * Keeps the registry of document types and the list of open documents, and turns URLs or the
 * new-document action into Document objects. Opening runs from a type lookup through the type's
 * make function and the document's own read to addDocument, after which windows are made if
 * display was asked. Types have to be registered before a document can be opened or created here,
 * since the make functions come from that registry.
 */
#include "PlatformUI/DocumentController.h"

#include "PlatformUI/Application.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/UITr.h"
#include "PlatformUI/Window.h"
#include "PlatformUI/WindowController.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <sys/stat.h>

namespace platform {

namespace {

// A controller's constructor sets this when it is null, and the same controller's destructor
// clears it; the pointer itself owns nothing.
DocumentController* sharedController = nullptr;

// stat follows symbolic links, so a link and its target yield the same pair. On failure the
// outputs are left untouched.
bool fileIdentity(const QString& path, dev_t* dev, ino_t* ino)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *dev = st.st_dev;
    *ino = st.st_ino;
    return true;
}

} // namespace

// When only one of the paths can be statted the answer is no. When neither can, the paths are
// compared as text, so /a/b/ and /a/b match.
bool fileURLsAreEquivalent(const QUrl& a, const QUrl& b)
{
    if (!a.isLocalFile() || !b.isLocalFile())
        return false;
    dev_t da = 0, db = 0;
    ino_t ia = 0, ib = 0;
    const bool ea = fileIdentity(a.toLocalFile(), &da, &ia);
    const bool eb = fileIdentity(b.toLocalFile(), &db, &ib);
    if (ea != eb)
        return false;
    if (ea)
        return da == db && ia == ib;
    auto trimmed = [](QString p) {
        if (p.size() > 1 && p.endsWith(QLatin1Char('/')))
            p.chop(1);
        return p;
    };
    return trimmed(a.toLocalFile()) == trimmed(b.toLocalFile());
}

DocumentController& DocumentController::shared()
{
    // The constructor stores the new object in sharedController itself, so the result of new needs
    // no assignment; the application becomes its parent.
    if (!sharedController)
        new DocumentController(Application::shared());
    return *sharedController;
}

DocumentController* DocumentController::sharedIfExists() { return sharedController; }

DocumentController::DocumentController(QObject* parent) : QObject(parent)
{
    if (!sharedController)
        sharedController = this;
    addActionHandler(QStringLiteral("newDocument:"), [this](QObject*) {
        Error error;
        if (!openUntitledDocumentAndDisplay(true, &error))
            Application::shared()->presentError(error);
    });
}

DocumentController::~DocumentController()
{
    // The list is emptied first so that a forgetDocument call during the deletes cannot change the
    // list being walked. Deleting here, not in ~QObject, means the documents go while this
    // controller's members still exist. Documents since given another parent are left alone.
    const QList<Document*> open = std::exchange(documents_, {});
    for (Document* d : open)
        if (d->parent() == this)
            delete d;
    if (sharedController == this)
        sharedController = nullptr;
}

void DocumentController::registerDocumentType(const DocumentType& type)
{
    for (DocumentType& existing : types_)
        if (existing.name == type.name) {
            // Replacing in place keeps the type's position, so registering the first type again
            // leaves it the default.
            existing = type;
            return;
        }
    types_.append(type);
}

QStringList DocumentController::documentTypes() const
{
    QStringList names;
    for (const DocumentType& t : types_)
        names.append(t.name);
    return names;
}

QString DocumentController::defaultType() const { return types_.isEmpty() ? QString() : types_.first().name; }

// The pointer goes into types_, so a later registerDocumentType can invalidate it; use it at once
// and don't store it.
const DocumentType* DocumentController::documentType(const QString& name) const
{
    for (const DocumentType& t : types_)
        if (t.name == name)
            return &t;
    return nullptr;
}

QString DocumentController::displayNameForType(const QString& type) const
{
    const DocumentType* t = documentType(type);
    return t && !t->displayName.isEmpty() ? t->displayName : type;
}

QStringList DocumentController::fileExtensionsFromType(const QString& type) const
{
    const DocumentType* t = documentType(type);
    return t ? t->extensions : QStringList();
}

QString DocumentController::typeForContentsOfURL(const QUrl& url, Error* outError) const
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // Extensions of all types are tried before any MIME type, and the file need not exist for
    // them. suffix() is the part after the last dot, so archive.tar.gz is looked up as gz.
    for (const DocumentType& t : types_)
        for (const QString& ext : t.extensions)
            if (suffix.compare(ext, Qt::CaseInsensitive) == 0)
                return t.name;
    if (info.exists() && !info.isDir()) {
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
        // inherits() also accepts ancestors of the detected type, so a type listing text/plain
        // takes files of the MIME types derived from it when no extension matched. Among several
        // candidates the first registered wins.
        for (const DocumentType& t : types_)
            for (const QString& m : t.mimeTypes)
                if (mime.inherits(m))
                    return t.name;
    }
    setError(outError, Error(CocoaErrorDomain, FileReadUnknownError,
                             {{LocalizedDescriptionKey, UITr::tr("The file “%1” couldn’t be opened because its type is not known.")
                                                            .arg(info.fileName())},
                              {FilePathErrorKey, path}}));
    return {};
}

QList<Document*> DocumentController::documents() const { return documents_; }

void DocumentController::addDocument(Document* document)
{
    if (!document || documents_.contains(document))
        return;
    documents_.append(document);
    document->setParent(this);
}

void DocumentController::removeDocument(Document* document)
{
    // A pointer that isn't in the list is never dereferenced.
    if (!documents_.removeAll(document))
        return;
    if (document->parent() == this)
        document->setParent(nullptr);
}

// Unlike removeDocument, this only compares the pointer and leaves the parent alone, so it can be
// called for a document under destruction.
void DocumentController::forgetDocument(Document* document) { documents_.removeAll(document); }

Document* DocumentController::documentForURL(const QUrl& url) const
{
    // Documents without a URL are skipped. Plain URL equality comes first, which spares the stat
    // calls and also covers URLs that are not local files.
    for (Document* d : documents_)
        if (!d->fileURL().isEmpty() && (d->fileURL() == url || fileURLsAreEquivalent(d->fileURL(), url)))
            return d;
    return nullptr;
}

Document* DocumentController::documentForWindow(const Window* window) const
{
    if (!window)
        return nullptr;
    for (Document* d : documents_)
        for (WindowController* wc : d->windowControllers())
            if (wc->isWindowLoaded() && wc->window() == window)
                return d;
    return nullptr;
}

Document* DocumentController::currentDocument() const
{
    return documentForWindow(Application::shared()->mainWindow());
}

Document* DocumentController::makeDocumentWithContentsOfURL(const QUrl& url, const QString& type, Error* outError)
{
    const DocumentType* t = documentType(type);
    if (!t || !t->make) {
        setError(outError, Error::make(CocoaErrorDomain, FileReadUnknownError,
                                       UITr::tr("Documents of type “%1” cannot be opened.").arg(type)));
        return nullptr;
    }
    // unique_ptr deletes the document if reading fails; on success release() hands it to the
    // caller, not yet in the list.
    std::unique_ptr<Document> document(t->make());
    document->setFileURL(url);
    document->setFileType(type);
    if (!document->readFromURL(url, type, outError))
        return nullptr;
    document->setFileModificationDate(QFileInfo(url.toLocalFile()).lastModified());
    return document.release();
}

Document* DocumentController::makeUntitledDocumentOfType(const QString& type, Error* outError)
{
    const DocumentType* t = documentType(type);
    if (!t || !t->make) {
        setError(outError, Error::make(CocoaErrorDomain, FileWriteUnknownError,
                                       UITr::tr("Documents of type “%1” cannot be made.").arg(type)));
        return nullptr;
    }
    Document* document = t->make();
    document->setFileType(type);
    return document;
}

void DocumentController::openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion)
{
    openDocument(url, url, display, true, std::move(completion));
}

void DocumentController::reopenDocumentForURL(const QUrl& url, const QUrl& contentsURL, bool display, OpenCompletion completion)
{
    openDocument(url, contentsURL, display, false, std::move(completion));
}

// Opening and reopening (window restoration, possibly from an autosaved copy at
// `contentsURL`) differ only in the recent-documents list.
void DocumentController::openDocument(const QUrl& url, const QUrl& contentsURL, bool display, bool noteRecent,
                                      OpenCompletion completion)
{
    // A document already open isn't read again, and the recent list stays as it is. An empty url
    // skips the search.
    if (Document* open = url.isEmpty() ? nullptr : documentForURL(url)) {
        if (display)
            open->showWindows();
        if (completion)
            completion(open, true, {});
        return;
    }
    Error error;
    const QString type = typeForContentsOfURL(contentsURL, &error);
    Document* document = type.isEmpty() ? nullptr : makeDocumentWithContentsOfURL(contentsURL, type, &error);
    if (!document) {
        if (completion)
            completion(nullptr, false, error);
        return;
    }
    // The document was read with contentsURL as its file URL. Here it takes on url, so that
    // documentForURL finds it under the real file and not the autosaved copy.
    if (!url.isEmpty() && url != contentsURL)
        document->setFileURL(url);
    addDocument(document);
    if (noteRecent)
        noteNewRecentDocumentURL(url);
    // If the document is deleted while its windows are being made, the QPointer turns null,
    // showWindows is skipped and the completion receives null.
    QPointer<Document> guarded(document);
    // Windows come with display; without it (window restoration) the caller makes them.
    if (display) {
        document->makeWindowControllers();
        if (guarded)
            document->showWindows();
    }
    if (completion)
        completion(guarded, false, {});
}

Document* DocumentController::openUntitledDocumentAndDisplay(bool display, Error* outError)
{
    Document* document = makeUntitledDocumentOfType(defaultType(), outError);
    if (!document)
        return nullptr;
    addDocument(document);
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
    return document;
}

void DocumentController::noteNewRecentDocumentURL(const QUrl& url)
{
    const int maximum = maximumRecentDocumentCount();
    if (maximum <= 0)
        return;
    // Removing before prepending moves a known URL to the front: noting c in [a, b, c] gives [c,
    // a, b]. The loop then drops the oldest entries beyond the maximum.
    recentDocumentURLs_.removeAll(url);
    recentDocumentURLs_.prepend(url);
    while (recentDocumentURLs_.size() > maximum)
        recentDocumentURLs_.removeLast();
}

bool DocumentController::hasEditedDocuments() const
{
    for (Document* d : documents_)
        if (d->isDocumentEdited())
            return true;
    return false;
}

} // namespace platform
