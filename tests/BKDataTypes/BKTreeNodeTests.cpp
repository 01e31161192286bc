// Nodes as values a caller works with: insertion locations, top nodes, tree
// order, walks, trees over another tree's nodes, and captured selections.

#include "BKTreeTestSupport.h"

#include "BKDataTypes/BKSelection.h"
#include "BKDataTypes/BKTreeNodeInsertionLocation.h"

using namespace bktest;

TEST(BKTreeNodeInsertionLocation, SaysWhereRowsGoAndWhetherThatStillExists)
{
    Fixture f;
    Tree tree(f.model);
    BKTreeNode* work = at(tree, QStringLiteral("Work")); // four children
    BKTreeNode* call = at(tree, QStringLiteral("Work/Call"));
    // Each case is a location with all the answers expected of it; a location that is none has a
    // null parent and the child index -1.
    struct Case {
        const char* name;
        BKTreeNodeInsertionLocation location;
        BKTreeNode* parent;
        qsizetype childIndex;
        bool none, onParent, appended, valid;
    };
    // Work holds Report, Call, Email and Fax at 0 to 3, so before Call is 1 and after it is 2.
    // Index 4 is the end and still valid; 5 keeps its parent and index but is not valid. On the
    // parent also resolves to 4, and differs from an explicit 4 by onParent alone. The root has no
    // parent to be placed in, hence none.
    const Case cases[] = {
        {"at an index", BKTreeNodeInsertionLocationMakeAtIndex(work, 2), work, 2, false, false, false, true},
        {"at the child count: appended", BKTreeNodeInsertionLocationMakeAtIndex(work, 4), work, 4, false, false, true, true},
        {"past the end", BKTreeNodeInsertionLocationMakeAtIndex(work, 5), work, 5, false, false, false, false},
        {"on the parent: appended", BKTreeNodeInsertionLocationMakeOnParent(work), work, 4, false, true, true, true},
        {"of a node: before it", BKTreeNodeInsertionLocationOfNode(call), work, 1, false, false, false, true},
        {"after a node", BKTreeNodeInsertionLocationAfterNode(call), work, 2, false, false, false, true},
        {"none", BKTreeNodeInsertionLocationNone, nullptr, -1, true, false, false, false},
        {"of the root: none", BKTreeNodeInsertionLocationOfNode(tree.rootNode()), nullptr, -1, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.location.parentNode(), c.parent);
        EXPECT_EQ(BKTreeNodeInsertionLocationGetChildIndex(c.location), c.childIndex);
        EXPECT_EQ(BKTreeNodeInsertionLocationIsNone(c.location), c.none);
        EXPECT_EQ(BKTreeNodeInsertionLocationIsOnParent(c.location), c.onParent);
        EXPECT_EQ(BKTreeNodeInsertionLocationIsAppended(c.location), c.appended);
        EXPECT_EQ(BKTreeNodeInsertionLocationCurrentlyValid(c.location), c.valid);
    }
    // Equality goes by the place described, not by how the location was made.
    EXPECT_EQ(BKTreeNodeInsertionLocationOfNode(call), BKTreeNodeInsertionLocationMakeAtIndex(work, 1));

    // A location outlives its parent safely: kept, the parent is out of the
    // tree; let go, the location is none.
    const BKTreeNodeInsertionLocation inCall = BKTreeNodeInsertionLocationMakeOnParent(call);
    const BKTreeNodeInsertionLocation inReport = BKTreeNodeInsertionLocationMakeAtIndex(at(tree, QStringLiteral("Work/Report")), 0);
    // Call's node is held here and Report's is not, which is what makes the two locations differ
    // after the removals: a location does not keep its parent alive.
    const std::shared_ptr<BKTreeNode> keep = call->shared_from_this();
    f.model.remove(f.call);
    f.model.remove(f.report);
    EXPECT_FALSE(BKTreeNodeInsertionLocationIsNone(inCall));
    EXPECT_FALSE(BKTreeNodeInsertionLocationCurrentlyValid(inCall));
    EXPECT_TRUE(BKTreeNodeInsertionLocationIsNone(inReport));
    EXPECT_FALSE(BKTreeNodeInsertionLocationCurrentlyValid(inReport));
}

TEST(BKTreeNode, TopNodesDropTheNodesInsideOthersAndKeepTheGivenOrder)
{
    Fixture f;
    Tree tree(f.model);
    struct Case {
        QStringList given;
        QStringList top;
    };
    // In the first case Draft and Email fall to Work, Garden to Home, and the second Work is a
    // duplicate. In the second, Draft is dropped although its ancestor Report comes later in the
    // list, so one pass that looks back at earlier entries would not be enough.
    const Case cases[] = {
        {{"Work/Report/Draft", "Work", "Work/Email", "Home", "Home/Garden", "Work"}, {"Work", "Home"}},
        {{"Home/Garden", "Work/Report/Draft", "Work/Report", "Home/Paint"}, {"Home/Garden", "Work/Report", "Home/Paint"}},
        {{"Work/Call"}, {"Work/Call"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paths(BKTreeNode::topNodesForNodes(at(tree, c.given))), c.top) << qPrintable(c.given.join(u' '));
}

TEST(BKTreeNode, OrdersByDepthThenTreeOrderAndWalksTheNodesThatExist)
{
    Fixture f;
    Tree tree(f.model);
    // Makes the nodes of the whole tree beforehand. Walks visit just the nodes that exist, so
    // without this the list below would be short.
    tree.prepareToUseNodesUnderNode(tree.rootNode(), true);
    std::vector<BKTreeNode*> nodes;
    // The walk starts with the node it is called on, so the root has to be filtered out.
    tree.rootNode()->apply([&](BKTreeNode* node) {
        if (!node->isRootNode())
            nodes.push_back(node);
        return BKTreeNodeApplyResult::Continue;
    });
    EXPECT_EQ(names(nodes), (QStringList{"Work", "Report", "Draft", "Review", "Call", "Email", "Fax", "Home", "Garden", "Bills", "Paint"}));
    // Starting from the reverse order makes the sort do real work. std::sort needs a strict
    // ordering, so the comparison must give 0 for a node against itself, as checked below.
    std::reverse(nodes.begin(), nodes.end());
    std::sort(nodes.begin(), nodes.end(), [](BKTreeNode* a, BKTreeNode* b) { return a->compareByDepthAndIndexAmongSiblings(b) < 0; });
    // Within one depth the order of the ancestors decides before the node's own index: Fax, at 3
    // under Work, precedes Garden, at 0 under Home.
    EXPECT_EQ(names(nodes), (QStringList{"Work", "Home", "Report", "Call", "Email", "Fax", "Garden", "Bills", "Paint", "Draft", "Review"}));
    EXPECT_EQ(nodes[0]->compareByDepthAndIndexAmongSiblings(nodes[0]), 0);

    // A walk that skips a row's insides and one that stops.
    QStringList seen;
    // Skipping still counts as a finished walk, so the result is true. Report itself is seen,
    // Draft and Review are not, and the walk goes on with Call.
    EXPECT_TRUE(tree.rootNode()->apply([&](BKTreeNode* node) {
        seen << nameOf(node);
        return nameOf(node) == u"Report" ? BKTreeNodeApplyResult::SkipDescendants : BKTreeNodeApplyResult::Continue;
    }));
    EXPECT_EQ(seen, (QStringList{"root", "Work", "Report", "Call", "Email", "Fax", "Home", "Garden", "Bills", "Paint"}));
    seen.clear();
    // Stop makes the result false. Draft is recorded because the callback runs before its answer
    // is acted on; Review and the rest are not reached.
    EXPECT_FALSE(at(tree, QStringLiteral("Work"))->apply([&](BKTreeNode* node) {
        seen << nameOf(node);
        return nameOf(node) == u"Draft" ? BKTreeNodeApplyResult::Stop : BKTreeNodeApplyResult::Continue;
    }));
    EXPECT_EQ(seen, (QStringList{"Work", "Report", "Draft"}));
    seen.clear();
    // Children come before their parent, so the starting node is last. The callback returns
    // nothing and so cannot skip or stop.
    at(tree, QStringLiteral("Work"))->applyPostOrder([&](BKTreeNode* node) { seen << nameOf(node); });
    EXPECT_EQ(seen, (QStringList{"Draft", "Review", "Report", "Call", "Email", "Fax", "Work"}));

    BKTreeNode* draft = at(tree, QStringLiteral("Work/Report/Draft"));
    EXPECT_TRUE(draft->isDescendantOfNode(at(tree, QStringLiteral("Work"))));
    // A node does not count as its own descendant.
    EXPECT_FALSE(draft->isDescendantOfNode(draft));
    EXPECT_FALSE(at(tree, QStringLiteral("Work"))->isDescendantOfNode(draft));
    EXPECT_EQ(draft->rootNode(), tree.rootNode());
    EXPECT_EQ(draft->controller(), &tree);

    // Walks never make nodes: a fresh tree's walk is its root alone.
    Tree fresh(f.model);
    // The first tree has nodes for this same model, yet they do not show up here: each tree makes
    // its own.
    int count = 0;
    fresh.rootNode()->apply([&](BKTreeNode*) {
        ++count;
        return BKTreeNodeApplyResult::Continue;
    });
    EXPECT_EQ(count, 1);
}

TEST(BKTreeNode, ATreeOverAnotherTreesNodesReachesTheirObjects)
{
    Fixture f;
    Tree tree(f.model);
    // A list of the first tree's rows under Work, as a picker would show them.
    class Picker : public BKTreeController {
    public:
        // The source node is not owned. It stays valid here because the first tree is declared
        // earlier, so it outlives the picker, and nothing removes Work.
        explicit Picker(BKTreeNode* source) : source_(source) {}

    protected:
        std::vector<KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override
        {
            // Gives the rows no children of their own. Without this check each row would list the
            // same source rows again, level after level.
            if (!node->isRootNode())
                return {};
            const auto& rows = source_->childNodes();
            // Nodes are themselves observable objects, so the first tree's nodes can serve as this
            // tree's model objects.
            return std::vector<KeyValueObservable*>(rows.begin(), rows.end());
        }

    private:
        BKTreeNode* source_;
    };
    Picker picker(at(tree, QStringLiteral("Work")));
    BKTreeNode* row = picker.rootNode()->childNodeAtIndex(1);
    ASSERT_TRUE(row);
    // The direct object is the first tree's node for Call; the transitive one goes on through that
    // node to the item it stands for.
    EXPECT_EQ(row->directlyRepresentedObject(), at(tree, QStringLiteral("Work/Call")));
    EXPECT_EQ(row->transitivelyRepresentedObject(), f.call);
    EXPECT_EQ(row->modelObject(), f.call);
    EXPECT_EQ(platform::keyValueObjectFromVariant(row->valueForKey(BKTreeNodeTransitivelyRepresentedObjectKey)), f.call);
    // The key path continues from the transitive object, so "name" is read from the item, not from
    // the node in between.
    EXPECT_EQ(row->valueForKeyPath(BKTreeNodeTransitivelyRepresentedObjectKey + QStringLiteral(".name")).toString(),
              QStringLiteral("Call"));
}

TEST(BKSelection, KeepsItsNodeAndAppliesWhileTheNodeIsInTheTree)
{
    Fixture f;
    Tree tree(f.model);
    const BKSelection selection(at(tree, QStringLiteral("Work/Email")), QStringLiteral("title"), {2, 3});
    EXPECT_TRUE(selection.isValid());
    EXPECT_EQ(selection.textRange(), (BKTextRange{2, 3}));
    EXPECT_EQ(selection.column().toString(), QStringLiteral("title"));
    // The check goes by the type held in the column, here a QString, so int is refused.
    EXPECT_TRUE(selection.validateClassOfColumn<QString>());
    EXPECT_FALSE(selection.validateClassOfColumn<int>());
    EXPECT_TRUE(BKSelection(at(tree, QStringLiteral("Work/Fax"))).validateClassOfColumn<int>()) << "no column: any";
    EXPECT_TRUE(BKSelection(at(tree, QStringLiteral("Work/Fax"))).textRange().isNotFound());

    f.model.remove(f.email);
    // The selection is const and untouched, so validity is worked out from the node's present
    // state, not stored at construction.
    EXPECT_FALSE(selection.isValid());
    // The test holds no pointer of its own to this node, so it is the selection that keeps it
    // alive, unlike an insertion location and its parent.
    EXPECT_EQ(nameOf(selection.node()), QStringLiteral("Email")) << "the node is kept, out of the tree";
    EXPECT_FALSE(BKSelection().isValid());
}
