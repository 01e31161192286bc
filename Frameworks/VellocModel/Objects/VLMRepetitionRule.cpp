// Repetition rules: the rule string checked part by part, expanded by
// libical, the step an action takes when an occurrence is done, the summary
// people read, and the conversions to and from the older repetitions.
#include "VellocModel/Objects/VLMRepetitionRule.h"

#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>

extern "C" {
#include <libical/ical.h>
}

namespace {

// The order is relied on: parseRule casts an index into its FREQ list to this type, and the
// conversion to a simple repetition adds the value to VLMRepetitionUnitMinute. A new frequency in
// the middle would shift both, and frequencyNames as well.
enum class Frequency { Minutely, Hourly, Daily, Weekly, Monthly, Yearly };

// One item of BYDAY: "-1FR" is ordinal -1 with weekday 5, a plain "MO" is ordinal 0 with weekday
// 1.
struct WeekdayNum {
    int ordinal = 0; // 0: every such day of the period
    int weekday = 1; // Qt's numbering: 1 Monday … 7 Sunday
};

// The index plus one is the weekday number, for BYDAY and for WKST alike, so Monday has to stay
// first.
const std::array<const char*, 7> weekdayCodes = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// Each list part holds at most this many values: enough for every day of a
// month twice over (positive and negative), little enough to check quickly.
constexpr int maximumListLength = 100;
constexpr int maximumInterval = 9999;
constexpr int maximumCount = 100000;
// Steps of the expansion one question may take: a rule whose next date is
// further away than this gives none.
constexpr int maximumExpansionSteps = 200000;
// Occurrences a late action may skip while catching up; one further behind
// is counted from its completion instead.
constexpr int maximumCatchUp = 100000;

// The rule text travels in the error's user info. A caller whose text has not passed the length
// check cuts it to VLMRepetitionRuleMaximumLength first.
platform::Error ruleError(int code, const QString& description, const QString& rule)
{
    return platform::Error(VLMErrorDomain, code,
                           {{platform::LocalizedDescriptionKey, description}, {QStringLiteral("VLMRepetitionRuleString"), rule}});
}

// A whole number of ASCII digits with an optional sign; nothing else.
std::optional<int> strictInteger(QStringView text, bool allowSign)
{
    qsizetype i = 0;
    bool negative = false;
    if (allowSign && !text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    // Seven digits keep the value below ten million, so the int cannot overflow in the loop.
    // Leading zeros count as digits: "00000001" is refused. Empty text and a lone sign stop here
    // too.
    if (i >= text.size() || text.size() - i > 7)
        return std::nullopt;
    int value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

// `month` must be 1 to 12. February counts 29 days, so a rule for February 29 is held possible
// although most years have no such day.
int maximumDaysInMonth(int month)
{
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1];
}

// The wall clock a frequency is reckoned on: elapsed time (UTC) for minutes
// and hours, so "every 90 minutes" is 90 minutes also across a clock change;
// the local calendar for days and longer, so 09:00 stays 09:00.
QDateTime wallClock(const QDateTime& date, bool elapsed)
{
    // The result is only labelled UTC: it carries the clock's reading, so that adding days or
    // comparing readings meets no clock change. With a local offset of +2 h, 07:00 UTC becomes a
    // reading of 09:00. It has to go back through fromWallClock with the same flag before it is a
    // real moment again.
    const QDateTime d = elapsed ? date.toUTC() : date.toLocalTime();
    return QDateTime(d.date(), d.time(), Qt::UTC);
}

QDateTime fromWallClock(const QDateTime& wall, bool elapsed)
{
    if (elapsed)
        return QDateTime(wall.date(), wall.time(), Qt::UTC);
    const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    if (local.isValid())
        return local.toUTC();
    // A time the clock skipped (spring forward) is read with the offset in
    // force before the gap, as iCalendar does: 02:30 becomes 03:30.
    for (int days : {-1, 1}) {
        // The same time one day earlier supplies the offset before the gap. With +1 h there, 02:30
        // less one hour is 01:30 UTC, which a clock that has moved to +2 h shows as 03:30. The day
        // after is asked only when the day before gives no valid time either.
        const QDateTime near(wall.date().addDays(days), wall.time(), Qt::LocalTime);
        if (near.isValid())
            return QDateTime(wall.date(), wall.time(), Qt::UTC).addSecs(-near.offsetFromUtc());
    }
    return QDateTime(wall.date(), wall.time(), Qt::UTC);
}

// parseRule and expand both call this before they touch libical. The setting holds for the whole
// process, so once is enough, and call_once lets several threads arrive together.
void ensureLibicalQuiet()
{
    static std::once_flag once;
    // An error in libical sets its error number; it must never abort.
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

icaltimetype icalTimeFromWall(const QDateTime& wall)
{
    // libical counts whole seconds, so the milliseconds are lost here; expand takes them off the
    // start beforehand and puts them back on each occurrence.
    icaltimetype t = icaltime_null_time();
    t.year = wall.date().year();
    t.month = wall.date().month();
    t.day = wall.date().day();
    t.hour = wall.time().hour();
    t.minute = wall.time().minute();
    t.second = wall.time().second();
    t.is_date = 0;
    t.zone = nullptr; // floating: the wall clock itself
    return t;
}

// Owns one libical iterator and frees it. Copying is off because two owners would free the same
// iterator twice. Call next() only after isValid() has answered true, since it hands the pointer
// on unchecked.
class Iterator {
public:
    Iterator(const icalrecurrencetype& rule, const icaltimetype& start) : it_(icalrecur_iterator_new(rule, start)) {}
    ~Iterator()
    {
        if (it_)
            icalrecur_iterator_free(it_);
    }
    Iterator(const Iterator&) = delete;
    Iterator& operator=(const Iterator&) = delete;
    bool isValid() const { return it_ != nullptr; }
    // The next wall-clock occurrence; invalid at the end.
    QDateTime next()
    {
        const icaltimetype t = icalrecur_iterator_next(it_);
        if (icaltime_is_null_time(t))
            return {};
        const QDate date(t.year, t.month, t.day);
        const QTime time(t.hour, t.minute, t.second);
        // A date or time Qt cannot represent ends the expansion in the same way as libical's own
        // end, so callers have one condition to test.
        if (!date.isValid() || !time.isValid())
            return {};
        return QDateTime(date, time, Qt::UTC);
    }

private:
    icalrecur_iterator* it_;
};

QString weekdayName(int weekday)
{
    return QLocale().dayName(weekday, QLocale::LongFormat);
}

QString monthName(int month)
{
    return QLocale().monthName(month, QLocale::LongFormat);
}

} // namespace

// ---- the parts of a rule ----

struct VLMRepetitionRule::Parts {
    // names and values run in parallel, one entry per part in the order given, upper-cased. text()
    // is built from these two lists alone, so code that changes a parsed member such as count must
    // change its string as well, or the rule written out keeps the old value.
    QStringList names;
    QStringList values;
    Frequency frequency = Frequency::Weekly;
    int interval = 1;
    // Counts the current occurrence too: with COUNT=1 nothing follows the date the action has now.
    std::optional<int> count;
    enum class UntilKind { None, Date, Floating, Utc } untilKind = UntilKind::None;
    QDateTime untilWall; // the date (and time) as written
    std::vector<WeekdayNum> byDay;
    std::vector<int> byMonthDay;
    std::vector<int> byMonth;
    std::vector<int> bySetPos;
    // Remembers that WKST was written at all. WKST=MO leaves weekStart at its default, yet such a
    // rule still says more than a simple repetition can hold.
    bool hasWeekStart = false;
    int weekStart = 1;
    // The rule in the form libical expands, which is not always the rule as written: COUNT and
    // UNTIL are left out, and so are the parts that weekInterval and monthDayFilter take over.
    // Expanding it without the checks in expand gives too many dates.
    icalrecurrencetype ical;
    // libical miscounts weekly intervals (weeks that start on another day
    // than Monday, a first week whose days come after the start): the weeks
    // are expanded one by one and every n-th is kept here, counted from the
    // start's week.
    int weekInterval = 0;
    // libical finds no negative days of the month in daily rules: those
    // days are filtered here.
    std::vector<int> monthDayFilter;

    bool elapsed() const { return frequency == Frequency::Minutely || frequency == Frequency::Hourly; }
    // COUNT, UNTIL and WKST do not count as by-parts, since they end a rule or shift its weeks but
    // name no days. Code that needs a plain "every n units" rule has to test those separately, as
    // VLMRepetitionFromRepetitionRuleString does.
    bool hasByParts() const { return !byDay.empty() || !byMonthDay.empty() || !byMonth.empty() || !bySetPos.empty(); }

    QString text() const
    {
        QStringList parts;
        for (qsizetype i = 0; i < names.size(); ++i)
            parts << names[i] + QLatin1Char('=') + values[i];
        return parts.join(QLatin1Char(';'));
    }

    QDateTime until() const
    {
        // Turns the end as written into a real moment. A bare date lasts to the final millisecond
        // of that local day, so with UNTIL=20261231 an occurrence at 17:00 on December 31 still
        // comes. A floating time is read on the local clock, and one with Z is taken as it stands.
        switch (untilKind) {
        case UntilKind::None: return {};
        case UntilKind::Date: return fromWallClock(QDateTime(untilWall.date(), QTime(23, 59, 59, 999), Qt::UTC), false);
        case UntilKind::Floating: return fromWallClock(untilWall, false);
        case UntilKind::Utc: return untilWall;
        }
        return {};
    }
};

namespace {

using Parts = VLMRepetitionRule::Parts;

// Reads and checks a rule string; fills *problem with a sentence for a person otherwise.
std::unique_ptr<Parts> parseRule(const QString& given, QString* problem)
{
    // Stores the sentence and answers a null pointer constant, so `return fail(…)` leaves
    // parseRule with an empty pointer. badValue below goes through it too.
    auto fail = [&](const QString& text) {
        *problem = text;
        return nullptr;
    };
    // Measured on the text as given, before blanks are dropped, so the work below is bounded
    // whatever the string holds.
    if (given.size() > VLMRepetitionRuleMaximumLength)
        return fail(VLMTr::tr("The repetition rule is longer than %1 characters.").arg(VLMRepetitionRuleMaximumLength));
    QString rule;
    rule.reserve(given.size());
    for (QChar c : given) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            continue;
        // Only printable ASCII gets through, which is why the later conversion to Latin-1 for
        // libical loses nothing. Blanks were skipped just above and case is evened out below:
        // "freq=daily; interval=2" is read as "FREQ=DAILY;INTERVAL=2".
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return fail(VLMTr::tr("The repetition rule holds characters no recurrence rule has."));
        rule.append(c.toUpper());
    }
    // The prefix is dropped for good: ruleString() answers the rule without it.
    if (rule.startsWith(QLatin1String("RRULE:")))
        rule.remove(0, 6);
    if (rule.isEmpty())
        return fail(VLMTr::tr("The repetition rule is empty."));

    auto parts = std::make_unique<Parts>();
    static const QStringList known{QStringLiteral("FREQ"),      QStringLiteral("INTERVAL"),   QStringLiteral("COUNT"),
                                   QStringLiteral("UNTIL"),     QStringLiteral("BYDAY"),      QStringLiteral("BYMONTHDAY"),
                                   QStringLiteral("BYMONTH"),   QStringLiteral("BYSETPOS"),   QStringLiteral("WKST")};
    // Kept apart from unknown names so that the person learns the difference: BYHOUR is a real
    // part that is not supported, while a misspelt name is no part at all.
    static const QStringList unsupported{QStringLiteral("BYSECOND"), QStringLiteral("BYMINUTE"), QStringLiteral("BYHOUR"),
                                         QStringLiteral("BYYEARDAY"), QStringLiteral("BYWEEKNO"), QStringLiteral("RSCALE"),
                                         QStringLiteral("SKIP")};
    bool hasFrequency = false;
    // Empty parts are passed over, so a trailing or doubled semicolon does no harm.
    for (const QString& part : rule.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? part : part.left(equals);
        const QString value = equals < 0 ? QString() : part.mid(equals + 1);
        if (unsupported.contains(name))
            return fail(VLMTr::tr("The repetition rule part “%1” is not supported.").arg(name));
        if (!known.contains(name) || equals < 0 || value.isEmpty())
            return fail(VLMTr::tr("“%1” is not a part of a recurrence rule.").arg(part));
        // A second part of the same name is refused because the members hold one value each, and
        // nextOccurrence finds COUNT's string by its name, where only the first would be updated.
        if (parts->names.contains(name))
            return fail(VLMTr::tr("The repetition rule gives “%1” more than once.").arg(name));
        parts->names << name;
        parts->values << value;
        auto badValue = [&] {
            return fail(VLMTr::tr("The value “%1” of “%2” in the repetition rule cannot be read.").arg(value, name));
        };
        // Empty items stay in the list on purpose of the checks below: "MO,,TU" gives an empty
        // item that no branch accepts. Parts with a single value are compared whole, so a comma in
        // them fails as a bad value.
        const QStringList list = value.split(QLatin1Char(','));
        if (list.size() > maximumListLength)
            return fail(VLMTr::tr("The repetition rule lists more than %1 values for “%2”.").arg(maximumListLength).arg(name));
        if (name == QLatin1String("FREQ")) {
            static const QStringList frequencies{QStringLiteral("MINUTELY"), QStringLiteral("HOURLY"), QStringLiteral("DAILY"),
                                                 QStringLiteral("WEEKLY"),   QStringLiteral("MONTHLY"), QStringLiteral("YEARLY")};
            const qsizetype f = frequencies.indexOf(value);
            if (f < 0)
                return fail(VLMTr::tr("The frequency “%1” is not one Velloc repeats by.").arg(value));
            parts->frequency = Frequency(f);
            hasFrequency = true;
        } else if (name == QLatin1String("INTERVAL")) {
            const auto n = strictInteger(value, false);
            if (!n || *n < 1 || *n > maximumInterval)
                return badValue();
            parts->interval = *n;
        } else if (name == QLatin1String("COUNT")) {
            const auto n = strictInteger(value, false);
            if (!n || *n < 1 || *n > maximumCount)
                return badValue();
            parts->count = *n;
        } else if (name == QLatin1String("UNTIL")) {
            // 20261231, 20261231T170000 (floating) or 20261231T160000Z.
            const bool utc = value.endsWith(QLatin1Char('Z'));
            const QString plain = utc ? value.chopped(1) : value;
            QDateTime wall;
            // A date without a time takes no Z: "20261231Z" matches neither this form nor the next
            // and is refused.
            if (plain.size() == 8 && !utc) {
                const QDate d = QDate::fromString(plain, QStringLiteral("yyyyMMdd"));
                if (!d.isValid())
                    return badValue();
                wall = QDateTime(d, QTime(0, 0), Qt::UTC);
                parts->untilKind = Parts::UntilKind::Date;
            } else if (plain.size() == 15 && plain[8] == u'T') {
                const QDate d = QDate::fromString(plain.left(8), QStringLiteral("yyyyMMdd"));
                const QTime t = QTime::fromString(plain.mid(9), QStringLiteral("HHmmss"));
                if (!d.isValid() || !t.isValid())
                    return badValue();
                // Labelled UTC for both kinds, as wall readings are here. untilKind tells until()
                // whether the reading is a UTC moment or has to go through the local clock first.
                wall = QDateTime(d, t, Qt::UTC);
                parts->untilKind = utc ? Parts::UntilKind::Utc : Parts::UntilKind::Floating;
            } else {
                return badValue();
            }
            if (wall.date().year() < 1 || wall.date().year() > 9999)
                return badValue();
            parts->untilWall = wall;
        } else if (name == QLatin1String("BYDAY")) {
            for (const QString& item : list) {
                if (item.size() < 2)
                    return badValue();
                // The last two letters are the day and whatever stands before them is the number.
                // For "-1FR", FR is found at index 4, which makes weekday 5, and "-1" becomes the
                // ordinal.
                const auto code = std::find(weekdayCodes.begin(), weekdayCodes.end(), item.right(2));
                if (code == weekdayCodes.end())
                    return badValue();
                WeekdayNum day;
                day.weekday = int(code - weekdayCodes.begin()) + 1;
                if (item.size() > 2) {
                    const auto n = strictInteger(QStringView(item).chopped(2), true);
                    // A written zero is refused, since ordinal 0 already stands for a day without
                    // a number and "0MO" would otherwise pass as every Monday.
                    if (!n || *n == 0 || std::abs(*n) > 53)
                        return badValue();
                    day.ordinal = *n;
                }
                parts->byDay.push_back(day);
            }
        } else if (name == QLatin1String("BYMONTHDAY")) {
            for (const QString& item : list) {
                const auto n = strictInteger(item, true);
                if (!n || *n == 0 || std::abs(*n) > 31)
                    return badValue();
                parts->byMonthDay.push_back(*n);
            }
        } else if (name == QLatin1String("BYMONTH")) {
            for (const QString& item : list) {
                // No sign is allowed here, unlike in the lists of days and positions: "+3" is
                // refused.
                const auto n = strictInteger(item, false);
                if (!n || *n < 1 || *n > 12)
                    return badValue();
                parts->byMonth.push_back(*n);
            }
        } else if (name == QLatin1String("BYSETPOS")) {
            for (const QString& item : list) {
                const auto n = strictInteger(item, true);
                if (!n || *n == 0 || std::abs(*n) > 366)
                    return badValue();
                parts->bySetPos.push_back(*n);
            }
        } else if (name == QLatin1String("WKST")) {
            const auto code = std::find(weekdayCodes.begin(), weekdayCodes.end(), value);
            if (code == weekdayCodes.end())
                return badValue();
            parts->hasWeekStart = true;
            parts->weekStart = int(code - weekdayCodes.begin()) + 1;
        }
    }
    // Needs its own flag, because frequency starts out as Weekly and a rule without FREQ would
    // otherwise pass as a weekly one.
    if (!hasFrequency)
        return fail(VLMTr::tr("The repetition rule needs a frequency (FREQ)."));
    if (parts->count && parts->untilKind != Parts::UntilKind::None)
        return fail(VLMTr::tr("A repetition rule may end after a number of occurrences or on a date, not both."));

    // What RFC 5545 leaves undefined, and what would make the expansion
    // search for dates that never come, is refused here.
    const Frequency f = parts->frequency;
    // Refusing these combinations also keeps each step of a minute or hour rule the same length,
    // which nextOccurrence depends on when it skips late occurrences by division.
    if (parts->elapsed() && parts->hasByParts())
        return fail(VLMTr::tr("A rule that repeats by minutes or hours cannot also name days, months or positions."));
    const bool monthlyOrYearly = f == Frequency::Monthly || f == Frequency::Yearly;
    for (const WeekdayNum& d : parts->byDay) {
        if (d.ordinal == 0)
            continue;
        if (!monthlyOrYearly)
            return fail(VLMTr::tr("Numbered weekdays need a monthly or yearly repetition rule."));
        // A month holds at most five of one weekday, a year at most 53. So FREQ=YEARLY;BYDAY=20MO
        // is accepted, but adding BYMONTH=3 makes the number refer to March and the rule is
        // refused.
        const int most = f == Frequency::Monthly || !parts->byMonth.empty() ? 5 : 53;
        if (std::abs(d.ordinal) > most)
            return fail(VLMTr::tr("The repetition rule never gives a date."));
    }
    if (f == Frequency::Weekly && !parts->byMonthDay.empty())
        return fail(VLMTr::tr("Days of the month cannot be given in a weekly repetition rule."));
    if (!parts->bySetPos.empty()) {
        if (f == Frequency::Daily || f == Frequency::Weekly
            || (parts->byDay.empty() && parts->byMonthDay.empty() && parts->byMonth.empty()))
            return fail(VLMTr::tr("Positions (BYSETPOS) need a monthly or yearly rule that names days or months."));
        // The largest position a period can fill with one date a day: 31 in a month, 366 in a leap
        // year.
        const int most = f == Frequency::Monthly ? 31 : 366;
        for (int p : parts->bySetPos)
            if (std::abs(p) > most)
                return fail(VLMTr::tr("The repetition rule never gives a date."));
    }
    // One day that fits one allowed month is enough. BYMONTH=2;BYMONTHDAY=30 is refused and
    // BYMONTH=2;BYMONTHDAY=29 passes; negative days count by their size, so -31 fails for April
    // alone. Without BYMONTH the loop ends at January, which has room for every day up to 31.
    if (!parts->byMonthDay.empty()) {
        bool possible = false;
        for (int m = 1; m <= 12 && !possible; ++m) {
            if (!parts->byMonth.empty() && std::find(parts->byMonth.begin(), parts->byMonth.end(), m) == parts->byMonth.end())
                continue;
            for (int d : parts->byMonthDay)
                possible = possible || std::abs(d) <= maximumDaysInMonth(m);
        }
        if (!possible)
            return fail(VLMTr::tr("The repetition rule never gives a date."));
    }

    // libical expands the rule; COUNT and UNTIL are applied here, so the
    // current occurrence counts whether or not it is one of the rule's dates.
    if (f == Frequency::Weekly && parts->interval > 1)
        parts->weekInterval = parts->interval;
    // Holds positive days as well as negative ones. When it is filled, BYMONTHDAY is withheld from
    // libical, which then gives each day of the rule for expand to sift.
    if (f == Frequency::Daily)
        parts->monthDayFilter = parts->byMonthDay;
    // Only this copy for libical is rewritten. names, values and the parsed members stay as they
    // were given, so ruleString() and the summary show the person's own rule and not, for example,
    // the twelve added months.
    QStringList forIcal;
    // A yearly rule's days of the month are those of every month; libical
    // takes only the start's month unless the months are named.
    if (f == Frequency::Yearly && !parts->byMonthDay.empty() && parts->byMonth.empty())
        forIcal << QStringLiteral("BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12");
    for (qsizetype i = 0; i < parts->names.size(); ++i) {
        const QString& name = parts->names[i];
        if (name == QLatin1String("COUNT") || name == QLatin1String("UNTIL"))
            continue;
        if (!parts->monthDayFilter.empty() && name == QLatin1String("BYMONTHDAY"))
            continue;
        // FREQ=WEEKLY;INTERVAL=2;BYDAY=MO reaches libical as FREQ=WEEKLY;BYDAY=MO and yields each
        // Monday; expand then drops the weeks in between. If INTERVAL stayed in, the interval
        // would be applied twice.
        if (parts->weekInterval && (name == QLatin1String("WKST") || name == QLatin1String("INTERVAL")))
            continue;
        forIcal << name + QLatin1Char('=') + parts->values[i];
    }
    ensureLibicalQuiet();
    // The error number outlives a call, so a leftover from earlier work would make a good rule
    // look bad. It is cleared again on each failure below for the same reason.
    icalerror_clear_errno();
    parts->ical = icalrecurrencetype_from_string(forIcal.join(QLatin1Char(';')).toLatin1().constData());
    if (parts->ical.freq == ICAL_NO_RECURRENCE || icalerrno != ICAL_NO_ERROR) {
        icalerror_clear_errno();
        return fail(VLMTr::tr("The repetition rule cannot be expanded."));
    }
    {
        // Some combinations parse but get no iterator, and this finds them now instead of at the
        // first completed action. Only the creation is tried; no date is drawn, so the start used
        // here does not matter to the answer.
        Iterator probe(parts->ical, icalTimeFromWall(QDateTime(QDate(2000, 1, 1), QTime(12, 0), Qt::UTC)));
        if (!probe.isValid()) {
            icalerror_clear_errno();
            return fail(VLMTr::tr("The repetition rule never gives a date."));
        }
    }
    return parts;
}

// Calls `visit` with each occurrence after `start` (UTC, start's
// milliseconds kept), at most `allowed` of them (negative: no bound), until
// it answers false, the rule's UNTIL passes, or none follows.
template <typename Visit>
void expand(const Parts& parts, const QDateTime& start, qint64 allowed, Visit&& visit)
{
    // Zero means the count is used up, as with COUNT=1, and must not be taken for "no bound",
    // which is any negative number.
    if (!start.isValid() || allowed == 0)
        return;
    ensureLibicalQuiet();
    const bool elapsed = parts.elapsed();
    const QDateTime wallStart = wallClock(start, elapsed);
    // Taken off so that the comparison with the start below is made in whole seconds, the only
    // precision libical returns. Otherwise a start at 09:00:00.500 would be compared with its own
    // occurrence at 09:00:00.
    const int msec = wallStart.time().msec();
    const QDateTime wallStartSeconds = wallStart.addMSecs(-msec);
    Iterator it(parts.ical, icalTimeFromWall(wallStartSeconds));
    // The first day of the start's week, by the rule's week start.
    const QDate startWeek = wallStart.date().addDays(-((wallStart.date().dayOfWeek() - parts.weekStart + 7) % 7));
    if (!it.isValid())
        return;
    const QDateTime until = parts.until();
    qint64 given = 0;
    // Candidates that are filtered out below use up steps as well, so a rule that rarely matches
    // still ends. Running out looks to the caller like a rule without further dates.
    for (int steps = 0; steps < maximumExpansionSteps; ++steps) {
        const QDateTime wall = it.next();
        if (!wall.isValid())
            return;
        // Counts weeks from the one the start lies in. With INTERVAL=2;BYDAY=MO,FR and a start on
        // Wednesday, January 7, 2026, startWeek is Monday, January 5. Friday the 9th is 4 days on,
        // week 0, and is kept; Monday the 12th is week 1 and is dropped; Monday the 19th is 14
        // days on, week 2, and is kept.
        if (parts.weekInterval && (startWeek.daysTo(wall.date()) / 7) % parts.weekInterval != 0)
            continue;
        if (!parts.monthDayFilter.empty()) {
            // A negative day is counted back from this month's own length: -1 in a month of 30
            // days is 30 - 1 + 1 = 30, and in a February of 28 days it is 28.
            const int day = wall.date().day(), days = wall.date().daysInMonth();
            if (std::none_of(parts.monthDayFilter.begin(), parts.monthDayFilter.end(),
                             [&](int d) { return d > 0 ? d == day : days + d + 1 == day; }))
                continue;
        }
        // The start itself (or anything before it) is the current occurrence.
        if (wall <= wallStartSeconds)
            continue;
        const QDateTime occurrence = fromWallClock(wall.addMSecs(msec), elapsed);
        // An occurrence exactly at the end still counts; only a later one stops the expansion.
        if (until.isValid() && occurrence > until)
            return;
        if (occurrence.toUTC().date().year() > 9999)
            return;
        ++given;
        // The bound is tested after the visit, so the last allowed occurrence is still handed
        // over.
        if (!visit(occurrence) || (allowed > 0 && given >= allowed))
            return;
    }
}

qint64 elapsedStepMSecs(const Parts& parts)
{
    // Widened before multiplying: the largest interval, 9999 hours, is 35,996,400,000 ms and would
    // not fit 32 bits. Meant for minute and hour rules only, as anything but minutes is taken for
    // hours.
    return qint64(parts.interval) * (parts.frequency == Frequency::Minutely ? 60'000 : 3'600'000);
}

// Any key but the other two reads as the due date. The answer is a reference, possibly to the
// argument, so nextOccurrence copies it at once.
const QString& anchorKeyOrDue(const QString& key)
{
    return key == VLMTaskDateToStart || key == VLMTaskDatePlanned ? key : VLMTaskDateDue;
}

// Points into `dates`, so the same lookup serves to read the anchor and to write the moved one
// back. An unknown key gives the due date, in line with anchorKeyOrDue.
QDateTime* dateForKey(VLMRepetitionDates& dates, const QString& key)
{
    if (key == VLMTaskDateToStart)
        return &dates.defer;
    if (key == VLMTaskDatePlanned)
        return &dates.planned;
    return &dates.due;
}

} // namespace

// ---- the rule ----

VLMRepetitionRule::VLMRepetitionRule() = default;
// Defined here because destroying the unique_ptr needs the complete Parts, and that type is
// defined only in this source. The moves follow suit.
VLMRepetitionRule::~VLMRepetitionRule() = default;
VLMRepetitionRule::VLMRepetitionRule(VLMRepetitionRule&&) noexcept = default;
VLMRepetitionRule& VLMRepetitionRule::operator=(VLMRepetitionRule&&) noexcept = default;

// Parts is copied in depth, so two rules share no state. A rule without parts copies to another
// without parts.
VLMRepetitionRule::VLMRepetitionRule(const VLMRepetitionRule& other)
    : parts_(other.parts_ ? std::make_unique<Parts>(*other.parts_) : nullptr), scheduleType_(other.scheduleType_),
      anchorDateKey_(other.anchorDateKey_), occurrence_(other.occurrence_), catchUp_(other.catchUp_)
{
}

VLMRepetitionRule& VLMRepetitionRule::operator=(const VLMRepetitionRule& other)
{
    // The copy is built in full before it is moved in, so a copy that throws leaves this rule as
    // it was.
    if (this != &other)
        *this = VLMRepetitionRule(other);
    return *this;
}

std::optional<VLMRepetitionRule> VLMRepetitionRule::initWithRepetitionRuleString(const QString& ruleString, int scheduleType,
                                                                                 const QString& anchorDateKey,
                                                                                 const QDateTime& occurrence,
                                                                                 bool catchUpAutomatically,
                                                                                 bool supportsAnchorDateRepetitions,
                                                                                 platform::Error* outError)
{
    // The checks run from the text to the schedule type, the date key and then what the database
    // supports, and the first that fails is the one reported. No half-filled rule comes out:
    // either all of it is accepted or the answer is empty.
    QString problem;
    std::unique_ptr<Parts> parts = parseRule(ruleString, &problem);
    if (!parts) {
        // The text may have failed for its length, so it is cut here. The later errors carry it
        // whole, since it has passed that check by then.
        platform::setError(outError, ruleError(VLMErrorInvalidRepetitionRule, problem, ruleString.left(VLMRepetitionRuleMaximumLength)));
        return std::nullopt;
    }
    if (scheduleType != VLMRepetitionScheduleTypeRegularly && scheduleType != VLMRepetitionScheduleTypeFromCompletion) {
        platform::setError(outError, ruleError(VLMErrorInvalidRepetitionRule,
                                               VLMTr::tr("The repetition schedule type %1 is not one Velloc knows.").arg(scheduleType),
                                               ruleString));
        return std::nullopt;
    }
    const QString key = anchorDateKey.isEmpty() ? VLMTaskDateDue : anchorDateKey;
    if (key != VLMTaskDateDue && key != VLMTaskDateToStart && key != VLMTaskDatePlanned) {
        platform::setError(outError, ruleError(VLMErrorInvalidRepetitionRule,
                                               VLMTr::tr("“%1” is not a date an action repeats on.").arg(key.left(64)), ruleString));
        return std::nullopt;
    }
    // Repeating from completion on the defer date is let through without support, because the
    // older "defer again" method can express it. The planned date, a regular defer repetition and
    // catching up have no older counterpart.
    if (!supportsAnchorDateRepetitions) {
        QString unsupported;
        if (key == VLMTaskDatePlanned)
            unsupported = VLMTr::tr("This database does not support repeating on the planned date. Migrate it to the current format to use it.");
        else if (key == VLMTaskDateToStart && scheduleType == VLMRepetitionScheduleTypeRegularly)
            unsupported = VLMTr::tr("This database does not support repeating regularly on the defer date. Migrate it to the current format to use it.");
        else if (catchUpAutomatically)
            unsupported = VLMTr::tr("This database does not support catching up automatically. Migrate it to the current format to use it.");
        if (!unsupported.isEmpty()) {
            platform::setError(outError, ruleError(VLMErrorRepetitionNotSupported, unsupported, ruleString));
            return std::nullopt;
        }
    }
    VLMRepetitionRule rule;
    rule.parts_ = std::move(parts);
    rule.scheduleType_ = scheduleType;
    rule.anchorDateKey_ = key;
    rule.occurrence_ = occurrence;
    rule.catchUp_ = catchUpAutomatically;
    return rule;
}

// What gets lost: a regular rule becomes Fixed whichever date it follows, and one counted from
// completion on the planned date becomes DueAgain, so it reads back as following the due date.
int VLMRepetitionRule::lossyRepetitionMethodFromScheduleType(int scheduleType, const QString& anchorDateKey)
{
    switch (scheduleType) {
    case VLMRepetitionScheduleTypeRegularly: return VLMRepetitionMethodFixed;
    case VLMRepetitionScheduleTypeFromCompletion:
        return anchorDateKey == VLMTaskDateToStart ? VLMRepetitionMethodDeferAgain : VLMRepetitionMethodDueAgain;
    default: return VLMRepetitionMethodNone;
    }
}

// This and the other methods that use parts_ need a rule made by initWithRepetitionRuleString; a
// default-constructed or moved-from rule has no parts to read.
QString VLMRepetitionRule::ruleString() const { return parts_->text(); }

std::optional<int> VLMRepetitionRule::remainingCount() const { return parts_->count; }

QDateTime VLMRepetitionRule::until() const { return parts_->until(); }

std::vector<QDateTime> VLMRepetitionRule::occurrencesAfter(const QDateTime& start, int limit) const
{
    std::vector<QDateTime> out;
    if (limit <= 0)
        return out;
    // `start` is the first of the counted occurrences, so COUNT=3 leaves two to list even when
    // `limit` is larger.
    const qint64 allowed = parts_->count ? *parts_->count - 1 : -1;
    expand(*parts_, start, allowed, [&](const QDateTime& o) {
        out.push_back(o);
        return int(out.size()) < limit;
    });
    return out;
}

VLMRepetitionRule::Step VLMRepetitionRule::nextOccurrence(const VLMRepetitionDates& dates, const QDateTime& completion) const
{
    const Parts& p = *parts_;
    const bool elapsed = p.elapsed();
    Step step;
    // Filled in before the early returns, so that an exhausted step still answers the dates it was
    // given, unchanged.
    step.shiftIsElapsed = elapsed;
    step.dates = dates;

    // The occurrence is the anchor date, else the first date the action has.
    QString key = anchorKeyOrDue(anchorDateKey_);
    // dateForKey hands out a pointer that can be written through, so it needs a copy of the
    // constant argument.
    VLMRepetitionDates copy = dates;
    if (!dateForKey(copy, key)->isValid()) {
        // The fallback goes by due, then planned, then defer. `key` changes along with it, so the
        // date found here is also the one set exactly on the new occurrence at the end.
        for (const QString& other : {VLMTaskDateDue, VLMTaskDatePlanned, VLMTaskDateToStart})
            if (dateForKey(copy, other)->isValid()) {
                key = other;
                break;
            }
    }
    const QDateTime anchor = *dateForKey(copy, key);
    // An action repeats through its dates: without any there is no
    // occurrence to move to, and it is resolved as any action is.
    if (!anchor.isValid()) {
        step.exhausted = true;
        return step;
    }
    // Without a valid completion the system's present time is used; a caller that works by another
    // clock has to pass its own.
    const QDateTime done = completion.isValid() ? completion : QDateTime::currentDateTimeUtc();
    qint64 remaining = p.count ? *p.count - 1 : -1; // occurrences allowed after this one

    QDateTime next;
    auto fromCompletion = [&] {
        // Counted from the day of completion, at the occurrence's time of day.
        QDateTime base = done;
        // Day-based rules keep the time of day: due at 09:00, completed on Wednesday at 14:30,
        // FREQ=DAILY;INTERVAL=2 starts from Wednesday 09:00 and gives Friday 09:00. Minute and
        // hour rules start from the completion itself, so every 3 hours gives 17:30.
        if (!elapsed) {
            const QDateTime wall = wallClock(done, false);
            base = fromWallClock(QDateTime(wall.date(), wallClock(anchor, false).time(), Qt::UTC), false);
        }
        expand(p, base, remaining, [&](const QDateTime& o) {
            next = o;
            return false;
        });
        // Replaces any count made while catching up, so the fallback for a far too late action
        // uses up one occurrence, however many dates it missed.
        step.occurrencesPassed = 1;
    };

    if (scheduleType_ == VLMRepetitionScheduleTypeFromCompletion) {
        fromCompletion();
    } else {
        QDateTime start = anchor;
        int passed = 0;
        // Division replaces walking, because a rule for every minute that is one year late lies
        // 525,600 steps back, beyond maximumExpansionSteps. Example: anchor 10:00, every 90
        // minutes, done at 14:45. 285 / 90 gives 3 jumps, start becomes 14:30 and the expansion
        // then finds 16:00. That is 3 + 1 occurrences passed, so COUNT=10 goes on as COUNT=6.
        if (catchUp_ && elapsed && done > anchor) {
            // Even steps: jump to the last occurrence not after the completion.
            const qint64 jumps = (done.toMSecsSinceEpoch() - anchor.toMSecsSinceEpoch()) / elapsedStepMSecs(p);
            // More occurrences were missed than the count still allows. When they are equal,
            // remaining drops to 0 below, the expansion gives nothing and the step ends as
            // exhausted there.
            if (remaining >= 0 && jumps > remaining) {
                step.exhausted = true;
                return step;
            }
            start = anchor.addMSecs(jumps * elapsedStepMSecs(p));
            // The limit keeps a huge number of jumps inside an int. It can only bite in a rule
            // without COUNT, where the figure is not used to reduce anything, since with COUNT the
            // jumps are already at most `remaining`.
            passed = int(std::min<qint64>(jumps, maximumCount + 1));
            if (remaining >= 0)
                remaining -= jumps;
        }
        int seen = 0;
        bool tooFar = false;
        expand(p, start, remaining, [&](const QDateTime& o) {
            ++seen;
            // An occurrence exactly at the completion counts as missed. Example: due weekly on
            // January 5, done on January 20 with catching up: the 12th and 19th are skipped and
            // the 26th is taken, so seen is 3 and COUNT=5 goes on as COUNT=2. Without catching up
            // the 12th is taken, although it has passed.
            if (catchUp_ && o <= done) {
                if (seen >= maximumCatchUp) {
                    tooFar = true;
                    return false;
                }
                return true;
            }
            next = o;
            return false;
        });
        step.occurrencesPassed = passed + seen;
        // So far behind that the catching up would take too long: counted
        // from the completion instead.
        if (tooFar)
            fromCompletion();
    }
    // Reached when the count is used up, when UNTIL has passed, or when no date turned up within
    // the steps allowed; the caller cannot tell these apart.
    if (!next.isValid()) {
        step.exhausted = true;
        return step;
    }

    // One distance for all dates, measured on the clock the rule runs by, so the gaps between
    // defer, planned and due survive. Due January 31 moving to March 31 is 59 days, so a defer
    // date of January 30 becomes March 30. Measured as elapsed time, a day-based shift would move
    // the others by an hour across a clock change.
    step.shift = elapsed ? next.toMSecsSinceEpoch() - anchor.toMSecsSinceEpoch()
                         : wallClock(anchor, false).msecsTo(wallClock(next, false));
    for (QDateTime* d : {&step.dates.defer, &step.dates.planned, &step.dates.due})
        *d = shifted(*d, step);
    // The anchor lands exactly on the occurrence (a shift on the wall clock
    // could miss it in a skipped hour).
    *dateForKey(step.dates, key) = next;
    // This rule itself stays unchanged; the caller gets the text of the rule to go on with. Number
    // and string are reduced together because text() reads the strings. The count cannot fall
    // below 1 here: a next occurrence was found, so at most COUNT - 1 were passed.
    Parts continued = p;
    if (continued.count) {
        *continued.count -= step.occurrencesPassed;
        continued.values[continued.names.indexOf(QStringLiteral("COUNT"))] = QString::number(*continued.count);
    }
    step.ruleString = continued.text();
    return step;
}

// Needs nothing but the step, so further dates can be moved by the same distance as the action's
// own. An invalid date comes back as it is, which keeps a missing date missing.
QDateTime VLMRepetitionRule::shifted(const QDateTime& date, const Step& step)
{
    if (!date.isValid())
        return date;
    if (step.shiftIsElapsed)
        return date.addMSecs(step.shift).toUTC();
    return fromWallClock(wallClock(date, false).addMSecs(step.shift), false);
}

// ---- what people read ----

namespace {

// An empty answer means that there are no words for this number. It passes up through the callers
// until summaryText quotes the rule itself, so a missing phrase never yields a wrong sentence.
QString ordinalPhrase(int ordinal, const QString& what)
{
    switch (ordinal) {
    case 1: return VLMTr::tr("the first %1").arg(what);
    case 2: return VLMTr::tr("the second %1").arg(what);
    case 3: return VLMTr::tr("the third %1").arg(what);
    case 4: return VLMTr::tr("the fourth %1").arg(what);
    case 5: return VLMTr::tr("the fifth %1").arg(what);
    case -1: return VLMTr::tr("the last %1").arg(what);
    case -2: return VLMTr::tr("the second-to-last %1").arg(what);
    case -3: return VLMTr::tr("the third-to-last %1").arg(what);
    default: return {};
    }
}

// Positive days need no special words, so 15 is "day 15". Negative ones have words down to -3;
// from -4 on the answer is empty.
QString monthDayPhrase(int day)
{
    switch (day) {
    case -1: return VLMTr::tr("the last day");
    case -2: return VLMTr::tr("the second-to-last day");
    case -3: return VLMTr::tr("the third-to-last day");
    default: return day > 0 ? VLMTr::tr("day %1").arg(day) : QString();
    }
}

// Monday first, each day once.
std::vector<int> sortedWeekdays(const std::vector<WeekdayNum>& days)
{
    // Drops the ordinals. That loses nothing for weekly and daily rules, where parseRule accepts
    // none; the other use, in positionedDays, has checked allPlain beforehand.
    std::vector<int> out;
    for (const WeekdayNum& d : days)
        if (std::find(out.begin(), out.end(), d.weekday) == out.end())
            out.push_back(d.weekday);
    std::sort(out.begin(), out.end());
    return out;
}

QString weekdayList(const std::vector<WeekdayNum>& days)
{
    QStringList names;
    for (int d : sortedWeekdays(days))
        names << weekdayName(d);
    return QLocale().createSeparatedList(names);
}

bool allPlain(const std::vector<WeekdayNum>& days)
{
    // Also true for an empty list, so callers test for days separately.
    return std::all_of(days.begin(), days.end(), [](const WeekdayNum& d) { return d.ordinal == 0; });
}

// "the last Friday", "the first Monday and the third Monday"; empty when a
// day has no words.
QString numberedWeekdays(const std::vector<WeekdayNum>& days)
{
    QStringList phrases;
    for (const WeekdayNum& d : days) {
        // Numbered and plain days may be mixed: BYDAY=1MO,TU reads "the first Monday and every
        // Tuesday".
        const QString p = d.ordinal ? ordinalPhrase(d.ordinal, weekdayName(d.weekday))
                                    : VLMTr::tr("every %1").arg(weekdayName(d.weekday));
        if (p.isEmpty())
            return {};
        phrases << p;
    }
    return QLocale().createSeparatedList(phrases);
}

// A position among the named days: "the last weekday", "the first Monday".
QString positionedDays(const Parts& p)
{
    // Words exist for one position among plain weekdays only: BYDAY=MO,TU,WE,TH,FR with
    // BYSETPOS=-1 is "the last weekday". Several positions, numbered days or days of the month
    // beside them give an empty answer.
    if (p.bySetPos.size() != 1 || p.byDay.empty() || !allPlain(p.byDay) || !p.byMonthDay.empty())
        return {};
    const std::vector<int> days = sortedWeekdays(p.byDay);
    QString what;
    if (days == std::vector<int>{1, 2, 3, 4, 5})
        what = VLMTr::tr("weekday");
    else if (days == std::vector<int>{6, 7})
        what = VLMTr::tr("weekend day");
    else if (days.size() == 7)
        what = VLMTr::tr("day");
    else if (days.size() == 1)
        what = weekdayName(days.front());
    else
        return {};
    return ordinalPhrase(p.bySetPos.front(), what);
}

// What the days of a month are: "day 1 and day 15", "the last Friday".
QString daysOfMonth(const Parts& p)
{
    if (!p.bySetPos.empty())
        return positionedDays(p);
    // Together the two parts narrow each other, as in Friday the 13th. Joining their phrases would
    // read as either one, so no words are given.
    if (!p.byMonthDay.empty() && !p.byDay.empty())
        return {};
    if (!p.byMonthDay.empty()) {
        std::vector<int> days = p.byMonthDay;
        // Days from the start of the month come first, then those counted from its end, each group
        // ascending: -1, 15, 1, -2 becomes 1, 15, -2, -1. Equal days end up side by side, as the
        // unique below needs.
        std::sort(days.begin(), days.end(), [](int a, int b) { return (a > 0) != (b > 0) ? a > 0 : a < b; });
        days.erase(std::unique(days.begin(), days.end()), days.end());
        QStringList phrases;
        for (int d : days) {
            const QString phrase = monthDayPhrase(d);
            if (phrase.isEmpty())
                return {};
            phrases << phrase;
        }
        return QLocale().createSeparatedList(phrases);
    }
    if (!p.byDay.empty())
        return numberedWeekdays(p.byDay);
    return {};
}

// The sentence for a rule that keeps to its own dates; empty when it has no words.
QString regularSentence(const Parts& p)
{
    const int n = p.interval;
    const bool one = n == 1;
    switch (p.frequency) {
    case Frequency::Minutely:
        return one ? VLMTr::tr("Repeats every minute") : VLMTr::tr("Repeats every %n minute(s)", nullptr, n);
    case Frequency::Hourly:
        return one ? VLMTr::tr("Repeats hourly") : VLMTr::tr("Repeats every %n hour(s)", nullptr, n);
    case Frequency::Daily:
        if (!p.hasByParts())
            return one ? VLMTr::tr("Repeats daily") : VLMTr::tr("Repeats every %n day(s)", nullptr, n);
        // Every day of some weekdays is a weekly repetition on those days.
        if (one && !p.byDay.empty() && allPlain(p.byDay) && p.byMonth.empty() && p.byMonthDay.empty())
            return VLMTr::tr("Repeats weekly on %1").arg(weekdayList(p.byDay));
        return {};
    case Frequency::Weekly:
        if (!p.hasByParts())
            return one ? VLMTr::tr("Repeats weekly") : VLMTr::tr("Repeats every %n week(s)", nullptr, n);
        // The names of months would limit the weeks and have no wording here, so such a rule falls
        // through to the empty answer.
        if (!p.byDay.empty() && p.byMonth.empty() && p.bySetPos.empty()) {
            const QString days = weekdayList(p.byDay);
            return one ? VLMTr::tr("Repeats weekly on %1").arg(days) : VLMTr::tr("Repeats every %n week(s) on %1", nullptr, n).arg(days);
        }
        return {};
    case Frequency::Monthly: {
        if (!p.hasByParts())
            return one ? VLMTr::tr("Repeats monthly") : VLMTr::tr("Repeats every %n month(s)", nullptr, n);
        if (!p.byMonth.empty())
            return {};
        const QString days = daysOfMonth(p);
        if (days.isEmpty())
            return {};
        return one ? VLMTr::tr("Repeats monthly on %1").arg(days) : VLMTr::tr("Repeats every %n month(s) on %1", nullptr, n).arg(days);
    }
    case Frequency::Yearly: {
        if (!p.hasByParts())
            return one ? VLMTr::tr("Repeats yearly") : VLMTr::tr("Repeats every %n year(s)", nullptr, n);
        // A yearly rule with days but no month, such as BYDAY=20MO, has no words.
        if (p.byMonth.empty())
            return {};
        std::vector<int> months = p.byMonth;
        std::sort(months.begin(), months.end());
        months.erase(std::unique(months.begin(), months.end()), months.end());
        if (p.byDay.empty() && p.byMonthDay.empty() && p.bySetPos.empty()) {
            QStringList names;
            for (int m : months)
                names << monthName(m);
            const QString in = QLocale().createSeparatedList(names);
            return one ? VLMTr::tr("Repeats yearly in %1").arg(in) : VLMTr::tr("Repeats every %n year(s) in %1", nullptr, n).arg(in);
        }
        // Several months are worded only when they stand alone, as above; days within more than
        // one month are left to the quoted rule.
        if (months.size() != 1)
            return {};
        QString on;
        // A single positive day is written as a date: BYMONTH=3 with BYMONTHDAY=15 is "March 15".
        // All else goes through daysOfMonth, so BYMONTHDAY=-1 becomes "the last day of March".
        // Testing the sign here keeps "March -1" from appearing.
        if (p.byMonthDay.size() == 1 && p.byDay.empty() && p.bySetPos.empty() && p.byMonthDay.front() > 0)
            on = VLMTr::tr("%1 %2", "a day of the year: the month's name and the day's number")
                     .arg(monthName(months.front()))
                     .arg(p.byMonthDay.front());
        else if (const QString days = daysOfMonth(p); !days.isEmpty())
            on = VLMTr::tr("%1 of %2", "days of a month, then the month's name").arg(days, monthName(months.front()));
        if (on.isEmpty())
            return {};
        return one ? VLMTr::tr("Repeats yearly on %1").arg(on) : VLMTr::tr("Repeats every %n year(s) on %1", nullptr, n).arg(on);
    }
    }
    return {};
}

QString fromCompletionSentence(const Parts& p)
{
    const int n = p.interval;
    // Only a plain rule gets the short "after completion" form. One that names days cannot be put
    // as a distance, so its regular sentence is used with an addition on how it is counted.
    if (!p.hasByParts()) {
        switch (p.frequency) {
        case Frequency::Minutely: return VLMTr::tr("Repeats %n minute(s) after completion", nullptr, n);
        case Frequency::Hourly: return VLMTr::tr("Repeats %n hour(s) after completion", nullptr, n);
        case Frequency::Daily: return VLMTr::tr("Repeats %n day(s) after completion", nullptr, n);
        case Frequency::Weekly: return VLMTr::tr("Repeats %n week(s) after completion", nullptr, n);
        case Frequency::Monthly: return VLMTr::tr("Repeats %n month(s) after completion", nullptr, n);
        case Frequency::Yearly: return VLMTr::tr("Repeats %n year(s) after completion", nullptr, n);
        }
    }
    const QString regular = regularSentence(p);
    if (regular.isEmpty())
        return {};
    return VLMTr::tr("%1, counted from completion", "a repetition's description, then how it is counted").arg(regular);
}

} // namespace

QString VLMRepetitionRule::summaryText() const
{
    const Parts& p = *parts_;
    const bool fromCompletion = scheduleType_ == VLMRepetitionScheduleTypeFromCompletion;
    QString sentence = fromCompletion ? fromCompletionSentence(p) : regularSentence(p);
    // Last resort for rules without words: the rule's own text is shown, so the summary is not
    // left blank.
    if (sentence.isEmpty())
        sentence = fromCompletion ? VLMTr::tr("Repeats after completion by the rule “%1”").arg(p.text())
                                  : VLMTr::tr("Repeats by the rule “%1”").arg(p.text());
    // The number includes the occurrence the action stands on. It cannot hide an end date, since
    // parseRule refuses COUNT together with UNTIL.
    if (p.count)
        return VLMTr::tr("%1 (%n occurrence(s) left)", "a repetition's description, then how many times it still comes", *p.count)
            .arg(sentence);
    // The day is the local one. A bare UNTIL date shows as written, while a UTC time late in the
    // evening can show as the next day where the local clock is ahead.
    if (p.untilKind != Parts::UntilKind::None)
        return VLMTr::tr("%1 (until %2)", "a repetition's description, then the day it ends")
            .arg(sentence, QLocale().toString(p.until().toLocalTime().date(), QLocale::LongFormat));
    return sentence;
}

// ---- methods ----

QString VLMRepetitionMethodToString(int method)
{
    switch (method) {
    case VLMRepetitionMethodFixed: return VLMRepetitionMethodStringFixed;
    case VLMRepetitionMethodDeferAgain: return VLMRepetitionMethodStringDeferAgain;
    case VLMRepetitionMethodDueAgain: return VLMRepetitionMethodStringDueAgain;
    default: return {};
    }
}

int VLMRepetitionMethodFromString(const QString& string)
{
    // Compared exactly, case included. Any other text gives None without an error.
    if (string == VLMRepetitionMethodStringFixed)
        return VLMRepetitionMethodFixed;
    if (string == VLMRepetitionMethodStringDeferAgain)
        return VLMRepetitionMethodDeferAgain;
    if (string == VLMRepetitionMethodStringDueAgain)
        return VLMRepetitionMethodDueAgain;
    return VLMRepetitionMethodNone;
}

int VLMRepetitionScheduleTypeFromRepetitionMethod(int method)
{
    // Both "again" methods give the same schedule type;
    // VLMRepetitionAnchorDateKeyFromRepetitionMethod supplies the date that sets them apart, so
    // the two are needed together to turn a method into a rule.
    switch (method) {
    case VLMRepetitionMethodFixed: return VLMRepetitionScheduleTypeRegularly;
    case VLMRepetitionMethodDeferAgain:
    case VLMRepetitionMethodDueAgain: return VLMRepetitionScheduleTypeFromCompletion;
    default: return VLMRepetitionScheduleTypeNone;
    }
}

QString VLMRepetitionAnchorDateKeyFromRepetitionMethod(int method)
{
    // Fixed, None and unknown values answer the due date too.
    return method == VLMRepetitionMethodDeferAgain ? VLMTaskDateToStart : VLMTaskDateDue;
}

// ---- simple repetitions ----

namespace {
// Indexed by a repetition's unit less VLMRepetitionUnitMinute, so the names must keep the order of
// the units and of Frequency.
const char* const frequencyNames[] = {"MINUTELY", "HOURLY", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
}

bool VLMRepetitionFromString(const QString& string, VLMRepetition* outRepetition)
{
    // The review intervals' form: one reader for both.
    const std::optional<VLMProjectInfo::RepetitionInterval> interval = VLMProjectInfo::parseRepetitionString(string);
    if (!interval)
        return false;
    // A null pointer makes the call a mere test of the string. When the string cannot be read, the
    // caller's repetition is left untouched.
    if (outRepetition) {
        *outRepetition = VLMRepetition();
        // The number is carried over without translation, so the units of RepetitionInterval and
        // of VLMRepetition have to keep the same values.
        outRepetition->unit = qint64(interval->unit);
        outRepetition->count = interval->count;
        outRepetition->fixed = interval->fixed ? 1 : 0;
    }
    return true;
}

QString VLMRepetitionToString(const VLMRepetition& repetition)
{
    // Checked before the casts to the enum and to int below, which would take any number without
    // complaint.
    if (repetition.unit < VLMRepetitionUnitMinute || repetition.unit > VLMRepetitionUnitYear || repetition.count < 1
        || repetition.count > 999999)
        return {};
    VLMProjectInfo::RepetitionInterval interval;
    interval.unit = VLMProjectInfo::RepetitionInterval::Unit(repetition.unit);
    interval.count = int(repetition.count);
    interval.fixed = repetition.fixed != 0;
    return VLMProjectInfo::repetitionStringFromInterval(interval);
}

bool VLMRepetitionFromRepetitionRuleString(const QString& ruleString, int method, VLMRepetition* outRepetition,
                                           platform::Error* outError)
{
    QString problem;
    const std::unique_ptr<Parts> parts = parseRule(ruleString, &problem);
    if (!parts)
        return platform::setError(outError, ruleError(VLMErrorInvalidRepetitionRule, problem, ruleString.left(VLMRepetitionRuleMaximumLength)));
    // INTERVAL is the one part beside FREQ a simple repetition can hold. Anything else would be
    // dropped silently, so the conversion fails; even WKST=MO is refused.
    if (parts->hasByParts() || parts->count || parts->untilKind != Parts::UntilKind::None || parts->hasWeekStart)
        return platform::setError(outError, ruleError(VLMErrorRepetitionNotExpressible,
                                                      VLMTr::tr("The repetition rule says more than a simple repetition can."),
                                                      ruleString));
    if (outRepetition) {
        *outRepetition = VLMRepetition();
        // FREQ=WEEKLY;INTERVAL=2 with the Fixed method becomes the unit for weeks, count 2, fixed
        // 1.
        outRepetition->unit = qint64(parts->frequency) + VLMRepetitionUnitMinute;
        outRepetition->count = parts->interval;
        // Both "again" methods end up as 0, so the repetition no longer tells whether it followed
        // the defer or the due date.
        outRepetition->fixed = VLMRepetitionScheduleTypeFromRepetitionMethod(method) == VLMRepetitionScheduleTypeRegularly ? 1 : 0;
    }
    return true;
}

bool VLMRepetitionRuleStringFromRepetition(const VLMRepetition& repetition, QString* outRuleString, int* outMethod,
                                           platform::Error* outError)
{
    // The upper limit is the one parseRule sets for INTERVAL, so the rule written here can be read
    // back. VLMRepetitionToString accepts counts up to 999999, so some repetitions have a string
    // but no rule.
    if (repetition.unit < VLMRepetitionUnitMinute || repetition.unit > VLMRepetitionUnitYear || repetition.count < 1
        || repetition.count > maximumInterval)
        return platform::setError(outError, ruleError(VLMErrorRepetitionNotExpressible,
                                                      VLMTr::tr("The repetition has no unit or count a rule can repeat by."),
                                                      QString()));
    // The unit for weeks with count 2 gives "FREQ=WEEKLY;INTERVAL=2". A count of 1 leaves INTERVAL
    // out, since that is what a rule without it means.
    QString rule = QStringLiteral("FREQ=%1").arg(QLatin1String(frequencyNames[repetition.unit - VLMRepetitionUnitMinute]));
    if (repetition.count > 1)
        rule += QStringLiteral(";INTERVAL=%1").arg(repetition.count);
    if (outRuleString)
        *outRuleString = rule;
    // A repetition that is not fixed comes back as DueAgain, because it holds nothing that would
    // point to the defer date.
    if (outMethod)
        *outMethod = repetition.fixed ? VLMRepetitionMethodFixed : VLMRepetitionMethodDueAgain;
    return true;
}
