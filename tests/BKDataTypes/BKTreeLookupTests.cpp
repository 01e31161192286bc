// Finding the nodes of objects: an object under several parents (an action
// under two tags) has a node under each; paths from the model's parents;
// paths through group rows.

#include "BKTreeTestSupport.h"

using namespace bktest;

namespace {

// Work: Report (Draft), Email; Tags: Urgent (Report, Email), Later (Report)
struct Tagged {
    Tagged()
    {
        work = model.add(model.root, QStringLiteral("Work"));
        report = model.add(work, QStringLiteral("Report"));
        draft = model.add(report, QStringLiteral("Draft"));
        email = model.add(work, QStringLiteral("Email"));
        tags = model.add(model.root, QStringLiteral("Tags"));
        urgent = model.add(tags, QStringLiteral("Urgent"));
        later = model.add(tags, QStringLiteral("Later"));
        model.insert(urgent, report);
        model.insert(urgent, email);
        model.insert(later, report);
    }
    Model model;
    Item *work, *report, *draft, *email, *tags, *urgent, *later;
};

QStringList objectNames(const std::vector<KeyValueObservable*>& objects)
{
    QStringList out;
    for (KeyValueObservable* object : objects)
        out << asItem(object)->name;
    return out;
}

} // namespace

TEST(BKTreeLookup, AnObjectUnderSeveralParentsHasANodeUnderEachInTreeOrder)
{
    Tagged t;
    Tree tree(t.model);
    tree.prepareToUseNodesUnderNode(tree.rootNode(), true);

    struct Case {
        const char* name;
        std::vector<KeyValueObservable*> objects;
        QStringList expected;
    };
    const Case cases[] = {
        {"one object, three places", {t.report}, {"Work/Report", "Tags/Urgent/Report", "Tags/Later/Report"}},
        {"two objects, each node once, in tree order",
         {t.email, t.report, t.email},
         {"Work/Report", "Work/Email", "Tags/Urgent/Report", "Tags/Urgent/Email", "Tags/Later/Report"}},
        {"an object below one of them", {t.draft}, {"Work/Report/Draft", "Tags/Urgent/Report/Draft", "Tags/Later/Report/Draft"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paths(tree.nodesForObjects(c.objects)), c.expected);
    }
    EXPECT_EQ(paths(tree.nodesForObject(t.report)), cases[0].expected);
    EXPECT_EQ(paths({tree.nodeForObject(t.report)}), QStringList{"Work/Report"}); // the first: the one measured
    EXPECT_EQ(tree.nodeForObject(t.model.make(QStringLiteral("nowhere"))), nullptr);

    // The children of one parent, in child order, whatever order they are asked in.
    BKTreeNode* urgent = at(tree, QStringLiteral("Tags/Urgent"));
    EXPECT_EQ(paths(tree.childNodesForObjects({t.email, t.report, t.draft}, urgent)),
              (QStringList{"Tags/Urgent/Report", "Tags/Urgent/Email"}));

    // Unlinked from one tag, the object keeps its other nodes; that one leaves the tree.
    BKTreeNode* inLater = at(tree, QStringLiteral("Tags/Later/Report"));
    const std::shared_ptr<BKTreeNode> keep = inLater->shared_from_this();
    t.model.detach(t.later, t.report);
    EXPECT_FALSE(inLater->inTree());
    EXPECT_EQ(paths(tree.nodesForObject(t.report)), (QStringList{"Work/Report", "Tags/Urgent/Report"}));
}

TEST(BKTreeLookup, PathsComeFromTheNodesOrFromTheModelsParents)
{
    Tagged t;
    Tree tree(t.model);
    // Before any node exists the model's first parents give the path.
    EXPECT_EQ(objectNames(tree.representedObjectPathForObject(t.draft)), (QStringList{"Work", "Report", "Draft"}));
    EXPECT_TRUE(tree.nodesForObject(t.draft).empty());
    BKTreeNode* draft = tree.nodeForObject(t.draft, BKTreeNodeLookupLoadingPath);
    ASSERT_TRUE(draft);
    EXPECT_EQ(paths({draft}), QStringList{"Work/Report/Draft"});
    EXPECT_EQ(tree.rootNode()->nodeRepresentingObjectPath({t.work, t.report, t.draft}), draft);
    EXPECT_EQ(objectNames(tree.representedObjectPathForObject(t.draft)), (QStringList{"Work", "Report", "Draft"}));

    // An object the model cannot place, and a path with a step that is not a child.
    Item stray(QStringLiteral("stray"));
    EXPECT_TRUE(tree.representedObjectPathForObject(&stray).empty());
    EXPECT_EQ(tree.nodeForObject(&stray, BKTreeNodeLookupLoadingPath), nullptr);
    EXPECT_EQ(tree.rootNode()->nodeRepresentingObjectPath({t.work, t.draft}), nullptr);
}

TEST(BKTreeLookup, APathNeedNotNameTheGroupRowsItPassesThrough)
{
    Fixture f;
    Tree tree(f.model);
    tree.groupedParent = f.home;
    BKTreeNode* garden = tree.rootNode()->nodeRepresentingObjectPath({f.home, f.garden});
    ASSERT_TRUE(garden);
    EXPECT_EQ(nameOf(garden->parentNode()), QStringLiteral("Flagged"));
    EXPECT_EQ(tree.rootNode()->nodeRepresentingObjectPath({f.home, &tree.otherGroup, f.bills}),
              at(tree, QStringLiteral("Home/Other/Bills")));
    // The path of a node inside a group names the group.
    EXPECT_EQ(tree.representedObjectPathForObject(f.garden),
              (std::vector<KeyValueObservable*>{f.home, &tree.flaggedGroup, f.garden}));
    EXPECT_EQ(tree.childNodesForObjects({f.paint, f.bills}, at(tree, QStringLiteral("Home"))),
              (std::vector<BKTreeNode*>{at(tree, QStringLiteral("Home/Flagged/Paint")), at(tree, QStringLiteral("Home/Other/Bills"))}));
}
