#pragma once
// What a person types into a date field, read in their locale relative to a
// given "now":
//
//   today, tomorrow, yesterday, now          tomorrow 5pm, today at noon
//   mon, monday (the next one after today)   this fri (in the current week),
//   next mon (in the next week; the week     last fri (the latest one before today)
//     starts on the first day of the week)
//   +3d, -1w, 2w, +2m (months), 1y, +2h,     3 days, in 2 weeks, 2 weeks ago,
//     +30min (offsets from now)                next week, next month
//   dec 25, 25 dec, december 25th, 25. Dez.  (the next one from today; with a
//     weekday, "Fri, Dec 25", the year near now where that day is a Friday)
//   25.12., 12/25, 25/12/2026, 12/25/26      (day and month in the locale's order)
//   2026-12-25, 2026-12-25 14:30, 2026-12-25T14:30:00Z
//   5pm, 5 pm, 5:30 pm, 17:30, noon, midnight, 5 o'clock
//
// Day, month and weekday names are the locale's (full and short forms, as
// QLocale writes them) and English ones; the other words are English and their
// translations (VLFoundationTr). Case and a trailing "." do not matter, nor
// do commas. A date without a time takes the caller's default time; "now" and
// offsets in hours or minutes keep the time of now. Anything the grammar does
// not read whole gives none, never a guess.

#include "Platform/Error.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <functional>
#include <optional>

// The code of a text that names no date (platform::CocoaErrorDomain, the
// platform's formatting error).
inline constexpr int VLRelativeDateParserUnrecognizedDateError = 2048;

class VLRelativeDateParser {
public:
    VLRelativeDateParser();

    // A parser with every setting at its default (the current locale, the
    // local time zone, the system clock, midnight as the default time).
    static const VLRelativeDateParser& sharedParser();

    // The locale whose names and day/month order are read; unset, the
    // application's current locale (QLocale()) at each parse.
    void setLocale(const QLocale& locale) { locale_ = locale; }
    QLocale locale() const { return locale_.value_or(QLocale()); }

    // The zone whose wall-clock times the text names; unset, the local time
    // zone, and the dates answered are local times (Qt::LocalTime).
    void setTimeZone(const QTimeZone& zone) { zone_ = zone; }
    std::optional<QTimeZone> timeZone() const { return zone_; }

    // The day weeks start on ("this mon", "next mon"); unset, the locale's.
    void setFirstDayOfWeek(Qt::DayOfWeek day) { firstDayOfWeek_ = day; }
    Qt::DayOfWeek firstDayOfWeek() const { return firstDayOfWeek_.value_or(locale().firstDayOfWeek()); }

    // For the overloads without them: the time a date without one gets, and
    // what "now" is (unset: the system clock).
    void setDefaultTime(const QTime& time) { defaultTime_ = time; }
    QTime defaultTime() const { return defaultTime_; }
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    QDateTime now() const;

    // The date the text names, relative to `now`; none (with
    // VLRelativeDateParserUnrecognizedDateError) when it names none.
    std::optional<QDateTime> dateFromString(const QString& text, const QDateTime& now, const QTime& defaultTime,
                                            platform::Error* outError = nullptr) const;
    std::optional<QDateTime> dateFromString(const QString& text, platform::Error* outError = nullptr) const
    {
        return dateFromString(text, now(), defaultTime_, outError);
    }
    // The same with the parser's clock and default time; false when the text names no date.
    bool getDateValue(QDateTime* outDate, const QString& string, platform::Error* outError = nullptr) const;

private:
    std::optional<QLocale> locale_;
    std::optional<QTimeZone> zone_;
    std::optional<Qt::DayOfWeek> firstDayOfWeek_;
    QTime defaultTime_ = QTime(0, 0);
    std::function<QDateTime()> clock_;
};
