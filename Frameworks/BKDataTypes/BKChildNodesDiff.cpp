#include "BKDataTypes/BKChildNodesDiff.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Counts occupied slots before a slot, with slots taken and freed as nodes move.
class OccupancyTree {
public:
    explicit OccupancyTree(qsizetype size) : counts_(size + 1, 0) {}
    void add(qsizetype slot, int delta)
    {
        for (qsizetype i = slot + 1; i < qsizetype(counts_.size()); i += i & -i)
            counts_[i] += delta;
    }
    // Occupied slots strictly before `slot`.
    qsizetype before(qsizetype slot) const
    {
        qsizetype sum = 0;
        for (qsizetype i = slot; i > 0; i -= i & -i)
            sum += counts_[i];
        return sum;
    }

private:
    std::vector<qsizetype> counts_;
};

// Marks the members of one longest strictly increasing run of `sequence`.
std::vector<bool> longestIncreasingRun(const std::vector<qsizetype>& sequence)
{
    const qsizetype n = qsizetype(sequence.size());
    std::vector<qsizetype> tails;       // index into sequence of the smallest tail of each run length
    std::vector<qsizetype> previous(n, -1);
    for (qsizetype i = 0; i < n; ++i) {
        auto it = std::lower_bound(tails.begin(), tails.end(), sequence[i],
                                   [&](qsizetype index, qsizetype value) { return sequence[index] < value; });
        if (it != tails.begin())
            previous[i] = *(it - 1);
        if (it == tails.end())
            tails.push_back(i);
        else
            *it = i;
    }
    std::vector<bool> member(n, false);
    for (qsizetype i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i])
        member[i] = true;
    return member;
}

} // namespace

BKChildNodesDiff BKChildNodesDiff::between(const std::vector<BKTreeNode*>& oldNodes,
                                           const std::vector<BKTreeNode*>& newNodes)
{
    std::unordered_map<const BKTreeNode*, qsizetype> oldIndex;
    oldIndex.reserve(oldNodes.size());
    for (qsizetype i = 0; i < qsizetype(oldNodes.size()); ++i)
        oldIndex.emplace(oldNodes[i], i);
    return between(oldNodes, newNodes, [&](const BKTreeNode* node) {
        auto found = oldIndex.find(node);
        return found == oldIndex.end() ? qsizetype(-1) : found->second;
    });
}

BKChildNodesDiff BKChildNodesDiff::between(const std::vector<BKTreeNode*>& oldNodes,
                                           const std::vector<BKTreeNode*>& newNodes,
                                           const std::function<qsizetype(const BKTreeNode*)>& oldIndexOf)
{
    BKChildNodesDiff diff;
    // Which old nodes stay, and where each kept node ends up among the kept ones.
    std::vector<qsizetype> targetRank(oldNodes.size(), -1);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < qsizetype(newNodes.size()); ++i) {
        const qsizetype old = oldIndexOf(newNodes[i]);
        if (old < 0 || old >= qsizetype(oldNodes.size()) || oldNodes[old] != newNodes[i]) {
            diff.insertedIndexes.push_back(i);
            diff.insertedNodes.push_back(newNodes[i]);
        } else {
            targetRank[old] = kept++;
            diff.updatedOrder.push_back(newNodes[i]);
        }
    }
    std::vector<qsizetype> sequence; // target rank of each kept node, in old order
    sequence.reserve(kept);
    for (qsizetype i = 0; i < qsizetype(oldNodes.size()); ++i) {
        if (targetRank[i] < 0) {
            diff.removedIndexes.push_back(i);
            diff.removedNodes.push_back(oldNodes[i]);
        } else {
            diff.originalOrder.push_back(oldNodes[i]);
            sequence.push_back(targetRank[i]);
        }
    }
    if (diff.originalOrder == diff.updatedOrder)
        return diff;

    // The kept nodes on a longest run already in order stay; each other one
    // moves once, in target order, to just after its target predecessor. So a
    // moved node lands after the last staying node before it in target order
    // (its anchor), or at the front, and every position is a slot of a fixed
    // layout: the front's moved nodes, then per kept node its own slot followed
    // by the slots of the nodes anchored after it.
    const std::vector<bool> stays = longestIncreasingRun(sequence);
    std::vector<qsizetype> oldKeptIndexOfRank(kept);
    for (qsizetype i = 0; i < kept; ++i)
        oldKeptIndexOfRank[sequence[i]] = i;
    std::vector<qsizetype> anchoredCount(kept, 0);
    qsizetype frontCount = 0;
    {
        qsizetype anchor = -1;
        for (qsizetype t = 0; t < kept; ++t) {
            const qsizetype o = oldKeptIndexOfRank[t];
            if (stays[o])
                anchor = o;
            else if (anchor < 0)
                ++frontCount;
            else
                ++anchoredCount[anchor];
        }
    }
    std::vector<qsizetype> ownSlot(kept);
    qsizetype slots = frontCount;
    for (qsizetype i = 0; i < kept; ++i) {
        ownSlot[i] = slots;
        slots += 1 + anchoredCount[i];
    }
    OccupancyTree occupied(slots);
    for (qsizetype i = 0; i < kept; ++i)
        occupied.add(ownSlot[i], 1);

    qsizetype anchor = -1;
    qsizetype nextFront = 0;
    qsizetype nextAfterAnchor = 0;
    for (qsizetype t = 0; t < kept; ++t) {
        const qsizetype o = oldKeptIndexOfRank[t];
        if (stays[o]) {
            anchor = o;
            nextAfterAnchor = ownSlot[o] + 1;
            continue;
        }
        const qsizetype destination = anchor < 0 ? nextFront++ : nextAfterAnchor++;
        const qsizetype from = occupied.before(ownSlot[o]);
        occupied.add(ownSlot[o], -1);
        const qsizetype to = occupied.before(destination);
        occupied.add(destination, 1);
        if (from != to)
            diff.moves.push_back({from, to});
    }
    return diff;
}
