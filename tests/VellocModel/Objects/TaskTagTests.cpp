// An action's tags: sets and lists over several actions, the first tag, links
// edited from the tag's side, and mutually exclusive tags.
#include "ModelTestSupport.h"

#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Comparing names instead of pointers makes a failed check readable. The order is kept, since most
// of these tests are about order.
std::vector<QString> names(const std::vector<VLMContext*>& tags)
{
    std::vector<QString> out;
    for (VLMContext* t : tags)
        out.push_back(t->name());
    return out;
}

// The same for actions, so the lists seen from a tag can be checked in the same way.
std::vector<QString> names(const std::vector<VLMTask*>& tasks)
{
    std::vector<QString> out;
    for (VLMTask* t : tasks)
        out.push_back(t->name());
    return out;
}

using Names = std::vector<QString>;

// Members are initialised in the order they are declared, after the Fixture base. Energy must
// therefore stay above High and Low, which are created as its children.
struct TagFixture : Fixture {
    VLMContext* home = tag("Home");
    VLMContext* work = tag("Work");
    VLMContext* phone = tag("Phone");
    VLMContext* energy = tag("Energy");
    VLMContext* high = tag("High", energy);
    VLMContext* low = tag("Low", energy);
    VLMTask* a = inbox("a");
    VLMTask* b = inbox("b");
    VLMTask* c = inbox("c");
    TagFixture()
    {
        // Makes High and Low exclude each other. Home, Work and Phone lie outside Energy and are
        // not affected.
        energy->setChildrenAreMutuallyExclusive(true);
        settle();
    }
};

// Counts notifications for one key without keeping values. Its callback captures this, so a
// counter must stay where it was built while it is registered.
struct ChangeCounter {
    int priors = 0, changes = 0;
    platform::ObservationToken token;
    ChangeCounter(platform::KeyValueObservable* o, const QString& key)
    {
        token = o->addObserver(key, platform::KeyValueObservingOptionPrior,
                               [this](const platform::KeyValueChange& ch) { ch.isPrior ? ++priors : ++changes; });
    }
};

TEST(TaskTags, ListsOverSeveralActions)
{
    TagFixture f;
    f.a->setOrderedTags({f.work, f.home, f.phone});
    f.b->setOrderedTags({f.phone, f.work});
    f.c->setOrderedTags({f.work, f.phone, f.high});
    f.settle();

    struct Case {
        const char* name;
        std::vector<VLMTask*> tasks;
        Names unique, common;
    };
    // Unique tags come in the order they are first met, common tags in the order of the first
    // action. In the row with three, c gives Work, Phone, High, then a adds Home and b nothing
    // new. Common keeps Work and Phone, which all three carry. An empty list of actions gives two
    // empty lists.
    const Case cases[] = {
        {"one action", {f.a}, {"Work", "Home", "Phone"}, {"Work", "Home", "Phone"}},
        {"two", {f.a, f.b}, {"Work", "Home", "Phone"}, {"Work", "Phone"}},
        {"first one's order", {f.b, f.a}, {"Phone", "Work", "Home"}, {"Phone", "Work"}},
        {"three", {f.c, f.a, f.b}, {"Work", "Phone", "High", "Home"}, {"Work", "Phone"}},
        {"none", {}, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(VLMTask::orderedUniqueTags(c.tasks)), c.unique) << c.name;
        EXPECT_EQ(names(VLMTask::commonTags(c.tasks)), c.common) << c.name;
    }
    // A deleted action contributes nothing and takes nothing away.
    f.context.deleteObject(f.b);
    // The deleted b comes first in the list, yet neither its tags nor its order count. If it were
    // taken as an action without tags, nothing would be common.
    EXPECT_EQ(names(VLMTask::commonTags({f.b, f.a})), (Names{"Work", "Home", "Phone"}));
    EXPECT_EQ(f.a->commaSeparatedTagNames(), QStringLiteral("Work, Home, Phone"));
    EXPECT_EQ(f.a->tags(), (QSet<VLMContext*>{f.work, f.home, f.phone}));
}

TEST(TaskTags, FirstTagReplacesOnlyTheFirst)
{
    struct Case {
        const char* name;
        Names before;
        const char* set; // nullptr = none
        Names after;
    };
    const Case cases[] = {
        {"replaces the first", {"Work", "Home"}, "Phone", {"Phone", "Home"}},
        {"one already carried moves to the front", {"Work", "Home", "Phone"}, "Phone", {"Phone", "Home"}},
        {"none removes the first", {"Work", "Home"}, nullptr, {"Home"}},
        {"onto an untagged action", {}, "Work", {"Work"}},
        {"the first again changes nothing", {"Work", "Home"}, "Work", {"Work", "Home"}},
    };
    // Undo history and tags start afresh for each row.
    for (const Case& c : cases) {
        TagFixture f;
        // The rows use names because each fixture creates its own tags, so pointers could not be
        // shared between rows.
        auto byName = [&](const QString& n) {
            for (VLMContext* t : {f.home, f.work, f.phone})
                if (t->name() == n)
                    return t;
            return static_cast<VLMContext*>(nullptr);
        };
        std::vector<VLMContext*> before;
        for (const QString& n : c.before)
            before.push_back(byName(n));
        f.a->setOrderedTags(before);
        f.settle();
        // Created after the starting tags have settled, so that setting them is not counted.
        ChangeCounter legacy(f.a, VLMTaskContext_LegacyCompatibility);
        // The key can be read but not written this way. A write that went through would remove the
        // first tag and spoil the expected result, and in the row where nothing changes it would
        // also be counted.
        f.step([&] { f.a->setValueForKey(QVariant(), VLMTaskContext_LegacyCompatibility); }); // derived: refused
        f.step([&] { f.a->setContextLegacyCompatibility(c.set ? byName(QString::fromLatin1(c.set)) : nullptr); });
        EXPECT_EQ(names(f.a->orderedTags()), c.after) << c.name;
        // The key gives the first of the ordered tags, or nothing when there are none.
        EXPECT_EQ(TDOObject::objectFromVariant(f.a->valueForKey(VLMTaskContext_LegacyCompatibility)),
                  c.after.empty() ? nullptr : byName(c.after.front()))
            << c.name;
        // In these rows a changed list also means a changed first tag, so comparing the lists
        // tells whether the key must be announced.
        const bool changed = c.before != c.after;
        EXPECT_EQ(legacy.changes > 0, changed) << c.name;
        f.undo.undo();
        f.settle();
        EXPECT_EQ(names(f.a->orderedTags()), c.before) << "undo of " << c.name;
    }
}

TEST(TaskTags, LinksEditedFromTheTag)
{
    TagFixture f;
    // The action a is given twice and must still get a single link to the tag.
    f.step([&] { VLMTaskToTag::addTasksToTag({f.a, f.b, f.c, f.a}, f.work); });
    EXPECT_EQ(names(f.work->orderedTasks()), (Names{"a", "b", "c"}));
    EXPECT_EQ(f.a->orderedTags(), std::vector<VLMContext*>{f.work});

    // Each action gets the tag at the end of its own tags.
    f.step([&] { f.b->addTags({f.home}); });
    f.step([&] { VLMTaskToTag::addTasksToTag({f.b}, f.phone); });
    EXPECT_EQ(names(f.b->orderedTags()), (Names{"Work", "Home", "Phone"}));

    // Each move starts from a, b, c and is undone.
    VLMTask* stranger = f.inbox("stranger");
    struct Move {
        const char* name;
        std::vector<VLMTask*> moving;
        // The moved actions go right behind this one; nullptr puts them at the front.
        VLMTask* after;
        Names order;
    };
    // The order is that of the tag's own list. For several, c and a are taken out of a, b, c,
    // which leaves b, and are put behind it as given: b, c, a.
    const Move moves[] = {
        {"to the front", {f.c}, nullptr, {"c", "a", "b"}},
        {"after another", {f.a}, f.b, {"b", "a", "c"}},
        {"several, in the order given", {f.c, f.a}, f.b, {"b", "c", "a"}},
        {"after the last", {f.a}, f.c, {"b", "c", "a"}},
        {"an action without the tag is ignored", {stranger, f.c}, f.a, {"a", "c", "b"}},
    };
    for (const Move& m : moves) {
        f.step([&] { VLMTaskToTag::moveTasksInTag(m.moving, f.work, m.after); });
        EXPECT_EQ(names(f.work->orderedTasks()), m.order) << m.name;
        f.undo.undo();
        f.settle();
        EXPECT_EQ(names(f.work->orderedTasks()), (Names{"a", "b", "c"})) << "undo of " << m.name;
    }

    ChangeCounter tagsOfB(f.b, VLMTaskOrderedTags);
    ChangeCounter taggedC(f.c, VLMTaskTagged);
    // Work is the only tag of c, so its tagged flag turns false. Since b keeps two other tags, its
    // ordered list is observed instead.
    f.step([&] { VLMTaskToTag::removeTasksFromTag({f.b, f.c}, f.work); });
    EXPECT_EQ(names(f.work->orderedTasks()), (Names{"a"}));
    EXPECT_EQ(names(f.b->orderedTags()), (Names{"Home", "Phone"}));
    EXPECT_FALSE(f.c->isTagged());
    EXPECT_EQ(tagsOfB.priors, 1);
    EXPECT_EQ(tagsOfB.changes, 1);
    EXPECT_EQ(taggedC.changes, 1);

    // Undo and redo are heard too.
    f.undo.undo();
    f.settle();
    EXPECT_TRUE(f.c->isTagged());
    // The counters run on: one from the removal, a second from the undo, a third from the redo.
    // Priors keep pace, so undo and redo also announce a change before making it.
    EXPECT_EQ(tagsOfB.changes, 2);
    EXPECT_EQ(taggedC.changes, 2);
    EXPECT_EQ(tagsOfB.priors, 2);
    f.undo.redo();
    f.settle();
    EXPECT_FALSE(f.c->isTagged());
    EXPECT_EQ(tagsOfB.changes, 3);
    EXPECT_EQ(tagsOfB.priors, 3);
}

TEST(TaskTags, MutuallyExclusiveSiblingsReplaceEachOther)
{
    TagFixture f;
    f.step([&] { f.a->setOrderedTags({f.work, f.low, f.home}); });

    // From the action: the new sibling takes the place of the old one.
    f.step([&] { f.a->addTags({f.high}); });
    // High appears at index 1, where Low was, and not at the end as an ordinary new tag would.
    EXPECT_EQ(names(f.a->orderedTags()), (Names{"Work", "High", "Home"}));
    // The replaced link must be gone from the tag's side as well.
    EXPECT_TRUE(f.low->orderedTasks().empty());
    f.undo.undo();
    f.settle();
    EXPECT_EQ(names(f.a->orderedTags()), (Names{"Work", "Low", "Home"}));

    // From the tag, for several actions at once.
    f.step([&] { f.b->addTags({f.high, f.phone}); });
    f.step([&] { VLMTaskToTag::addTasksToTag({f.a, f.b, f.c}, f.low); });
    // Low was already on a, so its list stays as it is. On b, Low takes the first place from High,
    // and c had no tags and simply gains one.
    EXPECT_EQ(names(f.a->orderedTags()), (Names{"Work", "Low", "Home"}));
    EXPECT_EQ(names(f.b->orderedTags()), (Names{"Low", "Phone"}));
    EXPECT_EQ(names(f.c->orderedTags()), (Names{"Low"}));
    EXPECT_TRUE(f.high->orderedTasks().empty());

    // Within one list the later sibling wins; the parent itself is no sibling.
    f.step([&] { f.c->setOrderedTags({f.energy, f.high, f.low}); });
    // High gives way to Low, which comes later in the list. Energy stays, because exclusion holds
    // between its children and not between a child and Energy.
    EXPECT_EQ(names(f.c->orderedTags()), (Names{"Energy", "Low"}));

    // Without the flag siblings live side by side.
    f.step([&] { f.energy->setChildrenAreMutuallyExclusive(false); });
    f.step([&] { f.c->addTags({f.high}); });
    // Low stays and High is added at the end, since nothing has to be replaced any more.
    EXPECT_EQ(names(f.c->orderedTags()), (Names{"Energy", "Low", "High"}));
}

} // namespace

// The link-level entry point follows the same rule as the action's and the
// tag's: the new sibling takes the carried one's place, the later of a list
// wins, and one undo takes it all back.
TEST(TaskTags, AddingLinksFromTheLinkSideKeepsSiblingsExclusive)
{
    TagFixture f;
    f.step([&] { f.a->setOrderedTags({f.work, f.low, f.home}); });
    f.step([&] { VLMTaskToTag::addTagsToTask({f.high, f.phone}, f.a); });
    // High takes over the place of Low at index 1, while Phone has no sibling here and goes to the
    // end.
    EXPECT_EQ(names(f.a->orderedTags()), (Names{"Work", "High", "Home", "Phone"}));
    EXPECT_TRUE(f.low->orderedTasks().empty());

    // Taken in turn, High replaces Low and the second Low replaces High, so a single Low is left
    // and no duplicate link.
    f.step([&] { VLMTaskToTag::addTagsToTask({f.low, f.high, f.low}, f.b); });
    EXPECT_EQ(names(f.b->orderedTags()), (Names{"Low"}));

    f.undo.undo();
    f.settle();
    EXPECT_TRUE(f.b->orderedTags().empty());
    // The first undo removed the tags of b; this one takes back the step on a, which returns Low
    // to its old place and removes High and Phone together.
    f.undo.undo();
    f.settle();
    EXPECT_EQ(names(f.a->orderedTags()), (Names{"Work", "Low", "Home"}));
    f.undo.redo();
    f.settle();
    EXPECT_EQ(names(f.a->orderedTags()), (Names{"Work", "High", "Home", "Phone"}));
}
