// Tag order on actions, database settings, and key-value access through relationships.
#include "ModelTestSupport.h"

#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Turns tags into their names in the given order, so a failed comparison prints readable lists
// instead of pointers.
QStringList names(const std::vector<VLMContext*>& tags)
{
    QStringList out;
    for (VLMContext* t : tags)
        out << t->name();
    return out;
}

TEST(Tags, OrderedTagEditsKeepTheirOrderAndUndo)
{
    Fixture f;
    VLMContext* a = f.tag("A");
    VLMContext* b = f.tag("B");
    VLMContext* c = f.tag("C");
    VLMContext* d = f.tag("D");
    VLMTask* t = f.inbox("t");
    // Each step() call makes one undo step. The undo count at the end of the test depends on this,
    // so an added or merged step changes that count.
    f.step([&] { t->addTags({a, b, c}); });
    EXPECT_EQ(names(t->orderedTags()), (QStringList{"A", "B", "C"}));
    // Adding a tag twice neither repeats nor moves it: B keeps its second place and only D is
    // appended.
    f.step([&] { t->addTags({b, d}); }); // B is there already
    EXPECT_EQ(names(t->orderedTags()), (QStringList{"A", "B", "C", "D"}));

    struct Move {
        std::vector<VLMContext*> moving;
        VLMContext* after;
        QStringList expected;
    };
    // The rows build on one another, each starting from the order the row before it left. In the
    // second, taking D and A out of D, A, B, C leaves B, C, and putting them after C gives B, C,
    // D, A.
    const Move moves[] = {
        {{d}, nullptr, {"D", "A", "B", "C"}},    // none = to the front
        {{d, a}, c, {"B", "C", "D", "A"}},       // keeps the moved tags' own order
        {{b}, a, {"C", "D", "A", "B"}},          // after the last
    };
    for (const Move& m : moves) {
        f.step([&] { VLMTaskToTag::moveTagsInTask(m.moving, t, m.after); });
        EXPECT_EQ(names(t->orderedTags()), m.expected);
    }
    f.step([&] { t->removeTags({a, c}); });
    EXPECT_EQ(names(t->orderedTags()), (QStringList{"D", "B"}));
    // Removing a tag from the action must also clear the tag's own list of actions.
    EXPECT_EQ(a->orderedTasks(), std::vector<VLMTask*>{});

    for (int i = 0; i < 4; ++i) // the removal and the three moves
        f.undo.undo();
    f.settle();
    EXPECT_EQ(names(t->orderedTags()), (QStringList{"A", "B", "C", "D"}));
}

TEST(Tags, NewActionsGoLastInTheTag)
{
    Fixture f;
    VLMContext* tag = f.tag("T");
    std::vector<VLMTask*> tasks;
    for (int i = 0; i < 4; ++i) {
        tasks.push_back(f.inbox(QString::number(i)));
        tasks.back()->addTags({tag});
    }
    // The deleted action held the last place in the tag. It must vanish from the list without a
    // settle(), and the next action added must still come after tasks[2].
    f.context.deleteObject(tasks[3]);
    VLMTask* later = f.inbox("later");
    later->addTags({tag});
    EXPECT_EQ(tag->orderedTasks(), (std::vector<VLMTask*>{tasks[0], tasks[1], tasks[2], later}));
}

TEST(Settings, DefaultsValuesObserversAndUndo)
{
    Fixture f;
    VLMSettingWrapper* s = f.context.settingWrapper();
    EXPECT_TRUE(s->isSettingKey(VLMSettingDueSoonInterval));
    EXPECT_FALSE(s->isSettingKey(QStringLiteral("NoSuchSetting")));
    EXPECT_EQ(s->integerForKey(VLMSettingDueSoonInterval), 2 * 86400);
    EXPECT_FALSE(s->hasNonDefaultObjectForKey(VLMSettingDueSoonInterval));

    // Collects each announced value in order, so the last entry can be compared with the state
    // after the undo.
    QVariantList heard;
    auto token = s->addObserverForSettingNamed(VLMSettingDueSoonInterval, [&](const QVariant& v) { heard << v; });
    f.step([&] { s->setObjectForKey(QVariant::fromValue<qint64>(86400), VLMSettingDueSoonInterval); });
    EXPECT_EQ(s->integerForKey(VLMSettingDueSoonInterval), 86400);
    EXPECT_TRUE(s->hasNonDefaultObjectForKey(VLMSettingDueSoonInterval));
    // Removing the stored value brings the default of 172800 back, and undoing the removal brings
    // back 86400.
    f.step([&] { s->removeObjectForKey(VLMSettingDueSoonInterval); });
    EXPECT_EQ(s->integerForKey(VLMSettingDueSoonInterval), 2 * 86400);
    f.undo.undo();
    EXPECT_EQ(s->integerForKey(VLMSettingDueSoonInterval), 86400);
    // Setting, removing and undoing must each be heard; further announcements are allowed. The
    // assertion also guards back(), which must not be called on an empty list.
    ASSERT_GE(heard.size(), 3);
    EXPECT_EQ(heard.back().toLongLong(), 86400);

    // A value of the wrong kind (another client's) reads as the default, never as garbage.
    s->setObjectForKey(QStringLiteral("soon"), VLMSettingDueSoonInterval);
    EXPECT_EQ(s->integerForKey(VLMSettingDueSoonInterval), 2 * 86400);
    s->setObjectForKey(QStringLiteral("yesterday"), VLMSettingRemoteNotificationGroupIDLastRegenerationDate);
    // This setting has no default to fall back to, so a value of the wrong kind reads as an
    // invalid variant.
    EXPECT_FALSE(s->objectForKey(VLMSettingRemoteNotificationGroupIDLastRegenerationDate).isValid());
}

TEST(KeyValueAccess, KeyPathsWalkRelationshipsAndFollowChanges)
{
    Fixture f;
    VLMFolder* home = f.folder("Home");
    VLMFolder* work = f.folder("Work");
    VLMProjectInfo* p = f.project("P", home);
    VLMTask* a = f.action("a", p->task());
    f.settle();
    EXPECT_EQ(a->valueForKeyPath(QStringLiteral("containingProjectInfo.folder.name")).toString(), QStringLiteral("Home"));

    QStringList heard;
    // The observer sits on the action, but the value it watches belongs to the folder two
    // relationships away, so a rename there must be passed back along the path.
    auto token = a->addObserver(QStringLiteral("containingProjectInfo.folder.name"), platform::KeyValueObservingOptionNew,
                                [&](const platform::KeyValueChange& c) { heard << c.newValue.toString(); });
    home->setName("House");
    EXPECT_EQ(heard, QStringList{"House"});
    p->setFolder(work); // the path moves to the new folder
    work->setName("Office");
    // Moving the project may itself be announced, so only the presence of the new name is checked
    // here and not the exact list.
    EXPECT_TRUE(heard.contains(QStringLiteral("Office")));
    EXPECT_EQ(a->valueForKeyPath(QStringLiteral("containingProjectInfo.folder.name")).toString(), QStringLiteral("Office"));
}

} // namespace
