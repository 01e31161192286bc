/*
 * Sorts a list's rows into titled groups by project, folder, tag, flag or date. makeCollator picks
 * the kind of grouping; groupRows then asks placeRow where each row belongs, gathers rows by group
 * object and orders the groups by tier, fixed order and place in the outline. Markers stand for
 * most groups and are kept in markers_ under a persistent identifier, so regrouping yields the
 * same objects again. objectChangeMayRegroup and nextTimeBoundary help a caller decide when to
 * group anew.
 */
#include "VellocModel/Trees/VLMCollation.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Where a group sorts: the markers standing for "no container" first, the
// groups by their order, the rows without a value last.
enum Tier : int { First = 0, Middle = 1, Last = 2 };

// Reduces a row to the action whose values decide its group; a project row stands for its root
// action. Null, deleted rows and rows of other types give null, and placeRow then leaves them out.
VLMTask* taskOfRow(platform::KeyValueObservable* row)
{
    if (auto* task = dynamic_cast<VLMTask*>(row))
        return task->hasBeenDeletedOrInvalidated() ? nullptr : task;
    if (auto* project = dynamic_cast<VLMProjectInfo*>(row))
        return project->hasBeenDeletedOrInvalidated() ? nullptr : project->task();
    return nullptr;
}

// An empty result means that the identifier is not a date grouping; makeCollator relies on this to
// reject unknown identifiers. The review date belongs to the project information, so it is reached
// by a path, and actions without that object read as having no date.
QString dateKeyFor(const QString& identifier)
{
    if (identifier == VLMCollationIdentifierDueDate) return VLMTaskEffectiveDateDue;
    if (identifier == VLMCollationIdentifierDeferDate) return VLMTaskEffectiveDateToStart;
    if (identifier == VLMCollationIdentifierPlannedDate) return VLMTaskEffectiveDatePlanned;
    if (identifier == VLMCollationIdentifierCompletionDate) return VLMTaskEffectiveDateCompleted;
    if (identifier == VLMCollationIdentifierAddedDate) return VLMDatedObjectDateAdded;
    if (identifier == VLMCollationIdentifierModifiedDate) return VLMDatedObjectDateModified;
    if (identifier == VLMCollationIdentifierNextReviewDate) return VLMTaskProjectInfo + QLatin1Char('.') + VLMProjectInfoNextReviewDate;
    return {};
}

// The bucket of a date ahead of today, as its identifier, order and title.
struct Bucket {
    const char* identifier;
    int order;
    QString title;
};

// Counts calendar days in local time, not spans of 24 hours: at 23:50 a date twenty minutes ahead
// is already tomorrow. Days 2 to 7 fall in the next week and day 8 is later.
Bucket bucketAhead(const QString& collation, const QDateTime& date, const QDateTime& now)
{
    const qint64 days = now.toLocalTime().date().daysTo(date.toLocalTime().date());
    const bool due = collation == VLMCollationIdentifierDueDate;
    // A due date is missed the moment it passes, as the overdue state says.
    if (due ? date < now : days < 0)
        return {"past", 0, due ? VLMTr::tr("Overdue") : VLMTr::tr("Past")};
    if (days <= 0)
        return {"today", 1, VLMTr::tr("Today")};
    if (days == 1)
        return {"tomorrow", 2, VLMTr::tr("Tomorrow")};
    if (days <= 7)
        return {"week", 3, VLMTr::tr("In the Next Week")};
    return {"later", 4, VLMTr::tr("Later")};
}

// The mirror of bucketAhead, also by local calendar days: 2 to 7 days ago is the last week, 8 to
// 31 the last month, 32 is earlier. A date in the future gives a negative count and lands in
// today.
Bucket bucketBehind(const QDateTime& date, const QDateTime& now)
{
    const qint64 daysAgo = date.toLocalTime().date().daysTo(now.toLocalTime().date());
    if (daysAgo <= 0)
        return {"today", 0, VLMTr::tr("Today")};
    if (daysAgo == 1)
        return {"yesterday", 1, VLMTr::tr("Yesterday")};
    if (daysAgo <= 7)
        return {"week", 2, VLMTr::tr("In the Last Week")};
    if (daysAgo <= 31)
        return {"month", 3, VLMTr::tr("In the Last Month")};
    return {"earlier", 4, VLMTr::tr("Earlier")};
}

// The last title serves the added and changed dates, which have no wording of their own.
QString noValueTitle(const QString& collation)
{
    if (collation == VLMCollationIdentifierDueDate) return VLMTr::tr("No Due Date");
    if (collation == VLMCollationIdentifierDeferDate) return VLMTr::tr("No Defer Date");
    if (collation == VLMCollationIdentifierPlannedDate) return VLMTr::tr("No Planned Date");
    if (collation == VLMCollationIdentifierCompletionDate) return VLMTr::tr("Not Completed");
    if (collation == VLMCollationIdentifierNextReviewDate) return VLMTr::tr("No Review Date");
    return VLMTr::tr("No Date");
}

} // namespace

// Where one row goes: the group object and what orders that group among the others. The pointers
// are borrowed. A row can have several placements, one per tag, or none.
struct VLMCollator::Placement {
    platform::KeyValueObservable* group = nullptr;
    int tier = Middle;
    int order = 0;                 // fixed buckets
    const TDOObject* source = nullptr; // container groups: ordered by its place in the outline
};

const QStringList& VLMCollator::collationIdentifiers()
{
    static const QStringList ids{VLMPerspectiveUngroupedCollationIdentifier, VLMCollationIdentifierProject,
                                 VLMCollationIdentifierFolder,               VLMCollationIdentifierTag,
                                 VLMCollationIdentifierDueDate,              VLMCollationIdentifierDeferDate,
                                 VLMCollationIdentifierPlannedDate,          VLMCollationIdentifierCompletionDate,
                                 VLMCollationIdentifierAddedDate,            VLMCollationIdentifierModifiedDate,
                                 VLMCollationIdentifierFlagged,              VLMCollationIdentifierNextReviewDate};
    return ids;
}

// An unknown identifier gives an empty string.
QString VLMCollator::titleForIdentifier(const QString& identifier)
{
    if (identifier == VLMPerspectiveUngroupedCollationIdentifier) return VLMTr::tr("No Grouping");
    if (identifier == VLMCollationIdentifierProject) return VLMTr::tr("Project");
    if (identifier == VLMCollationIdentifierFolder) return VLMTr::tr("Folder");
    if (identifier == VLMCollationIdentifierTag) return VLMTr::tr("Tag");
    if (identifier == VLMCollationIdentifierDueDate) return VLMTr::tr("Due Date");
    if (identifier == VLMCollationIdentifierDeferDate) return VLMTr::tr("Defer Date");
    if (identifier == VLMCollationIdentifierPlannedDate) return VLMTr::tr("Planned Date");
    if (identifier == VLMCollationIdentifierCompletionDate) return VLMTr::tr("Completion Date");
    if (identifier == VLMCollationIdentifierAddedDate) return VLMTr::tr("Date Added");
    if (identifier == VLMCollationIdentifierModifiedDate) return VLMTr::tr("Date Changed");
    if (identifier == VLMCollationIdentifierFlagged) return VLMTr::tr("Flag");
    if (identifier == VLMCollationIdentifierNextReviewDate) return VLMTr::tr("Next Review");
    return {};
}

// Returns null for the ungrouped identifier and for unknown ones, so callers must be ready to show
// the rows without groups.
std::unique_ptr<VLMCollator> VLMCollator::makeCollator(const QString& identifier, VLMEditingContext* context)
{
    Kind kind;
    if (identifier == VLMCollationIdentifierProject)
        kind = Kind::Project;
    else if (identifier == VLMCollationIdentifierFolder)
        kind = Kind::Folder;
    else if (identifier == VLMCollationIdentifierTag)
        kind = Kind::Tag;
    else if (identifier == VLMCollationIdentifierFlagged)
        kind = Kind::Flag;
    else if (identifier == VLMCollationIdentifierCompletionDate || identifier == VLMCollationIdentifierAddedDate
             || identifier == VLMCollationIdentifierModifiedDate)
        kind = Kind::Behind;
    else if (!dateKeyFor(identifier).isEmpty())
        kind = Kind::Ahead;
    else
        return nullptr;
    return std::unique_ptr<VLMCollator>(new VLMCollator(identifier, kind, dateKeyFor(identifier), context));
}

VLMCollator::VLMCollator(QString identifier, Kind kind, QString dateKey, VLMEditingContext* context)
    : identifier_(std::move(identifier)), kind_(kind), dateKey_(std::move(dateKey)), context_(context)
{
}

VLMCollator::~VLMCollator() = default;

// Names the value the grouping depends on, relative to a task. For folders the path leads through
// the containing project, since a task has no folder of its own.
QString VLMCollator::collationKeyPath() const
{
    switch (kind_) {
    case Kind::Project: return VLMTaskContainingProjectInfo;
    case Kind::Folder: return VLMTaskContainingProjectInfo + QLatin1Char('.') + VLMProjectInfoFolder;
    case Kind::Tag: return VLMTaskOrderedTags;
    case Kind::Flag: return VLMTaskEffectiveFlagged;
    case Kind::Ahead:
    case Kind::Behind: return dateKey_;
    }
    return {};
}

bool VLMCollator::groupsByContainers() const
{
    return kind_ == Kind::Project || kind_ == Kind::Folder || kind_ == Kind::Tag;
}

// Finds or creates the marker for an identifier. Handing out the same object each time matters:
// groupRows tells groups apart by pointer. The names are written on every call, so a renamed
// container shows its new name at the next grouping.
VLMCollationMarker* VLMCollator::markerFor(const QString& persistentIdentifier, const QString& name,
                                           const QString& hierarchicalName)
{
    std::shared_ptr<VLMCollationMarker>& marker = markers_[persistentIdentifier];
    if (!marker)
        marker = std::make_shared<VLMCollationMarker>(name, persistentIdentifier, kind_ == Kind::Folder);
    marker->setValueForKey(name, VLMNamedObjectName);
    marker->setValueForKey(hierarchicalName, VLMNamedObjectHierarchicalName);
    return marker.get();
}

// Looks up without creating, so asking about an object that has no group leaves no empty marker
// behind.
VLMCollationMarker* VLMCollator::markerWithIdentifier(const QString& persistentIdentifier) const
{
    const auto found = markers_.constFind(persistentIdentifier);
    return found == markers_.constEnd() ? nullptr : found.value().get();
}

// Appends the placements of one row to out, which the caller has cleared. Adding nothing leaves
// the row out of the result.
void VLMCollator::placeRow(platform::KeyValueObservable* row, const QDateTime& now, std::vector<Placement>& out)
{
    VLMTask* task = taskOfRow(row);
    if (!task)
        return;
    // Keyed by the container's persistent identifier, which is how objectChangeMayRegroup later
    // finds the marker from a changed object.
    auto container = [&](const TDOObject* source, const QString& name, const QString& hierarchical) {
        out.push_back({markerFor(source->persistentIdentifier(), name, hierarchical), Middle, 0, source});
    };
    auto bucket = [&](const QString& key, int tier, int order, const QString& title) {
        out.push_back({markerFor(key, title, title), tier, order, nullptr});
    };
    switch (kind_) {
    case Kind::Project: {
        // The inbox is asked first, so an action that counts as in the inbox goes there even if it
        // has a containing project. Actions without a project join it.
        VLMTask* project = task->isEffectiveInInbox() ? nullptr : task->containingProject();
        if (!project)
            out.push_back({VLMInboxMarker::inboxMarkerForEditingContext(context_), First, 0, nullptr});
        else
            container(project, project->displayName(), project->hierarchicalName());
        return;
    }
    case Kind::Folder: {
        // Two different absences: no project puts the row under the inbox, at the front, while a
        // project outside any folder puts it under "No Folder", at the end.
        VLMProjectInfo* project = task->isEffectiveInInbox() ? nullptr : task->containingProjectInfo();
        if (!project)
            out.push_back({VLMInboxMarker::inboxMarkerForEditingContext(context_), First, 0, nullptr});
        else if (VLMFolder* folder = project->folder())
            container(folder, folder->displayName(), folder->hierarchicalName());
        else
            bucket(VLMCollationMarker::NoGroupIdentifier, Last, 0, VLMTr::tr("No Folder"));
        return;
    }
    case Kind::Tag: {
        const std::vector<VLMContext*> tags = task->orderedTags();
        if (tags.empty())
            out.push_back({VLMNoTagsMarker::noTagsMarkerForEditingContext(context_), First, 0, nullptr});
        // One placement per tag, so a row with two tags appears in two groups.
        for (VLMContext* tag : tags)
            if (!tag->hasBeenDeletedOrInvalidated())
                container(tag, tag->displayName(), tag->hierarchicalName());
        return;
    }
    case Kind::Flag:
        if (task->isEffectiveFlagged())
            bucket(identifier_ + QStringLiteral(":flagged"), Middle, 0, VLMTr::tr("Flagged"));
        else
            bucket(identifier_ + QStringLiteral(":unflagged"), Middle, 1, VLMTr::tr("Not Flagged"));
        return;
    case Kind::Ahead:
    case Kind::Behind: {
        // Nil converts to an invalid date, so a missing value takes the branch below.
        const QDateTime date = TDOPredicateValueForKeyPath(task, dateKey_).toDateTime();
        if (!date.isValid()) {
            bucket(VLMCollationMarker::NoGroupIdentifier, Last, 0, noValueTitle(identifier_));
            return;
        }
        const Bucket b = kind_ == Kind::Ahead ? bucketAhead(identifier_, date, now) : bucketBehind(date, now);
        // The identifier in front keeps the keys of different groupings apart, since "today" and
        // "week" occur both ahead and behind.
        bucket(identifier_ + QLatin1Char(':') + QLatin1String(b.identifier), Middle, b.order, b.title);
        return;
    }
    }
}

// Works in one pass over the rows and then sorts the groups. Rows keep their given order within a
// group, and a group exists only if some row falls into it. For due dates, rows that are later,
// overdue and undated create groups in that order, with tier and order 1/4, 1/0 and 2/0; sorted
// they read Overdue, Later, No Due Date.
std::vector<BKTreeChildGroup> VLMCollator::groupRows(const std::vector<platform::KeyValueObservable*>& rows,
                                                     const QDateTime& now)
{
    struct Group {
        Placement placement;
        VLMRankPath path;
        std::vector<platform::KeyValueObservable*> members;
    };
    std::vector<Group> groups;
    std::unordered_map<platform::KeyValueObservable*, size_t> index;
    std::vector<Placement> placements;
    for (platform::KeyValueObservable* row : rows) {
        placements.clear();
        placeRow(row, now, placements);
        for (const Placement& p : placements) {
            // The size before insertion is the position the new group will take, so index and
            // groups must grow together. After the sort below the stored positions no longer hold.
            auto [it, fresh] = index.emplace(p.group, groups.size());
            // The rank path is worked out once per group, not at each comparison of the sort.
            if (fresh)
                groups.push_back({p, p.source ? VLMRankPathOfObject(p.source) : VLMRankPath(), {}});
            groups[it->second].members.push_back(row);
        }
    }
    // Tier decides first, then the fixed order, then the outline for containers. The sort is
    // stable, so groups that compare as equal stay in the order in which their first rows came.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        if (a.placement.tier != b.placement.tier)
            return a.placement.tier < b.placement.tier;
        if (a.placement.order != b.placement.order)
            return a.placement.order < b.placement.order;
        if (a.placement.source && b.placement.source)
            return VLMCompareRankPaths(a.path, b.path, VLMRankPathSortingContainersFirst) < 0;
        return false;
    });
    std::vector<BKTreeChildGroup> out;
    out.reserve(groups.size());
    for (Group& g : groups)
        out.push_back({g.placement.group, std::move(g.members)});
    return out;
}

// Tells whether a change to a container calls for a new grouping, and refreshes the names of its
// marker on the way. Flag and date groupings have no containers to watch and answer false.
bool VLMCollator::objectChangeMayRegroup(TDOObject* object)
{
    if (!object || !groupsByContainers())
        return false;
    VLMCollationMarker* marker = markerWithIdentifier(object->persistentIdentifier());
    // No group stands for this object. When grouping by folder a project still matters, because
    // its rows hang on the project's folder: moving it from one folder to another regroups them
    // although the project itself has no marker.
    if (!marker)
        return kind_ == Kind::Folder && dynamic_cast<VLMProjectInfo*>(object);
    // Checked before the names, so that nothing is read from a deleted object.
    if (object->hasBeenDeletedOrInvalidated())
        return true;
    // A project's information shares its identifier with its root action, which holds the name.
    const VLMNamedObject* named = dynamic_cast<const VLMNamedObject*>(object);
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        named = project->task();
    if (named) {
        marker->setValueForKey(named->displayName(), VLMNamedObjectName);
        marker->setValueForKey(named->hierarchicalName(), VLMNamedObjectHierarchicalName);
    }
    // True for a mere rename as well: any change to an object with a group counts.
    return true;
}

QDateTime VLMCollator::nextTimeBoundary(const QDateTime& now) const
{
    if (!dependsOnTime() || !now.isValid())
        return {};
    const QDateTime local = now.toLocalTime();
    // The start of the next local day, returned in UTC: at 22:30 on 3 March this is 00:00 on 4
    // March, local time. Adding a day to the date instead of 24 hours to the time keeps it at
    // midnight when the clocks change.
    return QDateTime(local.date().addDays(1), QTime(0, 0)).toUTC();
}
