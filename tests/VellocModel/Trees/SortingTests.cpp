// The Sort command of the tree controllers: the options, which levels and
// rows can be sorted (only a level that is one container's own children),
// and sorting runs of sibling rows in the model: the order, the places of the
// rows not sorted (hidden ones too), one undo step for all runs, undo and
// redo, and the refusals that leave everything as it was.
#include "TreesTestSupport.h"

#include "BKDataTypes/BKErrors.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include <gtest/gtest.h>

using namespace treetest;

namespace {

struct Sorting : Database {
    AllExpanded expanded;
    VLMProjectsContentTreeController projects{&context, nullptr, nullptr};
    VLMInboxContentTreeController inboxTree{&context, nullptr, nullptr};
    platform::ObservationToken e1 = projects.setExpansionState(&expanded);
    platform::ObservationToken e2 = inboxTree.setExpansionState(&expanded);

    Sorting()
    {
        projects.setActionFilter(VLMActionFilterAll);
        projects.setSourceObjects({launch, home});
        render(projects);
    }
    BKTreeNode* node(VLMTask* task) { return projects.nodeForObject(task, BKTreeNodeLookupLoadingPath); }
    std::vector<BKTreeNode*> nodes(std::initializer_list<VLMTask*> tasks)
    {
        std::vector<BKTreeNode*> out;
        for (VLMTask* task : tasks)
            out.push_back(node(task));
        return out;
    }
    static const VLMSortingOption* option(const char* identifier)
    {
        return VLMTreeDescription::firstWithIdentifier(VLMTreeController::availableSortingOptions(), QString::fromLatin1(identifier));
    }
    static QStringList childNames(VLMTask* task)
    {
        QStringList out;
        for (VLMTask* child : task->children())
            out << child->name();
        return out;
    }
    QStringList homeNames() { return childNames(home->task()); }
};

const QStringList kHome{QStringLiteral("Paint"), QStringLiteral("Taxes"), QStringLiteral("Groceries"),
                        QStringLiteral("Old chore"), QStringLiteral("Abandoned"), QStringLiteral("Call plumber")};

TEST(SortingOptions, AreListedInMenuOrderWithTitles)
{
    QStringList identifiers;
    for (const VLMSortingOption* option : VLMTreeController::availableSortingOptions()) {
        identifiers << option->identifier();
        EXPECT_FALSE(option->title().isEmpty()) << option->identifier().toStdString();
        EXPECT_FALSE(option->sortDescriptors().empty()) << option->identifier().toStdString();
    }
    EXPECT_EQ(identifiers, (QStringList{QStringLiteral("name"), QStringLiteral("dueDate"), QStringLiteral("deferDate"),
                                        QStringLiteral("plannedDate"), QStringLiteral("flagged"), QStringLiteral("estimate"),
                                        QStringLiteral("addedDate")}));
    // The same objects every time: a menu item may hold one.
    EXPECT_EQ(VLMTreeController::availableSortingOptions().front(), VLMTreeController::availableSortingOptions().front());
}

TEST(SortingOptions, OnlyOneContainersOwnChildrenCanBeSorted)
{
    Sorting t;
    // A project's row holds its actions: every option applies.
    const auto homeOptions = t.projects.sortingOptionsForChildrenOfNode(t.node(t.home->task()));
    ASSERT_TRUE(homeOptions);
    EXPECT_EQ(homeOptions->size(), VLMTreeController::availableSortingOptions().size());
    const std::optional<VLMContainerDescription> home = t.projects.getContainerDescriptionForParent(t.node(t.home->task()));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->container(), t.home->task());
    EXPECT_EQ(home->entityName(), VLMTaskEntityName);
    EXPECT_TRUE(t.projects.canSortNode(t.node(t.taxes)));
    EXPECT_TRUE(t.projects.canSortNode(t.node(t.build)));
    // The top level holds projects of many folders.
    EXPECT_FALSE(t.projects.sortingOptionsForChildrenOfNode(t.projects.rootNode()));
    EXPECT_FALSE(t.projects.getContainerDescriptionForParent(t.projects.rootNode()));
    EXPECT_FALSE(t.projects.canSortNode(t.node(t.home->task())));

    // The inbox's top level is the inbox.
    render(t.inboxTree);
    const std::optional<VLMContainerDescription> inbox = t.inboxTree.getContainerDescriptionForParent(t.inboxTree.rootNode());
    ASSERT_TRUE(inbox);
    EXPECT_TRUE(inbox->isInbox());
    EXPECT_TRUE(t.inboxTree.sortingOptionsForChildrenOfNode(t.inboxTree.rootNode()));
    // An item assigned to a project is shown there but is the project's child:
    // the level is not one container's, and sorting it would file the item.
    t.step([&] { ASSERT_TRUE(t.idea->setAssignedProjectTask(t.home->task())); });
    EXPECT_EQ(render(t.inboxTree), rows({"Buy milk", "Plan trip", "  Book hotel", "Idea"}));
    EXPECT_FALSE(t.inboxTree.sortingOptionsForChildrenOfNode(t.inboxTree.rootNode()));
    EXPECT_FALSE(t.inboxTree.canSortNode(t.inboxTree.nodeForObject(t.milk)));

    // Group rows gather rows by a collation, not a container.
    t.step([&] { ASSERT_TRUE(t.idea->setAssignedProjectTask(nullptr)); });
    ASSERT_TRUE(t.inboxTree.setSelectedCollationDescription(VLMTreeDescription::firstWithIdentifier(
        t.inboxTree.availableCollationDescriptions(), VLMCollationIdentifierAddedDate)));
    BKTreeNode* today = t.inboxTree.rootNode()->childNodeAtIndex(0);
    ASSERT_TRUE(today && today->isGroupNode());
    EXPECT_FALSE(t.inboxTree.sortingOptionsForChildrenOfNode(t.inboxTree.rootNode()));
    EXPECT_FALSE(t.inboxTree.sortingOptionsForChildrenOfNode(today));
    EXPECT_FALSE(t.inboxTree.canSortNode(today));
    EXPECT_FALSE(t.inboxTree.canSortNode(today->childNodeAtIndex(0)));
}

TEST(SortingOptions, SortingRunsReordersTheModelInOneUndoStep)
{
    struct Case {
        const char* name;
        const char* option;
        std::function<std::vector<BKTreeNode*>(Sorting&)> nodes;
        QStringList home;
        QStringList ship;
    };
    const QStringList ship{QStringLiteral("Build"), QStringLiteral("Announce")};
    const Case cases[] = {
        {"every row by name", "name",
         [](Sorting& t) { return t.nodes({t.paint, t.taxes, t.groceries, t.oldChore, t.abandoned, t.plumber}); },
         {QStringLiteral("Abandoned"), QStringLiteral("Call plumber"), QStringLiteral("Groceries"), QStringLiteral("Old chore"),
          QStringLiteral("Paint"), QStringLiteral("Taxes")},
         ship},
        // Runs sort within their own places; a row alone is no run; runs in two parents, one step.
        {"two runs", "name",
         [](Sorting& t) { return t.nodes({t.paint, t.taxes, t.groceries, t.abandoned, t.build, t.announce}); },
         {QStringLiteral("Groceries"), QStringLiteral("Paint"), QStringLiteral("Taxes"), QStringLiteral("Old chore"),
          QStringLiteral("Abandoned"), QStringLiteral("Call plumber")},
         {QStringLiteral("Announce"), QStringLiteral("Build")}},
        // Due soonest first; the others keep their order.
        {"by due date", "dueDate", [](Sorting& t) { return t.nodes({t.paint, t.taxes, t.groceries}); },
         {QStringLiteral("Taxes"), QStringLiteral("Paint"), QStringLiteral("Groceries"), QStringLiteral("Old chore"),
          QStringLiteral("Abandoned"), QStringLiteral("Call plumber")},
         ship},
        {"flagged first", "flagged", [](Sorting& t) { return t.nodes({t.paint, t.taxes, t.groceries}); },
         {QStringLiteral("Groceries"), QStringLiteral("Paint"), QStringLiteral("Taxes"), QStringLiteral("Old chore"),
          QStringLiteral("Abandoned"), QStringLiteral("Call plumber")},
         ship},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sorting t;
        platform::Error error;
        ASSERT_TRUE(t.projects.sortNodes(c.nodes(t), Sorting::option(c.option), &error))
            << error.localizedDescription().toStdString();
        EXPECT_EQ(t.homeNames(), c.home);
        EXPECT_EQ(Sorting::childNames(t.ship), c.ship);
        // The tree heard it before the call returned.
        QStringList shown;
        for (BKTreeNode* child : t.node(t.home->task())->childNodes())
            shown << rowName(child);
        EXPECT_EQ(shown, c.home);
        EXPECT_EQ(t.undo.undoActionName(), QStringLiteral("Sort"));
        t.undo.undo();
        t.settle();
        EXPECT_EQ(t.homeNames(), kHome);
        EXPECT_EQ(Sorting::childNames(t.ship), ship);
        EXPECT_FALSE(t.undo.canUndo());
        t.undo.redo();
        t.settle();
        EXPECT_EQ(t.homeNames(), c.home);
        EXPECT_EQ(Sorting::childNames(t.ship), c.ship);
    }
}

TEST(SortingOptions, RowsNotSortedKeepTheirPlacesAndContainers)
{
    Sorting t;
    // Only Taxes and Groceries show: they swap into their own two places; the
    // hidden Paint stays first.
    t.projects.setActionFilter(VLMActionFilterAvailable);
    ASSERT_EQ(render(t.projects), rows({"Launch", "  Draft", "Home", "  Taxes", "  Groceries"}));
    ASSERT_TRUE(t.projects.sortChildNodes(t.node(t.home->task()), 0, 2, Sorting::option("name"), nullptr));
    EXPECT_EQ(t.homeNames(), (QStringList{QStringLiteral("Paint"), QStringLiteral("Groceries"), QStringLiteral("Taxes"),
                                          QStringLiteral("Old chore"), QStringLiteral("Abandoned"), QStringLiteral("Call plumber")}));
    EXPECT_EQ(render(t.projects), rows({"Launch", "  Draft", "Home", "  Groceries", "  Taxes"}));

    // An inbox item assigned to Home is Home's child but the inbox's row: sorting Home leaves it in the inbox.
    t.step([&] { ASSERT_TRUE(t.idea->setAssignedProjectTask(t.home->task())); });
    t.projects.setActionFilter(VLMActionFilterAll);
    const std::vector<BKTreeNode*> shown = t.node(t.home->task())->childNodes();
    ASSERT_EQ(shown.size(), size_t(6));
    ASSERT_TRUE(t.projects.sortNodes(shown, Sorting::option("name"), nullptr));
    EXPECT_TRUE(t.idea->isInInbox());
    EXPECT_EQ(t.idea->parent(), t.home->task());
    EXPECT_EQ(render(t.inboxTree), rows({"Buy milk", "Plan trip", "  Book hotel", "Idea"}));
}

TEST(SortingOptions, WhatCannotBeSortedChangesNothing)
{
    Sorting t;
    struct Case {
        const char* name;
        std::function<bool(Sorting&, platform::Error*)> sort;
    };
    const Case cases[] = {
        {"one row", [](Sorting& t, platform::Error* e) { return t.projects.sortNodes(t.nodes({t.taxes}), Sorting::option("name"), e); }},
        {"rows apart", [](Sorting& t, platform::Error* e) { return t.projects.sortNodes(t.nodes({t.paint, t.groceries}), Sorting::option("name"), e); }},
        {"the projects' level",
         [](Sorting& t, platform::Error* e) {
             return t.projects.sortNodes(t.nodes({t.launch->task(), t.home->task()}), Sorting::option("name"), e);
         }},
        {"no option", [](Sorting& t, platform::Error* e) { return t.projects.sortNodes(t.nodes({t.paint, t.taxes}), nullptr, e); }},
        {"a run past the end",
         [](Sorting& t, platform::Error* e) {
             return t.projects.sortChildNodes(t.node(t.home->task()), 5, 2, Sorting::option("name"), e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Error error;
        EXPECT_FALSE(c.sort(t, &error));
        EXPECT_EQ(error.domain(), BKErrorDomain);
        EXPECT_EQ(error.code(), BKErrorCannotPerformEdit);
        EXPECT_EQ(t.homeNames(), kHome);
        EXPECT_FALSE(t.undo.canUndo());
    }
}

} // namespace
