// The live fetch of a perspective's rows: it follows edits with exactly the
// rows that leave (Minus) and enter (Union), follows the perspective's own
// changes and the clock, pauses while suspended, and says nothing once
// invalidated.
#include "PerspectiveTestSupport.h"

#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMCustomPerspective.h"
#include "VellocModel/Perspectives/VLMLivePerspectiveFetch.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"

#include <gtest/gtest.h>

using namespace perspectivetest;

namespace {

QVariant R(const char* name, const QVariant& value) { return QVariantMap{{QString::fromLatin1(name), value}}; }

// What observers of "objects" heard, one line per announcement: "+Name, Name" or "-Name".
struct Recorder {
    QStringList heard;
    platform::ObservationToken token;
    explicit Recorder(VLMLivePerspectiveFetch& fetch)
    {
        token = fetch.addObserver(VLMLiveFetchObjectsKey, 0, [this](const platform::KeyValueChange& c) {
            const char* sign = c.kind == platform::KeyValueChangeKind::Insertion ? "+" : c.kind == platform::KeyValueChangeKind::Removal ? "-" : "?";
            heard << QString::fromLatin1(sign) + sortedNames(c.changedObjects).join(QStringLiteral(", "));
        });
    }
    QStringList take() { return std::exchange(heard, {}); }
};

struct Fixture : Database {
    VLMPerspective* object = nullptr;
    VLMCustomPerspective* custom = nullptr;
    explicit Fixture(const QVariant& rules, int mode = VLMPerspectiveModeActions)
    {
        step([&] {
            object = perspective(QStringLiteral("Live"), {{VLMPerspectiveRulesKey, rules}, {VLMPerspectiveModeKey, qint64(mode)}});
        });
        custom = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&context)->customPerspectiveForObject(object);
    }
};

} // namespace

TEST(LivePerspectiveFetch, FollowsEditsWithExactlyWhatLeavesAndEnters)
{
    Fixture f(R("availability", "available"));
    VLMLivePerspectiveFetch fetch(f.custom);
    EXPECT_EQ(fetch.entityName(), VLMTaskEntityName);
    EXPECT_EQ(sortedNames(fetch.objects()), names({"Draft", "Taxes", "Groceries", "Buy milk", "Idea"}));
    Recorder recorder(fetch);

    // Completing the first action of the sequential project makes the next available.
    f.step([&] { f.draft->complete(); });
    EXPECT_EQ(recorder.take(), (QStringList{QStringLiteral("-Draft"), QStringLiteral("+Review")}));
    f.step([&] { f.paint->setDateToStart(QDateTime()); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("+Paint")});
    f.step([&] { f.context.deleteObject(f.milk); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("-Buy milk")});
    f.undo.undo();
    f.settle();
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("+Buy milk")});
    f.step([&] { f.review->setName(QStringLiteral("Review again")); });
    EXPECT_TRUE(recorder.take().isEmpty()) << "nothing the rules read changed membership";
    EXPECT_EQ(sortedNames(fetch.objects()), names({"Review again", "Paint", "Taxes", "Groceries", "Buy milk", "Idea"}));
    EXPECT_EQ(fetch.rebuildCount(), 1u) << "followed incrementally";

    fetch.invalidate();
    EXPECT_TRUE(fetch.isInvalidated());
    EXPECT_EQ(fetch.count(), 0);
    f.step([&] { f.groceries->complete(); });
    f.step([&] { f.post->setName(QStringLiteral("Post now")); });
    EXPECT_TRUE(recorder.take().isEmpty()) << "nothing after invalidate";
    fetch.invalidate(); // twice is harmless
}

TEST(LivePerspectiveFetch, FollowsThePerspectivesOwnChanges)
{
    Fixture f(R("status", "flagged"));
    VLMLivePerspectiveFetch fetch(f.custom);
    EXPECT_EQ(sortedNames(fetch.objects()), names({"Build", "Idea"}));
    Recorder recorder(fetch);

    f.step([&] { f.object->setRulesPropertyList(R("inbox", true)); });
    EXPECT_EQ(recorder.take(), (QStringList{QStringLiteral("-Build"), QStringLiteral("+Buy milk")}));
    // Rules this version cannot apply: everything leaves.
    f.step([&] { f.object->setRulesPropertyList(R("none", QVariantList{R("color", "red")})); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("-Buy milk, Idea")});
    EXPECT_FALSE(static_cast<const VLMCustomPerspectiveSettings&>(*fetch.settings()).canApplyRules());
    f.undo.undo();
    f.settle();
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("+Buy milk, Idea")});

    // Project mode: the rows are projects.
    f.step([&] {
        f.object->setRulesPropertyList(R("container", QVariantMap{{QStringLiteral("identifiers"), QVariantList{f.work->persistentIdentifier()}}}));
        f.object->setPerspectiveMode(VLMPerspectiveModeProjects);
    });
    EXPECT_EQ(fetch.entityName(), VLMProjectInfoEntityName);
    EXPECT_EQ(sortedNames(fetch.objects()), names({"Launch"}));
    recorder.take();
    f.step([&] { f.home->setFolder(f.work); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("+Home")});
}

TEST(LivePerspectiveFetch, FollowsABuiltinPerspectivesSettings)
{
    Database db;
    VLMBuiltinPerspective* inbox =
        VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&db.context)->builtinPerspectiveForIdentifier(VLMSidebarTabIdentifierInbox);
    VLMLivePerspectiveFetch fetch(inbox);
    EXPECT_EQ(sortedNames(fetch.objects()), names({"Buy milk", "Idea"}));
    db.step([&] { db.idea->complete(); });
    EXPECT_EQ(sortedNames(fetch.objects()), names({"Buy milk"}));
    Recorder recorder(fetch);
    VLMBuiltinPerspectiveSettings all = inbox->cachedSettings();
    ASSERT_TRUE(all.setValueForKey(QStringLiteral("all"), VLMBuiltinPerspectiveFilterIdentifierKey));
    db.step([&] { inbox->setCachedSettings(all); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("+Idea")});
}

TEST(LivePerspectiveFetch, SuspendedItCatchesUpOnResume)
{
    Fixture f(R("availability", "remaining"));
    VLMLivePerspectiveFetch fetch(f.custom);
    Recorder recorder(fetch);
    fetch.suspendDatabaseFetches();
    EXPECT_TRUE(fetch.isSuspended());
    f.step([&] { f.taxes->complete(); });
    f.step([&] { f.abandoned->setActive(true); });
    f.step([&] { f.object->setV2SearchFilter(QStringLiteral("a")); }); // the perspective itself changing
    EXPECT_TRUE(recorder.take().isEmpty()) << "nothing while suspended";
    EXPECT_TRUE(fetch.containsObject(f.taxes));

    fetch.resumeDatabaseFetchesIfNeeded();
    EXPECT_FALSE(fetch.isSuspended());
    // One Minus, one Union: Taxes done; Abandoned back; the search "a" keeps only names with an a.
    EXPECT_EQ(recorder.take(), (QStringList{QStringLiteral("-Build, Buy milk, Groceries, Post, Review, Ship, Taxes"),
                                            QStringLiteral("+Abandoned")}));
    fetch.resumeDatabaseFetchesIfNeeded(); // not suspended: nothing to do
    EXPECT_TRUE(recorder.take().isEmpty());
    f.step([&] { f.draft->complete(); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("-Draft")}) << "following again";
}

TEST(LivePerspectiveFetch, RulesRelativeToNowFollowTheClock)
{
    Fixture f(R("date", QVariantMap{{QStringLiteral("field"), QStringLiteral("due")}, {QStringLiteral("relation"), QStringLiteral("today")}}));
    VLMLivePerspectiveFetch fetch(f.custom);
    EXPECT_EQ(fetch.count(), 0);
    const QDate today = f.clock.now.toLocalTime().date();
    EXPECT_EQ(fetch.nextTimeBoundary(), today.addDays(1).startOfDay());
    Recorder recorder(fetch);

    fetch.noteTimeChanged(); // not yet there: nothing
    EXPECT_TRUE(recorder.take().isEmpty());
    f.clock.now = fetch.nextTimeBoundary();
    fetch.noteTimeChanged();
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("+Email")});
    EXPECT_EQ(fetch.nextTimeBoundary(), today.addDays(2).startOfDay());

    // An edit is followed between boundaries as well.
    f.step([&] { f.post->setDateDue(f.clock.now.addSecs(3600)); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("+Post")});
    f.clock.now = fetch.nextTimeBoundary();
    fetch.noteTimeChanged();
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("-Email, Post")});

    // A rule without the clock has no boundary.
    f.step([&] { f.object->setRulesPropertyList(R("inbox", true)); });
    EXPECT_FALSE(fetch.nextTimeBoundary().isValid());
}

TEST(LivePerspectiveFetch, ItsTimerEvaluatesAgainAtTheBoundary)
{
    Fixture f(R("date", QVariantMap{{QStringLiteral("field"), QStringLiteral("due")}, {QStringLiteral("relation"), QStringLiteral("today")}}));
    // A clock running in real time, 150 ms before the day Email is due begins.
    const QDateTime emailDay = f.email->dateDue().toLocalTime().date().startOfDay();
    const qint64 offset = QDateTime::currentDateTimeUtc().msecsTo(emailDay) - 150;
    f.context.setClock([offset] { return QDateTime::currentDateTimeUtc().addMSecs(offset); });
    VLMLivePerspectiveFetch fetch(f.custom);
    EXPECT_FALSE(fetch.containsObject(f.email));
    EXPECT_EQ(fetch.nextTimeBoundary(), emailDay);
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return fetch.containsObject(f.email); }, 5000));
    EXPECT_GT(fetch.nextTimeBoundary(), emailDay);
}

// A boundary that passed before its timer came (a busy or sleeping machine)
// is still met by the next edit, which would otherwise schedule the timer for
// the boundary after it and leave the rows a day behind.
TEST(LivePerspectiveFetch, AnEditAfterAMissedBoundaryEvaluatesIt)
{
    Fixture f(R("date", QVariantMap{{QStringLiteral("field"), QStringLiteral("due")}, {QStringLiteral("relation"), QStringLiteral("today")}}));
    const QDateTime emailDay = f.email->dateDue().toLocalTime().date().startOfDay();
    f.clock.now = emailDay.addSecs(-60);
    VLMLivePerspectiveFetch fetch(f.custom);
    ASSERT_FALSE(fetch.containsObject(f.email));
    ASSERT_EQ(fetch.nextTimeBoundary(), emailDay);
    const quint64 rebuilds = fetch.rebuildCount();

    f.clock.now = emailDay.addSecs(30); // the timer (a minute away in real time) has not fired
    f.step([&] { f.taxes->setName(QStringLiteral("Taxes, filed")); });
    EXPECT_TRUE(fetch.containsObject(f.email));
    EXPECT_EQ(fetch.rebuildCount(), rebuilds + 1);
    EXPECT_EQ(fetch.nextTimeBoundary(), emailDay.addDays(1));

    // Before a boundary an edit only reschedules.
    f.step([&] { f.taxes->setName(QStringLiteral("Taxes")); });
    EXPECT_EQ(fetch.rebuildCount(), rebuilds + 1);
    EXPECT_EQ(fetch.nextTimeBoundary(), emailDay.addDays(1));
}

TEST(LivePerspectiveFetch, EndsWithItsDatabase)
{
    auto db = std::make_unique<Database>();
    VLMBuiltinPerspective* inbox =
        VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&db->context)->builtinPerspectiveForIdentifier(VLMSidebarTabIdentifierInbox);
    VLMLivePerspectiveFetch fetch(inbox);
    EXPECT_EQ(fetch.count(), 2);
    db.reset();
    EXPECT_TRUE(fetch.isInvalidated());
    EXPECT_EQ(fetch.count(), 0);
}
