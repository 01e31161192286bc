#pragma once
// Importing the contents of another database package (the seed database, the
// tutorial, a file a script names) into an open store, and the report of what
// had to be repaired on the way.
//
// Every imported object gets a fresh identifier; references among imported
// objects follow. Folders and projects go into the sections container, tags
// into the tags container, inbox items to the end of the inbox. An imported
// tag whose name path matches an existing tag's (below the tags container) is
// merged into it: its actions get the existing tag, which keeps its own
// values. Attachments' bytes are copied under fresh data identifiers. The
// database settings are not imported (the target keeps its own).
//
// The import is one undo group and leaves its changes pending for the next
// save, so the document writes it as one transaction. A source that cannot be
// read, or whose attachment files are missing, fails with nothing changed.

#include "Platform/Error.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <memory>
#include <vector>

class TDOObject;
class VLMContext;
class VLMFolder;
class VLMXMLDataStore;

enum VLMImportErrorCode : int {
    VLMErrorImportFailed = 75, // the source cannot be read, or the target cannot take the import
};

// What one import repaired: objects whose container was missing in the source
// (reparented: actions to the inbox, folders and projects to the sections
// container, tags to the tags container), and objects that could not be kept
// at all (a tag link or alarm without its action, an attachment without its owner).
class VLMImportRepairReport {
public:
    QUuid uuid() const { return uuid_; }
    bool hasRepairs() const { return !reparentedObjects_.empty() || droppedObjectCount_ > 0; }
    // The repaired objects as they are in the target database.
    const std::vector<TDOObject*>& reparentedObjects() const { return reparentedObjects_; }
    int droppedObjectCount() const { return droppedObjectCount_; }

    QString localizedRepairAlertTitle() const;
    QString localizedRepairAlertMessage() const;
    // Empty when there is nothing to reveal.
    QString localizedRepairAlertRevealButtonTitle() const;

    // Filled by the import.
    void addReparentedObject(TDOObject* object) { reparentedObjects_.push_back(object); }
    void noteDroppedObject() { ++droppedObjectCount_; }

private:
    QUuid uuid_ = QUuid::createUuid();
    std::vector<TDOObject*> reparentedObjects_;
    int droppedObjectCount_ = 0;
};

class VLMDatabaseImport {
public:
    // Imports the package at `url` (a path or a file: URL) into `store`.
    // `sectionsContainer`/`tagsContainer` none = the top level; the imported
    // top-level objects go before the `childIndex`-th of the existing siblings
    // given (empty: after the container's last child). The optional outputs
    // receive the imported top-level folders and projects (project
    // information objects), the top-most new tags, and a map from every
    // original identifier to its new one (merged tags map to the existing tag).
    static bool importContentsOfURL(VLMXMLDataStore* store, const QString& url, VLMFolder* sectionsContainer,
                                    size_t sectionsChildIndex, const std::vector<TDOObject*>& existingSectionSiblings,
                                    std::vector<TDOObject*>* topLevelImportedSections, VLMContext* tagsContainer,
                                    size_t tagsChildIndex, const std::vector<TDOObject*>& existingTagSiblings,
                                    std::vector<TDOObject*>* topLevelImportedTags,
                                    QHash<QString, QString>* importedObjectIDsByOriginalObjectIDString,
                                    platform::Error* outError);

    // The report of the store's last successful import (none before one).
    static std::shared_ptr<const VLMImportRepairReport> resurrectionRepairsAfterLastImport(const VLMXMLDataStore* store);
};
