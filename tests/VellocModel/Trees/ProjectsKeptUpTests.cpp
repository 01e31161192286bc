// The Projects content (every project with nothing chosen in the sidebar,
// and chosen sources) and the Projects sidebar, kept up from the projects and
// folders each change names: after every edit of a sequence (dates, names,
// completion, moves of actions, projects and folders, new and deleted rows, a
// project's status, undo, redo) each tree is, row for row, the one a fresh
// tree builds, and the reports applied to the old rows give the new ones.
#include "TreesTestSupport.h"

#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <gtest/gtest.h>

using namespace treetest;

namespace {

struct Step {
    const char* what;
    std::function<void(Database&)> edit;
};

void undoStep(Database& d)
{
    d.undo.undo();
    d.settle();
}

void redoStep(Database& d)
{
    d.undo.redo();
    d.settle();
}

// Edits of every kind that may move a project's row or decide whether it shows.
const std::vector<Step>& steps()
{
    static const std::vector<Step> list{
        {"a due date", [](Database& d) { d.step([&] { d.paint->setDateDue(d.clock.now.addDays(-1)); }); }},
        {"the due date cleared", [](Database& d) { d.step([&] { d.email->setDateDue(QDateTime()); }); }},
        {"a rename", [](Database& d) { d.step([&] { d.build->setName(QStringLiteral("Assemble")); }); }},
        {"complete the only action of a project", [](Database& d) { d.step([&] { d.dream->complete(); }); }},
        {"complete an action", [](Database& d) { d.step([&] { d.draft->complete(); }); }},
        {"move an action to another project", [](Database& d) { d.step([&] { d.taxes->setParent(d.someday->task()); }); }},
        {"move a group to another project", [](Database& d) { d.step([&] { d.announce->setParent(d.home->task()); }); }},
        {"move the last action out of a project", [](Database& d) { d.step([&] { d.dream->setParent(d.launch->task()); }); }},
        {"add an action", [](Database& d) { d.step([&] { d.action(QStringLiteral("Sand"), d.someday->task()); }); }},
        {"delete an action", [](Database& d) { d.step([&] { d.context.deleteObject(d.review); }); }},
        {"a project on hold", [](Database& d) { d.step([&] { d.home->setStatus(VLMStatusInactive); }); }},
        {"a project into a folder",
         [](Database& d) { d.step([&] { ASSERT_TRUE(VLMFolderInsertInChildSections(&d.context, d.work, d.home)); }); }},
        {"a project to the top of the library",
         [](Database& d) { d.step([&] { ASSERT_TRUE(VLMFolderInsertInChildSectionsAtIndex(&d.context, nullptr, d.launch, 0)); }); }},
        {"a folder into another", [](Database& d) { d.step([&] { d.old->setParent(d.work); }); }},
        {"a folder to the front", [](Database& d) {
             d.step([&] { ASSERT_TRUE(VLMFolderInsertInChildSectionsAtIndex(&d.context, nullptr, d.work, 0)); });
         }},
        {"a folder to the end", [](Database& d) {
             d.step([&] { ASSERT_TRUE(VLMFolderInsertInChildSections(&d.context, nullptr, d.work)); });
         }},
        {"a folder's rank alone, past the projects beside it",
         [](Database& d) { d.step([&] { d.work->setRank(qint64(1) << 40); }); }},
        {"and before them", [](Database& d) { d.step([&] { d.work->setRank(-(qint64(1) << 40)); }); }},
        {"move the flagged action to another project", [](Database& d) { d.step([&] { d.build->setParent(d.home->task()); }); }},
        {"flag an action", [](Database& d) { d.step([&] { d.dream->setFlagged(true); }); }},
        {"a new project with an action",
         [](Database& d) { d.step([&] { d.action(QStringLiteral("Pack"), d.project(QStringLiteral("Move"), d.work)->task()); }); }},
        {"a new folder with a project", [](Database& d) {
             d.step([&] { d.action(QStringLiteral("Plant"), d.project(QStringLiteral("Garden"), d.folder(QStringLiteral("Outside")))->task()); });
         }},
        {"delete a project", [](Database& d) { d.step([&] { d.context.deleteObject(d.someday->task()); }); }},
        {"undo", undoStep},
        {"undo", undoStep},
        {"undo", undoStep},
        {"redo", redoStep},
        {"undo", undoStep},
        {"undo", undoStep},
        {"undo", undoStep},
        {"redo", redoStep},
        {"redo", redoStep},
        {"the project active again", [](Database& d) { d.step([&] { d.home->setStatus(VLMStatusActive); }); }},
        {"complete a project", [](Database& d) { d.step([&] { d.launch->task()->complete(); }); }},
        {"undo", undoStep},
    };
    return list;
}

// Runs the steps over `tree`, comparing it after each with a tree `make`
// builds afresh, and the copy its reports kept with the levels now. With
// `everyLevel` all rows are made before each step; else only the top level
// (so a moved action may have had no row).
template <typename Tree>
void expectKeptUp(Database& d, Tree& tree, const std::function<std::unique_ptr<Tree>()>& make, bool everyLevel)
{
    ReportReplay replay;
    auto token = tree.setChildNodesObserver(&replay);
    const auto topLevel = [](BKTreeController& t) {
        std::vector<platform::KeyValueObservable*> out;
        for (BKTreeNode* node : t.rootNode()->childNodes())
            out.push_back(node->representedObject());
        return out;
    };
    for (const Step& step : steps()) {
        SCOPED_TRACE(step.what);
        if (everyLevel)
            rowObjects(tree);
        else
            tree.rootNode()->childNodes();
        replay.takeCopy(tree);
        step.edit(d);
        replay.expectCopiesMatch();
        const std::unique_ptr<Tree> fresh = make();
        if (everyLevel) {
            EXPECT_EQ(rowObjects(tree), rowObjects(*fresh)) << qPrintable(render(tree) + QStringLiteral("\n--\n") + render(*fresh));
        } else {
            EXPECT_EQ(topLevel(tree), topLevel(*fresh)) << qPrintable(render(tree) + QStringLiteral("\n--\n") + render(*fresh));
        }
    }
    EXPECT_GE(replay.applied, 5); // the flagged filter shows fewer rows to change
}

void selectSort(VLMContentTreeController& tree, const QString& identifier)
{
    for (const VLMSortingOption* option : tree.availableSortDescriptions())
        if (option->identifier() == identifier)
            tree.setSelectedSortDescription(option);
}

// With nothing chosen, under filters that show a project for itself or only
// for its actions, in the outline's order and sorted (rows then move).
TEST(ProjectsKeptUp, EveryProjectEqualsAFreshTreeAfterEachEditAndItsReportsLeadThere)
{
    for (const QString& sort : {VLMSortIdentifierManual, QStringLiteral("dueDate")}) {
        for (const QString& filter : {VLMActionFilterRemaining, VLMActionFilterAvailable, VLMActionFilterAll,
                                      VLMActionFlaggedFilterFlagged}) {
            for (const bool everyLevel : {true, false}) {
                SCOPED_TRACE((sort + QLatin1Char('/') + filter + (everyLevel ? "/every level" : "/top level")).toStdString());
                Database d;
                VLMProjectsTabTreeController sidebar{&d.context, nullptr, nullptr};
                // "flagged": the remaining flagged actions, so a project shows for its actions alone.
                const auto setUp = [&](VLMProjectsContentTreeController& tree) {
                    if (filter == VLMActionFlaggedFilterFlagged) {
                        tree.setActionFilter(VLMActionFilterRemaining);
                        for (const VLMTreeDescription* description : tree.availableActionFlaggedFilterDescriptions())
                            if (description->identifier() == filter)
                                tree.setSelectedActionFlaggedFilterDescription(description);
                        ASSERT_TRUE(tree.selectedActionFlaggedFilterDescription());
                    } else {
                        tree.setActionFilter(filter);
                    }
                    selectSort(tree, sort);
                };
                VLMProjectsContentTreeController tree{&d.context, nullptr, nullptr};
                setUp(tree);
                const auto association = tree.makeContentAssociationWithSidebarTreeController(&sidebar);
                ASSERT_TRUE(tree.showsAllProjects());
                std::unique_ptr<VLMContentTreeAssociation> freshAssociation;
                expectKeptUp<VLMProjectsContentTreeController>(
                    d, tree,
                    [&] {
                        auto fresh = std::make_unique<VLMProjectsContentTreeController>(&d.context, nullptr, nullptr);
                        setUp(*fresh);
                        freshAssociation = fresh->makeContentAssociationWithSidebarTreeController(&sidebar);
                        return fresh;
                    },
                    everyLevel);
                freshAssociation.reset();
            }
        }
    }
}

// Chosen sources: a project and a folder holding it (the project keeps the
// place of the first source holding it), and a project the edits move into the folder.
TEST(ProjectsKeptUp, ChosenSourcesEqualAFreshTreeAfterEachEditAndTheirReportsLeadThere)
{
    for (const QString& filter : {VLMActionFilterRemaining, VLMActionFilterAll}) {
        SCOPED_TRACE(filter.toStdString());
        Database d;
        const std::vector<TDOObject*> sources{d.someday, d.work, d.home, d.old};
        const auto make = [&] {
            auto tree = std::make_unique<VLMProjectsContentTreeController>(&d.context, nullptr, nullptr);
            tree->setActionFilter(filter);
            tree->setSourceObjects(sources);
            return tree;
        };
        const auto tree = make();
        ASSERT_FALSE(tree->showsAllProjects());
        expectKeptUp<VLMProjectsContentTreeController>(d, *tree, make, true);
    }
}

// The sidebar's levels under each of its smart groups' filters.
TEST(ProjectsKeptUp, TheSidebarEqualsAFreshOneAfterEachEditAndItsReportsLeadThere)
{
    for (const QString& filter : {VLMPerspectiveActiveProjectsSidebarFilter, VLMPerspectiveRemainingProjectsSidebarFilter,
                                  VLMPerspectiveAllProjectsSidebarFilter}) {
        SCOPED_TRACE(filter.toStdString());
        Database d;
        const auto make = [&] {
            auto tree = std::make_unique<VLMProjectsTabTreeController>(&d.context, nullptr, nullptr);
            tree->setSidebarFilter(filter);
            return tree;
        };
        const auto tree = make();
        expectKeptUp<VLMProjectsTabTreeController>(d, *tree, make, true);
    }
}

} // namespace
