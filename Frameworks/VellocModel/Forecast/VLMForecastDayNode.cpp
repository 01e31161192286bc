/*
 * Builds the run of day cells for the forecast from one date and one calendar, and answers what
 * each cell is called, which sections it has and which dates it stands for. makeDayNodes lays the
 * nodes end to end, so a valid day falls in exactly one of them, and indexOfNodeMatchingDate uses
 * those ranges to turn a date back into a cell. A node fixes its name and its list of sections in
 * its constructor. What changes later is its counts and its sections' names, both announced
 * through key-value observing. The sidebar root holds plain pointers to the nodes and does not own
 * them.
 */
#include "VellocModel/Forecast/VLMForecastDayNode.h"

#include "TesselFoundation/VLXMLDate.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Forecast/VLMForecastCustomOrder.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/VLMTr.h"


// ---- the calendar ----

int VLMForecastFirstWeekLength(int firstWeekday, int todayWeekday, int weekLength)
{
    // A length of 0 would make the modulo below divide by zero. The answer is 1 rather than 0
    // because today is part of the count.
    if (weekLength <= 0)
        return 1;
    // C++ keeps the sign of the dividend in %, so the length is added and the modulo taken again.
    // With Monday (1) first and today a Thursday (4): -3 % 7 is -3, plus 7 is 4, which counts
    // Thursday to Sunday.
    const int length = ((firstWeekday - todayWeekday) % weekLength + weekLength) % weekLength;
    // A result of 0 means today is the first weekday, so the whole week is still ahead.
    return length == 0 ? weekLength : length;
}

VLMForecastCalendar VLMForecastCalendar::fromLocale(const QLocale& locale)
{
    VLMForecastCalendar calendar;
    // QDate::dayOfWeek uses the same numbering. The methods below subtract one from the other,
    // which works only while both agree.
    calendar.firstWeekday = int(locale.firstDayOfWeek());
    // Qt's calendars number the weekdays Monday to Sunday: that range is the week.
    calendar.weekLength = int(Qt::Sunday) - int(Qt::Monday) + 1;
    return calendar;
}

// The subtraction is the reverse of the one in the first week's length. With Sunday (7) first, a
// Wednesday (3) gives -4, then 3, the fourth column.
int VLMForecastCalendar::columnOfDay(const QDate& day) const
{
    if (weekLength <= 0)
        return 0;
    return ((day.dayOfWeek() - firstWeekday) % weekLength + weekLength) % weekLength;
}

int VLMForecastCalendar::firstWeekLength(const QDate& today) const
{
    return VLMForecastFirstWeekLength(firstWeekday, today.dayOfWeek(), weekLength);
}

// Has to agree with what makeDayNodes builds: the past, the future and the days between. For a
// Thursday in a week that starts on Monday that is 2 + 4 + 28 = 34.
int VLMForecastCalendar::numberOfNodes(const QDate& today) const
{
    return 2 + firstWeekLength(today) + 4 * weekLength;
}

// ---- sections ----

namespace {

// The order of each list becomes the order of the node's sections, since the constructor appends
// them as they come.
QStringList sectionKindsForDayKind(VLMForecastDayNodeKind kind)
{
    switch (kind) {
    case VLMForecastDayNodeKindPast:
        return {VLMForecastDaySectionKindPastDue, VLMForecastDaySectionKindPlanned};
    case VLMForecastDayNodeKindToday:
        return {VLMForecastDaySectionKindCalendar, VLMForecastDaySectionKindDue, VLMForecastDaySectionKindPlanned,
                VLMForecastDaySectionKindDeferred, VLMForecastDaySectionKindTagged};
    case VLMForecastDayNodeKindCurrentWeek:
    case VLMForecastDayNodeKindComingWeeks:
        return {VLMForecastDaySectionKindCalendar, VLMForecastDaySectionKindDue, VLMForecastDaySectionKindPlanned,
                VLMForecastDaySectionKindDeferred};
    case VLMForecastDayNodeKindFuture:
        return {VLMForecastDaySectionKindDue, VLMForecastDaySectionKindPlanned, VLMForecastDaySectionKindDeferred};
    }
    // Reached for a value outside the enum; such a node gets no sections.
    return {};
}

} // namespace

VLMForecastDaySectionNode::VLMForecastDaySectionNode(VLMForecastDayNode* parentDayNode, QString kind)
    : parent_(parentDayNode), kind_(std::move(kind))
{
    // For the tagged kind this already calls back into the parent, which may still be under
    // construction. It works because the day node sets its context in its initializer list, before
    // it makes any section.
    name_ = currentName();
}

QString VLMForecastDaySectionNode::currentName() const
{
    if (kind_ == VLMForecastDaySectionKindCalendar) return VLMTr::tr("Calendar");
    if (kind_ == VLMForecastDaySectionKindPastDue) return VLMTr::tr("Past Due");
    if (kind_ == VLMForecastDaySectionKindDue) return VLMTr::tr("Due");
    if (kind_ == VLMForecastDaySectionKindPlanned) return VLMTr::tr("Planned");
    if (kind_ == VLMForecastDaySectionKindDeferred) return VLMTr::tr("Deferred Until");
    if (kind_ == VLMForecastDaySectionKindTagged) {
        // A missing parent, context or tag falls through to the generic name, so the tagged
        // section is never left without a title.
        VLMEditingContext* context = parent_ ? parent_->editingContext() : nullptr;
        if (VLMContext* tag = context ? context->blessedTag() : nullptr)
            return tag->displayName();
        return VLMTr::tr("Forecast Tag");
    }
    return {};
}

// Has to be called by whoever learns that the forecast tag changed, as nothing here observes the
// tag.
void VLMForecastDaySectionNode::refreshName()
{
    const QString name = currentName();
    if (name == name_)
        return;
    // name_ is replaced between the two calls, so an observer that reads the key on the first one
    // still gets the old name.
    willChangeValueForKey(VLMForecastDaySectionNodeNameBinding);
    name_ = name;
    didChangeValueForKey(VLMForecastDaySectionNodeNameBinding);
}

QVariant VLMForecastDaySectionNode::valueForKey(const QString& key) const
{
    if (key == VLMForecastDaySectionNodeNameBinding)
        return name_;
    if (key == VLMForecastDaySectionNodeKindKey)
        return kind_;
    if (key == QLatin1String("parentDayNode"))
        return platform::keyValueObjectVariant(parent_);
    return platform::KeyValueObservable::valueForKey(key);
}

// ---- day nodes ----

VLMForecastDayNode::VLMForecastDayNode(VLMEditingContext* editingContext, VLMForecastDayNodeKind kind,
                                       const QDate& today, const QDate& firstDay, const QDate& lastDay,
                                       const QLocale& locale)
    : context_(editingContext), kind_(kind), today_(today), first_(firstDay), last_(lastDay), locale_(locale)
{
    // Needs kind_, today_, first_ and locale_, which the initializer list has set by now. The name
    // is not computed again later.
    name_ = makeName();
    for (const QString& sectionKind : sectionKindsForDayKind(kind))
        sections_.push_back(std::make_unique<VLMForecastDaySectionNode>(this, sectionKind));
}

VLMForecastDayNode::~VLMForecastDayNode() = default;

// For a Thursday in a week that starts on Monday, firstWeek is 4 and days is 32. Index 0 is today,
// 1 to 3 are the current week, 4 to 31 the coming weeks, and the future starts at today + 32. With
// the past ending yesterday there is no gap and no overlap.
std::vector<std::shared_ptr<VLMForecastDayNode>> VLMForecastDayNode::makeDayNodes(VLMEditingContext* editingContext,
                                                                                 const QDate& today,
                                                                                 const VLMForecastCalendar& calendar,
                                                                                 const QLocale& locale)
{
    std::vector<std::shared_ptr<VLMForecastDayNode>> nodes;
    // Callers must cope with an empty result here; otherwise the past, today and the future are
    // present.
    if (!today.isValid() || calendar.weekLength <= 0)
        return nodes;
    const int firstWeek = calendar.firstWeekLength(today);
    const int days = firstWeek + 4 * calendar.weekLength; // today and every day after it that has a cell
    nodes.reserve(size_t(days) + 2);
    nodes.push_back(std::make_shared<VLMForecastDayNode>(editingContext, VLMForecastDayNodeKindPast, today, QDate(),
                                                         today.addDays(-1), locale));
    for (int i = 0; i < days; ++i) {
        const QDate day = today.addDays(i);
        // When today is the last day of its week firstWeek is 1, so no day gets the current week's
        // kind and tomorrow is already one of the coming weeks.
        const VLMForecastDayNodeKind kind = i == 0               ? VLMForecastDayNodeKindToday
                                            : i < firstWeek      ? VLMForecastDayNodeKindCurrentWeek
                                                                 : VLMForecastDayNodeKindComingWeeks;
        nodes.push_back(std::make_shared<VLMForecastDayNode>(editingContext, kind, today, day, day, locale));
    }
    nodes.push_back(std::make_shared<VLMForecastDayNode>(editingContext, VLMForecastDayNodeKindFuture, today,
                                                         today.addDays(days), QDate(), locale));
    return nodes;
}

// An invalid bound leaves that side open: the past holds every day up to yesterday, the future
// every day from its first one on.
bool VLMForecastDayNode::containsDay(const QDate& day) const
{
    if (!day.isValid())
        return false;
    return (!first_.isValid() || day >= first_) && (!last_.isValid() || day <= last_);
}

// The past has no first day, so it is represented by its last one. For the other kinds first_ is
// set when makeDayNodes made the node.
QDate VLMForecastDayNode::referenceDay() const
{
    return kind_ == VLMForecastDayNodeKindPast ? last_ : first_;
}

QDateTime VLMForecastDayNode::referenceDate() const
{
    const QDate day = referenceDay();
    return day.isValid() ? QDateTime(day, QTime(0, 0), Qt::LocalTime) : QDateTime();
}

QString VLMForecastDayNode::xmlDateString() const
{
    return VLXMLDateString(referenceDate());
}

QString VLMForecastDayNode::makeName() const
{
    switch (kind_) {
    case VLMForecastDayNodeKindPast: return VLMTr::tr("Past");
    case VLMForecastDayNodeKindFuture: return VLMTr::tr("Future");
    case VLMForecastDayNodeKindToday: return VLMTr::tr("Today");
    case VLMForecastDayNodeKindCurrentWeek:
        if (first_ == today_.addDays(1))
            return VLMTr::tr("Tomorrow");
        return locale_.standaloneDayName(first_.dayOfWeek(), QLocale::LongFormat);
    case VLMForecastDayNodeKindComingWeeks:
        // Needed here as well as above: on a Sunday, in a week that starts on Monday, tomorrow
        // belongs to the coming weeks.
        if (first_ == today_.addDays(1))
            return VLMTr::tr("Tomorrow");
        return locale_.toString(first_, QLocale::LongFormat);
    }
    return {};
}

VLMForecastDayNodeLabels VLMForecastDayNode::labelsDisplayingDateForTodayCell(bool displayDateForToday) const
{
    VLMForecastDayNodeLabels labels;
    // Stays empty for the past, which has no first day; the past and future cells use their names
    // instead.
    const QString longDate = first_.isValid() ? locale_.toString(first_, QLocale::LongFormat) : QString();
    switch (kind_) {
    case VLMForecastDayNodeKindPast:
    case VLMForecastDayNodeKindFuture:
        labels.label = name_;
        labels.accessibilityLabel = name_;
        break;
    case VLMForecastDayNodeKindToday:
        // On the 14th the cell reads "14" or "Today". The accessibility label carries the full
        // date either way.
        labels.label = displayDateForToday ? locale_.toString(first_.day()) : name_;
        labels.accessibilityLabel = VLMTr::tr("Today, %1").arg(longDate);
        break;
    case VLMForecastDayNodeKindCurrentWeek:
    case VLMForecastDayNodeKindComingWeeks:
        labels.label = locale_.toString(first_.day());
        labels.accessibilityLabel = longDate;
        break;
    }
    return labels;
}

// today_, the locale and the counts are not compared, so two equal nodes may still show different
// names or counts.
bool VLMForecastDayNode::isEqual(const VLMForecastDayNode& other) const
{
    return context_ == other.context_ && kind_ == other.kind_ && first_ == other.first_ && last_ == other.last_;
}

int VLMForecastDayNode::compareByReferenceDateWithForecastDayNode(const VLMForecastDayNode& other) const
{
    const QDate a = referenceDay(), b = other.referenceDay();
    if (a != b)
        return a < b ? -1 : 1;
    // Within one grid the reference days differ, so the kind decides only between nodes of
    // different grids that share a day.
    return kind_ == other.kind_ ? 0 : (kind_ < other.kind_ ? -1 : 1);
}

qsizetype VLMForecastDayNode::indexOfNodeMatchingDate(const QDateTime& date, const std::vector<VLMForecastDayNode*>& nodes)
{
    if (!date.isValid())
        return -1;
    // The date must be made local before its day is taken: 23:30 UTC on the 4th is already the 5th
    // at UTC+2.
    const QDate day = date.toLocalTime().date();
    // The first match wins, and null entries are skipped but still count towards the index.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] && nodes[i]->containsDay(day))
            return qsizetype(i);
    return -1;
}

// Combines the node's day with a time of day from the settings, read as local time, and answers in
// UTC. At UTC+2 a setting of 17:00 gives 15:00 UTC. The past node yields yesterday.
QDateTime VLMForecastDayNode::defaultDateAtSetting(const QString& settingKey) const
{
    const QDate day = referenceDay();
    if (!day.isValid())
        return {};
    QTime time(0, 0);
    if (VLMSettingWrapper* settings = context_ ? context_->settingWrapper() : nullptr)
        time = settings->timeComponentsForSetting(settingKey);
    // An invalid time from the settings would make the whole date invalid, so midnight stands in
    // for it.
    if (!time.isValid())
        time = QTime(0, 0);
    return QDateTime(day, time, Qt::LocalTime).toUTC();
}

QDateTime VLMForecastDayNode::defaultDueDate() const
{
    return defaultDateAtSetting(VLMSettingTaskDefaultDueTime);
}

QDateTime VLMForecastDayNode::defaultPlannedDate() const
{
    return defaultDateAtSetting(VLMSettingTaskDefaultPlannedTime);
}

QDateTime VLMForecastDayNode::defaultDeferDate() const
{
    return defaultDateAtSetting(VLMSettingTaskDefaultStartTime);
}

// The result belongs to the node and lives as long as it does. Null means this kind of day has no
// such section, as with the calendar section of the past.
VLMForecastDaySectionNode* VLMForecastDayNode::sectionWithKind(const QString& kind) const
{
    for (const auto& section : sections_)
        if (section->kind() == kind)
            return section.get();
    return nullptr;
}

void VLMForecastDayNode::setCounts(const VLMForecastDayCounts& counts)
{
    if (counts == counts_)
        return;
    // A field added to the counts needs a line here too. Without it the comparison above sees the
    // change but no key is announced.
    QStringList keys;
    if (counts.badgeCount != counts_.badgeCount) keys << VLMForecastDayNodeStatusBadgeCountBinding;
    if (counts.badgeKind != counts_.badgeKind) keys << VLMForecastDayNodeBadgeKindBinding;
    if (counts.overdueCount != counts_.overdueCount) keys << VLMForecastDayNodeStatusOverdueCountBinding;
    if (counts.dueSoonCount != counts_.dueSoonCount) keys << VLMForecastDayNodeStatusDueSoonCountBinding;
    if (counts.totalDueCount != counts_.totalDueCount) keys << VLMForecastDayNodeStatusTotalDueCountBinding;
    if (counts.hasContent != counts_.hasContent) keys << VLMForecastDayNodeHasContentKey;
    for (const QString& key : keys)
        willChangeValueForKey(key);
    // The counts are replaced as one, between the two rounds of calls, so an observer that reads a
    // second key during a notification never sees a mix of old and new.
    counts_ = counts;
    // In reverse order, so that the pairs of calls nest.
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        didChangeValueForKey(*it);
}

// Every key that setCounts announces has to be answered here, or its observers would read the base
// class's answer.
QVariant VLMForecastDayNode::valueForKey(const QString& key) const
{
    if (key == VLMForecastDayNodeStatusBadgeCountBinding) return counts_.badgeCount;
    if (key == VLMForecastDayNodeBadgeKindBinding) return counts_.badgeKind;
    if (key == VLMForecastDayNodeStatusOverdueCountBinding) return counts_.overdueCount;
    if (key == VLMForecastDayNodeStatusDueSoonCountBinding) return counts_.dueSoonCount;
    if (key == VLMForecastDayNodeStatusTotalDueCountBinding) return counts_.totalDueCount;
    if (key == VLMForecastDayNodeHasContentKey) return counts_.hasContent;
    if (key == VLMForecastDayNodeKindKey) return int(kind_);
    if (key == VLMForecastDayNodeReferenceDateKey) return referenceDate();
    if (key == VLMForecastDayNodeNameKey) return name_;
    return platform::KeyValueObservable::valueForKey(key);
}

// ---- the sidebar's root ----

void VLMForecastSidebarRootNode::setForecastDayNodes(std::vector<VLMForecastDayNode*> nodes)
{
    // Compares addresses, not days: nodes of a new grid count as a change even where isEqual would
    // call them the same.
    if (nodes == nodes_)
        return;
    willChangeValueForKey(VLMForecastSidebarRootNodeForecastDayNodesKey);
    // The pointers are not owned. Whoever sets them must keep the nodes alive until another list
    // is set.
    nodes_ = std::move(nodes);
    didChangeValueForKey(VLMForecastSidebarRootNodeForecastDayNodesKey);
}

QVariant VLMForecastSidebarRootNode::valueForKey(const QString& key) const
{
    if (key == VLMForecastSidebarRootNodeForecastDayNodesKey) {
        QVariantList list;
        for (VLMForecastDayNode* node : nodes_)
            list << platform::keyValueObjectVariant(node);
        return list;
    }
    return platform::KeyValueObservable::valueForKey(key);
}

int VLMForecastDayNode::purgeWeekOldCustomForecastOrdersFromEditingContext(VLMEditingContext* editingContext,
                                                                          const VLMForecastCalendar& calendar)
{
    if (!editingContext)
        return 0;
    // Today comes from the context's clock, not the system's, and is made local first so that the
    // cut falls on a local day.
    return VLMForecastCustomOrder::purgeOrdersBefore(editingContext, editingContext->now().toLocalTime().date(),
                                                     calendar.weekLength);
}
