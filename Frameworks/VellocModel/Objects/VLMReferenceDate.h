#pragma once
// The moment the application treats as now, process-wide. It follows the
// system clock unless someone (a script, a test) fixes it; every store that
// takes clock() as its clock then sees the same now, so overdue, due soon,
// "today" and relative date texts move together when it changes.
//
// Any thread may read it (the read-only store's contexts do); changes are
// announced on the thread that makes them.

#include <QDateTime>
#include <QMutex>
#include <functional>

// Posted (object: the reference date) when the date is fixed, moved, or
// follows the system clock again.
inline const QString VLMReferenceDateDidChangeNotification = QStringLiteral("VLMReferenceDateDidChangeNotification");

class VLMReferenceDate {
public:
    static VLMReferenceDate* sharedReferenceDate();

    VLMReferenceDate();
    VLMReferenceDate(const VLMReferenceDate&) = delete;
    VLMReferenceDate& operator=(const VLMReferenceDate&) = delete;

    // Now: the system clock's reading, or the date fixed by setDate.
    QDateTime date() const;

    bool tracksSystemClock() const;
    // Off: the date stays at the moment it was switched off until set or
    // switched on again. On: it follows the system clock again.
    void setTracksSystemClock(bool on);
    // Fixes the date (and stops following the system clock); an invalid date
    // follows the system clock again.
    void setDate(const QDateTime& date);

    // A clock for stores and editing contexts (VLMXMLDataStore::setClock):
    // reads this reference date at each call (so it must outlive the clock;
    // the shared one lives as long as the process).
    std::function<QDateTime()> clock();

    // What "the system clock" reads (none: the real one), so tests can move it.
    void setSystemClock(std::function<QDateTime()> clock);

private:
    QDateTime systemNow() const;
    void announce();

    mutable QMutex mutex_;
    bool tracks_ = true;
    QDateTime fixed_;
    std::function<QDateTime()> systemClock_;
};
