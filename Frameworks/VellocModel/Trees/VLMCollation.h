#pragma once
// Collations: how a content tree groups its top-level rows under group rows.
// A collator sorts each row (an action, or a project by its root action)
// into its groups and answers one group object per group:
//
// - "project": the row's project (a VLMCollationMarker named after it, in
//   outline order); inbox items under the inbox marker, first.
// - "folder": the folder of the row's project (its hierarchical name, in
//   outline order); inbox items under the inbox marker, first; projects at
//   the top of the library under "No Folder", last.
// - "tag": each of the row's tags (a row with two tags is in both groups), in
//   the tags' outline order; untagged rows under the no-tags marker, first.
// - "dueDate", "deferDate", "plannedDate", "nextReviewDate": buckets ahead of
//   today (past — for due dates "Overdue", an action past its due moment —,
//   today, tomorrow, the next week, later), then the rows without that date.
// - "completionDate", "addedDate", "modifiedDate": buckets behind today
//   (today, yesterday, the last week, the last month, earlier), then none.
// - "flagged": flagged rows (their own flag or a container's), then the others.
//
// Groups keep their object for as long as the collator lives: the same group
// answers the same marker every time, so an outline's group rows stay put
// when the tree is arranged again. A group with no row is not answered. A
// marker's persistent identifier is its source object's (projects, folders),
// "<collation>:<bucket>" for a date or flag bucket, and
// VLMCollationMarker::NoGroupIdentifier for the rows in no group.
//
// Date buckets are counted in whole local days from the editing context's
// "now"; the tree arranges its groups again when the day changes
// (nextTimeBoundary). Main thread only.

#include "BKDataTypes/BKTreeController.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class TDOObject;
class VLMCollationMarker;
class VLMEditingContext;

// The collation identifiers perspectives store (VLMPerspectiveSettingsProtocol::collationIdentifiers).
inline const QString VLMPerspectiveUngroupedCollationIdentifier = QStringLiteral("none");
inline const QString VLMCollationIdentifierProject = QStringLiteral("project");
inline const QString VLMCollationIdentifierFolder = QStringLiteral("folder");
inline const QString VLMCollationIdentifierTag = QStringLiteral("tag");
inline const QString VLMCollationIdentifierDueDate = QStringLiteral("dueDate");
inline const QString VLMCollationIdentifierDeferDate = QStringLiteral("deferDate");
inline const QString VLMCollationIdentifierPlannedDate = QStringLiteral("plannedDate");
inline const QString VLMCollationIdentifierCompletionDate = QStringLiteral("completionDate");
inline const QString VLMCollationIdentifierAddedDate = QStringLiteral("addedDate");
inline const QString VLMCollationIdentifierModifiedDate = QStringLiteral("modifiedDate");
inline const QString VLMCollationIdentifierFlagged = QStringLiteral("flagged");
inline const QString VLMCollationIdentifierNextReviewDate = QStringLiteral("nextReviewDate");

class VLMCollator {
public:
    // None for "none" and for identifiers this version cannot collate by.
    static std::unique_ptr<VLMCollator> makeCollator(const QString& identifier, VLMEditingContext* context);
    // Every identifier makeCollator knows, "none" first.
    static const QStringList& collationIdentifiers();
    // The view option's title of an identifier (translated); empty for an unknown one.
    static QString titleForIdentifier(const QString& identifier);

    ~VLMCollator();

    const QString& identifier() const { return identifier_; }
    // The key path, on a row's action, of what the rows are grouped by.
    QString collationKeyPath() const;
    // Groups by the folders of projects (the group rows are folders' rows).
    bool isCollatedByFolder() const { return kind_ == Kind::Folder; }
    // Groups by containers (projects, folders, tags): a change of one of
    // those may rename, reorder or regroup the groups.
    bool groupsByContainers() const;
    bool dependsOnTime() const { return kind_ == Kind::Ahead || kind_ == Kind::Behind; }

    // The rows grouped (each group's members in the rows' order); rows it
    // cannot place (not actions or projects) are left out.
    std::vector<BKTreeChildGroup> groupRows(const std::vector<platform::KeyValueObservable*>& rows, const QDateTime& now);

    // Whether a change of the object may rename, reorder or regroup the
    // groups: it is the source of a group row (a project, folder or tag whose
    // marker exists; the marker's name is brought up to date), or a project
    // whose folder the folder groups follow.
    bool objectChangeMayRegroup(TDOObject* object);
    // The marker of a group (its persistent identifier); none before the
    // group was first answered.
    VLMCollationMarker* markerWithIdentifier(const QString& persistentIdentifier) const;

    // The first moment after `now` at which a row may change groups by the
    // clock alone (the next local midnight for date collations); invalid: never.
    QDateTime nextTimeBoundary(const QDateTime& now) const;

private:
    enum class Kind { Project, Folder, Tag, Ahead, Behind, Flag };
    struct Placement;
    VLMCollator(QString identifier, Kind kind, QString dateKey, VLMEditingContext* context);
    VLMCollationMarker* markerFor(const QString& persistentIdentifier, const QString& name, const QString& hierarchicalName);
    void placeRow(platform::KeyValueObservable* row, const QDateTime& now, std::vector<Placement>& out);

    QString identifier_;
    Kind kind_;
    QString dateKey_; // the action's key a date collation reads
    VLMEditingContext* context_;
    QHash<QString, std::shared_ptr<VLMCollationMarker>> markers_;
};
