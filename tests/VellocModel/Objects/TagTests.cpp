// Tags: the chip text (shortest unambiguous tail of the hierarchical name),
// the row symbol, "allows next action", the ordered task lists and the
// location fields with their ranges, undo and observation.
#include "ModelTestSupport.h"

#include "VellocModel/Store/VLMTransactionReplay.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace modeltest;

namespace {

// Builds a tag path "A : B : C" from the top, reusing tags of the same path.
VLMContext* tagPath(Fixture& f, const QStringList& names)
{
    // A null parent stands for the top of the hierarchy, so the first name is looked up among the
    // top-level tags and created there if it is missing. An empty list of names leaves it null,
    // and null is what the caller gets back.
    VLMContext* parent = nullptr;
    for (const QString& n : names) {
        // The scan runs to the end without stopping at a match, so if two siblings share the name
        // the later one is taken.
        VLMContext* found = nullptr;
        for (VLMContext* c : parent ? parent->childTags() : f.context.topLevelTags())
            if (c->name() == n)
                found = c;
        // A tag is created just for the part of the path that does not exist yet. Building "Work :
        // Phone" and then "Work : Phone : x" gives three tags, not five, which keeps the helper
        // from adding a duplicate that would change the suffixes under test.
        parent = found ? found : f.tag(n, parent);
    }
    return parent;
}

// The suffix grows from the leaf upwards until no other tag's full name ends with the same levels.
// With "A : Home : Phone" and "B : Home : Phone", both "Phone" and "Home : Phone" fit two tags, so
// the answer needs all three levels. What counts is the end of the other name: "Phone : Calls"
// does not make "Phone" ambiguous.
TEST(TagSuffix, ShortestTailNoOtherTagEndsWith)
{
    struct Case {
        const char* name;
        std::vector<QStringList> tags; // every tag path of the database
        // Has to be one of the paths in tags. Otherwise the lookup after the settle would create a
        // new tag and so alter the database being asked about.
        QStringList subject;
        QString expected;
    };
    const Case cases[] = {
        {"alone", {{"Home", "Phone"}}, {"Home", "Phone"}, "Phone"},
        {"same leaf elsewhere", {{"Home", "Phone"}, {"Work", "Phone"}}, {"Home", "Phone"}, "Home : Phone"},
        {"same two levels", {{"A", "Home", "Phone"}, {"B", "Home", "Phone"}}, {"A", "Home", "Phone"}, "A : Home : Phone"},
        {"a top-level tag of the leaf's name", {{"Phone"}, {"Work", "Phone"}}, {"Work", "Phone"}, "Work : Phone"},
        {"the top-level tag itself", {{"Phone"}, {"Work", "Phone"}}, {"Phone"}, "Phone"},
        {"a parent of the same name does not count", {{"Phone", "Calls"}}, {"Phone", "Calls"}, "Calls"},
        {"a tag that is a parent elsewhere", {{"Errands", "Home"}, {"Home", "Phone"}}, {"Errands", "Home"}, "Errands : Home"},
        {"unrelated tags", {{"Errands", "Home"}, {"Phone"}}, {"Errands", "Home"}, "Home"},
        {"a child tag does not count", {{"Work", "Phone"}, {"Work", "Phone", "x"}}, {"Work", "Phone"}, "Phone"},
    };
    for (const Case& k : cases) {
        // Each case gets its own fixture, because a "Phone" left over from an earlier row would
        // lengthen the suffix expected in a later one.
        Fixture f;
        for (const QStringList& path : k.tags)
            tagPath(f, path);
        f.settle();
        // The path already exists by now, so this walks down to the tag built above and creates
        // nothing.
        VLMContext* subject = tagPath(f, k.subject);
        EXPECT_EQ(subject->uniqueHierarchicalSuffix(), k.expected) << k.name;
        // The property can be read by getter and by key, and both ways have to give the same text.
        EXPECT_EQ(subject->valueForKey(VLMContextUniqueHierarchicalSuffix).toString(), k.expected) << k.name;
    }
}

// Two siblings with the same name have identical full names, so no tail can tell them apart. The
// search then ends at the full name, not at an empty string or the bare leaf. The tags are made
// directly because tagPath would hand back the first one for the second request.
TEST(TagSuffix, DuplicateTagsOfOneNameBothAnswerTheirFullName)
{
    Fixture f;
    VLMContext* work = f.tag("Work");
    VLMContext* a = f.tag("Phone", work);
    VLMContext* b = f.tag("Phone", work);
    f.settle();
    EXPECT_EQ(a->uniqueHierarchicalSuffix(), "Work : Phone");
    EXPECT_EQ(b->uniqueHierarchicalSuffix(), "Work : Phone");
}

TEST(TagSuffix, FollowsRenamesAndDeletionsOfOtherTags)
{
    Fixture f;
    VLMContext* home = f.tag("Home");
    VLMContext* work = f.tag("Work");
    VLMContext* homePhone = f.tag("Phone", home);
    VLMContext* workPhone = f.tag("Phone", work);
    f.settle();
    EXPECT_EQ(homePhone->uniqueHierarchicalSuffix(), "Home : Phone");
    // The renamed tag is not the one being asked about. Once it is called "Calls", a single
    // "Phone" is left and the suffix of homePhone shrinks to one level.
    f.step([&] { workPhone->setName("Calls"); });
    EXPECT_EQ(homePhone->uniqueHierarchicalSuffix(), "Phone");
    // Undoing the rename brings the clash back, so the longer suffix has to return as well.
    f.undo.undo();
    f.settle();
    EXPECT_EQ(homePhone->uniqueHierarchicalSuffix(), "Home : Phone");
    // Deletion must free the name just as the rename did: a deleted tag no longer counts as a
    // rival.
    f.step([&] { f.context.deleteObject(workPhone); });
    EXPECT_EQ(homePhone->uniqueHierarchicalSuffix(), "Phone");
    // Asked again after each change, never answered from before it: a new
    // tag of the name, an ancestor's rename, a move.
    VLMContext* office = f.tag("Office");
    // This is the second "Phone" again, since workPhone is gone, so homePhone needs its parent's
    // name once more.
    VLMContext* officePhone = f.tag("Phone", office);
    f.settle();
    EXPECT_EQ(homePhone->uniqueHierarchicalSuffix(), "Home : Phone");
    // Both parents are now called "Office", which makes two different tags with the same full
    // name. Each falls back to that full name, as duplicates under one parent do.
    f.step([&] { home->setName("Office"); });
    EXPECT_EQ(homePhone->uniqueHierarchicalSuffix(), "Office : Phone");
    EXPECT_EQ(officePhone->uniqueHierarchicalSuffix(), "Office : Phone");
    // After the move the full names differ again, but the leaf "Phone" is still shared, so both
    // tags keep two levels. The moved tag must answer with its new parent, not the old one.
    f.step([&] { officePhone->setParent(work); });
    EXPECT_EQ(homePhone->uniqueHierarchicalSuffix(), "Office : Phone");
    EXPECT_EQ(officePhone->uniqueHierarchicalSuffix(), "Work : Phone");
}

TEST(TagSuffix, ObserversHearTheirOwnRename)
{
    Fixture f;
    VLMContext* home = f.tag("Home");
    VLMContext* phone = f.tag("Phone", home);
    f.settle();
    QStringList heard;
    auto token = phone->addObserver(VLMContextUniqueHierarchicalSuffix, platform::KeyValueObservingOptionNew,
                                    [&](const platform::KeyValueChange& c) { heard << c.newValue.toString(); });
    f.step([&] { phone->setName("Calls"); });
    // Checks that the new text was among the values heard and leaves open how many notifications a
    // rename sends.
    EXPECT_TRUE(heard.contains("Calls"));
}

// Exclusivity is looked at before location. The last two rows set a location as well and still
// expect the exclusive symbols; the location symbol appears when neither the tag nor its parent is
// exclusive.
TEST(TagImage, SymbolByExclusivityThenLocation)
{
    struct Case {
        const char* name;
        // The first flag makes the tag's own children exclusive, the second makes the parent's
        // children exclusive, the tag being one of them.
        bool exclusiveGroup, inExclusiveParent, location;
        QString expected;
    };
    const Case cases[] = {
        {"plain", false, false, false, VLMTagImageNamePlain},
        {"location", false, false, true, VLMTagImageNameLocation},
        {"group of exclusive tags", true, false, true, VLMTagImageNameExclusiveGroup},
        {"member of an exclusive group", false, true, true, VLMTagImageNameExclusiveMember},
    };
    for (const Case& k : cases) {
        Fixture f;
        VLMContext* parent = f.tag("Parent");
        VLMContext* tag = f.tag("Tag", parent);
        parent->setChildrenAreMutuallyExclusive(k.inExclusiveParent);
        tag->setChildrenAreMutuallyExclusive(k.exclusiveGroup);
        if (k.location) {
            // A location name alone, without coordinates, is enough for the tag to count as having
            // a location.
            ASSERT_TRUE(tag->setLocationName("Office"));
        }
        f.settle();
        EXPECT_EQ(tag->tagImageName(), k.expected) << k.name;
        EXPECT_EQ(tag->valueForKey(VLMContextTagImageName).toString(), k.expected) << k.name;
    }
}

TEST(TagImage, ObserversHearTheParentBecomingExclusive)
{
    Fixture f;
    VLMContext* parent = f.tag("Parent");
    VLMContext* tag = f.tag("Tag", parent);
    f.settle();
    QStringList heard;
    auto token = tag->addObserver(VLMContextTagImageName, platform::KeyValueObservingOptionNew,
                                  [&](const platform::KeyValueChange& c) { heard << c.newValue.toString(); });
    // The change is made on the parent alone, yet the tag's symbol depends on it, so observers of
    // the tag must be told too.
    f.step([&] { parent->setChildrenAreMutuallyExclusive(true); });
    // Comparing the whole list demands exactly one notification, already carrying the new symbol.
    EXPECT_EQ(heard, QStringList{VLMTagImageNameExclusiveMember});
    EXPECT_TRUE(tag->valueForKey(VLMContextParticipatesInMutualExclusion).toBool());
}

// The answer turns on the tag's own status being on hold. Inactive gives false, while active and
// dropped both give true, so dropped must not be treated as a stronger form of on hold.
TEST(TagStatus, AllowsNextActionIsNotOnHoldByItself)
{
    Fixture f;
    VLMContext* parent = f.tag("Parent");
    VLMContext* tag = f.tag("Tag", parent);
    f.settle();
    QList<bool> heard;
    auto token = tag->addObserver(VLMContextAllowsNextAction, platform::KeyValueObservingOptionNew,
                                  [&](const platform::KeyValueChange& c) { heard << c.newValue.toBool(); });
    EXPECT_TRUE(tag->allowsNextAction());
    f.step([&] { tag->setStatus(VLMStatusInactive); });
    EXPECT_FALSE(tag->valueForKey(VLMContextAllowsNextAction).toBool());
    f.step([&] { tag->setStatus(VLMStatusDropped); });
    EXPECT_TRUE(tag->allowsNextAction());
    // Takes back the change to dropped and nothing more, so the tag is on hold again.
    f.undo.undo();
    f.settle();
    EXPECT_FALSE(tag->allowsNextAction());
    // One entry per change: on hold gives false, dropped gives true, the undo gives false. The
    // starting value is not in the list, because observing with the new-value option reports
    // changes and not the state at registration. This is checked here because the next step
    // changes the status again.
    EXPECT_EQ(heard, (QList<bool>{false, true, false}));
    // A parent on hold holds the tag's actions, but the tag itself still allows them.
    f.step([&] { tag->setStatus(VLMStatusActive); parent->setStatus(VLMStatusInactive); });
    EXPECT_TRUE(tag->allowsNextAction());
    // Unlike allowsNextAction, the effective status takes the parent into account, so the two
    // disagree for an active tag under a parent on hold.
    EXPECT_FALSE(tag->isEffectiveActive());
    EXPECT_TRUE(tag->valueForKey(VLMContextShowChildProjectsAsActions).toBool());
}

// The three lists differ in what they leave out, not in their order. Ordered keeps completed
// tasks, remaining drops them, and available also drops tasks blocked by an earlier one in a
// sequential project.
TEST(TagTasks, OrderedAvailableAndRemainingKeepTheTagsOrder)
{
    Fixture f;
    VLMContext* tag = f.tag("Tag");
    VLMProjectInfo* p = f.project("P", nullptr, VLMProjectTypeSequential);
    VLMTask* first = f.action("first", p->task());
    VLMTask* second = f.action("second", p->task()); // blocked by the first
    VLMTask* done = f.action("done", p->task());
    VLMTask* inbox = f.inbox("inbox");
    // The tag is added in an order that differs from the project's order of first, second, done. A
    // list sorted by project position would therefore fail the comparisons below.
    for (VLMTask* t : {inbox, second, done, first})
        VLMTaskToTag::addTagsToTask({tag}, t);
    done->complete();
    f.settle();
    EXPECT_EQ(tag->orderedTasks(), (std::vector<VLMTask*>{inbox, second, done, first}));
    EXPECT_EQ(tag->orderedRemainingTasks(), (std::vector<VLMTask*>{inbox, second, first}));
    EXPECT_EQ(tag->orderedAvailableTasks(), (std::vector<VLMTask*>{inbox, first}));
    // The counts have to match the lists: four tagged tasks less the completed one makes 3, and
    // less the blocked one as well makes 2.
    EXPECT_EQ(tag->remainingTaskCount(), 3);
    EXPECT_EQ(tag->availableTaskCount(), 2);
    // Completing the first task unblocks the second, which then appears at its own place in the
    // tag's order, after the inbox task.
    f.step([&] { first->complete(); });
    EXPECT_EQ(tag->orderedAvailableTasks(), (std::vector<VLMTask*>{inbox, second}));
}

TEST(TagLocation, RangesAreEnforced)
{
    struct Case {
        const char* name;
        // Pointers to the setter and getter let the same steps run over all four fields. The
        // setter returns whether it took the value, and an empty optional clears the field.
        bool (VLMContext::*set)(std::optional<double>);
        std::optional<double> (VLMContext::*get)() const;
        double value;
        bool accepted;
    };
    // Comparisons with not-a-number are false, so a check that merely asks whether a value is too
    // low or too high would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"radius lowest", &VLMContext::setRadius, &VLMContext::radius, 0.1, true},
        {"radius highest", &VLMContext::setRadius, &VLMContext::radius, 10.0, true},
        {"radius below", &VLMContext::setRadius, &VLMContext::radius, 0.09, false},
        {"radius above", &VLMContext::setRadius, &VLMContext::radius, 10.01, false},
        {"radius zero", &VLMContext::setRadius, &VLMContext::radius, 0, false},
        {"radius not a number", &VLMContext::setRadius, &VLMContext::radius, nan, false},
        {"latitude south pole", &VLMContext::setLatitude, &VLMContext::latitude, -90, true},
        {"latitude beyond", &VLMContext::setLatitude, &VLMContext::latitude, 90.5, false},
        {"longitude", &VLMContext::setLongitude, &VLMContext::longitude, -180, true},
        {"longitude beyond", &VLMContext::setLongitude, &VLMContext::longitude, 181, false},
        {"altitude below the sea", &VLMContext::setAltitude, &VLMContext::altitude, -420, true},
        {"altitude infinite", &VLMContext::setAltitude, &VLMContext::altitude, inf, false},
    };
    for (const Case& k : cases) {
        Fixture f;
        VLMContext* tag = f.tag("Tag");
        // 1.0 lies within the range of all four fields. Starting from it shows that a refused
        // value leaves the earlier one in place.
        ASSERT_TRUE((tag->*k.set)(1.0)) << k.name;
        f.settle();
        EXPECT_EQ((tag->*k.set)(k.value), k.accepted) << k.name;
        const std::optional<double> now = (tag->*k.get)();
        ASSERT_TRUE(now.has_value()) << k.name;
        // An accepted value is kept exactly, and a refused one is not clamped: a radius of 10.01
        // leaves 1.0, not 10. Not-a-number is refused, so it never reaches this comparison as the
        // expected value.
        EXPECT_EQ(*now, k.accepted ? k.value : 1.0) << k.name;
        // Clearing is always allowed.
        EXPECT_TRUE((tag->*k.set)(std::nullopt)) << k.name;
        EXPECT_FALSE((tag->*k.get)().has_value()) << k.name;
    }
}

// Values set by key (as scripts and imports do) meet the same ranges as the
// setters; values read from a transaction are kept as the file has them.
TEST(TagLocation, ValuesByKeyAndFromTransactionsMeetTheSameRanges)
{
    struct Case {
        const char* name;
        QString key;
        double value;
        bool accepted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"radius lowest", VLMContextRadius, 0.1, true},
        {"radius highest", VLMContextRadius, 10.0, true},
        {"radius zero", VLMContextRadius, 0, false},
        {"radius above", VLMContextRadius, 150, false},
        {"latitude north pole", VLMContextLatitude, 90, true},
        {"latitude beyond", VLMContextLatitude, -90.5, false},
        {"latitude not a number", VLMContextLatitude, nan, false},
        {"longitude", VLMContextLongitude, 180, true},
        {"longitude beyond", VLMContextLongitude, -181, false},
        {"longitude infinite", VLMContextLongitude, inf, false},
        {"altitude high", VLMContextAltitude, 8848, true},
        {"altitude infinite", VLMContextAltitude, -inf, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f;
        VLMContext* tag = f.tag("Tag");
        f.settle();
        EXPECT_EQ(tag->setValueForKey(k.value, k.key), k.accepted);
        if (k.accepted) {
            EXPECT_EQ(tag->valueForKey(k.key).toDouble(), k.value);
        } else {
            // The field was never set, so after a refusal it must still be unset, which is not the
            // same as holding 0.
            EXPECT_FALSE(tag->valueForKey(k.key).isValid());
        }
        platform::Error error;
        // The validated route must reach the same verdict as the plain one, and on refusal it also
        // fills in the error, whose code is checked next.
        EXPECT_EQ(tag->setValidatedValueForKey(k.value, k.key, &error), k.accepted);
        if (!k.accepted) {
            EXPECT_EQ(error.code(), TDOValidationObjectError);
        }

        // A separate editing context takes the transaction, so the loaded tag has nothing to do
        // with the one in the fixture.
        VLMEditingContext loading;
        loading.beginLoading();
        VLMTransactionOperation insert;
        insert.entityName = VLMContextEntityName;
        insert.identifier = QStringLiteral("tag1");
        // The transaction carries the raw value even in the rows marked as refused, so the same
        // number that the setters turn down has to come through loading.
        insert.values = {{VLMNamedObjectName, QStringLiteral("Tag")}, {k.key, k.value}};
        VLMTransaction transaction;
        transaction.identifier = QStringLiteral("t1");
        transaction.operations = {insert};
        VLMTransactionReplayer replayer(&loading);
        platform::Error loadError;
        // A file's value is kept as it is, whatever its range: refusing it
        // would make the whole database unopenable.
        EXPECT_TRUE(replayer.apply(transaction, QStringLiteral("t1.xml"), &loadError))
            << loadError.localizedDescription().toStdString();
        loading.endLoading();
        // The lookup is by the tag entity's name, which is what justifies the unchecked cast. A
        // null result stays null through the cast and is caught by the assertion that follows.
        auto* loaded = static_cast<VLMContext*>(loading.objectWithPersistentIdentifier(VLMContextEntityName, QStringLiteral("tag1")));
        ASSERT_NE(loaded, nullptr);
        const double kept = loaded->valueForKey(k.key).toDouble();
        // Not-a-number is unequal even to itself and needs its own test. Infinities compare equal
        // and pass the first half.
        EXPECT_TRUE(kept == k.value || (std::isnan(kept) && std::isnan(k.value)));
    }
}

TEST(TagLocation, CompositeOfTheFieldsSetOrNil)
{
    Fixture f;
    VLMContext* tag = f.tag("Tag");
    f.settle();
    EXPECT_FALSE(tag->valueForKey(VLMContextLocation).isValid());
    EXPECT_FALSE(tag->hasLocation());
    int heard = 0;
    auto token = tag->addObserver(VLMContextLocation, platform::KeyValueObservingOptionNew,
                                  [&](const platform::KeyValueChange&) { ++heard; });
    // All four fields are set inside one step, so the single undo below has to clear the whole
    // location and the single redo has to restore it.
    f.step([&] {
        tag->setLocationName("Office");
        tag->setLatitude(52.5);
        tag->setLongitude(13.4);
        tag->setRadius(0.5);
    });
    // The maps must match key for key, so the altitude, which was never set, has to be absent from
    // the composite instead of appearing as 0 or null.
    const QVariantMap expected{{VLMContextLocationNameKey, "Office"},
                               {VLMContextLocationLatitudeKey, 52.5},
                               {VLMContextLocationLongitudeKey, 13.4},
                               {VLMContextLocationRadiusKey, 0.5}};
    EXPECT_EQ(tag->valueForKey(VLMContextLocation).toMap(), expected);
    // Requires at least one notification and leaves open whether four changed fields are reported
    // together or one by one.
    EXPECT_GE(heard, 1);
    f.undo.undo();
    f.settle();
    EXPECT_FALSE(tag->location().isValid());
    f.undo.redo();
    f.settle();
    EXPECT_EQ(tag->location().toMap(), expected);
}

// The flags are bits: 1 stands for arriving and 2 for leaving, so 3 means both.
TEST(TagLocation, NotificationFlagsArriveAndLeave)
{
    struct Case {
        int flags;
        bool arrive, leave;
    };
    // 7 adds a further bit, 4, to both. It must not disturb the two answers, and the stored number
    // must come back as 7, not trimmed to 3.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {7, true, true}};
    for (const Case& k : cases) {
        Fixture f;
        VLMContext* tag = f.tag("Tag");
        f.step([&] { tag->setNotificationFlags(k.flags); });
        EXPECT_EQ(tag->notificationFlags(), k.flags);
        EXPECT_EQ(tag->valueForKey(VLMContextNotificationFlags).toInt(), k.flags);
        EXPECT_EQ(tag->notifiesOnArrival(), k.arrive) << k.flags;
        EXPECT_EQ(tag->notifiesOnLeaving(), k.leave) << k.flags;
        f.undo.undo();
        f.settle();
        EXPECT_EQ(tag->notificationFlags(), 0);
    }
}

} // namespace
