// What a person types into a date field and what the field shows, for a fixed
// "now" (Monday 15 June 2026, 12:00 in Berlin) and fixed locales: phrases to
// dates, dates to texts, and every text the formatter writes reading back as
// the date it shows.
#include "TesselFoundation/VLRelativeDateFormatter.h"
#include "TesselFoundation/VLRelativeDateParser.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Must stay above mondayNoon: at() reads it while mondayNoon is being initialised, and such
// objects in one file are initialised from top to bottom.
const QTimeZone berlin("Europe/Berlin");

// The default of 17:00 equals the default time set on the parser and the formatter, so at(2026, 6,
// 16) means "that day, no time given". Changing one requires changing the others.
QDateTime at(int y, int mo, int d, int h = 17, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), berlin);
}

const QDateTime mondayNoon = at(2026, 6, 15, 12, 0);

VLRelativeDateParser parser(const char* locale, const QDateTime& now = mondayNoon)
{
    VLRelativeDateParser p;
    p.setLocale(QLocale(QString::fromLatin1(locale)));
    p.setTimeZone(berlin);
    // The clock keeps its own copy of now. The parameter is a reference, possibly to a temporary,
    // and the parser outlives this call.
    p.setClock([now] { return now; });
    p.setDefaultTime(QTime(17, 0));
    return p;
}

// Built with the same locale, zone, clock and default time as parser(), so texts and phrases in
// these tests refer to the same moment.
VLRelativeDateFormatter formatter(const char* locale, bool relative = true)
{
    VLRelativeDateFormatter f;
    f.setLocale(QLocale(QString::fromLatin1(locale)));
    f.setTimeZone(berlin);
    f.setClock([] { return mondayNoon; });
    f.setDefaultTime(QTime(17, 0));
    f.setUsesRelativeDayNames(relative);
    return f;
}

struct PhraseCase {
    const char* text;
    QDateTime expected;
};

// A phrase that gives no date ends this helper, since there is nothing to compare, but not the
// calling test. A wrong date is reported and the remaining phrases still run.
void expectPhrases(const VLRelativeDateParser& p, std::initializer_list<PhraseCase> cases)
{
    for (const PhraseCase& c : cases) {
        const std::optional<QDateTime> date = p.dateFromString(QString::fromUtf8(c.text));
        ASSERT_TRUE(date.has_value()) << c.text;
        // Equal QDateTime values mean the same instant, whatever zone each is expressed in; the
        // message converts to Berlin so that both sides can be compared by eye.
        EXPECT_EQ(*date, c.expected) << c.text << " gave " << qPrintable(date->toTimeZone(berlin).toString(Qt::ISODate));
    }
}

} // namespace

// Units and bare numbers need care: "+2m" is two months while "30 min" is minutes, "+3" is three
// days ahead while "25" is the 25th of the month, and "3rd" falls in July because 3 June has
// passed. "+2h" counts from noon to 14:00, whereas "+3d" drops the clock time and takes 17:00.
TEST(VLRelativeDateParser, ReadsDaysOffsetsAndTimesRelativeToNow)
{
    // Without zone data every expected date would be invalid and the failures below would hide the
    // cause.
    ASSERT_TRUE(berlin.isValid()) << "no time zone data for Europe/Berlin";
    // Today is a Monday, so "mon" is a week ahead, the 22nd. "jun 1" has passed and moves to 2027,
    // but "Mon, Jun 1" stays in 2026 because that day was a Monday. In the same way "sat dec 25"
    // skips 2026, where the 25th is a Friday, and lands in 2027.
    expectPhrases(parser("en_US"), {
        // Days take the default time; "now" and hour offsets keep now's.
        {"today", at(2026, 6, 15)},
        {"TODAY", at(2026, 6, 15)},
        {"tomorrow", at(2026, 6, 16)},
        {"yesterday", at(2026, 6, 14)},
        {"now", mondayNoon},
        {"tomorrow 5pm", at(2026, 6, 16, 17)},
        {"tomorrow 9am", at(2026, 6, 16, 9)},
        {"tomorrow at 9:30 a.m.", at(2026, 6, 16, 9, 30)},
        {"tomorrow at 9", at(2026, 6, 16, 9)},
        {"tomorrow noon", at(2026, 6, 16, 12)},
        {"5pm tomorrow", at(2026, 6, 16, 17)},
        // Weekdays: the next one after today; "this" in the current week,
        // "next" in the following one, "last" the latest before today.
        {"mon", at(2026, 6, 22)},
        {"wed", at(2026, 6, 17)},
        {"Sunday", at(2026, 6, 21)},
        {"thurs", at(2026, 6, 18)},
        {"this fri", at(2026, 6, 19)},
        {"next mon", at(2026, 6, 22)},
        {"next fri", at(2026, 6, 26)},
        {"last fri", at(2026, 6, 12)},
        {"last mon", at(2026, 6, 8)},
        // Offsets.
        {"+3d", at(2026, 6, 18)},
        {"-1w", at(2026, 6, 8)},
        {"2w", at(2026, 6, 29)},
        {"3 days", at(2026, 6, 18)},
        {"in 2 weeks", at(2026, 6, 29)},
        {"2 weeks ago", at(2026, 6, 1)},
        {"+2m", at(2026, 8, 15)},
        {"1y", at(2027, 6, 15)},
        {"+3", at(2026, 6, 18)},
        {"next week", at(2026, 6, 22)},
        {"in 1 week and 2 days", at(2026, 6, 24)},
        {"+2h", at(2026, 6, 15, 14)},
        {"in 30 min", at(2026, 6, 15, 12, 30)},
        {"now +1d", at(2026, 6, 16, 12)},
        // Calendar dates: the next one from today, unless a year or weekday says otherwise.
        {"dec 25", at(2026, 12, 25)},
        {"25 dec", at(2026, 12, 25)},
        {"December 25th", at(2026, 12, 25)},
        {"dec 25, 2027", at(2027, 12, 25)},
        {"dec 25 2027 9:15 pm", at(2027, 12, 25, 21, 15)},
        {"jun 15", at(2026, 6, 15)},
        {"jun 1", at(2027, 6, 1)},
        {"Mon, Jun 1", at(2026, 6, 1)},
        {"Fri, Dec 25", at(2026, 12, 25)},
        {"sat dec 25", at(2027, 12, 25)},
        {"sept 3", at(2026, 9, 3)},
        {"25", at(2026, 6, 25)},
        {"3rd", at(2026, 7, 3)},
        {"12/25", at(2026, 12, 25)},
        {"12/25/27", at(2027, 12, 25)},
        {"12/25/2027", at(2027, 12, 25)},
        {"2026-12-25", at(2026, 12, 25)},
        {"2026-12-25 14:30", at(2026, 12, 25, 14, 30)},
        {"2026-12-25T14:30:00Z", QDateTime(QDate(2026, 12, 25), QTime(14, 30), Qt::UTC)},
        {"2026-12-25T14:30", at(2026, 12, 25, 14, 30)},
        // Times alone are today.
        {"5pm", at(2026, 6, 15, 17)},
        {"5 pm", at(2026, 6, 15, 17)},
        {"5:30 pm", at(2026, 6, 15, 17, 30)},
        {"5:30PM", at(2026, 6, 15, 17, 30)},
        {"12am", at(2026, 6, 15, 0)},
        {"12:15 pm", at(2026, 6, 15, 12, 15)},
        {"17:30", at(2026, 6, 15, 17, 30)},
        {"noon", at(2026, 6, 15, 12)},
        {"midnight", at(2026, 6, 15, 0)},
        {"5 o'clock", at(2026, 6, 15, 5)},
    });
}

TEST(VLRelativeDateParser, ReadsTheLocalesNamesAndDayMonthOrder)
{
    // "25/12" is read day first here. The third of March has passed by 15 June, so without a year
    // it moves to 2027; "Montag" on a Monday means the next one, the 22nd.
    expectPhrases(parser("de_DE"), {
        {"25.12.", at(2026, 12, 25)},
        {"25.12.2026", at(2026, 12, 25)},
        {"25.12.27", at(2027, 12, 25)},
        {"25/12", at(2026, 12, 25)},
        {"25. Dez.", at(2026, 12, 25)},
        {"25. Dezember 2027", at(2027, 12, 25)},
        {"3. März", at(2027, 3, 3)},
        {"mär 3", at(2027, 3, 3)},
        {"Mo., 22. Juni", at(2026, 6, 22)},
        {"Montag", at(2026, 6, 22)},
        {"Mittwoch, 09:00", at(2026, 6, 17, 9)},
        {"17:30", at(2026, 6, 15, 17, 30)},
        // English stays readable whatever the locale.
        {"tomorrow", at(2026, 6, 16)},
        {"dec 25", at(2026, 12, 25)},
    });
    // The language is still English, so only the region decides that 25 is the day; en_US reads
    // the same date from "12/25".
    expectPhrases(parser("en_GB"), {
        {"25/12", at(2026, 12, 25)},
        {"25/12/2026", at(2026, 12, 25)},
        {"Mon, 22 Jun", at(2026, 6, 22)},
    });
    // French abbreviates the weekday with a dot and puts no comma after it, so neither may be
    // required or rejected.
    expectPhrases(parser("fr_FR"), {
        {"lun. 22 juin", at(2026, 6, 22)},
        {"25 décembre", at(2026, 12, 25)},
        {"mercredi", at(2026, 6, 17)},
    });
}

TEST(VLRelativeDateParser, WeeksStartOnTheFirstWeekday)
{
    // Sunday 21 June: in a week starting on Sunday it begins the week; in one
    // starting on Monday it ends it.
    const QDateTime sunday = at(2026, 6, 21, 12);
    // The week runs from Sunday the 21st to Saturday the 27th, so "this mon" is the 22nd and "next
    // mon" the 29th.
    expectPhrases(parser("en_US", sunday), {
        {"this mon", at(2026, 6, 22)},
        {"next mon", at(2026, 6, 29)},
        {"this sat", at(2026, 6, 27)},
        {"mon", at(2026, 6, 22)},
    });
    VLRelativeDateParser mondayFirst = parser("en_US", sunday);
    // Overrides what the locale gives. The week is now the 15th to the 21st: "this mon" lies in
    // the past, "this sat" is the 20th and "next mon" the 22nd. Plain "mon" ignores weeks and
    // stays the 22nd in both.
    mondayFirst.setFirstDayOfWeek(Qt::Monday);
    expectPhrases(mondayFirst, {
        {"this mon", at(2026, 6, 15)},
        {"next mon", at(2026, 6, 22)},
        {"this sat", at(2026, 6, 20)},
        {"mon", at(2026, 6, 22)},
    });
    EXPECT_EQ(parser("de_DE").firstDayOfWeek(), Qt::Monday);
    // The German locale starts its week on Monday without being told, and the English "next" also
    // works with a German weekday name.
    expectPhrases(parser("de_DE", sunday), {{"next mon", at(2026, 6, 22)}, {"next Montag", at(2026, 6, 22)}});
}

TEST(VLRelativeDateParser, TextThatNamesNoDateGivesNone)
{
    const VLRelativeDateParser en = parser("en_US");
    const VLRelativeDateParser de = parser("de_DE");
    // Refused are parts given twice, words left without their number or unit, values out of range
    // and weekdays that contradict the date. "tomorrow 5" fails although "tomorrow at 9" is read:
    // a bare number after a day is not taken as an hour. "Tue, Dec 25" fails even though 25
    // December 2029 is a Tuesday, so the search for a matching year stops before that.
    for (const char* text : {"", "   ", "soon", "tomorrow tomorrow", "today 5pm 6pm", "next", "in", "in soon", "dec", "dec 32",
                             "feb 30", "13/13", "13/25/2026", "25:00", "13pm", "0am", "5:75", "tomorrow 5", "5 apples",
                             "@home", "Tue, Dec 25", "Tue, Dec 25, 2026", "+2h tomorrow", "2026-13-01", "2026-12-25T25:00",
                             "ago", "2 weeks ago ago", "next noon", "this week"}) {
        // A fresh error for each phrase, so that the code set by one phrase cannot pass for the
        // next.
        platform::Error error;
        EXPECT_FALSE(en.dateFromString(QString::fromUtf8(text), &error).has_value()) << text;
        EXPECT_TRUE(error.is(platform::CocoaErrorDomain, VLRelativeDateParserUnrecognizedDateError)) << text;
    }
    platform::Error error;
    EXPECT_FALSE(de.dateFromString(QStringLiteral("12/25"), &error).has_value()); // day 12 of month 25
    // The message quotes what was typed, so the user can see which text was refused.
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("12/25")));

    // An arbitrary earlier date that shows the out-parameter is written only on success: it
    // survives "whenever" and is replaced by "tomorrow".
    QDateTime kept = at(2020, 1, 1);
    EXPECT_FALSE(en.getDateValue(&kept, QStringLiteral("whenever")));
    EXPECT_EQ(kept, at(2020, 1, 1));
    EXPECT_TRUE(en.getDateValue(&kept, QStringLiteral("tomorrow")));
    EXPECT_EQ(kept, at(2026, 6, 16));
}

TEST(VLRelativeDateFormatter, WritesDatesAsAPersonReadsThemRelativeToNow)
{
    // The time is left out when it is the default 17:00. Days two to six ahead show the bare
    // weekday, 17 June as "Wednesday" and 21 June as "Sunday"; from seven days on the date
    // appears. Earlier days than yesterday show the date at once, and the year appears only when
    // it is not the current one. "Today" stays English in German.
    const struct {
        const char* locale;
        bool relative;
        QDateTime date;
        const char* expected;
    } cases[] = {
        {"en_US", true, at(2026, 6, 15), "Today"},
        {"en_US", true, at(2026, 6, 15, 9), "Today, 9:00 AM"},
        {"en_US", true, at(2026, 6, 16), "Tomorrow"},
        {"en_US", true, at(2026, 6, 14, 23, 59), "Yesterday, 11:59 PM"},
        {"en_US", true, at(2026, 6, 17), "Wednesday"},
        {"en_US", true, at(2026, 6, 21), "Sunday"},
        {"en_US", true, at(2026, 6, 22), "Mon, Jun 22"},
        {"en_US", true, at(2026, 6, 10), "Wed, Jun 10"},
        {"en_US", true, at(2027, 1, 4), "Mon, Jan 4, 2027"},
        {"en_US", true, at(2025, 12, 31, 8, 5), "Wed, Dec 31, 2025, 8:05 AM"},
        {"en_US", false, at(2026, 6, 15), "Mon, Jun 15"},
        {"en_US", false, at(2026, 6, 16), "Tue, Jun 16"},
        {"de_DE", true, at(2026, 6, 15, 9), "Today, 09:00"},
        {"de_DE", true, at(2026, 6, 17), "Mittwoch"},
        {"de_DE", true, at(2026, 6, 22), "Mo., 22. Juni"},
        {"de_DE", true, at(2027, 1, 4), "Mo., 4. Jan. 2027"},
        {"en_GB", true, at(2026, 6, 22, 18, 30), "Mon, 22 Jun, 18:30"},
        {"en_GB", true, at(2027, 1, 4), "Mon, 4 Jan 2027"},
        {"fr_FR", true, at(2026, 6, 22), "lun. 22 juin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatter(c.locale, c.relative).stringForDate(c.date), QString::fromUtf8(c.expected))
            << c.locale << " " << qPrintable(c.date.toString(Qt::ISODate));

    // One formatter is reused and its settings add up, so the order of the steps below matters.
    VLRelativeDateFormatter f = formatter("en_US");
    f.setDateStyle(VLRelativeDateFormatter::DateStyle::Short);
    // The 22nd is a week ahead, beyond the reach of relative names, so the text shows the style
    // itself.
    EXPECT_EQ(f.stringForDate(at(2026, 6, 22)), QStringLiteral("6/22/26"));
    f.setDateStyle(VLRelativeDateFormatter::DateStyle::Long);
    EXPECT_EQ(f.stringForDate(at(2026, 6, 22)), QStringLiteral("Monday, June 22, 2026"));
    f.setTimeStyle(VLRelativeDateFormatter::TimeStyle::Always);
    // 17:00 is the default time and would be left out; Always writes it all the same.
    EXPECT_EQ(f.stringForDate(at(2026, 6, 15)), QStringLiteral("Today, 5:00 PM"));
    f.setTimeStyle(VLRelativeDateFormatter::TimeStyle::None);
    // With None even a time that differs from the default is dropped, so the text no longer tells
    // 9:00 from 17:00.
    EXPECT_EQ(f.stringForDate(at(2026, 6, 15, 9)), QStringLiteral("Today"));
    f.setDateStyle(VLRelativeDateFormatter::DateStyle::Medium);
    f.setOmitsCurrentYear(false);
    // The time style is still None here, and only the year is new compared with "Mon, Jun 22".
    EXPECT_EQ(f.stringForDate(at(2026, 6, 22)), QStringLiteral("Mon, Jun 22, 2026"));
    // An invalid date gives a null string, not merely an empty one.
    EXPECT_TRUE(f.stringForDate(QDateTime()).isNull());

    // A date in another zone shows the formatter's wall-clock time: 23:30 UTC is tomorrow in Berlin.
    EXPECT_EQ(formatter("en_US").stringForDate(QDateTime(QDate(2026, 6, 15), QTime(23, 30), Qt::UTC)),
              QStringLiteral("Tomorrow, 1:30 AM"));
}

TEST(VLRelativeDateFormatter, KeptTextsFollowTheDayTheLocaleTheZoneAndTheStyles)
{
    // Texts are kept for the day: each question below is asked twice in a
    // row and alternated with others, so a text kept for the wrong day,
    // locale, zone or style shows.
    // The model's clock is in UTC, which the formatter reads without the zone.
    QDateTime now = mondayNoon;
    VLRelativeDateFormatter f = formatter("en_US");
    // Replaces the fixed clock with one that reads now by reference, so the test can move time.
    // The UTC form matters at midnight: 00:00:00.100 in Berlin is 22:00:00.100 UTC on the day
    // before, so a day taken from the clock without converting it would still be Monday.
    f.setClock([&now] { return now.toUTC(); });
    const QDateTime tuesday = at(2026, 6, 16);
    const QDateTime tuesdayMorning = at(2026, 6, 16, 9);
    auto expectTwice = [&](const QDateTime& date, const char* expected, const char* when) {
        for (int ask = 0; ask < 2; ++ask)
            EXPECT_EQ(f.stringForDate(date), QString::fromUtf8(expected)) << when << " (ask " << ask << ")";
    };
    expectTwice(tuesday, "Tomorrow", "Monday noon");
    // 23:59 plus 59,700 ms is 23:59:59.700. The 400 ms added next lead to 00:00:00.100 on the
    // 16th, so the two questions lie on either side of midnight within half a second.
    now = at(2026, 6, 15, 23, 59).addMSecs(59700);
    expectTwice(tuesday, "Tomorrow", "just before midnight");
    now = now.addMSecs(400);
    expectTwice(tuesday, "Today", "just past midnight");
    now = at(2026, 6, 16, 0, 5);
    expectTwice(tuesday, "Today", "past midnight");
    // Time can run backwards, so a kept text is valid only for its own day; a test for "later than
    // the kept day" alone would go on answering "Today".
    now = at(2026, 6, 15, 23, 55);
    expectTwice(tuesday, "Tomorrow", "the clock set back");

    // The date and the clock stay as they are, so only the new locale can account for 09:00
    // turning into 9:00 AM below.
    f.setLocale(QLocale(QStringLiteral("de_DE")));
    expectTwice(tuesdayMorning, "Tomorrow, 09:00", "in German");
    f.setLocale(QLocale(QStringLiteral("en_US")));
    expectTwice(tuesdayMorning, "Tomorrow, 9:00 AM", "in English again");

    // 23:30 UTC on Monday is Tuesday in Berlin, Monday in UTC.
    const QDateTime lateMonday(QDate(2026, 6, 15), QTime(23, 30), Qt::UTC);
    // Back to noon, when Berlin and UTC agree that it is Monday; what differs below then comes
    // from the date's zone alone.
    now = mondayNoon;
    expectTwice(lateMonday, "Tomorrow, 1:30 AM", "in Berlin");
    // The instant is unchanged, but in UTC it falls at 23:30 on the current day, so both the day
    // word and the time must be worked out again.
    f.setTimeZone(QTimeZone::utc());
    expectTwice(lateMonday, "Today, 11:30 PM", "in UTC");
    f.setTimeZone(berlin);
    expectTwice(lateMonday, "Tomorrow, 1:30 AM", "in Berlin again");

    // 9:00 becomes the default time, so the part that was shown a moment ago has to vanish from
    // the text.
    f.setDefaultTime(QTime(9, 0));
    expectTwice(tuesdayMorning, "Tomorrow", "at the default time");
    // From here each setting stays in force for the following questions: Always brings the time
    // back, then the day name gives way to a date, and that date takes the short form.
    f.setTimeStyle(VLRelativeDateFormatter::TimeStyle::Always);
    expectTwice(tuesdayMorning, "Tomorrow, 9:00 AM", "always with the time");
    f.setUsesRelativeDayNames(false);
    expectTwice(tuesdayMorning, "Tue, Jun 16, 9:00 AM", "without relative names");
    f.setDateStyle(VLRelativeDateFormatter::DateStyle::Short);
    expectTwice(tuesdayMorning, "6/16/26, 9:00 AM", "short");
}

TEST(VLRelativeDateFormatter, EveryTextReadsBackAsTheDateItShows)
{
    using DateStyle = VLRelativeDateFormatter::DateStyle;
    // The relative setting and the three styles are crossed with each locale, so a text that is
    // ambiguous in just one combination is still found.
    for (const char* locale : {"en_US", "de_DE", "en_GB", "fr_FR"}) {
        for (bool relative : {true, false}) {
            for (DateStyle style : {DateStyle::Short, DateStyle::Medium, DateStyle::Long}) {
                VLRelativeDateFormatter f = formatter(locale, relative);
                f.setDateStyle(style);
                // Runs from 1 May 2026 into July 2027, so past dates, the relative days and the
                // change of year all occur. Steps of 4 days pass through all seven weekdays,
                // because 4 and 7 have no common factor. A text such as "Fri, May 1" carries no
                // year and must read as 2026, although the day has passed: its weekday decides.
                for (int day = -45; day <= 400; day += 4) {
                    // 17:00 is the default and is left out of the text, midnight and 23:45 lie at
                    // the edges of a day. None falls between 2:00 and 3:00, the hour Berlin skips
                    // or repeats when its clocks change, so each names one instant.
                    for (const QTime& time : {QTime(17, 0), QTime(9, 30), QTime(0, 0), QTime(23, 45)}) {
                        const QDateTime date(mondayNoon.date().addDays(day), time, berlin);
                        const QString text = f.stringForDate(date);
                        // The formatter reads its own text back, so the default time it left out
                        // in writing must be the one it adds in reading.
                        const std::optional<QDateTime> back = f.dateFromString(text);
                        // Stops at the first failure: the optional must hold a date before it is
                        // dereferenced, and one broken rule would otherwise fail thousands of
                        // times.
                        ASSERT_TRUE(back.has_value()) << locale << " " << qPrintable(text);
                        ASSERT_EQ(*back, date) << locale << " " << qPrintable(text) << " read back as "
                                               << qPrintable(back->toTimeZone(berlin).toString(Qt::ISODate));
                    }
                }
            }
        }
    }
}

TEST(VLRelativeDateFormatter, AsAFieldFormatterClearsOnEmptyTextAndRefusesTheRest)
{
    const VLRelativeDateFormatter f = formatter("en_US");
    EXPECT_EQ(f.stringForObjectValue(QVariant(at(2026, 6, 16))), QStringLiteral("Tomorrow"));
    // The text offered for editing equals the one displayed, which is why the displayed texts have
    // to be readable again.
    EXPECT_EQ(f.editingStringForObjectValue(QVariant(at(2026, 6, 16))), QStringLiteral("Tomorrow"));
    EXPECT_TRUE(f.stringForObjectValue(QVariant()).isNull());
    // The variant holds a string, not a date, and it is not parsed on the way out, even though the
    // parser knows the word.
    EXPECT_TRUE(f.stringForObjectValue(QVariant(QStringLiteral("tomorrow"))).isNull());

    // Starts with a value so that clearing can be seen: blank text is accepted and leaves an
    // invalid variant, meaning "no date", instead of being refused.
    QVariant value = QVariant(42);
    EXPECT_TRUE(f.getObjectValue(&value, QStringLiteral("  ")));
    EXPECT_FALSE(value.isValid());
    EXPECT_TRUE(f.getObjectValue(&value, QStringLiteral("next fri 9am")));
    EXPECT_EQ(value.toDateTime(), at(2026, 6, 26, 9));
    QString description;
    // Refused text must leave the value alone, unlike blank text, which clears it; 7 would be lost
    // if the two were confused.
    value = QVariant(7);
    EXPECT_FALSE(f.getObjectValue(&value, QStringLiteral("someday"), &description));
    EXPECT_EQ(value, QVariant(7));
    EXPECT_TRUE(description.contains(QStringLiteral("someday"))) << qPrintable(description);
}

TEST(VLRelativeDateFormatter, MediumFormatsComeFromTheLocalesLongFormat)
{
    // Names come in their short forms, and dropping the year takes its separators along: en_US
    // loses the comma before yyyy, and Japanese, which puts the year first, loses the 年 after it.
    // The order of day and month stays that of the locale.
    const struct {
        const char* locale;
        const char* withYear;
        const char* withoutYear;
    } cases[] = {
        {"en_US", "ddd, MMM d, yyyy", "ddd, MMM d"},
        {"de_DE", "ddd, d. MMM yyyy", "ddd, d. MMM"},
        {"en_GB", "ddd, d MMM yyyy", "ddd, d MMM"},
        {"ja_JP", "yyyy年M月d日ddd", "M月d日ddd"},
    };
    for (const auto& c : cases) {
        const QLocale locale{QString::fromLatin1(c.locale)};
        EXPECT_EQ(VLRelativeDateFormatter::mediumDateFormat(locale, true), QString::fromUtf8(c.withYear)) << c.locale;
        EXPECT_EQ(VLRelativeDateFormatter::mediumDateFormat(locale, false), QString::fromUtf8(c.withoutYear)) << c.locale;
    }
    // These static helpers are given no zone, so the date is built in local time and the expected
    // 5:00 PM does not depend on where the test runs.
    const QDateTime local(QDate(2026, 12, 14), QTime(17, 0), Qt::LocalTime);
    const QLocale en(QStringLiteral("en_US"));
    // Both the year and 17:00 are written out here, whereas the formatters above leave out the
    // current year and their default time.
    EXPECT_EQ(VLRelativeDateFormatter::humanReadableDateAndTimeString(local, en), QStringLiteral("Mon, Dec 14, 2026, 5:00 PM"));
    EXPECT_EQ(VLRelativeDateFormatter::humanReadableTimeString(local, en), QStringLiteral("5:00 PM"));
    EXPECT_EQ(VLRelativeDateFormatter::humanReadableString(local, VLRelativeDateFormatter::DateStyle::Short, false, en),
              QStringLiteral("12/14/26"));
    EXPECT_TRUE(VLRelativeDateFormatter::humanReadableDateAndTimeString(QDateTime(), en).isEmpty());
}
