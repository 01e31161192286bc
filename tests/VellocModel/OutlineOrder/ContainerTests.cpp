// Container descriptions and their children; projects and tags found by
// hierarchical name with the lookup options.
#include "StoreTestSupport.h"

#include "VellocModel/OutlineOrder/VLMContainerDescription.h"
#include "VellocModel/OutlineOrder/VLMNameLookup.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// A project's information has no name of its own here, so the name of its root action stands for
// it. Everything else is cast to VLMNamedObject without a check, so callers may pass only project
// informations and named objects, never a tag link.
QStringList names(const std::vector<TDOObject*>& objects)
{
    QStringList out;
    for (TDOObject* o : objects) {
        if (o->entityName() == VLMProjectInfoEntityName)
            out << static_cast<VLMProjectInfo*>(o)->task()->name();
        else
            out << static_cast<VLMNamedObject*>(o)->name();
    }
    return out;
}

TEST(ContainerDescription, ChildrenOfEachKindInRankOrder)
{
    Fixture f;
    VLMTask* second = f.inbox("second inbox");
    VLMTask* first = f.inbox("first inbox");
    // The item created later gets the lower rank, so the expected "first inbox", "second inbox"
    // can only come from the ranks and not from the order of creation.
    first->setRank(second->rank() - 100);
    VLMFolder* folder = f.folder("F");
    VLMFolder* sub = f.folder("Sub", folder);
    VLMProjectInfo* p = f.project("P", folder);
    f.project("Top");
    f.action("p1", p->task());
    VLMTask* p2 = f.action("p2", p->task());
    f.action("p2a", p2);
    VLMContext* home = f.tag("Home");
    f.tag("Phone", home);
    f.tag("Work");
    // Two separate calls fix the order within the tag: p2 is tagged before the inbox item. The
    // expected list for the tag is therefore "p2", "first inbox", although the inbox comes before
    // the library in the outline.
    VLMTaskToTag::addTagsToTask({home}, p2);
    VLMTaskToTag::addTagsToTask({home}, first);
    // The lists are read only after the pending edits have been settled.
    f.settle();
    (void)sub;

    using D = VLMContainerDescription;
    // A description pairs a container with the entity of the children wanted. The same container
    // can give different lists: folder gives "Sub" when asked for folders and "P" when asked for
    // projects. A null container stands for the top level of that entity, which for tasks is the
    // inbox.
    struct Case {
        const char* name;
        D description;
        QStringList expected;
    };
    const Case cases[] = {
        {"the inbox", D::containerDescriptionWithContainer(nullptr, VLMTaskEntityName), {"first inbox", "second inbox"}},
        {"top-level folders", D::containerDescriptionWithContainer(nullptr, VLMFolderEntityName), {"F"}},
        {"top-level projects", D::containerDescriptionWithContainer(nullptr, VLMProjectInfoEntityName), {"Top"}},
        {"a folder's folders", D::containerDescriptionWithContainer(folder, VLMFolderEntityName), {"Sub"}},
        {"a folder's projects", D::containerDescriptionWithContainer(folder, VLMProjectInfoEntityName), {"P"}},
        {"a project's actions by its information", D::containerDescriptionWithContainer(p, VLMTaskEntityName), {"p1", "p2"}},
        {"a project's actions by its root", D::containerDescriptionWithContainer(p->task(), VLMTaskEntityName), {"p1", "p2"}},
        {"a group's actions", D::containerDescriptionWithContainer(p2, VLMTaskEntityName), {"p2a"}},
        {"top-level tags", D::containerDescriptionWithContainer(nullptr, VLMContextEntityName), {"Home", "Work"}},
        {"child tags", D::containerDescriptionWithContainer(home, VLMContextEntityName), {"Phone"}},
        {"a tag's actions in its order", D::containerDescriptionWithContainer(home, VLMTaskEntityName), {"p2", "first inbox"}},
        {"a kind that holds no such children", D::containerDescriptionWithContainer(home, VLMFolderEntityName), {}},
    };
    // Each list holds direct children only: "p2a" appears under p2 but not among the actions of
    // the project, and "Phone" not among the top-level tags.
    for (const Case& k : cases)
        EXPECT_EQ(names(VLMAllChildrenForContainerDescriptionSortedByRank(&f.context, k.description)), k.expected) << k.name;
    // Being the inbox takes both halves of the description, no container and the task entity. The
    // two checks after this one change one half each.
    EXPECT_TRUE(D::containerDescriptionWithContainer(nullptr, VLMTaskEntityName).isInbox());
    EXPECT_FALSE(D::containerDescriptionWithContainer(p, VLMTaskEntityName).isInbox());
    EXPECT_FALSE(D::containerDescriptionWithContainer(nullptr, VLMFolderEntityName).isInbox());
}

TEST(ContainerDescription, DeletedContainersAndOtherDatabasesHaveNoChildren)
{
    Fixture f;
    Fixture other;
    VLMProjectInfo* p = f.project("P");
    f.action("a", p->task());
    VLMProjectInfo* foreign = other.project("Foreign");
    other.action("b", foreign->task());
    f.settle();
    // Builds the description for the actions of a container, so that the cases below differ only
    // in the container and the context they ask.
    const auto of = [](TDOObject* c) { return VLMContainerDescription::containerDescriptionWithContainer(c, VLMTaskEntityName); };
    // The foreign project does have an action, "b", but in its own database. Asked through this
    // context it must give an empty list, not objects of the other database.
    EXPECT_TRUE(VLMAllChildrenForContainerDescriptionSortedByRank(&f.context, of(foreign)).empty());
    // The description is built from p after its deletion, so the list function has to notice by
    // itself that the container is gone.
    f.step([&] { f.context.deleteObject(p); });
    EXPECT_TRUE(VLMAllChildrenForContainerDescriptionSortedByRank(&f.context, of(p)).empty());
    // The function accepts an editing context as well as a store, so the bare null needs a type.
    // Without a context even the inbox is empty.
    EXPECT_TRUE(VLMAllChildrenForContainerDescriptionSortedByRank(static_cast<const VLMEditingContext*>(nullptr), of(nullptr)).empty());
}

TEST(ContainerDescription, TheStoreFormReadsItsEditingContext)
{
    storetest::Package package;
    auto store = package.create();
    VLMTask* t = VLMTask::createInboxInEditingContext(store->editingContext(), true);
    t->setName("Inbox item");
    // The new item is still a pending change until this call; the store form below reads the same
    // editing context.
    store->editingContext()->processPendingChanges();
    const auto inbox = VLMContainerDescription::containerDescriptionWithContainer(nullptr, VLMTaskEntityName);
    EXPECT_EQ(names(VLMAllChildrenForContainerDescriptionSortedByRank(store.get(), inbox)), QStringList{"Inbox item"});
    EXPECT_EQ(VLMTagWithHierarchicalName(store.get(), "nothing", VLMHierarchicalNameLookupExactObject), nullptr);
}

// Folders Work (projects Phone, Reports) and Home (folder Garden with project Phone);
// tags Home : Phone, Work : Phone, Errands.
struct Named : Fixture {
    // Members are initialised in the order of their declaration, so each parent has to stand above
    // its children. The order also sets the outline: Work comes before Home, which is why the
    // ambiguous tail "Phone" finds the project in Work first. Moving these lines changes what the
    // lookups are expected to return.
    VLMFolder* work = folder("Work");
    VLMFolder* home = folder("Home");
    VLMFolder* garden = folder("Garden", home);
    VLMProjectInfo* workPhone = project("Phone", work);
    VLMProjectInfo* reports = project("Reports", work);
    VLMProjectInfo* gardenPhone = project("Phone", garden);
    VLMContext* homeTag = tag("Home");
    VLMContext* workTag = tag("Work");
    VLMContext* homePhoneTag = tag("Phone", homeTag);
    VLMContext* workPhoneTag = tag("Phone", workTag);
    VLMContext* errands = tag("Errands");
    // The body runs after all the members above have been created, so a single settle covers the
    // whole tree.
    Named() { settle(); }
};

TEST(NameLookup, ProjectsByHierarchicalNameWithEachOption)
{
    Named f;
    struct Case {
        const char* name;
        QString query;
        // The options are bits that can be combined. With 0, a query may match the tail of a
        // longer name and the first match in outline order wins: "Phone" fits "Work : Phone" and
        // "Home : Garden : Phone" and gives the former. The unique bit turns that ambiguity into
        // null, and the exact bit rules out tails altogether.
        unsigned options;
        VLMProjectInfo* expected;
    };
    const unsigned exact = VLMHierarchicalNameLookupExactObject;
    const Case cases[] = {
        {"whole name", "Work : Phone", exact, f.workPhone},
        {"whole name, three levels", "Home : Garden : Phone", exact, f.gardenPhone},
        {"blanks around components do not count", "Home:Garden :  Phone", exact, f.gardenPhone},
        {"a tail is not the whole name", "Phone", exact, nullptr},
        {"a tail is not the whole name, even when unique", "Reports", exact, nullptr},
        {"a unique tail without the whole-name bit", "Reports", VLMHierarchicalNameLookupUnique, f.reports},
        {"an ambiguous tail with the unique bit", "Phone", VLMHierarchicalNameLookupUnique, nullptr},
        {"an ambiguous tail: the first in outline order", "Phone", 0, f.workPhone},
        {"a longer tail", "Garden : Phone", 0, f.gardenPhone},
        {"case matters", "work : phone", exact, nullptr},
        {"unless asked not to", "work : phone", exact | VLMHierarchicalNameLookupCaseInsensitive, f.workPhone},
        {"a folder is not a project", "Home : Garden", 0, nullptr},
        {"empty", "", 0, nullptr},
        {"partial component", "ork : Phone", 0, nullptr},
    };
    // Components are compared whole after the blanks around them are dropped, so "Home:Garden :
    // Phone" is found while "ork : Phone" is not, even with the loosest options.
    for (const Case& k : cases)
        EXPECT_EQ(VLMProjectWithHierarchicalName(&f.context, k.query, k.options), k.expected) << k.name;
}

TEST(NameLookup, TagsByHierarchicalNameAndAWholeMatchWinsOverTails)
{
    Named f;
    // Now three tags end in "Phone": this one, "Home : Phone" and "Work : Phone". By tails alone
    // the unique lookup would be ambiguous and give null; it must return this tag because the
    // query is its whole name.
    VLMContext* topPhone = f.tag("Phone");
    // The fixture settled before this tag existed, so it has to be settled again.
    f.settle();
    struct Case {
        const char* name;
        QString query;
        unsigned options;
        VLMContext* expected;
    };
    const Case cases[] = {
        {"whole name", "Home : Phone", VLMHierarchicalNameLookupExactObject, f.homePhoneTag},
        {"the top-level tag by its whole name", "Phone", VLMHierarchicalNameLookupExactObject, topPhone},
        {"a whole match beats the tails", "Phone", VLMHierarchicalNameLookupUnique, topPhone},
        {"a top-level tag", "Errands", VLMHierarchicalNameLookupExactObject, f.errands},
        {"nothing of that name", "Errands : Phone", VLMHierarchicalNameLookupExactObject, nullptr},
    };
    for (const Case& k : cases)
        EXPECT_EQ(VLMTagWithHierarchicalName(&f.context, k.query, k.options), k.expected) << k.name;
}

TEST(NameLookup, FollowsRenamesAndNeverFindsDeletedObjects)
{
    Named f;
    // Only the parent is renamed. The tag found below is its child, whose hierarchical name
    // changes without any edit to the child itself, so a result kept under the old path would show
    // up here.
    f.step([&] { f.workTag->setName("Office"); });
    EXPECT_EQ(VLMTagWithHierarchicalName(&f.context, "Office : Phone", VLMHierarchicalNameLookupExactObject), f.workPhoneTag);
    EXPECT_EQ(VLMTagWithHierarchicalName(&f.context, "Work : Phone", VLMHierarchicalNameLookupExactObject), nullptr);
    f.step([&] { f.context.deleteObject(f.workPhone); });
    // With the project in Work gone, one project with the tail "Phone" is left, so the unique
    // lookup now succeeds where it gives null on the untouched fixture.
    EXPECT_EQ(VLMProjectWithHierarchicalName(&f.context, "Phone", VLMHierarchicalNameLookupUnique), f.gardenPhone);
    f.undo.undo();
    f.settle();
    // Undoing the deletion brings back the same object, not a copy: the pointer from the fixture
    // is expected again.
    EXPECT_EQ(VLMProjectWithHierarchicalName(&f.context, "Work : Phone", VLMHierarchicalNameLookupExactObject), f.workPhone);
    // Looking up creates nothing.
    const size_t tags = f.context.registeredObjectCount(VLMContextEntityName);
    EXPECT_EQ(VLMTagWithHierarchicalName(&f.context, "New : Tag", 0), nullptr);
    EXPECT_EQ(f.context.registeredObjectCount(VLMContextEntityName), tags);
}

} // namespace
