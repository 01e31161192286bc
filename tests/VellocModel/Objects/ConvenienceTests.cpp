// Object conveniences: sibling moves by rank, display names, class membership,
// splitting a selection, where new inbox items go, and lookups of several objects.
#include "ModelTestSupport.h"

#include "VellocModel/Objects/VLMPerspective.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Puts names in the order their ranks give, whatever order the list arrives in. The vector is
// taken by value, so sorting leaves the caller's list alone.
template <typename T>
QStringList namesByRank(std::vector<T*> objects)
{
    VLMSortByRank(objects);
    QStringList out;
    for (T* o : objects)
        out << o->name();
    return out;
}

// Lets one call mix pointers to different classes, such as a root action and a project's
// information, by converting them to the common base.
std::vector<TDOObject*> objects(std::initializer_list<TDOObject*> list) { return list; }

// This form takes one array and no container, so it changes ranks and leaves parents alone.
TEST(RankMoves, MoveInArrayRenumbersInTheNewOrder)
{
    struct Case {
        const char* name;
        std::vector<int> moving; // indexes into a, b, c, d, e
        // A gap in the order before the move, with the moving objects still counted. Moving b from
        // 1 to 4 puts it before e, giving a, c, d, b, e; counted after taking b out, 4 would have
        // meant the very end. A value past the size, such as 99, means the end.
        size_t toIndex;
        QStringList expected;
    };
    const Case cases[] = {
        {"to the front", {3}, 0, {"d", "a", "b", "c", "e"}},
        {"to the end", {0}, 5, {"b", "c", "d", "e", "a"}},
        {"down past itself", {1}, 4, {"a", "c", "d", "b", "e"}},
        {"several keep the given order", {4, 0}, 2, {"b", "e", "a", "c", "d"}},
        {"onto its own place", {2}, 2, {"a", "b", "c", "d", "e"}},
        {"beyond the end", {1}, 99, {"a", "c", "d", "e", "b"}},
    };
    for (const Case& k : cases) {
        Fixture f;
        VLMProjectInfo* p = f.project("P");
        std::vector<VLMTask*> tasks;
        for (const char* n : {"a", "b", "c", "d", "e"})
            tasks.push_back(f.action(n, p->task()));
        f.settle();
        // Out of order on purpose: the array is sorted by the key first.
        const std::vector<TDOObject*> array{tasks[4], tasks[2], tasks[0], tasks[3], tasks[1]};
        std::vector<TDOObject*> moving;
        // The order of the moving list is kept: e then a, sent to 2, arrive before c as e, a and
        // not in their old order.
        for (int i : k.moving)
            moving.push_back(tasks[size_t(i)]);
        f.step([&] { TDOObject::moveObjects(moving, k.toIndex, array, VLMNamedObjectRank); });
        EXPECT_EQ(namesByRank(p->task()->children()), k.expected) << k.name;
        // The array is renumbered in steps of 100 from 0, so the five ranks are 0, 100, 200, 300
        // and 400. This also checks that children() itself comes back in rank order.
        for (size_t i = 0; i < tasks.size(); ++i)
            EXPECT_EQ(p->task()->children()[i]->rank(), qint64(i) * 100) << k.name;
        // However many ranks a move rewrites, a single undo restores the old order.
        f.undo.undo();
        f.settle();
        EXPECT_EQ(namesByRank(p->task()->children()), (QStringList{"a", "b", "c", "d", "e"})) << k.name << " undone";
    }
}

// This form takes the container, the siblings that are shown and the full list of siblings. The
// index counts places among the shown ones, and the full list decides where that falls between the
// hidden ones.
TEST(RankMoves, HiddenSiblingsKeepTheirPlacesAndContainersChange)
{
    Fixture f;
    VLMProjectInfo* p = f.project("P");
    VLMTask* root = p->task();
    VLMTask* a = f.action("a", root);
    VLMTask* h1 = f.action("h1", root); // hidden (say, completed and filtered out)
    VLMTask* b = f.action("b", root);
    VLMTask* h2 = f.action("h2", root);
    VLMTask* c = f.action("c", root);
    f.settle();
    const std::vector<TDOObject*> visible{a, b, c};
    const std::vector<TDOObject*> all{a, h1, b, h2, c};

    // c shown between a and b: it goes just before b, after the hidden h1.
    f.step([&] { EXPECT_TRUE(TDOObject::moveObjects(objects({c}), 1, root, VLMTaskEntityName, visible, all, VLMNamedObjectRank)); });
    EXPECT_EQ(namesByRank(root->children()), (QStringList{"a", "h1", "c", "b", "h2"}));
    // a moved to the end of what is shown: after b, before the hidden h2 that followed b.
    const std::vector<TDOObject*> visible2{a, c, b};
    const std::vector<TDOObject*> all2{a, h1, c, b, h2};
    f.step([&] { EXPECT_TRUE(TDOObject::moveObjects(objects({a}), 3, root, VLMTaskEntityName, visible2, all2, VLMNamedObjectRank)); });
    EXPECT_EQ(namesByRank(root->children()), (QStringList{"h1", "c", "b", "a", "h2"}));

    // Into another container: the parent changes, and an inbox item leaves the inbox.
    VLMTask* item = f.inbox("item");
    // item comes from the inbox and b from P, so one call gathers objects from two places. They go
    // before x in the order given.
    VLMProjectInfo* q = f.project("Q");
    VLMTask* x = f.action("x", q->task());
    f.settle();
    f.step([&] {
        EXPECT_TRUE(TDOObject::moveObjects(objects({item, b}), 0, q->task(), VLMTaskEntityName, objects({x}), objects({x}),
                                           VLMNamedObjectRank));
    });
    EXPECT_EQ(namesByRank(q->task()->children()), (QStringList{"item", "b", "x"}));
    EXPECT_FALSE(item->isInInbox());
    // b has to leave its old parent as well as gain the new one; the list of root's children after
    // the undo shows it returning.
    EXPECT_EQ(b->parent(), q->task());
    // And back to the inbox (no container).
    f.step([&] { EXPECT_TRUE(TDOObject::moveObjects(objects({x}), 0, nullptr, VLMTaskEntityName, {}, {}, VLMNamedObjectRank)); });
    // A null container with the task entity stands for the inbox: x loses its parent and gets the
    // inbox flag, and the effective flag follows.
    EXPECT_EQ(x->parent(), nullptr);
    EXPECT_TRUE(x->isInInbox());
    EXPECT_TRUE(x->isEffectiveInInbox());
    // The first undo takes x back out of the inbox, the second returns item and b. The two moves
    // inside P stay, so its order is the one they left.
    f.undo.undo();
    f.undo.undo();
    f.settle();
    EXPECT_EQ(b->parent(), root);
    EXPECT_TRUE(item->isInInbox());
    EXPECT_EQ(namesByRank(root->children()), (QStringList{"h1", "c", "b", "a", "h2"}));
}

// A project's place among folders is the rank of its root action, which is why the checks below
// compare that rank with a folder's own.
TEST(RankMoves, ProjectsAndFoldersShareTheFolderOrder)
{
    Fixture f;
    VLMFolder* top = f.folder("Top");
    VLMFolder* sub = f.folder("Sub", top);
    VLMProjectInfo* p = f.project("P", top);
    VLMProjectInfo* q = f.project("Q");
    f.settle();
    // A project given by its root action, another by its information, and a folder.
    f.step([&] {
        // q is given by its root action and p by its information, and both forms move the project.
        // q comes from outside any folder, while p is already in top and changes just its place,
        // landing after q and before sub.
        EXPECT_TRUE(TDOObject::moveObjects(objects({q->task(), p}), 0, top, VLMFolderEntityName, objects({sub}), objects({sub}),
                                           VLMNamedObjectRank));
    });
    EXPECT_EQ(q->folder(), top);
    EXPECT_EQ(p->folder(), top);
    EXPECT_LT(q->task()->rank(), p->task()->rank());
    EXPECT_LT(p->task()->rank(), sub->rank());
    // The root action is named by its folder and project, joined with a spaced colon.
    EXPECT_EQ(p->task()->hierarchicalName(), QStringLiteral("Top : P"));
}

// A refused move answers false and leaves parents and ranks as they were. The rules shown are that
// nothing may go into itself or below itself, and that the container has to suit the objects
// moved.
TEST(RankMoves, RefusesMovesIntoItselfOrTheWrongKindAndChangesNothing)
{
    Fixture f;
    VLMFolder* top = f.folder("Top");
    VLMFolder* sub = f.folder("Sub", top);
    VLMProjectInfo* p = f.project("P", top);
    VLMTask* group = f.action("group", p->task());
    VLMTask* child = f.action("child", group);
    VLMContext* tag = f.tag("T");
    VLMContext* subtag = f.tag("U", tag);
    f.settle();
    struct Case {
        const char* name;
        std::vector<TDOObject*> moving;
        TDOObject* container;
        // Names the kind of the container. The row with a folder under the task entity name is
        // refused because the two disagree.
        QString entity;
    };
    const Case cases[] = {
        {"an action into itself", {group}, group, VLMTaskEntityName},
        {"an action into its own child", {group}, child, VLMTaskEntityName},
        {"a folder into its subfolder", {top}, sub, VLMFolderEntityName},
        {"a tag into its child tag", {tag}, subtag, VLMContextEntityName},
        {"a project into an action", {p}, group, VLMTaskEntityName},
        {"an action into a folder", {child}, top, VLMFolderEntityName},
        {"a container of another kind than named", {child}, top, VLMTaskEntityName},
        {"one bad among good ones", {subtag, tag}, subtag, VLMContextEntityName},
    };
    // Taken once before the loop, in the same order as the array built inside it, since the two
    // are compared position by position.
    const qint64 ranks[] = {group->rank(), child->rank(), top->rank(), sub->rank(), tag->rank(), subtag->rank()};
    // The rows share one fixture, so parents and ranks are checked after each one. A move that
    // went through would otherwise spoil the rows after it.
    for (const Case& k : cases) {
        EXPECT_FALSE(TDOObject::moveObjects(k.moving, 0, k.container, k.entity, {}, {}, VLMNamedObjectRank)) << k.name;
        EXPECT_EQ(group->parent(), p->task()) << k.name;
        EXPECT_EQ(child->parent(), group) << k.name;
        EXPECT_EQ(sub->parent(), top) << k.name;
        EXPECT_EQ(top->parent(), nullptr) << k.name;
        EXPECT_EQ(subtag->parent(), tag) << k.name;
        EXPECT_EQ(tag->parent(), nullptr) << k.name;
        const qint64 now[] = {group->rank(), child->rank(), top->rank(), sub->rank(), tag->rank(), subtag->rank()};
        EXPECT_TRUE(std::equal(std::begin(ranks), std::end(ranks), std::begin(now))) << k.name;
    }
}

TEST(DisplayNames, EmptyNamesShowTheTextOfTheirKind)
{
    Fixture f;
    VLMFolder* folder = f.folder("");
    VLMProjectInfo* project = f.project("");
    VLMTask* action = f.action("", project->task());
    // A name made of spaces alone counts as empty and shows the fallback text too.
    VLMTask* item = f.inbox("   ");
    // Has a parent, so it is not directly in the inbox, yet it lies under an inbox item and takes
    // the inbox wording.
    VLMTask* inside = f.action("", item);
    VLMContext* tag = f.tag("");
    // Inserted without setting a name, so its name is null, while the objects above were given
    // text. The checks on the stored name below depend on that difference.
    auto* perspective = static_cast<VLMPerspective*>(f.context.insertNewObjectForEntityForName(VLMPerspectiveEntityName));
    f.settle();
    struct Case {
        // Filled in while the table is built, so the names set after the loop do not affect these
        // rows.
        QString shown;
        QString expected;
    };
    const Case cases[] = {
        {folder->displayName(), QStringLiteral("Untitled Folder")},
        {project->displayName(), QStringLiteral("Untitled Project")},
        {project->task()->displayName(), QStringLiteral("Untitled Project")},
        {action->displayName(), QStringLiteral("Untitled Action")},
        {item->nameOrEmptyFallback(), QStringLiteral("Untitled Inbox Item")},
        {inside->nameOrEmptyFallback(), QStringLiteral("Untitled Inbox Item")}, // effectively in the inbox
        {tag->displayName(), QStringLiteral("Untitled Tag")},
        {perspective->displayName(), QStringLiteral("Untitled Perspective")},
        {VLMTask::displayStringForEmptyName(), VLMTask::displayStringForEmptyAction()},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.shown, k.expected);

    action->setName("Call");
    // A project has its name from its root action: naming the action is enough to change what the
    // project shows.
    project->task()->setName("Move");
    EXPECT_EQ(action->displayName(), QStringLiteral("Call"));
    EXPECT_EQ(project->displayName(), QStringLiteral("Move"));

    // The stored name as it is (an empty one stays empty); the fallback only when there is none.
    const QString fallback = QStringLiteral("(none)");
    EXPECT_EQ(VLMObjectGetDisplayName(action), QStringLiteral("Call"));
    EXPECT_EQ(VLMObjectGetDisplayName(project), QStringLiteral("Move"));
    // The folder was given "" as its name, and that is answered in place of the fallback. Having a
    // name, even an empty one, is what counts here.
    EXPECT_EQ(VLMObjectGetDisplayName(folder, fallback), QString(""));
    // Tested with isNull because Qt treats a null and an empty string as equal when compared with
    // ==.
    EXPECT_TRUE(VLMObjectGetDisplayName(perspective).isNull());
    EXPECT_EQ(VLMObjectGetDisplayName(perspective, fallback), fallback);
    EXPECT_EQ(VLMObjectGetDisplayName(nullptr, fallback), fallback);
    f.context.deleteObject(action);
    // The action was called "Call" until it was deleted. A deleted object answers the fallback as
    // a null one does.
    EXPECT_EQ(VLMObjectGetDisplayName(action, fallback), fallback);
}

// The root action of a project counts as a task and as a project but not as an action. The
// project's information counts as a project and not as a task.
TEST(Membership, ClassTestsAndSelectionSplit)
{
    Fixture f;
    VLMFolder* folder = f.folder("F");
    VLMProjectInfo* project = f.project("P", folder);
    // Having leaf below it makes this an action group. The project's root action has a child as
    // well, yet it does not count as a group.
    VLMTask* group = f.action("group", project->task());
    VLMTask* leaf = f.action("leaf", group);
    VLMTask* item = f.inbox("item");
    VLMContext* tag = f.tag("T");
    f.settle();

    struct Row {
        const TDOObject* object;
        bool task, action, project, projectInfoTask, group, isFolder, context, inbox;
    };
    const Row rows[] = {
        {project->task(), true, false, true, true, false, false, false, false},
        {project, false, false, true, false, false, false, false, false},
        {group, true, true, false, false, true, false, false, false},
        {leaf, true, true, false, false, false, false, false, false},
        {item, true, true, false, false, false, false, false, true},
        {folder, false, false, false, false, false, true, false, false},
        {tag, false, false, false, false, false, false, true, false},
        {nullptr, false, false, false, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        // The last row has no object, so the label must not call into it. The class tests
        // themselves accept null and answer false.
        const QString what = r.object ? r.object->shortDescription() : QStringLiteral("nothing");
        EXPECT_EQ(isTask(r.object), r.task) << what.toStdString();
        EXPECT_EQ(isAction(r.object), r.action) << what.toStdString();
        EXPECT_EQ(isProject(r.object), r.project) << what.toStdString();
        EXPECT_EQ(isProjectInfoTask(r.object), r.projectInfoTask) << what.toStdString();
        EXPECT_EQ(isActionGroup(r.object), r.group) << what.toStdString();
        EXPECT_EQ(isFolder(r.object), r.isFolder) << what.toStdString();
        EXPECT_EQ(isContext(r.object), r.context) << what.toStdString();
        EXPECT_EQ(inInbox(r.object), r.inbox) << what.toStdString();
    }

    // Actions stay, projects give their root action (once, however named), the rest is other.
    std::vector<VLMTask*> tasks;
    std::vector<TDOObject*> others;
    // The project and its root action are both in the list, yet the root action comes out once, at
    // the place where the project stood. The null entry goes to neither list, and both lists keep
    // the order of the input.
    VLMTask::partitionObjects({leaf, project, folder, project->task(), item, tag, nullptr}, &tasks, &others);
    EXPECT_EQ(tasks, (std::vector<VLMTask*>{leaf, project->task(), item}));
    EXPECT_EQ(others, (std::vector<TDOObject*>{folder, tag}));
    // Emptied so that the folder expected next can come from the second call alone.
    others.clear();
    VLMTask::partitionObjects({leaf, folder}, nullptr, &others); // either list may be left out
    EXPECT_EQ(others, (std::vector<TDOObject*>{folder}));
}

TEST(Inbox, NewItemsGoAfterTheLastWhateverChangedTheRanks)
{
    Fixture f;
    VLMTask* a = f.inbox("a");
    VLMTask* b = f.inbox("b");
    // Holds before anything is settled: the second item already goes after the first.
    EXPECT_LT(a->rank(), b->rank());
    VLMProjectInfo* p = f.project("P");
    VLMTask* inProject = f.action("in project", p->task());
    f.settle();

    // Each edit can put an inbox item last: the next new one still goes after it.
    struct Case {
        const char* name;
        // The lambdas hold the fixture's objects by reference and run in table order on one inbox,
        // which also keeps the items added by earlier rows. The ranks therefore climb from row to
        // row, 5000, 9000 and 20000, so that the edited item is the last one each time.
        std::function<VLMTask*()> edit; // answers the item that should now be last but one
    };
    const Case cases[] = {
        {"a rank raised", [&] { a->setRank(5000); return a; }},
        {"an action moved to the inbox", [&] { inProject->setRank(9000); inProject->setParent(nullptr); inProject->setInInbox(true); return inProject; }},
        {"a deletion undone", [&] {
             // high leaves the inbox and returns at rank 20000 without any new item being made. A
             // highest rank remembered from the time of the deletion would put the next item
             // before it.
             VLMTask* high = f.inbox("high");
             high->setRank(20000);
             f.step([&] { f.context.deleteObject(high); });
             f.undo.undo();
             return high;
         }},
    };
    for (const Case& k : cases) {
        VLMTask* expectedBefore = k.edit();
        f.settle();
        // Added after the edit, so its rank has to be worked out from the inbox as the edit left
        // it. It stays there and is part of the inbox for the next row.
        VLMTask* next = f.inbox("next");
        EXPECT_GT(next->rank(), expectedBefore->rank()) << k.name;
        // The inbox list has to agree with the ranks, with the new item at its end.
        EXPECT_EQ(f.context.inboxTasks().back(), next) << k.name;
    }
}

TEST(Lookups, SeveralIdentifiersAtOnceNameEachMissingOne)
{
    Fixture f;
    VLMTask* a = f.inbox("a");
    VLMTask* b = f.inbox("b");
    platform::Error error;
    // Asked for b before a, and answered in that order, not in the order of rank or insertion.
    const auto all = f.context.lookupObjectsWithPersistentIdentifiers({b->persistentIdentifier(), a->persistentIdentifier()},
                                                                      VLMTaskEntityName, &error);
    EXPECT_EQ(all, (std::vector<TDOObject*>{b, a}));
    EXPECT_TRUE(error.isNull());

    // Missing identifiers do not spoil the rest: a is still answered, with no null in the place of
    // the other two. The error reports them.
    const auto some = f.context.lookupObjectsWithPersistentIdentifiers({QStringLiteral("gone1"), a->persistentIdentifier(), QStringLiteral("gone2")},
                                                                       VLMTaskEntityName, &error);
    EXPECT_EQ(some, std::vector<TDOObject*>{a});
    EXPECT_TRUE(error.is(TDOErrorDomain, TDOErrorMultipleMissingObjects));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unable to find multiple objects by persistent identifier."));
    // The outer error carries one inner error for each missing identifier, in the order asked, so
    // gone1 comes before gone2.
    const QVariantList details = error.userInfoValue(TDODetailedErrorsKey).toList();
    // Stops the test on a wrong count, because the loop below reads two entries by index.
    ASSERT_EQ(details.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto detail = details[i].value<platform::Error>();
        EXPECT_TRUE(detail.is(TDOErrorDomain, TDOErrorMissingObject));
        EXPECT_TRUE(detail.localizedDescription().contains(i == 0 ? QStringLiteral("gone1") : QStringLiteral("gone2")));
    }
}

// The class-method form answers what the context answers; without a context
// nothing is found, with the same error.
TEST(Lookups, TheClassFormFindsByIdentifierInTheGivenContext)
{
    Fixture f;
    VLMTask* a = f.inbox("a");
    VLMProjectInfo* p = f.project("P");
    struct Case {
        const char* name;
        QString identifier;
        QString entity;
        // Null in the last row, which has to end in the ordinary missing-object error.
        const VLMEditingContext* context;
        TDOObject* expected;
    };
    const Case cases[] = {
        {"an action", a->persistentIdentifier(), VLMTaskEntityName, &f.context, a},
        {"a project by its information", p->persistentIdentifier(), VLMProjectInfoEntityName, &f.context, p},
        {"the wrong entity", a->persistentIdentifier(), VLMFolderEntityName, &f.context, nullptr},
        {"nothing of that identifier", QStringLiteral("gone"), VLMTaskEntityName, &f.context, nullptr},
        {"no context", a->persistentIdentifier(), VLMTaskEntityName, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A new error for each row, so that a failure in one cannot show up in the next.
        platform::Error error;
        // The entity has to match as well as the identifier: the action's identifier looked up as
        // a folder finds nothing.
        EXPECT_EQ(VLMNamedObject::lookupObjectWithPersistentIdentifier(c.identifier, c.entity, c.context, &error), c.expected)
            << c.name;
        if (c.expected) {
            EXPECT_TRUE(error.isNull()) << c.name;
        } else {
            EXPECT_TRUE(error.is(TDOErrorDomain, TDOErrorMissingObject)) << c.name;
            // The helper has to recognise the same error that the domain and code identify.
            EXPECT_TRUE(TDOErrorCausedByMissingObject(error)) << c.name;
            // The message quotes the identifier asked for, also when the entity was wrong or there
            // was no context.
            EXPECT_TRUE(error.localizedDescription().contains(c.identifier)) << c.name;
        }
    }
}

} // namespace
