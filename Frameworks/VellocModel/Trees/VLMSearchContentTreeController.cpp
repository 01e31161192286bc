/*
 * Builds the rows of a search: projects and inbox items whose actions, or actions below them, pass
 * the search words, scope and filters. A first pass over the registered actions fills a map that
 * counts the results at and below each shown row, and the tree callbacks then ask that map which
 * rows to show. When objects change, each touched action is evaluated again and its difference is
 * carried up its chain of rows, unless the change is large enough to drop the map. The row methods
 * are const and fill mutable caches on demand, so they first bring the criteria up to date. The
 * top level is cached separately, because it can go stale while the counts stay right.
 */
#include "VellocModel/Trees/VLMSearchContentTreeController.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"
#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"
#include "VellocModel/VLMTr.h"

#include <unordered_set>

namespace {

// The content trees' filters, read from the selections the base offers
// (the same predicates its own rows are filtered by).
TDOPredicatePtr completionFilterPredicate(const QString& filter)
{
    // Null stands for no condition, and matchesNow skips a null predicate. The "all" filter and
    // any unlisted string end there, so they let every action through.
    if (filter == VLMActionFilterNext) return effectiveNextTaskFilterPredicate();
    if (filter == VLMActionFilterAvailable) return effectiveAvailableTaskFilterPredicate();
    if (filter == VLMActionFilterRemaining) return effectiveRemainingTaskFilterPredicate();
    if (filter == VLMActionFilterCompleted) return completedTaskFilterPredicate();
    if (filter == VLMActionFilterDropped) return droppedTaskFilterPredicate();
    return nullptr;
}

TDOPredicatePtr durationFilterPredicate(const VLMTreeDescription* description)
{
    // Without a description the identifier is empty, matches no known filter, and the function
    // ends in the null that means no condition.
    const QString id = description ? description->identifier() : QString();
    if (id == VLMActionDurationFilterUnestimated)
        return TDOKeyPathIsNilPredicate(VLMTaskEstimatedMinutes);
    // The bounds meet at 60 minutes without overlapping: an estimate of 60 passes the one-hour
    // filter, which is inclusive, and fails this one, which is strict.
    if (id == VLMActionDurationFilterLong)
        return TDOKeyPathCompareToValuePredicate(VLMTaskEstimatedMinutes, TDOPredicateGreaterThan, qint64(60));
    const std::pair<QString, qint64> bounds[] = {{VLMActionDurationFilter5Minutes, 5}, {VLMActionDurationFilter15Minutes, 15},
                                                 {VLMActionDurationFilter30Minutes, 30}, {VLMActionDurationFilter1Hour, 60}};
    // Each bound is an upper limit only, so the choices nest: an estimate of 5 minutes passes all
    // four, one of 20 passes only the 30-minute and one-hour ones.
    for (const auto& [bound, minutes] : bounds)
        if (id == bound)
            return TDOKeyPathCompareToValuePredicate(VLMTaskEstimatedMinutes, TDOPredicateLessThanOrEqualTo, minutes);
    return nullptr;
}

TDOPredicatePtr flaggedFilterPredicate(const VLMTreeDescription* description)
{
    const QString id = description ? description->identifier() : QString();
    if (id == VLMActionFlaggedFilterFlagged)
        return TDOKeyPathTruePredicate(VLMTaskEffectiveFlagged);
    if (id == VLMActionFlaggedFilterUnflagged)
        return TDOKeyPathFalsePredicate(VLMTaskEffectiveFlagged);
    return nullptr;
}

// An inbox item, itself or through the item holding it: its children are all its rows.
bool isInInboxChain(const VLMTask* task)
{
    return task->isInInbox() || task->isEffectiveInInbox();
}

// The top of an inbox chain: in the inbox itself, under no inbox item.
bool isTopOfInbox(const VLMTask* task)
{
    // A project's root action is always laid out with the projects, so it is ruled out here even
    // if it is flagged as in the inbox.
    if (!task->isInInbox() || task->isProjectRoot() || task->hasBeenDeletedOrInvalidated())
        return false;
    const VLMTask* parent = task->parent();
    // An inbox item whose parent lies in a project counts as a top too, since that parent is no
    // part of an inbox chain. With inbox item A holding inbox item B, A is a top and B is not.
    return !parent || !isInInboxChain(parent);
}

// Under a project or an action of one, an item still in the inbox is the inbox's row.
bool isRowBelow(const VLMTask* parent, const VLMTask* child)
{
    return !child->isInInbox() || isInInboxChain(parent);
}

// The row an action is shown under: none at the top level (a project's
// root action, the top of an inbox chain), else its parent.
const VLMTask* rowParentOf(const VLMTask* task)
{
    return task->isProjectRoot() || isTopOfInbox(task) ? nullptr : task->parent();
}

} // namespace

// The local case leaves the switch and shares the last return, which also catches an integer cast
// to the enum that is none of its values.
QString VLMSearchScopeString(VLMSearchScope scope)
{
    switch (scope) {
    case VLMSearchScope::Remaining: return QStringLiteral("remaining");
    case VLMSearchScope::Everything: return QStringLiteral("everything");
    case VLMSearchScope::Local: break;
    }
    return QStringLiteral("local");
}

VLMSearchScope VLMSearchScopeFromString(const QString& string)
{
    if (string == QLatin1String("remaining"))
        return VLMSearchScope::Remaining;
    if (string == QLatin1String("everything"))
        return VLMSearchScope::Everything;
    return VLMSearchScope::Local;
}

// The empty string for the local scope is not a filter to set: setSearchScope replaces it with
// "all" before it touches the tree.
QString VLMActionFilterForSearchScope(VLMSearchScope scope)
{
    switch (scope) {
    case VLMSearchScope::Remaining: return VLMPerspectiveRemainingActionCompletionFilter;
    case VLMSearchScope::Everything: return VLMPerspectiveAllActionCompletionFilter;
    case VLMSearchScope::Local: break;
    }
    return {};
}

VLMSearchScope VLMSearchScopeForActionFilter(const QString& filter)
{
    if (filter == VLMPerspectiveAllActionCompletionFilter)
        return VLMSearchScope::Everything;
    // Two constants are accepted for the same scope, while VLMActionFilterForSearchScope gives
    // back only the first, so a round trip settles on that one.
    if (filter == VLMPerspectiveRemainingActionCompletionFilter || filter == VLMPerspectiveActionFilterRemaining)
        return VLMSearchScope::Remaining;
    return VLMSearchScope::Local;
}

VLMSearchContentTreeController::VLMSearchContentTreeController(VLMEditingContext* editingContext,
                                                               VLMXMLDataStore* localDataStore, BKTreeOwner* treeOwner,
                                                               const VLMTreeSettings* settings)
    : VLMProjectsContentTreeController(editingContext, localDataStore, treeOwner, settings)
{
}

VLMSearchContentTreeController::~VLMSearchContentTreeController() = default;

// The local scope is a flag of its own because its filter is "all", which would otherwise read as
// Everything.
VLMSearchScope VLMSearchContentTreeController::searchScope() const
{
    return local_ ? VLMSearchScope::Local : VLMSearchScopeForActionFilter(actionFilter());
}

void VLMSearchContentTreeController::setSearchScope(VLMSearchScope scope)
{
    if (scope == searchScope())
        return;
    willChangeValueForKey(VLMSearchContentTreeControllerSearchScopeKey);
    // The flag has to change before the filter does, because setting the filter arranges the tree
    // and matchesNow reads the flag while that happens.
    local_ = scope == VLMSearchScope::Local;
    // Criteria holds no scope, so refreshCriteria cannot notice this change; the rows have to be
    // dropped by hand.
    forgetRows();
    const QString filter = local_ ? VLMActionFilterAll : VLMActionFilterForSearchScope(scope);
    // Going from Local to Everything keeps the filter at "all", so there is nothing to set and the
    // tree is arranged directly.
    if (filter != actionFilter())
        setActionFilter(filter); // arranges the tree
    else
        arrangeTree();
    didChangeValueForKey(VLMSearchContentTreeControllerSearchScopeKey);
}

void VLMSearchContentTreeController::setLocalScopePredicate(TDOPredicatePtr contentPredicate)
{
    if (contentPredicate == localPredicate_)
        return;
    localPredicate_ = std::move(contentPredicate);
    // Outside the local scope the predicate is only stored. Picking Local later drops the rows in
    // setSearchScope, so the stored predicate is then applied to every action.
    if (!local_)
        return;
    forgetRows();
    arrangeTree();
}

QString VLMSearchContentTreeController::exportTitle() const
{
    return VLMTr::tr("Search");
}

QVariant VLMSearchContentTreeController::valueForKey(const QString& key) const
{
    if (key == VLMSearchContentTreeControllerSearchScopeKey)
        return int(searchScope());
    return VLMProjectsContentTreeController::valueForKey(key);
}

// Builds the predicates again only when the filter, words, duration or flag differ from the last
// ones. It leaves the old rows in place but marks them invalid, so ensureRows must run before they
// are read. The local predicate and scope are not compared here; their setters call forgetRows
// instead.
void VLMSearchContentTreeController::refreshCriteria() const
{
    Criteria now{actionFilter(), searchString(), selectedActionDurationFilterDescription(),
                 selectedActionFlaggedFilterDescription()};
    if (criteriaValid_ && now == criteria_)
        return;
    criteria_ = std::move(now);
    criteriaValid_ = true;
    filterPredicate_ = completionFilterPredicate(criteria_.filter);
    durationPredicate_ = durationFilterPredicate(criteria_.duration);
    flaggedPredicate_ = flaggedFilterPredicate(criteria_.flagged);
    // A string that yields no search terms gives no predicate, so the other filters alone decide
    // the results.
    searchPredicate_ = VLMSearchTermsFromString(criteria_.search).isEmpty()
                           ? nullptr
                           : VLMSearchPredicate(criteria_.search, VLMSearchOptionIncludeNotes);
    rowsValid_ = false;
}

bool VLMSearchContentTreeController::matchesNow(const VLMTask* task) const
{
    // The words first: they rule out nearly everything, mostly without reading the action.
    return (!searchPredicate_ || searchPredicate_->evaluateWithObject(task))
        && (!local_ || !localPredicate_ || localPredicate_->evaluateWithObject(task))
        && (!filterPredicate_ || filterPredicate_->evaluateWithObject(task))
        && (!durationPredicate_ || durationPredicate_->evaluateWithObject(task))
        && (!flaggedPredicate_ || flaggedPredicate_->evaluateWithObject(task));
}

bool VLMSearchContentTreeController::taskMatchesSearch(const VLMTask* task) const
{
    // matchesNow uses the cached predicates as they are, so they must be refreshed first. The
    // deletion test comes before any predicate reads the action.
    refreshCriteria();
    return !task->hasBeenDeletedOrInvalidated() && matchesNow(task);
}

// Observers of the scope are also told when the completion filter changes, since searchScope is
// derived from it.
QStringList VLMSearchContentTreeController::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    if (key == VLMSearchContentTreeControllerSearchScopeKey)
        return {VLMContentTreeControllerSelectedActionCompletionFilterDescriptionBinding};
    return VLMProjectsContentTreeController::keyPathsForValuesAffectingValueForKey(key);
}

// A new entry starts with a count of 0 and must be followed by addAlong, which raises it; a row
// left at 0 is not shown. The parent is fixed at creation and stays the one its results were
// counted under until noteTaskChanged moves them.
VLMSearchContentTreeController::Row& VLMSearchContentTreeController::rowOf(const VLMTask* task) const
{
    auto [it, fresh] = rows_.try_emplace(task);
    if (fresh) {
        it->second.parent = rowParentOf(task);
        // A new row without a parent belongs in the cached top level, which does not hold it yet.
        if (!it->second.parent)
            topLevelValid_ = false;
    }
    return it->second;
}

// Walks up by the stored parents, not the current ones, so a count is taken back from the same
// rows it was given to. With project P holding group G, a match in G sets G and P to 1, and a
// second match sets both to 2. When one stops matching, both fall to 1 and stay shown.
void VLMSearchContentTreeController::addAlong(const VLMTask* task, int delta) const
{
    for (const VLMTask* at = task; at;) {
        auto it = rows_.find(at);
        if (it == rows_.end()) {
            rowOf(at);
            it = rows_.find(at);
        }
        it->second.count += delta;
        // Read the parent before the entry may be erased, as the walk continues from it.
        const VLMTask* up = it->second.parent;
        // A row with no results left has no entry at all, so finding a task in the map means it is
        // shown or about to be.
        if (it->second.count <= 0) {
            if (!up)
                topLevelValid_ = false;
            rows_.erase(it);
        }
        at = up;
    }
}

void VLMSearchContentTreeController::ensureRows() const
{
    refreshCriteria();
    if (rowsValid_)
        return;
    rows_.clear();
    topLevelValid_ = false;
    // Registered objects are live; most are never read (the words rule them out).
    for (TDOObject* object : editingContext()->registeredObjects(VLMTaskEntityName)) {
        auto* task = static_cast<const VLMTask*>(object);
        if (matchesNow(task)) {
            // The row may exist already, made as the parent of an earlier match. Its count then
            // grows by one for its own match.
            rowOf(task).matches = true;
            addAlong(task, 1);
        }
    }
    rowsValid_ = true;
}

void VLMSearchContentTreeController::forgetRows()
{
    rowsValid_ = false;
    rows_.clear();
    topLevelValid_ = false;
}

// Brings one action's row up to date in two steps: first its place, then whether it matches. Both
// work by differences, so calling it again for an unchanged action does nothing.
void VLMSearchContentTreeController::noteTaskChanged(const VLMTask* task)
{
    const bool live = !task->hasBeenDeletedOrInvalidated();
    // A deleted action is not asked for its parent; it is treated as having none, and its own
    // match is withdrawn below.
    const VLMTask* parent = live ? rowParentOf(task) : nullptr;
    // Moved (or gone): the results below it move from the rows it was under.
    if (auto it = rows_.find(task); it != rows_.end() && it->second.parent != parent) {
        const VLMTask* old = it->second.parent;
        // The whole count moves, not only the action's own match. A group with 2 results going
        // from project P to project Q takes 2 from P and adds 2 to Q, while its own count stays 2.
        const int count = it->second.count;
        it->second.parent = parent;
        // The cached top level survives a move only if the row was below another row both before
        // and after.
        topLevelValid_ = topLevelValid_ && old && parent;
        addAlong(old, -count);
        addAlong(parent, count);
    }
    // Look the row up again, since the walks above may have added or erased entries.
    auto it = rows_.find(task);
    const bool was = it != rows_.end() && it->second.matches;
    const bool now = live && matchesNow(task);
    if (was == now)
        return;
    if (now)
        rowOf(task).matches = true;
    else
        it->second.matches = false;
    // This can erase the row, so the iterator must not be used after it.
    addAlong(task, now ? 1 : -1);
}

std::vector<platform::KeyValueObservable*> VLMSearchContentTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    // With sources, or below the root, the base lists the children and shouldShowChildObject thins
    // them out by the counts.
    if (!node->isRootNode() || !sourceObjects().empty())
        return VLMProjectsContentTreeController::modelChildrenOfNode(node);
    ensureRows();
    if (!topLevelValid_) {
        // The inbox first (also items already given a project), in its order;
        // then the library's projects in outline order (folders and projects share one).
        std::vector<VLMTask*> inbox;
        std::vector<TDOObject*> library;
        for (const auto& [task, row] : rows_) {
            // Rows with a parent appear through that parent. A deleted action can keep an entry
            // while results are still counted under it, so it is skipped here.
            if (row.parent || row.count <= 0 || task->hasBeenDeletedOrInvalidated())
                continue;
            if (isTopOfInbox(task))
                inbox.push_back(const_cast<VLMTask*>(task));
            else
                library.push_back(const_cast<VLMTask*>(task));
        }
        VLMSortByRank(inbox);
        library = VLMSortedByRankPath(library, VLMRankPathSortingContainersFirst);
        topLevel_.assign(inbox.begin(), inbox.end());
        topLevel_.insert(topLevel_.end(), library.begin(), library.end());
        topLevelValid_ = true;
    }
    return topLevel_;
}

bool VLMSearchContentTreeController::shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const
{
    // Other kinds of object, such as folders, are not judged by the counts.
    auto* task = dynamic_cast<VLMTask*>(child);
    if (!task)
        return true;
    if (task->hasBeenDeletedOrInvalidated())
        return false;
    // Without this an inbox item assigned to a project would show both at the top and under its
    // parent. The parent is no action for the root, where the test does not apply.
    if (auto* above = dynamic_cast<VLMTask*>(modelObjectOfNode(parent)); above && !isRowBelow(above, task))
        return false;
    ensureRows();
    auto it = rows_.find(task);
    return it != rows_.end() && it->second.count > 0;
}

std::vector<platform::KeyValueObservable*> VLMSearchContentTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    // An inbox item's row is at the top, whatever project it is assigned to.
    if (auto* task = dynamic_cast<VLMTask*>(object); task && !task->hasBeenDeletedOrInvalidated() && isTopOfInbox(task))
        return {nullptr};
    return VLMProjectsContentTreeController::parentObjectsOfObject(object);
}

void VLMSearchContentTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                      const std::vector<TDOObject*>& updated,
                                                      const std::vector<TDOObject*>& deleted)
{
    refreshCriteria(); // criteria changed since: everything is worked out afresh anyway
    if (rowsValid_) {
        // A change of much of the database is worked out afresh, in one pass.
        const size_t changed = inserted.size() + updated.size() + deleted.size();
        // Both limits must be passed. With 2000 registered actions an eighth is 250, so 300
        // changes drop the rows; with 8000 it is 1000, so the same 300 are handled one by one.
        if (changed > 256 && changed > editingContext()->registeredObjectCount(VLMTaskEntityName) / 8) {
            forgetRows();
        } else {
            std::unordered_set<const VLMTask*> seen;
            auto note = [&](const VLMTask* task) {
                // One edit can report an action, its project information and its tag links
                // together; the set evaluates that action once.
                if (task && seen.insert(task).second)
                    noteTaskChanged(task);
            };
            for (const auto* list : {&inserted, &updated, &deleted}) {
                for (TDOObject* object : *list) {
                    if (auto* task = dynamic_cast<VLMTask*>(object))
                        note(task);
                    else if (auto* link = dynamic_cast<VLMTaskToTag*>(object))
                        note(link->task()); // a perspective's content may read the tags
                    else if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
                        note(project->task());
                }
            }
        }
    }
    // Projects and folders moving reorder the top level.
    bool containersChanged = false;
    for (const auto* list : {&inserted, &updated, &deleted}) {
        for (TDOObject* object : *list) {
            const bool container = dynamic_cast<VLMProjectInfo*>(object) || dynamic_cast<VLMFolder*>(object);
            containersChanged = containersChanged || container;
            // An action's rank decides its place among the inbox items, and no count changes when
            // only the order does.
            if (container || (dynamic_cast<VLMTask*>(object) && object->changedKeys().contains(VLMNamedObjectRank)))
                topLevelValid_ = false;
        }
    }
    // The base's changes and the top level's are queued together and flushed once, after the
    // caches above are settled.
    startQueuingChanges();
    VLMProjectsContentTreeController::objectsDidChange(inserted, updated, deleted);
    if (containersChanged)
        noteChildrenOfObjectChanged(content());
    flushQueuedChanges();
}

bool VLMSearchContentTreeController::arrangesChangedChildrenOnly(const BKTreeNode*) const
{
    return false;
}
