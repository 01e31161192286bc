/*
 * Turns sidebar filters and stored focus into concrete folders, projects and tags, and keeps a
 * window's focus list and its names up to date. Nearly every path first goes through
 * projectOrFolderOf, which reduces rows and root actions to a folder or project information, and
 * isLive, which drops deleted objects. A smart group keeps no list of members: each query tests
 * what the editing context has registered at that moment. The focus binding remembers identifiers
 * instead of pointers, looks them up again on relevant database changes and writes to its
 * destination only when the result differs. VLMFocusDisplayNames reads such a list from a binding
 * point and announces the names under one key.
 */
#include "VellocModel/Trees/VLMSmartGroup.h"

#include "BKDataTypes/BKTreeNode.h"
#include "Platform/NotificationCenter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"
#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/VLMTr.h"

#include <QSet>
#include <algorithm>

namespace {

// A folder or a project (as its information); none for anything else.
TDOObject* projectOrFolderOf(platform::KeyValueObservable* object)
{
    // A row is swapped for its model object first, so the casts below see the same thing whether a
    // row or the object was passed. A null at any stage fails every cast and ends as null.
    if (auto* node = dynamic_cast<BKTreeNode*>(object))
        object = node->modelObject();
    if (auto* folder = dynamic_cast<VLMFolder*>(object))
        return folder;
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        return project;
    // A project's root action leads to the same information object as the project itself, which is
    // what lets callers find duplicates by comparing results.
    if (auto* task = dynamic_cast<VLMTask*>(object))
        return task->projectInfo();
    return nullptr;
}

// Accepts null, so callers can pass the result of a lookup or of projectOrFolderOf without a test
// of their own.
bool isLive(const TDOObject* object)
{
    return object && !object->hasBeenDeletedOrInvalidated();
}

} // namespace

// ---- smart groups ----

const QStringList& VLMSmartGroup::projectSmartGroupIdentifiers()
{
    // This list also decides the kind: makeSmartGroupWithIdentifier builds a projects group for
    // exactly these identifiers. A new one needs a branch in nameForIdentifier too, or its raw
    // identifier is shown as its name.
    static const QStringList ids{VLMPerspectiveActiveProjectsSidebarFilter, VLMPerspectiveRemainingProjectsSidebarFilter,
                                 VLMPerspectiveAllProjectsSidebarFilter};
    return ids;
}

const QStringList& VLMSmartGroup::tagSmartGroupIdentifiers()
{
    static const QStringList ids{VLMPerspectiveActiveTagsSidebarFilter, VLMPerspectiveAvailableTagsSidebarFilter,
                                 VLMPerspectiveAllTagsSidebarFilter};
    return ids;
}

QString VLMSmartGroup::nameForIdentifier(const QString& identifier)
{
    if (identifier == VLMPerspectiveActiveProjectsSidebarFilter)
        return VLMTr::tr("Active Projects", "VLMTreeFilterNames");
    if (identifier == VLMPerspectiveRemainingProjectsSidebarFilter)
        return VLMTr::tr("Remaining Projects", "VLMTreeFilterNames");
    if (identifier == VLMPerspectiveAllProjectsSidebarFilter)
        return VLMTr::tr("All Projects", "VLMTreeFilterNames");
    if (identifier == VLMPerspectiveActiveTagsSidebarFilter)
        return VLMTr::tr("Active Tags", "VLMTreeFilterNames");
    if (identifier == VLMPerspectiveAvailableTagsSidebarFilter)
        return VLMTr::tr("Available Tags", "VLMTreeFilterNames");
    if (identifier == VLMPerspectiveAllTagsSidebarFilter)
        return VLMTr::tr("All Tags", "VLMTreeFilterNames");
    return identifier;
}

bool VLMSmartGroup::projectsSidebarFilterAcceptsObject(const QString& filter, const platform::KeyValueObservable* object)
{
    // The two named filters restrict; any other string, the "all" filter included, lets everything
    // through before the object is even looked at.
    if (filter != VLMPerspectiveActiveProjectsSidebarFilter && filter != VLMPerspectiveRemainingProjectsSidebarFilter)
        return true;
    // Folders get the same test under both filters, so a folder that is not effectively active is
    // left out of the remaining projects as well.
    if (auto* folder = dynamic_cast<const VLMFolder*>(object))
        return folder->isEffectiveActive();
    const VLMProjectInfo* project = dynamic_cast<const VLMProjectInfo*>(object);
    if (auto* task = dynamic_cast<const VLMTask*>(object))
        project = task->projectInfo();
    if (project) {
        const QString status = project->effectiveStatus();
        // An inactive project passes the remaining filter but not the active one. A project with
        // any status other than these two is refused by both.
        return status == VLMStatusActive
            || (filter == VLMPerspectiveRemainingProjectsSidebarFilter && status == VLMStatusInactive);
    }
    // Reached by objects that are neither folder nor project, such as a task without project
    // information. They are accepted here; containsObject has already turned them away before it
    // asks.
    return true;
}

std::unique_ptr<VLMSmartGroup> VLMSmartGroup::makeSmartGroupWithIdentifier(const QString& identifier,
                                                                            VLMEditingContext* editingContext)
{
    if (!editingContext)
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it and the object is created
    // with new inside the class.
    if (projectSmartGroupIdentifiers().contains(identifier))
        return std::unique_ptr<VLMSmartGroup>(new VLMSmartGroup(identifier, Kind::ProjectsAndFolders, editingContext));
    if (tagSmartGroupIdentifiers().contains(identifier))
        return std::unique_ptr<VLMSmartGroup>(new VLMSmartGroup(identifier, Kind::Tags, editingContext));
    return nullptr;
}

VLMSmartGroup::VLMSmartGroup(QString identifier, Kind kind, VLMEditingContext* editingContext)
    : identifier_(std::move(identifier)), kind_(kind), context_(editingContext)
{
    // Only tag groups filter through a predicate; for the other kind it stays empty and the
    // identifier itself is passed to projectsSidebarFilterAcceptsObject.
    if (kind_ == Kind::Tags)
        tagPredicate_ = tagFilterPredicateForTagModeSidebarFilter(identifier_);
}

VLMSmartGroup::~VLMSmartGroup() = default;

bool VLMSmartGroup::containsObject(const platform::KeyValueObservable* object) const
{
    auto* tdo = dynamic_cast<const TDOObject*>(object);
    if (!isLive(tdo))
        return false;
    if (kind_ == Kind::Tags) {
        auto* tag = dynamic_cast<const VLMContext*>(tdo);
        // Without a predicate every live tag belongs to the group.
        return tag && (!tagPredicate_ || tagPredicate_->evaluateWithObject(tag));
    }
    // The const_cast is only there because projectOrFolderOf takes and returns non-const pointers;
    // the section is then tested through a const parameter. Asking about a root action gives the
    // answer for its project.
    TDOObject* section = projectOrFolderOf(const_cast<TDOObject*>(tdo));
    return section && projectsSidebarFilterAcceptsObject(identifier_, section);
}

std::vector<TDOObject*> VLMSmartGroup::objects() const
{
    std::vector<TDOObject*> out;
    // Tasks are not fetched: a project is found through its information, so it is listed once and
    // not a second time as its root action.
    const QStringList entities = kind_ == Kind::Tags ? QStringList{VLMContextEntityName}
                                                     : QStringList{VLMFolderEntityName, VLMProjectInfoEntityName};
    for (const QString& entity : entities)
        for (TDOObject* object : context_->registeredObjects(entity))
            if (containsObject(object))
                out.push_back(object);
    return VLMSortedByRankPath(out, VLMRankPathSortingContainersFirst);
}

QVariant VLMSmartGroup::valueForKey(const QString& key) const
{
    if (key == VLMSmartGroupIdentifierKey)
        return identifier_;
    if (key == VLMSmartGroupNameKey)
        return name();
    return platform::KeyValueObservable::valueForKey(key);
}

// Duplicates are judged after the reduction to a section. Given a project's information, its root
// action and a folder, the result has two identifiers, the project's first.
QStringList VLMSmartGroup::persistentIdentifiersForNodes(const std::vector<platform::KeyValueObservable*>& nodesOrObjects)
{
    QStringList ids;
    for (platform::KeyValueObservable* object : nodesOrObjects) {
        TDOObject* section = projectOrFolderOf(object);
        if (isLive(section) && !ids.contains(section->persistentIdentifier()))
            ids << section->persistentIdentifier();
    }
    return ids;
}

std::vector<TDOObject*> VLMSmartGroup::projectsAndFoldersWithPersistentIdentifiers(const QStringList& identifiers,
                                                                                  const VLMEditingContext* editingContext)
{
    std::vector<TDOObject*> out;
    if (!editingContext)
        return out;
    for (const QString& identifier : identifiers) {
        // The folder is tried first, and a deleted folder counts as not found, so the project
        // lookup still gets its turn. For the identifiers a, x, a, where x matches nothing, the
        // result holds one object.
        TDOObject* object = editingContext->objectWithPersistentIdentifier(VLMFolderEntityName, identifier);
        if (!isLive(object))
            object = editingContext->objectWithPersistentIdentifier(VLMProjectInfoEntityName, identifier);
        if (isLive(object) && std::find(out.begin(), out.end(), object) == out.end())
            out.push_back(object);
    }
    return out;
}

std::unique_ptr<VLMSmartGroup> VLMMakeActiveProjectsAndFoldersSmartGroup(VLMEditingContext* editingContext)
{
    return VLMSmartGroup::makeSmartGroupWithIdentifier(VLMPerspectiveActiveProjectsSidebarFilter, editingContext);
}

std::unique_ptr<VLMSmartGroup> VLMMakeActiveProjectsAndFoldersSmartGroup(VLMXMLDataStore* store)
{
    // The conditional yields a VLMEditingContext pointer even for a null store, so this calls the
    // other overload and not itself; a null context then comes back as no group.
    return VLMMakeActiveProjectsAndFoldersSmartGroup(store ? store->editingContext() : nullptr);
}

// ---- focus ----

VLMFocusBinding::VLMFocusBinding(VLMEditingContext* editingContext, const std::vector<TDOObject*>& projectsAndFolders,
                                 VLMBindingPoint destination)
    : context_(editingContext), destination_(std::move(destination))
{
    for (TDOObject* object : projectsAndFolders) {
        TDOObject* section = projectOrFolderOf(object);
        if (!isLive(section))
            continue;
        // The entity is kept with the identifier because the later lookup needs both. A project
        // given once as information and once as its root action gives the same pair and is stored
        // once.
        std::pair<QString, QString> id{section->entityName(), section->persistentIdentifier()};
        if (std::find(identifiers_.begin(), identifiers_.end(), id) == identifiers_.end())
            identifiers_.push_back(std::move(id));
    }
    if (!context_)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    // A void pointer keeps the address of whatever type it was converted from, so the step to the
    // base class fixes which address is registered as the sender.
    const void* sender = static_cast<TDOEditingContext*>(context_);
    changes_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, sender,
                                  [this](const platform::Notification& n) { databaseDidChange(n.userInfo); });
    // After a reset every object is new: the focus is looked up again.
    reset_ = center.addObserver(TDOEditingContextDidResetNotification, sender,
                                [this](const platform::Notification&) { push(focusedObjects()); });
}

VLMFocusBinding::~VLMFocusBinding() = default;

std::vector<TDOObject*> VLMFocusBinding::focusedObjects() const
{
    std::vector<TDOObject*> live;
    if (!context_)
        return live;
    // An identifier that finds nothing live is skipped but stays in the list, so the object counts
    // again once a lookup succeeds.
    for (const auto& [entity, identifier] : identifiers_)
        if (TDOObject* object = context_->objectWithPersistentIdentifier(entity, identifier); isLive(object))
            live.push_back(object);
    // With folder F and project P focused, moving P into F leaves only F in the result, although
    // P's identifier is still remembered.
    return VLMSortedByRankPath(VLMFolder::topSectionsForSections(live), VLMRankPathSortingContainersFirst);
}

void VLMFocusBinding::propagateCurrentValue()
{
    if (!context_)
        return;
    // The state is updated before the destination is set, so a push that happens during setValue
    // already compares with the new value. Unlike push, this writes even when nothing has changed.
    lastValue_ = focusedObjects();
    pushed_ = true;
    destination_.setValue(VLMVariantFromObjects({lastValue_.begin(), lastValue_.end()}));
}

// The comparison is by pointer and order. Renaming a focused folder therefore writes nothing here,
// and VLMFocusDisplayNames has to observe the names itself.
void VLMFocusBinding::push(std::vector<TDOObject*> objects)
{
    // Before the first propagation the destination holds the owner's own value.
    if (!context_ || !pushed_ || objects == lastValue_)
        return;
    lastValue_ = std::move(objects);
    destination_.setValue(VLMVariantFromObjects({lastValue_.begin(), lastValue_.end()}));
}

void VLMFocusBinding::databaseDidChange(const QVariantMap& userInfo)
{
    // Only folders and projects change what is focused: their existence and
    // where they are (a project's order is its root action's rank).
    bool relevant = false;
    for (const QString& key : {TDOInsertedObjectsKey, TDOUpdatedObjectsKey, TDODeletedObjectsKey}) {
        for (TDOObject* object : TDOObjectSetFromUserInfo(userInfo, key)) {
            const QString& entity = object->entityName();
            // The result is assigned, not accumulated, so both loops must stop at the first hit or
            // a later plain task would reset it to false. Deleted folders and projects count by
            // entity name alone; a task is asked whether it is a project root only after the
            // deletion check.
            relevant = entity == VLMFolderEntityName || entity == VLMProjectInfoEntityName
                    || (entity == VLMTaskEntityName && !object->hasBeenDeletedOrInvalidated()
                        && static_cast<VLMTask*>(object)->isProjectRoot());
            if (relevant)
                break;
        }
        if (relevant)
            break;
    }
    if (relevant)
        push(focusedObjects());
}

void VLMFocusBinding::invalidate()
{
    // The observations go first, so no callback arrives while the rest is taken down. The null
    // context then makes focusedObjects return nothing and stops propagateCurrentValue and push at
    // their first test.
    changes_ = {};
    reset_ = {};
    context_ = nullptr;
    destination_ = {};
}

std::unique_ptr<VLMFocusBinding> VLMMakeFocusBindingWithProjectsAndFolders(
    VLMEditingContext* editingContext, const std::vector<TDOObject*>& projectsAndFolders, VLMBindingPoint destination)
{
    if (!editingContext)
        return nullptr;
    // Applies the same test as the constructor, so a binding made here starts with at least one
    // identifier. If all its objects are deleted later, it stays in place and pushes an empty
    // list.
    const bool any = std::any_of(projectsAndFolders.begin(), projectsAndFolders.end(),
                                 [](TDOObject* o) { return isLive(projectOrFolderOf(o)); });
    if (!any)
        return nullptr;
    return std::make_unique<VLMFocusBinding>(editingContext, projectsAndFolders, std::move(destination));
}

// ---- display names ----

VLMFocusDisplayNames::VLMFocusDisplayNames(VLMBindingPoint focusedObjectsBindingPoint)
    : source_(std::move(focusedObjectsBindingPoint))
{
    // Observing starts before the first read, so a change of the point cannot fall between the
    // two.
    sourceObservation_ = source_.observe([this] { refresh(); });
    refresh();
}

VLMFocusDisplayNames::~VLMFocusDisplayNames() = default;

QStringList VLMFocusDisplayNames::computeNames() const
{
    QStringList names;
    // Deleted objects are passed over but stay in objects_, so the names can be fewer than the
    // objects and must not be matched to them by index.
    for (TDOObject* object : objects_) {
        if (!isLive(object))
            continue;
        if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
            names << project->displayName();
        else if (auto* folder = dynamic_cast<VLMFolder*>(object))
            names << folder->nameOrEmptyFallback();
    }
    return names;
}

void VLMFocusDisplayNames::refresh()
{
    std::vector<TDOObject*> objects;
    for (platform::KeyValueObservable* object : VLMObjectsFromVariant(source_.value()))
        if (TDOObject* section = projectOrFolderOf(object); isLive(section))
            objects.push_back(section);
    // Observations are rebuilt only when the list itself differs. A rename arrives with an equal
    // list and goes straight on to recomputing the names.
    if (objects != objects_) {
        objects_ = std::move(objects);
        // A project's name is its root action's.
        nameObservations_.clear();
        for (TDOObject* object : objects_) {
            const QString path = dynamic_cast<VLMProjectInfo*>(object)
                                     ? VLMProjectInfoTask + QLatin1Char('.') + VLMNamedObjectName
                                     : VLMNamedObjectName;
            nameObservations_.push_back(object->addObserver(path, 0, [this](const platform::KeyValueChange& change) {
                // A prior notification comes before the change, when the old name would still be
                // read.
                if (!change.isPrior)
                    refresh();
            }));
        }
    }
    QStringList names = computeNames();
    if (names == names_)
        return;
    // The names are computed before this pair, so only the assignment lies between the two calls
    // and observers can read the old value at the first and the new one at the second.
    willChangeValueForKey(VLMFocusDisplayNamesKey);
    names_ = std::move(names);
    didChangeValueForKey(VLMFocusDisplayNamesKey);
}

void VLMFocusDisplayNames::invalidate()
{
    // The last names stay readable through displayNames(); they just no longer change.
    sourceObservation_ = {};
    nameObservations_.clear();
    source_ = {};
}

QVariant VLMFocusDisplayNames::valueForKey(const QString& key) const
{
    if (key == VLMFocusDisplayNamesKey)
        return names_;
    return platform::KeyValueObservable::valueForKey(key);
}
