/*
 * Defines what each sidebar tab starts with, what it lets a person choose, and which objects it
 * shows. A tab's settings begin as a copy of its row in the defaults table; later values come in
 * by key through setValueForKey, which checks them against the tab's offer. Stored changes take
 * the same path in settingsApplyingPropertyList, so they meet the same checks as a choice made in
 * a view. In the other direction, propertyListDifferingFrom reduces the settings to the keys worth
 * storing. The content predicate is built from the tab's tree and its current action filter.
 */
#include "VellocModel/Perspectives/VLMBuiltinPerspectiveSettings.h"

#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"

namespace {

// The values setValueForKey accepts for one tab. An empty list means that every value for that key
// is refused, as with the Inbox's sidebar filter.
struct Offer {
    QStringList filters, sidebarFilters, collations;
};

const QStringList allFilters() { return VLMPerspectiveSettingsProtocol::actionFilterIdentifiers(); }

// What each tab offers, by identifier.
Offer offerFor(const QString& id)
{
    // Review also takes "incomplete", the older name of "remaining", so a setting stored under
    // that name is still accepted.
    const QStringList remainingOnly{VLMPerspectiveActionFilterRemaining, VLMPerspectiveActionFilterIncomplete, VLMPerspectiveActionFilterAll};
    // The Inbox and Forecast do not offer "next": if it is stored for one of them, it is refused
    // on reading and the default "remaining" stays.
    QStringList withoutNext = allFilters();
    withoutNext.removeAll(VLMPerspectiveActionFilterNext);
    if (id == VLMSidebarTabIdentifierInbox)
        return {withoutNext, {}, {QStringLiteral("none"), QStringLiteral("addedDate"), QStringLiteral("modifiedDate")}};
    if (id == VLMSidebarTabIdentifierProjects)
        return {allFilters(), VLMPerspectiveSettingsProtocol::projectSidebarFilterIdentifiers(),
                {QStringLiteral("none"), QStringLiteral("folder")}};
    if (id == VLMSidebarTabIdentifierTags)
        return {allFilters(), VLMPerspectiveSettingsProtocol::tagSidebarFilterIdentifiers(), {QStringLiteral("tag"), QStringLiteral("none")}};
    if (id == VLMSidebarTabIdentifierForecast)
        return {withoutNext, {}, {QStringLiteral("dueDate"), QStringLiteral("plannedDate"), QStringLiteral("deferDate")}};
    if (id == VLMSidebarTabIdentifierFlaggedItems)
        return {allFilters(), {}, {QStringLiteral("none"), QStringLiteral("project"), QStringLiteral("tag"), QStringLiteral("dueDate")}};
    if (id == VLMSidebarTabIdentifierNearbyItems)
        return {allFilters(), VLMPerspectiveSettingsProtocol::tagSidebarFilterIdentifiers(), {QStringLiteral("tag")}};
    if (id == VLMSidebarTabIdentifierReview)
        return {remainingOnly, VLMPerspectiveSettingsProtocol::projectSidebarFilterIdentifiers(),
                {QStringLiteral("nextReviewDate"), QStringLiteral("folder"), QStringLiteral("none")}};
    // Search ends up here, and so does any identifier not named above, including the empty one of
    // default-constructed settings. A new tab without its own branch would get this offer.
    return {allFilters(), {}, {QStringLiteral("none"), QStringLiteral("project"), QStringLiteral("tag")}};
}

} // namespace

std::optional<VLMBuiltinPerspectiveSettings> VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(const QString& id)
{
    struct Row {
        QString id;
        VLMPerspectiveContentTree tree;
        const char* image;
        QString filter;
        QString sidebar;
        const char* collation;
        const char* sort;
        bool inbox;
    };
    using T = VLMPerspectiveContentTree;
    // The filters, groupings and sort orders here are not checked against offerFor. Keep them
    // within the tab's offer: a default outside it would take effect, but setValueForKey would
    // refuse to set it again once changed.
    static const Row rows[] = {
        {VLMSidebarTabIdentifierInbox, T::Inbox, "inbox", VLMPerspectiveActionFilterRemaining, {}, "none", "manual", false},
        {VLMSidebarTabIdentifierProjects, T::Projects, "projects", VLMPerspectiveActionFilterAvailable,
         VLMPerspectiveRemainingProjectsSidebarFilter, "none", "manual", true},
        {VLMSidebarTabIdentifierTags, T::Tags, "tags", VLMPerspectiveActionFilterAvailable, VLMPerspectiveActiveTagsSidebarFilter,
         "tag", "manual", false},
        {VLMSidebarTabIdentifierForecast, T::Forecast, "forecast", VLMPerspectiveActionFilterRemaining, {}, "dueDate", "dueDate", false},
        {VLMSidebarTabIdentifierFlaggedItems, T::Flagged, "flagged", VLMPerspectiveActionFilterAvailable, {}, "none", "dueDate", false},
        {VLMSidebarTabIdentifierNearbyItems, T::Nearby, "nearby", VLMPerspectiveActionFilterAvailable, VLMPerspectiveActiveTagsSidebarFilter,
         "tag", "manual", false},
        {VLMSidebarTabIdentifierReview, T::Review, "review", VLMPerspectiveActionFilterRemaining, VLMPerspectiveActiveProjectsSidebarFilter,
         "nextReviewDate", "nextReviewDate", false},
        {VLMSidebarTabIdentifierSearch, T::Search, "search", VLMPerspectiveActionFilterAll, {}, "none", "manual", false},
    };
    for (const Row& r : rows) {
        if (r.id != id)
            continue;
        VLMBuiltinPerspectiveSettings s;
        s.identifier_ = r.id;
        s.tree_ = r.tree;
        s.defaultImageName_ = QString::fromLatin1(r.image);
        s.filter_ = r.filter;
        s.sidebarFilter_ = r.sidebar;
        s.collation_ = QString::fromLatin1(r.collation);
        s.sort_ = QString::fromLatin1(r.sort);
        s.includesInbox_ = r.inbox;
        // The shortcut starts out the same for every tab. What the row does not name keeps its
        // member default: no new window and no application parts.
        s.keyCombo_ = VLMPerspectiveDefaultKeyComboDictionary();
        return s;
    }
    return std::nullopt;
}

QString VLMBuiltinPerspectiveSettings::iconName() const
{
    return extension_ && !extension_->imageName.isEmpty() ? extension_->imageName : defaultImageName_;
}

// Must agree with contentPredicate, whose key paths are those of this entity: Review tests project
// infos, the other trees test tasks.
QString VLMBuiltinPerspectiveSettings::contentEntityName() const
{
    return tree_ == VLMPerspectiveContentTree::Review ? VLMProjectInfoEntityName : VLMTaskEntityName;
}

// Combines the tree's own condition with the action filter. The sidebar filter, grouping and sort
// order play no part here, so changing them leaves the predicate the same.
TDOPredicatePtr VLMBuiltinPerspectiveSettings::contentPredicate() const
{
    // A filter identifier without a predicate counts as "no restriction", so the lists below never
    // contain a null predicate.
    TDOPredicatePtr filter = actionFilterPredicateForIdentifier(filter_);
    if (!filter)
        filter = TDOTruePredicate();
    switch (tree_) {
    case VLMPerspectiveContentTree::Inbox:
        return TDOAndPredicateFromPredicates({VLMTaskInInboxPredicate(), filter});
    // The test for no project info keeps out tasks that stand for a project, leaving the flagged
    // actions.
    case VLMPerspectiveContentTree::Flagged:
        return TDOAndPredicateFromPredicates(
            {TDOKeyPathTruePredicate(VLMTaskEffectiveFlagged), TDOKeyPathIsNilPredicate(VLMTaskProjectInfo), filter});
    // Either date is enough: a task with a planned date but no due date is included, one with
    // neither is not. Unlike Flagged, this does not exclude tasks that have a project info.
    case VLMPerspectiveContentTree::Forecast:
        return TDOAndPredicateFromPredicates({TDOOrPredicateFromPredicates({TDOKeyPathIsNotNilPredicate(VLMTaskEffectiveDateDue),
                                                                            TDOKeyPathIsNotNilPredicate(VLMTaskEffectiveDatePlanned)}),
                                              filter});
    case VLMPerspectiveContentTree::Projects: {
        // The projects are the tree's own rows; the content is their actions (and the inbox's, when shown).
        const TDOPredicatePtr actions = TDOKeyPathIsNilPredicate(VLMTaskProjectInfo);
        // includesInbox_ comes from the defaults table alone and has no key, so it is neither
        // stored nor settable by key.
        return includesInbox_ ? TDOAndPredicateFromPredicates({actions, filter})
                              : TDOAndPredicateFromPredicates({actions, TDOKeyPathFalsePredicate(VLMTaskEffectiveInInbox), filter});
    }
    case VLMPerspectiveContentTree::Tags:
    case VLMPerspectiveContentTree::Nearby:
        return TDOAndPredicateFromPredicates({TDOKeyPathIsNilPredicate(VLMTaskProjectInfo), filter});
    // A project without a next review date is left out. The action filter is written for tasks,
    // while the rows here are project infos, so it is adapted before being combined.
    case VLMPerspectiveContentTree::Review:
        return TDOAndPredicateFromPredicates(
            {TDOKeyPathIsNotNilPredicate(VLMProjectInfoNextReviewDate), VLMProjectTaskCompareToUnderlyingPredicate(filter)});
    // Search comes here: only its action filter applies, and the text being searched for is not
    // part of this predicate.
    default:
        return filter;
    }
}

bool VLMBuiltinPerspectiveSettings::setKeyComboDictionary(const QVariantMap& dictionary)
{
    // All or nothing: a dictionary that cannot be normalized leaves the present shortcut in place.
    const auto normalized = VLMPerspectiveNormalizedKeyComboDictionary(dictionary);
    if (!normalized)
        return false;
    keyCombo_ = *normalized;
    return true;
}

// The new-window and shortcut keys also give an empty list, although they are settable: they have
// no fixed choices, and setValueForKey handles them before asking here.
QStringList VLMBuiltinPerspectiveSettings::allowedValuesForKey(const QString& key) const
{
    const Offer offer = offerFor(identifier_);
    if (key == VLMBuiltinPerspectiveFilterIdentifierKey)
        return offer.filters;
    if (key == VLMBuiltinPerspectiveSidebarFilterIdentifierKey)
        return offer.sidebarFilters;
    if (key == VLMBuiltinPerspectiveCollationIdentifierKey)
        return offer.collations;
    if (key == VLMBuiltinPerspectiveSortIdentifierKey)
        return sortIdentifiers();
    return {};
}

QVariant VLMBuiltinPerspectiveSettings::valueForKey(const QString& key) const
{
    if (key == VLMBuiltinPerspectiveFilterIdentifierKey) return filter_;
    if (key == VLMBuiltinPerspectiveSidebarFilterIdentifierKey) return sidebarFilter_;
    if (key == VLMBuiltinPerspectiveCollationIdentifierKey) return collation_;
    if (key == VLMBuiltinPerspectiveSortIdentifierKey) return sort_;
    if (key == VLMBuiltinPerspectiveAlwaysOpenInNewWindowKey) return alwaysOpenInNewWindow_;
    if (key == VLMBuiltinPerspectiveKeyComboKey) return keyCombo_;
    return {};
}

// Types must match exactly, with no conversion: for the new-window key the number 1 or the string
// "true" is refused, though QVariant could turn either into a bool.
bool VLMBuiltinPerspectiveSettings::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == VLMBuiltinPerspectiveAlwaysOpenInNewWindowKey) {
        if (value.metaType().id() != QMetaType::Bool)
            return false;
        alwaysOpenInNewWindow_ = value.toBool();
        return true;
    }
    if (key == VLMBuiltinPerspectiveKeyComboKey)
        return value.metaType().id() == QMetaType::QVariantMap && setKeyComboDictionary(value.toMap());
    // An unknown key has an empty list and is refused here, which is why the last branch below can
    // take the sort key for granted.
    const QStringList allowed = allowedValuesForKey(key);
    if (value.metaType().id() != QMetaType::QString || !allowed.contains(value.toString()))
        return false;
    const QString s = value.toString();
    if (key == VLMBuiltinPerspectiveFilterIdentifierKey) filter_ = s;
    else if (key == VLMBuiltinPerspectiveSidebarFilterIdentifierKey) sidebarFilter_ = s;
    else if (key == VLMBuiltinPerspectiveCollationIdentifierKey) collation_ = s;
    else sort_ = s;
    return true;
}

// The same six keys are present whatever their values, an empty sidebar filter included; comparing
// two settings key by key relies on this.
QVariantMap VLMBuiltinPerspectiveSettings::propertyList() const
{
    QVariantMap out;
    for (const QString& key : {VLMBuiltinPerspectiveFilterIdentifierKey, VLMBuiltinPerspectiveSidebarFilterIdentifierKey,
                               VLMBuiltinPerspectiveCollationIdentifierKey, VLMBuiltinPerspectiveSortIdentifierKey,
                               VLMBuiltinPerspectiveAlwaysOpenInNewWindowKey, VLMBuiltinPerspectiveKeyComboKey})
        out.insert(key, valueForKey(key));
    return out;
}

QVariantMap VLMBuiltinPerspectiveSettings::propertyListDifferingFrom(const VLMBuiltinPerspectiveSettings& defaults) const
{
    QVariantMap out;
    const QVariantMap mine = propertyList();
    const QVariantMap theirs = defaults.propertyList();
    // The shortcut dictionary is compared and stored as a whole, so changing one entry in it
    // stores all of them.
    for (auto it = mine.constBegin(); it != mine.constEnd(); ++it)
        if (theirs.value(it.key()) != it.value())
            out.insert(it.key(), it.value());
    return out;
}

VLMBuiltinPerspectiveSettings VLMBuiltinPerspectiveSettings::settingsApplyingPropertyList(const VLMBuiltinPerspectiveSettings& defaults,
                                                                                          const QVariant& stored)
{
    VLMBuiltinPerspectiveSettings s = defaults;
    // Covers a tab with nothing stored as well as a stored value of the wrong type; both give the
    // plain defaults.
    if (stored.metaType().id() != QMetaType::QVariantMap)
        return s;
    const QVariantMap map = stored.toMap();
    // Each entry is judged alone. For the Inbox, a stored filter "next" with alwaysOpenInNewWindow
    // true gives the filter "remaining" and still opens a new window.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        s.setValueForKey(it.value(), it.key()); // a value the tab does not offer leaves the default
    return s;
}
