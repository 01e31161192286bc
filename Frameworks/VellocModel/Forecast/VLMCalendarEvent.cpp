/*
 * Reads an iCalendar file through libical, expands its events into plain values for a window of
 * time, and wraps one such set of values as an observable event. read() checks and parses the
 * bytes and keeps the component tree; occurrences() walks that tree on each call, making shapes of
 * events and values of their starts. Times become instants in instantOf(), and occurrenceKey()
 * matches a series with its exclusions and replacements, so both sides of a match must be built
 * there. The raw libical pointers belong to the root held in Parsed and are valid only as long as
 * it lives.
 */
#include "VellocModel/Forecast/VLMCalendarEvent.h"

#include "Platform/RegularFile.h"
#include "TesselFoundation/VLXMLDate.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <libical/ical.h>

#include <algorithm>
#include <map>

// ---- the event ----

QString VLMCalendarEvent::persistentIdentifier() const
{
    // The three-argument arg() fills all places in one pass, so an identifier that itself holds
    // "%2" is left as it is. Calendar "work", item "a" and event "a/k" give
    // "VLMCalendarEvent-work/a-a/k".
    return QStringLiteral("VLMCalendarEvent-%1/%2-%3")
        .arg(values_.calendar.calendarIdentifier, values_.calendarItemIdentifier, values_.eventIdentifier);
}

bool VLMCalendarEvent::overlapsDay(const QDate& day) const
{
    if (!day.isValid())
        return false;
    // Days are compared as days, without a time zone. endDay is the first day after the event:
    // from 3 May to 5 May it covers the 3rd and the 4th.
    if (values_.isAllDay)
        return day >= values_.startDay && day < values_.endDay;
    const QDateTime dayStart(day, QTime(0, 0), Qt::LocalTime);
    // The end is the next local midnight rather than 24 hours later, because a day on which the
    // clocks change lasts 23 or 25 hours.
    const QDateTime dayEnd(day.addDays(1), QTime(0, 0), Qt::LocalTime);
    // An event without length is judged by its start alone. At exactly midnight it belongs to the
    // day that begins then; the test below would lose it, since its end is not after dayStart.
    if (values_.endDate <= values_.startDate)
        return values_.startDate >= dayStart && values_.startDate < dayEnd;
    return values_.startDate < dayEnd && values_.endDate > dayStart;
}

QString VLMCalendarEvent::debugDescription() const
{
    QStringList lines;
    lines << QStringLiteral("VLMCalendarEvent <%1>").arg(quintptr(this), 0, 16);
    lines << QStringLiteral("          Title: %1").arg(values_.title);
    lines << QStringLiteral("             ID: %1").arg(values_.eventIdentifier);
    lines << QStringLiteral("       Calendar: %1").arg(values_.calendar.title);
    lines << QStringLiteral("    Calendar ID: %1").arg(values_.calendar.calendarIdentifier);
    if (values_.isAllDay) {
        lines << QStringLiteral("        All Day: %1 to %2").arg(values_.startDay.toString(Qt::ISODate),
                                                                 values_.endDay.toString(Qt::ISODate));
    } else {
        lines << QStringLiteral("          Start: %1").arg(VLXMLDateString(values_.startDate));
        lines << QStringLiteral("            End: %1").arg(VLXMLDateString(values_.endDate));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void VLMCalendarEvent::update(const VLMCalendarEventValues& values)
{
    if (values == values_)
        return;
    QStringList keys;
    // Title and name are two keys for one value, so a new title has to be announced under both.
    if (values.title != values_.title) keys << VLMCalendarEventTitleKey << VLMCalendarEventNameKey;
    if (values.startDate != values_.startDate) keys << VLMCalendarEventStartDateKey;
    if (values.endDate != values_.endDate) keys << VLMCalendarEventEndDateKey;
    if (values.isAllDay != values_.isAllDay) keys << VLMCalendarEventAllDayKey;
    if (values.calendar.title != values_.calendar.title) keys << VLMCalendarEventCalendarTitleKey;
    if (values.calendar.color != values_.calendar.color) keys << VLMCalendarEventCalendarColorKey;
    // The will-change calls must all come before the assignment and the did-change calls after it,
    // so that an observer who asks for a value gets the old one first and the new one afterwards.
    // The second loop runs backwards to nest the pairs.
    for (const QString& key : keys)
        willChangeValueForKey(key);
    values_ = values;
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        didChangeValueForKey(*it);
}

QVariant VLMCalendarEvent::valueForKey(const QString& key) const
{
    if (key == VLMCalendarEventTitleKey || key == VLMCalendarEventNameKey) return values_.title;
    if (key == VLMCalendarEventStartDateKey) return values_.startDate;
    if (key == VLMCalendarEventEndDateKey) return values_.endDate;
    if (key == VLMCalendarEventAllDayKey) return values_.isAllDay;
    if (key == VLMCalendarEventCalendarTitleKey) return values_.calendar.title;
    if (key == VLMCalendarEventCalendarColorKey) return values_.calendar.color;
    if (key == VLMCalendarEventCalendarIdentifierKey) return values_.calendar.calendarIdentifier;
    if (key == VLMCalendarEventEventIdentifierKey) return values_.eventIdentifier;
    if (key == VLMCalendarEventCalendarItemIdentifierKey) return values_.calendarItemIdentifier;
    if (key == VLMCalendarEventPersistentIdentifierKey) return persistentIdentifier();
    return platform::KeyValueObservable::valueForKey(key);
}

// ---- reading ----

namespace {

struct ComponentDeleter {
    void operator()(icalcomponent* component) const
    {
        if (component)
            icalcomponent_free(component);
    }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Any problem libical meets is reported back, never taken as a reason to stop the process.
void makeLibicalErrorsNonFatal()
{
    // The static's initializer runs on the first call only, so each entry point can call this
    // before it touches libical.
    static const bool done = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    (void)done;
}

QString fromUtf8(const char* text)
{
    // libical answers null for a text that is absent; here that becomes a null string, which
    // callers test with isEmpty().
    return text ? QString::fromUtf8(text) : QString();
}

platform::Error calendarError(int code, const QString& path, const QString& description, const QString& reason,
                              const platform::Error& underlying = {})
{
    QVariantMap info;
    info.insert(platform::LocalizedDescriptionKey, description);
    // Reason and underlying error are entered only when there is one, so a key that is present has
    // content.
    if (!reason.isEmpty())
        info.insert(platform::LocalizedFailureReasonErrorKey, reason);
    info.insert(platform::FilePathErrorKey, path);
    if (!underlying.isNull())
        info.insert(platform::UnderlyingErrorKey, QVariant::fromValue(underlying));
    return platform::Error(VLMErrorDomain, code, info);
}

platform::Error malformed(const QString& path, const QString& reason)
{
    return calendarError(VLMErrorCalendarMalformed, path,
                         VLMTr::tr("The calendar file “%1” is not a calendar that can be read.")
                             .arg(QFileInfo(path).fileName()),
                         reason);
}

// The text of the first error libical recorded in the component or below it.
QString firstParseError(icalcomponent* component)
{
    // The component's own error comes first, then the search goes depth first through its
    // children. The recursion does not disturb the loop below, because libical keeps the position
    // of a walk in the component being walked.
    if (icalproperty* p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY))
        return fromUtf8(icalproperty_get_xlicerror(p));
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        const QString error = firstParseError(c);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

QString propertyText(icalcomponent* component, const char* name)
{
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        // Goes by the written name, without regard to case, because the X- properties asked for
        // here share one kind in libical. The first match answers, even when its value is empty.
        if (qstricmp(icalproperty_get_property_name(p), name) == 0)
            return fromUtf8(icalproperty_get_value_as_string(p)).trimmed();
    }
    return {};
}

bool isColor(const QString& text)
{
    // Accepts "#1E90FF" and "#1E90FFCC"; a color name such as "red" or a short "#FFF" is refused.
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?$"));
    return pattern.match(text).hasMatch();
}

QString tzidOf(icalproperty* property)
{
    if (!property)
        return {};
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter ? fromUtf8(icalparameter_get_tzid(parameter)) : QString();
}

QDate dateOf(const icaltimetype& t)
{
    return QDate(t.year, t.month, t.day);
}

// The instant of a date-time as the file means it (see the header); a date
// value is the local midnight of that day.
QDateTime instantOf(const icaltimetype& t, icalproperty* property, icalcomponent* calendar)
{
    // An invalid QDateTime is the answer for no time, an impossible date and an impossible time of
    // day; callers test isValid().
    if (icaltime_is_null_time(t))
        return {};
    const QDate date = dateOf(t);
    if (!date.isValid())
        return {};
    if (t.is_date)
        return QDateTime(date, QTime(0, 0), Qt::LocalTime).toUTC();
    const QTime time(t.hour, t.minute, t.second);
    if (!time.isValid())
        return {};
    if (icaltime_is_utc(t))
        return QDateTime(date, time, Qt::UTC);
    icaltimezone* zone = const_cast<icaltimezone*>(t.zone);
    const QString tzid = tzidOf(property);
    // A zone libical has already attached to the value is used first. Otherwise the property's
    // TZID is looked up, in the calendar's own VTIMEZONEs before the built-in zones, so that the
    // file's definition of an identifier prevails.
    if (!zone && !tzid.isEmpty()) {
        const QByteArray id = tzid.toUtf8();
        zone = calendar ? icalcomponent_get_timezone(calendar, id.constData()) : nullptr;
        if (!zone)
            zone = icaltimezone_get_builtin_timezone(id.constData());
    }
    // A value of 09:00 in a zone two hours ahead of UTC becomes 07:00 UTC.
    if (zone)
        return QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet_with_zone(t, zone)), Qt::UTC);
    // Qt's zones are the last resort for an identifier that libical could not resolve.
    if (!tzid.isEmpty()) {
        const QTimeZone qtZone(tzid.toUtf8());
        if (qtZone.isValid())
            return QDateTime(date, time, qtZone).toUTC();
    }
    // Floating, or a zone nobody knows: the wall-clock time here.
    return QDateTime(date, time, Qt::LocalTime).toUTC();
}

QString occurrenceKey(const QDateTime& instant, const QDate& day, bool allDay)
{
    // Timed occurrences are matched by instant and not by what the file writes, so an EXDATE of
    // 07:00 UTC matches a start of 09:00 in a zone two hours ahead. All-day ones are matched by
    // date, which no zone can shift.
    return allDay ? day.toString(Qt::ISODate) : VLXMLDateString(instant);
}

} // namespace

struct VLMCalendarFile::Parsed {
    // Owns the whole tree: freeing the root frees the components that the events below point to.
    ComponentPtr root;
    // Each event with the calendar component it came from (for its VTIMEZONEs).
    struct Event {
        icalcomponent* component;
        icalcomponent* calendar;
    };
    std::vector<Event> events;
};

VLMCalendarFile::VLMCalendarFile() = default;
// Defined after Parsed, where that type is complete and can be destroyed.
VLMCalendarFile::~VLMCalendarFile() = default;

std::unique_ptr<VLMCalendarFile> VLMCalendarFile::read(const QString& path, const VLMCalendarInfo& calendar,
                                                       bool calendarNamesItself, qint64 sizeLimit,
                                                       platform::Error* outError, const VLMCalendarFile* unchangedFrom,
                                                       bool* unchanged)
{
    // Cleared before anything can fail, so a null result has two distinct meanings: with
    // *unchanged true the earlier file still holds and no error is set, with false the read
    // failed.
    if (unchanged)
        *unchanged = false;
    QByteArray bytes;
    platform::Error readError;
    if (!platform::RegularFile::read(path, sizeLimit, &bytes, &readError)) {
        platform::setError(outError, calendarError(VLMErrorCalendarUnreadable, path,
                                                   VLMTr::tr("The calendar file “%1” could not be read.")
                                                       .arg(QFileInfo(path).fileName()),
                                                   readError.localizedFailureReason(), readError));
        return nullptr;
    }
    // Taken from the bytes as they were read, before the byte order mark is removed, so that the
    // digests of two reads are comparable.
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    // Equal bytes are not enough: path, requested calendar and the choice to let the file name
    // itself also shape the result. Without both pointers the file is always parsed again.
    if (unchangedFrom && unchanged && unchangedFrom->digest_ == digest && unchangedFrom->path_ == path
        && unchangedFrom->requested_ == calendar && unchangedFrom->namesItself_ == calendarNamesItself) {
        *unchanged = true;
        return nullptr;
    }
    // The mark has to go first, or the test for the opening line below would refuse the file.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The parser takes a C string, which ends at the first zero byte; whatever follows that byte
    // would be dropped silently.
    if (bytes.contains('\0')) {
        platform::setError(outError, malformed(path, VLMTr::tr("The file holds binary data.")));
        return nullptr;
    }
    // The 15 bytes are the length of "BEGIN:VCALENDAR". Leading white space and lower case are
    // accepted.
    if (!bytes.trimmed().left(15).toUpper().startsWith("BEGIN:VCALENDAR")) {
        platform::setError(outError, malformed(path, VLMTr::tr("The file does not begin with a calendar.")));
        return nullptr;
    }

    makeLibicalErrorsNonFatal();
    auto parsed = std::make_unique<Parsed>();
    parsed->root.reset(icalparser_parse_string(bytes.constData()));
    icalcomponent* root = parsed->root.get();
    if (!root) {
        platform::setError(outError, malformed(path, VLMTr::tr("The calendar in the file is incomplete.")));
        return nullptr;
    }
    // One error anywhere in the tree refuses the whole file, so a calendar is never shown with
    // some of its events missing.
    if (icalcomponent_count_errors(root) > 0) {
        platform::setError(outError, malformed(path, VLMTr::tr("The file has an error: %1").arg(firstParseError(root))));
        return nullptr;
    }
    std::vector<icalcomponent*> calendars;
    // A single calendar is the root itself; several in one file are gathered by libical under an
    // XROOT component.
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root);
    } else if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    }
    if (calendars.empty()) {
        platform::setError(outError, malformed(path, VLMTr::tr("The file does not begin with a calendar.")));
        return nullptr;
    }

    auto file = std::unique_ptr<VLMCalendarFile>(new VLMCalendarFile());
    file->path_ = path;
    file->calendar_ = calendar;
    // calendar_ may take its title and color from the file below, while requested_ stays as the
    // caller gave it. The unchanged test needs the latter, as a calendar that renamed itself would
    // not equal the caller's value again.
    file->requested_ = calendar;
    file->namesItself_ = calendarNamesItself;
    for (icalcomponent* vcalendar : calendars) {
        if (calendarNamesItself) {
            if (const QString name = propertyText(vcalendar, "X-WR-CALNAME"); !name.isEmpty())
                file->calendar_.title = name;
            // The second key is read later and so wins over COLOR when both hold a usable color. A
            // value that isColor() refuses leaves the earlier color in place. With several
            // calendars, the last one to give a color decides.
            for (const char* key : {"COLOR", "X-APPLE-CALENDAR-COLOR"})
                if (const QString color = propertyText(vcalendar, key); isColor(color))
                    file->calendar_.color = color;
        }
        for (icalcomponent* event = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
            const icaltimetype start = icalcomponent_get_dtstart(event);
            // A start can be present and still give no instant, such as an impossible time of day,
            // so both are tested. Refusing the file here means that the expansion can count on a
            // start in every event.
            if (icaltime_is_null_time(start) || !instantOf(start, icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY),
                                                           vcalendar).isValid()) {
                platform::setError(outError, malformed(path, VLMTr::tr("An event in the file has no start.")));
                return nullptr;
            }
            parsed->events.push_back({event, vcalendar});
        }
    }
    file->digest_ = digest;
    file->parsed_ = std::move(parsed);
    return file;
}

namespace {

// One event's start, length and the rest, as the expansion needs them.
struct EventShape {
    icalcomponent* component = nullptr;
    icalcomponent* calendar = nullptr;
    icaltimetype start{};
    icalproperty* startProperty = nullptr;
    bool allDay = false;
    qint64 seconds = 0; // timed events
    int days = 1;       // all-day events
    QString uid;
    QString title;
};

EventShape shapeOf(icalcomponent* event, icalcomponent* calendar, const QString& fallbackUid, const EventShape* master)
{
    EventShape shape;
    shape.component = event;
    shape.calendar = calendar;
    shape.start = icalcomponent_get_dtstart(event);
    shape.startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    shape.allDay = shape.start.is_date;
    shape.uid = fromUtf8(icalcomponent_get_uid(event));
    // The fallback keeps events without a UID apart; under an empty one they would share a key in
    // the maps of occurrences().
    if (shape.uid.isEmpty())
        shape.uid = fallbackUid;
    shape.title = fromUtf8(icalcomponent_get_summary(event));
    if (shape.title.isEmpty() && master)
        shape.title = master->title;

    icalproperty* endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    icalproperty* durationProperty = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY);
    if (endProperty) {
        const icaltimetype end = icalproperty_get_dtend(endProperty);
        if (shape.allDay) {
            // The end date is exclusive, so 3 May to 5 May gives 2 days.
            shape.days = int(dateOf(shape.start).daysTo(dateOf(end)));
        } else {
            const QDateTime s = instantOf(shape.start, shape.startProperty, calendar);
            const QDateTime e = instantOf(end, endProperty, calendar);
            // Both ends are turned into instants first because they may be written in different
            // zones.
            shape.seconds = s.isValid() && e.isValid() ? s.secsTo(e) : 0;
        }
    } else if (durationProperty) {
        const qint64 seconds = icaldurationtype_as_int(icalproperty_get_duration(durationProperty));
        // A duration of two days is 172800 seconds, which gives 2.
        if (shape.allDay)
            shape.days = int(seconds / 86400);
        else
            shape.seconds = seconds;
    } else if (master) {
        // A replacement that states neither end nor duration lasts as long as an occurrence of its
        // series. Without a master the defaults stay: one day, or no length for a timed event.
        shape.days = master->days;
        shape.seconds = master->seconds;
    }
    // An all-day event that ends on the day it starts gives 0 and becomes 1, and an end before the
    // start gives a length of 0 seconds. An occurrence therefore never ends before it starts, as
    // the overlap tests expect.
    shape.days = std::max(shape.days, 1);
    shape.seconds = std::max<qint64>(shape.seconds, 0);
    return shape;
}

// The occurrence of the shape starting at `t` (a start as the shape's DTSTART writes it).
VLMCalendarEventValues occurrence(const EventShape& shape, const icaltimetype& t, const VLMCalendarInfo& calendar)
{
    VLMCalendarEventValues values;
    values.title = shape.title;
    values.isAllDay = shape.allDay;
    values.calendar = calendar;
    values.calendarItemIdentifier = shape.uid;
    if (shape.allDay) {
        values.startDay = dateOf(t);
        values.endDay = values.startDay.addDays(shape.days);
        // All-day events get instants as well, local midnight to local midnight, so that
        // overlaps() treats both kinds alike. Counting in days keeps the end on midnight when the
        // clocks change in between.
        values.startDate = QDateTime(values.startDay, QTime(0, 0), Qt::LocalTime).toUTC();
        values.endDate = QDateTime(values.endDay, QTime(0, 0), Qt::LocalTime).toUTC();
    } else {
        values.startDate = instantOf(t, shape.startProperty, shape.calendar);
        values.endDate = values.startDate.addSecs(shape.seconds);
    }
    return values;
}

bool overlaps(const VLMCalendarEventValues& v, const QDateTime& start, const QDateTime& end)
{
    if (!v.startDate.isValid())
        return false;
    // The window includes its start and excludes its end. For 10:00 to 12:00, an event from 9:00
    // to 10:00 is out, one without length at 10:00 is in, and one at 12:00 is out.
    if (v.endDate <= v.startDate)
        return v.startDate >= start && v.startDate < end;
    return v.startDate < end && v.endDate > start;
}

bool isCancelled(icalcomponent* event)
{
    return icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
}

// How many steps one rule may take per expansion: far more than any real
// calendar needs for a few weeks, few enough to take no noticeable time.
constexpr int kMaximumRuleSteps = 200000;

} // namespace

std::vector<VLMCalendarEventValues> VLMCalendarFile::occurrences(const QDateTime& start, const QDateTime& end,
                                                                 int limit) const
{
    std::vector<VLMCalendarEventValues> out;
    if (!parsed_ || !start.isValid() || !end.isValid() || limit <= 0)
        return out;
    makeLibicalErrorsNonFatal();

    // Masters and the occurrences they replace, by UID.
    std::map<QString, EventShape> masters;
    std::map<QString, std::vector<Parsed::Event>> overrides;
    int index = 0;
    for (const Parsed::Event& event : parsed_->events) {
        // The index advances for every event, with a UID or not, so the name depends on the
        // position in the file: the third event of "work.ics" gets "work.ics#2".
        const QString fallback = QStringLiteral("%1#%2").arg(QFileInfo(path_).fileName()).arg(index++);
        // A RECURRENCE-ID marks an event that replaces one occurrence of a series. These are set
        // aside until all masters are known, because the file may list them in any order.
        const bool isOverride = !icaltime_is_null_time(icalcomponent_get_recurrenceid(event.component));
        if (isOverride) {
            QString uid = fromUtf8(icalcomponent_get_uid(event.component));
            overrides[uid.isEmpty() ? fallback : uid].push_back(event);
        } else {
            EventShape shape = shapeOf(event.component, event.calendar, fallback, nullptr);
            // emplace() keeps the first master when two share a UID.
            masters.emplace(shape.uid, std::move(shape));
        }
    }

    auto keep = [&](VLMCalendarEventValues values) {
        // The limit counts only what overlaps the window. The maps are walked in the order of
        // their UIDs, so the result is not sorted by time.
        if (int(out.size()) < limit && overlaps(values, start, end))
            out.push_back(std::move(values));
    };

    for (const auto& [uid, master] : masters) {
        // A cancelled series also takes its replacements with it: its UID remains in `masters`, so
        // the last loop passes over them.
        if (isCancelled(master.component))
            continue;
        icalcomponent* component = master.component;
        // Decides the form of the identifier. An event that happens once is known by its UID
        // alone, so moving it does not change its identity.
        const bool repeats = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY)
                          || icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY);

        // What the file replaces or removes, by the occurrence's key.
        QSet<QString> excluded;
        // libical stores the position of this walk in the component, so the body must not start
        // another property search on the same component. That holds for the RRULE and RDATE loops
        // below as well, which use the start property kept in the shape.
        for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype t = icalproperty_get_exdate(p);
            excluded.insert(occurrenceKey(instantOf(t, p, master.calendar), dateOf(t), master.allDay));
        }
        std::map<QString, const Parsed::Event*> replaced;
        if (const auto found = overrides.find(uid); found != overrides.end()) {
            for (const Parsed::Event& event : found->second) {
                const icaltimetype id = icalcomponent_get_recurrenceid(event.component);
                icalproperty* idProperty = icalcomponent_get_first_property(event.component, ICAL_RECURRENCEID_PROPERTY);
                // Keyed by the start that is replaced, not by the new one. When two events replace
                // the same occurrence, the later one in the file wins. The pointer stays valid
                // because `overrides` no longer changes.
                replaced[occurrenceKey(instantOf(id, idProperty, event.calendar), dateOf(id), master.allDay)] = &event;
            }
        }

        // The starts: DTSTART, each rule's occurrences up to the window's end, each RDATE.
        std::vector<icaltimetype> starts{master.start};
        for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY)) {
            // Without an iterator only this rule is left out; the first start and the other rules
            // still count.
            icalrecur_iterator* iterator = icalrecur_iterator_new(icalproperty_get_rrule(p), master.start);
            if (!iterator)
                continue;
            int steps = 0;
            int inWindow = 0;
            // Steps are counted from the start of the series and not from the window. A daily rule
            // can go on for 200000 days, over 500 years, before the limit ends it.
            for (icaltimetype t = icalrecur_iterator_next(iterator); !icaltime_is_null_time(t) && steps < kMaximumRuleSteps;
                 t = icalrecur_iterator_next(iterator), ++steps) {
                // Rules yield their starts in ascending order, so the first one at or after the
                // window's end finishes the walk. This is what ends a rule without COUNT or UNTIL.
                const QDateTime instant = instantOf(t, master.startProperty, master.calendar);
                if (instant >= end)
                    break;
                starts.push_back(t);
                // Enough to fill what is left of the limit: the rest would be dropped anyway.
                if (instant.addSecs(master.allDay ? qint64(master.days) * 86400 : master.seconds) >= start
                    && ++inWindow > limit - int(out.size()))
                    break;
            }
            icalrecur_iterator_free(iterator);
        }
        for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
            // An RDATE holds either a time or a period; a period counts by its start.
            icaltimetype t = !icaltime_is_null_time(rdate.time) ? rdate.time : rdate.period.start;
            if (icaltime_is_null_time(t))
                continue;
            if (!t.zone)
                t.zone = master.start.zone;
            starts.push_back(t);
        }

        QSet<QString> seen;
        for (const icaltimetype& t : starts) {
            VLMCalendarEventValues values = occurrence(master, t, calendar_);
            const QString key = occurrenceKey(values.startDate, values.startDay, master.allDay);
            // A rule normally yields DTSTART again, and an RDATE may repeat a start of the rule;
            // the key lets each through once.
            if (!values.startDate.isValid() || seen.contains(key))
                continue;
            seen.insert(key);
            // A replaced occurrence is left out here even when its replacement falls outside the
            // window, so a meeting moved to next month does not also show at its old time.
            if (excluded.contains(key) || replaced.count(key))
                continue;
            values.eventIdentifier = repeats ? uid + QLatin1Char('/') + key : uid;
            keep(std::move(values));
        }
        // The replacements, each as the occurrence it stands for.
        for (const auto& [key, event] : replaced) {
            // This loop does not depend on the starts found above, so an occurrence moved into the
            // window appears even if its original start lies outside it. An exclusion of the
            // original start removes the replacement too.
            if (isCancelled(event->component) || excluded.contains(key))
                continue;
            const EventShape shape = shapeOf(event->component, event->calendar, uid, &master);
            VLMCalendarEventValues values = occurrence(shape, shape.start, calendar_);
            values.calendarItemIdentifier = uid;
            // The identifier is built from the original start, so an occurrence moved from 5 May
            // to 6 May keeps the one it had on the 5th.
            values.eventIdentifier = uid + QLatin1Char('/') + key;
            keep(std::move(values));
        }
    }
    // Occurrences whose series the file does not hold (a calendar that keeps
    // them apart) stand alone.
    for (const auto& [uid, events] : overrides) {
        if (masters.count(uid))
            continue;
        for (const Parsed::Event& event : events) {
            if (isCancelled(event.component))
                continue;
            // There is no master to take a title or length from, and the event's own kind, all-day
            // or timed, decides the form of the key.
            const EventShape shape = shapeOf(event.component, event.calendar, uid, nullptr);
            const icaltimetype id = icalcomponent_get_recurrenceid(event.component);
            icalproperty* idProperty = icalcomponent_get_first_property(event.component, ICAL_RECURRENCEID_PROPERTY);
            VLMCalendarEventValues values = occurrence(shape, shape.start, calendar_);
            values.eventIdentifier =
                uid + QLatin1Char('/') + occurrenceKey(instantOf(id, idProperty, event.calendar), dateOf(id), shape.allDay);
            keep(std::move(values));
        }
    }
    return out;
}
