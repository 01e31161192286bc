// Rows stored as persistent identifier paths: the paths the sidebar and the
// Projects content give, found again in a fresh tree (loading the levels on
// the way, and after a trip through a property list's shapes), and the paths
// that no longer lead anywhere: a deleted row, a moved row, a filtered one.
#include "TreesTestSupport.h"

#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMPersistentIdentifierPaths.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <gtest/gtest.h>

using namespace treetest;

namespace {

QStringList names(const std::vector<BKTreeNode*>& nodes)
{
    QStringList out;
    for (const BKTreeNode* node : nodes)
        out << QString(node->level() * 2, QLatin1Char(' ')) + rowName(node);
    return out;
}

// What a property list reads back: lists of strings as plain variant lists.
QVariantList asReadBack(const QVariantList& paths)
{
    QVariantList out;
    for (const QVariant& path : paths) {
        QVariantList steps;
        for (const QString& step : path.toStringList())
            steps << step;
        out << QVariant(steps);
    }
    return out;
}

TEST(PersistentIdentifierPaths, SidebarRowsAtEveryDepthComeBackInAFreshTree)
{
    Database db;
    VLMProjectsTabTreeController before(&db.context, nullptr, nullptr);
    before.setSidebarFilter(VLMProjectsSidebarFilterAll);
    render(before);
    const std::vector<BKTreeNode*> nodes = {
        before.nodeForObject(VLMInboxMarker::inboxMarkerForEditingContext(&db.context)),
        before.nodeForObject(db.work), before.nodeForObject(db.launch), before.nodeForObject(db.archive),
        before.nodeForObject(db.finished)};
    const QVariantList paths = VLMPersistentIdentifierPathsForNodes(nodes);
    // A project by its information's identifier (its root action's too), under its folder's; the marker by its own.
    EXPECT_EQ(paths, (QVariantList{QStringList{VLMPersistentIdentifierPathInboxMarker},
                                    QStringList{db.work->persistentIdentifier()},
                                    QStringList{db.work->persistentIdentifier(), db.launch->persistentIdentifier()},
                                    QStringList{db.old->persistentIdentifier(), db.archive->persistentIdentifier()},
                                    QStringList{db.finished->persistentIdentifier()}}));

    VLMProjectsTabTreeController after(&db.context, nullptr, nullptr);
    after.setSidebarFilter(VLMProjectsSidebarFilterAll);
    const std::vector<BKTreeNode*> found = VLMNodesRepresentingPersistentIdentifierPaths(after.rootNode(), asReadBack(paths));
    EXPECT_EQ(names(found), (QStringList{"(Inbox)", "Work", "  Launch", "  Archive", "Finished"}));
    ASSERT_EQ(found.size(), nodes.size());
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i]->representedObject(), nodes[i]->representedObject());

    // A tree whose filter hides a row finds the rest.
    VLMProjectsTabTreeController active(&db.context, nullptr, nullptr);
    EXPECT_EQ(names(VLMNodesRepresentingPersistentIdentifierPaths(active.rootNode(), paths)),
              (QStringList{"(Inbox)", "Work", "  Launch"}));
}

struct Content : Database {
    VLMProjectsContentTreeController tree{&context, nullptr, nullptr};
    Content()
    {
        tree.setActionFilter(VLMActionFilterAll);
        tree.setSourceObjects({launch, home});
    }
    BKTreeNode* node(VLMTask* task) { return tree.nodeForObject(task, BKTreeNodeLookupLoadingPath); }
    QVariantList pathsOf(std::initializer_list<VLMTask*> tasks)
    {
        std::vector<BKTreeNode*> nodes;
        for (VLMTask* task : tasks)
            nodes.push_back(node(task));
        return VLMPersistentIdentifierPathsForNodes(nodes);
    }
    // Found in a tree made anew over the same sources, with no level made before.
    QStringList resolveFresh(const QVariantList& paths)
    {
        VLMProjectsContentTreeController fresh(&context, nullptr, nullptr);
        fresh.setActionFilter(VLMActionFilterAll);
        fresh.setSourceObjects({launch, home});
        return names(VLMNodesRepresentingPersistentIdentifierPaths(fresh.rootNode(), paths));
    }
};

TEST(PersistentIdentifierPaths, ContentRowsAtEveryDepthComeBackInAFreshTree)
{
    Content c;
    const QVariantList paths = c.pathsOf({c.launch->task(), c.ship, c.announce, c.email, c.taxes});
    EXPECT_EQ(paths.at(3).toStringList(),
              (QStringList{c.launch->persistentIdentifier(), c.ship->persistentIdentifier(),
                           c.announce->persistentIdentifier(), c.email->persistentIdentifier()}));
    EXPECT_EQ(c.resolveFresh(asReadBack(paths)),
              (QStringList{"Launch", "  Ship", "    Announce", "      Email", "  Taxes"}));
    // In the tree they came from, the very nodes, each once however often named.
    EXPECT_EQ(VLMNodesRepresentingPersistentIdentifierPaths(c.tree.rootNode(), paths + paths),
              (std::vector<BKTreeNode*>{c.node(c.launch->task()), c.node(c.ship), c.node(c.announce), c.node(c.email),
                                        c.node(c.taxes)}));
}

TEST(PersistentIdentifierPaths, PathsThatNoLongerLeadToARowAreSkipped)
{
    Content c;
    const QVariantList paths = c.pathsOf({c.email, c.post, c.taxes});
    // Deleted.
    c.step([&] { c.context.deleteObject(c.email); });
    EXPECT_EQ(c.resolveFresh(paths), (QStringList{"      Post", "  Taxes"}));
    EXPECT_EQ(names(VLMNodesRepresentingPersistentIdentifierPaths(c.tree.rootNode(), paths)),
              (QStringList{"      Post", "  Taxes"}));

    // Moved: the old path names a place Post is no longer in; its new path finds it.
    c.step([&] { c.post->setParent(c.home->task()); });
    EXPECT_EQ(c.resolveFresh(paths), QStringList{"  Taxes"});
    const QVariantList moved = c.pathsOf({c.post});
    EXPECT_EQ(moved, (QVariantList{QStringList{c.home->persistentIdentifier(), c.post->persistentIdentifier()}}));
    EXPECT_EQ(c.resolveFresh(moved), QStringList{"  Post"});
    EXPECT_EQ(VLMNodesRepresentingPersistentIdentifierPaths(c.tree.rootNode(), moved),
              std::vector<BKTreeNode*>{c.node(c.post)});

    // Paths that name nothing, or nothing at all.
    EXPECT_EQ(c.resolveFresh({QStringList{QStringLiteral("no-such-row")}, QStringList{}, QVariant()}), QStringList());
}

} // namespace
