// What the content trees tell an export (the HTML export and printing):
// each tree's title and whether a project row is written as an action, and
// for action rows the project and tags lines, left out where a row above
// already names them (the project's or tag's own row, or its group row).
#include "TreesTestSupport.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Trees/VLMFlaggedTreeControllers.h"
#include "VellocModel/Trees/VLMReviewTreeControllers.h"
#include "VellocModel/Trees/VLMTagsContentTreeController.h"

#include <gtest/gtest.h>

using namespace treetest;

namespace {

// Every content kind over the fixture, with Buy milk assigned to Home and
// given a second tag.
struct Exported : Database {
    VLMInboxContentTreeController inboxTree{&context, nullptr, nullptr};
    VLMProjectsContentTreeController projects{&context, nullptr, nullptr};
    VLMTagsContentTreeController tags{&context, nullptr, nullptr};
    VLMFlaggedItemsContentTreeController flagged{&context, nullptr, nullptr};
    VLMReviewContentTreeController review{&context, nullptr, nullptr};

    Exported()
    {
        step([&] {
            milk->setAssignedProjectTask(home->task());
            milk->addTags({waiting});
        });
        projects.setSourceObjects({launch, home});
        tags.setSourceObjects({errands});
    }
    static bool collate(VLMContentTreeController& tree, const QString& identifier)
    {
        return tree.setSelectedCollationDescription(
            VLMTreeDescription::firstWithIdentifier(tree.availableCollationDescriptions(), identifier));
    }
};

TEST(ExportHooks, EachContentTreeHasItsTitle)
{
    Exported t;
    struct Case {
        const char* tree;
        VLMContentTreeController* controller;
        QString title;
        bool projectAsAction;
    };
    const Case cases[] = {
        {"inbox", &t.inboxTree, QStringLiteral("Inbox"), false},
        {"projects", &t.projects, QStringLiteral("Projects"), false},
        // A tagged project is one of a tag's rows.
        {"tags", &t.tags, QStringLiteral("Tags"), true},
        {"flagged", &t.flagged, QStringLiteral("Flagged"), false},
        {"review", &t.review, QStringLiteral("Review"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        EXPECT_EQ(c.controller->exportTitle(), c.title);
        EXPECT_EQ(c.controller->exporterShowProjectAsAction(), c.projectAsAction);
    }
}

TEST(ExportHooks, ProjectAndTagLinesAreLeftOutWhereARowAboveNamesThem)
{
    struct Case {
        const char* row;
        // The tree (arranged as the case needs) and the action's row in it; none: no row.
        std::function<std::pair<VLMContentTreeController*, BKTreeNode*>(Exported&)> find;
        std::function<VLMTask*(Exported&)> task;
        QString project, tags;
        bool hasRow = true;
    };
    auto rowOf = [](VLMContentTreeController& tree, VLMTask* task) -> std::pair<VLMContentTreeController*, BKTreeNode*> {
        render(tree);
        return {&tree, tree.nodeForObject(task, BKTreeNodeLookupLoadingPath)};
    };
    const Case cases[] = {
        // Projects: every action sits below its project's row.
        {"Taxes under Home", [&](Exported& t) { return rowOf(t.projects, t.taxes); }, [](Exported& t) { return t.taxes; }, {}, {}},
        {"Groceries under Home", [&](Exported& t) { return rowOf(t.projects, t.groceries); },
         [](Exported& t) { return t.groceries; }, {}, QStringLiteral("Errands")},
        {"Email three levels below Launch", [&](Exported& t) { return rowOf(t.projects, t.email); },
         [](Exported& t) { return t.email; }, {}, {}},
        {"Home's own row", [&](Exported& t) { return rowOf(t.projects, t.home->task()); },
         [](Exported& t) { return t.home->task(); }, {}, {}},
        // Inbox: an assigned item names its project; one of no project names none.
        {"Buy milk, assigned to Home, two tags", [&](Exported& t) { return rowOf(t.inboxTree, t.milk); },
         [](Exported& t) { return t.milk; }, QStringLiteral("Home"), QStringLiteral("Errands, Waiting")},
        {"Idea", [&](Exported& t) { return rowOf(t.inboxTree, t.idea); }, [](Exported& t) { return t.idea; }, {}, {}},
        // Tags: the one tag's row is above, two tags are named all the same.
        {"Groceries under Errands", [&](Exported& t) { return rowOf(t.tags, t.groceries); },
         [](Exported& t) { return t.groceries; }, QStringLiteral("Home"), {}},
        {"Draft under Errands : Phone", [&](Exported& t) { return rowOf(t.tags, t.draft); },
         [](Exported& t) { return t.draft; }, QStringLiteral("Launch"), {}},
        {"Buy milk under Errands", [&](Exported& t) { return rowOf(t.tags, t.milk); },
         [](Exported& t) { return t.milk; }, QStringLiteral("Home"), QStringLiteral("Errands, Waiting")},
        // Flagged: a top-level row names both; a group row stands for its project or tag.
        {"Groceries at the top", [&](Exported& t) { return rowOf(t.flagged, t.groceries); },
         [](Exported& t) { return t.groceries; }, QStringLiteral("Home"), QStringLiteral("Errands")},
        {"Build at the top", [&](Exported& t) { return rowOf(t.flagged, t.build); }, [](Exported& t) { return t.build; },
         QStringLiteral("Launch"), {}},
        {"Groceries under [Home]",
         [&](Exported& t) {
             EXPECT_TRUE(Exported::collate(t.flagged, VLMCollationIdentifierProject));
             return rowOf(t.flagged, t.groceries);
         },
         [](Exported& t) { return t.groceries; }, {}, QStringLiteral("Errands")},
        {"Groceries under [Errands]",
         [&](Exported& t) {
             EXPECT_TRUE(Exported::collate(t.flagged, VLMCollationIdentifierTag));
             return rowOf(t.flagged, t.groceries);
         },
         [](Exported& t) { return t.groceries; }, QStringLiteral("Home"), {}},
        {"Idea under (Inbox)",
         [&](Exported& t) {
             EXPECT_TRUE(Exported::collate(t.flagged, VLMCollationIdentifierProject));
             return rowOf(t.flagged, t.idea);
         },
         [](Exported& t) { return t.idea; }, {}, {}},
        // Without a row nothing is above it.
        {"Groceries without a row", [](Exported& t) { return std::pair<VLMContentTreeController*, BKTreeNode*>{&t.projects, nullptr}; },
         [](Exported& t) { return t.groceries; }, QStringLiteral("Home"), QStringLiteral("Errands"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Exported t;
        const auto [tree, node] = c.find(t);
        VLMTask* task = c.task(t);
        if (c.hasRow) {
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(node->representedObject(), task);
        }
        EXPECT_EQ(tree->exportContainingProjectTitleForTask(task, node).toStdString(), c.project.toStdString());
        EXPECT_EQ(tree->exportContainingTagNamesForTask(task, node).toStdString(), c.tags.toStdString());
    }
}

} // namespace
