/*
 * Keeps a content tree in step with a perspective and the live fetch that evaluates its rules. A
 * change in either leads to applySettings, which picks the layout, grouping, sorting and action
 * predicate and then rearranges the tree. The tree in turn asks for candidate rows in
 * modelChildrenOfNode and has shouldShowChildObject accept or refuse them. Rows being edited or
 * just added are pinned, so they stay even when they do not match. The set of shown actions is
 * cached, and code that changes what may show must clear shownIsCurrent_ before rows are asked for
 * again. The two concrete trees at the end differ in the layout they choose, and they call start()
 * themselves.
 */
#include "VellocModel/Trees/VLMCustomPerspectiveTreeControllers.h"

#include "BKDataTypes/BKErrors.h"
#include "Platform/RunLoop.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/OutlineOrder/VLMContainerDescription.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"
#include "VellocModel/Perspectives/VLMCustomPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMLivePerspectiveFetch.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>

namespace {

using platform::KeyValueObservable;

// Gives null both for settings of another class and for a null pointer, so applySettings may pass
// rows.get() without testing it first.
const VLMCustomPerspectiveSettings* customSettings(const VLMPerspectiveSettingsProtocol* settings)
{
    return dynamic_cast<const VLMCustomPerspectiveSettings*>(settings);
}

bool evaluatesProjects(const VLMPerspectiveSettingsProtocol& settings)
{
    return settings.contentEntityName() == VLMProjectInfoEntityName;
}

// Accepts null, which lets callers hand over the result of a dynamic_cast directly.
bool isLive(const VLMTask* task)
{
    return task && !task->hasBeenDeletedOrInvalidated();
}

// The top level's rows: the root's children, or a group's at the top.
bool isTopLevel(const BKTreeNode* node)
{
    return node && (node->isRootNode() || (node->isGroupNode() && node->parentNode() && node->parentNode()->isRootNode()));
}

// What a custom perspective's content offers: every grouping and sorting a perspective can name.
VLMContentTreeOffer customOffer()
{
    VLMContentTreeOffer offer = VLMContentTreeOffer::standard();
    offer.collations = VLMCollator::collationIdentifiers();
    offer.sorts = VLMPerspectiveSettingsProtocol::sortIdentifiers();
    return offer;
}

} // namespace

// ---- the owner's defaults ----

VLMBindingPoint VLMCustomPerspectiveContentTreeOwner::customProjectsPerspectiveContentTreeControllerLivePerspectiveFetchBindingSourcePoint(
    VLMCustomPerspectiveContentTreeController*)
{
    // The same empty point stands in when there is no owner. It leads bindLivePerspectiveFetch to
    // ask for the fetch directly instead of observing a binding.
    return {};
}

// An override has to run the block sooner or later. settingsCheckQueued_ is cleared only inside
// it, so a dropped block would make scheduleSettingsCheck ignore every later change.
void VLMCustomPerspectiveContentTreeOwner::customPerspectiveContentTreeControllerPerformBeforeDisplay(
    VLMCustomPerspectiveContentTreeController*, std::function<void()> block)
{
    platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock(std::move(block));
}

// ---- following the fetch and the perspective ----

VLMCustomPerspectiveContentTreeController::VLMCustomPerspectiveContentTreeController(VLMEditingContext* editingContext,
                                                                                     VLMXMLDataStore* localDataStore,
                                                                                     VLMCustomPerspectiveContentTreeOwner* owner)
    : VLMContentTreeController(editingContext, localDataStore, owner, nullptr, customOffer()), owner_(owner)
{
    // The perspective's rules decide what shows; the content's own filter only narrows when asked.
    setActionFilter(VLMActionFilterAll);
}

// A queued settings check holds only a weak reference to alive_. If it runs after destruction it
// finds the flag expired or false, and returns before it touches any member.
VLMCustomPerspectiveContentTreeController::~VLMCustomPerspectiveContentTreeController()
{
    *alive_ = false;
}

QString VLMCustomPerspectiveContentTreeController::exportTitle() const
{
    return perspective_ ? perspective_->name() : QString();
}

// The closing applySettings is needed even though setLivePerspectiveFetch applies settings too.
// With no fetch the new pointer equals the null fetch_, so that method returns early and nothing
// would have been applied yet.
void VLMCustomPerspectiveContentTreeController::start()
{
    resolvePerspective();
    bindLivePerspectiveFetch();
    applySettings(true);
}

// The owner's answer wins, and the fetch's own perspective is the fallback. The observation is
// renewed only when the pointer changes, so this can be called as often as needed.
void VLMCustomPerspectiveContentTreeController::resolvePerspective()
{
    VLMPerspectiveProtocol* perspective = owner_ ? owner_->customPerspectiveContentTreeControllerPerspectiveSettings(this) : nullptr;
    if (!perspective && fetch_)
        perspective = fetch_->perspective();
    if (perspective == perspective_)
        return;
    perspective_ = perspective;
    observePerspective();
}

void VLMCustomPerspectiveContentTreeController::observePerspective()
{
    // The old observation goes first, also when there is no new perspective, so that changes to
    // the previous one no longer schedule checks here.
    perspectiveObservation_.reset();
    if (!perspective_)
        return;
    perspectiveObservation_ = perspective_->addObserver(VLMPerspectiveProtocolSettingsKey, 0,
                                                        [this](const platform::KeyValueChange& change) {
                                                            if (!change.isPrior)
                                                                scheduleSettingsCheck();
                                                        });
}

// There are two ways to get the fetch. A readable binding point is observed and read again at each
// change, while otherwise the owner is asked once, and asked again only when this method is next
// called.
void VLMCustomPerspectiveContentTreeController::bindLivePerspectiveFetch()
{
    pointObservation_.reset();
    const VLMBindingPoint point =
        owner_ ? owner_->customProjectsPerspectiveContentTreeControllerLivePerspectiveFetchBindingSourcePoint(this)
               : VLMBindingPoint{};
    if (!point.canRead()) {
        setLivePerspectiveFetch(owner_ ? owner_->customPerspectiveContentTreeControllerLivePerspectiveFetch(this) : nullptr);
        return;
    }
    auto read = [this, point] {
        setLivePerspectiveFetch(dynamic_cast<VLMLivePerspectiveFetch*>(platform::keyValueObjectFromVariant(point.value())));
    };
    pointObservation_ = point.observe(read);
    // Takes the present value by hand rather than waiting for a change. Reading the same fetch
    // twice costs nothing, since setLivePerspectiveFetch returns at once for the one it already
    // has.
    read();
}

void VLMCustomPerspectiveContentTreeController::setLivePerspectiveFetch(VLMLivePerspectiveFetch* fetch)
{
    if (fetch == fetch_)
        return;
    // The observation of the old fetch ends before fetch_ is replaced, so fetchDidChange, which
    // reads fetch_, is not called for a fetch that is no longer current.
    fetchObservation_.reset();
    fetch_ = fetch;
    if (fetch_)
        fetchObservation_ = fetch_->addObserver(VLMLiveFetchObjectsKey, 0, [this](const platform::KeyValueChange& change) {
            fetchDidChange(change);
        });
    shownIsCurrent_ = false;
    // The perspective may come from the fetch, so it is resolved again before the settings are
    // applied. The apply is forced because another fetch can hold other rows under the very same
    // settings.
    resolvePerspective();
    applySettings(true);
}

void VLMCustomPerspectiveContentTreeController::updateTaskPredicatesWithRefetch(bool refetch)
{
    resolvePerspective();
    if (refetch)
        bindLivePerspectiveFetch();
    applySettings(true);
}

// Joins several changes into one check: the first queues a block, and later ones return until it
// has run.
void VLMCustomPerspectiveContentTreeController::scheduleSettingsCheck()
{
    if (settingsCheckQueued_)
        return;
    settingsCheckQueued_ = true;
    const std::weak_ptr<bool> alive = alive_;
    auto block = [this, alive] {
        if (const auto a = alive.lock(); !a || !*a)
            return;
        // Cleared before applying, so a change heard while applySettings runs can queue another
        // check instead of being lost.
        settingsCheckQueued_ = false;
        applySettings(false);
    };
    // The fetch evaluates the new settings when it hears them too; by the
    // display both have, whichever heard first.
    if (owner_)
        owner_->customPerspectiveContentTreeControllerPerformBeforeDisplay(this, std::move(block));
    else
        platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock(std::move(block));
}

// Prefers the settings the fetch evaluated its objects with, so the layout fits the objects
// actually held. The perspective's own settings serve while there is no fetch, or the fetch is
// invalidated or has no settings.
std::shared_ptr<const VLMPerspectiveSettingsProtocol> VLMCustomPerspectiveContentTreeController::rowSettings() const
{
    if (fetch_ && !fetch_->isInvalidated() && fetch_->settings())
        return fetch_->settings();
    return perspective_ ? perspective_->perspectiveSettings() : nullptr;
}

void VLMCustomPerspectiveContentTreeController::applySettings(bool force)
{
    // The two settings can differ for a while: after an edit, view already has the new grouping
    // and sorting while rows is still what the fetch last evaluated. When the fetch belongs to a
    // different perspective, view falls back to rows, so that two perspectives are not mixed.
    const std::shared_ptr<const VLMPerspectiveSettingsProtocol> rows = rowSettings();
    // Grouping and sorting as the perspective says now; the rest as the rows were evaluated.
    const std::shared_ptr<const VLMPerspectiveSettingsProtocol> view =
        perspective_ && rows && (!fetch_ || fetch_->perspective() == perspective_) ? perspective_->perspectiveSettings() : rows;
    const Layout layout = rows ? layoutForSettings(*rows) : Layout::Actions;
    const bool projectMode = rows && evaluatesProjects(*rows);
    const VLMCustomPerspectiveSettings* custom = customSettings(rows.get());
    const bool canApply = !custom || custom->canApplyRules();
    // A hierarchy is its own grouping; the list is grouped as the perspective says.
    const QString collation = view && layout == Layout::Actions ? view->collationIdentifier() : VLMPerspectiveUngroupedCollationIdentifier;
    const QString sort = view ? view->sortIdentifier() : VLMSortIdentifierManual;
    // Settings are compared by pointer. The project mode and the can-apply state need no test of
    // their own, since both are derived from rows.
    if (!force && rows == applied_ && layout == layout_ && collation == collation_ && sort == sort_)
        return;

    const bool layoutChanged = layout != layout_;
    const bool stateChanged = canApply != canApply_;
    // Must be worked out before layout_ is assigned, because showsProjectHierarchy() still has to
    // answer for the old layout. Going from Projects to ActionsInProjects compares true with true
    // and announces nothing.
    const bool hierarchyChanged =
        (layout != Layout::Actions || collation == VLMCollationIdentifierProject) != showsProjectHierarchy();
    // Each willChange call comes before the members change and its didChange follows only after
    // the tree is arranged, so an observer that reads the value then also finds rows that agree
    // with it.
    if (stateChanged)
        willChangeValueForKey(VLMCustomPerspectiveContentTreeCanApplyRulesKey);
    if (hierarchyChanged)
        willChangeValueForKey(VLMCustomPerspectiveContentTreeShowsProjectHierarchyKey);
    applied_ = rows;
    layout_ = layout;
    projectMode_ = projectMode;
    canApply_ = canApply;
    collation_ = collation;
    sort_ = sort;
    // In project mode the content predicate is about project infos, not tasks, so it cannot be
    // used on actions. Without custom settings the false predicate takes its place there, and
    // actions then show only when pinned.
    if (custom)
        actionPredicate_ = custom->actionPredicate();
    else
        actionPredicate_ = rows && !projectMode ? rows->contentPredicate() : TDOFalsePredicate();
    shownIsCurrent_ = false;

    // One report for all of it.
    startQueuingChanges();
    setSelectedSortDescription(VLMTreeDescription::firstWithIdentifier(availableSortDescriptions(), sort));
    setSelectedCollationDescription(VLMTreeDescription::firstWithIdentifier(availableCollationDescriptions(), collation));
    if (layoutChanged)
        noteEveryRowChanged(); // rows that can have children now, or no longer
    arrangeTree();
    flushQueuedChanges();

    if (hierarchyChanged)
        didChangeValueForKey(VLMCustomPerspectiveContentTreeShowsProjectHierarchyKey);
    if (stateChanged)
        didChangeValueForKey(VLMCustomPerspectiveContentTreeCanApplyRulesKey);
}

bool VLMCustomPerspectiveContentTreeController::showsProjectHierarchy() const
{
    return layout_ != Layout::Actions || VLMContentTreeController::showsProjectHierarchy();
}

// Answers from applied_, the settings that canApply_ was derived from, so the error and the flag
// agree even while a newer edit waits for its check. Settings that are not custom give an empty
// error.
platform::Error VLMCustomPerspectiveContentTreeController::perspectiveRulesError() const
{
    const VLMCustomPerspectiveSettings* custom = customSettings(applied_.get());
    return custom ? custom->unapplicableRulesError() : platform::Error();
}

void VLMCustomPerspectiveContentTreeController::fetchDidChange(const platform::KeyValueChange& change)
{
    if (change.isPrior)
        return;
    // Marked stale before either path below, since both can lead the tree to ask which rows show.
    shownIsCurrent_ = false;
    if (fetch_->settings() != applied_) {
        // Rows evaluated with new settings (a new mode, new rules): the layout may differ.
        applySettings(false);
        return;
    }
    std::vector<TDOObject*> objects;
    objects.reserve(size_t(change.changedObjects.size()));
    for (const QVariant& value : change.changedObjects)
        if (TDOObject* object = TDOObject::objectFromVariant(value))
            objects.push_back(object);
    noteRowsChanged(objects, change.kind == platform::KeyValueChangeKind::Removal);
}

// Turns changed objects into the rows to look at again, with a project info standing for its task.
// In the hierarchical layouts the containers are reported too. The climb through the model stops
// at the first container already seen, so of ten siblings in one project only the first climbs
// past it.
void VLMCustomPerspectiveContentTreeController::noteRowsChanged(const std::vector<TDOObject*>& objects, bool removed)
{
    std::vector<KeyValueObservable*> rows;
    std::unordered_set<KeyValueObservable*> seen;
    auto add = [&](KeyValueObservable* object) {
        if (object && seen.insert(object).second)
            rows.push_back(object);
    };
    for (TDOObject* object : objects) {
        VLMTask* task = dynamic_cast<VLMTask*>(object);
        if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
            task = project->task();
        if (!task)
            continue;
        add(task);
        if (layout_ == Layout::Actions)
            continue;
        // What holds it may appear or go with it: its model containers, and
        // (for one that left, perhaps deleted) the rows above its rows.
        if (isLive(task))
            for (VLMTask* up = hierarchyParent(task); up && seen.insert(up).second; up = hierarchyParent(up))
                rows.push_back(up);
        // Climbs the rows as they stand in the tree, not the model, because a deleted task is no
        // longer followed through its model parent. Containers that were shown only for its sake
        // are thereby examined again.
        if (removed)
            for (BKTreeNode* node : nodesForObject(task))
                for (BKTreeNode* up = node->parentNode(); up && !up->isRootNode(); up = up->parentNode())
                    add(up->modelObject());
    }
    if (!rows.empty())
        noteObjectsChanged(rows);
}

// Whether a row can have children depends on layout_ alone, so a new layout concerns rows whose
// objects did not change and which nothing else would report.
void VLMCustomPerspectiveContentTreeController::noteEveryRowChanged()
{
    std::vector<KeyValueObservable*> rows;
    rootNode()->apply([&](BKTreeNode* node) {
        if (node->kind() == BKTreeNodeKind::Model)
            rows.push_back(node->modelObject());
        return BKTreeNodeApplyResult::Continue;
    });
    if (!rows.empty())
        noteObjectsChanged(rows);
}

void VLMCustomPerspectiveContentTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                                 const std::vector<TDOObject*>& updated,
                                                                 const std::vector<TDOObject*>& deleted)
{
    // Any edit can make an action start or stop matching, so the cache is dropped before the base
    // class handles the change and asks about rows.
    shownIsCurrent_ = false;
    VLMContentTreeController::objectsDidChange(inserted, updated, deleted);
    // A project's own values (its review date) sort its row.
    if (sort_ != QLatin1String("nextReviewDate"))
        return;
    // The row's object is the project's task, while the date belongs to the project info.
    // Reporting the task is what lets its row find a new place in the order.
    std::vector<KeyValueObservable*> projects;
    for (TDOObject* object : updated)
        if (auto* project = dynamic_cast<VLMProjectInfo*>(object); project && isLive(project->task()))
            projects.push_back(project->task());
    if (!projects.empty())
        noteObjectsChanged(projects);
}

// ---- what the rows are ----

bool VLMCustomPerspectiveContentTreeController::fetchContains(const TDOObject* object) const
{
    return object && fetch_ && fetch_->containsObject(object);
}

// Climbing and descending both go through this rather than parent(). Methods that list children
// keep only those whose hierarchyParent is the row itself, so a task does not turn up both inside
// a project and on top. An inbox item inside another inbox item keeps its parent; one assigned to
// a project outside the inbox gets none. The task must not be null.
VLMTask* VLMCustomPerspectiveContentTreeController::hierarchyParent(const VLMTask* task)
{
    VLMTask* parent = task->parent();
    // An inbox item assigned to a project is still the inbox's, on top.
    if (task->isInInbox() && parent && !(parent->isInInbox() || parent->isEffectiveInInbox()))
        return nullptr;
    return parent;
}

// A task counts as pinned while it is edited, or while the row it was added under is still in the
// tree and keeps it as a transient child. The search goes on after a failed entry, because the
// same task can have been recorded under another row.
bool VLMCustomPerspectiveContentTreeController::isPinned(const VLMTask* task) const
{
    if (editing_.contains(task))
        return true;
    for (const Added& added : added_) {
        if (added.task != task)
            continue;
        const std::shared_ptr<BKTreeNode> parent = added.parent.lock();
        if (parent && parent->inTree() && parent->isTransientChildObject(added.task) && isLive(task))
            return true;
    }
    return false;
}

// Also prunes added_, although the method is const. A task both edited and just added is listed
// twice, so callers that collect the result must drop duplicates, as the sets in shownActions and
// modelChildrenOfNode do.
std::vector<VLMTask*> VLMCustomPerspectiveContentTreeController::pinnedTasks() const
{
    std::vector<VLMTask*> out;
    for (const KeyValueObservable* object : editing_)
        if (auto* task = dynamic_cast<VLMTask*>(const_cast<KeyValueObservable*>(object)); isLive(task))
            out.push_back(task);
    // A row added is kept while its parent keeps it as a transient child.
    std::erase_if(added_, [](const Added& added) {
        const std::shared_ptr<BKTreeNode> parent = added.parent.lock();
        return !parent || !parent->inTree() || !parent->isTransientChildObject(added.task);
    });
    for (const Added& added : added_)
        if (isLive(added.task))
            out.push_back(added.task);
    return out;
}

// Holds the matching and pinned actions together with all their containers, even containers that
// do not match, since a row can be reached only through the rows above it. The filter and the
// search text are compared on each call because a change in them does not clear shownIsCurrent_.
// The returned reference is to the cache itself, so a later call may refill it.
const std::unordered_set<const VLMTask*>& VLMCustomPerspectiveContentTreeController::shownActions() const
{
    if (shownIsCurrent_ && shownFilter_ == actionFilter() && shownSearch_ == searchString())
        return shown_;
    shown_.clear();
    auto addWithContainers = [&](const VLMTask* task) {
        // Stopping at a task already present is enough, because its containers went in with it.
        // With actions A and B in project P, A adds A and P, then B adds B and stops at P.
        for (; task && shown_.insert(task).second; task = hierarchyParent(task)) {
        }
    };
    if (fetch_)
        for (TDOObject* object : fetch_->objects())
            if (auto* task = dynamic_cast<const VLMTask*>(object); isLive(task) && taskMatches(task))
                addWithContainers(task);
    for (const VLMTask* task : pinnedTasks())
        addWithContainers(task);
    shownIsCurrent_ = true;
    shownFilter_ = actionFilter();
    shownSearch_ = searchString();
    return shown_;
}

// Project rows do not match here, whatever the predicate says; they are judged by the fetch or by
// what they contain. Without a predicate nothing matches.
bool VLMCustomPerspectiveContentTreeController::actionMatches(const VLMTask* task) const
{
    return !task->isProjectRoot() && actionPredicate_ && actionPredicate_->evaluateWithObject(task) && taskMatches(task);
}

// A container shows when anything below it does, so one deep match keeps the whole chain above it.
// The hierarchyParent test keeps an inbox item assigned to the project from holding that project's
// row open. Nothing is cached, so a branch without a match is walked to its end on each call.
bool VLMCustomPerspectiveContentTreeController::actionIsShownInProject(const VLMTask* task) const
{
    if (isPinned(task) || actionMatches(task))
        return true;
    for (VLMTask* child : task->children())
        if (hierarchyParent(child) == task && actionIsShownInProject(child))
            return true;
    return false;
}

// Offers candidates only; shouldShowChildObject makes the final choice. Below the root these are
// the task's children in their own order, and in the flat list there are none.
std::vector<KeyValueObservable*> VLMCustomPerspectiveContentTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    std::vector<KeyValueObservable*> out;
    if (!node->isRootNode()) {
        auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(node));
        if (layout_ == Layout::Actions || !isLive(task))
            return out;
        for (VLMTask* child : task->children())
            if (hierarchyParent(child) == task)
                out.push_back(child);
        return out;
    }
    std::vector<VLMTask*> top;
    std::unordered_set<const VLMTask*> seen;
    auto add = [&](VLMTask* task) {
        if (isLive(task) && seen.insert(task).second)
            top.push_back(task);
    };
    auto topOf = [](VLMTask* task) {
        while (VLMTask* up = hierarchyParent(task))
            task = up;
        return task;
    };
    switch (layout_) {
    case Layout::Actions:
        if (fetch_)
            for (TDOObject* object : fetch_->objects())
                add(dynamic_cast<VLMTask*>(object));
        for (VLMTask* task : pinnedTasks())
            add(task);
        break;
    case Layout::ActionsInProjects:
        // Every shown action's containers are in the set as well, so picking the tasks without a
        // hierarchy parent finds the top row of each one.
        for (const VLMTask* task : shownActions())
            if (!hierarchyParent(task))
                add(const_cast<VLMTask*>(task));
        break;
    case Layout::Projects:
        if (fetch_)
            for (TDOObject* object : fetch_->objects())
                if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
                    add(project->task());
        // A pinned action's project may have left the fetch, or the action may be in no project.
        // Climbing to its topmost container offers a top row for it either way.
        for (VLMTask* task : pinnedTasks())
            add(topOf(task));
        break;
    }
    out.reserve(top.size());
    // The sort is needed for a stable result, since shownActions() is an unordered set and gives
    // its tasks in arbitrary order.
    for (VLMTask* task : VLMSortedByRankPath(top, VLMRankPathSortingContainersFirst))
        out.push_back(task);
    return out;
}

bool VLMCustomPerspectiveContentTreeController::canNodeHaveChildren(const BKTreeNode* node) const
{
    return node->isRootNode() || layout_ != Layout::Actions;
}

// Objects that are not tasks are let through, and deleted tasks are refused in every layout,
// pinned or not.
bool VLMCustomPerspectiveContentTreeController::shouldShowChildObject(KeyValueObservable* child, const BKTreeNode* parent) const
{
    auto* task = dynamic_cast<VLMTask*>(child);
    if (!task)
        return true;
    if (!isLive(task))
        return false;
    switch (layout_) {
    case Layout::Actions: return (fetchContains(task) && taskMatches(task)) || isPinned(task);
    case Layout::ActionsInProjects: return shownActions().contains(task);
    case Layout::Projects:
        if (parent->isRootNode() && task->isProjectRoot()) {
            // In this layout a project's row depends on the fetch holding its project info, not on
            // its actions, so a project with no matching action still shows.
            if (fetchContains(task->projectInfo()))
                return true;
            // Kept for a row being edited or just added inside it.
            for (VLMTask* pinned : pinnedTasks())
                if (pinned == task || pinned->containingProject() == task)
                    return true;
            return false;
        }
        // Also reached for a top row that is not a project, such as a pinned inbox item.
        return actionIsShownInProject(task);
    }
    return false;
}

// An empty list means the object has no place in the tree, while a list with one null means the
// top level. The two must not be confused: returning null for an unfetched task in the flat list
// would offer it as a row.
std::vector<KeyValueObservable*> VLMCustomPerspectiveContentTreeController::parentObjectsOfObject(KeyValueObservable* object) const
{
    auto* task = dynamic_cast<VLMTask*>(object);
    if (!isLive(task))
        return {};
    if (layout_ == Layout::Actions) {
        // Only a row of the list can appear; the others have no place here.
        if (fetchContains(task) || isPinned(task))
            return {nullptr};
        return {};
    }
    return {hierarchyParent(task)}; // none: the top level
}

std::optional<VLMTreeController::Container> VLMCustomPerspectiveContentTreeController::containerForNode(const BKTreeNode* node) const
{
    // The top level mixes containers (and the flat list has no others): additions there are placed by hand.
    if (node->isRootNode() || layout_ == Layout::Actions)
        return std::nullopt;
    return VLMContentTreeController::containerForNode(node);
}

// ---- sticky editing ----

void VLMCustomPerspectiveContentTreeController::objectDidBeginEditing(KeyValueObservable* object)
{
    // Recorded before the base class is told, so the row is already pinned should the base ask
    // what shows. From here on an edit that makes the task stop matching does not take its row
    // away.
    if (object)
        editing_.insert(object);
    shownIsCurrent_ = false;
    VLMContentTreeController::objectDidBeginEditing(object);
}

void VLMCustomPerspectiveContentTreeController::objectDidEndEditing(KeyValueObservable* object)
{
    // The pin must be gone before the rows are reported, or they would be judged as still kept. An
    // action edited until it no longer matches leaves now, together with a project row that stayed
    // only for it.
    const bool was = editing_.erase(object) > 0;
    shownIsCurrent_ = false;
    if (!was) {
        VLMContentTreeController::objectDidEndEditing(object);
        return;
    }
    // The row and what was kept above it for it go in one report.
    startQueuingChanges();
    VLMContentTreeController::objectDidEndEditing(object);
    if (auto* task = dynamic_cast<VLMTask*>(object))
        noteRowsChanged({task}, true);
    flushQueuedChanges();
}

// ---- editing ----

bool VLMCustomPerspectiveContentTreeController::supportsEdit(BKTreeEdit edit) const
{
    if (layout_ != Layout::Actions)
        return VLMContentTreeController::supportsEdit(edit);
    // The list holds actions of many containers side by side: rows are added and deleted, not rearranged.
    switch (edit) {
    case BKTreeEdit::AddItem:
    case BKTreeEdit::AddItemAbove:
    case BKTreeEdit::DeleteForward:
    case BKTreeEdit::DeleteBackward: return true;
    default: return false;
    }
}

bool VLMCustomPerspectiveContentTreeController::canEditNode(const BKTreeNode* node, BKTreeEdit edit) const
{
    if (!VLMContentTreeController::canEditNode(node, edit))
        return false;
    auto* task = static_cast<VLMTask*>(modelObjectOfNode(node));
    const BKTreeNode* parent = node->parentNode();
    const bool topLevel = !parent || isTopLevel(parent);
    switch (edit) {
    case BKTreeEdit::Indent:
    case BKTreeEdit::Outdent:
    case BKTreeEdit::ReorganizeLeft: {
        // Only where the rows are projects with their actions (project mode).
        if (!projectMode_ || layout_ == Layout::Actions || task->isProjectRoot())
            return false;
        if (edit == BKTreeEdit::Indent)
            return true;
        // Out of a project's row would leave the action without a project.
        auto* parentTask = dynamic_cast<VLMTask*>(modelObjectOfNode(parent));
        // An action directly in project P has P as its parent row and is refused, while one in
        // group G inside P has G as its parent and may move out.
        return !topLevel && parentTask && !parentTask->isProjectRoot();
    }
    case BKTreeEdit::AddItem:
    case BKTreeEdit::AddItemAbove:
    case BKTreeEdit::AddItemAndIndent:
    case BKTreeEdit::AddItemAndOutdent:
    case BKTreeEdit::AddEmptyGroup: return true;
    case BKTreeEdit::DeleteForward:
    case BKTreeEdit::DeleteBackward: return !task->isProjectRoot(); // projects go from the sidebar
    default:
        // The top level is no one container's children.
        return !task->isProjectRoot() && !topLevel;
    }
}

// A group row is stepped over, so the entry names the node around it, which is the one isPinned
// later asks about transient children. A refused insertion passes null and records nothing, so
// callers need not test the result first.
void VLMCustomPerspectiveContentTreeController::rememberAdded(const BKTreeNodeInsertionLocation& location,
                                                              KeyValueObservable* made)
{
    BKTreeNode* parent = location.parentNode();
    if (parent && parent->isGroupNode())
        parent = parent->parentNode();
    auto* task = dynamic_cast<VLMTask*>(made);
    if (!parent || !task)
        return;
    added_.push_back({parent->weak_from_this(), task});
    shownIsCurrent_ = false;
}

KeyValueObservable* VLMCustomPerspectiveContentTreeController::insertNewObjectAtLocation(
    const BKTreeNodeInsertionLocation& location, BKTreeEditor* editor, platform::Error* outError)
{
    BKTreeNode* parent = location.parentNode();
    KeyValueObservable* made = isTopLevel(parent)
        ? placeNewTaskAtTopLevel(location, outError)
        : VLMContentTreeController::insertNewObjectAtLocation(location, editor, outError);
    rememberAdded(location, made);
    return made;
}

KeyValueObservable* VLMCustomPerspectiveContentTreeController::insertNewGroupObjectAtLocation(
    const BKTreeNodeInsertionLocation& location, platform::Error* outError)
{
    BKTreeNode* parent = location.parentNode();
    // At the top level a request for a group makes the same plain task as a request for an item;
    // the base class's group creation is reached only below it.
    KeyValueObservable* made = isTopLevel(parent)
        ? placeNewTaskAtTopLevel(location, outError)
        : VLMContentTreeController::insertNewGroupObjectAtLocation(location, outError);
    rememberAdded(location, made);
    return made;
}

// Chooses a neighbouring row as reference, creates the task in that row's container, or in the
// inbox if there is none, and then ranks it beside the reference. On refusal it sets outError and
// returns null.
VLMTask* VLMCustomPerspectiveContentTreeController::placeNewTaskAtTopLevel(const BKTreeNodeInsertionLocation& location,
                                                                           platform::Error* outError)
{
    BKTreeNode* level = location.parentNode();
    const std::vector<BKTreeNode*>& rows = level->childNodes();
    const qsizetype count = qsizetype(rows.size());
    // A drop on the parent itself means the end: with three rows the index becomes 3, so previous
    // is the last row and there is no next.
    const qsizetype index = location.childIndex() == BKTreeNodeInsertionLocation::OnParentIndex
        ? count
        : std::clamp<qsizetype>(location.childIndex(), 0, count);
    // A row whose container can take a sibling (a project's row cannot).
    auto action = [&](qsizetype i) -> VLMTask* {
        if (i < 0 || i >= count)
            return nullptr;
        auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(rows[size_t(i)]));
        return isLive(task) && !task->isProjectRoot() ? task : nullptr;
    };
    // Beside the selected row it follows (adding below the selection), else
    // before the row it precedes (adding above), else after the last row.
    VLMTask* previous = action(index - 1);
    VLMTask* next = action(index);
    VLMTask* reference = nullptr;
    bool after = false;
    // With rows X and Y and index 1, the new task goes after X if X is selected, otherwise before
    // Y. At index 2 with Y not selected there is no next row, so it goes after Y.
    if (previous && selectedNodes().contains(rows[size_t(index - 1)]))
        reference = previous, after = true;
    else if (next)
        reference = next;
    else if (previous)
        reference = previous, after = true;

    VLMEditingContext* context = editingContext();
    // An inbox item assigned to a project gives no container here although parent() names the
    // project. The new task is then made in the inbox, and the ranking step below is skipped,
    // because parent() and container differ.
    VLMTask* container = reference ? hierarchyParent(reference) : nullptr;
    VLMTask* task = container ? VLMTask::createActionInParent(container, context)
                              : VLMTask::createInboxInEditingContext(context, true);
    if (!task) {
        platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorRefusedInsertion,
                                                           VLMTr::tr("The actions cannot be put there.")));
        return nullptr;
    }
    // Its place among its siblings: next to the reference, the others keeping their order.
    if (reference && reference->parent() == container) {
        std::vector<TDOObject*> siblings;
        if (container) {
            for (VLMTask* child : container->children())
                siblings.push_back(child);
        } else {
            siblings = VLMAllChildrenForContainerDescriptionSortedByRank(
                context, VLMContainerDescription::containerDescriptionWithContainer(nullptr, VLMTaskEntityName));
        }
        if (!TDOObject::moveObjects({task}, after ? 1 : 0, container, VLMTaskEntityName, {reference}, siblings,
                                    VLMNamedObjectRank)) {
            // The task already exists when the move fails, so it is deleted again; otherwise a
            // refused insertion would leave a stray action behind.
            context->deleteObject(task);
            platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorRefusedInsertion,
                                                               VLMTr::tr("The actions cannot be put there.")));
            return nullptr;
        }
    }
    return task;
}

// ---- the two trees ----

VLMCustomActionsPerspectiveContentTreeController::VLMCustomActionsPerspectiveContentTreeController(
    VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore, VLMCustomActionsPerspectiveContentTreeOwner* owner)
    : VLMCustomPerspectiveContentTreeController(editingContext, localDataStore, owner)
{
    // Called here and not in the base constructor, because a virtual call made there would not yet
    // reach this class's layoutForSettings.
    start();
}

VLMCustomPerspectiveContentTreeController::Layout VLMCustomActionsPerspectiveContentTreeController::layoutForSettings(
    const VLMPerspectiveSettingsProtocol& settings) const
{
    // Project mode shows the hierarchy; action mode the list, grouped as the perspective says.
    return evaluatesProjects(settings) ? Layout::Projects : Layout::Actions;
}

VLMCustomProjectsPerspectiveContentTreeController::VLMCustomProjectsPerspectiveContentTreeController(
    VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore, VLMCustomProjectsPerspectiveContentTreeOwner* owner)
    : VLMCustomPerspectiveContentTreeController(editingContext, localDataStore, owner)
{
    start();
}

// Does not choose the flat list for any settings; in action mode the actions appear inside their
// projects instead. The flat layout remains only while there are no settings at all.
VLMCustomPerspectiveContentTreeController::Layout VLMCustomProjectsPerspectiveContentTreeController::layoutForSettings(
    const VLMPerspectiveSettingsProtocol& settings) const
{
    return evaluatesProjects(settings) ? Layout::Projects : Layout::ActionsInProjects;
}

// Both keys handled here are announced in applySettings, and canApply_ is the state stored there,
// not one computed afresh from the perspective.
QVariant VLMCustomPerspectiveContentTreeController::valueForKey(const QString& key) const
{
    if (key == VLMCustomPerspectiveContentTreeCanApplyRulesKey)
        return canApply_;
    if (key == VLMCustomPerspectiveContentTreeShowsProjectHierarchyKey)
        return showsProjectHierarchy();
    return VLMContentTreeController::valueForKey(key);
}
