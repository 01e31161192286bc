#pragma once
// Calendar events as the forecast lists them: one object per occurrence of
// an event (a repeating event gives one per day it happens on), read from
// iCalendar files (RFC 5545) with libical.
//
// A calendar is a file, or a folder of files (one event a file, as the vdir
// layout keeps them), that the person chose. Calendar files come from
// elsewhere, so they are outside input: read through RegularFile with a size
// cap, never following a link; a file libical cannot read, or reads with
// errors, is refused as a whole with an error naming it (VLMErrorDomain,
// the codes below), and only that file is left out.
//
// Times: a time with a TZID is read in that zone (the file's VTIMEZONE, else
// the system's zone of that name; an unknown zone reads as local time), a UTC
// time as UTC, a floating time as local time. An all-day event (DATE values)
// covers whole local days whatever the zone: from its start date up to its
// end date, which is not included. Repeating events (RRULE, RDATE) are
// expanded for the days asked for, without EXDATE's occurrences, with each
// occurrence a RECURRENCE-ID names replaced by that one (or left out when
// cancelled). Expanding stops after a bound number of occurrences, so no rule
// can keep the forecast busy.
//
// Main thread only.

#include "Platform/Error.h"
#include "Platform/KeyValueObserving.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

// VLMErrorDomain codes of calendar files (VLMErrors.h lists the ranges).
enum VLMCalendarErrorCode : int {
    VLMErrorCalendarUnreadable = 110, // missing, not a regular file, too large, unreadable
    VLMErrorCalendarMalformed = 111,  // not an iCalendar file, or one libical reads with errors
    VLMErrorCalendarTooManyFiles = 112, // a calendar folder with more files than are read
};

// A calendar file is read whole; larger ones are refused.
inline constexpr qint64 VLMCalendarFileSizeLimit = 32 * 1024 * 1024;
// At most this many files of one calendar folder are read.
inline constexpr int VLMCalendarFolderFileLimit = 10000;

// The calendar an event belongs to.
struct VLMCalendarInfo {
    QString title;              // the calendar's name (X-WR-CALNAME, a vdir "displayname", else the file's name)
    QString color;              // "#RRGGBB" or "#RRGGBBAA"; empty when the calendar names none
    QString calendarIdentifier; // stable for the calendar's path
    bool operator==(const VLMCalendarInfo&) const = default;
};

inline const QString VLMCalendarEventTitleKey = QStringLiteral("title");
inline const QString VLMCalendarEventNameKey = QStringLiteral("name");
inline const QString VLMCalendarEventStartDateKey = QStringLiteral("startDate");
inline const QString VLMCalendarEventEndDateKey = QStringLiteral("endDate");
inline const QString VLMCalendarEventAllDayKey = QStringLiteral("allDay");
inline const QString VLMCalendarEventCalendarTitleKey = QStringLiteral("calendarTitle");
inline const QString VLMCalendarEventCalendarColorKey = QStringLiteral("calendarColor");
inline const QString VLMCalendarEventCalendarIdentifierKey = QStringLiteral("calendarIdentifier");
inline const QString VLMCalendarEventEventIdentifierKey = QStringLiteral("eventIdentifier");
inline const QString VLMCalendarEventCalendarItemIdentifierKey = QStringLiteral("calendarItemIdentifier");
inline const QString VLMCalendarEventPersistentIdentifierKey = QStringLiteral("persistentIdentifier");

// One occurrence as read.
struct VLMCalendarEventValues {
    QString title;
    QDateTime startDate; // UTC; an all-day event's: the local midnight of its first day
    QDateTime endDate;   // UTC, not included; an all-day event's: the local midnight after its last day
    bool isAllDay = false;
    QDate startDay, endDay; // all-day events: the first day and the day after the last
    VLMCalendarInfo calendar;
    // The event's UID within its calendar (the same for every occurrence).
    QString calendarItemIdentifier;
    // The UID, and for an occurrence of a repeating event "/" and the start it
    // has by the rule (UTC in the XML form, or the date for all-day events).
    QString eventIdentifier;
    bool operator==(const VLMCalendarEventValues&) const = default;
};

class VLMCalendarEvent : public platform::KeyValueObservable {
public:
    explicit VLMCalendarEvent(VLMCalendarEventValues values) : values_(std::move(values)) {}

    const VLMCalendarEventValues& values() const { return values_; }
    QString title() const { return values_.title; }
    // The title, or the empty text.
    QString name() const { return values_.title; }
    QDateTime startDate() const { return values_.startDate; }
    QDateTime endDate() const { return values_.endDate; }
    bool isAllDay() const { return values_.isAllDay; }
    const VLMCalendarInfo& calendar() const { return values_.calendar; }
    QString eventIdentifier() const { return values_.eventIdentifier; }
    QString calendarItemIdentifier() const { return values_.calendarItemIdentifier; }
    // "VLMCalendarEvent-<calendar>/<item>-<event>": one per occurrence of one calendar.
    QString persistentIdentifier() const;
    // Whether the occurrence happens on the local day (an event of no length, at its start).
    bool overlapsDay(const QDate& day) const;
    // Title, identifiers, calendar and dates, one a line.
    QString debugDescription() const;

    // Takes new values (the file changed), announcing each key that changes.
    void update(const VLMCalendarEventValues& values);

    QVariant valueForKey(const QString& key) const override;

private:
    VLMCalendarEventValues values_;
};

// One calendar file, parsed; the expansion reads it again for each window.
class VLMCalendarFile {
public:
    // Reads and parses the file; a refused file answers none with the error.
    // `calendar` is the calendar the file belongs to (its title and colour are
    // replaced by the file's own when it names them and `calendarNamesItself`).
    // With `unchangedFrom` (the file as read before), bytes that did not
    // change are not parsed again: the answer is none and `*unchanged` true.
    static std::unique_ptr<VLMCalendarFile> read(const QString& path, const VLMCalendarInfo& calendar,
                                                 bool calendarNamesItself, qint64 sizeLimit,
                                                 platform::Error* outError, const VLMCalendarFile* unchangedFrom = nullptr,
                                                 bool* unchanged = nullptr);
    ~VLMCalendarFile();

    const QString& path() const { return path_; }
    const VLMCalendarInfo& calendar() const { return calendar_; }
    // The calendar it was read for (before the file named itself).
    const VLMCalendarInfo& requestedCalendar() const { return requested_; }
    const QByteArray& digest() const { return digest_; }

    // The occurrences that overlap [start, end), in no particular order. At
    // most `limit` are made (the rest are dropped).
    std::vector<VLMCalendarEventValues> occurrences(const QDateTime& start, const QDateTime& end, int limit) const;

private:
    struct Parsed;
    VLMCalendarFile();
    QString path_;
    VLMCalendarInfo calendar_;
    VLMCalendarInfo requested_;
    bool namesItself_ = false;
    QByteArray digest_;
    std::unique_ptr<Parsed> parsed_;
};
