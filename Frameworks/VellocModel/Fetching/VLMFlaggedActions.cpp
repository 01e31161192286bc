#include "VellocModel/Fetching/VLMFlaggedActions.h"

#include "Platform/NotificationCenter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QHash>

#include <algorithm>

namespace {

const QString extensionKey = QStringLiteral("VLMFlaggedActions");
// More members than this coming at once are not put in their places one by
// one (each a search and a shift of the list): the order is worked out again.
constexpr size_t placedOneByOne = 64;

// ---- the outline order ----

// The areas of VLMRankPath::Area that actions are in, in its order (the
// outline-order layer stands above this one).
enum class Area : int { Inbox = 0, Library = 1, Unplaced = 3 };

struct Step {
    const VLMNamedObject* object;
    qint64 rank;
};

// The steps of the action's rank path, top first (VLMRankPathOfObject's: a
// library action's folders, its project's root action and the actions
// between; an inbox action's parents), appended to `out`.
Area appendSteps(const VLMTask* task, std::vector<Step>& out)
{
    if (!task || task->hasBeenDeletedOrInvalidated())
        return Area::Unplaced;
    const size_t start = out.size();
    const VLMTask* top = task;
    for (const VLMTask* t = task; t; t = t->parent()) {
        out.push_back({t, t->rank()});
        top = t;
        if (t->projectInfo())
            break;
    }
    Area area = Area::Inbox;
    if (VLMProjectInfo* info = top->projectInfo()) {
        area = Area::Library;
        for (const VLMFolder* folder = info->folder(); folder; folder = folder->parent())
            out.push_back({folder, folder->rank()});
    }
    std::reverse(out.begin() + qsizetype(start), out.end());
    return area;
}

struct Steps {
    Area area;
    const Step* begin;
    size_t size;
    const VLMTask* task;
};

bool stepsBefore(const Steps& a, const Steps& b)
{
    if (a.area != b.area)
        return a.area < b.area;
    const size_t n = std::min(a.size, b.size);
    for (size_t i = 0; i < n; ++i) {
        const Step& x = a.begin[i];
        const Step& y = b.begin[i];
        if (x.object == y.object)
            continue;
        if (x.rank != y.rank)
            return x.rank < y.rank;
        if (x.object->persistentIdentifier() != y.object->persistentIdentifier())
            return x.object->persistentIdentifier() < y.object->persistentIdentifier();
    }
    if (a.size != b.size)
        return a.size < b.size; // a container before what it holds
    return a.task->persistentIdentifier() < b.task->persistentIdentifier();
}

// appendSteps for many actions at once (`entries` point into `all`), each
// object read once: the actions, then the containers they name, then
// theirs, level by level, so a project or folder above many actions, or an
// action group above several, is read for the first of them only.
void appendStepsOfActions(const std::vector<const VLMTask*>& tasks, std::vector<Step>& all, std::vector<Steps>& entries)
{
    struct Place {
        Step step;
        int32_t up; // the place of its container, -1 at the top
        bool projectRoot;
    };
    std::vector<Place> places; // the actions first, in order, then each container once
    places.reserve(tasks.size() * 3);
    QHash<const void*, int32_t> placeOfContainer;
    placeOfContainer.reserve(qsizetype(tasks.size() * 2));
    // The place a container has, or will have among the next level's, which follow this level's.
    auto placeOf = [&](const auto* container, int32_t nextBase, auto& next) {
        if (const auto found = placeOfContainer.constFind(container); found != placeOfContainer.constEnd())
            return found.value();
        const int32_t place = nextBase + int32_t(next.size());
        placeOfContainer.insert(container, place);
        next.push_back(container);
        return place;
    };

    std::vector<std::pair<int32_t, const VLMFolder*>> projectFolders; // a project root's place, its folder
    for (std::vector<const VLMTask*> level = tasks; !level.empty();) {
        std::vector<const VLMTask*> next;
        const int32_t nextBase = int32_t(places.size() + level.size());
        for (const VLMTask* task : level) {
            Place place{{task, task->rank()}, -1, false};
            if (VLMProjectInfo* info = task->projectInfo()) {
                place.projectRoot = true;
                if (const VLMFolder* folder = info->folder())
                    projectFolders.push_back({int32_t(places.size()), folder});
            } else if (const VLMTask* parent = task->parent()) {
                place.up = placeOf(parent, nextBase, next);
            }
            places.push_back(place);
        }
        level = std::move(next);
    }
    std::vector<const VLMFolder*> folders;
    for (const auto& [root, folder] : projectFolders)
        places[size_t(root)].up = placeOf(folder, int32_t(places.size()), folders);
    while (!folders.empty()) {
        std::vector<const VLMFolder*> next;
        const int32_t nextBase = int32_t(places.size() + folders.size());
        for (const VLMFolder* folder : folders) {
            Place place{{folder, folder->rank()}, -1, false};
            if (const VLMFolder* parent = folder->parent())
                place.up = placeOf(parent, nextBase, next);
            places.push_back(place);
        }
        folders = std::move(next);
    }

    // Each action's steps, top first.
    std::vector<std::pair<Area, size_t>> spans; // area, start in `all`
    spans.reserve(tasks.size());
    all.reserve(all.size() + tasks.size() * 5);
    for (size_t i = 0; i < tasks.size(); ++i) {
        const size_t start = all.size();
        Area area = Area::Inbox;
        for (int32_t at = int32_t(i); at >= 0; at = places[size_t(at)].up) {
            all.push_back(places[size_t(at)].step);
            if (places[size_t(at)].projectRoot)
                area = Area::Library;
        }
        std::reverse(all.begin() + qsizetype(start), all.end());
        spans.push_back({area, start});
    }
    entries.reserve(entries.size() + tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
        const size_t end = i + 1 < tasks.size() ? spans[i + 1].second : all.size();
        entries.push_back({spans[i].first, all.data() + spans[i].second, end - spans[i].second, tasks[i]});
    }
}

} // namespace

bool VLMActionPrecedesInOutline(const VLMTask* a, const VLMTask* b)
{
    std::vector<Step> steps;
    steps.reserve(16);
    const Area areaA = appendSteps(a, steps);
    const size_t sizeA = steps.size();
    const Area areaB = appendSteps(b, steps);
    return stepsBefore({areaA, steps.data(), sizeA, a}, {areaB, steps.data() + sizeA, steps.size() - sizeA, b});
}

std::vector<VLMTask*> VLMActionsInOutlineOrder(const std::vector<const VLMTask*>& tasks)
{
    // Every action's steps, each container read once, then one sort: no path is built per action.
    std::vector<const VLMTask*> live;
    live.reserve(tasks.size());
    for (const VLMTask* task : tasks)
        if (!task->hasBeenDeletedOrInvalidated())
            live.push_back(task);
    std::vector<Step> all;
    std::vector<Steps> entries;
    appendStepsOfActions(live, all, entries);
    std::sort(entries.begin(), entries.end(), stepsBefore);
    std::vector<VLMTask*> out;
    out.reserve(entries.size());
    for (const Steps& entry : entries)
        out.push_back(const_cast<VLMTask*>(entry.task));
    return out;
}

// ---- the set ----

VLMFlaggedActions* VLMFlaggedActions::forEditingContext(VLMEditingContext* editingContext)
{
    if (!editingContext)
        return nullptr;
    if (auto* existing = editingContext->extensionAs<VLMFlaggedActions>(extensionKey))
        return existing;
    auto made = std::make_shared<VLMFlaggedActions>(editingContext);
    VLMFlaggedActions* raw = made.get();
    editingContext->setExtension(extensionKey, made);
    return raw;
}

VLMFlaggedActions::VLMFlaggedActions(VLMEditingContext* editingContext) : context_(editingContext)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const void* sender = static_cast<TDOEditingContext*>(context_); // as the context posts them
    changes_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, sender,
                                  [this](const platform::Notification& n) { objectsDidChange(n); });
    willReset_ = center.addObserver(TDOEditingContextWillResetNotification, sender, [this](const platform::Notification&) {
        resetting_ = true;
        actions_.clear();
        forgetOrder();
    });
    didReset_ = center.addObserver(TDOEditingContextDidResetNotification, sender, [this](const platform::Notification&) {
        resetting_ = false;
        countEverything();
    });
    countEverything();
}

VLMFlaggedActions::~VLMFlaggedActions() = default;

bool VLMFlaggedActions::isMember(const VLMTask* task)
{
    return task && !task->hasBeenDeletedOrInvalidated() && task->isEffectiveFlagged() && task->isRemaining();
}

void VLMFlaggedActions::countEverything()
{
    actions_.clear();
    forgetOrder();
    heard_ = context_->processedChangeCount();
    const std::vector<TDOObject*> all = context_->registeredObjects(VLMTaskEntityName);
    // As the live fetches' full pass: the objects lie scattered, each is asked for a few ahead of its turn.
    constexpr size_t ahead = 8;
    for (size_t i = 0; i < all.size(); ++i) {
        if (i + ahead < all.size())
            __builtin_prefetch(reinterpret_cast<const char*>(all[i + ahead]) + 128);
        if (isMember(static_cast<const VLMTask*>(all[i])))
            actions_.insert(all[i]);
    }
}

const TDOObjectSet* VLMFlaggedActions::currentActions() const
{
    if (resetting_ || context_->isLoading() || heard_ != context_->processedChangeCount())
        return nullptr;
    return &actions_;
}

const std::vector<VLMTask*>* VLMFlaggedActions::orderedActions()
{
    if (!currentActions() || context_->hasPendingChanges())
        return nullptr;
    if (!orderKnown_) {
        std::vector<const VLMTask*> members;
        members.reserve(size_t(actions_.size()));
        for (TDOObject* object : std::as_const(actions_))
            if (auto* task = static_cast<const VLMTask*>(object); !task->isProjectRoot())
                members.push_back(task);
        ordered_ = VLMActionsInOutlineOrder(members);
        orderKnown_ = true;
    }
    return &ordered_;
}

void VLMFlaggedActions::forgetOrder()
{
    orderKnown_ = false;
    ordered_.clear();
    ordered_.shrink_to_fit();
}

bool VLMFlaggedActions::membersMovedBy(const platform::Notification& notification, std::vector<TDOObject*>& moved) const
{
    // A rank path reads the ranks and containers of the action, the actions
    // above it, its project's folder and the folders above that: a change of
    // one moves the members at or below it. Folders and projects coming or
    // going are rarer and reach further: the caller works the order out again.
    auto movesPlaces = [](const TDOObject* object) {
        return dynamic_cast<const VLMFolder*>(object) || dynamic_cast<const VLMProjectInfo*>(object);
    };
    for (const QString& key : {TDOInsertedObjectsKey, TDODeletedObjectsKey})
        for (TDOObject* object : TDOObjectSetFromUserInfo(notification.userInfo, key))
            if (movesPlaces(object))
                return false;
    // Below each moved object, the members (projects' root actions too, which may have stopped being members of the order).
    std::vector<const VLMTask*> tops;
    std::vector<const VLMFolder*> folders;
    for (TDOObject* object : TDOObjectSetFromUserInfo(notification.userInfo, TDOUpdatedObjectsKey)) {
        if (object->hasBeenDeletedOrInvalidated())
            continue;
        const QSet<QString>& keys = object->changedKeys();
        if (!keys.contains(VLMNamedObjectRank) && !keys.contains(VLMTreeObjectParent) && !keys.contains(VLMTaskProjectInfo)
            && !keys.contains(VLMProjectInfoFolder) && !keys.contains(VLMProjectInfoTask))
            continue;
        if (auto* task = dynamic_cast<const VLMTask*>(object))
            tops.push_back(task);
        else if (auto* info = dynamic_cast<const VLMProjectInfo*>(object))
            tops.push_back(info->task());
        else if (auto* folder = dynamic_cast<const VLMFolder*>(object))
            folders.push_back(folder);
    }
    while (!folders.empty()) {
        const VLMFolder* folder = folders.back();
        folders.pop_back();
        for (VLMFolder* child : folder->childFolders())
            folders.push_back(child);
        for (VLMProjectInfo* project : folder->childProjects())
            tops.push_back(project->task());
    }
    QSet<const TDOObject*> seen;
    while (!tops.empty()) {
        const VLMTask* task = tops.back();
        tops.pop_back();
        if (!task || task->hasBeenDeletedOrInvalidated() || seen.contains(task))
            continue;
        seen.insert(task);
        if (actions_.contains(const_cast<VLMTask*>(task))) {
            if (moved.size() >= placedOneByOne)
                return false;
            moved.push_back(const_cast<VLMTask*>(task));
        }
        for (VLMTask* child : task->children())
            tops.push_back(child);
    }
    return true;
}

void VLMFlaggedActions::objectsDidChange(const platform::Notification& notification)
{
    if (resetting_)
        return;
    heard_ = context_->processedChangeCount();
    const TDOEntity* taskEntity = context_->entityForName(VLMTaskEntityName);
    // Every action named: a change of anything that alters an action's
    // effective flag or completion changes its derived values, and so names it.
    std::vector<TDOObject*> left, entered;
    for (const QString& key : {TDOInsertedObjectsKey, TDOUpdatedObjectsKey, TDODeletedObjectsKey}) {
        for (TDOObject* object : TDOObjectSetFromUserInfo(notification.userInfo, key)) {
            if (object->entity() != taskEntity)
                continue;
            const bool was = actions_.contains(object);
            const bool is = object->editingContext() == context_ && isMember(static_cast<const VLMTask*>(object));
            if (was && !is) {
                actions_.remove(object);
                left.push_back(object);
            } else if (is && !was) {
                actions_.insert(object);
                entered.push_back(object);
            }
        }
    }
    if (!orderKnown_)
        return;
    // The members that moved leave their places and take their new ones, as those that came.
    std::vector<TDOObject*> moved;
    if (left.size() + entered.size() > placedOneByOne || !membersMovedBy(notification, moved)
        || left.size() + entered.size() + moved.size() > placedOneByOne) {
        forgetOrder();
        return;
    }
    for (const std::vector<TDOObject*>* leaving : {&left, &moved})
        for (TDOObject* object : *leaving)
            if (const auto found = std::find(ordered_.begin(), ordered_.end(), object); found != ordered_.end())
                ordered_.erase(found);
    for (const std::vector<TDOObject*>* coming : {&entered, &moved}) {
        for (TDOObject* object : *coming) {
            auto* task = static_cast<VLMTask*>(object);
            if (task->isProjectRoot() || (coming == &moved && std::find(entered.begin(), entered.end(), object) != entered.end()))
                continue; // a root action is not in the order; one that came and moved goes in once
            ordered_.insert(std::lower_bound(ordered_.begin(), ordered_.end(), task, VLMActionPrecedesInOutline), task);
        }
    }
}
