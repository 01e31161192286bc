#pragma once
// Dates as a person reads them beside an action, in the locale's formats:
//
//   Today · Tomorrow · Yesterday                     (relative day names, when on)
//   Wednesday                                        (2 to 6 days ahead, when on)
//   Mon, Jun 22 · Mo., 22. Juni · Mon, 22 Jun        (otherwise: the locale's long
//   Mon, Jan 4, 2027                                  date with short names, the year
//                                                     only when it is not this year)
//   Tomorrow, 9:00 AM                                (the time when it is not the default time)
//
// The short and long date styles are the locale's own formats. Reading text
// back goes through VLRelativeDateParser with the same locale, zone, clock and
// default time, so every text this writes reads back as the date it shows
// (to the minute).

#include "TesselFoundation/VLRelativeDateParser.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QVariant>
#include <functional>
#include <optional>

class VLRelativeDateFormatter {
public:
    enum class DateStyle { Short, Medium, Long };
    // Automatic: the time only when it differs from the default time.
    enum class TimeStyle { None, Automatic, Always };

    VLRelativeDateFormatter();

    // Unset, the current locale (QLocale()) and the local time zone at each use.
    void setLocale(const QLocale& locale) { locale_ = locale; }
    QLocale locale() const { return locale_.value_or(QLocale()); }
    void setTimeZone(const QTimeZone& zone) { zone_ = zone; }
    std::optional<QTimeZone> timeZone() const { return zone_; }
    // For reading "this mon" and "next mon"; unset, the locale's.
    void setFirstDayOfWeek(Qt::DayOfWeek day) { firstDayOfWeek_ = day; }

    void setDateStyle(DateStyle style) { dateStyle_ = style; }
    DateStyle dateStyle() const { return dateStyle_; }
    void setTimeStyle(TimeStyle style) { timeStyle_ = style; }
    TimeStyle timeStyle() const { return timeStyle_; }
    // "Today", "Tomorrow", "Yesterday" and weekday names for the coming week (off by default).
    void setUsesRelativeDayNames(bool on) { usesRelativeDayNames_ = on; }
    bool usesRelativeDayNames() const { return usesRelativeDayNames_; }
    // Whether the medium style leaves out the year of dates in now's year (on by default).
    void setOmitsCurrentYear(bool on) { omitsCurrentYear_ = on; }
    bool omitsCurrentYear() const { return omitsCurrentYear_; }
    // The time dates without a written time have (midnight by default).
    void setDefaultTime(const QTime& time) { defaultTime_ = time; }
    QTime defaultTime() const { return defaultTime_; }
    // What now is (unset: the system clock), read at each use.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    QDateTime now() const;

    // A null string for an invalid date. The texts of a day are kept (per
    // locale, zone and styles) until the day or the offset of now changes.
    QString stringForDate(const QDateTime& date) const;
    // The date typed text names, relative to now (VLRelativeDateParser).
    std::optional<QDateTime> dateFromString(const QString& text, platform::Error* outError = nullptr) const;

    // As a field formatter: a date value to text (null for anything else),
    // and text back to a date. Empty text is no date (the field is cleared);
    // text that names no date answers false with a description.
    QString stringForObjectValue(const QVariant& value) const;
    QString editingStringForObjectValue(const QVariant& value) const { return stringForObjectValue(value); }
    bool getObjectValue(QVariant* outValue, const QString& string, QString* outErrorDescription = nullptr) const;

    // Absolute texts in the locale (no relative names, the year always): the
    // medium date with the short time ("Mon, Dec 14, 2026, 5:00 PM"), the
    // short time alone, and any date style with or without the time.
    static QString humanReadableDateAndTimeString(const QDateTime& date, const QLocale& locale = QLocale());
    static QString humanReadableTimeString(const QDateTime& date, const QLocale& locale = QLocale());
    static QString humanReadableString(const QDateTime& date, DateStyle dateStyle, bool withTime,
                                       const QLocale& locale = QLocale());

    // The medium date format of a locale: its long format with short day and
    // month names, with or without the year ("ddd, MMM d" for en_US).
    static QString mediumDateFormat(const QLocale& locale, bool withYear);

private:
    VLRelativeDateParser parser() const;
    // The text written afresh, relative to today in the formatter's zone.
    QString stringForDate(const QDateTime& date, const QDate& today, const QLocale& locale) const;

    std::optional<QLocale> locale_;
    std::optional<QTimeZone> zone_;
    std::optional<Qt::DayOfWeek> firstDayOfWeek_;
    DateStyle dateStyle_ = DateStyle::Medium;
    TimeStyle timeStyle_ = TimeStyle::Automatic;
    bool usesRelativeDayNames_ = false;
    bool omitsCurrentYear_ = true;
    QTime defaultTime_ = QTime(0, 0);
    std::function<QDateTime()> clock_;
};
