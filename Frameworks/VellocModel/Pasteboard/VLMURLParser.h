#pragma once
// The application's own URLs as the model reads them: query parameters, the
// payload of an "/add" URL, and object links (VLMObjectLinks.h) with what
// resolving them finds. Every URL comes from outside (another program, a
// web page, a pasted link), so everything is checked and capped; nothing is
// opened or read from disk, and a link names a database only by its
// identifier, never by a path.
//
// Query parameters: "name=value" pairs separated by "&", percent-decoded as
// UTF-8 ("+" stays a plus, so "due=+3d" means what it says); a name without
// "=" has the empty value. At most maximumQueryLength characters and
// maximumParameterCount pairs; an empty name, a malformed escape or text that
// is not UTF-8 refuses the whole query (VLMErrorURLInvalid).
//
// "/add" parameters (all optional; the last value of each counts):
//   name, note                text
//   due, defer, planned       a date as a person types it (VLRelativeDateParser,
//                             the database's default times) or an XML date
//   flag                      "true" / "false" (also 1/0, yes/no)
//   estimate                  a time span ("30m", "1h 30m"; VLTimeSpanFormatter)
//   tags                      tag names separated by commas, existing tags only
//   project                   a project's hierarchical name, an existing project only
//   autosave                  save at once instead of showing Quick Entry
//   reveal-new-item           show the new action once saved
//   x-success                 where to report the new action (an absolute URL
//                             of any scheme but "file")
// A value that cannot be read is left out of the payload and named in its
// `ignoredParameters`, so the rest of the action is still made.

#include "Platform/Error.h"
#include "VellocModel/Pasteboard/VLMObjectLinks.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <utility>
#include <vector>

class TDOObject;
class VLMContext;
class VLMProjectInfo;
class VLMTask;
class VLMXMLDataStore;

enum VLMURLErrorCode : int {
    VLMErrorURLInvalid = 136,      // a query or add URL that cannot be read
    VLMErrorLinkedObjectMissing = 137, // a link's object is not in the database
    VLMErrorLinkOtherDatabase = 138,   // a link into another database than the one given
};

// Names to lists of values, in the order the names first appear.
class VLMURLQueryParameters {
public:
    QStringList names() const;
    bool contains(const QString& name) const;
    QStringList values(const QString& name) const;
    // None when the name is absent.
    std::optional<QString> firstValue(const QString& name) const;
    std::optional<QString> lastValue(const QString& name) const;
    bool isEmpty() const { return entries_.empty(); }

private:
    friend struct VLMURLParser;
    std::vector<std::pair<QString, QStringList>> entries_;
};

struct VLMAddURLPayload {
    std::optional<QString> name;
    std::optional<QString> note;
    QDateTime dueDate, deferDate, plannedDate;
    std::optional<bool> flagged;
    std::optional<qint64> estimatedMinutes;
    std::vector<VLMContext*> tags;
    VLMProjectInfo* project = nullptr;
    bool wantsAutosave = false;
    bool wantsRevealNewItem = false;
    std::optional<QUrl> successCallbackComponents;
    QStringList ignoredParameters;

    // Fills the action with what the payload holds (an action outside the
    // payload's database gets no tags or project). One change per value; the
    // caller brackets them in its undo group.
    void updateTask(VLMTask* task) const;
};

struct VLMObjectLinkPayload {
    QString requestedEntityName; // VLMTaskEntityName, VLMFolderEntityName, VLMContextEntityName, VLMPerspectiveEntityName
    QStringList requestedNames;  // the identifiers the link names
    QString databaseIdentifier;  // empty: the default database
    QString documentPath;        // always empty: links never say where a database is
    QString search;

    // The objects the link names, in the store's database. Fails with
    // VLMErrorLinkOtherDatabase when the link names another database, and
    // with VLMErrorLinkedObjectMissing (causedByMissingObject) when none of
    // its objects is there; a project is found by its root action's
    // identifier and answered as its root action. Perspectives are the
    // application's to find.
    std::optional<std::vector<TDOObject*>> resolveObjectsUsingDataStore(const VLMXMLDataStore* store,
                                                                        platform::Error* outError = nullptr) const;
};

struct VLMURLParser {
    static constexpr qsizetype maximumQueryLength = 1024 * 1024;
    static constexpr qsizetype maximumParameterCount = 1000;

    static std::optional<VLMURLQueryParameters> parametersFromQueryString(const QString& query,
                                                                          platform::Error* outError = nullptr);
    // The store gives the tags, the project, the clock and the default
    // times (none: no tags or project, the process's clock, midnight).
    static std::optional<VLMAddURLPayload> payloadFromAddURL(const QUrl& url, const VLMXMLDataStore* store,
                                                             platform::Error* outError = nullptr);
    static std::optional<VLMObjectLinkPayload> payloadFromObjectLinkURL(const QUrl& url, const VLMXMLDataStore* store,
                                                                        platform::Error* outError = nullptr);
    // "velloc:///add".
    static QUrl baseURLForAddAction();
};
