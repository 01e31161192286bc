#pragma once
// What the application keeps of the forecast outside any window: the sets of
// due-soon and overdue actions (the document binds them for the badge), and
// today's due and deferred items, optionally within a focus on some projects
// and folders.
//
// The sets are live fetches (remaining actions, not projects' root actions,
// that are due soon, or overdue), so an edit costs them a few lookups and
// the passing of time reaches them as the derived values change. Observers of
// VLMForecastCoordinatorDueSoonItemsBinding and
// VLMForecastCoordinatorOverdueItemsBinding hear each change as the set
// mutation the fetch announces (a new focus: one replacement). Today's items
// are what the Today day's Due and Deferred Until sections hold
// (VLMForecastDayContents), remaining ones only.
//
// invalidate() stops everything: the sets empty (without announcement) and
// nothing is announced afterwards. Main thread only.

#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"
#include "VellocModel/Forecast/VLMForecastDayContents.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"

#include <memory>
#include <vector>

class TDOObject;
class VLMEditingContext;
class VLMLiveFetch;
class VLMXMLDataStore;

inline const QString VLMForecastCoordinatorDueSoonItemsBinding = QStringLiteral("dueSoonItems");
inline const QString VLMForecastCoordinatorOverdueItemsBinding = QStringLiteral("overdueItems");
inline const QString VLMForecastCoordinatorFocusedObjectsKey = QStringLiteral("focusedObjects");

class VLMForecastCoordinator : public platform::KeyValueObservable {
public:
    // A coordinator over the store's database; none for a store that is not connected.
    static std::unique_ptr<VLMForecastCoordinator> forecastCoordinatorForDataStore(VLMXMLDataStore* store);

    explicit VLMForecastCoordinator(VLMEditingContext* editingContext);
    ~VLMForecastCoordinator() override;
    VLMForecastCoordinator(const VLMForecastCoordinator&) = delete;
    VLMForecastCoordinator& operator=(const VLMForecastCoordinator&) = delete;

    VLMEditingContext* editingContext() const { return context_; }

    const TDOObjectSet& dueSoonItems() const;
    const TDOObjectSet& overdueItems() const;

    // Only actions of these projects and folders (either object of a project) count from now on.
    void focusOnProjects(const std::vector<TDOObject*>& projectsAndFolders);
    void clearFocus();
    const std::vector<TDOObject*>& focusedObjects() const { return contents_.focusedObjects(); }

    // The remaining items due today and those deferred until today (actions,
    // and projects as their information), in the forecast's order.
    std::vector<TDOObject*> todayDueItems() const;
    std::vector<TDOObject*> todayDeferredItems() const;

    void invalidate();
    bool isInvalidated() const { return context_ == nullptr; }

    QVariant valueForKey(const QString& key) const override;

private:
    void makeFetches();
    std::vector<TDOObject*> todayItems(const QString& sectionKind) const;

    VLMEditingContext* context_;
    VLMForecastDayContents contents_;
    std::unique_ptr<VLMLiveFetch> dueSoon_;
    std::unique_ptr<VLMLiveFetch> overdue_;
    platform::ObservationToken dueSoonObservation_;
    platform::ObservationToken overdueObservation_;
};
