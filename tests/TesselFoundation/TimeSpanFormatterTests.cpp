// Estimates as text and back: the brief and verbose forms the formatter
// writes, everything a person may type for a span, and what it refuses.
#include "TesselFoundation/VLTimeSpanFormatter.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Returns a ready formatter by value with its locale fixed, so the expected texts don't vary with
// the regional settings of the machine running the tests. Hours per day and per week stay at their
// defaults; a test that needs others sets them on its own copy.
VLTimeSpanFormatter formatter(bool verbose = false, const char* locale = "en_US")
{
    VLTimeSpanFormatter f;
    f.setLocale(QLocale(QString::fromLatin1(locale)));
    f.setUsesVerboseFormat(verbose);
    return f;
}

// The verbose texts count with %n; their English forms come from the catalogue.
bool catalogueHasTimeSpanPlurals()
{
    // Qt falls back to the source text with %n filled in when it finds no translation, so the
    // answer "2 hour(s)" means the catalogue has no plural forms loaded. Context, source text and
    // disambiguation together form the lookup key; changing one of them here makes the lookup miss
    // and the verbose tests skip.
    return QCoreApplication::translate("TesselFoundation", "%n hour(s)", "A part of a time span read out (1 hour, 30 minutes)", 2)
           != QLatin1String("2 hour(s)");
}

} // namespace

TEST(VLTimeSpanFormatter, WritesBriefTextsInDaysHoursAndMinutes)
{
    // Seconds are rounded to the nearest minute, so 29 gives "0m" and 31 gives "1m". Parts that
    // are zero are left out, as in "1d 5m", unless the whole span is zero. A minus sign stands
    // once in front and covers the whole text: "-1h 30m" is minus 90 minutes.
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        {0, "0m"}, {45 * 60, "45m"}, {90 * 60, "1h 30m"}, {3600, "1h"}, {2 * 86400, "2d"}, {86400 + 4 * 3600, "1d 4h"},
        {86400 + 5 * 60, "1d 5m"}, {29, "0m"}, {31, "1m"}, {-90 * 60, "-1h 30m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatter().stringForTimeSpan(c.seconds), QString::fromUtf8(c.expected)) << c.seconds;

    VLTimeSpanFormatter workDays = formatter();
    workDays.setHoursPerDay(8);
    // With an eight-hour day, ten hours are one day and two hours left over.
    EXPECT_EQ(workDays.stringForTimeSpan(10 * 3600), QStringLiteral("1d 2h"));
    workDays.setHoursPerDay(0); // ignored
    EXPECT_EQ(workDays.hoursPerDay(), 8);
    EXPECT_TRUE(formatter().stringForObjectValue(QVariant()).isNull());
    // A string is refused even when it holds digits; the value has to be of a numeric type, as the
    // qint64 5400 below is.
    EXPECT_TRUE(formatter().stringForObjectValue(QVariant(QStringLiteral("90"))).isNull());
    EXPECT_EQ(formatter().stringForObjectValue(QVariant(qint64(5400))), QStringLiteral("1h 30m"));
}

TEST(VLTimeSpanFormatter, WritesVerboseTextsForReadingOut)
{
    if (!catalogueHasTimeSpanPlurals())
        GTEST_SKIP() << "translations/velloc_en.ts lacks the forms of the time-span texts (run lupdate and write them)";
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        {0, "0 minutes"}, {60, "1 minute"}, {45 * 60, "45 minutes"}, {90 * 60, "1 hour, 30 minutes"},
        {2 * 3600, "2 hours"}, {2 * 86400, "2 days"}, {86400 + 3600 + 60, "1 day, 1 hour, 1 minute"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatter(true).stringForTimeSpan(c.seconds), QString::fromUtf8(c.expected)) << c.seconds;
        // The brief formatter reads the verbose texts here, so parsing must not depend on the
        // verbose setting.
        EXPECT_EQ(formatter(false).timeSpanFromString(QString::fromUtf8(c.expected)), c.seconds) << c.expected;
    }
}

TEST(VLTimeSpanFormatter, ReadsWhatAPersonTypes)
{
    // A bare number counts as minutes, so "45" is 2700 seconds. Colons mean hours, minutes and
    // then optional seconds: "1:30:15" is 3600 + 1800 + 15 = 5415. By default a week is 7 and a
    // month 30 days of 24 hours. The German locale takes both the comma and the point as decimal
    // mark.
    const struct {
        const char* locale;
        const char* text;
        double seconds;
    } cases[] = {
        {"en_US", "90m", 5400}, {"en_US", "90 min", 5400}, {"en_US", "1.5h", 5400}, {"en_US", "1:30", 5400},
        {"en_US", "1h30m", 5400}, {"en_US", "1h 30m", 5400}, {"en_US", "1 hour, 30 minutes", 5400},
        {"en_US", "1 hour and 30 minutes", 5400}, {"en_US", "1 HR 30 MINS", 5400}, {"en_US", "45", 2700},
        {"en_US", "2d", 2 * 86400.0}, {"en_US", "2 days", 2 * 86400.0}, {"en_US", "1w", 7 * 86400.0},
        {"en_US", "1mo", 30 * 86400.0}, {"en_US", "90s", 90}, {"en_US", "0", 0}, {"en_US", "1:30:15", 5415},
        {"de_DE", "1,5h", 5400}, {"de_DE", "1.5h", 5400}, {"de_DE", "90 min", 5400},
    };
    for (const auto& c : cases) {
        const std::optional<double> seconds = formatter(false, c.locale).timeSpanFromString(QString::fromUtf8(c.text));
        // Stops before the dereference below, which is undefined on an empty optional.
        ASSERT_TRUE(seconds.has_value()) << c.locale << " " << c.text;
        EXPECT_DOUBLE_EQ(*seconds, c.seconds) << c.locale << " " << c.text;
    }
    VLTimeSpanFormatter workDays = formatter();
    workDays.setHoursPerDay(8);
    workDays.setHoursPerWeek(40);
    // The week takes its length from hoursPerWeek, not from seven days: 8 + 40 hours are 172800
    // seconds. The units may also come smallest first.
    EXPECT_EQ(workDays.timeSpanFromString(QStringLiteral("1d 1w")), (8 + 40) * 3600.0);
}

TEST(VLTimeSpanFormatter, RefusesTextThatNamesNoSpan)
{
    // Several of these are close to accepted texts. "1:75" has too many minutes for the colon
    // form, "1,5h" uses a comma that is no decimal mark in en_US, and "1h 30m 45" ends in a number
    // without a unit. "-1h" is refused although the formatter writes negative spans, so those
    // don't read back.
    for (const char* text : {"", " ", "soon", "-1h", "1h -30m", "h", "1 parsec", "1h 30m 45", "1:75", "1,5h", "1h h",
                             "1..5h", "12345678901234h"}) {
        platform::Error error;
        EXPECT_FALSE(formatter().timeSpanFromString(QString::fromUtf8(text), &error).has_value()) << text;
        EXPECT_TRUE(error.is(platform::CocoaErrorDomain, VLTimeSpanFormatterUnrecognizedTimeSpanError)) << text;
    }
    // The value starts as 12 to show that a failed parse leaves the caller's variant untouched. An
    // empty entry is different: getObjectValue succeeds and clears the value, while
    // timeSpanFromString refuses "".
    QVariant value(12);
    QString description;
    EXPECT_FALSE(formatter().getObjectValue(&value, QStringLiteral("a while"), &description));
    EXPECT_EQ(value, QVariant(12));
    EXPECT_TRUE(description.contains(QStringLiteral("a while")));
    EXPECT_TRUE(formatter().getObjectValue(&value, QString()));
    EXPECT_FALSE(value.isValid());
}

TEST(VLTimeSpanFormatter, EveryTextReadsBack)
{
    // Verbose texts read back too (WritesVerboseTextsForReadingOut), once the catalogue spells them.
    for (bool verbose : {false, true}) {
        if (verbose && !catalogueHasTimeSpanPlurals())
            continue;
        for (const char* locale : {"en_US", "de_DE"}) {
            for (double hoursPerDay : {24.0, 8.0}) {
                VLTimeSpanFormatter f = formatter(verbose, locale);
                f.setHoursPerDay(hoursPerDay);
                // The values sit on both sides of an hour, of an eight-hour day (480 minutes) and
                // of a full day (1440). 481 minutes are "8h 1m" with 24 hours per day but "1d 1m"
                // with 8, so writing and reading must use the same setting. Whole minutes are
                // needed, because the writer rounds seconds away.
                for (qint64 minutes : {0, 1, 5, 45, 59, 60, 61, 90, 479, 480, 481, 1439, 1440, 1441, 2880, 10000, 100000}) {
                    const QString text = f.stringForTimeSpan(minutes * 60.0);
                    const std::optional<double> back = f.timeSpanFromString(text);
                    ASSERT_TRUE(back.has_value()) << qPrintable(text);
                    EXPECT_DOUBLE_EQ(*back, minutes * 60.0) << qPrintable(text);
                }
            }
        }
    }
}
