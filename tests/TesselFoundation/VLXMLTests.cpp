/*
 * Tests the generator and validator of eleven-character identifiers, and the conversion of dates
 * to XML text and back. A date has two written forms: an instant in UTC ending in Z, and a
 * floating wall-clock time without a zone. One parser reads both, and the time spec of its result
 * tells which form it met. The date tests run with the process's time zone set to New York by
 * their fixture, which puts the former setting back afterwards.
 */
#include "TesselFoundation/VLXMLDate.h"
#include "TesselFoundation/VLXMLIdentifier.h"

#include <QSet>
#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>

TEST(VLXMLCreateID, IdentifiersAreValidDistinctAndUseTheWholeAlphabet)
{
    // Eleven characters from an alphabet of 64 give 2^66 possible identifiers, so a repeat among
    // 2000 points to a broken generator rather than to chance.
    QSet<QString> seen;
    QSet<QChar> characters;
    for (int i = 0; i < 2000; ++i) {
        const QString id = VLXMLCreateID();
        ASSERT_TRUE(VLXMLCreateIDIsValid(id)) << qPrintable(id);
        seen.insert(id);
        for (QChar c : id)
            characters.insert(c);
    }
    EXPECT_EQ(seen.size(), 2000);
    // 22000 draws from 64 characters: a missing one would mean a biased or broken alphabet.
    EXPECT_EQ(characters.size(), 64);
}

TEST(VLXMLCreateID, ValidityNeedsElevenAlphabetCharacters)
{
    // The refused characters include +, / and =, which standard Base64 uses, and é and an
    // Arabic-Indic digit, which Unicode classes as a letter and a digit. Validity therefore needs
    // an exact ASCII alphabet; a general letter-or-digit test would let the last two through. The
    // lengths ten and twelve fix both sides of eleven.
    const struct {
        const char16_t* id;
        bool valid;
    } cases[] = {
        {u"aZ09-_aZ09-", true}, {u"ABCDEFGHIJK", true}, {u"", false},         {u"ABCDEFGHIJ", false},
        {u"ABCDEFGHIJKL", false}, {u"ABCDEFGHIJ+", false}, {u"ABCDEFGHIJ=", false}, {u"ABCDEFGHIJ/", false},
        {u"ABCDEFGHIJé", false}, {u"ABCDE GHIJK", false}, {u"ABCDEFGHIJ٣", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLXMLCreateIDIsValid(QString::fromUtf16(c.id)), c.valid) << qPrintable(QString::fromUtf16(c.id));
}

// Dates are checked in a zone with daylight saving and a large offset, so that
// a missing conversion or a zone dropped on the way shows.
class VLXMLDate : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTZ_ = qgetenv("TZ");
        // qgetenv gives an empty array both for an unset variable and for an empty one, so this
        // flag is what lets TearDown tell them apart.
        hadTZ_ = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "America/New_York");
        // The C library keeps the zone it has read; tzset makes it read TZ again. Without it,
        // local times could still follow the old zone.
        tzset();
        // New York is five hours behind UTC in January. A system without the zone's data would
        // give another offset, and a fatal failure in SetUp keeps the test body from running with
        // misleading results.
        ASSERT_EQ(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), -5 * 3600)
            << "no time zone data for America/New_York";
    }
    void TearDown() override
    {
        // TZ belongs to the whole process, so a value left behind would shift local times in later
        // tests. TearDown runs even when the assertion in SetUp has failed.
        if (hadTZ_)
            qputenv("TZ", savedTZ_);
        else
            qunsetenv("TZ");
        tzset();
    }
    static QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    }
    static QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
    }

private:
    QByteArray savedTZ_;
    bool hadTZ_ = false;
};

TEST_F(VLXMLDate, FormatsInstantsInUTCAndFloatingDatesInLocalWallTime)
{
    EXPECT_EQ(VLXMLDateString(utc(2026, 12, 21, 13, 45)), "2026-12-21T13:45:00.000Z");
    // Local times are moved to UTC: 08:45 in December plus five hours is 13:45. The next line
    // crosses into the new year the same way, and the floating form goes the other way, from 03:00
    // UTC back to 22:00 on 31 December.
    EXPECT_EQ(VLXMLDateString(local(2026, 12, 21, 8, 45, 7, 9)), "2026-12-21T13:45:07.009Z");
    EXPECT_EQ(VLXMLDateString(local(2026, 12, 31, 22, 0)), "2027-01-01T03:00:00.000Z");
    EXPECT_EQ(VLXMLFloatingDateString(local(2026, 12, 21, 13, 45)), "2026-12-21T13:45:00.000");
    EXPECT_EQ(VLXMLFloatingDateString(utc(2027, 1, 1, 3, 0, 0, 999)), "2026-12-31T22:00:00.999");
    // Years below 1000 are padded to four digits, the width the format relies on.
    EXPECT_EQ(VLXMLDateString(utc(987, 6, 5, 4, 3, 2, 1)), "0987-06-05T04:03:02.001Z");
    EXPECT_EQ(VLXMLDateString(QDateTime()), QString());
    EXPECT_EQ(VLXMLFloatingDateString(QDateTime()), QString());
    EXPECT_EQ(VLXMLDateString(utc(10000, 1, 1, 0, 0)), QString()); // would not read back
}

TEST_F(VLXMLDate, ParsesBothFormsAndRejectsEverythingElse)
{
    // The digits after the point are a decimal fraction, not a count of milliseconds: ".5" is 500
    // ms and ".05" is 50 ms. The fraction may be missing altogether.
    const struct {
        const char* text;
        QDateTime expected;
    } good[] = {
        {"2026-12-21T13:45:00.000Z", utc(2026, 12, 21, 13, 45)},
        {"2026-12-21T13:45:00Z", utc(2026, 12, 21, 13, 45)},
        {"2026-12-21T13:45:00.5Z", utc(2026, 12, 21, 13, 45, 0, 500)},
        {"2026-12-21T13:45:00.05Z", utc(2026, 12, 21, 13, 45, 0, 50)},
        {"2024-02-29T23:59:59.999Z", utc(2024, 2, 29, 23, 59, 59, 999)},
        {"2026-12-21T13:45:00.000", local(2026, 12, 21, 13, 45)},
        {"2026-07-04T09:00:01", local(2026, 7, 4, 9, 0, 1)},
    };
    for (const auto& c : good) {
        const auto parsed = VLXMLDateFromString(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
        // QDateTime compares instants, so a UTC result would equal a local one for the same
        // moment. The time spec has to be compared separately to show that a floating text stays
        // local.
        EXPECT_EQ(parsed->timeSpec(), c.expected.timeSpec()) << c.text;
    }
    // Each text differs from a valid one in a single respect where it can: a lower-case z, an
    // offset in place of Z, four fraction digits, a space at either end. 29 February fails because
    // 2026 is no leap year, hour 24 and second 60 are out of range, and full-width digits don't
    // count as digits.
    const char16_t* bad[] = {
        u"", u"2026-12-21", u"2026-12-21T13:45", u"2026-12-21T13:45:00.000z", u"2026-12-21 13:45:00.000Z",
        u"2026-12-21T13:45:00.000+01:00", u"2026-12-21T13:45:00.1234Z", u"2026-12-21T13:45:00.Z",
        u" 2026-12-21T13:45:00.000Z", u"2026-12-21T13:45:00.000Z ", u"2026-02-29T00:00:00.000Z",
        u"2026-13-01T00:00:00.000Z", u"2026-00-10T00:00:00.000Z", u"2026-04-31T00:00:00.000Z",
        u"2026-12-21T24:00:00.000Z", u"2026-12-21T23:60:00.000Z", u"2026-12-21T23:59:60.000Z",
        u"0000-01-01T00:00:00.000Z", u"+2026-12-21T13:45:00Z", u"２０２６-12-21T13:45:00Z", u"yesterday",
    };
    for (const char16_t* text : bad)
        EXPECT_FALSE(VLXMLDateFromString(QString::fromUtf16(text))) << qPrintable(QString::fromUtf16(text));
}

TEST_F(VLXMLDate, RoundTripsAcrossDaylightSavingAndYearBoundaries)
{
    // Instants around the spring and autumn changes of 2026 and the turn of the year,
    // in UTC and in local wall time.
    const QDateTime instants[] = {
        utc(2026, 3, 8, 6, 59, 59, 999), utc(2026, 3, 8, 7, 0),       // 01:59:59.999 EST, 03:00 EDT
        utc(2026, 11, 1, 5, 30),          utc(2026, 11, 1, 6, 30),    // 01:30 EDT, then 01:30 EST
        utc(2026, 12, 31, 23, 59, 59, 999), utc(2027, 1, 1, 0, 0),
        local(2026, 12, 31, 23, 59, 59, 999), local(2027, 1, 1, 0, 0),
        utc(2026, 6, 30, 12, 0, 0, 1),
    };
    for (const QDateTime& instant : instants) {
        const QString text = VLXMLDateString(instant);
        const auto back = VLXMLDateFromString(text);
        ASSERT_TRUE(back) << qPrintable(text);
        // The parsed value is in UTC while some of the instants are local, so the milliseconds
        // since the epoch are compared.
        EXPECT_EQ(back->toMSecsSinceEpoch(), instant.toMSecsSinceEpoch()) << qPrintable(text);
        EXPECT_EQ(VLXMLDateString(*back), text);

        // A floating date keeps its wall-clock time, so its string survives every trip;
        // the instant does too, except in the autumn's repeated hour, where the
        // wall time alone cannot say which of the two is meant.
        const QString floating = VLXMLFloatingDateString(instant);
        const auto floatingBack = VLXMLDateFromString(floating);
        ASSERT_TRUE(floatingBack) << qPrintable(floating);
        EXPECT_EQ(floatingBack->timeSpec(), Qt::LocalTime);
        EXPECT_EQ(VLXMLFloatingDateString(*floatingBack), floating);
        EXPECT_EQ(floatingBack->toLocalTime().time(), instant.toLocalTime().time());
        // 05:30 and 06:30 UTC on that day both become the floating text 2026-11-01T01:30:00.000,
        // so parsing can give back just one of the two instants.
        if (instant != utc(2026, 11, 1, 5, 30) && instant != utc(2026, 11, 1, 6, 30)) {
            EXPECT_EQ(floatingBack->toMSecsSinceEpoch(), instant.toMSecsSinceEpoch()) << qPrintable(floating);
        }
    }
}

TEST_F(VLXMLDate, FloatingTimesSkippedHereMoveForwardInsteadOfBeingLost)
{
    // 02:30 on the day clocks jump from 02:00 to 03:00 exists elsewhere, not here.
    const auto parsed = VLXMLDateFromString(QStringLiteral("2026-03-08T02:30:00.000"));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->isValid());
    // The skipped time is read with the winter offset: 02:30 plus five hours is 07:30 UTC, which
    // shows as 03:30 on the summer clock. Such a text therefore doesn't come back unchanged.
    EXPECT_EQ(parsed->toUTC(), utc(2026, 3, 8, 7, 30));
    EXPECT_EQ(VLXMLFloatingDateString(*parsed), "2026-03-08T03:30:00.000");
}
