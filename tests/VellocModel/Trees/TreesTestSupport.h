#pragma once
// What the tree controller tests share: the fetching tests' database with a
// few more projects and an inbox group, a tree rendered as indented names
// (group rows in brackets),
// an expansion state with every row expanded, an observer that writes
// each reported level change down as text, every row as (depth, object) to
// compare two trees node for node, and an outline stand-in that applies the
// reports to its own copy of the levels.
//
// Added to the fetching database:
//   Work: Someday (on hold project, one action Dream), after Launch
//   Finished (completed project, one action Wrap) at the top, after Home
//   Old (dropped folder) with project Archive
//   Inbox: Plan trip with Book hotel below it

#include "../FetchingTestSupport.h"

#include "BKDataTypes/BKTreeController.h"
#include "BKDataTypes/BKTreeControllerChildNodesObserver.h"
#include "BKDataTypes/BKTreeNodeExpansionState.h"
#include "VellocModel/RowSupport/VLMMarkers.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace treetest {

struct Objects : fetchtest::Objects {
    VLMProjectInfo* someday = nullptr;
    VLMProjectInfo* finished = nullptr;
    VLMFolder* old = nullptr;
    VLMProjectInfo* archive = nullptr;
    VLMTask *dream = nullptr, *wrap = nullptr, *trip = nullptr, *hotel = nullptr;
};

struct Database : modeltest::Fixture, Objects {
    Database()
    {
        undo.beginUndoGrouping();
        static_cast<fetchtest::Objects&>(*this) = fetchtest::buildDatabase(context, clock.now);
        someday = project(QStringLiteral("Someday"), work);
        someday->setStatus(VLMStatusInactive);
        dream = action(QStringLiteral("Dream"), someday->task());
        finished = project(QStringLiteral("Finished"));
        wrap = action(QStringLiteral("Wrap"), finished->task());
        finished->task()->complete();
        old = folder(QStringLiteral("Old"));
        archive = project(QStringLiteral("Archive"), old);
        old->setDateHidden(clock.now);
        trip = inbox(QStringLiteral("Plan trip"));
        hotel = action(QStringLiteral("Book hotel"), trip);
        undo.endUndoGrouping();
        settle();
        undo.removeAllActions();
    }
};

// Every row of the tree (each level made), in tree order, as its depth and
// the object it shows: two trees over the same model compare node for node.
inline std::vector<std::pair<int, platform::KeyValueObservable*>> rowObjects(BKTreeController& tree)
{
    std::vector<std::pair<int, platform::KeyValueObservable*>> out;
    std::function<void(BKTreeNode*)> walk = [&](BKTreeNode* node) {
        for (BKTreeNode* child : node->childNodes()) {
            out.emplace_back(child->depth(), child->representedObject());
            walk(child);
        }
    };
    walk(tree.rootNode());
    return out;
}

// An outline's stand-in: keeps its own copy of every level the tree has made
// and applies each reported step to it (removals from the highest index down,
// the moves in order, insertions from the lowest up), checking at the end of
// each report that the copy is the level's new list and that every row knows
// its index. `applied` counts the reports.
struct ReportReplay : BKTreeControllerChildNodesObserver {
    std::map<BKTreeNode*, std::vector<BKTreeNode*>> copy;
    std::vector<std::shared_ptr<BKTreeNode>> held; // a removed node stays to compare with
    int applied = 0;

    // Copies every level that exists now (make them first: the tree reports only loaded levels).
    void takeCopy(BKTreeController& tree)
    {
        copy.clear();
        held.clear();
        tree.rootNode()->apply([this](BKTreeNode* node) {
            held.push_back(node->shared_from_this());
            if (node->childNodesAreLoaded())
                copy[node] = node->childNodes();
            return BKTreeNodeApplyResult::Continue;
        });
    }
    void treeControllerWillSetModelChildren(BKTreeController*, BKTreeNode* node, const std::vector<platform::KeyValueObservable*>&,
                                            const std::vector<BKTreeNode*>& existing) override
    {
        if (copy.contains(node)) {
            EXPECT_EQ(copy[node], existing);
        }
    }
    void treeControllerChildNodesOfNode(BKTreeController*, BKTreeNode* node, platform::KeyValueChangeKind change,
                                        const std::vector<qsizetype>& indexes, bool prior) override
    {
        if (prior || !copy.contains(node))
            return;
        std::vector<BKTreeNode*>& rows = copy[node];
        if (change == platform::KeyValueChangeKind::Removal) {
            for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
                ASSERT_LT(*it, qsizetype(rows.size()));
                rows.erase(rows.begin() + *it);
            }
        } else if (change == platform::KeyValueChangeKind::Insertion) {
            for (qsizetype index : indexes) {
                ASSERT_LE(index, qsizetype(rows.size()));
                rows.insert(rows.begin() + index, node->childNodes().at(size_t(index)));
                held.push_back(rows[size_t(index)]->shared_from_this());
            }
        }
    }
    void treeControllerNodeDidReorderChildNodes(BKTreeController*, BKTreeNode* node, const std::vector<BKTreeNode*>& original,
                                                const std::vector<BKTreeNode*>&, const std::vector<BKChildNodeMove>& moves) override
    {
        if (!copy.contains(node))
            return;
        std::vector<BKTreeNode*>& rows = copy[node];
        EXPECT_EQ(rows, original);
        for (const BKChildNodeMove& move : moves) {
            ASSERT_LT(move.fromIndex, qsizetype(rows.size()));
            BKTreeNode* moved = rows[size_t(move.fromIndex)];
            rows.erase(rows.begin() + move.fromIndex);
            ASSERT_LE(move.toIndex, qsizetype(rows.size()));
            rows.insert(rows.begin() + move.toIndex, moved);
        }
    }
    void treeControllerDidSetModelChildren(BKTreeController*, BKTreeNode* node, const std::vector<platform::KeyValueObservable*>& objects,
                                           const std::vector<BKTreeNode*>& updated, const std::vector<BKTreeNode*>&) override
    {
        ++applied;
        EXPECT_EQ(updated, node->childNodes());
        std::vector<platform::KeyValueObservable*> shown;
        for (qsizetype i = 0; i < qsizetype(updated.size()); ++i) {
            shown.push_back(updated[size_t(i)]->representedObject());
            EXPECT_EQ(updated[size_t(i)]->indexInParent(), i);
        }
        EXPECT_EQ(shown, objects);
        if (copy.contains(node)) {
            EXPECT_EQ(copy[node], updated);
        }
    }
    // Every copied level that is still in the tree equals its list now.
    void expectCopiesMatch() const
    {
        for (const auto& [node, rows] : copy) {
            if (node->inTree()) {
                EXPECT_EQ(rows, node->childNodes());
            }
        }
    }
};

// A row's name: a model object's, "(Inbox)" and "(No Tags)" for the markers,
// a group row's hierarchical name in brackets ("[Work : Launch]").
inline QString rowName(const BKTreeNode* node)
{
    platform::KeyValueObservable* object = node->representedObject();
    if (dynamic_cast<VLMInboxMarker*>(object))
        return QStringLiteral("(Inbox)");
    if (dynamic_cast<VLMNoTagsMarker*>(object))
        return QStringLiteral("(No Tags)");
    if (auto* group = dynamic_cast<VLMCollationMarker*>(object))
        return QLatin1Char('[') + group->hierarchicalName() + QLatin1Char(']');
    if (auto* tdo = dynamic_cast<TDOObject*>(object))
        return fetchtest::nameOf(tdo);
    return QStringLiteral("?");
}

// The tree as it stands, one row a line, two spaces a level, loading every
// level; rows named by `name` (trees with rows of their own pass theirs).
inline QString render(BKTreeController& tree, QString (*name)(const BKTreeNode*) = rowName)
{
    QStringList lines;
    std::function<void(BKTreeNode*, int)> walk = [&](BKTreeNode* node, int depth) {
        for (BKTreeNode* child : node->childNodes()) {
            lines << QString(depth * 2, QLatin1Char(' ')) + name(child);
            walk(child, depth + 1);
        }
    };
    walk(tree.rootNode(), 0);
    return lines.join(QLatin1Char('\n'));
}

inline QString rows(std::initializer_list<const char*> list)
{
    QStringList lines;
    for (const char* line : list)
        lines << QString::fromUtf8(line);
    return lines.join(QLatin1Char('\n'));
}

struct AllExpanded : BKTreeNodeExpansionState {
    bool canNodeHaveExpansion(const BKTreeNode*, BKTreeNodeExpansion) const override { return true; }
    bool isNodeExpanded(const BKTreeNode*) const override { return true; }
    BKTreeNodeExpansionResult setNodeExpanded(BKTreeNode*, bool) override { return BKTreeNodeExpansionUnchanged; }
    bool isNodeNoteExpanded(const BKTreeNode*) const override { return false; }
    bool canNodeNoteExpandAndCollapse(const BKTreeNode*) const override { return false; }
    BKTreeNodeExpansionResult setNodeNoteExpanded(BKTreeNode*, bool) override { return BKTreeNodeExpansionUnchanged; }
};

// Writes each level change as "Parent: -[names] +[names] ~moves" (the root is "(root)").
struct Recorder : BKTreeControllerChildNodesObserver {
    QStringList log;
    QStringList removed, inserted;
    int moves = 0;
    static QString parentName(BKTreeNode* node) { return node->isRootNode() ? QStringLiteral("(root)") : rowName(node); }
    void treeControllerWillSetModelChildren(BKTreeController*, BKTreeNode*, const std::vector<platform::KeyValueObservable*>&,
                                            const std::vector<BKTreeNode*>&) override
    {
        removed.clear(), inserted.clear(), moves = 0;
    }
    void treeControllerChildNodesOfNode(BKTreeController*, BKTreeNode* node, platform::KeyValueChangeKind change,
                                        const std::vector<qsizetype>& indexes, bool prior) override
    {
        // Removed rows are named before they go, inserted ones once they are in.
        if (change == platform::KeyValueChangeKind::Removal && prior)
            for (qsizetype i : indexes)
                removed << QStringLiteral("%1@%2").arg(rowName(node->childNodes()[size_t(i)])).arg(i);
        if (change == platform::KeyValueChangeKind::Insertion && !prior)
            for (qsizetype i : indexes)
                inserted << QStringLiteral("%1@%2").arg(rowName(node->childNodes()[size_t(i)])).arg(i);
    }
    void treeControllerNodeDidReorderChildNodes(BKTreeController*, BKTreeNode*, const std::vector<BKTreeNode*>&,
                                                const std::vector<BKTreeNode*>&, const std::vector<BKChildNodeMove>& m) override
    {
        moves += int(m.size());
    }
    void treeControllerDidSetModelChildren(BKTreeController*, BKTreeNode* node, const std::vector<platform::KeyValueObservable*>&,
                                           const std::vector<BKTreeNode*>&, const std::vector<BKTreeNode*>&) override
    {
        QString entry = parentName(node) + QStringLiteral(":");
        if (!removed.isEmpty())
            entry += QStringLiteral(" -[%1]").arg(removed.join(QStringLiteral(", ")));
        if (!inserted.isEmpty())
            entry += QStringLiteral(" +[%1]").arg(inserted.join(QStringLiteral(", ")));
        if (moves)
            entry += QStringLiteral(" ~%1").arg(moves);
        log << entry;
    }
    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }
};

} // namespace treetest
