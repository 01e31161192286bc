// Counting the distinct objects of rows and the words for it.
#include "ModelTestSupport.h"

#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/RowSupport/VLMTreeObjectCount.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Runs each list through both descriptions. The first names projects and actions and calls the
// rest items; the second names the kind when all objects share one and otherwise says items.
TEST(TreeObjectCount, DescriptionsByKindAndNumber)
{
    Fixture f;
    VLMFolder* folder = f.folder("F");
    VLMFolder* folder2 = f.folder("G");
    VLMProjectInfo* p = f.project("P", folder);
    VLMProjectInfo* q = f.project("Q");
    VLMTask* a = f.action("a", p->task());
    VLMTask* b = f.action("b", p->task());
    VLMTask* i = f.inbox("i");
    VLMContext* tag = f.tag("T");
    VLMContext* tag2 = f.tag("U");
    // The insert call returns a more general pointer type, so the result is cast to the entity's
    // class.
    auto* perspective = static_cast<VLMPerspective*>(f.context.insertNewObjectForEntityForName(VLMPerspectiveEntityName));
    f.settle();

    struct Case {
        const char* name;
        std::vector<TDOObject*> objects;
        QString items;
        QString selected;
    };
    // In the mixed row the folder, two tags and the perspective make the 4 items beside 1 project
    // and 1 action, and the selection counts all 6. A project and its root task are the same thing
    // here, and nothing selected gives an empty text, not "No items".
    const Case cases[] = {
        {"nothing", {}, "No items", ""},
        {"one action", {a}, "1 action", "1 action selected"},
        {"actions, each once", {a, b, a, i}, "3 actions", "3 actions selected"},
        {"a project by either object counts once", {p, p->task()}, "1 project", "1 project selected"},
        {"projects and actions", {q, a, p, b}, "2 projects, 2 actions", "4 items selected"},
        {"folders", {folder, folder2}, "2 items", "2 folders selected"},
        {"tags", {tag}, "1 item", "1 tag selected"},
        {"everything", {folder, p, a, tag, tag2, perspective}, "1 project, 1 action, 4 items", "6 items selected"},
        {"none is skipped", {nullptr, a}, "1 action", "1 action selected"},
    };
    for (const Case& k : cases) {
        // A count gathers what it is given, so each row starts with a new one.
        VLMTreeObjectCount count;
        count.addObjects(k.objects);
        EXPECT_EQ(count.friendlyItemsActionsAndProjectsDescription(), k.items) << k.name;
        EXPECT_EQ(count.friendlySelectedDescription(), k.selected) << k.name;
    }
}

TEST(TreeObjectCount, DeletedObjectsAreNotCounted)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* a = f.action("a", p->task());
    VLMTask* b = f.action("b", p->task());
    // b is deleted but its pointer is still handed to the count below, which must leave it out and
    // report 1 action, not 2.
    f.step([&] { f.context.deleteObject(b); });
    VLMTreeObjectCount count;
    for (TDOObject* o : {static_cast<TDOObject*>(a), static_cast<TDOObject*>(b)})
        count.addObject(o);
    EXPECT_EQ(count.actionCount(), 1);
    EXPECT_EQ(count.totalCount(), 1);
    EXPECT_EQ(count.friendlyItemsActionsAndProjectsDescription(), "1 action");
}

} // namespace
