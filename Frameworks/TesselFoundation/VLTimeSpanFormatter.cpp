/*
 * Writes a length of time in seconds as short or spoken text in days, hours and minutes, and reads
 * typed text back into seconds. The QVariant methods at the end wrap these two conversions for
 * values that may be empty or of another type. Reading first normalizes the characters, then tries
 * a clock form, then splits the text into numbers with units and adds them up. The same translated
 * strings serve for writing and for the table of unit words, so both directions follow the current
 * translation. Days, weeks and months are lengths in hours held by the formatter, not calendar
 * periods.
 */
#include "TesselFoundation/VLTimeSpanFormatter.h"

#include "TesselFoundation/VLFoundationTr.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

enum class SpanUnit { Second, Minute, Hour, Day, Week, Month };

// Both the table's words and the typed ones pass through here, so "Hrs." and "hrs" meet at the
// same key. Dots inside a word stay.
QString fold(QString word)
{
    word = word.toCaseFolded();
    while (word.endsWith(QLatin1Char('.')))
        word.chop(1);
    return word;
}

// The first unit to claim a word keeps it, so the order of the calls decides conflicts: a
// translation cannot take "m" away from minutes.
void addWords(QHash<QString, SpanUnit>& table, SpanUnit unit, const QString& words)
{
    for (const QString& word : words.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString folded = fold(word.trimmed());
        if (!folded.isEmpty() && !table.contains(folded))
            table.insert(folded, unit);
    }
}

// The unit word of a written piece: the piece without its number ("%n hours" → "hours").
QString unitWordOf(const QString& piece)
{
    QString word = piece;
    word.remove(QRegularExpression(QStringLiteral("[0-9]")));
    return word.trimmed();
}

// These six also feed unitWords(), which strips the number from their results to learn the words
// of the translation.
QString briefDays(qint64 n) { return VLFoundationTr::tr("%1d", "Days in a brief time span (2d)").arg(n); }
QString briefHours(qint64 n) { return VLFoundationTr::tr("%1h", "Hours in a brief time span (1h 30m)").arg(n); }
QString briefMinutes(qint64 n) { return VLFoundationTr::tr("%1m", "Minutes in a brief time span (1h 30m)").arg(n); }
QString verboseDays(qint64 n) { return VLFoundationTr::tr("%n day(s)", "A part of a time span read out (2 days)", int(n)); }
QString verboseHours(qint64 n) { return VLFoundationTr::tr("%n hour(s)", "A part of a time span read out (1 hour, 30 minutes)", int(n)); }
QString verboseMinutes(qint64 n) { return
    VLFoundationTr::tr("%n minute(s)", "A part of a time span read out (1 hour, 30 minutes)", int(n)); }

QHash<QString, SpanUnit> unitWords()
{
    QHash<QString, SpanUnit> units;
    addWords(units, SpanUnit::Second, QStringLiteral("s|sec|secs|second|seconds"));
    addWords(units, SpanUnit::Minute, QStringLiteral("m|min|mins|minute|minutes"));
    addWords(units, SpanUnit::Hour, QStringLiteral("h|hr|hrs|hour|hours"));
    addWords(units, SpanUnit::Day, QStringLiteral("d|day|days"));
    addWords(units, SpanUnit::Week, QStringLiteral("w|wk|wks|week|weeks"));
    addWords(units, SpanUnit::Month, QStringLiteral("mo|mos|month|months"));
    // What the formatter writes in the current translation reads back.
    for (qint64 n : {1, 2, 5}) {
        addWords(units, SpanUnit::Day, unitWordOf(briefDays(n)) + QLatin1Char('|') + unitWordOf(verboseDays(n)));
        addWords(units, SpanUnit::Hour, unitWordOf(briefHours(n)) + QLatin1Char('|') + unitWordOf(verboseHours(n)));
        addWords(units, SpanUnit::Minute, unitWordOf(briefMinutes(n)) + QLatin1Char('|') + unitWordOf(verboseMinutes(n)));
    }
    addWords(units, SpanUnit::Week, VLFoundationTr::tr("w|week|weeks", "Weeks typed into a time span (2w); alternatives separated by |"));
    addWords(units, SpanUnit::Month,
        VLFoundationTr::tr("mo|month|months", "Months typed into a time span (1mo); alternatives separated by |"));
    return units;
}

bool unrecognized(platform::Error* outError, const QString& text)
{
    return platform::setError(outError,
                              platform::Error::make(platform::CocoaErrorDomain, VLTimeSpanFormatterUnrecognizedTimeSpanError,
                                                    VLFoundationTr::tr("“%1” could not be read as a time span.").arg(text)));
}

bool isNumericType(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

} // namespace

QString VLTimeSpanFormatter::stringForTimeSpan(double seconds) const
{
    // The upper bound also keeps llround within the range of qint64.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15)
        return {};
    qint64 minutes = std::llround(std::fabs(seconds) / 60.0);
    // At least one minute, since the next line divides by it. With 8 hours per day, 35100 seconds
    // are 585 minutes: 1 day of 480, then 105 left, written "1d 1h 45m".
    const qint64 minutesPerDay = std::max<qint64>(1, std::llround(hoursPerDay_ * 60.0));
    const qint64 days = minutes / minutesPerDay;
    minutes -= days * minutesPerDay;
    const qint64 hours = minutes / 60;
    minutes %= 60;

    QStringList parts;
    if (days)
        parts << (verbose_ ? verboseDays(days) : briefDays(days));
    if (hours)
        parts << (verbose_ ? verboseHours(hours) : briefHours(hours));
    // A span that rounds to zero still gets its minutes part, so the text is never empty here.
    if (minutes || parts.isEmpty())
        parts << (verbose_ ? verboseMinutes(minutes) : briefMinutes(minutes));

    QString text = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i)
        text = verbose_ ? VLFoundationTr::tr("%1, %2", "Two parts of a time span read out (1 hour, 30 minutes)").arg(text, parts[i])
                        : VLFoundationTr::tr("%1 %2", "Two parts of a brief time span (1h 30m)").arg(text, parts[i]);
    // The sign comes from the rounded value: -20 seconds gives "0m" without a minus, while -30
    // rounds away from zero to "-1m".
    const bool negative = std::llround(seconds / 60.0) < 0;
    return negative ? QLatin1Char('-') + text : text;
}

std::optional<double> VLTimeSpanFormatter::timeSpanFromString(const QString& text, platform::Error* outError) const
{
    // Digits of any script read as ASCII ones; the locale's decimal separator as a point.
    const QLocale locale = this->locale();
    QString s;
    // Non-breaking and other spaces become plain ones too, so the steps below need to test only
    // for one space and ASCII digits.
    for (QChar c : text) {
        if (c.isDigit() && c.digitValue() >= 0)
            s += QChar(u'0' + c.digitValue());
        else if (c.isSpace())
            s += QLatin1Char(' ');
        else
            s += c;
    }
    s = s.trimmed().toCaseFolded();
    if (s.isEmpty() || s.size() > 100) {
        unrecognized(outError, text);
        return std::nullopt;
    }

    // Two fields are hours and minutes, not minutes and seconds: "1:30" gives 5400. Hours may
    // exceed 24, but minutes and seconds must stay below 60.
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,6}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    if (const auto m = clock.match(s); m.hasMatch()) {
        const int mm = m.captured(2).toInt(), ss = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        if (mm >= 60 || ss >= 60) {
            unrecognized(outError, text);
            return std::nullopt;
        }
        return m.captured(1).toDouble() * 3600 + mm * 60 + ss;
    }

    const QString decimalPoint = locale.decimalPoint();
    // Built anew on each call, so a change of translation takes effect at once.
    const QHash<QString, SpanUnit> units = unitWords();
    QSet<QString> joiners{QStringLiteral("and")};
    const QString translatedJoiners =
        VLFoundationTr::tr("and", "Typed between parts of a time span (1 hour and 30 minutes); alternatives separated by |");
    for (const QString& w : translatedJoiners.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        joiners.insert(fold(w.trimmed()));

    // A number waiting for its unit; the unit stays unset until a word follows.
    struct Piece {
        double number = 0;
        std::optional<SpanUnit> unit;
    };
    std::vector<Piece> pieces;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char(',')) {
            ++i;
            continue;
        }
        if (c.isDigit()) {
            QString number;
            while (i < s.size() && s[i].isDigit())
                number += s[i++];
            // A separator counts only with a digit after it. Where the decimal separator is a
            // comma, "1,5h" is 1.5 hours; elsewhere the comma just separates, leaving a 1 without
            // a unit, and the text is refused.
            const bool point = i + 1 < s.size() && s[i + 1].isDigit()
                               && (s[i] == QLatin1Char('.') || s.mid(i, decimalPoint.size()) == decimalPoint);
            if (point) {
                i += s[i] == QLatin1Char('.') ? 1 : decimalPoint.size();
                number += QLatin1Char('.');
                while (i < s.size() && s[i].isDigit())
                    number += s[i++];
            }
            if (number.size() > 12) {
                unrecognized(outError, text);
                return std::nullopt;
            }
            pieces.push_back({number.toDouble(), std::nullopt});
            continue;
        }
        if (c.isLetter()) {
            const qsizetype start = i;
            // Stops at a digit, so "1h30m" needs no spaces. Marks are included because some
            // scripts write combining signs within words.
            while (i < s.size() && (s[i].isLetter() || s[i].isMark() || s[i] == QLatin1Char('.')))
                ++i;
            const QString word = fold(s.mid(start, i - start));
            // Joiners are tested before units, so a word in both sets is skipped as a joiner.
            if (joiners.contains(word))
                continue;
            const auto unit = units.constFind(word);
            // A unit must follow a number that has none yet, which refuses "h 1" and "1 h m".
            if (unit == units.constEnd() || pieces.empty() || pieces.back().unit) {
                unrecognized(outError, text);
                return std::nullopt;
            }
            pieces.back().unit = *unit;
            continue;
        }
        unrecognized(outError, text);
        return std::nullopt;
    }

    if (pieces.empty()) {
        unrecognized(outError, text);
        return std::nullopt;
    }
    if (pieces.size() == 1 && !pieces[0].unit)
        return pieces[0].number * 60; // a bare number is minutes
    double seconds = 0;
    for (const Piece& p : pieces) {
        // Beside other pieces a bare number is ambiguous, so "1h 30" is refused.
        if (!p.unit) {
            unrecognized(outError, text);
            return std::nullopt;
        }
        // Order and repeats do not matter, as all pieces add up. With 40 hours per week and 8 per
        // day, "1w 2d" is 56 hours, or 201600 seconds.
        switch (*p.unit) {
        case SpanUnit::Second: seconds += p.number; break;
        case SpanUnit::Minute: seconds += p.number * 60; break;
        case SpanUnit::Hour: seconds += p.number * 3600; break;
        case SpanUnit::Day: seconds += p.number * hoursPerDay_ * 3600; break;
        case SpanUnit::Week: seconds += p.number * hoursPerWeek_ * 3600; break;
        case SpanUnit::Month: seconds += p.number * hoursPerMonth_ * 3600; break;
        }
    }
    return seconds;
}

QString VLTimeSpanFormatter::stringForObjectValue(const QVariant& value) const
{
    if (!isNumericType(value))
        return {};
    return stringForTimeSpan(value.toDouble());
}

// Blank text is valid and yields an invalid QVariant, meaning no value. On failure outValue is
// left untouched and only the description is set; either pointer may be null.
bool VLTimeSpanFormatter::getObjectValue(QVariant* outValue, const QString& string, QString* outErrorDescription) const
{
    if (string.trimmed().isEmpty()) {
        if (outValue)
            *outValue = QVariant();
        return true;
    }
    platform::Error error;
    const std::optional<double> seconds = timeSpanFromString(string, &error);
    if (!seconds) {
        if (outErrorDescription)
            *outErrorDescription = error.localizedDescription();
        return false;
    }
    if (outValue)
        *outValue = *seconds;
    return true;
}
