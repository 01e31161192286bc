#pragma once
// The calendar events the forecast shows, from the calendars the person
// chose: iCalendar files, or folders of them (VLMCalendarEvent.h says how
// each is read). The calendars are read when first asked for (or when the
// cache is warmed at launch), kept, and read again when their files change
// on disk (QFileSystemWatcher, after a short pause so a calendar application
// writing several files is read once). Each reading tells observers of
// VLMForecastEventStoreCoordinatorEventsKey when the events it answers changed.
//
// Occurrences are made for a window of days at a time (six weeks from the
// first day asked for), which covers the forecast's grid; a day outside it
// moves the window. An occurrence keeps its object while it stays in the
// window and its calendar's files change, so a row showing it stays.
//
// A calendar that cannot be read (a missing path, a refused file) leaves
// only itself out; problems() lists why.
//
// The shared coordinator follows the user preference
// VLMForecastCalendarPathsPreferenceKey (a list of paths); others take their
// paths from their owner. Main thread only.

#include "Platform/Error.h"
#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"
#include "Platform/RunLoop.h"
#include "VellocModel/Forecast/VLMCalendarEvent.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

class QFileSystemWatcher;

// Whether the forecast lists calendar events (a user preference, on by default).
inline const QString VLMForecastShowEventTimelinePreferenceKey = QStringLiteral("ForecastShowEventTimeline");
// The calendars the forecast reads: paths of .ics files and of folders of them.
inline const QString VLMForecastCalendarPathsPreferenceKey = QStringLiteral("ForecastCalendarPaths");

// Announced (without a value) when the events answered may have changed.
inline const QString VLMForecastEventStoreCoordinatorEventsKey = QStringLiteral("events");

// How many occurrences one calendar file gives a window at most (a rule that
// would give more, every second, say, is cut off there; other files are not).
inline constexpr int VLMForecastEventWindowOccurrenceLimit = 5000;
inline constexpr int VLMForecastEventWindowDays = 42;

class VLMForecastEventStoreCoordinator : public platform::KeyValueObservable {
public:
    // The application's coordinator, following the calendar paths preference.
    static VLMForecastEventStoreCoordinator& shared();
    // Reads the shared coordinator's calendars now, so the forecast has them
    // when first shown (launch calls it).
    static void optimisticallyPreWarmEventsCache();
    // Forgets the shared coordinator's calendars; they are read again when next asked for.
    static void flushEventsCache();
    // The preference VLMForecastShowEventTimelinePreferenceKey.
    static bool showsCalendarEventsInForecast();

    VLMForecastEventStoreCoordinator();
    ~VLMForecastEventStoreCoordinator() override;
    VLMForecastEventStoreCoordinator(const VLMForecastEventStoreCoordinator&) = delete;
    VLMForecastEventStoreCoordinator& operator=(const VLMForecastEventStoreCoordinator&) = delete;

    // The calendars to read (files and folders); a change reads them anew.
    void setCalendarPaths(const QStringList& paths);
    const QStringList& calendarPaths() const { return paths_; }
    // The largest calendar file read, and how many files of a folder are read.
    void setFileSizeLimit(qint64 bytes) { sizeLimit_ = bytes; }
    void setFolderFileLimit(int files) { folderFileLimit_ = files; }

    // Reads the calendars unless they are read already.
    void preWarmEventsCache();
    // Forgets everything read (announced); the next question reads again.
    void flush();
    // Reads again the calendars whose files changed (new, removed or
    // rewritten files), and announces when that changes the events. The
    // watcher calls it; so may anyone who knows the files changed.
    void reloadChangedCalendars();
    bool isLoaded() const { return loaded_; }

    // The occurrences on the local day, all-day events first, then by start
    // and title.
    std::vector<std::shared_ptr<VLMCalendarEvent>> eventsForDay(const QDate& day);
    int eventCountForDay(const QDate& day) { return int(eventsForDay(day).size()); }
    // The calendars read, in the order of the paths.
    std::vector<VLMCalendarInfo> calendars();
    // Why calendars or files were left out at the last reading.
    const std::vector<platform::Error>& problems() const { return problems_; }

    // The files and folders being watched (for tests).
    QStringList watchedPaths() const;

private:
    struct Source;
    void load();
    void loadSource(Source& source, bool keepUnchanged);
    void expand(const QDate& first);
    void watch();
    void scheduleReload();
    void announceEventsChange();
    // A key per occurrence and its values, to tell whether a reading changed anything.
    QHash<QString, VLMCalendarEventValues> windowSnapshot() const;

    QStringList paths_;
    qint64 sizeLimit_ = VLMCalendarFileSizeLimit;
    int folderFileLimit_ = VLMCalendarFolderFileLimit;
    bool loaded_ = false;
    std::vector<std::unique_ptr<Source>> sources_;
    std::vector<platform::Error> problems_;

    QDate windowFirst_, windowEnd_; // [first, end)
    QHash<QDate, std::vector<std::shared_ptr<VLMCalendarEvent>>> byDay_;
    QHash<QString, std::shared_ptr<VLMCalendarEvent>> pool_; // by persistent identifier

    std::unique_ptr<QFileSystemWatcher> watcher_;
    platform::DelayedPerform pendingReload_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    platform::ObservationToken preference_;
};
