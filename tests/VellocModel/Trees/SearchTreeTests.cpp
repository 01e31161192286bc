// The Search tab's tree: its rows in each scope (names and notes searched,
// the project hierarchy and the inbox above it), the scopes' names and
// filters, the sidebar's sources, and the rows kept right edit by edit: after
// every edit of a random sequence (fixed seed) the tree shows exactly what
// an independent reading of the database says it should.
#include "TreesTestSupport.h"

#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/VLMTr.h"
#include "VellocModel/Trees/VLMSearchContentTreeController.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace treetest;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

//   Inbox: Call the plumber (note: about the leak), Trip (group: Pack bags)
//   Work (folder)
//     Launch: Write press release (note: mention the café), Prepare demo
//       (group: Book room ✓ completed, Test demo laptop ⚑)
//     Hiring: Call Jürgen (dropped), Post the offer
//   Home (project at the top): Fix café table, Buy paint
struct SearchDatabase : modeltest::Fixture {
    VLMFolder* work = nullptr;
    VLMProjectInfo *launch = nullptr, *hiring = nullptr, *home = nullptr;
    VLMTask *release = nullptr, *demo = nullptr, *room = nullptr, *laptop = nullptr, *jurgen = nullptr, *offer = nullptr,
            *table = nullptr, *paint = nullptr, *plumber = nullptr, *trip = nullptr, *bags = nullptr;

    SearchDatabase()
    {
        step([&] {
            plumber = inbox(u("Call the plumber"));
            plumber->setNote(u("About the leak under the sink."));
            trip = inbox(u("Trip"));
            bags = action(u("Pack bags"), trip);
            work = folder(u("Work"));
            launch = project(u("Launch"), work);
            release = action(u("Write press release"), launch->task());
            release->setNote(u("Mention the café opening."));
            demo = action(u("Prepare demo"), launch->task());
            room = action(u("Book room"), demo);
            laptop = action(u("Test demo laptop"), demo);
            laptop->setFlagged(true);
            hiring = project(u("Hiring"), work);
            jurgen = action(u("Call Jürgen"), hiring->task());
            offer = action(u("Post the offer"), hiring->task());
            home = project(u("Home"));
            table = action(u("Fix café table"), home->task());
            paint = action(u("Buy paint"), home->task());
        });
        step([&] {
            room->complete();
            jurgen->drop();
        });
        undo.removeAllActions();
    }
};

struct SearchTree {
    AllExpanded expanded;
    VLMSearchContentTreeController tree;
    platform::ObservationToken expansion;
    explicit SearchTree(SearchDatabase& d) : tree(&d.context, nullptr, nullptr) { expansion = tree.setExpansionState(&expanded); }
};

} // namespace

TEST(SearchTree, RowsInEachScope)
{
    SearchDatabase d;
    SearchTree s(d);
    s.tree.setSearchString(u("cafe"));
    // Remaining (the default filter): a note counts; the project rows hold the results.
    EXPECT_EQ(s.tree.searchScope(), VLMSearchScope::Remaining);
    EXPECT_EQ(render(s.tree), rows({"Launch", "  Write press release", "Home", "  Fix café table"}));

    s.tree.setSearchString(u("call"));
    EXPECT_EQ(render(s.tree), rows({"Call the plumber"}));
    s.tree.setSearchScope(VLMSearchScope::Everything);
    EXPECT_EQ(s.tree.actionFilter(), VLMActionFilterAll);
    EXPECT_EQ(render(s.tree), rows({"Call the plumber", "Hiring", "  Call Jürgen"}));

    s.tree.setSearchString(u("book"));
    EXPECT_EQ(render(s.tree), rows({"Launch", "  Prepare demo", "    Book room"}));
    // A result's children are rows only when they are results themselves (or hold one).
    s.tree.setSearchString(u("demo"));
    EXPECT_EQ(render(s.tree), rows({"Launch", "  Prepare demo", "    Test demo laptop"}));
    // Words anywhere, name or note, all of them.
    s.tree.setSearchString(u("leak plumber"));
    EXPECT_EQ(render(s.tree), rows({"Call the plumber"}));
    s.tree.setSearchString(u("\"demo laptop\" test"));
    EXPECT_EQ(render(s.tree), rows({"Launch", "  Prepare demo", "    Test demo laptop"}));
    s.tree.setSearchString(u("bags"));
    EXPECT_EQ(render(s.tree), rows({"Trip", "  Pack bags"}));

    // Local: what the current perspective shows (here: flagged remaining actions).
    s.tree.setLocalScopePredicate(VLMTaskFlaggedRemainingActionPredicate());
    s.tree.setSearchString(u("demo"));
    s.tree.setSearchScope(VLMSearchScope::Local);
    EXPECT_EQ(s.tree.searchScope(), VLMSearchScope::Local);
    EXPECT_EQ(render(s.tree), rows({"Launch", "  Prepare demo", "    Test demo laptop"}));
    s.tree.setSearchString(u("book"));
    EXPECT_EQ(render(s.tree), QString());
    s.tree.setLocalScopePredicate(nullptr); // every action, completed ones too
    EXPECT_EQ(render(s.tree), rows({"Launch", "  Prepare demo", "    Book room"}));
    s.tree.setSearchScope(VLMSearchScope::Remaining);
    EXPECT_EQ(render(s.tree), QString());

    // No words: everything the scope holds.
    s.tree.setSearchString(QString());
    EXPECT_EQ(render(s.tree), rows({"Call the plumber", "Trip", "  Pack bags", "Launch", "  Write press release",
                                    "  Prepare demo", "    Test demo laptop", "Hiring", "  Post the offer", "Home",
                                    "  Fix café table", "  Buy paint"}));
}

TEST(SearchTree, ScopesReadAndWriteAsTheSearchFieldNamesThem)
{
    const std::tuple<const char*, VLMSearchScope, QString> table[] = {
        {"local", VLMSearchScope::Local, QString()},
        {"remaining", VLMSearchScope::Remaining, VLMActionFilterRemaining},
        {"everything", VLMSearchScope::Everything, VLMActionFilterAll},
    };
    for (const auto& [name, scope, filter] : table) {
        EXPECT_EQ(VLMSearchScopeFromString(u(name)), scope);
        EXPECT_EQ(VLMSearchScopeString(scope), u(name));
        EXPECT_EQ(VLMActionFilterForSearchScope(scope), filter);
        if (!filter.isEmpty()) {
            EXPECT_EQ(VLMSearchScopeForActionFilter(filter), scope);
        }
    }
    EXPECT_EQ(VLMSearchScopeFromString(u("Everything")), VLMSearchScope::Local);
    EXPECT_EQ(VLMSearchScopeForActionFilter(u("remaining")), VLMSearchScope::Remaining);
    EXPECT_EQ(VLMSearchScopeForActionFilter(VLMActionFilterAvailable), VLMSearchScope::Local);

    // The filter set on the tab's perspective moves the scope; the scope is observable.
    SearchDatabase d;
    SearchTree s(d);
    QList<int> heard;
    auto token = s.tree.addObserver(VLMSearchContentTreeControllerSearchScopeKey, platform::KeyValueObservingOptionNew,
                                    [&](const platform::KeyValueChange& c) { heard << c.newValue.toInt(); });
    s.tree.setActionFilter(VLMActionFilterAll);
    EXPECT_EQ(s.tree.searchScope(), VLMSearchScope::Everything);
    s.tree.setSearchScope(VLMSearchScope::Remaining);
    s.tree.setSearchScope(VLMSearchScope::Remaining);
    EXPECT_EQ(heard, (QList<int>{int(VLMSearchScope::Everything), int(VLMSearchScope::Remaining)}));
    EXPECT_EQ(s.tree.exportTitle(), VLMTr::tr("Search"));
}

TEST(SearchTree, SourcesLimitTheResultsToTheirProjects)
{
    SearchDatabase d;
    SearchTree s(d);
    s.tree.setSearchScope(VLMSearchScope::Everything);
    s.tree.setSearchString(u("call"));
    s.tree.setSourceObjects({d.work});
    EXPECT_EQ(render(s.tree), rows({"Hiring", "  Call Jürgen"}));
    s.tree.setSourceObjects({d.home->task()});
    EXPECT_EQ(render(s.tree), QString());
    s.tree.setSourceObjects({});
    EXPECT_EQ(render(s.tree), rows({"Call the plumber", "Hiring", "  Call Jürgen"}));
}

TEST(SearchTree, FollowsRenamesMovesCompletionAndDeletion)
{
    SearchDatabase d;
    SearchTree s(d);
    s.tree.setSearchString(u("laptop"));
    EXPECT_EQ(render(s.tree), rows({"Launch", "  Prepare demo", "    Test demo laptop"}));

    d.step([&] { d.paint->setName(u("Buy a laptop bag")); });
    EXPECT_EQ(render(s.tree), rows({"Launch", "  Prepare demo", "    Test demo laptop", "Home", "  Buy a laptop bag"}));
    // A result moves with its row: its old rows go when nothing else holds them.
    d.step([&] { d.laptop->setParent(d.hiring->task()); });
    EXPECT_EQ(render(s.tree), rows({"Hiring", "  Test demo laptop", "Home", "  Buy a laptop bag"}));
    d.step([&] { d.laptop->setParent(d.trip); });
    EXPECT_EQ(render(s.tree), rows({"Trip", "  Test demo laptop", "Home", "  Buy a laptop bag"}));
    // An inbox item given a project stays in the inbox's place.
    d.step([&] { d.trip->setParent(d.home->task()); });
    EXPECT_EQ(render(s.tree), rows({"Trip", "  Test demo laptop", "Home", "  Buy a laptop bag"}));
    // Completed: no longer remaining.
    d.step([&] { d.laptop->complete(); });
    EXPECT_EQ(render(s.tree), rows({"Home", "  Buy a laptop bag"}));
    d.step([&] { d.context.deleteObject(d.home->task()); });
    EXPECT_EQ(render(s.tree), QString());
    d.undo.undo();
    d.settle();
    EXPECT_EQ(render(s.tree), rows({"Home", "  Buy a laptop bag"}));
    d.undo.undo(); // the completion
    d.settle();
    EXPECT_EQ(render(s.tree), rows({"Trip", "  Test demo laptop", "Home", "  Buy a laptop bag"}));
}

namespace {

// What the tree should show, read from the database afresh: the top of each
// inbox chain and each project in outline order, and below every row its
// children, each shown when it or a row below it is a result.
QString expectedRows(VLMEditingContext& context, const std::function<bool(const VLMTask*)>& result)
{
    std::function<bool(const VLMTask*)> shown = [&](const VLMTask* t) {
        if (result(t))
            return true;
        const bool inboxChain = t->isInInbox() || t->isEffectiveInInbox();
        for (VLMTask* c : t->children())
            if ((!c->isInInbox() || inboxChain) && shown(c))
                return true;
        return false;
    };
    QStringList lines;
    std::function<void(const VLMTask*, int)> write = [&](const VLMTask* t, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + t->name();
        const bool inboxChain = t->isInInbox() || t->isEffectiveInInbox();
        for (VLMTask* c : t->children())
            if ((!c->isInInbox() || inboxChain) && shown(c))
                write(c, depth + 1);
    };
    std::vector<VLMTask*> inbox;
    for (TDOObject* o : context.registeredObjects(VLMTaskEntityName)) {
        auto* t = static_cast<VLMTask*>(o);
        const VLMTask* p = t->parent();
        if (t->isInInbox() && !t->isProjectRoot() && (!p || !(p->isInInbox() || p->isEffectiveInInbox())))
            inbox.push_back(t);
    }
    VLMSortByRank(inbox);
    for (VLMTask* t : inbox)
        if (shown(t))
            write(t, 0);
    std::function<void(VLMFolder*)> library = [&](VLMFolder* folder) {
        for (TDOObject* section : VLMFolderChildSections(&context, folder)) {
            if (auto* p = dynamic_cast<VLMProjectInfo*>(section)) {
                if (shown(p->task()))
                    write(p->task(), 0);
            } else {
                library(static_cast<VLMFolder*>(section));
            }
        }
    };
    library(nullptr);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(SearchTree, FollowsEveryEditAsAFreshReadingWould)
{
    SearchDatabase d;
    SearchTree s(d);
    s.tree.setSearchString(u("demo"));
    const TDOPredicatePtr words = VLMSearchPredicate(u("demo"), VLMSearchOptionIncludeNotes);
    auto result = [&](const VLMTask* t) {
        return words->evaluateWithObject(t) && effectiveRemainingTaskFilterPredicate()->evaluateWithObject(t);
    };
    ASSERT_EQ(render(s.tree), expectedRows(d.context, result));

    std::mt19937 random(20260615);
    auto anyAction = [&]() -> VLMTask* {
        std::vector<TDOObject*> all = d.context.registeredObjects(VLMTaskEntityName);
        std::sort(all.begin(), all.end(), [](TDOObject* a, TDOObject* b) { return a->persistentIdentifier() < b->persistentIdentifier(); });
        std::vector<VLMTask*> actions;
        for (TDOObject* o : all)
            if (!static_cast<VLMTask*>(o)->isProjectRoot())
                actions.push_back(static_cast<VLMTask*>(o));
        return actions.empty() ? nullptr : actions[random() % actions.size()];
    };
    const std::vector<VLMTask*> containers{d.launch->task(), d.hiring->task(), d.home->task(), d.demo, d.trip};
    for (int round = 0; round < 200; ++round) {
        VLMTask* t = anyAction();
        const int what = int(random() % 9);
        QString did;
        d.undo.beginUndoGrouping();
        switch (what) {
        case 0: t->setName(u("Demo %1").arg(round)); did = u("rename to a result"); break;
        case 1: t->setName(u("Plain %1").arg(round)); did = u("rename away"); break;
        case 2: t->setNote(random() % 2 ? u("for the demo") : QString()); did = u("note"); break;
        case 3:
            if (t->isCompleted())
                t->setDateCompleted(QDateTime());
            else
                t->complete();
            did = u("complete");
            break;
        case 4: {
            VLMTask* to = containers[random() % containers.size()];
            if (t != to && !to->hasBeenDeletedOrInvalidated() && t->validateParent(to, nullptr))
                t->setParent(to);
            did = u("move");
            break;
        }
        case 5: VLMTask::createActionInParent(containers[random() % 3], &d.context)->setName(u("New demo %1").arg(round)); did = u("new"); break;
        case 6: d.context.deleteObject(t); did = u("delete"); break;
        case 7: d.inbox(u("Inbox demo %1").arg(round)); did = u("inbox item"); break;
        default: did = u("none"); break;
        }
        d.undo.endUndoGrouping();
        d.settle();
        if (round % 5 == 4 && d.undo.canUndo()) {
            d.undo.undo(); // now and then one step back
            d.settle();
            did += u(", undone");
        }
        ASSERT_EQ(render(s.tree).toStdString(), expectedRows(d.context, result).toStdString())
            << "round " << round << ": " << did.toStdString();
    }
}
