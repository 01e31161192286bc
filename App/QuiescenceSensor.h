#pragma once
// Measures whether the user is quiet: no activity report for
// "QuiescenceTimerDuration" seconds. Synced changes are merged only while the
// user is quiet, so a merge never lands in the middle of what they are doing.
// One sensor per document.

#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"

#include <QObject>
#include <QString>
#include <functional>

class QTimer;

namespace velloc {

inline const QString QuiescenceBreakingEventDidOccurNotification = QStringLiteral("QuiescenceBreakingEventDidOccurNotification");
inline const QString QuiescenceTimerDurationPreferenceKey = QStringLiteral("QuiescenceTimerDuration");

class QuiescenceSensor : public QObject, public platform::KeyValueObservable {
    Q_OBJECT
public:
    QuiescenceSensor();
    ~QuiescenceSensor() override;

    // Observable under the key "quiescent".
    bool quiescent() const { return quiescent_; }
    QVariant valueForKey(const QString& key) const override;

    // Runs `block` now when quiet; otherwise keeps it (replacing an earlier
    // pending one, which is dropped uncalled) until the user becomes quiet.
    void scheduleQuiescenceCallback(std::function<void()> block);
    bool hasPendingCallback() const { return bool(didBecomeQuiescentCallback_); }

    // Reports user activity directly.
    void quiescenceBreakingEventDidOccur();
    // Activity reports are dropped until the next turn of the run loop
    // (selection changes made by window restoration are not the user's).
    void setTemporarilyIgnoreQuiescenceBreaks();
    bool isIgnoringQuiescenceBreakingEvents() const { return ignoring_; }

    // Views call this on user activity; every sensor hears it.
    static void postQuiesenceBreakingEventDidOccurNotificationFromObject(void* sender);

private:
    void reactToActivity();
    void activeTimerDidFire();
    void setQuiescent(bool quiescent);

    bool quiescent_ = true;
    bool quiescenceBreakingScheduled_ = false;
    bool ignoring_ = false;
    QTimer* activeTimer_ = nullptr;
    std::function<void()> didBecomeQuiescentCallback_;
    platform::ObservationToken observation_;
};

} // namespace velloc
