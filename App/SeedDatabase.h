#pragma once
// The seed database ("Default.vldb" among the resources) and making the
// default database from it: a new package whose first transaction holds a
// copy of the seed's contents, not something the user can undo. Never
// overwrites anything.

#include "Platform/Error.h"

#include <QString>

namespace velloc {

class SeedDatabase {
public:
    // Makes "Velloc.vldb" seeded from the "Default" database, as one
    // transaction that cannot be undone. A missing or unreadable seed leaves
    // the new database valid but empty (and is logged).
    static bool createDefaultDatabase(platform::Error* outError = nullptr);
    // The seed database; empty when missing.
    static QString defaultDataPath();
    static QString resourceDirectory();
    static void setResourceDirectory(const QString& directory); // tests
};

} // namespace velloc
