/*
 * Keeps a set of rows equal to what a perspective's content predicate accepts, around an inner
 * live fetch that each rebuild replaces. A rebuild follows a change of settings, a passed time
 * boundary or a resume; it announces the difference between the old and new rows, then follows the
 * inner fetch and passes its changes on. A registry hung on the editing context stops the fetches
 * when the context goes. Observers may destroy or invalidate the fetch during an announcement, so
 * rebuild() and announce() check the alive flag and the context before they go on.
 */
#include "VellocModel/Perspectives/VLMLivePerspectiveFetch.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"

#include <algorithm>

namespace {
const QString registryKey = QStringLiteral("VLMLivePerspectiveFetchRegistry");
// A timer that waited longer than this checks again (a machine that slept, a clock moved).
constexpr double longestWait = 3600;
} // namespace

// Hung on the editing context: when the context goes, its perspective fetches stop first.
struct VLMLivePerspectiveFetchRegistry {
    // Not owned. The constructor adds an entry and invalidate(), which the destructor also calls,
    // takes it out, so a destroyed fetch leaves no pointer behind.
    std::vector<VLMLivePerspectiveFetch*> fetches;
    ~VLMLivePerspectiveFetchRegistry()
    {
        // The list moves to a local first, so an erase on the member cannot shift the elements
        // being walked. The loop calls stop() and not invalidate(), which would ask the context
        // for this registry while it is being destroyed.
        const std::vector<VLMLivePerspectiveFetch*> all = std::move(fetches);
        for (VLMLivePerspectiveFetch* f : all)
            f->stop();
    }
};

VLMLivePerspectiveFetch::VLMLivePerspectiveFetch(VLMPerspectiveProtocol* perspective) : perspective_(perspective)
{
    // Leaves context_ null, which is what isInvalidated() tests and what makes suspend, resume and
    // invalidate() return early.
    if (!perspective_ || !perspective_->editingContext())
        return;
    context_ = perspective_->editingContext();
    // One registry serves all fetches of a context; the first fetch makes it. The unchecked cast
    // relies on this key holding no other type.
    auto registry = std::static_pointer_cast<VLMLivePerspectiveFetchRegistry>(context_->extension(registryKey));
    if (!registry) {
        registry = std::make_shared<VLMLivePerspectiveFetchRegistry>();
        context_->setExtension(registryKey, registry);
    }
    registry->fetches.push_back(this);

    // While suspended the change waits for the resume, which evaluates everything anyway.
    settingsObservation_ = perspective_->addObserver(VLMPerspectiveProtocolSettingsKey, 0, [this](const platform::KeyValueChange&) {
        if (!suspended_)
            rebuild();
    });
    // Another action's date may now be the next boundary.
    changes_ = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextObjectsDidChangeNotification, static_cast<TDOEditingContext*>(context_), [this](const platform::Notification&) {
            // The inner fetch follows ordinary changes by itself; only rules relative to now have
            // a boundary that needs to be found again.
            if (suspended_ || !boundary_.isValid())
                return;
            // A boundary that passed before its timer came is evaluated now:
            // rescheduling from the present would skip it.
            if (context_->now() >= boundary_)
                noteTimeChanged();
            else
                scheduleTimeBoundary(context_->now());
        });
    rebuild();
}

// The flag is cleared before anything else: if an observer destroys the fetch from inside
// rebuild() or announce(), those hold their own copy of the flag and return without touching a
// member.
VLMLivePerspectiveFetch::~VLMLivePerspectiveFetch()
{
    *alive_ = false;
    invalidate();
}

QString VLMLivePerspectiveFetch::entityName() const { return settings_ ? settings_->contentEntityName() : QString(); }

void VLMLivePerspectiveFetch::invalidate()
{
    // The fetch may have been stopped by the registry already, and then the context must not be
    // asked for anything.
    if (!context_)
        return;
    auto registry = std::static_pointer_cast<VLMLivePerspectiveFetchRegistry>(context_->extension(registryKey));
    if (registry)
        registry->fetches.erase(std::remove(registry->fetches.begin(), registry->fetches.end(), this), registry->fetches.end());
    stop();
}

void VLMLivePerspectiveFetch::stop()
{
    // The observations and the timer go before the inner fetch and the context they work on. The
    // rows are cleared without an announcement, while settings_ stays, so settings() and
    // entityName() still answer.
    innerObservation_.reset();
    settingsObservation_.reset();
    changes_.reset();
    timer_.cancel();
    inner_.reset();
    context_ = nullptr;
    boundary_ = QDateTime();
    objects_.clear();
}

void VLMLivePerspectiveFetch::announce(platform::KeyValueSetMutationKind kind, const std::vector<TDOObject*>& changed)
{
    if (changed.empty())
        return;
    const bool adding = kind == platform::KeyValueSetMutationKind::Union;
    if (!hasObservers()) {
        for (TDOObject* o : changed)
            adding ? (void)objects_.insert(o) : (void)objects_.remove(o);
        return;
    }
    QVariantList list;
    list.reserve(qsizetype(changed.size()));
    for (TDOObject* o : changed)
        list.append(TDOObject::referenceVariant(o));
    const std::shared_ptr<bool> alive = alive_; // an observer may destroy the fetch
    // The rows are still the old ones here, so an observer told beforehand can compare them with
    // the list.
    willChangeValueForKey(VLMLiveFetchObjectsKey, kind, list);
    if (!*alive || !context_)
        return;
    for (TDOObject* o : changed)
        adding ? (void)objects_.insert(o) : (void)objects_.remove(o);
    didChangeValueForKey(VLMLiveFetchObjectsKey, kind, list);
}

void VLMLivePerspectiveFetch::rebuild()
{
    if (!context_)
        return;
    ++rebuilds_;
    // The old inner fetch must fall silent before the comparison, or its changes would alter
    // objects_ behind it.
    innerObservation_.reset();
    // The next boundary is the one after the time the rows are evaluated at:
    // one passing while they are evaluated is then still met (at once).
    const QDateTime evaluatedAt = context_->now();
    settings_ = perspective_->perspectiveSettings();
    inner_ = std::make_unique<VLMLiveFetch>(context_, settings_->contentEntityName(), settings_->contentPredicate(),
                                            QStringLiteral("org.velloc.Velloc.perspective.") + perspective_->identifier());
    // Both lists are collected before either is announced, since announcing alters objects_. With
    // rows A, B and a new result B, C, left holds A, entered holds C, and B is not mentioned.
    std::vector<TDOObject*> left, entered;
    for (TDOObject* o : std::as_const(objects_))
        if (!inner_->containsObject(o))
            left.push_back(o);
    for (TDOObject* o : inner_->objects())
        if (!objects_.contains(o))
            entered.push_back(o);
    const std::shared_ptr<bool> alive = alive_;
    announce(platform::KeyValueSetMutationKind::Minus, left);
    if (!*alive || !context_)
        return;
    announce(platform::KeyValueSetMutationKind::Union, entered);
    if (!*alive || !context_)
        return;
    // Following starts only after objects_ has taken in the difference; earlier, a row could be
    // announced by both the comparison and forward().
    follow();
    scheduleTimeBoundary(evaluatedAt);
}

void VLMLivePerspectiveFetch::follow()
{
    // The prior option makes forward() run twice for a change, before and after it, which gives
    // the will and did of this fetch's own announcement.
    innerObservation_ = inner_->addObserver(VLMLiveFetchObjectsKey, platform::KeyValueObservingOptionPrior,
                                            [this](const platform::KeyValueChange& change) { forward(change); });
}

void VLMLivePerspectiveFetch::forward(const platform::KeyValueChange& change)
{
    // The inner fetch announces exactly what comes or goes: pass it on as it is.
    const auto kind = change.kind == platform::KeyValueChangeKind::Insertion ? platform::KeyValueSetMutationKind::Union
                                                                             : platform::KeyValueSetMutationKind::Minus;
    const bool adding = kind == platform::KeyValueSetMutationKind::Union;
    if (change.isPrior) {
        willChangeValueForKey(VLMLiveFetchObjectsKey, kind, change.changedObjects);
        return;
    }
    for (const QVariant& v : change.changedObjects)
        if (TDOObject* o = TDOObject::objectFromVariant(v))
            adding ? (void)objects_.insert(o) : (void)objects_.remove(o);
    didChangeValueForKey(VLMLiveFetchObjectsKey, kind, change.changedObjects);
}

void VLMLivePerspectiveFetch::scheduleTimeBoundary(const QDateTime& from)
{
    timer_.cancel();
    boundary_ = context_ && settings_ ? settings_->nextTimeBoundary(from, context_) : QDateTime();
    if (!boundary_.isValid())
        return;
    // A boundary 5 hours away waits 3600 seconds, after which noteTimeChanged() finds it still
    // ahead and schedules again. One that passed 200 ms ago gives -0.2, raised to 0.001, so it
    // fires almost at once but still from the run loop and not inside this call.
    const double wait = std::clamp(double(context_->now().msecsTo(boundary_)) / 1000.0, 0.001, longestWait);
    const std::weak_ptr<bool> alive = alive_;
    timer_ = platform::RunLoop::performAfterDelay(wait, [this, alive] {
        if (const auto a = alive.lock(); a && *a)
            noteTimeChanged();
    });
}

void VLMLivePerspectiveFetch::noteTimeChanged()
{
    if (!context_ || !boundary_.isValid())
        return;
    // Reached when the longest wait ended first or the clock was set back; the rows are still
    // right, so only the timer is renewed.
    if (context_->now() < boundary_) {
        scheduleTimeBoundary(context_->now());
        return;
    }
    if (!suspended_)
        rebuild(); // else the resume evaluates everything
}

void VLMLivePerspectiveFetch::suspendDatabaseFetches()
{
    if (!context_ || suspended_)
        return;
    suspended_ = true;
    // objects_ and boundary_ stay as they were: the old rows can still be read, and the resume
    // compares against them. The settings and change observations also stay, but do nothing while
    // suspended_ is set.
    innerObservation_.reset();
    inner_.reset();
    timer_.cancel();
}

void VLMLivePerspectiveFetch::resumeDatabaseFetchesIfNeeded()
{
    if (!context_ || !suspended_)
        return;
    suspended_ = false;
    rebuild(); // the database went on meanwhile: one diff brings the rows up to date
}

QVariant VLMLivePerspectiveFetch::valueForKey(const QString& key) const
{
    if (key == VLMLiveFetchObjectsKey)
        return QVariant::fromValue(VLMLiveFetchObjectsValue{objects_});
    if (key == QLatin1String("count"))
        return qint64(objects_.size());
    return {};
}
