#pragma once
// The actions of each local day, by date kind (due, planned, deferred until),
// that the forecast trees and the forecast coordinator read: one index per
// editing context (hung on it as an extension), built by one pass over the
// actions when first asked for and then kept up from the context's
// objects-did-change notification, so an edit costs a few hash lookups.
//
// An action is on a day by a date of its own that is also its effective one
// (VLMForecastDayIndex::placementDay): the date it shows is not overridden by
// an ancestor's (an earlier due date, a later defer date). An action that
// takes its project's due date is held by the project's row on that day, not
// listed again below it. Projects are indexed by their root actions.
// Completed and dropped actions are indexed too (a content filter may show
// them); readers filter.
//
// After each notification the index tells its handlers what changed: the
// days of every changed action that is (or was) on a day, whether its date
// moved or only a value the readers filter by; whether tags or tag links
// changed (the forecast tag's items), whether a database setting did, and,
// after a reset, everything. The handlers hear it after the index is up to
// date, so they read the new placement; that is why the forecast trees follow
// the index rather than the notification itself.
//
// Days are local days (the time zone of the process). Main thread only.

#include "Platform/NotificationCenter.h"
#include "Platform/ObservationToken.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TDOObject;
class VLMEditingContext;
class VLMTask;

inline const QString VLMForecastDayIndexExtensionKey = QStringLiteral("VLMForecastDayIndex");

class VLMForecastDayIndex {
public:
    enum DateKind : int { Due = 0, Planned = 1, Defer = 2 };
    static constexpr int DateKindCount = 3;

    struct Change {
        QSet<QDate> days;            // local days whose actions, or their values, changed
        std::vector<VLMTask*> tasks; // the live actions the notification named
        bool everything = false;     // after a reset: read everything again
        bool tags = false;           // a tag, a tag link or the forecast tag changed
        bool settings = false;       // a database setting changed
    };
    using Handler = std::function<void(const Change&)>;

    // The context's index, made (and built) on first use.
    static VLMForecastDayIndex* forEditingContext(VLMEditingContext* editingContext);

    explicit VLMForecastDayIndex(VLMEditingContext* editingContext);
    ~VLMForecastDayIndex();
    VLMForecastDayIndex(const VLMForecastDayIndex&) = delete;
    VLMForecastDayIndex& operator=(const VLMForecastDayIndex&) = delete;

    // The local day the action is on by the date of that kind; invalid when
    // it has no such date of its own, or an ancestor's overrides it, or it is deleted.
    static QDate placementDay(const VLMTask* task, DateKind kind);

    // The actions on the day (an empty set for none).
    const QSet<VLMTask*>& tasksOnDay(DateKind kind, const QDate& day) const;
    // Every day from `first` to `last` (either invalid: unbounded) that has
    // actions, in order.
    void forEachDay(DateKind kind, const QDate& first, const QDate& last,
                    const std::function<void(const QDate&, const QSet<VLMTask*>&)>& body) const;
    // How many actions are on a day by any kind (for tests).
    qsizetype indexedTaskCount() const { return placed_.size(); }

    [[nodiscard]] platform::ObservationToken addChangeHandler(Handler handler);

private:
    using Placement = std::array<QDate, DateKindCount>;
    void build();
    void clear();
    // Places the action again; adds its old and new days to `days`.
    void place(VLMTask* task, QSet<QDate>& days);
    void objectsDidChange(const platform::Notification& notification);
    void tell(const Change& change);

    VLMEditingContext* context_;
    std::array<std::map<QDate, QSet<VLMTask*>>, DateKindCount> byDay_;
    QHash<VLMTask*, Placement> placed_;
    struct Handlers {
        int next = 0;
        std::map<int, Handler> handlers;
    };
    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
    platform::ObservationToken changes_;
    platform::ObservationToken willReset_;
    platform::ObservationToken didReset_;
};
