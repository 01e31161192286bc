/*
 * Turns a custom perspective's stored dictionary into checked answers. The constructor reads the
 * rules, the search words and the mode once; the icon, sidebar filter, grouping and sorting are
 * looked up in the kept dictionary at each call, and a value that is not known falls back to a
 * default. The predicates come in two layers: actionPredicate() joins the rules and the search
 * words, and contentPredicate() fits the result to the mode. Both give the false predicate when
 * the rules cannot be applied, which unapplicableRulesError() puts into words.
 */
#include "VellocModel/Perspectives/VLMCustomPerspectiveSettings.h"

#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"


VLMCustomPerspectiveSettings::VLMCustomPerspectiveSettings(const QString& identifier, const QVariantMap& settings)
    : identifier_(identifier), settings_(settings)
{
    const QVariant rules = settings.value(VLMPerspectiveRulesKey);
    // Only an absent value gets the default rule. A stored value of the wrong form still goes to
    // the parser and becomes a rule that cannot be applied, so the content is empty instead of
    // silently showing every remaining action.
    hasStoredRules_ = rules.isValid();
    rules_ = hasStoredRules_ ? VLMPerspectiveRule::fromPropertyList(rules)
                             : VLMPerspectiveRule::rule(VLMPerspectiveRuleAvailability, QStringLiteral("remaining"));
    const QVariant search = settings.value(VLMPerspectiveSearchFilterKey);
    searchFilter_ = search.metaType().id() == QMetaType::QString ? search.toString() : QString();
    const QVariant mode = settings.value(VLMPerspectiveModeKey);
    const int type = mode.metaType().id();
    // The type is checked before the number because toLongLong() would also convert a string or a
    // bool. Such a value, or an integer other than the action mode's, gives project mode.
    const bool integral = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong;
    mode_ = integral && mode.toLongLong() == VLMPerspectiveModeActions ? VLMPerspectiveModeActions : VLMPerspectiveModeProjects;
}

// A null perspective reads as an empty dictionary: the default rule, no search words and project
// mode.
VLMCustomPerspectiveSettings::VLMCustomPerspectiveSettings(const VLMPerspective* perspective)
    : VLMCustomPerspectiveSettings(perspective ? perspective->identifier() : QString(),
                                   perspective ? perspective->settings() : QVariantMap())
{
}

QString VLMCustomPerspectiveSettings::iconName() const
{
    const QVariant icon = settings_.value(VLMPerspectiveIconKey);
    return icon.metaType().id() == QMetaType::QString && VLMPerspective::isValidIconName(icon.toString()) ? icon.toString() : QString();
}

QString VLMCustomPerspectiveSettings::contentEntityName() const
{
    return mode_ == VLMPerspectiveModeActions ? VLMTaskEntityName : VLMProjectInfoEntityName;
}

TDOPredicatePtr VLMCustomPerspectiveSettings::actionPredicate() const
{
    if (!canApplyRules())
        return TDOFalsePredicate();
    // Search words made of spaces alone count as none. The trimming serves this test only; the
    // search predicate gets the text as stored.
    if (searchFilter_.trimmed().isEmpty())
        return rules_.predicate();
    return TDOAndPredicateFromPredicates({rules_.predicate(), VLMSearchPredicate(searchFilter_, VLMSearchOptionIncludeNotes)});
}

TDOPredicatePtr VLMCustomPerspectiveSettings::contentPredicate() const
{
    if (!canApplyRules())
        return TDOFalsePredicate();
    if (mode_ == VLMPerspectiveModeActions)
        return TDOAndPredicateFromPredicates({TDOKeyPathIsNilPredicate(VLMTaskProjectInfo), actionPredicate()});
    return VLMProjectTaskCompareToUnderlyingPredicate(actionPredicate());
}

QDateTime VLMCustomPerspectiveSettings::nextTimeBoundary(const QDateTime& now, const VLMEditingContext* context) const
{
    // The search words and the mode add no boundary of their own. Rules that cannot be applied
    // give an invalid time, so nothing is scheduled for them.
    return rules_.nextTimeBoundary(now, context);
}

bool VLMCustomPerspectiveSettings::inTagMode() const
{
    return isTagSidebarFilterIdentifier(sidebarFilterIdentifier());
}

QString VLMCustomPerspectiveSettings::sidebarFilterIdentifier() const
{
    const QString stored = settings_.value(VLMPerspectiveSidebarFilterKey).toString();
    if (isProjectSidebarFilterIdentifier(stored) || isTagSidebarFilterIdentifier(stored))
        return stored;
    // An unknown filter still tells which sidebar it was for: a stored "x-contexts" falls back to
    // the active tags, while "x" or nothing stored falls back to the remaining projects.
    return stored.endsWith(QLatin1String("-contexts")) ? VLMPerspectiveActiveTagsSidebarFilter
                                                       : VLMPerspectiveRemainingProjectsSidebarFilter;
}

QString VLMCustomPerspectiveSettings::collationIdentifier() const
{
    const QString stored = settings_.value(VLMPerspectiveCollationIdentifierKey).toString();
    if (collationIdentifiers().contains(stored))
        return stored;
    return mode_ == VLMPerspectiveModeActions ? QStringLiteral("none") : QStringLiteral("project");
}

QString VLMCustomPerspectiveSettings::sortIdentifier() const
{
    const QString stored = settings_.value(VLMPerspectiveSortIdentifierKey).toString();
    return sortIdentifiers().contains(stored) ? stored : QStringLiteral("manual");
}

platform::Error VLMCustomPerspectiveSettings::unapplicableRulesError() const
{
    if (canApplyRules())
        return {};
    return platform::Error(VLMErrorDomain, VLMErrorPerspectiveRulesNotApplicable,
                           {{platform::LocalizedDescriptionKey,
                             VLMTr::tr("This perspective uses rules this version of Velloc cannot apply, so it shows nothing.")},
                            {platform::LocalizedRecoverySuggestionErrorKey,
                             VLMTr::tr("Open it in a newer version of Velloc, or change its rules here (the rules this version cannot apply are kept as they are).")},
                            {QStringLiteral("VLMPerspectiveRuleProblems"), ruleProblems()}});
}
