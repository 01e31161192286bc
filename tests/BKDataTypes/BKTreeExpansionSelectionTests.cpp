// Rows shown through the outline's expansion state, revealing, the
// navigation by visible and selectable rows, and the selection: observable
// with a prior notice, in tree order, and never holding a node that left.

#include "BKTreeTestSupport.h"

using namespace bktest;

namespace {

// Renders the node list carried in a variant as one string, so a whole change can be compared in a
// single expectation. The list's own order is kept, which lets the tests check order too; a
// variant that holds no list gives "[]", the same as an empty one.
QString nodeNames(const QVariant& value)
{
    QStringList out;
    for (const QVariant& v : value.toList())
        out << nameOf(dynamic_cast<BKTreeNode*>(platform::keyValueObjectFromVariant(v)));
    return u'[' + out.join(u',') + u']';
}

} // namespace

TEST(BKTreeExpansion, RevealExpandsTheAncestorsTopDownAndTheVisibleRowsFollow)
{
    Fixture f;
    Tree tree(f.model);
    Expansion expansion;
    // The state stays attached while this token lives: token.reset() further down detaches it, so
    // the result has to be kept in a variable.
    auto token = tree.setExpansionState(&expansion);
    EXPECT_EQ(names(tree.visibleNodes()), (QStringList{"Work", "Home"}));

    // A node can be had for an object whose row is not shown; Work and Report are still collapsed
    // here.
    BKTreeNode* draft = nodeOf(tree, f.draft);
    EXPECT_TRUE(tree.revealNode(draft));
    // Draft itself is not expanded, just the rows above it, the outer one first.
    EXPECT_EQ(expansion.log, (QStringList{"expand Work", "expand Report"}));
    EXPECT_EQ(names(tree.visibleNodes()), (QStringList{"Work", "Report", "Draft", "Review", "Call", "Email", "Fax", "Home"}));
    // True means the node is shown, not that something had to change.
    EXPECT_TRUE(tree.revealNode(draft));
    EXPECT_EQ(expansion.log.size(), 2) << "what is shown is not expanded again";

    // A collapsed row hides what is expanded inside it.
    expansion.setNodeExpanded(at(tree, QStringLiteral("Work")), false);
    EXPECT_EQ(names(tree.visibleNodes()), (QStringList{"Work", "Home"}));

    // Without an expansion state nothing is expanded and nothing can be revealed.
    token.reset();
    EXPECT_EQ(tree.expansionState(), nullptr);
    EXPECT_FALSE(tree.revealNode(draft));
    // Report was expanded and never collapsed, yet it answers false once the state is detached:
    // the answer comes from the state, not from the node. The root needs no state to count as
    // expanded.
    EXPECT_TRUE(tree.isNodeExpanded(tree.rootNode()));
    EXPECT_FALSE(tree.isNodeExpanded(at(tree, QStringLiteral("Work/Report"))));
}

TEST(BKTreeExpansion, NavigationGoesByTheRowsShown)
{
    Fixture f;
    Tree tree(f.model);
    Expansion expansion;
    auto token = tree.setExpansionState(&expansion);
    // The set holds model items, not nodes. Home is not in it, so the rows in order are Work,
    // Report, Draft, Review, Call, Email, Fax, Home.
    expansion.expanded = {f.work, f.report};
    struct Case {
        const char* path;
        const char* next;
        const char* previous;
        const char* lastRevealed;
    };
    // Review is the last row in Report, so its next row is found one level up, at Call. Home's
    // previous row is Fax, the last one shown inside Work, not its sibling Work. A row that shows
    // nothing below it is its own last revealed descendant.
    const Case cases[] = {
        {"Work", "Report", "", "Fax"},        {"Work/Report", "Draft", "Work", "Review"},
        {"Work/Report/Review", "Call", "Draft", "Review"}, {"Work/Fax", "Home", "Email", "Fax"},
        {"Home", "", "Fax", "Home"},          // collapsed: its children are not rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        BKTreeNode* node = at(tree, QString::fromLatin1(c.path));
        ASSERT_TRUE(node);
        // The first and last rows have no neighbour on one side; the null is swapped for QString()
        // before nameOf would be called with it.
        EXPECT_EQ(node->nextVisibleNode() ? nameOf(node->nextVisibleNode()) : QString(), QString::fromLatin1(c.next));
        EXPECT_EQ(node->previousVisibleNode() ? nameOf(node->previousVisibleNode()) : QString(), QString::fromLatin1(c.previous));
        EXPECT_EQ(nameOf(node->lastRevealedDescendant()), QString::fromLatin1(c.lastRevealed));
    }
    EXPECT_EQ(nameOf(tree.rootNode()->lastRevealedDescendant()), QStringLiteral("Home"));

    // Selectable rows skip those the tree does not let be selected.
    tree.unselectable = {f.call, f.email};
    // The rows after Review are Call, Email, Fax; the first two are refused, so the step lands on
    // the third. Going back from Fax passes the same two.
    EXPECT_EQ(nameOf(at(tree, QStringLiteral("Work/Report/Review"))->nextSelectableNode()), QStringLiteral("Fax"));
    EXPECT_EQ(nameOf(at(tree, QStringLiteral("Work/Fax"))->previousSelectableNode()), QStringLiteral("Review"));

    // What the model says can expand: children that exist, a note.
    Item* notes = f.model.add(f.work, QStringLiteral("Notes"));
    // Notes has no children and Fax has none either, but just Notes can expand a note: the two
    // kinds of expansion are answered separately.
    BKTreeNode* notesNode = nodeOf(tree, notes);
    EXPECT_TRUE(tree.canNodeHaveExpansion(at(tree, QStringLiteral("Work/Report")), BKTreeNodeExpansion::Children));
    EXPECT_FALSE(tree.canNodeHaveExpansion(notesNode, BKTreeNodeExpansion::Children));
    EXPECT_TRUE(tree.canNodeHaveExpansion(notesNode, BKTreeNodeExpansion::Note));
    EXPECT_FALSE(tree.canNodeHaveExpansion(at(tree, QStringLiteral("Work/Fax")), BKTreeNodeExpansion::Note));
    EXPECT_TRUE(expansion.canNodeNoteExpandAndCollapse(notesNode));
    // The result tells whether the call altered anything, so repeating it reports Unchanged.
    EXPECT_EQ(expansion.setNodeNoteExpanded(notesNode, true), BKTreeNodeExpansionChanged);
    EXPECT_EQ(expansion.setNodeNoteExpanded(notesNode, true), BKTreeNodeExpansionUnchanged);
}

TEST(BKTreeSelection, IsObservableWithAPriorNoticeAndLosesTheNodesThatLeaveTheTree)
{
    Fixture f;
    Tree tree(f.model);
    // Declared ahead of the token whose callback captures it by reference, so it is destroyed
    // after that token.
    QStringList heard;
    // With the prior option one change calls back twice, first with isPrior set and then with the
    // change made. The old and new options fill the two values printed below.
    auto token = tree.addObserver(BKTreeControllerSelectedNodesBinding,
                                  platform::KeyValueObservingOptionPrior | platform::KeyValueObservingOptionOld
                                      | platform::KeyValueObservingOptionNew,
                                  [&](const platform::KeyValueChange& c) {
                                      if (c.isPrior)
                                          heard << QStringLiteral("prior ") + nodeNames(c.oldValue);
                                      else
                                          heard << QStringLiteral("%1 %2 -> %3")
                                                       .arg(c.kind == platform::KeyValueChangeKind::Removal ? "removal" : "set",
                                                            nodeNames(c.oldValue), nodeNames(c.newValue));
                                  });

    // Asked for as Email, Call but announced as Call, Email: the selection is put in tree order,
    // which is also why the swapped list below counts as the same.
    tree.setSelectedNodes(at(tree, QStringList{"Work/Email", "Work/Call"}));
    EXPECT_EQ(heard, (QStringList{"prior []", "set [] -> [Call,Email]"}));
    tree.setSelectedNodes(at(tree, QStringList{"Work/Call", "Work/Email"}));
    EXPECT_EQ(heard.size(), 2) << "the same selection again is no change";

    heard.clear();
    // The removal notice carries the whole selection before and after, not just the node that
    // went.
    f.model.remove(f.call);
    EXPECT_EQ(heard, (QStringList{"prior [Call,Email]", "removal [Call,Email] -> [Email]"}));

    // Nodes below a row that goes leave with it.
    tree.setSelectedNodes(at(tree, QStringList{"Work/Report/Draft", "Work/Email"}));
    // Holds the node past the removal of its row. The raw pointer alone could dangle by the time
    // it is offered to the tree again below.
    const std::shared_ptr<BKTreeNode> draft = at(tree, QStringLiteral("Work/Report/Draft"))->shared_from_this();
    heard.clear();
    f.model.remove(f.report);
    EXPECT_EQ(heard, (QStringList{"prior [Draft,Email]", "removal [Draft,Email] -> [Email]"}));

    // Nodes of no tree, or of another, are not taken.
    Fixture other;
    Tree otherTree(other.model);
    EXPECT_FALSE(draft->inTree());
    // The tree's own root is refused as well. The call still replaces the selection, so Email,
    // left from before, is dropped and the count is 0.
    tree.setSelectedNodes(std::vector<BKTreeNode*>{draft.get(), at(otherTree, QStringLiteral("Work")), tree.rootNode()});
    EXPECT_EQ(tree.selectedNodeCount(), 0);

    // A new content empties the selection, announced inside the root's change.
    tree.setSelectedNodes(at(tree, QStringList{"Work/Email"}));
    heard.clear();
    QStringList order;
    auto rootToken = tree.addObserver(BKTreeControllerRootNodeKey, platform::KeyValueObservingOptionPrior,
                                      [&](const platform::KeyValueChange& c) { order << (c.isPrior ? "root prior" : "root"); });
    // No prior call is asked for here, so the selection is noted once, and its place between the
    // two root entries shows when it changed.
    auto selectionToken = tree.addObserver(BKTreeControllerSelectedNodesBinding, 0,
                                           [&](const platform::KeyValueChange&) { order << "selection"; });
    tree.setContent(f.home);
    EXPECT_EQ(heard, (QStringList{"prior [Email]", "removal [Email] -> []"}));
    EXPECT_EQ(order, (QStringList{"root prior", "selection", "root"}));
    EXPECT_TRUE(tree.selectedNodes().isEmpty());
}

TEST(BKTreeSelection, AnswersInTreeOrderWithEachObjectOnce)
{
    Fixture f;
    Tree tree(f.model);
    f.model.insert(f.home, f.email); // Email also under Home
    // Four nodes but three objects, since Email is selected in both of its places.
    tree.setSelectedNodes(at(tree, QStringList{"Home/Email", "Home/Garden", "Work/Email", "Work/Report/Draft"}));
    EXPECT_EQ(tree.selectedNodeCount(), 4);
    // Draft lies deeper than Email yet comes first, because its parent Report precedes Email under
    // Work: this is the order of a walk, not of depth.
    EXPECT_EQ(paths(tree.sortedSelectedNodes()), (QStringList{"Work/Report/Draft", "Work/Email", "Home/Garden", "Home/Email"}));
    EXPECT_EQ(paths({tree.firstSelectedNode()}), QStringList{"Work/Report/Draft"});
    EXPECT_EQ(paths({tree.lastSelectedNode()}), QStringList{"Home/Email"});
    // Email takes the place of its first node, ahead of Garden; the bound value below lists nodes
    // and so names it twice.
    EXPECT_EQ(tree.selectedObjects(), (std::vector<KeyValueObservable*>{f.draft, f.email, f.garden}));
    EXPECT_EQ(nodeNames(tree.valueForKey(BKTreeControllerSelectedNodesBinding)), QStringLiteral("[Draft,Email,Garden,Email]"));
}
