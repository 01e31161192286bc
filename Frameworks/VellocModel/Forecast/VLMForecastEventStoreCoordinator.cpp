/*
 * Reads the calendar files and folders named in a preference and answers which events fall on a
 * given day. load turns the paths into sources with parsed files, and expand turns those into
 * occurrences over a window of days, kept by identifier in pool_ and by day in byDay_. Nothing is
 * read until events or calendars are first asked for. A file watcher starts a delayed reload, and
 * observers hear of it when the window's events really differ. Event objects are reused from one
 * expansion to the next, so a caller may hold on to them.
 */
#include "VellocModel/Forecast/VLMForecastEventStoreCoordinator.h"

#include "Platform/RegularFile.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>

#include <algorithm>

namespace {

// A calendar's identifier: stable for its path, and naming nothing of it.
QString identifierForPath(const QString& path)
{
    // The path is made absolute but links are not resolved, so a link and its target get different
    // identifiers. The 16 hex digits kept are 64 bits of the hash.
    const QString canonical = QFileInfo(path).absoluteFilePath();
    return QString::fromLatin1(QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// A small text file of a vdir calendar folder ("displayname", "color").
QString folderMetadata(const QString& folder, const QString& name)
{
    // A file that cannot be read and a blank one both give an empty text, which loadSource takes
    // as not given.
    QByteArray bytes;
    if (!platform::RegularFile::read(QDir(folder).filePath(name), 4096, &bytes))
        return {};
    return QString::fromUtf8(bytes).trimmed();
}

bool isColorText(const QString& text)
{
    // Seven characters are # with six digits, nine are # with eight. A short form such as #abc is
    // refused, and the calendar is then left without a color.
    if (!text.startsWith(QLatin1Char('#')) || (text.size() != 7 && text.size() != 9))
        return false;
    return std::all_of(text.begin() + 1, text.end(), [](QChar c) { return c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c); });
}

// Sorted by name, so that when a folder exceeds the file limit the same files are read each time.
QStringList calendarFilesIn(const QString& folder)
{
    QDir dir(folder);
    return dir.entryList({QStringLiteral("*.ics"), QStringLiteral("*.ICS")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
}

} // namespace

// One calendar as load found it. path and folder together identify it from one load to the next,
// which is how parsed files are handed on. info is copied onto every event of the source.
struct VLMForecastEventStoreCoordinator::Source {
    QString path;     // as chosen
    QString folder;   // for a folder calendar: its path; empty for a file
    VLMCalendarInfo info;
    std::vector<std::unique_ptr<VLMCalendarFile>> files;
};

// ---- the shared coordinator ----

VLMForecastEventStoreCoordinator& VLMForecastEventStoreCoordinator::shared()
{
    // Created on first use and never deleted, so the pointer the preference observer captures
    // stays valid until the process ends.
    static VLMForecastEventStoreCoordinator* coordinator = [] {
        auto* c = new VLMForecastEventStoreCoordinator();
        VLPreference* paths = VLPreference::preferenceForKey(VLMForecastCalendarPathsPreferenceKey, QVariantList());
        auto read = [](VLPreference* preference) {
            QStringList list;
            for (const QVariant& v : preference->arrayValue())
                if (const QString path = v.toString(); !path.isEmpty())
                    list << path;
            return list;
        };
        c->paths_ = read(paths);
        // Registered after paths_ has its first value. A later change of the preference goes
        // through setCalendarPaths, which reloads if anything was loaded.
        c->preference_ = VLPreference::addObserverForPreference(paths, [c, read](VLPreference* preference) {
            c->setCalendarPaths(read(preference));
        });
        return c;
    }();
    return *coordinator;
}

void VLMForecastEventStoreCoordinator::optimisticallyPreWarmEventsCache()
{
    shared().preWarmEventsCache();
}

void VLMForecastEventStoreCoordinator::flushEventsCache()
{
    shared().flush();
}

bool VLMForecastEventStoreCoordinator::showsCalendarEventsInForecast()
{
    return VLPreference::preferenceForKey(VLMForecastShowEventTimelinePreferenceKey, true)->boolValue();
}

// ---- lifecycle ----

VLMForecastEventStoreCoordinator::VLMForecastEventStoreCoordinator() = default;

// The watcher's and the timer's callbacks hold a weak reference to alive_ and check it before they
// touch this object, so one that still arrives does nothing.
VLMForecastEventStoreCoordinator::~VLMForecastEventStoreCoordinator()
{
    *alive_ = false;
    pendingReload_.cancel();
}

void VLMForecastEventStoreCoordinator::setCalendarPaths(const QStringList& paths)
{
    if (paths == paths_)
        return;
    paths_ = paths;
    // Before the first load it is enough to remember the paths; load reads them when it runs.
    if (!loaded_)
        return;
    const QHash<QString, VLMCalendarEventValues> before = windowSnapshot();
    // With the sources gone, load has nothing to reuse and parses every file anew. Events that are
    // still there keep their objects, since those live in pool_.
    sources_.clear();
    load();
    if (windowSnapshot() != before)
        announceEventsChange();
}

void VLMForecastEventStoreCoordinator::preWarmEventsCache()
{
    if (!loaded_)
        load();
    // A window that is already set is left alone, even if it starts on another day than today.
    if (!windowFirst_.isValid())
        expand(QDate::currentDate());
}

// Drops the window, the events and the watcher as well as the files, but keeps the paths, so the
// next question loads again. Events a caller still holds live on but are no longer updated.
void VLMForecastEventStoreCoordinator::flush()
{
    pendingReload_.cancel();
    sources_.clear();
    problems_.clear();
    byDay_.clear();
    pool_.clear();
    windowFirst_ = windowEnd_ = QDate();
    loaded_ = false;
    watcher_.reset();
    // Must come last: an observer may ask for events at once, and that starts a fresh load from
    // the cleared state.
    announceEventsChange();
}

// ---- reading ----

void VLMForecastEventStoreCoordinator::load()
{
    // The previous sources are set aside first, so that their parsed files can be moved to the new
    // ones below. What no new source takes is freed at the end.
    loaded_ = true;
    problems_.clear();
    std::vector<std::unique_ptr<Source>> previous = std::move(sources_);
    sources_.clear();
    for (const QString& path : paths_) {
        const QFileInfo info(path);
        std::vector<QString> calendarFolders;
        if (info.isDir() && !info.isSymLink()) {
            // A folder is a calendar of its own files, and so is each folder in it.
            calendarFolders.push_back(info.absoluteFilePath());
            // One level deep: folders inside these are not searched.
            const QDir dir(info.absoluteFilePath());
            for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
                calendarFolders.push_back(dir.filePath(sub));
            for (const QString& folder : calendarFolders) {
                // A folder without calendar files makes no source, so a chosen folder that merely
                // holds other calendars does not show up as an empty one.
                if (calendarFilesIn(folder).isEmpty())
                    continue;
                auto source = std::make_unique<Source>();
                source->path = path;
                source->folder = folder;
                sources_.push_back(std::move(source));
            }
            continue;
        }
        auto source = std::make_unique<Source>();
        source->path = info.absoluteFilePath();
        sources_.push_back(std::move(source));
    }
    // A file whose bytes did not change keeps what was parsed of it.
    for (auto& source : sources_) {
        for (auto& old : previous) {
            if (old->path == source->path && old->folder == source->folder) {
                source->files = std::move(old->files);
                break;
            }
        }
        loadSource(*source, true);
    }
    // Needs the finished sources, whose files and folders it watches.
    watch();
    // Expands from the same first day as before, which keeps the snapshots taken before and after
    // a reload comparable. Without a window this waits for eventsForDay.
    if (windowFirst_.isValid())
        expand(windowFirst_);
    if (!problems_.empty())
        qWarning("Forecast: %d calendar files or folders could not be read", int(problems_.size()));
}

// Fills in the source's info and files. A folder “Work” with two files and no displayname is
// titled “Work”; with a single file, that file's own calendar info replaces the folder's at the
// end. A file that fails is noted in problems_ and the others are still read.
void VLMForecastEventStoreCoordinator::loadSource(Source& source, bool keepUnchanged)
{
    std::vector<std::unique_ptr<VLMCalendarFile>> old = std::move(source.files);
    source.files.clear();
    QStringList files;
    bool namesItself = true;
    if (!source.folder.isEmpty()) {
        const QString displayName = folderMetadata(source.folder, QStringLiteral("displayname"));
        const QString color = folderMetadata(source.folder, QStringLiteral("color"));
        source.info.title = displayName.isEmpty() ? QFileInfo(source.folder).fileName() : displayName;
        source.info.color = isColorText(color) ? color : QString();
        source.info.calendarIdentifier = identifierForPath(source.folder);
        // One event a file: the folder names the calendar; a single calendar
        // file in a folder of its own (as some applications keep it) names itself.
        const QStringList names = calendarFilesIn(source.folder);
        namesItself = names.size() == 1 && displayName.isEmpty();
        for (const QString& name : names) {
            // Checked before a file is added, so exactly the limit is still fine. With a limit of
            // 2 and three files, two are read and the third causes one problem for the whole
            // folder.
            if (files.size() >= folderFileLimit_) {
                problems_.push_back(platform::Error::make(
                    VLMErrorDomain, VLMErrorCalendarTooManyFiles,
                    VLMTr::tr("The calendar folder “%1” holds more than %n calendar file(s); the others were not read.",
                              nullptr, folderFileLimit_)
                        .arg(QFileInfo(source.folder).fileName())));
                break;
            }
            files << QDir(source.folder).filePath(name);
        }
    } else {
        source.info.title = QFileInfo(source.path).completeBaseName();
        source.info.color.clear();
        source.info.calendarIdentifier = identifierForPath(source.path);
        files << source.path;
    }
    for (const QString& path : files) {
        // The same bytes as before are not parsed again.
        std::unique_ptr<VLMCalendarFile>* previous = nullptr;
        // Slots whose file was already moved out are null, hence the test before path().
        if (keepUnchanged)
            for (auto& existing : old)
                if (existing && existing->path() == path)
                    previous = &existing;
        platform::Error error;
        bool unchanged = false;
        std::unique_ptr<VLMCalendarFile> file = VLMCalendarFile::read(path, source.info, namesItself, sizeLimit_, &error,
                                                                      previous ? previous->get() : nullptr, &unchanged);
        // Relies on read reporting unchanged only when it was given a previous file; previous is
        // null otherwise.
        if (unchanged)
            file = std::move(*previous);
        if (!file) {
            problems_.push_back(error);
            continue;
        }
        source.files.push_back(std::move(file));
    }
    // A single file names the calendar it is; a folder's files all belong to the folder's.
    if (source.folder.isEmpty() && !source.files.empty())
        source.info = source.files.front()->calendar();
    else if (namesItself && !source.files.empty())
        source.info = source.files.front()->calendar();
}

// Unlike a change of paths, this leaves sources_ in place for load, so files with the same bytes
// are not parsed again.
void VLMForecastEventStoreCoordinator::reloadChangedCalendars()
{
    pendingReload_.cancel();
    if (!loaded_)
        return;
    const QHash<QString, VLMCalendarEventValues> before = windowSnapshot();
    load();
    if (windowSnapshot() != before)
        announceEventsChange();
}

void VLMForecastEventStoreCoordinator::watch()
{
    // The connections use the watcher itself as their context and end with it when flush resets
    // it.
    if (!watcher_) {
        watcher_ = std::make_unique<QFileSystemWatcher>();
        const std::weak_ptr<bool> alive = alive_;
        auto changed = [this, alive](const QString&) {
            if (const auto a = alive.lock(); a && *a)
                scheduleReload();
        };
        QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(), changed);
        QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(), changed);
    }
    QStringList wanted;
    // The chosen paths are watched whether or not they gave a source, so an empty folder is
    // noticed when its first calendar file arrives.
    for (const QString& path : paths_) {
        const QFileInfo info(path);
        if (info.exists())
            wanted << info.absoluteFilePath();
        else if (QFileInfo(info.absolutePath()).isDir())
            wanted << info.absolutePath(); // the file may come back (an atomic save)
    }
    for (const auto& source : sources_) {
        if (!source->folder.isEmpty())
            wanted << source->folder;
        else
            wanted << QFileInfo(source->path).absolutePath(); // saved by renaming a new file into place
        for (const auto& file : source->files)
            wanted << file->path();
    }
    wanted.removeDuplicates();
    // Changes just the difference, so watches that are still wanted are not interrupted. Qt drops
    // a file from its list once it is removed or replaced, so a file saved by renaming turns up as
    // fresh here and is watched again.
    const QStringList current = watcher_->files() + watcher_->directories();
    QStringList stale;
    for (const QString& path : current)
        if (!wanted.contains(path))
            stale << path;
    // Qt prints a warning when it is given an empty list.
    if (!stale.isEmpty())
        watcher_->removePaths(stale);
    QStringList fresh;
    for (const QString& path : wanted)
        if (!current.contains(path))
            fresh << path;
    if (!fresh.isEmpty())
        watcher_->addPaths(fresh);
}

QStringList VLMForecastEventStoreCoordinator::watchedPaths() const
{
    return watcher_ ? watcher_->files() + watcher_->directories() : QStringList();
}

void VLMForecastEventStoreCoordinator::scheduleReload()
{
    // The first notice starts the delay and later ones do not extend it. Notices at 0, 0.1 and 0.2
    // seconds lead to one reload at 0.25.
    if (pendingReload_.isPending())
        return;
    const std::weak_ptr<bool> alive = alive_;
    pendingReload_ = platform::RunLoop::performAfterDelay(0.25, [this, alive] {
        if (const auto a = alive.lock(); a && *a)
            reloadChangedCalendars();
    });
}

// The events have already changed when this runs, so an observer cannot read the old ones on the
// first call. It is a signal to ask again.
void VLMForecastEventStoreCoordinator::announceEventsChange()
{
    willChangeValueForKey(VLMForecastEventStoreCoordinatorEventsKey);
    didChangeValueForKey(VLMForecastEventStoreCoordinatorEventsKey);
}

// ---- the window ----

void VLMForecastEventStoreCoordinator::expand(const QDate& first)
{
    windowFirst_ = first;
    // The end is exclusive: the window holds the days from first up to the day before windowEnd_.
    windowEnd_ = first.addDays(VLMForecastEventWindowDays);
    const QDateTime start(windowFirst_, QTime(0, 0), Qt::LocalTime);
    const QDateTime end(windowEnd_, QTime(0, 0), Qt::LocalTime);
    // Built beside pool_, which is still needed to look up existing events. Occurrences outside
    // the new window are left behind with the old pool.
    QHash<QString, std::shared_ptr<VLMCalendarEvent>> pool;
    for (const auto& source : sources_) {
        for (const auto& file : source->files) {
            for (VLMCalendarEventValues& values :
                 file->occurrences(start.toUTC(), end.toUTC(), VLMForecastEventWindowOccurrenceLimit)) {
                // Set before the events are compared or stored, so a new title or color of the
                // folder also reaches events of files that were not parsed again.
                values.calendar = source->info;
                auto event = std::make_shared<VLMCalendarEvent>(values);
                const QString key = event->persistentIdentifier();
                if (pool.contains(key))
                    continue; // the same occurrence twice (two files of one calendar)
                if (const auto existing = pool_.find(key); existing != pool_.end()) {
                    // The object is kept and given the new values, so whoever holds the event sees
                    // them without asking again.
                    existing.value()->update(values);
                    event = existing.value();
                }
                pool.insert(key, event);
            }
        }
    }
    pool_ = std::move(pool);
    byDay_.clear();
    for (const auto& event : std::as_const(pool_)) {
        // The local days from its start to its end, within the window.
        QDate first, last;
        if (event->isAllDay()) {
            first = event->values().startDay;
            // The end day is exclusive: an event from the 10th to the 12th covers the 10th and
            // 11th.
            last = event->values().endDay.addDays(-1);
        } else {
            first = event->startDate().toLocalTime().date();
            // One millisecond is taken off so that an event from 22:00 to midnight is not listed
            // on the next day too. An event with no duration stays on its start day.
            last = event->endDate() > event->startDate() ? event->endDate().addMSecs(-1).toLocalTime().date() : first;
        }
        // An event is listed on each day it covers, cut to the window. One from the 8th to the
        // 12th in a window that starts on the 10th appears on the 10th, 11th and 12th.
        for (QDate day = std::max(first, windowFirst_); day.isValid() && day <= last && day < windowEnd_; day = day.addDays(1))
            byDay_[day].push_back(event);
    }
    for (auto& events : byDay_) {
        // The hash gives the events in no fixed order. Identifiers are unique within the pool, so
        // the last comparison settles every tie and the order is the same each time.
        std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
            if (a->isAllDay() != b->isAllDay())
                return a->isAllDay();
            if (a->startDate() != b->startDate())
                return a->startDate() < b->startDate();
            if (a->title() != b->title())
                return a->title() < b->title();
            return a->persistentIdentifier() < b->persistentIdentifier();
        });
    }
}

// A day outside the window moves the window to start there, so a range is best asked for from its
// earliest day: the 10th and then the 9th expands twice. Moving the window is not announced.
std::vector<std::shared_ptr<VLMCalendarEvent>> VLMForecastEventStoreCoordinator::eventsForDay(const QDate& day)
{
    if (!day.isValid())
        return {};
    if (!loaded_)
        load();
    if (!windowFirst_.isValid() || day < windowFirst_ || day >= windowEnd_)
        expand(day);
    return byDay_.value(day);
}

// Loads if needed but does not set a window. A source none of whose files could be read is left
// out.
std::vector<VLMCalendarInfo> VLMForecastEventStoreCoordinator::calendars()
{
    if (!loaded_)
        load();
    std::vector<VLMCalendarInfo> out;
    for (const auto& source : sources_)
        if (!source->files.empty())
            out.push_back(source->info);
    return out;
}

// Copies the values rather than the pointers, because expand updates events in place and a
// comparison of pointers would miss the change.
QHash<QString, VLMCalendarEventValues> VLMForecastEventStoreCoordinator::windowSnapshot() const
{
    QHash<QString, VLMCalendarEventValues> snapshot;
    for (auto it = pool_.cbegin(); it != pool_.cend(); ++it)
        snapshot.insert(it.key(), it.value()->values());
    return snapshot;
}
