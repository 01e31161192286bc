#pragma once
// Links to database objects in the application's URL scheme:
//   velloc:///task/<identifier>         an action or a project (its root action's identifier)
//   velloc:///folder/<identifier>
//   velloc:///tag/<identifier>
//   velloc:///perspective/<identifier>
// A link into a database other than the default one names it by its database
// identifier (the root transaction identifier, the same in every copy of the
// database), as the query item "database-id"; a local path is never part of a
// link, so sharing one shares nothing about the sender's disk. Identifiers
// are percent-encoded in the path.
//
// The parser is for handlers of incoming URLs, which are outside input: it
// checks the scheme, that there is no host, user, port or fragment, the path
// shape and kind, each identifier, and the query items (only "database-id"
// and "search", each at most once), and fails with VLMErrorObjectLinkInvalid
// saying what is wrong. It never opens or reads anything.

#include "Platform/Error.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class TDOObject;

inline const QString VLMObjectLinkScheme = QStringLiteral("velloc");
inline const QString VLMObjectLinkDatabaseIdentifierQueryItem = QStringLiteral("database-id");
inline const QString VLMObjectLinkSearchQueryItem = QStringLiteral("search");

enum VLMObjectLinkErrorCode : int {
    VLMErrorObjectLinkInvalid = 135, // a URL that is not a well-formed object link
};

// Whether the object has a link: live actions, projects (root action or
// information), folders, tags and perspectives.
bool VLMObjectIsLinkable(const TDOObject* object);

// The object's link. `databaseFilePath` empty: the default database (no
// database identifier); otherwise the link names the object's own database by
// its identifier (the path only says that it is not the default one). An
// object that has no link gives an empty URL.
QUrl VLMObjectLinkableGetURLInFile(const TDOObject* object, const QString& databaseFilePath);

struct VLMObjectLink {
    enum class Kind { Task, Folder, Tag, Perspective };
    Kind kind = Kind::Task;
    QString identifier;
    QString databaseIdentifier; // empty: whichever database is the default
    QString search;             // empty: none

    QString entityName() const; // the model entity the identifier is looked up in
    bool operator==(const VLMObjectLink&) const = default;
};

std::optional<VLMObjectLink> VLMParseObjectLink(const QUrl& url, platform::Error* outError = nullptr);
