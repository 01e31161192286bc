/*
 * Builds the content outline's rows and decides which are shown, in what order and under which
 * groups, for a general base tree, the inbox and the projects tree. The base turns stored settings
 * into selected descriptions plus ready-made predicates, a sort and a collator, and the overrides
 * the tree calls while arranging read those. A change of selection goes through changeSelection,
 * and a change in the model arrives at objectsDidChange, which names the affected rows or asks for
 * the top level again. The inbox takes its top level and its change notices from a live fetch,
 * while the projects tree derives its top level from source objects. An association carries a
 * sidebar's selection into the content as those sources. Rows, descriptions and back pointers are
 * held raw here, so destruction and detaching have to happen in the order the code keeps.
 */
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Two constants can stand for the remaining filter, the perspective's and the tree's. Mapping one
// onto the other here lets later code compare filter_ and look up descriptions with a single
// spelling; other text passes through unchanged.
QString normalizedCompletionFilter(const QString& filter)
{
    return filter == VLMPerspectiveActionFilterRemaining ? VLMActionFilterRemaining : filter;
}

// A null result means no restriction, since taskMatches lets a missing predicate pass.
// VLMActionFilterAll ends up there, and so does any identifier not listed here.
TDOPredicatePtr predicateForActionFilter(const QString& filter)
{
    if (filter == VLMActionFilterNext)
        return effectiveNextTaskFilterPredicate();
    if (filter == VLMActionFilterAvailable)
        return effectiveAvailableTaskFilterPredicate();
    if (filter == VLMActionFilterRemaining)
        return effectiveRemainingTaskFilterPredicate();
    if (filter == VLMActionFilterCompleted)
        return completedTaskFilterPredicate();
    if (filter == VLMActionFilterDropped)
        return droppedTaskFilterPredicate();
    return nullptr;
}

// An empty title marks an identifier that cannot be offered: the constructor leaves such entries
// out of the completion list.
QString completionFilterTitle(const QString& identifier)
{
    if (identifier == VLMActionFilterNext) return VLMTr::tr("Next Actions");
    if (identifier == VLMActionFilterAvailable) return VLMTr::tr("Available");
    if (identifier == VLMActionFilterRemaining) return VLMTr::tr("Remaining");
    if (identifier == VLMActionFilterAll) return VLMTr::tr("All");
    if (identifier == VLMActionFilterCompleted) return VLMTr::tr("Completed");
    if (identifier == VLMActionFilterDropped) return VLMTr::tr("Dropped");
    return {};
}

// The duration filters in menu order, with their bound in minutes (0: none).
struct DurationFilter {
    QString identifier;
    // For most entries this is an inclusive upper bound. The entry for more than an hour also
    // holds 60, but predicateForDurationFilter handles that identifier before it reads the table.
    qint64 minutes;
};
const std::vector<DurationFilter>& durationFilters()
{
    static const std::vector<DurationFilter> filters{
        {VLMActionDurationFilterAny, 0},       {VLMActionDurationFilter5Minutes, 5},
        {VLMActionDurationFilter15Minutes, 15}, {VLMActionDurationFilter30Minutes, 30},
        {VLMActionDurationFilter1Hour, 60},     {VLMActionDurationFilterLong, 60},
        {VLMActionDurationFilterUnestimated, 0},
    };
    return filters;
}

// The three fixed titles have to come first: two of them have 0 minutes, and 0 % 60 is 0, so they
// would otherwise be titled as zero hours. Of the rest, 60 becomes 1 hour and 15 stays 15 minutes.
QString durationFilterTitle(const DurationFilter& filter)
{
    if (filter.identifier == VLMActionDurationFilterAny) return VLMTr::tr("Any Duration");
    if (filter.identifier == VLMActionDurationFilterLong) return VLMTr::tr("More Than an Hour");
    if (filter.identifier == VLMActionDurationFilterUnestimated) return VLMTr::tr("No Estimate");
    if (filter.minutes % 60 == 0)
        return VLMTr::tr("%n Hour(s) or Less", nullptr, int(filter.minutes / 60));
    return VLMTr::tr("%n Minute(s) or Less", nullptr, int(filter.minutes));
}

// The two special identifiers are decided before the loop. VLMActionDurationFilterLong carries 60
// in the table, so the loop would turn it into "at most 60", the opposite of what it selects. An
// action estimated at exactly 60 minutes passes the one-hour filter and not the long one; one at
// 61 does the reverse.
TDOPredicatePtr predicateForDurationFilter(const QString& identifier)
{
    if (identifier == VLMActionDurationFilterUnestimated)
        return TDOKeyPathIsNilPredicate(VLMTaskEstimatedMinutes);
    if (identifier == VLMActionDurationFilterLong)
        return TDOKeyPathCompareToValuePredicate(VLMTaskEstimatedMinutes, TDOPredicateGreaterThan, qint64(60));
    // The test for minutes above 0 keeps VLMActionDurationFilterAny out, so it falls through to
    // null, meaning no restriction.
    for (const DurationFilter& filter : durationFilters())
        if (filter.identifier == identifier && filter.minutes > 0)
            return TDOKeyPathCompareToValuePredicate(VLMTaskEstimatedMinutes, TDOPredicateLessThanOrEqualTo,
                                                     filter.minutes);
    return nullptr;
}

// Tests the effective flag rather than the action's own. The "any" choice and unknown identifiers
// give null, which taskMatches lets pass.
TDOPredicatePtr predicateForFlaggedFilter(const QString& identifier)
{
    if (identifier == VLMActionFlaggedFilterFlagged)
        return TDOKeyPathTruePredicate(VLMTaskEffectiveFlagged);
    if (identifier == VLMActionFlaggedFilterUnflagged)
        return TDOKeyPathFalsePredicate(VLMTaskEffectiveFlagged);
    return nullptr;
}

// Missing settings and values that are not strings both become an empty string. No description is
// expected to match that, so the caller's pick falls back to its default.
QString settingText(const VLMTreeSettings* settings, const QString& key)
{
    const QVariant value = settings ? settings->treeSettingForKey(key) : QVariant();
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

// The top of an inbox item's chain: in the inbox itself, under no inbox item.
bool isTopOfInbox(const VLMTask* task)
{
    // Deleted tasks and project roots are turned away before the parent is read, so the chain is
    // followed from a live action alone.
    if (!task->isInInbox() || task->isProjectRoot() || task->hasBeenDeletedOrInvalidated())
        return false;
    const VLMTask* parent = task->parent();
    return !parent || !(parent->isInInbox() || parent->isEffectiveInInbox());
}

// Walks the folder depth first in section order, so projects come out in outline order. The caller
// passes the same `seen` set for several folders: a project reached through a folder and again
// through a chosen subfolder is listed once, at its first place.
void appendProjectsOfFolder(const VLMEditingContext* context, VLMFolder* folder,
                            std::vector<platform::KeyValueObservable*>& out, std::unordered_set<VLMTask*>& seen)
{
    for (TDOObject* section : VLMFolderChildSections(context, folder)) {
        if (auto* project = dynamic_cast<VLMProjectInfo*>(section)) {
            if (VLMTask* task = project->task(); task && seen.insert(task).second)
                out.push_back(task);
        } else if (auto* child = dynamic_cast<VLMFolder*>(section)) {
            appendProjectsOfFolder(context, child, out, seen);
        }
    }
}

// The sections from the top of the library down to the project: its
// folders, outermost first, then the project itself.
void sectionPathOf(const VLMProjectInfo* project, std::vector<const TDOObject*>& out)
{
    // The caller's buffer is reused between comparisons, so what the last project left in it has
    // to go first.
    out.clear();
    out.push_back(project);
    for (const VLMFolder* folder = project->folder(); folder; folder = folder->parent())
        out.push_back(folder);
    // The folders were collected from the inside out; reversing puts the outermost at index 0,
    // which lets two paths be compared level by level.
    std::reverse(out.begin(), out.end());
}

// Whether the first project comes before the second in outline order (the
// order appendProjectsOfFolder gives them from the top of the library).
bool projectPrecedesInOutline(const VLMProjectInfo* a, const VLMProjectInfo* b)
{
    // These buffers keep their capacity between calls, as this runs once per comparison of a sort.
    // Both are refilled below before they are read.
    thread_local std::vector<const TDOObject*> pathA, pathB;
    sectionPathOf(a, pathA);
    sectionPathOf(b, pathB);
    const size_t common = std::min(pathA.size(), pathB.size());
    // At the first difference everything above is shared, so the two sections are siblings and can
    // be ordered directly. With paths A, B, p and A, q the loop passes A and compares folder B
    // with project q.
    for (size_t i = 0; i < common; ++i)
        if (pathA[i] != pathB[i])
            return VLMFolderSectionPrecedes(pathA[i], pathB[i]);
    return false; // the same project (a project is never a folder above another)
}

// Whether a row above `node` stands for `object`: its own row (by either of
// a project's objects), or a group row collated by it.
bool isBelowRowOf(const BKTreeNode* node, const TDOObject* object, const TDOObject* sameObject = nullptr)
{
    // Group rows show a marker, not the object itself, so they can be recognised only by the
    // persistent identifier the marker takes from its source.
    const QString identifier = object->persistentIdentifier();
    // The walk starts at the parent, so a node's own row does not count, and it stops short of the
    // root. A null node has no rows above it and gives false.
    for (const BKTreeNode* up = node ? node->parentNode() : nullptr; up && !up->isRootNode(); up = up->parentNode()) {
        platform::KeyValueObservable* shown = up->representedObject();
        if (shown == object || (sameObject && shown == sameObject))
            return true;
        if (auto* marker = dynamic_cast<VLMCollationMarker*>(shown); marker && marker->persistentIdentifier() == identifier)
            return true;
    }
    return false;
}

} // namespace

// ---- the content base ----

VLMContentTreeOffer VLMContentTreeOffer::standard()
{
    // The general offer is everything the collator and the sort options know, less the next review
    // date, which is taken out of both lists.
    QStringList collations = VLMCollator::collationIdentifiers();
    collations.removeAll(VLMCollationIdentifierNextReviewDate);
    QStringList sorts = VLMPerspectiveSettingsProtocol::sortIdentifiers();
    sorts.removeAll(QStringLiteral("nextReviewDate"));
    return {{VLMActionFilterNext, VLMActionFilterAvailable, VLMActionFilterRemaining, VLMActionFilterAll,
             VLMActionFilterCompleted, VLMActionFilterDropped},
            collations,
            sorts};
}

VLMContentTreeOffer VLMContentTreeOffer::forBuiltinPerspective(const QString& tabIdentifier)
{
    // Starts from the standard offer and replaces just its groupings. A tab without built-in
    // settings therefore keeps the standard ones.
    VLMContentTreeOffer offer = standard();
    if (const std::optional<VLMBuiltinPerspectiveSettings> perspective =
            VLMBuiltinPerspectiveSettings::defaultSettingsForIdentifier(tabIdentifier))
        offer.collations = perspective->allowedValuesForKey(VLMBuiltinPerspectiveCollationIdentifierKey);
    return offer;
}

VLMContentTreeController::VLMContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                                   BKTreeOwner* treeOwner, const VLMTreeSettings* settings,
                                                   const VLMContentTreeOffer& offer)
    : VLMTreeController(editingContext, localDataStore, treeOwner, settings)
{
    // The lists are filled before any selection is made, because the selections below are pointers
    // into them. Identifiers without a title and repeats are dropped here.
    for (const QString& id : offer.completionFilters)
        if (const QString title = completionFilterTitle(id); !title.isEmpty() && !find(completions_, id))
            completions_.push_back(std::make_unique<VLMTreeDescription>(id, title));
    // The perspective may offer fewer groupings than the tree can make.
    const QVariant offered = settings ? settings->treeSettingForKey(VLMTreeSettingAvailableCollationsKey) : QVariant();
    // An invalid value means the perspective sets no limit. A valid but empty list is a limit too:
    // it rules out every grouping, the pick below then finds nothing, and the tree stays
    // ungrouped.
    const QStringList perspectiveCollations = offered.toStringList();
    for (const QString& id : offer.collations) {
        // The collator made here is a probe that is thrown away at once, which is why it gets no
        // context. The ungrouped identifier needs its own test, since makeCollator answers none
        // for it as well as for unknown ones.
        const bool known = id == VLMPerspectiveUngroupedCollationIdentifier || VLMCollator::makeCollator(id, nullptr);
        if (!known || find(collations_, id) || (offered.isValid() && !perspectiveCollations.contains(id)))
            continue;
        collations_.push_back(std::make_unique<VLMTreeDescription>(id, VLMCollator::titleForIdentifier(id)));
    }
    for (const QString& id : offer.sorts)
        if (!find(sorts_, id))
            if (std::unique_ptr<VLMSortingOption> sort = VLMMakeSortDescription(id))
                sorts_.push_back(std::move(sort));
    for (const DurationFilter& filter : durationFilters())
        durations_.push_back(std::make_unique<VLMTreeDescription>(filter.identifier, durationFilterTitle(filter)));
    for (const auto& [id, title] : {std::pair{VLMActionFlaggedFilterAny, VLMTr::tr("Flagged and Unflagged")},
                                    std::pair{VLMActionFlaggedFilterFlagged, VLMTr::tr("Flagged")},
                                    std::pair{VLMActionFlaggedFilterUnflagged, VLMTr::tr("Unflagged")}})
        flags_.push_back(std::make_unique<VLMTreeDescription>(id, title));

    // What the settings select; anything the tree does not offer falls back to the default.
    const QVariant filter = settings ? settings->treeSettingForKey(VLMTreeSettingActionFilterKey) : QVariant();
    // The selections are applied directly and not through changeSelection, so construction neither
    // notifies observers nor arranges the tree. Without a stored filter, the remaining actions are
    // shown.
    applyCompletionFilter(normalizedCompletionFilter(filter.isValid() ? filter.toString() : VLMActionFilterRemaining));
    auto pick = [](const Descriptions& list, const QString& id, const QString& fallback) {
        const VLMTreeDescription* found = find(list, id);
        return found ? found : find(list, fallback);
    };
    // The cast holds because sorts_ is filled from VLMMakeSortDescription alone.
    sort_ = static_cast<const VLMSortingOption*>(pick(sorts_, settingText(settings, VLMTreeSettingSortKey), VLMSortIdentifierManual));
    duration_ = pick(durations_, settingText(settings, VLMTreeSettingActionDurationFilterKey), VLMActionDurationFilterAny);
    durationPredicate_ = duration_ ? predicateForDurationFilter(duration_->identifier()) : nullptr;
    flagged_ = pick(flags_, settingText(settings, VLMTreeSettingActionFlaggedFilterKey), VLMActionFlaggedFilterAny);
    flaggedPredicate_ = flagged_ ? predicateForFlaggedFilter(flagged_->identifier()) : nullptr;
    applyCollation(pick(collations_, settingText(settings, VLMTreeSettingCollationKey),
                        VLMPerspectiveUngroupedCollationIdentifier));
}

VLMContentTreeController::~VLMContentTreeController()
{
    // The sidebar must not reach a content that is going.
    if (association_)
        association_->detach(false);
    // The pending timer's closure holds a bare pointer to this controller, so it must not fire
    // after destruction.
    dayTimer_.cancel();
}

// The pointers are borrowed: the controller owns the descriptions, and the lists are not touched
// again after construction, so the pointers stay valid for as long as the controller does.
std::vector<const VLMTreeDescription*> VLMContentTreeController::listOf(const Descriptions& descriptions)
{
    std::vector<const VLMTreeDescription*> out;
    out.reserve(descriptions.size());
    for (const auto& d : descriptions)
        out.push_back(d.get());
    return out;
}

const VLMTreeDescription* VLMContentTreeController::find(const Descriptions& descriptions, const QString& identifier)
{
    for (const auto& d : descriptions)
        if (d->identifier() == identifier)
            return d.get();
    return nullptr;
}

// Compares addresses, not identifiers, so a description from another controller is refused even if
// it names the same choice. Null is accepted and clears the selection.
bool VLMContentTreeController::isOneOf(const Descriptions& descriptions, const VLMTreeDescription* description) const
{
    return !description || std::any_of(descriptions.begin(), descriptions.end(),
                                        [description](const auto& d) { return d.get() == description; });
}

// Arranges unconditionally, so the setters compare with the current value first and skip the call
// when nothing would change.
void VLMContentTreeController::changeSelection(const QString& binding, const std::function<void()>& apply)
{
    // Observers hear the new value with the tree already arranged for it.
    willChangeValueForKey(binding);
    apply();
    arrangeTree();
    didChangeValueForKey(binding);
}

// Sets the three parts of the filter together. The predicate follows the identifier even when the
// tree has no description for it: the inbox does not offer VLMActionFilterNext, yet given that
// filter it applies the predicate while completion_ stays null.
void VLMContentTreeController::applyCompletionFilter(const QString& identifier)
{
    filter_ = identifier;
    completion_ = find(completions_, identifier);
    filterPredicate_ = predicateForActionFilter(identifier);
}

// Collators are kept per identifier once made. Switching to another grouping and back finds the
// same collator with the same markers, so the group rows keep their objects.
void VLMContentTreeController::applyCollation(const VLMTreeDescription* description)
{
    collation_ = description;
    collator_ = nullptr;
    if (description) {
        // The reference is into the map, so making the collator fills the slot for next time. For
        // the ungrouped identifier the slot stays empty and collator_ ends up null, which is what
        // turns grouping off.
        std::unique_ptr<VLMCollator>& collator = collators_[description->identifier()];
        if (!collator)
            collator = VLMCollator::makeCollator(description->identifier(), editingContext());
        collator_ = collator.get();
    }
    // The recorded day belonged to the former grouping. Clearing it keeps dayChangedSinceGrouping
    // from answering true until groupChildObjects has run for the new one.
    groupedDay_ = QDate();
    // Replaces the former collation's timer, or just cancels it when the new one does not depend
    // on time.
    scheduleDayBoundary();
}

void VLMContentTreeController::setActionFilter(const QString& filter)
{
    // Normalising before the comparison means that the perspective's spelling of the filter
    // already in use counts as no change.
    const QString identifier = normalizedCompletionFilter(filter);
    if (identifier == filter_)
        return;
    changeSelection(VLMContentTreeControllerSelectedActionCompletionFilterDescriptionBinding,
                    [&] { applyCompletionFilter(identifier); });
}

void VLMContentTreeController::setSearchString(const QString& searchString)
{
    if (searchString == search_)
        return;
    changeSelection(VLMContentTreeControllerSearchStringKeyPath, [&] {
        search_ = searchString;
        // Text that yields no search terms gets no predicate, so it hides nothing; the text itself
        // is still stored and reported to observers.
        searchPredicate_ = VLMSearchTermsFromString(searchString).isEmpty()
                               ? nullptr
                               : VLMSearchPredicate(searchString, VLMSearchOptionNone);
    });
}

std::vector<const VLMSortingOption*> VLMContentTreeController::availableSortDescriptions() const
{
    std::vector<const VLMSortingOption*> out;
    for (const auto& d : sorts_)
        out.push_back(static_cast<const VLMSortingOption*>(d.get()));
    return out;
}

// False means the description is not one of this tree's. Choosing the current one again succeeds
// without arranging.
bool VLMContentTreeController::setSelectedSortDescription(const VLMSortingOption* description)
{
    if (!isOneOf(sorts_, description))
        return false;
    if (description != sort_)
        changeSelection(VLMContentTreeControllerSelectedSortDescriptionBinding, [&] { sort_ = description; });
    return true;
}

std::vector<const VLMTreeDescription*> VLMContentTreeController::availableCollationDescriptions() const
{
    return listOf(collations_);
}

bool VLMContentTreeController::setSelectedCollationDescription(const VLMTreeDescription* description)
{
    if (!isOneOf(collations_, description))
        return false;
    // The identity check matters beyond speed: applyCollation forgets the grouped day and restarts
    // the timer, which a repeated choice should not cause.
    if (description != collation_)
        changeSelection(VLMContentTreeControllerSelectedCollationDescriptionBinding, [&] { applyCollation(description); });
    return true;
}

std::vector<const VLMTreeDescription*> VLMContentTreeController::availableActionCompletionFilterDescriptions() const
{
    return listOf(completions_);
}

bool VLMContentTreeController::setSelectedActionCompletionFilterDescription(const VLMTreeDescription* description)
{
    if (!isOneOf(completions_, description))
        return false;
    // None shows every action, as an unknown filter does.
    const QString identifier = description ? description->identifier() : QString();
    // Both are compared because completion_ is null for a filter the tree does not offer. Choosing
    // null then leaves completion_ unchanged, but the filter text still has to be cleared for
    // every action to show.
    if (description != completion_ || identifier != filter_)
        changeSelection(VLMContentTreeControllerSelectedActionCompletionFilterDescriptionBinding,
                        [&] { applyCompletionFilter(identifier); });
    return true;
}

std::vector<const VLMTreeDescription*> VLMContentTreeController::availableActionDurationFilterDescriptions() const
{
    return listOf(durations_);
}

bool VLMContentTreeController::setSelectedActionDurationFilterDescription(const VLMTreeDescription* description)
{
    if (!isOneOf(durations_, description))
        return false;
    if (description != duration_)
        changeSelection(VLMContentTreeControllerSelectedActionDurationFilterDescriptionBinding, [&] {
            // The description and its predicate change together before the tree is arranged, since
            // taskMatches reads the predicate alone.
            duration_ = description;
            durationPredicate_ = description ? predicateForDurationFilter(description->identifier()) : nullptr;
        });
    return true;
}

std::vector<const VLMTreeDescription*> VLMContentTreeController::availableActionFlaggedFilterDescriptions() const
{
    return listOf(flags_);
}

bool VLMContentTreeController::setSelectedActionFlaggedFilterDescription(const VLMTreeDescription* description)
{
    if (!isOneOf(flags_, description))
        return false;
    if (description != flagged_)
        changeSelection(VLMContentTreeControllerSelectedActionFlaggedFilterDescriptionBinding, [&] {
            flagged_ = description;
            flaggedPredicate_ = description ? predicateForFlaggedFilter(description->identifier()) : nullptr;
        });
    return true;
}

bool VLMContentTreeController::setSelectedDescriptionForBinding(const QString& binding,
                                                                const VLMTreeDescription* description)
{
    // The argument may come from any of the lists, so membership in sorts_ is checked before the
    // cast. An unknown binding answers false and changes nothing.
    if (binding == VLMContentTreeControllerSelectedSortDescriptionBinding)
        return isOneOf(sorts_, description)
            && setSelectedSortDescription(static_cast<const VLMSortingOption*>(description));
    if (binding == VLMContentTreeControllerSelectedCollationDescriptionBinding)
        return setSelectedCollationDescription(description);
    if (binding == VLMContentTreeControllerSelectedActionCompletionFilterDescriptionBinding)
        return setSelectedActionCompletionFilterDescription(description);
    if (binding == VLMContentTreeControllerSelectedActionDurationFilterDescriptionBinding)
        return setSelectedActionDurationFilterDescription(description);
    if (binding == VLMContentTreeControllerSelectedActionFlaggedFilterDescriptionBinding)
        return setSelectedActionFlaggedFilterDescription(description);
    return false;
}

bool VLMContentTreeController::showsProjectHierarchy() const
{
    return collator_ && collator_->identifier() == VLMCollationIdentifierProject;
}

QVariant VLMContentTreeController::valueForKey(const QString& key) const
{
    // The descriptions are held as const while the variant helper takes a mutable pointer; the
    // cast serves that signature and nothing is modified here.
    auto object = [](const VLMTreeDescription* d) {
        return platform::keyValueObjectVariant(const_cast<VLMTreeDescription*>(d));
    };
    if (key == VLMContentTreeControllerSelectedSortDescriptionBinding) return object(sort_);
    if (key == VLMContentTreeControllerSelectedCollationDescriptionBinding) return object(collation_);
    if (key == VLMContentTreeControllerSelectedActionCompletionFilterDescriptionBinding) return object(completion_);
    if (key == VLMContentTreeControllerSelectedActionDurationFilterDescriptionBinding) return object(duration_);
    if (key == VLMContentTreeControllerSelectedActionFlaggedFilterDescriptionBinding) return object(flagged_);
    if (key == VLMContentTreeControllerSearchStringKeyPath) return search_;
    return VLMTreeController::valueForKey(key);
}

// ---- export ----

QString VLMContentTreeController::exportTitle() const
{
    return {};
}

bool VLMContentTreeController::exporterShowProjectAsAction() const
{
    return false;
}

// Names the project just when the outline does not already show it. The node's ancestors are
// tested against both the project's root action and its project info, because a row or a group
// marker may stand for either.
QString VLMContentTreeController::exportContainingProjectTitleForTask(const VLMTask* task, const BKTreeNode* node) const
{
    // An inbox item's assigned project is its containing one.
    if (!task || task->hasBeenDeletedOrInvalidated() || task->isProjectRoot())
        return {};
    VLMTask* project = task->containingProject();
    if (!project || isBelowRowOf(node, project, project->projectInfo()))
        return {};
    return project->displayName();
}

QString VLMContentTreeController::exportContainingTagNamesForTask(const VLMTask* task, const BKTreeNode* node) const
{
    if (!task || task->hasBeenDeletedOrInvalidated())
        return {};
    const std::vector<VLMContext*> tags = task->orderedTags();
    // A single tag is left out when its own row or group is already above the action. With two or
    // more tags the full list is given even under one of them, as that row tells nothing about the
    // others.
    if (tags.empty() || (tags.size() == 1 && isBelowRowOf(node, tags.front())))
        return {};
    return task->commaSeparatedTagNames();
}

// ---- following a sidebar ----

QString VLMContentTreeController::sidebarKeyAffectingSources() const
{
    // The association observes this key on the sidebar. The base follows the selected nodes; a
    // subclass that takes its sources from something else has to name that here.
    return BKTreeControllerSelectedNodesBinding;
}

// The base has no sources to set, so following a sidebar does nothing until a subclass overrides
// this.
void VLMContentTreeController::setSourceNodesFromSidebar(VLMTabTreeController*) {}

void VLMContentTreeController::sidebarDidChange(VLMTabTreeController*) {}

// The caller owns the result, and destroying it ends the link. Constructing it ends whatever
// association the content had before, and enabling it hands over the sidebar's present selection
// at once. Without a sidebar the answer is null and the content's current association is left
// alone.
std::unique_ptr<VLMContentTreeAssociation> VLMContentTreeController::makeEnabledContentAssociation(
    VLMTabTreeController* sidebar)
{
    if (!sidebar)
        return nullptr;
    auto association = std::make_unique<VLMContentTreeAssociation>(sidebar, this);
    association->enable();
    return association;
}

// All four filters must let the action through, and a missing predicate counts as passing.
bool VLMContentTreeController::taskMatches(const VLMTask* task) const
{
    return (!filterPredicate_ || filterPredicate_->evaluateWithObject(task))
        && (!durationPredicate_ || durationPredicate_->evaluateWithObject(task))
        && (!flaggedPredicate_ || flaggedPredicate_->evaluateWithObject(task))
        && (!searchPredicate_ || searchPredicate_->evaluateWithObject(task));
}

// An action that fails the filters is still shown when something below it passes, so matches keep
// their containers. Under the remaining filter, a completed group with one remaining action stays
// visible. Children that are in the inbox are skipped and cannot keep their parent in view.
bool VLMContentTreeController::taskIsShown(const VLMTask* task) const
{
    if (taskMatches(task))
        return true;
    for (VLMTask* child : task->children())
        if (!child->isInInbox() && taskIsShown(child))
            return true;
    return false;
}

bool VLMContentTreeController::shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode*) const
{
    if (auto* task = dynamic_cast<VLMTask*>(child))
        return taskIsShown(task);
    return true;
}

// A sort without descriptors leaves the children in model order. The node is ignored, so
// supportsEdit may ask with a null one.
bool VLMContentTreeController::sortsChildrenOfNode(const BKTreeNode*) const
{
    return sort_ && !sort_->sortDescriptors().empty();
}

bool VLMContentTreeController::childObjectLessThan(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                                                   const BKTreeNode*) const
{
    // Needs a selected sort, which sortsChildrenOfNode has to confirm first.
    return sort_->compare(a, b) < 0;
}

// Groups exist at the top level alone; children further down keep their plain nesting.
bool VLMContentTreeController::groupsChildrenOfNode(const BKTreeNode* node) const
{
    return collator_ && node->isRootNode();
}

std::vector<BKTreeChildGroup> VLMContentTreeController::groupChildObjects(
    const BKTreeNode*, const std::vector<platform::KeyValueObservable*>& children) const
{
    // One reading of the clock serves both the recorded day and the buckets. Two readings could
    // fall on either side of midnight and leave the day saying the groups are current when they
    // are not.
    const QDateTime now = editingContext()->now();
    groupedDay_ = now.toLocalTime().date();
    return collator_->groupRows(children, now);
}

bool VLMContentTreeController::supportsEdit(BKTreeEdit edit) const
{
    // Under a sort the sort decides the order of siblings, so moving a row up or down would have
    // no visible place to take effect.
    if ((edit == BKTreeEdit::ReorganizeUp || edit == BKTreeEdit::ReorganizeDown) && sortsChildrenOfNode(nullptr))
        return false;
    return VLMTreeController::supportsEdit(edit);
}

// True when the groups shown were made on another local day. Groupings that do not depend on time,
// and trees not grouped since the collation was chosen, answer false.
bool VLMContentTreeController::dayChangedSinceGrouping() const
{
    return collator_ && collator_->dependsOnTime() && groupedDay_.isValid()
        && editingContext()->now().toLocalTime().date() != groupedDay_;
}

void VLMContentTreeController::scheduleDayBoundary()
{
    dayTimer_.cancel();
    if (!collator_ || !collator_->dependsOnTime())
        return;
    const QDateTime now = editingContext()->now();
    const QDateTime boundary = collator_->nextTimeBoundary(now);
    if (!boundary.isValid())
        return;
    // At most an hour at a time: the clock may jump (sleep, a new time zone).
    const double wait = std::clamp(double(now.msecsTo(boundary)) / 1000.0, 0.001, 3600.0);
    dayTimer_ = platform::RunLoop::performAfterDelay(wait, [this] { noteTimeChanged(); });
}

// Most wake-ups come before the boundary and regroup nothing. The next wait is scheduled either
// way, which keeps the chain of hourly checks going.
void VLMContentTreeController::noteTimeChanged()
{
    if (dayChangedSinceGrouping())
        noteChildrenOfObjectChanged(content());
    scheduleDayBoundary();
}

void VLMContentTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                const std::vector<TDOObject*>& updated,
                                                const std::vector<TDOObject*>& deleted)
{
    // Whether a group is shown follows from the actions below it: a change
    // to an action is a change to each of its containers' rows.
    std::vector<platform::KeyValueObservable*> objects;
    std::unordered_set<platform::KeyValueObservable*> seen;
    // Each object is named once. The climb through the parents ends at the first container already
    // seen, since the containers of a live one were added along with it; many changed siblings
    // therefore walk their shared ancestors a single time.
    auto add = [&](TDOObject* object) {
        if (!object || !seen.insert(object).second)
            return;
        objects.push_back(object);
        if (auto* task = dynamic_cast<VLMTask*>(object); task && !task->hasBeenDeletedOrInvalidated())
            for (VLMTask* up = task->parent(); up && seen.insert(up).second; up = up->parent())
                objects.push_back(up);
    };
    // A group row's project, folder or tag changing may rename, reorder or regroup the groups.
    bool regroup = dayChangedSinceGrouping();
    for (const auto* list : {&inserted, &updated, &deleted}) {
        for (TDOObject* object : *list) {
            // Asked for every object, even once a regroup is certain, because the call also brings
            // the name of that object's marker up to date.
            if (collator_ && collator_->objectChangeMayRegroup(object))
                regroup = true;
            // A link between an action and a tag has no row of its own, so its change is passed on
            // as a change of the action. Other kinds of object name no row here and can matter
            // through the regroup alone.
            if (auto* link = dynamic_cast<VLMTaskToTag*>(object))
                add(link->task());
            else if (dynamic_cast<VLMTask*>(object))
                add(object);
        }
    }
    // Queuing keeps the row changes and the regrouping in one batch, flushed after both have been
    // noted.
    startQueuingChanges();
    if (!objects.empty())
        noteObjectsChanged(objects);
    if (regroup)
        noteChildrenOfObjectChanged(content());
    flushQueuedChanges();
}

// ---- the top-level fetch ----

namespace {
std::vector<TDOObject*> objectsOf(const platform::Notification& notification, const QString& key)
{
    const TDOObjectSet set = TDOObjectSetFromUserInfo(notification.userInfo, key);
    return std::vector<TDOObject*>(set.begin(), set.end());
}
} // namespace

VLMContentTreeTopLevelFetch::VLMContentTreeTopLevelFetch(VLMEditingContext* editingContext,
                                                         VLMXMLDataStore* localDataStore, Hooks hooks)
    : context_(editingContext), hooks_(std::move(hooks))
{
    // Two owners are possible. A shared fetch belongs to the store's caches and is merely borrowed
    // through fetch_; without caches, own_ holds a private one and fetch_ points at it.
    if (VLMDataStoreCaches* caches = localDataStore ? VLMDataStoreCaches::forDataStore(localDataStore) : nullptr) {
        fetch_ = hooks_.shared(caches);
        // The caches, and the shared fetch with them, go when the store closes.
        storeWillClose_ = platform::NotificationCenter::defaultCenter().addObserver(
            VLMXMLDataStoreWillCloseNotification, localDataStore, [this](const platform::Notification&) {
                storeWillClose_.reset();
                // The observation is dropped before the private fetch takes over, and follow()
                // then subscribes to the new one. members() and contains() go on answering through
                // fetch_ after the store has closed.
                members_.reset(); // the fetch went with the caches
                own_ = hooks_.make(context_);
                fetch_ = own_.get();
                follow();
            });
    } else {
        own_ = hooks_.make(context_);
        fetch_ = own_.get();
    }
    follow();
}

VLMContentTreeTopLevelFetch::~VLMContentTreeTopLevelFetch() = default;

void VLMContentTreeTopLevelFetch::follow()
{
    members_ = fetch_->addObserver(VLMLiveFetchObjectsKey, 0, [this](const platform::KeyValueChange& change) {
        // Changes are announced before and after they happen; acting on the early notice would
        // report members the fetch does not hold yet.
        if (change.isPrior)
            return;
        // The change is just remembered here. contextDidPost delivers it with the next
        // notification of the context, so the tree can handle new members and changed objects
        // together.
        membersChanged_ = true;
        if (hooks_.membersChangedBy) {
            std::vector<TDOObject*> objects;
            objects.reserve(size_t(change.changedObjects.size()));
            for (const QVariant& value : change.changedObjects)
                if (TDOObject* object = TDOObject::objectFromVariant(value))
                    objects.push_back(object);
            hooks_.membersChangedBy(change.kind, objects);
        }
    });
    // Registered after the fetch's own observers: every notification reaches
    // the fetch before it reaches this one.
    notifications_ = platform::NotificationCenter::defaultCenter().addObserver(
        QString(), static_cast<TDOEditingContext*>(context_),
        [this](const platform::Notification& notification) { contextDidPost(notification); });
}

// Clears the flag while passing it on, so a change of members is reported once. An
// objects-did-change notice carries it along with the three lists; any other notification reports
// the members alone, and does nothing when they have not changed.
void VLMContentTreeTopLevelFetch::contextDidPost(const platform::Notification& notification)
{
    if (notification.name == TDOEditingContextObjectsDidChangeNotification) {
        hooks_.objectsDidChange(objectsOf(notification, TDOInsertedObjectsKey), objectsOf(notification, TDOUpdatedObjectsKey),
                                objectsOf(notification, TDODeletedObjectsKey), std::exchange(membersChanged_, false));
    } else if (std::exchange(membersChanged_, false)) {
        hooks_.membersDidChange();
    }
}

// Spares the tree from arranging for edits of text. That holds just in a plain tree: a search, a
// sort or a grouping may depend on a name or a modification date, and then all updates are
// returned.
std::vector<TDOObject*> VLMContentTreeTopLevelFetch::updatesThatMayArrange(const VLMContentTreeController& tree,
                                                                          const std::vector<TDOObject*>& updated)
{
    const VLMSortingOption* sort = tree.selectedSortDescription();
    if (!tree.searchString().isEmpty() || (sort && !sort->sortDescriptors().empty()) || tree.collator())
        return updated;
    static const QSet<QString> textOnly{VLMNamedObjectName, VLMNamedObjectNote, VLMNamedObjectPlainTextNote,
                                        VLMNamedObjectHierarchicalName, VLMDatedObjectDateModified};
    std::vector<TDOObject*> out;
    out.reserve(updated.size());
    for (TDOObject* object : updated) {
        // An action changed in its name and modification date is dropped, while one changed in its
        // name and rank is kept, because rank is not in the set. An empty set of keys says nothing
        // about what changed, so that object is kept too, as are objects other than actions.
        const QSet<QString>& keys = object->changedKeys();
        const bool onlyText = dynamic_cast<VLMTask*>(object) && !keys.isEmpty()
                           && std::all_of(keys.begin(), keys.end(), [](const QString& key) { return textOnly.contains(key); });
        if (!onlyText)
            out.push_back(object);
    }
    return out;
}

bool VLMContentTreeTopLevelFetch::contains(const TDOObject* object) const
{
    return fetch_ && fetch_->containsObject(object);
}

const TDOObjectSet& VLMContentTreeTopLevelFetch::members() const
{
    // The function returns a reference, so the empty answer has to outlive the call.
    static const TDOObjectSet none;
    return fetch_ ? fetch_->objects() : none;
}

// ---- Inbox ----

VLMInboxContentTreeController::VLMInboxContentTreeController(VLMEditingContext* editingContext,
                                                             VLMXMLDataStore* localDataStore, BKTreeOwner* treeOwner,
                                                             const VLMTreeSettings* settings)
    : VLMContentTreeController(editingContext, localDataStore, treeOwner, settings,
                               {{VLMActionFilterAvailable, VLMActionFilterRemaining, VLMActionFilterAll,
                                 VLMActionFilterCompleted, VLMActionFilterDropped},
                                {VLMPerspectiveUngroupedCollationIdentifier, VLMCollationIdentifierAddedDate,
                                 VLMCollationIdentifierModifiedDate},
                                VLMContentTreeOffer::standard().sorts})
{
    // The hooks hold a bare pointer to this controller; the controller owns the fetch, which keeps
    // the two lifetimes together.
    top_ = std::make_unique<VLMContentTreeTopLevelFetch>(
        editingContext, localDataStore,
        VLMContentTreeTopLevelFetch::Hooks{
            [](VLMDataStoreCaches* caches) { return caches->inboxTasksFetch(); },
            [](VLMEditingContext* context) { return VLMMakeInboxTasksLiveFetch(context); },
            [this](const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                   const std::vector<TDOObject*>& deleted, bool membersChanged) {
                // The outer batch joins the base's row changes with a change of members, so an
                // action entering the inbox is not arranged for separately. The base is called by
                // its qualified name because this class's own override is empty.
                startQueuingChanges();
                VLMContentTreeController::objectsDidChange(
                    inserted, VLMContentTreeTopLevelFetch::updatesThatMayArrange(*this, updated), deleted);
                if (membersChanged)
                    noteChildrenOfObjectChanged(content());
                flushQueuedChanges();
            },
            [this] { noteChildrenOfObjectChanged(content()); }});
}

VLMInboxContentTreeController::~VLMInboxContentTreeController() = default;

// Empty because the same changes arrive through the top-level fetch's hook, after the fetch has
// updated its members. Handling them here as well would arrange twice, the first time from the old
// members.
void VLMInboxContentTreeController::objectsDidChange(const std::vector<TDOObject*>&, const std::vector<TDOObject*>&,
                                                     const std::vector<TDOObject*>&)
{
}

QString VLMInboxContentTreeController::exportTitle() const
{
    return VLMTr::tr("Inbox");
}

std::vector<platform::KeyValueObservable*> VLMInboxContentTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    std::vector<platform::KeyValueObservable*> out;
    if (node->isRootNode()) {
        // Each member is checked again: an arrangement before the fetch heard
        // a change shows what it showed, and the fetch's change follows.
        std::vector<VLMTask*> top;
        for (TDOObject* object : top_->members())
            if (auto* task = static_cast<VLMTask*>(object); isTopOfInbox(task))
                top.push_back(task);
        // The fetch's members come from a set, whose order says nothing about the outline, so the
        // rank decides.
        VLMSortByRank(top);
        out.assign(top.begin(), top.end());
    } else if (auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(node))) {
        // Children are returned unfiltered; shouldShowChildObject later decides which of them get
        // a row.
        for (VLMTask* child : task->children())
            out.push_back(child);
    }
    return out;
}

// A null entry stands for the root. An empty list means the object has no place in this tree, so
// nothing needs arranging for it.
std::vector<platform::KeyValueObservable*> VLMInboxContentTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    auto* task = dynamic_cast<VLMTask*>(object);
    if (!task || task->hasBeenDeletedOrInvalidated())
        return {};
    if (isTopOfInbox(task))
        return {nullptr};
    // Not the root for a top-level action outside the inbox (a project's):
    // it leaves or enters the inbox through the fetch's members.
    if (!task->parent())
        return {};
    return {task->parent()};
}

std::optional<VLMTreeController::Container> VLMInboxContentTreeController::containerForNode(const BKTreeNode* node) const
{
    // New items may be added at the top level of the inbox, so the root answers a container that
    // names no object.
    if (node->isRootNode())
        return Container{nullptr};
    return VLMContentTreeController::containerForNode(node);
}

// ---- Projects ----

VLMProjectsContentTreeController::VLMProjectsContentTreeController(VLMEditingContext* editingContext,
                                                                   VLMXMLDataStore* localDataStore,
                                                                   BKTreeOwner* treeOwner, const VLMTreeSettings* settings)
    : VLMContentTreeController(editingContext, localDataStore, treeOwner, settings,
                               VLMContentTreeOffer::forBuiltinPerspective(VLMSidebarTabIdentifierProjects))
{
}

VLMProjectsContentTreeController::~VLMProjectsContentTreeController() = default;

QString VLMProjectsContentTreeController::exportTitle() const
{
    return VLMTr::tr("Projects");
}

// Sources are reduced to project infos and folders: a project's root action is replaced by its
// info and other objects are dropped. Without that, the same choice could arrive in two forms and
// sourceIndexOf, which looks up infos and folders, would miss it.
void VLMProjectsContentTreeController::setSourceObjects(const std::vector<TDOObject*>& sources)
{
    std::vector<TDOObject*> kept;
    for (TDOObject* source : sources) {
        if (auto* task = dynamic_cast<VLMTask*>(source); task && task->projectInfo())
            kept.push_back(task->projectInfo());
        else if (dynamic_cast<VLMProjectInfo*>(source) || dynamic_cast<VLMFolder*>(source))
            kept.push_back(source);
    }
    // The order counts in this comparison, because the order of the sources is the order of the
    // rows.
    if (kept == sources_)
        return;
    sources_ = std::move(kept);
    sourceIndexes_.clear();
    for (size_t i = 0; i < sources_.size(); ++i)
        sourceIndexes_.emplace(sources_[i], i);
    noteChildrenOfObjectChanged(content());
}

// Looks at the project and each folder above it and returns the lowest index found. With project p
// chosen at 2 and its outer folder at 0, the answer is 0, as p is first listed through the folder.
// Deleted sources are passed over, and no answer means that no source holds the project.
std::optional<size_t> VLMProjectsContentTreeController::sourceIndexOf(const VLMProjectInfo* project) const
{
    std::optional<size_t> first;
    const auto consider = [&](const TDOObject* section) {
        if (auto found = sourceIndexes_.find(section);
            found != sourceIndexes_.end() && !section->hasBeenDeletedOrInvalidated() && (!first || found->second < *first))
            first = found->second;
    };
    consider(project);
    for (const VLMFolder* folder = project->folder(); folder; folder = folder->parent())
        consider(folder);
    return first;
}

// At the top level the tree can place just the changed projects, using isModelChildOfNode and
// modelChildPrecedes. Those two and modelChildrenOfNode describe the same list in two ways, so a
// change to the membership or order in one has to be made in the other.
bool VLMProjectsContentTreeController::arrangesChangedChildrenOnly(const BKTreeNode* node) const
{
    return node->isRootNode();
}

bool VLMProjectsContentTreeController::isModelChildOfNode(platform::KeyValueObservable* object, const BKTreeNode* node) const
{
    // As modelChildrenOfNode answers the top level: a live project the
    // sources hold, or with nothing chosen, any project the filter lets through.
    auto* task = dynamic_cast<VLMTask*>(object);
    if (!node->isRootNode() || !task || task->hasBeenDeletedOrInvalidated())
        return false;
    const VLMProjectInfo* project = task->projectInfo();
    // The link must hold in both directions: an action that its project info no longer names as
    // its root is not a row here.
    if (!project || project->hasBeenDeletedOrInvalidated() || project->task() != task)
        return false;
    if (showsAllProjects_)
        return taskIsShown(task);
    return sourceIndexOf(project).has_value();
}

bool VLMProjectsContentTreeController::modelChildPrecedes(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                                                          const BKTreeNode*) const
{
    // The sources' order first (the first source holding each), then the outline's.
    const VLMProjectInfo* x = static_cast<VLMTask*>(a)->projectInfo();
    const VLMProjectInfo* y = static_cast<VLMTask*>(b)->projectInfo();
    if (!showsAllProjects_) {
        // Both rows are expected to be held by some source, as isModelChildOfNode requires; the
        // fallback of 0 just keeps the comparison defined. Projects under the same source go on to
        // the outline order below.
        const size_t sx = sourceIndexOf(x).value_or(0), sy = sourceIndexOf(y).value_or(0);
        if (sx != sy)
            return sx < sy;
    }
    return projectPrecedesInOutline(x, y);
}

std::vector<platform::KeyValueObservable*> VLMProjectsContentTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    std::vector<platform::KeyValueObservable*> out;
    if (node->isRootNode()) {
        std::unordered_set<VLMTask*> seen;
        std::vector<TDOObject*> everything;
        // With nothing chosen, the sections at the top of the library act as the sources.
        // `everything` is a copy of that list, so it stays valid through the loop.
        if (showsAllProjects_) // the top level in its order, as every folder orders its sections
            everything = VLMFolderChildSections(editingContext(), nullptr);
        for (TDOObject* source : showsAllProjects_ ? everything : sources_) {
            if (source->hasBeenDeletedOrInvalidated())
                continue;
            if (auto* project = dynamic_cast<VLMProjectInfo*>(source)) {
                // A project chosen by itself and also inside a chosen folder gets one row, because
                // this and appendProjectsOfFolder share `seen`.
                if (VLMTask* task = project->task(); task && seen.insert(task).second)
                    out.push_back(task);
            } else if (auto* folder = dynamic_cast<VLMFolder*>(source)) {
                appendProjectsOfFolder(editingContext(), folder, out, seen);
            }
        }
        // Not chosen one by one, a project shows when it has something the filter lets through.
        if (showsAllProjects_)
            std::erase_if(out, [this](platform::KeyValueObservable* object) {
                auto* task = dynamic_cast<VLMTask*>(object);
                return task && !taskIsShown(task);
            });
    } else if (auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(node))) {
        for (VLMTask* child : task->children())
            out.push_back(child);
    }
    return out;
}

bool VLMProjectsContentTreeController::shouldShowChildObject(platform::KeyValueObservable* child,
                                                             const BKTreeNode* parent) const
{
    auto* task = dynamic_cast<VLMTask*>(child);
    if (!task)
        return true;
    // Has to come before the call to the base, which would hide a project whose actions all fail
    // the filters. With all projects shown, modelChildrenOfNode has already removed those.
    if (task->isProjectRoot())
        return true; // a chosen project is shown, whatever its actions
    if (task->isInInbox())
        return false; // assigned but not yet filed: the inbox's
    return VLMContentTreeController::shouldShowChildObject(child, parent);
}

std::vector<platform::KeyValueObservable*> VLMProjectsContentTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    auto* tdo = dynamic_cast<TDOObject*>(object);
    if (!tdo || tdo->hasBeenDeletedOrInvalidated())
        return {};
    // A project or folder changing may change which projects the sources hold.
    if (dynamic_cast<VLMFolder*>(tdo) || dynamic_cast<VLMProjectInfo*>(tdo))
        return {nullptr};
    if (auto* task = dynamic_cast<VLMTask*>(tdo))
        return {task->isProjectRoot() ? nullptr : task->parent()};
    return {};
}

std::optional<VLMTreeController::Container> VLMProjectsContentTreeController::containerForNode(const BKTreeNode* node) const
{
    if (node->isRootNode())
        return std::nullopt; // actions belong to a project
    return VLMContentTreeController::containerForNode(node);
}

bool VLMProjectsContentTreeController::canEditNode(const BKTreeNode* node, BKTreeEdit edit) const
{
    if (!VLMContentTreeController::canEditNode(node, edit))
        return false;
    // A project's row holds its actions; it is moved and deleted in the sidebar.
    auto* task = static_cast<VLMTask*>(modelObjectOfNode(node));
    // Adding is allowed in a project's row, since new actions go inside it. Edits that would move
    // or remove the row itself are refused by the default branch.
    switch (edit) {
    case BKTreeEdit::AddItem:
    case BKTreeEdit::AddItemAndIndent:
    case BKTreeEdit::AddEmptyGroup: return true;
    case BKTreeEdit::Outdent:
    // An action directly under a project cannot move out, because its parent row is the project's
    // root. One level deeper, under an action group, it can, and lands directly in the project.
    case BKTreeEdit::ReorganizeLeft:
        // Out of a project's row would leave the action without a project.
        return !task->isProjectRoot() && node->parentNode() && !node->parentNode()->isRootNode()
            && !static_cast<VLMTask*>(modelObjectOfNode(node->parentNode()))->isProjectRoot();
    default: return !task->isProjectRoot();
    }
}

void VLMProjectsContentTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                        const std::vector<TDOObject*>& updated,
                                                        const std::vector<TDOObject*>& deleted)
{
    // Holds back arranging until the base's notes, the named projects and a possible full pass are
    // all in. The base opens and flushes its own batch inside this one.
    startQueuingChanges();
    VLMContentTreeController::objectsDidChange(inserted, updated, deleted);
    // The base names each action with the containers it is in now (an
    // action's former container is among the changed objects, its children
    // having changed); the top level is arranged from the projects named, so
    // everything else that may change a project's place or whether it shows
    // must name it too.
    std::vector<platform::KeyValueObservable*> named;
    bool wholeTopLevel = false;
    for (const auto* list : {&inserted, &updated, &deleted}) {
        for (TDOObject* object : *list) {
            if (dynamic_cast<VLMFolder*>(object)) {
                // A folder that came, went or moved moves every project in it;
                // its names and counts place nothing.
                const QSet<QString>& keys = object->changedKeys();
                // Folders in the inserted and deleted lists count without looking at their keys.
                // An updated one counts for a new parent or a new rank, so renaming a folder
                // leaves the top level alone.
                if (list != &updated || keys.contains(VLMTreeObjectParent) || keys.contains(VLMNamedObjectRank))
                    wholeTopLevel = true;
            } else if (auto* project = dynamic_cast<VLMProjectInfo*>(object)) {
                // Its folder or status: its own row.
                if (VLMTask* task = project->task())
                    named.push_back(task);
                else
                    wholeTopLevel = true;
            }
        }
    }
    if (!named.empty())
        noteObjectsChanged(named);
    if (wholeTopLevel)
        noteChildrenOfObjectChanged(content());
    flushQueuedChanges();
}

std::unique_ptr<VLMContentTreeAssociation> VLMProjectsContentTreeController::makeContentAssociationWithSidebarTreeController(
    VLMProjectsTabTreeController* sidebar)
{
    return makeEnabledContentAssociation(sidebar);
}

// An empty selection means every project, not none. The selected nodes are taken in sorted order,
// which becomes the order of the sources and so of the rows.
void VLMProjectsContentTreeController::setSourceNodesFromSidebar(VLMTabTreeController* sidebar)
{
    std::vector<TDOObject*> sources;
    const std::vector<BKTreeNode*> selected = sidebar->sortedSelectedNodes();
    for (BKTreeNode* node : selected)
        if (TDOObject* object = VLMTreeController::modelObjectOfNode(node))
            sources.push_back(object);
    const bool all = selected.empty();
    const bool modeChanged = all != showsAllProjects_;
    // Set before setSourceObjects, which may ask for an arrangement that reads this mode.
    showsAllProjects_ = all;
    if (modeChanged)
        sources_.clear();
    setSourceObjects(sources);
    // Needed when the selection becomes empty: the old sources were cleared above, so
    // setSourceObjects finds an empty list equal to an empty list and returns without noting a
    // change.
    if (modeChanged)
        noteChildrenOfObjectChanged(content());
}

// ---- association ----

VLMContentTreeAssociation::VLMContentTreeAssociation(VLMTabTreeController* sidebar, VLMContentTreeController* content)
    : sidebar_(sidebar), content_(content)
{
    // With either side missing, both are cleared and the association stays inert: enable() returns
    // early, and detach() finds nothing to undo.
    if (!sidebar_ || !content_) {
        sidebar_ = nullptr;
        content_ = nullptr;
        return;
    }
    // A content follows one sidebar at a time.
    if (content_->association_)
        content_->association_->invalidate();
    // Both sides hold a plain pointer back to this association. detach() removes them, and the
    // destructor relies on it doing so.
    content_->association_ = this;
    sidebar_->associations_.push_back(this);
    observation_ = sidebar_->addObserver(content_->sidebarKeyAffectingSources(), 0,
                                         [this](const platform::KeyValueChange& change) {
                                             if (!change.isPrior)
                                                 sidebarKeyDidChange();
                                         });
    // The content learns which sidebar it follows right away, but its sources stay as they are
    // until enable() is called.
    content_->sidebarDidChange(sidebar_);
}

VLMContentTreeAssociation::~VLMContentTreeAssociation()
{
    *alive_ = false;
    invalidate();
}

void VLMContentTreeAssociation::enable()
{
    // Repeated calls do nothing. The first one hands over the present selection instead of waiting
    // for the next change of it.
    if (enabled_ || !sidebar_)
        return;
    enabled_ = true;
    content_->setSourceNodesFromSidebar(sidebar_);
    content_->sidebarDidChange(sidebar_);
}

// Stops new sources from reaching the content but keeps the observation: the content still hears
// sidebarDidChange, and enable() can resume with the selection of that moment.
void VLMContentTreeAssociation::disable()
{
    enabled_ = false;
}

void VLMContentTreeAssociation::invalidate()
{
    detach(true);
}

void VLMContentTreeAssociation::sidebarKeyDidChange()
{
    // The owner puts the content's change inside the outline's batch; by the
    // time it runs either tree may have gone.
    const std::weak_ptr<bool> alive = alive_;
    sidebar_->performSelectedNodesDidChange([this, alive] {
        // Covers a destroyed association, one being destroyed, and one that lives on but has been
        // detached, which is recognised by its null sidebar.
        if (const auto living = alive.lock(); !living || !*living || !sidebar_)
            return;
        if (enabled_)
            content_->setSourceNodesFromSidebar(sidebar_);
        // Both pointers are cleared together in detach(), so testing content_ again covers an
        // association that ended while the sources were being set.
        if (content_)
            content_->sidebarDidChange(sidebar_);
    });
}

// Safe to repeat, as later calls find both pointers null. With tellContent false the content gets
// no call back, which its destructor needs because it is already being torn down.
void VLMContentTreeAssociation::detach(bool tellContent)
{
    enabled_ = false;
    observation_.reset();
    if (sidebar_)
        std::erase(sidebar_->associations_, this);
    // The content is kept in a local and the fields are cleared before it is called, so that
    // whatever it does in response finds this association already detached.
    VLMContentTreeController* content = content_;
    sidebar_ = nullptr;
    content_ = nullptr;
    // If the content has since taken up another association, that newer link is left untouched and
    // the content is not told that its sidebar is gone.
    if (content && content->association_ == this) {
        content->association_ = nullptr;
        if (tellContent)
            content->sidebarDidChange(nullptr);
    }
}
