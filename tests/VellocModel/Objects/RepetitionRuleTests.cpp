// Repetition rules: which rule strings are taken and which refused, the
// occurrences they give (against an independent expansion, python-dateutil's
// rrule), the wall clock across daylight saving, the ends of a series, the
// summaries people read, and the conversions to the older repetitions.
#include "ModelTestSupport.h"
#include "RepetitionTestSupport.h"

#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMRepetitionRule.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <random>

using namespace modeltest;

namespace {

// Every rule made here counts from the due date and claims anchor-date support (the `true` before
// `error`), so a refusal comes from the rule text or the schedule type and not from the database's
// limits. A refused rule comes back as an empty optional, so callers check it before they use
// `->`.
std::optional<VLMRepetitionRule> makeRule(const QString& rule, int scheduleType = VLMRepetitionScheduleTypeRegularly,
                                          bool catchUp = false, platform::Error* error = nullptr)
{
    return VLMRepetitionRule::initWithRepetitionRuleString(rule, scheduleType, VLMTaskDateDue, QDateTime(), catchUp, true, error);
}

// Whole lists are compared in the tests, so an occurrence too many, too few or out of order fails
// just as a wrong time does.
QStringList walls(const std::vector<QDateTime>& dates)
{
    QStringList out;
    for (const QDateTime& d : dates)
        out << wallOf(d);
    return out;
}

// ---- which rules are taken ----

TEST(RepetitionRuleParsing, InvalidRulesAreRefusedWithAReason)
{
    // This builds 101 weekday values out of only two distinct days. A limit that counted the days
    // after dropping repeats would let the rule through, so the case pins the limit to the values
    // as written.
    QString manyDays = QStringLiteral("FREQ=WEEKLY;BYDAY=MO");
    for (int i = 0; i < 100; ++i)
        manyDays += QStringLiteral(",TU");
    // `why` is printed when a case fails. The too-long case is eleven characters over the limit,
    // and its tail is only semicolons; since one trailing semicolon is accepted elsewhere in these
    // tests, it is the length that is under test there and not the empty parts.
    const struct {
        const char* why;
        QString rule;
    } cases[] = {
        {"empty", QString()},
        {"blank", QStringLiteral("  ")},
        {"no frequency", QStringLiteral("INTERVAL=2")},
        {"a part without a value", QStringLiteral("FREQ")},
        {"seconds are not a frequency of actions", QStringLiteral("FREQ=SECONDLY")},
        {"unknown frequency", QStringLiteral("FREQ=FORTNIGHTLY")},
        {"a part given twice", QStringLiteral("FREQ=DAILY;FREQ=WEEKLY")},
        {"an unknown part", QStringLiteral("FREQ=DAILY;X-FOO=1")},
        {"a part this model does not expand", QStringLiteral("FREQ=DAILY;BYHOUR=9")},
        {"count and until together", QStringLiteral("FREQ=DAILY;COUNT=3;UNTIL=20270101")},
        {"interval zero", QStringLiteral("FREQ=DAILY;INTERVAL=0")},
        {"interval not a number", QStringLiteral("FREQ=DAILY;INTERVAL=2x")},
        {"interval too large", QStringLiteral("FREQ=DAILY;INTERVAL=100000")},
        {"count zero", QStringLiteral("FREQ=DAILY;COUNT=0")},
        {"until not a date", QStringLiteral("FREQ=DAILY;UNTIL=2027-01-01")},
        {"until not a real day", QStringLiteral("FREQ=DAILY;UNTIL=20270230")},
        {"weekday code", QStringLiteral("FREQ=WEEKLY;BYDAY=XX")},
        {"numbered weekday in a weekly rule", QStringLiteral("FREQ=WEEKLY;BYDAY=1MO")},
        {"a sixth Monday never comes", QStringLiteral("FREQ=MONTHLY;BYDAY=6MO")},
        {"month day in a weekly rule", QStringLiteral("FREQ=WEEKLY;BYMONTHDAY=1")},
        {"month day zero", QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=0")},
        {"February 30", QStringLiteral("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30")},
        {"April and June 31 (daily)", QStringLiteral("FREQ=DAILY;BYMONTH=4,6;BYMONTHDAY=31")},
        {"month 13", QStringLiteral("FREQ=YEARLY;BYMONTH=13")},
        {"position without a set", QStringLiteral("FREQ=MONTHLY;BYSETPOS=1")},
        {"position in a daily rule", QStringLiteral("FREQ=DAILY;BYDAY=MO;BYSETPOS=1")},
        {"positions in a weekly rule", QStringLiteral("FREQ=WEEKLY;BYDAY=MO,TU;BYSETPOS=1")},
        {"a 32nd day of a month", QStringLiteral("FREQ=MONTHLY;BYDAY=MO;BYSETPOS=32")},
        {"hours with days", QStringLiteral("FREQ=HOURLY;BYDAY=MO")},
        {"week start code", QStringLiteral("FREQ=WEEKLY;WKST=XX")},
        {"a control character", QStringLiteral("FREQ=DAILY\001")},
        {"letters outside ASCII", QStringLiteral("FREQ=DAİLY")},
        {"too long", QStringLiteral("FREQ=DAILY;") + QString(VLMRepetitionRuleMaximumLength, QLatin1Char(';'))},
        {"too many values", manyDays},
    };
    QStringList reasons;
    for (const auto& c : cases) {
        // A fresh error for each case keeps the code left by the case before from satisfying the
        // checks below.
        platform::Error error;
        EXPECT_FALSE(makeRule(c.rule, VLMRepetitionScheduleTypeRegularly, false, &error)) << c.why;
        EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorInvalidRepetitionRule)) << c.why << ": " << qPrintable(error.debugDescription());
        EXPECT_FALSE(error.userInfoValue(platform::LocalizedDescriptionKey).toString().isEmpty()) << c.why;
        // The error carries the rule it refused, cut to the maximum length. The too-long case
        // exercises this: its rule is longer than the limit, yet the string in the error may not
        // be.
        EXPECT_LE(error.userInfoValue(QStringLiteral("VLMRepetitionRuleString")).toString().size(), VLMRepetitionRuleMaximumLength);
        // The texts are gathered over all the cases so that their variety can be judged once the
        // loop is done.
        reasons << error.localizedDescription();
    }
    reasons.removeDuplicates();
    // This is a lower bound and not an exact count, because related cases may share one wording. A
    // single catch-all message for every refusal would leave one entry and fail.
    EXPECT_GE(reasons.size(), 15) << "the reasons tell the problems apart";

    // The schedule and the anchor are checked too.
    platform::Error error;
    // The rule text is valid in this call and in the next one, so the refusal has to come from the
    // other arguments: first an unknown schedule type, then an anchor key that does not name a
    // date.
    EXPECT_FALSE(VLMRepetitionRule::initWithRepetitionRuleString(QStringLiteral("FREQ=DAILY"), 3, VLMTaskDateDue, {}, false, true, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorInvalidRepetitionRule));
    EXPECT_FALSE(VLMRepetitionRule::initWithRepetitionRuleString(QStringLiteral("FREQ=DAILY"), 1, QStringLiteral("name"), {}, false, true, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorInvalidRepetitionRule));
}

TEST(RepetitionRuleParsing, AcceptedRulesAreStoredInOneForm)
{
    // Letter case, spaces, the `rrule:` prefix and a trailing semicolon are dropped. The parts
    // keep the order in which they were given, and UNTIL keeps its Z.
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH"},
        {" rrule:freq=weekly; byday=mo, th ", "FREQ=WEEKLY;BYDAY=MO,TH"},
        {"FREQ=DAILY;", "FREQ=DAILY"},
        {"FREQ=MONTHLY;BYDAY=-1FR;COUNT=4", "FREQ=MONTHLY;BYDAY=-1FR;COUNT=4"},
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;WKST=SU", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;WKST=SU"},
        {"FREQ=DAILY;UNTIL=20261231T170000Z", "FREQ=DAILY;UNTIL=20261231T170000Z"},
    };
    for (const auto& c : cases) {
        platform::Error error;
        const auto rule = makeRule(QString::fromUtf8(c.given), VLMRepetitionScheduleTypeRegularly, false, &error);
        // ASSERT and not EXPECT, because the optional is dereferenced on the next line.
        ASSERT_TRUE(rule) << c.given << ": " << qPrintable(error.localizedDescription());
        EXPECT_EQ(rule->ruleString(), QString::fromLatin1(c.stored)) << c.given;
        // The stored form has to be valid input again, since an action keeps its rule as a string.
        // The series walk further down relies on the same thing when it feeds each step's
        // `ruleString` back into `makeRule`.
        EXPECT_TRUE(makeRule(rule->ruleString())) << "the stored form reads again: " << c.stored;
    }
}

TEST(RepetitionRuleParsing, DatabasesWithoutAnchorDatesHoldWhatAMethodDescribes)
{
    // The three accepted rows are the pairs that a repetition method can stand for: fixed, due
    // again and defer again. The others would lose something in a method. Regularly from the start
    // date, for example, turns into fixed, which reads back with the due date as its anchor, and a
    // method has no place for catching up.
    const struct {
        int scheduleType;
        QString anchor;
        bool catchUp;
        bool accepted;
    } cases[] = {
        {VLMRepetitionScheduleTypeRegularly, VLMTaskDateDue, false, true},
        {VLMRepetitionScheduleTypeFromCompletion, VLMTaskDateDue, false, true},
        {VLMRepetitionScheduleTypeFromCompletion, VLMTaskDateToStart, false, true},
        {VLMRepetitionScheduleTypeRegularly, VLMTaskDateToStart, false, false},
        {VLMRepetitionScheduleTypeFromCompletion, VLMTaskDatePlanned, false, false},
        {VLMRepetitionScheduleTypeRegularly, VLMTaskDateDue, true, false},
    };
    for (const auto& c : cases) {
        platform::Error error;
        // The `false` before the error pointer says that the database has no anchor dates. Only
        // that argument differs from the call at the end of the loop, which has to succeed for the
        // same row.
        const bool made = VLMRepetitionRule::initWithRepetitionRuleString(QStringLiteral("FREQ=DAILY"), c.scheduleType, c.anchor,
                                                                          {}, c.catchUp, false, &error)
                              .has_value();
        EXPECT_EQ(made, c.accepted) << c.scheduleType << " " << qPrintable(c.anchor) << " " << c.catchUp;
        if (!c.accepted)
            EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorRepetitionNotSupported));
        // With anchor-date support everything is taken.
        EXPECT_TRUE(VLMRepetitionRule::initWithRepetitionRuleString(QStringLiteral("FREQ=DAILY"), c.scheduleType, c.anchor, {},
                                                                    c.catchUp, true));
    }
}

// ---- the occurrences ----

// The independent expansion: dateutil reads the rules and answers, for each,
// the first occurrence at or after the seed (the series' start), the series
// from there, the first occurrence after the completion (catching up), and
// the first after the completion's day at the start's time of day (from
// completion). It runs on the same wall clock: local time for days and
// longer, UTC for minutes and hours. A date-only UNTIL lasts to the end of
// its day, as the model reads it.
const char* const dateutilScript = R"PY(
import sys, json, itertools
try:
    from dateutil.rrule import rrulestr
except ImportError:
    sys.exit(3)
from datetime import datetime
F = '%Y-%m-%dT%H:%M:%S'
def fmt(d):
    return d.strftime(F) if d else None
for line in sys.stdin:
    c = json.loads(line)
    parts = c['rule'].split(';')
    for i, p in enumerate(parts):
        if p.startswith('UNTIL='):
            v = p[6:]
            if v.endswith('Z'):
                v = v[:-1]
            elif len(v) == 8:
                v += 'T235959'
            parts[i] = 'UNTIL=' + v
    rule = ';'.join(parts)
    unbounded = ';'.join(p for p in parts if not p.startswith(('COUNT=', 'UNTIL=')))
    seed = datetime.strptime(c['seed'], F)
    completion = datetime.strptime(c['completion'], F)
    start = rrulestr(unbounded, dtstart=seed).after(seed, inc=True)
    out = {'id': c['id'], 'start': fmt(start), 'series': [], 'catchUp': None, 'fromCompletion': None}
    if start:
        series = rrulestr(rule, dtstart=start)
        out['series'] = [fmt(d) for d in itertools.islice(series, 8)]
        out['catchUp'] = fmt(series.after(max(start, completion)))
        base = completion if c['elapsed'] else datetime.combine(completion.date(), start.time())
        out['fromCompletion'] = fmt(rrulestr(rule, dtstart=base).after(base))
    print(json.dumps(out))
    sys.stdout.flush()
)PY";

// One random case for the comparison. `seed` need not be an occurrence of the rule: the script
// first moves it to the first date that the rule meets and starts the series there.
struct GeneratedRule {
    QString rule;
    // True for minutes and hours, which are counted on the UTC clock. Days and longer are counted
    // on the local clock. The flag picks the conversion in `fromWall` and `toWall` and the base
    // date in the script.
    bool elapsed = false;
    // The digits of a clock, labelled UTC only so that adding days or seconds meets no daylight
    // saving shift. `fromWall` later reads the same digits as local time or as UTC, depending on
    // `elapsed`.
    QDateTime seed;       // wall clock
    QDateTime completion; // wall clock
};

// Rules over every part the model expands, none of them without dates.
std::vector<GeneratedRule> generateRules(int n)
{
    // The fixed seed makes a failing run repeatable. The standard leaves the results of
    // distributions and `std::shuffle` to the library, so another standard library may draw other
    // rules; the mismatch report therefore prints each rule in full.
    std::mt19937 random(20260615);
    // Both ends are included, so `pick(0, 6)` can index all seven weekdays.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto chance = [&](int percent) { return pick(1, 100) <= percent; };
    static const char* const days[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    // Shuffling and taking the first k gives distinct days, at least one, in random order. An
    // order starting 3, 0 with k = 2 gives TH,MO, so unsorted lists are tried too. `most` must not
    // exceed 7, the size of `order`.
    auto plainDays = [&](int most) {
        QStringList out;
        std::vector<int> order{0, 1, 2, 3, 4, 5, 6};
        std::shuffle(order.begin(), order.end(), random);
        const int k = pick(1, most);
        for (int i = 0; i < k; ++i)
            out << QLatin1String(days[order[i]]);
        return out;
    };
    auto numberedDays = [&](int most) {
        // Each month has at least four of every weekday, so all of these ordinals exist in every
        // month. A fifth Monday would be missing from some months.
        static const int ordinals[] = {1, 2, 3, 4, -1, -2};
        QStringList out;
        for (int i = pick(1, most); i > 0; --i)
            out << QString::number(ordinals[pick(0, 5)]) + QLatin1String(days[pick(0, 6)]);
        // The draws are independent, so the same numbered day can come up twice. The list may end
        // up shorter than drawn but not empty.
        out.removeDuplicates();
        return out;
    };
    // One position, or two in about a third of the cases or fewer. With at least one weekday in
    // the set there are four or more candidates in a month, so positions 1, 2, -1 and -2 all find
    // a date.
    auto positions = [&] {
        static const int p[] = {1, 2, -1, -2};
        QStringList out{QString::number(p[pick(0, 3)])};
        if (chance(30))
            out << QString::number(p[pick(0, 3)]);
        out.removeDuplicates();
        return out.join(QLatin1Char(','));
    };
    std::vector<GeneratedRule> out;
    for (int i = 0; i < n; ++i) {
        GeneratedRule g;
        QStringList parts;
        const int f = pick(1, 100);
        // Out of 100 this gives 5 minutely, 5 hourly, 20 daily, 25 weekly, 25 monthly and 20
        // yearly rules on average.
        const char* freq = f <= 5 ? "MINUTELY" : f <= 10 ? "HOURLY" : f <= 30 ? "DAILY" : f <= 55 ? "WEEKLY" : f <= 80 ? "MONTHLY" : "YEARLY";
        parts << QStringLiteral("FREQ=%1").arg(QLatin1String(freq));
        // Must match the first two limits on the line above. With 10 here and a different limit
        // for HOURLY, some rules would be reckoned on the wrong clock.
        g.elapsed = f <= 10;
        // Half the rules keep interval 1 and leave the part out. Days and longer go up to 4, while
        // minutes and hours go up to 90, so that steps longer than an hour or a day are covered.
        const int interval = chance(50) ? 1 : pick(2, g.elapsed ? 90 : 4);
        if (interval > 1)
            parts << QStringLiteral("INTERVAL=%1").arg(interval);
        const QString fr = QLatin1String(freq);
        if (fr == QLatin1String("DAILY")) {
            if (chance(30))
                parts << QStringLiteral("BYDAY=") + plainDays(4).join(QLatin1Char(','));
            // The month and the month day exclude each other here. Drawn together they could make
            // a date that does not exist, such as February 30, which the model refuses.
            if (chance(15))
                parts << QStringLiteral("BYMONTH=%1").arg(pick(1, 12));
            else if (chance(15))
                parts << QStringLiteral("BYMONTHDAY=%1").arg(chance(70) ? pick(1, 31) : -pick(1, 3));
        } else if (fr == QLatin1String("WEEKLY")) {
            // Without BYDAY the weekday comes from the start of the series, which both sides have
            // to work out for themselves.
            if (chance(70))
                parts << QStringLiteral("BYDAY=") + plainDays(4).join(QLatin1Char(','));
            // One month from each half of the year, so the two are distinct and in order.
            if (chance(15))
                parts << QStringLiteral("BYMONTH=%1,%2").arg(pick(1, 6)).arg(pick(7, 12));
            // The week start only matters when weeks are skipped. Take INTERVAL=2;BYDAY=TU,SU from
            // a Tuesday: with weeks from Monday, the Sunday five days later is in the same week
            // and counts; with weeks from Sunday it opens the next week, which is skipped.
            if (interval > 1 && chance(40))
                parts << QStringLiteral("WKST=%1").arg(QLatin1String(days[pick(0, 6)]));
        } else if (fr == QLatin1String("MONTHLY")) {
            // Five shapes of monthly rule with equal odds. Case 0 adds nothing, so the day of the
            // month comes from the start.
            switch (pick(0, 4)) {
            case 0: break;
            case 1: {
                QStringList md;
                for (int k = pick(1, 3); k > 0; --k)
                    md << QString::number(chance(80) ? pick(1, 31) : -pick(1, 5));
                // Only equal texts are removed. 31 and -1 can both stay and name the same day in a
                // month of 31 days, so the two sides also have to agree on overlapping days.
                md.removeDuplicates();
                parts << QStringLiteral("BYMONTHDAY=") + md.join(QLatin1Char(','));
                break;
            }
            case 2: parts << QStringLiteral("BYDAY=") + numberedDays(2).join(QLatin1Char(',')); break;
            case 3:
                parts << QStringLiteral("BYDAY=") + plainDays(5).join(QLatin1Char(','));
                // BYSETPOS picks from the dates that BYDAY yields in the month, and the model
                // refuses it without such a set, so the two are added together.
                parts << QStringLiteral("BYSETPOS=") + positions();
                break;
            // A weekday without a number means each such weekday of the month, unlike case 2,
            // which picks out single ones.
            case 4: parts << QStringLiteral("BYDAY=") + plainDays(1).join(QLatin1Char(',')); break;
            }
        } else if (fr == QLatin1String("YEARLY")) {
            // Seven shapes of yearly rule with equal odds; the order of the labels has no effect.
            switch (pick(0, 6)) {
            case 0: break;
            case 1: parts << QStringLiteral("BYMONTH=%1,%2").arg(pick(1, 6)).arg(pick(7, 12)); break;
            // With no BYMONTH these days apply to every month of the year, and a month without the
            // positive day simply gives no date for it.
            case 5: parts << QStringLiteral("BYMONTHDAY=%1,%2").arg(pick(1, 31)).arg(-pick(1, 3)); break;
            case 6: {
                // Without BYMONTH the number counts weekdays within the year and not the month.
                // Each weekday comes at least 52 times a year, so 52 is the largest that every
                // year has.
                static const int weeks[] = {1, 10, 20, 52, -1, -5};
                parts << QStringLiteral("BYDAY=%1%2").arg(weeks[pick(0, 5)]).arg(QLatin1String(days[pick(0, 6)]));
                break;
            }
            case 2:
                parts << QStringLiteral("BYMONTH=%1").arg(pick(1, 12));
                // Stops at 28, the last day that every month has, so the rule is valid whichever
                // month was drawn.
                parts << QStringLiteral("BYMONTHDAY=%1").arg(pick(1, 28));
                break;
            case 3:
                parts << QStringLiteral("BYMONTH=%1").arg(pick(1, 12));
                // With BYMONTH present the number counts within that month: BYMONTH=5;BYDAY=2MO is
                // the second Monday of May.
                parts << QStringLiteral("BYDAY=") + numberedDays(1).join(QLatin1Char(','));
                break;
            case 4:
                parts << QStringLiteral("BYMONTH=%1").arg(pick(1, 12));
                parts << QStringLiteral("BYDAY=") + plainDays(3).join(QLatin1Char(','));
                parts << QStringLiteral("BYSETPOS=") + positions();
                break;
            }
        }
        // Days from 1 January 2021 to 30 December 2030, a span that takes in the leap days of 2024
        // and 2028.
        const QDate seedDay = QDate(2021, 1, 1).addDays(pick(0, 3650));
        // Hours the clock never skips or repeats, so both sides read the same wall clock.
        g.seed = QDateTime(seedDay, QTime(pick(5, 22), pick(0, 3) * 15), Qt::UTC);
        if (g.elapsed) {
            // Within a few days: stepping through a year of minutes would only make the test slow.
            g.completion = g.seed.addSecs(qint64(pick(-180, 5000)) * 60);
        } else {
            // A completion may come up to three days before the seed. The script takes the later
            // of start and completion, so catching up early still moves on by one occurrence.
            g.completion = g.seed.addDays(pick(-3, 400)).addSecs(qint64(pick(0, 600)) * 60);
            // The added minutes can run into the night: 18:00 plus 480 minutes is 02:00, an hour
            // the clock may skip or repeat. Such times are moved to noon of the day they landed
            // on.
            if (g.completion.time().hour() < 5 || g.completion.time().hour() > 22)
                g.completion.setTime(QTime(12, 0));
        }
        // A quarter of the rules end by COUNT and a fifth by an UNTIL with a time. A tenth end by
        // a date alone, but only for days and longer. The rest stay open. COUNT and UNTIL are kept
        // apart because the model refuses them together.
        const int end = pick(1, 100);
        if (end <= 25) {
            // At least 2, so there is something after the start, and at most 8, the number of
            // occurrences that the script returns, so a counted series fits in its answer whole.
            parts << QStringLiteral("COUNT=%1").arg(pick(2, 8));
        } else if (end <= 45) {
            // The Z is written only for minutes and hours, whose digits are UTC already. The
            // script just cuts it off and converts nothing, so a Z on a local rule would shift the
            // end on the model's side alone.
            const QDateTime until = g.seed.addDays(pick(30, 700)).addSecs(qint64(pick(0, 23)) * 3600);
            parts << QStringLiteral("UNTIL=") + until.toString(QStringLiteral("yyyyMMddTHHmmss"))
                         + (g.elapsed ? QStringLiteral("Z") : QString());
        } else if (end <= 55 && !g.elapsed) {
            parts << QStringLiteral("UNTIL=") + g.seed.date().addDays(pick(30, 700)).toString(QStringLiteral("yyyyMMdd"));
        }
        g.rule = parts.join(QLatin1Char(';'));
        out.push_back(g);
    }
    return out;
}

// Between the model's dates (UTC) and the wall clock a rule is reckoned on.
QDateTime fromWall(const QString& wall, bool elapsed)
{
    // A string without an offset is read as local time. `setTimeSpec` then relabels the digits
    // without converting them. With Berlin as the zone, 2026-07-01T09:00:00 becomes 07:00 UTC for
    // a daily rule and stays 09:00 UTC for an hourly one.
    QDateTime d = QDateTime::fromString(wall, Qt::ISODate);
    if (elapsed)
        d.setTimeSpec(Qt::UTC);
    return d.toUTC();
}

QString toWall(const QDateTime& date, bool elapsed)
{
    // The same word that `wallOrNone` gives for a JSON null, so a series that has ended on both
    // sides compares as equal text.
    if (!date.isValid())
        return QStringLiteral("(none)");
    return (elapsed ? date.toUTC() : date.toLocalTime()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString wallOrNone(const QJsonValue& v) { return v.isString() ? v.toString() : QStringLiteral("(none)"); }

// The model is checked in three ways for each rule: step by step along the series, catching up,
// and from completion. All the rules go to a single Python process, one JSON object per line, and
// the answers are matched back by `id`.
TEST(RepetitionRuleOccurrences, AgreeWithDateutilForEveryScheduleType)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable())
        GTEST_SKIP() << "/usr/bin/python3 is not installed: the comparison with dateutil needs it";
    // A zone with daylight saving: days and longer must keep their wall-clock time across it.
    LocalTimeZone zone("Europe/Berlin");
    ASSERT_TRUE(berlinIsLocal()) << "no time zone data for Europe/Berlin";

    const std::vector<GeneratedRule> rules = generateRules(300);
    QByteArray input;
    for (size_t i = 0; i < rules.size(); ++i) {
        const GeneratedRule& g = rules[i];
        QJsonObject c{{QStringLiteral("id"), int(i)},
                      {QStringLiteral("rule"), g.rule},
                      {QStringLiteral("elapsed"), g.elapsed},
                      {QStringLiteral("seed"), g.seed.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                      {QStringLiteral("completion"), g.completion.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))}};
        // Compact form, because the script parses line by line and an object spread over several
        // lines could not be read.
        input += QJsonDocument(c).toJson(QJsonDocument::Compact) + '\n';
    }
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(dateutilScript)});
    ASSERT_TRUE(process.waitForStarted(5000));
    process.write(input);
    // The end of input ends the script's loop. Without it Python would go on waiting for lines and
    // the wait below would run into its time limit.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(20000));
    // The script exits with 3 only when the import fails. An uncaught Python error exits with 1
    // and is reported as a failure below.
    if (process.exitCode() == 3)
        GTEST_SKIP() << "python3-dateutil is not installed: the comparison of repetition rules needs it";
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');

    // Differences are collected and not asserted one by one, so a single run shows up to ten of
    // them and how many there are.
    QStringList mismatches;
    int compared = 0, exhaustedSeen = 0;
    auto expectSame = [&](const GeneratedRule& g, const char* what, const QString& expected, const QDateTime& got) {
        ++compared;
        const QString mine = toWall(got, g.elapsed);
        if (mine != expected)
            mismatches << QStringLiteral("%1 [%2] seed %3 completion %4: dateutil %5, model %6")
                              .arg(g.rule, QLatin1String(what), g.seed.toString(Qt::ISODate), g.completion.toString(Qt::ISODate),
                                   expected, mine);
    };
    for (const QByteArray& line : lines) {
        // The output ends with a newline, so the split leaves an empty last piece.
        if (line.isEmpty())
            continue;
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        const GeneratedRule& g = rules.at(size_t(r.value(QStringLiteral("id")).toInt()));
        platform::Error error;
        // The generator is meant to yield only rules that the model takes, so a refusal here is a
        // failure of its own. It also protects the unchecked `makeRule` calls below.
        ASSERT_TRUE(makeRule(g.rule, VLMRepetitionScheduleTypeRegularly, false, &error))
            << qPrintable(g.rule) << ": " << qPrintable(error.localizedDescription());
        if (!r.value(QStringLiteral("start")).isString()) {
            // A start the rule never meets (the 31st in months of 30 days): no date on either side.
            const QDateTime seed = fromWall(g.seed.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), g.elapsed);
            // Asking from a minute earlier lets the seed itself count as an occurrence. If the
            // model does find a date, the seed is passed only as a marker for "some date", so the
            // comparison with "(none)" fails.
            expectSame(g, "no start", QStringLiteral("(none)"), makeRule(g.rule)->occurrencesAfter(seed.addSecs(-60), 1).empty() ? QDateTime() : seed);
            continue;
        }
        const QDateTime start = fromWall(r.value(QStringLiteral("start")).toString(), g.elapsed);
        const QDateTime completion = fromWall(g.completion.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), g.elapsed);

        // Regularly: each completion (in time) moves on by one, COUNT
        // counting down in the rule the action keeps.
        const QJsonArray series = r.value(QStringLiteral("series")).toArray();
        // The rule and the due date move on together, as they would on an action. COUNT=3 becomes
        // COUNT=2 and then COUNT=1, and the next step has to report the end.
        QString rule = g.rule;
        QDateTime due = start;
        for (qsizetype k = 1; k < 8; ++k) {
            const auto current = makeRule(rule);
            ASSERT_TRUE(current) << qPrintable(rule);
            // Completing a day before the due date means that nothing was missed, so each step
            // must move on by exactly one occurrence. Only the due date, the last of the three, is
            // set.
            const VLMRepetitionRule::Step step = current->nextOccurrence({QDateTime(), QDateTime(), due}, due.addDays(-1));
            // The answer holds up to 8 dates and k stops at 7, so running past its end means that
            // the series is over and was not merely cut off.
            if (k >= series.size()) {
                if (!step.exhausted)
                    mismatches << QStringLiteral("%1 [series %2]: dateutil ends, model gives %3").arg(g.rule).arg(k).arg(toWall(step.dates.due, g.elapsed));
                ++exhaustedSeen;
                break;
            }
            expectSame(g, "series", series.at(k).toString(), step.exhausted ? QDateTime() : step.dates.due);
            // The comparison above has already recorded an early end as a mismatch, and there is
            // no due date left to go on from.
            if (step.exhausted)
                break;
            rule = step.ruleString;
            due = step.dates.due;
        }
        // Regularly, catching up: the first occurrence after the completion.
        const auto catchingUp = makeRule(g.rule, VLMRepetitionScheduleTypeRegularly, true);
        const VLMRepetitionRule::Step caught = catchingUp->nextOccurrence({QDateTime(), QDateTime(), start}, completion);
        expectSame(g, "catch up", wallOrNone(r.value(QStringLiteral("catchUp"))), caught.exhausted ? QDateTime() : caught.dates.due);
        // From completion: counted from the completion's day, at the occurrence's time.
        const auto fromCompletion = makeRule(g.rule, VLMRepetitionScheduleTypeFromCompletion);
        // For days and longer only the day of the completion counts. With FREQ=DAILY;INTERVAL=3
        // and a start at 09:00, completing on 10 June at 14:20 gives 13 June at 09:00. For minutes
        // and hours the completion's own time is the base.
        const VLMRepetitionRule::Step after = fromCompletion->nextOccurrence({QDateTime(), QDateTime(), start}, completion);
        expectSame(g, "from completion", wallOrNone(r.value(QStringLiteral("fromCompletion"))),
                   after.exhausted ? QDateTime() : after.dates.due);
    }
    // Guards against a comparison that passes because little was compared, as when the script
    // answers for only some of the rules. Five per rule is an average over the whole run.
    EXPECT_GE(compared, int(rules.size()) * 5) << "every rule was compared";
    // Ends are rarer than steps, so they get a minimum of their own.
    EXPECT_GT(exhaustedSeen, 20) << "series that end were among them";
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.size() << " mismatches, the first:\n"
                                      << qPrintable(mismatches.mid(0, 10).join(QLatin1Char('\n')));
}

TEST(RepetitionRuleOccurrences, DaysKeepTheirWallClockTimeAcrossDaylightSaving)
{
    LocalTimeZone zone("Europe/Berlin"); // clocks go forward on 29 March 2026, back on 25 October
    ASSERT_TRUE(berlinIsLocal()) << "no time zone data for Europe/Berlin";
    // The last case also shows that each date is worked out from the original 02:30. After the
    // skipped hour on the 29th the time goes back to 02:30 on the 30th and does not stay at 03:30.
    const struct {
        const char* rule;
        const char* start;
        QStringList expected;
    } cases[] = {
        {"FREQ=DAILY", "2026-03-27T09:00", {"2026-03-28T09:00", "2026-03-29T09:00", "2026-03-30T09:00"}},
        {"FREQ=WEEKLY;BYDAY=SU", "2026-10-18T09:00", {"2026-10-25T09:00", "2026-11-01T09:00"}},
        // Minutes and hours are elapsed time: the skipped hour is not waited for.
        {"FREQ=HOURLY", "2026-03-29T00:30", {"2026-03-29T01:30", "2026-03-29T03:30", "2026-03-29T04:30"}},
        // A time the clock skips is read as the time after the gap.
        {"FREQ=DAILY", "2026-03-28T02:30", {"2026-03-29T03:30", "2026-03-30T02:30"}},
    };
    for (const auto& c : cases) {
        const auto rule = makeRule(QString::fromLatin1(c.rule));
        ASSERT_TRUE(rule);
        // The start itself is not among the results. The number asked for is the number expected,
        // so this checks the dates and not where a series ends.
        EXPECT_EQ(walls(rule->occurrencesAfter(local(c.start), int(c.expected.size()))), c.expected) << c.rule;
    }
    // Daily at nine is an hour less in UTC once summer time begins.
    const auto daily = makeRule(QStringLiteral("FREQ=DAILY"));
    // 09:00 on the 28th is 08:00 UTC. Adding a plain 24 hours would give 08:00 UTC again, which is
    // 10:00 on the summer clock.
    const std::vector<QDateTime> utc = daily->occurrencesAfter(local("2026-03-28T09:00"), 2);
    EXPECT_EQ(utc.at(0), at("2026-03-29T07:00:00.000"));
    EXPECT_EQ(utc.at(1), at("2026-03-30T07:00:00.000"));
}

TEST(RepetitionRuleOccurrences, SeriesEndByCountOrUntil)
{
    LocalTimeZone zone("Europe/Berlin");
    ASSERT_TRUE(berlinIsLocal()) << "no time zone data for Europe/Berlin";
    // An occurrence exactly at UNTIL still counts, as the 09:00:00 case shows. 06:59:59 UTC is
    // 08:59:59 in Berlin in June, one second too early for the 17th.
    const struct {
        const char* rule;
        QStringList expected;
    } cases[] = {
        // The start is the first of the count.
        {"FREQ=DAILY;COUNT=3", {"2026-06-16T09:00", "2026-06-17T09:00"}},
        {"FREQ=DAILY;COUNT=1", {}},
        // A date alone lasts to the end of that day.
        {"FREQ=DAILY;UNTIL=20260617", {"2026-06-16T09:00", "2026-06-17T09:00"}},
        {"FREQ=DAILY;UNTIL=20260617T090000", {"2026-06-16T09:00", "2026-06-17T09:00"}},
        {"FREQ=DAILY;UNTIL=20260617T065959Z", {"2026-06-16T09:00"}},
        {"FREQ=DAILY;UNTIL=20260601", {}},
    };
    for (const auto& c : cases) {
        const auto rule = makeRule(QString::fromLatin1(c.rule));
        ASSERT_TRUE(rule) << c.rule;
        // Ten are asked for, more than any case has, so the list has to end because of the rule.
        EXPECT_EQ(walls(rule->occurrencesAfter(local("2026-06-15T09:00"), 10)), c.expected) << c.rule;
    }
    EXPECT_EQ(makeRule(QStringLiteral("FREQ=DAILY;COUNT=3"))->remainingCount(), 3);
    // The end of the day is the local one, down to the last millisecond.
    EXPECT_EQ(makeRule(QStringLiteral("FREQ=DAILY;UNTIL=20260617"))->until(), local("2026-06-17T23:59:59.999"));
    EXPECT_FALSE(makeRule(QStringLiteral("FREQ=DAILY"))->until().isValid());

    // A step counts the occurrences it passes off the rule the action keeps.
    const auto rule = makeRule(QStringLiteral("FREQ=DAILY;COUNT=5"), VLMRepetitionScheduleTypeRegularly, true);
    // The five occurrences are 10 to 14 June. Completing at noon on the 12th passes the 10th, 11th
    // and 12th, so the next is the 13th and two remain, the 13th and the 14th.
    const VLMRepetitionRule::Step late = rule->nextOccurrence({{}, {}, local("2026-06-10T09:00")}, local("2026-06-12T12:00"));
    ASSERT_FALSE(late.exhausted);
    EXPECT_EQ(wallOf(late.dates.due), QStringLiteral("2026-06-13T09:00"));
    EXPECT_EQ(late.occurrencesPassed, 3);
    EXPECT_EQ(late.ruleString, QStringLiteral("FREQ=DAILY;COUNT=2"));
    // The last occurrence is on 14 June, so after the 20th nothing is left to catch up to, even
    // though the count was not used up step by step.
    EXPECT_TRUE(rule->nextOccurrence({{}, {}, local("2026-06-10T09:00")}, local("2026-06-20T12:00")).exhausted)
        << "caught up past its last occurrence";
}

// ---- what people read ----

TEST(RepetitionRuleSummary, ReadsAsASentence)
{
    EnglishLocale english;
    const int regularly = VLMRepetitionScheduleTypeRegularly, fromCompletion = VLMRepetitionScheduleTypeFromCompletion;
    // Expectations with a count go through `VLMTr::tr`, because Qt leaves "(s)" in the text when
    // no catalogue supplies plural forms. The table also fixes the order of the words: days, month
    // days and months are listed in calendar order whatever order the rule has, so TH,MO reads
    // "Monday and Thursday".
    const struct {
        const char* rule;
        int scheduleType;
        QString expected;
    } cases[] = {
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=TH,MO", regularly,
         VLMTr::tr("Repeats every %n week(s) on %1", nullptr, 2).arg(QStringLiteral("Monday and Thursday"))},
        {"FREQ=MONTHLY;BYDAY=-1FR", regularly, QStringLiteral("Repeats monthly on the last Friday")},
        {"FREQ=DAILY;INTERVAL=3", fromCompletion, VLMTr::tr("Repeats %n day(s) after completion", nullptr, 3)},
        {"FREQ=DAILY", regularly, QStringLiteral("Repeats daily")},
        {"FREQ=HOURLY", regularly, QStringLiteral("Repeats hourly")},
        {"FREQ=MINUTELY;INTERVAL=30", regularly, VLMTr::tr("Repeats every %n minute(s)", nullptr, 30)},
        {"FREQ=WEEKLY", fromCompletion, VLMTr::tr("Repeats %n week(s) after completion", nullptr, 1)},
        {"FREQ=MONTHLY;BYMONTHDAY=15,1", regularly, QStringLiteral("Repeats monthly on day 1 and day 15")},
        {"FREQ=MONTHLY;BYMONTHDAY=-1", regularly, QStringLiteral("Repeats monthly on the last day")},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", regularly, QStringLiteral("Repeats monthly on the last weekday")},
        {"FREQ=MONTHLY;BYDAY=1MO,3MO", regularly, QStringLiteral("Repeats monthly on the first Monday and the third Monday")},
        {"FREQ=YEARLY;BYMONTH=11;BYDAY=4TH", regularly, QStringLiteral("Repeats yearly on the fourth Thursday of November")},
        {"FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=3", regularly, QStringLiteral("Repeats yearly on March 3")},
        {"FREQ=YEARLY;BYMONTH=12,6", regularly, QStringLiteral("Repeats yearly in June and December")},
        {"FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", regularly,
         QStringLiteral("Repeats weekly on Monday, Tuesday, Wednesday, Thursday, and Friday")},
        {"FREQ=WEEKLY;BYDAY=MO", fromCompletion, QStringLiteral("Repeats weekly on Monday, counted from completion")},
        {"FREQ=DAILY;COUNT=3", regularly,
         VLMTr::tr("%1 (%n occurrence(s) left)", "a repetition's description, then how many times it still comes", 3)
             .arg(QStringLiteral("Repeats daily"))},
        {"FREQ=DAILY;UNTIL=20261231", regularly, QStringLiteral("Repeats daily (until Thursday, December 31, 2026)")},
        // Rules without words of their own are shown as they are.
        {"FREQ=MONTHLY;BYMONTHDAY=13;BYDAY=FR", regularly, QStringLiteral("Repeats by the rule “FREQ=MONTHLY;BYMONTHDAY=13;BYDAY=FR”")},
        {"FREQ=MONTHLY;BYMONTHDAY=13;BYDAY=FR", fromCompletion,
         QStringLiteral("Repeats after completion by the rule “FREQ=MONTHLY;BYMONTHDAY=13;BYDAY=FR”")},
    };
    for (const auto& c : cases) {
        const auto rule = makeRule(QString::fromLatin1(c.rule), c.scheduleType);
        ASSERT_TRUE(rule) << c.rule;
        EXPECT_EQ(rule->summaryText(), c.expected) << c.rule;
    }
    // The counts and names are in the sentence whatever the catalogue holds.
    const QString twoWeeks = makeRule(QStringLiteral("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH"))->summaryText();
    // The text is cut before the plural ending, so it matches "week", "weeks" and "week(s)" alike.
    EXPECT_TRUE(twoWeeks.contains(QLatin1String("every 2 week"))) << qPrintable(twoWeeks);
    EXPECT_TRUE(twoWeeks.endsWith(QLatin1String("on Monday and Thursday"))) << qPrintable(twoWeeks);
    EXPECT_TRUE(makeRule(QStringLiteral("FREQ=DAILY;INTERVAL=3"), fromCompletion)->summaryText().startsWith(QLatin1String("Repeats 3 day")));
}

// ---- methods and the older repetitions ----

TEST(RepetitionConversions, MethodsScheduleTypesAndAnchors)
{
    // The anchor only counts for schedules from completion, and there only the start date gives
    // defer again. A planned anchor becomes due again, so converting to a method and back does not
    // restore it.
    const struct {
        int scheduleType;
        QString anchor;
        int method;
    } lossy[] = {
        {VLMRepetitionScheduleTypeRegularly, VLMTaskDateDue, VLMRepetitionMethodFixed},
        {VLMRepetitionScheduleTypeRegularly, VLMTaskDateToStart, VLMRepetitionMethodFixed},
        {VLMRepetitionScheduleTypeFromCompletion, VLMTaskDateToStart, VLMRepetitionMethodDeferAgain},
        {VLMRepetitionScheduleTypeFromCompletion, VLMTaskDateDue, VLMRepetitionMethodDueAgain},
        {VLMRepetitionScheduleTypeFromCompletion, VLMTaskDatePlanned, VLMRepetitionMethodDueAgain},
        {VLMRepetitionScheduleTypeNone, VLMTaskDateDue, VLMRepetitionMethodNone},
    };
    for (const auto& c : lossy)
        EXPECT_EQ(VLMRepetitionRule::lossyRepetitionMethodFromScheduleType(c.scheduleType, c.anchor), c.method)
            << c.scheduleType << " " << qPrintable(c.anchor);

    // The other direction, from a method to a schedule type and an anchor. The unknown method 7 is
    // treated like none: no schedule, the due date as anchor and an empty stored string.
    const struct {
        int method;
        int scheduleType;
        QString anchor;
        QString stored;
    } methods[] = {
        {VLMRepetitionMethodFixed, VLMRepetitionScheduleTypeRegularly, VLMTaskDateDue, QStringLiteral("fixed")},
        {VLMRepetitionMethodDeferAgain, VLMRepetitionScheduleTypeFromCompletion, VLMTaskDateToStart, QStringLiteral("start-after-completion")},
        {VLMRepetitionMethodDueAgain, VLMRepetitionScheduleTypeFromCompletion, VLMTaskDateDue, QStringLiteral("due-after-completion")},
        {VLMRepetitionMethodNone, VLMRepetitionScheduleTypeNone, VLMTaskDateDue, QString()},
        {7, VLMRepetitionScheduleTypeNone, VLMTaskDateDue, QString()},
    };
    for (const auto& c : methods) {
        EXPECT_EQ(VLMRepetitionScheduleTypeFromRepetitionMethod(c.method), c.scheduleType) << c.method;
        EXPECT_EQ(VLMRepetitionAnchorDateKeyFromRepetitionMethod(c.method), c.anchor) << c.method;
        EXPECT_EQ(VLMRepetitionMethodToString(c.method), c.stored) << c.method;
        // None and the unknown method share the empty string, so it could not lead back to both of
        // them.
        if (!c.stored.isEmpty())
            EXPECT_EQ(VLMRepetitionMethodFromString(c.stored), c.method);
    }
    // Unknown text reads as no repetition and not as one of the real methods.
    EXPECT_EQ(VLMRepetitionMethodFromString(QStringLiteral("sometimes")), VLMRepetitionMethodNone);
}

TEST(RepetitionConversions, SimpleRepetitionsAndRules)
{
    // `@` goes with 1 in the third field and the fixed method, `~` with 0 and due again. `m` is a
    // month and `min` a minute. An interval of 1 is left out of the rule, so @1m becomes plain
    // FREQ=MONTHLY.
    const struct {
        const char* string;
        VLMRepetition repetition;
        const char* rule;
        int method;
    } cases[] = {
        {"@2w", {VLMRepetitionUnitWeek, 2, 1, 0}, "FREQ=WEEKLY;INTERVAL=2", VLMRepetitionMethodFixed},
        {"~3d", {VLMRepetitionUnitDay, 3, 0, 0}, "FREQ=DAILY;INTERVAL=3", VLMRepetitionMethodDueAgain},
        {"@1m", {VLMRepetitionUnitMonth, 1, 1, 0}, "FREQ=MONTHLY", VLMRepetitionMethodFixed},
        {"~1y", {VLMRepetitionUnitYear, 1, 0, 0}, "FREQ=YEARLY", VLMRepetitionMethodDueAgain},
        {"@90min", {VLMRepetitionUnitMinute, 90, 1, 0}, "FREQ=MINUTELY;INTERVAL=90", VLMRepetitionMethodFixed},
        {"~4h", {VLMRepetitionUnitHour, 4, 0, 0}, "FREQ=HOURLY;INTERVAL=4", VLMRepetitionMethodDueAgain},
    };
    for (const auto& c : cases) {
        VLMRepetition read;
        ASSERT_TRUE(VLMRepetitionFromString(QString::fromLatin1(c.string), &read)) << c.string;
        EXPECT_EQ(read, c.repetition) << c.string;
        EXPECT_EQ(VLMRepetitionToString(c.repetition), QString::fromLatin1(c.string));

        QString rule;
        int method = 0;
        ASSERT_TRUE(VLMRepetitionRuleStringFromRepetition(c.repetition, &rule, &method)) << c.string;
        EXPECT_EQ(rule, QString::fromLatin1(c.rule));
        EXPECT_EQ(method, c.method);
        VLMRepetition back;
        // The rule text holds only the unit and the interval; the method has to be handed back
        // with it to restore the third field. FREQ=DAILY;INTERVAL=3 is ~3d only together with due
        // again.
        ASSERT_TRUE(VLMRepetitionFromRepetitionRuleString(rule, method, &back)) << c.rule;
        EXPECT_EQ(back, c.repetition) << "the rule reads back as the repetition it came from: " << c.rule;
    }
    // Words are accepted as well as the short form, and the output pointer may be null when a
    // caller only wants to know whether the text can be read.
    EXPECT_TRUE(VLMRepetitionFromString(QStringLiteral("2 weeks"), nullptr));
    EXPECT_FALSE(VLMRepetitionFromString(QStringLiteral("whenever"), nullptr));
    // Without a unit, or with a count of zero, there is no repetition to write, and the result is
    // an empty string.
    EXPECT_TRUE(VLMRepetitionToString({VLMRepetitionUnitNone, 1, 0, 0}).isEmpty());
    EXPECT_TRUE(VLMRepetitionToString({VLMRepetitionUnitDay, 0, 0, 0}).isEmpty());

    platform::Error error;
    // 9 is not a known unit. The error is still reported when both output pointers are null.
    EXPECT_FALSE(VLMRepetitionRuleStringFromRepetition({9, 1, 0, 0}, nullptr, nullptr, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorRepetitionNotExpressible));
    // Rules that say more than a unit and a count have no simple form.
    for (const char* rule : {"FREQ=WEEKLY;BYDAY=MO", "FREQ=DAILY;COUNT=3", "FREQ=WEEKLY;WKST=SU"}) {
        // All three rules are valid, so the error says "not expressible" and not "invalid". Even
        // WKST=SU is refused, though it moves no date in a plain weekly rule: the conversion gives
        // up rather than drop a part.
        EXPECT_FALSE(VLMRepetitionFromRepetitionRuleString(QString::fromLatin1(rule), VLMRepetitionMethodFixed, nullptr, &error)) << rule;
        EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorRepetitionNotExpressible)) << rule;
    }
    // A rule that cannot be read at all gives the other code, so callers can tell bad text from a
    // good rule that is too rich for the simple form.
    EXPECT_FALSE(VLMRepetitionFromRepetitionRuleString(QStringLiteral("FREQ=NEVER"), VLMRepetitionMethodFixed, nullptr, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorInvalidRepetitionRule));
    EXPECT_EQ(VLMRepetitionDefaultRepetitionUnit, VLMRepetitionUnitWeek);
    // Goes through the same checks as a rule that a person enters, so tightening the parser cannot
    // leave the built-in default refused.
    EXPECT_TRUE(makeRule(VLMRepetitionRuleDefaultRuleString)) << "the default rule is one";
}

} // namespace
