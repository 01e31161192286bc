/*
 * Lists the projects due for review in a sidebar tab and publishes the review session to the
 * content tree. Registered projects pass through isMember, the sort and the grouping to become
 * rows. One marked reviewed stays listed through reviewed_, under its old due date, until
 * performCleanup, a reset or its deletion. A timer waits for boundary_, the next moment at which
 * the rows or their groups may change. Changes to rows or selection end in announceSession, whose
 * key the content controller names as its source; refreshReviewState then rebuilds its cached
 * State and announces the keys that differ.
 */
#include "VellocModel/Trees/VLMReviewTreeControllers.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMSetting.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocModel/VLMTr.h"

#include <QLocale>
#include <algorithm>
#include <unordered_set>

namespace {

// A timer that waited longer than this checks again (a machine that slept, a clock moved).
constexpr double longestWait = 3600;


// Groups and "today" are days of the local calendar, so the moment is converted before its day is
// taken: 23:30 UTC is already the next day at UTC+2.
QDate localDate(const QDateTime& date)
{
    return date.toLocalTime().date();
}

// The date groups, in the order they are listed: the longest overdue first,
// like the rows.
struct DateGroup {
    // Refers to a named constant instead of copying it. The name beside it is the untranslated
    // text, which groupChildObjects translates when it makes the title.
    const QString& identifier;
    const char* name;
};

const DateGroup& dateGroupFor(const QDate& due, const QDate& today)
{
    // Static because the address stands for the group: groupChildObjects finds and sorts groups by
    // pointer, so the order of this array is the order of the list. An entry added here also
    // shifts the indexes returned below.
    static const DateGroup groups[] = {
        {VLMReviewGroupIdentifierEarlier, QT_TRANSLATE_NOOP("VellocModel", "Earlier")},
        {VLMReviewGroupIdentifierLastMonth, QT_TRANSLATE_NOOP("VellocModel", "In the Last Month")},
        {VLMReviewGroupIdentifierLastWeek, QT_TRANSLATE_NOOP("VellocModel", "In the Last Week")},
        {VLMReviewGroupIdentifierYesterday, QT_TRANSLATE_NOOP("VellocModel", "Yesterday")},
        {VLMReviewGroupIdentifierToday, QT_TRANSLATE_NOOP("VellocModel", "Today")},
    };
    // Counts from the due date to today: due yesterday gives 1, a week ago 7. Days 8 to 31 fall in
    // the last month and 32 or more in Earlier, while zero and negative counts are Today. The
    // tests run from small to large, so each relies on the ones before it.
    const qint64 days = due.daysTo(today);
    if (days <= 0)
        return groups[4];
    if (days == 1)
        return groups[3];
    if (days <= 7)
        return groups[2];
    if (days <= 31)
        return groups[1];
    return groups[0];
}

// Equal paths give false both ways, as std::sort requires. Both paths are built again for each
// comparison.
bool inOutlineOrder(const TDOObject* a, const TDOObject* b)
{
    return VLMCompareRankPaths(VLMRankPathOfObject(a), VLMRankPathOfObject(b), VLMRankPathSortingContainersFirst) < 0;
}

} // namespace

// ---- the tab ----

VLMReviewTabTreeController::VLMReviewTabTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                                       BKTreeOwner* treeOwner, const VLMTreeSettings* settings,
                                                       std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings)
    : VLMTabTreeController(editingContext, localDataStore, treeOwner, settings, std::move(perspectiveSettings))
{
    // The tree settings name what they name; the perspective the rest.
    auto setting = [this](const QString& key, const QString& perspectiveValue, const QString& fallback) {
        // A value present in the tree settings wins even when it is an empty string, while an
        // empty perspective value gives way to the fallback.
        const QVariant value = initialSettingForKey(key);
        if (value.isValid())
            return value.toString();
        return perspectiveValue.isEmpty() ? fallback : perspectiveValue;
    };
    const VLMPerspectiveSettingsProtocol* perspective = this->perspectiveSettings().get();
    setInitialSidebarFilter(setting(VLMTreeSettingSidebarFilterKey, {}, VLMProjectsSidebarFilterActive));
    collation_ = setting(VLMReviewTreeSettingCollationKey, perspective ? perspective->collationIdentifier() : QString(),
                         VLMReviewCollationNextReviewDate);
    sort_ = setting(VLMReviewTreeSettingSortKey, perspective ? perspective->sortIdentifier() : QString(),
                    VLMReviewSortNextReviewDate);

    // A new content (new rows) and a new selection change the session; so does
    // a selected row leaving, which the tree announces while it arranges (the
    // arrangement's end is announced again by whoever caused it).
    for (const QString& key : {BKTreeControllerSelectedNodesBinding, BKTreeControllerRootNodeKey})
        selfObservations_.push_back(addObserver(key, 0, [this](const platform::KeyValueChange& change) {
            // The notice sent ahead of a change is passed over, since the selection or root is
            // still the old one then.
            if (!change.isPrior)
                announceSession();
        }));
    // After a reset every object is new; nothing reviewed before stays.
    reset_ = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextDidResetNotification, static_cast<TDOEditingContext*>(editingContext),
        [this](const platform::Notification&) {
            // The keys are pointers to projects from before the reset, so they go before the rows
            // are arranged and isMember looks them up.
            reviewed_.clear();
            rearrangeRows();
            scheduleTimeBoundary();
            announceSession();
        });
    // Comes after the filter is set, because the boundary counts only projects that pass it.
    scheduleTimeBoundary();
}

VLMReviewTabTreeController::~VLMReviewTabTreeController()
{
    *alive_ = false;
    // The flag goes down first, so a timer callback that still runs finds it false and leaves this
    // object alone. The observations then end before the members they lead to are destroyed.
    timer_.cancel();
    selfObservations_.clear();
}

// A project due exactly now needs review, and one without a valid date does not. The context's
// clock is preferred, so this agrees with the now that scheduleTimeBoundary uses; the system clock
// serves a project that has no context.
bool VLMReviewTabTreeController::projectNeedsReview(const VLMProjectInfo* project)
{
    if (!project || project->hasBeenDeletedOrInvalidated())
        return false;
    const QDateTime next = project->nextReviewDate();
    if (!next.isValid())
        return false;
    const TDOEditingContext* context = project->editingContext();
    return next <= (context ? context->now() : QDateTime::currentDateTimeUtc());
}

// The filter decides which projects the timer waits for, so the boundary is worked out again. A
// new collation or sort changes no membership and leaves the timer as it is.
void VLMReviewTabTreeController::sidebarFilterDidChange()
{
    rearrangeRows();
    scheduleTimeBoundary();
    announceSession();
}

void VLMReviewTabTreeController::setCollation(const QString& collation)
{
    if (collation == collation_)
        return;
    collation_ = collation;
    rearrangeRows();
    announceSession();
}

void VLMReviewTabTreeController::setSortIdentifier(const QString& sort)
{
    if (sort == sort_)
        return;
    sort_ = sort;
    rearrangeRows();
    announceSession();
}

bool VLMReviewTabTreeController::passesFilter(const VLMProjectInfo* project) const
{
    const QString status = project->effectiveStatus();
    if (sidebarFilter() == VLMProjectsSidebarFilterActive)
        return status == VLMStatusActive;
    if (sidebarFilter() == VLMProjectsSidebarFilterRemaining)
        return status == VLMStatusActive || status == VLMStatusInactive;
    // Another filter value lets every status through.
    return true;
}

bool VLMReviewTabTreeController::isMember(const VLMProjectInfo* project) const
{
    if (!project || project->hasBeenDeletedOrInvalidated())
        return false;
    // reviewed_ overrides both the date and the filter. Without it a project would leave the list
    // the moment its review moved the next date ahead.
    return reviewed_.contains(project) || (projectNeedsReview(project) && passesFilter(project));
}

// Sorting and grouping use this date, not the project's own, so a reviewed row stays put: due on
// the 3rd and next due on the 10th, it still sorts under the 3rd.
QDateTime VLMReviewTabTreeController::dueDate(const VLMProjectInfo* project) const
{
    const auto kept = reviewed_.find(project);
    return kept != reviewed_.end() ? kept->second : project->nextReviewDate();
}

// ---- rows ----

std::vector<platform::KeyValueObservable*> VLMReviewTabTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    std::vector<platform::KeyValueObservable*> out;
    if (!node->isRootNode())
        return out;
    // All registered projects are offered, due or not, and shouldShowChildObject narrows them. A
    // project that comes due later needs only another arrangement.
    for (TDOObject* object : editingContext()->registeredObjects(VLMProjectInfoEntityName))
        out.push_back(object);
    // The registry has no order; ties of the sort then still come out the same way.
    std::sort(out.begin(), out.end(), [](platform::KeyValueObservable* a, platform::KeyValueObservable* b) {
        return static_cast<TDOObject*>(a)->persistentIdentifier() < static_cast<TDOObject*>(b)->persistentIdentifier();
    });
    return out;
}

bool VLMReviewTabTreeController::canNodeHaveChildren(const BKTreeNode* node) const
{
    return node->isRootNode();
}

bool VLMReviewTabTreeController::shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode*) const
{
    return isMember(dynamic_cast<VLMProjectInfo*>(child));
}

bool VLMReviewTabTreeController::sortsChildrenOfNode(const BKTreeNode* node) const
{
    return node->isRootNode();
}

bool VLMReviewTabTreeController::childObjectLessThan(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                                                     const BKTreeNode*) const
{
    auto* pa = static_cast<VLMProjectInfo*>(a);
    auto* pb = static_cast<VLMProjectInfo*>(b);
    // A tie on date or name falls through to outline order, and another sort identifier goes
    // straight there.
    if (sort_ == VLMReviewSortNextReviewDate) {
        const QDateTime da = dueDate(pa), db = dueDate(pb);
        if (da != db)
            return da < db;
    } else if (sort_ == VLMReviewSortName) {
        if (const int order = QString::localeAwareCompare(pa->displayName(), pb->displayName()))
            return order < 0;
    }
    return inOutlineOrder(pa, pb);
}

// Another collation value leaves the projects directly under the root; sessionProjects reads both
// shapes.
bool VLMReviewTabTreeController::groupsChildrenOfNode(const BKTreeNode* node) const
{
    return node->isRootNode() && (collation_ == VLMReviewCollationNextReviewDate || collation_ == VLMReviewCollationFolder);
}

VLMCollationMarker* VLMReviewTabTreeController::marker(const QString& identifier, const QString& name,
                                                       const QString& hierarchicalName, bool byFolder) const
{
    // markers_ owns the marker and the caller borrows it. The identifier is the key, so a group
    // gets the same object at each arrangement, including one that was empty for a while.
    std::unique_ptr<VLMCollationMarker>& slot = markers_[identifier];
    if (!slot)
        slot = std::make_unique<VLMCollationMarker>(hierarchicalName, identifier, byFolder);
    // A renamed folder, or another language: the row keeps its object and shows the new name.
    slot->setValueForKey(hierarchicalName, VLMNamedObjectHierarchicalName);
    slot->setValueForKey(name, VLMNamedObjectName);
    return slot.get();
}

std::vector<BKTreeChildGroup> VLMReviewTabTreeController::groupChildObjects(
    const BKTreeNode*, const std::vector<platform::KeyValueObservable*>& children) const
{
    std::vector<BKTreeChildGroup> groups;
    if (collation_ == VLMReviewCollationNextReviewDate) {
        const QDate today = localDate(editingContext()->now());
        // The groups come in the order of the dates; build them in that order whatever the sort.
        std::vector<std::pair<const DateGroup*, std::vector<platform::KeyValueObservable*>>> byGroup;
        // The children are appended in the order given, so that order is kept within each group.
        for (platform::KeyValueObservable* child : children) {
            const DateGroup& group = dateGroupFor(localDate(dueDate(static_cast<VLMProjectInfo*>(child))), today);
            auto found = std::find_if(byGroup.begin(), byGroup.end(), [&](const auto& g) { return g.first == &group; });
            if (found == byGroup.end()) {
                byGroup.push_back({&group, {}});
                found = byGroup.end() - 1;
            }
            found->second.push_back(child);
        }
        // The pointers all lead into the one static array in dateGroupFor, so comparing them
        // compares positions: Earlier, at index 0, comes first.
        std::sort(byGroup.begin(), byGroup.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [group, members] : byGroup) {
            const QString title = VLMTr::tr(group->name);
            groups.push_back({marker(group->identifier, title, title, false), std::move(members)});
        }
        return groups;
    }
    // By folder: the folders in outline order, the projects in no folder last.
    std::vector<VLMFolder*> folders;
    // The null key collects projects without a folder and those whose folder has been deleted.
    std::unordered_map<VLMFolder*, std::vector<platform::KeyValueObservable*>> members;
    for (platform::KeyValueObservable* child : children) {
        VLMFolder* folder = static_cast<VLMProjectInfo*>(child)->folder();
        if (folder && folder->hasBeenDeletedOrInvalidated())
            folder = nullptr;
        auto& list = members[folder];
        // An empty list marks the first project met in this folder, so the test must come before
        // the push_back. Two projects in F and one outside give one folder, F, with lists of two
        // and one.
        if (list.empty() && folder)
            folders.push_back(folder);
        list.push_back(child);
    }
    std::sort(folders.begin(), folders.end(), [](VLMFolder* a, VLMFolder* b) { return inOutlineOrder(a, b); });
    for (VLMFolder* folder : folders)
        groups.push_back({marker(folder->persistentIdentifier(), folder->displayName(), folder->hierarchicalName(), true),
                          std::move(members[folder])});
    // find, unlike operator[], adds no entry, so the last group appears only when some project has
    // no folder.
    if (auto none = members.find(nullptr); none != members.end()) {
        const QString title = VLMTr::tr("No Folder");
        groups.push_back({marker(VLMCollationMarker::NoGroupIdentifier, title, title, true), std::move(none->second)});
    }
    return groups;
}

std::vector<platform::KeyValueObservable*> VLMReviewTabTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    auto* tdo = dynamic_cast<TDOObject*>(object);
    // An empty answer means the object has no row here, while the null entry below stands for the
    // top level.
    if (!tdo || tdo->hasBeenDeletedOrInvalidated())
        return {};
    // Every project is a child of the top level, and a folder names a group there.
    if (dynamic_cast<VLMProjectInfo*>(tdo) || dynamic_cast<VLMFolder*>(tdo))
        return {nullptr};
    return {};
}

bool VLMReviewTabTreeController::supportsEdit(BKTreeEdit) const
{
    return false;
}

void VLMReviewTabTreeController::rearrangeRows()
{
    noteChildrenOfObjectChanged(content());
}

void VLMReviewTabTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                  const std::vector<TDOObject*>& updated,
                                                  const std::vector<TDOObject*>& deleted)
{
    // Projects and folders; a project's place and name are its root action's.
    // A setting may be the database's review interval, which the content shows.
    std::vector<platform::KeyValueObservable*> objects;
    std::unordered_set<platform::KeyValueObservable*> seen;
    bool settings = false;
    for (const auto* list : {&inserted, &updated, &deleted}) {
        for (TDOObject* object : *list) {
            platform::KeyValueObservable* shown = nullptr;
            // A changed action stands for its project here. A deleted action is not asked for its
            // project and adds nothing to the list.
            if (auto* task = dynamic_cast<VLMTask*>(object))
                shown = task->hasBeenDeletedOrInvalidated() ? nullptr : task->projectInfo();
            else if (dynamic_cast<VLMFolder*>(object) || dynamic_cast<VLMProjectInfo*>(object))
                shown = object;
            else if (dynamic_cast<VLMSetting*>(object))
                settings = true;
            if (shown && seen.insert(shown).second)
                objects.push_back(shown);
        }
    }
    // Done before anything is arranged or scheduled: the keys are raw pointers, and an entry would
    // otherwise outlive its project.
    for (TDOObject* object : deleted)
        if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
            reviewed_.erase(project);
    // A moment the timer waits for may have passed unnoticed (a machine that slept).
    const bool timePassed = boundary_.isValid() && editingContext()->now() >= boundary_;
    // An edit that touches no project or folder, directly or through an action, stops here and
    // spares the walk over all projects that sets the timer.
    if (objects.empty() && !timePassed) {
        if (settings)
            announceSession();
        return;
    }
    if (!objects.empty())
        noteObjectsChanged(objects);
    // A passed moment may bring in or regroup projects that the change did not name, so the whole
    // level is arranged.
    if (timePassed)
        rearrangeRows();
    scheduleTimeBoundary();
    announceSession();
}

// ---- time ----

void VLMReviewTabTreeController::scheduleTimeBoundary()
{
    timer_.cancel();
    boundary_ = QDateTime();
    const QDateTime now = editingContext()->now();
    bool listsAny = false;
    for (TDOObject* object : editingContext()->registeredObjects(VLMProjectInfoEntityName)) {
        auto* project = static_cast<VLMProjectInfo*>(object);
        if (project->hasBeenDeletedOrInvalidated())
            continue;
        // Reviewed projects count as listed, since their rows change groups at midnight too. They
        // are then skipped for the boundary: being listed already, they have no moment of entry to
        // wait for.
        listsAny = listsAny || isMember(project);
        if (reviewed_.contains(project) || !passesFilter(project))
            continue;
        const QDateTime next = project->nextReviewDate();
        // Strictly after now, because a project already due is listed. At 10:00, with reviews due
        // at 14:00 today and 09:00 tomorrow, the boundary is 14:00.
        if (next.isValid() && next > now && (!boundary_.isValid() || next < boundary_))
            boundary_ = next;
    }
    // Rows change groups at midnight, and the content's "today" becomes "yesterday".
    if (listsAny) {
        // The start of the next local day, turned into UTC. It replaces a later boundary: a
        // project due at 09:00 tomorrow waits behind midnight when something is listed.
        const QDateTime midnight = QDateTime(localDate(now).addDays(1), QTime(0, 0)).toUTC();
        if (!boundary_.isValid() || midnight < boundary_)
            boundary_ = midnight;
    }
    if (!boundary_.isValid())
        return;
    // Five hours is 18000 seconds and is cut to 3600; noteTimeChanged then finds the boundary
    // still ahead and sets the timer again. The lower limit keeps the delay above zero when the
    // moment is almost here.
    const double wait = std::clamp(double(now.msecsTo(boundary_)) / 1000.0, 0.001, longestWait);
    // The callback holds the flag weakly and touches this object only after finding the flag both
    // present and true.
    const std::weak_ptr<bool> alive = alive_;
    timer_ = platform::RunLoop::performAfterDelay(wait, [this, alive] {
        if (const auto a = alive.lock(); a && *a)
            noteTimeChanged();
    });
}

void VLMReviewTabTreeController::noteTimeChanged()
{
    if (boundary_.isValid() && editingContext()->now() >= boundary_) {
        rearrangeRows();
        scheduleTimeBoundary();
        announceSession();
        return;
    }
    // Woken before the boundary, it only sets the timer again; the rows and the session stay as
    // they are.
    scheduleTimeBoundary();
}

// ---- the session ----

void VLMReviewTabTreeController::announceSession()
{
    // Nothing is assigned between the two calls, because the session is not stored but worked out
    // from the rows when asked for. The pair is there to wake the observers.
    willChangeValueForKey(VLMReviewTabTreeControllerReviewSessionKey);
    didChangeValueForKey(VLMReviewTabTreeControllerReviewSessionKey);
}

// Reads the rows rather than the registry, so order and membership are those of the list. A
// top-level row that is no project is taken for a group, and its children are searched one level
// down.
std::vector<VLMProjectInfo*> VLMReviewTabTreeController::sessionProjects()
{
    std::vector<VLMProjectInfo*> out;
    for (BKTreeNode* child : rootNode()->childNodes()) {
        if (auto* project = dynamic_cast<VLMProjectInfo*>(modelObjectOfNode(child))) {
            out.push_back(project);
            continue;
        }
        for (BKTreeNode* member : child->childNodes())
            if (auto* project = dynamic_cast<VLMProjectInfo*>(modelObjectOfNode(member)))
                out.push_back(project);
    }
    return out;
}

int VLMReviewTabTreeController::numberOfProjectsToReview()
{
    const std::vector<VLMProjectInfo*> projects = sessionProjects();
    return int(std::count_if(projects.begin(), projects.end(), &projectNeedsReview));
}

int VLMReviewTabTreeController::numberOfReviewedProjects()
{
    const std::vector<VLMProjectInfo*> projects = sessionProjects();
    // A listed project that is not due is there through reviewed_, so counting these counts the
    // reviewed ones. If its date becomes due again, it moves to the other count.
    return int(std::count_if(projects.begin(), projects.end(), [](VLMProjectInfo* p) { return !projectNeedsReview(p); }));
}

bool VLMReviewTabTreeController::isReviewSessionEnabled()
{
    return !sessionProjects().empty();
}

VLMProjectInfo* VLMReviewTabTreeController::selectedProject() const
{
    // No selection and several selected rows both give null, and so does a selected group row,
    // which fails the cast below.
    if (selectedNodeCount() != 1)
        return nullptr;
    auto* project = dynamic_cast<VLMProjectInfo*>(modelObjectOfNode(firstSelectedNode()));
    return project && !project->hasBeenDeletedOrInvalidated() ? project : nullptr;
}

// Null, or a project whose row cannot be selected, returns false. The owner hears of it only after
// the selection has succeeded, and an owner without the review interface is passed over.
bool VLMReviewTabTreeController::selectProjectForReview(VLMProjectInfo* project)
{
    if (!project || selectAndRevealItems({project}).empty())
        return false;
    if (auto* owner = dynamic_cast<VLMReviewTabTreeOwner*>(treeOwner()))
        owner->reviewTabTreeControllerDidSelectProjectForReview(this);
    return true;
}

bool VLMReviewTabTreeController::canViewPreviousProject()
{
    VLMProjectInfo* selected = selectedProject();
    if (!selected)
        return false;
    const std::vector<VLMProjectInfo*> order = sessionProjects();
    // The search matters as much as the front test: viewPreviousProject steps back from the place
    // found here without testing it again.
    return !order.empty() && order.front() != selected && std::find(order.begin(), order.end(), selected) != order.end();
}

bool VLMReviewTabTreeController::canViewNextProject()
{
    const std::vector<VLMProjectInfo*> order = sessionProjects();
    if (order.empty())
        return false;
    VLMProjectInfo* selected = selectedProject();
    // With nothing selected, next means the first row. Going back has no such reading, so
    // canViewPreviousProject answers false there.
    if (!selected)
        return true;
    const auto at = std::find(order.begin(), order.end(), selected);
    return at != order.end() && at + 1 != order.end();
}

bool VLMReviewTabTreeController::viewPreviousProject()
{
    if (!canViewPreviousProject())
        return false;
    const std::vector<VLMProjectInfo*> order = sessionProjects();
    const auto at = std::find(order.begin(), order.end(), selectedProject());
    // canViewPreviousProject has established that the selected project is in the list and not at
    // its front, so at - 1 is an element.
    return selectProjectForReview(*(at - 1));
}

bool VLMReviewTabTreeController::viewNextProject()
{
    if (!canViewNextProject())
        return false;
    const std::vector<VLMProjectInfo*> order = sessionProjects();
    VLMProjectInfo* selected = selectedProject();
    // The check above ruled out an empty list, so front() exists; with a selection it also proved
    // that a row follows, which at + 1 relies on.
    if (!selected)
        return selectProjectForReview(order.front());
    const auto at = std::find(order.begin(), order.end(), selected);
    return selectProjectForReview(*(at + 1));
}

bool VLMReviewTabTreeController::canMarkSelectedProjectReviewed() const
{
    return projectNeedsReview(selectedProject());
}

bool VLMReviewTabTreeController::markSelectedProjectReviewed()
{
    VLMProjectInfo* project = selectedProject();
    if (!projectNeedsReview(project))
        return false;
    // The row keeps the place its review came due at (an undo and a second
    // review keep the first one).
    reviewed_.emplace(project, project->nextReviewDate());
    // The entry in reviewed_ has to exist before the model changes, or isMember would drop the row
    // when the change is heard. The date has to be read before markReviewed can move it.
    beginModelChange();
    project->markReviewed();
    endModelChange(VLMTr::tr("Mark Reviewed"));

    const std::vector<VLMProjectInfo*> order = sessionProjects();
    const auto at = std::find(order.begin(), order.end(), project);
    if (at != order.end()) {
        auto needsReview = [project](VLMProjectInfo* p) { return p != project && projectNeedsReview(p); };
        // Looks below the reviewed row first, then from the top down to it. With A, B, C, D listed
        // and C just reviewed, D is tried, then A, then B.
        auto next = std::find_if(at + 1, order.end(), needsReview);
        if (next == order.end())
            next = std::find_if(order.begin(), at, needsReview);
        // The second search ends at the reviewed row itself, so next equals at when nothing is
        // left to review, and the selection stays where it is.
        if (next != at)
            selectProjectForReview(*next);
    }
    announceSession();
    return true;
}

void VLMReviewTabTreeController::performCleanup()
{
    if (reviewed_.empty())
        return;
    // Taken while the reviewed rows are still listed, as this is what tells which rows stood near
    // the selected one.
    const std::vector<VLMProjectInfo*> before = sessionProjects();
    VLMProjectInfo* selected = selectedProject();
    reviewed_.clear();
    rearrangeRows();
    // Asked after the arrangement, when nodeForObject tells which rows are left. With A, B, C, D
    // listed, B selected, and B and C leaving, the forward walk passes C and selects D; were D
    // gone too, the backward walk would try A.
    if (selected && !nodeForObject(selected)) {
        const auto at = std::find(before.begin(), before.end(), selected);
        VLMProjectInfo* target = nullptr;
        for (auto it = at; it != before.end() && !target; ++it)
            if (nodeForObject(*it))
                target = *it;
        // The reverse iterator starts at the element just before at. If the selected project was
        // not in the list, at is the end and the walk starts from the last row.
        for (auto it = std::make_reverse_iterator(at); it != before.rend() && !target; ++it)
            if (nodeForObject(*it))
                target = *it;
        // With no row left the target is null, and the call returns false without selecting
        // anything.
        selectProjectForReview(target);
    }
    scheduleTimeBoundary();
    announceSession();
}

// ---- the content ----

namespace {

QString reviewEveryString(const VLMProjectInfo* project)
{
    const std::optional<VLMProjectInfo::RepetitionInterval> interval = project->effectiveReviewInterval();
    if (!interval)
        return VLMTr::tr("No review schedule");
    const int n = interval->count;
    using U = VLMProjectInfo::RepetitionInterval;
    // Every single unit reads without a number.
    switch (interval->unit) {
    case U::Minute: return n == 1 ? VLMTr::tr("Review every minute") : VLMTr::tr("Review every %n minute(s)", nullptr, n);
    case U::Hour: return n == 1 ? VLMTr::tr("Review every hour") : VLMTr::tr("Review every %n hour(s)", nullptr, n);
    case U::Day: return n == 1 ? VLMTr::tr("Review every day") : VLMTr::tr("Review every %n day(s)", nullptr, n);
    case U::Week: return n == 1 ? VLMTr::tr("Review every week") : VLMTr::tr("Review every %n week(s)", nullptr, n);
    case U::Month: return n == 1 ? VLMTr::tr("Review every month") : VLMTr::tr("Review every %n month(s)", nullptr, n);
    case U::Year: return n == 1 ? VLMTr::tr("Review every year") : VLMTr::tr("Review every %n year(s)", nullptr, n);
    }
    // Reached when the unit matches none of the cases above.
    return VLMTr::tr("No review schedule");
}

QString lastReviewString(const VLMProjectInfo* project, const QDateTime& now)
{
    const QDateTime last = project->lastReviewDate();
    if (!last.isValid())
        return VLMTr::tr("Never reviewed");
    // Calendar days are compared, not elapsed hours: a review at 23:50 reads as "yesterday" twenty
    // minutes later.
    const QDate day = localDate(last);
    const QDate today = localDate(now);
    if (day == today)
        return VLMTr::tr("Last reviewed today");
    if (day == today.addDays(-1))
        return VLMTr::tr("Last reviewed yesterday");
    return VLMTr::tr("Last reviewed on %1").arg(QLocale().toString(day, QLocale::ShortFormat));
}

QString sessionStatusString(int toReview, int reviewed)
{
    // What is left takes precedence: two to review and three reviewed report the two. "All
    // projects reviewed" needs none left and at least one done, and zero of both gives the last
    // text.
    if (toReview > 0)
        return VLMTr::tr("%n project(s) left to review", nullptr, toReview);
    if (reviewed > 0)
        return VLMTr::tr("All projects reviewed");
    return VLMTr::tr("No projects to review");
}

} // namespace

VLMReviewContentTreeController::~VLMReviewContentTreeController() = default;

std::unique_ptr<VLMContentTreeAssociation> VLMReviewContentTreeController::makeContentAssociationWithSidebarTreeController(
    VLMReviewTabTreeController* sidebar)
{
    return makeEnabledContentAssociation(sidebar);
}

QString VLMReviewContentTreeController::exportTitle() const
{
    return VLMTr::tr("Review");
}

// Ties the content to announceSession, which raises this key for a new selection as well as for
// changed rows.
QString VLMReviewContentTreeController::sidebarKeyAffectingSources() const
{
    return VLMReviewTabTreeControllerReviewSessionKey;
}

void VLMReviewContentTreeController::setSourceNodesFromSidebar(VLMTabTreeController* sidebar)
{
    std::vector<TDOObject*> sources;
    if (auto* tab = dynamic_cast<VLMReviewTabTreeController*>(sidebar))
        if (VLMProjectInfo* project = tab->selectedProject())
            sources.push_back(project);
    // Set even when the list is empty, so without a single selected project the content shows no
    // sources rather than the previous ones.
    setSourceObjects(sources);
}

void VLMReviewContentTreeController::sidebarDidChange(VLMTabTreeController* sidebar)
{
    refreshReviewState(dynamic_cast<VLMReviewTabTreeController*>(sidebar));
}

void VLMReviewContentTreeController::refreshReviewState(VLMReviewTabTreeController* tab)

{
    // next is filled whole before the first key is announced. Without a review tab it stays as
    // State initialises it, which withdraws what was shown before.
    State next;
    if (tab) {
        next.project = tab->selectedProject();
        next.canViewPrevious = tab->canViewPreviousProject();
        next.canViewNext = tab->canViewNextProject();
        next.canMarkReviewed = tab->canMarkSelectedProjectReviewed();
        next.status = sessionStatusString(tab->numberOfProjectsToReview(), tab->numberOfReviewedProjects());
        if (next.project) {
            next.reviewEvery = reviewEveryString(next.project);
            next.lastReview = lastReviewString(next.project, editingContext()->now());
        }
    }
    // Pairs a key with the State member behind it. An equal value returns without a notice, so a
    // session change that alters only the status wakes only the observers of the status. The
    // assignment sits between the two calls, so valueForKey gives the old value at the first and
    // the new one at the second.
    const auto update = [this](const QString& key, auto State::*member, auto& value) {
        if (state_.*member == value)
            return;
        willChangeValueForKey(key);
        state_.*member = value;
        didChangeValueForKey(key);
    };
    update(VLMReviewContentSelectedProjectKey, &State::project, next.project);
    update(VLMReviewContentCanViewPreviousProjectKey, &State::canViewPrevious, next.canViewPrevious);
    update(VLMReviewContentCanViewNextProjectKey, &State::canViewNext, next.canViewNext);
    update(VLMReviewContentCanMarkReviewedKey, &State::canMarkReviewed, next.canMarkReviewed);
    update(VLMReviewContentReviewSessionStatusStringKey, &State::status, next.status);
    update(VLMReviewContentSelectedProjectReviewEveryStringKey, &State::reviewEvery, next.reviewEvery);
    update(VLMReviewContentSelectedProjectLastReviewStringKey, &State::lastReview, next.lastReview);
}

// Answers from state_ and not from the tab, so a reader gets the value last stored by
// refreshReviewState. A new published value needs a State member, an update call there and a
// branch here; other keys go to the base class.
QVariant VLMReviewContentTreeController::valueForKey(const QString& key) const
{
    if (key == VLMReviewContentCanViewPreviousProjectKey)
        return state_.canViewPrevious;
    if (key == VLMReviewContentCanViewNextProjectKey)
        return state_.canViewNext;
    if (key == VLMReviewContentCanMarkReviewedKey)
        return state_.canMarkReviewed;
    if (key == VLMReviewContentSelectedProjectKey)
        return platform::keyValueObjectVariant(state_.project);
    if (key == VLMReviewContentReviewSessionStatusStringKey)
        return state_.status;
    if (key == VLMReviewContentSelectedProjectReviewEveryStringKey)
        return state_.reviewEvery;
    if (key == VLMReviewContentSelectedProjectLastReviewStringKey)
        return state_.lastReview;
    return VLMProjectsContentTreeController::valueForKey(key);
}
