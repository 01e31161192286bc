// The database's date formatters: one per configuration from the store's
// caches, each showing and reading its key's dates against the database's
// clock and default times, and a new one once the locale, the time zone or a
// default time has changed.
#include "LocalTimeZone.h"
#include "StoreTestSupport.h"

#include "Platform/NotificationCenter.h"
#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMDateFormatter.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

#include <QLocale>
#include <ctime>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Berlin time and American English; the store's clock reads Monday 15 June
// 2026, 12:00 UTC (14:00 in Berlin).
class DateFormatters : public ::testing::Test {
protected:
    // The time zone comes first because local() and the formatters read the process's zone. Gtest
    // skips the test body when the assertion here fails but still runs TearDown, which works even
    // then: savedLocale_ was already filled with the default locale when the fixture was
    // constructed.
    void SetUp() override
    {
        zone_.emplace("Europe/Berlin");
        // 14:00 in Berlin is 12:00 UTC in June, two hours ahead. A system that falls back to UTC
        // for the zone name would give 14:00 UTC and stop here, before every later expectation
        // fails for the wrong reason.
        ASSERT_EQ(local(2026, 6, 15, 14).toUTC(), package.clock.now) << "no time zone data for Europe/Berlin";
        savedLocale_ = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        store = package.create();
        caches = VLMDataStoreCaches::forDataStore(store.get());
        ASSERT_NE(caches, nullptr);
    }
    // The default locale belongs to the whole process, so it is put back here; otherwise tests
    // that run later would inherit en_US or de_DE. The borrowed caches pointer is dropped before
    // the store it was obtained from.
    void TearDown() override
    {
        caches = nullptr;
        store.reset();
        QLocale::setDefault(savedLocale_);
        zone_.reset();
    }

    // Qt::LocalTime is resolved in the zone of the process at the time of the call, so this means
    // Berlin only between SetUp and a change of TZ.
    static QDateTime local(int y, int mo, int d, int h, int mi = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
    }
    std::shared_ptr<const VLMDateFormatter> formatter(const QString& key, bool relative, bool referenceNow)
    {
        return caches->dateFormatterWithConfiguration([&](VLMDateFormatterConfiguration& c) {
            c.setPropertyName(key);
            c.setUsesRelativeDayNames(relative);
            c.setUsesCurrentDateAsAutomaticStylingReferenceDate(referenceNow);
        });
    }

    storetest::Package package;
    std::unique_ptr<VLMXMLDataStore> store;
    // Not owned: it comes from the store and must not be used once the store is gone.
    VLMDataStoreCaches* caches = nullptr;

private:
    std::optional<testsupport::LocalTimeZone> zone_;
    QLocale savedLocale_;
};

} // namespace

TEST_F(DateFormatters, AreOnePerConfiguration)
{
    const auto due = formatter(VLMTaskDateDue, true, true);
    // These compare shared pointers, so equality means the very same formatter object, not one
    // that merely behaves alike.
    EXPECT_EQ(formatter(VLMTaskDateDue, true, true), due);
    VLMDateFormatterConfiguration same;
    same.setPropertyName(VLMTaskDateDue);
    same.setUsesRelativeDayNames(true);
    same.setUsesCurrentDateAsAutomaticStylingReferenceDate(true);
    // A finished configuration has to lead to the same cached entry as one filled in by a
    // callback.
    EXPECT_EQ(caches->dateFormatterWithConfiguration(same), due);
    EXPECT_EQ(due->configuration(), same);
    // Each of the next three differs from due's configuration in one field, so every field must
    // count in the lookup.
    EXPECT_NE(formatter(VLMTaskDateDue, true, false), due);
    EXPECT_NE(formatter(VLMTaskDateDue, false, true), due);
    EXPECT_NE(formatter(VLMTaskDateToStart, true, true), due);

    // The date columns are measured with twelve: three keys, four configurations each, the cached ones.
    const auto measured = caches->dateColumnMeasurementFormatters();
    // Fatal, since the loop divides the index by four to pick one of three keys and would run past
    // the array with more than twelve.
    ASSERT_EQ(measured.size(), 12u);
    const QString keys[] = {VLMTaskDateToStart, VLMTaskDateDue, VLMTaskDateCompleted};
    const bool relative[] = {true, true, false, false};
    const bool referenceNow[] = {false, true, false, true};
    // The key changes every four entries and the two flags cycle within them: index 5 gives key 1
    // (due) and flags 1 (relative, reference now), which is the formatter held in due.
    for (size_t i = 0; i < measured.size(); ++i) {
        const VLMDateFormatterConfiguration& c = measured[i]->configuration();
        EXPECT_EQ(c.propertyName, keys[i / 4]) << i;
        EXPECT_EQ(c.usesRelativeDayNames, relative[i % 4]) << i;
        EXPECT_EQ(c.usesCurrentDateAsReferenceDate, referenceNow[i % 4]) << i;
        EXPECT_EQ(measured[i], formatter(c.propertyName, c.usesRelativeDayNames, c.usesCurrentDateAsReferenceDate)) << i;
    }
    EXPECT_EQ(measured[5], due);
}

TEST_F(DateFormatters, ShowEachKeysDatesAgainstItsDefaultTimeAndTheDatabasesClock)
{
    // A time is shown only where it differs from the key's default. Due defaults to 17:00, so 16
    // June at 17:00 is just "Tomorrow" while 9:00 is spelled out; to-start defaults to midnight
    // and planned to 9:00. With relative names, 17 June is a weekday name but 22 June, a full week
    // ahead, is a date, and its year appears only when the current date is not the reference.
    const struct {
        QString key;
        bool relative;
        bool referenceNow;
        QDateTime date;
        const char* expected;
    } cases[] = {
        {VLMTaskDateDue, true, true, local(2026, 6, 16, 17), "Tomorrow"},
        {VLMTaskDateDue, true, true, local(2026, 6, 16, 9), "Tomorrow, 9:00 AM"},
        {VLMTaskEffectiveDateDue, true, true, local(2026, 6, 15, 17), "Today"},
        {VLMTaskDateToStart, true, true, local(2026, 6, 17, 0), "Wednesday"},
        {VLMTaskDateToStart, true, true, local(2026, 6, 17, 17), "Wednesday, 5:00 PM"},
        {VLMTaskDatePlanned, true, true, local(2026, 6, 14, 9), "Yesterday"},
        {VLMTaskDateCompleted, true, true, local(2026, 6, 15, 10, 30), "Today, 10:30 AM"},
        {VLMTaskDateDue, true, true, local(2026, 6, 22, 17), "Mon, Jun 22"},
        {VLMTaskDateDue, true, false, local(2026, 6, 22, 17), "Mon, Jun 22, 2026"},
        {VLMTaskDateDue, false, true, local(2026, 6, 16, 17), "Tue, Jun 16"},
        {VLMTaskDateDue, false, false, local(2027, 1, 4, 17), "Mon, Jan 4, 2027"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatter(c.key, c.relative, c.referenceNow)->stringForObjectValue(c.date), QString::fromUtf8(c.expected))
            << qPrintable(c.key) << " " << qPrintable(c.date.toString(Qt::ISODate));
    EXPECT_TRUE(formatter(VLMTaskDateDue, true, true)->stringForObjectValue(QVariant()).isNull());

    // "Now" is the database's clock, read at each use.
    const auto due = formatter(VLMTaskDateDue, true, true);
    package.clock.now = package.clock.now.addDays(1);
    // The same formatter called 16 June at 17:00 "Tomorrow" before the clock moved from 15 to 16
    // June.
    EXPECT_EQ(due->stringForDate(local(2026, 6, 16, 17)), QStringLiteral("Today"));
}

TEST_F(DateFormatters, ReadTypedDatesWithTheirKeysDefaultTime)
{
    // Text without a time takes the key's default: "tomorrow" is 17:00, midnight or 9:00 by key,
    // and "+1w" lands on 22 June at 17:00, not at the clock's 14:00. A typed time wins over the
    // default, and "now" keeps the clock's own time.
    const struct {
        QString key;
        const char* text;
        QDateTime expected;
    } cases[] = {
        {VLMTaskDateDue, "tomorrow", local(2026, 6, 16, 17)},
        {VLMTaskDateToStart, "tomorrow", local(2026, 6, 16, 0)},
        {VLMTaskDatePlanned, "tomorrow", local(2026, 6, 16, 9)},
        {VLMTaskDateDue, "fri 9am", local(2026, 6, 19, 9)},
        {VLMTaskDateDue, "+1w", local(2026, 6, 22, 17)},
        {VLMTaskDateCompleted, "now", local(2026, 6, 15, 14)},
    };
    for (const auto& c : cases) {
        QVariant value;
        ASSERT_TRUE(formatter(c.key, true, true)->getObjectValue(&value, QString::fromUtf8(c.text))) << c.text;
        EXPECT_EQ(value.toDateTime(), c.expected) << qPrintable(c.key) << " " << c.text;
    }
    const auto due = formatter(VLMTaskDateDue, true, true);
    // Starts with a date so that clearing it can be seen; success with an invalid value is how "no
    // date" is reported.
    QVariant value = QVariant(local(2026, 1, 1, 17));
    EXPECT_TRUE(due->getObjectValue(&value, QString()));
    EXPECT_FALSE(value.isValid()) << "empty text clears the date";
    QString description;
    // Filled again because the call above cleared it; a failed read must leave it untouched.
    value = QVariant(local(2026, 1, 1, 17));
    EXPECT_FALSE(due->getObjectValue(&value, QStringLiteral("whenever"), &description));
    EXPECT_EQ(value.toDateTime(), local(2026, 1, 1, 17)) << "the field keeps its value";
    EXPECT_FALSE(description.isEmpty());
    // What it shows reads back as the date it shows.
    for (const QDateTime& date : {local(2026, 6, 16, 17), local(2026, 6, 18, 8, 15), local(2026, 3, 2, 17), local(2027, 2, 1, 17)}) {
        // 16 June is written without its time, so 17:00 has to come back from the default, while
        // 8:15 must come from the text. 2 March lies behind the clock and 1 February 2027 in
        // another year, so reading cannot simply take the nearest coming match.
        ASSERT_TRUE(due->getObjectValue(&value, due->stringForDate(date)));
        EXPECT_EQ(value.toDateTime(), date) << qPrintable(due->stringForDate(date));
    }
}

TEST_F(DateFormatters, ANewDefaultTimeLocaleOrTimeZoneGivesNewFormatters)
{
    // Holding both old formatters keeps their addresses in use, so a different pointer later
    // proves a new object.
    const auto due = formatter(VLMTaskDateDue, true, true);
    const auto defer = formatter(VLMTaskDateToStart, true, true);
    EXPECT_EQ(due->defaultTime(), QTime(17, 0));

    int announcements = 0;
    // Declared after the counter its callback captures by reference, so it is destroyed before it.
    platform::ObservationToken token = platform::NotificationCenter::defaultCenter().addObserver(
        VLMDataStoreCachesDateFormattersDidChangeNotification, caches, [&](const platform::Notification&) { ++announcements; });
    store->editingContext()->settingWrapper()->setTimeComponentsForSetting(QTime(18, 30), VLMSettingTaskDefaultDueTime);
    // Counted straight after the setter, with no processing of pending changes in between: the
    // announcement must already have come, and just once.
    EXPECT_EQ(announcements, 1);
    const auto newDue = formatter(VLMTaskDateDue, true, true);
    EXPECT_NE(newDue, due);
    EXPECT_EQ(newDue->defaultTime(), QTime(18, 30));
    EXPECT_EQ(newDue->stringForDate(local(2026, 6, 16, 18, 30)), QStringLiteral("Tomorrow"));
    // 17:00 is no longer the default, so it is now spelled out.
    EXPECT_EQ(newDue->stringForDate(local(2026, 6, 16, 17)), QStringLiteral("Tomorrow, 5:00 PM"));
    // The old one keeps working as it was for whoever still holds it.
    EXPECT_EQ(due->stringForDate(local(2026, 6, 16, 17)), QStringLiteral("Tomorrow"));

    // The caches are not told of this change; the next request for a formatter has to notice it.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto german = formatter(VLMTaskDateDue, true, true);
    EXPECT_NE(german, newDue);
    EXPECT_EQ(german->stringForDate(local(2026, 6, 17, 18, 30)), QStringLiteral("Mittwoch"));
    EXPECT_EQ(german->stringForDate(local(2026, 6, 22, 18, 30)), QStringLiteral("Mo., 22. Juni"));
    // The replacement is cached in turn, not made anew at each request.
    EXPECT_EQ(formatter(VLMTaskDateDue, true, true), german);

    qputenv("TZ", "America/New_York");
    // The C library keeps the zone it has read, so a changed TZ has to be loaded explicitly.
    tzset();
    const auto newYork = formatter(VLMTaskDateDue, true, true);
    EXPECT_NE(newYork, german);
    // The default time of this key was never changed, yet its formatter is replaced too.
    EXPECT_NE(formatter(VLMTaskDateToStart, true, true), defer);
}

TEST_F(DateFormatters, OutliveTheirCachesOnTheSystemClock)
{
    // This shared pointer is what keeps the formatter alive once the store is gone.
    const auto due = formatter(VLMTaskDateDue, true, true);
    store->postWillCloseNotification();
    store.reset();
    // No database any more: now is the system's, and the formatter still writes and reads.
    const QDateTime tomorrow(QDate::currentDate().addDays(1), QTime(17, 0), Qt::LocalTime);
    // The 17:00 default outlives the database as well: the time is left out here and supplied
    // again when "tomorrow" is read below.
    EXPECT_EQ(due->stringForDate(tomorrow), QStringLiteral("Tomorrow"));
    QVariant value;
    ASSERT_TRUE(due->getObjectValue(&value, QStringLiteral("tomorrow")));
    EXPECT_EQ(value.toDateTime(), tomorrow);
}
