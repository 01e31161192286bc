// The outliner tree in its widest case: one level of 100k children (a large
// inbox). Loading the level, arranging it again after one child's sort key
// changed, after one child was inserted, and after the whole order reversed
// (every report minimal: one move, one insertion, n - 1 moves), and the
// child-list diff alone for a shuffled list. Each stays O(n log n) in the
// width: nodes are found through maps, never by searching the old list.
// A tree told which child came or went places only that one: its cost is
// the change's plus copying the level's list.
#include "BKDataTypes/BKChildNodesDiff.h"
#include "BKDataTypes/BKTreeController.h"
#include "BKDataTypes/BKTreeControllerChildNodesObserver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

const QString childrenKey = QStringLiteral("children");

class Item : public platform::KeyValueObservable {
public:
    QVariant valueForKey(const QString& key) const override
    {
        if (key != childrenKey)
            return {};
        QVariantList list;
        list.reserve(qsizetype(children.size()));
        for (Item* child : children)
            list.append(platform::keyValueObjectVariant(child));
        return list;
    }
    void insert(Item* child, qsizetype index)
    {
        willChangeValueForKey(childrenKey);
        children.insert(children.begin() + index, child);
        didChangeValueForKey(childrenKey);
    }
    int rank = 0;
    Item* parent = nullptr; // what the named-children tree reads
    std::vector<Item*> children;
};

// A sorted tree over the items, as a task list sorted by a date would be.
class Tree : public BKTreeController {
public:
    using BKTreeController::BKTreeController;

protected:
    QString childrenKeyPathForNode(const BKTreeNode*) const override { return childrenKey; }
    bool sortsChildrenOfNode(const BKTreeNode*) const override { return true; }
    bool childObjectLessThan(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                             const BKTreeNode*) const override
    {
        return static_cast<Item*>(a)->rank < static_cast<Item*>(b)->rank;
    }
};

// The same tree arranging a level from the children a change names.
class NamedTree : public Tree {
public:
    using Tree::Tree;

protected:
    platform::ObservationToken newChildrenBindingForNode(BKTreeNode*, const QString&) override { return {}; }
    bool arrangesChangedChildrenOnly(const BKTreeNode*) const override { return true; }
    bool isModelChildOfNode(platform::KeyValueObservable* object, const BKTreeNode* node) const override
    {
        return static_cast<Item*>(object)->parent == node->representedObject();
    }
    bool modelChildPrecedes(platform::KeyValueObservable* a, platform::KeyValueObservable* b, const BKTreeNode*) const override
    {
        return a < b; // ranks differ: the sort decides
    }
};

struct Counter : BKTreeControllerChildNodesObserver {
    void treeControllerNodeDidReorderChildNodes(BKTreeController*, BKTreeNode*, const std::vector<BKTreeNode*>&,
                                                const std::vector<BKTreeNode*>&,
                                                const std::vector<BKChildNodeMove>& m) override
    {
        moves += qsizetype(m.size());
    }
    void treeControllerChildNodesOfNode(BKTreeController*, BKTreeNode*, platform::KeyValueChangeKind kind,
                                        const std::vector<qsizetype>& indexes, bool prior) override
    {
        if (!prior && kind == platform::KeyValueChangeKind::Insertion)
            inserted += qsizetype(indexes.size());
    }
    qsizetype moves = 0;
    qsizetype inserted = 0;
};

struct Wide {
    explicit Wide(qsizetype width)
    {
        items.reserve(width + 2);
        root = make();
        inbox = make();
        root->children.push_back(inbox);
        for (qsizetype i = 0; i < width; ++i) {
            Item* child = make();
            child->rank = int(2 * i);
            child->parent = inbox;
            inbox->children.push_back(child);
        }
    }
    Item* make()
    {
        items.push_back(std::make_unique<Item>());
        return items.back().get();
    }
    std::vector<std::unique_ptr<Item>> items;
    Item* root;
    Item* inbox;
};

} // namespace

static void LoadWideLevel(benchmark::State& state)
{
    Wide wide(state.range(0));
    for (auto _ : state) {
        Tree tree(wide.root);
        benchmark::DoNotOptimize(tree.rootNode()->childNodeAtIndex(0)->countOfChildNodes());
    }
}
BENCHMARK(LoadWideLevel)->Arg(100000)->Unit(benchmark::kMillisecond);

static void RearrangeAfterOneSortKeyChanged(benchmark::State& state)
{
    Wide wide(state.range(0));
    Tree tree(wide.root);
    Counter counter;
    auto token = tree.setChildNodesObserver(&counter);
    tree.rootNode()->childNodeAtIndex(0)->childNodes();
    Item* first = wide.inbox->children.front();
    Item* last = wide.inbox->children.back();
    bool toEnd = true;
    for (auto _ : state) {
        // Back and forth between the ends: each time one move.
        first->rank = toEnd ? last->rank + 1 : -1;
        tree.noteObjectsChanged({first});
        toEnd = !toEnd;
    }
    if (counter.moves != qsizetype(state.iterations()))
        state.SkipWithError("not one move per change");
}
BENCHMARK(RearrangeAfterOneSortKeyChanged)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void RearrangeAfterOneChildInserted(benchmark::State& state)
{
    Wide wide(state.range(0));
    Tree tree(wide.root);
    Counter counter;
    auto token = tree.setChildNodesObserver(&counter);
    tree.rootNode()->childNodeAtIndex(0)->childNodes();
    int next = 1;
    for (auto _ : state) {
        Item* child = wide.make();
        child->rank = next; // between two existing ones: inserted in the middle of the sorted level
        next += 2;
        wide.inbox->insert(child, 0);
    }
    if (counter.inserted != qsizetype(state.iterations()) || counter.moves != 0)
        state.SkipWithError("not one insertion per change");
}
BENCHMARK(RearrangeAfterOneChildInserted)->Arg(100000)->Unit(benchmark::kMillisecond);

static void RearrangeReversedOrder(benchmark::State& state)
{
    Wide wide(state.range(0));
    Tree tree(wide.root);
    tree.rootNode()->childNodeAtIndex(0)->childNodes();
    for (auto _ : state) {
        for (Item* child : wide.inbox->children)
            child->rank = -child->rank;
        tree.arrangeTree();
    }
}
BENCHMARK(RearrangeReversedOrder)->Arg(100000)->Unit(benchmark::kMillisecond);

static void DiffShuffledList(benchmark::State& state)
{
    // Stand-in pointers: the diff only compares them.
    std::vector<BKTreeNode*> before(state.range(0));
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = reinterpret_cast<BKTreeNode*>(std::uintptr_t(i + 1) * 16);
    std::vector<BKTreeNode*> after = before;
    std::shuffle(after.begin(), after.end(), std::mt19937(7));
    after.erase(after.begin() + after.size() / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(BKChildNodesDiff::between(before, after).moves.size());
}
BENCHMARK(DiffShuffledList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void NamedChildComesAndGoes(benchmark::State& state)
{
    Wide wide(state.range(0));
    NamedTree tree(wide.root);
    Counter counter;
    auto token = tree.setChildNodesObserver(&counter);
    tree.rootNode()->childNodeAtIndex(0)->childNodes();
    Item* child = wide.make();
    child->rank = int(state.range(0)) + 1; // in the middle of the sorted level
    bool in = false;
    for (auto _ : state) {
        in = !in;
        child->parent = in ? wide.inbox : nullptr;
        tree.noteChildrenOfObjectChanged(wide.inbox, {child});
    }
    if (counter.inserted != (qsizetype(state.iterations()) + 1) / 2 || counter.moves != 0)
        state.SkipWithError("not one insertion per arrival");
}
BENCHMARK(NamedChildComesAndGoes)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
