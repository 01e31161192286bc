#pragma once
// The application's document controller: knows the database types, keeps
// track of which database packages are being opened (compared by file
// identity, so another path to the same package counts), routes a database's
// lock file to the database itself, and keeps no recent-documents list.

#include "PlatformUI/DocumentController.h"

#include <QMutex>
#include <QList>

namespace velloc {

class Document;

class DocumentController : public platform::DocumentController {
    Q_OBJECT
public:
    explicit DocumentController(QObject* parent = nullptr);
    ~DocumentController() override;
    // The shared controller when it is this class, else none.
    static DocumentController* sharedDocumentController();

    QString defaultTypeFileExtension() const;
    int maximumRecentDocumentCount() const override { return 0; }

    void willOpenDocumentAtURL(const QUrl& url);
    void didOpenDocumentAtURL(const QUrl& url);
    bool isOpeningDocumentAtURL(const QUrl& url) const;

    void openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion) override;
    void reopenDocumentForURL(const QUrl& url, const QUrl& contentsURL, bool display, OpenCompletion completion) override;
    // Reading failures go through the document's failed-open rules; a
    // successful open forgets the failure last shown for the URL.
    platform::Document* makeDocumentWithContentsOfURL(const QUrl& url, const QString& type, platform::Error* outError) override;

    // Closes the document without its cache and opens it again.
    void rebuildAndReopenDocument(Document* document, std::function<void(Document*, const platform::Error&)> completion);

    // Called from inside an opening (tests: what a nested request sees).
    using OpeningObserver = std::function<void(const QUrl&)>;
    void setOpeningObserver(OpeningObserver observer) { openingObserver_ = std::move(observer); }

private:
    mutable QMutex lock_;
    QList<QUrl> opening_; // counted: one entry per opening in progress
    OpeningObserver openingObserver_;
};

inline const QString DatabaseLockFileType = platform::ReverseDomainPrefix + QStringLiteral(".velloc.filetype.vldb-lock");

} // namespace velloc
