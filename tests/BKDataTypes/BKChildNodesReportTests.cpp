// What the child-nodes observer hears: the exact steps for each kind of
// change, that applying them to a copy of the old lists gives the new ones
// (for random edits, with a fixed seed), the fewest moves in a wide level,
// one report at the end of a queue, the observable root, and levels arranged
// from the children a change names giving what whole arranging gives, with
// every row's index true though no edit asked one.

#include "BKTreeTestSupport.h"

#include <random>

using namespace bktest;

namespace {

// Runs edits on a small model and checks what a registered observer logs, and the copy of the
// lists it keeps, against what the tree shows afterwards. A report test asks for child nodes so
// that they exist, takes the copy, makes the edit and then compares: the log pins the steps and
// their order, the copy shows that those steps lead to the right rows. Table cases put their setup
// in prepare, which runs before the copy, and the change under test in act. The randomised tests
// draw from fixed seeds and trace the step number, so a failing step comes up again on the next
// run. The last test registers no observer and compares row indexes with the list itself.
struct ReportCase {
    const char* name;
    std::function<void(Fixture&, Tree&)> prepare; // before the copy is taken
    std::function<void(Fixture&, Tree&)> act;
    QStringList expected;
};

} // namespace

TEST(BKChildNodesReport, EachChangeIsReportedAsExactlyItsSteps)
{
    // A do-nothing prepare rather than an empty std::function, because the loop calls prepare for
    // each case and calling an empty one throws.
    const auto nothing = [](Fixture&, Tree&) {};
    // Work starts as Report, Call, Email, Fax. Removals and insertions are logged twice, first as
    // "prior" and then as done, and a reorder is written from>to. The target is the index the row
    // ends up at: moving Report behind the other three of four rows is 0>3, not 0>4.
    const ReportCase cases[] = {
        {"an insertion", nothing, [](Fixture& f, Tree&) { f.model.add(f.work, QStringLiteral("New"), 1); },
         {"will-set Work", "insert Work [1] prior", "insert Work [1]", "did-set Work"}},
        {"a deletion", nothing, [](Fixture& f, Tree&) { f.model.remove(f.call); },
         {"will-set Work", "will-remove Work Call", "remove Work [1] prior", "remove Work [1]", "did-set Work"}},
        {"a move within the parent", nothing,
         [](Fixture& f, Tree&) { f.model.move(f.work, f.fax, 0); },
         {"will-set Work", "will-reorder Work", "reorder Work 3>0", "did-set Work"}},
        {"a move to another parent: each parent in turn", nothing,
         [](Fixture& f, Tree&) {
             // No queue is open, so the detach and the insert are two changes: Work's did-set is
             // logged before Home's will-set. Home therefore gets an insertion at 1, not a move
             // across parents.
             f.model.detach(f.work, f.email);
             f.model.insert(f.home, f.email, 1);
         },
         {"will-set Work", "will-remove Work Email", "remove Work [2] prior", "remove Work [2]", "did-set Work",
          "will-set Home", "insert Home [1] prior", "insert Home [1]", "did-set Home"}},
        {"a sort key changes", [](Fixture&, Tree& tree) { tree.setSort(Tree::Sort::ByRank); },
         [](Fixture& f, Tree&) { f.model.setValue(f.report, [](Item* i) { i->rank = 100; }); },
         {"will-set Work", "will-reorder Work", "reorder Work 0>3", "did-set Work"}},
        {"a filter hides rows at every level, parents in tree order", nothing,
         [](Fixture&, Tree& tree) { tree.setHideDone(true); },
         {"will-set Work", "will-remove Work Call", "remove Work [1] prior", "remove Work [1]", "did-set Work",
          "will-set Home", "will-remove Home Bills", "remove Home [1] prior", "remove Home [1]", "did-set Home"}},
        {"a filter shows them again", [](Fixture&, Tree& tree) { tree.setHideDone(true); },
         [](Fixture&, Tree& tree) { tree.setHideDone(false); },
         {"will-set Work", "insert Work [1] prior", "insert Work [1]", "did-set Work", "will-set Home",
          "insert Home [1] prior", "insert Home [1]", "did-set Home"}},
        {"a value that moves a row between groups", [](Fixture& f, Tree& tree) {
             // Assigning groupedParent is a plain write, so arrangeTree has to follow for the tree
             // to take it up. Doing this in prepare puts the Flagged and Other groups in place
             // before the copy, and only the change of group is logged.
             tree.groupedParent = f.home;
             tree.arrangeTree();
         },
         [](Fixture& f, Tree&) { f.model.setValue(f.garden, [](Item* i) { i->flagged = false; }); },
         {"will-set Flagged", "will-remove Flagged Garden", "remove Flagged [0] prior", "remove Flagged [0]",
          "did-set Flagged", "will-set Other", "insert Other [0] prior", "insert Other [0]", "did-set Other"}},
        {"removal, move and insertion queued together: one report", nothing,
         [](Fixture& f, Tree& tree) {
             // Each index refers to the list the step before left. Removing Report at 0 leaves
             // Call, Email, Fax, so Fax moves from 2, not from its old 3, to 0; New then goes in
             // at 3, giving Fax, Call, Email, New.
             tree.startQueuingChanges();
             f.model.remove(f.report);
             f.model.detach(f.work, f.fax);
             f.model.insert(f.work, f.fax, 0);
             f.model.add(f.work, QStringLiteral("New"));
             tree.flushQueuedChanges();
         },
         {"will-set Work", "will-remove Work Report", "remove Work [0] prior", "remove Work [0]", "will-reorder Work",
          "reorder Work 2>0", "insert Work [3] prior", "insert Work [3]", "did-set Work"}},
        {"changes that show nothing new report nothing", [](Fixture&, Tree& tree) { tree.setHideDone(true); },
         [](Fixture& f, Tree&) {
             // Call is already hidden by the filter, so its new rank can't move a visible row. The
             // second item is marked done before it is inserted; marking it afterwards would first
             // show a row and then take it away, which is two reports instead of none.
             f.model.setValue(f.call, [](Item* i) { i->rank = 50; });
             Item* hidden = f.model.make(QStringLiteral("Hidden"));
             hidden->done = true;
             f.model.insert(f.work, hidden);
         },
         {}},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Tree tree(f.model);
        Outline outline;
        // The registration lasts as long as the token, so the token must be held in a variable.
        // Being declared last it is also destroyed first, which ends the observing before the
        // outline and the tree go.
        auto token = tree.setChildNodesObserver(&outline);
        tree.prepareToUseNodesUnderNode(tree.rootNode(), true);
        c.prepare(f, tree);
        // Asked a second time because prepare may have brought in nodes that did not exist before,
        // such as the two groups; their lists must be there for the copy.
        tree.prepareToUseNodesUnderNode(tree.rootNode(), true);
        outline.takeCopy(tree);
        // prepare can cause reports of its own, for instance when it turns the filter on. They are
        // dropped here so that the log holds only what act caused.
        outline.log.clear();
        c.act(f, tree);
        EXPECT_EQ(outline.log, c.expected) << qPrintable(outline.log.join(u'\n'));
        // Checks the steps by their result as well as by their wording. A node that act took out
        // of the tree can still have an entry in the copy, and that list is no longer compared
        // with anything.
        for (const auto& [node, rows] : outline.copy) {
            if (node->inTree()) {
                EXPECT_EQ(rows, node->childNodes()) << qPrintable(nameOf(node));
            }
        }
    }
}

TEST(BKChildNodesReport, ApplyingEveryReportToACopyOfTheOldListsGivesTheNewOnesForRandomEdits)
{
    std::mt19937 random(20240611);
    // n must be above zero, as a remainder by zero is undefined; callers that pick an insertion
    // place add 1 to the child count, so an empty parent gives below(1), which is 0. Taking the
    // remainder of the raw engine value also keeps the sequence the same on different standard
    // libraries, which uniform_int_distribution does not promise.
    const auto below = [&](size_t n) { return size_t(random() % n); };
    Model model;
    int counter = 0;
    const auto newItem = [&](Item* parent, qsizetype index) {
        Item* item = model.make(QStringLiteral("i%1").arg(++counter));
        // The values are set before the item goes into the model, so the tree meets it finished
        // and one insertion stays one change.
        item->rank = int(below(100));
        item->done = below(4) == 0;
        item->flagged = below(2) == 0;
        model.insert(parent, item, index);
        return item;
    };
    std::vector<Item*> top;
    for (int p = 0; p < 4; ++p) {
        Item* parent = newItem(model.root, -1);
        top.push_back(parent);
        for (int c = 0; c < 6; ++c)
            newItem(parent, -1);
    }
    Item* tags = top[2]; // its children may also be linked under tags
    Tree tree(model);
    tree.groupedParent = top[3];
    Outline outline;
    auto token = tree.setChildNodesObserver(&outline);

    // The items reachable from the root, and whether one is inside another.
    const auto reachable = [&] {
        std::vector<Item*> items;
        std::set<Item*> seen;
        std::vector<Item*> stack{model.root};
        while (!stack.empty()) {
            Item* item = stack.back();
            stack.pop_back();
            // An item linked under the tags has two parents and is reached twice; without this
            // test it would be listed twice and picked more often. The set is ordered by address,
            // so it is used only for membership: the order of the result comes from the children
            // vectors and repeats with the seed.
            if (!seen.insert(item).second)
                continue;
            if (item != model.root)
                items.push_back(item);
            stack.insert(stack.end(), item->children.begin(), item->children.end());
        }
        return items;
    };
    // True also when both arguments are the same item. The move between parents relies on that: it
    // must refuse the item itself as well as anything below it, or the tree would gain a loop and
    // this walk, which keeps no set of visited items, would not end.
    const auto contains = [](Item* outer, Item* inner) {
        std::vector<Item*> stack{outer};
        while (!stack.empty()) {
            Item* item = stack.back();
            stack.pop_back();
            if (item == inner)
                return true;
            stack.insert(stack.end(), item->children.begin(), item->children.end());
        }
        return false;
    };

    const auto randomEdit = [&] {
        // Gathered afresh for each edit, since the one before may have removed items or given them
        // a second parent.
        std::vector<Item*> items = reachable();
        // The edits below treat parents.front() as the item's parent. That is only unambiguous
        // with exactly one parent, so items also linked under the tags are left alone while both
        // links last.
        std::vector<Item*> single; // under one parent only
        for (Item* item : items)
            if (item->parents.size() == 1)
                single.push_back(item);
        Item* item = single[below(single.size())];
        switch (below(10)) {
        case 0:
        case 1: { // insert
            Item* parent = below(5) == 0 ? model.root : item;
            newItem(parent, qsizetype(below(parent->children.size() + 1)));
            break;
        }
        case 2: // delete, unless it would empty the tree of single items
            if (single.size() > 8)
                model.remove(item);
            break;
        case 3: { // move within its parent
            Item* parent = item->parents.front();
            // The detach comes first, so the new place is drawn from the shortened list: with five
            // siblings left the index runs from 0 to 5, where 5 is the end. Outside a queue the
            // two calls reach the tree as separate changes; inside one they can come out as a
            // single reorder.
            model.detach(parent, item);
            model.insert(parent, item, qsizetype(below(parent->children.size() + 1)));
            break;
        }
        case 4: { // move to another parent
            Item* parent = below(4) == 0 ? model.root : single[below(single.size())];
            // A refused target leaves the step without this edit, which is harmless: the
            // comparison after the step then expects unchanged lists.
            if (contains(item, parent) || item->parents.front() == parent)
                break;
            model.detach(item->parents.front(), item);
            model.insert(parent, item, qsizetype(below(parent->children.size() + 1)));
            break;
        }
        case 5:
            model.setValue(item, [&](Item* i) { i->done = !i->done; });
            break;
        case 6:
            model.setValue(item, [&](Item* i) { i->rank = int(below(100)); });
            break;
        case 7:
            model.setValue(item, [&](Item* i) { i->flagged = !i->flagged; });
            break;
        case 8:
            if (below(2))
                tree.setHideDone(!tree.hideDone);
            else
                tree.setSort(Tree::Sort(below(3)));
            break;
        case 9: // link a childless item under the tags too
            if (item->children.empty() && item->parents.front() != tags
                && std::find(tags->children.begin(), tags->children.end(), item) == tags->children.end())
                model.insert(tags, item, qsizetype(below(tags->children.size() + 1)));
            break;
        }
    };

    qsizetype reports = 0;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        // Mostly everything exists; sometimes only what a collapsed outline shows.
        if (below(4))
            tree.prepareToUseNodesUnderNode(tree.rootNode(), true);
        else
            tree.rootNode()->childNodes();
        outline.takeCopy(tree);
        outline.log.clear();
        // About one step in three is queued and holds one to five edits; the others make a single
        // edit that is reported at once. Both ways have to end with the same agreement between
        // copy and tree.
        const bool queued = below(3) == 0;
        if (queued)
            tree.startQueuingChanges();
        for (size_t edits = queued ? 1 + below(5) : 1; edits > 0; --edits)
            randomEdit();
        if (queued) {
            EXPECT_TRUE(outline.log.isEmpty()) << "nothing is heard while queuing";
            tree.flushQueuedChanges();
            // Each node heard once, from its list before the queue to the one after.
            const QStringList wills = outline.log.filter(QStringLiteral("will-set "));
            // A will-set line carries the node's name, so a node reported twice gives two equal
            // lines and the set comes out smaller than the list: three lines for two nodes would
            // be 2 against 3.
            EXPECT_EQ(qsizetype(QSet<QString>(wills.begin(), wills.end()).size()), wills.size())
                << qPrintable(wills.join(u'\n'));
        }
        reports += outline.log.filter(QStringLiteral("did-set ")).size();
        for (const auto& [node, rows] : outline.copy) {
            if (node->inTree()) {
                ASSERT_EQ(rows, node->childNodes()) << qPrintable(QStringLiteral("%1: %2 / %3").arg(nameOf(node), names(rows).join(u','),
                                                                                       names(node->childNodes()).join(u',')));
            }
        }
        // An ASSERT in this body returns from the test, but one in a function called from here, an
        // observer callback for example, leaves only that function. Without this check the
        // remaining steps would run on after such a failure.
        if (HasFatalFailure())
            return;
    }
    // Guards against passing on nothing: if the edits stopped reaching the visible rows, the
    // comparisons above would still hold. A queued step can add several did-set lines, one for
    // each node that changed.
    EXPECT_GT(reports, 150); // the edits did change what is shown, and often
    EXPECT_GT(outline.moveCount, 20);
}

TEST(BKChildNodesReport, AWideLevelReordersWithTheFewestMoves)
{
    constexpr int width = 1000;
    struct Reorder {
        const char* name;
        // The returned ranks are distinct within a case, so ties play no part. Untouched children
        // keep 0 to 999; -1 therefore sorts before all of them and 1000 after all of them.
        std::function<int(int index)> rank; // the new rank of the child at index
        qsizetype moves;
    };
    // The fewest moves are the children that fall outside the longest run already in the right
    // relative order. Reversed, only one child can stay, so 999 move; with the first ten sent to
    // the end the other 990 stay; with every pair swapped one child of each of the 500 pairs stays
    // and the other moves.
    const Reorder cases[] = {
        {"reversed", [](int i) { return width - i; }, width - 1},
        {"the last to the front", [](int i) { return i == width - 1 ? -1 : i; }, 1},
        {"the first to the end", [](int i) { return i == 0 ? width : i; }, 1},
        {"two neighbours swap", [](int i) { return i == 500 ? 501 : i == 501 ? 500 : i; }, 1},
        {"the first ten to the end", [](int i) { return i < 10 ? width + i : i; }, 10},
        {"every pair swapped", [](int i) { return i % 2 ? i - 1 : i + 1; }, width / 2},
    };
    for (const Reorder& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        Item* wide = model.add(model.root, QStringLiteral("Inbox"));
        std::vector<Item*> children;
        for (int i = 0; i < width; ++i) {
            children.push_back(model.add(wide, QStringLiteral("a%1").arg(i)));
            children.back()->rank = i;
        }
        Tree tree(model);
        tree.sort = Tree::Sort::ByRank;
        Outline outline;
        auto token = tree.setChildNodesObserver(&outline);
        BKTreeNode* inbox = at(tree, QStringLiteral("Inbox"));
        // Asking for the count also makes sure the wide level has its rows before the copy is
        // taken.
        ASSERT_EQ(inbox->countOfChildNodes(), width);
        outline.takeCopy(tree);

        std::vector<KeyValueObservable*> changed;
        // The ranks are written straight into the items, without setValue, so the tree hears of
        // them in the single noteObjectsChanged call below. Told one by one, the level would be
        // rearranged along the way and the moves would add up to more than the smallest number.
        for (int i = 0; i < width; ++i) {
            children[i]->rank = c.rank(i);
            changed.push_back(children[i]);
        }
        tree.noteObjectsChanged(changed);
        EXPECT_EQ(outline.moveCount, c.moves);
        // However many moves there are, they share one reorder line: the reversed level logs its
        // 999 moves in the same four lines as a single move.
        EXPECT_EQ(outline.log.size(), 4) << qPrintable(outline.log.join(u'\n').left(400)); // will-set, will-reorder, reorder, did-set
        EXPECT_EQ(outline.copy[inbox], inbox->childNodes());
    }

    // One new child in the middle of the wide level is one insertion, nothing else.
    Model model;
    Item* wide = model.add(model.root, QStringLiteral("Inbox"));
    for (int i = 0; i < width; ++i)
        model.add(wide, QStringLiteral("a%1").arg(i))->rank = 2 * i;
    Tree tree(model);
    tree.sort = Tree::Sort::ByRank;
    Outline outline;
    auto token = tree.setChildNodesObserver(&outline);
    at(tree, QStringLiteral("Inbox"))->childNodes();
    outline.takeCopy(tree);
    Item* middle = model.make(QStringLiteral("middle"));
    // The existing ranks are the even numbers from 0 to 1998. 999 falls between 998 at row 499 and
    // 1000 at row 500, so the new row is 500, although the model gets the child at index 0: the
    // sort decides the place, not the model's order.
    middle->rank = 999;
    model.insert(wide, middle, 0);
    EXPECT_EQ(outline.log, (QStringList{"will-set Inbox", "insert Inbox [500] prior", "insert Inbox [500]", "did-set Inbox"}));
}

TEST(BKChildNodesReport, QueuedChangesReachTheObserverOnceAtTheOutermostFlush)
{
    Fixture f;
    Tree tree(f.model);
    Outline outline;
    auto token = tree.setChildNodesObserver(&outline);
    BKTreeNode* work = at(tree, QStringLiteral("Work"));
    work->childNodes();
    outline.takeCopy(tree);
    QStringList heard;
    // Watches the same node by key beside the outline, to show that both see one change for the
    // whole queue. Work goes from 4 rows to 4 + 2 - 1 = 5, and the sizes 4 and 5 would differ if a
    // queued edit had been reported on its own.
    auto kvo = work->addObserver(BKTreeNodeChildNodesKey,
                                 platform::KeyValueObservingOptionPrior | platform::KeyValueObservingOptionNew,
                                 [&](const platform::KeyValueChange& c) {
                                     heard << (c.isPrior ? QStringLiteral("prior %1").arg(c.oldValue.toList().size())
                                                         : QStringLiteral("change %1").arg(c.newValue.toList().size()));
                                 });

    tree.startQueuingChanges();
    f.model.add(f.work, QStringLiteral("One"));
    tree.startQueuingChanges();
    f.model.add(f.work, QStringLiteral("Two"));
    f.model.remove(f.call);
    tree.flushQueuedChanges(); // the inner one: still queuing
    EXPECT_TRUE(tree.isQueuingChanges());
    EXPECT_TRUE(outline.log.isEmpty());
    EXPECT_EQ(childNames(work), (QStringList{"Report", "Call", "Email", "Fax"})) << "the tree waits for the flush";
    // Call leaves from row 1 first, which leaves three rows, so One and Two arrive at 3 and 4 in
    // one insertion.
    tree.flushQueuedChanges();
    // Heard before the flush returned, once.
    EXPECT_EQ(outline.log, (QStringList{"will-set Work", "will-remove Work Call", "remove Work [1] prior", "remove Work [1]",
                                        "insert Work [3,4] prior", "insert Work [3,4]", "did-set Work"}));
    EXPECT_EQ(heard, (QStringList{"prior 4", "change 5"}));
    EXPECT_EQ(childNames(work), (QStringList{"Report", "Email", "Fax", "One", "Two"}));

    // Nothing queued, nothing heard; an unmatched flush is ignored.
    outline.log.clear();
    tree.startQueuingChanges();
    tree.flushQueuedChanges();
    tree.flushQueuedChanges();
    EXPECT_FALSE(tree.isQueuingChanges());
    EXPECT_TRUE(outline.log.isEmpty());
}

TEST(BKChildNodesReport, TheRootAndTheTopLevelAreObservableAndTheObserverEndsWithItsToken)
{
    Fixture f;
    Tree tree(f.model);
    // The top level is asked for before anyone observes it, so what is heard later comes from the
    // edits and not from the rows first being made.
    tree.rootNode()->childNodes();
    QStringList heard;
    auto root = tree.addObserver(BKTreeControllerRootNodeKey, platform::KeyValueObservingOptionPrior,
                                 [&](const platform::KeyValueChange& c) { heard << (c.isPrior ? "root prior" : "root"); });
    // The key path runs through the root, so this observer hears a new top-level child as well as
    // a replaced root. Adding Errands leaves the root node in place, which is why only "top 3" is
    // heard and nothing from the observer above.
    auto top = tree.addObserver(QStringLiteral("rootNode.childNodes"), platform::KeyValueObservingOptionNew,
                                [&](const platform::KeyValueChange& c) {
                                    heard << QStringLiteral("top %1").arg(c.newValue.toList().size());
                                });
    f.model.add(f.model.root, QStringLiteral("Errands"));
    EXPECT_EQ(heard, QStringList{"top 3"});

    BKTreeNode* oldWork = at(tree, QStringLiteral("Work"));
    // setContent drops the old nodes from the tree. This reference keeps the Work node alive so
    // that it can still be asked for inTree and controller afterwards.
    const std::shared_ptr<BKTreeNode> keep = oldWork->shared_from_this();
    heard.clear();
    tree.setContent(f.work);
    // The new root reports 0 rows at the switch although its item has four children. Their names
    // are read a few lines below, and the addition after that is then heard as 5.
    EXPECT_EQ(heard, (QStringList{"root prior", "root", "top 0"}));
    EXPECT_EQ(tree.content(), f.work);
    EXPECT_FALSE(oldWork->inTree());
    EXPECT_EQ(oldWork->controller(), nullptr);
    EXPECT_EQ(childNames(tree.rootNode()), (QStringList{"Report", "Call", "Email", "Fax"}));
    heard.clear();
    f.model.add(f.work, QStringLiteral("Print"));
    EXPECT_EQ(heard, QStringList{"top 5"});

    // The observer hears nothing once its token is gone.
    Outline outline;
    {
        auto token = tree.setChildNodesObserver(&outline);
        EXPECT_EQ(tree.childNodesObserver(), &outline);
    }
    EXPECT_EQ(tree.childNodesObserver(), nullptr);
    f.model.add(f.work, QStringLiteral("Scan"));
    EXPECT_TRUE(outline.log.isEmpty());
}

namespace {

// The fixture's tree arranging each level from the children a change names:
// the model's children are not observed by key; each edit names what it
// changed (noteChildrenOfObjectChanged with the child, noteObjectsChanged).
class NamedChildrenTree : public Tree {
public:
    using Tree::Tree;

protected:
    // With no binding the tree does not notice a child coming, going or moving. Each such edit has
    // to be followed by noteChildrenOfObjectChanged, or the rows stay as they were.
    platform::ObservationToken newChildrenBindingForNode(BKTreeNode*, const QString&) override { return {}; }
    bool arrangesChangedChildrenOnly(const BKTreeNode*) const override { return true; }
    // Answers from the model as it is now, so the model must be changed before the tree is told. A
    // node whose represented object is not an Item gives false.
    bool isModelChildOfNode(KeyValueObservable* object, const BKTreeNode* node) const override
    {
        const Item* parent = asItem(node->representedObject());
        return parent && std::find(parent->children.begin(), parent->children.end(), object) != parent->children.end();
    }
    // Compares the places of two children in the model's own order. The node must stand for an
    // Item, as its children are read directly. The result is a strict order: a child does not
    // precede itself, and one that is no longer in the list counts as coming after those that are.
    bool modelChildPrecedes(KeyValueObservable* a, KeyValueObservable* b, const BKTreeNode* node) const override
    {
        const std::vector<Item*>& children = asItem(node->representedObject())->children;
        return std::find(children.begin(), children.end(), a) < std::find(children.begin(), children.end(), b);
    }
};

} // namespace

// Random edits (fixed seed) told by naming the children they changed: after
// each, the tree is, node for node, the one a tree arranging whole levels
// shows, and the reports are exact and minimal (the outline stand-in checks
// each step and the fewest moves), filtered, sorted or grouped.
TEST(BKChildNodesReport, ALevelArrangedFromItsNamedChildrenEqualsOneArrangedWhole)
{
    std::mt19937 random(20261227);
    const auto below = [&](size_t n) { return size_t(random() % n); };
    Model model;
    int counter = 0;
    // Null while the model is being filled, so newItem can be shared: its call to told does
    // nothing until the tree exists and is assigned here.
    NamedChildrenTree* named = nullptr;
    const auto told = [&](Item* parent, Item* child) {
        if (named)
            named->noteChildrenOfObjectChanged(parent, {child});
    };
    const auto newItem = [&](Item* parent, qsizetype index) {
        Item* item = model.make(QStringLiteral("i%1").arg(++counter));
        // Only 20 ranks for levels of a dozen or more children, so equal ranks are common. The
        // order among equals then has to match the one the whole arranging gives.
        item->rank = int(below(20));
        item->done = below(4) == 0;
        item->flagged = below(2) == 0;
        model.insert(parent, item, index);
        told(parent, item);
        return item;
    };
    std::vector<Item*> top;
    for (int p = 0; p < 4; ++p) {
        top.push_back(newItem(model.root, -1));
        for (int c = 0; c < 12; ++c)
            newItem(top.back(), -1);
    }
    NamedChildrenTree tree(model);
    named = &tree;
    tree.groupedParent = top[3]; // a grouped level is arranged whole
    Outline outline;
    auto token = tree.setChildNodesObserver(&outline);

    // Needs no set of visited items, unlike the walk in the earlier random test: nothing here is
    // linked under two parents. For the same reason parents.front() is the parent of whatever is
    // picked.
    const auto items = [&] {
        std::vector<Item*> out;
        std::vector<Item*> stack{model.root};
        while (!stack.empty()) {
            Item* item = stack.back();
            stack.pop_back();
            if (item != model.root)
                out.push_back(item);
            stack.insert(stack.end(), item->children.begin(), item->children.end());
        }
        return out;
    };
    const auto inside = [](Item* outer, Item* inner) {
        std::vector<Item*> stack{outer};
        while (!stack.empty()) {
            Item* item = stack.back();
            stack.pop_back();
            if (item == inner)
                return true;
            stack.insert(stack.end(), item->children.begin(), item->children.end());
        }
        return false;
    };
    const auto randomEdit = [&] {
        const std::vector<Item*> all = items();
        // Removing an item takes its whole subtree with it, so one edit can bring the count far
        // below 20. Small trees are therefore only added to until they have grown again.
        if (all.size() < 20) {
            newItem(model.root, -1);
            return;
        }
        Item* item = all[below(all.size())];
        // Read before the edit, because after a removal or a detach the item no longer names the
        // parent that has to be told.
        Item* parent = item->parents.front();
        switch (below(8)) {
        case 0:
        case 1:
            newItem(below(4) == 0 ? model.root : item, -1);
            break;
        case 2:
            if (all.size() > 20) {
                model.remove(item);
                told(parent, item);
            }
            break;
        case 3: // within its parent
            // Both model calls come before the one notice, so the tree finds a child that is still
            // there at another place, which is a move and not a removal with an insertion.
            model.detach(parent, item);
            model.insert(parent, item, qsizetype(below(parent->children.size() + 1)));
            told(parent, item);
            break;
        case 4: { // into another top item
            Item* to = top[below(top.size())];
            if (to == parent || inside(item, to))
                break;
            model.detach(parent, item);
            model.insert(to, item, qsizetype(below(to->children.size() + 1)));
            // Both levels changed, so both parents are named: one lost the child and the other
            // gained it.
            told(parent, item);
            told(to, item);
            break;
        }
        case 5:
            model.setValue(item, [&](Item* i) { i->done = !i->done; });
            break;
        case 6:
            model.setValue(item, [&](Item* i) { i->rank = int(below(20)); });
            break;
        case 7:
            // The two conditions draw separately. The filter flips in 1/3 of these cases, the sort
            // is set in 1/3 of the remaining 2/3, that is 2/9, and the flag changes in the other
            // 4/9.
            if (below(3) == 0)
                tree.setHideDone(!tree.hideDone);
            else if (below(3) == 0)
                tree.setSort(Tree::Sort(below(3)));
            else
                model.setValue(item, [&](Item* i) { i->flagged = !i->flagged; });
            break;
        }
    };

    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        tree.prepareToUseNodesUnderNode(tree.rootNode(), true);
        outline.takeCopy(tree);
        const bool queued = below(3) == 0;
        if (queued)
            tree.startQueuingChanges();
        for (size_t edits = queued ? 1 + below(4) : 1; edits > 0; --edits)
            randomEdit();
        if (queued)
            tree.flushQueuedChanges();
        for (const auto& [node, rows] : outline.copy)
            if (node->inTree())
                ASSERT_EQ(rows, node->childNodes()) << qPrintable(nameOf(node));
        {
            // A fresh tree over the same model serves as the answer to compare with. Filter, sort
            // and grouping are copied before its first node is asked for, so it arranges each
            // level once, with the final settings, and carries nothing over from earlier steps.
            Tree whole(model);
            whole.hideDone = tree.hideDone;
            whole.sort = tree.sort;
            whole.groupedParent = tree.groupedParent;
            ASSERT_EQ(dump(tree.rootNode()), dump(whole.rootNode()));
        }
        // The model tells one tree of its values: the tree under test again.
        model.valuesChanged = [&](const std::vector<KeyValueObservable*>& objects) { tree.noteObjectsChanged(objects); };
    }
    EXPECT_GT(outline.moveCount, 10);
}

// A wide level edited one named child at a time with nobody reading the rows'
// indexes in between (no outline registered): rows come, go, show, hide and
// now and then move, alone or queued, and every row still answers its place
// among its siblings: the row just made, a row asked at random, every row at
// times and at the end.
TEST(BKChildNodesReport, EveryRowKnowsItsIndexAfterEditsThatAskedNone)
{
    std::mt19937 random(20261228);
    const auto below = [&](size_t n) { return size_t(random() % n); };
    Model model;
    int counter = 0;
    for (int i = 0; i < 60; ++i)
        model.add(model.root, QStringLiteral("i%1").arg(++counter));
    NamedChildrenTree tree(model);
    // Set before the root is first asked for, so no rearranging is needed. None of the 60 items is
    // done yet, hence the full count below, which also brings the rows into being.
    tree.hideDone = true;
    BKTreeNode* root = tree.rootNode();
    ASSERT_EQ(root->countOfChildNodes(), 60);

    const auto rowOf = [&](Item* item) -> BKTreeNode* {
        for (BKTreeNode* node : root->childNodes())
            if (node->representedObject() == item)
                return node;
        return nullptr;
    };
    // Finds the place by searching the list, without asking the row, so it can be held against
    // indexInParent. A row that is not in the list would give the list's size.
    const auto positionOf = [&](BKTreeNode* row) {
        const auto& rows = root->childNodes();
        return qsizetype(std::find(rows.begin(), rows.end(), row) - rows.begin());
    };
    // Reads the index of each row, so it runs only now and then; doing it after each step would
    // defeat the point of leaving indexes unread. A failed ASSERT in here leaves just this lambda,
    // not the test.
    const auto expectEveryIndex = [&] {
        const auto& rows = root->childNodes();
        for (qsizetype i = 0; i < qsizetype(rows.size()); ++i)
            ASSERT_EQ(rows[size_t(i)]->indexInParent(), i) << qPrintable(nameOf(rows[size_t(i)]));
    };
    Item* made = nullptr;
    const auto randomEdit = [&] {
        std::vector<Item*>& children = model.root->children;
        // The list is never empty here: it starts at 60, and a removal, which takes one childless
        // item, happens only above 30.
        Item* item = children[below(children.size())];
        switch (below(8)) {
        case 0:
        case 1:
        case 2:
            made = model.make(QStringLiteral("i%1").arg(++counter));
            model.insert(model.root, made, qsizetype(below(children.size() + 1)));
            tree.noteChildrenOfObjectChanged(model.root, {made});
            break;
        case 3:
        case 4:
            if (children.size() > 30) {
                model.remove(item);
                tree.noteChildrenOfObjectChanged(model.root, {item});
            }
            break;
        case 5:
        case 6:
            model.setValue(item, [](Item* i) { i->done = !i->done; });
            break;
        case 7: // within the level: a kept row that moved
            // The place is drawn from the current count without adding 1, since the item is
            // already one of the children: with 40 of them the last index is 39.
            model.move(model.root, item, qsizetype(below(children.size())));
            tree.noteChildrenOfObjectChanged(model.root, {item});
            break;
        }
    };

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        // Cleared for each step, so that the check below asks only about a child made in this
        // step, not one that a later step may have removed.
        made = nullptr;
        const bool queued = below(4) == 0;
        if (queued)
            tree.startQueuingChanges();
        for (size_t edits = queued ? 2 + below(3) : 1; edits > 0; --edits)
            randomEdit();
        if (queued)
            tree.flushQueuedChanges();

        // The expected rows come straight from the model: its children in order, without the done
        // ones. This checks which rows exist and in what order, apart from whether they know their
        // indexes.
        std::vector<KeyValueObservable*> shown;
        for (Item* item : model.root->children)
            if (!item->done)
                shown.push_back(item);
        std::vector<KeyValueObservable*> rows;
        for (BKTreeNode* node : root->childNodes())
            rows.push_back(node->representedObject());
        ASSERT_EQ(rows, shown);
        if (made && !made->done) {
            BKTreeNode* row = rowOf(made);
            ASSERT_TRUE(row);
            ASSERT_EQ(row->indexInParent(), positionOf(row));
        }
        if (below(3) == 0) {
            const qsizetype at = qsizetype(below(root->childNodes().size()));
            ASSERT_EQ(root->childNodeAtIndex(at)->indexInParent(), at);
        }
        // Runs at steps 49, 99 and so on up to 399, eight times in all, which leaves fifty steps
        // of edits to pile up between full checks.
        if (step % 50 == 49)
            expectEveryIndex();
    }
    expectEveryIndex();
}
