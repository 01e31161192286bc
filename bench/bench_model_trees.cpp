// The model's tree controllers at 1k, 10k and 100k actions: building the
// Inbox content tree, the Projects content tree of one project, the Projects
// and Tags sidebars, the Flagged content tree (also after a move, and the
// context's flagged actions it starts from) and the Flagged tab (every row
// loaded, as an expanded outline asks), and one edit (rename, complete, move
// to another project, tag) through the editing context until the content
// tree's observer heard it, the same edits (and a due date, a new action)
// with the Projects content of every project standing (nothing chosen in the
// sidebar, as the window opens), and a flagged action's rename and unflagging
// until the Flagged content tree's observer heard it. The database has
// bench_live_fetch's shape (folders of 1,000 actions, projects of 20, every
// other one sequential, groups of five, 50 tags, dates, flags, one inbox item
// per 100 actions), built in memory.
#include "BKDataTypes/BKTreeControllerChildNodesObserver.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFlaggedActions.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocModel/Trees/VLMTagsContentTreeController.h"

#include <QCoreApplication>

#include "BenchDatabaseShape.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>

namespace {

struct Database {
    std::unique_ptr<VLMEditingContext> context;
    VLMProjectInfo* middleProject = nullptr; // in the middle, a sequential project at every size
    VLMProjectInfo* otherProject = nullptr; // the parallel one after it
    VLMContext* middleTag = nullptr; // a tag of n/50 actions
    VLMTask* untaggedByMiddleTag = nullptr; // an unflagged action of the middle project carrying another tag
    VLMTask* flaggedInMiddle = nullptr; // a flagged remaining action of the middle project, the top of its chain
};

Database& database(int actions)
{
    static std::map<int, Database> made;
    if (auto it = made.find(actions); it != made.end())
        return it->second;
    ensureBenchApplication();
    Database& d = made[actions];
    d.context = std::make_unique<VLMEditingContext>();
    VLMEditingContext* c = d.context.get();
    c->setAutomaticallyProcessesPendingChanges(false);
    c->setSchedulesTimeBoundaries(false);
    BenchDatabaseShape shape;
    shape.inboxItems = true;
    // Every other project is sequential (those starting at a multiple of 40):
    // the middle one is taken at such a start, so every size edits the same kind.
    const int middle = actions / 2 / 40 * 40;
    shape.made = [&](int i, VLMTask* t, VLMProjectInfo* project) {
        if (t)
            return;
        if (i == middle)
            d.middleProject = project;
        if (i == middle + 20)
            d.otherProject = project;
    };
    populateBenchDatabase(c, actions, shape);
    c->processPendingChanges();
    for (VLMTask* t : d.middleProject->task()->children()) {
        if (t->children().empty() && !t->isFlagged()) {
            d.untaggedByMiddleTag = t;
            break;
        }
    }
    std::function<void(VLMTask*)> findFlagged = [&](VLMTask* parent) {
        for (VLMTask* t : parent->children()) {
            if (d.flaggedInMiddle)
                return;
            if (t->isFlagged() && t->isRemaining() && t->children().empty() && !parent->isEffectiveFlagged())
                d.flaggedInMiddle = t;
            findFlagged(t);
        }
    };
    findFlagged(d.middleProject->task());
    for (VLMContext* tag : c->topLevelTags()) {
        if (!d.untaggedByMiddleTag->tags().contains(tag)) {
            d.middleTag = tag;
            break;
        }
    }
    return d;
}

size_t loadAll(BKTreeNode* node)
{
    size_t count = 0;
    for (BKTreeNode* child : node->childNodes())
        count += 1 + loadAll(child);
    return count;
}

template <typename Make>
void buildTree(benchmark::State& state, Make make)
{
    Database& d = database(int(state.range(0)));
    size_t rows = 0;
    for (auto _ : state) {
        auto tree = make(d);
        rows = loadAll(tree->rootNode());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

void BuildInboxContentTree(benchmark::State& state)
{
    buildTree(state, [](Database& d) {
        auto tree = std::make_unique<VLMInboxContentTreeController>(d.context.get(), nullptr, nullptr);
        tree->setActionFilter(VLMActionFilterRemaining);
        return tree;
    });
}

void BuildProjectsContentTreeForOneProject(benchmark::State& state)
{
    buildTree(state, [](Database& d) {
        auto tree = std::make_unique<VLMProjectsContentTreeController>(d.context.get(), nullptr, nullptr);
        tree->setSourceObjects({d.middleProject});
        return tree;
    });
}

void BuildProjectsSidebar(benchmark::State& state)
{
    buildTree(state, [](Database& d) {
        return std::make_unique<VLMProjectsTabTreeController>(d.context.get(), nullptr, nullptr);
    });
}

void BuildTagsSidebar(benchmark::State& state)
{
    buildTree(state, [](Database& d) {
        return std::make_unique<VLMTagsTabTreeController>(d.context.get(), nullptr, nullptr);
    });
}

// The context's flagged actions stand, as after the first flagged fetch of
// the database (MakeFlaggedActions measures making them).
void BuildFlaggedContentTree(benchmark::State& state)
{
    VLMFlaggedActions::forEditingContext(database(int(state.range(0))).context.get());
    buildTree(state, [](Database& d) {
        auto tree = std::make_unique<VLMFlaggedItemsContentTreeController>(d.context.get(), nullptr, nullptr);
        tree->setActionFilter(VLMActionFilterRemaining);
        return tree;
    });
}

// The same after an action took another place among its siblings: the
// context's flagged actions are put in outline order again (the first tree
// after any move pays this; the set itself stands).
void BuildFlaggedContentTreeAfterMove(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    VLMFlaggedActions::forEditingContext(d.context.get());
    VLMTask* moved = d.flaggedInMiddle;
    const qint64 rank = moved->rank();
    bool flip = false;
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        moved->setRank(flip ? rank : rank + 1);
        d.context->processPendingChanges();
        flip = !flip;
        state.ResumeTiming();
        auto tree = std::make_unique<VLMFlaggedItemsContentTreeController>(d.context.get(), nullptr, nullptr);
        tree->setActionFilter(VLMActionFilterRemaining);
        rows = loadAll(tree->rootNode());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

// The context's flagged actions made afresh: the one pass over every action
// the first flagged fetch of a context pays.
void MakeFlaggedActions(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    size_t members = 0;
    for (auto _ : state) {
        auto made = std::make_unique<VLMFlaggedActions>(d.context.get());
        members = size_t(made->currentActions()->size());
        state.PauseTiming();
        made.reset();
        state.ResumeTiming();
    }
    state.counters["members"] = double(members);
}

// The Flagged tab counts the flagged actions of every tag once.
void BuildFlaggedTab(benchmark::State& state)
{
    buildTree(state, [](Database& d) {
        return std::make_unique<VLMFlaggedItemsTabTreeController>(d.context.get(), nullptr, nullptr);
    });
}

struct Heard : BKTreeControllerChildNodesObserver {
    int levels = 0;
    void treeControllerDidSetModelChildren(BKTreeController*, BKTreeNode*, const std::vector<platform::KeyValueObservable*>&,
                                           const std::vector<BKTreeNode*>&, const std::vector<BKTreeNode*>&) override
    {
        ++levels;
    }
};

// One edit, processed as the next turn would, with the Inbox and the
// Projects content trees (two projects shown) and the sidebar standing.
void edit(benchmark::State& state, const std::function<void(Database&, bool)>& change)
{
    Database& d = database(int(state.range(0)));
    VLMInboxContentTreeController inbox(d.context.get(), nullptr, nullptr);
    VLMProjectsContentTreeController content(d.context.get(), nullptr, nullptr);
    VLMProjectsTabTreeController sidebar(d.context.get(), nullptr, nullptr);
    content.setActionFilter(VLMActionFilterAll);
    content.setSourceObjects({d.middleProject, d.otherProject});
    loadAll(inbox.rootNode());
    loadAll(content.rootNode());
    loadAll(sidebar.rootNode());
    Heard heard;
    auto token = content.setChildNodesObserver(&heard);
    bool flip = false;
    for (auto _ : state) {
        change(d, flip);
        d.context->processPendingChanges();
        flip = !flip;
    }
    state.counters["levels_heard"] = benchmark::Counter(heard.levels, benchmark::Counter::kAvgIterations);
}

// Tagging an action and taking the tag off again, with the Tags content of
// that tag (n/50 actions), the Tags sidebar, the Flagged tab and content, the
// Inbox and the Projects sidebar standing; the Tags content's observer hears it.
void EditTag(benchmark::State& state)
{
    Database& d = database(int(state.range(0)));
    VLMTagsContentTreeController content(d.context.get(), nullptr, nullptr);
    VLMTagsTabTreeController tags(d.context.get(), nullptr, nullptr);
    VLMFlaggedItemsTabTreeController flaggedTab(d.context.get(), nullptr, nullptr);
    VLMFlaggedItemsContentTreeController flagged(d.context.get(), nullptr, nullptr);
    VLMInboxContentTreeController inbox(d.context.get(), nullptr, nullptr);
    VLMProjectsTabTreeController sidebar(d.context.get(), nullptr, nullptr);
    content.setActionFilter(VLMActionFilterAll);
    content.setSourceObjects({d.middleTag});
    for (BKTreeController* tree : std::initializer_list<BKTreeController*>{&content, &tags, &flaggedTab, &flagged, &inbox, &sidebar})
        loadAll(tree->rootNode());
    Heard heard;
    auto token = content.setChildNodesObserver(&heard);
    bool flip = false;
    for (auto _ : state) {
        if (flip)
            d.untaggedByMiddleTag->removeTags({d.middleTag});
        else
            d.untaggedByMiddleTag->addTags({d.middleTag});
        d.context->processPendingChanges();
        flip = !flip;
    }
    if (flip)
        d.untaggedByMiddleTag->removeTags({d.middleTag});
    d.context->processPendingChanges();
    state.counters["levels_heard"] = benchmark::Counter(heard.levels, benchmark::Counter::kAvgIterations);
}

// One edit of a flagged action, with the Flagged content tree (its rows all
// loaded), the Flagged tab and the Inbox standing; the Flagged content's
// observer hears it.
void editFlagged(benchmark::State& state, const std::function<void(VLMTask*, bool)>& change)
{
    Database& d = database(int(state.range(0)));
    VLMFlaggedItemsContentTreeController flagged(d.context.get(), nullptr, nullptr);
    VLMFlaggedItemsTabTreeController flaggedTab(d.context.get(), nullptr, nullptr);
    VLMInboxContentTreeController inbox(d.context.get(), nullptr, nullptr);
    flagged.setActionFilter(VLMActionFilterRemaining);
    for (BKTreeController* tree : std::initializer_list<BKTreeController*>{&flagged, &flaggedTab, &inbox})
        loadAll(tree->rootNode());
    Heard heard;
    auto token = flagged.setChildNodesObserver(&heard);
    bool flip = false;
    for (auto _ : state) {
        change(d.flaggedInMiddle, flip);
        d.context->processPendingChanges();
        flip = !flip;
    }
    if (flip)
        change(d.flaggedInMiddle, flip);
    d.context->processPendingChanges();
    state.counters["levels_heard"] = benchmark::Counter(heard.levels, benchmark::Counter::kAvgIterations);
}

void EditFlaggedRename(benchmark::State& state)
{
    editFlagged(state, [](VLMTask* task, bool flip) {
        task->setName(flip ? QStringLiteral("Renamed") : QStringLiteral("Again"));
    });
}

void EditFlaggedUnflag(benchmark::State& state)
{
    editFlagged(state, [](VLMTask* task, bool flip) { task->setFlagged(flip); });
}

void EditRename(benchmark::State& state)
{
    edit(state, [](Database& d, bool flip) {
        d.middleProject->task()->children().front()->setName(flip ? QStringLiteral("Renamed") : QStringLiteral("Again"));
    });
}

void EditComplete(benchmark::State& state)
{
    edit(state, [](Database& d, bool flip) {
        VLMTask* task = d.middleProject->task()->children()[1];
        if (flip)
            task->setDateCompleted(QDateTime());
        else
            task->complete();
    });
}

void EditMoveToAnotherProject(benchmark::State& state)
{
    edit(state, [](Database& d, bool flip) {
        VLMProjectInfo* from = flip ? d.otherProject : d.middleProject;
        VLMProjectInfo* to = flip ? d.middleProject : d.otherProject;
        VLMTask* task = from->task()->children().front();
        task->setParent(to->task());
    });
}

// One edit, processed as the next turn would, with the Projects content of
// every project (the sidebar's selection empty, every row loaded) and the
// Projects sidebar standing, as the window shows Projects with nothing chosen.
void editEveryProject(benchmark::State& state, const std::function<void(Database&, bool)>& change)
{
    Database& d = database(int(state.range(0)));
    VLMProjectsTabTreeController sidebar(d.context.get(), nullptr, nullptr);
    VLMProjectsContentTreeController content(d.context.get(), nullptr, nullptr);
    content.setActionFilter(VLMActionFilterRemaining);
    const auto association = content.makeContentAssociationWithSidebarTreeController(&sidebar);
    loadAll(content.rootNode());
    loadAll(sidebar.rootNode());
    Heard heard;
    auto token = content.setChildNodesObserver(&heard);
    bool flip = false;
    for (auto _ : state) {
        change(d, flip);
        d.context->processPendingChanges();
        flip = !flip;
    }
    if (flip)
        change(d, flip);
    d.context->processPendingChanges();
    state.counters["levels_heard"] = benchmark::Counter(heard.levels, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = double(content.rootNode()->countOfChildNodes());
}

void EveryProjectDueDate(benchmark::State& state)
{
    editEveryProject(state, [](Database& d, bool flip) {
        VLMTask* task = d.middleProject->task()->children()[2];
        task->setDateDue(flip ? QDateTime() : d.context->now().addDays(1));
    });
}

void EveryProjectRename(benchmark::State& state)
{
    editEveryProject(state, [](Database& d, bool flip) {
        d.middleProject->task()->children().front()->setName(flip ? QStringLiteral("Renamed") : QStringLiteral("Again"));
    });
}

void EveryProjectComplete(benchmark::State& state)
{
    editEveryProject(state, [](Database& d, bool flip) {
        VLMTask* task = d.middleProject->task()->children()[1];
        if (flip)
            task->setDateCompleted(QDateTime());
        else
            task->complete();
    });
}

void EveryProjectMoveToAnotherProject(benchmark::State& state)
{
    editEveryProject(state, [](Database& d, bool flip) {
        VLMProjectInfo* from = flip ? d.otherProject : d.middleProject;
        VLMProjectInfo* to = flip ? d.middleProject : d.otherProject;
        from->task()->children().front()->setParent(to->task());
    });
}

// A new action at the end of the project, deleted again on the next turn.
void EveryProjectAddAction(benchmark::State& state)
{
    VLMTask* added = nullptr;
    editEveryProject(state, [&](Database& d, bool flip) {
        if (flip) {
            d.context->deleteObject(added);
            added = nullptr;
        } else {
            added = VLMTask::createActionInParent(d.middleProject->task(), d.context.get());
            added->setName(QStringLiteral("New action"));
        }
    });
}

} // namespace

BENCHMARK(BuildInboxContentTree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildProjectsContentTreeForOneProject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildProjectsSidebar)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildTagsSidebar)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildFlaggedContentTree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildFlaggedContentTreeAfterMove)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(MakeFlaggedActions)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildFlaggedTab)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(EditTag)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditFlaggedRename)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditFlaggedUnflag)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditRename)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditComplete)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditMoveToAnotherProject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EveryProjectDueDate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EveryProjectRename)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EveryProjectComplete)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EveryProjectMoveToAnotherProject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EveryProjectAddAction)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
