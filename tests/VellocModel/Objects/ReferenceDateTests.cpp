// The moment the application treats as now: it follows the system clock until
// fixed, every change is announced once, and a database whose clock it is
// sees overdue actions by it.
#include "ModelTestSupport.h"

#include "Platform/NotificationCenter.h"
#include "VellocModel/Objects/VLMReferenceDate.h"

#include <gtest/gtest.h>

using modeltest::at;

TEST(VLMReferenceDate, FollowsTheSystemClockUntilFixed)
{
    VLMReferenceDate reference;
    modeltest::TestClock system;
    reference.setSystemClock(system.function());
    int announcements = 0;
    platform::ObservationToken token = platform::NotificationCenter::defaultCenter().addObserver(
        VLMReferenceDateDidChangeNotification, &reference, [&](const platform::Notification&) { ++announcements; });

    EXPECT_TRUE(reference.tracksSystemClock());
    EXPECT_EQ(reference.date(), system.now);
    system.now = system.now.addSecs(90);
    EXPECT_EQ(reference.date(), system.now);

    // Switched off, it stays at the moment it was switched off.
    const QDateTime frozen = system.now;
    reference.setTracksSystemClock(false);
    EXPECT_EQ(announcements, 1);
    system.now = system.now.addDays(1);
    EXPECT_EQ(reference.date(), frozen);
    reference.setTracksSystemClock(false);
    EXPECT_EQ(announcements, 1) << "nothing changed";

    const QDateTime fixed = at("2030-01-01T09:00:00.000");
    reference.setDate(fixed);
    EXPECT_EQ(announcements, 2);
    EXPECT_FALSE(reference.tracksSystemClock());
    EXPECT_EQ(reference.date(), fixed);
    reference.setDate(fixed);
    EXPECT_EQ(announcements, 2) << "the same date again";

    // An invalid date (a script's "missing value") follows the system clock again.
    reference.setDate(QDateTime());
    EXPECT_EQ(announcements, 3);
    EXPECT_TRUE(reference.tracksSystemClock());
    EXPECT_EQ(reference.date(), system.now);
    reference.setTracksSystemClock(true);
    EXPECT_EQ(announcements, 3);

    EXPECT_EQ(VLMReferenceDate::sharedReferenceDate(), VLMReferenceDate::sharedReferenceDate());
}

TEST(VLMReferenceDate, IsTheClockOfTheDatabasesThatTakeIt)
{
    VLMReferenceDate reference;
    reference.setDate(at("2026-06-15T12:00:00.000"));
    modeltest::Fixture f;
    f.context.setClock(reference.clock());
    VLMTask* task = nullptr;
    f.step([&] {
        task = f.inbox(QStringLiteral("Pay rent"));
        task->setDateDue(at("2026-06-20T17:00:00.000"));
    });
    EXPECT_EQ(f.context.now(), reference.date());
    EXPECT_FALSE(task->isOverdue());

    // Moving the reference date past the due date makes the action overdue once time is noted.
    reference.setDate(at("2026-06-21T08:00:00.000"));
    EXPECT_EQ(f.context.now(), at("2026-06-21T08:00:00.000"));
    f.context.noteTimeChanged();
    EXPECT_TRUE(task->isOverdue());
}
