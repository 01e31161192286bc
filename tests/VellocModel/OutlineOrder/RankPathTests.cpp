// Rank paths: the ranks from the top down to an object, and the outline
// order they give with and without containers first.
#include "ModelTestSupport.h"

#include "VellocModel/OutlineOrder/VLMRankPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace modeltest;

namespace {

// Wraps each rank as a 64-bit variant, so that an expected path can be compared directly with the
// property list form of a rank path.
QVariantList ranks(std::initializer_list<qint64> list)
{
    QVariantList out;
    for (qint64 r : list)
        out.append(QVariant::fromValue(r));
    return out;
}

// Inbox: i1 (with child i1a). Library: folder F (folder G with project q;
// project p with action a and group b holding b1), project top. Tags: T with T1.
struct Outline : Fixture {
    // Members are initialised in this order, so parents stand before their children. Among
    // siblings the order sets the outline: G comes before p in F, and a before b in p, which the
    // sorting tests rely on.
    VLMTask* i1 = inbox("i1");
    VLMTask* i1a = action("i1a", i1);
    VLMFolder* F = folder("F");
    VLMFolder* G = folder("G", F);
    VLMProjectInfo* q = project("q", G);
    VLMProjectInfo* p = project("p", F);
    VLMTask* a = action("a", p->task());
    VLMTask* b = action("b", p->task());
    VLMTask* b1 = action("b1", b);
    VLMProjectInfo* top = project("top");
    VLMContext* T = tag("T");
    VLMContext* T1 = tag("T1", T);
    Outline() { settle(); }
};

TEST(RankPath, RanksFromTheTopDown)
{
    Outline f;
    struct Case {
        const char* name;
        TDOObject* object;
        VLMRankPath::Area area;
        QVariantList expected;
    };
    // The path has one rank for each level. For b1 that is F, the root action of p, b and b1
    // itself. A project's information adds no level: it has the same path as its root action,
    // ending in that action's rank.
    const Case cases[] = {
        {"inbox item", f.i1, VLMRankPath::Inbox, ranks({f.i1->rank()})},
        {"inbox child", f.i1a, VLMRankPath::Inbox, ranks({f.i1->rank(), f.i1a->rank()})},
        {"folder", f.F, VLMRankPath::Library, ranks({f.F->rank()})},
        {"subfolder", f.G, VLMRankPath::Library, ranks({f.F->rank(), f.G->rank()})},
        {"project by its information", f.q, VLMRankPath::Library, ranks({f.F->rank(), f.G->rank(), f.q->task()->rank()})},
        {"project by its root action", f.q->task(), VLMRankPath::Library, ranks({f.F->rank(), f.G->rank(), f.q->task()->rank()})},
        {"action in a group", f.b1, VLMRankPath::Library, ranks({f.F->rank(), f.p->task()->rank(), f.b->rank(), f.b1->rank()})},
        {"top-level project", f.top, VLMRankPath::Library, ranks({f.top->task()->rank()})},
        {"child tag", f.T1, VLMRankPath::Tags, ranks({f.T->rank(), f.T1->rank()})},
    };
    for (const Case& k : cases) {
        const VLMRankPath path = VLMRankPathOfObject(k.object);
        EXPECT_EQ(path.area(), k.area) << k.name;
        EXPECT_EQ(path.propertyListRepresentation(), k.expected) << k.name;
    }
    // An object without a place in the outline, null or deleted, has an empty path and does not
    // fail.
    EXPECT_TRUE(VLMRankPathOfObject(nullptr).isEmpty());
    f.step([&] { f.context.deleteObject(f.b1); });
    EXPECT_TRUE(VLMRankPathOfObject(f.b1).isEmpty());
    EXPECT_TRUE(VLMRankPathOfObject(f.b1).propertyListRepresentation().isEmpty());
}

TEST(RankPath, SortingReadsLikeTheOutline)
{
    Outline f;
    const std::vector<TDOObject*> outline{f.i1, f.i1a, f.F, f.G, f.q, f.p, f.a, f.b, f.b1, f.top, f.T, f.T1};
    // Without the containers-first option each container follows its contents, while siblings keep
    // their order. Within F, the block q, G still precedes the block a, b1, b, p, and F itself
    // comes last. The areas stay in the order inbox, library, tags.
    const std::vector<TDOObject*> deepestFirst{f.i1a, f.i1, f.q, f.G, f.a, f.b1, f.b, f.p, f.F, f.top, f.T1, f.T};
    std::vector<TDOObject*> shuffled = outline;
    // A fixed seed, so that a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        EXPECT_EQ(VLMSortedByRankPath(shuffled, VLMRankPathSortingContainersFirst), outline) << round;
        EXPECT_EQ(VLMSortedByRankPath(shuffled, 0), deepestFirst) << round;
    }
    const auto descriptors = VLMNamedObjectAscendingRankPathSortDescriptors();
    // The first descriptor that gives a result other than zero decides. If all of them give zero
    // the answer is false, as std::sort requires for equal elements.
    std::sort(shuffled.begin(), shuffled.end(), [&](const TDOObject* x, const TDOObject* y) {
        for (const auto& d : descriptors)
            if (const int c = d(x, y))
                return c < 0;
        return false;
    });
    EXPECT_EQ(shuffled, outline);
}

TEST(RankPath, FollowsMovesAndEqualRanksStillOrderStably)
{
    Outline f;
    // p before G now, and a and b with the same rank.
    f.step([&] {
        // G and p are siblings in F, so a rank one below G's is enough to move p, with all its
        // actions, ahead of G and what it holds.
        f.p->task()->setRank(f.G->rank() - 1);
        f.b->setRank(f.a->rank());
    });
    const std::vector<VLMTask*> tasks{f.b1, f.a, f.b, f.p->task()};
    const std::vector<VLMTask*> sorted = VLMSortedByRankPath(tasks, VLMRankPathSortingContainersFirst);
    // Stops the test here if the size is wrong, since the lines below index into the result.
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0], f.p->task());
    // a and b tie on rank: the identifier orders them, and b1 stays right after b.
    const bool aFirst = f.a->persistentIdentifier() < f.b->persistentIdentifier();
    const std::vector<VLMTask*> rest = aFirst ? std::vector<VLMTask*>{f.a, f.b, f.b1} : std::vector<VLMTask*>{f.b, f.b1, f.a};
    EXPECT_EQ(std::vector<VLMTask*>(sorted.begin() + 1, sorted.end()), rest);
    // Neither project is compared by its own rank alone: q sits in G, so it is the move of p
    // before G that puts p first.
    EXPECT_EQ(VLMSortedByRankPath(std::vector<TDOObject*>{f.q, f.p}, VLMRankPathSortingContainersFirst),
              (std::vector<TDOObject*>{f.p, f.q}));
    // Both rank changes were made in one step, so one undo restores them and q, through G, comes
    // before p again.
    f.undo.undo();
    f.settle();
    EXPECT_EQ(VLMSortedByRankPath(std::vector<TDOObject*>{f.q, f.p}, VLMRankPathSortingContainersFirst),
              (std::vector<TDOObject*>{f.q, f.p}));
}

} // namespace
