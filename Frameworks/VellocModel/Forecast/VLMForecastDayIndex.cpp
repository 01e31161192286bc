/*
 * Keeps each task's placement in two matching tables: byDay_ serves lookups by day and range, and
 * placed_ remembers where a task sits so it can be taken off its old days. `place` is where tasks
 * enter, move within and leave both, and `clear` empties them together. A change notification runs
 * through objectsDidChange, which places each named task again and then calls `tell` with the days
 * touched. A reset clears the tables beforehand and rebuilds them afterwards, before the handlers
 * are told.
 */
#include "VellocModel/Forecast/VLMForecastDayIndex.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Forecast/VLMForecastCustomOrder.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMSetting.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"

#include <unordered_set>

// The index is handed to the context as a shared pointer and callers get a bare one, so they must
// not delete it or use it after the context lets it go. A null context gives null.
VLMForecastDayIndex* VLMForecastDayIndex::forEditingContext(VLMEditingContext* editingContext)
{
    if (!editingContext)
        return nullptr;
    if (auto* existing = editingContext->extensionAs<VLMForecastDayIndex>(VLMForecastDayIndexExtensionKey))
        return existing;
    auto index = std::make_shared<VLMForecastDayIndex>(editingContext);
    VLMForecastDayIndex* raw = index.get();
    editingContext->setExtension(VLMForecastDayIndexExtensionKey, std::move(index));
    return raw;
}

VLMForecastDayIndex::VLMForecastDayIndex(VLMEditingContext* editingContext) : context_(editingContext)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // Converting to a void pointer loses the type, so the base class address is taken first; the
    // derived object's address could differ from it.
    const void* sender = static_cast<TDOEditingContext*>(context_);
    changes_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, sender,
                                  [this](const platform::Notification& n) { objectsDidChange(n); });
    // The objects are about to be invalidated; nothing may point at them afterwards.
    willReset_ = center.addObserver(TDOEditingContextWillResetNotification, sender,
                                    [this](const platform::Notification&) { clear(); });
    // Handlers are not told of the clearing, so between the two reset notifications they would
    // read an empty index.
    didReset_ = center.addObserver(TDOEditingContextDidResetNotification, sender, [this](const platform::Notification&) {
        build();
        Change change;
        change.everything = true;
        tell(change);
    });
    build();
}

VLMForecastDayIndex::~VLMForecastDayIndex() = default;

// Both dates must exist and be equal to the instant. An action due Friday in a project due
// Wednesday has Wednesday as its effective date, so it gets no due day of its own.
QDate VLMForecastDayIndex::placementDay(const VLMTask* task, DateKind kind)
{
    if (!task || task->hasBeenDeletedOrInvalidated())
        return {};
    QDateTime own, effective;
    switch (kind) {
    case Due: own = task->dateDue(), effective = task->effectiveDateDue(); break;
    case Planned: own = task->datePlanned(), effective = task->effectiveDatePlanned(); break;
    case Defer: own = task->dateToStart(), effective = task->effectiveDateToStart(); break;
    }
    if (!own.isValid() || !effective.isValid() || own != effective)
        return {};
    // The day is taken after converting to local time: 23:30 UTC on the 4th is the 5th in a zone
    // two hours ahead.
    return own.toLocalTime().date();
}

// The shared empty set lets a reference be returned for a day without tasks. A reference to a
// filled day lasts only until that day is erased by a later placement or a reset.
const QSet<VLMTask*>& VLMForecastDayIndex::tasksOnDay(DateKind kind, const QDate& day) const
{
    static const QSet<VLMTask*> none;
    const auto& days = byDay_[size_t(kind)];
    const auto it = days.find(day);
    return it == days.end() ? none : it->second;
}

// Both ends are included. The body runs while the map is being iterated, so it must not cause
// tasks to be placed again.
void VLMForecastDayIndex::forEachDay(DateKind kind, const QDate& first, const QDate& last,
                                     const std::function<void(const QDate&, const QSet<VLMTask*>&)>& body) const
{
    const auto& days = byDay_[size_t(kind)];
    auto it = first.isValid() ? days.lower_bound(first) : days.begin();
    for (; it != days.end(); ++it) {
        if (last.isValid() && it->first > last)
            break;
        body(it->first, it->second);
    }
}

platform::ObservationToken VLMForecastDayIndex::addChangeHandler(Handler handler)
{
    const int id = handlers_->next++;
    handlers_->handlers.emplace(id, std::move(handler));
    // The token holds the table weakly, so it may outlive the index. Ids only count up, so a late
    // token cannot remove a handler added after its own.
    std::weak_ptr<Handlers> weak = handlers_;
    return platform::ObservationToken([weak, id] {
        if (auto handlers = weak.lock())
            handlers->handlers.erase(id);
    });
}

void VLMForecastDayIndex::tell(const Change& change)
{
    // A handler may add or remove handlers (a tree made or destroyed by one).
    const std::shared_ptr<Handlers> keep = handlers_;
    // Works from a snapshot of ids and looks each one up again: a handler added during the round
    // waits for the next change, and one removed before its turn is skipped.
    std::vector<int> ids;
    for (const auto& [id, handler] : keep->handlers)
        ids.push_back(id);
    for (int id : ids) {
        const auto it = keep->handlers.find(id);
        if (it == keep->handlers.end())
            continue;
        // Copied so that a handler which removes itself does not destroy the function that is
        // still running.
        const Handler handler = it->second;
        handler(change);
    }
}

void VLMForecastDayIndex::clear()
{
    for (auto& days : byDay_)
        days.clear();
    placed_.clear();
}

// The days collected here are dropped: a rebuild is announced as a change of everything, or, from
// the constructor, to nobody.
void VLMForecastDayIndex::build()
{
    clear();
    QSet<QDate> ignored;
    for (TDOObject* object : context_->registeredObjects(VLMTaskEntityName))
        place(static_cast<VLMTask*>(object), ignored);
}

// A deleted task gets three invalid days from placementDay, so the same steps take its pointer out
// of both tables.
void VLMForecastDayIndex::place(VLMTask* task, QSet<QDate>& days)
{
    Placement next;
    bool any = false;
    for (int k = 0; k < DateKindCount; ++k) {
        next[size_t(k)] = placementDay(task, DateKind(k));
        any = any || next[size_t(k)].isValid();
    }
    const auto found = placed_.find(task);
    const Placement old = found == placed_.end() ? Placement() : found.value();
    for (int k = 0; k < DateKindCount; ++k) {
        const QDate& before = old[size_t(k)];
        const QDate& after = next[size_t(k)];
        // Days are reported before the equality test, so a task that was merely completed still
        // has its day refreshed. For a due date moved from the 4th to the 6th, both days are
        // reported, the task leaves the set of the 4th and joins that of the 6th.
        if (before.isValid())
            days.insert(before);
        if (after.isValid())
            days.insert(after);
        if (before == after)
            continue;
        auto& map = byDay_[size_t(k)];
        if (before.isValid()) {
            const auto it = map.find(before);
            if (it != map.end()) {
                it->second.remove(task);
                // Dropping emptied days means forEachDay meets only days that have tasks.
                if (it->second.isEmpty())
                    map.erase(it);
            }
        }
        if (after.isValid())
            map[after].insert(task);
    }
    // Tasks without any day are not kept, so the size of placed_ is the number of tasks on some
    // day.
    if (any)
        placed_.insert(task, next);
    else if (found != placed_.end())
        placed_.erase(found);
}

void VLMForecastDayIndex::objectsDidChange(const platform::Notification& notification)
{
    Change change;
    // One notification can name a task several times, by itself, through its project or through a
    // tag link; it is placed once.
    std::unordered_set<VLMTask*> seen;
    auto consider = [&](VLMTask* task) {
        if (task && seen.insert(task).second)
            place(task, change.days);
    };
    for (const QString& key : {TDOInsertedObjectsKey, TDOUpdatedObjectsKey, TDODeletedObjectsKey}) {
        for (TDOObject* object : TDOObjectSetFromUserInfo(notification.userInfo, key)) {
            if (auto* task = dynamic_cast<VLMTask*>(object)) {
                consider(task);
            } else if (auto* project = dynamic_cast<VLMProjectInfo*>(object)) {
                // A project's row is its root action's.
                consider(project->task());
            } else if (auto* link = dynamic_cast<VLMTaskToTag*>(object)) {
                change.tags = true;
                consider(link->task());
            } else if (dynamic_cast<VLMContext*>(object)) {
                change.tags = true;
            } else if (auto* setting = dynamic_cast<VLMSetting*>(object)) {
                // A day's custom order rearranges that day only.
                if (const auto day = VLMForecastCustomOrder::dayOfSettingName(setting->persistentIdentifier())) {
                    change.days.insert(*day);
                    // Skips the settings flag, so reordering one day does not look like a general
                    // settings change to the handlers.
                    continue;
                }
                change.settings = true;
                if (setting->persistentIdentifier() == VLMSettingBlessedTag)
                    change.tags = true;
            }
        }
    }
    // Deleted tasks have been taken off their days above but are not handed on; handlers learn of
    // them through `days`.
    for (VLMTask* task : seen)
        if (!task->hasBeenDeletedOrInvalidated())
            change.tasks.push_back(task);
    // Nothing the handlers could act on, for example a deleted task that was on no day.
    if (change.days.isEmpty() && change.tasks.empty() && !change.tags && !change.settings)
        return;
    tell(change);
}
