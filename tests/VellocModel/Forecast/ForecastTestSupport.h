#pragma once
// What the forecast tests share: a fixed local time zone (Europe/Berlin: a
// day boundary that differs from UTC's, and daylight saving), the fetching
// tests' database on a clock that reads Monday 15 June 2026, 14:00 local,
// and the forecast content tree rendered as indented names.
//
// The fetching database's dates, seen from that clock: Email (Work : Launch)
// and Taxes (Home) are due tomorrow at 14:00, Paint (Home) is deferred until
// Thursday 14:00.

#include "../FetchingTestSupport.h"
#include "../Trees/TreesTestSupport.h"
#include "LocalTimeZone.h"

#include "BKDataTypes/BKTreeController.h"
#include "VellocModel/Forecast/VLMCalendarEvent.h"
#include "VellocModel/Forecast/VLMForecastDayNode.h"

#include <QByteArray>
#include <QStringList>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <time.h>

namespace forecasttest {

using LocalZone = testsupport::LocalTimeZone;

inline QDateTime local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toUTC();
}

// The zone first, so every date of the database is made in it.
struct ZonedDatabase {
    LocalZone zone{"Europe/Berlin"};
    ZonedDatabase()
    {
        // Without the zone's rules the test would read the wrong days.
        EXPECT_EQ(QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), 2 * 3600)
            << "no time zone data for Europe/Berlin";
    }
};

struct Database : ZonedDatabase, fetchtest::Database {
    Database() = default;
};

inline QString rowName(const BKTreeNode* node)
{
    platform::KeyValueObservable* object = node->representedObject();
    if (auto* day = dynamic_cast<VLMForecastDayNode*>(object))
        return day->name();
    if (auto* section = dynamic_cast<VLMForecastDaySectionNode*>(object))
        return section->name() + QLatin1Char(':');
    if (auto* event = dynamic_cast<VLMCalendarEvent*>(object))
        return QStringLiteral("%1 (event)").arg(event->title());
    if (auto* tdo = dynamic_cast<TDOObject*>(object))
        return fetchtest::nameOf(tdo);
    return QStringLiteral("?");
}

inline QString render(BKTreeController& tree) { return treetest::render(tree, rowName); }
using treetest::rows;

} // namespace forecasttest

#include "BKDataTypes/BKTreeControllerChildNodesObserver.h"

namespace forecasttest {

// Writes each reported level change as "Parent: -[removed] +[inserted]" (the root is "(root)").
struct Recorder : BKTreeControllerChildNodesObserver {
    QStringList log;
    QStringList removed, inserted;
    void treeControllerWillSetModelChildren(BKTreeController*, BKTreeNode*, const std::vector<platform::KeyValueObservable*>&,
                                            const std::vector<BKTreeNode*>&) override
    {
        removed.clear(), inserted.clear();
    }
    void treeControllerChildNodesOfNode(BKTreeController*, BKTreeNode* node, platform::KeyValueChangeKind change,
                                        const std::vector<qsizetype>& indexes, bool prior) override
    {
        if (change == platform::KeyValueChangeKind::Removal && prior)
            for (qsizetype i : indexes)
                removed << rowName(node->childNodes()[size_t(i)]);
        if (change == platform::KeyValueChangeKind::Insertion && !prior)
            for (qsizetype i : indexes)
                inserted << rowName(node->childNodes()[size_t(i)]);
    }
    void treeControllerDidSetModelChildren(BKTreeController*, BKTreeNode* node, const std::vector<platform::KeyValueObservable*>&,
                                           const std::vector<BKTreeNode*>&, const std::vector<BKTreeNode*>&) override
    {
        QString entry = (node->isRootNode() ? QStringLiteral("(root)") : rowName(node));
        // A section row is named after its day, so the log says which day's section changed.
        if (auto* section = dynamic_cast<VLMForecastDaySectionNode*>(node->representedObject()))
            entry = section->parentDayNode()->name() + QLatin1Char('/') + section->name();
        entry += QLatin1Char(' ');
        if (!removed.isEmpty())
            entry += QStringLiteral("-[%1]").arg(removed.join(QStringLiteral(", ")));
        if (!inserted.isEmpty())
            entry += QStringLiteral("+[%1]").arg(inserted.join(QStringLiteral(", ")));
        log << entry.trimmed();
    }
    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }
};

} // namespace forecasttest

namespace forecasttest {

// The fetching database with a forecast's worth of dates added (Monday 15
// June, 14:00 local; the grid Monday-first):
//   Past:      Pay fine (Home, due Sunday 10:00: overdue)
//   Today:     Call bank (inbox, due 18:00), Water plants (Home, tagged Forecast, the forecast tag)
//   Tomorrow:  Email (Work : Launch), Taxes (Home) due 14:00; Old chore (completed) due too
//   Wednesday: Book flights (Trip, due 12:00, earlier than its project)
//   Thursday:  Paint deferred until 14:00
//   Friday:    the project Trip due 12:00 (Pack inside takes that date)
//   Saturday:  Draft (Launch) planned 09:00
//   Future:    Renew passport (Home) due 1 August
struct ForecastDatabase : Database {
    VLMTask *payFine = nullptr, *callBank = nullptr, *waterPlants = nullptr, *bookFlights = nullptr, *pack = nullptr,
            *passport = nullptr;
    VLMProjectInfo* trip = nullptr;
    VLMContext* forecastTag = nullptr;

    ForecastDatabase()
    {
        step([&] {
            payFine = action(QStringLiteral("Pay fine"), home->task());
            payFine->setDateDue(local(2026, 6, 14, 10, 0));
            callBank = inbox(QStringLiteral("Call bank"));
            callBank->setDateDue(local(2026, 6, 15, 18, 0));
            forecastTag = tag(QStringLiteral("Forecast"));
            waterPlants = action(QStringLiteral("Water plants"), home->task());
            waterPlants->addTags({forecastTag});
            context.setBlessedTag(forecastTag);
            oldChore->setDateDue(email->dateDue());
            trip = project(QStringLiteral("Trip"));
            trip->task()->setDateDue(local(2026, 6, 19, 12, 0));
            pack = action(QStringLiteral("Pack"), trip->task());
            bookFlights = action(QStringLiteral("Book flights"), trip->task());
            bookFlights->setDateDue(local(2026, 6, 17, 12, 0));
            draft->setDatePlanned(local(2026, 6, 20, 9, 0));
            passport = action(QStringLiteral("Renew passport"), home->task());
            passport->setDateDue(local(2026, 8, 1, 17, 0));
        });
        undo.removeAllActions();
    }
};

inline VLMForecastCalendar mondayFirst()
{
    return VLMForecastCalendar{Qt::Monday, 7};
}

} // namespace forecasttest
