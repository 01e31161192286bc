// Calendar events from iCalendar files: repeating events with their
// exceptions, all-day events, events in other time zones and floating ones,
// each on the right local days; files and folders as calendars; refused files
// left out with their error; a rewritten file read again; the events in the
// forecast content.
#include "ForecastTestSupport.h"

#include "Platform/RunLoop.h"
#include "VellocModel/Forecast/VLMForecastEventStoreCoordinator.h"
#include "VellocModel/Forecast/VLMForecastTreeControllers.h"
#include "VellocModel/VLMErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace forecasttest;

namespace {

// Turns each line feed into CRLF, the line ending iCalendar prescribes, so the raw strings can be
// written with plain line breaks. The input must hold bare line feeds only: an existing CRLF would
// become CR CR LF.
QByteArray crlf(const char* text)
{
    return QByteArray(text).replace("\n", "\r\n");
}

// The assertion is fatal only to this function: if the file can't be opened, write returns and the
// calling test carries on without the file. An existing file is emptied first, and the QFile
// closes on return, so the bytes are out of its buffer before a caller reads or renames the file.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(bytes);
}

// A work calendar: a standup on Mondays and Wednesdays at 9:00 Berlin time
// (no VTIMEZONE: the system's zone of that name), without Wednesday 17 June,
// with Monday 22 June moved to Tuesday 11:00; a call at 9:00 New York time
// (its VTIMEZONE in the file); a cancelled meeting.
const char* const kWork = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Velloc tests//EN
X-WR-CALNAME:Work
X-APPLE-CALENDAR-COLOR:#1E90FF
BEGIN:VTIMEZONE
TZID:America/New_York
BEGIN:STANDARD
DTSTART:19701101T020000
RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU
TZOFFSETFROM:-0400
TZOFFSETTO:-0500
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:19700308T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU
TZOFFSETFROM:-0500
TZOFFSETTO:-0400
END:DAYLIGHT
END:VTIMEZONE
BEGIN:VEVENT
UID:standup@example.com
SUMMARY:Standup
DTSTART;TZID=Europe/Berlin:20260601T090000
DTEND;TZID=Europe/Berlin:20260601T091500
RRULE:FREQ=WEEKLY;BYDAY=MO,WE
EXDATE;TZID=Europe/Berlin:20260617T090000
END:VEVENT
BEGIN:VEVENT
UID:standup@example.com
RECURRENCE-ID;TZID=Europe/Berlin:20260622T090000
SUMMARY:Standup (moved)
DTSTART;TZID=Europe/Berlin:20260623T110000
DTEND;TZID=Europe/Berlin:20260623T111500
END:VEVENT
BEGIN:VEVENT
UID:call@example.com
SUMMARY:New York call
DTSTART;TZID=America/New_York:20260617T090000
DURATION:PT1H
END:VEVENT
BEGIN:VEVENT
UID:cancelled@example.com
SUMMARY:Cancelled meeting
STATUS:CANCELLED
DTSTART:20260616T100000Z
END:VEVENT
END:VCALENDAR
)";

// A personal calendar: a holiday over Thursday and Friday, a call at 6:00
// Tokyo time (still Monday evening here), a floating appointment on Friday.
const char* const kPersonal = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Velloc tests//EN
BEGIN:VEVENT
UID:holiday@example.com
SUMMARY:Holiday
DTSTART;VALUE=DATE:20260618
DTEND;VALUE=DATE:20260620
END:VEVENT
BEGIN:VEVENT
UID:tokyo@example.com
SUMMARY:Tokyo call
DTSTART;TZID=Asia/Tokyo:20260616T060000
DTEND;TZID=Asia/Tokyo:20260616T063000
END:VEVENT
BEGIN:VEVENT
UID:dentist@example.com
SUMMARY:Dentist
DTSTART:20260619T100000
DTEND:20260619T110000
END:VEVENT
END:VCALENDAR
)";

// libical reads it, with an error in a value.
const char* const kBadValue = R"(BEGIN:VCALENDAR
VERSION:2.0
BEGIN:VEVENT
UID:bad@example.com
SUMMARY:Broken
DTSTART:notadate
END:VEVENT
END:VCALENDAR
)";

// The events of a day as "HH:mm–HH:mm Title [calendar]" in local time, all-day ones as "all day".
QString eventsOn(VLMForecastEventStoreCoordinator& store, const QDate& day)
{
    // The events are joined in the order the store gives them, without sorting, so each expected
    // string also pins that order. A day without events gives an empty string. The times depend on
    // the process's local zone, which is why the tests create Calendars first.
    QStringList out;
    for (const auto& event : store.eventsForDay(day)) {
        const QString when = event->isAllDay()
                               ? QStringLiteral("all day")
                               : event->startDate().toLocalTime().toString(QStringLiteral("HH:mm")) + QStringLiteral("–")
                                     + event->endDate().toLocalTime().toString(QStringLiteral("HH:mm"));
        // The three-argument form of arg fills all places in one pass, so a title that contained a
        // percent sign and a digit would not be filled in again.
        out << QStringLiteral("%1 %2 [%3]").arg(when, event->title(), event->calendar().title);
    }
    return out.join(QStringLiteral("; "));
}

// Writes both calendars into a temporary directory but gives the store no paths; each test chooses
// its own with setCalendarPaths. The order of the members matters: the zone is in place before the
// store is built, and on the way out the store goes before the directory is deleted.
struct Calendars {
    LocalZone zone{"Europe/Berlin"};
    QTemporaryDir dir;
    QString work, personal;
    VLMForecastEventStoreCoordinator store;
    Calendars()
    {
        // An EXPECT, because GoogleTest's fatal assertions return from the function and can't be
        // used in a constructor.
        EXPECT_TRUE(dir.isValid());
        work = dir.filePath(QStringLiteral("work.ics"));
        personal = dir.filePath(QStringLiteral("personal.ics"));
        write(work, crlf(kWork));
        write(personal, crlf(kPersonal));
    }
};

} // namespace

// Pins the conversion to local days by example. The Tokyo call at 06:00 on 16 June (UTC+9) is
// 21:00 UTC on the 15th and so 23:00 in Berlin, a day earlier than its own date. The New York call
// at 09:00 summer time (UTC-4) is 13:00 UTC, 15:00 in Berlin.
TEST(CalendarEvents, EachOccurrenceOnItsLocalDays)
{
    Calendars c;
    c.store.setCalendarPaths({c.work, c.personal});
    // The calendar's title in brackets comes from X-WR-CALNAME for the work file; the personal
    // file has none and takes its file name without the extension. 22 June is empty because the
    // RECURRENCE-ID event replaces that Monday's standup instead of adding to it. 27 May is a
    // Wednesday and would fit the rule, but lies before DTSTART.
    const struct {
        QDate day;
        const char* events;
    } days[] = {
        {QDate(2026, 6, 15), "09:00–09:15 Standup [Work]; 23:00–23:30 Tokyo call [personal]"},
        {QDate(2026, 6, 16), ""}, // the cancelled meeting is not shown
        {QDate(2026, 6, 17), "15:00–16:00 New York call [Work]"}, // the standup is excluded that day
        {QDate(2026, 6, 18), "all day Holiday [personal]"},
        {QDate(2026, 6, 19), "all day Holiday [personal]; 10:00–11:00 Dentist [personal]"},
        {QDate(2026, 6, 20), ""}, // the holiday's end date is not one of its days
        {QDate(2026, 6, 22), ""},
        {QDate(2026, 6, 23), "11:00–11:15 Standup (moved) [Work]"},
        {QDate(2026, 6, 24), "09:00–09:15 Standup [Work]"},
        // Across the change to winter time the standup stays at 9:00 here.
        {QDate(2026, 10, 26), "09:00–09:15 Standup [Work]"},
        {QDate(2026, 6, 1), "09:00–09:15 Standup [Work]"},
        {QDate(2026, 5, 27), ""}, // before the first occurrence
    };
    // The table goes to October and then back to June and May, so the store's answers must not
    // depend on days being asked for in ascending order.
    for (const auto& d : days)
        EXPECT_EQ(eventsOn(c.store, d.day), QString::fromUtf8(d.events)) << qPrintable(d.day.toString(Qt::ISODate));
    // Neither the cancelled meeting nor the Berlin zone without a VTIMEZONE counts as a problem.
    EXPECT_TRUE(c.store.problems().empty());

    // What a row and a calendar application read of an occurrence.
    const auto monday = c.store.eventsForDay(QDate(2026, 6, 15));
    // Fatal, because the lines below take the first element, which an empty list doesn't have.
    ASSERT_EQ(monday.size(), size_t(2));
    const VLMCalendarEvent& standup = *monday.front();
    // 09:00 in Berlin is 07:00 UTC in June. QDateTime compares instants, so the event may hold its
    // start in another time zone and still be equal.
    EXPECT_EQ(standup.startDate(), QDateTime(QDate(2026, 6, 15), QTime(7, 0), Qt::UTC));
    EXPECT_EQ(standup.calendarItemIdentifier(), QStringLiteral("standup@example.com"));
    // An occurrence of a repeating event is identified by the UID, a slash and its start in UTC,
    // since the UID alone is shared by the whole series. The call further down doesn't repeat, and
    // its identifier is the bare UID.
    EXPECT_EQ(standup.eventIdentifier(), QStringLiteral("standup@example.com/2026-06-15T07:00:00.000Z"));
    EXPECT_EQ(standup.calendar().color, QStringLiteral("#1E90FF"));
    EXPECT_EQ(standup.calendar().calendarIdentifier.size(), 16);
    EXPECT_TRUE(standup.persistentIdentifier().startsWith(QStringLiteral("VLMCalendarEvent-")));
    EXPECT_NE(standup.persistentIdentifier(), c.store.eventsForDay(QDate(2026, 6, 24)).front()->persistentIdentifier())
        << "each occurrence is a row of its own";
    EXPECT_EQ(c.store.eventsForDay(QDate(2026, 6, 17)).front()->eventIdentifier(), QStringLiteral("call@example.com"));
    const auto holiday = c.store.eventsForDay(QDate(2026, 6, 18)).front();
    EXPECT_TRUE(holiday->isAllDay());
    EXPECT_EQ(holiday->startDate(), local(2026, 6, 18));
    // The end is exclusive: midnight at the start of 20 June, so the holiday covers the 18th and
    // 19th.
    EXPECT_EQ(holiday->endDate(), local(2026, 6, 20));
    // Compares the pointers, not the contents: both days must hand out the same event object.
    EXPECT_EQ(holiday, c.store.eventsForDay(QDate(2026, 6, 19)).front()) << "one occurrence over its days";
}

// One good calendar stands last behind seven refused ones, so a refusal must neither stop the
// reading nor lose the files after it.
TEST(CalendarEvents, RefusedFilesAreLeftOutWithTheirError)
{
    Calendars c;
    const QString badValue = c.dir.filePath(QStringLiteral("bad-value.ics"));
    const QString notCalendar = c.dir.filePath(QStringLiteral("notes.ics"));
    const QString truncated = c.dir.filePath(QStringLiteral("truncated.ics"));
    const QString binary = c.dir.filePath(QStringLiteral("binary.ics"));
    const QString missing = c.dir.filePath(QStringLiteral("missing.ics"));
    const QString link = c.dir.filePath(QStringLiteral("link.ics"));
    const QString large = c.dir.filePath(QStringLiteral("large.ics"));
    write(badValue, crlf(kBadValue));
    write(notCalendar, "Shopping list\r\n");
    // The 200 bytes end just after "UID:" in the second event, so the Holiday event before it is
    // complete. The file is still refused as a whole: the day's expected text has Holiday once,
    // from the personal calendar.
    write(truncated, crlf(kPersonal).left(200));
    // The length is given because the text contains a zero byte, at which the constructor would
    // otherwise stop: 17 bytes for the first line with its CRLF, then three control bytes, makes
    // 20.
    write(binary, QByteArray("BEGIN:VCALENDAR\r\n\0\1\2", 20));
    // The link points to the good calendar, so it is refused for being a link and not for what it
    // leads to. The same file listed under its own path is read.
    ASSERT_TRUE(QFile::link(c.personal, link));
    // The padding alone is as long as the limit set below, so the calendar text in front of it
    // puts the file over, however long that text is. The personal calendar stays well under the
    // limit.
    write(large, crlf(kWork) + QByteArray(4096, ' '));
    c.store.setFileSizeLimit(4096);
    c.store.setCalendarPaths({badValue, notCalendar, truncated, binary, missing, link, large, c.personal});

    EXPECT_EQ(eventsOn(c.store, QDate(2026, 6, 18)), QStringLiteral("all day Holiday [personal]"))
        << "the good calendar is read";
    QStringList problems;
    for (const platform::Error& error : c.store.problems()) {
        EXPECT_EQ(error.domain(), VLMErrorDomain);
        EXPECT_FALSE(error.localizedDescription().isEmpty());
        // Only the file name is compared, since the directory's path differs from run to run.
        problems << QStringLiteral("%1 %2").arg(QFileInfo(error.userInfoValue(platform::FilePathErrorKey).toString()).fileName())
                        .arg(error.code());
    }
    // The problems come in the order of the paths. Code 111 goes with the four files whose
    // contents don't make a calendar, 110 with the three turned down before that: missing, a link,
    // or over the size limit.
    EXPECT_EQ(problems, QStringList({QStringLiteral("bad-value.ics 111"), QStringLiteral("notes.ics 111"),
                                     QStringLiteral("truncated.ics 111"), QStringLiteral("binary.ics 111"),
                                     QStringLiteral("missing.ics 110"), QStringLiteral("link.ics 110"),
                                     QStringLiteral("large.ics 110")}));
    const platform::Error& bad = c.store.problems().front();
    EXPECT_TRUE(bad.localizedDescription().contains(QStringLiteral("bad-value.ics")));
    EXPECT_TRUE(bad.localizedFailureReason().contains(QStringLiteral("DTSTART"))) << "libical's account of the error";
}

TEST(CalendarEvents, FoldersAreCalendarsOfTheirFiles)
{
    Calendars c;
    // A calendar folder as vdir keeps it: a file an event, the name and colour beside them.
    const QString folder = c.dir.filePath(QStringLiteral("family"));
    // mkpath creates both levels, the family folder and the school folder inside it.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/school")));
    // The expected title and colour have no line break, so the one that ends these files must be
    // dropped.
    write(folder + QStringLiteral("/displayname"), "Family\n");
    write(folder + QStringLiteral("/color"), "#AA3300\n");
    // There is neither DTEND nor DURATION, so the event ends when it starts and is printed as
    // 12:00–12:00. The time has no zone and is taken as local.
    write(folder + QStringLiteral("/a.ics"), crlf("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:a\nSUMMARY:Picnic\n"
                                                 "DTSTART:20260620T120000\nEND:VEVENT\nEND:VCALENDAR\n"));
    write(folder + QStringLiteral("/b.ics"), crlf("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:b\nSUMMARY:Zoo\n"
                                                 "DTSTART:20260620T150000\nEND:VEVENT\nEND:VCALENDAR\n"));
    write(folder + QStringLiteral("/notes.txt"), "not a calendar\n");
    // A subfolder is a calendar of its own. This one has no displayname file, so it is titled by
    // its folder's name.
    write(folder + QStringLiteral("/school/c.ics"), crlf("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:c\nSUMMARY:Play\n"
                                                        "DTSTART;VALUE=DATE:20260620\nEND:VEVENT\nEND:VCALENDAR\n"));
    c.store.setFolderFileLimit(10);
    c.store.setCalendarPaths({folder});
    // The all-day event comes first although its calendar is listed second: the day's events are
    // ordered across calendars.
    EXPECT_EQ(eventsOn(c.store, QDate(2026, 6, 20)),
              QStringLiteral("all day Play [school]; 12:00–12:00 Picnic [Family]; 15:00–15:00 Zoo [Family]"));
    const std::vector<VLMCalendarInfo> calendars = c.store.calendars();
    ASSERT_EQ(calendars.size(), size_t(2));
    EXPECT_EQ(calendars[0].title, QStringLiteral("Family"));
    EXPECT_EQ(calendars[0].color, QStringLiteral("#AA3300"));
    EXPECT_NE(calendars[0].calendarIdentifier, calendars[1].calendarIdentifier);

    // More files than are read: the first ones are, and the folder says so.
    c.store.setFolderFileLimit(1);
    // Drops what was read under the limit of 10, so that the next question reads the folders with
    // the limit of 1.
    c.store.flush();
    // The limit counts for each folder separately: a.ics uses up the one file of Family, yet c.ics
    // in school is still read. Only Family has a file too many, hence the single problem.
    EXPECT_EQ(eventsOn(c.store, QDate(2026, 6, 20)), QStringLiteral("all day Play [school]; 12:00–12:00 Picnic [Family]"));
    ASSERT_EQ(c.store.problems().size(), size_t(1));
    EXPECT_EQ(c.store.problems().front().code(), VLMErrorCalendarTooManyFiles);
}

TEST(CalendarEvents, ARewrittenFileIsReadAgain)
{
    Calendars c;
    c.store.setCalendarPaths({c.personal});
    // Asking now makes the store read the file before it is replaced, and the list keeps the event
    // objects for the comparisons below.
    const auto before = c.store.eventsForDay(QDate(2026, 6, 18));
    ASSERT_EQ(before.size(), size_t(1));
    int heard = 0;
    const platform::ObservationToken token =
        c.store.addObserver(VLMForecastEventStoreCoordinatorEventsKey, 0, [&](const platform::KeyValueChange&) { ++heard; });

    // Saved the way editors save: a new file renamed over the old one.
    const QString temporary = c.dir.filePath(QStringLiteral(".personal.ics.tmp"));
    // Only the start changes, from 10:00 to 08:00. DTEND stays at 11:00, hence the expected
    // 08:00–11:00.
    write(temporary, crlf(kPersonal).replace("Dentist", "Dentist (new time)").replace("20260619T100000", "20260619T080000"));
    // std::rename replaces an existing target on POSIX systems, while QFile::rename refuses to.
    // The temporary file lies in the same directory, as a rename can't cross file systems.
    ASSERT_TRUE(std::rename(temporary.toLocal8Bit().constData(), c.personal.toLocal8Bit().constData()) == 0);
    // The change is reported through the run loop, so the test has to turn it. The wait ends as
    // soon as the counter moves, or fails at the limit.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return heard > 0; }, 3000)) << "the watcher heard the change";
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(eventsOn(c.store, QDate(2026, 6, 19)),
              QStringLiteral("all day Holiday [personal]; 08:00–11:00 Dentist (new time) [personal]"));
    EXPECT_EQ(c.store.eventsForDay(QDate(2026, 6, 18)).front(), before.front()) << "an unchanged occurrence keeps its object";

    // A second change to the same file is heard too (the watch survives the rename).
    write(temporary, crlf(kPersonal).replace("Holiday", "Vacation"));
    ASSERT_TRUE(std::rename(temporary.toLocal8Bit().constData(), c.personal.toLocal8Bit().constData()) == 0);
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return heard > 1; }, 3000));
    // The store isn't asked again before this line: the object held since the start of the test
    // has itself taken the new title.
    EXPECT_EQ(before.front()->title(), QStringLiteral("Vacation")) << "the same occurrence, retitled";

    // Flushing forgets and announces; the next question reads again.
    c.store.flush();
    EXPECT_FALSE(c.store.isLoaded());
    // The run loop isn't turned between the flush and this check, so the announcement must come
    // during the call itself.
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(eventsOn(c.store, QDate(2026, 6, 18)), QStringLiteral("all day Vacation [personal]"));
}

TEST(CalendarEvents, TheForecastShowsEachDaysEvents)
{
    // Declared first so that the store outlives the two controllers, which are given its address.
    Calendars c;
    ForecastDatabase db; // Monday 15 June
    c.store.setCalendarPaths({c.work, c.personal});
    VLMForecastDayNodesTreeController sidebar(&db.context, nullptr, nullptr, QLocale(QLocale::English), mondayFirst());
    sidebar.setEventStoreCoordinator(&c.store);
    VLMForecastContentTreeController content(&db.context, nullptr, nullptr);
    content.setEventStoreCoordinator(&c.store);
    const auto nodes = sidebar.orderedDayNodes();
    // Node 0 is the past, node 1 is today, 15 June, and from there each node is a day: node n is
    // June 14 + n. So 3 is Wednesday 17, 4 is Thursday 18 and 9 is Tuesday 23.
    content.setSourceDayNodes({sidebar.sharedDayNode(nodes[1]), sidebar.sharedDayNode(nodes[3])});
    EXPECT_EQ(render(content), rows({
                                   "Today",
                                   "  Calendar:",
                                   "    Standup (event)",
                                   "    Tokyo call (event)",
                                   "  Due:",
                                   "    Call bank",
                                   "  Forecast:",
                                   "    Water plants",
                                   "Wednesday",
                                   "  Calendar:",
                                   "    New York call (event)",
                                   "  Due:",
                                   "    Book flights",
                                 }));
    // A day with only events has content, and no badge.
    EXPECT_TRUE(nodes[4]->hasContent()) << "the holiday";
    // Thursday has both the holiday and Paint, but events don't count towards the badge.
    EXPECT_EQ(nodes[4]->statusBadgeCount(), 1u) << "Paint only";
    EXPECT_TRUE(nodes[9]->hasContent()) << "the moved standup on Tuesday 23";
    EXPECT_EQ(nodes[9]->statusBadgeCount(), 0u);

    // The search reads the events' titles too.
    content.setSearchString(QStringLiteral("call"));
    // Matching ignores case, as "call" finds "Call bank". Standup, Water plants and Book flights
    // don't match, and sections left without rows go with them.
    EXPECT_EQ(render(content), rows({"Today", "  Calendar:", "    Tokyo call (event)", "  Due:", "    Call bank",
                                     "Wednesday", "  Calendar:", "    New York call (event)"}));
}

// The rule has neither COUNT nor UNTIL, so expanding it would never end. The flood is listed
// first: if the calendars shared one limit, it would leave nothing for the personal one.
TEST(CalendarEvents, ARuleOfCountlessOccurrencesIsCutOffInItsOwnCalendar)
{
    Calendars c;
    const QString flood = c.dir.filePath(QStringLiteral("flood.ics"));
    write(flood, crlf("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:tick\nSUMMARY:Tick\n"
                      "DTSTART:20260615T000000Z\nRRULE:FREQ=SECONDLY\nEND:VEVENT\nEND:VCALENDAR\n"));
    c.store.setCalendarPaths({flood, c.personal});
    const auto monday = c.store.eventsForDay(QDate(2026, 6, 15));
    const auto ticks = std::count_if(monday.begin(), monday.end(), [](const auto& e) { return e->title() == QLatin1String("Tick"); });
    // Holds only while every occurrence that is kept falls on this Monday. The first is at 00:00
    // UTC, 02:00 in Berlin, which leaves 22 hours or 79,200 seconds of the day, so the limit must
    // not exceed that number.
    EXPECT_EQ(ticks, VLMForecastEventWindowOccurrenceLimit);
    EXPECT_EQ(monday.size(), size_t(VLMForecastEventWindowOccurrenceLimit) + 1) << "the Tokyo call is still there";
    // The rule would tick on Thursday as well, but the limit was used up on Monday, so only the
    // holiday is left.
    EXPECT_EQ(eventsOn(c.store, QDate(2026, 6, 18)), QStringLiteral("all day Holiday [personal]"));
}
