#include "TesselFoundation/VLRelativeDateFormatter.h"

#include "TesselFoundation/VLFoundationTr.h"

#include <QHash>
#include <QPair>

#include <cstdlib>
#include <limits>

#include <vector>

namespace {

// One piece of a Qt date format: a field ("dddd", "MMM", "yyyy") or literal text as written (quotes kept).
struct FormatPiece {
    QChar field; // null for literal text
    int count = 0;
    QString text;
};

bool isDateField(QChar c)
{
    return c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y');
}

std::vector<FormatPiece> splitFormat(const QString& format)
{
    std::vector<FormatPiece> pieces;
    auto literal = [&pieces](const QString& text) {
        if (pieces.empty() || !pieces.back().field.isNull())
            pieces.push_back({});
        pieces.back().text += text;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? format.size() : end + 1;
            literal(format.mid(i, stop - i));
            i = stop;
        } else if (isDateField(c)) {
            qsizetype j = i;
            while (j < format.size() && format[j] == c)
                ++j;
            pieces.push_back({c, int(j - i), format.mid(i, j - i)});
            i = j;
        } else {
            literal(QString(c));
            ++i;
        }
    }
    return pieces;
}

// The locale's short time, to the minute: the C locale's short form carries
// seconds, which no one plans by.
QString shortTime(const QLocale& locale, const QTime& time)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss"));
    format.remove(QStringLiteral(".ss"));
    return locale.toString(time, format);
}

QString dayAndTime(const QString& day, const QString& time)
{
    return VLFoundationTr::tr("%1, %2", "A day (Today, Mon, Jun 22) and its time (5:00 PM) in a date field").arg(day, time);
}

QDateTime inZone(const QDateTime& date, const std::optional<QTimeZone>& zone)
{
    return zone ? date.toTimeZone(*zone) : date.toLocalTime();
}

} // namespace

VLRelativeDateFormatter::VLRelativeDateFormatter() = default;

QDateTime VLRelativeDateFormatter::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

QString VLRelativeDateFormatter::mediumDateFormat(const QLocale& locale, bool withYear)
{
    std::vector<FormatPiece> pieces = splitFormat(locale.dateFormat(QLocale::LongFormat));
    for (FormatPiece& p : pieces) {
        if ((p.field == QLatin1Char('d') || p.field == QLatin1Char('M')) && p.count == 4) {
            p.count = 3;
            p.text.chop(1);
        }
    }
    if (!withYear) {
        // The year goes with the text between it and the field before it
        // (", yyyy"), or after it when it comes first ("yyyy年").
        for (size_t y = 0; y < pieces.size(); ++y) {
            if (pieces[y].field != QLatin1Char('y'))
                continue;
            size_t from = y, to = y + 1;
            if (y > 0 && pieces[y - 1].field.isNull())
                from = y - 1;
            else if (y == 0 && y + 1 < pieces.size() && pieces[y + 1].field.isNull())
                to = y + 2;
            pieces.erase(pieces.begin() + qsizetype(from), pieces.begin() + qsizetype(to));
            break;
        }
    }
    QString format;
    for (const FormatPiece& p : pieces)
        format += p.text;
    return format.trimmed();
}

QString VLRelativeDateFormatter::humanReadableString(const QDateTime& date, DateStyle dateStyle, bool withTime,
                                                     const QLocale& locale)
{
    if (!date.isValid())
        return {};
    const QDateTime local = date.toLocalTime();
    QString day;
    switch (dateStyle) {
    case DateStyle::Short: day = locale.toString(local.date(), QLocale::ShortFormat); break;
    case DateStyle::Medium: day = locale.toString(local.date(), mediumDateFormat(locale, true)); break;
    case DateStyle::Long: day = locale.toString(local.date(), QLocale::LongFormat); break;
    }
    return withTime ? dayAndTime(day, shortTime(locale, local.time())) : day;
}

QString VLRelativeDateFormatter::humanReadableDateAndTimeString(const QDateTime& date, const QLocale& locale)
{
    return humanReadableString(date, DateStyle::Medium, true, locale);
}

QString VLRelativeDateFormatter::humanReadableTimeString(const QDateTime& date, const QLocale& locale)
{
    return date.isValid() ? shortTime(locale, date.toLocalTime().time()) : QString();
}

namespace {

// The texts one configuration wrote today. Rows show the same few dates over
// and over as they scroll, and each text costs conversions to the zone and
// the locale's formatting; the texts hold until the day, the offset of now
// (a new zone, a change of summer time) or anything else they depend on
// changes. Converting now to the zone costs as much as a text, so the day is
// known by its bounds in the clock's own time and now's offset is looked at
// again at most a second later.
struct DayTexts {
    QLocale locale;
    QByteArray zone; // empty: the local time zone
    int style = 0;
    QTime defaultTime;
    QDate today;
    int nowOffset = 0;
    qint64 dayStart = 0;   // today's bounds as instants, [start, end)
    qint64 dayEnd = 0;
    qint64 verifiedAt = 0; // the instant of now when today and its offset were last worked out
    // By the date as given: the wall-clock time for a date in local time
    // (reading its instant asks the zone again), the instant otherwise.
    QHash<QPair<qint64, int>, QString> texts;
};

constexpr qsizetype MaximumTextsPerDay = 1024;
constexpr size_t MaximumConfigurations = 16;
constexpr qint64 OffsetRecheckMSecs = 1000;
constexpr qint64 MSecsPerDay = 86400000;

// Per thread: formatters are plain values, usable on any thread.
std::vector<DayTexts>& dayTexts()
{
    thread_local std::vector<DayTexts> kept;
    return kept;
}

QPair<qint64, int> textKey(const QDateTime& date)
{
    if (date.timeSpec() == Qt::LocalTime)
        return {date.date().toJulianDay() * MSecsPerDay + date.time().msecsSinceStartOfDay(), 1};
    return {date.toMSecsSinceEpoch(), 0};
}

} // namespace

QString VLRelativeDateFormatter::stringForDate(const QDateTime& date) const
{
    if (!date.isValid())
        return {};
    const QLocale locale = this->locale();
    const QByteArray zone = zone_ ? zone_->id() : QByteArray();
    const int style = int(dateStyle_) | int(timeStyle_) << 2 | int(usesRelativeDayNames_) << 4 | int(omitsCurrentYear_) << 5;
    std::vector<DayTexts>& kept = dayTexts();
    DayTexts* texts = nullptr;
    for (DayTexts& candidate : kept)
        if (candidate.style == style && candidate.defaultTime == defaultTime_ && candidate.zone == zone && candidate.locale == locale) {
            texts = &candidate;
            break;
        }
    if (!texts) {
        if (kept.size() >= MaximumConfigurations)
            kept.clear();
        kept.push_back(DayTexts{locale, zone, style, defaultTime_, {}, 0, 0, 0, 0, {}});
        texts = &kept.back();
    }
    const QDateTime current = now();
    // A clock in UTC (the model's) tells its instant without the zone.
    const qint64 instant = current.timeSpec() == Qt::UTC ? current.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const bool sameDay = instant != std::numeric_limits<qint64>::min() && texts->today.isValid() && instant >= texts->dayStart
                         && instant < texts->dayEnd && std::abs(instant - texts->verifiedAt) < OffsetRecheckMSecs;
    if (!sameDay) {
        const QDateTime nowInZone = inZone(current, zone_);
        const QDate today = nowInZone.date();
        const int nowOffset = nowInZone.offsetFromUtc();
        if (texts->today != today || texts->nowOffset != nowOffset)
            texts->texts.clear();
        texts->today = today;
        texts->nowOffset = nowOffset;
        const qint64 at = nowInZone.toMSecsSinceEpoch();
        texts->dayStart = at - nowInZone.time().msecsSinceStartOfDay();
        texts->dayEnd = texts->dayStart + MSecsPerDay;
        texts->verifiedAt = at;
    }
    if (texts->texts.size() >= MaximumTextsPerDay)
        texts->texts.clear();
    const QPair<qint64, int> key = textKey(date);
    if (const auto found = texts->texts.constFind(key); found != texts->texts.constEnd())
        return *found;
    const QString text = stringForDate(date, texts->today, locale);
    texts->texts.insert(key, text);
    return text;
}

QString VLRelativeDateFormatter::stringForDate(const QDateTime& date, const QDate& today, const QLocale& locale) const
{
    const QDateTime local = inZone(date, zone_);
    const qint64 days = today.daysTo(local.date());

    QString day;
    if (usesRelativeDayNames_ && days == 0)
        day = VLFoundationTr::tr("Today", "A day shown in a date field");
    else if (usesRelativeDayNames_ && days == 1)
        day = VLFoundationTr::tr("Tomorrow", "A day shown in a date field");
    else if (usesRelativeDayNames_ && days == -1)
        day = VLFoundationTr::tr("Yesterday", "A day shown in a date field");
    else if (usesRelativeDayNames_ && days >= 2 && days <= 6)
        day = locale.standaloneDayName(local.date().dayOfWeek(), QLocale::LongFormat);
    else {
        switch (dateStyle_) {
        case DateStyle::Short: day = locale.toString(local.date(), QLocale::ShortFormat); break;
        case DateStyle::Medium: {
            const bool withYear = !omitsCurrentYear_ || local.date().year() != today.year();
            day = locale.toString(local.date(), mediumDateFormat(locale, withYear));
            break;
        }
        case DateStyle::Long: day = locale.toString(local.date(), QLocale::LongFormat); break;
        }
    }

    const QTime time = local.time();
    const bool showsTime = timeStyle_ == TimeStyle::Always
                           || (timeStyle_ == TimeStyle::Automatic
                               && QTime(time.hour(), time.minute(), time.second()) != defaultTime_);
    return showsTime ? dayAndTime(day, shortTime(locale, time)) : day;
}

VLRelativeDateParser VLRelativeDateFormatter::parser() const
{
    VLRelativeDateParser parser;
    if (locale_)
        parser.setLocale(*locale_);
    if (zone_)
        parser.setTimeZone(*zone_);
    if (firstDayOfWeek_)
        parser.setFirstDayOfWeek(*firstDayOfWeek_);
    return parser;
}

std::optional<QDateTime> VLRelativeDateFormatter::dateFromString(const QString& text, platform::Error* outError) const
{
    return parser().dateFromString(text, now(), defaultTime_, outError);
}

QString VLRelativeDateFormatter::stringForObjectValue(const QVariant& value) const
{
    if (value.metaType().id() != QMetaType::QDateTime)
        return {};
    return stringForDate(value.toDateTime());
}

bool VLRelativeDateFormatter::getObjectValue(QVariant* outValue, const QString& string, QString* outErrorDescription) const
{
    if (string.trimmed().isEmpty()) {
        if (outValue)
            *outValue = QVariant();
        return true;
    }
    platform::Error error;
    const std::optional<QDateTime> date = dateFromString(string, &error);
    if (!date) {
        if (outErrorDescription)
            *outErrorDescription = error.localizedDescription();
        return false;
    }
    if (outValue)
        *outValue = *date;
    return true;
}
