// What the tree shows of the model: filtered, sorted and grouped, made only
// where asked, with transient children and leaf rows, and the same whether
// built that way or rearranged into it.

#include "BKTreeTestSupport.h"

using namespace bktest;

namespace {

struct Arrangement {
    const char* name;
    bool hideDone;
    Tree::Sort sort;
    bool groupHome;
    const char* expected; // the whole tree, as dump() writes it
};

void configure(Tree& tree, Fixture& f, const Arrangement& a)
{
    tree.hideDone = a.hideDone;
    tree.sort = a.sort;
    tree.groupedParent = a.groupHome ? f.home : nullptr;
}

} // namespace

TEST(BKTreeArranging, ShowsTheModelFilteredSortedAndGroupedTheSameWhetherBuiltOrRearranged)
{
    const Arrangement cases[] = {
        {"as the model has it", false, Tree::Sort::None, false,
         "Work(Report(Draft,Review),Call,Email,Fax) Home(Garden,Bills,Paint)"},
        {"done items hidden", true, Tree::Sort::None, false, "Work(Report(Draft,Review),Email,Fax) Home(Garden,Paint)"},
        {"by name", false, Tree::Sort::ByName, false,
         "Home(Bills,Garden,Paint) Work(Call,Email,Fax,Report(Draft,Review))"},
        {"by name, done hidden", true, Tree::Sort::ByName, false, "Home(Garden,Paint) Work(Email,Fax,Report(Draft,Review))"},
        {"grouped by flag", false, Tree::Sort::None, true,
         "Work(Report(Draft,Review),Call,Email,Fax) Home(Flagged(Garden,Paint),Other(Bills))"},
        {"grouped, done hidden: an empty group goes", true, Tree::Sort::None, true,
         "Work(Report(Draft,Review),Email,Fax) Home(Flagged(Garden,Paint))"},
        {"grouped and sorted by name", false, Tree::Sort::ByName, true,
         "Home(Flagged(Garden,Paint),Other(Bills)) Work(Call,Email,Fax,Report(Draft,Review))"},
    };
    for (const Arrangement& a : cases) {
        SCOPED_TRACE(a.name);
        Fixture f;
        Tree built(f.model);
        configure(built, f, a);
        EXPECT_EQ(dump(built.rootNode()), QString::fromLatin1(a.expected));

        // A tree shown as the model has it, then changed to the arrangement
        // (every level rearranged in place), shows the same and reports it.
        Fixture g;
        Tree rearranged(g.model);
        Outline outline;
        auto token = rearranged.setChildNodesObserver(&outline);
        dump(rearranged.rootNode());
        outline.takeCopy(rearranged);
        configure(rearranged, g, a);
        rearranged.arrangeTree();
        EXPECT_EQ(dump(rearranged.rootNode()), QString::fromLatin1(a.expected));
    }
}

TEST(BKTreeArranging, GroupNodesStandBetweenAParentAndItsChildren)
{
    Fixture f;
    Tree tree(f.model);
    tree.groupedParent = f.home;
    BKTreeNode* flagged = at(tree, QStringLiteral("Home/Flagged"));
    ASSERT_TRUE(flagged);
    EXPECT_TRUE(flagged->isGroupNode());
    EXPECT_EQ(flagged->representedObject(), &tree.flaggedGroup);
    EXPECT_EQ(flagged->modelObject(), nullptr); // a group row stands for no model object
    BKTreeNode* garden = at(tree, QStringLiteral("Home/Flagged/Garden"));
    EXPECT_EQ(garden->modelObject(), f.garden);
    EXPECT_EQ(garden->level(), 2);
    EXPECT_EQ(garden->depth(), 3);

    // A member whose value changes moves between groups; Home's rows stay.
    f.model.setValue(f.garden, [](Item* i) { i->flagged = false; });
    EXPECT_EQ(dump(at(tree, QStringLiteral("Home"))), QStringLiteral("Flagged(Paint) Other(Garden,Bills)"));
    EXPECT_EQ(at(tree, QStringLiteral("Home/Flagged")), flagged);
}

TEST(BKTreeArranging, NodesAreMadeOnlyWhereAskedAndChangesBelowThemAreNotReported)
{
    Fixture f;
    Tree tree(f.model);
    Outline outline;
    auto token = tree.setChildNodesObserver(&outline);
    EXPECT_FALSE(tree.rootNode()->childNodesAreLoaded());
    EXPECT_EQ(childNames(tree.rootNode()), (QStringList{"Work", "Home"}));
    BKTreeNode* work = at(tree, QStringLiteral("Work"));
    BKTreeNode* home = at(tree, QStringLiteral("Home"));
    EXPECT_FALSE(work->childNodesAreLoaded());
    EXPECT_TRUE(tree.nodesForObject(f.draft).empty());

    // A change inside a subtree nobody looked at is nobody's news.
    f.model.add(f.home, QStringLiteral("Roof"));
    EXPECT_TRUE(outline.log.isEmpty()) << qPrintable(outline.log.join('\n'));
    EXPECT_FALSE(home->childNodesAreLoaded());

    // Looking up along the object's path makes only that path.
    BKTreeNode* draft = tree.nodeForObject(f.draft, BKTreeNodeLookupLoadingPath);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->parentNode(), at(tree, QStringLiteral("Work/Report")));
    EXPECT_TRUE(work->childNodesAreLoaded());
    EXPECT_FALSE(home->childNodesAreLoaded());

    // Preparing under a node whose children were never made leaves it alone
    // unless the node itself is included.
    tree.prepareToUseNodesUnderNode(home, false);
    EXPECT_FALSE(home->childNodesAreLoaded());
    tree.prepareToUseNodesUnderNode(home, true);
    EXPECT_TRUE(home->childNodesAreLoaded());
    EXPECT_EQ(childNames(home), (QStringList{"Garden", "Bills", "Paint", "Roof"}));

    tree.prepareToUseNodesUnderNode(tree.rootNode(), false);
    int unloaded = 0;
    tree.rootNode()->apply([&](BKTreeNode* node) {
        unloaded += node->childNodesAreLoaded() ? 0 : 1;
        return BKTreeNodeApplyResult::Continue;
    });
    EXPECT_EQ(unloaded, 0);
}

TEST(BKTreeArranging, PreparingAModelThatContainsItselfEnds)
{
    Model model;
    Item* loop = model.add(model.root, QStringLiteral("Loop"));
    model.insert(loop, loop); // the object within itself
    Tree tree(model);
    tree.prepareToUseNodesUnderNode(tree.rootNode(), true);
    EXPECT_EQ(childNames(at(tree, QStringLiteral("Loop"))), QStringList{"Loop"});
}

TEST(BKTreeArranging, TransientChildrenAndLeafRowsStayUntilRemoved)
{
    Fixture f;
    Tree tree(f.model);
    tree.hideDone = true;
    BKTreeNode* work = at(tree, QStringLiteral("Work"));
    EXPECT_EQ(childNames(work), (QStringList{"Report", "Email", "Fax"}));

    // The row the person just completed stays; a hidden one asked for appears.
    work->addTransientChildObject(f.email);
    f.model.setValue(f.email, [](Item* i) { i->done = true; });
    EXPECT_EQ(childNames(work), (QStringList{"Report", "Email", "Fax"}));
    work->addTransientChildObject(f.call);
    EXPECT_EQ(childNames(work), (QStringList{"Report", "Call", "Email", "Fax"}));
    EXPECT_TRUE(work->isTransientChildObject(f.call));

    // A leaf row goes at the end and has no children.
    Item placeholder(QStringLiteral("placeholder"));
    tree.addLeafObjectAtEndOfChildrenOfNode(&placeholder, work);
    EXPECT_EQ(childNames(work), (QStringList{"Report", "Call", "Email", "Fax", "placeholder"}));
    BKTreeNode* leaf = tree.nodeForObject(&placeholder);
    ASSERT_TRUE(leaf);
    const std::shared_ptr<BKTreeNode> keepLeaf = leaf->shared_from_this();
    EXPECT_EQ(leaf->kind(), BKTreeNodeKind::Leaf);
    EXPECT_FALSE(leaf->hasChildren());
    EXPECT_FALSE(tree.canNodeHaveExpansion(leaf, BKTreeNodeExpansion::Children));

    // A row being edited stays shown whatever the filter, until editing ends.
    tree.objectDidBeginEditing(f.fax);
    f.model.setValue(f.fax, [](Item* i) { i->done = true; });
    tree.rootNode()->recursivelyRemoveTransientlyAddedChildObjects();
    EXPECT_FALSE(work->isTransientChildObject(f.call));
    EXPECT_EQ(childNames(work), (QStringList{"Report", "Fax"}));
    EXPECT_FALSE(leaf->inTree());
    tree.objectDidEndEditing(f.fax);
    EXPECT_EQ(childNames(work), QStringList{"Report"});
}

TEST(BKTreeArranging, ChildrenIncludingHiddenListTheDroppedOnesOutsideTheTree)
{
    Fixture f;
    Tree tree(f.model);
    tree.hideDone = true;
    BKTreeNode* work = at(tree, QStringLiteral("Work"));
    const std::vector<BKTreeNode*> all = work->childNodesIncludingHidden();
    EXPECT_EQ(names(all), (QStringList{"Report", "Call", "Email", "Fax"}));
    EXPECT_EQ(all[0], work->childNodeAtIndex(0)); // the shown ones are the tree's nodes
    EXPECT_FALSE(all[1]->inTree());
    EXPECT_EQ(all[1]->parentNode(), work);
    EXPECT_TRUE(tree.nodesForObject(f.call).empty()); // no lookup finds a hidden one
    EXPECT_EQ(work->countOfChildNodes(), 3);

    tree.groupedParent = f.home;
    tree.arrangeTree();
    EXPECT_EQ(names(at(tree, QStringLiteral("Home"))->childNodesIncludingHidden()), (QStringList{"Flagged", "Bills"}));
}

TEST(BKTreeArranging, ARowThatNoLongerTakesChildrenIsReloadedInItsParent)
{
    Fixture f;
    Tree tree(f.model);
    Outline outline;
    auto token = tree.setChildNodesObserver(&outline);
    BKTreeNode* email = at(tree, QStringLiteral("Work/Email"));
    BKTreeNode* report = at(tree, QStringLiteral("Work/Report"));
    EXPECT_FALSE(email->hasChildren()); // asked: its children now exist
    report->childNodes();
    outline.takeCopy(tree);

    // Email has no children either way, so only its row is to be reloaded.
    f.model.setValue(f.email, [](Item* i) { i->container = false; });
    EXPECT_EQ(outline.log, (QStringList{"reload Work [2] prior", "reload Work [2]"}));

    // Report loses its children, then its row is reloaded.
    outline.log.clear();
    f.model.setValue(f.report, [](Item* i) { i->container = false; });
    EXPECT_EQ(outline.log, (QStringList{"will-set Report", "will-remove Report Draft,Review", "remove Report [0,1] prior",
                                        "remove Report [0,1]", "did-set Report", "reload Work [0] prior",
                                        "reload Work [0]"}));
    EXPECT_FALSE(tree.canNodeHaveExpansion(report, BKTreeNodeExpansion::Children));
}
