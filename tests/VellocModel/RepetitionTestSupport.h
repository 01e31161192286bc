#pragma once
// Repetition is reckoned on the local wall clock and summaries use the
// locale's names: tests pin both for their duration.

#include "LocalTimeZone.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <ctime>

namespace modeltest {

using LocalTimeZone = testsupport::LocalTimeZone;

// US English as the default locale while it lives.
class EnglishLocale {
public:
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

// A local wall-clock time ("2026-03-29T09:00") as the model stores it (UTC).
inline QDateTime local(const char* wall)
{
    return QDateTime::fromString(QString::fromLatin1(wall), Qt::ISODate).toUTC();
}

// Whether the zone data for Europe/Berlin is there (summer time: UTC+2 in June).
inline bool berlinIsLocal()
{
    return local("2026-06-15T12:00").toMSecsSinceEpoch() == QDateTime(QDate(2026, 6, 15), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
}

inline QString wallOf(const QDateTime& date)
{
    return date.isValid() ? date.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm")) : QStringLiteral("(none)");
}

} // namespace modeltest
