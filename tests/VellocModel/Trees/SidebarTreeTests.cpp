// The sidebar's Projects and Tags trees: what each filter shows, and the
// exact level changes the observer hears when projects and tags change.
#include "TreesTestSupport.h"

#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include <gtest/gtest.h>

using namespace treetest;

namespace {

struct FilterCase {
    QString filter;
    QString expected;
};

TEST(ProjectsTabTree, ShowsFoldersAndProjectsByFilterInOutlineOrder)
{
    const FilterCase cases[] = {
        {VLMProjectsSidebarFilterActive, rows({"(Inbox)", "Work", "  Launch", "Home"})},
        {VLMProjectsSidebarFilterRemaining, rows({"(Inbox)", "Work", "  Launch", "  Someday", "Home"})},
        {VLMProjectsSidebarFilterAll,
         rows({"(Inbox)", "Work", "  Launch", "  Someday", "Home", "Finished", "Old", "  Archive"})},
    };
    Database db;
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        VLMProjectsTabTreeController tree(&db.context, nullptr, nullptr);
        tree.setSidebarFilter(c.filter);
        EXPECT_EQ(render(tree), c.expected);
    }
    VLMProjectsTabTreeController tree(&db.context, nullptr, nullptr);
    tree.setShowsInboxMarker(false);
    EXPECT_EQ(render(tree), rows({"Work", "  Launch", "Home"}));
}

TEST(ProjectsTabTree, ReportsOnlyTheLevelsAProjectChangeTouches)
{
    Database db;
    VLMProjectsTabTreeController tree(&db.context, nullptr, nullptr);
    Recorder recorder;
    auto token = tree.setChildNodesObserver(&recorder);
    render(tree);

    // An action's edit arranges no sidebar level.
    db.step([&] { db.review->setName(QStringLiteral("Review again")); db.draft->complete(); });
    EXPECT_EQ(recorder.take(), QStringList());

    // On hold leaves the active filter; moving Home into Work is one removal and one insertion.
    db.step([&] { db.launch->setStatus(VLMStatusInactive); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("Work: -[Launch@0]")});
    db.step([&] { ASSERT_TRUE(VLMFolderInsertInChildSectionsAtIndex(&db.context, db.work, db.home, 0)); });
    EXPECT_EQ(recorder.take(), (QStringList{QStringLiteral("(root): -[Home@2]"), QStringLiteral("Work: +[Home@0]")}));
    EXPECT_EQ(render(tree), rows({"(Inbox)", "Work", "  Home"}));

    db.undo.undo();
    db.settle();
    db.undo.undo();
    db.settle();
    recorder.take();
    EXPECT_EQ(render(tree), rows({"(Inbox)", "Work", "  Launch", "Home"}));
}

TEST(TagsTabTree, ShowsTheTagHierarchyBySidebarFilter)
{
    const FilterCase cases[] = {
        {VLMPerspectiveActiveTagsSidebarFilter, rows({"(No Tags)", "Errands", "  Phone"})},
        {VLMPerspectiveOnHoldTagsSidebarFilter, rows({"(No Tags)", "Waiting"})},
        {VLMPerspectiveAvailableTagsSidebarFilter, rows({"(No Tags)", "Errands", "  Phone"})},
        {VLMPerspectiveAllTagsSidebarFilter, rows({"(No Tags)", "Errands", "  Phone", "Waiting"})},
        {QStringLiteral("no-such-filter"), rows({"(No Tags)", "Errands", "  Phone", "Waiting"})},
    };
    Database db;
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        VLMTagsTabTreeController tree(&db.context, nullptr, nullptr);
        tree.setSidebarFilter(c.filter);
        EXPECT_EQ(render(tree), c.expected);
    }
}

TEST(TagsTabTree, ATagPutOnHoldLeavesTheActiveTreeWithItsChildren)
{
    Database db;
    VLMTagsTabTreeController tree(&db.context, nullptr, nullptr);
    Recorder recorder;
    auto token = tree.setChildNodesObserver(&recorder);
    render(tree);

    db.step([&] { db.errands->setStatus(VLMStatusInactive); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("(root): -[Errands@1]")});
    EXPECT_EQ(render(tree), rows({"(No Tags)"}));

    db.undo.undo();
    db.settle();
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("(root): +[Errands@1]")});
    EXPECT_EQ(render(tree), rows({"(No Tags)", "Errands", "  Phone"}));

    // Available: a tag whose only action is completed goes.
    tree.setSidebarFilter(VLMPerspectiveAvailableTagsSidebarFilter);
    recorder.take();
    db.step([&] { db.draft->complete(); });
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("Errands: -[Phone@0]")});
}

} // namespace
