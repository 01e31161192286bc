/*
 * Opens databases for the application and records which ones are being opened. Each opening or
 * reopening adds its URL to a list guarded by a mutex before the platform starts its work, and
 * takes it out again when the platform's completion arrives, ahead of the caller's own completion.
 * isOpeningDocumentAtURL asks that list by device and inode, not by path. When the platform makes
 * a document, the outcome also passes through DatabaseErrors.
 */
#include "App/DocumentController.h"

#include "App/Document.h"
#include "App/Tr.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QFileInfo>
#include <QPointer>
#include <sys/stat.h>

namespace velloc {

using platform::Error;

namespace {
// The identity of the file a URL names (device and inode), through links.
bool fileIdentity(const QUrl& url, std::pair<quint64, quint64>* out)
{
    // stat follows symbolic links, so a link and its target give the same pair. A URL that is not
    // a local file has an empty path and yields false, and on failure *out is left untouched.
    struct stat st;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return false;
    *out = {quint64(st.st_dev), quint64(st.st_ino)};
    return true;
}
} // namespace

DocumentController::DocumentController(QObject* parent)
    : platform::DocumentController(parent)
{
    auto make = [] { return new Document; };
    registerDocumentType({VLMDocumentType, Tr::tr("Velloc Database"), {VLMDocumentType}, {}, true, make});
    registerDocumentType({VLMBackupDocumentType, Tr::tr("Velloc Backup"), {VLMBackupDocumentType}, {}, true, make});
    registerDocumentType({VLMArchiveDocumentType, Tr::tr("Velloc Archive"), {VLMArchiveDocumentType}, {}, true, make});
    // This type has no maker: openDocumentWithContentsOfURL swaps a lock file for its database
    // before a document is made.
    registerDocumentType({DatabaseLockFileType, Tr::tr("Velloc Database Lock"), {QStringLiteral("vldb-lock")}, {}, false, {}});
}

DocumentController::~DocumentController() = default;

DocumentController* DocumentController::sharedDocumentController()
{
    return qobject_cast<DocumentController*>(platform::DocumentController::sharedIfExists());
}

QString DocumentController::defaultTypeFileExtension() const
{
    const QStringList extensions = fileExtensionsFromType(defaultType());
    return extensions.isEmpty() || extensions.first().isEmpty() ? QStringLiteral("vldb") : extensions.first();
}

void DocumentController::willOpenDocumentAtURL(const QUrl& url)
{
    QMutexLocker locker(&lock_);
    // Duplicates are kept on purpose of counting: with two openings of one URL under way, the
    // first to finish removes one entry and the URL still counts as opening.
    opening_.append(url);
}

void DocumentController::didOpenDocumentAtURL(const QUrl& url)
{
    QMutexLocker locker(&lock_);
    // The entry is matched by URL, not by file identity, so this must get the very URL that was
    // given to willOpenDocumentAtURL.
    opening_.removeOne(url);
}

bool DocumentController::isOpeningDocumentAtURL(const QUrl& url) const
{
    std::pair<quint64, quint64> wanted;
    // A file that does not exist has no identity and so is reported as not being opened.
    if (!fileIdentity(url, &wanted))
        return false;
    QMutexLocker locker(&lock_);
    for (const QUrl& candidate : opening_) {
        std::pair<quint64, quint64> identity;
        if (!fileIdentity(candidate, &identity)) {
            TB_NOTREACHED(QStringLiteral("cannot read the identity of %1").arg(candidate.toString()));
            continue;
        }
        if (identity == wanted)
            return true;
    }
    return false;
}

void DocumentController::openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion)
{
    Error error;
    const QString type = typeForContentsOfURL(url, &error);
    if (type.isEmpty()) {
        qWarning().noquote() << "Cannot determine file type for" << url.toString() << error.debugDescription();
        if (completion)
            completion(nullptr, false, error);
        return;
    }
    QUrl target = url;
    if (type == DatabaseLockFileType) {
        // The lock file stands beside its database: open the database.
        const QFileInfo info(url.toLocalFile());
        // completeBaseName drops only the last suffix: "My.Work.vldb-lock" leads to "My.Work.vldb"
        // in the same folder when the default extension is vldb.
        target = QUrl::fromLocalFile(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.')
                                     + defaultTypeFileExtension());
    }
    // Recorded before the observer runs, so a nested question about this file already answers yes.
    // From here on the target, not the URL first asked for, is what must be removed.
    willOpenDocumentAtURL(target);
    if (openingObserver_)
        openingObserver_(target);
    QPointer<DocumentController> self(this);
    platform::DocumentController::openDocumentWithContentsOfURL(target, display, [self, target, completion](platform::Document* d, bool already, const Error& e) {
        if (self)
            self->didOpenDocumentAtURL(target);
        if (completion)
            completion(d, already, e);
    });
}

void DocumentController::reopenDocumentForURL(const QUrl& url, const QUrl& contentsURL, bool display, OpenCompletion completion)
{
    // A reopen may come without a URL of its own; the contents' URL is then the one counted, and
    // the completion removes that same one.
    const QUrl counted = url.isEmpty() ? contentsURL : url;
    willOpenDocumentAtURL(counted);
    QPointer<DocumentController> self(this);
    platform::DocumentController::reopenDocumentForURL(url, contentsURL, display, [self, counted, completion](platform::Document* d, bool already, const Error& e) {
        if (self)
            self->didOpenDocumentAtURL(counted);
        if (completion)
            completion(d, already, e);
    });
}

platform::Document* DocumentController::makeDocumentWithContentsOfURL(const QUrl& url, const QString& type, Error* outError)
{
    Error error;
    platform::Document* document = platform::DocumentController::makeDocumentWithContentsOfURL(url, type, &error);
    if (document) {
        DatabaseErrors::forgetShownOpeningError(url);
        return document;
    }
    // The platform's error is kept in a local first, so the caller sees only the version
    // errorForFailedOpen makes of it.
    platform::setError(outError, DatabaseErrors::errorForFailedOpen(url, error));
    return nullptr;
}

void DocumentController::rebuildAndReopenDocument(Document* document, std::function<void(Document*, const Error&)> completion)
{
    Document::reopenRebuildingCache(document, std::move(completion));
}

} // namespace velloc
