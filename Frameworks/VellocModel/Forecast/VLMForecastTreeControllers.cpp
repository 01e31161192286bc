/*
 * Drives the forecast's two trees: a sidebar of day nodes with counts, and a content tree showing
 * the sections and rows of the days selected there. An association observes the sidebar's
 * selection and hands the selected nodes, as shared pointers, to the content controller. Both
 * controllers listen to a day index, to a calendar event coordinator and to the preference that
 * shows events; the sidebar answers with new counts, the content by rearranging the sections
 * concerned. The sidebar also replaces its grid when the local day changes. The trees are given
 * raw pointers, so the controllers keep replaced days and events alive for a while.
 */
#include "VellocModel/Forecast/VLMForecastTreeControllers.h"

#include "TesselFoundation/VLPreference.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Forecast/VLMCalendarEvent.h"
#include "VellocModel/Forecast/VLMForecastCustomOrder.h"
#include "VellocModel/Forecast/VLMForecastEventStoreCoordinator.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

#include <algorithm>
#include <unordered_set>

namespace {

// At most an hour at a time: the clock may jump (sleep, a new time zone).
constexpr double kLongestWait = 3600.0;

// The preference is looked up with a default of true, so events are listed until the person turns
// them off. Both controllers observe this same object.
VLPreference* eventsPreference()
{
    return VLPreference::preferenceForKey(VLMForecastShowEventTimelinePreferenceKey, true);
}

} // namespace

// ---- owners' defaults ----

VLMBindingPoint VLMForecastDayNodesTreeOwner::forecastDayNodesTreeControllerFocusedObjectsBindingPoint(
    VLMForecastDayNodesTreeController*)
{
    // An empty binding point, the same value readFocus uses when the tree owner is not a forecast
    // owner at all.
    return {};
}

bool VLMForecastContentTreeOwner::forecastContentTreeControllerHasForecastTagFeature(VLMForecastContentTreeController*)
{
    return true;
}

std::vector<TDOObject*> VLMForecastContentTreeOwner::forecastContentTreeControllerFocusedObjects(
    VLMForecastContentTreeController*)
{
    return {};
}

void VLMForecastContentTreeOwner::forecastContentTreeControllerDidUpdateArrangementCriteria(VLMForecastContentTreeController*)
{
}

// ---- the day nodes ----

VLMForecastDayNodesTreeController::VLMForecastDayNodesTreeController(VLMEditingContext* editingContext,
                                                                     VLMXMLDataStore* localDataStore,
                                                                     BKTreeOwner* treeOwner, const QLocale& locale,
                                                                     std::optional<VLMForecastCalendar> calendar)
    : VLMTreeController(editingContext, localDataStore, treeOwner),
      locale_(locale),
      calendar_(calendar ? *calendar : VLMForecastCalendar::fromLocale(locale)),
      contents_(editingContext),
      events_(&VLMForecastEventStoreCoordinator::shared())
{
    // The order matters here. The root must be the content before makeGrid reports its children
    // changed, and the focus must be read before makeGrid counts, because the counts come from
    // contents_ with its focused objects. The observers come last, so their handlers find a grid
    // and a valid today_.
    setContent(&root_);
    readFocus();
    makeGrid(currentDay());
    if (VLMForecastDayIndex* index = contents_.index())
        indexObservation_ = index->addChangeHandler([this](const VLMForecastDayIndex::Change& c) { indexDidChange(c); });
    observeEvents();
    // The callback holds a weak reference to the alive flag, so a call that arrives after
    // destruction began finds the flag false or gone and leaves the controller untouched.
    const std::weak_ptr<bool> alive = alive_;
    eventPreference_ = VLPreference::addObserverForPreference(eventsPreference(), [this, alive](VLPreference*) {
        if (const auto a = alive.lock(); a && *a)
            updateCounts();
    });
    scheduleMidnight();
}

// Clearing the flag first turns late callbacks into no-ops. The associations are walked in a copy
// because detach() erases the association from associations_, which would invalidate the
// iteration.
VLMForecastDayNodesTreeController::~VLMForecastDayNodesTreeController()
{
    *alive_ = false;
    midnight_.cancel();
    for (VLMForecastContentTreeAssociation* association : std::vector(associations_))
        association->detach();
}

// Today is the local date of the editing context's clock, not of the system clock directly, so
// everything that compares days here must go through this method.
QDate VLMForecastDayNodesTreeController::currentDay() const
{
    return editingContext()->now().toLocalTime().date();
}

// Replaces all the day nodes with those for the given day. The nodes are counted before the root
// and the tree hear of them, so new rows appear with their counts. Nothing of the old grid is
// carried over; noteTimeChanged restores the selection.
void VLMForecastDayNodesTreeController::makeGrid(const QDate& today)
{
    willChangeValueForKey(VLMForecastDayNodesTreeControllerForecastDayNodesKey);
    // The tree's rows still refer to the old nodes by raw pointer until the change is arranged, so
    // the old grid is kept here. It is released when the next grid is made, so one earlier
    // generation is held at a time.
    previousNodes_ = std::move(nodes_);
    today_ = today;
    nodes_ = VLMForecastDayNode::makeDayNodes(editingContext(), today, calendar_, locale_);
    for (const auto& node : nodes_)
        recount(node.get());
    root_.setForecastDayNodes(orderedDayNodes());
    noteChildrenOfObjectChanged(&root_);
    didChangeValueForKey(VLMForecastDayNodesTreeControllerForecastDayNodesKey);
}

std::vector<VLMForecastDayNode*> VLMForecastDayNodesTreeController::orderedDayNodes() const
{
    std::vector<VLMForecastDayNode*> out;
    out.reserve(nodes_.size());
    for (const auto& node : nodes_)
        out.push_back(node.get());
    return out;
}

QSet<VLMForecastDayNode*> VLMForecastDayNodesTreeController::forecastDayNodes() const
{
    QSet<VLMForecastDayNode*> out;
    for (const auto& node : nodes_)
        out.insert(node.get());
    return out;
}

// Turns a raw node back into its owning pointer, for holders that must outlive the grid. A node of
// an earlier grid is not found and gives null.
std::shared_ptr<VLMForecastDayNode> VLMForecastDayNodesTreeController::sharedDayNode(const VLMForecastDayNode* node) const
{
    for (const auto& n : nodes_)
        if (n.get() == node)
            return n;
    return nullptr;
}

// The grid's order is relied upon by position: the past node first, today second, the future node
// last. A change to the order in makeDayNodes must be matched in these three accessors.
VLMForecastDayNode* VLMForecastDayNodesTreeController::pastNode() const
{
    return nodes_.empty() ? nullptr : nodes_.front().get();
}

VLMForecastDayNode* VLMForecastDayNodesTreeController::todayNode() const
{
    return nodes_.size() < 2 ? nullptr : nodes_[1].get();
}

VLMForecastDayNode* VLMForecastDayNodesTreeController::futureNode() const
{
    return nodes_.empty() ? nullptr : nodes_.back().get();
}

// The first node that contains the day wins. Null when no node covers it, or when the grid is
// empty; callers must check.
VLMForecastDayNode* VLMForecastDayNodesTreeController::dayNodeForDay(const QDate& day) const
{
    for (const auto& node : nodes_)
        if (node->containsDay(day))
            return node.get();
    return nullptr;
}

// The date is converted to local time before its day is taken: 23:30 UTC on 9 March is 10 March in
// a zone one hour ahead. An invalid date gives null.
VLMForecastDayNode* VLMForecastDayNodesTreeController::dayNodeForDate(const QDateTime& date) const
{
    return date.isValid() ? dayNodeForDay(date.toLocalTime().date()) : nullptr;
}

std::vector<platform::KeyValueObservable*> VLMForecastDayNodesTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    std::vector<platform::KeyValueObservable*> out;
    if (node->isRootNode())
        for (const auto& day : nodes_)
            out.push_back(day.get());
    return out;
}

bool VLMForecastDayNodesTreeController::canNodeHaveChildren(const BKTreeNode* node) const
{
    return node->isRootNode();
}

// A day's parent is the root, which is a member; the const_cast is needed because this method is
// const while the tree takes mutable objects.
std::vector<platform::KeyValueObservable*> VLMForecastDayNodesTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    if (dynamic_cast<VLMForecastDayNode*>(object))
        return {&const_cast<VLMForecastSidebarRootNode&>(root_)};
    return {};
}

void VLMForecastDayNodesTreeController::objectsDidChange(const std::vector<TDOObject*>&, const std::vector<TDOObject*>&,
                                                         const std::vector<TDOObject*>&)
{
    // The rows are days: what changes is their counts, which follow the day
    // index (it has placed the change by the time it tells us).
}

// The rows are days of the calendar, so no kind of edit applies to them.
bool VLMForecastDayNodesTreeController::supportsEdit(BKTreeEdit) const
{
    return false;
}

// ---- selection ----

std::vector<VLMForecastDayNode*> VLMForecastDayNodesTreeController::selectedDayNodes() const
{
    std::vector<VLMForecastDayNode*> out;
    for (const auto& node : nodes_)
        for (BKTreeNode* selected : selectedNodes())
            if (selected->representedObject() == node.get()) {
                out.push_back(node.get());
                // A day is listed once even if several selected rows stood for it. The outer loop
                // runs over the grid, so the result is in day order whatever the order of
                // selection.
                break;
            }
    return out;
}

// Selects the rows of the given nodes, in grid order. Nodes that are not in the current grid are
// ignored, so an empty set, or one of old nodes only, clears the selection.
void VLMForecastDayNodesTreeController::selectDayNodes(const QSet<VLMForecastDayNode*>& dayNodes)
{
    // nodeForObject below can find only rows that exist, so the root's children are asked for
    // first; the result itself is not needed.
    rootNode()->childNodes(); // the rows exist once asked for
    std::vector<BKTreeNode*> nodes;
    for (const auto& node : nodes_)
        if (dayNodes.contains(node.get()))
            if (BKTreeNode* treeNode = nodeForObject(node.get()))
                nodes.push_back(treeNode);
    setSelectedNodes(nodes);
}

void VLMForecastDayNodesTreeController::selectPast()
{
    if (VLMForecastDayNode* node = pastNode())
        selectDayNodes({node});
}

void VLMForecastDayNodesTreeController::selectToday()
{
    if (VLMForecastDayNode* node = todayNode())
        selectDayNodes({node});
}

// Dates that fall on the same node select it once, and dates without a node are skipped. When none
// has a node the selection stays as it was and the answer is false.
bool VLMForecastDayNodesTreeController::selectDaysForDates(const std::vector<QDateTime>& dates)
{
    QSet<VLMForecastDayNode*> nodes;
    for (const QDateTime& date : dates)
        if (VLMForecastDayNode* node = dayNodeForDate(date))
            nodes.insert(node);
    if (nodes.isEmpty())
        return false;
    selectDayNodes(nodes);
    return true;
}

// An object may show on several days, for instance on different days for different dates of its
// own, and each of those nodes is selected. today_ is passed so that the answer fits the grid now
// shown, even if the clock has moved on.
bool VLMForecastDayNodesTreeController::selectDaysAppropriateForObjects(const std::vector<TDOObject*>& objects)
{
    QSet<VLMForecastDayNode*> nodes;
    for (const TDOObject* object : objects)
        for (const QDate& day : contents_.daysShowingObject(object, today_))
            if (VLMForecastDayNode* node = dayNodeForDay(day))
                nodes.insert(node);
    if (nodes.isEmpty())
        return false;
    selectDayNodes(nodes);
    return true;
}

// ---- counts ----

void VLMForecastDayNodesTreeController::setEventStoreCoordinator(VLMForecastEventStoreCoordinator* coordinator)
{
    if (coordinator == events_)
        return;
    // A null coordinator is allowed: observeEvents then only drops the old observation, and the
    // recount gives zero events to each day.
    events_ = coordinator;
    observeEvents();
    updateCounts();
}

void VLMForecastDayNodesTreeController::observeEvents()
{
    // The old observation is dropped first, so that a coordinator no longer in use cannot trigger
    // recounts.
    eventsObservation_.reset();
    if (!events_)
        return;
    eventsObservation_ = events_->addObserver(VLMForecastEventStoreCoordinatorEventsKey, 0,
                                              [this](const platform::KeyValueChange& change) {
                                                  if (!change.isPrior)
                                                      updateCounts();
                                              });
}

// Recomputes one node's counts. Null is accepted, because indexDidChange passes on whatever
// dayNodeForDay answers, including null for days outside the grid.
void VLMForecastDayNodesTreeController::recount(VLMForecastDayNode* node)
{
    if (!node)
        return;
    int events = 0;
    // The past and future nodes stand for spans of days, while events are asked for one day at a
    // time, so those two get no event count. The coordinator is not asked either when the
    // preference is off, which also spares reading the calendars.
    const bool hasEvents = node->kind() != VLMForecastDayNodeKindPast && node->kind() != VLMForecastDayNodeKindFuture;
    if (hasEvents && events_ && VLMForecastEventStoreCoordinator::showsCalendarEventsInForecast())
        events = events_->eventCountForDay(node->firstDay());
    node->setCounts(contents_.counts(*node, events));
}

void VLMForecastDayNodesTreeController::updateCounts()
{
    for (const auto& node : nodes_)
        recount(node.get());
}

// Recounts as little as the change allows: the whole grid when everything or the settings changed,
// otherwise today and the days named. For a change naming 3 and 4 May while today is 1 May, three
// nodes are recounted.
void VLMForecastDayNodesTreeController::indexDidChange(const VLMForecastDayIndex::Change& change)
{
    if (currentDay() != today_) {
        // Slept through midnight: the new grid counts everything.
        noteTimeChanged();
        return;
    }
    if (change.everything || change.settings) {
        updateCounts();
        return;
    }
    // A set, because several changed days can fall on one node, such as the past one, which then
    // needs a single count.
    std::unordered_set<VLMForecastDayNode*> touched;
    // Today lists the forecast tag's items, which any change may concern.
    touched.insert(todayNode());
    for (const QDate& day : change.days)
        touched.insert(dayNodeForDay(day));
    for (VLMForecastDayNode* node : touched)
        recount(node);
}

// Asks the owner where the focused objects are bound, applies them once and follows later changes.
// Objects in the bound value that are not TDOObject are passed over.
void VLMForecastDayNodesTreeController::readFocus()
{
    auto* owner = dynamic_cast<VLMForecastDayNodesTreeOwner*>(treeOwner());
    focusPoint_ = owner ? owner->forecastDayNodesTreeControllerFocusedObjectsBindingPoint(this) : VLMBindingPoint();
    auto apply = [this] {
        std::vector<TDOObject*> objects;
        for (platform::KeyValueObservable* object : VLMObjectsFromVariant(focusPoint_.value()))
            if (auto* tdo = dynamic_cast<TDOObject*>(object))
                objects.push_back(tdo);
        contents_.setFocusedObjects(objects);
    };
    if (!focusPoint_.canRead())
        return;
    apply();
    const std::weak_ptr<bool> alive = alive_;
    focusObservation_ = focusPoint_.observe([this, alive, apply] {
        if (const auto a = alive.lock(); !a || !*a)
            return;
        // The binding may report a change that leaves the same objects in the same order;
        // comparing before and after avoids recounting the grid for it.
        const std::vector<TDOObject*> before = contents_.focusedObjects();
        apply();
        if (contents_.focusedObjects() != before)
            updateCounts();
    });
}

// ---- time ----

QDateTime VLMForecastDayNodesTreeController::nextTimeBoundary() const
{
    // The start of the day after the grid's today_, in local time. It is derived from today_, not
    // from the clock, so once midnight has passed it lies in the past until the grid is remade.
    // For 9 March, one hour ahead of UTC, it is 23:00 UTC on 9 March.
    return QDateTime(today_.addDays(1), QTime(0, 0), Qt::LocalTime).toUTC();
}

// Arms a single timer, replacing an earlier one. Each firing leads to noteTimeChanged, which arms
// it again, so the chain lasts as long as the controller.
void VLMForecastDayNodesTreeController::scheduleMidnight()
{
    midnight_.cancel();
    const QDateTime now = editingContext()->now();
    // At 22:30 midnight is 5400 seconds away, so the wait is cut to 3600; at 23:30 the day is
    // unchanged and the next wait is 1800. A boundary already past gives a negative difference,
    // raised to a millisecond so the timer still fires soon.
    const double wait = std::clamp(double(now.msecsTo(nextTimeBoundary())) / 1000.0, 0.001, kLongestWait);
    const std::weak_ptr<bool> alive = alive_;
    midnight_ = platform::RunLoop::performAfterDelay(wait, [this, alive] {
        if (const auto a = alive.lock(); a && *a)
            noteTimeChanged();
    });
}

// Remakes the grid if the local day differs from today_, in either direction, and rearms the timer
// in any case. Called on the hourly wakings too, when usually only the timer is renewed.
void VLMForecastDayNodesTreeController::noteTimeChanged()
{
    const QDate day = currentDay();
    if (day.isValid() && day != today_) {
        // The same days stay selected in the new grid.
        std::vector<VLMForecastDayNode*> selected = selectedDayNodes();
        // The kind and day are copied out because the selected nodes belong to the grid about to
        // be replaced, and selection in the new grid needs new nodes.
        struct Pick {
            VLMForecastDayNodeKind kind;
            QDate day;
        };
        std::vector<Pick> picks;
        for (VLMForecastDayNode* node : selected)
            picks.push_back({node->kind(), node->referenceDay()});
        // The queue gathers the changes of the new grid so the tree takes them together. It must
        // be flushed before selecting, since selectDayNodes looks for the rows of the new nodes.
        startQueuingChanges();
        makeGrid(day);
        flushQueuedChanges();
        QSet<VLMForecastDayNode*> next;
        // Today, past and future are matched by kind and other nodes by date. With Today selected
        // on 9 March, the new selection is Today on 10 March; with 12 March selected, it stays the
        // node that holds 12 March. Two picks may land on one node, which the set merges.
        for (const Pick& pick : picks) {
            VLMForecastDayNode* node = nullptr;
            if (pick.kind == VLMForecastDayNodeKindToday)
                node = todayNode();
            else if (pick.kind == VLMForecastDayNodeKindPast)
                node = pastNode();
            else if (pick.kind == VLMForecastDayNodeKindFuture)
                node = futureNode();
            else
                node = dayNodeForDay(pick.day);
            if (node)
                next.insert(node);
        }
        if (!next.isEmpty())
            selectDayNodes(next);
    }
    scheduleMidnight();
}

// Answers the day nodes as a list in grid order, which the set from forecastDayNodes() does not
// keep. Other keys go to the base class.
QVariant VLMForecastDayNodesTreeController::valueForKey(const QString& key) const
{
    if (key == VLMForecastDayNodesTreeControllerForecastDayNodesKey) {
        QVariantList list;
        for (const auto& node : nodes_)
            list << platform::keyValueObjectVariant(node.get());
        return list;
    }
    return VLMTreeController::valueForKey(key);
}

// ---- the content ----

namespace {

VLMContentTreeOffer forecastOffer()
{
    // Every completion filter but "next" (a day's items are not a project's
    // sequence); no groupings, no sorts: the days and sections are the order.
    return {{VLMActionFilterAvailable, VLMActionFilterRemaining, VLMActionFilterAll, VLMActionFilterCompleted,
             VLMActionFilterDropped},
            {},
            {}};
}

} // namespace

VLMForecastContentTreeController::VLMForecastContentTreeController(VLMEditingContext* editingContext,
                                                                   VLMXMLDataStore* localDataStore,
                                                                   BKTreeOwner* treeOwner,
                                                                   const VLMTreeSettings* perspectiveSettings)
    : VLMContentTreeController(editingContext, localDataStore, treeOwner, perspectiveSettings, forecastOffer()),
      contents_(editingContext),
      events_(&VLMForecastEventStoreCoordinator::shared())
{
    // The tag setting and the focused objects are put into contents_ before any observer can ask
    // for a section's rows.
    readOwner();
    if (VLMForecastDayIndex* index = contents_.index())
        indexObservation_ = index->addChangeHandler([this](const VLMForecastDayIndex::Change& c) { indexDidChange(c); });
    observeEvents();
    eventPreference_ = VLPreference::addObserverForPreference(eventsPreference(), [this](VLPreference*) {
        retiredEvents_.clear();
        rearrangeDays(nullptr, false, true);
        arrangementCriteriaDidChange();
    });
}

VLMForecastContentTreeController::~VLMForecastContentTreeController()
{
    if (association_)
        association_->detach();
}

VLMForecastContentTreeOwner* VLMForecastContentTreeController::forecastOwner() const
{
    return dynamic_cast<VLMForecastContentTreeOwner*>(treeOwner());
}

// Without a forecast owner the forecast tag is shown and nothing is focused. This is read at
// construction and from noteFocusedObjectsChanged; the owner must call the latter when its answers
// change.
void VLMForecastContentTreeController::readOwner()
{
    VLMForecastContentTreeOwner* owner = forecastOwner();
    contents_.setShowsForecastTag(owner ? owner->forecastContentTreeControllerHasForecastTagFeature(this) : true);
    contents_.setFocusedObjects(owner ? owner->forecastContentTreeControllerFocusedObjects(this) : std::vector<TDOObject*>());
}

void VLMForecastContentTreeController::noteFocusedObjectsChanged()
{
    readOwner();
    rearrangeDays(nullptr, true, true);
    arrangementCriteriaDidChange();
}

void VLMForecastContentTreeController::arrangementCriteriaDidChange()
{
    if (VLMForecastContentTreeOwner* owner = forecastOwner())
        owner->forecastContentTreeControllerDidUpdateArrangementCriteria(this);
}

// Takes the days to show, in the order given. Nodes are compared by identity, so a new grid counts
// as a change even when it covers the same days.
void VLMForecastContentTreeController::setSourceDayNodes(std::vector<std::shared_ptr<VLMForecastDayNode>> nodes)
{
    if (nodes == sources_)
        return;
    // The rows of the old days leave in the arrangement below; keep their objects until then and after.
    previousSources_ = std::move(sources_);
    sources_ = std::move(nodes);
    noteChildrenOfObjectChanged(content());
}

std::vector<VLMForecastDayNode*> VLMForecastContentTreeController::sourceDayNodes() const
{
    std::vector<VLMForecastDayNode*> out;
    for (const auto& node : sources_)
        out.push_back(node.get());
    return out;
}

// The caller owns the association. The two controllers keep only raw pointers to it, which it
// removes itself when destroyed; either controller may also go first.
std::unique_ptr<VLMForecastContentTreeAssociation> VLMForecastContentTreeController::
    makeContentAssociationWithSidebarTreeController(VLMForecastDayNodesTreeController* sidebar)
{
    return std::make_unique<VLMForecastContentTreeAssociation>(sidebar, this);
}

void VLMForecastContentTreeController::setEventStoreCoordinator(VLMForecastEventStoreCoordinator* coordinator)
{
    if (coordinator == events_)
        return;
    events_ = coordinator;
    observeEvents();
    retiredEvents_.clear();
    rearrangeDays(nullptr, false, true);
}

void VLMForecastContentTreeController::observeEvents()
{
    eventsObservation_.reset();
    if (!events_)
        return;
    eventsObservation_ = events_->addObserver(VLMForecastEventStoreCoordinatorEventsKey, 0,
                                              [this](const platform::KeyValueChange& change) {
                                                  if (change.isPrior)
                                                      return;
                                                  retiredEvents_.clear();
                                                  rearrangeDays(nullptr, false, true);
                                              });
}

bool VLMForecastContentTreeController::includesCalendarEvents() const
{
    return events_ && VLMForecastEventStoreCoordinator::showsCalendarEventsInForecast();
}

// Makes a section's rows. For a calendar section they are the events of the day, or none when
// events are off; for others, the rows of its tasks. The search and filter are not applied here
// but in shouldShowChildObject, so this may give rows that are not shown.
std::vector<platform::KeyValueObservable*> VLMForecastContentTreeController::sectionChildren(
    const VLMForecastDaySectionNode* section) const
{
    std::vector<platform::KeyValueObservable*> out;
    if (!section)
        return out;
    if (section->kind() == VLMForecastDaySectionKindCalendar) {
        std::vector<std::shared_ptr<VLMCalendarEvent>> events;
        const VLMForecastDayNode* day = section->parentDayNode();
        if (includesCalendarEvents() && day)
            events = events_->eventsForDay(day->firstDay());
        for (const auto& event : events)
            out.push_back(event.get());
        // The tree gets raw pointers, so the owning ones are kept per section. Those of the
        // previous answer are moved to retiredEvents_ instead of being released at once, since
        // this method is asked repeatedly (also by shouldShowChildObject) and rows may still refer
        // to them. The retired ones go at the next change of the index, the events or their
        // preference.
        std::vector<std::shared_ptr<VLMCalendarEvent>>& held = heldEvents_[section];
        auto& retired = const_cast<std::vector<std::shared_ptr<VLMCalendarEvent>>&>(retiredEvents_);
        retired.insert(retired.end(), held.begin(), held.end());
        held = std::move(events);
        return out;
    }
    for (TDOObject* row : VLMForecastDayContents::rowObjects(contents_.tasksInSection(*section, false)))
        out.push_back(row);
    return out;
}

// An event matches when its title holds every search term, in whatever order; its other fields are
// not searched. Without terms every event matches. Title and terms are folded the same way before
// they are compared.
bool VLMForecastContentTreeController::eventMatches(const VLMCalendarEvent* event) const
{
    const QStringList terms = VLMSearchTermsFromString(searchString());
    if (terms.isEmpty())
        return true;
    const QString title = VLMFoldedForSearch(event->title());
    return std::all_of(terms.begin(), terms.end(),
                       [&](const QString& term) { return title.contains(VLMFoldedForSearch(term)); });
}

std::vector<platform::KeyValueObservable*> VLMForecastContentTreeController::shownChildrenOfSection(
    const VLMForecastDaySectionNode* section) const
{
    std::vector<platform::KeyValueObservable*> out;
    for (platform::KeyValueObservable* child : sectionChildren(section))
        if (shouldShowChildObject(child, nullptr))
            out.push_back(child);
    return out;
}

// The tree has three levels: the source days under the root, the sections of a day, and the rows
// of a section. Rows themselves have no children.
std::vector<platform::KeyValueObservable*> VLMForecastContentTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    std::vector<platform::KeyValueObservable*> out;
    if (node->isRootNode()) {
        for (const auto& day : sources_)
            out.push_back(day.get());
        return out;
    }
    platform::KeyValueObservable* object = node->representedObject();
    if (auto* day = dynamic_cast<VLMForecastDayNode*>(object)) {
        for (const auto& section : day->sections())
            out.push_back(section.get());
        return out;
    }
    if (auto* section = dynamic_cast<VLMForecastDaySectionNode*>(object))
        return sectionChildren(section);
    return out;
}

bool VLMForecastContentTreeController::canNodeHaveChildren(const BKTreeNode* node) const
{
    if (node->isRootNode())
        return true;
    platform::KeyValueObservable* object = node->representedObject();
    return dynamic_cast<VLMForecastDayNode*>(object) || dynamic_cast<VLMForecastDaySectionNode*>(object);
}

// Days are shown even when empty, while a section shows only if at least one of its rows does. So
// a search that matches nothing leaves the day rows without sections. Project rows are judged by
// their task, and one without a task is hidden.
bool VLMForecastContentTreeController::shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode*) const
{
    if (dynamic_cast<VLMForecastDayNode*>(child))
        return true;
    if (auto* section = dynamic_cast<VLMForecastDaySectionNode*>(child)) {
        for (platform::KeyValueObservable* row : sectionChildren(section))
            if (shouldShowChildObject(row, nullptr))
                return true;
        return false;
    }
    if (auto* task = dynamic_cast<VLMTask*>(child))
        return !task->hasBeenDeletedOrInvalidated() && taskMatches(task);
    if (auto* project = dynamic_cast<VLMProjectInfo*>(child))
        return !project->hasBeenDeletedOrInvalidated() && project->task() && taskMatches(project->task());
    if (auto* event = dynamic_cast<VLMCalendarEvent*>(child))
        return eventMatches(event);
    return true;
}

// The order made by sectionChildren is the order shown; sorting here would undo a custom order
// that moveNodesToLocation has stored.
bool VLMForecastContentTreeController::sortsChildrenOfNode(const BKTreeNode*) const
{
    return false;
}

bool VLMForecastContentTreeController::groupsChildrenOfNode(const BKTreeNode*) const
{
    return false;
}

std::vector<platform::KeyValueObservable*> VLMForecastContentTreeController::parentObjectsOfObject(
    platform::KeyValueObservable*) const
{
    // Rows come and go with the sections the day index names.
    return {};
}

void VLMForecastContentTreeController::objectsDidChange(const std::vector<TDOObject*>&, const std::vector<TDOObject*>&,
                                                        const std::vector<TDOObject*>&)
{
    // The day index tells what changed once it has placed it (indexDidChange).
}

bool VLMForecastContentTreeController::supportsEdit(BKTreeEdit edit) const
{
    return edit == BKTreeEdit::Move;
}

namespace {

// The task a row stands for: itself for a task, its own task for a project. Null for events and
// for objects deleted or invalidated, which makes it the test of whether a row can be moved.
VLMTask* taskOfRow(platform::KeyValueObservable* object)
{
    if (auto* task = dynamic_cast<VLMTask*>(object))
        return task->hasBeenDeletedOrInvalidated() ? nullptr : task;
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        return project->hasBeenDeletedOrInvalidated() ? nullptr : project->task();
    return nullptr;
}

} // namespace

// The section behind a row, or null unless it is one that keeps a custom order. Null and the root
// are accepted, so callers can pass a parent without checking.
const VLMForecastDaySectionNode* VLMForecastContentTreeController::reorderableSection(const BKTreeNode* node)
{
    if (!node || node->isRootNode())
        return nullptr;
    const auto* section = dynamic_cast<const VLMForecastDaySectionNode*>(node->representedObject());
    return section && VLMForecastDayContents::keepsCustomOrder(*section) ? section : nullptr;
}

// A row can be moved if it belongs to this controller, stands for a living task and lies in a
// reorderable section. This covers only Move; other edits are decided by the base class.
bool VLMForecastContentTreeController::canEditNode(const BKTreeNode* node, BKTreeEdit edit) const
{
    if (edit != BKTreeEdit::Move)
        return VLMContentTreeController::canEditNode(node, edit);
    return node && node->controller() == this && taskOfRow(node->representedObject())
        && reorderableSection(node->parentNode());
}

// A drag is a reordering only when all the rows dragged come from the very section they are
// dropped in. One row from another day or section makes the whole drag an ordinary one, handled by
// the base class.
bool VLMForecastContentTreeController::isReordering(const BKTreeNodeInsertionLocation& location,
                                                     const std::vector<BKTreeNode*>& draggingNodes) const
{
    BKTreeNode* parent = location.parentNode();
    // On the section's row itself: to the end of the section.
    if (draggingNodes.empty() || !reorderableSection(parent))
        return false;
    return std::all_of(draggingNodes.begin(), draggingNodes.end(), [&](BKTreeNode* node) {
        return node && node->parentNode() == parent && canEditNode(node, BKTreeEdit::Move);
    });
}

BKTreeNodeInsertionLocation VLMForecastContentTreeController::insertionLocationForProposedLocation(
    const BKTreeNodeInsertionLocation& location, const std::vector<BKTreeNode*>& draggingNodes,
    const BKDraggingInfo* info)
{
    if (isReordering(location, draggingNodes))
        return location;
    return VLMContentTreeController::insertionLocationForProposedLocation(location, draggingNodes, info);
}

unsigned VLMForecastContentTreeController::dragOperationForLocation(const BKTreeNodeInsertionLocation& location,
                                                                   const std::vector<BKTreeNode*>& draggingNodes,
                                                                   const BKDraggingInfo* info)
{
    if (isReordering(location, draggingNodes)) {
        unsigned operations = BKDragOperationGeneric | BKDragOperationMove;
        if (info)
            operations &= info->draggingSourceOperationMask();
        return operations;
    }
    // Outside a reordering, generic and move are taken out of what the base class offers, so a row
    // cannot be moved to another section or day by dropping it there. Other operations it offers
    // remain.
    return VLMContentTreeController::dragOperationForLocation(location, draggingNodes, info)
         & ~unsigned(BKDragOperationGeneric | BKDragOperationMove);
}

// Stores a new order for the section. All nodes are checked before anything is changed, so one
// that has another parent or no living task fails the whole move with an error and leaves the
// order alone.
bool VLMForecastContentTreeController::moveNodesToLocation(const std::vector<BKTreeNode*>& nodes,
                                                           const BKTreeNodeInsertionLocation& location,
                                                           platform::Error* outError)
{
    BKTreeNode* parent = location.parentNode();
    const VLMForecastDaySectionNode* section = reorderableSection(parent);
    if (!section)
        return BKSetError(outError, BKErrorCannotPerformEdit);
    std::vector<VLMTask*> moving;
    for (BKTreeNode* node : nodes) {
        VLMTask* task = node && node->parentNode() == parent ? taskOfRow(node->representedObject()) : nullptr;
        if (!task)
            return BKSetError(outError, BKErrorCannotPerformEdit);
        moving.push_back(task);
    }
    // The rows as shown; the location is among those that stay.
    std::vector<VLMTask*> rows;
    VLMTask* before = nullptr;
    const auto& children = parent->childNodes();
    // The index counts all the children, so it is compared with i and not with the size of rows.
    // With children A, B and C, index 1 gives B as the task to insert before; index 3, or a
    // negative one, matches no child and leaves it null, meaning the end.
    const qsizetype index = location.childIndex();
    for (qsizetype i = 0; i < qsizetype(children.size()); ++i) {
        VLMTask* task = taskOfRow(children[size_t(i)]->representedObject());
        if (!task)
            continue;
        rows.push_back(task);
        if (i == index)
            before = task;
    }
    if (!VLMForecastCustomOrder::moveTasks(editingContext(), section->parentDayNode()->firstDay(), section->kind(), rows,
                                           moving, before))
        return BKSetError(outError, BKErrorCannotPerformEdit);
    return true;
}

// Section names are refreshed before the rows are arranged, and only for changes that can affect
// them. The owner is told when the settings changed, not for ordinary edits.
void VLMForecastContentTreeController::indexDidChange(const VLMForecastDayIndex::Change& change)
{
    retiredEvents_.clear();
    if (change.tags || change.settings || change.everything)
        for (const auto& day : sources_)
            for (const auto& section : day->sections())
                section->refreshName();
    if (change.everything || change.settings) {
        rearrangeDays(nullptr, true, true);
        if (change.settings)
            arrangementCriteriaDidChange();
        return;
    }
    // The forecast tag's items are today's: any change may concern them.
    rearrangeDays(&change.days, true, false);
}

// Reports the sections to arrange again. Null days mean all sections of all source days, whatever
// the flags say. With days given, tagged adds the tagged sections of every source day, and
// calendar sections are included only if the flag asks for them. For 12 May with tagged set, the
// node holding 12 May gets all its sections but the calendar, and the other nodes only their
// tagged ones.
void VLMForecastContentTreeController::rearrangeDays(const QSet<QDate>* days, bool tagged, bool calendar)
{
    std::vector<platform::KeyValueObservable*> objects;
    for (const auto& day : sources_) {
        bool touched = !days;
        if (days)
            for (const QDate& d : *days)
                if (day->containsDay(d)) {
                    touched = true;
                    break;
                }
        bool any = false;
        for (const auto& section : day->sections()) {
            const QString& kind = section->kind();
            const bool wanted = kind == VLMForecastDaySectionKindTagged ? tagged || touched
                              : kind == VLMForecastDaySectionKindCalendar ? calendar || !days
                                                                          : touched;
            if (wanted) {
                objects.push_back(section.get());
                any = true;
            }
        }
        // The day is reported along with its sections, because a section that gained its first row
        // or lost its last must itself appear or vanish among the day's children.
        if (any)
            objects.push_back(day.get());
    }
    if (objects.empty())
        return;
    startQueuingChanges();
    noteChildrenOfObjectsChanged(objects);
    flushQueuedChanges();
}

// ---- the association ----

VLMForecastContentTreeAssociation::VLMForecastContentTreeAssociation(VLMForecastDayNodesTreeController* sidebar,
                                                                     VLMForecastContentTreeController* content)
    : sidebar_(sidebar), content_(content)
{
    // Without both controllers the association stays inert: the pointers are cleared so that
    // apply, enable and detach find nothing to do.
    if (!sidebar_ || !content_) {
        sidebar_ = nullptr;
        content_ = nullptr;
        return;
    }
    // A content controller follows one sidebar at a time, so an earlier association is cut off
    // before this one registers. A sidebar may serve several associations.
    if (content_->association_)
        content_->association_->invalidate();
    content_->association_ = this;
    sidebar_->associations_.push_back(this);
    selection_ = sidebar_->addObserver(BKTreeControllerSelectedNodesBinding, 0, [this](const platform::KeyValueChange& change) {
        if (!change.isPrior && enabled_)
            apply();
    });
    enabled_ = true;
    apply();
}

VLMForecastContentTreeAssociation::~VLMForecastContentTreeAssociation()
{
    detach();
}

// Passes the selected days on as shared pointers, so the content keeps its days alive even after
// the sidebar has made a new grid. An empty selection empties the content.
void VLMForecastContentTreeAssociation::apply()
{
    if (!sidebar_ || !content_)
        return;
    std::vector<std::shared_ptr<VLMForecastDayNode>> nodes;
    for (VLMForecastDayNode* node : sidebar_->selectedDayNodes())
        if (auto shared = sidebar_->sharedDayNode(node))
            nodes.push_back(std::move(shared));
    content_->setSourceDayNodes(std::move(nodes));
}

// Selection changes made while disabled were skipped, so the current selection is applied at once.
// After detach() this does nothing, because the sidebar pointer is gone.
void VLMForecastContentTreeAssociation::enable()
{
    if (enabled_ || !sidebar_)
        return;
    enabled_ = true;
    apply();
}

// The observation stays in place and the content keeps the days it shows; only later selection
// changes are ignored.
void VLMForecastContentTreeAssociation::disable()
{
    enabled_ = false;
}

void VLMForecastContentTreeAssociation::invalidate()
{
    detach();
}

// Unhooks both sides, and may be called more than once: from either controller's destructor, from
// a newer association, or from this one's own destructor. The observation ends while the sidebar
// is still there, and the pointers are cleared last because the steps above use them.
void VLMForecastContentTreeAssociation::detach()
{
    enabled_ = false;
    selection_.reset();
    if (sidebar_)
        std::erase(sidebar_->associations_, this);
    // The back pointer is cleared only if it still names this association, so one that has since
    // taken its place is not lost.
    if (content_ && content_->association_ == this)
        content_->association_ = nullptr;
    sidebar_ = nullptr;
    content_ = nullptr;
}
