#pragma once
// The rows a perspective's rules match, kept up to date: the actions (or, in
// project mode, the projects) its content predicate accepts, followed
// incrementally by a VLMLiveFetch. The fetch also follows the perspective: a
// change of its rules or mode (an edit, undo, another client's) evaluates it
// anew, and a rule relative to now ("today", "next 3 days") is evaluated again
// when the clock crosses the next boundary (a timer, or noteTimeChanged()).
//
// Observers of VLMLiveFetchObjectsKey ("objects") hear set mutations, as of a
// VLMLiveFetch: a Minus of exactly the rows that left, then a Union of those
// that entered. suspendDatabaseFetches() stops following the database (a
// hidden window); resumeDatabaseFetchesIfNeeded() brings the rows up to date
// with one Minus and one Union and follows again. invalidate() (or the end of
// the database) stops it for good: no announcement follows. GUI thread only.

#include "Platform/KeyValueObserving.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ObservationToken.h"
#include "Platform/RunLoop.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"

#include <QDateTime>
#include <memory>

class VLMEditingContext;
class VLMPerspectiveProtocol;

class VLMLivePerspectiveFetch : public platform::KeyValueObservable {
public:
    // A perspective without a database gives a fetch invalidated from the start.
    explicit VLMLivePerspectiveFetch(VLMPerspectiveProtocol* perspective);
    ~VLMLivePerspectiveFetch() override;
    VLMLivePerspectiveFetch(const VLMLivePerspectiveFetch&) = delete;
    VLMLivePerspectiveFetch& operator=(const VLMLivePerspectiveFetch&) = delete;

    VLMPerspectiveProtocol* perspective() const { return perspective_; }
    VLMEditingContext* editingContext() const { return context_; } // none once invalidated
    // The settings the rows were last evaluated with.
    const std::shared_ptr<const VLMPerspectiveSettingsProtocol>& settings() const { return settings_; }
    QString entityName() const;

    const TDOObjectSet& objects() const { return objects_; }
    qsizetype count() const { return objects_.size(); }
    bool containsObject(const TDOObject* object) const { return objects_.contains(const_cast<TDOObject*>(object)); }

    void suspendDatabaseFetches();
    // Nothing to do unless suspended.
    void resumeDatabaseFetchesIfNeeded();
    bool isSuspended() const { return suspended_; }
    void invalidate();
    bool isInvalidated() const { return context_ == nullptr; }

    // When the rows next change by the clock alone (invalid: never).
    QDateTime nextTimeBoundary() const { return boundary_; }
    // Evaluates again when the clock has passed the boundary (the timer calls it).
    void noteTimeChanged();
    // How many times the rows were evaluated from scratch (the first time included).
    quint64 rebuildCount() const { return rebuilds_; }

    QVariant valueForKey(const QString& key) const override;

private:
    friend struct VLMLivePerspectiveFetchRegistry;
    void rebuild();
    void follow();
    void forward(const platform::KeyValueChange& change);
    void announce(platform::KeyValueSetMutationKind kind, const std::vector<TDOObject*>& objects);
    // The timer for the first boundary after `from`; one already past fires at once.
    void scheduleTimeBoundary(const QDateTime& from);
    void stop();

    VLMPerspectiveProtocol* perspective_;
    VLMEditingContext* context_ = nullptr;
    std::shared_ptr<const VLMPerspectiveSettingsProtocol> settings_;
    std::unique_ptr<VLMLiveFetch> inner_;
    TDOObjectSet objects_;
    bool suspended_ = false;
    QDateTime boundary_;
    platform::DelayedPerform timer_;
    quint64 rebuilds_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    platform::ObservationToken innerObservation_;
    platform::ObservationToken settingsObservation_;
    platform::ObservationToken changes_;
};
