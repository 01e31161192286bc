#pragma once
// The forecast's days: one node per cell of the sidebar's day grid, the
// sections a day's content is divided into, and the root the day nodes hang
// under in the sidebar tree.
//
// The grid, in cell order (node i belongs to cell i):
//   0                 the past: everything before today (kind 1)
//   1                 today (kind 2)
//   2 … L             the rest of the current week (kind 3)
//   L+1 … L+4W        the four full weeks after it (kind 4)
//   2+L+4W−1          the future: everything after the last day (kind 5)
// W is the week length and L the days from today to the end of its week,
// today included: L = (first weekday − today's weekday + W) mod W, and W when
// that is 0. So there are 2 + L + 4W nodes (31 to 37 for a seven-day week).
// The grid shows the past and the future as full-width cells, today and the
// rest of its week in the first row and the four weeks below; kinds 3 and 4
// tell a day of the first row from one of the weeks below, which is what the
// grid draws differently. Every day node has a day of its own; the past node's
// reference day is yesterday (the day it ends with), the future node's the
// first day it holds.
//
// A node's counts (statusBadgeCount, badgeKind and the three dot counts) are
// set by the day-nodes tree that made it and observable under their binding
// keys; "name", "kind" and "referenceDate" never change for a node. A new
// day makes new nodes (the tree's rollover), so a node is one day's for good.
//
// Main thread only.

#include "Platform/KeyValueObserving.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <memory>
#include <vector>

class VLMEditingContext;
class VLMForecastDayNode;

enum VLMForecastDayNodeKind : int {
    VLMForecastDayNodeKindPast = 1,
    VLMForecastDayNodeKindToday = 2,
    VLMForecastDayNodeKindCurrentWeek = 3, // a later day of today's week
    VLMForecastDayNodeKindComingWeeks = 4, // a day of the four weeks after it
    VLMForecastDayNodeKindFuture = 5,
};

// How a day cell draws its badge. The nodes answer 0, 1, 2 or 4; the grid
// draws a selected cell's badge as kind 3 and the past and future cells' as
// kind 6, which no node answers.
enum VLMForecastBadgeKind : int {
    VLMForecastBadgeKindNone = 0,     // nothing to count: no badge
    VLMForecastBadgeKindPlain = 1,    // items, none of them due soon or overdue
    VLMForecastBadgeKindDueSoon = 2,  // some due soon, none overdue
    VLMForecastBadgeKindSelected = 3,
    VLMForecastBadgeKindOverdue = 4,  // some overdue
    VLMForecastBadgeKindSpanning = 6,
};

inline const QString VLMForecastDayNodeKindKey = QStringLiteral("kind");
inline const QString VLMForecastDayNodeReferenceDateKey = QStringLiteral("referenceDate");
inline const QString VLMForecastDayNodeNameKey = QStringLiteral("name");
inline const QString VLMForecastDayNodeHasContentKey = QStringLiteral("hasContent");
inline const QString VLMForecastDayNodeStatusBadgeCountBinding = QStringLiteral("statusBadgeCount");
inline const QString VLMForecastDayNodeBadgeKindBinding = QStringLiteral("badgeKind");
inline const QString VLMForecastDayNodeStatusOverdueCountBinding = QStringLiteral("statusOverdueCount");
inline const QString VLMForecastDayNodeStatusDueSoonCountBinding = QStringLiteral("statusDueSoonCount");
inline const QString VLMForecastDayNodeStatusTotalDueCountBinding = QStringLiteral("statusTotalDueCount");

// The kinds of a day's sections (also the class an HTML export gives them).
inline const QString VLMForecastDaySectionKindCalendar = QStringLiteral("calendar"); // the day's calendar events
inline const QString VLMForecastDaySectionKindPastDue = QStringLiteral("pastDue");   // due before today
inline const QString VLMForecastDaySectionKindDue = QStringLiteral("due");
inline const QString VLMForecastDaySectionKindPlanned = QStringLiteral("planned");
inline const QString VLMForecastDaySectionKindDeferred = QStringLiteral("deferred"); // available from that day
inline const QString VLMForecastDaySectionKindTagged = QStringLiteral("tagged");     // today: the forecast tag's items
inline const QString VLMForecastDaySectionNodeNameBinding = QStringLiteral("name");
inline const QString VLMForecastDaySectionNodeKindKey = QStringLiteral("kind");

inline const QString VLMForecastSidebarRootNodeForecastDayNodesKey = QStringLiteral("forecastDayNodes");

// The calendar facts the grid is made of: the locale's first weekday (Qt's
// numbering, 1 Monday … 7 Sunday) and the week length W.
struct VLMForecastCalendar {
    int firstWeekday = Qt::Monday;
    int weekLength = 7;

    static VLMForecastCalendar fromLocale(const QLocale& locale);
    // The 0-based column of the day in its week (0: the first weekday).
    int columnOfDay(const QDate& day) const;
    // L: the days from `today` to the end of its week, today included.
    int firstWeekLength(const QDate& today) const;
    // 2 + L + 4W.
    int numberOfNodes(const QDate& today) const;
};
// L for weekdays numbered alike (any numbering, as long as both use it).
int VLMForecastFirstWeekLength(int firstWeekday, int todayWeekday, int weekLength);

// What a grid cell shows for its node.
struct VLMForecastDayNodeLabels {
    QString label;
    QString accessibilityLabel;
};

// A day's counts, over the remaining actions and projects its sections hold
// (within the window's focus). The dots read the due items: how many are due
// that day (total), and of those how many are overdue or due soon. The badge
// counts every item once, or only the due ones when the database setting
// ForecastStatusBadgeCountsOnlyDueItems says so.
struct VLMForecastDayCounts {
    unsigned badgeCount = 0;
    int badgeKind = VLMForecastBadgeKindNone;
    qint32 overdueCount = 0;
    qint32 dueSoonCount = 0;
    qint32 totalDueCount = 0;
    bool hasContent = false; // any item or calendar event (whatever the badge counts)
    bool operator==(const VLMForecastDayCounts&) const = default;
};

// A part of a day's content: its calendar events, its due, planned or
// deferred items, today's forecast-tag items. Owned by its day node; the
// same object for the node's life, so its row stays.
class VLMForecastDaySectionNode : public platform::KeyValueObservable {
public:
    VLMForecastDaySectionNode(VLMForecastDayNode* parentDayNode, QString kind);

    const QString& kind() const { return kind_; }
    VLMForecastDayNode* parentDayNode() const { return parent_; }
    // "Calendar", "Past Due", "Due", "Planned", "Deferred Until"; the tagged
    // section takes the forecast tag's name (observable: the tag may be renamed).
    const QString& name() const { return name_; }
    // Reads the name again and announces it when it changed.
    void refreshName();

    QVariant valueForKey(const QString& key) const override;

private:
    QString currentName() const;

    VLMForecastDayNode* parent_;
    QString kind_;
    QString name_;
};

class VLMForecastDayNode : public platform::KeyValueObservable {
public:
    // `firstDay`/`lastDay` invalid: unbounded (the past has no first day, the
    // future no last). `today` is the day the node's grid was made on.
    VLMForecastDayNode(VLMEditingContext* editingContext, VLMForecastDayNodeKind kind, const QDate& today,
                       const QDate& firstDay, const QDate& lastDay, const QLocale& locale = QLocale());
    ~VLMForecastDayNode() override;

    // The grid of `today`, in cell order (see above).
    // Removes the custom orders (VLMForecastCustomOrder.h) of days a week
    // (the calendar's W days) or more before the context's today; answers how
    // many went. The document runs it when the database opens.
    static int purgeWeekOldCustomForecastOrdersFromEditingContext(
        VLMEditingContext* editingContext, const VLMForecastCalendar& calendar = VLMForecastCalendar::fromLocale(QLocale()));

    static std::vector<std::shared_ptr<VLMForecastDayNode>> makeDayNodes(VLMEditingContext* editingContext,
                                                                         const QDate& today,
                                                                         const VLMForecastCalendar& calendar,
                                                                         const QLocale& locale = QLocale());

    VLMEditingContext* editingContext() const { return context_; }
    VLMForecastDayNodeKind kind() const { return kind_; }
    const QDate& today() const { return today_; }
    const QDate& firstDay() const { return first_; }
    const QDate& lastDay() const { return last_; }
    bool containsDay(const QDate& day) const;
    // The node's own day: yesterday for the past, the first day for the future.
    QDate referenceDay() const;
    // The start (local midnight) of the reference day.
    QDateTime referenceDate() const;
    // The reference date as the XML files write dates (UTC).
    QString xmlDateString() const;
    // "Past", "Today", "Tomorrow", the weekday for the rest of this week, the
    // date for later days, "Future".
    const QString& name() const { return name_; }
    // A grid cell's texts: the past and future their names, a day its day of
    // the month, today "Today" unless the cell shows the date; the
    // accessibility label names the whole date.
    VLMForecastDayNodeLabels labelsDisplayingDateForTodayCell(bool displayDateForToday) const;

    // The same day (kind, range and database): a node of a later grid of the
    // same day is equal to this one.
    bool isEqual(const VLMForecastDayNode& other) const;
    // By reference date (the past first, the future last): negative, 0 or positive.
    int compareByReferenceDateWithForecastDayNode(const VLMForecastDayNode& other) const;
    // The index of the node (in `nodes`, sorted by reference date) whose days
    // hold the date's local day; -1 for none (an invalid date, no such node).
    static qsizetype indexOfNodeMatchingDate(const QDateTime& date, const std::vector<VLMForecastDayNode*>& nodes);

    // What an action dropped on the day gets: the reference day at the
    // database's default due, planned and start times.
    QDateTime defaultDueDate() const;
    QDateTime defaultPlannedDate() const;
    QDateTime defaultDeferDate() const;

    // The sections this kind of day has, in the order the content shows them.
    const std::vector<std::unique_ptr<VLMForecastDaySectionNode>>& sections() const { return sections_; }
    VLMForecastDaySectionNode* sectionWithKind(const QString& kind) const;

    // ---- counts (set by the day-nodes tree) ----
    const VLMForecastDayCounts& counts() const { return counts_; }
    unsigned statusBadgeCount() const { return counts_.badgeCount; }
    int badgeKind() const { return counts_.badgeKind; }
    qint32 statusOverdueCount() const { return counts_.overdueCount; }
    qint32 statusDueSoonCount() const { return counts_.dueSoonCount; }
    qint32 statusTotalDueCount() const { return counts_.totalDueCount; }
    bool hasContent() const { return counts_.hasContent; }
    // Announces each key whose value changes.
    void setCounts(const VLMForecastDayCounts& counts);

    QVariant valueForKey(const QString& key) const override;

private:
    QString makeName() const;
    QDateTime defaultDateAtSetting(const QString& settingKey) const;

    VLMEditingContext* context_;
    VLMForecastDayNodeKind kind_;
    QDate today_, first_, last_;
    QLocale locale_;
    QString name_;
    std::vector<std::unique_ptr<VLMForecastDaySectionNode>> sections_;
    VLMForecastDayCounts counts_;
};

// What the sidebar tree's root stands for: the grid's day nodes, in cell
// order, as its "forecastDayNodes" (announced when a new day brings new ones).
class VLMForecastSidebarRootNode : public platform::KeyValueObservable {
public:
    const std::vector<VLMForecastDayNode*>& forecastDayNodes() const { return nodes_; }
    void setForecastDayNodes(std::vector<VLMForecastDayNode*> nodes);
    QVariant valueForKey(const QString& key) const override;

private:
    std::vector<VLMForecastDayNode*> nodes_;
};
