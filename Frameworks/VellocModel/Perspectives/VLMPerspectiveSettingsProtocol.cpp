/*
 * Turns the filter identifiers a perspective stores into predicates and lists the identifiers
 * known for filters, grouping and sorting. Action filters and sidebar filters are resolved
 * separately and treat an unknown string differently: the first gives null, the second a predicate
 * that lets every row through. The sidebar lookup relies on the tag identifier list to pick the
 * entity its predicate is meant for.
 */
#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"

#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"

// The invalid date says the clock alone never changes the content; a perspective whose predicate
// reads the current time has to override this.
QDateTime VLMPerspectiveSettingsProtocol::nextTimeBoundary(const QDateTime&, const VLMEditingContext*) const { return {}; }

const QStringList& VLMPerspectiveSettingsProtocol::actionFilterIdentifiers()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QStringList ids{VLMPerspectiveActionFilterNext, VLMPerspectiveActionFilterAvailable, VLMPerspectiveActionFilterRemaining,
                                 VLMPerspectiveActionFilterIncomplete, VLMPerspectiveActionFilterAll};
    return ids;
}

TDOPredicatePtr VLMPerspectiveSettingsProtocol::actionFilterPredicateForIdentifier(const QString& identifier)
{
    if (identifier == VLMPerspectiveActionFilterNext)
        return effectiveNextTaskFilterPredicate();
    if (identifier == VLMPerspectiveActionFilterAvailable)
        return effectiveAvailableTaskFilterPredicate();
    // Two stored spellings share one predicate, so settings holding either one show the same rows.
    if (identifier == VLMPerspectiveActionFilterRemaining || identifier == VLMPerspectiveActionFilterIncomplete)
        return effectiveRemainingTaskFilterPredicate();
    if (identifier == VLMPerspectiveActionFilterAll)
        return TDOTruePredicate();
    // Null, unlike the true predicate of "all", lets the caller tell an unknown or empty
    // identifier apart; check it before use.
    return nullptr;
}

const QStringList& VLMPerspectiveSettingsProtocol::projectSidebarFilterIdentifiers()
{
    static const QStringList ids{VLMPerspectiveActiveProjectsSidebarFilter, VLMPerspectiveRemainingProjectsSidebarFilter,
                                 VLMPerspectiveAllProjectsSidebarFilter};
    return ids;
}

const QStringList& VLMPerspectiveSettingsProtocol::tagSidebarFilterIdentifiers()
{
    static const QStringList ids{VLMPerspectiveActiveTagsSidebarFilter, VLMPerspectiveAvailableTagsSidebarFilter,
                                 VLMPerspectiveOnHoldTagsSidebarFilter, VLMPerspectiveAllTagsSidebarFilter};
    return ids;
}

bool VLMPerspectiveSettingsProtocol::isProjectSidebarFilterIdentifier(const QString& identifier)
{
    // The match is exact and case-sensitive: "active-projects" passes, "Active-Projects" and an
    // empty string do not.
    return projectSidebarFilterIdentifiers().contains(identifier);
}

bool VLMPerspectiveSettingsProtocol::isTagSidebarFilterIdentifier(const QString& identifier)
{
    return tagSidebarFilterIdentifiers().contains(identifier);
}

TDOPredicatePtr VLMPerspectiveSettingsProtocol::sidebarFilterPredicateForIdentifier(const QString& identifier)
{
    // A tag identifier missing from the tag list would fall through to the end and filter nothing.
    if (isTagSidebarFilterIdentifier(identifier))
        return tagFilterPredicateForTagModeSidebarFilter(identifier);
    if (identifier == VLMPerspectiveActiveProjectsSidebarFilter) {
        static const TDOPredicatePtr p = TDOKeyPathEqualToValuePredicate(VLMProjectInfoEffectiveStatus, VLMStatusActive);
        return p;
    }
    if (identifier == VLMPerspectiveRemainingProjectsSidebarFilter) {
        // A project with VLMStatusInactive passes here but fails the active filter above.
        static const TDOPredicatePtr p = TDOKeyPathCompareToValuePredicate(
            VLMProjectInfoEffectiveStatus, TDOPredicateIn, QStringList{VLMStatusActive, VLMStatusInactive});
        return p;
    }
    // "all-projects" has no branch of its own and ends here with empty and unknown identifiers.
    return TDOTruePredicate();
}

const QStringList& VLMPerspectiveSettingsProtocol::collationIdentifiers()
{
    static const QStringList ids{QStringLiteral("none"),         QStringLiteral("project"),     QStringLiteral("folder"),
                                 QStringLiteral("tag"),          QStringLiteral("dueDate"),     QStringLiteral("deferDate"),
                                 QStringLiteral("plannedDate"),  QStringLiteral("completionDate"), QStringLiteral("addedDate"),
                                 QStringLiteral("modifiedDate"), QStringLiteral("flagged"),     QStringLiteral("nextReviewDate")};
    return ids;
}

const QStringList& VLMPerspectiveSettingsProtocol::sortIdentifiers()
{
    // Not interchangeable with the collations: "manual", "name" and "estimate" only sort, while
    // "none", "project", "folder" and "tag" only group.
    static const QStringList ids{QStringLiteral("manual"),       QStringLiteral("name"),        QStringLiteral("dueDate"),
                                 QStringLiteral("deferDate"),    QStringLiteral("plannedDate"), QStringLiteral("completionDate"),
                                 QStringLiteral("addedDate"),    QStringLiteral("modifiedDate"), QStringLiteral("flagged"),
                                 QStringLiteral("estimate"),     QStringLiteral("nextReviewDate")};
    return ids;
}
