#pragma once
// Time spans (an action's estimate) as text and back. The value is seconds
// (a real number); texts are whole minutes.
//
//   brief:    "45m", "1h 30m", "2d", "1d 4h"
//   verbose:  "45 minutes", "1 hour, 30 minutes", "2 days"
//
// Days, weeks and months are as many hours as hoursPerDay, hoursPerWeek and
// hoursPerMonth say (by default the calendar's: 24, 168 and 720), so one
// importing a work plan can count 8-hour days. Written texts use days, hours
// and minutes; reading also takes weeks, months and seconds:
//
//   "90m", "90 min", "1.5h", "1,5h" (the locale's decimal separator),
//   "1:30" (hours and minutes), "1h30m", "1 hour, 30 minutes", "2w",
//   "45" (a bare number is minutes)
//
// Unit words are English and the translated ones (VLFoundationTr, the same
// texts the formatter writes). Negative spans and anything else are refused.

#include "Platform/Error.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// The code of a text that names no time span (platform::CocoaErrorDomain, the
// platform's formatting error).
inline constexpr int VLTimeSpanFormatterUnrecognizedTimeSpanError = 2048;

class VLTimeSpanFormatter {
public:
    VLTimeSpanFormatter() = default;

    // Unset, the current locale at each use (its decimal separator and digits).
    void setLocale(const QLocale& locale) { locale_ = locale; }
    QLocale locale() const { return locale_.value_or(QLocale()); }

    void setUsesVerboseFormat(bool on) { verbose_ = on; }
    bool usesVerboseFormat() const { return verbose_; }
    // Hours in a day, week and month; a value that is not positive keeps the previous one.
    void setHoursPerDay(double hours) { if (hours > 0) hoursPerDay_ = hours; }
    void setHoursPerWeek(double hours) { if (hours > 0) hoursPerWeek_ = hours; }
    void setHoursPerMonth(double hours) { if (hours > 0) hoursPerMonth_ = hours; }
    double hoursPerDay() const { return hoursPerDay_; }
    double hoursPerWeek() const { return hoursPerWeek_; }
    double hoursPerMonth() const { return hoursPerMonth_; }

    // The text of a span in seconds, rounded to the minute ("0m" for none).
    QString stringForTimeSpan(double seconds) const;
    // The span, in seconds, a text names; none (with
    // VLTimeSpanFormatterUnrecognizedTimeSpanError) otherwise.
    std::optional<double> timeSpanFromString(const QString& text, platform::Error* outError = nullptr) const;

    // As a field formatter: a number of seconds to text (null for anything
    // else, or for no value), and text back. Empty text is no value (the
    // field is cleared); other text that names no span answers false.
    QString stringForObjectValue(const QVariant& value) const;
    QString editingStringForObjectValue(const QVariant& value) const { return stringForObjectValue(value); }
    bool getObjectValue(QVariant* outValue, const QString& string, QString* outErrorDescription = nullptr) const;

private:
    std::optional<QLocale> locale_;
    bool verbose_ = false;
    double hoursPerDay_ = 24;
    double hoursPerWeek_ = 168;
    double hoursPerMonth_ = 720;
};
