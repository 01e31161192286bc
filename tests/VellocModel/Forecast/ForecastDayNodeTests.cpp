// The forecast's day grid: how many nodes, of which kinds, for which days,
// for each first weekday and today; the week length as a parameter; names,
// labels, default dates and the date lookups the grid and scripts use.
#include "ForecastTestSupport.h"

#include "VellocModel/Forecast/VLMForecastTreeControllers.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

#include <algorithm>
#include <random>

using namespace forecasttest;

namespace {

// The kinds in cell order, runs written as "kind×count": "1 2 3×3 4×28 5".
QString kindRuns(const std::vector<VLMForecastDayNode*>& nodes)
{
    QStringList runs;
    for (size_t i = 0; i < nodes.size();) {
        size_t j = i;
        while (j < nodes.size() && nodes[j]->kind() == nodes[i]->kind())
            ++j;
        const int count = int(j - i);
        runs << (count == 1 ? QString::number(nodes[i]->kind())
                            : QStringLiteral("%1×%2").arg(int(nodes[i]->kind())).arg(count));
        i = j;
    }
    return runs.join(QLatin1Char(' '));
}

} // namespace

struct GridCase {
    const char* name;
    int firstWeekday; // Qt's numbering
    QDate today;
    int firstWeek;    // L
    const char* kinds;
    QDate firstFutureDay;
};

TEST(ForecastDayNodes, GridForEachFirstWeekdayAndToday)
{
    Database db;
    const GridCase cases[] = {
        // Sunday first, a Wednesday: Wednesday to Saturday in the first row.
        {"sunday-first wednesday", Qt::Sunday, QDate(2026, 6, 17), 4, "1 2 3×3 4×28 5", QDate(2026, 7, 19)},
        // Today is the first weekday: a whole week in the first row.
        {"monday-first monday", Qt::Monday, QDate(2026, 6, 15), 7, "1 2 3×6 4×28 5", QDate(2026, 7, 20)},
        // Today is the last weekday: today alone in the first row; tomorrow starts the full weeks.
        {"monday-first sunday", Qt::Monday, QDate(2026, 6, 21), 1, "1 2 4×28 5", QDate(2026, 7, 20)},
        {"saturday-first friday", Qt::Saturday, QDate(2026, 6, 19), 1, "1 2 4×28 5", QDate(2026, 7, 18)},
        {"saturday-first saturday", Qt::Saturday, QDate(2026, 6, 20), 7, "1 2 3×6 4×28 5", QDate(2026, 7, 25)},
        // Across the end of the year.
        {"sunday-first new year's eve", Qt::Sunday, QDate(2026, 12, 31), 3, "1 2 3×2 4×28 5", QDate(2027, 1, 31)},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        db.clock.now = local(c.today.year(), c.today.month(), c.today.day(), 9, 30);
        VLMForecastDayNodesTreeController tree(&db.context, nullptr, nullptr, QLocale(QLocale::English),
                                               VLMForecastCalendar{c.firstWeekday, 7});
        const std::vector<VLMForecastDayNode*> nodes = tree.orderedDayNodes();
        EXPECT_EQ(tree.calendar().firstWeekLength(c.today), c.firstWeek);
        ASSERT_EQ(int(nodes.size()), 2 + c.firstWeek + 4 * 7);
        EXPECT_EQ(kindRuns(nodes), QString::fromUtf8(c.kinds));
        EXPECT_EQ(tree.rootNode()->countOfChildNodes(), qsizetype(nodes.size())) << "node i is row i";

        EXPECT_EQ(nodes.front()->referenceDay(), c.today.addDays(-1));
        EXPECT_FALSE(nodes.front()->firstDay().isValid());
        EXPECT_EQ(nodes[1]->referenceDay(), c.today);
        EXPECT_EQ(nodes[1]->referenceDate(), QDateTime(c.today, QTime(0, 0), Qt::LocalTime));
        for (size_t i = 1; i + 1 < nodes.size(); ++i)
            ASSERT_EQ(nodes[i]->firstDay(), c.today.addDays(qint64(i) - 1)) << "cell " << i;
        EXPECT_EQ(nodes.back()->referenceDay(), c.firstFutureDay);
        EXPECT_FALSE(nodes.back()->lastDay().isValid());
        // The first full-week row starts on the first weekday, as the grid draws it.
        EXPECT_EQ(nodes[size_t(c.firstWeek) + 1]->firstDay().dayOfWeek(), c.firstWeekday);
        EXPECT_EQ(nodes[nodes.size() - 2]->firstDay().dayOfWeek(), (c.firstWeekday + 5) % 7 + 1) << "ends a week";
    }
}

TEST(ForecastDayNodes, FirstWeekdayComesFromTheLocale)
{
    Database db; // Monday 15 June
    VLMForecastDayNodesTreeController german(&db.context, nullptr, nullptr, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.calendar().firstWeekday, int(Qt::Monday));
    EXPECT_EQ(german.orderedDayNodes().size(), size_t(37));

    VLMForecastDayNodesTreeController american(&db.context, nullptr, nullptr,
                                               QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(american.calendar().firstWeekday, int(Qt::Sunday));
    EXPECT_EQ(american.orderedDayNodes().size(), size_t(2 + 6 + 28)) << "Monday to Saturday in the first row";
}

TEST(ForecastDayNodes, TheWeekLengthIsTheGridsParameter)
{
    // L for weeks of other lengths: the arithmetic never assumes seven days.
    struct {
        int first, today, week, expected;
    } cases[] = {
        {1, 1, 7, 7}, {7, 3, 7, 4}, {1, 7, 7, 1}, {1, 1, 6, 6}, {1, 6, 6, 1}, {3, 1, 5, 2}, {5, 1, 8, 4}, {2, 9, 10, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLMForecastFirstWeekLength(c.first, c.today, c.week), c.expected)
            << c.first << " " << c.today << " " << c.week;

    Database db;
    const QDate monday(2026, 6, 15);
    // Today is the first weekday: a whole week of W days, then 4W more.
    for (int week : {5, 6, 8}) {
        const VLMForecastCalendar calendar{int(Qt::Monday), week};
        const auto nodes = VLMForecastDayNode::makeDayNodes(&db.context, monday, calendar);
        EXPECT_EQ(int(nodes.size()), 2 + 5 * week) << week;
        EXPECT_EQ(calendar.numberOfNodes(monday), 2 + 5 * week);
        EXPECT_EQ(nodes.back()->referenceDay(), monday.addDays(5 * week));
    }
}

TEST(ForecastDayNodes, NamesAndCellLabels)
{
    Database db; // Monday 15 June, Monday first
    VLMForecastDayNodesTreeController tree(&db.context, nullptr, nullptr, QLocale(QLocale::English, QLocale::UnitedStates),
                                           VLMForecastCalendar{Qt::Monday, 7});
    const auto nodes = tree.orderedDayNodes();
    ASSERT_EQ(nodes.size(), size_t(37));
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(nodes[0]->name(), QStringLiteral("Past"));
    EXPECT_EQ(nodes[1]->name(), QStringLiteral("Today"));
    EXPECT_EQ(nodes[2]->name(), QStringLiteral("Tomorrow"));
    EXPECT_EQ(nodes[3]->name(), QStringLiteral("Wednesday"));
    EXPECT_EQ(nodes[8]->name(), locale.toString(QDate(2026, 6, 22), QLocale::LongFormat)) << "a later week names its date";
    EXPECT_EQ(nodes[36]->name(), QStringLiteral("Future"));

    const VLMForecastDayNodeLabels today = nodes[1]->labelsDisplayingDateForTodayCell(false);
    EXPECT_EQ(today.label, QStringLiteral("Today"));
    EXPECT_EQ(today.accessibilityLabel, QStringLiteral("Today, ") + locale.toString(QDate(2026, 6, 15), QLocale::LongFormat));
    EXPECT_EQ(nodes[1]->labelsDisplayingDateForTodayCell(true).label, QStringLiteral("15"));
    EXPECT_EQ(nodes[3]->labelsDisplayingDateForTodayCell(false).label, QStringLiteral("17"));
    EXPECT_EQ(nodes[3]->labelsDisplayingDateForTodayCell(false).accessibilityLabel,
              locale.toString(QDate(2026, 6, 17), QLocale::LongFormat));
    EXPECT_EQ(nodes[0]->labelsDisplayingDateForTodayCell(false).label, QStringLiteral("Past"));
    EXPECT_EQ(nodes[36]->labelsDisplayingDateForTodayCell(true).label, QStringLiteral("Future"));

    // The sections each kind of day has, in order.
    auto kinds = [](const VLMForecastDayNode* node) {
        QStringList out;
        for (const auto& s : node->sections())
            out << s->kind();
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(kinds(nodes[0]), QStringLiteral("pastDue,planned"));
    EXPECT_EQ(kinds(nodes[1]), QStringLiteral("calendar,due,planned,deferred,tagged"));
    EXPECT_EQ(kinds(nodes[3]), QStringLiteral("calendar,due,planned,deferred"));
    EXPECT_EQ(kinds(nodes[36]), QStringLiteral("due,planned,deferred"));
    EXPECT_EQ(nodes[0]->sectionWithKind(VLMForecastDaySectionKindPastDue)->name(), QStringLiteral("Past Due"));
    EXPECT_EQ(nodes[1]->sectionWithKind(VLMForecastDaySectionKindDeferred)->name(), QStringLiteral("Deferred Until"));
    EXPECT_EQ(nodes[1]->sectionWithKind(VLMForecastDaySectionKindDue)->parentDayNode(), nodes[1]);
}

TEST(ForecastDayNodes, DefaultDatesAreTheDayAtTheDatabasesTimes)
{
    Database db; // Monday 15 June, Monday first: the grid ends on Sunday 19 July
    VLMForecastDayNodesTreeController tree(&db.context, nullptr, nullptr, QLocale(QLocale::English),
                                           VLMForecastCalendar{Qt::Monday, 7});
    const auto nodes = tree.orderedDayNodes();
    VLMForecastDayNode* thursday = nodes[4];
    ASSERT_EQ(thursday->firstDay(), QDate(2026, 6, 18));
    EXPECT_EQ(thursday->defaultDueDate(), local(2026, 6, 18, 17, 0));
    EXPECT_EQ(thursday->defaultPlannedDate(), local(2026, 6, 18, 9, 0));
    EXPECT_EQ(thursday->defaultDeferDate(), local(2026, 6, 18, 0, 0));
    // The past drops onto yesterday, the future onto its first day: neither clears a date.
    EXPECT_EQ(nodes.front()->defaultDueDate(), local(2026, 6, 14, 17, 0));
    EXPECT_EQ(nodes.back()->defaultDueDate(), local(2026, 7, 20, 17, 0));

    db.step([&] { db.context.settingWrapper()->setTimeComponentsForSetting(QTime(8, 30), VLMSettingTaskDefaultDueTime); });
    EXPECT_EQ(thursday->defaultDueDate(), local(2026, 6, 18, 8, 30));
    // A day whose default time falls in the spring-forward gap still gets a date on that day.
    VLMForecastDayNode march(&db.context, VLMForecastDayNodeKindComingWeeks, QDate(2027, 3, 1), QDate(2027, 3, 28),
                             QDate(2027, 3, 28));
    db.step([&] { db.context.settingWrapper()->setTimeComponentsForSetting(QTime(2, 30), VLMSettingTaskDefaultDueTime); });
    EXPECT_EQ(march.defaultDueDate().toLocalTime().date(), QDate(2027, 3, 28));
}

TEST(ForecastDayNodes, DatesFindTheirNodeAndNodesSortByDay)
{
    Database db; // Monday 15 June: the grid holds 15 June to 19 July
    VLMForecastDayNodesTreeController tree(&db.context, nullptr, nullptr, QLocale(QLocale::English),
                                           VLMForecastCalendar{Qt::Monday, 7});
    std::vector<VLMForecastDayNode*> nodes = tree.orderedDayNodes();
    const qsizetype last = qsizetype(nodes.size()) - 1;
    const struct {
        QDateTime date;
        qsizetype index;
    } cases[] = {
        {local(2026, 6, 14, 23, 59), 0},  {local(2020, 1, 1), 0},           {local(2026, 6, 15, 0, 0), 1},
        {local(2026, 6, 15, 23, 59), 1},  {local(2026, 6, 16, 1, 0), 2},    {local(2026, 7, 19, 23, 0), last - 1},
        {local(2026, 7, 20, 0, 0), last}, {local(2031, 1, 1), last},        {QDateTime(), -1},
        // An instant is placed by its local day: 23:30 UTC on the 15th is the 16th here.
        {QDateTime(QDate(2026, 6, 15), QTime(23, 30), Qt::UTC), 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLMForecastDayNode::indexOfNodeMatchingDate(c.date, nodes), c.index) << qPrintable(c.date.toString(Qt::ISODate));
    EXPECT_EQ(tree.dayNodeForDate(local(2026, 6, 17, 12, 0)), nodes[3]);

    std::vector<VLMForecastDayNode*> shuffled = nodes;
    std::mt19937 random(7);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::stable_sort(shuffled.begin(), shuffled.end(), [](const VLMForecastDayNode* a, const VLMForecastDayNode* b) {
        return a->compareByReferenceDateWithForecastDayNode(*b) < 0;
    });
    EXPECT_EQ(shuffled, nodes);

    // Another grid of the same day has equal nodes; another day's do not match.
    const auto again = VLMForecastDayNode::makeDayNodes(&db.context, QDate(2026, 6, 15), tree.calendar());
    ASSERT_EQ(again.size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_TRUE(nodes[i]->isEqual(*again[i])) << i;
    const auto tomorrow = VLMForecastDayNode::makeDayNodes(&db.context, QDate(2026, 6, 16), tree.calendar());
    EXPECT_FALSE(nodes[1]->isEqual(*tomorrow[1]));
    EXPECT_FALSE(nodes[0]->isEqual(*tomorrow[0])) << "yesterday's past ends a day earlier";
    EXPECT_EQ(nodes[2]->xmlDateString(), QStringLiteral("2026-06-15T22:00:00.000Z"));
}
