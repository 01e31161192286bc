// Object links in the application's URL scheme (see the header).
#include "VellocModel/Pasteboard/VLMObjectLinks.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <QUrlQuery>

namespace {

// Turns a database object into a velloc URL and reads such a URL back into a kind, an identifier
// and two optional query values. Building and parsing share the Kinds table and the identifier
// test, so a change to either must suit both directions. A project goes through linkedObject,
// which swaps it for its root action. Parsing looks nothing up in a database: it returns plain
// values, and entityName tells the caller which entity to search.
struct KindName {
    VLMObjectLink::Kind kind;
    const char* path;
};

// A kind without a row here would get an empty path word when built and be refused when parsed.
// The words are compared exactly, so "Task" is not "task".
constexpr KindName Kinds[] = {
    {VLMObjectLink::Kind::Task, "task"},
    {VLMObjectLink::Kind::Folder, "folder"},
    {VLMObjectLink::Kind::Tag, "tag"},
    {VLMObjectLink::Kind::Perspective, "perspective"},
};

// The object a link names, and its kind: a project by its root action.
const TDOObject* linkedObject(const TDOObject* object, VLMObjectLink::Kind* kind)
{
    if (!object || object->hasBeenDeletedOrInvalidated())
        return nullptr;
    if (const auto* info = dynamic_cast<const VLMProjectInfo*>(object)) {
        *kind = VLMObjectLink::Kind::Task;
        // The root action has not been checked for deletion at this point, so VLMObjectIsLinkable
        // tests the returned object again.
        return info->task();
    }
    if (dynamic_cast<const VLMTask*>(object))
        *kind = VLMObjectLink::Kind::Task;
    else if (dynamic_cast<const VLMFolder*>(object))
        *kind = VLMObjectLink::Kind::Folder;
    else if (dynamic_cast<const VLMContext*>(object))
        *kind = VLMObjectLink::Kind::Tag;
    else if (dynamic_cast<const VLMPerspective*>(object))
        *kind = VLMObjectLink::Kind::Perspective;
    else
        return nullptr;
    return object;
}

bool invalid(platform::Error* outError, const QString& why)
{
    return platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorObjectLinkInvalid,
                                                              VLMTr::tr("The link cannot be opened."))
                                            .withUserInfoValue(platform::LocalizedFailureReasonErrorKey, why));
}

// What an identifier in a link may be: one the database format carries, no
// path separator and nothing that would make the link ambiguous.
bool isLinkIdentifier(const QString& identifier)
{
    if (!VLMTransactionCoding::isCarriedIdentifier(identifier) || identifier.size() > 256)
        return false;
    // In the parser this runs on the decoded identifier: "a%2Fb" passes the split on slashes as
    // one part, and its slash shows up here.
    for (const QChar c : identifier)
        if (c == u'/' || c == u'\\' || c == u'?' || c == u'#' || c.isSpace())
            return false;
    // URL handling treats these two as steps in a path, so "/task/.." would lose its kind.
    return identifier != QLatin1String(".") && identifier != QLatin1String("..");
}

} // namespace

bool VLMObjectIsLinkable(const TDOObject* object)
{
    VLMObjectLink::Kind kind;
    const TDOObject* linked = linkedObject(object, &kind);
    return linked && !linked->hasBeenDeletedOrInvalidated() && isLinkIdentifier(linked->persistentIdentifier());
}

QUrl VLMObjectLinkableGetURLInFile(const TDOObject* object, const QString& databaseFilePath)
{
    VLMObjectLink::Kind kind = VLMObjectLink::Kind::Task;
    const TDOObject* linked = linkedObject(object, &kind);
    // linkedObject is called here for the kind; the second test adds the check of the identifier.
    if (!linked || !VLMObjectIsLinkable(object))
        return {};
    QString kindPath;
    for (const KindName& k : Kinds)
        if (k.kind == kind)
            kindPath = QString::fromLatin1(k.path);
    // An empty authority ("velloc:///…"), as the scheme's other links have.
    QUrl url(VLMObjectLinkScheme + QStringLiteral(":///") + kindPath + QLatin1Char('/')
                 + QString::fromLatin1(QUrl::toPercentEncoding(linked->persistentIdentifier())),
             QUrl::StrictMode);
    if (!databaseFilePath.isEmpty()) {
        // The database by its identifier, never by where it is on this disk.
        const VLMXMLDataStore* store = VLMXMLDataStore::dataStoreForManagedObject(linked);
        const QString identifier = store ? store->rootTransactionIdentifier() : QString();
        if (isLinkIdentifier(identifier)) {
            // QUrlQuery takes its values already percent-encoded, hence the encoding before the
            // item is added; the parser undoes it once.
            QUrlQuery query;
            query.addQueryItem(VLMObjectLinkDatabaseIdentifierQueryItem,
                               QString::fromLatin1(QUrl::toPercentEncoding(identifier)));
            url.setQuery(query);
        }
    }
    return url;
}

QString VLMObjectLink::entityName() const
{
    // Without a default case the compiler can warn when a new kind is missing; the return after
    // the switch serves values outside the enum.
    switch (kind) {
    case Kind::Task: return VLMTaskEntityName;
    case Kind::Folder: return VLMFolderEntityName;
    case Kind::Tag: return VLMContextEntityName;
    case Kind::Perspective: return VLMPerspectiveEntityName;
    }
    return {};
}

// Checks from the outside in: scheme, authority, path, query. The first failure fills outError and
// ends with no link, so a returned link has passed each step.
std::optional<VLMObjectLink> VLMParseObjectLink(const QUrl& url, platform::Error* outError)
{
    if (!url.isValid()) {
        invalid(outError, VLMTr::tr("The link is not a valid URL."));
        return std::nullopt;
    }
    if (url.scheme().compare(VLMObjectLinkScheme, Qt::CaseInsensitive) != 0) {
        invalid(outError, VLMTr::tr("The link is not a Velloc link."));
        return std::nullopt;
    }
    if (!url.host().isEmpty() || !url.userInfo().isEmpty() || url.port() != -1 || url.hasFragment()) {
        invalid(outError, VLMTr::tr("The link names a place that Velloc links never name."));
        return std::nullopt;
    }
    // "/task/abc" splits into "", "task" and "abc"; a slash at the end would give a fourth part
    // and be refused. The path is split while still encoded so that an encoded slash does not
    // count as a separator.
    const QStringList parts = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    // "", kind, identifier
    if (parts.size() != 3 || !parts.at(0).isEmpty()) {
        invalid(outError, VLMTr::tr("The link does not name one item."));
        return std::nullopt;
    }
    VLMObjectLink link;
    bool known = false;
    for (const KindName& k : Kinds) {
        if (parts.at(1) == QLatin1String(k.path)) {
            link.kind = k.kind;
            known = true;
        }
    }
    if (!known) {
        invalid(outError, VLMTr::tr("The link names a kind of item Velloc does not know."));
        return std::nullopt;
    }
    link.identifier = QUrl::fromPercentEncoding(parts.at(2).toLatin1());
    if (!isLinkIdentifier(link.identifier)) {
        invalid(outError, VLMTr::tr("The link's item identifier is not valid."));
        return std::nullopt;
    }
    if (url.hasQuery()) {
        const QUrlQuery query(url);
        bool sawDatabase = false, sawSearch = false;
        for (const auto& [key, encodedValue] : query.queryItems(QUrl::FullyEncoded)) {
            const QString value = QUrl::fromPercentEncoding(encodedValue.toLatin1());
            // A repeated key fails this test because its flag is already set, and falls through to
            // the refusal at the end of the chain.
            if (key == VLMObjectLinkDatabaseIdentifierQueryItem && !sawDatabase) {
                sawDatabase = true;
                if (!isLinkIdentifier(value)) {
                    invalid(outError, VLMTr::tr("The link's database identifier is not valid."));
                    return std::nullopt;
                }
                link.databaseIdentifier = value;
            } else if (key == VLMObjectLinkSearchQueryItem && !sawSearch) {
                sawSearch = true;
                if (value.size() > 1024) {
                    invalid(outError, VLMTr::tr("The link's search text is too long."));
                    return std::nullopt;
                }
                link.search = value;
            } else {
                // The key comes from the URL, so at most 64 characters of it go into the message.
                invalid(outError, VLMTr::tr("The link holds a part “%1” that Velloc links never hold.").arg(key.left(64)));
                return std::nullopt;
            }
        }
    }
    return link;
}
