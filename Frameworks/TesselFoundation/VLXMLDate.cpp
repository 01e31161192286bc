#include "TesselFoundation/VLXMLDate.h"

#include <QRegularExpression>

namespace {

QString format(const QDate& d, const QTime& t, bool utc)
{
    if (!d.isValid() || !t.isValid() || d.year() < 1 || d.year() > 9999)
        return {};
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d%s", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second(), t.msec(), utc ? "Z" : "");
}

} // namespace

QString VLXMLDateString(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    const QDateTime utc = date.toUTC();
    return format(utc.date(), utc.time(), true);
}

QString VLXMLFloatingDateString(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    const QDateTime local = date.toLocalTime();
    return format(local.date(), local.time(), false);
}

std::optional<QDateTime> VLXMLDateFromString(const QString& string)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,3}))?(Z?)$"));
    const QRegularExpressionMatch m = pattern.match(string);
    if (!m.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return m.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // QTime accepts only real times of day: no hour 24, no leap second.
    const QString fraction = m.captured(7);
    const int msec = fraction.isEmpty() ? 0 : fraction.leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(number(4), number(5), number(6), msec);
    // QDate(y, m, d) is invalid for days a month does not have; year 0000 does not exist.
    if (!date.isValid() || !time.isValid() || date.year() < 1)
        return std::nullopt;
    if (!m.capturedView(8).isEmpty())
        return QDateTime(date, time, Qt::UTC);
    QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    // The wall-clock time falls in a daylight-saving gap here, though it was a real
    // time where it was written: read it with the offset in force before the gap,
    // which moves it forward by the gap's length, rather than losing the date.
    const QDateTime naive(date, time, Qt::UTC);
    const int offsetBefore = naive.addDays(-1).toLocalTime().offsetFromUtc();
    local = naive.addSecs(-offsetBefore).toLocalTime();
    if (!local.isValid())
        return std::nullopt;
    return local;
}
