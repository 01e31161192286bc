#pragma once
// The database's date formatters: how the values of one date key show in a
// row and read back from what is typed there. The store's caches make them
// (VLMDataStoreCaches::dateFormatterWithConfiguration) and keep one per
// configuration.
//
// A formatter writes in the current locale and the local time zone, relative
// to the clock of the database's editing context (the model's now), and
// leaves out the key's default time: 17:00 for due dates, the start of the
// day for defer dates, 09:00 for planned dates (the database's settings), and
// midnight for any other key. Typed text without a time takes that default
// time too, so "tomorrow" in a due field is tomorrow at the default due time.

#include "TesselFoundation/VLRelativeDateFormatter.h"

#include <QHashFunctions>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>

class VLMSettingWrapper;

struct VLMDateFormatterConfiguration {
    // The date key whose values are shown (VLMTaskDateDue, VLMTaskEffectiveDateDue, ...).
    QString propertyName;
    // "Today", "Tomorrow", "Yesterday" and weekday names for the coming week.
    bool usesRelativeDayNames = false;
    // Styled against now as the reference date: the year is left out of
    // dates in now's year. Off, every date shows its year.
    bool usesCurrentDateAsReferenceDate = false;

    void setPropertyName(const QString& key) { propertyName = key; }
    void setUsesRelativeDayNames(bool on) { usesRelativeDayNames = on; }
    void setUsesCurrentDateAsAutomaticStylingReferenceDate(bool on) { usesCurrentDateAsReferenceDate = on; }

    friend bool operator==(const VLMDateFormatterConfiguration&, const VLMDateFormatterConfiguration&) = default;
};

inline size_t qHash(const VLMDateFormatterConfiguration& c, size_t seed = 0)
{
    return qHashMulti(seed, c.propertyName, c.usesRelativeDayNames, c.usesCurrentDateAsReferenceDate);
}

// The database setting holding the default time of a date key (none for a key without one).
QString VLMDefaultTimeSettingForDateKey(const QString& key);
// The default time of a date key in the database (midnight for a key without a setting).
QTime VLMDefaultTimeForDateKey(const QString& key, const VLMSettingWrapper* settings);

class VLMDateFormatter {
public:
    VLMDateFormatter(const VLMDateFormatterConfiguration& configuration, const QTime& defaultTime,
                     std::function<QDateTime()> clock, const QLocale& locale = QLocale());

    const VLMDateFormatterConfiguration& configuration() const { return configuration_; }
    QTime defaultTime() const { return formatter_.defaultTime(); }
    QLocale locale() const { return formatter_.locale(); }

    QString stringForDate(const QDateTime& date) const { return formatter_.stringForDate(date); }
    // A date value to text; a null string for no value or anything else.
    QString stringForObjectValue(const QVariant& value) const { return formatter_.stringForObjectValue(value); }
    QString editingStringForObjectValue(const QVariant& value) const { return formatter_.editingStringForObjectValue(value); }
    // Typed text to a date (empty text: no date); false with a description for text that names none.
    bool getObjectValue(QVariant* outValue, const QString& string, QString* outErrorDescription = nullptr) const
    {
        return formatter_.getObjectValue(outValue, string, outErrorDescription);
    }

    const VLRelativeDateFormatter& relativeDateFormatter() const { return formatter_; }

private:
    VLMDateFormatterConfiguration configuration_;
    VLRelativeDateFormatter formatter_;
};
