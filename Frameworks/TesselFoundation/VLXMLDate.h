#pragma once
// Dates as the XML files and URLs write them: ISO 8601 with milliseconds.
//   "2026-12-21T13:45:00.000Z"  an instant, in UTC
//   "2026-12-21T13:45:00.000"   a floating date: a wall-clock time in whatever
//                               time zone the reader is in (the local one)

#include <QDateTime>
#include <QString>
#include <optional>

// The UTC form of an instant; empty for an invalid date or a year outside 1–9999.
QString VLXMLDateString(const QDateTime& date);

// The floating form: the date's wall-clock time in the local time zone, no zone
// written. Empty for an invalid date or a year outside 1–9999.
QString VLXMLFloatingDateString(const QDateTime& date);

// Reads either form; the milliseconds part may be missing or shorter (".5" is
// 500 ms). The UTC form gives a UTC date; the floating form gives a local-time
// date (Qt::LocalTime) with that wall-clock time. A wall-clock time that does not
// exist locally (skipped by a daylight-saving change) moves forward by the
// length of the gap. Anything else, including other zone offsets, gives nullopt.
std::optional<QDateTime> VLXMLDateFromString(const QString& string);
