#pragma once
// Where the default database lives and what else is found near it: the
// support folder, the database package, the databases of previous versions,
// and moving aside a plain file that stands where the package should be.

#include "Platform/Error.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace velloc {

class DefaultDatabase {
public:
    // $XDG_DATA_HOME/Velloc (~/.local/share/Velloc by default). Made on first
    // use in the process; when it cannot be made, the error is given to the
    // caller (the path is still returned, for messages).
    static QString applicationSupportFolder(platform::Error* outError = nullptr);
    // The data home the support folder is in.
    static QString dataHome();

    static QString defaultDocumentFileName(); // "Velloc.vldb"
    static QUrl defaultDocumentURL();
    // Yes when a directory (the package) is there. Nothing there: Cocoa 4;
    // something that is not a directory: Cocoa 259; both name the path.
    static bool defaultDocumentExists(platform::Error* outError = nullptr);
    // Resolved, standardised paths compared exactly: file names on this
    // system are case-sensitive, so "velloc.vldb" is another database.
    static bool isDefaultDocumentURL(const QUrl& url);

    // Databases of earlier major versions, in the order they are tried.
    static QStringList previousVersionBundleIdentifiers();
    // Where the version with that application identifier kept its database
    // when it ran sandboxed: ~/.var/app/<identifier>/data/Velloc/Velloc.vldb.
    static QUrl previousVersionDefaultDocumentURLForBundleIdentifier(const QString& identifier);
    // The most recently modified existing one (a tie keeps the earlier
    // identifier); empty when there is none. Plain files are ignored.
    static QUrl previousVersionDefaultDocumentURL();
    static bool previousVersionDefaultDocumentExists() { return !previousVersionDefaultDocumentURL().isEmpty(); }

    // Moves a plain file out of the package's way to "<path>.old-format"
    // ("<path>.old-format 2", … when taken). Never deletes anything.
    static bool moveAsideOldFormatFile(const QString& path, QString* movedTo, platform::Error* outError);
    // Every road that meets something other than a package at the default
    // database's path (launching, opening, creating, importing) calls this: it
    // moves the thing aside and tells the person where it went, in an alert
    // that does not hold the road up (a sheet, on the next turn, on the front
    // window the road has put up by then). True when the path is now free or holds
    // a package; false, with the move's error, when it could not be moved.
    static bool clearPlainFileFromDefaultPath(platform::Error* outError = nullptr);

    // The support folder is checked once per process; tests start over.
    static void resetForTesting();
};

} // namespace velloc
