// The one tie between a sidebar tab and its content (VLMContentTreeAssociation),
// for each pairing the application makes: Projects, Tags and Review. Each
// follows its tab's selection inside the owner's batch, keeps what it shows
// while disabled, takes the selection over when enabled again, stops for good
// when invalidated, and survives either tree going first, also while a change
// waits in the owner's batch.
#include "TabTreesTestSupport.h"

#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Trees/VLMReviewTreeControllers.h"

#include <gtest/gtest.h>

using namespace tabtest;

namespace {

// Answers every tab's owner questions; holds the selection batches while asked to.
struct BatchOwner : Owner, VLMReviewTabTreeOwner {
    bool holding = false;
    std::vector<std::function<void()>> held;

    void tabTreeControllerSelectedNodesDidChange(VLMTabTreeController* tree, std::function<void()> block) override
    {
        if (!holding)
            return Owner::tabTreeControllerSelectedNodesDidChange(tree, std::move(block));
        calls << QStringLiteral("held");
        held.push_back(std::move(block));
    }
    void reviewTabTreeControllerDidSelectProjectForReview(VLMReviewTabTreeController*) override {}
    // The outline's batch ends: what waited in it runs.
    void endBatch()
    {
        holding = false;
        for (auto& block : std::exchange(held, {}))
            block();
    }
};

// The tree fixture with Launch and Home due for review.
struct Fixture : Database {
    BatchOwner owner;
    Settings settings;
    Fixture()
    {
        step([&] {
            launch->setNextReviewDate(clock.now.addDays(-2));
            home->setNextReviewDate(clock.now.addDays(-1));
        });
    }
};

struct Pairing {
    const char* name;
    std::function<std::unique_ptr<VLMTabTreeController>(Fixture&)> makeSidebar;
    std::function<std::unique_ptr<VLMContentTreeController>(Fixture&)> makeContent;
    // The content's own way to follow the sidebar.
    std::function<std::unique_ptr<VLMContentTreeAssociation>(VLMContentTreeController&, VLMTabTreeController&)> associate;
    std::function<platform::KeyValueObservable*(Fixture&)> first, second;
    QString firstRows, secondRows;
};

const std::vector<Pairing>& pairings()
{
    static const std::vector<Pairing> all{
        {"Projects",
         [](Fixture& f) { return std::make_unique<VLMProjectsTabTreeController>(&f.context, nullptr, &f.owner); },
         [](Fixture& f) {
             auto tree = std::make_unique<VLMProjectsContentTreeController>(&f.context, nullptr, nullptr);
             tree->setActionFilter(VLMActionFilterAvailable);
             return tree;
         },
         [](VLMContentTreeController& content, VLMTabTreeController& sidebar) {
             return static_cast<VLMProjectsContentTreeController&>(content).makeContentAssociationWithSidebarTreeController(
                 &static_cast<VLMProjectsTabTreeController&>(sidebar));
         },
         [](Fixture& f) -> platform::KeyValueObservable* { return f.home; },
         [](Fixture& f) -> platform::KeyValueObservable* { return f.work; },
         rows({"Home", "  Taxes", "  Groceries"}), rows({"Launch", "  Draft", "Someday"})},
        {"Tags",
         [](Fixture& f) {
             f.settings.values = {{VLMTreeSettingSidebarFilterKey, VLMPerspectiveAllTagsSidebarFilter}};
             return std::make_unique<VLMTagsTabTreeController>(&f.context, nullptr, &f.owner, &f.settings);
         },
         [](Fixture& f) { return std::make_unique<VLMTagsContentTreeController>(&f.context, nullptr, nullptr); },
         [](VLMContentTreeController& content, VLMTabTreeController& sidebar) {
             return static_cast<VLMTagsContentTreeController&>(content).makeContentAssociationWithSidebarTreeController(
                 &static_cast<VLMTagsTabTreeController&>(sidebar));
         },
         [](Fixture& f) -> platform::KeyValueObservable* { return f.waiting; },
         [](Fixture& f) -> platform::KeyValueObservable* { return f.phone; },
         rows({"Waiting", "  Call plumber"}), rows({"Phone", "  Draft"})},
        {"Review",
         [](Fixture& f) {
             f.settings.values = {{VLMTreeSettingSidebarFilterKey, VLMProjectsSidebarFilterRemaining},
                                  {VLMReviewTreeSettingCollationKey, VLMReviewCollationNone}};
             return std::make_unique<VLMReviewTabTreeController>(&f.context, nullptr, &f.owner, &f.settings);
         },
         [](Fixture& f) { return std::make_unique<VLMReviewContentTreeController>(&f.context, nullptr, nullptr); },
         [](VLMContentTreeController& content, VLMTabTreeController& sidebar) {
             return static_cast<VLMReviewContentTreeController&>(content).makeContentAssociationWithSidebarTreeController(
                 &static_cast<VLMReviewTabTreeController&>(sidebar));
         },
         [](Fixture& f) -> platform::KeyValueObservable* { return f.home; },
         [](Fixture& f) -> platform::KeyValueObservable* { return f.launch; },
         rows({"Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"}),
         rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post"})},
    };
    return all;
}

// One pairing made over a fresh fixture, the sidebar's rows loaded.
struct Paired : Fixture {
    const Pairing& pairing;
    std::unique_ptr<VLMTabTreeController> sidebar;
    std::unique_ptr<VLMContentTreeController> content;

    explicit Paired(const Pairing& p) : pairing(p), sidebar(p.makeSidebar(*this)), content(p.makeContent(*this))
    {
        render(*sidebar);
    }
    void select(platform::KeyValueObservable* object)
    {
        BKTreeNode* node = sidebar->nodeForObject(object, BKTreeNodeLookupLoadingPath);
        ASSERT_NE(node, nullptr);
        sidebar->setSelectedNodes(std::vector<BKTreeNode*>{node});
    }
    std::unique_ptr<VLMContentTreeAssociation> associate() { return pairing.associate(*content, *sidebar); }
};

TEST(ContentAssociation, EachPairingFollowsItsSidebarInsideTheOwnersBatch)
{
    for (const Pairing& pairing : pairings()) {
        SCOPED_TRACE(pairing.name);
        Paired t(pairing);
        t.select(pairing.first(t));
        std::unique_ptr<VLMContentTreeAssociation> association = t.associate();
        ASSERT_NE(association, nullptr);
        EXPECT_TRUE(association->isValid());
        EXPECT_TRUE(association->isEnabled());
        EXPECT_EQ(association->sidebarTreeController(), t.sidebar.get());
        EXPECT_EQ(association->contentTreeController(), t.content.get());
        EXPECT_EQ(t.content->contentAssociation(), association.get());
        // Enabled, the content takes the selection at once.
        EXPECT_EQ(render(*t.content), pairing.firstRows);

        // A new selection reaches the content when the owner's batch runs it, not before.
        t.owner.holding = true;
        t.select(pairing.second(t));
        EXPECT_TRUE(t.owner.calls.contains(QStringLiteral("held")));
        EXPECT_EQ(render(*t.content), pairing.firstRows);
        t.owner.endBatch();
        EXPECT_EQ(render(*t.content), pairing.secondRows);

        // Disabled, the content keeps what it shows; enabled, it takes the selection over.
        association->disable();
        EXPECT_FALSE(association->isEnabled());
        t.select(pairing.first(t));
        EXPECT_EQ(render(*t.content), pairing.secondRows);
        association->enable();
        EXPECT_EQ(render(*t.content), pairing.firstRows);

        // Invalidated, it stops for good and the content follows nothing.
        association->invalidate();
        EXPECT_FALSE(association->isValid());
        EXPECT_FALSE(association->isEnabled());
        EXPECT_EQ(association->sidebarTreeController(), nullptr);
        EXPECT_EQ(t.content->contentAssociation(), nullptr);
        association->enable();
        t.select(pairing.second(t));
        EXPECT_EQ(render(*t.content), pairing.firstRows);
    }
}

TEST(ContentAssociation, ANewAssociationReplacesTheContentsPreviousOne)
{
    for (const Pairing& pairing : pairings()) {
        SCOPED_TRACE(pairing.name);
        Paired t(pairing);
        std::unique_ptr<VLMContentTreeAssociation> first = t.associate();
        std::unique_ptr<VLMContentTreeAssociation> second = t.associate();
        EXPECT_FALSE(first->isValid());
        EXPECT_TRUE(second->isValid());
        EXPECT_EQ(t.content->contentAssociation(), second.get());
        // The old one going leaves the new one in place.
        first.reset();
        EXPECT_EQ(t.content->contentAssociation(), second.get());
        t.select(pairing.second(t));
        EXPECT_EQ(render(*t.content), pairing.secondRows);
        // Made without a content, or without a sidebar, an association is invalid from the start.
        EXPECT_FALSE(VLMContentTreeAssociation(t.sidebar.get(), nullptr).isValid());
        EXPECT_FALSE(VLMContentTreeAssociation(nullptr, t.content.get()).isValid());
        EXPECT_EQ(t.content->contentAssociation(), second.get());
    }
}

TEST(ContentAssociation, EitherTreeMayGoFirst)
{
    for (const Pairing& pairing : pairings()) {
        SCOPED_TRACE(pairing.name);
        {
            // The sidebar first: the association stops, the content keeps its rows.
            Paired t(pairing);
            t.select(pairing.first(t));
            std::unique_ptr<VLMContentTreeAssociation> association = t.associate();
            t.sidebar.reset();
            EXPECT_FALSE(association->isValid());
            EXPECT_EQ(association->sidebarTreeController(), nullptr);
            EXPECT_EQ(t.content->contentAssociation(), nullptr);
            association->enable();
            association->disable();
            EXPECT_EQ(render(*t.content), pairing.firstRows);
        }
        {
            // The content first: the sidebar goes on changing without it.
            Paired t(pairing);
            std::unique_ptr<VLMContentTreeAssociation> association = t.associate();
            t.content.reset();
            EXPECT_FALSE(association->isValid());
            EXPECT_EQ(association->contentTreeController(), nullptr);
            t.select(pairing.second(t));
            association.reset();
            t.select(pairing.first(t));
        }
        {
            // A change waiting in the owner's batch while the content goes.
            Paired t(pairing);
            std::unique_ptr<VLMContentTreeAssociation> association = t.associate();
            t.owner.holding = true;
            t.select(pairing.second(t));
            ASSERT_FALSE(t.owner.held.empty());
            t.content.reset();
            EXPECT_FALSE(association->isValid());
            t.owner.endBatch();
        }
        {
            // A change waiting while the association goes: the content is left as it was.
            Paired t(pairing);
            t.select(pairing.first(t));
            std::unique_ptr<VLMContentTreeAssociation> association = t.associate();
            t.owner.holding = true;
            t.select(pairing.second(t));
            ASSERT_FALSE(t.owner.held.empty());
            association.reset();
            t.owner.endBatch();
            EXPECT_EQ(render(*t.content), pairing.firstRows);
            EXPECT_EQ(t.content->contentAssociation(), nullptr);
        }
        {
            // A change waiting while the sidebar goes: the content is left as it was.
            Paired t(pairing);
            t.select(pairing.first(t));
            std::unique_ptr<VLMContentTreeAssociation> association = t.associate();
            t.owner.holding = true;
            t.select(pairing.second(t));
            ASSERT_FALSE(t.owner.held.empty());
            std::vector<std::function<void()>> held = std::exchange(t.owner.held, {});
            t.sidebar.reset();
            for (auto& block : held)
                block();
            EXPECT_EQ(render(*t.content), pairing.firstRows);
        }
    }
}

} // namespace
