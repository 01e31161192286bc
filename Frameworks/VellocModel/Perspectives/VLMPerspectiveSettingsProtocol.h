#pragma once
// What a tree controller takes from a perspective, built-in or custom: which
// tree it shows, the filter of its rows (a predicate over the entity of the
// rows), the filter of its sidebar, and how the rows are grouped and sorted.
// Values: a perspective hands out a fresh one whenever its settings change.
//
// The identifiers below are the strings perspectives store.

#include "VellocModel/TesselDataObjects/TDOPredicate.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class VLMEditingContext;

// The tree a perspective's content is.
enum class VLMPerspectiveContentTree { Inbox, Projects, Tags, Forecast, Flagged, Nearby, Review, Search, Custom };

// ---- action filters (which actions of the tree show) ----
inline const QString VLMPerspectiveActionFilterNext = QStringLiteral("next");           // the first available of each project
inline const QString VLMPerspectiveActionFilterAvailable = QStringLiteral("available");
inline const QString VLMPerspectiveActionFilterRemaining = QStringLiteral("remaining");
inline const QString VLMPerspectiveActionFilterIncomplete = QStringLiteral("incomplete"); // the same as remaining
inline const QString VLMPerspectiveActionFilterAll = QStringLiteral("all");

// ---- sidebar filters of projects (those of tags are in Fetching/VLMPerspectiveFilters.h) ----
inline const QString VLMPerspectiveActiveProjectsSidebarFilter = QStringLiteral("active-projects");       // neither on hold, done nor dropped
inline const QString VLMPerspectiveRemainingProjectsSidebarFilter = QStringLiteral("remaining-projects"); // neither done nor dropped
inline const QString VLMPerspectiveAllProjectsSidebarFilter = QStringLiteral("all-projects");

class VLMPerspectiveSettingsProtocol {
public:
    virtual ~VLMPerspectiveSettingsProtocol() = default;

    virtual QString identifier() const = 0;
    // A named icon of the application's set (empty: the application's default for the kind).
    virtual QString iconName() const = 0;
    virtual bool isCustom() const = 0;
    virtual VLMPerspectiveContentTree contentTree() const = 0;

    // The rows: their entity (Task or ProjectInfo) and the predicate over it.
    virtual QString contentEntityName() const = 0;
    virtual TDOPredicatePtr contentPredicate() const = 0;
    // The first moment after `now` at which the content may change by the
    // clock alone (invalid: never). Time the derived values follow (a defer
    // date passing) reaches the content through them and is not counted here.
    virtual QDateTime nextTimeBoundary(const QDateTime& now, const VLMEditingContext* context) const;

    // The sidebar: its filter's identifier (empty: no sidebar filter) and the
    // predicate over its rows (projects or tags).
    virtual QString sidebarFilterIdentifier() const = 0;
    TDOPredicatePtr sidebarFilterPredicate() const { return sidebarFilterPredicateForIdentifier(sidebarFilterIdentifier()); }

    virtual QString collationIdentifier() const = 0;
    virtual QString sortIdentifier() const = 0;

    // ---- the identifiers perspectives store ----
    static const QStringList& actionFilterIdentifiers();
    // The predicate over actions of an action filter; none for an unknown one.
    static TDOPredicatePtr actionFilterPredicateForIdentifier(const QString& identifier);
    static const QStringList& projectSidebarFilterIdentifiers();
    static const QStringList& tagSidebarFilterIdentifiers();
    static bool isProjectSidebarFilterIdentifier(const QString& identifier);
    static bool isTagSidebarFilterIdentifier(const QString& identifier);
    // Over projects (ProjectInfo) for a project filter, tags (Context) for a tag
    // filter; every row for an empty or unknown one.
    static TDOPredicatePtr sidebarFilterPredicateForIdentifier(const QString& identifier);
    // How rows are grouped ("none", "project", "tag", "dueDate", …) and sorted ("manual", "name", "dueDate", …).
    static const QStringList& collationIdentifiers();
    static const QStringList& sortIdentifiers();
};
